/*
 * Drives a four-mode resonant ladder filter and compares it with formulas, measured sine gains and
 * bounds on its output. SetParameters turns mode, cutoff, sample rate and resonance into the
 * coefficients P, K and R; ProcessBlock and ProcessSample then overwrite the samples in place.
 * Until a known mode is set, samples pass through unchanged, so the order of these calls matters.
 * The filter carries its stage state from one call to the next, which is why gain measurements
 * start from a new filter, while the recovery test keeps one filter across several blocks.
 */
#include "Framework/Audio/Source/DenormalGuard.h"
#include "Framework/Audio/Source/LadderFilter.h"
#include "Framework/Audio/Test/AudioTestSignals.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <random>
#include <vector>

using namespace AudioTestSignals;

namespace
{
  const double kRate = 44100.0;

  // Measures on a fresh filter per call, so no ringing from an earlier frequency or mode leaks
  // into the result. The null second pointer runs the left channel alone.
  double SLadderGain(int Mode, double Cutoff, double Resonance, double Frequency,
    double Amplitude = 1000.0)
  {
    TLadderFilter Filter;
    Filter.SetParameters(Mode, Cutoff, kRate, Resonance);
    return SMeasureGain([&](std::vector<float>& Signal)
    {
      Filter.ProcessBlock(Signal.data(), nullptr, (int)Signal.size());
    }, Frequency, kRate, Amplitude);
  }

  // For 1000 Hz, F = 1840 / 44100 = 0.0417 and P = 0.0417 * 0.8 * 0.9583 + 0.0417 = 0.0737. The
  // 0.8f is widened from float on purpose: a double 0.8 differs by about 1e-8, far more than
  // EXPECT_DOUBLE_EQ tolerates.
  double SExpectedP(double Cutoff)
  {
    const double F = 1.84 * Cutoff / kRate;
    return F * (double)0.8f * (1.0 - F) + F;
  }
}

TEST(TLadderFilterTest, CoefficientsFollowTheClampedCutoff)
{
  TLadderFilter Filter;
  EXPECT_EQ(Filter.Mode(), -1);

  Filter.SetParameters(0, 1000.0, kRate, 0.5);
  const double F = 1.84 * 1000.0 / kRate;
  EXPECT_DOUBLE_EQ(Filter.P(), SExpectedP(1000.0));
  EXPECT_DOUBLE_EQ(Filter.K(), 2.0 * Filter.P() - 1.0);
  // With F = 0.0417 the exponent is 0.9183 * 1.258 = 1.155, so R is about 3.175 * 0.5 = 1.587. R
  // is proportional to the resonance and is 0 when that is 0.
  EXPECT_DOUBLE_EQ(Filter.R(), std::exp((1.0 - F) * (1.0 - F) * 1.258) * 0.5);

  // 30000 Hz at 44100 Hz uses 21995.01 Hz; below 20 Hz uses 20 Hz.
  const struct { double mCutoff; double mUsed; } kCases[] = {
    { 30000.0, 44100.0 * 0.49875311720698257 }, { 1e9, 44100.0 * 0.49875311720698257 },
    { 5.0, 20.0 }, { -300.0, 20.0 }, { 20.0, 20.0 }, { 15000.0, 15000.0 }
  };
  for (const auto& Case : kCases)
  {
    Filter.SetParameters(0, Case.mCutoff, kRate, 0.0);
    EXPECT_DOUBLE_EQ(Filter.P(), SExpectedP(Case.mUsed)) << Case.mCutoff;
    // Cutoff() is therefore not the frequency in effect: after 1e9 it returns 1e9 while P belongs
    // to 21995.01 Hz.
    EXPECT_DOUBLE_EQ(Filter.Cutoff(), Case.mCutoff) << "the argument is cached as given";
  }
  EXPECT_NEAR(44100.0 * 0.49875311720698257, 21995.01, 0.005);

  // Reset drops the parameters too, not just the signal state, so SetParameters has to be called
  // again before the filter does anything.
  Filter.Reset();
  EXPECT_EQ(Filter.Mode(), -1);
  EXPECT_EQ(Filter.P(), 0.0);
  EXPECT_EQ(Filter.Cutoff(), 0.0);
}

TEST(TLadderFilterTest, LowPassPassesLowAndCutsHighFrequencies)
{
  // Unity at low frequencies with any resonance (the output makes up for
  // the feedback), four poles above the cutoff.
  for (double Resonance : { 0.0, 0.5 })
  {
    EXPECT_NEAR(SLadderGain(0, 5000.0, Resonance, 50.0), 1.0, 0.01) << Resonance;
  }

  const double AtCutoff = SLadderGain(0, 1000.0, 0.0, 1000.0);
  const double Octave2 = SLadderGain(0, 1000.0, 0.0, 4000.0);
  const double Octave4 = SLadderGain(0, 1000.0, 0.0, 16000.0);
  EXPECT_LT(AtCutoff, 1.0);
  // Four ideal one-pole stages at -3 dB each would give 0.7071^4 = 0.25, or -12 dB, at the cutoff.
  EXPECT_GT(AtCutoff, 0.25);
  EXPECT_LT(SDecibels(Octave2), -30.0);
  EXPECT_LT(SDecibels(Octave4), -70.0);
  // At least the four poles' 24 dB per octave between two and four octaves
  // above (more towards Nyquist, where the stages have their zeros).
  EXPECT_GT(SDecibels(Octave2) - SDecibels(Octave4), 48.0);

  // Resonance raises a peak near the cutoff.
  EXPECT_GT(SDecibels(SLadderGain(0, 1000.0, 0.9, 1000.0)), SDecibels(AtCutoff) + 6.0);
}

TEST(TLadderFilterTest, BandModesAndTheirComplement)
{
  // Mode 2: a band-pass around the cutoff.
  const double Band = SLadderGain(2, 2000.0, 0.3, 2000.0);
  // Compares levels relative to the centre, because the gain at the centre itself is not fixed at
  // 1. 20 dB is a factor of ten in amplitude.
  EXPECT_GT(SDecibels(Band) - SDecibels(SLadderGain(2, 2000.0, 0.3, 60.0)), 20.0);
  EXPECT_GT(SDecibels(Band) - SDecibels(SLadderGain(2, 2000.0, 0.3, 18000.0)), 20.0);

  // Mode 1: nothing at low frequencies, the input far above the cutoff.
  EXPECT_LT(SDecibels(SLadderGain(1, 4000.0, 0.0, 30.0)), -20.0);
  EXPECT_NEAR(SLadderGain(1, 200.0, 0.0, 15000.0), 1.0, 0.02);

  // Mode 3 is the input minus mode 2, sample for sample.
  TLadderFilter Band2, Reject3;
  Band2.SetParameters(2, 2000.0, kRate, 0.3);
  Reject3.SetParameters(3, 2000.0, kRate, 0.3);
  std::vector<float> Input = SSine(1234.5, kRate, 20000.0, 4096);
  std::vector<float> A = Input, B = Input;
  Band2.ProcessBlock(A.data(), nullptr, 4096);
  Reject3.ProcessBlock(B.data(), nullptr, 4096);
  for (size_t i = 0; i < Input.size(); ++i)
  {
    // Floats near 20000 are about 0.002 apart, so 0.01 leaves room for a few rounding steps and no
    // real difference.
    ASSERT_NEAR(B[i], Input[i] - A[i], 0.01) << i;
  }
  EXPECT_NEAR(SLadderGain(3, 2000.0, 0.0, 60.0), 1.0, 0.01);
}

TEST(TLadderFilterTest, StaysBoundedAndFiniteAtAnyResonanceAndLevel)
{
  // The fixed seed repeats the same noise on every run, so a failing sample index can be
  // reproduced.
  std::mt19937 Random(1234);
  std::uniform_real_distribution<float> Noise(-1.0f, 1.0f);

  for (int Mode = 0; Mode < 4; ++Mode)
  {
    for (double Resonance : { 0.0, 0.7, 1.0, 2.0, 10.0 })
    {
      for (float Level : { 32768.0f, 1e7f })
      {
        TLadderFilter Filter;
        Filter.SetParameters(Mode, 800.0, kRate, Resonance);
        const double Limit = TLadderFilter::kStageLimit;
        for (int i = 0; i < 20000; ++i)
        {
          float Left = Level * Noise(Random);
          // The right channel gets a constant level and then silence, which covers build-up under
          // steady input and the release after it, while the left channel gets noise.
          float Right = (i < 10000) ? Level : 0.0f;
          Filter.ProcessSample(Left, Right);
          ASSERT_TRUE(std::isfinite(Left) && std::isfinite(Right))
            << "mode " << Mode << " resonance " << Resonance << " sample " << i;
          ASSERT_LE(std::fabs(Filter.LastStageOutput(0)), Limit);
          ASSERT_LE(std::fabs(Filter.LastStageOutput(1)), Limit);
          if (Mode == 0)
          {
            // The bound grows with R, since mode 0 makes up for the feedback in its output. The
            // last factor covers rounding to float, which adds at most about 6e-8 relative.
            ASSERT_LE(std::fabs(Left), Limit * (1.0 + Filter.R()) * 524288.0 * 1.0000001);
          }
        }
      }
    }
  }
}

TEST(TLadderFilterTest, RecoversFromNonFiniteSamples)
{
  // A NaN or an infinity in one block, block-wise and sample by sample:
  // the next block is finite again, whatever the mode and resonance.
  const float kNonFinite[] = { NAN, INFINITY, -INFINITY };
  for (int Mode = 0; Mode < 4; ++Mode)
  {
    for (double Resonance : { 0.0, 1.0 })
    {
      for (float Bad : kNonFinite)
      {
        for (bool PerSample : { false, true })
        {
          TLadderFilter Filter;
          Filter.SetParameters(Mode, 1200.0, kRate, Resonance);
          std::vector<float> Left(256), Right(256);
          for (int Block = 0; Block < 3; ++Block)
          {
            for (int i = 0; i < 256; ++i)
            {
              // Block * 256 + i keeps the sine continuous across blocks, so the bad samples are
              // the only disturbance.
              Left[(size_t)i] = (float)(8000.0 * std::sin(0.05 * (Block * 256 + i)));
              Right[(size_t)i] = -Left[(size_t)i];
            }
            if (Block == 1)
            {
              Left[100] = Bad;
              // Index 255 is the last sample of the block, so the right channel has no good
              // samples left to recover on before the next block starts.
              Right[255] = Bad;
            }
            if (PerSample)
            {
              for (int i = 0; i < 256; ++i)
              {
                Filter.ProcessSample(Left[(size_t)i], Right[(size_t)i]);
              }
            }
            else
            {
              Filter.ProcessBlock(Left.data(), Right.data(), 256);
            }
          }
          // Both vectors are refilled for each block, so they now hold the output of block 2, the
          // one after the bad samples.
          for (int i = 0; i < 256; ++i)
          {
            ASSERT_TRUE(std::isfinite(Left[(size_t)i]) && std::isfinite(Right[(size_t)i]))
              << "mode " << Mode << " resonance " << Resonance << " input " << Bad
              << (PerSample ? " per sample" : " per block") << " sample " << i;
          }
        }
      }
    }
  }
}

TEST(TLadderFilterTest, DecaysWithoutDenormalsUnderTheGuard)
{
  // The guard has to outlive the ProcessBlock call, as the tail decays through the subnormal range
  // (below about 1.2e-38) inside it.
  const TDenormalGuard Guard;
  TLadderFilter Filter;
  Filter.SetParameters(0, 300.0, kRate, 0.6);
  std::vector<float> Left(200000, 0.0f), Right(200000, 0.0f);
  // The two impulses lie more than ten decades apart, so the channels reach the smallest floats at
  // different times.
  Left[0] = 1e-6f;
  Right[0] = 32768.0f;
  Filter.ProcessBlock(Left.data(), Right.data(), (int)Left.size());
  for (size_t i = 0; i < Left.size(); ++i)
  {
    ASSERT_NE(std::fpclassify(Left[i]), FP_SUBNORMAL) << i;
    ASSERT_NE(std::fpclassify(Right[i]), FP_SUBNORMAL) << i;
  }
  EXPECT_EQ(Right.back(), 0.0f);
}

TEST(TLadderFilterTest, SampleAndBlockProcessingAgreeAndUnsetModesPassThrough)
{
  std::vector<float> Input = SSine(440.0, kRate, 30000.0, 1000);
  std::vector<float> Other = SSine(3000.0, kRate, 10000.0, 1000);

  TLadderFilter Block, Single;
  Block.SetParameters(1, 1500.0, kRate, 0.8);
  Single.SetParameters(1, 1500.0, kRate, 0.8);

  std::vector<float> BlockLeft = Input, BlockRight = Other;
  Block.ProcessBlock(BlockLeft.data(), BlockRight.data(), 1000);
  for (size_t i = 0; i < Input.size(); ++i)
  {
    float Left = Input[i], Right = Other[i];
    Single.ProcessSample(Left, Right);
    // Exact equality is intended: both entry points must do the same arithmetic in the same order.
    // Different signals left and right would also expose swapped channel state.
    ASSERT_EQ(Left, BlockLeft[i]) << i;
    ASSERT_EQ(Right, BlockRight[i]) << i;
  }

  // A filter whose mode was never set, or is unknown, leaves the samples.
  TLadderFilter Unset;
  std::vector<float> Copy = Input;
  Unset.ProcessBlock(Copy.data(), nullptr, 1000);
  EXPECT_EQ(Copy, Input);
  // Copy still equals Input here, so it can be reused to check the unknown mode.
  Unset.SetParameters(7, 1500.0, kRate, 0.8);
  Unset.ProcessBlock(Copy.data(), nullptr, 1000);
  EXPECT_EQ(Copy, Input);

  // Without a sample rate the stages stay silent instead of turning NaN.
  TLadderFilter NoRate;
  // Plain division by this rate would make F infinite, and F * 0.8 * (1 - F) + F would then be
  // infinity minus infinity, a NaN in P.
  NoRate.SetParameters(0, 1500.0, 0.0, 0.8);
  Copy = Input;
  NoRate.ProcessBlock(Copy.data(), nullptr, 1000);
  for (float Sample : Copy)
  {
    ASSERT_TRUE(std::isfinite(Sample));
  }
}
