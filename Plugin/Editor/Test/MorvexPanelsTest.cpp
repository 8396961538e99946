// The separator's pixels and the logo panel's label and layout.

#include "Plugin/Editor/Source/MorvexLogoPanelView.h"
#include "Plugin/Editor/Source/MorvexSeparatorView.h"
#include "Plugin/Editor/Test/EditorTestSupport.h"

#include "Framework/Views/Source/BitmapView.h"
#include "Framework/Views/Source/TextView.h"

#include <cstdlib>

using namespace EditorTest;

namespace
{
  class TSeparatorTest : public TEditorDrawingTest { };

  // Sum of the differences in red, green and blue, with alpha left out: (10, 20, 30) and (12, 17,
  // 30) are 2 + 3 + 0 = 5 apart.
  int gDistance(const TColor& A, const TColor& B)
  {
    return std::abs(A.Red() - B.Red()) + std::abs(A.Green() - B.Green())
      + std::abs(A.Blue() - B.Blue());
  }
}

TEST_F(TSeparatorTest, DarkAndBrightLinesFadeTowardsBothEnds)
{
  const TColor Base = Toolkit("Body_Back");
  const TColor Dark = Base * 0.5f;
  const TColor Bright = Base * 2.0f;
  const TColor Back(0, 0, 255);
  for (const TSurfaceKind& Kind : SScales())
  {
    // Converts view units to surface pixels. At a scale of 2, column 39 covers the pixels 78 and
    // 79, and the loop over Sub visits both.
    const int S = Kind.mNumerator / Kind.mDenominator;
    TPtr<TMemorySurface> pSurface = SNewSurface(Kind, TPointT<int>(80, 60), Back);
    TPtr<TMorvexSeparatorView> pSeparator(new TMorvexSeparatorView());
    pSeparator->SetPosition(30, 10);
    pSeparator->SetSize(20, 40);
    pSeparator->Draw(pSurface.Object());

    for (int Sub = 0; Sub < S; ++Sub)
    {
      // Opaque in the middle.
      for (const int Y : { 29, 30 })
      {
        // The view spans x 30 to 49, so its middle lies between the columns 39 (dark) and 40
        // (bright). It spans y 10 to 49, which puts the rows 29 and 30 on either side of the
        // vertical middle.
        EXPECT_LE(gDistance(SPixel(pSurface, 39 * S + Sub, Y * S), Dark), 12) << S;
        EXPECT_LE(gDistance(SPixel(pSurface, 40 * S + Sub, Y * S), Bright), 12) << S;
      }
      // Nothing beside the two columns.
      EXPECT_EQ(SPixel(pSurface, 38 * S + Sub, 30 * S), Back);
      EXPECT_EQ(SPixel(pSurface, 41 * S + Sub, 30 * S), Back);
    }
    // Faded out at both ends, halfway at a quarter of the height.
    EXPECT_LE(gDistance(SPixel(pSurface, 39 * S, 10 * S), Back), 30);
    // 50 * S - 1 is the last pixel row inside the view, as 10 + 40 = 50.
    EXPECT_LE(gDistance(SPixel(pSurface, 40 * S, 50 * S - 1), Back), 30);
    // A quarter of the height is row 10 + 40 / 4 = 20. Being far from both colours shows a real
    // blend there, not a hard edge.
    const TColor Quarter = SPixel(pSurface, 39 * S, 20 * S);
    EXPECT_GT(gDistance(Quarter, Back), 100) << SText(Quarter);
    EXPECT_GT(gDistance(Quarter, Dark), 100) << SText(Quarter);
    // Above and below the view: nothing.
    EXPECT_EQ(SPixel(pSurface, 39 * S, 9 * S), Back);
    EXPECT_EQ(SPixel(pSurface, 39 * S, 50 * S), Back);
  }
}

TEST_F(TSeparatorTest, LogoPanelLabelAndLayout)
{
  EXPECT_EQ(TMorvexLogoPanelView::SVersionText(), TString("V2.1.3 (64-bit)"));
  EXPECT_EQ(TMorvexLogoPanelView::SVersionText(TString()), TString("V2.1.3 (64-bit)"));
  // A text that isn't empty goes between the version number and the bit width.
  EXPECT_EQ(TMorvexLogoPanelView::SVersionText(TString("beta 2")),
    TString("V2.1.3 beta 2 (64-bit)"));

  TPtr<TMorvexLogoPanelView> pPanel(new TMorvexLogoPanelView(nullptr));
  pPanel->SetSize(170, 80);
  TTextView* pLabel = pPanel->VersionLabel();
  EXPECT_EQ(pLabel->SourceText(), TString("V2.1.3 (64-bit)"));
  EXPECT_EQ(pLabel->ColorStyle(), 1);
  // Expected positions come from the label's own size, so the test doesn't depend on font metrics.
  // A label 90 wide and 15 high would sit at (40, 60), which leaves 5 below it.
  EXPECT_EQ(pLabel->Position(), TPointT<int>((170 - pLabel->Width()) / 2,
    80 - pLabel->Height() - 5));
  const TView* pLogo = pPanel->LogoView();
  // Centred, then raised by 5: a logo 40 high would start at 20 - 5 = 15.
  EXPECT_EQ(pLogo->Position(), TPointT<int>((170 - pLogo->Width()) / 2,
    (80 - pLogo->Height()) / 2 - 5));
  EXPECT_EQ(pPanel->Subviews()[0]->Size(), TPointT<int>(170, 80));
}
