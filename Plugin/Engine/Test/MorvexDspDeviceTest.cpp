/*
 * Checks the de-click fade curve and the DSP device base class that uses it. A small test effect
 * counts the hooks the base calls and can replace its input by constants, so that fade position
 * and mixer gains can be read off the output as plain numbers. A device is built on a model, takes
 * its first values from the scene, and is then driven with PreProcess and Process per sub-block.
 * Start and Stop lead it through fading in, on, fading out and off. While it follows the scene, a
 * processed sub-block reads the scene's values again; after Stop they stay frozen.
 */
#include "Plugin/Engine/Source/MorvexDeClickEnvelope.h"
#include "Plugin/Engine/Source/MorvexDspDevice.h"
#include "Plugin/Engine/Test/EngineTestEnvironment.h"
#include "Plugin/Engine/Test/DeviceTestDocument.h"
#include "Plugin/Engine/Test/DspTestSignals.h"

#include "Framework/Audio/Source/LadderFilter.h"
#include "Framework/Audio/Source/SampleRateScale.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace
{
  const double kPi = 3.14159265358979323846;

  // The fade curve as the sound designer wrote it down.
  double SCurvePoint(int i, int N)
  {
    // The inner sine turns i/N into a value between -1 and 1, and the outer one bends that into 0
    // to 1. At i = 0 the inner sine is -1 and the result 0; at i = N/2 it is 0 and the result
    // sin(pi/4), about 0.707. The value 1 belongs to i = N, one past the last point.
    return std::sin((std::sin(((double)i / (double)N - 0.5) * kPi) + 1.0) * kPi / 4.0);
  }

  // Host indexes of the Delay's block (device 9, first host index 170).
  const int kDeviceIndex = 9;
  const int kFirstHostIndex = 170;
  // These offsets must match the places where the base class looks for its shared mixer and filter
  // values, from 171 for the mix to 176 for Q.
  const int kMix = kFirstHostIndex + 1;
  const int kPan = kFirstHostIndex + 2;
  const int kVolume = kFirstHostIndex + 3;
  const int kType = kFirstHostIndex + 4;
  const int kFrequency = kFirstHostIndex + 5;
  const int kQ = kFirstHostIndex + 6;

  // Longer than the longest device fade run here, 96 samples at 96000 Hz, so one block of this
  // size completes a fade.
  const int kBlock = 256;
}

// =================================================================================================

TEST(TMorvexDeClickEnvelopeTest, PointsRiseFromZeroToJustBelowOne)
{
  // N = 1 is the edge case: the curve is the single point 0, which is its first and its last point
  // and still below 1.
  for (int N : { 1, 2, 44, 48, 64, 96, 128 })
  {
    SCOPED_TRACE(N);
    TPtr<TMorvexDeClickEnvelope> pEnvelope = new TMorvexDeClickEnvelope(N);
    ASSERT_EQ(pEnvelope->NumberOfPoints(), N);
    EXPECT_EQ(pEnvelope->LastIndex(), N - 1);
    EXPECT_EQ(pEnvelope->Value(0), 0.0);
    for (int i = 0; i < N; ++i)
    {
      EXPECT_NEAR(pEnvelope->Value(i), SCurvePoint(i, N), 1e-15);
      if (i > 0)
      {
        EXPECT_GT(pEnvelope->Value(i), pEnvelope->Value(i - 1));
      }
    }
    EXPECT_LT(pEnvelope->Value(N - 1), 1.0);
  }

  // The middle of the curve is sin(pi / 4).
  TPtr<TMorvexDeClickEnvelope> pEnvelope = new TMorvexDeClickEnvelope(44);
  EXPECT_NEAR(pEnvelope->Value(22), std::sqrt(0.5), 1e-15);
  // Indexes outside the curve read its ends.
  EXPECT_EQ(pEnvelope->Value(-5), pEnvelope->Value(0));
  EXPECT_EQ(pEnvelope->Value(1000), pEnvelope->Value(43));
}

TEST(TMorvexDeClickEnvelopeTest, SetLengthRebuildsAndFreesForZero)
{
  // Asking for the current length must keep the buffer, which the unchanged pointer shows. Length
  // 0 frees it, and reads then give 0.0 although Points() is null. A negative length counts as 0.
  TPtr<TMorvexDeClickEnvelope> pEnvelope = new TMorvexDeClickEnvelope(64);
  const double* pOldPoints = pEnvelope->Points();

  pEnvelope->SetLength(64);
  EXPECT_EQ(pEnvelope->Points(), pOldPoints);

  pEnvelope->SetLength(48);
  EXPECT_EQ(pEnvelope->NumberOfPoints(), 48);
  EXPECT_NEAR(pEnvelope->Value(24), std::sqrt(0.5), 1e-15);
  EXPECT_NEAR(pEnvelope->Value(47), SCurvePoint(47, 48), 1e-15);

  pEnvelope->SetLength(0);
  EXPECT_EQ(pEnvelope->NumberOfPoints(), 0);
  EXPECT_EQ(pEnvelope->Points(), nullptr);
  EXPECT_EQ(pEnvelope->Value(0), 0.0);
  EXPECT_EQ(pEnvelope->Interpolate(0.5), 0.0);

  pEnvelope->SetLength(-3);
  EXPECT_EQ(pEnvelope->NumberOfPoints(), 0);
}

TEST(TMorvexDeClickEnvelopeTest, InterpolateReadsTheWholeCurveLinearly)
{
  // Position 1 stands for the last point, so five points make four steps: 0.3125 * 4 = 1.25, a
  // quarter past point 1.
  TPtr<TMorvexDeClickEnvelope> pEnvelope = new TMorvexDeClickEnvelope(5);
  const double P1 = pEnvelope->Value(1);
  const double P2 = pEnvelope->Value(2);

  EXPECT_EQ(pEnvelope->Interpolate(0.0), 0.0);
  EXPECT_EQ(pEnvelope->Interpolate(1.0), pEnvelope->Value(4));
  // Position 0.5 is point 2 of 0..4, position 0.3125 lies a quarter of the
  // way from point 1 to point 2.
  EXPECT_NEAR(pEnvelope->Interpolate(0.5), P2, 1e-15);
  EXPECT_NEAR(pEnvelope->Interpolate(0.3125), P1 + (P2 - P1) * 0.25, 1e-15);
  // Outside [0, 1] the ends hold.
  EXPECT_EQ(pEnvelope->Interpolate(-1.0), 0.0);
  EXPECT_EQ(pEnvelope->Interpolate(7.0), pEnvelope->Value(4));

  TPtr<TMorvexDeClickEnvelope> pSingle = new TMorvexDeClickEnvelope(1);
  // A single point leaves zero steps, so the position 0.7 lands on point 0 as well.
  EXPECT_EQ(pSingle->Interpolate(0.7), 0.0);
}

// =================================================================================================

// An effect that either passes its input or replaces it by constants, and
// counts what the base calls.
class TDspTestEffect : public TMorvexDspDevice
{
public:
  explicit TDspTestEffect(TMorvexDevice* pModel)
    : TMorvexDspDevice(pModel, nullptr, kDeviceIndex) { }

  void ProcessEffect(float* pLeft, float* pRight, int Frames) override
  {
    // With mReplace off the buffers stay as they are. Wet then equals dry, and a fade between the
    // two cannot be seen in the output.
    ++mEffectCalls;
    if (mReplace)
    {
      for (int i = 0; i < Frames; ++i)
      {
        pLeft[i] = mWetLeft;
        pRight[i] = mWetRight;
      }
    }
  }

  void AnalyzeDry(const float* pDryLeft, const float* pDryRight, int Frames) override
  {
    ++mAnalyzeCalls;
    mAnalyzedFrames = Frames;
    // Kept as copies, so that a test can look at the samples after the call has returned.
    mAnalyzedLeft.assign(pDryLeft, pDryLeft + Frames);
    mAnalyzedRight.assign(pDryRight, pDryRight + Frames);
  }

  void OnSampleRateChanged(int SampleRate) override { ++mSampleRateCalls; }
  void OnTempoChanged(float BeatsPerMinute) override { ++mTempoCalls; }
  void OnBlockSizeChanged(int Frames) override { ++mBlockSizeCalls; }
  void OnStart() override { ++mStartCalls; }
  // Start leads here instead of to OnStart while the device is still running, which includes a
  // fade-out in progress.
  void OnRetrigger() override { ++mRetriggerCalls; }
  void OnSceneParametersApplied() override { ++mApplyCalls; }

  bool mReplace = false;
  float mWetLeft = 0.0f;
  float mWetRight = 0.0f;

  int mEffectCalls = 0;
  int mAnalyzeCalls = 0;
  int mAnalyzedFrames = 0;
  std::vector<float> mAnalyzedLeft;
  std::vector<float> mAnalyzedRight;
  int mSampleRateCalls = 0;
  int mTempoCalls = 0;
  int mBlockSizeCalls = 0;
  int mStartCalls = 0;
  int mRetriggerCalls = 0;
  int mApplyCalls = 0;
};

class TMorvexDspDeviceTest : public ::testing::Test
{
protected:
  void SetUp() override
  {
    // A global that outlives the fixture; it is set here so that a value left behind by another
    // test cannot shift the results.
    gSampleRateScale = 1.0f;
    mpDocument = new TDeviceTestDocument(false);
    mpModel = new TMorvexDevice("Delay", mpDocument, kDeviceIndex, kFirstHostIndex);
    // Full mix, centred pan and volume 0.5 amount to a gain of 1, and type 0 switches the filter
    // off. This has to come before the device is built, because its constructor takes over the
    // scene's values.
    SetCommon(1.0f, 0.5f, 0.5f, 0.0f, 0.5f, 0.2f);
    mpDevice = new TDspTestEffect(mpModel);
  }

  void TearDown() override
  {
    // Released in the reverse order of construction: the device was built on the model, the model
    // on the document.
    mpDevice = nullptr;
    mpModel = nullptr;
    mpDocument = nullptr;
  }

  TMorvexScene* Scene() const { return mpDocument->ActiveScene(); }

  void SetCommon(float Mix, float Pan, float Volume, float Type, float Frequency, float Q,
    TMorvexScene* pScene = nullptr)
  {
    TMorvexScene* pTarget = pScene ? pScene : Scene();
    pTarget->SetParameterValue(kMix, Mix);
    pTarget->SetParameterValue(kPan, Pan);
    pTarget->SetParameterValue(kVolume, Volume);
    pTarget->SetParameterValue(kType, Type);
    pTarget->SetParameterValue(kFrequency, Frequency);
    pTarget->SetParameterValue(kQ, Q);
  }

  // One sub-block, as the engine hands it to a running device.
  void Run(std::vector<float>& Left, std::vector<float>& Right, int Offset, int Frames)
  {
    // PreProcess has to come first: it takes the dry copy, and Process then overwrites the same
    // buffers in place.
    mpDevice->PreProcess(&Left[(size_t)Offset], &Right[(size_t)Offset], Frames);
    mpDevice->Process(&Left[(size_t)Offset], &Right[(size_t)Offset], Frames);
  }

  // A constant dry input, processed in one sub-block.
  void RunConstant(float Left, float Right, int Frames)
  {
    mLeft.assign((size_t)Frames, Left);
    mRight.assign((size_t)Frames, Right);
    Run(mLeft, mRight, 0, Frames);
  }

  // Started, with the fade-in behind it.
  void StartAndSettle()
  {
    mpDevice->Start();
    // A block of 256 samples outlasts the 44-sample fade at 44100 Hz. A failed ASSERT in here ends
    // this helper alone, not the test that called it.
    RunConstant(0.0f, 0.0f, kBlock);
    ASSERT_EQ(mpDevice->DeClickState(), TMorvexDspDevice::kDeClickOn);
  }

  // Start, a whole fade-in, Stop, a whole fade-out, checked sample by
  // sample.
  void CheckFadesAt(int Rate);

  TPtr<TDeviceTestDocument> mpDocument;
  TPtr<TMorvexDevice> mpModel;
  TPtr<TDspTestEffect> mpDevice;
  std::vector<float> mLeft;
  std::vector<float> mRight;
};

TEST_F(TMorvexDspDeviceTest, ConstructionTakesDefaultsAndTheModelsValues)
{
  EXPECT_EQ(mpDevice->SampleRate(), 44100);
  EXPECT_EQ(mpDevice->BlockSize(), 256);
  EXPECT_EQ(mpDevice->Tempo(), 120.0f);
  // 44100 / 1000 = 44.1 samples, rounded to 44.
  EXPECT_EQ(mpDevice->DeClickLength(), 44);
  EXPECT_EQ(mpDevice->DeClickEnvelope()->NumberOfPoints(), 44);
  EXPECT_EQ(mpDevice->DeClickPosition(), 0);
  EXPECT_EQ(mpDevice->DeClickState(), TMorvexDspDevice::kDeClickOff);
  EXPECT_FALSE(mpDevice->IsRunning());
  EXPECT_FALSE(mpDevice->FollowsScene());
  EXPECT_FALSE(mpDevice->DeviceQuery());
  EXPECT_EQ(mpDevice->Program(), mpDocument->ActiveProgram());
  EXPECT_EQ(mpDevice->Scene(), Scene());
  EXPECT_EQ(mpDevice->DeviceModel(), mpModel.Object());
  EXPECT_EQ(mpDevice->Engine(), nullptr);

  // The base's own calls during construction reach only the base's hooks.
  EXPECT_EQ(mpDevice->mSampleRateCalls, 0);
  EXPECT_EQ(mpDevice->mBlockSizeCalls, 0);
  EXPECT_EQ(mpDevice->mTempoCalls, 0);

  // The dry buffers exist, zeroed.
  for (int i = 0; i < kBlock; ++i)
  {
    ASSERT_EQ(mpDevice->DryLeft()[i], 0.0f);
    ASSERT_EQ(mpDevice->DryRight()[i], 0.0f);
  }

  // A device built on other values starts from them.
  SetCommon(0.25f, 0.75f, 0.3f, 0.5f, 0.4f, 0.6f);
  TPtr<TDspTestEffect> pOther = new TDspTestEffect(mpModel);
  // Current and target agree right after construction, so the first values are taken without a
  // glide. The type 0.5 becomes 0.5 * 4 = 2, which is Bandpass.
  EXPECT_EQ(pOther->MixerMix().Current(), 0.25f);
  EXPECT_EQ(pOther->MixerMix().Target(), 0.25f);
  EXPECT_EQ(pOther->MixerMix().Coefficient(), 1.0f / 64.0f);
  EXPECT_EQ(pOther->MixerPanning().Current(), 0.75f);
  EXPECT_EQ(pOther->MixerVolume().Current(), 0.3f);
  EXPECT_EQ(pOther->FilterType(), TMorvexDspDevice::kFilterBandpass);
  EXPECT_EQ(pOther->FilterFrequency().Coefficient(), 1.0f / 64.0f);
  EXPECT_EQ(pOther->FilterQ().Current(), 0.6f);
}

TEST_F(TMorvexDspDeviceTest, SampleRateSetsTheFadeLength)
{
  struct TCase { int mRate; int mLength; };
  // The length is one millisecond in samples, rounded: 1500 Hz gives 1.5 and so 2, 500 Hz gives
  // 0.5 and so 1. The first entry differs from the 44100 Hz of construction, so each step is a
  // real change with one notification, and the last one returns to 44100 for the checks after the
  // loop.
  const TCase kCases[] = { { 48000, 48 }, { 96000, 96 }, { 22050, 22 }, { 1500, 2 },
    { 500, 1 }, { 44100, 44 } };

  int Calls = 0;
  for (const TCase& Case : kCases)
  {
    SCOPED_TRACE(Case.mRate);
    mpDevice->SetSampleRate(Case.mRate);
    EXPECT_EQ(mpDevice->SampleRate(), Case.mRate);
    EXPECT_EQ(mpDevice->DeClickLength(), Case.mLength);
    EXPECT_EQ(mpDevice->DeClickEnvelope()->NumberOfPoints(), Case.mLength);
    EXPECT_EQ(mpDevice->mSampleRateCalls, ++Calls);
  }

  // The same rate again changes nothing, not even a running fade.
  mpDevice->Start();
  RunConstant(1000.0f, 1000.0f, 10);
  ASSERT_EQ(mpDevice->DeClickPosition(), 10);
  mpDevice->SetSampleRate(44100);
  EXPECT_EQ(mpDevice->DeClickPosition(), 10);
  EXPECT_EQ(mpDevice->DeClickLength(), 44);
  EXPECT_EQ(mpDevice->mSampleRateCalls, Calls);

  // A new rate restarts the fade at its new length.
  mpDevice->SetSampleRate(48000);
  // Position 10 belonged to the curve with 44 points, so the fade begins again on the one with 48.
  EXPECT_EQ(mpDevice->DeClickPosition(), 0);
  EXPECT_EQ(mpDevice->DeClickLength(), 48);
  EXPECT_EQ(mpDevice->mSampleRateCalls, Calls + 1);
}

TEST_F(TMorvexDspDeviceTest, BlockSizeReplacesTheDryBuffersAndTempoAlwaysNotifies)
{
  // The dry copy is taken although the device has not been started.
  RunConstant(500.0f, -500.0f, kBlock);
  EXPECT_EQ(mpDevice->DryLeft()[100], 500.0f);

  // An equal size must leave the buffers alone: no hook call, and the old samples are still there.
  // A new size brings zeroed buffers instead.
  mpDevice->SetBlockSize(kBlock);
  EXPECT_EQ(mpDevice->mBlockSizeCalls, 0);
  EXPECT_EQ(mpDevice->DryLeft()[100], 500.0f);

  mpDevice->SetBlockSize(1024);
  EXPECT_EQ(mpDevice->BlockSize(), 1024);
  EXPECT_EQ(mpDevice->mBlockSizeCalls, 1);
  for (int i = 0; i < 1024; ++i)
  {
    ASSERT_EQ(mpDevice->DryLeft()[i], 0.0f);
    ASSERT_EQ(mpDevice->DryRight()[i], 0.0f);
  }
  // The whole new size is usable.
  mpDevice->Start();
  RunConstant(250.0f, 250.0f, 1024);
  EXPECT_EQ(mpDevice->DryRight()[1023], 250.0f);
  EXPECT_EQ(mLeft[1023], 250.0f);

  mpDevice->SetTempo(140.0f);
  // Unlike an equal sample rate or block size, an equal tempo is passed on to the hook again.
  mpDevice->SetTempo(140.0f);
  EXPECT_EQ(mpDevice->Tempo(), 140.0f);
  EXPECT_EQ(mpDevice->mTempoCalls, 2);
}

TEST_F(TMorvexDspDeviceTest, PreProcessKeepsTheDryCopyForTheAnalysis)
{
  std::vector<float> Left = gDspSine(kBlock, 440.0, 44100.0, 9000.0);
  std::vector<float> Right = gDspSine(kBlock, 880.0, 44100.0, 4000.0);

  // Fewer frames than the block size, to show that the hook is given the frame count of the call.
  mpDevice->PreProcess(Left.data(), Right.data(), 100);
  EXPECT_EQ(mpDevice->mAnalyzeCalls, 1);
  EXPECT_EQ(mpDevice->mAnalyzedFrames, 100);
  for (int i = 0; i < 100; ++i)
  {
    ASSERT_EQ(mpDevice->DryLeft()[i], Left[(size_t)i]);
    ASSERT_EQ(mpDevice->DryRight()[i], Right[(size_t)i]);
    ASSERT_EQ(mpDevice->mAnalyzedLeft[(size_t)i], Left[(size_t)i]);
    ASSERT_EQ(mpDevice->mAnalyzedRight[(size_t)i], Right[(size_t)i]);
  }
}

// -------------------------------------------------------------------------------------------------
// De-click

TEST_F(TMorvexDspDeviceTest, FadeInAndOutFollowTheCurveOverAMillisecond)
{
  for (const int Rate : { 44100, 48000, 96000 })
  {
    SCOPED_TRACE(Rate);
    CheckFadesAt(Rate);
  }
  // CheckFadesAt leaves the device stopped, so the next pass begins with a fresh Start and not a
  // retrigger.
  EXPECT_EQ(mpDevice->mStartCalls, 3);
}

void TMorvexDspDeviceTest::CheckFadesAt(int Rate)
{
  // With the wet signal at 0, the output is dry * (1 - curve) on the way in and dry * curve on the
  // way out. The channels carry different levels so that a swap would show. Before sample N the
  // comparison allows for rounding; from N on it is exact, since the fade must then be out of the
  // signal path.
  const int N = (int)std::lround(Rate / 1000.0);
  mpDevice->SetSampleRate(Rate);
  ASSERT_EQ(mpDevice->DeClickLength(), N);

  // The effect silences; the fade shows as the share of dry left over.
  mpDevice->mReplace = true;
  mpDevice->Start();
  EXPECT_TRUE(mpDevice->IsRunning());
  EXPECT_EQ(mpDevice->DeClickState(), TMorvexDspDevice::kDeClickFadingIn);

  RunConstant(1000.0f, -2000.0f, kBlock);
  EXPECT_EQ(mLeft[0], 1000.0f) << "the first faded sample is pure dry";
  EXPECT_EQ(mRight[0], -2000.0f);
  for (int i = 0; i < N; ++i)
  {
    ASSERT_NEAR(mLeft[(size_t)i], 1000.0 * (1.0 - SCurvePoint(i, N)), 1e-3) << i;
    ASSERT_NEAR(mRight[(size_t)i], -2000.0 * (1.0 - SCurvePoint(i, N)), 2e-3) << i;
  }
  EXPECT_GT(mLeft[(size_t)N - 1], 0.0f) << "the last faded sample still holds some dry";
  for (int i = N; i < kBlock; ++i)
  {
    ASSERT_EQ(mLeft[(size_t)i], 0.0f) << i;
    ASSERT_EQ(mRight[(size_t)i], 0.0f) << i;
  }
  EXPECT_EQ(mpDevice->DeClickState(), TMorvexDspDevice::kDeClickOn);
  EXPECT_TRUE(mpDevice->IsRunning());

  // Stop does not end the device at once. It keeps running until the fade-out is through, and
  // IsRunning turns false at that point.
  mpDevice->Stop();
  EXPECT_EQ(mpDevice->DeClickState(), TMorvexDspDevice::kDeClickFadingOut);
  EXPECT_TRUE(mpDevice->IsRunning());

  RunConstant(1000.0f, -2000.0f, kBlock);
  EXPECT_EQ(mLeft[0], 0.0f) << "the fade-out starts fully processed";
  for (int i = 0; i < N; ++i)
  {
    ASSERT_NEAR(mLeft[(size_t)i], 1000.0 * SCurvePoint(i, N), 1e-3) << i;
    ASSERT_NEAR(mRight[(size_t)i], -2000.0 * SCurvePoint(i, N), 2e-3) << i;
  }
  for (int i = N; i < kBlock; ++i)
  {
    ASSERT_EQ(mLeft[(size_t)i], 1000.0f) << i;
    ASSERT_EQ(mRight[(size_t)i], -2000.0f) << i;
  }
  EXPECT_EQ(mpDevice->DeClickState(), TMorvexDspDevice::kDeClickOff);
  EXPECT_FALSE(mpDevice->IsRunning());
}

TEST_F(TMorvexDspDeviceTest, FadesRunAcrossSubBlocksAndEndMidBlock)
{
  mpDevice->mReplace = true;
  mpDevice->Start();

  // 30 + 226 samples: the fade-in carries on into the second sub-block.
  mLeft.assign((size_t)kBlock, 1000.0f);
  mRight.assign((size_t)kBlock, 1000.0f);
  // 30 of the 44 fade samples are done here. The second sub-block must carry on at point 30 and
  // reaches full effect at its own sample 14, which is sample 44 of the buffer.
  Run(mLeft, mRight, 0, 30);
  EXPECT_EQ(mpDevice->DeClickPosition(), 30);
  EXPECT_EQ(mpDevice->DeClickState(), TMorvexDspDevice::kDeClickFadingIn);
  Run(mLeft, mRight, 30, kBlock - 30);
  for (int i = 0; i < 44; ++i)
  {
    ASSERT_NEAR(mLeft[(size_t)i], 1000.0 * (1.0 - SCurvePoint(i, 44)), 1e-3) << i;
  }
  EXPECT_EQ(mLeft[44], 0.0f);

  // The fade-out ends at sample 4 of a 20-sample sub-block: the rest of
  // that sub-block is the dry input.
  mpDevice->Stop();
  RunConstant(1000.0f, 1000.0f, 40);
  EXPECT_EQ(mpDevice->DeClickPosition(), 40);
  EXPECT_TRUE(mpDevice->IsRunning());
  // Four fade samples are left. The input changes to 700 so that the dry tail must come from this
  // sub-block and not from the one before; sample 3 gets the last point, 43, and sample 4 is the
  // first plain one.
  RunConstant(700.0f, 700.0f, 20);
  EXPECT_NEAR(mLeft[3], 700.0 * SCurvePoint(43, 44), 1e-3);
  for (int i = 4; i < 20; ++i)
  {
    ASSERT_EQ(mLeft[(size_t)i], 700.0f) << i;
    ASSERT_EQ(mRight[(size_t)i], 700.0f) << i;
  }
  EXPECT_FALSE(mpDevice->IsRunning());
  EXPECT_EQ(mpDevice->DeClickState(), TMorvexDspDevice::kDeClickOff);
}

TEST_F(TMorvexDspDeviceTest, StartWhileFadingOutIsOnlyARetrigger)
{
  mpDevice->mReplace = true;
  StartAndSettle();
  mpDevice->Stop();
  RunConstant(1000.0f, 1000.0f, 10);

  // The device still counts as running, so Start takes the retrigger path. It follows the scene
  // again, but the fade-out keeps its direction and its position; after the 10 samples done, 34
  // remain, and sample 34 of the next block is dry.
  mpDevice->Start();
  EXPECT_EQ(mpDevice->mRetriggerCalls, 1);
  EXPECT_EQ(mpDevice->mStartCalls, 1);
  EXPECT_TRUE(mpDevice->FollowsScene());
  EXPECT_EQ(mpDevice->DeClickState(), TMorvexDspDevice::kDeClickFadingOut);
  EXPECT_EQ(mpDevice->DeClickPosition(), 10);

  // The fade-out completes where it was heading and the device stops.
  RunConstant(1000.0f, 1000.0f, kBlock);
  EXPECT_NEAR(mLeft[0], 1000.0 * SCurvePoint(10, 44), 1e-3);
  EXPECT_EQ(mLeft[34], 1000.0f);
  EXPECT_FALSE(mpDevice->IsRunning());
}

TEST_F(TMorvexDspDeviceTest, StopWhileFadingInFadesOutFromFullyProcessed)
{
  mpDevice->mReplace = true;
  mpDevice->Start();
  RunConstant(1000.0f, 1000.0f, 10);
  ASSERT_NEAR(mLeft[9], 1000.0 * (1.0 - SCurvePoint(9, 44)), 1e-3);

  // The level the fade-in had reached is not carried over: the position goes to 0 and the effect
  // counts as fully in. Sample 9 still held about 844 of the 1000 dry, while the next sample is 0.
  mpDevice->Stop();
  EXPECT_FALSE(mpDevice->FollowsScene());
  EXPECT_EQ(mpDevice->DeClickState(), TMorvexDspDevice::kDeClickFadingOut);
  EXPECT_EQ(mpDevice->DeClickPosition(), 0);

  RunConstant(1000.0f, 1000.0f, kBlock);
  EXPECT_EQ(mLeft[0], 0.0f);
  EXPECT_NEAR(mLeft[20], 1000.0 * SCurvePoint(20, 44), 1e-3);
  EXPECT_EQ(mLeft[44], 1000.0f);
  EXPECT_FALSE(mpDevice->IsRunning());

  // A second Stop on a stopped device changes nothing.
  mpDevice->Stop();
  EXPECT_EQ(mpDevice->DeClickState(), TMorvexDspDevice::kDeClickOff);
  EXPECT_FALSE(mpDevice->IsRunning());
}

TEST_F(TMorvexDspDeviceTest, RepeatedStartAndStopKeepTheRunningFade)
{
  // The position is the witness: 10 after the second Start and 5 after the second Stop mean that
  // neither call touched the fade. The block that follows is longer than the 39 samples the
  // fade-out still needs, so the last Start finds a stopped device.
  mpDevice->Start();
  RunConstant(0.0f, 0.0f, 10);

  // Start while fading in: the device runs, so it is a retrigger.
  mpDevice->Start();
  EXPECT_EQ(mpDevice->mStartCalls, 1);
  EXPECT_EQ(mpDevice->mRetriggerCalls, 1);
  EXPECT_EQ(mpDevice->DeClickPosition(), 10);
  EXPECT_EQ(mpDevice->DeClickState(), TMorvexDspDevice::kDeClickFadingIn);

  // Stop twice: the second one does not restart the fade-out.
  mpDevice->Stop();
  RunConstant(0.0f, 0.0f, 5);
  mpDevice->Stop();
  EXPECT_EQ(mpDevice->DeClickPosition(), 5);

  // Start after the device stopped: a fresh start.
  RunConstant(0.0f, 0.0f, kBlock);
  ASSERT_FALSE(mpDevice->IsRunning());
  mpDevice->Start();
  EXPECT_EQ(mpDevice->mStartCalls, 2);
  EXPECT_EQ(mpDevice->DeClickPosition(), 0);
  EXPECT_EQ(mpDevice->DeClickState(), TMorvexDspDevice::kDeClickFadingIn);
}

TEST_F(TMorvexDspDeviceTest, ZeroLengthFadesEndAtOnce)
{
  // 400 / 1000 = 0.4 rounds to 0, so there is no curve at all. A fade without points must still
  // change the state, and it must do so before the first sample: sample 0 is fully wet after Start
  // and dry after Stop.
  mpDevice->SetSampleRate(400);
  ASSERT_EQ(mpDevice->DeClickLength(), 0);
  mpDevice->mReplace = true;

  mpDevice->Start();
  RunConstant(1000.0f, 1000.0f, 8);
  EXPECT_EQ(mpDevice->DeClickState(), TMorvexDspDevice::kDeClickOn);
  EXPECT_EQ(mLeft[0], 0.0f);

  mpDevice->Stop();
  RunConstant(1000.0f, 1000.0f, 8);
  EXPECT_FALSE(mpDevice->IsRunning());
  EXPECT_EQ(mLeft[0], 1000.0f);
}

// -------------------------------------------------------------------------------------------------
// Mixer

TEST_F(TMorvexDspDeviceTest, MixerMixesPansAndScales)
{
  struct TCase { float mMix; float mPan; float mVolume; };
  const TCase kCases[] = {
    { 0.0f, 0.5f, 0.5f }, { 0.5f, 0.5f, 0.5f }, { 1.0f, 0.5f, 0.5f },
    { 1.0f, 0.0f, 0.5f }, { 1.0f, 1.0f, 0.5f }, { 1.0f, 0.25f, 0.5f },
    { 1.0f, 0.5f, 0.0f }, { 1.0f, 0.5f, 1.0f }, { 1.0f, 0.5f, 0.25f },
    { 0.25f, 0.75f, 0.75f } };

  const double kDry = 1000.0;
  const double kWet = 400.0;
  mpDevice->mReplace = true;
  mpDevice->mWetLeft = (float)kWet;
  mpDevice->mWetRight = (float)kWet;

  for (const TCase& Case : kCases)
  {
    SCOPED_TRACE(::testing::Message() << "mix " << Case.mMix << " pan " << Case.mPan <<
      " volume " << Case.mVolume);
    SetCommon(Case.mMix, Case.mPan, Case.mVolume, 0.0f, 0.5f, 0.2f);
    // Stopping and restarting is what makes the new values exact. Start puts the ramps on the
    // scene's values at once, while a ramp that glides would still be almost 2 percent short after
    // 256 samples. The second block after Start lies past the fade-in.
    mpDevice->Stop();
    RunConstant((float)kDry, (float)kDry, kBlock);
    mpDevice->Start();
    RunConstant((float)kDry, (float)kDry, kBlock);
    RunConstant((float)kDry, (float)kDry, kBlock);

    // Last case as an example: mix 0.25 gives 750 + 100 = 850. Pan 0.75 gives gains of about 0.707
    // and 1.225, and volume 0.75 a factor of 1.5, so the left side reads about 901.6 and the right
    // about 1561.6.
    const double Mixed = (1.0 - Case.mMix) * kDry + Case.mMix * kWet;
    const double LeftGain = std::sqrt(1.0 - Case.mPan) * std::sqrt(2.0);
    const double RightGain = std::sqrt((double)Case.mPan) * std::sqrt(2.0);
    const double VolumeFactor = 2.0 * Case.mVolume;
    // Steps of 51 take in both ends of the block, samples 0 and 255.
    for (int i = 0; i < kBlock; i += 51)
    {
      ASSERT_NEAR(mLeft[(size_t)i], Mixed * LeftGain * VolumeFactor, 1e-3) << i;
      ASSERT_NEAR(mRight[(size_t)i], Mixed * RightGain * VolumeFactor, 1e-3) << i;
    }
  }
}

TEST_F(TMorvexDspDeviceTest, PanLawIsEqualPowerAndExactAtTheCentre)
{
  float Left, Right;
  // The centre has to give exactly 1, since rounding of sqrt(0.5) * sqrt(2) would make a neutral
  // mixer alter the signal.
  TMorvexDspDevice::SPanGains(0.5f, Left, Right);
  EXPECT_EQ(Left, 1.0f);
  EXPECT_EQ(Right, 1.0f);

  TMorvexDspDevice::SPanGains(0.0f, Left, Right);
  EXPECT_NEAR(Left, 1.4142135, 1e-6);
  EXPECT_EQ(Right, 0.0f);

  TMorvexDspDevice::SPanGains(1.0f, Left, Right);
  EXPECT_EQ(Left, 0.0f);
  EXPECT_NEAR(Right, 1.4142135, 1e-6);

  // 0.125 is exact in binary, so the sum meets 1.0 itself and the hard right position is part of
  // the loop.
  for (float Pan = 0.0f; Pan <= 1.0f; Pan += 0.125f)
  {
    TMorvexDspDevice::SPanGains(Pan, Left, Right);
    EXPECT_NEAR(Left * Left + Right * Right, 2.0, 1e-5) << Pan;
  }

  // Values a damaged file might hold stay finite.
  TMorvexDspDevice::SPanGains(1.5f, Left, Right);
  // The root of 1 - 1.5 would be NaN, so the pan value has to be limited before the root is taken;
  // -0.5 does the same to the right side.
  EXPECT_EQ(Left, 0.0f);
  TMorvexDspDevice::SPanGains(-0.5f, Left, Right);
  EXPECT_EQ(Right, 0.0f);
}

TEST_F(TMorvexDspDeviceTest, UnityMixerAndFilterOffLeaveTheSignalBitExact)
{
  StartAndSettle();

  // The right amplitude lies above 32767, so a clip to the 16-bit range would show. Comparing
  // without a tolerance demands that unity gains and a switched-off filter leave the samples
  // untouched.
  std::vector<float> Left = gDspSine(kBlock, 1234.5, 44100.0, 30000.0);
  std::vector<float> Right = gDspSine(kBlock, 77.7, 44100.0, 50000.0);
  const std::vector<float> OriginalLeft = Left;
  const std::vector<float> OriginalRight = Right;
  Run(Left, Right, 0, kBlock);
  EXPECT_EQ(Left, OriginalLeft);
  EXPECT_EQ(Right, OriginalRight);
}

TEST_F(TMorvexDspDeviceTest, MixerGlidesToNewSceneValues)
{
  mpDevice->mReplace = true;
  mpDevice->mWetLeft = 400.0f;
  mpDevice->mWetRight = 400.0f;
  StartAndSettle();

  // The device follows the scene: the next sub-block takes the new value
  // and glides there by 1/64 of the distance per sample.
  Scene()->SetParameterValue(kMix, 0.0f);
  RunConstant(1000.0f, 1000.0f, kBlock);
  EXPECT_EQ(mpDevice->MixerMix().Target(), 0.0f);
  double Mix = 1.0;
  for (int i = 0; i < kBlock; ++i)
  {
    // Mirrors the ramp, which moves before it is used: sample 0 already has mix 63/64 and reads
    // 409.375. After 256 samples about 0.018 of the way is left, so the output ends near 989,
    // above its start but short of 1000.
    Mix -= Mix / 64.0;
    ASSERT_NEAR(mLeft[(size_t)i], (1.0 - Mix) * 1000.0 + Mix * 400.0, 0.05) << i;
  }
  EXPECT_GT(mLeft[kBlock - 1], mLeft[0]);
  EXPECT_LT(mLeft[kBlock - 1], 1000.0f);

  // Long enough, and the ramp settles on the target exactly.
  for (int Block = 0; Block < 40; ++Block)
  {
    RunConstant(1000.0f, 1000.0f, kBlock);
  }
  EXPECT_EQ(mLeft[kBlock - 1], 1000.0f);
}

// -------------------------------------------------------------------------------------------------
// Filter

TEST_F(TMorvexDspDeviceTest, EachFilterTypeSelectsItsLadderMode)
{
  // The filter's modes count from 0 for lowpass, one below the device's filter types. The result
  // -1 stands for no filter, both for kFilterOff and for a type out of range.
  EXPECT_EQ(TMorvexDspDevice::SFilterMode(TMorvexDspDevice::kFilterOff), -1);
  EXPECT_EQ(TMorvexDspDevice::SFilterMode(TMorvexDspDevice::kFilterLowpass), 0);
  EXPECT_EQ(TMorvexDspDevice::SFilterMode(TMorvexDspDevice::kFilterBandpass), 1);
  EXPECT_EQ(TMorvexDspDevice::SFilterMode(TMorvexDspDevice::kFilterBandstop), 2);
  EXPECT_EQ(TMorvexDspDevice::SFilterMode(TMorvexDspDevice::kFilterHighpass), 3);
  EXPECT_EQ(TMorvexDspDevice::SFilterMode(5), -1);

  const float kFrequencyValue = 0.45f;
  const float kQValue = 0.3f;
  const float Frequency =
    mpModel->FilterFrequencyParameter()->Converter()->ValueToDisplay(kFrequencyValue);

  for (int Type = 1; Type <= 4; ++Type)
  {
    SCOPED_TRACE(Type);
    // A new device per type, so that its filter starts without history, like the new reference
    // filter.
    TPtr<TDspTestEffect> pDevice = new TDspTestEffect(mpModel);
    SetCommon(1.0f, 0.5f, 0.5f, (float)Type / 4.0f, kFrequencyValue, kQValue);
    pDevice->Start();
    EXPECT_EQ(pDevice->FilterType(), Type);
    EXPECT_EQ(pDevice->FilterFrequency().Current(), Frequency);

    // The device against a bare ladder filter in the expected mode; the
    // second block, past the fade-in, must match sample for sample.
    TLadderFilter Reference;
    // Both filters must be fed both blocks, because the output of the second depends on the state
    // the first has left. The first is not compared, since the fade-in still mixes dry signal into
    // it.
    Reference.SetParameters(Type - 1, Frequency, 44100.0, kQValue);
    for (int Block = 0; Block < 2; ++Block)
    {
      std::vector<float> Left = gDspSine(kBlock, 3000.0, 44100.0, 12000.0, Block * kBlock);
      std::vector<float> Right = gDspSine(kBlock, 150.0, 44100.0, 12000.0, Block * kBlock);
      std::vector<float> ExpectedLeft = Left;
      std::vector<float> ExpectedRight = Right;
      Reference.ProcessBlock(ExpectedLeft.data(), ExpectedRight.data(), kBlock);

      pDevice->PreProcess(Left.data(), Right.data(), kBlock);
      pDevice->Process(Left.data(), Right.data(), kBlock);
      if (Block == 1)
      {
        EXPECT_EQ(Left, ExpectedLeft);
        EXPECT_EQ(Right, ExpectedRight);
      }
    }
    EXPECT_EQ(pDevice->Filter().Mode(), Type - 1);
  }
}

TEST_F(TMorvexDspDeviceTest, LowpassAttenuatesAHighSine)
{
  // Normalised 0.3 is about 620 Hz on the frequency curve; no resonance.
  SetCommon(1.0f, 0.5f, 0.5f, 0.25f, 0.3f, 0.0f);
  mpDevice->Start();
  ASSERT_EQ(mpDevice->FilterType(), TMorvexDspDevice::kFilterLowpass);
  // The ramp holds the display value in Hz, not the normalised 0.3.
  EXPECT_NEAR(mpDevice->FilterFrequency().Target(), 621.6, 1.0);

  const double kAmplitude = 10000.0;
  const double kInputRms = kAmplitude / std::sqrt(2.0);
  for (int Block = 0; Block < 8; ++Block)
  {
    // High on the left, low on the right.
    std::vector<float> Left = gDspSine(kBlock, 10000.0, 44100.0, kAmplitude, Block * kBlock);
    std::vector<float> Right = gDspSine(kBlock, 100.0, 44100.0, kAmplitude, Block * kBlock);
    Run(Left, Right, 0, kBlock);
    // The first four blocks, 1024 samples, give the fade-in and the filter time to settle. After
    // that the 10000 Hz sine, four octaves above the cutoff, must be below 1 percent of its input
    // level.
    if (Block >= 4)
    {
      EXPECT_LT(gDspRms(Left.data(), kBlock), kInputRms * 0.01) << Block;
    }
    if (Block == 7)
    {
      // 256 samples hold 0.58 periods at 100 Hz: compare peaks instead.
      float Peak = 0.0f;
      for (float Sample : Right)
      {
        Peak = std::max(Peak, std::fabs(Sample));
      }
      // At 441 samples per period, block 7 covers periods 4.06 to 4.64 of the 100 Hz sine. It
      // contains the crest at 4.25, so the peak is a fair measure of the amplitude.
      EXPECT_GT(Peak, kAmplitude * 0.85);
      EXPECT_LT(Peak, kAmplitude * 1.15);
    }
  }
}

TEST_F(TMorvexDspDeviceTest, FilterGlidesPerSampleWhileItsRampsMove)
{
  SetCommon(1.0f, 0.5f, 0.5f, 0.25f, 0.3f, 0.0f);
  StartAndSettle();
  const float Start = mpDevice->FilterFrequency().Current();

  Scene()->SetParameterValue(kFrequency, 0.8f);
  const float Target =
    mpModel->FilterFrequencyParameter()->Converter()->ValueToDisplay(0.8f);
  RunConstant(1000.0f, 1000.0f, 1);
  // One sample: 1/64 of the way, and the filter already uses it.
  EXPECT_NEAR(mpDevice->FilterFrequency().Current(), Start + (Target - Start) / 64.0f, 0.01);
  // The step is 1/64 of the distance in Hz. Cutoff and ramp must agree even after a single sample,
  // which they would not if the filter were updated once per full block.
  EXPECT_EQ(mpDevice->Filter().Cutoff(), (double)mpDevice->FilterFrequency().Current());

  RunConstant(1000.0f, 1000.0f, kBlock);
  EXPECT_EQ(mpDevice->Filter().Cutoff(), (double)mpDevice->FilterFrequency().Current());
  EXPECT_LT(mpDevice->FilterFrequency().Current(), Target);
  // After 257 samples in total, (63/64)^257 or about 1.7 percent of the way is left: past 90
  // percent, but not at the target.
  EXPECT_GT(mpDevice->FilterFrequency().Current(), Start + (Target - Start) * 0.9f);
}

// -------------------------------------------------------------------------------------------------
// Scene following

TEST_F(TMorvexDspDeviceTest, StartFollowsTheSceneAndStopFreezesIt)
{
  // Type 0.49 lies between two steps: 0.49 * 4 = 1.96, which rounds to 2. The remaining values
  // differ from those the device was built with, so Start must have read the scene.
  SetCommon(0.8f, 0.3f, 0.6f, 0.49f, 0.5f, 0.7f);
  mpDevice->Start();
  EXPECT_TRUE(mpDevice->FollowsScene());
  // Start applies the scene once by itself; the next sub-block brings the count to two.
  EXPECT_EQ(mpDevice->mApplyCalls, 1);
  // Start lands the ramps on the scene's values at once.
  EXPECT_EQ(mpDevice->MixerMix().Current(), 0.8f);
  EXPECT_EQ(mpDevice->MixerPanning().Current(), 0.3f);
  EXPECT_EQ(mpDevice->MixerVolume().Current(), 0.6f);
  EXPECT_EQ(mpDevice->FilterQ().Current(), 0.7f);
  // 0.49 of the five filter types rounds to Bandpass; 0.5 is about 1836 Hz.
  EXPECT_EQ(mpDevice->FilterType(), TMorvexDspDevice::kFilterBandpass);
  EXPECT_NEAR(mpDevice->FilterFrequency().Current(), 1836.0, 1.0);

  // Every processed sub-block reads the scene again.
  Scene()->SetParameterValue(kVolume, 0.2f);
  RunConstant(0.0f, 0.0f, 16);
  EXPECT_EQ(mpDevice->MixerVolume().Target(), 0.2f);
  EXPECT_EQ(mpDevice->mApplyCalls, 2);

  // After Stop the values freeze for the fade-out.
  mpDevice->Stop();
  Scene()->SetParameterValue(kVolume, 0.9f);
  Scene()->SetParameterValue(kType, 0.0f);
  // 16 samples stay within the 44 of the fade-out, so the frozen values are checked on a device
  // that is still processing.
  RunConstant(0.0f, 0.0f, 16);
  EXPECT_EQ(mpDevice->MixerVolume().Target(), 0.2f);
  EXPECT_EQ(mpDevice->FilterType(), TMorvexDspDevice::kFilterBandpass);
  EXPECT_EQ(mpDevice->mApplyCalls, 2);
}

TEST_F(TMorvexDspDeviceTest, SetSceneAppliesOnlyWhileFollowing)
{
  TMorvexScene* pOther = mpDocument->ActiveProgram()->Scene(5);
  SetCommon(0.1f, 0.2f, 0.3f, 1.0f, 0.4f, 0.5f, pOther);

  mpDevice->SetScene(pOther);
  EXPECT_EQ(mpDevice->Scene(), pOther);
  EXPECT_EQ(mpDevice->mApplyCalls, 0);
  // Not following, the device takes note of the scene but keeps the target it had from
  // construction.
  EXPECT_EQ(mpDevice->MixerMix().Target(), 1.0f);

  mpDevice->SetScene(Scene());
  mpDevice->FollowScene();
  // The second call finds the device following already and does not apply the values again.
  mpDevice->FollowScene();
  EXPECT_EQ(mpDevice->mApplyCalls, 1);

  mpDevice->SetScene(pOther);
  EXPECT_EQ(mpDevice->mApplyCalls, 2);
  // Compared as targets; where the ramps stand at this moment is left open.
  EXPECT_EQ(mpDevice->MixerMix().Target(), 0.1f);
  EXPECT_EQ(mpDevice->MixerPanning().Target(), 0.2f);
  EXPECT_EQ(mpDevice->MixerVolume().Target(), 0.3f);
  EXPECT_EQ(mpDevice->FilterType(), TMorvexDspDevice::kFilterHighpass);
  EXPECT_EQ(mpDevice->FilterQ().Target(), 0.5f);

  mpDevice->StopFollowingScene();
  // Even a direct request applies nothing once following has ended, so the count stays at 2.
  mpDevice->ApplySceneParameters();
  EXPECT_EQ(mpDevice->mApplyCalls, 2);

  TMorvexProgram* pProgram = mpDocument->Program(1);
  mpDevice->SetProgram(pProgram);
  EXPECT_EQ(mpDevice->Program(), pProgram);
}
