#pragma once

// What the drawing tests of the skin share: the skin colours and the skin
// with the texture set "None" around each case, the standard fonts for the
// whole suite, and memory surfaces of 32 and 16 bits at 4/4 and 8/4.

#include "Framework/Graphics/Source/FontEngine.h"
#include "Framework/Graphics/Test/MemorySurface.h"
#include "Framework/Skin/Source/Skin.h"
#include "Framework/Skin/Source/SkinColorRules.h"
#include "Framework/Skin/Source/SkinColors.h"
#include "Framework/Skin/Source/SkinRoutines.h"
#include "Framework/Skin/Test/SkinTestEnvironment.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace SkinDrawingTest
{
  using GraphicsTest::TMemorySurface;

  // A pixel format and a scale the drawing is checked at.
  struct TSurfaceKind
  {
    TPixelFormat::TAggFormat mFormat;
    int mNumerator;
    int mDenominator;

    std::string Name() const
    {
      return std::string(mFormat == TPixelFormat::kBgra32 ? "32" : "16") + " bits at " +
        std::to_string(mNumerator) + "/" + std::to_string(mDenominator);
    }
  };

  inline const std::vector<TSurfaceKind>& SSurfaceKinds()
  {
    static const std::vector<TSurfaceKind> kKinds = {
      { TPixelFormat::kBgra32, 4, 4 }, { TPixelFormat::kBgra32, 8, 4 },
      { TPixelFormat::kRgb565, 4, 4 }, { TPixelFormat::kRgb565, 8, 4 } };
    return kKinds;
  }

  // A surface of the logical size, filled white.
  inline TPtr<TMemorySurface> SNewSurface(const TSurfaceKind& Kind, const TPointT<int>& Size,
    const TColor& Fill = TColor(255, 255, 255))
  {
    TPtr<TMemorySurface> pSurface(new TMemorySurface(Kind.mFormat,
      TPointT<int>(Size.X() * Kind.mNumerator / Kind.mDenominator,
        Size.Y() * Kind.mNumerator / Kind.mDenominator)));
    pSurface->SetScaleFactor(TFraction(Kind.mNumerator, Kind.mDenominator));
    pSurface->SetClipRect(TRectT<int>(0, 0, Size.X(), Size.Y()));
    pSurface->Fill(Fill);
    return pSurface;
  }

  // The colour as the surface stores it (16 bits lose low bits).
  inline TColor SStored(TMemorySurface* pSurface, const TColor& Color)
  {
    return pSurface->PixelToColor(pSurface->ColorToPixel(Color));
  }

  // The device pixel's colour.
  inline TColor SPixel(TMemorySurface* pSurface, int X, int Y)
  {
    return pSurface->ColorAtPixel(TPointT<int>(X, Y));
  }

  inline std::string SText(const TColor& Color)
  {
    return gColorText(Color);
  }

  // The first device pixel where the two surfaces differ, "" when none.
  inline std::string SFirstDifference(TMemorySurface* pFirst, TMemorySurface* pSecond)
  {
    const TPointT<int> Size = pFirst->Size();
    for (int y = 0; y < Size.Y(); ++y)
    {
      for (int x = 0; x < Size.X(); ++x)
      {
        const TColor A = SPixel(pFirst, x, y);
        const TColor B = SPixel(pSecond, x, y);
        if (A != B)
        {
          return std::to_string(x) + "," + std::to_string(y) + ": " + SText(A) + " vs " +
            SText(B);
        }
      }
    }
    return std::string();
  }

  // How many device pixels differ from the colour.
  inline int SPixelsNotOf(TMemorySurface* pSurface, const TColor& Color)
  {
    int Count = 0;
    const TPointT<int> Size = pSurface->Size();
    for (int y = 0; y < Size.Y(); ++y)
    {
      for (int x = 0; x < Size.X(); ++x)
      {
        Count += SPixel(pSurface, x, y) != Color ? 1 : 0;
      }
    }
    return Count;
  }

  // Skin colours and skin ("None") per case, the fonts per suite.
  class TSkinDrawingTest : public ::testing::Test
  {
  protected:
    static void SetUpTestSuite()
    {
      TFontEngine::SInit();
    }

    static void TearDownTestSuite()
    {
      TFontEngine::SExit();
    }

    void SetUp() override
    {
      TSkinTestEnvironment::SResetSkinColorResources();
      TSkin::SSetCreateHook(mpCreateHook);
      TSkinColors::SCreateSingleton();
      Colors()->TextureSet().SetValue(TString("None"));
      TSkin::SCreateSingleton();
      mpSkin = TSingleton<TSkin>::SInstance();
    }

    void TearDown() override
    {
      TSkin::SDestroySingleton();
      TSingleton<TSkinColors>::SDestroy();
      TSkin::SSetCreateHook(nullptr);
    }

    static TSkinColors* Colors() { return TSingleton<TSkinColors>::SInstance(); }

    static TColor SColor(int Index) { return gSkinColor(Index); }

    // Installed before the skin is made, for cases with a skin subclass.
    TSkin::TCreateHook mpCreateHook = nullptr;
    TSkin* mpSkin = nullptr;
  };
}
