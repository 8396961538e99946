#include "Framework/Skin/Source/Skin.h"

#include "Framework/Graphics/Source/Surface.h"
#include "Framework/Graphics/Source/Texture.h"
#include "Framework/Skin/Source/SkinColorRules.h"

#include <algorithm>
#include <cmath>

namespace
{
  // Skin colours by index.
  enum
  {
    kButtonBack = 7,
    kSelectionBack = 12,
    kSlider = 24
  };

  // Length and thickness of the focus marks of a rectangle.
  void SFocusMarkSize(const TRectT<int>& Rect, int& rLength, int& rThickness)
  {
    const int W = Rect.Width();
    const int H = Rect.Height();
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
  DrawFocusFrameWithColor(pSurface, Rect, gSkinColor(kSelectionBack), Opacity);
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
    Points.ClearEntries();
    for (const TPoint& Point : Mark)
    {
      Points.Append(Point);
    }
    pSurface->FillPolygon(Points, Color, Opacity);
  }
}

void TSkin::DrawRotaryKnob(TSurface* pSurface, const TRectT<int>& Rect, bool Highlighted,
  bool Enabled, int Style, float Value)
{
  typedef TPointT<float> TPoint;

  const float Radius = (float)(std::min(Rect.Width(), Rect.Height()) - 2) * 0.5f;
  const TPoint Center((float)(Rect.Left() + 1) + Radius - 0.5f,
    (float)(Rect.Top() + 1) + Radius - 0.5f);

  const TColor ButtonBack = gSkinColor(kButtonBack);
  const TColor Face = Highlighted ? AdjustColorBrightness(ButtonBack, 1.5f) : ButtonBack;
  TTexture* pDisc =
    mTextures.Texture(TSkinTextures::kRoundButton, Highlighted ? kNormalColor : kDarkColor);
  if (pDisc)
  {
    pDisc->DrawCircle(pSurface, Center, Radius - 0.5f);
  }

  TColor Wedge = gSkinColor(kSlider);
  if (!Enabled)
  {
    gMixColors(Wedge, Face, 0.35f);
  }
  else if (Highlighted)
  {
    Wedge = AdjustColorBrightness(Wedge, 1.5f);
  }

  const int Segments = std::max(2, (int)std::floor(Radius * (float)M_PI));

  // The value's wedge runs clockwise from the bottom; the rest wedge starts
  // where it ends, so that the two meet.
  TList<TPoint> ValuePoints;
  TList<TPoint> RestPoints;
  ValuePoints.PreallocateSpace((int)std::lround(Segments * Value) + 1);
  RestPoints.PreallocateSpace((int)std::lround((1.0f - Value) * Segments) + 1);
  ValuePoints.Append(Center);
  RestPoints.Append(Center);
  for (int i = 0; i <= Segments; ++i)
  {
    const float Position = (float)i / (float)Segments;
    const float Angle = 2.0f * (float)M_PI * (Position + 0.25f);
    const TPoint Point(Center.X() + Radius * std::cos(Angle),
      Center.Y() + Radius * std::sin(Angle));
    if (Value >= Position)
    {
      ValuePoints.Append(Point);
    }
    else
    {
      if (RestPoints.Size() == 1)
      {
        RestPoints.Append(ValuePoints.Last());
      }
      RestPoints.Append(Point);
    }
  }

  const TColor Outline = gSkinShade(Face, 0.25f);
  const float LineWidth = UnscaledLength(pSurface, 1.0f);

  pSurface->FillPolygon(ValuePoints, Wedge, 1.0f);
  pSurface->StrokePolygon(ValuePoints, Outline, 1.0f, LineWidth);
  if (RestPoints.Size() > 1)
  {
    pSurface->StrokePolygon(RestPoints, Outline, 1.0f, LineWidth);
  }

  pSurface->FillCircle(Center, Face, Radius * 0.5f, 1.0f);
  pSurface->StrokeCircle(Center, Outline, Radius * 0.5f, 1.0f, LineWidth);
}
