#pragma once

#include "Framework/Application/Source/KeyboardKey.h"

#include <cstdint>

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
// for the second group); 0 where no keysym.
extern const uint64_t (&gDefaultKeycodeTable)[kDefaultKeycodeTableRows][kDefaultKeycodeTableColumns];

// -1 where no scan code or no keysym.
extern int32_t gKeysymToScanCode[kNumberOfKeysyms];
extern int32_t gScanCodeToKeysym[TKeyboardKey::kNumberOfScanCodes];

extern int gMinKeycode;
extern int gMaxKeycode;
// The X mask bits that mean Alt and Meta; 0 until the first initialisation.
extern unsigned int gAltModifierMask;
extern unsigned int gMetaModifierMask;

// Builds the tables and the modifier masks (graphics start-up).
void gX11InitKeyboardMappings();

// ShiftMask, ControlMask, the Alt and the Meta mask into modifier flags.
int gX11ModifierStateToFlags(unsigned int State);
// The X masks of Shift, Control, Alt and Meta, in this order.
void gX11ModifierMasks(unsigned int Masks[4]);

// The character a key code types with the modifier flags in the current
// layout; 0 when none. The built-in US table answers it; the X server's
// layout (XkbKeycodeToKeysym, XLookupString) fills this.
TUnicodeChar gX11LayoutCharacter(int Keycode, int Modifiers);

// The live state of the keys. Without the X server's key vector every key
// reads as up, no modifier as held.
void gX11KeyboardState(TKeyboardState& rState);
int gX11PressedModifiers();
bool gX11IsKeyPressed(int ScanCode);
bool gX11IsModifierPressed(int Modifiers);
