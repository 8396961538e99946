/*
 * Turns buffered DirectInput keyboard data into key events for the focused client and answers
 * questions about held keys and typed characters. HandleEvent starts a poll on frame and idle
 * events; the poll acquires the device for the focused client, drains its buffer and passes the
 * elements to ProcessKeyData, which filters them and sends events through the application's queue.
 * Two arrays steer this, the state as buffered and the state last reported: a polled key gives an
 * event only when they differ. The lookup tables and the key of the event being sent are
 * process-wide, because static queries use them without a handler.
 */
#include "Platform/Windows/Source/Application/KeyboardWindows.h"

#include "Framework/Application/Source/ApplicationEventQueue.h"
#include "Framework/Application/Source/KeyboardEvent.h"
#include "Framework/CoreTypes/Source/Exception.h"
#include "Framework/CoreTypes/Source/Log.h"
#include "Framework/CoreTypes/Source/ProductDescription.h"
#include "Framework/CoreTypes/Source/StringTranslation.h"
#include "Framework/CoreTypes/Source/System.h"
#include "Framework/Graphics/Source/GraphPort.h"
#include "Framework/Graphics/Source/GraphPortPrefs.h"
#include "Platform/Windows/Source/CoreTypes/SystemWindows.h"

#include <mmsystem.h>

#include <algorithm>
#include <cstring>
#include <cwctype>

// MinGW-w64's header lacks it: the media key shares the Japanese
// circumflex key's code.
#ifndef DIK_PREVTRACK
#define DIK_PREVTRACK DIK_CIRCUMFLEX
#endif

namespace
{
  // Process-wide: DirectInput key -> scan code, scan code -> first
  // DirectInput key, virtual key -> scan code.
  int32_t sDirectInputToKeyCode[256];
  // 255 (kNoDirectInputKey) marks an empty entry, so the array has to be filled before use: zeroed
  // memory would read as key 0, not as none.
  uint8_t sKeyCodeToDirectInput[TKeyboardKey::kNumberOfScanCodes];
  int32_t sVirtualKeyToKeyCode[256];

  // The key of the event being sent: which of two DirectInput keys with one
  // scan code was pressed.
  int sCurrentDirectInputKey = -1;
  // KeyCharacter compares this and the modifiers with the key it is asked about, so a question
  // about some other key during the event does not pick up the pressed one.
  int sCurrentKeyCode = -1;
  int sCurrentModifiers = 0;

  bool sTablesBuilt = false;

  // Serves the static queries that may come before a handler exists. The handler's own methods
  // index the tables directly, because its constructor has built them.
  void SEnsureTables()
  {
    if (!sTablesBuilt)
    {
      TWinKeyboardHandler::SBuildKeyCodeTables();
    }
  }

  TWinKeyboardHandler::TPVersionQuery spVistaOrLaterQuery = nullptr;
  TWinKeyboardHandler::TPToUnicodeEx spToUnicodeEx = nullptr;

  // Scan code, DirectInput keys (0 ends), virtual key (-1 none); a scan code
  // without a DirectInput key of its own names the one of its reverse entry.
  struct TKeyRow
  {
    int mKeyCode;
    // Both keys lead to the scan code, but only the first is found again from it: row 38 sends
    // DIK_APOSTROPHE and DIK_COLON to 38, and 38 leads back to DIK_APOSTROPHE. Zero can serve as
    // filler because no DirectInput key has that value.
    int mDirectInputKeys[2];
    // -1 is needed where two keys share a virtual key: Return and keypad Enter both give 0x0D, so
    // row 71 has -1 and 0x0D stays with row 104.
    int mVirtualKey;
  };

  // A row with two zeros, such as 50, fills only the virtual key table; its DirectInput key comes
  // from kReverseOnly.
  constexpr TKeyRow kKeyRows[] =
  {
    {37, {DIK_SPACE, 0}, 0x20},
    {38, {DIK_APOSTROPHE, DIK_COLON}, 0xDE},
    {39, {DIK_GRAVE, DIK_KANJI}, 0xC0},
    {40, {DIK_SEMICOLON, 0}, 0xBA},
    {41, {DIK_COMMA, 0}, 0xBC},
    {42, {DIK_PERIOD, 0}, 0xBE},
    {43, {DIK_OEM_102, DIK_YEN}, 0xE2},
    {44, {DIK_SLASH, 0}, 0xBF},
    {45, {DIK_BACKSLASH, 0}, 0xDC},
    {46, {DIK_LBRACKET, DIK_AT}, 0xDB},
    {47, {DIK_RBRACKET, 0}, 0xDD},
    {50, {0, 0}, 0x6D},
    {51, {DIK_MINUS, 0}, -1},
    {52, {0, 0}, 0x6B},
    {53, {DIK_EQUALS, 0}, -1},
    {64, {DIK_SUBTRACT, 0}, 0xBD},
    {65, {DIK_ADD, 0}, 0xBB},
    {66, {DIK_MULTIPLY, 0}, 0x6A},
    {67, {DIK_DIVIDE, 0}, 0x6F},
    {69, {DIK_DECIMAL, 0}, 0x6E},
    {71, {DIK_NUMPADENTER, 0}, -1},
    {84, {DIK_F13, 0}, 0x7C},
    {85, {DIK_F14, 0}, 0x7D},
    {86, {DIK_F15, 0}, 0x7E},
    {91, {DIK_ESCAPE, 0}, 0x1B},
    {92, {DIK_TAB, 0}, 0x09},
    {93, {DIK_UP, 0}, 0x26},
    {94, {DIK_DOWN, 0}, 0x28},
    {95, {DIK_LEFT, 0}, 0x25},
    {96, {DIK_RIGHT, 0}, 0x27},
    {97, {DIK_PRIOR, 0}, 0x21},
    {98, {DIK_NEXT, 0}, 0x22},
    {99, {DIK_HOME, 0}, 0x24},
    {100, {DIK_END, 0}, 0x23},
    {101, {DIK_INSERT, 0}, 0x2D},
    {102, {DIK_DELETE, 0}, 0x2E},
    {103, {DIK_BACK, 0}, 0x08},
    {104, {DIK_RETURN, 0}, 0x0D},
    {105, {DIK_LSHIFT, 0}, 0xA0},
    {106, {DIK_LCONTROL, 0}, 0xA2},
    {107, {DIK_LMENU, 0}, 0xA4},
    {109, {DIK_RSHIFT, 0}, 0xA1},
    {110, {DIK_RCONTROL, 0}, 0xA3},
    {111, {DIK_RMENU, 0}, 0xA5},
    {113, {DIK_APPS, 0}, 0x5D},
    {114, {DIK_CAPITAL, 0}, 0x14},
    {115, {DIK_SCROLL, 0}, 0x91},
    {116, {DIK_NUMLOCK, 0}, 0x90},
    {117, {DIK_MYCOMPUTER, 0}, 0xB6},
    {118, {DIK_MAIL, 0}, 0xB4},
    {119, {DIK_CALCULATOR, 0}, 0xB7},
    {120, {DIK_PLAYPAUSE, 0}, 0xB3},
    {121, {DIK_STOP, 0}, 0xB2},
    {122, {DIK_PAUSE, 0}, -1},
    {123, {DIK_MUTE, 0}, 0xAD},
    {124, {DIK_NEXTTRACK, 0}, 0xB0},
    {125, {DIK_PREVTRACK, 0}, 0xB1},
    {126, {DIK_VOLUMEDOWN, 0}, 0xAE},
    {127, {DIK_VOLUMEUP, 0}, 0xAF},
    {128, {DIK_MEDIASTOP, 0}, -1},
    {129, {DIK_MEDIASELECT, 0}, 0xB5},
    {130, {DIK_WEBHOME, 0}, 0xAC},
    {131, {DIK_WEBSEARCH, 0}, 0xAA},
    {132, {DIK_WEBFAVORITES, 0}, 0xAB},
    {133, {DIK_WEBREFRESH, 0}, 0xA8},
    {134, {DIK_WEBSTOP, 0}, 0xA9},
    {135, {DIK_WEBFORWARD, 0}, 0xA7},
    {136, {DIK_WEBBACK, 0}, 0xA6},
  };

  // Scan codes that only the reverse table names: the keypad keys whose
  // DirectInput events carry another code.
  constexpr int kReverseOnly[][2] =
  {
    {48, DIK_DIVIDE}, {49, DIK_MULTIPLY}, {50, DIK_SUBTRACT}, {52, DIK_ADD}, {70, DIK_NUMLOCK}
  };

  // The keypad keys type these whatever the layout.
  constexpr struct
  {
    int mDirectInputKey;
    TUnicodeChar mCharacter;
  } kKeypadCharacters[] =
  {
    {DIK_MULTIPLY, u'*'}, {DIK_NUMPAD7, u'7'}, {DIK_NUMPAD8, u'8'}, {DIK_NUMPAD9, u'9'},
    {DIK_SUBTRACT, u'-'}, {DIK_NUMPAD4, u'4'}, {DIK_NUMPAD5, u'5'}, {DIK_NUMPAD6, u'6'},
    {DIK_ADD, u'+'}, {DIK_NUMPAD1, u'1'}, {DIK_NUMPAD2, u'2'}, {DIK_NUMPAD3, u'3'},
    {DIK_NUMPAD0, u'0'}, {DIK_DECIMAL, u','}, {DIK_DIVIDE, u'/'}
  };

  // Listed one by one because DirectInput numbers the digits as they lie on the keyboard: DIK_0
  // follows DIK_9, so adding the digit to DIK_0 would give wrong keys.
  constexpr int kDigitKeys[10] =
  {
    DIK_0, DIK_1, DIK_2, DIK_3, DIK_4, DIK_5, DIK_6, DIK_7, DIK_8, DIK_9
  };

  // Indexed by the letter's place in the alphabet. DirectInput codes follow the keyboard rows, so
  // they cannot be computed from the letter.
  constexpr int kLetterKeys[26] =
  {
    DIK_A, DIK_B, DIK_C, DIK_D, DIK_E, DIK_F, DIK_G, DIK_H, DIK_I, DIK_J, DIK_K, DIK_L, DIK_M,
    DIK_N, DIK_O, DIK_P, DIK_Q, DIK_R, DIK_S, DIK_T, DIK_U, DIK_V, DIK_W, DIK_X, DIK_Y, DIK_Z
  };

  // The keypad codes run along its rows with 7, 8, 9 first, so these need a list too.
  constexpr int kNumpadKeys[10] =
  {
    DIK_NUMPAD0, DIK_NUMPAD1, DIK_NUMPAD2, DIK_NUMPAD3, DIK_NUMPAD4, DIK_NUMPAD5, DIK_NUMPAD6,
    DIK_NUMPAD7, DIK_NUMPAD8, DIK_NUMPAD9
  };

  // DIK_F11 and DIK_F12 do not follow on from DIK_F10, which rules out counting up from DIK_F1.
  constexpr int kFunctionKeys[12] =
  {
    DIK_F1, DIK_F2, DIK_F3, DIK_F4, DIK_F5, DIK_F6, DIK_F7, DIK_F8, DIK_F9, DIK_F10, DIK_F11,
    DIK_F12
  };

  // Both arguments index the tables unchecked: KeyCode must lie below
  // TKeyboardKey::kNumberOfScanCodes and DirectInputKey below 256.
  void SAddDirectInputKey(int KeyCode, int DirectInputKey)
  {
    sDirectInputToKeyCode[DirectInputKey] = KeyCode;
    // The first key entered for a scan code keeps the reverse entry, so the order of the calls
    // decides what SDirectInputKeyOfKeyCode returns.
    if (sKeyCodeToDirectInput[KeyCode] == TWinKeyboardHandler::kNoDirectInputKey)
    {
      sKeyCodeToDirectInput[KeyCode] = (uint8_t)DirectInputKey;
    }
  }

  void SAddKey(int KeyCode, int DirectInputKey, int VirtualKey)
  {
    SAddDirectInputKey(KeyCode, DirectInputKey);
    sVirtualKeyToKeyCode[VirtualKey] = KeyCode;
  }

  bool SAsyncKeyIsDown(int VirtualKey)
  {
    // The high bit means held now. The low bit, which can report an earlier press, is masked off.
    return (::GetAsyncKeyState(VirtualKey) & 0x8000) != 0;
  }

  // Gives the system's answer in the form DirectInput uses, 0x80 or 0, so that ReadKeyState can
  // write it straight into a key state array.
  uint8_t SAsyncKeyState(int VirtualKey)
  {
    return SAsyncKeyIsDown(VirtualKey) ? 0x80 : 0;
  }

  // Whether the right-side modifiers are keys of their own (only the left
  // side then counts as the modifier); false without preferences.
  bool SOnlyLeftModifiersCount()
  {
    const TGraphPortPrefs* pPrefs = TSingleton<TGraphPortPrefs>::SInstance();
    return pPrefs && pPrefs->mUseRightSideModifiersAsMappableKeys.Value();
  }

  bool SCapsLockKeyWorkaround()
  {
    // Without preferences the answer is false, and the lock keys are then sent as the presses and
    // releases the device reports.
    const TGraphPortPrefs* pPrefs = TSingleton<TGraphPortPrefs>::SInstance();
    return pPrefs && pPrefs->mCapsLockKeyWorkaround.Value();
  }

  bool SIsVistaOrLater()
  {
    return spVistaOrLaterQuery ? spVistaOrLaterQuery() : gIsWindowsVistaOrLater();
  }

  bool SIsDown(uint8_t State)
  {
    return (State & 0x80) != 0;
  }

  // Events made here must not be confused with the key of an outer event.
  class TCurrentKeyScope
  {
  public:
    // Saves the outer event's key before replacing it, so that sends can nest: a handler that
    // causes another event finds its own key unchanged afterwards.
    TCurrentKeyScope(int DirectInputKey, int KeyCode, int Modifiers)
      : mDirectInputKey(sCurrentDirectInputKey),
        mKeyCode(sCurrentKeyCode),
        mModifiers(sCurrentModifiers)
    {
      sCurrentDirectInputKey = DirectInputKey;
      sCurrentKeyCode = KeyCode;
      sCurrentModifiers = Modifiers;
    }

    // Runs on an exception from a handler as well, so the key of a finished event never stays
    // behind as the current one.
    ~TCurrentKeyScope()
    {
      sCurrentDirectInputKey = mDirectInputKey;
      sCurrentKeyCode = mKeyCode;
      sCurrentModifiers = mModifiers;
    }

    // A copy would restore the saved values a second time, possibly over those of a newer scope.
    TCurrentKeyScope(const TCurrentKeyScope&) = delete;
    TCurrentKeyScope& operator=(const TCurrentKeyScope&) = delete;

  private:
    int mDirectInputKey;
    int mKeyCode;
    int mModifiers;
  };

  // The product's plug-in server windows get no foreground keyboard.
  bool SIsPluginServerWindow(HWND Window)
  {
    wchar_t ClassName[1024] = {0};
    // Zero means the call failed; the window then counts as an ordinary one.
    if (::GetClassNameW(Window, ClassName, 1024) <= 0)
    {
      return false;
    }
    const TString Expected = TProductDescription::ProductName() + " Plugin Server PlugWindow";
    return TString(reinterpret_cast<const char16_t*>(ClassName)) == Expected;
  }

  TString SLayoutNeutral(const char* pText)
  {
    return TStringTranslation::Translate(TString(pText));
  }
}

// -------------------------------------------------------------------------------------------------

TWinKeyboardHandler::TClient::TClient()
  : mClientHandle(nullptr),
    mIsEnabled(false)
{
}

TWinKeyboardHandler::TClient::TClient(const TWeakPtr<TWindow>& pWindow, HWND Handle,
  bool IsEnabled)
  : mClientWindow(pWindow),
    mClientHandle(Handle),
    mIsEnabled(IsEnabled)
{
}

bool TWinKeyboardHandler::TClient::operator==(const TClient& Other) const
{
  // Leaving the flag out lets a caller find a registered client with a freshly made TClient that
  // knows only window and handle.
  return mClientWindow.Object() == Other.mClientWindow.Object() &&
    mClientHandle == Other.mClientHandle;
}

// -------------------------------------------------------------------------------------------------

void TWinKeyboardHandler::SBuildKeyCodeTables()
{
  // Every entry is reset first, because SAddDirectInputKey fills only empty reverse entries. This
  // also makes a repeated build give the same tables.
  for (int i = 0; i < 256; ++i)
  {
    sDirectInputToKeyCode[i] = -1;
    sVirtualKeyToKeyCode[i] = -1;
  }
  for (uint8_t& rKey : sKeyCodeToDirectInput)
  {
    rKey = kNoDirectInputKey;
  }

  for (int Digit = 0; Digit < 10; ++Digit)
  {
    SAddKey(TKeyboardKey::kKey0 + Digit, kDigitKeys[Digit], 0x30 + Digit);
  }
  for (int Letter = 0; Letter < 26; ++Letter)
  {
    SAddKey(TKeyboardKey::kKeyA + Letter, kLetterKeys[Letter], 0x41 + Letter);
  }
  for (int Digit = 0; Digit < 10; ++Digit)
  {
    SAddKey(TKeyboardKey::kKeyNumpad0 + Digit, kNumpadKeys[Digit], 0x60 + Digit);
  }
  for (int Key = 0; Key < 12; ++Key)
  {
    SAddKey(TKeyboardKey::kKeyF1 + Key, kFunctionKeys[Key], 0x70 + Key);
  }

  for (const TKeyRow& Row : kKeyRows)
  {
    for (const int DirectInputKey : Row.mDirectInputKeys)
    {
      if (DirectInputKey != 0)
      {
        SAddDirectInputKey(Row.mKeyCode, DirectInputKey);
      }
    }
    // Written directly and not through SAddKey, since a row may have a virtual key without a
    // DirectInput key, or the other way round.
    if (Row.mVirtualKey != -1)
    {
      sVirtualKeyToKeyCode[Row.mVirtualKey] = Row.mKeyCode;
    }
  }
  // Comes last and overwrites only the reverse entries. DIK_ADD, for example, still leads to 65 by
  // its row, while both 65 and 52 lead back to DIK_ADD.
  for (const auto& Reverse : kReverseOnly)
  {
    sKeyCodeToDirectInput[Reverse[0]] = (uint8_t)Reverse[1];
  }
  sTablesBuilt = true;
}

int TWinKeyboardHandler::SKeyCodeOfDirectInputKey(int DirectInputKey)
{
  SEnsureTables();
  // The range check lets callers pass any integer; a key outside 0 to 255 gets the same -1 as an
  // unmapped one.
  return (DirectInputKey >= 0 && DirectInputKey < 256) ?
    sDirectInputToKeyCode[DirectInputKey] : -1;
}

int TWinKeyboardHandler::SDirectInputKeyOfKeyCode(int ScanCode)
{
  SEnsureTables();
  return (ScanCode >= 0 && ScanCode < TKeyboardKey::kNumberOfScanCodes) ?
    sKeyCodeToDirectInput[ScanCode] : (int)kNoDirectInputKey;
}

int TWinKeyboardHandler::SVirtualKeyToKeyCode(int VirtualKey)
{
  SEnsureTables();
  // These three virtual keys do not tell left from right, so they are answered as the left key.
  // The sided ones, 0xA0 to 0xA5, are found in the table.
  switch (VirtualKey)
  {
    case VK_SHIFT:
      return TKeyboardKey::kKeyLShift;
    case VK_CONTROL:
      return TKeyboardKey::kKeyLControl;
    case VK_MENU:
      return TKeyboardKey::kKeyLAlt;
    default:
      break;
  }
  if (VirtualKey < 0 || VirtualKey > 255)
  {
    return -1;
  }
  // Digits and letters by their physical key, as DirectInput names them.
  if (VirtualKey >= 0x30 && VirtualKey <= 0x5A)
  {
    // On a German layout the virtual key of Z, 0x5A, gives scan code 0x15, which is DIK_Y. The
    // result is then the code of the key in the Y position, the same one ProcessKeyData reports
    // for that physical key.
    const UINT ScanCode = ::MapVirtualKeyExW((UINT)VirtualKey, MAPVK_VK_TO_VSC,
      ::GetKeyboardLayout(0));
    if (ScanCode >= 1 && ScanCode <= 255)
    {
      return sDirectInputToKeyCode[ScanCode];
    }
  }
  // Also the fallback when the layout has no scan code for a digit or letter.
  return sVirtualKeyToKeyCode[VirtualKey];
}

TUnicodeChar TWinKeyboardHandler::SDirectInputKeyCharacter(int DirectInputKey, int Modifiers)
{
  // Looked up before the layout is asked, so for these keys the modifiers make no difference.
  for (const auto& Keypad : kKeypadCharacters)
  {
    if (Keypad.mDirectInputKey == DirectInputKey)
    {
      return Keypad.mCharacter;
    }
  }

  const HKL Layout = ::GetKeyboardLayout(0);
  const UINT VirtualKey = ::MapVirtualKeyExW((UINT)DirectInputKey, MAPVK_VSC_TO_VK, Layout);
  // Built from the given flags alone and not from the real keyboard, so the answer does not depend
  // on what is held at the moment, nor on Caps Lock.
  BYTE State[256] = {0};
  if (Modifiers & TKeyboardKey::kShift)
  {
    State[VK_SHIFT] = 0x80;
  }
  if (Modifiers & TKeyboardKey::kControl)
  {
    State[VK_CONTROL] = 0x80;
  }
  if (Modifiers & TKeyboardKey::kAlt)
  {
    State[VK_MENU] = 0x80;
  }

  const TPToUnicodeEx pToUnicodeEx = spToUnicodeEx ? spToUnicodeEx : ::ToUnicodeEx;
  WCHAR Buffer[3] = {0, 0, 0};
  int Result = pToUnicodeEx(VirtualKey, (UINT)DirectInputKey, State, Buffer, 3, 0, Layout);
  if (Result == -1)
  {
    // A dead key stays in the layout's state: asking again takes it out, so
    // that the next key types its own character.
    Result = pToUnicodeEx(VirtualKey, (UINT)DirectInputKey, State, Buffer, 3, 0, Layout);
  }
  // Control combinations often give control characters, such as 1 for Control+A; these count as no
  // character. When the layout gives several characters, only the first is returned.
  if (Result > 0 && !std::iswcntrl((wint_t)Buffer[0]))
  {
    return (TUnicodeChar)Buffer[0];
  }
  return 0;
}

void TWinKeyboardHandler::SSetVistaOrLaterQuery(TPVersionQuery pQuery)
{
  spVistaOrLaterQuery = pQuery;
}

void TWinKeyboardHandler::SSetToUnicodeExFunc(TPToUnicodeEx pFunc)
{
  spToUnicodeEx = pFunc;
}

bool TWinKeyboardHandler::SModifierKeyIsDown(int Modifier)
{
  const bool LeftOnly = SOnlyLeftModifiersCount();
  // Takes exactly one flag; a combination of flags matches no case and gives false.
  // gWinIsModifierPressed therefore asks flag by flag.
  switch (Modifier)
  {
    case TKeyboardKey::kShift:
      return SAsyncKeyIsDown(LeftOnly ? VK_LSHIFT : VK_SHIFT);
    case TKeyboardKey::kControl:
      // AltGr holds a Control key too.
      return SAsyncKeyIsDown(LeftOnly ? VK_LCONTROL : VK_CONTROL) && !SAsyncKeyIsDown(VK_RMENU);
    case TKeyboardKey::kAlt:
      // When only the left side counts, AltGr must not pass for Alt. Otherwise VK_MENU covers both
      // sides, AltGr included.
      return LeftOnly ? (SAsyncKeyIsDown(VK_LMENU) && !SAsyncKeyIsDown(VK_RMENU)) :
        SAsyncKeyIsDown(VK_MENU);
    case TKeyboardKey::kMeta:
      return SAsyncKeyIsDown(VK_LWIN) || (!LeftOnly && SAsyncKeyIsDown(VK_RWIN));
    default:
      return false;
  }
}

// Expects 256 entries indexed by DirectInput key and takes any nonzero entry as held. Unlike
// SModifierKeyIsDown it makes no exception for AltGr, so the left Control that comes with it
// counts here.
int TWinKeyboardHandler::SModifiersFromKeyState(const uint8_t* pState)
{
  const bool BothSides = !SOnlyLeftModifiersCount();
  int Modifiers = 0;
  if (pState[DIK_LSHIFT] || (BothSides && pState[DIK_RSHIFT]))
  {
    Modifiers |= TKeyboardKey::kShift;
  }
  if (pState[DIK_LMENU] || (BothSides && pState[DIK_RMENU]))
  {
    Modifiers |= TKeyboardKey::kAlt;
  }
  if (pState[DIK_LCONTROL] || (BothSides && pState[DIK_RCONTROL]))
  {
    Modifiers |= TKeyboardKey::kControl;
  }
  return Modifiers;
}

// -------------------------------------------------------------------------------------------------

TWinKeyboardHandler::TWinKeyboardHandler()
  : mpDirectInput(nullptr),
    mpDevice(nullptr),
    mCooperativeLevelSet(false),
    mAcquired(false),
    mBackgroundMode(0),
    mCurrentFullscreen(false),
    mIgnoreKeyDataBefore(::timeGetTime()),
    mModifierMismatch(false),
    mModifierMismatchCount(0)
{
  std::memset(&mLastKeyData, 0, sizeof(mLastKeyData));
  // Has to happen before any key data is handled, since ProcessKeyData, KeyIsDown and PressedKeys
  // read the tables without checking that they exist.
  SBuildKeyCodeTables();
  std::memset(mKeyState, 0, sizeof(mKeyState));
  std::memset(mReportedKeyState, 0, sizeof(mReportedKeyState));

  const TString Module = TSystem::ApplicationPathAndFileName(true);
  const HINSTANCE Instance =
    ::GetModuleHandleW(reinterpret_cast<const wchar_t*>(Module.Chars()));
  if (FAILED(::DirectInput8Create(Instance, 0x0800, IID_IDirectInput8W,
    reinterpret_cast<void**>(&mpDirectInput), nullptr)) || !mpDirectInput)
  {
    mpDirectInput = nullptr;
    throw TReadableException(SLayoutNeutral("DirectInput: 'DirectInputCreate' failed!"));
  }

  // Whatever fails below, the interfaces made so far go with the exception.
  try
  {
    if (FAILED(mpDirectInput->CreateDevice(GUID_SysKeyboard, &mpDevice, nullptr)) || !mpDevice)
    {
      mpDevice = nullptr;
      throw TReadableException(SLayoutNeutral("DirectInput: 'CreateDevice' failed!"));
    }
    if (FAILED(mpDevice->SetDataFormat(&c_dfDIKeyboard)))
    {
      throw TReadableException(SLayoutNeutral("DirectInput: 'SetDataFormat' failed!"));
    }
    // A DirectInput device has no buffer until a size is set, and GetDeviceData would then deliver
    // nothing. The size equals that of the arrays used for reading, so one call can empty the
    // buffer.
    DIPROPDWORD BufferSize;
    BufferSize.diph.dwSize = sizeof(DIPROPDWORD);
    BufferSize.diph.dwHeaderSize = sizeof(DIPROPHEADER);
    BufferSize.diph.dwObj = 0;
    BufferSize.diph.dwHow = DIPH_DEVICE;
    BufferSize.dwData = kBufferSize;
    if (FAILED(mpDevice->SetProperty(DIPROP_BUFFERSIZE, &BufferSize.diph)))
    {
      throw TReadableException(SLayoutNeutral("DirectInput: 'SetBufferSize' failed!"));
    }
  }
  catch (...)
  {
    // The destructor does not run for an object whose constructor throws, so the interfaces have
    // to be released here, the device before the object that made it.
    if (mpDevice)
    {
      mpDevice->Release();
      mpDevice = nullptr;
    }
    mpDirectInput->Release();
    mpDirectInput = nullptr;
    throw;
  }
}

TWinKeyboardHandler::~TWinKeyboardHandler()
{
  if (mpDevice)
  {
    mpDevice->Unacquire();
    mpDevice->Release();
  }
  if (mpDirectInput)
  {
    mpDirectInput->Release();
  }
}

void TWinKeyboardHandler::RegisterClient(const TClient& Client)
{
  mClients.Append(Client);
}

void TWinKeyboardHandler::UnregisterClient(const TClient& Client)
{
  // Goes backwards so that a deletion does not move entries that are still to be checked.
  for (int i = mClients.Size() - 1; i >= 0; --i)
  {
    if (mClients[i] == Client)
    {
      mClients.Delete(i);
    }
  }
  if (mCurrentClient == Client)
  {
    // The device lets go of the closed window (or of the host frame it
    // lived in) instead of keeping it until the next client.
    Unacquire();
    // Makes the next AcquireForClient do the full set-up even if a new client gets the same
    // handle.
    mCooperativeLevelSet = false;
    mCurrentClient = TClient();
  }
}

bool TWinKeyboardHandler::ClientIsEnabled(const TClient& Client) const
{
  // The first equal entry answers; an unregistered client counts as not enabled. The list is the
  // place to ask, because SetClientEnabled does not update the copy in mCurrentClient.
  for (int i = 0; i < mClients.Size(); ++i)
  {
    if (mClients[i] == Client)
    {
      return mClients[i].mIsEnabled;
    }
  }
  return false;
}

void TWinKeyboardHandler::SetClientEnabled(const TClient& Client, bool IsEnabled)
{
  for (int i = 0; i < mClients.Size(); ++i)
  {
    if (mClients[i] == Client)
    {
      if (!IsEnabled)
      {
        // What was typed into the text field must not come again as keys.
        mIgnoreKeyDataBefore = ::timeGetTime();
        SyncKeyState();
      }
      // Changed only after the sync, so the pending keys are already in both state arrays when
      // ProcessKeyData begins to send events for this client.
      mClients[i].mIsEnabled = IsEnabled;
      return;
    }
  }
}

TWinKeyboardHandler::TClient TWinKeyboardHandler::FocusedClient() const
{
  const HWND Focus = ::GetFocus();
  const HWND Foreground = ::GetForegroundWindow();
  // The focus is tried against all clients before the foreground window is considered. GetFocus
  // sees only windows of the calling thread, so it can be null while a client window is in the
  // foreground.
  for (const HWND Wanted : {Focus, Foreground})
  {
    if (!Wanted)
    {
      continue;
    }
    for (int i = mClients.Size() - 1; i >= 0; --i)
    {
      const HWND Handle = mClients[i].mClientHandle;
      // Enabled means the native window here. mIsEnabled plays no part, so a client that takes
      // text from window messages is returned too, and ProcessKeyData holds back its keys.
      if (Handle == Wanted && ::IsWindowEnabled(Handle) && ::IsWindowVisible(Handle))
      {
        return mClients[i];
      }
    }
  }
  return TClient();
}

// Leaves mCooperativeLevelSet as it is; callers that distrust the whole set-up after a failure
// clear that flag themselves.
void TWinKeyboardHandler::Unacquire()
{
  if (mAcquired)
  {
    mpDevice->Unacquire();
  }
  mAcquired = false;
}

bool TWinKeyboardHandler::AcquireForClient(const TClient& Client, bool Background)
{
  const HWND Handle = Client.mClientHandle;
  bool UseBackground = Background;
  if (!UseBackground && Handle)
  {
    UseBackground = (::GetWindowLongW(Handle, GWL_STYLE) & WS_CHILD) != 0 ||
      SIsPluginServerWindow(Handle);
  }
  const int Mode = UseBackground ? 1 : 0;
  const bool Fullscreen = TGraphPort::SIsRunningFullscreen();

  // The usual case when polling. Going on with unchanged settings would empty the buffer below and
  // lose the keys typed since the last poll.
  if (mAcquired && mCooperativeLevelSet && mCurrentClient.mClientHandle == Handle &&
    mCurrentFullscreen == Fullscreen && mBackgroundMode == Mode)
  {
    return true;
  }

  // Without a client the application's own window stands in, which lets ReadKeyState read the
  // keyboard while no client has the focus.
  HWND Window = Handle ? Handle : (HWND)TSystem::ApplicationHandle();
  if (!Window)
  {
    return false;
  }
  // DirectInput takes top-level windows only (E_HANDLE for the editor's
  // child window in the host's frame): the frame the child lives in.
  if (::GetWindowLongW(Window, GWL_STYLE) & WS_CHILD)
  {
    if (const HWND Root = ::GetAncestor(Window, GA_ROOT))
    {
      Window = Root;
    }
  }
  // The cooperative level is to be changed only while the device is not acquired.
  Unacquire();

  DWORD Flags = DISCL_NONEXCLUSIVE | (UseBackground ? DISCL_BACKGROUND : DISCL_FOREGROUND);
  if (Fullscreen && !UseBackground)
  {
    // Keeps the Windows key from taking the user out of a full-screen program. DirectInput offers
    // this flag for nonexclusive foreground use, hence the test for background mode.
    Flags |= DISCL_NOWINKEY;
  }
  // The two results are kept apart. If only Acquire succeeds, the method returns false and the
  // next call tries again, because the early exit above asks for both flags.
  mCooperativeLevelSet = SUCCEEDED(mpDevice->SetCooperativeLevel(Window, Flags));
  mAcquired = SUCCEEDED(mpDevice->Acquire());

  if (mAcquired)
  {
    // Keys buffered in background mode may have been meant for another window, so only those from
    // now on may give events.
    if (mBackgroundMode == 1 && !UseBackground)
    {
      mIgnoreKeyDataBefore = ::timeGetTime();
    }
    // Set before ReadKeyState runs below, so that it finds the device already set up for the
    // focused client and does not acquire it again in background mode.
    mCurrentClient = Client;
    mCurrentFullscreen = Fullscreen;
    mBackgroundMode = Mode;
    if (!UseBackground)
    {
      // INFINITE with a null array empties the buffer without copying anything. Reading the whole
      // state afterwards makes both arrays equal, so a key already held gives no press event for
      // the new client.
      DWORD Count = INFINITE;
      mpDevice->GetDeviceData(sizeof(DIDEVICEOBJECTDATA), nullptr, &Count, 0);
      ReadKeyState(mKeyState);
      std::memcpy(mReportedKeyState, mKeyState, sizeof(mKeyState));
      std::memset(&mLastKeyData, 0, sizeof(mLastKeyData));
    }
  }
  return mCooperativeLevelSet && mAcquired;
}

void TWinKeyboardHandler::ReadKeyState(uint8_t (&rState)[256])
{
  const TClient Focused = FocusedClient();
  bool Read = false;
  if (mAcquired && mCooperativeLevelSet && mCurrentClient.mClientHandle == Focused.mClientHandle)
  {
    Read = SUCCEEDED(mpDevice->GetDeviceState(256, rState));
  }
  // Passes true so that AcquireForClient takes its background path, which does not call back into
  // this method; with false the two could call each other again.
  if (!Read && AcquireForClient(Focused, true))
  {
    Read = SUCCEEDED(mpDevice->GetDeviceState(256, rState));
  }
  if (!Read)
  {
    // rState may be mKeyState itself, and memcpy must not be given overlapping memory. The detour
    // through Copy makes the last known state usable in both cases.
    uint8_t Copy[256];
    std::memcpy(Copy, mKeyState, sizeof(Copy));
    std::memcpy(rState, Copy, sizeof(Copy));
  }

  // The device misses modifier changes while another window had the
  // keyboard; with AltGr down the system's left Control is AltGr's.
  if (!SAsyncKeyIsDown(VK_RMENU))
  {
    rState[DIK_LSHIFT] = SAsyncKeyState(VK_LSHIFT);
    rState[DIK_LMENU] = SAsyncKeyState(VK_LMENU);
    rState[DIK_LCONTROL] = SAsyncKeyState(VK_LCONTROL);
  }
  // The right-side keys and Caps Lock are taken from the system even with AltGr down, since AltGr
  // is itself the right Alt key.
  rState[DIK_RSHIFT] = SAsyncKeyState(VK_RSHIFT);
  rState[DIK_RMENU] = SAsyncKeyState(VK_RMENU);
  rState[DIK_RCONTROL] = SAsyncKeyState(VK_RCONTROL);
  rState[DIK_CAPITAL] = SAsyncKeyState(VK_CAPITAL);
}

void TWinKeyboardHandler::SyncKeyState()
{
  const TClient Focused = FocusedClient();
  if (Focused.mClientHandle && AcquireForClient(Focused, false))
  {
    DIDEVICEOBJECTDATA Data[kBufferSize];
    std::memset(Data, 0, sizeof(Data));
    DWORD Count = kBufferSize;
    // The last argument 0 removes the elements from the buffer as they are read, so the next poll
    // does not see them again.
    if (FAILED(mpDevice->GetDeviceData(sizeof(DIDEVICEOBJECTDATA), Data, &Count, 0)))
    {
      Unacquire();
      mCooperativeLevelSet = false;
      return;
    }
    for (DWORD i = 0; i < Count && i < (DWORD)kBufferSize; ++i)
    {
      const int Key = (int)(Data[i].dwOfs & 0xFF);
      // With the same value in both arrays, ProcessKeyData later finds no difference and sends
      // nothing for these changes.
      mKeyState[Key] = mReportedKeyState[Key] = (uint8_t)(Data[i].dwData & 0xFF);
    }
    return;
  }
  // Without a usable focused client the whole state is read instead, again into both arrays and
  // without events.
  ReadKeyState(mKeyState);
  std::memcpy(mReportedKeyState, mKeyState, sizeof(mKeyState));
}

void TWinKeyboardHandler::CheckModifierState()
{
  const int Buffered = SModifiersFromKeyState(mKeyState);
  // Only a modifier the buffer holds can be stuck. If the buffer holds none, the count starts
  // again even when the system sees one.
  if (Buffered == 0 || Buffered == ModifierKeys())
  {
    mModifierMismatch = false;
    mModifierMismatchCount = 0;
    return;
  }
  mModifierMismatch = true;
  // A short disagreement is normal, because the system's state can run ahead of the buffer. Polls
  // 1 to 119 in a row only count, the 120th reads the state anew, and one agreeing poll in between
  // sets the count back to 0.
  if (++mModifierMismatchCount >= kModifierMismatchPolls)
  {
    // The release went to another window: take it as released, silently.
    mModifierMismatch = false;
    mModifierMismatchCount = 0;
    ReadKeyState(mKeyState);
    std::memcpy(mReportedKeyState, mKeyState, sizeof(mKeyState));
  }
}

void TWinKeyboardHandler::PollKeyboard()
{
  // Runs before new elements are read, so it judges the state that the previous poll left.
  CheckModifierState();

  const TClient Client = FocusedClient();
  if (!Client.mClientHandle || !AcquireForClient(Client, false))
  {
    // Nobody is there to receive events, yet the state is kept current. Otherwise keys pressed
    // elsewhere would appear as changes once a client has the focus again.
    ReadKeyState(mKeyState);
    std::memcpy(mReportedKeyState, mKeyState, sizeof(mKeyState));
    return;
  }

  DIDEVICEOBJECTDATA Data[kBufferSize];
  std::memset(Data, 0, sizeof(Data));
  DWORD Count = kBufferSize;
  // A buffer overflow is a success code in DirectInput, so the elements that did fit are still
  // processed. After a real failure the device is set up again by the next poll.
  if (FAILED(mpDevice->GetDeviceData(sizeof(DIDEVICEOBJECTDATA), Data, &Count, 0)))
  {
    Unacquire();
    mCooperativeLevelSet = false;
    return;
  }
  ProcessKeyData(Client, Data, (int)std::min<DWORD>(Count, kBufferSize));
}

void TWinKeyboardHandler::SendKeyEvent(const TClient& Client, int ScanCode, int Modifiers,
  int Type)
{
  // Without a queue the change is lost and not sent later, since ProcessKeyData has already marked
  // it as reported.
  TApplicationEventQueue* pQueue = TSingleton<TApplicationEventQueue>::SInstance();
  if (!pQueue)
  {
    return;
  }
  const TPtr<TKeyboardEvent> pEvent(new TKeyboardEvent(TKeyboardKey(ScanCode, Modifiers),
    Type, false, Client.mClientWindow));
  pQueue->SendEvent(pEvent.Object());
}

void TWinKeyboardHandler::ProcessKeyData(const TClient& Client, const DIDEVICEOBJECTDATA* pData,
  int Count)
{
  for (int i = 0; i < Count; ++i)
  {
    const DIDEVICEOBJECTDATA& Element = pData[i];
    const int Key = (int)(Element.dwOfs & 0xFF);
    const uint8_t State = (uint8_t)(Element.dwData & 0xFF);

    // Stored before any of the filters below, so the modifiers stay right even when the element
    // itself gives no event.
    mKeyState[Key] = State;
    // A press that SyncKeyState or a full read has already taken in arrives here with the reported
    // value and is not sent again.
    if (State == mReportedKeyState[Key])
    {
      continue;
    }
    // Marked as reported even if the element is then dropped, so it cannot turn up later as a new
    // change.
    mReportedKeyState[Key] = State;

    // Signed difference: a plain comparison would drop every key for the
    // rest of the session once timeGetTime wraps.
    if ((int32_t)(Element.dwTimeStamp - mIgnoreKeyDataBefore) < 0 || Client.mIsEnabled)
    {
      // Reached by elements from before the ignore time and by clients that take text. With an
      // ignore time of 0xFFFFFFF0, an element stamped 5 gives a difference of 21 and is not
      // dropped by the time test. A dropped element is still remembered, because the AltGr check
      // looks at the one before.
      mLastKeyData = Element;
      continue;
    }
    // The system's shortcuts.
    if (SIsDown(mKeyState[DIK_LWIN]) || SIsDown(mKeyState[DIK_RWIN]))
    {
      continue;
    }

    const int KeyCode = sDirectInputToKeyCode[Key];
    if (KeyCode == -1)
    {
      // Releases stay out of the log. The Windows keys have no scan code, and their release gets
      // this far because they no longer count as held.
      if (SIsDown(State))
      {
        if (TLog* pLog = TLog::SLog())
        {
          pLog->AddLine("KeyEventHandler", "Unknown DirectInput key pressed. ScanCode:'0x%X'",
            (unsigned int)Key);
        }
      }
      continue;
    }

    // The element is already in mKeyState, so a left Shift press carries the Shift flag in its own
    // event and its release no longer does.
    int Modifiers = SModifiersFromKeyState(mKeyState);

    // A left Control press at 1000 and a right Alt press at 1005 are 5 ms apart and count as
    // AltGr; at 1025 the Control counts as real. The unsigned difference stays right when the
    // timer wraps.
    if (SIsVistaOrLater() && SOnlyLeftModifiersCount() &&
      Key == DIK_RMENU && SIsDown(State) &&
      mLastKeyData.dwOfs == DIK_LCONTROL && SIsDown((uint8_t)(mLastKeyData.dwData & 0xFF)) &&
      Element.dwTimeStamp - mLastKeyData.dwTimeStamp < (DWORD)kAltGrControlMilliseconds)
    {
      // The left Control that Windows adds to AltGr was never pressed.
      SendKeyEvent(Client, TKeyboardKey::kKeyLControl, Modifiers, TKeyboardEvent::kKeyUp);
      // The Control press has already been sent by the previous element, hence the release event
      // above. Clearing the state as well keeps Control out of the following keys' modifiers, and
      // the right Alt press goes out without it.
      mKeyState[DIK_LCONTROL] = 0;
      Modifiers &= ~TKeyboardKey::kControl;
    }

    {
      const TCurrentKeyScope Current(Key, KeyCode, Modifiers);
      // With the workaround every change, on or off, becomes a full press and release, because a
      // change of the toggle state stands for one whole keystroke.
      if ((Key == DIK_CAPITAL || Key == DIK_NUMLOCK) && SCapsLockKeyWorkaround())
      {
        // Some keyboards report the lock keys' toggle state, not the key.
        SendKeyEvent(Client, KeyCode, Modifiers, TKeyboardEvent::kKeyDown);
        SendKeyEvent(Client, KeyCode, Modifiers, TKeyboardEvent::kKeyUp);
      }
      else
      {
        SendKeyEvent(Client, KeyCode, Modifiers,
          SIsDown(State) ? TKeyboardEvent::kKeyDown : TKeyboardEvent::kKeyUp);
      }
    }
    mLastKeyData = Element;
  }
}

bool TWinKeyboardHandler::KeyIsDown(int ScanCode)
{
  // A local array is used so that a query leaves mKeyState alone; changes still waiting in the
  // buffer can then be compared and sent by the next poll.
  uint8_t State[256];
  ReadKeyState(State);
  for (int Key = 0; Key < 256; ++Key)
  {
    if (sDirectInputToKeyCode[Key] == ScanCode)
    {
      return SIsDown(State[Key]);
    }
  }
  return false;
}

void TWinKeyboardHandler::PressedKeys(TKeyboardState& rState)
{
  uint8_t State[256];
  ReadKeyState(State);
  rState.Reset();
  for (int Key = 0; Key < 256; ++Key)
  {
    const int KeyCode = sDirectInputToKeyCode[Key];
    // Two DirectInput keys can share a scan code, such as DIK_OEM_102 and DIK_YEN with 43; the
    // last test enters the code once even if both are held.
    if (SIsDown(State[Key]) && KeyCode != -1 && !rState.IsKeyDown(KeyCode))
    {
      rState.SetKeyState(KeyCode, false);
    }
  }
}

// Gives the same flags as SModifiersFromKeyState, which lets CheckModifierState compare the two
// values directly.
int TWinKeyboardHandler::ModifierKeys()
{
  int Modifiers = 0;
  if (SModifierKeyIsDown(TKeyboardKey::kShift))
  {
    Modifiers |= TKeyboardKey::kShift;
  }
  if (SModifierKeyIsDown(TKeyboardKey::kControl))
  {
    Modifiers |= TKeyboardKey::kControl;
  }
  if (SModifierKeyIsDown(TKeyboardKey::kAlt))
  {
    Modifiers |= TKeyboardKey::kAlt;
  }
  return Modifiers;
}

TUnicodeChar TWinKeyboardHandler::KeyCharacter(const TKeyboardKey& Key)
{
  int DirectInputKey = kNoDirectInputKey;
  // During an event for DIK_COLON the key has scan code 38, whose reverse entry is DIK_APOSTROPHE;
  // only the current key gives the right character. All three conditions must hold, otherwise the
  // question is about another key and the table answers.
  if (sCurrentDirectInputKey != -1 && sCurrentKeyCode == (int)Key.ScanCode() &&
    sCurrentModifiers == Key.Modifiers())
  {
    DirectInputKey = sCurrentDirectInputKey;
  }
  else
  {
    DirectInputKey = SDirectInputKeyOfKeyCode(Key.ScanCode());
  }
  if (DirectInputKey == kNoDirectInputKey)
  {
    return 0;
  }
  return SDirectInputKeyCharacter(DirectInputKey, Key.Modifiers());
}

void TWinKeyboardHandler::SendKeyboardEvent(TKeyboardEvent* pEvent)
{
  // This event did not come from DirectInput. With -1 set, KeyCharacter uses the reverse table
  // while the handlers run, even if the call comes from inside a polled key's event.
  const TCurrentKeyScope Current(-1, -1, 0);
  if (TApplicationEventQueue* pQueue = TSingleton<TApplicationEventQueue>::SInstance())
  {
    pQueue->SendEvent(pEvent);
  }
}

int TWinKeyboardHandler::HandledEventTypes() const
{
  return TApplicationEvent::kGenericEvent;
}

bool TWinKeyboardHandler::HandleEvent(TApplicationEvent* pEvent)
{
  // Polling on idle events as well keeps the keys coming when no new frame begins.
  if (dynamic_cast<TBeginOfNewFrameEvent*>(pEvent) || dynamic_cast<TGuiIdleEvent*>(pEvent))
  {
    PollKeyboard();
  }
  else if (dynamic_cast<TAppActivatedEvent*>(pEvent))
  {
    // Keys typed into the host meanwhile are not ours.
    mIgnoreKeyDataBefore = ::timeGetTime();
  }
  return true;
}

// -------------------------------------------------------------------------------------------------

bool gWinIsModifierPressed(int Modifiers)
{
  // Zero flags give false, and one held flag is enough: asking for Shift and Control together is
  // true with Shift alone.
  for (const int Modifier : {TKeyboardKey::kShift, TKeyboardKey::kControl, TKeyboardKey::kAlt,
    TKeyboardKey::kMeta})
  {
    if ((Modifiers & Modifier) && TWinKeyboardHandler::SModifierKeyIsDown(Modifier))
    {
      return true;
    }
  }
  return false;
}

void gCreateWinKeyboardHandler()
{
  // A second call keeps the existing handler together with its registered clients.
  if (!TSingleton<TWinKeyboardHandler>::SInstance())
  {
    TSingleton<TWinKeyboardHandler>::SCreate();
  }
}

void gDestroyWinKeyboardHandler()
{
  TSingleton<TWinKeyboardHandler>::SDestroy();
}

// -------------------------------------------------------------------------------------------------

TUnicodeChar TKeyboardKey::PlatformCharacter(bool /*UseInputMethodText*/) const
{
  // Typed text comes as character-only keys from the window messages: the
  // layout alone answers here.
  return TWinKeyboardHandler::KeyCharacter(*this);
}

TUnicodeChar TKeyboardKey::PlatformTypedCharacter() const
{
  // Zero is also what KeyCharacter returns for a key without a character.
  return 0;
}
