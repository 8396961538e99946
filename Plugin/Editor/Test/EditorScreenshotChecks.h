#pragma once

// Pixel statistics of a screenshot of the whole editor, whatever program it
// shows: the layout's colours, text and knobs, and a 200 % image redrawn
// rather than doubled. Shared by the editor's window test and the host test.
// Call them inside the instance's context: they read its skin colours.

#include "Framework/CoreTypes/Source/Color.h"
#include "Framework/Views/Source/TextView.h"
#include "Framework/Views/Source/View.h"
#include "Plugin/Editor/Source/MorvexDeviceParameterViews.h"
#include "Plugin/Editor/Source/MorvexEffectControlsView.h"
#include "Plugin/Editor/Source/MorvexLogoPanelView.h"
#include "Plugin/Editor/Source/MorvexMasterPanelView.h"
#include "Plugin/Editor/Source/MorvexProgramPanelView.h"
#include "Plugin/Editor/Source/MorvexSequencerEffectListView.h"
#include "Plugin/Editor/Source/MorvexSequencerMatrixView.h"
#include "Plugin/Editor/Source/MorvexSequencerView.h"
#include "Plugin/Editor/Source/MorvexSkinColors.h"
#include "Plugin/Engine/Source/MorvexDeviceParameter.h"
#include "Plugin/Editor/Test/EditorTestLookups.h"

#include <gtest/gtest.h>
#include <png.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace EditorTest
{
  struct TRgb
  {
    int mRed;
    int mGreen;
    int mBlue;
  };

  // An image read back from the server, 8 bits per channel.
  struct TImage
  {
    int mWidth = 0;
    int mHeight = 0;
    std::vector<TRgb> mPixels;

    const TRgb& At(int X, int Y) const { return mPixels[Y * mWidth + X]; }
  };

  // The fill colour of the window before the editor draws.
  constexpr unsigned long kProbe = 0xFF00FF;

  inline bool gNear(const TRgb& Pixel, const TColor& Color, int Tolerance)
  {
    return std::abs(Pixel.mRed - Color.Red()) <= Tolerance &&
      std::abs(Pixel.mGreen - Color.Green()) <= Tolerance &&
      std::abs(Pixel.mBlue - Color.Blue()) <= Tolerance;
  }

  inline TColor gScaled(const TColor& Color, float Factor)
  {
    const auto Channel = [Factor](int Value) { return std::min(255, int(Value * Factor)); };
    return TColor(Channel(Color.Red()), Channel(Color.Green()), Channel(Color.Blue()));
  }

  // Within the channels' ranges of the two colours, widened by Tolerance.
  inline bool gBetween(const TRgb& Pixel, const TColor& Low, const TColor& High, int Tolerance)
  {
    const auto In = [Tolerance](int Value, int A, int B)
    {
      return Value >= std::min(A, B) - Tolerance && Value <= std::max(A, B) + Tolerance;
    };
    return In(Pixel.mRed, Low.Red(), High.Red()) && In(Pixel.mGreen, Low.Green(), High.Green()) &&
      In(Pixel.mBlue, Low.Blue(), High.Blue());
  }

  struct TMean
  {
    double mRed = 0;
    double mGreen = 0;
    double mBlue = 0;
  };

  inline TMean gMean(const TImage& Image, const TRectT<int>& Rect)
  {
    TMean Mean;
    const double Count = double(Rect.Width()) * Rect.Height();
    for (int y = Rect.Top(); y < Rect.Top() + Rect.Height(); ++y)
    {
      for (int x = Rect.Left(); x < Rect.Left() + Rect.Width(); ++x)
      {
        Mean.mRed += Image.At(x, y).mRed / Count;
        Mean.mGreen += Image.At(x, y).mGreen / Count;
        Mean.mBlue += Image.At(x, y).mBlue / Count;
      }
    }
    return Mean;
  }

  // Aligned 2 x 2 blocks of the rectangle whose four pixels differ.
  inline int gMixedBlocks(const TImage& Image, const TRectT<int>& Rect)
  {
    int Mixed = 0;
    for (int y = Rect.Top() & ~1; y + 1 < Rect.Top() + Rect.Height(); y += 2)
    {
      for (int x = Rect.Left() & ~1; x + 1 < Rect.Left() + Rect.Width(); x += 2)
      {
        const TRgb& A = Image.At(x, y);
        for (const TRgb* pOther : { &Image.At(x + 1, y), &Image.At(x, y + 1),
          &Image.At(x + 1, y + 1) })
        {
          if (pOther->mRed != A.mRed || pOther->mGreen != A.mGreen || pOther->mBlue != A.mBlue)
          {
            ++Mixed;
            break;
          }
        }
      }
    }
    return Mixed;
  }

  inline TRectT<int> gTimes(const TRectT<int>& Rect, int Scale)
  {
    return TRectT<int>(Rect.Left() * Scale, Rect.Top() * Scale, Rect.Width() * Scale,
      Rect.Height() * Scale);
  }

  inline bool gWritePng(const TImage& Image, const std::string& Path)
  {
    FILE* pFile = std::fopen(Path.c_str(), "wb");
    if (!pFile)
    {
      return false;
    }
    png_structp pPng = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop pInfo = pPng ? png_create_info_struct(pPng) : nullptr;
    if (!pInfo || setjmp(png_jmpbuf(pPng)))
    {
      png_destroy_write_struct(&pPng, pInfo ? &pInfo : nullptr);
      std::fclose(pFile);
      return false;
    }
    png_init_io(pPng, pFile);
    png_set_IHDR(pPng, pInfo, Image.mWidth, Image.mHeight, 8, PNG_COLOR_TYPE_RGB,
      PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(pPng, pInfo);
    std::vector<unsigned char> Row(size_t(Image.mWidth) * 3);
    for (int y = 0; y < Image.mHeight; ++y)
    {
      for (int x = 0; x < Image.mWidth; ++x)
      {
        const TRgb& Pixel = Image.At(x, y);
        Row[x * 3] = (unsigned char)Pixel.mRed;
        Row[x * 3 + 1] = (unsigned char)Pixel.mGreen;
        Row[x * 3 + 2] = (unsigned char)Pixel.mBlue;
      }
      png_write_row(pPng, Row.data());
    }
    png_write_end(pPng, nullptr);
    png_destroy_write_struct(&pPng, &pInfo);
    std::fclose(pFile);
    return true;
  }

  // The first shown view of the class in the frame.
  template <class T>
  T* gFirstShown(TView* pFrame) { return gFindViews<T>(pFrame, true).at(0); }

  inline void gCheckNoProbe(const TImage& Image)
  {
    int Probes = 0;
    for (const TRgb& Pixel : Image.mPixels)
    {
      Probes += (Pixel.mRed == 255 && Pixel.mGreen == 0 && Pixel.mBlue == 255) ? 1 : 0;
    }
    EXPECT_EQ(Probes, 0);
  }

  // The panels, the matrix and the effect list, in logical units.
  inline std::vector<TRectT<int> > gEditorRegions(TView* pFrame)
  {
    return {
      gFirstShown<TMorvexLogoPanelView>(pFrame)->AbsoluteRect(),
      gFirstShown<TMorvexProgramPanelView>(pFrame)->AbsoluteRect(),
      gFirstShown<TMorvexMasterPanelView>(pFrame)->AbsoluteRect(),
      gFirstShown<TMorvexSequencerView>(pFrame)->Parent()->AbsoluteRect(),
      gFirstShown<TMorvexSequencerMatrixView>(pFrame)->AbsoluteRect(),
      gFirstShown<TMorvexSequencerEffectListView>(pFrame)->AbsoluteRect(),
      gFirstShown<TMorvexEffectControlsView>(pFrame)->AbsoluteRect(),
    };
  }

  // Labels and knobs, where a redrawn image has detail a doubled one lacks.
  inline std::vector<TRectT<int> > gEditorDetailRegions(TView* pFrame)
  {
    std::vector<TRectT<int> > Rects;
    for (TTextView* pLabel : gFindViews<TTextView>(gFirstShown<TMorvexSequencerView>(pFrame),
      true))
    {
      Rects.push_back(pLabel->AbsoluteRect());
    }
    for (TMorvexDeviceParameterViewCompactRotary* pKnob :
      gFindViews<TMorvexDeviceParameterViewCompactRotary>(
        gFirstShown<TMorvexMasterPanelView>(pFrame), true))
    {
      Rects.push_back(pKnob->Knob()->AbsoluteRect());
    }
    return Rects;
  }

  // The editor's layout at scale S (1 or 2): the gaps, the free panel
  // backgrounds and their outlines, text in each label's colour, the master
  // knobs' discs and arcs.
  inline void gCheckEditorLayout(const TImage& Image, int S, TView* pFrame)
  {
    SCOPED_TRACE("layout at scale " + std::to_string(S));
    ASSERT_EQ(Image.mWidth, 962 * S);
    ASSERT_EQ(Image.mHeight, 595 * S);
    TMorvexSkinColors* pColors = TMorvexSkinColors::SInstance();
    ASSERT_NE(pColors, nullptr);
    const auto Pixel = [&](int X, int Y) { return Image.At(X * S, Y * S); };

    // The gaps between the panels.
    const TColor MainBack = pColors->ToolkitColor("Main_Back");
    EXPECT_EQ(MainBack, TColor(20, 22, 24));
    const TPointT<int> Gaps[] =
    {
      { 1, 1 }, { 174, 40 }, { 787, 40 }, { 480, 84 }, { 480, 440 }, { 960, 300 },
      { 480, 593 },
    };
    for (const TPointT<int>& Gap : Gaps)
    {
      EXPECT_TRUE(gNear(Pixel(Gap.X(), Gap.Y()), MainBack, 6)) << Gap.X() << "," << Gap.Y();
    }

    // Free panel backgrounds between Body_Back and its x1.25 shade, with
    // the outline at the panel's edge.
    const TColor BodyBack = pColors->ToolkitColor("Body_Back");
    EXPECT_EQ(BodyBack, TColor(40, 42, 44));
    const TColor Outline = pColors->PaletteColor(TMorvexSkinColors::kBodyPanelOutline);
    struct TPanel { TPointT<int> mFree; TPointT<int> mEdge; };
    const TPanel Panels[] =
    {
      { { 8, 300 }, { 3, 300 } },       // the sequencer area's margin
      { { 480, 90 }, { 480, 86 } },
      { { 100, 78 }, { 3, 40 } },       // logo
      { { 450, 75 }, { 176, 40 } },     // program
      { { 874, 10 }, { 789, 40 } },     // master
      { { 500, 590 }, { 3, 500 } },     // effect controls
    };
    for (const TPanel& Panel : Panels)
    {
      EXPECT_TRUE(gBetween(Pixel(Panel.mFree.X(), Panel.mFree.Y()), BodyBack,
        gScaled(BodyBack, 1.25f), 2)) << Panel.mFree.X() << "," << Panel.mFree.Y();
      EXPECT_TRUE(gNear(Pixel(Panel.mEdge.X(), Panel.mEdge.Y()), Outline, 6))
        << Panel.mEdge.X() << "," << Panel.mEdge.Y();
    }

    // Text pixels of each label's colour.
    for (TTextView* pLabel : gFindViews<TTextView>(pFrame, true))
    {
      if (pLabel->DisplayText().IsEmpty())
      {
        continue;
      }
      const TRectT<int> R = gTimes(pLabel->AbsoluteRect(), S);
      int Ink = 0;
      for (int y = R.Top(); y < R.Top() + R.Height(); ++y)
      {
        for (int x = R.Left(); x < R.Left() + R.Width(); ++x)
        {
          Ink += gNear(Image.At(x, y), pLabel->TextColor(), 24) ? 1 : 0;
        }
      }
      EXPECT_GT(Ink, 0) << pLabel->DisplayText().StdCString(TString::kUtf8);
    }

    // The master knobs: their disc and their active arc.
    const TColor Disc = pColors->PaletteColor(TMorvexSkinColors::kKnobBackground);
    const TColor Active = pColors->PaletteColor(TMorvexSkinColors::kKnobActive);
    const std::vector<TMorvexDeviceParameterViewCompactRotary*> Knobs =
      gFindViews<TMorvexDeviceParameterViewCompactRotary>(
        gFirstShown<TMorvexMasterPanelView>(pFrame), true);
    EXPECT_EQ(Knobs.size(), 3u);
    for (TMorvexDeviceParameterViewCompactRotary* pKnob : Knobs)
    {
      const TRectT<int> R = gTimes(pKnob->Knob()->AbsoluteRect(), S);
      int DiscPixels = 0;
      int ActivePixels = 0;
      for (int y = R.Top(); y < R.Top() + R.Height(); ++y)
      {
        for (int x = R.Left(); x < R.Left() + R.Width(); ++x)
        {
          DiscPixels += gNear(Image.At(x, y), Disc, 6) ? 1 : 0;
          ActivePixels += gNear(Image.At(x, y), Active, 6) ? 1 : 0;
        }
      }
      const std::string Name =
        pKnob->Parameter()->DisplayName().Value().StdCString(TString::kUtf8);
      EXPECT_GT(DiscPixels, 20) << Name;
      EXPECT_GT(ActivePixels, 0) << Name;
    }
  }

  // The same editor at 100 % and 200 %: the regions' means agree, text and
  // knobs are redrawn, not doubled.
  inline void gCheckEditorRedrawn(const TImage& Small, const TImage& Large, TView* pFrame)
  {
    SCOPED_TRACE("200 % against 100 %");
    ASSERT_EQ(Large.mWidth, 2 * Small.mWidth);
    ASSERT_EQ(Large.mHeight, 2 * Small.mHeight);
    for (const TRectT<int>& Region : gEditorRegions(pFrame))
    {
      const TMean A = gMean(Small, Region);
      const TMean B = gMean(Large, gTimes(Region, 2));
      EXPECT_NEAR(A.mRed, B.mRed, 4.0) << Region.Left() << "," << Region.Top();
      EXPECT_NEAR(A.mGreen, B.mGreen, 4.0) << Region.Left() << "," << Region.Top();
      EXPECT_NEAR(A.mBlue, B.mBlue, 4.0) << Region.Left() << "," << Region.Top();
    }
    for (const TRectT<int>& Region : gEditorDetailRegions(pFrame))
    {
      EXPECT_GT(gMixedBlocks(Large, gTimes(Region, 2)), 0) << Region.Left() << "," << Region.Top();
    }
  }
}
