#pragma once

// Brings up and takes down what the editor needs below the views, once for
// the first instance of the process: the image library, the graphics
// preferences, the application event queue and timers, the cursor, the
// graph port, the font engine, the keyboard and the key-binding classes.
// Every singleton made here is made again for each later storage context.
// Without an X display both complete: the X steps are skipped.
void GraphicsInit();
void GraphicsExit();

// Called when an instance starts: a display that could not be opened for an
// earlier instance is tried again.
void gGraphicsInstanceStarts();

// The steps that later layers fill; each runs in its place when installed.
enum TGraphicsStep
{
  // The clipboard's atoms and globals, after the cursor.
  kGraphicsStepInitClipboard = 0,
  kGraphicsStepExitClipboard,

  kNumberOfGraphicsSteps
};

typedef void (*TGraphicsStepFunc)();
// Installs (or, with null, removes) the function of a step.
void gSetGraphicsStep(TGraphicsStep Step, TGraphicsStepFunc pFunc);

// Whether FreeImage has been set up in this process.
bool gFreeImageInitialized();
