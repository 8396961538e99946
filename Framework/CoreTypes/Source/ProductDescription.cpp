/*
 * Supplies the product's fixed names, version numbers and contact texts, each string built anew
 * from a literal.
 */
#include "Framework/CoreTypes/Source/ProductDescription.h"

TString TProductDescription::ProductName()
{
  // The digit repeats MajorVersion by hand, so both have to change together.
  return TString("Morvex2");
}

TString TProductDescription::ProductVendorName()
{
  return TString("Ombrafeld");
}

TString TProductDescription::ProductProjectsLocation()
{
  return TString("Ombrafeld/XMorvex");
}

int TProductDescription::MajorVersion()
{
  return 2;
}

int TProductDescription::MinorVersion()
{
  return 1;
}

int TProductDescription::RevisionVersion()
{
  return 3;
}

TString TProductDescription::AlphaOrBetaVersionString()
{
  // Refers to the shared empty buffer, so TString::SInit must have run before.
  return TString();
}

TString TProductDescription::BugReportEMailAddress()
{
  return TString("<support@morvex.audio>");
}

TString TProductDescription::SupportEMailAddress()
{
  // problem reports and support share one address
  return TString("<support@morvex.audio>");
}

TString TProductDescription::ProductHomeURL()
{
  return TString("https://www.morvex.audio");
}
