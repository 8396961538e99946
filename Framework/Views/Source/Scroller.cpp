/*
 * Shows a content view through a clipper that cuts it to the area beside the scroll bars. The
 * scroller stores a position for each axis, and one setter limits and snaps it, refreshes the bars
 * and puts the content at the negative position. The bars see the scroller through linked values
 * built on its getters, so a change of size or position has to be followed by a refresh. A new
 * size passes through clipper, zoom, content and bars in that order before the new visible area is
 * reported. The last part finds the innermost list or scroller under a point.
 */
#include "Framework/Views/Source/Scroller.h"

#include "Framework/Document/Source/LinkedViewValue.h"
#include "Framework/Views/Source/BackgroundView.h"
#include "Framework/Views/Source/ListView.h"
#include "Framework/Views/Source/ScrollBar.h"

#include <algorithm>
#include <cmath>

namespace
{
  // A line step is a twentieth of the length; a page of three quarters leaves a quarter of the old
  // view in sight.
  const float kLineStepFraction = 0.05f;
  const float kPageStepFraction = 0.75f;

  int gRoundHalfAway(double Value)
  {
    return (int)(Value >= 0.0 ? Value + 0.5 : Value - 0.5);
  }
}

// -- content ------------------------------------------------------------------

TScrollableContentView::TScrollableContentView()
{
  SetSpeed(1.0f);
}

// The content sits in the clipper and the clipper in the scroller, hence two levels up. The result
// is null outside a scroller.
TScrollerView* TScrollableContentView::Scroller() const
{
  return Parent() ? dynamic_cast<TScrollerView*>(Parent()->Parent()) : nullptr;
}

TRectT<int> TScrollableContentView::ScrollerVisibleRect() const
{
  const TView* pClipper = Parent();
  if (!pClipper || pClipper->Width() <= 0 || pClipper->Height() <= 0)
  {
    return TRectT<int>();
  }
  return pClipper->AbsoluteRect();
}

// Inside a scroller only the visible part takes the point; what the clipper cuts off must not
// catch the mouse. The right and bottom edges count as outside.
bool TScrollableContentView::ContainsPoint(int X, int Y) const
{
  if (!TSlideableView::ContainsPoint(X, Y))
  {
    return false;
  }
  const TScrollerView* pScroller = Scroller();
  if (!pScroller)
  {
    return true;
  }
  const TRectT<int>& Visible = pScroller->VisibleRect();
  return X >= Visible.Left() && X < Visible.Right() && Y >= Visible.Top() &&
    Y < Visible.Bottom();
}

// A slide reports its steps here; a jump in SetAxisScrollPosition calls the same two hooks itself.
void TScrollableContentView::OnSlidePositionChanged(bool XChanged, bool YChanged)
{
  if (XChanged)
  {
    OnHorizontalScrollPositionChanged();
  }
  if (YChanged)
  {
    OnVerticalScrollPositionChanged();
  }
}

bool TScrollableContentView::NeedsScrolling() const
{
  const TRectT<int> Visible = ScrollerVisibleRect();
  return Width() > Visible.Width() || Height() > Visible.Height();
}

// Judged by the slide's target, so a running animation counts as finished. With content 500 and
// 200 visible the range is 0 to 300: at 300 a positive Delta fails and a negative one passes.
bool TScrollableContentView::CanScrollHorizontally(int Delta) const
{
  TScrollerView* pScroller = Scroller();
  if (!pScroller || Delta == 0)
  {
    return false;
  }
  const int Position = ScrollPosition().X();
  if (Delta < 0)
  {
    return Position > 0;
  }
  return Position < std::max(0, pScroller->ContentWidth() - pScroller->VisibleWidth());
}

bool TScrollableContentView::CanScrollVertically(int Delta) const
{
  TScrollerView* pScroller = Scroller();
  if (!pScroller || Delta == 0)
  {
    return false;
  }
  const int Position = ScrollPosition().Y();
  if (Delta < 0)
  {
    return Position > 0;
  }
  return Position < std::max(0, pScroller->ContentHeight() - pScroller->VisibleHeight());
}

// Returns the distance really gained, which clamping and snapping can make differ from Delta: 290
// plus 20 in a range ending at 300 returns 10.
int TScrollableContentView::ScrollHorizontallyBy(int Delta)
{
  TScrollerView* pScroller = Scroller();
  if (!pScroller)
  {
    return 0;
  }
  const int Before = pScroller->HorizontalScrollPosition();
  pScroller->SetHorizontalScrollPosition(Before + Delta, false);
  return pScroller->HorizontalScrollPosition() - Before;
}

int TScrollableContentView::ScrollVerticallyBy(int Delta)
{
  TScrollerView* pScroller = Scroller();
  if (!pScroller)
  {
    return 0;
  }
  const int Before = pScroller->VerticalScrollPosition();
  pScroller->SetVerticalScrollPosition(Before + Delta, false);
  return pScroller->VerticalScrollPosition() - Before;
}

void TScrollableContentView::ScrollTo(const TPointT<int>& Position)
{
  TScrollerView* pScroller = Scroller();
  if (!pScroller)
  {
    return;
  }
  // Only a content faster than 1 would animate; the system's never is.
  const bool Animated = Speed() > 1.0f;
  pScroller->SetHorizontalScrollPosition(Position.X(), Animated);
  pScroller->SetVerticalScrollPosition(Position.Y(), Animated);
}

// Without a bar on an axis the step comes from the content's own length; without a scroller it is
// 1.
TPointT<int> TScrollableContentView::WheelSteps() const
{
  TScrollerView* pScroller = Scroller();
  if (!pScroller)
  {
    return TPointT<int>(1, 1);
  }
  const TScrollBarBase* pHorizontal = pScroller->HorizontalScrollBar();
  const TScrollBarBase* pVertical = pScroller->VerticalScrollBar();
  return TPointT<int>(pHorizontal ? pHorizontal->StepSize() : TScrollerView::SScrollStep(Width()),
    pVertical ? pVertical->StepSize() : TScrollerView::SScrollStep(Height()));
}

TPointT<int> TScrollableContentView::ScrollPosition() const
{
  const TPointT<int> Position = SlideTarget();
  return TPointT<int>(-Position.X(), -Position.Y());
}

// -- clipper ------------------------------------------------------------------

TScrollerContentClipperView::TScrollerContentClipperView(TScrollerView* pScroller)
  : mpScroller(pScroller)
{
  mpBackgroundView = TPtr<TBackgroundView>(new TBackgroundView(TBackgroundView::kBodyPanel));
  AddSubview(mpBackgroundView.Object());
}

void TScrollerContentClipperView::Resized()
{
  mpBackgroundView->SetSize(Size());
}

// The content is a child of the clipper, so its changes are passed on to the scroller from here.
// The background is a child too; the scroller ignores it by comparing pointers.
void TScrollerContentClipperView::OnSubviewResized(TView* pChild)
{
  if (TScrollerView* pScroller = mpScroller.Object())
  {
    pScroller->OnSubviewResized(pChild);
  }
}

void TScrollerContentClipperView::OnSubviewMoved(TView* pChild)
{
  if (TScrollerView* pScroller = mpScroller.Object())
  {
    pScroller->OnSubviewMoved(pChild);
  }
}

// -- scroller -----------------------------------------------------------------

TScrollerView::TScrollerView(int HorizontalZoomable, int HorizontalBarMode,
  int VerticalZoomable, int VerticalBarMode)
  : mHorizontalZoomable(HorizontalZoomable), mHorizontalBarMode(HorizontalBarMode),
    mHorizontalZoomMode(0), mVerticalZoomable(VerticalZoomable),
    mVerticalBarMode(VerticalBarMode), mVerticalZoomMode(0), mHorizontalScrollPosition(0),
    mVerticalScrollPosition(0), mLastWidth(-1), mLastHeight(-1), mWheelScrolls(true),
    mPlainWheelScrollsVertically(false), mWheelZooms(false), mHorizontalStep(1),
    mVerticalStep(1), mScrollBarGap(0)
{
  // Made first (added after the bars): the bars read its size at once.
  mpClipperView = TPtr<TView>(new TScrollerContentClipperView(this));
  // Mode 2 makes no bar, mode 0 one that hides when the content fits, and other modes one that
  // stays.
  if (HorizontalBarMode != 2)
  {
    mpHorizontalScrollBar = CreateBar(true, HorizontalZoomable, HorizontalBarMode);
  }
  if (VerticalBarMode != 2)
  {
    mpVerticalScrollBar = CreateBar(false, VerticalZoomable, VerticalBarMode);
  }
  AddSubview(mpClipperView.Object());
  mpCornerView = TPtr<TView>(new TBackgroundView(TBackgroundView::kMainPanel));
  mpCornerView->SetSize(kScrollBarThickness, kScrollBarThickness);
  AddSubview(mpCornerView.Object());
  mpCornerView->SetVisible(IsBarShown(mpHorizontalScrollBar) && IsBarShown(mpVerticalScrollBar));
}

TScrollerView::~TScrollerView()
{
  // The bars go first, as their values read the clipper and the content.
  mpVerticalScrollBar = TPtr<TScrollBarBase>();
  mpHorizontalScrollBar = TPtr<TScrollBarBase>();
  mpCornerView = TPtr<TView>();
  mpContentView = TPtr<TView>();
  mpClipperView = TPtr<TView>();
}

// The bar holds its values weakly, so mBarValues keeps them, and RefreshBars reaches them there.
// Only a zoomable bar gets a writable content length; the plain one can read it but not change it.
TScrollBarBase* TScrollerView::CreateBar(bool Horizontal, int Zoomable, int BarMode)
{
  TLinkedViewValue<int>* pPosition = new TLinkedViewValue<int>(this,
    TFunctionPtr<int>(this, Horizontal ? &TScrollerView::HorizontalScrollPosition
      : &TScrollerView::VerticalScrollPosition),
    TFunctionPtr<void, int>(this, Horizontal ? &TScrollerView::SetHorizontalPositionFromBar
      : &TScrollerView::SetVerticalPositionFromBar));
  TConstLinkedViewValue<int>* pVisible = new TConstLinkedViewValue<int>(this,
    TFunctionPtr<int>(this, Horizontal ? &TScrollerView::VisibleWidth
      : &TScrollerView::VisibleHeight));
  const TFunctionPtr<int> ContentGetter(this, Horizontal ? &TScrollerView::ContentWidth
    : &TScrollerView::ContentHeight);
  const int Orientation = Horizontal ? TScrollBarBase::kHorizontal : TScrollBarBase::kVertical;
  TScrollBarBase* pBar = nullptr;
  if (Zoomable == 1)
  {
    TLinkedViewValue<int>* pContent = new TLinkedViewValue<int>(this, ContentGetter,
      TFunctionPtr<void, int>(this, Horizontal ? &TScrollerView::SetContentWidth
        : &TScrollerView::SetContentHeight));
    mBarValues.Append(pContent);
    TZoomableScrollBar* pZoomable =
      new TZoomableScrollBar(pPosition, pVisible, pContent, Orientation,
        TBackgroundView::kMainPanel);
    pZoomable->SetResetFunction(TFunctionPtr<void>(this,
      Horizontal ? &TScrollerView::FitContentHorizontally : &TScrollerView::FitContentVertically));
    pBar = pZoomable;
  }
  else
  {
    TConstLinkedViewValue<int>* pContent = new TConstLinkedViewValue<int>(this, ContentGetter);
    mBarValues.Append(pContent);
    pBar = new TScrollBar(pPosition, pVisible, pContent, Orientation,
      TBackgroundView::kNoBackground);
  }
  mBarValues.Append(pPosition);
  mBarValues.Append(pVisible);
  // Set before the visibility function is added: the bar may hide at once, and the function would
  // then use a corner view that does not exist yet.
  pBar->SetAutoHide(BarMode == 0);
  pBar->AddVisibilityChangedFunction(
    TFunctionPtr<void>(this, &TScrollerView::OnScrollBarVisibilityChanged));
  pBar->SetPageStepFraction(kPageStepFraction);
  AddSubview(pBar);
  return pBar;
}

// Goes by the bar's auto-hide state, not by SetVisible, which LayoutScrollBars uses to drop a bar
// that has too little room.
bool TScrollerView::IsBarShown(const TScrollBarBase* pBar) const
{
  return pBar && !pBar->IsHidden();
}

// Has the values read their getters again. Needed after a position or size has changed, or the
// bars would go on showing the old state.
void TScrollerView::RefreshBars()
{
  for (int i = 0; i < mBarValues.Size(); ++i)
  {
    mBarValues[i]->UpdateFromModel();
  }
}

// A null pView just takes the old content out. Both axes start again at 0, and with no area yet
// the layout waits for Resized.
void TScrollerView::SetContentView(TScrollableContentView* pView)
{
  if (mpContentView)
  {
    mpClipperView->RemoveSubview(mpContentView.Object());
  }
  mpContentView = pView;
  if (pView)
  {
    mpClipperView->AddSubview(pView);
  }
  mHorizontalScrollPosition = 0;
  mVerticalScrollPosition = 0;
  if (Width() > 0 && Height() > 0)
  {
    Resized();
  }
}

TScrollableContentView* TScrollerView::ContentView() const
{
  return static_cast<TScrollableContentView*>(mpContentView.Object());
}

void TScrollerView::SetBackgroundType(int Type)
{
  static_cast<TScrollerContentClipperView*>(mpClipperView.Object())->BackgroundView()->SetType(
    Type);
}

int TScrollerView::SScrollStep(int Length)
{
  return std::max(1, (int)(Length * kLineStepFraction));
}

int TScrollerView::VisibleWidth()
{
  return mpClipperView->Width();
}

int TScrollerView::VisibleHeight()
{
  return mpClipperView->Height();
}

int TScrollerView::ContentWidth()
{
  return mpContentView ? mpContentView->Width() : 0;
}

int TScrollerView::ContentHeight()
{
  return mpContentView ? mpContentView->Height() : 0;
}

// Rounds to the nearest multiple of Step, but lets the end be reached even when the maximum is no
// multiple. With step 10 and a maximum of 103, 37 becomes 40, while 97 becomes 100 and then, less
// than half a step away, 103. Steps below 2 only clamp.
int TScrollerView::SnapScrollPosition(int Position, int Step, int ContentLength,
  int VisibleLength)
{
  const int Max = std::max(0, ContentLength - VisibleLength);
  if (Step < 2)
  {
    return std::clamp(Position, 0, Max);
  }
  int Snapped = Position;
  if (Position != 0 && Position < Max)
  {
    Snapped = ((Position + Step / 2) / Step) * Step;
    if (std::abs(Max - Snapped) < Step / 2.0)
    {
      Snapped = Max;
    }
  }
  return std::clamp(Snapped, 0, Max);
}

void TScrollerView::SetHorizontalScrollPosition(int Position, bool Animated)
{
  SetAxisScrollPosition(false, Position, Animated);
}

void TScrollerView::SetVerticalScrollPosition(int Position, bool Animated)
{
  SetAxisScrollPosition(true, Position, Animated);
}

// The stored position is final, and the bars have been refreshed, before the content moves. With
// Animated the content follows later and its hooks come through OnSlidePositionChanged. Content
// already in place is neither moved nor told.
void TScrollerView::SetAxisScrollPosition(bool Vertical, int Position, bool Animated)
{
  const int Content = Vertical ? ContentHeight() : ContentWidth();
  const int Visible = Vertical ? VisibleHeight() : VisibleWidth();
  int& Stored = Vertical ? mVerticalScrollPosition : mHorizontalScrollPosition;
  Stored = std::clamp(Position, 0, std::max(0, Content - Visible));
  const int Snapped = SnapScrollPosition(Stored, Vertical ? mVerticalStep : mHorizontalStep,
    Content, Visible);
  Stored = Snapped;
  RefreshBars();
  TScrollableContentView* pContent = ContentView();
  if (!pContent || (Vertical ? pContent->Position().Y() : pContent->Position().X()) == -Snapped)
  {
    return;
  }
  const TPointT<int> Target = Vertical ? TPointT<int>(pContent->Position().X(), -Snapped)
    : TPointT<int>(-Snapped, pContent->Position().Y());
  if (Animated)
  {
    pContent->SlideTo(Target);
    return;
  }
  // A slide still running would carry the content away from the position set next.
  pContent->StopSlide();
  pContent->SetPosition(Target);
  if (Vertical)
  {
    pContent->OnVerticalScrollPositionChanged();
  }
  else
  {
    pContent->OnHorizontalScrollPositionChanged();
  }
}

// The width is kept between the visible width and the content's maximum, and the visible width
// wins if the maximum is smaller: 300 visible and a maximum of 200 give 300. ConstrainSize may
// change it again, so a zooming bar can get another width than it asked for.
void TScrollerView::SetContentWidth(int Width)
{
  TScrollableContentView* pContent = ContentView();
  if (!pContent)
  {
    return;
  }
  const int Visible = VisibleWidth();
  Width = std::clamp(Width, Visible, std::max(pContent->MaximumSize().X(), Visible));
  pContent->SetSize(pContent->ConstrainSize(TPointT<int>(Width, pContent->Height())));
  pContent->OnContentWidthChanged();
  RefreshBars();
}

void TScrollerView::SetContentHeight(int Height)
{
  TScrollableContentView* pContent = ContentView();
  if (!pContent)
  {
    return;
  }
  const int Visible = VisibleHeight();
  Height = std::clamp(Height, Visible, std::max(pContent->MaximumSize().Y(), Visible));
  pContent->SetSize(pContent->ConstrainSize(TPointT<int>(pContent->Width(), Height)));
  pContent->OnContentHeightChanged();
  RefreshBars();
}

// A double click on a zoomable bar's thumb ends up here. In zoom mode 0 the content is set to the
// visible width; other modes leave the fitting to OnFitHorizontally.
void TScrollerView::FitContentHorizontally()
{
  SetHorizontalScrollPosition(0, false);
  if (mHorizontalZoomMode == 0)
  {
    SetContentWidth(VisibleWidth());
  }
  else
  {
    OnFitHorizontally(ContentWidth());
  }
}

void TScrollerView::FitContentVertically()
{
  SetVerticalScrollPosition(0, false);
  if (mVerticalZoomMode == 0)
  {
    SetContentHeight(VisibleHeight());
  }
  else
  {
    OnFitVertically(ContentHeight());
  }
}

void TScrollerView::LayoutClipper()
{
  const int W = Width();
  const int H = Height();
  if (W <= 0 || H <= 0)
  {
    return;
  }
  const bool Horizontal = IsBarShown(mpHorizontalScrollBar);
  const bool Vertical = IsBarShown(mpVerticalScrollBar);
  // Each bar that is shown costs the clipper this much: the vertical one in width, the horizontal
  // one in height.
  const int Inset = mScrollBarGap + kScrollBarThickness;
  TPointT<int> Size(W, H);
  if (Vertical)
  {
    Size = TPointT<int>(W - Inset, Horizontal ? H - Inset : H);
  }
  else if (Horizontal)
  {
    Size = TPointT<int>(W, H - Inset);
  }
  if (Size.X() < 1 || Size.Y() < 1)
  {
    // The clipper keeps its former size here, so VisibleWidth and VisibleHeight go on returning
    // the former values.
    mpClipperView->SetVisible(false);
  }
  else
  {
    mpClipperView->SetVisible(true);
    mpClipperView->SetSize(Size);
  }
  UpdateScrollBarSteps();
}

void TScrollerView::UpdateScrollBarSteps()
{
  // A snap step on either axis leaves the step sizes of both bars as they are.
  if (mHorizontalStep != 1 || mVerticalStep != 1)
  {
    return;
  }
  if (mpHorizontalScrollBar)
  {
    mpHorizontalScrollBar->SetStepSize(SScrollStep(Width()));
  }
  if (mpVerticalScrollBar)
  {
    mpVerticalScrollBar->SetStepSize(SScrollStep(Height()));
  }
}

void TScrollerView::LayoutScrollBars()
{
  const int W = Width();
  const int H = Height();
  if (W <= 0 || H <= 0)
  {
    return;
  }
  // Shorter content or a larger clipper can leave empty space at the end, so the position is
  // pulled back: content 400, visible 300 and position 200 give 100.
  if (ContentWidth() < mHorizontalScrollPosition + VisibleWidth())
  {
    SetHorizontalScrollPosition(std::max(0, ContentWidth() - VisibleWidth()), false);
  }
  if (ContentHeight() < mVerticalScrollPosition + VisibleHeight())
  {
    SetVerticalScrollPosition(std::max(0, ContentHeight() - VisibleHeight()), false);
  }
  const int T = kScrollBarThickness;
  if (mpHorizontalScrollBar)
  {
    mpHorizontalScrollBar->SetVisible(true);
    mpHorizontalScrollBar->SetPosition(0, H - T);
    if (!IsBarShown(mpVerticalScrollBar))
    {
      mpHorizontalScrollBar->SetSize(W, T);
    }
    else
    {
      // With both bars shown each stops short of the corner; in a scroller narrower than 17 pixels
      // the horizontal one is dropped.
      mpHorizontalScrollBar->SetSize(W - T, T);
      if (W < 17)
      {
        mpHorizontalScrollBar->SetVisible(false);
      }
    }
  }
  if (mpVerticalScrollBar)
  {
    mpVerticalScrollBar->SetVisible(true);
    mpVerticalScrollBar->SetPosition(W - T, 0);
    if (!IsBarShown(mpHorizontalScrollBar))
    {
      mpVerticalScrollBar->SetSize(T, H);
    }
    else
    {
      mpVerticalScrollBar->SetSize(T, H - T);
      if (H < 17)
      {
        mpVerticalScrollBar->SetVisible(false);
      }
    }
  }
  UpdateScrollBarSteps();
  mpCornerView->SetPosition(W - T, H - T);
  // New lengths can make an auto-hiding bar flip, which calls OnScrollBarVisibilityChanged and
  // runs this layout again from within.
  RefreshBars();
}

void TScrollerView::SizeContent()
{
  TScrollableContentView* pContent = ContentView();
  if (!pContent)
  {
    return;
  }
  TPointT<int> Size = pContent->Size();
  // One missing dimension is enough to take both from the clipper: content of 0 by 500 in a
  // clipper of 300 by 200 starts as 300 by 200.
  if (Size.X() <= 0 || Size.Y() <= 0)
  {
    Size = mpClipperView->Size();
  }
  pContent->SetSize(pContent->ConstrainSize(Size));
}

// Before has to be copied from the clipper ahead of the layout. A layout that leaves position and
// size as they were reports nothing; otherwise the content hears first, then the function.
void TScrollerView::NotifyVisibleRectChange(const TRectT<int>& Before)
{
  const TRectT<int>& After = mpClipperView->VisibleRect();
  if (After.Left() == Before.Left() && After.Top() == Before.Top() &&
    After.Width() == Before.Width() && After.Height() == Before.Height())
  {
    return;
  }
  const TRectT<int> Area = VisibleArea();
  if (TScrollableContentView* pContent = ContentView())
  {
    pContent->OnVisibleAreaChanged(Area);
  }
  mVisibleAreaChangedFunction();
}

void TScrollerView::Resized()
{
  const TRectT<int> Before = mpClipperView->VisibleRect();
  LayoutClipper();
  const int W = Width();
  const int H = Height();
  // Zoomable content scales with the scroller: from 400 to 600 the ratio is 1.5, and content of
  // 800 asks for 1200. The first layout has no earlier width to compare with and skips this.
  if (mHorizontalZoomable == 1 && mLastWidth > 0 && mHorizontalZoomMode == 0 && W != mLastWidth)
  {
    const double Ratio = (double)W / mLastWidth;
    SetHorizontalScrollPosition(gRoundHalfAway(mHorizontalScrollPosition * Ratio), false);
    SetContentWidth(gRoundHalfAway(ContentWidth() * Ratio));
  }
  if (mVerticalZoomable == 1 && mLastHeight > 0 && mVerticalZoomMode == 0 && H != mLastHeight)
  {
    const double Ratio = (double)H / mLastHeight;
    SetVerticalScrollPosition(gRoundHalfAway(mVerticalScrollPosition * Ratio), false);
    SetContentHeight(gRoundHalfAway(ContentHeight() * Ratio));
  }
  mLastWidth = W;
  mLastHeight = H;
  // The content needs its size before the bars are laid out, since that step limits the positions
  // by it.
  SizeContent();
  LayoutScrollBars();
  NotifyVisibleRectChange(Before);
}

void TScrollerView::OnSubviewResized(TView* pChild)
{
  if (pChild && pChild == mpContentView.Object())
  {
    RefreshBars();
    LayoutScrollBars();
  }
}

void TScrollerView::OnSubviewMoved(TView* pChild)
{
  if (pChild && pChild == mpContentView.Object())
  {
    mContentMovedFunction(pChild);
  }
}

// A bar that comes or goes changes the room for the clipper, so the layout, the content's
// constraint and the visible area all follow. The corner is shown only while both bars are.
void TScrollerView::OnScrollBarVisibilityChanged()
{
  const TRectT<int> Before = mpClipperView->VisibleRect();
  LayoutClipper();
  LayoutScrollBars();
  if (TScrollableContentView* pContent = ContentView())
  {
    pContent->SetSize(pContent->ConstrainSize(pContent->Size()));
    pContent->OnScrollBarsChanged();
  }
  NotifyVisibleRectChange(Before);
  mpCornerView->SetVisible(IsBarShown(mpHorizontalScrollBar) && IsBarShown(mpVerticalScrollBar));
}

// -- wheel --------------------------------------------------------------------

bool TScrollerView::WheelBlockedByInnerView(int X, int Y)
{
  TScrollerView* pInner = InnermostScrollerAt(X, Y);
  if (pInner && pInner != this && pInner->mWheelScrolls && pInner->ContentView() &&
    pInner->ContentView()->NeedsScrolling())
  {
    return true;
  }
  return false;
}

// Also true at the end of the range, as long as the content could move the other way: in a range
// of 0 to 300, a step of 20 from 300 moves nothing but counts as handled. Content that fits gives
// false. Callers must have checked that there is content.
bool TScrollerView::WheelScroll(bool Vertical, int Delta)
{
  TScrollableContentView* pContent = ContentView();
  const bool CanMove = Vertical ? pContent->CanScrollVertically(Delta)
    : pContent->CanScrollHorizontally(Delta);
  if (CanMove)
  {
    if (Vertical)
    {
      pContent->ScrollVerticallyBy(Delta);
    }
    else
    {
      pContent->ScrollHorizontallyBy(Delta);
    }
    return true;
  }
  return Vertical ? pContent->CanScrollVertically(-Delta)
    : pContent->CanScrollHorizontally(-Delta);
}

bool TScrollerView::OnMouseWheelUp(int X, int Y, int Flags)
{
  return WheelUpOrDown(X, Y, Flags, -1);
}

bool TScrollerView::OnMouseWheelDown(int X, int Y, int Flags)
{
  return WheelUpOrDown(X, Y, Flags, 1);
}

bool TScrollerView::OnMouseWheelLeft(int X, int Y, int Flags)
{
  return WheelSideways(X, Y, Flags, -1);
}

bool TScrollerView::OnMouseWheelRight(int X, int Y, int Flags)
{
  return WheelSideways(X, Y, Flags, 1);
}

bool TScrollerView::WheelUpOrDown(int X, int Y, int Flags, int Sign)
{
  if (!ContentView() || WheelBlockedByInnerView(X, Y) || !mWheelScrolls)
  {
    return false;
  }
  // A list that can scroll scrolls itself.
  const TListView* pList = InnermostListViewAt(X, Y);
  if (pList && pList->NumberOfItems() > pList->NumberOfVisibleRows())
  {
    return false;
  }
  const bool Alt = (Flags & kMouseFlagAlt) != 0;
  // A single bar decides the axis by itself, even while it is hidden. With both, a plain wheel
  // scrolls horizontally and Alt vertically, unless mPlainWheelScrollsVertically swaps them. With
  // no bar the axis is horizontal.
  const bool Vertical = mpVerticalScrollBar &&
    (!mpHorizontalScrollBar || (mPlainWheelScrollsVertically ? !Alt : Alt));
  const TPointT<int> Steps = ContentView()->WheelSteps();
  return WheelScroll(Vertical, Sign * (Vertical ? Steps.Y() : Steps.X()));
}

// With both bars the plain sideways wheel scrolls vertically and Alt horizontally, whatever
// mPlainWheelScrollsVertically says. With only a vertical bar, or none, the wheel is refused.
bool TScrollerView::WheelSideways(int X, int Y, int Flags, int Sign)
{
  if (!mWheelScrolls || !ContentView() || WheelBlockedByInnerView(X, Y))
  {
    return false;
  }
  const TPointT<int> Steps = ContentView()->WheelSteps();
  if (mpVerticalScrollBar && !mpHorizontalScrollBar)
  {
    return false;
  }
  if (mpVerticalScrollBar && mpHorizontalScrollBar && !(Flags & kMouseFlagAlt))
  {
    return WheelScroll(true, Sign * Steps.Y());
  }
  return mpHorizontalScrollBar && WheelScroll(false, Sign * Steps.X());
}

// -- lookup -------------------------------------------------------------------

namespace
{
  // The deepest view of the class under the point: the first hit subview
  // from the last is searched, the view itself comes last.
  template <class T>
  T* gInnermostViewAt(TView* pView, int X, int Y)
  {
    const TList<TPtr<TView> >& Subviews = pView->Subviews();
    for (int i = Subviews.Size() - 1; i >= 0; --i)
    {
      TView* pChild = Subviews[i].Object();
      if (pChild->IsVisible() && pChild->ContainsPoint(X, Y))
      {
        if (T* pFound = gInnermostViewAt<T>(pChild, X, Y))
        {
          return pFound;
        }
        // If the hit child holds no match, the siblings beneath it are not tried, and this view
        // itself is the last candidate.
        break;
      }
    }
    T* pSelf = dynamic_cast<T*>(pView);
    // Children were tested before the descent; this test matters for the view the search began
    // with.
    return pSelf && pView->ContainsPoint(X, Y) ? pSelf : nullptr;
  }
}

TListView* TView::InnermostListViewAt(int X, int Y)
{
  return gInnermostViewAt<TListView>(this, X, Y);
}

TScrollerView* TView::InnermostScrollerAt(int X, int Y)
{
  return gInnermostViewAt<TScrollerView>(this, X, Y);
}
