/*
 * Follows commands from allocation in the calling thread's pool through queueing and processing,
 * possibly on another thread, to their release. An environment object brings up the global
 * services that commands depend on and takes down just those it created. The allocator tests work
 * on a pool of their own and compute addresses and sizes from the segment layout, so they depend
 * on the buffer size. The tests of the global pools find out which pool a thread uses by comparing
 * addresses. A live count shows whether the queue let go of its commands.
 */
#include "Framework/CoreTypes/Source/Command.h"
#include "Framework/CoreTypes/Source/CommandPool.h"
#include "Framework/CoreTypes/Source/CommandQueue.h"
#include "Framework/CoreTypes/Source/Cpu.h"
#include "Framework/CoreTypes/Source/Memory.h"
#include "Framework/CoreTypes/Source/ThreadCommunicator.h"
#include "Framework/CoreTypes/Source/ThreadManager.h"

#include "Framework/CoreTypes/Test/CoreTypesTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <functional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace
{
  // Brings up what commands need (thread manager, communicator, command
  // pools) in the calling thread's context, and takes down what it made.
  class TCommandEnvironment
  {
  public:
    TCommandEnvironment()
    {
      // The number of pools for audio child threads follows the number of logical processors, so
      // this has to be known before TCommand::SInit.
      TCpu::Init();

      if (!TThreadManager::SThreadManager())
      {
        TThreadManager::SCreate();
        mCreatedManager = true;
      }
      if (!TThreadCommunicator::SThreadCommunicator())
      {
        TSingleton<TThreadCommunicator>::SCreate();
        mCreatedCommunicator = true;
      }
      if (!TCommandPoolGlobals::SCommandPoolGlobals())
      {
        TCommand::SInit();
        mCreatedPools = true;
      }
    }

    ~TCommandEnvironment()
    {
      // Commands still waiting for their threads are processed first, while the pools and the
      // thread manager exist. After that the services go in reverse order of creation.
      if (TThreadCommunicator::SThreadCommunicator())
      {
        TThreadCommunicator::SThreadCommunicator()->ProcessCommandsForAllThreads();
      }
      if (mCreatedPools)
      {
        TCommand::SExit();
      }
      if (mCreatedCommunicator)
      {
        TSingleton<TThreadCommunicator>::SDestroy();
      }
      if (mCreatedManager)
      {
        TThreadManager::SDestroy();
      }
    }

  private:
    bool mCreatedManager = false;
    bool mCreatedCommunicator = false;
    bool mCreatedPools = false;
  };

  typedef TCountedTestCommand TProbeCommand;

  // The destructor writes the id of its thread through pDiedOn, which must outlive the object. An
  // id still at its default value means that the object has not died.
  class TCountedObject : public TReferenceCountable
  {
  public:
    explicit TCountedObject(std::thread::id* pDiedOn) : mpDiedOn(pDiedOn) {}
    ~TCountedObject() override
    {
      *mpDiedOn = std::this_thread::get_id();
    }

  private:
    std::thread::id* mpDiedOn;
  };

  // A 16-byte header precedes the memory handed out. The tests read two fields from it: the size,
  // negative while the segment is in use and positive once released, and the owning pool buffer,
  // null for heap memory. pMemory must come from this allocator.
  TCommandPoolAllocator::TSegmentHeader* gHeaderOf(void* pMemory)
  {
    return reinterpret_cast<TCommandPoolAllocator::TSegmentHeader*>(
      static_cast<char*>(pMemory) - 16);
  }

  class TCommandQueueTest : public ::testing::Test
  {
  protected:
    void SetUp() override
    {
      TProbeCommand::sLive = 0;
    }
    void TearDown() override
    {
      // Runs before the members are destroyed, so a probe still queued here counts as leaked: each
      // test has to drain the queue.
      EXPECT_EQ(TProbeCommand::sLive.load(), 0) << "a command leaked";
    }

    // Declared before the queue, so that the queue is destroyed first, while the pools and the
    // thread manager still exist.
    TCommandEnvironment mEnvironment;
    TCommandQueue mQueue;
  };
}

// -------------------------------------------------------------------------

TEST_F(TCommandQueueTest, RunsInPushOrderAndReleasesEveryCommand)
{
  std::string order;
  mQueue.AddCommand(new TProbeCommand([&] { order += 'A'; }));
  mQueue.AddCommand(new TProbeCommand([&] { order += 'B'; }));
  mQueue.AddCommand(new TProbeCommand([&] { order += 'C'; }));

  EXPECT_EQ(TProbeCommand::sLive.load(), 3);
  EXPECT_FALSE(mQueue.IsIdle());

  mQueue.ProcessCommands();

  EXPECT_EQ(order, "ABC");
  EXPECT_EQ(TProbeCommand::sLive.load(), 0);
  EXPECT_TRUE(mQueue.IsIdle());
}

TEST_F(TCommandQueueTest, CommandPushedWhileProcessingRunsOnTheNextCall)
{
  std::string order;
  mQueue.AddCommand(new TProbeCommand([&] {
    order += '1';
    mQueue.AddCommand(new TProbeCommand([&] { order += '2'; }));
  }));

  // One call handles the commands queued when it starts, so commands that queue further ones
  // cannot keep it from returning.
  mQueue.ProcessCommands();
  EXPECT_EQ(order, "1");
  EXPECT_FALSE(mQueue.IsIdle());

  mQueue.ProcessCommands();
  EXPECT_EQ(order, "12");
}

TEST_F(TCommandQueueTest, ThrowingCommandIsReleasedAndTheRestStillRun)
{
  std::string order;
  mQueue.AddCommand(new TProbeCommand([&] { order += 'A'; }));
  mQueue.AddCommand(new TProbeCommand([&] { throw std::runtime_error("boom"); }));
  mQueue.AddCommand(new TProbeCommand([&] { order += 'C'; }));

  // The queue keeps the exception from the caller, releases the command and goes on with 'C' in
  // the same call.
  EXPECT_NO_THROW(mQueue.ProcessCommands());

  EXPECT_EQ(order, "AC");
  EXPECT_EQ(TProbeCommand::sLive.load(), 0);
  EXPECT_TRUE(mQueue.IsIdle());
}

TEST_F(TCommandQueueTest, CommandHeldElsewhereSurvivesTheQueue)
{
  int runs = 0;
  TPtr<TProbeCommand> pHeld(new TProbeCommand([&] { ++runs; }));

  mQueue.AddCommand(pHeld);
  EXPECT_EQ(pHeld->RefCount(), 2);

  mQueue.ProcessCommands();
  EXPECT_EQ(runs, 1);
  EXPECT_EQ(pHeld->RefCount(), 1);
  // The link to the next command is cleared, so a command that lives on keeps no stale pointer
  // into the queue.
  EXPECT_EQ(pHeld->Next(), nullptr);
}

TEST_F(TCommandQueueTest, FrozenQueueKeepsItsCommandsUntilThawed)
{
  int runs = 0;
  mQueue.AddCommand(new TProbeCommand([&] { ++runs; }));

  // Frozen twice to set up the nesting checked below: it takes two SetFrozen(false) calls before
  // commands run again.
  mQueue.SetFrozen(true);
  mQueue.SetFrozen(true);
  EXPECT_TRUE(mQueue.IsFrozen());

  mQueue.ProcessCommands();
  EXPECT_EQ(runs, 0);

  // Waiting on a frozen queue does not wait.
  EXPECT_TRUE(mQueue.WaitTillEmpty(10000));

  mQueue.SetFrozen(false);
  mQueue.ProcessCommands();
  EXPECT_EQ(runs, 0) << "freezing nests";

  mQueue.SetFrozen(false);
  EXPECT_FALSE(mQueue.IsFrozen());
  mQueue.ProcessCommands();
  EXPECT_EQ(runs, 1);
}

TEST_F(TCommandQueueTest, WaitTillEmpty)
{
  // Idle: at once.
  EXPECT_TRUE(mQueue.WaitTillEmpty(10000));

  // Nobody processes: false after the time-out.
  mQueue.AddCommand(new TProbeCommand());
  EXPECT_FALSE(mQueue.WaitTillEmpty(30));

  // Somebody processes: true once done.
  std::atomic<bool> done(false);
  std::thread consumer([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    mQueue.ProcessCommands();
    done = true;
  });
  EXPECT_TRUE(mQueue.WaitTillEmpty(60000));
  consumer.join();
  // Read after the join, because the wait may return once the queue is empty, before the consumer
  // has set the flag.
  EXPECT_TRUE(done.load());
}

TEST_F(TCommandQueueTest, ManyProducersLoseNothing)
{
  const int kProducers = 4;
  const int kPerProducer = 2000;

  // Plain variables suffice for the counts and the order check because just the consumer runs the
  // commands, and the test thread reads the results after joining it. lastSeen starts at -1 so
  // that a producer's first command, i = 0, finds the expected i - 1.
  std::vector<int> counts(kProducers, 0);
  std::vector<int> lastSeen(kProducers, -1);
  bool inOrder = true;

  std::vector<std::thread> producers;
  for (int p = 0; p < kProducers; ++p)
  {
    producers.emplace_back([&, p] {
      for (int i = 0; i < kPerProducer; ++i)
      {
        mQueue.AddCommand(new TProbeCommand([&, p, i] {
          ++counts[p];
          inOrder = inOrder && (lastSeen[p] == i - 1);
          lastSeen[p] = i;
        }));
      }
    });
  }

  // One consumer while the producers push.
  std::atomic<bool> producing(true);
  std::thread consumer([&] {
    while (producing.load())
    {
      mQueue.ProcessCommands();
    }
    // Picks up commands pushed after the last pass of the loop. producing turns false after the
    // producers have been joined, so nothing can follow.
    mQueue.ProcessCommands();
  });

  for (std::thread& producer : producers)
  {
    producer.join();
  }
  producing = false;
  consumer.join();

  for (int p = 0; p < kProducers; ++p)
  {
    EXPECT_EQ(counts[p], kPerProducer);
  }
  EXPECT_TRUE(inOrder) << "one producer's commands must run in the order pushed";
}

TEST_F(TCommandQueueTest, DecRefCommandDropsTheLastReferenceOnTheProcessingThread)
{
  // The test thread is kGui: it created the thread manager.
  ASSERT_TRUE(TThreadManager::SThreadManager()->CurrentThreadIsA(TThreadManager::kGui));

  std::thread::id diedOn;
  std::thread audio([&] {
    TThreadManager::TRegisterThread audioRole(TThreadManager::kAudio);

    TPtr<TCountedObject> pObject(new TCountedObject(&diedOn));
    // The object has two references here: pObject's own, dropped when the lambda ends on the audio
    // thread, and this one, left to the command. The last one thus goes in ProcessCommands on the
    // test thread.
    pObject->IncRef(); // the reference the command is to drop
    mQueue.AddCommand(new TDecRefCommand(pObject));
  });
  audio.join();

  EXPECT_EQ(diedOn, std::thread::id()) << "still alive: the command holds its reference";

  mQueue.ProcessCommands();
  EXPECT_EQ(diedOn, std::this_thread::get_id());
}

TEST_F(TCommandQueueTest, CommandDiesOnTheThreadThatDropsItsLastReference)
{
  std::thread::id diedOn;

  class TRecordingCommand : public TCommand
  {
  public:
    explicit TRecordingCommand(std::thread::id* pDiedOn) : mpDiedOn(pDiedOn) {}
    ~TRecordingCommand() override { *mpDiedOn = std::this_thread::get_id(); }
    void OnProcess() override {}

  private:
    std::thread::id* mpDiedOn;
  };

  mQueue.AddCommand(new TRecordingCommand(&diedOn));

  std::thread audio([&] {
    TThreadManager::TRegisterThread audioRole(TThreadManager::kAudio);
    // Processing drops the queue's reference, the last one, so the destructor runs within this
    // call and diedOn can be read right after it.
    mQueue.ProcessCommands();
    EXPECT_EQ(diedOn, std::this_thread::get_id()) << "destroyed at once, not handed to kGui";
  });
  audio.join();
}

// -------------------------------------------------------------------------

namespace
{
  class TCommandPoolAllocatorTest : public ::testing::Test
  {
  protected:
    void SetUp() override
    {
      // Skipping leaves mpPool null and mAllocated empty; TearDown still runs and then has nothing
      // to free.
      if (TMemory::PageSize() != 4096)
      {
        GTEST_SKIP() << "layouts below assume 4096-byte pool buffers";
      }
      mpPool = new TCommandPoolAllocator();
    }

    void* Alloc(size_t size)
    {
      void* pMemory = mpPool->Alloc(size);
      if (pMemory)
      {
        mAllocated.push_back(pMemory);
      }
      return pMemory;
    }

    // pMemory has to come from Alloc above and still be listed, since erase needs a valid
    // position. The list has no lock, so a test that frees on another thread must join it before
    // going on.
    void Free(void* pMemory)
    {
      TCommandPoolAllocator::SFree(pMemory);
      mAllocated.erase(std::find(mAllocated.begin(), mAllocated.end(), pMemory));
    }

    void TearDown() override
    {
      for (void* pMemory : mAllocated)
      {
        TCommandPoolAllocator::SFree(pMemory);
      }
    }

    TPtr<TCommandPoolAllocator> mpPool;
    std::vector<void*> mAllocated;
  };
}

TEST_F(TCommandPoolAllocatorTest, PreallocatesAndBoundsRequests)
{
  EXPECT_EQ(mpPool->BlockBufferSize(), 4096u);
  EXPECT_EQ(mpPool->NumberOfBlocks(), 64);

  // A buffer of 4096 bytes less a 16-byte header leaves 4080 for one request, so 4081 fails, as
  // does a size of 0.
  EXPECT_EQ(Alloc(0), nullptr);
  EXPECT_EQ(Alloc(4081), nullptr);

  // A whole-buffer request takes a buffer exactly.
  void* pWhole = Alloc(4080);
  ASSERT_NE(pWhole, nullptr);
  EXPECT_EQ(gHeaderOf(pWhole)->mAllocatedSize.load(), -4080);
  EXPECT_EQ(mpPool->NumberOfBlocks(), 64);

  // Odd sizes keep the following segments aligned.
  char* pOdd = static_cast<char*>(Alloc(13));
  char* pAfter = static_cast<char*>(Alloc(8));
  // 13 bytes are rounded up to 16 and the next segment's 16-byte header follows, so the next
  // memory starts 32 bytes further on.
  EXPECT_EQ(pAfter, pOdd + 16 + 16);
  EXPECT_EQ(reinterpret_cast<uintptr_t>(pAfter) % 16, 0u);

  EXPECT_EQ(mpPool->LiveAllocations(), 3);
  // Live bytes count the rounded sizes without headers: 4080 + 16 + 16 = 4112. The two refused
  // requests are not counted.
  EXPECT_EQ(mpPool->LiveBytes(), 4080 + 16 + 16);
}

TEST_F(TCommandPoolAllocatorTest, ReleasedSegmentsServeTheNextRequestOfTheirSize)
{
  char* pA = static_cast<char*>(Alloc(64));
  char* pB = static_cast<char*>(Alloc(64));
  ASSERT_EQ(pB, pA + 80);
  Free(pA);
  EXPECT_EQ(gHeaderOf(pA)->mAllocatedSize.load(), 64);
  EXPECT_EQ(mpPool->LiveAllocations(), 1);

  // Another size is carved anew; the same size (rounded to 16) gets it back.
  EXPECT_NE(Alloc(100), pA);
  // 49 rounds up to 64, the size of the released segment, while 100 rounds up to 112.
  EXPECT_EQ(Alloc(49), pA);
  EXPECT_EQ(gHeaderOf(pA)->mAllocatedSize.load(), -64);

  // Released on another thread: taken over when the own list runs dry.
  std::thread other([&] { Free(pB); });
  other.join();
  EXPECT_EQ(Alloc(64), pB);
}

TEST_F(TCommandPoolAllocatorTest, TheRestOfABufferServesSmallerRequests)
{
  // With its header this request takes 4016 of the 4096 bytes. The 200 bytes below round up to 208
  // and need 224.
  char* pBig = static_cast<char*>(Alloc(4000));
  ASSERT_NE(pBig, nullptr);

  // 80 bytes are left in the first buffer: too few for 200 bytes, which go
  // to the next buffer, and a 64-byte body for a later request.
  char* pNext = static_cast<char*>(Alloc(200));
  ASSERT_NE(pNext, nullptr);
  EXPECT_NE(gHeaderOf(pNext)->mpBlock.load(), gHeaderOf(pBig)->mpBlock.load());
  EXPECT_EQ(Alloc(64), pBig + 4000 + 16);
}

TEST_F(TCommandPoolAllocatorTest, GrowsUpToItsBoundAndThenFailsAndReportsOnce)
{
  EXPECT_FALSE(mpPool->TakeExhaustionReport());

  std::vector<void*> whole;
  for (;;)
  {
    // Each request fills a whole buffer, so the number of successes equals the number of buffers.
    void* pMemory = Alloc(4080);
    if (pMemory == nullptr)
    {
      break;
    }
    whole.push_back(pMemory);
    ASSERT_LE((int)whole.size(), (int)TCommandPoolAllocator::kMaxBlocks);
  }
  EXPECT_EQ((int)whole.size(), (int)TCommandPoolAllocator::kMaxBlocks);
  EXPECT_EQ(mpPool->NumberOfBlocks(), (int)TCommandPoolAllocator::kMaxBlocks);
  EXPECT_EQ(Alloc(16), nullptr);

  EXPECT_TRUE(mpPool->TakeExhaustionReport());
  // Reading the report also resets it; the two failed requests above gave one report between them.
  EXPECT_FALSE(mpPool->TakeExhaustionReport());

  // A release makes room again, without growing.
  Free(whole.back());
  EXPECT_EQ(Alloc(4080), whole.back());
  EXPECT_EQ(mpPool->NumberOfBlocks(), (int)TCommandPoolAllocator::kMaxBlocks);
}

TEST_F(TCommandPoolAllocatorTest, UnpooledMemoryGoesBackToTheHeap)
{
  void* pMemory = TCommandPoolAllocator::SAllocUnpooled(10000);
  ASSERT_NE(pMemory, nullptr);
  EXPECT_EQ(gHeaderOf(pMemory)->mpBlock.load(), nullptr);
  TCommandPoolAllocator::SFree(pMemory); // AddressSanitizer reports a mismatch
}

// -------------------------------------------------------------------------

namespace
{
  class TCommandPoolGlobalsTest : public ::testing::Test
  {
  protected:
    TCommandEnvironment mEnvironment;
  };

  // A probe allocation tells where the next command of the same size goes:
  // the pools hand out the last released segment of a size first.
  template <class TCommandType>
  bool gNextCommandComesFrom(TCommandPoolAllocator* pPool)
  {
    // Has to run on the thread whose pool is in question, and nothing else may use that pool
    // between the probe and the command, or the addresses can differ. The probe is released before
    // the command is created, so that its segment is the first to be handed out.
    void* pProbe = pPool->Alloc(sizeof(TCommandType));
    TCommandPoolAllocator::SFree(pProbe);

    TCommandType* pCommand = new TCommandType();
    const bool same = (static_cast<void*>(pCommand) == pProbe);
    delete pCommand;
    return same;
  }
}

TEST_F(TCommandPoolGlobalsTest, CommandMemoryComesFromTheCallersPool)
{
  TCommandPoolGlobals* pGlobals = TCommandPoolGlobals::SCommandPoolGlobals();
  ASSERT_NE(pGlobals, nullptr);

  EXPECT_TRUE(gNextCommandComesFrom<TProbeCommand>(pGlobals->mpGenericCommandPoolAllocator));

  std::thread audio([&] {
    TThreadManager::TRegisterThread role(TThreadManager::kAudio);
    EXPECT_TRUE(gNextCommandComesFrom<TProbeCommand>(pGlobals->mpAudioCommandPoolAllocator));
  });
  audio.join();

  // With a single logical processor there are no child pools, so entry 1 may not exist.
  if (pGlobals->mpAudioSlaveCommandPoolAllocators.Size() > 1)
  {
    std::thread child([&] {
      TThreadManager::TRegisterThread role(TThreadManager::kAudio, 1);
      EXPECT_TRUE(gNextCommandComesFrom<TProbeCommand>(
        pGlobals->mpAudioSlaveCommandPoolAllocators[1]));
    });
    child.join();
  }

  // A child index beyond the child pools falls back to the shared pool.
  std::thread stray([&] {
    TThreadManager::TRegisterThread role(TThreadManager::kAudio, 1000);
    EXPECT_TRUE(gNextCommandComesFrom<TProbeCommand>(pGlobals->mpGenericCommandPoolAllocator));
  });
  stray.join();
}

TEST_F(TCommandPoolGlobalsTest, ReleasingACommandTakesNoLock)
{
  TCommandPoolGlobals* pGlobals = TCommandPoolGlobals::SCommandPoolGlobals();
  TProbeCommand* pFromGui = new TProbeCommand();

  // Another thread allocating from the shared pool holds its lock while the
  // audio thread destroys a command: the audio thread must not wait.
  pGlobals->mGenericCommandPoolLock.Acquire();
  std::atomic<bool> released(false);
  std::thread audio([&] {
    TThreadManager::TRegisterThread role(TThreadManager::kAudio);
    delete pFromGui;
    delete new TProbeCommand(); // its own pool: no lock either
    released = true;
  });

  // Only against a hang: a thread that takes no lock gets through at once.
  const auto giveUp = std::chrono::steady_clock::now() + std::chrono::minutes(1);
  while (!released.load() && std::chrono::steady_clock::now() < giveUp)
  {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  // Read while the lock is still held: after the release below, a thread that had waited would
  // look as if it had got through. The release comes before the join, so a waiting thread makes
  // the test fail instead of hang.
  const bool releasedWhileLocked = released.load();
  pGlobals->mGenericCommandPoolLock.Release();
  audio.join();

  EXPECT_TRUE(releasedWhileLocked);
}

TEST_F(TCommandPoolGlobalsTest, OneChildPoolPerLogicalProcessor)
{
  const struct
  {
    long mLogicalProcessors;
    int mChildPools;
  } kCases[] = { {1, 0}, {2, 2}, {3, 3} };

  // Removes the current pools, because SInit below has to build a new set for each processor
  // count. A count of 1 gives no child pools, a count of 2 gives two.
  TCommand::SExit();

  for (const auto& rCase : kCases)
  {
    TCpuImpl::SInstance().InitFrom(TSystemInfo(), rCase.mLogicalProcessors);
    TCommand::SInit();

    TCommandPoolGlobals* pGlobals = TCommandPoolGlobals::SCommandPoolGlobals();
    ASSERT_NE(pGlobals, nullptr);
    EXPECT_EQ(pGlobals->mpAudioSlaveCommandPoolAllocators.Size(), rCase.mChildPools)
      << rCase.mLogicalProcessors << " logical processors";

    TCommand::SExit();
  }

  // Restores the real processor data before the pools that are sized from it, so that the
  // environment finds a pool set to take down.
  TCpu::Init();
  TCommand::SInit();
}

TEST_F(TCommandPoolGlobalsTest, CommandsOutsideAPoolSetUseTheHeap)
{
  // As before SInit or after SExit: no pool set in the context.
  TCommand::SExit();
  ASSERT_EQ(TCommandPoolGlobals::SCommandPoolGlobals(), nullptr);

  TProbeCommand* pCommand = new TProbeCommand();
  EXPECT_EQ(gHeaderOf(pCommand)->mpBlock.load(), nullptr);
  delete pCommand;

  // The environment's destructor calls SExit if it made the pools, so a set is put back here.
  TCommand::SInit();
}

TEST_F(TCommandPoolGlobalsTest, OversizedCommandUsesTheHeap)
{
  class THugeCommand : public TCommand
  {
  public:
    void OnProcess() override {}
    // With 4096-byte pool buffers the payload alone exceeds the largest request of 4080 bytes, so
    // the command goes to the heap although pools exist.
    char mPayload[8192];
  };

  THugeCommand* pCommand = new THugeCommand();
  EXPECT_EQ(gHeaderOf(pCommand)->mpBlock.load(), nullptr);
  delete pCommand;
}
