#pragma once

// What the core-type tests share: conversions between our strings and the
// test's, small file helpers, a command that counts its live instances, a
// fixture with a fresh folder per test, and a way to run a case in a process
// of its own.

#include "Framework/CoreTypes/Source/Command.h"
#include "Framework/CoreTypes/Source/Directory.h"
#include "Framework/CoreTypes/Source/GlobalStorage.h"
#include "Framework/CoreTypes/Source/Singleton.h"
#include "Framework/CoreTypes/Source/String.h"
#include "Framework/CoreTypes/Source/System.h"
#include "Framework/CoreTypes/Source/SystemGlobals.h"

#include "Framework/CoreTypes/Test/TestPlatform.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

namespace
{
  inline std::string SUtf8(const TString& String)
  {
    return String.StdCString(TString::kUtf8);
  }

  inline TString SText(const std::string& Utf8)
  {
    return TString(Utf8.c_str(), TString::kUtf8);
  }

  // A path written with "/" in the platform's own separators.
  inline std::string SNativeSeparators(std::string Path)
  {
    const char Separator = (char)TDirectory::SPathSeparatorChar();
    for (char& rChar : Path)
    {
      if (rChar == '/')
      {
        rChar = Separator;
      }
    }
    return Path;
  }

  // One byte per character: for texts that are plain ASCII by design.
  inline std::string SAscii(const TString& String)
  {
    std::string Result;
    for (int i = 0; i < String.Size(); ++i)
    {
      Result += (char)String[i];
    }
    return Result;
  }

  inline std::string SReadFile(const std::string& Path)
  {
    std::ifstream Stream(Path, std::ios::binary);
    std::ostringstream Content;
    Content << Stream.rdbuf();
    return Content.str();
  }

  inline void SWriteFile(const std::string& Path, const std::string& Content)
  {
    std::ofstream Stream(Path, std::ios::binary);
    Stream << Content;
  }

  // Collects failures inside a child process.
  class TChecks
  {
  public:
    void Expect(bool Condition, const std::string& What)
    {
      if (!Condition)
      {
        mFailures += "FAILED: " + What + "\n";
      }
    }

    template <class T, class U>
    void ExpectEq(const T& Actual, const U& Expected, const std::string& What)
    {
      if (!(Actual == Expected))
      {
        std::ostringstream Text;
        Text << "FAILED: " << What << "\n  actual:   " << Actual << "\n  expected: " << Expected
             << "\n";
        mFailures += Text.str();
      }
    }

    const std::string& Failures() const { return mFailures; }

  private:
    std::string mFailures;
  };

  // Runs the body in a child process of its own (the test binary started
  // again for this test alone), inside a storage context of its own (as the
  // plug-in's entry does for its first instance), with the home,
  // configuration and temporary folders in a new root folder made from
  // pRootPrefix and a unique part. The child's exit runs the leak check,
  // so a body that leaves anything behind fails the test.
  inline void SRunInFreshProcess(const char* pRootPrefix,
    const std::function<void(const std::string& Root, TChecks& Checks)>& Body)
  {
    GTEST_FLAG_SET(death_test_style, "threadsafe");

    EXPECT_EXIT(
      {
        TChecks Checks;

        // A tree that the test environment may have made for this process.
        const char* pHome = std::getenv("HOME");
        const std::string EnvironmentHome = pHome ? pHome : "";

        std::string Template = pRootPrefix;
        const std::string Root = TTestPlatform::MakeUniqueFolder(Template) ? Template : "";
        Checks.Expect(!Root.empty(), "made a test root");

        if (!Root.empty())
        {
          TTestPlatform::MakePrivateFolder(Root + "/tmp");
          TTestPlatform::SetEnvironment("HOME", Root + "/home");
          TTestPlatform::SetEnvironment("XDG_CONFIG_HOME", Root + "/config");
          TTestPlatform::SetEnvironment("TMPDIR", Root + "/tmp");

          const TGlobalStorage::TContextId Context = TGlobalStorage::SCreateNewContext();
          {
            const TGlobalStorage::TContextSwitch Switch(Context);
            Body(Root, Checks);
          }
          TGlobalStorage::SDestroyContext(Context);
        }

        std::error_code Ignored;
        std::filesystem::remove_all(Root, Ignored);
        if (EnvironmentHome.rfind("/tmp/MorvexTestHome-", 0) == 0)
        {
          std::filesystem::remove_all(std::filesystem::path(EnvironmentHome).parent_path(),
            Ignored);
        }

        std::fputs(Checks.Failures().c_str(), stderr);
        std::fflush(stderr);
        std::exit(Checks.Failures().empty() ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");
  }
}

// A command that counts its live instances, so that leaks and double
// releases show; runs the given work when processed.
class TCountedTestCommand : public TCommand
{
public:
  explicit TCountedTestCommand(std::function<void()> work = {}) : mWork(std::move(work))
  {
    ++sLive;
  }
  ~TCountedTestCommand() override
  {
    --sLive;
  }

  void OnProcess() override
  {
    if (mWork)
    {
      mWork();
    }
  }

  static inline std::atomic<int> sLive{0};

private:
  std::function<void()> mWork;
};

// A fresh folder per test in the temporary folder, the system globals, and
// a folder watcher that records the folders it hears about.
class TFileSystemTestFixture : public ::testing::Test
{
protected:
  // pFolderPrefix names the test's folders, e.g. "MorvexFileTest".
  explicit TFileSystemTestFixture(const char* pFolderPrefix) : mpFolderPrefix(pFolderPrefix) {}

  void SetUp() override
  {
    if (TSystemGlobals::SSystemGlobals() == nullptr)
    {
      TSingleton<TSystemGlobals>::SCreate();
      mCreatedSystemGlobals = true;
    }
    TSystem::AddDirectoryChangedNotifier(TDirectoryNotifierFuncPtr(&SRecordNotification));
    sNotifiedFolders.clear();

    const char* pTmp = ::getenv("TMPDIR");
    std::string Template = std::string(pTmp ? pTmp : "/tmp") + "/" + mpFolderPrefix + "-";
    ASSERT_TRUE(TTestPlatform::MakeUniqueFolder(Template));
    mRoot = Template;
  }

  void TearDown() override
  {
    TSystem::RemoveDirectoryChangedNotifier(TDirectoryNotifierFuncPtr(&SRecordNotification));
    if (mCreatedSystemGlobals)
    {
      TSingleton<TSystemGlobals>::SDestroy();
    }

    if (!mRoot.empty())
    {
      std::error_code Ignored;
      std::filesystem::remove_all(mRoot, Ignored);
    }
  }

  std::string Path(const std::string& Name) const { return mRoot + "/" + Name; }

  // The folders the watcher was told about, in order.
  static inline std::vector<std::string> sNotifiedFolders;

  std::string mRoot;

private:
  static void SRecordNotification(const TDirectory& Directory)
  {
    sNotifiedFolders.push_back(Directory.Path().StdCString(TString::kUtf8));
  }

  const char* mpFolderPrefix;
  bool mCreatedSystemGlobals = false;
};
