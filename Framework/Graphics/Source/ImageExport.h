#pragma once

// Saving a surface, or a rectangle of it, as an image file through
// FreeImage. Written over the surface type: any TSurfaceT with the
// pixel-copy surface's Size (pixels), ScaleFactor, ArePixelsLocked,
// LockPixels, UnlockPixels, ColorAtPixel and AlphaMask (OpacityAt).

#include "Framework/CoreTypes/Source/Color.h"
#include "Framework/CoreTypes/Source/Point.h"
#include "Framework/CoreTypes/Source/Rect.h"
#include "Framework/CoreTypes/Source/String.h"
#include "Framework/Graphics/Source/Surface.h"

#include <functional>

// Fills one image row with blue, green, red (and alpha) bytes.
typedef std::function<void(int Row, unsigned char* pBytes)> TImageRowFunc;

// Writes Width × Height pixels as the format gives (any value above kJpeg
// writes a BMP), 32 bits a pixel with alpha, else 24. JPEG has no alpha: it is always written from 24 bits.
// Throws TReadableException ("Failed to create a bitmap.", "Failed to save a
// bitmap." or the palette conversion's).
void gSaveImageFile(const TString& Path, int Width, int Height, bool WithAlpha,
  TSurface::TImageFileFormat Format,
  const TImageRowFunc& FillRow);

// The surface's pixels inside the rectangle (logical units, cut to the
// surface), its alpha mask as the image's alpha.
template <class TSurfaceT>
void gSaveSurfaceRectToFile(TSurfaceT& Surface, const TString& Path, const TRectT<int>& Rect,
  TSurface::TImageFileFormat Format)
{
  const auto Scale = Surface.ScaleFactor();
  const int n = Scale.Numerator(), d = Scale.Denominator();
  TRectT<int> Pixels(n * Rect.Left() / d, n * Rect.Top() / d, n * Rect.Width() / d,
    n * Rect.Height() / d);
  Pixels.Intersect(TRectT<int>(0, 0, Surface.Size().X(), Surface.Size().Y()));

  const bool Lock = !Surface.ArePixelsLocked();
  if (Lock)
  {
    Surface.LockPixels();
  }
  struct TUnlock
  {
    TSurfaceT& mSurface;
    bool mLocked;
    ~TUnlock()
    {
      if (mLocked)
      {
        mSurface.UnlockPixels();
      }
    }
  } Unlock { Surface, Lock };

  const auto* pMask = Surface.AlphaMask();
  const bool WithAlpha = pMask != nullptr && Format != TSurface::kJpeg;
  gSaveImageFile(Path, Pixels.Width(), Pixels.Height(), WithAlpha, Format,
    [&](int Row, unsigned char* pBytes)
    {
      const int y = Pixels.Top() + Row;
      for (int x = Pixels.Left(); x < Pixels.Right(); ++x)
      {
        const TPointT<int> Point(x, y);
        const TColor Color = Surface.ColorAtPixel(Point);
        *pBytes++ = (unsigned char)Color.Blue();
        *pBytes++ = (unsigned char)Color.Green();
        *pBytes++ = (unsigned char)Color.Red();
        if (WithAlpha)
        {
          *pBytes++ = (unsigned char)(int)(pMask->OpacityAt(Point) * 255.0f);
        }
      }
    });
}

template <class TSurfaceT>
void gSaveSurfaceToFile(TSurfaceT& Surface, const TString& Path,
  TSurface::TImageFileFormat Format)
{
  gSaveSurfaceRectToFile(Surface, Path, TRectT<int>(0, 0, Surface.Size().X(),
    Surface.Size().Y()), Format);
}
