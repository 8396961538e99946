/*
 * Keeps two maps, scan code to name and name to scan code, and turns keys into text and back
 * through them. BuildTables fills both by way of AddName, in the constructor and again on a
 * language-change event, so names follow the current layout. The TKeyboardKey methods at the end
 * fetch the singleton for each call and fall back to empty text or a default key while there is
 * none. Writing joins modifier texts and a key name; parsing hands the same string to
 * ScanCodeForName and ModifierFlagsForText, which each read their own part of it.
 */
#include "Framework/Application/Source/KeyboardTranslator.h"

#include "Framework/CoreTypes/Source/StringMatching.h"

#include <cwctype>

namespace
{
  struct TFixedName
  {
    const char* mpName;
    // May repeat within kFixedNames: both names are parsed, and the later one is shown.
    int mScanCode;
  };

  // The letter keys in the order of a keyboard's rows, Q W E R T Y ... M.
  constexpr int kLetterKeysInRowOrder[] =
  {
    27, 33, 15, 28, 30, 35, 31, 19, 25, 26, 11, 29, 14, 16, 17, 18, 20, 21, 22, 36, 34, 13,
    32, 12, 24, 23
  };

  // Every other key; a later name of a scan code is the one it shows, so
  // "HelpKey(Insert)", "LMenu" and "RMenu" are only parsed.
  constexpr TFixedName kFixedNames[] =
  {
    {"Up", 93}, {"Down", 94}, {"Left", 95}, {"Right", 96}, {"Home", 99}, {"Prior", 97},
    {"Next", 98}, {"End", 100}, {"HelpKey(Insert)", 101}, {"Insert", 101}, {"Delete", 102},
    {"Back", 103}, {"Escape", 91}, {"Tab", 92}, {"Minus", 51}, {"Equals", 53}, {"Comma", 41},
    {"Period", 42}, {"Slash", 44}, {"Multiply", 49}, {"LBracket", 46}, {"RBracket", 47},
    {"Return", 104}, {"Semicolon", 40}, {"Apostrophe", 38}, {"Grave", 39},
    {"Backslash", 45}, {"PeakedBracket", 43}, {"LMeta", 108}, {"RMeta", 112},
    {"LControl", 106}, {"RControl", 110}, {"LShift", 105}, {"RShift", 109}, {"LMenu", 107},
    {"RMenu", 111}, {"LAlt", 107}, {"RAlt", 111}, {"Apps", 113}, {"Capital", 114},
    {"Numlock", 116}, {"Scroll", 115}, {"Space", 37}, {"Subtract", 50}, {"Add", 52},
    {"Divide", 48},
    {"F1", 72}, {"F2", 73}, {"F3", 74}, {"F4", 75}, {"F5", 76}, {"F6", 77}, {"F7", 78},
    {"F8", 79}, {"F9", 80}, {"F10", 81}, {"F11", 82}, {"F12", 83}, {"F13", 84}, {"F14", 85},
    {"F15", 86}, {"F16", 87}, {"F17", 88}, {"F18", 89}, {"F19", 90},
    {"Numpad0", 54}, {"Numpad1", 55}, {"Numpad2", 56}, {"Numpad3", 57}, {"Numpad4", 58},
    {"Numpad5", 59}, {"Numpad6", 60}, {"Numpad7", 61}, {"Numpad8", 62}, {"Numpad9", 63},
    {"NumpadLock", 70}, {"NumpadMinus", 64}, {"NumpadPlus", 65}, {"NumpadEqual", 68},
    {"NumpadMultiply", 66}, {"NumpadDivide", 67}, {"NumpadComma", 69}, {"NumpadEnter", 71},
    {"PlayPause", 120}, {"Pause", 122}, {"Stop", 121}, {"MediaStop", 128}, {"Mute", 123},
    {"VolumeDown", 126}, {"VolumeUp", 127}, {"PrevTrack", 125}, {"NextTrack", 124},
    {"WebSearch", 131}, {"WebFavorites", 132}, {"WebRefresh", 133}, {"WebStop", 134},
    {"WebForward", 135}, {"WebBack", 136}, {"WebHome", 130}, {"MyComputer", 117},
    {"Mail", 118}, {"MediaSelect", 129}, {"Calculator", 119},
  };

  // Taken out of a text before its key name is looked up; the macOS and
  // Windows words are only ever parsed.
  constexpr const char* kParsedModifierTexts[] =
  {
    "Shift + ", "Alt + ", "Option + ", "Control + ", "Command + ", "WinKey + ", "Meta + ",
#if defined(_WIN32)
    // Older Windows key bindings name the side of the modifier.
    "LShift + ", "LAlt + ", "LControl + "
#endif
  };

  // The keypad keys that show a fixed text whatever the layout, 64 to 71.
  constexpr const char* kKeypadDisplayNames[] =
  {
    "Numpad -", "Numpad +", "Numpad *", "Numpad /", "Numpad =", "Numpad ,", "Numpad Lock",
    "Numpad Enter"
  };

  // Short forms of the display names, replaced in this order ("Backslash"
  // before "Slash").
  constexpr const char* kDisplayAbbreviations[][2] =
  {
    {"Escape", "Esc"}, {"Minus", "-"}, {"Add", "+"}, {"Equals", "="}, {"Subtract", "-"},
    {"Backslash", "\\"}, {"Slash", "/"}, {"LBracket", "["}, {"RBracket", "]"},
    {"Insert", "Ins"}, {"Delete", "Del"}, {"Divide", "Div"}, {"Multiply", "Mul"},
    {"Grave", "^"}, {"PeakedBracket", "<>"}, {"Semicolon", ";"}, {"Apostrophe", "'"},
  };

  TString SCharacterText(TUnicodeChar Character)
  {
    return TString().AppendChar(Character);
  }

  // Maps one character to one character by the C locale's LC_CTYPE rules; a character without a
  // single upper-case form comes back unchanged.
  TUnicodeChar SUpper(TUnicodeChar Character)
  {
    return (TUnicodeChar)std::towupper((wint_t)Character);
  }

  // Accepts the ASCII digits alone, since ScanCodeForCharacter subtracts u'0' from what passes
  // here.
  bool SIsDigit(TUnicodeChar Character)
  {
    return Character >= u'0' && Character <= u'9';
  }
}

// -------------------------------------------------------------------------------------------------

bool TKeyboardTranslator::TIgnoreCaseLess::operator()(const TString& First,
  const TString& Second) const
{
  // Names that differ in case alone compare as equal and therefore share one map entry, which is
  // what lets "escape" find "Escape".
  return gSortStringCompareIgnoreCase(First, Second) < 0;
}

TKeyboardTranslator* TKeyboardTranslator::SCreateCounted()
{
  TKeyboardTranslator* pTranslator = new TKeyboardTranslator();
  // This is the singleton's own reference; SReleaseCounted gives it back instead of deleting the
  // object.
  pTranslator->IncRef();
  return pTranslator;
}

void TKeyboardTranslator::SReleaseCounted(TKeyboardTranslator* pTranslator)
{
  pTranslator->DecRef();
}

TKeyboardTranslator::TKeyboardTranslator()
{
  BuildTables();
}

TKeyboardTranslator::~TKeyboardTranslator()
{
}

TString TKeyboardTranslator::ScanCodeName(int ScanCode) const
{
  // Uses find because operator[] would add an empty entry for an unknown scan code.
  const auto Found = mScanCodeNames.find(ScanCode);
  return (Found != mScanCodeNames.end()) ? Found->second : TString();
}

int TKeyboardTranslator::ScanCodeForName(const TString& Text) const
{
  // Each text once, case-sensitive: modifier words in another case stay and
  // spoil the name.
  TString Name = Text;
  for (const char* pModifierText : kParsedModifierTexts)
  {
    // "Shift + Control + F5" shrinks to "F5" here. The order of the modifiers in the text does not
    // matter.
    Name.ReplaceFirst(TString(pModifierText), TString());
  }
  // Nothing is left when the text was empty or held modifiers alone, such as "Shift + ".
  if (Name.IsEmpty())
  {
    return TKeyboardKey::kNoKey;
  }

  const auto Found = mNameScanCodes.find(Name);
  return (Found != mNameScanCodes.end()) ? Found->second : (int)TKeyboardKey::kNoKey;
}

TString TKeyboardTranslator::ModifierText(int Modifiers) const
{
  // Each text ends in " + ", so the pieces and the key name can be joined directly: Shift and
  // Control with "S" give "Shift + Control + S".
  TString Text;
  if (Modifiers & TKeyboardKey::kShift)
  {
    Text += mShiftText;
  }
  if (Modifiers & TKeyboardKey::kAlt)
  {
    Text += mAltText;
  }
  if (Modifiers & TKeyboardKey::kControl)
  {
    Text += mControlText;
  }
  if (Modifiers & TKeyboardKey::kMeta)
  {
    Text += mMetaText;
  }
  return Text;
}

int TKeyboardTranslator::ModifierFlagsForText(const TString& Text) const
{
  // Searches for substrings, so "Control + Shift + A" yields both flags although ModifierText
  // would write them back in its own order.
  int Flags = 0;
  if (Text.IsEmpty())
  {
    return Flags;
  }
  if (Text.Contains(mShiftText))
  {
    Flags |= TKeyboardKey::kShift;
  }
  if (Text.Contains(mAltText))
  {
    Flags |= TKeyboardKey::kAlt;
  }
  if (Text.Contains(mControlText))
  {
    Flags |= TKeyboardKey::kControl;
  }
  if (Text.Contains(mMetaText))
  {
    Flags |= TKeyboardKey::kMeta;
  }
  return Flags;
}

int TKeyboardTranslator::ScanCodeForCharacter(TUnicodeChar Character) const
{
  if (SIsDigit(Character))
  {
    // Relies on the scan codes of 0 to 9 being consecutive: u'7' gives kKey0 + 7.
    return Character - u'0' + TKeyboardKey::kKey0;
  }

  // A Latin layout: the character is the name of its key.
  if (ScanCodeName(TKeyboardKey::kKeyA).IsPureAscii() &&
    ScanCodeName(TKeyboardKey::kKeyZ).IsPureAscii())
  {
    // Finds the key by what the layout puts on it, in either case. On a US layout u',' gives -1,
    // because that key is named "Comma".
    return ScanCodeForName(SCharacterText(Character));
  }

  // Any other layout: Latin letters by their US keys.
  if (Character >= u'a' && Character <= u'z')
  {
    // Needs the scan codes of A to Z to follow the alphabet: u'c' is 2 past u'a' and gives 13 when
    // A is 11.
    return Character - u'a' + TKeyboardKey::kKeyA;
  }
  if (Character >= u'A' && Character <= u'Z')
  {
    return Character - u'A' + TKeyboardKey::kKeyA;
  }
  return TKeyboardKey::kNoKey;
}

int TKeyboardTranslator::HandledEventTypes() const
{
  // Asks for the general event class; HandleEvent picks the language change out of it by its type.
  return TApplicationEvent::kGenericEvent;
}

bool TKeyboardTranslator::HandleEvent(TApplicationEvent* pEvent)
{
  if (dynamic_cast<TKeyboardLanguageChangedEvent*>(pEvent))
  {
    BuildTables();
  }
  return true;
}

void TKeyboardTranslator::BuildTables()
{
  // Both maps start empty so that no name of the previous layout can still be parsed.
  mScanCodeNames.clear();
  mNameScanCodes.clear();

  // These texts must also stand in kParsedModifierTexts. Otherwise ScanCodeForName would leave
  // them in the name and a key written by ToString could not be read back.
  mShiftText = TString("Shift + ");
  mAltText = TString("Alt + ");
  mControlText = TString("Control + ");
#if defined(_WIN32)
  mMetaText = TString("WinKey + ");
#else
  mMetaText = TString("Meta + ");
#endif

  for (int Digit = 1; Digit <= 9; ++Digit)
  {
    // Digit keys are named by digit without asking the layout, even where the unshifted key types
    // something else.
    AddName(TKeyboardKey::kKey1 + Digit - 1, SCharacterText((TUnicodeChar)(u'0' + Digit)));
  }
  AddName(TKeyboardKey::kKey0, TString("0"));

  // Letter keys are named by what the layout puts on them.
  for (const int ScanCode : kLetterKeysInRowOrder)
  {
    const TUnicodeChar Character = TKeyboardKey(ScanCode).Character(true);
    // A letter key for which the layout gives no character gets no name here, and ScanCodeName
    // then returns an empty text for it.
    if (Character != 0)
    {
      AddName(ScanCode, SCharacterText(SUpper(Character)));
    }
  }

  // So are the other keys where the layout puts a letter on them.
  for (const TFixedName& Fixed : kFixedNames)
  {
    const TUnicodeChar Upper = SUpper(TKeyboardKey(Fixed.mScanCode).Character(true));
    // On a French layout the key with scan code 40 types M, so it is named "M" rather than
    // "Semicolon". Letters outside A to Z do not count: a Cyrillic letter on the bracket key
    // leaves it "LBracket".
    if (Upper >= u'A' && Upper <= u'Z')
    {
      AddName(Fixed.mScanCode, SCharacterText(Upper));
    }
    else
    {
      AddName(Fixed.mScanCode, TString(Fixed.mpName));
    }
  }
}

void TKeyboardTranslator::AddName(int ScanCode, const TString& Name)
{
  // The last name added for a scan code is the one shown, while each name stays parseable: 107 is
  // added as "LMenu" and then as "LAlt", and shows "LAlt". If two keys share a name, parsing finds
  // the one added later.
  mScanCodeNames[ScanCode] = Name;
  mNameScanCodes[Name] = ScanCode;
}

// -------------------------------------------------------------------------------------------------

void gCreateKeyboardTranslator()
{
  TSingleton<TKeyboardTranslator>::SCreate(TKeyboardTranslator::SCreateCounted,
    TKeyboardTranslator::SReleaseCounted);
}

void gDestroyKeyboardTranslator()
{
  TSingleton<TKeyboardTranslator>::SDestroy();
}

// -------------------------------------------------------------------------------------------------
// The keys' names, which go through the translator's tables.

TString TKeyboardKey::ToString() const
{
  const TKeyboardTranslator* pTranslator = TKeyboardTranslator::SInstance();
  if (!pTranslator)
  {
    return TString();
  }

  // The left modifier keys, 105 to 108, are named alone; with their own flag set, the text would
  // otherwise read "Shift + LShift".
  if (mScanCode >= kKeyLShift && mScanCode <= kKeyLMeta)
  {
    return pTranslator->ScanCodeName(mScanCode);
  }
  if (mScanCode == kCharacterOnly)
  {
    return pTranslator->ModifierText(mModifiers) + SCharacterText(mCharacter);
  }
  return pTranslator->ModifierText(mModifiers) + pTranslator->ScanCodeName(mScanCode);
}

// "Control + F5" becomes scan code 76 with the Control flag. An unknown name gives kNoKey but
// keeps the flags found in the text.
void TKeyboardKey::FromString(const TString& String)
{
  const TKeyboardTranslator* pTranslator = TKeyboardTranslator::SInstance();
  if (!pTranslator)
  {
    *this = TKeyboardKey();
    return;
  }
  *this = TKeyboardKey(pTranslator->ScanCodeForName(String),
    pTranslator->ModifierFlagsForText(String));
}

TString TKeyboardKey::DisplayName(bool WithModifiers) const
{
  const TKeyboardTranslator* pTranslator = TKeyboardTranslator::SInstance();
  if (!pTranslator)
  {
    return TString();
  }

  TString Name;
  const TUnicodeChar Typed = IsCharacterKey() ? Character(true) : 0;
  switch (Typed)
  {
    // Keys that type nothing, function keys for example, show their table name.
    case 0: Name = pTranslator->ScanCodeName(mScanCode); break;
    // Characters that would be invisible in a menu are spelled out.
    case u' ': Name = TString("Space"); break;
    case u'\n': Name = TString("Return"); break;
    case u'\t': Name = TString("Tab"); break;
    case u'.': Name = TString("Period"); break;
    case u',': Name = TString("Comma"); break;
    default: Name = SCharacterText(SUpper(Typed)); break;
  }

  if (mScanCode >= kKeyNumpad0 && mScanCode <= kKeyNumpad9)
  {
    // Keypad digits type nothing without Num Lock: they show their digit.
    if (Typed == 0)
    {
      // Scan code 57 is 3 past kKeyNumpad0 (54) and shows "3", which the next step turns into
      // "Numpad 3".
      Name = SCharacterText((TUnicodeChar)(u'0' + mScanCode - kKeyNumpad0));
    }
    Name.Prepend(TString("Numpad "));
  }
  else if (mScanCode >= kKeyNumpadMinus && mScanCode <= kKeyNumpadEnter)
  {
    // Replaces whatever the layout gave. The array must keep the order of the scan codes: 66 - 64
    // = 2 selects "Numpad *".
    Name = TString(kKeypadDisplayNames[mScanCode - kKeyNumpadMinus]);
  }

  if (WithModifiers)
  {
    // Comes after the keypad branches so that the modifiers end up in front: "Control + Numpad 3".
    Name.Prepend(pTranslator->ModifierText(mModifiers));
  }

  for (const auto& Abbreviation : kDisplayAbbreviations)
  {
    // Runs over the whole text, modifiers included. That leaves the modifiers intact because none
    // of their texts contains one of the long forms.
    Name.Replace(TString(Abbreviation[0]), TString(Abbreviation[1]));
  }
  return Name;
}
