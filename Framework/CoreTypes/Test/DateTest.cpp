/*
 * Checks dates and times of day as text, in comparisons and in conversions to and from the C
 * library's calendar structures, then the trace functions and the hex digit test. The date tests
 * share a fixture that initialises TString once for their suite, while the trace test does that
 * itself because it stands outside the fixture. Expected values that depend on the clock or the
 * time zone are worked out at run time instead of being fixed.
 */
#include "Framework/CoreTypes/Source/Date.h"
#include "Framework/CoreTypes/Source/Trace.h"

#include "Framework/CoreTypes/Test/CoreTypesTestSupport.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cstring>
#include <ctime>
#include <string>

namespace {

class TDateTest : public ::testing::Test
{
protected:
  static void SetUpTestSuite() { TString::SInit(); }
};

} // namespace

TEST_F(TDateTest, TextForms)
{
  // The arguments run day, month, year, while the text runs year, month, day. The year is padded
  // to four digits, so 999 becomes 0999, but a longer one such as 12345 keeps all its digits.
  EXPECT_EQ(SAscii(ToString(TDate(1, 11, 2022))), "2022-11-01");
  EXPECT_EQ(SAscii(ToString(TDate(2, 1, 12345))), "12345-01-02");
  EXPECT_EQ(SAscii(ToString(TDate(31, 12, 999))), "0999-12-31");
  EXPECT_EQ(SAscii(ToString(TDate())), "");

  EXPECT_EQ(SAscii(ToString(TDayTime(9, 5, 0))), "09:05:00");
  EXPECT_EQ(SAscii(ToString(TDayTime(23, 59, 60))), "23:59:60");
  EXPECT_EQ(SAscii(ToString(TDayTime(0, 0, 0))), ""); // midnight is written empty
}

TEST_F(TDateTest, ComparesFieldByField)
{
  // Months compare as numbers: 2 comes before 10, although as unpadded text "10" would sort before
  // "2".
  EXPECT_TRUE(TDate(1, 2, 2022) < TDate(1, 10, 2022));
  EXPECT_TRUE(TDate(31, 12, 2021) < TDate(1, 1, 2022)); // the year decides first
  EXPECT_FALSE(TDate(1, 1, 2022) < TDate(1, 1, 2022));
  EXPECT_FALSE(TDate(1, 1, 2022) > TDate(1, 1, 2022));
  EXPECT_TRUE(TDate(1, 1, 2022) >= TDate(1, 1, 2022));
  EXPECT_TRUE(TDate(2, 1, 2022) > TDate(1, 1, 2022));
  EXPECT_FALSE(TDate(1, 1, 2022) >= TDate(2, 1, 2022));
  EXPECT_TRUE(TDate(1, 1, 2022) != TDate(1, 1, 2023));
  EXPECT_TRUE(TDate(5, 6, 2020) == TDate(5, 6, 2020));

  EXPECT_TRUE(TDayTime(9, 59, 59) < TDayTime(10, 0, 0));
  EXPECT_TRUE(TDayTime(10, 0, 1) > TDayTime(10, 0, 0));
  EXPECT_FALSE(TDayTime(10, 0, 0) > TDayTime(10, 0, 0));
  EXPECT_TRUE(TDayTime(10, 0, 0) == TDayTime(10, 0, 0));
}

TEST_F(TDateTest, TmDateNormalises)
{
  // February 2022 has 28 days, so day 30 lies two days past its end and becomes 2 March. In a tm
  // the year counts from 1900 and the month from 0.
  const tm Rolled = TDate(30, 2, 2022).TmDate();
  EXPECT_EQ(Rolled.tm_year, 122);
  EXPECT_EQ(Rolled.tm_mon, 2); // March
  EXPECT_EQ(Rolled.tm_mday, 2);
  EXPECT_EQ(Rolled.tm_hour, 0);

  // The year 1800 would be -100 in tm_year; it is held at 0 instead.
  const tm Early = TDate(1, 1, 1800).TmDate();
  EXPECT_EQ(Early.tm_year, 0); // 1900

  // a real Tuesday
  EXPECT_EQ(TDate(1, 11, 2022).TmDate().tm_wday, 2);

  tm Broken;
  std::memset(&Broken, 0, sizeof(Broken));
  Broken.tm_year = 122;
  Broken.tm_mon = 10;
  Broken.tm_mday = 1;
  Broken.tm_hour = 9;
  Broken.tm_min = 5;
  Broken.tm_sec = 7;
  // The offsets are undone on the way back: 122 + 1900 is 2022, and month 10 + 1 is November.
  EXPECT_TRUE(TDate::SCreateFromTmTime(Broken) == TDate(1, 11, 2022));
  EXPECT_TRUE(TDayTime::SCreateFromTmTime(Broken) == TDayTime(9, 5, 7));
}

TEST_F(TDateTest, FromCalendarTimes)
{
  // noon on 1 November 2022 in local time, whatever the time zone
  tm Noon;
  std::memset(&Noon, 0, sizeof(Noon));
  Noon.tm_year = 122;
  Noon.tm_mon = 10;
  Noon.tm_mday = 1;
  Noon.tm_hour = 12;
  // A negative value lets mktime find out whether daylight saving applies. The 0 left by memset
  // would claim standard time and could shift the hour.
  Noon.tm_isdst = -1;
  const long Time = (long)std::mktime(&Noon);

  EXPECT_TRUE(TDate::SCreateFromStatTime(Time) == TDate(1, 11, 2022));
  EXPECT_TRUE(TDayTime::SCreateFromStatTime(Time) == TDayTime(12, 0, 0));

  // a time the C library cannot break down: today, and 00:00:00
  const long Unconvertible = 0x7FFFFFFFFFFFFFFFL;
  // Read before the fallback is made. The check below reads the date again, so a run that crosses
  // midnight still matches one of the two.
  const TDate Today = TDate::SCurrentDate();
  const TDate Fallback = TDate::SCreateFromStatTime(Unconvertible);
  EXPECT_TRUE(Fallback == Today || Fallback == TDate::SCurrentDate()); // midnight may pass
  EXPECT_TRUE(TDayTime::SCreateFromStatTime(Unconvertible) == TDayTime());

  EXPECT_GE(Today.Year(), 2022);
  EXPECT_GE(TDayTime::SCurrentDayTime().Hours(), 0);
  EXPECT_LE(TDayTime::SCurrentDayTime().Hours(), 23);
}

TEST_F(TDateTest, LocalizedDateFollowsTheUserLocaleAndRestoresIt)
{
  // Passing null only queries the locale. The result is copied because a later setlocale call may
  // overwrite the returned text.
  const std::string Before = std::setlocale(LC_TIME, nullptr);

  // the test environment's locale is "C" or C.UTF-8, whose "%x" is MM/DD/YY
  const std::string Text = SAscii(gLocalizedDateString(TDate(1, 11, 2022)));
  EXPECT_FALSE(Text.empty());
  EXPECT_NE(Text.find("22"), std::string::npos) << Text;

  EXPECT_EQ(std::string(std::setlocale(LC_TIME, nullptr)), Before);
}

TEST(TTraceTest, WritesLinesToStandardOutput)
{
  TString::SInit();

  ::testing::internal::CaptureStdout();
  gTrace("plain");
  gTrace(TString("unicode"));
  gTraceVar("%s %d", "var", 42);
  // A formatted message is cut at 4095 characters and still gets its line end.
  gTraceVar("%s", std::string(5000, 'x').c_str());
  const std::string Output = ::testing::internal::GetCapturedStdout();

  EXPECT_EQ(Output, "plain\nunicode\nvar 42\n" + std::string(4095, 'x') + "\n");
}

TEST(TTraceTest, HexChars)
{
  for (char16_t Char : { u'0', u'9', u'a', u'f', u'A', u'F' })
  {
    EXPECT_TRUE(SIsHexChar(Char)) << (int)Char;
  }
  // Most of these are direct neighbours of the valid ranges, where a comparison that is off by one
  // would show: '/' and ':' enclose the digits, '@' and '`' precede the letters.
  for (char16_t Char : { u'g', u'G', u'/', u':', u'@', u'`', (char16_t)0xFF10, (char16_t)0 })
  {
    EXPECT_FALSE(SIsHexChar(Char)) << (int)Char;
  }
}
