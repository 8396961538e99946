/*
 * Identifies the calling thread by its pthread_self value as an integer.
 */
#include "Framework/CoreTypes/Source/ReadWriteLock.h"

#include <pthread.h>

intptr_t TReadWriteLock::SCurrentThreadId()
{
  return static_cast<intptr_t>(::pthread_self());
}
