#pragma once

#include "Framework/CoreTypes/Source/FunctionPtr.h"
#include "Framework/CoreTypes/Source/Pointer.h"
#include "Framework/CoreTypes/Source/WeakPtr.h"
#include "Framework/Views/Source/SlideableView.h"
#include "Framework/Views/Source/View.h"

class TBackgroundView;
class TLinkedViewValueBase;
class TScrollBarBase;
class TScrollerView;

// The content of a scroller: scrolling moves it to negative offsets inside
// the scroller's clipper. Its hooks hear of scrolling, resizing and the
// visible area.
class TScrollableContentView : public TSlideableView
{
public:
  TScrollableContentView();

  virtual TPointT<int> ConstrainSize(const TPointT<int>& Size) { return Size; }
  virtual TPointT<int> MaximumSize() const { return TPointT<int>(8388608, 8388608); }
  virtual void OnHorizontalScrollPositionChanged() { }
  virtual void OnVerticalScrollPositionChanged() { }
  virtual void OnContentWidthChanged() { }
  virtual void OnContentHeightChanged() { }
  virtual void OnScrollBarsChanged() { }
  virtual void OnVisibleAreaChanged(const TRectT<int>& Area) { }

  bool ContainsPoint(int X, int Y) const override;
  void OnSlidePositionChanged(bool XChanged, bool YChanged) override;

  // The parent of the parent (the clipper's scroller).
  TScrollerView* Scroller() const;
  // The clipper's frame in window coordinates; empty without a size.
  TRectT<int> ScrollerVisibleRect() const;
  bool NeedsScrolling() const;
  bool CanScrollHorizontally(int Delta) const;
  bool CanScrollVertically(int Delta) const;
  // Without animation; how far the position really moved.
  int ScrollHorizontallyBy(int Delta);
  int ScrollVerticallyBy(int Delta);
  void ScrollTo(const TPointT<int>& Position);
  // The horizontal and vertical line steps.
  TPointT<int> WheelSteps() const;
  // The offsets, from the slide target while a slide runs.
  TPointT<int> ScrollPosition() const;
};

// Cuts the content to the visible rectangle; a background view behind it.
class TScrollerContentClipperView : public TView
{
public:
  explicit TScrollerContentClipperView(TScrollerView* pScroller);

  TBackgroundView* BackgroundView() const { return mpBackgroundView; }

  void Resized() override;
  void OnSubviewResized(TView* pChild) override;
  void OnSubviewMoved(TView* pChild) override;

private:
  TWeakPtr<TScrollerView> mpScroller;
  TPtr<TBackgroundView> mpBackgroundView;
};

// Shows a part of a larger content view with up to two scroll bars and the
// wheel. Bar modes: 0 automatic (hidden while everything is visible), 1
// always shown, 2 no bar.
class TScrollerView : public TView
{
public:
  enum { kScrollBarThickness = 16 };

  TScrollerView(int HorizontalZoomable, int HorizontalBarMode, int VerticalZoomable,
    int VerticalBarMode);
  ~TScrollerView() override;

  void SetContentView(TScrollableContentView* pView);
  TScrollableContentView* ContentView() const;
  TView* ClipperView() const { return mpClipperView; }
  TView* CornerView() const { return mpCornerView; }
  TScrollBarBase* HorizontalScrollBar() const { return mpHorizontalScrollBar; }
  TScrollBarBase* VerticalScrollBar() const { return mpVerticalScrollBar; }
  void SetBackgroundType(int Type);

  virtual int HorizontalScrollPosition() { return mHorizontalScrollPosition; }
  virtual void SetHorizontalScrollPosition(int Position, bool Animated);
  virtual int VisibleWidth();
  virtual void OnFitHorizontally(int ContentWidth) { }
  virtual int ContentWidth();
  virtual void SetContentWidth(int Width);
  virtual void FitContentHorizontally();
  virtual int VerticalScrollPosition() { return mVerticalScrollPosition; }
  virtual void SetVerticalScrollPosition(int Position, bool Animated);
  virtual int VisibleHeight();
  virtual void OnFitVertically(int ContentHeight) { }
  virtual int ContentHeight();
  virtual void SetContentHeight(int Height);
  virtual void FitContentVertically();
  virtual int SnapScrollPosition(int Position, int Step, int ContentLength, int VisibleLength);
  virtual TRectT<int> VisibleArea() { return TRectT<int>(); }

  // max(1, truncate(Length × 0.05)).
  static int SScrollStep(int Length);

  void SetVisibleAreaChangedFunction(const TFunctionPtr<void>& Function)
  {
    mVisibleAreaChangedFunction = Function;
  }
  void SetContentMovedFunction(const TFunctionPtr<void, TView*>& Function)
  {
    mContentMovedFunction = Function;
  }

  bool OnMouseWheelUp(int X, int Y, int Flags) override;
  bool OnMouseWheelDown(int X, int Y, int Flags) override;
  bool OnMouseWheelLeft(int X, int Y, int Flags) override;
  bool OnMouseWheelRight(int X, int Y, int Flags) override;
  void Resized() override;
  void OnSubviewResized(TView* pChild) override;
  void OnSubviewMoved(TView* pChild) override;

  void LayoutClipper();
  void LayoutScrollBars();
  void UpdateScrollBarSteps();
  void OnScrollBarVisibilityChanged();

private:
  void SetVerticalPositionFromBar(int Position) { SetVerticalScrollPosition(Position, false); }
  void SetHorizontalPositionFromBar(int Position)
  {
    SetHorizontalScrollPosition(Position, false);
  }
  TScrollBarBase* CreateBar(bool Horizontal, int Zoomable, int BarMode);
  bool IsBarShown(const TScrollBarBase* pBar) const;
  void RefreshBars();
  void SizeContent();
  void NotifyVisibleRectChange(const TRectT<int>& Before);
  void SetAxisScrollPosition(bool Vertical, int Position, bool Animated);
  // Wheel step 6: move when possible, else handled when the other way could.
  bool WheelScroll(bool Vertical, int Delta);
  // Sign -1 up or left, 1 down or right.
  bool WheelUpOrDown(int X, int Y, int Flags, int Sign);
  bool WheelSideways(int X, int Y, int Flags, int Sign);
  bool WheelBlockedByInnerView(int X, int Y);

  TPtr<TView> mpClipperView;
  TPtr<TView> mpContentView;
  TPtr<TView> mpCornerView;
  TPtr<TScrollBarBase> mpHorizontalScrollBar;
  TPtr<TScrollBarBase> mpVerticalScrollBar;
  int mHorizontalZoomable;
  int mHorizontalBarMode;
  int mHorizontalZoomMode;
  int mVerticalZoomable;
  int mVerticalBarMode;
  int mVerticalZoomMode;
  int mHorizontalScrollPosition;
  int mVerticalScrollPosition;
  int mLastWidth;
  int mLastHeight;
  TFunctionPtr<void> mVisibleAreaChangedFunction;
  TFunctionPtr<void, TView*> mContentMovedFunction;
  bool mWheelScrolls;
  bool mPlainWheelScrollsVertically;
  bool mWheelZooms;
  int mHorizontalStep;
  int mVerticalStep;
  int mScrollBarGap;
  TList<TLinkedViewValueBase*> mBarValues;
};
