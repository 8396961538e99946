#pragma once

// Whether a test program keeps to folders of its own. CTest runs every case
// as a process of its own, many side by side, from a developer's shell: the
// running case starts again in a child process of the same program, with a
// stand-in for the user's home (holding an old configuration folder and an
// old data folder, which the folder functions would move) and none of the
// XDG variables set, and does there what the program's cases do. The
// stand-in home must stay exactly as it was.

#include "Framework/CoreTypes/Source/FolderLocations.h"
#include "Framework/CoreTypes/Source/String.h"

#include "Framework/CoreTypes/Test/TestPlatform.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <system_error>
#include <vector>

namespace TestIsolation
{
  inline const char* const kReportVariable = "MORVEX_TEST_ISOLATION_REPORT";

  // True in the child process.
  inline bool SInChild()
  {
    return std::getenv(kReportVariable) != nullptr;
  }

  // In the child: one line for the parent.
  inline void SReport(const std::string& Line)
  {
    std::ofstream(std::getenv(kReportVariable), std::ios::app) << Line << "\n";
  }

  // Every entry below the folder, with its type and size, sorted.
  inline std::vector<std::string> SListing(const std::filesystem::path& Folder)
  {
    namespace fs = std::filesystem;
    std::vector<std::string> Entries;
    std::error_code Error;
    for (auto It = fs::recursive_directory_iterator(Folder, Error);
      !Error && It != fs::recursive_directory_iterator(); It.increment(Error))
    {
      const fs::file_status Status = It->symlink_status();
      std::string Entry = fs::relative(It->path(), Folder).string() + " " +
        std::to_string((int)Status.type());
      if (fs::is_regular_file(Status))
      {
        Entry += " " + std::to_string(fs::file_size(It->path()));
      }
      Entries.push_back(Entry);
    }
    std::sort(Entries.begin(), Entries.end());
    return Entries;
  }

  // In the parent: runs the current case again in the child and answers the
  // lines it reported. Fails the case when the child fails or the stand-in
  // home changed.
  inline std::vector<std::string> SRunInChild()
  {
    namespace fs = std::filesystem;
    std::string Template = (fs::temp_directory_path() / "MorvexIsolation-").string();
    if (!TTestPlatform::MakeUniqueFolder(Template))
    {
      ADD_FAILURE() << "cannot make " << Template;
      return {};
    }
    const fs::path Scratch = Template;
    const fs::path Home = Scratch / "home";
    for (const char* pOld : { ".morvex2", "Morvex2" })
    {
      fs::create_directories(Home / pOld);
      std::ofstream(Home / pOld / "Keep.txt") << "the user's own";
    }
    const std::vector<std::string> Before = SListing(Home);
    const std::string Report = (Scratch / "report.txt").string();

    std::vector<std::string> Environment;
    for (const std::string& Variable : TTestPlatform::EnvironmentVariables())
    {
      const std::string Name = Variable.substr(0, Variable.find('='));
      // The folder tree a parent's set-up shares with its children stays
      // out too.
      if (Name != "HOME" && Name != "TMPDIR" && Name.rfind("XDG_", 0) != 0 &&
        Name != "MORVEX_TEST_USER_FOLDERS")
      {
        Environment.push_back(Variable);
      }
    }
    Environment.push_back("HOME=" + Home.string());
    Environment.push_back(std::string(kReportVariable) + "=" + Report);
    std::vector<char*> Envp;
    for (std::string& rVariable : Environment)
    {
      Envp.push_back(rVariable.data());
    }
    Envp.push_back(nullptr);

    const ::testing::TestInfo* pInfo = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string Program = TTestPlatform::ExecutablePath();
    std::string Filter = std::string("--gtest_filter=") + pInfo->test_suite_name() + "." +
      pInfo->name();
    char* Argv[] = { Program.data(), Filter.data(), nullptr };

    int Child = 0;
    EXPECT_EQ(TTestPlatform::StartProgram(Program, Argv, Envp.data(), Child), 0);
    if (Child > 0)
    {
      EXPECT_TRUE(TTestPlatform::WaitExitedWithZero(Child)) << "the child failed";
    }
    EXPECT_EQ(SListing(Home), Before) << "the user's home changed";

    std::vector<std::string> Lines;
    std::ifstream File(Report);
    for (std::string Line; std::getline(File, Line);)
    {
      Lines.push_back(Line);
    }
    std::error_code Ignored;
    fs::remove_all(Scratch, Ignored);
    return Lines;
  }

  inline std::string SUtf8(const TDirectory& Directory)
  {
    return Directory.Path().StdCString(TString::kUtf8);
  }

  // In the child: the folders the program writes to, each made and given a
  // file, as the preferences, the log and the temporary files do.
  inline void SWriteUserFolders()
  {
    for (const TDirectory& Folder : { gUserConfigsDir(), gUserLogDir(), gUserDataDir(),
      gTempDir() })
    {
      const std::string Path = SUtf8(Folder);
      std::filesystem::create_directories(Path);
      std::ofstream(Path + "Isolation.txt") << "written by a test";
    }
  }

  // The whole check for a program whose test set-up starts the core types
  // and gives each process a resource folder of its own: the child writes its
  // user folders and leaves a file in its resource folder. That folder is
  // not this process's, and it went with the child.
  inline void SExpectFoldersOfItsOwn()
  {
    const std::string Own = SUtf8(gApplicationResourceDir());
    if (SInChild())
    {
      SWriteUserFolders();
      std::ofstream(Own + "Isolation.txt") << "written by a test";
      SReport(Own);
      return;
    }
    const std::vector<std::string> Lines = SRunInChild();
    ASSERT_EQ(Lines.size(), 1u);
    EXPECT_NE(Lines[0], Own);
    EXPECT_FALSE(std::filesystem::exists(Own + "Isolation.txt"));
    EXPECT_FALSE(std::filesystem::exists(Lines[0])) << "left behind by the child";
  }
}
