#pragma once

#include "Framework/CoreTypes/Source/Pointer.h"
#include "Framework/Views/Source/BackgroundView.h"
#include "Framework/Views/Source/Margins.h"
#include "Framework/Views/Source/View.h"

#include <vector>

// Stacks its visible subviews in a row or a column, shares the space along
// that axis by their size policies, stretches them across within their
// bounds and aligns them by one of seven modes. Given MakeSizePolicy as its
// own policy it follows its content, so nested layouts size each other.
class TDynamicLayoutView : public TView
{
public:
  enum
  {
    kRow = 0,
    kColumn = 1
  };

  struct TLayoutSize
  {
    int mMain;
    int mCross;
  };

  explicit TDynamicLayoutView(int Orientation);
  ~TDynamicLayoutView() override;

  bool IsOpaqueIn(const TRectT<int>& Rect) const override;
  void Draw(TSurface* pSurface) override;
  void OnSubviewAdded(TView* pChild) override;
  void OnSubviewRemoved(TView* pChild) override { Update(); }
  void Relayout() override { Layout(); }
  void Resized() override;
  void OnSubviewResized(TView* pChild) override;
  void OnSizePolicyChanged() override;
  void OnSubviewSizePolicyChanged(TView* pChild) override { Update(); }
  bool AcceptsLengthPolicy(const TLengthPolicy* pPolicy) const override
  {
    return pPolicy && (pPolicy->IsManual() || pPolicy->IsDynamic());
  }
  void OnSubviewVisibilityChanged(TView* pChild) override { Update(); }

  int Orientation() const { return mOrientation; }
  void SetHorizontalAlignment(int Mode);
  void SetVerticalAlignment(int Mode);
  void SetMargins(int Left, int Right, int Top, int Bottom);
  void SetMargins(int Margin) { SetMargins(Margin, Margin, Margin, Margin); }
  void SetSpacing(int Spacing);
  void SetBackgroundType(int Type);
  TBackgroundView* BackgroundView() const { return mpBackgroundView.Object(); }
  bool FollowsContentSize() const { return mFollowsContentSize; }

  TPointT<int> ContentSize() const;
  // -1 on an axis that is unbounded.
  TPointT<int> MaximumContentSize() const;
  TSizePolicy* MakeSizePolicy() const;
  // The layout itself; runs only while the view has a size.
  void Layout();

private:
  void Update();
  int MainLength(const TView* pView) const;
  int MainMinimum(const TView* pView) const;
  int MainMaximum(const TView* pView) const;
  int CrossMinimum(const TView* pView) const;
  int CrossMaximum(const TView* pView) const;
  // The steps of Layout.
  void MeasureChildren(const std::vector<TView*>& Children, int CrossSpace,
    std::vector<TLayoutSize>& rSizes, std::vector<int>& rMaximums) const;
  void ResizeChildren(const std::vector<TView*>& Children,
    const std::vector<TLayoutSize>& Sizes);
  int MainAlignmentMode(int NumberOfChildren) const;
  std::vector<int> MainPositions(const std::vector<TLayoutSize>& Sizes, int Mode, int MainStart,
    int MainSpace, int Free) const;
  void PlaceChildren(const std::vector<TView*>& Children, const std::vector<TLayoutSize>& Sizes,
    const std::vector<int>& Positions, int CrossStart, int CrossSpace);

  int mOrientation;
  int mMainAlignment;
  int mCrossAlignment;
  TViewMargins mMargins;
  int mSpacing;
  bool mFollowsContentSize;
  TPtr<TBackgroundView> mpBackgroundView;
  bool mLayoutInProgress;
};

class TDynamicRowLayoutView : public TDynamicLayoutView
{
public:
  TDynamicRowLayoutView() : TDynamicLayoutView(kRow) { }
};

class TDynamicColumnLayoutView : public TDynamicLayoutView
{
public:
  TDynamicColumnLayoutView() : TDynamicLayoutView(kColumn) { }
};
