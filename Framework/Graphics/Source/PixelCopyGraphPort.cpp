/*
 * Loads image files through FreeImage into off-screen surfaces in the screen's pixel format and
 * passes font requests to the font engine. A load first looks in the cache by path and opaque
 * flag; on a miss the file is decoded, its alpha is split off into the surface's mask, the colours
 * are converted to the surface's layout and the rows are copied in. Small images then leave a copy
 * in the cache, from which later loads fill a new surface without touching the file. A
 * scale-factor update empties that cache and calls the installed flush function. Loading failures
 * are reported by throwing a readable exception, while the holders release what was made so far.
 */
#include "Framework/Graphics/Source/PixelCopyGraphPort.h"

#include "Framework/CoreTypes/Source/Directory.h"
#include "Framework/CoreTypes/Source/Exception.h"
#include "Framework/CoreTypes/Source/Memory.h"
#include "Framework/CoreTypes/Source/StringTranslation.h"
#include "Framework/Graphics/Source/AlphaMask.h"
#include "Framework/Graphics/Source/FontEngine.h"
#include "Framework/Graphics/Source/FreetypeFont.h"
#include "Framework/Graphics/Source/GraphicsFiles.h"
#include "Framework/Graphics/Source/GraphPortPrefs.h"
#include "Framework/Graphics/Source/PixelCopySurface.h"

#include <FreeImage.h>

#include <algorithm>
#include <cstring>
#include <memory>

namespace
{
  // Shared by all graph ports of the process; it stays null until SSetFlushBitmapsFunc installs a
  // function, so FlushBitmapCache tests it before the call.
  TPixelCopyGraphPort::TFlushBitmapsFunc spFlushBitmapsFunc = nullptr;

  // Owns a surface that is not counted yet, until it is handed out.
  struct TSurfaceDelete
  {
    // The surface goes through its own Delete(), so an exception between creating it and release()
    // does not leak it.
    void operator()(TSurface* pSurface) const { pSurface->Delete(); }
  };
  typedef std::unique_ptr<TSurface, TSurfaceDelete> TSurfaceHolder;

  // Frees a FreeImage bitmap at the end of the scope, or the one it was
  // replaced with.
  class TFreeImageBitmap
  {
  public:
    explicit TFreeImageBitmap(FIBITMAP* pBitmap) : mpBitmap(pBitmap) { }
    ~TFreeImageBitmap() { Reset(nullptr); }

    // A copy would have two owners unload the same FreeImage bitmap.
    TFreeImageBitmap(const TFreeImageBitmap&) = delete;
    TFreeImageBitmap& operator=(const TFreeImageBitmap&) = delete;

    FIBITMAP* Get() const { return mpBitmap; }
    // Unloads the held bitmap before taking the new one, so the argument must be null or a
    // different bitmap, as the result of a conversion is. After Reset(nullptr) the destructor has
    // nothing left to free.
    void Reset(FIBITMAP* pBitmap)
    {
      if (mpBitmap)
      {
        FreeImage_Unload(mpBitmap);
      }
      mpBitmap = pBitmap;
    }

  private:
    FIBITMAP* mpBitmap;
  };

  [[noreturn]] void gThrowForPath(const char* pMessage, const TString& Path)
  {
    throw TReadableException(TStringTranslation::Translate(pMessage, Path));
  }

  // True when the path matches either pattern; the second one is optional and serves formats with
  // two usual extensions.
  bool gMatches(const TString& Path, const char* pPattern1, const char* pPattern2 = nullptr)
  {
    TList<TString> Patterns;
    Patterns.Append(TString(pPattern1));
    if (pPattern2)
    {
      Patterns.Append(TString(pPattern2));
    }
    return gFileMatchesExtension(Path, Patterns);
  }

  // Turns a failed cast into an exception, so callers can use the result without a null check.
  TPixelCopySurface* gPixelSurface(TSurface* pSurface)
  {
    TPixelCopySurface* pPixelSurface = dynamic_cast<TPixelCopySurface*>(pSurface);
    if (!pPixelSurface)
    {
      throw TReadableException(TStringTranslation::Translate(
        "Internal Error: Failed to convert a bitmap to the screens format."));
    }
    return pPixelSurface;
  }

  // Gives null when the surface has no mask, which the caching step uses to tell masked images
  // from plain ones.
  TPixelCopyAlphaMask* gPixelMask(TSurface* pSurface)
  {
    return dynamic_cast<TPixelCopyAlphaMask*>(pSurface->AlphaMask());
  }

  // Alpha byte of every pixel of a 32-bit image.
  void gMakeOpaque(FIBITMAP* pBitmap)
  {
    // The bitmap must have 32 bits per pixel, because the loop steps four bytes per pixel. Row
    // order does not matter here, as every row gets the same value.
    const unsigned Width = FreeImage_GetWidth(pBitmap);
    const unsigned Height = FreeImage_GetHeight(pBitmap);
    for (unsigned y = 0; y < Height; ++y)
    {
      BYTE* pLine = FreeImage_GetScanLine(pBitmap, (int)y);
      for (unsigned x = 0; x < Width; ++x)
      {
        pLine[4 * x + FI_RGBA_ALPHA] = 255;
      }
    }
  }
}

// -------------------------------------------------------------------------------------------------

TPixelCopyGraphPort::TCachedBitmap::TCachedBitmap(const void* pPixels, int BytesPerLine,
  const TPointT<int>& Size, const TArray<unsigned char>& MaskBytes)
  : mpPixels(nullptr),
    mBytesPerLine(BytesPerLine),
    mSize(Size),
    mBytes(MaskBytes)
{
  // Both factors are widened before the multiplication so that the product is not computed in int.
  // An empty image still allocates one byte, which gives the destructor a real block to free.
  const size_t Bytes = (size_t)BytesPerLine * (size_t)Size.Y();
  mpPixels = TMemory::AlignedAlloc("#SurfaceCache", std::max<size_t>(Bytes, 1), 16);
  std::memcpy(mpPixels, pPixels, Bytes);
}

// The pixels came from AlignedAlloc, so they must go back through AlignedFree and not through
// delete or free.
TPixelCopyGraphPort::TCachedBitmap::~TCachedBitmap()
{
  TMemory::AlignedFree(mpPixels);
}

// -------------------------------------------------------------------------------------------------

void TPixelCopyGraphPort::SSetFlushBitmapsFunc(TFlushBitmapsFunc pFunc)
{
  spFlushBitmapsFunc = pFunc;
}

TPixelCopyGraphPort::TPixelCopyGraphPort()
{
}

TPixelCopyGraphPort::~TPixelCopyGraphPort()
{
  mBitmapCache.clear();
}

void TPixelCopyGraphPort::UpdateScaleFactor()
{
  TGraphPortPrefs* pPrefs = TSingleton<TGraphPortPrefs>::SInstance();
  // With a fixed scale factor, or without preferences, no monitor DPI applies and the cached value
  // is set to -1. Only the automatic setting asks for the DPI at point (1, 1).
  if (!pPrefs || pPrefs->mUIScaleFactor.Value() != kScaleFactorAuto)
  {
    SSetCachedDpi(-1);
  }
  else
  {
    const int Dpi = SDpiAt(TPointT<int>(1, 1));
    if (Dpi != SCachedDpi())
    {
      // The two notifications enclose the change: listeners of the first still find the old DPI,
      // listeners of the second the new one. An unchanged DPI notifies nobody.
      pPrefs->AutoScaleChangedBang().NotifyWillChange();
      SSetCachedDpi(Dpi);
      pPrefs->AutoScaleChangedBang().NotifyChanged();
    }
  }

  FlushBitmapCache();
}

void TPixelCopyGraphPort::FlushBitmapCache()
{
  // The cache is emptied before the callback, so a bitmap that loads its file again from inside
  // the callback cannot be served an old entry.
  mBitmapCache.clear();
  if (spFlushBitmapsFunc)
  {
    spFlushBitmapsFunc();
  }
}

int TPixelCopyGraphPort::NumberOfCachedBitmaps() const
{
  return (int)mBitmapCache.size();
}

TSurface* TPixelCopyGraphPort::SurfaceFromCache(const TCachedBitmap* pCached,
  const TString& Path, int Unused, const TSurface::TPresentCallback& RestoreCallback, bool Opaque)
{
  // Each request gets a surface of its own, filled from the cached copy, so drawing into it does
  // not alter the cached pixels.
  TSurfaceHolder pSurface(CreateOffscreenSurface(pCached->mSize, Unused, RestoreCallback));
  if (!pSurface)
  {
    gThrowForPath("Internal Error: Failed to create an offscreen surface for cached image "
      "file '%s'", Path);
  }

  TPixelCopySurface* pPixels = gPixelSurface(pSurface.get());
  // The new surface may have a different row length from the one the entry was copied from. Rows
  // are therefore copied one by one, with the shorter length, and neither buffer is overrun.
  const int RowBytes = std::min(pCached->mBytesPerLine, pPixels->BytesPerLine());
  for (int y = 0; y < pCached->mSize.Y(); ++y)
  {
    std::memcpy(static_cast<unsigned char*>(pPixels->Pixels()) +
      (ptrdiff_t)y * pPixels->BytesPerLine(),
      static_cast<const unsigned char*>(pCached->mpPixels) +
      (ptrdiff_t)y * pCached->mBytesPerLine, (size_t)RowBytes);
  }

  if (!Opaque && !pCached->mBytes.IsEmpty())
  {
    // The mask must exist before gPixelMask is asked for it, since the result is used without a
    // null check. SetBytes then replaces the opaque start value with the cached bytes.
    pSurface->CreateAlphaMask(1.0f);
    gPixelMask(pSurface.get())->SetBytes(pCached->mBytes);
  }
  return pSurface.release();
}

TSurface* TPixelCopyGraphPort::CreateSurfaceFromFile(const TString& Path, int Unused,
  const TSurface::TPresentCallback& RestoreCallback, bool Opaque)
{
  // The opaque flag is part of the lookup, so an entry stored without a mask is not found by a
  // request that wants one.
  const TBitmapCache::const_iterator Cached = mBitmapCache.find(TCacheKey(Path, Opaque));
  if (Cached != mBitmapCache.end())
  {
    return SurfaceFromCache(Cached->second, Path, Unused, RestoreCallback, Opaque);
  }

  // The decoder is chosen by the file's extension, not by its content. An extension outside this
  // list throws before the file is opened.
  FREE_IMAGE_FORMAT Format = FIF_UNKNOWN;
  if (gMatches(Path, "*.bmp"))
  {
    Format = FIF_BMP;
  }
  else if (gMatches(Path, "*.png"))
  {
    Format = FIF_PNG;
  }
  else if (gMatches(Path, "*.jpg", "*.jpeg"))
  {
    Format = FIF_JPEG;
  }
  else if (gMatches(Path, "*.tif", "*.tiff"))
  {
    Format = FIF_TIFF;
  }
  else
  {
    gThrowForPath("Failed to load bitmap '%s' (unsupported file format).", Path);
  }

  TFreeImageBitmap Image(gLoadImageFile(Format, Path));
  if (!Image.Get())
  {
    gThrowForPath("Failed to load bitmap '%s' (file failed to open or maybe no longer exists).",
      Path);
  }

  const TPointT<int> Size((int)FreeImage_GetWidth(Image.Get()),
    (int)FreeImage_GetHeight(Image.Get()));
  // The surface is created before any conversion because its pixel format decides what the image
  // must be converted to.
  TSurfaceHolder pSurface(CreateOffscreenSurface(Size, Unused, RestoreCallback));
  if (!pSurface)
  {
    gThrowForPath("Failed to convert bitmap '%s' to an offscreen surface (unknown error)", Path);
  }
  TPixelCopySurface* pPixels = gPixelSurface(pSurface.get());

  if (FreeImage_GetColorType(Image.Get()) == FIC_RGBALPHA)
  {
    // The mask loop below reads one alpha byte per four-byte pixel, so deeper RGBA images are
    // refused when a mask is wanted. An opaque request discards the alpha and can accept them.
    if (!Opaque && FreeImage_GetBPP(Image.Get()) != 32)
    {
      gThrowForPath("Failed to load bitmap '%s' (only 32bit RGBA images or any other format "
        "without alpha mask are supported).", Path);
    }
    // 16 bits per channel have no alpha byte to overwrite: 8 bits first.
    if (FreeImage_GetBPP(Image.Get()) != 32)
    {
      FIBITMAP* pConverted = FreeImage_ConvertTo32Bits(Image.Get());
      if (!pConverted)
      {
        throw TReadableException(TStringTranslation::Translate(
          "Internal Error: Failed to convert a bitmap to the screens format."));
      }
      // Taken over only after the null check; if the conversion fails, the holder still owns the
      // source image and unloads it during the throw.
      Image.Reset(pConverted);
    }

    if (!Opaque)
    {
      pSurface->CreateAlphaMask(1.0f);
      TPixelCopyAlphaMask* pMask = gPixelMask(pSurface.get());
      for (int y = 0; y < Size.Y(); ++y)
      {
        const BYTE* pLine = FreeImage_GetScanLine(Image.Get(), Size.Y() - 1 - y);
        for (int x = 0; x < Size.X(); ++x)
        {
          pMask->SetValueAt(TPointT<int>(x, y), pLine[4 * x + FI_RGBA_ALPHA]);
        }
      }
    }
    // This has to follow the mask loop, which reads the very bytes that are overwritten here.
    gMakeOpaque(Image.Get());
  }

  const TPixelFormat PixelFormat = SurfacePixelFormat(pSurface.get());
  // An image that already has the surface's depth and channel masks is copied as it is. The image
  // type is tested too, because FreeImage also has types that are not standard bitmaps.
  if (FreeImage_GetImageType(Image.Get()) != FIT_BITMAP ||
      (int)FreeImage_GetBPP(Image.Get()) != PixelFormat.mBitsPerPixel ||
      (int)FreeImage_GetRedMask(Image.Get()) != PixelFormat.mRedMask ||
      (int)FreeImage_GetGreenMask(Image.Get()) != PixelFormat.mGreenMask ||
      (int)FreeImage_GetBlueMask(Image.Get()) != PixelFormat.mBlueMask)
  {
    FIBITMAP* pConverted = nullptr;
    switch (PixelFormat.mAggFormat)
    {
      case TPixelFormat::kRgb555:
        pConverted = FreeImage_ConvertTo16Bits555(Image.Get());
        break;
      case TPixelFormat::kRgb565:
        pConverted = FreeImage_ConvertTo16Bits565(Image.Get());
        break;
      case TPixelFormat::kBgr24:
        pConverted = FreeImage_ConvertTo24Bits(Image.Get());
        break;
      case TPixelFormat::kBgra32:
        pConverted = FreeImage_ConvertTo32Bits(Image.Get());
        break;
    }
    // Null here means that FreeImage refused the conversion or that the surface's format matched
    // no case above.
    if (!pConverted)
    {
      throw TReadableException(TStringTranslation::Translate(
        "Internal Error: Failed to convert a bitmap to the screens format."));
    }
    Image.Reset(pConverted);
  }

  // FreeImage pads scan lines to a multiple of four bytes: three 24-bit pixels take 9 bytes but
  // occupy 12. The surface may pad differently, so the shorter row length is copied.
  const int RowBytes = std::min((int)FreeImage_GetPitch(Image.Get()), pPixels->BytesPerLine());
  for (int y = 0; y < Size.Y(); ++y)
  {
    std::memcpy(static_cast<unsigned char*>(pPixels->Pixels()) +
      (ptrdiff_t)y * pPixels->BytesPerLine(),
      FreeImage_GetScanLine(Image.Get(), Size.Y() - 1 - y), (size_t)RowBytes);
  }
  Image.Reset(nullptr);

  // The limit counts pixels, not bytes: 27 by 37 is exactly 999 and is cached, 32 by 32 is 1024
  // and is decoded again on each load.
  if (Size.X() * Size.Y() <= kMaxCachedPixels)
  {
    const TPixelCopyAlphaMask* pMask = gPixelMask(pSurface.get());
    // The entry copies the finished surface pixels, so the caller may draw on its surface
    // afterwards. An empty byte array records that there is no mask.
    TPtr<TCachedBitmap> pCachedBitmap(new TCachedBitmap(pPixels->Pixels(),
      pPixels->BytesPerLine(), Size, pMask ? pMask->Bytes() : TArray<unsigned char>()));
    mBitmapCache.emplace(TCacheKey(Path, Opaque), pCachedBitmap);
  }

  return pSurface.release();
}

TFont* TPixelCopyGraphPort::Font(int FontIndex) const
{
  TFontEngine* pEngine = TSingleton<TFontEngine>::SInstance();
  // A missing engine gives null here, whereas creating a font without an engine throws through
  // gFontEngine.
  return pEngine ? pEngine->Font(FontIndex) : nullptr;
}

namespace
{
  TFontEngine* gFontEngine()
  {
    TFontEngine* pEngine = TSingleton<TFontEngine>::SInstance();
    if (!pEngine)
    {
      throw TReadableException(TStringTranslation::Translate(
        "Failed to init the font library."));
    }
    return pEngine;
  }
}

TFont* TPixelCopyGraphPort::CreateFont(const TFontDescription& Description,
  bool UsesUiScaleFactor)
{
  return gFontEngine()->CreateNamedFont(Description, UsesUiScaleFactor);
}

TFont* TPixelCopyGraphPort::CreateFontFromFile(const TString& FileName, const TPointT<int>& Size,
  bool AntiAlias, bool UsesUiScaleFactor)
{
  return gFontEngine()->CreateFileFont(FileName, Size, AntiAlias, UsesUiScaleFactor);
}
