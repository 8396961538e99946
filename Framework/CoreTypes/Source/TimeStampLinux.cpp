#include "Framework/CoreTypes/Source/TimeStamp.h"

void TTimeStamp::SReadMonotonicClock(timespec* pNow)
{
  // The monotonic clock cannot fail with a valid clock id and buffer.
  ::clock_gettime(CLOCK_MONOTONIC, pNow);
}
