#include "Framework/CoreTypes/Source/ThreadEvent.h"

void TThreadEvent::SAddMilliseconds(timespec& time, int ms)
{
  time.tv_sec += ms / 1000;
  time.tv_nsec += static_cast<long>(ms % 1000) * 1000000L;

  if (time.tv_nsec > 999999999L)
  {
    time.tv_sec += 1;
    time.tv_nsec -= 1000000000L;
  }
  else if (time.tv_nsec < 0)
  {
    time.tv_sec -= 1;
    time.tv_nsec += 1000000000L;
  }
}
