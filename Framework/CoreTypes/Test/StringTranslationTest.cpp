#include "Framework/CoreTypes/Source/StringTranslation.h"

#include "Framework/CoreTypes/Source/ProductDescription.h"

#include "Framework/CoreTypes/Test/CoreTypesTestSupport.h"

#include <gtest/gtest.h>

#include <cctype>
#include <string>

namespace {

std::string STranslated(const char* pText)
{
  return SAscii(TStringTranslation::Translate(TString(pText)));
}

class TStringTranslationTest : public ::testing::Test
{
protected:
  static void SetUpTestSuite() { TString::SInit(); }
};

} // namespace

TEST_F(TStringTranslationTest, ProductDescriptionValues)
{
  EXPECT_EQ(SAscii(TProductDescription::ProductName()), "Morvex2");
  EXPECT_EQ(SAscii(TProductDescription::ProductVendorName()), "Ombrafeld");
  EXPECT_EQ(SAscii(TProductDescription::ProductProjectsLocation()), "Ombrafeld/XMorvex");
  EXPECT_EQ(TProductDescription::MajorVersion(), 2);
  EXPECT_EQ(TProductDescription::MinorVersion(), 1);
  EXPECT_EQ(TProductDescription::RevisionVersion(), 3);
  EXPECT_TRUE(TProductDescription::AlphaOrBetaVersionString().IsEmpty());

  const std::string BugReport = SAscii(TProductDescription::BugReportEMailAddress());
  EXPECT_TRUE(BugReport.size() > 5 && BugReport.front() == '<' && BugReport.back() == '>' &&
    BugReport.find('@') != std::string::npos && BugReport.find(' ') == std::string::npos)
    << BugReport;
  EXPECT_EQ(SAscii(TProductDescription::SupportEMailAddress()), BugReport);
  EXPECT_EQ(SAscii(TProductDescription::ProductHomeURL()).rfind("https://", 0), 0u);
}

TEST_F(TStringTranslationTest, ReplacesEveryToken)
{
  EXPECT_EQ(STranslated("$MProductString $MVersionString"), "Morvex2 V2.1.3");
  EXPECT_EQ(STranslated("$MProductNameAndVersionString"), "Morvex2 V2.1.3");
  EXPECT_EQ(STranslated("[$MAlphaOrBetaVersionString]"), "[]");
  EXPECT_EQ(STranslated("$MBugReportEMailAddress"),
    SAscii(TProductDescription::BugReportEMailAddress()));
  EXPECT_EQ(STranslated("$MSupportEMailAddress"),
    SAscii(TProductDescription::SupportEMailAddress()));
  EXPECT_EQ(STranslated("Visit $MProductHomeURL/update/$MVersionString"),
    "Visit " + SAscii(TProductDescription::ProductHomeURL()) + "/update/V2.1.3");
  EXPECT_EQ(STranslated("$MProductString$MProductString"), "Morvex2Morvex2");

  // "V2.1.3 (Built: Mmm dd yyyy)", the day padded with a space
  const std::string Build = STranslated("$MBuildNumberString");
  const std::string Prefix = "V2.1.3 (Built: ";
  ASSERT_EQ(Build.size(), Prefix.size() + 12) << Build;
  EXPECT_EQ(Build.substr(0, Prefix.size()), Prefix);
  const std::string Date = Build.substr(Prefix.size());
  EXPECT_TRUE(std::isupper((unsigned char)Date[0]) && std::islower((unsigned char)Date[1]) &&
    std::islower((unsigned char)Date[2]) && Date[3] == ' ') << Build;
  EXPECT_TRUE((Date[4] == ' ' || std::isdigit((unsigned char)Date[4])) &&
    std::isdigit((unsigned char)Date[5]) && Date[6] == ' ') << Build;
  EXPECT_TRUE(std::isdigit((unsigned char)Date[7]) && std::isdigit((unsigned char)Date[10]) &&
    Date[11] == ')') << Build;
}

TEST_F(TStringTranslationTest, TextsWithoutTokensComeBackUnchanged)
{
  const TString Hello("Hello");
  const TString Translated = TStringTranslation::Translate(Hello);
  EXPECT_EQ(Translated.Chars(), Hello.Chars()); // shares the buffer

  EXPECT_EQ(STranslated("$MFoo and $M"), "$MFoo and $M");
  EXPECT_EQ(STranslated("$mProductString"), "$mProductString"); // case-sensitive
  EXPECT_EQ(STranslated(""), "");
}

TEST_F(TStringTranslationTest, FillsPlaceholders)
{
  using TStringTranslation::Translate;

  EXPECT_EQ(SAscii(Translate(TString("%s of %s"), TString("a"), TString("b"))), "a of b");
  EXPECT_EQ(SAscii(Translate(TString("%s%s%s%s%s%s"), TString("1"), TString("2"),
    TString("3"), TString("4"), TString("5"))), "12345%s");
  // a placeholder inside an argument is filled by the next argument
  EXPECT_EQ(SAscii(Translate(TString("%s"), TString("x%sy"), TString("z"))), "xzy");
  // missing arguments fill in empty texts
  EXPECT_EQ(SAscii(Translate(TString("[%s|%s]"), TString("only"))), "[only|]");
  // tokens are translated before the arguments go in, and arguments are not
  EXPECT_EQ(SAscii(Translate(TString("$MProductString: %s"), TString("$MVersionString"))),
    "Morvex2: $MVersionString");

  EXPECT_EQ(SAscii(Translate(TString("Unable to convert a string from encoding '%s' to '%s'"),
    TString("UTF-8"), TString("no-such-encoding"))),
    "Unable to convert a string from encoding 'UTF-8' to 'no-such-encoding'");
}

TEST_F(TStringTranslationTest, WorksBeforeTheConstantsExist)
{
  TString::sInitialized = false;
  EXPECT_EQ(STranslated("$MProductString"), "Morvex2");
  EXPECT_EQ(SAscii(TStringTranslation::Translate(TString("%s!"), TString("x"))), "x!");
  TString::sInitialized = true;
}
