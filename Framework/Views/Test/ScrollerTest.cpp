#include "Framework/Views/Test/ViewTestSupport.h"

#include "Framework/Application/Source/ApplicationEventQueue.h"
#include "Framework/Application/Source/TimerDispatcher.h"
#include "Framework/Views/Source/ScrollBar.h"
#include "Framework/Views/Source/Scroller.h"

namespace
{
  class TScrollerTest : public TViewTest
  {
  protected:
    void SetUp() override
    {
      TViewTest::SetUp();
      gCreateApplicationEventQueue();
      gCreateTimerDispatcher();
    }
    void TearDown() override
    {
      gDestroyTimerDispatcher();
      gDestroyApplicationEventQueue();
      TViewTest::TearDown();
    }

    // A scroller of the size with a content of the size.
    static TPtr<TScrollerView> SMake(int HorizontalMode, int VerticalMode,
      const TPointT<int>& Size, const TPointT<int>& ContentSize)
    {
      TPtr<TScrollerView> pScroller(new TScrollerView(0, HorizontalMode, 0, VerticalMode));
      TScrollableContentView* pContent = new TScrollableContentView();
      pContent->SetSize(ContentSize);
      pScroller->SetContentView(pContent);
      pScroller->SetSize(Size);
      return pScroller;
    }
  };
}

TEST_F(TScrollerTest, AutomaticBarsHideForFittingContent)
{
  TPtr<TScrollerView> pScroller = SMake(0, 0, TPointT<int>(100, 80), TPointT<int>(300, 50));
  // Too wide, not too high: only the horizontal bar shows.
  EXPECT_FALSE(pScroller->HorizontalScrollBar()->IsHidden());
  EXPECT_TRUE(pScroller->VerticalScrollBar()->IsHidden());
  EXPECT_FALSE(pScroller->CornerView()->IsVisible());
  EXPECT_EQ(pScroller->ClipperView()->Size(), TPointT<int>(100, 64));
  EXPECT_EQ(pScroller->HorizontalScrollBar()->Position(), TPointT<int>(0, 64));
  EXPECT_EQ(pScroller->HorizontalScrollBar()->Size(), TPointT<int>(100, 16));

  // Content that fits everywhere: no bar, no corner, the whole area.
  pScroller->ContentView()->SetSize(60, 50);
  EXPECT_TRUE(pScroller->HorizontalScrollBar()->IsHidden());
  EXPECT_FALSE(pScroller->CornerView()->IsVisible());
  EXPECT_EQ(pScroller->ClipperView()->Size(), TPointT<int>(100, 80));
  pScroller->SetHorizontalScrollPosition(30, false);
  EXPECT_EQ(pScroller->HorizontalScrollPosition(), 0);

  // Both bars shown: the corner fills the square between them.
  TPtr<TScrollerView> pBoth = SMake(1, 1, TPointT<int>(100, 80), TPointT<int>(300, 300));
  EXPECT_TRUE(pBoth->CornerView()->IsVisible());
  EXPECT_EQ(pBoth->CornerView()->Position(), TPointT<int>(84, 64));
  EXPECT_EQ(pBoth->ClipperView()->Size(), TPointT<int>(84, 64));
  EXPECT_EQ(pBoth->VerticalScrollBar()->Size(), TPointT<int>(16, 64));
}

TEST_F(TScrollerTest, PositionsClampAndFollowAShrinkingContent)
{
  TPtr<TScrollerView> pScroller = SMake(2, 1, TPointT<int>(100, 100), TPointT<int>(84, 400));
  TScrollableContentView* pContent = pScroller->ContentView();
  const std::pair<int, int> Cases[] = { { -5, 0 }, { 120, 120 }, { 1000, 300 } };
  for (const auto& Case : Cases)
  {
    pScroller->SetVerticalScrollPosition(Case.first, false);
    EXPECT_EQ(pScroller->VerticalScrollPosition(), Case.second) << Case.first;
    EXPECT_EQ(pContent->Position().Y(), -Case.second);
    EXPECT_EQ(pContent->ScrollPosition().Y(), Case.second);
  }
  EXPECT_EQ(pScroller->VerticalScrollBar()->ScrollPosition(), 300);
  // Scrolled to the end, the content shrinks: the end comes back.
  pContent->SetSize(84, 250);
  EXPECT_EQ(pScroller->VerticalScrollPosition(), 150);
  EXPECT_EQ(pContent->Position().Y(), -150);
  EXPECT_EQ(pContent->ScrollVerticallyBy(-40), -40);
  EXPECT_EQ(pContent->ScrollVerticallyBy(1000), 40);
  EXPECT_TRUE(pContent->CanScrollVertically(-1));
  EXPECT_FALSE(pContent->CanScrollVertically(1));
  EXPECT_FALSE(pContent->CanScrollVertically(0));
}

TEST_F(TScrollerTest, ANarrowScrollerHidesItsHorizontalBar)
{
  TPtr<TScrollerView> pScroller = SMake(1, 1, TPointT<int>(16, 80), TPointT<int>(300, 300));
  EXPECT_FALSE(pScroller->HorizontalScrollBar()->IsVisible());
  pScroller->SetSize(17, 80);
  EXPECT_TRUE(pScroller->HorizontalScrollBar()->IsVisible());
  EXPECT_EQ(pScroller->HorizontalScrollBar()->Size(), TPointT<int>(1, 16));
}

TEST_F(TScrollerTest, AContentWithoutSizeTakesTheClippersSize)
{
  TPtr<TScrollerView> pScroller = SMake(2, 0, TPointT<int>(90, 70), TPointT<int>(0, 0));
  EXPECT_EQ(pScroller->ContentView()->Size(), TPointT<int>(90, 70));
}

TEST_F(TScrollerTest, WheelRules)
{
  TPtr<TScrollerView> pScroller = SMake(2, 0, TPointT<int>(100, 100), TPointT<int>(100, 400));
  // One step is 5 % of the scroller's height.
  EXPECT_EQ(pScroller->ContentView()->WheelSteps().Y(), 5);
  // At the top: nothing moves, but the scrollable content keeps the wheel.
  EXPECT_TRUE(pScroller->OnMouseWheelUp(50, 50, 0));
  EXPECT_EQ(pScroller->VerticalScrollPosition(), 0);
  EXPECT_TRUE(pScroller->OnMouseWheelDown(50, 50, 0));
  EXPECT_EQ(pScroller->VerticalScrollPosition(), 5);
  // A vertical-only scroller leaves the sideways wheel alone.
  EXPECT_FALSE(pScroller->OnMouseWheelLeft(50, 50, 0));

  // Fitting content: the wheel is free for an outer view.
  TPtr<TScrollerView> pFitting = SMake(2, 0, TPointT<int>(100, 100), TPointT<int>(100, 60));
  EXPECT_FALSE(pFitting->OnMouseWheelDown(50, 50, 0));
  EXPECT_FALSE(pFitting->OnMouseWheelUp(50, 50, 0));

  // An inner scroller with content to scroll takes the wheel from the outer.
  TPtr<TScrollerView> pInner = SMake(2, 0, TPointT<int>(60, 60), TPointT<int>(60, 300));
  pScroller->ContentView()->AddSubview(pInner.Object());
  pInner->SetPosition(10, 10);
  EXPECT_EQ(pScroller->InnermostScrollerAt(30, 30), pInner.Object());
  EXPECT_EQ(pScroller->InnermostScrollerAt(90, 90), pScroller.Object());
  EXPECT_FALSE(pScroller->OnMouseWheelDown(30, 30, 0));
  EXPECT_EQ(pScroller->VerticalScrollPosition(), 5);
  EXPECT_TRUE(pScroller->OnMouseWheelDown(90, 90, 0));
  EXPECT_EQ(pScroller->VerticalScrollPosition(), 10);
}
