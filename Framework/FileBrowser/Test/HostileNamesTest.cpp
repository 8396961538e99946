/*
 * Takes files and folders with awkward names through the browser's operations and checks that each
 * name arrives unchanged as one name or one argument. Two tests run every name through listing,
 * renaming, revealing and trashing, and compare the disk, the rows and the arguments the recording
 * scripts received. A third checks that names reaching into another folder are refused with a
 * message and leave the disk as it was.
 */
#include "Framework/FileBrowser/Test/FileBrowserTestSupport.h"

#include "Framework/CoreTypes/Source/FolderLocations.h"
#include "Framework/FileBrowser/Source/FolderDialogs.h"

using namespace FileBrowserTest;

namespace
{
  // Names that a shell would take apart, run or read as options.
  const std::vector<std::string> kHostileNames = { "a'b", "\"x\"", "$(touch pwned)",
    "; rm -rf ~", "-rf", " lead", "tab\there", "new\nline", "\xc3\xbc.qvprg" };

  class THostileNamesTest : public TFileBrowserTest
  {
  protected:
    // If a shell ran the name "$(touch pwned)", the new file would land in that shell's current
    // folder. The search therefore covers the test's root, the process's current folder and the
    // user's home. Whole file names are compared, so the awkward name itself does not match.
    void ExpectNoPwnedFile()
    {
      for (const fs::path& Folder : { mRoot, fs::current_path(),
        fs::path(gUtf8Of(gUserHomeDir().Path())) })
      {
        // Folders that may not be read, as can occur below the home folder, are passed over
        // instead of ending the walk with an exception.
        for (auto It = fs::recursive_directory_iterator(Folder,
          fs::directory_options::skip_permission_denied);
          It != fs::recursive_directory_iterator(); ++It)
        {
          EXPECT_NE(It->path().filename(), "pwned") << It->path();
        }
      }
    }

    // Gives the first row with exactly this name, or -1. The result holds only until the list
    // changes, so the tests look it up again after each rename or deletion.
    static int SRowOf(TNodeListView* pList, const std::string& Name)
    {
      for (int i = 0; i < pList->NumberOfRows(); ++i)
      {
        if (gUtf8Of(pList->RowNode(i)->Name()) == Name)
        {
          return i;
        }
      }
      return -1;
    }

    // The names in the folder, sorted.
    std::vector<std::string> Entries() const
    {
      std::vector<std::string> Names;
      for (const auto& Entry : fs::directory_iterator(mTree))
      {
        Names.push_back(Entry.path().filename().string());
      }
      std::sort(Names.begin(), Names.end());
      return Names;
    }
  };
}

TEST_F(THostileNamesTest, FilesAreListedRenamedTrashedAndRevealed)
{
  gTouch(mTree / "keep.txt");
  for (const std::string& Name : kHostileNames)
  {
    // Each file contains its own name, so the contents show after the renaming that the right file
    // was moved.
    gTouch(mTree / Name, Name);
  }
  TTestDiskBrowser* pBrowser = SAdd(mpRoot.Object(), new TTestDiskBrowser(Dir(), 400, 400), 0, 0,
    400, 400);
  TFileListView* pList = pBrowser->FileListView();
  for (const std::string& Name : kHostileNames)
  {
    SCOPED_TRACE(Name);
    ASSERT_NE(SRowOf(pList, Name), -1);

    const std::string Renamed = Name + " 2";
    // Calls the renaming step directly, without opening the dialog. The list has to show the new
    // name without a refresh from the test.
    TRenameDirOrFileDialog::SRename(pBrowser, Dir(), gText(Name), gText(Renamed));
    EXPECT_FALSE(fs::exists(mTree / Name));
    EXPECT_EQ(gReadFile(mTree / Renamed), Name);
    const int Row = SRowOf(pList, Renamed);
    ASSERT_NE(Row, -1);

    pList->SelectItem(Row);
    pList->RevealSelection();
    // Revealing a file opens the folder that holds it, and the path has to arrive as a single
    // argument.
    EXPECT_EQ(mRecorders.TakeOpenerArguments(), (std::vector<std::string>{
      gUtf8Of(Dir().Path()) }));

    // The script appends to its log, so the log is removed first to hold the arguments of this one
    // deletion.
    fs::remove(mRoot / "gio.log");
    TQuestions::sAnswers = { "Yes" };
    pList->SelectItem(Row);
    pList->DeleteSelection();
    // The full path is passed, so a name such as "-rf 2" follows a slash and cannot be read as an
    // option.
    EXPECT_EQ(mRecorders.TrashArguments(), (std::vector<std::string>{ "trash",
      (mTree / Renamed).string() }));
    EXPECT_FALSE(fs::exists(mTree / Renamed));
    EXPECT_EQ(SRowOf(pList, Renamed), -1);
  }
  // The file not involved in any operation is the only one left.
  EXPECT_EQ(Entries(), (std::vector<std::string>{ "keep.txt" }));
  EXPECT_TRUE(TSkinTestEnvironment::sMessages.empty());
  ExpectNoPwnedFile();
}

// Runs the same steps on the folder tree, where creating the folder through the browser comes
// first.
TEST_F(THostileNamesTest, FoldersAreCreatedRenamedTrashedAndRevealed)
{
  fs::create_directories(mTree / "keep");
  TTestDiskBrowser* pBrowser = SAdd(mpRoot.Object(), new TTestDiskBrowser(Dir(), 400, 400), 0, 0,
    400, 400);
  TDirectoryListView* pTree = pBrowser->DirectoryListView();
  for (const std::string& Name : kHostileNames)
  {
    SCOPED_TRACE(Name);
    TNewDirectoryDialog::SCreateDirectory(pBrowser, Dir(), gText(Name));
    EXPECT_TRUE(fs::is_directory(mTree / Name));
    ASSERT_NE(SRowOf(pTree, Name), -1);

    const std::string Renamed = Name + " 2";
    TRenameDirOrFileDialog::SRename(pBrowser, Dir(), gText(Name), gText(Renamed));
    EXPECT_FALSE(fs::exists(mTree / Name));
    EXPECT_TRUE(fs::is_directory(mTree / Renamed));
    const int Row = SRowOf(pTree, Renamed);
    ASSERT_NE(Row, -1);

    pTree->SelectItem(Row);
    pTree->RevealSelection();
    // A folder is opened itself rather than its parent, and its path ends with a slash.
    EXPECT_EQ(mRecorders.TakeOpenerArguments(), (std::vector<std::string>{
      (mTree / Renamed).string() + "/" }));

    fs::remove(mRoot / "gio.log");
    TQuestions::sAnswers = { "Yes" };
    pTree->SelectItem(SRowOf(pTree, Renamed));
    pTree->DeleteSelection();
    EXPECT_EQ(mRecorders.TrashArguments(), (std::vector<std::string>{ "trash",
      (mTree / Renamed).string() }));
    EXPECT_FALSE(fs::exists(mTree / Renamed));
    EXPECT_EQ(SRowOf(pTree, Renamed), -1);
  }
  EXPECT_EQ(Entries(), (std::vector<std::string>{ "keep" }));
  EXPECT_TRUE(TSkinTestEnvironment::sMessages.empty());
  ExpectNoPwnedFile();
}

// A typed name stays one entry of the folder shown: names that would reach
// another folder are refused with the reason, and nothing on disk changes.
TEST_F(THostileNamesTest, NamesThatReachOutOfTheFolderAreRefused)
{
  gTouch(mTree / "song.qvprg", "song");
  fs::create_directories(mTree / "sub");
  TTestDiskBrowser* pBrowser = SAdd(mpRoot.Object(), new TTestDiskBrowser(Dir(), 400, 400), 0, 0,
    400, 400);
  // Both reasons begin with the closing quote of the name. For "a/b" the message becomes "'a/b'
  // cannot be used as a name: names of files and directories cannot contain '/'."
  const std::string kItselfOrParent =
    "' cannot be used as a name: it stands for the directory itself or its parent.";
  const std::string kSeparator =
    "' cannot be used as a name: names of files and directories cannot contain '/'.";
  const struct
  {
    std::string mName;
    // Refers to one of the two strings above, which outlive the table.
    const std::string& mReason;
  } kCases[] = {
    { ".", kItselfOrParent },
    { "..", kItselfOrParent },
    { "/", kSeparator },
    { "a/b", kSeparator },
    { "../escaped", kSeparator },
    { "sub/inner", kSeparator },
    { "sub/", kSeparator },
    { "/tmp/absolute", kSeparator },
  };

  // Everything below the test's root, which holds the folder shown.
  auto Everything = [this]()
  {
    std::vector<std::string> Paths;
    for (const auto& Entry : fs::recursive_directory_iterator(mRoot))
    {
      // Paths are taken relative to the root and sorted, as the iterator promises no order. A
      // folder made from "../escaped" would lie beside the tree folder and so appear in this list.
      Paths.push_back(fs::relative(Entry.path(), mRoot).string());
    }
    std::sort(Paths.begin(), Paths.end());
    return Paths;
  };
  const std::vector<std::string> Before = Everything();
  for (const auto& Case : kCases)
  {
    SCOPED_TRACE(Case.mName);
    const std::string Refused = "'" + Case.mName + Case.mReason;
    TSkinTestEnvironment::sMessages.clear();
    TNewDirectoryDialog::SCreateDirectory(pBrowser, Dir(), gText(Case.mName));
    EXPECT_EQ(TSkinTestEnvironment::sMessages, std::vector<std::string>{ Refused });
    // Renaming is tried on a file and on a folder, and both must give the same message as creating
    // a folder.
    for (const char* pOldName : { "song.qvprg", "sub" })
    {
      SCOPED_TRACE(pOldName);
      TSkinTestEnvironment::sMessages.clear();
      TRenameDirOrFileDialog::SRename(pBrowser, Dir(), TString(pOldName), gText(Case.mName));
      EXPECT_EQ(TSkinTestEnvironment::sMessages, std::vector<std::string>{ Refused });
    }
    // The refusal comes without any question, so the user cannot confirm such a name.
    EXPECT_TRUE(TQuestions::sAsked.empty());
    EXPECT_EQ(Everything(), Before);
  }
}
