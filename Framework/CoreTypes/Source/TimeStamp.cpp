#include "Framework/CoreTypes/Source/TimeStamp.h"

TTimeStamp::TTimeStamp()
{
  Start();
}

void TTimeStamp::Start()
{
  // The monotonic clock cannot fail with a valid clock id and buffer.
  ::clock_gettime(CLOCK_MONOTONIC, &mStart);
}

float TTimeStamp::DiffInMs() const
{
  timespec now;
  ::clock_gettime(CLOCK_MONOTONIC, &now);

  const double ms =
    static_cast<double>(now.tv_sec - mStart.tv_sec) * 1000.0 +
    static_cast<double>(now.tv_nsec - mStart.tv_nsec) / 1000000.0;

  return static_cast<float>(ms);
}
