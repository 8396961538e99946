/*
 * Checks when timers fire and what time they keep, on a clock the tests control. Frame and Idle
 * store the elapsed milliseconds in a static member and send an event through the application's
 * queue; the dispatcher then reads that value through TakeElapsedMs and fires the TTick clients
 * that are due. The tests compare fire counts and accumulated remainders afterwards. Several
 * callbacks add or remove timers, or send another frame, while a dispatch is still running.
 */
#include "Framework/Application/Source/ApplicationEventQueue.h"
#include "Framework/Application/Source/TimerDispatcher.h"
#include "Framework/Application/Test/ApplicationTestEnvironment.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace
{
  // The dispatcher on a clock the test sets: each handled event is given
  // the milliseconds the test says have passed.
  class TClockedTimerDispatcher : public TTimerDispatcher
  {
  public:
    // Returns the object with one reference already taken; SetUp pairs this function with
    // SReleaseCounted for the release.
    static TTimerDispatcher* SCreate()
    {
      TTimerDispatcher* pDispatcher = new TClockedTimerDispatcher();
      pDispatcher->IncRef();
      return pDispatcher;
    }

    // Static, so the fixture can set it without knowing the dispatcher's derived type. It keeps
    // its value until the next Frame or Idle call.
    static inline float sNextElapsedMs = 0.0f;

  protected:
    float TakeElapsedMs() override { return sNextElapsedMs; }
  };

  // A timer client; each one is a distinct function for the dispatcher.
  class TTick
  {
  public:
    // The count goes up before the callback runs, so a nested dispatch started from mOnFire adds
    // to a count that already includes this call.
    void Fire()
    {
      ++mCount;
      if (mOnFire)
      {
        mOnFire();
      }
    }

    // Builds a new function pointer on each call. Timers are still found again, because the object
    // and method in it are the same.
    TFunctionPtr<void> Function() { return TFunctionPtr<void>(this, &TTick::Fire); }

    int mCount = 0;
    std::function<void()> mOnFire;
  };

  // Records whether the event reached a listener registered after the
  // dispatcher.
  class TLaterListener : public TApplicationEventListener
  {
  public:
    int HandledEventTypes() const override { return TApplicationEvent::kGenericEvent; }
    bool HandleEvent(TApplicationEvent*) override { ++mEvents; return true; }

    int mEvents = 0;
  };

  class TTimerDispatcherTest : public ::testing::Test
  {
  protected:
    // The queue is created before the dispatcher and destroyed after it. The clocked subclass is
    // installed here as the instance that SInstance returns.
    void SetUp() override
    {
      gCreateApplicationEventQueue();
      TSingleton<TTimerDispatcher>::SCreate(TClockedTimerDispatcher::SCreate,
        TTimerDispatcher::SReleaseCounted);
    }

    void TearDown() override
    {
      gDestroyTimerDispatcher();
      gDestroyApplicationEventQueue();
    }

    TTimerDispatcher* Dispatcher() const { return TTimerDispatcher::SInstance(); }

    void Frame(float ElapsedMs)
    {
      // Set before the event is sent, since the dispatcher reads it while handling the event.
      TClockedTimerDispatcher::sNextElapsedMs = ElapsedMs;
      TApplicationEventQueue::SInstance()->SendEvent(
        TPtr<TApplicationEvent>(new TBeginOfNewFrameEvent()));
    }

    void Idle(float ElapsedMs)
    {
      TClockedTimerDispatcher::sNextElapsedMs = ElapsedMs;
      TApplicationEventQueue::SInstance()->SendEvent(
        TPtr<TApplicationEvent>(new TGuiIdleEvent()));
    }
  };
}

TEST_F(TTimerDispatcherTest, TimeBasedTimersCarryOneRemainderAndNeverCatchUp)
{
  struct TStep
  {
    float mElapsedMs;
    int mFiredSoFar;
    float mAccumulated;
  };
  struct TCase
  {
    const char* mpWhat;
    int mInterval;
    std::vector<TStep> mSteps;
  };
  // In the first row four events make 120 ms: one call, 20 ms kept. Three more reach 110, so the
  // second call leaves 10. A remainder of a full interval or more is dropped: 350 ms give one call
  // and 0, not three calls and 50, and 200 ms also leave 0. Interval 0 fires on every event, even
  // with 0 ms elapsed.
  const TCase kCases[] =
  {
    {"events 30 ms apart", 100,
      {{30, 0, 30}, {30, 0, 60}, {30, 0, 90}, {30, 1, 20}, {30, 1, 50}, {30, 1, 80},
       {30, 2, 10}}},
    {"a pause of 350 ms", 100, {{350, 1, 0}, {60, 1, 60}, {60, 2, 20}}},
    {"exactly two intervals", 100, {{200, 1, 0}}},
    {"interval 0", 0, {{0, 1, 0}, {16, 2, 0}, {16, 3, 0}}},
  };

  for (const TCase& Case : kCases)
  {
    SCOPED_TRACE(Case.mpWhat);
    TTick Tick;
    Dispatcher()->AddTimer(Tick.Function(), Case.mInterval);
    EXPECT_EQ(Dispatcher()->Accumulated(Tick.Function()), 0.0f);

    for (size_t i = 0; i < Case.mSteps.size(); ++i)
    {
      SCOPED_TRACE(i);
      // Idle events advance time-based timers as frames do.
      if (i % 2)
      {
        Idle(Case.mSteps[i].mElapsedMs);
      }
      else
      {
        Frame(Case.mSteps[i].mElapsedMs);
      }
      EXPECT_EQ(Tick.mCount, Case.mSteps[i].mFiredSoFar);
      EXPECT_FLOAT_EQ(Dispatcher()->Accumulated(Tick.Function()), Case.mSteps[i].mAccumulated);
    }
    // Removed before Tick goes out of scope, and so that the next row starts with no other timer.
    Dispatcher()->RemoveTimer(Tick.Function());
  }
  EXPECT_EQ(Dispatcher()->NumberOfTimers(), 0);
}

TEST_F(TTimerDispatcherTest, FrameTimersCountBeginOfFrameEventsOnly)
{
  TTick Tick;
  Dispatcher()->AddFrameTimer(Tick.Function(), 3);

  // With an interval of 3, the third and sixth frames fire. The idle and end-of-frame events sent
  // in each round do not count, and neither do the 1000 ms.
  const int kExpected[] = {0, 0, 1, 1, 1, 2};
  for (int Fired : kExpected)
  {
    Frame(1000);
    Idle(1000);
    TApplicationEventQueue::SInstance()->SendEvent(TPtr<TApplicationEvent>(new TEndOfFrameEvent()));
    EXPECT_EQ(Tick.mCount, Fired);
  }
  EXPECT_EQ(Dispatcher()->Accumulated(Tick.Function()), 0.0f);
}

TEST_F(TTimerDispatcherTest, RemovalsDuringADispatchSkipNobody)
{
  TTick First, Second, Third;
  Dispatcher()->AddTimer(First.Function(), 10);
  Dispatcher()->AddTimer(Second.Function(), 10);
  Dispatcher()->AddTimer(Third.Function(), 100);

  // The second removes itself: its accumulator is not touched, and the
  // third is still looked at in the same pass.
  Second.mOnFire = [&] { Dispatcher()->RemoveTimer(Second.Function()); };
  Frame(15);
  EXPECT_EQ(First.mCount, 1);
  EXPECT_EQ(Second.mCount, 1);
  EXPECT_FALSE(Dispatcher()->HasTimer(Second.Function()));
  // 15 ms against an interval of 10 leave 5. The third timer needs 100, so it only accumulates its
  // 15.
  EXPECT_FLOAT_EQ(Dispatcher()->Accumulated(First.Function()), 5.0f);
  EXPECT_FLOAT_EQ(Dispatcher()->Accumulated(Third.Function()), 15.0f);

  // Now the third removes the first, which comes earlier: the fired client
  // gets its remainder and the one after it is not skipped.
  TTick Fourth;
  Dispatcher()->AddTimer(Fourth.Function(), 1000);
  Third.mOnFire = [&] { Dispatcher()->RemoveTimer(First.Function()); };
  // The first timer has 5 + 90 = 95 ms and fires before it is removed, which makes its count 2.
  // The third has 15 + 90 = 105, fires and keeps 5. The third and fourth remain.
  Frame(90);
  EXPECT_EQ(First.mCount, 2);
  EXPECT_EQ(Third.mCount, 1);
  EXPECT_FLOAT_EQ(Dispatcher()->Accumulated(Third.Function()), 5.0f);
  EXPECT_FLOAT_EQ(Dispatcher()->Accumulated(Fourth.Function()), 90.0f);
  EXPECT_EQ(Dispatcher()->NumberOfTimers(), 2);
}

TEST_F(TTimerDispatcherTest, TimerAddedDuringADispatchCountsTheRunningEvent)
{
  TTick First, Added;
  Dispatcher()->AddTimer(First.Function(), 0);
  First.mOnFire = [&] { Dispatcher()->AddTimer(Added.Function(), 50); };

  Frame(40);
  EXPECT_EQ(Added.mCount, 0);
  // The new timer is reached in the same pass and is credited with the whole 40 ms, which is still
  // below its interval of 50.
  EXPECT_FLOAT_EQ(Dispatcher()->Accumulated(Added.Function()), 40.0f);
}

TEST_F(TTimerDispatcherTest, NestedDispatchLeavesTheOuterPassIntact)
{
  TTick First, Second, Third;
  Dispatcher()->AddTimer(First.Function(), 0);
  Dispatcher()->AddTimer(Second.Function(), 0);
  Dispatcher()->AddTimer(Third.Function(), 0);

  // The second runs a modal frame, in which the third removes the first.
  bool Nested = false;
  // The flag stops the recursion: with interval 0 the second timer fires in the nested frame too
  // and would otherwise start another one without end.
  Second.mOnFire = [&]
  {
    if (!Nested)
    {
      Nested = true;
      Frame(0);
    }
  };
  Third.mOnFire = [&]
  {
    if (Nested && Dispatcher()->HasTimer(First.Function()))
    {
      Dispatcher()->RemoveTimer(First.Function());
    }
  };

  Frame(0);
  // The outer pass calls First and Second; the nested one calls First, Second and Third, which
  // removes First. Back in the outer pass Third is still called, so each count is 2.
  EXPECT_EQ(First.mCount, 2);
  EXPECT_EQ(Second.mCount, 2);
  EXPECT_EQ(Third.mCount, 2);
}

TEST_F(TTimerDispatcherTest, OneClientPerFunction)
{
  TTick Tick, Other;
  Dispatcher()->AddTimer(Tick.Function(), 100);
  Dispatcher()->AddTimer(Tick.Function(), 10);
  Dispatcher()->AddFrameTimer(Tick.Function(), 1);
  EXPECT_EQ(Dispatcher()->NumberOfTimers(), 1);

  // The first registration stays in force. Had the interval of 10 or the frame timer replaced it,
  // this frame would have fired the client.
  Frame(50);
  EXPECT_EQ(Tick.mCount, 0);

  // Removing a function that was never added changes nothing.
  Dispatcher()->RemoveTimer(Other.Function());
  EXPECT_EQ(Dispatcher()->NumberOfTimers(), 1);
  Dispatcher()->RemoveTimer(Tick.Function());
  EXPECT_FALSE(Dispatcher()->HasTimer(Tick.Function()));
}

TEST_F(TTimerDispatcherTest, DispatcherPassesEveryEventOn)
{
  const TPtr<TLaterListener> pLater(new TLaterListener());
  Frame(10);
  Idle(10);
  // One frame and one idle event, both seen by the listener behind the dispatcher.
  EXPECT_EQ(pLater->mEvents, 2);
  EXPECT_EQ(Dispatcher()->HandledEventTypes(), TApplicationEvent::kGenericEvent);
}

TEST_F(TTimerDispatcherTest, EveryContextGetsItsOwnDispatcher)
{
  const TGlobalStorage::TContextId Context = TGlobalStorage::SCreateNewContext();
  {
    TGlobalStorage::TContextSwitch Switch(Context);
    // SetUp created a dispatcher only in the context that was current then, so a new context has
    // to provide its own on request.
    ASSERT_NE(TTimerDispatcher::SInstance(), nullptr);
    EXPECT_EQ(TTimerDispatcher::SInstance()->NumberOfTimers(), 0);
  }
  // The block above ends first, so Switch is gone before its context is destroyed.
  TGlobalStorage::SDestroyContext(Context);
}
