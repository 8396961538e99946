// The built plug-in, driven through its C entry point, after a host block
// holding NaN and infinities: within a second of clean input its output is
// finite again, whatever the effects' feedback and length settings.

#include "Framework/PluginShell/Test/VstTestHost.h"
#include "Plugin/Entry/Test/ProgramChunkEditor.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <ostream>
#include <random>
#include <string>
#include <vector>

using namespace AVstSdk;

namespace {

const int kSampleRate = 44100;
const int kBlockSize = 256;
const int kNumberOfDevices = 11;
const int kNumberOfHostParameters = 210;
// Host parameters: the master's block of 10, then 20 per effect, each
// beginning with weight, mix, pan, volume, filter type, frequency and Q.
const int kFirstEffectIndex = 10;
const int kParametersPerEffect = 20;
const int kWeight = 0;
const int kMix = 1;
const int kFilterType = 4;
const int kFilterQ = 6;
const int kFirstOwnParameter = 7;

struct THostCase
{
  // 1 to 10 for one effect, 0 for all ten.
  int mDevice;
  // The effects' own parameters and the filters' Q.
  float mEnd;
  // The host's output buffers are its input buffers.
  bool mInPlace;
  // Not 0: every host parameter at random from this seed, some beyond
  // 0..1, instead of the ends.
  uint32_t mRandomSeed;
};

std::string gCaseName(const THostCase& Case)
{
  std::string Name = (Case.mDevice == 0) ? "AllTen" : "Device" + std::to_string(Case.mDevice);
  Name += (Case.mRandomSeed != 0) ? "AtRandom" : (Case.mEnd == 0.0f ? "AtZero" : "AtOne");
  return Name + (Case.mInPlace ? "InPlace" : "");
}

// The test's name says it all: without this, gtest would print the case's
// bytes (padding included) into the name CTest lists.
void PrintTo(const THostCase& Case, std::ostream* pStream)
{
  *pStream << gCaseName(Case);
}

int gHostIndex(int Device, int Offset)
{
  return kFirstEffectIndex + (Device - 1) * kParametersPerEffect + Offset;
}

float gInput(int Channel, int64_t Sample)
{
  const double t = (double)Sample;
  return (float)(0.4 * std::sin(t * 0.0131 * (Channel + 1)) + 0.2 * std::sin(t * 0.00071) +
    0.1 * std::sin(t * 0.37 + Channel));
}

class TNonFiniteHostTest : public ::testing::TestWithParam<THostCase>
{
protected:
  // Renders Frames from the host's sample position, NaN and infinities at
  // some samples when Poison is set; appends the outputs.
  void Render(int Frames, bool Poison, std::vector<float>& Left, std::vector<float>& Right)
  {
    const float kNan = std::numeric_limits<float>::quiet_NaN();
    const float kInf = std::numeric_limits<float>::infinity();
    const float Bad[] = { kNan, kInf, -kInf };
    for (int Start = 0; Start < Frames; Start += kBlockSize)
    {
      const int Count = std::min(kBlockSize, Frames - Start);
      TVstAudioBuffers Buffers(2, 2, Count);
      if (GetParam().mInPlace)
      {
        Buffers.SetInPlace();
      }
      for (int Channel = 0; Channel < 2; ++Channel)
      {
        std::vector<float>& Input = Buffers.Input(Channel);
        for (int i = 0; i < Count; ++i)
        {
          Input[(size_t)i] = gInput(Channel, mPosition + i);
        }
        if (Poison)
        {
          int k = Channel;
          for (int Position : { 0, 1, 2, 33, 128, 129, Count - 1 })
          {
            Input[(size_t)Position] = Bad[k++ % 3];
          }
        }
      }
      mHost.ProcessReplacing(Buffers, Count);
      const int Out = GetParam().mInPlace ? 0 : 1;
      const std::vector<float>& OutLeft = Out ? Buffers.Output(0) : Buffers.Input(0);
      const std::vector<float>& OutRight = Out ? Buffers.Output(1) : Buffers.Input(1);
      Left.insert(Left.end(), OutLeft.begin(), OutLeft.begin() + Count);
      Right.insert(Right.end(), OutRight.begin(), OutRight.begin() + Count);
      mPosition += Count;
    }
  }

  TVstTestHost mHost;
  int64_t mPosition = 0;
};

} // namespace

TEST_P(TNonFiniteHostTest, OutputIsFiniteWithinASecond)
{
  const THostCase Case = GetParam();
  ASSERT_TRUE(mHost.Load(MORVEX_PLUGIN_PATH)) << mHost.LastError();
  mHost.Start((float)kSampleRate, 1024);

  // The playing effects trigger on the first step and hold on all others;
  // the Randomizer stays off.
  TProgramChunkEditor Editor(mHost.GetChunk(true));
  Editor.SetProgramValue("TriggerMode", "0");
  Editor.SetProgramValue("QuantizeFactor", "0");
  Editor.SetSequencerValue(0, "NumBeats", "4");
  Editor.SetSequencerValue(0, "NumStepsPerBeat", "4");
  Editor.SetSequencerValue(0, "LoopEnabled", "true");
  Editor.ClearAllSequences();
  for (int Device = 1; Device < kNumberOfDevices; ++Device)
  {
    if (Case.mDevice == 0 || Case.mDevice == Device)
    {
      Editor.SetSequence(0, Device, "*" + std::string(63, '+'));
    }
  }
  ASSERT_EQ(mHost.SetChunk(Editor.Chunk(), true), 0);

  if (Case.mRandomSeed != 0)
  {
    std::mt19937 Random(Case.mRandomSeed);
    std::uniform_real_distribution<float> Value(-0.5f, 1.5f);
    for (int Index = 0; Index < kNumberOfHostParameters; ++Index)
    {
      mHost.SetParameter(Index, Value(Random));
    }
  }
  else
  {
    for (int Device = 1; Device < kNumberOfDevices; ++Device)
    {
      mHost.SetParameter(gHostIndex(Device, kWeight), 0.0f);
      if (Case.mDevice != 0 && Case.mDevice != Device)
      {
        continue;
      }
      mHost.SetParameter(gHostIndex(Device, kMix), 1.0f);
      // One of the four filter types (Lowpass to Highpass) per effect.
      mHost.SetParameter(gHostIndex(Device, kFilterType), (float)(1 + Device % 4) / 4.0f);
      mHost.SetParameter(gHostIndex(Device, kFilterQ), Case.mEnd);
      for (int Offset = kFirstOwnParameter; Offset < kParametersPerEffect; ++Offset)
      {
        mHost.SetParameter(gHostIndex(Device, Offset), Case.mEnd);
      }
    }
  }
  mHost.SetTransport(120.0, 0.0, true);
  mHost.SetAdvanceTransport(true);

  std::vector<float> Left, Right;
  Render(kSampleRate / 2, false, Left, Right);
  Render(kBlockSize, true, Left, Right);
  Left.clear();
  Right.clear();
  Render(kSampleRate, false, Left, Right);

  int NonFinite = 0;
  int First = -1;
  for (int i = kSampleRate / 2; i < kSampleRate; ++i)
  {
    if (!std::isfinite(Left[(size_t)i]) || !std::isfinite(Right[(size_t)i]))
    {
      First = (First < 0) ? i : First;
      ++NonFinite;
    }
  }
  EXPECT_EQ(NonFinite, 0) << "first non-finite sample " << First << " after the poisoned block";
  mHost.Stop();
}

INSTANTIATE_TEST_SUITE_P(EveryEffectAndAllTen, TNonFiniteHostTest,
  ::testing::ValuesIn([]
  {
    std::vector<THostCase> Cases;
    for (int Device = 0; Device < kNumberOfDevices; ++Device)
    {
      Cases.push_back(THostCase{Device, 0.0f, false, 0});
      Cases.push_back(THostCase{Device, 1.0f, false, 0});
    }
    Cases.push_back(THostCase{0, 0.0f, true, 0});
    Cases.push_back(THostCase{0, 1.0f, true, 0});
    Cases.push_back(THostCase{0, 0.0f, false, 49});
    Cases.push_back(THostCase{0, 0.0f, true, 49});
    return Cases;
  }()),
  [](const ::testing::TestParamInfo<THostCase>& Info) { return gCaseName(Info.param); });
