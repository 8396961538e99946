/*
 * Lists the files of one folder, and optionally its subfolders, as rows, and passes what the user
 * does with them to the disk browser. SetDirectory, SetFilter and SetShowFolders store settings;
 * Refresh compares these with the current TFileListRootNode and either makes a new root or lets
 * the old one reread the folder in OnUpdateChildren. The node type tells rows apart:
 * TFileListViewNode for files, TFlatDirectoryNode for folders. A new selection is not reported at
 * once but armed, then sent from OnTimer. The browser is held weakly, so calls into it sit behind
 * a null test.
 */
#include "Framework/FileBrowser/Source/FileListView.h"

#include "Framework/Application/Source/Bitmap.h"
#include "Framework/Application/Source/KeyboardEvent.h"
#include "Framework/Application/Source/KeyboardKey.h"
#include "Framework/Application/Source/MenuEntry.h"
#include "Framework/CoreTypes/Source/Date.h"
#include "Framework/CoreTypes/Source/Exception.h"
#include "Framework/CoreTypes/Source/StringMatching.h"
#include "Framework/CoreTypes/Source/StringTranslation.h"
#include "Framework/CoreTypes/Source/System.h"
#include "Framework/CoreTypes/Source/ValueToString.h"
#include "Framework/FileBrowser/Source/DiskBrowserView.h"
#include "Framework/FileBrowser/Source/FolderDialogs.h"
#include "Framework/Graphics/Source/TextFitting.h"
#include "Framework/Skin/Source/Skin.h"
#include "Framework/Skin/Source/SkinColorRules.h"
#include "Framework/Skin/Source/SkinRoutines.h"
#include "Framework/Skin/Source/SkinText.h"
#include "Framework/Views/Source/ContextMenu.h"
#include "Framework/Views/Source/DragContent.h"

#include <algorithm>

namespace
{
  // Counts the live TFlatDirectoryNode objects, which share the two icons below. The icons exist
  // exactly while the count is above 0; being plain pointers, they are freed by the last node's
  // destructor and not by static destruction.
  int sNumberOfLiveFlatDirectoryNodes = 0;
  TPtr<TRecolorableBitmap>* spClosedIcon = nullptr;
  TPtr<TRecolorableBitmap>* spOpenIcon = nullptr;

  // Black becomes transparent through the colour key. A file that cannot be loaded gives null, and
  // the folder rows are then drawn without an icon.
  TPtr<TRecolorableBitmap> SLoadIcon(const char* pPath)
  {
    try
    {
      TPtr<TRecolorableBitmap> pIcon(new TRecolorableBitmap(TString(pPath)));
      pIcon->SetColorKey(true, TColor(0, 0, 0));
      return pIcon;
    }
    catch (const TReadableException&)
    {
      return TPtr<TRecolorableBitmap>();
    }
  }

  // GetSize can throw for a bitmap that cannot be read; 0 x 0 lets drawing and layout go on as if
  // there were no icon.
  TPointT<int> SBitmapSize(TBitmap* pBitmap)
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

  // The text after the last '.', empty without one or for a leading dot only.
  TString SExtension(const TString& Name)
  {
    // "Kick.WAV" gives "WAV". ".hidden" has its dot at 0 and "README" has none, so both give an
    // empty extension and sort together.
    const int Dot = Name.Find(u'.', 0, true);
    return Dot <= 0 ? TString() : Name.SubString(Dot + 1);
  }

  // Returns the position of the first match, which SCompareByName uses as a rank, or -1 when the
  // text is not listed.
  int SIndexIgnoreCase(const TList<TString>& List, const TString& Text)
  {
    for (int i = 0; i < List.Size(); ++i)
    {
      if (gSortStringCompareIgnoreCase(List[i], Text) == 0)
      {
        return i;
      }
    }
    return -1;
  }

  // The order matters: entries of First keep the lower positions, so their extensions rank ahead
  // of those of Second when files are sorted by name.
  TList<TString> SJoined(const TList<TString>& First, const TList<TString>& Second)
  {
    TList<TString> Joined = First;
    for (int i = 0; i < Second.Size(); ++i)
    {
      Joined.Append(Second[i]);
    }
    return Joined;
  }

  TPtr<TMenuEntry> SNewEntry(const TFunctionPtr<void>& Action, const char* pName,
    bool Separator = false)
  {
    TPtr<TMenuEntry> pEntry(new TMenuEntry(Action));
    pEntry->SetName(TStringTranslation::Translate(TString(pName)));
    if (Separator)
    {
      pEntry->SetSeparator(true);
    }
    return pEntry;
  }

  // The one spelling of the parent row's name, used both to create that row and to refuse renaming
  // it.
  const TString& SParentEntryName()
  {
    static const TString kName("..");
    return kName;
  }
}

// -- TFileListViewNode --------------------------------------------------------------

TFileListViewNode::TFileListViewNode(const TDirectory& Directory,
  TFileProperties* pFileProperties)
  : TNodeListViewNode(pFileProperties ? pFileProperties->mName : TString()),
    mDirectory(Directory),
    mpFileProperties(pFileProperties) { }

TFileListViewNode::~TFileListViewNode() = default;

// -- TFlatDirectoryNode -------------------------------------------------------------

namespace
{
  // Both TFlatDirectoryNode constructors must call this once, as the destructor lowers the count
  // once for each node.
  void SAcquireFlatFolderIcons()
  {
    if (sNumberOfLiveFlatDirectoryNodes++ == 0)
    {
      spClosedIcon = new TPtr<TRecolorableBitmap>(SLoadIcon("Icons/Folder_closed.bmp"));
      spOpenIcon = new TPtr<TRecolorableBitmap>(SLoadIcon("Icons/Folder_open.bmp"));
    }
  }
}

// For a row without file properties, such as "..". mpFileProperties stays null, so code that reads
// it has to test it first.
TFlatDirectoryNode::TFlatDirectoryNode(const TDirectory& Directory, const TString& Name)
  : TNodeListViewNode(Name), mDirectory(Directory)
{
  SAcquireFlatFolderIcons();
}

TFlatDirectoryNode::TFlatDirectoryNode(const TDirectory& Directory,
  TFileProperties* pFileProperties)
  : TNodeListViewNode(pFileProperties ? pFileProperties->mName : TString()),
    mDirectory(Directory),
    mpFileProperties(pFileProperties)
{
  SAcquireFlatFolderIcons();
}

// When the last folder row goes, the icons go too, and the next folder node loads them from disk
// again. Resetting the pointers makes Icon and SelectedIcon answer null in between.
TFlatDirectoryNode::~TFlatDirectoryNode()
{
  if (--sNumberOfLiveFlatDirectoryNodes == 0)
  {
    delete spClosedIcon;
    delete spOpenIcon;
    spClosedIcon = spOpenIcon = nullptr;
  }
}

TBitmap* TFlatDirectoryNode::Icon() const
{
  return spClosedIcon ? spClosedIcon->Object() : nullptr;
}

TBitmap* TFlatDirectoryNode::SelectedIcon() const
{
  return spOpenIcon ? spOpenIcon->Object() : nullptr;
}

// Hidden or system folders are drawn at three quarters opacity; a node without properties counts
// as visible.
float TFlatDirectoryNode::IconOpacity() const
{
  const uint32_t Hidden = TFileProperties::kHidden | TFileProperties::kSystem;
  return (mpFileProperties && (mpFileProperties->mAttributes & Hidden)) ? 0.75f : 1.0f;
}

// -- TFileListRootNode --------------------------------------------------------------

TFileListRootNode::TFileListRootNode(TDiskBrowserView* pDiskBrowser, int ShowFolders,
  const TDirectory& Directory, const TString& Name, const TList<TString>& Patterns,
  bool ShowAllFiles, int SortMode)
  : TNodeListViewNode(Name),
    mHasEntries(false),
    mShowFolders(ShowFolders),
    mDirectory(Directory),
    mLastModificationTime(0),
    mPatterns(Patterns),
    mShowAllFiles(ShowAllFiles),
    mSortMode(SortMode),
    mpDiskBrowser(pDiskBrowser),
    mNumberOfReads(0)
{
  // mHasEntries is a first assumption for an existing folder, made without looking inside.
  // OnUpdateChildren replaces it with whether there really are rows.
  if (!mDirectory.IsEmpty() && mDirectory.ExistsIgnoreCase())
  {
    mHasEntries = true;
    SetFolded(false);
  }
}

TFileListRootNode::~TFileListRootNode() = default;

// Turns file patterns into bare lower-case extensions, so "*.WAV" becomes "wav". The order is
// kept, because the position in the list is the sort rank.
TList<TString> TFileListRootNode::SSortExtensions(const TList<TString>& Patterns)
{
  TList<TString> Extensions;
  for (int i = 0; i < Patterns.Size(); ++i)
  {
    TString Extension = Patterns[i];
    Extension.RemoveFirst(TString("*."));
    Extensions.Append(Extension.ToLower());
  }
  return Extensions;
}

// Orders by extension first and by name second. With the extensions "wav", "aif", the file "b.wav"
// comes before "a.aif" (0 - 1 = -1), and "z.aif" before "a.txt", whose extension is not listed.
// Within one extension the comparison is natural, so "Kick2" precedes "Kick10".
int TFileListRootNode::SCompareByName(const TString& First, const TString& Second,
  const TList<TString>& Extensions)
{
  const TString FirstExtension = SExtension(First);
  const TString SecondExtension = SExtension(Second);
  if (gSortStringCompareIgnoreCase(FirstExtension, SecondExtension) == 0)
  {
    return gSortStringCompareNaturalIgnoreCase(First, Second);
  }
  const int FirstIndex = SIndexIgnoreCase(Extensions, FirstExtension);
  const int SecondIndex = SIndexIgnoreCase(Extensions, SecondExtension);
  // Two different extensions that are both unlisted still need a fixed order, or their files would
  // mix; they are ordered alphabetically by extension.
  if (FirstIndex < 0 && SecondIndex < 0)
  {
    return gSortStringCompareIgnoreCase(FirstExtension, SecondExtension);
  }
  if (SecondIndex < 0)
  {
    return -1;
  }
  if (FirstIndex < 0)
  {
    return 1;
  }
  return FirstIndex - SecondIndex;
}

// Rebuilds the rows from disk: old file nodes are set aside, folders are added first, then files,
// and only the file part is sorted at the end.
void TFileListRootNode::OnUpdateChildren(bool Force)
{
  const int64_t ModificationTime = (int64_t)mDirectory.ModificationStatTime(false);
  // An unchanged modification time means the present rows can stay. The test for > 0 makes sure
  // the first read happens and that a time of 0 never counts as unchanged. A folder's time
  // normally moves when entries are added, removed or renamed, not when a file's contents are
  // rewritten, so only Force is sure to pick up such a change.
  if (!Force && mLastModificationTime > 0 && mLastModificationTime == ModificationTime)
  {
    return;
  }
  mLastModificationTime = ModificationTime;

  // These pointers keep the file nodes alive past RemoveAllChildren, so nodes of unchanged files
  // can be put back below. Folder nodes are not kept and are made anew.
  TList<TPtr<TFileListViewNode> > OldFiles;
  for (int i = 0; i < mChildren.Size(); ++i)
  {
    if (TFileListViewNode* pFile = dynamic_cast<TFileListViewNode*>(mChildren[i].Object()))
    {
      OldFiles.Append(TPtr<TFileListViewNode>(pFile));
    }
  }
  RemoveAllChildren();
  // The folder may have vanished since the last read. The old rows are already gone by now, so the
  // list simply ends up empty.
  if (mDirectory.IsEmpty() || !mDirectory.ExistsIgnoreCase())
  {
    mHasEntries = false;
    return;
  }
  // Counts only the reads that list the folder, not the two early returns above.
  ++mNumberOfReads;
  const bool Hidden = TSystem::ShowHiddenFilesAndFolders();

  if (mShowFolders == 1)
  {
    const TList<TPtr<TFileProperties> > Folders = mDirectory.FindSubDirs(TString("*"), nullptr,
      Hidden);
    TList<TPtr<TNodeListViewNode> > FolderNodes;
    for (int i = 0; i < Folders.Size(); ++i)
    {
      FolderNodes.Append(TPtr<TNodeListViewNode>(
        new TFlatDirectoryNode(mDirectory, Folders[i].Object())));
    }
    // Sorted in a separate list, so the ".." row added next stays above the folders whatever their
    // names are.
    FolderNodes.Sort([](const TPtr<TNodeListViewNode>& First,
      const TPtr<TNodeListViewNode>& Second) {
      return gSortStringCompareNaturalIgnoreCase(First->Name(), Second->Name()) < 0;
    });
    // A folder without a parent, such as the file system root, gets no ".." row.
    if (mDirectory.ParentDirCount() > 0)
    {
      AddChild(new TFlatDirectoryNode(mDirectory, SParentEntryName()));
    }
    for (int i = 0; i < FolderNodes.Size(); ++i)
    {
      AddChild(FolderNodes[i].Object());
    }
  }
  // Marks where the file rows begin. The sorting below starts here, and its static_casts to
  // TFileListViewNode are valid only from this index on.
  const int NumberOfFolderRows = mChildren.Size();

  TList<TString> Patterns;
  // Showing all files widens the search only. mPatterns is left as it is and still ranks the
  // extensions when sorting by name.
  if (mShowAllFiles)
  {
    Patterns.Append(TString("*.*"));
  }
  else
  {
    Patterns = mPatterns;
  }
  const TList<TPtr<TFileProperties> > Files = mDirectory.FindFiles(Patterns, Hidden);
  TDiskBrowserView* pBrowser = mpDiskBrowser.Object();
  for (int i = 0; i < Files.Size(); ++i)
  {
    TFileListViewNode* pReused = nullptr;
    // The search starts at the same position in the old list and wraps around, so lists in a
    // similar order match after few steps. With three old files and i = 4 the old entries are
    // tried in the order 1, 2, 0. With no old files the loop body never runs, so there is no
    // division by zero.
    for (int k = 0; k < OldFiles.Size() && !pReused; ++k)
    {
      TFileListViewNode* pOld = OldFiles[(i + k) % OldFiles.Size()].Object();
      const TFileProperties* pOldEntry = pOld->FileProperties();
      // Name and write time must both agree. A file that was rewritten gets a new node, and with
      // it fresh properties such as its size.
      if (pOld->Name() == Files[i]->mName && pOldEntry &&
        pOldEntry->mWriteDate == Files[i]->mWriteDate &&
        pOldEntry->mWriteTime == Files[i]->mWriteTime)
      {
        pReused = pOld;
      }
    }
    if (pReused)
    {
      // The kept node goes on with whatever it holds, so it is asked to update its own children,
      // with the same Force.
      AddChild(pReused);
      pReused->UpdateChildren(Force);
      continue;
    }
    // The browser may supply its own kind of node for a file. When it returns null, or there is no
    // browser, a plain file node is used.
    TPtr<TFileListViewNode> pNode(pBrowser ? pBrowser->NewFileListNode(mDirectory,
      Files[i].Object()) : nullptr);
    if (!pNode)
    {
      pNode = new TFileListViewNode(mDirectory, Files[i].Object());
    }
    AddChild(pNode.Object());
  }

  // Fewer than two files need no sorting. The date and size comparisons read the file properties
  // without a null test, so a node supplied by the browser must carry them.
  if (mChildren.Size() - NumberOfFolderRows >= 2)
  {
    const TList<TString> Extensions = SSortExtensions(mPatterns);
    auto Entry = [](const TPtr<TNode>& pNode) {
      return static_cast<TFileListViewNode*>(pNode.Object())->FileProperties();
    };
    auto Begin = mChildren.Begin() + NumberOfFolderRows;
    switch (mSortMode)
    {
    // Newest first. The time of day decides only between files of the same date.
    case kSortByDate:
      std::sort(Begin, mChildren.End(), [&Entry](const TPtr<TNode>& A, const TPtr<TNode>& B) {
        const TFileProperties* pA = Entry(A);
        const TFileProperties* pB = Entry(B);
        return pA->mWriteDate > pB->mWriteDate ||
          (pA->mWriteDate == pB->mWriteDate && pA->mWriteTime > pB->mWriteTime);
      });
      break;
    // Largest first; std::sort promises no particular order among files of equal size.
    case kSortBySize:
      std::sort(Begin, mChildren.End(), [&Entry](const TPtr<TNode>& A, const TPtr<TNode>& B) {
        return Entry(A)->mSizeInBytes > Entry(B)->mSizeInBytes;
      });
      break;
    // Name order, also used for a sort mode that matches neither case above. The result is
    // compared with < 0 because std::sort needs a strict order, where equal items are not less
    // than each other.
    default:
      std::sort(Begin, mChildren.End(), [&Extensions](const TPtr<TNode>& A,
        const TPtr<TNode>& B) {
        return SCompareByName(static_cast<TFileListViewNode*>(A.Object())->Name(),
          static_cast<TFileListViewNode*>(B.Object())->Name(), Extensions) < 0;
      });
      break;
    }
  }
  // Folder rows count as well, so a folder without files still has entries when its ".." row is
  // shown.
  mHasEntries = !mChildren.IsEmpty();
}

// -- TFileListView ------------------------------------------------------------------

TFileListView::TFileListView(TDiskBrowserView* pDiskBrowser)
  : mSelectionNotificationPending(false),
    mWaitForClickDelay(false),
    mSelectionNotificationFlag(false),
    mDateColumnWidth(-1),
    mSizeColumnWidth(-1),
    mSortMode(0),
    mShowAllFiles(false),
    mpDiskBrowser(pDiskBrowser),
    mOfferLoadEntries(true),
    mShowFolders(0)
{
  SetFoldableNodesInEmphasisFont(false);
  SetShowRootNode(false);
  SetRowHeight(13);
  SetMultipleSelection(true);
  SetExpandAllWhileSearching(false);
  // The view's timer is the selection notification's; drops stay out.
  SetAutoScrollWhileDragging(false);
  // Both clocks must run before the timer does, because OnTimer measures the elapsed time against
  // them.
  mArmTime.Start();
  mPeriodicTime.Start();
  SetIgnoreNextRelease(false);
  StartTimer(50);
}

TFileListView::~TFileListView() = default;

// A folder that is empty or does not exist is reported, and the view keeps the one it had. Scroll
// position and selection are reset only for a different folder; setting the same one again is just
// an unforced refresh.
void TFileListView::SetDirectory(const TDirectory& Directory)
{
  if (Directory.IsEmpty() || !Directory.ExistsIgnoreCase())
  {
    TSystem::ShowMessage(TStringTranslation::Translate(
      TString("Failed to access directory '%s'"), Directory.Path()), TSystem::kWarning);
    return;
  }
  if (Directory != mDirectory)
  {
    mDirectory = Directory;
    ScrollToRow(0);
    DeselectAll();
  }
  Refresh(false);
}

void TFileListView::SetFilter(const TList<TString>& Patterns,
  const TList<TString>& FurtherPatterns, bool ShowAllFiles, int SortMode, bool Refresh)
{
  // With nothing changed the method returns even when Refresh is true, so this is no way to force
  // a reread.
  if (Patterns == mPatterns && FurtherPatterns == mFurtherPatterns &&
    ShowAllFiles == mShowAllFiles && SortMode == mSortMode)
  {
    return;
  }
  mPatterns = Patterns;
  mFurtherPatterns = FurtherPatterns;
  mShowAllFiles = ShowAllFiles;
  mSortMode = SortMode;
  // Without a refresh the new values are only stored. The next Refresh finds that they differ from
  // the root's and applies them then.
  if (Refresh)
  {
    // The parameter Refresh hides the method of the same name, hence the explicit this.
    this->Refresh(false);
  }
}

void TFileListView::SetShowFolders(int ShowFolders)
{
  if (ShowFolders == mShowFolders)
  {
    return;
  }
  mShowFolders = ShowFolders;
  // Before the first root exists the value is only stored, and the first Refresh uses it.
  if (mpRootNode)
  {
    Refresh(true);
  }
}

// Force matters only when the root is kept. A new root has no modification time yet, so its first
// read is never skipped.
void TFileListView::Refresh(bool Force)
{
  const TList<TString> Joined = SJoined(mPatterns, mFurtherPatterns);
  TFileListRootNode* pRoot = dynamic_cast<TFileListRootNode*>(mpRootNode.Object());
  // The root holds copies of the settings it was made with; a difference in one of them calls for
  // a new root. Its file nodes are then new too, as reuse works only within one root.
  if (!pRoot || pRoot->Directory() != mDirectory || pRoot->ShowFolders() != mShowFolders ||
    !(pRoot->Patterns() == Joined) || pRoot->ShowAllFiles() != mShowAllFiles ||
    pRoot->SortMode() != mSortMode)
  {
    SetRootNode(new TFileListRootNode(mpDiskBrowser.Object(), mShowFolders, mDirectory,
      mDirectory.Path(), Joined, mShowAllFiles, mSortMode));
  }
  else
  {
    pRoot->UpdateUnfoldedChildren(Force);
  }
  // The rows are rebuilt first, so that the selection is checked against the new rows and not the
  // old ones, and then the view is redrawn.
  UpdateRows();
  ValidateSelection();
  Invalidate();
}

// Folder rows, including "..", are of another node type and give false, as does a row without a
// node.
bool TFileListView::IsFileRow(int Row) const
{
  return dynamic_cast<const TFileListViewNode*>(RowNode(Row)) != nullptr;
}

TString TFileListView::RowPath(int Row) const
{
  const TNodeListViewNode* pNode = RowNode(Row);
  // No separator is inserted, so this relies on the folder's path ending with one. A row without a
  // node gives an empty string.
  return pNode ? mDirectory.Path() + pNode->Name() : TString();
}

TString TFileListView::SelectedItemName() const
{
  const TNodeListViewNode* pNode = SelectedNode();
  return pNode ? pNode->Name() : TString();
}

TList<TString> TFileListView::SelectedPaths() const
{
  TList<TString> Paths;
  const TList<int> Rows = SelectedItems();
  for (int i = 0; i < Rows.Size(); ++i)
  {
    Paths.Append(RowPath(Rows[i]));
  }
  return Paths;
}

// -- columns and drawing ------------------------------------------------------------

TString TFileListView::SSizeText(int64_t SizeInBytes)
{
  // Rounds up to whole kilobytes: 1 byte gives 1 KB, 2048 bytes give 2 KB and 0 stays 0. A
  // negative size counts as 0.
  const int64_t Kilobytes = (std::max<int64_t>(SizeInBytes, 0) + 1023) / 1024;
  std::string Digits = std::to_string(Kilobytes);
  // Sets a dot before the last three digits: 1500000 bytes are 1465 KB, shown as "1.465 KB".
  if (Kilobytes > 999)
  {
    Digits.insert(Digits.size() - 3, ".");
  }
  return TString((Digits + " KB").c_str());
}

// A width of -1 means not measured yet. Each column is measured once, on first use, from a sample
// text plus 8 pixels of room, and is never narrower than 64.
void TFileListView::MeasureColumns()
{
  if (mDateColumnWidth < 0)
  {
    mDateColumnWidth = std::max(
      gTextWidth(gLocalizedDateString(TDate::SCurrentDate()), FontIndex()) + 8, 64);
  }
  if (mSizeColumnWidth < 0)
  {
    mSizeColumnWidth = std::max(gTextWidth(TString("100.999 KB"), FontIndex()) + 8, 64);
  }
}

bool TFileListView::ShowsFileSizes() const
{
  const TDiskBrowserView* pBrowser = mpDiskBrowser.Object();
  return pBrowser && pBrowser->ShowFileSizes();
}

bool TFileListView::ShowsModificationDates() const
{
  const TDiskBrowserView* pBrowser = mpDiskBrowser.Object();
  return pBrowser && pBrowser->ShowModificationDates();
}

// Gives the widths of the size and date columns, 0 for a column that is off or does not fit. The
// name must keep more than 20 pixels, and the date gives way first. With X = 10 and both columns
// 64 wide, a content width of 200 leaves 62 and keeps both; 150 would leave 12, so the date goes
// and the size stays; at 90 the size goes too, as only 16 would remain.
void TFileListView::ColumnWidths(int X, int& SizeColumn, int& DateColumn)
{
  MeasureColumns();
  SizeColumn = ShowsFileSizes() ? mSizeColumnWidth : 0;
  DateColumn = ShowsModificationDates() ? mDateColumnWidth : 0;
  const int Content = ContentWidth();
  if (SizeColumn > 0 && DateColumn > 0 && Content - X - SizeColumn - DateColumn <= 20)
  {
    DateColumn = 0;
  }
  // Takes effect only for a date column without a size column; when both are still there, they
  // have already passed the same test above.
  if (DateColumn > 0 && Content - X - DateColumn - SizeColumn <= 20)
  {
    DateColumn = 0;
  }
  if (SizeColumn > 0 && Content - X - SizeColumn <= 20)
  {
    SizeColumn = 0;
  }
}

void TFileListView::DrawItem(TSurface* pSurface, int Y, int Index, int TextColorIndex,
  int BackgroundColorIndex)
{
  TSkin* pSkin = TSingleton<TSkin>::SInstance();
  TNodeListViewNode* pNode = RowNode(Index);
  if (!pSkin || !pNode)
  {
    return;
  }
  const TColor Background = gSkinColor(BackgroundColorIndex);
  TColor Text = gSkinColor(TextColorIndex);
  TFileListViewNode* pFile = dynamic_cast<TFileListViewNode*>(pNode);
  // Files outside the main patterns, listed because of the further patterns or because all files
  // are shown, are drawn in a weaker colour.
  if (pFile && !gFileMatchesExtension(pNode->DisplayText(), mPatterns))
  {
    // Mixes three parts of text colour with one part of background: 200 on 40 gives (600 + 40) / 4
    // = 160.
    auto Dim = [](int t, int b) { return std::max(0, std::min(255, (3 * t + b) / 4)); };
    Text = TColor(Dim(Text.Red(), Background.Red()), Dim(Text.Green(), Background.Green()),
      Dim(Text.Blue(), Background.Blue()));
  }
  // x counts from the view's left edge, while drawing uses surface positions, so Left is added in
  // each draw call.
  const int Left = AbsolutePosition().X();
  const int Content = ContentWidth();
  int x = RowIndent(Index);

  if (!pFile)
  {
    TBitmap* pIcon = IsSelected(Index) ? pNode->SelectedIcon() : pNode->Icon();
    // The icon is drawn only when both states have one; otherwise the text starts right at the
    // indent.
    if (pNode->Icon() && pNode->SelectedIcon())
    {
      // The folder rows share these bitmaps, so the colours must be set again before each draw, or
      // a row would show those of the row drawn before it.
      if (TRecolorableBitmap* pRecolorable = dynamic_cast<TRecolorableBitmap*>(pIcon))
      {
        pRecolorable->SetColors(IsSelected(Index) ? Text : gSkinColor(kFolderColor), Background);
      }
      const TPointT<int> Size = SBitmapSize(pIcon);
      pIcon->Draw(pSurface, TPointT<int>(Left + x, Y + (RowHeight() - Size.Y()) / 2),
        pNode->IconOpacity());
      x += Size.X();
    }
    if (Content - x > 0)
    {
      pSkin->DrawText(pSurface, TRectT<int>(Left + x, Y, Content - x, RowHeight()),
        gShortenTextAtEnd(pNode->DisplayText(), Content - x, FontIndex()), 0, Text, FontIndex());
    }
    return;
  }

  int SizeColumn = 0;
  int DateColumn = 0;
  ColumnWidths(x, SizeColumn, DateColumn);
  // The name gets what the columns leave over. It is shortened to 2 pixels less, which keeps a gap
  // before the next column.
  const int NameWidth = Content - x - SizeColumn - DateColumn;
  if (NameWidth > 0)
  {
    pSkin->DrawText(pSurface, TRectT<int>(Left + x, Y, NameWidth, RowHeight()),
      gShortenTextAtEnd(pNode->DisplayText(), NameWidth - 2, FontIndex()), 0, Text, FontIndex());
  }
  const TFileProperties* pEntry = pFile->FileProperties();
  if (SizeColumn > 0 && pEntry && Content - x - DateColumn > 0)
  {
    // The rectangle keeps its full width but is moved left by the date column, so its right edge
    // lies at Left + Content - DateColumn. With a content width of 200 and a date column of 64
    // that is 136 from the left edge, just where the date column begins.
    pSkin->DrawText(pSurface, TRectT<int>(Left + x - DateColumn, Y, Content - x, RowHeight()),
      SSizeText(pEntry->mSizeInBytes), 1, Text, FontIndex());
  }
  if (DateColumn > 0 && pEntry && Content - x > 0)
  {
    pSkin->DrawText(pSurface, TRectT<int>(Left + x, Y, Content - x, RowHeight()),
      gLocalizedDateString(pEntry->mWriteDate), 1, Text, FontIndex());
  }
}

TString TFileListView::ItemToolTip(int Index) const
{
  const TNodeListViewNode* pNode = RowNode(Index);
  // Only file rows share their width with columns; other rows get the tool tip of the base class.
  if (!dynamic_cast<const TFileListViewNode*>(pNode))
  {
    return TListView::ItemToolTip(Index);
  }
  int x = RowIndent(Index) + IndentWidth();
  if (pNode->Icon() && pNode->SelectedIcon())
  {
    x += SBitmapSize(pNode->Icon()).X();
  }
  int SizeColumn = 0;
  int DateColumn = 0;
  // ColumnWidths is not const because it may measure and store the column widths on first use.
  const_cast<TFileListView*>(this)->ColumnWidths(x, SizeColumn, DateColumn);
  const TString Text = pNode->DisplayText();
  // The full name becomes the tool tip when it does not fit. With x = 20, columns of 128 and a
  // text of 60, the sum is 210, so the tip appears at a content width of 200 but not at 210.
  if (ContentWidth() < x + SizeColumn + DateColumn + gTextWidth(Text, FontIndex()) + 2)
  {
    return Text;
  }
  return TListView::ItemToolTip(Index);
}

// -- activation and the selection notification ----------------------------------------

void TFileListView::OnItemActivated(int Index, int Flags)
{
  // Cancels a notification armed by the click that led here, so the item is not also reported as
  // selected a moment later.
  ClearSelectionNotification();
  TDiskBrowserView* pBrowser = mpDiskBrowser.Object();
  // The item is taken from the selection and not from Index, so nothing is loaded unless exactly
  // one row is selected.
  if (pBrowser && HasSingleSelection())
  {
    TList<TString> Paths;
    Paths.Append(mDirectory.Path() + SelectedItemName());
    pBrowser->OnLoadFiles(Paths, true, false);
  }
}

// Remembers folder and name as they are now, so the later call from OnTimer reports this item even
// if the view has moved to another folder meanwhile. Arming again replaces the earlier item and
// restarts the delay.
void TFileListView::ArmSelectionNotification()
{
  mArmTime.Start();
  mNotifiedDirectory = mDirectory;
  mNotifiedName = SelectedItemName();
  mSelectionNotificationPending = true;
  mWaitForClickDelay = true;
  mSelectionNotificationFlag = false;
  // Restarted as well, so that the five-second check does not fall into the waiting time.
  mPeriodicTime.Start();
}

void TFileListView::ClearSelectionNotification()
{
  mSelectionNotificationPending = false;
  mSelectionNotificationFlag = false;
  mNotifiedDirectory = TDirectory();
  mNotifiedName = TString();
  mArmTime.Start();
}

void TFileListView::OnSelectionChanged()
{
  // Only a single selection outside a drag is worth reporting; an empty or multiple selection, or
  // a drag, cancels what is pending.
  if (HasSingleSelection() && !SIsDragging())
  {
    // While the mouse is captured nothing is armed here. A notification that is already pending
    // loses its delay and goes out on the next timer tick, while OnLeftMouseDown arms by itself
    // once the press has been handled.
    if (HasMouseCapture())
    {
      mWaitForClickDelay = false;
    }
    else
    {
      ArmSelectionNotification();
    }
    return;
  }
  ClearSelectionNotification();
}

bool TFileListView::OnLeftMouseDown(int X, int Y, int Flags)
{
  // The base class must come first, because it changes the selection that is tested below.
  const bool Answer = TNodeListView::OnLeftMouseDown(X, Y, Flags);
  const int Row = ItemAtPoint(X, Y);
  // Auto-repeated presses, clicks beside the rows and clicks on a fold icon do not count. A click
  // on the row that is already selected does, so that item is reported again.
  if (!(Flags & kMouseFlagAutoRepeat) && Row != -1 && FoldIconRowAt(X, Y) == -1 &&
    HasSingleSelection() && SelectedItem() == Row)
  {
    ArmSelectionNotification();
  }
  return Answer;
}

void TFileListView::OnTimer()
{
  TNodeListView::OnTimer();
  // While the view is hidden nothing is sent, but a pending notification is kept and goes out once
  // the view is visible again.
  if (!IsVisibleInTree())
  {
    return;
  }
  TDiskBrowserView* pBrowser = mpDiskBrowser.Object();
  if (mPeriodicTime.DiffInMs() > 5000.0f)
  {
    mPeriodicTime.Start();
    if (pBrowser)
    {
      pBrowser->OnFileListTimer();
    }
  }
  // The delay of 250 ms gives a double click or the start of a drag time to cancel the
  // notification. Without the delay it goes out on this tick.
  if (mSelectionNotificationPending && (!mWaitForClickDelay || mArmTime.DiffInMs() > 250.0f))
  {
    // Cleared before the browser is called, so a new notification armed from within those calls is
    // not lost.
    mSelectionNotificationPending = false;
    mPeriodicTime.Start();
    if (pBrowser)
    {
      pBrowser->OnFileListTimer();
      pBrowser->OnFileSelected(mNotifiedDirectory, mNotifiedName, mSelectionNotificationFlag);
    }
  }
}

// -- keys -----------------------------------------------------------------------------

bool TFileListView::OnKey(const TKeyboardKey& Key, int Type, bool IsAutoRepeat)
{
  TDiskBrowserView* pBrowser = mpDiskBrowser.Object();
  // The browser is offered each key first. When it takes one, the list does not see the key and
  // the answer is false.
  if (pBrowser && pBrowser->HandleKey(Key, Type != TKeyboardEvent::kKeyDown, IsAutoRepeat))
  {
    return false;
  }
  // Control must be the only modifier. Releases and repeats of the two keys do nothing but still
  // answer true, so they do not reach the base class.
  if (IsMultipleSelection() && Key.Modifiers() == TKeyboardKey::kControl &&
    (Key.ScanCode() == TKeyboardKey::kKeyA || Key.ScanCode() == TKeyboardKey::kKeyD))
  {
    if (Type == TKeyboardEvent::kKeyDown && !IsAutoRepeat)
    {
      if (Key.ScanCode() == TKeyboardKey::kKeyA)
      {
        SelectAllFiles();
      }
      else
      {
        DeselectAll();
      }
    }
    return true;
  }
  return TNodeListView::OnKey(Key, Type, IsAutoRepeat);
}

// -- actions --------------------------------------------------------------------------

void TFileListView::SelectAllFiles()
{
  TList<int> Rows;
  for (int Row = 0; Row < NumberOfItems(); ++Row)
  {
    // Without a selection this takes all rows, folders included; with one it takes only the files.
    // HasSelection gives the same answer through the whole loop, because the selection is changed
    // only after it.
    if (!HasSelection() || IsFileRow(Row))
    {
      Rows.Append(Row);
    }
  }
  SetSelection(Rows);
}

void TFileListView::RenameSelection()
{
  // Renaming needs exactly one item, and ".." stands for the parent folder, not for an entry of
  // this one.
  if (!HasSingleSelection() || SelectedItemName() == SParentEntryName())
  {
    return;
  }
  TDiskBrowserView* pBrowser = mpDiskBrowser.Object();
  // The browser is told before the dialog opens, so ahead of any change to the file.
  if (pBrowser)
  {
    pBrowser->OnBeforeFileChange();
  }
  new TRenameDirOrFileDialog(pBrowser, mDirectory, SelectedItemName());
}

void TFileListView::CreateFolder()
{
  new TNewDirectoryDialog(mpDiskBrowser.Object(), mDirectory);
}

// Rows must hold at least one row, and only file rows, as DeleteSelection makes sure. A single
// file is named in the question and in the error message, several are not.
void TFileListView::MoveFilesToTrash(const TList<int>& Rows)
{
  const TString Title = TStringTranslation::Translate(TString("Confirm File Delete"));
  if (Rows.Size() == 1)
  {
    const TString Path = RowPath(Rows.First());
    if (TSystem::ShowYesNoDialog(TStringTranslation::Translate(
          TString("Are you sure that you want to send '%s' to the Recycle Bin?"), Path),
        Title) != TSystem::kYes)
    {
      return;
    }
    // On failure the selection stays, so the user can try again; the list is refreshed either way.
    if (gMoveFileToTrash(Path))
    {
      DeselectAll();
    }
    else
    {
      TSystem::ShowMessage(TStringTranslation::Translate(
        TString("Failed to send the file '%s' to the Recycle Bin (unknown error)."), Path),
        TSystem::kError);
    }
    Refresh(false);
    return;
  }
  if (TSystem::ShowYesNoDialog(TStringTranslation::Translate(
        TString("Are you sure that you want to send all selected files to the Recycle Bin?")),
      Title) != TSystem::kYes)
  {
    return;
  }
  // Row numbers are valid only for the present rows, so the paths are collected before the first
  // file is moved.
  TList<TString> Paths;
  for (int i = 0; i < Rows.Size(); ++i)
  {
    Paths.Append(RowPath(Rows[i]));
  }
  for (int i = 0; i < Paths.Size(); ++i)
  {
    // Stops at the first failure and undoes nothing: if the third of five files fails, two are in
    // the bin and the last two are untouched. The refresh then shows what is left.
    if (!gMoveFileToTrash(Paths[i]))
    {
      TSystem::ShowMessage(TStringTranslation::Translate(
        TString("Failed to send at least one of the files to the Recycle Bin (unknown error).")),
        TSystem::kError);
      Refresh(false);
      return;
    }
  }
  DeselectAll();
  Refresh(false);
}

void TFileListView::DeleteSelection()
{
  // Folder entries (and "..") are not files: the folder tree deletes folders.
  TList<int> Rows;
  const TList<int> Selected = SelectedItems();
  for (int i = 0; i < Selected.Size(); ++i)
  {
    if (IsFileRow(Selected[i]))
    {
      Rows.Append(Selected[i]);
    }
  }
  // With only folder rows selected there is no file to delete, so neither the browser nor the user
  // is bothered.
  if (Rows.IsEmpty())
  {
    return;
  }
  // Comes before the question to the user, so the browser gets this call even when the answer is
  // no.
  if (TDiskBrowserView* pBrowser = mpDiskBrowser.Object())
  {
    pBrowser->OnBeforeFileChange();
  }
  MoveFilesToTrash(Rows);
}

void TFileListView::RevealSelection()
{
  TString FileToSelect;
  const TString Name = SelectedItemName();
  if (HasSelection() && gFileExists(mDirectory.Path() + Name))
  {
    FileToSelect = Name;
  }
  else
  {
    // A name can hold a path separator when it stands for something inside a file. The part before
    // the first separator is then selected: "Kit.zip/Kick.wav" gives "Kit.zip" where the separator
    // is a slash. In other cases the text stays empty and no file is named.
    const int Separator = Name.Find(TDirectory::SPathSeparatorChar());
    if (Separator > 0)
    {
      FileToSelect = Name.SubString(0, Separator);
    }
  }
  TSystem::OpenPath(mDirectory, FileToSelect);
}

void TFileListView::LoadSelection()
{
  if (TDiskBrowserView* pBrowser = mpDiskBrowser.Object())
  {
    pBrowser->LoadSelectedFiles(false);
  }
}

void TFileListView::LoadSelectionWithOptions()
{
  if (TDiskBrowserView* pBrowser = mpDiskBrowser.Object())
  {
    pBrowser->LoadSelectedFiles(true);
  }
}

// The sort commands do not touch mSortMode; they ask the browser, and the value here changes only
// through SetFilter. The numbers passed on are 0 for name, 1 for date and 2 for size.
void TFileListView::SortByName()
{
  if (TDiskBrowserView* pBrowser = mpDiskBrowser.Object())
  {
    pBrowser->SortBy(0);
  }
}

void TFileListView::SortBySize()
{
  if (TDiskBrowserView* pBrowser = mpDiskBrowser.Object())
  {
    pBrowser->SortBy(2);
  }
}

void TFileListView::SortByDate()
{
  if (TDiskBrowserView* pBrowser = mpDiskBrowser.Object())
  {
    pBrowser->SortBy(1);
  }
}

void TFileListView::ToggleShowFileSizes()
{
  if (TDiskBrowserView* pBrowser = mpDiskBrowser.Object())
  {
    pBrowser->ToggleShowFileSizes();
  }
}

void TFileListView::ToggleShowModificationDates()
{
  if (TDiskBrowserView* pBrowser = mpDiskBrowser.Object())
  {
    pBrowser->ToggleShowModificationDates();
  }
}

void TFileListView::RefreshBrowser()
{
  if (TDiskBrowserView* pBrowser = mpDiskBrowser.Object())
  {
    pBrowser->Refresh(true);
  }
}

// Builds the menu anew on each call, so the enabled states fit the selection at that moment.
TList<TPtr<TMenuEntry> > TFileListView::ContextMenuEntries()
{
  TList<TPtr<TMenuEntry> > Entries;
  const bool Bound = TDiskBrowserView::SInstance() != nullptr;
  // Key bindings are attached only while a browser instance exists, since the commands passed here
  // are static functions of TDiskBrowserView.
  auto Bind = [Bound](const TPtr<TMenuEntry>& pEntry, TMenuEntry::TPKeyBindingFunction pFunction) {
    if (Bound)
    {
      pEntry->SetKeyBindingFunction(pFunction);
    }
  };

  if (mOfferLoadEntries)
  {
    TPtr<TMenuEntry> pLoad = SNewEntry(TFunctionPtr<void>(this, &TFileListView::LoadSelection),
      "Load File(s)");
    pLoad->SetEnabled(HasSelection());
    Entries.Append(pLoad);
    TPtr<TMenuEntry> pOptions = SNewEntry(TFunctionPtr<void>(this,
      &TFileListView::LoadSelectionWithOptions), "Load File with Options");
    pOptions->SetEnabled(HasSingleSelection());
    Entries.Append(pOptions);
  }

  // The separator is set only when the load entries stand above it; otherwise this is the first
  // entry and has nothing to be separated from.
  TPtr<TMenuEntry> pSelectAll = SNewEntry(TFunctionPtr<void>(this,
    &TFileListView::SelectAllFiles), "Select All", mOfferLoadEntries);
  Bind(pSelectAll, &TDiskBrowserView::SSelectAllFilesCommand);
  Entries.Append(pSelectAll);

  TList<TPtr<TMenuEntry> > SortEntries;
  TPtr<TMenuEntry> pName = SNewEntry(TFunctionPtr<void>(this, &TFileListView::SortByName), "Name");
  // The tick comes from a function and not from a stored value, so it follows the sort mode when
  // it is asked.
  pName->SetCheckedFunction(TFunctionPtr<bool>(this, &TFileListView::IsSortedByName));
  SortEntries.Append(pName);
  TPtr<TMenuEntry> pSize = SNewEntry(TFunctionPtr<void>(this, &TFileListView::SortBySize), "Size");
  pSize->SetCheckedFunction(TFunctionPtr<bool>(this, &TFileListView::IsSortedBySize));
  SortEntries.Append(pSize);
  TPtr<TMenuEntry> pDate = SNewEntry(TFunctionPtr<void>(this, &TFileListView::SortByDate), "Date");
  pDate->SetCheckedFunction(TFunctionPtr<bool>(this, &TFileListView::IsSortedByDate));
  SortEntries.Append(pDate);
  TPtr<TMenuEntry> pSort(new TMenuEntry(SortEntries));
  pSort->SetName(TStringTranslation::Translate(TString("Sort Files")));
  pSort->SetSeparator(true);
  Entries.Append(pSort);

  TPtr<TMenuEntry> pSizes = SNewEntry(TFunctionPtr<void>(this,
    &TFileListView::ToggleShowFileSizes), "Show File Sizes");
  pSizes->SetCheckedFunction(TFunctionPtr<bool>(this, &TFileListView::ShowsFileSizes));
  Entries.Append(pSizes);
  TPtr<TMenuEntry> pDates = SNewEntry(TFunctionPtr<void>(this,
    &TFileListView::ToggleShowModificationDates), "Show Modification Dates");
  pDates->SetCheckedFunction(TFunctionPtr<bool>(this, &TFileListView::ShowsModificationDates));
  Entries.Append(pDates);

  TPtr<TMenuEntry> pCreate = SNewEntry(TFunctionPtr<void>(this, &TFileListView::CreateFolder),
    "Create New Directory...", true);
  Bind(pCreate, &TDiskBrowserView::SCreateNewDirectoryCommand);
  Entries.Append(pCreate);

  TPtr<TMenuEntry> pRename = SNewEntry(TFunctionPtr<void>(this, &TFileListView::RenameSelection),
    "Rename File...");
  pRename->SetEnabled(HasSingleSelection());
  Bind(pRename, &TDiskBrowserView::SRenameSelectionCommand);
  Entries.Append(pRename);

  TPtr<TMenuEntry> pDelete = SNewEntry(TFunctionPtr<void>(this, &TFileListView::DeleteSelection),
    "Delete File(s)...");
  // Enabled for folder rows too, although DeleteSelection then finds no files and does nothing.
  pDelete->SetEnabled(HasSelection());
  Bind(pDelete, &TDiskBrowserView::SDeleteSelectionCommand);
  Entries.Append(pDelete);

  TPtr<TMenuEntry> pRefresh = SNewEntry(TFunctionPtr<void>(this, &TFileListView::RefreshBrowser),
    "Refresh", true);
  Bind(pRefresh, &TDiskBrowserView::SRefreshCommand);
  Entries.Append(pRefresh);

  TPtr<TMenuEntry> pReveal(new TMenuEntry(TFunctionPtr<void>(this,
    &TFileListView::RevealSelection)));
  // Does not go through SNewEntry, because that translates a name without arguments and this one
  // needs the file viewer's name put in.
  pReveal->SetName(TStringTranslation::Translate(TString("Reveal in %s..."),
    TSystem::DefaultFileViewerName()));
  pReveal->SetSeparator(true);
  Bind(pReveal, &TDiskBrowserView::SRevealSelectionCommand);
  Entries.Append(pReveal);
  return Entries;
}

bool TFileListView::OnRightMouseUp(int X, int Y, int Flags)
{
  if (Flags & kMouseFlagAutoRepeat)
  {
    return false;
  }
  // The menu window owns itself for as long as it is open.
  new TContextMenu(this, TStringTranslation::Translate(TString("Disk Browser Files")),
    ContextMenuEntries(), TPointT<int>(X, Y), true, true);
  return true;
}

// -- dragging -------------------------------------------------------------------------

bool TFileListView::CanDragItems(const TList<int>& Indices, int& Value)
{
  // One file among the rows is enough to start a drag; CreateDragContent leaves out the folder
  // rows.
  for (int i = 0; i < Indices.Size(); ++i)
  {
    if (IsFileRow(Indices[i]))
    {
      return true;
    }
  }
  return false;
}

TDragContent* TFileListView::CreateDragContent(const TList<int>& Indices, int Value)
{
  // The browser can supply its own drag content. Only when it gives none are the plain file paths
  // dragged.
  if (TDiskBrowserView* pBrowser = mpDiskBrowser.Object())
  {
    if (TDragContent* pContent = pBrowser->OnStartDrag(Indices))
    {
      return pContent;
    }
  }
  TList<TString> Paths;
  TList<TDragContent::TDragImage> Images;
  // The same for each image, so it is shortened once; the middle is cut, which keeps both ends of
  // the path readable.
  const TString Folder = gShortenTextInMiddle(mDirectory.Path(), 100, 0);
  int OffsetY = 0;
  for (int i = 0; i < Indices.Size(); ++i)
  {
    if (!IsFileRow(Indices[i]))
    {
      continue;
    }
    Paths.Append(RowPath(Indices[i]));
    TPtr<TView> pImage(new TDefaultDragImage(Folder + RowNode(Indices[i])->Name()));
    if (!Images.IsEmpty())
    {
      // Stacks the images upwards with a gap of 1: with a height of 15 the offsets are 0, -16 and
      // -32. Skipped folder rows leave no hole, because the offset moves only for images that are
      // added.
      OffsetY -= pImage->Height() + 1;
    }
    Images.Append(TDragContent::TDragImage(pImage, TPointT<int>(-12, OffsetY)));
  }
  return new TFileDragContent(this, Paths, Images);
}

bool TFileListView::AcceptsDrop(int X, int Y, TDragContent* pContent, int Operation)
{
  // Only a drag that began in this very view is accepted; content from elsewhere, or none, is
  // refused.
  return pContent && pContent->SourceView() == this;
}

bool TFileListView::WantsFocusOnClick(int X, int Y, int Flags)
{
  TDiskBrowserView* pBrowser = mpDiskBrowser.Object();
  // When the browser's rule says the click may not take the focus, the list takes it only if the
  // focus is already somewhere inside the browser, so it moves within the browser but is not drawn
  // into it.
  if (pBrowser && !TDiskBrowserView::SClickMayTakeFocus(Flags))
  {
    return IsInside(X, Y) && pBrowser->HasFocusInside();
  }
  return TNodeListView::WantsFocusOnClick(X, Y, Flags);
}

const std::type_info& TFileListView::KeyCommandTypeInfo() const
{
  const TDiskBrowserView* pBrowser = mpDiskBrowser.Object();
  // With a browser, key commands are looked up under the browser's type, so the list answers to
  // the same set of commands.
  return pBrowser ? pBrowser->KeyCommandTypeInfo() : TNodeListView::KeyCommandTypeInfo();
}
