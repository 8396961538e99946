/*
 * Implements a file browser's shared behaviour on top of two lists that it looks up through
 * virtual accessors at each use and null-checks. Key and menu commands enter through static
 * functions, find the live browser, and call a member that passes the work to the folder tree or
 * the file list. Navigation wraps the target folder in a preset, hands that to the tree, then
 * points the file list at the same folder. Changes on disk take a slower path: the notifier only
 * sets mRefreshPending, and the next showing in a main frame does the reading.
 */
#include "Framework/FileBrowser/Source/DiskBrowserView.h"

#include "Framework/Application/Source/Window.h"
#include "Framework/CoreTypes/Source/StringTranslation.h"
#include "Framework/CoreTypes/Source/System.h"
#include "Framework/CoreTypes/Source/ValueToString.h"
#include "Framework/FileBrowser/Source/DirectoryListView.h"
#include "Framework/FileBrowser/Source/FileListView.h"
#include "Framework/FileBrowser/Source/NodeListPreset.h"
#include "Framework/Skin/Source/BaseViewsPrefs.h"

namespace
{
  // Turns the zero-based preset index into the number shown in messages: index 0 reads as "1".
  TString SPresetNumber(int Index)
  {
    return ToString(Index + 1, TString("%d"));
  }

  // The list is fetched anew on each call, so a changed set of preferred roots takes effect at the
  // next navigation.
  bool SIsPreferredRoot(const TDirectory& Directory)
  {
    const TList<TDirectory> Roots = gPreferedRootDirs();
    for (int i = 0; i < Roots.Size(); ++i)
    {
      if (Roots[i] == Directory)
      {
        return true;
      }
    }
    return false;
  }

  // Key-binding and menu commands act on a key press only.
  TDiskBrowserView* SCommandTarget(int EventType, bool IsAutoRepeat)
  {
    // A null result makes the calling command do nothing. Dropping auto-repeats matters most for
    // commands such as delete, where a held key would otherwise run the command again and again.
    return (EventType == 0 && !IsAutoRepeat) ? TDiskBrowserView::SInstance() : nullptr;
  }
}

// The refresh starts out pending so that the first showing fills the lists. Until then
// OnDirectoryChanged returns at once, without asking for either list.
TDiskBrowserView::TDiskBrowserView()
  : mRefreshPending(true),
    mSortMode(0),
    mShowFileSizes(false),
    mShowModificationDates(false),
    mShowAllFiles(false)
{
  TSystem::AddDirectoryChangedNotifier(TDirectoryNotifierFuncPtr(this,
    &TDiskBrowserView::OnDirectoryChanged));
}

TDiskBrowserView::~TDiskBrowserView()
{
  // Built from the same object and method as in the constructor, so that it names the same
  // registration. A registration left behind would call into a destroyed browser.
  TSystem::RemoveDirectoryChangedNotifier(TDirectoryNotifierFuncPtr(this,
    &TDiskBrowserView::OnDirectoryChanged));
  // The loop runs over a local copy and the member is emptied first, so whatever Close() sets off
  // cannot disturb the list being walked.
  const TList<TWeakPtr<TWindow> > Windows = mWindowsToClose;
  mWindowsToClose.Empty();
  for (int i = 0; i < Windows.Size(); ++i)
  {
    // Resolved only when its turn comes, since closing an earlier window may have destroyed this
    // one.
    TWindow* pWindow = Windows[i].Object();
    if (!pWindow)
    {
      continue;
    }
    try
    {
      pWindow->Close();
    }
    catch (...)
    {
      // A destructor lets nothing out; the window then stays open without
      // its browser.
    }
  }
}

// Rebuilds the list from the windows that are still alive and open, then adds the new one. A null
// window only prunes. An added window is not tested here, but it has to be open by the next call
// or that call drops it.
void TDiskBrowserView::CloseWithBrowser(TWindow* pWindow)
{
  // Forget windows that are gone or closed, so the list stays short.
  TList<TWeakPtr<TWindow> > Kept;
  for (int i = 0; i < mWindowsToClose.Size(); ++i)
  {
    if (mWindowsToClose[i].Object() && mWindowsToClose[i]->IsOpen())
    {
      Kept.Append(mWindowsToClose[i]);
    }
  }
  if (pWindow)
  {
    Kept.Append(TWeakPtr<TWindow>(pWindow));
  }
  mWindowsToClose = Kept;
}

TDirectory TDiskBrowserView::ProductContentDirectory() const
{
  return TDirectory();
}

TDirectory TDiskBrowserView::UserLibraryDirectory() const
{
  return TDirectory();
}

void TDiskBrowserView::OnLoadFiles(const TList<TString>& Paths, bool Activated, bool WithOptions)
{
}

void TDiskBrowserView::OnFileSelected(const TDirectory& Directory, const TString& FileName,
  bool Flag)
{
}

void TDiskBrowserView::OnBeforeFileChange()
{
}

void TDiskBrowserView::OnFileListTimer()
{
}

TDragContent* TDiskBrowserView::OnStartDrag(const TList<int>& Rows)
{
  return nullptr;
}

TFileListViewNode* TDiskBrowserView::NewFileListNode(const TDirectory& Directory,
  TFileProperties* pFileProperties)
{
  return new TFileListViewNode(Directory, pFileProperties);
}

bool TDiskBrowserView::HandleKey(const TKeyboardKey& Key, bool KeyUp, bool IsAutoRepeat)
{
  return false;
}

TList<TString> TDiskBrowserView::FileExtensions() const
{
  TList<TString> Extensions;
  Extensions.Append(TString("*.*"));
  return Extensions;
}

TList<TString> TDiskBrowserView::AdditionalFileExtensions() const
{
  return TList<TString>();
}

// The preset carries only the folder's path and no tree root node. The tree's answer is ignored,
// so the file list moves to the folder even when the tree refuses the preset.
void TDiskBrowserView::SetDirectory(const TDirectory& Directory)
{
  const TPtr<TNodeListPreset> pPreset(new TNodeListPreset(nullptr, Directory.Path()));
  if (TDirectoryListView* pTree = DirectoryListView())
  {
    pTree->RecallPreset(pPreset.Object());
  }
  if (TFileListView* pList = FileListView())
  {
    pList->SetDirectory(Directory);
  }
}

// Differs from SetDirectory in that a deeper folder is shown inside its parent, which keeps its
// sibling folders in view.
void TDiskBrowserView::SetRootDirectory(const TDirectory& Directory)
{
  TPtr<TNodeListPreset> pPreset;
  // With a ParentDirCount() of 2 the parent becomes the root, unless the folder is a preferred
  // root. With 1 or 0 the folder is used by itself, as are preferred roots at any depth.
  if (Directory.ParentDirCount() > 1 && !SIsPreferredRoot(Directory))
  {
    // The parent becomes the root, with the folder selected below it.
    TDirectory Parent = Directory;
    Parent.Ascend();
    TPtr<TNodeListViewNode> pParentNode(new TNodeListViewNode(Parent.Path()));
    // The parent has to be unfolded for the selected folder below it to be visible.
    pParentNode->SetFolded(false);
    pPreset = new TNodeListPreset(pParentNode.Object(), Directory.Path());
  }
  else
  {
    pPreset = new TNodeListPreset(nullptr, Directory.Path());
  }
  if (TDirectoryListView* pTree = DirectoryListView())
  {
    pTree->RecallPreset(pPreset.Object());
  }
  if (TFileListView* pList = FileListView())
  {
    pList->SetDirectory(Directory);
  }
}

void TDiskBrowserView::RefreshFileList(bool Force)
{
}

TPtr<TNodeListPreset> TDiskBrowserView::Preset(int Index)
{
  return TPtr<TNodeListPreset>(new TNodeListPreset());
}

// While hidden only the flag is set and Force is not remembered: OnShown later refreshes with
// false. While visible the tree goes first, then RefreshFileList, which does nothing in this
// class, so the host's override has to refresh the file list.
void TDiskBrowserView::Refresh(bool Force)
{
  if (!IsVisibleInTree())
  {
    mRefreshPending = true;
    return;
  }
  if (TDirectoryListView* pTree = DirectoryListView())
  {
    pTree->Refresh(Force);
  }
  RefreshFileList(Force);
}

bool TDiskBrowserView::HasFocusInside() const
{
  const TFileListView* pList = FileListView();
  const TDirectoryListView* pTree = DirectoryListView();
  return HasFocus() || (pList && pList->HasFocus()) || (pTree && pTree->HasFocus());
}

// The file list is asked first, then the tree. With the focus in neither, nothing happens. The
// create, reveal and delete commands follow the same pattern.
void TDiskBrowserView::RenameSelection()
{
  TFileListView* pList = FileListView();
  TDirectoryListView* pTree = DirectoryListView();
  if (pList && pList->HasFocus())
  {
    pList->RenameSelection();
  }
  else if (pTree && pTree->HasFocus())
  {
    pTree->RenameSelection();
  }
}

void TDiskBrowserView::CreateNewDirectory()
{
  TFileListView* pList = FileListView();
  TDirectoryListView* pTree = DirectoryListView();
  if (pList && pList->HasFocus())
  {
    pList->CreateFolder();
  }
  else if (pTree && pTree->HasFocus())
  {
    pTree->CreateFolderInSelection();
  }
}

void TDiskBrowserView::RevealSelection()
{
  TFileListView* pList = FileListView();
  TDirectoryListView* pTree = DirectoryListView();
  if (pList && pList->HasFocus())
  {
    pList->RevealSelection();
  }
  else if (pTree && pTree->HasFocus())
  {
    pTree->RevealSelection();
  }
}

void TDiskBrowserView::DeleteSelection()
{
  TFileListView* pList = FileListView();
  TDirectoryListView* pTree = DirectoryListView();
  if (pList && pList->HasFocus())
  {
    pList->DeleteSelection();
  }
  else if (pTree && pTree->HasFocus())
  {
    pTree->DeleteSelection();
  }
}

void TDiskBrowserView::SelectAllFiles()
{
  TFileListView* pList = FileListView();
  TDirectoryListView* pTree = DirectoryListView();
  if (!pList)
  {
    return;
  }
  // Moves the focus along with the selection, so that a following rename or delete acts on the
  // selected files and not on the folder in the tree. Focus held outside the tree stays where it
  // is.
  if (pTree && pTree->HasFocus())
  {
    pList->TakeFocus();
  }
  pList->SelectAllFiles();
}

// Needs a selection in the tree but not the focus, unlike the rename and delete commands.
void TDiskBrowserView::SetSelectedFolderAsRoot()
{
  TDirectoryListView* pTree = DirectoryListView();
  if (pTree && pTree->HasSelection())
  {
    pTree->SetSelectionAsRoot();
  }
}

void TDiskBrowserView::GoToParentDirectory()
{
  TDirectoryListView* pTree = DirectoryListView();
  if (pTree && pTree->CanGoToParentFolder())
  {
    pTree->GoToParentFolder();
  }
}

// Copies the root and the selected node's name from the tree's current preset, not from its rows,
// and so relies on the tree keeping that preset in step with its display. The base Preset() makes
// a new record per call, so a stored preset lasts only where a host overrides it.
void TDiskBrowserView::StorePreset(int Index)
{
  const TPtr<TNodeListPreset> pPreset = Preset(Index);
  TDirectoryListView* pTree = DirectoryListView();
  const TNodeListPreset* pCurrent = pTree ? pTree->CurrentPreset() : nullptr;
  if (pPreset && pCurrent)
  {
    pPreset->SetTreeRoot(pCurrent->TreeRoot());
    pPreset->SetSelectedNodeName(pCurrent->SelectedNodeName());
  }
  TSystem::ShowMessage(TStringTranslation::Translate(
    TString("Preset '%s' was set from the current directory."), SPresetNumber(Index)),
    TSystem::kInfo);
}

void TDiskBrowserView::RecallPreset(int Index)
{
  const TPtr<TNodeListPreset> pPreset = Preset(Index);
  TDirectoryListView* pTree = DirectoryListView();
  // The tree's RecallPreset returns false and changes nothing when the folder does not exist,
  // which leads to the warning below.
  if (pTree && pPreset && pTree->RecallPreset(pPreset.Object()))
  {
    TSystem::ShowMessage(TStringTranslation::Translate(
      TString("Successfully restored preset '%s'."), SPresetNumber(Index)), TSystem::kInfo);
    return;
  }
  // The warning quotes the root's name, so a preset without a root, such as one never stored,
  // fails silently.
  if (pPreset && pPreset->TreeRoot())
  {
    TSystem::ShowMessage(TStringTranslation::Translate(TString("Cannot restore preset '%s': "
      "The folder '%s' no longer exists, or is currently not accessible."),
      SPresetNumber(Index), pPreset->TreeRoot()->Name()), TSystem::kWarning);
  }
}

// Hands over the extensions, the show-all switch and the sort mode together, read through virtual
// getters so that a host's own settings are used.
void TDiskBrowserView::ApplyFileFilter(bool Refresh)
{
  if (TFileListView* pList = FileListView())
  {
    pList->SetFilter(FileExtensions(), AdditionalFileExtensions(), ShowAllFiles(), SortMode(),
      Refresh);
  }
}

void TDiskBrowserView::SortBy(int Mode)
{
  // Has to come before ApplyFileFilter, which reads the mode back through SortMode().
  SetSortMode(Mode);
  ApplyFileFilter(true);
}

// Only how the rows are drawn changes, so the list is repainted and no folder is read again.
void TDiskBrowserView::ToggleShowFileSizes()
{
  SetShowFileSizes(!ShowFileSizes());
  if (TFileListView* pList = FileListView())
  {
    pList->Invalidate();
  }
}

void TDiskBrowserView::ToggleShowModificationDates()
{
  SetShowModificationDates(!ShowModificationDates());
  if (TFileListView* pList = FileListView())
  {
    pList->Invalidate();
  }
}

void TDiskBrowserView::LoadSelectedFiles(bool WithOptions)
{
  TFileListView* pList = FileListView();
  if (pList && pList->HasSelection())
  {
    OnLoadFiles(pList->SelectedPaths(), false, WithOptions);
  }
}

// Records the change without reading anything. Only the file list's folder and folders unfolded in
// the tree count; others are ignored. Once a refresh is pending, further notices add nothing and
// skip the lookup.
void TDiskBrowserView::OnDirectoryChanged(const TDirectory& Directory)
{
  if (mRefreshPending)
  {
    return;
  }
  const TFileListView* pList = FileListView();
  const TDirectoryListView* pTree = DirectoryListView();
  if ((pList && Directory == pList->Directory()) || (pTree && pTree->IsFolderUnfolded(Directory)))
  {
    mRefreshPending = true;
  }
}

void TDiskBrowserView::OnShown()
{
  TView* pRoot = RootView();
  // A browser whose root view is not a main frame keeps its pending flag, and
  // OnAttachedToMainFrame tries again once it joins one.
  if (IsVisibleInTree() && pRoot && pRoot->IsMainFrameView() && mRefreshPending)
  {
    // Cleared before the refresh, so that a change reported while the lists are being read marks
    // the browser again and is not lost.
    mRefreshPending = false;
    Refresh(false);
  }
}

void TDiskBrowserView::OnVisibilityChanged()
{
  TFocusRootView::OnVisibilityChanged();
  if (IsVisibleInTree())
  {
    OnShown();
  }
}

void TDiskBrowserView::OnAttachedToMainFrame()
{
  TFocusRootView::OnAttachedToMainFrame();
  // Joining a shown main frame is the browser's first showing.
  if (IsVisibleInTree())
  {
    OnShown();
  }
}

// A middle click passes whatever the preference says. Other clicks pass only when the preferences
// exist and the lock is off, so missing preferences count as locked.
bool TDiskBrowserView::SClickMayTakeFocus(int Flags)
{
  if (Flags & kMouseFlagMiddleButton)
  {
    return true;
  }
  const TBaseViewsPrefs* pPrefs = TSingleton<TBaseViewsPrefs>::SInstance();
  return pPrefs && !pPrefs->mLockFocusToMiddleFrame.Value();
}

// The point must lie in one of the two lists; clicks on the rest of the browser do not ask for
// focus.
bool TDiskBrowserView::WantsFocusOnClick(int X, int Y, int Flags)
{
  const TFileListView* pList = FileListView();
  const TDirectoryListView* pTree = DirectoryListView();
  const bool Inside = (pList && pList->IsInside(X, Y)) || (pTree && pTree->IsInside(X, Y));
  return Inside && SClickMayTakeFocus(Flags);
}

// -- commands -------------------------------------------------------------------------

void TDiskBrowserView::SCreateNewDirectoryCommand(int EventType, bool IsAutoRepeat)
{
  if (TDiskBrowserView* pBrowser = SCommandTarget(EventType, IsAutoRepeat))
  {
    pBrowser->CreateNewDirectory();
  }
}

void TDiskBrowserView::SRenameSelectionCommand(int EventType, bool IsAutoRepeat)
{
  if (TDiskBrowserView* pBrowser = SCommandTarget(EventType, IsAutoRepeat))
  {
    pBrowser->RenameSelection();
  }
}

void TDiskBrowserView::SDeleteSelectionCommand(int EventType, bool IsAutoRepeat)
{
  if (TDiskBrowserView* pBrowser = SCommandTarget(EventType, IsAutoRepeat))
  {
    pBrowser->DeleteSelection();
  }
}

void TDiskBrowserView::SSetSelectedFolderAsRootCommand(int EventType, bool IsAutoRepeat)
{
  if (TDiskBrowserView* pBrowser = SCommandTarget(EventType, IsAutoRepeat))
  {
    pBrowser->SetSelectedFolderAsRoot();
  }
}

void TDiskBrowserView::SGoToParentDirectoryCommand(int EventType, bool IsAutoRepeat)
{
  if (TDiskBrowserView* pBrowser = SCommandTarget(EventType, IsAutoRepeat))
  {
    pBrowser->GoToParentDirectory();
  }
}

void TDiskBrowserView::SRefreshCommand(int EventType, bool IsAutoRepeat)
{
  if (TDiskBrowserView* pBrowser = SCommandTarget(EventType, IsAutoRepeat))
  {
    // Forced, unlike the refresh on showing, because the user asked for it.
    pBrowser->Refresh(true);
  }
}

void TDiskBrowserView::SRevealSelectionCommand(int EventType, bool IsAutoRepeat)
{
  if (TDiskBrowserView* pBrowser = SCommandTarget(EventType, IsAutoRepeat))
  {
    pBrowser->RevealSelection();
  }
}

void TDiskBrowserView::SSelectAllFilesCommand(int EventType, bool IsAutoRepeat)
{
  if (TDiskBrowserView* pBrowser = SCommandTarget(EventType, IsAutoRepeat))
  {
    pBrowser->SelectAllFiles();
  }
}

void TDiskBrowserView::SLoadSelectedFilesCommand(int EventType, bool IsAutoRepeat)
{
  if (TDiskBrowserView* pBrowser = SCommandTarget(EventType, IsAutoRepeat))
  {
    pBrowser->LoadSelectedFiles(false);
  }
}

void TDiskBrowserView::SLoadSelectedFilesWithOptionsCommand(int EventType, bool IsAutoRepeat)
{
  if (TDiskBrowserView* pBrowser = SCommandTarget(EventType, IsAutoRepeat))
  {
    pBrowser->LoadSelectedFiles(true);
  }
}

// Takes a preset index and no key event, so the filter for presses and auto-repeats does not apply
// here or in the recall command.
void TDiskBrowserView::SStorePresetCommand(int Index)
{
  if (TDiskBrowserView* pBrowser = SInstance())
  {
    pBrowser->StorePreset(Index);
  }
}

void TDiskBrowserView::SRecallPresetCommand(int Index)
{
  if (TDiskBrowserView* pBrowser = SInstance())
  {
    pBrowser->RecallPreset(Index);
  }
}
