#pragma once

#include "Framework/CoreTypes/Source/GlobalStorage.h"

#include <thread>

// X events for hosts that read the editor window's events themselves: the
// editor window carries the property "_XEventProc" (format 32, two items:
// the address of an executable trampoline page and 0), and the host calls
// that address with every event of the window. The trampoline jumps to
// gVstEditorXEventProc, which hands the event back to the plug-in's own X
// connection.
//
// The page is mapped once per process in the lowest 2 GiB of the address
// space (the property's items are 32 bits wide on the wire); it is written
// while read-write and then made read-execute, never both at once.

union _XEvent;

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
