// The denormal guard in the 32-bit Windows build: the build's float
// arithmetic runs on SSE, so the guard's MXCSR bits take effect (with x87
// arithmetic the guard would compile to nothing and decaying states would
// fall onto the slow denormal path).

#include "Framework/Audio/Source/DenormalGuard.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <thread>

static_assert(MORVEX_HAS_MXCSR, "the Windows build must have SSE arithmetic for the denormal guard");
#if !defined(__SSE2_MATH__)
  #error "the Windows build must do its float arithmetic on SSE (-mfpmath=sse)"
#endif

namespace {

// A feedback path decaying the way a delay line's tail does: it reaches
// zero only when results below the normal range are flushed.
int SStepsUntilSilent(float Start)
{
  volatile float Value = Start;
  for (int Step = 0; Step < 1000; ++Step)
  {
    if (Value == 0.0f)
    {
      return Step;
    }
    Value = Value * 0.5f;
  }
  return -1;
}

}  // namespace

TEST(TDenormalGuardWindowsTest, SetsFlushToZeroAndDenormalsAreZeroOnTheCallingThread)
{
  const unsigned int Before = _mm_getcsr();
  volatile float Denormal = FLT_MIN / 4.0f;
  ASSERT_NE(Denormal * 1.0f, 0.0f);
  // Without the guard the tail runs through the denormals: 23 halvings past
  // FLT_MIN, and then some.
  EXPECT_GT(SStepsUntilSilent(FLT_MIN), 23);
  {
    const TDenormalGuard Guard;
    EXPECT_EQ(_mm_getcsr() & 0x8040u, 0x8040u);
    // The first halving of FLT_MIN already falls below the normal range.
    EXPECT_EQ(SStepsUntilSilent(FLT_MIN), 1);
    // A denormal input reads as zero.
    EXPECT_EQ(Denormal * 1.0f, 0.0f);

    // Another thread keeps its own mode: a block's guard does not leak into
    // the host's other threads.
    unsigned int OtherThreadBits = 0xFFFFFFFFu;
    std::thread([&] { OtherThreadBits = _mm_getcsr() & 0x8040u; }).join();
    EXPECT_EQ(OtherThreadBits, 0u);
  }
  // The low six bits are status flags the computations above raise.
  EXPECT_EQ(_mm_getcsr() & ~0x3Fu, Before & ~0x3Fu);
}
