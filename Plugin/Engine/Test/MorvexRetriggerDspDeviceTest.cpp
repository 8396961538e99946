#include "Plugin/Engine/Source/MorvexRetriggerDspDevice.h"

#include "Plugin/Engine/Test/DspDeviceTestFixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace
{
  // Every frame of the input has its own value: the output tells which
  // recorded frame is being played.
  float gRampInput(int Frame)
  {
    return (float)(Frame + 1);
  }

  class TMorvexRetriggerDspDeviceTest
    : public TDspDeviceTestFixture<TMorvexRetriggerDevice, TMorvexRetriggerDspDevice>
  {
  protected:
    void SetParameters(int Mode, float InitialSpeed, float FinalSpeed, float Transition,
      float Decay)
    {
      mpModel->TimeModeParameter()->SetDisplayValue((float)Mode);
      mpModel->InitialSpeedParameter()->SetDisplayValue(InitialSpeed);
      mpModel->FinalSpeedParameter()->SetDisplayValue(FinalSpeed);
      mpModel->TransitionParameter()->SetDisplayValue(Transition);
      mpModel->DecayParameter()->SetValue(Decay);
    }

    void MakeDevice(int Rate = 44100, float Tempo = 120.0f)
    {
      Restart();
      mpDevice->SetSampleRate(Rate);
      mpDevice->SetTempo(Tempo);
      mpDevice->Start();
      mInput.clear();
      mOutput.clear();
    }

    // Renders Frames more frames of the ramp (both channels, the right one
    // negated) in blocks of 256 and appends input and output.
    void Render(int Frames)
    {
      const int First = mFrame;
      RenderEffect(Frames, 256, gRampInput);
      for (int i = First; i < mFrame; ++i)
      {
        mInput.push_back(gRampInput(i));
        EXPECT_FLOAT_EQ(mRight[i], -mLeft[i]) << i;
        mOutput.push_back(mLeft[i]);
      }
    }

    // Renders frame by frame and records where slices start and how long
    // each is planned to be.
    void RenderSlices(int Frames, std::vector<int>& Starts, std::vector<int>& Lengths)
    {
      for (int i = 0; i < Frames; ++i)
      {
        const bool SliceStart = (Probe().Position() == 0);
        Render(1);
        if (SliceStart)
        {
          Starts.push_back(mFrame - 1);
          Lengths.push_back(Probe().SliceLength());
        }
      }
    }

    std::vector<float> mInput;
    std::vector<float> mOutput;
  };
}

// -------------------------------------------------------------------------------------------------

TEST_F(TMorvexRetriggerDspDeviceTest, BuffersFollowTheSampleRate)
{
  struct TCase { int mRate; int mCrossfade; int mRecord; };
  const TCase Cases[] = {
    { 44100, 44, 124031 },
    { 48000, 48, 135000 },
    { 96000, 96, 270000 },
    { 192000, 192, 540000 },
  };
  MakeDevice();
  for (const TCase& Case : Cases)
  {
    mpDevice->SetSampleRate(Case.mRate);
    EXPECT_EQ(Probe().CrossfadeLength(), Case.mCrossfade) << Case.mRate;
    EXPECT_EQ(Probe().SliceCrossfadeLength(), Case.mCrossfade) << Case.mRate;
    EXPECT_EQ(Probe().CrossfadeEnvelope()->NumberOfPoints(), Case.mCrossfade) << Case.mRate;
    EXPECT_EQ(Probe().SliceEnvelope()->NumberOfPoints(), Case.mCrossfade) << Case.mRate;
    EXPECT_EQ(Probe().RecordLength(), Case.mRecord) << Case.mRate;
  }
}

TEST_F(TMorvexRetriggerDspDeviceTest, EqualSpeedsRepeatTheFirstSliceFromItsStart)
{
  // 1/16 at 120 bpm: slices of trunc(88200 / 16) + 1 = 5513 samples.
  SetParameters(TMorvexDevice::kTimeModeEven, 16.0f, 16.0f, 4.0f, 0.0f);
  MakeDevice();
  ASSERT_EQ(Probe().InitialLength(), 5512);
  ASSERT_EQ(Probe().FinalLength(), 5512);

  const int Slice = 5513;
  const int Fade = 44;
  Render(6 * Slice);

  // The first slice passes the input through.
  for (int i = 0; i < Slice; ++i)
  {
    ASSERT_NEAR(mOutput[i], mInput[i], 1e-2) << i;
  }
  for (int k = 1; k < 6; ++k)
  {
    const int First = k * Slice;
    // After the slice crossfade: the recording from its first sample on.
    for (int j = Fade; j < Slice; ++j)
    {
      ASSERT_NEAR(mOutput[First + j], gRampInput(j), 1e-2) << k << " " << j;
    }
    // During it: the new slice's start fades in under the old slice's
    // continuation, which goes on from the first slice's last sample.
    EXPECT_FLOAT_EQ(mOutput[First], gRampInput(Slice - 1));
    for (int j = 1; j < Fade; ++j)
    {
      const float New = gRampInput(j);
      const float Old = gRampInput(Slice - 1 + j);
      ASSERT_LE(mOutput[First + j], Old + 1e-2f) << j;
      ASSERT_GE(mOutput[First + j], New - 1e-2f) << j;
    }
  }
}

TEST_F(TMorvexRetriggerDspDeviceTest, TransitionGrowsTheSlicesLinearlyForOneBeat)
{
  // 64 -> 16 over a quarter note: 1378 + 1 samples at first, 5512 + 1
  // from one beat (22050 samples) after the trigger on.
  SetParameters(TMorvexDevice::kTimeModeEven, 64.0f, 16.0f, 4.0f, 0.0f);
  MakeDevice();
  ASSERT_EQ(Probe().InitialLength(), 1378);
  ASSERT_EQ(Probe().FinalLength(), 5512);
  ASSERT_EQ(Probe().TransitionLength(), 22050);

  std::vector<int> Starts, Lengths;
  RenderSlices(50000, Starts, Lengths);
  ASSERT_GT(Starts.size(), 6u);

  EXPECT_EQ(Starts[0], 0);
  EXPECT_EQ(Lengths[0], 1378);
  for (size_t k = 0; k < Starts.size(); ++k)
  {
    // Planned from the transition's progress at the slice's first frame.
    const double Progress = std::min(1.0, (double)Starts[k] / 22050.0);
    const int Expected = (int)std::floor(1378.0 * (1.0 - Progress) + 5512.0 * Progress + 0.5);
    EXPECT_NEAR(Lengths[k], Expected, 1) << k;
    if (k + 1 < Starts.size())
    {
      // Each slice plays its length plus one sample.
      EXPECT_EQ(Starts[k + 1] - Starts[k], Lengths[k] + 1) << k;
      EXPECT_GE(Lengths[k + 1], Lengths[k]) << k;
    }
    if (Starts[k] >= 22050)
    {
      EXPECT_EQ(Lengths[k], 5512) << k;
    }
  }

  // Every slice after the first replays the recording from frame 0.
  for (size_t k = 1; k < Starts.size(); ++k)
  {
    const int Last = std::min(Starts[k] + Lengths[k], (int)mOutput.size() - 1);
    for (int i = Starts[k] + 44; i <= Last; ++i)
    {
      ASSERT_NEAR(mOutput[i], gRampInput(i - Starts[k]), 1e-2) << k << " " << i;
    }
  }
}

TEST_F(TMorvexRetriggerDspDeviceTest, DecaySilencesAfterAQuarterBeatDividedByTheDecay)
{
  struct TCase { float mDecay; double mSilentAfter; };
  const TCase Cases[] = {
    { 1.0f, 5512.5 },    // a quarter beat at 120 bpm
    { 0.5f, 11025.0 },
    { 0.25f, 22050.0 },
  };
  for (const TCase& Case : Cases)
  {
    SetParameters(TMorvexDevice::kTimeModeEven, 16.0f, 16.0f, 4.0f, Case.mDecay);
    MakeDevice();
    const double Step = (double)Case.mDecay / 5512.5;
    ASSERT_NEAR(Probe().DecayStep(), Step, 1e-12);

    Render((int)Case.mSilentAfter + 6000);
    for (int i = 0; i < (int)mOutput.size(); ++i)
    {
      const double Gain = std::max(0.0, 1.0 - (double)i * Step);
      if (Gain < 1e-9)
      {
        // Silent from here on: the level does not recover at slice starts.
        ASSERT_NEAR(mOutput[i], 0.0f, 1e-3) << Case.mDecay << " " << i;
        if ((double)i > Case.mSilentAfter + 1.0)
        {
          ASSERT_EQ(mOutput[i], 0.0f) << Case.mDecay << " " << i;
        }
      }
      else if (i % 5513 >= 44)
      {
        const float Played = gRampInput(i % 5513);
        ASSERT_NEAR(mOutput[i], Played * Gain, 1e-2 + 1e-5 * Played) << Case.mDecay << " " << i;
      }
    }
    EXPECT_EQ(mOutput[(int)Case.mSilentAfter + 2], 0.0f);
    EXPECT_GT(mOutput[(int)Case.mSilentAfter - 1], 0.0f);
  }

  // Decay 0 keeps the level.
  SetParameters(TMorvexDevice::kTimeModeEven, 16.0f, 16.0f, 4.0f, 0.0f);
  MakeDevice();
  Render(30000);
  EXPECT_EQ(Probe().Gain(), 1.0);
}

TEST_F(TMorvexRetriggerDspDeviceTest, RetriggerCrossfadesToANewStutterOfTheCurrentInput)
{
  const int Rates[] = { 44100, 48000, 96000 };
  for (int Rate : Rates)
  {
    SetParameters(TMorvexDevice::kTimeModeEven, 16.0f, 16.0f, 4.0f, 0.0f);
    MakeDevice(Rate);
    const int Slice = Probe().InitialLength() + 1;
    const int Fade = (int)std::lround(Rate / 1000.0);
    ASSERT_EQ(Probe().CrossfadeLength(), Fade);

    // Into the second slice, where old material repeats.
    Render(Slice + 1000);
    const int Trigger = mFrame;
    mpDevice->Start();
    EXPECT_EQ(Probe().TransitionPosition(), 0.0);
    Render(2 * Slice + 100);

    // The first sample still plays the old voice; after the crossfade the
    // new stutter passes the current input through...
    EXPECT_NEAR(mOutput[Trigger], gRampInput(1000), 1e-2) << Rate;
    for (int j = Fade; j < Slice; ++j)
    {
      ASSERT_NEAR(mOutput[Trigger + j], mInput[Trigger + j], 1e-2) << Rate << " " << j;
    }
    // ...and its next slice repeats from the trigger's frame on.
    for (int j = Fade; j < Slice; ++j)
    {
      ASSERT_NEAR(mOutput[Trigger + Slice + j], mInput[Trigger + j], 1e-2) << Rate << " " << j;
    }
  }
}

TEST_F(TMorvexRetriggerDspDeviceTest, TempoChangeKeepsTheSliceInProgress)
{
  SetParameters(TMorvexDevice::kTimeModeEven, 16.0f, 16.0f, 4.0f, 0.0f);
  MakeDevice();
  Render(1000);
  ASSERT_EQ(Probe().SliceLength(), 5512);

  mpDevice->SetTempo(240.0f);
  EXPECT_EQ(Probe().InitialLength(), 2756);
  EXPECT_EQ(Probe().SliceLength(), 5512);

  std::vector<int> Starts, Lengths;
  RenderSlices(10000, Starts, Lengths);
  ASSERT_GE(Starts.size(), 2u);
  EXPECT_EQ(Starts[0], 5513);
  EXPECT_EQ(Lengths[0], 2756);
  EXPECT_EQ(Starts[1], 5513 + 2757);
}

TEST_F(TMorvexRetriggerDspDeviceTest, LengthsAreLimitedByTheRecording)
{
  struct TCase { int mMode; float mTempo; float mSpeed; int mLength; };
  const TCase Cases[] = {
    { TMorvexDevice::kTimeModeEven, 120.0f, 4.0f, 22050 },
    { TMorvexDevice::kTimeModeTriplet, 120.0f, 4.0f, 14700 },
    { TMorvexDevice::kTimeModeDotted, 120.0f, 4.0f, 33075 },
    // A dotted beat at 32 bpm is the longest that fits.
    { TMorvexDevice::kTimeModeDotted, 32.0f, 4.0f, 124030 },
    { TMorvexDevice::kTimeModeEven, 20.0f, 4.0f, 124030 },
  };
  for (const TCase& Case : Cases)
  {
    SetParameters(Case.mMode, Case.mSpeed, Case.mSpeed, 1.0f, 0.0f);
    MakeDevice(44100, Case.mTempo);
    EXPECT_EQ(Probe().InitialLength(), Case.mLength) << Case.mMode << " " << Case.mTempo;
    EXPECT_EQ(Probe().FinalLength(), Case.mLength) << Case.mMode << " " << Case.mTempo;
  }

  // Playing such a slice stays inside the recording.
  SetParameters(TMorvexDevice::kTimeModeEven, 4.0f, 4.0f, 1.0f, 0.0f);
  MakeDevice(44100, 20.0f);
  Render(2 * 124031 + 500);
  EXPECT_NEAR(mOutput[124031 + 1000], gRampInput(1000), 1e-2);
}

TEST_F(TMorvexRetriggerDspDeviceTest, ExtremeSettingsStayFiniteAtEveryRate)
{
  const int Rates[] = { 44100, 48000, 96000, 192000 };
  for (int Rate : Rates)
  {
    for (float Extreme : { 0.0f, 1.0f })
    {
      mpModel->TimeModeParameter()->SetValue(Extreme);
      mpModel->InitialSpeedParameter()->SetValue(Extreme);
      mpModel->FinalSpeedParameter()->SetValue(1.0f - Extreme);
      mpModel->TransitionParameter()->SetValue(Extreme);
      mpModel->DecayParameter()->SetValue(Extreme);
      MakeDevice(Rate, Extreme > 0.5f ? 999.0f : 20.0f);

      // Retriggered again and again, also within the crossfade.
      for (int Round = 0; Round < 20; ++Round)
      {
        Render(Rate / 40 + Round);
        mpDevice->Start();
        Render(Round);
        mpDevice->Start();
      }
      for (size_t i = 0; i < mOutput.size(); ++i)
      {
        ASSERT_TRUE(std::isfinite(mOutput[i])) << Rate << " " << i;
      }
    }
  }
}
