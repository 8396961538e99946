/*
 * Draws bitmaps into in-memory surfaces and reads single pixels back to check which file variant
 * is loaded, how it is scaled, keyed and recoloured, and how failures show. The fixture gives each
 * test an empty folder, a fresh graph port and a restarted existence cache. A test writes its
 * image files, sets the interface scale, creates the bitmap and then uses it; the first use loads
 * the surface. The order matters, since both the existence answers and the loaded surface are
 * kept.
 */
#include "Framework/Application/Source/Bitmap.h"
#include "Framework/Application/Source/MenuEntry.h"
#include "Framework/Application/Source/OptionalBitmap.h"
#include "Framework/Application/Test/ApplicationTestEnvironment.h"

#include "Framework/CoreTypes/Source/Exception.h"
#include "Framework/CoreTypes/Source/FolderLocations.h"
#include "Framework/Graphics/Source/GraphicsInit.h"
#include "Framework/Graphics/Test/MemoryGraphPort.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

using GraphicsTest::TMemoryGraphPort;
using GraphicsTest::gInitFreeImageForTests;
using GraphicsTest::gIsNearColor;
using GraphicsTest::gWriteImageFile;
using GraphicsTest::gWriteSolidImageFile;

namespace
{
  // Shared by all tests because the bitmap code takes a plain function for the scale. It counts in
  // quarters: 4/4 is 100 %, 5/4 is 125 %, 8/4 is 200 %. A change takes effect when a bitmap loads,
  // so a loaded one needs a flush first.
  TFraction sScale(4, 4);
  TFraction SScale() { return sScale; }

  const unsigned int kPlain = 0x0000ff;
  const unsigned int k2x = 0x00ff00;
  const unsigned int k4x = 0xff0000;

  // Files must be written before their path is first asked for, because a remembered "missing"
  // lasts until the next TBitmap::SInit.
  class TBitmapTest : public ::testing::Test
  {
  protected:
    static void SetUpTestSuite() { gInitFreeImageForTests(); }

    // Brings up the scale function and the graph port before TBitmap::SInit. The scale is reset
    // here because a test that changed it leaves the static value behind.
    void SetUp() override
    {
      mFolder = TApplicationTestEnvironment::sRoot + "/Bitmaps/" +
        ::testing::UnitTest::GetInstance()->current_test_info()->name() + "/";
      std::filesystem::remove_all(mFolder);
      std::filesystem::create_directories(mFolder);
      sScale = TFraction(4, 4);
      TBitmap::SSetScaleFactorFunc(SScale);
      TSingleton<TGraphPort>::SCreate(TMemoryGraphPort::SCreateInstance);
      TBitmap::SInit();
    }

    // Undoes SetUp in reverse, so the bitmap code shuts down while the graph port still exists.
    void TearDown() override
    {
      TBitmap::SExit();
      TSingleton<TGraphPort>::SDestroy();
      TBitmap::SSetScaleFactorFunc(nullptr);
      std::filesystem::remove_all(mFolder);
    }

    TString Path(const std::string& Name) const { return TString((mFolder + Name).c_str()); }

    // A failed ASSERT returns from this helper only; the test is marked as failed but carries on.
    void WriteSolid(const std::string& Name, int Width, int Height, unsigned int Color)
    {
      ASSERT_TRUE(gWriteSolidImageFile(mFolder + Name, Width, Height, Color)) << Name;
    }

    // PixelSize is in pixels while later drawing positions are in logical units of Scale. The fill
    // gives pixels that no drawing touches a known colour, which the edge checks rely on.
    static TPtr<TSurface> STarget(const TPointT<int>& PixelSize, const TFraction& Scale,
      const TColor& Background = TColor(0, 0, 0))
    {
      TPtr<TSurface> pTarget = TMemoryGraphPort::SInstance()->CreateOffscreenSurface(PixelSize,
        0, TSurface::TPresentCallback());
      pTarget->SetScaleFactor(Scale);
      pTarget->Fill(Background);
      return pTarget;
    }

    // X and Y are pixels, whatever the surface's scale. The cast is unchecked, so the surface must
    // be a TPixelCopySurface.
    static TColor SPixel(TSurface* pSurface, int X, int Y)
    {
      return static_cast<TPixelCopySurface*>(pSurface)->ColorAtPixel(TPointT<int>(X, Y));
    }

    // Gives the name, without folder, of the file last handed to the graph port, or an empty
    // string if there was none. Failed attempts are listed too, so this alone does not prove that
    // a load succeeded.
    static std::string SLoadedFile()
    {
      const std::vector<std::string>& Files = TMemoryGraphPort::SInstance()->mLoadedFiles;
      return Files.empty() ? std::string() :
        std::filesystem::path(Files.back()).filename().string();
    }

    std::string mFolder;
  };

  // Splits 0xRRGGBB into its parts; the shift binds tighter than the mask, so k2x, 0x00ff00, gives
  // (0, 255, 0).
  TColor SColor(unsigned int Value)
  {
    return TColor((int)(Value >> 16 & 255), (int)(Value >> 8 & 255), (int)(Value & 255));
  }
}

// Each variant has a colour of its own, so the drawn pixels show which file was used as well as
// the recorded name does.
TEST_F(TBitmapTest, TheVariantOfTheScaleIsLoadedAndTheSizeIsLogical)
{
  struct TCase
  {
    const char* mpName;
    TFraction mScale;
    bool mHas2x;
    bool mHas4x;
    // Adds an alpha channel to the @4x file, which gives the surface a mask and keeps it at its
    // full 40 x 24 pixels.
    bool m4xHasAlpha;
    const char* mpLoaded;
    TPointT<int> mPixelSize;
    // Pixels of the loaded surface per logical unit: 40 x 24 pixels at 4/1 and 20 x 12 at 8/4 both
    // stand for the logical 10 x 6.
    TFraction mSurfaceScale;
    bool mHasMask;
    unsigned int mColor;
  };
  const TCase kCases[] =
  {
    { "plain at 100 %", TFraction(4, 4), true, true, false, "N.png", TPointT<int>(10, 6),
      TFraction(1, 1), false, kPlain },
    { "@2x at 200 %", TFraction(8, 4), true, true, false, "N@2x.png", TPointT<int>(20, 12),
      TFraction(8, 4), false, k2x },
    // scaled into an off-screen surface of twice the logical size
    { "@4x at 200 %", TFraction(8, 4), false, true, false, "N@4x.png", TPointT<int>(20, 12),
      TFraction(8, 4), false, k4x },
    // a mask keeps the 4x surface
    { "@4x with a mask", TFraction(8, 4), false, true, true, "N@4x.png", TPointT<int>(40, 24),
      TFraction(4, 1), true, k4x },
    { "plain at 200 %", TFraction(8, 4), false, false, false, "N.png", TPointT<int>(10, 6),
      TFraction(1, 1), false, kPlain },
    // "@3x" is the scale's own, "@4x" serves it otherwise
    { "@4x at 300 %", TFraction(12, 4), true, true, false, "N@4x.png", TPointT<int>(30, 18),
      TFraction(12, 4), false, k4x },
  };

  for (const TCase& Case : kCases)
  {
    SCOPED_TRACE(Case.mpName);
    // Each row needs an empty folder, load list and existence cache; otherwise the @2x file of one
    // row would still be found in the next. The extra pair stays balanced with the SetUp and
    // TearDown that the test framework calls around the test.
    TearDown();
    SetUp();
    WriteSolid("N.png", 10, 6, kPlain);
    if (Case.mHas2x)
    {
      WriteSolid("N@2x.png", 20, 12, k2x);
    }
    if (Case.mHas4x)
    {
      ASSERT_TRUE(gWriteImageFile(mFolder + "N@4x.png", 40, 24, Case.m4xHasAlpha,
        // FreeImage sees an alpha channel only where it is not all opaque.
        [](int, int) { return 0xfe000000u | k4x; }));
    }
    // Must follow SetUp, which puts the scale back to 4/4, and precede the first use of the
    // bitmap.
    sScale = Case.mScale;

    TPtr<TBitmap> pBitmap = new TBitmap(Path("N.png"));
    // The constructor loads nothing; the Size call on the next line does. Swapping the two would
    // fail the null check.
    EXPECT_EQ(pBitmap->Surface(), nullptr);
    EXPECT_EQ(pBitmap->Size(), TPointT<int>(10, 6));
    EXPECT_EQ(SLoadedFile(), Case.mpLoaded);
    ASSERT_NE(pBitmap->Surface(), nullptr);
    EXPECT_EQ(pBitmap->Surface()->Size(), Case.mPixelSize);
    // Comparing the two parts separately demands the fraction as written in the row, 8/4 and not
    // merely an equal value such as 2/1.
    EXPECT_EQ(pBitmap->Surface()->ScaleFactor().Numerator(), Case.mSurfaceScale.Numerator());
    EXPECT_EQ(pBitmap->Surface()->ScaleFactor().Denominator(),
      Case.mSurfaceScale.Denominator());
    EXPECT_EQ(pBitmap->Surface()->AlphaMask() != nullptr, Case.mHasMask);
    EXPECT_TRUE(pBitmap->IsScaled());

    // Drawn over its whole logical box on a target of the interface scale.
    const TPointT<int> Box(10 * Case.mScale.Numerator() / Case.mScale.Denominator(),
      6 * Case.mScale.Numerator() / Case.mScale.Denominator());
    // Four spare pixels on each axis leave room to read just outside the box. At 300 % the box is
    // 30 x 18 and the target 34 x 22.
    TPtr<TSurface> pTarget = STarget(TPointT<int>(Box.X() + 4, Box.Y() + 4), Case.mScale);
    pBitmap->Draw(pTarget, TPointT<int>(0, 0), 1.0f);
    // In the row with a mask the alpha is 254 of 255, which can leave the colour just short of
    // full, so a near match is enough. In the row "plain at 200 %" the 10 x 6 pixels must fill 20
    // x 12.
    EXPECT_TRUE(gIsNearColor(SPixel(pTarget, 0, 0), SColor(Case.mColor)));
    EXPECT_TRUE(gIsNearColor(SPixel(pTarget, Box.X() - 1, Box.Y() - 1), SColor(Case.mColor)));
    EXPECT_EQ(SPixel(pTarget, Box.X(), Box.Y() - 1), TColor(0, 0, 0));
    EXPECT_EQ(SPixel(pTarget, Box.X() - 1, Box.Y()), TColor(0, 0, 0));
  }
}

// At 5/4 the logical 12 x 6 would cover 15 x 7.5 pixels. The plain file is taken although an @4x
// exists, and its pixels are copied one to one instead of being stretched.
TEST_F(TBitmapTest, AtFiveQuartersThePixelSizeIsDrawnUnscaledAndCentred)
{
  WriteSolid("N.png", 12, 6, kPlain);
  WriteSolid("N@4x.png", 48, 24, k4x);
  sScale = TFraction(5, 4);

  TPtr<TBitmap> pBitmap = new TBitmap(Path("N.png"));
  EXPECT_EQ(pBitmap->Size(), TPointT<int>(12, 6));
  EXPECT_FALSE(pBitmap->IsScaled());
  EXPECT_EQ(SLoadedFile(), "N.png");

  TPtr<TSurface> pTarget = STarget(TPointT<int>(40, 30), TFraction(5, 4));
  // An edge at 1 is 1.25 pixels at this scale, so a clip converted to whole pixels and back could
  // come out changed; the comparison at the end demands the very same rectangle.
  const TRectT<int> Clip(1, 1, 25, 20);
  pTarget->SetClipRect(Clip);
  pBitmap->Draw(pTarget, TPointT<int>(4, 4), 1.0f);

  // dx = round (0.5 x (12 - 12 x 4 / 5)) = 2, dy = 1: the box at (6, 5)
  // is the pixel (7, 6); the image keeps its 12 x 6 pixels.
  EXPECT_EQ(SPixel(pTarget, 7, 6), SColor(kPlain));
  // The last pixel of the image: 7 + 12 - 1 = 18 and 6 + 6 - 1 = 11. The four reads after it lie
  // one pixel beyond the left, right, top and bottom edges.
  EXPECT_EQ(SPixel(pTarget, 18, 11), SColor(kPlain));
  EXPECT_EQ(SPixel(pTarget, 6, 6), TColor(0, 0, 0));
  EXPECT_EQ(SPixel(pTarget, 19, 6), TColor(0, 0, 0));
  EXPECT_EQ(SPixel(pTarget, 7, 5), TColor(0, 0, 0));
  EXPECT_EQ(SPixel(pTarget, 7, 12), TColor(0, 0, 0));

  // Both surfaces are back in their logical units.
  EXPECT_TRUE(pTarget->ScaleFactor() == TFraction(5, 4));
  EXPECT_EQ(pTarget->ClipRect(), Clip);
  EXPECT_TRUE(pBitmap->Surface()->ScaleFactor() == TFraction(5, 4));
}

// A missing file throws from the constructor, while a file that exists but holds no image throws
// only when something needs its content.
TEST_F(TBitmapTest, AMissingFileFailsAtOnceAnUnreadableOneAtFirstUse)
{
  try
  {
    TBitmap Bitmap(TString("Icons/NoSuchBitmapAnywhere.png"));
    FAIL() << "no exception";
  }
  catch (const TReadableException& Exception)
  {
    // With a start position of 0, rfind returns 0 only if the message begins with this text, so
    // whatever follows it is not checked.
    EXPECT_EQ(gUtf8(Exception.Message()).rfind(
      "Failed to load the resource file: 'Icons/NoSuchBitmapAnywhere.png'.\n\n"
      "Please reinstall the application using the latest installer from ", 0), 0u)
      << gUtf8(Exception.Message());
  }
  // A constructor that throws gets no destructor call for its object, so the count must not stay
  // raised after the failure.
  EXPECT_EQ(TBitmap::SNumberOfLiveBitmaps(), 0);

  {
    // The stream lives in its own block so that the text is flushed and the file closed before the
    // bitmap reads it.
    std::ofstream File(mFolder + "Broken.png", std::ios::binary);
    File << "not an image";
  }
  const std::string Broken = mFolder + "Broken.png";
  TPtr<TBitmap> pBitmap = new TBitmap(Path("Broken.png"));
  EXPECT_EQ(TBitmap::SNumberOfLiveBitmaps(), 1);
  // The second round shows that a failed load is not remembered as done: the next use tries again
  // and throws the same message.
  for (int Use = 0; Use < 2; ++Use)
  {
    try
    {
      pBitmap->Size();
      FAIL() << "no exception";
    }
    catch (const TReadableException& Exception)
    {
      // Unlike the message for a missing file, this one ends after the path, and the comparison is
      // exact.
      EXPECT_EQ(gUtf8(Exception.Message()), "Failed to load the resource file: '" + Broken +
        "'.");
    }
  }
  pBitmap = nullptr;
  EXPECT_EQ(TBitmap::SNumberOfLiveBitmaps(), 0);
}

TEST_F(TBitmapTest, WithoutSurfacesTheSizeComesFromTheFileHeader)
{
  // A graph port without a display: views built headless still get sizes.
  WriteSolid("Plain.png", 7, 5, kPlain);
  WriteSolid("Plain@2x.png", 14, 10, k2x);
  // Set before the bitmap's first use, so that Size finds no way to make a surface and has to read
  // the file header.
  TMemoryGraphPort::SInstance()->mFailOffscreenSurfaces = true;
  sScale = TFraction(8, 4);
  TPtr<TBitmap> pBitmap = new TBitmap(Path("Plain.png"));
  // At 200 % the size is still the logical 7 x 5, not the 14 x 10 of the @2x file, and the empty
  // list below shows that no image was loaded for it.
  EXPECT_EQ(pBitmap->Size(), TPointT<int>(7, 5));
  EXPECT_TRUE(TMemoryGraphPort::SInstance()->mLoadedFiles.empty());

  // What is no image still fails at first use.
  {
    std::ofstream File(mFolder + "Broken.png", std::ios::binary);
    File << "not an image";
  }
  TPtr<TBitmap> pBroken = new TBitmap(Path("Broken.png"));
  EXPECT_THROW(pBroken->Size(), TReadableException);

  // Once surfaces can be made the bitmap loads as before.
  TMemoryGraphPort::SInstance()->mFailOffscreenSurfaces = false;
  // The size found through the header must not count as a load: the same call now goes through the
  // graph port and picks the @2x file.
  EXPECT_EQ(pBitmap->Size(), TPointT<int>(7, 5));
  EXPECT_EQ(SLoadedFile(), "Plain@2x.png");
}

TEST_F(TBitmapTest, ARelativePathIsFoundBelowTheResourceFoldersSkinFolder)
{
  // The resource folder belongs to the whole process rather than to one test, so the process
  // number keeps this subfolder's name apart from others.
  const std::string Folder = gUtf8(gApplicationResourceDir().Path()) + "Skin/BitmapTest-" +
    std::to_string(::getpid()) + "/";
  std::filesystem::create_directories(Folder);
  ASSERT_TRUE(gWriteSolidImageFile(Folder + "Logo.png", 3, 2, kPlain));
  ASSERT_TRUE(gWriteSolidImageFile(Folder + "Logo@2x.png", 6, 4, k2x));
  sScale = TFraction(8, 4);

  const std::string Relative = "BitmapTest-" + std::to_string(::getpid()) + "/Logo.png";
  TPtr<TBitmap> pBitmap = new TBitmap(TString(Relative.c_str()));
  // The bitmap keeps the path as it was given; the place where the file was found does not show in
  // it.
  EXPECT_EQ(gUtf8(pBitmap->Path()), Relative);
  EXPECT_EQ(pBitmap->Size(), TPointT<int>(3, 2));
  EXPECT_EQ(SLoadedFile(), "Logo@2x.png");
  pBitmap = nullptr;
  std::filesystem::remove_all(Folder);
}

// A custom bitmap has no file: its size is known from the constructor, and its surface is made at
// first drawing, 5 x 3 at 8/4 giving 10 x 6 pixels.
TEST_F(TBitmapTest, ACustomBitmapStartsBlackAtItsSizeTimesTheScale)
{
  sScale = TFraction(8, 4);
  TPtr<TCustomBitmap> pBitmap = new TCustomBitmap(TPointT<int>(5, 3));
  EXPECT_EQ(pBitmap->Size(), TPointT<int>(5, 3));
  EXPECT_EQ(pBitmap->Surface(), nullptr);

  // Blue under a black bitmap makes its edge visible: pixel (9, 5) is the last one covered and
  // (10, 5) the first one left alone.
  TPtr<TSurface> pTarget = STarget(TPointT<int>(12, 8), TFraction(8, 4), TColor(0, 0, 255));
  pBitmap->Draw(pTarget, TPointT<int>(0, 0), 1.0f);
  ASSERT_NE(pBitmap->Surface(), nullptr);
  EXPECT_EQ(pBitmap->Surface()->Size(), TPointT<int>(10, 6));
  EXPECT_TRUE(pBitmap->Surface()->ScaleFactor() == TFraction(8, 4));
  EXPECT_EQ(SPixel(pTarget, 9, 5), TColor(0, 0, 0));
  EXPECT_EQ(SPixel(pTarget, 10, 5), TColor(0, 0, 255));

  TMemoryGraphPort::SInstance()->mFailOffscreenSurfaces = true;
  try
  {
    pBitmap->Load();
    FAIL() << "no exception";
  }
  catch (const TReadableException& Exception)
  {
    EXPECT_EQ(gUtf8(Exception.Message()), "Failed to create an offscreen surface.");
  }
  // The surface made by the earlier drawing is gone as well, so a failed Load leaves the bitmap
  // without one.
  EXPECT_EQ(pBitmap->Surface(), nullptr);
}

TEST_F(TBitmapTest, AFlushReleasesEverySurfaceAndTheNextUseLoadsTheNewScale)
{
  WriteSolid("N.png", 10, 6, kPlain);
  WriteSolid("N@2x.png", 20, 12, k2x);
  TPtr<TBitmap> pFirst = new TBitmap(Path("N.png"));
  // Both bitmaps name the same file, yet each holds a surface of its own, as the separate reload
  // further down shows.
  TPtr<TRecolorableBitmap> pSecond = new TRecolorableBitmap(Path("N.png"));
  pFirst->Size();
  pSecond->Size();
  EXPECT_EQ(SLoadedFile(), "N.png");

  sScale = TFraction(8, 4);
  // Changing the scale does not touch surfaces already loaded; the flush drops them, and the next
  // use then chooses a file for 200 %.
  TMemoryGraphPort::SInstance()->FlushBitmapCache();
  EXPECT_EQ(pFirst->Surface(), nullptr);
  EXPECT_EQ(pSecond->Surface(), nullptr);

  TPtr<TSurface> pTarget = STarget(TPointT<int>(20, 12), TFraction(8, 4));
  pFirst->Draw(pTarget, TPointT<int>(0, 0), 1.0f);
  EXPECT_EQ(SLoadedFile(), "N@2x.png");
  EXPECT_EQ(SPixel(pTarget, 19, 11), SColor(k2x));
  // Drawing the first bitmap reloads that one alone; the second stays empty until it is used
  // itself.
  EXPECT_EQ(pSecond->Surface(), nullptr);

  // The surface's own present callback releases the bitmap's surface too.
  TMemoryGraphPort::SInstance()->mCallbacks.back()();
  EXPECT_EQ(pFirst->Surface(), nullptr);
}

TEST_F(TBitmapTest, ColorKeyAndRecolouringChangeWhatIsDrawn)
{
  // A white cross on black, as the skin's icons are.
  ASSERT_TRUE(gWriteImageFile(mFolder + "Cross.bmp", 3, 3, false,
    [](int x, int y) { return (x == 1 || y == 1) ? 0xffffffu : 0u; }));

  TPtr<TRecolorableBitmap> pBitmap = new TRecolorableBitmap(Path("Cross.bmp"));
  // The key is the black of the icon's background, so the corner (0, 0) lets the blue target
  // through while the white centre is drawn.
  pBitmap->SetColorKey(true, TColor(0, 0, 0));
  TPtr<TSurface> pTarget = STarget(TPointT<int>(3, 3), TFraction(1, 1), TColor(0, 0, 255));
  pBitmap->Draw(pTarget, TPointT<int>(0, 0), 1.0f);
  EXPECT_TRUE(pBitmap->Surface()->HasColorKey());
  EXPECT_EQ(SPixel(pTarget, 1, 1), TColor(255, 255, 255));
  EXPECT_EQ(SPixel(pTarget, 0, 0), TColor(0, 0, 255));

  // Off: the key stays on the surface, drawing stops using it.
  pBitmap->SetColorKey(false, TColor(0, 0, 0));
  // Drawn over the previous result without a new fill: the corner turns from blue to black because
  // the background is now painted too.
  pBitmap->Draw(pTarget, TPointT<int>(0, 0), 1.0f);
  EXPECT_TRUE(pBitmap->Surface()->HasColorKey());
  EXPECT_EQ(SPixel(pTarget, 0, 0), TColor(0, 0, 0));

  // Recoloured: the brightness is the coverage of the bright colour.
  pTarget->Fill(TColor(0, 0, 255));
  pBitmap->SetColors(TColor(255, 0, 0), TColor(0, 255, 0));
  EXPECT_TRUE(pBitmap->IsRecolored());
  pBitmap->Draw(pTarget, TPointT<int>(0, 0), 1.0f);
  EXPECT_TRUE(gIsNearColor(SPixel(pTarget, 1, 1), TColor(255, 0, 0)));
  // Black has no brightness and so no coverage: the blue stays, and the dark colour, green, is not
  // painted there.
  EXPECT_EQ(SPixel(pTarget, 0, 0), TColor(0, 0, 255));
  EXPECT_EQ(pBitmap->DarkColor(), TColor(0, 255, 0));

  // The white must come back, so recolouring may not lose the original pixels.
  pBitmap->ClearColors();
  pBitmap->Draw(pTarget, TPointT<int>(0, 0), 1.0f);
  EXPECT_EQ(SPixel(pTarget, 1, 1), TColor(255, 255, 255));
}

// Both answers are kept, "missing" as well as "exists", and the constructor goes by them rather
// than by the disk.
TEST_F(TBitmapTest, TheExistenceCacheKeepsItsFirstAnswerUntilTheNextStart)
{
  const TString Late = Path("Late.png");
  // This first question is what stores "missing"; without it the file written next would be found.
  EXPECT_FALSE(TBitmap::SFileExists(Late));
  WriteSolid("Late.png", 2, 2, kPlain);
  EXPECT_FALSE(TBitmap::SFileExists(Late));
  EXPECT_THROW(TBitmap Bitmap(Late), TReadableException);

  // Starts the cache anew within the test; the single SExit in TearDown still ends it.
  TBitmap::SInit();
  EXPECT_TRUE(TBitmap::SFileExists(Late));
  TPtr<TBitmap> pBitmap = new TBitmap(Late);
  std::filesystem::remove(mFolder + "Late.png");
  // The file is gone from the disk by now, but the stored "exists" still answers.
  EXPECT_TRUE(TBitmap::SFileExists(Late));
}

TEST_F(TBitmapTest, AMenuEntryDrawsItsIconRecolouredAndCentredInTheRow)
{
  WriteSolid("Icon.png", 4, 2, 0xffffff);
  TPtr<TMenuEntry> pEntry = new TMenuEntry(TFunctionPtr<void>());
  TPtr<TSurface> pTarget = STarget(TPointT<int>(20, 20), TFraction(1, 1));
  // The entry has no icon yet, so the call must draw nothing; the pixel read next is where the
  // icon will start later.
  pEntry->DrawIcon(pTarget, TPointT<int>(4, 2), 18, TColor(255, 0, 0), TColor(0, 0, 255));
  EXPECT_EQ(SPixel(pTarget, 4, 10), TColor(0, 0, 0));

  TPtr<TRecolorableBitmap> pIcon = new TRecolorableBitmap(Path("Icon.png"));
  pEntry->SetIcon(pIcon);
  EXPECT_EQ(pEntry->Icon().Object(), pIcon.Object());
  pEntry->DrawIcon(pTarget, TPointT<int>(4, 2), 18, TColor(255, 0, 0), TColor(0, 0, 255));
  // Rows 2 + (18 - 2) / 2 = 10 and 11, columns 4 to 7.
  EXPECT_TRUE(pIcon->IsRecolored());
  // DrawIcon sets the two colours on the icon itself and leaves them there, so a bitmap shared
  // between entries keeps the colours of the last drawing.
  EXPECT_EQ(pIcon->DarkColor(), TColor(0, 0, 255));
  EXPECT_TRUE(gIsNearColor(SPixel(pTarget, 4, 10), TColor(255, 0, 0)));
  EXPECT_TRUE(gIsNearColor(SPixel(pTarget, 7, 11), TColor(255, 0, 0)));
  // This read and the two after it lie one pixel right of, above and below the 4 x 2 icon.
  EXPECT_EQ(SPixel(pTarget, 8, 11), TColor(0, 0, 0));
  EXPECT_EQ(SPixel(pTarget, 4, 9), TColor(0, 0, 0));
  EXPECT_EQ(SPixel(pTarget, 4, 12), TColor(0, 0, 0));
}

// A variant that exists but cannot be read is passed over without an exception, and the size stays
// the logical 10 x 6.
TEST_F(TBitmapTest, AnUnreadableVariantGivesWayToThePlainFile)
{
  WriteSolid("N.png", 10, 6, kPlain);
  for (const char* pVariant : { "N@2x.png", "N@4x.png" })
  {
    std::ofstream File(mFolder + pVariant, std::ios::binary);
    File << "not an image";
  }
  sScale = TFraction(8, 4);
  TPtr<TBitmap> pBitmap = new TBitmap(Path("N.png"));
  EXPECT_EQ(pBitmap->Size(), TPointT<int>(10, 6));
  EXPECT_EQ(SLoadedFile(), "N.png");
  // Two failed attempts at the variants plus the plain file make three; the order of the first two
  // is not checked.
  EXPECT_EQ(TMemoryGraphPort::SInstance()->mLoadedFiles.size(), 3u);
}

TEST_F(TBitmapTest, AnOptionalBitmapIsNullWhenMissingAndKeyedBlackOnRequest)
{
  WriteSolid("Icon.png", 4, 4, kPlain);
  // A missing file gives a null pointer here, where the bitmap's own constructor would throw.
  EXPECT_FALSE(gLoadOptionalBitmap<TBitmap>(Path("Missing.png")));
  EXPECT_FALSE(gLoadOptionalBitmap<TRecolorableBitmap>(Path("Missing.png"), true));
  EXPECT_EQ(TBitmap::SNumberOfLiveBitmaps(), 0);

  struct TCase
  {
    bool mBlackIsTransparent;
    bool mHasColorKey;
  };
  // The flag alone decides about the key: the same file comes back without one for false and with
  // black as its key for true.
  for (const TCase& Case : { TCase { false, false }, TCase { true, true } })
  {
    const TPtr<TRecolorableBitmap> pIcon =
      gLoadOptionalBitmap<TRecolorableBitmap>(Path("Icon.png"), Case.mBlackIsTransparent);
    ASSERT_TRUE(pIcon);
    EXPECT_EQ(pIcon->HasColorKey(), Case.mHasColorKey);
    if (Case.mHasColorKey)
    {
      EXPECT_EQ(pIcon->ColorKey(), TColor(0, 0, 0));
    }
    EXPECT_EQ(pIcon->Size(), TPointT<int>(4, 4));
  }
  // Leaving the argument out means no key.
  const TPtr<TBitmap> pPlain = gLoadOptionalBitmap<TBitmap>(Path("Icon.png"));
  ASSERT_TRUE(pPlain);
  EXPECT_FALSE(pPlain->HasColorKey());
}
