/*
 * Marks a focused rectangle with four L-shaped corners and reports the squares that enclose them.
 * SFocusMarkSize picks the arm length and thickness from the rectangle's size, and both the
 * drawing and the reporting call it, so the two stay in step. The drawing works in float
 * coordinates and fills one polygon per corner.
 */
#include "Framework/Skin/Source/Skin.h"

#include "Framework/Graphics/Source/Surface.h"
#include "Framework/Skin/Source/SkinColorRules.h"
#include "Framework/Skin/Source/SkinRoutines.h"

namespace
{
  // Length and thickness of the focus marks of a rectangle.
  void SFocusMarkSize(const TRectT<int>& Rect, int& rLength, int& rThickness)
  {
    const int W = Rect.Width();
    const int H = Rect.Height();
    // Both sides must exceed a limit, and the larger sizes are tried first. 300 × 150 fails here
    // but passes the next test, giving 18 and 3; exactly 200 × 200 also gives 18.
    if (H > 200 && W > 200)
    {
      rLength = 24;
      rThickness = 3;
    }
    else if (H > 100 && W > 100)
    {
      rLength = 18;
      rThickness = 3;
    }
    else if (H <= 40)
    {
      // Height decides before width: 300 × 40 ends here with 6 and 2, while 300 × 90 goes on and
      // gets 10 and 3.
      rLength = 6;
      rThickness = 2;
    }
    else if (W > 40)
    {
      rLength = 10;
      rThickness = 3;
    }
    else
    {
      rLength = 6;
      rThickness = 2;
    }
  }
}

TList<TRectT<int> > TSkin::FocusFrameRects(const TRectT<int>& Rect)
{
  int L = 0;
  int T = 0;
  SFocusMarkSize(Rect, L, T);

  // One pixel more than the arm, so each square reaches just past its mark. For 300 × 150 at the
  // origin L is 18, Side 19, Right 281 and Bottom 131.
  const int Side = L + 1;
  const int X = Rect.Left();
  const int Y = Rect.Top();
  const int Right = X + Rect.Width() - Side;
  const int Bottom = Y + Rect.Height() - Side;

  TList<TRectT<int> > Rects;
  Rects.Append(TRectT<int>(X, Y, Side, Side));
  Rects.Append(TRectT<int>(Right, Bottom, Side, Side));
  Rects.Append(TRectT<int>(Right, Y, Side, Side));
  Rects.Append(TRectT<int>(X, Bottom, Side, Side));
  return Rects;
}

void TSkin::DrawFocusFrame(TSurface* pSurface, const TRectT<int>& Rect, float Opacity)
{
  DrawFocusFrameWithColor(pSurface, Rect, gSkinColor(kSelectionBackColor), Opacity);
}

void TSkin::DrawFocusFrameWithColor(TSurface* pSurface, const TRectT<int>& Rect,
  const TColor& Color, float Opacity)
{
  int Length = 0;
  int Thickness = 0;
  SFocusMarkSize(Rect, Length, Thickness);

  const float L = (float)Length;
  const float T = (float)Thickness;
  const float X = (float)Rect.Left();
  const float Y = (float)Rect.Top();
  // R and B are the exclusive edges, left plus width and top plus height, so the marks end flush
  // with the rectangle.
  const float R = (float)(Rect.Left() + Rect.Width());
  const float B = (float)(Rect.Top() + Rect.Height());

  typedef TPointT<float> TPoint;
  // Each mark: the corner, along the edge, in by the thickness, back to the
  // inner corner, along the other edge and out again.
  const TPoint kMarks[4][6] =
  {
    { TPoint(X, Y), TPoint(X + L, Y), TPoint(X + L, Y + T), TPoint(X + T, Y + T),
      TPoint(X + T, Y + L), TPoint(X, Y + L) },
    { TPoint(R, Y), TPoint(R - L, Y), TPoint(R - L, Y + T), TPoint(R - T, Y + T),
      TPoint(R - T, Y + L), TPoint(R, Y + L) },
    { TPoint(X, B), TPoint(X, B - L), TPoint(X + T, B - L), TPoint(X + T, B - T),
      TPoint(X + L, B - T), TPoint(X + L, B) },
    { TPoint(R, B), TPoint(R - L, B), TPoint(R - L, B - T), TPoint(R - T, B - T),
      TPoint(R - T, B - L), TPoint(R, B - L) }
  };

  TList<TPoint> Points;
  Points.PreallocateSpace(8);
  for (const auto& Mark : kMarks)
  {
    // Without clearing, the second corner's six points would join the first six in one polygon.
    Points.ClearEntries();
    for (const TPoint& Point : Mark)
    {
      Points.Append(Point);
    }
    pSurface->FillPolygon(Points, Color, Opacity);
  }
}
