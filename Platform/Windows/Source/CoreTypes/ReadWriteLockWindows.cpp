/*
 * Gives the lock the calling thread's Win32 id as an integer.
 */
#include "Framework/CoreTypes/Source/ReadWriteLock.h"

#include <windows.h>

intptr_t TReadWriteLock::SCurrentThreadId()
{
  return static_cast<intptr_t>(::GetCurrentThreadId());
}
