#include "bench/BenchPluginHost.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <vector>

// Bank and program chunks through the loaded plug-in, as hosts call them on
// every session load, preset change and (in some hosts) undo point. The bank
// is the randomised one of the fuzz corpus (54 KB of XML).
//
//   MorvexChunkBench [Google Benchmark flags]

#ifndef MORVEX_PLUGIN_PATH
#define MORVEX_PLUGIN_PATH "Morvex2.so"
#endif
#ifndef MORVEX_BANK_CHUNK_PATH
#define MORVEX_BANK_CHUNK_PATH "randomized"
#endif

namespace
{
  using namespace AVstSdk;

  // One loaded instance for the whole run, holding the randomised bank.
  class TChunkBenchInstance
  {
  public:
    bool Load()
    {
      if (!mHost.Load(MORVEX_PLUGIN_PATH))
      {
        std::fprintf(stderr, "Cannot load %s: %s\n", MORVEX_PLUGIN_PATH,
          mHost.LastError().c_str());
        return false;
      }
      mHost.Start(44100.0, 512);
      mBank = gReadBenchFile(MORVEX_BANK_CHUNK_PATH);
      if (mBank.empty())
      {
        std::fprintf(stderr, "Cannot read %s\n", MORVEX_BANK_CHUNK_PATH);
        return false;
      }
      SetChunk(mBank, false);
      mProgram = GetChunk(true);
      return !mProgram.empty();
    }

    std::vector<char> GetChunk(bool IsPreset) { return mHost.GetChunk(IsPreset); }
    void SetChunk(std::vector<char>& Chunk, bool IsPreset) { mHost.SetChunk(Chunk, IsPreset); }

    std::vector<char>& Bank() { return mBank; }
    std::vector<char>& Program() { return mProgram; }

  private:
    TBenchPluginHost mHost;
    std::vector<char> mBank;
    std::vector<char> mProgram;
  };

  // Left open when the process ends, as hosts do: closing it from a static
  // destructor would reach into the library after its own statics died.
  TChunkBenchInstance* SInstance()
  {
    static TChunkBenchInstance* spInstance = nullptr;
    static bool sTried = false;
    if (!sTried)
    {
      sTried = true;
      spInstance = new TChunkBenchInstance();
      if (!spInstance->Load())
      {
        spInstance = nullptr;
      }
    }
    return spInstance;
  }

  void SGetChunk(benchmark::State& State, bool IsPreset)
  {
    TChunkBenchInstance* pInstance = SInstance();
    if (!pInstance)
    {
      State.SkipWithError("the plug-in did not load");
      return;
    }
    size_t Bytes = 0;
    for (auto _ : State)
    {
      Bytes = pInstance->GetChunk(IsPreset).size();
      benchmark::DoNotOptimize(Bytes);
    }
    State.counters["bytes"] = (double)Bytes;
  }

  void SSetChunk(benchmark::State& State, bool IsPreset)
  {
    TChunkBenchInstance* pInstance = SInstance();
    if (!pInstance)
    {
      State.SkipWithError("the plug-in did not load");
      return;
    }
    std::vector<char>& Chunk = IsPreset ? pInstance->Program() : pInstance->Bank();
    for (auto _ : State)
    {
      pInstance->SetChunk(Chunk, IsPreset);
    }
    State.counters["bytes"] = (double)Chunk.size();
  }
}

BENCHMARK_CAPTURE(SGetChunk, Bank, false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(SSetChunk, Bank, false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(SGetChunk, Program, true)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(SSetChunk, Program, true)->Unit(benchmark::kMillisecond);
