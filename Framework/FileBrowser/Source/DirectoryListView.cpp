/*
 * Shows a folder tree in which each node lists its subfolders from disk, and keeps the shown root,
 * fold state and selection in a current preset. Changes of root go through RecallPreset(), which
 * builds a new root node, stores it in the current preset, hands it to the base list and
 * refreshes. Refresh() leads to TDirectoryNode::OnUpdateChildren(), where subfolders are read,
 * matched with existing nodes and sorted. The preset has to be updated before a refresh, because
 * Refresh() takes the root folder from it and moves to another folder when that one is gone. Menu
 * entries and keys work on the selection or are passed on to the owning disk browser.
 */
#include "Framework/FileBrowser/Source/DirectoryListView.h"

#include "Framework/Application/Source/Bitmap.h"
#include "Framework/Application/Source/MenuEntry.h"
#include "Framework/CoreTypes/Source/Exception.h"
#include "Framework/CoreTypes/Source/File.h"
#include "Framework/CoreTypes/Source/FolderLocations.h"
#include "Framework/CoreTypes/Source/StringMatching.h"
#include "Framework/CoreTypes/Source/StringTranslation.h"
#include "Framework/CoreTypes/Source/System.h"
#include "Framework/CoreTypes/Source/ValueToString.h"
#include "Framework/FileBrowser/Source/DiskBrowserView.h"
#include "Framework/FileBrowser/Source/FileBrowserResources.h"
#include "Framework/FileBrowser/Source/FolderDialogs.h"
#include "Framework/FileBrowser/Source/NodeListPreset.h"
#include "Framework/Graphics/Source/TextFitting.h"
#include "Framework/Views/Source/ContextMenu.h"

#include <filesystem>
#include <system_error>

namespace fs = std::filesystem;

namespace
{
  // Shared by all folder nodes. Each node holds one use from its constructor to its destructor, so
  // Acquire() and Release() have to stay paired.
  TSharedFolderIcons sFolderIcons;

  fs::path SNativePath(const TDirectory& Directory)
  {
    return gFileSystemPath(Directory.Path());
  }

  // A folder whose real path is the real path of the listed folder or of
  // one of its parents: a link that leads back up, which would be listed
  // below itself forever.
  bool SLeadsBackUp(const fs::path& RealParent, const TDirectory& Folder)
  {
    // Only links are resolved; an ordinary folder can't lead back up. When the path ends with a
    // separator, parent_path() just drops that separator, so the test looks at the link itself and
    // not at the folder that holds it.
    std::error_code Error;
    if (!fs::is_symlink(fs::path(SNativePath(Folder)).parent_path(), Error))
    {
      return false;
    }
    // The error_code overloads don't throw on a broken link or a folder without access. When
    // either real path can't be found, the answer is false and the folder stays in the list.
    const fs::path Real = fs::canonical(SNativePath(Folder), Error);
    if (Error || RealParent.empty())
    {
      return false;
    }
    // True when Real is RealParent or a leading part of it, compared by whole components. With
    // RealParent /a/b/c, a link to /a/b matches to its end and gives true, /a/x differs at the
    // third component, and /a/b/c/d runs past the end of RealParent; both of these give false.
    auto Parent = RealParent.begin();
    auto Target = Real.begin();
    for (; Target != Real.end(); ++Target, ++Parent)
    {
      if (Parent == RealParent.end() || *Parent != *Target)
      {
        return false;
      }
    }
    return true;
  }

  // The folder's own name: its last path component.
  TString SFolderName(const TDirectory& Directory)
  {
    // A path without components has no last one to take, so the whole path serves as the name.
    const TList<TString> Components = Directory.SplitPathComponents();
    return Components.IsEmpty() ? Directory.Path() : Components.Last();
  }

  // Menu entries take a plain function without arguments, so each preset slot has its own wrapper.
  // Slots count from 0 here, while the menu labels count from 1.
  void SStorePreset1() { TDiskBrowserView::SStorePresetCommand(0); }
  void SStorePreset2() { TDiskBrowserView::SStorePresetCommand(1); }
  void SStorePreset3() { TDiskBrowserView::SStorePresetCommand(2); }
  void SStorePreset4() { TDiskBrowserView::SStorePresetCommand(3); }
  void SRecallPreset1() { TDiskBrowserView::SRecallPresetCommand(0); }
  void SRecallPreset2() { TDiskBrowserView::SRecallPresetCommand(1); }
  void SRecallPreset3() { TDiskBrowserView::SRecallPresetCommand(2); }
  void SRecallPreset4() { TDiskBrowserView::SRecallPresetCommand(3); }
  void SSetSelectedFolderAsRoot() { TDiskBrowserView::SSetSelectedFolderAsRootCommand(0, false); }
  void SGoToParentDirectory() { TDiskBrowserView::SGoToParentDirectoryCommand(0, false); }
  void SRefresh() { TDiskBrowserView::SRefreshCommand(0, false); }

  // pActions is passed as a bare pointer despite the [4], so the caller must supply four
  // functions, in slot order. Entry i runs pActions[i] and is labelled i + 1: pActions[0] appears
  // as "Preset 1".
  TPtr<TMenuEntry> SPresetMenu(const char* pName, void (*const pActions[4])())
  {
    TList<TPtr<TMenuEntry> > SubEntries;
    for (int i = 0; i < 4; ++i)
    {
      TPtr<TMenuEntry> pEntry(new TMenuEntry(TFunctionPtr<void>(pActions[i])));
      pEntry->SetName(TStringTranslation::Translate(TString("Preset %s"),
        ToString(i + 1, TString("%d"))));
      SubEntries.Append(pEntry);
    }
    TPtr<TMenuEntry> pMenu(new TMenuEntry(SubEntries));
    pMenu->SetName(TStringTranslation::Translate(TString(pName)));
    return pMenu;
  }
}

// -- TDirectoryNode -----------------------------------------------------------------

TDirectoryNode::TDirectoryNode(const TDirectory& Directory, TFileProperties* pFileProperties)
  : TNodeListViewNode(pFileProperties ? pFileProperties->mName : TString()),
    mMayHaveSubDirs(Directory.MayHaveSubDirs()),
    mDirectory(Directory),
    mpFileProperties(pFileProperties),
    mLastModificationTime(0),
    mNumberOfReads(0)
{
  sFolderIcons.Acquire();
}

TDirectoryNode::~TDirectoryNode()
{
  sFolderIcons.Release();
}

TRecolorableBitmap* TDirectoryNode::SClosedFolderIcon()
{
  return sFolderIcons.Closed();
}

TRecolorableBitmap* TDirectoryNode::SOpenFolderIcon()
{
  return sFolderIcons.Open();
}

TBitmap* TDirectoryNode::Icon() const
{
  return SClosedFolderIcon();
}

TBitmap* TDirectoryNode::SelectedIcon() const
{
  return SOpenFolderIcon();
}

float TDirectoryNode::IconOpacity() const
{
  const uint32_t Hidden = TFileProperties::kHidden | TFileProperties::kSystem;
  // Hidden or system folders are drawn slightly faded. A node without file properties counts as a
  // normal folder and gets full opacity.
  return (mpFileProperties && (mpFileProperties->mAttributes & Hidden)) ? 0.75f : 1.0f;
}

void TDirectoryNode::OnUpdateChildren(bool Force)
{
  const int64_t ModificationTime = mDirectory.ModificationStatTimeNs();
  // An unchanged modification time means the listing is still current. A stored time of 0 never
  // counts as current, so a node that hasn't been read yet always passes this test.
  if (!Force && mLastModificationTime > 0 && mLastModificationTime == ModificationTime)
  {
    return;
  }
  mLastModificationTime = ModificationTime;
  // A folded node shows no children, so it is enough to find out whether there may be some; the
  // full listing is avoided.
  if (mFolded)
  {
    mMayHaveSubDirs = mDirectory.MayHaveSubDirs();
    return;
  }

  // This copy keeps the old nodes referenced while mChildren is emptied. Nodes for folders that
  // still exist are put back below, with their fold state and their own children intact.
  const TList<TPtr<TNode> > OldChildren = mChildren;
  RemoveAllChildren();

  ++mNumberOfReads;
  const TList<TPtr<TFileProperties> > Listed = mDirectory.FindSubDirs(TString("*"), nullptr,
    TSystem::ShowHiddenFilesAndFolders());
  std::error_code Error;
  // Resolved once for the whole listing. On an error the path is empty, and SLeadsBackUp() then
  // filters out nothing.
  const fs::path RealPath = fs::canonical(SNativePath(mDirectory), Error);
  TList<TPtr<TFileProperties> > SubDirs;
  for (int i = 0; i < Listed.Size(); ++i)
  {
    TDirectory Folder = mDirectory;
    Folder.Descend(Listed[i]->mName);
    if (!SLeadsBackUp(RealPath, Folder))
    {
      SubDirs.Append(Listed[i]);
    }
  }
  // Set from the filtered list, so a folder that holds nothing but links back up counts as having
  // no subfolders.
  mMayHaveSubDirs = !SubDirs.IsEmpty();

  for (int i = 0; i < SubDirs.Size(); ++i)
  {
    TNode* pReused = nullptr;
    // The search starts at position i and wraps around, so when old and new order agree the first
    // try is a hit. With three old children and i = 2 the order is 2, 0, 1. Without old children
    // the loop body, and with it the modulo by the list size, is never reached.
    for (int k = 0; k < OldChildren.Size() && !pReused; ++k)
    {
      TNodeListViewNode* pOld =
        dynamic_cast<TNodeListViewNode*>(OldChildren[(i + k) % OldChildren.Size()].Object());
      if (pOld && pOld->Name() == SubDirs[i]->mName)
      {
        pReused = pOld;
      }
    }
    if (pReused)
    {
      AddChild(pReused);
      // A reused node may have changes further down, so the update goes on into its subtree with
      // the same Force.
      pReused->UpdateChildren(Force);
    }
    else
    {
      TDirectory Folder = mDirectory;
      Folder.Descend(SubDirs[i]->mName);
      AddChild(new TDirectoryNode(Folder, SubDirs[i].Object()));
    }
  }

  // Children are ordered by the text shown, ignoring case and with numbers compared by value, so
  // "Take 2" comes before "Take 10". The casts aren't checked: every child added above is a
  // TNodeListViewNode, and any other node type added here would be dereferenced as null.
  mChildren.Sort([](const TPtr<TNode>& First, const TPtr<TNode>& Second) {
    const TNodeListViewNode* pFirst = dynamic_cast<const TNodeListViewNode*>(First.Object());
    const TNodeListViewNode* pSecond = dynamic_cast<const TNodeListViewNode*>(Second.Object());
    return gSortStringCompareNaturalIgnoreCase(pFirst->DisplayText(), pSecond->DisplayText()) < 0;
  });
}

// -- TDirectoryRootNode -----------------------------------------------------------

TDirectoryRootNode::TDirectoryRootNode(const TDirectory& Directory,
  TFileProperties* pFileProperties, int MaxTextWidth)
  : TDirectoryNode(Directory, pFileProperties), mMaxTextWidth(MaxTextWidth) { }

TString TDirectoryRootNode::DisplayText() const
{
  // Only the shown text is shortened to the available width; Name() keeps the full path.
  return gShortenTextInMiddle(mDirectory.Path(), mMaxTextWidth, 0);
}

// Returns the full path, unlike other folder nodes, which return just the name from their file
// properties. RootDirectory() relies on this when it turns the root's name back into a directory.
TString TDirectoryRootNode::Name() const
{
  return mDirectory.Path();
}

// -- TDirectoryListView -----------------------------------------------------------

TDirectoryListView::TDirectoryListView(TDiskBrowserView* pDiskBrowser, TNodeListPreset* pPreset)
  : mpCurrentPreset(pPreset),
    mpDiskBrowser(pDiskBrowser),
    mIsRecovering(false),
    mShowPresetMenu(true)
{
  SetFoldableNodesInEmphasisFont(false);
  SetRowHeight(12);
  // A null preset, or one whose folder doesn't exist, leaves the view without a root at this
  // point.
  RecallPreset(pPreset);
}

TDirectoryListView::~TDirectoryListView() = default;

int TDirectoryListView::RootTextWidth() const
{
  // Before the view has a size there is no content width to measure, so 40 stands in until
  // Resized() sets the real value. With a content width of 200 and an indent of 12 the result is
  // 168.
  return (Width() > 0 && Height() > 0) ? ContentWidth() - IndentWidth() - 20 : 40;
}

TDirectoryRootNode* TDirectoryListView::NewRootNode(const TDirectory& Directory,
  const TString& Name) const
{
  TPtr<TFileProperties> pProperties(new TFileProperties());
  pProperties->mName = Name;
  return new TDirectoryRootNode(Directory, pProperties.Object(), RootTextWidth());
}

// Loads the folder, expansion and selection of pPreset into the view and into the current preset;
// pPreset itself does not become the current one. Returns false, with the view and the current
// preset unchanged, when pPreset is null or its folder doesn't exist.
bool TDirectoryListView::RecallPreset(TNodeListPreset* pPreset)
{
  if (!pPreset)
  {
    return false;
  }
  // The recalled preset may be the current one, whose tree is replaced.
  const TPtr<TNodeListViewNode> pStoredRoot(pPreset->TreeRoot());
  const TString SelectedName = pPreset->SelectedNodeName();
  TNodeListPreset* pCurrent = mpCurrentPreset.Object();

  if (pStoredRoot)
  {
    // Name() is a full path for a root node but only a folder name for a node taken from inside
    // the tree, as SetSelectionAsRoot() passes in. For folder nodes the directory is therefore
    // taken from the node itself.
    TDirectory Folder(pStoredRoot->Name());
    if (const TDirectoryNode* pFolderNode = dynamic_cast<const TDirectoryNode*>(
        pStoredRoot.Object()))
    {
      Folder = pFolderNode->Directory();
    }
    if (!Folder.ExistsIgnoreCase())
    {
      return false;
    }
    // The stored tree serves only as the source of the expansion state. The view gets new nodes,
    // so a preset other than the current one keeps its own tree untouched.
    const TPtr<TDirectoryRootNode> pRoot(NewRootNode(Folder, Folder.Path()));
    ApplyExpansionState(pRoot.Object(), pStoredRoot.Object());
    if (pCurrent)
    {
      // Has to come before Refresh(), which checks the root folder found in the current preset.
      // With the old root still in there it would test the wrong folder.
      pCurrent->SetTreeRoot(pRoot.Object());
      pCurrent->SetSelectedNodeName(SelectedName);
    }
    SetRootNode(pRoot.Object());
    Refresh(false);
    SelectFolder(TDirectory(SelectedName));
    return true;
  }

  // A preset without a tree uses its selected name as the path of the new root. Refresh() and
  // GoToParentFolder() create such presets to open a folder by path alone.
  const TDirectory Folder(SelectedName);
  if (Folder.IsEmpty() || !Folder.ExistsIgnoreCase())
  {
    return false;
  }
  const TPtr<TDirectoryRootNode> pRoot(NewRootNode(Folder, SelectedName));
  pRoot->SetFolded(false);
  if (pCurrent)
  {
    pCurrent->SetTreeRoot(pRoot.Object());
    pCurrent->SetSelectedNodeName(SelectedName);
  }
  SetRootNode(pRoot.Object());
  Refresh(false);
  if (NumberOfItems() > 0)
  {
    SelectItem(0);
  }
  ScrollToRow(0);
  return true;
}

TDirectory TDirectoryListView::SelectedDirectory() const
{
  const TNodeListViewNode* pNode = SelectedNode();
  if (!pNode)
  {
    return TDirectory();
  }
  if (const TDirectoryNode* pFolderNode = dynamic_cast<const TDirectoryNode*>(pNode))
  {
    return pFolderNode->Directory();
  }
  // Nodes of another type have no directory of their own, so their name is taken as a path.
  return TDirectory(pNode->Name());
}

// Searches only the rows the list has now. A folder without a row, for example one below a folded
// parent, isn't found; the root is then unfolded and the first row selected instead.
void TDirectoryListView::SelectFolder(const TDirectory& Directory)
{
  for (int Row = 0; Row < NumberOfRows(); ++Row)
  {
    const TDirectoryNode* pNode = dynamic_cast<const TDirectoryNode*>(RowNode(Row));
    if (pNode && pNode->Directory() == Directory)
    {
      SelectItem(Row);
      ScrollSelectionToCentre();
      return;
    }
  }
  if (mpRootNode)
  {
    mpRootNode->SetFolded(false);
  }
  Refresh(false);
  if (NumberOfItems() > 0)
  {
    SelectItem(0);
  }
  ScrollToRow(0);
}

TDirectoryNode* TDirectoryListView::FindFolderNode(const TDirectory& Directory) const
{
  for (int Row = 0; Row < NumberOfRows(); ++Row)
  {
    TDirectoryNode* pNode = dynamic_cast<TDirectoryNode*>(RowNode(Row));
    if (pNode && pNode->Directory() == Directory)
    {
      return pNode;
    }
  }
  return nullptr;
}

bool TDirectoryListView::IsFolderUnfolded(const TDirectory& Directory) const
{
  const TDirectoryNode* pNode = FindFolderNode(Directory);
  // Also false for a folder that has no row at all, not just for a folded one.
  return pNode && !pNode->IsFolded();
}

TDirectoryNode* TDirectoryListView::RootFolderNode() const
{
  const TNodeListPreset* pPreset = mpCurrentPreset.Object();
  return pPreset ? dynamic_cast<TDirectoryNode*>(pPreset->TreeRoot()) : nullptr;
}

TDirectory TDirectoryListView::RootDirectory() const
{
  const TNodeListPreset* pPreset = mpCurrentPreset.Object();
  // The view's own root node is used only when there is no current preset. A preset without a tree
  // gives an empty directory, which Refresh() treats like a missing root.
  const TNodeListViewNode* pRoot = pPreset ? pPreset->TreeRoot() : mpRootNode.Object();
  return pRoot ? TDirectory(pRoot->Name()) : TDirectory();
}

bool TDirectoryListView::CanGoToParentFolder() const
{
  const TDirectoryNode* pRoot = RootFolderNode();
  return mpCurrentPreset && pRoot && pRoot->Directory().ParentDirCount() > 0;
}

void TDirectoryListView::Refresh(bool Force)
{
  const TDirectory Root = RootDirectory();
  // RecallPreset() calls Refresh() itself. During recovery the flag sends that inner call straight
  // to the base class, which stops the two from calling each other without end.
  if (mIsRecovering || (!Root.IsEmpty() && Root.Exists()))
  {
    TNodeListView::Refresh(Force);
    return;
  }

  // The root folder vanished: climb to the nearest folder that exists.
  mIsRecovering = true;
  TDirectory Folder = Root;
  // With /a/b/c as root and only /a left on disk, this goes from /a/b/c to /a/b and stops at /a.
  // If nothing on the way up exists, the first drive is used, or the application folder when there
  // are no drives.
  while (Folder.ParentDirCount() > 0 && !Folder.Exists())
  {
    Folder.Ascend();
  }
  if (Folder.IsEmpty() || !Folder.Exists())
  {
    const TList<TDirectory> Drives = gAvailableDrives();
    Folder = Drives.IsEmpty() ? gApplicationDir() : Drives.First();
  }
  const TPtr<TNodeListPreset> pPreset(new TNodeListPreset(nullptr, Folder.Path()));
  if (!RecallPreset(pPreset.Object()))
  {
    // Last resort when even the replacement folder can't be recalled: the view gets a root node
    // with an empty directory.
    SetRootNode(NewRootNode(TDirectory(), TString()));
  }
  mIsRecovering = false;
}

void TDirectoryListView::OnItemActivated(int Index, int Flags)
{
  // Activating the root row goes up one level, and any other row becomes the new root. The first
  // test keeps a missing row from matching a missing root node, as both would be null.
  if (RowNode(Index) && RowNode(Index) == mpRootNode.Object())
  {
    if (CanGoToParentFolder())
    {
      GoToParentFolder();
    }
    return;
  }
  SetSelectionAsRoot();
}

void TDirectoryListView::SetSelectionAsRoot()
{
  TDirectoryNode* pNode = dynamic_cast<TDirectoryNode*>(SelectedNode());
  if (!pNode)
  {
    return;
  }
  // The preset gets the node along with its path, so RecallPreset() can take over which folders
  // below it are expanded.
  const TPtr<TNodeListPreset> pPreset(new TNodeListPreset(pNode, pNode->Directory().Path()));
  RecallPreset(pPreset.Object());
  if (mpRootNode && mpRootNode->IsFolded())
  {
    mpRootNode->SetFolded(false);
    Refresh(false);
  }
}

void TDirectoryListView::GoToParentFolder()
{
  // Copied before the recall, which replaces the root. The old root is needed afterwards to find
  // and select its row below the parent.
  const TDirectory Root = RootDirectory();
  TDirectory Parent = Root;
  Parent.Ascend();
  if (Root.ParentDirCount() <= 0 || Parent == Root)
  {
    return;
  }
  const TPtr<TNodeListPreset> pPreset(new TNodeListPreset(nullptr, Parent.Path()));
  if (!RecallPreset(pPreset.Object()))
  {
    return;
  }
  Refresh(false);
  for (int Row = 0; Row < NumberOfRows(); ++Row)
  {
    const TDirectoryNode* pNode = dynamic_cast<const TDirectoryNode*>(RowNode(Row));
    if (pNode && pNode->Directory() == Root)
    {
      SelectItem(Row);
      // Puts the old root near the middle of the view: row 30 with 20 visible rows scrolls to row
      // 20.
      ScrollToRow(Row - NumberOfVisibleRows() / 2);
      break;
    }
  }
  ValidateSelection();
  if (TNodeListPreset* pCurrent = mpCurrentPreset.Object())
  {
    // RecallPreset() has stored the parent as the selected name. The old root replaces it here,
    // even if no row was found for it.
    pCurrent->SetSelectedNodeName(Root.Path());
  }
}

void TDirectoryListView::CreateFolderInSelection()
{
  if (HasSingleSelection())
  {
    new TNewDirectoryDialog(mpDiskBrowser.Object(), SelectedDirectory());
  }
}

void TDirectoryListView::RenameSelection()
{
  if (!HasSingleSelection())
  {
    return;
  }
  if (TDiskBrowserView* pBrowser = mpDiskBrowser.Object())
  {
    pBrowser->OnBeforeFileChange();
  }
  const TDirectory Folder = SelectedDirectory();
  // The dialog takes the containing folder and the name separately: /a/b/ is passed as the folder
  // /a/ and the name "b".
  TDirectory Parent = Folder;
  Parent.Ascend();
  new TRenameDirOrFileDialog(mpDiskBrowser.Object(), Parent, SFolderName(Folder));
}

void TDirectoryListView::DeleteSelection()
{
  if (!HasSingleSelection())
  {
    return;
  }
  if (TDiskBrowserView* pBrowser = mpDiskBrowser.Object())
  {
    // Runs before the question is asked, so the browser gets this call even if the user then
    // declines.
    pBrowser->OnBeforeFileChange();
  }
  TString Path = SelectedDirectory().Path();
  // The path is passed on without its trailing separator, so /a/b/ becomes /a/b. The size test
  // keeps a lone "/" from turning into an empty path.
  if (Path.Size() > 1 && Path.EndsWith(TDirectory::SPathSeparator()))
  {
    Path = Path.SubString(0, Path.Size() - 1);
  }
  if (TSystem::ShowYesNoDialog(TStringTranslation::Translate(
        TString("Are you sure that you want to send '%s' to the Recycle Bin?"), Path),
      TStringTranslation::Translate(TString("Confirm File Delete"))) != TSystem::kYes)
  {
    return;
  }
  if (!gMoveFileToTrash(Path))
  {
    TSystem::ShowMessage(TStringTranslation::Translate(
      TString("Failed to move the directory '%s' to the recycle bin (unknown error)!"), Path),
      TSystem::kError);
  }
  // Runs after a failure too. If the deleted folder was the root, this refresh finds it missing
  // and moves up to a folder that exists.
  Refresh(false);
}

void TDirectoryListView::RevealSelection()
{
  if (HasSelection())
  {
    TSystem::OpenPath(SelectedDirectory());
  }
}

void TDirectoryListView::ToggleSelection()
{
  TNodeListViewNode* pNode = SelectedNode();
  if (pNode && pNode->HasChildren())
  {
    pNode->SetFolded(!pNode->IsFolded());
    Refresh(false);
  }
}

// Builds the entries anew on each call, so the first label and its enabled state match the current
// selection. Create, rename and delete stay enabled here and check for a single selection when
// they run.
TList<TPtr<TMenuEntry> > TDirectoryListView::ContextMenuEntries()
{
  TList<TPtr<TMenuEntry> > Entries;
  const TNodeListViewNode* pSelected = SelectedNode();

  TPtr<TMenuEntry> pToggle = gNewFileBrowserMenuEntry(TFunctionPtr<void>(this,
    &TDirectoryListView::ToggleSelection), (pSelected && !pSelected->IsFolded()) ? "Collapse"
    : "Expand");
  pToggle->SetEnabled(pSelected && pSelected->HasChildren());
  Entries.Append(pToggle);

  TPtr<TMenuEntry> pCreate = gNewFileBrowserMenuEntry(TFunctionPtr<void>(this,
    &TDirectoryListView::CreateFolderInSelection), "Create New...", true);
  // The entry runs this view's own method, while its key binding is tied to the matching static
  // command of the disk browser.
  pCreate->SetKeyBindingFunction(&TDiskBrowserView::SCreateNewDirectoryCommand);
  Entries.Append(pCreate);

  TPtr<TMenuEntry> pRename = gNewFileBrowserMenuEntry(TFunctionPtr<void>(this,
    &TDirectoryListView::RenameSelection), "Rename...");
  pRename->SetKeyBindingFunction(&TDiskBrowserView::SRenameSelectionCommand);
  Entries.Append(pRename);

  TPtr<TMenuEntry> pDelete = gNewFileBrowserMenuEntry(TFunctionPtr<void>(this,
    &TDirectoryListView::DeleteSelection), "Delete...");
  pDelete->SetKeyBindingFunction(&TDiskBrowserView::SDeleteSelectionCommand);
  Entries.Append(pDelete);

  // These entries call static commands of the disk browser instead of methods of this view, and
  // are left out as a group when the preset menu is off.
  if (mShowPresetMenu)
  {
    Entries.Append(gNewFileBrowserMenuEntry(TFunctionPtr<void>(&SSetSelectedFolderAsRoot), "Set as Root", true));
    Entries.Append(gNewFileBrowserMenuEntry(TFunctionPtr<void>(&SGoToParentDirectory), "Go to Parent Directory"));
    static void (*const kStore[4])() = { &SStorePreset1, &SStorePreset2, &SStorePreset3,
      &SStorePreset4 };
    static void (*const kRecall[4])() = { &SRecallPreset1, &SRecallPreset2, &SRecallPreset3,
      &SRecallPreset4 };
    TPtr<TMenuEntry> pStore = SPresetMenu("Store Preset", kStore);
    pStore->SetSeparator(true);
    Entries.Append(pStore);
    Entries.Append(SPresetMenu("Recall Preset", kRecall));
  }

  Entries.Append(gNewFileBrowserMenuEntry(TFunctionPtr<void>(&SRefresh), "Refresh", true));

  TPtr<TMenuEntry> pReveal(new TMenuEntry(TFunctionPtr<void>(this,
    &TDirectoryListView::RevealSelection)));
  pReveal->SetName(TStringTranslation::Translate(TString("Reveal in %s..."),
    TSystem::DefaultFileViewerName()));
  pReveal->SetSeparator(true);
  pReveal->SetKeyBindingFunction(&TDiskBrowserView::SRevealSelectionCommand);
  Entries.Append(pReveal);
  return Entries;
}

bool TDirectoryListView::OnRightMouseUp(int X, int Y, int Flags)
{
  if (Flags & kMouseFlagAutoRepeat)
  {
    return false;
  }
  // The menu window owns itself for as long as it is open.
  new TContextMenu(this, TStringTranslation::Translate(TString("Disk Browser Directories")),
    ContextMenuEntries(), TPointT<int>(X, Y), true, true);
  return true;
}

void TDirectoryListView::OnSelectionChanged()
{
  TNodeListPreset* pCurrent = mpCurrentPreset.Object();
  // Keeps the current preset in step with the view, so a later recall can restore the selection.
  // When nothing is selected, the last stored name stays.
  if (pCurrent && HasSelection())
  {
    pCurrent->SetSelectedNodeName(SelectedDirectory().Path());
  }
}

void TDirectoryListView::Resized()
{
  TNodeListView::Resized();
  TNodeListPreset* pCurrent = mpCurrentPreset.Object();
  if (TDirectoryRootNode* pRoot = pCurrent ? dynamic_cast<TDirectoryRootNode*>(
      pCurrent->TreeRoot()) : nullptr)
  {
    // The root shows its whole path, shortened to fit, so a new view size needs a new text limit
    // and rebuilt rows. The base class handles the resize first because RootTextWidth() reads the
    // view's size.
    pRoot->SetMaxTextWidth(RootTextWidth());
    UpdateRows();
  }
}

bool TDirectoryListView::OnKey(const TKeyboardKey& Key, int Type, bool IsAutoRepeat)
{
  TDiskBrowserView* pBrowser = mpDiskBrowser.Object();
  // The browser gets each key first. A key it handles doesn't reach the list, so browser shortcuts
  // take priority over list navigation.
  if (pBrowser && pBrowser->HandleKey(Key, Type != 0, IsAutoRepeat))
  {
    return false;
  }
  return TNodeListView::OnKey(Key, Type, IsAutoRepeat);
}

bool TDirectoryListView::WantsFocusOnClick(int X, int Y, int Flags)
{
  TDiskBrowserView* pBrowser = mpDiskBrowser.Object();
  if (pBrowser && !TDiskBrowserView::SClickMayTakeFocus(Flags))
  {
    // For a click that may not take focus by itself, the list accepts it only if the browser
    // already has focus inside. Focus can then move between the browser's views but isn't drawn in
    // from elsewhere.
    return IsInside(X, Y) && pBrowser->HasFocusInside();
  }
  return TNodeListView::WantsFocusOnClick(X, Y, Flags);
}

const std::type_info& TDirectoryListView::KeyCommandTypeInfo() const
{
  const TDiskBrowserView* pBrowser = mpDiskBrowser.Object();
  // Reports the browser's type while there is one, so this list goes by the same key commands as
  // the browser around it.
  return pBrowser ? pBrowser->KeyCommandTypeInfo() : TNodeListView::KeyCommandTypeInfo();
}
