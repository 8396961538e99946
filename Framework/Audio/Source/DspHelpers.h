#pragma once

#include "Framework/CoreTypes/Source/Array.h"
#include "Framework/CoreTypes/Source/Memory.h"

#include <cstdint>
#include <cstring>

// Small helpers that the delay lines and the effect devices share.

// The sample itself when it is finite, otherwise 0: what feedback paths
// store, so that a NaN or infinity cannot circulate in them. Branch-free.
inline float gFiniteOrZero(float Sample)
{
  uint32_t Bits;
  std::memcpy(&Bits, &Sample, sizeof(Bits));
  Bits &= ((Bits & 0x7f800000u) != 0x7f800000u) ? 0xffffffffu : 0u;
  std::memcpy(&Sample, &Bits, sizeof(Bits));
  return Sample;
}

inline double gFiniteOrZero(double Sample)
{
  uint64_t Bits;
  std::memcpy(&Bits, &Sample, sizeof(Bits));
  const uint64_t kExponent = 0x7ff0000000000000ull;
  Bits &= ((Bits & kExponent) != kExponent) ? ~0ull : 0ull;
  std::memcpy(&Sample, &Bits, sizeof(Bits));
  return Sample;
}

// Adds a half away from zero and truncates; the value must fit an int.
// Unlike std::lround it rounds values just below a half up, as the devices
// always did.
inline int gRoundAwayFromZero(double Value)
{
  return (int)(Value + ((Value >= 0.0) ? 0.5 : -0.5));
}

// The smallest power of two >= Value (1 for anything below 2), at most
// 2^30.
inline int gNextPowerOfTwo(int Value)
{
  const int kLimit = 1 << 30;
  if (Value >= kLimit)
  {
    return kLimit;
  }
  int Result = 1;
  while (Result < Value)
  {
    Result <<= 1;
  }
  return Result;
}

// Gives the buffer Size samples, all zero. Allocates: never on the audio
// thread's block path.
template <class TAllocator>
void gResizeAndClear(TArray<float, TAllocator>& Buffer, int Size)
{
  Buffer.SetSize(Size);
  if (Buffer.Size() > 0)
  {
    TMemory::Zero(Buffer.FirstWrite(), (size_t)Buffer.Size() * sizeof(float));
  }
}

// Every sample of the buffer := 0, in place: allocates nothing.
template <class TAllocator>
void gClearInPlace(TArray<float, TAllocator>& Buffer)
{
  if (Buffer.Size() > 0)
  {
    TMemory::Zero(Buffer.FirstWrite(), (size_t)Buffer.Size() * sizeof(float));
  }
}
