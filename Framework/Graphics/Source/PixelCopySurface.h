#pragma once

#include "Framework/CoreTypes/Source/Pointer.h"
#include "Framework/Graphics/Source/AlphaMask.h"
#include "Framework/Graphics/Source/PixelCopy.h"
#include "Framework/Graphics/Source/PixelCopyAggRenderer.h"
#include "Framework/Graphics/Source/Surface.h"

// The surface's drawing on a plain pixel buffer, for every pixel format:
// pixels, lines, rectangles and same-size copies through the format's pixel
// copier, anti-aliased shapes and scaled or blended copies through the
// renderer. The platform surface owns the buffer and sets the pixels, the
// pitch, the colour tables, the copier and the renderer.
class TPixelCopySurface : public TSurface
{
public:
  // Both clips (0, 0, width, height), scale 1/1, no colour key.
  explicit TPixelCopySurface(const TPointT<int>& Size);
  ~TPixelCopySurface() override;

  TPointT<int> Size() const override;

  TFraction ScaleFactor() const override;
  void SetScaleFactor(const TFraction& ScaleFactor) override;

  TRectT<int> ClipRect() const override;
  void SetClipRect(const TRectT<int>& Rect) override;
  void IntersectClipRect(const TRectT<int>& Rect) override;

  bool HasColorKey() const override;
  TColor ColorKey() const override;
  void SetColorKey(const TColor& Color) override;

  void SaveToFile(const TString& Path, TImageFileFormat Format) override;
  void SaveRectToFile(const TString& Path, const TRectT<int>& Rect,
    TImageFileFormat Format) override;

  TAlphaMask* AlphaMask() const override;
  void CreateAlphaMask(float Opacity) override;
  void LoadAlphaMask(const TString& Path) override;

  void Blit(const TPointT<int>& Destination, TSurface* pSource,
    const TRectT<int>& SourceRect, bool UseColorKey, float Opacity) override;
  void BlitAlphaMasked(const TPointT<int>& Destination, TSurface* pSource,
    const TRectT<int>& SourceRect, float Opacity) override;
  void StretchBlit(const TRectT<int>& Destination, TSurface* pSource,
    const TRectT<int>& SourceRect, float Opacity) override;
  void StretchBlitAlphaMasked(const TRectT<int>& Destination, TSurface* pSource,
    const TRectT<int>& SourceRect, float Opacity) override;
  void BlitTinted(const TPointT<int>& Destination, const TColor& Color,
    TSurface* pSource, const TRectT<int>& SourceRect, float Opacity) override;
  void BlitTintedAlphaMasked(const TPointT<int>& Destination, const TColor& Color,
    TSurface* pSource, const TRectT<int>& SourceRect, float Opacity) override;

  void Fill(const TColor& Color) override;
  TColor ColorAt(const TPointT<int>& Point) const override;
  void SetPixel(const TPointT<int>& Point, const TColor& Color, float Opacity) override;
  void DrawLine(const TPointT<int>& From, const TPointT<int>& To,
    const TColor& Color, float Opacity) override;
  void DrawVerticalLine(const TPointT<int>& Start, int Length,
    const TColor& Color, float Opacity) override;
  void DrawHorizontalLine(const TPointT<int>& Start, int Length,
    const TColor& Color, float Opacity) override;
  void FrameRect(const TRectT<int>& Rect, const TColor& Color, float Opacity) override;
  void FillRect(const TRectT<int>& Rect, const TColor& Color, float Opacity) override;
  void TileRect(const TRectT<int>& Rect, const TPointT<int>& PatternOrigin,
    TSurface* pPattern, float Opacity) override;

  void StrokePolyline(const TList<TPointT<float> >& Points, const TColor& Color,
    float Opacity, float Width) override;
  void StrokePolygon(const TList<TPointT<float> >& Points, const TColor& Color,
    float Opacity, float Width) override;
  void FillPolygon(const TList<TPointT<float> >& Points, const TColor& Color,
    float Opacity) override;
  void FillPolygonWithPattern(const TList<TPointT<float> >& Points,
    const TPointT<float>& PatternOrigin, TSurface* pPattern, float Opacity) override;
  void StrokeRoundedRect(const TRectT<int>& Rect, const TColor& Color, float Opacity,
    float Width, float RadiusTopLeft, float RadiusTopRight, float RadiusBottomLeft,
    float RadiusBottomRight) override;
  void FillRoundedRect(const TRectT<int>& Rect, const TColor& Color, float Opacity,
    float RadiusTopLeft, float RadiusTopRight, float RadiusBottomLeft,
    float RadiusBottomRight) override;
  void FillRoundedRectWithPattern(const TRectT<int>& Rect,
    const TPointT<int>& PatternOrigin, TSurface* pPattern, float Opacity,
    float RadiusTopLeft, float RadiusTopRight, float RadiusBottomLeft,
    float RadiusBottomRight) override;
  void StrokeCircle(const TPointT<float>& Center, const TColor& Color, float Radius,
    float Opacity, float Width) override;
  void FillCircle(const TPointT<float>& Center, const TColor& Color, float Radius,
    float Opacity) override;
  void FillCircleWithPattern(const TPointT<float>& Center,
    const TPointT<float>& PatternOrigin, TSurface* pPattern, float Radius,
    float Opacity) override;
  void StrokeEllipse(const TPointT<float>& Center, const TColor& Color,
    float RadiusX, float RadiusY, float Opacity, float Width) override;
  void FillEllipse(const TPointT<float>& Center, const TColor& Color,
    float RadiusX, float RadiusY, float Opacity) override;
  void FillEllipseWithPattern(const TPointT<float>& Center,
    const TPointT<float>& PatternOrigin, TSurface* pPattern, float RadiusX, float RadiusY,
    float Opacity) override;

  int TextWidth(const TString& Text, int FontIndex) const override;
  int CharWidth(TUnicodeChar Character, int FontIndex) const override;
  int TextHeight(const TString& Text, int FontIndex) const override;
  int LineHeight(int FontIndex) const override;
  TPointT<int> DrawText(const TPointT<int>& Position, const TString& Text,
    const TColor& Color, int FontIndex) override;
  TPointT<int> DrawOrientedText(const TPointT<int>& Position, const TString& Text,
    const TColor& Color, int Orientation, int FontIndex) override;

  void RecolorRect(const TRectT<int>& Rect, const TColor& BrightColor,
    const TColor& DarkColor, float BrightnessOffset) override;
  void RecolorRectExceptColor(const TRectT<int>& Rect, const TColor& BrightColor,
    const TColor& DarkColor, const TColor& KeptColor, float BrightnessOffset) override;
  void LuminanceHistogram(double Histogram[256], double& Mean) const override;

  void SwitchToPixelCoordinates(TRectT<int>* pRect) override;
  void SetScaleFactorAndClipRect(TFraction ScaleFactor, const TRectT<int>& ClipRect) override;

  // The address of the first pixel row and the signed row pitch in bytes.
  virtual void* Pixels() const;
  virtual int BytesPerLine() const;
  virtual unsigned int ColorToPixel(const TColor& Color) const = 0;
  virtual TColor PixelToColor(unsigned int Pixel) const = 0;

  // Pixel accessors in pixel coordinates, for the glyph blitters.
  const TRectT<int>& PixelClipRect() const;
  // No clip test: the point lies on the surface.
  TColor ColorAtPixel(const TPointT<int>& Point) const;
  // These three write only inside the pixel clip.
  void SetColorAtPixel(const TPointT<int>& Point, const TColor& Color);
  void BlendColorAtPixel(const TPointT<int>& Point, const TColor& Color, float Opacity);
  void SetPixelValueAt(const TPointT<int>& Point, unsigned int Value);
  // The copier whose rows those read and write, when it keeps its pixels as
  // P (unsigned int or unsigned short), else null: the glyph blitters then
  // go pixel by pixel.
  template <typename P>
  const TPixelCopyT<P>* PixelCopyAs() const
  {
    return mpPixelCopy && mpPixelCopy->RowPixelBytes() == (int)sizeof(P) ?
      static_cast<const TPixelCopyT<P>*>(mpPixelCopy.Object()) : nullptr;
  }

  // Logical to pixel coordinates with this surface's scale factor: a
  // rectangle's edges are converted, so adjacent rectangles stay adjacent.
  TPointT<int> ToPixels(const TPointT<int>& Point) const;
  TRectT<int> ToPixels(const TRectT<int>& Rect) const;
  // Shape positions and lengths, multiplied by n/d as floats.
  TPointT<float> ToPixels(const TPointT<float>& Point) const;
  float ToPixels(float Length) const;

protected:
  TPointT<int> mSize;
  TRectT<int> mPixelClipRect;
  TRectT<int> mClipRect;
  void* mpPixels;
  int mBytesPerLine;
  bool mHasColorKey;
  TColor mColorKey;
  TFraction mScaleFactor;
  TPtr<TPixelCopy> mpPixelCopy;
  TPtr<TPixelCopyAggRenderer> mpRenderer;
  TPtr<TAlphaMask> mpAlphaMask;

  // Each channel's contribution to a pixel value, and the bits set in every
  // pixel made from a colour.
  unsigned int mRedTable[256];
  unsigned int mGreenTable[256];
  unsigned int mBlueTable[256];
  unsigned int mAlphaWord;

private:
  bool IsUnscaled() const;
  // The source as a pixel-copy surface when a blit of it at that opacity
  // draws anything (with a mask when the blit needs one), else null.
  TPixelCopySurface* SourceToDraw(TSurface* pSource, float Opacity, bool NeedsAlphaMask) const;
  // In pixels: a draw at Point with the source rectangle's logical size.
  TRectT<int> DestinationAt(const TPointT<int>& Point, const TRectT<int>& SourceRect) const;
  // Whether any pixel of the rectangle passes the pixel clip.
  bool IsVisible(const TRectT<int>& PixelRect) const;
  // A vertical line when Start and End share x, else a horizontal one.
  void DrawStraightLine(const TPointT<int>& Start, const TPointT<int>& End,
    const TColor& Color, float Opacity);
  // The pixel rectangle filled with a raw value, blended below opacity 1.
  void FillPixelRect(const TRectT<int>& Rect, unsigned int Value, float Opacity);
  void BlendPixel(const TPointT<int>& Point, const TColor& Color, float Opacity);
  // Same-size copy of pixel rectangles; opaque copies go through the copier
  // and carry the source mask along.
  void BlitSameSize(const TRectT<int>& Destination, TPixelCopySurface* pSource,
    const TRectT<int>& SourceRect, bool UseColorKey, float Opacity);
  // The renderer's scaled blit, then the source mask stretched along.
  void BlitScaled(const TRectT<int>& Destination, TPixelCopySurface* pSource,
    const TRectT<int>& SourceRect, bool UseColorKey, float Opacity);
  void StretchAlphaMask(const TRectT<int>& Destination, TPixelCopySurface* pSource,
    const TRectT<int>& SourceRect);
  // Shapes in pixels; false when nothing would be drawn: no renderer, no
  // opacity, too few points or a negative radius, or a box (widened by the
  // stroke width) that misses the pixel clip.
  bool PreparePoints(const TList<TPointT<float> >& Points, float Opacity, float Width,
    TList<TPointT<float> >& PixelPoints) const;
  bool PrepareEllipse(const TPointT<float>& Center, float& RadiusX, float& RadiusY,
    float Opacity, float Width, TPointT<float>& PixelCenter) const;
  bool PrepareRect(const TRectT<int>& Rect, float Opacity, float Width,
    TRectT<int>& PixelRect) const;
  // Recolours the pixels of the rectangle, except those of the kept colour
  // when one is given.
  void RecolorPixels(const TRectT<int>& Rect, const TColor& BrightColor,
    const TColor& DarkColor, const TColor* pKeptColor, float BrightnessOffset);
};
