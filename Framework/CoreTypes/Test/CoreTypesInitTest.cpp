/*
 * Drives CoreTypesInit and CoreTypesExit as pairs in child processes and checks what exists
 * between the two calls and what is left after the second. The bodies record failures in a TChecks
 * object rather than through gtest assertions, because the parent judges the child only by its
 * exit code. The helper points the home, configuration and temporary folders at a private root
 * before a body runs, so the tests compare real paths against Root. Anything needed after
 * CoreTypesExit is first copied into a std::string, since the singletons are gone by then.
 */
#include "Framework/CoreTypes/Source/Command.h"
#include "Framework/CoreTypes/Source/CoreTypesInit.h"
#include "Framework/CoreTypes/Source/Directory.h"
#include "Framework/CoreTypes/Source/File.h"
#include "Framework/CoreTypes/Source/FolderLocations.h"
#include "Framework/CoreTypes/Source/GlobalStorage.h"
#include "Framework/CoreTypes/Source/Log.h"
#include "Framework/CoreTypes/Source/String.h"
#include "Framework/CoreTypes/Source/System.h"
#include "Framework/CoreTypes/Source/SystemGlobals.h"
#include "Framework/CoreTypes/Source/ThreadCommunicator.h"
#include "Framework/CoreTypes/Source/ThreadManager.h"

#include "Framework/CoreTypes/Test/CoreTypesTestSupport.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>

namespace fs = std::filesystem;

// The core start-up and shut-down change process-wide state (the string
// buffers, the registries of the storage contexts, the singletons), so every
// case runs in a process of its own: the test binary started again for that
// test alone. Its exit also runs the leak check, so a start and stop that
// leave anything behind fail the test.

namespace
{
  // Overload that fixes the root prefix for these tests; the two-argument call below resolves to
  // the shared helper, so this does not recurse.
  void SRunInFreshProcess(const std::function<void(const std::string& Root, TChecks& Checks)>& Body)
  {
    SRunInFreshProcess("/tmp/MorvexCoreTypesInitTest-", Body);
  }

  // Kept outside the command so that the result can still be read after shut-down, whatever has
  // become of the command object.
  bool sQueuedCommandRan = false;

  class TFlagCommand : public TCommand
  {
  public:
    void OnProcess() override { sQueuedCommandRan = true; }
  };
}

TEST(CoreTypesInitTest, StartAndStopLeaveNoTemporaryFolderAndNoLeak)
{
#if defined(_WIN32)
  GTEST_SKIP() << "the folders follow TMPDIR and XDG_CONFIG_HOME on Linux only; the Windows "
    "folders are tried by WindowsCoreTypesTest";
#endif
  SRunInFreshProcess([](const std::string& Root, TChecks& Checks)
  {
    CoreTypesInit();

    TThreadManager* pThreadManager = TThreadManager::SThreadManager();
    Checks.Expect(pThreadManager != nullptr, "a thread manager");
    // Expect records a failure and carries on, so the pointer is tested again here; a missing
    // manager then gives two failure lines instead of a crash that would lose the report.
    Checks.Expect(pThreadManager && pThreadManager->CurrentThreadIsA(TThreadManager::kGui),
      "the starting thread is the GUI thread");
    Checks.Expect(TThreadCommunicator::SThreadCommunicator() != nullptr, "a communicator");

    TSystemGlobals* pGlobals = TSystemGlobals::SSystemGlobals();
    Checks.Expect(pGlobals != nullptr, "system globals");
    if (pGlobals)
    {
      Checks.Expect(pGlobals->mShowMessageFunc == &TSystem::StandardMessageRedirector,
        "the standard message function");
      Checks.Expect(pGlobals->mShowModalDialogFunc == nullptr, "no dialog hook");
      Checks.Expect(!TSystem::DialogMessagesAreSuppressed(), "nothing suppressed");
    }

    // Every later storage context gets singletons of its own.
    {
      // The inner block ends the switch before SDestroyContext runs, so the context being
      // destroyed is no longer the current one. The pointers fetched earlier belong to the first
      // context and serve as the values the new ones must differ from.
      const TGlobalStorage::TContextId Other = TGlobalStorage::SCreateNewContext();
      {
        const TGlobalStorage::TContextSwitch Switch(Other);
        Checks.Expect(TSystemGlobals::SSystemGlobals() != nullptr &&
          TSystemGlobals::SSystemGlobals() != pGlobals, "own system globals in a new context");
        Checks.Expect(TThreadCommunicator::SThreadCommunicator() != nullptr,
          "own communicator in a new context");
        Checks.Expect(TThreadManager::SThreadManager() != nullptr &&
          TThreadManager::SThreadManager() != pThreadManager,
          "own thread manager in a new context");
      }
      TGlobalStorage::SDestroyContext(Other);
    }

    // The temporary folder, with something in it.
    const TDirectory TempDir = gTempDir();
    const std::string TempPath = SUtf8(TempDir.Path());
    Checks.Expect(TempDir.Exists(), "a temporary folder");
    // rfind with start position 0 can match only at the beginning, so this is a prefix test: the
    // path must lie strictly below Root/tmp and not be that folder itself.
    Checks.Expect(TempPath.rfind(Root + "/tmp/", 0) == 0, "the temporary folder below TMPDIR");
    {
      // A file inside a subfolder means that shut-down has to remove a whole tree, not just an
      // empty folder. The block also ends the lifetime of the file object before CoreTypesExit is
      // called.
      TDirectory Sub(TempDir);
      Sub.Descend(TString("sub"));
      Sub.Create(true);
      TFile File(Sub.Path() + TString("data.bin"), TByteOrder::kLittleEndian);
      Checks.Expect(File.Open(TFile::kWrite), "a file in the temporary folder");
      // Passed by address as the byte count; 4 covers the letters of "data" without the
      // terminating zero.
      size_t Bytes = 4;
      File.WriteBytes("data", &Bytes);
    }

    TLog::SLog()->AddLine("System", "%s", "the core is up");
    const std::string LogPath = SUtf8(TLog::SLog()->FileName());
    Checks.Expect(LogPath == Root + "/config/Morvex2/V2.1.3/Log.txt", "the log in the config folder");

    // Commands still queued run at shut-down.
    TThreadCommunicator::SThreadCommunicator()->AddCommand(TThreadManager::kAudio,
      new TFlagCommand());

    CoreTypesExit();

    // The body never processes the queue itself, so the flag can only have been set on the way
    // through CoreTypesExit.
    Checks.Expect(sQueuedCommandRan, "the queued command ran");
    Checks.Expect(!fs::exists(TempPath), "the temporary folder is gone");
    Checks.Expect(fs::exists(Root + "/tmp"), "the shared base folder stays");
    Checks.Expect(TThreadManager::SThreadManager() == nullptr, "no thread manager after exit");
    Checks.Expect(TSystemGlobals::SSystemGlobals() == nullptr, "no system globals after exit");
    Checks.Expect(TThreadCommunicator::SThreadCommunicator() == nullptr,
      "no communicator after exit");

    // Read only after CoreTypesExit, because the closing line checked below is expected as the
    // very end of the file.
    const std::string Log = SReadFile(LogPath);
    Checks.Expect(Log.rfind(std::string(60, '=') + "\nVersion : Morvex2 V2.1.3 (", 0) == 0,
      "the log starts with its header");
    // The leading newline ties the text to the start of a line and the trailing one to its end, so
    // extra text on either side would fail.
    Checks.Expect(Log.find("\nSystem: the core is up\n") != std::string::npos, "the line");
    // The closing text is 20 characters long, newline included. The size test comes first because
    // Log.size() - 20 is unsigned: a 5-byte log would wrap to a huge position and make substr
    // throw.
    Checks.Expect(Log.size() > 20 && Log.substr(Log.size() - 20) == "Closing log file...\n",
      "the log was closed");
  });
}

// Runs two full rounds in one process, so state left by the first stop would disturb the second
// start. Both rounds call gTempDir, so each has a folder of its own to clean up.
TEST(CoreTypesInitTest, AnotherStartAfterTheStopWorksAgain)
{
  SRunInFreshProcess([](const std::string& Root, TChecks& Checks)
  {
    CoreTypesInit();
    const std::string FirstTempPath = SUtf8(gTempDir().Path());
    CoreTypesExit();

    CoreTypesInit();
    Checks.Expect(TSystemGlobals::SSystemGlobals() != nullptr, "system globals again");
    Checks.Expect(TThreadManager::SThreadManager() != nullptr, "a thread manager again");
    const TDirectory TempDir = gTempDir();
    Checks.Expect(TempDir.Exists(), "a temporary folder again");
    const std::string SecondTempPath = SUtf8(TempDir.Path());
    CoreTypesExit();

    Checks.Expect(!fs::exists(FirstTempPath) && !fs::exists(SecondTempPath),
      "no temporary folder left");
  });
}

TEST(CoreTypesInitTest, ASharedTemporaryFolderIsNeverDeleted)
{
#if defined(_WIN32)
  GTEST_SKIP() << "the folders follow TMPDIR and XDG_CONFIG_HOME on Linux only; the Windows "
    "folders are tried by WindowsCoreTypesTest";
#endif
  SRunInFreshProcess([](const std::string& Root, TChecks& Checks)
  {
    CoreTypesInit();

    // As if the temporary folder had to fall back to the shared base.
    const std::string Base = Root + "/tmp";
    // The unnamed stream is destroyed at the end of the statement, which flushes and closes the
    // file before shut-down looks at the folder.
    std::ofstream(Base + "/someone-elses-file") << "keep";
    // Sets the stored path directly and never calls gTempDir, so CoreTypesExit finds the shared
    // base where it would otherwise find a folder made for this process.
    TSystemGlobals::SSystemGlobals()->mTempDir = TDirectory(TString(Base.c_str())).Path();

    CoreTypesExit();

    Checks.Expect(fs::exists(Base + "/someone-elses-file"), "the shared folder survives");
  });
}

// The counterpart of the tests that call gTempDir: here nothing asks for the folder, so neither
// start nor stop may create one. An empty Root/tmp at the end also shows that no other file was
// left there.
TEST(CoreTypesInitTest, NoTemporaryFolderIsMadeJustToBeDeleted)
{
  SRunInFreshProcess([](const std::string& Root, TChecks& Checks)
  {
    CoreTypesInit();
    CoreTypesExit();

    Checks.Expect(fs::is_empty(Root + "/tmp"), "nothing made below TMPDIR");
  });
}
