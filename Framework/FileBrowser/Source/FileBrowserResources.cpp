/*
 * Small loading and menu helpers for the file browser, plus a counted pair of folder icons whose
 * Acquire and Release calls must be balanced.
 */
#include "Framework/FileBrowser/Source/FileBrowserResources.h"

#include "Framework/Application/Source/Bitmap.h"
#include "Framework/Application/Source/MenuEntry.h"
#include "Framework/Application/Source/OptionalBitmap.h"
#include "Framework/CoreTypes/Source/Exception.h"
#include "Framework/CoreTypes/Source/StringTranslation.h"

TPtr<TRecolorableBitmap> gLoadFileBrowserIcon(const char* pPath, bool BlackIsTransparent)
{
  return gLoadOptionalBitmap<TRecolorableBitmap>(TString(pPath), BlackIsTransparent);
}

TPointT<int> gFileBrowserBitmapSize(TBitmap* pBitmap)
{
  try
  {
    return pBitmap ? pBitmap->GetSize() : TPointT<int>(0, 0);
  }
  catch (const TReadableException&)
  {
    return TPointT<int>(0, 0);
  }
}

TPtr<TMenuEntry> gNewFileBrowserMenuEntry(const TFunctionPtr<void>& Action, const char* pName,
  bool Separator)
{
  TPtr<TMenuEntry> pEntry(new TMenuEntry(Action));
  pEntry->SetName(TStringTranslation::Translate(TString(pName)));
  if (Separator)
  {
    pEntry->SetSeparator(true);
  }
  return pEntry;
}

void TSharedFolderIcons::Acquire()
{
  // Only the step from 0 to 1 loads; for further holders the count alone rises.
  if (mHolders++ == 0)
  {
    mpClosed = new TPtr<TRecolorableBitmap>(gLoadFileBrowserIcon("Icons/Folder_closed.bmp", true));
    mpOpen = new TPtr<TRecolorableBitmap>(gLoadFileBrowserIcon("Icons/Folder_open.bmp", true));
  }
}

void TSharedFolderIcons::Release()
{
  // An extra Release would take the count to -1, and the next Acquire, seeing -1 rather than 0,
  // would load nothing.
  if (--mHolders == 0)
  {
    delete mpClosed;
    delete mpOpen;
    mpClosed = mpOpen = nullptr;
  }
}

TRecolorableBitmap* TSharedFolderIcons::Closed() const
{
  // Null has two sources: no holder at present, or an icon file that could not be loaded.
  return mpClosed ? mpClosed->Object() : nullptr;
}

TRecolorableBitmap* TSharedFolderIcons::Open() const
{
  return mpOpen ? mpOpen->Object() : nullptr;
}
