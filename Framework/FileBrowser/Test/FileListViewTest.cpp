/*
 * Drives the file list on real folders and compares what it shows with what is on disk. A test
 * usually writes its files, adds a browser on their folder and then works the list through mouse
 * events, keys, menu entries or direct calls. The results are read from the rows, the browser's
 * log, the recorded messages and the folder itself. Delayed reports are tested on a clock that the
 * test moves by hand, so nothing waits in real time.
 */
#include "Framework/FileBrowser/Test/FileBrowserTestSupport.h"

#include "Framework/Application/Source/KeyboardEvent.h"
#include "Framework/Application/Source/KeyboardKey.h"
#include "Framework/Views/Source/DragContent.h"

#include <chrono>

using namespace FileBrowserTest;

namespace
{
  class TFileListViewTest : public TFileBrowserTest
  {
  protected:
    // The files are written before the browser is made, so that its first listing finds them. The
    // list gets half of Width, as the browser shares it with the tree.
    TTestDiskBrowser* MakeBrowser(const std::vector<std::string>& Files, int Width = 400)
    {
      for (const std::string& File : Files)
      {
        gTouch(mTree / File);
      }
      return SAdd(mpRoot.Object(), new TTestDiskBrowser(Dir(), Width, 180), 0, 0, Width, 180);
    }
    static std::vector<std::string> SNames(TFileListView* pList)
    {
      std::vector<std::string> Names;
      for (int i = 0; i < pList->NumberOfRows(); ++i)
      {
        Names.push_back(gUtf8Of(pList->RowNode(i)->Name()));
      }
      return Names;
    }
    // A press and release on a row of the list, as the window delivers them.
    void ClickRow(TFileListView* pList, int Row, int Type = TMouseEvent::kLeftButtonDown)
    {
      // The events go to the root view, so X is offset by the list's absolute position. Y counts
      // from the top of the root and lands 5 pixels into the row, which holds while the list
      // starts at the top and is not scrolled.
      const int X = pList->AbsolutePosition().X() + 30;
      const int Y = Row * pList->RowHeight() + 5;
      mpRoot->HandleMouseEvent(X, Y, Type, kMouseFlagLeftButton);
      // Type changes only the press; a double click ends with the same release as a single one.
      mpRoot->HandleMouseEvent(X, Y, TMouseEvent::kLeftButtonUp, 0);
    }
  };
}

// Sizes are rounded up to whole kilobytes, so a single byte already takes 1 KB and 1025 bytes take
// 2 KB. From 1000 KB on, one dot sets off the last three digits, and larger numbers get no second
// dot: 1000000 KB reads "1000.000 KB".
TEST_F(TFileListViewTest, SizeTexts)
{
  const struct
  {
    int64_t mBytes;
    const char* mpText;
  } kCases[] = {
    { 0, "0 KB" },
    { 1, "1 KB" },
    { 1024, "1 KB" },
    { 1025, "2 KB" },
    { 999 * 1024, "999 KB" },
    { 999 * 1024 + 1, "1.000 KB" },
    { 1048576, "1.024 KB" },
    { 999999LL * 1024, "999.999 KB" },
    { 1000000LL * 1024, "1000.000 KB" },
    { 1234567890LL * 1024, "1234567.890 KB" },
    // Beyond 2 TiB the kilobytes no longer fit 32 bits.
    { (2LL << 40) + 1, "2147483.649 KB" },
  };
  // In the last case (2 << 40) + 1 bytes are 2147483648 KB and one byte, which rounds up to
  // 2147483649.
  for (const auto& Case : kCases)
  {
    EXPECT_EQ(gUtf8Of(TFileListView::SSizeText(Case.mBytes)), Case.mpText) << Case.mBytes;
  }
}

// Files matching the wanted patterns come first, grouped in the order of the patterns, here qvprg
// before qvbnk although b sorts before q. The others follow by extension, those without one first,
// and ".hidden" counts among these. Case is ignored, and numbers in names compare by value, so
// "Prog 2" precedes "Prog 10".
TEST_F(TFileListViewTest, NameOrderGroupsTheWantedExtensions)
{
  TTestDiskBrowser* pBrowser = MakeBrowser({ "Prog 10.qvprg", "z.txt", "b.qvbnk", "readme",
    "Prog 2.qvprg", "c.WAV", "a.QVBNK", "a.txt", ".hidden" });
  pBrowser->mExtensions = gTextList({ "*.qvprg", "*.qvbnk" });
  pBrowser->SetShowAllFiles(true);
  pBrowser->ApplyFileFilter(true);
  TFileListView* pList = pBrowser->FileListView();
  EXPECT_EQ(SNames(pList), (std::vector<std::string>{ "Prog 2.qvprg", "Prog 10.qvprg",
    "a.QVBNK", "b.qvbnk", ".hidden", "readme", "a.txt", "z.txt", "c.WAV" }));
  EXPECT_TRUE(pList->IsFlat());
  EXPECT_EQ(pList->RowIndent(0), 0);

  // Without all files only the wanted patterns are listed.
  pBrowser->SetShowAllFiles(false);
  pBrowser->ApplyFileFilter(true);
  EXPECT_EQ(SNames(pList), (std::vector<std::string>{ "Prog 2.qvprg", "Prog 10.qvprg",
    "a.QVBNK", "b.qvbnk" }));
  // Further patterns are listed as well.
  pBrowser->mFurtherExtensions = gTextList({ "*.txt" });
  // The files of a further pattern form their own group behind the wanted ones.
  pBrowser->ApplyFileFilter(true);
  EXPECT_EQ(SNames(pList), (std::vector<std::string>{ "Prog 2.qvprg", "Prog 10.qvprg",
    "a.QVBNK", "b.qvbnk", "a.txt", "z.txt" }));
}

// Column 1 sorts by date with the newest file first, column 2 by size with the largest first. The
// ages and sizes are chosen so that both orders differ from each other and from the order by name.
TEST_F(TFileListViewTest, DateAndSizeOrderAndFolderEntries)
{
  TTestDiskBrowser* pBrowser = MakeBrowser({});
  // All ages count from this one moment, so the files lie exactly the given hours apart however
  // long writing them takes.
  const auto Now = fs::file_time_type::clock::now();
  const struct
  {
    const char* mpName;
    int mHoursAgo;
    int mBytes;
  } kFiles[] = { { "old", 72, 30 }, { "newest", 0, 10 }, { "middle", 5, 20 },
    { "older", 48, 5000 } };
  for (const auto& File : kFiles)
  {
    gTouch(mTree / File.mpName, std::string(File.mBytes, 'x'));
    // The time is set after the contents, because writing would move it to the present again.
    fs::last_write_time(mTree / File.mpName, Now - std::chrono::hours(File.mHoursAgo));
  }
  // The folder stays out of the rows until SetShowFolders is called, so the two sorted lists
  // before that hold files only.
  fs::create_directories(mTree / "sub");
  TFileListView* pList = pBrowser->FileListView();
  pBrowser->SortBy(1);
  EXPECT_EQ(SNames(pList), (std::vector<std::string>{ "newest", "middle", "older", "old" }));
  pBrowser->SortBy(2);
  EXPECT_EQ(SNames(pList), (std::vector<std::string>{ "older", "old", "middle", "newest" }));

  // Folder entries come first, ".." leading them below a root only.
  pList->SetShowFolders(1);
  EXPECT_EQ(SNames(pList), (std::vector<std::string>{ "..", "sub", "older", "old", "middle",
    "newest" }));
  // The node is built directly on the file system's root, without a view. What lies there differs
  // between machines, so the test only asks for some entry and for the absence of "..".
  const TPtr<TFileListRootNode> pAtRoot(new TFileListRootNode(nullptr, 1, TDirectory("/"),
    TString("/"), gTextList({ "*.*" }), false, 0));
  ASSERT_GT(pAtRoot->NumberOfChildNodes(), 0);
  for (int i = 0; i < pAtRoot->NumberOfChildNodes(); ++i)
  {
    EXPECT_NE(gUtf8Of(pAtRoot->ChildNode(i)->Name()), "..");
  }
}

// The node caches its listing and compares the folder's modification time to decide whether an
// unforced refresh has to read the disk again.
TEST_F(TFileListViewTest, FilesAreReusedWhileTheirTimeStands)
{
  TTestDiskBrowser* pBrowser = MakeBrowser({ "a.txt", "b.txt" });
  TFileListView* pList = pBrowser->FileListView();
  TNodeListViewNode* pA = pList->RowNode(0);
  TFileListRootNode* pRoot = dynamic_cast<TFileListRootNode*>(pList->RootNode());
  ASSERT_NE(pRoot, nullptr);
  // Only the difference to this count matters, since making the browser may already have read the
  // folder more than once.
  const int Reads = pRoot->NumberOfReads();
  pList->Refresh(false);
  EXPECT_EQ(pRoot->NumberOfReads(), Reads);
  // A new file moves the folder's time: the list reads again and keeps
  // the unchanged file's node.
  gTouch(mTree / "c.txt");
  pList->Refresh(false);
  EXPECT_EQ(pRoot->NumberOfReads(), Reads + 1);
  EXPECT_EQ(SNames(pList), (std::vector<std::string>{ "a.txt", "b.txt", "c.txt" }));
  // Compares addresses: the row has to show the same node object, not a new one with an equal
  // name.
  EXPECT_EQ(pList->RowNode(0), pA);
}

// A column is shown only while more than 20 pixels remain for the name. With both columns 70 wide,
// the date would stay down to a content width of 161 and the size down to 91; one pixel less drops
// the column.
TEST_F(TFileListViewTest, NarrowingDropsTheDateColumnFirst)
{
  TTestDiskBrowser* pBrowser = MakeBrowser({ "a.txt" }, 800);
  TFileListView* pList = pBrowser->FileListView();
  pBrowser->SetShowFileSizes(true);
  pBrowser->SetShowModificationDates(true);
  int Size = 0;
  int Date = 0;
  // Measured while the list is 400 wide, with room for both columns. A dropped column reports a
  // width of 0.
  pList->ColumnWidths(0, Size, Date);
  ASSERT_GE(Size, 64);
  ASSERT_GE(Date, 64);
  // The part of the list's width that its content does not get. It is added back below so that the
  // content has exactly the width a case names.
  const int Bar = pList->Width() - pList->ContentWidth();
  const struct
  {
    int mContent;
    bool mSize;
    bool mDate;
  } kCases[] = {
    { Size + Date + 21, true, true },
    { Size + Date + 20, true, false },
    { Size + 21, true, false },
    { Size + 20, false, false },
  };
  for (const auto& Case : kCases)
  {
    SCOPED_TRACE(Case.mContent);
    pList->SetSize(Case.mContent + Bar, 180);
    int S = 0;
    int D = 0;
    pList->ColumnWidths(0, S, D);
    EXPECT_EQ(S > 0, Case.mSize);
    EXPECT_EQ(D > 0, Case.mDate);
  }
  // Dates alone keep more than 20 pixels for the name as well.
  pBrowser->SetShowFileSizes(false);
  // This leaves exactly 20 pixels for the name, one too few, so the date column goes.
  pList->SetSize(Date + 20 + Bar, 180);
  pList->ColumnWidths(0, Size, Date);
  EXPECT_EQ(Date, 0);
}

// A click only starts a delay, and OnTimer reports the selection once the delay has run out. The
// test calls OnTimer itself, so each step depends only on how far the clock was advanced.
TEST_F(TFileListViewTest, TheSelectionIsReportedAfterTheClickDelay)
{
  TTestClockScope Clock;
  TTestDiskBrowser* pBrowser = MakeBrowser({ "a.qvprg", "b.qvprg" });
  TFileListView* pList = pBrowser->FileListView();
  // Drops whatever making the browser has logged, so that the comparisons below see only the
  // clicks.
  pBrowser->mLog.clear();
  const std::string A = gUtf8Of(Dir().Path()) + "a.qvprg";

  // A click is reported once its 250 ms have passed.
  ClickRow(pList, 0);
  EXPECT_TRUE(pList->IsSelectionNotificationPending());
  Clock.Advance(100);
  pList->OnTimer();
  EXPECT_TRUE(pBrowser->mLog.empty());
  // Together 300 ms since the click, past the limit; the first check at 100 ms was still inside
  // it.
  Clock.Advance(200);
  pList->OnTimer();
  EXPECT_EQ(pBrowser->mLog, (std::vector<std::string>{ "Selected " + A }));

  // Clicking the selected file reports it again.
  pBrowser->mLog.clear();
  ClickRow(pList, 0);
  Clock.Advance(300);
  pList->OnTimer();
  EXPECT_EQ(pBrowser->mLog, (std::vector<std::string>{ "Selected " + A }));

  // A double click within the delay loads without reporting the click.
  pBrowser->mLog.clear();
  ClickRow(pList, 1);
  Clock.Advance(100);
  ClickRow(pList, 1, TMouseEvent::kLeftButtonDoubleClick);
  // Now 400 ms have passed since the first click. Its report would be due by now, so its absence
  // shows that the double click cancelled it.
  Clock.Advance(300);
  pList->OnTimer();
  EXPECT_EQ(pBrowser->mLog, (std::vector<std::string>{ "Activated " + gUtf8Of(Dir().Path()) +
    "b.qvprg" }));

  // Hidden, the list reports nothing.
  pBrowser->mLog.clear();
  ClickRow(pList, 0);
  pBrowser->SetVisible(false);
  Clock.Advance(6000);
  pList->OnTimer();
  EXPECT_TRUE(pBrowser->mLog.empty());
}

TEST_F(TFileListViewTest, ControlAAndD)
{
  TTestDiskBrowser* pBrowser = MakeBrowser({ "a", "b", "c" });
  TFileListView* pList = pBrowser->FileListView();
  const TKeyboardKey ControlA(TKeyboardKey::kKeyA, TKeyboardKey::kControl);
  const TKeyboardKey ControlD(TKeyboardKey::kKeyD, TKeyboardKey::kControl);
  EXPECT_TRUE(pList->OnKey(ControlA, TKeyboardEvent::kKeyDown, false));
  EXPECT_EQ(pList->SelectedItems().Size(), 3);
  // The release of the key and the call with true as last argument are both taken, as the result
  // true shows, but they leave the three selected rows alone. Only the plain key press clears the
  // selection.
  EXPECT_TRUE(pList->OnKey(ControlD, TKeyboardEvent::kKeyUp, false));
  EXPECT_TRUE(pList->OnKey(ControlD, TKeyboardEvent::kKeyDown, true));
  EXPECT_EQ(pList->SelectedItems().Size(), 3);
  EXPECT_TRUE(pList->OnKey(ControlD, TKeyboardEvent::kKeyDown, false));
  EXPECT_FALSE(pList->HasSelection());
  // Without multiple selection the keys go on to the list.
  pList->SetMultipleSelection(false);
  EXPECT_FALSE(pList->OnKey(ControlA, TKeyboardEvent::kKeyDown, false));
  EXPECT_FALSE(pList->HasSelection());
}

// The recording script refuses names that contain "cannot-trash". The first file is therefore
// trashed, the second fails, and the third is not tried and stays in place.
TEST_F(TFileListViewTest, DeletingStopsAtTheFirstFailure)
{
  TTestDiskBrowser* pBrowser = MakeBrowser({ "1.txt", "2 cannot-trash.txt", "3.txt" });
  TFileListView* pList = pBrowser->FileListView();
  pList->TakeFocus();
  pList->SelectRange(0, 2);
  // One answer is enough for three files, because the whole selection is covered by a single
  // question.
  TQuestions::sAnswers = { "Yes" };
  pBrowser->DeleteSelection();
  EXPECT_EQ(TQuestions::sAsked, (std::vector<std::string>{ "Confirm File Delete: Are you sure "
    "that you want to send all selected files to the Recycle Bin?" }));
  EXPECT_FALSE(fs::exists(mTree / "1.txt"));
  EXPECT_TRUE(fs::exists(mTree / "2 cannot-trash.txt"));
  EXPECT_TRUE(fs::exists(mTree / "3.txt"));
  EXPECT_EQ(TSkinTestEnvironment::sMessages, (std::vector<std::string>{ "Failed to send at "
    "least one of the files to the Recycle Bin (unknown error)." }));
  EXPECT_EQ(SNames(pList), (std::vector<std::string>{ "2 cannot-trash.txt", "3.txt" }));

  // One file: only Yes trashes it; a failure names the file.
  const struct
  {
    const char* mpAnswer;
    const char* mpName;
    bool mGone;
    // The number of messages expected: refusing the question is not a failure and shows none.
    int mMessages;
  } kCases[] = { { "No", "3.txt", false, 0 }, { "Yes", "2 cannot-trash.txt", false, 1 },
    { "Yes", "3.txt", true, 0 } };
  // The order of the cases matters: "3.txt" has to survive the "No" of the first case to be
  // trashed in the last.
  for (const auto& Case : kCases)
  {
    SCOPED_TRACE(Case.mpName);
    TSkinTestEnvironment::sMessages.clear();
    TQuestions::sAnswers = { Case.mpAnswer };
    const std::vector<std::string> Names = SNames(pList);
    // The row is looked up by name each time, since rows move up when a file disappears.
    pList->SelectItem((int)(std::find(Names.begin(), Names.end(), Case.mpName) - Names.begin()));
    pList->DeleteSelection();
    EXPECT_EQ(fs::exists(mTree / Case.mpName), !Case.mGone);
    EXPECT_EQ((int)TSkinTestEnvironment::sMessages.size(), Case.mMessages);
  }
  // These are "1.txt" from the first deletion and "3.txt" from the last case.
  EXPECT_EQ(mRecorders.NumberOfTrashedFiles(), 2);
}

TEST_F(TFileListViewTest, MenuLoadingAndDraggingOut)
{
  TTestDiskBrowser* pBrowser = MakeBrowser({ "a.txt", "b.txt" });
  fs::create_directories(mTree / "folder");
  TFileListView* pList = pBrowser->FileListView();
  pList->SetShowFolders(1);
  ASSERT_EQ(SNames(pList), (std::vector<std::string>{ "..", "folder", "a.txt", "b.txt" }));
  // Selects the folder and both files but not the ".." row. With several rows selected, the
  // entries that work on a single file are disabled.
  pList->SelectRange(1, 3);

  const TList<TPtr<TMenuEntry> > Entries = pList->ContextMenuEntries();
  ASSERT_NE(SEntry(Entries, "Load File(s)"), nullptr);
  EXPECT_FALSE(SEntry(Entries, "Load File with Options")->IsEnabled());
  EXPECT_FALSE(SEntry(Entries, "Rename File...")->IsEnabled());
  // Loading passes on the whole selection in row order, the folder included.
  SEntry(Entries, "Load File(s)")->Execute();
  const std::string Folder = gUtf8Of(Dir().Path());
  EXPECT_EQ(pBrowser->mLog, (std::vector<std::string>{ "Load " + Folder + "folder",
    "Load " + Folder + "a.txt", "Load " + Folder + "b.txt" }));
  SEntry(Entries, "Show File Sizes")->Execute();
  EXPECT_TRUE(pBrowser->ShowFileSizes());
  // Asks the entry made before the change, so a menu already built has to report the new state.
  EXPECT_TRUE(SEntry(Entries, "Show File Sizes")->IsChecked());
  SEntry(Entries, "Select All")->Execute();
  // Selecting all takes the two files and leaves out ".." and the folder.
  EXPECT_EQ(pList->SelectedItems().Size(), 2);
  pList->SetOfferLoadEntries(false);
  EXPECT_EQ(SEntry(pList->ContextMenuEntries(), "Load File(s)"), nullptr);

  // Dragging carries the files' paths, never the folder entries.
  TList<int> Rows;
  // Rows 0 and 1 are ".." and the folder, which alone give nothing to drag. Adding row 3, "b.txt",
  // makes the drag possible, and the content then holds just that file.
  Rows.Append(0);
  Rows.Append(1);
  int Value = 0;
  EXPECT_FALSE(pList->CanDragItems(Rows, Value));
  Rows.Append(3);
  ASSERT_TRUE(pList->CanDragItems(Rows, Value));
  TPtr<TDragContent> pContent(pList->CreateDragContent(Rows, Value));
  // pFiles is borrowed from pContent, which keeps the object alive for the checks below.
  TFileDragContent* pFiles = dynamic_cast<TFileDragContent*>(pContent.Object());
  ASSERT_NE(pFiles, nullptr);
  ASSERT_EQ(pFiles->FileNames().Size(), 1);
  EXPECT_EQ(gUtf8Of(pFiles->FileNames()[0]), Folder + "b.txt");
  EXPECT_TRUE(pList->AcceptsDrop(0, 0, pContent.Object(), 0));
}
