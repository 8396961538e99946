/*
 * Checks colour values against worked results: comparison, scaling, text form, conversion to and
 * from hue, saturation and value, and brightness. Many inputs sit at or beyond the edges of the
 * ranges, so the expected numbers also pin down rounding, clamping and wrap-around. Integer
 * channels go through one shared helper, while computed hues, saturations and values are mostly
 * compared with a tolerance. The fixture brings up string support once, before the first test
 * turns a colour into text.
 */
#include "Framework/CoreTypes/Source/Color.h"

#include "Framework/CoreTypes/Test/CoreTypesTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace {

// The checks are non-fatal, so one call reports every channel that differs, not just the first.
void SExpectColor(const TColor& Color, int Red, int Green, int Blue)
{
  EXPECT_EQ(Color.Red(), Red);
  EXPECT_EQ(Color.Green(), Green);
  EXPECT_EQ(Color.Blue(), Blue);
}

class TColorTest : public ::testing::Test
{
protected:
  static void SetUpTestSuite() { TString::SInit(); }
};

} // namespace

TEST_F(TColorTest, InvertAndCompare)
{
  TColor Color(0, 128, 255);
  SExpectColor(Color.Invert(), 255, 127, 0);

  EXPECT_TRUE(TColor(1, 2, 3) == TColor(1, 2, 3));
  EXPECT_TRUE(TColor(1, 2, 3) != TColor(1, 2, 4));
  EXPECT_FALSE(TColor(1, 2, 3) != TColor(1, 2, 3));
  // channel sums
  EXPECT_TRUE(TColor(10, 0, 0) < TColor(0, 0, 11));
  // Both sums are 15, so neither colour orders before the other although the two are not equal.
  EXPECT_FALSE(TColor(5, 5, 5) < TColor(15, 0, 0));
  EXPECT_FALSE(TColor(15, 0, 0) < TColor(5, 5, 5));
}

TEST_F(TColorTest, ScalesWithEightBitFixedPoint)
{
  // The expected numbers agree with k = int(factor * 255) and channel * k / 256, rounded down.
  // Factor 1 gives k = 255 and 255 * 255 / 256 = 254, so scaling by 1 darkens slightly; factor 2
  // gives k = 510 and 100 * 510 / 256 = 199.
  SExpectColor(TColor(255, 255, 255) * 1.0f, 254, 254, 254);
  SExpectColor(TColor(100, 100, 100) * 1.0f, 99, 99, 99);
  SExpectColor(TColor(100, 0, 50) * 2.0f, 199, 0, 99);
  SExpectColor(TColor(10, 20, 30) * 0.0f, 0, 0, 0);
  SExpectColor(TColor(200, 200, 200) * 2.0f, 255, 255, 255);
  SExpectColor(TColor(200, 200, 200) * -1.0f, 0, 0, 0);
  SExpectColor(TColor(200, 100, 0) * 1e30f, 255, 255, 0); // saturates, no overflow

  TColor Color(100, 100, 100);
  Color *= 0.5f;
  SExpectColor(Color, 49, 49, 49); // k = 127

  // Division by zero saturates, so even small channels become 255. Division by 2 gives the same
  // result as multiplication by 0.5.
  SExpectColor(TColor(10, 20, 30) / 0.0f, 255, 255, 255);
  SExpectColor(TColor(100, 100, 100) / 2.0f, 49, 49, 49);
}

TEST_F(TColorTest, TextForm)
{
  EXPECT_EQ(SAscii(ToString(TColor(255, 255, 255))), "255,255,255");
  EXPECT_EQ(SAscii(ToString(TColor(0, 7, 128))), "0,7,128");

  TColor Color;
  EXPECT_TRUE(StringToValue(Color, TString("255,0,128")));
  SExpectColor(Color, 255, 0, 128);
  // Numbers outside 0..255 are clamped, not refused: 300 becomes 255 and -5 becomes 0.
  EXPECT_TRUE(StringToValue(Color, TString("300,-5,7")));
  SExpectColor(Color, 255, 0, 7);
  EXPECT_TRUE(StringToValue(Color, TString(" 1, 2, 3")));
  SExpectColor(Color, 1, 2, 3);

  for (const char* pText : { "1,2", "1,2,3,4", "1,x,3", "", "1,,3", "a,b,c" })
  {
    // The distinct start value shows that a refused text leaves the target untouched, even when
    // its first numbers were readable, as in "1,2".
    TColor Unchanged(9, 8, 7);
    EXPECT_FALSE(StringToValue(Unchanged, TString(pText))) << pText;
    SExpectColor(Unchanged, 9, 8, 7);
  }

  // every text the writer produces reads back
  for (const TColor& Original : { TColor(0, 0, 0), TColor(12, 200, 99), TColor(255, 1, 254) })
  {
    TColor ReadBack;
    EXPECT_TRUE(StringToValue(ReadBack, ToString(Original)));
    EXPECT_TRUE(ReadBack == Original);
  }
}

TEST_F(TColorTest, ToHsv)
{
  struct TCase { TColor mColor; float mHue, mSaturation, mValue; };
  // Hue is a fraction of the full circle. In the last row green is at 128 / 255 of the first 60
  // degrees, so the hue is 60 * 128 / 255 = 30.1176 degrees.
  const TCase kCases[] = {
    { TColor(255, 0, 0), 0.0f, 1.0f, 1.0f },
    { TColor(0, 255, 0), 1.0f / 3.0f, 1.0f, 1.0f },
    { TColor(0, 0, 255), 2.0f / 3.0f, 1.0f, 1.0f },
    { TColor(255, 0, 255), 5.0f / 6.0f, 1.0f, 1.0f }, // negative h wraps
    { TColor(255, 255, 0), 1.0f / 6.0f, 1.0f, 1.0f }, // ties go to red
    { TColor(128, 128, 128), 0.0f, 0.0f, 128.0f / 255.0f },
    { TColor(0, 0, 0), 0.0f, 0.0f, 0.0f },
    { TColor(255, 128, 0), 30.1176f / 360.0f, 1.0f, 1.0f },
  };

  for (const TCase& Case : kCases)
  {
    const THsvColor Hsv(Case.mColor);
    EXPECT_NEAR(Hsv.Hue(), Case.mHue, 1e-5f) << SAscii(ToString(Case.mColor));
    EXPECT_NEAR(Hsv.Saturation(), Case.mSaturation, 1e-6f);
    EXPECT_NEAR(Hsv.Value(), Case.mValue, 1e-6f);
  }
}

TEST_F(TColorTest, FromHsvAndBack)
{
  // every colour of a coarse grid survives the round trip exactly
  for (int r = 0; r <= 255; r += 15)
  {
    for (int g = 0; g <= 255; g += 15)
    {
      for (int b = 0; b <= 255; b += 15)
      {
        const TColor Original(r, g, b);
        const TColor Back = TColor(THsvColor(Original));
        ASSERT_TRUE(Back == Original) << r << "," << g << "," << b << " came back as "
          << SAscii(ToString(Back));
      }
    }
  }

  SExpectColor(TColor(THsvColor(1.0f, 1.0f, 1.0f)), 255, 0, 0); // sector 6 is red
  SExpectColor(TColor(THsvColor(0.5f, 1.0f, 0.5f)), 0, 128, 128); // 127.5 rounds up
}

TEST_F(TColorTest, FromHsvClampsOutOfRangeInput)
{
  SExpectColor(TColor(THsvColor(2.0f, 1.0f, 1.0f)), 255, 0, 0);  // hue clamped to 1
  SExpectColor(TColor(THsvColor(-1.0f, 1.0f, 1.0f)), 255, 0, 0); // hue clamped to 0
  SExpectColor(TColor(THsvColor(0.0f, 3.0f, 5.0f)), 255, 0, 0);  // saturation and value to 1
  SExpectColor(TColor(THsvColor(0.0f, -1.0f, 2.0f)), 255, 255, 255);
  SExpectColor(TColor(THsvColor(0.0f, -1.0f, -2.0f)), 0, 0, 0);
  SExpectColor(TColor(THsvColor(0.3f, -1.0f, 0.5f)), 128, 128, 128); // grey
  SExpectColor(TColor(THsvColor(0.3f, 0.5f, -1.0f)), 0, 0, 0);
  // A hue that is not a number gives the same red as hue 0.
  SExpectColor(TColor(THsvColor(std::nanf(""), 1.0f, 1.0f)), 255, 0, 0);
}

TEST_F(TColorTest, ShiftWrapsHueAndClampsTheRest)
{
  THsvColor Hsv(0.5f, 0.5f, 0.5f);
  // 270 degrees are 0.75 of a turn: 0.5 + 0.75 = 1.25 wraps to 0.25. Saturation 1.25 and value
  // -0.25 are clamped instead.
  Hsv.Shift(270.0f, 0.75f, -0.75f);
  EXPECT_NEAR(Hsv.Hue(), 0.25f, 1e-6f);
  EXPECT_EQ(Hsv.Saturation(), 1.0f);
  EXPECT_EQ(Hsv.Value(), 0.0f);

  // The shift starts from the clamped values: saturation goes from 1.0 to 0.75, where a stored
  // 1.25 would give 1.0. Hue 0.25 - 0.5 wraps to 0.75.
  Hsv.Shift(-180.0f, -0.25f, 0.25f);
  EXPECT_NEAR(Hsv.Hue(), 0.75f, 1e-6f);
  EXPECT_EQ(Hsv.Saturation(), 0.75f);
  EXPECT_EQ(Hsv.Value(), 0.25f);

  Hsv.Shift(360.0f * 5.0f, 0.0f, 0.0f);
  EXPECT_NEAR(Hsv.Hue(), 0.75f, 1e-5f);

  // huge or non-finite shifts end, inside 0..1
  Hsv.Shift(1e30f, 0.0f, 0.0f);
  EXPECT_GE(Hsv.Hue(), 0.0f);
  EXPECT_LT(Hsv.Hue(), 1.0f);
  Hsv.Shift(INFINITY, 0.0f, 0.0f);
  EXPECT_EQ(Hsv.Hue(), 0.0f);
}

TEST_F(TColorTest, AdjustBrightness)
{
  TColor Black(0, 0, 0);
  SExpectColor(Black.AdjustBrightness(2.0f, 1.0f), 0, 0, 0);

  // with exponent 1 the factor cancels out: only the approximation error remains
  TColor Same(200, 100, 50);
  Same.AdjustBrightness(1.5f, 1.0f);
  EXPECT_NEAR(Same.Red(), 200, 1);
  EXPECT_NEAR(Same.Green(), 100, 1);
  EXPECT_NEAR(Same.Blue(), 50, 1);

  // v' = (v^(1/b) * a)^b / a = v * a^(b - 1): doubled for a = 2, b = 2,
  // with the hue kept
  TColor Brighter(100, 50, 25);
  const THsvColor Before(Brighter);
  Brighter.AdjustBrightness(2.0f, 2.0f);
  const THsvColor After(Brighter);
  EXPECT_NEAR(After.Value(), 2.0f * Before.Value(), 0.01f);
  EXPECT_NEAR(After.Hue(), Before.Hue(), 0.01f);
  EXPECT_NEAR(After.Saturation(), Before.Saturation(), 0.01f);

  // halved for a = 4, b = 0.5
  TColor Darker(200, 100, 50);
  Darker.AdjustBrightness(4.0f, 0.5f);
  EXPECT_NEAR(Darker.Red(), 100, 2);

  // the value never leaves 0..1
  TColor White(255, 255, 255);
  // The formula gives 1 * 4^(2 - 1) = 4, which is cut to 1, so white stays white.
  SExpectColor(White.AdjustBrightness(4.0f, 2.0f), 255, 255, 255);
}
