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

private:
  timespec mStart;
};
