#include "Framework/CoreTypes/Source/StringTranslation.h"

#include "Framework/CoreTypes/Source/ProductDescription.h"
#include "Framework/CoreTypes/Source/ValueToString.h"

namespace {

// "Mmm dd yyyy", the day padded with a space, fixed when the program is built
const char* const kBuildDate = __DATE__;

TString SVersionString()
{
  const TString Format("%d");
  const TString Point(".");

  return TString("V") + ToString(TProductDescription::MajorVersion(), Format) + Point +
    ToString(TProductDescription::MinorVersion(), Format) + Point +
    ToString(TProductDescription::RevisionVersion(), Format);
}

TString SBuildNumberString()
{
  TString Result = SVersionString();

  const TString AlphaOrBeta = TProductDescription::AlphaOrBetaVersionString();
  if (AlphaOrBeta.IsNotEmpty())
  {
    Result += TString(" ");
    Result += AlphaOrBeta;
  }

  Result += TString(" (Built: ");
  Result += TString(kBuildDate);
  Result += TString(")");
  return Result;
}

} // namespace

TString TStringTranslation::Translate(const TString& String)
{
  const TString DollarM = TString::sInitialized ? TString::sDollarM : TString("$M");

  if (String.Find(DollarM) < 0)
  {
    return String;
  }

  // values are asked for right before their token is replaced; nothing is cached
  TString Result(String);
  Result.Replace(TString("$MProductString"), TProductDescription::ProductName());
  Result.Replace(TString("$MVersionString"), SVersionString());
  Result.Replace(TString("$MAlphaOrBetaVersionString"),
    TProductDescription::AlphaOrBetaVersionString());
  Result.Replace(TString("$MBuildNumberString"), SBuildNumberString());
  Result.Replace(TString("$MProductNameAndVersionString"),
    TProductDescription::ProductName() + TString(" ") + SVersionString());
  Result.Replace(TString("$MBugReportEMailAddress"),
    TProductDescription::BugReportEMailAddress());
  Result.Replace(TString("$MSupportEMailAddress"), TProductDescription::SupportEMailAddress());
  Result.Replace(TString("$MProductHomeURL"), TProductDescription::ProductHomeURL());
  return Result;
}

TString TStringTranslation::Translate(const TString& String, const TString& Arg1,
  const TString& Arg2, const TString& Arg3, const TString& Arg4, const TString& Arg5)
{
  TString Result = Translate(String);

  const TString PercentS = TString::sInitialized ? TString::sPercentS : TString("%s");
  const TString* const Arguments[5] = { &Arg1, &Arg2, &Arg3, &Arg4, &Arg5 };

  // each search starts at the beginning, so a "%s" inside an inserted
  // argument is filled by the next argument
  for (int i = 0; i < 5 && Result.Find(PercentS) >= 0; ++i)
  {
    Result.ReplaceFirst(PercentS, *Arguments[i]);
  }

  return Result;
}
