/*
 * Tests how colour masks become a pixel layout, and which gamma curve a colour gets. The first
 * test feeds sets of masks through Set and compares the derived fields with a table; the second
 * takes MaskToShiftAndWidth alone through edge cases. The gamma test tells the curves apart by
 * address, then checks sampled values and the 8-bit results computed from them.
 */
#include "Framework/Graphics/Source/PixelFormat.h"

#include <gtest/gtest.h>

namespace {

struct TMaskCase
{
  int mBitsPerPixel;
  int mRed, mGreen, mBlue;
  int mShifts[3];
  int mWidths[3];
  int mAlphaMask;
  TPixelFormat::TAggFormat mAggFormat;
};

} // namespace

TEST(TPixelFormatTest, SetDerivesShiftsWidthsAndLayout)
{
  // The shift is the lowest set bit, the width the run above it: 0x07e0 covers bits 5 to 10, so
  // green gives 5 and 6. With the same colour masks, 32 bits leave eight over for alpha and 24
  // bits leave none.
  const TMaskCase Cases[] = {
    { 16, 0xf800, 0x07e0, 0x001f, { 11, 5, 0 }, { 5, 6, 5 }, 0, TPixelFormat::kRgb565 },
    { 16, 0x7c00, 0x03e0, 0x001f, { 10, 5, 0 }, { 5, 5, 5 }, 0, TPixelFormat::kRgb555 },
    { 32, 0xff0000, 0xff00, 0xff, { 16, 8, 0 }, { 8, 8, 8 }, (int)0xff000000u,
      TPixelFormat::kBgra32 },
    { 24, 0xff0000, 0xff00, 0xff, { 16, 8, 0 }, { 8, 8, 8 }, 0, TPixelFormat::kBgr24 },
  };

  for (const TMaskCase& Case : Cases)
  {
    SCOPED_TRACE(Case.mGreen);
    TPixelFormat Format;
    Format.Set(Case.mBitsPerPixel, Case.mRed, Case.mGreen, Case.mBlue);
    EXPECT_EQ(Format.mBitsPerPixel, Case.mBitsPerPixel);
    EXPECT_EQ(Format.mRedShift, Case.mShifts[0]);
    EXPECT_EQ(Format.mGreenShift, Case.mShifts[1]);
    EXPECT_EQ(Format.mBlueShift, Case.mShifts[2]);
    EXPECT_EQ(Format.mRedBits, Case.mWidths[0]);
    EXPECT_EQ(Format.mGreenBits, Case.mWidths[1]);
    EXPECT_EQ(Format.mBlueBits, Case.mWidths[2]);
    EXPECT_EQ(Format.mAlphaMask, Case.mAlphaMask);
    EXPECT_EQ(Format.mAggFormat, Case.mAggFormat);
  }
}

TEST(TPixelFormatTest, FreshRecordAndOddMasks)
{
  const TPixelFormat Fresh;
  EXPECT_EQ(Fresh.mBitsPerPixel, 0);
  EXPECT_EQ(Fresh.mRedMask, 0);
  EXPECT_EQ(Fresh.mBlueBits, 0);
  EXPECT_EQ(Fresh.mAggFormat, TPixelFormat::kBgra32);

  // Both start at -1, so the values below must come from the call.
  int Shift = -1, Width = -1;
  TPixelFormat::MaskToShiftAndWidth(0, Shift, Width);
  EXPECT_EQ(Shift, 32);
  EXPECT_EQ(Width, 1);
  TPixelFormat::MaskToShiftAndWidth((int)0xff000000u, Shift, Width);
  EXPECT_EQ(Shift, 24);
  EXPECT_EQ(Width, 8);
  // only the run from the lowest set bit counts
  TPixelFormat::MaskToShiftAndWidth(0x0d, Shift, Width);
  EXPECT_EQ(Shift, 0);
  EXPECT_EQ(Width, 1);
}

TEST(TGammaTableTest, BrightnessPicksTheCurve)
{
  const float* pBright = gGammaTableForColor(TColor(77, 77, 77));
  const float* pDark = gGammaTableForColor(TColor(76, 76, 76));
  ASSERT_NE(pBright, pDark);
  EXPECT_EQ(gGammaTableForColor(TColor(255, 255, 255)), pBright);
  // integer mean: (76 + 76 + 78) / 3 = 76
  EXPECT_EQ(gGammaTableForColor(TColor(76, 76, 78)), pDark);
  EXPECT_EQ(gGammaTableForColor(TColor(0, 0, 0)), pDark);

  EXPECT_FLOAT_EQ(pBright[0], 0.0f);
  EXPECT_FLOAT_EQ(pBright[1024], 1.0f);
  EXPECT_FLOAT_EQ(pDark[1024], 1.0f);
  // Half input pins the exponents: 0.5 to the power 0.65 is 0.6373, to 1.25 it is 0.4204.
  EXPECT_NEAR(pBright[512], 0.6373f, 1e-4f);
  EXPECT_NEAR(pDark[512], 0.4204f, 1e-4f);

  // the coverage table a renderer builds from the curves
  const auto Coverage = [](const float* pCurve, int i) {
    // Both casts truncate: 128 gives index 514, where the bright curve is about 0.6389; times 255
    // that is 162.9, so 162.
    return (int)(pCurve[(int)(i / 255.0 * 1024)] * 255);
  };
  const int Inputs[] = { 1, 16, 64, 128, 192 };
  const int Bright[] = { 6, 42, 103, 162, 212 };
  const int Dark[] = { 0, 7, 45, 107, 178 };
  for (int i = 0; i < 5; ++i)
  {
    EXPECT_EQ(Coverage(pBright, Inputs[i]), Bright[i]) << Inputs[i];
    EXPECT_EQ(Coverage(pDark, Inputs[i]), Dark[i]) << Inputs[i];
  }
}
