#pragma once

#include "Framework/Application/Source/KeyboardKey.h"
#include "Framework/CoreTypes/Source/Singleton.h"

class TWindow;

// The application object of a stand-alone program. A plug-in never creates
// one: SInstance answers null, and every caller takes null as the absence
// of an application and skips the application's part. The static keyboard
// queries and the signal set-up work without an object.
class TApplication : public TSingleton<TApplication>
{
public:
  // Graphics start-up and shut-down. A plug-in leaves its host's session,
  // signal handlers and signal mask alone, so both return at once.
  static void SInitSignals();
  static void SExitSignals();

  // The live state of the keyboard.
  static void KeyboardState(TKeyboardState& rState);
  static int PressedModifiers();
  static bool IsKeyPressed(int ScanCode);

  // Whether the main loop runs, and its main window.
  bool IsRunning() const { return mIsRunning; }
  TWindow* MainWindow() const { return mpMainWindow; }
  // Whether windows ask the window manager for decorations.
  virtual bool UsesSystemDecorations() const { return true; }

  // Asks the calling thread's main loop to end; nothing in a plug-in on
  // Linux, which runs no loop of its own.
  static void PostQuit();

  // Closes the main window's child windows, always the last one, and ends
  // the main loop (quit requests and the signal handler).
  void CloseAllWindows();

protected:
  TApplication() = default;

  bool mIsRunning = false;
  TWindow* mpMainWindow = nullptr;
};
