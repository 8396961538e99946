/*
 * Builds real fonts from files and installed families and compares their text measurements with
 * the glyphs GetGlyph returns, so most expectations need no fixed font metrics. The helpers fill a
 * settings object and pass it to the font's constructor; a failed load comes back as an exception
 * whose message can be compared. Two things outlast a single test. The scale factor function is
 * process-wide, so the test that swaps it puts the old one back. The log keeps growing, so its
 * lines are counted before and after a step and only the difference is judged.
 */
#include "Framework/Graphics/Test/GraphicsTestSupport.h"

#include "Framework/CoreTypes/Source/Exception.h"
#include "Framework/CoreTypes/Source/FolderLocations.h"
#include "Framework/Graphics/Source/FontSettings.h"
#include "Framework/Graphics/Source/FreetypeFont.h"

#include <cmath>
#include <filesystem>

#include <unistd.h>

using namespace GraphicsTest;
namespace fs = std::filesystem;

namespace
{
  // Throws TReadableException when the file is missing or unreadable, which SLoadError depends on.
  // A side of -1 is passed on unchanged and leaves the font to take it from the other side.
  TPtr<TFreetypeFont> SFileFont(const std::string& Path, int Width, int Height,
    bool AntiAlias = false, bool UsesUiScaleFactor = false)
  {
    TPtr<TFontFileSettings> pSettings(new TFontFileSettings());
    pSettings->mFileName.SetValue(SText(Path));
    pSettings->mSize.SetValue(TPointT<int>(Width, Height));
    pSettings->mAntiAlias.SetValue(AntiAlias);
    return TPtr<TFreetypeFont>(new TFreetypeFont(*pSettings, UsesUiScaleFactor));
  }

  TPtr<TFreetypeFont> SNamedFont(const char* pFamily, float Width, float Height)
  {
    TPtr<TFontSettings> pSettings(new TFontSettings());
    pSettings->mFamilyName.SetValue(TString(pFamily));
    pSettings->mWidth.SetValue(Width);
    pSettings->mHeight.SetValue(Height);
    return TPtr<TFreetypeFont>(new TFreetypeFont(*pSettings, false));
  }

  // Loads a font only to see it fail and drops the result at once. An empty return means that no
  // error came up, so comparing with an expected message also catches a load that wrongly
  // succeeds. Exceptions of other types pass through and fail the test.
  std::string SLoadError(const std::string& Path)
  {
    try
    {
      SFileFont(Path, 10, 10);
    }
    catch (const TReadableException& Exception)
    {
      return SUtf8(Exception.Message());
    }
    return "";
  }

  // A plain function, because the font code is given a function pointer to ask for the scale. 8 /
  // 4 is 200 % counted in quarters.
  TFraction STwoHundredPercent()
  {
    return TFraction(8, 4);
  }

  const char16_t kHiragana = u'\u3042';     // in VL Gothic, not in Vera
  const char16_t kNonCharacter = u'\uFDD0'; // in no font
}

TEST(TFreetypeFontTest, MeasuresLinesAndEmptyTexts)
{
  const TPtr<TFreetypeFont> pFont = SFileFont(kVeraPath, 11, 11);
  ASSERT_GT(pFont->PixelLineHeight(), 10.0f);
  EXPECT_EQ(pFont->Width(), 11.0f);
  EXPECT_EQ(pFont->Height(), 11.0f);
  EXPECT_FALSE(pFont->UsesUiScaleFactor());

  const int LineHeight = pFont->LineHeight();
  // This font does not follow the UI scale, so the logical line height is just the pixel height
  // rounded to the nearest integer.
  EXPECT_EQ(LineHeight, (int)std::lround(pFont->PixelLineHeight()));

  EXPECT_EQ(pFont->TextWidth(TString()), 0);
  // An empty text has no width but still takes up one line.
  EXPECT_EQ(pFont->TextHeight(TString()), LineHeight);
  // A trailing break opens another, empty line, so one break gives two lines.
  EXPECT_EQ(pFont->TextHeight(TString("a\n")), 2 * LineHeight);
  // "\r\n" is one break and a lone "\r" is another: a, b and c make three lines, not four.
  EXPECT_EQ(pFont->TextHeight(TString("a\r\nb\rc")), 3 * LineHeight);

  // The widest line counts.
  EXPECT_EQ(pFont->TextWidth(TString("ab\nabcd")), pFont->TextWidth(TString("abcd")));
  EXPECT_EQ(pFont->TextWidth(TString("abcd\nab")), pFont->TextWidth(TString("abcd")));
  EXPECT_GT(pFont->TextWidth(TString("abcd")), pFont->TextWidth(TString("ab")));

  const TFreetypeFont::TCachedGlyph* pGlyph = pFont->GetGlyph(u'm', 0);
  EXPECT_EQ(pFont->CharWidth(u'm'), (int)std::lround(pGlyph->mAdvanceX));
}

TEST(TFreetypeFontTest, RoundsAdvancesOnlyForWholeWidths)
{
  // Hinted advances are whole pixels: a fractional spacing shows the rule.
  const TString Text("iiiiiiiiii");
  for (const float Width : { 11.0f, 11.5f })
  {
    TPtr<TFontSettings> pSettings(new TFontSettings());
    pSettings->mWidth.SetValue(Width);
    pSettings->mHeight.SetValue(Width);
    pSettings->mExtraHorizontalSpacing.SetValue(0.3f);
    const TPtr<TFreetypeFont> pFont(new TFreetypeFont(*pSettings, false));

    const TFreetypeFont::TCachedGlyph* pGlyph = pFont->GetGlyph(u'i', 0);
    // The spacing is added before any rounding. With a hinted advance of 3 the sum is 3.3: at
    // width 11 it becomes 3 and ten glyphs measure 30, at width 11.5 it stays 3.3 and ten measure
    // 33.
    const float Advance = pGlyph->mAdvanceX + 0.3f;
    const bool Whole = Width == 11.0f;
    EXPECT_EQ(pFont->GlyphAdvance(pGlyph), Whole ? std::round(Advance) : Advance) << Width;
    EXPECT_EQ(pFont->TextWidth(Text),
      (int)std::lround(10 * (Whole ? std::round(Advance) : Advance))) << Width;
    // A single character is rounded for both widths, since CharWidth returns an integer.
    EXPECT_EQ(pFont->CharWidth(u'i'), (int)std::lround(Advance)) << Width;
  }
}

TEST(TFreetypeFontTest, MeasuresNegativeSpacingLeftOfTheStart)
{
  TPtr<TFontSettings> pSettings(new TFontSettings());
  // 30 pixels to the left outweigh the advance of an "i" at the default size, so the pen ends left
  // of where it began. The width has to come out negative and must not be clamped to 0.
  pSettings->mExtraHorizontalSpacing.SetValue(-30.0f);
  const TPtr<TFreetypeFont> pFont(new TFreetypeFont(*pSettings, false));
  EXPECT_LT(pFont->TextWidth(TString("ii")), 0);
}

TEST(TFreetypeFontTest, KernsPairsWhenTheFaceHasKerning)
{
  const TPtr<TFreetypeFont> pFont = SNamedFont("DejaVu Sans", 40, 40);
  const TFreetypeFont::TCachedGlyph* pA = pFont->GetGlyph(u'A', 0);
  // Without kerning data in the face the sum below would prove nothing, so the test stops here.
  ASSERT_TRUE(FT_HAS_KERNING(pA->mpFace));
  const long Kerning = pFont->Kerning(pA->mpFace, u'A', u'V');
  ASSERT_LT(Kerning, 0);
  // Kerning is in 1/64 pixel. Adding 32 before the shift rounds to the nearest pixel, for negative
  // values too: -150 becomes -118, and -118 >> 6 is -2.
  EXPECT_EQ(pFont->TextWidth(TString("AV")),
    pFont->TextWidth(TString("A")) + pFont->TextWidth(TString("V")) + ((Kerning + 32) >> 6));
}

TEST(TFreetypeFontTest, CachesGlyphsPerOutlineWidth)
{
  const TPtr<TFreetypeFont> pFont = SFileFont(kVeraPath, 20, 20, true);
  TFreetypeFont::TCachedGlyph* pPlain = pFont->GetGlyph(u'o', 0);
  TFreetypeFont::TCachedGlyph* pOutlined = pFont->GetGlyph(u'o', 2);
  EXPECT_NE(pPlain, pOutlined);
  // The outline width is part of the cache key. Asking again must return the same pointer, and
  // adding the outlined glyph must not have moved the plain one, which is still read below.
  EXPECT_EQ(pFont->GetGlyph(u'o', 0), pPlain);
  EXPECT_EQ(pFont->GetGlyph(u'o', 2), pOutlined);

  EXPECT_EQ(pPlain->mOutlineWidth, 0);
  EXPECT_EQ(pOutlined->mOutlineWidth, 2);
  // FreeType's FT_PIXEL_MODE_GRAY, one byte per pixel, as opposed to the one-bit mode used without
  // anti-aliasing.
  EXPECT_EQ(pPlain->mPixelMode, 2);
  EXPECT_EQ(pPlain->mNumGrays, 256);
  // The stroke adds 2 pixels on every side.
  EXPECT_NEAR(pOutlined->mWidth, pPlain->mWidth + 4, 1);
  EXPECT_NEAR(pOutlined->mRows, pPlain->mRows + 4, 1);
  EXPECT_EQ(pOutlined->mBaseline, pPlain->mBaseline + 2);
  // The outline does not widen the advance, so outlined text is spaced like plain text.
  EXPECT_EQ(pOutlined->mAdvanceX, pPlain->mAdvanceX);
  EXPECT_NEAR(pOutlined->mLeft, pPlain->mLeft, 1);
  ASSERT_NE(pPlain->mpBuffer, nullptr);

  // The baseline lies below the glyph's top, the bitmap ends at it ('o' has
  // no descender).
  EXPECT_LT(pPlain->mTop, pPlain->mBaseline);
  EXPECT_NEAR(pPlain->mTop + pPlain->mRows, pPlain->mBaseline, 1);
}

TEST(TFreetypeFontTest, RendersOneBitGlyphsWithoutAntiAliasing)
{
  const TPtr<TFreetypeFont> pFont = SFileFont(kVeraPath, 11, 11, false);
  const TFreetypeFont::TCachedGlyph* pGlyph = pFont->GetGlyph(u'L', 0);
  EXPECT_EQ(pGlyph->mPixelMode, 1);
  // Guards the row arithmetic below, which needs at least one row.
  ASSERT_GT(pGlyph->mRows, 5);
  ASSERT_NE(pGlyph->mpBuffer, nullptr);
  // The foot of the "L" is a full row; its stem the first column.
  const unsigned char* pLastRow = pGlyph->mpBuffer + (pGlyph->mRows - 1) * pGlyph->mPitch;
  for (int x = 0; x < pGlyph->mWidth; ++x)
  {
    // Eight pixels share a byte, the leftmost in the highest bit: x = 10 is byte 1 with mask 0x80
    // >> 2, which is 0x20.
    EXPECT_TRUE(pLastRow[x / 8] & (0x80 >> (x % 8))) << x;
  }
  for (int y = 0; y < pGlyph->mRows; ++y)
  {
    // Rows lie mPitch bytes apart, which can be more than the width needs because of padding.
    EXPECT_TRUE(pGlyph->mpBuffer[y * pGlyph->mPitch] & 0x80) << y;
  }

  // A space advances.
  EXPECT_GT(pFont->GetGlyph(u' ', 0)->mAdvanceX, 0.0f);
}

TEST(TFreetypeFontTest, SizesFromTheOtherSideAndTheScaleFactor)
{
  const TPtr<TFreetypeFont> pSquare = SFileFont(kVeraPath, -1, 14);
  EXPECT_EQ(pSquare->Width(), 14.0f);
  EXPECT_EQ(pSquare->Height(), 14.0f);
  const TPtr<TFreetypeFont> pOther = SFileFont(kVeraPath, 14, -1);
  EXPECT_EQ(pOther->Height(), 14.0f);

  // At 200 % a font that follows the scale has twice the pixels and
  // measures the same in logical units; one that does not keeps its pixels.
  const TPtr<TFreetypeFont> pNormal = SFileFont(kVeraPath, 12, 12, false, true);
  // Taken while the normal scale is still in force, as the reference for the fonts created under
  // 200 %.
  const int NormalLineHeight = pNormal->LineHeight();
  const int NormalWidth = pNormal->TextWidth(TString("Morvex"));

  // The setter returns the function it replaces. The checks up to the restoring call are EXPECTs,
  // which carry on after a failure, so a failed one does not leave 200 % behind for later tests.
  const TFontScaleFactorFunc pPrevious = gSetFontScaleFactorFunc(STwoHundredPercent);
  const TPtr<TFreetypeFont> pDouble = SFileFont(kVeraPath, 12, 12, false, true);
  const TPtr<TFreetypeFont> pFixed = SFileFont(kVeraPath, 12, 12, false, false);
  // The tolerances allow for metrics being rounded at each pixel size: 24 pixels need not measure
  // exactly twice as much as 12.
  EXPECT_NEAR(pDouble->PixelLineHeight(), 2 * pNormal->PixelLineHeight(), 1.0f);
  EXPECT_EQ(pFixed->PixelLineHeight(), pNormal->PixelLineHeight());
  EXPECT_NEAR(pDouble->LineHeight(), NormalLineHeight, 1);
  EXPECT_NEAR(pDouble->TextWidth(TString("Morvex")), NormalWidth, 2);
  EXPECT_EQ(pFixed->LineHeight(), NormalLineHeight);
  // The requested size is reported, not the 24 pixels actually rendered.
  EXPECT_EQ(pDouble->Width(), 12.0f);
  gSetFontScaleFactorFunc(pPrevious);

  // A surface's scale is given directly.
  EXPECT_EQ(pFixed->LineHeight(TFraction(8, 4)),
    (int)std::lround(pFixed->PixelLineHeight() / 2));
}

TEST(TFreetypeFontTest, FindsRelativeFilesUnderTheSkinFolder)
{
  TDirectory Fonts = gApplicationResourceDir();
  Fonts.Descend("Skin");
  Fonts.Descend("Fonts");
  const std::string Folder = SUtf8(Fonts.Path());
  fs::create_directories(Folder);
  // The process id keeps test programs running at the same time from removing each other's copy.
  const std::string Name = "Vera-" + std::to_string(::getpid()) + ".ttf";
  fs::copy_file(kVeraPath, Folder + Name, fs::copy_options::overwrite_existing);

  // The backslash has to work as a folder separator here, as the slash does further down.
  const TPtr<TFreetypeFont> pFont = SFileFont("Fonts\\" + Name, 10, 10);
  EXPECT_GT(pFont->TextWidth(TString("Vera")), 0);

  // The message names the resolved path, which shows where a relative name was looked for.
  EXPECT_EQ(SLoadError("Fonts/Missing.ttf"),
    "The font file '" + SUtf8(gApplicationResourceDir().Path()) +
    "Skin/Fonts/Missing.ttf' does not exist.");
  fs::remove(Folder + Name);
}

TEST(TFreetypeFontTest, ReportsFilesFreeTypeCannotRead)
{
  const std::string Folder = SNewFolder("fonts");
  SWriteFile(Folder + "/Broken.ttf", "no font in here");
  // This file exists, so it passes the existence check and fails only in FreeType. The missing one
  // below is stopped earlier, with a different message.
  EXPECT_EQ(SLoadError(Folder + "/Broken.ttf"),
    "Failed to initialize the font file: '" + Folder + "/Broken.ttf' (Error: unknown file format)!");
  EXPECT_EQ(SLoadError(Folder + "/Missing.ttf"),
    "The font file '" + Folder + "/Missing.ttf' does not exist.");
}

TEST(TFreetypeFontTest, TakesMissingCharactersFromFallbackFacesOfTheirOwn)
{
  const TPtr<TFreetypeFont> pFont = SFileFont(kVeraPath, 13, 13);
  FT_Face pMain = pFont->GetGlyph(u'a', 0)->mpFace;
  // Earlier tests may have logged the same lines, so only the increase counts.
  const int Tried = SLogCount("Trying to load Fallbackfont: 'VL Gothic' (PS-Name: 'VL-Gothic-Regular')...");
  const int Loaded = SLogCount("Fallbackfont was successfully loaded.");

  const TFreetypeFont::TCachedGlyph* pGlyph = pFont->GetGlyph(kHiragana, 0);
  ASSERT_EQ(pFont->FallbackFonts().Size(), 1);
  const TFreetypeFont::TFallbackFont* pFallback = pFont->FallbackFonts()[0].Object();
  EXPECT_EQ(pFallback->mFontInfo.mPostScriptName, TString("VL-Gothic-Regular"));
  // A glyph remembers the face it was rendered from, which tells a fallback glyph from one of the
  // font's own.
  EXPECT_EQ(pGlyph->mpFace, pFallback->mpFace);
  EXPECT_NE(pGlyph->mpFace, pMain);
  EXPECT_GT(pGlyph->mRows, 0);
  EXPECT_EQ(SLogCount("Trying to load Fallbackfont: 'VL Gothic' (PS-Name: 'VL-Gothic-Regular')..."),
    Tried + 1);
  EXPECT_EQ(SLogCount("Fallbackfont was successfully loaded."), Loaded + 1);

  // The font's own face and fields are untouched, and later glyphs find the
  // loaded fallback face again without loading.
  EXPECT_EQ(pFont->FaceForChar(u'b'), pMain);
  EXPECT_EQ(pFont->Width(), 13.0f);
  // A different character, so the glyph cache cannot answer and the face itself has to be found
  // again.
  EXPECT_EQ(pFont->GetGlyph(u'\u3044', 0)->mpFace, pFallback->mpFace);
  EXPECT_EQ(pFont->FallbackFonts().Size(), 1);
  EXPECT_EQ(SLogCount("Fallbackfont was successfully loaded."), Loaded + 1);
  EXPECT_GT(pFont->TextWidth(TString(u"a\u3042")), pFont->TextWidth(TString("a")));
}

TEST(TFreetypeFontTest, DrawsTheMissingGlyphWhenNoCandidateHasTheCharacter)
{
  const TPtr<TFreetypeFont> pFont = SFileFont(kVeraPath, 13, 13);
  const std::string kSkipped =
    "Fallbackfont was successfully loaded, but can not handle the requested character(s). Skipping...";
  const int Skipped = SLogCount(kSkipped);

  const TFreetypeFont::TCachedGlyph* pGlyph = pFont->GetGlyph(kNonCharacter, 0);
  // With no candidate left, the font's own face supplies the glyph.
  EXPECT_EQ(pGlyph->mpFace, pFont->FaceForChar(u'a'));
  EXPECT_GT(pGlyph->mRows, 0) << "the missing-glyph box";
  // Candidates that lack the character are not kept, unlike the one that served in the test above.
  EXPECT_TRUE(pFont->FallbackFonts().IsEmpty());
  const int AfterFirst = SLogCount(kSkipped);
  EXPECT_GT(AfterFirst, Skipped);

  // The next missing character tries the candidates again; the cached one
  // does not.
  pFont->GetGlyph(kNonCharacter, 0);
  EXPECT_EQ(SLogCount(kSkipped), AfterFirst);
  pFont->GetGlyph(u'\uFDD1', 0);
  // If the first character skipped three candidates, the second must skip the same three again and
  // bring the increase to six.
  EXPECT_EQ(SLogCount(kSkipped), AfterFirst + (AfterFirst - Skipped));
  EXPECT_EQ(pFont->Width(), 13.0f);
}
