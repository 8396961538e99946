/*
 * Checks how keys turn into text and back: names of scan codes, the saved form, the display form
 * and the lookup of a key by its typed character. Every test runs between gStartTestKeyboard and
 * gStopTestKeyboard, and reaches the translator either directly or through the text methods of
 * TKeyboardKey. Most tests loop over a table with one expectation set per row. Saved text has to
 * parse back to the same key, while display text is only for showing and may be ambiguous. The
 * last test takes the translator away to see what keys do without it.
 */
#include "Framework/Application/Source/ApplicationEventQueue.h"
#include "Framework/Application/Source/KeyboardTranslator.h"
#include "Framework/Application/Source/KeyboardX11.h"
#include "Framework/Application/Test/ApplicationTestEnvironment.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
  typedef TKeyboardKey K;

  class TKeyboardTranslatorTest : public ::testing::Test
  {
  protected:
    void SetUp() override
    {
      gStartTestKeyboard();
    }

    void TearDown() override
    {
      gStopTestKeyboard();
    }

    TKeyboardTranslator* Translator() const { return TKeyboardTranslator::SInstance(); }

    // The key starts with a scan code, a modifier and a character already set, so a FromString
    // that left one of them untouched would show up as a wrong value in the tests.
    static K SParse(const char* pText)
    {
      K Key(K::kKeyA, K::kMeta, u'x');
      Key.FromString(TString(pText, TString::kUtf8));
      return Key;
    }
  };
}

TEST_F(TKeyboardTranslatorTest, NamesOfTheUsLayout)
{
  // An ASSERT rather than an EXPECT, because the lines after it call through this pointer.
  ASSERT_NE(Translator(), nullptr);
  // 136 scan codes, three of them with a parse-only alias.
  EXPECT_EQ(Translator()->NumberOfNames(), 139);

  struct TCase
  {
    int mScanCode;
    const char* mpName;
  };
  const TCase kCases[] =
  {
    {K::kKey0, "0"}, {K::kKey5, "5"}, {K::kKeyA, "A"}, {K::kKeyS, "S"}, {K::kKeyZ, "Z"},
    {K::kKeyInsert, "Insert"}, {K::kKeyLAlt, "LAlt"}, {K::kKeyRAlt, "RAlt"},
    {K::kKeySemicolon, "Semicolon"}, {K::kKeyNumpad7, "Numpad7"}, {K::kKeyF19, "F19"},
    {K::kKeyWebBack, "WebBack"}, {K::kCharacterOnly, ""}, {K::kNoKey, ""},
  };
  for (const TCase& Case : kCases)
  {
    EXPECT_EQ(gUtf8(Translator()->ScanCodeName(Case.mScanCode)), Case.mpName) << Case.mScanCode;
  }
}

TEST_F(TKeyboardTranslatorTest, SavedTextForms)
{
  struct TCase
  {
    K mKey;
    const char* mpText;
  };
  // The words come out in the fixed order Shift, Alt, Control, Meta, however the flags were
  // combined: kControl | kShift gives "Shift + Control + S". A left modifier key drops all flags,
  // even kControl on kKeyLShift. A kCharacterOnly key is written as its character, so u'+' with
  // kControl ends in a second plus.
  const TCase kCases[] =
  {
    {K(K::kKeyS, K::kControl | K::kShift), "Shift + Control + S"},
    {K(K::kKeyF4, K::kAlt), "Alt + F4"},
    {K(K::kKeyQ, K::kShift | K::kAlt | K::kControl | K::kMeta),
      "Shift + Alt + Control + Meta + Q"},
    // Left modifier keys stand alone, right ones do not.
    {K(K::kKeyLShift, K::kShift | K::kControl), "LShift"},
    {K(K::kKeyRShift, K::kShift), "Shift + RShift"},
    {K(K::kCharacterOnly, K::kControl, u'+'), "Control + +"},
    {K(K::kKeyInsert), "Insert"},
    {K(K::kNoKey), ""},
  };
  for (const TCase& Case : kCases)
  {
    EXPECT_EQ(gUtf8(Case.mKey.ToString()), Case.mpText);
  }
}

TEST_F(TKeyboardTranslatorTest, ParsedTextForms)
{
  struct TCase
  {
    const char* mpText;
    int mScanCode;
    int mModifiers;
  };
  // Modifiers and key are judged separately. "Alt + NoSuchKey" keeps kAlt although no key is
  // found, and "Option + Command + Q" finds Q although neither word sets a flag. In "shift +
  // control + s" the lower-case words are not taken as modifiers, and no key is found either.
  const TCase kCases[] =
  {
    {"Shift + Control + S", K::kKeyS, K::kShift | K::kControl},
    // Names ignore case, modifier words do not.
    {"Shift + s", K::kKeyS, K::kShift},
    {"shift + control + s", K::kNoKey, 0},
    {"ESCAPE", K::kKeyEscape, 0},
    {"Option + Command + Q", K::kKeyQ, 0},
    {"WinKey + Meta + F1", K::kKeyF1, K::kMeta},
    {"HelpKey(Insert)", K::kKeyInsert, 0},
    {"LMenu", K::kKeyLAlt, 0},
    {"Alt + NoSuchKey", K::kNoKey, K::kAlt},
    {"Shift + ", K::kNoKey, K::kShift},
    {"", K::kNoKey, 0},
  };
  for (const TCase& Case : kCases)
  {
    SCOPED_TRACE(Case.mpText);
    const K Key = SParse(Case.mpText);
    EXPECT_EQ(Key.ScanCode(), Case.mScanCode);
    EXPECT_EQ(Key.Modifiers(), Case.mModifiers);
    // The u'x' put in by SParse has to be gone, also in the rows where no key is found.
    EXPECT_EQ(Key.StoredCharacter(), 0);
  }

  // An alias reads back under the name the key shows.
  EXPECT_EQ(gUtf8(SParse("HelpKey(Insert)").ToString()), "Insert");
  EXPECT_EQ(gUtf8(SParse("RMenu").ToString()), "RAlt");
}

TEST_F(TKeyboardTranslatorTest, EveryKeyReadsBackAsSaved)
{
  const int kModifierSets[] = {0, K::kShift, K::kControl | K::kAlt, 15};
  // This also demands that saved names are unique: if two scan codes shared a name, one of them
  // would read back as the other.
  for (int ScanCode = 1; ScanCode <= K::kLastScanCode; ++ScanCode)
  {
    for (int Modifiers : kModifierSets)
    {
      const K Key(ScanCode, Modifiers);
      const TString Text = Key.ToString();
      K Parsed;
      Parsed.FromString(Text);
      EXPECT_EQ(Parsed.ScanCode(), ScanCode) << gUtf8(Text);
      // Left modifier keys are saved without the flags.
      const bool LeftModifier = ScanCode >= K::kKeyLShift && ScanCode <= K::kKeyLMeta;
      // The range test relies on the scan codes from kKeyLShift to kKeyLMeta being exactly the
      // left modifier keys.
      EXPECT_EQ(Parsed.Modifiers(), LeftModifier ? 0 : Modifiers) << gUtf8(Text);
    }
  }
}

TEST_F(TKeyboardTranslatorTest, DisplayNames)
{
  struct TCase
  {
    K mKey;
    bool mWithModifiers;
    const char* mpName;
  };
  // Display names are shorter than saved ones ("Ins" for "Insert") and not unique: kKeyMinus and
  // kKeySubtract both show "-". Space, Period and Comma are spelled out, other punctuation shows
  // its character. A kCharacterOnly key follows the same style, so u',' gives "Comma" and u'q' is
  // shown as a capital.
  const TCase kCases[] =
  {
    {K(K::kKeyEscape, K::kControl), true, "Control + Esc"},
    {K(K::kKeyEscape, K::kControl), false, "Esc"},
    {K(K::kKeyBackslash, K::kShift), true, "Shift + \\"},
    {K(K::kKeyS, K::kControl | K::kAlt), true, "Alt + Control + S"},
    {K(K::kKeySpace), false, "Space"},
    {K(K::kKeyPeriod), false, "Period"},
    {K(K::kKeyComma), false, "Comma"},
    {K(K::kKeyMinus), false, "-"},
    {K(K::kKeySemicolon), false, ";"},
    {K(K::kKeyGrave), false, "`"},
    {K(K::kKeyPeakedBracket), false, "<"},
    {K(K::kKeyDelete), false, "Del"},
    {K(K::kKeyInsert), false, "Ins"},
    {K(K::kKeyReturn), false, "Return"},
    {K(K::kKeyDivide), false, "Div"},
    {K(K::kKeySubtract), false, "-"},
    {K(K::kKeyAdd), false, "+"},
    {K(K::kKeyF4, K::kAlt), true, "Alt + F4"},
    {K(K::kCharacterOnly, 0, u','), false, "Comma"},
    {K(K::kCharacterOnly, K::kShift, u'q'), true, "Shift + Q"},
    // The keypad: digits by their digit, the others by fixed texts.
    {K(K::kKeyNumpad0), false, "Numpad 0"},
    {K(K::kKeyNumpad7, K::kControl), true, "Control + Numpad 7"},
    {K(K::kKeyNumpadMinus), false, "Numpad -"},
    {K(K::kKeyNumpadPlus), false, "Numpad +"},
    {K(K::kKeyNumpadMultiply), false, "Numpad *"},
    {K(K::kKeyNumpadDivide), false, "Numpad /"},
    {K(K::kKeyNumpadEqual), false, "Numpad ="},
    {K(K::kKeyNumpadComma), false, "Numpad ,"},
    {K(K::kKeyNumpadLock), false, "Numpad Lock"},
    {K(K::kKeyNumpadEnter), false, "Numpad Enter"},
    {K(K::kNoKey), true, ""},
  };
  for (const TCase& Case : kCases)
  {
    EXPECT_EQ(gUtf8(Case.mKey.DisplayName(Case.mWithModifiers)), Case.mpName)
      << Case.mKey.ScanCode();
  }
}

TEST_F(TKeyboardTranslatorTest, ScanCodesForTypedCharacters)
{
  struct TCase
  {
    TUnicodeChar mCharacter;
    int mScanCode;
  };
  // Digits are found, and letters in either case: u's' and u'S' both give kKeyS. Comma and space
  // yield kNoKey even though both have keys of their own.
  const TCase kCases[] =
  {
    {u'0', K::kKey0}, {u'7', K::kKey7}, {u's', K::kKeyS}, {u'S', K::kKeyS},
    {u'm', K::kKeyM}, {u',', K::kNoKey}, {u' ', K::kNoKey}, {u'\u00e9', K::kNoKey},
  };
  for (const TCase& Case : kCases)
  {
    EXPECT_EQ(Translator()->ScanCodeForCharacter(Case.mCharacter), Case.mScanCode)
      << (int)Case.mCharacter;
  }
}

TEST_F(TKeyboardTranslatorTest, ModifierTexts)
{
  EXPECT_EQ(gUtf8(Translator()->ModifierText(0)), "");
  // The text ends in " + " so that a key name can be appended directly.
  EXPECT_EQ(gUtf8(Translator()->ModifierText(K::kMeta | K::kControl | K::kAlt | K::kShift)),
    "Shift + Alt + Control + Meta + ");
  // The words are picked out wherever they stand; the stray x and y do not disturb the result.
  EXPECT_EQ(Translator()->ModifierFlagsForText(TString("x Meta + y Alt + ")),
    K::kMeta | K::kAlt);
  EXPECT_EQ(Translator()->ModifierFlagsForText(TString()), 0);
}

TEST_F(TKeyboardTranslatorTest, LanguageChangeRebuildsAndPassesTheEventOn)
{
  const TPtr<TApplicationEvent> pEvent(new TKeyboardLanguageChangedEvent());
  // True means the event goes on to later listeners.
  EXPECT_TRUE(Translator()->HandleEvent(pEvent));
  // The rebuilt table must have the same size as the first one, with no names lost or added.
  EXPECT_EQ(Translator()->NumberOfNames(), 139);
  EXPECT_EQ(gUtf8(Translator()->ScanCodeName(K::kKeyY)), "Y");
  EXPECT_EQ(Translator()->HandledEventTypes(), TApplicationEvent::kGenericEvent);
}

TEST_F(TKeyboardTranslatorTest, WithoutATranslatorKeysHaveNoText)
{
  // TearDown still calls gStopTestKeyboard after this, so that call has to cope with a translator
  // that is already gone.
  gDestroyKeyboardTranslator();
  EXPECT_EQ(gUtf8(K(K::kKeyS, K::kShift).ToString()), "");
  EXPECT_EQ(gUtf8(K(K::kKeyS).DisplayName(true)), "");
  // Parsing still resets the key: the results are kNoKey and 0, not the kKeyA and kMeta that
  // SParse started from.
  const K Parsed = SParse("Shift + S");
  EXPECT_EQ(Parsed.ScanCode(), K::kNoKey);
  EXPECT_EQ(Parsed.Modifiers(), 0);
}
