#pragma once

#include "Framework/CoreTypes/Source/Array.h"
#include "Framework/CoreTypes/Source/Point.h"
#include "Framework/CoreTypes/Source/Rect.h"
#include "Framework/CoreTypes/Source/ReferenceCountable.h"

// One opacity byte per pixel of a surface, 0 transparent to 255 opaque,
// addressed with the surface's pixel coordinates.
class TAlphaMask : public TReferenceCountable
{
public:
  virtual TPointT<int> Size() const = 0;

  // The byte / 255.
  virtual float OpacityAt(const TPointT<int>& Point) const = 0;
  // Stores int(Opacity * 255); points outside the mask are ignored.
  virtual void SetOpacityAt(const TPointT<int>& Point, float Opacity) = 0;
  virtual void Fill(float Opacity) = 0;

  // Copies SourceRect of pSource to Destination. No clipping: both
  // rectangles lie inside their masks.
  virtual void CopyFrom(const TPointT<int>& Destination, const TAlphaMask* pSource,
    const TRectT<int>& SourceRect) = 0;
  // Nearest neighbour from SourceRect of pSource into Destination; the first
  // and last destination pixels take the first and last source pixels.
  virtual void StretchFrom(const TRectT<int>& Destination, const TAlphaMask* pSource,
    const TRectT<int>& SourceRect) = 0;
};

// A mask whose bytes are kept in memory, rows of exactly width bytes.
class TPixelCopyAlphaMask : public TAlphaMask
{
public:
  TPixelCopyAlphaMask(const TPointT<int>& Size, float Opacity);

  TPointT<int> Size() const override;
  float OpacityAt(const TPointT<int>& Point) const override;
  void SetOpacityAt(const TPointT<int>& Point, float Opacity) override;
  void Fill(float Opacity) override;
  void CopyFrom(const TPointT<int>& Destination, const TAlphaMask* pSource,
    const TRectT<int>& SourceRect) override;
  void StretchFrom(const TRectT<int>& Destination, const TAlphaMask* pSource,
    const TRectT<int>& SourceRect) override;

  unsigned char ValueAt(const TPointT<int>& Point) const;
  void SetValueAt(const TPointT<int>& Point, unsigned char Value);

  // Width x height bytes, row-major.
  const TArray<unsigned char>& Bytes() const;
  // Replaces the bytes by a copy of Bytes, which holds width x height bytes.
  void SetBytes(const TArray<unsigned char>& Bytes);

private:
  // The byte array of another mask of this kind; masks of other kinds are
  // read through OpacityAt.
  unsigned char SourceValueAt(const TAlphaMask* pSource, int X, int Y) const;

  TPointT<int> mSize;
  TArray<unsigned char> mBytes;
};
