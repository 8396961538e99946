#include "Framework/Audio/Source/Rampable.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

namespace
{
  // Every test leaves the process-wide ramp scale as it found it.
  class TRampableTest : public ::testing::Test
  {
  protected:
    void SetUp() override { mSavedScale = gSampleRateScale; gSampleRateScale = 1.0f; }
    void TearDown() override { gSampleRateScale = mSavedScale; }

    float mSavedScale = 1.0f;
  };

  bool SBitEqual(float A, float B)
  {
    return std::memcmp(&A, &B, sizeof(float)) == 0;
  }

  typedef TRampableTest TLinearRampableTest;
  typedef TRampableTest TPanRampableTest;
}

TEST_F(TRampableTest, CoversItsFractionOfTheDistancePerSample)
{
  TRampable<float> Ramp;
  EXPECT_EQ(Ramp.Coefficient(), 1.0f / 256.0f);
  EXPECT_EQ(Ramp.Current(), 0.0f);

  Ramp.SetCoefficient(1.0f / 64.0f);
  Ramp.SetTarget(1000.0f);
  EXPECT_EQ(Ramp.Current(), 0.0f) << "a far target does not jump";

  // Each step multiplies the remaining distance by (1 - c).
  double Expected = 1000.0;
  for (int k = 1; k <= 64; ++k)
  {
    const float Before = Ramp.Current();
    const float After = Ramp.Step();
    EXPECT_EQ(After, (1000.0f - Before) * (1.0f / 64.0f) * 1.0f + Before);
    Expected *= 1.0 - 1.0 / 64.0;
    EXPECT_NEAR(1000.0 - Ramp.Current(), Expected, 1e-3) << k;
  }
  // About 1/e of the distance is left after 64 samples (1.45 ms).
  EXPECT_NEAR((1000.0 - Ramp.Current()) / 1000.0, std::exp(-1.0), 0.01);
}

TEST_F(TRampableTest, KeepsItsTimeAtEverySampleRate)
{
  // After 1.45 ms the same share of the distance is left at every rate.
  const struct { int mRate; int mSamples; } kCases[] = {
    { 22050, 32 }, { 44100, 64 }, { 48000, 70 }, { 88200, 128 }, { 96000, 139 }, { 192000, 279 }
  };
  for (const auto& Case : kCases)
  {
    gSampleRateScale = 44100.0f / (float)Case.mRate;
    TRampable<float> Ramp(0.0f, 1.0f / 64.0f);
    Ramp.SetTarget(1.0f);
    for (int i = 0; i < Case.mSamples; ++i)
    {
      Ramp.Step();
    }
    EXPECT_NEAR(1.0 - Ramp.Current(), std::exp(-1.0), 0.01) << Case.mRate;

    const double ExpectedLeft = std::pow(1.0 - 1.0 / 64.0 * 44100.0 / Case.mRate, Case.mSamples);
    EXPECT_NEAR(1.0 - Ramp.Current(), ExpectedLeft, 1e-5) << Case.mRate;
  }
}

TEST_F(TRampableTest, ATargetWithinOneStepSettlesAtOnce)
{
  TRampable<float> Ramp(1.0f, 1.0f / 64.0f);
  ASSERT_TRUE(Ramp.IsSettled());

  // One float step above 1: (target - current) * c adds less than half an
  // ulp, so a step would not move the value.
  const float Near = std::nextafter(1.0f, 2.0f);
  Ramp.SetTarget(Near);
  EXPECT_TRUE(SBitEqual(Ramp.Current(), Near));
  EXPECT_TRUE(Ramp.IsSettled());

  // A ramp that steps until it stops moving lands exactly on the target.
  Ramp.SetTarget(0.25f);
  EXPECT_FALSE(Ramp.IsSettled());
  int Steps = 0;
  while (!Ramp.IsSettled() && Steps < 100000)
  {
    Ramp.Step();
    ++Steps;
  }
  EXPECT_TRUE(Ramp.IsSettled());
  Ramp.SetTarget(0.25f);
  EXPECT_EQ(Ramp.Current(), 0.25f) << "re-setting a settled target snaps onto it";

  Ramp.SetTarget(-5.0f);
  Ramp.SnapToTarget();
  EXPECT_EQ(Ramp.Current(), -5.0f);
  EXPECT_EQ(Ramp.Target(), -5.0f);
}

TEST_F(TRampableTest, SnapsThroughTheBase)
{
  TRampable<float> Ramp(0.0f);
  Ramp.SetTarget(3.0f);
  TRampableBase& Base = Ramp;
  Base.SnapToTarget();
  EXPECT_EQ(Ramp.Current(), 3.0f);
}

// ---------------------------------------------------------------------------

TEST_F(TLinearRampableTest, ReachesTheTargetInTheGivenNumberOfSteps)
{
  TLinearRampable<float> Ramp;
  Ramp.SetTarget(100, 1.0f);
  EXPECT_EQ(Ramp.RemainingSteps(), 100);
  EXPECT_FLOAT_EQ(Ramp.Increment(), 0.01f);
  EXPECT_FLOAT_EQ(Ramp.StepSize(), 0.01f);

  for (int i = 1; i < 100; ++i)
  {
    Ramp.Step();
    EXPECT_NEAR(Ramp.Current(), 0.01 * i, 1e-5) << i;
  }
  EXPECT_NE(Ramp.Current(), 1.0f);
  Ramp.Step();
  EXPECT_EQ(Ramp.Current(), 1.0f);
  EXPECT_TRUE(Ramp.IsSettled());
  Ramp.Step();
  EXPECT_EQ(Ramp.Current(), 1.0f);

  // Downwards, with a negative increment.
  Ramp.SetTarget(4, 0.0f);
  EXPECT_FLOAT_EQ(Ramp.Increment(), -0.25f);
  EXPECT_FLOAT_EQ(Ramp.StepSize(), 0.25f);

  // The current value as target: nothing to do.
  Ramp.SnapToTarget();
  Ramp.SetTarget(10, 0.0f);
  EXPECT_EQ(Ramp.RemainingSteps(), 0);
}

TEST_F(TLinearRampableTest, WithoutAStepCountMovesAtTheStepSizeScaledByTheRate)
{
  TLinearRampable<float> Ramp(0.0f, 0.01f);
  Ramp.SetTarget(0, 1.0f);
  EXPECT_EQ(Ramp.RemainingSteps(), 100);
  EXPECT_FLOAT_EQ(Ramp.Increment(), 0.01f);

  // At 88200 Hz every step covers half the distance of a 44100 Hz step.
  gSampleRateScale = 0.5f;
  TLinearRampable<float> Fast(1.0f, 0.01f);
  Fast.SetTarget(-1, 0.0f);
  EXPECT_FLOAT_EQ(Fast.Increment(), -0.005f);
  EXPECT_EQ(Fast.RemainingSteps(), 200);
  int Steps = 0;
  while (!Fast.IsSettled())
  {
    Fast.Step();
    ++Steps;
  }
  EXPECT_EQ(Steps, 200);
  EXPECT_EQ(Fast.Current(), 0.0f);

  // Closer than one step: taken at once.
  gSampleRateScale = 1.0f;
  TLinearRampable<float> Near(0.0f, 0.01f);
  Near.SetTarget(0, 0.004f);
  EXPECT_EQ(Near.RemainingSteps(), 0);
  EXPECT_EQ(Near.Current(), 0.004f);

  // No step size yet: taken at once instead of dividing by zero.
  TLinearRampable<float> NoStepSize;
  NoStepSize.SetTarget(0, 5.0f);
  EXPECT_EQ(NoStepSize.RemainingSteps(), 0);
  EXPECT_EQ(NoStepSize.Current(), 5.0f);

  // A tiny step size gives a long ramp, capped, not an overflow.
  TLinearRampable<float> Slow(0.0f, 1e-30f);
  Slow.SetTarget(0, 1e10f);
  EXPECT_EQ(Slow.RemainingSteps(), 2147483647);
  Slow.SnapToTarget();
  EXPECT_EQ(Slow.RemainingSteps(), 0);
  EXPECT_EQ(Slow.Current(), 1e10f);
}

// ---------------------------------------------------------------------------

TEST_F(TPanRampableTest, EqualPowerGainsWithExactUnityAtTheCentre)
{
  TPanRampable<float> Pan;
  EXPECT_EQ(Pan.Pan(), 0.5f);
  EXPECT_EQ(Pan.Left().Current(), 1.0f);
  EXPECT_EQ(Pan.Right().Current(), 1.0f);

  const struct { float mPan; float mStored; float mLeft; float mRight; } kCases[] = {
    { 0.0f, 0.0f, 1.4142135f, 0.0f },
    { 1.0f, 1.0f, 0.0f, 1.4142135f },
    { 0.25f, 0.25f, std::sqrt(0.75f) * 1.4142135f, std::sqrt(0.25f) * 1.4142135f },
    { -3.0f, 0.0f, 1.4142135f, 0.0f },
    { 7.0f, 1.0f, 0.0f, 1.4142135f },
    { 0.5f, 0.5f, 1.0f, 1.0f },
  };
  for (const auto& Case : kCases)
  {
    Pan.SetPan(Case.mPan);
    EXPECT_EQ(Pan.Pan(), Case.mStored) << Case.mPan;
    EXPECT_EQ(Pan.Left().Target(), Case.mLeft) << Case.mPan;
    EXPECT_EQ(Pan.Right().Target(), Case.mRight) << Case.mPan;
    Pan.SnapToTarget();
    EXPECT_EQ(Pan.Left().Current(), Case.mLeft) << Case.mPan;
    EXPECT_EQ(Pan.Right().Current(), Case.mRight) << Case.mPan;
  }

  // Equal power off the centre.
  Pan.SetPan(0.3f);
  const float L = Pan.Left().Target(), R = Pan.Right().Target();
  EXPECT_NEAR(L * L + R * R, 2.0, 1e-5);
}

TEST_F(TPanRampableTest, GainsGlideAndAnUnchangedPanChangesNothing)
{
  TPanRampable<float> Pan;
  Pan.SetPan(0.0f);
  EXPECT_EQ(Pan.Left().Current(), 1.0f) << "the gains glide, they do not jump";
  EXPECT_EQ(Pan.Right().Current(), 1.0f);
  Pan.Right().Step();
  EXPECT_LT(Pan.Right().Current(), 1.0f);

  // The same pan again leaves the targets as they are, even when they were
  // changed behind its back.
  Pan.Left().SetTarget(0.5f);
  Pan.SetPan(0.0f);
  EXPECT_EQ(Pan.Left().Target(), 0.5f);
}

TEST_F(TPanRampableTest, LinearPanMovesBothGainsOverTheSteps)
{
  TLinearPanRampable<float> Pan;
  EXPECT_EQ(Pan.Left().Current(), 1.0f);

  Pan.SetPan(10, 1.0f);
  EXPECT_EQ(Pan.Left().RemainingSteps(), 10);
  EXPECT_EQ(Pan.Right().RemainingSteps(), 10);
  for (int i = 0; i < 10; ++i)
  {
    Pan.Left().Step();
    Pan.Right().Step();
  }
  EXPECT_EQ(Pan.Left().Current(), 0.0f);
  EXPECT_EQ(Pan.Right().Current(), 1.4142135f);

  Pan.SetPan(10, 0.5f);
  Pan.Left().Step();
  EXPECT_GT(Pan.Left().Current(), 0.0f);
  EXPECT_LT(Pan.Left().Current(), 1.0f);
  TRampableBase& Base = Pan;
  Base.SnapToTarget();
  EXPECT_EQ(Pan.Left().RemainingSteps(), 0);
  EXPECT_EQ(Pan.Right().RemainingSteps(), 0);
  EXPECT_EQ(Pan.Left().Current(), 1.0f);
  EXPECT_EQ(Pan.Right().Current(), 1.0f);
}
