/*
 * Checks the conversion of numbers, booleans and strings to text and back, mostly through ToString
 * and StringToValue with printf-like formats. Much of it turns on what must not change: the
 * spelling of stored texts, the value when reading fails, and the result under a locale with a
 * decimal comma. The later tests compare the float routines gFloatToChars and gCharsToFloat, and
 * the general functions above them, with snprintf and sscanf over a large set of values. Floats
 * are compared by bits there, so the sign of a zero counts too.
 */
#include "Framework/CoreTypes/Source/ValueToString.h"

#include "Framework/CoreTypes/Test/CoreTypesTestSupport.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

namespace {

class TValueToStringTest : public ::testing::Test
{
protected:
  // Runs once before the first test of the suite and fills the string constants the conversions
  // use. The test that clears the initialized flags sets them again for this reason.
  static void SetUpTestSuite() { TString::SInit(); }
};

// Switches LC_NUMERIC to the first available locale whose decimal mark is a
// comma and back again at the end.
class TCommaLocale
{
public:
  // Copies the old name into a std::string first, because later setlocale calls may overwrite the
  // buffer it came from. The setting belongs to the whole process.
  TCommaLocale()
    : mOldLocale(std::setlocale(LC_NUMERIC, nullptr)), mActive(false)
  {
    const char* const kCandidates[] = { "de_DE.UTF-8", "de_DE.utf8", "de_DE",
      "fr_FR.UTF-8", "fr_FR.utf8", "nl_NL.UTF-8", "es_ES.UTF-8", "it_IT.UTF-8",
      // the C runtime's name on Windows
      "German_Germany.1252" };

    for (const char* pName : kCandidates)
    {
      // A locale that is not installed gives null. An installed one must also really use a comma,
      // which is looked up and not taken from the name.
      if (std::setlocale(LC_NUMERIC, pName) &&
          std::localeconv()->decimal_point[0] == ',')
      {
        mActive = true;
        return;
      }
    }
    // A candidate may have been set and then turned down for its decimal mark, so the old locale
    // is put back here as well. The object then stays inactive.
    std::setlocale(LC_NUMERIC, mOldLocale.c_str());
  }

  ~TCommaLocale() { std::setlocale(LC_NUMERIC, mOldLocale.c_str()); }

  bool IsActive() const { return mActive; }

private:
  std::string mOldLocale;
  bool mActive;
};

} // namespace

// -------------------------------------------------------------------------------------------------

TEST_F(TValueToStringTest, FloatTextsAreTheStoredForm)
{
  // With "%.9g" the values 0, 1 and 0.5 have fixed spellings, so 1 gives "1.0" while 2 gives plain
  // "2". Negative zero loses its sign. Other formats such as "%g" do not use these spellings and
  // give "0" and "1".
  struct TCase { float mValue; const char* pFormat; const char* pExpected; };
  const TCase kCases[] = {
    { 0.0f, "%.9g", "0.0" },
    { -0.0f, "%.9g", "0.0" },
    { 1.0f, "%.9g", "1.0" },
    { 0.5f, "%.9g", "0.5" },
    { 2.0f, "%.9g", "2" },
    { 0.25f, "%.9g", "0.25" },
    { 0.1f, "%.9g", "0.100000001" },
    { 0.0f, "%g", "0" },
    { 1.0f, "%g", "1" },
    { 0.5f, "%.3f", "0.500" },
    { std::numeric_limits<float>::quiet_NaN(), "%.9g", "NaN" },
    { std::numeric_limits<float>::infinity(), "%.9g", "INF" },
    { -std::numeric_limits<float>::infinity(), "%.9g", "-INF" },
    { std::numeric_limits<float>::max(), "%.9g", "3.40282347e+38" },
  };

  for (const TCase& Case : kCases)
  {
    EXPECT_EQ(SAscii(ToString(Case.mValue, TString(Case.pFormat))), Case.pExpected)
      << Case.mValue << " with " << Case.pFormat;
  }

  EXPECT_EQ(SAscii(ToString(0.1f)), "0.100000001"); // the default writing format
}

// Same spellings as for floats, with 17 digits. The length 316 in the last check is made of 309
// digits, the decimal mark and the six decimals of "%f".
TEST_F(TValueToStringTest, DoubleTextsAreTheStoredForm)
{
  EXPECT_EQ(SAscii(ToString(-0.0, TString("%.17lg"))), "0.0");
  EXPECT_EQ(SAscii(ToString(1.0, TString("%.17lg"))), "1.0");
  EXPECT_EQ(SAscii(ToString(0.1, TString("%.17lg"))), "0.10000000000000001");
  EXPECT_EQ(SAscii(ToString(std::nan(""), TString("%.17lg"))), "NaN");
  EXPECT_EQ(SAscii(ToString(-std::numeric_limits<double>::infinity())), "-INF");
  // the largest finite double is a number, not INF
  EXPECT_EQ(SAscii(ToString(std::numeric_limits<double>::max(), TString("%.17lg"))),
    "1.7976931348623157e+308");
  // the 512-byte buffer takes the 309 digits of "%f"
  EXPECT_EQ(ToString(std::numeric_limits<double>::max(), TString("%f")).Size(), 316);
}

TEST_F(TValueToStringTest, IntAndBoolTexts)
{
  EXPECT_EQ(SAscii(ToString(-1, TString("%d"))), "-1");
  EXPECT_EQ(SAscii(ToString(0)), "0");
  EXPECT_EQ(SAscii(ToString(1)), "1");
  // Written as a difference because 2147483648 does not fit an int, so the minimum cannot be
  // written as one negated int literal.
  EXPECT_EQ(SAscii(ToString(-2147483647 - 1)), "-2147483648");
  EXPECT_EQ(SAscii(ToString(5, TString("%02d"))), "05");
  EXPECT_EQ(SAscii(ToString(255, TString("#%x!"))), "#ff!");
  EXPECT_EQ(SAscii(ToString(true)), "true");
  // Booleans and strings pass through with their own text; the number format given here has no
  // effect on them.
  EXPECT_EQ(SAscii(ToString(false, TString("%d"))), "false");
  EXPECT_EQ(SAscii(ToString(TString("x y"), TString("%d"))), "x y");
}

TEST_F(TValueToStringTest, FormatsThatDoNotFitTheValueGiveNoText)
{
  // these would read or write beyond the value in printf and scanf
  const char* const kBadIntFormats[] = { "%s", "%ld", "%n", "%*d", "%d %d", "", "no conversion", "%g" };
  // The formats fail for different reasons: a wrong type or size, an extra argument taken by the
  // star, two conversions, or none. Writing must give an empty text, and reading must fail with
  // the variable untouched.
  for (const char* pFormat : kBadIntFormats)
  {
    EXPECT_TRUE(ToString(42, TString(pFormat)).IsEmpty()) << pFormat;

    int Value = 7;
    EXPECT_FALSE(StringToValue(Value, TString("42"), TString(pFormat))) << pFormat;
    EXPECT_EQ(Value, 7);
  }

  float Float = 3.0f;
  EXPECT_FALSE(StringToValue(Float, TString("1.5"), TString("%lg"))); // would write 8 bytes
  EXPECT_EQ(Float, 3.0f);

  double Double = 3.0;
  EXPECT_FALSE(StringToValue(Double, TString("1.5"), TString("%g"))); // would write 4 bytes
  EXPECT_EQ(Double, 3.0);

  // A doubled percent sign is literal text and does not count as a second conversion.
  EXPECT_EQ(SAscii(ToString(50, TString("%d%%"))), "50%");
}

TEST_F(TValueToStringTest, ReadsIntegersWithScanfRules)
{
  // The value starts at 99, so the failing rows expect 99 again: a failed read must not write. In
  // "12abc" reading stops at the first character that does not belong to the number and still
  // succeeds with 12.
  struct TCase { const char* pText; bool mSucceeds; int mExpected; };
  const TCase kCases[] = {
    { "12abc", true, 12 },
    { "  -7", true, -7 },
    { "-1", true, -1 },
    { "0", true, 0 },
    { "1", true, 1 },
    { "2147483647", true, 2147483647 },
    { "abc", false, 99 },
    { "", false, 99 },
    { "   ", false, 99 },
  };

  for (const TCase& Case : kCases)
  {
    int Value = 99;
    EXPECT_EQ(StringToValue(Value, TString(Case.pText), TString("%d")), Case.mSucceeds)
      << Case.pText;
    EXPECT_EQ(Value, Case.mExpected) << Case.pText;
  }

  // StringToInt has no way to report failure: an unreadable text gives 0, just as "0" would.
  EXPECT_EQ(StringToInt(TString("abc")), 0);
  EXPECT_EQ(StringToInt(TString("0x10"), TString("%x")), 16);
  EXPECT_EQ(StringToInt(TString("-1")), -1);
}

TEST_F(TValueToStringTest, ReadsBooleans)
{
  const char* const kTrueTexts[] = { "true", "YES", "TRUE", "Yes", "1" };
  const char* const kFalseTexts[] = { "false", "NO", "False", "no", "0" };

  // The variable starts at the opposite of the expected value, here and in the next loop, so a
  // read that reports success without writing is noticed.
  for (const char* pText : kTrueTexts)
  {
    bool Value = false;
    EXPECT_TRUE(StringToValue(Value, TString(pText))) << pText;
    EXPECT_TRUE(Value) << pText;
  }

  for (const char* pText : kFalseTexts)
  {
    bool Value = true;
    EXPECT_TRUE(StringToValue(Value, TString(pText))) << pText;
    EXPECT_FALSE(Value) << pText;
  }

  // The whole text has to match a known word. Unlike with numbers, a leading space or trailing
  // letters make it fail, and the value stays as it was.
  for (const char* pText : { "y", "", "2", "truex", " true" })
  {
    bool Value = true;
    EXPECT_FALSE(StringToValue(Value, TString(pText))) << pText;
    EXPECT_TRUE(Value) << pText;
  }
}

// glibc's sscanf refuses a precision, so writing formats must still read.
TEST_F(TValueToStringTest, ReadsBackWithTheWritingFormats)
{
  float Float = 0.0f;
  EXPECT_TRUE(StringToValue(Float, TString("0.100000001"), TString("%.9g")));
  EXPECT_EQ(Float, 0.1f);
  EXPECT_TRUE(StringToValue(Float, TString("2"), TString("%.9g")));
  EXPECT_EQ(Float, 2.0f);

  double Double = 0.0;
  EXPECT_TRUE(StringToValue(Double, TString("0.10000000000000001"), TString("%.17lg")));
  EXPECT_EQ(Double, 0.1);
  EXPECT_TRUE(StringToValue(Double, TString("-3.25"), TString("%8.3lf")));
  EXPECT_EQ(Double, -3.25);

  // every float written with the default format reads back to the same bits
  for (float Value : { 0.1f, 1.0f / 3.0f, -123456.789f, 1e-30f, 3.4e38f, 0.0f, 0.5f, 1.0f })
  {
    // A start value that is not in the list, so a read that writes nothing cannot match by
    // accident.
    float ReadBack = -1.0f;
    EXPECT_TRUE(StringToValue(ReadBack, ToString(Value), TString("%.9g")));
    EXPECT_EQ(ReadBack, Value);
    EXPECT_TRUE(StringToValue(ReadBack, ToString(Value)));
    EXPECT_EQ(ReadBack, Value);
  }

  // The spread goes down to 5e-324, the smallest positive double, where digits dropped in writing
  // or reading would show at once.
  for (double Value : { 0.1, 1.0 / 3.0, -1e300, 5e-324 })
  {
    double ReadBack = -1.0;
    EXPECT_TRUE(StringToValue(ReadBack, ToString(Value)));
    EXPECT_EQ(ReadBack, Value);
  }
}

TEST_F(TValueToStringTest, ReadsFloatsWithEitherDecimalMark)
{
  // A comma works as decimal mark without any change of locale, for the default formats of both
  // float and double.
  float Float = 0.0f;
  EXPECT_TRUE(StringToValue(Float, TString("1,5")));
  EXPECT_EQ(Float, 1.5f);
  EXPECT_TRUE(StringToValue(Float, TString("1.5")));
  EXPECT_EQ(Float, 1.5f);

  double Double = 0.0;
  EXPECT_TRUE(StringToValue(Double, TString("-2,25")));
  EXPECT_EQ(Double, -2.25);
  EXPECT_EQ(StringToDouble(TString("0,125")), 0.125);

  Float = 4.0f;
  EXPECT_FALSE(StringToValue(Float, TString("abc")));
  EXPECT_FALSE(StringToValue(Float, TString("")));
  EXPECT_EQ(Float, 4.0f);
  EXPECT_EQ(StringToDouble(TString("abc")), 0.0);
}

TEST_F(TValueToStringTest, ReadsSpecialFloatSpellings)
{
  float Float = 0.0f;
  EXPECT_TRUE(StringToValue(Float, TString("INF"), TString("%g")));
  // isinf is true for both signs, so the comparison with zero tells them apart.
  EXPECT_TRUE(std::isinf(Float) && Float > 0.0f);
  EXPECT_TRUE(StringToValue(Float, TString("-INF"), TString("%g")));
  EXPECT_TRUE(std::isinf(Float) && Float < 0.0f);
  EXPECT_TRUE(StringToValue(Float, TString("NaN"), TString("%g")));
  EXPECT_TRUE(std::isnan(Float));

  // the fast path texts in the writing format
  for (const char* pText : { "0.0", "1.0", "0.5" })
  {
    double Double = -1.0;
    EXPECT_TRUE(StringToValue(Double, TString(pText), TString("%.17lg"))) << pText;
    EXPECT_EQ(Double, std::atof(pText));
  }
}

TEST_F(TValueToStringTest, NonAsciiTextIsNarrowedToTilde)
{
  // "1\u00e9" narrows to "1~": the number still reads
  const char16_t kText[] = { u'1', 0x00E9, 0 };
  int Value = 0;
  // The accented letter becomes '~', which ends the number just as a letter does in "12abc".
  EXPECT_TRUE(StringToValue(Value, TString(kText)));
  EXPECT_EQ(Value, 1);

  // a format with a non-ASCII literal prints '~' in its place
  const char16_t kFormat[] = { u'%', u'd', 0x20AC, 0 };
  EXPECT_EQ(SAscii(ToString(7, TString(kFormat))), "7~");
}

TEST_F(TValueToStringTest, LongTextsAreNarrowedWithoutTheStack)
{
  // far beyond the stack limit for narrowed copies
  TString Long(std::string(100000, ' ').append("42").c_str());
  // The number follows 100000 spaces, which reading skips as leading white space. If the narrowed
  // copy were cut short, only spaces would be left and the read would fail.
  int Value = 0;
  EXPECT_TRUE(StringToValue(Value, Long));
  EXPECT_EQ(Value, 42);

  // printf output is cut at 255 characters
  TString Format(std::string(300, 'x').append("%d").c_str());
  // The 300 literal characters alone exceed the limit, so the number does not appear at all. The
  // limit is for this int text; a double written with "%f" reaches 316 characters in an earlier
  // test.
  EXPECT_EQ(ToString(1234, Format).Size(), 255);
}

TEST_F(TValueToStringTest, LiteralsServeBeforeTheConstantsExist)
{
  // what happens before TString::SInit has filled the constants
  TString::sInitialized = false;
  // Only the flags are cleared, the constants themselves stay filled. The conversions have to go
  // by the flags and fall back on literals.
  TDefaultStringFormatConsts::sInitialized = false;

  EXPECT_EQ(SAscii(ToString(std::numeric_limits<float>::quiet_NaN())), "NaN");
  EXPECT_EQ(SAscii(ToString(std::numeric_limits<double>::infinity())), "INF");
  EXPECT_EQ(SAscii(ToString(0.0f)), "0");   // no "0.0" shortcut without the constants
  EXPECT_EQ(SAscii(ToString(-1)), "-1");
  EXPECT_EQ(SAscii(ToString(true)), "true");
  bool Bool = false;
  EXPECT_TRUE(StringToValue(Bool, TString("YES")));
  EXPECT_TRUE(Bool);
  float Float = 0.0f;
  EXPECT_TRUE(StringToValue(Float, TString("1.0"), TString("%.9g")));
  EXPECT_EQ(Float, 1.0f);

  // The flags are static and shared with the other tests, so they must be set again. The checks
  // above are EXPECTs, which do not leave the function, so a failed one still gets here.
  TString::sInitialized = true;
  TDefaultStringFormatConsts::sInitialized = true;
}

TEST_F(TValueToStringTest, CommaLocale)
{
  // Restores the former locale when the test ends, also when it is skipped.
  TCommaLocale Locale;
  if (!Locale.IsActive())
  {
    GTEST_SKIP() << "no locale with a comma as decimal mark is installed";
  }

  float Float = 0.0f;
  // The point must read although this locale's own scanf expects a comma, and the comma must go on
  // working beside it.
  EXPECT_TRUE(StringToValue(Float, TString("1.5")));
  EXPECT_EQ(Float, 1.5f);
  EXPECT_TRUE(StringToValue(Float, TString("1,5")));
  EXPECT_EQ(Float, 1.5f);

  // saved texts never depend on the locale
  EXPECT_EQ(SAscii(ToString(0.0f)), "0.0");
  // Plain printf would write "0,25" under this locale.
  EXPECT_EQ(SAscii(ToString(0.25f)), "0.25");
  EXPECT_EQ(SAscii(ToString(-1.5e-7f)), "-1.50000005e-07");
  EXPECT_TRUE(StringToValue(Float, TString("0.5"), TString("%.9g")));
  EXPECT_EQ(Float, 0.5f);
  EXPECT_TRUE(StringToValue(Float, TString("0.125"), TString("%g")));
  EXPECT_EQ(Float, 0.125f);
}

namespace {

// Copies the bytes, as reading a float through an integer pointer is undefined. Comparing bits
// tells 0 from -0, which == does not.
uint32_t SBits(float Value)
{
  uint32_t Bits = 0;
  std::memcpy(&Bits, &Value, sizeof(Bits));
  return Bits;
}

float SFromBits(uint32_t Bits)
{
  float Value = 0.0f;
  std::memcpy(&Value, &Bits, sizeof(Value));
  return Value;
}

// What the default float format wrote with snprintf ("%.9g" and the
// stored spellings of the special values) in the C locale.
std::string SPrintfText(float Value)
{
  // NaN compares unequal to everything, so it has its own test. The comparison with 0 is true for
  // -0 as well, which therefore also gives "0.0".
  if (std::isnan(Value)) return "NaN";
  if (std::isinf(Value)) return (Value > 0.0f) ? "INF" : "-INF";
  if (Value == 0.0f) return "0.0";
  if (Value == 1.0f) return "1.0";
  if (Value == 0.5f) return "0.5";
  char Buffer[64];
  std::snprintf(Buffer, sizeof(Buffer), "%.9g", (double)Value);
  return Buffer;
}

// Floats next to every kind of boundary: rounding ties in the ninth digit,
// the switch between fixed and exponent notation, subnormals, the extremes.
std::vector<float> STrickyFloats()
{
  std::vector<float> Values = { 0.0f, -0.0f, 1.0f, 0.5f, -1.0f, 0.1f, 0.2f, 0.3f, 1.0f / 3.0f,
    2.0f / 3.0f, 0.125f, 0.200000003f, 123456789.0f, 999999999.0f, 1e9f, 9.99999944e8f,
    1e-4f, 9.99999975e-5f, 1e-5f, 0.0001f, 100000.0f, 1e15f, 1e16f, 1e17f, 16777216.0f,
    16777217.0f, 3.14159265f, 2.71828183f, 1e-38f, 1.17549435e-38f, 1.4e-45f, 1e-45f,
    -1e-40f, 3.40282347e+38f, -3.40282347e+38f, 0.999999940f, 1.00000012f, 0.0f + 1e-7f,
    0.746238291f, 4.2e-3f, 65504.0f, 1e10f, 1e-10f };
  // Adds the next float on either side of each boundary, then the boundary with its sign turned,
  // so that a switch one step too early or too late shows up.
  for (float Value : { 0.1f, 1.0f, 1e-5f, 1e-4f, 1e9f, 1e16f, 1.17549435e-38f })
  {
    Values.push_back(std::nextafter(Value, 0.0f));
    Values.push_back(std::nextafter(Value, 1e30f));
    Values.push_back(-Value);
  }
  // Given as bits because infinities, NaNs and the edges of the subnormal range are hard or
  // impossible to write exactly as plain literals.
  for (uint32_t Bits : { 0x00000001u, 0x007fffffu, 0x00800000u, 0x7f7fffffu, 0x3f7fffffu,
    0x7f800000u, 0xff800000u, 0x7fc00000u, 0xffc00001u })
  {
    Values.push_back(SFromBits(Bits));
  }
  // Powers of two and their neighbours: exact texts that end in a 5 right
  // after the ninth digit (ties) and values that round up to a new decade.
  for (int Exponent = -16; Exponent <= 31; ++Exponent)
  {
    // The power -13, for example, is 0.0001220703125: nine digits 122070312 and then exactly a 5,
    // a true tie. The power 30 is 1073741824, whose ten digits force exponent notation.
    const float Power = std::ldexp(1.0f, Exponent);
    Values.push_back(Power);
    Values.push_back(std::nextafter(Power, 0.0f));
    Values.push_back(3.0f * Power);
  }
  for (float Decade = 1e-4f; Decade < 1e9f; Decade *= 10.0f)
  {
    Values.push_back(std::nextafter(Decade, 0.0f));
    Values.push_back(std::nextafter(std::nextafter(Decade, 0.0f), 0.0f));
  }
  // Every parameter step a control can reach, then a fixed spread of bits.
  for (int i = 0; i <= 1000; ++i)
  {
    Values.push_back((float)i / 1000.0f);
    Values.push_back((float)i / 127.0f);
  }
  // A fixed start value and unsigned arithmetic that wraps by definition give the same 200000
  // patterns in every run, so a failure can be repeated.
  uint32_t State = 0x12345678u;
  for (int i = 0; i < 200000; ++i)
  {
    State = State * 1664525u + 1013904223u;
    Values.push_back(SFromBits(State));
  }
  return Values;
}

} // namespace

TEST_F(TValueToStringTest, DefaultFloatTextsAreThoseOfPrintfAndReadLikeScanf)
{
  const std::vector<float> Values = STrickyFloats();

  // printf's texts in the C locale, which every locale must give
  std::vector<std::string> Texts;
  // The expected texts are made before the locale changes. snprintf follows the locale and would
  // put commas into them later.
  Texts.reserve(Values.size());
  for (float Value : Values)
  {
    Texts.push_back(SPrintfText(Value));
  }

  // A failed ASSERT leaves just this lambda, so the second locale is still checked when the first
  // has failed.
  auto CheckAll = [&Values, &Texts](const char* pWhere)
  {
    for (size_t i = 0; i < Values.size(); ++i)
    {
      const float Value = Values[i];
      const std::string& Expected = Texts[i];
      char Buffer[kFloatCharsSize];
      const int Length = gFloatToChars(Value, Buffer);
      // The text is taken by the returned length, so the check does not depend on a terminating
      // zero in the buffer.
      ASSERT_EQ(std::string(Buffer, (size_t)Length), Expected) << pWhere << " bits 0x"
        << std::hex << SBits(Value);
      ASSERT_EQ(SAscii(ToString(Value)), Expected) << pWhere;
      ASSERT_EQ(SAscii(ToString(Value, TString("%.9g"))), Expected) << pWhere;

      // the text reads back to the same bits
      if (!std::isnan(Value))
      {
        // NaNs are left out above because their text does not carry their bits. For -0 the
        // expected bits are those of 0, as writing has dropped the sign.
        float Read = 7.0f;
        ASSERT_TRUE(StringToValue(Read, TString(Expected.c_str()))) << Expected;
        ASSERT_EQ(SBits(Read), SBits((Value == 0.0f) ? 0.0f : Value))
          << pWhere << " " << Expected;
      }
    }
  };

  CheckAll("C locale");
  // Made after the first pass, so that one runs under the old locale. Without an installed comma
  // locale the second pass is left out and the test still counts.
  TCommaLocale Locale;
  if (Locale.IsActive())
  {
    CheckAll("comma locale");
  }
}

TEST_F(TValueToStringTest, PlainDecimalTextsReadAsScanfReadsThem)
{
  // scanf in the C locale is what the general path reads with
  const char* const kTexts[] = { "0", "-0", "0.0", "1", "1.0", "0.5", ".5", "5.", "-.25",
    "0.100000001", "3.40282347e+38", "3.40282357e+38", "1e39", "-1e39", "1e-45", "7e-46",
    "1e-50", "1.17549435e-38", "1.4e-45", "123456789012345678901234567890",
    "0.000000000000000000000000000000000000000000001", "1E5", "1e+05", "1e-05", "2.5e0",
    "0.30000001192092896", "16777217", "1.00000006", "1.00000018", "9.99999944e8" };

  for (const char* pText : kTexts)
  {
    float Expected = 0.0f;
    ASSERT_EQ(std::sscanf(pText, "%g", &Expected), 1) << pText;

    float Fast = 7.0f;
    // The direct routine may decline a text, which is no failure here. If it accepts one, it must
    // give the same bits as sscanf, so "-0" has to keep its sign and "1.00000006", just above the
    // midpoint between 1 and the next float, has to round up.
    if (gCharsToFloat(pText, pText + std::strlen(pText), Fast))
    {
      EXPECT_EQ(SBits(Fast), SBits(Expected)) << pText;
    }
    // StringToValue has no such choice: it must succeed for these texts in both formats, whichever
    // way it takes inside.
    for (const char* pFormat : { "%g", "%.9g" })
    {
      float Read = 7.0f;
      EXPECT_TRUE(StringToValue(Read, TString(pText), TString(pFormat))) << pText;
      EXPECT_EQ(SBits(Read), SBits(Expected)) << pText << " with " << pFormat;
    }
  }

  // not plain decimals: left to the general path, which reads them as before
  const char* const kOthers[] = { "", " 1.5", "+1.5", "1.5 ", "1,5", "0x1p3", "INF", "nan",
    "1.5e", "1e", "-", ".", "1.2.3", "12abc", "--1", "1e5e5" };
  // The direct routine wants the whole range from begin to end to be one plain number, so a sign
  // '+', spaces or a tail make it decline. It must then leave the value at 7.
  for (const char* pText : kOthers)
  {
    float Fast = 7.0f;
    EXPECT_FALSE(gCharsToFloat(pText, pText + std::strlen(pText), Fast)) << pText;
    EXPECT_EQ(Fast, 7.0f);
  }
  float Read = 0.0f;
  EXPECT_TRUE(StringToValue(Read, TString("+1.5")));
  EXPECT_EQ(Read, 1.5f);
  EXPECT_TRUE(StringToValue(Read, TString(" 2.5 ")));
  EXPECT_EQ(Read, 2.5f);
  EXPECT_TRUE(StringToValue(Read, TString("12abc")));
  EXPECT_EQ(Read, 12.0f);
  EXPECT_TRUE(StringToValue(Read, TString("0x1p3")));
  // A hexadecimal float: 1 times 2 to the power of 3.
  EXPECT_EQ(Read, 8.0f);
}
