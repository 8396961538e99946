#include "Framework/Views/Test/ControlsTestSupport.h"

#include "Framework/Views/Source/ScrollBar.h"

namespace
{
  // The owner's scroll state behind the three linked values.
  struct TScrollModel
  {
    int Position() { return mPosition; }
    void SetPosition(int Position) { mPosition = Position; ++mPositionWrites; }
    int Visible() { return mVisible; }
    int Total() { return mTotal; }
    void SetTotal(int Total) { mTotal = Total; }
    void CountVisibilityChange() { ++mVisibilityChanges; }
    void Reset() { ++mResets; }

    int mPosition = 0;
    int mVisible = 100;
    int mTotal = 1000;
    int mPositionWrites = 0;
    int mVisibilityChanges = 0;
    int mResets = 0;
  };

  class TScrollBarTest : public TControlsTest
  {
  protected:
    // A bar of the length along its axis, 18 across, at the root's origin.
    TScrollBar* AddBar(int Orientation, int Length)
    {
      TView* pOwner = SAdd(mpRoot.Object(), new TView(), 0, 0, 300, 200);
      TScrollBar* pBar = new TScrollBar(
        new TLinkedViewValue<int>(pOwner, TFunctionPtr<int>(&mModel, &TScrollModel::Position),
          TFunctionPtr<void, int>(&mModel, &TScrollModel::SetPosition)),
        new TConstLinkedViewValue<int>(pOwner, TFunctionPtr<int>(&mModel, &TScrollModel::Visible)),
        new TConstLinkedViewValue<int>(pOwner, TFunctionPtr<int>(&mModel, &TScrollModel::Total)),
        Orientation, 0);
      if (Orientation == TScrollBarBase::kHorizontal)
      {
        SAdd(pOwner, pBar, 0, 0, Length, 18);
      }
      else
      {
        SAdd(pOwner, pBar, 0, 0, 18, Length);
      }
      mpOwner = pOwner;
      return pBar;
    }

    TZoomableScrollBar* AddZoomableBar(int Length)
    {
      TView* pOwner = SAdd(mpRoot.Object(), new TView(), 0, 0, 300, 200);
      TZoomableScrollBar* pBar = new TZoomableScrollBar(
        new TLinkedViewValue<int>(pOwner, TFunctionPtr<int>(&mModel, &TScrollModel::Position),
          TFunctionPtr<void, int>(&mModel, &TScrollModel::SetPosition)),
        new TConstLinkedViewValue<int>(pOwner, TFunctionPtr<int>(&mModel, &TScrollModel::Visible)),
        new TLinkedViewValue<int>(pOwner, TFunctionPtr<int>(&mModel, &TScrollModel::Total),
          TFunctionPtr<void, int>(&mModel, &TScrollModel::SetTotal)),
        TScrollBarBase::kHorizontal, 1);
      SAdd(pOwner, pBar, 0, 0, Length, 18);
      mpOwner = pOwner;
      return pBar;
    }

    // The model changed behind the values; the window refreshes them.
    void Refresh() { mpRoot->UpdateLinkedValues(); }

    TScrollModel mModel;
    TView* mpOwner = nullptr;
  };
}

TEST_F(TScrollBarTest, WholeContentFillsTheTrackAndHidesOnce)
{
  mModel.mTotal = 50;
  TScrollBar* pBar = AddBar(TScrollBarBase::kVertical, 100);
  EXPECT_EQ(pBar->Size(), TPointT<int>(18, 100));
  TScrollBarButtonBase* pThumb = pBar->ThumbView();
  EXPECT_EQ(pThumb->ThumbStart(), 0);
  EXPECT_EQ(pThumb->ThumbLength(), 100);
  pBar->SetScrollPosition(30);
  EXPECT_EQ(mModel.mPosition, 0);

  pBar->AddVisibilityChangedFunction(
    TFunctionPtr<void>(&mModel, &TScrollModel::CountVisibilityChange));
  pBar->SetAutoHide(true);
  EXPECT_TRUE(pBar->IsHidden());
  EXPECT_FALSE(pBar->ContainsPoint(5, 5));
  mModel.mTotal = 80;
  Refresh();
  pBar->SetAutoHide(true);
  EXPECT_EQ(mModel.mVisibilityChanges, 1);
  EXPECT_FALSE(Mouse(5, 50, 1) && TGuiEventTarget::SHasMouseCapture());

  mModel.mTotal = 500;
  Refresh();
  EXPECT_FALSE(pBar->IsHidden());
  EXPECT_EQ(mModel.mVisibilityChanges, 2);
}

TEST_F(TScrollBarTest, ThumbsKeepTheirMinimumLength)
{
  mModel.mTotal = 100000;
  TScrollBar* pBar = AddBar(TScrollBarBase::kVertical, 100);
  EXPECT_EQ(pBar->ThumbView()->RawThumbLength(), 0);
  EXPECT_EQ(pBar->ThumbView()->ThumbLength(), 12);
  mpRoot->RemoveSubview(mpOwner);
  TZoomableScrollBar* pZoomable = AddZoomableBar(200);
  EXPECT_EQ(pZoomable->ThumbView()->ThumbLength(), 40);
  EXPECT_EQ(pZoomable->ThumbView()->HandleLength(), 12);
}

TEST_F(TScrollBarTest, DragMovesByTotalOverTrackLength)
{
  TScrollBar* pBar = AddBar(TScrollBarBase::kVertical, 100);
  // T / L = 10 units per pixel.
  struct TCase
  {
    int mDistance;
    int mPosition;
  };
  for (const TCase& Case : { TCase { 20, 200 }, TCase { 7, 70 }, TCase { 500, 900 },
    TCase { -30, 0 } })
  {
    mModel.mPosition = 0;
    Refresh();
    Mouse(9, 5, 1);
    ASSERT_TRUE(pBar->ThumbView()->HasMouseCapture());
    Mouse(9, 5 + Case.mDistance, 0);
    EXPECT_EQ(mModel.mPosition, Case.mPosition) << Case.mDistance;
    Mouse(9, 5 + Case.mDistance, 4);
  }
  // A release after a drag does not page.
  EXPECT_EQ(mModel.mPosition, 0);
}

TEST_F(TScrollBarTest, ClicksBesideTheThumbPageOnTheRealRelease)
{
  mModel.mPosition = 450;
  TScrollBar* pBar = AddBar(TScrollBarBase::kVertical, 100);
  TScrollBarButtonBase* pThumb = pBar->ThumbView();
  // Room 88 over 900 units: the thumb covers 44 .. 55.
  ASSERT_EQ(pThumb->ThumbStart(), 44);
  ASSERT_EQ(pThumb->ThumbLength(), 12);
  struct TCase
  {
    int mY;
    int mPosition;
  };
  for (const TCase& Case : { TCase { 0, 450 }, TCase { 56, 450 }, TCase { 50, 450 },
    TCase { 57, 550 }, TCase { 1, 350 }, TCase { 99, 550 } })
  {
    mModel.mPosition = 450;
    Refresh();
    Mouse(9, Case.mY, 1);
    // The repeated releases while held do nothing.
    Mouse(9, Case.mY, 4, kMouseFlagAutoRepeat);
    EXPECT_EQ(mModel.mPosition, 450);
    Mouse(9, Case.mY, 4);
    EXPECT_EQ(mModel.mPosition, Case.mPosition) << Case.mY;
  }
}

TEST_F(TScrollBarTest, WheelStepsAndNotifiesAtTheEnds)
{
  TScrollBar* pBar = AddBar(TScrollBarBase::kHorizontal, 100);
  EXPECT_EQ(pBar->Size(), TPointT<int>(100, 18));
  pBar->SetStepSize(5);
  Mouse(50, 9, 11);
  EXPECT_EQ(mModel.mPosition, 5);
  Mouse(50, 9, 10);
  const int Writes = mModel.mPositionWrites;
  Mouse(50, 9, 10);
  EXPECT_EQ(mModel.mPosition, 0);
  EXPECT_EQ(mModel.mPositionWrites, Writes + 1);
  EXPECT_FALSE(Mouse(50, 9, 12));
}

TEST_F(TScrollBarTest, ZoomHandlesKeepTheVisibleLengthInRange)
{
  // The thumb is 40 long over 200 pixels, the end handle covers 28 .. 39.
  struct TCase
  {
    int mPress;
    int mDragTo;
    int mTotal;
    int mPosition;
  };
  for (const TCase& Case : {
    // The end handle far right shows everything, no more.
    TCase { 34, 400, 100, 0 },
    // Far left leaves at least one unit visible.
    TCase { 34, -200, 100000, 0 },
    // The start handle moved right up to the end keeps one unit.
    TCase { 3, 400, 100000, 99900 } })
  {
    mModel = TScrollModel();
    TZoomableScrollBar* pBar = AddZoomableBar(200);
    ASSERT_EQ(pBar->ThumbView()->ThumbLength(), 40);
    Mouse(Case.mPress, 9, 1);
    Mouse(Case.mDragTo, 9, 0);
    Mouse(Case.mDragTo, 9, 4);
    EXPECT_EQ(mModel.mTotal, Case.mTotal) << Case.mPress << " to " << Case.mDragTo;
    EXPECT_EQ(mModel.mPosition, Case.mPosition) << Case.mPress << " to " << Case.mDragTo;
    mpRoot->RemoveSubview(mpOwner);
  }
}

TEST_F(TScrollBarTest, DoubleClickShowsEverythingOrResets)
{
  TZoomableScrollBar* pBar = AddZoomableBar(200);
  mModel.mPosition = 0;
  Mouse(20, 9, 7);
  Mouse(20, 9, 4);
  EXPECT_EQ(mModel.mTotal, 100);
  EXPECT_EQ(mModel.mPosition, 0);

  pBar->SetResetFunction(TFunctionPtr<void>(&mModel, &TScrollModel::Reset));
  Mouse(20, 9, 7);
  Mouse(20, 9, 4);
  EXPECT_EQ(mModel.mResets, 1);
}

TEST_F(TScrollBarTest, ZeroTotalDoubleClickDoesNothing)
{
  mModel.mTotal = 0;
  TZoomableScrollBar* pBar = AddZoomableBar(200);
  Mouse(20, 9, 7);
  Mouse(20, 9, 4);
  EXPECT_EQ(mModel.mTotal, 0);
  EXPECT_EQ(mModel.mPosition, 0);
  pBar->SetVisibleLength(50);
  EXPECT_EQ(mModel.mTotal, 0);

  // A zoom that the owner answers with a total of 0 takes position 0.
  mModel.mTotal = 1000;
  mModel.mPosition = 300;
  Refresh();
  mModel.mVisible = 0;
  Refresh();
  pBar->SetVisibleLength(10);
  EXPECT_EQ(mModel.mTotal, 1000);
}

TEST_F(TScrollBarTest, ThumbLightsUnderThePointerAndDraws)
{
  TScrollBar* pBar = AddBar(TScrollBarBase::kVertical, 100);
  Mouse(9, 80, 0);
  EXPECT_TRUE(pBar->ThumbView()->IsHighlighted());
  Mouse(150, 150, 0);
  EXPECT_FALSE(pBar->ThumbView()->IsHighlighted());
  TPtr<GraphicsTest::TMemorySurface> pSurface = SSurface(18, 100);
  pBar->ThumbView()->Draw(pSurface);
  int Drawn = 0;
  for (int y = 0; y < 100; ++y)
  {
    Drawn += pSurface->ColorAtPixel(TPointT<int>(9, y)) != TColor(255, 0, 255);
  }
  EXPECT_EQ(Drawn, 12);
}
