/*
 * Collects rows from a callback in a FreeImage bitmap and saves it in the requested format.
 * Failures leave as translated exceptions, with the guard freeing the bitmap on the way. A palette
 * PNG is first saved in true colour, then converted from its own file.
 */
#include "Framework/Graphics/Source/ImageExport.h"

#include "Framework/CoreTypes/Source/Directory.h"
#include "Framework/CoreTypes/Source/Exception.h"
#include "Framework/CoreTypes/Source/StringTranslation.h"
#include "Framework/CoreTypes/Source/System.h"
#include "Framework/Graphics/Source/FileAccess.h"
#include "Framework/Graphics/Source/PngQuantize.h"

#include <FreeImage.h>

namespace
{
  [[noreturn]] void SThrow(const char* pText)
  {
    throw TReadableException(TStringTranslation::Translate(TString(pText)));
  }

  struct TBitmapGuard
  {
    FIBITMAP* mpBitmap;
    ~TBitmapGuard()
    {
      if (mpBitmap)
      {
        FreeImage_Unload(mpBitmap);
      }
    }
  };
}

void gSaveImageFile(const TString& Path, int Width, int Height, bool WithAlpha,
  TSurface::TImageFileFormat Format,
  const TImageRowFunc& FillRow)
{
  // JPEG takes 24-bit pixels only.
  const bool Alpha = WithAlpha && Format != TSurface::kJpeg;
  // An empty or negative size yields null and so ends in the same exception as a failed
  // allocation.
  TBitmapGuard Bitmap { Width > 0 && Height > 0 ?
    FreeImage_Allocate(Width, Height, Alpha ? 32 : 24) : nullptr };
  if (!Bitmap.mpBitmap)
  {
    SThrow("Failed to create a bitmap.");
  }

  // FreeImage's rows run bottom-up.
  for (int Row = 0; Row < Height; ++Row)
  {
    FillRow(Row, FreeImage_GetScanLine(Bitmap.mpBitmap, Height - 1 - Row));
  }

  FREE_IMAGE_FORMAT Type = FIF_BMP;
  int Flags = BMP_SAVE_RLE;
  switch (Format)
  {
  case TSurface::kTiff:
    Type = FIF_TIFF;
    Flags = TIFF_PACKBITS;
    break;
  case TSurface::kPng:
  case TSurface::kPngPalette:
    Type = FIF_PNG;
    Flags = PNG_Z_BEST_SPEED;
    break;
  case TSurface::kJpeg:
    Type = FIF_JPEG;
    Flags = JPEG_QUALITYGOOD;
    break;
  default:
    break;
  }

  if (!gFreeImageSave(Type, Bitmap.mpBitmap, Path, Flags))
  {
    SThrow("Failed to save a bitmap.");
  }
  TSystem::TriggerDirectoryChangedNotifier(gExtractPath(Path));
  // Freed early so that the conversion below does not run with the full bitmap still in memory.
  // The null keeps the guard from freeing it a second time.
  FreeImage_Unload(Bitmap.mpBitmap);
  Bitmap.mpBitmap = nullptr;

  if (Format == TSurface::kPngPalette)
  {
    gQuantizePngFile(Path, Path, 0, 256);
  }
}
