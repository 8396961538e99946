/*
 * Draws shapes, blits and bitmap fills with the AGG renderer on small surfaces of four pixel
 * layouts and compares single pixels with worked-out values. Helpers build a surface, bind a
 * renderer to it and read pixels back; most tests run the same body for each layout through
 * ForEachFormat. Exact levels are asked only of the layouts with 8 bits per channel, while the
 * 16-bit ones are skipped, given a tolerance or compared with the colour as stored. Later tests
 * work at surface level, where a recording renderer shows which calls arrive and with what
 * scaling. Clip, scale factor and colour key belong to the surface and must be set before the
 * drawing they are to affect.
 */
#include "Framework/Graphics/Test/X11/GraphicsX11TestSupport.h"

#include "Framework/Graphics/Source/PixelCopyAggImageSpans.h"
#include "Framework/Graphics/Test/MemorySurface.h"

#include <agg_path_storage_integer.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

using GraphicsTest::TMemorySurface;

namespace {

// Black is stored exactly in all four layouts, so it is compared directly and serves as the
// untouched background.
const TColor kBlack(0, 0, 0);
// White isn't exact everywhere: rgb555 reads it back as 248. Comparisons on 16-bit layouts
// therefore go through SStored.
const TColor kWhite(255, 255, 255);

// The four layouts: three over real XImages, bgr24 over a three-byte buffer.
struct TFormat
{
  const char* mName;
  TPixelFormat::TAggFormat mKind;
  // True when each channel has 8 bits, so that exact levels can be expected.
  bool mEightBit;
};

// The order counts: tests pick rgb555 as kFormats[0], bgr24 as kFormats[2] and bgra32 as
// kFormats[3].
const TFormat kFormats[] = {
  { "rgb555", TPixelFormat::kRgb555, false },
  { "rgb565", TPixelFormat::kRgb565, false },
  { "bgr24", TPixelFormat::kBgr24, true },
  { "bgra32", TPixelFormat::kBgra32, true },
};

// Returns null when no surface could be made, in which case the fill is skipped too.
TPtr<TPixelCopySurface> SSurface(const TFormat& Format, const TPointT<int>& Size,
  const TColor& Background = kBlack)
{
  TPtr<TPixelCopySurface> pSurface;
  if (Format.mKind == TPixelFormat::kBgr24)
  {
    // The XImage cases have no three-byte layout, so this one lives in plain memory.
    pSurface = new TMemorySurface(Format.mKind, Size);
  }
  else
  {
    for (const TXFormatCase& XFormat : kXFormats)
    {
      if (XFormat.mAggFormat == Format.mKind)
      {
        // The temporary TPtr from SCreateSurface lasts until the end of the statement, so pSurface
        // holds the surface before it goes.
        pSurface = SCreateSurface(XFormat, Size).Object();
      }
    }
  }
  if (pSurface)
  {
    pSurface->Fill(Background);
  }
  return pSurface;
}

// The renderer is tied to the given surface, and the format must be the surface's own. Callers
// often use the result as a temporary, which lives just long enough for the one call.
TPtr<TPixelCopyAggRenderer> SRenderer(const TFormat& Format, TPixelCopySurface* pSurface)
{
  TPixelFormat PixelFormat;
  PixelFormat.mAggFormat = Format.mKind;
  return TPixelCopyAggRenderer::SCreate(PixelFormat, pSurface);
}

// Takes pixel positions, not scaled coordinates, so it can be used while the surface has a scale
// factor.
TColor SAt(const TPixelCopySurface* pSurface, int X, int Y)
{
  return pSurface->ColorAtPixel(TPointT<int>(X, Y));
}

TColor SPatternColor(int X, int Y)
{
  // Masking with 0xF8 keeps a byte and clears the low three bits: (3, 2) gives (56, 24, 200). Red
  // starts over after 16 columns and green after 32 rows, since 8 + 256 masks back to 8.
  return TColor((8 + 16 * X) & 0xF8, (8 + 8 * Y) & 0xF8, 200 & 0xF8);
}

// A source with a distinct colour per pixel (multiples of 8 survive every
// layout).
TPtr<TPixelCopySurface> SPattern(const TFormat& Format, const TPointT<int>& Size)
{
  TPtr<TPixelCopySurface> pSurface = SSurface(Format, Size);
  for (int y = 0; y < Size.Y(); ++y)
  {
    for (int x = 0; x < Size.X(); ++x)
    {
      pSurface->SetColorAtPixel(TPointT<int>(x, y), SPatternColor(x, y));
    }
  }
  return pSurface;
}

TList<TPointT<float> > SPoints(std::initializer_list<TPointT<float> > Points)
{
  TList<TPointT<float> > List;
  for (const TPointT<float>& Point : Points)
  {
    List.Append(Point);
  }
  return List;
}

// Grey level of a pixel: 0 black ... 255 white.
int SLevel(const TPixelCopySurface* pSurface, int X, int Y)
{
  // Green stands for the grey level because the shapes measured here are grey; it is also the
  // channel with the most bits on rgb565.
  return SAt(pSurface, X, Y).Green();
}

class TPixelCopyAggRendererTest : public ::testing::Test
{
protected:
  // A fatal assertion leaves only the body for the current format; the loop goes on with the next
  // one, and the trace names the format that failed.
  void ForEachFormat(const std::function<void(const TFormat&)>& Body)
  {
    for (const TFormat& Format : kFormats)
    {
      SCOPED_TRACE(Format.mName);
      Body(Format);
    }
  }
};

// -- Vector shapes ---------------------------------------------------------------------

// Rectangles covering k / 256 of one pixel show the gamma table at k.
TEST_F(TPixelCopyAggRendererTest, CoverageGoesThroughTheColoursGammaCurve)
{
  struct TCase { int mCoverage, mCurveA, mCurveB; };
  // Per coverage, the level curve A gives for bright colours and curve B for dark ones. Half
  // coverage, 128 of 256, becomes 162 on A but only 107 on B.
  const TCase kCases[] = { { 1, 6, 0 }, { 16, 42, 7 }, { 64, 103, 45 }, { 128, 162, 107 },
    { 192, 212, 178 } };

  for (const TFormat& Format : kFormats)
  {
    // With 5 or 6 bits per channel the stored level could be several steps off, too coarse for a
    // tolerance of 1.
    if (!Format.mEightBit)
    {
      continue;
    }
    SCOPED_TRACE(Format.mName);
    TPtr<TPixelCopySurface> pSurface = SSurface(Format, TPointT<int>(8, 8));
    TPtr<TPixelCopyAggRenderer> pRenderer = SRenderer(Format, pSurface);
    for (const TCase& Case : kCases)
    {
      SCOPED_TRACE(Case.mCoverage);
      // The rectangle starts at x = 1 and is one pixel high, so pixel (1, 1) is covered by exactly
      // this fraction: 64 gives a right edge of 1.25.
      const float Right = 1.0f + Case.mCoverage / 256.0f;
      // White on black (curve A), then black on white (curve B), alternating, so
      // each call must rebuild the table.
      pSurface->Fill(kBlack);
      pRenderer->FillPolygon(SPoints({ { 1, 1 }, { Right, 1 }, { Right, 2 }, { 1, 2 } }), kWhite,
        1.0f);
      // Opaque white over black leaves the curve's output as the pixel's level.
      EXPECT_NEAR(SLevel(pSurface, 1, 1), Case.mCurveA, 1);
      pSurface->Fill(kWhite);
      pRenderer->FillPolygon(SPoints({ { 1, 1 }, { Right, 1 }, { Right, 2 }, { 1, 2 } }), kBlack,
        1.0f);
      // Black over white takes the curve's output away from 255, so the difference is what gets
      // compared.
      EXPECT_NEAR(255 - SLevel(pSurface, 1, 1), Case.mCurveB, 1);
    }

    // Grey 77 is on the bright side, 76 on the dark side.
    const auto HalfCovered = [&](int Grey) {
      pSurface->Fill(kBlack);
      pRenderer->FillPolygon(SPoints({ { 1, 1 }, { 1.5f, 1 }, { 1.5f, 2 }, { 1, 2 } }),
        TColor(Grey, Grey, Grey), 1.0f);
      return SLevel(pSurface, 1, 1);
    };
    // 77 * 162 / 255 is 48 and 76 * 107 / 255 is 31. One step of grey moves the result by 17, far
    // more than the tolerance.
    EXPECT_NEAR(HalfCovered(77), 77 * 162 / 255, 1);
    EXPECT_NEAR(HalfCovered(76), 76 * 107 / 255, 1);
    // Two bright shapes in a row keep the same curve.
    EXPECT_NEAR(HalfCovered(200), 200 * 162 / 255, 1);
    // The repeated call must give the same 127, whether the gamma table is rebuilt or kept.
    EXPECT_NEAR(HalfCovered(200), 200 * 162 / 255, 1);
  }
}

TEST_F(TPixelCopyAggRendererTest, RoundedRectFillAndOutlineShareTheRectangle)
{
  ForEachFormat([](const TFormat& Format) {
    const TRectT<int> Rect(10, 10, 20, 10);
    // The fill leaves a one pixel border to the outline: of columns 10 to 29 it takes 11 to 28.
    const TRectT<int> Inner(11, 11, 18, 8);
    // Right and Bottom are exclusive, so a rectangle at 10 with width 20 ends with column 29.
    const auto In = [](const TRectT<int>& R, int X, int Y) {
      return X >= R.Left() && X < R.Right() && Y >= R.Top() && Y < R.Bottom();
    };

    TPtr<TPixelCopySurface> pFill = SSurface(Format, TPointT<int>(40, 30));
    SRenderer(Format, pFill)->FillRoundedRect(Rect, kWhite, 1.0f, 0, 0, 0, 0);
    TPtr<TPixelCopySurface> pRing = SSurface(Format, TPointT<int>(40, 30));
    SRenderer(Format, pRing)->DrawRoundedRect(Rect, kWhite, 1.0f, 1.0f, 0, 0, 0, 0);
    // Half opacity shows any pixel drawn twice.
    TPtr<TPixelCopySurface> pBoth = SSurface(Format, TPointT<int>(40, 30));
    TPtr<TPixelCopyAggRenderer> pRenderer = SRenderer(Format, pBoth);
    pRenderer->FillRoundedRect(Rect, kWhite, 0.5f, 0, 0, 0, 0);
    pRenderer->DrawRoundedRect(Rect, kWhite, 0.5f, 1.0f, 0, 0, 0, 0);
    // Taken from the middle, where only the fill can have drawn; the border pixels must match it
    // exactly.
    const TColor Once = SAt(pBoth, 15, 15);
    // Makes sure the half opacity took effect, as full white would hide pixels drawn twice.
    EXPECT_NE(Once, SStored(pBoth, kWhite));

    for (int y = 0; y < 30; ++y)
    {
      for (int x = 0; x < 40; ++x)
      {
        ASSERT_EQ(SAt(pFill, x, y), In(Inner, x, y) ? SStored(pFill, kWhite) : kBlack)
          << x << "," << y;
        ASSERT_EQ(SAt(pRing, x, y),
          (In(Rect, x, y) && !In(Inner, x, y)) ? SStored(pRing, kWhite) : kBlack)
          << x << "," << y;
        // A pixel drawn by both calls would be brighter than Once, and a gap between them would be
        // black. Equality over the whole rectangle rules out both.
        ASSERT_EQ(SAt(pBoth, x, y), In(Rect, x, y) ? Once : kBlack) << x << "," << y;
      }
    }

    // Two pixels wide leaves nothing to fill.
    TPtr<TPixelCopySurface> pNarrow = SSurface(Format, TPointT<int>(40, 30));
    // One pixel on each side goes to the border, so width 2 leaves an inner width of 0.
    SRenderer(Format, pNarrow)->FillRoundedRect(TRectT<int>(10, 10, 2, 10), kWhite, 1.0f,
      0, 0, 0, 0);
    for (int y = 0; y < 30; ++y)
    {
      for (int x = 0; x < 40; ++x)
      {
        ASSERT_EQ(SAt(pNarrow, x, y), kBlack) << x << "," << y;
      }
    }
  });
}

// Opaque shapes over a pattern, clipped or not, write in 32 bits the colours
// the 24-bit layout writes: inside, edges and outside alike.
TEST_F(TPixelCopyAggRendererTest, OpaqueShapesWriteTheSameColoursIn24And32Bits)
{
  // Picked by position in kFormats, so reordering that table would change what is compared.
  const TFormat& Bgr24 = kFormats[2];
  const TFormat& Bgra32 = kFormats[3];
  // The pattern's blue is 200 everywhere and this blue is 16, so no background pixel can pass for
  // a drawn one in the count below.
  const TColor Colour(200, 96, 16);
  const TPointT<int> Size(48, 40);
  const struct
  {
    const char* mpName;
    TRectT<int> mClip;
    std::function<void(TPixelCopyAggRenderer*)> mDraw;
  } Cases[] = {
    { "rounded rectangle", TRectT<int>(0, 0, 48, 40),
      [&](TPixelCopyAggRenderer* p) {
        p->FillRoundedRect(TRectT<int>(3, 4, 40, 30), Colour, 1.0f, 6, 6, 3, 0);
      } },
    { "rounded rectangle, clipped inside", TRectT<int>(9, 7, 21, 17),
      [&](TPixelCopyAggRenderer* p) {
        p->FillRoundedRect(TRectT<int>(3, 4, 40, 30), Colour, 1.0f, 6, 6, 6, 6);
      } },
    { "rounded rectangle past the edges", TRectT<int>(0, 0, 48, 40),
      [&](TPixelCopyAggRenderer* p) {
        // Spans x from -10 to 60 and y from -6 to 24, so it leaves the 48 pixel wide surface on
        // the left, the right and at the top.
        p->FillRoundedRect(TRectT<int>(-10, -6, 70, 30), Colour, 1.0f, 8, 8, 8, 8);
      } },
    { "ring", TRectT<int>(0, 0, 48, 40),
      [&](TPixelCopyAggRenderer* p) {
        p->DrawRoundedRect(TRectT<int>(5, 5, 30, 20), Colour, 1.0f, 3.0f, 5, 5, 5, 5);
      } },
    { "ellipse", TRectT<int>(2, 0, 40, 33),
      [&](TPixelCopyAggRenderer* p) {
        p->FillEllipse(TPointT<float>(20.5f, 18.25f), Colour, 14, 11, 1.0f);
      } },
    { "polygon", TRectT<int>(0, 0, 48, 40),
      [&](TPixelCopyAggRenderer* p) {
        p->FillPolygon(SPoints({ { 2.5f, 1 }, { 45, 9.75f }, { 30, 38 }, { 1, 30 } }),
          Colour, 1.0f);
      } },
  };
  for (const auto& Case : Cases)
  {
    SCOPED_TRACE(Case.mpName);
    TPtr<TPixelCopySurface> pNarrow = SPattern(Bgr24, Size);
    TPtr<TPixelCopySurface> pWide = SPattern(Bgra32, Size);
    ASSERT_TRUE(pNarrow && pWide);
    // Both surfaces get the same clip before drawing; shapes must stay inside it while the pattern
    // outside remains as it was.
    pNarrow->SetClipRect(Case.mClip);
    pWide->SetClipRect(Case.mClip);
    // The renderer is a temporary that lives until the end of this statement, which covers the
    // whole draw call.
    Case.mDraw(SRenderer(Bgr24, pNarrow).Object());
    Case.mDraw(SRenderer(Bgra32, pWide).Object());
    int Drawn = 0;
    for (int y = 0; y < Size.Y(); ++y)
    {
      for (int x = 0; x < Size.X(); ++x)
      {
        // Edge pixels are compared too, so blending must round the same way in both layouts, not
        // just solid spans.
        ASSERT_EQ(SAt(pWide, x, y), SAt(pNarrow, x, y)) << x << "," << y;
        Drawn += SAt(pWide, x, y) == Colour ? 1 : 0;
      }
    }
    // Guards against two surfaces that agree only because nothing was drawn on either.
    EXPECT_GT(Drawn, 20);
  }
}

TEST_F(TPixelCopyAggRendererTest, StrokesFillsAndOpacity)
{
  ForEachFormat([](const TFormat& Format) {
    // A crisp line along .5 with a square cap half a pixel long.
    TPtr<TPixelCopySurface> pLine = SSurface(Format, TPointT<int>(20, 12), kWhite);
    // Width 1 around y = 5.5 covers row 5 exactly, which leaves rows 4 and 6 white. The cap
    // carries the line on to x = 10.5, half of pixel 10.
    SRenderer(Format, pLine)->DrawPolyline(SPoints({ { 0, 5.5f }, { 10, 5.5f } }), kBlack, 1.0f,
      1.0f);
    for (int x = 0; x < 20; ++x)
    {
      EXPECT_EQ(SAt(pLine, x, 4), SStored(pLine, kWhite)) << x;
      EXPECT_EQ(SAt(pLine, x, 6), SStored(pLine, kWhite)) << x;
      if (x < 10)
      {
        EXPECT_EQ(SAt(pLine, x, 5), kBlack) << x;
      }
    }
    // Half covered, lowered by the dark curve: 255 - 107.
    EXPECT_NEAR(SLevel(pLine, 10, 5), 148, Format.mEightBit ? 1 : 4);
    EXPECT_EQ(SAt(pLine, 11, 5), SStored(pLine, kWhite));

    // The fill ends at the radius, the ring of width 2 lies from 10 to 12.
    TPtr<TPixelCopySurface> pFill = SSurface(Format, TPointT<int>(100, 100), kWhite);
    SRenderer(Format, pFill)->FillEllipse(TPointT<float>(50, 50), kBlack, 10, 10, 1.0f);
    TPtr<TPixelCopySurface> pRing = SSurface(Format, TPointT<int>(100, 100), kWhite);
    SRenderer(Format, pRing)->DrawEllipse(TPointT<float>(50, 50), kBlack, 10, 10, 1.0f, 2.0f);
    // The two thresholds leave a gap from 40 to 215, so a pixel about half covered counts as
    // neither and fails both checks.
    const auto Covered = [](const TPixelCopySurface* p, int X, int Y) {
      return SLevel(p, X, Y) < 40;
    };
    const auto Untouched = [](const TPixelCopySurface* p, int X, int Y) {
      return SLevel(p, X, Y) > 215;
    };
    // Centre 50 and radius 10 reach from 40 to 60, so 59 and 40 are the last covered columns,
    // while 60 and 39 are outside.
    EXPECT_TRUE(Covered(pFill, 59, 50) && Covered(pFill, 40, 49) && Covered(pFill, 50, 40));
    EXPECT_TRUE(Untouched(pFill, 60, 50) && Untouched(pFill, 39, 49) && Untouched(pFill, 50, 39));
    // The stroke grows outward from the given radius: to the right it takes columns 60 and 61 and
    // leaves 59 and 62 alone.
    EXPECT_TRUE(Covered(pRing, 60, 50) && Covered(pRing, 61, 50) && Covered(pRing, 38, 49));
    EXPECT_TRUE(Untouched(pRing, 59, 50) && Untouched(pRing, 62, 50) && Untouched(pRing, 50, 50));

    // Opacity 0.5 gives alpha 127, above 1 counts as 1.
    TPtr<TPixelCopySurface> pHalf = SSurface(Format, TPointT<int>(8, 8));
    TPtr<TPixelCopyAggRenderer> pRenderer = SRenderer(Format, pHalf);
    pRenderer->FillPolygon(SPoints({ { 0, 0 }, { 4, 0 }, { 4, 4 }, { 0, 4 } }), kWhite, 0.5f);
    if (Format.mEightBit)
    {
      // White at alpha 127 over black leaves 127 in each channel. On 16-bit layouts this would be
      // rounded, so it is checked only here.
      EXPECT_EQ(SAt(pHalf, 1, 1), TColor(127, 127, 127));
    }
    pRenderer->FillPolygon(SPoints({ { 4, 4 }, { 8, 4 }, { 8, 8 }, { 4, 8 } }), kWhite, 1.5f);
    // Opacity 1.5 must end up as plain white; this square doesn't touch the half opaque one, so
    // nothing from the first call mixes in.
    EXPECT_EQ(SAt(pHalf, 5, 5), SStored(pHalf, kWhite));

    // A clip wholly left of the surface draws nothing.
    TPtr<TPixelCopySurface> pClipped = SSurface(Format, TPointT<int>(8, 8));
    // The clip covers x from -20 up to -10 and never meets the surface.
    pClipped->SetClipRect(TRectT<int>(-20, 0, 10, 8));
    // The polygon covers the whole surface, so only the clip can keep the pixels black.
    SRenderer(Format, pClipped)->FillPolygon(
      SPoints({ { -30, -5 }, { 30, -5 }, { 30, 30 }, { -30, 30 } }), kWhite, 1.0f);
    for (int y = 0; y < 8; ++y)
    {
      for (int x = 0; x < 8; ++x)
      {
        ASSERT_EQ(SAt(pClipped, x, y), kBlack) << x << "," << y;
      }
    }
  });
}

TEST_F(TPixelCopyAggRendererTest, OutlinesAndClosedStrokes)
{
  ForEachFormat([](const TFormat& Format) {
    // A square from 2 to 6 pixels in 1/64 pixel, placed 10 pixels right.
    agg::path_storage_integer<int, 6> Outline;
    // The storage keeps 6 fractional bits, so whole pixels are multiplied by 64. The offset passed
    // to FillOutline is in whole pixels.
    Outline.move_to(2 * 64, 2 * 64);
    Outline.line_to(6 * 64, 2 * 64);
    Outline.line_to(6 * 64, 6 * 64);
    Outline.line_to(2 * 64, 6 * 64);
    TPtr<TPixelCopySurface> pSurface = SSurface(Format, TPointT<int>(20, 8));
    TPtr<TPixelCopyAggRenderer> pRenderer = SRenderer(Format, pSurface);
    pRenderer->FillOutline(Outline, TPointT<int>(10, 0), kWhite, 1.0f);
    for (int y = 0; y < 8; ++y)
    {
      for (int x = 0; x < 20; ++x)
      {
        // The square's 2 to 6 plus the offset of 10 gives columns 12 to 15; rows stay at 2 to 5.
        // All edges lie on pixel borders, so there are no mixed pixels.
        const bool In = x >= 12 && x < 16 && y >= 2 && y < 6;
        ASSERT_EQ(SAt(pSurface, x, y), In ? SStored(pSurface, kWhite) : kBlack) << x << "," << y;
      }
    }

    // A closed stroke of two points draws nothing; of three it rings the
    // triangle and leaves its middle.
    TPtr<TPixelCopySurface> pStroked = SSurface(Format, TPointT<int>(40, 40));
    TPtr<TPixelCopyAggRenderer> pStroker = SRenderer(Format, pStroked);
    pStroker->DrawPolygon(SPoints({ { 5, 5 }, { 30, 30 } }), kWhite, 1.0f, 2.0f);
    for (int y = 0; y < 40; ++y)
    {
      for (int x = 0; x < 40; ++x)
      {
        ASSERT_EQ(SAt(pStroked, x, y), kBlack) << x << "," << y;
      }
    }
    pStroker->DrawPolygon(SPoints({ { 5, 5 }, { 35, 5 }, { 5, 35 } }), kWhite, 1.0f, 2.0f);
    // The stroke of width 2 along y = 5 fills rows 4 and 5 completely, hence full white; the same
    // goes for column 5 on the left edge.
    EXPECT_EQ(SAt(pStroked, 20, 5), SStored(pStroked, kWhite));
    EXPECT_EQ(SAt(pStroked, 5, 20), SStored(pStroked, kWhite));
    // This point is 7 pixels from the two straight edges and well short of the diagonal x + y =
    // 40, so a filled triangle would show here.
    EXPECT_EQ(SAt(pStroked, 12, 12), kBlack);
  });
}

// -- Image sources -----------------------------------------------------------------------

// The colour each source delivers for one pixel of a real surface.
template <class F>
void SExpectImageSources(TPixelCopySurface* pSurface, bool HasAlpha)
{
  using namespace PixelCopyAgg;
  // The accessor looks straight into the surface's pixels with its row stride, so the colours set
  // below, and later the raw alpha changes, are seen by all sources without building them again.
  agg::row_accessor<agg::int8u> Rows((agg::int8u*)pSurface->Pixels(),
    (unsigned)pSurface->Size().X(), (unsigned)pSurface->Size().Y(), pSurface->BytesPerLine());
  typename F::TAggPixelFormat Pixels(Rows);
  // A 4 x 4 mask, fully opaque, so what the masked sources lose is rounding alone.
  std::vector<agg::int8u> MaskBytes(16, 255);
  agg::row_accessor<agg::int8u> MaskRows(MaskBytes.data(), 4, 4, 4);
  const TMaskRows Mask(&MaskRows);
  const TColor Magenta(255, 0, 255);

  pSurface->SetColorAtPixel(TPointT<int>(0, 0), kWhite);
  pSurface->SetColorAtPixel(TPointT<int>(1, 0), Magenta);
  // Reads the alpha component of the colour a source delivers.
  const auto Alpha = [](const agg::int8u* p) { return (int)p[kA]; };

  TCopyImageSource<F> Copy(&Pixels);
  EXPECT_EQ(Alpha(Copy.Pixel(0, 0)), 255);
  TOpacityImageSource<F> Half(&Pixels, 127);
  // Alphas are multiplied and shifted by 8, not divided by 255: 255 * 127 >> 8 is 126.
  EXPECT_EQ(Alpha(Half.Pixel(0, 0)), 126);
  TColorKeyImageSource<F> Keyed(&Pixels, 255, F::SKey(Magenta));
  // The opacity step costs one level even at full strength, as 255 * 255 >> 8 is 254; the plain
  // copy has no such step and stays at 255.
  EXPECT_EQ(Alpha(Keyed.Pixel(0, 0)), 254);
  EXPECT_EQ(Alpha(Keyed.Pixel(1, 0)), 0);
  TMaskedImageSource<F> Masked(&Pixels, &Mask, 255);
  // Three factors of 255 shifted by 16 give 253, one less than with two factors.
  EXPECT_EQ(Alpha(Masked.Pixel(0, 0)), 253);
  // Column 5 lies outside the 4 pixel wide mask and must count as transparent.
  EXPECT_EQ(Alpha(Masked.Pixel(5, 0)), 0);
  TRecolorImageSource<F> Recolored(&Pixels, kBlack, 255);
  TMaskedRecolorImageSource<F> MaskedRecolored(&Pixels, &Mask, kBlack, 255);
  const TColor White = SStored(pSurface, kWhite);
  // Recolouring uses the average of the channels as alpha, so the stored white decides: 249 on
  // rgb565 gives 249 * 255 >> 8 = 248.
  const int L = (White.Red() + White.Green() + White.Blue()) / 3;
  EXPECT_EQ(Alpha(Recolored.Pixel(0, 0)), (L * 255) >> 8);
  EXPECT_EQ(Alpha(MaskedRecolored.Pixel(0, 0)), (L * 255 * 255) >> 16);
  // The rest changes a pixel's own alpha byte, which the other layouts don't have.
  if (!HasAlpha)
  {
    return;
  }

  // bgra32: a key pixel that is not opaque stays; an invisible pixel is
  // drawn only by recolouring.
  agg::int8u* pRaw = Rows.row_ptr(0) + 4;
  pRaw[3] = 254;
  // One step below opaque is enough for the colour key to stop matching.
  EXPECT_NE(Alpha(Keyed.Pixel(1, 0)), 0);
  pRaw[3] = 0;
  EXPECT_EQ(Alpha(Copy.Pixel(1, 0)), 0);
  EXPECT_EQ(Alpha(Keyed.Pixel(1, 0)), 0);
  EXPECT_EQ(Alpha(Masked.Pixel(1, 0)), 0);
  // Magenta averages (255 + 0 + 255) / 3 = 170, so recolouring still delivers 169 although the
  // pixel's alpha is 0.
  EXPECT_EQ(Alpha(Recolored.Pixel(1, 0)), (170 * 255) >> 8);
}

TEST_F(TPixelCopyAggRendererTest, ImageSourcesPerFormat)
{
  using namespace PixelCopyAgg;
  for (const TFormat& Format : kFormats)
  {
    SCOPED_TRACE(Format.mName);
    TPtr<TPixelCopySurface> pSurface = SSurface(Format, TPointT<int>(4, 4));
    // Turns the format known at run time into the template argument that SExpectImageSources
    // needs.
    switch (Format.mKind)
    {
    case TPixelFormat::kRgb555:
      SExpectImageSources<TRgb555>(pSurface, false);
      // The highest 5-bit value, 31, reads as 31 * 8 = 248; the low bits aren't filled up to 255.
      EXPECT_EQ(SStored(pSurface, kWhite).Red(), 248);
      break;
    case TPixelFormat::kRgb565:
      SExpectImageSources<TRgb565>(pSurface, false);
      // Green has 6 bits here, and 63 * 4 is 252.
      EXPECT_EQ(SStored(pSurface, kWhite).Green(), 252);
      break;
    case TPixelFormat::kBgr24:
      SExpectImageSources<TBgr24>(pSurface, false);
      break;
    default:
      SExpectImageSources<TBgra32>(pSurface, true);
      break;
    }
  }

  // White reads as L 249 on rgb565 and 248 on rgb555.
  agg::int8u Color[4];
  // All channel bits set: 16 of them on rgb565, 15 on rgb555, where the top bit belongs to no
  // channel.
  const agg::int16u White565 = 0xFFFF, White555 = 0x7FFF;
  TRgb565::Read((const agg::int8u*)&White565, Color);
  // (248 + 252 + 248) / 3 is 249 after rounding down.
  EXPECT_EQ((Color[kR] + Color[kG] + Color[kB]) / 3, 249);
  TRgb555::Read((const agg::int8u*)&White555, Color);
  EXPECT_EQ((Color[kR] + Color[kG] + Color[kB]) / 3, 248);
  // rgb555 keys match with and without bit 15.
  const agg::int16u Key = TRgb555::SKey(TColor(255, 0, 255));
  const agg::int16u WithBit15 = Key | 0x8000;
  EXPECT_TRUE(TRgb555::SIsKey((const agg::int8u*)&Key, Key));
  EXPECT_TRUE(TRgb555::SIsKey((const agg::int8u*)&WithBit15, Key));
}

// -- Blits -------------------------------------------------------------------------------

TEST_F(TPixelCopyAggRendererTest, BlitsOneToOneAndScaled)
{
  ForEachFormat([](const TFormat& Format) {
    // 1:1, hard edges.
    TPtr<TPixelCopySurface> pSource = SPattern(Format, TPointT<int>(40, 50));
    TPtr<TPixelCopySurface> pSurface = SSurface(Format, TPointT<int>(50, 70));
    SRenderer(Format, pSurface)->Blit(TRectT<int>(10, 20, 30, 40), pSource,
      TRectT<int>(5, 5, 30, 40), 1.0f, false, TColor());
    for (int y = 0; y < 70; ++y)
    {
      for (int x = 0; x < 50; ++x)
      {
        const bool In = x >= 10 && x < 40 && y >= 20 && y < 60;
        // The destination starts at (10, 20) and the source at (5, 5), so a pixel comes from 5
        // columns to the left and 15 rows up in the source.
        ASSERT_EQ(SAt(pSurface, x, y), In ? SAt(pSource, x - 5, y - 15) : kBlack)
          << x << "," << y;
      }
    }

    // A source rectangle without width draws nothing; one reaching beyond the
    // source is cut to it.
    TPtr<TPixelCopySurface> pCut = SSurface(Format, TPointT<int>(50, 50));
    TPtr<TPixelCopyAggRenderer> pCutRenderer = SRenderer(Format, pCut);
    pCutRenderer->Blit(TRectT<int>(0, 0, 0, 10), pSource, TRectT<int>(0, 0, 0, 10), 1.0f, false,
      TColor());
    // Of the source rectangle only columns 35 to 39 and rows 0 to 4 exist. The destination is cut
    // by the same amount instead of being stretched, so these pixels land in columns 0 to 4 and
    // rows 5 to 9.
    pCutRenderer->Blit(TRectT<int>(0, 0, 10, 10), pSource, TRectT<int>(35, -5, 10, 10), 1.0f,
      false, TColor());
    EXPECT_EQ(SAt(pCut, 0, 0), kBlack);
    EXPECT_EQ(SAt(pCut, 0, 5), SAt(pSource, 35, 0));
    EXPECT_EQ(SAt(pCut, 4, 9), SAt(pSource, 39, 4));
    EXPECT_EQ(SAt(pCut, 5, 9), kBlack);

    // 10 x 10 into 20 x 20: bilinear, the outer pixels unmixed.
    TPtr<TPixelCopySurface> pSmall = SPattern(Format, TPointT<int>(10, 10));
    TPtr<TPixelCopySurface> pScaled = SSurface(Format, TPointT<int>(20, 20));
    SRenderer(Format, pScaled)->Blit(TRectT<int>(0, 0, 20, 20), pSmall,
      TRectT<int>(0, 0, 10, 10), 1.0f, false, TColor());
    // The centre of the first pixel maps to 0.5 / 2 - 0.5 = -0.25, before the first source column,
    // so the corner must repeat the edge colour rather than mix with something outside.
    EXPECT_EQ(SAt(pScaled, 0, 0), SAt(pSmall, 0, 0));
    EXPECT_EQ(SAt(pScaled, 19, 0), SAt(pSmall, 9, 0));
    EXPECT_EQ(SAt(pScaled, 0, 19), SAt(pSmall, 0, 9));
    EXPECT_EQ(SAt(pScaled, 19, 19), SAt(pSmall, 9, 9));
    // (1.5 / 2) - 0.5: a quarter of the way from column 0 to column 1.
    const int Red0 = SAt(pSmall, 0, 0).Red(), Red1 = SAt(pSmall, 1, 0).Red();
    // Red goes from 8 to 24 between the columns, so a quarter of the way is 12. The tolerance of 8
    // is one step of a 5-bit channel.
    EXPECT_NEAR(SAt(pScaled, 1, 0).Red(), Red0 + (Red1 - Red0) / 4, 8);
    // On 16-bit layouts 12 may be stored as 8 again, so a strict increase is asked only of the
    // others.
    if (Format.mEightBit)
    {
      EXPECT_GT(SAt(pScaled, 1, 0).Red(), Red0);
    }

    // Scale 1 across, 2 down: rows are mixed, columns hit exactly.
    TPtr<TPixelCopySurface> pTall = SSurface(Format, TPointT<int>(10, 20));
    SRenderer(Format, pTall)->Blit(TRectT<int>(0, 0, 10, 20), pSmall, TRectT<int>(0, 0, 10, 10),
      1.0f, false, TColor());
    EXPECT_EQ(SAt(pTall, 3, 0), SAt(pSmall, 3, 0));
    // Row 1 does mix two source rows, but red depends on the column alone, so it has to come out
    // unchanged.
    EXPECT_EQ(SAt(pTall, 3, 1).Red(), SAt(pSmall, 3, 0).Red());
    // Row 2 maps to 2.5 / 2 - 0.5 = 0.75. Green lies between 8 and 16, about 14, which a 5-bit
    // channel may store as 8; that is why equality is allowed here.
    EXPECT_GE(SAt(pTall, 3, 2).Green(), SAt(pSmall, 3, 0).Green());
    EXPECT_LT(SAt(pTall, 3, 2).Green(), SAt(pSmall, 3, 1).Green());
    if (Format.mEightBit)
    {
      EXPECT_GT(SAt(pTall, 3, 2).Green(), SAt(pSmall, 3, 0).Green());
    }
  });
}

// A 1:1 copy writes the source's bytes where the clip lets it: 16-bit
// pixels keep their channel bits (AGG's 555 blender sets the spare bit 15),
// 24-bit pixels their bytes, 32-bit pixels theirs where opaque; a transparent
// pixel leaves the destination, a half-transparent one mixes the two. Rows run
// top to bottom, each read whole before it is written, so a blit within one
// surface copies what earlier rows already wrote (as the scanline renderer
// always did). Raw bytes of every kind, the spare bit clear and set.
TEST_F(TPixelCopyAggRendererTest, OneToOneCopyWritesTheSourceBytesRowByRow)
{
  ForEachFormat([](const TFormat& Format) {
    const TPointT<int> Size(61, 37);
    const int PixelBytes = Format.mKind == TPixelFormat::kBgr24 ? 3 :
      Format.mKind == TPixelFormat::kBgra32 ? 4 : 2;
    // Fills the pixels with repeatable pseudo-random bytes; the same seed gives the same picture.
    // Row padding is left alone.
    const auto Fill = [&](TPixelCopySurface* pSurface, unsigned Seed, bool Opaque) {
      unsigned char* pBytes = (unsigned char*)pSurface->Pixels();
      for (int y = 0; y < Size.Y(); ++y)
      {
        unsigned char* pRow = pBytes + y * pSurface->BytesPerLine();
        for (int x = 0; x < Size.X(); ++x)
        {
          // Unsigned arithmetic wraps on overflow, which is well defined and what this generator
          // relies on.
          Seed = Seed * 1103515245u + 12345u;
          unsigned char* pPixel = pRow + x * PixelBytes;
          for (int b = 0; b < PixelBytes; ++b)
          {
            // Each byte takes its bits from a different place in the seed, at shifts 8, 13, 18 and
            // 23.
            pPixel[b] = (unsigned char)(Seed >> (8 + 5 * b));
          }
          if (PixelBytes == 4)
          {
            // Rows 0-9 opaque; below, one transparent or half pixel a row.
            pPixel[3] = Opaque || y < 10 ? 255 : (x == y ? (y % 2 ? 0 : 128) : 255);
          }
        }
      }
    };
    const auto Rows = [&](const TPixelCopySurface* pSurface) {
      std::vector<std::vector<unsigned char> > Result;
      const unsigned char* pBytes = (const unsigned char*)pSurface->Pixels();
      for (int y = 0; y < Size.Y(); ++y)
      {
        const unsigned char* pRow = pBytes + y * pSurface->BytesPerLine();
        // Copies the visible bytes only, so differing padding at the end of a row can't make the
        // comparison fail.
        Result.emplace_back(pRow, pRow + Size.X() * PixelBytes);
      }
      return Result;
    };
    struct TCase
    {
      const char* mName;
      bool mSameSurface;
      TRectT<int> mTo;
      TRectT<int> mFrom;
      TRectT<int> mClip;
    };
    const TCase kCases[] = {
      { "whole, no clip", false, TRectT<int>(0, 0, 61, 37), TRectT<int>(0, 0, 61, 37),
        TRectT<int>(0, 0, 61, 37) },
      { "moved, clipped", false, TRectT<int>(7, 3, 40, 30), TRectT<int>(15, 5, 40, 30),
        TRectT<int>(10, 6, 23, 19) },
      { "within, right and down", true, TRectT<int>(5, 4, 50, 30), TRectT<int>(2, 1, 50, 30),
        TRectT<int>(0, 0, 61, 37) },
      { "within, left and up", true, TRectT<int>(1, 0, 50, 30), TRectT<int>(4, 3, 50, 30),
        TRectT<int>(3, 2, 50, 30) },
    };
    for (const TCase& Case : kCases)
    {
      SCOPED_TRACE(Case.mName);
      TPtr<TPixelCopySurface> pSurface = SSurface(Format, Size);
      // For the cases within one surface both pointers name the same object, so reading and
      // writing really overlap.
      TPtr<TPixelCopySurface> pSource = Case.mSameSurface ? pSurface : SSurface(Format, Size);
      // Within one surface the 32-bit pixels are opaque, so that each row's
      // expectation follows from the rows above it.
      Fill(pSurface, 7, Case.mSameSurface);
      if (!Case.mSameSurface)
      {
        Fill(pSource, 99, false);
      }
      std::vector<std::vector<unsigned char> > Expected = Rows(pSurface);
      std::vector<std::vector<unsigned char> > SourceRows = Rows(pSource);

      TRectT<int> Area = Case.mTo;
      // The blit may write only where destination and clip overlap; everything else must keep its
      // bytes.
      Area.Intersect(Case.mClip);
      // Added to a destination position this gives the source position. In the clipped case the
      // offsets are 8 and 2, so pixel (10, 6) reads (18, 8).
      const int OffsetX = Case.mFrom.Left() - Case.mTo.Left();
      const int OffsetY = Case.mFrom.Top() - Case.mTo.Top();
      std::vector<std::pair<int, int> > Mixed;
      for (int y = Area.Top(); y < Area.Bottom(); ++y)
      {
        // Works as a copy of the row, taken before anything is written to it. Moving down by 3,
        // row 7 reads row 4, which has already been replaced, so the expectation must come from
        // Expected and not from the picture before the blit.
        const std::vector<unsigned char> From =
          Case.mSameSurface ? Expected[y + OffsetY] : SourceRows[y + OffsetY];
        for (int x = Area.Left(); x < Area.Right(); ++x)
        {
          const unsigned char* pFrom = &From[(x + OffsetX) * PixelBytes];
          unsigned char* pTo = &Expected[y][x * PixelBytes];
          // Fully transparent: the destination's bytes stay as expected already.
          if (PixelBytes == 4 && pFrom[3] == 0)
          {
            continue;
          }
          if (PixelBytes == 4 && pFrom[3] != 255)
          {
            // The exact mix isn't predicted here; the position is kept and checked by range after
            // the blit.
            Mixed.emplace_back(x, y);
            continue;
          }
          std::memcpy(pTo, pFrom, PixelBytes);
          if (Format.mKind == TPixelFormat::kRgb555)
          {
            // Bit 15 is the top bit of the second byte, as the pixels are stored low byte first.
            pTo[1] |= 0x80;
          }
        }
      }
      // The mixed pixels are judged by what both surfaces held before the blit, so these copies
      // must be taken ahead of it.
      const std::vector<std::vector<unsigned char> > Before = Rows(pSurface);
      const std::vector<std::vector<unsigned char> > SourceBefore = Rows(pSource);
      pSurface->SetClipRect(Case.mClip);
      SRenderer(Format, pSurface)->Blit(Case.mTo, pSource, Case.mFrom, 1.0f, false, TColor());
      std::vector<std::vector<unsigned char> > Result = Rows(pSurface);
      for (const std::pair<int, int>& At : Mixed)
      {
        // Between the two, not either one.
        const int x = At.first, y = At.second;
        for (int b = 0; b < 3; ++b)
        {
          const int From = SourceBefore[y + OffsetY][(x + OffsetX) * 4 + b];
          const int To = Before[y][x * 4 + b];
          const int Got = Result[y][x * 4 + b];
          // One level of slack on either side allows for rounding in the blend.
          EXPECT_GE(Got, std::min(From, To) - 1) << x << "," << y;
          EXPECT_LE(Got, std::max(From, To) + 1) << x << "," << y;
        }
        // Once its colour is in range, the mixed pixel is taken over into the expectation so that
        // the byte comparison below accepts it.
        std::memcpy(&Expected[y][x * 4], &Result[y][x * 4], 4);
      }
      int Differing = 0;
      for (int y = 0; y < Size.Y(); ++y)
      {
        for (int x = 0; x < Size.X(); ++x)
        {
          // Counts every differing pixel but reports only the first three, so a broken copy
          // doesn't flood the output.
          if (std::memcmp(&Result[y][x * PixelBytes], &Expected[y][x * PixelBytes],
                PixelBytes) != 0 && Differing++ < 3)
          {
            ADD_FAILURE() << "pixel " << x << "," << y << " differs";
          }
        }
      }
      EXPECT_EQ(Differing, 0);
    }
  });
}

TEST_F(TPixelCopyAggRendererTest, BlitAlphasOnEightBitSurfaces)
{
  struct TCase
  {
    const char* mName;
    std::function<void(TPixelCopyAggRenderer*, TSurface*, const TRectT<int>&,
      const TRectT<int>&)> mDraw;
    // White over black makes the green level equal to the alpha that reached the blender. Half
    // opacity, for instance, gives 255 * 127 >> 8 = 126.
    int mLevel;
  };
  const TRectT<int> S(0, 0, 4, 4);
  const TCase kCases[] = {
    { "copy", [](TPixelCopyAggRenderer* p, TSurface* s, auto& D, auto& R) {
        p->Blit(D, s, R, 1.0f, false, TColor()); }, 255 },
    { "keyed", [](TPixelCopyAggRenderer* p, TSurface* s, auto& D, auto& R) {
        p->Blit(D, s, R, 1.0f, true, TColor(255, 0, 255)); }, 254 },
    { "half", [](TPixelCopyAggRenderer* p, TSurface* s, auto& D, auto& R) {
        p->Blit(D, s, R, 0.5f, false, TColor()); }, 126 },
    { "recoloured", [](TPixelCopyAggRenderer* p, TSurface* s, auto& D, auto& R) {
        p->BlitRecolored(D, s, R, kWhite, 1.0f); }, 254 },
    { "recoloured masked", [](TPixelCopyAggRenderer* p, TSurface* s, auto& D, auto& R) {
        p->BlitRecoloredWithAlphaMask(D, s, R, s->AlphaMask(), kWhite, 1.0f); }, 253 },
    { "masked", [](TPixelCopyAggRenderer* p, TSurface* s, auto& D, auto& R) {
        p->BlitWithAlphaMask(D, s, R, s->AlphaMask(), 1.0f); }, 253 },
  };

  for (const TFormat& Format : kFormats)
  {
    if (!Format.mEightBit)
    {
      continue;
    }
    SCOPED_TRACE(Format.mName);
    TPtr<TPixelCopySurface> pSource = SSurface(Format, TPointT<int>(4, 4), kWhite);
    // Fully opaque, so the masked cases show only the loss from the extra multiplication, 253 in
    // place of 254.
    pSource->CreateAlphaMask(1.0f);
    for (const TCase& Case : kCases)
    {
      SCOPED_TRACE(Case.mName);
      // The first rectangle is a 1:1 blit, the second doubles the size. The source is one flat
      // colour, so both ways must give the same level.
      for (const TRectT<int>& D : { TRectT<int>(0, 0, 4, 4), TRectT<int>(0, 0, 8, 8) })
      {
        TPtr<TPixelCopySurface> pSurface = SSurface(Format, TPointT<int>(8, 8));
        Case.mDraw(SRenderer(Format, pSurface), pSource, D, S);
        EXPECT_EQ(SLevel(pSurface, 1, 1), Case.mLevel);
      }
    }
  }
}

TEST_F(TPixelCopyAggRendererTest, KeyedPixelsAreHoles)
{
  ForEachFormat([](const TFormat& Format) {
    const TColor Key(255, 0, 255);
    TPtr<TPixelCopySurface> pSource = SSurface(Format, TPointT<int>(8, 8), kWhite);
    pSource->SetColorAtPixel(TPointT<int>(4, 4), Key);

    // 1:1 the key pixel leaves the destination alone; scaled it pulls its
    // neighbours toward black.
    TPtr<TPixelCopySurface> pSame = SSurface(Format, TPointT<int>(8, 8));
    // At 1:1 each pixel is either the key or not, so the neighbour at (3, 4) must not be affected
    // by the hole.
    SRenderer(Format, pSame)->Blit(TRectT<int>(0, 0, 8, 8), pSource, TRectT<int>(0, 0, 8, 8),
      1.0f, true, Key);
    EXPECT_EQ(SAt(pSame, 4, 4), kBlack);
    EXPECT_NE(SAt(pSame, 3, 4), kBlack);

    TPtr<TPixelCopySurface> pScaled = SSurface(Format, TPointT<int>(16, 16));
    SRenderer(Format, pScaled)->Blit(TRectT<int>(0, 0, 16, 16), pSource,
      TRectT<int>(0, 0, 8, 8), 1.0f, true, Key);
    // Pixel 8 maps to 8.5 / 2 - 0.5 = 3.75, three quarters toward the key pixel in both
    // directions. The key's share is 0.75 * 0.75, about 0.56, so less than half of the white is
    // left.
    EXPECT_LT(SLevel(pScaled, 8, 8), 128);
    // Pixel (7, 8) takes a smaller share of the hole, about 0.19, yet must be darker than (2, 2),
    // which is too far away to touch it.
    EXPECT_LT(SLevel(pScaled, 7, 8), SLevel(pScaled, 2, 2));
    EXPECT_GE(SLevel(pScaled, 2, 2), 240);
  });
}

// -- Bitmap fills ---------------------------------------------------------------------------

TEST_F(TPixelCopyAggRendererTest, BitmapFillsPlaceAndRepeatTheBitmap)
{
  ForEachFormat([](const TFormat& Format) {
    // At 16 the bitmap covers the whole rectangle without repeating, at 4 it has to wrap.
    for (const int Size : { 16, 4 })
    {
      SCOPED_TRACE(Size);
      TPtr<TPixelCopySurface> pSource = SPattern(Format, TPointT<int>(Size, Size));
      TPtr<TPixelCopySurface> pSurface = SSurface(Format, TPointT<int>(12, 12));
      SRenderer(Format, pSurface)->FillRoundedRectWithBitmap(TRectT<int>(0, 0, 10, 10),
        TPointT<float>(0, 0), pSource, 1.0f, 0, 0, 0, 0);
      for (int y = 0; y < 12; ++y)
      {
        for (int x = 0; x < 12; ++x)
        {
          // Like the plain fill, this one leaves the one pixel border free. The bitmap starts at
          // the given origin and not at the first filled pixel, so (1, 1) shows the bitmap's (1,
          // 1).
          const bool In = x >= 1 && x <= 8 && y >= 1 && y <= 8;
          ASSERT_EQ(SAt(pSurface, x, y), In ? SAt(pSource, x % Size, y % Size) : kBlack)
            << x << "," << y;
        }
      }
      if (Size == 4)
      {
        // The same wrap written out in numbers: 5 % 4 is 1 and 6 % 4 is 2.
        EXPECT_EQ(SAt(pSurface, 5, 6), SAt(pSource, 1, 2));
      }
    }

    // Left of and above the origin positions are truncated before wrapping.
    TPtr<TPixelCopySurface> pSource = SPattern(Format, TPointT<int>(4, 4));
    TPtr<TPixelCopySurface> pSurface = SSurface(Format, TPointT<int>(12, 12));
    SRenderer(Format, pSurface)->FillPolygonWithBitmap(
      SPoints({ { 0, 0 }, { 12, 0 }, { 12, 12 }, { 0, 12 } }), TPointT<float>(4, 4), pSource,
      1.0f);
    EXPECT_EQ(SAt(pSurface, 0, 4), SAt(pSource, 1, 0));
    EXPECT_EQ(SAt(pSurface, 4, 4), SAt(pSource, 1, 0));
    // The centre of row 3 lies at 3.5 - 4 = -0.5 from the origin, which truncates to 0, so rows 3
    // and 4 both show the bitmap's first row.
    EXPECT_EQ(SAt(pSurface, 4, 3), SAt(pSource, 1, 0));
    EXPECT_EQ(SAt(pSurface, 5, 5), SAt(pSource, 2, 1));

    // Hard edges: every pixel is the bitmap's or untouched.
    TPtr<TPixelCopySurface> pWhite = SSurface(Format, TPointT<int>(64, 64), kWhite);
    TPtr<TPixelCopySurface> pEllipse = SSurface(Format, TPointT<int>(40, 40));
    SRenderer(Format, pEllipse)->FillEllipseWithBitmap(TPointT<float>(20.3f, 20.6f),
      TPointT<float>(0, 0), pWhite, 12.4f, 9.7f, 1.0f);
    int Drawn = 0;
    for (int y = 0; y < 40; ++y)
    {
      for (int x = 0; x < 40; ++x)
      {
        const TColor Color = SAt(pEllipse, x, y);
        // An anti-aliased edge would leave greys between the two colours, and the fractional
        // centre and radii make sure the edge crosses pixels.
        ASSERT_TRUE(Color == kBlack || Color == SStored(pEllipse, kWhite)) << x << "," << y;
        Drawn += (Color != kBlack) ? 1 : 0;
      }
    }
    // The ellipse's area is about 3.14 * 12.4 * 9.7 = 378 pixels, so 300 leaves room for the edge.
    EXPECT_GT(Drawn, 300);

    if (Format.mEightBit)
    {
      TPtr<TPixelCopySurface> pHalf = SSurface(Format, TPointT<int>(12, 12));
      SRenderer(Format, pHalf)->FillRoundedRectWithBitmap(TRectT<int>(0, 0, 10, 10),
        TPointT<float>(0, 0), pWhite, 0.5f, 0, 0, 0, 0);
      // The opacity runs through the same multiply and shift as in a blit: 255 * 127 >> 8.
      EXPECT_EQ(SLevel(pHalf, 3, 3), 126);
    }
  });
}

// -- Surface level -----------------------------------------------------------------------------

// Records which renderer operations a surface calls.
class TRecordingRenderer : public TPixelCopyAggRenderer
{
public:
  void DrawPolyline(const TList<TPointT<float> >&, const TColor&, float, float) override
  { mCalls.push_back("DrawPolyline"); }
  void DrawRoundedRect(const TRectT<int>&, const TColor&, float, float, float, float, float,
    float) override { mCalls.push_back("DrawRoundedRect"); }
  void FillRoundedRect(const TRectT<int>&, const TColor&, float, float, float, float,
    float) override { mCalls.push_back("FillRoundedRect"); }
  void DrawPolygon(const TList<TPointT<float> >&, const TColor&, float, float) override
  { mCalls.push_back("DrawPolygon"); }
  void FillPolygon(const TList<TPointT<float> >&, const TColor&, float) override
  { mCalls.push_back("FillPolygon"); }
  void DrawEllipse(const TPointT<float>& Center, const TColor&, float RadiusX, float, float,
    float) override
  {
    mCalls.push_back("DrawEllipse");
    // Besides the name, this call keeps its centre and horizontal radius, so a test can see the
    // values after scaling.
    mLastCenter = Center;
    mLastRadius = RadiusX;
  }
  void FillEllipse(const TPointT<float>&, const TColor&, float, float, float) override
  { mCalls.push_back("FillEllipse"); }
  void FillOutline(const agg::path_storage_integer<int, 6>&, const TPointT<int>&,
    const TColor&, float) override { mCalls.push_back("FillOutline"); }
  void FillRoundedRectWithBitmap(const TRectT<int>&, const TPointT<float>&, TSurface*, float,
    float, float, float, float) override { mCalls.push_back("FillRoundedRectWithBitmap"); }
  void FillPolygonWithBitmap(const TList<TPointT<float> >&, const TPointT<float>&, TSurface*,
    float) override { mCalls.push_back("FillPolygonWithBitmap"); }
  void FillEllipseWithBitmap(const TPointT<float>&, const TPointT<float>&, TSurface*, float,
    float, float) override { mCalls.push_back("FillEllipseWithBitmap"); }
  void Blit(const TRectT<int>&, TSurface*, const TRectT<int>&, float, bool, TColor) override
  { mCalls.push_back("Blit"); }
  void BlitWithAlphaMask(const TRectT<int>&, TSurface*, const TRectT<int>&, const TAlphaMask*,
    float) override { mCalls.push_back("BlitWithAlphaMask"); }
  void BlitRecolored(const TRectT<int>&, TSurface*, const TRectT<int>&, const TColor&,
    float) override { mCalls.push_back("BlitRecolored"); }
  void BlitRecoloredWithAlphaMask(const TRectT<int>&, TSurface*, const TRectT<int>&,
    const TAlphaMask*, const TColor&, float) override
  { mCalls.push_back("BlitRecoloredWithAlphaMask"); }

  // Names in the order of the calls; tests clear the list between steps.
  std::vector<std::string> mCalls;
  TPointT<float> mLastCenter;
  // Negative until the first DrawEllipse, a value no test passes as a radius to it.
  float mLastRadius = -1.0f;
};

TEST_F(TPixelCopyAggRendererTest, SurfaceShapesScaleAndRejectBeforeTheRenderer)
{
  TPtr<TMemorySurface> pSurface = new TMemorySurface(TPixelFormat::kBgra32, TPointT<int>(40, 40));
  TPtr<TRecordingRenderer> pRecorder = new TRecordingRenderer();
  pSurface->SetRenderer(pRecorder);

  // A single point makes no line, a fill needs a radius above 0, and opacity 0 shows nothing: the
  // surface must drop all of these itself.
  pSurface->StrokePolyline(SPoints({ { 5, 5 } }), kWhite, 1.0f, 1.0f);
  pSurface->FillCircle(TPointT<float>(10, 10), kWhite, 0.0f, 1.0f);
  pSurface->FillCircle(TPointT<float>(10, 10), kWhite, -1.0f, 1.0f);
  pSurface->FillPolygon(SPoints({ { 5, 5 }, { 9, 9 }, { 5, 9 } }), kWhite, 0.0f);
  EXPECT_TRUE(pRecorder->mCalls.empty());

  // 8/4 doubles all coordinates, so the centre 5.5 arrives as 11 and the radius 2.5 as 5.
  pSurface->SetScaleFactor(TFraction(8, 4));
  // Unlike a fill, a stroke with radius 0 is still passed on, because its width alone makes it
  // visible.
  pSurface->StrokeCircle(TPointT<float>(5.5f, 5), kWhite, 0.0f, 1.0f, 1.0f);
  ASSERT_EQ(pRecorder->mCalls, std::vector<std::string>({ "DrawEllipse" }));
  EXPECT_FLOAT_EQ(pRecorder->mLastCenter.X(), 11.0f);
  pSurface->StrokeCircle(TPointT<float>(5, 5), kWhite, 2.5f, 1.0f, 1.0f);
  EXPECT_FLOAT_EQ(pRecorder->mLastRadius, 5.0f);
  // Back to 1:1, so that the clip and the shapes below are in the same units.
  pSurface->SetScaleFactor(TFraction(1, 1));

  // The outline around the surface never reaches a clip in its middle.
  pRecorder->mCalls.clear();
  pSurface->SetClipRect(TRectT<int>(15, 15, 10, 10));
  pSurface->StrokeRoundedRect(TRectT<int>(0, 0, 40, 40), kWhite, 1.0f, 2.0f, 3, 3, 3, 3);
  // This ellipse ends at 8 in both directions, ahead of the clip, which starts at 15.
  pSurface->FillEllipse(TPointT<float>(5, 5), kWhite, 3, 3, 1.0f);
  EXPECT_TRUE(pRecorder->mCalls.empty());
  pSurface->StrokeRoundedRect(TRectT<int>(16, 16, 20, 20), kWhite, 1.0f, 2.0f, 3, 3, 3, 3);
  // The same rectangle that was rejected as an outline must be passed on as a fill, since its
  // inside covers the clip.
  pSurface->FillRoundedRect(TRectT<int>(0, 0, 40, 40), kWhite, 1.0f, 3, 3, 3, 3);
  // The surface can serve as its own pattern here, as the recorder never reads or writes pixels.
  pSurface->FillCircleWithPattern(TPointT<float>(20, 20), TPointT<float>(0, 0), pSurface, 5.0f,
    1.0f);
  EXPECT_EQ(pRecorder->mCalls, std::vector<std::string>({ "DrawRoundedRect", "FillRoundedRect",
    "FillEllipseWithBitmap" }));
  pSurface->SetRenderer(nullptr);
}

TEST_F(TPixelCopyAggRendererTest, SurfaceBlitsGoThroughTheRenderer)
{
  ForEachFormat([](const TFormat& Format) {
    // A 10 x 10 blit at 8/4 covers 20 x 20 pixels, its mask stretched along.
    TPtr<TPixelCopySurface> pSource = SSurface(Format, TPointT<int>(10, 10), kWhite);
    pSource->CreateAlphaMask(1.0f);
    TPtr<TPixelCopySurface> pSurface = SSurface(Format, TPointT<int>(30, 30));
    // Starts fully transparent, so a raised opacity can only come from the blit.
    pSurface->CreateAlphaMask(0.0f);
    pSurface->SetScaleFactor(TFraction(8, 4));
    pSurface->Blit(TPointT<int>(0, 0), pSource, TRectT<int>(0, 0, 10, 10), false, 1.0f);
    EXPECT_EQ(SAt(pSurface, 19, 19), SStored(pSurface, kWhite));
    // Column 20 is the first one past the doubled rectangle; picture and mask must both end there.
    EXPECT_EQ(SAt(pSurface, 20, 19), kBlack);
    EXPECT_FLOAT_EQ(pSurface->AlphaMask()->OpacityAt(TPointT<int>(19, 19)), 1.0f);
    EXPECT_FLOAT_EQ(pSurface->AlphaMask()->OpacityAt(TPointT<int>(20, 19)), 0.0f);

    // Through the source's mask: about half strength at 0.5, nothing over 0.
    TPtr<TPixelCopySurface> pMasked = SSurface(Format, TPointT<int>(20, 10));
    pMasked->BlitAlphaMasked(TPointT<int>(0, 0), pSource, TRectT<int>(0, 0, 10, 10), 0.5f);
    // The tolerance of 8 covers the rounding of the 16-bit layouts, so this tells half strength
    // from none or full.
    EXPECT_NEAR(SLevel(pMasked, 5, 5), 126, 8);
    pSource->AlphaMask()->Fill(0.0f);
    // Goes to the untouched right half, which still is black and would show any pixel drawn.
    pMasked->BlitAlphaMasked(TPointT<int>(10, 0), pSource, TRectT<int>(0, 0, 10, 10), 0.5f);
    EXPECT_EQ(SAt(pMasked, 15, 5), kBlack);

    // A translucent tile and a diagonal line reach the renderer.
    TPtr<TPixelCopySurface> pTiled = SSurface(Format, TPointT<int>(20, 20));
    // The source's mask is all 0 by now, yet the tile must appear at about half strength, so
    // tiling doesn't look at the mask. Column 15 belongs to the second copy of the 10 pixel wide
    // source.
    pTiled->TileRect(TRectT<int>(0, 0, 20, 10), TPointT<int>(0, 0), pSource, 0.5f);
    pTiled->DrawLine(TPointT<int>(0, 12), TPointT<int>(19, 19), kWhite, 1.0f);
    EXPECT_NEAR(SLevel(pTiled, 15, 5), 126, 8);
    // At x = 10 the line has come down to about 12 + 10 * 7 / 19 = 15.7, so row 15 carries part of
    // it.
    EXPECT_GT(SLevel(pTiled, 10, 15), 100);
  });
}

TEST_F(TPixelCopyAggRendererTest, RecolouringAndHistogram)
{
  ForEachFormat([](const TFormat& Format) {
    const TColor Bright(200, 40, 40);
    const TColor Dark(0, 0, 96);
    // Pixels not set below stay black, among them (0, 0), which must turn into the dark colour.
    TPtr<TPixelCopySurface> pSurface = SSurface(Format, TPointT<int>(4, 2));
    pSurface->SetColorAtPixel(TPointT<int>(1, 0), kWhite);
    pSurface->SetColorAtPixel(TPointT<int>(2, 0), TColor(128, 128, 128));
    pSurface->SetColorAtPixel(TPointT<int>(3, 0), TColor(1, 2, 3));

    pSurface->RecolorRectExceptColor(TRectT<int>(0, 0, 2, 1), Bright, Dark, TColor(1, 2, 3), 0.0f);
    EXPECT_EQ(SAt(pSurface, 0, 0), SStored(pSurface, Dark));
    // White reads back below 255 on the 16-bit layouts, so only here can it be expected to become
    // exactly the bright colour.
    if (Format.mEightBit)
    {
      EXPECT_EQ(SAt(pSurface, 1, 0), SStored(pSurface, Bright));
    }
    // The exception is passed as read back from the surface, so it equals the stored pixel even
    // where (1, 2, 3) was rounded. The grey next to it does change.
    pSurface->RecolorRectExceptColor(TRectT<int>(2, 0, 2, 1), Bright, Dark,
      SAt(pSurface, 3, 0), 0.5f);
    EXPECT_EQ(SAt(pSurface, 2, 0), SStored(pSurface, Bright));
    EXPECT_EQ(SAt(pSurface, 3, 0), SStored(pSurface, TColor(1, 2, 3)));

    double Histogram[256];
    // A value no mean can have, so it shows if the call fails to set the result.
    double Mean = -1.0;
    pSurface->Fill(TColor(96, 96, 96));
    pSurface->LuminanceHistogram(Histogram, Mean);
    // The histogram counts pixels, and all 4 * 2 = 8 of them have level 96, a multiple of 8 that
    // every layout stores exactly.
    EXPECT_DOUBLE_EQ(Histogram[96], 8.0);
    EXPECT_DOUBLE_EQ(Mean, 96.0);
  });
}

// The copier writes rgb555 pixels without bit 15; a scaled keyed blit still
// hides them.
TEST_F(TPixelCopyAggRendererTest, Rgb555KeyIgnoresBitFifteen)
{
  const TColor Key(255, 0, 255);
  // 248 is the highest green that rgb555 can hold, so the untouched background compares equal
  // without SStored.
  const TColor Green(0, 248, 0);
  TPtr<TPixelCopySurface> pSource = SSurface(kFormats[0], TPointT<int>(10, 10));
  pSource->Fill(Key);
  // The test depends on this: the key pixels must really be stored with bit 15 clear.
  ASSERT_EQ(SRawPixel(pSource, 3, 3) & 0x8000, 0u);
  // The surface blits below are only told to use a key and take the colour from here, while the
  // renderer gets it as an argument.
  pSource->SetColorKey(Key);

  // Scaled through the renderer, 1:1 translucent through the surface.
  TPtr<TPixelCopySurface> pClean = SSurface(kFormats[0], TPointT<int>(20, 20), Green);
  SRenderer(kFormats[0], pClean)->Blit(TRectT<int>(0, 0, 20, 20), pSource,
    TRectT<int>(0, 0, 10, 10), 1.0f, true, Key);
  pClean->Blit(TPointT<int>(0, 0), pSource, TRectT<int>(0, 0, 10, 10), true, 0.5f);
  pClean->SetScaleFactor(TFraction(8, 4));
  // Doubled to 20 x 20 pixels, this time by the surface's scale factor instead of by the
  // rectangles.
  pClean->Blit(TPointT<int>(0, 0), pSource, TRectT<int>(0, 0, 10, 10), true, 1.0f);
  pClean->SetScaleFactor(TFraction(1, 1));
  for (int y = 0; y < 20; ++y)
  {
    for (int x = 0; x < 20; ++x)
    {
      // Every source pixel is the key, so after all three blits nothing may have changed, not even
      // by mixing at the edges.
      ASSERT_EQ(SAt(pClean, x, y), Green) << x << "," << y;
    }
  }
}

} // namespace
