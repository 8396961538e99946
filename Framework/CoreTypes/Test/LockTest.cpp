#include "Framework/CoreTypes/Source/CriticalSection.h"
#include "Framework/CoreTypes/Source/ReadWriteLock.h"
#include "Framework/CoreTypes/Source/ThreadEvent.h"
#include "Framework/CoreTypes/Source/ThreadLocalValueSlot.h"
#include "Framework/CoreTypes/Source/TimeStamp.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

namespace
{
  void SSleepMs(int ms)
  {
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
  }

  // Waits until the flag is set; gives up after a generous limit so that a
  // broken lock fails the test instead of hanging it.
  const int kHangLimitMs = 60000;

  bool SWaitFor(const std::atomic<bool>& flag, int limitMs = kHangLimitMs)
  {
    TTimeStamp stamp;
    while (!flag.load())
    {
      if (stamp.DiffInMs() > limitMs)
      {
        return false;
      }
      SSleepMs(1);
    }
    return true;
  }

  bool SWaitForCount(const std::atomic<int>& count, int expected, int limitMs = kHangLimitMs)
  {
    TTimeStamp stamp;
    while (count.load() < expected)
    {
      if (stamp.DiffInMs() > limitMs)
      {
        return false;
      }
      SSleepMs(1);
    }
    return true;
  }

  // Long enough for a thread that is not blocked to get through.
  const int kSettleMs = 60;
}

// ---------------------------------------------------------------------------

TEST(TCriticalSectionTest, OwnerReentersAndOthersWaitForTheLastRelease)
{
  TCriticalSection section;
  std::atomic<bool> otherGotIt(false);

  section.Acquire();
  section.Acquire();  // re-entry must not block

  std::thread other([&]() {
    TCriticalSection::TLock lock(&section);
    otherGotIt = true;
  });

  SSleepMs(kSettleMs);
  EXPECT_FALSE(otherGotIt.load());

  section.Release();
  SSleepMs(kSettleMs);
  EXPECT_FALSE(otherGotIt.load()) << "one release of two must keep the lock";

  section.Release();
  EXPECT_TRUE(SWaitFor(otherGotIt));
  other.join();
}

TEST(TCriticalSectionTest, ScopedLockReleasesAndIgnoresNull)
{
  TCriticalSection section;
  {
    TCriticalSection::TLock lock(&section);
    TCriticalSection::TLock nested(&section);
    TCriticalSection::TLock none(nullptr);
  }

  // Every level was released: another thread gets the lock at once.
  std::atomic<bool> otherGotIt(false);
  std::thread other([&]() {
    TCriticalSection::TLock lock(&section);
    otherGotIt = true;
  });
  EXPECT_TRUE(SWaitFor(otherGotIt));
  other.join();
}

TEST(TCriticalSectionTest, SerialisesIncrementsOfSeveralThreads)
{
  TCriticalSection section;
  long counter = 0;

  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t)
  {
    threads.emplace_back([&]() {
      for (int i = 0; i < 20000; ++i)
      {
        TCriticalSection::TLock lock(&section);
        TCriticalSection::TLock nested(&section);
        ++counter;
      }
    });
  }
  for (std::thread& thread : threads)
  {
    thread.join();
  }
  EXPECT_EQ(80000, counter);
}

// ---------------------------------------------------------------------------

TEST(TThreadEventTest, SignalBeforeWaitIsConsumedByOneWait)
{
  TThreadEvent event;

  // Several signals before a wait count as one.
  event.Signal();
  event.Signal();

  EXPECT_TRUE(event.Wait(5));

  TTimeStamp stamp;
  EXPECT_FALSE(event.Wait(5));
  // The timed wait really waited (the real-time and the monotonic clock may
  // differ by a fraction of a millisecond).
  EXPECT_GE(stamp.DiffInMs(), 4.0f);
}

TEST(TThreadEventTest, SignalWakesOneWaiterOnly)
{
  TThreadEvent event;
  std::atomic<int> started(0);
  std::atomic<int> woken(0);
  std::atomic<int> signalled(0);

  auto waiter = [&]() {
    ++started;
    // Long limit: only a signal ends this wait in time.
    if (event.Wait(20000))
    {
      ++signalled;
    }
    ++woken;
  };

  std::thread first(waiter);
  std::thread second(waiter);
  ASSERT_TRUE(SWaitForCount(started, 2));
  SSleepMs(kSettleMs);  // both are inside Wait now

  event.Signal();
  EXPECT_TRUE(SWaitForCount(woken, 1));
  SSleepMs(kSettleMs);
  EXPECT_EQ(1, woken.load()) << "one signal must wake one waiter";

  event.Signal();
  EXPECT_TRUE(SWaitForCount(woken, 2));
  first.join();
  second.join();
  EXPECT_EQ(2, signalled.load());

  // Both signals were consumed: the event is reset.
  EXPECT_FALSE(event.Wait(1));
}

TEST(TThreadEventTest, ZeroAndNegativeTimeOutsWaitWithoutLimit)
{
#if defined(_WIN32)
  // A time-out of 0 only looks on Windows.
  const int kTimeOuts[] = { -1 };
#else
  const int kTimeOuts[] = { 0, -1 };
#endif
  for (int timeOut : kTimeOuts)
  {
    SCOPED_TRACE(timeOut);

    TThreadEvent event;
    std::atomic<bool> done(false);
    std::atomic<bool> result(false);

    std::thread waiter([&]() {
      result = event.Wait(timeOut);
      done = true;
    });

    SSleepMs(kSettleMs);
    EXPECT_FALSE(done.load()) << "must not return before the signal";

    event.Signal();
    EXPECT_TRUE(SWaitFor(done));
    waiter.join();
    EXPECT_TRUE(result.load());
  }
}

TEST(TThreadEventTest, DeadlineCarriesAndBorrowsNanoseconds)
{
  struct TCase
  {
    time_t mSeconds;
    long mNanoSeconds;
    int mMs;
    time_t mExpectedSeconds;
    long mExpectedNanoSeconds;
  };

  const TCase cases[] = {
    // 1500 ms from 0.8 s into a second ends at 2.3 s
    { 0, 800000000L, 1500, 2, 300000000L },
    { 10, 0, 5, 10, 5000000L },
    { 10, 999000000L, 1, 11, 0 },
    { 10, 999999999L, 999, 11, 998999999L },
    { 10, 200000000L, 2000, 12, 200000000L },
    { 10, 100000000L, -200, 9, 900000000L },
  };

  for (const TCase& c : cases)
  {
    timespec time;
    time.tv_sec = c.mSeconds;
    time.tv_nsec = c.mNanoSeconds;

    TThreadEvent::SAddMilliseconds(time, c.mMs);

    EXPECT_EQ(c.mExpectedSeconds, time.tv_sec) << c.mMs << " ms from " << c.mNanoSeconds;
    EXPECT_EQ(c.mExpectedNanoSeconds, time.tv_nsec) << c.mMs << " ms from " << c.mNanoSeconds;
  }
}

// ---------------------------------------------------------------------------

TEST(TThreadLocalValueSlotTest, EachThreadSeesItsOwnValue)
{
  TThreadLocalValueSlot slot;
  EXPECT_EQ(nullptr, slot.Value());

  int mine = 1;
  slot.SetValue(&mine);

  int theirs = 2;
  void* pSeenBefore = &theirs;
  void* pSeenAfter = nullptr;
  std::thread other([&]() {
    pSeenBefore = slot.Value();
    slot.SetValue(&theirs);
    pSeenAfter = slot.Value();
  });
  other.join();

  EXPECT_EQ(nullptr, pSeenBefore);
  EXPECT_EQ(&theirs, pSeenAfter);
  EXPECT_EQ(&mine, slot.Value());

  // Two slots are independent of each other.
  TThreadLocalValueSlot second;
  EXPECT_EQ(nullptr, second.Value());
  EXPECT_EQ(&mine, slot.Value());
}

// ---------------------------------------------------------------------------

TEST(TTimeStampTest, MeasuresFractionsOfMilliseconds)
{
  // Readings of the real clock are not whole milliseconds: the stamp keeps
  // fractions. A clock of whole milliseconds shows only whole ones, however
  // long the thread is kept from running between two readings.
  bool sawFraction = false;
  TTimeStamp guard;
  while (!sawFraction && guard.DiffInMs() < 60000.0f)
  {
    TTimeStamp stamp;
    float diff = 0.0f;
    while ((diff = stamp.DiffInMs()) <= 0.0f && guard.DiffInMs() < 60000.0f)
    {
    }
    sawFraction = diff > 0.0f && diff != (float)(long)diff;
  }
  EXPECT_TRUE(sawFraction);

  // A stamp counts at least the time slept.
  TTimeStamp stamp;
  SSleepMs(20);
  EXPECT_GE(stamp.DiffInMs(), 19.0f);

  // Start restarts it: it reads no more than a stamp made just before.
  TTimeStamp before;
  stamp.Start();
  const float sinceStart = stamp.DiffInMs();
  EXPECT_LE(sinceStart, before.DiffInMs());
  EXPECT_GE(sinceStart, 0.0f);
}

// ---------------------------------------------------------------------------

namespace
{
  // A thread that takes one kind of level of a read-write lock on request
  // and holds it until told to release it.
  class TLockHolder
  {
  public:
    TLockHolder(TReadWriteLock& lock, bool write)
      : mLock(lock), mWrite(write), mAcquired(false), mRelease(false),
        mThread([this]() { Run(); })
    {
    }

    ~TLockHolder()
    {
      mRelease = true;
      mThread.join();
    }

    bool Acquired() const { return mAcquired.load(); }
    bool WaitAcquired() const { return SWaitFor(mAcquired); }
    void Release() { mRelease = true; }

    int mAcquiredAt = -1;
    static std::atomic<int> sSequence;

  private:
    void Run()
    {
      if (mWrite)
      {
        mLock.AcquireWrite();
      }
      else
      {
        mLock.AcquireRead();
      }
      mAcquiredAt = sSequence++;
      mAcquired = true;

      while (!mRelease.load())
      {
        SSleepMs(1);
      }

      if (mWrite)
      {
        mLock.ReleaseWrite();
      }
      else
      {
        mLock.ReleaseRead();
      }
    }

    TReadWriteLock& mLock;
    const bool mWrite;
    std::atomic<bool> mAcquired;
    std::atomic<bool> mRelease;
    std::thread mThread;
  };

  std::atomic<int> TLockHolder::sSequence(0);
}

TEST(TReadWriteLockTest, WaitingWriterBlocksNewReadersButNotNestedOnes)
{
  TReadWriteLock lock;

  lock.AcquireRead();  // this thread is the reader

  // A second reader is let in while no writer waits.
  {
    TLockHolder earlyReader(lock, false);
    EXPECT_TRUE(earlyReader.WaitAcquired());
  }

  TLockHolder writer(lock, true);
  SSleepMs(kSettleMs);
  EXPECT_FALSE(writer.Acquired()) << "a reader holds the lock";

  TLockHolder newReader(lock, false);
  SSleepMs(kSettleMs);
  EXPECT_FALSE(newReader.Acquired()) << "a waiting writer must block new readers";

  // The reader that already holds a level nests at once.
  lock.AcquireRead();
  lock.ReleaseRead();
  lock.ReleaseRead();

  EXPECT_TRUE(writer.WaitAcquired());
  SSleepMs(kSettleMs);
  EXPECT_FALSE(newReader.Acquired()) << "the writer holds the lock";

  writer.Release();
  EXPECT_TRUE(newReader.WaitAcquired());
  EXPECT_LT(writer.mAcquiredAt, newReader.mAcquiredAt);
}

TEST(TReadWriteLockTest, WriterNestsAndLoneReaderUpgrades)
{
  TReadWriteLock lock;

  // The writer may take further write and read levels.
  lock.AcquireWrite();
  lock.AcquireWrite();
  lock.AcquireRead();
  lock.ReleaseRead();
  lock.ReleaseWrite();

  {
    TLockHolder reader(lock, false);
    SSleepMs(kSettleMs);
    EXPECT_FALSE(reader.Acquired()) << "one write level is still held";

    lock.ReleaseWrite();
    EXPECT_TRUE(reader.WaitAcquired());
  }

  // A lone reader takes the write lock without waiting.
  lock.AcquireRead();
  lock.AcquireWrite();
  lock.ReleaseWrite();
  lock.ReleaseRead();

  // Everything was released: a writer on another thread gets in at once.
  TLockHolder writer(lock, true);
  EXPECT_TRUE(writer.WaitAcquired());
}

TEST(TReadWriteLockTest, ReaderWantingToWriteWaitsForTheOtherReaders)
{
  TReadWriteLock lock;

  TLockHolder otherReader(lock, false);
  ASSERT_TRUE(otherReader.WaitAcquired());

  lock.AcquireRead();

  std::atomic<bool> upgraded(false);
  std::thread releaser([&]() {
    SSleepMs(kSettleMs);
    EXPECT_FALSE(upgraded.load());
    otherReader.Release();
  });

  lock.AcquireWrite();  // waits until the other reader is gone
  upgraded = true;
  releaser.join();

  lock.ReleaseWrite();
  lock.ReleaseRead();
}

TEST(TReadWriteLockTest, ReleaseReadWithoutReadLockChangesNothing)
{
  TReadWriteLock lock;

  TLockHolder reader(lock, false);
  ASSERT_TRUE(reader.WaitAcquired());

  lock.ReleaseRead();  // this thread holds no read level

  TLockHolder writer(lock, true);
  SSleepMs(kSettleMs);
  EXPECT_FALSE(writer.Acquired()) << "the other thread's read level must remain";

  reader.Release();
  EXPECT_TRUE(writer.WaitAcquired());
}

TEST(TReadWriteLockTest, WritersExcludeReadersAndEachOther)
{
  TReadWriteLock lock;
  int first = 0;
  int second = 0;
  std::atomic<int> tornReads(0);
  std::atomic<int> concurrentWriters(0);
  std::atomic<int> overlaps(0);

  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t)
  {
    threads.emplace_back([&, t]() {
      for (int i = 0; i < 150; ++i)
      {
        if ((i + t) % 3 == 0)
        {
          lock.AcquireWrite();
          if (++concurrentWriters != 1)
          {
            ++overlaps;
          }
          ++first;
          std::this_thread::yield();
          ++second;
          --concurrentWriters;
          lock.ReleaseWrite();
        }
        else
        {
          lock.AcquireRead();
          lock.AcquireRead();
          if (first != second)
          {
            ++tornReads;
          }
          lock.ReleaseRead();
          lock.ReleaseRead();
        }
      }
    });
  }
  for (std::thread& thread : threads)
  {
    thread.join();
  }

  EXPECT_EQ(0, tornReads.load());
  EXPECT_EQ(0, overlaps.load());
  EXPECT_EQ(first, second);
  EXPECT_EQ(200, first);
}
