#pragma once

#include "Framework/Application/Source/Bitmap.h"
#include "Framework/CoreTypes/Source/Pointer.h"
#include "Framework/CoreTypes/Source/String.h"

// A bitmap of the resource folder, or null when its file is missing: the
// view that shows it leaves its place empty then. With BlackIsTransparent,
// black is its colour key. For TBitmap and TRecolorableBitmap.
template <class TBitmapType>
TPtr<TBitmapType> gLoadOptionalBitmap(const TString& Path, bool BlackIsTransparent = false);
