// GoogleTest comes before Xlib, whose macros (None, Bool) it would not survive.
#include <gtest/gtest.h>

#include "Framework/Application/Source/Application.h"
#include "Framework/Application/Source/KeyboardX11.h"
#include "Framework/Application/Source/XAtomsX11.h"
#include "Framework/Application/Test/ApplicationTestEnvironment.h"
#include "Framework/Graphics/Source/XDisplayX11.h"

// These tests run without an X server: the X parts give their empty answers,
// and key characters come from the built-in US table so that key names
// still read back.
TEST(TX11WithoutDisplayTest, XPartsGiveEmptyAnswers)
{
  ASSERT_EQ(gXDisplay(), nullptr);
  gX11InitKeyboardMappings();

  EXPECT_EQ(gX11KeycodeToScanCode(24), -1);
  EXPECT_EQ(gX11KeycodeToScanCode(9), -1);
  EXPECT_EQ(gX11PressedModifiers(), 0);
  EXPECT_FALSE(gX11IsModifierPressed(TKeyboardKey::kShift));
  TKeyboardState State;
  TApplication::KeyboardState(State);
  EXPECT_TRUE(State.PressedKeys().IsEmpty());

  // No input method: the key code goes on as it came.
  XEvent Event = {};
  Event.xkey.type = KeyPress;
  Event.xkey.keycode = 38;
  int Keycode = -1;
  EXPECT_TRUE(gX11FilterKeyEvent(&Event, Keycode));
  EXPECT_EQ(Keycode, 38);
  EXPECT_EQ(TKeyboardKey(TKeyboardKey::kKeyA, TKeyboardKey::kShift).Character(false), u'A');
  gX11ExitKeyboard();

  gInitXAtoms();
  for (const TXAtomEntry& Entry : gXAtomEntries)
  {
    EXPECT_EQ(*Entry.mpAtom, 0u) << Entry.mpName;
  }
  gExitWindowIcons();
  EXPECT_EQ(gWindowIconData, nullptr);
}
