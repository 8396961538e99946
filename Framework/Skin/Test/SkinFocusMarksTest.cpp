/*
 * Checks the corner marks and the rotary knob that TSkin draws, by the shapes requested and by the
 * pixels that result. Drawing goes through a recording surface that notes each polygon or circle
 * and then passes the call to the memory surface, so one draw can be examined both ways. The
 * fixture builds the skin colours first, selects flat textures and only then creates the skin,
 * which every test reaches through one shared pointer. Expected colours come from the same skin
 * colour functions instead of fixed numbers, so the tests hold for other default colours as well.
 */
#include "Framework/Skin/Source/Skin.h"
#include "Framework/Skin/Test/SkinTestEnvironment.h"

#include "Framework/Graphics/Test/MemorySurface.h"
#include "Framework/Skin/Source/SkinColorRules.h"
#include "Framework/Skin/Source/SkinColors.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

using GraphicsTest::TMemorySurface;

namespace
{
  // Indices passed to gSkinColor. They have to agree with the skin's own colour numbering: a wrong
  // index still compiles and would compare against another colour.
  enum
  {
    kButtonBack = 7,
    kSelectionBack = 12,
    kSlider = 24
  };

  // Records the polygons and circles drawn, and draws them.
  class TRecordingSurface : public TMemorySurface
  {
  public:
    // One recorded call. The opacity is not kept, so tests of opacity have to read pixels instead.
    struct TShape
    {
      std::string mKind;
      // The outline of a polygon in drawing order, or just the centre for a circle.
      std::vector<TPointT<float> > mPoints;
      TColor mColor;
      // Stays 0 for polygons, whose size is given by their points.
      float mRadius;
      // Stays 0 for filled shapes; only the two stroke calls have a line width.
      float mWidth;
    };

    explicit TRecordingSurface(const TPointT<int>& Size)
      : TMemorySurface(TPixelFormat::kBgra32, Size) { }

    void FillPolygon(const TList<TPointT<float> >& Points, const TColor& Color,
      float Opacity) override
    {
      // Recorded before the base class draws, so the order in mShapes is the order in which the
      // skin made its calls. Tests rely on that order when they address shapes by index.
      mShapes.push_back({ "fill polygon", SPoints(Points), Color, 0.0f, 0.0f });
      TMemorySurface::FillPolygon(Points, Color, Opacity);
    }
    void StrokePolygon(const TList<TPointT<float> >& Points, const TColor& Color,
      float Opacity, float Width) override
    {
      mShapes.push_back({ "stroke polygon", SPoints(Points), Color, 0.0f, Width });
      TMemorySurface::StrokePolygon(Points, Color, Opacity, Width);
    }
    void FillCircle(const TPointT<float>& Center, const TColor& Color, float Radius,
      float Opacity) override
    {
      mShapes.push_back({ "fill circle", { Center }, Color, Radius, 0.0f });
      TMemorySurface::FillCircle(Center, Color, Radius, Opacity);
    }
    void StrokeCircle(const TPointT<float>& Center, const TColor& Color, float Radius,
      float Opacity, float Width) override
    {
      mShapes.push_back({ "stroke circle", { Center }, Color, Radius, Width });
      TMemorySurface::StrokeCircle(Center, Color, Radius, Opacity, Width);
    }

    std::vector<TShape> mShapes;

  private:
    // Copies the points, so a record stays valid after the caller's list is gone.
    static std::vector<TPointT<float> > SPoints(const TList<TPointT<float> >& Points)
    {
      return std::vector<TPointT<float> >(Points.Begin(), Points.End());
    }
  };

  // Turns a rectangle into text such as "10,20 25x25", so that a failed comparison prints readable
  // values.
  std::string SRect(const TRectT<int>& Rect)
  {
    return std::to_string(Rect.Left()) + "," + std::to_string(Rect.Top()) + " " +
      std::to_string(Rect.Width()) + "x" + std::to_string(Rect.Height());
  }

  class TSkinFocusMarksTest : public ::testing::Test
  {
  protected:
    void SetUp() override
    {
      // The order matters: resources are reset before the colours are created, and the texture set
      // is chosen before the skin is created, because a new skin builds its textures from the set
      // selected at that moment.
      TSkinTestEnvironment::SResetSkinColorResources();
      TSkin::SSetCreateHook(nullptr);
      TSkinColors::SCreateSingleton();
      // Flat textures: the knob's disc is a plain circle in its tint.
      TSingleton<TSkinColors>::SInstance()->TextureSet().SetValue(TString("None"));
      TSkin::SCreateSingleton();
      mpSkin = TSingleton<TSkin>::SInstance();
    }

    void TearDown() override
    {
      // The skin goes before the colours it was built from, the reverse of SetUp.
      TSkin::SDestroySingleton();
      TSingleton<TSkinColors>::SDestroy();
    }

    // Borrowed from the singleton and valid only until TearDown destroys the skin.
    TSkin* mpSkin = nullptr;
  };
}

TEST_F(TSkinFocusMarksTest, FocusFrameRectsAreTheCornerSquaresOfTheMarks)
{
  struct TCase { TRectT<int> mRect; int mSide; };
  // The sizes sit on both sides of each limit. With both sides above 200 the squares are 25 wide,
  // above 100 they are 19, above 40 they are 11, otherwise 7. So 201 x 201 gives 25, but 300 x 200
  // gives 19 because the smaller side decides.
  const TCase Cases[] =
  {
    { TRectT<int>(10, 20, 300, 300), 25 },
    { TRectT<int>(0, 0, 201, 201), 25 },
    { TRectT<int>(0, 0, 300, 200), 19 },
    { TRectT<int>(0, 0, 101, 101), 19 },
    // A height of 40 or less wins over the width.
    { TRectT<int>(5, 5, 150, 40), 7 },
    { TRectT<int>(0, 0, 41, 150), 11 },
    { TRectT<int>(0, 0, 40, 150), 7 },
    { TRectT<int>(0, 0, 100, 41), 11 },
  };
  for (const TCase& Case : Cases)
  {
    const TList<TRectT<int> > Rects = mpSkin->FocusFrameRects(Case.mRect);
    // Must stop the test on failure, since the loop below indexes four entries.
    ASSERT_EQ(Rects.Size(), 4) << SRect(Case.mRect);
    const int X = Case.mRect.Left();
    const int Y = Case.mRect.Top();
    // Right() and Bottom() lie one past the last pixel. For the first case Right() is 10 + 300 =
    // 310, so the right-hand squares start at 310 - 25 = 285.
    const int R = Case.mRect.Right() - Case.mSide;
    const int B = Case.mRect.Bottom() - Case.mSide;
    // Top-left, bottom-right, top-right, bottom-left.
    const TRectT<int> Expected[4] =
    {
      TRectT<int>(X, Y, Case.mSide, Case.mSide), TRectT<int>(R, B, Case.mSide, Case.mSide),
      TRectT<int>(R, Y, Case.mSide, Case.mSide), TRectT<int>(X, B, Case.mSide, Case.mSide)
    };
    for (int i = 0; i < 4; ++i)
    {
      EXPECT_EQ(SRect(Rects[i]), SRect(Expected[i])) << SRect(Case.mRect) << " " << i;
    }
  }
}

TEST_F(TSkinFocusMarksTest, MarksAreFourLShapesInTheCorners)
{
  const TColor White(255, 255, 255);
  const TColor Red(255, 0, 0);
  // 50 x 50: marks 10 long and 3 thick, 51 pixels each.
  const TRectT<int> Frame(5, 5, 50, 50);

  TPtr<TRecordingSurface> pSurface = new TRecordingSurface(TPointT<int>(60, 60));
  pSurface->Fill(White);
  mpSkin->DrawFocusFrameWithColor(pSurface, Frame, Red, 1.0f);
  // One six-cornered polygon per mark. Two overlapping bars per mark would look the same at full
  // opacity but would blend twice where they cross when drawn half transparent.
  ASSERT_EQ(pSurface->mShapes.size(), 4u);
  for (const auto& Shape : pSurface->mShapes)
  {
    EXPECT_EQ(Shape.mKind, "fill polygon");
    EXPECT_EQ(Shape.mPoints.size(), 6u);
  }

  // Counts every changed pixel, which catches stray pixels that the probes further down would
  // miss. Each one must be pure red, so soft edges are ruled out too.
  int Marked = 0;
  for (int y = 0; y < 60; ++y)
  {
    for (int x = 0; x < 60; ++x)
    {
      const TColor Pixel = pSurface->ColorAt(TPointT<int>(x, y));
      if (Pixel != White)
      {
        ++Marked;
        EXPECT_EQ(gColorText(Pixel), "255,0,0") << x << "," << y;
      }
    }
  }
  // One mark is a 10 x 3 bar plus the remaining 7 x 3 of the other bar: 30 + 21 = 51 pixels.
  EXPECT_EQ(Marked, 4 * 51);

  struct TProbe { int mX; int mY; bool mMarked; };
  const TProbe Probes[] =
  {
    // Top-left: both bars, not inside the L, not beyond it.
    { 5, 5, true }, { 14, 7, true }, { 7, 14, true }, { 8, 8, false }, { 15, 5, false },
    { 5, 15, false },
    // Top-right, bottom-left, bottom-right.
    { 54, 5, true }, { 45, 7, true }, { 44, 5, false }, { 51, 8, false },
    { 5, 54, true }, { 7, 45, true }, { 5, 44, false },
    { 54, 54, true }, { 45, 52, true }, { 52, 45, true }, { 51, 51, false },
    // The middle and the edges between the marks stay.
    { 30, 30, false }, { 30, 5, false }, { 5, 30, false },
  };
  for (const TProbe& Probe : Probes)
  {
    EXPECT_EQ(pSurface->ColorAt(TPointT<int>(Probe.mX, Probe.mY)) != White, Probe.mMarked)
      << Probe.mX << "," << Probe.mY;
  }

  // DrawFocusFrame: the same marks in "Selection_Back", here at half opacity.
  pSurface->Fill(White);
  // The surface was painted white again first; otherwise the half opaque marks would blend with
  // the red ones. A channel of 100 should now come out near (100 + 255) / 2 = 177, with 2 levels
  // allowed for rounding.
  mpSkin->DrawFocusFrame(pSurface, Frame, 0.5f);
  const TColor Selection = gSkinColor(kSelectionBack);
  const TColor Half = pSurface->ColorAt(TPointT<int>(6, 6));
  EXPECT_NEAR(Half.Red(), (Selection.Red() + 255) / 2, 2);
  EXPECT_NEAR(Half.Green(), (Selection.Green() + 255) / 2, 2);
  EXPECT_NEAR(Half.Blue(), (Selection.Blue() + 255) / 2, 2);
  EXPECT_EQ(gColorText(pSurface->ColorAt(TPointT<int>(30, 30))), "255,255,255");
}

TEST_F(TSkinFocusMarksTest, KnobWedgeDiscAndCap)
{
  // 6 x 6: radius 2, centre 2.5, six segments.
  {
    TPtr<TRecordingSurface> pSurface = new TRecordingSurface(TPointT<int>(8, 8));
    mpSkin->DrawRotaryKnob(pSurface, TRectT<int>(0, 0, 6, 6), false, true, 0, 1.0f);
    const auto& Shapes = pSurface->mShapes;
    // At full value five shapes are expected. The assertion guards the fixed indices used below.
    ASSERT_EQ(Shapes.size(), 5u);
    // Disc, value wedge filled and outlined, cap filled and outlined; the
    // rest wedge is only the centre and is not drawn.
    EXPECT_EQ(Shapes[0].mKind, "fill circle");
    EXPECT_FLOAT_EQ(Shapes[0].mRadius, 1.5f);
    EXPECT_EQ(Shapes[1].mKind, "fill polygon");
    // The centre plus seven rim points, because six segments have seven ends.
    EXPECT_EQ(Shapes[1].mPoints.size(), 8u);
    EXPECT_FLOAT_EQ(Shapes[1].mPoints[0].X(), 2.5f);
    EXPECT_FLOAT_EQ(Shapes[1].mPoints[0].Y(), 2.5f);
    // From the bottom round to the bottom.
    EXPECT_NEAR(Shapes[1].mPoints[1].X(), 2.5f, 1e-5f);
    // The rim's lowest point is the centre plus the radius: 2.5 + 2 = 4.5. First and last rim
    // points coincide here, as the value covers the full turn.
    EXPECT_NEAR(Shapes[1].mPoints[1].Y(), 4.5f, 1e-5f);
    EXPECT_NEAR(Shapes[1].mPoints[7].Y(), 4.5f, 1e-5f);
    EXPECT_EQ(Shapes[2].mKind, "stroke polygon");
    EXPECT_FLOAT_EQ(Shapes[2].mWidth, 1.0f);
    EXPECT_EQ(Shapes[3].mKind, "fill circle");
    EXPECT_FLOAT_EQ(Shapes[3].mRadius, 1.0f);
    EXPECT_EQ(Shapes[4].mKind, "stroke circle");

    const TColor Face = gSkinColor(kButtonBack);
    EXPECT_EQ(gColorText(Shapes[0].mColor), gColorText(gSkinShade(Face, 0.6666667f)));
    EXPECT_EQ(gColorText(Shapes[1].mColor), gColorText(gSkinColor(kSlider)));
    EXPECT_EQ(gColorText(Shapes[2].mColor), gColorText(gSkinShade(Face, 0.25f)));
    EXPECT_EQ(gColorText(Shapes[3].mColor), gColorText(Face));
  }

  // Value 0: the wedge is the centre and the bottom; the rest runs from
  // there all the way round.
  {
    TPtr<TRecordingSurface> pSurface = new TRecordingSurface(TPointT<int>(8, 8));
    mpSkin->DrawRotaryKnob(pSurface, TRectT<int>(0, 0, 6, 6), false, true, 0, 0.0f);
    const auto& Shapes = pSurface->mShapes;
    // One shape more than at full value: the outline of the rest wedge, at index 3 between the
    // value wedge and the cap. A value wedge of just two points is still passed to the surface.
    ASSERT_EQ(Shapes.size(), 6u);
    EXPECT_EQ(Shapes[1].mPoints.size(), 2u);
    EXPECT_EQ(Shapes[3].mKind, "stroke polygon");
    ASSERT_EQ(Shapes[3].mPoints.size(), 8u);
    EXPECT_FLOAT_EQ(Shapes[3].mPoints[0].Y(), 2.5f);
    EXPECT_NEAR(Shapes[3].mPoints[1].Y(), 4.5f, 1e-5f);
    // The second point is to the left of the bottom: clockwise on screen.
    EXPECT_LT(Shapes[3].mPoints[2].X(), 2.5f);
  }

  // Colours of the highlighted and the disabled knob.
  {
    TPtr<TRecordingSurface> pSurface = new TRecordingSurface(TPointT<int>(8, 8));
    const TColor Face = gSkinShade(gSkinColor(kButtonBack), 1.5f);
    mpSkin->DrawRotaryKnob(pSurface, TRectT<int>(0, 0, 6, 6), true, true, 0, 0.5f);
    // The highlighted face is 1.5 times as bright and the disc takes 0.6666667 of that. The
    // factors cancel, which leaves the plain button colour.
    EXPECT_EQ(gColorText(pSurface->mShapes[0].mColor), gColorText(gSkinColor(kButtonBack)));
    EXPECT_EQ(gColorText(pSurface->mShapes[1].mColor),
      gColorText(gSkinShade(gSkinColor(kSlider), 1.5f)));
    EXPECT_EQ(gColorText(pSurface->mShapes.back().mColor), gColorText(gSkinShade(Face, 0.25f)));

    for (bool Highlighted : { false, true })
    {
      // The surface is reused, so old records must go or index 1 would still name the wedge of the
      // earlier draw.
      pSurface->mShapes.clear();
      mpSkin->DrawRotaryKnob(pSurface, TRectT<int>(0, 0, 6, 6), Highlighted, false, 0, 0.5f);
      TColor Wedge = gSkinColor(kSlider);
      // Mixes into Wedge itself: a disabled knob shows the slider colour blended with the face,
      // and the face is the brightened one when highlighted.
      gMixColors(Wedge, Highlighted ? Face : gSkinColor(kButtonBack), 0.35f);
      EXPECT_EQ(gColorText(pSurface->mShapes[1].mColor), gColorText(Wedge)) << Highlighted;
    }
  }
}

TEST_F(TSkinFocusMarksTest, KnobPixelsShowTheValueClockwiseFromTheBottom)
{
  // 40 x 40: radius 19 around 19.5, cap radius 9.5; probes left and right
  // of the centre between cap and rim.
  const TColor Disc = gSkinShade(gSkinColor(kButtonBack), 0.6666667f);
  const TColor Slider = gSkinColor(kSlider);
  struct TCase { float mValue; TColor mLeft; TColor mRight; };
  // Clockwise from the bottom runs up the left side first, so at 0.5 the left half is filled and
  // the right half still shows the disc.
  const TCase Cases[] =
  {
    { 0.0f, Disc, Disc },
    { 0.5f, Slider, Disc },
    { 1.0f, Slider, Slider },
  };
  for (const TCase& Case : Cases)
  {
    TPtr<TRecordingSurface> pSurface = new TRecordingSurface(TPointT<int>(40, 40));
    pSurface->Fill(TColor(255, 255, 255));
    mpSkin->DrawRotaryKnob(pSurface, TRectT<int>(0, 0, 40, 40), false, true, 3, Case.mValue);
    // Column 5 lies about 14 pixels left of the centre and column 33 about 14 to the right, both
    // beyond the cap's 9.5 and within the rim's 19.
    EXPECT_EQ(gColorText(pSurface->ColorAt(TPointT<int>(5, 19))), gColorText(Case.mLeft))
      << Case.mValue;
    EXPECT_EQ(gColorText(pSurface->ColorAt(TPointT<int>(33, 19))), gColorText(Case.mRight))
      << Case.mValue;
    // The cap in the face colour; outside the disc nothing.
    EXPECT_EQ(gColorText(pSurface->ColorAt(TPointT<int>(19, 19))),
      gColorText(gSkinColor(kButtonBack))) << Case.mValue;
    EXPECT_EQ(gColorText(pSurface->ColorAt(TPointT<int>(1, 1))), "255,255,255") << Case.mValue;
  }
}
