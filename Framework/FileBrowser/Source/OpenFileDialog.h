#pragma once

#include "Framework/CoreTypes/Source/Directory.h"
#include "Framework/CoreTypes/Source/List.h"
#include "Framework/CoreTypes/Source/Pointer.h"
#include "Framework/CoreTypes/Source/String.h"
#include "Framework/CoreTypes/Source/WeakPtr.h"
#include "Framework/Document/Source/Observer.h"
#include "Framework/Document/Source/Value.h"
#include "Framework/FileBrowser/Source/DiskBrowserView.h"
#include "Framework/Views/Source/Dialog.h"

class TButton;
class TDirectoryListView;
class TDrivesToolbarView;
class TFileListView;
class TNodeListPreset;
class TOpenFileDialog;
class TPopUpMenu;
class TTextField;

// The disk browser of the file dialog: its lists are the dialog's, loading
// a file accepts the dialog, and the sort and column settings are the
// dialog's (remembered for the next dialog of the process).
class TOpenFileFileListParentView : public TDiskBrowserView
{
public:
  explicit TOpenFileFileListParentView(TOpenFileDialog* pDialog);
  ~TOpenFileFileListParentView() override;

  TFileListView* FileListView() const override;
  TDirectoryListView* DirectoryListView() const override;
  void OnLoadFiles(const TList<TString>& Paths, bool Activated, bool WithOptions) override;
  void OnFileSelected(const TDirectory& Directory, const TString& FileName,
    bool Flag) override;
  TFileListViewNode* NewFileListNode(const TDirectory& Directory,
    TFileProperties* pFileProperties) override;
  TList<TString> FileExtensions() const override;
  TList<TString> AdditionalFileExtensions() const override;
  void SetDirectory(const TDirectory& Directory) override;
  void SetRootDirectory(const TDirectory& Directory) override;
  void RefreshFileList(bool Force) override;
  int SortMode() const override;
  void SetSortMode(int Mode) override;
  bool ShowFileSizes() const override;
  void SetShowFileSizes(bool Show) override;
  bool ShowModificationDates() const override;
  void SetShowModificationDates(bool Show) override;
  // The file-type menu decides which files are shown.
  bool ShowAllFiles() const override;
  void SetShowAllFiles(bool Show) override;

private:
  TWeakPtr<TOpenFileDialog> mpDialog;
};

// The toolkit's modal file chooser: a folder, one or several existing
// files, or the name of a file to write. At start-up SInit makes it the
// core types' file-chooser callbacks. GUI thread only.
class TOpenFileDialog : public TDialog
{
public:
  enum TDialogType
  {
    kDirectoryDialog = 0,
    kOpenDialog = 1,
    kSaveDialog = 2
  };

  // Registers the four callbacks (on Windows only when toolkit dialogs are
  // preferred). SExit forgets the visited folders; the callbacks stay.
  static void SInit();
  static void SExit();
  static void SSetPreferToolkitDialogs(bool Prefer);
  static bool SPreferToolkitDialogs();

  // Every pattern followed by ";": the key of the visited folders.
  static TString SFileExtensionsKey(const TList<TString>& FileExtensions);
  // The first folder accepted for the key since SExit, empty when none.
  static TString SVisitedDirectory(const TString& Key);
  static int SNumberOfVisitedDirectories();
  // The dialog that one of the callbacks runs now, null outside them.
  static TOpenFileDialog* SRunningDialog();

  // The callbacks: each runs a dialog modally; an empty result is a cancel.
  static TDirectory SBrowseForDirectory(const TDirectory& InitialDirectory,
    const TString& Message);
  static TString SBrowseForFilenameToRead(const TList<TString>& FileExtensions,
    const TDirectory& InitialDirectory, const TString& InitialFileName, const TString& Title);
  static TList<TString> SBrowseForMultipleFilenamesToRead(
    const TList<TString>& FileExtensions, const TDirectory& InitialDirectory,
    const TString& InitialFileName, const TString& Title);
  static TString SBrowseForFilenameToWrite(const TList<TString>& FileExtensions,
    const TDirectory& InitialDirectory, const TString& InitialFileName, const TString& Title);

  // Builds the dialog hidden; Open shows it.
  TOpenFileDialog(int Type, const TList<TString>& FileExtensions,
    const TDirectory& InitialDirectory, const TString& InitialFileName, const TString& Title,
    bool AllowMultipleSelection);
  ~TOpenFileDialog() override;

  // Shows the dialog centred and gives the keyboard focus to the file list
  // (open), the folder tree (folder) or the name field (save). Showing
  // dispatches the server's events, which take and drop references: the
  // caller must hold the dialog already.
  void Open();

  // The result after the modal run; asks before a save overwrites a file.
  TList<TString> SelectedPaths();

  bool CanAccept() const;
  void OnOk();
  void OnCancel();
  void ApplyFileFilter();
  void SetCurrentDirectory(const TDirectory& Directory);
  void UpdateDirectoryTree();

  int Type() const { return mType; }
  bool IsCancelled() const { return mCancelled; }
  const TList<TString>& FileExtensions() const { return mFileExtensions; }
  TValue<TString>* FileName() { return &mFileName; }
  TValue<TDirectory>* CurrentDirectory() { return &mCurrentDirectory; }
  TValue<int>* FileTypeIndex() { return &mFileTypeIndex; }
  TValue<int>* SortMode() { return &mSortMode; }
  bool ShowFileSizes() const { return mShowFileSizes; }
  bool ShowModificationDates() const { return mShowModificationDates; }

  TTextField* FileNameField() const { return mpFileNameField.Object(); }
  TOpenFileFileListParentView* Browser() const { return mpBrowser.Object(); }
  TFileListView* FileListView() const { return mpFileListView.Object(); }
  TDirectoryListView* DirectoryListView() const { return mpDirectoryListView.Object(); }
  TNodeListPreset* DirectoryPreset() const { return mpDirectoryPreset.Object(); }
  TDrivesToolbarView* DrivesToolbar() const { return mpDrivesToolbar.Object(); }
  TPopUpMenu* FileTypeMenu() const { return mpFileTypeMenu.Object(); }
  TButton* OkButton() const { return mpOkButton.Object(); }
  TButton* CancelButton() const { return mpCancelButton.Object(); }

private:
  friend class TOpenFileFileListParentView;

  static TList<TString> SRun(int Type, const TList<TString>& FileExtensions,
    const TDirectory& InitialDirectory, const TString& InitialFileName, const TString& Title,
    bool AllowMultipleSelection);

  void BuildFileModeBottom(TView* pParent);
  void BuildFolderModeBottom(TView* pParent);
  TButton* NewButton(const TString& Text, void (TOpenFileDialog::*pAction)());
  void OnCurrentDirectoryChanged(TObservable* pSender, int Message);
  void OnFilterSettingChanged(TObservable* pSender, int Message);
  static bool SOnListKey(void* pObject, const TKeyboardKey& Key, int Type, bool IsAutoRepeat);
  static bool SOnFileNameKey(void* pObject, const TKeyboardKey& Key, int Type,
    bool IsAutoRepeat);
  bool OnListKey(const TKeyboardKey& Key, int Type, bool IsAutoRepeat);
  bool OnFileNameKey(const TKeyboardKey& Key, int Type, bool IsAutoRepeat);
  // The selected folder of the folder mode.
  TString SelectedFolderName() const;

  TPtr<TTextField> mpFileNameField;
  TPtr<TOpenFileFileListParentView> mpBrowser;
  TPtr<TFileListView> mpFileListView;
  TPtr<TDirectoryListView> mpDirectoryListView;
  TPtr<TNodeListPreset> mpDirectoryPreset;
  int mType;
  bool mAllowMultipleSelection;
  bool mCancelled;
  TList<TString> mFileExtensions;
  TObservableBaseType<int> mFileTypeIndex;
  TObservableBaseType<TString> mFileName;
  TObservableBaseType<TDirectory> mCurrentDirectory;
  TObservableBaseType<int> mSortMode;
  bool mShowFileSizes;
  bool mShowModificationDates;

  TPtr<TDrivesToolbarView> mpDrivesToolbar;
  TPtr<TPopUpMenu> mpFileTypeMenu;
  TPtr<TButton> mpOkButton;
  TPtr<TButton> mpCancelButton;
  TPointT<int> mFrameSize;
  TPtr<TForwardingObserver<TOpenFileDialog> > mpDirectoryObserver;
  TPtr<TForwardingObserver<TOpenFileDialog> > mpFilterObserver;
};
