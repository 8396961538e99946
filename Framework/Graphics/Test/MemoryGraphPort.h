#pragma once

// A graph port without a display whose surfaces are 32-bit memory surfaces:
// image files load through the shared pixel-copy code, so bitmaps and
// textures draw and can be checked pixel by pixel with no X server. It
// counts the surfaces it made and keeps the present callbacks it was given.

#include "Framework/CoreTypes/Source/System.h"
#include "Framework/Graphics/Source/PixelCopyGraphPort.h"
#include "Framework/Graphics/Source/GraphicsInit.h"
#include "Framework/Graphics/Test/MemorySurface.h"

#include <FreeImage.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

#include <string>
#include <vector>


namespace GraphicsTest
{
  class TMemoryGraphPort : public TPixelCopyGraphPort
  {
  public:
    static TGraphPort* SCreateInstance() { return new TMemoryGraphPort(); }
    static TMemoryGraphPort* SInstance()
    {
      return static_cast<TMemoryGraphPort*>(TSingleton<TGraphPort>::SInstance());
    }

    bool IsInitialized() const override { return false; }
    int WindowedMode() const override { return 2; }
    void SetWindowedMode(int) override { }
    TGraphPortWindow* MainWindow() const override { return nullptr; }
    void* PlatformDisplay() const override { return nullptr; }
    bool CanCreateSurfaces() const override { return !mFailOffscreenSurfaces; }
    TSurface* CreateWindowSurface(TGraphPortWindow*, const TPointT<int>&) override
    {
      return nullptr;
    }
    TSurface* CreateOffscreenSurface(const TPointT<int>& Size, int,
      const TSurface::TPresentCallback& Callback) override
    {
      if (mFailOffscreenSurfaces)
      {
        return nullptr;
      }
      ++mNumberOfOffscreenSurfaces;
      mCallbacks.push_back(Callback);
      return new TMemorySurface(TPixelFormat::kBgra32, Size);
    }
    TSurface* CreateSurfaceFromFile(const TString& Path, int Unused,
      const TSurface::TPresentCallback& Callback, bool Opaque) override
    {
      mLoadedFiles.push_back(Path.StdCString(TString::kUtf8));
      return TPixelCopyGraphPort::CreateSurfaceFromFile(Path, Unused, Callback, Opaque);
    }
    void PresentDirtyAreas(TGraphPortWindow*, const TList<TRectT<int> >&) override { }
    void PresentRect(TGraphPortWindow*, const TPointT<int>&, TSurface*,
      const TRectT<int>&) override { }
    void ResetInitialized() override { }

    int mNumberOfOffscreenSurfaces = 0;
    bool mFailOffscreenSurfaces = false;
    std::vector<std::string> mLoadedFiles;
    std::vector<TSurface::TPresentCallback> mCallbacks;

  protected:
    TPixelFormat SurfacePixelFormat(const TSurface* pSurface) const override
    {
      return static_cast<const TMemorySurface*>(pSurface)->PixelFormat();
    }
  };

  // Writes an image file with FreeImage: 24 bits, or 32 with the alpha of
  // the pixel function's fourth value. Pixels are 0xAARRGGBB.
  template <class TPixelFunc>
  inline bool gWriteImageFile(const std::string& Path, int Width, int Height, bool WithAlpha,
    TPixelFunc Pixel)
  {
    FIBITMAP* pImage = FreeImage_Allocate(Width, Height, WithAlpha ? 32 : 24);
    if (!pImage)
    {
      return false;
    }
    const int BytesPerPixel = WithAlpha ? 4 : 3;
    for (int y = 0; y < Height; ++y)
    {
      BYTE* pLine = FreeImage_GetScanLine(pImage, Height - 1 - y);
      for (int x = 0; x < Width; ++x)
      {
        const unsigned int Value = Pixel(x, y);
        BYTE* p = pLine + BytesPerPixel * x;
        p[FI_RGBA_RED] = (BYTE)(Value >> 16);
        p[FI_RGBA_GREEN] = (BYTE)(Value >> 8);
        p[FI_RGBA_BLUE] = (BYTE)Value;
        if (WithAlpha)
        {
          p[FI_RGBA_ALPHA] = (BYTE)(Value >> 24);
        }
      }
    }
    const FREE_IMAGE_FORMAT Format =
      (Path.size() > 4 && Path.compare(Path.size() - 4, 4, ".bmp") == 0) ? FIF_BMP : FIF_PNG;
    // Tests running at once rewrite the same shared icons: a reader must
    // never see a half-written file, so the image goes in by rename.
    const std::string Temporary = Path + "." + std::to_string((long)TSystem::CurrentProcessId()) + ".tmp";
    const bool Saved = FreeImage_Save(Format, pImage, Temporary.c_str(), 0) != FALSE;
    FreeImage_Unload(pImage);
    if (!Saved)
    {
      std::remove(Temporary.c_str());
      return false;
    }
    return std::rename(Temporary.c_str(), Path.c_str()) == 0;
  }

  inline bool gWriteSolidImageFile(const std::string& Path, int Width, int Height,
    unsigned int Color)
  {
    return gWriteImageFile(Path, Width, Height, false, [Color](int, int) { return Color; });
  }

  // The image library as the graphics start-up sets it up, for tests that
  // load files without the start-up.
  inline void gInitFreeImageForTests()
  {
    if (!gFreeImageInitialized())
    {
      FreeImage_Initialise(FALSE);
    }
  }

  // Blending and resampling round: a channel may be off by a few steps.
  inline ::testing::AssertionResult gIsNearColor(const TColor& Actual, const TColor& Expected)
  {
    if (std::abs(Actual.Red() - Expected.Red()) <= 4 &&
        std::abs(Actual.Green() - Expected.Green()) <= 4 &&
        std::abs(Actual.Blue() - Expected.Blue()) <= 4)
    {
      return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure() << "(" << Actual.Red() << ", " << Actual.Green() <<
      ", " << Actual.Blue() << ") is not near (" << Expected.Red() << ", " << Expected.Green() <<
      ", " << Expected.Blue() << ")";
  }
}
