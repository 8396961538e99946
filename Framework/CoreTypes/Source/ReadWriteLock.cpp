/*
 * Implements the lock with one critical section around its bookkeeping and an event for waiting.
 * An acquire checks the state under mAccessLock and, when it cannot enter, gives that lock up,
 * waits at most kPollIntervalMs and checks again. Readers are list entries with a nesting level
 * per thread; the writer is a thread id with a level of its own.
 */
#include "Framework/CoreTypes/Source/ReadWriteLock.h"

#include "Framework/CoreTypes/Source/List.h"

namespace
{
  // How long a blocked thread waits before it re-examines the state, when no
  // release signals the event earlier.
  const int kPollIntervalMs = 5;
}

// One reading thread. An entry is in the list only while its level is at least 1.
struct TReadWriteLockThreadInfo
{
  intptr_t mId;
  int mLockCount;
};

class TReadWriteLockThreadInfoList : public TList<TReadWriteLockThreadInfo>
{
public:
  int FindThread(intptr_t threadId) const
  {
    for (int i = 0; i < Size(); ++i)
    {
      if ((*this)[i].mId == threadId)
      {
        return i;
      }
    }
    return -1;
  }
};

// ------------------------------------------------------------------------

TReadWriteLock::TReadWriteLock()
  : mpReaderThreads(new TReadWriteLockThreadInfoList()),
    mNumWaitingWriters(0),
    mNumWriters(0),
    mWriterThreadId(0)
{
  mpReaderThreads->PreallocateSpace(7);
}

TReadWriteLock::~TReadWriteLock()
{
}

void TReadWriteLock::AcquireRead()
{
  const intptr_t threadId = SCurrentThreadId();

  mAccessLock.Acquire();
  for (;;)
  {
    // A nested read is granted even while a writer waits. Blocking it would deadlock, because that
    // writer waits for this very thread to stop reading.
    const int index = mpReaderThreads->FindThread(threadId);
    if (index != -1)
    {
      ++(*mpReaderThreads)[index].mLockCount;
      break;
    }

    // Writer preference: no new reader while a writer holds or waits, except
    // for the writer itself.
    if ((mNumWriters == 0 && mNumWaitingWriters == 0) ||
        (mNumWriters > 0 && mWriterThreadId == threadId))
    {
      const TReadWriteLockThreadInfo info = { threadId, 1 };
      mpReaderThreads->Append(info);
      break;
    }

    mAccessLock.Release();
    mWaitEvent.Wait(kPollIntervalMs);
    mAccessLock.Acquire();
  }
  mAccessLock.Release();
}

void TReadWriteLock::ReleaseRead()
{
  const intptr_t threadId = SCurrentThreadId();

  TCriticalSection::TLock lock(&mAccessLock);

  const int index = mpReaderThreads->FindThread(threadId);
  if (index == -1)
  {
    return;
  }

  if (--(*mpReaderThreads)[index].mLockCount == 0)
  {
    mpReaderThreads->Delete(index);
    mWaitEvent.Signal();
  }
}

void TReadWriteLock::AcquireWrite()
{
  const intptr_t threadId = SCurrentThreadId();

  mAccessLock.Acquire();
  for (;;)
  {
    const bool noWriterNoReader = (mNumWriters == 0 && mpReaderThreads->IsEmpty());
    const bool alreadyWriter = (mNumWriters > 0 && mWriterThreadId == threadId);
    // The lone reader keeps its list entry when it becomes the writer, so it still owes a
    // ReleaseRead besides its ReleaseWrite.
    const bool loneReader = (mNumWriters == 0 && mpReaderThreads->Size() == 1 &&
      (*mpReaderThreads)[0].mId == threadId);

    if (noWriterNoReader || alreadyWriter || loneReader)
    {
      break;
    }

    // Counted before mAccessLock is given up, so that new readers are held off during the wait.
    ++mNumWaitingWriters;
    mAccessLock.Release();
    mWaitEvent.Wait(kPollIntervalMs);
    mAccessLock.Acquire();
    --mNumWaitingWriters;
  }

  mWriterThreadId = threadId;
  ++mNumWriters;

  mAccessLock.Release();
}

void TReadWriteLock::ReleaseWrite()
{
  const intptr_t threadId = SCurrentThreadId();

  TCriticalSection::TLock lock(&mAccessLock);

  // A release by a thread that does not write would let two writers in.
  if (mNumWriters == 0 || mWriterThreadId != threadId)
  {
    return;
  }

  if (--mNumWriters == 0)
  {
    mWriterThreadId = 0;
    mWaitEvent.Signal();
  }
}
