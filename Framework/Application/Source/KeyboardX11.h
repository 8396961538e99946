#pragma once

#include "Framework/Application/Source/KeyboardKey.h"

#include <cstdint>

// Xlib's event union, declared without Xlib's macros.
typedef union _XEvent XEvent;

// The X11 side of the keyboard: process-wide tables between keysyms and the
// toolkit's scan codes, the X modifier masks and the live keyboard queries.
// Shared by every plug-in instance of the process; GUI thread only.

enum
{
  // Rows of the built-in key-code table; row i is the display's minimum key
  // code (8 on every server) + i.
  kDefaultKeycodeTableRows = 136,
  kDefaultKeycodeTableColumns = 4,
  kDefaultMinKeycode = 8,
  kNumberOfKeysyms = 65536
};

// A US keyboard's keysyms by key code (unshifted, shifted, then both again
// for the second group); 0 where no keysym. The initialisation gives the
// rows of the server's modifier keys the modifier's keysym.
extern const uint64_t (&gDefaultKeycodeTable)[kDefaultKeycodeTableRows][kDefaultKeycodeTableColumns];

// -1 where no scan code or no keysym.
extern int32_t gKeysymToScanCode[kNumberOfKeysyms];
extern int32_t gScanCodeToKeysym[TKeyboardKey::kNumberOfScanCodes];

extern int gMinKeycode;
extern int gMaxKeycode;
// The X mask bits that mean Alt and Meta; 0 until the first initialisation.
extern unsigned int gAltModifierMask;
extern unsigned int gMetaModifierMask;

// Builds the tables, reads the display's key-code range and takes the Alt
// and Meta masks from the server's modifier map (graphics start-up, before
// the keyboard translator). Masks found once are kept.
void gX11InitKeyboardMappings();
// Frees the lookup buffer and closes the input context and input method
// (graphics shut-down, after the signal set-up's counterpart).
void gX11ExitKeyboard();

// The scan code of the key with this key code: character keys by their
// position on a US keyboard, special keys by keysym; -1 for keys the tables
// do not know (Super) and without a display.
int gX11KeycodeToScanCode(int Keycode);

// Runs a key press through the local input method ("@im=none": dead keys
// and compose sequences), which is made for the event's window. Answers
// whether a key event follows; rKeycode receives the key code to use
// (committed text, which comes with key code 0, counts under the last key).
bool gX11FilterKeyEvent(XEvent* pEvent, int& rKeycode);

// ShiftMask, ControlMask, the Alt and the Meta mask into modifier flags.
int gX11ModifierStateToFlags(unsigned int State);
// The X masks of Shift, Control, Alt and Meta, in this order.
void gX11ModifierMasks(unsigned int Masks[4]);

// The character a key code types with the modifier flags in the server's
// current layout; 0 when none. Without a display the built-in US table
// answers, so that key names still read back.
TUnicodeChar gX11LayoutCharacter(int Keycode, int Modifiers);

// The live state of the keys from the X server. Without a display (or when
// the pointer query fails) every key reads as up, no modifier as held.
void gX11KeyboardState(TKeyboardState& rState);
int gX11PressedModifiers();
// The pointer on the default screen: root position and the button and key
// mask; false without a display or when the query fails.
bool gX11QueryPointer(int& rRootX, int& rRootY, unsigned int& rMask);
bool gX11IsKeyPressed(int ScanCode);
bool gX11IsModifierPressed(int Modifiers);
