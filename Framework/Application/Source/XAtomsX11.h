#pragma once

#include "Framework/CoreTypes/Source/Directory.h"

#include <cstddef>
#include <cstdint>

// The window layer's X11 vocabulary: the ICCCM, EWMH, Motif, XDND and XEmbed
// atoms, and the _NET_WM_ICON data of the toolkit's windows. Both are made
// once per process after the display is open and shared by all windows and
// plug-in instances; 0 (null) where missing. Atoms are Xlib's Atom values,
// held as unsigned long so that this header brings in none of Xlib's macros.

extern unsigned long gXAtomUTF8_STRING;
extern unsigned long gXAtomWM_PROTOCOLS;
extern unsigned long gXAtomWM_DELETE_WINDOW;
extern unsigned long gXAtomWM_TAKE_FOCUS;
extern unsigned long gXAtomWM_STATE;
extern unsigned long gXAtomWM_CHANGE_STATE;
extern unsigned long gXAtom_MOTIF_WM_HINTS;
extern unsigned long gXAtom_NET_WM_PID;
extern unsigned long gXAtom_NET_WM_PING;
extern unsigned long gXAtom_NET_WM_ICON;
extern unsigned long gXAtom_NET_WM_NAME;
extern unsigned long gXAtom_NET_WM_STATE;
extern unsigned long gXAtom_NET_WM_STATE_MODAL;
extern unsigned long gXAtom_NET_WM_STATE_FULLSCREEN;
extern unsigned long gXAtom_NET_WM_STATE_MAXIMIZED_HORZ;
extern unsigned long gXAtom_NET_WM_STATE_MAXIMIZED_VERT;
extern unsigned long gXAtom_NET_WM_STATE_SKIP_TASKBAR;
extern unsigned long gXAtom_NET_WM_STATE_SKIP_PAGER;
extern unsigned long gXAtom_NET_WM_STATE_ABOVE;
extern unsigned long gXAtom_NET_WM_WINDOW_TYPE;
extern unsigned long gXAtom_NET_WM_WINDOW_TYPE_NORMAL;
extern unsigned long gXAtom_NET_WM_WINDOW_TYPE_TOOLTIP;
extern unsigned long gXAtom_NET_WM_WINDOW_TYPE_POPUP_MENU;
extern unsigned long gXAtom_NET_WM_WINDOW_TYPE_DROPDOWN_MENU;
extern unsigned long gXAtom_NET_WM_WINDOW_TYPE_MENU;
extern unsigned long gXAtom_NET_WM_WINDOW_TYPE_UTILITY;
extern unsigned long gXAtom_NET_WM_WINDOW_TYPE_DIALOG;
extern unsigned long gXAtom_NET_WM_WINDOW_OPACITY;
extern unsigned long gXAtomXdndAware;
extern unsigned long gXAtomXdndEnter;
extern unsigned long gXAtomXdndPosition;
extern unsigned long gXAtomXdndStatus;
extern unsigned long gXAtomXdndDrop;
extern unsigned long gXAtomXdndFinished;
extern unsigned long gXAtomXdndLeave;
extern unsigned long gXAtomXdndActionPrivate;
extern unsigned long gXAtomXdndTypeList;
extern unsigned long gXAtomXdndSelection;
extern unsigned long gXAtom_XEMBED;
extern unsigned long gXAtom_XEMBED_INFO;

// Every atom with its name, in the order they are interned.
struct TXAtomEntry
{
  const char* mpName;
  unsigned long* mpAtom;
};

enum { kNumberOfXAtoms = 40 };
extern const TXAtomEntry gXAtomEntries[kNumberOfXAtoms];

// The _NET_WM_ICON property's contents: per image its width and height, then
// its pixels row by row from the top, each an ARGB word in a 64-bit value
// (Xlib's format-32 items). Null and 0 when there are no icons.
extern uint64_t* gWindowIconData;
extern size_t gWindowIconDataSize;

// Interns the atoms (atoms that fail are logged and stay 0), then builds the
// window icons. Graphics start-up, after the keyboard mappings.
void gInitXAtoms();

// Builds the icon data from the PNGs in the resource folder's "Skin/Icons"
// (WindowIcon16, WindowIcon32 and their @4x forms). Images beyond what one X
// request carries are dropped. Throws TReadableException for an icon that
// exists but cannot be loaded or converted.
void gInitWindowIcons();
// The same, from the icons below another skin folder.
void gInitWindowIcons(const TDirectory& SkinFolder);

// Frees the icon data (graphics shut-down, after the keyboard's exit).
void gExitWindowIcons();
