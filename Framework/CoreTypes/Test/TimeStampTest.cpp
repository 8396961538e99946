#include "Framework/CoreTypes/Source/TimeStamp.h"

#include <gtest/gtest.h>

namespace
{
  timespec sNow;

  void SReadTestClock(timespec* pNow)
  {
    *pNow = sNow;
  }
}

TEST(TTimeStampTest, AnInstalledClockReplacesTheMonotonicOne)
{
  sNow.tv_sec = 5;
  sNow.tv_nsec = 900000000;
  TTimeStamp::SSetClock(SReadTestClock);
  TTimeStamp Stamp;
  EXPECT_EQ(Stamp.DiffInMs(), 0.0f);
  // Across a second boundary.
  sNow.tv_sec = 6;
  sNow.tv_nsec = 150000000;
  EXPECT_FLOAT_EQ(Stamp.DiffInMs(), 250.0f);
  Stamp.Start();
  EXPECT_EQ(Stamp.DiffInMs(), 0.0f);
  TTimeStamp::SSetClock(nullptr);

  // The real clock goes on by itself and never backwards.
  TTimeStamp Real;
  const float First = Real.DiffInMs();
  EXPECT_GE(First, 0.0f);
  EXPECT_GE(Real.DiffInMs(), First);
}
