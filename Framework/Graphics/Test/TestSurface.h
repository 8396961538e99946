/*
 * Keeps an image as a row-by-row array of colours and offers the lock, clip, mask and pixel calls
 * that drawing code makes on a surface. A pixel write first passes Inside, which tests the clip,
 * and then the non-const At, which tests the array bounds; both add their misses to
 * mOutsideWrites. A test draws, reads the result with Painted or ColorAtPixel and checks the
 * counter. The members are public, so a test can set the clip, scale or mask directly.
 */
#pragma once

// A surface in memory with the pixel operations of the pixel-copy surface
// that the font drawing and the image export use.

#include "Framework/CoreTypes/Source/Color.h"
#include "Framework/CoreTypes/Source/Fraction.h"
#include "Framework/CoreTypes/Source/Point.h"
#include "Framework/CoreTypes/Source/Rect.h"

#include <cstdint>
#include <memory>
#include <set>
#include <utility>
#include <vector>

namespace GraphicsTest
{
  // 8-bit opacities as the surfaces' alpha masks keep them.
  class TTestMask
  {
  public:
    // The cast truncates: 0.5 is stored as 127 and reads back as about 0.498. Opacity must lie in
    // 0 to 1 to fit the byte.
    TTestMask(int Width, int Height, float Opacity)
      : mWidth(Width), mBytes((size_t)Width * Height, (unsigned char)(Opacity * 255)) { }

    float OpacityAt(const TPointT<int>& Point) const
    {
      return mBytes[(size_t)Point.Y() * mWidth + Point.X()] / 255.0f;
    }
    void SetOpacityAt(const TPointT<int>& Point, float Opacity)
    {
      mBytes[(size_t)Point.Y() * mWidth + Point.X()] = (unsigned char)(int)(Opacity * 255.0f);
    }

  private:
    int mWidth;
    std::vector<unsigned char> mBytes;
  };

  // A surface with the pixel operations the glyph blitters use; it records
  // every write outside its pixel clip.
  class TTestSurface
  {
  public:
    TTestSurface(int Width, int Height, const TColor& Background = TColor(0, 0, 0))
      : mWidth(Width), mHeight(Height), mClip(0, 0, Width, Height),
        mPixels((size_t)Width * Height, Background) { }

    TPointT<int> Size() const { return TPointT<int>(mWidth, mHeight); }
    TRectT<int> PixelClipRect() const { return mClip; }
    bool ArePixelsLocked() const { return mLocked; }
    // The lock is a flag, not a depth, so one UnlockPixels undoes several locks. The pixel methods
    // do not look at it.
    bool LockPixels()
    {
      ++mLockCalls;
      mLocked = true;
      return true;
    }
    void UnlockPixels() { mLocked = false; }
    TFraction ScaleFactor() const { return mScale; }
    TTestMask* AlphaMask() const { return mpMask.get(); }

    // Red goes to bits 16 to 23: (1, 2, 3) becomes 0x010203, and SetPixelValueAt splits a value
    // the same way.
    uint32_t ColorToPixel(const TColor& Color) const
    {
      return (uint32_t)(Color.Red() << 16 | Color.Green() << 8 | Color.Blue());
    }
    TColor ColorAtPixel(const TPointT<int>& Point) const { return At(Point); }
    void SetColorAtPixel(const TPointT<int>& Point, const TColor& Color)
    {
      if (Inside(Point))
      {
        At(Point) = Color;
      }
    }
    void SetPixelValueAt(const TPointT<int>& Point, uint32_t Value)
    {
      SetColorAtPixel(Point, TColor(Value >> 16 & 255, Value >> 8 & 255, Value & 255));
    }
    void BlendColorAtPixel(const TPointT<int>& Point, const TColor& Color, float Opacity)
    {
      // The opacity is tested first, so a blend of 0 outside the clip is not counted as a miss.
      if (Opacity <= 0.0f || !Inside(Point))
      {
        return;
      }
      const TColor Old = At(Point);
      const float o = Opacity >= 1.0f ? 1.0f : Opacity;
      At(Point) = TColor((int)(Old.Red() * (1 - o) + Color.Red() * o),
        (int)(Old.Green() * (1 - o) + Color.Green() * o),
        (int)(Old.Blue() * (1 - o) + Color.Blue() * o));
    }

    // A reference must come back even for a point off the array, so such a write lands in a shared
    // scratch colour. Reading through this overload counts as a miss too.
    TColor& At(const TPointT<int>& Point)
    {
      if (Point.X() < 0 || Point.Y() < 0 || Point.X() >= mWidth || Point.Y() >= mHeight)
      {
        ++mOutsideWrites;
        static TColor sScratch;
        return sScratch;
      }
      return mPixels[(size_t)Point.Y() * mWidth + Point.X()];
    }
    TColor At(const TPointT<int>& Point) const
    {
      return mPixels[(size_t)Point.Y() * mWidth + Point.X()];
    }

    // Right and bottom are exclusive. A miss is counted here, which is why the method is not
    // const.
    bool Inside(const TPointT<int>& Point)
    {
      const bool In = Point.X() >= mClip.Left() && Point.X() < mClip.Right() &&
        Point.Y() >= mClip.Top() && Point.Y() < mClip.Bottom();
      mOutsideWrites += In ? 0 : 1;
      return In;
    }

    // The pixels that differ from the colour.
    std::set<std::pair<int, int> > Painted(const TColor& Background = TColor(0, 0, 0)) const
    {
      std::set<std::pair<int, int> > Result;
      for (int y = 0; y < mHeight; ++y)
      {
        for (int x = 0; x < mWidth; ++x)
        {
          // Painted is const, so this picks the const At and leaves the counter alone.
          if (At(TPointT<int>(x, y)) != Background)
          {
            Result.insert(std::make_pair(x, y));
          }
        }
      }
      return Result;
    }

    int mWidth, mHeight;
    TRectT<int> mClip;
    TFraction mScale = TFraction(1, 1);
    std::unique_ptr<TTestMask> mpMask;
    std::vector<TColor> mPixels;
    int mOutsideWrites = 0;
    bool mLocked = false;
    int mLockCalls = 0;
  };
}
