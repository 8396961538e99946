/*
 * Draws textures into off-screen surfaces held in memory and checks the pixels, the sizes of the
 * cached renderings and the files that were loaded. The fixture swaps in its own clock and graph
 * port and writes a small grey image before each case, so ages, load counts and colours are
 * predictable. A case makes a target, draws on it in logical coordinates and then reads it back in
 * real pixels. Time stands still unless a case moves sNowMs.
 */
#include "Framework/Graphics/Source/Texture.h"

#include "Framework/CoreTypes/Source/Exception.h"
#include "Framework/CoreTypes/Source/TimeStamp.h"
#include "Framework/Document/Source/Value.h"
#include "Framework/Graphics/Source/GraphicsInit.h"
#include "Framework/Graphics/Test/GraphicsTestSupport.h"
#include "Framework/Graphics/Test/MemoryGraphPort.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <limits>
#include <memory>
#include <string>
#include <vector>

using namespace GraphicsTest;

namespace
{
  // The clock of every time stamp while a case runs, in milliseconds.
  double sNowMs = 0.0;
  // Splits the milliseconds into whole seconds and the nanoseconds left over: 1010 ms gives 1 s
  // and 10,000,000 ns.
  void SClock(timespec* pNow)
  {
    pNow->tv_sec = (time_t)(sNowMs / 1000.0);
    pNow->tv_nsec = (long)std::fmod(sNowMs * 1e6, 1e9);
  }

  class TTextureTest : public ::testing::Test
  {
  protected:
    // Runs once for the whole suite, before the first SetUp writes an image file.
    static void SetUpTestSuite() { gInitFreeImageForTests(); }

    void SetUp() override
    {
      // Each case starts at the same time, so the age of a cache entry does not depend on the
      // cases that ran before.
      sNowMs = 1000.0;
      TTimeStamp::SSetClock(SClock);
      // The textures find their port through the singleton, so it has to be in place before the
      // first draw. SPort returns this same object.
      TSingleton<TGraphPort>::SCreate(TMemoryGraphPort::SCreateInstance);
      mFolder = SNewFolder("Textures") + "/";
      // Grey 128 everywhere: shading shows as the tint's share.
      ASSERT_TRUE(gWriteSolidImageFile(mFolder + "Panel.bmp", 4, 3, 0x808080));
    }

    void TearDown() override
    {
      // Port and clock are global, so both are taken away again; otherwise a later suite would run
      // with them.
      TSingleton<TGraphPort>::SDestroy();
      TTimeStamp::SSetClock(nullptr);
    }

    TString Path(const std::string& Name) const { return TString((mFolder + Name).c_str()); }

    static TMemoryGraphPort& SPort() { return *TMemoryGraphPort::SInstance(); }

    // PixelSize is in real pixels and is not scaled: a 40 by 40 target at a scale of 8/4 covers
    // only 20 by 20 logical units.
    static TPtr<TSurface> STarget(const TPointT<int>& PixelSize, const TFraction& Scale)
    {
      TPtr<TSurface> pTarget = SPort().CreateOffscreenSurface(PixelSize, 0,
        TSurface::TPresentCallback());
      pTarget->SetScaleFactor(Scale);
      return pTarget;
    }

    // The cast is unchecked, so the surface must be a TPixelCopySurface. X and Y are real pixels,
    // whatever the scale.
    static TColor SPixel(TSurface* pSurface, int X, int Y)
    {
      return static_cast<TPixelCopySurface*>(pSurface)->ColorAtPixel(TPointT<int>(X, Y));
    }

    // Copies the list into a vector, which can be compared with a braced TKeys in one step. The
    // order of the keys is part of that comparison.
    static std::vector<TPointT<int> > SKeys(const TTexture& Texture)
    {
      const TList<TPointT<int> > Keys = Texture.CachedSizes();
      return std::vector<TPointT<int> >(Keys.begin(), Keys.end());
    }

    std::string mFolder;
  };

  typedef std::vector<TPointT<int> > TKeys;
  // A 0 stands for the direction that is not stretched: (0, 20) is a vertical rendering 20 pixels
  // long. Round buttons fill in both numbers.
  TPointT<int> SKey(int X, int Y) { return TPointT<int>(X, Y); }
}

TEST_F(TTextureTest, TheSameTintKeepsTheCacheAnotherEmptiesItAndRecolours)
{
  // Declared before the panel that gets its address, so it is destroyed after the panel.
  TObservableBaseType<float> Bevel(1.0f);
  TPtr<TPanelTexture> pPanel = new TPanelTexture(Path("Panel.bmp"), 0, &Bevel);
  pPanel->SetColor(TColor(255, 0, 0));
  TPtr<TSurface> pTarget = STarget(TPointT<int>(40, 40), TFraction(1, 1));
  pPanel->DrawRect(pTarget, TRectT<int>(0, 0, 4, 20));
  EXPECT_EQ(SKeys(*pPanel), TKeys({ SKey(0, 20) }));
  // The address is kept to show that setting an equal tint leaves the very same rendering in
  // place, not merely one of the same size.
  TSurface* pRendering = pPanel->Surface();

  pPanel->SetColor(TColor(255, 0, 0));
  EXPECT_EQ(SKeys(*pPanel), TKeys({ SKey(0, 20) }));
  EXPECT_EQ(pPanel->Surface(), pRendering);

  pPanel->SetColor(TColor(0, 255, 0));
  // The cache is emptied by SetColor itself; no draw is needed in between.
  EXPECT_TRUE(SKeys(*pPanel).empty());
  EXPECT_EQ(pPanel->Surface(), nullptr);
  pPanel->DrawRect(pTarget, TRectT<int>(0, 0, 4, 20));
  // Bevel 1 is the full tint.
  EXPECT_TRUE(gIsNearColor(SPixel(pTarget, 3, 19), TColor(0, 255, 0)));

  // A plain texture loads again and recolours with the new tint.
  ASSERT_TRUE(gWriteSolidImageFile(mFolder + "Body.bmp", 2, 2, 0xffffff));
  // The file is white, so the recoloured pixels show the tint itself. Pixel (7, 7) is the last one
  // of the 8 by 8 rectangle and shows that the 2 by 2 image was drawn over all of it.
  TPtr<TTexture> pBody = new TTexture(Path("Body.bmp"));
  pBody->SetColor(TColor(255, 0, 0));
  pBody->DrawRect(pTarget, TRectT<int>(0, 0, 8, 8));
  EXPECT_TRUE(gIsNearColor(SPixel(pTarget, 7, 7), TColor(255, 0, 0)));
  // A second draw with the same tint must not load the file again, so the number of loads stays as
  // it is. After the new tint exactly one more load is expected.
  const size_t Loads = SPort().mLoadedFiles.size();
  pBody->DrawRect(pTarget, TRectT<int>(0, 0, 8, 8));
  EXPECT_EQ(SPort().mLoadedFiles.size(), Loads);
  pBody->SetColor(TColor(0, 0, 255));
  pBody->DrawRect(pTarget, TRectT<int>(0, 0, 8, 8));
  EXPECT_EQ(SPort().mLoadedFiles.size(), Loads + 1);
  EXPECT_TRUE(gIsNearColor(SPixel(pTarget, 7, 7), TColor(0, 0, 255)));
}

TEST_F(TTextureTest, RenderingsAreKeyedByTheirStretchedLengthInPixels)
{
  struct TCase
  {
    const char* mpName;
    int mHorizontal;
    TFraction mScale;
    TKeys mKeys;
    // The last rendering's pixel size.
    TPointT<int> mRendering;
  };
  // The panel file is 4 by 3 pixels. A length of 101 at 8/4 gives 202 pixels, and the side that is
  // not stretched is scaled as well: 3 becomes 6 for the horizontal panel and 4 becomes 8 for the
  // vertical one.
  const TCase kCases[] =
  {
    { "horizontal at 100 %", 1, TFraction(4, 4), { SKey(100, 0), SKey(101, 0) },
      TPointT<int>(101, 3) },
    { "horizontal at 200 %", 1, TFraction(8, 4), { SKey(200, 0), SKey(202, 0) },
      TPointT<int>(202, 6) },
    { "vertical at 200 %", 0, TFraction(8, 4), { SKey(0, 200), SKey(0, 202) },
      TPointT<int>(8, 202) },
  };
  for (const TCase& Case : kCases)
  {
    SCOPED_TRACE(Case.mpName);
    TPtr<TPanelTexture> pPanel = new TPanelTexture(Path("Panel.bmp"), Case.mHorizontal,
      nullptr);
    TPtr<TSurface> pTarget = STarget(TPointT<int>(250, 250), Case.mScale);
    pPanel->DrawRect(pTarget, TRectT<int>(0, 0, 100, 100));
    pPanel->DrawRect(pTarget, TRectT<int>(0, 0, 101, 101));
    // Same size at another position: it must find the rendering of the draw before, which brings
    // that key to two uses. The position is no part of the key.
    pPanel->DrawRect(pTarget, TRectT<int>(5, 5, 101, 101));
    EXPECT_EQ(SKeys(*pPanel), Case.mKeys);
    EXPECT_EQ(pPanel->CachedUseCount(Case.mKeys[1]), 2);
    EXPECT_EQ(pPanel->Surface()->Size(), Case.mRendering);
  }
}

TEST_F(TTextureTest, ANinthSizeEvictsAnOldRarelyUsedOneOrTheOldestWhenAllAreYoung)
{
  struct TCase
  {
    const char* mpName;
    // Milliseconds between the insertions of the first eight sizes, and
    // before the ninth.
    double mStep;
    double mPause;
    int mEvicted;
  };
  // Inserted in this order; the oldest is not the first in key order.
  const int kWidths[8] = { 50, 10, 20, 30, 40, 60, 70, 80 };
  // The eight insertions end 80 ms after the first. With a pause of 300 ms the entries are 310 to
  // 380 ms old when the ninth size arrives; with 20 ms the oldest is 100 ms old and so still
  // young.
  const TCase kCases[] =
  {
    // All old: 30 was used once, the others twice.
    { "old entries", 10.0, 300.0, 30 },
    // All younger than 200 ms: the first inserted goes, though used most.
    { "young entries", 10.0, 20.0, 50 },
  };
  for (const TCase& Case : kCases)
  {
    SCOPED_TRACE(Case.mpName);
    TPtr<TPanelTexture> pPanel = new TPanelTexture(Path("Panel.bmp"), 1, nullptr);
    TPtr<TSurface> pTarget = STarget(TPointT<int>(100, 10), TFraction(1, 1));
    for (int Width : kWidths)
    {
      pPanel->DrawRect(pTarget, TRectT<int>(0, 0, Width, 3));
      // The clock moves after each insertion, so no two sizes have the same insertion time.
      sNowMs += Case.mStep;
    }
    for (int Width : kWidths)
    {
      // Leaves 30 at a single use while the other sizes reach two.
      if (Width != 30)
      {
        pPanel->DrawRect(pTarget, TRectT<int>(0, 0, Width, 3));
      }
    }
    // A third use makes 50 both the oldest and the most used entry. If it goes in the young case,
    // age alone must have decided.
    pPanel->DrawRect(pTarget, TRectT<int>(0, 0, 50, 3));
    sNowMs += Case.mPause;
    pPanel->DrawRect(pTarget, TRectT<int>(0, 0, 90, 3));

    TKeys Expected;
    // Built in ascending order because the keys come back sorted, not in the order of insertion.
    // Eight of the nine sizes remain.
    for (int Width : { 10, 20, 30, 40, 50, 60, 70, 80, 90 })
    {
      if (Width != Case.mEvicted)
      {
        Expected.push_back(SKey(Width, 0));
      }
    }
    EXPECT_EQ(SKeys(*pPanel), Expected);
  }
}

TEST_F(TTextureTest, TheBevelAmountSetsTheShadingAndItsChangeEmptiesTheCache)
{
  const float kNaN = std::numeric_limits<float>::quiet_NaN();
  // The values inside the range fit 1 - log10(bevel): the root of 10 has the logarithm 0.5 and
  // gives 0.5. Note that 0 is raised to 1 and shades fully, while a negative amount does not shade
  // at all.
  const struct { float mBevel; float mOpacity; } kOpacities[] =
  {
    { 10.0f, 0.0f }, { 1.0f, 1.0f }, { std::sqrt(10.0f), 0.5f },
    // outside 1..10: clamped, NaN counting as 0
    { 100.0f, 0.0f }, { 0.5f, 1.0f }, { 0.0f, 1.0f }, { -1.0f, 0.0f }, { kNaN, 0.0f },
  };
  for (const auto& Case : kOpacities)
  {
    EXPECT_NEAR(TPanelTexture::SShadingOpacity(Case.mBevel), Case.mOpacity, 1e-6f)
      << Case.mBevel;
  }

  // On the heap, so that it can be destroyed below while the panel that points to it lives on.
  auto pBevel = std::make_unique<TObservableBaseType<float> >(10.0f);
  TPtr<TPanelTexture> pPanel = new TPanelTexture(Path("Panel.bmp"), 1, pBevel.get());
  pPanel->SetColor(TColor(255, 0, 0));
  TPtr<TSurface> pTarget = STarget(TPointT<int>(20, 3), TFraction(1, 1));
  pPanel->DrawRect(pTarget, TRectT<int>(0, 0, 20, 3));
  // At 10 the tint has no share, so the file's grey shows although the colour is red.
  EXPECT_TRUE(gIsNearColor(SPixel(pTarget, 10, 1), TColor(128, 128, 128)));

  *pBevel = 1.0f;
  // The change of the amount alone must empty the cache, before any further draw.
  EXPECT_TRUE(SKeys(*pPanel).empty());
  pPanel->DrawRect(pTarget, TRectT<int>(0, 0, 20, 3));
  EXPECT_TRUE(gIsNearColor(SPixel(pTarget, 10, 1), TColor(255, 0, 0)));

  // A bevel amount that is gone shades nothing.
  pBevel.reset();
  // The size is the same as before, so a red rendering left in the cache could be drawn again and
  // hide what a missing amount does.
  pPanel->ClearCache();
  pPanel->DrawRect(pTarget, TRectT<int>(0, 0, 20, 3));
  EXPECT_TRUE(gIsNearColor(SPixel(pTarget, 10, 1), TColor(128, 128, 128)));

  // Neither does none at all; at the file's own length it is tinted too.
  TPtr<TPanelTexture> pWithout = new TPanelTexture(Path("Panel.bmp"), 1, nullptr);
  pWithout->SetColor(TColor(255, 0, 0));
  pWithout->DrawRect(pTarget, TRectT<int>(0, 0, 20, 3));
  EXPECT_TRUE(gIsNearColor(SPixel(pTarget, 10, 1), TColor(128, 128, 128)));

  TObservableBaseType<float> Full(1.0f);
  TPtr<TPanelTexture> pOwnLength = new TPanelTexture(Path("Panel.bmp"), 1, &Full);
  pOwnLength->SetColor(TColor(0, 0, 255));
  // The rectangle has the file's own 4 by 3 pixels, so nothing needs stretching, yet the tint must
  // still be applied.
  pOwnLength->DrawRect(pTarget, TRectT<int>(0, 0, 4, 3));
  EXPECT_TRUE(gIsNearColor(SPixel(pTarget, 3, 2), TColor(0, 0, 255)));
}

TEST_F(TTextureTest, AShapeOutsideTheClipLoadsAndDrawsNothing)
{
  std::vector<TPtr<TTexture> > Textures;
  Textures.push_back(new TTexture(Path("Panel.bmp")));
  Textures.push_back(new TPanelTexture(Path("Panel.bmp"), 1, nullptr));
  Textures.push_back(new TButtonTexture(Path("Panel.bmp"), 0, nullptr));
  Textures.push_back(new TRoundButtonTexture(Path("Panel.bmp"), 0, nullptr));
  Textures.push_back(new TVoidRecolorableTexture());
  TPtr<TSurface> pTarget = STarget(TPointT<int>(40, 40), TFraction(1, 1));
  // The clip covers pixels 10 to 19 in both directions. The rectangle drawn below ends at 10,
  // which is exclusive, and the rounded one starts at 20, so both touch the clip without entering
  // it.
  pTarget->SetClipRect(TRectT<int>(10, 10, 10, 10));

  for (const TPtr<TTexture>& pTexture : Textures)
  {
    pTexture->SetColor(TColor(255, 255, 255));
    pTexture->DrawRect(pTarget, TRectT<int>(0, 0, 10, 10));
    pTexture->DrawRoundedRect(pTarget, TRectT<int>(20, 0, 5, 30), 2.0f, 2.0f, 2.0f, 2.0f);
    // Its box is (4, 4, 6, 6), just outside.
    pTexture->DrawCircle(pTarget, TPointT<float>(7.0f, 7.5f), 2.9f);
    // A draw outside the clip must stop before it makes a rendering, not just leave the pixels
    // alone.
    EXPECT_EQ(pTexture->Surface(), nullptr);
    EXPECT_TRUE(SKeys(*pTexture).empty());
  }
  EXPECT_TRUE(SPort().mLoadedFiles.empty());
  for (int y = 0; y < 40; ++y)
  {
    for (int x = 0; x < 40; ++x)
    {
      // An assertion ends the case at the first wrong pixel instead of reporting up to 1600 of
      // them.
      ASSERT_EQ(SPixel(pTarget, x, y), TColor(0, 0, 0)) << x << ", " << y;
    }
  }

  // One pixel inside is drawn.
  Textures.back()->DrawRect(pTarget, TRectT<int>(0, 0, 11, 11));
  EXPECT_EQ(SPixel(pTarget, 10, 10), TColor(255, 255, 255));
}

TEST_F(TTextureTest, ARoundButtonRendersTheBoundingBoxAndBlitsIt)
{
  // The corner is the centre minus the radius, rounded down, and the side is the diameter rounded
  // up: 10 - 2.2 = 7.8 gives 7, and 4.4 gives 5. Below, 10.5 - 2 = 8.5 gives 8 and 3.9 - 2 = 1.9
  // gives 1.
  EXPECT_EQ(TTexture::SCircleBounds(TPointT<float>(10.0f, 10.0f), 2.2f),
    TRectT<int>(7, 7, 5, 5));
  EXPECT_EQ(TTexture::SCircleBounds(TPointT<float>(10.5f, 3.9f), 2.0f),
    TRectT<int>(8, 1, 4, 4));

  TObservableBaseType<float> Bevel(1.0f);
  TPtr<TRoundButtonTexture> pRound = new TRoundButtonTexture(Path("Panel.bmp"), 0, &Bevel);
  pRound->SetColor(TColor(0, 0, 255));
  TPtr<TSurface> pTarget = STarget(TPointT<int>(40, 40), TFraction(1, 1));
  pRound->DrawCircle(pTarget, TPointT<float>(10.0f, 10.0f), 2.2f);
  EXPECT_EQ(SKeys(*pRound), TKeys({ SKey(5, 5) }));
  EXPECT_TRUE(gIsNearColor(SPixel(pTarget, 10, 10), TColor(0, 0, 255)));

  // At 200 % the whole rendering is one blit of twice the size.
  TPtr<TSurface> pLarge = STarget(TPointT<int>(40, 40), TFraction(8, 4));
  // At 8/4 the rectangle covers pixels 4 to 19 across and 4 to 11 down. The checks below read its
  // first and last pixel and the neighbours just past the right and bottom edges.
  pRound->DrawRect(pLarge, TRectT<int>(2, 2, 8, 4));
  // A target with another scale does not empty the cache; the key is in pixels, so both renderings
  // stay side by side.
  EXPECT_EQ(SKeys(*pRound), TKeys({ SKey(5, 5), SKey(16, 8) }));
  EXPECT_EQ(pRound->Surface()->Size(), TPointT<int>(16, 8));
  EXPECT_TRUE(gIsNearColor(SPixel(pLarge, 4, 4), TColor(0, 0, 255)));
  EXPECT_TRUE(gIsNearColor(SPixel(pLarge, 19, 11), TColor(0, 0, 255)));
  EXPECT_EQ(SPixel(pLarge, 20, 11), TColor(0, 0, 0));
  EXPECT_EQ(SPixel(pLarge, 19, 12), TColor(0, 0, 0));
}

TEST_F(TTextureTest, AMissingFileGivesThePlaceholderAndTheMessage)
{
  const std::string Missing = mFolder + "Missing.bmp";
  const std::string Message = "Failed to load the resource file: '" + Missing + "'.\n\n"
    "Please reinstall the application using the latest installer from ";
  TPtr<TSurface> pTarget = STarget(TPointT<int>(40, 40), TFraction(1, 1));

  TPtr<TTexture> pPlain = new TTexture(TString(Missing.c_str()));
  // Caught by hand, because the text of the exception is examined and not just its type.
  try
  {
    pPlain->DrawRect(pTarget, TRectT<int>(0, 0, 20, 20));
    FAIL() << "no exception";
  }
  catch (const TReadableException& Exception)
  {
    const std::string Text = SUtf8(Exception.Message());
    // Finding the message at position 0 means that the text starts with it; what follows is
    // checked only for its last character.
    EXPECT_EQ(Text.rfind(Message, 0), 0u) << Text;
    EXPECT_EQ(Text.back(), '!');
    EXPECT_GE(SLogCount(Text), 1);
  }
  // The placeholder is in place although the draw threw.
  ASSERT_NE(pPlain->Surface(), nullptr);
  EXPECT_EQ(pPlain->Surface()->Size(), TPointT<int>(10, 10));
  // Later draws use the placeholder.
  EXPECT_NO_THROW(pPlain->DrawRect(pTarget, TRectT<int>(0, 0, 20, 20)));

  // A stretched texture raises for every size it has not rendered yet: a
  // file that vanished fails at the first draw that needs it.
  TPtr<TPanelTexture> pPanel = new TPanelTexture(Path("Panel.bmp"), 1, nullptr);
  pPanel->DrawRect(pTarget, TRectT<int>(0, 0, 20, 3));
  std::filesystem::remove(mFolder + "Panel.bmp");
  // Without this the port could still serve the bitmap from memory and the missing file would go
  // unnoticed.
  SPort().FlushBitmapCache();
  // This size was rendered while the file existed, so it is drawn from the cache.
  EXPECT_NO_THROW(pPanel->DrawRect(pTarget, TRectT<int>(0, 0, 20, 3)));
  // Two attempts show that a failed rendering leaves nothing behind: the second one throws as
  // well, and the key 21 does not appear in the cache.
  for (int Attempt = 0; Attempt < 2; ++Attempt)
  {
    EXPECT_THROW(pPanel->DrawRect(pTarget, TRectT<int>(0, 0, 21, 3)), TReadableException);
  }
  EXPECT_EQ(SKeys(*pPanel), TKeys({ SKey(20, 0) }));
}

TEST_F(TTextureTest, AVoidTextureFillsWithItsTint)
{
  TPtr<TVoidRecolorableTexture> pVoid = new TVoidRecolorableTexture();
  pVoid->SetColor(TColor(0, 200, 0));
  TPtr<TSurface> pTarget = STarget(TPointT<int>(40, 40), TFraction(1, 1));
  // Covers pixels 0 to 4, so (4, 4) has the tint and (5, 5) stays black. The other two shapes are
  // checked near their centres, away from edges and corners.
  pVoid->DrawRect(pTarget, TRectT<int>(0, 0, 5, 5));
  pVoid->DrawCircle(pTarget, TPointT<float>(20.0f, 20.0f), 5.0f);
  pVoid->DrawRoundedRect(pTarget, TRectT<int>(30, 30, 8, 8), 2.0f, 2.0f, 2.0f, 2.0f);
  EXPECT_EQ(SPixel(pTarget, 4, 4), TColor(0, 200, 0));
  EXPECT_EQ(SPixel(pTarget, 5, 5), TColor(0, 0, 0));
  EXPECT_EQ(SPixel(pTarget, 20, 20), TColor(0, 200, 0));
  EXPECT_EQ(SPixel(pTarget, 34, 34), TColor(0, 200, 0));
  // The fill needs neither a rendering nor a file.
  EXPECT_EQ(pVoid->Surface(), nullptr);
  EXPECT_TRUE(SPort().mLoadedFiles.empty());
}
