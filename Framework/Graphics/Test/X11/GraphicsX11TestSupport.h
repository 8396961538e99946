#pragma once

// What the X11 graphics tests share: the folders and the core start-up of
// the document tests, the server that tools/xvfb-run-test started for this
// run (its depth and whether it has MIT-SHM), and surfaces over real XImages
// in each of the pixel formats the X11 surface supports.

#include "Framework/CoreTypes/Source/FolderLocations.h"
#include "Framework/CoreTypes/Source/Memory.h"
#include "Framework/CoreTypes/Source/Pointer.h"
#include "Framework/Document/Test/DocumentTestSupport.h"
#include "Framework/Graphics/Source/SurfaceImplX11.h"
#include "Framework/Graphics/Source/XDisplayX11.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>

class TGraphicsX11TestCore : public ::testing::Environment
{
public:
  void SetUp() override
  {
    mpCore = std::make_unique<TDocumentTestCore>(TDocumentTestCore::kAllCoreTypes);
  }

  void TearDown() override
  {
    mpCore.reset();
  }

private:
  std::unique_ptr<TDocumentTestCore> mpCore;
};

inline ::testing::Environment* const gpGraphicsX11TestCore =
  ::testing::AddGlobalTestEnvironment(new TGraphicsX11TestCore());

// The log file's text so far.
inline std::string SLogText()
{
  std::ifstream Stream(SUtf8(gUserLogDir().Path()) + "Log.txt", std::ios::binary);
  std::ostringstream Content;
  Content << Stream.rdbuf();
  return Content.str();
}

inline int SCount(const std::string& Text, const std::string& Part)
{
  int Count = 0;
  for (size_t At = Text.find(Part); At != std::string::npos; At = Text.find(Part, At + 1))
  {
    ++Count;
  }
  return Count;
}

// The server configuration the test was registered with; 0 / -1 when the
// test program was started without the launcher.
inline int SExpectedXDepth()
{
  const char* pDepth = std::getenv("MORVEX_TEST_X_DEPTH");
  return pDepth ? std::atoi(pDepth) : 0;
}

inline int SExpectedXSharedMemory()
{
  const char* pShm = std::getenv("MORVEX_TEST_X_SHM");
  return pShm ? std::atoi(pShm) : -1;
}

// A pixel format of the X11 surface, as a visual of that depth has it.
struct TXFormatCase
{
  const char* mName;
  int mDepth;
  unsigned long mRedMask, mGreenMask, mBlueMask;
  int mBitsPerPixel;
  TPixelFormat::TAggFormat mAggFormat;
};

inline const TXFormatCase kXFormats[] = {
  { "rgb555", 15, 0x7c00, 0x03e0, 0x001f, 16, TPixelFormat::kRgb555 },
  { "rgb565", 16, 0xf800, 0x07e0, 0x001f, 16, TPixelFormat::kRgb565 },
  { "bgra32", 24, 0xff0000, 0x00ff00, 0x0000ff, 32, TPixelFormat::kBgra32 },
};

// A real XImage of the format over the server's default visual with the
// format's masks, rows padded like gCreateXImage's; any server can make all
// three, whatever its own depth.
inline XImage* SCreateXImage(const TXFormatCase& Format, const TPointT<int>& Size)
{
  Display* pDisplay = gXDisplay();
  if (!pDisplay)
  {
    return nullptr;
  }
  Visual FormatVisual = *DefaultVisual(pDisplay, DefaultScreen(pDisplay));
  FormatVisual.red_mask = Format.mRedMask;
  FormatVisual.green_mask = Format.mGreenMask;
  FormatVisual.blue_mask = Format.mBlueMask;

  const int BytesPerLine = (Format.mBitsPerPixel / 8 * Size.X() + 15) / 16 * 16;
  char* pMemory = static_cast<char*>(TMemory::AlignedAlloc("#SurfaceMemory",
    (size_t)BytesPerLine * (size_t)Size.Y(), 16));
  XImage* pImage = XCreateImage(pDisplay, &FormatVisual, (unsigned int)Format.mDepth, ZPixmap,
    0, pMemory, (unsigned int)Size.X(), (unsigned int)Size.Y(), Format.mBitsPerPixel,
    BytesPerLine);
  if (!pImage)
  {
    TMemory::AlignedFree(pMemory);
  }
  return pImage;
}

inline TPtr<TSurfaceImpl> SCreateSurface(const TXFormatCase& Format, const TPointT<int>& Size)
{
  XImage* pImage = SCreateXImage(Format, Size);
  return pImage ? new TSurfaceImpl(pImage, Size) : nullptr;
}

// Runs the body on a surface of each format, filled with the background.
inline void SForEachXFormat(const TPointT<int>& Size, const TColor& Background,
  const std::function<void(TSurfaceImpl* pSurface)>& Body)
{
  for (const TXFormatCase& Format : kXFormats)
  {
    SCOPED_TRACE(Format.mName);
    TPtr<TSurfaceImpl> pSurface = SCreateSurface(Format, Size);
    ASSERT_NE(pSurface.Object(), nullptr);
    pSurface->Fill(Background);
    Body(pSurface);
  }
}

// The raw pixel, read straight from the surface's memory.
inline unsigned int SRawPixel(const TPixelCopySurface* pSurface, int X, int Y)
{
  const unsigned char* pRow =
    static_cast<const unsigned char*>(pSurface->Pixels()) + (ptrdiff_t)Y * pSurface->BytesPerLine();
  return (pSurface->PixelFormatInfo() == 16) ?
    reinterpret_cast<const uint16_t*>(pRow)[X] : reinterpret_cast<const uint32_t*>(pRow)[X];
}

inline void SSetRawPixel(TPixelCopySurface* pSurface, int X, int Y, unsigned int Value)
{
  unsigned char* pRow =
    static_cast<unsigned char*>(pSurface->Pixels()) + (ptrdiff_t)Y * pSurface->BytesPerLine();
  if (pSurface->PixelFormatInfo() == 16)
  {
    reinterpret_cast<uint16_t*>(pRow)[X] = (uint16_t)Value;
  }
  else
  {
    reinterpret_cast<uint32_t*>(pRow)[X] = Value;
  }
}

// The colour as the format stores it.
inline TColor SStored(const TPixelCopySurface* pSurface, const TColor& Color)
{
  return pSurface->PixelToColor(pSurface->ColorToPixel(Color));
}

inline std::string SColorText(const TColor& Color)
{
  return std::to_string(Color.Red()) + "," + std::to_string(Color.Green()) + "," +
    std::to_string(Color.Blue());
}

// For readable failures.
inline void PrintTo(const TColor& Color, std::ostream* pStream)
{
  *pStream << SColorText(Color);
}

template <typename T>
inline void PrintTo(const TRectT<T>& Rect, std::ostream* pStream)
{
  *pStream << "(" << Rect.Left() << ", " << Rect.Top() << ", " << Rect.Width() << ", "
           << Rect.Height() << ")";
}
