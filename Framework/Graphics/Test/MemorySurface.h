/*
 * Gives tests a surface whose pixels lie in ordinary memory, where they can be drawn and read back
 * without a display. The TMemorySurface constructor goes from format to colour tables, buffer,
 * pixel copy and renderer, and the later steps build on what the earlier ones set. TPixelCopyT
 * serves the two- and four-byte layouts, TBgr24PixelCopy the three-byte one. The surface owns the
 * buffer and the pixel copy only points into it, so the pixel copy must not be used once the
 * surface is gone.
 */
#pragma once

// A pixel-copy surface over a plain buffer in any of the renderer's four
// layouts, bgr24 included, which no X11 visual gives: three-byte pixels
// blue, green, red.

#include "Framework/Graphics/Source/PixelCopy.h"
#include "Framework/Graphics/Source/PixelCopySurface.h"

#include <cstring>
#include <vector>

namespace GraphicsTest
{
  // The pixel work on three-byte pixels; values are 0xRRGGBB.
  class TBgr24PixelCopy : public TPixelCopy
  {
  public:
    // The pixels stay the caller's and must outlive this object. BytesPerLine counts bytes,
    // whereas TPixelCopyT is given its line length in pixels. Coordinates are not checked in this
    // class: callers pass only points and rectangles inside the buffer.
    TBgr24PixelCopy(unsigned char* pPixels, int BytesPerLine)
      : mpPixels(pPixels), mBytesPerLine(BytesPerLine) { }

    unsigned int GetPixel(const TPointT<int>& Point) const override
    {
      const unsigned char* p = At(mpPixels, mBytesPerLine, Point.X(), Point.Y());
      return (unsigned int)p[2] << 16 | (unsigned int)p[1] << 8 | p[0];
    }
    void SetPixel(const TPointT<int>& Point, unsigned int Value) override
    {
      unsigned char* p = At(mpPixels, mBytesPerLine, Point.X(), Point.Y());
      // The lowest byte goes first; bits 24 to 31 of the value are dropped.
      p[0] = (unsigned char)Value;
      p[1] = (unsigned char)(Value >> 8);
      p[2] = (unsigned char)(Value >> 16);
    }
    void DrawVerticalLine(const TPointT<int>& Start, int Length, unsigned int Value) override
    {
      FillRect(TRectT<int>(Start.X(), Start.Y(), 1, Length), Value);
    }
    void DrawHorizontalLine(const TPointT<int>& Start, int Length, unsigned int Value) override
    {
      FillRect(TRectT<int>(Start.X(), Start.Y(), Length, 1), Value);
    }
    void FillRect(const TRectT<int>& Rect, unsigned int Value) override
    {
      // Right and bottom are exclusive, so an empty rectangle writes nothing.
      for (int y = Rect.Top(); y < Rect.Bottom(); ++y)
      {
        for (int x = Rect.Left(); x < Rect.Right(); ++x)
        {
          SetPixel(TPointT<int>(x, y), Value);
        }
      }
    }
    void BlendRect(const TRectT<int>& Rect, unsigned int Value, float Opacity) override
    {
      // The weight runs from 0 to 256, not 255, so that opacity 1 gives exactly the new value and
      // opacity 0 keeps the old one. Opacity has to lie within 0 and 1, as 256 - F is unsigned.
      const unsigned int F = (unsigned int)(Opacity * 256.0f);
      for (int y = Rect.Top(); y < Rect.Bottom(); ++y)
      {
        for (int x = Rect.Left(); x < Rect.Right(); ++x)
        {
          const unsigned int Old = GetPixel(TPointT<int>(x, y));
          unsigned int New = 0;
          for (int Shift = 0; Shift < 24; Shift += 8)
          {
            // Each channel is mixed by itself and stays within 255, so nothing carries into its
            // neighbour. With F = 128, a value of 200 over 100 gives (25600 + 12800) >> 8 = 150.
            New |= ((((Value >> Shift) & 255) * F + ((Old >> Shift) & 255) * (256 - F)) >> 8)
              << Shift;
          }
          SetPixel(TPointT<int>(x, y), New);
        }
      }
    }
    void CopyRect(const TPointT<int>& Destination, const TPixelCopySurface* pSource,
      const TRectT<int>& SourceRect) override
    {
      Copy(Destination, pSource, SourceRect, false);
    }
    void StretchRect(const TRectT<int>& Destination, const TPixelCopySurface* pSource,
      const TRectT<int>& SourceRect) override
    {
      Copy(TPointT<int>(Destination.Left(), Destination.Top()), pSource, SourceRect, false);
    }
    void CopyRectWithColorKey(const TPointT<int>& Destination, const TPixelCopySurface* pSource,
      const TRectT<int>& SourceRect) override
    {
      Copy(Destination, pSource, SourceRect, true);
    }

  private:
    static unsigned char* At(void* pPixels, int BytesPerLine, int X, int Y)
    {
      // The row offset is widened before the multiplication, so a large buffer does not overflow
      // int.
      return static_cast<unsigned char*>(pPixels) + (ptrdiff_t)Y * BytesPerLine + 3 * X;
    }
    void Copy(const TPointT<int>& Destination, const TPixelCopySurface* pSource,
      const TRectT<int>& SourceRect, bool UseColorKey)
    {
      // The source surface converts its own key colour, so that the key can be compared with raw
      // pixel values.
      const unsigned int Key = pSource->ColorToPixel(pSource->ColorKey());
      for (int y = 0; y < SourceRect.Height(); ++y)
      {
        for (int x = 0; x < SourceRect.Width(); ++x)
        {
          // The source is read with three bytes per pixel as well, so it has to be a 24-bit
          // surface; no conversion takes place.
          const unsigned char* p = At(pSource->Pixels(), pSource->BytesPerLine(),
            SourceRect.Left() + x, SourceRect.Top() + y);
          const unsigned int Value =
            (unsigned int)p[2] << 16 | (unsigned int)p[1] << 8 | p[0];
          if (!UseColorKey || Value != Key)
          {
            SetPixel(TPointT<int>(Destination.X() + x, Destination.Y() + y), Value);
          }
        }
      }
    }

    unsigned char* mpPixels;
    int mBytesPerLine;
  };

  class TMemorySurface : public TPixelCopySurface
  {
  public:
    TMemorySurface(TPixelFormat::TAggFormat Format, const TPointT<int>& Size)
      : TPixelCopySurface(Size)
    {
      switch (Format)
      {
      case TPixelFormat::kRgb555:
        mFormat.Set(16, 0x7c00, 0x03e0, 0x001f);
        break;
      case TPixelFormat::kRgb565:
        mFormat.Set(16, 0xf800, 0x07e0, 0x001f);
        break;
      case TPixelFormat::kBgr24:
        mFormat.Set(24, 0xff0000, 0x00ff00, 0x0000ff);
        break;
      // kBgra32 comes here, as does any format not named above.
      default:
        mFormat.Set(32, 0xff0000, 0x00ff00, 0x0000ff);
        break;
      }
      for (int i = 0; i < 256; ++i)
      {
        // Each table keeps the top bits of a channel and moves them to their place in the pixel.
        // For 5 red bits at shift 11, 200 becomes 6400 >> 8 = 25, stored as 25 << 11 = 0xc800.
        mRedTable[i] = (((unsigned int)i << mFormat.mRedBits) >> 8) << mFormat.mRedShift;
        mGreenTable[i] = (((unsigned int)i << mFormat.mGreenBits) >> 8) << mFormat.mGreenShift;
        mBlueTable[i] = (((unsigned int)i << mFormat.mBlueBits) >> 8) << mFormat.mBlueShift;
      }
      mAlphaWord = (unsigned int)mFormat.mAlphaMask;

      const int BytesPerPixel = mFormat.mBitsPerPixel / 8;
      // Lines are rounded up to a multiple of 16 bytes: 10 pixels of 3 bytes take 32 bytes instead
      // of 30. The division by 2 or 4 below therefore leaves no rest.
      mBytesPerLine = (BytesPerPixel * Size.X() + 15) / 16 * 16;
      mMemory.assign((size_t)mBytesPerLine * (size_t)Size.Y(), 0);
      mpPixels = mMemory.data();
      if (BytesPerPixel == 2)
      {
        mpPixelCopy = new TPixelCopyT<unsigned short>(mFormat, mpPixels, mBytesPerLine / 2);
      }
      else if (BytesPerPixel == 4)
      {
        mpPixelCopy = new TPixelCopyT<unsigned int>(mFormat, mpPixels, mBytesPerLine / 4);
      }
      else
      {
        mpPixelCopy = new TBgr24PixelCopy(mMemory.data(), mBytesPerLine);
      }
      // The renderer is handed this surface, so it is made last, when format, buffer and pixel
      // copy are in place.
      mpRenderer = TPixelCopyAggRenderer::SCreate(mFormat, this);
    }

    // Both pointers belong to the base class, which is destroyed after mFormat and mMemory. They
    // are cleared here while the buffer still exists, the renderer before the pixel copy.
    ~TMemorySurface() override
    {
      mpRenderer = nullptr;
      mpPixelCopy = nullptr;
    }

    const TPixelFormat& PixelFormat() const { return mFormat; }
    // Puts another renderer in place of the surface's own.
    void SetRenderer(TPixelCopyAggRenderer* pRenderer) { mpRenderer = pRenderer; }

    int PixelFormatInfo() const override { return mFormat.mBitsPerPixel; }
    void* NativeSurface() const override { return nullptr; }
    void CopyToClipboard() override { }
    // The memory can be reached at any time, so locking always succeeds and keeps no state.
    bool IsLocked() const override { return false; }
    bool Lock() override { return true; }
    void Unlock() override { }
    bool LockPixels() override { return true; }
    bool ArePixelsLocked() const override { return true; }
    void UnlockPixels() override { }
    void SetPresentCallback(const TPresentCallback&) override { }
    void BlitFrom(const TPointT<int>& Destination, TSurface* pSource,
      const TRectT<int>& SourceRect, bool UseColorKey) override
    {
      Blit(Destination, pSource, SourceRect, UseColorKey, 1.0f);
    }
    void StretchFrom(const TRectT<int>& Destination, TSurface* pSource,
      const TRectT<int>& SourceRect) override
    {
      StretchBlit(Destination, pSource, SourceRect, 1.0f);
    }

    unsigned int ColorToPixel(const TColor& Color) const override
    {
      // The masks keep the index inside the 256 entries; a channel above 255 wraps instead of
      // being clamped.
      return mRedTable[Color.Red() & 0xff] | mGreenTable[Color.Green() & 0xff] | mAlphaWord |
        mBlueTable[Color.Blue() & 0xff];
    }
    TColor PixelToColor(unsigned int Pixel) const override
    {
      // The bits lost in ColorToPixel come back as zeros: with 5 bits, 255 is stored as 31 and
      // returns as 31 << 3 = 248. Expect exact colours only from channels of 8 bits.
      const auto Channel = [Pixel](int Mask, int Shift, int Bits) {
        return (int)((((Pixel & (unsigned int)Mask) >> Shift) << (8 - Bits)) & 0xff);
      };
      return TColor(Channel(mFormat.mRedMask, mFormat.mRedShift, mFormat.mRedBits),
        Channel(mFormat.mGreenMask, mFormat.mGreenShift, mFormat.mGreenBits),
        Channel(mFormat.mBlueMask, mFormat.mBlueShift, mFormat.mBlueBits));
    }

  private:
    TPixelFormat mFormat;
    // Not resized after the constructor, because mpPixels and the pixel copy point into it.
    std::vector<unsigned char> mMemory;
  };
}
