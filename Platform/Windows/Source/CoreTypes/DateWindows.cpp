#include "Framework/CoreTypes/Source/Date.h"

bool gLocalTime(time_t Time, tm& LocalTime)
{
  // The C runtime's thread-safe form.
  return ::localtime_s(&LocalTime, &Time) == 0;
}
