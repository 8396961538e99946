/*
 * Checks an envelope follower with separate attack and release times and a second, smoothed
 * envelope behind the first. Each Update feeds one level and moves both values, so the tests count
 * updates to measure times and compare twin followers to find leftover state. Coefficients come
 * from the times and the sample rate as decaying exponentials, and a larger one means slower
 * movement.
 */
#include "Framework/Audio/Source/EnvelopeFollower.h"

#include <gtest/gtest.h>

#include <cmath>

TEST(TEnvelopeFollowerTest, DefaultsAreOneMillisecondAttackAndTenRelease)
{
  TEnvelopeFollower Follower;
  EXPECT_EQ(Follower.Envelope(), 0.0);
  EXPECT_EQ(Follower.SmoothedEnvelope(), 0.0);
  // One millisecond is 44.1 samples at 44100 Hz, and exp(-1 / 44.1) gives this value. Smoothing is
  // ten times slower, exp(-1 / 441), which equals the default release of ten milliseconds.
  EXPECT_EQ(Follower.AttackCoefficient(), 0.9775794252591526);
  EXPECT_EQ(Follower.SmoothingCoefficient(), 0.9977349953069204);
  EXPECT_EQ(Follower.ReleaseCoefficient(), 0.9977349953069204);

  TEnvelopeFollower Set;
  Set.SetAttack(1.0, 44100.0);
  Set.SetRelease(10.0, 44100.0);
  EXPECT_NEAR(Set.AttackCoefficient(), Follower.AttackCoefficient(), 1e-15);
  EXPECT_NEAR(Set.SmoothingCoefficient(), Follower.SmoothingCoefficient(), 1e-15);
  EXPECT_NEAR(Set.ReleaseCoefficient(), Follower.ReleaseCoefficient(), 1e-15);

  // As the Lofi, Modulator and Stretcher set it.
  Set.SetAttack(2.5, 48000.0);
  Set.SetRelease(25.0, 48000.0);
  // 2.5 ms at 48000 Hz are 120 samples and 25 ms are 1200; smoothing takes its time from the
  // attack, not the release.
  EXPECT_DOUBLE_EQ(Set.AttackCoefficient(), std::exp(-1.0 / 120.0));
  EXPECT_DOUBLE_EQ(Set.SmoothingCoefficient(), std::exp(-0.1 / 120.0));
  EXPECT_DOUBLE_EQ(Set.ReleaseCoefficient(), std::exp(-1.0 / 1200.0));

  // Reset also returns the times to their defaults, unlike ClearEnvelope.
  Set.Reset();
  EXPECT_EQ(Set.AttackCoefficient(), 0.9775794252591526);
}

TEST(TEnvelopeFollowerTest, AttackAndReleaseTakeTheirTimes)
{
  // The envelope covers 1 - 1/e of a step after the attack time and falls
  // to 1/e of it after the release time.
  const struct { double mAttackMs, mReleaseMs, mRate; } kCases[] = {
    { 1.0, 10.0, 44100.0 }, { 2.5, 25.0, 48000.0 }, { 5.0, 100.0, 96000.0 }
  };
  for (const auto& Case : kCases)
  {
    TEnvelopeFollower Follower;
    Follower.SetAttack(Case.mAttackMs, Case.mRate);
    Follower.SetRelease(Case.mReleaseMs, Case.mRate);

    const int AttackSamples = (int)std::lround(Case.mAttackMs * Case.mRate * 0.001);
    int Samples = 0;
    // Counts updates until the envelope passes about 632.1, which is 1000 * (1 - 1/e).
    while (Follower.Envelope() < 1000.0 * (1.0 - std::exp(-1.0)))
    {
      Follower.Update(1000.0);
      ++Samples;
    }
    // One sample of slack, since 1 ms at 44100 Hz is 44.1 samples and the loop can only stop on a
    // whole one.
    EXPECT_NEAR(Samples, AttackSamples, 1) << Case.mRate;

    // 500 attack times are 50 smoothing times, enough for both values to settle, so the release
    // below starts from 1000.
    for (int i = 0; i < 500 * AttackSamples; ++i)
    {
      Follower.Update(1000.0);
    }
    EXPECT_NEAR(Follower.Envelope(), 1000.0, 1e-6);
    // The smoothed envelope follows ten times slower, but gets there.
    EXPECT_NEAR(Follower.SmoothedEnvelope(), 1000.0, 1e-6);

    const int ReleaseSamples = (int)std::lround(Case.mReleaseMs * Case.mRate * 0.001);
    Samples = 0;
    while (Follower.Envelope() > 1000.0 * std::exp(-1.0))
    {
      Follower.Update(0.0);
      ++Samples;
    }
    EXPECT_NEAR(Samples, ReleaseSamples, 1) << Case.mRate;
  }
}

TEST(TEnvelopeFollowerTest, SmoothingLagsTheEnvelopeAndTheReleaseStopsAtItsFloor)
{
  TEnvelopeFollower Follower;
  Follower.Update(1.0);
  // From 0 a single update covers 1 - coefficient of the step, about 0.0224.
  EXPECT_NEAR(Follower.Envelope(), 1.0 - 0.9775794252591526, 1e-15);
  EXPECT_LT(Follower.SmoothedEnvelope(), Follower.Envelope());
  EXPECT_GT(Follower.SmoothedEnvelope(), 0.0);

  // Released towards silence the envelope stops at or below 0.00001 and
  // stays there, so it never becomes denormal; the smoothed value follows.
  for (int i = 0; i < 100000; ++i)
  {
    Follower.Update(0.0);
  }
  const double Floor = Follower.Envelope();
  EXPECT_LE(Floor, 0.00001);
  // A release step multiplies by about 0.9977, so the first value at or below 0.00001 is still
  // above 99 percent of it.
  EXPECT_GT(Floor, 0.00001 * 0.99);
  Follower.Update(0.0);
  // Exact equality: at the floor a further silent update must not change the envelope at all.
  EXPECT_EQ(Follower.Envelope(), Floor);
  EXPECT_NEAR(Follower.SmoothedEnvelope(), Floor, 1e-12);

  // A zero time follows at once.
  Follower.SetAttack(0.0, 44100.0);
  Follower.SetRelease(0.0, 44100.0);
  Follower.Update(5.0);
  EXPECT_EQ(Follower.Envelope(), 5.0);
  Follower.Update(1.0);
  EXPECT_EQ(Follower.Envelope(), 1.0);
}

TEST(TEnvelopeFollowerTest, ANonFiniteLevelCountsAsSilence)
{
  // One level that is not a number or infinite, then a steady level: the
  // follower settles on that level as after a silent sample.
  for (double Bad : { NAN, INFINITY, -INFINITY })
  {
    TEnvelopeFollower Follower;
    TEnvelopeFollower Silent;
    for (int i = 0; i < 100; ++i)
    {
      Follower.Update(0.8);
      Silent.Update(0.8);
    }
    // The twin gets a plain 0 in the same place. In a recursive follower a stored NaN would stay
    // for good, so the bad level must not reach the state.
    Follower.Update(Bad);
    Silent.Update(0.0);
    EXPECT_EQ(Follower.Envelope(), Silent.Envelope()) << Bad;
    EXPECT_EQ(Follower.SmoothedEnvelope(), Silent.SmoothedEnvelope()) << Bad;
    // 20000 updates are about 45 default smoothing times, enough to forget the earlier 0.8.
    for (int i = 0; i < 20000; ++i)
    {
      Follower.Update(0.5);
    }
    EXPECT_NEAR(Follower.Envelope(), 0.5, 1e-6) << Bad;
    EXPECT_NEAR(Follower.SmoothedEnvelope(), 0.5, 1e-3) << Bad;
  }
}

TEST(TEnvelopeFollowerTest, ClearEnvelopeKeepsTheTimes)
{
  TEnvelopeFollower Played;
  TEnvelopeFollower New;
  for (TEnvelopeFollower* pFollower : { &Played, &New })
  {
    pFollower->SetAttack(2.5, 48000.0);
    pFollower->SetRelease(25.0, 48000.0);
  }
  for (int i = 0; i < 1000; ++i)
  {
    Played.Update(0.9);
  }
  // Makes sure there is something to clear; otherwise the checks below would prove nothing.
  ASSERT_GT(Played.SmoothedEnvelope(), 0.1);

  Played.ClearEnvelope();
  EXPECT_EQ(Played.Envelope(), 0.0);
  EXPECT_EQ(Played.SmoothedEnvelope(), 0.0);
  EXPECT_EQ(Played.AttackCoefficient(), New.AttackCoefficient());
  EXPECT_EQ(Played.SmoothingCoefficient(), New.SmoothingCoefficient());
  EXPECT_EQ(Played.ReleaseCoefficient(), New.ReleaseCoefficient());
  // The levels rise, hold, drop and rise again, and exact equality after each shows that no state
  // of the played follower survived.
  for (double Level : { 0.5, 0.5, 0.0, 0.2 })
  {
    Played.Update(Level);
    New.Update(Level);
    EXPECT_EQ(Played.SmoothedEnvelope(), New.SmoothedEnvelope());
  }
}
