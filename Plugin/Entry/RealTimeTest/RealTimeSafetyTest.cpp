// The built plug-in under a host's full load while every allocation and
// every lock its audio calls make is counted: after the first block the
// audio thread must neither touch the heap nor wait for another thread.

#include "Plugin/Entry/RealTimeTest/AudioThreadProbe.h"
#include "Plugin/Entry/RealTimeTest/HostWindow.h"

#include "Framework/PluginShell/Test/VstTestHost.h"
#include "Plugin/Entry/Test/NoteEventRecord.h"
#include "Plugin/Entry/Test/PluginTestHome.h"
#include "Plugin/Entry/Test/ProgramChunkEditor.h"

#include <gtest/gtest.h>

#include <dlfcn.h>
#include <stdlib.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

using namespace AVstSdk;

// The address sanitizer's own bookkeeping made while the instrumented
// plug-in library loads is never freed; nothing of ours allocates there.
// fontconfig keeps its configuration and cache for the life of the process.
extern "C" const char* __lsan_default_suppressions()
{
  return "leak:dl-init.c\nleak:libfontconfig.so\n";
}

namespace {

const int kNumberOfEffects = 10;
const int kNumberOfProgramsUsed = 4;
const int kNumberOfScenesUsed = 4;
const int kFirstEffectHostIndex = 10;
const int kEffectSlots = 20;
const int kWeightOffset = 0;
const int kVolumeOffset = 3;
const int kNumberOfParameters = 210;
const int kMaximumBlockSize = 512;
const float kSampleRate = 44100.0f;

std::string gTempRoot;
PluginEntryProc gPluginMain = nullptr;
// The display the test was started with, before the private home hid it.
const std::string gHostDisplayName = std::getenv("DISPLAY") ? std::getenv("DISPLAY") : "";

// A private home for what the plug-in writes, no display, the allocator
// and lock hooks in place and the plug-in loaded for the whole run.
class TRealTimeEnvironment : public ::testing::Environment
{
public:
  void SetUp() override
  {
    ASSERT_TRUE(TAudioThreadProbe::SInstall());

    gTempRoot = gMakePrivatePluginHome("/tmp/morvex-realtime-test-");
    ASSERT_FALSE(gTempRoot.empty());

    mpLibrary = dlopen(MORVEX_PLUGIN_PATH, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(mpLibrary, nullptr) << dlerror();
    gPluginMain = reinterpret_cast<PluginEntryProc>(dlsym(mpLibrary, "VSTPluginMain"));
    ASSERT_NE(gPluginMain, nullptr);
  }

  void TearDown() override
  {
    // The library stays loaded until the process ends, as in a host.
    std::error_code Error;
    std::filesystem::remove_all(gTempRoot, Error);
  }

private:
  void* mpLibrary = nullptr;
};

const ::testing::Environment* const gpEnvironment =
  ::testing::AddGlobalTestEnvironment(new TRealTimeEnvironment);

// The host's answers to the plug-in's callbacks are the host's business:
// the test host records every callback (which allocates), a real host may
// do as it likes. Only the plug-in's own work is counted.
audioMasterCallback gHostCallback = nullptr;

VstIntPtr VSTCALLBACK gUncountedHostCallback(AEffect* pEffect, VstInt32 Opcode, VstInt32 Index,
  VstIntPtr Value, void* pPtr, float Opt)
{
  const TAudioThreadProbe::TIgnoreScope Ignore;
  return gHostCallback(pEffect, Opcode, Index, Value, pPtr, Opt);
}

AEffect* VSTCALLBACK gProbedEntry(audioMasterCallback HostCallback)
{
  gHostCallback = HostCallback;
  return gPluginMain(&gUncountedHostCallback);
}

// Keeps the compiler from dropping a heap call whose result is unused.
void* volatile gSink = nullptr;

std::string gDescribe(const TAudioThreadProbe::TCounts& Counts)
{
  char Text[256];
  std::snprintf(Text, sizeof(Text),
    "allocations %llu, releases %llu, new %llu, delete %llu, lock calls %llu, "
    "blocking waits %llu",
    (unsigned long long)Counts.mAllocations, (unsigned long long)Counts.mReleases,
    (unsigned long long)Counts.mNews, (unsigned long long)Counts.mDeletes,
    (unsigned long long)Counts.mLockCalls, (unsigned long long)Counts.mBlockingWaits);
  return Text;
}

// -------------------------------------------------------------------------------------------------
// The host's load: what the audio thread plays, block by block

struct TBlock
{
  int mFrames = 0;
  // Host time at the block's start.
  double mTempo = 120.0;
  double mPpqPosition = 0.0;
  double mSamplePosition = 0.0;
  bool mPlaying = true;
  std::vector<VstMidiEvent> mMidi;
  // The VstEvents record for mMidi, built before the audio starts.
  std::vector<VstIntPtr> mEventStorage;
};

VstMidiEvent gMidi(int Delta, int Status, int Data1, int Data2)
{
  return TVstTestHost::SMidiEvent(Delta, (uint8_t)Status, (uint8_t)Data1, (uint8_t)Data2);
}

void gBuildEventRecord(TBlock& rBlock)
{
  const size_t Slots = std::max<size_t>(2, rBlock.mMidi.size());
  const size_t Bytes = offsetof(VstEvents, events) + Slots * sizeof(VstEvent*);
  rBlock.mEventStorage.assign((Bytes + sizeof(VstIntPtr) - 1) / sizeof(VstIntPtr), 0);
  VstEvents* pRecord = reinterpret_cast<VstEvents*>(rBlock.mEventStorage.data());
  pRecord->numEvents = (VstInt32)rBlock.mMidi.size();
  for (size_t i = 0; i < rBlock.mMidi.size(); ++i)
  {
    pRecord->events[i] = reinterpret_cast<VstEvent*>(&rBlock.mMidi[i]);
  }
}

// 2000 blocks of 128 and 256 frames with odd sizes between them (one longer
// than the maximum block), scene notes with their releases, program
// changes, an all-sound-off, two tempo changes, two transport jumps and a
// stop and restart of the transport.
std::vector<TBlock> gBuildPlan()
{
  const int kOddSizes[] = { 1, 7, 33, 100, 333, 511, kMaximumBlockSize, 700 };

  std::vector<TBlock> Plan;
  double Tempo = 120.0;
  double Ppq = 0.0;
  double Samples = 0.0;
  bool Playing = true;
  int HeldNote = -1;
  int NoteOffBlock = -1;

  for (int i = 0; i < 2000; ++i)
  {
    TBlock Block;
    Block.mFrames = (i % 97 == 50) ? kOddSizes[(i / 97) % 8] : ((i % 3 == 0) ? 256 : 128);

    if (i == 700)
    {
      Tempo = 93.5;
    }
    if (i == 1400)
    {
      Tempo = 174.0;
    }
    if (i == 1000)
    {
      Ppq = 61.75; // jump forward
    }
    if (i == 1600)
    {
      Ppq = 2.0; // and back
    }
    if (i == 1800)
    {
      Playing = false;
    }
    if (i == 1850)
    {
      Playing = true;
      Ppq = 0.0;
    }

    Block.mTempo = Tempo;
    Block.mPpqPosition = Ppq;
    Block.mSamplePosition = Samples;
    Block.mPlaying = Playing;

    const int Delta = (i * 37) % std::max(1, Block.mFrames);
    if (i == NoteOffBlock && HeldNote >= 0)
    {
      // Every other release as a note-on with velocity 0.
      Block.mMidi.push_back((i % 2) ? gMidi(0, 0x80, HeldNote, 0) : gMidi(0, 0x90, HeldNote, 0));
      HeldNote = -1;
    }
    if (i % 9 == 4 && HeldNote < 0)
    {
      HeldNote = (i / 9) % kNumberOfScenesUsed;
      Block.mMidi.push_back(gMidi(Delta, 0x90, HeldNote, 100));
      NoteOffBlock = i + 3 + (i % 4);
    }
    if (i % 41 == 20)
    {
      Block.mMidi.push_back(gMidi(Delta, 0xC0, (i / 41) % kNumberOfProgramsUsed, 0));
    }
    if (i == 1234)
    {
      Block.mMidi.push_back(gMidi(Delta, 0xB0, 120, 0));
    }
    gBuildEventRecord(Block);
    Plan.push_back(std::move(Block));

    Samples += Plan.back().mFrames;
    if (Playing)
    {
      Ppq += Plan.back().mFrames * Tempo / 60.0 / kSampleRate;
    }
  }
  return Plan;
}

// Steps for effect Sequence (1 to 10) in Scene: a trigger, a few holds,
// then rest, shifted per effect and scene so that effects overlap.
std::string gSteps(int Scene, int Sequence)
{
  std::string Steps(64, '-');
  for (int Step = 0; Step < 64; ++Step)
  {
    const int Phase = (Step + 3 * Sequence + 5 * Scene) % 8;
    Steps[(size_t)Step] = (Phase == 0) ? '*' : ((Phase < 3) ? '+' : '-');
  }
  return Steps;
}

// Programs 0 to 3: every effect triggering in scenes 0 to 3, the
// Randomizer picking among all ten, and the trigger modes host, gate,
// latch and host with scene changes quantised to the beat.
void gSetUpPrograms(TVstTestHost& rHost)
{
  for (int Program = 0; Program < kNumberOfProgramsUsed; ++Program)
  {
    rHost.Dispatch(effSetProgram, 0, Program);
    TProgramChunkEditor Editor(rHost.GetChunk(true));
    Editor.ClearAllSequences();
    const int Modes[kNumberOfProgramsUsed] = { 0, 1, 2, 0 };
    Editor.SetProgramValue("TriggerMode", std::to_string(Modes[Program]));
    Editor.SetProgramValue("QuantizeFactor", (Program == 3) ? "1" : "0");
    for (int Scene = 0; Scene < kNumberOfScenesUsed; ++Scene)
    {
      const char* const StepsPerBeat[kNumberOfScenesUsed] = { "4", "2", "8", "3" };
      Editor.SetSequencerValue(Scene, "NumStepsPerBeat", StepsPerBeat[Scene]);
      Editor.SetSequencerValue(Scene, "NumBeats", "4");
      Editor.SetSequencerValue(Scene, "LoopEnabled", "true");
      Editor.SetSequence(Scene, 0, (Scene % 2) ? "*+-*+-*+" + std::string(56, '-') :
        std::string("*---*---") + std::string(56, '+'));
      for (int Effect = 1; Effect <= kNumberOfEffects; ++Effect)
      {
        Editor.SetSequence(Scene, Effect, gSteps(Scene, Effect));
        const int First = kFirstEffectHostIndex + (Effect - 1) * kEffectSlots;
        Editor.SetParameter(Scene, First + kWeightOffset, 0.3f + 0.05f * (float)Effect);
        Editor.SetParameter(Scene, First + kVolumeOffset, 0.8f);
      }
    }
    ASSERT_EQ(rHost.SetChunk(Editor.Chunk(), true), 0);
  }
  rHost.Dispatch(effSetProgram, 0, 0);
}

// -------------------------------------------------------------------------------------------------

TEST(TAudioThreadProbeTest, CountsHeapAndLocksOfTheMarkedThreadOnly)
{
  TAudioThreadProbe::SReset();
  TAudioThreadProbe::SArm();

  // Unmarked: nothing counts.
  gSink = std::malloc(32);
  std::free(gSink);
  EXPECT_EQ(TAudioThreadProbe::SCounts().Heap(), 0u);

  std::mutex Mutex;
  {
    const TAudioThreadProbe::TAudioThreadScope Audio;
    gSink = std::malloc(32);
    std::free(gSink);
    gSink = new int[4];
    delete[] static_cast<int*>(gSink);
    Mutex.lock();
    Mutex.unlock();
    {
      // The host's share of a call is not the plug-in's.
      const TAudioThreadProbe::TIgnoreScope Ignore;
      gSink = std::malloc(16);
      std::free(gSink);
    }
  }
  TAudioThreadProbe::TCounts Counts = TAudioThreadProbe::SCounts();
  // new[] allocates through malloc and is seen twice.
  EXPECT_EQ(Counts.mAllocations, 2u) << gDescribe(Counts);
  EXPECT_EQ(Counts.mReleases, 2u) << gDescribe(Counts);
  EXPECT_EQ(Counts.mNews, 1u) << gDescribe(Counts);
  EXPECT_EQ(Counts.mDeletes, 1u) << gDescribe(Counts);
  EXPECT_EQ(Counts.mLockCalls, 1u) << gDescribe(Counts);
  EXPECT_EQ(Counts.mBlockingWaits, 0u) << gDescribe(Counts);

  // A lock another thread holds is a wait. The holder lets go only once the
  // wait is seen, so that a slow start of this thread cannot find it free.
  TAudioThreadProbe::SReset();
  std::atomic<bool> Held(false);
  std::thread Holder([&]
  {
    Mutex.lock();
    Held = true;
    const auto GiveUp = std::chrono::steady_clock::now() + std::chrono::minutes(1);
    while (TAudioThreadProbe::SCounts().mBlockingWaits == 0 &&
      std::chrono::steady_clock::now() < GiveUp)
    {
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    Mutex.unlock();
  });
  while (!Held)
  {
    std::this_thread::yield();
  }
  {
    const TAudioThreadProbe::TAudioThreadScope Audio;
    Mutex.lock();
    Mutex.unlock();
  }
  Holder.join();
  Counts = TAudioThreadProbe::SCounts();
  EXPECT_EQ(Counts.mLockCalls, 1u) << gDescribe(Counts);
  EXPECT_EQ(Counts.mBlockingWaits, 1u) << gDescribe(Counts);

  // Disarmed: nothing counts.
  TAudioThreadProbe::SDisarm();
  TAudioThreadProbe::SReset();
  {
    const TAudioThreadProbe::TAudioThreadScope Audio;
    gSink = std::malloc(32);
    std::free(gSink);
  }
  EXPECT_EQ(TAudioThreadProbe::SCounts().Heap(), 0u);
}

TEST(TAudioThreadProbeTest, SeesTheCallsOfTheLoadedPlugin)
{
  TVstTestHost Host;
  ASSERT_TRUE(Host.Instantiate(&gProbedEntry)) << Host.LastError();
  Host.SetUseAudioThread(false);
  Host.Start(kSampleRate, kMaximumBlockSize);

  // Handing out a chunk builds its XML on the heap; a program selection
  // notifies the observers of the active program under their lock.
  TAudioThreadProbe::SReset();
  TAudioThreadProbe::SArm();
  {
    const TAudioThreadProbe::TAudioThreadScope Audio;
    void* pChunk = nullptr;
    Host.Effect()->dispatcher(Host.Effect(), effGetChunk, 1, 0, &pChunk, 0.0f);
    Host.Effect()->dispatcher(Host.Effect(), effSetProgram, 0, 1, nullptr, 0.0f);
  }
  TAudioThreadProbe::SDisarm();
  const TAudioThreadProbe::TCounts Counts = TAudioThreadProbe::SCounts();
  EXPECT_GT(Counts.mAllocations, 0u) << gDescribe(Counts);
  EXPECT_GT(Counts.mReleases, 0u) << gDescribe(Counts);
  EXPECT_GT(Counts.mNews, 0u) << gDescribe(Counts);
  EXPECT_GT(Counts.mLockCalls, 0u) << gDescribe(Counts);

  Host.Stop();
}

// The plug-in plays with every effect switching on and off, while MIDI
// switches scenes and programs, another thread automates every parameter,
// the GUI thread selects programs, loads program chunks and idles, and the
// host's tempo and transport change. Only the very first block may allocate.
// The host's full load on one instance; with a parent window the editor is
// open in it all the while and idled by the GUI thread.
void gRunUnderFullLoad(void* pEditorParent)
{
  TVstTestHost Host;
  ASSERT_TRUE(Host.Instantiate(&gProbedEntry)) << Host.LastError();
  // The audio thread below is ours; the dispatcher runs on this (GUI) thread.
  Host.SetUseAudioThread(false);
  Host.Start(kSampleRate, kMaximumBlockSize);
  ASSERT_NO_FATAL_FAILURE(gSetUpPrograms(Host));
  if (pEditorParent)
  {
    ASSERT_EQ(Host.Dispatch(effEditOpen, 0, 0, pEditorParent), 1);
  }

  std::vector<TBlock> Plan = gBuildPlan();
  TVstAudioBuffers Buffers(2, 2, 1024);
  for (int Channel = 0; Channel < 2; ++Channel)
  {
    for (int i = 0; i < 1024; ++i)
    {
      Buffers.Input(Channel)[(size_t)i] =
        0.5f * std::sin(0.031f * (float)i * (float)(Channel + 1)) + 0.1f * (float)((i % 17) - 8) / 8.0f;
    }
  }

  AEffect* pEffect = Host.Effect();
  VstTimeInfo& rTime = Host.TimeInfo();
  Host.SetTransport(120.0, 0.0, true);
  Host.SetAdvanceTransport(false);

  TAudioThreadProbe::SReset();
  TAudioThreadProbe::SDisarm();

  std::atomic<bool> AudioDone(false);
  std::atomic<int> BlocksDone(0);
  bool OutputFinite = true;
  double OutputEnergy = 0.0;

  // The GUI thread's share comes with the blocks, whatever the machine's
  // load: a block waits (outside the plug-in's calls, as a sound card's
  // pause between blocks) until the selections, editor frames and the load
  // due by then have been made.
  const int kBlocksPerSelection = 40;
  const int kBlocksPerEditorFrame = 400;
  const int kLoadAfterBlock = 1700;
  const int kLoadStartedBy = 1750;
  std::atomic<int> Selections(0);
  std::atomic<int> EditorFrames(0);
  std::atomic<bool> LoadStarted(false);
  std::atomic<bool> Hung(false);
  auto GuiShareDone = [&](int Block) {
    return Selections.load() >= Block / kBlocksPerSelection &&
      (!pEditorParent || EditorFrames.load() >= Block / kBlocksPerEditorFrame) &&
      (Block < kLoadStartedBy || LoadStarted.load());
  };

  std::thread Audio([&]
  {
    for (size_t i = 0; i < Plan.size(); ++i)
    {
      const auto GiveUp = std::chrono::steady_clock::now() + std::chrono::minutes(2);
      while (!GuiShareDone((int)i) && !Hung.load())
      {
        if (std::chrono::steady_clock::now() > GiveUp)
        {
          Hung = true;
        }
        std::this_thread::sleep_for(std::chrono::microseconds(100));
      }
      TBlock& rBlock = Plan[i];
      rTime.tempo = rBlock.mTempo;
      rTime.ppqPos = rBlock.mPpqPosition;
      rTime.samplePos = rBlock.mSamplePosition;
      if (rBlock.mPlaying)
      {
        rTime.flags |= kVstTransportPlaying;
      }
      else
      {
        rTime.flags &= ~kVstTransportPlaying;
      }
      {
        const TAudioThreadProbe::TAudioThreadScope AudioThread;
        if (!rBlock.mMidi.empty())
        {
          pEffect->dispatcher(pEffect, effProcessEvents, 0, 0, rBlock.mEventStorage.data(), 0.0f);
        }
        pEffect->processReplacing(pEffect, Buffers.Inputs(), Buffers.Outputs(), rBlock.mFrames);
      }
      if (i == 0)
      {
        // Everything after the first block counts.
        TAudioThreadProbe::SArm();
      }
      for (int Channel = 0; Channel < 2; ++Channel)
      {
        const float* pOut = Buffers.OutputPointer(Channel);
        for (int f = 0; f < rBlock.mFrames; ++f)
        {
          OutputFinite = OutputFinite && std::isfinite(pOut[f]);
          OutputEnergy += (double)pOut[f] * (double)pOut[f];
        }
      }
      BlocksDone = (int)i + 1;
      // Blocks come at intervals, as from a sound card, so that the other
      // threads act between and during them.
      std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    TAudioThreadProbe::SDisarm();
    AudioDone = true;
  });

  std::thread Automation([&]
  {
    uint32_t Random = 12345;
    while (!AudioDone)
    {
      Random = Random * 1664525u + 1013904223u;
      const int Index = (int)((Random >> 8) % kNumberOfParameters);
      const float Value = (float)((Random >> 4) & 0xFFFF) / 65535.0f;
      Host.SetParameter(Index, Value);
      std::this_thread::yield();
    }
  });

  // The GUI thread: idles like a host, now and then selects a program and
  // late in the run loads a program chunk (the blocks meanwhile pass
  // through).
  const std::vector<char> ProgramChunk = Host.GetChunk(true);
  int NextProgram = 1;
  int Iteration = 0;
  std::chrono::steady_clock::time_point NextEditorIdle = std::chrono::steady_clock::now();
  int Loads = 0;
  while (!AudioDone)
  {
    Host.Dispatch(effIdle);
    // The editor idles at 60 Hz, as hosts call it.
    if (pEditorParent && std::chrono::steady_clock::now() >= NextEditorIdle)
    {
      NextEditorIdle = std::chrono::steady_clock::now() + std::chrono::microseconds(16667);
      Host.Dispatch(effEditIdle);
      ++EditorFrames;
    }
    if (++Iteration % 7 == 0 && BlocksDone > 0)
    {
      Host.Dispatch(effSetProgram, 0, NextProgram);
      NextProgram = (NextProgram + 1) % kNumberOfProgramsUsed;
      ++Selections;
    }
    if (BlocksDone > kLoadAfterBlock && Loads == 0)
    {
      LoadStarted = true;
      EXPECT_EQ(Host.SetChunk(ProgramChunk, true), 0);
      ++Loads;
    }
    std::this_thread::sleep_for(std::chrono::microseconds(500));
  }

  Audio.join();
  Automation.join();
  Host.Dispatch(effIdle);

  const TAudioThreadProbe::TCounts Counts = TAudioThreadProbe::SCounts();
  std::printf("[ RealTime ] %d blocks, %d GUI program selections, %d loads: %s\n",
    (int)Plan.size(), Selections.load(), Loads, gDescribe(Counts).c_str());

  EXPECT_FALSE(Hung.load()) << "hung: the GUI thread stopped";
  // The load went on while blocks ran, as did the selections.
  EXPECT_EQ(Loads, 1);
  // Frames of the open editor take the GUI thread's time from the
  // selections: there, frames during the blocks are what counts.
  if (pEditorParent)
  {
    EXPECT_GE(EditorFrames.load(), 3);
  }
  else
  {
    EXPECT_GT(Selections.load(), 20);
  }
  EXPECT_TRUE(OutputFinite);
  EXPECT_GT(OutputEnergy, 0.0);
  EXPECT_EQ(Counts.Heap(), 0u) << gDescribe(Counts);
  EXPECT_EQ(Counts.mBlockingWaits, 0u) << gDescribe(Counts);

  if (pEditorParent)
  {
    Host.Dispatch(effEditClose);
  }
  Host.Stop();
}

TEST(TMorvexRealTimeSafetyTest, AudioThreadNeitherAllocatesNorWaitsAfterTheFirstBlock)
{
  gRunUnderFullLoad(nullptr);
}

// The same with the editor open in a window of the host's, on the display
// of tools/xvfb-run-test (skipped without one).
TEST(TMorvexRealTimeSafetyTest, AudioThreadStaysFreeWithTheEditorOpen)
{
  if (gHostDisplayName.empty() || !std::getenv("MORVEX_TEST_X_DEPTH"))
  {
    GTEST_SKIP() << "no X server of the test's own";
  }
  setenv("DISPLAY", gHostDisplayName.c_str(), 1);
  {
    const THostWindow Parent(gHostDisplayName, 962, 595);
    ASSERT_NE(Parent.Id(), 0u);
    gRunUnderFullLoad((void*)(uintptr_t)Parent.Id());
  }
  setenv("DISPLAY", gDisplayNamingNoServer().c_str(), 1);
}

// A host thread of its own (not the one that opened the instance) gets and
// sets the bank chunk and all parameters, round after round, and nobody
// sends effIdle, while the audio thread switches scenes by MIDI: what waits
// for the GUI thread must neither grow the audio thread's pool nor make it
// wait.
TEST(TMorvexRealTimeSafetyTest, HostThreadChunksWithoutIdleLeaveTheAudioThreadAlone)
{
  TVstTestHost Host;
  ASSERT_TRUE(Host.Instantiate(&gProbedEntry)) << Host.LastError();
  Host.SetUseAudioThread(false);
  Host.Start(kSampleRate, kMaximumBlockSize);
  Host.SetTransport(120.0, 0.0, true);
  Host.SetAdvanceTransport(false);

  TVstAudioBuffers Buffers(2, 2, kMaximumBlockSize);
  AEffect* pEffect = Host.Effect();

  TAudioThreadProbe::SReset();
  TAudioThreadProbe::SDisarm();

  std::atomic<bool> HostDone(false);
  std::atomic<int> Blocks(0);
  std::thread Audio([&]
  {
    while (!HostDone)
    {
      const int Block = Blocks;
      TNoteEventRecord Record((uint8_t)(1 + Block % 4), 64);
      {
        const TAudioThreadProbe::TAudioThreadScope AudioThread;
        pEffect->dispatcher(pEffect, effProcessEvents, 0, 0, Record.Events(), 0.0f);
        pEffect->processReplacing(pEffect, Buffers.Inputs(), Buffers.Outputs(), kMaximumBlockSize);
      }
      if (Block == 0)
      {
        TAudioThreadProbe::SArm();
      }
      Blocks = Block + 1;
      std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    TAudioThreadProbe::SDisarm();
  });

  int Rounds = 0;
  std::thread Worker([&]
  {
    uint32_t Random = 4711;
    while (Blocks < 1 || Rounds < 30)
    {
      const std::vector<char> Bank = Host.GetChunk(false);
      for (int i = 0; i < kNumberOfParameters; ++i)
      {
        Random = Random * 1664525u + 1013904223u;
        Host.SetParameter(i, (float)((Random >> 8) & 0xFFFF) / 65535.0f);
      }
      Host.SetChunk(Bank, false);
      ++Rounds;
    }
  });
  Worker.join();
  // Blocks go on a while after the last round.
  const int BlocksAfterWork = Blocks + 200;
  while (Blocks < BlocksAfterWork)
  {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  HostDone = true;
  Audio.join();

  const TAudioThreadProbe::TCounts Counts = TAudioThreadProbe::SCounts();
  std::printf("[ RealTime ] %d blocks beside %d chunk rounds of another thread: %s\n",
    Blocks.load(), Rounds, gDescribe(Counts).c_str());
  EXPECT_EQ(Counts.Heap(), 0u) << gDescribe(Counts);
  EXPECT_EQ(Counts.mBlockingWaits, 0u) << gDescribe(Counts);

  Host.Stop();
}

// The pattern plays while the host suspends and resumes the instance, then
// sets another rate and block size while it runs: the clean start of the
// resume allocates nothing, the new set-up allocates in the first block
// after it only, and no block waits.
TEST(TMorvexRealTimeSafetyTest, AResumeAndASetUpWhileRunningAllocateOnlyWhereTheSetUpChanged)
{
  TVstTestHost Host;
  ASSERT_TRUE(Host.Instantiate(&gProbedEntry)) << Host.LastError();
  Host.SetUseAudioThread(false);
  Host.Start(kSampleRate, kMaximumBlockSize);
  ASSERT_NO_FATAL_FAILURE(gSetUpPrograms(Host));
  Host.SetTransport(120.0, 0.0, true);
  Host.SetAdvanceTransport(true);

  TVstAudioBuffers Buffers(2, 2, 2 * kMaximumBlockSize);
  Buffers.FillInputsWithTestSignal();
  AEffect* pEffect = Host.Effect();
  auto Play = [&](int Blocks, int Frames)
  {
    for (int i = 0; i < Blocks; ++i)
    {
      {
        const TAudioThreadProbe::TAudioThreadScope AudioThread;
        pEffect->processReplacing(pEffect, Buffers.Inputs(), Buffers.Outputs(), Frames);
      }
      Host.Dispatch(effIdle);
    }
  };
  auto Expect = [&](const char* pWhat, bool Allocates)
  {
    const TAudioThreadProbe::TCounts Counts = TAudioThreadProbe::SCounts();
    std::printf("[ RealTime ] %s: %s\n", pWhat, gDescribe(Counts).c_str());
    if (Allocates)
    {
      EXPECT_GT(Counts.Heap(), 0u) << pWhat << ": " << gDescribe(Counts);
    }
    else
    {
      EXPECT_EQ(Counts.Heap(), 0u) << pWhat << ": " << gDescribe(Counts);
    }
    EXPECT_EQ(Counts.mBlockingWaits, 0u) << pWhat << ": " << gDescribe(Counts);
    TAudioThreadProbe::SReset();
  };

  TAudioThreadProbe::SReset();
  TAudioThreadProbe::SDisarm();
  Play(1, kMaximumBlockSize);
  TAudioThreadProbe::SArm();
  Play(200, kMaximumBlockSize);
  Expect("playing", false);

  Host.Dispatch(effMainsChanged, 0, 0);
  Host.Dispatch(effMainsChanged, 0, 1);
  Play(200, kMaximumBlockSize);
  Expect("after a resume", false);

  Host.Dispatch(effSetSampleRate, 0, 0, nullptr, 96000.0f);
  Host.Dispatch(effSetBlockSize, 0, 2 * kMaximumBlockSize);
  Play(1, 2 * kMaximumBlockSize);
  Expect("the first block at the new rate and block size", true);
  Play(200, 2 * kMaximumBlockSize);
  Expect("the blocks after it", false);
  TAudioThreadProbe::SDisarm();

  Host.Stop();
}

// A host's block size and sample rate are hints: absurd ones (a block of 2^30
// frames, a rate of 10^12 Hz or not a number) must not make the plug-in ask
// for more memory than the largest size it supports needs, and it goes on
// processing: a Gate-mode note starts the Modulator at volume 0, which
// silences the signal.
TEST(TMorvexRealTimeSafetyTest, AbsurdBlockSizesAndRatesKeepMemoryBoundedAndAudioRunning)
{
  const int kModulatorSequence = 1;
  const int kModulatorVolume = 13;
  const int kScene = 5;
  // A 15 s recording buffer at the highest supported rate is the largest
  // buffer the plug-in needs.
  const size_t kLargestExpected = 64u << 20;

  struct TCase { const char* mName; int mBlockSize; float mRate; int mFrames; };
  const TCase kCases[] = {
    { "block 2^30", 1073741824, 44100.0f, 512 },
    { "block 2^31-1", 2147483647, 44100.0f, 512 },
    { "block 2^30, longer call", 1073741824, 48000.0f, 20000 },
    { "rate 5e6", 512, 5.0e6f, 512 },
    { "rate 1e12", 512, 1.0e12f, 512 },
    { "rate NaN", 512, std::nanf(""), 512 },
    { "rate -inf", 512, -INFINITY, 512 },
  };
  for (const TCase& Case : kCases)
  {
    SCOPED_TRACE(Case.mName);
    TVstTestHost Host;
    ASSERT_TRUE(Host.Instantiate(&gProbedEntry)) << Host.LastError();
    Host.SetUseAudioThread(false);
    Host.Start(kSampleRate, kMaximumBlockSize);
    Host.SetTimeInfoAvailable(false);

    TProgramChunkEditor Editor(Host.GetChunk(true));
    Editor.SetProgramValue("TriggerMode", "1");
    Editor.SetProgramValue("QuantizeFactor", "0");
    Editor.ClearAllSequences();
    Editor.SetSequencerValue(kScene, "NumBeats", "4");
    Editor.SetSequencerValue(kScene, "NumStepsPerBeat", "4");
    Editor.SetSequence(kScene, kModulatorSequence, "*" + std::string(63, '+'));
    Editor.SetParameter(kScene, kModulatorVolume, 0.0f);
    ASSERT_EQ(Host.SetChunk(Editor.Chunk(), true), 0);

    TAudioThreadProbe::SReset();
    TAudioThreadProbe::SArm();
    Host.Dispatch(effMainsChanged, 0, 0);
    Host.Dispatch(effSetBlockSize, 0, Case.mBlockSize);
    Host.Dispatch(effSetSampleRate, 0, 0, nullptr, Case.mRate);
    Host.Dispatch(effMainsChanged, 0, 1);

    Host.SendMidi({ TVstTestHost::SMidiEvent(0, 0x90, kScene, 100) });
    std::vector<float> Output;
    for (int Block = 0; Block < 3; ++Block)
    {
      TVstAudioBuffers Buffers(2, 2, Case.mFrames);
      std::fill(Buffers.Input(0).begin(), Buffers.Input(0).end(), 0.5f);
      std::fill(Buffers.Input(1).begin(), Buffers.Input(1).end(), 0.5f);
      Host.ProcessReplacing(Buffers);
      Output.insert(Output.end(), Buffers.Output(0).begin(), Buffers.Output(0).end());
    }
    TAudioThreadProbe::SDisarm();

    const size_t Largest = TAudioThreadProbe::SLargestRequest();
    std::printf("[ RealTime ] %s: largest allocation %zu bytes\n", Case.mName, Largest);
    EXPECT_LE(Largest, kLargestExpected);
    // The fade-in of the Modulator is over after 1 ms at any rate the
    // plug-in supports.
    for (size_t i = 1000; i < Output.size(); ++i)
    {
      ASSERT_EQ(Output[i], 0.0f) << "sample " << i;
    }
    Host.Stop();
  }
}

} // namespace
