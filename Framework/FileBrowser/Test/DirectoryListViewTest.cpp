/*
 * Checks a folder tree list against real folders on disk. The folders are created below mTree
 * first, then Make builds the view on a preset that names the root, so the first read finds them.
 * After that a test changes the disk, or unfolds, activates or searches, and compares row texts,
 * node pointers, read counts or the preset. Nodes are looked up by directory, because row numbers
 * shift with each fold.
 */
#include "Framework/FileBrowser/Test/FileBrowserTestSupport.h"

#include <chrono>

using namespace FileBrowserTest;

namespace
{
  class TDirectoryListViewTest : public TFileBrowserTest
  {
  protected:
    // The preset is replaced before the view is built, because the constructor receives it and
    // takes its root folder from there. Height does not change which rows exist, since STree reads
    // row texts and not pixels.
    TDirectoryListView* Make(const TDirectory& Root, int Height = 180)
    {
      mpPreset = new TNodeListPreset(nullptr, Root.Path());
      return SAdd(mpRoot.Object(), new TDirectoryListView(nullptr, mpPreset.Object()), 0, 0,
        200, Height);
    }
    // Folder times have whole seconds: move them on by hand, as a later
    // change would.
    static void SBumpTime(const fs::path& Folder, int Seconds = 10)
    {
      // The step is added to the folder's own current time, so repeated calls keep moving forward.
      // Without it, a change made in the same second as the last read could leave the time equal,
      // and an unforced refresh would keep the old children.
      fs::last_write_time(Folder, fs::last_write_time(Folder) + std::chrono::seconds(Seconds));
    }
    // The rows, the root's (shortened) path as "ROOT".
    static std::vector<std::string> STree(TDirectoryListView* pList)
    {
      std::vector<std::string> Rows = SRowTexts(pList);
      // The root row shows a path that depends on where the test tree lies, so a fixed word
      // replaces it. An empty list, or a first row that is not the root, is left as it is.
      if (!Rows.empty() && pList->RowNode(0) == pList->RootNode())
      {
        Rows[0] = "ROOT";
      }
      return Rows;
    }
    // Gives null when the tree has no node for the directory. Calls that use the result straight
    // away rely on the folder being in the tree at that point.
    static TDirectoryNode* SFolder(TDirectoryListView* pList, const TDirectory& Directory)
    {
      return pList->FindFolderNode(Directory);
    }

    // Held here so that tests can look at what the view writes back to its preset: the tree and
    // the selected node name.
    TPtr<TNodeListPreset> mpPreset;
  };
}

TEST_F(TDirectoryListViewTest, FoldersAreReadOnceWhileTheirTimeStands)
{
  fs::create_directories(mTree / "a" / "x");
  fs::create_directories(mTree / "a" / "y");
  fs::create_directories(mTree / "b");
  TDirectoryListView* pList = Make(Dir());
  TDirectoryNode* pRoot = pList->RootFolderNode();
  ASSERT_NE(pRoot, nullptr);
  EXPECT_EQ(pRoot->NumberOfReads(), 1);
  // The root, 'a' and 'b'. The children of 'a' do not count while it is folded.
  EXPECT_EQ(STree(pList).size(), 3u);
  EXPECT_EQ(pList->SelectedItem(), 0);

  TDirectoryNode* pA = SFolder(pList, Dir("a"));
  ASSERT_NE(pA, nullptr);
  // Not read yet, but the cheap test promised sub-folders.
  EXPECT_EQ(pA->NumberOfReads(), 0);
  EXPECT_TRUE(pA->HasChildren());
  pA->SetFolded(false);
  // Unfolding and updating the rows together cause the first read of 'a'. The rows are then ROOT,
  // a, x, y, b, which puts 'x' at index 2.
  pList->UpdateRows();
  EXPECT_EQ(pA->NumberOfReads(), 1);
  EXPECT_EQ(STree(pList)[2], "x");

  for (int i = 0; i < 3; ++i)
  {
    // Nothing on disk has changed, so the folder times still match and three unforced refreshes
    // must leave both counts at 1.
    pList->Refresh(false);
  }
  EXPECT_EQ(pRoot->NumberOfReads(), 1);
  EXPECT_EQ(pA->NumberOfReads(), 1);
  // A forced refresh reads every unfolded folder again, and only those.
  pList->Refresh(true);
  EXPECT_EQ(pRoot->NumberOfReads(), 2);
  // Just a lower bound for 'a', while the root is held to exactly 2. Both pointers are used again
  // here, so a forced refresh must keep the nodes of folders that still exist.
  EXPECT_GT(pA->NumberOfReads(), 1);
  EXPECT_EQ(SFolder(pList, Dir("b"))->NumberOfReads(), 0);
  // A folder without sub-folders shows no fold icon once it was read.
  TDirectoryNode* pB = SFolder(pList, Dir("b"));
  pB->SetFolded(false);
  EXPECT_FALSE(pB->HasChildren());
}

TEST_F(TDirectoryListViewTest, RefreshKeepsExpansionAndDropsRenamedFolders)
{
  fs::create_directories(mTree / "a" / "x");
  fs::create_directories(mTree / "b" / "z");
  TDirectoryListView* pList = Make(Dir());
  SFolder(pList, Dir("a"))->SetFolded(false);
  SFolder(pList, Dir("b"))->SetFolded(false);
  // The two calls above change just the fold state. This refresh brings the children into the
  // rows.
  pList->Refresh(false);
  EXPECT_EQ(STree(pList), (std::vector<std::string>{ "ROOT", "a", "x", "b",
    "z" }));
  // Kept to show below that the refresh reuses the node and does not build an equal one.
  TDirectoryNode* pB = SFolder(pList, Dir("b"));

  // Renamed outside the program: the parent's time moves on.
  fs::rename(mTree / "a", mTree / "c");
  // Must come before the refresh: with an unchanged time the root would not be read again and 'a'
  // would stay in the rows.
  SBumpTime(mTree);
  pList->Refresh(false);
  EXPECT_EQ(STree(pList), (std::vector<std::string>{ "ROOT", "b", "z",
    "c" }));
  EXPECT_EQ(SFolder(pList, Dir("a")), nullptr);
  // The new node starts folded; the kept one is the same node, unfolded.
  EXPECT_TRUE(SFolder(pList, Dir("c"))->IsFolded());
  EXPECT_EQ(SFolder(pList, Dir("b")), pB);
  EXPECT_FALSE(pB->IsFolded());
  // The current preset follows the tree.
  TLinearNodeTreeRepresentation Text;
  Text.SetRoot(mpPreset->TreeRoot());
  // Each node is written as its depth between question marks, then its name: the root is 0, 'b'
  // and 'c' below it are 1, and 'z' inside 'b' is 2. The 'x' inside 'c' is absent, as the new node
  // has not been unfolded.
  EXPECT_EQ(gUtf8Of(Text.ToString()), "?0?" + gUtf8Of(Dir().Path()) + "?1?b?2?z?1?c");
}

TEST_F(TDirectoryListViewTest, AVanishedRootClimbsToTheNearestParent)
{
  fs::create_directories(mTree / "deep" / "er" / "est");
  fs::create_directories(mTree / "other");
  TDirectoryListView* pList = Make(Dir("deep/er"));
  EXPECT_EQ(pList->RootDirectory(), Dir("deep/er"));
  // Removes two levels at once. The root was deep/er and its parent is gone too, so the climb has
  // to go past 'deep' to reach the test folder.
  fs::remove_all(mTree / "deep");
  pList->Refresh(false);
  EXPECT_EQ(pList->RootDirectory(), Dir());
  EXPECT_FALSE(pList->RootNode()->IsFolded());
  EXPECT_EQ(STree(pList), (std::vector<std::string>{ "ROOT", "other" }));

  // A preset whose folder is gone changes nothing.
  const TPtr<TNodeListPreset> pGone(new TNodeListPreset(nullptr, Dir("gone").Path()));
  // The refusal is reported by the return value, and the root found by the climb stays in place.
  EXPECT_FALSE(pList->RecallPreset(pGone.Object()));
  EXPECT_EQ(pList->RootDirectory(), Dir());
}

TEST_F(TDirectoryListViewTest, HiddenFoldersAreDimmed)
{
  fs::create_directories(mTree / ".hidden");
  fs::create_directories(mTree / "visible");
  TDirectoryListView* pList = Make(Dir());
  ASSERT_EQ(STree(pList), (std::vector<std::string>{ "ROOT", ".hidden",
    "visible" }));
  EXPECT_EQ(pList->RowNode(1)->IconOpacity(), 0.75f);
  EXPECT_EQ(pList->RowNode(2)->IconOpacity(), 1.0f);

  // The height has to cover the samples in row 2, taken at 2 * RowHeight + 6. With 60 pixels that
  // holds for row heights up to 26.
  TPtr<GraphicsTest::TMemorySurface> pSurface = SSurface(200, 60);
  pList->Draw(pSurface.Object());
  // The folder icon sits after the fold column, in the middle of the row.
  const int IconX = 2 * pList->IndentWidth() + 5;
  auto Pixel = [&](int Row, int X) {
    return pSurface->ColorAtPixel(TPointT<int>(X, Row * pList->RowHeight() + 6));
  };
  const TColor Folder = gSkinColor(kFolderColor);
  // Taken near the right edge, away from the icon and the short name. It also serves as the
  // background for row 1, so both rows must be painted on the same colour.
  const TColor Back = Pixel(2, 190);
  EXPECT_EQ(Pixel(2, IconX), Folder);
  const TColor Hidden = Pixel(1, IconX);
  // Blending may round, so each channel can be off by 2. At opacity 0.75 the result is three parts
  // folder colour and one part background: 200 over 40 gives (600 + 40) / 4 = 160.
  auto Near = [](int Actual, int Expected) { return std::abs(Actual - Expected) <= 2; };
  EXPECT_TRUE(Near(Hidden.Red(), (3 * Folder.Red() + Back.Red()) / 4)) << Hidden.Red();
  EXPECT_TRUE(Near(Hidden.Green(), (3 * Folder.Green() + Back.Green()) / 4)) << Hidden.Green();
  EXPECT_TRUE(Near(Hidden.Blue(), (3 * Folder.Blue() + Back.Blue()) / 4)) << Hidden.Blue();
}

TEST_F(TDirectoryListViewTest, ASymbolicLinkLoopEnds)
{
  fs::create_directories(mTree / "a" / "inner");
  fs::create_directories(mTree / "b" / "leaf");
  // 'up' and 'self' lead back to a folder already on their own path and would nest without end.
  // 'tob' leads to a sibling, which is no loop, so it is followed and 'leaf' appears twice in the
  // search result.
  fs::create_directory_symlink(mTree, mTree / "a" / "up");
  fs::create_directory_symlink(mTree / "a", mTree / "a" / "self");
  fs::create_directory_symlink(mTree / "b", mTree / "a" / "tob");
  TDirectoryListView* pList = Make(Dir());
  pList->ShowSearchField();
  // A search reads and unfolds the whole tree.
  pList->SetSearchText(TString("leaf"));
  EXPECT_EQ(STree(pList), (std::vector<std::string>{ "ROOT", "a", "tob",
    "leaf", "b", "leaf" }));
  pList->SetSearchText(TString());
  std::vector<std::string> Rows = STree(pList);
  // Neither name contains the search text, so the filtered rows above could not tell whether the
  // links were left out. These counts are taken after the text is cleared.
  EXPECT_EQ(std::count(Rows.begin(), Rows.end(), "up"), 0);
  EXPECT_EQ(std::count(Rows.begin(), Rows.end(), "self"), 0);
}

TEST_F(TDirectoryListViewTest, ChangingTheRoot)
{
  fs::create_directories(mTree / "a" / "x" / "deeper");
  fs::create_directories(mTree / "b");
  TDirectoryListView* pList = Make(Dir());
  // Activating a sub-folder makes it the root, unfolded, its own folded.
  const int RowA = pList->RowOfNode(SFolder(pList, Dir("a")));
  pList->SelectItem(RowA);
  pList->OnItemActivated(RowA, 0);
  EXPECT_EQ(pList->RootDirectory(), Dir("a"));
  EXPECT_FALSE(pList->RootNode()->IsFolded());
  // The new root and 'x'. 'deeper' stays out because 'x' is folded.
  EXPECT_EQ(STree(pList).size(), 2u);
  EXPECT_TRUE(SFolder(pList, Dir("a/x"))->IsFolded());
  EXPECT_EQ(gUtf8Of(mpPreset->SelectedNodeName()), gUtf8Of(Dir("a").Path()));

  // Activating the root goes up, with the old root selected.
  pList->OnItemActivated(0, 0);
  EXPECT_EQ(pList->RootDirectory(), Dir());
  EXPECT_EQ(pList->SelectedDirectory(), Dir("a"));
  // The same name as before the step up, though the root is now different: the preset names the
  // selected folder, not the root.
  EXPECT_EQ(gUtf8Of(mpPreset->SelectedNodeName()), gUtf8Of(Dir("a").Path()));
  EXPECT_TRUE(pList->CanGoToParentFolder());
}

TEST_F(TDirectoryListViewTest, TheContextMenu)
{
  fs::create_directories(mTree / "a");
  TDirectoryListView* pList = Make(Dir());
  // Turns the menu into plain strings, with a leading '-' for an entry that has a separator, so
  // one comparison covers names, order and grouping.
  auto Names = [](const TList<TPtr<TMenuEntry> >& Entries) {
    std::vector<std::string> Result;
    for (int i = 0; i < Entries.Size(); ++i)
    {
      Result.push_back((Entries[i]->HasSeparator() ? "-" : "") + gUtf8Of(Entries[i]->Name()));
    }
    return Result;
  };
  pList->SelectItem(1);
  EXPECT_EQ(Names(pList->ContextMenuEntries()), (std::vector<std::string>{ "Expand",
    "-Create New...", "Rename...", "Delete...", "-Set as Root", "Go to Parent Directory",
    "-Store Preset", "Recall Preset", "-Refresh", "-Reveal in File Explorer..." }));
  // A leaf cannot be expanded; the root can be collapsed.
  EXPECT_FALSE(pList->ContextMenuEntries().First()->IsEnabled());
  pList->SelectItem(0);
  EXPECT_EQ(gUtf8Of(pList->ContextMenuEntries().First()->Name()), "Collapse");
  // The entries are fetched anew for each check because they depend on the selected row and its
  // fold state. Running this one folds the root, which is why the next list starts with 'Expand'
  // again.
  pList->ContextMenuEntries().First()->Execute();
  EXPECT_TRUE(pList->RootNode()->IsFolded());

  // Besides the two preset entries, this also takes out 'Set as Root' and 'Go to Parent
  // Directory'.
  pList->SetShowPresetMenu(false);
  EXPECT_EQ(Names(pList->ContextMenuEntries()), (std::vector<std::string>{ "Expand",
    "-Create New...", "Rename...", "Delete...", "-Refresh", "-Reveal in File Explorer..." }));
}

TEST_F(TDirectoryListViewTest, DeletingAFolderAsksAndOnlyYesTrashes)
{
  fs::create_directories(mTree / "doomed" / "inside");
  TDirectoryListView* pList = Make(Dir());
  // The case that really trashes has to be last, since the other two need the folder to survive.
  // In the second case a 'Yes' is ready but no question is asked, so suppressed dialogs must count
  // as a refusal.
  const struct
  {
    const char* mpAnswer;
    int mSuppressed;
    bool mTrashed;
  } kCases[] = { { "No", 0, false }, { "Yes", 1, false }, { "Yes", 0, true } };
  for (const auto& Case : kCases)
  {
    SCOPED_TRACE(Case.mpAnswer);
    TQuestions::sAsked.clear();
    TQuestions::sAnswers = { Case.mpAnswer };
    TSystemGlobals::SSystemGlobals()->mSupressDialogMessages = Case.mSuppressed;
    pList->SelectItem(pList->RowOfNode(SFolder(pList, Dir("doomed"))));
    pList->DeleteSelection();
    // The flag is global, so it is put back right after the call and cannot leak into the next
    // case or another test.
    TSystemGlobals::SSystemGlobals()->mSupressDialogMessages = 0;
    EXPECT_EQ(fs::exists(mTree / "doomed"), !Case.mTrashed);
    EXPECT_EQ(TQuestions::sAsked.size(), Case.mSuppressed ? 0u : 1u);
  }
  // The list of questions is cleared in each pass, so this is the one from the last case.
  EXPECT_EQ(TQuestions::sAsked.at(0), "Confirm File Delete: Are you sure that you want to send '" +
    (mTree / "doomed").string() + "' to the Recycle Bin?");
  // One command for all three passes: the refused and the suppressed deletion must not have
  // reached the trash at all.
  EXPECT_EQ(mRecorders.TrashArguments(),
    (std::vector<std::string>{ "trash", (mTree / "doomed").string() }));
  // The node is gone without a refresh from here, so the deletion itself has to update the tree.
  EXPECT_EQ(SFolder(pList, Dir("doomed")), nullptr);
  EXPECT_TRUE(TSkinTestEnvironment::sMessages.empty());
}
