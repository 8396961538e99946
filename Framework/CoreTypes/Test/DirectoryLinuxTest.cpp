/*
 * Checks folder paths, file name helpers and the file operations built on them, partly as plain
 * text and partly on a real folder tree below mRoot. The file system fixture swaps in a message
 * function that fills sShownMessages, while folder change notices arrive in sNotifiedFolders,
 * which some tests clear midway so that a comparison covers a single operation. The copy, rename
 * and trash tests run through kDangerousNames and then ask SNothingRan whether part of a name was
 * executed as a command. Outcomes are mostly read back from the disk instead of being taken from
 * return values alone.
 */
#include "Framework/CoreTypes/Source/Directory.h"
#include "Framework/CoreTypes/Source/File.h"
#include "Framework/CoreTypes/Source/FileDialogs.h"
#include "Framework/CoreTypes/Source/FolderLocations.h"
#include "Framework/CoreTypes/Source/System.h"
#include "Framework/CoreTypes/Source/SystemGlobals.h"

#include "Framework/CoreTypes/Test/CoreTypesTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace
{
  // For listings, where the order of the entries is not part of what is checked. SItems keeps the
  // order for results in which it matters, such as path components.
  std::vector<std::string> SSorted(const TList<TString>& List)
  {
    std::vector<std::string> Result;
    for (int i = 0; i < List.Size(); ++i)
    {
      Result.push_back(SUtf8(List[i]));
    }
    std::sort(Result.begin(), Result.end());
    return Result;
  }

  std::vector<std::string> SItems(const TList<TString>& List)
  {
    std::vector<std::string> Result;
    for (int i = 0; i < List.Size(); ++i)
    {
      Result.push_back(SUtf8(List[i]));
    }
    return Result;
  }

  TList<TString> SList(std::initializer_list<const char*> Items)
  {
    TList<TString> List;
    for (const char* pItem : Items)
    {
      List.Append(TString(pItem));
    }
    return List;
  }

  // One message that would have been shown, with its text as UTF-8 so that it compares directly
  // with plain literals.
  struct TShownMessage
  {
    std::string mText;
    TSystem::TMessageType mType;
  };
  // Lives outside the fixture because SRecordMessage is a plain function with no object to reach
  // it through. SetUp empties it, so messages from an earlier test are not counted.
  std::vector<TShownMessage> sShownMessages;

  void SRecordMessage(void*, const TString& Message, TSystem::TMessageType Type)
  {
    sShownMessages.push_back({SUtf8(Message), Type});
  }

  // A fresh folder per test, a folder watcher that records what it hears and
  // a message function that records what would be shown.
  class TDirectoryFileSystemTest : public TFileSystemTestFixture
  {
  protected:
    TDirectoryFileSystemTest() : TFileSystemTestFixture("MorvexDirTest") {}

    void SetUp() override
    {
      TFileSystemTestFixture::SetUp();
      // The old function has to be saved before it is replaced, as TearDown puts it back from
      // here. The base class is set up first and torn down last, so the replacement lies wholly
      // within its lifetime.
      mOldShowMessageFunc = TSystemGlobals::SSystemGlobals()->mShowMessageFunc;
      TSystemGlobals::SSystemGlobals()->mShowMessageFunc = &SRecordMessage;
      sShownMessages.clear();
    }

    void TearDown() override
    {
      // The system globals outlive the fixture, so without this step later tests in the same
      // process would go on recording here.
      TSystemGlobals::SSystemGlobals()->mShowMessageFunc = mOldShowMessageFunc;
      TFileSystemTestFixture::TearDown();
    }

    // Joins the text without normalising it, so a trailing slash in Name survives. That is how the
    // expected notices are written: Path("a/") ends in "a/", as the recorded folder does.
    std::string Path(const std::string& Name) const { return mRoot + "/" + Name; }
    // Without a name this is mRoot itself.
    TDirectory Dir(const std::string& Name = "") const { return TDirectory(SText(Path(Name))); }

    TSystem::TPShowMessageFunc mOldShowMessageFunc = nullptr;
  };
}

// -------------------------------------------------------------------------------------------------
// Paths as text
// -------------------------------------------------------------------------------------------------

TEST(TDirectoryTest, PathsAreKeptInNormalForm)
{
  // The normal form uses forward slashes, drops "." and doubled slashes, and ends in a slash
  // unless the path is empty. A ".." removes the name before it: in "a/b/../c/d/../e" it takes
  // away b and then d, which leaves "a/c/e/".
  const struct
  {
    const char* mPath;
    const char* mExpected;
  }
  kCases[] = {
    {"C:\\dir\\\\sub/./x", "C:/dir/sub/x/"},
    {"", ""},
    {"..", "../"},
    {"/a/b/..", "/a/"},
    {"a/b/../c/d/../e", "a/c/e/"},
    {"/home//user///", "/home/user/"},
    {"/a/./././b", "/a/b/"},
    {"/", "/"},
    // one unresolvable ".." keeps them all
    {"/../x", "/../x/"},
    {"a/../../x", "a/../../x/"},
  };

  for (const auto& Case : kCases)
  {
    EXPECT_EQ(SUtf8(TDirectory(Case.mPath).Path()), Case.mExpected) << "for " << Case.mPath;
  }
}

TEST(TDirectoryTest, AscendDescendAndCounts)
{
  EXPECT_EQ(SUtf8(TDirectory("/a/b/").Descend("..").Path()), "/a/");
  // The root has no name that ".." could remove, so the ".." stays in the path.
  EXPECT_EQ(SUtf8(TDirectory("/").Descend("..").Path()), "/../");
  EXPECT_EQ(SUtf8(TDirectory("/a/").Descend("b/c").Path()), "/a/b/c/");
  // A leading slash does not make the argument an absolute path; it is still appended below the
  // folder.
  EXPECT_EQ(SUtf8(TDirectory("/a/").Descend("/b").Path()), "/a/b/");
  EXPECT_EQ(SUtf8(TDirectory("/a/").Descend("").Path()), "/a/");

  const struct
  {
    const char* mPath;
    const char* mAscended;
    // Equals the number of slashes in the normal form less one: "/a/b/" has three and gives 2,
    // "a/" has one and gives 0, and the empty path has none and gives -1. Ascend leaves a path
    // unchanged when this is 0 or less.
    int mParentDirCount;
  }
  kCases[] = {
    {"/", "/", 0},
    {"a/", "a/", 0},
    {"", "", -1},
    {"/a/", "/", 1},
    {"/a/b/", "/a/", 2},
    {"a/b/", "a/", 1},
    {"/home/", "/", 1},
  };

  for (const auto& Case : kCases)
  {
    TDirectory Dir(Case.mPath);
    // The count is read before Ascend is called, so the check does not depend on whether Ascend
    // changes Dir itself.
    EXPECT_EQ(Dir.ParentDirCount(), Case.mParentDirCount) << "for " << Case.mPath;
    EXPECT_EQ(SUtf8(Dir.Ascend().Path()), Case.mAscended) << "for " << Case.mPath;
  }

  EXPECT_TRUE(TDirectory("/a/").IsAbsolute());
  EXPECT_TRUE(TDirectory("a/").IsRelative());
  EXPECT_TRUE(TDirectory().IsRelative());
  EXPECT_TRUE(TDirectory().IsEmpty());
}

TEST(TDirectoryTest, ParentsAndChildren)
{
  EXPECT_TRUE(TDirectory("/a/b/").IsSubDirOf(TDirectory("/a/")));
  EXPECT_TRUE(TDirectory("/a/").IsParentDirOf(TDirectory("/a/b/")));
  // "/ab/" begins with "/a" but not with "/a/". The trailing slash of the normal form is what
  // keeps such siblings apart when paths are compared by their beginnings.
  EXPECT_FALSE(TDirectory("/ab/").IsSubDirOf(TDirectory("/a/")));
  EXPECT_FALSE(TDirectory("/a/").IsSubDirOf(TDirectory("/a/")));
  EXPECT_FALSE(TDirectory("/a/").IsParentDirOf(TDirectory("/a/")));
  // An empty folder is neither parent nor child of another, even though empty text is a prefix of
  // any path.
  EXPECT_FALSE(TDirectory().IsParentDirOf(TDirectory("/a/")));
  EXPECT_FALSE(TDirectory("/a/").IsSubDirOf(TDirectory()));

  EXPECT_TRUE(TDirectory("/a/b") == TDirectory("/a/b/"));
  EXPECT_TRUE(TDirectory("/a/b") != TDirectory("/a/c"));

  TDirectory Value;
  // Reading from text goes through the same normal form as the constructor, so the value is
  // written back with forward slashes and a trailing one.
  EXPECT_TRUE(StringToValue(Value, "x\\y"));
  EXPECT_EQ(SUtf8(ToString(Value)), "x/y/");
}

TEST(TDirectoryTest, SplitPathComponents)
{
  EXPECT_EQ(SItems(TDirectory("/home/user/").SplitPathComponents(TDirectory())),
    (std::vector<std::string>{"home", "user"}));
  // The root contains no name and still gives one item, an empty one, whereas the empty directory
  // gives an empty list.
  EXPECT_EQ(SItems(TDirectory("/").SplitPathComponents(TDirectory())),
    (std::vector<std::string>{""}));
  EXPECT_TRUE(TDirectory().SplitPathComponents(TDirectory()).IsEmpty());

  const TDirectory Root("/home/user/");
  // With a root given, the whole root becomes the first item, without its trailing slash, and just
  // the part below it is split.
  EXPECT_EQ(SItems(TDirectory("/home/user/docs/x/").SplitPathComponents(Root)),
    (std::vector<std::string>{"/home/user", "docs", "x"}));
  // When the path is the root itself, an empty second item follows, so callers get two items
  // although nothing lies below.
  EXPECT_EQ(SItems(TDirectory("/home/user/").SplitPathComponents(Root)),
    (std::vector<std::string>{"/home/user", ""}));
}

TEST(TDirectoryTest, SymLinkRecursionTest)
{
  // One checker serves all the calls and remembers between them, so their order matters. The last
  // call is refused because /t/ was already entered from /x/, and /x/t/deeper/ lies below /x/.
  TDirectory::TSymLinkRecursionTest Checker;

  // back up the tree
  EXPECT_TRUE(Checker.IsRecursedLink(TDirectory("/a/b/c/"), TDirectory("/a/")));

  // the first link to a target is fine, and so is one from a sibling tree
  EXPECT_FALSE(Checker.IsRecursedLink(TDirectory("/x/"), TDirectory("/t/")));
  EXPECT_FALSE(Checker.IsRecursedLink(TDirectory("/y/"), TDirectory("/t/")));

  // met again from inside a tree that was entered through it
  EXPECT_TRUE(Checker.IsRecursedLink(TDirectory("/x/t/deeper/"), TDirectory("/t/")));
}

// -------------------------------------------------------------------------------------------------
// File names
// -------------------------------------------------------------------------------------------------

TEST(TFilePathTest, SplittingFilePaths)
{
  EXPECT_TRUE(gExtractPath("name.txt").IsEmpty());
  EXPECT_EQ(SUtf8(gExtractPath("/a/b.txt").Path()), "/a/");
  EXPECT_EQ(SUtf8(gExtractPath("a\\b.txt").Path()), "a/");
  // The name is what follows the last separator of either kind, so a path that ends in a separator
  // has an empty name.
  EXPECT_EQ(SUtf8(gCutPath("a\\b.txt")), "b.txt");
  EXPECT_EQ(SUtf8(gCutPath("/a/b/")), "");
  EXPECT_EQ(SUtf8(gCutPath("plain")), "plain");

  // The extension starts after the last dot of the file name. A dot in a folder name does not
  // count, nor does one that begins the name, as in ".profile". A final dot gives an empty
  // extension but is still cut off, so "x." becomes "x".
  const struct
  {
    const char* mName;
    const char* mExtension;
    const char* mWithoutExtension;
  }
  kCases[] = {
    {"a.tar.gz", "gz", "a.tar"},
    {"dir.d/file", "", "dir.d/file"},
    {"dir.d\\file", "", "dir.d\\file"},
    {".profile", "", ".profile"},
    {"x.", "", "x"},
    {"/p/Preset.qvprg", "qvprg", "/p/Preset"},
    {"", "", ""},
  };

  for (const auto& Case : kCases)
  {
    EXPECT_EQ(SUtf8(gExtractFileExtension(Case.mName)), Case.mExtension) << Case.mName;
    EXPECT_EQ(SUtf8(gCutExtension(Case.mName)), Case.mWithoutExtension) << Case.mName;
  }

  EXPECT_EQ(SUtf8(gCutExtensionAndPath("/opt/x/Morvex.so")), "Morvex");
}

TEST(TFilePathTest, ValidFileNames)
{
  // The flag tells whether separators may stay: with false the slash becomes an underscore, with
  // true it is kept. The colon and question mark are replaced either way.
  EXPECT_EQ(SUtf8(gCreateValidFileName("a:b/c?", false)), "a_b_c_");
  EXPECT_EQ(SUtf8(gCreateValidFileName("a:b/c?", true)), "a_b/c_");
  // Five punctuation marks and two control characters give seven underscores, one for each
  // character replaced.
  EXPECT_EQ(SUtf8(gCreateValidFileName("q\"*<>|\x01\x1f", false)), "q_______");
  EXPECT_EQ(SUtf8(gCreateValidFileName("fine name.txt", false)), "fine name.txt");

  EXPECT_TRUE(gIsInvalidFileNameChar(u'\\', false));
  EXPECT_FALSE(gIsInvalidFileNameChar(u'\\', true));
  // The terminating zero does not count as invalid, unlike the control characters replaced above.
  EXPECT_FALSE(gIsInvalidFileNameChar(0, false));
  EXPECT_TRUE(gIsPathSeperatorChar(u'\\'));
  EXPECT_FALSE(gIsPathSeperatorChar(u':'));
}

TEST(TFilePathTest, ExtensionPatterns)
{
  // Case is ignored, one matching pattern in the list is enough, and an empty list matches
  // nothing. A leading asterisk may stand for no characters, so ".xml" matches "*.xml" while "xml"
  // lacks the dot. With "*.x*l" the inner asterisk takes the m of "a.xml", but it cannot take both
  // in "a.xmml". "*.*" also accepts a name without a dot.
  const struct
  {
    const char* mName;
    std::initializer_list<const char*> mPatterns;
    bool mMatches;
  }
  kCases[] = {
    {"PRESET.XML", {"*.xml"}, true},
    {"dir.xml", {"*.xml"}, true},
    {".xml", {"*.xml"}, true},
    {"xml", {"*.xml"}, false},
    {"Bank.qvbnk", {"*.qvprg", "*.qvbnk"}, true},
    {"Bank.qvbnk", {"*.qvprg"}, false},
    {"anything", {"*.*"}, true},
    {"anything", {"*"}, true},
    {"anything", {}, false},
    // no leading asterisk: any name ending in it
    {"my.xml", {".xml"}, true},
    // an inner asterisk stands for one character
    {"a.xml", {"*.x*l"}, true},
    {"a.xmml", {"*.x*l"}, false},
  };

  for (const auto& Case : kCases)
  {
    EXPECT_EQ(gFileMatchesExtension(Case.mName, SList(Case.mPatterns)), Case.mMatches)
      << Case.mName;
  }
}

TEST(TFilePathTest, FileUrisBecomePaths)
{
  // The scheme and the host name localhost are recognised in any case, and text without the scheme
  // passes through unchanged. Escapes are decoded to bytes, so %C3%A9 becomes the two bytes that
  // form one UTF-8 character.
  const struct
  {
    const char* mUri;
    const char* mPath;
  }
  kCases[] = {
    {"FILE://LOCALHOST/home/x%20y", "/home/x y"},
    {"file:///tmp/caf%C3%A9.txt", "/tmp/caf\xC3\xA9.txt"},
    {"file:/a/b", "/a/b"},
    {"/plain/path", "/plain/path"},
    {"file://", ""},
    // incomplete or not hexadecimal: kept
    {"file:///a%2", "/a%2"},
    {"file:///a%zz", "/a%zz"},
    // every copy of a decoded escape
    {"file:///a%20b%20c", "/a b c"},
  };

  for (const auto& Case : kCases)
  {
    EXPECT_EQ(SUtf8(gConvertUriToFileName(Case.mUri)), Case.mPath) << Case.mUri;
  }
}

TEST(TFilePathTest, TempDirNameNamesProductContextAndProcess)
{
  // The process id at the end keeps apart the folders of programs that run at the same time.
  EXPECT_EQ(SUtf8(gTempDirName()), "Morvex2-0-" + std::to_string(::getpid()));
}

// -------------------------------------------------------------------------------------------------
// Temporary names
// -------------------------------------------------------------------------------------------------

TEST_F(TDirectoryFileSystemTest, TempFileNamesAreClaimedExclusively)
{
  const TString First = gGenerateTempFileName(Dir(), ".tmp");
  const std::string FirstPath = SUtf8(First);
  const std::string Prefix = mRoot + "/Morvex2_TmpFile-";

  // Searching backwards from position 0 can match at the very start only, so this tests for a
  // prefix. Both checks are assertions because the substr calls further down rely on the prefix
  // and on the four characters of ".tmp".
  ASSERT_EQ(FirstPath.rfind(Prefix, 0), 0u) << FirstPath;
  ASSERT_EQ(FirstPath.substr(FirstPath.size() - 4), ".tmp");

  // claimed at once: an empty file only we may open
  struct stat Status;
  // lstat does not follow links, so a link under this name would show up as a link and fail the
  // next check.
  ASSERT_EQ(::lstat(FirstPath.c_str(), &Status), 0);
  EXPECT_TRUE(S_ISREG(Status.st_mode));
  EXPECT_EQ(Status.st_mode & 0777, 0600u);
  EXPECT_EQ(Status.st_size, 0);

  // Plant a dangling link under the next name: it must be skipped, and its
  // target must not come to life.
  const std::string Counters = FirstPath.substr(Prefix.size(), FirstPath.size() - Prefix.size() - 4);
  // Between the prefix and ".tmp" stand two numbers joined by a dash, and the second goes up by
  // one for the next name: after "0-7" comes "0-8". The link below has to sit under exactly the
  // name tried next. If the numbering scheme changes, this calculation must follow, or the link is
  // never met and the test proves nothing.
  const size_t Dash = Counters.find('-');
  const unsigned long Low = std::stoul(Counters.substr(Dash + 1));
  const std::string NextName =
    Prefix + Counters.substr(0, Dash) + "-" + std::to_string(Low + 1) + ".tmp";
  // Opening a dangling link with O_CREAT but without O_EXCL would create its target, which is what
  // the last check of this test looks for.
  fs::create_symlink(Path("target-of-planted-link"), NextName);

  const std::string Second = SUtf8(gGenerateTempFileName(Dir(), ".tmp"));
  EXPECT_NE(Second, NextName);
  EXPECT_NE(Second, FirstPath);
  EXPECT_TRUE(fs::is_regular_file(Second));
  EXPECT_FALSE(fs::exists(Path("target-of-planted-link")));
}

TEST_F(TDirectoryFileSystemTest, TempPathsAreNewPrivateFolders)
{
  const TDirectory First = gGenerateTempFilePath(Dir());
  const TDirectory Second = gGenerateTempFilePath(Dir());

  EXPECT_NE(First, Second);
  for (const TDirectory& Folder : {First, Second})
  {
    const std::string FolderPath = SUtf8(Folder.Path());
    EXPECT_EQ(FolderPath.rfind(mRoot + "/Morvex2_TmpPath-", 0), 0u) << FolderPath;

    struct stat Status;
    ASSERT_EQ(::lstat(FolderPath.c_str(), &Status), 0);
    EXPECT_TRUE(S_ISDIR(Status.st_mode));
    // The owner may list, write and enter the folder, and nobody else has any access.
    EXPECT_EQ(Status.st_mode & 0777, 0700u);
  }

  // missing parents are made too
  const TDirectory Nested = gGenerateTempFilePath(Dir("p/q"));
  EXPECT_TRUE(Nested.Exists());
}

// -------------------------------------------------------------------------------------------------
// Existence, creation and deletion
// -------------------------------------------------------------------------------------------------

TEST_F(TDirectoryFileSystemTest, ExistsFollowsLinksToFolders)
{
  fs::create_directories(Path("real"));
  SWriteFile(Path("file"), "x");
  fs::create_directory_symlink(Path("real"), Path("abs-link"));
  // A relative target is resolved from the folder that holds the link, here mRoot, and not from
  // the working folder of the process.
  fs::create_directory_symlink("real", Path("rel-link"));
  fs::create_symlink("abs-link", Path("link-to-link"));
  fs::create_symlink(Path("file"), Path("file-link"));
  fs::create_symlink(Path("nowhere"), Path("broken"));

  EXPECT_TRUE(Dir("real").Exists());
  EXPECT_TRUE(Dir("abs-link").Exists());
  EXPECT_TRUE(Dir("rel-link").Exists());
  EXPECT_TRUE(Dir("link-to-link").Exists());
  EXPECT_FALSE(Dir("file").Exists());
  EXPECT_FALSE(Dir("file-link").Exists());
  EXPECT_FALSE(Dir("broken").Exists());
  EXPECT_FALSE(Dir("missing").Exists());
  EXPECT_FALSE(TDirectory().Exists());
  EXPECT_TRUE(TDirectory("/").Exists());

  // a loop of links resolves to nothing
  fs::create_symlink(Path("loop2"), Path("loop1"));
  fs::create_symlink(Path("loop1"), Path("loop2"));
  // Linux gives up on such a path with ELOOP, and the folder counts as missing.
  EXPECT_FALSE(Dir("loop1").Exists());
}

TEST_F(TDirectoryFileSystemTest, CreateMakesParentsOnlyWhenAsked)
{
  // The call fails at the missing parents and leaves nothing behind, not even the outermost
  // folder.
  EXPECT_FALSE(Dir("a/b/c").Create(false));
  EXPECT_FALSE(fs::exists(Path("a")));
  EXPECT_TRUE(sNotifiedFolders.empty());

  EXPECT_TRUE(Dir("a/b/c").Create(true));
  EXPECT_TRUE(fs::is_directory(Path("a/b/c")));
  // One notice is sent for each folder made, outermost first, and each path carries its trailing
  // slash.
  EXPECT_EQ(sNotifiedFolders,
    (std::vector<std::string>{Path("a/"), Path("a/b/"), Path("a/b/c/")}));

  // existing: true, nothing to tell
  sNotifiedFolders.clear();
  EXPECT_TRUE(Dir("a/b/c").Create(false));
  EXPECT_TRUE(sNotifiedFolders.empty());
}

TEST_F(TDirectoryFileSystemTest, UnlinkDeletesTheTreeButNeverFollowsLinks)
{
  // Two trees: keep has to survive unchanged, while doomed contains links that lead into it. A
  // deletion that followed link-to-folder would empty keep.
  fs::create_directories(Path("keep/inner"));
  SWriteFile(Path("keep/inner/precious.txt"), "precious");
  SWriteFile(Path("keep/file.txt"), "file");

  fs::create_directories(Path("doomed/sub/deeper"));
  SWriteFile(Path("doomed/sub/deeper/x"), "x");
  SWriteFile(Path("doomed/.hidden"), "h");
  fs::create_directory_symlink(Path("keep"), Path("doomed/link-to-folder"));
  fs::create_symlink(Path("keep/file.txt"), Path("doomed/link-to-file"));
  fs::create_symlink(Path("nowhere"), Path("doomed/sub/broken"));

  EXPECT_TRUE(Dir("doomed").Unlink());
  EXPECT_FALSE(fs::exists(Path("doomed")));

  EXPECT_EQ(SReadFile(Path("keep/inner/precious.txt")), "precious");
  EXPECT_EQ(SReadFile(Path("keep/file.txt")), "file");

  // the deleted folder is announced last
  ASSERT_FALSE(sNotifiedFolders.empty());
  EXPECT_EQ(sNotifiedFolders.back(), Path("doomed/"));
  // The order among the inner folders is left open, so this looks just for the presence of the
  // deepest one.
  EXPECT_NE(std::find(sNotifiedFolders.begin(), sNotifiedFolders.end(), Path("doomed/sub/deeper/")),
    sNotifiedFolders.end());

  // An empty folder goes at once.
  fs::create_directories(Path("empty"));
  EXPECT_TRUE(Dir("empty").Unlink());
  EXPECT_FALSE(fs::exists(Path("empty")));
}

TEST_F(TDirectoryFileSystemTest, UnlinkOfALinkNamedAsAFolderDeletesNothing)
{
  fs::create_directories(Path("keep"));
  SWriteFile(Path("keep/precious.txt"), "precious");
  fs::create_directory_symlink(Path("keep"), Path("link"));

  // Here the link itself is the folder to delete, unlike the links above that go away with the
  // tree around them. The call must fail and leave the contents of the target alone.
  EXPECT_FALSE(Dir("link").Unlink());
  EXPECT_EQ(SReadFile(Path("keep/precious.txt")), "precious");
}

TEST(TDirectoryTest, UnlinkRefusesRootsAndMountPoints)
{
  // These paths are outside any test folder and can be real places on the machine that runs the
  // test. A change to Unlink that lets one of them through could delete actual data, so take care
  // when working on its refusal rules.
  EXPECT_FALSE(TDirectory("/").Unlink());
  EXPECT_FALSE(TDirectory("relative/").Unlink());
  EXPECT_FALSE(TDirectory().Unlink());
  EXPECT_FALSE(TDirectory("/mnt/").Unlink());
  EXPECT_FALSE(TDirectory("/mnt/usb/").Unlink());
}

// -------------------------------------------------------------------------------------------------
// Listings
// -------------------------------------------------------------------------------------------------

TEST_F(TDirectoryFileSystemTest, FileListings)
{
  // The five bytes matter: the size recorded for link.txt is compared with them below.
  SWriteFile(Path("visible.txt"), "12345");
  SWriteFile(Path(".hidden"), "h");
  SWriteFile(Path("preset.XML"), "x");
  // A folder with a file-like name must not be listed as a file, and neither must a link whose
  // target is missing.
  fs::create_directories(Path("folder.txt"));
  fs::create_symlink(Path("visible.txt"), Path("link.txt"));
  fs::create_symlink(Path("nowhere"), Path("broken.txt"));

  const TList<TString> All = SList({"*"});

  EXPECT_EQ(SSorted(Dir().FindFileNames(All, false)),
    (std::vector<std::string>{"link.txt", "preset.XML", "visible.txt"}));
  // With true as the second argument, names that begin with a dot are listed as well.
  EXPECT_EQ(SSorted(Dir().FindFileNames(All, true)),
    (std::vector<std::string>{".hidden", "link.txt", "preset.XML", "visible.txt"}));
  // The same pattern given twice must not list the file twice, and the lower-case pattern has to
  // find the upper-case extension.
  EXPECT_EQ(SSorted(Dir().FindFileNames(SList({"*.xml", "*.xml"}), true)),
    (std::vector<std::string>{"preset.XML"}));

  const TList<TPtr<TFileProperties>> Records = Dir().FindFiles(All, true);
  // An assertion, as the loop below is meaningful only for the same four files that the name
  // listing gave.
  ASSERT_EQ(Records.Size(), 4);
  for (int i = 0; i < Records.Size(); ++i)
  {
    const TFileProperties& Record = *Records[i];
    const std::string Name = SUtf8(Record.mName);

    // The cast gives both branches the same unsigned type for the comparison with mAttributes.
    EXPECT_EQ(Record.mAttributes, Name == ".hidden" ? (uint32_t)TFileProperties::kHidden : 0u)
      << Name;
    if (Name == "link.txt")
    {
      // the target's size
      EXPECT_EQ(Record.mSizeInBytes, 5);
    }
    // A default TDate is the empty date, so this shows that a write date was filled in without
    // fixing its value.
    EXPECT_NE(Record.mWriteDate, TDate()) << Name;
  }

  // A missing folder gives an empty list, just as a folder without files does.
  EXPECT_TRUE(Dir("missing").FindFileNames(All, true).IsEmpty());
}

TEST_F(TDirectoryFileSystemTest, FolderListings)
{
  fs::create_directories(Path("top/sub"));
  fs::create_directories(Path("top/.hidden"));
  fs::create_directories(Path("elsewhere"));
  SWriteFile(Path("top/file"), "x");
  // A link to a folder is listed among the sub folders, while the link to a file made next is not.
  fs::create_directory_symlink(Path("elsewhere"), Path("top/lnk"));
  fs::create_symlink(Path("top/file"), Path("top/file-link"));

  const TDirectory Top = Dir("top");

  EXPECT_EQ(SSorted(Top.FindSubDirNames("*", nullptr, false)),
    (std::vector<std::string>{"lnk", "sub"}));
  EXPECT_EQ(SSorted(Top.FindSubDirNames("*", nullptr, true)),
    (std::vector<std::string>{".hidden", "lnk", "sub"}));
  // The pattern is applied to the folder names: hidden folders are admitted here, yet ".hidden"
  // and "lnk" do not fit it.
  EXPECT_EQ(SSorted(Top.FindSubDirNames("s*b", nullptr, true)),
    (std::vector<std::string>{"sub"}));

  const TList<TPtr<TFileProperties>> Records = Top.FindSubDirs("*", nullptr, true);
  EXPECT_EQ(Records.Size(), 3);

  EXPECT_TRUE(Top.HasSubDirs());
  EXPECT_TRUE(Top.MayHaveSubDirs());
  // Has to run before the link named up is made below, since a link to a folder would count as a
  // sub folder of top/sub.
  EXPECT_FALSE(Dir("top/sub").HasSubDirs());

  // a link that leads back up is refused by the checker
  fs::create_directory_symlink(Path("top"), Path("top/sub/up"));
  TDirectory::TSymLinkRecursionTest Checker;
  // The link in top/sub leads to top, the parent of the folder being listed. The next check lists
  // the same folder without a checker and finds the link, so the checker alone makes the
  // difference.
  EXPECT_TRUE(Dir("top/sub").FindSubDirNames("*", &Checker, true).IsEmpty());
  EXPECT_EQ(SSorted(Dir("top/sub").FindSubDirNames("*", nullptr, true)),
    (std::vector<std::string>{"up"}));
}

TEST_F(TDirectoryFileSystemTest, ModificationTimesSurviveLinkLoops)
{
  fs::create_directories(Path("t/a/b"));
  // Following this link would go round without end: t/a/b/loop/a/b/loop and so on. The recursive
  // call below has to finish nevertheless.
  fs::create_directory_symlink(Path("t"), Path("t/a/b/loop"));

  const time_t Own = Dir("t").ModificationStatTime(false);
  EXPECT_GT(Own, 0);
  // The folder's own time is a lower bound when the sub folders are taken in too. It may be equal,
  // because all of them are made within moments of each other.
  EXPECT_GE(Dir("t").ModificationStatTime(true), Own);
  // Zero stands for a folder whose time cannot be read.
  EXPECT_EQ(Dir("missing").ModificationStatTime(false), 0);
}

// -------------------------------------------------------------------------------------------------
// Copy, rename, trash
// -------------------------------------------------------------------------------------------------

namespace
{
  // Names that would break or run something if they went through a shell.
  const char* const kDangerousNames[] = {
    "with space.txt",
    "it's quoted.txt",
    "double \"quoted\".txt",
    "$(touch marker)",
    "`touch marker`",
    "a; touch marker;",
    "-rf",
    "--help",
    "-leading dash.txt",
    "new\nline",
  };

  // Several of the names hold the command "touch marker". Had a shell run it, the file would
  // appear in the working folder of the process or in the test folder, so both are searched.
  bool SNothingRan(const std::string& Root)
  {
    return !fs::exists("marker") && !fs::exists(Root + "/marker");
  }
}

TEST_F(TDirectoryFileSystemTest, CopyOfAFileCopiesTheBytes)
{
  std::string Content(200000, 'x');
  for (size_t i = 0; i < Content.size(); ++i)
  {
    // As 7 is odd, i * 7 passes through all 256 byte values before it repeats: 0, 7, 14 and so on.
    // Zero bytes and bytes above 127 are therefore included, and a copy that treated the content
    // as text would show.
    Content[i] = (char)(i * 7);
  }
  SWriteFile(Path("source.bin"), Content);
  fs::create_directories(Path("into"));

  EXPECT_TRUE(gCopyFile(SText(Path("source.bin")), SText(Path("into/copy.bin")), false));
  EXPECT_EQ(SReadFile(Path("into/copy.bin")), Content);
  // The folder that received the copy is announced, and the source's folder, where nothing
  // changed, is not.
  EXPECT_EQ(sNotifiedFolders, std::vector<std::string>{Path("into/")});

  // an existing destination is overwritten
  SWriteFile(Path("source.bin"), "short");
  // The new content is much shorter than the old, so a destination that was not truncated would
  // still end in the old bytes.
  EXPECT_TRUE(gCopyFile(SText(Path("source.bin")), SText(Path("into/copy.bin")), false));
  EXPECT_EQ(SReadFile(Path("into/copy.bin")), "short");

  EXPECT_FALSE(gCopyFile(SText(Path("missing")), SText(Path("into/other")), false));
  // A failed copy must not leave an empty destination behind.
  EXPECT_FALSE(fs::exists(Path("into/other")));
}

TEST_F(TDirectoryFileSystemTest, CopyOfAFolderCopiesTheTreeAndKeepsLinksWhenAsked)
{
  fs::create_directories(Path("tree/sub"));
  SWriteFile(Path("tree/sub/a.txt"), "a");
  fs::create_symlink("sub/a.txt", Path("tree/link"));

  EXPECT_TRUE(gCopyFile(SText(Path("tree")), SText(Path("copy")), true));
  EXPECT_EQ(SReadFile(Path("copy/sub/a.txt")), "a");
  EXPECT_TRUE(fs::is_symlink(Path("copy/link")));
  // The link keeps its relative text, so inside the copy it leads to the copy's own sub/a.txt and
  // not back to the source tree.
  EXPECT_EQ(fs::read_symlink(Path("copy/link")).string(), "sub/a.txt");
  // One notice for the folder that holds the new tree; the folders inside the copy are not
  // announced.
  EXPECT_EQ(sNotifiedFolders, std::vector<std::string>{mRoot + "/"});
}

TEST_F(TDirectoryFileSystemTest, DangerousNamesAreCopiedAsTheyAre)
{
  for (const char* pName : kDangerousNames)
  {
    SCOPED_TRACE(pName);
    const std::string Name(pName);

    // files by the raw copy, folders and links through "cp"
    SWriteFile(Path(Name), Name);
    EXPECT_TRUE(gCopyFile(SText(Path(Name)), SText(Path("copy " + Name)), false));
    EXPECT_EQ(SReadFile(Path("copy " + Name)), Name);

    // The prefix keeps this folder from colliding with the file of the same name written above.
    fs::create_directories(Path("dir" + Name));
    SWriteFile(Path("dir" + Name + "/" + Name), Name);
    fs::create_symlink(Name, Path("dir" + Name + "/link"));

    // Here the name comes first, so the last part of the destination path begins with the special
    // characters, as in "-rf dir copy".
    EXPECT_TRUE(gCopyFile(SText(Path("dir" + Name)), SText(Path(Name + " dir copy")), true));
    EXPECT_EQ(SReadFile(Path(Name + " dir copy/" + Name)), Name);
    EXPECT_TRUE(fs::is_symlink(Path(Name + " dir copy/link")));

    // a name that starts with "-" relative to the working folder too
    EXPECT_TRUE(SNothingRan(mRoot));
  }
}

TEST_F(TDirectoryFileSystemTest, DangerousNamesAreRenamedAsTheyAre)
{
  for (const char* pName : kDangerousNames)
  {
    SCOPED_TRACE(pName);
    const std::string Name(pName);

    SWriteFile(Path(Name), Name);
    EXPECT_TRUE(gRenameDirOrFile(SText(Path(Name)), SText(Path("renamed " + Name))));
    EXPECT_FALSE(fs::exists(Path(Name)));
    EXPECT_EQ(SReadFile(Path("renamed " + Name)), Name);

    // A folder onto a folder that is not empty: the system call refuses, so
    // "mv" moves it into the other.
    fs::create_directories(Path(Name + "dir"));
    // A file in the target makes it a folder that is not empty, which is the condition for the
    // system call to refuse.
    SWriteFile(Path(Name + "dir/inside"), Name);
    fs::create_directories(Path("target" + Name));
    SWriteFile(Path("target" + Name + "/occupied"), "x");

    EXPECT_TRUE(gRenameDirOrFile(SText(Path(Name + "dir")), SText(Path("target" + Name))));
    // The folder ends up one level deeper, under its own name: for "-rf" the file is found at
    // target-rf/-rfdir/inside.
    EXPECT_EQ(SReadFile(Path("target" + Name + "/" + Name + "dir/inside")), Name);

    EXPECT_TRUE(SNothingRan(mRoot));
  }

  sNotifiedFolders.clear();
  SWriteFile(Path("one"), "1");
  fs::create_directories(Path("other"));
  EXPECT_TRUE(gRenameDirOrFile(SText(Path("one")), SText(Path("other/two"))));
  // A move between two folders changes both, so both are announced, the one that lost the entry
  // first.
  EXPECT_EQ(sNotifiedFolders, (std::vector<std::string>{mRoot + "/", Path("other/")}));

  EXPECT_FALSE(gRenameDirOrFile(SText(Path("missing")), SText(Path("other/three"))));
}

TEST_F(TDirectoryFileSystemTest, DangerousNamesAreTrashedAsTheyAre)
{
  const char* pDataHome = ::getenv("XDG_DATA_HOME");
  // The trash is looked for below this folder, so the test environment has to set the variable.
  // The test stops here without it, because a std::string must not be built from a null pointer.
  ASSERT_NE(pDataHome, nullptr);
  const std::string TrashFiles = std::string(pDataHome) + "/Trash/files/";

  for (const char* pName : kDangerousNames)
  {
    SCOPED_TRACE(pName);
    // The suffix leaves the start of the name as it was, so a leading dash is still at the front.
    const std::string Name = std::string(pName) + " to trash";

    SWriteFile(Path(Name), Name);
    // Cleared in each round, after the file is written, so that the comparison below sees the
    // notices of this one move.
    sNotifiedFolders.clear();

    EXPECT_TRUE(gMoveFileToTrash(SText(Path(Name))));
    EXPECT_FALSE(fs::exists(Path(Name)));
    // The file is expected under its original name, which requires that the trash does not already
    // hold an entry called the same.
    EXPECT_EQ(SReadFile(TrashFiles + Name), Name);
    EXPECT_EQ(sNotifiedFolders, std::vector<std::string>{mRoot + "/"});

    EXPECT_TRUE(SNothingRan(mRoot));
  }

  EXPECT_FALSE(gMoveFileToTrash(SText(Path("missing"))));
}

TEST_F(TDirectoryFileSystemTest, RelativeNamesWithALeadingDashAreNoOptions)
{
  // Relative to the working folder, "-..." would be read as options.
  char OldWorkingFolder[4096];
  // The working folder belongs to the whole process, so it is saved before the change and put back
  // in the last line. If it cannot be read, the test stops while nothing has been changed yet.
  ASSERT_NE(::getcwd(OldWorkingFolder, sizeof(OldWorkingFolder)), nullptr);
  ASSERT_EQ(::chdir(mRoot.c_str()), 0);

  fs::create_directories("-rf");
  SWriteFile("-rf/-x", "x");
  // Taken as options, "-rf" would be read as -r and -f and no source would be left. The checks
  // that follow make sure that the content arrived and that the source is still there.
  EXPECT_TRUE(gCopyFile("-rf", "-copied", true));
  EXPECT_EQ(SReadFile("-copied/-x"), "x");
  EXPECT_TRUE(fs::exists("-rf/-x"));

  fs::create_directories("--target");
  SWriteFile("--target/occupied", "x");
  fs::create_directories("-f");
  // The target is occupied, so this takes the route through "mv" as well, where an unguarded "-f"
  // would be read as an option.
  EXPECT_TRUE(gRenameDirOrFile("-f", "--target"));
  EXPECT_TRUE(fs::is_directory("--target/-f"));

  // and nothing else is trashed with it (GLib's option parser would take a
  // "--" before a dashed name for a file name)
  SWriteFile("-t", "trash me");
  SWriteFile("--", "keep me");
  EXPECT_TRUE(gMoveFileToTrash("-t"));
  EXPECT_FALSE(fs::exists("-t"));
  EXPECT_EQ(SReadFile("--"), "keep me");

  EXPECT_TRUE(SNothingRan(mRoot));
  // Without this, later tests would resolve relative names, such as the marker file in
  // SNothingRan, inside this test's folder.
  ASSERT_EQ(::chdir(OldWorkingFolder), 0);
}

// -------------------------------------------------------------------------------------------------
// File dialogs and root folders
// -------------------------------------------------------------------------------------------------

namespace
{
  // Packs its arguments into the returned text, so one comparison shows that each of them arrived
  // in its place. It reads the first extension without a check, so the list must not be empty.
  TString SChooseFileToRead(const TList<TString>& Extensions, const TDirectory& InitialDirectory,
    const TString& InitialFileName, const TString& Title)
  {
    return InitialDirectory.Path() + InitialFileName + "|" + Title + "|" + Extensions[0];
  }
}

TEST_F(TDirectoryFileSystemTest, FileDialogsNeedTheToolkitsFunctions)
{
  // Registrations are global, so this clears whatever was set before the test.
  gRegisterFileDialogCallbacks(nullptr, nullptr, nullptr, nullptr);

  const TList<TString> Extensions = SList({"*.qvprg"});

  // With no function registered the result is an empty name, and an error goes to the message
  // function that the fixture has replaced.
  EXPECT_TRUE(gBrowseForFilenameToReadDialog(Extensions, TDirectory("/a"), "x", "Open").IsEmpty());
  EXPECT_TRUE(gBrowseForFilenameToWriteDialog(Extensions, TDirectory("/a"), "x", "Save").IsEmpty());

  // An assertion, because the lines below index both entries.
  ASSERT_EQ(sShownMessages.size(), 2u);
  EXPECT_EQ(sShownMessages[0].mText, "Error: 'BrowseForFilenameToRead' Dialog is not available...");
  EXPECT_EQ(sShownMessages[0].mType, TSystem::kError);
  EXPECT_EQ(sShownMessages[1].mText, "Error: 'BrowseForFilenameToWrite' is not available...");
  EXPECT_EQ(sShownMessages[1].mType, TSystem::kError);

  gRegisterFileDialogCallbacks(nullptr, &SChooseFileToRead, nullptr, nullptr);
  // The folder is passed in normal form, "/a/", and that is why the name can be appended directly
  // to give "/a/x".
  EXPECT_EQ(SUtf8(gBrowseForFilenameToReadDialog(Extensions, TDirectory("/a"), "x", "Open")),
    "/a/x|Open|*.qvprg");
  EXPECT_EQ(gBrowseForFilenameToReadFunc, &SChooseFileToRead);
  EXPECT_EQ(gBrowseForDirectoryDialogFunc, nullptr);

  // Leaves nothing registered for later tests. The count of messages is still two, so neither the
  // successful dialog nor the registrations reported anything.
  gRegisterFileDialogCallbacks(nullptr, nullptr, nullptr, nullptr);
  EXPECT_EQ(sShownMessages.size(), 2u);
}

TEST(TDirectoryTest, PreferedRootDirsStartAtHome)
{
  const TList<TDirectory> RootDirs = gPreferedRootDirs();
  ASSERT_EQ(RootDirs.Size(), 3);
  // The home folder differs between machines, so it is compared with gUserHomeDir, while the other
  // two are fixed paths.
  EXPECT_EQ(RootDirs[0], gUserHomeDir());
  EXPECT_EQ(SUtf8(RootDirs[1].Path()), "/mnt/");
  EXPECT_EQ(SUtf8(RootDirs[2].Path()), "/media/");

  const TList<TDirectory> Drives = gAvailableDrives();
  // Linux has one folder tree, so the root is the single drive reported.
  ASSERT_EQ(Drives.Size(), 1);
  EXPECT_EQ(SUtf8(Drives[0].Path()), "/");
}
