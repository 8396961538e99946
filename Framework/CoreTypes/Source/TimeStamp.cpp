#include "Framework/CoreTypes/Source/TimeStamp.h"

#include <atomic>

namespace
{
  std::atomic<TTimeStamp::TPClock> spClock(nullptr);

  void SNow(timespec* pNow)
  {
    if (const TTimeStamp::TPClock pClock = spClock.load(std::memory_order_relaxed))
    {
      pClock(pNow);
      return;
    }
    TTimeStamp::SReadMonotonicClock(pNow);
  }
}

void TTimeStamp::SSetClock(TPClock pClock)
{
  spClock.store(pClock, std::memory_order_relaxed);
}

TTimeStamp::TTimeStamp()
{
  Start();
}

void TTimeStamp::Start()
{
  SNow(&mStart);
}

float TTimeStamp::DiffInMs() const
{
  timespec now;
  SNow(&now);

  const double ms =
    static_cast<double>(now.tv_sec - mStart.tv_sec) * 1000.0 +
    static_cast<double>(now.tv_nsec - mStart.tv_nsec) / 1000000.0;

  return static_cast<float>(ms);
}
