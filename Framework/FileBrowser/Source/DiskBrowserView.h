#pragma once

#include "Framework/CoreTypes/Source/Directory.h"
#include "Framework/CoreTypes/Source/GloballyAccessible.h"
#include "Framework/CoreTypes/Source/List.h"
#include "Framework/CoreTypes/Source/String.h"
#include "Framework/CoreTypes/Source/WeakPtr.h"
#include "Framework/Views/Source/FocusRootView.h"

class TDirectoryListView;
class TDragContent;
class TFileListView;
class TFileListViewNode;
class TKeyboardKey;
class TNodeListPreset;
class TWindow;

// The centre of a file browser: joins a folder tree and a file list that
// ask it what to show and what to do with chosen files, routes the lists'
// commands to the focused list, stores and recalls folder-tree presets and
// refreshes both lists when folders change. Hosts derive from it and
// supply both lists. GUI thread only.
class TDiskBrowserView : public TGloballyAccessible<TDiskBrowserView>, public TFocusRootView
{
public:
  TDiskBrowserView();
  ~TDiskBrowserView() override;

  // The lists (every host supplies both).
  virtual TFileListView* FileListView() const = 0;
  virtual TDirectoryListView* DirectoryListView() const = 0;

  // Library folders offered by the drives toolbar; empty by default.
  virtual TDirectory ProductContentDirectory() const;
  virtual TDirectory UserLibraryDirectory() const;

  // Hooks of the lists; the base does nothing.
  virtual void OnLoadFiles(const TList<TString>& Paths, bool Activated, bool WithOptions);
  virtual void OnFileSelected(const TDirectory& Directory, const TString& FileName, bool Flag);
  virtual void OnBeforeFileChange();
  virtual void OnFileListTimer();
  // Drag content for the rows, or null to let the file list build its own.
  virtual TDragContent* OnStartDrag(const TList<int>& Rows);
  // The node of every file the file list reads; a plain file node here.
  virtual TFileListViewNode* NewFileListNode(const TDirectory& Directory,
    TFileProperties* pFileProperties);
  // Sees every key of both lists first; true leaves the key unhandled.
  virtual bool HandleKey(const TKeyboardKey& Key, bool KeyUp, bool IsAutoRepeat);
  // ["*.*"] and [].
  virtual TList<TString> FileExtensions() const;
  virtual TList<TString> AdditionalFileExtensions() const;

  virtual void SetDirectory(const TDirectory& Directory);
  virtual void SetRootDirectory(const TDirectory& Directory);
  virtual void RefreshFileList(bool Force);

  // A new empty record on every call; hosts that keep presets override it.
  virtual TPtr<TNodeListPreset> Preset(int Index);

  virtual int SortMode() const { return mSortMode; }
  virtual void SetSortMode(int Mode) { mSortMode = Mode; }
  virtual bool ShowFileSizes() const { return mShowFileSizes; }
  virtual void SetShowFileSizes(bool Show) { mShowFileSizes = Show; }
  virtual bool ShowModificationDates() const { return mShowModificationDates; }
  virtual void SetShowModificationDates(bool Show) { mShowModificationDates = Show; }
  virtual bool ShowAllFiles() const { return mShowAllFiles; }
  virtual void SetShowAllFiles(bool Show) { mShowAllFiles = Show; }

  // The live browser of the current context, or null.
  static TDiskBrowserView* SInstance() { return TGloballyAccessible<TDiskBrowserView>::SInstance(); }

  // Refreshes both lists now, or at the next showing while hidden.
  void Refresh(bool Force);
  bool IsRefreshPending() const { return mRefreshPending; }
  bool HasFocusInside() const;

  // Commands of the list that has the focus.
  void RenameSelection();
  void CreateNewDirectory();
  void RevealSelection();
  void DeleteSelection();
  void SelectAllFiles();
  void SetSelectedFolderAsRoot();
  void GoToParentDirectory();

  void StorePreset(int Index);
  void RecallPreset(int Index);

  void ApplyFileFilter(bool Refresh);
  void SortBy(int Mode);
  void ToggleShowFileSizes();
  void ToggleShowModificationDates();
  void LoadSelectedFiles(bool WithOptions);

  // Told that a folder changed on disk.
  void OnDirectoryChanged(const TDirectory& Directory);
  // The browser became visible.
  virtual void OnShown();

  // The view operations.
  void OnVisibilityChanged() override;
  void OnAttachedToMainFrame() override;
  bool WantsFocusOnClick(int X, int Y, int Flags) override;

  // The menu and key-binding commands: each acts on the live browser, on a
  // key press only.
  static void SCreateNewDirectoryCommand(int EventType, bool IsAutoRepeat);
  static void SRenameSelectionCommand(int EventType, bool IsAutoRepeat);
  static void SDeleteSelectionCommand(int EventType, bool IsAutoRepeat);
  static void SSetSelectedFolderAsRootCommand(int EventType, bool IsAutoRepeat);
  static void SGoToParentDirectoryCommand(int EventType, bool IsAutoRepeat);
  static void SRefreshCommand(int EventType, bool IsAutoRepeat);
  static void SRevealSelectionCommand(int EventType, bool IsAutoRepeat);
  static void SSelectAllFilesCommand(int EventType, bool IsAutoRepeat);
  static void SLoadSelectedFilesCommand(int EventType, bool IsAutoRepeat);
  static void SLoadSelectedFilesWithOptionsCommand(int EventType, bool IsAutoRepeat);
  static void SStorePresetCommand(int Index);
  static void SRecallPresetCommand(int Index);

  // Whether the focus lock lets a click with these flags focus a list.
  static bool SClickMayTakeFocus(int Flags);

  // A window that acts on this browser (a folder dialog) and is closed when
  // the browser goes: nothing else closes it with the browser's window.
  void CloseWithBrowser(TWindow* pWindow);

private:
  TList<TWeakPtr<TWindow> > mWindowsToClose;
  bool mRefreshPending;
  int mSortMode;
  bool mShowFileSizes;
  bool mShowModificationDates;
  bool mShowAllFiles;
};
