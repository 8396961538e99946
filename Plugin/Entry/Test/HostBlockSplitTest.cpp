// The built plug-in gives the same output however a host cuts its blocks,
// also when the host's musical positions carry rounding noise, as real
// hosts' do, and when the host gives only its sample position.

#include "Framework/CoreTypes/Source/GlobalStorage.h"
#include "Framework/CoreTypes/Source/Random.h"
#include "Framework/PluginShell/Source/VstPluginShell.h"
#include "Framework/PluginShell/Test/VstTestHost.h"
#include "Plugin/Engine/Source/MorvexDocument.h"
#include "Plugin/Engine/Source/MorvexEditOperations.h"
#include "Plugin/Engine/Source/RandomState.h"
#include "Plugin/Entry/Source/PluginEntry.h"
#include "Plugin/Entry/Test/ProgramChunkEditor.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

using namespace AVstSdk;

namespace {

const int kNumberOfPrograms = 16;
// The Stretcher's "Jitter" (its host index is that of its scene value).
// Its grains draw their lengths from the process's random state, which the
// clock seeds and every edit and instance moves on: meant to differ from run
// to run. Without jitter the draw has no range (the length is clamped when
// the level pushes the window out of its bounds), so the Stretcher plays.
const int kStretcherJitter = 103;
const double kTempo = 120.0;

struct TMidi
{
  int64_t mSample;
  uint8_t mStatus;
  uint8_t mData1;
  uint8_t mData2;
};

uint32_t gNext(uint32_t& rState)
{
  rState = rState * 1664525u + 1013904223u;
  return rState >> 8;
}

// A bank randomised from the given state of the random edits, the
// Stretcher without jitter. This program's own copy of the plug-in makes it,
// since its random state can be set; the clock seeds the built library's.
std::vector<char> gMakeBank(int32_t RandomState)
{
  TVstTestHost Host;
  EXPECT_TRUE(Host.Instantiate(&gVstPluginMain)) << Host.LastError();
  Host.SetUseAudioThread(false);
  Host.Start(44100.0f, 512);
  {
    AVstSdk::AEffect* pEffect = Host.Effect();
    TVstPluginShell* pShell = (pEffect && pEffect->object)
      ? static_cast<TVstPluginShell*>(static_cast<AVstSdk::AudioEffect*>(pEffect->object))
      : nullptr;
    TMorvexDocument* pDocument = pShell ? dynamic_cast<TMorvexDocument*>(pShell->Document())
      : nullptr;
    EXPECT_NE(pDocument, nullptr);
    if (pDocument == nullptr)
    {
      return std::vector<char>();
    }
    // From the initial bank and generators: the new instance has randomised
    // its bank from the clock already.
    const TGlobalStorage::TContextSwitch Switch(pShell->GlobalContextId());
    TMorvexEditOperations::SInitBank(pDocument);
    pDocument->RandomGenerator()->SetSeed(TMorvexDocument::kRandomGeneratorSeed);
    gRandomState.store(RandomState, std::memory_order_relaxed);
    TMorvexEditOperations::SRandomizeAllPrograms(pDocument);
  }
  for (int Program = 0; Program < kNumberOfPrograms; ++Program)
  {
    Host.Dispatch(effSetProgram, 0, Program);
    TProgramChunkEditor Editor(Host.GetChunk(true));
    for (int Scene = 0; Scene < 128; ++Scene)
    {
      if (Editor.HasScene(Scene))
      {
        Editor.SetParameter(Scene, kStretcherJitter, 0.0f);
      }
    }
    EXPECT_EQ(Host.SetChunk(Editor.Chunk(), true), 0);
  }
  Host.Dispatch(effSetProgram, 0, 0);
  std::vector<char> Bank = Host.GetChunk(false);
  Host.Stop();
  return Bank;
}

// Scene notes (some released), and program changes, at fixed song samples.
std::vector<TMidi> gMakeMidi(int SampleRate, int64_t Frames)
{
  std::vector<TMidi> Midi;
  uint32_t Random = 4711;
  for (int64_t Sample = SampleRate / 3; Sample < Frames; Sample += SampleRate / 4 + gNext(Random) % (SampleRate / 2))
  {
    const uint32_t Kind = gNext(Random) % 6;
    if (Kind == 0)
    {
      Midi.push_back({ Sample, 0xC0, (uint8_t)(gNext(Random) % 4), 0 });
    }
    else
    {
      const uint8_t Note = (uint8_t)(gNext(Random) % 128);
      Midi.push_back({ Sample, 0x90, Note, 100 });
      if (Kind < 3)
      {
        Midi.push_back({ Sample + (int64_t)(gNext(Random) % (uint32_t)SampleRate), 0x80, Note, 0 });
      }
    }
  }
  std::stable_sort(Midi.begin(), Midi.end(),
    [](const TMidi& A, const TMidi& B) { return A.mSample < B.mSample; });
  return Midi;
}

float gInput(int Channel, int64_t Sample)
{
  const double t = (double)Sample;
  return (float)(0.4 * std::sin(t * 0.0131 * (Channel + 1)) + 0.2 * std::sin(t * 0.00071));
}

// How the host gives its position.
enum TNoise
{
  // Musical positions to 1e-9 beats, then moved by up to one more billionth.
  kBillionths,
  // Musical positions in ticks of 1/1920 beat, as Ardour does.
  kTicks,
  // Musical positions as exact as a double holds them.
  kExact,
  // The sample position, tempo and play state, but no musical position, as
  // Audacity and offline renderers give them.
  kNoMusicalPosition,
  // No time information at all: the host answers the time request with null.
  kNoRecord
};

const char* gNoiseName(TNoise NoiseKind)
{
  switch (NoiseKind)
  {
    case kBillionths: return "positions in billionths";
    case kTicks: return "positions in ticks";
    case kExact: return "exact positions";
    case kNoMusicalPosition: return "no musical position";
    case kNoRecord: return "no time information";
  }
  return "?";
}

// Renders the song in blocks of the given sizes (repeated) with a playing
// transport whose position is given as the kind says. Left then right
// channel. Without the song's notes only the transport can start the
// sequencer; a transport that does not play stands at the song's start.
std::vector<float> gRender(const std::vector<char>& Bank, int SampleRate, int64_t Frames,
  const std::vector<int>& BlockSizes, TNoise NoiseKind, uint32_t NoiseSeed,
  bool WithNotes = true, bool Playing = true)
{
  TVstTestHost Host;
  EXPECT_TRUE(Host.Load(MORVEX_PLUGIN_PATH)) << Host.LastError();
  Host.SetUseAudioThread(false);
  const int MaxBlockSize = *std::max_element(BlockSizes.begin(), BlockSizes.end());
  Host.Start((float)SampleRate, MaxBlockSize);
  EXPECT_EQ(Host.SetChunk(Bank, false), 0);
  Host.SetAdvanceTransport(false);
  VstTimeInfo& rTime = Host.TimeInfo();

  // The instance started with a bank of its own: a second of silence with
  // the transport standing lets the loaded bank's values settle.
  TVstAudioBuffers Buffers(2, 2, std::max(4096, MaxBlockSize));
  Host.SetTransport(kTempo, 0.0, false);
  for (int Block = 0; Block < SampleRate / 512; ++Block)
  {
    Host.ProcessReplacing(Buffers, 512);
  }
  Host.SetTransport(kTempo, 0.0, Playing);
  if (NoiseKind == kNoMusicalPosition)
  {
    rTime.flags &= ~kVstPpqPosValid;
  }
  Host.SetTimeInfoAvailable(NoiseKind != kNoRecord);

  const std::vector<TMidi> Midi = WithNotes ? gMakeMidi(SampleRate, Frames) : std::vector<TMidi>();
  size_t NextEvent = 0;
  uint32_t Noise = NoiseSeed;

  std::vector<float> Output((size_t)(2 * Frames));
  size_t NextSize = 0;
  for (int64_t Start = 0; Start < Frames; )
  {
    const int Count = (int)std::min<int64_t>(BlockSizes[NextSize], Frames - Start);
    NextSize = (NextSize + 1) % BlockSizes.size();

    const int64_t At = Playing ? Start : 0;
    const double Exact = (double)At / (double)SampleRate * kTempo / 60.0;
    rTime.samplePos = (double)At;
    switch (NoiseKind)
    {
      case kTicks:
        rTime.ppqPos = std::round(Exact * 1920.0) / 1920.0;
        break;
      case kBillionths:
        rTime.ppqPos = std::round(Exact * 1.0e9) / 1.0e9 +
          (double)((int)(gNext(Noise) % 3) - 1) * 1.0e-9;
        break;
      case kExact:
        rTime.ppqPos = Exact;
        break;
      case kNoMusicalPosition:
      case kNoRecord:
        // Nonsense that must not be read.
        rTime.ppqPos = 1.0e6;
        break;
    }

    std::vector<VstMidiEvent> Events;
    while (NextEvent < Midi.size() && Midi[NextEvent].mSample < Start + Count)
    {
      const TMidi& rMidi = Midi[NextEvent++];
      Events.push_back(TVstTestHost::SMidiEvent((VstInt32)(rMidi.mSample - Start),
        rMidi.mStatus, rMidi.mData1, rMidi.mData2));
    }
    if (!Events.empty())
    {
      Host.SendMidi(Events);
    }

    for (int Channel = 0; Channel < 2; ++Channel)
    {
      for (int i = 0; i < Count; ++i)
      {
        Buffers.Input(Channel)[(size_t)i] = gInput(Channel, Start + i);
      }
    }
    Host.ProcessReplacing(Buffers, Count);
    for (int Channel = 0; Channel < 2; ++Channel)
    {
      std::copy(Buffers.Output(Channel).begin(), Buffers.Output(Channel).begin() + Count,
        Output.begin() + (ptrdiff_t)(Channel * Frames + Start));
    }
    Start += Count;
  }
  Host.Stop();
  return Output;
}

int64_t gFirstDifference(const std::vector<float>& A, const std::vector<float>& B)
{
  for (size_t i = 0; i < std::min(A.size(), B.size()); ++i)
  {
    // Bit for bit: NaN never equals, so compare the patterns.
    if (std::memcmp(&A[i], &B[i], sizeof(float)) != 0)
    {
      return (int64_t)i;
    }
  }
  return (A.size() == B.size()) ? -1 : (int64_t)std::min(A.size(), B.size());
}

struct TCase
{
  TNoise mNoise;
  int mSampleRate;
};

const TCase kCases[] = { { kBillionths, 44100 }, { kBillionths, 48000 },
  { kBillionths, 96000 }, { kTicks, 44100 }, { kTicks, 48000 }, { kTicks, 96000 },
  { kNoMusicalPosition, 44100 }, { kNoMusicalPosition, 48000 },
  { kNoMusicalPosition, 96000 } };

std::vector<int> gRandomSizes()
{
  std::vector<int> Sizes;
  uint32_t Random = 99;
  for (int i = 0; i < 200; ++i)
  {
    Sizes.push_back(1 + (int)(gNext(Random) % 4096));
  }
  return Sizes;
}

// Renders three seconds of the song for every case and split and compares
// each output with the first split's. In billionths every split gets other
// noise: the first blocks start a billionth below, on and above the beat.
// Without a musical position every split must give what the exact musical
// position gives at the first split.
void gExpectTheSameOutputForEveryBlockSplit(const std::vector<char>& Bank,
  const std::vector<TCase>& Cases, const std::vector<std::vector<int>>& Splits)
{
  ASSERT_FALSE(Bank.empty());

  for (const TCase& Case : Cases)
  {
    const TNoise NoiseKind = Case.mNoise;
    const int SampleRate = Case.mSampleRate;
    SCOPED_TRACE(gNoiseName(NoiseKind));
    SCOPED_TRACE(SampleRate);
    const int64_t Frames = 3 * (int64_t)SampleRate;
    std::vector<float> Reference;
    if (NoiseKind == kNoMusicalPosition)
    {
      Reference = gRender(Bank, SampleRate, Frames, Splits[0], kExact, 0);
    }
    uint32_t NoiseSeed = 1;
    for (const std::vector<int>& Split : Splits)
    {
      SCOPED_TRACE(Split.size() == 1 ? std::to_string(Split[0]) : std::string("random sizes"));
      const std::vector<float> Output = gRender(Bank, SampleRate, Frames, Split, NoiseKind,
        NoiseSeed++);
      if (Reference.empty())
      {
        Reference = Output;
        // The effects really play: much of the output is not the input.
        int64_t Changed = 0;
        for (int64_t i = 0; i < Frames; ++i)
        {
          Changed += (std::fabs(Output[(size_t)i] - gInput(0, i)) > 1.0e-3f) ? 1 : 0;
        }
        EXPECT_GT(Changed, Frames / 10);
        continue;
      }
      const int64_t Difference = gFirstDifference(Output, Reference);
      EXPECT_EQ(Difference, -1) << "first difference at sample " << (Difference % Frames)
        << " of channel " << (Difference / Frames);
    }
  }
}

void gExpectTheSameOutputForEveryBlockSplit(const std::vector<char>& Bank)
{
  gExpectTheSameOutputForEveryBlockSplit(Bank, std::vector<TCase>(std::begin(kCases),
    std::end(kCases)), { { 1024 }, { 1 }, { 64 }, { 256 }, { 4096 }, { 333 }, gRandomSizes() });
}

std::vector<char> gReadFixedBank()
{
  // Not beside __FILE__: a compiler cache may hand the compiler a path
  // relative to the build folder.
  const std::filesystem::path Path =
    std::filesystem::path(MORVEX_ENTRY_TEST_FOLDER) / "HostBlockSplitBank.xml";
  std::ifstream File(Path, std::ios::binary);
  EXPECT_TRUE(File.good()) << Path;
  return std::vector<char>((std::istreambuf_iterator<char>(File)),
    std::istreambuf_iterator<char>());
}

} // namespace

// A bank that a new instance once randomised (every effect but the one left
// out plays in it), kept beside this file. Among others it switches a
// program while the Gater plays in a scene of another time mode.
TEST(THostBlockSplitTest, EveryKindOfHostPositionGivesTheSameOutputForEveryBlockSplit)
{
  gExpectTheSameOutputForEveryBlockSplit(gReadFixedBank());
}

// The song switches to program 3 at sample 14700 (44.1 kHz), inside a block
// for both splits: its own master mix and volume count from that sample on.
TEST(THostBlockSplitTest, ProgramChangeInsideABlockTakesItsMasterValuesFromItsSample)
{
  const std::vector<char> Fixed = gReadFixedBank();
  std::string Text(Fixed.begin(), Fixed.end());
  const size_t Program = Text.find("<Program3>");
  ASSERT_NE(Program, std::string::npos);
  for (const char* pTag : { "MasterMix", "MasterVolume" })
  {
    const std::string Open = std::string("<") + pTag + ">";
    const size_t Start = Text.find(Open, Program);
    const size_t End = Text.find("</", Start);
    ASSERT_NE(End, std::string::npos);
    Text.replace(Start + Open.size(), End - Start - Open.size(), "0.25");
  }
  const std::vector<char> Bank(Text.begin(), Text.end());

  const int64_t Frames = 44100;
  const std::vector<float> Whole = gRender(Bank, 44100, Frames, { 1024 }, kBillionths, 1);
  const std::vector<float> Split = gRender(Bank, 44100, Frames, { 64 }, kBillionths, 2);
  const int64_t Difference = gFirstDifference(Split, Whole);
  EXPECT_EQ(Difference, -1) << "first difference at sample " << (Difference % Frames);
  // The new master values really play: quieter after the switch.
  const std::vector<float> Plain = gRender(Fixed, 44100, Frames, { 1024 }, kBillionths, 1);
  double Energy = 0.0;
  double PlainEnergy = 0.0;
  for (int64_t i = 14800; i < 30000; ++i)
  {
    Energy += (double)Whole[(size_t)i] * (double)Whole[(size_t)i];
    PlainEnergy += (double)Plain[(size_t)i] * (double)Plain[(size_t)i];
  }
  EXPECT_LT(Energy, 0.8 * PlainEnergy);
}

// Every program of the bank starts with the transport, and without notes
// only the transport moves the pattern. A host that gives its sample
// position but no musical position plays it as the exact musical position
// does; one that gives no time information at all never says that its
// transport plays, so the pattern stays where a standing transport leaves it.
TEST(THostBlockSplitTest, TheTransportAloneMovesThePatternAsTheHostsTimeInformationSays)
{
  const std::vector<char> Bank = gReadFixedBank();
  const int64_t Frames = 2 * 44100;
  const bool WithNotes = false;
  const std::vector<float> Standing =
    gRender(Bank, 44100, Frames, { 512 }, kExact, 1, WithNotes, false);
  const std::vector<float> Started =
    gRender(Bank, 44100, Frames, { 512 }, kExact, 1, WithNotes, true);
  // Not a vacuous comparison: the started transport changes the output.
  ASSERT_NE(gFirstDifference(Started, Standing), -1);

  struct TRow
  {
    TNoise mKind;
    const std::vector<float>* mpExpected;
  };
  for (const TRow& Row : { TRow{ kNoMusicalPosition, &Started }, TRow{ kNoRecord, &Standing } })
  {
    SCOPED_TRACE(gNoiseName(Row.mKind));
    for (const std::vector<int>& Split : std::vector<std::vector<int>>{ { 512 }, { 8192 }, { 333 } })
    {
      SCOPED_TRACE(Split[0]);
      const std::vector<float> Output =
        gRender(Bank, 44100, Frames, Split, Row.mKind, 1, WithNotes, true);
      const int64_t Difference = gFirstDifference(Output, *Row.mpExpected);
      EXPECT_EQ(Difference, -1) << "first difference at sample " << (Difference % Frames)
        << " of channel " << (Difference / Frames);
    }
  }
}

// Banks randomised from fixed random states, so that every run plays the
// same banks. Each plays at one rate with positions in billionths; the
// splits start a billionth below, on and above the beat.
class THostBlockSplitRandomBankTest : public ::testing::TestWithParam<int32_t>
{
};

TEST_P(THostBlockSplitRandomBankTest, GivesTheSameOutputForEveryBlockSplit)
{
  const int32_t RandomState = GetParam();
  gExpectTheSameOutputForEveryBlockSplit(gMakeBank(RandomState),
    { kCases[RandomState % 3] }, { { 1024 }, { 64 }, { 333 }, gRandomSizes() });
}

// In 12, 13, 23 and 27 the Randomizer drew from another table value when the
// host's first position was a hair below 0.
INSTANTIATE_TEST_SUITE_P(RandomStates, THostBlockSplitRandomBankTest,
  ::testing::Values(1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20,
    21, 22, 23, 24, 27));
