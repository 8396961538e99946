#pragma once

#include <ctime>

// Monotonic stopwatch; wall-clock changes do not disturb it.
class TTimeStamp
{
public:
  // Starts the stamp.
  TTimeStamp();

  void Start();

  // Milliseconds since the last Start, with fractions.
  float DiffInMs() const;

  // Where every stamp reads the time; null (the default) reads the
  // monotonic clock. Tests install a clock they advance themselves.
  typedef void (*TPClock)(timespec* pNow);
  static void SSetClock(TPClock pClock);

  // The system's monotonic clock itself, whatever clock is installed.
  static void SReadMonotonicClock(timespec* pNow);

private:
  timespec mStart;
};
