#include "Framework/Skin/Test/SkinDrawingTestSupport.h"

#include "Framework/Graphics/Source/Font.h"
#include "Framework/Skin/Source/SkinText.h"

using namespace SkinDrawingTest;

namespace
{
  class TSkinTextTest : public TSkinDrawingTest
  {
  protected:
    TFont* Font() const { return TFontEngine::SInstance()->Font(0); }
  };

  const TColor kInk(20, 30, 200);
}

TEST_F(TSkinTextTest, AlignedOffsets)
{
  ASSERT_NE(Font(), nullptr);
  // A text 50 wide in 100: left, right, centred.
  TString Text("i");
  while (gTextWidth(Text, 0) < 50)
  {
    Text += TString("i");
  }
  const int W = gTextWidth(Text, 0);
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
  const TString Text("x\nxx");
  const TRectT<int> Rect(3, 4, 60, 40);
  for (const TSurfaceKind& Kind : SSurfaceKinds())
  {
    SCOPED_TRACE(Kind.Name());
    const int V = (Rect.Height() - gTextHeight(Text, 0)) / 2;
    struct TCase
    {
      int mAlignment;
      // Where each line starts; -1: the whole text in one call at line 0.
      std::vector<int> mStarts;
    };
    const int H = SNewSurface(Kind, TPointT<int>(1, 1))->LineHeight(0);
    const TCase kCases[] = {
      { 2, { (60 - gTextWidth(TString("x"), 0)) / 2, (60 - gTextWidth(TString("xx"), 0)) / 2 } },
      { 1, { 60 - gTextWidth(TString("x"), 0) - 2, 60 - gTextWidth(TString("xx"), 0) - 2 } },
      { 0, { 2, -1 } },
      { 3, { 2, -1 } } };
    for (const TCase& Case : kCases)
    {
      SCOPED_TRACE(Case.mAlignment);
      TPtr<TMemorySurface> pDrawn = SNewSurface(Kind, TPointT<int>(70, 50));
      mpSkin->DrawText(pDrawn, Rect, Text, Case.mAlignment, kInk, 0);
      TPtr<TMemorySurface> pExpected = SNewSurface(Kind, TPointT<int>(70, 50));
      if (Case.mStarts[1] < 0)
      {
        pExpected->DrawText(TPointT<int>(Rect.Left() + 2, Rect.Top() + V), Text, kInk, 0);
      }
      else
      {
        pExpected->DrawText(TPointT<int>(Rect.Left() + Case.mStarts[0], Rect.Top() + V),
          TString("x"), kInk, 0);
        pExpected->DrawText(TPointT<int>(Rect.Left() + Case.mStarts[1], Rect.Top() + V + H),
          TString("xx"), kInk, 0);
      }
      EXPECT_EQ(SFirstDifference(pDrawn, pExpected), "");
      EXPECT_GT(SPixelsNotOf(pDrawn, SStored(pDrawn, TColor(255, 255, 255))), 0);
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
        const bool InRect = x >= 10 * N && x < 30 * N && y >= 5 * N && y < 25 * N;
        if (!InRect)
        {
          ASSERT_EQ(SPixel(pSurface, x, y), White) << x << "," << y;
        }
        Inside += SPixel(pSurface, x, y) != White ? 1 : 0;
      }
    }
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

    TPtr<TMemorySurface> pExpected = SNewSurface(Kind, TPointT<int>(130, 60));
    const TPointT<int> Start(2, (50 - gTextHeight(Text, 0)) / 2);
    const int Width = pExpected->DrawText(Start, Text, kInk, 0).X();
    EXPECT_EQ(Width, pExpected->TextWidth(TString("ab"), 0));
    const int D = (int)Font()->Descent();
    pExpected->DrawHorizontalLine(
      TPointT<int>(Start.X(), Start.Y() + pExpected->LineHeight(0) - D + 1), Width, kInk, 1.0f);
    EXPECT_EQ(SFirstDifference(pDrawn, pExpected), "");
  }
}

TEST_F(TSkinTextTest, OutlineWidthIsTheRoundedScale)
{
  struct TCase
  {
    int mNumerator, mDenominator, mWidth;
  };
  const TCase kCases[] = { { 4, 4, 1 }, { 6, 4, 2 }, { 8, 4, 2 } };
  const TColor Outline(250, 200, 0);
  for (const TCase& Case : kCases)
  {
    SCOPED_TRACE(Case.mNumerator);
    const TSurfaceKind Kind = { TPixelFormat::kBgra32, Case.mNumerator, Case.mDenominator };
    const TRectT<int> Rect(0, 0, 80, 30);
    TPtr<TMemorySurface> pDrawn = SNewSurface(Kind, TPointT<int>(80, 30));
    mpSkin->DrawOutlinedText(pDrawn, Rect, TString("Outlined"), 0, kInk, Outline, 0);

    TPtr<TMemorySurface> pExpected = SNewSurface(Kind, TPointT<int>(80, 30));
    const TPointT<int> Start(2, (30 - gTextHeight(TString("Outlined"), 0)) / 2);
    Font()->DrawText(*pExpected, Start, TString("Outlined"), Outline, Case.mWidth, 1.0f, 1.0f, 0);
    Font()->DrawText(*pExpected, Start, TString("Outlined"), kInk, 0, 1.0f, 1.0f, 0);
    EXPECT_EQ(SFirstDifference(pDrawn, pExpected), "");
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
