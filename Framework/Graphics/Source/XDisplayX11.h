#pragma once

#include "Framework/CoreTypes/Source/Point.h"

#include <X11/Xlib.h>

#include <bitset>

// The process's connection to the X server, opened on first use on the
// display named by DISPLAY, else ":0.0", and closed at process exit. A
// plug-in neither calls XInitThreads nor installs X error handlers: it keeps
// the host's. Null when the display cannot be opened; after a failure the
// display is not tried again until gRetryXDisplay allows it.
Display* gXDisplay();

// Lets the next gXDisplay try to open a display that could not be opened;
// called when an instance starts and when an editor opens.
void gRetryXDisplay();

// A scope in which X errors of our own connection are caught instead of
// reaching the process's handler. Nested scopes share one handler; the
// outermost restores the one it replaced. Errors of other connections (the
// host's) are passed on to that handler.
class TXErrorTrap
{
public:
  TXErrorTrap();
  ~TXErrorTrap();

  TXErrorTrap(const TXErrorTrap&) = delete;
  TXErrorTrap& operator=(const TXErrorTrap&) = delete;

  // Whether a request made since this scope began failed (with that code);
  // read before the scope ends (after an XSync for requests in flight).
  // Errors of earlier requests that arrive inside the scope, such as those
  // an enclosing scope provoked on purpose, are not this scope's.
  bool ErrorOccurred() const;
  bool ErrorOccurred(int ErrorCode) const;

private:
  static int SHandleError(Display* pDisplay, XErrorEvent* pEvent);

  // The serial of our connection's first request inside the scope.
  unsigned long mFirstRequest;

  static int sDepth;
  static XErrorHandler spPreviousHandler;
  static std::bitset<256> sErrorCodes;
  // Per error code, the serial of the last request that failed with it.
  static unsigned long sLastSerials[256];
};

// A ZPixmap image in client memory over the default screen's visual and
// depth: 32 bits per pixel for depth 24, 16 for depth 15; rows padded to 16
// bytes, the memory 16-byte aligned under "#SurfaceMemory". Null when there
// is no display or the image cannot be made.
XImage* gCreateXImage(const TPointT<int>& Size);
