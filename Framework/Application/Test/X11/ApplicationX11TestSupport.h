#pragma once

// What the application's X11 tests share: the server's layout switched with
// setxkbmap, a plain window of the test to address key events to, and the
// log file's text.

// GoogleTest comes before Xlib, whose macros (None, Bool) it would not survive.
#include <gtest/gtest.h>

#include "Framework/Application/Test/ApplicationTestEnvironment.h"
#include "Framework/CoreTypes/Source/FolderLocations.h"
#include "Framework/Graphics/Source/XDisplayX11.h"

#include <X11/XKBlib.h>
#include <X11/Xlib.h>

#include <fstream>
#include <initializer_list>
#include <spawn.h>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <vector>

extern char** environ;

// Runs setxkbmap on the test's server (an argument vector, no shell) and lets
// Xlib take the new keyboard map before it answers.
inline ::testing::AssertionResult SSetKeyboardLayout(std::initializer_list<const char*> Options)
{
  Display* pDisplay = gXDisplay();
  if (!pDisplay)
  {
    return ::testing::AssertionFailure() << "no X display";
  }
  std::vector<std::string> Arguments = { "setxkbmap", "-display", ::XDisplayString(pDisplay) };
  Arguments.insert(Arguments.end(), Options.begin(), Options.end());
  std::vector<char*> Argv;
  for (std::string& rArgument : Arguments)
  {
    Argv.push_back(rArgument.data());
  }
  Argv.push_back(nullptr);

  pid_t Child = 0;
  if (::posix_spawnp(&Child, "setxkbmap", nullptr, nullptr, Argv.data(), environ) != 0)
  {
    return ::testing::AssertionFailure() << "setxkbmap (x11-xkb-utils) could not be started";
  }
  int ExitStatus = 0;
  ::waitpid(Child, &ExitStatus, 0);
  if (!WIFEXITED(ExitStatus) || WEXITSTATUS(ExitStatus) != 0)
  {
    return ::testing::AssertionFailure() << "setxkbmap failed";
  }

  ::XSync(pDisplay, False);
  while (::XPending(pDisplay))
  {
    XEvent Event;
    ::XNextEvent(pDisplay, &Event);
    if (Event.type == MappingNotify)
    {
      ::XRefreshKeyboardMapping(&Event.xmapping);
    }
  }
  return ::testing::AssertionSuccess();
}

// The key code that carries the keysym on the server's current layout.
inline int SKeycodeOf(KeySym Keysym)
{
  return ::XKeysymToKeycode(gXDisplay(), Keysym);
}

// An unmapped window of the test: the input method needs one to work for.
class TTestXWindow
{
public:
  TTestXWindow()
  {
    Display* pDisplay = gXDisplay();
    mWindow = ::XCreateSimpleWindow(pDisplay, DefaultRootWindow(pDisplay), 0, 0, 100, 100, 0,
      0, 0);
    ::XSelectInput(pDisplay, mWindow, KeyPressMask | KeyReleaseMask);
    ::XSync(pDisplay, False);
  }

  ~TTestXWindow()
  {
    ::XDestroyWindow(gXDisplay(), mWindow);
    ::XSync(gXDisplay(), False);
  }

  TTestXWindow(const TTestXWindow&) = delete;
  TTestXWindow& operator=(const TTestXWindow&) = delete;

  Window XWindow() const { return mWindow; }

  // A key event on this window as the server would deliver it.
  XEvent KeyEvent(int Type, int Keycode, unsigned int State = 0)
  {
    Display* pDisplay = gXDisplay();
    XEvent Event = {};
    XKeyEvent& rKey = Event.xkey;
    rKey.type = Type;
    rKey.display = pDisplay;
    rKey.window = mWindow;
    rKey.root = DefaultRootWindow(pDisplay);
    rKey.time = ++mTime;
    rKey.state = State;
    rKey.keycode = (unsigned int)Keycode;
    rKey.same_screen = True;
    return Event;
  }

private:
  Window mWindow = 0;
  Time mTime = 1000;
};

inline std::string SLogText()
{
  std::ifstream Stream(gUtf8(gUserLogDir().Path()) + "Log.txt", std::ios::binary);
  std::ostringstream Content;
  Content << Stream.rdbuf();
  return Content.str();
}
