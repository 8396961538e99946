#pragma once

#include <chrono>

// A VST host with an X11 top-level window of its own as the editor's parent,
// on the test's Xvfb: it idles the editor at 60 Hz, takes screenshots of the
// plug-in's window and moves the real pointer through XTest,
// all on a connection of its own (the plug-in has another one).

#include "Framework/PluginShell/Test/VstTestHost.h"
#include "Plugin/Entry/Test/PluginTestHome.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>

#include <cstdint>
#include <string>
#include <vector>

// Pixels as 0xRRGGBB.
class TScreenshot
{
public:
  TScreenshot() : mWidth(0), mHeight(0) { }

  int Width() const { return mWidth; }
  int Height() const { return mHeight; }
  bool IsEmpty() const { return mPixels.empty(); }
  uint32_t At(int X, int Y) const { return mPixels[(size_t)Y * mWidth + X]; }

  // Pixels that differ between two images of the same size.
  int DifferingPixels(const TScreenshot& Other, int X, int Y, int Width, int Height) const;

  int mWidth;
  int mHeight;
  std::vector<uint32_t> mPixels;
};

// The host's side of the display: connection, error count, parent window.
class THostDisplay
{
public:
  // Opens $DISPLAY and makes a mapped top-level window of the size at the
  // position.
  THostDisplay(int Width, int Height, int X = 0, int Y = 0);
  ~THostDisplay();

  THostDisplay(const THostDisplay&) = delete;
  THostDisplay& operator=(const THostDisplay&) = delete;

  Display* XDisplay() const { return mpDisplay; }
  Window Parent() const { return mParent; }
  void* ParentPointer() const { return (void*)(uintptr_t)mParent; }
  // A new parent window; the old one is left alone.
  Window MakeParent(int Width, int Height, int X = 0, int Y = 0);
  // The same, made and mapped in the connection's output buffer only: the
  // server knows nothing of it until the connection is flushed.
  Window MakeUnflushedParent(int Width, int Height, int X = 0, int Y = 0);
  void DestroyParent();

  // Child windows of the parent (the plug-in's editor window, when open).
  std::vector<Window> Children() const;
  // The only child; 0 when there is none or more than one.
  Window EditorWindow() const;
  // Origin and size of a window in root coordinates.
  bool Geometry(Window XWindow, int* pX, int* pY, int* pWidth, int* pHeight) const;

  TScreenshot Screenshot(Window XWindow) const;

  // XTest, in the window's coordinates.
  void MoveTo(Window XWindow, int X, int Y);
  void Button(int Number, bool Press);
  // The first press of a gesture: at least a double-click time after the
  // last press, so that a gesture never joins the one before it into a
  // double click however fast the frames between them ran.
  void FirstPress(int Number);
  // Two clicks of the button, sent to the server in one go.
  void DoubleClick(int Number);
  void Click(Window XWindow, int X, int Y);
  void Sync() { XSync(mpDisplay, False); }

  // X errors the host's handler saw, of any connection of the process.
  static int SErrorCount();
  static void SResetErrorCount();

private:
  Display* mpDisplay;
  Window mParent;
  std::chrono::steady_clock::time_point mLastPress;
};

// Test host plus display: one editor instance driven like a real host does.
class TEditorHost
{
public:
  explicit TEditorHost(THostDisplay* pDisplay) : mpDisplay(pDisplay) { }

  TVstTestHost& Host() { return mHost; }
  THostDisplay& Display() { return *mpDisplay; }

  // The editor's size from effEditGetRect (0 when it answered 0).
  bool EditorSize(int* pWidth, int* pHeight);
  AVstSdk::VstIntPtr Open() { return mHost.Dispatch(AVstSdk::effEditOpen, 0, 0,
    mpDisplay->ParentPointer()); }
  void Close() { mHost.Dispatch(AVstSdk::effEditClose); }
  // effEditIdle at 60 Hz, the given number of times.
  void Idle(int Calls = 1);
  // Idles until the editor window's pixels stop changing (at most Calls).
  void IdleUntilStill(int Calls = 30);

  TScreenshot Screenshot() { return mpDisplay->Screenshot(mpDisplay->EditorWindow()); }

  // A drag with the left button in small steps, idling after each.
  void Drag(int FromX, int FromY, int ToX, int ToY, int Steps);
  // A vertical drag by relative pointer motion (the plug-in may warp the
  // pointer back while it drags), Steps moves of DeltaY / Steps each.
  void DragVertically(int X, int Y, int DeltaY, int Steps);
  void Click(int X, int Y);
  void DoubleClick(int X, int Y);
  // A key pressed and let go, at the X focus, idling after it.
  void Key(KeySym Symbol);
  // The text's characters (digits and letters) as keys.
  void Type(const std::string& Text);

private:
  THostDisplay* mpDisplay;
  TVstTestHost mHost;
};

// The private home of the test program (made once, removed at exit).
const std::string& gEditorTestHome();
// 1 at 96 dpi, 2 at 192 dpi or with the preference "200%"
// (MORVEX_TEST_EDITOR_SCALE).
int gEditorTestScale();
