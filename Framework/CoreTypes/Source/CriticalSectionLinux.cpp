// The critical section on a recursive POSIX mutex.

#include "Framework/CoreTypes/Source/CriticalSection.h"

#include <new>

#include <pthread.h>

class TCriticalSectionImpl
{
public:
  TCriticalSectionImpl()
  {
    pthread_mutexattr_t attributes;
    ::pthread_mutexattr_init(&attributes);
    ::pthread_mutexattr_settype(&attributes, PTHREAD_MUTEX_RECURSIVE);
    ::pthread_mutex_init(&mMutex, &attributes);
    ::pthread_mutexattr_destroy(&attributes);
  }

  ~TCriticalSectionImpl()
  {
    ::pthread_mutex_destroy(&mMutex);
  }

  // Lock results are ignored: a recursive mutex that is used as documented
  // cannot fail here.
  void Acquire() { ::pthread_mutex_lock(&mMutex); }
  bool TryAcquire() { return ::pthread_mutex_trylock(&mMutex) == 0; }
  void Release() { ::pthread_mutex_unlock(&mMutex); }

private:
  pthread_mutex_t mMutex;
};

// ------------------------------------------------------------------------

TCriticalSection::TCriticalSection()
{
  static_assert(sizeof(TCriticalSectionImpl) <= sizeof(mImplMemory),
    "the platform lock must fit into the critical section");
  static_assert(alignof(TCriticalSectionImpl) <= 16, "unexpected alignment");

  mpImpl = new (mImplMemory) TCriticalSectionImpl();
}

TCriticalSection::~TCriticalSection()
{
  mpImpl->~TCriticalSectionImpl();
}

void TCriticalSection::Acquire()
{
  mpImpl->Acquire();
}

bool TCriticalSection::TryAcquire()
{
  return mpImpl->TryAcquire();
}

void TCriticalSection::Release()
{
  mpImpl->Release();
}
