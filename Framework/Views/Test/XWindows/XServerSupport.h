#pragma once

// What the tests on the test's own X server share: the XTest check and the
// drain of the server's events into the toolkit.

#include "Framework/CoreTypes/Source/ThreadCommunicator.h"

// Last: Xlib's macros clash with the toolkit's and the test framework's names.
#include "Framework/Graphics/Source/GraphPortImplX11.h"
#include "Framework/Graphics/Source/XDisplayX11.h"

#include <X11/extensions/XTest.h>

inline bool gHasXTest()
{
  int Event = 0;
  int Error = 0;
  int Major = 0;
  int Minor = 0;
  return gXDisplay() && XTestQueryExtension(gXDisplay(), &Event, &Error, &Major, &Minor);
}

// Hands every pending event to the windows, then runs the posted commands.
inline void gDrainXEvents()
{
  XSync(gXDisplay(), False);
  while (XPending(gXDisplay()))
  {
    gProcessXEvents(1000);
  }
  if (TThreadCommunicator* pCommunicator = TThreadCommunicator::SThreadCommunicator())
  {
    pCommunicator->ProcessCommands();
  }
}
