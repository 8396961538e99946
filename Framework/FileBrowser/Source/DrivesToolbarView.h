#pragma once

#include "Framework/CoreTypes/Source/Directory.h"
#include "Framework/CoreTypes/Source/List.h"
#include "Framework/CoreTypes/Source/Pointer.h"
#include "Framework/CoreTypes/Source/WeakPtr.h"
#include "Framework/Views/Source/View.h"

class TButton;
class TButtonField;
class TDiskBrowserView;

// A strip of icon buttons that roots a disk browser's tree at standard
// folders: the file system root, "/media", the home folder and the
// browser's library folders when it has them.
class TDrivesToolbarView : public TView
{
public:
  // Orientation: 1 vertical, 0 horizontal.
  TDrivesToolbarView(int Orientation, TDiskBrowserView* pDiskBrowser);
  ~TDrivesToolbarView() override;

  void UpdateButtons();
  void OnButtonClicked(int Index);
  void ScrollBack();
  void ScrollForward();

  const TList<TString>& ButtonNames() const { return mButtonNames; }
  TButtonField* ButtonField() const { return mpButtonField.Object(); }
  // The folder that button Index roots the browser at.
  TDirectory ButtonDirectory(int Index) const;
  bool NeedsScrolling() const { return mScrollingNeeded; }
  int ScrollOffset() const { return mScrollOffset; }

  void Resized() override;
  bool OnMouseWheelUp(int X, int Y, int Flags) override;
  bool OnMouseWheelDown(int X, int Y, int Flags) override;

private:
  TPtr<TButtonField> mpButtonField;
  TPtr<TButton> mpBackButton;
  TPtr<TButton> mpForwardButton;
  TList<TString> mButtonNames;
  int mScrollOffset;
  bool mScrollingNeeded;
  int mOrientation;
  TWeakPtr<TDiskBrowserView> mpDiskBrowser;
};
