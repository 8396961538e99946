#pragma once

#include <ctime>

class TThreadEventImpl;

// Auto-reset event: Signal sets the flag and wakes at most one waiter; a
// signal that comes while nobody waits stays set until the next Wait
// consumes it. Not movable or copyable (the impl lives inside the object).
class TThreadEvent
{
public:
  TThreadEvent();
  ~TThreadEvent();

  TThreadEvent(const TThreadEvent&) = delete;
  TThreadEvent& operator=(const TThreadEvent&) = delete;

  // Waits once for the signal, at most msTimeOut milliseconds, or without a
  // limit when msTimeOut is negative. A time-out of 0 waits without a limit
  // on Linux and only looks on Windows. Returns true when the event was
  // signalled. The signal is consumed in any case.
  bool Wait(int msTimeOut);

  void Signal();

  // Adds ms milliseconds to an absolute time, keeping the nanoseconds in
  // 0..999999999 (the deadline of a timed wait).
  static void SAddMilliseconds(timespec& time, int ms);

private:
  enum { kImplMemorySize = 128 };

  alignas(16) unsigned char mImplMemory[kImplMemorySize];
  TThreadEventImpl* mpImpl;
};
