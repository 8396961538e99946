#pragma once

#include "Framework/CoreTypes/Source/String.h"

// The version texts that the logo panel and the about box share.

// Major.minor.revision, then the alpha or beta text when there is one, after
// the separator.
TString gMorvexVersionNumber(const TString& AlphaOrBeta, const TString& Separator);
// The prefix, the version number with the alpha or beta text after a blank,
// and the build's word size: "V2.1.3 (64-bit)".
TString gMorvexVersionText(const TString& Prefix, const TString& AlphaOrBeta);
