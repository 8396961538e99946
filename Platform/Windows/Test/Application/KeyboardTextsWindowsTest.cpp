/*
 * Checks the text form of keys in both directions: a key written as a string, and strings read
 * back into keys, including modifier names that carry a side. The fixture makes the event queue
 * first if there is none and then the translator, which the tests fetch through its singleton;
 * teardown takes the reverse order.
 */
#include "Framework/Application/Source/ApplicationEventQueue.h"
#include "Framework/Application/Source/KeyboardKey.h"
#include "Framework/Application/Source/KeyboardTranslator.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
  typedef TKeyboardKey K;

  class KeyboardTextsWindowsTest : public ::testing::Test
  {
  protected:
    void SetUp() override
    {
      // Remembers who made the queue, so that one that was there before the test survives
      // TearDown.
      mOwnQueue = !TSingleton<TApplicationEventQueue>::SInstance();
      if (mOwnQueue)
      {
        gCreateApplicationEventQueue();
      }
      gCreateKeyboardTranslator();
    }

    void TearDown() override
    {
      gDestroyKeyboardTranslator();
      if (mOwnQueue)
      {
        gDestroyApplicationEventQueue();
      }
    }

    bool mOwnQueue = false;
  };

  std::string SUtf8(const TString& Text)
  {
    return Text.StdCString(TString::kUtf8);
  }
}

TEST_F(KeyboardTextsWindowsTest, WindowsKeyIsNamedWinKey)
{
  const TKeyboardTranslator* pTranslator = TKeyboardTranslator::SInstance();
  ASSERT_NE(pTranslator, nullptr);
  EXPECT_EQ(SUtf8(pTranslator->ModifierText(K::kMeta)), "WinKey + ");

  const TKeyboardKey Key(K::kKeyS, K::kShift | K::kMeta);
  EXPECT_EQ(SUtf8(Key.ToString()), "Shift + WinKey + S");
  TKeyboardKey Parsed;
  // Round trip: the text just produced must give back scan code and modifiers together.
  Parsed.FromString(Key.ToString());
  EXPECT_EQ(Parsed, Key);
}

TEST_F(KeyboardTextsWindowsTest, SideModifierNamesParseToTheirKeys)
{
  struct TCase
  {
    const char* mpText;
    int mScanCode;
    int mModifiers;
  };
  const TCase Cases[] =
  {
    {"LShift + S", K::kKeyS, K::kShift},
    {"LAlt + F4", K::kKeyF4, K::kAlt},
    {"LControl + Q", K::kKeyQ, K::kControl},
    {"Shift + LControl + Tab", K::kKeyTab, K::kShift | K::kControl},
  };
  const TKeyboardTranslator* pTranslator = TKeyboardTranslator::SInstance();
  ASSERT_NE(pTranslator, nullptr);
  for (const TCase& Case : Cases)
  {
    SCOPED_TRACE(Case.mpText);
    // The lookup gets the whole text, so "LShift + S" must answer with S and not with the shift
    // key.
    EXPECT_EQ(pTranslator->ScanCodeForName(TString(Case.mpText)), Case.mScanCode);
    TKeyboardKey Parsed;
    Parsed.FromString(TString(Case.mpText));
    EXPECT_EQ(Parsed, TKeyboardKey(Case.mScanCode, Case.mModifiers));
  }
}
