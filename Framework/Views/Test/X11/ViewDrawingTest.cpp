/*
 * Draws view trees into a 40 x 30 image in memory and reads single pixels back, to check painting
 * order, clipping, the skipping of covered views and the dimming of a window. Views fill their
 * absolute rectangle with one colour, so a pixel tells which view painted it last, and a draw
 * counter tells whether a view was asked at all. The image starts black, so black means that
 * nothing was painted there. The tests need a connection to an X display.
 */
#include "Framework/Views/Test/ViewTestSupport.h"

// Last: Xlib's macros clash with the toolkit's and the test framework's names.
#include "Framework/Graphics/Source/SurfaceImplX11.h"
#include "Framework/Graphics/Source/XDisplayX11.h"

namespace
{
  const TColor kBlack(0, 0, 0);
  const TColor kRed(255, 0, 0);
  const TColor kGreen(0, 255, 0);
  const TColor kBlue(0, 0, 255);
  const TColor kWhite(255, 255, 255);

  // Fills its rectangle; opaque views answer for what they cover.
  class TFillView : public TView
  {
  public:
    TFillView(const TColor& Color, bool Opaque) : mColor(Color), mOpaque(Opaque) { }

    void Draw(TSurface* pSurface) override
    {
      ++mDraws;
      pSurface->FillRect(AbsoluteRect(), mColor, 1.0f);
    }
    // Paints a 2 x 2 white mark in the view's corner, small enough to leave the subviews' colour
    // visible beside it.
    void DrawOverlay(TSurface* pSurface) override
    {
      if (mOverlay)
      {
        pSurface->FillRect(TRectT<int>(mAbsolutePosition.X(), mAbsolutePosition.Y(), 2, 2),
          kWhite, 1.0f);
      }
    }
    // The flag claims every rectangle, also one outside the view; otherwise the base class
    // decides.
    bool IsOpaqueIn(const TRectT<int>& Rect) const override
    {
      return mOpaque || TView::IsOpaqueIn(Rect);
    }

    TColor mColor;
    bool mOpaque;
    bool mOverlay = false;
    int mDraws = 0;
  };

  class TViewDrawingTest : public TViewTest
  {
  protected:
    // The base class is set up first. If there is no display, the failed assertion ends the set-up
    // and the test's body is not run.
    void SetUp() override
    {
      TViewTest::SetUp();
      ASSERT_NE(gXDisplay(), nullptr);
      mpSurface = new TSurfaceImpl(gCreateXImage(TPointT<int>(40, 30)), TPointT<int>(40, 30));
      mpSurface->Fill(kBlack);
    }

    TColor At(int X, int Y) const { return mpSurface->ColorAt(TPointT<int>(X, Y)); }

    TPtr<TSurfaceImpl> mpSurface;
  };
}

TEST_F(TViewDrawingTest, LaterSubviewsPaintOverEarlierOnesInsideTheClip)
{
  TPtr<TFillView> pParent = new TFillView(kRed, false);
  pParent->SetSize(20, 20);
  SAdd(pParent.Object(), new TFillView(kBlue, false), 0, 0, 10, 10);
  SAdd(pParent.Object(), new TFillView(kGreen, false), 5, 5, 10, 10);
  // Larger than the parent, so the black pixels outside it show that the views keep to their own
  // area.
  const TRectT<int> Clip(0, 0, 40, 30);
  mpSurface->SetClipRect(Clip);
  pParent->DrawTree(mpSurface);

  struct TCase
  {
    int mX, mY;
    TColor mColor;
  };
  // Blue covers 0 to 9, green 5 to 14 and red 0 to 19 in both directions. At 7, 7 all three
  // overlap and green, added last, wins; 15, 15 is just past green.
  const TCase Cases[] = {
    { 2, 2, kBlue }, { 7, 7, kGreen }, { 14, 14, kGreen }, { 15, 15, kRed },
    { 12, 2, kRed }, { 19, 19, kRed }, { 20, 20, kBlack }, { 30, 5, kBlack },
  };
  for (const TCase& Case : Cases)
  {
    EXPECT_EQ(At(Case.mX, Case.mY), Case.mColor) << Case.mX << "," << Case.mY;
  }
  // Drawing narrows the clip for each view and has to put the caller's back.
  EXPECT_EQ(mpSurface->ClipRect(), Clip);
}

TEST_F(TViewDrawingTest, AnOpaqueSubviewSkipsTheParentButNotItsOverlay)
{
  TPtr<TFillView> pParent = new TFillView(kRed, false);
  pParent->mOverlay = true;
  pParent->SetSize(20, 20);
  // Covers the parent completely and says it is opaque, so the parent's own painting would be lost
  // work.
  TFillView* pCover = SAdd(pParent.Object(), new TFillView(kBlue, true), 0, 0, 20, 20);
  mpSurface->SetClipRect(TRectT<int>(0, 0, 40, 30));
  pParent->DrawTree(mpSurface);
  EXPECT_EQ(pParent->mDraws, 0);
  EXPECT_EQ(pCover->mDraws, 1);
  // The parent's overlay is painted after its subviews, so it shows on top of the blue.
  EXPECT_EQ(At(0, 0), kWhite);
  EXPECT_EQ(At(10, 10), kBlue);

  // Clipped to a part the cover does not reach, the parent draws.
  pCover->SetSize(10, 20);
  mpSurface->SetClipRect(TRectT<int>(12, 0, 5, 5));
  pParent->DrawTree(mpSurface);
  EXPECT_EQ(pParent->mDraws, 1);
  EXPECT_EQ(At(12, 0), kRed);
  // Just left of the clip: the blue of the first pass is still there.
  EXPECT_EQ(At(11, 0), kBlue);
  EXPECT_EQ(mpSurface->ClipRect(), TRectT<int>(12, 0, 5, 5));
}

TEST_F(TViewDrawingTest, DirtyRectanglesDrawOncePrunedAndDimmed)
{
  TPtr<TMainFrameView> pRoot = new TMainFrameView;
  pRoot->SetSize(40, 30);
  TFillView* pWhite = SAdd(pRoot.Object(), new TFillView(kWhite, true), 0, 0, 40, 30);
  pRoot->ClearDirtyRects();
  // The third rectangle contains the two before it, so only that one is left to draw and the view
  // paints once instead of three times.
  pRoot->AddDirtyRect(TRectT<int>(0, 0, 10, 10));
  pRoot->AddDirtyRect(TRectT<int>(5, 5, 10, 10));
  pRoot->AddDirtyRect(TRectT<int>(0, 0, 20, 20));
  mpSurface->SetClipRect(TRectT<int>(0, 0, 40, 30));
  const TList<TRectT<int> > Drawn = pRoot->DrawDirtyRects(mpSurface);
  ASSERT_EQ(Drawn.Size(), 1);
  EXPECT_EQ(Drawn[0], TRectT<int>(0, 0, 20, 20));
  EXPECT_EQ(pWhite->mDraws, 1);
  EXPECT_EQ(At(19, 19), kWhite);
  // The white view covers the whole image, but only the dirty part of it may be painted.
  EXPECT_EQ(At(20, 20), kBlack);
  EXPECT_TRUE(pRoot->DirtyRects().IsEmpty());
  EXPECT_EQ(mpSurface->ClipRect(), TRectT<int>(0, 0, 40, 30));

  // Behind a modal dialog the window is dimmed to 60 %.
  TOriginWindow Window(0.6f);
  pRoot->AttachToWindow(&Window);
  pRoot->AddDirtyRect(TRectT<int>(30, 0, 10, 10));
  pRoot->DrawDirtyRects(mpSurface);
  // White dimmed to 0.6 is 255 x 0.6 = 153 in each channel.
  EXPECT_EQ(At(35, 5), TColor(153, 153, 153));
  // Outside the new dirty rectangle, so it keeps the undimmed white from before.
  EXPECT_EQ(At(5, 5), kWhite);
  // The window is a local declared after the root and so is destroyed first; the root must let go
  // of it before that.
  pRoot->DetachFromWindow(nullptr);
}

TEST_F(TViewDrawingTest, TheMainFrameViewFillsTheSurfaceBeyondItself)
{
  TPtr<TMainFrameView> pRoot = new TMainFrameView;
  pRoot->SetSize(30, 20);
  // The clip is the view's own area, so the fill beyond it works only if Draw widens the clip
  // itself, and the last check wants the old one back.
  mpSurface->SetClipRect(TRectT<int>(0, 0, 30, 20));
  pRoot->Draw(mpSurface);
  const TColor MainBack(162, 162, 162);
  EXPECT_EQ(At(35, 5), MainBack);
  EXPECT_EQ(At(5, 25), MainBack);
  EXPECT_EQ(At(35, 25), MainBack);
  // The last pixel inside the view stays black: Draw fills around the view, not under it.
  EXPECT_EQ(At(29, 19), kBlack);
  EXPECT_EQ(mpSurface->ClipRect(), TRectT<int>(0, 0, 30, 20));
}
