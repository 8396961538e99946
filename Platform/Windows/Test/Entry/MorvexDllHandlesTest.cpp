// What Morvex2.dll leaves in its host: no kernel handle for a host thread
// that ends while it is loaded, whether that thread asked the plug-in for
// texts or not, and no handle of ours, nor heap beyond the runtime's, for
// each load and unload with an editor.

#include "Framework/PluginShell/Source/VstSdkTypes.h"
#include "Platform/Windows/Test/Entry/EditorHostWindows.h"
#include "Platform/Windows/Test/Entry/HandleCountWindows.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <string>

using namespace AVstSdk;

namespace {

std::wstring gPluginPath()
{
  const std::string Narrow = MORVEX_PLUGIN_PATH;
  return std::wstring(Narrow.begin(), Narrow.end());
}

TProcessHandles gHandlesNow()
{
  TProcessHandles Handles;
  std::string Error;
  EXPECT_TRUE(gCountProcessHandles(Handles, Error)) << Error;
  return Handles;
}

// What a host's scanner or worker thread asks for: parameter and program
// texts, by the dispatcher, on a thread the plug-in never registered.
struct TTextQuery
{
  VstInt32 mOpcode;
  VstInt32 mIndex;
  VstIntPtr mValue;
};
const TTextQuery kTextQueries[] = {
  { effGetParamName, 0, 0 },
  { effGetParamName, 17, 0 },
  { effGetParamLabel, 3, 0 },
  { effGetParamDisplay, 0, 0 },
  { effGetParamDisplay, 42, 0 },
  { effGetProgramName, 0, 0 },
  { effGetProgramNameIndexed, 5, -1 },
  { effGetEffectName, 0, 0 },
  { effGetProductString, 0, 0 },
};

struct TAskingThread
{
  AEffect* mpEffect = nullptr;
  bool mAsks = false;
  int mTextsAnswered = 0;
};

DWORD WINAPI gAskingThreadMain(void* pParameter)
{
  TAskingThread& rThread = *static_cast<TAskingThread*>(pParameter);
  if (!rThread.mAsks)
  {
    return 0;
  }
  for (const TTextQuery& Query : kTextQueries)
  {
    char Text[512] = {};
    rThread.mpEffect->dispatcher(rThread.mpEffect, Query.mOpcode, Query.mIndex, Query.mValue,
      Text, 0.0f);
    if (Text[0] != 0)
    {
      ++rThread.mTextsAnswered;
    }
  }
  return 0;
}

// Whether the thread ran to its end: false means hung.
bool gRunThreadToItsEnd(TAskingThread& rThread)
{
  const HANDLE Thread = CreateThread(nullptr, 0, &gAskingThreadMain, &rThread, 0, nullptr);
  if (Thread == nullptr)
  {
    return false;
  }
  const bool Ended = WaitForSingleObject(Thread, 60000) == WAIT_OBJECT_0;
  CloseHandle(Thread);
  return Ended;
}

const int kHandleSlack = 20;
const int kThreadHandleSlack = 5;

} // namespace

TEST(TMorvexDllHandlesTest, EndingHostThreadsLeaveNoHandlesBehind)
{
  ASSERT_EQ(GetModuleHandleW(L"Morvex2.dll"), nullptr) << "nothing else of this process loads it";
  const HMODULE Library = LoadLibraryExW(gPluginPath().c_str(), nullptr,
    LOAD_WITH_ALTERED_SEARCH_PATH);
  ASSERT_NE(Library, nullptr);
  {
    // The instance is made and closed on this thread, as hosts do.
    TVstTestHost Host;
    ASSERT_TRUE(Host.Load(MORVEX_PLUGIN_PATH)) << Host.LastError();
    const TProcessHandles Baseline = gHandlesNow();

    const int kThreads = 500;
    int Asking = 0;
    int TextsAnswered = 0;
    for (int i = 0; i < kThreads; ++i)
    {
      TAskingThread Thread;
      Thread.mpEffect = Host.Effect();
      Thread.mAsks = (i % 2) == 0;
      ASSERT_TRUE(gRunThreadToItsEnd(Thread)) << "thread " << i << " hung";
      Asking += Thread.mAsks ? 1 : 0;
      TextsAnswered += Thread.mTextsAnswered;
    }
    EXPECT_EQ(Asking, kThreads / 2);
    EXPECT_EQ(TextsAnswered, Asking * (int)(sizeof(kTextQueries) / sizeof(kTextQueries[0])));

    const TProcessHandles AfterThreads = gHandlesNow();
    EXPECT_LE(AfterThreads.mAll, Baseline.mAll + kHandleSlack)
      << "after " << kThreads << " threads: " << gHandleChanges(Baseline, AfterThreads);
    EXPECT_LE(AfterThreads.Of(L"Thread"), Baseline.Of(L"Thread") + kThreadHandleSlack)
      << gHandleChanges(Baseline, AfterThreads);

    Host.Unload();
    FreeLibrary(Library);
    ASSERT_EQ(GetModuleHandleW(L"Morvex2.dll"), nullptr);
    const TProcessHandles AfterUnload = gHandlesNow();
    EXPECT_LE(AfterUnload.mAll, Baseline.mAll + kHandleSlack)
      << "after FreeLibrary: " << gHandleChanges(Baseline, AfterUnload);
    EXPECT_LE(AfterUnload.Of(L"Thread"), Baseline.Of(L"Thread") + kThreadHandleSlack)
      << gHandleChanges(Baseline, AfterUnload);
  }
}

TEST(TMorvexDllHandlesTest, LoadAndUnloadWithTheEditorLeavesNothingOfOurs)
{
  // The baseline follows the first cycle: the system's one-off set-ups
  // (the display driver's, the desktop's) come with the first editor.
  const int kCycles = 20;
  ASSERT_EQ(GetModuleHandleW(L"Morvex2.dll"), nullptr) << "nothing else of this process loads it";
  TWindowsEditorHost Editor;
  TProcessHandles Baseline;
  TProcessHandles Previous;
  unsigned long long HeapBaseline = 0;
  for (int Cycle = 0; Cycle <= kCycles; ++Cycle)
  {
    SCOPED_TRACE("cycle " + std::to_string(Cycle));
    ASSERT_TRUE(Editor.Host().Load(MORVEX_PLUGIN_PATH)) << Editor.Host().LastError();
    ASSERT_EQ(Editor.Open(), 1);
    ASSERT_NE(Editor.EditorWindow(), nullptr);
    Editor.Idle(2);
    Editor.Close();
    Editor.Host().Unload();
    ASSERT_EQ(GetModuleHandleW(L"Morvex2.dll"), nullptr);
    gPumpHostMessages(5);
    const TProcessHandles Now = gHandlesNow();
    const unsigned long long HeapBytes = gHeapBytesInUse();
    if (Cycle == 0)
    {
      Baseline = Now;
      HeapBaseline = HeapBytes;
    }
    else if (std::getenv("MORVEX_TEST_HANDLE_TRACE") != nullptr)
    {
      std::printf("cycle %d: %d handles (%d of this thread), %s; %llu heap bytes in use\n",
        Cycle, Now.mAll, Now.mOfThisThread, gHandleChanges(Previous, Now).c_str(), HeapBytes);
    }
    Previous = Now;
  }

  // What the DLL's static winpthreads leaves with each unloading, which no
  // code of ours can give back: its record of the thread that used the DLL
  // (a duplicate of this thread's handle and an event) and the two
  // semaphores of its key table's lock. Nothing of ours makes a semaphore.
  const TProcessHandles AtEnd = gHandlesNow();
  const int RuntimeRecords = AtEnd.mOfThisThread - Baseline.mOfThisThread;
  const int RuntimeSemaphores = AtEnd.Of(L"Semaphore") - Baseline.Of(L"Semaphore");
  EXPECT_LE(RuntimeRecords, kCycles) << gHandleChanges(Baseline, AtEnd);
  EXPECT_LE(RuntimeSemaphores, 2 * kCycles) << gHandleChanges(Baseline, AtEnd);
  EXPECT_LE(AtEnd.Of(L"Thread") - Baseline.Of(L"Thread"), RuntimeRecords)
    << "thread handles of other threads stayed: " << gHandleChanges(Baseline, AtEnd);
  const int Ours = AtEnd.mAll - Baseline.mAll - 2 * RuntimeRecords - RuntimeSemaphores;
  // The runtime's thread record and what it holds of this thread's
  // thread-locals are some 6 KiB a cycle; the C++ runtime's emergency
  // exception pool alone would be 19 KiB.
  const double HeapGrowthPerCycle =
    ((double)gHeapBytesInUse() - (double)HeapBaseline) / kCycles;
  EXPECT_LT(HeapGrowthPerCycle, 12.0 * 1024.0) << "heap bytes a cycle";
  EXPECT_LT(Ours, kCycles / 2) << kCycles << " cycles: " << gHandleChanges(Baseline, AtEnd)
    << ", of which " << RuntimeRecords << " thread records of the runtime";
}
