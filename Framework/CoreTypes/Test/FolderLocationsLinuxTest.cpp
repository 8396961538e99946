/*
 * Checks where the program looks for its configuration, log, data, home, temporary and resource
 * folders on Linux, and how older folders are moved or copied. A global test environment first
 * points HOME, the XDG variables and TMPDIR into a throw-away tree. Most cases then go through
 * SRunInFreshProcess: the body sets up folders and variables, makes the first query, and records
 * its findings in TChecks, which the child turns into stderr text and an exit code. The set-up has
 * to come before the first query, because the result of that query is kept for the process.
 */
#include "Framework/CoreTypes/Source/Directory.h"
#include "Framework/CoreTypes/Source/File.h"
#include "Framework/CoreTypes/Source/FolderLocations.h"
#include "Framework/CoreTypes/Source/System.h"

#include "Framework/CoreTypes/Test/CoreTypesTestSupport.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

// -------------------------------------------------------------------------------------------------

// No test may touch the real user's folders: everything that asks for HOME,
// the XDG folders or TMPDIR (the log of every exception included) gets a
// throw-away tree made here, before any test runs.
namespace
{
  // Registered by a static initialiser below, so SetUp runs once before the first test and
  // TearDown after the last. The process that made the outermost tree owns it; children only add
  // to it.
  class TUserFoldersTestEnvironment : public ::testing::Environment
  {
  public:
    void SetUp() override
    {
      // Death tests may start this program again for a single test: such a
      // child makes its tree inside the tree of the process that started it,
      // which removes everything in the end.
      const char* pInherited = ::getenv(kRootVariable);
      // A variable that names a folder which is gone counts as not inherited, and this process
      // then makes a tree of its own.
      const bool IsChild = pInherited != nullptr && fs::is_directory(pInherited);

      if (!IsChild)
      {
        SRemoveTreesOfEndedRuns();
      }

      // The process id is part of the outermost name, as in "/tmp/MorvexTestHome-1234-AbCdEf", so
      // that a later run can tell whose tree it is. mkdtemp needs the six X at the end and
      // replaces them in place.
      std::string Template = IsChild
        ? std::string(pInherited) + "/child-XXXXXX"
        : std::string(kTreePrefix) + std::to_string(::getpid()) + "-XXXXXX";
      // On failure ASSERT_NE leaves SetUp here with mOwnsRoot still false, so TearDown removes
      // nothing.
      ASSERT_NE(::mkdtemp(Template.data()), nullptr);
      // Copied only now, since mkdtemp has just written the final name into Template.
      sRoot = Template;
      mOwnsRoot = !IsChild;

      // Exported for the processes started from this one, which find the tree through it. A child
      // keeps the inherited value and does not replace it with its own folder.
      if (!IsChild)
      {
        ::setenv(kRootVariable, sRoot.c_str(), 1);
      }

      // The data and temporary folders exist from the start. XDG_CONFIG_HOME is unset below, so
      // the configuration folder is derived from HOME.
      fs::create_directories(sRoot + "/home/.local/share");
      fs::create_directories(sRoot + "/tmp");

      ::setenv("HOME", (sRoot + "/home").c_str(), 1);
      ::unsetenv("XDG_CONFIG_HOME");
      ::setenv("XDG_DATA_HOME", (sRoot + "/home/.local/share").c_str(), 1);
      ::setenv("XDG_CACHE_HOME", (sRoot + "/home/.cache").c_str(), 1);
      ::setenv("TMPDIR", (sRoot + "/tmp").c_str(), 1);
    }

    void TearDown() override
    {
      // A child that gets this far must leave the tree to its owner, which may still be running
      // other tests in it.
      if (mOwnsRoot)
      {
        // The overload with an error code does not throw, so a file that cannot be removed does
        // not disturb the end of the run.
        std::error_code Ignored;
        fs::remove_all(sRoot, Ignored);
        ::unsetenv(kRootVariable);
      }
    }

    // Static, so that the child code in SRunInFreshProcess can remove the tree without holding the
    // environment object.
    static std::string sRoot;

  private:
    static constexpr const char* kRootVariable = "MORVEX_TEST_USER_FOLDERS";
    // Used both to make the trees and to recognise them later. The process id must follow it
    // directly, because SRemoveTreesOfEndedRuns reads the number at that place.
    static constexpr const char* kTreePrefix = "/tmp/MorvexTestHome-";

    // A run that crashed never got to its TearDown: its tree is removed by
    // the next run, once its process is gone.
    static void SRemoveTreesOfEndedRuns()
    {
      std::error_code Error;
      // If the folder cannot be listed, the error code is set and the loop has no entries.
      for (const fs::directory_entry& Entry : fs::directory_iterator("/tmp", Error))
      {
        const std::string Path = Entry.path().string();
        // rfind from position 0 can only match at the very start, so this is a test for the
        // prefix.
        if (Path.rfind(kTreePrefix, 0) != 0)
        {
          continue;
        }

        // atol stops at the dash: "1234-AbCdEf" gives 1234. A name without a number gives 0, which
        // is refused below, as kill with 0 would address the whole process group.
        const pid_t ProcessId = (pid_t)std::atol(Path.c_str() + std::strlen(kTreePrefix));
        // Signal 0 sends nothing and only asks whether the process exists. ESRCH alone means it is
        // gone; EPERM would mean it runs under another user, and its tree is left. A number that
        // is in use again also keeps the tree.
        if (ProcessId > 0 && ::kill(ProcessId, 0) != 0 && errno == ESRCH)
        {
          std::error_code Ignored;
          fs::remove_all(Path, Ignored);
        }
      }
    }

    // Set only after the folder was made, and only in the outermost process.
    bool mOwnsRoot = false;
  };

  std::string TUserFoldersTestEnvironment::sRoot;

  ::testing::Environment* const spUserFoldersTestEnvironment =
    ::testing::AddGlobalTestEnvironment(new TUserFoldersTestEnvironment());

  // ---------------------------------------------------------------------------

  // The folder locations and their migrations are computed once per process.
  // Each case therefore runs in a fresh process (the test binary started
  // again for this test alone), with its own home folder.
  //
  // The body gets a new, empty root folder and returns its failures.
  void SRunInFreshProcess(const std::function<void(const std::string& Root, TChecks& Checks)>& Body)
  {
    // In this style the child starts the program anew and does not just fork, so it inherits no
    // folder locations this process has already computed.
    GTEST_FLAG_SET(death_test_style, "threadsafe");

    // The child leaves through _exit, which runs no destructors and no TearDown. That is why both
    // trees are removed and stderr is flushed by hand before it. A recorded failure turns the exit
    // code into 1, which fails the expectation here.
    EXPECT_EXIT(
      {
        char Template[] = "/tmp/MorvexFolderTest-XXXXXX";
        std::string Root = ::mkdtemp(Template) ? Template : "";

        TChecks Checks;
        Checks.Expect(!Root.empty(), "made a test root");
        if (!Root.empty())
        {
          // Skipped when no root could be made; the failed check above already makes the child
          // exit with 1.
          Body(Root, Checks);
        }

        std::error_code Ignored;
        fs::remove_all(Root, Ignored);
        // the tree the environment made for this child
        fs::remove_all(TUserFoldersTestEnvironment::sRoot, Ignored);

        std::fputs(Checks.Failures().c_str(), stderr);
        std::fflush(stderr);
        ::_exit(Checks.Failures().empty() ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");
  }

  // Makes Home the base for all folders by dropping the XDG variables the environment had set. A
  // case that wants one of them has to set it after this call.
  void SSetHome(const std::string& Home)
  {
    fs::create_directories(Home);
    ::setenv("HOME", Home.c_str(), 1);
    ::unsetenv("XDG_CONFIG_HOME");
    ::unsetenv("XDG_DATA_HOME");
  }
}

// -------------------------------------------------------------------------------------------------

TEST(TUserConfigsDirTest, FirstQueryCreatesTheVersionFolderBelowDotConfig)
{
  SRunInFreshProcess([](const std::string& Root, TChecks& Checks)
  {
    const std::string Home = Root + "/home";
    SSetHome(Home);

    // The first query, which also creates the folder. Nothing below Home except Home itself exists
    // before it.
    const TDirectory ConfigDir = gUserConfigsDir();

    Checks.ExpectEq(SUtf8(ConfigDir.Path()), Home + "/.config/Morvex2/V2.1.3/", "config folder");
    // Asked of the file system with a path spelled out here, independent of what the query
    // returned.
    Checks.Expect(fs::is_directory(Home + "/.config/Morvex2/V2.1.3"), "config folder exists");
    Checks.ExpectEq(SUtf8(gUserLogDir().Path()), SUtf8(ConfigDir.Path()), "log folder");

    // Kept for the process: another HOME changes nothing now.
    ::setenv("HOME", (Root + "/other").c_str(), 1);
    Checks.ExpectEq(SUtf8(gUserConfigsDir().Path()), SUtf8(ConfigDir.Path()), "stored");
  });
}

TEST(TUserConfigsDirTest, UsesXdgConfigHomeAsItIs)
{
  SRunInFreshProcess([](const std::string& Root, TChecks& Checks)
  {
    SSetHome(Root + "/home");

    // non-ASCII and spaces reach the file system unchanged
    const std::string ConfigHome = Root + "/Konfigurati\xC3\xB6n mit Leer";
    ::setenv("XDG_CONFIG_HOME", ConfigHome.c_str(), 1);

    const TDirectory ConfigDir = gUserConfigsDir();
    Checks.ExpectEq(SUtf8(ConfigDir.Path()), ConfigHome + "/Morvex2/V2.1.3/", "config folder");
    // Neither the configuration base nor the two levels below it existed before the query.
    Checks.Expect(fs::is_directory(ConfigHome + "/Morvex2/V2.1.3"), "created with parents");
  });
}

TEST(TUserConfigsDirTest, MigratesTheOldDotFolderAndLogsIt)
{
  SRunInFreshProcess([](const std::string& Root, TChecks& Checks)
  {
    // a home whose name would do harm in a shell command
    const std::string Home = Root + "/-it's $(touch marker); \"home\"";
    SSetHome(Home);

    // The layout of an older version: a dot folder directly in the home folder, with one
    // sub-folder per version.
    fs::create_directories(Home + "/.morvex2/V2.0.0");
    SWriteFile(Home + "/.morvex2/V2.0.0/Config.xml", "<old/>");

    const TDirectory ConfigDir = gUserConfigsDir();
    const std::string Product = Home + "/.config/Morvex2";

    Checks.Expect(fs::is_symlink(Home + "/.morvex2"), "old folder is a link now");
    Checks.ExpectEq(fs::read_symlink(Home + "/.morvex2").string(), Product, "link target");
    // is_directory follows links, so it alone would also accept a link; together the two checks
    // ask for a real folder.
    Checks.Expect(!fs::is_symlink(Product) && fs::is_directory(Product), "moved folder");
    // Read at its new place, under the version folder it had before.
    Checks.ExpectEq(SReadFile(Product + "/V2.0.0/Config.xml"), std::string("<old/>"),
      "content moved");

    // the older version's preferences were copied into the new version
    Checks.ExpectEq(SReadFile(Product + "/V2.1.3/Config.xml"), std::string("<old/>"),
      "preferences copied");

    // The log lies in the configuration folder, so the message about the move ends up inside the
    // folder that was moved.
    const std::string Log = SReadFile(SUtf8(ConfigDir.Path()) + "Log.txt");
    Checks.Expect(Log.find("System: Successfully migrated configs from old directory path '" +
      Home + "/.morvex2/'\n") != std::string::npos, "migration logged:\n" + Log);

    // A shell would run the command from the name in the working folder, so the relative name is
    // looked for as well as the one in the root.
    Checks.Expect(!fs::exists("marker") && !fs::exists(Root + "/marker"), "nothing ran");
  });
}

TEST(TUserConfigsDirTest, LeavesTheOldFolderAloneWhenTheNewOneExistsOrItIsALink)
{
  SRunInFreshProcess([](const std::string& Root, TChecks& Checks)
  {
    const std::string Home = Root + "/home";
    SSetHome(Home);

    fs::create_directories(Home + "/.morvex2");
    // With both folders present there is no merging: neither is moved nor turned into a link.
    fs::create_directories(Home + "/.config/Morvex2");

    gUserConfigsDir();

    Checks.Expect(fs::is_directory(Home + "/.morvex2") && !fs::is_symlink(Home + "/.morvex2"),
      "old folder untouched");
    Checks.Expect(!fs::is_symlink(Home + "/.config/Morvex2"), "new folder untouched");
  });

  // Needs a second process, because the locations of the first case are fixed for the process that
  // asked.
  SRunInFreshProcess([](const std::string& Root, TChecks& Checks)
  {
    const std::string Home = Root + "/home";
    SSetHome(Home);

    fs::create_directories(Root + "/elsewhere");
    // A link at the old place counts as already dealt with, even if it points somewhere other than
    // the new folder.
    fs::create_directory_symlink(Root + "/elsewhere", Home + "/.morvex2");

    gUserConfigsDir();

    Checks.Expect(fs::is_symlink(Home + "/.morvex2"), "link left");
    Checks.ExpectEq(fs::read_symlink(Home + "/.morvex2").string(), Root + "/elsewhere",
      "link target unchanged");
    Checks.Expect(fs::is_directory(Root + "/elsewhere"), "its target untouched");
  });
}

TEST(TCopyOldPreferencesTest, CopiesFromTheNewestOlderVersion)
{
  SRunInFreshProcess([](const std::string& Root, TChecks& Checks)
  {
    const std::string Home = Root + "/home";
    SSetHome(Home);

    const std::string Product = Home + "/.config/Morvex2";
    // Seen from version 2.1.3, V2.0.9 and V2.1.2 are older, V2.1.4 is newer and "Backup" is no
    // version. Each Config.xml holds the name of its own folder, so the copied text tells which
    // one was chosen.
    for (const char* pVersion : {"V2.0.9", "V2.1.2", "V2.1.4", "Backup"})
    {
      fs::create_directories(Product + "/" + pVersion);
      SWriteFile(Product + "/" + pVersion + "/Config.xml", pVersion);
    }

    const std::string Old = Product + "/V2.1.2";
    SWriteFile(Old + "/Keys.db", "db");
    SWriteFile(Old + "/TemplateA", "template");
    SWriteFile(Old + "/Notes.txt", "not a preference");
    fs::create_directories(Old + "/Themes");
    SWriteFile(Old + "/Themes/Dark.xml", "theme");
    // The target is relative to the link, so a copy of the link leads to the Themes folder beside
    // it in the new version.
    fs::create_directory_symlink("Themes", Old + "/ThemesLink");
    fs::create_directories(Old + "/CrashBackups1");

    gUserConfigsDir();

    const std::string New = Product + "/V2.1.3";
    // V2.1.2 wins: it is newer than V2.0.9, and V2.1.4 is left out for being newer than the
    // running version.
    Checks.ExpectEq(SReadFile(New + "/Config.xml"), std::string("V2.1.2"), "Config.xml");
    Checks.ExpectEq(SReadFile(New + "/Keys.db"), std::string("db"), "Keys.db");
    Checks.ExpectEq(SReadFile(New + "/TemplateA"), std::string("template"), "TemplateA");
    Checks.ExpectEq(SReadFile(New + "/Themes/Dark.xml"), std::string("theme"), "sub-folder");
    // is_symlink does not follow the link, so a copied folder in its place would fail here.
    Checks.Expect(fs::is_symlink(New + "/ThemesLink"), "a link stays a link");
    Checks.Expect(!fs::exists(New + "/Notes.txt"), "other files are not copied");
    Checks.Expect(!fs::exists(New + "/CrashBackups1"), "crash backups are not copied");
  });
}

TEST(TCopyOldPreferencesTest, CopiesNothingWhenTheCurrentVersionHasPreferences)
{
  SRunInFreshProcess([](const std::string& Root, TChecks& Checks)
  {
    const std::string Home = Root + "/home";
    SSetHome(Home);

    const std::string Product = Home + "/.config/Morvex2";
    fs::create_directories(Product + "/V2.1.2");
    fs::create_directories(Product + "/V2.1.3");
    SWriteFile(Product + "/V2.1.2/Config.xml", "old");
    SWriteFile(Product + "/V2.1.2/Keys.db", "old");
    // One preference file in the current version is enough to stop the copying. Keys.db is absent
    // there and still must not be filled in from V2.1.2.
    SWriteFile(Product + "/V2.1.3/Config.xml", "mine");

    gUserConfigsDir();

    Checks.ExpectEq(SReadFile(Product + "/V2.1.3/Config.xml"), std::string("mine"), "kept");
    Checks.Expect(!fs::exists(Product + "/V2.1.3/Keys.db"), "nothing copied");
  });
}

// -------------------------------------------------------------------------------------------------

TEST(TUserDataDirTest, XdgDataHomeIsReturnedWithoutCreatingIt)
{
  SRunInFreshProcess([](const std::string& Root, TChecks& Checks)
  {
    SSetHome(Root + "/home");
    ::setenv("XDG_DATA_HOME", (Root + "/missing/data").c_str(), 1);

    Checks.ExpectEq(SUtf8(gUserDataDir().Path()), Root + "/missing/data/", "data folder");
    // Looks at the topmost missing folder, so a partly created path would show too.
    Checks.Expect(!fs::exists(Root + "/missing"), "not created");
  });
}

TEST(TUserDataDirTest, DefaultIsCreatedAndTheOldFolderMigrated)
{
  SRunInFreshProcess([](const std::string& Root, TChecks& Checks)
  {
    const std::string Home = Root + "/home";
    SSetHome(Home);

    // The old data folder lies directly in the home folder, without a dot.
    fs::create_directories(Home + "/Morvex2");
    SWriteFile(Home + "/Morvex2/Bank.qvbnk", "bank");

    const TDirectory DataDir = gUserDataDir();

    // The query returns the shared base folder, while the old content goes into the product's own
    // sub-folder of it.
    Checks.ExpectEq(SUtf8(DataDir.Path()), Home + "/.local/share/", "data folder");
    Checks.ExpectEq(SReadFile(Home + "/.local/share/Morvex2/Bank.qvbnk"), std::string("bank"),
      "moved");
    Checks.Expect(fs::is_symlink(Home + "/Morvex2"), "link left behind");

    // Asking for the log folder here only finds where the log is; the data folder query above has
    // already done the move.
    const std::string Log = SReadFile(SUtf8(gUserLogDir().Path()) + "Log.txt");
    Checks.Expect(Log.find("System: Successfully migrated user data from old directory path '" +
      Home + "/Morvex2/'\n") != std::string::npos, "migration logged:\n" + Log);
  });
}

// -------------------------------------------------------------------------------------------------

TEST(TUserHomeDirTest, HomeBeginningWithTildeFallsBackToThePasswordEntry)
{
  const char* pOldHome = ::getenv("HOME");
  // Copied into a string, as the pointer from getenv may no longer be valid once setenv has
  // changed the variable.
  const std::string OldHome = pOldHome ? pOldHome : "";

  ::setenv("HOME", "~nobody", 1);

  struct passwd* pEntry = ::getpwuid(::getuid());
  ASSERT_NE(pEntry, nullptr);
  // Both sides go through TDirectory, so a missing slash at the end of the password entry makes no
  // difference.
  EXPECT_EQ(SUtf8(gUserHomeDir().Path()), SUtf8(TDirectory(TString(pEntry->pw_dir)).Path()));

  ::setenv("HOME", OldHome.c_str(), 1);
  // This case runs in the shared test process, so HOME had to be put back for later tests. The
  // check also shows that the home folder is looked up anew and not stored like the configuration
  // folder.
  EXPECT_EQ(SUtf8(gUserHomeDir().Path()), OldHome + "/");
}

// -------------------------------------------------------------------------------------------------

TEST(TTempDirTest, IsPrivateStableAndMadeAgainWhenDeleted)
{
  SRunInFreshProcess([](const std::string& Root, TChecks& Checks)
  {
    ::setenv("TMPDIR", Root.c_str(), 1);

    const TDirectory TempDir = gTempDir();
    const std::string Path = SUtf8(TempDir.Path());

    Checks.ExpectEq(Path, Root + "/" + SUtf8(gTempDirName()) + "/", "named after the process");
    // The folder exists by now, so a second query has to accept the folder it made itself and not
    // move on to another name.
    Checks.ExpectEq(SUtf8(gTempDir().Path()), Path, "same folder twice");

    struct stat Status;
    // lstat does not follow links, so a link at this place would fail S_ISDIR. The mode must be
    // exactly 0700: access for the owner and for nobody else.
    Checks.Expect(::lstat(Path.c_str(), &Status) == 0 && S_ISDIR(Status.st_mode) &&
      (Status.st_mode & 0777) == 0700, "private folder");

    // Deleted behind the program's back, as a temp cleaner might do.
    fs::remove_all(Path);
    Checks.ExpectEq(SUtf8(gTempDir().Path()), Path, "same name again");
    Checks.Expect(fs::is_directory(Path), "made again");
  });
}

TEST(TTempDirTest, ANameTakenBySomeoneElseIsNotTrusted)
{
  SRunInFreshProcess([](const std::string& Root, TChecks& Checks)
  {
    ::setenv("TMPDIR", Root.c_str(), 1);

    // planted before we ask: a link to someone else's folder
    fs::create_directories(Root + "/victim");
    // Sits at the exact name the program would pick first, and leads to a folder it did not make.
    fs::create_directory_symlink(Root + "/victim", Root + "/" + SUtf8(gTempDirName()));

    const std::string Path = SUtf8(gTempDir().Path());

    Checks.Expect(Path != Root + "/" + SUtf8(gTempDirName()) + "/", "not the planted name");
    Checks.Expect(Path != Root + "/", "never the shared folder itself");
    // The new name extends the usual one by a dash and some suffix, and lies in the same base
    // folder.
    Checks.Expect(Path.rfind(Root + "/" + SUtf8(gTempDirName()) + "-", 0) == 0,
      "a fresh name beside it: " + Path);

    struct stat Status;
    Checks.Expect(::lstat(Path.c_str(), &Status) == 0 && S_ISDIR(Status.st_mode) &&
      (Status.st_mode & 0777) == 0700, "private folder");

    // what we make in it stays out of the victim's folder
    const TString FileName = gGenerateTempFileName(gTempDir(), ".tmp");
    Checks.Expect(SUtf8(FileName).rfind(Path, 0) == 0, "temp file inside: " + SUtf8(FileName));
    // Had the link been followed, the temporary file's folder would have been this one.
    Checks.Expect(fs::is_empty(Root + "/victim"), "victim untouched");
  });
}

TEST(TTempDirTest, NoFolderAtAllWhenNoneCanBeMade)
{
  SRunInFreshProcess([](const std::string& Root, TChecks& Checks)
  {
    // a base that cannot hold folders
    SWriteFile(Root + "/file", "x");
    ::setenv("TMPDIR", (Root + "/file").c_str(), 1);

    // TMPDIR names a regular file, below which no folder can be made, so each attempt fails.
    const TDirectory TempDir = gTempDir();
    Checks.Expect(TempDir.IsEmpty(), "empty: " + SUtf8(TempDir.Path()));

    // and nothing is made relative to the working folder from it
    Checks.Expect(gGenerateTempFilePath(TempDir).IsEmpty(), "no temp path");
    // An empty folder has to give an empty name: joined with a file name it would be a relative
    // path, and the file would land in the working folder.
    Checks.Expect(gGenerateTempFileName(TempDir, ".tmp").IsEmpty(), "no temp file");
  });
}

// -------------------------------------------------------------------------------------------------

TEST(TInstallationPathTest, ResourcesBesideThePlugInPreferTheNamedFolder)
{
  SRunInFreshProcess([](const std::string& Root, TChecks& Checks)
  {
    SSetHome(Root + "/home");

    // Here the "plug-in" is the test program, which does not live in a
    // developer tree of this product.
    const TString ProgramPath = TSystem::ApplicationPathAndFileName(true);
    const TDirectory ProgramDir = gExtractPath(ProgramPath);

    Checks.ExpectEq(SUtf8(gApplicationDir().Path()), SUtf8(ProgramDir.Path()), "plug-in folder");
    Checks.ExpectEq((int)SInstallationPath(), (int)kInstallationFolder, "installation kind");
    Checks.Expect(!gRunningInDeveloperEnvironment(), "not a developer tree");

    const std::string NamedResources =
      SUtf8(ProgramDir.Path()) + SUtf8(gCutExtensionAndPath(ProgramPath)) + ".res";
    // False when the folder was already there. It is then used as it is and not removed at the
    // end.
    const bool Made = fs::create_directory(NamedResources);

    // Asked only after the folder was made, since a folder named after the program is preferred
    // only if it exists.
    Checks.ExpectEq(SUtf8(gApplicationResourceDir().Path()), NamedResources + "/", "X.res");

    if (Made)
    {
      // Removes an empty folder only, so content that got in there would not be deleted along with
      // it.
      fs::remove(NamedResources);
    }

    // Read last, when the queries above have written their messages.
    const std::string Log = SReadFile(SUtf8(gUserLogDir().Path()) + "Log.txt");
    Checks.Expect(Log.find("Running from directory '" + SUtf8(ProgramDir.Path()) + "'...") !=
      std::string::npos, "installation logged");
    Checks.Expect(Log.find("Using '" + NamedResources + "/' as local resource directory...") !=
      std::string::npos, "resource folder logged");
  });
}
