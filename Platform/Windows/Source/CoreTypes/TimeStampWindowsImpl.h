#pragma once

#include <cstdint>

// The facts the time stamps choose their clock by, and the choice itself,
// apart from the system so that every case can be tried.
struct TTimeStampClockFacts
{
  // QueryPerformanceFrequency answered, with this frequency in Hz.
  bool mHaveFrequency;
  int64_t mFrequency;
  // cpuid leaf 0's vendor text and leaf 1's logical-processor count.
  char mVendor[13];
  int mCpuidLogicalProcessors;
  // GetSystemInfo's processor count.
  int mSystemProcessors;
};

// True: the performance counter; false: timeGetTime.
bool gTimeStampUsesPerformanceCounter(const TTimeStampClockFacts& Facts);

// The facts of this machine.
TTimeStampClockFacts gTimeStampClockFactsOfThisMachine();

// Tests only: forgets the process's clock choice; the next stamp chooses
// again from the given facts (null: this machine's).
void gTimeStampChooseClockAgain(const TTimeStampClockFacts* pFacts);

// The choice in force (made now when none was made yet).
bool gTimeStampUsingPerformanceCounter();
int64_t gTimeStampCounterFrequency();
