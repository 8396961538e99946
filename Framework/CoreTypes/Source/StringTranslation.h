#pragma once

#include "Framework/CoreTypes/Source/String.h"

// Fills the product's identity into user-visible texts. Every token begins
// with "$M":
//
//   $MProductString                the product name ("Morvex2")
//   $MVersionString                "V2.1.3"
//   $MAlphaOrBetaVersionString     the pre-release mark (empty for a release)
//   $MBuildNumberString            "V2.1.3 (Built: Nov  1 2022)"
//   $MProductNameAndVersionString  "Morvex2 V2.1.3"
//   $MBugReportEMailAddress, $MSupportEMailAddress, $MProductHomeURL
//
// Keeps no state; safe on any thread.
namespace TStringTranslation
{
  // Texts without "$M" come back as they are (sharing their buffer).
  TString Translate(const TString& String);

  // Translate(String), then up to five "%s" placeholders filled with the
  // arguments in order. The arguments are not translated; placeholders after
  // the fifth stay.
  TString Translate(const TString& String, const TString& Arg1,
    const TString& Arg2 = TString(), const TString& Arg3 = TString(),
    const TString& Arg4 = TString(), const TString& Arg5 = TString());
}
