#pragma once

// A VST host for the Windows test programs with a Win32 top-level window of
// its own as the editor's parent: it idles the editor as a host does,
// pumping its thread's messages in between, and reads the pixels of the
// plug-in's window. The twin of the X11 tests' EditorHost.

#include "Framework/PluginShell/Test/VstTestHost.h"

#include <windows.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

// Pixels as 0xRRGGBB.
struct TWindowsScreenshot
{
  int mWidth = 0;
  int mHeight = 0;
  std::vector<uint32_t> mPixels;

  uint32_t At(int X, int Y) const { return mPixels[(size_t)Y * mWidth + X]; }
  // How many different colours the rectangle holds (up to a limit).
  int ColourCount(int X, int Y, int Width, int Height, int Limit = 64) const;
};

// A visible top-level window of a class of the host's own.
class THostWindow
{
public:
  THostWindow(int ClientWidth, int ClientHeight);
  ~THostWindow();

  THostWindow(const THostWindow&) = delete;
  THostWindow& operator=(const THostWindow&) = delete;

  HWND Handle() const { return mHandle; }
  // The child windows right below it (the plug-in's editor when open).
  std::vector<HWND> Children() const;

private:
  HWND mHandle;
};

// Takes the thread's messages for a while, as the host's loop does.
void gPumpHostMessages(int Milliseconds);

// Takes the thread's messages, as the host's loop does, until the condition
// holds: what timers bring comes as late as a busy machine makes it. False
// only after a minute, against a hang.
bool gPumpHostMessagesUntil(const std::function<bool()>& Condition);

// The window's client area as it is on the screen.
TWindowsScreenshot gScreenshot(HWND Window);

// The client size of a window in pixels.
SIZE gClientSize(HWND Window);

// The plug-in's log, from the roaming application-data folder.
std::string gReadWindowsPluginLog();

class TWindowsEditorHost
{
public:
  TWindowsEditorHost(int ClientWidth = 1002, int ClientHeight = 635)
    : mWindow(ClientWidth, ClientHeight) { }

  TVstTestHost& Host() { return mHost; }
  THostWindow& Window() { return mWindow; }

  AVstSdk::VstIntPtr Open()
  {
    return mHost.Dispatch(AVstSdk::effEditOpen, 0, 0, (void*)mWindow.Handle());
  }
  void Close() { mHost.Dispatch(AVstSdk::effEditClose); }
  // The only child of the host window; null when there is none or several.
  HWND EditorWindow() const;
  // effEditIdle at about 60 Hz, the host's messages pumped in between.
  void Idle(int Calls = 1);

private:
  THostWindow mWindow;
  TVstTestHost mHost;
};
