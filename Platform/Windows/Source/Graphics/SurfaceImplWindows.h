#pragma once

#include "Framework/CoreTypes/Source/List.h"
#include "Framework/CoreTypes/Source/Log.h"
#include "Framework/CoreTypes/Source/Singleton.h"
#include "Framework/CoreTypes/Source/WeakPtr.h"
#include "Framework/Graphics/Source/PixelCopy.h"
#include "Framework/Graphics/Source/PixelCopySurface.h"
#include "Framework/Graphics/Source/PixelFormat.h"

#include <windows.h>
#include <ddraw.h>

// The name of a DirectDraw result ("DDERR_SURFACELOST"), "Unknown DirectDraw
// Error" for a code DirectDraw does not define.
const char* gDirectDrawErrorText(HRESULT Result);

enum { kMaxDirectDrawRetries = 50 };

// Makes a DirectDraw call until it succeeds, at most 50 retries: a lost
// surface (pRestore, may be null) is restored and a busy one asked again;
// any other failure is logged and the call made once more. The result is
// the last call's.
template <class TCall>
HRESULT gDirectDrawRetry(IDirectDrawSurface7* pRestore, const TCall& Call)
{
  HRESULT Result = Call();
  int Retries = 0;
  while (FAILED(Result) && Retries < kMaxDirectDrawRetries)
  {
    if (Result == DDERR_SURFACELOST)
    {
      if (pRestore)
      {
        pRestore->Restore();
      }
    }
    else if (Result != DDERR_SURFACEBUSY && Result != DDERR_WASSTILLDRAWING)
    {
      if (TLog* pLog = TLog::SLog())
      {
        pLog->AddLineNoVarArgs("DirectDraw", gDirectDrawErrorText(Result));
      }
      return Call();
    }
    ++Retries;
    Result = Call();
  }
  return Result;
}

// The pixel copier of 24-bit memory (DirectDraw's three bytes per pixel,
// the first byte lowest). The pitch is kept in bytes.
template <>
class TPixelCopyT<char[3]> : public TPixelCopy
{
public:
  TPixelCopyT(const TPixelFormat& PixelFormat, void* pPixels, int Pitch);

  unsigned int GetPixel(const TPointT<int>& Point) const override;
  void SetPixel(const TPointT<int>& Point, unsigned int Value) override;
  void DrawVerticalLine(const TPointT<int>& Start, int Length, unsigned int Value) override;
  void DrawHorizontalLine(const TPointT<int>& Start, int Length, unsigned int Value) override;
  void FillRect(const TRectT<int>& Rect, unsigned int Value) override;
  // Every byte times (255 - a) / 255 plus a x value / 256, a = opacity x 255.
  void BlendRect(const TRectT<int>& Rect, unsigned int Value, float Opacity) override;
  void CopyRect(const TPointT<int>& Destination, const TPixelCopySurface* pSource,
    const TRectT<int>& SourceRect) override;
  // Nearest pixel in 16.16 fixed point: destination pixel j takes source
  // pixel (j x w / W) in steps of w / W. Empty rectangles draw nothing.
  void StretchRect(const TRectT<int>& Destination, const TPixelCopySurface* pSource,
    const TRectT<int>& SourceRect) override;
  void CopyRectWithColorKey(const TPointT<int>& Destination, const TPixelCopySurface* pSource,
    const TRectT<int>& SourceRect) override;

private:
  unsigned char* Pixel(int X, int Y) const
  {
    return mpPixels + (ptrdiff_t)Y * mPitch + 3 * (ptrdiff_t)X;
  }

  TPixelFormat mPixelFormat;
  unsigned char* mpPixels;
  int mPitch;
};

// A surface over a DirectDraw 7 surface: the shared pixel code draws into
// the memory a DirectDraw lock maps (LockPixels to UnlockPixels); blits
// between surfaces go through DirectDraw or GDI. Every call on the
// DirectDraw surface follows the retry rule.
class TSurfaceImpl : public TPixelCopySurface
{
public:
  // Takes over the DirectDraw surface (one reference) and registers itself.
  TSurfaceImpl(IDirectDrawSurface7* pSurface, const TPointT<int>& Size);
  // Unlocks locked pixels, releases the DirectDraw surface, unregisters.
  ~TSurfaceImpl() override;

  int PixelFormatInfo() const override;
  // Also hands the colour key to DirectDraw for its colour-keyed blits.
  void SetColorKey(const TColor& Color) override;
  // The IDirectDrawSurface7.
  void* NativeSurface() const override;
  IDirectDrawSurface7* DirectDrawSurface() const;
  // The whole surface as a CF_BITMAP.
  void CopyToClipboard() override;
  HRESULT CopyToClipboardWithResult();

  bool IsLocked() const override;
  bool Lock() override;
  void Unlock() override;
  // The copier and the renderer are rebuilt only when a lock maps other
  // memory or another pitch than the last one.
  bool LockPixels() override;
  bool ArePixelsLocked() const override;
  void UnlockPixels() override;

  // Called after the surface was restored.
  void SetPresentCallback(const TPresentCallback& Callback) override;

  void BlitFrom(const TPointT<int>& Destination, TSurface* pSource,
    const TRectT<int>& SourceRect, bool UseColorKey) override;
  void StretchFrom(const TRectT<int>& Destination, TSurface* pSource,
    const TRectT<int>& SourceRect) override;
  // DD_OK when nothing is to be drawn, else the DirectDraw or GDI result.
  HRESULT DirectDrawBlitFrom(const TPointT<int>& Destination, TSurface* pSource,
    const TRectT<int>& SourceRect, bool UseColorKey);
  // StretchBlt, HALFTONE when smooth, else COLORONCOLOR.
  HRESULT DirectDrawStretchFrom(const TRectT<int>& Destination, TSurface* pSource,
    const TRectT<int>& SourceRect, bool Smooth);

  unsigned int ColorToPixel(const TColor& Color) const override;
  // Each channel's bits moved to the top of 8; the low bits come back 0.
  TColor PixelToColor(unsigned int Pixel) const override;

  const TPixelFormat& PixelFormat() const;
  // The copier of the last lock; null before the first.
  TPixelCopy* PixelCopy() const { return mpPixelCopy.Object(); }
  // Reads the DirectDraw surface's pixel format and the colour tables.
  void ReadPixelFormat();
  // After DirectDraw was re-created: unlock, restore, read the format and
  // tell the owner.
  void RestoreSurface();

private:
  // Both rectangles in pixels and clipped; false when nothing is visible.
  bool ClippedRects(const TRectT<int>& Destination, TSurface* pSource,
    const TRectT<int>& SourceRect, RECT& rDestination, RECT& rSource) const;

  IDirectDrawSurface7* mpNativeSurface;
  TPixelFormat mPixelFormat;
  bool mIsLocked;
  bool mArePixelsLocked;
  TPresentCallback mPresentCallback;
  void* mpLockedMemory;
  int mLockedPitch;
};

// Every live surface of a storage context, so that all can be restored when
// the graph port re-created DirectDraw.
class TSurfaceImplGlobals : public TSingleton<TSurfaceImplGlobals>
{
public:
  TSurfaceImplGlobals();
  ~TSurfaceImplGlobals() override;

  void Register(TSurfaceImpl* pSurface);
  // The last entry of the surface.
  void Unregister(TSurfaceImpl* pSurface);
  void RestoreAllSurfaces();
  int NumberOfSurfaces() const;

private:
  TList<TWeakPtr<TSurfaceImpl> > mSurfaces;
};

void gCreateSurfaceImplGlobals();
void gDestroySurfaceImplGlobals();
