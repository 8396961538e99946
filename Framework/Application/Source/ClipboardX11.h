#pragma once

#include "Framework/Application/Source/Clipboard.h"

// Xlib's event union, declared without Xlib's macros.
typedef union _XEvent XEvent;

// The X11 side of the clipboards that the window dispatch hands on: another
// program asks for our text, and the answer to our conversion request
// arrived. GUI thread only.
class TClipboardImpl
{
public:
  static void SHandleSelectionRequest(const XEvent& Event);
  static void SHandleSelectionNotify(const XEvent& Event);
};
