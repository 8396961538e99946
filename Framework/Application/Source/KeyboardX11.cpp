/*
 * Translates X11 key codes, modifier state and key presses into the framework's scan codes, flags
 * and characters. gX11InitKeyboardMappings must run first: it reads the server's key code range
 * and modifier map and fills the keysym tables the conversions depend on. Each key press then goes
 * through gX11FilterKeyEvent, which feeds the input method and leaves its text in a buffer that
 * PlatformCharacter reads afterwards. Without a display, a built-in US table supplies the
 * characters. All of this state lives in globals that are used without a lock, until
 * gX11ExitKeyboard releases the input method and the buffer.
 */
#include "Framework/Application/Source/KeyboardX11.h"

#include "Framework/Application/Source/Application.h"
#include "Framework/CoreTypes/Source/Log.h"
#include "Framework/CoreTypes/Source/System.h"
#include "Framework/Graphics/Source/XDisplayX11.h"

#include <X11/X.h>
#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>

#include <algorithm>
#include <clocale>
#include <cstdlib>
#include <cstring>

// -------------------------------------------------------------------------------------------------

namespace
{
  // The application menu key, which has no name of its own in the keysym set.
  constexpr uint64_t kMenuKeysym = 0xFF5D;

  // Builds the table from (key code, unshifted, shifted) triples; the second
  // group repeats the first.
  struct TKeycodeRow
  {
    // The X key code itself, not a row number. It must lie within the table's rows counted from
    // kDefaultMinKeycode, as SBuildKeycodeTable does not check it.
    int mKeycode;
    uint64_t mUnshifted;
    uint64_t mShifted;
  };

  // Key codes not listed stay zero in the built table. A keysym may stand in several rows, as
  // XK_Super_L does at 115 and 133.
  constexpr TKeycodeRow kUsKeyboard[] =
  {
    {9, XK_Escape, XK_Escape},
    {10, XK_1, XK_exclam}, {11, XK_2, XK_at}, {12, XK_3, XK_numbersign},
    {13, XK_4, XK_dollar}, {14, XK_5, XK_percent}, {15, XK_6, XK_asciicircum},
    {16, XK_7, XK_ampersand}, {17, XK_8, XK_asterisk}, {18, XK_9, XK_parenleft},
    {19, XK_0, XK_parenright}, {20, XK_minus, XK_underscore}, {21, XK_equal, XK_plus},
    {22, XK_BackSpace, XK_BackSpace}, {23, XK_Tab, XK_ISO_Left_Tab},
    {24, XK_q, XK_Q}, {25, XK_w, XK_W}, {26, XK_e, XK_E}, {27, XK_r, XK_R}, {28, XK_t, XK_T},
    {29, XK_y, XK_Y}, {30, XK_u, XK_U}, {31, XK_i, XK_I}, {32, XK_o, XK_O}, {33, XK_p, XK_P},
    {34, XK_bracketleft, XK_braceleft}, {35, XK_bracketright, XK_braceright},
    {36, XK_Return, XK_Return}, {37, XK_Control_L, XK_Control_L},
    {38, XK_a, XK_A}, {39, XK_s, XK_S}, {40, XK_d, XK_D}, {41, XK_f, XK_F}, {42, XK_g, XK_G},
    {43, XK_h, XK_H}, {44, XK_j, XK_J}, {45, XK_k, XK_K}, {46, XK_l, XK_L},
    {47, XK_semicolon, XK_colon}, {48, XK_apostrophe, XK_quotedbl},
    {49, XK_grave, XK_asciitilde}, {50, XK_Shift_L, XK_Shift_L}, {51, XK_backslash, XK_bar},
    {52, XK_z, XK_Z}, {53, XK_x, XK_X}, {54, XK_c, XK_C}, {55, XK_v, XK_V}, {56, XK_b, XK_B},
    {57, XK_n, XK_N}, {58, XK_m, XK_M}, {59, XK_comma, XK_less}, {60, XK_period, XK_greater},
    {61, XK_slash, XK_question}, {62, XK_Shift_R, XK_Shift_R},
    {63, XK_KP_Multiply, XK_KP_Multiply}, {64, XK_Alt_L, XK_Meta_L}, {65, XK_space, XK_space},
    {66, XK_Caps_Lock, XK_Caps_Lock},
    {67, XK_F1, XK_F1}, {68, XK_F2, XK_F2}, {69, XK_F3, XK_F3}, {70, XK_F4, XK_F4},
    {71, XK_F5, XK_F5}, {72, XK_F6, XK_F6}, {73, XK_F7, XK_F7}, {74, XK_F8, XK_F8},
    {75, XK_F9, XK_F9}, {76, XK_F10, XK_F10}, {77, XK_Num_Lock, XK_Num_Lock},
    {78, XK_Scroll_Lock, XK_Scroll_Lock}, {79, XK_KP_Home, XK_KP_7}, {80, XK_KP_Up, XK_KP_8},
    {81, XK_KP_Prior, XK_KP_9}, {82, XK_KP_Subtract, XK_KP_Subtract},
    {83, XK_KP_Left, XK_KP_4}, {84, XK_KP_Begin, XK_KP_5}, {85, XK_KP_Right, XK_KP_6},
    {86, XK_KP_Add, XK_KP_Add}, {87, XK_KP_End, XK_KP_1}, {88, XK_KP_Down, XK_KP_2},
    {89, XK_KP_Next, XK_KP_3}, {90, XK_KP_Insert, XK_KP_0}, {91, XK_KP_Delete, XK_KP_Decimal},
    {94, XK_less, XK_greater}, {95, XK_F11, XK_F11}, {96, XK_F12, XK_F12},
    {97, XK_Home, XK_Home}, {98, XK_Up, XK_Up}, {99, XK_Prior, XK_Prior},
    {100, XK_Left, XK_Left}, {102, XK_Right, XK_Right}, {103, XK_End, XK_End},
    {104, XK_Down, XK_Down}, {105, XK_Next, XK_Next}, {106, XK_Insert, XK_Insert},
    {107, XK_Delete, XK_Delete}, {108, XK_Alt_R, XK_Meta_R}, {109, XK_Control_R, XK_Control_R},
    {110, XK_Pause, XK_Pause}, {111, XK_Print, XK_Print}, {112, XK_KP_Divide, XK_KP_Divide},
    {113, XK_KP_Enter, XK_KP_Enter}, {115, XK_Super_L, XK_Super_L},
    {116, XK_Super_R, XK_Super_R}, {117, kMenuKeysym, kMenuKeysym},
    {133, XK_Super_L, XK_Super_L}, {134, XK_Super_R, XK_Super_R}, {135, XK_Menu, XK_Menu},
  };

  struct TKeycodeTable
  {
    // A row is a key code minus the lowest key code; columns 0 and 1 hold the unshifted and
    // shifted keysym.
    uint64_t mRows[kDefaultKeycodeTableRows][kDefaultKeycodeTableColumns];
  };

  constexpr TKeycodeTable SBuildKeycodeTable()
  {
    // Zeroing matters for the gaps: 0 is NoSymbol, which has no scan code once the mappings are
    // initialised.
    TKeycodeTable Table {};
    for (const TKeycodeRow& Row : kUsKeyboard)
    {
      // Key code 24 ends up with the columns q, Q, q, Q.
      uint64_t* pRow = Table.mRows[Row.mKeycode - kDefaultMinKeycode];
      pRow[0] = Row.mUnshifted;
      pRow[1] = Row.mShifted;
      pRow[2] = Row.mUnshifted;
      pRow[3] = Row.mShifted;
    }
    return Table;
  }

  // Rows of keys the server uses as modifiers take the modifier's keysym at
  // initialisation.
  TKeycodeTable sKeycodeTable = SBuildKeycodeTable();

  // Only LC_CTYPE, which the input method and the text conversion read, is
  // switched to the user's locale, and only for the call: the host's other
  // threads keep formatting numbers in theirs.
  class TUserCharacterLocale
  {
  public:
    TUserCharacterLocale() : mLocale(LC_CTYPE, "") {}

  private:
    // The switch lasts as long as this member, so leaving the scope ends it, early returns
    // included.
    const TSystem::TSetAndRestoreLocale mLocale;
  };

  // The input method's state, made at the first key press and remade for
  // each new window.
  XIM gInputMethod = nullptr;
  // Null while no context could be made; key presses then pass unfiltered and characters come from
  // the layout.
  XIC gInputContext = nullptr;
  Window gInputContextWindow = 0;
  // Records the attempt, not its success, so a failed setup is not repeated on each key press in
  // the same window.
  bool gInputContextWasSetUp = false;
  char* gLookupBuffer = nullptr;
  // Size in bytes of gLookupBuffer, and before the buffer exists the size it will be allocated
  // with.
  int gLookupBufferSize = 8;
  // The last key code other than 0, to which text committed by the input method is credited.
  int gLastKeycode = 0;
  // True when the input method kept the last key press for itself, as with a dead key;
  // PlatformCharacter then reports no character.
  bool gLastKeyPressFiltered = false;

  // Keysyms that name the key whatever its position: whitespace and editing
  // keys, the keypad, function keys and modifiers.
  bool SIsPositionIndependentKeysym(KeySym Keysym)
  {
    switch (Keysym)
    {
      case XK_space:
      case XK_ISO_Next_Group:
      case XK_ISO_Prev_Group:
      case XK_BackSpace:
      case XK_Tab:
      case XK_Return:
      case XK_Escape:
      case kMenuKeysym:
      case XK_Insert:
      case XK_Menu:
      case XK_KP_Enter:
      case XK_KP_Multiply:
      case XK_KP_Add:
      case XK_KP_Subtract:
      case XK_KP_Divide:
      case XK_Delete:
        return true;
      default:
        break;
    }
    // The ranges follow the numbering of the keysyms: Home to End also covers the arrow and page
    // keys, and KP_Equal to F15 covers F1 onwards.
    return (Keysym >= XK_Home && Keysym <= XK_End) ||
      (Keysym >= XK_KP_Home && Keysym <= XK_KP_Delete) ||
      (Keysym >= XK_KP_Equal && Keysym <= XK_F15) ||
      (Keysym >= XK_Shift_L && Keysym <= XK_Caps_Lock) ||
      (Keysym >= XK_Meta_L && Keysym <= XK_Super_R);
  }

  int SScanCodeOfKeysym(uint64_t Keysym)
  {
    // Keysyms past the end of the table have no scan code; the test is made unsigned and before
    // the access.
    return (Keysym < (uint64_t)kNumberOfKeysyms) ? gKeysymToScanCode[Keysym] : -1;
  }

  bool SInKeycodeTable(int Keycode)
  {
    // The bound is the table's fixed row count, not gMaxKeycode, because the server may report
    // more key codes than there are rows.
    const int Row = Keycode - gMinKeycode;
    return Row >= 0 && Row < kDefaultKeycodeTableRows;
  }

  // Alt and Meta from the server's modifier map; the first row whose first
  // key is Alt (Meta) gives its mask.
  void SReadModifierMap(Display* pDisplay)
  {
    XModifierKeymap* pMap = ::XGetModifierMapping(pDisplay);
    if (!pMap)
    {
      return;
    }
    // X orders the rows Shift, Lock, Control, Mod1 to Mod5, so row n belongs to state bit 1 << n.
    for (int Row = 0; Row < 8; ++Row)
    {
      // The map is one flat array with max_keypermod key codes per row, where 0 marks an unused
      // place.
      const KeyCode* pKeys = pMap->modifiermap + Row * pMap->max_keypermod;
      const int FirstKeycode = (pMap->max_keypermod > 0) ? pKeys[0] : 0;
      const KeySym Keysym = FirstKeycode ?
        ::XkbKeycodeToKeysym(pDisplay, (KeyCode)FirstKeycode, 0, 0) : NoSymbol;
      if (FirstKeycode != 0 && SInKeycodeTable(FirstKeycode))
      {
        // All columns get the keysym, so the lookup by position agrees with the server for this
        // key, shifted or not.
        std::fill_n(sKeycodeTable.mRows[FirstKeycode - gMinKeycode],
          kDefaultKeycodeTableColumns, (uint64_t)Keysym);
      }

      const bool HasKeys = std::any_of(pKeys, pKeys + pMap->max_keypermod,
        [](KeyCode Keycode) { return Keycode != 0; });
      if (!HasKeys)
      {
        continue;
      }
      if (gAltModifierMask == 0 && (Keysym == XK_Alt_L || Keysym == XK_Alt_R))
      {
        // Alt_L leading row 3 gives 1 << 3 = 8, which is Mod1Mask. The test for 0 above keeps the
        // first match.
        gAltModifierMask = 1u << Row;
      }
      if (gMetaModifierMask == 0 && (Keysym == XK_Meta_L || Keysym == XK_Meta_R))
      {
        gMetaModifierMask = 1u << Row;
      }
    }
    ::XFreeModifiermap(pMap);
  }

  void SCloseInputMethod()
  {
    // The context goes before the input method it was created from. Both pointers are nulled, so a
    // second call does nothing.
    if (gInputContext)
    {
      ::XDestroyIC(gInputContext);
      gInputContext = nullptr;
    }
    if (gInputMethod)
    {
      ::XCloseIM(gInputMethod);
      gInputMethod = nullptr;
    }
  }

  // Opens the built-in local input method (dead keys and compose sequences,
  // no input-method server) and a context for the window.
  void SSetUpInputContext(Display* pDisplay, Window XWindow)
  {
    // Must be in force before XOpenIM, which ties the input method to the locale current at that
    // moment.
    const TUserCharacterLocale Locale;

    gInputContextWasSetUp = true;
    gInputContextWindow = XWindow;
    // Drops the context of the previous window; otherwise the assignments below would leak it.
    SCloseInputMethod();

    if (!::XSetLocaleModifiers("@im=none"))
    {
      // Only logged: opening the input method is still tried with the modifiers already in effect.
      TLog::SLog()->AddLine("KeyboardHandler", "Error: Failed to set the locale modifiers!");
    }
    gInputMethod = ::XOpenIM(pDisplay, nullptr, nullptr, nullptr);
    if (!gInputMethod)
    {
      TLog::SLog()->AddLine("KeyboardHandler", "Error: Failed to create a IM!");
      return;
    }
    // The style asks for no pre-edit or status drawing by the application. The arguments are
    // variadic, so the style is cast to the width Xlib reads and the list must end in a null of
    // pointer type.
    gInputContext = ::XCreateIC(gInputMethod,
      XNInputStyle, (long)(XIMPreeditNothing | XIMStatusNothing),
      XNClientWindow, XWindow, XNFocusWindow, XWindow, (char*)nullptr);
    if (!gInputContext)
    {
      TLog::SLog()->AddLine("KeyboardHandler", "Error: Failed to create a IC!");
    }
  }

  // The input method's text for the key press, as UTF-8 in the lookup buffer.
  void SLookUpText(XKeyPressedEvent* pEvent)
  {
    // Callers must have a valid gInputContext, as it is passed on unchecked.
    const TUserCharacterLocale Locale;

    if (!gLookupBuffer)
    {
      gLookupBuffer = static_cast<char*>(std::calloc((size_t)gLookupBufferSize, 1));
      if (!gLookupBuffer)
      {
        return;
      }
    }
    // Repeats after an overflow, once the buffer has grown to the length the input method asked
    // for.
    for (;;)
    {
      KeySym Keysym = NoSymbol;
      Status LookupStatus = 0;
      // One byte is held back for the terminator. With 8 bytes, 7 are offered; a text of 12
      // overflows, the buffer grows to 13 and the next pass offers 12.
      const int Length = ::Xutf8LookupString(gInputContext, pEvent, gLookupBuffer,
        gLookupBufferSize - 1, &Keysym, &LookupStatus);
      if (LookupStatus == XBufferOverflow)
      {
        // The result goes to its own pointer because a failed realloc leaves the old buffer
        // allocated, and it must still be freed later.
        char* pLarger = static_cast<char*>(std::realloc(gLookupBuffer, (size_t)Length + 1));
        if (!pLarger)
        {
          // Leaves an empty text, so the characters of an earlier key press are not taken for this
          // one's.
          gLookupBuffer[0] = 0;
          return;
        }
        gLookupBuffer = pLarger;
        gLookupBufferSize = Length + 1;
        continue;
      }
      gLookupBuffer[std::clamp(Length, 0, gLookupBufferSize - 1)] = 0;
      return;
    }
  }

  // The keysym of each scan code; keysym to scan code also takes the
  // extra entries below.
  struct TScanCodeKeysym
  {
    int mScanCode;
    uint64_t mKeysym;
  };

  // The digits, letters and F1 to F15 are missing here because gX11InitKeyboardMappings adds them
  // in loops.
  constexpr TScanCodeKeysym kScanCodeKeysyms[] =
  {
    {TKeyboardKey::kKeySpace, XK_space}, {TKeyboardKey::kKeyApostrophe, XK_apostrophe},
    {TKeyboardKey::kKeyGrave, XK_grave}, {TKeyboardKey::kKeySemicolon, XK_semicolon},
    {TKeyboardKey::kKeyComma, XK_comma}, {TKeyboardKey::kKeyPeriod, XK_period},
    {TKeyboardKey::kKeyPeakedBracket, XK_less}, {TKeyboardKey::kKeySlash, XK_slash},
    {TKeyboardKey::kKeyBackslash, XK_backslash}, {TKeyboardKey::kKeyLBracket, XK_bracketleft},
    {TKeyboardKey::kKeyRBracket, XK_bracketright}, {TKeyboardKey::kKeyDivide, XK_division},
    {TKeyboardKey::kKeyMultiply, XK_multiply}, {TKeyboardKey::kKeyMinus, XK_minus},
    {TKeyboardKey::kKeyEquals, XK_equal},
    // The keypad digits by their keysyms without Num Lock.
    {TKeyboardKey::kKeyNumpad0, XK_KP_Insert}, {TKeyboardKey::kKeyNumpad1, XK_KP_End},
    {TKeyboardKey::kKeyNumpad2, XK_KP_Down}, {TKeyboardKey::kKeyNumpad3, XK_KP_Next},
    {TKeyboardKey::kKeyNumpad4, XK_KP_Left}, {TKeyboardKey::kKeyNumpad5, XK_KP_Begin},
    {TKeyboardKey::kKeyNumpad6, XK_KP_Right}, {TKeyboardKey::kKeyNumpad7, XK_KP_Home},
    {TKeyboardKey::kKeyNumpad8, XK_KP_Up}, {TKeyboardKey::kKeyNumpad9, XK_KP_Prior},
    {TKeyboardKey::kKeyNumpadMinus, XK_KP_Subtract}, {TKeyboardKey::kKeyNumpadPlus, XK_KP_Add},
    {TKeyboardKey::kKeyNumpadMultiply, XK_KP_Multiply},
    {TKeyboardKey::kKeyNumpadDivide, XK_KP_Divide},
    {TKeyboardKey::kKeyNumpadEqual, XK_KP_Equal}, {TKeyboardKey::kKeyNumpadComma, XK_KP_Delete},
    {TKeyboardKey::kKeyNumpadEnter, XK_KP_Enter},
    {TKeyboardKey::kKeyEscape, XK_Escape}, {TKeyboardKey::kKeyTab, XK_Tab},
    {TKeyboardKey::kKeyUp, XK_Up}, {TKeyboardKey::kKeyDown, XK_Down},
    {TKeyboardKey::kKeyLeft, XK_Left}, {TKeyboardKey::kKeyRight, XK_Right},
    {TKeyboardKey::kKeyPrior, XK_Prior}, {TKeyboardKey::kKeyNext, XK_Next},
    {TKeyboardKey::kKeyHome, XK_Home}, {TKeyboardKey::kKeyEnd, XK_End},
    {TKeyboardKey::kKeyInsert, XK_Insert}, {TKeyboardKey::kKeyDelete, XK_Delete},
    {TKeyboardKey::kKeyBack, XK_BackSpace}, {TKeyboardKey::kKeyReturn, XK_Return},
    {TKeyboardKey::kKeyLShift, XK_Shift_L}, {TKeyboardKey::kKeyLControl, XK_Control_L},
    {TKeyboardKey::kKeyLAlt, XK_Alt_L}, {TKeyboardKey::kKeyLMeta, XK_Meta_L},
    {TKeyboardKey::kKeyRShift, XK_Shift_R}, {TKeyboardKey::kKeyRControl, XK_Control_R},
    {TKeyboardKey::kKeyRAlt, XK_Alt_R}, {TKeyboardKey::kKeyRMeta, XK_Meta_R},
    {TKeyboardKey::kKeyApps, kMenuKeysym}, {TKeyboardKey::kKeyCapital, XK_Caps_Lock},
    {TKeyboardKey::kKeyScroll, XK_Scroll_Lock}, {TKeyboardKey::kKeyNumlock, XK_Num_Lock},
    {TKeyboardKey::kKeyPause, XK_Pause},
  };

  // Further keysyms that lead to a scan code which already has its own keysym. Left Alt still maps
  // back to XK_Alt_L.
  constexpr TScanCodeKeysym kKeysymOnlyScanCodes[] =
  {
    {TKeyboardKey::kKeyApps, XK_Menu},
    {TKeyboardKey::kKeyLAlt, XK_ISO_Next_Group},
    {TKeyboardKey::kKeyLAlt, XK_ISO_Prev_Group},
  };

  // A later pair overwrites an earlier one. The keysym is range-checked but the scan code is not,
  // so it must be a valid index.
  void SSetPair(int ScanCode, uint64_t Keysym, bool BothDirections)
  {
    if (Keysym < (uint64_t)kNumberOfKeysyms)
    {
      gKeysymToScanCode[Keysym] = ScanCode;
    }
    if (BothDirections)
    {
      gScanCodeToKeysym[ScanCode] = (int32_t)Keysym;
    }
  }

  // What a US keyboard's key types for a keysym, as Xlib's own translation
  // gives it: Latin-1 as is, the keypad's characters, and the control
  // characters of the editing keys.
  TUnicodeChar SKeysymCharacter(uint64_t Keysym)
  {
    // In these two ranges the keysym's value equals the character's code.
    if ((Keysym >= 0x20 && Keysym <= 0x7E) || (Keysym >= 0xA0 && Keysym <= 0xFF))
    {
      return (TUnicodeChar)Keysym;
    }
    switch (Keysym)
    {
      case XK_KP_Space: return u' ';
      case XK_KP_Equal: return u'=';
      case XK_KP_Enter: return u'\r';
      case XK_BackSpace: return 0x08;
      case XK_Tab: return u'\t';
      case XK_Return: return u'\r';
      case XK_Escape: return 0x1B;
      case XK_Delete: return 0x7F;
      default: break;
    }
    // KP_Multiply to KP_9: '*' to '9'.
    if (Keysym >= XK_KP_Multiply && Keysym <= XK_KP_9)
    {
      // KP_7 is 13 past KP_Multiply, and 13 past '*' (42) is 55, which is '7'.
      return (TUnicodeChar)(Keysym - XK_KP_Multiply + u'*');
    }
    // Function keys, modifiers and dead keys type no character.
    return 0;
  }
}

// A read-only view of the live table, so rows changed by SReadModifierMap show through it.
const uint64_t (&gDefaultKeycodeTable)[kDefaultKeycodeTableRows][kDefaultKeycodeTableColumns] =
  sKeycodeTable.mRows;

int32_t gKeysymToScanCode[kNumberOfKeysyms];
// Holds -1 for scan codes without a keysym, but 0 throughout until the mappings are initialised;
// PlatformCharacter treats both as no key.
int32_t gScanCodeToKeysym[TKeyboardKey::kNumberOfScanCodes];

// The defaults match the built-in table and stay in use when there is no display.
int gMinKeycode = kDefaultMinKeycode;
int gMaxKeycode = kDefaultMinKeycode + kDefaultKeycodeTableRows - 1;
// 0 means not found yet, which SReadModifierMap and the fallback in gX11InitKeyboardMappings both
// test for.
unsigned int gAltModifierMask = 0;
unsigned int gMetaModifierMask = 0;

// -------------------------------------------------------------------------------------------------

void gX11InitKeyboardMappings()
{
  TLog::SLog()->AddLine("Graphport", "Initializing Keyboard mappings...");

  if (Display* pDisplay = gXDisplay())
  {
    int MinKeycode = 0, MaxKeycode = 0;
    ::XDisplayKeycodes(pDisplay, &MinKeycode, &MaxKeycode);
    // Has to be set before SReadModifierMap, which works out table rows from gMinKeycode.
    gMinKeycode = MinKeycode;
    gMaxKeycode = MaxKeycode;
    SReadModifierMap(pDisplay);
  }

  // Masks the server's map did not give get their usual bits.
  if (gAltModifierMask == 0)
  {
    gAltModifierMask = Mod1Mask;
  }
  // Reached, for instance, when the server's rows begin with Super keys and none begins with Meta.
  if (gMetaModifierMask == 0)
  {
    gMetaModifierMask = Mod4Mask;
  }

  // The tables are reset before the pairs go in, because 0 is a possible scan code index and
  // cannot stand for "none".
  std::fill(gKeysymToScanCode, gKeysymToScanCode + kNumberOfKeysyms, -1);
  std::fill(gScanCodeToKeysym, gScanCodeToKeysym + TKeyboardKey::kNumberOfScanCodes, -1);

  for (int i = 0; i <= 9; ++i)
  {
    SSetPair(TKeyboardKey::kKey0 + i, XK_0 + i, true);
  }
  for (int i = 0; i < 26; ++i)
  {
    // Lower-case keysyms are entered because the lookups use the unshifted level of a key.
    SSetPair(TKeyboardKey::kKeyA + i, XK_a + i, true);
  }
  for (int i = 0; i < 15; ++i)
  {
    SSetPair(TKeyboardKey::kKeyF1 + i, XK_F1 + i, true);
  }
  for (const TScanCodeKeysym& Pair : kScanCodeKeysyms)
  {
    SSetPair(Pair.mScanCode, Pair.mKeysym, true);
  }
  for (const TScanCodeKeysym& Pair : kKeysymOnlyScanCodes)
  {
    // One direction only, so that these entries do not replace the keysyms set in the loop above.
    SSetPair(Pair.mScanCode, Pair.mKeysym, false);
  }
}

void gX11ExitKeyboard()
{
  std::free(gLookupBuffer);
  gLookupBuffer = nullptr;
  // Has to return to the starting size together with the buffer, as the next allocation uses it.
  gLookupBufferSize = 8;
  // Still talks to the display, so the connection must be open at this point.
  SCloseInputMethod();
  // Lets the next key press set up the input method again.
  gInputContextWasSetUp = false;
  gInputContextWindow = 0;
  gLastKeycode = 0;
  gLastKeyPressFiltered = false;
}

int gX11KeycodeToScanCode(int Keycode)
{
  Display* pDisplay = gXDisplay();
  // Key codes are one byte in X; the cast below would wrap a larger value onto another key.
  if (!pDisplay || Keycode < 0 || Keycode > 255)
  {
    return -1;
  }
  // Group 0, level 0: what the key gives unshifted in the first layout.
  const KeySym Keysym = ::XkbKeycodeToKeysym(pDisplay, (KeyCode)Keycode, 0, 0);
  const bool InTable = SInKeycodeTable(Keycode);

  // Special keys by keysym first, character keys by position first.
  if (SIsPositionIndependentKeysym(Keysym))
  {
    const int ScanCode = SScanCodeOfKeysym(Keysym);
    if (ScanCode != -1)
    {
      return ScanCode;
    }
    // The keysym has already failed, and without a table row there is no position to try.
    if (!InTable)
    {
      return -1;
    }
  }
  if (InTable)
  {
    // On a French layout key code 24 carries XK_a, but its row holds XK_q, so the result is the
    // scan code of Q's position, which the translator then names "A".
    const int ScanCode = SScanCodeOfKeysym(gDefaultKeycodeTable[Keycode - gMinKeycode][0]);
    if (ScanCode != -1)
    {
      return ScanCode;
    }
  }
  // Last resort for keys that have no row, or whose row gives no scan code.
  return SScanCodeOfKeysym(Keysym);
}

bool gX11FilterKeyEvent(XEvent* pEvent, int& rKeycode)
{
  Display* pDisplay = gXDisplay();
  // Releases and other events skip the input method, and their key code is taken over unchanged.
  if (pEvent->type != KeyPress || !pDisplay)
  {
    rKeycode = (int)pEvent->xkey.keycode;
    return true;
  }

  XKeyPressedEvent* pKeyEvent = &pEvent->xkey;
  // A context serves one window, so a key press in another window replaces it.
  if (!gInputContextWasSetUp || pKeyEvent->window != gInputContextWindow)
  {
    SSetUpInputContext(pDisplay, pKeyEvent->window);
  }
  if (!gInputContext)
  {
    rKeycode = (int)pKeyEvent->keycode;
    return true;
  }

  // The text is fetched before the filter decides. If the filter then takes the event,
  // gLastKeyPressFiltered hides this text.
  SLookUpText(pKeyEvent);

  // Committed text comes with key code 0 and belongs to the last key. The
  // key code is kept before filtering: the input method clears it in the
  // event it puts back with the composed text.
  const int Keycode = (int)pKeyEvent->keycode;
  // After key code 38, a committed text with key code 0 is reported as coming from 38 as well.
  rKeycode = Keycode ? Keycode : gLastKeycode;
  if (Keycode)
  {
    gLastKeycode = Keycode;
  }
  gLastKeyPressFiltered = ::XFilterEvent(pEvent, pKeyEvent->window) != False;
  // False, meaning the event is to be dropped, needs both a filtered event and key code 0. A
  // filtered real key press, such as a dead key, is still reported as a key but has no character.
  return !gLastKeyPressFiltered || Keycode != 0;
}

// Other bits of the state, such as Caps Lock and the mouse buttons, have no flag and are ignored.
int gX11ModifierStateToFlags(unsigned int State)
{
  int Flags = 0;
  if (State & ShiftMask)
  {
    Flags |= TKeyboardKey::kShift;
  }
  if (State & ControlMask)
  {
    Flags |= TKeyboardKey::kControl;
  }
  if (gAltModifierMask && (State & gAltModifierMask))
  {
    Flags |= TKeyboardKey::kAlt;
  }
  if (gMetaModifierMask && (State & gMetaModifierMask))
  {
    Flags |= TKeyboardKey::kMeta;
  }
  return Flags;
}

// The order Shift, Control, Alt, Meta is relied on by the flag array in gX11LayoutCharacter. The
// caller must provide four elements.
void gX11ModifierMasks(unsigned int Masks[4])
{
  Masks[0] = ShiftMask;
  Masks[1] = ControlMask;
  Masks[2] = gAltModifierMask;
  Masks[3] = gMetaModifierMask;
}

TUnicodeChar gX11LayoutCharacter(int Keycode, int Modifiers)
{
  if (Display* pDisplay = gXDisplay())
  {
    if (Keycode < 0 || Keycode > 255)
    {
      return 0;
    }
    const TUserCharacterLocale Locale;

    const KeySym Keysym = ::XkbKeycodeToKeysym(pDisplay, (KeyCode)Keycode, 0, 0);
    XKeyEvent Event;
    // Clears the state as well, to which the loop below adds the masks.
    std::memset(&Event, 0, sizeof(Event));
    Event.type = KeyPress;
    Event.display = pDisplay;
    // Goes by way of the unshifted keysym, so of several keys that carry it, the one the server
    // lists for it is used.
    Event.keycode = ::XKeysymToKeycode(pDisplay, Keysym);
    unsigned int Masks[4];
    gX11ModifierMasks(Masks);
    const int Flags[4] = { TKeyboardKey::kShift, TKeyboardKey::kControl, TKeyboardKey::kAlt,
      TKeyboardKey::kMeta };
    for (int i = 0; i < 4; ++i)
    {
      if (Modifiers & Flags[i])
      {
        Event.state |= Masks[i];
      }
    }

    char Text[32] = {};
    KeySym LookedUp = NoSymbol;
    // 31 leaves a byte for the terminator. No compose status is passed, so dead keys are not
    // combined across calls.
    const int Length = ::XLookupString(&Event, Text, 31, &LookedUp, nullptr);
    if (Length <= 0)
    {
      return 0;
    }
    Text[std::min(Length, 31)] = 0;
    const TString Decoded(Text, TString::kPlatformEncoding);
    // Hands back the first character alone, even if the key is bound to a longer text.
    return Decoded.IsEmpty() ? 0 : Decoded[0];
  }

  // Without a server the US table answers, so that key names still read.
  const int Row = Keycode - gMinKeycode;
  if (Row < 0 || Row >= kDefaultKeycodeTableRows)
  {
    return 0;
  }
  // Shift is the one modifier that counts here: key code 11 gives '2', or '@' with Shift.
  const int Column = (Modifiers & TKeyboardKey::kShift) ? 1 : 0;
  return SKeysymCharacter(gDefaultKeycodeTable[Row][Column]);
}

void gX11KeyboardState(TKeyboardState& rState)
{
  // Without a display, the caller gets this reset state.
  rState.Reset();
  Display* pDisplay = gXDisplay();
  if (!pDisplay)
  {
    return;
  }
  // 32 bytes of 8 bits cover key codes 0 to 255; bit 6 of byte 4 is key code 38.
  char Keys[32] = {};
  ::XQueryKeymap(pDisplay, Keys);
  for (int Byte = 0; Byte < 32; ++Byte)
  {
    for (int Bit = 0; Bit < 8; ++Bit)
    {
      if (!(Keys[Byte] & (1 << Bit)))
      {
        continue;
      }
      const int ScanCode = gX11KeycodeToScanCode(Byte * 8 + Bit);
      // Two key codes can share a scan code, as the two menu keysyms do, so a key that is already
      // down is not set again.
      if (ScanCode != -1 && !rState.IsKeyDown(ScanCode))
      {
        rState.SetKeyState(ScanCode, false);
      }
    }
  }
}

bool gX11QueryPointer(int& rRootX, int& rRootY, unsigned int& rMask)
{
  Display* pDisplay = gXDisplay();
  if (!pDisplay)
  {
    return false;
  }
  Window Root = 0, Child = 0;
  int WindowX = 0, WindowY = 0;
  // Asks relative to the root window of the default screen; the result is false when the pointer
  // is on another screen.
  return ::XQueryPointer(pDisplay, RootWindow(pDisplay, DefaultScreen(pDisplay)), &Root, &Child,
    &rRootX, &rRootY, &WindowX, &WindowY, &rMask);
}

// Takes the modifiers from the pointer query, whose mask also carries the keyboard's modifier
// state. A failed query counts as none pressed.
int gX11PressedModifiers()
{
  int RootX = 0, RootY = 0;
  unsigned int Mask = 0;
  if (!gX11QueryPointer(RootX, RootY, Mask))
  {
    return 0;
  }
  return gX11ModifierStateToFlags(Mask);
}

bool gX11IsKeyPressed(int ScanCode)
{
  // Fetches the whole keyboard from the server for one key; to test several, call
  // gX11KeyboardState once and ask the result.
  TKeyboardState State;
  gX11KeyboardState(State);
  return State.IsKeyDown(ScanCode);
}

bool gX11IsModifierPressed(int Modifiers)
{
  // One of the given flags is enough: Shift and Control together are true with Shift alone held.
  return (gX11PressedModifiers() & Modifiers) != 0;
}

// -------------------------------------------------------------------------------------------------

TUnicodeChar TKeyboardKey::PlatformCharacter(bool UseInputMethodText) const
{
  // The input method's text describes the last key press, whichever key
  // is asked.
  if (UseInputMethodText && gInputContext)
  {
    if (gLastKeyPressFiltered || !gLookupBuffer)
    {
      return 0;
    }
    const TString Text(gLookupBuffer, TString::kUtf8);
    // Composed text longer than one character is reduced to its first.
    return Text.IsEmpty() ? 0 : Text[0];
  }

  // Scan codes outside the table, kNoKey among them, are turned into -1 before the array is
  // touched.
  const int Keysym = (mScanCode >= 0 && mScanCode < kNumberOfScanCodes) ?
    gScanCodeToKeysym[mScanCode] : -1;
  if (Keysym <= 0)
  {
    return 0;
  }

  // The last row that carries the keysym: the highest key code.
  int Keycode = -1;
  for (int Row = 0; Row < kDefaultKeycodeTableRows; ++Row)
  {
    if (gDefaultKeycodeTable[Row][0] == (uint64_t)Keysym)
    {
      Keycode = gMinKeycode + Row;
    }
  }
  // Happens for keys a US keyboard lacks, such as kKeyDivide, whose XK_division has no row.
  if (Keycode == -1)
  {
    return 0;
  }
  return gX11LayoutCharacter(Keycode, mModifiers);
}

TUnicodeChar TKeyboardKey::PlatformTypedCharacter() const
{
  // Uses the modifiers held down now instead of this key's own. They matter only when no input
  // context exists and the layout has to answer.
  return TKeyboardKey(mScanCode, TApplication::PressedModifiers()).PlatformCharacter(true);
}
