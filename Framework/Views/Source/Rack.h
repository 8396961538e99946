#pragma once

#include "Framework/CoreTypes/Source/Pointer.h"
#include "Framework/Views/Source/BackgroundView.h"
#include "Framework/Views/Source/View.h"

// A self-sizing stack of its visible, sized children in a column or a row,
// with margins and spacing, optionally wrapping at a limit. Every change of
// a child lays it out again and sizes the rack to just hold its children;
// a size given from outside stays until then.
class TRackView : public TView
{
public:
  enum
  {
    kRow = 0,
    kColumn = 1
  };

  TRackView(int Orientation, int IndividualCrossSizes, int Wrap, int WrapLimit);
  ~TRackView() override;

  bool IsOpaqueIn(const TRectT<int>& Rect) const override;
  void Draw(TSurface* pSurface) override;
  void OnSubviewAdded(TView* pChild) override { Layout(); }
  void OnSubviewRemoved(TView* pChild) override { Layout(); }
  void Relayout() override { Layout(); }
  void OnSubviewResized(TView* pChild) override;
  void OnSubviewVisibilityChanged(TView* pChild) override { Layout(); }

  void SetMargins(int Left, int Right, int Top, int Bottom);
  void SetMargins(int Margin);
  void SetSpacing(int Horizontal, int Vertical);
  void SetBackgroundType(int Type);
  int BackgroundType() const { return mpBackgroundView->Type(); }

  void Layout();

private:
  bool HasSize() const { return Width() > 0 && Height() > 0; }

  int mMargin;
  int mLeftMargin;
  int mRightMargin;
  int mTopMargin;
  int mBottomMargin;
  int mHorizontalSpacing;
  int mVerticalSpacing;
  int mOrientation;
  int mIndividualCrossSizes;
  int mWrap;
  int mWrapLimit;
  TPtr<TBackgroundView> mpBackgroundView;
  bool mLayoutInProgress;
};

// Children top to bottom, each keeping its own width.
class TColumnRack : public TRackView
{
public:
  TColumnRack(int Wrap, int WrapLimit);
};

// Children top to bottom, all as wide as the widest.
class TUniformedColumnRack : public TRackView
{
public:
  TUniformedColumnRack(int Wrap, int WrapLimit);
};

// Children left to right, each keeping its own height.
class TRowRack : public TRackView
{
public:
  TRowRack(int Wrap, int WrapLimit);
};

// Keeps the size it is given, grows when its content needs more, and
// places its children along one line by one of seven modes.
class TAlignerRack : public TView
{
public:
  enum
  {
    kAlignStart = 0,
    kAlignEnd = 1,
    kAlignEndReversed = 2,
    kAlignJustify = 3,
    kAlignCenter = 4,
    kAlignSpread = 5,
    kAlignCenterAtIntervals = 6
  };

  TAlignerRack(int Orientation, int Alignment);
  ~TAlignerRack() override;

  void Draw(TSurface* pSurface) override;
  void OnSubviewAdded(TView* pChild) override { ContentChanged(); }
  void OnSubviewRemoved(TView* pChild) override { ContentChanged(); }
  void Resized() override { Layout(); }
  void OnSubviewResized(TView* pChild) override;
  void OnSubviewVisibilityChanged(TView* pChild) override { ContentChanged(); }

  void SetMargins(int Left, int Right, int Top, int Bottom);
  void SetSpacing(int Spacing);
  int Alignment() const { return mAlignment; }

  TPointT<int> ContentSize() const;
  void FitToContent();
  void Layout();

private:
  void ContentChanged();

  int mOrientation;
  int mAlignment;
  int mLeftMargin;
  int mRightMargin;
  int mTopMargin;
  int mBottomMargin;
  int mSpacing;
  bool mFitInProgress;
  TPtr<TBackgroundView> mpBackgroundView;
};

class THorizontalAligner : public TAlignerRack
{
public:
  explicit THorizontalAligner(int Alignment);
};
