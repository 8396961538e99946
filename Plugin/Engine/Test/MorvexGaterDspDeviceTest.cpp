#include "Plugin/Engine/Source/MorvexGaterDspDevice.h"

#include "Plugin/Engine/Test/DspDeviceTestFixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace
{
  const float kLevel = 1000.0f;

  class TMorvexGaterDspDeviceTest
    : public TDspDeviceTestFixture<TMorvexGaterDevice, TMorvexGaterDspDevice>
  {
  protected:
    void SetParameters(int Mode, float Division, float Smoothing, int Steps)
    {
      mpModel->ModeParameter()->SetDisplayValue((float)Mode);
      mpModel->StepTimeParameter()->SetDisplayValue(Division);
      mpModel->SmoothingParameter()->SetValue(Smoothing);
      mpModel->NumVolumeStepsParameter()->SetDisplayValue((float)Steps);
    }

    // Step i plays the gain (i + 1) / 16.
    void SetRisingSteps()
    {
      for (int i = 0; i < TMorvexGaterDevice::kNumberOfVolumeSteps; ++i)
      {
        mpModel->SetVolumeStep(i, (float)(i + 1) / 16.0f);
      }
    }

    void MakeDevice(int Rate = 44100, float Tempo = 120.0f)
    {
      mpDevice = new TMorvexGaterDspDevice(mpModel, nullptr);
      mpDevice->SetSampleRate(Rate);
      mpDevice->SetTempo(Tempo);
      mpDevice->Start();
    }

    // The gains of Frames samples of a constant input, in blocks of 256.
    std::vector<float> RenderGains(int Frames)
    {
      std::vector<float> Left(Frames, kLevel), Right(Frames, -kLevel);
      ProcessInPlace(Left, Right, 256);
      for (int i = 0; i < Frames; ++i)
      {
        EXPECT_FLOAT_EQ(Right[i], -Left[i]);
        Left[i] /= kLevel;
      }
      return Left;
    }
  };
}

// -------------------------------------------------------------------------------------------------

TEST_F(TMorvexGaterDspDeviceTest, StepAndFadeLengths)
{
  struct TCase
  {
    int mRate;
    float mTempo;
    int mMode;
    float mDivision;
    float mSmoothing;
    int mStepLength;
    int mFadeLength;
  };
  const TCase Cases[] = {
    { 44100, 120.0f, TMorvexDevice::kTimeModeEven, 16.0f, 0.05f, 5512, 276 },
    { 44100, 120.0f, TMorvexDevice::kTimeModeEven, 16.0f, 0.0f, 5512, 44 },
    { 44100, 120.0f, TMorvexDevice::kTimeModeEven, 16.0f, 1.0f, 5512, 5512 },
    { 44100, 120.0f, TMorvexDevice::kTimeModeTriplet, 8.0f, 0.05f, 7350, 368 },
    { 44100, 120.0f, TMorvexDevice::kTimeModeDotted, 8.0f, 0.05f, 16537, 827 },
    // Shorter than a millisecond: the minimum.
    { 44100, 999.0f, TMorvexDevice::kTimeModeTriplet, 256.0f, 0.05f, 44, 44 },
    { 48000, 120.0f, TMorvexDevice::kTimeModeEven, 16.0f, 0.0f, 6000, 48 },
    { 96000, 120.0f, TMorvexDevice::kTimeModeEven, 16.0f, 0.05f, 12000, 600 },
    { 192000, 999.0f, TMorvexDevice::kTimeModeTriplet, 256.0f, 0.0f, 192, 192 },
  };

  for (const TCase& Case : Cases)
  {
    SetParameters(Case.mMode, Case.mDivision, Case.mSmoothing, 8);
    MakeDevice(Case.mRate, Case.mTempo);
    RenderGains(1);
    EXPECT_EQ(Probe().StepLength(), Case.mStepLength) << Case.mRate << " " << Case.mDivision;
    EXPECT_EQ(Probe().FadeLength(), Case.mFadeLength) << Case.mRate << " " << Case.mDivision;
  }
}

TEST_F(TMorvexGaterDspDeviceTest, FadeCurveAndMinimumFollowTheRate)
{
  struct TCase { int mRate; int mPoints; int mMinimum; };
  const TCase Cases[] = {
    { 44100, 128, 44 },
    { 48000, 256, 48 },
    { 96000, 512, 96 },
    { 192000, 1024, 192 },
  };
  MakeDevice();
  for (const TCase& Case : Cases)
  {
    mpDevice->SetSampleRate(Case.mRate);
    EXPECT_EQ(Probe().FadeCurve()->NumberOfPoints(), Case.mPoints) << Case.mRate;
    EXPECT_EQ(Probe().MinimumLength(), Case.mMinimum) << Case.mRate;
  }
}

TEST_F(TMorvexGaterDspDeviceTest, StepsSwitchOnExactSamples)
{
  // 120 bpm at 44100 Hz, sixteenths: a new step every 5512 samples, each
  // switch crossfaded over 44 samples.
  SetParameters(TMorvexDevice::kTimeModeEven, 16.0f, 0.0f, 16);
  SetRisingSteps();
  MakeDevice();

  const int StepLength = 5512;
  const int Fade = 44;
  const std::vector<float> Gains = RenderGains(StepLength * 17 + 100);

  for (int Step = 0; Step < 17; ++Step)
  {
    const int First = Step * StepLength;
    const float Gain = (float)(Step % 16 + 1) / 16.0f;
    const float Previous = (Step == 0) ? Gain : (float)((Step - 1) % 16 + 1) / 16.0f;

    // The switch sample still plays the old gain (the curve starts at 0),
    // the next one has moved towards the new one.
    EXPECT_FLOAT_EQ(Gains[First], Previous) << Step;
    if (Step > 0)
    {
      EXPECT_FLOAT_EQ(Gains[First - 1], Previous) << Step;
      EXPECT_NE(Gains[First + 1], Previous) << Step;
    }
    // From the end of the fade to the end of the step: the new gain.
    for (int i = First + Fade; i < First + StepLength && i < (int)Gains.size(); ++i)
    {
      ASSERT_FLOAT_EQ(Gains[i], Gain) << Step << " " << i;
    }
    // The fade moves monotonically from the old to the new gain.
    for (int i = First + 1; i < First + Fade; ++i)
    {
      const bool Rising = Gain > Previous;
      if (Step > 0)
      {
        ASSERT_TRUE(Rising ? Gains[i] >= Gains[i - 1] : Gains[i] <= Gains[i - 1]) << i;
      }
    }
  }
}

TEST_F(TMorvexGaterDspDeviceTest, ThreeStepsCycle)
{
  SetParameters(TMorvexDevice::kTimeModeEven, 16.0f, 0.0f, 3);
  mpModel->SetVolumeStep(0, 1.0f);
  mpModel->SetVolumeStep(1, 0.0f);
  mpModel->SetVolumeStep(2, 0.5f);
  MakeDevice();

  const std::vector<float> Gains = RenderGains(5512 * 9);
  const float Expected[] = { 1.0f, 0.0f, 0.5f };
  for (int Step = 0; Step < 9; ++Step)
  {
    EXPECT_FLOAT_EQ(Gains[Step * 5512 + 2756], Expected[Step % 3]) << Step;
  }
}

TEST_F(TMorvexGaterDspDeviceTest, HeldGaterRepeatsItsPatternEveryCycle)
{
  // A held Gater runs for as long as the host plays: the pattern must go on
  // unchanged cycle after cycle.
  SetParameters(TMorvexDevice::kTimeModeEven, 16.0f, 0.05f, 16);
  SetRisingSteps();
  MakeDevice(44100, 999.0f);
  const int StepLength = 662;
  const int Cycle = StepLength * 16;

  const std::vector<float> First = RenderGains(Cycle);
  ASSERT_EQ(Probe().StepLength(), StepLength);
  for (int Round = 0; Round < 200; ++Round)
  {
    const std::vector<float> Again = RenderGains(Cycle);
    ASSERT_EQ(Probe().SampleCounter(), (int64_t)Cycle * (Round + 2));
    ASSERT_GE(Probe().CurrentStep(), 0);
    ASSERT_LT(Probe().CurrentStep(), 16);
    // The first cycle fades in from the start's gain; the others repeat.
    for (int i = StepLength; i < Cycle; ++i)
    {
      ASSERT_EQ(Again[i], First[i]) << Round << " " << i;
    }
  }
}

TEST_F(TMorvexGaterDspDeviceTest, TempoChangeTakesTheStepOfTheWholeCount)
{
  // Three cycles of 16 steps of 5512 samples and 11124 samples more at 120
  // BPM; at 150 BPM a step lasts 4410 samples, and the count since the start
  // (275700) lies in step 62 = 3 cycles and step 14.
  SetParameters(TMorvexDevice::kTimeModeEven, 16.0f, 0.0f, 16);
  SetRisingSteps();
  MakeDevice();
  RenderGains(3 * 16 * 5512 + 11124);
  ASSERT_EQ(Probe().CurrentStep(), 2);

  mpDevice->SetTempo(150.0f);
  const std::vector<float> Gains = RenderGains(200);
  EXPECT_EQ(Probe().StepLength(), 4410);
  EXPECT_EQ(Probe().CurrentStep(), 14);
  EXPECT_FLOAT_EQ(Gains.back(), 15.0f / 16.0f);
}

TEST_F(TMorvexGaterDspDeviceTest, RetriggerRestartsAtStepZeroWithACrossfade)
{
  SetParameters(TMorvexDevice::kTimeModeEven, 16.0f, 0.0f, 16);
  SetRisingSteps();
  MakeDevice();

  // Into step 3.
  RenderGains(3 * 5512 + 1000);
  ASSERT_EQ(Probe().CurrentStep(), 3);
  mpDevice->Start();
  ASSERT_EQ(Probe().SampleCounter(), 0);

  const std::vector<float> Gains = RenderGains(5512);
  EXPECT_FLOAT_EQ(Gains[0], 4.0f / 16.0f);
  EXPECT_LT(Gains[1], 4.0f / 16.0f);
  EXPECT_FLOAT_EQ(Gains[44], 1.0f / 16.0f);
  EXPECT_FLOAT_EQ(Gains.back(), 1.0f / 16.0f);
  EXPECT_EQ(Probe().CurrentStep(), 0);
}

TEST_F(TMorvexGaterDspDeviceTest, TempoActsAtOnceDivisionAtTheNextSwitch)
{
  SetParameters(TMorvexDevice::kTimeModeEven, 16.0f, 0.0f, 16);
  SetRisingSteps();

  // Twice the tempo during step 0: the next step begins after 2756
  // samples instead of 5512.
  MakeDevice();
  std::vector<float> Gains = RenderGains(1000);
  mpDevice->SetTempo(240.0f);
  Gains = RenderGains(3000);
  EXPECT_FLOAT_EQ(Gains[2756 - 1000], 1.0f / 16.0f);
  EXPECT_NE(Gains[2756 - 1000 + 1], 1.0f / 16.0f);
  EXPECT_FLOAT_EQ(Gains.back(), 2.0f / 16.0f);

  // Half the division during step 0: step 0 still lasts 5512 samples; the
  // new length is taken at that switch.
  MakeDevice();
  RenderGains(1000);
  mpModel->StepTimeParameter()->SetDisplayValue(32.0f);
  mpDevice->ApplySceneParameters();
  Gains = RenderGains(4512);
  EXPECT_EQ(Probe().StepLength(), 5512);
  EXPECT_FLOAT_EQ(Gains[2756 - 1000 + 1], 1.0f / 16.0f);
  EXPECT_FLOAT_EQ(Gains[5511 - 1000], 1.0f / 16.0f);
  Gains = RenderGains(2);
  EXPECT_EQ(Probe().StepLength(), 2756);
  EXPECT_EQ(Probe().CurrentStep(), 1);
  EXPECT_GT(Gains[1], 1.0f / 16.0f);
}

TEST_F(TMorvexGaterDspDeviceTest, ExtremeSettingsStayFiniteAtEveryRate)
{
  const int Rates[] = { 44100, 48000, 96000, 192000 };
  for (int Rate : Rates)
  {
    for (float Extreme : { 0.0f, 1.0f })
    {
      mpModel->ModeParameter()->SetValue(Extreme);
      mpModel->StepTimeParameter()->SetValue(Extreme);
      mpModel->SmoothingParameter()->SetValue(Extreme);
      mpModel->NumVolumeStepsParameter()->SetValue(Extreme);
      MakeDevice(Rate, Extreme > 0.5f ? 999.0f : 20.0f);
      const std::vector<float> Gains = RenderGains(Rate);
      for (size_t i = 0; i < Gains.size(); ++i)
      {
        ASSERT_TRUE(std::isfinite(Gains[i])) << Rate << " " << i;
        ASSERT_GE(Gains[i], 0.0f);
        ASSERT_LE(Gains[i], 1.0f);
      }
      EXPECT_EQ(Probe().SampleCounter(), Rate);
      EXPECT_GE(Probe().CurrentStep(), 0);
      EXPECT_LT(Probe().CurrentStep(), Probe().NumberOfSteps());
    }
  }
}
