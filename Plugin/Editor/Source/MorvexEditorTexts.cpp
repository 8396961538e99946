/*
 * Puts the version text together from the product's three version numbers, an optional alpha or
 * beta mark and the pointer size of the build.
 */
#include "Plugin/Editor/Source/MorvexEditorTexts.h"

#include "Framework/CoreTypes/Source/ProductDescription.h"
#include "Framework/CoreTypes/Source/ValueToString.h"

TString gMorvexVersionNumber(const TString& AlphaOrBeta, const TString& Separator)
{
  const TString Format("%d");
  TString Text = ToString(TProductDescription::MajorVersion(), Format) + TString(".")
    + ToString(TProductDescription::MinorVersion(), Format) + TString(".")
    + ToString(TProductDescription::RevisionVersion(), Format);
  // An empty mark drops the separator too, so "2.1.3" gains no trailing blank.
  if (!AlphaOrBeta.IsEmpty())
  {
    Text += Separator + AlphaOrBeta;
  }
  return Text;
}

TString gMorvexVersionText(const TString& Prefix, const TString& AlphaOrBeta)
{
  return Prefix + gMorvexVersionNumber(AlphaOrBeta, TString(" ")) + TString(" (")
    + TString(sizeof(void*) == 8 ? "64-bit" : "32-bit") + TString(")");
}
