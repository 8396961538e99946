#include "Framework/CoreTypes/Source/Directory.h"
#include "Framework/CoreTypes/Source/File.h"
#include "Framework/CoreTypes/Source/FolderLocations.h"
#include "Framework/CoreTypes/Source/Log.h"
#include "Framework/CoreTypes/Source/ProductDescription.h"
#include "Framework/CoreTypes/Source/String.h"
#include "Framework/CoreTypes/Source/System.h"
#include "Framework/CoreTypes/Source/SystemGlobals.h"
#include "Framework/CoreTypes/Source/ThreadManager.h"

#include "Framework/CoreTypes/Test/CoreTypesTestSupport.h"

#include <gtest/gtest.h>

#include <chrono>
#include <clocale>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace
{
  // A fake program: a shell script that only uses shell built-ins, so that it
  // also runs with a search path that holds nothing but the fakes.
  void SWriteScript(const std::string& Path, const std::string& Body)
  {
    SWriteFile(Path, "#!/bin/sh\n" + Body);
    ::chmod(Path.c_str(), 0755);
  }

  // Records every argument of its call, each followed by a 0 byte.
  std::string SRecordArgumentsScript(const std::string& OutputPath, int ExitCode = 0)
  {
    // Written aside and renamed: the file appears complete or not at all.
    return "for a in \"$@\"; do printf '%s\\0' \"$a\"; done > '" + OutputPath + ".part'\n"
      "/bin/mv '" + OutputPath + ".part' '" + OutputPath + "'\n"
      "exit " + std::to_string(ExitCode) + "\n";
  }

  std::vector<std::string> SSplitAtZeros(const std::string& Text)
  {
    std::vector<std::string> Result;
    std::string Current;
    for (char c : Text)
    {
      if (c == 0)
      {
        Result.push_back(Current);
        Current.clear();
      }
      else
      {
        Current += c;
      }
    }
    return Result;
  }

  // Waits (for a program that runs in the background) until the file is
  // there; false only after a minute, against a hang.
  bool SWaitForFile(const std::string& Path)
  {
    const auto GiveUp = std::chrono::steady_clock::now() + std::chrono::minutes(1);
    while (std::chrono::steady_clock::now() < GiveUp)
    {
      if (fs::exists(Path))
      {
        return true;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
  }

  TList<TString> SList(const std::vector<std::string>& Strings)
  {
    TList<TString> Result;
    for (const std::string& rString : Strings)
    {
      Result.Append(TString(rString.c_str(), TString::kUtf8));
    }
    return Result;
  }

  // A throw-away folder, removed again with everything in it.
  class TTempFolder
  {
  public:
    TTempFolder()
    {
      std::string Template = fs::temp_directory_path().string() + "/MorvexSystemTest-XXXXXX";
      if (::mkdtemp(Template.data()))
      {
        mPath = Template;
      }
    }

    ~TTempFolder()
    {
      std::error_code Ignored;
      fs::remove_all(mPath, Ignored);
    }

    const std::string& Path() const { return mPath; }
    std::string operator/(const std::string& Name) const { return mPath + "/" + Name; }

  private:
    std::string mPath;
  };

  // Sets an environment variable for the scope.
  class TScopedEnvironment
  {
  public:
    TScopedEnvironment(const char* pName, const std::string& Value)
      : mName(pName)
    {
      if (const char* pOld = std::getenv(pName))
      {
        mHadValue = true;
        mOldValue = pOld;
      }
      ::setenv(pName, Value.c_str(), 1);
    }

    ~TScopedEnvironment()
    {
      if (mHadValue)
      {
        ::setenv(mName.c_str(), mOldValue.c_str(), 1);
      }
      else
      {
        ::unsetenv(mName.c_str());
      }
    }

  private:
    std::string mName;
    bool mHadValue = false;
    std::string mOldValue;
  };

  // System globals for the current storage context, made without the core
  // start-up (which would also start everything else), unless some already
  // exist.
  class TScopedSystemGlobals
  {
  public:
    TScopedSystemGlobals()
    {
      mpGlobals = TSystemGlobals::SSystemGlobals();
      if (mpGlobals == nullptr)
      {
        mpGlobals = new TSystemGlobals();
        mOwned = true;
      }
      mpOldHook = mpGlobals->mShowModalDialogFunc;
    }

    ~TScopedSystemGlobals()
    {
      mpGlobals->mShowModalDialogFunc = mpOldHook;
      if (mOwned)
      {
        delete mpGlobals;
        TSingleton<TSystemGlobals>::TInstance::SSetInstance(nullptr);
      }
    }

    TSystemGlobals* operator->() const { return mpGlobals; }

  private:
    TSystemGlobals* mpGlobals = nullptr;
    bool mOwned = false;
    TSystem::TPShowModalDialogFunc mpOldHook = nullptr;
  };

  // What the modal-dialog hook was asked to show.
  struct TDialogCall
  {
    int mKind;
    std::string mMessage;
    std::string mTitle;
    std::vector<std::string> mButtons;
    std::string mIcon;
  };

  std::vector<TDialogCall> sDialogCalls;
  std::string sPressedButton;

  TString SRecordingDialogHook(TString& PressedButton, int Kind, const TString& Message,
    const TString& Title, const TList<TString>& Buttons, const TString& CustomIconName)
  {
    TDialogCall Call;
    Call.mKind = Kind;
    Call.mMessage = SUtf8(Message);
    Call.mTitle = SUtf8(Title);
    for (int i = 0; i < Buttons.Size(); ++i)
    {
      Call.mButtons.push_back(SUtf8(Buttons[i]));
    }
    Call.mIcon = SUtf8(CustomIconName);
    sDialogCalls.push_back(Call);

    PressedButton = TString(sPressedButton.c_str(), TString::kUtf8);
    return PressedButton;
  }

  class TSystemTest : public ::testing::Test
  {
  protected:
    static void SetUpTestSuite()
    {
      TString::SInit();
    }

    void SetUp() override
    {
      sDialogCalls.clear();
      sPressedButton = "Ok";
    }
  };

  // -------------------------------------------------------------------------

  // Runs the body in a fresh process (the test binary started again for this
  // test alone), for what is decided once per process, what must not touch
  // this process, or what ends the process. The body returns its failures;
  // none means success.
  void SRunInFreshProcess(const std::function<std::string()>& Body)
  {
    GTEST_FLAG_SET(death_test_style, "threadsafe");

    EXPECT_EXIT(
      {
        const std::string Failures = Body();
        std::fputs(Failures.c_str(), stderr);
        std::fflush(stderr);
        std::exit(Failures.empty() ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");
  }

  std::string SExpect(bool Condition, const std::string& What)
  {
    return Condition ? std::string() : "FAILED: " + What + "\n";
  }
}

// =============================================================================
// Messages and the dialog hook
// =============================================================================

TEST_F(TSystemTest, ShowMessageGoesToTheInstalledHook)
{
  TScopedSystemGlobals Globals;
  TSystem::SetupDialogMessageHandlers(&SRecordingDialogHook);

  // Without a thread manager every thread counts as the GUI thread.
  std::unique_ptr<TThreadManager::TRegisterThread> pGuiRole;
  if (TThreadManager::SThreadManager())
  {
    pGuiRole.reset(new TThreadManager::TRegisterThread(TThreadManager::kGui));
  }

  TSystem::ShowMessage(TString("Disk almost full"), TSystem::kWarning);
  TSystem::ShowMessage(TString("Could not save"), TSystem::kError);

  testing::internal::CaptureStdout();
  TSystem::ShowMessage(TString("Just so you know"), TSystem::kInfo);
  const std::string Traced = testing::internal::GetCapturedStdout();

  ASSERT_EQ(sDialogCalls.size(), 2u);

  EXPECT_EQ(sDialogCalls[0].mKind, 1);
  EXPECT_EQ(sDialogCalls[0].mMessage, "Disk almost full");
  EXPECT_EQ(sDialogCalls[0].mTitle, "Warning");
  EXPECT_EQ(sDialogCalls[0].mButtons, std::vector<std::string>{"Ok"});
  EXPECT_EQ(sDialogCalls[0].mIcon, "");

  EXPECT_EQ(sDialogCalls[1].mKind, 2);
  EXPECT_EQ(sDialogCalls[1].mMessage, "Could not save");
  EXPECT_EQ(sDialogCalls[1].mTitle, "Error");

  // Information goes to the trace output only.
  EXPECT_NE(Traced.find("Just so you know"), std::string::npos);

  // Removing the hook again.
  TSystem::SetupDialogMessageHandlers(nullptr);
  EXPECT_EQ(Globals->mShowModalDialogFunc, nullptr);
}

TEST_F(TSystemTest, DialogsThroughTheHook)
{
  TScopedSystemGlobals Globals;
  TSystem::SetupDialogMessageHandlers(&SRecordingDialogHook);

  TSystem::ShowMessageDialog(TString("Done"), TString("Info"), TString("Logo"));
  ASSERT_EQ(sDialogCalls.size(), 1u);
  EXPECT_EQ(sDialogCalls[0].mKind, 0);
  EXPECT_EQ(sDialogCalls[0].mTitle, "Info");
  EXPECT_EQ(sDialogCalls[0].mButtons, std::vector<std::string>{"Ok"});
  EXPECT_EQ(sDialogCalls[0].mIcon, "Logo");

  // The problem-report request follows the message when asked for.
  TSystem::ShowErrorDialog(TString("It broke"), TString("Error"), true);
  ASSERT_EQ(sDialogCalls.size(), 2u);
  EXPECT_EQ(sDialogCalls[1].mKind, 2);
  EXPECT_EQ(sDialogCalls[1].mMessage, "It broke" + SUtf8(TSystem::SendBugreportMessage()));

  TSystem::ShowErrorDialog(TString("It broke"), TString("Error"), false);
  EXPECT_EQ(sDialogCalls[2].mMessage, "It broke");

  // The question answers Yes only for a button text of exactly "Yes".
  const struct { const char* mPressed; TSystem::TDialogResults mExpected; } kCases[] =
  {
    { "Yes", TSystem::kYes },
    { "No", TSystem::kNo },
    { "yes", TSystem::kNo },
    { "Yes ", TSystem::kNo },
    { "", TSystem::kNo },
  };
  for (const auto& rCase : kCases)
  {
    sDialogCalls.clear();
    sPressedButton = rCase.mPressed;
    EXPECT_EQ(TSystem::ShowYesNoDialog(TString("Really?"), TString("Question")),
      rCase.mExpected) << "pressed '" << rCase.mPressed << "'";
    ASSERT_EQ(sDialogCalls.size(), 1u);
    EXPECT_EQ(sDialogCalls[0].mKind, 0);
    EXPECT_EQ(sDialogCalls[0].mButtons, (std::vector<std::string>{"Yes", "No"}));
  }
}

TEST_F(TSystemTest, OffTheGuiThreadMessagesAreLoggedNotShown)
{
  TScopedSystemGlobals Globals;
  TSystem::SetupDialogMessageHandlers(&SRecordingDialogHook);

  const bool OwnThreadManager = (TThreadManager::SThreadManager() == nullptr);
  if (OwnThreadManager)
  {
    TThreadManager::SCreate();
  }

  TLog* pLog = TLog::SLog();
  ASSERT_NE(pLog, nullptr);

  std::thread Audio([]()
  {
    TThreadManager::TRegisterThread AudioRole(TThreadManager::kAudio);
    TSystem::ShowMessage(TString("Buffer underrun 4711"), TSystem::kWarning);
    TSystem::ShowMessage(TString("Engine failure 4712"), TSystem::kError);
  });
  Audio.join();

  if (OwnThreadManager)
  {
    TThreadManager::SDestroy();
  }

  EXPECT_TRUE(sDialogCalls.empty()) << "no dialog may open off the GUI thread";

  const std::string Log = SReadFile(SUtf8(pLog->FileName()));
  EXPECT_NE(Log.find("System: Warning: Buffer underrun 4711\n"), std::string::npos);
  EXPECT_NE(Log.find("System: Error: Engine failure 4712\n"), std::string::npos);
}

TEST_F(TSystemTest, SuppressedDialogMessagesAreLoggedAsInfo)
{
  TScopedSystemGlobals Globals;
  TSystem::SetupDialogMessageHandlers(&SRecordingDialogHook);

  Globals->mSupressDialogMessages = 1;
  Globals->mSupressInfoMessages = 1;
  EXPECT_TRUE(TSystem::DialogMessagesAreSuppressed());

  TSystem::ShowMessage(TString("First line 815\n   \nSecond line 816"), TSystem::kError);
  EXPECT_EQ(TSystem::ShowYesNoDialog(TString("Sure?"), TString("Q")), TSystem::kCancel);

  Globals->mSupressDialogMessages = 0;
  Globals->mSupressInfoMessages = 0;

  EXPECT_TRUE(sDialogCalls.empty());

  const std::string Log = SReadFile(SUtf8(TLog::SLog()->FileName()));
  EXPECT_NE(Log.find("Error Message: First line 815\nError Message: Second line 816\n"),
    std::string::npos);
}

// =============================================================================
// Folder watchers
// =============================================================================

namespace
{
  std::vector<std::string> sNotifications;

  void SFirstWatcher(const TDirectory& Directory)
  {
    sNotifications.push_back("first " + SUtf8(Directory.Path()));
  }

  void SSecondWatcher(const TDirectory& Directory)
  {
    sNotifications.push_back("second " + SUtf8(Directory.Path()));
  }
}

TEST_F(TSystemTest, FolderChangesReachTheWatchersUnlessExcluded)
{
  TScopedSystemGlobals Globals;
  const TList<TDirectory> OldExclusions = Globals->mDirectoryChangedExcludedDirs;
  const TList<TDirectoryNotifierFuncPtr> OldHandlers = Globals->mDirectoryChangedHandlers;
  Globals->mDirectoryChangedHandlers.Empty();

  TTempFolder Root;
  fs::create_directories(Root / "excluded/sub");
  fs::create_directories(Root / "watched");

  const TDirectory Excluded(TString((Root / "excluded").c_str()));
  const TDirectory Watched(TString((Root / "watched").c_str()));

  TSystem::AddDirectoryChangedExclusion(Excluded);
  TSystem::AddDirectoryChangedNotifier(TDirectoryNotifierFuncPtr(&SFirstWatcher));
  TSystem::AddDirectoryChangedNotifier(TDirectoryNotifierFuncPtr(&SSecondWatcher));

  sNotifications.clear();

  // Files written through TFile announce their folder when closed.
  const auto WriteFile = [](const std::string& Path)
  {
    TFile File(TString(Path.c_str()), TByteOrder::kLittleEndian);
    ASSERT_TRUE(File.Open(TFile::kWrite));
    size_t Bytes = 3;
    File.WriteBytes("abc", &Bytes);
    File.Close();
  };

  WriteFile(Root / "excluded/a.txt");
  WriteFile(Root / "excluded/sub/b.txt");
  EXPECT_TRUE(sNotifications.empty());

  WriteFile(Root / "watched/c.txt");
  const std::vector<std::string> Expected =
  {
    "first " + SUtf8(Watched.Path()),
    "second " + SUtf8(Watched.Path())
  };
  EXPECT_EQ(sNotifications, Expected);

  Globals->mDirectoryChangedExcludedDirs = OldExclusions;
  Globals->mDirectoryChangedHandlers = OldHandlers;
}

TEST_F(TSystemTest, RemovingAWatcherRemovesEveryCopy)
{
  TScopedSystemGlobals Globals;
  const TList<TDirectoryNotifierFuncPtr> OldHandlers = Globals->mDirectoryChangedHandlers;
  Globals->mDirectoryChangedHandlers.Empty();

  const TDirectoryNotifierFuncPtr First(&SFirstWatcher);
  const TDirectoryNotifierFuncPtr Second(&SSecondWatcher);

  TSystem::AddDirectoryChangedNotifier(First);
  TSystem::AddDirectoryChangedNotifier(Second);
  TSystem::AddDirectoryChangedNotifier(First);

  // Never added: nothing changes.
  TSystem::RemoveDirectoryChangedNotifier(TDirectoryNotifierFuncPtr());
  EXPECT_EQ(Globals->mDirectoryChangedHandlers.Size(), 3);

  // The argument may be an element of the list itself.
  TSystem::RemoveDirectoryChangedNotifier(Globals->mDirectoryChangedHandlers[0]);
  ASSERT_EQ(Globals->mDirectoryChangedHandlers.Size(), 1);

  sNotifications.clear();
  TSystem::TriggerDirectoryChangedNotifier(TDirectory(TString("/some/where")));
  EXPECT_EQ(sNotifications, std::vector<std::string>{"second /some/where/"});

  Globals->mDirectoryChangedHandlers = OldHandlers;
}

// =============================================================================
// Locale switch
// =============================================================================

TEST_F(TSystemTest, SetAndRestoreLocale)
{
  const std::string Before = std::setlocale(LC_NUMERIC, nullptr);
  ASSERT_EQ(Before, "C");

  {
    // Already "C": nothing to change and nothing to restore.
    TSystem::TSetAndRestoreLocale Switch(LC_NUMERIC, "C");
    EXPECT_STREQ(std::setlocale(LC_NUMERIC, nullptr), "C");
  }
  EXPECT_STREQ(std::setlocale(LC_NUMERIC, nullptr), "C");

  {
    // A name the C library refuses leaves the category as it was.
    TSystem::TSetAndRestoreLocale Switch(LC_NUMERIC, "xx_NOWHERE.invalid");
    EXPECT_STREQ(std::setlocale(LC_NUMERIC, nullptr), "C");
  }
  EXPECT_STREQ(std::setlocale(LC_NUMERIC, nullptr), "C");

  if (std::setlocale(LC_NUMERIC, "C.UTF-8") != nullptr)
  {
    std::setlocale(LC_NUMERIC, "C");
    {
      TSystem::TSetAndRestoreLocale Switch(LC_NUMERIC, "C.UTF-8");
      EXPECT_STREQ(std::setlocale(LC_NUMERIC, nullptr), "C.UTF-8");
    }
    EXPECT_STREQ(std::setlocale(LC_NUMERIC, nullptr), "C");
  }
}

// =============================================================================
// Process facts
// =============================================================================

TEST_F(TSystemTest, ProcessFacts)
{
  EXPECT_TRUE(TSystem::InMain());
  EXPECT_TRUE(TSystem::RunningAsPlugin());
  EXPECT_EQ(TSystem::CurrentProcessId(), (int)::getpid());
  EXPECT_LT(TSystem::TimeInMsSinceStartup(), 1000000u);
  EXPECT_TRUE(TSystem::ShowHiddenFilesAndFolders());
  EXPECT_FALSE(TSystem::WindowControlsAreLeft());
  EXPECT_EQ(SUtf8(TSystem::DefaultFileViewerName()), "File Explorer");
  EXPECT_EQ(TSystem::CurrentTextInputWritingDirection(), TSystem::kLeftToRightWritingDirection);

  const std::string Bugreport = SUtf8(TSystem::SendBugreportMessage());
  EXPECT_EQ(Bugreport.rfind("\n\nPlease report this problem by sending a mail with the Log.txt,\n"
    "a detailed description of the error and your system configuration to: ", 0), 0u);
  EXPECT_NE(Bugreport.find(SUtf8(TProductDescription::BugReportEMailAddress())),
    std::string::npos);
  EXPECT_EQ(Bugreport.find("$M"), std::string::npos);

  // Negative times return at once, 0 yields, others sleep at least as long.
  TSystem::Sleep(-1);
  TSystem::Sleep(0);
  const auto Start = std::chrono::steady_clock::now();
  TSystem::Sleep(20);
  EXPECT_GE(std::chrono::steady_clock::now() - Start, std::chrono::milliseconds(20));
}

TEST_F(TSystemTest, OsText)
{
  std::string Expected = SReadFile("/proc/version");
  for (char& c : Expected)
  {
    if (c == '\n' || c == '\r')
    {
      c = ' ';
    }
  }
  while (!Expected.empty() && Expected.back() == ' ')
  {
    Expected.pop_back();
  }

  EXPECT_EQ(SUtf8(TSystem::GetOsAsString()), Expected);
  EXPECT_FALSE(Expected.empty());
}

TEST_F(TSystemTest, ApplicationPathAndRunningProcesses)
{
  const std::string Executable = fs::canonical("/proc/self/exe").string();

  // Linked statically into the test program, the module is the executable.
  const std::string Module = SUtf8(TSystem::ApplicationPathAndFileName(true));
  EXPECT_TRUE(fs::exists(Module)) << Module;
  EXPECT_EQ(fs::canonical(Module).string(), Executable);
  EXPECT_EQ(SUtf8(TSystem::ApplicationPathAndFileName(true)), Module) << "cached";

  EXPECT_EQ(SUtf8(TSystem::ApplicationPathAndFileName(false)), Executable);

  const TList<TString> Processes = TSystem::RunningProcesses();
  bool FoundSelf = false;
  for (int i = 0; i < Processes.Size(); ++i)
  {
    FoundSelf = FoundSelf || SUtf8(Processes[i]) == Executable;
  }
  EXPECT_TRUE(FoundSelf);
}

TEST_F(TSystemTest, ExecutableArchitectures)
{
  TTempFolder Folder;
  SWriteFile(Folder / "text.txt", std::string(100, 'x'));
  SWriteFile(Folder / "short.bin", std::string("\x7F" "ELF\x02" "12345", 10));

  const TList<TSystem::TArchInfo> Native =
    TSystem::ExecutableArchitectures(TString("/proc/self/exe"));
  ASSERT_EQ(Native.Size(), 1);
  EXPECT_EQ(Native[0].mCpuType, TSystem::TArchInfo::kX86_64);
  EXPECT_EQ(Native[0].mCpuType, TSystem::TArchInfo::kNative);
  EXPECT_EQ(Native[0].mOffset, 0u);
  EXPECT_EQ(Native[0].mLength, fs::file_size("/proc/self/exe"));

  const TList<TSystem::TArchInfo> Text =
    TSystem::ExecutableArchitectures(TString((Folder / "text.txt").c_str()));
  ASSERT_EQ(Text.Size(), 1);
  EXPECT_EQ(Text[0].mCpuType, TSystem::TArchInfo::kUnknown);
  EXPECT_EQ(Text[0].mLength, 100u);

  EXPECT_EQ(TSystem::ExecutableArchitectures(TString((Folder / "short.bin").c_str())).Size(), 0);
  EXPECT_EQ(TSystem::ExecutableArchitectures(TString((Folder / "missing").c_str())).Size(), 0);
  EXPECT_EQ(TSystem::ExecutableArchitectures(TString(Folder.Path().c_str())).Size(), 0);
}

TEST_F(TSystemTest, KillProcessEndsOnlyTheOwnProcessAfterItsHandlers)
{
  // The test runner shares its process group with the child: were the group
  // killed, this test could not report.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
    {
      TSystemGlobals* pGlobals = new TSystemGlobals();
      pGlobals->mProcessKilledHandlers.Append(TFunctionPtr<void>(+[]()
      {
        std::fputs("handler one\n", stderr);
      }));
      pGlobals->mProcessKilledHandlers.Append(TFunctionPtr<void>(+[]()
      {
        std::fputs("handler two\n", stderr);
      }));
      TSystem::KillProcess();
    },
    ::testing::KilledBySignal(SIGKILL), "handler one\nhandler two\n");
}

// =============================================================================
// Other programs
// =============================================================================

TEST_F(TSystemTest, LaunchProcessPassesArgumentsLiterally)
{
  TTempFolder Folder;
  const std::string Output = Folder / "arguments";
  SWriteScript(Folder / "record", SRecordArgumentsScript(Output, 3));

  const std::string Canary = Folder / "CANARY";
  const std::vector<std::string> Arguments =
  {
    "with spaces  inside",
    "it's \"quoted\"",
    "$(touch " + Canary + ")",
    "`touch " + Canary + "`",
    "; touch " + Canary,
    "&& touch " + Canary + " |",
    "-n",
    "",
    "\xC3\xA4 non-ASCII",
  };

  const int Result = TSystem::LaunchProcess(TString((Folder / "record").c_str()),
    SList(Arguments), true);

  EXPECT_EQ(Result, 3) << "waiting answers the exit status";
  EXPECT_EQ(SSplitAtZeros(SReadFile(Output)), Arguments);
  EXPECT_FALSE(fs::exists(Canary)) << "something was interpreted";
}

TEST_F(TSystemTest, LaunchProcessResults)
{
  TTempFolder Folder;
  SWriteScript(Folder / "killed", "kill -9 $$\n");
  SWriteFile(Folder / "not-executable", "#!/bin/sh\nexit 0\n");
  ::chmod((Folder / "not-executable").c_str(), 0644);

  const TList<TString> None;

  EXPECT_EQ(TSystem::LaunchProcess(TString((Folder / "missing").c_str()), None, true), 1);
  EXPECT_EQ(TSystem::LaunchProcess(TString((Folder / "missing").c_str()), None, false), 0);

  EXPECT_EQ(TSystem::LaunchProcess(TString((Folder / "killed").c_str()), None, true), 1);

  EXPECT_EQ(TSystem::LaunchProcess(TString((Folder / "not-executable").c_str()), None, true), 1);
  EXPECT_EQ(TSystem::LaunchProcess(TString((Folder / "not-executable").c_str()), None, false), 0);
}

TEST_F(TSystemTest, LaunchProcessInBackgroundInstallsNoSignalHandler)
{
  struct sigaction Before;
  ASSERT_EQ(::sigaction(SIGCHLD, nullptr, &Before), 0);

  TTempFolder Folder;
  const std::string Output = Folder / "arguments";
  SWriteScript(Folder / "record", SRecordArgumentsScript(Output));

  const int Pid = TSystem::LaunchProcess(TString((Folder / "record").c_str()),
    SList({"background"}), false);
  ASSERT_GT(Pid, 0);
  ASSERT_TRUE(SWaitForFile(Output));
  EXPECT_EQ(SSplitAtZeros(SReadFile(Output)), std::vector<std::string>{"background"});

  struct sigaction After;
  ASSERT_EQ(::sigaction(SIGCHLD, nullptr, &After), 0);
  EXPECT_EQ(After.sa_handler, Before.sa_handler);

  // The child is reaped by a later start, without any handler.
  bool Reaped = false;
  const auto GiveUp = std::chrono::steady_clock::now() + std::chrono::minutes(1);
  while (!Reaped && std::chrono::steady_clock::now() < GiveUp)
  {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    TSystem::LaunchProcess(TString((Folder / "missing").c_str()), TList<TString>(), true);
    SWriteScript(Folder / "nothing", "exit 0\n");
    TSystem::LaunchProcess(TString((Folder / "nothing").c_str()), TList<TString>(), true);

    int Status = 0;
    Reaped = (::waitpid(Pid, &Status, WNOHANG) == -1 && errno == ECHILD);
  }
  EXPECT_TRUE(Reaped) << "the background child was never reaped";
}

TEST_F(TSystemTest, OpenUrlAndOpenPathHandTheTextToTheOpenerUnchanged)
{
  TTempFolder Folder;
  const std::string Output = Folder / "opened";
  const std::string Canary = Folder / "CANARY";
  SWriteScript(Folder / "xdg-open", SRecordArgumentsScript(Output));

  // Only the fakes can be found.
  TScopedEnvironment Path("PATH", Folder.Path());

  const std::string Url = "  https://example.com/it's;touch " + Canary + "$(touch " +
    Canary + ")?a=1&b=2\n";
  ASSERT_TRUE(TSystem::OpenURL(TString(Url.c_str())));
  ASSERT_TRUE(SWaitForFile(Output));
  EXPECT_EQ(SSplitAtZeros(SReadFile(Output)), std::vector<std::string>{
    "https://example.com/it's;touch " + Canary + "$(touch " + Canary + ")?a=1&b=2"});

  fs::remove(Output);
  const std::string Odd = Folder / "it's a \"folder\"; $(x)";
  fs::create_directories(Odd);
  ASSERT_TRUE(TSystem::OpenPath(TDirectory(TString(Odd.c_str())), TString("ignored.txt")));
  ASSERT_TRUE(SWaitForFile(Output));
  EXPECT_EQ(SSplitAtZeros(SReadFile(Output)), std::vector<std::string>{Odd + "/"});

  EXPECT_FALSE(fs::exists(Canary)) << "something was interpreted";
}

TEST_F(TSystemTest, OpenUrlTriesTheNextBrowserWhenOneFails)
{
  if (fs::exists("/etc/alternatives/x-www-browser"))
  {
    GTEST_SKIP() << "a real browser would be started";
  }

  TTempFolder Folder;
  const std::string Output = Folder / "opened";
  SWriteScript(Folder / "xdg-open", "exit 4\n");
  SWriteScript(Folder / "google-chrome", SRecordArgumentsScript(Output));
  TScopedEnvironment Path("PATH", Folder.Path());

  ASSERT_TRUE(TSystem::OpenURL(TString("https://example.com/")));
  ASSERT_TRUE(SWaitForFile(Output));
  EXPECT_EQ(SSplitAtZeros(SReadFile(Output)),
    (std::vector<std::string>{"--", "https://example.com/"}));
}

TEST_F(TSystemTest, AnAddressStartingWithADashIsNeverTakenForAnOption)
{
  if (fs::exists("/etc/alternatives/x-www-browser"))
  {
    GTEST_SKIP() << "a real browser would be started";
  }

  TTempFolder Folder;
  const std::string XdgOutput = Folder / "xdg-opened";
  const std::string ChromeOutput = Folder / "chrome-opened";
  SWriteScript(Folder / "xdg-open", SRecordArgumentsScript(XdgOutput));
  SWriteScript(Folder / "google-chrome", SRecordArgumentsScript(ChromeOutput));
  TScopedEnvironment Path("PATH", Folder.Path());

  // xdg-open has no end of options: it is passed over, and the browser that
  // has one gets "--" before the address.
  ASSERT_TRUE(TSystem::OpenURL(TString("--user-data-dir=/tmp/x")));
  ASSERT_TRUE(SWaitForFile(ChromeOutput));
  EXPECT_EQ(SSplitAtZeros(SReadFile(ChromeOutput)),
    (std::vector<std::string>{"--", "--user-data-dir=/tmp/x"}));
  EXPECT_FALSE(fs::exists(XdgOutput));

  // A relative folder keeps its meaning behind "./".
  ASSERT_TRUE(TSystem::OpenPath(TDirectory(TString("-odd")), TString()));
  ASSERT_TRUE(SWaitForFile(XdgOutput));
  const std::vector<std::string> Opened = SSplitAtZeros(SReadFile(XdgOutput));
  ASSERT_EQ(Opened.size(), 1u);
  EXPECT_NE(Opened[0].front(), '-') << Opened[0];
  EXPECT_NE(Opened[0].find("-odd"), std::string::npos) << Opened[0];
}

// =============================================================================
// Dialogs through the message programs (chosen once per process)
// =============================================================================

namespace
{
  // A fake message program: records its arguments and ends with the status
  // written in the file "status" beside it.
  void SWriteFakeMessageProgram(const std::string& Folder, const std::string& Name,
    const std::string& ProbeArgument)
  {
    SWriteScript(Folder + "/" + Name,
      "if [ \"$1\" = '" + ProbeArgument + "' ]; then exit 0; fi\n"
      "for a in \"$@\"; do printf '%s\\0' \"$a\"; done > '" + Folder + "/shown'\n"
      "read s < '" + Folder + "/status'\n"
      "exit $s\n");
  }
}

TEST_F(TSystemTest, DialogsWithoutHookRunXMessageWithoutTitle)
{
  SRunInFreshProcess([]() -> std::string
  {
    std::string Failures;
    TTempFolder Folder;
    SWriteFakeMessageProgram(Folder.Path(), "xmessage", "--never");
    ::setenv("PATH", Folder.Path().c_str(), 1);

    const std::string Message = "It's \"odd\"; $(touch " + Folder.Path() + "/CANARY)";

    const struct { const char* mStatus; TSystem::TDialogResults mExpected; } kCases[] =
    {
      { "1", TSystem::kYes }, { "2", TSystem::kNo }, { "7", TSystem::kNo },
    };
    for (const auto& rCase : kCases)
    {
      SWriteFile(Folder / "status", std::string(rCase.mStatus) + "\n");
      const TSystem::TDialogResults Result = TSystem::ShowYesNoDialog(
        TString(Message.c_str()), TString("Title 'x'"));
      Failures += SExpect(Result == rCase.mExpected,
        std::string("answer for exit status ") + rCase.mStatus);
      Failures += SExpect(SSplitAtZeros(SReadFile(Folder / "shown")) ==
        std::vector<std::string>{"-center", "-buttons", "Yes:1,No:2", Message},
        "question arguments");
    }

    SWriteFile(Folder / "status", "0\n");
    TSystem::ShowErrorDialog(TString("Broken"), TString("Error"), true);
    Failures += SExpect(SSplitAtZeros(SReadFile(Folder / "shown")) ==
      std::vector<std::string>{"-center", "-buttons", "OK:1",
        "Broken" + SUtf8(TSystem::SendBugreportMessage())},
      "error dialog arguments");

    // Without the program the question answers No.
    fs::remove(Folder / "xmessage");
    testing::internal::CaptureStdout();
    const TSystem::TDialogResults Missing =
      TSystem::ShowYesNoDialog(TString("Anyone?"), TString("Q"));
    const std::string Traced = testing::internal::GetCapturedStdout();
    Failures += SExpect(Missing == TSystem::kNo, "missing program answers No");
    Failures += SExpect(Traced.find(">> XMessage: Anyone?\n") != std::string::npos,
      "trace of the message");
    Failures += SExpect(Traced.find(" > NO (xmessage failed)\n") != std::string::npos,
      "trace of the failure");

    Failures += SExpect(!fs::exists(Folder / "CANARY"), "nothing interpreted");
    return Failures;
  });
}

TEST_F(TSystemTest, DialogsWithoutHookPassTheTitleToKMessage)
{
  SRunInFreshProcess([]() -> std::string
  {
    std::string Failures;
    TTempFolder Folder;
    SWriteFakeMessageProgram(Folder.Path(), "kmessage", "--help-all");
    SWriteFile(Folder / "status", "0\n");
    ::setenv("PATH", Folder.Path().c_str(), 1);

    TSystem::ShowWarningDialog(TString("Careful"), TString("A 'title'; really"));
    Failures += SExpect(SSplitAtZeros(SReadFile(Folder / "shown")) ==
      std::vector<std::string>{"-title", "A 'title'; really", "-center", "-buttons", "OK:1",
        "Careful"},
      "kmessage arguments");
    return Failures;
  });
}

TEST_F(TSystemTest, DialogsWithoutHookPassTheTitleToGMessage)
{
  SRunInFreshProcess([]() -> std::string
  {
    std::string Failures;
    TTempFolder Folder;
    SWriteFakeMessageProgram(Folder.Path(), "gmessage", "-version");
    SWriteFile(Folder / "status", "0\n");
    ::setenv("PATH", Folder.Path().c_str(), 1);

    TSystem::ShowMessageDialog(TString("Hello"), TString("Greeting"));
    Failures += SExpect(SSplitAtZeros(SReadFile(Folder / "shown")) ==
      std::vector<std::string>{"-title", "Greeting", "-center", "-buttons", "OK:1", "Hello"},
      "gmessage arguments");
    return Failures;
  });
}
