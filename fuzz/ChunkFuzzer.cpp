// Bank chunks (MORVEX_FUZZ_PRESET 0) or program chunks (1) from the host,
// through effSetChunk of the plug-in's C entry point.

#include "fuzz/FuzzSupport.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <vector>

using namespace AVstSdk;

#ifndef MORVEX_FUZZ_PRESET
  #error "MORVEX_FUZZ_PRESET must be 0 (bank chunks) or 1 (program chunks)"
#endif

namespace
{
  constexpr bool kIsPreset = MORVEX_FUZZ_PRESET != 0;

  // Every parameter the host can see is a finite value of 0 to 1, whatever
  // was loaded.
  void SCheckParameters(TFuzzHost& rHost)
  {
    for (int i = 0; i < rHost.NumParams(); ++i)
    {
      const float Value = rHost.GetParameter(i);
      MORVEX_FUZZ_CHECK(std::isfinite(Value) && Value >= 0.0f && Value <= 1.0f);
    }
  }
}

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
  TFuzzHost::SInstance();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t Size)
{
  const TFuzzInputScope Scope;
  // No baseline first: a bank chunk replaces the whole bank and a program
  // chunk the whole active program, and one that fails changes nothing.
  TFuzzHost& rHost = TFuzzHost::SInstance();

  rHost.SetChunk(std::vector<char>(pData, pData + Size), kIsPreset);
  SCheckParameters(rHost);

  // Whatever was taken over saves and reads back into the very same model.
  const std::vector<char> Saved = rHost.GetChunk(kIsPreset);
  MORVEX_FUZZ_CHECK(!Saved.empty());
  rHost.SetChunk(Saved, kIsPreset);
  MORVEX_FUZZ_CHECK(rHost.GetChunk(kIsPreset) == Saved);

  // And the engine plays it, with the transport running through some steps.
  VstTimeInfo& rTime = rHost.TimeInfo();
  rTime.flags |= kVstTransportPlaying | kVstTransportChanged;
  rTime.tempo = 240.0;
  rTime.ppqPos = (double)(Size % 64) * 0.25;
  rHost.Process(2048, (uint32_t)Size);
  rHost.Process(64, (uint32_t)Size + 1u);
  rHost.ResetTimeInfo();
  return 0;
}
