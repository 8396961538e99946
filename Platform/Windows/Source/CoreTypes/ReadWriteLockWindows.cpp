#include "Framework/CoreTypes/Source/ReadWriteLock.h"

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

intptr_t TReadWriteLock::SCurrentThreadId()
{
  return static_cast<intptr_t>(::GetCurrentThreadId());
}
