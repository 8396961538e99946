#pragma once

#include "Framework/CoreTypes/Source/Color.h"
#include "Framework/CoreTypes/Source/List.h"
#include "Framework/CoreTypes/Source/Point.h"
#include "Framework/CoreTypes/Source/Rect.h"
#include "Framework/CoreTypes/Source/ReferenceCountable.h"

namespace agg
{
  template <class T, unsigned CoordShift> class path_storage_integer;
}

class TAlphaMask;
class TPixelCopySurface;
class TPixelFormat;
class TSurface;

// The anti-aliased renderer of one surface: every shape that needs
// anti-aliasing or sub-pixel geometry and every bitmap draw that is scaled,
// translucent, masked, recoloured or shape-limited. All coordinates are the
// surface's pixels, already scaled; drawing is clipped to the surface's
// pixel clip.
class TPixelCopyAggRenderer : public TReferenceCountable
{
public:
  // The renderer for the pixel format's layout (rgb555 for an unknown one),
  // bound to the surface's pixel memory for the surface's life.
  static TPixelCopyAggRenderer* SCreate(const TPixelFormat& PixelFormat,
    TPixelCopySurface* pSurface);

  virtual void DrawPolyline(const TList<TPointT<float> >& Points, const TColor& Color,
    float Opacity, float Width) = 0;
  virtual void DrawRoundedRect(const TRectT<int>& Rect, const TColor& Color, float Opacity,
    float Width, float RadiusTopLeft, float RadiusTopRight, float RadiusBottomLeft,
    float RadiusBottomRight) = 0;
  virtual void FillRoundedRect(const TRectT<int>& Rect, const TColor& Color, float Opacity,
    float RadiusTopLeft, float RadiusTopRight, float RadiusBottomLeft,
    float RadiusBottomRight) = 0;
  virtual void DrawPolygon(const TList<TPointT<float> >& Points, const TColor& Color,
    float Opacity, float Width) = 0;
  virtual void FillPolygon(const TList<TPointT<float> >& Points, const TColor& Color,
    float Opacity) = 0;
  virtual void DrawEllipse(const TPointT<float>& Center, const TColor& Color, float RadiusX,
    float RadiusY, float Opacity, float Width) = 0;
  virtual void FillEllipse(const TPointT<float>& Center, const TColor& Color, float RadiusX,
    float RadiusY, float Opacity) = 0;
  // An outline in 1/64 pixel, placed at Offset.
  virtual void FillOutline(const agg::path_storage_integer<int, 6>& Outline,
    const TPointT<int>& Offset, const TColor& Color, float Opacity) = 0;

  virtual void FillRoundedRectWithBitmap(const TRectT<int>& Rect, const TPointT<float>& Origin,
    TSurface* pSource, float Opacity, float RadiusTopLeft, float RadiusTopRight,
    float RadiusBottomLeft, float RadiusBottomRight) = 0;
  virtual void FillPolygonWithBitmap(const TList<TPointT<float> >& Points,
    const TPointT<float>& Origin, TSurface* pSource, float Opacity) = 0;
  virtual void FillEllipseWithBitmap(const TPointT<float>& Center, const TPointT<float>& Origin,
    TSurface* pSource, float RadiusX, float RadiusY, float Opacity) = 0;
  virtual void Blit(const TRectT<int>& Destination, TSurface* pSource,
    const TRectT<int>& SourceRect, float Opacity, bool UseColorKey, TColor ColorKey) = 0;
  virtual void BlitWithAlphaMask(const TRectT<int>& Destination, TSurface* pSource,
    const TRectT<int>& SourceRect, const TAlphaMask* pAlphaMask, float Opacity) = 0;
  virtual void BlitRecolored(const TRectT<int>& Destination, TSurface* pSource,
    const TRectT<int>& SourceRect, const TColor& Color, float Opacity) = 0;
  virtual void BlitRecoloredWithAlphaMask(const TRectT<int>& Destination, TSurface* pSource,
    const TRectT<int>& SourceRect, const TAlphaMask* pAlphaMask, const TColor& Color,
    float Opacity) = 0;
};
