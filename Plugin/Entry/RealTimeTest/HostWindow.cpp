/*
 * Opens a display, maps a plain window on it and takes both down again; a failed open leaves both
 * empty.
 */
#include "Plugin/Entry/RealTimeTest/HostWindow.h"

#include <X11/Xlib.h>

THostWindow::THostWindow(const std::string& DisplayName, int Width, int Height)
  : mpDisplay(XOpenDisplay(DisplayName.c_str())),
    mWindow(0)
{
  Display* pDisplay = static_cast<Display*>(mpDisplay);
  if (!pDisplay)
  {
    return;
  }
  mWindow = XCreateSimpleWindow(pDisplay, DefaultRootWindow(pDisplay), 0, 0, Width, Height, 0,
    0, 0);
  XMapWindow(pDisplay, mWindow);
  // Waits for the server, so other connections can use the id.
  XSync(pDisplay, False);
}

THostWindow::~THostWindow()
{
  if (Display* pDisplay = static_cast<Display*>(mpDisplay))
  {
    XDestroyWindow(pDisplay, mWindow);
    XCloseDisplay(pDisplay);
  }
}
