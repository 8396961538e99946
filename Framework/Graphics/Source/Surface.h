/*
 * An abstract surface for drawing, copying, text, recolouring and pixel access, so that callers
 * work through TSurface pointers without knowing the platform's image type; a new pure virtual
 * method here has to be implemented by each concrete surface. The scale factor and the clip are
 * state that drawing calls share, so code that changes them for a while has to save and restore
 * them. Locking comes in two separate pairs, one for the surface and one for its pixels. Measuring
 * text before drawing it needs the same font index in both calls.
 */
#pragma once

#include "Framework/CoreTypes/Source/Color.h"
#include "Framework/CoreTypes/Source/Fraction.h"
#include "Framework/CoreTypes/Source/FunctionPtr.h"
#include "Framework/CoreTypes/Source/List.h"
#include "Framework/CoreTypes/Source/Point.h"
#include "Framework/CoreTypes/Source/Rect.h"
#include "Framework/CoreTypes/Source/ReferenceCountable.h"
#include "Framework/CoreTypes/Source/String.h"
#include "Framework/CoreTypes/Source/WeakPtr.h"

class TAlphaMask;

// The drawing target of the toolkit: window back buffers, off-screen
// surfaces, bitmaps and textures. Drawing takes logical coordinates, which
// the scale factor n/d turns into pixels (truncating integer arithmetic);
// rectangles are half-open; an opacity of 0 or less draws nothing, 1 or more
// draws without blending.
class TSurface : public TReferenceCountable, public TWeakReferenceable
{
public:
  enum TImageFileFormat
  {
    kBmp = 0,
    kTiff = 1,
    kPng = 2,
    kPngPalette = 3,
    kJpeg = 4
  };

  // Through it the owner of a surface drops its reference when the surface's
  // pixels were lost.
  typedef TFunctionPtr<void> TPresentCallback;

  virtual TPointT<int> Size() const = 0;
  // Bits per pixel.
  virtual int PixelFormatInfo() const = 0;

  // At 3/2 the logical coordinate 5 becomes pixel 7, since 15 / 2 is truncated.
  virtual TFraction ScaleFactor() const = 0;
  virtual void SetScaleFactor(const TFraction& ScaleFactor) = 0;

  // The clip is in logical coordinates, as are the rectangles it is compared with; being
  // half-open, one at x = 0 with width 10 covers 0 to 9. Code that narrows it for a nested area
  // saves ClipRect first and puts it back with SetClipRect.
  virtual TRectT<int> ClipRect() const = 0;
  virtual void SetClipRect(const TRectT<int>& Rect) = 0;
  virtual void IntersectClipRect(const TRectT<int>& Rect) = 0;

  // BlitFrom and Blit are told by UseColorKey whether a copy is to heed a colour key; the other
  // copying methods have no such argument.
  virtual bool HasColorKey() const = 0;
  virtual TColor ColorKey() const = 0;
  virtual void SetColorKey(const TColor& Color) = 0;

  // The pointer's real type depends on the platform: an XImage for the X11 surface, which keeps
  // ownership and destroys it with itself.
  virtual void* NativeSurface() const = 0;
  // The X11 surface answers this with an error message and copies nothing.
  virtual void CopyToClipboard() = 0;

  virtual void SaveToFile(const TString& Path, TImageFileFormat Format) = 0;
  virtual void SaveRectToFile(const TString& Path, const TRectT<int>& Rect,
    TImageFileFormat Format) = 0;

  // The X11 surface keeps plain flags and not counters, so the first Unlock ends nested locks.
  // Code that may run under a caller's lock should ask first and unlock only what it locked
  // itself, as TPixelLockScope does for the pixels.
  virtual bool IsLocked() const = 0;
  virtual bool Lock() = 0;
  virtual void Unlock() = 0;
  virtual bool LockPixels() = 0;
  virtual bool ArePixelsLocked() const = 0;
  virtual void UnlockPixels() = 0;

  virtual void SetPresentCallback(const TPresentCallback& Callback) = 0;

  // Null until CreateAlphaMask or LoadAlphaMask.
  virtual TAlphaMask* AlphaMask() const = 0;
  virtual void CreateAlphaMask(float Opacity) = 0;
  virtual void LoadAlphaMask(const TString& Path) = 0;

  // SourceRect supplies the size, Destination just the corner, so the copy isn't scaled. On X11 a
  // null source or an area outside the clip ends the call quietly; otherwise the pixels of both
  // surfaces are locked and Blit runs with opacity 1.
  virtual void BlitFrom(const TPointT<int>& Destination, TSurface* pSource,
    const TRectT<int>& SourceRect, bool UseColorKey) = 0;
  // The sizes of the two rectangles may differ, which is what scales the picture; on X11 this
  // leads to StretchBlit in the same way.
  virtual void StretchFrom(const TRectT<int>& Destination, TSurface* pSource,
    const TRectT<int>& SourceRect) = 0;

  virtual void Blit(const TPointT<int>& Destination, TSurface* pSource,
    const TRectT<int>& SourceRect, bool UseColorKey, float Opacity) = 0;
  virtual void BlitAlphaMasked(const TPointT<int>& Destination, TSurface* pSource,
    const TRectT<int>& SourceRect, float Opacity) = 0;
  virtual void StretchBlit(const TRectT<int>& Destination, TSurface* pSource,
    const TRectT<int>& SourceRect, float Opacity) = 0;
  virtual void StretchBlitAlphaMasked(const TRectT<int>& Destination, TSurface* pSource,
    const TRectT<int>& SourceRect, float Opacity) = 0;
  virtual void BlitTinted(const TPointT<int>& Destination, const TColor& Color,
    TSurface* pSource, const TRectT<int>& SourceRect, float Opacity) = 0;
  virtual void BlitTintedAlphaMasked(const TPointT<int>& Destination, const TColor& Color,
    TSurface* pSource, const TRectT<int>& SourceRect, float Opacity) = 0;

  virtual void Fill(const TColor& Color) = 0;
  // A colour read back can differ from the one drawn where the pixel format has fewer than 8 bits
  // for a channel, so an exact comparison may fail.
  virtual TColor ColorAt(const TPointT<int>& Point) const = 0;
  virtual void SetPixel(const TPointT<int>& Point, const TColor& Color, float Opacity) = 0;
  virtual void DrawLine(const TPointT<int>& From, const TPointT<int>& To,
    const TColor& Color, float Opacity) = 0;
  virtual void DrawVerticalLine(const TPointT<int>& Start, int Length,
    const TColor& Color, float Opacity) = 0;
  virtual void DrawHorizontalLine(const TPointT<int>& Start, int Length,
    const TColor& Color, float Opacity) = 0;
  virtual void FrameRect(const TRectT<int>& Rect, const TColor& Color, float Opacity) = 0;
  virtual void FillRect(const TRectT<int>& Rect, const TColor& Color, float Opacity) = 0;
  virtual void TileRect(const TRectT<int>& Rect, const TPointT<int>& PatternOrigin,
    TSurface* pPattern, float Opacity) = 0;

  // Corner radii in the order top-left, top-right, bottom-left, bottom-right.
  virtual void StrokePolyline(const TList<TPointT<float> >& Points, const TColor& Color,
    float Opacity, float Width) = 0;
  virtual void StrokePolygon(const TList<TPointT<float> >& Points, const TColor& Color,
    float Opacity, float Width) = 0;
  virtual void FillPolygon(const TList<TPointT<float> >& Points, const TColor& Color,
    float Opacity) = 0;
  virtual void FillPolygonWithPattern(const TList<TPointT<float> >& Points,
    const TPointT<float>& PatternOrigin, TSurface* pPattern, float Opacity) = 0;
  virtual void StrokeRoundedRect(const TRectT<int>& Rect, const TColor& Color, float Opacity,
    float Width, float RadiusTopLeft, float RadiusTopRight, float RadiusBottomLeft,
    float RadiusBottomRight) = 0;
  virtual void FillRoundedRect(const TRectT<int>& Rect, const TColor& Color, float Opacity,
    float RadiusTopLeft, float RadiusTopRight, float RadiusBottomLeft,
    float RadiusBottomRight) = 0;
  virtual void FillRoundedRectWithPattern(const TRectT<int>& Rect,
    const TPointT<int>& PatternOrigin, TSurface* pPattern, float Opacity,
    float RadiusTopLeft, float RadiusTopRight, float RadiusBottomLeft,
    float RadiusBottomRight) = 0;
  // Radius, opacity and width are all float, so swapped arguments still compile. The order differs
  // between shapes: radius, opacity, width here, but opacity, width, then the four radii in
  // StrokeRoundedRect.
  virtual void StrokeCircle(const TPointT<float>& Center, const TColor& Color, float Radius,
    float Opacity, float Width) = 0;
  virtual void FillCircle(const TPointT<float>& Center, const TColor& Color, float Radius,
    float Opacity) = 0;
  virtual void FillCircleWithPattern(const TPointT<float>& Center,
    const TPointT<float>& PatternOrigin, TSurface* pPattern, float Radius,
    float Opacity) = 0;
  virtual void StrokeEllipse(const TPointT<float>& Center, const TColor& Color,
    float RadiusX, float RadiusY, float Opacity, float Width) = 0;
  virtual void FillEllipse(const TPointT<float>& Center, const TColor& Color,
    float RadiusX, float RadiusY, float Opacity) = 0;
  virtual void FillEllipseWithPattern(const TPointT<float>& Center,
    const TPointT<float>& PatternOrigin, TSurface* pPattern, float RadiusX, float RadiusY,
    float Opacity) = 0;

  virtual int TextWidth(const TString& Text, int FontIndex) const = 0;
  virtual int CharWidth(TUnicodeChar Character, int FontIndex) const = 0;
  virtual int TextHeight(const TString& Text, int FontIndex) const = 0;
  virtual int LineHeight(int FontIndex) const = 0;
  // Both answer the pen's end offset.
  virtual TPointT<int> DrawText(const TPointT<int>& Position, const TString& Text,
    const TColor& Color, int FontIndex) = 0;
  // Orientation 0 normal, 1 turned 90 degrees clockwise, 2 mirrored left to
  // right, 3 turned 90 degrees counter-clockwise.
  virtual TPointT<int> DrawOrientedText(const TPointT<int>& Position, const TString& Text,
    const TColor& Color, int Orientation, int FontIndex) = 0;

  virtual void RecolorRect(const TRectT<int>& Rect, const TColor& BrightColor,
    const TColor& DarkColor, float BrightnessOffset) = 0;
  virtual void RecolorRectExceptColor(const TRectT<int>& Rect, const TColor& BrightColor,
    const TColor& DarkColor, const TColor& KeptColor, float BrightnessOffset) = 0;
  // The caller provides room for 256 doubles; to the compiler the parameter is a plain pointer, so
  // the length isn't checked.
  virtual void LuminanceHistogram(double Histogram[256], double& Mean) const = 0;

  // Converts pRect (when given) to pixels in place and makes the logical
  // clip the pixel clip at the scale 1/1. Callers save ScaleFactor and
  // ClipRect before and restore them with SetScaleFactorAndClipRect.
  virtual void SwitchToPixelCoordinates(TRectT<int>* pRect) = 0;
  // Sets the scale factor and the logical clip; the pixel clip stays.
  virtual void SetScaleFactorAndClipRect(TFraction ScaleFactor, const TRectT<int>& ClipRect) = 0;
};
