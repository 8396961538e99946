// The thread event on an auto-reset Win32 event.

#include "Framework/CoreTypes/Source/ThreadEvent.h"

#include "Framework/CoreTypes/Source/Log.h"
#include "Framework/CoreTypes/Source/System.h"

#include <new>

#include <windows.h>

class TThreadEventImpl
{
public:
  TThreadEventImpl()
    : mEvent(::CreateEventW(nullptr, FALSE, FALSE, nullptr))
  {
    if (mEvent == nullptr)
    {
      // Nothing that waits on an event can work on without it.
      if (TLog* pLog = TLog::SLog())
      {
        pLog->AddLine("System", "FATAL error while creating a thread event. Terminating....");
      }
      TSystem::KillProcess();
    }
  }

  ~TThreadEventImpl()
  {
    if (mEvent != nullptr)
    {
      ::CloseHandle(mEvent);
      mEvent = nullptr;
    }
  }

  // A negative time-out waits without limit, 0 only looks.
  bool Wait(int msTimeOut)
  {
    const DWORD TimeOut = (msTimeOut < 0) ? INFINITE : static_cast<DWORD>(msTimeOut);
    return ::WaitForSingleObject(mEvent, TimeOut) == WAIT_OBJECT_0;
  }

  void Signal()
  {
    ::SetEvent(mEvent);
  }

private:
  HANDLE mEvent;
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
