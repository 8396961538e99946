#pragma once

#include "Framework/CoreTypes/Source/CriticalSection.h"
#include "Framework/CoreTypes/Source/Pointer.h"
#include "Framework/CoreTypes/Source/ThreadEvent.h"

#include <cstdint>

class TReadWriteLockThreadInfoList;

// Recursive reader/writer lock with writer preference: a thread without a
// read lock gets none while a writer holds or waits for the lock. Read
// levels nest per thread, the writer may nest write and read levels, and a
// lone reader may take the write lock. Waits poll the state every 5 ms at
// the latest.
class TReadWriteLock
{
public:
  TReadWriteLock();
  ~TReadWriteLock();

  TReadWriteLock(const TReadWriteLock&) = delete;
  TReadWriteLock& operator=(const TReadWriteLock&) = delete;

  void AcquireRead();
  // Does nothing for a thread that holds no read lock.
  void ReleaseRead();

  void AcquireWrite();
  void ReleaseWrite();

private:
  // The calling thread's id.
  static intptr_t SCurrentThreadId();

  // Guards every field below; waits give it up.
  TCriticalSection mAccessLock;
  // Signalled whenever a lock level is given up.
  TThreadEvent mWaitEvent;
  TOwnerPtr<TReadWriteLockThreadInfoList> mpReaderThreads;
  int mNumWaitingWriters;
  int mNumWriters;
  intptr_t mWriterThreadId;
};
