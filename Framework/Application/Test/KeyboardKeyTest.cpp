/*
 * Checks keys, the set of held keys, the keyboard event and the X11 keysym tables, mainly by
 * running tables of cases through the query methods. Held keys are simulated by filling a
 * TKeyboardState, so no real key press is needed. The results depend on two pieces of shared
 * state: the key mappings, which SetUp initialises before a test, and the query that tells whether
 * the right-hand modifiers are ordinary keys, which a test may install and TearDown takes out
 * again.
 */
#include "Framework/Application/Source/KeyboardEvent.h"
#include "Framework/Application/Source/KeyboardKey.h"
#include "Framework/Application/Source/KeyboardX11.h"
#include "Framework/Application/Test/ApplicationTestEnvironment.h"

#include "Framework/Document/Source/Observer.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
  typedef TKeyboardKey K;

  // Counts the will-change and changed messages of the keys it observes.
  class TKeyObserver : public TObserver
  {
  public:
    TKeyObserver() : TObserver(TThreadManager::kGui) { }

    // Drops other messages, so that the log can be compared exactly with one will-change and one
    // changed.
    void OnNotify(TObservable*, int Message)
    {
      if (Message == TObservable::kWillChange || Message == TObservable::kChanged)
      {
        mMessages.push_back(Message);
      }
    }

    std::vector<int> mMessages;
  };

  // The installed query is a plain function that carries no data, so the answer it gives is kept
  // here.
  bool sRightSideModifiersAreMappable = false;

  bool SRightSideModifiersAreMappable()
  {
    return sRightSideModifiersAreMappable;
  }

  class TKeyboardKeyTest : public ::testing::Test
  {
  protected:
    void SetUp() override { gX11InitKeyboardMappings(); }

    void TearDown() override
    {
      // The query is global. Left installed, it would go on answering in tests that expect the
      // behaviour without one.
      gSetRightSideModifiersQuery(nullptr);
      sRightSideModifiersAreMappable = false;
    }

    // The graphics preferences' switch as the keys see it.
    void SetRightSideModifiersMappable(bool Mappable)
    {
      // The query is installed for false as well. That is not the same as having none, and the
      // right-side test checks that both give Shift for the right Shift key.
      gSetRightSideModifiersQuery(SRightSideModifiersAreMappable);
      sRightSideModifiersAreMappable = Mappable;
    }

    static int SFlagsOf(std::initializer_list<int> HeldKeys)
    {
      TKeyboardState State;
      for (int ScanCode : HeldKeys)
      {
        // The second argument tells whether the key is up, so false presses it.
        State.SetKeyState(ScanCode, false);
      }
      return State.ModifierFlags();
    }
  };
}

TEST_F(TKeyboardKeyTest, EqualityIgnoresTheCharacterButAssignmentNotifiesEveryChange)
{
  // Equality looks at the scan code and the modifiers, so Shift+A equals Shift+A whether it stores
  // a or x.
  K Key(K::kKeyA, K::kShift, u'a');
  const K OtherCharacter(K::kKeyA, K::kShift, u'x');
  EXPECT_TRUE(Key == OtherCharacter);
  EXPECT_FALSE(Key != OtherCharacter);
  EXPECT_TRUE(Key != K(K::kKeyA, K::kControl, u'a'));
  EXPECT_TRUE(Key != K(K::kKeyB, K::kShift, u'a'));

  const TPtr<TKeyObserver> pObserver(new TKeyObserver());
  Key.AddObserver(TObservable::TObserverCallback(pObserver.Object(), &TKeyObserver::OnNotify));

  // First an equal value with the same character, then the key itself: neither may notify.
  Key = K(K::kKeyA, K::kShift, u'a');
  Key = Key;
  EXPECT_TRUE(pObserver->mMessages.empty());

  // Old and new key compare equal here, yet the stored character goes from a to x, so both
  // messages must come. An assignment that skipped equal keys would lose the new character.
  Key = OtherCharacter;
  EXPECT_EQ(pObserver->mMessages, (std::vector<int>{TObservable::kWillChange, TObservable::kChanged}));
  EXPECT_EQ(Key.StoredCharacter(), u'x');

  // A copy is a fresh observable.
  const K Copy(Key);
  EXPECT_EQ(Copy.NumberOfObservers(), 0);
  EXPECT_EQ(Copy.StoredCharacter(), u'x');
  // pObserver is declared after Key and is therefore destroyed before it, so the key lets go of it
  // here.
  Key.RemoveObserver(pObserver.Object());

  const K None;
  EXPECT_EQ(None.ScanCode(), K::kNoKey);
  EXPECT_EQ(None.Modifiers(), 0);
  EXPECT_EQ(None.StoredCharacter(), 0);
  // A key without a character stores 0, which XML does not allow in text.
  EXPECT_FALSE(None.TextIsXmlSafe());
}

TEST_F(TKeyboardKeyTest, RightSideModifiersCountUnlessThePreferenceMakesThemMappable)
{
  EXPECT_EQ(SFlagsOf({K::kKeyRShift}), K::kShift);
  EXPECT_TRUE(K(K::kKeyRShift).IsModifierKey());
  EXPECT_EQ(SFlagsOf({K::kKeyRControl, K::kKeyRMeta}), K::kControl | K::kMeta);

  // The right-hand keys now lose their modifier role and the left-hand ones keep it: left Shift
  // with right Alt gives Shift alone.
  SetRightSideModifiersMappable(true);
  EXPECT_EQ(SFlagsOf({K::kKeyRShift}), 0);
  EXPECT_FALSE(K(K::kKeyRShift).IsModifierKey());
  EXPECT_TRUE(K(K::kKeyLShift).IsModifierKey());
  EXPECT_EQ(SFlagsOf({K::kKeyLShift, K::kKeyRAlt}), K::kShift);

  SetRightSideModifiersMappable(false);
  EXPECT_EQ(SFlagsOf({K::kKeyRShift}), K::kShift);
}

TEST_F(TKeyboardKeyTest, ModifierFlagsOfHeldKeys)
{
  struct TCase
  {
    std::initializer_list<int> mHeld;
    bool mRightSideMappable;
    int mFlags;
  };
  // Right Alt takes Control away in both of its rows. With the preference off it adds Alt, which
  // leaves Alt; with it on it adds nothing, which leaves 0. Left Alt has no such effect, so
  // Control and Alt stay together. An ordinary key such as A adds no flag.
  const TCase kCases[] =
  {
    {{}, false, 0},
    {{K::kKeyLControl}, false, K::kControl},
    // AltGr: Control with right Alt is Alt only, whatever the preference.
    {{K::kKeyLControl, K::kKeyRAlt}, false, K::kAlt},
    {{K::kKeyLControl, K::kKeyRAlt}, true, 0},
    {{K::kKeyLControl, K::kKeyLAlt}, false, K::kControl | K::kAlt},
    {{K::kKeyLShift, K::kKeyLAlt, K::kKeyLMeta, K::kKeyA}, false,
      K::kShift | K::kAlt | K::kMeta},
  };

  for (const TCase& Case : kCases)
  {
    SetRightSideModifiersMappable(Case.mRightSideMappable);
    EXPECT_EQ(SFlagsOf(Case.mHeld), Case.mFlags);
  }
}

TEST_F(TKeyboardKeyTest, KeyGroups)
{
  struct TCase
  {
    K mKey;
    bool mNavigation;
    bool mShiftedNavigation;
    bool mNumeric;
    bool mCharacterScanCode;
  };
  // Shifted navigation needs Shift, allows Alt with it and excludes Control; Tab is left out
  // although it is a navigation key. Similar keys can differ in the numeric group: the comma key
  // is out and the keypad comma in, the minus key is out and kKeySubtract in. kNoKey passes as a
  // character scan code, so a true IsCharacterScanCode() does not prove that there is a key.
  const TCase kCases[] =
  {
    {K(K::kKeyUp, K::kShift), true, true, false, false},
    {K(K::kKeyEnd, K::kShift | K::kAlt), true, true, false, false},
    {K(K::kKeyTab, K::kShift), true, false, false, false},
    {K(K::kKeyUp, K::kShift | K::kControl), true, false, false, false},
    {K(K::kKeyUp), true, false, false, false},
    {K(K::kKeyReturn, K::kShift), false, false, false, false},
    {K(K::kCharacterOnly, 0, u','), false, false, true, true},
    {K(K::kCharacterOnly, 0, u'7'), false, false, true, true},
    {K(K::kCharacterOnly, 0, u'a'), false, false, false, true},
    {K(K::kKeyComma), false, false, false, true},
    {K(K::kKeyMinus), false, false, false, true},
    {K(K::kKeyNumpadEqual), false, false, false, true},
    {K(K::kKeyNumpadComma), false, false, true, true},
    {K(K::kKeyPeriod), false, false, true, true},
    {K(K::kKey0), false, false, true, true},
    {K(K::kKeyNumpad9), false, false, true, true},
    {K(K::kKeySubtract), false, false, true, true},
    {K(K::kKeyNumpadLock), false, false, false, false},
    {K(K::kNoKey), false, false, false, true},
  };

  for (size_t i = 0; i < sizeof(kCases) / sizeof(kCases[0]); ++i)
  {
    const TCase& Case = kCases[i];
    SCOPED_TRACE(i);
    EXPECT_EQ(Case.mKey.IsNavigationKey(), Case.mNavigation);
    EXPECT_EQ(Case.mKey.IsShiftedNavigationKey(), Case.mShiftedNavigation);
    EXPECT_EQ(Case.mKey.IsNumericKey(), Case.mNumeric);
    EXPECT_EQ(Case.mKey.IsCharacterScanCode(), Case.mCharacterScanCode);
  }
}

TEST_F(TKeyboardKeyTest, CharactersOfTheBuiltInUsLayout)
{
  struct TCase
  {
    K mKey;
    // Expected from Character(true), which leaves the modifiers out; the next field is for
    // Character(false), which applies them. Shift+S gives s and then S.
    TUnicodeChar mAlone;
    TUnicodeChar mWithModifiers;
    bool mCharacterKey;
  };
  // Having a character does not make a character key: Return gives a carriage return and Shift
  // with keypad 7 gives 7, yet both rows expect false. A character-only key returns what it
  // stores, so q stays q under Shift.
  const TCase kCases[] =
  {
    {K(K::kKeyS), u's', u's', true},
    {K(K::kKeyS, K::kShift), u's', u'S', true},
    {K(K::kKey1, K::kShift), u'1', u'!', true},
    {K(K::kKeySpace), u' ', u' ', true},
    {K(K::kKeyBackslash), u'\\', u'\\', true},
    {K(K::kKeyPeakedBracket), u'<', u'<', true},
    {K(K::kKeyNumpadMinus), u'-', u'-', true},
    // Keypad digits are named by their keysyms without Num Lock.
    {K(K::kKeyNumpad7), 0, 0, false},
    {K(K::kKeyNumpad7, K::kShift), 0, u'7', false},
    // No X key produces these.
    {K(K::kKeyDivide), 0, 0, false},
    {K(K::kKeySubtract), 0, 0, false},
    {K(K::kKeyUp), 0, 0, false},
    {K(K::kKeyReturn), u'\r', u'\r', false},
    {K(K::kCharacterOnly, K::kShift, u'q'), u'q', u'q', true},
    {K(K::kNoKey), 0, 0, false},
  };

  for (size_t i = 0; i < sizeof(kCases) / sizeof(kCases[0]); ++i)
  {
    const TCase& Case = kCases[i];
    SCOPED_TRACE(i);
    EXPECT_EQ(Case.mKey.Character(true), Case.mAlone);
    EXPECT_EQ(Case.mKey.Character(false), Case.mWithModifiers);
    EXPECT_EQ(Case.mKey.IsCharacterKey(), Case.mCharacterKey);
    // No modifier is held.
    EXPECT_EQ(Case.mKey.TypedCharacter(), Case.mKey.ScanCode() == K::kCharacterOnly ?
      Case.mKey.StoredCharacter() : Case.mAlone);
  }
}

TEST_F(TKeyboardKeyTest, KeyboardStateHoldsKeysAndComparesUpDownOnly)
{
  TKeyboardState Empty;
  EXPECT_TRUE(Empty.PressedKeys().IsEmpty());
  EXPECT_EQ(Empty.ModifierFlags(), 0);

  TKeyboardState State;
  State.SetKeyState(K::kKeyQ, false);
  State.SetKeyState(K::kKeyLShift, false);
  // kNoKey and kNumberOfScanCodes must be ignored and not stored: the list of pressed keys below
  // still has 2 entries.
  State.SetKeyState(K::kNoKey, false);
  State.SetKeyState(K::kNumberOfScanCodes, false);
  EXPECT_TRUE(State.IsKeyDown(K::kKeyQ));
  EXPECT_FALSE(State.IsKeyDown(K::kKeyW));
  EXPECT_TRUE(State != Empty);

  TList<TKeyboardKey::TScanCode> Pressed = State.PressedKeys();
  ASSERT_EQ(Pressed.Size(), 2);
  EXPECT_TRUE(Pressed.Contains(K::kKeyQ));
  EXPECT_TRUE(Pressed.Contains(K::kKeyLShift));

  // Released keys must leave no trace, or the state would not equal an empty one again.
  State.SetKeyState(K::kKeyQ, true);
  State.SetKeyState(K::kKeyLShift, true);
  EXPECT_FALSE(State != Empty);

  State.SetKeyState(K::kKeyQ, false);
  State.Reset();
  EXPECT_TRUE(State == Empty);
}

TEST_F(TKeyboardKeyTest, KeyboardEventCarriesItsKey)
{
  // The checks below pin kKeyUp to the value 1 and expect an empty weak pointer to read back as a
  // null window.
  const TPtr<TKeyboardEvent> pEvent(
    new TKeyboardEvent(K(K::kKeyS, K::kControl), TKeyboardEvent::kKeyUp, true, TWeakPtr<TWindow>()));
  EXPECT_EQ(pEvent->Kind(), TApplicationEvent::kKeyboardEvent);
  EXPECT_TRUE(pEvent->Key() == K(K::kKeyS, K::kControl));
  EXPECT_EQ(pEvent->Type(), 1);
  EXPECT_TRUE(pEvent->IsAutoRepeat());
  EXPECT_EQ(pEvent->Window(), nullptr);
}

TEST_F(TKeyboardKeyTest, KeysymTablesOfTheX11Layer)
{
  // Both directions for the table's pairs, one direction for the extras.
  struct TCase
  {
    int mScanCode;
    int mKeysym;
  };
  const TCase kPairs[] =
  {
    {K::kKey0, 0x30}, {K::kKey9, 0x39}, {K::kKeyA, 0x61}, {K::kKeyZ, 0x7A},
    {K::kKeyPeakedBracket, 0x3C}, {K::kKeyDivide, 0xF7}, {K::kKeyMultiply, 0xD7},
    {K::kKeyNumpad0, 0xFF9E}, {K::kKeyNumpad7, 0xFF95}, {K::kKeyNumpadComma, 0xFF9F},
    {K::kKeyF15, 0xFFCC}, {K::kKeyApps, 0xFF5D}, {K::kKeyLMeta, 0xFFE7},
    {K::kKeyPause, 0xFF13},
  };
  // A pair has to hold in both directions: kKeyA leads to 0x61, the code of a lower-case a, and
  // 0x61 leads back to kKeyA.
  for (const TCase& Pair : kPairs)
  {
    EXPECT_EQ(gScanCodeToKeysym[Pair.mScanCode], Pair.mKeysym) << Pair.mScanCode;
    EXPECT_EQ(gKeysymToScanCode[Pair.mKeysym], Pair.mScanCode) << Pair.mKeysym;
  }
  // Several keysyms can share a scan code, but the way back gives only one: 0xFF67 leads to
  // kKeyApps, which leads to 0xFF5D in the pairs above.
  EXPECT_EQ(gKeysymToScanCode[0xFF67], K::kKeyApps);
  EXPECT_EQ(gKeysymToScanCode[0xFE08], K::kKeyLAlt);
  EXPECT_EQ(gKeysymToScanCode[0xFE0A], K::kKeyLAlt);
  EXPECT_EQ(gScanCodeToKeysym[K::kKeyLAlt], 0xFFE9);

  // Entries without a partner hold -1 in both tables, so a result has to be checked before it
  // serves as an index into the other one.
  for (int ScanCode : {50, 52, 70, 87, 90, 117, 121, 123, 136})
  {
    EXPECT_EQ(gScanCodeToKeysym[ScanCode], -1) << ScanCode;
  }
  EXPECT_EQ(gKeysymToScanCode[0xFFEB], -1);

  // The built-in table: key code 24 is q, 29 is y, 66 Caps Lock.
  EXPECT_EQ(gDefaultKeycodeTable[24 - 8][0], 0x71u);
  // X key codes start at 8, so the row is the key code minus 8: key code 29 is row 21, whose first
  // column holds 0x79, a lower-case y.
  EXPECT_EQ(gDefaultKeycodeTable[29 - 8][0], 0x79u);
  EXPECT_EQ(gDefaultKeycodeTable[66 - 8][0], 0xFFE5u);
  EXPECT_EQ(gDefaultKeycodeTable[135 - 8][0], 0xFF67u);
  // An empty entry is 0 in this table, unlike the -1 of the two tables above.
  EXPECT_EQ(gDefaultKeycodeTable[143 - 8][0], 0u);
}

TEST_F(TKeyboardKeyTest, ModifierMasksAndFlags)
{
  // The masks come in the order Shift, Control, Alt, Meta, and the array needs room for all four.
  unsigned int Masks[4] = {};
  gX11ModifierMasks(Masks);
  EXPECT_EQ(Masks[0], 1u);
  EXPECT_EQ(Masks[1], 4u);
  EXPECT_EQ(Masks[2], 8u);
  EXPECT_EQ(Masks[3], 64u);

  EXPECT_EQ(gX11ModifierStateToFlags(0), 0);
  // The four masks together make 77 and give all four flags. In the next check 2, 16 and 4 make
  // 22, of which only the 4 counts.
  EXPECT_EQ(gX11ModifierStateToFlags(1 | 4 | 8 | 64), K::kShift | K::kControl | K::kAlt | K::kMeta);
  // Lock (2) and Num Lock (16) are no modifiers of keys.
  EXPECT_EQ(gX11ModifierStateToFlags(2 | 16 | 4), K::kControl);
}
