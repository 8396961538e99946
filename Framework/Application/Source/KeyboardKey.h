#pragma once

#include "Framework/CoreTypes/Source/List.h"
#include "Framework/CoreTypes/Source/String.h"
#include "Framework/CoreTypes/Source/TimeStamp.h"
#include "Framework/Document/Source/Serializable.h"

// A key in the toolkit's own vocabulary: a scan code of the toolkit's
// enumeration of physical keys with modifier flags, or, with scan code 0, a
// key that only carries a character. Scan codes name a key by what it
// carries on a US keyboard, whatever the layout prints on it.
class TKeyboardKey : public TSerializable
{
public:
  enum TScanCode : int32_t
  {
    kNoKey = -1,
    kCharacterOnly = 0,

    kKey0 = 1, kKey1, kKey2, kKey3, kKey4, kKey5, kKey6, kKey7, kKey8, kKey9,
    kKeyA = 11, kKeyB, kKeyC, kKeyD, kKeyE, kKeyF, kKeyG, kKeyH, kKeyI, kKeyJ, kKeyK, kKeyL,
    kKeyM, kKeyN, kKeyO, kKeyP, kKeyQ, kKeyR, kKeyS, kKeyT, kKeyU, kKeyV, kKeyW, kKeyX, kKeyY,
    kKeyZ,
    kKeySpace = 37, kKeyApostrophe, kKeyGrave, kKeySemicolon, kKeyComma, kKeyPeriod,
    kKeyPeakedBracket, kKeySlash, kKeyBackslash, kKeyLBracket, kKeyRBracket, kKeyDivide,
    kKeyMultiply, kKeySubtract, kKeyMinus, kKeyAdd, kKeyEquals,
    kKeyNumpad0 = 54, kKeyNumpad1, kKeyNumpad2, kKeyNumpad3, kKeyNumpad4, kKeyNumpad5,
    kKeyNumpad6, kKeyNumpad7, kKeyNumpad8, kKeyNumpad9,
    kKeyNumpadMinus = 64, kKeyNumpadPlus, kKeyNumpadMultiply, kKeyNumpadDivide,
    kKeyNumpadEqual, kKeyNumpadComma, kKeyNumpadLock, kKeyNumpadEnter,
    kKeyF1 = 72, kKeyF2, kKeyF3, kKeyF4, kKeyF5, kKeyF6, kKeyF7, kKeyF8, kKeyF9, kKeyF10,
    kKeyF11, kKeyF12, kKeyF13, kKeyF14, kKeyF15, kKeyF16, kKeyF17, kKeyF18, kKeyF19,
    kKeyEscape = 91, kKeyTab, kKeyUp, kKeyDown, kKeyLeft, kKeyRight, kKeyPrior, kKeyNext,
    kKeyHome, kKeyEnd, kKeyInsert, kKeyDelete, kKeyBack, kKeyReturn,
    kKeyLShift = 105, kKeyLControl, kKeyLAlt, kKeyLMeta,
    kKeyRShift = 109, kKeyRControl, kKeyRAlt, kKeyRMeta,
    kKeyApps = 113, kKeyCapital, kKeyScroll, kKeyNumlock, kKeyMyComputer, kKeyMail,
    kKeyCalculator, kKeyPlayPause, kKeyStop, kKeyPause, kKeyMute, kKeyNextTrack,
    kKeyPrevTrack, kKeyVolumeDown, kKeyVolumeUp, kKeyMediaStop, kKeyMediaSelect, kKeyWebHome,
    kKeyWebSearch, kKeyWebFavorites, kKeyWebRefresh, kKeyWebStop, kKeyWebForward, kKeyWebBack,

    kLastScanCode = kKeyWebBack,
    // Slots of a keyboard state: 0 to 136.
    kNumberOfScanCodes = kLastScanCode + 1
  };

  // The modifier flags of every part of the toolkit that speaks of keys.
  enum TModifier
  {
    kShift = 1,
    kControl = 2,
    kAlt = 4,
    kMeta = 8
  };

  explicit TKeyboardKey(int ScanCode = kNoKey, int Modifiers = 0, TUnicodeChar Character = 0);
  // The fields into a fresh observable: observers are not copied.
  TKeyboardKey(const TKeyboardKey& Other);
  ~TKeyboardKey() override;

  // Observers hear a change only: an equal key (all three fields) or the
  // key itself changes nothing.
  TKeyboardKey& operator=(const TKeyboardKey& Other);

  // Scan code and modifiers; the character is not compared.
  bool operator==(const TKeyboardKey& Other) const;
  bool operator!=(const TKeyboardKey& Other) const { return !(*this == Other); }

  TScanCode ScanCode() const { return mScanCode; }
  int Modifiers() const { return mModifiers; }
  TUnicodeChar StoredCharacter() const { return mCharacter; }

  // Tab, the arrows, Prior, Next, Home, End.
  bool IsNavigationKey() const;
  // Exactly Shift or Shift+Alt with an arrow, Prior, Next, Home or End.
  bool IsShiftedNavigationKey() const;
  // The left modifier keys, and the right ones unless the graphics
  // preferences make them mappable.
  bool IsModifierKey() const;
  // What a numeric entry field accepts.
  bool IsNumericKey() const;
  // Scan code below 70 (0 and -1 included).
  bool IsCharacterScanCode() const;
  // A character-only key, or a key of 1 to 69 that types a character alone.
  bool IsCharacterKey() const;

  // The character the key types: alone with IgnoreModifiers, else with its
  // own modifiers (through the input method's text of the last key press
  // when there is one). 0 when it types none.
  TUnicodeChar Character(bool IgnoreModifiers) const;
  // The character the key types with the modifiers held right now.
  TUnicodeChar TypedCharacter() const;

  // The short name shown in menus and tool tips ("Control + Esc").
  TString DisplayName(bool WithModifiers) const;

  // The saved text form ("Shift + Control + S") through the instance's
  // keyboard translator.
  bool TextIsXmlSafe() const override;
  TString ToString() const override;
  void FromString(const TString& String) override;

private:
  // The platform's answer for a key with a scan code (keyboard layer).
  TUnicodeChar PlatformCharacter(bool UseInputMethodText) const;
  // TypedCharacter of a key with a scan code (keyboard layer).
  TUnicodeChar PlatformTypedCharacter() const;

  TScanCode mScanCode;
  int mModifiers;
  TUnicodeChar mCharacter;
};

// Whether the graphics preferences make the right-side modifier keys
// ordinary, mappable keys (mUseRightSideModifiersAsMappableKeys); asked at
// every call, false while no query is installed.
bool gRightSideModifiersAreMappable();
// The graphics preferences install their query here; null removes it.
void gSetRightSideModifiersQuery(bool (*pQuery)());

// Which keys are held: a snapshot with the time each went down.
class TKeyboardState
{
public:
  TKeyboardState();

  // Every key up, every press time 0, the time origin restarted.
  void Reset();

  // A key set down gets the milliseconds since the time origin.
  void SetKeyState(int ScanCode, bool Up);
  bool IsKeyDown(int ScanCode) const;

  // Compares the up/down states only.
  bool operator!=(const TKeyboardState& Other) const;
  bool operator==(const TKeyboardState& Other) const { return !(*this != Other); }

  // From the held modifier keys; a held right Alt (AltGr) suppresses Control.
  int ModifierFlags() const;
  // The held keys, earliest press first.
  TList<TKeyboardKey::TScanCode> PressedKeys() const;

private:
  // 1 up, 0 held.
  int mKeyStates[TKeyboardKey::kNumberOfScanCodes];
  float mPressTimes[TKeyboardKey::kNumberOfScanCodes];
  TTimeStamp mTimeStamp;
};
