/*
 * Checks how processor capabilities and processor counts are worked out, without depending on the
 * machine that runs the tests. Made-up CPUID facts go into the capability decoder, whose result
 * goes on to the requirement check. For the counts, the same facts are paired with a local
 * function that plays the system's processor query, or with none, and each pairing leads to a
 * different way of counting. The thread's affinity shows which way was taken, so the counting
 * tests pin the thread first and put the process mask back at the end.
 */
#include "Framework/CoreTypes/Source/Cpu.h"
#include "Framework/CoreTypes/Source/Exception.h"
#include "Platform/Windows/Source/CoreTypes/CoreTypesInitWindowsImpl.h"
#include "Platform/Windows/Source/CoreTypes/CpuWindowsImpl.h"

#include <gtest/gtest.h>

#include <cstring>

namespace
{
  // Everything starts at zero, so the extended leaf counts as absent until a test raises
  // mMaxExtendedLeaf itself.
  TCpuidFacts SCpuid(unsigned int Leaf1Edx, const char* pVendor)
  {
    TCpuidFacts Facts;
    std::memset(&Facts, 0, sizeof(Facts));
    Facts.mMaxStandardLeaf = 1;
    Facts.mLeaf1Edx = Leaf1Edx;
    // The vendor field takes at most 12 characters and gets no terminator from here; a shorter
    // name leaves zeros behind it.
    std::memcpy(Facts.mVendor, pVendor, std::strlen(pVendor) < 12 ? std::strlen(pVendor) : 12);
    return Facts;
  }

  // 8 logical processors in 4 cores and 1 package, with a cache record
  // that counts for nothing.
  BOOL WINAPI SEightInFourCores(PSYSTEM_LOGICAL_PROCESSOR_INFORMATION pBuffer, PDWORD pLength)
  {
    // Four core records, one package record and one cache record.
    const DWORD Needed = 6 * sizeof(SYSTEM_LOGICAL_PROCESSOR_INFORMATION);
    // The query is called twice: a null or short buffer only learns the needed size, and the
    // second call fills it.
    if (pBuffer == nullptr || *pLength < Needed)
    {
      *pLength = Needed;
      ::SetLastError(ERROR_INSUFFICIENT_BUFFER);
      return FALSE;
    }
    std::memset(pBuffer, 0, Needed);
    for (int i = 0; i < 4; ++i)
    {
      pBuffer[i].Relationship = RelationProcessorCore;
      // Each core owns two neighbouring bits: 0x03, 0x0C, 0x30 and 0xC0. Together they make 0xFF,
      // the mask of the package, hence 8 logical processors.
      pBuffer[i].ProcessorMask = (ULONG_PTR)3 << (2 * i);
    }
    pBuffer[4].Relationship = RelationProcessorPackage;
    pBuffer[4].ProcessorMask = 0xFF;
    pBuffer[5].Relationship = RelationCache;
    pBuffer[5].ProcessorMask = 0xFF;
    *pLength = Needed;
    return TRUE;
  }

  // Cores without a package: not an answer.
  BOOL WINAPI SNoPackage(PSYSTEM_LOGICAL_PROCESSOR_INFORMATION pBuffer, PDWORD pLength)
  {
    const DWORD Needed = sizeof(SYSTEM_LOGICAL_PROCESSOR_INFORMATION);
    if (pBuffer == nullptr || *pLength < Needed)
    {
      *pLength = Needed;
      return FALSE;
    }
    std::memset(pBuffer, 0, Needed);
    // The core record is valid by itself, so the missing package is what makes the answer
    // unusable.
    pBuffer[0].Relationship = RelationProcessorCore;
    pBuffer[0].ProcessorMask = 1;
    *pLength = Needed;
    return TRUE;
  }

  DWORD_PTR SProcessMask()
  {
    DWORD_PTR ProcessMask = 0, SystemMask = 0;
    ::GetProcessAffinityMask(::GetCurrentProcess(), &ProcessMask, &SystemMask);
    return ProcessMask;
  }

  DWORD_PTR SLowestBit(DWORD_PTR Mask)
  {
    // ~Mask + 1 is the two's complement negation, which shares just the lowest set bit with Mask:
    // 0b1100 gives 0b0100. Zero stays zero.
    return Mask & (~Mask + 1);
  }
}

TEST(TCpuWindowsTest, CapabilitiesFromCpuid)
{
  const int SseOnly = gCpuCapsFromCpuid(SCpuid((1u << 23) | (1u << 25), "GenuineIntel"));
  EXPECT_EQ(TCpu::kMmx | TCpu::kSse, SseOnly);
  // The build's arithmetic is SSE2: SSE alone does not do.
  EXPECT_THROW(gCheckCpuRequirements(SseOnly), TReadableException);

  const int WithSse2 =
    gCpuCapsFromCpuid(SCpuid((1u << 23) | (1u << 25) | (1u << 26), "GenuineIntel"));
  EXPECT_EQ(TCpu::kMmx | TCpu::kSse | TCpu::kSse2, WithSse2);
  EXPECT_NO_THROW(gCheckCpuRequirements(WithSse2));

  TCpuidFacts Amd = SCpuid(1u << 23, "AuthenticAMD");
  Amd.mMaxExtendedLeaf = 0x80000001u;
  Amd.mExtendedLeaf1Edx = (1u << 31) | (1u << 30);
  EXPECT_EQ(TCpu::kMmx | TCpu::k3dnow | TCpu::kE3dnow, gCpuCapsFromCpuid(Amd));

  // The extended leaf counts only when the processor has it.
  Amd.mMaxExtendedLeaf = 0x80000000u;
  // The feature bits are still set in Amd; lowering the highest extended leaf by one must be
  // enough to drop both 3DNow! flags.
  EXPECT_EQ(TCpu::kMmx, gCpuCapsFromCpuid(Amd));

  TCpuidFacts NoLeaf1 = SCpuid(1u << 25, "GenuineIntel");
  // Bit 25 is set, but with leaf 1 out of range it must not be read as SSE.
  NoLeaf1.mMaxStandardLeaf = 0;
  EXPECT_EQ(TCpu::kLegacy, gCpuCapsFromCpuid(NoLeaf1));

  try
  {
    gCheckCpuRequirements(TCpu::kMmx);
    ADD_FAILURE() << "no exception";
  }
  catch (const TReadableException& rException)
  {
    EXPECT_TRUE(rException.Message().EndsWith(TString(
      " requires a CPU with the SSE2 instruction set enabled and hence cannot run on this "
      "computer.")));
    // No $M may be left over in the finished text.
    EXPECT_FALSE(rException.Message().Contains(TString("$M")));
  }

  // This machine passes.
  EXPECT_NE(0, TCpu::Caps() & TCpu::kSse2);
}

TEST(TCpuWindowsTest, SystemQueryCountsWithoutTouchingTheAffinity)
{
  const DWORD_PTR ProcessMask = SProcessMask();
  ASSERT_NE(0u, ProcessMask);
  const DWORD_PTR Pinned = SLowestBit(ProcessMask);
  // SetThreadAffinityMask returns the previous mask, and zero on failure. The later checks use
  // that return value to read the mask the code under test left behind.
  ASSERT_NE(0u, ::SetThreadAffinityMask(::GetCurrentThread(), Pinned));

  TCpuImpl Cpu;
  gCpuInitFrom(Cpu, SCpuid(1u << 25, "GenuineIntel"), &SEightInFourCores);
  EXPECT_EQ(8, Cpu.mNumAvailableLogicalProcessors);
  EXPECT_EQ(4, Cpu.mNumAvailableProcessorCores);
  EXPECT_EQ(1, Cpu.mNumAvailablePhysicalProcessors);
  EXPECT_EQ(TCpu::kSse, Cpu.mCaps);

  // Still pinned: no probe ran.
  EXPECT_EQ(Pinned, ::SetThreadAffinityMask(::GetCurrentThread(), ProcessMask));
}

TEST(TCpuWindowsTest, ProbeEndsWithTheProcessMask)
{
  const DWORD_PTR ProcessMask = SProcessMask();
  ASSERT_NE(0u, ::SetThreadAffinityMask(::GetCurrentThread(), SLowestBit(ProcessMask)));

  int Expected = 0;
  // Each round clears the lowest set bit, so the loop runs once per processor: 0b1011, 0b1010,
  // 0b1000, 0 makes three.
  for (DWORD_PTR Mask = ProcessMask; Mask != 0; Mask &= Mask - 1)
  {
    ++Expected;
  }
  // The thread is pinned to one processor here, so the probe has to work from the process mask and
  // not from the thread's own.
  EXPECT_EQ(Expected, gCountProcessorsByAffinity());
  EXPECT_EQ(ProcessMask, ::SetThreadAffinityMask(::GetCurrentThread(), ProcessMask));

  // An unusable system answer on an Intel processor takes the probe.
  TCpuImpl Cpu;
  ::SetThreadAffinityMask(::GetCurrentThread(), SLowestBit(ProcessMask));
  gCpuInitFrom(Cpu, SCpuid(0, "GenuineIntel"), &SNoPackage);
  EXPECT_EQ(Expected, Cpu.mNumAvailableLogicalProcessors);
  EXPECT_EQ(ProcessMask, ::SetThreadAffinityMask(::GetCurrentThread(), ProcessMask));
}

TEST(TCpuWindowsTest, OtherVendorsWithoutTheQueryTakeTheSystemInfo)
{
  SYSTEM_INFO Info;
  ::GetSystemInfo(&Info);

  const DWORD_PTR ProcessMask = SProcessMask();
  const DWORD_PTR Pinned = SLowestBit(ProcessMask);
  ::SetThreadAffinityMask(::GetCurrentThread(), Pinned);

  TCpuImpl Cpu;
  gCpuInitFrom(Cpu, SCpuid(0, "AuthenticAMD"), nullptr);
  // With no query and a vendor other than Intel the count comes from GetSystemInfo, and the pinned
  // mask checked next shows that no probe moved the thread.
  EXPECT_EQ((int)Info.dwNumberOfProcessors, Cpu.mNumAvailableLogicalProcessors);
  EXPECT_EQ(Pinned, ::SetThreadAffinityMask(::GetCurrentThread(), ProcessMask));

  EXPECT_GE(TCpu::NumberOfConcurrentThreads(), 1);
}
