// A host that calls the parameter and state functions from a thread of its
// own (an automation or test thread, an autosave, a project loader) and
// never sends effIdle. The entry function is linked in, so that the test
// can read the command pools of the instance's storage context; everything
// else goes through the effect record as from a host.

#include "Framework/CoreTypes/Source/CommandPool.h"
#include "Framework/CoreTypes/Source/GlobalStorage.h"
#include "Framework/PluginShell/Source/VstPluginShell.h"
#include "Framework/PluginShell/Test/VstTestHost.h"
#include "Plugin/Entry/Source/PluginEntry.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <thread>
#include <vector>

using namespace AVstSdk;

namespace {

const int kNumberOfParameters = 210;
const int kRounds = 200;

struct TPoolCounts
{
  int mLiveCommands;
  int64_t mLiveBytes;
};

TPoolCounts gPoolCounts(AEffect* pEffect)
{
  TVstPluginShell* pShell =
    static_cast<TVstPluginShell*>(static_cast<AudioEffect*>(pEffect->object));
  const TGlobalStorage::TContextSwitch Switch(pShell->GlobalContextId());
  const TCommandPoolGlobals* pGlobals = TCommandPoolGlobals::SCommandPoolGlobals();
  return { pGlobals->LiveAllocations(), pGlobals->LiveBytes() };
}

// Rounds of (get the bank chunk, set all 210 parameters, set the bank back)
// on another thread than the one that opened the instance; the largest
// pool counts after each round, and the parameter values the thread reads
// back after a last pass of settings (made after AfterRounds returned).
struct TWorkerRun
{
  TPoolCounts mMaxAfterTenRounds = { 0, 0 };
  TPoolCounts mMax = { 0, 0 };
  std::vector<float> mReadBack;
  std::vector<char> mLastBank;
  bool mChunkKept = true;
};

TWorkerRun gRunWorker(TVstTestHost& Host, int Rounds,
  const std::function<void()>& AfterRounds = std::function<void()>())
{
  TWorkerRun Run;
  std::thread Worker([&]
  {
    uint32_t Random = 20;
    const auto Next = [&Random]()
    {
      Random = Random * 1664525u + 1013904223u;
      return (float)((Random >> 8) & 0xFFFF) / 65535.0f;
    };
    for (int Round = 0; Round < Rounds; ++Round)
    {
      const std::vector<char> Bank = Host.GetChunk(false);
      for (int i = 0; i < kNumberOfParameters; ++i)
      {
        Host.SetParameter(i, Next());
      }
      Host.SetChunk(Bank, false);
      if (Round == 0)
      {
        Run.mChunkKept = (Host.GetChunk(false) == Bank);
      }

      const TPoolCounts Counts = gPoolCounts(Host.Effect());
      Run.mMax.mLiveCommands = std::max(Run.mMax.mLiveCommands, Counts.mLiveCommands);
      Run.mMax.mLiveBytes = std::max(Run.mMax.mLiveBytes, Counts.mLiveBytes);
      if (Round == 9)
      {
        Run.mMaxAfterTenRounds = Run.mMax;
      }
    }
    if (AfterRounds)
    {
      AfterRounds();
    }
    for (int i = 0; i < kNumberOfParameters; ++i)
    {
      Host.SetParameter(i, Next());
    }
    for (int i = 0; i < kNumberOfParameters; ++i)
    {
      Run.mReadBack.push_back(Host.GetParameter(i));
    }
    Run.mLastBank = Host.GetChunk(false);
  });
  Worker.join();
  return Run;
}

} // namespace

TEST(TWorkerThreadHostTest, CallsFromAnotherThreadWithoutIdleKeepTheCommandPoolsBounded)
{
  TVstTestHost Host;
  ASSERT_TRUE(Host.Instantiate(&gVstPluginMain)) << Host.LastError();
  Host.Start(44100.0f, 512);
  const TPoolCounts Before = gPoolCounts(Host.Effect());
  // Every observer registration (the editor's views have many) keeps its
  // last two notifications to merge changes into; one round and one
  // delivery fill those, and from then on nothing may pile up.
  gRunWorker(Host, 1);
  Host.Dispatch(effGetProgram);
  const TPoolCounts Settled = gPoolCounts(Host.Effect());

  const TWorkerRun Run = gRunWorker(Host, kRounds);

  std::printf("[ Worker ] commands live at most %d (%lld bytes), after ten rounds %d, before %d\n",
    Run.mMax.mLiveCommands, (long long)Run.mMax.mLiveBytes, Run.mMaxAfterTenRounds.mLiveCommands,
    Before.mLiveCommands);

  // What waits for the GUI thread stands for the latest change of each
  // observed value: ten rounds leave as much as two hundred.
  EXPECT_TRUE(Run.mChunkKept) << "setting a bank chunk and getting it back changed it";
  EXPECT_LE(Run.mMax.mLiveCommands, 2048);
  EXPECT_LE(Run.mMax.mLiveBytes, 256 * 1024);
  EXPECT_LE(Run.mMax.mLiveCommands, Run.mMaxAfterTenRounds.mLiveCommands + 16);

  // One call on the opening thread delivers what is pending.
  Host.Dispatch(effGetProgram);
  const TPoolCounts After = gPoolCounts(Host.Effect());
  EXPECT_LE(After.mLiveCommands, Settled.mLiveCommands + 64)
    << "before " << Before.mLiveCommands << ", settled " << Settled.mLiveCommands
    << ", at most " << Run.mMax.mLiveCommands;

  for (int i = 0; i < kNumberOfParameters; ++i)
  {
    EXPECT_EQ(Host.GetParameter(i), Run.mReadBack[(size_t)i]) << "parameter " << i;
  }
  EXPECT_EQ(Host.GetChunk(false), Run.mLastBank);

  Host.Stop();
}

TEST(TWorkerThreadHostTest, CallsFromAnotherThreadWhileTheAudioThreadRunsStayBounded)
{
  TVstTestHost Host;
  ASSERT_TRUE(Host.Instantiate(&gVstPluginMain)) << Host.LastError();
  Host.SetUseAudioThread(false);
  Host.Start(44100.0f, 256);
  Host.SetTransport(120.0, 0.0, true);

  std::atomic<bool> WorkerDone(false);
  TVstAudioBuffers Buffers(2, 2, 256);
  // The host's audio calls run on the calling thread: this one is ours.
  std::thread Audio([&]
  {
    for (int Block = 0; !WorkerDone; ++Block)
    {
      const uint8_t Note = (uint8_t)(1 + Block % 4);
      Host.SendMidi({ TVstTestHost::SMidiEvent(0, 0x90, Note, 100),
        TVstTestHost::SMidiEvent(128, 0x80, Note, 0) });
      Host.ProcessReplacing(Buffers);
      std::this_thread::yield();
    }
  });

  // The audio thread's scene changes stop before the last settings.
  const TWorkerRun Run = gRunWorker(Host, 50, [&]
  {
    WorkerDone = true;
    Audio.join();
  });

  EXPECT_LE(Run.mMax.mLiveCommands, 2048);
  EXPECT_LE(Run.mMax.mLiveBytes, 256 * 1024);

  Host.Dispatch(effGetProgram);
  for (int i = 0; i < kNumberOfParameters; ++i)
  {
    EXPECT_EQ(Host.GetParameter(i), Run.mReadBack[(size_t)i]) << "parameter " << i;
  }

  Host.Stop();
}
