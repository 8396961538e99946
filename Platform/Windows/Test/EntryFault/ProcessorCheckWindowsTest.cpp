// The entry point's processor check on cpuid answers of other machines.

#include "Platform/Windows/Source/Entry/ProcessorCheckWindows.h"

#include <gtest/gtest.h>

TEST(TProcessorCheckTest, OnlyProcessorsWithSse2RunTheBuild)
{
  const unsigned kMmx = 1u << 23;
  const unsigned kSse = 1u << 25;
  const unsigned kSse2 = 1u << 26;

  struct TCase
  {
    unsigned mMaxStandardLeaf;
    unsigned mLeaf1Edx;
    bool mRuns;
  };
  const TCase kCases[] = {
    { 1, kMmx | kSse | kSse2, true },
    { 13, kSse2, true },
    { 2, kMmx | kSse, false }, // a Pentium III or Athlon XP
    { 1, kMmx, false },
    { 0, kMmx | kSse | kSse2, false }, // no leaf 1: its word means nothing
  };
  for (const TCase& Case : kCases)
  {
    EXPECT_EQ(gProcessorRunsThisBuild(Case.mMaxStandardLeaf, Case.mLeaf1Edx), Case.mRuns)
      << Case.mMaxStandardLeaf << " " << std::hex << Case.mLeaf1Edx;
  }

  // the machine the tests run on has SSE2
  EXPECT_TRUE(gThisProcessorRunsThisBuild());
}
