/*
 * Wraps a DirectDraw 7 surface so that it can be drawn on in two ways: by software, through a
 * pixel copier and renderer that work on the locked memory, and by DirectDraw or GDI, through the
 * blit and stretch methods. LockPixels must succeed before software drawing, and it rebuilds the
 * copier and renderer when the memory has moved. Blits first scale and clip their rectangles, then
 * choose the call that fits the resulting sizes. Surfaces enter themselves in a registry of weak
 * pointers, which lets all of them be restored and redrawn after DirectDraw has lost their memory.
 */
#include "Platform/Windows/Source/Graphics/SurfaceImplWindows.h"

#include "Framework/CoreTypes/Source/IppLayer.h"
#include "Framework/CoreTypes/Source/System.h"
#include "Framework/Graphics/Source/PixelCopyAggRenderer.h"

#include <cstring>

// -- Error names --------------------------------------------------------------

namespace
{
  struct TDirectDrawError
  {
    HRESULT mCode;
    const char* mpName;
  };

// The # operator turns the constant's name into its text, so code and name cannot drift apart.
#define MORVEX_DDERR(Name) { Name, #Name }
  const TDirectDrawError skDirectDrawErrors[] = {
    MORVEX_DDERR(DDERR_UNSUPPORTED), MORVEX_DDERR(DDERR_GENERIC),
    MORVEX_DDERR(DDERR_NOTINITIALIZED), MORVEX_DDERR(DDERR_OUTOFMEMORY),
    MORVEX_DDERR(DDERR_INVALIDPARAMS), MORVEX_DDERR(DDERR_ALREADYINITIALIZED),
    MORVEX_DDERR(DDERR_CANNOTATTACHSURFACE), MORVEX_DDERR(DDERR_CANNOTDETACHSURFACE),
    MORVEX_DDERR(DDERR_CURRENTLYNOTAVAIL), MORVEX_DDERR(DDERR_EXCEPTION),
    MORVEX_DDERR(DDERR_HEIGHTALIGN), MORVEX_DDERR(DDERR_INCOMPATIBLEPRIMARY),
    MORVEX_DDERR(DDERR_INVALIDCAPS), MORVEX_DDERR(DDERR_INVALIDCLIPLIST),
    MORVEX_DDERR(DDERR_INVALIDMODE), MORVEX_DDERR(DDERR_INVALIDOBJECT),
    MORVEX_DDERR(DDERR_INVALIDPIXELFORMAT), MORVEX_DDERR(DDERR_INVALIDRECT),
    MORVEX_DDERR(DDERR_LOCKEDSURFACES), MORVEX_DDERR(DDERR_NO3D),
    MORVEX_DDERR(DDERR_NOALPHAHW), MORVEX_DDERR(DDERR_NOCLIPLIST),
    MORVEX_DDERR(DDERR_NOCOLORCONVHW), MORVEX_DDERR(DDERR_NOCOOPERATIVELEVELSET),
    MORVEX_DDERR(DDERR_NOCOLORKEY), MORVEX_DDERR(DDERR_NOCOLORKEYHW),
    MORVEX_DDERR(DDERR_NODIRECTDRAWSUPPORT), MORVEX_DDERR(DDERR_NOEXCLUSIVEMODE),
    MORVEX_DDERR(DDERR_NOFLIPHW), MORVEX_DDERR(DDERR_NOGDI),
    MORVEX_DDERR(DDERR_NOMIRRORHW), MORVEX_DDERR(DDERR_NOTFOUND),
    MORVEX_DDERR(DDERR_NOOVERLAYHW), MORVEX_DDERR(DDERR_NORASTEROPHW),
    MORVEX_DDERR(DDERR_NOROTATIONHW), MORVEX_DDERR(DDERR_NOSTRETCHHW),
    MORVEX_DDERR(DDERR_NOT4BITCOLOR), MORVEX_DDERR(DDERR_NOT4BITCOLORINDEX),
    MORVEX_DDERR(DDERR_NOT8BITCOLOR), MORVEX_DDERR(DDERR_NOTEXTUREHW),
    MORVEX_DDERR(DDERR_NOVSYNCHW), MORVEX_DDERR(DDERR_NOZBUFFERHW),
    MORVEX_DDERR(DDERR_NOZOVERLAYHW), MORVEX_DDERR(DDERR_OUTOFCAPS),
    MORVEX_DDERR(DDERR_OUTOFVIDEOMEMORY), MORVEX_DDERR(DDERR_OVERLAYCANTCLIP),
    MORVEX_DDERR(DDERR_OVERLAYCOLORKEYONLYONEACTIVE), MORVEX_DDERR(DDERR_PALETTEBUSY),
    MORVEX_DDERR(DDERR_COLORKEYNOTSET), MORVEX_DDERR(DDERR_SURFACEALREADYATTACHED),
    MORVEX_DDERR(DDERR_SURFACEALREADYDEPENDENT), MORVEX_DDERR(DDERR_SURFACEBUSY),
    MORVEX_DDERR(DDERR_CANTLOCKSURFACE), MORVEX_DDERR(DDERR_SURFACEISOBSCURED),
    MORVEX_DDERR(DDERR_SURFACELOST), MORVEX_DDERR(DDERR_SURFACENOTATTACHED),
    MORVEX_DDERR(DDERR_TOOBIGHEIGHT), MORVEX_DDERR(DDERR_TOOBIGSIZE),
    MORVEX_DDERR(DDERR_TOOBIGWIDTH), MORVEX_DDERR(DDERR_UNSUPPORTEDFORMAT),
    MORVEX_DDERR(DDERR_UNSUPPORTEDMASK), MORVEX_DDERR(DDERR_VERTICALBLANKINPROGRESS),
    MORVEX_DDERR(DDERR_WASSTILLDRAWING), MORVEX_DDERR(DDERR_XALIGN),
    MORVEX_DDERR(DDERR_INVALIDDIRECTDRAWGUID), MORVEX_DDERR(DDERR_DIRECTDRAWALREADYCREATED),
    MORVEX_DDERR(DDERR_NODIRECTDRAWHW), MORVEX_DDERR(DDERR_PRIMARYSURFACEALREADYEXISTS),
    MORVEX_DDERR(DDERR_NOEMULATION), MORVEX_DDERR(DDERR_REGIONTOOSMALL),
    MORVEX_DDERR(DDERR_CLIPPERISUSINGHWND), MORVEX_DDERR(DDERR_NOCLIPPERATTACHED),
    MORVEX_DDERR(DDERR_NOHWND), MORVEX_DDERR(DDERR_HWNDSUBCLASSED),
    MORVEX_DDERR(DDERR_HWNDALREADYSET), MORVEX_DDERR(DDERR_NOPALETTEATTACHED),
    MORVEX_DDERR(DDERR_NOPALETTEHW), MORVEX_DDERR(DDERR_BLTFASTCANTCLIP),
    MORVEX_DDERR(DDERR_NOBLTHW), MORVEX_DDERR(DDERR_NODDROPSHW),
    MORVEX_DDERR(DDERR_OVERLAYNOTVISIBLE), MORVEX_DDERR(DDERR_NOOVERLAYDEST),
    MORVEX_DDERR(DDERR_INVALIDPOSITION), MORVEX_DDERR(DDERR_NOTAOVERLAYSURFACE),
    MORVEX_DDERR(DDERR_EXCLUSIVEMODEALREADYSET), MORVEX_DDERR(DDERR_NOTFLIPPABLE),
    MORVEX_DDERR(DDERR_CANTDUPLICATE), MORVEX_DDERR(DDERR_NOTLOCKED),
    MORVEX_DDERR(DDERR_CANTCREATEDC), MORVEX_DDERR(DDERR_NODC),
    MORVEX_DDERR(DDERR_WRONGMODE), MORVEX_DDERR(DDERR_IMPLICITLYCREATED),
    MORVEX_DDERR(DDERR_NOTPALETTIZED), MORVEX_DDERR(DDERR_UNSUPPORTEDMODE),
    MORVEX_DDERR(DDERR_NOMIPMAPHW), MORVEX_DDERR(DDERR_INVALIDSURFACETYPE),
    MORVEX_DDERR(DDERR_DCALREADYCREATED), MORVEX_DDERR(DDERR_CANTPAGELOCK),
    MORVEX_DDERR(DDERR_CANTPAGEUNLOCK), MORVEX_DDERR(DDERR_NOTPAGELOCKED)
  };
#undef MORVEX_DDERR

  static_assert(sizeof(skDirectDrawErrors) / sizeof(skDirectDrawErrors[0]) == 100,
    "every DirectDraw error has its name");
}

const char* gDirectDrawErrorText(HRESULT Result)
{
  // A plain search is enough for an error path. The text is a literal that nobody frees. DD_OK is
  // not in the table, so success also gets the unknown text: ask only about failures.
  for (const TDirectDrawError& rError : skDirectDrawErrors)
  {
    if (rError.mCode == Result)
    {
      return rError.mpName;
    }
  }
  return "Unknown DirectDraw Error";
}

// -- 24-bit pixel copier ------------------------------------------------------

namespace
{
  IppiSize gSize(const TRectT<int>& Rect)
  {
    return IppiSize { Rect.Width(), Rect.Height() };
  }

  // Writes the lowest byte first: 0x112233 is stored as 33 22 11. Single bytes are used because a
  // 32-bit write would spill into the next pixel.
  void gStore24(unsigned char* pPixel, unsigned int Value)
  {
    pPixel[0] = (unsigned char)(Value & 0xff);
    pPixel[1] = (unsigned char)((Value >> 8) & 0xff);
    pPixel[2] = (unsigned char)((Value >> 16) & 0xff);
  }

  unsigned int gLoad24(const unsigned char* pPixel)
  {
    return (unsigned int)pPixel[0] | ((unsigned int)pPixel[1] << 8) |
      ((unsigned int)pPixel[2] << 16);
  }

  // The source must be locked and have 24 bits per pixel. With 16 bytes per line, pixel (2, 1)
  // lies at 16 + 3 * 2 = 22 bytes. The casts widen the factors before they are multiplied.
  const unsigned char* gSourcePixel(const TPixelCopySurface* pSource, int X, int Y)
  {
    return static_cast<const unsigned char*>(pSource->Pixels()) +
      (ptrdiff_t)Y * pSource->BytesPerLine() + 3 * (ptrdiff_t)X;
  }
}

// The pitch counts bytes here, while the 16 and 32-bit copiers are given theirs in pixels (see
// LockPixels). The memory is borrowed and must stay locked while the copier draws.
TPixelCopyT<char[3]>::TPixelCopyT(const TPixelFormat& PixelFormat, void* pPixels, int Pitch)
  : mPixelFormat(PixelFormat), mpPixels(static_cast<unsigned char*>(pPixels)), mPitch(Pitch)
{
}

unsigned int TPixelCopyT<char[3]>::GetPixel(const TPointT<int>& Point) const
{
  return gLoad24(Pixel(Point.X(), Point.Y()));
}

void TPixelCopyT<char[3]>::SetPixel(const TPointT<int>& Point, unsigned int Value)
{
  gStore24(Pixel(Point.X(), Point.Y()), Value);
}

void TPixelCopyT<char[3]>::DrawVerticalLine(const TPointT<int>& Start, int Length,
  unsigned int Value)
{
  // Each row's address is computed anew, since rows are a pitch apart. A length of zero or less
  // draws nothing; clipping is left to the caller.
  for (int i = 0; i < Length; ++i)
  {
    gStore24(Pixel(Start.X(), Start.Y() + i), Value);
  }
}

void TPixelCopyT<char[3]>::DrawHorizontalLine(const TPointT<int>& Start, int Length,
  unsigned int Value)
{
  unsigned char* pPixel = Pixel(Start.X(), Start.Y());
  for (int i = 0; i < Length; ++i)
  {
    gStore24(pPixel + 3 * i, Value);
  }
}

void TPixelCopyT<char[3]>::FillRect(const TRectT<int>& Rect, unsigned int Value)
{
  // IPP answers an empty size with an error, so such rectangles stop here.
  if (Rect.IsEmpty())
  {
    return;
  }
  const Ipp8u Channels[3] = { (Ipp8u)(Value & 0xff), (Ipp8u)((Value >> 8) & 0xff),
    (Ipp8u)((Value >> 16) & 0xff) };
  ippiSet_8u_C3R(Channels, Pixel(Rect.Left(), Rect.Top()), mPitch, gSize(Rect));
}

// Computes destination * (255 - Alpha) / 255 + Value * Alpha / 256 for each channel, in two passes
// over the rectangle. Opacity 0.5 gives Alpha 127: a white destination drops to 128, white adds
// (127 * 255) >> 8 = 126, and the result is 254. Opacity must lie between 0 and 1, or the casts to
// bytes wrap.
void TPixelCopyT<char[3]>::BlendRect(const TRectT<int>& Rect, unsigned int Value, float Opacity)
{
  if (Rect.IsEmpty())
  {
    return;
  }
  const int Alpha = (int)(Opacity * 255.0f);
  Ipp8u* pFirst = Pixel(Rect.Left(), Rect.Top());
  // The destination has to be dimmed before the colour is added, otherwise the new colour would be
  // dimmed too. The two parts together cannot exceed 255, so the addition does not saturate.
  ippiAlphaPremulC_8u_C3IR((Ipp8u)(255 - Alpha), pFirst, mPitch, gSize(Rect));
  const Ipp8u Channels[3] = { (Ipp8u)((Alpha * (int)(Value & 0xff)) >> 8),
    (Ipp8u)((Alpha * (int)((Value >> 8) & 0xff)) >> 8),
    (Ipp8u)((Alpha * (int)((Value >> 16) & 0xff)) >> 8) };
  ippiAddC_8u_C3IRSfs(Channels, pFirst, mPitch, gSize(Rect), 0);
}

void TPixelCopyT<char[3]>::CopyRect(const TPointT<int>& Destination,
  const TPixelCopySurface* pSource, const TRectT<int>& SourceRect)
{
  if (SourceRect.IsEmpty())
  {
    return;
  }
  // Bytes are copied without conversion, so both surfaces need the same 24-bit channel order. Each
  // side keeps its own pitch.
  ippiCopy_8u_C3R(gSourcePixel(pSource, SourceRect.Left(), SourceRect.Top()),
    pSource->BytesPerLine(), Pixel(Destination.X(), Destination.Y()), mPitch,
    gSize(SourceRect));
}

// Nearest-neighbour scaling in 16.16 fixed point, without blending. The accumulators hold the
// fraction of a source pixel walked so far, and each whole 65536 moves on by one source pixel.
void TPixelCopyT<char[3]>::StretchRect(const TRectT<int>& Destination,
  const TPixelCopySurface* pSource, const TRectT<int>& SourceRect)
{
  // The steps divide by the destination's size.
  if (Destination.IsEmpty() || SourceRect.IsEmpty())
  {
    return;
  }
  // The product needs 64 bits: from a width of 32768 on, it no longer fits an int. Doubling 2
  // pixels to 4 gives a step of 32768, halving 4 to 2 gives 131072.
  const int StepX = (int)(((long long)SourceRect.Width() * 65536) / Destination.Width());
  const int StepY = (int)(((long long)SourceRect.Height() * 65536) / Destination.Height());

  int SourceRow = SourceRect.Top();
  int RowUsed = SourceRow;
  // Starting at a full 65536 makes the first pass fetch at once. That moves the counter one ahead
  // of the row in use, hence the - 1 below; the columns work the same way.
  int RowAccumulator = 65536;
  for (int i = 0; i < Destination.Height(); ++i)
  {
    if (RowAccumulator >= 65536)
    {
      SourceRow += RowAccumulator / 65536;
      RowAccumulator %= 65536;
      RowUsed = SourceRow - 1;
    }
    RowAccumulator += StepY;

    unsigned char* pPixel = Pixel(Destination.Left(), Destination.Top() + i);
    int SourceColumn = SourceRect.Left();
    int PixelAccumulator = 65536;
    unsigned int Current = 0;
    for (int j = 0; j < Destination.Width(); ++j)
    {
      // The source is read only when the column moves. Stretching 2 pixels to 4 uses columns 0, 0,
      // 1, 1, and shrinking 4 to 2 uses 0 and 2.
      if (PixelAccumulator >= 65536)
      {
        SourceColumn += PixelAccumulator / 65536;
        PixelAccumulator %= 65536;
        Current = gLoad24(gSourcePixel(pSource, SourceColumn - 1, RowUsed));
      }
      gStore24(pPixel + 3 * j, Current);
      PixelAccumulator += StepX;
    }
  }
}

void TPixelCopyT<char[3]>::CopyRectWithColorKey(const TPointT<int>& Destination,
  const TPixelCopySurface* pSource, const TRectT<int>& SourceRect)
{
  // The key is built in the source's pixel format. ColorToPixel may set alpha bits above the lower
  // 24, which gLoad24 never returns, so without the mask no pixel could match.
  const unsigned int Key = pSource->ColorToPixel(pSource->ColorKey()) & 0xffffffu;
  for (int y = 0; y < SourceRect.Height(); ++y)
  {
    const unsigned char* pSourcePixel =
      gSourcePixel(pSource, SourceRect.Left(), SourceRect.Top() + y);
    unsigned char* pPixel = Pixel(Destination.X(), Destination.Y() + y);
    for (int x = 0; x < SourceRect.Width(); ++x)
    {
      const unsigned int Value = gLoad24(pSourcePixel + 3 * x);
      if (Value != Key)
      {
        gStore24(pPixel + 3 * x, Value);
      }
    }
  }
}

// -- Surface ------------------------------------------------------------------

namespace
{
  // Scales the edges rather than the size, so that neighbours still meet after rounding down. At
  // 3/2, the columns 0 to 1 and 1 to 2 become 0 to 1 and 1 to 3, with no gap or overlap. A zero
  // denominator leaves the rectangle as it is.
  TRectT<int> gScaled(const TRectT<int>& Rect, const TFraction& Scale)
  {
    const int N = Scale.Numerator();
    const int D = Scale.Denominator();
    if (N == D || D == 0)
    {
      return Rect;
    }
    const int Left = Rect.Left() * N / D;
    const int Top = Rect.Top() * N / D;
    return TRectT<int>(Left, Top, Rect.Right() * N / D - Left, Rect.Bottom() * N / D - Top);
  }

  RECT gRect(const TRectT<int>& Rect)
  {
    RECT Result;
    Result.left = Rect.Left();
    Result.top = Rect.Top();
    Result.right = Rect.Right();
    Result.bottom = Rect.Bottom();
    return Result;
  }

  DDCOLORKEY gColorKey(unsigned int Value)
  {
    // Low and high are equal, so the key is a single colour and not a range.
    DDCOLORKEY Key;
    Key.dwColorSpaceLowValue = Value;
    Key.dwColorSpaceHighValue = Value;
    return Key;
  }
}

// Takes over the caller's reference, which the destructor releases. A null surface is accepted:
// locking then fails and blits do nothing.
TSurfaceImpl::TSurfaceImpl(IDirectDrawSurface7* pSurface, const TPointT<int>& Size)
  : TPixelCopySurface(Size),
    mpNativeSurface(pSurface),
    mIsLocked(false),
    mArePixelsLocked(false),
    mpLockedMemory(nullptr),
    mLockedPitch(0)
{
  ReadPixelFormat();
  // Without a registry the surface still works, but RestoreAllSurfaces will not reach it.
  if (TSurfaceImplGlobals* pGlobals = TSingleton<TSurfaceImplGlobals>::SInstance())
  {
    pGlobals->Register(this);
  }
}

TSurfaceImpl::~TSurfaceImpl()
{
  // The renderer and the copier point into the locked memory.
  mpRenderer = nullptr;
  mpPixelCopy = nullptr;

  if (mpNativeSurface)
  {
    // A lock still held must be given back while the native surface exists, so this comes before
    // Release.
    if (mArePixelsLocked)
    {
      IDirectDrawSurface7* pSurface = mpNativeSurface;
      gDirectDrawRetry(pSurface, [pSurface]() { return pSurface->Unlock(nullptr); });
      mArePixelsLocked = false;
    }
    mpNativeSurface->Release();
    mpNativeSurface = nullptr;
  }

  if (TSurfaceImplGlobals* pGlobals = TSingleton<TSurfaceImplGlobals>::SInstance())
  {
    pGlobals->Unregister(this);
  }
}

// Fills the tables that make ColorToPixel a matter of three lookups. If the format cannot be read,
// the pixel format is left at its default and the tables are not rewritten.
void TSurfaceImpl::ReadPixelFormat()
{
  mPixelFormat = TPixelFormat();
  mAlphaWord = 0;
  DDPIXELFORMAT Format;
  std::memset(&Format, 0, sizeof(Format));
  // DirectDraw rejects a structure whose dwSize is not set.
  Format.dwSize = sizeof(Format);
  if (!mpNativeSurface || FAILED(mpNativeSurface->GetPixelFormat(&Format)))
  {
    return;
  }

  mPixelFormat.Set((int)Format.dwRGBBitCount, (int)Format.dwRBitMask, (int)Format.dwGBitMask,
    (int)Format.dwBBitMask);
  mAlphaWord = (unsigned int)mPixelFormat.mAlphaMask;
  for (int i = 0; i < 256; ++i)
  {
    // Scales 0 to 255 down to the channel's width, then moves it into place. For 5 red bits at
    // shift 11, 255 becomes (255 << 5) >> 8 = 31 and then 0xF800.
    mRedTable[i] = (((unsigned int)i << mPixelFormat.mRedBits) >> 8) << mPixelFormat.mRedShift;
    mGreenTable[i] =
      (((unsigned int)i << mPixelFormat.mGreenBits) >> 8) << mPixelFormat.mGreenShift;
    mBlueTable[i] =
      (((unsigned int)i << mPixelFormat.mBlueBits) >> 8) << mPixelFormat.mBlueShift;
  }
}

int TSurfaceImpl::PixelFormatInfo() const
{
  return mPixelFormat.mBitsPerPixel;
}

const TPixelFormat& TSurfaceImpl::PixelFormat() const
{
  return mPixelFormat;
}

void TSurfaceImpl::SetColorKey(const TColor& Color)
{
  // The key is kept twice: as a native pixel for DirectDraw's keyed blits, and as a colour in the
  // base class, from which CopyRectWithColorKey builds its own.
  DDCOLORKEY Key = gColorKey(ColorToPixel(Color));
  if (mpNativeSurface)
  {
    IDirectDrawSurface7* pSurface = mpNativeSurface;
    gDirectDrawRetry(pSurface,
      [pSurface, &Key]() { return pSurface->SetColorKey(DDCKEY_SRCBLT, &Key); });
  }
  TPixelCopySurface::SetColorKey(Color);
}

void* TSurfaceImpl::NativeSurface() const
{
  return mpNativeSurface;
}

IDirectDrawSurface7* TSurfaceImpl::DirectDrawSurface() const
{
  return mpNativeSurface;
}

void TSurfaceImpl::CopyToClipboard()
{
  (void)CopyToClipboardWithResult();
}

// The result says only whether the surface gave out a device context. If the bitmap or the
// clipboard fails later, the result is still a success.
HRESULT TSurfaceImpl::CopyToClipboardWithResult()
{
  if (!mpNativeSurface)
  {
    return DDERR_INVALIDOBJECT;
  }
  HDC SurfaceDc = nullptr;
  const HRESULT Result = mpNativeSurface->GetDC(&SurfaceDc);
  if (FAILED(Result))
  {
    return Result;
  }

  HDC MemoryDc = ::CreateCompatibleDC(SurfaceDc);
  DDSURFACEDESC2 Description;
  std::memset(&Description, 0, sizeof(Description));
  Description.dwSize = sizeof(Description);
  HBITMAP Bitmap = nullptr;
  if (MemoryDc && SUCCEEDED(mpNativeSurface->GetSurfaceDesc(&Description)))
  {
    // The bitmap must match the surface's context: a new memory context holds a monochrome bitmap,
    // and one made to match it would lose the colours.
    Bitmap = ::CreateCompatibleBitmap(SurfaceDc, (int)Description.dwWidth,
      (int)Description.dwHeight);
  }
  if (Bitmap)
  {
    // The old bitmap is selected back before the clipboard is opened, because a bitmap must not be
    // handed over, or deleted, while a context holds it.
    HGDIOBJ OldBitmap = ::SelectObject(MemoryDc, Bitmap);
    const bool Copied = ::BitBlt(MemoryDc, 0, 0, (int)Description.dwWidth,
      (int)Description.dwHeight, SurfaceDc, 0, 0, SRCCOPY) != FALSE;
    ::SelectObject(MemoryDc, OldBitmap);

    bool Placed = false;
    if (Copied && ::OpenClipboard((HWND)TSystem::ApplicationHandle()))
    {
      if (::EmptyClipboard())
      {
        Placed = ::SetClipboardData(CF_BITMAP, Bitmap) != nullptr;
      }
      ::CloseClipboard();
    }
    // Once placed the bitmap is the clipboard's.
    if (!Placed)
    {
      ::DeleteObject(Bitmap);
    }
  }
  if (MemoryDc)
  {
    ::DeleteDC(MemoryDc);
  }
  // DirectDraw keeps the surface locked while its context is out, so every path after a successful
  // GetDC ends here.
  mpNativeSurface->ReleaseDC(SurfaceDc);
  return Result;
}

bool TSurfaceImpl::IsLocked() const
{
  return mIsLocked;
}

bool TSurfaceImpl::Lock()
{
  // Only sets a flag, with no count of nested calls: one Unlock clears it. Access to the memory
  // comes from LockPixels alone.
  mIsLocked = true;
  return true;
}

void TSurfaceImpl::Unlock()
{
  mIsLocked = false;
}

// Makes the surface's memory reachable and the copier and renderer ready for it. Each success
// needs an UnlockPixels, and the pixel pointer is valid only in between.
bool TSurfaceImpl::LockPixels()
{
  DDSURFACEDESC2 Description;
  std::memset(&Description, 0, sizeof(Description));
  Description.dwSize = sizeof(Description);
  Description.dwFlags = DDSD_PITCH | DDSD_LPSURFACE;

  IDirectDrawSurface7* pSurface = mpNativeSurface;
  const HRESULT Result = pSurface ? gDirectDrawRetry(pSurface, [pSurface, &Description]() {
      return pSurface->Lock(nullptr, &Description, DDLOCK_WRITEONLY | DDLOCK_NOSYSLOCK,
        nullptr);
    }) : DDERR_INVALIDOBJECT;
  if (FAILED(Result))
  {
    // Clears the pointer and the pitch so that nothing goes on drawing through those of an earlier
    // lock.
    mArePixelsLocked = false;
    mpPixels = nullptr;
    mBytesPerLine = 0;
    return false;
  }

  mArePixelsLocked = true;
  mpPixels = Description.lpSurface;
  mBytesPerLine = (int)Description.lPitch;

  // Surfaces often come back at the same address, and then the copier and renderer of the last
  // lock still fit. Both address and pitch must agree, since the copier stores the two.
  if (mpPixelCopy && mpRenderer && mpPixels == mpLockedMemory && mBytesPerLine == mLockedPitch)
  {
    return true;
  }

  // Kept apart from mpPixels and mBytesPerLine, which UnlockPixels clears, so that the next lock
  // has something to compare with.
  mpLockedMemory = mpPixels;
  mLockedPitch = mBytesPerLine;
  mpRenderer = nullptr;
  // The pitch is passed in units of the copier's pixel type. A 32-bit line of 2560 bytes becomes
  // 640, a 16-bit line of 1280 bytes also 640, and 24 bits stay in bytes.
  switch (mPixelFormat.mBitsPerPixel)
  {
  case 24:
    mpPixelCopy = new TPixelCopyT<char[3]>(mPixelFormat, mpPixels, mBytesPerLine);
    break;
  case 32:
    mpPixelCopy = new TPixelCopyT<unsigned int>(mPixelFormat, mpPixels, mBytesPerLine / 4);
    break;
  // Takes 15 and 16 bits per pixel, and whatever other depth is reported.
  default:
    mpPixelCopy = new TPixelCopyT<unsigned short>(mPixelFormat, mpPixels, mBytesPerLine / 2);
    break;
  }
  // Comes last because it is given this surface, whose pixels, pitch and copier must already be
  // the new ones.
  mpRenderer = TPixelCopyAggRenderer::SCreate(mPixelFormat, this);
  return true;
}

bool TSurfaceImpl::ArePixelsLocked() const
{
  return mArePixelsLocked;
}

void TSurfaceImpl::UnlockPixels()
{
  if (IDirectDrawSurface7* pSurface = mpNativeSurface)
  {
    gDirectDrawRetry(pSurface, [pSurface]() { return pSurface->Unlock(nullptr); });
  }
  // The state is cleared whatever DirectDraw answered. The copier and renderer stay for the next
  // lock but must not be used until then.
  mArePixelsLocked = false;
  mpPixels = nullptr;
  mBytesPerLine = 0;
}

void TSurfaceImpl::SetPresentCallback(const TPresentCallback& Callback)
{
  mPresentCallback = Callback;
}

// Turns both rectangles into native pixels, each by its own surface's scale, and cuts them to this
// surface's clip rectangle. False means that nothing is left to draw, and the two results are then
// untouched.
bool TSurfaceImpl::ClippedRects(const TRectT<int>& Destination, TSurface* pSource,
  const TRectT<int>& SourceRect, RECT& rDestination, RECT& rSource) const
{
  const TRectT<int> Target = gScaled(Destination, mScaleFactor);
  const TRectT<int> From = gScaled(SourceRect, pSource->ScaleFactor());
  TRectT<int> Clipped = Target;
  // An empty target is ruled out first, which also keeps the divisions below from dividing by
  // zero. Intersect narrows Clipped itself, while Target keeps the full size for comparison.
  if (Target.IsEmpty() || From.IsEmpty() || Clipped.Intersect(mPixelClipRect).IsEmpty())
  {
    return false;
  }

  // The source loses what the destination lost, in the source's pixels.
  const double ScaleX = (double)From.Width() / (double)Target.Width();
  const double ScaleY = (double)From.Height() / (double)Target.Height();
  // For a target 100 wide, a source 50 wide and a clip starting at 20, the scale is 0.5: the left
  // edge moves in by 10, and source columns 10 to 50 fill target columns 20 to 100.
  const int Left = From.Left() + (int)((Clipped.Left() - Target.Left()) * ScaleX);
  const int Top = From.Top() + (int)((Clipped.Top() - Target.Top()) * ScaleY);
  const int Right = From.Right() - (int)((Target.Right() - Clipped.Right()) * ScaleX);
  const int Bottom = From.Bottom() - (int)((Target.Bottom() - Clipped.Bottom()) * ScaleY);
  if (Right <= Left || Bottom <= Top)
  {
    return false;
  }
  rDestination = gRect(Clipped);
  rSource = gRect(TRectT<int>(Left, Top, Right - Left, Bottom - Top));
  return true;
}

void TSurfaceImpl::BlitFrom(const TPointT<int>& Destination, TSurface* pSource,
  const TRectT<int>& SourceRect, bool UseColorKey)
{
  (void)DirectDrawBlitFrom(Destination, pSource, SourceRect, UseColorKey);
}

// A source of another class, a missing native surface or a fully clipped rectangle counts as
// success, as there is nothing to draw. Other results come from DirectDraw.
HRESULT TSurfaceImpl::DirectDrawBlitFrom(const TPointT<int>& Destination, TSurface* pSource,
  const TRectT<int>& SourceRect, bool UseColorKey)
{
  TSurfaceImpl* pFrom = dynamic_cast<TSurfaceImpl*>(pSource);
  RECT Target;
  RECT From;
  if (!pFrom || !pFrom->mpNativeSurface || !mpNativeSurface ||
      !ClippedRects(TRectT<int>(Destination.X(), Destination.Y(), SourceRect.Width(),
        SourceRect.Height()), pSource, SourceRect, Target, From))
  {
    return DD_OK;
  }

  IDirectDrawSurface7* pThis = mpNativeSurface;
  IDirectDrawSurface7* pFromSurface = pFrom->mpNativeSurface;
  // BltFast takes only a target position and cannot stretch, so the sizes must agree after
  // scaling. They differ when the surfaces' scale factors do: 10 pixels drawn from scale 1 to
  // scale 2 need 20, and go through Blt.
  if (Target.right - Target.left == From.right - From.left &&
      Target.bottom - Target.top == From.bottom - From.top)
  {
    const DWORD Flags = DDBLTFAST_WAIT | (UseColorKey ? DDBLTFAST_SRCCOLORKEY : 0);
    return gDirectDrawRetry(pThis, [&]() {
      return pThis->BltFast((DWORD)Target.left, (DWORD)Target.top, pFromSurface, &From, Flags);
    });
  }
  const DWORD Flags = DDBLT_WAIT | DDBLT_ASYNC | (UseColorKey ? DDBLT_KEYSRC : 0);
  return gDirectDrawRetry(pThis, [&]() {
    return pThis->Blt(&Target, pFromSurface, &From, Flags, nullptr);
  });
}

void TSurfaceImpl::StretchFrom(const TRectT<int>& Destination, TSurface* pSource,
  const TRectT<int>& SourceRect)
{
  (void)DirectDrawStretchFrom(Destination, pSource, SourceRect, false);
}

// Stretches through GDI, which offers the smoothing mode. Only a failure to get a device context
// is reported; the outcome of StretchBlt is not.
HRESULT TSurfaceImpl::DirectDrawStretchFrom(const TRectT<int>& Destination, TSurface* pSource,
  const TRectT<int>& SourceRect, bool Smooth)
{
  TSurfaceImpl* pFrom = dynamic_cast<TSurfaceImpl*>(pSource);
  RECT Target;
  RECT From;
  if (!pFrom || !pFrom->mpNativeSurface || !mpNativeSurface ||
      !ClippedRects(Destination, pSource, SourceRect, Target, From))
  {
    return DD_OK;
  }

  HDC TargetDc = nullptr;
  HRESULT Result = mpNativeSurface->GetDC(&TargetDc);
  if (FAILED(Result))
  {
    return Result;
  }
  HDC SourceDc = nullptr;
  Result = pFrom->mpNativeSurface->GetDC(&SourceDc);
  if (FAILED(Result))
  {
    // The target's context is already out here and would keep that surface locked.
    mpNativeSurface->ReleaseDC(TargetDc);
    return Result;
  }

  // HALFTONE averages source pixels, while COLORONCOLOR drops the surplus ones, which is faster
  // and coarser.
  const int OldMode = ::SetStretchBltMode(TargetDc, Smooth ? HALFTONE : COLORONCOLOR);
  if (Smooth)
  {
    // HALFTONE needs the brush origin reset.
    ::SetBrushOrgEx(TargetDc, 0, 0, nullptr);
  }
  ::StretchBlt(TargetDc, Target.left, Target.top, Target.right - Target.left,
    Target.bottom - Target.top, SourceDc, From.left, From.top, From.right - From.left,
    From.bottom - From.top, SRCCOPY);
  ::SetStretchBltMode(TargetDc, OldMode);

  pFrom->mpNativeSurface->ReleaseDC(SourceDc);
  mpNativeSurface->ReleaseDC(TargetDc);
  return Result;
}

unsigned int TSurfaceImpl::ColorToPixel(const TColor& Color) const
{
  // The masks keep the index inside the 256 entries: a channel of 256 wraps to 0 instead of being
  // limited to 255.
  return mRedTable[Color.Red() & 0xff] | mGreenTable[Color.Green() & 0xff] |
    mBlueTable[Color.Blue() & 0xff] | mAlphaWord;
}

TColor TSurfaceImpl::PixelToColor(unsigned int Pixel) const
{
  const auto Channel = [Pixel](int Mask, int Shift, int Bits) {
    // The low bits lost in a narrow channel come back as zeros: 255 is stored in 5 bits as 31 and
    // read as 31 << 3 = 248. Converting 248 again gives 31, so repeated round trips do not drift
    // further.
    return (int)((((Pixel & (unsigned int)Mask) >> Shift) << (8 - Bits)) & 0xff);
  };
  return TColor(Channel(mPixelFormat.mRedMask, mPixelFormat.mRedShift, mPixelFormat.mRedBits),
    Channel(mPixelFormat.mGreenMask, mPixelFormat.mGreenShift, mPixelFormat.mGreenBits),
    Channel(mPixelFormat.mBlueMask, mPixelFormat.mBlueShift, mPixelFormat.mBlueBits));
}

// Brings back a surface whose memory DirectDraw has taken away. Restore returns the memory but not
// the picture, so the callback has to draw it again.
void TSurfaceImpl::RestoreSurface()
{
  if (mArePixelsLocked)
  {
    UnlockPixels();
  }
  if (mpNativeSurface)
  {
    mpNativeSurface->Restore();
  }
  // The display mode may have changed, so format and tables are read again before the callback
  // draws with them.
  ReadPixelFormat();
  mPresentCallback();
}

// -- Registry -----------------------------------------------------------------

TSurfaceImplGlobals::TSurfaceImplGlobals()
{
}

TSurfaceImplGlobals::~TSurfaceImplGlobals()
{
}

void TSurfaceImplGlobals::Register(TSurfaceImpl* pSurface)
{
  // A weak pointer, so that the registry does not keep surfaces alive.
  mSurfaces.Append(TWeakPtr<TSurfaceImpl>(pSurface));
}

void TSurfaceImplGlobals::Unregister(TSurfaceImpl* pSurface)
{
  // Searches from the end, where the newest surfaces are, and stops at the first match. A surface
  // that was never registered changes nothing.
  for (int i = mSurfaces.Size() - 1; i >= 0; --i)
  {
    if (mSurfaces[i].Object() == pSurface)
    {
      mSurfaces.Delete(i);
      return;
    }
  }
}

void TSurfaceImplGlobals::RestoreAllSurfaces()
{
  // A callback may let go of surfaces: walk a copy.
  const TList<TWeakPtr<TSurfaceImpl> > Surfaces = mSurfaces;
  for (const TWeakPtr<TSurfaceImpl>& rSurface : Surfaces)
  {
    // Each pointer is asked only when its turn comes, so a surface that an earlier callback
    // destroyed is skipped.
    if (TSurfaceImpl* pSurface = rSurface.Object())
    {
      pSurface->RestoreSurface();
    }
  }
}

int TSurfaceImplGlobals::NumberOfSurfaces() const
{
  return mSurfaces.Size();
}

void gCreateSurfaceImplGlobals()
{
  // A second call keeps the existing registry and its entries. The first call should come before
  // any surface is made, since surfaces register only in their constructor.
  if (!TSingleton<TSurfaceImplGlobals>::SInstance())
  {
    TSingleton<TSurfaceImplGlobals>::SCreate();
  }
}

void gDestroySurfaceImplGlobals()
{
  // Surfaces may outlive the registry, because their destructor looks for it before it
  // unregisters.
  TSingleton<TSurfaceImplGlobals>::SDestroy();
}
