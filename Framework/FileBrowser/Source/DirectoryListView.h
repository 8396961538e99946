#pragma once

#include "Framework/CoreTypes/Source/Directory.h"
#include "Framework/CoreTypes/Source/WeakPtr.h"
#include "Framework/FileBrowser/Source/NodeListView.h"

#include <cstdint>

class TDiskBrowserView;
class TMenuEntry;
class TNodeListPreset;

// A folder below the root of a folder tree. Reads its sub-folders when
// unfolded, and again only when the folder's modification time moved.
class TDirectoryNode : public TNodeListViewNode
{
public:
  TDirectoryNode(const TDirectory& Directory, TFileProperties* pFileProperties);
  ~TDirectoryNode() override;

  const TDirectory& Directory() const { return mDirectory; }
  TFileProperties* FileProperties() const { return mpFileProperties.Object(); }
  int64_t LastModificationTime() const { return mLastModificationTime; }
  // How often the folder was listed, for the tree's callers and tests.
  int NumberOfReads() const { return mNumberOfReads; }

  bool HasChildren() const override { return mMayHaveSubDirs; }
  TBitmap* Icon() const override;
  TBitmap* SelectedIcon() const override;
  // 0.75 for hidden and system folders.
  float IconOpacity() const override;

  // The shared folder icons (null when the resource files are missing).
  static TRecolorableBitmap* SClosedFolderIcon();
  static TRecolorableBitmap* SOpenFolderIcon();

protected:
  void OnUpdateChildren(bool Force) override;

  bool mMayHaveSubDirs;
  TDirectory mDirectory;
  TPtr<TFileProperties> mpFileProperties;
  int64_t mLastModificationTime;
  int mNumberOfReads;
};

// The root row of a folder tree: shows its path shortened in the middle.
class TDirectoryRootNode : public TDirectoryNode
{
public:
  TDirectoryRootNode(const TDirectory& Directory, TFileProperties* pFileProperties,
    int MaxTextWidth);

  int MaxTextWidth() const { return mMaxTextWidth; }
  void SetMaxTextWidth(int Width) { mMaxTextWidth = Width; }

  TString DisplayText() const override;
  // The full path.
  TString Name() const override;

private:
  int mMaxTextWidth;
};

// The folder tree of a disk browser: one folder as root, its sub-folders
// below it, read lazily. Keeps its current preset in step with what it
// shows.
class TDirectoryListView : public TNodeListView
{
public:
  TDirectoryListView(TDiskBrowserView* pDiskBrowser, TNodeListPreset* pPreset);
  ~TDirectoryListView() override;

  TDiskBrowserView* DiskBrowser() const { return mpDiskBrowser.Object(); }
  TNodeListPreset* CurrentPreset() const { return mpCurrentPreset.Object(); }

  // Shows the preset's folder and expansion state; false when its folder
  // does not exist (nothing changes then).
  bool RecallPreset(TNodeListPreset* pPreset);

  TDirectory SelectedDirectory() const;
  void SelectFolder(const TDirectory& Directory);
  TDirectoryNode* FindFolderNode(const TDirectory& Directory) const;
  bool IsFolderUnfolded(const TDirectory& Directory) const;
  TDirectoryNode* RootFolderNode() const;
  // The root folder named by the current preset; empty without one.
  TDirectory RootDirectory() const;
  bool CanGoToParentFolder() const;

  void SetSelectionAsRoot();
  void GoToParentFolder();

  void CreateFolderInSelection();
  void RenameSelection();
  void DeleteSelection();
  void RevealSelection();

  void SetShowPresetMenu(bool Show) { mShowPresetMenu = Show; }
  bool ShowsPresetMenu() const { return mShowPresetMenu; }

  // The "Disk Browser Directories" menu's entries, as the right-button
  // release opens them.
  TList<TPtr<TMenuEntry> > ContextMenuEntries();

  // The node list view's and the list view's operations.
  void Refresh(bool Force) override;
  void OnItemActivated(int Index, int Flags) override;
  void OnSelectionChanged() override;
  void Resized() override;
  bool OnKey(const TKeyboardKey& Key, int Type, bool IsAutoRepeat) override;
  bool OnRightMouseUp(int X, int Y, int Flags) override;
  bool WantsFocusOnClick(int X, int Y, int Flags) override;
  const std::type_info& KeyCommandTypeInfo() const override;

private:
  int RootTextWidth() const;
  TDirectoryRootNode* NewRootNode(const TDirectory& Directory, const TString& Name) const;
  void ToggleSelection();

  TWeakPtr<TNodeListPreset> mpCurrentPreset;
  TWeakPtr<TDiskBrowserView> mpDiskBrowser;
  bool mIsRecovering;
  bool mShowPresetMenu;
};
