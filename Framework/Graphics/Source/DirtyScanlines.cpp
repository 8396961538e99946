/*
 * Accumulates changed pixels as one column interval per strip of four rows and turns neighbouring
 * strips into rectangles on request. AddRect and AddPoint only widen intervals, so until Clear is
 * called the reported area can grow but not shrink. Reading the rectangles leaves the state as it
 * is.
 */
#include "Framework/Graphics/Source/DirtyScanlines.h"

#include <algorithm>

TDirtyScanlines::TDirtyScanlines(const TRectT<int>& Area)
  : mBandArea(Area), mArea(Area), mIsDirty(false)
{
  // Rounds the height up to whole bands: 10 rows give 12, hence 3 bands. One more band takes a
  // bottom edge that falls exactly on row 12.
  mBandArea.SetHeight((std::max(Area.Height(), 0) + 3) / 4 * 4);
  mBands.SetSize(mBandArea.Height() / 4 + 1);
  Clear();
}

void TDirtyScanlines::Clear()
{
  for (TAbsPoint& Band : mBands)
  {
    Band = TAbsPoint();
  }
  mIsDirty = false;
}

bool TDirtyScanlines::HasDirtyAreas() const
{
  if (!mIsDirty)
  {
    return false;
  }
  return std::any_of(mBands.Begin(), mBands.End(),
    [](const TAbsPoint& Band) { return !Band.IsEmpty(); });
}

void TDirtyScanlines::GetDirtyRects(TList<TRectT<int> >& Rects) const
{
  Rects.Empty();

  const int Width = mArea.Width();
  const int Height = mArea.Height();
  const int LastBand = mBandArea.Height() / 4;

  int Band = 0;
  while (Band <= LastBand)
  {
    if (mBands[Band].IsEmpty())
    {
      ++Band;
      continue;
    }

    const int FirstBand = Band;
    int Left = mBands[Band].mLeft;
    int Right = mBands[Band].mRight;
    while (Band <= LastBand && !mBands[Band].IsEmpty())
    {
      Left = std::min(Left, mBands[Band].mLeft);
      Right = std::max(Right, mBands[Band].mRight);
      ++Band;
    }

    const int Top = 4 * FirstBand;
    // Right is an inclusive column, hence the + 1. Bands 1 and 2 in an area 10 rows high give Top
    // 4 and height min(8, 6) = 6. The extra last band starts at or below the area's end, so alone
    // it yields no height and drops out.
    const TRectT<int> Rect(Left, Top, std::min(Right + 1, Width) - Left,
      std::min(4 * (Band - FirstBand), Height - Top));
    if (Rect.Width() > 0 && Rect.Height() > 0)
    {
      Rects.Append(Rect);
    }
  }
}

void TDirtyScanlines::AddRect(const TRectT<int>& Rect)
{
  const int Width = mArea.Width();
  const int BandHeight = mBandArea.Height();

  const int Left = std::clamp(Rect.Left(), 0, std::max(Width, 0));
  const int Right = std::clamp(Rect.Right(), 0, std::max(Width, 0));
  const int FirstBand = std::clamp(Rect.Top(), 0, BandHeight) / 4;
  const int LastBand = std::clamp(Rect.Bottom(), 0, BandHeight) / 4;

  for (int Band = FirstBand; Band <= LastBand; ++Band)
  {
    mBands[Band].mLeft = std::min(mBands[Band].mLeft, Left);
    mBands[Band].mRight = std::max(mBands[Band].mRight, Right);
  }
  mIsDirty = true;
}

void TDirtyScanlines::AddPoint(const TPointT<int>& Point)
{
  TAbsPoint& Band = mBands[Point.Y() / 4];
  Band.mLeft = std::min(Band.mLeft, Point.X());
  Band.mRight = std::max(Band.mRight, Point.X());
  mIsDirty = true;
}
