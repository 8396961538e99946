/*
 * Checks the master stage with signals whose correct output can be worked out by hand: the blend
 * of dry and processed sound, panning, volume, gliding values and the soft clip. SetMaster writes
 * values into a program, CreateMaster then builds the device on them, and RunBlock passes one
 * block through PreProcess and Process and leaves the result in mLeft and mRight. Changing a
 * program's value while keeping the device is how the tests reach the glide and the live soft clip
 * switch.
 */
#include "Plugin/Engine/Source/MorvexMasterDspDevice.h"
#include "Plugin/Engine/Test/EngineTestEnvironment.h"
#include "Plugin/Engine/Test/DeviceTestDocument.h"
#include "Plugin/Engine/Test/DspTestSignals.h"

#include "Framework/Audio/Source/SampleRateScale.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace
{
  const int kBlock = 256;
}

class TMorvexMasterDspDeviceTest : public ::testing::Test
{
protected:
  void SetUp() override
  {
    gSampleRateScale = 1.0f;
    mpDocument = new TDeviceTestDocument(false);
    mpModel = new TMorvexDevice("Randomizer", mpDocument, TMorvexDevice::kMasterDeviceIndex, 0);
  }

  void TearDown() override
  {
    // Released in the reverse order of SetUp: the device was built on the model, and the model on
    // the document.
    mpMaster = nullptr;
    mpModel = nullptr;
    mpDocument = nullptr;
  }

  TMorvexProgram* Program() const { return mpDocument->ActiveProgram(); }

  void SetMaster(float Mix, float Panning, float Volume, bool SoftClip,
    TMorvexProgram* pProgram = nullptr)
  {
    TMorvexProgram* pTarget = pProgram ? pProgram : Program();
    pTarget->MasterMix().SetValue(Mix);
    pTarget->MasterPanning().SetValue(Panning);
    pTarget->MasterVolume().SetValue(Volume);
    pTarget->SoftClip().SetValue(SoftClip);
  }

  // The master's ramps start from the program's values as the device is
  // built.
  void CreateMaster()
  {
    // Call SetMaster first: a mix changed after this point is approached by gliding, so the first
    // samples would not have it yet.
    mpMaster = new TMorvexMasterDspDevice(mpModel, nullptr);
  }

  // One block as the engine runs it: the dry copy first, then the effects
  // change the block (here: replaced by Processed), then the master stage.
  void RunBlock(const std::vector<float>& DryLeft, const std::vector<float>& DryRight,
    const std::vector<float>& ProcessedLeft, const std::vector<float>& ProcessedRight)
  {
    mLeft = DryLeft;
    mRight = DryRight;
    // Both buffers are overwritten before Process runs, so the device must have taken its own copy
    // of the dry signal when PreProcess returns.
    mpMaster->PreProcess(mLeft.data(), mRight.data(), (int)mLeft.size());
    mLeft = ProcessedLeft;
    mRight = ProcessedRight;
    mpMaster->Process(mLeft.data(), mRight.data(), (int)mLeft.size());
  }

  TPtr<TDeviceTestDocument> mpDocument;
  TPtr<TMorvexDevice> mpModel;
  TPtr<TMorvexMasterDspDevice> mpMaster;
  std::vector<float> mLeft;
  std::vector<float> mRight;
};

TEST_F(TMorvexMasterDspDeviceTest, UnityMasterLeavesTheProcessedBlockUntouched)
{
  // These values give a gain of exactly 1: panning 0.5 yields sqrt(0.5) * sqrt(2) = 1 and volume
  // 0.5 yields 2 * 0.5 = 1. Mix 1 leaves out the dry copy, so the result can be compared without a
  // tolerance.
  SetMaster(1.0f, 0.5f, 0.5f, false);
  CreateMaster();
  EXPECT_FALSE(mpMaster->IsRunning());

  const std::vector<float> Dry = gDspSine(kBlock, 440.0, 44100.0, 20000.0);
  std::vector<float> Left = gDspSine(kBlock, 3210.0, 44100.0, 45000.0);
  std::vector<float> Right = gDspSine(kBlock, 55.0, 44100.0, 90000.0);
  Left[7] = 1e9f;
  RunBlock(Dry, Dry, Left, Right);
  // Soft clip off: even samples far beyond full scale pass.
  EXPECT_EQ(mLeft, Left);
  EXPECT_EQ(mRight, Right);
  EXPECT_EQ(mpMaster->DeClickState(), TMorvexDspDevice::kDeClickOff);
}

TEST_F(TMorvexMasterDspDeviceTest, MasterMixBlendsWithTheDryCopy)
{
  struct TCase { float mMix; float mPanning; float mVolume; };
  // Traced for panning 0.25 and volume 0.75: the left gain is sqrt(0.75) * sqrt(2) * 1.5, about
  // 1.84, and the right sqrt(0.25) * sqrt(2) * 1.5, about 1.06. Panning at 0 or 1 silences the far
  // channel.
  const TCase kCases[] = { { 0.0f, 0.5f, 0.5f }, { 0.0f, 0.25f, 0.75f }, { 0.5f, 0.5f, 0.5f },
    { 0.5f, 1.0f, 0.5f }, { 1.0f, 0.0f, 0.25f } };

  const std::vector<float> DryLeft = gDspSine(kBlock, 440.0, 44100.0, 10000.0);
  const std::vector<float> DryRight = gDspSine(kBlock, 660.0, 44100.0, 8000.0);
  // Whatever the effects made of it.
  const std::vector<float> WetLeft = gDspSine(kBlock, 5000.0, 44100.0, 3000.0);
  const std::vector<float> WetRight(kBlock, -1234.0f);

  for (const TCase& Case : kCases)
  {
    SCOPED_TRACE(::testing::Message() << "mix " << Case.mMix << " pan " << Case.mPanning <<
      " volume " << Case.mVolume);
    SetMaster(Case.mMix, Case.mPanning, Case.mVolume, false);
    // A new device for each case starts its ramps at the case's values, so the formula holds from
    // sample 0 on.
    CreateMaster();
    RunBlock(DryLeft, DryRight, WetLeft, WetRight);

    const double LeftGain = std::sqrt(1.0 - Case.mPanning) * std::sqrt(2.0) * 2.0 * Case.mVolume;
    const double RightGain = std::sqrt((double)Case.mPanning) * std::sqrt(2.0) * 2.0 * Case.mVolume;
    for (int i = 0; i < kBlock; ++i)
    {
      // The blend comes before panning and volume, so at mix 0 the dry signal is still panned and
      // scaled.
      const double Left = (1.0 - Case.mMix) * DryLeft[(size_t)i] + Case.mMix * WetLeft[(size_t)i];
      const double Right =
        (1.0 - Case.mMix) * DryRight[(size_t)i] + Case.mMix * WetRight[(size_t)i];
      // Single precision: a few ulps of the sample.
      ASSERT_NEAR(mLeft[(size_t)i], Left * LeftGain, 1e-3 + 3e-7 * std::fabs(Left * LeftGain)) << i;
      ASSERT_NEAR(mRight[(size_t)i], Right * RightGain,
        1e-3 + 3e-7 * std::fabs(Right * RightGain)) << i;
    }
  }
}

TEST_F(TMorvexMasterDspDeviceTest, MasterValuesAreReadAfreshForEveryBlockAndGlide)
{
  SetMaster(1.0f, 0.5f, 0.5f, false);
  CreateMaster();

  const std::vector<float> Dry(kBlock, 1000.0f);
  const std::vector<float> Wet(kBlock, 200.0f);
  RunBlock(Dry, Dry, Wet, Wet);
  EXPECT_EQ(mLeft[0], 200.0f);

  // The program's mix drops to 0: the next block glides towards the dry
  // copy by 1/64 of the distance per sample.
  Program()->MasterMix().SetValue(0.0f);
  RunBlock(Dry, Dry, Wet, Wet);
  // The ramp steps before the sample is mixed: the mix is already 63/64 here, which gives 200 +
  // 12.5 = 212.5.
  EXPECT_NEAR(mLeft[0], 200.0 + 800.0 / 64.0, 1e-3);
  double Mix = 1.0;
  for (int i = 0; i < kBlock; ++i)
  {
    // The same step in double precision: after the block's 256 samples the mix is about 0.018, so
    // the last sample is near 986.
    Mix -= Mix / 64.0;
    ASSERT_NEAR(mLeft[(size_t)i], 1000.0 - 800.0 * Mix, 0.05) << i;
  }
  for (int Block = 0; Block < 40; ++Block)
  {
    RunBlock(Dry, Dry, Wet, Wet);
  }
  // After 10240 more samples the comparison is exact: the ramp has to arrive at its target, not
  // just come close.
  EXPECT_EQ(mLeft[kBlock - 1], 1000.0f);

  // The engine switches the playing program: its values count from then on.
  TMorvexProgram* pOther = mpDocument->Program(1);
  SetMaster(1.0f, 0.5f, 0.0f, false, pOther);
  mpMaster->SetProgram(pOther);
  for (int Block = 0; Block < 40; ++Block)
  {
    RunBlock(Dry, Dry, Wet, Wet);
  }
  EXPECT_EQ(mLeft[kBlock - 1], 0.0f);
}

TEST_F(TMorvexMasterDspDeviceTest, SoftClipCurve)
{
  const double C = TMorvexMasterDspDevice::kSoftClipCeiling;
  const double T = TMorvexMasterDspDevice::kSoftClipThreshold;
  EXPECT_EQ(C, 32767.0);
  EXPECT_NEAR(T, 27851.950781226158, 1e-9);

  // The threshold is about 27851.95, so 27851 still lies on the straight line and must come back
  // unchanged.
  EXPECT_EQ(TMorvexMasterDspDevice::SSoftClip(27851.0), 27851.0);
  EXPECT_EQ(TMorvexMasterDspDevice::SSoftClip(-27851.0), -27851.0);
  EXPECT_EQ(TMorvexMasterDspDevice::SSoftClip(0.0), 0.0);
  // 32768 is about 4916 past the threshold and comes out about 2458 past it, half as far.
  EXPECT_NEAR(TMorvexMasterDspDevice::SSoftClip(32768.0), 30309.7, 0.05);
  EXPECT_NEAR(TMorvexMasterDspDevice::SSoftClip(-32768.0), -30309.7, 0.05);

  const double Huge = TMorvexMasterDspDevice::SSoftClip(1e9);
  EXPECT_LT(Huge, C);
  EXPECT_GT(Huge, C - 0.05);
  EXPECT_GT(TMorvexMasterDspDevice::SSoftClip(-1e9), -C);

  // The curve meets the straight line at the threshold with slope 1 and
  // rises steadily, odd-symmetric, below the ceiling.
  const double h = 1e-3;
  EXPECT_NEAR(TMorvexMasterDspDevice::SSoftClip(T + h), T + h, 1e-6);
  // Both points lie past the threshold, so this is the slope of the curve itself and not of the
  // straight line below it.
  EXPECT_NEAR((TMorvexMasterDspDevice::SSoftClip(T + 2.0 * h) -
    TMorvexMasterDspDevice::SSoftClip(T + h)) / h, 1.0, 1e-4);
  double Previous = TMorvexMasterDspDevice::SSoftClip(T);
  for (double x = T + 100.0; x < 2e6; x *= 1.01)
  {
    const double y = TMorvexMasterDspDevice::SSoftClip(x);
    ASSERT_GT(y, Previous) << x;
    ASSERT_LT(y, C) << x;
    ASSERT_NEAR(TMorvexMasterDspDevice::SSoftClip(-x), -y, 1e-9) << x;
    Previous = y;
  }
}

TEST_F(TMorvexMasterDspDeviceTest, SoftClipFollowsTheProgramsSwitch)
{
  const std::vector<float> Block = { 0.0f, 27851.0f, 32768.0f, -32768.0f, 1e9f, -60000.0f,
    27852.0f };

  SetMaster(1.0f, 0.5f, 0.5f, true);
  CreateMaster();
  RunBlock(Block, Block, Block, Block);
  for (size_t i = 0; i < Block.size(); ++i)
  {
    // The device's sample must equal the double precision curve rounded to float. The gain of 1
    // leaves the soft clip as the only change.
    const float Expected = (float)TMorvexMasterDspDevice::SSoftClip((double)Block[i]);
    EXPECT_EQ(mLeft[i], Expected) << i;
    EXPECT_EQ(mRight[i], Expected) << i;
  }
  EXPECT_EQ(mLeft[1], 27851.0f);
  EXPECT_NEAR(mLeft[2], 30309.7f, 0.05f);
  EXPECT_LT(mLeft[4], 32767.0f);
  // Just past the threshold the curve is still the straight line.
  EXPECT_NEAR(mLeft[6], 27852.0f, 0.01f);

  // The device is kept: the switch is read for the next block, and off means exactly the input
  // again, the 1e9 included.
  Program()->SoftClip().SetValue(false);
  RunBlock(Block, Block, Block, Block);
  EXPECT_EQ(mLeft, Block);
}
