// The monotonic clock of the time stamps: the performance counter where it
// can be trusted, else timeGetTime. The choice is made once per process, by
// the first stamp that reads the clock.

#include "Framework/CoreTypes/Source/TimeStamp.h"

#include "Framework/CoreTypes/Source/CriticalSection.h"
#include "Framework/CoreTypes/Source/Log.h"
#include "Platform/Windows/Source/CoreTypes/TimeStampWindowsImpl.h"

#include <atomic>
#include <cstring>

#include <cpuid.h>

#include <windows.h>
#include <mmsystem.h>

namespace
{
  // Up to this frequency the counter is a real timer chip; above it, the
  // time-stamp counter of the processor, which only Intel's processors
  // keep in step across their cores.
  const int64_t kMaxTimerChipFrequency = 15000000;

  // Written under the lock before the done flag is published.
  std::atomic<bool> sClockChosen(false);
  bool sUsePerformanceCounter = false;
  int64_t sFrequency = 1;
  bool sHaveTestFacts = false;
  TTimeStampClockFacts sTestFacts;

  // timeGetTime widened to 64 bits, so that its wrap after 49 days does
  // not turn a difference negative.
  std::atomic<uint64_t> sLastMilliseconds(0);

  TCriticalSection& SClockChoiceLock()
  {
    static TCriticalSection sLock;
    return sLock;
  }

  void SChooseClock()
  {
    if (sClockChosen.load(std::memory_order_acquire))
    {
      return;
    }

    TCriticalSection::TLock Lock(&SClockChoiceLock());
    if (sClockChosen.load(std::memory_order_relaxed))
    {
      return;
    }

    const TTimeStampClockFacts Facts = sHaveTestFacts
      ? sTestFacts : gTimeStampClockFactsOfThisMachine();

    sUsePerformanceCounter = gTimeStampUsesPerformanceCounter(Facts);
    sFrequency = (sUsePerformanceCounter && Facts.mFrequency > 0) ? Facts.mFrequency : 1;
    sClockChosen.store(true, std::memory_order_release);

    if (!sUsePerformanceCounter)
    {
      if (TLog* pLog = TLog::SLog())
      {
        pLog->AddLine("Timer",
          "Can't use 'QueryPerformance' counters. Falling back to a low resolution timer...");
      }
    }
  }

  uint64_t SMilliseconds()
  {
    const uint32_t Now = ::timeGetTime();
    const uint64_t kWrap = (uint64_t)1 << 32;
    uint64_t Last = sLastMilliseconds.load(std::memory_order_relaxed);
    for (;;)
    {
      const uint32_t LastLow = (uint32_t)Last;
      uint64_t Result = (Last - LastLow) | Now;
      if (Now < LastLow && LastLow - Now > 0x80000000u)
      {
        Result += kWrap;
      }
      else if (Now > LastLow && Now - LastLow > 0x80000000u && Result >= kWrap)
      {
        // Read just before a wrap that another thread has seen already.
        return Result - kWrap;
      }
      if (Result <= Last ||
          sLastMilliseconds.compare_exchange_weak(Last, Result, std::memory_order_relaxed))
      {
        return Result;
      }
    }
  }
}

bool gTimeStampUsesPerformanceCounter(const TTimeStampClockFacts& Facts)
{
  if (!Facts.mHaveFrequency || Facts.mFrequency <= 0)
  {
    return false;
  }
  if (Facts.mFrequency <= kMaxTimerChipFrequency)
  {
    return true;
  }
  return std::strcmp(Facts.mVendor, "GenuineIntel") == 0 &&
    Facts.mCpuidLogicalProcessors == Facts.mSystemProcessors;
}

TTimeStampClockFacts gTimeStampClockFactsOfThisMachine()
{
  TTimeStampClockFacts Facts;
  std::memset(&Facts, 0, sizeof(Facts));

  LARGE_INTEGER Frequency;
  Facts.mHaveFrequency = ::QueryPerformanceFrequency(&Frequency) != FALSE;
  Facts.mFrequency = Facts.mHaveFrequency ? (int64_t)Frequency.QuadPart : 0;

  // The processor is only asked when the frequency leaves a doubt.
  if (Facts.mHaveFrequency && Facts.mFrequency > kMaxTimerChipFrequency)
  {
    unsigned int Eax = 0, Ebx = 0, Ecx = 0, Edx = 0;
    if (__get_cpuid(0, &Eax, &Ebx, &Ecx, &Edx))
    {
      std::memcpy(Facts.mVendor + 0, &Ebx, 4);
      std::memcpy(Facts.mVendor + 4, &Edx, 4);
      std::memcpy(Facts.mVendor + 8, &Ecx, 4);
      if (Eax >= 1 && __get_cpuid(1, &Eax, &Ebx, &Ecx, &Edx))
      {
        Facts.mCpuidLogicalProcessors = (int)((Ebx >> 16) & 0xFF);
      }
    }
    SYSTEM_INFO Info;
    ::GetSystemInfo(&Info);
    Facts.mSystemProcessors = (int)Info.dwNumberOfProcessors;
  }
  return Facts;
}

void gTimeStampChooseClockAgain(const TTimeStampClockFacts* pFacts)
{
  TCriticalSection::TLock Lock(&SClockChoiceLock());
  sHaveTestFacts = (pFacts != nullptr);
  if (pFacts)
  {
    sTestFacts = *pFacts;
  }
  sClockChosen.store(false, std::memory_order_release);
}

bool gTimeStampUsingPerformanceCounter()
{
  SChooseClock();
  return sUsePerformanceCounter;
}

int64_t gTimeStampCounterFrequency()
{
  SChooseClock();
  return sFrequency;
}

void TTimeStamp::SReadMonotonicClock(timespec* pNow)
{
  SChooseClock();

  if (sUsePerformanceCounter)
  {
    LARGE_INTEGER Counter;
    ::QueryPerformanceCounter(&Counter);
    const uint64_t Ticks = (uint64_t)Counter.QuadPart;
    const uint64_t Frequency = (uint64_t)sFrequency;
    pNow->tv_sec = (time_t)(Ticks / Frequency);
    pNow->tv_nsec = (long)((double)(Ticks % Frequency) * 1e9 / (double)Frequency);
  }
  else
  {
    const uint64_t Milliseconds = SMilliseconds();
    pNow->tv_sec = (time_t)(Milliseconds / 1000);
    pNow->tv_nsec = (long)(Milliseconds % 1000) * 1000000L;
  }
}
