#pragma once

#include <X11/Xlib.h>
#include <X11/Xcursor/Xcursor.h>
#include <X11/extensions/Xinerama.h>

// The X libraries the plug-in uses when they are installed: libXinerama.so.1
// (monitors), libXcursor.so.1 (colour cursors) and libXtst.so.6 (synthetic
// key events). Each is opened when the plug-in is loaded; its flag tells
// whether the library and all the entry points below could be bound.
// Callers test the flag before they use a library.
enum TOptionalXLibrary
{
  kXineramaLibrary = 0,
  kXcursorLibrary = 1,
  kXtstLibrary = 2
};

bool gXLibraryIsAvailable(TOptionalXLibrary Library);

// Clears a library's flag for the rest of the process: Xinerama after it
// crashed, and tests that run without a library.
void gDisableXLibrary(TOptionalXLibrary Library);

// The bound entry points. Without the library's flag a call does nothing
// and answers 0 (null), so a missed test costs a feature, not the host.
Bool gXineramaIsActive(Display* pDisplay);
// Free the list with XFree.
XineramaScreenInfo* gXineramaQueryScreens(Display* pDisplay, int* pNumberOfScreens);

XcursorImage* gXcursorImageCreate(int Width, int Height);
void gXcursorImageDestroy(XcursorImage* pImage);
Cursor gXcursorImageLoadCursor(Display* pDisplay, const XcursorImage* pImage);

int gXTestFakeKeyEvent(Display* pDisplay, unsigned int KeyCode, Bool IsPress,
  unsigned long Delay);
