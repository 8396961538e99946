#include "Framework/Audio/Source/BiquadFilter.h"
#include "Framework/Audio/Source/DenormalGuard.h"
#include "Framework/Audio/Source/EnvelopeFollower.h"
#include "Framework/Audio/Source/InterpolationTables.h"
#include "Framework/Audio/Source/KaiserFir.h"
#include "Framework/Audio/Source/LadderFilter.h"
#include "Framework/Audio/Source/PowerOfTwoDelayLine.h"
#include "Framework/Audio/Source/Rampable.h"
#include "Framework/Audio/Source/SampleBuffers.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

// The audio helpers run per sample on the audio thread; a block of 256
// frames at 44.1 kHz must cost a small fraction of its 5.8 ms.

namespace
{
  std::vector<float> SNoise(int Frames)
  {
    std::vector<float> Signal((size_t)Frames);
    unsigned int State = 12345;
    for (float& Sample : Signal)
    {
      State = State * 1103515245u + 12345u;
      Sample = ((float)(State >> 8) / 8388608.0f - 1.0f) * 32768.0f;
    }
    return Signal;
  }
}

// Fixed coefficients: the settled path of every device's common filter.
static void BM_LadderFilterBlock(benchmark::State& State)
{
  const int Frames = (int)State.range(0);
  const TDenormalGuard Guard;
  TLadderFilter Filter;
  Filter.SetParameters(0, 1200.0, 44100.0, 0.7);
  std::vector<float> Left = SNoise(Frames), Right = SNoise(Frames);
  for (auto _ : State)
  {
    Filter.ProcessBlock(Left.data(), Right.data(), Frames);
    benchmark::ClobberMemory();
  }
  State.SetItemsProcessed(State.iterations() * Frames);
}
BENCHMARK(BM_LadderFilterBlock)->Arg(256)->Arg(4096);

// Gliding cutoff: one ramp step and a coefficient update per sample.
static void BM_LadderFilterGliding(benchmark::State& State)
{
  const int Frames = 256;
  const TDenormalGuard Guard;
  TLadderFilter Filter;
  TRampable<float> Cutoff(200.0f, 1.0f / 64.0f);
  std::vector<float> Left = SNoise(Frames), Right = SNoise(Frames);
  bool Up = true;
  for (auto _ : State)
  {
    Cutoff.SetTarget(Up ? 12000.0f : 200.0f);
    Up = !Up;
    for (int i = 0; i < Frames; ++i)
    {
      Filter.SetParameters(0, Cutoff.Step(), 44100.0, 0.5);
      Filter.ProcessSample(Left[(size_t)i], Right[(size_t)i]);
    }
    benchmark::ClobberMemory();
  }
  State.SetItemsProcessed(State.iterations() * Frames);
}
BENCHMARK(BM_LadderFilterGliding);

// The tone filter's equation as its user runs it, plus a design per block.
static void BM_BiquadDesignAndRun(benchmark::State& State)
{
  const int Frames = 256;
  const TDenormalGuard Guard;
  TBiquadFilter Filter;
  std::vector<float> Signal = SNoise(Frames);
  double Gain = -8.0;
  for (auto _ : State)
  {
    Gain = (Gain >= 8.0) ? -8.0 : Gain + 0.5;
    Filter.SetParameters(TBiquadFilter::kHighShelf, 1200.0, 44100.0, 1.5, Gain);
    double* pState = Filter.State(0);
    for (float& Sample : Signal)
    {
      const double Out = Filter.B0() * Sample + Filter.B1() * pState[0] + Filter.B2() * pState[1] -
        Filter.A1() * pState[2] - Filter.A2() * pState[3];
      pState[1] = pState[0];
      pState[0] = Sample;
      pState[3] = pState[2];
      pState[2] = Out;
      Sample = (float)Out * 0.5f;
    }
    benchmark::ClobberMemory();
  }
  State.SetItemsProcessed(State.iterations() * Frames);
}
BENCHMARK(BM_BiquadDesignAndRun);

static void BM_RampableStep(benchmark::State& State)
{
  TRampable<float> Ramp(0.0f, 1.0f / 64.0f);
  float Target = 1.0f;
  for (auto _ : State)
  {
    Ramp.SetTarget(Target);
    Target = -Target;
    for (int i = 0; i < 256; ++i)
    {
      benchmark::DoNotOptimize(Ramp.Step());
    }
  }
  State.SetItemsProcessed(State.iterations() * 256);
}
BENCHMARK(BM_RampableStep);

static void BM_EnvelopeFollower(benchmark::State& State)
{
  TEnvelopeFollower Follower;
  Follower.SetAttack(2.5, 44100.0);
  Follower.SetRelease(25.0, 44100.0);
  const std::vector<float> Signal = SNoise(256);
  for (auto _ : State)
  {
    for (float Sample : Signal)
    {
      Follower.Update(std::fabs(Sample));
    }
    benchmark::DoNotOptimize(Follower.SmoothedEnvelope());
  }
  State.SetItemsProcessed(State.iterations() * 256);
}
BENCHMARK(BM_EnvelopeFollower);

// Write and one masked read per sample, as the Delay does.
static void BM_DelayLineWriteRead(benchmark::State& State)
{
  TPowerOfTwoDelayLine Line;
  Line.SetLength(124031);
  const std::vector<float> Signal = SNoise(256);
  for (auto _ : State)
  {
    float Sum = 0.0f;
    for (float Sample : Signal)
    {
      Sum += Line.At(Line.WritePosition() - 22050);
      Line.Write(Sample);
    }
    benchmark::DoNotOptimize(Sum);
  }
  State.SetItemsProcessed(State.iterations() * 256);
}
BENCHMARK(BM_DelayLineWriteRead);

// The host binding's per-block conversions and copies.
static void BM_SampleBufferOperations(benchmark::State& State)
{
  const int Frames = (int)State.range(0);
  std::vector<float> A = SNoise(Frames), B = SNoise(Frames);
  for (auto _ : State)
  {
    gScaleSamples(A.data(), Frames, 32768.0f);
    gCopySamples(A.data(), B.data(), Frames);
    gAddSamples(A.data(), B.data(), Frames);
    gScaleSamples(A.data(), Frames, 1.0f / 32768.0f);
    benchmark::ClobberMemory();
  }
  State.SetBytesProcessed(State.iterations() * Frames * (int64_t)sizeof(float) * 4);
}
BENCHMARK(BM_SampleBufferOperations)->Arg(256)->Arg(4096);

// Done once per Tape Stop construction: 1.1 MB of tables.
static void BM_FillInterpolationTables(benchmark::State& State)
{
  std::vector<float> Tables(kInterpolationTablesSize);
  for (auto _ : State)
  {
    gFillInterpolationTables(Tables.data());
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_FillInterpolationTables)->Unit(benchmark::kMillisecond);

static void BM_DesignKaiserFir63(benchmark::State& State)
{
  double Taps[64];
  for (auto _ : State)
  {
    gDesignKaiserFir(Taps, 63, 1.0, 0.0, 0.115, 96.0);
    benchmark::DoNotOptimize(Taps[31]);
  }
}
BENCHMARK(BM_DesignKaiserFir63);
