/*
 * Fires timer functions from the event queue: HandleEvent measures the time since the last frame
 * or idle event, and Dispatch adds it to the time-based clients until their interval is reached.
 * Functions may add or remove timers or start a nested dispatch, so the loop's position lives in
 * mCurrentTimerIndex, which RemoveTimer corrects.
 */
#include "Framework/Application/Source/TimerDispatcher.h"

#include <cmath>

// -------------------------------------------------------------------------------------------------

TTimerDispatcher* TTimerDispatcher::SCreateCounted()
{
  TTimerDispatcher* pDispatcher = new TTimerDispatcher();
  pDispatcher->IncRef();
  return pDispatcher;
}

void TTimerDispatcher::SReleaseCounted(TTimerDispatcher* pDispatcher)
{
  pDispatcher->DecRef();
}

TTimerDispatcher::TTimerDispatcher()
{
}

TTimerDispatcher::~TTimerDispatcher()
{
}

void TTimerDispatcher::AddTimer(const TFunctionPtr<void>& Function, int Milliseconds)
{
  // A function has one client of either kind: a second add is ignored and leaves the interval as
  // it was, so remove the timer first to change it.
  if (!HasTimer(Function))
  {
    mTimers.Append(TTimerClient(TTimerClient::kTimeBased, Function, Milliseconds));
  }
}

void TTimerDispatcher::AddFrameTimer(const TFunctionPtr<void>& Function, int Frames)
{
  if (!HasTimer(Function))
  {
    mTimers.Append(TTimerClient(TTimerClient::kFrameBased, Function, Frames));
  }
}

void TTimerDispatcher::RemoveTimer(const TFunctionPtr<void>& Function)
{
  const int Index = FindTimer(Function);
  if (Index == -1)
  {
    return;
  }

  // If B of A, B, C removes itself, the index goes from 1 to 0, and the loop's Advance then lands
  // on C, now at 1.
  mCurrentTimerIndex.OnRemoved(Index);
  mTimers.Delete(Index);
}

bool TTimerDispatcher::HasTimer(const TFunctionPtr<void>& Function) const
{
  return FindTimer(Function) != -1;
}

float TTimerDispatcher::Accumulated(const TFunctionPtr<void>& Function) const
{
  const int Index = FindTimer(Function);
  return (Index == -1) ? -1.0f : mTimers[Index].mAccumulated;
}

int TTimerDispatcher::HandledEventTypes() const
{
  return TApplicationEvent::kGenericEvent;
}

bool TTimerDispatcher::HandleEvent(TApplicationEvent* pEvent)
{
  const bool IsFrame = dynamic_cast<TBeginOfNewFrameEvent*>(pEvent) != nullptr;
  if (IsFrame || dynamic_cast<TGuiIdleEvent*>(pEvent))
  {
    // Other generic events leave the time stamp running, so their time counts towards the next
    // frame or idle event.
    Dispatch(TakeElapsedMs(), IsFrame);
  }
  return true;
}

float TTimerDispatcher::TakeElapsedMs()
{
  const float ElapsedMs = mTimeStamp.DiffInMs();
  mTimeStamp.Start();
  return ElapsedMs;
}

void TTimerDispatcher::Dispatch(float ElapsedMs, bool IsFrame)
{
  // A nested dispatch (a modal loop started by a timer function) puts the
  // outer loop's state back, also when a function throws.
  const TListLoopIndex::TLoop Loop(mCurrentTimerIndex);

  // The count is read afresh: functions may add and remove clients.
  for (; mCurrentTimerIndex.Index() < mTimers.Size(); mCurrentTimerIndex.Advance())
  {
    mCurrentTimerIndex.ClearRemoved();

    TTimerClient& rClient = mTimers[mCurrentTimerIndex.Index()];
    if (rClient.mKind == TTimerClient::kTimeBased)
    {
      rClient.mAccumulated += ElapsedMs;
      if (rClient.mAccumulated >= (float)rClient.mInterval)
      {
        // A copy: the call may grow the list and move the clients.
        const TFunctionPtr<void> Function = rClient.mFunction;
        Function();
        if (!mCurrentTimerIndex.CurrentRemoved())
        {
          // One remainder is carried over, more is dropped: a client fires
          // at most once per event and never catches up.
          TTimerClient& rFired = mTimers[mCurrentTimerIndex.Index()];
          const float Interval = (float)rFired.mInterval;
          // With interval 30, 45 ms leave 15 and 65 ms leave 0. Interval 0 takes the first branch,
          // which keeps fmod from a zero divisor.
          rFired.mAccumulated = (rFired.mAccumulated >= 2.0f * Interval)
            ? 0.0f : std::fmod(rFired.mAccumulated - Interval, Interval);
        }
      }
    }
    else if (IsFrame)
    {
      // With interval 3 the client fires on every third frame event; idle events do not count.
      rClient.mAccumulated += 1.0f;
      if (rClient.mAccumulated >= (float)rClient.mInterval)
      {
        const TFunctionPtr<void> Function = rClient.mFunction;
        Function();
        // After a removal of the current client the index points before the next one, so a write
        // would hit the wrong client.
        if (!mCurrentTimerIndex.CurrentRemoved())
        {
          mTimers[mCurrentTimerIndex.Index()].mAccumulated = 0.0f;
        }
      }
    }
  }
}

int TTimerDispatcher::FindTimer(const TFunctionPtr<void>& Function) const
{
  for (int i = 0; i < mTimers.Size(); ++i)
  {
    if (mTimers[i].mFunction == Function)
    {
      return i;
    }
  }
  return -1;
}

// -------------------------------------------------------------------------------------------------

void gCreateTimerDispatcher()
{
  TSingleton<TTimerDispatcher>::SCreate(TTimerDispatcher::SCreateCounted,
    TTimerDispatcher::SReleaseCounted);
}

void gDestroyTimerDispatcher()
{
  TSingleton<TTimerDispatcher>::SDestroy();
}
