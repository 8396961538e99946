#pragma once

#include "Framework/Application/Source/Bitmap.h"
#include "Framework/CoreTypes/Source/Exception.h"
#include "Framework/CoreTypes/Source/Pointer.h"
#include "Framework/CoreTypes/Source/String.h"

// The version texts and optional images that the logo panel, the about box
// and the switches share.

// Major.minor.revision, then the alpha or beta text when there is one, after
// the separator.
TString gMorvexVersionNumber(const TString& AlphaOrBeta, const TString& Separator);
// The prefix, the version number with the alpha or beta text after a blank,
// and the build's word size: "V2.1.3 (64-bit)".
TString gMorvexVersionText(const TString& Prefix, const TString& AlphaOrBeta);

// An image of the resource folder, or null when it is missing: the view then
// shows nothing in its place.
template <class TBitmapType>
TPtr<TBitmapType> gLoadOptionalBitmap(const char* pPath)
{
  try
  {
    return TPtr<TBitmapType>(new TBitmapType(TString(pPath)));
  }
  catch (const TReadableException&)
  {
    return TPtr<TBitmapType>();
  }
}
