#include "Plugin/Engine/Source/MorvexShufflerDspDevice.h"

#include "Plugin/Engine/Source/MorvexDeClickEnvelope.h"
#include "Plugin/Engine/Test/DspDeviceTestFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <random>
#include <set>
#include <vector>

namespace
{
  // A slice of a sixteenth at 120 bpm and 44100 Hz, rounded.
  const int kSixteenth = 5513;

  class TMorvexShufflerDspDeviceTest
    : public TDspDeviceTestFixture<TMorvexShufflerDevice, TMorvexShufflerDspDevice>
  {
  protected:
    TMorvexShufflerDspDeviceTest() { Restart(); }

    // Chances as normalised values; times as beat times.
    void SetChances(float Shuffle, float Repeat, float Reverse)
    {
      SetSceneValue(TMorvexShufflerDevice::kShuffleChanceOffset, Shuffle);
      SetSceneValue(TMorvexShufflerDevice::kRepeatChanceOffset, Repeat);
      SetSceneValue(TMorvexShufflerDevice::kReverseChanceOffset, Reverse);
    }

    void SetTimes(float MinTime, float MaxTime, int TimeMode = TMorvexDevice::kTimeModeEven)
    {
      TMorvexValueConverter* pTime = mpModel->MinTimeParameter()->Converter();
      pTime->SetQuantized(TimeMode != TMorvexDevice::kTimeModeFree);
      SetSceneValue(TMorvexShufflerDevice::kMinTimeOffset,
        pTime->DisplayToValue(MinTime));
      SetSceneValue(TMorvexShufflerDevice::kMaxTimeOffset,
        pTime->DisplayToValue(MaxTime));
      SetSceneValue(TMorvexShufflerDevice::kTimeModeOffset,
        mpModel->TimeModeParameter()->Converter()->DisplayToValue((float)TimeMode));
    }

    void SetRange(float Beats)
    {
      SetSceneValue(TMorvexShufflerDevice::kRangeOffset,
        mpModel->RangeParameter()->Converter()->DisplayToValue(Beats));
    }

    // In the engine's range and naming its frame (modulo 65536).
    static float SInput(int Frame) { return (float)(Frame % 65536) - 32768.0f; }

    // The effect alone, in blocks of 256; the right input is the negative
    // of the left.
    void Render(int Frames) { RenderEffect(Frames, 256, SInput); }

    // The input frame whose sample was played at Frame, taken as the one
    // nearest to Expected among those with that sample.
    int PlayedFrame(int Frame, int Expected) const
    {
      const int Value = (int)mLeft[(size_t)Frame] + 32768;
      const int Base = Expected - ((Expected % 65536) + 65536) % 65536;
      int Best = Base + Value;
      for (int Candidate : { Base + Value - 65536, Base + Value + 65536 })
      {
        if (std::abs(Candidate - Expected) < std::abs(Best - Expected))
        {
          Best = Candidate;
        }
      }
      return Best;
    }
  };

  using TChannel = TMorvexShufflerDspDevice::TChannel;

  // A channel at 44100 Hz limits holding Samples from position 0 on, its
  // positions back at the start.
  void SFill(TChannel& Channel, const std::vector<float>& Samples, int BaseLength)
  {
    Channel.SetCrossfadeRange(11, 88);
    Channel.Resize(BaseLength);
    for (float Sample : Samples)
    {
      Channel.Write(Sample);
      Channel.Read();
    }
    Channel.Reset();
  }
}

// -------------------------------------------------------------------------------------------------

TEST_F(TMorvexShufflerDspDeviceTest, RingsAndCrossfadeLimitsFollowTheSampleRate)
{
  struct TCase { int mRate; int mMin; int mMax; int mBase; };
  const TCase Cases[] = {
    { 22050, 6, 44, 165375 },
    { 44100, 11, 88, 330750 },
    { 48000, 12, 96, 360000 },
    { 96000, 24, 192, 720000 },
    { 192000, 48, 384, 1440000 },
  };
  for (const TCase& Case : Cases)
  {
    SCOPED_TRACE(Case.mRate);
    mpDevice->SetSampleRate(Case.mRate);
    for (const TChannel* pChannel : { &Probe().LeftChannel(), &Probe().RightChannel() })
    {
      EXPECT_EQ(pChannel->MinCrossfade(), Case.mMin);
      EXPECT_EQ(pChannel->MaxCrossfade(), Case.mMax);
      EXPECT_EQ(pChannel->Fade()->NumberOfPoints(), Case.mMax);
      EXPECT_EQ(pChannel->BaseLength(), Case.mBase);
      EXPECT_EQ(pChannel->TotalLength(), Case.mBase + Case.mMax);
      EXPECT_EQ(pChannel->WritePosition(), 0);
    }
    EXPECT_DOUBLE_EQ(Probe().SamplesPerBeat(), Case.mRate * 0.5);
  }
}

TEST_F(TMorvexShufflerDspDeviceTest, JumpCrossfadesGrowWithTheStepInLevel)
{
  struct TCase { float mFrom; float mTo; int mLength; };
  const float Huge = 1.0e6f;
  const TCase Cases[] = {
    { 1234.0f, 1234.0f, 11 },
    { 0.0f, 32767.0f, 63 },
    { -32768.0f, 32767.0f, 74 },
    { 32767.0f, -32768.0f, 74 },
    // Levels beyond the engine's range stop at the longest crossfade.
    { -Huge, Huge, 88 },
    { 0.0f, std::numeric_limits<float>::quiet_NaN(), 88 },
  };
  for (const TCase& Case : Cases)
  {
    SCOPED_TRACE(testing::Message() << Case.mFrom << " -> " << Case.mTo);
    TChannel Channel;
    SFill(Channel, { Case.mFrom, Case.mTo }, 1000);
    Channel.StartJump(1, 1);
    EXPECT_EQ(Channel.CrossfadeLength(), Case.mLength);
    EXPECT_EQ(Channel.CrossfadeRemaining(), Case.mLength);
    EXPECT_EQ(Channel.JumpPosition(), 1);
  }
}

TEST_F(TMorvexShufflerDspDeviceTest, ReadCrossfadesToTheJumpAndTurnsAtTheEndsOfTheRing)
{
  // A ramp in the ring: the read plays 500 on, the jump goes back to 100
  // and plays backward.
  std::vector<float> Ramp(1088);
  for (int i = 0; i < 1088; ++i)
  {
    Ramp[(size_t)i] = (float)i;
  }
  TChannel Channel;
  SFill(Channel, Ramp, 1000);
  ASSERT_EQ(Channel.TotalLength(), 1088);
  for (int i = 0; i < 500; ++i)
  {
    Channel.Read();
  }
  ASSERT_EQ(Channel.ReadPosition(), 500);

  Channel.StartJump(100, -1);
  const int Length = Channel.CrossfadeLength();
  TMorvexDeClickEnvelope Fade(88);
  for (int k = 0; k < Length; ++k)
  {
    const double t = Fade.Interpolate((double)k / (double)Length);
    ASSERT_NEAR(Channel.Read(), (1.0 - t) * (500 + k) + t * (100 - k), 1e-3) << k;
  }
  EXPECT_EQ(Channel.CrossfadeRemaining(), 0);
  EXPECT_EQ(Channel.ReadDirection(), -1);
  EXPECT_EQ(Channel.ReadPosition(), 100 - Length);

  // Backward to the start, where it turns forward (position 0 played twice).
  std::vector<float> Played;
  for (int i = 0; i < 100; ++i)
  {
    Played.push_back(Channel.Read());
  }
  const int Zero = 100 - Length;
  EXPECT_EQ(Played[(size_t)Zero], 0.0f);
  EXPECT_EQ(Played[(size_t)Zero + 1], 0.0f);
  EXPECT_EQ(Played[(size_t)Zero + 2], 1.0f);
  EXPECT_EQ(Channel.ReadDirection(), 1);

  // At the far end the last sample plays twice and the read turns back.
  Channel.StartJump(1086, 1);
  for (int i = 0; i < 88; ++i)
  {
    Channel.Read();
  }
  EXPECT_EQ(Channel.ReadDirection(), -1);
  EXPECT_LT(Channel.ReadPosition(), 1087);
}

TEST_F(TMorvexShufflerDspDeviceTest, NoChancesPassTheInputUntilTheRingWrapsAndThenTurn)
{
  SetChances(0.0f, 0.0f, 0.0f);
  SetTimes(16.0f, 16.0f);
  mpDevice->Start();
  ASSERT_EQ(Probe().SliceLength(), kSixteenth);

  const int Total = Probe().LeftChannel().TotalLength();
  ASSERT_EQ(Total, 330838);
  const int NextSlice = (Total / kSixteenth + 1) * kSixteenth;
  Render(NextSlice + 1000);

  for (int n = 0; n < Total; ++n)
  {
    ASSERT_NEAR(mLeft[(size_t)n], SInput(n), 1e-3) << n;
    ASSERT_NEAR(mRight[(size_t)n], -SInput(n), 1e-3) << n;
  }
  // The write position wrapped: the read turns at the end of the ring, the
  // last sample twice, and plays backward until the next slice start.
  for (int n = Total; n < NextSlice; ++n)
  {
    ASSERT_EQ(mLeft[(size_t)n], SInput(2 * Total - 1 - n)) << n;
  }
  // That slice starts at the live input again, the newest sample of the
  // ring's new round.
  for (int n = NextSlice + 88; n < NextSlice + 1000; ++n)
  {
    ASSERT_EQ(mLeft[(size_t)n], SInput(n)) << n;
  }
}

TEST_F(TMorvexShufflerDspDeviceTest, ReverseAlwaysPlaysEverySliceBackwardFromItsStart)
{
  SetChances(0.0f, 0.0f, 1.0f);
  SetTimes(16.0f, 16.0f);
  mpDevice->Start();
  Render(4 * kSixteenth);

  // The first slice starts at the start of the ring and turns forward there.
  for (int k = 88; k < kSixteenth; ++k)
  {
    ASSERT_EQ(mLeft[(size_t)k], SInput(k - 1)) << k;
  }
  for (int Slice = 1; Slice < 4; ++Slice)
  {
    const int Start = Slice * kSixteenth;
    for (int k = 88; k < kSixteenth; ++k)
    {
      ASSERT_EQ(mLeft[(size_t)(Start + k)], SInput(Start - k)) << Slice << " " << k;
      ASSERT_EQ(mRight[(size_t)(Start + k)], -SInput(Start - k)) << Slice << " " << k;
    }
  }
}

TEST_F(TMorvexShufflerDspDeviceTest, RepeatAlwaysLoopsTheFirstSliceOfTheRun)
{
  SetChances(1.0f, 1.0f, 0.0f);
  SetTimes(16.0f, 16.0f);
  mpDevice->Start();
  Render(5 * kSixteenth);

  for (int Slice = 0; Slice < 5; ++Slice)
  {
    const int Start = Slice * kSixteenth;
    for (int k = 88; k < kSixteenth; ++k)
    {
      ASSERT_EQ(mLeft[(size_t)(Start + k)], SInput(k)) << Slice << " " << k;
    }
  }
  EXPECT_EQ(Probe().Target(), 0);
}

TEST_F(TMorvexShufflerDspDeviceTest, ShuffledSlicesStartWholeSliceLengthsBackWithinTheRange)
{
  // Two beats of range hold eight sixteenths (of 5512.5 samples).
  SetChances(1.0f, 0.0f, 0.0f);
  SetTimes(16.0f, 16.0f);
  SetRange(2.0f);
  mpDevice->SeedRandom(777);
  mpDevice->Start();
  ASSERT_EQ(Probe().Range(), 2);

  const int Slices = 60;
  Render(Slices * kSixteenth);

  std::set<int> Choices;
  for (int Slice = 0; Slice < Slices; ++Slice)
  {
    SCOPED_TRACE(Slice);
    const int Start = Slice * kSixteenth;
    const int Played = PlayedFrame(Start + 100, Start - 22050);
    const int Back = Start - (Played - 100);
    // Within the range and never before the start of the ring.
    ASSERT_GE(Back, 0);
    ASSERT_LE(Back, std::min(Start, 44100));
    // A whole number of slice lengths back.
    int j = 0;
    while (j <= 8 && (int)(j * 5512.5) != Back)
    {
      ++j;
    }
    ASSERT_LE(j, 8) << Back;
    ASSERT_LE(j * 5512.5, (double)Start);
    Choices.insert(j);

    // After the crossfade the slice plays on from there.
    for (int k = 88; k < kSixteenth; k += 97)
    {
      ASSERT_EQ(mLeft[(size_t)(Start + k)], SInput(Played - 100 + k)) << k;
    }
  }
  // The first slice can only start at the live input; later ones vary.
  EXPECT_GE(Choices.size(), 5u);
}

TEST_F(TMorvexShufflerDspDeviceTest, TheSameSeedRepeatsTheSameChoicesAndOthersDiffer)
{
  SetChances(0.8f, 0.3f, 0.3f);
  SetTimes(4.0f, 32.0f, TMorvexDevice::kTimeModeFree);
  SetRange(4.0f);
  const int Frames = 44100 * 4;

  // What the engine does when the sequencer starts: reseed, then start.
  auto RenderRun = [&](int Seed, bool Reseed) {
    if (Reseed)
    {
      mpDevice->SeedRandom(Seed);
    }
    mpDevice->OnStart();
    mLeft.clear();
    mRight.clear();
    mFrame = 0;
    Render(Frames);
    return mLeft;
  };

  mpDevice->Start();
  const std::vector<float> First = RenderRun(31337 + 8, true);
  const std::vector<float> Again = RenderRun(31337 + 8, true);
  EXPECT_EQ(First, Again);

  // A new device in another instance repeats it too.
  Restart();
  mpDevice->Start();
  EXPECT_EQ(RenderRun(31337 + 8, true), First);

  // The generator keeps its state across starts: without reseeding the next
  // run continues the sequence and differs.
  EXPECT_NE(RenderRun(0, false), First);

  // Another seed (another scene or start position) gives other choices.
  int Differences = 0;
  const std::vector<float> Other = RenderRun(31337 + 9, true);
  for (int n = 0; n < Frames; ++n)
  {
    Differences += (Other[(size_t)n] != First[(size_t)n]) ? 1 : 0;
  }
  EXPECT_GT(Differences, Frames / 4);
}

// -------------------------------------------------------------------------------------------------

TEST_F(TMorvexShufflerDspDeviceTest, ReadsStayInsideTheRingsAtEveryRateAndTempo)
{
  std::mt19937 Random(999);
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
      mpDevice->SeedRandom((int)(Unit(Random) * 100000.0f));
      // Past the ring's wrap at the lowest rate, a few seconds elsewhere.
      int Remaining = (Rate == 22050) ? Rate * 9 : Rate * 3;
      while (Remaining > 0)
      {
        for (int Index = 190; Index <= 203; ++Index)
        {
          Scene()->SetParameterValue(Index, Unit(Random));
        }
        mpModel->MinTimeParameter()->Converter()->SetQuantized(Unit(Random) < 0.5f);
        const float Action = Unit(Random);
        if (Action < 0.2f)
        {
          mpDevice->Start();
        }
        else if (Action < 0.25f)
        {
          mpDevice->Stop();
        }
        const int Frames = 1 + (int)(Unit(Random) * 4095.0f);
        for (int i = 0; i < Frames; ++i)
        {
          // Now and then far beyond the engine's range.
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
    }
  }
  mpModel->MinTimeParameter()->Converter()->SetQuantized(true);
}
