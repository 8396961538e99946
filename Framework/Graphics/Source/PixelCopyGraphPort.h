#pragma once

#include "Framework/CoreTypes/Source/Array.h"
#include "Framework/CoreTypes/Source/List.h"
#include "Framework/CoreTypes/Source/Point.h"
#include "Framework/CoreTypes/Source/Pointer.h"
#include "Framework/CoreTypes/Source/ReferenceCountable.h"
#include "Framework/CoreTypes/Source/String.h"
#include "Framework/Graphics/Source/GraphPort.h"
#include "Framework/Graphics/Source/PixelFormat.h"

#include <functional>
#include <map>
#include <utility>

// The part of the graph port that is the same on every platform: image
// files loaded into off-screen surfaces in the screen's format, with a cache
// of the small ones, the scale-factor update, and the fonts of the font
// engine.
class TPixelCopyGraphPort : public TGraphPort
{
public:
  // A decoded small image: its pixels in the screen's format and its mask.
  class TCachedBitmap : public TReferenceCountable
  {
  public:
    TCachedBitmap(const void* pPixels, int BytesPerLine, const TPointT<int>& Size,
      const TArray<unsigned char>& MaskBytes);
    ~TCachedBitmap() override;

    TCachedBitmap(const TCachedBitmap&) = delete;
    TCachedBitmap& operator=(const TCachedBitmap&) = delete;

    void* mpPixels;
    int mBytesPerLine;
    TPointT<int> mSize;
    TArray<unsigned char> mBytes;
  };

  // Images of at most this many pixels are decoded once.
  enum { kMaxCachedPixels = 999 };

  TPixelCopyGraphPort();
  ~TPixelCopyGraphPort() override;

  void UpdateScaleFactor() override;
  void FlushBitmapCache() override;

  TSurface* CreateSurfaceFromFile(const TString& Path, int Unused,
    const TSurface::TPresentCallback& RestoreCallback, bool Opaque) override;

  TFont* Font(int FontIndex) const override;
  TFont* CreateFont(const TFontDescription& Description, bool UsesUiScaleFactor) override;
  TFont* CreateFontFromFile(const TString& FileName, const TPointT<int>& Size,
    bool AntiAlias, bool UsesUiScaleFactor) override;

  // How many images the cache holds.
  int NumberOfCachedBitmaps() const;

  // Lets every loaded bitmap drop its surface; installed by the bitmaps.
  typedef void (*TFlushBitmapsFunc)();
  static void SSetFlushBitmapsFunc(TFlushBitmapsFunc pFunc);

protected:
  // The pixel format of a surface this graph port created.
  virtual TPixelFormat SurfacePixelFormat(const TSurface* pSurface) const = 0;

private:
  // A file loaded opaque has no mask for a later request that wants one:
  // the flag is part of the key.
  typedef std::pair<TString, bool> TCacheKey;
  typedef std::pair<const TCacheKey, TPtr<TCachedBitmap> > TCacheEntry;
  typedef std::map<TCacheKey, TPtr<TCachedBitmap>, std::less<TCacheKey>,
    TStlAllocator<TCacheEntry> > TBitmapCache;

  TSurface* SurfaceFromCache(const TCachedBitmap* pCached, const TString& Path, int Unused,
    const TSurface::TPresentCallback& RestoreCallback, bool Opaque);

  TBitmapCache mBitmapCache;
};
