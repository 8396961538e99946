// A fatal fault while the entry linked into the program makes an instance:
// the crash guard answers null, writes one report, and leaves the entry
// ready for the next instance on any thread.

#include "Framework/CoreTypes/Source/File.h"
#include "Framework/CoreTypes/Source/Log.h"
#include "Platform/Windows/Test/CoreTypes/LogContentWindows.h"
#include "Framework/PluginShell/Test/VstTestHost.h"
#include "Platform/Windows/Source/CoreTypes/ExceptionWindows.h"
#include "Platform/Windows/Test/Entry/EditorHostWindows.h"
#include "Plugin/Entry/Source/PluginEntry.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <functional>
#include <future>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <windows.h>

using namespace AVstSdk;

namespace {

int gCount(const std::string& Text, const std::string& Part)
{
  int Count = 0;
  for (size_t At = Text.find(Part); At != std::string::npos; At = Text.find(Part, At + 1))
  {
    ++Count;
  }
  return Count;
}

volatile int* volatile spNowhere = nullptr;

__attribute__((noinline)) void gWriteThroughNull()
{
  *spNowhere = 1;
}

// A host that does not speak VST 2: the entry takes its lock, asks, and
// answers null.
VstIntPtr VSTCALLBACK gNoVstHost(AEffect*, VstInt32, VstInt32, VstIntPtr, void*, float)
{
  return 0;
}

class THookScope
{
public:
  explicit THookScope(void (*pHook)()) { gSetPluginShellCreationHook(pHook); }
  ~THookScope() { gSetPluginShellCreationHook(nullptr); }
};

} // namespace

TEST(TEntryFaultTest, AFaultWhileAnInstanceIsMadeAnswersNullAndTheNextInstanceWorks)
{
  // Wine's symbol handler cannot load this program's debug data: names
  // from its symbol table only.
  gSetCrashReportPublicSymbolsOnly(true);

  // One instance lives throughout, as in a host with a plug-in open.
  TVstTestHost Living;
  ASSERT_TRUE(Living.Instantiate(&gVstPluginMain)) << Living.LastError();
  const int Entered = gPluginEntryInstanceCount();
  const int Made = gPluginFactoryInstanceCount();

  const size_t LogBefore = gLogFileContent().size();
  {
    const THookScope Fault(&gWriteThroughNull);
    TVstTestHost Faulting;
    EXPECT_FALSE(Faulting.Instantiate(&gVstPluginMain));
    EXPECT_EQ(Faulting.Effect(), nullptr);
  }
  EXPECT_EQ(gPluginEntryInstanceCount(), Entered);
  EXPECT_EQ(gPluginFactoryInstanceCount(), Made);

  // One report: the fault's code once and each frame of the faulting stack
  // once; a second walk from the guard's recovery point would list the
  // host's frames (this test's among them) again.
  const std::string Report = gLogFileContent().substr(LogBefore);
  EXPECT_EQ(gCount(Report, "Handling Exception! Code : C0000005"), 1) << Report;
  std::vector<std::string> Frames;
  for (size_t At = Report.find("CrashLog: "); At != std::string::npos;
       At = Report.find("CrashLog: ", At + 1))
  {
    const std::string Line = Report.substr(At + 10, Report.find('\n', At) - At - 10);
    if (Line.find("Handling Exception!") == std::string::npos)
    {
      Frames.push_back(Line.substr(0, Line.find(':')));
    }
  }
  EXPECT_GE(Frames.size(), 3u) << Report;
  std::vector<std::string> Unique(Frames);
  std::sort(Unique.begin(), Unique.end());
  Unique.erase(std::unique(Unique.begin(), Unique.end()), Unique.end());
  EXPECT_EQ(Unique.size(), Frames.size()) << Report;

  // Another thread gets the entry's lock at once (the hang guard only ends
  // a run that would wait for good).
  std::future<AEffect*> Other = std::async(std::launch::async, [] {
    return gVstPluginMain(&gNoVstHost);
  });
  ASSERT_EQ(Other.wait_for(std::chrono::seconds(120)), std::future_status::ready) << "hung";
  EXPECT_EQ(Other.get(), nullptr);

  // and the next instance is made and closed as ever
  TVstTestHost Next;
  ASSERT_TRUE(Next.Instantiate(&gVstPluginMain)) << Next.LastError();
  EXPECT_EQ(gPluginFactoryInstanceCount(), Made + 1);
  Next.Close();
  EXPECT_EQ(gPluginFactoryInstanceCount(), Made);
  Living.Close();
  EXPECT_EQ(gPluginFactoryInstanceCount(), 0);
}

// -------------------------------------------------------------------------------------------------
// Faults in the recovery paths that a living instance keeps away: each case
// runs first in a process of its own.

namespace {

class TApiStartHookScope
{
public:
  explicit TApiStartHookScope(void (*pHook)()) { gSetPluginApiStartHook(pHook); }
  ~TApiStartHookScope() { gSetPluginApiStartHook(nullptr); }
};

// Instantiates on a thread of its own; an entry that does not answer within
// a minute ends the process: nothing could free the thread.
bool gInstantiateWithHangGuard(TVstTestHost& rHost)
{
  auto pDone = std::make_shared<std::atomic<bool>>(false);
  auto pMade = std::make_shared<bool>(false);
  std::thread Worker([&rHost, pDone, pMade] {
    *pMade = rHost.Instantiate(&gVstPluginMain);
    *pDone = true;
  });
  for (int Waited = 0; Waited < 600 && !*pDone; ++Waited)
  {
    ::Sleep(100);
  }
  if (!*pDone)
  {
    std::fprintf(stderr, "hung: the entry did not answer\n");
    std::fflush(stderr);
    ::TerminateProcess(::GetCurrentProcess(), 3);
  }
  Worker.join();
  return *pMade;
}

std::string gLogSince(size_t Before)
{
  const std::string Log = gReadWindowsPluginLog();
  return Log.size() > Before ? Log.substr(Before) : std::string();
}

} // namespace

TEST(TEntryFaultApiTest, TheOnlyInstanceFaultingTakesTheApiDownAndTheNextStartsItAgain)
{
  gSetCrashReportPublicSymbolsOnly(true);
  ASSERT_EQ(gPluginEntryInstanceCount(), 0) << "the first instance of the process";

  const size_t LogBefore = gReadWindowsPluginLog().size();
  {
    const THookScope Fault(&gWriteThroughNull);
    TVstTestHost Faulting;
    EXPECT_FALSE(gInstantiateWithHangGuard(Faulting));
  }
  EXPECT_EQ(gPluginEntryInstanceCount(), 0);
  EXPECT_EQ(gPluginFactoryInstanceCount(), 0);
  const std::string Report = gLogSince(LogBefore);
  EXPECT_EQ(gCount(Report, "Initializing the API..."), 1) << Report;
  EXPECT_EQ(gCount(Report, "Handling Exception! Code : C0000005"), 1) << Report;
  EXPECT_EQ(gCount(Report, "Finalizing the API..."), 1) << Report;

  const size_t NextBefore = gReadWindowsPluginLog().size();
  TVstTestHost Next;
  ASSERT_TRUE(gInstantiateWithHangGuard(Next)) << Next.LastError();
  EXPECT_EQ(gPluginFactoryInstanceCount(), 1);
  Next.Close();
  EXPECT_EQ(gPluginFactoryInstanceCount(), 0);
  const std::string Again = gLogSince(NextBefore);
  EXPECT_EQ(gCount(Again, "Initializing the API..."), 1) << Again;
  EXPECT_EQ(gCount(Again, "Creating plugin shell instance..."), 1) << Again;
}

TEST(TEntryFaultApiTest, AFaultWhileTheApiStartsRefusesLaterInstancesAtOnce)
{
  gSetCrashReportPublicSymbolsOnly(true);
  ASSERT_EQ(gPluginEntryInstanceCount(), 0) << "the first instance of the process";

  const size_t LogBefore = gReadWindowsPluginLog().size();
  {
    const TApiStartHookScope Fault(&gWriteThroughNull);
    TVstTestHost Faulting;
    EXPECT_FALSE(gInstantiateWithHangGuard(Faulting));
  }
  EXPECT_EQ(gPluginEntryInstanceCount(), 0);
  EXPECT_EQ(gPluginFactoryInstanceCount(), 0);
  const std::string Report = gLogSince(LogBefore);
  EXPECT_EQ(gCount(Report, "Handling Exception! Code : C0000005"), 1) << Report;
  // Half started, the API is neither used nor taken down.
  EXPECT_EQ(gCount(Report, "Finalizing the API..."), 0) << Report;

  for (int Attempt = 0; Attempt < 2; ++Attempt)
  {
    SCOPED_TRACE(Attempt == 0 ? "first attempt" : "second attempt");
    const size_t Before = gReadWindowsPluginLog().size();
    TVstTestHost Later;
    EXPECT_FALSE(gInstantiateWithHangGuard(Later));
    EXPECT_EQ(gPluginEntryInstanceCount(), 0);
    EXPECT_EQ(gPluginFactoryInstanceCount(), 0);
    const std::string Refusal = gLogSince(Before);
    EXPECT_EQ(gCount(Refusal, "The API failed to start after a crash: no new instances"), 1)
      << Refusal;
    EXPECT_EQ(gCount(Refusal, "Initializing the API..."), 0) << Refusal;
    EXPECT_EQ(gCount(Refusal, "Handling Exception!"), 0) << Refusal;
  }
}

// -------------------------------------------------------------------------------------------------

namespace {

struct TMessageBoxSeen
{
  std::wstring mText;
  bool mClosed = false;
};

BOOL CALLBACK gCollectStaticText(HWND Child, LPARAM Parameter)
{
  wchar_t Class[32] = {};
  ::GetClassNameW(Child, Class, 31);
  if (std::wstring(Class) == L"Static")
  {
    wchar_t Text[1024] = {};
    ::GetWindowTextW(Child, Text, 1023);
    reinterpret_cast<std::wstring*>(Parameter)->append(Text);
  }
  return TRUE;
}

// Waits for the system's message box titled Title, reads its text and
// presses its button.
void gAnswerMessageBox(const wchar_t* pTitle, TMessageBoxSeen& rSeen)
{
  for (int Attempt = 0; Attempt < 1200 && !rSeen.mClosed; ++Attempt)
  {
    if (HWND Box = ::FindWindowW(L"#32770", pTitle))
    {
      ::EnumChildWindows(Box, &gCollectStaticText, reinterpret_cast<LPARAM>(&rSeen.mText));
      ::PostMessageW(Box, WM_COMMAND, IDOK, 0);
      rSeen.mClosed = true;
      return;
    }
    ::Sleep(100);
  }
}

std::wstring gWide(const char* pText)
{
  return std::wstring(pText, pText + std::strlen(pText));
}

} // namespace

TEST(TEntryFaultTest, ADllWithoutItsResourcesShowsTheSystemsMessageBoxAndAnswers)
{
  // A copy of the DLL alone in a folder, as a user who moved only the DLL.
  wchar_t Temp[MAX_PATH + 1] = {};
  ::GetTempPathW(MAX_PATH, Temp);
  const std::wstring Folder =
    std::wstring(Temp) + L"MorvexNoResources-" + std::to_wstring(::GetCurrentProcessId());
  ::CreateDirectoryW(Folder.c_str(), nullptr);
  const std::wstring Copy = Folder + L"\\Moved.dll";
  ASSERT_TRUE(::CopyFileW(gWide(MORVEX_PLUGIN_PATH).c_str(), Copy.c_str(), FALSE));

  TMessageBoxSeen Seen;
  std::thread User([&Seen] { gAnswerMessageBox(L"Missing resource files", Seen); });
  TVstTestHost Host;
  EXPECT_FALSE(Host.Load(std::string(Copy.begin(), Copy.end())));
  User.join();
  Host.Unload();

  EXPECT_TRUE(Seen.mClosed) << "no message box";
  EXPECT_NE(Seen.mText.find(L"Failed to locate the resource directory for Morvex2."),
    std::wstring::npos);
  EXPECT_NE(Seen.mText.find(L"make sure you've moved/renamed the accompanying 'Moved.res' "
    L"folder as well."), std::wstring::npos);

  ::DeleteFileW(Copy.c_str());
  ::RemoveDirectoryW(Folder.c_str());
}
