#include "Framework/CoreTypes/Source/Date.h"

bool gLocalTime(time_t Time, tm& LocalTime)
{
  return ::localtime_r(&Time, &LocalTime) != nullptr;
}
