/*
 * Runs a modal dialog for opening files, saving a file or choosing a folder, and answers the
 * chosen paths. The static browse functions go through SRun, which builds a dialog, opens it,
 * waits for the modal run to end and only then asks for the paths. Inside the dialog the current
 * folder, file type and sort mode are observable values: lists, menus and keys only set them, and
 * the observers update the lists. A browser view around all other views passes clicks in the lists
 * on to the dialog. Display settings and visited folders also live in process-wide variables, from
 * which later dialogs start.
 */
#include "Framework/FileBrowser/Source/OpenFileDialog.h"

#include "Framework/Application/Source/KeyboardEvent.h"
#include "Framework/Application/Source/KeyboardKey.h"
#include "Framework/CoreTypes/Source/FileDialogs.h"
#include "Framework/CoreTypes/Source/FolderLocations.h"
#include "Framework/CoreTypes/Source/StringTranslation.h"
#include "Framework/CoreTypes/Source/System.h"
#include "Framework/FileBrowser/Source/DirectoryListView.h"
#include "Framework/FileBrowser/Source/DrivesToolbarView.h"
#include "Framework/FileBrowser/Source/FileListView.h"
#include "Framework/FileBrowser/Source/NodeListPreset.h"
#include "Framework/FileBrowser/Source/NodeListView.h"
#include "Framework/Views/Source/BackgroundView.h"
#include "Framework/Views/Source/Button.h"
#include "Framework/Views/Source/PopUpMenu.h"
#include "Framework/Views/Source/Rack.h"
#include "Framework/Views/Source/TextField.h"
#include "Framework/Views/Source/TextView.h"
#include "Framework/Views/Source/WindowCaption.h"

#include <map>

namespace
{
  // Process-wide, shared by every instance; touched on the GUI thread only.
  std::map<TString, TString> sVisitedDirectories;
  // These three are the start values of the next dialog. The setters of the browser view write
  // them together with the running dialog's own copies.
  int sSortMode = 0;
  bool sShowFileSizes = false;
  bool sShowModificationDates = false;
  // On Windows SInit reads this once, so it has to be set before SInit runs.
  bool sPreferToolkitDialogs = false;
  TOpenFileDialog* spRunningDialog = nullptr;

  const int kListWidth = 376;
  const int kListHeight = 280;
  const int kRowHeight = 14;
  const int kBottomWidth = 380;
  const int kFieldWidth = 200;
  const int kFieldHeight = 18;
  const int kLabelWidth = 80;

  // Key handlers act only on the first press. Without this test a held Return or Escape, or its
  // release, would trigger the action again.
  bool SIsActivePress(int Type, bool IsAutoRepeat)
  {
    return Type == TKeyboardEvent::kKeyDown && !IsAutoRepeat;
  }

  bool SIsKey(const TKeyboardKey& Key, int ScanCode)
  {
    return Key.ScanCode() == ScanCode && Key.Modifiers() == 0;
  }

  bool SIsTabOrShiftTab(const TKeyboardKey& Key)
  {
    return Key.ScanCode() == TKeyboardKey::kKeyTab &&
      (Key.Modifiers() == 0 || Key.Modifiers() == TKeyboardKey::kShift);
  }

  // Clears the running dialog also when the modal run throws.
  class TRunningDialogScope
  {
  public:
    // Keeps the dialog that was running before, so that a dialog opened from within another one
    // gives the place back to it when it ends.
    explicit TRunningDialogScope(TOpenFileDialog* pDialog) : mpPrevious(spRunningDialog)
    {
      spRunningDialog = pDialog;
    }
    ~TRunningDialogScope() { spRunningDialog = mpPrevious; }

  private:
    TOpenFileDialog* mpPrevious;
  };
}

// =================================================================================================

TOpenFileFileListParentView::TOpenFileFileListParentView(TOpenFileDialog* pDialog)
  : TDiskBrowserView(),
    mpDialog(pDialog)
{
}

TOpenFileFileListParentView::~TOpenFileFileListParentView() = default;

// Null while the dialog's constructor has not yet created the list, since the browser view is made
// before both lists.
TFileListView* TOpenFileFileListParentView::FileListView() const
{
  return mpDialog ? mpDialog->mpFileListView.Object() : nullptr;
}

TDirectoryListView* TOpenFileFileListParentView::DirectoryListView() const
{
  return mpDialog ? mpDialog->mpDirectoryListView.Object() : nullptr;
}

// Activating a folder enters it, and activating a file accepts the dialog with that file. Several
// paths at once are ignored.
void TOpenFileFileListParentView::OnLoadFiles(const TList<TString>& Paths, bool Activated,
  bool WithOptions)
{
  if (!mpDialog || Paths.Size() != 1)
  {
    return;
  }
  const TDirectory Folder(Paths[0]);
  if (Folder.Exists())
  {
    mpDialog->SetCurrentDirectory(Folder);
  }
  else if (gFileExists(Paths[0]))
  {
    // The name must be set before OnOk, which does nothing while the name is empty. Only the last
    // part is kept, because SelectedPaths puts the current folder in front again.
    mpDialog->mFileName.SetValue(gCutPath(Paths[0]));
    mpDialog->OnOk();
  }
}

// A selection that is not an existing file leaves the name field alone, so a name typed for saving
// survives it.
void TOpenFileFileListParentView::OnFileSelected(const TDirectory& Directory,
  const TString& FileName, bool Flag)
{
  if (mpDialog && gFileExists(Directory.Path() + FileName))
  {
    mpDialog->mFileName.SetValue(FileName);
  }
}

TFileListViewNode* TOpenFileFileListParentView::NewFileListNode(const TDirectory& Directory,
  TFileProperties* pFileProperties)
{
  return new TFileListViewNode(Directory, pFileProperties);
}

TList<TString> TOpenFileFileListParentView::FileExtensions() const
{
  return mpDialog ? mpDialog->mFileExtensions : TList<TString>();
}

TList<TString> TOpenFileFileListParentView::AdditionalFileExtensions() const
{
  return TList<TString>();
}

// The dialog's value is what the visible lists follow: setting it notifies
// OnCurrentDirectoryChanged, which updates the file list or the tree.
void TOpenFileFileListParentView::SetDirectory(const TDirectory& Directory)
{
  TDiskBrowserView::SetDirectory(Directory);
  if (mpDialog)
  {
    mpDialog->SetCurrentDirectory(Directory);
  }
}

void TOpenFileFileListParentView::SetRootDirectory(const TDirectory& Directory)
{
  TDiskBrowserView::SetRootDirectory(Directory);
  if (mpDialog)
  {
    mpDialog->SetCurrentDirectory(Directory);
  }
}

void TOpenFileFileListParentView::RefreshFileList(bool Force)
{
  if (!mpDialog)
  {
    return;
  }
  if (TFileListView* pList = mpDialog->mpFileListView.Object())
  {
    pList->Refresh(true);
  }
  else if (TDirectoryListView* pTree = mpDialog->mpDirectoryListView.Object())
  {
    pTree->Refresh(true);
  }
}

int TOpenFileFileListParentView::SortMode() const
{
  return mpDialog ? mpDialog->mSortMode.Value() : sSortMode;
}

// The process-wide value is for later dialogs. Setting the dialog's observable value makes
// OnFilterSettingChanged sort the shown list again.
void TOpenFileFileListParentView::SetSortMode(int Mode)
{
  sSortMode = Mode;
  if (mpDialog)
  {
    mpDialog->mSortMode.SetValue(Mode);
  }
}

bool TOpenFileFileListParentView::ShowFileSizes() const
{
  return mpDialog ? mpDialog->mShowFileSizes : sShowFileSizes;
}

// Unlike the sort mode this is a plain flag in the dialog: storing it notifies no observer.
void TOpenFileFileListParentView::SetShowFileSizes(bool Show)
{
  sShowFileSizes = Show;
  if (mpDialog)
  {
    mpDialog->mShowFileSizes = Show;
  }
}

bool TOpenFileFileListParentView::ShowModificationDates() const
{
  return mpDialog ? mpDialog->mShowModificationDates : sShowModificationDates;
}

void TOpenFileFileListParentView::SetShowModificationDates(bool Show)
{
  sShowModificationDates = Show;
  if (mpDialog)
  {
    mpDialog->mShowModificationDates = Show;
  }
}

// Fixed here, because the file type menu decides through ApplyFileFilter whether all files are
// shown.
bool TOpenFileFileListParentView::ShowAllFiles() const
{
  return false;
}

void TOpenFileFileListParentView::SetShowAllFiles(bool Show)
{
}

// =================================================================================================

void TOpenFileDialog::SInit()
{
#if defined(_WIN32)
  // On Windows the callbacks are registered only if these dialogs were asked for; on other
  // platforms always.
  if (!sPreferToolkitDialogs)
  {
    return;
  }
#endif
  gRegisterFileDialogCallbacks(SBrowseForDirectory, SBrowseForFilenameToRead,
    SBrowseForMultipleFilenamesToRead, SBrowseForFilenameToWrite);
}

void TOpenFileDialog::SExit()
{
  sVisitedDirectories.clear();
}

void TOpenFileDialog::SSetPreferToolkitDialogs(bool Prefer)
{
  sPreferToolkitDialogs = Prefer;
}

bool TOpenFileDialog::SPreferToolkitDialogs()
{
  return sPreferToolkitDialogs;
}

// "*.wav" and "*.aif" give "*.wav;*.aif;". The order counts, so the same patterns in another order
// have their own remembered folder. Dialogs without patterns, the folder dialog among them, share
// one key.
TString TOpenFileDialog::SFileExtensionsKey(const TList<TString>& FileExtensions)
{
  TString Key;
  for (int i = 0; i < FileExtensions.Size(); ++i)
  {
    Key += FileExtensions[i];
    Key += TString(";");
  }
  return Key;
}

// Answers an empty string for a key with no accepted folder yet, which the constructor takes as
// nothing remembered.
TString TOpenFileDialog::SVisitedDirectory(const TString& Key)
{
  const auto Iter = sVisitedDirectories.find(Key);
  return Iter == sVisitedDirectories.end() ? TString() : Iter->second;
}

int TOpenFileDialog::SNumberOfVisitedDirectories()
{
  return (int)sVisitedDirectories.size();
}

TOpenFileDialog* TOpenFileDialog::SRunningDialog()
{
  return spRunningDialog;
}

// The paths are read after the modal run has ended, so the overwrite question of a save dialog
// appears then, too. A cancelled dialog answers an empty list, which the callers turn into an
// empty path or folder.
TList<TString> TOpenFileDialog::SRun(int Type, const TList<TString>& FileExtensions,
  const TDirectory& InitialDirectory, const TString& InitialFileName, const TString& Title,
  bool AllowMultipleSelection)
{
  const TPtr<TOpenFileDialog> pDialog(new TOpenFileDialog(Type, FileExtensions,
    InitialDirectory, InitialFileName, Title, AllowMultipleSelection));
  const TRunningDialogScope Running(pDialog.Object());
  pDialog->Open();
  pDialog->RunModal();
  return pDialog->SelectedPaths();
}

TDirectory TOpenFileDialog::SBrowseForDirectory(const TDirectory& InitialDirectory,
  const TString& Message)
{
  const TList<TString> Paths = SRun(kDirectoryDialog, TList<TString>(), InitialDirectory,
    TString(), Message, false);
  return Paths.IsEmpty() ? TDirectory() : TDirectory(Paths[0]);
}

TString TOpenFileDialog::SBrowseForFilenameToRead(const TList<TString>& FileExtensions,
  const TDirectory& InitialDirectory, const TString& InitialFileName, const TString& Title)
{
  const TList<TString> Paths = SRun(kOpenDialog, FileExtensions, InitialDirectory,
    InitialFileName, Title, false);
  return Paths.IsEmpty() ? TString() : Paths[0];
}

TList<TString> TOpenFileDialog::SBrowseForMultipleFilenamesToRead(
  const TList<TString>& FileExtensions, const TDirectory& InitialDirectory,
  const TString& InitialFileName, const TString& Title)
{
  return SRun(kOpenDialog, FileExtensions, InitialDirectory, InitialFileName, Title, true);
}

TString TOpenFileDialog::SBrowseForFilenameToWrite(const TList<TString>& FileExtensions,
  const TDirectory& InitialDirectory, const TString& InitialFileName, const TString& Title)
{
  const TList<TString> Paths = SRun(kSaveDialog, FileExtensions, InitialDirectory,
    InitialFileName, Title, false);
  return Paths.IsEmpty() ? TString() : Paths[0];
}

// -------------------------------------------------------------------------------------------------

TOpenFileDialog::TOpenFileDialog(int Type, const TList<TString>& FileExtensions,
  const TDirectory& InitialDirectory, const TString& InitialFileName, const TString& Title,
  bool AllowMultipleSelection)
  : TDialog(SDefaultOwnerWindow(), kModalDialog, TWindowCaption::kCaptionClose, true),
    mType(Type),
    mAllowMultipleSelection(AllowMultipleSelection),
    mCancelled(true),
    mFileExtensions(FileExtensions),
    mFileTypeIndex(1),
    mSortMode(sSortMode),
    mShowFileSizes(sShowFileSizes),
    mShowModificationDates(sShowModificationDates)
{
  // The dialog's type can't change later, so the file and folder layouts are built differently
  // from here on and code below may rely on the type to know which views exist.
  const bool FileMode = mType != kDirectoryDialog;

  // Start folder: the one accepted last for these patterns when none is
  // given; home when it is gone.
  TDirectory StartFolder = InitialDirectory;
  if (StartFolder.IsEmpty())
  {
    const TString Visited = SVisitedDirectory(SFileExtensionsKey(mFileExtensions));
    if (Visited.IsNotEmpty())
    {
      StartFolder = TDirectory(Visited);
    }
  }
  mCurrentDirectory.SetValue(!StartFolder.IsEmpty() && StartFolder.Exists() ?
    StartFolder : gUserHomeDir());
  mFileName.SetValue(gCreateValidFileName(InitialFileName, false));

  // Views. The browser holds the whole tree, so that it is shown with the
  // dialog and sees clicks into both lists.
  mpBrowser = new TOpenFileFileListParentView(this);

  const TPtr<TUniformedColumnRack> pOuterRack(new TUniformedColumnRack(0, 0));
  pOuterRack->SetMargins(8);

  if (FileMode)
  {
    const TPtr<TRowRack> pPathRow(new TRowRack(0, 0));
    pPathRow->SetMargins(0);
    // The text view is given the observable folder itself, not a copy of its path.
    const TPtr<TTextView> pPathView(new TTextView(&mCurrentDirectory,
      TTextView::kBodyFontStyle, 0, 0));
    pPathView->SetSize(kBottomWidth, kFieldHeight);
    pPathRow->AddSubview(new TViewPair(TString(), pPathView, 30));
    pOuterRack->AddSubview(pPathRow);
  }

  const TPtr<TRowRack> pMainRow(new TRowRack(0, 0));
  pMainRow->SetMargins(0);

  const TPtr<TColumnRack> pToolbarColumn(new TColumnRack(0, 0));
  pToolbarColumn->SetMargins(2);
  mpDrivesToolbar = new TDrivesToolbarView(1, mpBrowser);
  mpDrivesToolbar->SetSize(18, kListHeight);
  pToolbarColumn->AddSubview(mpDrivesToolbar);
  pMainRow->AddSubview(pToolbarColumn);

  const TPtr<TUniformedColumnRack> pRightColumn(new TUniformedColumnRack(0, 0));
  pRightColumn->SetMargins(2);
  pRightColumn->SetSpacing(0, 4);

  const TPtr<TColumnRack> pListArea(new TColumnRack(0, 0));
  pListArea->SetBackgroundType(TBackgroundView::kRoundedMainPanel);
  pListArea->SetMargins(2);

  // Preset and tree view must both exist before UpdateDirectoryTree, which returns at once if
  // either is missing.
  mpDirectoryPreset = new TNodeListPreset(nullptr, TString());
  mpDirectoryListView = new TDirectoryListView(mpBrowser, mpDirectoryPreset);
  mpDirectoryListView->SetRowHeight(kRowHeight);
  mpDirectoryListView->SetKeyFilter(this, SOnListKey);
  mpDirectoryListView->SetShowPresetMenu(false);
  mpDirectoryListView->SetSize(kListWidth, kListHeight);
  // The first tree is filled by a direct call, because the folder was set above, before an
  // observer was attached.
  UpdateDirectoryTree();

  mpFileListView = new TFileListView(mpBrowser);
  mpFileListView->SetRowHeight(kRowHeight);
  mpFileListView->SetKeyFilter(this, SOnListKey);
  mpFileListView->SetMultipleSelection(mAllowMultipleSelection);
  mpFileListView->SetShowFolders(1);
  mpFileListView->SetOfferLoadEntries(false);
  mpFileListView->SetSize(kListWidth, kListHeight);
  // For the same reason the file list gets its first folder and filter by hand.
  mpFileListView->SetDirectory(mCurrentDirectory.Value());
  ApplyFileFilter();

  // Both lists are built in each mode and share one place; only the one that fits the type is
  // shown.
  mpFileListView->SetVisible(FileMode);
  mpDirectoryListView->SetVisible(!FileMode);
  pListArea->AddSubview(mpDirectoryListView);
  pListArea->AddSubview(mpFileListView);
  pRightColumn->AddSubview(pListArea);

  if (FileMode)
  {
    BuildFileModeBottom(pRightColumn);
  }
  else
  {
    BuildFolderModeBottom(pRightColumn);
  }
  pMainRow->AddSubview(pRightColumn);
  pOuterRack->AddSubview(pMainRow);

  // The browser takes the size of the finished rack, so this has to follow the last AddSubview on
  // it.
  mpBrowser->SetSize(pOuterRack->Width(), pOuterRack->Height());
  mpBrowser->AddSubview(pOuterRack);
  ContentView()->AddSubview(mpBrowser);
  // Kept for Open, which centres the window with this size.
  mFrameSize = SetTitleAndContentSize(Title, pOuterRack->Size());

  // Observers act on changes only.
  mpDirectoryObserver = new TForwardingObserver<TOpenFileDialog>(this,
    &TOpenFileDialog::OnCurrentDirectoryChanged);
  mCurrentDirectory.AddObserver(TObservable::TObserverCallback(mpDirectoryObserver.Object(),
    &TForwardingObserver<TOpenFileDialog>::OnNotification),
    TObservable::kDeliverInObserverThread);
  mpFilterObserver = new TForwardingObserver<TOpenFileDialog>(this,
    &TOpenFileDialog::OnFilterSettingChanged);
  // File type and sort mode share one observer, since either change leads to the same call of
  // ApplyFileFilter.
  for (TObservable* pValue : { (TObservable*)&mFileTypeIndex, (TObservable*)&mSortMode })
  {
    pValue->AddObserver(TObservable::TObserverCallback(mpFilterObserver.Object(),
      &TForwardingObserver<TOpenFileDialog>::OnNotification),
      TObservable::kDeliverInObserverThread);
  }

  SetActions(TAction(this, &TOpenFileDialog::OnOk), 0,
    TAction(this, &TOpenFileDialog::OnCancel), 0);
}

// The observers call back into this dialog, so they are taken off the values before the members
// are destroyed.
TOpenFileDialog::~TOpenFileDialog()
{
  mCurrentDirectory.RemoveObserver(mpDirectoryObserver.Object());
  mFileTypeIndex.RemoveObserver(mpFilterObserver.Object());
  mSortMode.RemoveObserver(mpFilterObserver.Object());
}

// Text is translated here, so callers pass the untranslated label.
TButton* TOpenFileDialog::NewButton(const TString& Text, void (TOpenFileDialog::*pAction)())
{
  TButton* pButton = new TButton();
  pButton->SetSize(80, 22);
  pButton->SetText(TStringTranslation::Translate(Text));
  pButton->SetClickedFunction(TFunctionPtr<void>(this, pAction));
  return pButton;
}

void TOpenFileDialog::BuildFileModeBottom(TView* pParent)
{
  const TPtr<THorizontalAligner> pBottom(new THorizontalAligner(TAlignerRack::kAlignJustify));
  pBottom->SetSize(kBottomWidth, 44);

  const TPtr<TUniformedColumnRack> pRows(new TUniformedColumnRack(0, 0));
  pRows->SetSpacing(0, 4);

  mpFileNameField = new TTextField(&mFileName, TBackgroundView::kRoundedMainPanel);
  // Lets mFileName follow each keystroke, so that CanAccept can enable the OK button while the
  // user is still typing.
  mpFileNameField->SetUpdatesValueWhileEditing(true);
  mpFileNameField->SetKeyHandler(this, SOnFileNameKey);
  mpFileNameField->SetSize(kFieldWidth, kFieldHeight);
  pRows->AddSubview(new TViewPair(TString("Filename:"), mpFileNameField, kLabelWidth));

  mpFileTypeMenu = new TPopUpMenu(&mFileTypeIndex);
  TList<TString> Entries;
  // The order of the entries is fixed by ApplyFileFilter: 0 is all files, 1 all supported files,
  // and 2 onwards the single patterns in the order of mFileExtensions. A new entry must be added
  // in both places.
  Entries.Append(TStringTranslation::Translate(TString("Show all files")));
  Entries.Append(TStringTranslation::Translate(TString("Show all supported files")));
  for (int i = 0; i < mFileExtensions.Size(); ++i)
  {
    Entries.Append(mFileExtensions[i]);
  }
  mpFileTypeMenu->SetEntries(Entries, TList<TString>());
  mpFileTypeMenu->SetSize(kFieldWidth, kFieldHeight);
  pRows->AddSubview(new TViewPair(TStringTranslation::Translate(
    mType == kSaveDialog ? TString("Save as type") : TString("Filetypes:")),
    mpFileTypeMenu, kLabelWidth));
  pBottom->AddSubview(pRows);

  const TPtr<TUniformedColumnRack> pButtons(new TUniformedColumnRack(0, 0));
  pButtons->SetMargins(0);
  mpOkButton = NewButton(TString("OK"), &TOpenFileDialog::OnOk);
  mpOkButton->SetEnabledFunction(TFunctionPtr<bool>(this, &TOpenFileDialog::CanAccept));
  mpCancelButton = NewButton(TString("Cancel"), &TOpenFileDialog::OnCancel);
  pButtons->AddSubview(mpOkButton);
  pButtons->AddSubview(mpCancelButton);
  pBottom->AddSubview(pButtons);

  pParent->AddSubview(pBottom);
}

// There is no name field and no type menu in this mode. Code that uses mpFileNameField therefore
// has to rule out the folder type first, as Open and OnListKey do.
void TOpenFileDialog::BuildFolderModeBottom(TView* pParent)
{
  const TPtr<THorizontalAligner> pBottom(NewButtonAligner(0));
  pBottom->SetSize(kBottomWidth, 22);
  mpOkButton = NewButton(TString("OK"), &TOpenFileDialog::OnOk);
  mpOkButton->SetEnabledFunction(TFunctionPtr<bool>(this, &TOpenFileDialog::CanAccept));
  mpCancelButton = NewButton(TString("Cancel"), &TOpenFileDialog::OnCancel);
  pBottom->AddSubview(mpOkButton);
  pBottom->AddSubview(mpCancelButton);
  pParent->AddSubview(pBottom);
}

// The focus goes where the user most likely starts: in the list for opening or choosing a folder,
// in the name field for saving. The default branch serves the save dialog, for which the field
// exists.
void TOpenFileDialog::Open()
{
  ShowCentered(mFrameSize, false, true);
  switch (mType)
  {
  case kOpenDialog: mpFileListView->TakeFocus(); break;
  case kDirectoryDialog: mpDirectoryListView->TakeFocus(); break;
  default: mpFileNameField->BeginEditing(); break;
  }
}

TList<TString> TOpenFileDialog::SelectedPaths()
{
  TList<TString> Paths;
  // mCancelled starts out true and only OnOk clears it, so a window closed in some other way also
  // answers no paths.
  if (mCancelled)
  {
    return Paths;
  }
  // Names are appended directly to this, which relies on the path ending in a separator.
  const TString Folder = mCurrentDirectory.Value().Path();

  switch (mType)
  {
  case kOpenDialog:
    // With several rows selected the list decides and the name field is ignored. Otherwise the
    // name counts, whether typed or taken from a click.
    if (mAllowMultipleSelection && mpFileListView->HasMultipleSelection())
    {
      const TList<int> Selection = mpFileListView->SelectedItems();
      for (int i = 0; i < Selection.Size(); ++i)
      {
        Paths.Append(Folder + mpFileListView->Items()[Selection[i]]);
      }
    }
    else if (mFileName.Value().IsNotEmpty())
    {
      Paths.Append(Folder + mFileName.Value());
    }
    break;

  case kDirectoryDialog:
    // The folder is the preset's selected name and not mCurrentDirectory; it is the same value
    // that CanAccept tests.
    Paths.Append(SelectedFolderName());
    break;

  case kSaveDialog:
  {
    if (mFileName.Value().IsEmpty())
    {
      break;
    }
    TString Path = Folder + mFileName.Value();
    // Any of the patterns will do as an ending, ignoring case. With "*.wav" and "*.aif",
    // "song.AIF" stays as it is, while "song" matches neither and becomes "song.wav" from the
    // first pattern.
    if (mFileExtensions.Size() > 0)
    {
      bool HasExtension = false;
      for (int i = 0; i < mFileExtensions.Size() && !HasExtension; ++i)
      {
        TString Extension = mFileExtensions[i];
        // Turns a pattern such as "*.wav" into the plain ending ".wav".
        Extension.RemoveLast(TString("*"));
        HasExtension = Path.EndsWithIgnoreCase(Extension);
      }
      if (!HasExtension)
      {
        TString Extension = mFileExtensions[0];
        Extension.RemoveLast(TString("*"));
        Path += Extension;
      }
    }
    // Tested only after the ending was added, so that the question is about the file that will
    // really be written.
    if (gFileExists(Path))
    {
      // Only Yes overwrites: No, and no answer at all while dialogs are
      // suppressed, are a cancel.
      const TSystem::TDialogResults Answer = TSystem::ShowYesNoDialog(
        TStringTranslation::Translate(
          TString("The file already exists.\nWould you like to overwrite it?")),
        TStringTranslation::Translate(TString("Overwrite Existing File?")));
      if (Answer != TSystem::kYes)
      {
        // Leaves the switch with an empty list, which the caller can't tell from a cancelled
        // dialog.
        break;
      }
    }
    Paths.Append(Path);
    break;
  }

  default:
    break;
  }
  return Paths;
}

TString TOpenFileDialog::SelectedFolderName() const
{
  return mpDirectoryPreset ? mpDirectoryPreset->SelectedNodeName() : TString();
}

// Serves both as the enabled state of the OK button and as the guard in OnOk, so the two can't
// disagree.
bool TOpenFileDialog::CanAccept() const
{
  if (mType == kDirectoryDialog)
  {
    return SelectedFolderName().IsNotEmpty();
  }
  return mFileName.Value().IsNotEmpty();
}

// Return keys and double clicks get here without the button, so its enabled state alone would not
// keep an empty choice out.
void TOpenFileDialog::OnOk()
{
  if (!CanAccept())
  {
    return;
  }
  // The first accepted folder of the patterns stays.
  sVisitedDirectories.insert(std::make_pair(SFileExtensionsKey(mFileExtensions),
    mCurrentDirectory.Value().Path()));
  // Has to be cleared before the dialog closes, as SelectedPaths answers nothing while it is set.
  mCancelled = false;
  RequestClose();
}

void TOpenFileDialog::OnCancel()
{
  mFileName.SetValue(TString());
  mCancelled = true;
  RequestClose();
}

// Called by the constructor and on each change of file type or sort mode. It hands the list the
// patterns, the show-all flag and the sort mode together.
void TOpenFileDialog::ApplyFileFilter()
{
  if (!mpFileListView)
  {
    return;
  }
  TList<TString> Extensions = mFileExtensions;
  bool ShowAll = false;
  const int Index = mFileTypeIndex.Value();
  if (Index == 0)
  {
    ShowAll = true;
  }
  else if (Index >= 2 && Index - 2 < mFileExtensions.Size())
  {
    Extensions.Empty();
    Extensions.Append(mFileExtensions[Index - 2]);
  }
  mpFileListView->SetFilter(Extensions, TList<TString>(), ShowAll, mSortMode.Value(), true);
}

// When opening, the old name belonged to the folder just left and is cleared. When saving it
// stays, so the user can type a name first and then look for a folder.
void TOpenFileDialog::SetCurrentDirectory(const TDirectory& Directory)
{
  mCurrentDirectory.SetValue(Directory);
  if (mType == kOpenDialog)
  {
    mFileName.SetValue(TString());
  }
}

// Builds a chain with one node for each folder from a root down to the current one, puts it into
// the preset and lets the tree view recall that.
void TOpenFileDialog::UpdateDirectoryTree()
{
  if (!mpDirectoryListView || !mpDirectoryPreset)
  {
    return;
  }
  const TDirectory Current = mCurrentDirectory.Value();
  TList<TString> Components;
  const TList<TDirectory> Roots = gPreferedRootDirs();
  // The first preferred root that yields components wins; the condition on Components ends the
  // loop there.
  for (int i = 0; i < Roots.Size() && Components.IsEmpty(); ++i)
  {
    if (Current.IsSubDirOf(Roots[i]))
    {
      Components = Current.SplitPathComponents(Roots[i]);
    }
  }
  if (Components.IsEmpty())
  {
    Components = Current.SplitPathComponents();
    // The file-system root heads an absolute path outside the preferred
    // roots, so that the tree's root names a real folder.
    if (Current.IsAbsolute())
    {
      // The components usr and lib become an empty one, usr and lib. With "/" as the separator,
      // the first node is then named "/".
      Components.Prepend(TString());
    }
  }
  if (Components.IsEmpty())
  {
    // With nothing to show, the preset and the tree keep their former state.
    return;
  }

  // Only the first node's name carries the separator; the nodes below it are named by their bare
  // components.
  TPtr<TNodeListViewNode> pFirst(new TNodeListViewNode(
    Components[0] + TDirectory::SPathSeparator()));
  pFirst->SetFolded(false);
  TNodeListViewNode* pLast = pFirst.Object();
  for (int i = 1; i < Components.Size(); ++i)
  {
    if (Components[i].IsEmpty())
    {
      continue;
    }
    TNodeListViewNode* pNode = pLast->AddChildNode(new TNodeListViewNode(Components[i]));
    // Each step is unfolded, because a folded node hides all that lies below it and the current
    // folder would not be reached.
    pNode->SetFolded(false);
    pLast = pNode;
  }

  // Tree and selected name must both be in the preset before it is recalled, or the view would
  // work from the previous folder's values.
  mpDirectoryPreset->SetTreeRoot(pFirst);
  mpDirectoryPreset->SetSelectedNodeName(Current.Path());
  mpDirectoryListView->RecallPreset(mpDirectoryPreset);
}

// Waits for kChanged, when the new folder can be read from the value. Only the list shown for this
// type is updated.
void TOpenFileDialog::OnCurrentDirectoryChanged(TObservable* pSender, int Message)
{
  if (Message != TObservable::kChanged)
  {
    return;
  }
  if (mType == kDirectoryDialog)
  {
    UpdateDirectoryTree();
  }
  else if (mpFileListView)
  {
    mpFileListView->SetDirectory(mCurrentDirectory.Value());
  }
}

void TOpenFileDialog::OnFilterSettingChanged(TObservable* pSender, int Message)
{
  if (Message == TObservable::kChanged)
  {
    ApplyFileFilter();
  }
}

// The list views hold a plain pointer and a function. The cast is valid because the constructor
// registered this very TOpenFileDialog pointer; a pointer to a base class must not be passed
// there.
bool TOpenFileDialog::SOnListKey(void* pObject, const TKeyboardKey& Key, int Type,
  bool IsAutoRepeat)
{
  return static_cast<TOpenFileDialog*>(pObject)->OnListKey(Key, Type, IsAutoRepeat);
}

bool TOpenFileDialog::SOnFileNameKey(void* pObject, const TKeyboardKey& Key, int Type,
  bool IsAutoRepeat)
{
  return static_cast<TOpenFileDialog*>(pObject)->OnFileNameKey(Key, Type, IsAutoRepeat);
}

// Sees the keys of both lists before the lists do. True uses the key up, and this includes repeats
// and releases of the handled keys, so that the list doesn't react to half of a key stroke.
bool TOpenFileDialog::OnListKey(const TKeyboardKey& Key, int Type, bool IsAutoRepeat)
{
  const bool Active = SIsActivePress(Type, IsAutoRepeat);
  if (SIsTabOrShiftTab(Key))
  {
    // The folder dialog has no name field to go to, so Tab is used up there without effect.
    if (Active && mType != kDirectoryDialog)
    {
      mpFileNameField->BeginEditing();
    }
    return true;
  }
  if (SIsKey(Key, TKeyboardKey::kKeyEscape))
  {
    if (Active)
    {
      OnCancel();
    }
    return true;
  }
  if (SIsKey(Key, TKeyboardKey::kKeyReturn))
  {
    if (!Active)
    {
      return true;
    }
    if (mType == kDirectoryDialog)
    {
      OnOk();
    }
    else if (mpFileListView->HasSelection())
    {
      // Works from the selected row's text and not from the name field: a folder is entered and a
      // file accepted, as with activation by mouse in OnLoadFiles.
      const TString Path = mCurrentDirectory.Value().Path() +
        mpFileListView->SelectedItemText();
      const TDirectory Folder(Path);
      if (Folder.Exists())
      {
        SetCurrentDirectory(Folder);
      }
      else if (gFileExists(Path))
      {
        // Set first, because OnOk refuses an empty name and SelectedPaths reads the name later.
        mFileName.SetValue(gCutPath(Path));
        OnOk();
      }
    }
    return true;
  }
  // Other keys, such as the arrows, are left to the list.
  return false;
}

// The counterpart of OnListKey for the name field: Tab goes back to the list, so the two handlers
// together let Tab switch between both.
bool TOpenFileDialog::OnFileNameKey(const TKeyboardKey& Key, int Type, bool IsAutoRepeat)
{
  const bool Active = SIsActivePress(Type, IsAutoRepeat);
  if (SIsTabOrShiftTab(Key))
  {
    if (Active)
    {
      if (mType == kDirectoryDialog)
      {
        mpDirectoryListView->TakeFocus();
      }
      else
      {
        mpFileListView->TakeFocus();
      }
    }
    return true;
  }
  if (SIsKey(Key, TKeyboardKey::kKeyReturn))
  {
    // Return on an empty name is used up but does nothing, and the field stays in editing.
    if (Active && mFileName.Value().IsNotEmpty())
    {
      // Editing ends before the dialog is accepted, so that the field is no longer active when the
      // window closes.
      mpFileNameField->EndEditing();
      OnOk();
    }
    return true;
  }
  if (SIsKey(Key, TKeyboardKey::kKeyEscape))
  {
    if (Active)
    {
      OnCancel();
    }
    return true;
  }
  return false;
}
