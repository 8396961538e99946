#include "Framework/CoreTypes/Source/Fiber.h"

#include "Framework/CoreTypes/Source/Exception.h"

// The fiber's bookkeeping; switching stacks is the platform's
// (FiberLinux.cpp, its Windows twin).

namespace {

thread_local TFiber* stpCurrent = nullptr;

} // namespace

// =================================================================================================

void TFiber::Start(std::function<void()> Body)
{
  if (mRunning || mSuspended)
  {
    throw TReadableException("A fiber runs one body at a time");
  }
  PlatformPrepare();
  mBody = std::move(Body);
  mException = nullptr;
  mpPrevious = stpCurrent;
  stpCurrent = this;
  mRunning = true;
  RunUntilYieldOrEnd();
}

void TFiber::Resume()
{
  if (!mSuspended)
  {
    return;
  }
  mSuspended = false;
  mpPrevious = stpCurrent;
  stpCurrent = this;
  RunUntilYieldOrEnd();
}

void TFiber::RunUntilYieldOrEnd()
{
  try
  {
    PlatformSwitchIn();
  }
  catch (...)
  {
    // The switch itself failed: the body never ran.
    stpCurrent = mpPrevious;
    mRunning = false;
    mBody = nullptr;
    throw;
  }
  stpCurrent = mpPrevious;
  if (mSuspended)
  {
    return;
  }
  mBody = nullptr;
  if (mException)
  {
    std::exception_ptr Exception = mException;
    mException = nullptr;
    std::rethrow_exception(Exception);
  }
}

bool TFiber::IsSuspended() const
{
  return mSuspended;
}

TFiber* TFiber::SCurrent()
{
  return stpCurrent;
}

void TFiber::SYield()
{
  TFiber* pFiber = stpCurrent;
  if (!pFiber)
  {
    return;
  }
  pFiber->mSuspended = true;
  pFiber->PlatformSwitchOut();
}

void TFiber::RunBody()
{
  try
  {
    mBody();
  }
  catch (...)
  {
    mException = std::current_exception();
  }
  mRunning = false;
}
