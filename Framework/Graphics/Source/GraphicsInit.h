#pragma once

// Brings up and takes down what the editor needs below the views, once for
// the first instance of the process: the image library, the graphics
// preferences, the cursor, the graph port and the font engine, with the
// steps the application layer fills (its event queue and timers, the
// clipboard, the keyboard, the window-system atoms and the key-binding
// classes) each in its place. Every singleton made here is made again for
// each later storage context. Without an X display both complete: the X
// steps are skipped.
void GraphicsInit();
void GraphicsExit();

// Called when an instance starts: a display that could not be opened for an
// earlier instance is tried again.
void gGraphicsInstanceStarts();
// The platform's part of it.
void gPlatformGraphicsInstanceStarts();
// The platform's last step of GraphicsExit, after the graph port has gone.
void gPlatformGraphicsExit();

// The steps that later layers fill; each runs in its place when installed.
// The application layer's start-up installs them (ApplicationInit).
enum TGraphicsStep
{
  // The clipboard's atoms and globals, after the cursor.
  kGraphicsStepInitClipboard = 0,
  // After the graph port, before the cursor goes.
  kGraphicsStepExitClipboard,
  // The event queue and the timers, after the preferences and before the
  // cursor.
  kGraphicsStepInitEvents,
  // After the cursor has gone, before the image library.
  kGraphicsStepExitEvents,
  // The keyboard mapping, the window-system atoms, the bitmap file cache,
  // the keyboard translator, the signal set-up and the key-binding
  // classes, after the font engine.
  kGraphicsStepInitWindowSystem,
  // Their counterparts, before everything else goes.
  kGraphicsStepExitWindowSystem,
  // The application preferences, which hold the graphics preferences: right
  // after those.
  kGraphicsStepExitApplicationPreferences,

  kNumberOfGraphicsSteps
};

typedef void (*TGraphicsStepFunc)();
// Installs (or, with null, removes) the function of a step.
void gSetGraphicsStep(TGraphicsStep Step, TGraphicsStepFunc pFunc);
// The function installed for a step; null when none.
TGraphicsStepFunc gGraphicsStep(TGraphicsStep Step);

// Whether FreeImage has been set up in this process.
bool gFreeImageInitialized();
