/*
 * Keeps one opacity byte per pixel in a row-major array and converts between these bytes and float
 * opacities. Copying and stretching take raw bytes from a mask of the same class and converted
 * opacities from other kinds. Access to single points checks the bounds, while copying and
 * stretching index the destination directly and rely on the caller's rectangles.
 */
#include "Framework/Graphics/Source/AlphaMask.h"

#include "Framework/CoreTypes/Source/Memory.h"

#include <cmath>

namespace
{
  // Cuts the fraction off, so 0.5 gives 127.5 and then 127. The clamp follows the conversion: 1.5
  // gives 382 and ends as 255, -0.5 gives -127 and ends as 0.
  unsigned char gOpacityToByte(float Opacity)
  {
    const int Value = (int)(Opacity * 255.0f);
    return (unsigned char)((Value < 0) ? 0 : ((Value > 255) ? 255 : Value));
  }

  // Half away from zero, in single precision.
  int gRound(float Value)
  {
    return (int)((Value < 0.0f) ? (Value - 0.5f) : (Value + 0.5f));
  }

  // The step that takes the last destination index to the last source index: 3 source pixels over
  // 5 destination pixels give 2 / 4 = 0.5, which rounds to the source indices 0, 1, 1, 2, 2. A
  // destination shorter than 2 gets step 0, which avoids a division by zero and picks the first
  // source pixel.
  float gStretchStep(int SourceLength, int DestinationLength)
  {
    return (DestinationLength >= 2) ?
      (float)(SourceLength - 1) / (float)(DestinationLength - 1) : 0.0f;
  }
}

// A width or height of zero or less gives an empty array, which Fill then skips; mSize still keeps
// the size as given.
TPixelCopyAlphaMask::TPixelCopyAlphaMask(const TPointT<int>& Size, float Opacity)
  : mSize(Size),
    mBytes((Size.X() > 0 && Size.Y() > 0) ? Size.X() * Size.Y() : 0)
{
  Fill(Opacity);
}

TPointT<int> TPixelCopyAlphaMask::Size() const
{
  return mSize;
}

float TPixelCopyAlphaMask::OpacityAt(const TPointT<int>& Point) const
{
  return (float)ValueAt(Point) / 255.0f;
}

void TPixelCopyAlphaMask::SetOpacityAt(const TPointT<int>& Point, float Opacity)
{
  SetValueAt(Point, gOpacityToByte(Opacity));
}

void TPixelCopyAlphaMask::Fill(float Opacity)
{
  if (!mBytes.IsEmpty())
  {
    TMemory::SetByte(mBytes.FirstWrite(), gOpacityToByte(Opacity), (size_t)mBytes.Size());
  }
}

void TPixelCopyAlphaMask::CopyFrom(const TPointT<int>& Destination, const TAlphaMask* pSource,
  const TRectT<int>& SourceRect)
{
  if (SourceRect.IsEmpty())
  {
    return;
  }
  const TPixelCopyAlphaMask* pMemoryMask = dynamic_cast<const TPixelCopyAlphaMask*>(pSource);
  for (int y = 0; y < SourceRect.Height(); ++y)
  {
    // With a mask width of 10, destination (2, 3) and y = 1, the row starts at (3 + 1) * 10 + 2 =
    // 42.
    unsigned char* pRow = &mBytes[(Destination.Y() + y) * mSize.X() + Destination.X()];
    if (pMemoryMask)
    {
      TMemory::Copy(pRow, &pMemoryMask->mBytes[(SourceRect.Top() + y) * pMemoryMask->mSize.X() +
        SourceRect.Left()], (size_t)SourceRect.Width());
      continue;
    }
    for (int x = 0; x < SourceRect.Width(); ++x)
    {
      pRow[x] = SourceValueAt(pSource, SourceRect.Left() + x, SourceRect.Top() + y);
    }
  }
}

void TPixelCopyAlphaMask::StretchFrom(const TRectT<int>& Destination,
  const TAlphaMask* pSource, const TRectT<int>& SourceRect)
{
  const float StepX = gStretchStep(SourceRect.Width(), Destination.Width());
  const float StepY = gStretchStep(SourceRect.Height(), Destination.Height());

  for (int i = 0; i < Destination.Height(); ++i)
  {
    const int SourceY = SourceRect.Top() + gRound((float)i * StepY);
    for (int j = 0; j < Destination.Width(); ++j)
    {
      const int SourceX = SourceRect.Left() + gRound((float)j * StepX);
      mBytes[(Destination.Top() + i) * mSize.X() + Destination.Left() + j] =
        SourceValueAt(pSource, SourceX, SourceY);
    }
  }
}

unsigned char TPixelCopyAlphaMask::ValueAt(const TPointT<int>& Point) const
{
  // Points outside read as 0, so OpacityAt reports them as transparent.
  if (Point.X() < 0 || Point.Y() < 0 || Point.X() >= mSize.X() || Point.Y() >= mSize.Y())
  {
    return 0;
  }
  return mBytes[Point.Y() * mSize.X() + Point.X()];
}

void TPixelCopyAlphaMask::SetValueAt(const TPointT<int>& Point, unsigned char Value)
{
  if (Point.X() < 0 || Point.Y() < 0 || Point.X() >= mSize.X() || Point.Y() >= mSize.Y())
  {
    return;
  }
  mBytes[Point.Y() * mSize.X() + Point.X()] = Value;
}

const TArray<unsigned char>& TPixelCopyAlphaMask::Bytes() const
{
  return mBytes;
}

// mSize stays unchanged, and the indexing in the other methods depends on the array matching it.
void TPixelCopyAlphaMask::SetBytes(const TArray<unsigned char>& Bytes)
{
  mBytes = Bytes;
}

unsigned char TPixelCopyAlphaMask::SourceValueAt(const TAlphaMask* pSource, int X, int Y) const
{
  const TPixelCopyAlphaMask* pMemoryMask = dynamic_cast<const TPixelCopyAlphaMask*>(pSource);
  if (pMemoryMask)
  {
    return pMemoryMask->ValueAt(TPointT<int>(X, Y));
  }
  return gOpacityToByte(pSource->OpacityAt(TPointT<int>(X, Y)));
}
