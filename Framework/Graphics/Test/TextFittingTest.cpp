/*
 * Checks the functions that cut a text to a pixel width, at its end, in its middle or from an
 * index on. Most cases measure with a table font whose widths are plain numbers, so the expected
 * strings can be worked out by hand. The last case uses a real font, where the widths are not
 * known in advance, and therefore checks relations between the texts instead of exact results.
 */
#include "Framework/Graphics/Test/GraphicsTestSupport.h"

#include "Framework/Graphics/Source/FontSettings.h"
#include "Framework/Graphics/Source/FreetypeFont.h"
#include "Framework/Graphics/Source/TextFitting.h"

#include <map>

using namespace GraphicsTest;

namespace
{
  // Every character 10 wide unless given otherwise.
  class TTableFont : public TFont
  {
  public:
    // Holds the exceptions to the default width of 10. CharWidth looks here at each call, so a
    // test may change widths between two measurements.
    std::map<char16_t, int> mWidths;

    bool UsesUiScaleFactor() const override { return false; }
    float Height() const override { return 10.0f; }
    float Width() const override { return 10.0f; }
    bool IsBold() const override { return false; }
    bool IsItalic() const override { return false; }
    float UnderlinePosition() const override { return 1.0f; }
    float Descent() const override { return 2.0f; }
    float MaxAdvance() const override { return 10.0f; }
    float PixelLineHeight() const override { return 12.0f; }
    float ExtraHorizontalSpacing() const override { return 0.0f; }
    float ExtraVerticalSpacing() const override { return 0.0f; }
    int CharWidth(char16_t Char) override
    {
      const auto Iter = mWidths.find(Char);
      return Iter == mWidths.end() ? 10 : Iter->second;
    }
    // A plain sum without kerning or spacing: n default characters measure 10 * n, and an empty
    // text measures 0.
    int TextWidth(const TString& Text) override
    {
      int Width = 0;
      for (int i = 0; i < Text.Size(); ++i)
      {
        Width += CharWidth(Text[i]);
      }
      return Width;
    }
    int TextHeight(const TString& Text) override { return 12 * Text.NumberOfParagraphs(); }
    int LineHeight() override { return 12; }
    // The overloads with a surface ignore it, so both ways of measuring agree.
    int CharWidth(const TSurface&, char16_t Char) override { return CharWidth(Char); }
    int TextWidth(const TSurface&, const TString& Text) override { return TextWidth(Text); }
    int TextHeight(const TSurface&, const TString& Text) override { return TextHeight(Text); }
    int LineHeight(const TSurface&) override { return LineHeight(); }
    // Text fitting draws nothing.
    TPointT<int> DrawTwoToneText(TPixelCopySurface&, const TPointT<int>&, const TString&,
      const TColor&, const TColor&, float, const float*) override { return TPointT<int>(); }
    TPointT<int> DrawText(TPixelCopySurface&, const TPointT<int>&, const TString&,
      const TColor&, int, float, float, int) override { return TPointT<int>(); }
    TPointT<int> DrawOrientedText(TPixelCopySurface&, const TPointT<int>&, const TString&,
      const TColor&, int, float, float, int, int) override { return TPointT<int>(); }
  };
}

TEST(gShortenTextAtEndTest, CutsTheEndAndMarksItWithDots)
{
  TPtr<TTableFont> pFont(new TTableFont());
  const TString Text("abcdefghij");
  struct TCase
  {
    int mWidth;
    int mDotCount;
    const char* mpExpected;
  };
  // The text is 100 wide. At 55 five characters fit (50 < 55) and the last two of them turn into
  // dots, giving "abc..". A count of -1 leaves the number of dots to the function; at 75 with 3
  // dots, seven characters are kept and the last three replaced.
  const TCase kCases[] = {
    { 101, -1, "abcdefghij" },  // fits
    { 100, -1, "abcdefg.." },   // "fits" is strictly narrower
    { 55, -1, "abc.." },        // five kept: two dots
    { 45, -1, "abc." },         // four kept: one dot
    { 35, -1, "ab." },
    { 25, -1, "ab" },           // two kept: none
    { 75, 3, "abcd..." },       // dots on characters 4 to 6
    { 45, 10, "ab.." },         // never on characters 0 and 1
    { 45, 0, "abcd" },
    { 5, -1, "" },
    { 0, 3, "" } };
  for (const TCase& Case : kCases)
  {
    EXPECT_EQ(SUtf8(gShortenTextAtEnd(Text, Case.mWidth, pFont.Object(), Case.mDotCount)),
      Case.mpExpected) << Case.mWidth << " " << Case.mDotCount;
  }
  EXPECT_EQ(SUtf8(gShortenTextAtEnd(TString(), 0, pFont.Object())), "");
}

TEST(gShortenTextAtEndTest, CutsEveryLineAndJoinsThemWithLineFeeds)
{
  TPtr<TTableFont> pFont(new TTableFont());
  // Each line is cut by itself: nine characters of 90 pixels become five, "xyz..", while "abc"
  // fits untouched. The final line feed survives because an empty last line follows it.
  EXPECT_EQ(SUtf8(gShortenTextAtEnd(TString("abcdefghij\r\nabc\rxyzxyzxyz\n"), 55,
    pFont.Object())), "abc..\nabc\nxyz..\n");
}

TEST(gShortenTextAtEndTest, CopesWithTextsNarrowerThanTheirCharacterCount)
{
  // Ten characters of width 0 and one of 5 average 0 pixels.
  TPtr<TTableFont> pFont(new TTableFont());
  pFont->mWidths[u' '] = 0;
  // The "x" keeps the default width of 10, so 10 pixels over 11 characters is 0 in whole numbers,
  // which is no use as a divisor. The ten spaces measure 0 and are kept, and the last two become
  // dots.
  EXPECT_EQ(SUtf8(gShortenTextAtEnd(TString("          x"), 5, pFont.Object())),
    "        ..");
  // Without a font nothing has a width, so the text counts as fitting and comes back whole.
  EXPECT_EQ(SUtf8(gShortenTextInMiddle(TString("          x"), 5, nullptr)), "          x");

  // "s" is 0 wide: the middle form must not divide by it.
  pFont->mWidths[u's'] = 0;
  EXPECT_EQ(SUtf8(gShortenTextInMiddle(TString("abcdefghij"), 65, pFont.Object())), "a...ij");
}

TEST(gShortenTextInMiddleTest, KeepsTheFirstCharacterAndTheEnd)
{
  TPtr<TTableFont> pFont(new TTableFont());
  const TString Text("abcdefghij");
  EXPECT_EQ(SUtf8(gShortenTextInMiddle(Text, 101, pFont.Object())), "abcdefghij");
  // The prefix "a..." takes 40 pixels and the rest goes to the end of the text: 40 + 20 < 65
  // leaves room for "ij", while 95 has room for five characters.
  EXPECT_EQ(SUtf8(gShortenTextInMiddle(Text, 65, pFont.Object())), "a...ij");
  EXPECT_EQ(SUtf8(gShortenTextInMiddle(Text, 95, pFont.Object())), "a...fghij");
  EXPECT_EQ(SUtf8(gShortenTextInMiddle(Text, 45, pFont.Object())), "a...");
  // Narrower than the prefix: what is left of it.
  EXPECT_EQ(SUtf8(gShortenTextInMiddle(Text, 25, pFont.Object())), "a.");
  EXPECT_EQ(SUtf8(gShortenTextInMiddle(TString(), 25, pFont.Object())), "");
}

TEST(gFitTextFromIndexTest, ShowsWhatFitsFromTheIndexOn)
{
  TPtr<TTableFont> pFont(new TTableFont());
  const TString Text("abcdefghij");
  EXPECT_EQ(SUtf8(gFitTextFromIndex(Text, 3, 45, pFont.Object())), "defg");
  EXPECT_EQ(SUtf8(gFitTextFromIndex(Text, 3, 71, pFont.Object())), "defghij");
  // The limit is strict here too: ten characters measure exactly 100, so only nine are shown.
  EXPECT_EQ(SUtf8(gFitTextFromIndex(Text, 0, 100, pFont.Object())), "abcdefghi");
  EXPECT_EQ(SUtf8(gFitTextFromIndex(Text, 8, 5, pFont.Object())), "");
  // An index equal to the length is allowed and gives an empty text.
  EXPECT_EQ(SUtf8(gFitTextFromIndex(Text, 10, 5, pFont.Object())), "");

  // A low estimate grows: wide characters first, narrow ones later.
  pFont->mWidths[u'a'] = 50;
  pFont->mWidths[u'b'] = 50;
  pFont->mWidths[u'c'] = 1;
  // The text measures 50 + 50 + 7 = 107, which is below 109. With 105 below, four "c" make 104 and
  // a fifth would reach the limit.
  EXPECT_EQ(SUtf8(gFitTextFromIndex(TString("abccccccc"), 0, 109, pFont.Object())),
    "abccccccc");
  EXPECT_EQ(SUtf8(gFitTextFromIndex(TString("abccccccc"), 0, 105, pFont.Object())), "abcccc");

  // Without a font every text measures 0.
  EXPECT_EQ(SUtf8(gFitTextFromIndex(Text, 2, 1, nullptr)), "cdefghij");
}

TEST(gShortenTextAtEndTest, FitsWithARealFont)
{
  // Declared before the font that is built from it, so the settings are released after the font.
  TPtr<TFontSettings> pSettings(new TFontSettings());
  const TPtr<TFreetypeFont> pFont(new TFreetypeFont(*pSettings, false));
  const TString Text("The quick brown fox jumps over the lazy dog");
  const int Full = pFont->TextWidth(Text);
  // Even Full - 1 must shorten the text, because the whole text is one pixel too wide for it.
  for (const int Width : { Full / 4, Full / 2, Full - 1 })
  {
    const TString Short = gShortenTextAtEnd(Text, Width, pFont.Object());
    EXPECT_LT(pFont->TextWidth(Short), Width);
    EXPECT_TRUE(Short.EndsWith(TString(".."))) << SUtf8(Short);
    // What stands before the two dots must be an unchanged beginning of the text.
    EXPECT_TRUE(Text.StartsWith(Short.SubString(0, Short.Size() - 2)));

    const TString Middle = gShortenTextInMiddle(Text, Width, pFont.Object());
    EXPECT_LT(pFont->TextWidth(Middle), Width) << SUtf8(Middle);
    EXPECT_TRUE(Middle.StartsWith(TString("T...")));
  }
}
