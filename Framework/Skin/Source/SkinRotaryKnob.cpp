/*
 * Draws the knob in layers: a textured disc, a pie wedge for the value, an outline around the
 * remaining pie, and a face circle of half the radius that hides the wedges' tips and leaves a
 * ring. Both wedges come from one walk around the circle, which sorts each point by comparing its
 * position with Value.
 */
#include "Framework/Skin/Source/Skin.h"

#include "Framework/Graphics/Source/Surface.h"
#include "Framework/Graphics/Source/Texture.h"
#include "Framework/Skin/Source/SkinColorRules.h"
#include "Framework/Skin/Source/SkinRoutines.h"

#include <algorithm>
#include <cmath>
#include <numbers>

// The toolkit's rotary knob.

void TSkin::DrawRotaryKnob(TSurface* pSurface, const TRectT<int>& Rect, bool Highlighted,
  bool Enabled, int Style, float Value)
{
  typedef TPointT<float> TPoint;

  // A 32 by 32 rectangle at the origin gives a radius of 15 and a centre of 15.5. In an oblong
  // rectangle the knob stays at the left or top end.
  const float Radius = (float)(std::min(Rect.Width(), Rect.Height()) - 2) * 0.5f;
  const TPoint Center((float)(Rect.Left() + 1) + Radius - 0.5f,
    (float)(Rect.Top() + 1) + Radius - 0.5f);

  const TColor ButtonBack = gSkinColor(kButtonBackColor);
  const TColor Face = Highlighted ? AdjustColorBrightness(ButtonBack, 1.5f) : ButtonBack;
  TTexture* pDisc =
    mTextures.Texture(TSkinTextures::kRoundButton, Highlighted ? kNormalColor : kDarkColor);
  if (pDisc)
  {
    pDisc->DrawCircle(pSurface, Center, Radius - 0.5f);
  }

  TColor Wedge = gSkinColor(kSliderColor);
  if (!Enabled)
  {
    gMixColors(Wedge, Face, 0.35f);
  }
  else if (Highlighted)
  {
    Wedge = AdjustColorBrightness(Wedge, 1.5f);
  }

  // A radius of 15 gives 47 segments of about two units each; the minimum of 2 keeps the division
  // by Segments valid for tiny knobs.
  const int Segments = std::max(2, (int)std::floor(Radius * (float)std::numbers::pi));

  // The value's wedge runs clockwise from the bottom; the rest wedge starts
  // where it ends, so that the two meet.
  TList<TPoint> ValuePoints;
  TList<TPoint> RestPoints;
  // Both sizes assume a Value from 0 to 1.
  ValuePoints.PreallocateSpace((int)std::lround(Segments * Value) + 1);
  RestPoints.PreallocateSpace((int)std::lround((1.0f - Value) * Segments) + 1);
  ValuePoints.Append(Center);
  RestPoints.Append(Center);
  for (int i = 0; i <= Segments; ++i)
  {
    const float Position = (float)i / (float)Segments;
    const float Angle = 2.0f * (float)std::numbers::pi * (Position + 0.25f);
    const TPoint Point(Center.X() + Radius * std::cos(Angle),
      Center.Y() + Radius * std::sin(Angle));
    if (Value >= Position)
    {
      ValuePoints.Append(Point);
    }
    else
    {
      // Repeats the value wedge's last point as the first rim point here, giving both wedges a
      // common edge.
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
  // At a Value of 1 the list holds just the centre, so there is no outline to draw.
  if (RestPoints.Size() > 1)
  {
    pSurface->StrokePolygon(RestPoints, Outline, 1.0f, LineWidth);
  }

  pSurface->FillCircle(Center, Face, Radius * 0.5f, 1.0f);
  pSurface->StrokeCircle(Center, Outline, Radius * 0.5f, 1.0f, LineWidth);
}
