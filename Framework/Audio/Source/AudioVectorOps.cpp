/*
 * Probes from the newest instruction set to the oldest and returns at the first hit, so a
 * processor with AVX2 but without AVX-512 yields 0x47. Builds for other processors, or with
 * compilers that don't define __GNUC__, skip the probes and return ippCpuUnknown.
 */
#include "Framework/Audio/Source/AudioVectorOps.h"

IppCpuType ippGetCpuType()
{
#if (defined(__x86_64__) || defined(__i386__)) && defined(__GNUC__)
  __builtin_cpu_init();
  if (__builtin_cpu_supports("avx512f"))
  {
    return ippCpuAVX512;
  }
  if (__builtin_cpu_supports("avx2"))
  {
    return ippCpuAVX2;
  }
  if (__builtin_cpu_supports("avx"))
  {
    return ippCpuAVX;
  }
  if (__builtin_cpu_supports("sse4.2"))
  {
    return ippCpuSSE42;
  }
  if (__builtin_cpu_supports("sse4.1"))
  {
    return ippCpuSSE41;
  }
  if (__builtin_cpu_supports("ssse3"))
  {
    return ippCpuSSSE3;
  }
  if (__builtin_cpu_supports("sse3"))
  {
    return ippCpuSSE3;
  }
  if (__builtin_cpu_supports("sse2"))
  {
    return ippCpuSSE2;
  }
  if (__builtin_cpu_supports("sse"))
  {
    return ippCpuSSE;
  }
#endif
  return ippCpuUnknown;
}
