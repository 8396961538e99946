#include "bench/BenchPluginHost.h"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

// Writes everything a chunk load leaves in the plug-in, so that two builds
// can be compared byte for byte (cmp) after a change to the chunk code:
// for every bank chunk given, the bank chunk read back, then for each of the
// 16 programs its program chunk and its 210 parameter values as bits; for
// every program chunk the same, after the randomised bank and program 3 as
// the place it loads into.
//
//   MorvexChunkDump OUTPUT --bank FILE... --program FILE...

// MORVEX_PLUGIN_PATH and MORVEX_BANK_CHUNK_PATH come from the build.

namespace
{
  using namespace AVstSdk;

  void SWriteChunk(std::FILE* pOutput, const char* pWhat, int Index,
    const std::vector<char>& Chunk)
  {
    std::fprintf(pOutput, "%s %d: %zu bytes\n", pWhat, Index, Chunk.size());
    std::fwrite(Chunk.data(), 1, Chunk.size(), pOutput);
    std::fputc('\n', pOutput);
  }

  void SWriteState(std::FILE* pOutput, TBenchPluginHost& Host)
  {
    SWriteChunk(pOutput, "bank", 0, Host.GetChunk(false));
    for (int p = 0; p < 16; ++p)
    {
      Host.Dispatch(effSetProgram, 0, p);
      SWriteChunk(pOutput, "program", p, Host.GetChunk(true));
      for (int i = 0; i < Host.NumParameters(); ++i)
      {
        const float Value = Host.Parameter(i);
        uint32_t Bits = 0;
        std::memcpy(&Bits, &Value, sizeof(Bits));
        std::fprintf(pOutput, "%08x%c", (unsigned)Bits, (i % 15 == 14) ? '\n' : ' ');
      }
      std::fputc('\n', pOutput);
    }
  }
}

int main(int Argc, char** ppArgv)
{
  if (Argc < 2)
  {
    std::fprintf(stderr, "usage: %s OUTPUT --bank FILE... --program FILE...\n", ppArgv[0]);
    return 2;
  }
  std::FILE* pOutput = std::fopen(ppArgv[1], "wb");
  if (!pOutput)
  {
    std::fprintf(stderr, "Cannot write %s\n", ppArgv[1]);
    return 1;
  }

  // Left open at the end, as the chunk benchmark leaves it.
  TBenchPluginHost* pHost = new TBenchPluginHost();
  if (!pHost->Load(MORVEX_PLUGIN_PATH))
  {
    std::fprintf(stderr, "Cannot load %s: %s\n", MORVEX_PLUGIN_PATH,
      pHost->LastError().c_str());
    return 1;
  }
  pHost->Start(44100.0, 512);
  std::vector<char> RandomBank = gReadBenchFile(MORVEX_BANK_CHUNK_PATH);

  bool IsPreset = false;
  for (int a = 2; a < Argc; ++a)
  {
    const std::string Argument = ppArgv[a];
    if (Argument == "--bank" || Argument == "--program")
    {
      IsPreset = (Argument == "--program");
      continue;
    }
    std::vector<char> Chunk = gReadBenchFile(ppArgv[a]);
    std::fprintf(pOutput, "== %s %s\n", IsPreset ? "program chunk" : "bank chunk",
      Argument.c_str());
    if (IsPreset)
    {
      pHost->SetChunk(RandomBank, false);
      pHost->Dispatch(effSetProgram, 0, 3);
    }
    pHost->SetChunk(Chunk, IsPreset);
    SWriteState(pOutput, *pHost);
  }
  std::fclose(pOutput);
  return 0;
}
