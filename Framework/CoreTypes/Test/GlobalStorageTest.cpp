/*
 * Exercises singletons that live in numbered contexts, where each context has its own table of
 * instance slots and a thread sees the table of the context it is switched to. A first SCreate
 * fills the slot in the current context and also registers functions for that slot, so contexts
 * made later are filled on creation and cleaned up on destruction. Those registrations are shared
 * by the whole process and outlive a test, which is why the fixture tracks the contexts and slots
 * a test uses and tidies them afterwards.
 */
#include "Framework/CoreTypes/Source/Exception.h"
#include "Framework/CoreTypes/Source/GlobalStorage.h"
#include "Framework/CoreTypes/Source/Singleton.h"
#include "Framework/CoreTypes/Source/String.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace
{
  // Shared log written by the TOrdered constructors and destructors. Destroying a context appends
  // to it, so a test clears it before the part it wants to compare.
  std::vector<std::string> sEvents;

  // Records what could be seen from inside the constructor, because the tests can only look at the
  // instance after it is complete.
  class TTestSingleton : public TSingleton<TTestSingleton>
  {
  public:
    // SInstance() == this holds here only if the slot is filled before the member initializers of
    // this class run. The base class part is built first, so it has the chance to do that.
    TTestSingleton()
      : mContextAtConstruction(TGlobalStorage::SCurrentContext()),
        mFoundWhileConstructing(SInstance() == this),
        mFinalized(false)
    {
      ++sLive;
    }

    ~TTestSingleton() override { --sLive; }

    // Expected to run for an instance made by SCreate, but not for one made while a new context is
    // being filled.
    void OnFinalizeSingletonConstruction() override { mFinalized = true; }

    // Counts instances across all contexts. Tests compare it with a value taken at their start
    // instead of assuming zero.
    static int sLive;

    const TGlobalStorage::TContextId mContextAtConstruction;
    const bool mFoundWhileConstructing;
    bool mFinalized;
  };

  int TTestSingleton::sLive = 0;

  // A singleton whose TSingleton part is not its first base.
  class TPolymorphicBase
  {
  public:
    virtual ~TPolymorphicBase() {}
    virtual int Answer() const { return 0; }
    // Gives the first base some size, so the TSingleton part sits at another address than the
    // whole object.
    long mPadding[5] = {};
  };

  // A slot holds an untyped pointer. If the address of the TSingleton part were stored and read
  // back as the whole object, the comparison with this would fail and virtual calls would go
  // through the wrong part.
  class TSecondBaseSingleton : public TPolymorphicBase,
    public TSingleton<TSecondBaseSingleton>
  {
  public:
    TSecondBaseSingleton() : mFoundWhileConstructing(SInstance() == this) {}

    int Answer() const override { return 42; }

    const bool mFoundWhileConstructing;
  };

  // Three classes that log their life, for the order of destruction.
  template <char sName>
  class TOrdered : public TSingleton<TOrdered<sName> >
  {
  public:
    TOrdered() { sEvents.push_back(std::string("new ") + sName); }
    ~TOrdered() override { sEvents.push_back(std::string("delete ") + sName); }
  };

  // The throw comes from the constructor body, when the TSingleton base is already complete. Its
  // destructor therefore runs during unwinding, while that of TThrowingSingleton does not.
  class TThrowingSingleton : public TSingleton<TThrowingSingleton>
  {
  public:
    TThrowingSingleton()
    {
      throw TReadableException(TString("no resources for the singleton"));
    }
  };

  // Prepares by deleting itself, which the delete step must notice.
  class TSelfDestroyingSingleton : public TSingleton<TSelfDestroyingSingleton>
  {
  public:
    ~TSelfDestroyingSingleton() override { ++sDeleted; }

    void OnPrepareSingletonDestruction() override
    {
      // The slot is cleared while the object still exists. Left as it was, it would point to freed
      // memory once the next line has run, and SDestroy could delete the object a second time.
      TGlobalStorage::TInstance<TSelfDestroyingSingleton>::SSetInstance(nullptr);
      delete this;
    }

    // A second delete would show up here as a rise of two instead of one.
    static int sDeleted;
  };

  int TSelfDestroyingSingleton::sDeleted = 0;

  void* SNullInstance() { return nullptr; }
  void SIgnoreInstance(void*) {}

  // Every context made here is destroyed again, and the registrations the
  // test singletons leave behind are made harmless, so that contexts of
  // other tests are not filled with them.
  class TGlobalStorageTest : public testing::Test
  {
  protected:
    // The order matters. Contexts go first, while the real destructor functions are still
    // registered. If the slots were neutralised before that, SIgnoreInstance would be called
    // instead and the instances would leak.
    void TearDown() override
    {
      for (TGlobalStorage::TContextId id : mContexts)
      {
        // A test may have destroyed some of these contexts itself, which is fine because a
        // repeated destroy does nothing.
        TGlobalStorage::SDestroyContext(id);
      }
      for (int slot : mSlotsToNeutralise)
      {
        TGlobalStorage::SSetInstanceConstructor(slot, SNullInstance);
        TGlobalStorage::SSetInstanceDestructor(slot, SIgnoreInstance);
      }
      sEvents.clear();
    }

    // Tests create contexts through this method so that TearDown knows them, even when an
    // assertion ends the test early. Creation also runs the constructor functions registered so
    // far, so the new context may already hold instances.
    TGlobalStorage::TContextId NewContext()
    {
      const TGlobalStorage::TContextId id = TGlobalStorage::SCreateNewContext();
      mContexts.push_back(id);
      return id;
    }

    template <class T>
    void Neutralise()
    {
      // Keeping only the slot number lets TearDown handle all singleton types in one plain loop.
      mSlotsToNeutralise.push_back(TGlobalStorage::TInstance<T>::SInstanceSlotId());
    }

    std::vector<TGlobalStorage::TContextId> mContexts;
    std::vector<int> mSlotsToNeutralise;
  };
}

TEST_F(TGlobalStorageTest, ContextIdsCountUpAndAreNeverReused)
{
  const TGlobalStorage::TContextId first = NewContext();
  const TGlobalStorage::TContextId second = NewContext();
  // Only a lower bound can be checked, since tests that ran earlier in this process have used up
  // ids too.
  EXPECT_GE(first, 1) << "context 0 is made at process start";
  EXPECT_EQ(first + 1, second);

  TGlobalStorage::SDestroyContext(first);
  // Destroying the first context must not free its id: with ids 5 and 6 handed out and 5
  // destroyed, the next one is 7.
  const TGlobalStorage::TContextId third = NewContext();
  EXPECT_EQ(second + 1, third);

  // Destroying it again does nothing.
  TGlobalStorage::SDestroyContext(first);
}

TEST_F(TGlobalStorageTest, ThreadWithoutContextSeesTheDefaultContext)
{
  // Both variables start at 99 so that a thread that wrote nothing would fail the checks.
  TGlobalStorage::TContextId seen = 99;
  TGlobalStorage::TContextId objectId = 99;
  std::thread fresh([&]() {
    seen = TGlobalStorage::SCurrentContext();
    // The id and the object differ on purpose: without a switch the id is undefined, yet the
    // object falls back to the default context.
    objectId = TGlobalStorage::SCurrentContextObject()->ContextId();
  });
  // The lambda writes to local variables by reference, so they may be read only after the join.
  fresh.join();

  EXPECT_EQ(TGlobalStorage::kUndefinedContextId, seen);
  EXPECT_EQ(TGlobalStorage::kDefaultContextId, objectId);
}

TEST_F(TGlobalStorageTest, TwoContextsSeeTwoInstancesOfOneSingleton)
{
  Neutralise<TTestSingleton>();
  const int liveBefore = TTestSingleton::sLive;

  const TGlobalStorage::TContextId first = NewContext();
  TTestSingleton* pFirst = nullptr;
  {
    TGlobalStorage::TContextSwitch contextSwitch(first);
    // Besides making the instance, this registers the class, which is what fills the second
    // context further down.
    pFirst = TTestSingleton::SCreate();
    ASSERT_NE(nullptr, pFirst);
    EXPECT_EQ(pFirst, TTestSingleton::SInstance());
    EXPECT_TRUE(pFirst->mFoundWhileConstructing);
    EXPECT_TRUE(pFirst->mFinalized);
  }

  // The next context is filled automatically, without the finalize call.
  const TGlobalStorage::TContextId second = NewContext();
  TTestSingleton* pSecond = nullptr;
  {
    TGlobalStorage::TContextSwitch contextSwitch(second);
    pSecond = TTestSingleton::SInstance();
    ASSERT_NE(nullptr, pSecond);
    EXPECT_TRUE(TTestSingleton::SInstanceExists());
    // NewContext was called outside any switch, so this shows that the new context is made current
    // while its instances are being constructed.
    EXPECT_EQ(second, pSecond->mContextAtConstruction);
    EXPECT_FALSE(pSecond->mFinalized);
  }
  EXPECT_NE(pFirst, pSecond);
  EXPECT_EQ(liveBefore + 2, TTestSingleton::sLive);

  {
    TGlobalStorage::TContextSwitch contextSwitch(first);
    EXPECT_EQ(pFirst, TTestSingleton::SInstance());
  }

  // A thread without a context sees neither.
  EXPECT_EQ(TGlobalStorage::kUndefinedContextId, TGlobalStorage::SCurrentContext());
  EXPECT_EQ(nullptr, TTestSingleton::SInstance());

  // Destroying a context deletes its instance only.
  TGlobalStorage::SDestroyContext(second);
  // One of the two instances made here is left, and the next block checks that it is the first.
  EXPECT_EQ(liveBefore + 1, TTestSingleton::sLive);
  {
    TGlobalStorage::TContextSwitch contextSwitch(first);
    EXPECT_EQ(pFirst, TTestSingleton::SInstance());
    // SDestroy acts on the current context only, so it has to be called inside the switch.
    TTestSingleton::SDestroy();
    EXPECT_EQ(nullptr, TTestSingleton::SInstance());
    EXPECT_FALSE(TTestSingleton::SInstanceExists());
  }
  EXPECT_EQ(liveBefore, TTestSingleton::sLive);
}

TEST_F(TGlobalStorageTest, SwitchedThreadSeesTheContextsSingletonsAndComesBack)
{
  Neutralise<TTestSingleton>();

  const TGlobalStorage::TContextId first = NewContext();
  {
    TGlobalStorage::TContextSwitch contextSwitch(first);
    TTestSingleton::SCreate();
  }
  // Must come after SCreate, because only contexts made after the registration are filled
  // automatically.
  const TGlobalStorage::TContextId second = NewContext();

  TTestSingleton* pInFirst = nullptr;
  TTestSingleton* pInSecond = nullptr;
  {
    TGlobalStorage::TContextSwitch s(first);
    pInFirst = TTestSingleton::SInstance();
  }
  {
    TGlobalStorage::TContextSwitch s(second);
    pInSecond = TTestSingleton::SInstance();
  }
  ASSERT_NE(nullptr, pInFirst);
  ASSERT_NE(nullptr, pInSecond);

  std::vector<TGlobalStorage::TContextId> ids;
  std::vector<TTestSingleton*> seen;
  // The worker only collects what it sees. The comparison happens after the join, so a failure
  // prints the whole sequence.
  auto note = [&]() {
    ids.push_back(TGlobalStorage::SCurrentContext());
    seen.push_back(TTestSingleton::SInstance());
  };

  // Seven notes are taken: before any switch, in outer, in inner, in same, and then after each of
  // the three scopes closes. Every closing scope has to bring back the context that was current
  // when it opened.
  std::thread worker([&]() {
    note();
    {
      TGlobalStorage::TContextSwitch outer(first);
      note();
      {
        TGlobalStorage::TContextSwitch inner(second);
        note();
        {
          // Switching to the current context changes nothing.
          TGlobalStorage::TContextSwitch same(second);
          note();
        }
        note();
      }
      note();
    }
    note();
  });
  worker.join();

  // The entry after the redundant switch is still second, so leaving that scope must not drop back
  // to first or to no context.
  const std::vector<TGlobalStorage::TContextId> expectedIds = {
    -1, first, second, second, second, first, -1
  };
  const std::vector<TTestSingleton*> expectedSeen = {
    nullptr, pInFirst, pInSecond, pInSecond, pInSecond, pInFirst, nullptr
  };
  EXPECT_EQ(expectedIds, ids);
  EXPECT_EQ(expectedSeen, seen);

  // The switch on the other thread did not touch this thread's context.
  EXPECT_EQ(TGlobalStorage::kUndefinedContextId, TGlobalStorage::SCurrentContext());
}

TEST_F(TGlobalStorageTest, SwitchRestoresTheContextWhenAnExceptionPasses)
{
  const TGlobalStorage::TContextId id = NewContext();
  try
  {
    TGlobalStorage::TContextSwitch contextSwitch(id);
    EXPECT_EQ(id, TGlobalStorage::SCurrentContext());
    // Unwinding destroys contextSwitch before the handler is entered, so the check after the try
    // block already sees the old context.
    throw std::runtime_error("leaving the scope");
  }
  catch (const std::runtime_error&)
  {
  }
  EXPECT_EQ(TGlobalStorage::kUndefinedContextId, TGlobalStorage::SCurrentContext());
}

TEST_F(TGlobalStorageTest, SwitchToUnknownOrDestroyedContexts)
{
  const TGlobalStorage::TContextId id = NewContext();
  // Gives the thread a defined context to return to, so that a lost restore can be told apart from
  // having no context.
  TGlobalStorage::TContextSwitch outer(id);

  // Beyond the list: raises before anything changes.
  EXPECT_THROW(TGlobalStorage::TContextSwitch(id + 1000), std::out_of_range);
  // A constructor that throws gets no destructor call, so nothing would undo a change made before
  // the exception.
  EXPECT_EQ(id, TGlobalStorage::SCurrentContext());

  const TGlobalStorage::TContextId gone = NewContext();
  TGlobalStorage::SDestroyContext(gone);
  {
    // The id of a destroyed context is still within the list, so this does not throw. The thread
    // simply has no context until the scope ends.
    TGlobalStorage::TContextSwitch toDestroyed(gone);
    EXPECT_EQ(TGlobalStorage::kUndefinedContextId, TGlobalStorage::SCurrentContext());
  }
  EXPECT_EQ(id, TGlobalStorage::SCurrentContext());

  // Destroying the current context leaves the thread without one.
  {
    const TGlobalStorage::TContextId doomed = NewContext();
    TGlobalStorage::TContextSwitch toDoomed(doomed);
    TGlobalStorage::SDestroyContext(doomed);
    EXPECT_EQ(TGlobalStorage::kUndefinedContextId, TGlobalStorage::SCurrentContext());
  }
  EXPECT_EQ(id, TGlobalStorage::SCurrentContext());
}

TEST_F(TGlobalStorageTest, FinalizeDestroysInReverseOrderOfRegistration)
{
  Neutralise<TOrdered<'A'> >();
  Neutralise<TOrdered<'B'> >();
  Neutralise<TOrdered<'C'> >();

  const TGlobalStorage::TContextId creator = NewContext();
  {
    TGlobalStorage::TContextSwitch contextSwitch(creator);
    TOrdered<'A'>::SCreate();
    TOrdered<'B'>::SCreate();
    TOrdered<'C'>::SCreate();
  }

  // Drops the three "new" entries of the creator context, so that the log covers only the filled
  // one.
  sEvents.clear();
  // Nothing is switched or created by hand here: the registered functions alone build A, B and C,
  // in the order of their first SCreate.
  const TGlobalStorage::TContextId filled = NewContext();
  TGlobalStorage::SDestroyContext(filled);

  const std::vector<std::string> expected = {
    "new A", "new B", "new C", "delete C", "delete B", "delete A"
  };
  EXPECT_EQ(expected, sEvents);

  sEvents.clear();
  // Instances made by SCreate are destroyed in the same reverse order as the automatic ones.
  TGlobalStorage::SDestroyContext(creator);
  const std::vector<std::string> expectedCreator = { "delete C", "delete B", "delete A" };
  EXPECT_EQ(expectedCreator, sEvents);
}

TEST_F(TGlobalStorageTest, RegisteringASlotTwiceKeepsOneEntryWithTheLaterFunction)
{
  // The registered functions are lambdas without captures, which can still name static locals. The
  // addresses also stay valid after the test body has ended.
  static int sFirstValue = 1;
  static int sSecondValue = 2;
  const int slot = TGlobalStorage::SAllocateInstanceSlot();
  // Noted before anything is registered, so the slot is neutralised even if a later check fails.
  mSlotsToNeutralise.push_back(slot);

  // Earlier tests leave their entries behind, so the counts are compared as differences.
  const int constructorsBefore = TGlobalStorage::SNumberOfInstanceConstructors();
  const int destructorsBefore = TGlobalStorage::SNumberOfInstanceDestructors();

  TGlobalStorage::SSetInstanceConstructor(slot, []() -> void* { return &sFirstValue; });
  TGlobalStorage::SSetInstanceConstructor(slot, []() -> void* { return &sSecondValue; });
  // The slot will hold the address of a static int, which must not be deleted when the context
  // goes.
  TGlobalStorage::SSetInstanceDestructor(slot, SIgnoreInstance);
  TGlobalStorage::SSetInstanceDestructor(slot, SIgnoreInstance);

  EXPECT_EQ(constructorsBefore + 1, TGlobalStorage::SNumberOfInstanceConstructors());
  EXPECT_EQ(destructorsBefore + 1, TGlobalStorage::SNumberOfInstanceDestructors());

  const TGlobalStorage::TContextId id = NewContext();
  TGlobalStorage::TContextSwitch contextSwitch(id);
  EXPECT_EQ(&sSecondValue, TGlobalStorage::SGetCurrentContextSlot(slot));
  EXPECT_EQ(&sSecondValue, TGlobalStorage::SCurrentContextObject()->InstancePtr(slot));

  // Writes to the slot of the current context only; the registered constructor function is not
  // changed by it.
  TGlobalStorage::SSetCurrentContextSlot(slot, &sFirstValue);
  EXPECT_EQ(&sFirstValue, TGlobalStorage::SGetCurrentContextSlot(slot));
}

TEST_F(TGlobalStorageTest, SingletonThatIsNotTheFirstBaseIsFoundWhileConstructing)
{
  Neutralise<TSecondBaseSingleton>();

  const TGlobalStorage::TContextId id = NewContext();
  TGlobalStorage::TContextSwitch contextSwitch(id);

  TSecondBaseSingleton* pInstance = TSecondBaseSingleton::SCreate();
  EXPECT_TRUE(pInstance->mFoundWhileConstructing);
  EXPECT_EQ(pInstance, TSecondBaseSingleton::SInstance());
  EXPECT_EQ(42, TSecondBaseSingleton::SInstance()->Answer());
  TSecondBaseSingleton::SDestroy();
}

TEST_F(TGlobalStorageTest, FailingCreationLeavesTheSlotNullAndPassesTheException)
{
  const TGlobalStorage::TContextId id = NewContext();
  TGlobalStorage::TContextSwitch contextSwitch(id);

  const int constructorsBefore = TGlobalStorage::SNumberOfInstanceConstructors();
  // Other tests expect the slot to be filled during construction, so a failed creation has to set
  // it back to null.
  EXPECT_THROW(TThrowingSingleton::SCreate(), TReadableException);
  EXPECT_EQ(nullptr, TThrowingSingleton::SInstance());
  // Nothing was registered for later contexts.
  EXPECT_EQ(constructorsBefore, TGlobalStorage::SNumberOfInstanceConstructors());
}

TEST_F(TGlobalStorageTest, DestroyLetsTheInstancePrepareAndDeletesOnce)
{
  Neutralise<TSelfDestroyingSingleton>();

  const TGlobalStorage::TContextId id = NewContext();
  TGlobalStorage::TContextSwitch contextSwitch(id);

  const int deletedBefore = TSelfDestroyingSingleton::sDeleted;
  TSelfDestroyingSingleton::SCreate();
  // The instance deletes itself in its prepare step, so SDestroy has to look at the slot again
  // before deleting anything.
  TSelfDestroyingSingleton::SDestroy();
  EXPECT_EQ(deletedBefore + 1, TSelfDestroyingSingleton::sDeleted);
  EXPECT_EQ(nullptr, TSelfDestroyingSingleton::SInstance());

  // Nothing left to destroy.
  TSelfDestroyingSingleton::SDestroy();
  EXPECT_EQ(deletedBefore + 1, TSelfDestroyingSingleton::sDeleted);
}

TEST_F(TGlobalStorageTest, AutoCreationCanBeSwitchedOff)
{
  // A type of its own, so switching the flag cannot affect the singletons of the other tests.
  class TManual : public TSingleton<TManual>
  {
  };
  Neutralise<TManual>();

  EXPECT_TRUE(TManual::SAutoCreateNewInstances());
  // Set before the later context is made, since that is the moment when an automatic instance
  // would appear.
  TManual::SSetAutoCreateNewInstances(false);

  const TGlobalStorage::TContextId creator = NewContext();
  {
    TGlobalStorage::TContextSwitch contextSwitch(creator);
    TManual::SCreate();
  }
  const TGlobalStorage::TContextId later = NewContext();
  {
    TGlobalStorage::TContextSwitch contextSwitch(later);
    EXPECT_EQ(nullptr, TManual::SInstance());
  }
  {
    TGlobalStorage::TContextSwitch contextSwitch(creator);
    // The flag affects automatic creation only: the instance made explicitly by SCreate is still
    // there.
    EXPECT_NE(nullptr, TManual::SInstance());
    TManual::SDestroy();
  }
  TManual::SSetAutoCreateNewInstances(true);
}

TEST_F(TGlobalStorageTest, AwareObjectsRememberTheirContext)
{
  const TGlobalStorage::TContextId id = NewContext();

  // The context is noted at construction, so outside keeps the undefined id although the thread is
  // switched afterwards.
  TGlobalStorageAware outside;
  EXPECT_EQ(TGlobalStorage::kUndefinedContextId, outside.GlobalContextId());

  TGlobalStorage::TContextSwitch contextSwitch(id);
  TGlobalStorageAware inside;
  EXPECT_EQ(id, inside.GlobalContextId());
}
