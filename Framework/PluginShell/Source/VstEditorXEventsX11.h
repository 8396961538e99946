#pragma once

#include "Framework/PluginShell/Source/VstEditorPlatform.h"

// X events for hosts that read the editor window's events themselves: the
// editor window carries the property "_XEventProc" (format 32, two items:
// the address of an executable trampoline page and 0), and the host calls
// that address with every event of the window. The trampoline jumps to
// gVstEditorXEventProc, which hands the event back to the plug-in's own X
// connection. The editor offers and withdraws its window, and pumps what
// other threads queued, through VstEditorPlatform.h.
//
// The page is mapped once per process in the lowest 2 GiB of the address
// space (the property's items are 32 bits wide on the wire); it is written
// while read-write and then made read-execute, never both at once.

union _XEvent;

// The event procedure behind the trampoline. On the window's GUI thread it
// switches into the instance's context, puts the event back into our X
// connection and pumps for at most 250 ms. On any other thread it only
// appends the event to the window's small locked queue (dropped when full),
// which the next editor idle call pumps: Xlib is never called from a thread
// that the plug-in's connection does not belong to. Events of windows not in
// the map are ignored.
void gVstEditorXEventProc(_XEvent* pEvent);

// The trampoline page (made on first use); null when it cannot be made.
void* gVstEditorXEventTrampoline();

// Events queued for the window by other threads.
int gNumberOfQueuedVstEditorXEvents(unsigned long XWindow);
