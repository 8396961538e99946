/*
 * Builds a strip of icon buttons and turns a click on one into a new root folder for the disk
 * browser. UpdateButtons makes a fresh button field from a list of specs, and the field reports
 * clicks by index to OnButtonClicked, which asks ButtonDirectory for the folder and hands it to
 * the browser. The order in which the specs are appended is therefore bound to the switch in
 * ButtonDirectory. The browser is held weakly, so its pointer is tested for null before use.
 */
#include "Framework/FileBrowser/Source/DrivesToolbarView.h"

#include "Framework/Application/Source/Bitmap.h"
#include "Framework/CoreTypes/Source/Exception.h"
#include "Framework/CoreTypes/Source/FolderLocations.h"
#include "Framework/CoreTypes/Source/StringTranslation.h"
#include "Framework/FileBrowser/Source/DiskBrowserView.h"
#include "Framework/Views/Source/Button.h"
#include "Framework/Views/Source/ButtonField.h"

namespace
{
  // An icon that cannot be loaded gives a null pointer instead of an exception, so the toolbar
  // still comes up; callers must test the result before using it.
  TPtr<TRecolorableBitmap> SLoadIcon(const char* pPath)
  {
    try
    {
      return TPtr<TRecolorableBitmap>(new TRecolorableBitmap(TString(pPath)));
    }
    catch (const TReadableException&)
    {
      return TPtr<TRecolorableBitmap>();
    }
  }

  const int kButtonSize = 18;

  struct TButtonSpec
  {
    const char* mpIcon;
    const char* mpToolTip;
    const char* mpName;
  };

  const TButtonSpec kFilesystem = { "Icons/Browser_Root.bmp",
    "Switch to the filesystem root.", "Filesystem" };
  const TButtonSpec kMedia = { "Icons/Browser_Volumes.bmp",
    "Switch to the '/media' directory.", "Media" };
  const TButtonSpec kHome = { "Icons/Browser_Home.bmp",
    "Switch to your home directory.", "Home" };
  const TButtonSpec kUserLibrary = { "Icons/Browser_UserLibrary.bmp",
    "Switch to your user library directory.", "User Library" };
  const TButtonSpec kBundledContent = { "Icons/Browser_Library.bmp",
    "Switch to $MProductString's bundled content directory.", "Bundled Content" };
}

TDrivesToolbarView::TDrivesToolbarView(int Orientation, TDiskBrowserView* pDiskBrowser)
  : mScrollOffset(0),
    mScrollingNeeded(false),
    mOrientation(Orientation),
    mpDiskBrowser(pDiskBrowser)
{
  const bool Vertical = Orientation == 1;
  const TPtr<TRecolorableBitmap> pBack = SLoadIcon(Vertical ? "Icons/ArrowUp.bmp"
    : "Icons/ArrowLeft.bmp");
  const TPtr<TRecolorableBitmap> pForward = SLoadIcon(Vertical ? "Icons/ArrowDown.bmp"
    : "Icons/ArrowRight.bmp");
  const TPointT<int> ArrowSize = Vertical ? TPointT<int>(18, 13) : TPointT<int>(13, 18);

  mpBackButton = new TButton();
  mpForwardButton = new TButton();
  TButton* const pButtons[2] = { mpBackButton.Object(), mpForwardButton.Object() };
  TBitmap* const pBitmaps[2] = { pBack.Object(), pForward.Object() };
  for (int i = 0; i < 2; ++i)
  {
    if (pBitmaps[i])
    {
      pButtons[i]->SetBitmaps(pBitmaps[i], pBitmaps[i]);
    }
    pButtons[i]->SetTriggerOnFlaggedRelease(true);
    pButtons[i]->SetSize(ArrowSize.X(), ArrowSize.Y());
    pButtons[i]->SetVisible(false);
    AddSubview(pButtons[i]);
  }
  mpBackButton->SetClickedFunction(TFunctionPtr<void>(this, &TDrivesToolbarView::ScrollBack));
  mpForwardButton->SetClickedFunction(TFunctionPtr<void>(this,
    &TDrivesToolbarView::ScrollForward));
  if (Vertical)
  {
    SetSize(18, 44);
  }
  else
  {
    SetSize(44, 18);
  }
  // Comes after SetSize because UpdateButtons returns at once while the width or height is below
  // 1.
  UpdateButtons();
}

TDrivesToolbarView::~TDrivesToolbarView() = default;

// Discards the old button field and builds a new one, so a pointer got earlier from ButtonField()
// must not be kept across a call. The browser's library folders are read here, so one that is set
// later gets its button only on the next call.
void TDrivesToolbarView::UpdateButtons()
{
  if (Width() < 1 || Height() < 1)
  {
    return;
  }
  // Cleared together with the field, because entry i names button i.
  mButtonNames.Empty();
  if (mpButtonField)
  {
    RemoveSubview(mpButtonField.Object());
    mpButtonField = TPtr<TButtonField>();
  }
  mScrollingNeeded = false;
  mpBackButton->SetVisible(false);
  mpForwardButton->SetVisible(false);
  mScrollOffset = 0;

  const TDiskBrowserView* pBrowser = mpDiskBrowser.Object();
  const bool HasUserLibrary = pBrowser && !pBrowser->UserLibraryDirectory().IsEmpty();
  const bool HasContent = pBrowser && !pBrowser->ProductContentDirectory().IsEmpty();
  TList<const TButtonSpec*> Specs;
  Specs.Append(&kFilesystem);
  Specs.Append(&kMedia);
  Specs.Append(&kHome);
  // With both library folders the user library is button 3 and the bundled content button 4; with
  // the bundled content alone, that one moves up to 3.
  if (HasUserLibrary)
  {
    Specs.Append(&kUserLibrary);
  }
  if (HasContent)
  {
    Specs.Append(&kBundledContent);
  }

  const int Count = Specs.Size();
  mpButtonField = new TButtonField(Count, mOrientation == 1 ? 1 : 0);
  // Each button takes 18 units along the strip: three give a length of 54, five give 90.
  if (mOrientation == 1)
  {
    mpButtonField->SetSize(kButtonSize, Count * kButtonSize);
  }
  else
  {
    mpButtonField->SetSize(Count * kButtonSize, kButtonSize);
  }
  mpButtonField->SetClickedFunction(TButtonField::TIndexFunction(this,
    &TDrivesToolbarView::OnButtonClicked));
  for (int i = 0; i < Count; ++i)
  {
    const TPtr<TRecolorableBitmap> pIcon = SLoadIcon(Specs[i]->mpIcon);
    if (pIcon)
    {
      mpButtonField->SetButtonBitmaps(i, pIcon.Object(), pIcon.Object(), true);
    }
    mpButtonField->SetButtonToolTip(i, TStringTranslation::Translate(
      TString(Specs[i]->mpToolTip)));
    mButtonNames.Append(TString(Specs[i]->mpName));
  }
  AddSubview(mpButtonField.Object());
}

// Index must mean the same here as in UpdateButtons. Index 3 falls back to the bundled content
// when there is no user library, which matches the strip with four buttons. An index out of range,
// or a folder the browser does not have, gives an empty directory.
TDirectory TDrivesToolbarView::ButtonDirectory(int Index) const
{
  const TDiskBrowserView* pBrowser = mpDiskBrowser.Object();
  const TDirectory UserLibrary = pBrowser ? pBrowser->UserLibraryDirectory() : TDirectory();
  const TDirectory Content = pBrowser ? pBrowser->ProductContentDirectory() : TDirectory();
  switch (Index)
  {
  case 0: return TDirectory(TString("/"));
  case 1: return TDirectory(TString("/media"));
  case 2: return gUserHomeDir();
  case 3: return UserLibrary.IsEmpty() ? Content : UserLibrary;
  case 4: return Content;
  default: return TDirectory();
  }
}

void TDrivesToolbarView::OnButtonClicked(int Index)
{
  TDiskBrowserView* pBrowser = mpDiskBrowser.Object();
  // The folder is looked up at click time, not when the button was made; an empty answer leaves
  // the browser's root as it is.
  const TDirectory Directory = ButtonDirectory(Index);
  if (pBrowser && !Directory.IsEmpty())
  {
    pBrowser->SetRootDirectory(Directory);
  }
}

void TDrivesToolbarView::ScrollBack()
{
  if (mScrollingNeeded && mScrollOffset > 0)
  {
    --mScrollOffset;
    UpdateButtons();
  }
}

void TDrivesToolbarView::ScrollForward()
{
  const int Shown = mpButtonField ? mpButtonField->NumberOfButtons() : 0;
  if (mScrollingNeeded && mScrollOffset < mButtonNames.Size() - Shown)
  {
    ++mScrollOffset;
    UpdateButtons();
  }
}

void TDrivesToolbarView::Resized()
{
  UpdateButtons();
}

bool TDrivesToolbarView::OnMouseWheelUp(int X, int Y, int Flags)
{
  ScrollBack();
  return true;
}

bool TDrivesToolbarView::OnMouseWheelDown(int X, int Y, int Flags)
{
  ScrollForward();
  return true;
}
