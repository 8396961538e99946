/*
 * Draws text into in-memory surfaces and checks the pixels, the returned pen offset and the
 * opacity mask. Expected pictures come from the metrics and coverage of the cached glyph, or from
 * a second drawing that is shifted, cut or counted, so few values depend on the installed font.
 * The last test works one level lower: it feeds a synthetic grey glyph to TGlyphBlitter and
 * compares the surface bytes with those of a plain pixel loop. GetGlyph takes the outline width as
 * its second argument, so metrics must be read for the same outline that was drawn.
 */
#include "Framework/Graphics/Test/GraphicsTestSupport.h"

#include "Framework/Graphics/Source/FontSettings.h"
#include "Framework/Graphics/Source/FreetypeFont.h"
#include "Framework/Graphics/Source/FreetypeFontDrawing.h"
#include "Framework/Graphics/Test/MemorySurface.h"
#include "Framework/Graphics/Test/PixelSets.h"
#include "Framework/Graphics/Test/TestSurface.h"

#include <cstdint>
#include <set>
#include <utility>
#include <vector>

using namespace GraphicsTest;

namespace
{
  // No family is set, so the typeface is whatever the settings default to. Tests therefore take
  // sizes and advances from the font object instead of writing them down as numbers.
  TPtr<TFreetypeFont> SFont(float Size, bool AntiAlias, float ExtraVerticalSpacing = 0.0f)
  {
    TPtr<TFontSettings> pSettings(new TFontSettings());
    pSettings->mWidth.SetValue(Size);
    pSettings->mHeight.SetValue(Size);
    pSettings->mAntiAlias.SetValue(AntiAlias);
    pSettings->mExtraVerticalSpacing.SetValue(ExtraVerticalSpacing);
    return TPtr<TFreetypeFont>(new TFreetypeFont(*pSettings, false));
  }

  const TColor kWhite(255, 255, 255);
  const TColor kRed(255, 0, 0);
}

TEST(TFreetypeFontDrawingTest, EmptyTextDrawsNothing)
{
  const TPtr<TFreetypeFont> pFont = SFont(12, true);
  TTestSurface Surface(40, 40);
  // Plain and outlined text are both tried, each through the straight and the oriented drawing
  // call.
  for (const int Outline : { 0, 2 })
  {
    EXPECT_EQ(pFont->DrawTextOn(Surface, TPointT<int>(5, 5), TString(), kWhite, Outline, 1.0f,
      1.0f, 0), TPointT<int>(0, 0));
    EXPECT_EQ(pFont->DrawOrientedTextOn(Surface, TPointT<int>(5, 5), TString(), kWhite,
      Outline, 1.0f, 1.0f, 1, 0), TPointT<int>(0, 0));
  }
  EXPECT_TRUE(Surface.Painted().empty());
}

TEST(TFreetypeFontDrawingTest, ALineFeedStartsTheNextLineAtTheLeftOneLineLower)
{
  const TPtr<TFreetypeFont> pFont = SFont(12, false, 3.0f);
  TTestSurface One(80, 80), Two(80, 80);
  // The result is an offset from the starting point, not a position: drawing at (4, 4) on a single
  // line returns a Y of 0.
  const TPointT<int> End = pFont->DrawTextOn(One, TPointT<int>(4, 4), TString("a"), kWhite, 0,
    1.0f, 1.0f, 0);
  EXPECT_EQ(End, TPointT<int>((int)pFont->GlyphAdvance(pFont->GetGlyph(u'a', 0)), 0));

  const TPointT<int> TwoEnd = pFont->DrawTextOn(Two, TPointT<int>(4, 4), TString("a\na"),
    kWhite, 0, 1.0f, 1.0f, 0);
  // The extra spacing is added before the cut to whole pixels. A line height of 14.5, for example,
  // gives 17.5 and a step of 17.
  const int Step = (int)(pFont->PixelLineHeight() + 3.0f);
  EXPECT_EQ(TwoEnd, TPointT<int>(End.X(), Step));
  // The two-line picture must equal the one-line picture joined with a copy of itself moved down
  // by Step.
  TPixelSet Expected = One.Painted();
  const TPixelSet Second = SShifted(Expected, 0, Step);
  Expected.insert(Second.begin(), Second.end());
  // Without this check a font that draws nothing would pass, since two empty sets are equal.
  ASSERT_FALSE(One.Painted().empty());
  EXPECT_EQ(Two.Painted(), Expected);
}

TEST(TFreetypeFontDrawingTest, OutlinedTextStartsOutsideThePenAndFollowsTheScale)
{
  const TPtr<TFreetypeFont> pFont = SFont(20, true);
  TTestSurface Plain(80, 80), Outlined(80, 80);
  pFont->DrawTextOn(Plain, TPointT<int>(20, 20), TString("o"), kWhite, 0, 1.0f, 1.0f, 0);
  const TPointT<int> End = pFont->DrawTextOn(Outlined, TPointT<int>(20, 20), TString("o"),
    kWhite, 2, 1.0f, 1.0f, 0);
  const TRectT<int> PlainBox = SBounds(Plain.Painted());
  const TRectT<int> OutlinedBox = SBounds(Outlined.Painted());
  // An outline of 2 widens the box by 2 on every side. The tolerance of 1 leaves room for rounding
  // at the soft edges.
  EXPECT_NEAR(OutlinedBox.Left(), PlainBox.Left() - 2, 1);
  EXPECT_NEAR(OutlinedBox.Top(), PlainBox.Top() - 2, 1);
  EXPECT_NEAR(OutlinedBox.Right(), PlainBox.Right() + 2, 1);
  EXPECT_NEAR(OutlinedBox.Bottom(), PlainBox.Bottom() + 2, 1);
  EXPECT_EQ(End.X(), (int)pFont->GlyphAdvance(pFont->GetGlyph(u'o', 2)));

  // At 200 % the position is logical: twice as far in pixels, and the end
  // offset comes back in logical units.
  TTestSurface Scaled(120, 120);
  // 8 / 4 is a scale of 2, so the logical point (10, 10) lands on pixel (20, 20), where the plain
  // text above started. That is why the left edges can be compared directly.
  Scaled.mScale = TFraction(8, 4);
  const TPointT<int> ScaledEnd = pFont->DrawTextOn(Scaled, TPointT<int>(10, 10),
    TString("oo"), kWhite, 0, 1.0f, 1.0f, 0);
  // The first 2 counts the letters, the second divides by the scale to get back to logical units.
  EXPECT_EQ(ScaledEnd.X(), (int)(2 * pFont->GlyphAdvance(pFont->GetGlyph(u'o', 0)) / 2));
  EXPECT_EQ(SBounds(Scaled.Painted()).Left(), PlainBox.Left());
}

TEST(TFreetypeFontDrawingTest, WritesOnlyInsideThePixelClip)
{
  const TPtr<TFreetypeFont> pFont = SFont(24, true);
  TTestSurface Full(60, 60), Clipped(60, 60);
  pFont->DrawTextOn(Full, TPointT<int>(10, 10), TString("W"), kWhite, 0, 1.0f, 1.0f, 0);
  const TRectT<int> Box = SBounds(Full.Painted());
  // The clip ends in the middle of the letter. With a box starting at 12 and 20 wide, its right
  // edge is 12 + 10 = 22, and column 22 is the first one left out.
  Clipped.mClip = TRectT<int>(0, 0, Box.Left() + Box.Width() / 2, 60);
  pFont->DrawTextOn(Clipped, TPointT<int>(10, 10), TString("W"), kWhite, 0, 1.0f, 1.0f, 0);
  EXPECT_EQ(Clipped.mOutsideWrites, 0);

  TPixelSet Inside;
  for (const auto& Pixel : Full.Painted())
  {
    // Comparing the column alone is enough, because the clip covers the surface on the other three
    // sides.
    if (Pixel.first < Clipped.mClip.Right())
    {
      Inside.insert(Pixel);
    }
  }
  ASSERT_FALSE(Inside.empty());
  EXPECT_EQ(Clipped.Painted(), Inside);

  // Wholly outside: nothing at all.
  TTestSurface Away(60, 60);
  Away.mClip = TRectT<int>(50, 50, 10, 10);
  pFont->DrawTextOn(Away, TPointT<int>(0, 0), TString("W"), kWhite, 0, 1.0f, 1.0f, 0);
  EXPECT_TRUE(Away.Painted().empty());
  EXPECT_EQ(Away.mOutsideWrites, 0);
}

TEST(TFreetypeFontDrawingTest, FullCoverageIsTheExactColourAndNoCoverageNothing)
{
  const TPtr<TFreetypeFont> pFont = SFont(30, true);
  const TFreetypeFont::TCachedGlyph* pGlyph = pFont->GetGlyph(u'I', 0);
  TTestSurface Surface(60, 60, TColor(10, 20, 30));
  const TColor kColor(200, 100, 50);
  // With the pen at (0, 0) the glyph's mLeft and mTop are surface coordinates, which the loop
  // below relies on.
  pFont->DrawTextOn(Surface, TPointT<int>(0, 0), TString("I"), kColor, 0, 1.0f, 1.0f, 0);

  int Full = 0;
  for (int r = 0; r < pGlyph->mRows; ++r)
  {
    for (int k = 0; k < pGlyph->mWidth; ++k)
    {
      // Rows lie mPitch bytes apart, which may be more than mWidth, so the row offset must use the
      // pitch.
      const int Value = pGlyph->mpBuffer[r * pGlyph->mPitch + k];
      const TColor Pixel = Surface.At(TPointT<int>(pGlyph->mLeft + k, pGlyph->mTop + r));
      if (Value == 255)
      {
        EXPECT_EQ(Pixel, kColor);
        ++Full;
      }
      else if (Value == 0)
      {
        EXPECT_EQ(Pixel, TColor(10, 20, 30));
      }
    }
  }
  // Makes sure that the loop really met solid pixels; otherwise its checks could pass without
  // testing the exact colour.
  EXPECT_GT(Full, 10);

  TTestSurface Untouched(60, 60, TColor(10, 20, 30));
  // The opacity is above zero but far too small to move an 8-bit channel, so the background must
  // stay exactly as it was.
  pFont->DrawTextOn(Untouched, TPointT<int>(0, 0), TString("I"), kColor, 0, 1e-8f, 1.0f, 0);
  EXPECT_TRUE(Untouched.Painted(TColor(10, 20, 30)).empty());
}

TEST(TFreetypeFontDrawingTest, MaskModeOneWritesFirstThenBlendsUpToTheMaximum)
{
  const TPtr<TFreetypeFont> pFont = SFont(30, true);
  const TFreetypeFont::TCachedGlyph* pGlyph = pFont->GetGlyph(u'I', 0);
  TTestSurface Surface(60, 60, TColor(0, 0, 0));
  Surface.mpMask.reset(new TTestMask(60, 60, 0.0f));

  // Find a fully covered pixel of the glyph.
  TPointT<int> Full(-1, -1);
  // The break leaves only the inner loop; the test on Full.X() ends the outer one. An X of -1
  // means that nothing has been found yet.
  for (int r = 0; r < pGlyph->mRows && Full.X() < 0; ++r)
  {
    for (int k = 0; k < pGlyph->mWidth; ++k)
    {
      if (pGlyph->mpBuffer[r * pGlyph->mPitch + k] == 255)
      {
        Full = TPointT<int>(pGlyph->mLeft + k, pGlyph->mTop + r);
        break;
      }
    }
  }
  ASSERT_GE(Full.X(), 0);

  // Mask 0: the colour unblended, the mask set to the coverage.
  pFont->DrawTextOn(Surface, TPointT<int>(0, 0), TString("I"), kRed, 0, 0.5f, 0.7f, 1);
  EXPECT_EQ(Surface.At(Full), kRed);
  // 0.5 * 255 is 127.5, cut to 127, so the mask holds whole steps of 1/255.
  EXPECT_EQ(Surface.mpMask->OpacityAt(Full), 127 / 255.0f);

  // Covered: blended, the mask grows up to the maximum.
  Surface.At(Full) = TColor(0, 0, 0);
  pFont->DrawTextOn(Surface, TPointT<int>(0, 0), TString("I"), kRed, 0, 0.5f, 0.7f, 1);
  // Red at weight 128 of 256 over black: 128 * 255 = 32640, shifted right by 8 gives 127.
  EXPECT_EQ(Surface.At(Full), TColor((128 * 255) >> 8, 0, 0));
  // 0.7 * 255 is about 178.5, cut to 178. The mask stops at this limit although the coverage could
  // have taken it further.
  EXPECT_EQ(Surface.mpMask->OpacityAt(Full), (int)(0.7f * 255) / 255.0f);

  // Mode 0 leaves the mask alone.
  pFont->DrawTextOn(Surface, TPointT<int>(0, 0), TString("I"), kRed, 0, 1.0f, 1.0f, 0);
  EXPECT_EQ(Surface.mpMask->OpacityAt(Full), (int)(0.7f * 255) / 255.0f);
}

TEST(TFreetypeFontDrawingTest, TwoToneWithThresholdZeroPaintsTheGlyphBox)
{
  const TPtr<TFreetypeFont> pFont = SFont(20, true);
  const TFreetypeFont::TCachedGlyph* pGlyph = pFont->GetGlyph(u'o', 0);
  TTestSurface Surface(60, 60);
  // The lower threshold admits a pixel, the upper one switches it to the first colour. Coverage
  // never exceeds 1, so with 0 and 2 every pixel of the box is admitted and none reaches white,
  // not even a fully covered one.
  const float kThresholds[2] = { 0.0f, 2.0f };
  pFont->DrawTwoToneTextOn(Surface, TPointT<int>(0, 0), TString("o"), kWhite, kRed, 1.0f,
    kThresholds);
  const TPixelSet Painted = Surface.Painted();
  EXPECT_EQ((int)Painted.size(), pGlyph->mRows * pGlyph->mWidth);
  EXPECT_EQ(SBounds(Painted), TRectT<int>(pGlyph->mLeft, pGlyph->mTop, pGlyph->mWidth,
    pGlyph->mRows));
  for (const auto& Pixel : Painted)
  {
    EXPECT_EQ(Surface.At(TPointT<int>(Pixel.first, Pixel.second)), kRed);
  }

  // Usual thresholds: full coverage in the first colour, none left alone.
  TTestSurface Usual(60, 60);
  // With these limits a coverage of 0.9 turns white, 0.4 turns red and 0.1 leaves the background.
  const float kUsual[2] = { 0.3f, 0.6f };
  pFont->DrawTwoToneTextOn(Usual, TPointT<int>(0, 0), TString("o"), kWhite, kRed, 1.0f, kUsual);
  int White = 0;
  for (const auto& Pixel : Usual.Painted())
  {
    const TColor Color = Usual.At(TPointT<int>(Pixel.first, Pixel.second));
    EXPECT_TRUE(Color == kWhite || Color == kRed);
    White += Color == kWhite ? 1 : 0;
  }
  EXPECT_GT(White, 0);
  // The round letter leaves at least the corners of its box uncovered, so fewer pixels than the
  // whole box are painted.
  EXPECT_LT((int)Usual.Painted().size(), pGlyph->mRows * pGlyph->mWidth);
}

TEST(TFreetypeFontDrawingTest, TurnsAndMirrorsAnL)
{
  // Without anti-aliasing a pixel is either set or not, so the counts below are exact. An L looks
  // different in each orientation, which a symmetric letter would not.
  const TPtr<TFreetypeFont> pFont = SFont(20, false);
  const TFreetypeFont::TCachedGlyph* pGlyph = pFont->GetGlyph(u'L', 0);
  ASSERT_EQ(pGlyph->mPixelMode, 1);
  const int Rows = pGlyph->mRows, Columns = pGlyph->mWidth;
  const int LineHeight = (int)pFont->PixelLineHeight();
  const int Advance = (int)std::lround(pGlyph->mAdvanceX);
  const TPointT<int> Pen(30, 30);

  TTestSurface Normal(100, 100);
  pFont->DrawOrientedTextOn(Normal, Pen, TString("L"), kWhite, 0, 1.0f, 1.0f, 0, 0);
  const TRectT<int> Upright = SBounds(Normal.Painted());
  EXPECT_EQ(Upright, TRectT<int>(Pen.X() + pGlyph->mLeft, Pen.Y() + pGlyph->mTop, Columns, Rows));

  struct TCase
  {
    int mOrientation;
    TRectT<int> mBox;
    // Where the stem (the first column) and the foot (the last row) go.
    bool mStemIsRow;
    // A row (y) when mStemIsRow is set, otherwise a column (x). mFootAt always lies on the other
    // axis.
    int mStemAt;
    int mFootAt;
  };
  // Glyph column c and row r map to a pixel as follows. Orientation 1: x = pen + line height -
  // mTop - r, y = pen + mLeft + c. Orientation 2: x = pen + advance - mLeft - c, with y unchanged.
  // Orientation 3: x = pen + mTop + r, y = pen + advance - mLeft - c. Where an index is
  // subtracted, the box starts at the last one: line height 24, mTop 5 and 15 rows give 30 + 24 -
  // 5 - 14 = 35.
  const TCase kCases[] = {
    // 90° clockwise: stem along the top, foot down the left.
    { 1, TRectT<int>(Pen.X() + LineHeight - pGlyph->mTop - (Rows - 1), Pen.Y() + pGlyph->mLeft,
        Rows, Columns), true, Pen.Y() + pGlyph->mLeft,
      Pen.X() + LineHeight - pGlyph->mTop - (Rows - 1) },
    // Mirrored: stem on the right, foot still at the bottom.
    { 2, TRectT<int>(Pen.X() + Advance - pGlyph->mLeft - (Columns - 1), Pen.Y() + pGlyph->mTop,
        Columns, Rows), false, Pen.X() + Advance - pGlyph->mLeft,
      Pen.Y() + pGlyph->mTop + Rows - 1 },
    // 90° counter-clockwise: stem along the bottom, foot up the right.
    { 3, TRectT<int>(Pen.X() + pGlyph->mTop, Pen.Y() + Advance - pGlyph->mLeft - (Columns - 1),
        Rows, Columns), true, Pen.Y() + Advance - pGlyph->mLeft,
      Pen.X() + pGlyph->mTop + Rows - 1 } };

  for (const TCase& Case : kCases)
  {
    TTestSurface Surface(100, 100);
    const TPointT<int> End = pFont->DrawOrientedTextOn(Surface, Pen, TString("L"), kWhite, 0,
      1.0f, 1.0f, Case.mOrientation, 0);
    const TPixelSet Painted = Surface.Painted();
    EXPECT_EQ(SBounds(Painted), Case.mBox) << Case.mOrientation;
    // Turning must neither lose pixels nor leave holes, so the count equals that of the upright
    // letter.
    EXPECT_EQ(Painted.size(), Normal.Painted().size()) << Case.mOrientation;

    int Stem = 0, Foot = 0;
    for (const auto& Pixel : Painted)
    {
      if (Case.mStemIsRow)
      {
        Stem += Pixel.second == Case.mStemAt ? 1 : 0;
        Foot += Pixel.first == Case.mFootAt ? 1 : 0;
      }
      else
      {
        Stem += Pixel.first == Case.mStemAt ? 1 : 0;
        Foot += Pixel.second == Case.mFootAt ? 1 : 0;
      }
    }
    // The stem line must be filled over the glyph's full height and the foot line over its full
    // width. The corner pixel they share counts for both.
    EXPECT_EQ(Stem, Rows) << Case.mOrientation;
    EXPECT_EQ(Foot, Columns) << Case.mOrientation;

    // The pen moved along the line: down when turned, right when mirrored.
    EXPECT_EQ(End, Case.mOrientation == 2 ? TPointT<int>(Advance, 0) : TPointT<int>(0, Advance))
      << Case.mOrientation;
  }
}

TEST(TFreetypeFontDrawingTest, DrawsCharactersFromFallbackFaces)
{
  TPtr<TFontFileSettings> pSettings(new TFontFileSettings());
  pSettings->mFileName.SetValue(TString(kVeraPath));
  pSettings->mSize.SetValue(TPointT<int>(16, 16));
  const TPtr<TFreetypeFont> pFont(new TFreetypeFont(*pSettings, false));
  TTestSurface Surface(60, 60);
  // Vera has no hiragana, so this character can only come from another face, which the font adds
  // to its fallback list on demand.
  pFont->DrawTextOn(Surface, TPointT<int>(2, 2), TString(u"\u3042"), kWhite, 0, 1.0f, 1.0f, 0);
  EXPECT_GT(Surface.Painted().size(), 20u);
  EXPECT_EQ(pFont->FallbackFonts().Size(), 1);
}

namespace
{
  // A grey glyph whose coverage runs through every level of its grey count
  // in each row: column x of row y holds (7x + y) mod 256, scaled down.
  struct TGreyGlyph
  {
    std::vector<unsigned char> mCoverage;
    TFreetypeFont::TCachedGlyph mGlyph;

    TGreyGlyph(int Width, int Rows, int NumGrays)
      : mCoverage((size_t)Width * (size_t)Rows)
    {
      for (int y = 0; y < Rows; ++y)
      {
        for (int x = 0; x < Width; ++x)
        {
          // 7 and 256 share no factor, so 256 columns run through all 256 values in each row. For
          // x = 40, y = 3 the value is 283 mod 256 = 27, which stays 27 with 256 greys and becomes
          // 27 * 15 / 255 = 1 with 16.
          mCoverage[(size_t)y * Width + x] =
            (unsigned char)((7 * x + y) % 256 * (NumGrays - 1) / 255);
        }
      }
      mGlyph.mLeft = 3;
      mGlyph.mTop = 2;
      mGlyph.mRows = Rows;
      mGlyph.mWidth = Width;
      mGlyph.mPitch = Width;
      mGlyph.mpBuffer = mCoverage.data();
      mGlyph.mNumGrays = (uint16_t)NumGrays;
      mGlyph.mPixelMode = 2;
    }
    // The buffer belongs to mCoverage. Clearing the pointer first means that the destruction of
    // mGlyph, which follows, cannot reach that memory.
    ~TGreyGlyph() { mGlyph.mpBuffer = nullptr; }
  };

  // Every red and green value in the rows, and runs of three equal pixels
  // along them, so that kept and fresh blends both occur.
  void SFillBackground(TMemorySurface& Surface)
  {
    for (int y = 0; y < Surface.Size().Y(); ++y)
    {
      for (int x = 0; x < Surface.Size().X(); ++x)
      {
        const int v = y & 255;
        // For x = 7, y = 10 this gives (10, 245, 20): 7 / 3 is 2 in whole numbers, times 5, plus
        // 10.
        Surface.SetColorAtPixel(TPointT<int>(x, y), TColor(v, 255 - v, (x / 3 * 5 + v) & 255));
      }
    }
  }

  // The glyph pixel by pixel through the writer, as every glyph once went.
  void SReferenceBlit(TMemorySurface& Surface, const TPointT<int>& Pen, const TColor& Color,
    const TFreetypeFont::TCachedGlyph* pGlyph, float Opacity)
  {
    using namespace TGlyphBlitter;
    const int Left = Pen.X() + pGlyph->mLeft, Top = Pen.Y() + pGlyph->mTop;
    const TRectT<int> Visible = SVisibleRect(Surface, pGlyph, Left, Top);
    // The mask mode is 0 and the opacity also serves as the maximum, matching the arguments of the
    // SBlitGlyph call it is compared with.
    auto Writer = SMakeWriter(Surface, Color, 0, Opacity, Opacity);
    for (int y = Visible.Top(); y < Visible.Bottom(); ++y)
    {
      for (int x = Visible.Left(); x < Visible.Right(); ++x)
      {
        if (const int Value = SGreyValue(pGlyph, y - Top, x - Left))
        {
          Writer.WriteGrey(TPointT<int>(x, y), Value, pGlyph->mNumGrays);
        }
      }
    }
  }

  std::vector<unsigned char> SPixelBytes(const TMemorySurface& Surface)
  {
    const unsigned char* pBytes = (const unsigned char*)Surface.Pixels();
    // Takes whole lines including any padding at their ends, so a write past the last pixel of a
    // row is noticed too.
    return std::vector<unsigned char>(pBytes,
      pBytes + (size_t)Surface.BytesPerLine() * (size_t)Surface.Size().Y());
  }
}

TEST(TFreetypeFontDrawingTest, GreyGlyphsWriteWhatThePixelByPixelWriterWrites)
{
  const struct
  {
    TPixelFormat::TAggFormat mFormat;
    const char* mName;
  } Formats[] = { { TPixelFormat::kBgra32, "bgra32" }, { TPixelFormat::kRgb565, "rgb565" },
    { TPixelFormat::kRgb555, "rgb555" }, { TPixelFormat::kBgr24, "bgr24" } };
  // Bright and dark colours read different coverage tables.
  const TColor Colors[] = { kWhite, TColor(20, 40, 60), TColor(200, 30, 90) };
  const float Opacities[] = { 1.0f, 0.999f, 0.5f, 0.3f };
  const int NumGrays[] = { 256, 16 };
  // The whole glyph, then a clip that cuts it on every side.
  const TRectT<int> Clips[] = { TRectT<int>(0, 0, 262, 262), TRectT<int>(40, 30, 150, 120) };

  for (const auto& Format : Formats)
  {
    for (const int Grays : NumGrays)
    {
      TGreyGlyph Glyph(256, 256, Grays);
      for (const TColor& Color : Colors)
      {
        for (const float Opacity : Opacities)
        {
          for (const TRectT<int>& Clip : Clips)
          {
            SCOPED_TRACE(testing::Message() << Format.mName << " grays " << Grays << " colour "
              << Color.Red() << "," << Color.Green() << "," << Color.Blue() << " opacity "
              << Opacity << " clip " << Clip.Left());
            // Pen (1, 1) plus the glyph's offset (3, 2) puts it at columns 4 to 259 and rows 3 to
            // 258, so it fits completely into 262 by 262. The smaller clip, columns 40 to 189 and
            // rows 30 to 149, lies inside it.
            TMemorySurface Expected(Format.mFormat, TPointT<int>(262, 262));
            TMemorySurface Drawn(Format.mFormat, TPointT<int>(262, 262));
            // Both surfaces are filled before the clip is set, so the area outside the clip holds
            // the same known background and a stray write there shows up as a difference.
            SFillBackground(Expected);
            SFillBackground(Drawn);
            Expected.SetClipRect(Clip);
            Drawn.SetClipRect(Clip);

            SReferenceBlit(Expected, TPointT<int>(1, 1), Color, &Glyph.mGlyph, Opacity);
            TGlyphBlitter::SBlitGlyph(Drawn, TPointT<int>(1, 1), Color, &Glyph.mGlyph, 0,
              Opacity, Opacity);
            EXPECT_TRUE(SPixelBytes(Drawn) == SPixelBytes(Expected));
            // 32 and 16-bit pixels go by rows, three-byte ones pixel by pixel.
            EXPECT_EQ(Drawn.PixelCopyAs<unsigned int>() || Drawn.PixelCopyAs<unsigned short>(),
              Format.mFormat != TPixelFormat::kBgr24);
          }
        }
      }
    }
  }
}
