// The built plug-in, driven through its C entry point in the orders real
// hosts use: a rate set again while it is resumed (Audacity sets 44100, then
// the project's rate), a resume before each track of an apply over several
// tracks, instances one after another at other rates, a tempo change in a
// host that gives no musical position.

#include "Framework/PluginShell/Test/VstTestHost.h"
#include "Plugin/Entry/Test/ProgramChunkEditor.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

using namespace AVstSdk;

namespace {

const double kTempo = 120.0;
const int kNumberOfDevices = 11;
const int kFirstEffectHostIndex = 10;
const int kParametersPerEffect = 20;
const int kMixOffset = 1;
const int kVolumeOffset = 3;
const int kDistortion = 7;
const int kDelay = 9;
// The Delay's "Feedback".
const int kDelayFeedbackOffset = 9;

const char* const kDeviceNames[kNumberOfDevices] = { "Randomizer", "Modulator", "Tape Stop",
  "Retrigger", "Reverser", "Stretcher", "Lofi", "Distortion", "Gater", "Delay", "Shuffler" };

int gHostIndex(int Device, int Offset)
{
  return kFirstEffectHostIndex + (Device - 1) * kParametersPerEffect + Offset;
}

using TSignal = std::function<float(int Channel, int64_t Sample)>;

// Never exactly 0, so that a muted step shows as exact zeros.
float gSteadySignal(int Channel, int64_t Sample)
{
  return 0.5f + 0.25f * (float)std::sin((double)Sample * 0.013 * (Channel + 1));
}

float gLoudSine(int Channel, int64_t Sample)
{
  return 0.9f * (float)std::sin((double)Sample * 2.0 * M_PI * 440.0 / 44100.0 + Channel);
}

float gSilence(int, int64_t)
{
  return 0.0f;
}

// Program 0 of the bank kept beside the block-split test: every parameter
// is fixed, where a new instance randomises its own bank.
std::vector<char> gFixedProgram()
{
  const std::filesystem::path Path =
    std::filesystem::path(MORVEX_ENTRY_TEST_FOLDER) / "HostBlockSplitBank.xml";
  std::ifstream File(Path, std::ios::binary);
  EXPECT_TRUE(File.good()) << Path;
  const std::vector<char> Bank((std::istreambuf_iterator<char>(File)),
    std::istreambuf_iterator<char>());

  TVstTestHost Host;
  EXPECT_TRUE(Host.Load(MORVEX_PLUGIN_PATH)) << Host.LastError();
  Host.SetUseAudioThread(false);
  Host.Start(44100.0f, 512);
  EXPECT_EQ(Host.SetChunk(Bank, false), 0);
  Host.Dispatch(effSetProgram, 0, 0);
  std::vector<char> Program = Host.GetChunk(true);
  Host.Stop();
  return Program;
}

// Host trigger mode, 4 beats of 2 steps, the Randomizer and every sequence
// off but the given device's.
TProgramChunkEditor gPatternProgram(int Device, const std::string& Steps)
{
  TProgramChunkEditor Editor(gFixedProgram());
  Editor.SetProgramValue("TriggerMode", "0");
  Editor.SetProgramValue("QuantizeFactor", "0");
  Editor.SetSequencerValue(0, "NumBeats", "4");
  Editor.SetSequencerValue(0, "NumStepsPerBeat", "2");
  Editor.SetSequencerValue(0, "LoopEnabled", "true");
  Editor.ClearAllSequences();
  Editor.SetSequence(0, Device, Steps + std::string(64 - Steps.size(), '-'));
  for (int Effect = 1; Effect < kNumberOfDevices; ++Effect)
  {
    Editor.SetParameter(0, gHostIndex(Effect, 0), 0.0f);
  }
  Editor.SetParameter(0, gHostIndex(Device, kMixOffset), 1.0f);
  return Editor;
}

// The Distortion at volume 0 on every odd step: the output is exactly 0
// there (after the 1 ms fade) and the input elsewhere.
std::vector<char> gMutedOddStepsProgram()
{
  TProgramChunkEditor Editor = gPatternProgram(kDistortion, "-*-*-*-*");
  Editor.SetParameter(0, gHostIndex(kDistortion, kVolumeOffset), 0.0f);
  return Editor.Chunk();
}

// One instance driven by hand: every call the test makes is one a host
// makes. The transport plays at 120 beats per minute and gives the sample
// position (and, when asked, the musical position), as set for each block.
class TInstance
{
public:
  TInstance()
  {
    EXPECT_TRUE(mHost.Load(MORVEX_PLUGIN_PATH)) << mHost.LastError();
    mHost.SetUseAudioThread(false);
    mHost.SetAdvanceTransport(false);
    mHost.Dispatch(effOpen);
  }

  void SetRate(float Rate) { mHost.Dispatch(effSetSampleRate, 0, 0, nullptr, Rate); }
  void SetBlockSize(int Frames) { mHost.Dispatch(effSetBlockSize, 0, Frames); }
  void Resume() { mHost.Dispatch(effMainsChanged, 0, 1); }
  void Suspend() { mHost.Dispatch(effMainsChanged, 0, 0); }
  void SetProgram(const std::vector<char>& Chunk)
  {
    EXPECT_EQ(mHost.SetChunk(Chunk, true), 0);
  }
  // Rate and block size set before the resume, the program after it.
  void Start(int Rate, int Block, const std::vector<char>& Program)
  {
    SetRate((float)Rate);
    SetBlockSize(Block);
    Resume();
    SetProgram(Program);
  }

  // Renders Frames samples of the signal in blocks of Block, the song (and
  // the signal) starting at sample 0 with the first block. TempoAt gives
  // the tempo for a block that starts at a song sample; MusicalPosition
  // adds the quarter notes that the host's song comes to.
  std::vector<float> Render(int Rate, const TSignal& Signal, int64_t Frames, int Block,
    bool MusicalPosition = false,
    const std::function<double(int64_t)>& TempoAt = [](int64_t) { return kTempo; })
  {
    TVstAudioBuffers Buffers(2, 2, Block);
    VstTimeInfo& rTime = mHost.TimeInfo();
    rTime.sampleRate = (double)Rate;
    std::vector<float> Output((size_t)(2 * Frames));
    double Beats = 0.0;
    for (int64_t Start = 0; Start < Frames; Start += Block)
    {
      const int Count = (int)std::min<int64_t>(Block, Frames - Start);
      const double Tempo = TempoAt(Start);
      mHost.SetTransport(Tempo, Beats, true);
      if (!MusicalPosition)
      {
        rTime.flags &= ~kVstPpqPosValid;
        rTime.ppqPos = 1.0e6;
      }
      rTime.samplePos = (double)Start;
      for (int Channel = 0; Channel < 2; ++Channel)
      {
        for (int i = 0; i < Count; ++i)
        {
          Buffers.Input(Channel)[(size_t)i] = Signal(Channel, Start + i);
        }
      }
      mHost.ProcessReplacing(Buffers, Count);
      for (int Channel = 0; Channel < 2; ++Channel)
      {
        std::copy(Buffers.Output(Channel).begin(), Buffers.Output(Channel).begin() + Count,
          Output.begin() + (ptrdiff_t)(Channel * Frames + Start));
      }
      Beats += (double)Count * Tempo / 60.0 / (double)Rate;
    }
    return Output;
  }

private:
  TVstTestHost mHost;
};

int64_t gFirstDifference(const std::vector<float>& A, const std::vector<float>& B)
{
  for (size_t i = 0; i < std::min(A.size(), B.size()); ++i)
  {
    if (std::memcmp(&A[i], &B[i], sizeof(float)) != 0)
    {
      return (int64_t)i;
    }
  }
  return (A.size() == B.size()) ? -1 : (int64_t)std::min(A.size(), B.size());
}

float gPeak(const std::vector<float>& Samples)
{
  float Peak = 0.0f;
  for (float Sample : Samples)
  {
    Peak = std::max(Peak, std::fabs(Sample));
  }
  return Peak;
}

// The samples where a run of exact zeros (on both channels) begins.
std::vector<int64_t> gSilenceStarts(const std::vector<float>& Output, int64_t Frames)
{
  std::vector<int64_t> Starts;
  bool Silent = true;
  for (int64_t i = 0; i < Frames; ++i)
  {
    const bool Zero = Output[(size_t)i] == 0.0f && Output[(size_t)(Frames + i)] == 0.0f;
    if (Zero && !Silent)
    {
      Starts.push_back(i);
    }
    Silent = Zero;
  }
  return Starts;
}

} // namespace

// However the host sets rate and block size around the resume, the
// pattern's steps last what the rate says, and the output is what the host
// gets when it sets them before the resume.
TEST(THostResumeTest, ARateOrBlockSizeSetWhileResumedTakesEffectBeforeTheNextBlock)
{
  enum TOrder
  {
    kRateBeforeResume,
    // Audacity: 44100, resume, the chunk, then the project's rate.
    kRateAgainWhileResumed,
    // A host that changes its buffer size while running, between blocks.
    kBlockSizeWhileResumed
  };
  struct TRow
  {
    TOrder mOrder;
    int mRate;
    const char* mName;
  };
  const TRow Rows[] = {
    { kRateBeforeResume, 44100, "rate before resume, 44.1 kHz" },
    { kRateAgainWhileResumed, 48000, "rate again while resumed, 48 kHz" },
    { kRateAgainWhileResumed, 96000, "rate again while resumed, 96 kHz" },
    { kBlockSizeWhileResumed, 48000, "block size while resumed, 48 kHz" },
  };
  const std::vector<char> Program = gMutedOddStepsProgram();
  const int Block = 1024;

  for (const TRow& Row : Rows)
  {
    SCOPED_TRACE(Row.mName);
    const int64_t Frames = 2 * (int64_t)Row.mRate;

    TInstance Reference;
    Reference.Start(Row.mRate, Block, Program);
    const std::vector<float> Expected =
      Reference.Render(Row.mRate, gSteadySignal, Frames, Block);

    TInstance Host;
    std::vector<float> Output;
    switch (Row.mOrder)
    {
      case kRateBeforeResume:
        Output = Expected;
        break;
      case kRateAgainWhileResumed:
        Host.SetRate(44100.0f);
        Host.SetBlockSize(Block);
        Host.Resume();
        Host.SetProgram(Program);
        Host.SetRate((float)Row.mRate);
        Output = Host.Render(Row.mRate, gSteadySignal, Frames, Block);
        break;
      case kBlockSizeWhileResumed:
        Host.Start(Row.mRate, 256, Program);
        Host.SetBlockSize(4096);
        Output = Host.Render(Row.mRate, gSteadySignal, Frames, 4096);
        break;
    }

    const int64_t Difference = gFirstDifference(Output, Expected);
    EXPECT_EQ(Difference, -1) << "first difference at sample " << (Difference % Frames)
      << " of channel " << (Difference / Frames);

    // Two steps of 0.25 s from one muted step to the next.
    const std::vector<int64_t> Starts = gSilenceStarts(Output, Frames);
    ASSERT_GE(Starts.size(), 3u);
    for (size_t i = 1; i < Starts.size(); ++i)
    {
      EXPECT_EQ(Starts[i] - Starts[i - 1], (int64_t)Row.mRate / 2) << "muted step " << i;
    }
  }
}

// An apply over two tracks with one instance: a loud track, then (after the
// host's suspend, chunk and resume) silence. The silence renders exactly as
// a new instance renders it, whatever the effect left behind. A transport
// jump without a suspend is not a new start: the tails stay.
TEST(THostResumeTest, EveryResumeStartsCleanAndAJumpKeepsTheTails)
{
  const int Rate = 44100;
  const int Block = 512;
  const int64_t LoudFrames = 3 * Rate / 2;
  const int64_t SilentFrames = 2 * Rate;

  for (int Device = 1; Device < kNumberOfDevices; ++Device)
  {
    for (const char* pSteps : { "*-------", "********" })
    {
      SCOPED_TRACE(std::string(kDeviceNames[Device]) + " " + pSteps);
      TProgramChunkEditor Editor = gPatternProgram(Device, pSteps);
      if (Device == kDelay)
      {
        Editor.SetParameter(0, gHostIndex(kDelay, kDelayFeedbackOffset), 0.9f);
      }
      const std::vector<char> Program = Editor.Chunk();

      TInstance Fresh;
      Fresh.Start(Rate, Block, Program);
      const std::vector<float> Expected = Fresh.Render(Rate, gSilence, SilentFrames, Block);

      TInstance Resumed;
      Resumed.Start(Rate, Block, Program);
      const std::vector<float> Loud = Resumed.Render(Rate, gLoudSine, LoudFrames, Block);
      ASSERT_GT(gPeak(Loud), 0.1f);
      Resumed.Suspend();
      Resumed.SetProgram(Program);
      Resumed.Resume();
      const std::vector<float> Output = Resumed.Render(Rate, gSilence, SilentFrames, Block);
      const int64_t Difference = gFirstDifference(Output, Expected);
      EXPECT_EQ(Difference, -1) << "first difference at sample " << (Difference % SilentFrames)
        << " of channel " << (Difference / SilentFrames) << ", peak " << gPeak(Output);

      // On every step the Delay runs on through the jump, its feedback with it.
      if (Device == kDelay && std::string(pSteps) == "********")
      {
        TInstance Jumped;
        Jumped.Start(Rate, Block, Program);
        Jumped.Render(Rate, gLoudSine, LoudFrames, Block);
        Jumped.SetProgram(Program);
        const std::vector<float> Tails = Jumped.Render(Rate, gSilence, SilentFrames, Block);
        EXPECT_GT(gPeak(Tails), 0.01f);
      }
    }
  }
}

// Audacity makes a new instance for every apply, at the project's rate: an
// instance at 44.1 kHz renders the same after others ran at 96 and 48 kHz in
// the process, though it never sets a rate of its own.
TEST(THostResumeTest, AnInstanceRendersTheSameAfterOthersRanAtOtherRates)
{
  // The Distortion's own ramps glide from a new device's values to the
  // scene's when it first starts.
  const std::vector<char> Program = gPatternProgram(kDistortion, "********").Chunk();
  const int Block = 1024;
  auto RenderAt = [&](int Rate)
  {
    TInstance Host;
    Host.Start(Rate, Block, Program);
    return Host.Render(Rate, gSteadySignal, Rate / 2, Block);
  };
  RenderAt(96000);
  const std::vector<float> First = RenderAt(44100);
  RenderAt(48000);
  const std::vector<float> Again = RenderAt(44100);
  const int64_t Difference = gFirstDifference(Again, First);
  EXPECT_EQ(Difference, -1) << "first difference at sample " << (Difference % (44100 / 2));
}

// A host without a musical position changes the tempo from 120 to 150 beats
// per minute two beats into the song, its sample position running on: the
// pattern goes on from beat 2 at the new tempo, as in a host that gives the
// musical position.
TEST(THostResumeTest, ATempoChangeWithoutAMusicalPositionKeepsThePatternWhereItIs)
{
  const int Rate = 44100;
  const int Block = 441;
  const int64_t Change = Rate;
  const int64_t Frames = 4 * (int64_t)Rate;
  const std::vector<char> Program = gMutedOddStepsProgram();
  const auto TempoAt = [&](int64_t Start) { return (Start < Change) ? kTempo : 150.0; };

  std::vector<float> Renders[2];
  for (bool MusicalPosition : { true, false })
  {
    TInstance Host;
    Host.Start(Rate, Block, Program);
    Renders[MusicalPosition ? 0 : 1] =
      Host.Render(Rate, gSteadySignal, Frames, Block, MusicalPosition, TempoAt);
  }
  const int64_t Difference = gFirstDifference(Renders[1], Renders[0]);
  EXPECT_EQ(Difference, -1) << "first difference at sample " << (Difference % Frames);

  // After the change two steps last 0.4 s.
  const std::vector<int64_t> Starts = gSilenceStarts(Renders[1], Frames);
  int Checked = 0;
  for (size_t i = 1; i < Starts.size(); ++i)
  {
    if (Starts[i - 1] > Change)
    {
      EXPECT_EQ(Starts[i] - Starts[i - 1], (int64_t)(Rate * 2 * 60 / 150 / 2)) << "muted step " << i;
      ++Checked;
    }
  }
  EXPECT_GE(Checked, 3);
}
