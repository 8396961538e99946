// TFiber on Win32 fibers. The thread that starts or resumes a fiber becomes
// a fiber itself for as long as it takes, unless it already was one (a
// fiber started from inside another body, or a host that runs fibers).

#include "Framework/CoreTypes/Source/Fiber.h"

#include "Framework/CoreTypes/Source/Exception.h"

#include <windows.h>

namespace {

// Committed at once; the rest of the stack is only reserved.
const SIZE_T kCommittedStackSize = 64 * 1024;

} // namespace

// =================================================================================================

class TFiberImpl
{
public:
  explicit TFiberImpl(size_t StackSize)
    : mStackSize(StackSize)
  {
  }

  ~TFiberImpl()
  {
    if (mFiber != nullptr)
    {
      ::DeleteFiber(mFiber);
    }
  }

  // A fresh stack for the next body.
  void Prepare(TFiber* pFiber)
  {
    if (mFiber != nullptr)
    {
      ::DeleteFiber(mFiber);
      mFiber = nullptr;
    }
    mFiber = ::CreateFiberEx(kCommittedStackSize, mStackSize, FIBER_FLAG_FLOAT_SWITCH,
      &SEntry, pFiber);
    if (mFiber == nullptr)
    {
      throw TOutOfMemoryException();
    }
  }

  // Caller side: into the fiber and back.
  void SwitchIn()
  {
    bool Converted = false;
    mCaller = ::ConvertThreadToFiberEx(nullptr, FIBER_FLAG_FLOAT_SWITCH);
    if (mCaller != nullptr)
    {
      Converted = true;
    }
    else if (::GetLastError() == ERROR_ALREADY_FIBER)
    {
      // The header's inline read of the thread block looks out of bounds
      // to the compiler.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Warray-bounds"
      mCaller = ::GetCurrentFiber();
#pragma GCC diagnostic pop
    }
    else
    {
      throw TOutOfMemoryException();
    }

    ::SwitchToFiber(mFiber);

    if (Converted)
    {
      ::ConvertFiberToThread();
    }
  }

  // Fiber side: back to the caller; returns when resumed. A body that has
  // ended never comes back.
  void SwitchOut()
  {
    ::SwitchToFiber(mCaller);
  }

  // Windows calls it: nothing may leave it, and it must never return (the
  // thread would end).
  static void WINAPI SEntry(void* pParameter)
  {
    TFiber* pFiber = static_cast<TFiber*>(pParameter);
    pFiber->RunBody();
    for (;;)
    {
      pFiber->mpImpl->SwitchOut();
    }
  }

private:
  size_t mStackSize;
  void* mFiber = nullptr;
  void* mCaller = nullptr;
};

// =================================================================================================

TFiber::TFiber(size_t StackSize)
  : mpImpl(new TFiberImpl(StackSize)),
    mRunning(false),
    mSuspended(false),
    mpPrevious(nullptr)
{
}

TFiber::~TFiber() = default;

void TFiber::PlatformPrepare()
{
  mpImpl->Prepare(this);
}

void TFiber::PlatformSwitchIn()
{
  mpImpl->SwitchIn();
}

void TFiber::PlatformSwitchOut()
{
  mpImpl->SwitchOut();
}
