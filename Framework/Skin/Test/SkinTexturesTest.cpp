/*
 * Loads texture sets made of stub files and checks what each group and shade receives: the class
 * of the texture, its path, its orientation flag and its tint. The fixture writes a plain set, one
 * with a variant file and one with a file missing, and the tests load them by name. Observer
 * counts on the two bevel values show textures attaching on load and detaching on reload and
 * release.
 */
#include "Framework/Skin/Source/SkinTextures.h"
#include "Framework/Skin/Test/SkinTestEnvironment.h"

#include "Framework/CoreTypes/Source/Exception.h"
#include "Framework/CoreTypes/Source/Log.h"
#include "Framework/Document/Source/Value.h"
#include "Framework/Graphics/Source/GraphicsInit.h"
#include "Framework/Graphics/Test/MemoryGraphPort.h"

#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <sstream>
#include <string>

namespace
{
  // Group and shade can both be read back from the colour: group 3, shade 2 gives (30, 200, 7).
  // The constant 7 keeps even group 0, shade 0 apart from the black expected of untinted textures.
  TColor STint(int Group, int ColorType)
  {
    return TColor(Group * 10, ColorType * 100, 7);
  }

  class TSkinTexturesTest : public ::testing::Test
  {
  protected:
    void SetUp() override
    {
      TSkinTestEnvironment::SMakeTextureSet("Default");
      TSkinTestEnvironment::SMakeTextureSet("Blue", { "PanelBlending.bmp" });
      TSkinTestEnvironment::SMakeTextureSet("Broken", {}, { "BodyTexture.bmp" });
    }

    void TearDown() override
    {
      // "Default" is left in place, as SetUp writes it anew before each test.
      TSkinTestEnvironment::SRemoveTextureSet("Blue");
      TSkinTestEnvironment::SRemoveTextureSet("Broken");
    }

    // As fixture members the bevel values outlive the TSkinTextures local to a test, whose
    // textures observe them.
    TObservableBaseType<float> mBodyBevel { 2.0f };
    TObservableBaseType<float> mButtonBevel { 3.0f };
  };
}

TEST_F(TSkinTexturesTest, ASetBuildsEveryGroupsClassFromItsFileAndTints)
{
  struct TCase
  {
    int mGroup;
    const char* mpFile;
    // 0 plain, 1 panel, 2 button, 3 round button
    int mKind;
    // What IsHorizontal must return: true for the slider and scroll bar groups with a V in their
    // names, false for the others.
    bool mHorizontalFlag;
    bool mBodyBevel;
  };
  const TCase kCases[] =
  {
    { TSkinTextures::kBody, "BodyTexture.bmp", 0, false, false },
    { TSkinTextures::kInnerBody, "InnerBodyTexture.bmp", 0, false, false },
    // the variant is preferred
    { TSkinTextures::kPanel, "PanelBlendingWin.bmp", 1, false, true },
    { TSkinTextures::kControlBar, "ControlBarBlending.bmp", 1, false, true },
    { TSkinTextures::kHSlider, "HSliderBlending.bmp", 1, false, false },
    { TSkinTextures::kVSlider, "VSliderBlending.bmp", 1, true, false },
    { TSkinTextures::kHScrollBar, "HScrollBarBlending.bmp", 1, false, false },
    { TSkinTextures::kVScrollBar, "VScrollBarBlending.bmp", 1, true, false },
    { TSkinTextures::kVScrollBarDim, "VScrollBarBlending.bmp", 1, true, false },
    { TSkinTextures::kHScrollBarDim, "HScrollBarBlending.bmp", 1, false, false },
    { TSkinTextures::kButton, "ButtonBlending.bmp", 2, false, false },
    { TSkinTextures::kPressedButton, "PressedButtonBlending.bmp", 2, false, false },
    { TSkinTextures::kSingleButton, "ButtonBlending.bmp", 2, false, false },
    { TSkinTextures::kSinglePressedButton, "PressedButtonBlending.bmp", 2, false, false },
    { TSkinTextures::kRoundButton, "RoundButtonBlending.bmp", 3, false, false },
    { TSkinTextures::kPressedRoundButton, "PressedRoundButtonBlending.bmp", 3, false, false },
  };

  TSkinTextures Textures;
  // Before the first Load a group answers with null.
  EXPECT_EQ(Textures.Texture(TSkinTextures::kBody, 0), nullptr);
  Textures.Load(TString("Blue"), &mBodyBevel, &mButtonBevel,
    TSkinTextures::TTintFunction(STint));
  EXPECT_EQ(gUtf8(Textures.SetName()), "Blue");

  std::set<TTexture*> Distinct;
  for (const TCase& Case : kCases)
  {
    SCOPED_TRACE(Case.mpFile);
    const int Shades = TSkinTextures::SIsTriple(Case.mGroup) ? 3 : 1;
    for (int Shade = 0; Shade < Shades; ++Shade)
    {
      TTexture* pTexture = Textures.Texture(Case.mGroup, Shade);
      ASSERT_NE(pTexture, nullptr);
      Distinct.insert(pTexture);
      EXPECT_EQ(gUtf8(pTexture->Path()),
        TSkinTestEnvironment::sResources + "Skin/Textures/Blue/" + Case.mpFile);
      TPanelTexture* pPanel = dynamic_cast<TPanelTexture*>(pTexture);
      // Kinds 2 and 3 must pass the cast to TPanelTexture too, while each must fail the cast to
      // the other's class.
      EXPECT_EQ(pPanel != nullptr, Case.mKind != 0);
      EXPECT_EQ(dynamic_cast<TButtonTexture*>(pTexture) != nullptr, Case.mKind == 2);
      EXPECT_EQ(dynamic_cast<TRoundButtonTexture*>(pTexture) != nullptr, Case.mKind == 3);
      if (pPanel)
      {
        EXPECT_EQ(pPanel->IsHorizontal(), Case.mHorizontalFlag);
      }
      // The single button textures are tinted by the drawing.
      EXPECT_EQ(pTexture->Color(), (Shades == 3) ? STint(Case.mGroup, Shade) : TColor(0, 0, 0));
    }
    // For a group with a single texture this compares shade 2 with shade 0, so a higher shade must
    // fall back to that one texture.
    EXPECT_EQ(Textures.Texture(Case.mGroup, 2), Textures.Texture(Case.mGroup, Shades - 1));
  }
  // Groups that read the same file, such as kVScrollBar and kVScrollBarDim, must still have
  // objects of their own, or the set would come out smaller.
  EXPECT_EQ((int)Distinct.size(), TSkinTextures::kNumberOfTextures);

  // Two triples follow the body's bevel amount, the 32 others the buttons'.
  EXPECT_EQ(mBodyBevel.NumberOfObservers(), 6);
  // Ten triples and the two single button textures: 10 * 3 + 2 = 32.
  EXPECT_EQ(mButtonBevel.NumberOfObservers(), 32);

  // A reload replaces every texture; the old ones stop observing.
  Textures.Load(TString("Default"), &mBodyBevel, &mButtonBevel,
    TSkinTextures::TTintFunction(STint));
  // Had the replaced textures stayed registered, the count would be 64.
  EXPECT_EQ(mButtonBevel.NumberOfObservers(), 32);
  Textures.Release();
  EXPECT_EQ(Textures.Texture(TSkinTextures::kPanel, 1), nullptr);
  EXPECT_EQ(mBodyBevel.NumberOfObservers(), 0);
}

TEST_F(TSkinTexturesTest, NoneAndIncompleteSetsGiveFlatTextures)
{
  // "Broken" has a folder lacking one file, while the fixture makes no folder for the other two
  // names.
  for (const char* pSet : { "None", "Broken", "Missing" })
  {
    SCOPED_TRACE(pSet);
    TSkinTextures Textures;
    // Both bevel values are null, so flat textures must come about with nothing to observe.
    Textures.Load(TString(pSet), nullptr, nullptr, TSkinTextures::TTintFunction(STint));
    for (int Group = 0; Group < TSkinTextures::kNumberOfGroups; ++Group)
    {
      TTexture* pTexture = Textures.Texture(Group, 1);
      EXPECT_NE(dynamic_cast<TVoidRecolorableTexture*>(pTexture), nullptr) << Group;
      EXPECT_TRUE(pTexture->Path().IsEmpty());
    }
    // Flat textures still take their colour from the tint function, here (STint's) blue part 7
    // included.
    EXPECT_EQ(Textures.Texture(TSkinTextures::kBody, 2)->Color(),
      STint(TSkinTextures::kBody, 2));
  }
}
