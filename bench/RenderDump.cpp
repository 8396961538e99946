#include "bench/BenchPluginHost.h"
#include "bench/BenchScenarios.h"

#include <cstdio>
#include <string>
#include <vector>

// Writes what Morvex2.so renders for every benchmark scenario, so that two
// builds can be compared byte for byte (cmp) after a change to the audio
// path: each scenario at two rates, in the benchmark's block sizes, in
// blocks of changing sizes below the announced maximum, and in host blocks
// longer than the announced maximum (which the shell cuts into pieces).
//
//   MorvexRenderDump OUTPUT
//
// MORVEX_PLUGIN_PATH comes from the build.

namespace
{
  // About a second and a half at 44.1 kHz: every effect's sequence starts,
  // holds and restarts a few times.
  const int kRenderFrames = 65536;

  struct TLayout
  {
    const char* mName;
    int mAnnouncedBlockSize;          // effSetBlockSize
    std::vector<int> mBlockSizes;     // host blocks, repeated in turn
  };

  const std::vector<TLayout>& SLayouts()
  {
    static const std::vector<TLayout> sLayouts =
    {
      { "32", 32, { 32 } },
      { "128", 128, { 128 } },
      { "512", 512, { 512 } },
      { "2048", 2048, { 2048 } },
      { "varying", 512, { 7, 100, 512, 1, 333, 64 } },
      { "longer", 64, { 200, 64, 129 } },
    };
    return sLayouts;
  }
}

int main(int Argc, char** ppArgv)
{
  if (Argc < 2)
  {
    std::fprintf(stderr, "usage: %s OUTPUT\n", ppArgv[0]);
    return 2;
  }
  std::FILE* pOutput = std::fopen(ppArgv[1], "wb");
  if (!pOutput)
  {
    std::fprintf(stderr, "Cannot write %s\n", ppArgv[1]);
    return 1;
  }

  // The scenarios' programs come from a document of our own, made with the
  // engine's libraries as the benchmark sets them up (temporary HOME).
  gEngineBenchSetUp();
  std::vector<std::vector<char>> Chunks;
  for (const int Scenario : gAllScenarios())
  {
    Chunks.push_back(gScenarioProgramChunk(Scenario));
  }

  // Left open at the end, as the chunk benchmark leaves it.
  TBenchPluginHost* pHost = new TBenchPluginHost();
  if (!pHost->Load(MORVEX_PLUGIN_PATH))
  {
    std::fprintf(stderr, "Cannot load %s: %s\n", MORVEX_PLUGIN_PATH,
      pHost->LastError().c_str());
    return 1;
  }

  std::vector<float> InputLeft(kBenchMaximumBlockSize), InputRight(kBenchMaximumBlockSize);
  std::vector<float> OutputLeft(kBenchMaximumBlockSize), OutputRight(kBenchMaximumBlockSize);
  float* ppInputs[2] = { InputLeft.data(), InputRight.data() };
  float* ppOutputs[2] = { OutputLeft.data(), OutputRight.data() };

  for (const int SampleRate : { 44100, 96000 })
  {
    for (const TLayout& Layout : SLayouts())
    {
      for (size_t s = 0; s < Chunks.size(); ++s)
      {
        const int Scenario = gAllScenarios()[s];
        pHost->Start((double)SampleRate, Layout.mAnnouncedBlockSize);
        pHost->SetTransport(kBenchTempo, Scenario != kScenarioIdle);
        pHost->SetProgramChunk(Chunks[s]);
        std::fprintf(pOutput, "%s %d %s\n", gScenarioName(Scenario).c_str(), SampleRate,
          Layout.mName);

        TBenchSignal Signal;
        size_t Next = 0;
        for (int Done = 0; Done < kRenderFrames; )
        {
          const int Frames = Layout.mBlockSizes[Next++ % Layout.mBlockSizes.size()];
          Signal.Fill(ppInputs[0], ppInputs[1], Frames, 1.0f);
          pHost->ProcessReplacing(ppInputs, ppOutputs, Frames);
          pHost->AdvanceTransport(Frames);
          std::fwrite(OutputLeft.data(), sizeof(float), (size_t)Frames, pOutput);
          std::fwrite(OutputRight.data(), sizeof(float), (size_t)Frames, pOutput);
          Done += Frames;
        }
      }
    }
  }
  std::fclose(pOutput);
  return 0;
}
