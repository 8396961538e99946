#pragma once

#include "Framework/CoreTypes/Source/Array.h"
#include "Framework/CoreTypes/Source/List.h"
#include "Framework/CoreTypes/Source/Point.h"
#include "Framework/CoreTypes/Source/Rect.h"

// Collects the dirty areas of a window for presenting.
class TDirtyRects
{
public:
  virtual ~TDirtyRects() { }

  virtual void Clear() = 0;
  virtual bool HasDirtyAreas() const = 0;
  virtual void GetDirtyRects(TList<TRectT<int> >& Rects) const = 0;
  virtual void AddRect(const TRectT<int>& Rect) = 0;
  virtual void AddPoint(const TPointT<int>& Point) = 0;
};

// Keeps per band of 4 scanlines the leftmost and rightmost dirty column, and
// reports each run of consecutive dirty bands as one rectangle, so that many
// small rectangles on a few rows become a single copy to the screen.
class TDirtyScanlines : public TDirtyRects
{
public:
  // One band's horizontal extent; an empty band holds the two sentinels.
  struct TAbsPoint
  {
    enum { kEmptyLeft = 10000000, kEmptyRight = -10000000 };

    TAbsPoint() : mLeft(kEmptyLeft), mRight(kEmptyRight) { }

    bool IsEmpty() const { return mLeft == kEmptyLeft && mRight == kEmptyRight; }

    int mLeft;
    int mRight;
  };

  // The area starts at (0, 0); only its width and height are used.
  explicit TDirtyScanlines(const TRectT<int>& Area);

  void Clear() override;
  bool HasDirtyAreas() const override;
  // Empties Rects first. The right column of a band counts as dirty, so a
  // rectangle is reported one column wider on the right (within the area),
  // and a bottom edge on a band boundary also marks the band below.
  void GetDirtyRects(TList<TRectT<int> >& Rects) const override;
  void AddRect(const TRectT<int>& Rect) override;
  // The point lies inside the area.
  void AddPoint(const TPointT<int>& Point) override;

private:
  TArray<TAbsPoint> mBands;
  TRectT<int> mBandArea;
  TRectT<int> mArea;
  bool mIsDirty;
};
