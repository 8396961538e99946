#include "Framework/CoreTypes/Source/CriticalSection.h"
#include "Framework/CoreTypes/Source/Log.h"
#include "Framework/CoreTypes/Source/Memory.h"
#include "Framework/CoreTypes/Source/ThreadEvent.h"
#include "Framework/CoreTypes/Source/ThreadLocalValueSlot.h"
#include "Framework/CoreTypes/Source/TimeStamp.h"
#include "Platform/Windows/Source/CoreTypes/MemoryWindowsImpl.h"
#include "Platform/Windows/Source/CoreTypes/SystemWindows.h"
#include "Platform/Windows/Source/CoreTypes/TimeStampWindowsImpl.h"
#include "Platform/Windows/Test/CoreTypes/WindowsCoreTypesTestHelpers.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <malloc.h>
#include <string>
#include <thread>
#include <vector>

TEST(TLocksWindowsTest, CriticalSectionIsRecursive)
{
  TCriticalSection Section;
  Section.Acquire();
  Section.Acquire();

  std::atomic<bool> OtherGotIt(false);
  std::thread Other([&]()
  {
    EXPECT_FALSE(Section.TryAcquire());
    Section.Acquire();
    OtherGotIt = true;
    Section.Release();
  });

  Section.Release();
  ::Sleep(100);
  // Still held once by this thread.
  EXPECT_FALSE(OtherGotIt);

  Section.Release();
  Other.join();
  EXPECT_TRUE(OtherGotIt);
}

TEST(TLocksWindowsTest, ThreadEventKeepsOneSignal)
{
  TThreadEvent Event;
  EXPECT_FALSE(Event.Wait(0));
  Event.Signal();
  EXPECT_TRUE(Event.Wait(0));
  EXPECT_FALSE(Event.Wait(0));

  // A signal from another thread ends a wait without limit.
  std::thread Other([&]() { Event.Signal(); });
  EXPECT_TRUE(Event.Wait(-1));
  Other.join();
}

TEST(TLocksWindowsTest, ThreadLocalSlotStartsNullOnEveryThread)
{
  TThreadLocalValueSlot Slot;
  int Value = 0;
  EXPECT_EQ(nullptr, Slot.Value());
  Slot.SetValue(&Value);
  EXPECT_EQ(&Value, Slot.Value());

  void* pOtherValue = &Value;
  std::thread Other([&]() { pOtherValue = Slot.Value(); });
  Other.join();
  EXPECT_EQ(nullptr, pOtherValue);
  EXPECT_EQ(&Value, Slot.Value());
}

// -- the time stamps' clock ----------------------------------------------------

namespace
{
  TTimeStampClockFacts SFacts(bool HaveFrequency, int64_t Frequency, const char* pVendor,
    int CpuidLogical, int SystemProcessors)
  {
    TTimeStampClockFacts Facts;
    std::memset(&Facts, 0, sizeof(Facts));
    Facts.mHaveFrequency = HaveFrequency;
    Facts.mFrequency = Frequency;
    std::memcpy(Facts.mVendor, pVendor, std::strlen(pVendor) < 12 ? std::strlen(pVendor) : 12);
    Facts.mCpuidLogicalProcessors = CpuidLogical;
    Facts.mSystemProcessors = SystemProcessors;
    return Facts;
  }

  int SCount(const std::string& Text, const std::string& Part)
  {
    int Count = 0;
    for (size_t At = Text.find(Part); At != std::string::npos; At = Text.find(Part, At + 1))
    {
      ++Count;
    }
    return Count;
  }

  std::string SLogText()
  {
    TLog* pLog = TLog::SLog();
    if (pLog == nullptr)
    {
      return std::string();
    }
    const std::vector<unsigned char> Bytes = TWindowsTestHelpers::SReadBytes(
      gWideChars(pLog->FileName()), 16 * 1024 * 1024);
    return std::string(Bytes.begin(), Bytes.end());
  }

  const char* const kFallbackLine =
    "Can't use 'QueryPerformance' counters. Falling back to a low resolution timer...";

  class TClockChoiceTest : public ::testing::Test
  {
  protected:
    void TearDown() override
    {
      gTimeStampChooseClockAgain(nullptr);
    }
  };
}

TEST_F(TClockChoiceTest, ChoiceByFrequencyVendorAndCounts)
{
  struct TCase { TTimeStampClockFacts mFacts; bool mCounter; const char* pWhat; };
  const TCase kCases[] =
  {
    // A timer chip: the vendor and the counts are not even asked.
    { SFacts(true, 3300000, "", 0, 0), true, "3.3 MHz" },
    { SFacts(true, 10000000, "AuthenticAMD", 4, 8), true, "10 MHz" },
    { SFacts(true, 15000000, "", 0, 0), true, "15 MHz" },
    { SFacts(true, 2400000000LL, "AuthenticAMD", 8, 8), false, "2.4 GHz, other vendor" },
    { SFacts(true, 2400000000LL, "GenuineIntel", 8, 8), true, "2.4 GHz, Intel" },
    { SFacts(true, 2400000000LL, "GenuineIntel", 16, 8), false, "2.4 GHz, Intel, counts differ" },
    { SFacts(false, 0, "GenuineIntel", 8, 8), false, "no counter" },
  };
  for (const TCase& rCase : kCases)
  {
    EXPECT_EQ(rCase.mCounter, gTimeStampUsesPerformanceCounter(rCase.mFacts)) << rCase.pWhat;
  }
}

TEST_F(TClockChoiceTest, FallbackIsLoggedOnceForManyStamps)
{
  const int Before = SCount(SLogText(), kFallbackLine);

  const TTimeStampClockFacts Facts = SFacts(true, 2400000000LL, "AuthenticAMD", 8, 8);
  gTimeStampChooseClockAgain(&Facts);
  for (int i = 0; i < 20; ++i)
  {
    TTimeStamp Stamp;
    EXPECT_GE(Stamp.DiffInMs(), 0.0f);
  }
  EXPECT_FALSE(gTimeStampUsingPerformanceCounter());

  EXPECT_EQ(Before + 1, SCount(SLogText(), kFallbackLine));

  // The low-resolution clock still runs forward.
  const TTimeStamp Stamp;
  ::Sleep(50);
  EXPECT_GE(Stamp.DiffInMs(), 30.0f);
}

TEST_F(TClockChoiceTest, WinesCounterIsUsed)
{
  gTimeStampChooseClockAgain(nullptr);
  const TTimeStampClockFacts Facts = gTimeStampClockFactsOfThisMachine();
  ASSERT_TRUE(Facts.mHaveFrequency);
  EXPECT_EQ(10000000, Facts.mFrequency);
  EXPECT_TRUE(gTimeStampUsingPerformanceCounter());
  EXPECT_EQ(10000000, gTimeStampCounterFrequency());

  const TTimeStamp Stamp;
  ::Sleep(50);
  const float Elapsed = Stamp.DiffInMs();
  EXPECT_GE(Elapsed, 40.0f);
}

// -- memory ------------------------------------------------------------------

namespace
{
  std::vector<HANDLE> sAskedHeaps;
  bool sAskedRight = true;

  BOOL WINAPI SRecordHeapSetInformation(HANDLE Heap, HEAP_INFORMATION_CLASS Class,
    PVOID pInformation, SIZE_T Size)
  {
    sAskedHeaps.push_back(Heap);
    sAskedRight = sAskedRight && Class == HeapCompatibilityInformation &&
      Size == sizeof(ULONG) && *static_cast<ULONG*>(pInformation) == 2;
    return FALSE;
  }
}

TEST(TMemoryWindowsTest, InitAsksEveryHeapForLowFragmentation)
{
  HANDLE Heaps[1024];
  const DWORD Count = ::GetProcessHeaps(1024, Heaps);

  EXPECT_EQ((int)Count, gSwitchHeapsToLowFragmentation(&SRecordHeapSetInformation));
  EXPECT_EQ(std::vector<HANDLE>(Heaps, Heaps + Count), sAskedHeaps);
  EXPECT_TRUE(sAskedRight);
}

TEST(TMemoryWindowsTest, ProcessHeapIsLowFragmentationAfterInit)
{
  // Wine 8 takes the request and keeps answering 0.
  const HANDLE Probe = ::HeapCreate(0, 0, 0);
  ULONG Value = 2;
  ::HeapSetInformation(Probe, HeapCompatibilityInformation, &Value, sizeof(Value));
  Value = 0;
  ::HeapQueryInformation(Probe, HeapCompatibilityInformation, &Value, sizeof(Value), nullptr);
  ::HeapDestroy(Probe);
  if (Value != 2)
  {
    GTEST_SKIP() << "this system does not keep the low-fragmentation setting";
  }

  TMemory::Init();
  Value = 0;
  ASSERT_TRUE(::HeapQueryInformation(::GetProcessHeap(), HeapCompatibilityInformation,
    &Value, sizeof(Value), nullptr));
  EXPECT_EQ(2u, Value);
}

namespace
{
  // The runtime heap's blocks in use.
  int SBlocksInUse()
  {
    int Count = 0;
    _HEAPINFO Info;
    Info._pentry = nullptr;
    while (_heapwalk(&Info) == _HEAPOK)
    {
      if (Info._useflag == _USEDENTRY)
      {
        ++Count;
      }
    }
    return Count;
  }
}

TEST(TMemoryWindowsTest, AlignedBlocksGoBackToTheHeap)
{
  for (size_t Alignment : { (size_t)16, (size_t)32 })
  {
    const int Before = SBlocksInUse();
    void* pBlock = TMemory::AlignedAlloc("#Test", 1000, Alignment);
    ASSERT_NE(nullptr, pBlock);
    EXPECT_EQ(0u, (uintptr_t)pBlock % Alignment);
    std::memset(pBlock, 0x5A, 1000);
    TMemory::AlignedFree(pBlock);
    EXPECT_EQ(Before, SBlocksInUse()) << Alignment;
  }
  EXPECT_EQ(_HEAPOK, _heapchk());
}
