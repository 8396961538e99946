#pragma once

#include "Framework/CoreTypes/Source/FunctionPtr.h"
#include "Framework/CoreTypes/Source/List.h"
#include "Framework/CoreTypes/Source/WeakPtr.h"
#include "Framework/Document/Source/LinkedViewValue.h"
#include "Framework/Document/Source/Observer.h"
#include "Framework/Views/Source/BackgroundView.h"
#include "Framework/Views/Source/Control.h"

class TScrollBarButtonBase;

// A scroll bar over three linked values of its owner: the position (the
// first visible unit), the visible length and the total length, all in the
// owner's units. It holds no scroll state of its own; the thumb view lies
// over the whole bar and takes all mouse input but the wheel.
class TScrollBarBase : public TControl
{
public:
  enum
  {
    kVertical = 0,
    kHorizontal = 1
  };

  explicit TScrollBarBase(int BackgroundType);
  ~TScrollBarBase() override;

  bool WantsMouseCapture(int X, int Y, int Flags) override { return false; }
  bool OnMouseWheelUp(int X, int Y, int Flags) override;
  bool OnMouseWheelDown(int X, int Y, int Flags) override;
  bool ContainsPoint(int X, int Y) const override;
  void Resized() override;
  void OnEnabledChanged() override;

  void SetOrientation(int Orientation) { mOrientation = Orientation; }
  int Orientation() const { return mOrientation; }
  bool IsHorizontal() const { return mOrientation == kHorizontal; }

  void SetAutoHide(bool AutoHide);
  bool AutoHides() const { return mAutoHide; }
  bool IsHidden() const { return mAutoHidden; }
  int StepSize() const { return mStepSize; }
  void SetStepSize(int StepSize) { mStepSize = StepSize; }
  void SetPageStepFraction(float Fraction) { mPageStepFraction = Fraction; }
  float PageStepFraction() const { return mPageStepFraction; }
  // Called each time the bar hides or shows itself.
  void AddVisibilityChangedFunction(const TFunctionPtr<void>& Function);

  int TotalLength() const;
  int VisibleLength() const;
  int ScrollPosition() const;

  // Clamped to 0 .. max(0, total - visible); notifies also when unchanged.
  void SetScrollPosition(int Position);
  void ScrollBy(int Amount);
  // The zoom: rescales the total so that Length units of the old total fill
  // the visible part.
  void SetVisibleLength(int Length);

  TBackgroundView* BackgroundView() const { return mpBackgroundView.Object(); }
  TScrollBarButtonBase* ThumbView() const { return mpThumbView.Object(); }

protected:
  void SetValues(TLinkedViewValue<int>* pPosition, TConstLinkedViewValue<int>* pVisible,
    TConstLinkedViewValue<int>* pTotal, TLinkedViewValue<int>* pWritableTotal);
  void SetThumbView(TScrollBarButtonBase* pThumb);
  void UpdateAutoHide();

private:
  void OnPositionChanged(TObservable* pSender, int Message);
  void OnLengthChanged(TObservable* pSender, int Message);
  void InvalidateThumb();

  TWeakPtr<TLinkedViewValue<int> > mpPositionValue;
  TWeakPtr<TConstLinkedViewValue<int> > mpVisibleLengthValue;
  TWeakPtr<TConstLinkedViewValue<int> > mpTotalLengthValue;
  TWeakPtr<TLinkedViewValue<int> > mpWritableTotalLengthValue;
  int mOrientation;
  bool mAutoHide;
  bool mAutoHidden;
  TList<TFunctionPtr<void> > mVisibilityChangedFunctions;
  int mStepSize;
  float mPageStepFraction;
  TPtr<TBackgroundView> mpBackgroundView;
  TPtr<TScrollBarButtonBase> mpThumbView;
  TPtr<TForwardingObserver<TScrollBarBase> > mpPositionObserver;
  TPtr<TForwardingObserver<TScrollBarBase> > mpLengthObserver;
};

// A plain bar, 18 × 60 (vertical) or 60 × 18 (horizontal).
class TScrollBar : public TScrollBarBase
{
public:
  TScrollBar(TLinkedViewValue<int>* pPosition, TConstLinkedViewValue<int>* pVisibleLength,
    TConstLinkedViewValue<int>* pTotalLength, int Orientation, int BackgroundType);
};

// A bar whose thumb ends zoom: dragging them writes a new total length.
class TZoomableScrollBar : public TScrollBarBase
{
public:
  TZoomableScrollBar(TLinkedViewValue<int>* pPosition,
    TConstLinkedViewValue<int>* pVisibleLength, TLinkedViewValue<int>* pTotalLength,
    int Orientation, int BackgroundType);

  // A double click on the thumb calls it instead of showing everything.
  void SetResetFunction(const TFunctionPtr<void>& Function) { mResetFunction = Function; }
  const TFunctionPtr<void>& ResetFunction() const { return mResetFunction; }

private:
  TFunctionPtr<void> mResetFunction;
};

// The thumb view over the whole bar. The drawn and hit thumb keeps a
// minimum length; dragging works in the raw geometry, so the content
// follows the pointer exactly. All positions are absolute along the bar.
class TScrollBarButtonBase : public TControl
{
public:
  explicit TScrollBarButtonBase(TScrollBarBase* pScrollBar);

  bool WantsMouseCapture(int X, int Y, int Flags) override;
  void OnMouseCaptureEnded(int X, int Y, int Flags) override;
  void OnMouseCaptureStarted(int X, int Y, int Flags) override;
  bool OnLeftMouseUp(int X, int Y, int Flags) override;
  void OnMouseEnter(int X, int Y, int Flags) override;
  void OnMouseLeave(int X, int Y, int Flags) override;

  virtual int MinimumThumbLength() const = 0;
  virtual void UpdateCursor(int X, int Y) = 0;

  int TrackStart() const;
  int TrackLength() const;
  int RawThumbLength() const;
  int ThumbLength() const;
  int RawThumbStart() const;
  int ThumbStart() const;
  double UnitsPerPixel() const;
  int HandleLength() const;
  int MiddleStart() const;
  int MiddleLength() const;

  bool IsHighlighted() const { return mHighlighted; }
  bool IsDragging() const { return mDragging; }
  TScrollBarBase* ScrollBar() const { return mpScrollBar.Object(); }

  // Halves away from zero.
  static int SRound(double Value);

protected:
  int Coordinate(int X, int Y) const;
  bool IsBarHidden() const;
  void SetHighlighted(bool Highlighted);

  bool mHighlighted;
  bool mDragging;
  int mGrabOffset;
  int mEndOffset;
  TWeakPtr<TScrollBarBase> mpScrollBar;
};

class TScrollBarButton : public TScrollBarButtonBase
{
public:
  explicit TScrollBarButton(TScrollBar* pScrollBar);

  bool OnMouseDrag(int X, int Y, int Flags) override;
  void Draw(TSurface* pSurface) override;
  int MinimumThumbLength() const override { return 12; }
  void UpdateCursor(int X, int Y) override;
};

class TZoomableScrollBarButton : public TScrollBarButtonBase
{
public:
  explicit TZoomableScrollBarButton(TZoomableScrollBar* pScrollBar);

  void OnMouseCaptureEnded(int X, int Y, int Flags) override;
  bool OnLeftMouseDoubleClick(int X, int Y, int Flags) override;
  bool OnMouseDrag(int X, int Y, int Flags) override;
  bool OnMouseMove(int X, int Y, int Flags) override;
  void Draw(TSurface* pSurface) override;
  int MinimumThumbLength() const override { return 40; }
  void UpdateCursor(int X, int Y) override;

  int SecondHandleStart() const;
  // -1 undecided, 0 start handle, 1 middle, 2 end handle.
  int DragZone() const { return mDragZone; }

private:
  TZoomableScrollBar* ZoomableScrollBar() const;

  int mDragZone;
};
