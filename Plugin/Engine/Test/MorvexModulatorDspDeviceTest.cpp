/*
 * Renders simple inputs through the modulator device and compares the result with formulas
 * computed here. The model's parameters are set first, MakeDevice then builds the device and
 * starts it on those values, and Render replaces the input vectors with the output. Probe gives a
 * view of the device's inner state, from which the reference sines take their frequency. Where the
 * frequency itself is modulated, sign changes in the output serve as the measure.
 */
#include "Plugin/Engine/Source/MorvexModulatorDspDevice.h"

#include "Plugin/Engine/Test/DspDeviceTestFixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

namespace
{
  class TMorvexModulatorDspDeviceTest
    : public TDspDeviceTestFixture<TMorvexModulatorDevice, TMorvexModulatorDspDevice>
  {
  protected:
    void SetParameters(float Frequency, float Depth, float Osc, float FMDepth, float Spread)
    {
      // The frequency is given as displayed, in Hz, the rest as plain parameter values, where 0.5
      // means no modulation for FMDepth and no shift for Spread.
      mpModel->FrequencyParameter()->SetDisplayValue(Frequency);
      mpModel->DepthParameter()->SetValue(Depth);
      mpModel->OscVolumeParameter()->SetValue(Osc);
      mpModel->FMDepthParameter()->SetValue(FMDepth);
      mpModel->SpreadParameter()->SetValue(Spread);
    }

    void MakeDevice(int Rate = 44100)
    {
      mpDevice = new TMorvexModulatorDspDevice(mpModel, nullptr);
      mpDevice->SetSampleRate(Rate);
      // Start takes the parameters at once, without a glide, so they must be set before MakeDevice
      // is called.
      mpDevice->Start();
    }

    void Render(std::vector<float>& Left, std::vector<float>& Right)
    {
      ProcessInPlace(Left, Right, 256);
    }

    static int SZeroCrossings(const std::vector<float>& Signal, int First)
    {
      int Count = 0;
      for (int i = First + 1; i < (int)Signal.size(); ++i)
      {
        // Zero counts as positive, so -1, 0, 1 is one crossing and not two. A sine gives two per
        // cycle.
        Count += ((Signal[i - 1] < 0.0f) != (Signal[i] < 0.0f)) ? 1 : 0;
      }
      return Count;
    }
  };
}

// -------------------------------------------------------------------------------------------------

TEST_F(TMorvexModulatorDspDeviceTest, FullDepthMultipliesByASineStartingAtItsPeak)
{
  const int Rates[] = { 44100, 48000, 96000 };
  for (int Rate : Rates)
  {
    SetParameters(441.0f, 1.0f, 0.0f, 0.5f, 0.5f);
    MakeDevice(Rate);
    // The setting may be off by up to 0.01 Hz, which after one second is 0.06 radians of phase,
    // far beyond the tolerance below; the reference therefore uses the ramp's own value.
    const double Frequency = Probe().Frequency().Current();
    ASSERT_NEAR(Frequency, 441.0, 0.01);
    ASSERT_DOUBLE_EQ(Probe().Phase(), std::numbers::pi / 2.0);

    const int Frames = Rate;
    std::vector<float> Left(Frames, 1000.0f), Right(Frames, -500.0f);
    Render(Left, Right);
    for (int i = 0; i < Frames; ++i)
    {
      const double Sine = std::cos(2.0 * std::numbers::pi * Frequency * (double)i / (double)Rate);
      ASSERT_NEAR(Left[i], 1000.0 * Sine, 1e-3 * 1000.0) << Rate << " " << i;
      ASSERT_NEAR(Right[i], -500.0 * Sine, 1e-3 * 500.0) << Rate << " " << i;
    }
  }
}

TEST_F(TMorvexModulatorDspDeviceTest, DepthAndOscillatorVolumeMix)
{
  struct TCase
  {
    float mDepth;
    float mOsc;
    float mInput;
    // output = Input * (1 - Depth + Depth * sine) + Osc * 32767 * sine
  };
  const TCase Cases[] = {
    { 0.0f, 0.0f, 1234.0f },   // passes unchanged
    { 0.0f, 1.0f, 1234.0f },   // the input plus a full-scale sine
    { 0.0f, 1.0f, 0.0f },      // the oscillator alone
    { 0.5f, 0.0f, 1000.0f },
    { 0.5f, 0.25f, -1000.0f },
  };

  for (const TCase& Case : Cases)
  {
    SetParameters(1000.0f, Case.mDepth, Case.mOsc, 0.5f, 0.5f);
    MakeDevice();
    const double Frequency = Probe().Frequency().Current();

    const int Frames = 4410;
    std::vector<float> Left(Frames, Case.mInput), Right(Frames, Case.mInput);
    Render(Left, Right);
    for (int i = 0; i < Frames; ++i)
    {
      const double Sine = std::cos(2.0 * std::numbers::pi * Frequency * (double)i / 44100.0);
      // For depth 0.5, oscillator 0.25 and input -1000: at sine 1 this is -1000 + 8191.75 =
      // 7191.75, at sine -1 the input part cancels and -8191.75 is left.
      const double Expected = Case.mInput * (1.0 - Case.mDepth + Case.mDepth * Sine) +
        Case.mOsc * 32767.0 * Sine;
      ASSERT_NEAR(Left[i], Expected, 0.05) << Case.mDepth << " " << Case.mOsc << " " << i;
      ASSERT_EQ(Left[i], Right[i]);
    }
    // With both at 0 the device must not change the signal at all, so the tolerance above is not
    // enough.
    if (Case.mDepth == 0.0f && Case.mOsc == 0.0f)
    {
      for (int i = 0; i < Frames; ++i)
      {
        ASSERT_EQ(Left[i], Case.mInput) << i;
      }
    }
  }
}

TEST_F(TMorvexModulatorDspDeviceTest, SpreadShiftsTheChannelsApart)
{
  struct TCase { float mSpread; double mDifference; };
  const TCase Cases[] = {
    { 1.0f, std::numbers::pi },          // +180 degrees: opposite phase
    { 0.0f, -std::numbers::pi },         // -180 degrees: opposite too
    { 0.75f, std::numbers::pi / 2.0 },   // +90 degrees
    { 0.5f, 0.0 },
  };

  for (const TCase& Case : Cases)
  {
    // The oscillator alone shows each channel's sine.
    SetParameters(500.0f, 0.0f, 1.0f, 0.5f, Case.mSpread);
    MakeDevice();
    const double Frequency = Probe().Frequency().Current();

    const int Frames = 2000;
    std::vector<float> Left(Frames, 0.0f), Right(Frames, 0.0f);
    Render(Left, Right);
    for (int i = 0; i < Frames; ++i)
    {
      // The difference is (Spread - 0.5) * 2 pi, and each channel takes half of it with opposite
      // sign: spread 0.75 puts the left 45 degrees behind and the right 45 degrees ahead.
      const double Phase = 2.0 * std::numbers::pi * Frequency * (double)i / 44100.0 + std::numbers::pi / 2.0;
      ASSERT_NEAR(Left[i], 32767.0 * std::sin(Phase - Case.mDifference / 2.0), 0.05)
        << Case.mSpread << " " << i;
      ASSERT_NEAR(Right[i], 32767.0 * std::sin(Phase + Case.mDifference / 2.0), 0.05)
        << Case.mSpread << " " << i;
    }
  }
}

TEST_F(TMorvexModulatorDspDeviceTest, InputLevelModulatesTheFrequencyWithinItsClamps)
{
  struct TCase { float mFrequency; float mFMDepth; double mModulated; };
  // The shift at full level is (FMDepth - 0.5) * 10000 Hz: 0.75 gives 440 + 2500 = 2940. The
  // result is held between 1 and 5000 Hz.
  const TCase Cases[] = {
    { 440.0f, 0.5f, 440.0 },     // centred: no modulation
    { 440.0f, 0.6f, 1440.0 },    // +1000 Hz at full level
    { 440.0f, 0.75f, 2940.0 },
    { 440.0f, 1.0f, 5000.0 },    // 5440 Hz clamped
    { 440.0f, 0.0f, 1.0 },       // -4560 Hz clamped to 1 Hz
  };

  for (const TCase& Case : Cases)
  {
    // Full depth without the oscillator turns the constant input into a bare sine, whose zero
    // crossings then show its frequency.
    SetParameters(Case.mFrequency, 1.0f, 0.0f, Case.mFMDepth, 0.5f);
    MakeDevice();
    const double Frequency = Probe().Frequency().Current();

    // A full-scale input: the follower's level is 1. The smoothing stage
    // settles with a time constant of ten attack times.
    const int Settle = 22050;
    const int Frames = Settle + 44100;
    // The channels have opposite signs, so a level taken from their plain sum would be 0 instead
    // of 1.
    std::vector<float> Left(Frames, 32767.0f), Right(Frames, -32767.0f);
    Render(Left, Right);
    EXPECT_NEAR(Probe().FollowerSmoothedEnvelope(), 1.0, 1e-6);

    const double Expected = (Case.mModulated == 440.0) ? Frequency :
      std::min(5000.0, std::max(1.0, Case.mModulated - 440.0 + Frequency));
    // The counted part lasts one second, so 1440 Hz means about 2880 crossings.
    EXPECT_NEAR(SZeroCrossings(Left, Settle), 2.0 * Expected, 2.5)
      << Case.mFrequency << " " << Case.mFMDepth;
  }
}

TEST_F(TMorvexModulatorDspDeviceTest, RetriggerRestartsThePhaseAndSnapsTheRamps)
{
  SetParameters(440.0f, 1.0f, 0.0f, 0.5f, 0.5f);
  MakeDevice();
  std::vector<float> Left(1000, 1000.0f), Right(1000, 1000.0f);
  Render(Left, Right);
  // Makes sure the phase has moved, or the check after the retrigger would prove nothing.
  ASSERT_NE(Probe().Phase(), std::numbers::pi / 2.0);

  // New values glide while running...
  SetParameters(2000.0f, 0.5f, 0.5f, 0.7f, 0.9f);
  // This hands the new values to the ramps as targets; 100 samples are too few for the frequency
  // to arrive.
  mpDevice->ApplySceneParameters();
  std::vector<float> ShortLeft(100, 1000.0f), ShortRight(100, 1000.0f);
  Render(ShortLeft, ShortRight);
  EXPECT_NE(Probe().Frequency().Current(), Probe().Frequency().Target());

  // ...and a retrigger takes them at once.
  mpDevice->Start();
  EXPECT_DOUBLE_EQ(Probe().Phase(), std::numbers::pi / 2.0);
  EXPECT_EQ(Probe().Frequency().Current(), Probe().Frequency().Target());
  EXPECT_EQ(Probe().Depth().Current(), 0.5f);
  EXPECT_EQ(Probe().OscVolume().Current(), 0.5f);
  EXPECT_EQ(Probe().FMDepth().Current(), Probe().FMDepth().Target());
  EXPECT_EQ(Probe().Spread().Current(), Probe().Spread().Target());
}

TEST_F(TMorvexModulatorDspDeviceTest, FollowerTimesFollowTheParametersAndRate)
{
  mpModel->FMAttackParameter()->SetDisplayValue(10.0f);
  mpModel->FMReleaseParameter()->SetDisplayValue(100.0f);
  MakeDevice();
  EXPECT_NEAR(Probe().Attack(), 10.0, 1e-4);
  EXPECT_NEAR(Probe().Release(), 100.0, 1e-4);
  // The coefficient is exp(-1 / samples): 10 ms at 44100 Hz are 441 samples.
  EXPECT_NEAR(Probe().Follower().AttackCoefficient(), std::exp(-1.0 / 441.0), 1e-6);
  EXPECT_NEAR(Probe().Follower().ReleaseCoefficient(), std::exp(-1.0 / 4410.0), 1e-7);

  // No restart follows: the new rate alone must bring new coefficients, with twice as many samples
  // for the same times.
  mpDevice->SetSampleRate(88200);
  EXPECT_NEAR(Probe().Follower().AttackCoefficient(), std::exp(-1.0 / 882.0), 1e-6);
  EXPECT_NEAR(Probe().Follower().ReleaseCoefficient(), std::exp(-1.0 / 8820.0), 1e-7);
}

TEST_F(TMorvexModulatorDspDeviceTest, ExtremeSettingsStayFiniteAtEveryRate)
{
  const int Rates[] = { 44100, 48000, 96000, 192000 };
  for (int Rate : Rates)
  {
    for (float Extreme : { 0.0f, 1.0f })
    {
      mpModel->FrequencyParameter()->SetValue(Extreme);
      mpModel->DepthParameter()->SetValue(Extreme);
      mpModel->OscVolumeParameter()->SetValue(1.0f);
      mpModel->FMDepthParameter()->SetValue(Extreme);
      mpModel->FMAttackParameter()->SetValue(Extreme);
      // Release runs against attack, so one end of the attack range meets the opposite end of the
      // release range.
      mpModel->FMReleaseParameter()->SetValue(1.0f - Extreme);
      mpModel->SpreadParameter()->SetValue(Extreme);
      MakeDevice(Rate);

      const int Frames = Rate / 4;
      std::vector<float> Left(Frames), Right(Frames);
      for (int i = 0; i < Frames; ++i)
      {
        Left[i] = (i % 100 < 50) ? 65536.0f : -65536.0f;
        Right[i] = 0.0f;
      }
      Render(Left, Right);
      for (int i = 0; i < Frames; ++i)
      {
        ASSERT_TRUE(std::isfinite(Left[i]) && std::isfinite(Right[i])) << Rate << " " << i;
      }
    }
  }
}

TEST_F(TMorvexModulatorDspDeviceTest, NonFiniteInputLeavesTheFollowerFinite)
{
  // The input level drives the frequency: a NaN or infinity kept in the
  // follower would hold the frequency at its floor for good.
  for (float Bad : { NAN, INFINITY, -INFINITY })
  {
    SetParameters(200.0f, 1.0f, 0.0f, 1.0f, 0.5f);
    MakeDevice();
    std::vector<float> Left(256, 8000.0f), Right(256, -8000.0f);
    Left[10] = Bad;
    Right[200] = Bad;
    Render(Left, Right);
    // Nothing is asked of the first block's output; the second block, without bad samples, shows
    // what the follower has kept.
    std::vector<float> CleanLeft(256, 8000.0f), CleanRight(256, -8000.0f);
    Render(CleanLeft, CleanRight);
    EXPECT_TRUE(std::isfinite(Probe().FollowerEnvelope())) << Bad;
    EXPECT_TRUE(std::isfinite(Probe().FollowerSmoothedEnvelope())) << Bad;
    // The regular level is 8000 / 32767, about 0.24, so a value above 0.1 shows that the follower
    // still tracks the input and is not stuck at 0.
    EXPECT_GT(Probe().FollowerEnvelope(), 0.1) << Bad;
  }
}
