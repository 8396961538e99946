/*
 * Loads a bitmap and turns a TReadableException from loading or keying into a null pointer; other
 * exceptions pass through.
 */
#include "Framework/Application/Source/OptionalBitmap.h"

#include "Framework/CoreTypes/Source/Exception.h"

template <class TBitmapType>
TPtr<TBitmapType> gLoadOptionalBitmap(const TString& Path, bool BlackIsTransparent)
{
  try
  {
    TPtr<TBitmapType> pBitmap(new TBitmapType(Path));
    if (BlackIsTransparent)
    {
      pBitmap->SetColorKey(true, TColor(0, 0, 0));
    }
    return pBitmap;
  }
  catch (const TReadableException&)
  {
    return TPtr<TBitmapType>();
  }
}

// The template's body is visible here only, so other types would not link.
template TPtr<TBitmap> gLoadOptionalBitmap<TBitmap>(const TString& Path,
  bool BlackIsTransparent);
template TPtr<TRecolorableBitmap> gLoadOptionalBitmap<TRecolorableBitmap>(const TString& Path,
  bool BlackIsTransparent);
