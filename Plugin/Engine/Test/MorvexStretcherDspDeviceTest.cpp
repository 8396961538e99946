#include "Plugin/Engine/Source/MorvexStretcherDspDevice.h"

#include "Plugin/Engine/Source/MorvexDeClickEnvelope.h"
#include "Plugin/Engine/Test/DspDeviceTestFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <random>
#include <vector>

namespace
{
  using TDsp = TMorvexStretcherDspDevice;

  class TMorvexStretcherDspDeviceTest : public TDspDeviceTestFixture<TMorvexStretcherDevice, TDsp>
  {
  protected:
    TMorvexStretcherDspDeviceTest() { Restart(); }

    void Restart()
    {
      TDspDeviceTestFixture::Restart();
      mBlock = 256;
      mOnBlock = nullptr;
    }

    // Normalised Speed, Smoothing, Depth and Jitter; the grain size in ms.
    void SetParameters(float Speed, float GrainSize, float Smoothing, float Depth, float Jitter)
    {
      SetSceneValue(TMorvexStretcherDevice::kSpeedOffset, Speed);
      SetSceneValue(TMorvexStretcherDevice::kGrainSizeOffset,
        mpModel->GrainSizeParameter()->Converter()->DisplayToValue(GrainSize));
      SetSceneValue(TMorvexStretcherDevice::kSmoothingOffset, Smoothing);
      SetSceneValue(TMorvexStretcherDevice::kDepthOffset, Depth);
      SetSceneValue(TMorvexStretcherDevice::kJitterOffset, Jitter);
    }

    // The effect alone, in blocks of up to 256, on an input made by the
    // function (left; the right input is its negative unless Right gives
    // it).
    void Render(int Frames, const std::function<float(int)>& Left,
      const std::function<float(int)>& Right = nullptr)
    {
      RenderEffect(Frames, mBlock, Left, Right, mOnBlock);
    }

    // A ramp that names the frame.
    static float SRamp(int Frame) { return (float)Frame; }

    // The grain lengths (in samples) of the grains started from now on.
    void CollectGrainLengths(std::vector<int>& Left, std::vector<int>& Right)
    {
      mBlock = 1;
      mOnBlock = [this, &Left, &Right]() {
        if (Probe().GrainCounter(TDsp::kLeft) == 1)
        {
          Left.push_back(Probe().GrainLength(TDsp::kLeft));
        }
        if (Probe().GrainCounter(TDsp::kRight) == 1)
        {
          Right.push_back(Probe().GrainLength(TDsp::kRight));
        }
      };
    }

    int mBlock = 256;
    std::function<void()> mOnBlock;
  };

  // What fixed grains of Length samples with crossfades of Crossfade play
  // Frame frames after a start, on a ramp input, with the playhead moving
  // Speed per frame: each grain plays on from where the playhead stood at
  // its start, fading in over the continuation of the previous grain.
  float SExpectedGrainOutput(int Frame, int Length, int Crossfade, double Speed,
    const TMorvexDeClickEnvelope& Envelope)
  {
    const int Grain = Frame / Length;
    const int k = Frame % Length;
    const int Start = (int)(Speed * (double)Grain * (double)Length);
    const int PreviousEnd = (Grain == 0) ? 0 :
      (int)(Speed * (double)(Grain - 1) * (double)Length) + Length;
    if (k < Crossfade)
    {
      const float t = (float)Envelope.Interpolate((double)k / (double)Crossfade);
      return (1.0f - t) * (float)(k + PreviousEnd) + t * (float)(k + Start);
    }
    return (float)(k + Start);
  }
}

// -------------------------------------------------------------------------------------------------

TEST_F(TMorvexStretcherDspDeviceTest, RecordingsFollowTheSampleRate)
{
  struct TCase { int mRate; int mCrossfade; int mRecord; int mLimit; };
  const TCase Cases[] = {
    { 22050, 22, 335160, 330750 },
    { 44100, 44, 670320, 661500 },
    { 48000, 48, 729600, 720000 },
    { 96000, 96, 1459200, 1440000 },
    { 192000, 192, 2918400, 2880000 },
  };
  for (const TCase& Case : Cases)
  {
    SCOPED_TRACE(Case.mRate);
    mpDevice->SetSampleRate(Case.mRate);
    EXPECT_EQ(Probe().CrossfadeLength(), Case.mCrossfade);
    EXPECT_EQ(Probe().RecordLength(), Case.mRecord);
    EXPECT_EQ(Probe().PlayheadLimit(), Case.mLimit);
    EXPECT_EQ(Probe().WritePosition(), 0);
    EXPECT_EQ(Probe().Playhead(), 0.0);
    // The follower runs at the default times until the parameters return.
    const double n = 2.5 * Case.mRate * 0.001;
    EXPECT_DOUBLE_EQ(Probe().Follower().AttackCoefficient(), std::exp(-1.0 / n));
  }
}

TEST_F(TMorvexStretcherDspDeviceTest, FixedGrainsPlayTheInputFourTimesSlowerInStep)
{
  // Speed 0.25, grains of 25 ms, no jitter, no modulation.
  SetParameters(0.25f, 25.0f, 0.5f, 0.5f, 0.0f);
  mpDevice->Start();
  ASSERT_EQ(Probe().GrainSize(), 25.0f);
  Render(44100, SRamp);

  const int Length = 1102;
  const int Crossfade = 551;
  EXPECT_EQ(Probe().GrainLength(TDsp::kLeft), Length);
  EXPECT_EQ(Probe().GrainLength(TDsp::kRight), Length);
  EXPECT_EQ(Probe().GrainCrossfade(TDsp::kLeft), Crossfade);

  const TMorvexDeClickEnvelope Envelope(512);
  for (int n = 0; n < 44100; ++n)
  {
    const float Expected = SExpectedGrainOutput(n, Length, Crossfade, 0.25, Envelope);
    ASSERT_NEAR(mLeft[(size_t)n], Expected, 0.01) << n;
    ASSERT_EQ(mRight[(size_t)n], -mLeft[(size_t)n]) << n;
  }
  // A second of input took the playhead a quarter of a second in.
  EXPECT_EQ(Probe().Playhead(), 11025.0);
}

TEST_F(TMorvexStretcherDspDeviceTest, SpeedZeroReplaysTheBeginningAndSmoothingSetsTheCrossfades)
{
  struct TCase { float mSpeed; float mSmoothing; int mCrossfade; };
  const TCase Cases[] = {
    { 0.0f, 0.5f, 551 },
    // 1 ms at least, the whole grain at most.
    { 0.25f, 0.0f, 44 },
    { 0.25f, 1.0f, 1102 },
  };
  const TMorvexDeClickEnvelope Envelope(512);
  for (const TCase& Case : Cases)
  {
    SCOPED_TRACE(testing::Message() << Case.mSpeed << " " << Case.mSmoothing);
    Restart();
    SetParameters(Case.mSpeed, 25.0f, Case.mSmoothing, 0.5f, 0.0f);
    mpDevice->Start();
    Render(20000, SRamp);
    EXPECT_EQ(Probe().GrainCrossfade(TDsp::kLeft), Case.mCrossfade);
    EXPECT_EQ(Probe().GrainCrossfade(TDsp::kRight), Case.mCrossfade);
    for (int n = 0; n < 20000; ++n)
    {
      ASSERT_NEAR(mLeft[(size_t)n],
        SExpectedGrainOutput(n, 1102, Case.mCrossfade, Case.mSpeed, Envelope), 0.01) << n;
    }
  }
  // At speed 0 every grain is the first 1102 samples again.
  Restart();
  SetParameters(0.0f, 25.0f, 0.0f, 0.5f, 0.0f);
  mpDevice->Start();
  Render(10000, SRamp);
  for (int n = 1102 * 3 + 44; n < 1102 * 4; ++n)
  {
    ASSERT_EQ(mLeft[(size_t)n], (float)(n - 1102 * 3)) << n;
  }
}

TEST_F(TMorvexStretcherDspDeviceTest, JitterSpreadsTheGrainsOfEachChannelIndependently)
{
  SetParameters(0.25f, 25.0f, 0.5f, 0.5f, 0.5f);
  mpDevice->Start();
  std::vector<int> Left, Right;
  CollectGrainLengths(Left, Right);
  Render(44100 * 3, SRamp);

  // 12.5 to 37.5 ms.
  ASSERT_GT(Left.size(), 50u);
  ASSERT_GT(Right.size(), 50u);
  for (const std::vector<int>* pLengths : { &Left, &Right })
  {
    for (int Length : *pLengths)
    {
      ASSERT_GE(Length, 551);
      ASSERT_LE(Length, 1653);
    }
    EXPECT_LT(*std::min_element(pLengths->begin(), pLengths->end()), 700);
    EXPECT_GT(*std::max_element(pLengths->begin(), pLengths->end()), 1500);
  }
  EXPECT_NE(Left, Right);
  // The channels' grains no longer line up: the output differs.
  int Different = 0;
  for (size_t n = 0; n < mLeft.size(); ++n)
  {
    Different += (mLeft[n] != -mRight[n]) ? 1 : 0;
  }
  EXPECT_GT(Different, (int)mLeft.size() / 2);
}

TEST_F(TMorvexStretcherDspDeviceTest, TheInputLevelLengthensOrShortensTheGrains)
{
  struct TCase { float mDepth; float mLevel; int mLength; };
  const TCase Cases[] = {
    // Above 0.5 loud input lengthens the grains, by 50 ms at full level.
    { 1.0f, 1.0f, 3307 },
    { 1.0f, 0.5f, 2205 },
    { 0.75f, 1.0f, 2205 },
    { 1.0f, 0.0f, 1102 },
    // Below 0.5 it shortens them, never below 1 ms.
    { 0.25f, 0.5f, 551 },
    { 0.0f, 1.0f, 44 },
    { 0.5f, 1.0f, 1102 },
  };
  for (const TCase& Case : Cases)
  {
    SCOPED_TRACE(testing::Message() << Case.mDepth << " " << Case.mLevel);
    Restart();
    SetParameters(0.25f, 25.0f, 0.5f, Case.mDepth, 0.0f);
    mpDevice->Start();
    const float Sample = 32767.0f * Case.mLevel;
    Render(44100, [Sample](int) { return Sample; });
    EXPECT_NEAR(Probe().Follower().SmoothedEnvelope(), Case.mLevel, 1e-6);

    std::vector<int> Left, Right;
    CollectGrainLengths(Left, Right);
    Render(44100, [Sample](int) { return Sample; });
    ASSERT_FALSE(Left.empty());
    // The follower approaches the level from below: a length that lands on
    // a whole sample may come out one shorter.
    for (int Length : Left)
    {
      ASSERT_LE(Length, Case.mLength);
      ASSERT_GE(Length, Case.mLength - 1);
    }
    EXPECT_EQ(Left, Right);
  }
}

TEST_F(TMorvexStretcherDspDeviceTest, GrainsFollowALoudBurstAndReturnAfterTheRelease)
{
  // Full depth, 2.5 ms attack, 25 ms release: a second of a loud sine, then
  // a second of silence.
  SetParameters(0.25f, 25.0f, 0.5f, 1.0f, 0.0f);
  mpDevice->Start();
  ASSERT_EQ(Probe().Attack(), 2.5);
  ASSERT_EQ(Probe().Release(), 25.0);

  std::vector<int> Loud, LoudRight, Quiet, QuietRight;
  auto Burst = [](int n) {
    return (n < 44100) ? (float)(32767.0 * std::sin(2.0 * 3.141592653589793 * 440.0 * n / 44100.0)) :
      0.0f;
  };
  Render(11025, Burst);
  CollectGrainLengths(Loud, LoudRight);
  Render(44100 - 11025, Burst);
  mOnBlock = nullptr;
  Render(22050, Burst);
  CollectGrainLengths(Quiet, QuietRight);
  Render(22050, Burst);

  // The follower sits near the sine's peaks; the grains are some 45 ms
  // longer than the size.
  ASSERT_FALSE(Loud.empty());
  for (int Length : Loud)
  {
    ASSERT_GE(Length, (int)(65.0 * 44.1));
    ASSERT_LE(Length, (int)(75.0 * 44.1));
  }
  ASSERT_FALSE(Quiet.empty());
  for (int Length : Quiet)
  {
    ASSERT_EQ(Length, 1102);
  }
  // The sine is heard, the silence after it too (once the grains have
  // reached it).
  EXPECT_GT(std::fabs(*std::max_element(mLeft.begin(), mLeft.begin() + 44100,
    [](float a, float b) { return std::fabs(a) < std::fabs(b); })), 30000.0f);
}

TEST_F(TMorvexStretcherDspDeviceTest, ExtremeSettingsKeepGrainsBetweenOneAndHundredMilliseconds)
{
  struct TCase { float mGrainSize; float mDepth; float mJitter; };
  const TCase Cases[] = {
    { 100.0f, 1.0f, 1.0f },
    { 100.0f, 1.0f, 0.0f },
    { 1.0f, 0.0f, 0.5f },
    { 1.0f, 0.0f, 1.0f },
    { 50.0f, 0.5f, 1.0f },
  };
  for (const TCase& Case : Cases)
  {
    SCOPED_TRACE(testing::Message() << Case.mGrainSize << " " << Case.mDepth << " "
      << Case.mJitter);
    Restart();
    SetParameters(0.5f, Case.mGrainSize, 0.5f, Case.mDepth, Case.mJitter);
    mpDevice->Start();
    std::vector<int> Left, Right;
    CollectGrainLengths(Left, Right);
    Render(44100, [](int n) { return (n % 2) ? 32767.0f : -32767.0f; });
    ASSERT_FALSE(Left.empty());
    for (const std::vector<int>* pLengths : { &Left, &Right })
    {
      for (int Length : *pLengths)
      {
        ASSERT_GE(Length, 44);
        ASSERT_LE(Length, 4410);
      }
    }
  }
}

TEST_F(TMorvexStretcherDspDeviceTest, AfterFifteenSecondsThePlayheadStaysAtItsLimit)
{
  mpDevice->SetSampleRate(22050);
  SetParameters(1.0f, 100.0f, 0.5f, 0.5f, 0.0f);
  mpDevice->Start();
  const int Limit = Probe().PlayheadLimit();
  ASSERT_EQ(Limit, 330750);

  Render(Limit + 10000, SRamp);
  EXPECT_EQ(Probe().Playhead(), (double)Limit);
  EXPECT_EQ(Probe().WritePosition(), Probe().RecordLength());
  // Grains keep starting at the limit and play the recording from there.
  EXPECT_EQ(Probe().GrainStart(TDsp::kLeft), Limit);
  EXPECT_EQ(Probe().GrainStart(TDsp::kRight), Limit);
  const int Counter = Probe().GrainCounter(TDsp::kLeft);
  if (Counter > Probe().GrainCrossfade(TDsp::kLeft))
  {
    EXPECT_EQ(mLeft.back(), (float)(Limit + Counter - 1));
  }
}

TEST_F(TMorvexStretcherDspDeviceTest, RetriggerCrossfadesToANewStretchOfTheLiveInput)
{
  SetParameters(0.25f, 25.0f, 0.5f, 0.5f, 0.0f);
  mpDevice->Start();
  Render(5000, SRamp);
  const int Retrigger = mFrame;

  mpDevice->Start();
  EXPECT_EQ(Probe().IncomingWritePosition(), 0);
  Render(10000, SRamp);

  const int Crossfade = Probe().CrossfadeLength();
  ASSERT_EQ(Crossfade, 44);
  const TMorvexDeClickEnvelope Envelope(512);
  const TMorvexDeClickEnvelope Fade(Crossfade);
  for (int j = 0; j < 10000; ++j)
  {
    const int n = Retrigger + j;
    const double New = Retrigger + SExpectedGrainOutput(j, 1102, 551, 0.25, Envelope);
    if (j < Crossfade)
    {
      const double Old = SExpectedGrainOutput(n, 1102, 551, 0.25, Envelope);
      const double v = Fade.Value(j);
      ASSERT_NEAR(mLeft[(size_t)n], Old * (1.0 - v) + New * v, 0.01) << j;
    }
    else
    {
      ASSERT_NEAR(mLeft[(size_t)n], New, 0.01) << j;
    }
  }
}

TEST_F(TMorvexStretcherDspDeviceTest, GrainsShorterThanTheRestartCrossfadeReadOnlyRecordedSamples)
{
  // At these rates 1 ms grains (trunc) are a sample shorter than the restart
  // crossfade (rounded): the incoming voice's second grain starts inside the
  // crossfade, at the newest sample it has recorded. At full speed with
  // whole-grain crossfades every grain plays the live input.
  for (int Rate : { 44500, 47999 })
  {
    SCOPED_TRACE(Rate);
    Restart();
    mpDevice->SetSampleRate(Rate);
    SetParameters(1.0f, 1.0f, 1.0f, 0.5f, 0.0f);
    mpDevice->Start();
    ASSERT_EQ(Probe().CrossfadeLength(), (int)std::lround(Rate * 0.001));
    Render(1000, SRamp);
    ASSERT_EQ(Probe().GrainLength(TDsp::kLeft), (int)(Rate * 0.001));
    ASSERT_LT(Probe().GrainLength(TDsp::kLeft), Probe().CrossfadeLength());

    mpDevice->Start();
    Render(1000, SRamp);
    for (int n = 0; n < mFrame; ++n)
    {
      ASSERT_NEAR(mLeft[(size_t)n], (float)n, 0.01) << n;
    }
  }
}

// -------------------------------------------------------------------------------------------------

TEST_F(TMorvexStretcherDspDeviceTest, ReadsStayInsideTheRecordingsAtEveryRateAndTempo)
{
  std::mt19937 Random(2468);
  std::uniform_real_distribution<float> Unit(0.0f, 1.0f);
  std::uniform_real_distribution<float> Noise(-32768.0f, 32767.0f);

  const int Rates[] = { 22050, 44100, 44500, 48000, 88200, 96000, 176400, 192000 };
  const float Tempos[] = { 20.0f, 120.0f, 999.0f };
  std::vector<float> Left(4096), Right(4096);
  mpDevice->SetBlockSize(4096);
  for (int Rate : Rates)
  {
    for (float Tempo : Tempos)
    {
      SCOPED_TRACE(testing::Message() << Rate << " Hz " << Tempo << " bpm");
      gSampleRateScale = 44100.0f / (float)Rate;
      mpDevice->SetSampleRate(Rate);
      mpDevice->SetTempo(Tempo);
      // Past the playhead's limit at the lowest rate (at full speed), a few
      // seconds elsewhere.
      const bool Long = (Rate == 22050 && Tempo == 120.0f);
      int Remaining = Long ? Rate * 17 : Rate * 3;
      while (Remaining > 0)
      {
        for (int Index = 90; Index <= 103; ++Index)
        {
          Scene()->SetParameterValue(Index, Unit(Random));
        }
        if (Long)
        {
          SetSceneValue(TMorvexStretcherDevice::kSpeedOffset, 1.0f);
        }
        const float Action = Unit(Random);
        if (Action < 0.2f && !Long)
        {
          mpDevice->Start();
        }
        else if (Action < 0.25f && !Long)
        {
          mpDevice->Stop();
        }
        else if (Long && !mpDevice->IsRunning())
        {
          mpDevice->Start();
        }
        const int Frames = 1 + (int)(Unit(Random) * 4095.0f);
        for (int i = 0; i < Frames; ++i)
        {
          const float Scale = (Action > 0.95f) ? 1000.0f : 1.0f;
          Left[(size_t)i] = Noise(Random) * Scale;
          Right[(size_t)i] = Noise(Random) * Scale;
        }
        mpDevice->PreProcess(Left.data(), Right.data(), Frames);
        mpDevice->Process(Left.data(), Right.data(), Frames);
        for (int i = 0; i < Frames; ++i)
        {
          ASSERT_TRUE(std::isfinite(Left[(size_t)i]) && std::isfinite(Right[(size_t)i]));
        }
        Remaining -= Frames;
      }
      if (Long)
      {
        // Stopped at the first step at or past the limit.
        EXPECT_GE(Probe().Playhead(), (double)Probe().PlayheadLimit());
        EXPECT_LT(Probe().Playhead(), (double)Probe().PlayheadLimit() + 1.0);
      }
    }
  }
}
