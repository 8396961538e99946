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

  // The theme's colour arithmetic, written out for expected pixels: a
  // brightness change by f under the default gamma 1.65 moves the HSV value
  // v to ((v^(1/g)) f)^g / f; a scaling by f is (c (int)(255 f)) >> 8; a mix
  // by a is ((int)(256 a) own + (256 - (int)(256 a)) other) >> 8.
  inline TColor SShade(const TColor& Color, float Factor)
  {
    const double Value = std::max({ Color.Red(), Color.Green(), Color.Blue() }) / 255.0;
    if (Value <= 0.0001)
    {
      return Color;
    }
    const double Shaded = std::clamp(std::pow(std::pow(Value, 1.0 / 1.65) * Factor, 1.65) /
      Factor, 0.0, 1.0);
    const auto Channel = [&](int c)
      { return (int)std::lround(c / 255.0 / Value * Shaded * 255.0); };
    return TColor(Channel(Color.Red()), Channel(Color.Green()), Channel(Color.Blue()));
  }

  inline TColor SScale(const TColor& Color, float Factor)
  {
    const int k = (int)(Factor * 255.0f);
    const auto Channel = [&](int c) { return std::min(255, std::max(0, (c * k) >> 8)); };
    return TColor(Channel(Color.Red()), Channel(Color.Green()), Channel(Color.Blue()));
  }

  inline TColor SMix(const TColor& Own, const TColor& Other, float Amount)
  {
    const int w = (int)(Amount * 256.0f);
    const auto Channel = [&](int a, int b) { return std::min(255, (w * a + (256 - w) * b) >> 8); };
    return TColor(Channel(Own.Red(), Other.Red()), Channel(Own.Green(), Other.Green()),
      Channel(Own.Blue(), Other.Blue()));
  }

  // Colour over a background at an opacity.
  inline TColor SOver(const TColor& Under, const TColor& Over, float Opacity)
  {
    const auto Channel = [&](int u, int o) { return (int)std::lround(u + (o - u) * Opacity); };
    return TColor(Channel(Under.Red(), Over.Red()), Channel(Under.Green(), Over.Green()),
      Channel(Under.Blue(), Over.Blue()));
  }

  inline TColor SGrey(int Value)
  {
    return TColor(Value, Value, Value);
  }

  inline bool SNear(const TColor& A, const TColor& B, int Tolerance)
  {
    return std::abs(A.Red() - B.Red()) <= Tolerance &&
      std::abs(A.Green() - B.Green()) <= Tolerance && std::abs(A.Blue() - B.Blue()) <= Tolerance;
  }

  // How many device pixels hold the colour, within a tolerance.
  inline int SPixelsNear(TMemorySurface* pSurface, const TColor& Color, int Tolerance)
  {
    int Count = 0;
    const TPointT<int> Size = pSurface->Size();
    for (int y = 0; y < Size.Y(); ++y)
    {
      for (int x = 0; x < Size.X(); ++x)
      {
        Count += SNear(SPixel(pSurface, x, y), Color, Tolerance) ? 1 : 0;
      }
    }
    return Count;
  }

  // The default theme's colours and bevel factor.
  namespace Theme
  {
    const TColor kMainBack = SGrey(162), kMainFont = SGrey(0), kBodyBack = SGrey(196);
    const TColor kBodyFont(27, 31, 30), kStrongBodyFont = SGrey(0);
    const TColor kButtonBack = SGrey(251), kButtonFont = SGrey(0);
    const TColor kButtonHighlightFont = SGrey(189);
    const TColor kSelectedButtonBack(127, 218, 239), kSelectedButtonFont = SGrey(0);
    const TColor kSelectionBack(255, 239, 89), kSelectionFont = SGrey(0);
    const TColor kStandBySelectionBack = SGrey(189), kStandBySelectionFont = SGrey(0);
    const TColor kToolTipBack = SGrey(249), kToolTipFont = SGrey(64);
    const TColor kValueBoxBack = SGrey(228), kValueBoxFont = SGrey(0);
    const TColor kScrollbar = SGrey(100), kSlider(120, 235, 254);
    const TColor kMeterLow(255, 123, 0), kMeterMiddle(254, 254, 0), kMeterHigh(255, 0, 0);
    const TColor kMeter(254, 0, 0), kBackClipped(255, 0, 0);
    // log10(1.25) * 1.5 + 1 for both default bevel amounts of 1.25.
    const float kBevel = 1.145365f;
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
