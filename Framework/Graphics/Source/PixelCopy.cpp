/*
 * Implements the pixel copier for 16-bit and 32-bit pixels, with one template body per operation.
 * Points and rectangles become addresses through the row helpers, one for the copier's own buffer
 * and one for a source surface. Fills, blends and plain copies split at compile time by pixel
 * size: 16-bit rows go through word routines or per-pixel blends, 32-bit ones through IPP or
 * vector code. Stretching, colour-keyed copies and single pixels share one path for both sizes.
 * The copier keeps no state between calls beyond the format, pixel pointer and pitch given at
 * construction.
 */
#include "Framework/Graphics/Source/PixelCopy.h"

#include "Framework/CoreTypes/Source/IppLayer.h"
#include "Framework/CoreTypes/Source/Memory.h"
#include "Framework/Graphics/Source/PixelCopySurface.h"

#include <cstring>
#include <type_traits>

namespace
{
  // Four 32-bit pixels as bytes, and as 16-bit lanes for the blend.
  typedef unsigned char TU8x16 __attribute__((vector_size(16)));
  // Sixteen unsigned lanes, one per byte of TU8x16. A product of two bytes plus 127 is at most
  // 65152, so it fits a lane without wrapping.
  typedef unsigned short TU16x16 __attribute__((vector_size(32)));

  // Half away from zero, then truncated.
  int gRound(double Value)
  {
    return (int)((Value < 0.0) ? (Value - 0.5) : (Value + 0.5));
  }

  // Maps the first and last destination positions onto the first and last source positions. From 4
  // to 7 pixels the step is 3 / 6 = 0.5, and the rounded positions are 0, 1, 1, 2, 2, 3, 3. A
  // single destination pixel gets step 0, which avoids dividing by zero and takes the first source
  // pixel.
  double gStretchStep(int SourceLength, int DestinationLength)
  {
    return (DestinationLength >= 2) ?
      (double)(SourceLength - 1) / (double)(DestinationLength - 1) : 0.0;
  }

  IppiSize gSize(const TRectT<int>& Rect)
  {
    return IppiSize { Rect.Width(), Rect.Height() };
  }

  // 16-bit blend: every 8-bit channel weighted by Alpha and Beta (summing to
  // 255) and shifted back into its field.
  unsigned int gBlend565(unsigned int Old, unsigned int New, int Alpha, int Beta)
  {
    // The shift of 11 is 8 for the weight and 3 to return to five bits. A red field of 16 reads as
    // 128; blended with 0 at Beta 128 it gives 16384 >> 11 = 8.
    const unsigned int R = ((((Old >> 8) & 0xf8) * Beta + ((New >> 8) & 0xf8) * Alpha) >> 11);
    // Green has six bits, hence the wider mask and a shift of only 10.
    const unsigned int G = ((((Old >> 3) & 0xfc) * Beta + ((New >> 3) & 0xfc) * Alpha) >> 10);
    const unsigned int B = ((((Old << 3) & 0xff) * Beta + ((New << 3) & 0xff) * Alpha) >> 11);
    return (R << 11) | (G << 5) | B;
  }

  unsigned int gBlend555(unsigned int Old, unsigned int New, int Alpha, int Beta)
  {
    // Red starts at bit 10 here, so each shift is one less than in 565; bit 15 is masked off and
    // ends up clear.
    const unsigned int R = ((((Old >> 7) & 0xf8) * Beta + ((New >> 7) & 0xf8) * Alpha) >> 11);
    const unsigned int G = ((((Old >> 2) & 0xf8) * Beta + ((New >> 2) & 0xf8) * Alpha) >> 11);
    const unsigned int B = ((((Old << 3) & 0xff) * Beta + ((New << 3) & 0xff) * Alpha) >> 11);
    return (R << 10) | (G << 5) | B;
  }
}

template <typename P>
TPixelCopyT<P>::TPixelCopyT(const TPixelFormat& PixelFormat, void* pPixels, int Pitch)
  : mPixelFormat(PixelFormat), mpPixels(static_cast<P*>(pPixels)), mPitch(Pitch)
{
}

// BytesPerLine counts bytes, so the offset is added before the cast to P. The ptrdiff_t cast keeps
// the product from being computed in int.
template <typename P>
const P* TPixelCopyT<P>::SSourceRow(const TPixelCopySurface* pSource, int Y)
{
  return reinterpret_cast<const P*>(
    static_cast<const unsigned char*>(pSource->Pixels()) + (ptrdiff_t)Y * pSource->BytesPerLine());
}

template <typename P>
unsigned int TPixelCopyT<P>::GetPixel(const TPointT<int>& Point) const
{
  return Row(Point.Y())[Point.X()];
}

template <typename P>
void TPixelCopyT<P>::SetPixel(const TPointT<int>& Point, unsigned int Value)
{
  Row(Point.Y())[Point.X()] = (P)Value;
}

template <typename P>
void TPixelCopyT<P>::DrawVerticalLine(const TPointT<int>& Start, int Length, unsigned int Value)
{
  for (int i = 0; i < Length; ++i)
  {
    Row(Start.Y() + i)[Start.X()] = (P)Value;
  }
}

template <typename P>
void TPixelCopyT<P>::DrawHorizontalLine(const TPointT<int>& Start, int Length,
  unsigned int Value)
{
  P* pPixel = Row(Start.Y()) + Start.X();
  for (int i = 0; i < Length; ++i)
  {
    pPixel[i] = (P)Value;
  }
}

template <typename P>
void TPixelCopyT<P>::FillRect(const TRectT<int>& Rect, unsigned int Value)
{
  if (Rect.IsEmpty())
  {
    return;
  }

  if constexpr (sizeof(P) == 2)
  {
    for (int y = Rect.Top(); y < Rect.Bottom(); ++y)
    {
      TMemory::SetWord(Row(y) + Rect.Left(), (int16_t)Value, (size_t)Rect.Width());
    }
  }
  else
  {
    // 32-bit fills always write alpha 255.
    const Ipp8u Channels[4] = { (Ipp8u)(Value & 0xff), (Ipp8u)((Value >> 8) & 0xff),
      (Ipp8u)((Value >> 16) & 0xff), 255 };
    // IPP takes its row step in bytes, while mPitch counts pixels.
    ippiSet_8u_C4R(Channels, reinterpret_cast<Ipp8u*>(Row(Rect.Top()) + Rect.Left()),
      mPitch * 4, gSize(Rect));
  }
}

template <typename P>
void TPixelCopyT<P>::BlendRect(const TRectT<int>& Rect, unsigned int Value, float Opacity)
{
  if (Rect.IsEmpty())
  {
    return;
  }

  // Truncates, so opacity 0.5 gives Alpha 127 and Beta 128. Opacity must lie in 0 to 1 for both
  // weights to stay within a byte.
  const int Alpha = (int)(Opacity * 255.0f);
  const int Beta = 255 - Alpha;

  if constexpr (sizeof(P) == 2)
  {
    // P is the same type for both 16-bit layouts, so the stored format decides; anything but 565
    // is blended as 555.
    const bool Is565 = (mPixelFormat.mAggFormat == TPixelFormat::kRgb565);
    for (int y = Rect.Top(); y < Rect.Bottom(); ++y)
    {
      P* pPixel = Row(y) + Rect.Left();
      for (int x = 0; x < Rect.Width(); ++x)
      {
        pPixel[x] = (P)(Is565 ? gBlend565(pPixel[x], Value, Alpha, Beta) :
          gBlend555(pPixel[x], Value, Alpha, Beta));
      }
    }
  }
  else
  {
    // One pass of what scaling by beta (rounded) and then adding the
    // weighted colour (saturated) give; alpha always ends at 255. The
    // division by 255 is exact for the sums that occur (at most 65152).
    const Ipp8u Add[4] = { (Ipp8u)((Alpha * (int)(Value & 0xff)) >> 8),
      (Ipp8u)((Alpha * (int)((Value >> 8) & 0xff)) >> 8),
      (Ipp8u)((Alpha * (int)((Value >> 16) & 0xff)) >> 8), 255 };
    const unsigned short Weight = (Ipp8u)Beta;
    TU16x16 AddLanes;
    for (int i = 0; i < 16; ++i)
    {
      AddLanes[i] = Add[i % 4];
    }
    // Four pixels fill one vector. A width of 10 gives two groups and leaves bytes 32 to 39 to the
    // scalar loop.
    const int Groups = Rect.Width() / 4;
    for (int y = Rect.Top(); y < Rect.Bottom(); ++y)
    {
      Ipp8u* pRow = reinterpret_cast<Ipp8u*>(Row(y) + Rect.Left());
      for (int g = 0; g < Groups; ++g)
      {
        TU8x16 Bytes;
        // Copied through memcpy because a row may start at an address that is not a multiple of
        // 16.
        std::memcpy(&Bytes, pRow + g * 16, 16);
        const TU16x16 Scaled = __builtin_convertvector(Bytes, TU16x16) * Weight + 127;
        // With Alpha 127, an old byte of 100 scales to 12800 + 127 = 12927 and then (12927 + 1 +
        // 50) >> 8 = 50; a new byte of 200 adds 99, giving 149.
        TU16x16 Sum = ((Scaled + 1 + (Scaled >> 8)) >> 8) + AddLanes;
        // The clamp must precede the narrowing, which keeps only the low byte of each lane.
        Sum = Sum > 255 ? 255 : Sum;
        const TU8x16 Result = __builtin_convertvector(Sum, TU8x16);
        std::memcpy(pRow + g * 16, &Result, 16);
      }
      // Starts at a multiple of 16, so i % 4 still names the channel. The arithmetic matches the
      // vector loop, so no seam shows.
      for (int i = Groups * 16; i < Rect.Width() * 4; ++i)
      {
        const unsigned int Scaled = pRow[i] * (unsigned int)Weight + 127;
        const unsigned int Sum = ((Scaled + 1 + (Scaled >> 8)) >> 8) + Add[i % 4];
        pRow[i] = (Ipp8u)(Sum > 255 ? 255 : Sum);
      }
    }
  }
}

template <typename P>
void TPixelCopyT<P>::CopyRect(const TPointT<int>& Destination, const TPixelCopySurface* pSource,
  const TRectT<int>& SourceRect)
{
  if (SourceRect.IsEmpty())
  {
    return;
  }

  if constexpr (sizeof(P) == 2)
  {
    for (int y = 0; y < SourceRect.Height(); ++y)
    {
      TMemory::CopyWord(Row(Destination.Y() + y) + Destination.X(),
        SSourceRow(pSource, SourceRect.Top() + y) + SourceRect.Left(),
        (size_t)SourceRect.Width());
    }
  }
  else
  {
    // The same step locates the first row and walks down the rest, so both agree on where rows
    // begin.
    const int SourceStep = pSource->BytesPerLine() / 4 * 4;
    const Ipp8u* pSourceFirst = static_cast<const Ipp8u*>(pSource->Pixels()) +
      (ptrdiff_t)SourceRect.Top() * SourceStep + SourceRect.Left() * 4;
    ippiCopy_8u_C4R(pSourceFirst, SourceStep,
      reinterpret_cast<Ipp8u*>(Row(Destination.Y()) + Destination.X()), mPitch * 4,
      gSize(SourceRect));
  }
}

template <typename P>
void TPixelCopyT<P>::StretchRect(const TRectT<int>& Destination,
  const TPixelCopySurface* pSource, const TRectT<int>& SourceRect)
{
  if (Destination.Height() <= 0)
  {
    return;
  }

  const double StepX = gStretchStep(SourceRect.Width(), Destination.Width());
  const double StepY = gStretchStep(SourceRect.Height(), Destination.Height());

  for (int i = 0; i < Destination.Height(); ++i)
  {
    // The source row is chosen once per destination row; enlarging repeats rows and shrinking
    // skips some.
    const P* pSourceRow = SSourceRow(pSource, SourceRect.Top() + gRound(i * StepY));
    P* pRow = Row(Destination.Top() + i) + Destination.Left();
    for (int j = 0; j < Destination.Width(); ++j)
    {
      pRow[j] = pSourceRow[SourceRect.Left() + gRound(j * StepX)];
    }
  }
}

template <typename P>
void TPixelCopyT<P>::CopyRectWithColorKey(const TPointT<int>& Destination,
  const TPixelCopySurface* pSource, const TRectT<int>& SourceRect)
{
  // 32-bit pixels are compared without their alpha byte.
  const unsigned int CompareMask = (sizeof(P) == 4) ? 0x00ffffffu : 0xffffu;
  // The key is masked like the pixels, so 0xff112233 and 0x00112233 count as equal in 32 bits.
  const unsigned int Key = pSource->ColorToPixel(pSource->ColorKey()) & CompareMask;

  for (int y = 0; y < SourceRect.Height(); ++y)
  {
    const P* pSourcePixel = SSourceRow(pSource, SourceRect.Top() + y) + SourceRect.Left();
    P* pPixel = Row(Destination.Y() + y) + Destination.X();
    for (int x = 0; x < SourceRect.Width(); ++x)
    {
      if (((unsigned int)pSourcePixel[x] & CompareMask) != Key)
      {
        // The whole pixel is copied, alpha byte included; where the key matches, the destination
        // keeps its old value.
        pPixel[x] = pSourcePixel[x];
      }
    }
  }
}

// The member bodies are visible only here, so another pixel type needs its own instantiation
// beside these and a matching extern declaration in the header.
template class TPixelCopyT<unsigned short>;
template class TPixelCopyT<unsigned int>;
