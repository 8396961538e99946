/*
 * Checks a browser that pairs a folder tree with a file list, together with the drives toolbar and
 * the dialogs for new folders and renaming that act on it. A choice in the toolbar, a preset or a
 * command goes through the browser, which keeps both lists on the same folder. Questions are
 * answered from TQuestions::sAnswers and messages are collected in
 * TSkinTestEnvironment::sMessages, so answers must be set before the call that asks. Suppressing
 * dialogs is a global switch and is put back after use.
 */
#include "Framework/FileBrowser/Test/FileBrowserTestSupport.h"

#include "Framework/CoreTypes/Source/FolderLocations.h"
#include "Framework/FileBrowser/Source/DrivesToolbarView.h"
#include "Framework/FileBrowser/Source/FolderDialogs.h"
#include "Framework/Views/Source/ButtonField.h"

using namespace FileBrowserTest;

namespace
{
  class TDiskBrowserViewTest : public TFileBrowserTest
  {
  protected:
    // The browser starts at the test folder and is attached at once, so files and folders it
    // should list from the start must exist before this call.
    TTestDiskBrowser* Make()
    {
      return SAdd(mpRoot.Object(), new TTestDiskBrowser(Dir(), 400, 180), 0, 0, 400, 180);
    }
  };
}

TEST_F(TDiskBrowserViewTest, TheToolbarRootsTheTree)
{
  fs::create_directories(mTree / "a" / "b" / "c");
  TTestDiskBrowser* pBrowser = Make();
  const TPtr<TDrivesToolbarView> pToolbar(new TDrivesToolbarView(1, pBrowser));
  ASSERT_NE(pToolbar->ButtonField(), nullptr);
  EXPECT_EQ(pToolbar->ButtonField()->NumberOfButtons(), 3);
  EXPECT_EQ(pToolbar->ButtonNames(), gTextList({ "Filesystem", "Media", "Home" }));
  EXPECT_EQ(pToolbar->ButtonDirectory(0), TDirectory("/"));
  EXPECT_EQ(pToolbar->ButtonDirectory(1), TDirectory("/media"));
  EXPECT_EQ(pToolbar->ButtonDirectory(2), gUserHomeDir());
  EXPECT_FALSE(pToolbar->NeedsScrolling());

  // The preferred roots and the file system root become the root themselves.
  pToolbar->OnButtonClicked(2);
  // Both lists are checked, because the toolbar talks to the browser and not to the tree alone.
  EXPECT_EQ(pBrowser->DirectoryListView()->RootDirectory(), gUserHomeDir());
  EXPECT_EQ(pBrowser->FileListView()->Directory(), gUserHomeDir());
  pToolbar->OnButtonClicked(0);
  EXPECT_EQ(pBrowser->DirectoryListView()->RootDirectory(), TDirectory("/"));

  // A deeper folder: its parent is the root, with the folder selected.
  pBrowser->SetRootDirectory(Dir("a/b"));
  EXPECT_EQ(pBrowser->DirectoryListView()->RootDirectory(), Dir("a"));
  EXPECT_EQ(pBrowser->DirectoryListView()->SelectedDirectory(), Dir("a/b"));
  EXPECT_EQ(pBrowser->FileListView()->Directory(), Dir("a/b"));
  // Unlike SetRootDirectory above, this makes the given folder itself the root of the tree.
  pBrowser->SetDirectory(Dir("a/b/c"));
  EXPECT_EQ(pBrowser->DirectoryListView()->RootDirectory(), Dir("a/b/c"));

  // A user library adds its button.
  pBrowser->mUserLibrary = Dir("a");
  // The buttons are rebuilt on this call. The library comes after the three fixed entries, so
  // their indices stay the same and it gets index 3.
  pToolbar->UpdateButtons();
  EXPECT_EQ(pToolbar->ButtonField()->NumberOfButtons(), 4);
  EXPECT_EQ(pToolbar->ButtonDirectory(3), Dir("a"));
  const TPtr<TDrivesToolbarView> pHorizontal(new TDrivesToolbarView(0, pBrowser));
  EXPECT_EQ(pHorizontal->Size(), TPointT<int>(44, 18));
  // The field is as wide as its four buttons, 4 * 18 = 72, and so wider than the 44 pixels of the
  // bar that holds it.
  EXPECT_EQ(pHorizontal->ButtonField()->Size(), TPointT<int>(4 * 18, 18));
}

TEST_F(TDiskBrowserViewTest, RefreshesWhenShown)
{
  gTouch(mTree / "a.txt");
  // Not built with Make, which would attach it at once: the pending state before the first showing
  // has to be seen. The local pointer keeps the browser alive until it is attached.
  TPtr<TTestDiskBrowser> pBrowser(new TTestDiskBrowser(Dir(), 400, 180));
  EXPECT_TRUE(pBrowser->IsRefreshPending());
  EXPECT_EQ(pBrowser->mFileListRefreshes, 0);
  // The first showing refreshes once.
  mpRoot->AddSubview(pBrowser.Object());
  EXPECT_FALSE(pBrowser->IsRefreshPending());
  EXPECT_EQ(pBrowser->mFileListRefreshes, 1);
  pBrowser->SetVisible(false);
  pBrowser->SetVisible(true);
  // Hiding and showing alone cost nothing. With no change noted in between, the count stays at 1.
  EXPECT_EQ(pBrowser->mFileListRefreshes, 1);

  // A change while hidden waits for the next showing.
  pBrowser->SetVisible(false);
  // A notice about a folder that the browser does not show must not leave a refresh pending.
  TSystem::TriggerDirectoryChangedNotifier(TDirectory("/elsewhere/"));
  EXPECT_FALSE(pBrowser->IsRefreshPending());
  gTouch(mTree / "b.txt");
  TSystem::TriggerDirectoryChangedNotifier(Dir());
  EXPECT_TRUE(pBrowser->IsRefreshPending());
  // Even a forced refresh is held back while hidden: the count stays at 1 and the list still has
  // just a.txt, although b.txt is already on disk.
  pBrowser->Refresh(true);
  EXPECT_EQ(pBrowser->mFileListRefreshes, 1);
  EXPECT_EQ(pBrowser->FileListView()->NumberOfRows(), 1);
  pBrowser->SetVisible(true);
  EXPECT_FALSE(pBrowser->IsRefreshPending());
  // The notice and the forced refresh are made good by a single refresh, not by one each.
  EXPECT_EQ(pBrowser->mFileListRefreshes, 2);
  EXPECT_EQ(pBrowser->FileListView()->NumberOfRows(), 2);
  // Detached before the local pointer gives up the browser at the end of the test.
  mpRoot->RemoveSubview(pBrowser.Object());
}

TEST_F(TDiskBrowserViewTest, PresetsWithTheBaseRecords)
{
  fs::create_directories(mTree / "a");
  TTestDiskBrowser* pBrowser = Make();
  pBrowser->StorePreset(0);
  // Messages count presets from 1 while the calls count from 0, so index 0 is shown as '1'.
  EXPECT_EQ(TSkinTestEnvironment::sMessages, (std::vector<std::string>{
    "Preset '1' was set from the current directory." }));
  // The base hands out a fresh empty record: the recall fails silently.
  pBrowser->RecallPreset(0);
  // Still just the message from storing: the recall has added neither a success nor an error.
  EXPECT_EQ(TSkinTestEnvironment::sMessages.size(), 1u);
  EXPECT_EQ(pBrowser->DirectoryListView()->RootDirectory(), Dir());
}

namespace
{
  // A host that keeps its presets.
  class TKeepingBrowser : public TTestDiskBrowser
  {
  public:
    using TTestDiskBrowser::TTestDiskBrowser;
    TPtr<TNodeListPreset> Preset(int Index) override
    {
      // A record is made on first use, so recalling a slot that was never stored meets an empty
      // record and not a null pointer. Index must be 0 to 3, the size of mpKept.
      if (!mpKept[Index])
      {
        mpKept[Index] = new TNodeListPreset();
      }
      return mpKept[Index];
    }
    TPtr<TNodeListPreset> mpKept[4];
  };
}

TEST_F(TDiskBrowserViewTest, KeptPresetsRestoreOrReportTheMissingFolder)
{
  fs::create_directories(mTree / "a" / "x");
  TKeepingBrowser* pBrowser = SAdd(mpRoot.Object(), new TKeepingBrowser(Dir("a"), 400, 180), 0,
    0, 400, 180);
  pBrowser->StorePreset(2);
  // Moves the tree away from 'a', otherwise the recall could pass without doing anything.
  pBrowser->SetRootDirectory(Dir());
  // Drops the message from storing, so the comparison below sees just the one from the recall.
  TSkinTestEnvironment::sMessages.clear();
  pBrowser->RecallPreset(2);
  EXPECT_EQ(pBrowser->DirectoryListView()->RootDirectory(), Dir("a"));
  EXPECT_EQ(TSkinTestEnvironment::sMessages, (std::vector<std::string>{
    "Successfully restored preset '3'." }));

  // The stored tree is the live one: a stored folder that is gone fails.
  const TPtr<TNodeListPreset> pStored = pBrowser->Preset(2);
  pBrowser->SetRootDirectory(Dir());
  fs::remove_all(mTree / "a");
  TSkinTestEnvironment::sMessages.clear();
  // The failure names both the slot as the user counts it, 3 for index 2, and the missing folder.
  // A bare error would not tell which of the two to look at.
  pBrowser->RecallPreset(2);
  EXPECT_EQ(TSkinTestEnvironment::sMessages, (std::vector<std::string>{ "Cannot restore preset "
    "'3': The folder '" + gUtf8Of(Dir("a").Path()) + "' no longer exists, or is currently not "
    "accessible." }));
}

TEST_F(TDiskBrowserViewTest, CommandsGoToTheFocusedList)
{
  gTouch(mTree / "a.txt");
  fs::create_directories(mTree / "sub");
  TTestDiskBrowser* pBrowser = Make();
  // The commands below are static and take no browser, so they depend on this instance being the
  // one just made.
  EXPECT_EQ(TDiskBrowserView::SInstance(), pBrowser);
  pBrowser->FileListView()->SelectItem(0);
  // Row 0 is the root, so row 1 is 'sub'. Both lists now have something to delete, which leaves
  // the focus as the one thing that decides.
  pBrowser->DirectoryListView()->SelectItem(1);
  // Without the focus nothing happens.
  TQuestions::sAnswers = { "Yes" };
  TDiskBrowserView::SDeleteSelectionCommand(0, false);
  EXPECT_TRUE(TQuestions::sAsked.empty());

  pBrowser->DirectoryListView()->TakeFocus();
  EXPECT_TRUE(pBrowser->HasFocusInside());
  // A release or a repeat does not run a command.
  TDiskBrowserView::SDeleteSelectionCommand(1, false);
  TDiskBrowserView::SDeleteSelectionCommand(0, true);
  EXPECT_TRUE(TQuestions::sAsked.empty());
  // The 'Yes' set earlier is still waiting, because no question has been asked so far. The file
  // list keeps its own selection, so a.txt must survive.
  TDiskBrowserView::SDeleteSelectionCommand(0, false);
  EXPECT_FALSE(fs::exists(mTree / "sub"));
  EXPECT_TRUE(fs::exists(mTree / "a.txt"));

  // Select All moves the focus to the file list.
  TDiskBrowserView::SSelectAllFilesCommand(0, false);
  EXPECT_TRUE(pBrowser->FileListView()->HasFocus());
  EXPECT_EQ(pBrowser->FileListView()->SelectedItems().Size(), 1);
  TQuestions::sAnswers = { "Yes" };
  // The same command as before now deletes the file, because Select All has moved the focus.
  TDiskBrowserView::SDeleteSelectionCommand(0, false);
  EXPECT_FALSE(fs::exists(mTree / "a.txt"));

  // The lists use the browser's key bindings.
  EXPECT_EQ(pBrowser->FileListView()->KeyCommandTypeInfo(), typeid(TTestDiskBrowser));
  EXPECT_EQ(pBrowser->DirectoryListView()->KeyCommandTypeInfo(), typeid(TTestDiskBrowser));
}

TEST_F(TDiskBrowserViewTest, NewFolderRules)
{
  fs::create_directories(mTree / "exists");
  TTestDiskBrowser* pBrowser = Make();
  // An empty name and a name already taken are both passed over without a message, and the
  // existing folder stays a folder.
  TNewDirectoryDialog::SCreateDirectory(pBrowser, Dir(), TString());
  TNewDirectoryDialog::SCreateDirectory(pBrowser, Dir(), TString("exists"));
  EXPECT_TRUE(TSkinTestEnvironment::sMessages.empty());
  EXPECT_EQ(fs::directory_entry(mTree / "exists").is_directory(), true);
  TNewDirectoryDialog::SCreateDirectory(pBrowser, Dir(), TString("made"));
  EXPECT_TRUE(fs::is_directory(mTree / "made"));
  // The new folder is in the tree without a refresh from here, so creating it has to update the
  // browser.
  EXPECT_NE(pBrowser->DirectoryListView()->FindFolderNode(Dir("made")), nullptr);

  // A folder that refuses new entries: the failure is shown.
  fs::create_directories(mTree / "locked");
  fs::permissions(mTree / "locked", fs::perms::owner_read | fs::perms::owner_exec);
  if (!fs::create_directory(mTree / "locked" / "probe"))
  {
    TNewDirectoryDialog::SCreateDirectory(pBrowser, Dir("locked"), TString("inside"));
    EXPECT_EQ(TSkinTestEnvironment::sMessages, (std::vector<std::string>{ "Failed to create a "
      "new directory in '" + gUtf8Of(Dir("locked").Path()) + "'.\n\nPlease make sure that you "
      "have permissions to modify the given directory." }));
  }
  fs::permissions(mTree / "locked", fs::perms::owner_all);

  // Equal limits pin an exact width: the shortest path gives the minimum of 200 and 300 wide
  // letters are cut to the maximum of 600. The ordinary path depends on the font, so it just has
  // to lie between them.
  const struct
  {
    std::string mPath;
    int mMinimum;
    int mMaximum;
  } kWidths[] = { { "/", 200, 200 }, { "/" + std::string(300, 'w') + "/", 600, 600 },
    { "/home/user/some/", 200, 600 } };
  for (const auto& Case : kWidths)
  {
    const int Width = TNewDirectoryDialog::SDialogWidth(gText(Case.mPath));
    EXPECT_GE(Width, Case.mMinimum);
    EXPECT_LE(Width, Case.mMaximum);
  }
}

TEST_F(TDiskBrowserViewTest, RenameRules)
{
  // Each file holds its own name as content. After an overwrite, the content of the target tells
  // which of the two files survived.
  gTouch(mTree / "song.qvprg", "song");
  gTouch(mTree / "other.qvprg", "other");
  TTestDiskBrowser* pBrowser = Make();
  // The same name, or none, does nothing.
  TRenameDirOrFileDialog::SRename(pBrowser, Dir(), TString("song.qvprg"), TString("song.qvprg"));
  TRenameDirOrFileDialog::SRename(pBrowser, Dir(), TString("song.qvprg"), TString());
  EXPECT_TRUE(fs::exists(mTree / "song.qvprg"));
  EXPECT_TRUE(TQuestions::sAsked.empty());
  // An existing target asks; only Yes replaces it.
  for (const char* pAnswer : { "No", "Yes" })
  {
    TQuestions::sAnswers = { pAnswer };
    TRenameDirOrFileDialog::SRename(pBrowser, Dir(), TString("song.qvprg"),
      TString("other.qvprg"));
  }
  // Two equal entries, one for each pass, so the refusal is not remembered.
  EXPECT_EQ(TQuestions::sAsked, (std::vector<std::string>(2, "Overwrite File: The file "
    "'other.qvprg' already exists. Would you like to overwrite it?")));
  EXPECT_FALSE(fs::exists(mTree / "song.qvprg"));
  EXPECT_EQ(gReadFile(mTree / "other.qvprg"), "song");
  // Suppressed dialogs answer neither: nothing is replaced.
  gTouch(mTree / "third.qvprg", "third");
  TSystemGlobals::SSystemGlobals()->mSupressDialogMessages = 1;
  TRenameDirOrFileDialog::SRename(pBrowser, Dir(), TString("third.qvprg"), TString("other.qvprg"));
  TSystemGlobals::SSystemGlobals()->mSupressDialogMessages = 0;
  // Still the content from the earlier overwrite. 'third' here would mean that a suppressed
  // question had been taken as a 'Yes'.
  EXPECT_EQ(gReadFile(mTree / "other.qvprg"), "song");
  pBrowser->Refresh(false);
  EXPECT_EQ(SRowTexts(pBrowser->FileListView()), (std::vector<std::string>{ "other.qvprg",
    "third.qvprg" }));

  // A trailing separator belongs to the way a folder is written, not to its name, so it is removed
  // before the name is offered for editing.
  EXPECT_EQ(gUtf8Of(TRenameDirOrFileDialog::SProposedName(TString("folder\\"))), "folder");
  // The lower limit is 200 as in the dialog for new folders, but the upper one is 500 and not 600.
  EXPECT_EQ(TRenameDirOrFileDialog::SDialogWidth(TDirectory("/"), TString("a")), 200);
  EXPECT_EQ(TRenameDirOrFileDialog::SDialogWidth(gText("/" + std::string(300, 'w') + "/"),
    TString("a")), 500);
}
