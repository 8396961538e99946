#include "Framework/Audio/Source/InterpolationTables.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <numbers>
#include <vector>

namespace
{
  class TInterpolationTablesTest : public ::testing::Test
  {
  protected:
    static void SetUpTestSuite()
    {
      spTables = new float[kInterpolationTablesSize];
      gFillInterpolationTables(spTables);
    }

    static void TearDownTestSuite()
    {
      delete[] spTables;
      spTables = nullptr;
    }

    static const float* SincRow(int Phase) { return spTables + kSincTableOffset + Phase * kSincTaps; }

    // Catmull-Rom interpolation between x[i] and x[i + 1] at phase p.
    static double Cubic(const std::vector<double>& X, int i, int Phase)
    {
      return spTables[kCubicBeforeTableOffset + Phase] * X[i - 1] +
        spTables[kCubicCurrentTableOffset + Phase] * X[i] +
        spTables[kCubicNextTableOffset + Phase] * X[i + 1] +
        spTables[kCubicAfterNextTableOffset + Phase] * X[i + 2];
    }

    static float* spTables;
  };

  float* TInterpolationTablesTest::spTables = nullptr;
}

TEST_F(TInterpolationTablesTest, LayoutOfTheBlock)
{
  EXPECT_EQ(kInterpolationTablesSize, 282624);
  EXPECT_EQ(kInterpolationPhases * kSincTaps, kCubicBeforeTableOffset);
  EXPECT_EQ(kCubicBeforeTableOffset + kInterpolationPhases, kCubicCurrentTableOffset);
  EXPECT_EQ(kCubicCurrentTableOffset + kInterpolationPhases, kCubicNextTableOffset);
  EXPECT_EQ(kCubicNextTableOffset + kInterpolationPhases, kCubicAfterNextTableOffset);
  EXPECT_EQ(kCubicAfterNextTableOffset + kInterpolationPhases, kLinearTableOffset);
  EXPECT_EQ(kLinearTableOffset + kInterpolationPhases, kInterpolationTablesSize);
}

TEST_F(TInterpolationTablesTest, SincRowsAreWindowedSincsAroundTap31)
{
  // Phase 0 is an impulse at tap 31.
  for (int j = 0; j < kSincTaps; ++j)
  {
    EXPECT_EQ(SincRow(0)[j], (j == kSincCenterTap) ? 1.0f : 0.0f) << j;
  }

  // Spot values against the formula.
  for (int Phase : { 1, 1000, 2048, 4095 })
  {
    const double T = Phase / 4096.0;
    for (int j : { 0, 10, 30, 31, 32, 33, 63 })
    {
      const double X = T - (j - 31);
      const double Expected = std::sin(std::numbers::pi * X) / (std::numbers::pi * X) *
        std::pow(std::cos(std::numbers::pi * X / 64.0), 2.0);
      EXPECT_NEAR(SincRow(Phase)[j], Expected, 1e-7) << Phase << " " << j;
    }
  }

  // Half a sample: symmetric about the point between taps 31 and 32, with
  // sin(pi/2) / (pi/2) * cos^2(pi/128) at the two nearest taps.
  const float* pHalf = SincRow(2048);
  for (int j = 0; j < 31; ++j)
  {
    EXPECT_FLOAT_EQ(pHalf[31 - j], pHalf[32 + j]) << j;
  }
  EXPECT_NEAR(pHalf[31], 2.0 / std::numbers::pi * std::pow(std::cos(std::numbers::pi / 128.0), 2.0), 1e-7);

  // Every row passes DC: its taps sum to about 1.
  for (int Phase = 0; Phase < kInterpolationPhases; Phase += 97)
  {
    double Sum = 0.0;
    for (int j = 0; j < kSincTaps; ++j)
    {
      Sum += SincRow(Phase)[j];
    }
    EXPECT_NEAR(Sum, 1.0, 5e-5) << Phase;
  }
}

TEST_F(TInterpolationTablesTest, SincInterpolationReproducesASineBetweenSamples)
{
  // The value at n0 + t is the sum over the taps of the weight at offset
  // a = j - 31, sinc(t - a) windowed, times the sample at n0 + a.
  const double W = 2.0 * std::numbers::pi * 0.05;
  const int N0 = 200;
  for (int Phase : { 0, 512, 2048, 3333 })
  {
    const double T = Phase / 4096.0;
    double Value = 0.0;
    for (int j = 0; j < kSincTaps; ++j)
    {
      Value += SincRow(Phase)[j] * std::sin(W * (N0 + (j - 31)));
    }
    EXPECT_NEAR(Value, std::sin(W * (N0 + T)), 1e-5) << Phase;
  }
}

TEST_F(TInterpolationTablesTest, CubicWeightsAreCatmullRomAndInterpolate)
{
  // Known weights at t = 0 and t = 0.5.
  EXPECT_EQ(spTables[kCubicBeforeTableOffset], 0.0f);
  EXPECT_EQ(spTables[kCubicCurrentTableOffset], 1.0f);
  EXPECT_EQ(spTables[kCubicNextTableOffset], 0.0f);
  EXPECT_EQ(spTables[kCubicAfterNextTableOffset], 0.0f);
  EXPECT_EQ(spTables[kCubicBeforeTableOffset + 2048], -0.0625f);
  EXPECT_EQ(spTables[kCubicCurrentTableOffset + 2048], 0.5625f);
  EXPECT_EQ(spTables[kCubicNextTableOffset + 2048], 0.5625f);
  EXPECT_EQ(spTables[kCubicAfterNextTableOffset + 2048], -0.0625f);

  // The four weights of a phase sum to 1.
  for (int Phase = 0; Phase < kInterpolationPhases; ++Phase)
  {
    const double Sum = (double)spTables[kCubicBeforeTableOffset + Phase] +
      spTables[kCubicCurrentTableOffset + Phase] + spTables[kCubicNextTableOffset + Phase] +
      spTables[kCubicAfterNextTableOffset + Phase];
    ASSERT_NEAR(Sum, 1.0, 1e-6) << Phase;
  }

  // A ramp is reproduced exactly (to float precision), a slow sine closely.
  std::vector<double> Ramp(16), Sine(16);
  for (int i = 0; i < 16; ++i)
  {
    Ramp[(size_t)i] = 3.0 * i - 7.0;
    Sine[(size_t)i] = std::sin(0.3 * i);
  }
  for (int Phase = 0; Phase < kInterpolationPhases; Phase += 61)
  {
    const double T = Phase / 4096.0;
    EXPECT_NEAR(Cubic(Ramp, 5, Phase), 3.0 * (5 + T) - 7.0, 1e-5) << Phase;
    EXPECT_NEAR(Cubic(Sine, 5, Phase), std::sin(0.3 * (5 + T)), 5e-4) << Phase;
  }
}

TEST_F(TInterpolationTablesTest, LinearWeightIsThePhaseFraction)
{
  for (int Phase = 0; Phase < kInterpolationPhases; Phase += 31)
  {
    const float T = spTables[kLinearTableOffset + Phase];
    EXPECT_EQ(T, (float)(Phase / 4096.0));
    // Interpolating a ramp between two samples is exact.
    const double A = -2.0, B = 6.0;
    EXPECT_NEAR(A + (B - A) * T, -2.0 + 8.0 * Phase / 4096.0, 1e-6);
  }
}
