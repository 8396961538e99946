#include "Plugin/Engine/Source/MorvexReverserDspDevice.h"

#include "Plugin/Engine/Source/MorvexDeClickEnvelope.h"
#include "Plugin/Engine/Test/DspDeviceTestFixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace
{
  class TMorvexReverserDspDeviceTest
    : public TDspDeviceTestFixture<TMorvexReverserDevice, TMorvexReverserDspDevice>
  {
  protected:
    TMorvexReverserDspDeviceTest() { Restart(); }

    void SetTime(float Time, int TimeMode = TMorvexDevice::kTimeModeEven)
    {
      TMorvexValueConverter* pTime = mpModel->TimeParameter()->Converter();
      pTime->SetQuantized(TimeMode != TMorvexDevice::kTimeModeFree);
      SetSceneValue(TMorvexReverserDevice::kTimeOffset, pTime->DisplayToValue(Time));
      SetSceneValue(TMorvexReverserDevice::kTimeModeOffset,
        mpModel->TimeModeParameter()->Converter()->DisplayToValue((float)TimeMode));
    }

    void SetPoints(float PointA, float PointB)
    {
      SetSceneValue(TMorvexReverserDevice::kPointAOffset, PointA);
      SetSceneValue(TMorvexReverserDevice::kPointBOffset, PointB);
    }

    // The input sample of a frame: a ramp that names the frame (left) and
    // its negative (right).
    static float SInput(int Frame) { return (float)(Frame + 1); }

    // The effect alone, in blocks of 256.
    void Render(int Frames) { RenderEffect(Frames, 256, SInput); }
  };

  // The recorded sample a run plays Frames frames after its start: forward
  // from the start of the recording to End, then back to Start, forward to
  // End and so on, each turning sample twice.
  int SPlayedIndex(int Frame, int Start, int End)
  {
    if (Frame <= End)
    {
      return Frame;
    }
    const int Span = End - Start + 1;
    const int g = (Frame - (End + 1)) % (2 * Span);
    return (g < Span) ? End - g : Start + (g - Span);
  }
}

// -------------------------------------------------------------------------------------------------

TEST_F(TMorvexReverserDspDeviceTest, RecordingAndLoopFollowRateTempoAndTime)
{
  struct TRateCase { int mRate; int mCrossfade; int mRecord; int mLoop; };
  const TRateCase RateCases[] = {
    { 22050, 22, 248062, 1378 },
    { 44100, 44, 496125, 2756 },
    { 48000, 48, 540000, 3000 },
    { 96000, 96, 1080000, 6000 },
    { 192000, 192, 2160000, 12000 },
  };
  for (const TRateCase& Case : RateCases)
  {
    SCOPED_TRACE(Case.mRate);
    mpDevice->SetSampleRate(Case.mRate);
    EXPECT_EQ(Probe().CrossfadeLength(), Case.mCrossfade);
    EXPECT_EQ(Probe().RecordLength(), Case.mRecord);
    EXPECT_EQ(Probe().LoopLength(), Case.mLoop);
    EXPECT_EQ(Probe().LoopStart(), 0);
    EXPECT_EQ(Probe().LoopEnd(), Case.mLoop);
  }

  mpDevice->SetSampleRate(44100);
  mpDevice->Start();
  struct TLoopCase { float mTime; int mTimeMode; float mTempo; int mLoop; };
  const TLoopCase LoopCases[] = {
    { 32.0f, TMorvexDevice::kTimeModeEven, 120.0f, 2756 },
    { 32.0f, TMorvexDevice::kTimeModeTriplet, 120.0f, 1837 },
    { 32.0f, TMorvexDevice::kTimeModeDotted, 120.0f, 4134 },
    { 4.0f, TMorvexDevice::kTimeModeEven, 60.0f, 44100 },
    { 256.0f, TMorvexDevice::kTimeModeEven, 999.0f, 41 },
    // A dotted bar at 20 bpm is longer than the recording.
    { 1.0f, TMorvexDevice::kTimeModeDotted, 20.0f, 496124 },
  };
  for (const TLoopCase& Case : LoopCases)
  {
    SCOPED_TRACE(testing::Message() << Case.mTime << " " << Case.mTimeMode << " " << Case.mTempo);
    mpDevice->SetTempo(Case.mTempo);
    SetTime(Case.mTime, Case.mTimeMode);
    mpDevice->ApplySceneParameters();
    EXPECT_EQ(Probe().LoopLength(), Case.mLoop);
    EXPECT_EQ(Probe().LoopEnd(), Case.mLoop);
  }
}

TEST_F(TMorvexReverserDspDeviceTest, PlaysForwardThenBackAndForthBetweenTheLoopPoints)
{
  // Loop 2756 samples (a thirty-second at 120 bpm).
  struct TCase { float mPointA; float mPointB; int mStart; int mEnd; };
  const TCase Cases[] = {
    { 0.0f, 1.0f, 0, 2756 },
    { 0.25f, 0.75f, 689, 2067 },
    // Exchanged points give the same loop.
    { 0.75f, 0.25f, 689, 2067 },
    // Later forward runs start at half the loop; the first one does not.
    { 0.5f, 1.0f, 1378, 2756 },
    // Equal points hold one sample after the first run.
    { 0.5f, 0.5f, 1378, 1378 },
  };
  for (const TCase& Case : Cases)
  {
    SCOPED_TRACE(testing::Message() << Case.mPointA << " " << Case.mPointB);
    Restart();
    SetTime(32.0f);
    SetPoints(Case.mPointA, Case.mPointB);
    mpDevice->Start();
    ASSERT_EQ(Probe().LoopStart(), Case.mStart);
    ASSERT_EQ(Probe().LoopEnd(), Case.mEnd);

    Render(4 * 2756 + 1000);
    for (int n = 0; n < mFrame; ++n)
    {
      const int Index = SPlayedIndex(n, Case.mStart, Case.mEnd);
      ASSERT_EQ(mLeft[(size_t)n], SInput(Index)) << n;
      ASSERT_EQ(mRight[(size_t)n], -SInput(Index)) << n;
    }
  }

  // The turning samples in the plain case: the first backward run starts
  // with the loop end's sample again, the next forward run with sample 0.
  Restart();
  SetTime(32.0f);
  SetPoints(0.0f, 1.0f);
  mpDevice->Start();
  Render(2 * 2757 + 2);
  EXPECT_EQ(mLeft[2756], SInput(2756));
  EXPECT_EQ(mLeft[2757], SInput(2756));
  EXPECT_EQ(mLeft[2758], SInput(2755));
  EXPECT_EQ(mLeft[2 * 2757 - 1], SInput(0));
  EXPECT_EQ(mLeft[2 * 2757], SInput(0));
  EXPECT_EQ(mLeft[2 * 2757 + 1], SInput(1));
}

TEST_F(TMorvexReverserDspDeviceTest, AShorterLoopTurnsAPositionBeyondItsEndAtTheNextFrame)
{
  SetTime(32.0f);
  mpDevice->Start();
  Render(2000);
  ASSERT_EQ(Probe().Position(), 2000);

  // A sixty-fourth: the loop ends at 1378.
  SetTime(64.0f);
  mpDevice->ApplySceneParameters();
  ASSERT_EQ(Probe().LoopEnd(), 1378);
  EXPECT_EQ(Probe().Position(), 2000);

  Render(10);
  EXPECT_EQ(mLeft[2000], SInput(2000));
  EXPECT_EQ(mLeft[2001], SInput(2000));
  EXPECT_EQ(mLeft[2002], SInput(1999));
  EXPECT_EQ(mLeft[2009], SInput(1992));
  EXPECT_EQ(Probe().Direction(), TMorvexReverserDspDevice::kBackward);

  // Loop points that move while a run plays leave the position alone.
  SetPoints(0.5f, 0.25f);
  mpDevice->ApplySceneParameters();
  EXPECT_EQ(Probe().LoopStart(), 344);
  EXPECT_EQ(Probe().LoopEnd(), 689);
  EXPECT_EQ(Probe().Position(), 1991);
}

TEST_F(TMorvexReverserDspDeviceTest, RetriggerCrossfadesToANewForwardRunOfTheLiveInput)
{
  SetTime(32.0f);
  mpDevice->Start();
  Render(4000);
  const int Retrigger = mFrame;

  mpDevice->Start();
  EXPECT_EQ(Probe().IncomingWritePosition(), 0);
  Render(4 * 2756);

  const int Crossfade = Probe().CrossfadeLength();
  ASSERT_EQ(Crossfade, 44);
  TMorvexDeClickEnvelope Fade(Crossfade);
  for (int j = 0; j < 4 * 2756; ++j)
  {
    const int n = Retrigger + j;
    const double New = SInput(Retrigger + SPlayedIndex(j, 0, 2756));
    if (j < Crossfade)
    {
      // The old run goes on underneath while the new one fades in.
      const double Old = SInput(SPlayedIndex(n, 0, 2756));
      const double w = Fade.Value(j);
      ASSERT_NEAR(mLeft[(size_t)n], Old * (1.0 - w) + New * w, 1e-3) << j;
    }
    else
    {
      ASSERT_EQ(mLeft[(size_t)n], (float)New) << j;
      ASSERT_EQ(mRight[(size_t)n], -(float)New) << j;
    }
  }
}

// -------------------------------------------------------------------------------------------------

TEST_F(TMorvexReverserDspDeviceTest, ReadsStayInsideTheRecordingsAtEveryRateAndTempo)
{
  // Past the whole recording at the lowest rate, a few seconds elsewhere.
  RunWithRandomSettings({ 4321, 70, 80, 0.2f, 0.25f, 12 });
}
