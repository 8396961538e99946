/*
 * Tests the colour rules that work on the skin colours singleton: the gamma taken from the
 * contrast, the shading done with it and the mixing of two colours. The fixture creates the
 * singleton anew for each test, since gamma and skin colours are read from it at the time of the
 * call.
 */
#include "Framework/Skin/Source/SkinColorRules.h"
#include "Framework/Skin/Source/SkinColors.h"
#include "Framework/Skin/Test/SkinTestEnvironment.h"

#include <gtest/gtest.h>

namespace
{
  class TSkinColorRulesTest : public ::testing::Test
  {
  protected:
    void SetUp() override
    {
      // Without a hook the plain TSkinColors is made.
      TSkinColors::SSetCreateHook(nullptr);
      TSkinColors::SCreateSingleton();
      mpColors = TSingleton<TSkinColors>::SInstance();
    }

    void TearDown() override
    {
      TSingleton<TSkinColors>::SDestroy();
    }

    TSkinColors* mpColors = nullptr;
  };
}

TEST_F(TSkinColorRulesTest, GammaFollowsTheContrastWithinItsLimits)
{
  struct TCase { float mContrast; float mGamma; };
  // The gamma is 1.65 plus the contrast, kept within 0.2 and 3.0: contrast 1 gives 2.65, 5 would
  // give 6.65 and stops at 3.0, -1.45 just reaches 0.2.
  const TCase Cases[] = { { 0.0f, 1.65f }, { 5.0f, 3.0f }, { -5.0f, 0.2f }, { 1.0f, 2.65f },
    { -1.45f, 0.2f } };
  for (const TCase& Case : Cases)
  {
    mpColors->ContrastAdjustment().SetValue(Case.mContrast);
    EXPECT_NEAR(gSkinGamma(), Case.mGamma, 1e-6f) << Case.mContrast;
  }
}

TEST_F(TSkinColorRulesTest, ShadesUseTheSkinGamma)
{
  const TColor Body = gSkinColor(4);
  EXPECT_EQ(Body, TColor(196, 196, 196));

  for (const float Contrast : { 0.0f, 5.0f, -5.0f })
  {
    mpColors->ContrastAdjustment().SetValue(Contrast);
    for (const float Factor : { 0.25f, 0.6060606f, 1.4f })
    {
      TColor Expected(Body);
      Expected.AdjustBrightness(Factor, gSkinGamma());
      EXPECT_EQ(gSkinShade(Body, Factor), Expected) << Contrast << " " << Factor;
    }
  }
  // Back to gamma 1.65, as the loop ended at the lower limit.
  mpColors->ContrastAdjustment().SetValue(0.0f);
  // Darker and lighter; black has no brightness to change.
  EXPECT_LT(gSkinShade(Body, 0.25f), Body);
  EXPECT_LT(Body, gSkinShade(Body, 1.4f));
  EXPECT_EQ(gSkinShade(TColor(0, 0, 0), 3.0f), TColor(0, 0, 0));

  // The colour is read at every call.
  mpColors->Color(4).SetValue(TColor(1, 2, 3));
  EXPECT_EQ(gSkinColor(4), TColor(1, 2, 3));
}

TEST_F(TSkinColorRulesTest, MixingKeepsItsShareOfTheColour)
{
  struct TCase { TColor mColor; TColor mOther; float mAmount; TColor mExpected; };
  // Fractions are dropped: half of 255 is 127.5 and gives 127. An amount above 1 acts as 1.
  const TCase Cases[] =
  {
    { TColor(200, 100, 0), TColor(0, 100, 200), 0.35f, TColor(69, 100, 130) },
    { TColor(200, 100, 0), TColor(0, 100, 200), 1.0f, TColor(200, 100, 0) },
    { TColor(200, 100, 0), TColor(0, 100, 200), 0.0f, TColor(0, 100, 200) },
    { TColor(255, 255, 255), TColor(0, 0, 0), 0.5f, TColor(127, 127, 127) },
    { TColor(255, 255, 255), TColor(0, 0, 0), 2.0f, TColor(255, 255, 255) },
  };
  for (const TCase& Case : Cases)
  {
    TColor Color(Case.mColor);
    TColor& rResult = gMixColors(Color, Case.mOther, Case.mAmount);
    // The first colour is changed in place and returned by reference.
    EXPECT_EQ(&rResult, &Color);
    EXPECT_EQ(Color, Case.mExpected) << Case.mAmount;
  }
}
