/*
 * Draws the skin's controls into memory surfaces and checks the result in one of two ways: by
 * reading device pixels back, or by looking at the shapes a recording surface was asked for. The
 * base fixture builds fresh skin colours and a fresh skin with the texture set "None" before each
 * test and destroys them afterwards, so a test may change colours or textures through these
 * singletons. Fixtures for a skin subclass set the create hook in their constructor, which runs
 * before that setup. Rectangles are passed to the skin in logical units, while pixels are read in
 * device units, hence the factor N (1 at 4/4, 2 at 8/4) in the coordinates.
 */
#include "Framework/Skin/Test/SkinDrawingTestSupport.h"

#include "Framework/Graphics/Source/Texture.h"

using namespace SkinDrawingTest;

namespace
{
  // Remembers the shapes' radii, widths and centres.
  class TRecordingSurface : public TMemorySurface
  {
  public:
    // One recorded call. Fields that a kind of call has no value for stay neutral: fills record
    // width 0 and circles an empty rectangle. Of the four corner radii only the top left one is
    // kept, so a difference between corners does not show here.
    struct TShape
    {
      std::string mKind;
      TRectT<int> mRect;
      float mRadius;
      float mWidth;
      TPointT<float> mCenter;
    };

    // Sets the surface up as SNewSurface does, which can't be used here because it creates a plain
    // TMemorySurface. The base gets the size in device pixels: 40 logical units at 8/4 become 40 *
    // 8 / 4 = 80.
    explicit TRecordingSurface(const TSurfaceKind& Kind, const TPointT<int>& Size)
      : TMemorySurface(Kind.mFormat, TPointT<int>(Size.X() * Kind.mNumerator / Kind.mDenominator,
          Size.Y() * Kind.mNumerator / Kind.mDenominator))
    {
      SetScaleFactor(TFraction(Kind.mNumerator, Kind.mDenominator));
      // The clip is given in logical units, unlike the size handed to the base class.
      SetClipRect(TRectT<int>(0, 0, Size.X(), Size.Y()));
      Fill(TColor(255, 255, 255));
    }

    void FillRoundedRect(const TRectT<int>& Rect, const TColor& Color, float Opacity,
      float TopLeft, float TopRight, float BottomLeft, float BottomRight) override
    {
      // Each override records first and then calls the base, so the pixels still come out as on an
      // ordinary memory surface.
      mShapes.push_back({ "fill", Rect, TopLeft, 0.0f, TPointT<float>() });
      TMemorySurface::FillRoundedRect(Rect, Color, Opacity, TopLeft, TopRight, BottomLeft,
        BottomRight);
    }
    void StrokeRoundedRect(const TRectT<int>& Rect, const TColor& Color, float Opacity,
      float Width, float TopLeft, float TopRight, float BottomLeft, float BottomRight) override
    {
      mShapes.push_back({ "stroke", Rect, TopLeft, Width, TPointT<float>() });
      TMemorySurface::StrokeRoundedRect(Rect, Color, Opacity, Width, TopLeft, TopRight,
        BottomLeft, BottomRight);
    }
    void StrokeCircle(const TPointT<float>& Center, const TColor& Color, float Radius,
      float Opacity, float Width) override
    {
      mShapes.push_back({ "circle", TRectT<int>(), Radius, Width, Center });
      TMemorySurface::StrokeCircle(Center, Color, Radius, Opacity, Width);
    }

    // In drawing order, which the tests rely on when they index it or take the last entry. It
    // grows until a test clears it.
    std::vector<TShape> mShapes;
  };

  // Kept outside the skin because the create hook makes the skin and the tests hold it as a plain
  // TSkin pointer. It outlives each skin, so it has to be cleared before a draw is counted.
  std::vector<int> sButtonTextureTypes;

  // Records which shades of the button textures the faces ask for.
  class TRecordingSkin : public TSkin
  {
  public:
    TTexture* ButtonTexture(int ColorType) override
    {
      sButtonTextureTypes.push_back(ColorType);
      return TSkin::ButtonTexture(ColorType);
    }
  };

  // Replaces only the rectangular button: a flat green face.
  class TGreenButtonSkin : public TSkin
  {
  public:
    // Ignores state, corners, bitmap, text and enabling, so one green pixel is enough to tell that
    // this override ran.
    void DrawButton(TSurface* pSurface, const TRectT<int>& Rect, int, int, TBitmap*,
      const TString&, int, int, bool, bool) override
    {
      pSurface->FillRect(Rect, TColor(0, 255, 0), 1.0f);
    }
  };

  class TSkinControlsTest : public TSkinDrawingTest { };

  class TRecordingSkinTest : public TSkinDrawingTest
  {
  protected:
    TRecordingSkinTest()
    {
      // Has to happen in the constructor: SetUp hands the hook to TSkin just before it creates the
      // singleton, and the body of a test runs after both.
      mpCreateHook = [] { return (TSkin*)new TRecordingSkin(); };
      sButtonTextureTypes.clear();
    }
  };

  class TGreenButtonSkinTest : public TSkinDrawingTest
  {
  protected:
    TGreenButtonSkinTest() { mpCreateHook = [] { return (TSkin*)new TGreenButtonSkin(); }; }
  };

  const TColor kWhite(255, 255, 255);
}

// -------------------------------------------------------------------------------------------------

TEST_F(TSkinControlsTest, SelectionBlendsFillAndOutlineButNotTheText)
{
  for (const TSurfaceKind& Kind : SSurfaceKinds())
  {
    SCOPED_TRACE(Kind.Name());
    const TRectT<int> Rect(2, 2, 60, 20);
    TPtr<TMemorySurface> pDrawn = SNewSurface(Kind, TPointT<int>(70, 30));
    mpSkin->DrawSelection(pDrawn, Rect, TString("Row"), 0, 0.5f);

    // Selection_Back at half strength over white inside its outline, which
    // is Selection_Back at brightness 0.6060606 at half strength (the
    // surface leaves the outline's pixels to the stroke); the text in
    // Selection_Font at full strength.
    const int N = Kind.mNumerator / Kind.mDenominator;
    // 16 bits keep five bits of red and blue, so neighbouring values lie 8 apart; 32 bits need
    // room for rounding only.
    const int Tolerance = Kind.mFormat == TPixelFormat::kBgra32 ? 2 : 8;
    // White and (255, 239, 89) at 0.5 give (255, 247, 172).
    const TColor Fill = SOver(kWhite, Theme::kSelectionBack, 0.5f);
    // Shading comes before blending: brightness 0.6060606 turns (255, 239, 89) into about (184,
    // 173, 64), and half of that over white is about (220, 214, 160).
    const TColor Outline = SOver(kWhite, SShade(Theme::kSelectionBack, 0.6060606f), 0.5f);
    const TColor Top = SPixel(pDrawn, 30 * N, 2 * N);
    EXPECT_TRUE(SNear(Top, Outline, Tolerance)) << SText(Top) << " vs " << SText(Outline);
    const TColor Inside = SPixel(pDrawn, 55 * N, 6 * N);
    EXPECT_TRUE(SNear(Inside, Fill, Tolerance)) << SText(Inside) << " vs " << SText(Fill);
    // One logical unit left of the rectangle, where the selection must leave the background alone.
    EXPECT_EQ(SText(SPixel(pDrawn, 1 * N, 12 * N)), SText(SStored(pDrawn, kWhite)));
    // Tolerance 0 makes this a test of opacity: the font colour is black, and black blended at
    // half strength would nowhere give the exact colour.
    EXPECT_GT(SPixelsNear(pDrawn, SStored(pDrawn, Theme::kSelectionFont), 0), 0);

    // Half of the fill over white, away from the text.
    const TColor Half = SPixel(pDrawn, 55 * N, 12 * N);
    const TColor White = SStored(pDrawn, kWhite);
    const TColor Full = SStored(pDrawn, Theme::kSelectionBack);
    // Blue tells the most, as the selection colour is furthest from white there: (89 + 255) / 2 =
    // 172. Red is 255 in both and would show nothing.
    EXPECT_NEAR(Half.Blue(), (Full.Blue() + White.Blue()) / 2, 4) << SText(Half);
  }
}

TEST_F(TSkinControlsTest, InsideTestsByBorder)
{
  const TRectT<int> Panel(10, 10, 20, 20);
  struct TCase
  {
    TRectT<int> mRect;
    // The expected answers for panels whose border takes 0, 1 or 2 units on each side. The panel
    // spans 10 to 30, so a rectangle from 11 to 29 clears a border of 1 but not one of 2, and one
    // from 12 to 28 clears both.
    bool mBorder0, mBorder1, mBorder2;
  };
  const TCase kCases[] = {
    { Panel, true, false, false },
    { TRectT<int>(11, 11, 18, 18), true, true, false },
    { TRectT<int>(12, 12, 16, 16), true, true, true },
    // Width 0: its last column lies left of its first.
    { TRectT<int>(10, 15, 0, 4), false, false, false },
    { TRectT<int>(9, 15, 4, 4), false, false, false } };
  for (const TCase& Case : kCases)
  {
    SCOPED_TRACE(Case.mRect.Left());
    EXPECT_EQ(mpSkin->IsInsideMainPanel(Panel, Case.mRect), Case.mBorder0);
    EXPECT_EQ(mpSkin->IsInsideBodyPanel(Panel, Case.mRect), Case.mBorder0);
    EXPECT_EQ(mpSkin->IsInsidePanel(Panel, Case.mRect), Case.mBorder0);
    EXPECT_EQ(mpSkin->IsInsideCaptionPanel(Panel, Case.mRect), Case.mBorder0);
    EXPECT_EQ(mpSkin->IsInsideSunkenPanel(Panel, Case.mRect), Case.mBorder1);
    EXPECT_EQ(mpSkin->IsInsideValueBox(Panel, Case.mRect), Case.mBorder1);
    EXPECT_EQ(mpSkin->IsInsideRoundedMainPanel(Panel, Case.mRect), Case.mBorder2);
    EXPECT_EQ(mpSkin->IsInsideInnerBodyPanel(Panel, Case.mRect), Case.mBorder2);
    EXPECT_EQ(mpSkin->IsInsideValueField(Panel, Case.mRect), Case.mBorder2);
  }
}

TEST_F(TSkinControlsTest, RoundedMainPanelIsRounderAtDoubleResolution)
{
  struct TCase
  {
    int mNumerator;
    float mRadius;
  };
  // The radius goes from 4 to 6, not to 8, when the scale doubles, and the stroke width below
  // stays at 2. A change that simply multiplies by the scale fails here.
  for (const TCase& Case : { TCase { 4, 4.0f }, TCase { 8, 6.0f } })
  {
    TPtr<TRecordingSurface> pSurface(new TRecordingSurface(
      { TPixelFormat::kBgra32, Case.mNumerator, 4 }, TPointT<int>(40, 40)));
    mpSkin->DrawRoundedMainPanel(pSurface, TRectT<int>(0, 0, 30, 30), TString(), 0, 0);
    // Must stop the test on failure, since both entries are indexed below. The second one is no
    // fill, because fills record width 0 and its width is expected to be 2.
    ASSERT_EQ(pSurface->mShapes.size(), 2u);
    EXPECT_EQ(pSurface->mShapes[0].mRadius, Case.mRadius);
    EXPECT_EQ(pSurface->mShapes[1].mRadius, Case.mRadius);
    EXPECT_EQ(pSurface->mShapes[1].mWidth, 2.0f);
  }
}

TEST_F(TSkinControlsTest, TextCursorIsTheGreyInverseAndStaysInTheClip)
{
  for (const TSurfaceKind& Kind : SSurfaceKinds())
  {
    SCOPED_TRACE(Kind.Name());
    const int N = Kind.mNumerator / Kind.mDenominator;
    TPtr<TMemorySurface> pSurface = SNewSurface(Kind, TPointT<int>(20, 20));
    // The cursor covers rows 5 to 14 and this clip ends at row 10, so its lower half must be cut
    // off.
    pSurface->SetClipRect(TRectT<int>(0, 0, 20, 10));
    mpSkin->DrawTextCursor(pSurface, TPointT<int>(5, 5), 10);
    const TColor White = SStored(pSurface, kWhite);
    // White gives black (the grey of what 16 bits keep of white).
    const int Grey = (765 - White.Red() - White.Green() - White.Blue()) / 3;
    // Should 16-bit white read back as (248, 252, 248), then (765 - 748) / 3 gives 5, hence the
    // limit. With 32 bits the result is 0.
    EXPECT_LE(Grey, 5);
    EXPECT_EQ(SText(SPixel(pSurface, 5 * N, 5 * N)),
      SText(SStored(pSurface, TColor(Grey, Grey, Grey))));
    // Two logical units wide.
    EXPECT_NE(SPixel(pSurface, 7 * N - 1, 5 * N), White);
    // At 8/4 the cursor covers device columns 10 to 13: the line above reads column 13, this one
    // column 14.
    EXPECT_EQ(SPixel(pSurface, 7 * N, 5 * N), White);
    // Rows below the clip stay.
    EXPECT_NE(SPixel(pSurface, 5 * N, 10 * N - 1), White);
    EXPECT_EQ(SPixel(pSurface, 5 * N, 10 * N), White);
    // Drawing the cursor must leave the caller's clip as it was.
    EXPECT_TRUE(pSurface->ClipRect() == TRectT<int>(0, 0, 20, 10));
  }
  // Never mid-grey: a grey background inverts to a darker one.
  TPtr<TMemorySurface> pGrey = SNewSurface({ TPixelFormat::kBgra32, 4, 4 }, TPointT<int>(4, 4),
    TColor(128, 128, 128));
  mpSkin->DrawTextCursor(pGrey, TPointT<int>(0, 0), 4);
  // The plain inverse of 128 is 127, which could hardly be told from the background. The factor
  // 0.75 brings it down to about 95.
  const TColor Darker = TColor(127, 127, 127) * 0.75f;
  EXPECT_EQ(SText(SPixel(pGrey, 0, 0)), SText(Darker));
  EXPECT_LT(Darker.Red(), 100);
}

TEST_F(TSkinControlsTest, BlendOutAtTheTopEdgeDrawsNothing)
{
  for (const TSurfaceKind& Kind : SSurfaceKinds())
  {
    SCOPED_TRACE(Kind.Name());
    TPtr<TMemorySurface> pSurface = SNewSurface(Kind, TPointT<int>(20, 20));
    // The lower half turns black, so that a blend reaching from row 4 to row 11 runs from white to
    // black.
    pSurface->FillRect(TRectT<int>(0, 10, 20, 10), TColor(0, 0, 0), 1.0f);
    mpSkin->BlendOutRect(pSurface, TRectT<int>(0, 0, 10, 6), true);
    EXPECT_EQ(SText(SPixel(pSurface, 3, 3)), SText(SStored(pSurface, kWhite)));
    // Inside: from the pixel above to the one below.
    const int N = Kind.mNumerator / Kind.mDenominator;
    // Covers rows 5 to 10. Its first row must still equal the white row above it, and its last
    // device row, 11 * N - 1, must be close to the black below.
    mpSkin->BlendOutRect(pSurface, TRectT<int>(0, 5, 10, 6), true);
    EXPECT_EQ(SText(SPixel(pSurface, 3, 5 * N)), SText(SStored(pSurface, kWhite)));
    EXPECT_LT(SPixel(pSurface, 3, 11 * N - 1).Red(), 64);
  }
}

// -------------------------------------------------------------------------------------------------

TEST_F(TRecordingSkinTest, DisabledButtonsUseTheDarkTexture)
{
  struct TCase
  {
    int mState;
    bool mEnabled;
    int mColorType;
  };
  // Being disabled takes priority over being hot: shade 1 is asked for by the enabled hot button
  // alone, and both disabled cases ask for 2.
  const TCase kCases[] = { { TSkin::kButtonOff, true, 0 }, { TSkin::kButtonOffHot, true, 1 },
    { TSkin::kButtonOff, false, 2 }, { TSkin::kButtonOffHot, false, 2 } };
  for (const TCase& Case : kCases)
  {
    sButtonTextureTypes.clear();
    TPtr<TMemorySurface> pSurface = SNewSurface({ TPixelFormat::kBgra32, 4, 4 },
      TPointT<int>(40, 20));
    mpSkin->DrawButton(pSurface, TRectT<int>(0, 0, 40, 20), Case.mState, TSkin::kCornersAll,
      nullptr, TString("OK"), 2, 0, false, Case.mEnabled);
    // One draw asks for one texture, even with the set "None". More requests per face would break
    // this count.
    ASSERT_EQ(sButtonTextureTypes.size(), 1u);
    EXPECT_EQ(sButtonTextureTypes[0], Case.mColorType) << Case.mState << Case.mEnabled;
  }
}

TEST_F(TSkinControlsTest, EvenRoundButtonsAreCentredAQuarterPixelLeftAndUp)
{
  struct TCase
  {
    int mWidth, mHeight;
    float mX, mY;
  };
  // The rectangle starts at 1, so a width of 20 has its middle at 11 and is drawn at 10.75, while
  // 21 has its middle at 11.5 and stays there. The 20 by 21 case shows that each axis is decided
  // by itself.
  const TCase kCases[] = { { 20, 20, 10.75f, 10.75f }, { 21, 21, 11.5f, 11.5f },
    { 20, 21, 10.75f, 11.5f } };
  for (const TCase& Case : kCases)
  {
    TPtr<TRecordingSurface> pSurface(new TRecordingSurface({ TPixelFormat::kBgra32, 4, 4 },
      TPointT<int>(30, 30)));
    mpSkin->DrawRoundButton(pSurface, TRectT<int>(1, 1, Case.mWidth, Case.mHeight),
      TSkin::kButtonOff, nullptr, TString(), 2, 0, false, true);
    ASSERT_FALSE(pSurface->mShapes.empty());
    // The outline is the last thing drawn, so it is the last shape recorded. The assertion before
    // this keeps back() from being called on an empty vector.
    const auto& Circle = pSurface->mShapes.back();
    EXPECT_EQ(Circle.mKind, "circle");
    EXPECT_EQ(Circle.mCenter.X(), Case.mX);
    EXPECT_EQ(Circle.mCenter.Y(), Case.mY);
    // The radius is one unit less than half the width: 9 for 20 and 9.5 for 21. The width is never
    // the longer side in these cases.
    EXPECT_EQ(Circle.mRadius, (Case.mWidth - 2) * 0.5f);
  }
}

TEST_F(TSkinControlsTest, ColoredButtonWhenOnLooksLikeAButton)
{
  for (const TSurfaceKind& Kind : SSurfaceKinds())
  {
    SCOPED_TRACE(Kind.Name());
    for (bool Enabled : { true, false })
    {
      TPtr<TMemorySurface> pButton = SNewSurface(Kind, TPointT<int>(50, 24));
      TPtr<TMemorySurface> pColored = SNewSurface(Kind, TPointT<int>(50, 24));
      // Leaves one unit free on each side, so paint outside the button would also count as a
      // difference.
      const TRectT<int> Rect(1, 1, 48, 22);
      mpSkin->DrawButton(pButton, Rect, TSkin::kButtonOn, TSkin::kCornersAll, nullptr,
        TString("On"), 2, 0, false, Enabled);
      // The red and the blue passed here must not show in the on state, whether enabled or not:
      // the whole surface has to match the ordinary button pixel by pixel.
      mpSkin->DrawColoredButton(pColored, Rect, TSkin::kButtonOn, TSkin::kCornersAll,
        TColor(255, 0, 0), TColor(0, 0, 255), nullptr, TString("On"), 2, 0, Enabled);
      EXPECT_EQ(SFirstDifference(pButton, pColored), "");
    }
  }
}

TEST_F(TSkinControlsTest, ATextureSetRemovesTheInnerLines)
{
  for (const TSurfaceKind& Kind : SSurfaceKinds())
  {
    SCOPED_TRACE(Kind.Name());
    const int N = Kind.mNumerator / Kind.mDenominator;
    const TRectT<int> Rect(0, 0, 40, 20);
    // The face starts 1 in; its inner line 1 further in device pixels.
    const int X = 10 * N, Y = N + 1;
    TPtr<TMemorySurface> pFlat = SNewSurface(Kind, TPointT<int>(40, 20));
    mpSkin->DrawButton(pFlat, Rect, TSkin::kButtonOff, TSkin::kCornersAll, nullptr, TString(),
      2, 0, false, true);
    // The set's name alone decides; the flat fills stay.
    Colors()->TextureSet().SetValue(TString("Default"));
    TPtr<TMemorySurface> pTextured = SNewSurface(Kind, TPointT<int>(40, 20));
    mpSkin->DrawButton(pTextured, Rect, TSkin::kButtonOff, TSkin::kCornersAll, nullptr,
      TString(), 2, 0, false, true);
    // Has to be undone within the loop, as the next surface kind draws its flat button first and
    // would otherwise lose the inner line.
    Colors()->TextureSet().SetValue(TString("None"));

    const TColor Back = SColor(kButtonBackColor);
    // The default bevel amount of 1.25 gives log10(1.25) * 1.5 + 1, about 1.145. The factor is
    // applied twice below to get the inner line's colour.
    const float B = std::log10(Colors()->ButtonBevalAmount().Value()) * 1.5f + 1.0f;
    EXPECT_EQ(SText(SPixel(pFlat, X, Y)), SText(SStored(pFlat, (Back * B) * B)));
    EXPECT_EQ(SText(SPixel(pTextured, X, Y)), SText(SStored(pTextured, Back)));
    // Three device rows further down the two buttons agree again, so the set's name affects the
    // line and not the face.
    EXPECT_EQ(SText(SPixel(pFlat, X, Y + 3)), SText(SPixel(pTextured, X, Y + 3)));
  }
}

TEST_F(TSkinControlsTest, SliderTravelAndPositionsBeyondBothEnds)
{
  for (const TSurfaceKind& Kind : SSurfaceKinds())
  {
    SCOPED_TRACE(Kind.Name());
    TPtr<TMemorySurface> pSurface = SNewSurface(Kind, TPointT<int>(80, 20));
    const TColor White = SStored(pSurface, kWhite);
    // 18 wide: no travel, nothing at all; 19: a travel of one pixel.
    mpSkin->DrawHSlider(pSurface, TRectT<int>(0, 0, 18, 16), 5, 0, true, 0);
    mpSkin->DrawVSlider(pSurface, TRectT<int>(20, 0, 16, 18), 5, 0, true);
    mpSkin->DrawVFader(pSurface, TRectT<int>(40, 0, 16, 18), 5, 0, true);
    // The three controls lie side by side on one surface, so a single count covers them all. It
    // has to come before the next draw, which uses the same surface.
    EXPECT_EQ(SPixelsNotOf(pSurface, White), 0);
    mpSkin->DrawHSlider(pSurface, TRectT<int>(0, 0, 19, 16), 5, 0, true, 0);
    EXPECT_GT(SPixelsNotOf(pSurface, White), 0);

    struct TCase
    {
      int mBeyond, mAtEnd;
    };
    // Positions outside the range must draw exactly what the end itself draws. Comparing two
    // surfaces avoids any assumption about where the knob's pixels are.
    for (const TCase& Case : { TCase { 1000, 60 }, TCase { -50, 0 } })
    {
      for (int Mode : { 0, 1 })
      {
        TPtr<TMemorySurface> pBeyond = SNewSurface(Kind, TPointT<int>(64, 20));
        TPtr<TMemorySurface> pEnd = SNewSurface(Kind, TPointT<int>(64, 20));
        mpSkin->DrawHSlider(pBeyond, TRectT<int>(2, 2, 60, 16), Case.mBeyond, 0, true, Mode);
        mpSkin->DrawHSlider(pEnd, TRectT<int>(2, 2, 60, 16), Case.mAtEnd, 0, true, Mode);
        EXPECT_EQ(SFirstDifference(pBeyond, pEnd), "") << Case.mBeyond << " mode " << Mode;
      }
      TPtr<TMemorySurface> pBeyond = SNewSurface(Kind, TPointT<int>(20, 64));
      TPtr<TMemorySurface> pEnd = SNewSurface(Kind, TPointT<int>(20, 64));
      mpSkin->DrawVSlider(pBeyond, TRectT<int>(2, 2, 16, 60), Case.mBeyond, 0, true);
      mpSkin->DrawVSlider(pEnd, TRectT<int>(2, 2, 16, 60), Case.mAtEnd, 0, true);
      EXPECT_EQ(SFirstDifference(pBeyond, pEnd), "") << Case.mBeyond;
    }
  }
}

TEST_F(TSkinControlsTest, KnobRadiusStaysWithinAQuarterOfItsWidth)
{
  for (int Numerator : { 4, 8 })
  {
    // Converts the knob's logical width to device pixels, the unit in which its radius is
    // recorded.
    const float S = Numerator / 4.0f;
    TPtr<TRecordingSurface> pSurface(new TRecordingSurface({ TPixelFormat::kBgra32, Numerator, 4 },
      TPointT<int>(30, 30)));
    for (bool Textured : { false, true })
    {
      pSurface->mShapes.clear();
      gDrawThumb(pSurface, TRectT<int>(2, 2, 4, 12), false, Textured, true, 100.0f);
      for (const auto& Shape : pSurface->mShapes)
      {
        // A radius of 100 is asked for, but a quarter of the width 4 is 1 logical unit, so 1 is
        // used at 4/4 and 2 at 8/4.
        EXPECT_EQ(Shape.mRadius, S * 4 * 0.25f) << Shape.mKind;
      }
      pSurface->mShapes.clear();
      gDrawThumb(pSurface, TRectT<int>(2, 2, 20, 12), false, Textured, true, 2.5f);
      ASSERT_FALSE(pSurface->mShapes.empty());
      // A quarter of 20 is 5, so the requested 2.5 is below the limit and is used as it is,
      // unscaled, at both scales.
      EXPECT_EQ(pSurface->mShapes.back().mRadius, 2.5f);
    }
  }
}

TEST_F(TSkinControlsTest, KnobSlidersNoLongerThanTheirKnobShowTheWellOnly)
{
  for (const TSurfaceKind& Kind : SSurfaceKinds())
  {
    SCOPED_TRACE(Kind.Name());
    for (int Mode : { 0, 1 })
    {
      TPtr<TMemorySurface> pSlider = SNewSurface(Kind, TPointT<int>(30, 30));
      // Thickness 12 (d = 10), length 11 < d + 2.
      mpSkin->DrawHKnobSlider(pSlider, TRectT<int>(4, 4, 11, 12), 5, 0, true, Mode);
      mpSkin->DrawVKnobSlider(pSlider, TRectT<int>(16, 4, 12, 11), 5, 0, true, Mode);
      // Only the wells show, 2 larger than the sliders and less 2: the
      // sliders' own rectangles in Body_Back at brightness 0.25, rounded
      // by s + 1 device pixels; white around them.
      const int N = Kind.mNumerator / Kind.mDenominator;
      const TColor White = SStored(pSlider, kWhite);
      // With gamma 1.65 the grey 196 becomes 196 * 0.25^0.65, about 80.
      const TColor Well = SShade(Theme::kBodyBack, 0.25f);
      const int Tolerance = Kind.mFormat == TPixelFormat::kBgra32 ? 2 : 8;
      // The wells end at 15 and start at 16 in logical units, so no pixel belongs to both and the
      // loop below can overwrite InCorner without losing an earlier result.
      const TRectT<int> Wells[] = { TRectT<int>(4 * N, 4 * N, 11 * N, 12 * N),
        TRectT<int>(16 * N, 4 * N, 12 * N, 11 * N) };
      int Wrong = 0;
      for (int y = 0; y < 30 * N; ++y)
      {
        for (int x = 0; x < 30 * N; ++x)
        {
          const TColor Drawn = SPixel(pSlider, x, y);
          bool InWell = false, InCorner = false;
          for (const TRectT<int>& W : Wells)
          {
            if (x >= W.Left() && x < W.Right() && y >= W.Top() && y < W.Bottom())
            {
              InWell = true;
              // One device pixel more than the rounding of N + 1, which leaves room for the
              // blended pixels along the curve: 3 at 4/4 and 4 at 8/4.
              const int Margin = N + 2;
              InCorner = (x < W.Left() + Margin || x >= W.Right() - Margin) &&
                (y < W.Top() + Margin || y >= W.Bottom() - Margin);
            }
          }
          // Pixels in a corner pass with any colour, pixels elsewhere in a well need the well's
          // colour within the tolerance, and pixels outside must be exactly white.
          const bool Right = InCorner || (InWell ? SNear(Drawn, Well, Tolerance) :
            Drawn == White);
          // Counts each wrong pixel but reports the first one only. At 8/4 the surface has 3600
          // pixels, and a failure for each would bury the useful one.
          if (!Right && Wrong++ == 0)
          {
            ADD_FAILURE() << x << "," << y << ": " << SText(Drawn);
          }
        }
      }
      EXPECT_EQ(Wrong, 0);

      // Long enough: the knob sits inside the slider at both ends.
      for (int Position : { -100, 0, 40, 1000 })
      {
        TPtr<TMemorySurface> pLong = SNewSurface(Kind, TPointT<int>(60, 30));
        mpSkin->DrawHKnobSlider(pLong, TRectT<int>(5, 5, 50, 12), Position, 1, true, Mode);
        mpSkin->DrawVKnobSlider(pLong, TRectT<int>(5, 5, 12, 20), Position, 0, false, Mode);
        EXPECT_GT(SPixelsNotOf(pLong, SStored(pLong, kWhite)), 0);
      }
    }
  }
}

TEST_F(TSkinControlsTest, ABrokenTextureSetFallsBackToFlatColours)
{
  TSkinTestEnvironment::SMakeTextureSet("Broken");
  // Empties the shared list so that the counts below include only what this test causes.
  TSkinTestEnvironment::sMessages.clear();
  Colors()->TextureSet().SetValue(TString("Broken"));
  // Changing the name alone keeps the flat fills, as the inner line test shows, so the set has to
  // be loaded explicitly here.
  mpSkin->ReloadTextures();

  TPtr<TMemorySurface> pSurface = SNewSurface({ TPixelFormat::kBgra32, 4, 4 },
    TPointT<int>(30, 30));
  mpSkin->DrawBodyPanel(pSurface, TRectT<int>(0, 0, 30, 30), 0, TString(), 0, 0);
  // The setting itself goes back to "None", so later draws do not try the broken set again.
  EXPECT_EQ(gUtf8(Colors()->TextureSet().Value()), "None");
  ASSERT_EQ(TSkinTestEnvironment::sMessages.size(), 1u);
  EXPECT_NE(TSkinTestEnvironment::sMessages[0].find("'Broken' seems incomplete or broken"),
    std::string::npos);

  // The next frame draws flat and says nothing more.
  mpSkin->DrawBodyPanel(pSurface, TRectT<int>(0, 0, 30, 30), 0, TString(), 0, 0);
  EXPECT_EQ(SText(SPixel(pSurface, 15, 15)), SText(SColor(kBodyBackColor)));
  EXPECT_EQ(TSkinTestEnvironment::sMessages.size(), 1u);
  // The set was made outside the skin, so the fixture's TearDown does not remove it.
  TSkinTestEnvironment::SRemoveTextureSet("Broken");
}

TEST_F(TGreenButtonSkinTest, ASubclassButtonLeavesThePlainButtonAlone)
{
  for (const TSurfaceKind& Kind : SSurfaceKinds())
  {
    SCOPED_TRACE(Kind.Name());
    const TRectT<int> Rect(0, 0, 40, 20);
    TPtr<TMemorySurface> pButton = SNewSurface(Kind, TPointT<int>(40, 20));
    mpSkin->DrawButton(pButton, Rect, TSkin::kButtonOff, TSkin::kCornersAll, nullptr,
      TString("B"), 2, 0, false, true);
    // Shows that the hook installed the subclass; without this the checks on the plain button
    // would prove little.
    EXPECT_EQ(SText(SPixel(pButton, 5, 5)), SText(SStored(pButton, TColor(0, 255, 0))));

    // The plain button is still the base face on the full rectangle: the
    // button texture in Button_Back with its light inner line, the outline
    // at brightness 0.25 on the edge, the caption in Button_Font.
    TPtr<TMemorySurface> pPlain = SNewSurface(Kind, TPointT<int>(40, 20));
    // Must not go through the virtual DrawButton, or the subclass's green face would appear here
    // too.
    mpSkin->DrawPlainButton(pPlain, Rect, TSkin::kButtonOff, nullptr, TString("B"), 2, 0, true);
    const int N = Kind.mNumerator / Kind.mDenominator;
    const int Tolerance = Kind.mFormat == TPixelFormat::kBgra32 ? 2 : 8;
    struct TProbe
    {
      int mX, mY;
      TColor mColor;
    };
    // Rows 0, 1 and 3 are device rows without the factor N, because outline and inner line stay at
    // these rows at both scales. The expected outline is about 102, from 251 * 0.25^0.65, and
    // scaling 251 by the bevel passes 255 and is cut off there.
    const TProbe kProbes[] = { { 5 * N, 5 * N, Theme::kButtonBack },
      { 20 * N, 0, SShade(Theme::kButtonBack, 0.25f) },
      { 5 * N, 1, SScale(SScale(Theme::kButtonBack, Theme::kBevel), Theme::kBevel) },
      { 5 * N, 3, Theme::kButtonBack } };
    for (const TProbe& Probe : kProbes)
    {
      const TColor Drawn = SPixel(pPlain, Probe.mX, Probe.mY);
      EXPECT_TRUE(SNear(Drawn, SStored(pPlain, Probe.mColor), Tolerance)) << Probe.mX << "," <<
        Probe.mY << ": " << SText(Drawn) << " vs " << SText(Probe.mColor);
    }
    EXPECT_GT(SPixelsNear(pPlain, SStored(pPlain, Theme::kButtonFont), 0), 0);
    // Looks at the whole surface, so that not even a single pixel of the subclass's face can slip
    // through.
    EXPECT_EQ(SPixelsNear(pPlain, SStored(pPlain, TColor(0, 255, 0)), 0), 0);
  }
}
