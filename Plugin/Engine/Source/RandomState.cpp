#include "Plugin/Engine/Source/RandomState.h"

#include <cmath>

std::atomic<int32_t> gRandomState(1);

double gNextRandomValue()
{
  // The audio thread draws too: advance with a compare-and-swap so that two
  // threads never take the same state, without a lock.
  int32_t State = gRandomState.load(std::memory_order_relaxed);
  int32_t Next;
  do
  {
    Next = (int32_t)(((uint32_t)State * 1103515245u + 12345u) & 0x7fffffffu);
  } while (!gRandomState.compare_exchange_weak(State, Next, std::memory_order_relaxed));
  return (double)Next / 2147483647.0;
}

int gNextRandomInteger(int Range)
{
  return gRoundToInt((double)Range * gNextRandomValue());
}

int gRoundToInt(double Value)
{
  return (int)std::lround(Value);
}
