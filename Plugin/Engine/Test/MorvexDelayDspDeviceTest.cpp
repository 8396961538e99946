#include "Plugin/Engine/Source/MorvexDelayDspDevice.h"

#include "Plugin/Engine/Test/DspDeviceTestFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

namespace
{
  class TMorvexDelayDspDeviceTest
    : public TDspDeviceTestFixture<TMorvexDelayDevice, TMorvexDelayDspDevice>
  {
  protected:
    void MakeDevice()
    {
      mpDevice = new TMorvexDelayDspDevice(mpModel, nullptr);
    }

    // Renders the effect alone in blocks of 256, in place.
    void Render(std::vector<float>& Left, std::vector<float>& Right)
    {
      ProcessInPlace(Left, Right, 256);
    }
  };
}

// -------------------------------------------------------------------------------------------------

TEST_F(TMorvexDelayDspDeviceTest, LinesAreSizedForTheSampleRate)
{
  MakeDevice();

  struct TCase { int mRate; int mLineLength; int mSize; int mMinimumDelay; };
  const TCase Cases[] = {
    { 44100, 124031, 131072, 44 },
    { 48000, 135000, 262144, 48 },
    { 96000, 270000, 524288, 96 },
    { 192000, 540000, 1048576, 192 },
  };
  for (const TCase& Case : Cases)
  {
    mpDevice->SetSampleRate(Case.mRate);
    EXPECT_EQ(Probe().LineLength(), Case.mLineLength) << Case.mRate;
    EXPECT_EQ(Probe().LeftLine().Size(), Case.mSize) << Case.mRate;
    EXPECT_EQ(Probe().RightLine().Size(), Case.mSize) << Case.mRate;
    EXPECT_EQ(Probe().MinimumDelay(), Case.mMinimumDelay) << Case.mRate;
  }
}

TEST_F(TMorvexDelayDspDeviceTest, DelayTimesFollowTempoModeDivisionAndSpread)
{
  struct TCase
  {
    float mTempo;
    int mMode;
    float mDivision;
    float mSpread;
    double mLeft;
    double mRight;
  };
  const TCase Cases[] = {
    // A sixteenth at 120 bpm.
    { 120.0f, TMorvexDevice::kTimeModeEven, 16.0f, 0.5f, 5512.5, 5512.5 },
    { 120.0f, TMorvexDevice::kTimeModeTriplet, 8.0f, 0.5f, 7350.0, 7350.0 },
    { 120.0f, TMorvexDevice::kTimeModeDotted, 8.0f, 0.5f, 16537.5, 16537.5 },
    // Free divisions need not be powers of two.
    { 120.0f, TMorvexDevice::kTimeModeFree, 12.0f, 0.5f, 7350.0, 7350.0 },
    // Spread delays one channel by up to half the time more.
    { 120.0f, TMorvexDevice::kTimeModeEven, 16.0f, 1.0f, 5512.5, 8268.75 },
    { 120.0f, TMorvexDevice::kTimeModeEven, 16.0f, 0.0f, 8268.75, 5512.5 },
    // A dotted quarter at 30 bpm does not fit the line.
    { 30.0f, TMorvexDevice::kTimeModeDotted, 4.0f, 0.5f, 124030.0, 124030.0 },
    // The shortest time is one millisecond.
    { 999.0f, TMorvexDevice::kTimeModeTriplet, 256.0f, 0.5f, 44.0, 44.0 },
  };

  for (const TCase& Case : Cases)
  {
    mpModel->TimeModeParameter()->SetDisplayValue((float)Case.mMode);
    mpModel->TimeParameter()->SetDisplayValue(Case.mDivision);
    mpModel->SpreadParameter()->SetValue(Case.mSpread);
    ASSERT_FLOAT_EQ(mpModel->TimeParameter()->DisplayValue(), Case.mDivision);

    MakeDevice();
    mpDevice->SetTempo(Case.mTempo);
    mpDevice->Start();

    // Quantised divisions are exact; a free one is as exact as its
    // normalised value.
    const double Tolerance = (Case.mMode == TMorvexDevice::kTimeModeFree) ? 1e-5 * Case.mLeft : 0.0;
    EXPECT_EQ(Probe().TimeMode(), Case.mMode);
    EXPECT_NEAR(Probe().LeftTarget(), Case.mLeft, Tolerance) << Case.mTempo << " " << Case.mDivision;
    EXPECT_NEAR(Probe().RightTarget(), Case.mRight, Tolerance) << Case.mTempo << " " << Case.mDivision;
    // A start takes the times without gliding.
    EXPECT_EQ(Probe().LeftDelay(), Probe().LeftTarget());
    EXPECT_EQ(Probe().RightDelay(), Probe().RightTarget());
  }
}

TEST_F(TMorvexDelayDspDeviceTest, EchoesLandOnTheSyncedSample)
{
  // 125 bpm: a sixteenth is exactly 5292 samples; the spread puts the
  // right channel's echo half a sixteenth later.
  mpModel->TimeModeParameter()->SetDisplayValue(TMorvexDevice::kTimeModeEven);
  mpModel->TimeParameter()->SetDisplayValue(16.0f);
  mpModel->SpreadParameter()->SetValue(1.0f);
  MakeDevice();
  mpDevice->SetTempo(125.0f);
  mpDevice->Start();
  ASSERT_DOUBLE_EQ(Probe().LeftTarget(), 5292.0);
  ASSERT_DOUBLE_EQ(Probe().RightTarget(), 7938.0);

  // Defaults: send 0.5, feedback 0.5, return 1.
  const int Frames = 3 * 7938 + 100;
  std::vector<float> Left(Frames, 0.0f), Right(Frames, 0.0f);
  const int Impulse = 10;
  Left[Impulse] = 1000.0f;
  Right[Impulse] = -1000.0f;
  Render(Left, Right);

  EXPECT_FLOAT_EQ(Left[Impulse], 1000.0f);
  EXPECT_NEAR(Left[Impulse + 5292], 500.0f, 1e-3);
  EXPECT_NEAR(Left[Impulse + 2 * 5292], 250.0f, 1e-3);
  EXPECT_NEAR(Left[Impulse + 3 * 5292], 125.0f, 1e-3);
  EXPECT_NEAR(Right[Impulse + 7938], -500.0f, 1e-3);
  EXPECT_NEAR(Right[Impulse + 2 * 7938], -250.0f, 1e-3);

  // Nothing anywhere else.
  for (int i = 0; i < Frames; ++i)
  {
    const int FromImpulse = i - Impulse;
    if (FromImpulse < 0 || FromImpulse % 5292 != 0)
    {
      ASSERT_NEAR(Left[i], 0.0f, 1e-3) << i;
    }
    if (FromImpulse < 0 || FromImpulse % 7938 != 0)
    {
      ASSERT_NEAR(Right[i], 0.0f, 1e-3) << i;
    }
  }
}

TEST_F(TMorvexDelayDspDeviceTest, FractionalTimesInterpolateBetweenSamples)
{
  // 120 bpm, 1/16: 5512.5 samples. A constant signal stays constant through
  // the cubic, a single impulse splits over the two neighbours.
  MakeDevice();
  mpDevice->Start();
  ASSERT_DOUBLE_EQ(Probe().LeftTarget(), 5512.5);

  const int Frames = 6000;
  std::vector<float> Left(Frames, 0.0f), Right(Frames, 0.0f);
  Left[0] = 1000.0f;
  Render(Left, Right);

  // Catmull-Rom at f = 0.5: -1/16, 9/16, 9/16, -1/16 of the send level.
  EXPECT_NEAR(Left[5511], -0.0625f * 500.0f, 1e-2);
  EXPECT_NEAR(Left[5512], 0.5625f * 500.0f, 1e-2);
  EXPECT_NEAR(Left[5513], 0.5625f * 500.0f, 1e-2);
  EXPECT_NEAR(Left[5514], -0.0625f * 500.0f, 1e-2);
  EXPECT_NEAR(Left[5510], 0.0f, 1e-2);
  EXPECT_NEAR(Left[5515], 0.0f, 1e-2);
}

TEST_F(TMorvexDelayDspDeviceTest, TimeChangesGlideAtTheSlewRate)
{
  struct TCase { float mSlew; double mGlide; };
  const TCase Cases[] = {
    { 0.0f, 0.00001 },       // the slowest glide
    { 0.5f, 0.0005 },
    { 1.0f, 0.002 },
  };

  for (const TCase& Case : Cases)
  {
    mpModel->TimeParameter()->SetDisplayValue(16.0f);
    mpModel->SlewParameter()->SetValue(Case.mSlew);
    MakeDevice();
    mpDevice->Start();
    ASSERT_NEAR(Probe().Glide(), Case.mGlide, 1e-12);

    // An eighth: the target doubles, the delay follows exponentially.
    mpModel->TimeParameter()->SetDisplayValue(8.0f);
    mpDevice->ApplySceneParameters();
    ASSERT_DOUBLE_EQ(Probe().LeftTarget(), 11025.0);
    ASSERT_DOUBLE_EQ(Probe().LeftDelay(), 5512.5);

    const int Frames = 1000;
    std::vector<float> Left(Frames, 0.0f), Right(Frames, 0.0f);
    Render(Left, Right);
    const double Expected = 11025.0 + (5512.5 - 11025.0) * std::pow(1.0 - Case.mGlide, Frames);
    EXPECT_NEAR(Probe().LeftDelay(), Expected, 1e-6) << Case.mSlew;
    EXPECT_NEAR(Probe().RightDelay(), Expected, 1e-6) << Case.mSlew;
  }
}

TEST_F(TMorvexDelayDspDeviceTest, RetriggerKeepsTheTailAndRestartClearsTheLines)
{
  mpModel->TimeParameter()->SetDisplayValue(16.0f);
  MakeDevice();
  mpDevice->SetTempo(125.0f);
  mpDevice->SetBlockSize(256);
  mpDevice->Start();

  std::vector<float> Left(256, 0.0f), Right(256, 0.0f);
  Left[0] = 1000.0f;
  Render(Left, Right);

  // Retriggered while running: the echo still arrives.
  mpDevice->Start();
  std::vector<float> Tail(5292 - 256 + 1, 0.0f), TailRight(Tail.size(), 0.0f);
  Render(Tail, TailRight);
  EXPECT_NEAR(Tail.back(), 500.0f, 1e-3);

  // Stopped and faded out, then started: the lines are empty again.
  mpDevice->Stop();
  std::vector<float> Block(256, 0.0f), BlockRight(256, 0.0f);
  mpDevice->PreProcess(Block.data(), BlockRight.data(), 256);
  mpDevice->Process(Block.data(), BlockRight.data(), 256);
  ASSERT_FALSE(mpDevice->IsRunning());

  mpDevice->Start();
  const float* pLine = Probe().LeftLine().Buffer();
  double Energy = 0.0;
  for (int i = 0; i < Probe().LeftLine().Size(); ++i)
  {
    Energy += std::fabs(pLine[i]);
  }
  EXPECT_EQ(Energy, 0.0);
  EXPECT_EQ(Probe().LeftLine().WritePosition(), 0);
}

TEST_F(TMorvexDelayDspDeviceTest, FullFeedbackAndSendCirculateWithoutDecay)
{
  mpModel->TimeParameter()->SetDisplayValue(16.0f);
  mpModel->FeedbackParameter()->SetValue(1.0f);
  mpModel->SendParameter()->SetValue(1.0f);
  MakeDevice();
  mpDevice->SetTempo(125.0f);
  mpDevice->Start();

  // Let the send ramp settle before the impulse.
  std::vector<float> Silence(4096, 0.0f), SilenceRight(4096, 0.0f);
  Render(Silence, SilenceRight);
  ASSERT_TRUE(Probe().Send().IsSettled());
  ASSERT_NEAR(Probe().Send().Current(), 1.0f, 1e-5);

  const int Frames = 10 * 5292 + 1;
  std::vector<float> Left(Frames, 0.0f), Right(Frames, 0.0f);
  Left[0] = 1000.0f;
  Render(Left, Right);
  for (int Echo = 1; Echo <= 10; ++Echo)
  {
    EXPECT_NEAR(Left[Echo * 5292], 1000.0f, 1e-2) << Echo;
  }
}

TEST_F(TMorvexDelayDspDeviceTest, ExtremeSettingsStayFiniteAtEveryRate)
{
  const int Rates[] = { 44100, 48000, 96000, 192000 };
  const float Extremes[] = { 0.0f, 1.0f };
  for (int Rate : Rates)
  {
    for (float Extreme : Extremes)
    {
      mpModel->TimeModeParameter()->SetValue(Extreme);
      mpModel->TimeParameter()->SetValue(Extreme);
      mpModel->FeedbackParameter()->SetValue(1.0f);
      mpModel->SlewParameter()->SetValue(Extreme);
      mpModel->SendParameter()->SetValue(1.0f);
      mpModel->SpreadParameter()->SetValue(Extreme);
      mpModel->ReturnParameter()->SetValue(1.0f);
      MakeDevice();
      mpDevice->SetSampleRate(Rate);
      mpDevice->SetTempo(Extreme > 0.5f ? 999.0f : 20.0f);
      mpDevice->Start();

      const int Frames = Rate / 2;
      std::vector<float> Left(Frames), Right(Frames);
      for (int i = 0; i < Frames; ++i)
      {
        Left[i] = (i % 2 == 0) ? 32767.0f : -32768.0f;
        Right[i] = std::sin(0.01f * (float)i) * 32767.0f;
      }
      Render(Left, Right);
      for (int i = 0; i < Frames; ++i)
      {
        ASSERT_TRUE(std::isfinite(Left[i]) && std::isfinite(Right[i])) << Rate << " " << i;
      }
    }
  }
}

namespace
{
  // The Delay's processing written frame by frame and channel by channel,
  // the plain way, one call per block: the device's block loops must give
  // the same samples, bit for bit.
  struct TDelayReference
  {
    std::vector<float> mLines[2];
    int mWritePositions[2];
    double mDelays[2];
    double mTargets[2];
    TRampable<float> mSend;
    TRampable<float> mReturn;
    double mFeedback;
    double mGlide;

    explicit TDelayReference(const TMorvexDspProbe<TMorvexDelayDspDevice>& Probe)
      : mWritePositions{ Probe.LeftLine().WritePosition(), Probe.RightLine().WritePosition() },
        mDelays{ Probe.LeftDelay(), Probe.RightDelay() },
        mTargets{ Probe.LeftTarget(), Probe.RightTarget() },
        mSend(Probe.Send()),
        mReturn(Probe.Return()),
        mFeedback((double)Probe.Feedback()),
        mGlide(Probe.Glide())
    {
      const TPowerOfTwoDelayLine* const pLines[2] = { &Probe.LeftLine(), &Probe.RightLine() };
      for (int Channel = 0; Channel < 2; ++Channel)
      {
        const float* const pBuffer = pLines[Channel]->Buffer();
        mLines[Channel].assign(pBuffer, pBuffer + pLines[Channel]->Size());
      }
    }

    void Process(float* pLeft, float* pRight, int Frames)
    {
      const bool LevelsMoving = !mSend.IsSettled() || !mReturn.IsSettled();
      float* const pBuffers[2] = { pLeft, pRight };
      for (int i = 0; i < Frames; ++i)
      {
        const float Send = LevelsMoving ? mSend.Step() : mSend.Current();
        const float Return = LevelsMoving ? mReturn.Step() : mReturn.Current();
        for (int Channel = 0; Channel < 2; ++Channel)
        {
          std::vector<float>& Line = mLines[Channel];
          const int Size = (int)Line.size();
          mDelays[Channel] = (1.0 - mGlide) * mDelays[Channel] + mGlide * mTargets[Channel];
          double ReadPosition = (double)mWritePositions[Channel] - mDelays[Channel];
          if (ReadPosition < 0.0)
          {
            ReadPosition += (double)Size;
          }
          const int Index = (int)ReadPosition;
          const double Fraction = ReadPosition - (double)Index;
          const double YM1 = Line[(size_t)((Index - 1 + Size) % Size)];
          const double Y0 = Line[(size_t)(Index % Size)];
          const double Y1 = Line[(size_t)((Index + 1) % Size)];
          const double Y2 = Line[(size_t)((Index + 2) % Size)];
          const double Echo = Y0 + Fraction * ((Y1 - YM1) / 2.0 + Fraction * ((YM1 - 2.5 * Y0 +
            2.0 * Y1 - 0.5 * Y2) + Fraction * (1.5 * (Y0 - Y1) + 0.5 * (Y2 - YM1))));
          const double Input = (double)pBuffers[Channel][i];
          const float Fed = (float)((double)Send * Input + mFeedback * Echo);
          Line[(size_t)mWritePositions[Channel]] = std::isfinite(Fed) ? Fed : 0.0f;
          mWritePositions[Channel] = (mWritePositions[Channel] + 1) % Size;
          pBuffers[Channel][i] = (float)(Input + (double)Return * Echo);
        }
      }
    }
  };
}

TEST_F(TMorvexDelayDspDeviceTest, BlockLoopsGiveTheSamplesOfAPlainFrameLoop)
{
  struct TCase
  {
    float mDivision;      // before and after the change: the times glide
    float mNewDivision;
    float mSlew;
    float mSend;          // after the change: the send ramps
    float mFeedback;
    float mSpread;
    int mRate;
    int mBlockFrames;
    float mTempo = 120.0f;
  };
  const TCase Cases[] = {
    // Settled times and levels.
    { 16.0f, 16.0f, 0.5f, 0.5f, 0.5f, 0.5f, 44100, 512 },
    { 64.0f, 64.0f, 0.0f, 1.0f, 1.0f, 0.9f, 96000, 129 },
    // Times gliding, slowly and at the fastest rate.
    { 16.0f, 32.0f, 0.2f, 0.5f, 0.5f, 0.5f, 44100, 128 },
    { 64.0f, 4.0f, 1.0f, 0.5f, 0.8f, 0.1f, 48000, 2048 },
    // So slow a glide that some chunks still read one sample further per
    // frame and others do not.
    { 16.0f, 8.0f, 0.0f, 0.5f, 0.5f, 0.5f, 44100, 16 },
    { 16.0f, 8.0f, 0.0f, 0.0f, 0.5f, 0.5f, 44100, 13 },
    // Levels ramping, with and without a glide.
    { 32.0f, 32.0f, 0.5f, 0.0f, 0.3f, 0.5f, 44100, 32 },
    { 8.0f, 64.0f, 1.0f, 1.0f, 0.0f, 0.7f, 192000, 7 },
    { 32.0f, 16.0f, 0.7f, 0.2f, 0.95f, 0.3f, 22050, 1 },
    // The shortest time, one millisecond: 44 samples, shorter than a chunk,
    // so that frames read what earlier frames of their chunk wrote; odd
    // chunks leave one frame over.
    { 256.0f, 256.0f, 0.5f, 0.5f, 0.9f, 0.5f, 44100, 43, 999.0f },
    { 256.0f, 256.0f, 0.5f, 0.2f, 0.9f, 0.5f, 44100, 128, 999.0f },
    { 256.0f, 256.0f, 0.5f, 0.5f, 0.9f, 1.0f, 44100, 33, 999.0f },
    // Times of a few samples at a low rate: 2, 2.5, 2.5 and 3.75, 3.5 (a
    // frame reads up to two samples after Y0, so at 2.5 it reads the sample
    // the frame just before it wrote, at 3.5 the one before that).
    { 256.0f, 256.0f, 0.5f, 0.5f, 0.9f, 0.5f, 2000, 64, 999.0f },
    { 256.0f, 256.0f, 0.5f, 0.5f, 0.9f, 0.5f, 2000, 64, 750.0f },
    { 256.0f, 256.0f, 0.5f, 0.5f, 0.9f, 1.0f, 2000, 65, 750.0f },
    { 256.0f, 256.0f, 0.5f, 0.5f, 0.9f, 0.5f, 2000, 64, 1875.0f / 3.5f },
  };

  for (const TCase& Case : Cases)
  {
    SCOPED_TRACE(testing::Message() << "1/" << Case.mDivision << " to 1/" << Case.mNewDivision <<
      ", slew " << Case.mSlew << ", send " << Case.mSend << ", feedback " << Case.mFeedback <<
      ", spread " << Case.mSpread << ", " << Case.mRate << " Hz, blocks of " <<
      Case.mBlockFrames << ", " << Case.mTempo << " bpm");
    mpModel->TimeParameter()->SetDisplayValue(Case.mDivision);
    mpModel->SlewParameter()->SetValue(Case.mSlew);
    mpModel->SendParameter()->SetValue(0.5f);
    mpModel->ReturnParameter()->SetValue(1.0f);
    mpModel->FeedbackParameter()->SetValue(Case.mFeedback);
    mpModel->SpreadParameter()->SetValue(Case.mSpread);
    MakeDevice();
    mpDevice->SetSampleRate(Case.mRate);
    mpDevice->SetTempo(Case.mTempo);
    mpDevice->Start();

    const int Frames = 3 * Case.mRate;
    std::vector<float> Left((size_t)Frames), Right((size_t)Frames);
    uint32_t Noise = 777u;
    for (int i = 0; i < Frames; ++i)
    {
      Noise = Noise * 1664525u + 1013904223u;
      Left[(size_t)i] = 20000.0f * std::sin(0.003f * (float)i) + (float)(Noise >> 22);
      Right[(size_t)i] = ((i / 700) % 2 == 0) ? (float)(Noise & 0x3fff) - 8192.0f : 0.0f;
    }
    Left[(size_t)Frames / 2] = NAN;
    Right[(size_t)Frames / 2 + 1] = INFINITY;
    Right[(size_t)Frames / 2 + 2] = 3.0e38f;

    // A second to fill the lines, then the new time and send.
    const int Warm = Case.mRate;
    std::vector<float> WarmLeft(Left.begin(), Left.begin() + Warm);
    std::vector<float> WarmRight(Right.begin(), Right.begin() + Warm);
    ProcessInPlace(WarmLeft, WarmRight, Case.mBlockFrames);
    mpModel->TimeParameter()->SetDisplayValue(Case.mNewDivision);
    mpModel->SendParameter()->SetValue(Case.mSend);
    mpDevice->ApplySceneParameters();

    TDelayReference Reference(Probe());
    std::vector<float> RestLeft(Left.begin() + Warm, Left.end());
    std::vector<float> RestRight(Right.begin() + Warm, Right.end());
    std::vector<float> ExpectedLeft = RestLeft, ExpectedRight = RestRight;
    // In the same blocks: whether the levels move is decided per block.
    for (int Start = 0; Start < Frames - Warm; Start += Case.mBlockFrames)
    {
      Reference.Process(&ExpectedLeft[(size_t)Start], &ExpectedRight[(size_t)Start],
        std::min(Case.mBlockFrames, Frames - Warm - Start));
    }
    ProcessInPlace(RestLeft, RestRight, Case.mBlockFrames);

    for (size_t i = 0; i < RestLeft.size(); ++i)
    {
      ASSERT_EQ(std::memcmp(&RestLeft[i], &ExpectedLeft[i], sizeof(float)), 0) << "frame " <<
        i << ": " << RestLeft[i] << " for " << ExpectedLeft[i];
      ASSERT_EQ(std::memcmp(&RestRight[i], &ExpectedRight[i], sizeof(float)), 0) << "frame " <<
        i << ": " << RestRight[i] << " for " << ExpectedRight[i];
    }
    EXPECT_EQ(Probe().LeftDelay(), Reference.mDelays[0]);
    EXPECT_EQ(Probe().RightDelay(), Reference.mDelays[1]);
    EXPECT_EQ(Probe().LeftLine().WritePosition(), Reference.mWritePositions[0]);
    EXPECT_EQ(Probe().RightLine().WritePosition(), Reference.mWritePositions[1]);
  }
}

TEST_F(TMorvexDelayDspDeviceTest, ChannelsInOneBufferReadTheirInputBeforeEitherWrites)
{
  // Both channels in the same samples: each frame's input feeds both lines,
  // and the right channel's output is what stays, as with two buffers.
  const int BlockFrames[] = { 128, 33 };
  for (int Block : BlockFrames)
  {
    SCOPED_TRACE(testing::Message() << "blocks of " << Block);
    MakeDevice();
    mpDevice->Start();
    const int Frames = 3 * 44100;
    std::vector<float> Shared((size_t)Frames);
    for (int i = 0; i < Frames; ++i)
    {
      Shared[(size_t)i] = 20000.0f * std::sin(0.003f * (float)i) + (float)(i % 97);
    }
    std::vector<float> Left = Shared, Right = Shared;
    for (int Start = 0; Start < Frames; Start += Block)
    {
      const int Count = std::min(Block, Frames - Start);
      mpDevice->ProcessEffect(&Shared[(size_t)Start], &Shared[(size_t)Start], Count);
    }

    MakeDevice();
    mpDevice->Start();
    ProcessInPlace(Left, Right, Block);
    for (size_t i = 0; i < Shared.size(); ++i)
    {
      ASSERT_EQ(std::memcmp(&Shared[i], &Right[i], sizeof(float)), 0) << "frame " << i <<
        ": " << Shared[i] << " for " << Right[i];
    }
  }
}
