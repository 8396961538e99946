// The document headers before Xlib's, whose macros clash with their names.
#include "Framework/CoreTypes/Source/Exception.h"
#include "Framework/CoreTypes/Source/FolderLocations.h"
#include "Framework/CoreTypes/Source/Log.h"
#include "Framework/Graphics/Source/AlphaMask.h"
#include "Framework/Graphics/Source/FontEngine.h"
#include "Framework/Graphics/Source/FontSettings.h"
#include "Framework/Graphics/Source/FreetypeFont.h"
#include "Framework/Graphics/Source/TextFitting.h"

#include "Framework/Graphics/Test/PixelSets.h"
#include "Framework/Graphics/Test/X11/GraphicsX11TestSupport.h"

#include <FreeImage.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <functional>
#include <set>
#include <utility>

#include <unistd.h>

using namespace GraphicsTest;

namespace {

const TColor kBlack(0, 0, 0);
const TColor kWhite(255, 255, 255);
const TColor kRed(255, 0, 0);
const TColor kBlue(0, 0, 255);

const char* const kVeraPath = "/usr/share/fonts/truetype/ttf-bitstream-vera/Vera.ttf";

// The pixels that differ from black.
TPixelSet SPainted(const TPixelCopySurface* pSurface)
{
  // Positions are surface pixels at every scale. Black counts as unpainted, so the surface has to
  // be black before drawing and the text must not be black.
  TPixelSet Painted;
  for (int y = 0; y < pSurface->Size().Y(); ++y)
  {
    for (int x = 0; x < pSurface->Size().X(); ++x)
    {
      if (pSurface->ColorAtPixel(TPointT<int>(x, y)) != kBlack)
      {
        Painted.insert(std::make_pair(x, y));
      }
    }
  }
  return Painted;
}

// Reads the whole log file again on each call. The log also holds entries from earlier steps, so a
// caller takes a count before and after and compares the difference. A file that cannot be opened
// counts as 0.
int SLogCount(const std::string& Text)
{
  std::ifstream File(SUtf8(TLog::SLog()->FileName()));
  const std::string Log((std::istreambuf_iterator<char>(File)), std::istreambuf_iterator<char>());
  int Count = 0;
  for (size_t Pos = Log.find(Text); Pos != std::string::npos; Pos = Log.find(Text, Pos + 1))
  {
    ++Count;
  }
  return Count;
}

// The first glyph pixel at full coverage as (row, column); (-1, -1) without.
std::pair<int, int> SFullCoverage(const TFreetypeFont::TCachedGlyph* pGlyph)
{
  // Rows of the glyph bitmap lie mPitch bytes apart, which need not equal mWidth. Full coverage is
  // the highest grey level, mNumGrays - 1, so 255 with 256 levels.
  for (int Row = 0; Row < pGlyph->mRows; ++Row)
  {
    for (int Column = 0; Column < pGlyph->mWidth; ++Column)
    {
      if (pGlyph->mpBuffer[Row * pGlyph->mPitch + Column] == pGlyph->mNumGrays - 1)
      {
        return std::make_pair(Row, Column);
      }
    }
  }
  return std::make_pair(-1, -1);
}

TPtr<TFreetypeFont> SFileFont(int Width, int Height, bool AntiAlias)
{
  TPtr<TFontFileSettings> pSettings(new TFontFileSettings());
  pSettings->mFileName.SetValue(TString(kVeraPath));
  pSettings->mSize.SetValue(TPointT<int>(Width, Height));
  pSettings->mAntiAlias.SetValue(AntiAlias);
  return TPtr<TFreetypeFont>(new TFreetypeFont(*pSettings, false));
}

TPtr<TFreetypeFont> SNamedFont(float Width, float Height, float ExtraHorizontalSpacing = 0.0f)
{
  TPtr<TFontSettings> pSettings(new TFontSettings());
  pSettings->mExtraHorizontalSpacing.SetValue(ExtraHorizontalSpacing);
  pSettings->mFamilyName.SetValue(TString("DejaVu Sans"));
  pSettings->mWidth.SetValue(Width);
  pSettings->mHeight.SetValue(Height);
  pSettings->mAntiAlias.SetValue(true);
  return TPtr<TFreetypeFont>(new TFreetypeFont(*pSettings, false));
}

// Handed to the font engine as a function. It has to return the same scale that the surface gets
// in the 200 % case, or fonts and surface would not match.
TFraction STwoHundredPercent()
{
  return TFraction(8, 4);
}

// The font engine of the program, its standard fonts built at the scale of
// the case; a surface of every format, black, at 100 % and 200 %.
class TPixelCopySurfaceTextTest : public ::testing::Test
{
protected:
  // One engine serves the whole suite, so a test that changes its fonts or replaces it affects the
  // tests after it unless the change is undone.
  static void SetUpTestSuite()
  {
    TFontEngine::SInit();
  }

  static void TearDownTestSuite()
  {
    TFontEngine::SExit();
  }

  // ForEachSurface ends with the fonts built for 200 %. The scale function is cleared first and
  // the fonts are built afterwards, so that the next test starts with fonts at the default scale.
  // The engine is looked up with a check because one test destroys it and creates it again.
  void TearDown() override
  {
    gSetFontScaleFactorFunc(nullptr);
    if (TFontEngine* pEngine = TFontEngine::SInstance())
    {
      pEngine->BuildStandardFonts();
    }
  }

  // Pairs the scale of the surface with the function that scales the fonts; both must describe the
  // same factor. A null function stands for unscaled fonts.
  struct TScaleCase
  {
    const char* mName;
    TFraction mScale;
    TFontScaleFactorFunc mFontScale;
  };

  // Runs Body for each pairing of scale and pixel format. The surface size stays the same number
  // of pixels at both scales, so at 200 % it holds half as many logical units each way. The n
  // given to Body is the whole-number scale, 4 / 4 = 1 or 8 / 4 = 2, for turning logical positions
  // into pixels.
  void ForEachSurface(const TPointT<int>& PixelSize,
    const std::function<void(TSurfaceImpl* pSurface, int n)>& Body)
  {
    const TScaleCase kScales[] = { { "100%", TFraction(4, 4), nullptr },
      { "200%", TFraction(8, 4), STwoHundredPercent } };
    for (const TScaleCase& Scale : kScales)
    {
      SCOPED_TRACE(Scale.mName);
      // The function must be in place before the fonts are built, since the scale goes into them
      // at that point.
      gSetFontScaleFactorFunc(Scale.mFontScale);
      TFontEngine::SInstance()->BuildStandardFonts();
      SForEachXFormat(PixelSize, kBlack, [&](TSurfaceImpl* pSurface)
      {
        pSurface->SetScaleFactor(Scale.mScale);
        // The pixel size is used here as a logical size, which is more than enough at 200 %: 80
        // units are 160 pixels, and the clip is trimmed to the surface.
        pSurface->SetClipRect(TRectT<int>(0, 0, PixelSize.X(), PixelSize.Y()));
        Body(pSurface, Scale.mScale.Numerator() / Scale.mScale.Denominator());
      });
    }
  }
};

}  // namespace

TEST_F(TPixelCopySurfaceTextTest, MeasuresAndDrawsWithTheStandardFontOfTheIndex)
{
  ForEachSurface(TPointT<int>(120, 80), [](TSurfaceImpl* pSurface, int n)
  {
    for (int Index = 0; Index < TFontEngine::kNumberOfFonts; ++Index)
    {
      SCOPED_TRACE(Index);
      TFreetypeFont* pFont = static_cast<TFreetypeFont*>(TFontEngine::SInstance()->Font(Index));
      ASSERT_NE(pFont, nullptr);
      const TString Text("Ab");
      // The fonts are built at the interface scale, the surface measures
      // in its own logical units.
      EXPECT_EQ(pSurface->TextWidth(Text, Index), pFont->TextWidth(TFraction(n, 1), Text));
      EXPECT_EQ(pSurface->CharWidth(u'W', Index), pFont->TextWidth(TFraction(n, 1),
        TString("W")));
      // The line height is rounded once, after dividing by the scale: 15 pixels at n = 2 are 7.5
      // and give 8. Text height multiplies the rounded value, so three such lines are 24 high, not
      // 23.
      EXPECT_EQ(pSurface->LineHeight(Index), (int)std::lround((pFont->PixelLineHeight() +
        pFont->ExtraVerticalSpacing()) / (float)n));
      EXPECT_EQ(pSurface->TextHeight(TString("a\nb\nc"), Index), 3 * pSurface->LineHeight(Index));

      pSurface->Fill(kBlack);
      const TPointT<int> End = pSurface->DrawText(TPointT<int>(3, 4), Text, kWhite, Index);
      // DrawText returns the distance moved, not a position, so the start (3, 4) does not appear
      // in it. Advances are summed in pixels, kerning comes in 64ths of a pixel, and the sum is
      // divided by the scale before the fraction is dropped.
      EXPECT_EQ(End.X(), (int)std::trunc((pFont->GlyphAdvance(pFont->GetGlyph(u'A', 0)) +
        pFont->GlyphAdvance(pFont->GetGlyph(u'b', 0)) +
        (float)pFont->Kerning(pFont->FaceForChar(u'b'), u'A', u'b') / 64.0f) / (float)n));
      EXPECT_EQ(End.Y(), 0);
      const TRectT<int> Box = SBounds(SPainted(pSurface));
      EXPECT_GE(Box.Left(), 3 * n);
      EXPECT_GE(Box.Top(), 4 * n);
      EXPECT_GT(Box.Width(), 0);
    }
  });
}

TEST_F(TPixelCopySurfaceTextTest, MissingFontsAndIndicesOutsideTheStandardFontsDoNothing)
{
  SForEachXFormat(TPointT<int>(40, 30), kBlack, [](TSurfaceImpl* pSurface)
  {
    // An index without a font is no error: measures give 0, drawing paints nothing and returns a
    // zero distance, and shortening hands the text back whole although a width of 1 could not hold
    // it.
    for (const int Index : { -1, 5, 1000 })
    {
      EXPECT_EQ(pSurface->TextWidth(TString("abc"), Index), 0);
      EXPECT_EQ(pSurface->CharWidth(u'a', Index), 0);
      EXPECT_EQ(pSurface->TextHeight(TString("abc"), Index), 0);
      EXPECT_EQ(pSurface->LineHeight(Index), 0);
      EXPECT_EQ(pSurface->DrawText(TPointT<int>(2, 2), TString("abc"), kWhite, Index),
        TPointT<int>());
      EXPECT_EQ(pSurface->DrawOrientedText(TPointT<int>(2, 2), TString("abc"), kWhite, 1,
        Index), TPointT<int>());
      EXPECT_TRUE(SPainted(pSurface).empty());
      EXPECT_EQ(gShortenTextAtEnd(TString("abcdef"), 1, Index), TString("abcdef"));
    }
  });

  // Without the engine (no standard fonts) the same holds for every index.
  TSingleton<TFontEngine>::SDestroy();
  SForEachXFormat(TPointT<int>(40, 30), kBlack, [](TSurfaceImpl* pSurface)
  {
    EXPECT_EQ(pSurface->TextWidth(TString("abc"), 0), 0);
    EXPECT_EQ(pSurface->LineHeight(0), 0);
    EXPECT_EQ(pSurface->DrawText(TPointT<int>(2, 2), TString("abc"), kWhite, 0),
      TPointT<int>());
    EXPECT_EQ(pSurface->DrawOrientedText(TPointT<int>(2, 2), TString("abc"), kWhite, 3, 0),
      TPointT<int>());
    EXPECT_TRUE(SPainted(pSurface).empty());
    // With no font to measure by, the width of 1 is ignored and everything from index 2 on comes
    // back.
    EXPECT_EQ(gFitTextFromIndex(TString("abcdef"), 2, 1, 0), TString("cdef"));
  });
  // Later tests and the end of the suite use the shared engine, so it has to exist again before
  // this test ends.
  TSingleton<TFontEngine>::SCreate(TFontEngine::SCreateCounted, TFontEngine::SReleaseCounted);
  ASSERT_NE(TFontEngine::SInstance()->Font(0), nullptr);
}

TEST_F(TPixelCopySurfaceTextTest, TextFittingMeasuresWithTheStandardFontOfTheIndex)
{
  TFont* pFont = TFontEngine::SInstance()->Font(TFontEngine::kBold);
  const TString Text("A rather long text to fit");
  const TString Lines("first line of two\nsecond line");
  // The width of the first words is the limit, so the whole text cannot fit. The last two checks
  // confirm that it really was shortened; otherwise the comparisons between index and font pointer
  // could pass on untouched text.
  const int Width = pFont->TextWidth(TString("A rather"));
  EXPECT_EQ(gFitTextFromIndex(Text, 3, Width, TFontEngine::kBold),
    gFitTextFromIndex(Text, 3, Width, pFont));
  EXPECT_EQ(gShortenTextInMiddle(Text, Width, TFontEngine::kBold),
    gShortenTextInMiddle(Text, Width, pFont));
  EXPECT_EQ(gShortenTextAtEnd(Lines, Width, TFontEngine::kBold, 3),
    gShortenTextAtEnd(Lines, Width, pFont, 3));
  EXPECT_NE(gShortenTextAtEnd(Text, Width, TFontEngine::kBold), Text);
  EXPECT_LT(pFont->TextWidth(gShortenTextAtEnd(Text, Width, TFontEngine::kBold)), Width);
}

TEST_F(TPixelCopySurfaceTextTest, EmptyTextDrawsNothingAndALineFeedStartsTheNextLine)
{
  ForEachSurface(TPointT<int>(80, 80), [](TSurfaceImpl* pSurface, int n)
  {
    TFreetypeFont* pFont = static_cast<TFreetypeFont*>(TFontEngine::SInstance()->Font(0));
    for (const int Outline : { 0, 2 })
    {
      EXPECT_EQ(pFont->DrawText(*pSurface, TPointT<int>(5, 5), TString(), kWhite, Outline,
        1.0f, 1.0f, 0), TPointT<int>());
    }
    EXPECT_EQ(pSurface->DrawText(TPointT<int>(5, 5), TString(), kWhite, 0), TPointT<int>());
    EXPECT_TRUE(SPainted(pSurface).empty());
    EXPECT_EQ(pSurface->TextWidth(TString(), 0), 0);
    // Empty text still counts as one line, and a line feed at the end opens a further line even
    // with nothing after it.
    EXPECT_EQ(pSurface->TextHeight(TString(), 0), pSurface->LineHeight(0));
    EXPECT_EQ(pSurface->TextHeight(TString("a\n"), 0), 2 * pSurface->LineHeight(0));

    pSurface->DrawText(TPointT<int>(4, 2), TString("a"), kWhite, 0);
    const TPixelSet One = SPainted(pSurface);
    ASSERT_FALSE(One.empty());
    pSurface->Fill(kBlack);
    const TPointT<int> End = pSurface->DrawText(TPointT<int>(4, 2), TString("ab\na"), kWhite, 0);
    const int LineStep = (int)std::trunc(pFont->PixelLineHeight() + pFont->ExtraVerticalSpacing());
    // The line feed takes x back to the start, so the end holds only the advance of the last
    // line's "a", while y has moved down by one line step.
    EXPECT_EQ(End, TPointT<int>((int)std::trunc(pFont->GlyphAdvance(pFont->GetGlyph(u'a', 0)) /
      (float)n), (int)std::trunc((float)LineStep / (float)n)));
    // The second line's "a" lies one face line lower at the same x.
    const TPixelSet Painted = SPainted(pSurface);
    // Only the pixels of the second "a" are looked for, since the first line has painted others as
    // well.
    for (const auto& Pixel : SShifted(One, 0, LineStep))
    {
      EXPECT_TRUE(Painted.count(Pixel)) << Pixel.first << "," << Pixel.second;
    }
    EXPECT_EQ(pSurface->TextWidth(TString("ab\na"), 0), pSurface->TextWidth(TString("ab"), 0));
  });
}

TEST_F(TPixelCopySurfaceTextTest, AdvancesAreRoundedOnlyForWholeWidths)
{
  // Hinted advances are whole pixels: a fractional spacing shows the rule.
  const TString Text("iiiiiiii");
  SForEachXFormat(TPointT<int>(200, 30), kBlack, [&](TSurfaceImpl* pSurface)
  {
    for (const float Width : { 11.0f, 11.5f })
    {
      SCOPED_TRACE(Width);
      const TPtr<TFreetypeFont> pFont = SNamedFont(Width, 11.0f, 0.3f);
      const float Advance = pFont->GetGlyph(u'i', 0)->mAdvanceX + 0.3f;
      // With an advance of 3 pixels and the spacing of 0.3, width 11 steps by 3 and eight letters
      // end at 24, while width 11.5 steps by 3.3 and ends at 26.4.
      const float Step = Width == 11.0f ? std::round(Advance) : Advance;
      float x = 0.0f;
      for (int i = 0; i < Text.Size(); ++i)
      {
        // Added step by step, because a float sum need not equal 8 * Step to the last bit and
        // cutting the fraction could turn that into a whole pixel.
        x += Step;
      }
      EXPECT_EQ(pFont->DrawText(*pSurface, TPointT<int>(0, 0), Text, kWhite, 0, 1.0f,
        1.0f).X(), (int)std::trunc(x));
      // The measured width is rounded, whereas the end of drawing is cut: 26.6 would give 27 here
      // and 26 there.
      EXPECT_EQ(pFont->TextWidth(*pSurface, Text), (int)std::lround(x));
    }
  });
}

TEST_F(TPixelCopySurfaceTextTest, OutlinedTextStartsTwoPixelsOutsideThePen)
{
  ForEachSurface(TPointT<int>(80, 80), [](TSurfaceImpl* pSurface, int n)
  {
    TFreetypeFont* pFont = static_cast<TFreetypeFont*>(TFontEngine::SInstance()->Font(0));
    const TFreetypeFont::TCachedGlyph* pOutlined = pFont->GetGlyph(u'o', 2);
    EXPECT_NE(pOutlined, pFont->GetGlyph(u'o', 0));
    EXPECT_EQ(pOutlined->mOutlineWidth, 2);
    const TPointT<int> End = pFont->DrawText(*pSurface, TPointT<int>(10, 10), TString("o"),
      kWhite, 2, 1.0f, 1.0f, 0);
    const TRectT<int> Box = SBounds(SPainted(pSurface));
    // The 2 pixels of the outline are subtracted after scaling the pen, so they stay 2 pixels at
    // 200 %: the box starts at 18 + mLeft there and at 8 + mLeft at 100 %.
    const TRectT<int> Glyph(10 * n - 2 + pOutlined->mLeft, 10 * n - 2 + pOutlined->mTop,
      pOutlined->mWidth, pOutlined->mRows);
    TRectT<int> Inside = Box;
    // If the overlap with the glyph's bitmap is still the whole painted box, nothing was painted
    // outside the bitmap. The painted box may be smaller, as border pixels can have no coverage.
    EXPECT_EQ(Inside.Intersect(Glyph), Box);
    EXPECT_EQ(Box.Left(), Glyph.Left());
    EXPECT_EQ(End, TPointT<int>((int)std::trunc(pFont->GlyphAdvance(pOutlined) / (float)n), 0));
  });
}

TEST_F(TPixelCopySurfaceTextTest, GlyphsWriteOnlyInsideTheClip)
{
  ForEachSurface(TPointT<int>(80, 80), [](TSurfaceImpl* pSurface, int n)
  {
    pSurface->DrawText(TPointT<int>(10, 10), TString("W"), kWhite, 2);
    const TPixelSet Whole = SPainted(pSurface);
    const TRectT<int> Box = SBounds(Whole);
    ASSERT_GT(Box.Width(), 4);

    // Clip to the left half of the glyph (logical clip, pixel edges).
    pSurface->Fill(kBlack);
    // Turns the middle of the glyph into logical units, cutting the fraction. With a box from 21,
    // 12 wide, at n = 2 this gives 27 / 2 = 13, so the clip ends at pixel 26 and the check below
    // has to use Middle * n.
    const int Middle = (Box.Left() + Box.Width() / 2) / n;
    pSurface->SetClipRect(TRectT<int>(0, 0, Middle, 80));
    pSurface->DrawText(TPointT<int>(10, 10), TString("W"), kWhite, 2);
    const TPixelSet Clipped = SPainted(pSurface);
    EXPECT_FALSE(Clipped.empty());
    for (const auto& Pixel : Clipped)
    {
      EXPECT_LT(Pixel.first, Middle * n);
      // A pixel that the unclipped glyph did not paint would mean that clipping had shifted the
      // glyph.
      EXPECT_TRUE(Whole.count(Pixel));
    }

    // Wholly outside: nothing.
    pSurface->Fill(kBlack);
    pSurface->SetClipRect(TRectT<int>(0, 0, 5, 5));
    pSurface->DrawText(TPointT<int>(10, 10), TString("W"), kWhite, 2);
    EXPECT_TRUE(SPainted(pSurface).empty());
  });
}

TEST_F(TPixelCopySurfaceTextTest, FullCoverageIsTheExactColourAndTinyCoverageNothing)
{
  const TPtr<TFreetypeFont> pFont = SFileFont(30, 30, true);
  const TFreetypeFont::TCachedGlyph* pGlyph = pFont->GetGlyph(u'I', 0);
  ASSERT_EQ(pGlyph->mPixelMode, 2);
  // A pixel of the stem at full coverage.
  const std::pair<int, int> Full = SFullCoverage(pGlyph);
  const int Row = Full.first, Column = Full.second;
  // SFullCoverage reports (-1, -1) when no pixel is fully covered, and the position computed from
  // that would be meaningless.
  ASSERT_GE(Row, 0);
  const TColor kColour(200, 120, 40);
  SForEachXFormat(TPointT<int>(60, 60), kBlack, [&](TSurfaceImpl* pSurface)
  {
    pFont->DrawText(*pSurface, TPointT<int>(5, 5), TString("I"), kColour, 0, 1.0f, 1.0f);
    // The bitmap starts at the pen plus mLeft and mTop. The colour must arrive unchanged: a weight
    // of 255 out of 256 would already turn 200 into 199.
    EXPECT_EQ(pSurface->ColorAtPixel(TPointT<int>(5 + pGlyph->mLeft + Column,
      5 + pGlyph->mTop + Row)), SStored(pSurface, kColour));

    pSurface->Fill(kBlack);
    pFont->DrawText(*pSurface, TPointT<int>(5, 5), TString("I"), kWhite, 0, 1e-7f, 1.0f);
    EXPECT_TRUE(SPainted(pSurface).empty());
  });
}

TEST_F(TPixelCopySurfaceTextTest, MaskModeOneWritesThenBlendsUpToTheMaximumMaskOpacity)
{
  const TPtr<TFreetypeFont> pFont = SFileFont(30, 30, true);
  const TFreetypeFont::TCachedGlyph* pGlyph = pFont->GetGlyph(u'I', 0);
  const std::pair<int, int> Full = SFullCoverage(pGlyph);
  const int Row = Full.first, Column = Full.second;
  ASSERT_GE(Row, 0);
  SForEachXFormat(TPointT<int>(60, 60), kBlack, [&](TSurfaceImpl* pSurface)
  {
    // In the seven-argument DrawText the number after the colour is the mask mode. In the
    // eight-argument call of the outline tests the same place holds the outline width.
    pSurface->CreateAlphaMask(0.0f);
    const TPointT<int> Pixel(5 + pGlyph->mLeft + Column, 5 + pGlyph->mTop + Row);
    // Mask opacity 0: the colour unblended, the mask the coverage.
    pFont->DrawText(*pSurface, TPointT<int>(5, 5), TString("I"), kRed, 1, 0.5f, 0.8f);
    // On a pixel that was fully transparent there is nothing to blend with, so it takes pure red
    // although the opacity is 0.5; the 0.5 goes into the mask instead.
    EXPECT_EQ(pSurface->ColorAtPixel(Pixel), SStored(pSurface, kRed));
    EXPECT_NEAR(pSurface->AlphaMask()->OpacityAt(Pixel), 0.5f, 1.0f / 255.0f);
    EXPECT_EQ(pSurface->AlphaMask()->OpacityAt(TPointT<int>(0, 0)), 0.0f);

    // Covered: blended and added up to the maximum.
    pFont->DrawText(*pSurface, TPointT<int>(5, 5), TString("I"), kBlue, 1, 0.5f, 0.8f);
    // The mask is now 0.5, so blue at 0.5 mixes with the red to about 127 each. The mask would
    // reach 0.5 + 0.5 = 1.0 but stops at the maximum of 0.8. The tolerance of 9 leaves room for
    // formats with fewer bits, where 127 may be stored as 120.
    const TColor Blended = pSurface->ColorAtPixel(Pixel);
    EXPECT_NEAR(Blended.Red(), 127, 9);
    EXPECT_NEAR(Blended.Blue(), 127, 9);
    EXPECT_NEAR(pSurface->AlphaMask()->OpacityAt(Pixel), 0.8f, 1.0f / 255.0f);

    // Mode 0 leaves the mask alone.
    pSurface->CreateAlphaMask(0.25f);
    pFont->DrawText(*pSurface, TPointT<int>(5, 5), TString("I"), kRed, 0, 0.5f, 1.0f);
    EXPECT_NEAR(pSurface->AlphaMask()->OpacityAt(Pixel), 0.25f, 1.0f / 255.0f);
  });
}

TEST_F(TPixelCopySurfaceTextTest, FallbackFacesAndTheMissingGlyph)
{
  SForEachXFormat(TPointT<int>(60, 60), kBlack, [&](TSurfaceImpl* pSurface)
  {
    // A new font for each surface format starts without fallback fonts, so exactly one more
    // success message is expected each time.
    const TPtr<TFreetypeFont> pFont = SFileFont(16, 16, true);
    const int Loaded = SLogCount("Fallbackfont was successfully loaded.");
    pFont->DrawText(*pSurface, TPointT<int>(2, 2), TString(u"\u3042"), kWhite, 0, 1.0f, 1.0f);
    EXPECT_GT(SPainted(pSurface).size(), 20u);
    ASSERT_EQ(pFont->FallbackFonts().Size(), 1);
    EXPECT_EQ(SLogCount("Fallbackfont was successfully loaded."), Loaded + 1);

    // No candidate has a non-character: the main face's box, and the next
    // one tries the candidates again.
    const std::string kTrying = "Trying to load Fallbackfont: ";
    pSurface->Fill(kBlack);
    const int Tried = SLogCount(kTrying);
    pFont->DrawText(*pSurface, TPointT<int>(2, 2), TString(u"\uFDD0"), kWhite, 0, 1.0f, 1.0f);
    EXPECT_FALSE(SPainted(pSurface).empty());
    const int AfterFirst = SLogCount(kTrying);
    EXPECT_GT(AfterFirst, Tried);
    pFont->DrawText(*pSurface, TPointT<int>(2, 2), TString(u"\uFDD1"), kWhite, 0, 1.0f, 1.0f);
    // The failed search must not be remembered: if the first character caused 3 attempts, the
    // second causes 3 more. A different character is drawn, so a glyph cached for the first cannot
    // stand in for the search.
    EXPECT_EQ(SLogCount(kTrying), AfterFirst + (AfterFirst - Tried));
  });
}

TEST_F(TPixelCopySurfaceTextTest, AMissingWidthTakesTheHeight)
{
  TPtr<TFontSettings> pSettings(new TFontSettings());
  pSettings->mFamilyName.SetValue(TString("DejaVu Sans"));
  pSettings->mWidth.SetValue(-1.0f);
  pSettings->mHeight.SetValue(14.0f);
  pSettings->mAntiAlias.SetValue(true);
  const TPtr<TFreetypeFont> pOneSided(new TFreetypeFont(*pSettings, false));
  EXPECT_EQ(pOneSided->Width(), 14.0f);
  EXPECT_EQ(pOneSided->Height(), 14.0f);
  // The same family at 14 x 14, stated outright, serves as the reference: taking over the height
  // must give the same pixels, not just the same numbers.
  const TPtr<TFreetypeFont> pSquare = SNamedFont(14.0f, 14.0f);
  SForEachXFormat(TPointT<int>(60, 40), kBlack, [&](TSurfaceImpl* pSurface)
  {
    pOneSided->DrawText(*pSurface, TPointT<int>(2, 2), TString("Ag"), kWhite, 0, 1.0f, 1.0f);
    const TPixelSet OneSided = SPainted(pSurface);
    pSurface->Fill(kBlack);
    pSquare->DrawText(*pSurface, TPointT<int>(2, 2), TString("Ag"), kWhite, 0, 1.0f, 1.0f);
    EXPECT_EQ(OneSided, SPainted(pSurface));
  });
}

TEST_F(TPixelCopySurfaceTextTest, TwoToneWithThresholdZeroPaintsTheGlyphBox)
{
  const TPtr<TFreetypeFont> pFont = SFileFont(20, 20, true);
  const TFreetypeFont::TCachedGlyph* pGlyph = pFont->GetGlyph(u'o', 0);
  // A first threshold of 0 lets even pixels without coverage through, so the whole bitmap box is
  // painted and not just the letter. The test leaves open which pixel gets which colour; both must
  // occur, and together they must fill the box, 110 pixels for one of 10 x 11.
  const float kThresholds[2] = { 0.0f, 0.5f };
  SForEachXFormat(TPointT<int>(60, 60), kBlack, [&](TSurfaceImpl* pSurface)
  {
    pFont->DrawTwoToneText(*pSurface, TPointT<int>(5, 5), TString("o"), kWhite, kRed, 1.0f,
      kThresholds);
    const TRectT<int> Box(5 + pGlyph->mLeft, 5 + pGlyph->mTop, pGlyph->mWidth, pGlyph->mRows);
    int First = 0, Second = 0;
    for (int y = 0; y < 60; ++y)
    {
      for (int x = 0; x < 60; ++x)
      {
        const TColor Color = pSurface->ColorAtPixel(TPointT<int>(x, y));
        const bool Inside = x >= Box.Left() && x < Box.Right() && y >= Box.Top() &&
          y < Box.Bottom();
        if (!Inside)
        {
          EXPECT_EQ(Color, kBlack) << x << "," << y;
        }
        else
        {
          First += Color == SStored(pSurface, kWhite) ? 1 : 0;
          Second += Color == SStored(pSurface, kRed) ? 1 : 0;
        }
      }
    }
    EXPECT_GT(First, 0);
    EXPECT_GT(Second, 0);
    EXPECT_EQ(First + Second, Box.Width() * Box.Height());
  });
}

TEST_F(TPixelCopySurfaceTextTest, TurnsAndMirrorsAnL)
{
  ForEachSurface(TPointT<int>(100, 100), [](TSurfaceImpl* pSurface, int n)
  {
    TFreetypeFont* pFont = static_cast<TFreetypeFont*>(TFontEngine::SInstance()->Font(0));
    const TFreetypeFont::TCachedGlyph* pGlyph = pFont->GetGlyph(u'L', 0);
    const int LineHeight = (int)std::trunc(pFont->PixelLineHeight());
    const int Advance = (int)std::lround(pGlyph->mAdvanceX + pFont->ExtraHorizontalSpacing());
    const TPointT<int> Pen(15 * n, 15 * n);

    pSurface->DrawOrientedText(TPointT<int>(15, 15), TString("L"), kWhite, 0, 0);
    // The upright letter is the model: its pixels are moved by hand below and compared with what
    // the turned drawing paints.
    const TPixelSet Upright = SPainted(pSurface);
    ASSERT_FALSE(Upright.empty());

    for (int Orientation = 1; Orientation <= 3; ++Orientation)
    {
      SCOPED_TRACE(Orientation);
      TPixelSet Expected;
      for (const auto& Pixel : Upright)
      {
        // Taking off the pen and the bearings leaves k and r, the column and row inside the glyph
        // bitmap.
        const int k = Pixel.first - Pen.X() - pGlyph->mLeft;
        const int r = Pixel.second - Pen.Y() - pGlyph->mTop;
        switch (Orientation)
        {
        // A quarter turn clockwise: columns run down and rows run left from the line height. With
        // LineHeight 12, mTop 3, mLeft 1, k 2 and r 4 the pixel lies 5 right of the pen and 3
        // below it.
        case 1:
          Expected.insert(std::make_pair(Pen.X() + LineHeight - pGlyph->mTop - r,
            Pen.Y() + pGlyph->mLeft + k));
          break;
        // Mirrored left to right within the advance, with the height unchanged: Advance 8, mLeft 1
        // and k 2 give 5 right of the pen.
        case 2:
          Expected.insert(std::make_pair(Pen.X() + Advance - pGlyph->mLeft - k,
            Pen.Y() + pGlyph->mTop + r));
          break;
        // A quarter turn counter-clockwise: rows run right and columns run up, starting one
        // advance below the pen.
        default:
          Expected.insert(std::make_pair(Pen.X() + pGlyph->mTop + r,
            Pen.Y() + Advance - pGlyph->mLeft - k));
          break;
        }
      }
      pSurface->Fill(kBlack);
      const TPointT<int> End = pSurface->DrawOrientedText(TPointT<int>(15, 15), TString("L"),
        kWhite, Orientation, 0);
      EXPECT_EQ(SPainted(pSurface), Expected);
      const int Along = (int)std::trunc(pFont->GlyphAdvance(pGlyph) / (float)n);
      // For both quarter turns the advance comes back as a positive y, even for 3, where the
      // letter reads upwards.
      EXPECT_EQ(End, Orientation == 2 ? TPointT<int>(Along, 0) : TPointT<int>(0, Along));
    }
  });
}

// -- Export -------------------------------------------------------------------

namespace {

// An image file read back with FreeImage.
class TLoadedImage
{
public:
  // The type is found from the file's contents, not from its name, so files without an extension
  // load as well. Loading can fail, so IsValid has to be checked before a pixel is read.
  explicit TLoadedImage(const std::string& Path)
    : mpBitmap(FreeImage_Load(FreeImage_GetFileType(Path.c_str()), Path.c_str()))
  {
  }
  ~TLoadedImage()
  {
    if (mpBitmap)
    {
      FreeImage_Unload(mpBitmap);
    }
  }
  // The destructor unloads the bitmap, so a copy would unload the same one a second time.
  TLoadedImage(const TLoadedImage&) = delete;
  TLoadedImage& operator=(const TLoadedImage&) = delete;

  bool IsValid() const { return mpBitmap != nullptr; }
  int Width() const { return (int)FreeImage_GetWidth(mpBitmap); }
  int Height() const { return (int)FreeImage_GetHeight(mpBitmap); }
  int Bpp() const { return (int)FreeImage_GetBPP(mpBitmap); }
  // Top-down coordinates.
  RGBQUAD Pixel(int X, int Y) const
  {
    RGBQUAD Quad {};
    // FreeImage counts rows from the bottom: in an image 7 high, y = 0 is row 6.
    const unsigned Row = (unsigned)(Height() - 1 - Y);
    BYTE Index = 0;
    // In an 8-bit image a pixel is an index into the palette, and FreeImage_GetPixelColor does not
    // serve such images, so the colour is looked up here.
    if (Bpp() == 8 && FreeImage_GetPixelIndex(mpBitmap, (unsigned)X, Row, &Index))
    {
      return FreeImage_GetPalette(mpBitmap)[Index];
    }
    FreeImage_GetPixelColor(mpBitmap, (unsigned)X, Row, &Quad);
    return Quad;
  }

private:
  FIBITMAP* mpBitmap;
};

// Distinct colours per pixel, as the format stores them.
void SFillPattern(TPixelCopySurface* pSurface)
{
  // The channels stay in range up to x = 12 and y = 10, where red and green reach 240. SetPixel
  // takes logical coordinates, so the pattern has to be drawn before the scale is changed.
  for (int y = 0; y < pSurface->Size().Y(); ++y)
  {
    for (int x = 0; x < pSurface->Size().X(); ++x)
    {
      pSurface->SetPixel(TPointT<int>(x, y), TColor(x * 20, y * 24, 255 - x * 10), 1.0f);
    }
  }
}

// The image shows the surface's pixels from (Left, Top) on.
void SExpectSurfacePixels(const TLoadedImage& Image, const TPixelCopySurface* pSurface,
  int Left, int Top)
{
  // The loops run over the image, so an image that is too small would pass; callers for which the
  // size matters check it themselves.
  for (int y = 0; y < Image.Height(); ++y)
  {
    for (int x = 0; x < Image.Width(); ++x)
    {
      const TColor Color = pSurface->ColorAtPixel(TPointT<int>(Left + x, Top + y));
      const RGBQUAD Quad = Image.Pixel(x, y);
      EXPECT_EQ(TColor(Quad.rgbRed, Quad.rgbGreen, Quad.rgbBlue), Color) << x << "," << y;
    }
  }
}

// A fresh folder in the run's temporary folder.
std::string SExportFolder()
{
  // The process id keeps parallel runs apart and the counter keeps calls within a run apart, so no
  // test reads a file left by another.
  static int sCounter = 0;
  const std::string Folder = SUtf8(gTempDir().Path()) + "MorvexSurfaceExport-" +
    std::to_string(::getpid()) + "-" + std::to_string(++sCounter);
  std::filesystem::create_directories(Folder);
  return Folder;
}

class TPixelCopySurfaceExportTest : public ::testing::Test
{
};

}  // namespace

TEST_F(TPixelCopySurfaceExportTest, SavesMaskedSurfacesAsBmpWithTheMaskAsAlpha)
{
  SForEachXFormat(TPointT<int>(9, 7), kBlack, [](TSurfaceImpl* pSurface)
  {
    const std::string Folder = SExportFolder();
    SFillPattern(pSurface);
    pSurface->CreateAlphaMask(1.0f);
    pSurface->AlphaMask()->SetOpacityAt(TPointT<int>(2, 1), 0.5f);
    pSurface->AlphaMask()->SetOpacityAt(TPointT<int>(8, 6), 0.0f);
    // The value 7, cast to the format type, has to produce the same BMP file as kBmp.
    for (const int Format : { (int)TSurface::kBmp, 7 })
    {
      const std::string Path = Folder + "/masked-" + std::to_string(Format) + ".bmp";
      pSurface->SaveToFile(TString(Path.c_str()), (TSurface::TImageFileFormat)Format);
      const TLoadedImage Image(Path);
      ASSERT_TRUE(Image.IsValid()) << Format;
      EXPECT_EQ(FreeImage_GetFileType(Path.c_str()), FIF_BMP);
      EXPECT_EQ(Image.Bpp(), 32);
      EXPECT_EQ(Image.Width(), 9);
      EXPECT_EQ(Image.Height(), 7);
      // Colours are compared at each pixel, including (8, 6) with alpha 0: the mask goes into the
      // alpha channel and must not darken the colour.
      SExpectSurfacePixels(Image, pSurface, 0, 0);
      EXPECT_EQ(Image.Pixel(0, 0).rgbReserved, 255);
      EXPECT_NEAR(Image.Pixel(2, 1).rgbReserved, 127, 1);
      EXPECT_EQ(Image.Pixel(8, 6).rgbReserved, 0);
    }
    EXPECT_FALSE(pSurface->ArePixelsLocked());

    // JPEG has no alpha: the masked surface saves at 24 bits.
    const std::string Jpeg = Folder + "/masked.jpg";
    pSurface->SaveToFile(TString(Jpeg.c_str()), TSurface::kJpeg);
    const TLoadedImage Image(Jpeg);
    ASSERT_TRUE(Image.IsValid());
    EXPECT_EQ(FreeImage_GetFileType(Jpeg.c_str()), FIF_JPEG);
    // Size and depth are checked but not the pixels, since JPEG compression changes colours.
    EXPECT_EQ(Image.Bpp(), 24);
    EXPECT_EQ(Image.Width(), 9);
  });
}

TEST_F(TPixelCopySurfaceExportTest, SavesTheInsideOfARectanglePastTheEdge)
{
  SForEachXFormat(TPointT<int>(10, 8), kBlack, [](TSurfaceImpl* pSurface)
  {
    const std::string Path = SExportFolder() + "/part.png";
    SFillPattern(pSurface);
    // The rectangle reaches to x 16 and y 14 on a 10 x 8 surface, so the part that is saved is 4 x
    // 4.
    pSurface->SaveRectToFile(TString(Path.c_str()), TRectT<int>(6, 4, 10, 10), TSurface::kPng);
    {
      const TLoadedImage Image(Path);
      ASSERT_TRUE(Image.IsValid());
      EXPECT_EQ(Image.Width(), 4);
      EXPECT_EQ(Image.Height(), 4);
      EXPECT_EQ(Image.Bpp(), 24);
      SExpectSurfacePixels(Image, pSurface, 6, 4);
    }

    // At 200 % the rectangle is logical.
    pSurface->SetScaleFactor(TFraction(8, 4));
    // In pixels this is (2, 2, 40, 4), cut at the right edge to a width of 8. The comparison
    // therefore starts at pixel (2, 2), not at the logical (1, 1).
    pSurface->SaveRectToFile(TString(Path.c_str()), TRectT<int>(1, 1, 20, 2), TSurface::kPng);
    const TLoadedImage Scaled(Path);
    ASSERT_TRUE(Scaled.IsValid());
    EXPECT_EQ(Scaled.Width(), 8);
    EXPECT_EQ(Scaled.Height(), 4);
    SExpectSurfacePixels(Scaled, pSurface, 2, 2);
  });
}

TEST_F(TPixelCopySurfaceExportTest, TiffAndPngKeepThePixels)
{
  SForEachXFormat(TPointT<int>(12, 10), kBlack, [](TSurfaceImpl* pSurface)
  {
    const std::string Folder = SExportFolder();
    SFillPattern(pSurface);
    const std::pair<TSurface::TImageFileFormat, FREE_IMAGE_FORMAT> kCases[] = {
      { TSurface::kTiff, FIF_TIFF }, { TSurface::kPng, FIF_PNG } };
    for (const auto& Case : kCases)
    {
      // The path has no extension, so the format has to come from the argument alone.
      const std::string Path = Folder + "/image-" + std::to_string((int)Case.first);
      pSurface->SaveToFile(TString(Path.c_str()), Case.first);
      const TLoadedImage Image(Path);
      ASSERT_TRUE(Image.IsValid()) << Case.first;
      EXPECT_EQ(FreeImage_GetFileType(Path.c_str()), Case.second);
      EXPECT_EQ(Image.Bpp(), 24);
      SExpectSurfacePixels(Image, pSurface, 0, 0);
    }
  });
}

TEST_F(TPixelCopySurfaceExportTest, PalettePngAndAFailedSaveThatUnlocks)
{
  SForEachXFormat(TPointT<int>(12, 10), kBlack, [](TSurfaceImpl* pSurface)
  {
    const std::string Folder = SExportFolder();
    pSurface->Fill(TColor(40, 80, 160));
    const std::string Palette = Folder + "/palette.png";
    pSurface->SaveToFile(TString(Palette.c_str()), TSurface::kPngPalette);
    const TLoadedImage Image(Palette);
    ASSERT_TRUE(Image.IsValid());
    EXPECT_EQ(Image.Bpp(), 8);
    const RGBQUAD Quad = Image.Pixel(5, 5);
    const TColor Stored = pSurface->ColorAtPixel(TPointT<int>(5, 5));
    EXPECT_NEAR(Quad.rgbRed, Stored.Red(), 8);
    EXPECT_NEAR(Quad.rgbGreen, Stored.Green(), 8);
    EXPECT_NEAR(Quad.rgbBlue, Stored.Blue(), 8);

    std::string Message;
    try
    {
      // The folder does not exist, so saving throws. Message stays empty if nothing is thrown,
      // which makes the comparison fail in that case too, and the surface must be unlocked
      // although the save was abandoned.
      pSurface->SaveToFile(TString((Folder + "/no/folder/x.bmp").c_str()), TSurface::kBmp);
    }
    catch (const TReadableException& Exception)
    {
      Message = SUtf8(Exception.Message());
    }
    EXPECT_EQ(Message, "Failed to save a bitmap.");
    EXPECT_FALSE(pSurface->ArePixelsLocked());
  });
}
