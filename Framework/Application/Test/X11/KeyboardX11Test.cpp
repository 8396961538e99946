#include "Framework/Application/Test/X11/ApplicationX11TestSupport.h"

#include "Framework/Application/Source/Application.h"
#include "Framework/Application/Source/ApplicationEventQueue.h"
#include "Framework/Application/Source/KeyboardTranslator.h"
#include "Framework/Application/Source/KeyboardX11.h"

#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <clocale>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <string>
#include <vector>

// Every locale switch of the process, Xlib's included, passes through here:
// the categories that were set (a query with a null name is not recorded).
namespace
{
  std::vector<int> sSwitchedLocaleCategories;
}

extern "C" char* setlocale(int Category, const char* pLocale)
{
  typedef char* (*TSetLocale)(int, const char*);
  static const TSetLocale spNext = reinterpret_cast<TSetLocale>(::dlsym(RTLD_NEXT, "setlocale"));
  if (pLocale)
  {
    sSwitchedLocaleCategories.push_back(Category);
  }
  return spNext(Category, pLocale);
}

namespace
{
  typedef TKeyboardKey K;

  class TKeyboardX11Test : public ::testing::Test
  {
  protected:
    void SetUp() override
    {
      ASSERT_NE(gXDisplay(), nullptr);
      // The user's locale: UTF-8 characters, German numbers. The process
      // itself stays in the C locale, as a host that never set one.
      ::unsetenv("LC_ALL");
      ::unsetenv("LANG");
      ::setenv("LC_CTYPE", "C.UTF-8", 1);
      ::setenv("LC_NUMERIC", "de_DE.UTF-8", 1);

      ASSERT_TRUE(SSetKeyboardLayout({ "-layout", "us", "-option", "" }));
      gStartTestKeyboard();
    }

    void TearDown() override
    {
      gStopTestKeyboard();
      EXPECT_TRUE(SSetKeyboardLayout({ "-layout", "us", "-option", "" }));
    }

    // The translator names keys after the layout it was built under.
    static void SRebuildTranslator()
    {
      gDestroyKeyboardTranslator();
      gCreateKeyboardTranslator();
    }

    static std::string SName(int ScanCode)
    {
      return gUtf8(TKeyboardTranslator::SInstance()->ScanCodeName(ScanCode));
    }
  };
}

// -------------------------------------------------------------------------------------------------

TEST_F(TKeyboardX11Test, ReadsKeyCodeRangeAndModifierMasksFromTheServer)
{
  int MinKeycode = 0, MaxKeycode = 0;
  ::XDisplayKeycodes(gXDisplay(), &MinKeycode, &MaxKeycode);
  EXPECT_EQ(gMinKeycode, MinKeycode);
  EXPECT_EQ(gMaxKeycode, MaxKeycode);

  // Alt_L leads the Mod1 row; no row starts with Meta, so Meta is Mod4.
  EXPECT_EQ(gAltModifierMask, 8u);
  EXPECT_EQ(gMetaModifierMask, 64u);
  EXPECT_EQ(gX11ModifierStateToFlags(Mod1Mask | ShiftMask), K::kAlt | K::kShift);
  EXPECT_EQ(gX11ModifierStateToFlags(Mod4Mask | ControlMask), K::kMeta | K::kControl);
}

TEST_F(TKeyboardX11Test, KeysArePlacedByPositionUnderEveryLayout)
{
  struct TCase
  {
    const char* mLayout;
    int mKeycode;
    int mScanCode;
    TUnicodeChar mCharacter; // what the scan code types without modifiers
  };
  const TCase kCases[] =
  {
    { "us", 24, K::kKeyQ, u'q' },
    { "de", 24, K::kKeyQ, u'q' },
    { "us", 29, K::kKeyY, u'y' },
    // The German key right of T prints z, yet stays the Y key.
    { "de", 29, K::kKeyY, u'z' },
    { "fr", 24, K::kKeyQ, u'a' },
  };
  for (const TCase& Case : kCases)
  {
    SCOPED_TRACE(std::string(Case.mLayout) + " key code " + std::to_string(Case.mKeycode));
    ASSERT_TRUE(SSetKeyboardLayout({ "-layout", Case.mLayout }));
    EXPECT_EQ(gX11KeycodeToScanCode(Case.mKeycode), Case.mScanCode);
    EXPECT_EQ(K(Case.mScanCode).Character(true), Case.mCharacter);
  }
}

TEST_F(TKeyboardX11Test, SpecialKeysAreFoundByKeysym)
{
  struct TCase
  {
    KeySym mKeysym;
    int mScanCode;
  };
  const TCase kCases[] =
  {
    { XK_Escape, K::kKeyEscape }, { XK_Return, K::kKeyReturn }, { XK_space, K::kKeySpace },
    { XK_Left, K::kKeyLeft }, { XK_Delete, K::kKeyDelete }, { XK_F1, K::kKeyF1 },
    { XK_F12, K::kKeyF12 }, { XK_Shift_R, K::kKeyRShift }, { XK_Control_L, K::kKeyLControl },
    { XK_Alt_L, K::kKeyLAlt }, { XK_KP_Enter, K::kKeyNumpadEnter },
    { XK_KP_Add, K::kKeyNumpadPlus },
    // No scan code for the Super keys: the dispatch drops them.
    { XK_Super_L, -1 }, { XK_Super_R, -1 },
  };
  for (const TCase& Case : kCases)
  {
    SCOPED_TRACE(::XKeysymToString(Case.mKeysym));
    const int Keycode = SKeycodeOf(Case.mKeysym);
    ASSERT_NE(Keycode, 0);
    EXPECT_EQ(gX11KeycodeToScanCode(Keycode), Case.mScanCode);
  }
  EXPECT_EQ(gX11KeycodeToScanCode(0), -1);
}

TEST_F(TKeyboardX11Test, KeypadDigitsGiveTheirScanCodesWithAndWithoutNumLock)
{
  // The keypad keys by the keysyms they type without Num Lock.
  const KeySym kKeypad[10] = { XK_KP_Insert, XK_KP_End, XK_KP_Down, XK_KP_Next, XK_KP_Left,
    XK_KP_Begin, XK_KP_Right, XK_KP_Home, XK_KP_Up, XK_KP_Prior };
  Display* pDisplay = gXDisplay();
  const unsigned int NumLockMask = ::XkbKeysymToModifiers(pDisplay, XK_Num_Lock);
  ASSERT_NE(NumLockMask, 0u);

  for (bool NumLock : { false, true })
  {
    ::XkbLockModifiers(pDisplay, XkbUseCoreKbd, NumLockMask, NumLock ? NumLockMask : 0);
    ::XSync(pDisplay, False);
    for (int Digit = 0; Digit < 10; ++Digit)
    {
      SCOPED_TRACE("digit " + std::to_string(Digit) + (NumLock ? " with" : " without") +
        " Num Lock");
      const int Keycode = SKeycodeOf(kKeypad[Digit]);
      ASSERT_NE(Keycode, 0);
      EXPECT_EQ(gX11KeycodeToScanCode(Keycode), K::kKeyNumpad0 + Digit);
    }
  }
  ::XkbLockModifiers(pDisplay, XkbUseCoreKbd, NumLockMask, 0);
  ::XSync(pDisplay, False);
}

TEST_F(TKeyboardX11Test, CapsLockMadeControlIsTheLeftControlKey)
{
  const int CapsLockKeycode = SKeycodeOf(XK_Caps_Lock);
  ASSERT_NE(CapsLockKeycode, 0);
  EXPECT_EQ(gX11KeycodeToScanCode(CapsLockKeycode), K::kKeyCapital);

  ASSERT_TRUE(SSetKeyboardLayout({ "-layout", "us", "-option", "ctrl:nocaps" }));
  gX11InitKeyboardMappings();
  EXPECT_EQ(gX11KeycodeToScanCode(CapsLockKeycode), K::kKeyLControl);
}

TEST_F(TKeyboardX11Test, ModifiedCharactersComeFromTheLayout)
{
  struct TCase
  {
    const char* mLayout;
    int mScanCode;
    int mModifiers;
    TUnicodeChar mCharacter;
  };
  const TCase kCases[] =
  {
    { "us", K::kKeyA, 0, u'a' },
    { "us", K::kKeyA, K::kShift, u'A' },
    { "us", K::kKey1, K::kShift, u'!' },
    { "de", K::kKey1, K::kShift, u'!' },
    { "de", K::kKey3, K::kShift, 0xA7 }, // the section sign, as UTF-8 in the user's locale
    { "fr", K::kKey1, 0, u'&' },
    { "us", K::kKeyReturn, 0, u'\r' },
  };
  for (const TCase& Case : kCases)
  {
    SCOPED_TRACE(std::string(Case.mLayout) + " scan code " + std::to_string(Case.mScanCode));
    ASSERT_TRUE(SSetKeyboardLayout({ "-layout", Case.mLayout }));
    // No input context exists yet, so the layout answers with the modifiers.
    EXPECT_EQ(K(Case.mScanCode, Case.mModifiers).Character(false), Case.mCharacter);
  }
}

TEST_F(TKeyboardX11Test, DeadAcuteThenEComposesThroughTheInputMethod)
{
  ASSERT_TRUE(SSetKeyboardLayout({ "-layout", "us", "-variant", "intl" }));
  const int DeadAcute = SKeycodeOf(XK_dead_acute);
  const int E = SKeycodeOf(XK_e);
  ASSERT_NE(DeadAcute, 0);
  TTestXWindow Window;
  Display* pDisplay = gXDisplay();

  // The dead key is consumed, yet its key code still makes a key event,
  // without a character.
  XEvent Event = Window.KeyEvent(KeyPress, DeadAcute);
  int Keycode = -1;
  EXPECT_TRUE(gX11FilterKeyEvent(&Event, Keycode));
  EXPECT_EQ(Keycode, DeadAcute);
  EXPECT_EQ(K(gX11KeycodeToScanCode(Keycode)).Character(false), 0);

  Event = Window.KeyEvent(KeyRelease, DeadAcute);
  EXPECT_TRUE(gX11FilterKeyEvent(&Event, Keycode));
  EXPECT_EQ(Keycode, DeadAcute);

  Event = Window.KeyEvent(KeyPress, E);
  EXPECT_TRUE(gX11FilterKeyEvent(&Event, Keycode));
  EXPECT_EQ(Keycode, E);
  EXPECT_EQ(K(K::kKeyE).Character(false), 0);

  // The input method hands the composed text back as a press with key code
  // 0, which counts under the last key.
  XEvent Committed;
  ASSERT_TRUE(::XCheckTypedWindowEvent(pDisplay, Window.XWindow(), KeyPress, &Committed));
  EXPECT_EQ(Committed.xkey.keycode, 0u);
  EXPECT_TRUE(gX11FilterKeyEvent(&Committed, Keycode));
  EXPECT_EQ(Keycode, E);
  const int ScanCode = gX11KeycodeToScanCode(Keycode);
  EXPECT_EQ(ScanCode, K::kKeyE);
  EXPECT_EQ(K(ScanCode).Character(false), u'\u00e9');
  // Without modifiers asked the key's own translation answers.
  EXPECT_EQ(K(ScanCode).Character(true), u'e');

  // A plain key press goes through unfiltered with its own text.
  Event = Window.KeyEvent(KeyPress, E, ShiftMask);
  EXPECT_TRUE(gX11FilterKeyEvent(&Event, Keycode));
  EXPECT_EQ(Keycode, E);
  EXPECT_EQ(K(K::kKeyE, K::kShift).Character(false), u'E');
}

TEST_F(TKeyboardX11Test, TheInputContextFollowsTheWindowAndTheExitReleasesIt)
{
  TTestXWindow First;
  TTestXWindow Second;
  int Keycode = -1;
  for (TTestXWindow* pWindow : { &First, &Second, &First })
  {
    XEvent Event = pWindow->KeyEvent(KeyPress, SKeycodeOf(XK_x));
    EXPECT_TRUE(gX11FilterKeyEvent(&Event, Keycode));
    EXPECT_EQ(K(K::kKeyX).Character(false), u'x');
  }
  gX11ExitKeyboard();
  // Without the context the layout answers again; a second exit is harmless.
  EXPECT_EQ(K(K::kKeyX, K::kShift).Character(false), u'X');
  gX11ExitKeyboard();
  EXPECT_EQ(SLogText().find("Error: Failed to create a I"), std::string::npos);
}

TEST_F(TKeyboardX11Test, OnlyTheCharacterTypeLocaleIsEverSwitched)
{
  ASSERT_TRUE(SSetKeyboardLayout({ "-layout", "de" }));
  TTestXWindow Window;
  sSwitchedLocaleCategories.clear();

  int Keycode = -1;
  XEvent Event = Window.KeyEvent(KeyPress, SKeycodeOf(XK_adiaeresis));
  EXPECT_TRUE(gX11FilterKeyEvent(&Event, Keycode));
  EXPECT_EQ(K(gX11KeycodeToScanCode(Keycode)).Character(false), 0xE4);
  EXPECT_EQ(K(K::kKeyY).Character(true), u'z');
  SRebuildTranslator();

  ASSERT_FALSE(sSwitchedLocaleCategories.empty());
  for (int Category : sSwitchedLocaleCategories)
  {
    EXPECT_EQ(Category, LC_CTYPE);
  }
  EXPECT_STREQ(std::setlocale(LC_NUMERIC, nullptr), "C");
  EXPECT_STREQ(std::setlocale(LC_CTYPE, nullptr), "C");
}

TEST_F(TKeyboardX11Test, LiveModifiersComeFromThePointerQuery)
{
  Display* pDisplay = gXDisplay();
  EXPECT_EQ(gX11PressedModifiers(), 0);
  EXPECT_EQ(TApplication::PressedModifiers(), 0);

  ::XkbLockModifiers(pDisplay, XkbUseCoreKbd, ShiftMask, ShiftMask);
  ::XSync(pDisplay, False);
  EXPECT_EQ(gX11PressedModifiers(), K::kShift);
  EXPECT_TRUE(gX11IsModifierPressed(K::kShift | K::kControl));
  EXPECT_FALSE(gX11IsModifierPressed(K::kControl));
  // TypedCharacter asks the layout with the modifiers held now.
  EXPECT_EQ(K(K::kKeyA).TypedCharacter(), u'A');

  ::XkbLockModifiers(pDisplay, XkbUseCoreKbd, ShiftMask, 0);
  ::XSync(pDisplay, False);
  EXPECT_EQ(gX11PressedModifiers(), 0);

  // No key is down on a server nobody types on.
  TKeyboardState State;
  TApplication::KeyboardState(State);
  EXPECT_TRUE(State.PressedKeys().IsEmpty());
  EXPECT_FALSE(TApplication::IsKeyPressed(K::kKeyA));
}

TEST_F(TKeyboardX11Test, HeldKeysComeFromTheServersKeyVector)
{
  Display* pDisplay = gXDisplay();
  int EventBase = 0, ErrorBase = 0, Major = 0, Minor = 0;
  ASSERT_TRUE(::XTestQueryExtension(pDisplay, &EventBase, &ErrorBase, &Major, &Minor));
  const int ShiftKeycode = SKeycodeOf(XK_Shift_L);
  const int AKeycode = SKeycodeOf(XK_a);

  ::XTestFakeKeyEvent(pDisplay, (unsigned int)ShiftKeycode, True, CurrentTime);
  ::XTestFakeKeyEvent(pDisplay, (unsigned int)AKeycode, True, CurrentTime);
  ::XSync(pDisplay, False);

  TKeyboardState State;
  TApplication::KeyboardState(State);
  EXPECT_EQ(State.PressedKeys().Size(), 2);
  EXPECT_TRUE(State.IsKeyDown(K::kKeyLShift));
  EXPECT_TRUE(State.IsKeyDown(K::kKeyA));
  EXPECT_TRUE(TApplication::IsKeyPressed(K::kKeyA));
  EXPECT_FALSE(TApplication::IsKeyPressed(K::kKeyB));
  EXPECT_EQ(TApplication::PressedModifiers(), K::kShift);

  ::XTestFakeKeyEvent(pDisplay, (unsigned int)AKeycode, False, CurrentTime);
  ::XTestFakeKeyEvent(pDisplay, (unsigned int)ShiftKeycode, False, CurrentTime);
  ::XSync(pDisplay, False);
  TApplication::KeyboardState(State);
  EXPECT_TRUE(State.PressedKeys().IsEmpty());
  EXPECT_EQ(TApplication::PressedModifiers(), 0);
}

TEST_F(TKeyboardX11Test, TranslatorNamesFollowTheLayout)
{
  ASSERT_TRUE(SSetKeyboardLayout({ "-layout", "de" }));
  SRebuildTranslator();
  EXPECT_EQ(SName(K::kKeyY), "Z");
  EXPECT_EQ(SName(K::kKeyZ), "Y");

  // The French layout types m at the US semicolon and a comma at the US M.
  ASSERT_TRUE(SSetKeyboardLayout({ "-layout", "fr" }));
  SRebuildTranslator();
  EXPECT_EQ(SName(K::kKeySemicolon), "M");
  EXPECT_EQ(SName(K::kKeyM), ",");
  struct TCase
  {
    const char* mText;
    int mScanCode;
    int mModifiers;
  };
  const TCase kCases[] =
  {
    { "M", K::kKeySemicolon, 0 },
    { ",", K::kKeyM, 0 },
    { "Control + M", K::kKeySemicolon, K::kControl },
    { "A", K::kKeyQ, 0 },
  };
  for (const TCase& Case : kCases)
  {
    SCOPED_TRACE(Case.mText);
    K Key;
    Key.FromString(TString(Case.mText, TString::kUtf8));
    EXPECT_EQ(Key.ScanCode(), Case.mScanCode);
    EXPECT_EQ(Key.Modifiers(), Case.mModifiers);
  }
  EXPECT_EQ(TKeyboardTranslator::SInstance()->ScanCodeForCharacter(u','), K::kKeyM);
  EXPECT_EQ(gUtf8(K(K::kKeyM, K::kShift).ToString()), "Shift + ,");
}
