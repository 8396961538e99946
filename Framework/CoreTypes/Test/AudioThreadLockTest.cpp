// The lock operations the audio thread relies on never to wait: a try of a
// critical section and the storage-context switch.

#include "Framework/CoreTypes/Source/CriticalSection.h"
#include "Framework/CoreTypes/Source/GlobalStorage.h"

#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>
#include <thread>
#include <vector>

TEST(TCriticalSectionTest, TryAcquireFailsOnlyWhileAnotherThreadHoldsTheSection)
{
  TCriticalSection Section;

  // The owner re-enters, and must release as often.
  ASSERT_TRUE(Section.TryAcquire());
  ASSERT_TRUE(Section.TryAcquire());

  bool TakenElsewhere = true;
  std::thread([&] { TakenElsewhere = Section.TryAcquire(); }).join();
  EXPECT_FALSE(TakenElsewhere);

  Section.Release();
  std::thread([&] { TakenElsewhere = Section.TryAcquire(); }).join();
  EXPECT_FALSE(TakenElsewhere) << "one level is still held";

  Section.Release();
  std::thread([&]
  {
    TakenElsewhere = Section.TryAcquire();
    if (TakenElsewhere)
    {
      Section.Release();
    }
  }).join();
  EXPECT_TRUE(TakenElsewhere);
}

// Switches run on other threads while contexts are created and destroyed:
// every switch lands in the context asked for (or in none once destroyed),
// and ids beyond the list still raise.
TEST(TGlobalStorageSwitchTest, SwitchesFindTheirContextsWhileOthersAreCreated)
{
  const TGlobalStorage::TContextId First = TGlobalStorage::SCreateNewContext();

  std::atomic<bool> Stop(false);
  std::atomic<int> Wrong(0);
  std::vector<std::thread> Switchers;
  for (int t = 0; t < 3; ++t)
  {
    Switchers.emplace_back([&]
    {
      while (!Stop)
      {
        const TGlobalStorage::TContextSwitch Switch(First);
        if (TGlobalStorage::SCurrentContext() != First)
        {
          ++Wrong;
        }
      }
      EXPECT_EQ(TGlobalStorage::SCurrentContext(), TGlobalStorage::kUndefinedContextId);
    });
  }

  // Enough new contexts to need several mirror segments.
  std::vector<TGlobalStorage::TContextId> Created;
  for (int i = 0; i < 100; ++i)
  {
    Created.push_back(TGlobalStorage::SCreateNewContext());
    const TGlobalStorage::TContextSwitch Switch(Created.back());
    EXPECT_EQ(TGlobalStorage::SCurrentContext(), Created.back());
  }
  Stop = true;
  for (std::thread& rThread : Switchers)
  {
    rThread.join();
  }
  EXPECT_EQ(Wrong.load(), 0);

  EXPECT_THROW(TGlobalStorage::TContextSwitch(Created.back() + 1), std::out_of_range);

  for (const TGlobalStorage::TContextId Id : Created)
  {
    TGlobalStorage::SDestroyContext(Id);
  }
  {
    const TGlobalStorage::TContextSwitch Switch(Created.front());
    EXPECT_EQ(TGlobalStorage::SCurrentContext(), TGlobalStorage::kUndefinedContextId);
  }
  TGlobalStorage::SDestroyContext(First);
}
