#pragma once

#include "Framework/CoreTypes/Source/Point.h"
#include "Framework/CoreTypes/Source/Rect.h"
#include "Framework/CoreTypes/Source/ReferenceCountable.h"
#include "Framework/Graphics/Source/PixelFormat.h"

class TPixelCopySurface;

// The plain pixel work of one pixel format on a surface's memory: pixels,
// runs, fills, blends and copies. Points and rectangles are pixels of the
// copier's own buffer; nothing is clipped, so callers pass areas inside the
// buffers. Source surfaces have the same pixel format.
class TPixelCopy : public TReferenceCountable
{
public:
  virtual unsigned int GetPixel(const TPointT<int>& Point) const = 0;
  virtual void SetPixel(const TPointT<int>& Point, unsigned int Value) = 0;
  virtual void DrawVerticalLine(const TPointT<int>& Start, int Length, unsigned int Value) = 0;
  virtual void DrawHorizontalLine(const TPointT<int>& Start, int Length, unsigned int Value) = 0;
  virtual void FillRect(const TRectT<int>& Rect, unsigned int Value) = 0;
  // Destination x (1 - opacity) + value x opacity, with 8-bit weights.
  virtual void BlendRect(const TRectT<int>& Rect, unsigned int Value, float Opacity) = 0;
  virtual void CopyRect(const TPointT<int>& Destination, const TPixelCopySurface* pSource,
    const TRectT<int>& SourceRect) = 0;
  // Nearest neighbour; the first and last destination pixels take the first
  // and last source pixels.
  virtual void StretchRect(const TRectT<int>& Destination, const TPixelCopySurface* pSource,
    const TRectT<int>& SourceRect) = 0;
  // Skips the source pixels that equal the source's colour key.
  virtual void CopyRectWithColorKey(const TPointT<int>& Destination,
    const TPixelCopySurface* pSource, const TRectT<int>& SourceRect) = 0;
  // sizeof(P) for a TPixelCopyT<P>, whose rows callers may then work on
  // directly; 0 for other copiers.
  virtual int RowPixelBytes() const { return 0; }
};

// P is unsigned short for 16-bit pixels, unsigned int for 32-bit pixels.
template <typename P>
class TPixelCopyT : public TPixelCopy
{
public:
  // Pitch in pixels; the pixels stay the surface's.
  TPixelCopyT(const TPixelFormat& PixelFormat, void* pPixels, int Pitch);

  unsigned int GetPixel(const TPointT<int>& Point) const override;
  void SetPixel(const TPointT<int>& Point, unsigned int Value) override;
  void DrawVerticalLine(const TPointT<int>& Start, int Length, unsigned int Value) override;
  void DrawHorizontalLine(const TPointT<int>& Start, int Length, unsigned int Value) override;
  void FillRect(const TRectT<int>& Rect, unsigned int Value) override;
  void BlendRect(const TRectT<int>& Rect, unsigned int Value, float Opacity) override;
  void CopyRect(const TPointT<int>& Destination, const TPixelCopySurface* pSource,
    const TRectT<int>& SourceRect) override;
  void StretchRect(const TRectT<int>& Destination, const TPixelCopySurface* pSource,
    const TRectT<int>& SourceRect) override;
  void CopyRectWithColorKey(const TPointT<int>& Destination, const TPixelCopySurface* pSource,
    const TRectT<int>& SourceRect) override;
  int RowPixelBytes() const override { return (int)sizeof(P); }

  // The pixels GetPixel and SetPixel read and write in row Y.
  P* Row(int Y) const { return mpPixels + (ptrdiff_t)Y * mPitch; }

private:
  static const P* SSourceRow(const TPixelCopySurface* pSource, int Y);

  TPixelFormat mPixelFormat;
  P* mpPixels;
  int mPitch;
};

extern template class TPixelCopyT<unsigned short>;
extern template class TPixelCopyT<unsigned int>;
