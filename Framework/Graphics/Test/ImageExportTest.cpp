/*
 * Saves small surfaces through gSaveSurfaceToFile and gSaveSurfaceRectToFile, reads the files back
 * with FreeImage and compares them with the surface pixel by pixel. SFillPattern colours a
 * TTestSurface, a save writes it into a folder from SNewFolder, TLoadedImage loads the result and
 * SExpectSamePixels holds the two against each other. The surface records its locking in mLocked
 * and mLockCalls, from which the cases tell that a save takes the lock once and gives it back,
 * even when it throws.
 */
#include "Framework/Graphics/Test/GraphicsTestSupport.h"

#include "Framework/CoreTypes/Source/Exception.h"
#include "Framework/Graphics/Source/ImageExport.h"
#include "Framework/Graphics/Test/TestSurface.h"

#include <FreeImage.h>

#include <filesystem>

using namespace GraphicsTest;

namespace
{
  // Every pixel different, so that rows and columns cannot swap unseen.
  void SFillPattern(TTestSurface& Surface)
  {
    // Red rises by 20 per column and green by 25 per row, without wrapping at the sizes used here:
    // pixel (11, 9) gets red 220, green 225 and blue 255 - 110 - 45 = 100. From column 13 on red
    // would wrap, as 260 & 255 is 4.
    for (int y = 0; y < Surface.mHeight; ++y)
    {
      for (int x = 0; x < Surface.mWidth; ++x)
      {
        Surface.At(TPointT<int>(x, y)) = TColor((20 * x) & 255, (25 * y) & 255, (255 - 10 * x - 5 * y) & 255);
      }
    }
  }

  // The image read back; pixel (x, y) counted from the top.
  class TLoadedImage
  {
  public:
    // The type comes from the file's signature and not just its name, so images saved without an
    // extension load too. A file that is missing or of no known type leaves mpBitmap null, so ask
    // IsValid() before using the other methods.
    explicit TLoadedImage(const std::string& Path)
      : mpBitmap(FreeImage_Load(FreeImage_GetFileType(Path.c_str()), Path.c_str())) { }
    ~TLoadedImage()
    {
      if (mpBitmap)
      {
        FreeImage_Unload(mpBitmap);
      }
    }

    bool IsValid() const { return mpBitmap != nullptr; }
    int Bpp() const { return (int)FreeImage_GetBPP(mpBitmap); }
    int Width() const { return (int)FreeImage_GetWidth(mpBitmap); }
    int Height() const { return (int)FreeImage_GetHeight(mpBitmap); }
    bool IsTransparent() const { return FreeImage_IsTransparent(mpBitmap); }

    // Palette images answer their palette entry, with its transparency.
    RGBQUAD Pixel(int x, int y) const
    {
      RGBQUAD Color = {};
      if (Bpp() == 8)
      {
        BYTE Index = 0;
        // FreeImage counts rows from the bottom, so y is turned over: in an image 7 high, y = 0
        // reads row 6.
        FreeImage_GetPixelIndex(mpBitmap, x, Height() - 1 - y, &Index);
        Color = FreeImage_GetPalette(mpBitmap)[Index];
        // The transparency table may be shorter than the palette. Entries past its end are opaque
        // and answer 255 without a read beyond the table.
        Color.rgbReserved = Index < FreeImage_GetTransparencyCount(mpBitmap) ?
          FreeImage_GetTransparencyTable(mpBitmap)[Index] : 255;
        return Color;
      }
      FreeImage_GetPixelColor(mpBitmap, x, Height() - 1 - y, &Color);
      return Color;
    }

    TColor Rgb(int x, int y) const
    {
      const RGBQUAD Color = Pixel(x, y);
      return TColor(Color.rgbRed, Color.rgbGreen, Color.rgbBlue);
    }

  private:
    FIBITMAP* mpBitmap;
  };

  // Pixel (x, y) of the image is held against (Left + x, Top + y) of the surface, and each channel
  // may differ by Tolerance. The loops run over the image's size, so a wrong size has to be caught
  // by the caller's own checks.
  void SExpectSamePixels(const TLoadedImage& Image, const TTestSurface& Surface, int Left,
    int Top, int Tolerance, const std::string& Where)
  {
    for (int y = 0; y < Image.Height(); ++y)
    {
      for (int x = 0; x < Image.Width(); ++x)
      {
        const TColor Expected = Surface.At(TPointT<int>(Left + x, Top + y));
        const TColor Actual = Image.Rgb(x, y);
        EXPECT_NEAR(Actual.Red(), Expected.Red(), Tolerance) << Where << " " << x << "," << y;
        EXPECT_NEAR(Actual.Green(), Expected.Green(), Tolerance) << Where << " " << x << "," << y;
        EXPECT_NEAR(Actual.Blue(), Expected.Blue(), Tolerance) << Where << " " << x << "," << y;
      }
    }
  }
}

TEST(gSaveSurfaceToFileTest, WritesTheMaskAsAlphaIntoA32BitBmp)
{
  const std::string Folder = SNewFolder("export");
  TTestSurface Surface(9, 7);
  SFillPattern(Surface);
  Surface.mpMask.reset(new TTestMask(9, 7, 1.0f));
  Surface.mpMask->SetOpacityAt(TPointT<int>(2, 1), 0.5f);
  Surface.mpMask->SetOpacityAt(TPointT<int>(8, 6), 0.0f);

  // Both format values have to give the same 32-bit BMP.
  for (const int Format : { (int)TSurface::kBmp, 7 })
  {
    const std::string Path = Folder + "/masked-" + std::to_string(Format) + ".bmp";
    gSaveSurfaceToFile(Surface, SText(Path), (TSurface::TImageFileFormat)Format);
    const TLoadedImage Image(Path);
    ASSERT_TRUE(Image.IsValid()) << Format;
    EXPECT_EQ(FreeImage_GetFileType(Path.c_str()), FIF_BMP);
    EXPECT_EQ(Image.Bpp(), 32);
    EXPECT_EQ(Image.Width(), 9);
    EXPECT_EQ(Image.Height(), 7);
    // Tolerance 0 also covers the pixels with opacity 0.5 and 0: their colours are stored as they
    // are, not multiplied by the mask.
    SExpectSamePixels(Image, Surface, 0, 0, 0, "bmp");
    EXPECT_EQ(Image.Pixel(0, 0).rgbReserved, 255);
    // 0.5 * 255 is 127.5, and the fraction is dropped.
    EXPECT_EQ(Image.Pixel(2, 1).rgbReserved, 127);
    EXPECT_EQ(Image.Pixel(8, 6).rgbReserved, 0);
  }
  EXPECT_FALSE(Surface.mLocked);
  // Two saves, one lock each.
  EXPECT_EQ(Surface.mLockCalls, 2);
}

TEST(gSaveSurfaceToFileTest, SavesOnlyThePartOfTheRectangleInsideTheSurface)
{
  const std::string Folder = SNewFolder("export");
  TTestSurface Surface(10, 8);
  SFillPattern(Surface);
  const std::string Path = Folder + "/part.png";
  // The rectangle is left, top, width and height. It reaches to x = 16 and y = 14, and cutting it
  // at 10 and 8 leaves 4 by 4 pixels from (6, 4) on.
  gSaveSurfaceRectToFile(Surface, SText(Path), TRectT<int>(6, 4, 10, 10), TSurface::kPng);
  const TLoadedImage Image(Path);
  ASSERT_TRUE(Image.IsValid());
  EXPECT_EQ(Image.Width(), 4);
  EXPECT_EQ(Image.Height(), 4);
  EXPECT_EQ(Image.Bpp(), 24);
  SExpectSamePixels(Image, Surface, 6, 4, 0, "part");

  // At 200 % the rectangle is logical.
  Surface.mScale = TFraction(8, 4);
  // The scale 8 / 4 = 2 turns (1, 1, 2, 2) into the pixels (2, 2, 4, 4), hence the width of 4 and
  // the comparison from (2, 2) on.
  gSaveSurfaceRectToFile(Surface, SText(Path), TRectT<int>(1, 1, 2, 2), TSurface::kPng);
  const TLoadedImage Scaled(Path);
  EXPECT_EQ(Scaled.Width(), 4);
  SExpectSamePixels(Scaled, Surface, 2, 2, 0, "scaled");
}

TEST(gSaveSurfaceToFileTest, KeepsThePixelsInEveryFormat)
{
  const std::string Folder = SNewFolder("export");
  TTestSurface Surface(12, 10);
  SFillPattern(Surface);
  struct TCase
  {
    int mFormat;
    FREE_IMAGE_FORMAT mType;
    int mTolerance;
  };
  // JPEG is lossy and gets a wide tolerance; -1 marks the format whose pixels are not compared.
  const TCase kCases[] = { { TSurface::kTiff, FIF_TIFF, 0 }, { TSurface::kPng, FIF_PNG, 0 },
    { TSurface::kJpeg, FIF_JPEG, 40 }, { TSurface::kPngPalette, FIF_PNG, -1 } };
  for (const TCase& Case : kCases)
  {
    // The name has no extension, so the format argument alone decides what is written.
    const std::string Path = Folder + "/image-" + std::to_string(Case.mFormat);
    gSaveSurfaceToFile(Surface, SText(Path), (TSurface::TImageFileFormat)Case.mFormat);
    const TLoadedImage Image(Path);
    ASSERT_TRUE(Image.IsValid()) << Case.mFormat;
    EXPECT_EQ(FreeImage_GetFileType(Path.c_str()), Case.mType) << Case.mFormat;
    EXPECT_EQ(Image.Bpp(), Case.mFormat == TSurface::kPngPalette ? 8 : 24) << Case.mFormat;
    // 120 distinct colours are too few samples to learn a palette from:
    // the palette's colours are checked on flat surfaces below.
    if (Case.mTolerance >= 0)
    {
      SExpectSamePixels(Image, Surface, 0, 0, Case.mTolerance, std::to_string(Case.mFormat));
    }
  }
}

TEST(gSaveSurfaceToFileTest, SavesAMaskedSurfaceAsJpegWithoutTheMask)
{
  const std::string Folder = SNewFolder("export");
  TTestSurface Surface(16, 16, TColor(200, 40, 90));
  Surface.mpMask.reset(new TTestMask(16, 16, 0.5f));
  const std::string Path = Folder + "/masked.jpg";
  gSaveSurfaceToFile(Surface, SText(Path), TSurface::kJpeg);
  const TLoadedImage Image(Path);
  ASSERT_TRUE(Image.IsValid());
  EXPECT_EQ(Image.Bpp(), 24);
  // JPEG has no alpha channel, and the mask must not dim the colours either: they are expected at
  // full strength, with 6 steps allowed for compression.
  SExpectSamePixels(Image, Surface, 0, 0, 6, "jpeg");

  // With its mask a palette PNG keeps the alpha as transparency.
  const std::string Palette = Folder + "/masked.png";
  gSaveSurfaceToFile(Surface, SText(Palette), TSurface::kPngPalette);
  const TLoadedImage Indexed(Palette);
  ASSERT_TRUE(Indexed.IsValid());
  EXPECT_EQ(Indexed.Bpp(), 8);
  EXPECT_TRUE(Indexed.IsTransparent());
  EXPECT_NEAR(Indexed.Pixel(3, 3).rgbReserved, 127, 3);
  SExpectSamePixels(Indexed, Surface, 0, 0, 3, "palette");
}

TEST(gSaveSurfaceToFileTest, ReportsFailuresAndReleasesTheLock)
{
  TTestSurface Surface(4, 4);
  std::string Message;
  try
  {
    // The folders below the new one do not exist, so the file cannot be written. If nothing were
    // thrown, Message would stay empty and the comparison below would fail.
    gSaveSurfaceToFile(Surface, SText(SNewFolder("export") + "/no/folder/x.bmp"), TSurface::kBmp);
  }
  catch (const TReadableException& Exception)
  {
    Message = SUtf8(Exception.Message());
  }
  EXPECT_EQ(Message, "Failed to save a bitmap.");
  EXPECT_FALSE(Surface.mLocked);

  // Nothing of the rectangle inside: no bitmap to make.
  Message.clear();
  try
  {
    // The rectangle starts at (10, 10), beyond the 4 by 4 surface, so cutting it to the surface
    // leaves it empty.
    gSaveSurfaceRectToFile(Surface, SText(SNewFolder("export") + "/x.bmp"),
      TRectT<int>(10, 10, 4, 4), TSurface::kBmp);
  }
  catch (const TReadableException& Exception)
  {
    Message = SUtf8(Exception.Message());
  }
  EXPECT_EQ(Message, "Failed to create a bitmap.");

  // A surface locked by its caller stays locked and is not locked again.
  EXPECT_EQ(Surface.mLockCalls, 2);
  // Setting the field directly does not move mLockCalls, whose 2 come from the two failed saves
  // above.
  Surface.mLocked = true;
  gSaveSurfaceToFile(Surface, SText(SNewFolder("export") + "/locked.bmp"), TSurface::kBmp);
  EXPECT_TRUE(Surface.mLocked);
  EXPECT_EQ(Surface.mLockCalls, 2);
}
