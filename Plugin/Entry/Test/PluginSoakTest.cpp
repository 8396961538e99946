// Four instances of the built plug-in side by side, loaded with dlopen and
// driven only through the C entry points, rendered offline as fast as
// possible for a long stretch of simulated time: random programs with all
// ten effects and the Randomizer, random MIDI, host transport with jumps,
// cycle loops, tempo changes from 20 to 999 bpm, time signature changes,
// and sample-rate and block-size changes. Every output sample must be
// finite and within what the master stage can give; the sanitizers of the
// test build watch memory, leaks and undefined behaviour meanwhile.
//
// Everything the host does follows from the seed, so a failure names the
// seed, the instance and the block, with the host's last actions. The
// audio itself can differ slightly from run to run: some effects draw from
// the plug-in's own random state, which is seeded from the clock.
//
// For longer manual runs set MORVEX_SOAK_MINUTES to the simulated minutes
// per instance and case (LongSteadySession gives the most simulated time
// per wall minute), and MORVEX_SOAK_SEED to vary the seeds.
//
// Cost in the address- and UB-sanitizer build (-O1), the four cases run
// side by side on a shared 15-core machine: LowRatesLargeBlocks 10
// simulated minutes in 45-55 s, LongSteadySession 30 minutes in 85-95 s,
// AllRatesAndBlockSizes 2.5 minutes in 60-90 s, SmallBlocksDenseEvents 1
// minute in 35-60 s: 3.7 to 4.9 minutes of wall time in all for 43.5
// simulated minutes per instance (174 instance-minutes). The sanitizers
// cost about 0.8 s of wall time per simulated minute and instance at
// 22050 Hz with large blocks and more elsewhere, so two simulated hours per
// instance do not fit; MORVEX_SOAK_MINUTES=120 with LongSteadySession alone
// gives them in about 6 minutes.

#include "Framework/PluginShell/Test/VstTestHost.h"
#include "Plugin/Engine/Source/MorvexHostParameters.h"
#include "Plugin/Entry/Test/NoteEventRecord.h"
#include "Plugin/Entry/Test/PluginTestHome.h"
#include "Plugin/Entry/Test/ProgramChunkEditor.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cstdarg>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <filesystem>
#include <fstream>
#include <memory>
#include <numeric>
#include <random>
#include <sstream>
#include <string>
#include <vector>

using namespace AVstSdk;

// Present in the sanitizer builds only.
extern "C" int __sanitizer_install_malloc_and_free_hooks(
  void (*pMalloc)(const volatile void*, size_t), void (*pFree)(const volatile void*))
  __attribute__((weak));

namespace {

// -------------------------------------------------------------------------------------------------
// What a case renders

struct TSoakProfile
{
  const char* mName;
  uint32_t mSeed;
  // Simulated time per instance.
  double mMinutes;
  // Sample rates the host switches between, with their weights. The host
  // stays at a rate for a time inversely proportional to it, so that every
  // rate costs about the same wall time.
  std::vector<std::pair<int, double>> mRates;
  // Host block sizes (the maximum frames announced with effSetBlockSize).
  std::vector<int> mBlockSizes;
  // 1: events at their normal rates; larger: proportionally more often.
  double mEventDensity;
};

// -------------------------------------------------------------------------------------------------
// Helpers

int gEnvironmentInt(const char* pName, int Default)
{
  const char* pValue = std::getenv(pName);
  if (!pValue || !*pValue)
  {
    return Default;
  }
  char* pEnd = nullptr;
  const long Value = std::strtol(pValue, &pEnd, 10);
  return (pEnd && *pEnd == 0 && Value > 0 && Value < 1000000) ? (int)Value : Default;
}

double gUniform(std::mt19937& rRandom, double Low, double High)
{
  return std::uniform_real_distribution<double>(Low, High)(rRandom);
}

int gInteger(std::mt19937& rRandom, int Low, int High)
{
  return std::uniform_int_distribution<int>(Low, High)(rRandom);
}

bool gChance(std::mt19937& rRandom, double Probability)
{
  return gUniform(rRandom, 0.0, 1.0) < Probability;
}

// Seconds until a random event that happens on average every MeanSeconds.
double gWait(std::mt19937& rRandom, double MeanSeconds)
{
  return std::exponential_distribution<double>(1.0 / MeanSeconds)(rRandom);
}

// A parameter value with the ends of the range more likely than the rest.
float gParameterValue(std::mt19937& rRandom)
{
  const int Kind = gInteger(rRandom, 0, 9);
  if (Kind == 0)
  {
    return 0.0f;
  }
  if (Kind == 1)
  {
    return 1.0f;
  }
  return (float)gUniform(rRandom, 0.0, 1.0);
}

// 64 steps: '*' trigger, '+' hold, '-' off, in patterns a user would draw
// and some they would not (holds without a trigger, all triggers).
std::string gRandomSteps(std::mt19937& rRandom)
{
  std::string Steps(64, '-');
  const int Kind = gInteger(rRandom, 0, 11);
  if (Kind == 0)
  {
    return Steps;
  }
  if (Kind == 1)
  {
    std::fill(Steps.begin(), Steps.end(), '*');
    return Steps;
  }
  if (Kind == 2)
  {
    std::fill(Steps.begin(), Steps.end(), '+');
    return Steps;
  }
  if (Kind == 3)
  {
    std::fill(Steps.begin(), Steps.end(), '+');
    Steps[0] = '*';
    return Steps;
  }
  const int MaxGap = gInteger(rRandom, 0, 12);
  const int MaxLength = gInteger(rRandom, 0, 12);
  for (int Step = gInteger(rRandom, 0, MaxGap); Step < 64; )
  {
    Steps[(size_t)Step] = '*';
    const int Length = gInteger(rRandom, 0, MaxLength);
    for (int i = 1; i <= Length && Step + i < 64; ++i)
    {
      Steps[(size_t)(Step + i)] = '+';
    }
    Step += Length + 1 + gInteger(rRandom, 0, MaxGap);
  }
  return Steps;
}

// The host indexes of the mixer's panning and volume of every device.
bool gIsMixerGain(int HostIndex, bool& rIsPanning)
{
  for (int Device = 0; Device < TMorvexHostParameters::kNumberOfDevices; ++Device)
  {
    const int First = TMorvexHostParameters::SFirstHostIndex(Device);
    if (HostIndex == First + 2 || HostIndex == First + 3)
    {
      rIsPanning = (HostIndex == First + 2);
      return true;
    }
  }
  return false;
}

// Without the soft clip the master stage gives what the chain gives times
// its own gain. Programs that run without it keep every mixer at or below
// unity gain (centred, volume at most 100 %), so that the bound below only
// trips on an effect that runs away, not on a loud but legal setting.
float gBoundedValue(int HostIndex, float Value)
{
  bool IsPanning = false;
  if (!gIsMixerGain(HostIndex, IsPanning))
  {
    return Value;
  }
  return IsPanning ? 0.5f : 0.5f * Value;
}

std::string gFormat(const char* pFormat, ...) __attribute__((format(printf, 1, 2)));
std::string gFormat(const char* pFormat, ...)
{
  char Buffer[512];
  va_list Arguments;
  va_start(Arguments, pFormat);
  std::vsnprintf(Buffer, sizeof(Buffer), pFormat, Arguments);
  va_end(Arguments);
  return Buffer;
}

// -------------------------------------------------------------------------------------------------
// One plug-in instance with its own host, program, MIDI and transport

class TSoakInstance
{
public:
  enum
  {
    kMaxFrames = 2 * 4096,
    kNumberOfPrograms = 16,
    kTraceLength = 24
  };

  TSoakInstance(int Number, uint32_t Seed, bool SoftClipAlways, double EventDensity)
    : mNumber(Number),
      mSeed(Seed),
      mRandom(Seed),
      mSoftClipAlways(SoftClipAlways),
      mDensity(EventDensity),
      mBuffers(2, 2, kMaxFrames),
      mInPlaceBuffers(2, 2, kMaxFrames)
  {
    mInPlaceBuffers.SetInPlace();
    for (int i = 0; i < 128; ++i)
    {
      mHeld[(size_t)i] = false;
    }
  }

  // ---------------------------------------------------------------------------------------------

  bool Load(int SampleRate, int BlockSize, std::string& rError)
  {
    if (!mHost.Load(MORVEX_PLUGIN_PATH))
    {
      rError = mHost.LastError();
      return false;
    }
    mHost.SetAdvanceTransport(false);
    // Half the hosts call audio on an audio thread of their own and the
    // dispatcher from this one, as real hosts do; the other half call both
    // from here, which costs less wall time per block.
    mHost.SetUseAudioThread(mNumber < 2);
    mSampleRate = SampleRate;
    mBlockSize = BlockSize;
    mHost.Start((float)SampleRate, BlockSize);

    // Scenes the programs fill: always 0, some low ones and some high ones.
    mScenes = { 0 };
    const int Count = gInteger(mRandom, 2, 6);
    while ((int)mScenes.size() <= Count)
    {
      const int Scene = gChance(mRandom, 0.5) ? gInteger(mRandom, 1, 12) :
        gInteger(mRandom, 13, 127);
      if (std::find(mScenes.begin(), mScenes.end(), Scene) == mScenes.end())
      {
        mScenes.push_back(Scene);
      }
    }

    // Our own program in every slot, so that MIDI program changes and
    // effSetProgram only ever reach programs of known soft-clip setting.
    for (int Program = 0; Program < kNumberOfPrograms; ++Program)
    {
      mHost.Dispatch(effSetProgram, 0, Program);
      if (!LoadRandomProgram(rError))
      {
        return false;
      }
    }
    mHost.Dispatch(effSetProgram, 0, 0);
    Trace("loaded");
    return true;
  }

  // Suspend, new rate and block size, resume: what a host does when its
  // audio device changes.
  void ChangeAudioSetup(int SampleRate, int BlockSize)
  {
    mHost.Dispatch(effStopProcess);
    mHost.Dispatch(effMainsChanged, 0, 0);
    mHost.Dispatch(effSetSampleRate, 0, 0, nullptr, (float)SampleRate);
    mHost.Dispatch(effSetBlockSize, 0, BlockSize);
    mHost.Dispatch(effMainsChanged, 0, 1);
    mHost.Dispatch(effStartProcess);
    // The musical position stays where it was; the sample position is
    // counted anew at the new rate.
    mSamplePosition = mPosition * 60.0 / mTempo * SampleRate;
    mSampleRate = SampleRate;
    mBlockSize = BlockSize;
    ++mCounts.mAudioSetups;
    Trace(gFormat("audio setup %d Hz, block %d", SampleRate, BlockSize));
  }

  // One host call: due host-side events, MIDI, automation, time info,
  // process, then the output check. False on the first bad sample.
  bool RenderBlock(std::string& rFailure)
  {
    RunDueEvents();

    const int Frames = NextFrameCount();
    const bool InPlace = gChance(mRandom, 0.2);
    const bool Accumulate = !InPlace && gChance(mRandom, 0.05);
    TVstAudioBuffers& rBuffers = InPlace ? mInPlaceBuffers : mBuffers;
    FillInput(rBuffers, Frames);
    if (!InPlace)
    {
      mDryLeft.assign(rBuffers.InputPointer(0), rBuffers.InputPointer(0) + Frames);
    }

    SendDueMidi(Frames);
    AutomateDueParameters();
    PrepareTimeInfo();

    if (Accumulate)
    {
      // The accumulating call adds to what is there: zeros, so that the
      // same bound holds.
      rBuffers.FillOutputs(0.0f);
      mHost.ProcessAccumulating(rBuffers, Frames);
    }
    else
    {
      mHost.ProcessReplacing(rBuffers, Frames);
    }

    for (int Channel = 0; Channel < 2; ++Channel)
    {
      const float* pOutput = rBuffers.OutputPointer(Channel);
      for (int i = 0; i < Frames; ++i)
      {
        const float Sample = pOutput[i];
        if (!std::isfinite(Sample) || std::fabs(Sample) > Bound())
        {
          rFailure = gFormat("instance %d (seed %u), block %lld, frame %d of %d, channel %d: "
            "sample %g beyond %g; %d Hz, block size %d, tempo %.3f, position %.4f, %s%s",
            mNumber, mSeed, (long long)mCounts.mBlocks, i, Frames, Channel, (double)Sample,
            (double)Bound(), mSampleRate, mBlockSize, mTempo, mPosition,
            mPlaying ? "playing" : "stopped", mCycle ? ", cycling" : "");
          rFailure += "\nlast actions:";
          for (const std::string& Line : mTrace)
          {
            rFailure += "\n  " + Line;
          }
          return false;
        }
        mPeak = std::max(mPeak, std::fabs(Sample));
      }
    }
    if (!InPlace)
    {
      const float* pOutput = rBuffers.OutputPointer(0);
      for (int i = 0; i < Frames; ++i)
      {
        if (std::fabs(pOutput[i] - mDryLeft[(size_t)i]) > 1.0e-3f)
        {
          ++mCounts.mChangedBlocks;
          break;
        }
      }
    }

    AdvanceTransport(Frames);
    mSimulatedSeconds += (double)Frames / mSampleRate;
    ++mCounts.mBlocks;

    // A host's idle calls, from its own thread between audio callbacks.
    if (mCounts.mBlocks % 4 == 0)
    {
      mHost.Dispatch(effIdle);
      mHost.Dispatch(effEditIdle);
    }
    // The test host records every callback (each block asks for the time):
    // keep its records from growing for hours.
    if (mCounts.mBlocks % 512 == 0)
    {
      mHost.ClearRecords();
    }
    return true;
  }

  // Suspend and close; the library is unloaded with the host.
  void Close()
  {
    mHost.Stop();
    mHost.Close();
  }

  double SimulatedSeconds() const { return mSimulatedSeconds; }
  float Peak() const { return mPeak; }
  int Number() const { return mNumber; }

  struct TCounts
  {
    long long mBlocks = 0;
    long long mChangedBlocks = 0;
    long long mMidiEvents = 0;
    long long mNoteOns = 0;
    long long mAutomations = 0;
    long long mJumps = 0;
    long long mLoopWraps = 0;
    long long mTempoChanges = 0;
    long long mSignatureChanges = 0;
    long long mPlayToggles = 0;
    long long mProgramLoads = 0;
    long long mProgramSwitches = 0;
    long long mBankRoundTrips = 0;
    long long mAudioSetups = 0;
    long long mTimeInfoChanges = 0;
  };
  const TCounts& Counts() const { return mCounts; }

  float Bound() const
  {
    // With the soft clip on, the master stage ends at its ceiling of 32767
    // before the 1/32768 scale; a block that passes through unprocessed
    // (while a load replaces the bank) is the input itself, at most 1.
    return mSoftClipAlways ? 1.0f : 64.0f;
  }

private:
  // ---------------------------------------------------------------------------------------------
  // Programs

  std::vector<char> RandomProgram(const std::vector<char>& Base)
  {
    TProgramChunkEditor Editor(Base);
    Editor.ClearAllSequences();
    const bool SoftClip = mSoftClipAlways || gChance(mRandom, 0.5);
    Editor.SetProgramValue("SoftClip", SoftClip ? "true" : "false");
    Editor.SetProgramValue("TriggerMode", std::to_string(gInteger(mRandom, 0, 2)));
    Editor.SetProgramValue("QuantizeFactor", std::to_string(gInteger(mRandom, 0, 3)));
    const bool Bounded = !mSoftClipAlways;
    Editor.SetProgramValue("MasterMix", gFormat("%.6f", (double)gParameterValue(mRandom)));
    Editor.SetProgramValue("MasterPanning",
      gFormat("%.6f", Bounded ? 0.5 : (double)gParameterValue(mRandom)));
    Editor.SetProgramValue("MasterVolume",
      gFormat("%.6f", (Bounded ? 0.5 : 1.0) * (double)gParameterValue(mRandom)));
    std::vector<int> Order(10);
    std::iota(Order.begin(), Order.end(), 1);
    std::shuffle(Order.begin(), Order.end(), mRandom);
    std::string OrderText = "0";
    for (int Device : Order)
    {
      OrderText += " " + std::to_string(Device);
    }
    Editor.SetProgramValue("DeviceOrder", OrderText);
    Editor.SetProgramValue("ActiveSceneIndex",
      std::to_string(mScenes[(size_t)gInteger(mRandom, 0, (int)mScenes.size() - 1)]));

    for (int Scene : mScenes)
    {
      for (int Sequence = 0; Sequence < TProgramChunkEditor::kNumberOfSequences; ++Sequence)
      {
        Editor.SetSequence(Scene, Sequence, gRandomSteps(mRandom));
      }
      // Mostly sensible lengths, now and then values out of range.
      const int StepsPerBeat = gChance(mRandom, 0.05) ? gInteger(mRandom, -2, 99) :
        gInteger(mRandom, 1, 8);
      const int Beats = gChance(mRandom, 0.05) ? gInteger(mRandom, -2, 99) :
        gInteger(mRandom, 1, std::max(1, 64 / std::max(1, StepsPerBeat)));
      Editor.SetSequencerValue(Scene, "NumStepsPerBeat", std::to_string(StepsPerBeat));
      Editor.SetSequencerValue(Scene, "NumBeats", std::to_string(Beats));
      Editor.SetSequencerValue(Scene, "LoopEnabled", gChance(mRandom, 0.8) ? "true" : "false");
      Editor.SetSequencerValue(Scene, "Seed", std::to_string(gInteger(mRandom, 0, 1 << 30)));
      std::string Values;
      for (int Index = 0; Index < TProgramChunkEditor::kNumberOfParameters; ++Index)
      {
        float Value = gParameterValue(mRandom);
        if (Bounded)
        {
          Value = gBoundedValue(Index, Value);
        }
        Values += gFormat(Index ? " %.6g" : "%.6g", (double)Value);
      }
      Editor.SetSequencerValue(Scene, "ParameterValues", Values);
    }
    return Editor.Chunk();
  }

  // A new random program into the current slot, as a host loads a preset:
  // from its own thread, between audio calls.
  bool LoadRandomProgram(std::string& rError)
  {
    if (mBaseProgram.empty())
    {
      // The factory program, with one scene: the editor adds the others.
      mBaseProgram = mHost.GetChunk(true);
      if (mBaseProgram.empty())
      {
        rError = "no program chunk";
        return false;
      }
    }
    const std::vector<char> Program = RandomProgram(mBaseProgram);
    mHost.Dispatch(effBeginSetProgram);
    mHost.SetChunk(Program, true);
    mHost.Dispatch(effEndSetProgram);

    // The bound relies on the program's soft clip: it must have arrived.
    const std::vector<char> Back = mHost.GetChunk(true);
    const std::string Text(Back.begin(), Back.end());
    const std::string Wanted(Program.begin(), Program.end());
    for (const char* pElement : { "SoftClip", "TriggerMode", "QuantizeFactor", "DeviceOrder" })
    {
      const std::string Open = std::string("<") + pElement + ">";
      const size_t WantedAt = Wanted.find(Open);
      const size_t At = Text.find(Open);
      if (WantedAt == std::string::npos || At == std::string::npos ||
          Text.compare(At, Text.find('<', At + 1) - At,
            Wanted, WantedAt, Wanted.find('<', WantedAt + 1) - WantedAt) != 0)
      {
        rError = std::string("the program chunk did not take ") + pElement + ":\n" + Text;
        return false;
      }
    }
    ++mCounts.mProgramLoads;
    return true;
  }

  // ---------------------------------------------------------------------------------------------
  // Host-side events, due by simulated time

  struct TTimer
  {
    double mDue = 0.0;
  };

  bool Due(TTimer& rTimer, double MeanSeconds)
  {
    if (mSimulatedSeconds < rTimer.mDue)
    {
      return false;
    }
    rTimer.mDue = mSimulatedSeconds + gWait(mRandom, MeanSeconds / mDensity);
    return rTimer.mDue > 0.0 && mCounts.mBlocks > 0;
  }

  void RunDueEvents()
  {
    if (Due(mPlayTimer, 30.0))
    {
      mPlaying = !mPlaying || gChance(mRandom, 0.2);
      mChanged = true;
      ++mCounts.mPlayToggles;
      Trace(mPlaying ? "play" : "stop");
    }
    if (Due(mJumpTimer, 20.0))
    {
      Jump();
    }
    if (Due(mCycleTimer, 40.0))
    {
      ToggleCycle();
    }
    if (Due(mTempoTimer, 15.0))
    {
      ChangeTempo();
    }
    if (mTempoRamp != 0.0)
    {
      RampTempo();
    }
    if (Due(mSignatureTimer, 45.0))
    {
      ChangeTimeSignature();
    }
    if (Due(mTimeInfoTimer, 200.0))
    {
      ChangeTimeInfoFlavour();
    }
    if (Due(mProgramSwitchTimer, 60.0))
    {
      const int Program = gInteger(mRandom, 0, kNumberOfPrograms - 1);
      mHost.Dispatch(effBeginSetProgram);
      mHost.Dispatch(effSetProgram, 0, Program);
      mHost.Dispatch(effEndSetProgram);
      ++mCounts.mProgramSwitches;
      Trace(gFormat("effSetProgram %d", Program));
    }
    if (Due(mProgramLoadTimer, 90.0))
    {
      std::string Error;
      if (!LoadRandomProgram(Error))
      {
        ADD_FAILURE() << "instance " << mNumber << ": " << Error;
      }
      Trace("program chunk loaded");
    }
    if (Due(mBankTimer, 900.0))
    {
      // Saving and restoring the project.
      const std::vector<char> Bank = mHost.GetChunk(false);
      mHost.SetChunk(Bank, false);
      ++mCounts.mBankRoundTrips;
      Trace(gFormat("bank chunk round trip, %zu bytes", Bank.size()));
    }
    if (Due(mSuspendTimer, 240.0))
    {
      // Plug-in bypassed and back, or the host re-announcing the same setup.
      ChangeAudioSetup(mSampleRate, mBlockSize);
    }
    if (Due(mBlockSizeTimer, 400.0))
    {
      // A host that announces a new maximum without suspending first.
      const int Block = std::min(4096, std::max(16, mBlockSize * (gChance(mRandom, 0.5) ? 2 : 1) /
        (gChance(mRandom, 0.5) ? 2 : 1)));
      mHost.Dispatch(effSetBlockSize, 0, Block);
      mBlockSize = Block;
      Trace(gFormat("effSetBlockSize %d without suspend", Block));
    }
    if (Due(mOfflineTimer, 300.0))
    {
      mHost.SetProcessLevel(gChance(mRandom, 0.5) ? kVstProcessLevelOffline : -1);
      Trace("process level changed");
    }
    if (Due(mQueryTimer, 20.0))
    {
      // What a host's generic editor asks while it shows the parameters.
      const int Index = gInteger(mRandom, 0, TProgramChunkEditor::kNumberOfParameters - 1);
      mHost.ParameterDisplay(Index);
      mHost.ParameterName(Index);
      mHost.ProgramName();
      mHost.GetParameter(Index);
    }
  }

  void Jump()
  {
    const int Kind = gInteger(mRandom, 0, 9);
    const double Old = mPosition;
    if (Kind <= 3)
    {
      mPosition += gUniform(mRandom, 0.0, 64.0);
    }
    else if (Kind <= 6)
    {
      mPosition -= gUniform(mRandom, 0.0, 64.0);
    }
    else if (Kind == 7)
    {
      mPosition = 0.0;
    }
    else if (Kind == 8)
    {
      // Far into a long project.
      mPosition = gUniform(mRandom, 1.0e4, 1.0e6);
    }
    else
    {
      // Pre-roll: hosts start a bar or so before zero.
      mPosition = -gUniform(mRandom, 0.0, 8.0);
    }
    if (gChance(mRandom, 0.5))
    {
      mPosition = std::floor(mPosition);
    }
    mSamplePosition = mPosition * 60.0 / mTempo * mSampleRate;
    mChanged = true;
    ++mCounts.mJumps;
    Trace(gFormat("jump %.4f -> %.4f", Old, mPosition));
  }

  void ToggleCycle()
  {
    mCycle = !mCycle;
    if (mCycle)
    {
      static const double kLengths[] = { 0.25, 0.5, 1.0, 2.0, 3.0, 4.0, 8.0, 16.0 };
      mCycleStart = std::floor(mPosition) + gInteger(mRandom, -4, 4);
      const int Kind = gInteger(mRandom, 0, 19);
      double Length = (Kind < 10) ? kLengths[Kind % 8] : gUniform(mRandom, 0.05, 12.0);
      if (Kind == 19)
      {
        // A host that sends an empty or reversed cycle.
        Length = -gUniform(mRandom, 0.0, 2.0);
      }
      mCycleEnd = mCycleStart + Length;
      if (gChance(mRandom, 0.5) && Length > 0.0)
      {
        // Hosts that loop jump into the cycle when it starts.
        mPosition = mCycleStart;
        mSamplePosition = mPosition * 60.0 / mTempo * mSampleRate;
      }
    }
    mChanged = true;
    Trace(mCycle ? gFormat("cycle %.4f..%.4f", mCycleStart, mCycleEnd) : std::string("cycle off"));
  }

  double RandomTempo()
  {
    const int Kind = gInteger(mRandom, 0, 9);
    if (Kind == 0)
    {
      return 20.0;
    }
    if (Kind == 1)
    {
      return 999.0;
    }
    // Even on a logarithmic scale from 20 to 999 bpm.
    return 20.0 * std::pow(999.0 / 20.0, gUniform(mRandom, 0.0, 1.0));
  }

  void ChangeTempo()
  {
    const double Target = RandomTempo();
    if (gChance(mRandom, 0.3))
    {
      // Tempo automation: a glide over some seconds.
      mTempoTarget = Target;
      mTempoRamp = (Target - mTempo) / gUniform(mRandom, 0.5, 10.0);
      Trace(gFormat("tempo glide %.3f -> %.3f", mTempo, Target));
    }
    else
    {
      Trace(gFormat("tempo %.3f -> %.3f", mTempo, Target));
      mTempo = Target;
      mTempoRamp = 0.0;
    }
    mChanged = true;
    ++mCounts.mTempoChanges;
  }

  void RampTempo()
  {
    const double Step = mTempoRamp * (double)mBlockSize / mSampleRate;
    if (std::fabs(mTempoTarget - mTempo) <= std::fabs(Step))
    {
      mTempo = mTempoTarget;
      mTempoRamp = 0.0;
    }
    else
    {
      mTempo += Step;
    }
    mTempo = std::clamp(mTempo, 20.0, 999.0);
  }

  void ChangeTimeSignature()
  {
    static const int kDenominators[] = { 1, 2, 4, 8, 16, 32 };
    mNumerator = gChance(mRandom, 0.5) ? 4 : gInteger(mRandom, 1, 19);
    mDenominator = gChance(mRandom, 0.5) ? 4 : kDenominators[gInteger(mRandom, 0, 5)];
    ++mCounts.mSignatureChanges;
    mChanged = true;
    Trace(gFormat("time signature %d/%d", mNumerator, mDenominator));
  }

  // Hosts differ in what they tell: most everything, some no musical
  // position or tempo, some no time info at all.
  void ChangeTimeInfoFlavour()
  {
    const int Kind = gInteger(mRandom, 0, 9);
    mFlavour = (Kind < 6) ? 0 : Kind - 5;
    mHost.SetTimeInfoAvailable(mFlavour != 1);
    ++mCounts.mTimeInfoChanges;
    Trace(gFormat("time info flavour %d", mFlavour));
  }

  // ---------------------------------------------------------------------------------------------
  // Per block

  int NextFrameCount()
  {
    const int Kind = gInteger(mRandom, 0, 99);
    if (Kind < 70)
    {
      return mBlockSize;
    }
    if (Kind < 90)
    {
      return gInteger(mRandom, 1, mBlockSize);
    }
    if (Kind < 97)
    {
      return gInteger(mRandom, 1, std::min(32, mBlockSize));
    }
    // More than announced: hosts should not, some do.
    return gInteger(mRandom, mBlockSize, std::min((int)kMaxFrames, 2 * mBlockSize));
  }

  void FillInput(TVstAudioBuffers& rBuffers, int Frames)
  {
    if (mSimulatedSeconds >= mSignalDue)
    {
      mSignal = gInteger(mRandom, 0, 6);
      mFrequency = 20.0 * std::pow(1000.0, gUniform(mRandom, 0.0, 1.0));
      mSignalDue = mSimulatedSeconds + gWait(mRandom, 5.0);
    }
    float* pLeft = rBuffers.InputPointer(0);
    float* pRight = rBuffers.InputPointer(1);
    const double Step = 2.0 * M_PI * mFrequency / mSampleRate;
    for (int i = 0; i < Frames; ++i)
    {
      mPhase += Step;
      if (mPhase > 2.0 * M_PI)
      {
        mPhase -= 2.0 * M_PI;
      }
      float Left = 0.0f;
      float Right = 0.0f;
      switch (mSignal)
      {
        case 0: // silence: denormals and idle paths
          break;
        case 1:
          Left = (float)(0.7 * std::sin(mPhase));
          Right = (float)(0.7 * std::cos(mPhase * 1.01));
          break;
        case 2: // full-scale square
          Left = Right = (mPhase < M_PI) ? 1.0f : -1.0f;
          break;
        case 3:
          Left = (float)gUniform(mRandom, -1.0, 1.0);
          Right = (float)gUniform(mRandom, -1.0, 1.0);
          break;
        case 4: // clicks
          Left = Right = (mPhase < Step) ? 1.0f : 0.0f;
          break;
        case 5: // DC
          Left = 1.0f;
          Right = -1.0f;
          break;
        default:
          Left = (float)(0.5 * std::sin(mPhase) + 0.25 * gUniform(mRandom, -1.0, 1.0));
          Right = -Left;
          break;
      }
      pLeft[i] = Left;
      pRight[i] = Right;
    }
  }

  void SendDueMidi(int Frames)
  {
    if (mSimulatedSeconds < mMidiDue)
    {
      return;
    }
    mMidiDue = mSimulatedSeconds + gWait(mRandom, 0.5 / mDensity);

    std::vector<VstMidiEvent> Events;
    const int Count = gInteger(mRandom, 1, 6);
    for (int i = 0; i < Count; ++i)
    {
      // Mostly inside the block; now and then on or past its end.
      const int Delta = gChance(mRandom, 0.03) ? gInteger(mRandom, Frames, Frames + mBlockSize) :
        gInteger(mRandom, 0, Frames - 1);
      const uint8_t Channel = (uint8_t)gInteger(mRandom, 0, 15);
      const int Kind = gInteger(mRandom, 0, 99);
      if (Kind < 40)
      {
        const int Note = NoteToPlay();
        const uint8_t Velocity = (uint8_t)(gChance(mRandom, 0.05) ? 0 : gInteger(mRandom, 1, 127));
        Events.push_back(TVstTestHost::SMidiEvent(Delta, 0x90 | Channel, (uint8_t)Note, Velocity));
        mHeld[(size_t)(Note & 127)] = Velocity > 0;
        ++mCounts.mNoteOns;
      }
      else if (Kind < 75)
      {
        int Note = gInteger(mRandom, 0, 127);
        for (int Held = 0; Held < 128; ++Held)
        {
          if (mHeld[(size_t)Held] && gChance(mRandom, 0.5))
          {
            Note = Held;
            break;
          }
        }
        mHeld[(size_t)Note] = false;
        Events.push_back(TVstTestHost::SMidiEvent(Delta, 0x80 | Channel, (uint8_t)Note,
          (uint8_t)gInteger(mRandom, 0, 127)));
      }
      else if (Kind < 80)
      {
        // Any program number: the engine takes the low four bits.
        Events.push_back(TVstTestHost::SMidiEvent(Delta, 0xC0 | Channel,
          (uint8_t)gInteger(mRandom, 0, 127), 0));
      }
      else if (Kind < 86)
      {
        // All sound off, all notes off.
        Events.push_back(TVstTestHost::SMidiEvent(Delta, 0xB0 | Channel,
          gChance(mRandom, 0.7) ? 120 : 123, 0));
        std::fill(mHeld.begin(), mHeld.end(), false);
      }
      else if (Kind < 93)
      {
        Events.push_back(TVstTestHost::SMidiEvent(Delta, 0xB0 | Channel,
          (uint8_t)gInteger(mRandom, 0, 127), (uint8_t)gInteger(mRandom, 0, 127)));
      }
      else
      {
        // Pitch bend, pressure, clock, and bytes no device should send.
        static const uint8_t kStatus[] = { 0xE0, 0xD0, 0xA0, 0xF8, 0xFA, 0xFC, 0xFF, 0x00, 0x7F };
        Events.push_back(TVstTestHost::SMidiEvent(Delta,
          (uint8_t)(kStatus[gInteger(mRandom, 0, 8)] | (gChance(mRandom, 0.5) ? Channel : 0)),
          (uint8_t)gInteger(mRandom, 0, 255), (uint8_t)gInteger(mRandom, 0, 255)));
      }
    }
    std::stable_sort(Events.begin(), Events.end(), [](const VstMidiEvent& a, const VstMidiEvent& b)
    {
      return a.deltaFrames < b.deltaFrames;
    });
    mHost.SendMidi(Events);
    mCounts.mMidiEvents += (long long)Events.size();
  }

  int NoteToPlay()
  {
    const int Kind = gInteger(mRandom, 0, 9);
    if (Kind < 7)
    {
      return mScenes[(size_t)gInteger(mRandom, 0, (int)mScenes.size() - 1)];
    }
    if (Kind < 9)
    {
      // A scene the program does not fill.
      return gInteger(mRandom, 0, 127);
    }
    // Data bytes with the top bit set.
    return gInteger(mRandom, 128, 255);
  }

  void AutomateDueParameters()
  {
    if (mSimulatedSeconds < mAutomationDue)
    {
      return;
    }
    mAutomationDue = mSimulatedSeconds + gWait(mRandom, 0.5 / mDensity);
    const int Count = gInteger(mRandom, 1, 8);
    std::vector<std::pair<int, float>> Changes;
    for (int i = 0; i < Count; ++i)
    {
      const int Index = gInteger(mRandom, 0, TProgramChunkEditor::kNumberOfParameters - 1);
      float Value = gParameterValue(mRandom);
      if (!mSoftClipAlways)
      {
        Value = gBoundedValue(Index, Value);
      }
      Changes.emplace_back(Index, Value);
    }
    mCounts.mAutomations += Count;
    auto Apply = [this, Changes]()
    {
      for (const auto& Change : Changes)
      {
        mHost.SetParameter(Change.first, Change.second);
      }
    };
    if (gChance(mRandom, 0.7))
    {
      // Recorded automation, played by the host right before the block.
      mHost.RunOnAudioThread(Apply);
    }
    else
    {
      // The user turning a knob in the host's generic editor.
      Apply();
    }
  }

  void PrepareTimeInfo()
  {
    VstTimeInfo& rInfo = mHost.TimeInfo();
    rInfo.sampleRate = mSampleRate;
    rInfo.samplePos = mSamplePosition;
    rInfo.ppqPos = mPosition;
    rInfo.tempo = mTempo;
    rInfo.timeSigNumerator = mNumerator;
    rInfo.timeSigDenominator = mDenominator;
    const double BarLength = 4.0 * mNumerator / mDenominator;
    rInfo.barStartPos = std::floor(mPosition / BarLength) * BarLength;
    rInfo.cycleStartPos = mCycleStart;
    rInfo.cycleEndPos = mCycleEnd;
    rInfo.nanoSeconds = 1.0e9 * mSimulatedSeconds;

    VstInt32 Flags = kVstTimeSigValid | kVstBarsValid | kVstCyclePosValid | kVstNanosValid;
    if (mFlavour != 2)
    {
      Flags |= kVstPpqPosValid;
    }
    if (mFlavour != 3)
    {
      Flags |= kVstTempoValid;
    }
    if (mFlavour == 4)
    {
      // Recording counts as playing.
      Flags |= mPlaying ? kVstTransportRecording : 0;
    }
    else
    {
      Flags |= mPlaying ? kVstTransportPlaying : 0;
    }
    Flags |= mCycle ? kVstTransportCycleActive : 0;
    Flags |= mChanged ? kVstTransportChanged : 0;
    rInfo.flags = Flags;
    mChanged = false;
  }

  void AdvanceTransport(int Frames)
  {
    if (!mPlaying)
    {
      return;
    }
    mSamplePosition += Frames;
    mPosition += (double)Frames / mSampleRate * mTempo / 60.0;
    const double Length = mCycleEnd - mCycleStart;
    if (mCycle && Length > 0.0 && mPosition >= mCycleEnd)
    {
      // Back to the start of the cycle for the next block, with the part
      // past its end carried over.
      const double Over = std::fmod(mPosition - mCycleEnd, Length);
      mPosition = mCycleStart + Over;
      mSamplePosition = mPosition * 60.0 / mTempo * mSampleRate;
      ++mCounts.mLoopWraps;
    }
  }

  void Trace(const std::string& rWhat)
  {
    mTrace.push_back(gFormat("block %lld, %.3f s: ", (long long)mCounts.mBlocks,
      mSimulatedSeconds) + rWhat);
    if (mTrace.size() > kTraceLength)
    {
      mTrace.pop_front();
    }
  }

  // ---------------------------------------------------------------------------------------------

  const int mNumber;
  const uint32_t mSeed;
  std::mt19937 mRandom;
  const bool mSoftClipAlways;
  const double mDensity;

  TVstTestHost mHost;
  TVstAudioBuffers mBuffers;
  TVstAudioBuffers mInPlaceBuffers;
  std::vector<float> mDryLeft;
  std::vector<int> mScenes;
  std::vector<char> mBaseProgram;
  std::array<bool, 128> mHeld;

  int mSampleRate = 44100;
  int mBlockSize = 512;
  double mSimulatedSeconds = 0.0;
  float mPeak = 0.0f;
  TCounts mCounts;
  std::deque<std::string> mTrace;

  // Transport
  bool mPlaying = true;
  bool mChanged = true;
  double mPosition = 0.0;
  double mSamplePosition = 0.0;
  double mTempo = 120.0;
  double mTempoTarget = 120.0;
  double mTempoRamp = 0.0;
  int mNumerator = 4;
  int mDenominator = 4;
  bool mCycle = false;
  double mCycleStart = 0.0;
  double mCycleEnd = 0.0;
  int mFlavour = 0;

  // Input signal
  int mSignal = 1;
  double mFrequency = 220.0;
  double mPhase = 0.0;
  double mSignalDue = 0.0;

  double mMidiDue = 0.0;
  double mAutomationDue = 0.0;
  TTimer mPlayTimer, mJumpTimer, mCycleTimer, mTempoTimer, mSignatureTimer, mTimeInfoTimer,
    mProgramSwitchTimer, mProgramLoadTimer, mBankTimer, mSuspendTimer, mBlockSizeTimer,
    mOfflineTimer, mQueryTimer;
};

// -------------------------------------------------------------------------------------------------

std::string gLogText()
{
  const char* pConfig = std::getenv("XDG_CONFIG_HOME");
  if (!pConfig)
  {
    return std::string();
  }
  std::error_code Error;
  for (auto It = std::filesystem::recursive_directory_iterator(pConfig, Error);
       !Error && It != std::filesystem::recursive_directory_iterator(); It.increment(Error))
  {
    if (It->path().filename() == "Log.txt")
    {
      std::ifstream File(It->path(), std::ios::binary);
      std::stringstream Contents;
      Contents << File.rdbuf();
      return Contents.str();
    }
  }
  return std::string();
}

int gCountLines(const std::string& rText, const char* pWhat)
{
  int Count = 0;
  for (size_t At = rText.find(pWhat); At != std::string::npos; At = rText.find(pWhat, At + 1))
  {
    ++Count;
  }
  return Count;
}

// Resident memory of the process in MB.
double gResidentMegabytes()
{
  std::ifstream File("/proc/self/statm");
  long long Pages = 0;
  long long Resident = 0;
  File >> Pages >> Resident;
  return (double)Resident * (double)sysconf(_SC_PAGESIZE) / (1024.0 * 1024.0);
}

class TPluginSoakTest : public ::testing::Test
{
protected:
  // The entry tests' global environment gives the whole run a private home
  // and no display; a run without it gets its own here.
  static void SetUpTestSuite()
  {
    setenv("DISPLAY", gDisplayNamingNoServer().c_str(), 1);
    unsetenv("WAYLAND_DISPLAY");
    if (std::getenv("XDG_CONFIG_HOME") && std::getenv("XDG_CACHE_HOME") &&
        std::getenv("XDG_DATA_HOME"))
    {
      return;
    }
    sOwnHome = gMakePrivatePluginHome("/tmp/morvex-soak-test-");
    ASSERT_FALSE(sOwnHome.empty());
  }

  static void TearDownTestSuite()
  {
    if (!sOwnHome.empty())
    {
      std::error_code Error;
      std::filesystem::remove_all(sOwnHome, Error);
      sOwnHome.clear();
    }
  }

  void Run(const TSoakProfile& rProfile);

  static std::string sOwnHome;
};

std::string TPluginSoakTest::sOwnHome;

void TPluginSoakTest::Run(const TSoakProfile& rProfile)
{
  const uint32_t Seed = rProfile.mSeed + (uint32_t)gEnvironmentInt("MORVEX_SOAK_SEED", 0);
  const double Minutes = gEnvironmentInt("MORVEX_SOAK_MINUTES", 0) > 0 ?
    (double)gEnvironmentInt("MORVEX_SOAK_MINUTES", 0) : rProfile.mMinutes;
  const double Seconds = 60.0 * Minutes;
  const auto Start = std::chrono::steady_clock::now();
  const std::string LogBefore = gLogText();

  // The host's own choices: rates and block sizes, shared by all instances
  // as they are in one host.
  std::mt19937 HostRandom(Seed);
  double TotalWeight = 0.0;
  for (const auto& Rate : rProfile.mRates)
  {
    TotalWeight += Rate.second;
  }
  auto PickRate = [&]()
  {
    double Pick = gUniform(HostRandom, 0.0, TotalWeight);
    for (const auto& Rate : rProfile.mRates)
    {
      if ((Pick -= Rate.second) <= 0.0)
      {
        return Rate.first;
      }
    }
    return rProfile.mRates.back().first;
  };
  auto PickBlock = [&]()
  {
    return rProfile.mBlockSizes[(size_t)gInteger(HostRandom, 0,
      (int)rProfile.mBlockSizes.size() - 1)];
  };
  int SampleRate = PickRate();
  int BlockSize = PickBlock();
  // A minute of simulated time at 44100 Hz, less at higher rates.
  auto Dwell = [&](int Rate) { return gWait(HostRandom, 60.0 * 44100.0 / Rate); };

  std::vector<std::unique_ptr<TSoakInstance>> Instances;
  for (int Number = 0; Number < 4; ++Number)
  {
    // Two instances keep the soft clip on in every program and are held to
    // its ceiling; two mix programs with and without it.
    Instances.push_back(std::make_unique<TSoakInstance>(Number, Seed * 7919u + (uint32_t)Number,
      Number % 2 == 0, rProfile.mEventDensity));
    std::string Error;
    ASSERT_TRUE(Instances.back()->Load(SampleRate, BlockSize, Error))
      << "instance " << Number << ": " << Error;
  }

  const double MemoryAtStart = gResidentMegabytes();
  double MemoryAtThird = 0.0;
  double SetupDue = Dwell(SampleRate);
  std::string Failure;
  bool Running = true;
  while (Running)
  {
    Running = false;
    double Slowest = Seconds;
    for (const auto& pInstance : Instances)
    {
      Slowest = std::min(Slowest, pInstance->SimulatedSeconds());
    }
    if (MemoryAtThird == 0.0 && Slowest >= Seconds / 3.0)
    {
      MemoryAtThird = gResidentMegabytes();
    }
    if (Slowest >= SetupDue)
    {
      SampleRate = PickRate();
      BlockSize = PickBlock();
      for (const auto& pInstance : Instances)
      {
        pInstance->ChangeAudioSetup(SampleRate, BlockSize);
      }
      SetupDue = Slowest + Dwell(SampleRate);
    }
    for (const auto& pInstance : Instances)
    {
      if (pInstance->SimulatedSeconds() >= Seconds)
      {
        continue;
      }
      Running = true;
      if (!pInstance->RenderBlock(Failure))
      {
        ADD_FAILURE() << rProfile.mName << " (seed " << Seed << "): " << Failure;
        Running = false;
        break;
      }
    }
    if (HasFailure())
    {
      break;
    }
  }

  const double Wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - Start).count();
  for (const auto& pInstance : Instances)
  {
    const TSoakInstance::TCounts& rCounts = pInstance->Counts();
    std::printf("%s instance %d: %.1f simulated minutes in %lld blocks (%lld changed by the "
      "effects), peak %.4f of %.0f; %lld MIDI events (%lld note-ons), %lld automations, "
      "%lld jumps, %lld loop wraps, %lld tempo and %lld signature changes, %lld play/stop, "
      "%lld program loads, %lld program switches, %lld bank round trips, %lld audio setups, "
      "%lld time info changes\n",
      rProfile.mName, pInstance->Number(), pInstance->SimulatedSeconds() / 60.0,
      rCounts.mBlocks, rCounts.mChangedBlocks, (double)pInstance->Peak(),
      (double)pInstance->Bound(), rCounts.mMidiEvents, rCounts.mNoteOns, rCounts.mAutomations,
      rCounts.mJumps, rCounts.mLoopWraps, rCounts.mTempoChanges, rCounts.mSignatureChanges,
      rCounts.mPlayToggles, rCounts.mProgramLoads, rCounts.mProgramSwitches,
      rCounts.mBankRoundTrips, rCounts.mAudioSetups, rCounts.mTimeInfoChanges);
    EXPECT_GT(rCounts.mChangedBlocks, 0) << "instance " << pInstance->Number()
      << ": the effects never changed the signal";
  }
  // Memory is reported, not judged: the sanitizer's quarantine fills
  // for a while. Leaks are the leak checker's at exit.
  std::printf("%s: %.1f s wall time, resident memory %.0f MB after loading, %.0f MB after a "
    "third, %.0f MB at the end\n", rProfile.mName, Wall, MemoryAtStart, MemoryAtThird,
    gResidentMegabytes());

  // All four close; the core types stop with the last one, which also
  // closes the log.
  for (const auto& pInstance : Instances)
  {
    pInstance->Close();
  }
  Instances.clear();

  // Exceptions caught at the entry points leave only a line in the log.
  const std::string LogAfter = gLogText();
  const std::string Added = LogAfter.size() >= LogBefore.size() &&
    LogAfter.compare(0, LogBefore.size(), LogBefore) == 0 ?
    LogAfter.substr(LogBefore.size()) : LogAfter;
  EXPECT_EQ(gCountLines(Added, "Exception"), 0) << Added;
  EXPECT_EQ(gCountLines(Added, "failed"), 0) << Added;

  // The library starts again after its last instance stopped the core types.
  TVstTestHost Fresh;
  ASSERT_TRUE(Fresh.Load(MORVEX_PLUGIN_PATH)) << Fresh.LastError();
  Fresh.Start(44100.0f, 512);
  TVstAudioBuffers Buffers(2, 2, 512);
  for (int Channel = 0; Channel < 2; ++Channel)
  {
    std::fill(Buffers.Input(Channel).begin(), Buffers.Input(Channel).end(), 0.5f);
  }
  Fresh.ProcessReplacing(Buffers);
  for (int Channel = 0; Channel < 2; ++Channel)
  {
    for (float Sample : Buffers.Output(Channel))
    {
      ASSERT_TRUE(std::isfinite(Sample));
    }
  }
}

} // namespace

// -------------------------------------------------------------------------------------------------

// Mostly the lowest rate and the largest blocks: the most simulated time
// per second of wall time.
TEST_F(TPluginSoakTest, LowRatesLargeBlocks)
{
  Run({ "LowRatesLargeBlocks", 1501, 10.0, { { 22050, 6.0 }, { 44100, 2.0 }, { 48000, 1.0 } },
    { 1024, 2048, 4096 }, 1.0 });
}

// Long stretches of steady playing with few host events, at the lowest
// rate: positions, counters and state that only drift over time.
TEST_F(TPluginSoakTest, LongSteadySession)
{
  Run({ "LongSteadySession", 2602, 30.0, { { 22050, 1.0 } }, { 4096 }, 0.25 });
}

// Every rate and block size, each for about the same wall time.
TEST_F(TPluginSoakTest, AllRatesAndBlockSizes)
{
  Run({ "AllRatesAndBlockSizes", 3703, 2.5,
    { { 22050, 1.0 }, { 44100, 1.0 }, { 48000, 1.0 }, { 88200, 1.0 }, { 96000, 1.0 },
      { 192000, 1.0 } },
    { 64, 128, 256, 512, 1024, 2048 }, 1.0 });
}

// Small blocks and ten times the events: MIDI, automation, jumps, loops and
// tempo changes close together, many of them inside one sequencer step.
TEST_F(TPluginSoakTest, SmallBlocksDenseEvents)
{
  Run({ "SmallBlocksDenseEvents", 4804, 1.0, { { 22050, 1.0 }, { 44100, 2.0 }, { 48000, 1.0 } },
    { 16, 32, 64, 128, 256 }, 10.0 });
}

// -------------------------------------------------------------------------------------------------

namespace {

// Heap allocations made on this thread while it is inside an effect call.
thread_local bool tInsideEffectCall = false;
std::atomic<long> gEffectCallAllocations(0);

void gCountAllocation(const volatile void*, size_t)
{
  if (tInsideEffectCall)
  {
    ++gEffectCallAllocations;
  }
}

void gIgnoreFree(const volatile void*)
{
}

} // namespace

// A note-on that switches the scene on the audio thread sets the observed
// program's ActiveSceneIndex (TMorvexAudioEngine::ApplySceneChange), whose
// observers on the GUI thread get it posted. A host that never calls effIdle
// (deprecated in VST 2.4; offline renderers, hosts that ignore
// audioMasterNeedIdle) never lets them run: the waiting notification stands
// for every later scene change, so the audio thread's command pool does not
// grow and the audio calls do not touch the heap.
TEST(TPluginSoakFaultTest, SceneChangesWithoutIdleCallsDoNotGrowMemoryOnTheAudioThread)
{
  if (!__sanitizer_install_malloc_and_free_hooks)
  {
    GTEST_SKIP() << "needs the sanitizer's allocation hooks";
  }
  static const bool sInstalled =
    __sanitizer_install_malloc_and_free_hooks(gCountAllocation, gIgnoreFree) != 0;
  ASSERT_TRUE(sInstalled);

  TVstTestHost Host;
  ASSERT_TRUE(Host.Load(MORVEX_PLUGIN_PATH)) << Host.LastError();
  Host.SetUseAudioThread(false);
  Host.Start(44100.0f, 64);
  Host.SetTransport(120.0, 0.0, true);
  TVstAudioBuffers Buffers(2, 2, 64);
  AEffect* pEffect = Host.Effect();

  auto RenderBlocks = [&](int Count)
  {
    for (int Block = 0; Block < Count; ++Block)
    {
      TNoteEventRecord Record((uint8_t)(1 + Block % 2), 32);
      tInsideEffectCall = true;
      pEffect->dispatcher(pEffect, effProcessEvents, 0, 0, Record.Events(), 0.0f);
      pEffect->processReplacing(pEffect, Buffers.Inputs(), Buffers.Outputs(), 64);
      tInsideEffectCall = false;
    }
  };

  // Pools and lists reach their working size first.
  RenderBlocks(500);
  gEffectCallAllocations = 0;
  RenderBlocks(4000);
  EXPECT_LE(gEffectCallAllocations.load(), 16)
    << "heap allocations inside 4000 audio calls with a scene change each";
}
