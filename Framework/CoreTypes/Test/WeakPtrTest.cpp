#include "Framework/CoreTypes/Source/List.h"
#include "Framework/CoreTypes/Source/WeakPtr.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <thread>
#include <utility>
#include <vector>

namespace
{
  class TWatched : public TWeakReferenceable
  {
  public:
    explicit TWatched(int value = 0) : mValue(value) {}

    int mValue;
  };

  // The watchable part at another position than the start of the object.
  class TPayload
  {
  public:
    virtual ~TPayload() {}
    long mPayload[3] = { 1, 2, 3 };
  };

  class TWatchedSecondBase : public TPayload, public TWeakReferenceable
  {
  };

  class TWeakPtrTest : public testing::Test
  {
  protected:
    void SetUp() override
    {
      // Normally done by the core start-up; does nothing when it exists.
      TWeakReferenceable::SInit();
    }

    static int Registered(const TWeakReferenceable* pObject)
    {
      return TWeakRefOwner::SNumberOfRegisteredOwners(pObject);
    }
  };
}

TEST_F(TWeakPtrTest, ReadsNullOnceTheObjectDied)
{
  TWatched* pObject = new TWatched(7);
  TWeakPtr<TWatched> first(pObject);
  TWeakPtr<TWatched> second(pObject);
  TWeakPtr<TWatched> empty;

  EXPECT_EQ(pObject, static_cast<TWatched*>(first));
  EXPECT_EQ(7, first->mValue);
  EXPECT_EQ(2, pObject->NumOfAttachedWeakRefOwners());
  EXPECT_EQ(2, Registered(pObject));
  EXPECT_EQ(nullptr, static_cast<TWatched*>(empty));

  delete pObject;

  EXPECT_EQ(nullptr, static_cast<TWatched*>(first));
  EXPECT_EQ(nullptr, first.Object());
  EXPECT_EQ(nullptr, static_cast<TWatched*>(second));
  EXPECT_EQ(0, Registered(pObject));
}

TEST_F(TWeakPtrTest, WatchesObjectsWhoseWatchablePartIsNotTheFirstBase)
{
  TWatchedSecondBase* pObject = new TWatchedSecondBase();
  TWeakPtr<TWatchedSecondBase> weak(pObject);

  EXPECT_EQ(pObject, weak.Object());
  EXPECT_EQ(1, Registered(static_cast<TWeakReferenceable*>(pObject)));

  delete pObject;
  EXPECT_EQ(nullptr, weak.Object());
}

TEST_F(TWeakPtrTest, DestroyingWeakPointersRemovesThemAndTheEntry)
{
  TWatched object;
  {
    TWeakPtr<TWatched> first(&object);
    {
      TWeakPtr<TWatched> second(&object);
      EXPECT_EQ(2, Registered(&object));
    }
    EXPECT_EQ(1, Registered(&object));
    EXPECT_EQ(1, object.NumOfAttachedWeakRefOwners());
  }
  EXPECT_EQ(0, Registered(&object));
  EXPECT_EQ(0, object.NumOfAttachedWeakRefOwners());
}

TEST_F(TWeakPtrTest, CopiesRegisterAndAssignmentsMoveTheRegistration)
{
  TWatched a(1);
  TWatched b(2);

  TWeakPtr<TWatched> original(&a);
  TWeakPtr<TWatched> copy(original);
  EXPECT_EQ(&a, copy.Object());
  EXPECT_EQ(2, Registered(&a));

  // The same object again: nothing changes.
  copy = original;
  EXPECT_EQ(2, Registered(&a));
  EXPECT_EQ(2, a.NumOfAttachedWeakRefOwners());

  // Another object: off the old one, onto the new one.
  copy = TWeakPtr<TWatched>(&b);
  EXPECT_EQ(&b, copy.Object());
  EXPECT_EQ(1, Registered(&a));
  EXPECT_EQ(1, Registered(&b));
  EXPECT_EQ(1, b.NumOfAttachedWeakRefOwners());

  // To empty.
  copy = TWeakPtr<TWatched>();
  EXPECT_EQ(nullptr, copy.Object());
  EXPECT_EQ(0, Registered(&b));

  // From a pointer whose object died.
  TWeakPtr<TWatched> dead;
  {
    TWatched shortLived;
    dead = TWeakPtr<TWatched>(&shortLived);
  }
  EXPECT_EQ(nullptr, dead.Object());
  TWeakPtr<TWatched> copyOfDead(dead);
  EXPECT_EQ(nullptr, copyOfDead.Object());
  original = dead;
  EXPECT_EQ(nullptr, original.Object());
  EXPECT_EQ(0, Registered(&a));
}

TEST_F(TWeakPtrTest, MovingLeavesTheSourceEmptyAndTheCountAlone)
{
  TWatched* pObject = new TWatched();
  TWeakPtr<TWatched> source(pObject);

  TWeakPtr<TWatched> moved(std::move(source));
  EXPECT_EQ(nullptr, source.Object());
  EXPECT_EQ(pObject, moved.Object());
  EXPECT_EQ(1, pObject->NumOfAttachedWeakRefOwners());
  EXPECT_EQ(1, Registered(pObject));

  delete pObject;
  EXPECT_EQ(nullptr, moved.Object());
}

TEST_F(TWeakPtrTest, CopyOfAWatchedObjectStartsUnwatched)
{
  TWatched original(3);
  TWeakPtr<TWatched> weak(&original);

  TWatched copy(original);
  EXPECT_EQ(3, copy.mValue);
  EXPECT_EQ(0, copy.NumOfAttachedWeakRefOwners());

  TWatched assigned;
  TWeakPtr<TWatched> weakToAssigned(&assigned);
  assigned = original;
  EXPECT_EQ(1, assigned.NumOfAttachedWeakRefOwners());
  EXPECT_EQ(1, original.NumOfAttachedWeakRefOwners());
  EXPECT_EQ(&original, weak.Object());
}

TEST_F(TWeakPtrTest, ListsOfWeakPointersKeepTheRegistryInStep)
{
  TWatched* pFirst = new TWatched(1);
  TWatched* pSecond = new TWatched(2);

  TList<TWeakPtr<TWatched> > list;
  for (int i = 0; i < 40; ++i)
  {
    // growing moves every slot to a new buffer and destroys the old slots
    list.Append(TWeakPtr<TWatched>((i % 2) ? pSecond : pFirst));
    ASSERT_EQ((i + 2) / 2, Registered(pFirst)) << "after " << i + 1 << " appends";
    ASSERT_EQ((i + 1) / 2, Registered(pSecond)) << "after " << i + 1 << " appends";
  }
  EXPECT_GT(list.PhysicalSize(), list.Size());

  list.Insert(TWeakPtr<TWatched>(pSecond), 0);
  list.Delete(5);
  EXPECT_EQ(40, Registered(pFirst) + Registered(pSecond));
  EXPECT_EQ(Registered(pFirst), pFirst->NumOfAttachedWeakRefOwners());

  {
    TList<TWeakPtr<TWatched> > copy(list);
    EXPECT_EQ(80, Registered(pFirst) + Registered(pSecond));
  }
  EXPECT_EQ(40, Registered(pFirst) + Registered(pSecond));

  delete pFirst;
  int alive = 0;
  for (int i = 0; i < list.Size(); ++i)
  {
    if (list[i].Object())
    {
      EXPECT_EQ(pSecond, list[i].Object());
      ++alive;
    }
  }
  EXPECT_EQ(Registered(pSecond), alive);

  list.Empty();
  EXPECT_EQ(0, Registered(pSecond));
  EXPECT_EQ(0, pSecond->NumOfAttachedWeakRefOwners());
  delete pSecond;
}

TEST_F(TWeakPtrTest, ObjectDyingOnAnotherThreadClearsThePointers)
{
  TWatched* pObject = new TWatched();
  TWeakPtr<TWatched> weak(pObject);
  TList<TWeakPtr<TWatched> > more;
  more.Append(weak);
  more.Append(weak);

  std::thread killer([pObject]() { delete pObject; });
  killer.join();

  EXPECT_EQ(nullptr, weak.Object());
  EXPECT_EQ(nullptr, more[0].Object());
  EXPECT_EQ(nullptr, more[1].Object());
}

TEST_F(TWeakPtrTest, PointersCopiedAndDestroyedWhileTheObjectDiesElsewhere)
{
  // Copies read their source under the registry lock, so a copy made while
  // the object dies is either registered with the live object (and cleared
  // with it) or empty; it never registers a dead object, which the address
  // sanitizer would report when the copy goes.
  for (int round = 0; round < 200; ++round)
  {
    TWatched* pObject = new TWatched(round);
    TWeakPtr<TWatched> master(pObject);
    std::atomic<bool> start(false);
    std::vector<TWeakPtr<TWatched> > kept;

    std::thread copier([&]() {
      while (!start.load())
      {
      }
      std::vector<TWeakPtr<TWatched> > copies;
      for (int i = 0; i < 400; ++i)
      {
        copies.push_back(TWeakPtr<TWatched>(master));
        if (copies.size() > 8)
        {
          copies.erase(copies.begin());
        }
      }
      kept = copies;
    });

    start = true;
    std::this_thread::yield();
    delete pObject;
    copier.join();

    EXPECT_EQ(nullptr, master.Object());
    for (const TWeakPtr<TWatched>& copy : kept)
    {
      EXPECT_EQ(nullptr, copy.Object());
    }
    EXPECT_EQ(0, Registered(pObject));
  }
}

TEST_F(TWeakPtrTest, NothingIsRecordedWhileTheRegistryIsAbsent)
{
  // In a child process, so that the registry of the other tests stays.
  EXPECT_EXIT(
    {
      TWeakReferenceable::SExit();

      TWatched* pObject = new TWatched();
      TWeakPtr<TWatched>* pWeak = new TWeakPtr<TWatched>(pObject);
      const bool notCounted = pObject->NumOfAttachedWeakRefOwners() == 0;

      // Made before SInit and destroyed after it: not in the registry, and
      // its destruction must leave the registry alone.
      TWeakReferenceable::SInit();
      delete pWeak;
      const bool stillEmpty = Registered(pObject) == 0;

      // Destroying an object nobody watches does not touch the registry.
      delete pObject;

      std::exit(notCounted && stillEmpty && TWeakRefOwner::SRegistryExists() ? 0 : 1);
    },
    testing::ExitedWithCode(0), "");
}
