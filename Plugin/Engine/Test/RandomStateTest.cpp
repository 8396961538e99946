#include "Plugin/Engine/Source/RandomState.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <thread>
#include <vector>

TEST(RandomStateTest, DrawsFollowTheThirtyOneBitGenerator)
{
  // (state * 1103515245 + 12345) AND 0x7fffffff from state 1, by hand.
  const int32_t Expected[] = { 1103527590, 377401575, 662824084, 1147902781, 2035015474 };

  gRandomState = 1;
  for (int32_t State : Expected)
  {
    EXPECT_DOUBLE_EQ(gNextRandomValue(), (double)State / 2147483647.0);
    EXPECT_EQ(gRandomState.load(), State);
  }

  // The largest state wraps in 32 bits before the mask.
  gRandomState = 0x7fffffff;
  gNextRandomValue();
  EXPECT_EQ(gRandomState.load(), (int32_t)((0x7fffffffu * 1103515245u + 12345u) & 0x7fffffffu));
}

TEST(RandomStateTest, RoundingTakesHalvesAwayFromZero)
{
  EXPECT_EQ(gRoundToInt(2.5), 3);
  EXPECT_EQ(gRoundToInt(-2.5), -3);
  EXPECT_EQ(gRoundToInt(2.4999), 2);
  EXPECT_EQ(gRoundToInt(0.5), 1);

  // round(3 u) for u of state 1103527590 (0.5139 -> 1.54 -> 2).
  gRandomState = 1;
  EXPECT_EQ(gNextRandomInteger(3), 2);
}

TEST(RandomStateTest, ConcurrentDrawsNeverShareAState)
{
  // Two threads draw at once; every state of the sequence is taken exactly
  // once, so the union of both threads' draws has no duplicates.
  constexpr int kDrawsPerThread = 200000;
  gRandomState = 1;
  std::vector<double> First(kDrawsPerThread), Second(kDrawsPerThread);
  std::thread Other([&Second]() {
    for (double& Value : Second)
    {
      Value = gNextRandomValue();
    }
  });
  for (double& Value : First)
  {
    Value = gNextRandomValue();
  }
  Other.join();

  std::vector<double> All(First);
  All.insert(All.end(), Second.begin(), Second.end());
  std::sort(All.begin(), All.end());
  EXPECT_EQ(std::adjacent_find(All.begin(), All.end()), All.end());
}
