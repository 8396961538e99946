#pragma once

#include "Framework/Application/Source/ApplicationEvent.h"
#include "Framework/Application/Source/ListLoopIndex.h"
#include "Framework/CoreTypes/Source/FunctionPtr.h"
#include "Framework/CoreTypes/Source/List.h"
#include "Framework/CoreTypes/Source/Singleton.h"
#include "Framework/CoreTypes/Source/TimeStamp.h"

// The GUI's timers: clients that fire every N milliseconds of measured time
// or every N frames, advanced by the frame and idle events of the queue.
// No operating-system timer is involved. GUI thread only.
class TTimerDispatcher : public TSingleton<TTimerDispatcher>, public TApplicationEventListener
{
public:
  // Held by value in the list; identified by its function's functor data.
  class TTimerClient
  {
  public:
    enum TKind
    {
      kFrameBased = 0,
      kTimeBased = 1
    };

    TTimerClient() : mKind(kTimeBased), mAccumulated(0.0f), mInterval(0) { }
    TTimerClient(int Kind, const TFunctionPtr<void>& Function, int Interval)
      : mKind(Kind), mFunction(Function), mAccumulated(0.0f), mInterval(Interval) { }

    bool operator==(const TTimerClient& Other) const { return mFunction == Other.mFunction; }

    int mKind;
    TFunctionPtr<void> mFunction;
    // Milliseconds or frames since the last firing.
    float mAccumulated;
    // Milliseconds or frames.
    int mInterval;
  };

  // Create and delete functions for SCreate: the singleton holds one
  // reference to the counted listener.
  static TTimerDispatcher* SCreateCounted();
  static void SReleaseCounted(TTimerDispatcher* pDispatcher);

  TTimerDispatcher();
  ~TTimerDispatcher() override;

  // Nothing when the function has a client already.
  void AddTimer(const TFunctionPtr<void>& Function, int Milliseconds);
  void AddFrameTimer(const TFunctionPtr<void>& Function, int Frames);
  // Removes the first client with an equal function; the running dispatch
  // goes on with the client that followed it.
  void RemoveTimer(const TFunctionPtr<void>& Function);
  bool HasTimer(const TFunctionPtr<void>& Function) const;

  int NumberOfTimers() const { return mTimers.Size(); }
  // The accumulator of the function's client; -1 when it has none.
  float Accumulated(const TFunctionPtr<void>& Function) const;

  int HandledEventTypes() const override;
  // Advances and fires the clients on frame and idle events; never
  // consumes an event.
  bool HandleEvent(TApplicationEvent* pEvent) override;

protected:
  // Milliseconds since the previous handled event; restarts the stamp.
  virtual float TakeElapsedMs();

private:
  void Dispatch(float ElapsedMs, bool IsFrame);
  int FindTimer(const TFunctionPtr<void>& Function) const;

  TTimeStamp mTimeStamp;
  TList<TTimerClient> mTimers;
  // The client being looked at, -1 outside a dispatch, with the note that
  // it removed itself. Removals correct it and the indices of the
  // dispatches it interrupted.
  TListLoopIndex mCurrentTimerIndex;
};

// Creation and destruction of the graphics start-up and shut-down; the
// event queue must exist first.
void gCreateTimerDispatcher();
void gDestroyTimerDispatcher();
