/*
 * Draws text through the skin onto memory surfaces of several kinds and checks the pixels that
 * result. Expected places are worked out in logical units from the font's own measures, then
 * multiplied by the surface's scale and compared with the columns and rows where ink is found.
 * Colours to look for first go through SStored for the surface at hand, because pixels are
 * compared with them exactly.
 */
#include "Framework/Skin/Test/SkinDrawingTestSupport.h"

#include "Framework/Graphics/Source/Font.h"
#include "Framework/Skin/Source/SkinText.h"

using namespace SkinDrawingTest;

namespace
{
  class TSkinTextTest : public TSkinDrawingTest
  {
  protected:
    // Index 0 is also what the tests pass to the draw calls, so expected widths and drawn glyphs
    // come from the same font.
    TFont* Font() const { return TFontEngine::SInstance()->Font(0); }
  };

  const TColor kInk(20, 30, 200);

  // The device columns [first, last] holding something other than white
  // in the device rows [top, bottom); first > last when there is nothing.
  std::pair<int, int> SInkColumns(TMemorySurface* pSurface, int Top, int Bottom)
  {
    const TColor White = SStored(pSurface, TColor(255, 255, 255));
    // Both starting values lie outside the surface, so the first inked pixel replaces them. A
    // blank surface 70 pixels wide leaves (70, -1).
    std::pair<int, int> Columns(pSurface->Size().X(), -1);
    // The rows are cut to the surface, so a caller may pass a band that reaches beyond it.
    for (int y = std::max(Top, 0); y < std::min(Bottom, pSurface->Size().Y()); ++y)
    {
      for (int x = 0; x < pSurface->Size().X(); ++x)
      {
        if (SPixel(pSurface, x, y) != White)
        {
          Columns.first = std::min(Columns.first, x);
          Columns.second = std::max(Columns.second, x);
        }
      }
    }
    return Columns;
  }
}

TEST_F(TSkinTextTest, AlignedOffsets)
{
  ASSERT_NE(Font(), nullptr);
  // A text 50 wide in 100: left, right, centred.
  TString Text("i");
  // Adding letters until the width reaches 50 keeps the test independent of the font. The loop may
  // stop a little above 50, which is why the expectations use the measured W.
  while (gTextWidth(Text, 0) < 50)
  {
    Text += TString("i");
  }
  const int W = gTextWidth(Text, 0);
  // Alignment 3 is expected to act like 0. With W = 52 the four results are 2, 100 - 52 - 2 = 46,
  // 48 / 2 = 24 and 2.
  EXPECT_EQ(gAlignedTextOffsetX(Text, 0, 100, 0), 2);
  EXPECT_EQ(gAlignedTextOffsetX(Text, 1, 100, 0), 100 - W - 2);
  EXPECT_EQ(gAlignedTextOffsetX(Text, 2, 100, 0), (100 - W) / 2);
  EXPECT_EQ(gAlignedTextOffsetX(Text, 3, 100, 0), 2);
  EXPECT_EQ(gAlignedTextOffsetY(Text, 2, 40, 0), (40 - gTextHeight(Text, 0)) / 2);
  // Larger than the room: negative.
  EXPECT_LT(gAlignedTextOffsetX(Text, 1, 10, 0), 0);
}

TEST_F(TSkinTextTest, LinesAreAlignedEachAndTheBlockCentred)
{
  // The lines differ in width, so aligning the block as a whole would put one of them in the wrong
  // place.
  const TString Text("x\nxx");
  // Left, top, width and height: the rectangle covers columns 3 to 62 and rows 4 to 43.
  const TRectT<int> Rect(3, 4, 60, 40);
  for (const TSurfaceKind& Kind : SSurfaceKinds())
  {
    SCOPED_TRACE(Kind.Name());
    // Integer division, so the pixel sums here hold for whole scales: 8 / 4 gives 2, but 6 / 4
    // would be cut to 1.
    const int N = Kind.mNumerator / Kind.mDenominator;
    // This surface is never drawn on; it only supplies the line height for its kind.
    TPtr<TMemorySurface> pMeasure = SNewSurface(Kind, TPointT<int>(1, 1));
    const int H = pMeasure->LineHeight(0);
    // Offsets come from the font's own widths.
    const int W1 = (int)Font()->TextWidth(TString("x"));
    const int W2 = (int)Font()->TextWidth(TString("xx"));
    // The block is centred by the height of both lines.
    const int V = (Rect.Height() - (int)Font()->TextHeight(Text)) / 2;
    struct TCase
    {
      int mAlignment;
      // Where each line starts: centred and right-aligned lines each on
      // their own width, left-aligned ones two units in.
      int mStarts[2];
    };
    const TCase kCases[] = {
      { 2, { (60 - W1) / 2, (60 - W2) / 2 } },
      { 1, { 60 - W1 - 2, 60 - W2 - 2 } },
      { 0, { 2, 2 } },
      { 3, { 2, 2 } } };
    for (const TCase& Case : kCases)
    {
      SCOPED_TRACE(Case.mAlignment);
      TPtr<TMemorySurface> pDrawn = SNewSurface(Kind, TPointT<int>(70, 50));
      mpSkin->DrawText(pDrawn, Rect, Text, Case.mAlignment, kInk, 0);
      const int Widths[2] = { W1, W2 };
      for (int Line = 0; Line < 2; ++Line)
      {
        // The glyphs lie within the line's advance, give or take a unit.
        const int Top = (Rect.Top() + V + Line * H) * N;
        const std::pair<int, int> Ink = SInkColumns(pDrawn, Top, Top + H * N);
        const int Left = Rect.Left() + Case.mStarts[Line];
        EXPECT_GE(Ink.first, (Left - 1) * N) << "line " << Line;
        EXPECT_LE(Ink.second, (Left + Widths[Line] + 1) * N) << "line " << Line;
        // An empty band comes back as (width, -1) and would satisfy both bounds above, so this
        // line is what demands ink.
        EXPECT_LE(Ink.first, Ink.second) << "line " << Line;
      }
      // Nothing above or below the two lines.
      const std::pair<int, int> Above = SInkColumns(pDrawn, 0, (Rect.Top() + V) * N);
      const std::pair<int, int> Below = SInkColumns(pDrawn, (Rect.Top() + V + 2 * H) * N,
        50 * N);
      EXPECT_GT(Above.first, Above.second);
      EXPECT_GT(Below.first, Below.second);
      // The column checks accept anything that is not white; this one asks for the ink colour
      // itself.
      EXPECT_GT(SPixelsNear(pDrawn, SStored(pDrawn, kInk), 0), 0);
    }
  }
}

TEST_F(TSkinTextTest, ClipIsTheSameAfterwardsAndHoldsTheText)
{
  for (const TSurfaceKind& Kind : SSurfaceKinds())
  {
    SCOPED_TRACE(Kind.Name());
    TPtr<TMemorySurface> pSurface = SNewSurface(Kind, TPointT<int>(60, 30));
    const TRectT<int> Clip(0, 0, 50, 30);
    // The clip is narrower than the surface's 60 columns, so a draw call that left the whole
    // surface as the clip would be noticed.
    pSurface->SetClipRect(Clip);
    const TRectT<int> Rect(10, 5, 20, 20);
    mpSkin->DrawText(pSurface, Rect, TString("A wide text that does not fit"), 1, kInk, 0);
    mpSkin->DrawOutlinedText(pSurface, Rect, TString("Another one"), 1, kInk, kInk, 0);
    mpSkin->DrawRotatedText(pSurface, Rect, TString("Turned"), 2, kInk, 1, 0);
    EXPECT_TRUE(pSurface->ClipRect() == Clip);
    // Nothing outside the rectangle.
    const int N = Kind.mNumerator / Kind.mDenominator;
    const TColor White = SStored(pSurface, TColor(255, 255, 255));
    int Inside = 0;
    for (int y = 0; y < 30 * N; ++y)
    {
      for (int x = 0; x < 60 * N; ++x)
      {
        // The rectangle's edges in device pixels, right and bottom excluded: at N = 2 the columns
        // run from 20 to 59.
        const bool InRect = x >= 10 * N && x < 30 * N && y >= 5 * N && y < 25 * N;
        if (!InRect)
        {
          // ASSERT stops at the first stray pixel instead of reporting each one.
          ASSERT_EQ(SPixel(pSurface, x, y), White) << x << "," << y;
        }
        Inside += SPixel(pSurface, x, y) != White ? 1 : 0;
      }
    }
    // Without this, calls that drew nothing at all would pass.
    EXPECT_GT(Inside, 0);
  }
}

TEST_F(TSkinTextTest, OneUnderlineForALeftAlignedTextAsWideAsItsLastLine)
{
  const TString Text("Wide first line\nab");
  const TRectT<int> Rect(0, 0, 120, 50);
  for (const TSurfaceKind& Kind : SSurfaceKinds())
  {
    SCOPED_TRACE(Kind.Name());
    TPtr<TMemorySurface> pDrawn = SNewSurface(Kind, TPointT<int>(130, 60));
    mpSkin->DrawUnderlinedText(pDrawn, Rect, Text, 0, kInk, 0);

    // The whole text from (2, v); one line, one device pixel high, under
    // the first line at its height less the descent plus one, as wide as
    // the last line.
    const int N = Kind.mNumerator / Kind.mDenominator;
    const int H = pDrawn->LineHeight(0);
    const int D = (int)Font()->Descent();
    const int Top = (50 - (int)Font()->TextHeight(Text)) / 2;
    // With Top = 10, H = 12 and D = 3 the line lies at logical row 10 + 12 - 3 + 1 = 20, which is
    // device row 40 at N = 2.
    const int Row = (Top + H - D + 1) * N;
    const int Width = pDrawn->TextWidth(TString("ab"), 0);
    const int FirstWidth = pDrawn->TextWidth(TString("Wide first line"), 0);
    // Unless the first line is clearly wider, an underline of its width could not be told from one
    // of the last line's width.
    ASSERT_LT(Width + 10, FirstWidth);
    const TColor Ink = SStored(pDrawn, kInk);
    // The row is the glyphs' last: beyond the line only their stems show.
    int Underline = 0, Beyond = 0, Second = 0;
    for (int x = 0; x < 130 * N; ++x)
    {
      const bool Inside = x >= 2 * N && x < (2 + Width) * N;
      Underline += Inside && SPixel(pDrawn, x, Row) == Ink;
      Beyond += x >= (2 + Width + 2) * N && x < (2 + FirstWidth) * N &&
        SPixel(pDrawn, x, Row) == Ink;
      Second += SPixel(pDrawn, x, Row + H * N) == Ink;
    }
    EXPECT_EQ(Underline, Width * N);
    // The span counted in Beyond has (FirstWidth - Width - 2) * N columns, and less than half may
    // be ink. With widths 90 and 14 at N = 1 that is fewer than 37 of 74.
    EXPECT_LT(Beyond, (FirstWidth - Width - 2) * N / 2);
    // The second line is not underlined.
    EXPECT_LT(Second, Width * N);
    EXPECT_GT(SPixelsNear(pDrawn, Ink, 0), Width * N);
  }
}

TEST_F(TSkinTextTest, OutlineWidthIsTheRoundedScale)
{
  struct TCase
  {
    int mNumerator, mDenominator, mWidth;
  };
  // The scales are 1, 1.5 and 2; the middle one tells rounding, which gives 2, from truncation,
  // which would give 1.
  const TCase kCases[] = { { 4, 4, 1 }, { 6, 4, 2 }, { 8, 4, 2 } };
  const TColor Outline(250, 200, 0);
  for (const TCase& Case : kCases)
  {
    SCOPED_TRACE(Case.mNumerator);
    const TSurfaceKind Kind = { TPixelFormat::kBgra32, Case.mNumerator, Case.mDenominator };
    const TRectT<int> Rect(0, 0, 80, 30);
    TPtr<TMemorySurface> pDrawn = SNewSurface(Kind, TPointT<int>(80, 30));
    mpSkin->DrawOutlinedText(pDrawn, Rect, TString("Outlined"), 0, kInk, Outline, 0);

    // The outline reaches its width in device pixels beyond the plain
    // text's glyphs, in the outline colour; the text colour stays on top.
    TPtr<TMemorySurface> pPlain = SNewSurface(Kind, TPointT<int>(80, 30));
    mpSkin->DrawText(pPlain, Rect, TString("Outlined"), 0, kInk, 0);
    const std::pair<int, int> Outlined = SInkColumns(pDrawn, 0, pDrawn->Size().Y());
    const std::pair<int, int> Plain = SInkColumns(pPlain, 0, pPlain->Size().Y());
    // Each side may grow by the width or one pixel more, so at 6 / 4 by two or three pixels.
    EXPECT_GE(Plain.first - Outlined.first, Case.mWidth);
    EXPECT_LE(Plain.first - Outlined.first, Case.mWidth + 1);
    EXPECT_GE(Outlined.second - Plain.second, Case.mWidth);
    EXPECT_LE(Outlined.second - Plain.second, Case.mWidth + 1);
    EXPECT_GT(SPixelsNear(pDrawn, Outline, 0), 0);
    EXPECT_GT(SPixelsNear(pDrawn, kInk, 0), 0);
  }
}

TEST_F(TSkinTextTest, AngleZeroDrawsAsTheUnrotatedText)
{
  const TString Text("Angle\nzero");
  for (const TSurfaceKind& Kind : SSurfaceKinds())
  {
    SCOPED_TRACE(Kind.Name());
    for (int Alignment = 0; Alignment < 3; ++Alignment)
    {
      TPtr<TMemorySurface> pPlain = SNewSurface(Kind, TPointT<int>(60, 40));
      TPtr<TMemorySurface> pRotated = SNewSurface(Kind, TPointT<int>(60, 40));
      mpSkin->DrawText(pPlain, TRectT<int>(1, 1, 58, 38), Text, Alignment, kInk, 0);
      mpSkin->DrawRotatedText(pRotated, TRectT<int>(1, 1, 58, 38), Text, Alignment, kInk, 0, 0);
      EXPECT_EQ(SFirstDifference(pPlain, pRotated), "");

      // Both surfaces go back to white, so the outlined pair is compared without the plain text
      // left underneath.
      pPlain->Fill(TColor(255, 255, 255));
      pRotated->Fill(TColor(255, 255, 255));
      mpSkin->DrawOutlinedText(pPlain, TRectT<int>(1, 1, 58, 38), Text, Alignment, kInk,
        TColor(0, 200, 0), 0);
      mpSkin->DrawRotatedOutlinedText(pRotated, TRectT<int>(1, 1, 58, 38), Text, Alignment, kInk,
        TColor(0, 200, 0), 0, 0);
      EXPECT_EQ(SFirstDifference(pPlain, pRotated), "");
    }
  }
}
