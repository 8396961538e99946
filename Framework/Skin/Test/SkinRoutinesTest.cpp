/*
 * Checks the skin's drawing helpers pixel by pixel: bevels, highlight lines, LEDs, stripes, ramps,
 * inverted and double frames, along with meter colours and scaled lengths. Many tests repeat their
 * drawing for each surface kind and multiply logical coordinates by the scale N to find the device
 * pixels to probe. Expected colours are passed through SStored, so both sides are compared in the
 * form the surface keeps. Colour and bevel settings must be made before drawing, because the
 * helpers take them from the shared skin colours instead of from arguments.
 */
#include "Framework/Skin/Test/SkinDrawingTestSupport.h"

using namespace SkinDrawingTest;

namespace
{
  // Adds nothing to the shared fixture; it only gives these tests a suite name of their own.
  class TSkinRoutinesTest : public TSkinDrawingTest { };
}

TEST_F(TSkinRoutinesTest, FlatBodyBevelIsAPlainOutline)
{
  // log10(1) × 1.5 + 1 = 1: no bevel.
  Colors()->BodyBevalAmount().SetValue(1.0f);
  const TColor Red(200, 40, 40);
  for (const TSurfaceKind& Kind : SSurfaceKinds())
  {
    SCOPED_TRACE(Kind.Name());
    // Integer division, so the probe positions hold for whole scales: 8 / 4 gives 2 device pixels
    // per logical unit.
    const int N = Kind.mNumerator / Kind.mDenominator;
    struct TCase
    {
      bool mSunken;
      TColor mExpected;
    };
    // With a flat bevel the raised form keeps the given colour, while the sunken form still
    // darkens it, so the two remain distinguishable.
    const TCase kCases[] = {
      { false, Red }, { true, gSkinShade(Red, 0.6060606f) } };
    for (const TCase& Case : kCases)
    {
      TPtr<TMemorySurface> pSurface = SNewSurface(Kind, TPointT<int>(20, 20));
      const TRectT<int> Rect(2, 2, 10, 8);
      if (Case.mSunken)
      {
        gDrawSunkenBevel(pSurface, Rect, Red);
      }
      else
      {
        gDrawRaisedBevel(pSurface, Rect, Red);
      }
      const TColor Expected = SStored(pSurface, Case.mExpected);
      // All four edges in one colour, one device pixel wide.
      EXPECT_EQ(SText(SPixel(pSurface, 2 * N, 2 * N)), SText(Expected));
      // The rectangle ends at 2 + 10 = 12 across and 2 + 8 = 10 down. The last device pixel inside
      // is therefore one less than those ends times N: (23, 19) at scale 2.
      EXPECT_EQ(SText(SPixel(pSurface, 12 * N - 1, 10 * N - 1)), SText(Expected));
      // One device pixel in from the corner must be untouched, which proves that the line width
      // does not grow with the scale.
      EXPECT_EQ(SText(SPixel(pSurface, 2 * N + 1, 2 * N + 1)),
        SText(SStored(pSurface, TColor(255, 255, 255))));
    }
  }
}

TEST_F(TSkinRoutinesTest, RaisedBevelIsLightTopLeftAndDarkBottomRight)
{
  Colors()->BodyBevalAmount().SetValue(2.0f);
  // The bevel factor for an amount of 2: 0.301 × 1.5 + 1 is about 1.45. Grey 100 thus becomes
  // about 145 on the light edges and about 69 on the dark ones.
  const float B = std::log10(2.0f) * 1.5f + 1.0f;
  const TColor Grey(100, 100, 100);
  for (const TSurfaceKind& Kind : SSurfaceKinds())
  {
    SCOPED_TRACE(Kind.Name());
    const int N = Kind.mNumerator / Kind.mDenominator;
    TPtr<TMemorySurface> pSurface = SNewSurface(Kind, TPointT<int>(20, 20));
    gDrawRaisedBevel(pSurface, TRectT<int>(2, 2, 10, 8), Grey);
    // Three pixels along the edge, to keep clear of the corners where light and dark edges meet.
    EXPECT_EQ(SText(SPixel(pSurface, 2 * N + 3, 2 * N)), SText(SStored(pSurface, Grey * B)));
    EXPECT_EQ(SText(SPixel(pSurface, 2 * N + 3, 10 * N - 1)),
      SText(SStored(pSurface, Grey / B)));
    // One device pixel wide at every scale.
    EXPECT_EQ(SText(SPixel(pSurface, 2 * N + 3, 2 * N + 1)),
      SText(SStored(pSurface, TColor(255, 255, 255))));
  }
}

TEST_F(TSkinRoutinesTest, HighlightLinesOnlyWithoutTexturesAndTwoPixelsShortOfTheCorner)
{
  const TColor Face(100, 100, 100);
  for (const TSurfaceKind& Kind : SSurfaceKinds())
  {
    SCOPED_TRACE(Kind.Name());
    const int N = Kind.mNumerator / Kind.mDenominator;
    const TRectT<int> Rect(1, 1, 10, 10);
    const int X = N, W = 10 * N;

    Colors()->TextureSet().SetValue(TString("None"));
    TPtr<TMemorySurface> pSurface = SNewSurface(Kind, TPointT<int>(14, 14));
    gDrawButtonHighlightLines(pSurface, Rect, Face, TSkin::kCornersAll);
    const TColor White = SStored(pSurface, TColor(255, 255, 255));
    // From (x + 1, y + 1), width - 2 - 2 long in device pixels.
    EXPECT_NE(SPixel(pSurface, X + 1, X + 1), White);
    // For N = 1 the rectangle covers 1 to 10, and the line runs from 2 over 10 - 4 = 6 pixels to
    // 7. That makes X + W - 4 = 7 the last drawn pixel and X + W - 3 = 8 the first free one.
    EXPECT_NE(SPixel(pSurface, X + W - 4, X + 1), White);
    EXPECT_EQ(SPixel(pSurface, X + W - 3, X + 1), White);
    EXPECT_EQ(SPixel(pSurface, X + 1, X + W - 3), White);

    // Style 3 shortens only the horizontal line, 5 only the vertical one.
    pSurface->Fill(TColor(255, 255, 255));
    gDrawButtonHighlightLines(pSurface, Rect, Face, TSkin::kCornersRight);
    EXPECT_EQ(SPixel(pSurface, X + W - 3, X + 1), White);
    // With only the right corners set, the vertical line at the left runs on past the point where
    // it stopped before.
    EXPECT_NE(SPixel(pSurface, X + 1, X + W - 2), White);

    Colors()->TextureSet().SetValue(TString("Default"));
    // Needed because the lines of the previous draw are still there and would be counted below.
    pSurface->Fill(TColor(255, 255, 255));
    gDrawButtonHighlightLines(pSurface, Rect, Face, TSkin::kCornersAll);
    gDrawButtonShadowLines(pSurface, Rect, Face, TSkin::kCornersAll);
    EXPECT_EQ(SPixelsNotOf(pSurface, White), 0);
  }
}

TEST_F(TSkinRoutinesTest, MeterColorsForEveryCountAndAReusedBuffer)
{
  struct TCase
  {
    int mScheme;
    int mA, mB;
  };
  // Each scheme has a start colour A and a middle colour B. Scheme 1 uses the same colour for
  // both, so its lower part does not change.
  const TCase kCases[] = {
    { 0, kVuMeterMeterLowColor, kVuMeterMeterMiddleColor },
    { 1, kVuMeterMeterColor, kVuMeterMeterColor },
    { 2, kVuMeterMeterMiddleColor, kVuMeterBackClippedColor } };
  for (const TCase& Case : kCases)
  {
    SCOPED_TRACE(Case.mScheme);
    // Hides the fixture's Colors() for the rest of this block, so the settings cannot be reached
    // by that name here.
    TList<TColor> Colors;
    mpSkin->FillMeterColors(Colors, Case.mScheme, 0);
    // The count sets the resulting size of the list; zero leaves it empty.
    EXPECT_TRUE(Colors.IsEmpty());

    // n is 0: the one entry is the middle colour, not a mix beyond it.
    mpSkin->FillMeterColors(Colors, Case.mScheme, 1);
    ASSERT_EQ(Colors.Size(), 1);
    EXPECT_EQ(SText(Colors[0]), SText(SColor(Case.mB)));

    mpSkin->FillMeterColors(Colors, Case.mScheme, 6);
    ASSERT_EQ(Colors.Size(), 6);
    EXPECT_EQ(SText(Colors[0]), SText(SColor(Case.mA)));
    // Entry 4 starts the last third exactly at the middle colour.
    EXPECT_EQ(SText(Colors[4]), SText(SColor(Case.mB)));
    // Taken only after the list has reached six entries, because growing may move the storage. A
    // second fill of equal size must then write in place, which the unchanged address shows.
    const TColor* pBuffer = &Colors[0];
    mpSkin->FillMeterColors(Colors, Case.mScheme, 6);
    EXPECT_EQ(&Colors[0], pBuffer);
  }

  // Count 5: the last third begins between two thirds; its first entry
  // stays between the middle and the high colour.
  TList<TColor> Colors;
  mpSkin->FillMeterColors(Colors, 0, 5);
  const TColor Middle = SColor(kVuMeterMeterMiddleColor);
  const TColor High = SColor(kVuMeterMeterHighColor);
  // Accepts either order of the two ends, so it does not matter which colour has more green.
  const auto Between = [](int Value, int First, int Second)
  {
    return Value >= std::min(First, Second) && Value <= std::max(First, Second);
  };
  EXPECT_TRUE(Between(Colors[3].Green(), Middle.Green(), High.Green())) << SText(Colors[3]);
}

TEST_F(TSkinRoutinesTest, ScaledLengthFollowsTheScaleOutsideADevicePixelScope)
{
  struct TCase
  {
    int mNumerator, mDenominator;
    float mExpected;
  };
  // The length does not grow in step with the scale: 2 stays 2 at scale 1 and becomes 3, not 4, at
  // scale 2.
  const TCase kCases[] = { { 4, 4, 2.0f }, { 8, 4, 3.0f } };
  for (const TCase& Case : kCases)
  {
    TPtr<TMemorySurface> pSurface = SNewSurface(
      { TPixelFormat::kBgra32, Case.mNumerator, Case.mDenominator }, TPointT<int>(10, 10));
    pSurface->SetClipRect(TRectT<int>(1, 2, 5, 6));
    EXPECT_EQ(mpSkin->ScaledLength(pSurface, 2.0f), Case.mExpected);
    {
      TRectT<int> Rect(1, 1, 4, 4);
      // Switches the surface to device pixels and converts Rect along with it: a width of 4 at 8/4
      // becomes 8. Lengths are then not scaled again. The inner block matters, since the scale and
      // clip are checked after the restorer's destructor has put them back.
      TSurfaceStateRestorer Restorer(pSurface, &Rect);
      EXPECT_EQ(mpSkin->ScaledLength(pSurface, 2.0f), 2.0f);
      EXPECT_EQ(Rect.Width(), 4 * Case.mNumerator / Case.mDenominator);
    }
    EXPECT_EQ(pSurface->ScaleFactor().Numerator(), Case.mNumerator);
    EXPECT_TRUE(pSurface->ClipRect() == TRectT<int>(1, 2, 5, 6));
  }
}

TEST_F(TSkinRoutinesTest, LedShowsOnlyTheBackgroundWhenOff)
{
  for (const TSurfaceKind& Kind : SSurfaceKinds())
  {
    SCOPED_TRACE(Kind.Name());
    TPtr<TMemorySurface> pSurface = SNewSurface(Kind, TPointT<int>(10, 10));
    // A level as low as 0.01 already counts as off, so nothing but the background colour may
    // appear.
    mpSkin->DrawGreenLed(pSurface, TRectT<int>(0, 0, 10, 10), 0.01f);
    EXPECT_EQ(SPixelsNotOf(pSurface, SStored(pSurface, SColor(kMainBackColor))), 0);
    // Drawn over the dark LED without clearing, so it has to paint its own frame: the outermost
    // pixel must now be black.
    mpSkin->DrawRedLed(pSurface, TRectT<int>(0, 0, 10, 10), 1.0f);
    EXPECT_EQ(SText(SPixel(pSurface, 0, 0)), "0,0,0");
    EXPECT_EQ(SText(SPixel(pSurface, 5, 5)), SText(SStored(pSurface, TColor(255, 60, 40))));
  }
}

// -------------------------------------------------------------------------------------------------

TEST_F(TSkinRoutinesTest, StripesAreOneDevicePixelAndContinueAcrossRectangles)
{
  const TColor Main = SColor(kMainBackColor);
  const TColor Body = SColor(kBodyBackColor);
  // Blends two colours by weights that add up to 256, so the shift by 8 divides by their sum. The
  // result is cut off, not rounded: 100 × 116 + 200 × 140 = 39600 gives 154.
  const auto Mix = [](const TColor& A, int WA, const TColor& B, int WB)
  {
    return TColor((A.Red() * WA + B.Red() * WB) >> 8, (A.Green() * WA + B.Green() * WB) >> 8,
      (A.Blue() * WA + B.Blue() * WB) >> 8);
  };
  const TColor DarkOdd = Mix(Body, 64, Main, 192);
  const TColor DarkEven = Mix(Main, 116, Body, 140);
  const TColor LightOdd = Mix(Body, 192, Main, 64);
  const TColor LightEven = Mix(Main, 13, Body, 243);
  for (const TSurfaceKind& Kind : SSurfaceKinds())
  {
    SCOPED_TRACE(Kind.Name());
    const int N = Kind.mNumerator / Kind.mDenominator;
    TPtr<TMemorySurface> pSurface = SNewSurface(Kind, TPointT<int>(20, 10));
    mpSkin->DrawDarkVerticalStripes(pSurface, TRectT<int>(0, 0, 10, 10));
    // The parity of the device column decides the stripe, not the distance from the rectangle's
    // edge. Neighbouring areas therefore join without a seam.
    mpSkin->DrawDarkVerticalStripes(pSurface, TRectT<int>(10, 0, 10, 10));
    for (int x = 0; x < 20 * N; ++x)
    {
      EXPECT_EQ(SText(SPixel(pSurface, x, 3)),
        SText(SStored(pSurface, (x & 1) ? DarkOdd : DarkEven))) << x;
    }
    mpSkin->DrawLightHorizontalStripes(pSurface, TRectT<int>(0, 0, 20, 5));
    // Where N is 1 this rectangle starts on row 5, an odd one. A pattern that began anew in each
    // rectangle would show the even colour there and fail.
    mpSkin->DrawLightHorizontalStripes(pSurface, TRectT<int>(0, 5, 20, 5));
    for (int y = 0; y < 10 * N; ++y)
    {
      EXPECT_EQ(SText(SPixel(pSurface, 7, y)),
        SText(SStored(pSurface, (y & 1) ? LightOdd : LightEven))) << y;
    }
  }
}

TEST_F(TSkinRoutinesTest, RampsStartAtTheirFirstEntry)
{
  TList<TColor> Ramp;
  Ramp.Append(TColor(200, 0, 0));
  Ramp.Append(TColor(0, 200, 0));
  Ramp.Append(TColor(0, 0, 200));
  const TSurfaceKind Kind = { TPixelFormat::kBgra32, 4, 4 };
  TPtr<TMemorySurface> pSurface = SNewSurface(Kind, TPointT<int>(10, 10));
  // One device pixel per entry, counted from the left. Dimming goes by the column number, so entry
  // 0 is dimmed here: 200 × 0.85 is about 170.
  mpSkin->DrawHorizontalColorRamp(pSurface, TRectT<int>(0, 0, 10, 10), Ramp);
  // Even columns 0.85 times as bright; beyond the list its last entry.
  const TColor kColumns[] = { Ramp[0] * 0.85f, Ramp[1], Ramp[2] * 0.85f, Ramp[2],
    Ramp[2] * 0.85f };
  for (int x = 0; x < 5; ++x)
  {
    EXPECT_EQ(SText(SPixel(pSurface, x, 4)), SText(kColumns[x])) << x;
  }
  mpSkin->DrawVerticalColorRamp(pSurface, TRectT<int>(0, 0, 10, 10), Ramp);
  // The vertical ramp starts at the bottom. Row 9 is odd and shows the first entry at full
  // strength; row 8 is even and shows the second one dimmed.
  EXPECT_EQ(SText(SPixel(pSurface, 4, 9)), SText(Ramp[0]));
  EXPECT_EQ(SText(SPixel(pSurface, 4, 8)), SText(Ramp[1] * 0.85f));
}

TEST_F(TSkinRoutinesTest, InvertedFrameTurnsBlackAndWhiteIntoMidGrey)
{
  // The grey of the inverted pixel mixed half and half with the pixel.
  const auto Inverted = [](const TColor& Pixel)
  {
    // Black inverts to grey 255, and 128 × 255 >> 8 is 127. White inverts to grey 0 and keeps half
    // of its own 255, again 127.
    const int Grey = ((255 - Pixel.Red()) + (255 - Pixel.Green()) + (255 - Pixel.Blue())) / 3;
    return TColor((128 * Grey + 128 * Pixel.Red()) >> 8, (128 * Grey + 128 * Pixel.Green()) >> 8,
      (128 * Grey + 128 * Pixel.Blue()) >> 8);
  };
  EXPECT_EQ(SText(Inverted(TColor(0, 0, 0))), "127,127,127");
  EXPECT_EQ(SText(Inverted(TColor(255, 255, 255))), "127,127,127");
  for (const TSurfaceKind& Kind : SSurfaceKinds())
  {
    SCOPED_TRACE(Kind.Name());
    const int N = Kind.mNumerator / Kind.mDenominator;
    for (const TColor& Back : { TColor(0, 0, 0), TColor(255, 255, 255) })
    {
      TPtr<TMemorySurface> pSurface = SNewSurface(Kind, TPointT<int>(10, 10), Back);
      mpSkin->DrawInvertedFrame(pSurface, TRectT<int>(1, 1, 6, 6));
      const TColor Stored = SStored(pSurface, Back);
      // Starts from the stored value, because the frame works on what the surface really holds,
      // and is stored once more since the result is written back.
      const TColor Once = SStored(pSurface, Inverted(Stored));
      EXPECT_EQ(SText(SPixel(pSurface, N + 2, N)), SText(Once));
      // The corner is changed twice, the second time from the changed value.
      EXPECT_EQ(SText(SPixel(pSurface, N, N)), SText(SStored(pSurface, Inverted(Once))));
      // The inside of the frame keeps the background.
      EXPECT_EQ(SText(SPixel(pSurface, N + 2, N + 2)), SText(Stored));
    }
  }
}

TEST_F(TSkinRoutinesTest, DoubleFrameDrawsNothingWhenOnlyItsInsideIsVisible)
{
  const TSurfaceKind Kind = { TPixelFormat::kBgra32, 8, 4 };
  TPtr<TMemorySurface> pSurface = SNewSurface(Kind, TPointT<int>(20, 20));
  // The clip lies well within the frame's empty middle, so no part of the border falls into it.
  pSurface->SetClipRect(TRectT<int>(5, 5, 5, 5));
  mpSkin->DrawDoubleFrame(pSurface, TRectT<int>(0, 0, 20, 20), TColor(0, 0, 0));
  EXPECT_EQ(SPixelsNotOf(pSurface, TColor(255, 255, 255)), 0);

  // The clip has to be widened again, or the second frame would be cut away like the first.
  pSurface->SetClipRect(TRectT<int>(0, 0, 20, 20));
  mpSkin->DrawDoubleFrame(pSurface, TRectT<int>(0, 0, 20, 20), TColor(0, 0, 0));
  // Two device pixels wide; the outermost corner pixel half covered.
  EXPECT_EQ(SText(SPixel(pSurface, 10, 0)), "0,0,0");
  EXPECT_EQ(SText(SPixel(pSurface, 10, 1)), "0,0,0");
  EXPECT_EQ(SText(SPixel(pSurface, 10, 2)), "255,255,255");
  EXPECT_EQ(SText(SPixel(pSurface, 0, 0)), "255,255,255");
}
