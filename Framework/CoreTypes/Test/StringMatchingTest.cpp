#include "Framework/CoreTypes/Source/StringMatching.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <clocale>
#include <cwctype>
#include <string>
#include <vector>

namespace
{
  // Case mapping and character classes follow the current C locale. Tests
  // that need letters beyond ASCII switch LC_CTYPE for their scope only.
  class TScopedCTypeLocale
  {
  public:
    explicit TScopedCTypeLocale(const char* pName)
    {
      const char* pCurrent = ::setlocale(LC_CTYPE, nullptr);
      mPrevious = pCurrent ? pCurrent : "C";
      mActive = ::setlocale(LC_CTYPE, pName) != nullptr;
    }

    ~TScopedCTypeLocale()
    {
      ::setlocale(LC_CTYPE, mPrevious.c_str());
    }

    bool IsActive() const { return mActive; }

  private:
    std::string mPrevious;
    bool mActive;
  };

  // Test texts are written as UTF-8 literals; every code point here lies in
  // the BMP, so each becomes one UTF-16 unit.
  TString gText(const char* pUtf8)
  {
    return TString(pUtf8, TString::kUtf8);
  }

  std::string gDescribe(const TString& String)
  {
    std::string Result;
    for (const char16_t* p = String.Chars(); *p; ++p)
    {
      Result += (*p < 128) ? static_cast<char>(*p) : '#';
    }
    return "\"" + Result + "\"";
  }
}

class StringMatchingTest : public ::testing::Test
{
protected:
  static void SetUpTestSuite()
  {
    if (!TString::sInitialized)
    {
      TString::SInit();
      sStartedStrings = true;
    }
  }

  static void TearDownTestSuite()
  {
    if (sStartedStrings)
    {
      TString::SExit();
      sStartedStrings = false;
    }
  }

  void SetUp() override
  {
    // Every expectation below is made for the "C" locale, which the plug-in
    // sets for the whole process, unless a test switches it itself.
    ASSERT_TRUE(::setlocale(LC_CTYPE, "C") != nullptr);
  }

  static bool sStartedStrings;
};

bool StringMatchingTest::sStartedStrings = false;

// =============================================================================
// Comparison ignoring case
// =============================================================================

TEST_F(StringMatchingTest, UcsicmpReturnsDifferenceOfUpperCaseUnits)
{
  struct TCase { const char16_t* pFirst; const char16_t* pSecond; int Expected; };
  const TCase Cases[] = {
    { u"abc", u"ABC", 0 },
    { u"a", u"b", -1 },         // 'A' - 'B'
    { u"b", u"a", 1 },
    { u"ab", u"abc", -1 },      // the first text ends first
    { u"abc", u"ab", 'C' },     // the second ends first: the mapped unit itself
    { u"_x", u"Ax", '_' - 'A' },
    { u"ax", u"_x", 'A' - '_' },
    { u"", u"", 0 },
    { u"", u"a", -1 },
    { u"a", u"", 'A' },
  };

  for (const TCase& Case : Cases)
  {
    SCOPED_TRACE(gDescribe(Case.pFirst) + " vs " + gDescribe(Case.pSecond));
    EXPECT_EQ(ucsicmp(Case.pFirst, Case.pSecond), Case.Expected);
  }

  EXPECT_EQ(ucsicmp(u"HeLLo", L"hello"), 0);
  EXPECT_EQ(ucsicmp(u"ab", L"ABC"), -1);
  EXPECT_EQ(ucsicmp(u"abd", L"ABC"), 'D' - 'C');
}

TEST_F(StringMatchingTest, AllOverloadsAgreeWithUcsicmp)
{
  const TString Hello("Hello");
  const TString Other("hELLO");

  EXPECT_TRUE(gStringsEqualIgnoreCase(Hello, Other));
  EXPECT_TRUE(gStringsEqualIgnoreCase(Hello, u"hELLO"));
  EXPECT_TRUE(gStringsEqualIgnoreCase(u"Hello", u"hELLO"));
  EXPECT_TRUE(gStringsEqualIgnoreCase(Hello, L"hELLO"));
  EXPECT_FALSE(gStringsEqualIgnoreCase(Hello, TString("Hell")));
  EXPECT_FALSE(gStringsEqualIgnoreCase(Hello, u"Hello!"));
  EXPECT_FALSE(gStringsEqualIgnoreCase(Hello, L"Jello"));

  EXPECT_EQ(gSortStringCompareIgnoreCase(Hello, Other), 0);
  EXPECT_EQ(gSortStringCompareIgnoreCase(TString("a"), u"B"), -1);
  EXPECT_EQ(gSortStringCompareIgnoreCase(u"B", u"a"), 1);
  EXPECT_EQ(gSortStringCompareIgnoreCase(TString("ab"), L"AB"), 0);
}

TEST_F(StringMatchingTest, UnderscoreSortsAfterLettersIgnoringCaseButFirstInNaturalOrder)
{
  // Upper-case mappings: '_' (95) lies above 'A' (65)...
  EXPECT_GT(gSortStringCompareIgnoreCase(TString("_x"), TString("Ax")), 0);
  // ...but the natural order puts punctuation first.
  EXPECT_EQ(gSortStringCompareNaturalIgnoreCase(TString("_x"), TString("Ax")), -1);
}

TEST_F(StringMatchingTest, CaseIsFoldedOnlyWhereTheLocaleMapsSingleUnits)
{
  // In the "C" locale only ASCII letters have case mappings.
  EXPECT_TRUE(gStringsEqualIgnoreCase(TString("MiXeD"), TString("mixed")));
  EXPECT_FALSE(gStringsEqualIgnoreCase(gText("\xC3\xA4"), gText("\xC3\x84"))); // ä, Ä

  TScopedCTypeLocale Locale("C.UTF-8");
  if (!Locale.IsActive())
  {
    GTEST_SKIP() << "no C.UTF-8 locale on this machine";
  }

  // ärger / ÄRGER, Ölfaß / ÖLFAß, σοφία / ΣΟΦΊΑ
  EXPECT_TRUE(gStringsEqualIgnoreCase(gText("\xC3\xA4rger"), gText("\xC3\x84RGER")));
  EXPECT_TRUE(gStringsEqualIgnoreCase(gText("\xC3\x96lfa\xC3\x9F"), gText("\xC3\xB6LFA\xC3\x9F")));
  EXPECT_TRUE(gStringsEqualIgnoreCase(
    gText("\xCF\x83\xCE\xBF\xCF\x86\xCE\xAF\xCE\xB1"),
    gText("\xCE\xA3\xCE\x9F\xCE\xA6\xCE\x8A\xCE\x91")));

  // Upper-case mappings unify the final sigma with sigma.
  EXPECT_TRUE(gStringsEqualIgnoreCase(gText("\xCF\x82"), gText("\xCF\x83")));

  // One unit maps to one unit: no expansion of ß to SS.
  EXPECT_FALSE(gStringsEqualIgnoreCase(gText("stra\xC3\x9F" "e"), TString("STRASSE")));

  // The order is that of the mapped units: É (0xC9) sorts after E.
  EXPECT_EQ(ucsicmp(gText("\xC3\xA9").Chars(), u"E"), 0xC9 - 'E');
  EXPECT_EQ(ucsicmp(gText("\xC3\xA4").Chars(), L"\u00C4"), 0);

  // The natural order folds the same way.
  EXPECT_EQ(gSortStringCompareNaturalIgnoreCase(gText("\xC3\xA4 2"), gText("\xC3\x84 10")), -1);
}

// =============================================================================
// Natural order
// =============================================================================

TEST_F(StringMatchingTest, NaturalOrderCases)
{
  struct TCase { const char* pFirst; const char* pSecond; int Expected; };
  const TCase Cases[] = {
    { "Prog 2", "Prog 10", -1 },
    { "Prog 10", "Prog 2", 1 },
    { "Prog 10", "Prog 9", 1 },
    { "file2", "file10", -1 },
    { "file10", "file9", 1 },
    { "x 1", "x1", 0 },          // white space is skipped
    { "a b", "ab", 0 },
    { "a_b", "aab", -1 },        // punctuation first, though '_' > 'A'
    { "aab", "a_b", 1 },
    { "prog 2", "PROG 2", 0 },   // case is folded
    { "Alpha", "beta", -1 },
    { "", "", 0 },
    { "", "a", -1 },
    { "a", "", 1 },
    { "abc", "abd", -1 },
    { "ab", "abc", -1 },
    { "a1b2", "a1b10", -1 },
    { "1.5", "1.10", -1 },       // whole numbers after the dot
    { "x1.05", "x1.5", -1 },     // a leading zero compares digit by digit
    { "img012", "img12", -1 },
    { "img12", "img012", 1 },
    { "x05", "x050", -1 },       // a fractional run that ends first is smaller
    { "007", "007", 0 },
    { "100", "99", 1 },
    { "123", "124", -1 },
  };

  for (const TCase& Case : Cases)
  {
    SCOPED_TRACE(std::string(Case.pFirst) + " vs " + Case.pSecond);
    EXPECT_EQ(gSortStringCompareNaturalIgnoreCase(TString(Case.pFirst), TString(Case.pSecond)),
      Case.Expected);
  }
}

TEST_F(StringMatchingTest, NaturalOrderSortsFileNamesAsAPersonExpects)
{
  std::vector<TString> Names = {
    TString("Prog 10"), TString("prog 1"), TString("Prog 20"), TString("Prog 2"),
    TString("Prog 3"), TString("_Init"), TString("Bank 2"), TString("bank 11"),
  };

  std::sort(Names.begin(), Names.end(), [](const TString& First, const TString& Second) {
    return gSortStringCompareNaturalIgnoreCase(First, Second) < 0;
  });

  const char* const Expected[] = {
    "_Init", "Bank 2", "bank 11", "prog 1", "Prog 2", "Prog 3", "Prog 10", "Prog 20",
  };

  ASSERT_EQ(Names.size(), std::size(Expected));
  for (size_t i = 0; i < Names.size(); ++i)
  {
    EXPECT_EQ(Names[i], TString(Expected[i])) << "at " << i << ": " << gDescribe(Names[i]);
  }
}

// =============================================================================
// Wildcards
// =============================================================================

TEST_F(StringMatchingTest, WildcardCases)
{
  struct TCase
  {
    const char* pPattern;
    const char* pString;
    bool Matches;           // case-sensitive
    bool MatchesIgnoreCase;
  };

  const TCase Cases[] = {
    // '*'
    { "*.txt", "a.txt", true, true },
    { "*.txt", "a.txt.bak", false, false },
    { "*.TXT", "a.txt", false, true },
    { "g*", "gain", true, true },
    { "g*", "g", true, true },
    { "g*", "Gain", false, true },
    { "g*", "ag", false, false },
    { "*", "", true, true },
    { "*a", "a", true, true },
    { "*a", "", false, false },
    { "a**", "a", false, false },   // the rest is never tried on nothing
    { "a**", "ab", true, true },
    { "A*", "abc", false, true },
    { "*a*b", "xaxxb", true, true },
    { "*a*b", "xaxx", false, false },
    { "*/dwm*", "/usr/bin/dwm", true, true },
    // '?'
    { "l?h", "lah", true, true },
    { "l?h", "l.h", true, true },
    { "l?h", "lh", false, false },
    { "l?h", "laah", false, false },
    { "l?h", "LAH", false, true },
    { "a?c", "ac", false, false },
    { "a?c", "abc", true, true },
    { "?", "", false, false },
    // plain text and the empty pattern
    { "", "", true, true },
    { "", "a", false, false },
    { "abc", "abc", true, true },
    { "abc", "abcd", false, false },
    { "abc", "ABC", false, true },
    // sets
    { "[!0-9]x", "ax", true, true },
    { "[!0-9]x", "5x", false, false },
    { "[^0-9]x", "5x", false, false },
    { "[0-9]x", "5x", true, true },
    { "[0-9]x", "0x", true, true },       // both bounds included
    { "[0-9]x", "9x", true, true },
    { "[abc]", "b", true, true },
    { "[abc]", "d", false, false },
    { "[abc]", "B", false, true },
    { "[A-C]x", "bx", false, true },      // range bounds folded too
    { "[!a]", "A", true, false },
    { "[a-cx-z]", "y", true, true },
    { "[a-cx-z]", "m", false, false },
    { "[]a", "]a", false, false },        // "[]" is the empty set
    { "[!]a", "xa", true, true },         // and "[!]" the negated empty set
    { "[-z]", "-", false, false },        // a leading '-' starts a range at 256
    { "[-z]", "m", false, false },
    { "[a]", "", false, false },          // a set at the end of the string
    { "x[ab]y", "xby", true, true },      // matching goes on behind the set
    { "x[ab]y", "xbz", false, false },
    // '\'
    { "\\*", "*", true, true },
    { "\\*", "a", false, false },
    { "\\?x", "?x", true, true },
    { "\\?x", "ax", false, false },
    { "\\[a]", "[a]", true, true },
    { "\\A", "a", false, true },
  };

  for (const TCase& Case : Cases)
  {
    SCOPED_TRACE(std::string("pattern \"") + Case.pPattern + "\" on \"" + Case.pString + "\"");
    const TString String(Case.pString);
    const TString Pattern(Case.pPattern);
    EXPECT_EQ(String.MatchesWildcard(Pattern), Case.Matches);
    EXPECT_EQ(String.MatchesWildcardIgnoreCase(Pattern), Case.MatchesIgnoreCase);
  }
}

namespace
{
  // The matching rule in its plain recursive form, on patterns made of
  // "*", "?", "a", "b", "[ab]", "[!a]" and "\\*": tries the rest behind every
  // '*' at every position that leaves at least one unit.
  bool gReferenceMatch(const std::u16string& String, size_t s,
    const std::u16string& Pattern, size_t p)
  {
    if (p == Pattern.size())
    {
      return s == String.size();
    }

    const char16_t Token = Pattern[p];
    if (Token == u'*')
    {
      if (p + 1 == Pattern.size())
      {
        return true;
      }
      for (size_t i = s; i < String.size(); ++i)
      {
        if (gReferenceMatch(String, i, Pattern, p + 1))
        {
          return true;
        }
      }
      return false;
    }

    if (s == String.size())
    {
      return false;
    }

    const char16_t Char = String[s];
    size_t Width = 1;
    bool Matches = false;

    if (Token == u'?')
    {
      Matches = true;
    }
    else if (Token == u'\\')
    {
      Matches = (Char == Pattern[p + 1]);
      Width = 2;
    }
    else if (Pattern.compare(p, 4, u"[ab]") == 0)
    {
      Matches = (Char == u'a' || Char == u'b');
      Width = 4;
    }
    else if (Pattern.compare(p, 4, u"[!a]") == 0)
    {
      Matches = (Char != u'a');
      Width = 4;
    }
    else
    {
      Matches = (Char == Token);
    }

    return Matches && gReferenceMatch(String, s + 1, Pattern, p + Width);
  }

  void gAllTexts(const std::vector<std::u16string>& Pieces, size_t MaxPieces,
    std::vector<std::u16string>& Result)
  {
    std::vector<std::u16string> Level = { u"" };
    Result = Level;
    for (size_t n = 0; n < MaxPieces; ++n)
    {
      std::vector<std::u16string> Next;
      for (const std::u16string& Text : Level)
      {
        for (const std::u16string& Piece : Pieces)
        {
          Next.push_back(Text + Piece);
        }
      }
      Result.insert(Result.end(), Next.begin(), Next.end());
      Level = std::move(Next);
    }
  }
}

TEST_F(StringMatchingTest, WildcardMatchAgreesWithTryingEveryPositionForEveryStar)
{
  std::vector<std::u16string> Patterns;
  gAllTexts({ u"*", u"?", u"a", u"b", u"[ab]", u"[!a]", u"\\*" }, 4, Patterns);
  std::vector<std::u16string> Strings;
  gAllTexts({ u"a", u"b", u"*" }, 5, Strings);

  int Failures = 0;
  for (const std::u16string& Pattern : Patterns)
  {
    for (const std::u16string& String : Strings)
    {
      const bool Expected = gReferenceMatch(String, 0, Pattern, 0);
      if (TString::SWildcardMatch(String.c_str(), Pattern.c_str(), false) != Expected && ++Failures <= 10)
      {
        ADD_FAILURE() << "pattern " << gDescribe(Pattern.c_str()) << " on "
          << gDescribe(String.c_str()) << ": expected " << Expected;
      }
    }
  }
  EXPECT_EQ(Failures, 0);
}

TEST_F(StringMatchingTest, ManyStarsDoNotMultiplyTheWork)
{
  // Trying every position for every star would take about 10^11 steps here.
  const TString Pattern("*a*a*a*a*a*a*a*a*a*a*b");
  const TString Many = TString("a") * 60;
  EXPECT_FALSE(Many.MatchesWildcard(Pattern));
  EXPECT_TRUE((Many + TString("b")).MatchesWildcard(Pattern));
  EXPECT_FALSE((TString("a") * 9 + TString("b")).MatchesWildcard(Pattern));
  EXPECT_TRUE((TString("xa") * 10 + TString("b")).MatchesWildcard(Pattern));
}

TEST_F(StringMatchingTest, MalformedPatternsNeverReadPastTheirEnd)
{
  // Run under AddressSanitizer: the texts are exactly as long as written.
  struct TCase { const char* pPattern; const char* pString; bool Matches; };
  const TCase Cases[] = {
    { "[abc", "a", false },     // a set that is never closed matches nothing
    { "[", "a", false },
    { "[!", "a", false },
    { "[a-", "a", false },
    { "a\\", "a\\", true },     // a lone trailing '\' stands for itself
    { "a\\", "a", false },
    { "[a-]", "-", true },      // a '-' right before ']' is a plain member
    { "[a-]", "a", true },
    { "[a-]", "b", false },
    { "*[", "xx", false },
    { "*\\", "x\\", true },
  };

  for (const TCase& Case : Cases)
  {
    SCOPED_TRACE(std::string("pattern \"") + Case.pPattern + "\" on \"" + Case.pString + "\"");

    // Exact-size copies, so that reading one unit too far is caught.
    const size_t PatternSize = std::char_traits<char>::length(Case.pPattern) + 1;
    const size_t StringSize = std::char_traits<char>::length(Case.pString) + 1;
    std::vector<char16_t> Pattern(Case.pPattern, Case.pPattern + PatternSize);
    std::vector<char16_t> String(Case.pString, Case.pString + StringSize);

    EXPECT_EQ(TString::SWildcardMatch(String.data(), Pattern.data(), false), Case.Matches);
    EXPECT_EQ(TString::SWildcardMatch(String.data(), Pattern.data(), true), Case.Matches);
  }
}

// =============================================================================
// Character classes
// =============================================================================

TEST_F(StringMatchingTest, SeparatorCharsAreWhiteSpaceAndEighteenMarks)
{
  const std::u16string Marks = u"\"'@(),./:;<>[\\]{|}";
  ASSERT_EQ(Marks.size(), 18u);

  for (char16_t Char = 0; Char < 128; ++Char)
  {
    const bool Expected = Marks.find(Char) != std::u16string::npos || ::iswspace(Char);
    EXPECT_EQ(TString::SIsSeperatorChar(Char), Expected) << "code " << int(Char);
  }

  for (char16_t Char : std::u16string(u"=-!?_#$%&*+^`~"))
  {
    EXPECT_FALSE(TString::SIsSeperatorChar(Char)) << "code " << int(Char);
  }
  EXPECT_TRUE(TString::SIsSeperatorChar(u'\t'));
  EXPECT_TRUE(TString::SIsSeperatorChar(u'\n'));
}

TEST_F(StringMatchingTest, WordStepClassesAreDisjoint)
{
  const std::u16string Paired = u"\"'()[]{}";

  for (char16_t Char = 1; Char < 128; ++Char)
  {
    SCOPED_TRACE(int(Char));
    EXPECT_EQ(TString::SIsPaired(Char), Paired.find(Char) != std::u16string::npos);

    const int Classes = int(TString::SIsPaired(Char)) + int(TString::SIsPunct(Char)) +
      int(TString::SIsAlnum(Char));
    EXPECT_LE(Classes, 1);
  }

  EXPECT_TRUE(TString::SIsAlnum(u'_'));
  EXPECT_FALSE(TString::SIsPunct(u'_'));
  EXPECT_FALSE(TString::SIsPunct(u'('));
  EXPECT_TRUE(TString::SIsPunct(u'-'));
  EXPECT_TRUE(TString::SIsPunct(u'!'));
  EXPECT_TRUE(TString::SIsPunct(u'@'));
  EXPECT_TRUE(TString::SIsAlnum(u'a'));
  EXPECT_TRUE(TString::SIsAlnum(u'Z'));
  EXPECT_TRUE(TString::SIsAlnum(u'7'));
  EXPECT_FALSE(TString::SIsAlnum(u' '));
}

// =============================================================================
// Word-wise cursor steps
// =============================================================================

TEST_F(StringMatchingTest, WordStepCases)
{
  struct TCase { const char* pText; int Position; bool Backwards; int Expected; };
  const TCase Cases[] = {
    // words and spaces
    { "foo  bar", 0, false, 5 },
    { "foo  bar", 1, false, 5 },
    { "foo  bar", 3, false, 5 },      // from the spaces: over them only
    { "foo  bar", 5, false, 8 },
    { "foo  bar", 8, true, 5 },
    { "foo  bar", 7, true, 5 },
    { "foo  bar", 5, true, 0 },       // back over the spaces and the word before
    { "foo  bar", 4, true, 0 },
    { "foo_bar baz", 0, false, 8 },   // '_' belongs to the word
    { "foo_bar baz", 11, true, 8 },
    // punctuation
    { "a, b", 1, false, 3 },          // the run, then the spaces behind it
    { "a.;  b", 1, false, 5 },
    { "a.;  b", 5, true, 1 },         // back over spaces, then the run before
    { "a.;  b", 3, true, 1 },
    { "x  ..y", 5, true, 1 },         // back over the run and the spaces before it
    { "x=y", 0, false, 1 },
    { "x=y", 1, false, 2 },
    { "x=y", 3, true, 2 },
    { "x=y", 2, true, 1 },
    { "--x", 0, false, 2 },
    // quotes and brackets are steps of their own
    { "(x)", 0, false, 1 },
    { "(x)", 1, false, 2 },
    { "(x)", 3, true, 2 },
    { "f(x)", 2, true, 1 },
    { "don't", 0, false, 3 },
    { "don't", 3, false, 4 },
    { "((x", 0, false, 1 },
    { "a ()", 4, true, 3 },
    // the ends
    { "abc", 3, false, 3 },
    { "abc", 7, false, 3 },
    { "", 0, false, 0 },
    { "abc", 1, true, 0 },
    { "abc", 0, true, 0 },
    { "abc", -4, true, 0 },
    { "   ", 3, true, 0 },            // white space down to the start
    { "   ", 2, true, 0 },
    { "   ", 0, false, 3 },
    { "ab ", 3, true, 0 },
  };

  for (const TCase& Case : Cases)
  {
    SCOPED_TRACE(std::string("\"") + Case.pText + "\" from " + std::to_string(Case.Position) +
      (Case.Backwards ? " backwards" : " forwards"));
    EXPECT_EQ(TString(Case.pText).FindNextWordOrSeparatorStart(Case.Position, Case.Backwards),
      Case.Expected);
  }
}

TEST_F(StringMatchingTest, WordStepsAlwaysMoveUntilTheEnds)
{
  // A control-key cursor walk must reach both ends of any text. In the "C"
  // locale non-ASCII letters belong to no class: each is a step of its own.
  const TString Texts[] = {
    TString("Hello, world! (x) = \"y\" ..."),
    gText("K\xC3\xA4se und Br\xC3\xB6tchen"),
    TString("\x01\x02 a"),
    TString("  lead and trail  "),
  };

  for (const TString& Text : Texts)
  {
    SCOPED_TRACE(gDescribe(Text));
    const int Size = Text.Size();

    int Steps = 0;
    for (int Pos = 0; Pos < Size; ++Steps)
    {
      const int Next = Text.FindNextWordOrSeparatorStart(Pos, false);
      ASSERT_GT(Next, Pos);
      ASSERT_LE(Next, Size);
      Pos = Next;
    }

    for (int Pos = Size; Pos > 0; ++Steps)
    {
      const int Next = Text.FindNextWordOrSeparatorStart(Pos, true);
      ASSERT_LT(Next, Pos);
      ASSERT_GE(Next, 0);
      Pos = Next;
    }
    EXPECT_GT(Steps, 0);
  }

#if !defined(_WIN32)
  // The C locale's letters: glibc knows only ASCII there, Windows' C
  // runtime classifies every Unicode letter.
  const TString Cheese = gText("K\xC3\xA4se");
  EXPECT_EQ(Cheese.FindNextWordOrSeparatorStart(0, false), 1);
  EXPECT_EQ(Cheese.FindNextWordOrSeparatorStart(1, false), 2);
  EXPECT_EQ(Cheese.FindNextWordOrSeparatorStart(2, true), 1);
  EXPECT_EQ(Cheese.FindNextWordOrSeparatorStart(4, true), 2);
#endif
}

TEST_F(StringMatchingTest, WordStepsFollowTheLocalesLetters)
{
  TScopedCTypeLocale Locale("C.UTF-8");
  if (!Locale.IsActive())
  {
    GTEST_SKIP() << "no C.UTF-8 locale on this machine";
  }

  const TString Text = gText("K\xC3\xA4se und Br\xC3\xB6tchen");
  EXPECT_EQ(Text.FindNextWordOrSeparatorStart(0, false), 5);
  EXPECT_EQ(Text.FindNextWordOrSeparatorStart(5, false), 9);
  EXPECT_EQ(Text.FindNextWordOrSeparatorStart(Text.Size(), true), 9);
  EXPECT_EQ(Text.FindNextWordOrSeparatorStart(4, true), 0);
}
