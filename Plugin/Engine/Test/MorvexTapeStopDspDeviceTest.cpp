#include "Plugin/Engine/Source/MorvexTapeStopDspDevice.h"

#include "Framework/Audio/Source/InterpolationTables.h"

#include "Plugin/Engine/Source/MorvexDeClickEnvelope.h"
#include "Plugin/Engine/Test/DspDeviceTestFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace
{
  const float kLevel = 1000.0f;

  class TMorvexTapeStopDspDeviceTest
    : public TDspDeviceTestFixture<TMorvexTapeStopDevice, TMorvexTapeStopDspDevice>
  {
  protected:
    TMorvexTapeStopDspDeviceTest() { Restart(); }

    void SetTimes(float SlowDown, float SpeedUp)
    {
      TMorvexValueConverter* pTime = mpModel->SlowDownParameter()->Converter();
      SetSceneValue(TMorvexTapeStopDevice::kSlowDownOffset,
        pTime->DisplayToValue(SlowDown));
      SetSceneValue(TMorvexTapeStopDevice::kSpeedUpOffset,
        pTime->DisplayToValue(SpeedUp));
    }

    void SetModes(int PlayMode, int TimeMode = TMorvexDevice::kTimeModeEven)
    {
      SetSceneValue(TMorvexTapeStopDevice::kPlayModeOffset,
        mpModel->PlayModeParameter()->Converter()->DisplayToValue((float)PlayMode));
      SetSceneValue(TMorvexTapeStopDevice::kTimeModeOffset,
        mpModel->TimeModeParameter()->Converter()->DisplayToValue((float)TimeMode));
      mpModel->SlowDownParameter()->Converter()->SetQuantized(
        TimeMode != TMorvexDevice::kTimeModeFree);
    }

    // The effect alone, in blocks of 256. The left input is a ramp that
    // tells the read position, the right input a constant that tells the
    // level: left = (position - 2) * gain, right = kLevel * gain.
    void Render(int Frames)
    {
      RenderEffect(Frames, 256, [](int Frame) { return (float)Frame; },
        [](int) { return kLevel; });
    }

    double Gain(int Frame) const { return (double)mRight[(size_t)Frame] / kLevel; }
    // The recording's index played at Frame, on the ramp's scale.
    double PlayedPosition(int Frame) const
    {
      return (double)mLeft[(size_t)Frame] / Gain(Frame);
    }
  };

  // The speed the tape should have Counter samples into a phase of Length
  // samples, from the S curve the device is built on.
  double SExpectedSpeed(const TMorvexDeClickEnvelope& Curve, int Counter, int Length,
    bool SlowingDown)
  {
    const double Phase = std::min(1.0, (double)Counter / (double)Length);
    const double Speed = Curve.Interpolate(Phase);
    return SlowingDown ? 1.0 - Speed : Speed;
  }
}

// -------------------------------------------------------------------------------------------------

TEST_F(TMorvexTapeStopDspDeviceTest, BuffersAndCurvesFollowTheSampleRate)
{
  struct TCase { int mRate; int mCrossfade; int mRecord; int mCurvePoints; };
  const TCase Cases[] = {
    { 22050, 22, 330750, 128 },
    { 44100, 44, 661500, 256 },
    { 48000, 48, 720000, 512 },
    { 96000, 96, 1440000, 1024 },
    { 192000, 192, 2880000, 2048 },
  };
  for (const TCase& Case : Cases)
  {
    SCOPED_TRACE(Case.mRate);
    mpDevice->SetSampleRate(Case.mRate);
    EXPECT_EQ(Probe().CrossfadeLength(), Case.mCrossfade);
    EXPECT_EQ(Probe().CrossfadeEnvelope()->NumberOfPoints(), Case.mCrossfade);
    EXPECT_EQ(Probe().MinimumPhaseLength(), Case.mCrossfade);
    EXPECT_EQ(Probe().RecordLength(), Case.mRecord);
    EXPECT_EQ(Probe().SpeedCurve()->NumberOfPoints(), Case.mCurvePoints);
    EXPECT_DOUBLE_EQ(Probe().SamplesPerBeat(), Case.mRate * 0.5);
    EXPECT_EQ(Probe().WritePosition(), 0);
    EXPECT_EQ(Probe().ReadPosition(), 0.0);
  }

  // The cubic tables the reads use are filled in the device itself.
  const float* pTables = Probe().Tables();
  EXPECT_EQ(pTables[kCubicCurrentTableOffset], 1.0f);
  EXPECT_EQ(pTables[kCubicBeforeTableOffset], 0.0f);
  EXPECT_EQ(pTables[kSincTableOffset + kSincCenterTap], 1.0f);
}

TEST_F(TMorvexTapeStopDspDeviceTest, PhaseLengthsFollowTimeModeTempoAndTheOneMillisecondFloor)
{
  struct TCase { int mTimeMode; float mSlowDown; float mSpeedUp; float mTempo; int mRate;
    int mSlowDownLength; int mSpeedUpLength; };
  const TCase Cases[] = {
    { TMorvexDevice::kTimeModeEven, 4.0f, 1.0f, 120.0f, 44100, 22050, 88200 },
    { TMorvexDevice::kTimeModeTriplet, 4.0f, 1.0f, 120.0f, 44100, 14700, 58800 },
    { TMorvexDevice::kTimeModeDotted, 4.0f, 1.0f, 120.0f, 44100, 33075, 132300 },
    { TMorvexDevice::kTimeModeEven, 0.5f, 64.0f, 20.0f, 192000, 4608000, 36000 },
    // A sixty-fourth at 9000 bpm is 18 samples: lengthened to 1 ms.
    { TMorvexDevice::kTimeModeEven, 64.0f, 64.0f, 9000.0f, 44100, 44, 44 },
    { TMorvexDevice::kTimeModeEven, 64.0f, 16.0f, 9000.0f, 48000, 48, 80 },
  };
  for (const TCase& Case : Cases)
  {
    SCOPED_TRACE(testing::Message() << Case.mTimeMode << " " << Case.mSlowDown << " "
      << Case.mTempo << " " << Case.mRate);
    mpDevice->SetSampleRate(Case.mRate);
    mpDevice->SetTempo(Case.mTempo);
    SetModes(TMorvexTapeStopDevice::kPlayModeStop, Case.mTimeMode);
    SetTimes(Case.mSlowDown, Case.mSpeedUp);
    mpDevice->Stop();
    mpDevice->Start();
    EXPECT_EQ(Probe().SlowDownLength(), Case.mSlowDownLength);
    EXPECT_EQ(Probe().SpeedUpLength(), Case.mSpeedUpLength);
    EXPECT_DOUBLE_EQ(Probe().SlowDownStep(), 1.0 / Case.mSlowDownLength);
  }
}

TEST_F(TMorvexTapeStopDspDeviceTest, StopSlowsAlongTheCurveToASilentStandstill)
{
  SetModes(TMorvexTapeStopDevice::kPlayModeStop);
  SetTimes(4.0f, 1.0f);
  mpDevice->Start();
  ASSERT_EQ(Probe().SlowDownLength(), 22050);

  const int Length = 22050;
  Render(Length + 4000);

  TMorvexDeClickEnvelope Curve(256);
  double Expected = 0.0;
  int FirstQuieter = -1;
  for (int n = 0; n < Length + 4000; ++n)
  {
    const double Speed = SExpectedSpeed(Curve, n, Length, true);
    if (Speed >= 0.01)
    {
      // Full level; the played position is the integral of the speed, two
      // samples behind.
      ASSERT_NEAR(Gain(n), 1.0, 1e-5) << n;
      if (n >= 3)
      {
        ASSERT_NEAR(PlayedPosition(n), Expected - 2.0, 0.02) << n;
      }
    }
    else
    {
      if (FirstQuieter < 0)
      {
        FirstQuieter = n;
      }
      // Below 1 % the level follows the speed down.
      ASSERT_NEAR(Gain(n), Curve.Interpolate(Speed * 100.0), 1e-5) << n;
    }
    Expected += Speed;
  }

  // The speed curve's shape: full speed at the start, 1 - sin(pi / 4) in
  // the middle, 1 % in the last fifth.
  EXPECT_NEAR(mLeft[101] - mLeft[100], 1.0, 1e-3);
  EXPECT_NEAR(mLeft[Length / 2 + 1] - mLeft[Length / 2], 1.0 - std::sqrt(0.5), 0.01);
  EXPECT_GT(FirstQuieter, Length * 4 / 5);
  EXPECT_LT(FirstQuieter, Length);

  // At the Slow Down time the tape stands still and stays silent.
  for (int n = Length; n < Length + 4000; ++n)
  {
    ASSERT_LT(std::fabs(mRight[(size_t)n]), 1e-3f) << n;
    ASSERT_LT(std::fabs(mLeft[(size_t)n]), 1e-3f * (float)Length) << n;
  }
  EXPECT_EQ(Probe().Direction(), TMorvexTapeStopDspDevice::kSlowingDown);
  EXPECT_EQ(Probe().Counter(), Length);
}

TEST_F(TMorvexTapeStopDspDeviceTest, StartRisesFromSilenceAndPlaysOnBehindTheInput)
{
  SetModes(TMorvexTapeStopDevice::kPlayModeStart);
  SetTimes(4.0f, 1.0f);
  mpDevice->Start();
  const int Length = 88200;
  ASSERT_EQ(Probe().SpeedUpLength(), Length);
  ASSERT_EQ(Probe().Direction(), TMorvexTapeStopDspDevice::kSpeedingUp);

  Render(Length + 10000);

  TMorvexDeClickEnvelope Curve(256);
  EXPECT_EQ(Gain(0), 0.0);
  double Expected = 0.0;
  int FirstFullLevel = -1;
  for (int n = 0; n <= Length; ++n)
  {
    const double Speed = SExpectedSpeed(Curve, n, Length, false);
    if (Speed < 0.01)
    {
      ASSERT_NEAR(Gain(n), Curve.Interpolate(Speed * 100.0), 1e-5) << n;
    }
    else
    {
      if (FirstFullLevel < 0)
      {
        FirstFullLevel = n;
      }
      ASSERT_NEAR(Gain(n), 1.0, 1e-5) << n;
      ASSERT_NEAR(PlayedPosition(n), Expected - 2.0, 0.05) << n;
    }
    Expected += Speed;
  }
  EXPECT_GT(FirstFullLevel, 0);
  EXPECT_LT(FirstFullLevel, Length / 10);

  // After the Speed Up time: normal speed, behind the live input by the time
  // lost while speeding up.
  const double Lag = (double)(Length + 1) - Expected;
  EXPECT_GT(Lag, Length * 0.3);
  for (int n = Length + 1; n < Length + 10000; ++n)
  {
    ASSERT_NEAR(mLeft[(size_t)n], (double)n - Lag - 2.0, 0.1) << n;
    ASSERT_NEAR(Gain(n), 1.0, 1e-5) << n;
  }
  EXPECT_EQ(Probe().Counter(), Length);
}

TEST_F(TMorvexTapeStopDspDeviceTest, AlternatingModesTurnAfterEachPhaseAndOneSampleMore)
{
  // Slow Down one beat and Speed Up one bar at 120 bpm: phases of 22050 + 1
  // and 88200 + 1 samples.
  struct TCase { int mPlayMode; int mFirstDirection; };
  const TCase Cases[] = {
    { TMorvexTapeStopDevice::kPlayModeStopStart, TMorvexTapeStopDspDevice::kSlowingDown },
    { TMorvexTapeStopDevice::kPlayModeStartStop, TMorvexTapeStopDspDevice::kSpeedingUp },
  };
  for (const TCase& Case : Cases)
  {
    SCOPED_TRACE(Case.mPlayMode);
    Restart();
    SetModes(Case.mPlayMode);
    SetTimes(4.0f, 1.0f);
    mpDevice->Start();

    // The last frame of each phase and whether it slowed down.
    std::vector<std::pair<int, bool> > PhaseEnds;
    int Direction = Case.mFirstDirection;
    for (int Phase = 0; Phase < 4; ++Phase)
    {
      const bool SlowingDown = (Direction == TMorvexTapeStopDspDevice::kSlowingDown);
      const int Length = SlowingDown ? 22050 : 88200;
      ASSERT_EQ(Probe().Direction(), Direction);
      Render(Length);
      EXPECT_EQ(Probe().Direction(), Direction);
      EXPECT_EQ(Probe().Counter(), Length);
      Render(1);
      Direction = 1 - Direction;
      EXPECT_EQ(Probe().Direction(), Direction);
      EXPECT_EQ(Probe().Counter(), 0);
      PhaseEnds.push_back(std::make_pair(mFrame - 1, SlowingDown));
    }
    Render(30000);

    // In the signal: silent around every standstill and back at full level
    // well within the speed-up; full speed at every turn to slowing down.
    for (const std::pair<int, bool>& End : PhaseEnds)
    {
      const size_t Last = (size_t)End.first;
      if (End.second)
      {
        EXPECT_LT(std::fabs(mRight[Last - 1]), 1e-3f) << Last;
        EXPECT_LT(std::fabs(mRight[Last]), 1e-3f) << Last;
        EXPECT_LT(std::fabs(mRight[Last + 1]), 1e-3f) << Last;
        EXPECT_NEAR(mRight[Last + 20000], kLevel, 1e-2) << Last;
      }
      else
      {
        // (The ramp's float steps are 1/128 up here.)
        EXPECT_NEAR(mLeft[Last + 2] - mLeft[Last + 1], 1.0, 0.01) << Last;
        EXPECT_NEAR(mLeft[Last + 1] - mLeft[Last], 1.0, 0.01) << Last;
        EXPECT_NEAR(mRight[Last], kLevel, 1e-2) << Last;
      }
    }
  }
}

TEST_F(TMorvexTapeStopDspDeviceTest, TempoChangeWaitsForTheNextPhase)
{
  SetModes(TMorvexTapeStopDevice::kPlayModeStopStart);
  SetTimes(4.0f, 1.0f);
  mpDevice->Start();
  Render(1000);

  mpDevice->SetTempo(60.0f);
  EXPECT_DOUBLE_EQ(Probe().SamplesPerBeat(), 44100.0);
  EXPECT_EQ(Probe().SlowDownLength(), 22050);
  Render(22050 - 1000);
  EXPECT_EQ(Probe().Direction(), TMorvexTapeStopDspDevice::kSlowingDown);
  Render(1);
  EXPECT_EQ(Probe().Direction(), TMorvexTapeStopDspDevice::kSpeedingUp);

  // The new phase starts with the new tempo's lengths.
  Render(1);
  EXPECT_EQ(Probe().SpeedUpLength(), 176400);
  EXPECT_EQ(Probe().SlowDownLength(), 44100);
}

TEST_F(TMorvexTapeStopDspDeviceTest, NewTimesAndPlayModeTakeEffectAsStated)
{
  SetModes(TMorvexTapeStopDevice::kPlayModeStop);
  SetTimes(4.0f, 1.0f);
  mpDevice->Start();
  Render(100);

  // New times wait for the next phase start; the play mode counts at once.
  SetTimes(8.0f, 2.0f);
  SetModes(TMorvexTapeStopDevice::kPlayModeStopStart);
  mpDevice->ApplySceneParameters();
  EXPECT_EQ(Probe().SlowDown(), 8.0f);
  EXPECT_EQ(Probe().PlayMode(), TMorvexTapeStopDevice::kPlayModeStopStart);
  EXPECT_EQ(Probe().SlowDownLength(), 22050);

  Render(22050 + 1 - 100);
  EXPECT_EQ(Probe().Direction(), TMorvexTapeStopDspDevice::kSpeedingUp);
  Render(1);
  EXPECT_EQ(Probe().SpeedUpLength(), 44100);
  EXPECT_EQ(Probe().SlowDownLength(), 11025);
}

TEST_F(TMorvexTapeStopDspDeviceTest, RetriggerCrossfadesToANewStopOfTheLiveInput)
{
  SetModes(TMorvexTapeStopDevice::kPlayModeStop);
  SetTimes(16.0f, 1.0f);
  mpDevice->Start();

  // A fresh start: both voices play the same input, the crossfade is
  // inaudible and the tape plays two samples behind at full speed.
  Render(5000);
  for (int n = 3; n < 40; ++n)
  {
    ASSERT_NEAR(mLeft[(size_t)n], (double)n - 2.0, 0.02) << n;
  }
  // Standing still by now (a sixteenth is 5512 samples).
  Render(1000);
  ASSERT_LT(std::fabs(mRight.back()), 1e-3f);

  const int Retrigger = mFrame;
  mpDevice->Start();
  EXPECT_TRUE(mpDevice->IsRunning());
  EXPECT_EQ(Probe().IncomingWritePosition(), 0);
  Render(2000);

  const int Crossfade = Probe().CrossfadeLength();
  ASSERT_EQ(Crossfade, 44);
  TMorvexDeClickEnvelope Fade(Crossfade);
  for (int j = 0; j < Crossfade; ++j)
  {
    // The standstill is silent, so the output is the incoming voice faded in.
    ASSERT_NEAR(mRight[(size_t)(Retrigger + j)], kLevel * Fade.Value(j), 1e-2) << j;
  }
  // Then the new voice alone: a new slow-down of the input from the
  // retrigger on. In the frame it takes over, the position still moves by
  // the old voice's speed (a standstill), so it stays one sample behind.
  const int Length = Probe().SlowDownLength();
  ASSERT_EQ(Length, 5512);
  TMorvexDeClickEnvelope Curve(256);
  double Position = 0.0;
  for (int j = 0; j < Crossfade + 200; ++j)
  {
    const double Speed = SExpectedSpeed(Curve, j, Length, true);
    if (j >= Crossfade)
    {
      const int n = Retrigger + j;
      ASSERT_NEAR(mRight[(size_t)n], kLevel, 1e-2) << j;
      ASSERT_NEAR(mLeft[(size_t)n], (double)Retrigger + Position - 2.0, 0.05) << j;
    }
    Position += (j == Crossfade - 1) ? 0.0 : Speed;
  }
  EXPECT_EQ(Probe().WritePosition(), 2000);
}

TEST_F(TMorvexTapeStopDspDeviceTest, AfterFifteenSecondsTheRecordingStopsAndPlaybackWraps)
{
  mpDevice->SetSampleRate(22050);
  SetModes(TMorvexTapeStopDevice::kPlayModeStart);
  SetTimes(4.0f, 64.0f);
  mpDevice->Start();

  const int Record = Probe().RecordLength();
  ASSERT_EQ(Record, 330750);
  Render(Record);
  EXPECT_EQ(Probe().WritePosition(), Record);
  const double Position = Probe().ReadPosition();
  const double Lag = (double)Record - Position;
  ASSERT_GT(Lag, 100.0);

  Render(2000);
  EXPECT_EQ(Probe().WritePosition(), Record);
  // The position went past the end of the recording and starts over, at
  // the oldest samples of the recording.
  EXPECT_NEAR(Probe().ReadPosition(), Position + 2000.0 - (double)(Record - 1), 1e-3);
  EXPECT_LT(Probe().ReadPosition(), 2000.0);
  EXPECT_NEAR(mLeft.back(), Probe().ReadPosition() - 3.0, 0.5);
}

// -------------------------------------------------------------------------------------------------

TEST_F(TMorvexTapeStopDspDeviceTest, ReadsStayInsideTheRecordingsAtEveryRateAndTempo)
{
  RunWithRandomSettings({ 1234, 30, 40, 0.3f, 0.4f, 3 });
}
