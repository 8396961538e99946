/*
 * Gives control tests a toolkit that draws into memory, with a root view to send events to. The
 * image library and the font engine are started once per suite; the graph port, the bitmaps, the
 * icon files and the 300 x 200 root are set up for each test, and TearDown undoes its share in
 * reverse. The surface helpers let a test compare two drawings or count what a drawing changed,
 * while Mouse and Click drive the root.
 */
#pragma once

// The toolkit with a memory graph port, bitmaps and fonts, and the
// modifier-key and arrow icons in the test's resource folder.

#include "Framework/Views/Test/ViewTestSupport.h"

#include "Framework/Application/Source/Bitmap.h"
#include "Framework/Graphics/Source/FontEngine.h"
#include "Framework/Graphics/Test/MemoryGraphPort.h"
#include "Framework/Graphics/Test/MemorySurface.h"
#include "Framework/Skin/Source/Skin.h"
#include "Framework/Skin/Source/SkinColors.h"
#include "Framework/Skin/Test/SkinTestEnvironment.h"

#include <filesystem>
#include <string>

class TControlsTest : public TViewTest
{
protected:
  static void SetUpTestSuite()
  {
    GraphicsTest::gInitFreeImageForTests();
    TFontEngine::SInit();
  }
  static void TearDownTestSuite() { TFontEngine::SExit(); }

  void SetUp() override
  {
    TViewTest::SetUp();
    TSingleton<TGraphPort>::SCreate(GraphicsTest::TMemoryGraphPort::SCreateInstance);
    TBitmap::SInit();
    TSingleton<TSkinColors>::SInstance()->TextureSet().SetValue(TString("None"));
    TSingleton<TSkin>::SInstance()->ReloadTextures();
    // The names are joined without a separator, so sResources has to end with a slash.
    const std::string Icons = TSkinTestEnvironment::sResources + "Skin/Icons/";
    std::filesystem::create_directories(Icons);
    for (const char* pName : { "KeyCommand_Linux", "KeyAlt_Linux", "KeyMeta_Linux",
      "KeyShift_Linux" })
    {
      SWriteIcon(Icons + pName + ".bmp", 12, 12);
    }
    SWriteIcon(Icons + "ArrowLeft.bmp", 9, 9);
    SWriteIcon(Icons + "ArrowRight.bmp", 9, 9);
    mpRoot = new TMainFrameView();
    mpRoot->SetSize(300, 200);
  }

  void TearDown() override
  {
    // The view tree is let go first, while the bitmaps and the graph port still exist.
    mpRoot = TPtr<TMainFrameView>();
    TBitmap::SExit();
    TSingleton<TGraphPort>::SDestroy();
    TViewTest::TearDown();
  }

  // A white cross on black, as the skin's icons are.
  static void SWriteIcon(const std::string& Path, int Width, int Height)
  {
    ASSERT_TRUE(GraphicsTest::gWriteImageFile(Path, Width, Height, false,
      [Width, Height](int x, int y) {
        // Integer division picks the middle: 9 x 9 gives column 4 and row 4, 12 x 12 gives column
        // 6 and row 6.
        return (x == Width / 2 || y == Height / 2) ? 0xffffffu : 0u;
      }));
  }

  static TPtr<GraphicsTest::TMemorySurface> SSurface(int Width, int Height)
  {
    TPtr<GraphicsTest::TMemorySurface> pSurface(
      new GraphicsTest::TMemorySurface(TPixelFormat::kBgra32, TPointT<int>(Width, Height)));
    pSurface->SetClipRect(TRectT<int>(0, 0, Width, Height));
    // A known background: SPixelsNot with this same color then counts the pixels that a drawing
    // changed.
    pSurface->Fill(TColor(255, 0, 255));
    return pSurface;
  }

  // Walks the first surface's size, so the second must be at least as large.
  static int SDifferences(GraphicsTest::TMemorySurface* pFirst,
    GraphicsTest::TMemorySurface* pSecond)
  {
    int Count = 0;
    for (int y = 0; y < pFirst->Size().Y(); ++y)
    {
      for (int x = 0; x < pFirst->Size().X(); ++x)
      {
        // The comparison adds 1 for a differing pixel and 0 for an equal one.
        Count += pFirst->ColorAtPixel(TPointT<int>(x, y)) !=
          pSecond->ColorAtPixel(TPointT<int>(x, y));
      }
    }
    return Count;
  }

  static int SPixelsNot(GraphicsTest::TMemorySurface* pSurface, const TColor& Color)
  {
    int Count = 0;
    for (int y = 0; y < pSurface->Size().Y(); ++y)
    {
      for (int x = 0; x < pSurface->Size().X(); ++x)
      {
        Count += pSurface->ColorAtPixel(TPointT<int>(x, y)) != Color;
      }
    }
    return Count;
  }

  // The mouse handler's order: the pointer's position first, then the
  // event.
  bool Mouse(int X, int Y, int Type, int Flags = 0)
  {
    mpRoot->UpdateMouseOver(X, Y, Flags);
    return mpRoot->HandleMouseEvent(X, Y, Type, Flags);
  }
  // Press (1), then release (4) at the same point; the result is the release's, the press's is
  // dropped.
  bool Click(int X, int Y) { Mouse(X, Y, 1); return Mouse(X, Y, 4); }

  TPtr<TMainFrameView> mpRoot;
};
