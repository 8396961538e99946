#include "Plugin/Engine/Source/RandomState.h"

#include <cmath>

std::atomic<int32_t> gRandomState(1);

double gNextRandomValue()
{
  const uint32_t State = (uint32_t)gRandomState.load(std::memory_order_relaxed);
  const uint32_t Next = (State * 1103515245u + 12345u) & 0x7fffffffu;
  gRandomState.store((int32_t)Next, std::memory_order_relaxed);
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
