#pragma once

#include "Framework/CoreTypes/Source/GlobalStorage.h"

#include <cstddef>
#include <thread>

class TVstPluginShell;

// The platform's side of the plug-in's editor: the host calls, the display
// and the event pump (VstPluginShellEditorX11.cpp), and the event procedure
// offered to hosts that read the editor window's events themselves
// (VstEditorXEventsX11.*).

// Every host call of the editor holds one. On X11, errors of our own
// connection during the call (the host may have destroyed its window, and
// ours with it) are caught here and never reach the host's handler: the
// connection is synced before the trap ends, so that late replies are
// caught too.
class TVstEditorCallTrap
{
public:
  TVstEditorCallTrap();
  ~TVstEditorCallTrap();

  TVstEditorCallTrap(const TVstEditorCallTrap&) = delete;
  TVstEditorCallTrap& operator=(const TVstEditorCallTrap&) = delete;

  enum { kStorageSize = 16 };

private:
  // The platform's trap lives here: a host call allocates nothing for it.
  alignas(std::max_align_t) unsigned char mStorage[kStorageSize];
};

// A display that was missing until now may be there: tries once more.
// False when there is still none.
bool gRetryVstEditorDisplay();

// Hands pending events to their windows until none are left or the time
// has passed.
void gProcessVstEditorEvents(int MaxMilliseconds);

// Enters the window into the process-wide map (a window already there keeps
// its first entry) with the instance's context; the calling thread becomes
// the window's GUI thread. Then sets the window's property. False when the
// trampoline page could not be made: logged, no property, the window still
// works for every other host.
bool gOfferVstEditorXEventProc(unsigned long XWindow, TGlobalStorage::TContextId Context);

// Removes the window from the map; events still queued for it are dropped.
// The property and the page stay.
void gWithdrawVstEditorXEventProc(unsigned long XWindow);

// The thread that may pump the window's events: the host's editor thread,
// set by every editor call.
void gSetVstEditorXEventThread(unsigned long XWindow, std::thread::id Thread);

// Puts the events that other threads handed in for the window back into our
// X connection, oldest first, and pumps them. The window's GUI thread only,
// inside the instance's context. False when there were none.
bool gProcessQueuedVstEditorXEvents(unsigned long XWindow);

// The window glue's flags for an editor of this shell opening now: X11
// takes the shell's host workaround flags, Windows its keyboard-hook host
// check.
unsigned int gVstEditorWindowGlueFlags(TVstPluginShell* pShell);

// Windows before 10 sends wheel messages to the focused window, which in a
// host is the host's: a message hook of the thread that starts the API
// retargets them to the window under the pointer. Installed when the first
// instance starts the API, removed when the last one goes; nothing
// elsewhere.
void gInstallVstEditorWheelHook();
void gRemoveVstEditorWheelHook();
