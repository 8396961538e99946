/*
 * Checks when counted objects die, how often and on which thread, by letting TPtr and TOwnerPtr
 * handle objects that log their own destruction in static counters. These counters outlive the
 * objects, so both fixtures clear them before a test. The first fixture runs without a thread
 * manager, where a last release deletes on the spot. The second sets up thread manager,
 * communicator and command pools, so that a release on the audio thread only queues the deletion
 * until the GUI thread processes its commands.
 */
#include "Framework/CoreTypes/Source/Command.h"
#include "Framework/CoreTypes/Source/Cpu.h"
#include "Framework/CoreTypes/Source/DeleteCommand.h"
#include "Framework/CoreTypes/Source/List.h"
#include "Framework/CoreTypes/Source/Memory.h"
#include "Framework/CoreTypes/Source/Pointer.h"
#include "Framework/CoreTypes/Source/ReferenceCountable.h"
#include "Framework/CoreTypes/Source/ThreadCommunicator.h"
#include "Framework/CoreTypes/Source/ThreadManager.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <utility>

namespace
{
  // Counted object that records how often it was destroyed, and on which
  // thread.
  class TTracked : public TReferenceCountable
  {
  public:
    // The counters are atomic because destructors may run on other threads. The thread id is
    // plain, so read it only after joining the thread that may have written it.
    static std::atomic<int> sDestroyed;
    static std::atomic<int> sAlive;
    static std::thread::id sDestroyingThread;

    // The implicit copy constructor does not pass through here, yet a copy's destructor still
    // decrements sAlive; check sAlive only in tests that copy no object.
    explicit TTracked(int Value = 0) : mValue(Value) { ++sAlive; }
    ~TTracked() override
    {
      --sAlive;
      ++sDestroyed;
      sDestroyingThread = std::this_thread::get_id();
    }

    static void SReset()
    {
      sDestroyed = 0;
      sAlive = 0;
      sDestroyingThread = std::thread::id();
    }

    int mValue;
  };
  std::atomic<int> TTracked::sDestroyed(0);
  std::atomic<int> TTracked::sAlive(0);
  std::thread::id TTracked::sDestroyingThread;

  // Dies on whichever thread drops it, like a command.
  class TLocalOnly : public TTracked
  {
  public:
    bool OnShouldBeDeletedInGui() override { return false; }
  };

  // Vetoes its destruction and finishes it later itself.
  class TVetoing : public TTracked
  {
  public:
    static int sPrepareCalls;
    // Answering false leaves the object allocated after its last release, so a test using this
    // class must delete it by hand.
    bool OnPrepareDestruction() override
    {
      ++sPrepareCalls;
      return false;
    }
  };
  int TVetoing::sPrepareCalls = 0;

  // Takes and drops a reference to itself while it is being destroyed.
  class TSelfReferencing : public TTracked
  {
  public:
    ~TSelfReferencing() override
    {
      // This body runs before the base destructors, so the count can still be read and the object
      // can still be referenced. If dropping Self passed for a last release, a second delete would
      // start here.
      mCountSeenInDestructor = RefCount();
      TPtr<TSelfReferencing> Self(this);
    }
    // Static, because the object is gone by the time the test reads the value.
    static int mCountSeenInDestructor;
  };
  int TSelfReferencing::mCountSeenInDestructor = 0;

  // A parent that alone keeps its child alive.
  class TNode : public TTracked
  {
  public:
    // Destroying a node releases its child, so a chain held only from its head dies as a whole.
    TPtr<TNode> mpChild;
  };

  // Something that carries the counted base not as its first base.
  struct TOtherBase
  {
    virtual ~TOtherBase() { }
    // The data places the counted base at an offset from the start of TSecondBase, and its known
    // values show whether counting wrote to the wrong place.
    int mPadding[3] = { 1, 2, 3 };
  };
  class TSecondBase : public TOtherBase, public TTracked
  {
  };

  class TReferenceCountableTest : public ::testing::Test
  {
  protected:
    void SetUp() override { TTracked::SReset(); }
  };
}

TEST_F(TReferenceCountableTest, CopiesAndMovesReleaseExactlyOnce)
{
  {
    TPtr<TTracked> A(new TTracked());
    EXPECT_EQ(1, A->RefCount());
    {
      TPtr<TTracked> B(A);
      TPtr<TTracked> C(std::move(B));
      EXPECT_EQ(nullptr, B.Object());
      TPtr<TTracked> D;
      D = C;
      TPtr<TTracked> E;
      E = std::move(D);
      // The holders are A, C and E; B and D were emptied by the moves.
      EXPECT_EQ(3, A->RefCount());

      TList<TPtr<TTracked> > List;
      for (int i = 0; i < 20; ++i)
      {
        List.Append(A);
      }
      EXPECT_EQ(23, A->RefCount());
      List.Sort();
      List.Delete(0);
      TList<TPtr<TTracked> > Copy(List);
      // Deleting one entry leaves 22 references, and the copied list adds 19 of its own: 3 + 19 +
      // 19 = 41.
      EXPECT_EQ(41, A->RefCount());
    }
    EXPECT_EQ(1, A->RefCount());
    EXPECT_EQ(0, TTracked::sDestroyed);

    // A moved-into pointer that held the same object drops one reference.
    TPtr<TTracked> Same(A);
    Same = TPtr<TTracked>(A);
    EXPECT_EQ(2, A->RefCount());
  }
  EXPECT_EQ(1, TTracked::sDestroyed);
  EXPECT_EQ(0, TTracked::sAlive);
}

TEST_F(TReferenceCountableTest, ReleasesFromManyThreadsDeleteOnce)
{
  // TLocalOnly keeps the deletion on the releasing thread, and the raw pointer allows reading the
  // count without adding to it.
  TTracked* pObject = new TLocalOnly();
  {
    TPtr<TTracked> Root(pObject);
    std::thread Threads[4];
    for (std::thread& Thread : Threads)
    {
      // Root is captured by value, so the threads hold references of their own while they copy,
      // move and drop 10000 times.
      Thread = std::thread([Root]()
      {
        for (int i = 0; i < 10000; ++i)
        {
          TPtr<TTracked> Copy(Root);
          TPtr<TTracked> Moved(std::move(Copy));
        }
      });
    }
    for (std::thread& Thread : Threads)
    {
      Thread.join();
    }
    // Joined threads have given up their captured copies, which leaves Root alone. A lost update
    // in the counting would show here or as a wrong number of destructions.
    EXPECT_EQ(1, pObject->RefCount());
  }
  EXPECT_EQ(1, TTracked::sDestroyed);
}

TEST_F(TReferenceCountableTest, AssigningTheHeldObjectChangesNoCount)
{
  TPtr<TTracked> A(new TTracked(1));
  TPtr<TTracked> B(A);
  ASSERT_EQ(2, A->RefCount());

  A = A.Object();
  A = B;
  B = A;
  TPtr<TTracked>& Self = A;
  A = Self;
  EXPECT_EQ(2, A->RefCount());

  // Assigning the objects themselves copies their values, not their counts.
  TPtr<TTracked> Other(new TTracked(2));
  *A = *Other;
  // The value 2 came over from Other, while the counts still describe the holders: A and B for one
  // object, Other for the second.
  EXPECT_EQ(2, A->mValue);
  EXPECT_EQ(2, A->RefCount());
  EXPECT_EQ(1, Other->RefCount());

  // A copy is a new, uncounted object.
  TTracked* pCopy = new TTracked(*A);
  // Nothing has taken a reference yet, so the plain delete below does not pull the object from
  // under a pointer.
  EXPECT_EQ(0, pCopy->RefCount());
  delete pCopy;
  EXPECT_EQ(1, TTracked::sDestroyed);
}

TEST_F(TReferenceCountableTest, NewReferenceIsTakenBeforeTheOldIsReleased)
{
  TPtr<TNode> Parent(new TNode());
  Parent->mpChild = new TNode();
  Parent->mpChild->mpChild = new TNode();

  // The pointer's own object is the only holder of the new one.
  TPtr<TNode> Cursor(Parent);
  // Cursor now holds the first node alone, and that node holds the rest of the chain.
  Parent = nullptr;
  // The right-hand pointer lives inside the node being released. Releasing first would destroy the
  // first node, with it the second and third, and leave Cursor with a dangling object.
  Cursor = Cursor->mpChild;
  EXPECT_EQ(1, TTracked::sDestroyed);
  // The same step with a raw pointer, which holds no reference that could keep the third node
  // alive meanwhile.
  Cursor = Cursor->mpChild.Object();
  EXPECT_EQ(2, TTracked::sDestroyed);
  EXPECT_EQ(1, Cursor->RefCount());
  Cursor = nullptr;
  EXPECT_EQ(3, TTracked::sDestroyed);
}

TEST_F(TReferenceCountableTest, CountedBaseAtAnyPosition)
{
  {
    TPtr<TSecondBase> Derived(new TSecondBase());
    TPtr<TTracked> Base(Derived);
    EXPECT_EQ(2, Base->RefCount());
    // The cast moves the address to the counted base, and the converted pointer must have made the
    // same adjustment.
    EXPECT_EQ(static_cast<TTracked*>(Derived.Object()), Base.Object());
    EXPECT_EQ(2, Derived->mPadding[1]);
  }
  EXPECT_EQ(1, TTracked::sDestroyed);
}

TEST_F(TReferenceCountableTest, ReferenceTakenDuringDestructionDoesNotReenter)
{
  {
    TPtr<TSelfReferencing> Ptr(new TSelfReferencing());
  }
  // The count reads -1 once destruction has begun, which tells a dying object from a new one with
  // count 0.
  EXPECT_EQ(-1, TSelfReferencing::mCountSeenInDestructor);
  EXPECT_EQ(1, TTracked::sDestroyed);
}

TEST_F(TReferenceCountableTest, PrepareDestructionCanVeto)
{
  // SReset does not cover this counter, so the test clears it itself.
  TVetoing::sPrepareCalls = 0;
  TVetoing* pObject = new TVetoing();
  {
    TPtr<TVetoing> Ptr(pObject);
  }
  EXPECT_EQ(1, TVetoing::sPrepareCalls);
  EXPECT_EQ(0, TTracked::sDestroyed);
  // The vetoed object stays marked as dying; its count does not return to 0.
  EXPECT_EQ(-1, pObject->RefCount());

  // The object finishes its own deletion.
  delete pObject;
  EXPECT_EQ(1, TTracked::sDestroyed);
}

TEST_F(TReferenceCountableTest, WithoutThreadManagerDeletionIsImmediateEverywhere)
{
  // A thread manager left over from another test would change where the object dies, so its
  // absence is a precondition.
  ASSERT_EQ(nullptr, TThreadManager::SThreadManager());
  TPtr<TTracked> Ptr(new TTracked());
  std::thread Other([&Ptr]() { Ptr = nullptr; });
  Other.join();
  EXPECT_EQ(1, TTracked::sDestroyed);
}

TEST_F(TReferenceCountableTest, ClassMemoryGoesThroughTMemory)
{
  // With the heap refusing, the object lands in the emergency reserve.
  TMemory::SetHeapRefusesForTests(true, "TReferenceCountable");
  TTracked* pObject = new TTracked();
  // The refusal ends right after the one allocation under test, before anything else needs the
  // heap.
  TMemory::SetHeapRefusesForTests(false);
  EXPECT_TRUE(TMemory::IsInEmergencyReserve(pObject));
  {
    TPtr<TTracked> Ptr(pObject);
  }
  EXPECT_EQ(1, TTracked::sDestroyed);
  TMemory::ResetEmergencyReserveUseForTests();
}

TEST(TOwnerPtrTest, DeletesWhenDestroyedOrReset)
{
  // This test has no fixture, so it clears the shared counters itself.
  TTracked::SReset();
  {
    TOwnerPtr<TTracked> Owner(new TTracked(1));
    Owner = new TTracked(2);
    EXPECT_EQ(1, TTracked::sDestroyed);
    EXPECT_EQ(2, Owner->mValue);

    TOwnerPtr<TTracked> Moved(std::move(Owner));
    EXPECT_EQ(nullptr, Owner.Object());
    // Owner is empty at this point, so moving the object back deletes nothing and the count of
    // destroyed objects stays at 1.
    Owner = std::move(Moved);
    EXPECT_EQ(2, (*Owner).mValue);
    EXPECT_EQ(1, TTracked::sDestroyed);
  }
  EXPECT_EQ(2, TTracked::sDestroyed);
}

// -----------------------------------------------------------------------------

namespace
{
  // Thread manager, communicator and command pools of the test's own, in
  // the calling thread's context; the test thread is the GUI thread.
  class TReferenceCountableGuiTest : public ::testing::Test
  {
  protected:
    void SetUp() override
    {
      ASSERT_EQ(nullptr, TThreadManager::SThreadManager());
      TTracked::SReset();
      TCpu::Init();
      TThreadManager::SCreate();
      TSingleton<TThreadCommunicator>::SCreate();
      TCommand::SInit();
      mpCommunicator = TThreadCommunicator::SThreadCommunicator();
    }

    void TearDown() override
    {
      // Deletions still queued must run while communicator and command pools exist; the parts are
      // then taken down in the reverse order of SetUp.
      mpCommunicator->ProcessCommandsForAllThreads();
      TCommand::SExit();
      TSingleton<TThreadCommunicator>::SDestroy();
      TThreadManager::SDestroy();
    }

    // Runs the function on a new thread that holds the audio role.
    template <class TFunc>
    static void SOnAudioThread(TFunc Func)
    {
      // Capturing by reference is fine because the join below keeps Func alive until the thread
      // has ended.
      std::thread Thread([&Func]()
      {
        // The registrations are scoped objects: the audio role, declared last, is given up first.
        TThreadManager::TRegisterThread Unknown(TThreadManager::kUnknownThread);
        TThreadManager::TRegisterThread Audio(TThreadManager::kAudio);
        Func();
      });
      Thread.join();
    }

    TThreadCommunicator* mpCommunicator = nullptr;
  };
}

TEST_F(TReferenceCountableGuiTest, ReleasedElsewhereDiesOnTheGuiThread)
{
  TPtr<TTracked> Ptr(new TTracked());
  TTracked* pObject = Ptr;
  SOnAudioThread([&Ptr]() { Ptr = nullptr; });

  EXPECT_EQ(0, TTracked::sDestroyed);
  // The last reference is gone but the object still exists, so its count may be read until the
  // commands are processed.
  EXPECT_EQ(-1, pObject->RefCount());

  ASSERT_TRUE(TThreadManager::SThreadManager()->CurrentThreadIsA(TThreadManager::kGui));
  mpCommunicator->ProcessCommands();
  EXPECT_EQ(1, TTracked::sDestroyed);
  EXPECT_EQ(std::this_thread::get_id(), TTracked::sDestroyingThread);
}

TEST_F(TReferenceCountableGuiTest, ReleasedOnAThreadOfTheHostDiesThereAtOnce)
{
  // Hosts call from threads of their own (no id) and may never let the GUI
  // thread run its commands again: nothing waits for it.
  TPtr<TTracked> Ptr(new TTracked());
  std::thread::id HostThread;
  // A bare thread without any registration, unlike SOnAudioThread: that difference alone makes the
  // deletion immediate.
  std::thread Thread([&Ptr, &HostThread]()
  {
    HostThread = std::this_thread::get_id();
    Ptr = nullptr;
  });
  Thread.join();
  EXPECT_EQ(1, TTracked::sDestroyed);
  EXPECT_EQ(HostThread, TTracked::sDestroyingThread);
}

TEST_F(TReferenceCountableGuiTest, ReleasedOnTheGuiThreadDiesAtOnce)
{
  {
    TPtr<TTracked> Ptr(new TTracked());
  }
  EXPECT_EQ(1, TTracked::sDestroyed);
}

TEST_F(TReferenceCountableGuiTest, LocalObjectsDieWhereTheyAreReleased)
{
  // The same release as in the first test of this fixture, but OnShouldBeDeletedInGui answers
  // false, so no command processing is needed.
  TPtr<TTracked> Ptr(new TLocalOnly());
  std::thread::id AudioThread;
  SOnAudioThread([&Ptr, &AudioThread]()
  {
    AudioThread = std::this_thread::get_id();
    Ptr = nullptr;
  });
  EXPECT_EQ(1, TTracked::sDestroyed);
  EXPECT_EQ(AudioThread, TTracked::sDestroyingThread);
}
