/*
 * Draws frames, focus marks, the text cursor, insert marks, a blended fill and LEDs on a surface.
 * Bevels, rounded frames and LEDs are handed to shared routines, while the dotted shapes and the
 * marks are computed here pixel by pixel. These computed shapes copy their geometry into a local
 * rectangle, give its address to a TSurfaceStateRestorer and read coordinates from it only
 * afterwards, since the restorer may change it. That order has to be kept, and the restorer must
 * live until the last drawing call.
 */
#include "Framework/Skin/Source/Skin.h"

#include "Framework/Graphics/Source/Surface.h"
#include "Framework/Skin/Source/SkinColorRules.h"
#include "Framework/Skin/Source/SkinRoutines.h"

// Frames, dotted frames, the text cursor, editing marks, the blend-out and
// the LEDs.

namespace
{
  // Whether a position of an edge of Length is drawn: every Period-th one,
  // and all within Solid of either end.
  bool SIsDot(int Index, int Length, int Period, int Solid)
  {
    // With Length 20, Period 2 and Solid 4, positions 0 to 3 and 16 to 19 are solid and 4, 6, 8,
    // 10, 12 and 14 are dots. An edge no longer than twice Solid is drawn throughout. Period is a
    // divisor and must not be zero.
    return Index % Period == 0 || Index < Solid || Index >= Length - Solid;
  }

  // Squares of u × u along the four edges, solid 4u from each corner and
  // dotted with period 2u between; DottedEnds halves the first and last of
  // each run.
  void SDrawDottedSquares(TSurface* pSurface, const TRectT<int>& Rect, const TColor& Color,
    bool FillInside, bool DottedEnds)
  {
    const TFraction Scale = pSurface->ScaleFactor();
    // Integer division drops the fraction, so a scale of 3/2 gives squares of 1 pixel and 2/1
    // gives squares of 2.
    const int U = Scale.Numerator() / Scale.Denominator();
    TRectT<int> R(Rect);
    TSurfaceStateRestorer Restorer(pSurface, &R);
    const int X = R.Left(), Y = R.Top(), W = R.Width(), H = R.Height();
    if (FillInside && W >= 2 * U && H >= 2 * U)
    {
      pSurface->FillRect(TRectT<int>(X + U, Y + U, W - 2 * U, H - 2 * U), Color, 0.2f);
    }
    // The position advances by single pixels, not by U, so squares in the solid runs overlap when
    // U exceeds 1. The bound W - U lets the last square end exactly at the right edge.
    for (int i = 0; i <= W - U; ++i)
    {
      if (SIsDot(i, W, 2 * U, 4 * U))
      {
        const float Opacity = DottedEnds && (i == 0 || i == W - U) ? 0.5f : 1.0f;
        pSurface->FillRect(TRectT<int>(X + i, Y + H - U, U, U), Color, Opacity);
        pSurface->FillRect(TRectT<int>(X + i, Y, U, U), Color, Opacity);
      }
    }
    // The corner squares belong to this loop as well as to the one above, so they are painted
    // twice.
    for (int j = 0; j <= H - U; ++j)
    {
      if (SIsDot(j, H, 2 * U, 4 * U))
      {
        const float Opacity = DottedEnds && (j == 0 || j == H - U) ? 0.5f : 1.0f;
        pSurface->FillRect(TRectT<int>(X, Y + j, U, U), Color, Opacity);
        pSurface->FillRect(TRectT<int>(X + W - U, Y + j, U, U), Color, Opacity);
      }
    }
  }

  // Two on, two off, solid for the first and last four pixels.
  bool SIsDoubleFrameGap(int Index, int Length)
  {
    // Bit 1 is set for 2, 3, 6, 7, 10, 11 and so on. For Length 16 the gaps are 6, 7, 10 and 11;
    // 2, 3, 14 and 15 fall in the solid ends.
    return (Index & 2) != 0 && Index > 3 && Index < Length - 4;
  }

  // Half-open test: the left and top edges belong to the rectangle, the right and bottom ones do
  // not.
  bool SContains(const TRectT<int>& Rect, const TPointT<int>& Point)
  {
    return Point.X() >= Rect.Left() && Point.X() < Rect.Right() && Point.Y() >= Rect.Top() &&
      Point.Y() < Rect.Bottom();
  }
}

void TSkin::DrawRaisedFrame(TSurface* pSurface, const TRectT<int>& Rect, const TColor& Color)
{
  gDrawRaisedBevel(pSurface, Rect, Color);
}

void TSkin::DrawSunkenFrame(TSurface* pSurface, const TRectT<int>& Rect, const TColor& Color)
{
  gDrawSunkenBevel(pSurface, Rect, Color);
}

void TSkin::DrawRoundedFrame(TSurface* pSurface, const TRectT<int>& Rect, const TColor& Color)
{
  gStrokeRoundedFrame(pSurface, Rect, Color, 1.0f,
    gCurrentSkin()->ScaledLength(pSurface, 2.0f));
}

void TSkin::DrawThickRoundedFrame(TSurface* pSurface, const TRectT<int>& Rect,
  const TColor& Color)
{
  gStrokeThickRoundedFrame(pSurface, Rect, Color, 1.0f,
    gCurrentSkin()->ScaledLength(pSurface, 4.0f));
}

void TSkin::DrawFocusRect(TSurface* pSurface, const TRectT<int>& Rect)
{
  // Goes through the current skin, so a skin that replaces the dotted rectangle also changes the
  // focus rectangle.
  gCurrentSkin()->DrawDottedFocusRect(pSurface, Rect, gSkinColor(kMainFontColor));
}

void TSkin::DrawDottedFocusRect(TSurface* pSurface, const TRectT<int>& Rect, const TColor& Color)
{
  SDrawDottedSquares(pSurface, Rect, Color, true, false);
}

void TSkin::DrawDottedFrame(TSurface* pSurface, const TRectT<int>& Rect, const TColor& Color)
{
  SDrawDottedSquares(pSurface, Rect, Color, false, true);
}

void TSkin::DrawDottedDoubleFrame(TSurface* pSurface, const TRectT<int>& Rect,
  const TColor& Color)
{
  TRectT<int> R(Rect);
  TSurfaceStateRestorer Restorer(pSurface, &R);
  const int X = R.Left(), Y = R.Top(), W = R.Width(), H = R.Height();
  for (int i = 0; i < W; ++i)
  {
    if (SIsDoubleFrameGap(i, W))
    {
      continue;
    }
    // Only the end pixels of the outer ring are halved, which softens the corners; the inner ring
    // keeps full opacity.
    const float Outer = (i == 0 || i == W - 1) ? 0.5f : 1.0f;
    pSurface->SetPixel(TPointT<int>(X + i, Y), Color, Outer);
    pSurface->SetPixel(TPointT<int>(X + i, Y + H - 1), Color, Outer);
    pSurface->SetPixel(TPointT<int>(X + i, Y + 1), Color, 1.0f);
    pSurface->SetPixel(TPointT<int>(X + i, Y + H - 2), Color, 1.0f);
  }
  for (int j = 0; j < H; ++j)
  {
    if (SIsDoubleFrameGap(j, H))
    {
      continue;
    }
    const float Outer = (j == 0 || j == H - 1) ? 0.5f : 1.0f;
    pSurface->SetPixel(TPointT<int>(X, Y + j), Color, Outer);
    pSurface->SetPixel(TPointT<int>(X + W - 1, Y + j), Color, Outer);
    pSurface->SetPixel(TPointT<int>(X + 1, Y + j), Color, 1.0f);
    pSurface->SetPixel(TPointT<int>(X + W - 2, Y + j), Color, 1.0f);
  }
}

// -------------------------------------------------------------------------------------------------

void TSkin::DrawTextCursor(TSurface* pSurface, const TPointT<int>& Top, int Height)
{
  TRectT<int> R(Top.X(), Top.Y(), 2, Height);
  TSurfaceStateRestorer Restorer(pSurface, &R);
  const TRectT<int> Clip = pSurface->ClipRect();
  for (int Y = R.Top(); Y < R.Bottom(); ++Y)
  {
    const TPointT<int> Point(R.Left(), Y);
    // Rows outside the clip are skipped before the surface is read, so ColorAt is asked only for
    // points within it.
    if (!SContains(Clip, Point))
    {
      continue;
    }
    TColor Color = pSurface->ColorAt(Point);
    Color.Invert();
    const int Sum = Color.Red() + Color.Green() + Color.Blue();
    // A medium colour inverts to nearly itself and the cursor would vanish. The sum is therefore
    // pushed away from the middle of 0 to 765: an inverted 127, 127, 127 sums to 381, is scaled by
    // 0.75 and ends near 95.
    if (Sum >= 234 && Sum <= 449)
    {
      Color = Color * (Sum <= 383 ? 0.75f : 1.25f);
    }
    const int Grey = (Color.Red() + Color.Green() + Color.Blue()) / 3;
    // The colour comes from the left column alone, and the whole row is drawn in its grey.
    pSurface->DrawHorizontalLine(Point, R.Width(), TColor(Grey, Grey, Grey), 1.0f);
  }
}

void TSkin::DrawWavyLine(TSurface* pSurface, const TPointT<int>& Start, int Length,
  const TColor& Color)
{
  TRectT<int> R(Start.X(), Start.Y(), Length, 1);
  TSurfaceStateRestorer Restorer(pSurface, &R);
  const int X = R.Left(), Y = R.Top();
  // Each step covers two columns: a peak or trough, then the middle row. Length 6 gives rows 0, 1,
  // 2, 1, 0, 1. The wave is three rows high although R has height 1, as only its position and
  // width are used.
  for (int k = 0; 2 * k < R.Width(); ++k)
  {
    const int Xk = X + 2 * k;
    pSurface->SetPixel(TPointT<int>(Xk, (k % 2 == 0) ? Y : Y + 2), Color, 1.0f);
    pSurface->SetPixel(TPointT<int>(Xk + 1, Y + 1), Color, 1.0f);
  }
}

void TSkin::DrawVerticalInsertMark(TSurface* pSurface, const TPointT<int>& Point, int Length,
  const TColor& Color)
{
  TRectT<int> R(Point.X() - 2, Point.Y(), 2, Length);
  TSurfaceStateRestorer Restorer(pSurface, &R);
  // Sets the width back to two after the restorer, so the thickness stays fixed whatever happened
  // to the length. The mark covers the two columns left of Point.
  R.SetWidth(2);
  pSurface->FillRect(R, Color, 1.0f);
}

void TSkin::DrawHorizontalInsertMark(TSurface* pSurface, const TPointT<int>& Point, int Length,
  const TColor& Color)
{
  TRectT<int> R(Point.X(), Point.Y() - 2, Length, 2);
  TSurfaceStateRestorer Restorer(pSurface, &R);
  R.SetHeight(2);
  pSurface->FillRect(R, Color, 1.0f);
}

void TSkin::BlendOutRect(TSurface* pSurface, const TRectT<int>& Rect, bool NaturalDirection)
{
  TRectT<int> R(Rect.Left(), Rect.Top(), Rect.Width() - 1, Rect.Height());
  TSurfaceStateRestorer Restorer(pSurface, &R);
  // The colours are sampled one row above and one row below the area, two pixels in from the left,
  // so the fill can join its surroundings.
  const TPointT<int> Above(R.Left() + 2, R.Top() - 1);
  const TPointT<int> Below(R.Left() + 2, R.Top() + R.Height());
  const TPointT<int> First = NaturalDirection ? Above : Below;
  const TPointT<int> Second = NaturalDirection ? Below : Above;
  const TRectT<int> Bounds(0, 0, pSurface->Size().X(), pSurface->Size().Y());
  // Both samples must lie on the surface. An area touching its top or bottom edge lacks one, and
  // nothing is drawn.
  if (!SContains(Bounds, First) || !SContains(Bounds, Second))
  {
    return;
  }
  const TColor C1 = pSurface->ColorAt(First);
  const TColor C2 = pSurface->ColorAt(Second);
  for (int i = 0; i < R.Height(); ++i)
  {
    // G starts at 0 and never reaches 1, because the row below already shows the second colour.
    // Over four rows, red going from 100 to 200 takes 100, 125, 150 and 175.
    const float G = (float)i / (float)R.Height();
    const TColor Color((int)(C1.Red() * (1.0f - G) + C2.Red() * G),
      (int)(C1.Green() * (1.0f - G) + C2.Green() * G),
      (int)(C1.Blue() * (1.0f - G) + C2.Blue() * G));
    pSurface->DrawHorizontalLine(TPointT<int>(R.Left() + 1, R.Top() + i), R.Width() - 2, Color,
      1.0f);
  }
}

// -------------------------------------------------------------------------------------------------

void TSkin::DrawGreenLed(TSurface* pSurface, const TRectT<int>& Rect, float Intensity)
{
  gDrawLed(pSurface, Rect, TColor(60, 255, 40), TColor(0, 0, 0), Intensity);
}

void TSkin::DrawRedLed(TSurface* pSurface, const TRectT<int>& Rect, float Intensity)
{
  gDrawLed(pSurface, Rect, TColor(255, 60, 40), TColor(0, 0, 0), Intensity);
}

void TSkin::DrawLed(TSurface* pSurface, const TRectT<int>& Rect, const TColor& Color,
  const TColor& FrameColor)
{
  gDrawLed(pSurface, Rect, Color, FrameColor, 1.0f);
}
