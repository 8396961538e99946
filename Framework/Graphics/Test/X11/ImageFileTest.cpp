/*
 * Writes small PNG and BMP files with FreeImage and loads them back through the graph port, to pin
 * down how file type, alpha, bit depth and caching turn into a surface and its mask. A pattern
 * function gives the colour and alpha for each position; SWriteImage stores them in a file and the
 * tests ask the same function for the values to expect. The fixture starts graphics and makes a
 * folder per test, and its load helpers need the port that SetUp found. Expected colours go
 * through the surface's own pixel format first, so the tests hold at any display depth the
 * surfaces support.
 */
#include "Framework/Graphics/Test/X11/GraphicsX11TestSupport.h"

#include "Framework/CoreTypes/Source/Exception.h"
#include "Framework/CoreTypes/Source/FolderLocations.h"
#include "Framework/Graphics/Source/GraphicsInit.h"
#include "Framework/Graphics/Source/GraphPortImplX11.h"

#include <FreeImage.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>

namespace {

// A pixel of the fixtures: colour and alpha by position.
struct TFixturePixel
{
  // Channels are 0 to 255 whatever the file's depth; SWriteImage widens them for 16 bits per
  // channel.
  int mRed, mGreen, mBlue, mAlpha;
};
typedef std::function<TFixturePixel(int X, int Y)> TFixturePattern;

TFixturePixel SGradient(int X, int Y)
{
  // The modulo keeps each channel in a byte. Pixel (39, 29) gives red 390 - 256 = 134, green 203
  // and alpha 341 - 256 = 85; pixel (0, 0) has alpha 0 but still blue 200.
  return { 10 * X % 256, 7 * Y % 256, 200, (X * 8 + Y) % 256 };
}

// Writes an image of the pattern with FreeImage: 24 or 32 bits per pixel,
// or 16 bits per channel RGBA (FIT_RGBA16). Row 0 is the top row.
void SWriteImage(const std::string& Path, int Width, int Height, int Kind,
  const TFixturePattern& Pattern, FREE_IMAGE_FORMAT Format = FIF_PNG)
{
  // Kind is the bits per pixel, 24 or 32, handed straight to FreeImage; 64 stands apart because
  // 16-bit channels need a typed bitmap.
  FIBITMAP* pBitmap = (Kind == 64) ? FreeImage_AllocateT(FIT_RGBA16, Width, Height) :
    FreeImage_Allocate(Width, Height, Kind, FI_RGBA_RED_MASK, FI_RGBA_GREEN_MASK,
      FI_RGBA_BLUE_MASK);
  ASSERT_NE(pBitmap, nullptr);
  for (int y = 0; y < Height; ++y)
  {
    BYTE* pLine = FreeImage_GetScanLine(pBitmap, Height - 1 - y);
    for (int x = 0; x < Width; ++x)
    {
      const TFixturePixel Pixel = Pattern(x, y);
      if (Kind == 64)
      {
        FIRGBA16* pPixel = reinterpret_cast<FIRGBA16*>(pLine) + x;
        // Multiplying by 257 repeats the byte in both halves of the word: 255 becomes 65535 and
        // 200 becomes 0xC8C8. Keeping the high byte later gives the original value back.
        pPixel->red = (WORD)(Pixel.mRed * 257);
        pPixel->green = (WORD)(Pixel.mGreen * 257);
        pPixel->blue = (WORD)(Pixel.mBlue * 257);
        pPixel->alpha = (WORD)(Pixel.mAlpha * 257);
      }
      else
      {
        // Three or four bytes per pixel; the FI_RGBA constants supply the channel order FreeImage
        // uses on this platform.
        BYTE* pPixel = pLine + x * (Kind / 8);
        pPixel[FI_RGBA_RED] = (BYTE)Pixel.mRed;
        pPixel[FI_RGBA_GREEN] = (BYTE)Pixel.mGreen;
        pPixel[FI_RGBA_BLUE] = (BYTE)Pixel.mBlue;
        if (Kind == 32)
        {
          pPixel[FI_RGBA_ALPHA] = (BYTE)Pixel.mAlpha;
        }
      }
    }
  }
  ASSERT_TRUE(FreeImage_Save(Format, pBitmap, Path.c_str(), 0));
  FreeImage_Unload(pBitmap);
}

TFixturePattern SPlain(int Red, int Green, int Blue)
{
  // Captured by value, since the returned pattern outlives the arguments of this call.
  return [=](int, int) { return TFixturePixel{ Red, Green, Blue, 255 }; };
}

// Keeps graphics running and a private folder in place for the length of one test.
class TImageFileTest : public ::testing::Test
{
protected:
  void SetUp() override
  {
    // Without a display nothing below can work, so this fails first; a fatal failure in SetUp also
    // keeps the test body from running.
    ASSERT_NE(gXDisplay(), nullptr);
    GraphicsInit();
    mpGraphPort = dynamic_cast<TPixelCopyGraphPort*>(TSingleton<TGraphPort>::SInstance());
    ASSERT_NE(mpGraphPort, nullptr);
    // The test's name is part of the folder, so tests don't meet each other's files.
    mFolder = SUtf8(gUserLogDir().Path()) + "Images-" +
      ::testing::UnitTest::GetInstance()->current_test_info()->name() + "/";
    std::filesystem::create_directories(mFolder);
  }

  void TearDown() override
  {
    GraphicsExit();
    // With an error code remove_all reports failure without throwing, so a folder that can't be
    // deleted doesn't fail the test.
    std::error_code Ignored;
    std::filesystem::remove_all(mFolder, Ignored);
  }

  TPtr<TPixelCopySurface> Load(const std::string& Path, bool Opaque)
  {
    TSurface* pSurface = mpGraphPort->CreateSurfaceFromFile(TString(Path.c_str(), TString::kUtf8),
      0, TSurface::TPresentCallback(), Opaque);
    // The downcast relies on SetUp having checked that the port is a TPixelCopyGraphPort.
    return TPtr<TPixelCopySurface>(static_cast<TPixelCopySurface*>(pSurface));
  }

  // Returns the message of a TReadableException, or an empty string when the load succeeds. Any
  // other exception passes through and fails the test.
  std::string LoadError(const std::string& Path, bool Opaque)
  {
    try
    {
      Load(Path, Opaque);
    }
    catch (const TReadableException& Exception)
    {
      return Exception.what();
    }
    return "";
  }

  TColor ColorAt(const TPtr<TPixelCopySurface>& pSurface, int X, int Y)
  {
    return pSurface->ColorAt(TPointT<int>(X, Y));
  }

  // Rounds the colour as the surface's pixels do. On a 5-bit channel 255 reads back as 248, so
  // comparing with the plain colour would fail there.
  TColor Stored(const TPtr<TPixelCopySurface>& pSurface, int Red, int Green, int Blue)
  {
    return SStored(pSurface, TColor(Red, Green, Blue));
  }

  TPixelCopyGraphPort* mpGraphPort = nullptr;
  // Ends in a slash; the tests append bare file names.
  std::string mFolder;
};

}

TEST_F(TImageFileTest, TypesComeFromTheExtensionInAnyCase)
{
  const std::string Png = mFolder + "Image.PNG";
  SWriteImage(Png, 40, 30, 24, SPlain(255, 0, 0));
  const TPtr<TPixelCopySurface> pSurface = Load(Png, true);
  EXPECT_EQ(pSurface->Size(), TPointT<int>(40, 30));
  EXPECT_EQ(ColorAt(pSurface, 39, 29), Stored(pSurface, 255, 0, 0));

  const std::string Bmp = mFolder + "Image.bmp";
  SWriteImage(Bmp, 40, 30, 24, SPlain(0, 0, 255), FIF_BMP);
  // The PNG's surface serves to round the expected blue, which relies on both loads using the same
  // pixel format.
  EXPECT_EQ(ColorAt(Load(Bmp, true), 3, 3), Stored(pSurface, 0, 0, 255));

  const std::string Gif = mFolder + "Image.gif";
  // The temporary stream closes at the end of the statement, so the file exists before the load.
  // The error must be about the format, not about opening the file.
  std::ofstream(Gif) << "GIF89a";
  EXPECT_EQ(LoadError(Gif, false), "Failed to load bitmap '" + Gif +
    "' (unsupported file format).");
  EXPECT_EQ(LoadError(mFolder + "Missing.png", false), "Failed to load bitmap '" + mFolder +
    "Missing.png' (file failed to open or maybe no longer exists).");
}

TEST_F(TImageFileTest, AlphaBecomesTheMaskUnlessOpaqueIsAsked)
{
  const std::string Rgba = mFolder + "Rgba.png";
  SWriteImage(Rgba, 40, 30, 32, SGradient);

  const TPtr<TPixelCopySurface> pMasked = Load(Rgba, false);
  ASSERT_NE(pMasked->AlphaMask(), nullptr);
  const TPixelCopyAlphaMask* pMask = static_cast<const TPixelCopyAlphaMask*>(pMasked->AlphaMask());
  // The alphas at these points are 0, 56, 69 and 85. Point (0, 0) matters most: its colour must
  // survive although its alpha is 0.
  for (const TPointT<int>& Point : { TPointT<int>(0, 0), TPointT<int>(39, 0),
    TPointT<int>(5, 29), TPointT<int>(39, 29) })
  {
    const TFixturePixel Pixel = SGradient(Point.X(), Point.Y());
    EXPECT_EQ(pMask->ValueAt(Point), Pixel.mAlpha);
    EXPECT_EQ(pMasked->ColorAt(Point), Stored(pMasked, Pixel.mRed, Pixel.mGreen, Pixel.mBlue));
  }

  EXPECT_EQ(Load(Rgba, true)->AlphaMask(), nullptr);

  const std::string Rgb = mFolder + "Rgb.png";
  // At 24 bits the pattern's alpha is never written, so neither value of Opaque can produce a
  // mask.
  SWriteImage(Rgb, 40, 30, 24, SGradient);
  EXPECT_EQ(Load(Rgb, false)->AlphaMask(), nullptr);
  EXPECT_EQ(Load(Rgb, true)->AlphaMask(), nullptr);
}

TEST_F(TImageFileTest, SixteenBitsPerChannelLoadOnlyOpaque)
{
  const std::string Deep = mFolder + "Deep.png";
  SWriteImage(Deep, 20, 10, 64, SGradient);
  EXPECT_EQ(LoadError(Deep, false), "Failed to load bitmap '" + Deep +
    "' (only 32bit RGBA images or any other format without alpha mask are supported).");

  // Opaque: brought to 8 bits per channel before the alpha is dropped.
  const TPtr<TPixelCopySurface> pSurface = Load(Deep, true);
  EXPECT_EQ(pSurface->AlphaMask(), nullptr);
  // Red 70, green 21, blue 200; the alpha of 59 must not have darkened them.
  const TFixturePixel Pixel = SGradient(7, 3);
  EXPECT_EQ(ColorAt(pSurface, 7, 3), Stored(pSurface, Pixel.mRed, Pixel.mGreen, Pixel.mBlue));
}

TEST_F(TImageFileTest, SmallImagesAreDecodedOncePerPathAndOpaqueFlag)
{
  // The two sizes straddle the limit: 992 pixels are still cached, 1024 no longer are.
  const struct { int mWidth, mHeight; bool mCached; } Cases[] = {
    { 31, 32, true },   // 992 pixels
    { 32, 32, false },  // 1024 pixels
  };
  for (const auto& Case : Cases)
  {
    SCOPED_TRACE(Case.mWidth);
    const std::string Path = mFolder + "Small" + std::to_string(Case.mWidth) + ".png";
    SWriteImage(Path, Case.mWidth, Case.mHeight, 24, SPlain(255, 255, 255));
    const TPtr<TPixelCopySurface> pFirst = Load(Path, true);
    // Same path, new content: a second load that is still white can only come from the cache, a
    // green one from the file.
    SWriteImage(Path, Case.mWidth, Case.mHeight, 24, SPlain(0, 255, 0));
    const TPtr<TPixelCopySurface> pSecond = Load(Path, true);
    EXPECT_NE(pFirst.Object(), pSecond.Object());
    EXPECT_EQ(ColorAt(pSecond, Case.mWidth - 1, Case.mHeight - 1),
      Case.mCached ? Stored(pSecond, 255, 255, 255) : Stored(pSecond, 0, 255, 0));
  }
  // Only the 31 x 32 image was kept, although both paths were loaded twice.
  EXPECT_EQ(mpGraphPort->NumberOfCachedBitmaps(), 1);

  // A rescale reads the file again.
  mpGraphPort->UpdateScaleFactor();
  EXPECT_EQ(mpGraphPort->NumberOfCachedBitmaps(), 0);
  const TPtr<TPixelCopySurface> pReread = Load(mFolder + "Small31.png", true);
  EXPECT_EQ(ColorAt(pReread, 0, 0), Stored(pReread, 0, 255, 0));

  // A file first loaded opaque still has its mask for a later request.
  const std::string Icon = mFolder + "Icon.png";
  SWriteImage(Icon, 16, 16, 32, SGradient);
  EXPECT_EQ(Load(Icon, true)->AlphaMask(), nullptr);
  const TPtr<TPixelCopySurface> pMasked = Load(Icon, false);
  ASSERT_NE(pMasked->AlphaMask(), nullptr);
  EXPECT_EQ(static_cast<const TPixelCopyAlphaMask*>(pMasked->AlphaMask())->ValueAt(
    TPointT<int>(3, 2)), SGradient(3, 2).mAlpha);
  // ... and the cached copy brings it too.
  const TPtr<TPixelCopySurface> pCachedMasked = Load(Icon, false);
  ASSERT_NE(pCachedMasked->AlphaMask(), nullptr);
  EXPECT_EQ(static_cast<const TPixelCopyAlphaMask*>(pCachedMasked->AlphaMask())->ValueAt(
    TPointT<int>(3, 2)), SGradient(3, 2).mAlpha);
  // The masked entry must not answer an opaque request for the same path.
  EXPECT_EQ(Load(Icon, true)->AlphaMask(), nullptr);
}

TEST_F(TImageFileTest, LoadAlphaMaskTakesTheAlphaOrTheGreyLevel)
{
  const std::string Grey = mFolder + "Grey.png";
  // White on the left; on the right (30 + 60 + 90) / 3 gives grey level 60.
  SWriteImage(Grey, 8, 8, 24, [](int X, int) {
    return X < 4 ? TFixturePixel{ 255, 255, 255, 255 } : TFixturePixel{ 30, 60, 90, 255 };
  });
  const TPtr<TSurface> pSurface(mpGraphPort->CreateOffscreenSurface(TPointT<int>(8, 8), 0,
    TSurface::TPresentCallback()));
  pSurface->LoadAlphaMask(TString(Grey.c_str(), TString::kUtf8));
  const TPixelCopyAlphaMask* pMask = static_cast<const TPixelCopyAlphaMask*>(pSurface->AlphaMask());
  ASSERT_NE(pMask, nullptr);
  // Grey levels as the screen stores the colours.
  const TColor White = SStored(static_cast<TPixelCopySurface*>(pSurface.Object()),
    TColor(255, 255, 255));
  const TColor Dark = SStored(static_cast<TPixelCopySurface*>(pSurface.Object()),
    TColor(30, 60, 90));
  EXPECT_EQ(pMask->ValueAt(TPointT<int>(0, 0)),
    (White.Red() + White.Green() + White.Blue()) / 3);
  EXPECT_EQ(pMask->ValueAt(TPointT<int>(7, 7)), (Dark.Red() + Dark.Green() + Dark.Blue()) / 3);
  // Exact levels hold only where the screen stores all 8 bits. Started without the launcher the
  // depth is 0 and this part is skipped.
  if (SExpectedXDepth() == 24)
  {
    EXPECT_EQ(pMask->ValueAt(TPointT<int>(0, 0)), 255);
    EXPECT_EQ(pMask->ValueAt(TPointT<int>(7, 7)), 60);
  }

  // A smaller image covers what it can; the rest stays opaque.
  const std::string Alpha = mFolder + "Alpha.png";
  SWriteImage(Alpha, 4, 3, 32, SGradient);
  const TPtr<TSurface> pLarger(mpGraphPort->CreateOffscreenSurface(TPointT<int>(10, 10), 0,
    TSurface::TPresentCallback()));
  pLarger->LoadAlphaMask(TString(Alpha.c_str(), TString::kUtf8));
  pMask = static_cast<const TPixelCopyAlphaMask*>(pLarger->AlphaMask());
  // (3, 2) is the image's last pixel, with alpha 26; (4, 2) lies just beyond its edge.
  EXPECT_EQ(pMask->ValueAt(TPointT<int>(3, 2)), SGradient(3, 2).mAlpha);
  EXPECT_EQ(pMask->ValueAt(TPointT<int>(4, 2)), 255);
  EXPECT_EQ(pMask->ValueAt(TPointT<int>(9, 9)), 255);

  // A failed load keeps the mask there was.
  EXPECT_THROW(pLarger->LoadAlphaMask(TString((mFolder + "Missing.png").c_str(), TString::kUtf8)),
    TReadableException);
  // Comparing pointers shows that the very same mask object is still attached.
  EXPECT_EQ(pLarger->AlphaMask(), pMask);
}

TEST_F(TImageFileTest, FreeImageMessagesReachTheLog)
{
  const std::string Broken = mFolder + "Broken.png";
  {
    std::ofstream File(Broken, std::ios::binary);
    // A valid PNG signature followed by bytes that aren't a PNG chunk, so FreeImage starts
    // decoding and then complains.
    File << "\x89PNG\r\n\x1a\n" << std::string(64, 'x');
  }
  EXPECT_NE(LoadError(Broken, false), "");
  EXPECT_NE(SLogText().find("Image import error: "), std::string::npos);
}
