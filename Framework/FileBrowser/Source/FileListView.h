#pragma once

#include "Framework/CoreTypes/Source/Directory.h"
#include "Framework/CoreTypes/Source/TimeStamp.h"
#include "Framework/CoreTypes/Source/WeakPtr.h"
#include "Framework/FileBrowser/Source/NodeListView.h"

#include <cstdint>

class TDiskBrowserView;
class TMenuEntry;

// A file row of a file list.
class TFileListViewNode : public TNodeListViewNode
{
public:
  TFileListViewNode(const TDirectory& Directory, TFileProperties* pFileProperties);
  ~TFileListViewNode() override;

  const TDirectory& Directory() const { return mDirectory; }
  TFileProperties* FileProperties() const { return mpFileProperties.Object(); }

protected:
  TDirectory mDirectory;
  TPtr<TFileProperties> mpFileProperties;
};

// A folder entry of a file list: ".." or a sub-folder of the listed folder.
class TFlatDirectoryNode : public TNodeListViewNode
{
public:
  // ".." (no entry).
  TFlatDirectoryNode(const TDirectory& Directory, const TString& Name);
  TFlatDirectoryNode(const TDirectory& Directory, TFileProperties* pFileProperties);
  ~TFlatDirectoryNode() override;

  const TDirectory& Directory() const { return mDirectory; }
  TFileProperties* FileProperties() const { return mpFileProperties.Object(); }

  TBitmap* Icon() const override;
  TBitmap* SelectedIcon() const override;
  float IconOpacity() const override;

private:
  TDirectory mDirectory;
  TPtr<TFileProperties> mpFileProperties;
};

// The hidden root of a file list: its children are the rows.
class TFileListRootNode : public TNodeListViewNode
{
public:
  enum TSortMode
  {
    kSortByName = 0,
    kSortByDate = 1,
    kSortBySize = 2
  };

  TFileListRootNode(TDiskBrowserView* pDiskBrowser, int ShowFolders,
    const TDirectory& Directory, const TString& Name, const TList<TString>& Patterns,
    bool ShowAllFiles, int SortMode);
  ~TFileListRootNode() override;

  const TDirectory& Directory() const { return mDirectory; }
  int ShowFolders() const { return mShowFolders; }
  const TList<TString>& Patterns() const { return mPatterns; }
  bool ShowAllFiles() const { return mShowAllFiles; }
  int SortMode() const { return mSortMode; }
  int NumberOfReads() const { return mNumberOfReads; }

  bool HasChildren() const override { return mHasEntries; }

  // The name order of file names for the patterns: listed extensions
  // first in pattern order, then the others alphabetically, each group
  // in natural order. Negative when the first sorts first.
  static int SCompareByName(const TString& First, const TString& Second,
    const TList<TString>& Extensions);
  // The patterns' extensions ("*.qvprg" gives "qvprg"), lower-cased.
  static TList<TString> SSortExtensions(const TList<TString>& Patterns);

protected:
  void OnUpdateChildren(bool Force) override;

private:
  bool mHasEntries;
  int mShowFolders;
  TDirectory mDirectory;
  int64_t mLastModificationTime;
  TList<TString> mPatterns;
  bool mShowAllFiles;
  int mSortMode;
  TWeakPtr<TDiskBrowserView> mpDiskBrowser;
  int mNumberOfReads;
};

// The file list of a disk browser: the files of one folder (and optionally
// its sub-folders) as a flat list with size and date columns, a delayed
// selection notification, loading, trashing and dragging out.
class TFileListView : public TNodeListView
{
public:
  explicit TFileListView(TDiskBrowserView* pDiskBrowser);
  ~TFileListView() override;

  TDiskBrowserView* DiskBrowser() const { return mpDiskBrowser.Object(); }

  // Warns and changes nothing when the folder cannot be accessed.
  void SetDirectory(const TDirectory& Directory);
  TDirectory Directory() const { return mDirectory; }

  void SetFilter(const TList<TString>& Patterns, const TList<TString>& FurtherPatterns,
    bool ShowAllFiles, int SortMode, bool Refresh);
  const TList<TString>& Patterns() const { return mPatterns; }
  const TList<TString>& FurtherPatterns() const { return mFurtherPatterns; }
  bool ShowAllFiles() const { return mShowAllFiles; }
  int SortMode() const { return mSortMode; }

  void SetShowFolders(int ShowFolders);
  int ShowFolders() const { return mShowFolders; }
  void SetOfferLoadEntries(bool Offer) { mOfferLoadEntries = Offer; }
  bool OffersLoadEntries() const { return mOfferLoadEntries; }

  TString SelectedItemName() const;
  // Full paths (folder + name) of the selected rows in selection order.
  TList<TString> SelectedPaths() const;
  bool IsSelectionNotificationPending() const { return mSelectionNotificationPending; }

  void SelectAllFiles();
  void RenameSelection();
  void CreateFolder();
  void DeleteSelection();
  void RevealSelection();

  // The "Disk Browser Files" menu's entries, as the right-button release
  // opens them.
  TList<TPtr<TMenuEntry> > ContextMenuEntries();

  // "%d KB" of the size rounded up to kilobytes, with one "." before the
  // last three digits from 1000 KB on.
  static TString SSizeText(int64_t SizeInBytes);

  // The columns that fit a row whose text starts at x (0 when dropped).
  void ColumnWidths(int X, int& SizeColumn, int& DateColumn);

  // The node list view's and the list view's operations.
  void Refresh(bool Force) override;
  void DrawItem(TSurface* pSurface, int Y, int Index, int TextColorIndex,
    int BackgroundColorIndex) override;
  TString ItemToolTip(int Index) const override;
  void OnItemActivated(int Index, int Flags) override;
  void OnSelectionChanged() override;
  bool OnLeftMouseDown(int X, int Y, int Flags) override;
  bool OnRightMouseUp(int X, int Y, int Flags) override;
  void OnTimer() override;
  bool OnKey(const TKeyboardKey& Key, int Type, bool IsAutoRepeat) override;
  bool CanDragItems(const TList<int>& Indices, int& Value) override;
  TDragContent* CreateDragContent(const TList<int>& Indices, int Value) override;
  bool AcceptsDrop(int X, int Y, TDragContent* pContent, int Operation) override;
  bool WantsFocusOnClick(int X, int Y, int Flags) override;
  const std::type_info& KeyCommandTypeInfo() const override;

private:
  void ArmSelectionNotification();
  void ClearSelectionNotification();
  void MeasureColumns();
  bool IsFileRow(int Row) const;
  TString RowPath(int Row) const;
  void MoveFilesToTrash(const TList<int>& Rows);
  // Menu actions on the disk browser.
  void LoadSelection();
  void LoadSelectionWithOptions();
  void SortByName();
  void SortBySize();
  void SortByDate();
  bool IsSortedByName() const { return mSortMode == 0; }
  bool IsSortedBySize() const { return mSortMode == 2; }
  bool IsSortedByDate() const { return mSortMode == 1; }
  void ToggleShowFileSizes();
  void ToggleShowModificationDates();
  bool ShowsFileSizes() const;
  bool ShowsModificationDates() const;
  void RefreshBrowser();

  TDirectory mDirectory;
  TList<TString> mPatterns;
  TList<TString> mFurtherPatterns;
  bool mSelectionNotificationPending;
  bool mWaitForClickDelay;
  bool mSelectionNotificationFlag;
  TTimeStamp mArmTime;
  TTimeStamp mPeriodicTime;
  TDirectory mNotifiedDirectory;
  TString mNotifiedName;
  int mDateColumnWidth;
  int mSizeColumnWidth;
  int mSortMode;
  bool mShowAllFiles;
  TWeakPtr<TDiskBrowserView> mpDiskBrowser;
  bool mOfferLoadEntries;
  int mShowFolders;
};
