#include "Framework/CoreTypes/Source/ThreadEvent.h"

#include "Framework/CoreTypes/Source/Exception.h"
#include "Framework/CoreTypes/Source/String.h"
#include "Framework/CoreTypes/Source/StringTranslation.h"

#include <cerrno>
#include <cstdio>
#include <ctime>
#include <new>

#include <pthread.h>

class TThreadEventImpl
{
public:
  TThreadEventImpl()
    : mSignalled(false)
  {
    if (::pthread_cond_init(&mCondition, nullptr) != 0)
    {
      throw TReadableException(TStringTranslation::Translate(
        "Fatal Error: Failed to allocate a pthread condition for a thread event!"));
    }

    const int error = ::pthread_mutex_init(&mMutex, nullptr);
    if (error != 0)
    {
      errno = error;
      ::perror("Failed to create a pthread_mutex");
      ::pthread_cond_destroy(&mCondition);
      throw TReadableException(TStringTranslation::Translate(
        "Fatal Error: Failed to allocate a pthread mutex for a thread event!"));
    }
  }

  ~TThreadEventImpl()
  {
    ::pthread_cond_destroy(&mCondition);
    ::pthread_mutex_destroy(&mMutex);
  }

  bool Wait(int msTimeOut)
  {
    if (::pthread_mutex_lock(&mMutex) != 0)
    {
      return false;
    }

    bool result = mSignalled;
    if (!result)
    {
      if (msTimeOut <= 0)
      {
        ::pthread_cond_wait(&mCondition, &mMutex);
      }
      else
      {
        timespec deadline;
        if (::clock_gettime(CLOCK_REALTIME, &deadline) != 0)
        {
          ::pthread_mutex_unlock(&mMutex);
          return false;
        }

        TThreadEvent::SAddMilliseconds(deadline, msTimeOut);
        ::pthread_cond_timedwait(&mCondition, &mMutex, &deadline);
      }

      // One wait only: an early or spurious wake-up ends it too.
      result = mSignalled;
    }

    // Auto-reset: the signal is consumed, also when the wait timed out
    // just after it came.
    mSignalled = false;

    ::pthread_mutex_unlock(&mMutex);
    return result;
  }

  void Signal()
  {
    const bool locked = (::pthread_mutex_lock(&mMutex) == 0);

    mSignalled = true;
    ::pthread_cond_signal(&mCondition);

    if (locked)
    {
      ::pthread_mutex_unlock(&mMutex);
    }
  }

private:
  pthread_cond_t mCondition;
  pthread_mutex_t mMutex;
  bool mSignalled;
};

// ------------------------------------------------------------------------

TThreadEvent::TThreadEvent()
{
  static_assert(sizeof(TThreadEventImpl) <= sizeof(mImplMemory),
    "the platform event must fit into the thread event");
  static_assert(alignof(TThreadEventImpl) <= 16, "unexpected alignment");

  mpImpl = new (mImplMemory) TThreadEventImpl();
}

TThreadEvent::~TThreadEvent()
{
  mpImpl->~TThreadEventImpl();
}

bool TThreadEvent::Wait(int msTimeOut)
{
  return mpImpl->Wait(msTimeOut);
}

void TThreadEvent::Signal()
{
  mpImpl->Signal();
}
