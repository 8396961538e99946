/*
 * Checks how X11 pixel surfaces scale, clip, blend, copy and tile by painting small surfaces and
 * comparing the pixels read back with results worked out by hand. ForEachFormat hands a test's
 * lambda a black surface of one pixel format at a time; the lambda draws and then gives
 * SExpectOnly or SExpectPixels a function that tells the expected pixel. Copy and tile tests take
 * their source from SPatternSurface, whose colours reveal which source pixel arrived where. Scale
 * factor and clip belong to the surface and outlast a drawing call, so a step that needs the whole
 * surface must first put them back.
 */
#include "Framework/Graphics/Test/X11/GraphicsX11TestSupport.h"

#include <functional>
#include <vector>

namespace {

const TColor kBlack(0, 0, 0);
const TColor kWhite(255, 255, 255);

// Every pixel of the surface, as colours.
std::vector<std::vector<TColor> > SPixels(const TPixelCopySurface* pSurface)
{
  // The outer index is the row, so callers read Rows[y][x]. A surface of height 0 gives an empty
  // list, and the comparing loops then check nothing.
  std::vector<std::vector<TColor> > Rows((size_t)pSurface->Size().Y());
  for (int y = 0; y < pSurface->Size().Y(); ++y)
  {
    for (int x = 0; x < pSurface->Size().X(); ++x)
    {
      Rows[(size_t)y].push_back(pSurface->PixelToColor(SRawPixel(pSurface, x, y)));
    }
  }
  return Rows;
}

// Expects Inside(x, y) pixels to be Color and all others black.
void SExpectOnly(const TPixelCopySurface* pSurface, const TColor& Color,
  const std::function<bool(int, int)>& Inside)
{
  // A format may keep fewer bits per channel than TColor, so pixels are compared with the colour
  // as this surface stores it. Inside is asked in pixels, not in logical units.
  const TColor Stored = SStored(pSurface, Color);
  const std::vector<std::vector<TColor> > Rows = SPixels(pSurface);
  for (int y = 0; y < (int)Rows.size(); ++y)
  {
    for (int x = 0; x < (int)Rows[(size_t)y].size(); ++x)
    {
      EXPECT_EQ(Rows[(size_t)y][(size_t)x], Inside(x, y) ? Stored : kBlack) << x << "," << y;
    }
  }
}

// Expects every pixel to be Expected(x, y).
void SExpectPixels(const TPixelCopySurface* pSurface,
  const std::function<TColor(int, int)>& Expected)
{
  // Unlike SExpectOnly, nothing is converted here: apart from plain black, Expected has to return
  // colours that already went through SStored.
  const std::vector<std::vector<TColor> > Rows = SPixels(pSurface);
  for (int y = 0; y < (int)Rows.size(); ++y)
  {
    for (int x = 0; x < (int)Rows[(size_t)y].size(); ++x)
    {
      EXPECT_EQ(Rows[(size_t)y][(size_t)x], Expected(x, y)) << x << "," << y;
    }
  }
}

// TRectT holds left, top, width and height, and right and bottom are exclusive: (2, 2, 2, 2) takes
// in x and y of 2 and 3 but not 4. The rectangle is captured by value, so the returned function
// does not depend on how long the argument lives.
std::function<bool(int, int)> SInRect(const TRectT<int>& Rect)
{
  return [Rect](int X, int Y) {
    return X >= Rect.Left() && X < Rect.Right() && Y >= Rect.Top() && Y < Rect.Bottom();
  };
}

// A surface of each format, cleared to black.
class TPixelCopySurfaceTest : public ::testing::Test
{
protected:
  void ForEachFormat(const TPointT<int>& Size,
    const std::function<void(TSurfaceImpl* pSurface)>& Body)
  {
    SForEachXFormat(Size, kBlack, Body);
  }

  // A source of the same format with a distinct colour per pixel.
  static TPtr<TSurfaceImpl> SPatternSurface(const TSurfaceImpl* pLike, const TPointT<int>& Size)
  {
    for (const TXFormatCase& Format : kXFormats)
    {
      // With the same format on both sides a pattern colour is stored alike in source and
      // destination, so a copied pixel can be compared with SStored(pSurface, ...).
      if (Format.mAggFormat == pLike->PixelFormat().mAggFormat)
      {
        TPtr<TSurfaceImpl> pSurface = SCreateSurface(Format, Size);
        for (int y = 0; y < Size.Y(); ++y)
        {
          for (int x = 0; x < Size.X(); ++x)
          {
            pSurface->SetColorAtPixel(TPointT<int>(x, y), SPatternColor(x, y));
          }
        }
        return pSurface;
      }
    }
    return nullptr;
  }

  // Red gives the column and green the row. Steps of 16 keep neighbours apart even where only the
  // upper five bits of a channel are kept, and coordinates up to 15 fit: 8 + 16 * 15 = 248.
  static TColor SPatternColor(int X, int Y)
  {
    return TColor(8 + 16 * X, 8 + 16 * Y, 200);
  }
};

} // namespace

TEST_F(TPixelCopySurfaceTest, ScaledRectanglesStayAdjacent)
{
  TPtr<TSurfaceImpl> pSurface = SCreateSurface(kXFormats[2], TPointT<int>(10, 10));
  ASSERT_NE(pSurface.Object(), nullptr);

  // Both edges are scaled and cut to whole pixels, and the width is their difference. At 3/2 the
  // rectangle (1, 0, 1, 1) runs from 1.5 to 3, so from 1 to 3, width 2; its neighbour (2, 0, 1, 1)
  // runs from 3 to 4.5, so from 3 to 4, width 1. Scaling the width by itself would give 1 for both
  // and leave a gap at pixel 2. In the last case -4.5 becomes -4, not -5.
  const struct { TFraction mScale; TRectT<int> mLogical; TRectT<int> mPixels; } Cases[] = {
    { TFraction(8, 4), TRectT<int>(1, 1, 1, 1), TRectT<int>(2, 2, 2, 2) },
    { TFraction(3, 2), TRectT<int>(1, 0, 1, 1), TRectT<int>(1, 0, 2, 1) },
    { TFraction(3, 2), TRectT<int>(2, 0, 1, 1), TRectT<int>(3, 0, 1, 1) },
    { TFraction(3, 2), TRectT<int>(3, 3, 1, 2), TRectT<int>(4, 4, 2, 3) },
    { TFraction(4, 4), TRectT<int>(3, 3, 1, 2), TRectT<int>(3, 3, 1, 2) },
    // toward zero
    { TFraction(3, 2), TRectT<int>(-3, -1, 2, 2), TRectT<int>(-4, -1, 3, 2) },
  };
  for (const auto& Case : Cases)
  {
    pSurface->SetScaleFactor(Case.mScale);
    EXPECT_EQ(pSurface->ToPixels(Case.mLogical), Case.mPixels);
  }

  ForEachFormat(TPointT<int>(8, 6), [](TSurfaceImpl* pSurface) {
    pSurface->SetScaleFactor(TFraction(8, 4));
    pSurface->FillRect(TRectT<int>(1, 1, 1, 1), kWhite, 1.0f);
    SExpectOnly(pSurface, kWhite, SInRect(TRectT<int>(2, 2, 2, 2)));

    // at 3/2 two neighbours blended at 0.5 meet without gap or overlap
    pSurface->SetScaleFactor(TFraction(1, 1));
    pSurface->Fill(kBlack);
    pSurface->SetScaleFactor(TFraction(3, 2));
    pSurface->FillRect(TRectT<int>(1, 0, 1, 1), kWhite, 0.5f);
    pSurface->FillRect(TRectT<int>(2, 0, 1, 1), kWhite, 0.5f);
    const TColor Half = pSurface->ColorAtPixel(TPointT<int>(1, 0));
    EXPECT_NE(Half, kBlack);
    // Equality over pixels 1 to 3 rules out both mistakes: a pixel covered twice would be
    // brighter, as 127 blended with white again gives 191, and a pixel left out would still be
    // black.
    for (int x = 1; x < 4; ++x)
    {
      EXPECT_EQ(pSurface->ColorAtPixel(TPointT<int>(x, 0)), Half) << x;
    }
    EXPECT_EQ(pSurface->ColorAtPixel(TPointT<int>(0, 0)), kBlack);
    EXPECT_EQ(pSurface->ColorAtPixel(TPointT<int>(4, 0)), kBlack);
    EXPECT_EQ(pSurface->ColorAt(TPointT<int>(1, 0)), Half);
  });
}

TEST_F(TPixelCopySurfaceTest, ClipRectangles)
{
  ForEachFormat(TPointT<int>(20, 10), [](TSurfaceImpl* pSurface) {
    pSurface->SetScaleFactor(TFraction(8, 4));
    EXPECT_EQ(pSurface->ClipRect(), TRectT<int>(0, 0, 20, 10));

    // Changing the scale left the numbers of the logical clip alone, but setting a clip trims it
    // to the surface, which spans 10 x 5 logical units at 8/4. So x from -2 to 6 is cut to 0 to 6,
    // and y from 1 to 21 to 1 to 5; the pixel clip has each number doubled.
    pSurface->SetClipRect(TRectT<int>(-2, 1, 8, 20));
    EXPECT_EQ(pSurface->ClipRect(), TRectT<int>(0, 1, 6, 4));
    EXPECT_EQ(pSurface->PixelClipRect(), TRectT<int>(0, 2, 12, 8));

    pSurface->IntersectClipRect(TRectT<int>(2, 2, 20, 1));
    EXPECT_EQ(pSurface->ClipRect(), TRectT<int>(2, 2, 4, 1));
    EXPECT_EQ(pSurface->PixelClipRect(), TRectT<int>(4, 4, 8, 2));

    // pixels: the logical clip becomes the pixel clip at 1/1
    TRectT<int> Area(1, 1, 2, 2);
    // Both values are read before the switch, which overwrites them. The clip is logical, so it
    // regains its meaning only together with this scale.
    const TFraction Scale = pSurface->ScaleFactor();
    const TRectT<int> Clip = pSurface->ClipRect();
    pSurface->SwitchToPixelCoordinates(&Area);
    EXPECT_EQ(Area, TRectT<int>(2, 2, 4, 4));
    EXPECT_EQ(pSurface->ScaleFactor(), TFraction(1, 1));
    EXPECT_EQ(pSurface->ClipRect(), TRectT<int>(4, 4, 8, 2));
    pSurface->FillRect(TRectT<int>(0, 0, 20, 10), kWhite, 1.0f);
    SExpectOnly(pSurface, kWhite, SInRect(TRectT<int>(4, 4, 8, 2)));
    pSurface->SetScaleFactorAndClipRect(Scale, Clip);
    EXPECT_EQ(pSurface->ScaleFactor(), TFraction(8, 4));
    EXPECT_EQ(pSurface->ClipRect(), Clip);
    EXPECT_EQ(pSurface->PixelClipRect(), TRectT<int>(4, 4, 8, 2));

    // wholly outside: both clips empty, nothing is drawn
    pSurface->SetScaleFactor(TFraction(1, 1));
    // Fill obeys the clip, so the clip is opened to the full surface before wiping.
    pSurface->SetClipRect(TRectT<int>(0, 0, 20, 10));
    pSurface->Fill(kBlack);
    pSurface->SetClipRect(TRectT<int>(30, 30, 5, 5));
    EXPECT_EQ(pSurface->ClipRect(), TRectT<int>(0, 0, 0, 0));
    EXPECT_EQ(pSurface->PixelClipRect(), TRectT<int>(0, 0, 0, 0));
    TPtr<TSurfaceImpl> pSource = SPatternSurface(pSurface, TPointT<int>(4, 4));
    // From here on each call tries to write through the empty clip, down to the raw pixel value at
    // the end. One call that ignored the clip would leave a pixel that is not black and fail the
    // final check.
    pSurface->Fill(kWhite);
    pSurface->FillRect(TRectT<int>(0, 0, 20, 10), kWhite, 1.0f);
    pSurface->FillRect(TRectT<int>(0, 0, 20, 10), kWhite, 0.5f);
    pSurface->FrameRect(TRectT<int>(0, 0, 20, 10), kWhite, 1.0f);
    pSurface->SetPixel(TPointT<int>(1, 1), kWhite, 1.0f);
    pSurface->DrawLine(TPointT<int>(1, 1), TPointT<int>(1, 8), kWhite, 1.0f);
    pSurface->DrawHorizontalLine(TPointT<int>(0, 1), 20, kWhite, 0.5f);
    pSurface->Blit(TPointT<int>(0, 0), pSource, TRectT<int>(0, 0, 4, 4), false, 1.0f);
    pSurface->TileRect(TRectT<int>(0, 0, 20, 10), TPointT<int>(0, 0), pSource, 1.0f);
    pSurface->SetColorAtPixel(TPointT<int>(2, 2), kWhite);
    pSurface->BlendColorAtPixel(TPointT<int>(2, 2), kWhite, 1.0f);
    pSurface->SetPixelValueAt(TPointT<int>(2, 2), pSurface->ColorToPixel(kWhite));
    SExpectOnly(pSurface, kWhite, [](int, int) { return false; });
  });
}

TEST_F(TPixelCopySurfaceTest, PixelsBlendWithEightBitWeights)
{
  ForEachFormat(TPointT<int>(4, 4), [](TSurfaceImpl* pSurface) {
    pSurface->SetPixel(TPointT<int>(1, 1), kWhite, 0.5f);
    // F = 128: (128 * 255 + 128 * 0) >> 8 = 127
    EXPECT_EQ(pSurface->ColorAt(TPointT<int>(1, 1)), SStored(pSurface, TColor(127, 127, 127)));
    pSurface->SetPixel(TPointT<int>(2, 1), kWhite, 1.0f);
    EXPECT_EQ(pSurface->ColorAt(TPointT<int>(2, 1)), SStored(pSurface, kWhite));
    pSurface->SetPixel(TPointT<int>(3, 1), kWhite, 0.0f);
    pSurface->SetPixel(TPointT<int>(4, 1), kWhite, 1.0f);
    EXPECT_EQ(pSurface->ColorAt(TPointT<int>(3, 1)), kBlack);

    // At 0.25 the weight is 64: (64 * 200 + 192 * 0) >> 8 = 50.
    pSurface->BlendColorAtPixel(TPointT<int>(0, 0), TColor(200, 200, 200), 0.25f);
    EXPECT_EQ(pSurface->ColorAtPixel(TPointT<int>(0, 0)), SStored(pSurface, TColor(50, 50, 50)));
    pSurface->SetPixelValueAt(TPointT<int>(0, 3), pSurface->ColorToPixel(kWhite));
    EXPECT_EQ(pSurface->ColorAtPixel(TPointT<int>(0, 3)), SStored(pSurface, kWhite));

    // outside the pixel clip nothing is written
    pSurface->SetClipRect(TRectT<int>(0, 0, 2, 2));
    // The clip keeps x and y of 0 and 1, so (2, 2) is the first pixel past its exclusive corner.
    // Neither (2, 2) nor (3, 3) was written before, so black means that the writes were dropped.
    pSurface->SetColorAtPixel(TPointT<int>(3, 3), kWhite);
    pSurface->BlendColorAtPixel(TPointT<int>(3, 3), kWhite, 0.5f);
    pSurface->SetPixelValueAt(TPointT<int>(3, 3), pSurface->ColorToPixel(kWhite));
    pSurface->SetPixel(TPointT<int>(2, 2), kWhite, 1.0f);
    EXPECT_EQ(pSurface->ColorAtPixel(TPointT<int>(3, 3)), kBlack);
    EXPECT_EQ(pSurface->ColorAtPixel(TPointT<int>(2, 2)), kBlack);
  });
}

TEST_F(TPixelCopySurfaceTest, LinesAndFrames)
{
  ForEachFormat(TPointT<int>(12, 12), [](TSurfaceImpl* pSurface) {
    // the end pixel is not drawn, the direction does not matter
    pSurface->DrawLine(TPointT<int>(5, 9), TPointT<int>(5, 2), kWhite, 1.0f);
    // The larger coordinate, 9, is the one left out, although the line starts there: 2 to 8 are
    // drawn, as from 2 to 9.
    SExpectOnly(pSurface, kWhite, [](int X, int Y) { return X == 5 && Y >= 2 && Y <= 8; });
    pSurface->Fill(kBlack);
    pSurface->DrawLine(TPointT<int>(3, 3), TPointT<int>(3, 3), kWhite, 1.0f);
    pSurface->DrawLine(TPointT<int>(9, 4), TPointT<int>(2, 4), kWhite, 1.0f);
    SExpectOnly(pSurface, kWhite, [](int X, int Y) { return Y == 4 && X >= 2 && X <= 8; });

    // one pixel wide at every scale
    pSurface->Fill(kBlack);
    pSurface->SetScaleFactor(TFraction(8, 4));
    // Position and length are scaled, the thickness is not: (1, 1) with length 2 becomes x = 2, y
    // 2 to 5, and (2, 5) with length 3 becomes y = 10, x 4 to 9.
    pSurface->DrawVerticalLine(TPointT<int>(1, 1), 2, kWhite, 1.0f);
    pSurface->DrawHorizontalLine(TPointT<int>(2, 5), 3, kWhite, 1.0f);
    pSurface->SetScaleFactor(TFraction(1, 1));
    SExpectOnly(pSurface, kWhite, [](int X, int Y) {
      return (X == 2 && Y >= 2 && Y < 6) || (Y == 10 && X >= 4 && X < 10);
    });

    // a frame whose left part is clipped has no left edge
    pSurface->Fill(kBlack);
    pSurface->SetClipRect(TRectT<int>(5, 0, 12, 12));
    // The frame spans x 2 to 9 and y 2 to 7. Its left edge at x = 2 falls outside the clip, and no
    // substitute edge may appear at the clip border x = 5.
    pSurface->FrameRect(TRectT<int>(2, 2, 8, 6), kWhite, 1.0f);
    pSurface->SetClipRect(TRectT<int>(0, 0, 12, 12));
    SExpectOnly(pSurface, kWhite, [](int X, int Y) {
      const bool Row = (Y == 2 || Y == 7) && X >= 5 && X <= 9;
      const bool Column = X == 9 && Y >= 2 && Y <= 7;
      return Row || Column;
    });

    // unclipped: all four edges
    pSurface->Fill(kBlack);
    pSurface->FrameRect(TRectT<int>(1, 1, 3, 3), kWhite, 1.0f);
    SExpectOnly(pSurface, kWhite, [](int X, int Y) {
      return X >= 1 && X <= 3 && Y >= 1 && Y <= 3 && !(X == 2 && Y == 2);
    });
  });
}

TEST_F(TPixelCopySurfaceTest, TranslucentLinesAndFillsBlend)
{
  ForEachFormat(TPointT<int>(6, 4), [](TSurfaceImpl* pSurface) {
    pSurface->DrawHorizontalLine(TPointT<int>(1, 1), 3, kWhite, 0.5f);
    pSurface->FillRect(TRectT<int>(0, 3, 6, 1), kWhite, 0.5f);
    pSurface->FillRect(TRectT<int>(0, 2, 6, 1), kWhite, 0.0f);
    const TColor Half = pSurface->ColorAtPixel(TPointT<int>(1, 1));
    EXPECT_NE(Half, kBlack);
    // Half of white is 127, which a format with five bits per channel would cut to 120, so a range
    // is tested instead of one number.
    EXPECT_LT(Half.Red(), 130);
    EXPECT_GT(Half.Red(), 110);
    for (int x = 0; x < 6; ++x)
    {
      EXPECT_EQ(pSurface->ColorAtPixel(TPointT<int>(x, 1)), (x >= 1 && x <= 3) ? Half : kBlack);
      EXPECT_EQ(pSurface->ColorAtPixel(TPointT<int>(x, 3)), Half);
      EXPECT_EQ(pSurface->ColorAtPixel(TPointT<int>(x, 2)), kBlack);
    }
  });
}

TEST_F(TPixelCopySurfaceTest, OpaqueBlitsCopyExactly)
{
  ForEachFormat(TPointT<int>(12, 12), [this](TSurfaceImpl* pSurface) {
    TPtr<TSurfaceImpl> pSource = SPatternSurface(pSurface, TPointT<int>(10, 10));
    ASSERT_NE(pSource.Object(), nullptr);

    pSurface->Blit(TPointT<int>(1, 2), pSource, TRectT<int>(0, 0, 10, 10), false, 1.0f);
    const std::vector<std::vector<TColor> > Rows = SPixels(pSurface);
    for (int y = 0; y < 12; ++y)
    {
      for (int x = 0; x < 12; ++x)
      {
        const bool Inside = x >= 1 && x < 11 && y >= 2 && y < 12;
        EXPECT_EQ(Rows[(size_t)y][(size_t)x],
          Inside ? SStored(pSurface, SPatternColor(x - 1, y - 2)) : kBlack) << x << "," << y;
      }
    }

    // clipped on the left and top: the source moves along, and a source
    // rectangle beyond its surface is read only where it lies on it
    pSurface->Fill(kBlack);
    pSurface->SetClipRect(TRectT<int>(3, 3, 9, 9));
    // The source rectangle asks for columns 5 to 12 and rows 6 to 13, but the source ends at 9,
    // which leaves 5 columns and 4 rows for x 1 to 5 and y 1 to 4. The clip then removes x and y
    // below 3. Pixel (3, 3) therefore shows source (7, 8).
    pSurface->Blit(TPointT<int>(1, 1), pSource, TRectT<int>(5, 6, 8, 8), false, 1.0f);
    pSurface->SetClipRect(TRectT<int>(0, 0, 12, 12));
    SExpectPixels(pSurface, [pSurface](int X, int Y) {
      return (X >= 3 && X < 6 && Y >= 3 && Y < 5) ?
        SStored(pSurface, SPatternColor(X + 4, Y + 5)) : kBlack;
    });

    // BlitFrom copies at full opacity and leaves the locks as they were
    pSurface->Fill(kBlack);
    pSurface->LockPixels();
    // The destination is locked beforehand and the source is not, so the two checks after the copy
    // show that each surface is back in its own earlier state.
    pSurface->BlitFrom(TPointT<int>(0, 0), pSource, TRectT<int>(2, 2, 3, 3), false);
    EXPECT_TRUE(pSurface->ArePixelsLocked());
    EXPECT_FALSE(pSource->ArePixelsLocked());
    pSurface->UnlockPixels();
    SExpectPixels(pSurface, [pSurface](int X, int Y) {
      return (X < 3 && Y < 3) ? SStored(pSurface, SPatternColor(X + 2, Y + 2)) : kBlack;
    });
  });
}

TEST_F(TPixelCopySurfaceTest, KeyedBlitsLeaveTheDestinationAlone)
{
  ForEachFormat(TPointT<int>(6, 6), [this](TSurfaceImpl* pSurface) {
    TPtr<TSurfaceImpl> pSource = SPatternSurface(pSurface, TPointT<int>(4, 4));
    ASSERT_NE(pSource.Object(), nullptr);
    const TColor Key(255, 0, 255);
    pSource->SetColorKey(Key);
    EXPECT_TRUE(pSource->HasColorKey());
    EXPECT_EQ(pSource->ColorKey(), Key);
    // The copy starts at (1, 1), so source (1, 1) and (2, 3) land at (2, 2) and (3, 4), where the
    // grey has to show through.
    pSource->SetColorAtPixel(TPointT<int>(1, 1), Key);
    pSource->SetColorAtPixel(TPointT<int>(2, 3), Key);

    const TColor Grey(96, 96, 96);
    pSurface->Fill(Grey);
    pSurface->Blit(TPointT<int>(1, 1), pSource, TRectT<int>(0, 0, 4, 4), true, 1.0f);
    SExpectPixels(pSurface, [pSurface, Grey](int X, int Y) {
      const bool Inside = X >= 1 && X < 5 && Y >= 1 && Y < 5;
      const bool Keyed = (X == 2 && Y == 2) || (X == 3 && Y == 4);
      return (Inside && !Keyed) ? SStored(pSurface, SPatternColor(X - 1, Y - 1)) :
        SStored(pSurface, Grey);
    });

    // without the flag the key colour is copied like any other
    pSurface->BlitFrom(TPointT<int>(1, 1), pSource, TRectT<int>(0, 0, 4, 4), false);
    EXPECT_EQ(pSurface->ColorAtPixel(TPointT<int>(2, 2)), SStored(pSurface, Key));
  });
}

TEST_F(TPixelCopySurfaceTest, MasksFollowOpaqueBlits)
{
  ForEachFormat(TPointT<int>(6, 6), [this](TSurfaceImpl* pSurface) {
    TPtr<TSurfaceImpl> pSource = SPatternSurface(pSurface, TPointT<int>(4, 4));
    ASSERT_NE(pSource.Object(), nullptr);
    EXPECT_EQ(pSource->AlphaMask(), nullptr);

    // only when both have masks
    pSurface->Blit(TPointT<int>(0, 0), pSource, TRectT<int>(0, 0, 4, 4), false, 1.0f);
    EXPECT_EQ(pSurface->AlphaMask(), nullptr);

    pSource->CreateAlphaMask(1.0f);
    TPixelCopyAlphaMask* pSourceMask = static_cast<TPixelCopyAlphaMask*>(pSource->AlphaMask());
    ASSERT_NE(pSourceMask, nullptr);
    EXPECT_EQ(pSourceMask->Size(), TPointT<int>(4, 4));
    for (int y = 0; y < 4; ++y)
    {
      for (int x = 0; x < 4; ++x)
      {
        pSourceMask->SetValueAt(TPointT<int>(x, y), (unsigned char)(10 * y + x));
      }
    }
    pSurface->CreateAlphaMask(0.5f);
    TPixelCopyAlphaMask* pMask = static_cast<TPixelCopyAlphaMask*>(pSurface->AlphaMask());
    ASSERT_NE(pMask, nullptr);

    pSurface->SetClipRect(TRectT<int>(2, 0, 6, 6));
    pSurface->Blit(TPointT<int>(1, 1), pSource, TRectT<int>(0, 0, 4, 4), false, 1.0f);
    for (int y = 0; y < 6; ++y)
    {
      for (int x = 0; x < 6; ++x)
      {
        const bool Copied = x >= 2 && x < 5 && y >= 1 && y < 5;
        // The mask's 0.5 is 127.5 of 255 and is stored as 127, which stays wherever nothing was
        // copied. The clip cuts off the first copied column, so (2, 1) holds 1, the value of
        // source column 1 in row 0.
        EXPECT_EQ(pMask->ValueAt(TPointT<int>(x, y)),
          Copied ? 10 * (y - 1) + (x - 1) : 127) << x << "," << y;
      }
    }

    // a new mask replaces the old one
    pSurface->CreateAlphaMask(1.0f);
    EXPECT_NE(pSurface->AlphaMask(), pMask);
    EXPECT_FLOAT_EQ(pSurface->AlphaMask()->OpacityAt(TPointT<int>(0, 0)), 1.0f);
  });
}

TEST_F(TPixelCopySurfaceTest, TilesRepeatThePatternFromItsOrigin)
{
  ForEachFormat(TPointT<int>(24, 20), [this](TSurfaceImpl* pSurface) {
    TPtr<TSurfaceImpl> pPattern = SPatternSurface(pSurface, TPointT<int>(4, 4));
    ASSERT_NE(pPattern.Object(), nullptr);

    // the origin 1 left of the rectangle: tiles 3, 4 and 3 wide from
    // pattern column 1, rows 4 and 2 high
    const TRectT<int> Area(10, 10, 10, 6);
    pSurface->TileRect(Area, TPointT<int>(9, 10), pPattern, 1.0f);
    SExpectPixels(pSurface, [pSurface, Area](int X, int Y) {
      if (!SInRect(Area)(X, Y))
      {
        return kBlack;
      }
      return SStored(pSurface, SPatternColor((X - 9) % 4, (Y - 10) % 4));
    });

    // an origin right of and below the rectangle, at scale 8/4, clipped: the
    // pattern stays in its own pixels
    pSurface->Fill(kBlack);
    pSurface->SetScaleFactor(TFraction(8, 4));
    pSurface->SetClipRect(TRectT<int>(0, 0, 5, 10));
    // In pixels the rectangle is (2, 2, 10, 6), the clip ends at x = 10 and the origin is (12,
    // 14). The 4 x 4 pattern itself is not enlarged, so it still repeats every 4 pixels, counted
    // backwards from the origin.
    pSurface->TileRect(TRectT<int>(1, 1, 5, 3), TPointT<int>(6, 7), pPattern, 1.0f);
    pSurface->SetScaleFactor(TFraction(1, 1));
    SExpectPixels(pSurface, [pSurface](int X, int Y) {
      if (!(X >= 2 && X < 10 && Y >= 2 && Y < 8))
      {
        return kBlack;
      }
      // X - 12 is negative here and % keeps the sign: X = 2 gives -10 % 4 = -2, and adding 4 makes
      // it column 2.
      return SStored(pSurface, SPatternColor(((X - 12) % 4 + 4) % 4, ((Y - 14) % 4 + 4) % 4));
    });
  });
}
