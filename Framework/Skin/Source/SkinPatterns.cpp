/*
 * Paints the skin's stripes, colour ramps, frames and bars, and fills the colour table for a level
 * meter. Each drawing method copies its rectangle and hands the copy to a TSurfaceStateRestorer,
 * which converts it to device pixels and puts the surface's scale and clip back on return. Colours
 * follow from absolute coordinates or from the whole rectangle, not from the visible part, so a
 * partial repaint matches what is already on screen. FillMeterColors draws nothing; it writes a
 * list of the kind the two ramp methods read.
 */
#include "Framework/Skin/Source/Skin.h"

#include "Framework/Graphics/Source/Surface.h"
#include "Framework/Skin/Source/SkinColorRules.h"
#include "Framework/Skin/Source/SkinRoutines.h"

// Patterns drawn line by line or pixel by pixel in device pixels, so that
// their stripes and frames stay one physical pixel wide at every scale,
// and the level-meter colour table.

namespace
{
  int SClampChannel(int Value)
  {
    return Value < 0 ? 0 : (Value > 255 ? 255 : Value);
  }

  // Per channel (A × WeightA + B × WeightB) >> Shift, clamped.
  TColor SWeighted(const TColor& A, int WeightA, const TColor& B, int WeightB, int Shift)
  {
    // Weights that add up to 1 << Shift keep the overall brightness. With weights 128 and 128 and
    // a shift of 8, channels 100 and 51 give 19328 >> 8 = 75, the fraction being dropped.
    return TColor(SClampChannel((A.Red() * WeightA + B.Red() * WeightB) >> Shift),
      SClampChannel((A.Green() * WeightA + B.Green() * WeightB) >> Shift),
      SClampChannel((A.Blue() * WeightA + B.Blue() * WeightB) >> Shift));
  }

  // The odd and even colours of the stripes from "Main_Back" and "Body_Back".
  void SStripeColors(bool Dark, TColor& rOdd, TColor& rEven)
  {
    // Each pair of weights adds up to 256, matching the shift of 8. With a Main channel of 40 and
    // a Body channel of 80, the dark pair is 50 and 61 and the light pair 70 and 77, so the dark
    // stripes lean to Main and the light ones to Body.
    const TColor Main = gSkinColor(kMainBackColor);
    const TColor Body = gSkinColor(kBodyBackColor);
    if (Dark)
    {
      rOdd = SWeighted(Body, 64, Main, 3 * 64, 8);
      rEven = SWeighted(Main, 116, Body, 140, 8);
    }
    else
    {
      rOdd = SWeighted(Body, 3 * 64, Main, 64, 8);
      rEven = SWeighted(Main, 13, Body, 243, 8);
    }
  }

  // The device rectangle's part inside the clip; empty when none.
  TRectT<int> SVisible(TSurface* pSurface, const TRectT<int>& DeviceRect)
  {
    // Both rectangles must be in the same units, so this is called only while the caller's
    // TSurfaceStateRestorer is alive.
    TRectT<int> Visible(DeviceRect);
    return Visible.Intersect(pSurface->ClipRect());
  }

  // One line per device column (Vertical) or row of the visible part, its
  // colour by the parity of the absolute column or row, so that adjacent
  // areas continue the pattern.
  void SDrawStripes(TSurface* pSurface, const TRectT<int>& Rect, bool Dark, bool Vertical)
  {
    // The restorer rewrites R in device pixels, which is why the const Rect is copied first. It
    // has to exist before the clip is read and until the last line is drawn.
    TRectT<int> R(Rect);
    TSurfaceStateRestorer Restorer(pSurface, &R);
    const TRectT<int> Visible = SVisible(pSurface, R);
    if (Visible.IsEmpty())
    {
      return;
    }
    TColor Odd, Even;
    SStripeColors(Dark, Odd, Even);
    if (Vertical)
    {
      // Parity is taken with & 1 rather than % 2, so columns left of zero alternate correctly too:
      // -1 & 1 is 1, while -1 % 2 would be -1.
      for (int i = Visible.Left(); i < Visible.Right(); ++i)
      {
        pSurface->DrawVerticalLine(TPointT<int>(i, Visible.Top()), Visible.Height(),
          (i & 1) ? Odd : Even, 1.0f);
      }
      return;
    }
    for (int j = Visible.Top(); j < Visible.Bottom(); ++j)
    {
      pSurface->DrawHorizontalLine(TPointT<int>(Visible.Left(), j), Visible.Width(),
        (j & 1) ? Odd : Even, 1.0f);
    }
  }

  // Entry k of the list, limited to its range; odd lines in the entry, even
  // ones 0.85 times as bright.
  TColor SRampColor(const TList<TColor>& Colors, int K, int Line)
  {
    // The list must not be empty, which both ramp methods check before they get here. With 100
    // entries, K = 120 reads entry 99, so a bar longer than its table goes on in the last colour.
    const int Index = K < 0 ? 0 : (K > Colors.Size() - 1 ? Colors.Size() - 1 : K);
    const TColor& Color = Colors[Index];
    return (Line & 1) ? Color : Color * 0.85f;
  }

  // One step of Count from one colour to another, per channel as floats.
  struct TColorStep
  {
    // Count is a divisor and must not be zero; the bars guarantee this by testing for more than
    // two pixels in both directions first.
    TColorStep(const TColor& From, const TColor& To, int Count)
      : mRed((float)(To.Red() - From.Red()) / (float)Count),
        mGreen((float)(To.Green() - From.Green()) / (float)Count),
        mBlue((float)(To.Blue() - From.Blue()) / (float)Count) { }

    // Base plus that many steps, channels truncated.
    TColor At(const TColor& Base, float Steps) const
    {
      return TColor((int)(Base.Red() + Steps * mRed), (int)(Base.Green() + Steps * mGreen),
        (int)(Base.Blue() + Steps * mBlue));
    }

    float mRed, mGreen, mBlue;
  };

  // The outline of the cylinder and gradient bars, at the device scale.
  void SStrokeBarOutline(TSurface* pSurface, const TRectT<int>& DeviceRect, const TColor& Color)
  {
    // The bars call this while their restorer is alive, so the stroke width of 1 means one device
    // pixel.
    TColor Outline(Color);
    Outline.AdjustBrightness(0.25f, gSkinGamma());
    gStrokeRoundedFrame(pSurface, DeviceRect, Outline, 1.0f, 1.5f);
  }
}

// The four stripe methods differ only in the two flags: the first picks the dark or light colour
// pair, the second the line direction.
void TSkin::DrawDarkVerticalStripes(TSurface* pSurface, const TRectT<int>& Rect)
{
  SDrawStripes(pSurface, Rect, true, true);
}

void TSkin::DrawLightVerticalStripes(TSurface* pSurface, const TRectT<int>& Rect)
{
  SDrawStripes(pSurface, Rect, false, true);
}

void TSkin::DrawDarkHorizontalStripes(TSurface* pSurface, const TRectT<int>& Rect)
{
  SDrawStripes(pSurface, Rect, true, false);
}

void TSkin::DrawLightHorizontalStripes(TSurface* pSurface, const TRectT<int>& Rect)
{
  SDrawStripes(pSurface, Rect, false, false);
}

void TSkin::DrawHorizontalColorRamp(TSurface* pSurface, const TRectT<int>& Rect,
  const TList<TColor>& Colors)
{
  // An empty list has no entry to limit an index to, so nothing is drawn.
  if (Colors.IsEmpty())
  {
    return;
  }
  TRectT<int> R(Rect);
  TSurfaceStateRestorer Restorer(pSurface, &R);
  const TRectT<int> Visible = SVisible(pSurface, R);
  for (int i = Visible.Left(); i < Visible.Right(); ++i)
  {
    // The entry counts from the rectangle's left edge, but the brightness alternates by the
    // absolute column, so neighbouring ramps keep one rhythm.
    pSurface->DrawVerticalLine(TPointT<int>(i, Visible.Top()), Visible.Height(),
      SRampColor(Colors, i - R.Left(), i), 1.0f);
  }
}

void TSkin::DrawVerticalColorRamp(TSurface* pSurface, const TRectT<int>& Rect,
  const TList<TColor>& Colors)
{
  if (Colors.IsEmpty())
  {
    return;
  }
  TRectT<int> R(Rect);
  TSurfaceStateRestorer Restorer(pSurface, &R);
  const TRectT<int> Visible = SVisible(pSurface, R);
  // Entry 0 belongs to the lowest row. With a top of 10 and a height of 50, BottomRow is 59, so
  // row 59 reads entry 0 and row 10 reads entry 49.
  const int BottomRow = R.Top() + R.Height() - 1;
  for (int j = Visible.Top(); j < Visible.Bottom(); ++j)
  {
    pSurface->DrawHorizontalLine(TPointT<int>(Visible.Left(), j), Visible.Width(),
      SRampColor(Colors, BottomRow - j, j), 1.0f);
  }
}

void TSkin::DrawDoubleFrame(TSurface* pSurface, const TRectT<int>& Rect, const TColor& Color)
{
  TRectT<int> R(Rect);
  TSurfaceStateRestorer Restorer(pSurface, &R);
  const int X = R.Left(), Y = R.Top(), W = R.Width(), H = R.Height();
  const TRectT<int> Clip = pSurface->ClipRect();
  // Only the three-pixel bands along the edges are ever painted, three being the reach of the
  // innermost corner pixels. A clip that lies wholly in the interior therefore needs no work.
  if (!TRectT<int>(X, Y, W, 3).Intersects(Clip) && !TRectT<int>(X, Y, 3, H).Intersects(Clip) &&
    !TRectT<int>(X, Y + H - 3, W, 3).Intersects(Clip) &&
    !TRectT<int>(X + W - 3, Y, 3, H).Intersects(Clip))
  {
    return;
  }
  // First the inner ring, one pixel in from the edge, with its corners filled.
  pSurface->DrawVerticalLine(TPointT<int>(X + 1, Y + 1), H - 2, Color, 1.0f);
  pSurface->DrawVerticalLine(TPointT<int>(X + W - 2, Y + 1), H - 2, Color, 1.0f);
  pSurface->DrawHorizontalLine(TPointT<int>(X + 1, Y + 1), W - 2, Color, 1.0f);
  pSurface->DrawHorizontalLine(TPointT<int>(X + 1, Y + H - 2), W - 2, Color, 1.0f);
  // The outer ring's lines start one pixel in and are two shorter than the side, which leaves the
  // four extreme corner pixels unpainted and makes the frame look rounded.
  pSurface->DrawHorizontalLine(TPointT<int>(X + 1, Y), W - 2, Color, 1.0f);
  pSurface->DrawHorizontalLine(TPointT<int>(X + 1, Y + H - 1), W - 2, Color, 1.0f);
  pSurface->DrawVerticalLine(TPointT<int>(X, Y + 1), H - 2, Color, 1.0f);
  pSurface->DrawVerticalLine(TPointT<int>(X + W - 1, Y + 1), H - 2, Color, 1.0f);

  // The entries at 0.75 sit diagonally inside the inner ring's corners and soften the inner edge
  // there.
  const struct
  {
    int mX, mY;
    float mOpacity;
  } kCornerPixels[] = {
    { X + 2, Y + 2, 0.75f }, { X, Y + 1, 0.5f }, { X + 1, Y, 0.5f },
    { X + 2, Y + H - 3, 0.75f }, { X, Y + H - 2, 0.5f }, { X + 1, Y + H - 1, 0.5f },
    { X + W - 3, Y + 2, 0.75f }, { X + W - 2, Y, 0.5f }, { X + W - 1, Y + 1, 0.5f },
    { X + W - 3, Y + H - 3, 0.75f }, { X + W - 2, Y + H - 1, 0.5f },
    { X + W - 1, Y + H - 2, 0.5f } };
  for (const auto& Pixel : kCornerPixels)
  {
    pSurface->SetPixel(TPointT<int>(Pixel.mX, Pixel.mY), Color, Pixel.mOpacity);
  }
}

void TSkin::DrawInvertedFrame(TSurface* pSurface, const TRectT<int>& Rect)
{
  TRectT<int> R(Rect);
  TSurfaceStateRestorer Restorer(pSurface, &R);
  const TRectT<int> Visible = SVisible(pSurface, R);
  const int X = R.Left(), Y = R.Top(), W = R.Width(), H = R.Height();

  const auto Invert = [&](int PixelX, int PixelY)
  {
    const TPointT<int> Point(PixelX, PixelY);
    // ColorAt and SetPixel address single pixels, so each point is tested against the visible part
    // before it is read or written.
    if (PixelX < Visible.Left() || PixelX >= Visible.Right() || PixelY < Visible.Top() ||
      PixelY >= Visible.Bottom())
    {
      return;
    }
    const TColor Pixel = pSurface->ColorAt(Point);
    TColor Inverted(Pixel);
    Inverted.Invert();
    // Inverted channels of 55, 155 and 255 average to a grey of 155. Mixed half and half with an
    // original channel of 200 this gives 177, so the frame keeps a tint of what lies below.
    const int Grey = (Inverted.Red() + Inverted.Green() + Inverted.Blue()) / 3;
    pSurface->SetPixel(Point, SWeighted(TColor(Grey, Grey, Grey), 128, Pixel, 128, 8), 1.0f);
  };
  for (int i = 0; i < W; ++i)
  {
    Invert(X + i, Y);
    Invert(X + i, Y + H - 1);
  }
  for (int j = 0; j < H; ++j)
  {
    Invert(X, Y + j);
    Invert(X + W - 1, Y + j);
  }
}

void TSkin::DrawCylinderBar(TSurface* pSurface, const TRectT<int>& Rect, const TColor& Color,
  float Factor)
{
  TRectT<int> R(Rect);
  TSurfaceStateRestorer Restorer(pSurface, &R);
  if (SVisible(pSurface, R).IsEmpty())
  {
    return;
  }
  const int X = R.Left(), Y = R.Top(), W = R.Width(), H = R.Height();
  if (W > 2 && H > 2)
  {
    // The shading fills the area inside the one-pixel outline, hence H - 2 rows.
    const int N = H - 2;
    const TColorStep Step(Color, Color / Factor, N);
    for (int k = 0; k < N; ++k)
    {
      // The steps rise to the middle and fall again. With N = 10, row 0 has 0 steps, row 5 has 5
      // and row 9 has 1, so the centre gets only half way from Color to Color / Factor.
      pSurface->DrawHorizontalLine(TPointT<int>(X + 1, Y + 1 + k), W - 2,
        Step.At(Color, (float)(k < N / 2 ? k : N - k)), 1.0f);
    }
  }
  SStrokeBarOutline(pSurface, R, Color);
}

void TSkin::DrawGradientBar(TSurface* pSurface, const TRectT<int>& Rect, const TColor& Color,
  float Factor)
{
  TRectT<int> R(Rect);
  TSurfaceStateRestorer Restorer(pSurface, &R);
  if (SVisible(pSurface, R).IsEmpty())
  {
    return;
  }
  const int X = R.Left(), Y = R.Top(), W = R.Width(), H = R.Height();
  if (W > 2 && H > 2)
  {
    // Runs from Color / Factor at the left towards Color. With W = 100, column 50 is half way and
    // column 99 stops one step short of Color. The columns use the full height, and the outline is
    // stroked over their ends.
    const TColor Near = Color / Factor;
    const TColorStep Step(Near, Color, W);
    for (int i = 0; i < W; ++i)
    {
      pSurface->DrawVerticalLine(TPointT<int>(X + i, Y), H, Step.At(Near, (float)i), 1.0f);
    }
  }
  SStrokeBarOutline(pSurface, R, Color);
}

// -------------------------------------------------------------------------------------------------

void TSkin::FillMeterColors(TList<TColor>& Colors, int Scheme, int Count)
{
  // A is the colour at the bottom of the scale, B the one at two thirds and C the one at the top.
  // Setting A = B makes the lower two thirds plain, and B = C does the same for the upper third.
  TColor A, B, C;
  switch (Scheme)
  {
  case 1:
    A = B = gSkinColor(kVuMeterMeterColor);
    C = gCurrentSkin()->AdjustColorBrightness(gSkinColor(kVuMeterMeterColor), 1.4f);
    break;
  case 2:
    A = gSkinColor(kVuMeterMeterMiddleColor);
    B = C = gSkinColor(kVuMeterBackClippedColor);
    break;
  default:
    A = gSkinColor(kVuMeterMeterLowColor);
    B = gSkinColor(kVuMeterMeterMiddleColor);
    C = gSkinColor(kVuMeterMeterHighColor);
    break;
  }

  // A list that already has the right size is kept and its entries are overwritten below;
  // otherwise it is rebuilt with placeholders so that the loops can assign by index.
  if (Colors.Size() != Count)
  {
    Colors.Empty();
    if (Count <= 0)
    {
      return;
    }
    for (int i = 0; i < Count; ++i)
    {
      Colors.Append(TColor(0, 0, 0));
    }
  }
  // Reached with a Count of 0 when the list was already empty and the block above was skipped.
  if (Count <= 0)
  {
    return;
  }

  // The weight of the first colour, limited to 0..256 so that no entry
  // mixes outside its two colours.
  const auto Weight = [](double Fraction)
  {
    const int M = (int)((1.0 - Fraction) * 256.0);
    return M < 0 ? 0 : (M > 256 ? 256 : M);
  };
  // N is rounded down while TwoThirds keeps its fraction. For Count = 10, N is 6 and TwoThirds
  // about 6.67, so entry 6 gets a fraction of -0.2 and a raw weight of 307, which Weight limits to
  // 256, plain B.
  const int N = (2 * Count) / 3;
  const double TwoThirds = 2.0 * Count / 3.0;
  const double Third = Count / 3.0;
  for (int i = 0; i < N; ++i)
  {
    const int M = Weight(i / TwoThirds);
    Colors[i] = SWeighted(A, M, B, 256 - M, 8);
  }
  for (int i = N; i < Count; ++i)
  {
    // For Count = 9, entry 6 has weight 256 and is plain B, while entry 8 has weight 85, about two
    // thirds of the way to C.
    const int M = Weight((i - TwoThirds) / Third);
    Colors[i] = SWeighted(B, M, C, 256 - M, 8);
  }
}
