#pragma once

#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>
#include <vector>

// What the engine and plug-in benchmarks share: the rates and block sizes,
// the scenarios, the program set-up, the block timer and the table of
// results that the summary prints at the end of the run.

namespace
{
  // Kept in one place so that engine, plug-in and peers run the same grid.
  const int kBenchSampleRates[] = { 44100, 96000, 192000 };
  const int kBenchBlockSizes[] = { 32, 128, 512, 2048 };
  const int kBenchMaximumBlockSize = 2048;
  const int kBenchTimedBlocks = 10000;
  const int kBenchPasses = 3;
  const double kBenchTempo = 120.0;
}

// -1 idle: the transport stands, so the sequencer does not run. 1 to 10: one
// effect (device index) triggering alone. 11: all ten effects at once.
enum
{
  kScenarioIdle = -1,
  kScenarioAllTen = 11
};

std::string gScenarioName(int Scenario);
std::vector<int> gAllScenarios();

// A program chunk with every parameter at its default and, in every scene,
// only the sequences of the scenario's effects set: a trigger every four
// steps with holds between, so that the devices run all the time and are
// retriggered on every beat. The trigger mode follows the host transport.
std::vector<char> gScenarioProgramChunk(int Scenario);

// The timestamp counter, with its rate measured once against the steady
// clock: two reads per block cost a few nanoseconds.
uint64_t gReadTimer();
double gTimerTicksPerNanosecond();

// One result row, collected for the summary.
struct TBenchResult
{
  std::string mTarget;   // "Engine", "Plugin" or a peer's name
  std::string mScenario;
  int mSampleRate;
  int mBlockSize;
  double mNsPerFrame;
  double mCoreSharePercent;
  double mMeanBlockUs;
  double mWorstBlockUs;
  double mWorstToMean;
  double mWorstFilteredBlockUs;
  double mWorstFilteredToMean;
};

std::vector<TBenchResult>& gBenchResults();

// Runs the State's iterations as blocks, in kBenchPasses passes of
// kBenchTimedBlocks blocks: Restart (untimed) brings the target back to the
// same start before every pass, so that block i of every pass does the same
// work. Prepare (untimed) fills the input, Process is timed alone, Advance
// (untimed) moves the transport on.
//
// The mean block is the fastest pass's. The worst block is given twice: as
// measured (against the mean of all passes), and with interruptions
// filtered out, as the largest over the blocks of each block's fastest pass. A block that is slow because of what
// the code does there is slow in every pass; a block that the system
// interrupted is not.
template <class TRestart, class TPrepare, class TProcess, class TAdvance>
void gTimeBlocks(benchmark::State& State, const std::string& Target,
  const std::string& Scenario, int SampleRate, int BlockSize, TRestart Restart,
  TPrepare Prepare, TProcess Process, TAdvance Advance)
{
  const double TicksPerNs = gTimerTicksPerNanosecond();
  std::vector<uint64_t> Ticks((size_t)kBenchTimedBlocks * kBenchPasses, 0);
  size_t Block = 0;
  for (auto _ : State)
  {
    if (Block % kBenchTimedBlocks == 0)
    {
      Restart();
    }
    Prepare();
    const uint64_t Start = gReadTimer();
    Process();
    const uint64_t End = gReadTimer();
    Advance();

    Ticks[Block % Ticks.size()] = End - Start;
    ++Block;
    State.SetIterationTime((double)(End - Start) / TicksPerNs * 1e-9);
  }
  if (Block < Ticks.size())
  {
    return;
  }

  // The mean is the fastest pass's: a pass that the system interrupted
  // for milliseconds says nothing about the code.
  uint64_t AllTicks = 0, WorstTicks = 0, WorstFilteredTicks = 0;
  uint64_t FastestPassTicks = UINT64_MAX;
  for (int Pass = 0; Pass < kBenchPasses; ++Pass)
  {
    uint64_t PassTicks = 0;
    for (int i = 0; i < kBenchTimedBlocks; ++i)
    {
      const uint64_t Value = Ticks[(size_t)Pass * kBenchTimedBlocks + (size_t)i];
      PassTicks += Value;
      WorstTicks = (Value > WorstTicks) ? Value : WorstTicks;
    }
    AllTicks += PassTicks;
    FastestPassTicks = (PassTicks < FastestPassTicks) ? PassTicks : FastestPassTicks;
  }
  for (int i = 0; i < kBenchTimedBlocks; ++i)
  {
    uint64_t Fastest = UINT64_MAX;
    for (int Pass = 0; Pass < kBenchPasses; ++Pass)
    {
      const uint64_t Value = Ticks[(size_t)Pass * kBenchTimedBlocks + (size_t)i];
      Fastest = (Value < Fastest) ? Value : Fastest;
    }
    WorstFilteredTicks = (Fastest > WorstFilteredTicks) ? Fastest : WorstFilteredTicks;
  }

  TBenchResult Row;
  Row.mTarget = Target;
  Row.mScenario = Scenario;
  Row.mSampleRate = SampleRate;
  Row.mBlockSize = BlockSize;
  const double MeanBlockNs = (double)FastestPassTicks / TicksPerNs / (double)kBenchTimedBlocks;
  const double MeasuredMeanBlockNs = (double)AllTicks / TicksPerNs / (double)Ticks.size();
  Row.mNsPerFrame = MeanBlockNs / (double)BlockSize;
  Row.mCoreSharePercent = Row.mNsPerFrame * (double)SampleRate * 1e-9 * 100.0;
  Row.mMeanBlockUs = MeanBlockNs * 1e-3;
  Row.mWorstBlockUs = (double)WorstTicks / TicksPerNs * 1e-3;
  Row.mWorstToMean = (MeasuredMeanBlockNs > 0.0) ?
    Row.mWorstBlockUs * 1e3 / MeasuredMeanBlockNs : 0.0;
  Row.mWorstFilteredBlockUs = (double)WorstFilteredTicks / TicksPerNs * 1e-3;
  Row.mWorstFilteredToMean = (MeanBlockNs > 0.0) ?
    Row.mWorstFilteredBlockUs * 1e3 / MeanBlockNs : 0.0;

  State.counters["ns_per_frame"] = Row.mNsPerFrame;
  State.counters["core_share_%"] = Row.mCoreSharePercent;
  State.counters["worst_block_us"] = Row.mWorstBlockUs;
  State.counters["worst_to_mean"] = Row.mWorstToMean;
  State.counters["worst_filtered_us"] = Row.mWorstFilteredBlockUs;
  State.counters["worst_filtered_to_mean"] = Row.mWorstFilteredToMean;
  State.SetItemsProcessed((int64_t)Ticks.size() * BlockSize);
  gBenchResults().push_back(Row);
}

// Warm-up before the timed blocks: half a second of audio, at least 100
// blocks, so that the sequencer has started the devices and the caches and
// branch predictors are in their steady state.
inline int gWarmUpBlocks(int SampleRate, int BlockSize)
{
  const int Blocks = SampleRate / 2 / BlockSize;
  return (Blocks > 100) ? Blocks : 100;
}

// A test signal at +-1 (a sine with noise), read around a ring so that the
// blocks do not all see the same samples.
class TBenchSignal
{
public:
  TBenchSignal();
  // Copies Frames frames at the next position into the buffers, scaled.
  void Fill(float* pLeft, float* pRight, int Frames, float Scale);

private:
  std::vector<float> mLeft;
  std::vector<float> mRight;
  size_t mPosition;
};

// The engine and plug-in registrations, called by main before the run.
void gRegisterEngineBenchmarks();
void gRegisterPluginBenchmarks();
// Set up and tear down the engine's libraries (temporary HOME included).
void gEngineBenchSetUp();
void gEngineBenchTearDown();
void gPluginBenchTearDown();
// The peers' parameters as they are set, for the record.
void gPrintPeerParameters();
