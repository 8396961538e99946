// The critical section on a Win32 critical section, which is recursive.

#include "Framework/CoreTypes/Source/CriticalSection.h"

#include <new>

#include <windows.h>

namespace
{
  // A waiter spins this often before it sleeps in the kernel: the audio
  // thread's sections (command pools, notifications) are short.
  const DWORD kSpinCount = 4000;
}

class TCriticalSectionImpl
{
public:
  TCriticalSectionImpl()
  {
    ::InitializeCriticalSection(&mSection);
    ::SetCriticalSectionSpinCount(&mSection, kSpinCount);
  }

  ~TCriticalSectionImpl()
  {
    ::DeleteCriticalSection(&mSection);
  }

  void Acquire() { ::EnterCriticalSection(&mSection); }
  bool TryAcquire() { return ::TryEnterCriticalSection(&mSection) != FALSE; }
  void Release() { ::LeaveCriticalSection(&mSection); }

private:
  CRITICAL_SECTION mSection;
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
