/*
 * Classifies keys by ranges of their scan codes and tracks which keys are held. TKeyboardKey
 * answers from its scan code, modifiers and stored character, and passes on to the platform
 * functions when a scan code has to become a character. TKeyboardState records each key's state
 * and press time, from which it derives modifier flags and the order of presses. Both ask the same
 * installed query whether right-side modifiers are ordinary keys, so they agree on what counts as
 * a modifier. The range checks depend on the order of the enumeration in the header.
 */
#include "Framework/Application/Source/KeyboardKey.h"

#include <algorithm>
#include <cwctype>

namespace
{
  // Null until a query is installed, and then the right-side keys count as modifiers.
  bool (*spRightSideModifiersQuery)() = nullptr;

  // Both ends are included.
  bool SInRange(int Value, int First, int Last)
  {
    return Value >= First && Value <= Last;
  }
}

// -------------------------------------------------------------------------------------------------

bool gRightSideModifiersAreMappable()
{
  return spRightSideModifiersQuery && spRightSideModifiersQuery();
}

void gSetRightSideModifiersQuery(bool (*pQuery)())
{
  spRightSideModifiersQuery = pQuery;
}

// -------------------------------------------------------------------------------------------------

TKeyboardKey::TKeyboardKey(int ScanCode, int Modifiers, TUnicodeChar Character)
  : mScanCode((TScanCode)ScanCode),
    mModifiers(Modifiers),
    mCharacter(Character)
{
}

TKeyboardKey::TKeyboardKey(const TKeyboardKey& Other)
  : TSerializable(Other),
    mScanCode(Other.mScanCode),
    mModifiers(Other.mModifiers),
    mCharacter(Other.mCharacter)
{
}

TKeyboardKey::~TKeyboardKey()
{
}

TKeyboardKey& TKeyboardKey::operator=(const TKeyboardKey& Other)
{
  // Compares the character as well, which operator== does not: a key that differs only in its
  // character is still copied and reported.
  if (&Other == this || (Other.mScanCode == mScanCode && Other.mModifiers == mModifiers &&
    Other.mCharacter == mCharacter))
  {
    return *this;
  }

  // Observers are told before the first field changes and again after the last, so neither call
  // sees a half-copied key.
  NotifyWillChange();
  mScanCode = Other.mScanCode;
  mModifiers = Other.mModifiers;
  mCharacter = Other.mCharacter;
  NotifyChanged();
  return *this;
}

bool TKeyboardKey::operator==(const TKeyboardKey& Other) const
{
  return mScanCode == Other.mScanCode && mModifiers == Other.mModifiers;
}

bool TKeyboardKey::IsNavigationKey() const
{
  // Scan codes 92 to 100. A key inserted into this part of the enumeration would become a
  // navigation key.
  return SInRange(mScanCode, kKeyTab, kKeyEnd);
}

bool TKeyboardKey::IsShiftedNavigationKey() const
{
  // Tests the flags for equality, not for single bits: 1 and 5 pass, while Shift+Control (3) does
  // not. The range starts at kKeyUp (93), which leaves out Tab.
  return (mModifiers == kShift || mModifiers == (kShift | kAlt)) &&
    SInRange(mScanCode, kKeyUp, kKeyEnd);
}

bool TKeyboardKey::IsModifierKey() const
{
  // The left keys are 105 to 108, the right ones 109 to 112; only the right ones depend on the
  // query.
  return SInRange(mScanCode, kKeyLShift, kKeyLMeta) ||
    (SInRange(mScanCode, kKeyRShift, kKeyRMeta) && !gRightSideModifiersAreMappable());
}

bool TKeyboardKey::IsNumericKey() const
{
  if (mScanCode == kCharacterOnly)
  {
    return std::iswdigit((wint_t)mCharacter) || mCharacter == u'*' || mCharacter == u'+' ||
      mCharacter == u',' || mCharacter == u'-' || mCharacter == u'.' || mCharacter == u'/';
  }

  // Modifiers play no part here. The listed keys lie outside the two digit ranges, 1 to 10 and 54
  // to 63.
  switch (mScanCode)
  {
    case kKeyPeriod:
    case kKeyDivide:
    case kKeyMultiply:
    case kKeySubtract:
    case kKeyAdd:
    case kKeyNumpadMinus:
    case kKeyNumpadPlus:
    case kKeyNumpadMultiply:
    case kKeyNumpadDivide:
    case kKeyNumpadComma:
      return true;

    default:
      return SInRange(mScanCode, kKey0, kKey9) || SInRange(mScanCode, kKeyNumpad0, kKeyNumpad9);
  }
}

bool TKeyboardKey::IsCharacterScanCode() const
{
  return mScanCode < kKeyNumpadLock;
}

bool TKeyboardKey::IsCharacterKey() const
{
  if (mScanCode == kCharacterOnly)
  {
    return true;
  }
  if (!SInRange(mScanCode, kKey0, kKeyNumpadComma))
  {
    return false;
  }
  // Asks for the character without modifiers, so Control+A counts as a character key just as A
  // does.
  return Character(true) != 0;
}

TUnicodeChar TKeyboardKey::Character(bool IgnoreModifiers) const
{
  if (mScanCode == kCharacterOnly)
  {
    return mCharacter;
  }
  if (IgnoreModifiers)
  {
    // Builds a key from the scan code alone, which drops the modifiers before the platform is
    // asked.
    return TKeyboardKey(mScanCode).PlatformCharacter(false);
  }
  return PlatformCharacter(true);
}

TUnicodeChar TKeyboardKey::TypedCharacter() const
{
  if (mScanCode == kCharacterOnly)
  {
    return mCharacter;
  }
  return PlatformTypedCharacter();
}

bool TKeyboardKey::TextIsXmlSafe() const
{
  return false;
}

// -------------------------------------------------------------------------------------------------

TKeyboardState::TKeyboardState()
{
  Reset();
}

void TKeyboardState::Reset()
{
  std::fill(mKeyStates, mKeyStates + TKeyboardKey::kNumberOfScanCodes, 1);
  std::fill(mPressTimes, mPressTimes + TKeyboardKey::kNumberOfScanCodes, 0.0f);
  // Press times are measured from this start, so the two are reset together.
  mTimeStamp.Start();
}

void TKeyboardState::SetKeyState(int ScanCode, bool Up)
{
  // Ignores kNoKey (-1) and codes above 136, which would index outside the arrays.
  if (!SInRange(ScanCode, 0, TKeyboardKey::kLastScanCode))
  {
    return;
  }
  mKeyStates[ScanCode] = Up ? 1 : 0;
  // Setting a held key down again renews its time, which moves it to the end of PressedKeys.
  mPressTimes[ScanCode] = Up ? 0.0f : mTimeStamp.DiffInMs();
}

bool TKeyboardState::IsKeyDown(int ScanCode) const
{
  return SInRange(ScanCode, 0, TKeyboardKey::kLastScanCode) && mKeyStates[ScanCode] == 0;
}

bool TKeyboardState::operator!=(const TKeyboardState& Other) const
{
  return !std::equal(mKeyStates, mKeyStates + TKeyboardKey::kNumberOfScanCodes,
    Other.mKeyStates);
}

// Left Control (106) with right Alt (111) gives 4, just kAlt, while right-side keys are modifiers.
// Once they are mappable the same pair gives 0: right Alt no longer sets kAlt, but it is still
// checked directly and suppresses kControl.
int TKeyboardState::ModifierFlags() const
{
  const bool RightSideCounts = !gRightSideModifiersAreMappable();
  const auto Held = [this, RightSideCounts](int Left, int Right)
  {
    return IsKeyDown(Left) || (RightSideCounts && IsKeyDown(Right));
  };

  int Flags = 0;
  if (Held(TKeyboardKey::kKeyLShift, TKeyboardKey::kKeyRShift))
  {
    Flags |= TKeyboardKey::kShift;
  }
  if (Held(TKeyboardKey::kKeyLAlt, TKeyboardKey::kKeyRAlt))
  {
    Flags |= TKeyboardKey::kAlt;
  }
  if (Held(TKeyboardKey::kKeyLMeta, TKeyboardKey::kKeyRMeta))
  {
    Flags |= TKeyboardKey::kMeta;
  }
  // AltGr arrives as Control plus right Alt: it is no Control.
  if (Held(TKeyboardKey::kKeyLControl, TKeyboardKey::kKeyRControl) &&
    !IsKeyDown(TKeyboardKey::kKeyRAlt))
  {
    Flags |= TKeyboardKey::kControl;
  }
  return Flags;
}

TList<TKeyboardKey::TScanCode> TKeyboardState::PressedKeys() const
{
  TList<TKeyboardKey::TScanCode> Keys;
  for (int ScanCode = 0; ScanCode < TKeyboardKey::kNumberOfScanCodes; ++ScanCode)
  {
    if (mKeyStates[ScanCode] == 0)
    {
      Keys.Append((TKeyboardKey::TScanCode)ScanCode);
    }
  }
  // The keys were collected by scan code, so the order of pressing has to be restored: Control
  // (106) at 20 ms and A (11) at 50 ms are collected as 11, 106 and returned as 106, 11. Keys with
  // equal times come in no particular order.
  std::sort(Keys.begin(), Keys.end(), [this](TKeyboardKey::TScanCode First,
    TKeyboardKey::TScanCode Second) { return mPressTimes[First] < mPressTimes[Second]; });
  return Keys;
}
