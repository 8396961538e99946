#pragma once

#include "Framework/CoreTypes/Source/FunctionPtr.h"
#include "Framework/CoreTypes/Source/Point.h"
#include "Framework/CoreTypes/Source/Pointer.h"

class TBitmap;
class TMenuEntry;
class TRecolorableBitmap;

// An icon of the resource folder, null when the file is missing (its place
// stays empty then). With the colour key, black is transparent.
TPtr<TRecolorableBitmap> gLoadFileBrowserIcon(const char* pPath, bool BlackIsTransparent);

// The bitmap's size, 0 x 0 for none or one that cannot be read.
TPointT<int> gFileBrowserBitmapSize(TBitmap* pBitmap);

// A menu entry with its translated name, and a separator above it.
TPtr<TMenuEntry> gNewFileBrowserMenuEntry(const TFunctionPtr<void>& Action, const char* pName,
  bool Separator = false);

// The closed and open folder icons, loaded by the first holder of a set
// and released with its last.
class TSharedFolderIcons
{
public:
  void Acquire();
  void Release();

  TRecolorableBitmap* Closed() const;
  TRecolorableBitmap* Open() const;

private:
  int mHolders = 0;
  TPtr<TRecolorableBitmap>* mpClosed = nullptr;
  TPtr<TRecolorableBitmap>* mpOpen = nullptr;
};
