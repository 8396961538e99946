/*
 * Tests a sample-and-hold effect with a quantiser behind it. The settings go into the model, a
 * device is built from it, buffers are processed in place, and the output and the probed state are
 * checked. A phase clock decides when a new input sample is taken, and the input level can shift
 * the clock's frequency within 1 to 22050 Hz. Hold lengths, capture counts and quantiser levels
 * are tested separately first; at the end a plain frame-by-frame model must match the device's
 * output bit for bit.
 */
#include "Plugin/Engine/Source/MorvexLofiDspDevice.h"

#include "Plugin/Engine/Test/DspDeviceTestFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <set>
#include <vector>

namespace
{
  class TMorvexLofiDspDeviceTest
    : public TDspDeviceTestFixture<TMorvexLofiDevice, TMorvexLofiDspDevice>
  {
  protected:
    // Bit depth 13 bypasses the quantiser; FM depth 0.5 is no modulation.
    void SetParameters(float Frequency, float BitDepth, int Type, float FMDepth)
    {
      // Type, frequency and bit depth are given in display units, but the FM depth below is the
      // normalised 0..1 value. This changes the model alone; the tests follow it with MakeDevice
      // or ApplySceneParameters.
      mpModel->TypeParameter()->SetDisplayValue((float)Type);
      mpModel->FrequencyParameter()->SetDisplayValue(Frequency);
      mpModel->BitDepthParameter()->SetDisplayValue(BitDepth);
      mpModel->FMDepthParameter()->SetValue(FMDepth);
    }

    void MakeDevice(int Rate = 44100)
    {
      // A new device for each call, so clock, held samples and follower do not carry over between
      // cases. The rate is set before Start.
      mpDevice = new TMorvexLofiDspDevice(mpModel, nullptr);
      mpDevice->SetSampleRate(Rate);
      mpDevice->Start();
    }

    void Render(std::vector<float>& Left, std::vector<float>& Right)
    {
      // The buffers are overwritten by the output; a test that needs its input afterwards must
      // copy it first.
      ProcessInPlace(Left, Right, 256);
    }

    // Number of new samples taken in [First, Last) of an output whose
    // input had a different value in every frame.
    static int SCaptures(const std::vector<float>& Output, int First, int Last)
    {
      // First must be at least 1, because each frame is compared with the one before. The
      // quantiser must be bypassed, or two captures could round to the same value and count as
      // one.
      int Count = 0;
      for (int i = First; i < Last; ++i)
      {
        Count += (Output[i] != Output[i - 1]) ? 1 : 0;
      }
      return Count;
    }
  };
}

// -------------------------------------------------------------------------------------------------

TEST_F(TMorvexLofiDspDeviceTest, HoldsEachSampleForRateOverFrequency)
{
  struct TCase { int mRate; int mHold; };
  const TCase Cases[] = {
    { 44100, 2 },    // step 0.5: every other input sample, held twice
    { 88200, 4 },
    { 176400, 8 },
    { 22050, 1 },    // the clock runs at the full rate
    { 11025, 1 },    // and never faster
  };

  for (const TCase& Case : Cases)
  {
    SetParameters(22050.0f, 13.0f, TMorvexLofiDspDevice::kTypeSigned, 0.5f);
    MakeDevice(Case.mRate);
    // The hold lengths are whole numbers only if the frequency comes back from the model as
    // exactly 22050.
    ASSERT_EQ(Probe().Frequency(), 22050.0);

    const int Frames = 1000;
    std::vector<float> Left(Frames), Right(Frames);
    for (int i = 0; i < Frames; ++i)
    {
      Left[i] = (float)i;
      Right[i] = -(float)i;
    }
    Render(Left, Right);

    for (int i = 0; i < Frames; ++i)
    {
      // Start of the current hold: with a hold of 4, frames 4 to 7 all give 4. Frame 0 is itself
      // captured, as the clock starts at phase 0.
      const float Held = (float)(i - i % Case.mHold);
      ASSERT_EQ(Left[i], Held) << Case.mRate << " " << i;
      ASSERT_EQ(Right[i], -Held) << Case.mRate << " " << i;
    }
  }
}

TEST_F(TMorvexLofiDspDeviceTest, CaptureRateFollowsTheFrequency)
{
  struct TCase { float mFrequency; };
  const TCase Cases[] = { { 11025.0f }, { 5000.0f }, { 441.0f }, { 50.0f } };
  for (const TCase& Case : Cases)
  {
    SetParameters(Case.mFrequency, 13.0f, TMorvexLofiDspDevice::kTypeSigned, 0.5f);
    MakeDevice();

    // One frame more than a second at 44100 Hz. Counting starts at frame 1, which leaves 44100
    // comparisons, so the count is the frequency in Hz.
    const int Frames = 44101;
    std::vector<float> Left(Frames), Right(Frames);
    for (int i = 0; i < Frames; ++i)
    {
      Left[i] = Right[i] = (float)i;
    }
    Render(Left, Right);
    // Taken from the device and not from the case, since the way through the normalised value may
    // shift the frequency slightly.
    const double Expected = Probe().Frequency();
    EXPECT_NEAR(SCaptures(Left, 1, Frames), Expected, 1.0) << Case.mFrequency;
  }
}

TEST_F(TMorvexLofiDspDeviceTest, InputLevelModulatesTheFrequencyWithinItsClamps)
{
  struct TCase
  {
    float mFrequency;
    float mFMDepth;
    double mCapturesPerSecond;
    double mTolerance;
  };
  // The shift is (depth - 0.5) * 2 * 10000 Hz times the envelope, here close to 1. Depth 0 thus
  // turns 5000 Hz into -5000, which the lower clamp raises to 1.
  const TCase Cases[] = {
    // Centred: no modulation whatever the level.
    { 1000.0f, 0.5f, 1000.0, 2.0 },
    // Full depth and a full-scale input: about 10000 Hz more.
    { 1000.0f, 1.0f, 11000.0, 30.0 },
    // Full negative depth: never below 1 Hz.
    { 5000.0f, 0.0f, 1.0, 1.0 },
    // Never above 22050 Hz.
    { 22050.0f, 1.0f, 22050.0, 1.0 },
  };

  for (const TCase& Case : Cases)
  {
    SetParameters(Case.mFrequency, 13.0f, TMorvexLofiDspDevice::kTypeSigned, Case.mFMDepth);
    MakeDevice();

    // Level within 0.15 % of 1, a new value in every frame; the first
    // tenth of a second lets the follower settle.
    const int Frames = 48510;
    std::vector<float> Left(Frames), Right(Frames);
    for (int i = 0; i < Frames; ++i)
    {
      // Runs from 32717 to 32816, around the full scale of 32767. The opposite sign on the right
      // does no harm, because the level is built from absolute values.
      Left[i] = 32717.0f + (float)(i % 100);
      Right[i] = -Left[i];
    }
    // Copied before rendering in place, as the count below compares the output with the input of
    // the same frame.
    const std::vector<float> Input = Left;
    Render(Left, Right);

    int Captures = 0;
    // Skips the 4410 settling frames; about one second is left, so the count can be read as
    // captures per second.
    for (int i = 4411; i < Frames; ++i)
    {
      // A new value arrived whenever the output jumps to the current input.
      Captures += (Left[i] == Input[i] && Left[i] != Left[i - 1]) ? 1 : 0;
    }
    EXPECT_NEAR((double)Captures, Case.mCapturesPerSecond, Case.mTolerance)
      << Case.mFrequency << " " << Case.mFMDepth;
    // Confirms that the follower had settled at full scale, on which the expected rates rest.
    EXPECT_NEAR(Probe().Envelope(), 1.0, 0.002);
  }
}

TEST_F(TMorvexLofiDspDeviceTest, QuantiserLevels)
{
  struct TCase { float mHeld; float mBitDepth; int mType; float mOutput; };
  // Signed depths scale by s = round(2^(bits - 1)) and round to whole steps of 32767 / s. With one
  // bit, 20000 / 32767 = 0.61 goes to 1 and 10000 / 32767 = 0.31 to 0. With 2.5 bits, 16384 /
  // 32767 * 3 is just above 1.5 and goes to 2.
  const TCase Cases[] = {
    // 13 bits is the original.
    { 1234.5f, 13.0f, TMorvexLofiDspDevice::kTypeSigned, 1234.5f },
    { 1234.5f, 13.0f, TMorvexLofiDspDevice::kTypeUnsigned, 1234.5f },
    // One unsigned bit: the two extremes only.
    { 1000.0f, 1.0f, TMorvexLofiDspDevice::kTypeUnsigned, 32767.0f },
    { -1000.0f, 1.0f, TMorvexLofiDspDevice::kTypeUnsigned, -32767.0f },
    // One signed bit: -32767, 0 or +32767.
    { 20000.0f, 1.0f, TMorvexLofiDspDevice::kTypeSigned, 32767.0f },
    { 10000.0f, 1.0f, TMorvexLofiDspDevice::kTypeSigned, 0.0f },
    { -20000.0f, 1.0f, TMorvexLofiDspDevice::kTypeSigned, -32767.0f },
    // Eight unsigned bits: q = 32767 / 255 = 128, steps of 256 from -32767.
    { 0.0f, 8.0f, TMorvexLofiDspDevice::kTypeUnsigned, 1.0f },
    { 1000.0f, 8.0f, TMorvexLofiDspDevice::kTypeUnsigned, 1025.0f },
    // Unsigned depths are rounded: 7.6 bits are 8.
    { 1000.0f, 7.6f, TMorvexLofiDspDevice::kTypeUnsigned, 1025.0f },
    // Eight signed bits: s = 128.
    { 1000.0f, 8.0f, TMorvexLofiDspDevice::kTypeSigned, 4.0f / 128.0f * 32767.0f },
    // Signed depths may be fractional: 2.5 bits give s = round(2.83) = 3.
    { 16384.0f, 2.5f, TMorvexLofiDspDevice::kTypeSigned, 2.0f / 3.0f * 32767.0f },
  };
  for (const TCase& Case : Cases)
  {
    EXPECT_FLOAT_EQ(TMorvexLofiDspDevice::SQuantize(Case.mHeld, Case.mBitDepth, Case.mType),
      Case.mOutput) << Case.mHeld << " " << Case.mBitDepth << " " << Case.mType;
  }
}

TEST_F(TMorvexLofiDspDeviceTest, RampComesOutInEvenlySpacedSteps)
{
  // Three unsigned bits: 8 levels, 2 * (32767 / 7) = 9362 apart.
  SetParameters(22050.0f, 3.0f, TMorvexLofiDspDevice::kTypeUnsigned, 0.5f);
  // The sample rate equals the clock frequency, so every frame is captured and holding cannot skip
  // a level.
  MakeDevice(22050);
  ASSERT_EQ(Probe().BitDepth(), 3.0f);

  // One frame for each whole value from -32767 to 32767.
  const int Frames = 65535;
  std::vector<float> Left(Frames), Right(Frames);
  for (int i = 0; i < Frames; ++i)
  {
    Left[i] = Right[i] = -32767.0f + (float)i;
  }
  Render(Left, Right);

  // A std::set drops repeats and iterates in ascending order, so k below counts the levels from
  // the lowest: k = 7 gives -32767 + 65534 = 32767.
  std::set<float> Levels(Left.begin(), Left.end());
  ASSERT_EQ(Levels.size(), 8u);
  int k = 0;
  for (float Level : Levels)
  {
    EXPECT_FLOAT_EQ(Level, -32767.0f + 9362.0f * (float)k) << k;
    ++k;
  }
}

TEST_F(TMorvexLofiDspDeviceTest, UnsignedTypeMakesTheBitDepthWhole)
{
  SetParameters(22050.0f, 4.4f, TMorvexLofiDspDevice::kTypeUnsigned, 0.5f);
  MakeDevice();
  EXPECT_EQ(Probe().Type(), TMorvexLofiDspDevice::kTypeUnsigned);
  EXPECT_EQ(Probe().BitDepth(), 4.0f);

  SetParameters(22050.0f, 4.4f, TMorvexLofiDspDevice::kTypeSigned, 0.5f);
  // Hands the changed settings to the running device, without building a new one; the fraction of
  // the bit depth must then be back.
  mpDevice->ApplySceneParameters();
  EXPECT_EQ(Probe().Type(), TMorvexLofiDspDevice::kTypeSigned);
  EXPECT_NEAR(Probe().BitDepth(), 4.4f, 1e-4f);
}

TEST_F(TMorvexLofiDspDeviceTest, ClockAndHeldSamplesRunOnAcrossStartAndStop)
{
  SetParameters(7000.0f, 13.0f, TMorvexLofiDspDevice::kTypeSigned, 0.5f);
  MakeDevice();
  // 1001 frames at 7000 / 44100 cycles each come to about 158.89 cycles, so the clock stops in
  // mid-cycle.
  std::vector<float> Left(1001, 5000.0f), Right(1001, 5000.0f);
  Render(Left, Right);
  const double Phase = Probe().Phase();
  const float Held = Probe().HeldLeft();
  // At phase 0 the comparison after the restart could not tell a kept clock from a reset one.
  ASSERT_GT(Phase, 0.0);

  mpDevice->Stop();
  mpDevice->Start();
  EXPECT_EQ(Probe().Phase(), Phase);
  EXPECT_EQ(Probe().HeldLeft(), Held);
}

TEST_F(TMorvexLofiDspDeviceTest, ExtremeSettingsStayFiniteAtEveryRate)
{
  const int Rates[] = { 44100, 48000, 96000, 192000 };
  for (int Rate : Rates)
  {
    // Normalised ends of the ranges, which reach the shortest and longest settings without naming
    // their units.
    for (float Extreme : { 0.0f, 1.0f })
    {
      for (int Type = 0; Type < 2; ++Type)
      {
        mpModel->TypeParameter()->SetDisplayValue((float)Type);
        mpModel->FrequencyParameter()->SetValue(Extreme);
        mpModel->BitDepthParameter()->SetValue(Extreme);
        mpModel->FMDepthParameter()->SetValue(Extreme);
        mpModel->FMAttackParameter()->SetValue(Extreme);
        // Opposite to the attack, so that a short attack meets a long release and the other way
        // round.
        mpModel->FMReleaseParameter()->SetValue(1.0f - Extreme);
        MakeDevice(Rate);

        const int Frames = Rate / 4;
        std::vector<float> Left(Frames), Right(Frames);
        for (int i = 0; i < Frames; ++i)
        {
          // Jumps between twice full scale and silence every 250 frames, which drives the follower
          // hard in both directions.
          Left[i] = (i % 500 < 250) ? 65536.0f : 0.0f;
          Right[i] = -32768.0f * std::sin(0.001f * (float)i);
        }
        Render(Left, Right);
        for (int i = 0; i < Frames; ++i)
        {
          ASSERT_TRUE(std::isfinite(Left[i]) && std::isfinite(Right[i]))
            << Rate << " " << Type << " " << Extreme << " " << i;
        }
      }
    }
  }
}

namespace
{
  // The Lofi's processing written frame by frame, the plain way: the
  // device's block loops must give the same samples, bit for bit.
  struct TLofiReference
  {
    // Position in the clock's cycle, from 0 up to but not including 1. A sample is taken in the
    // frame where the phase is smaller than the step.
    double mPhase;
    float mHeldLeft;
    float mHeldRight;
    // State of the first follower stage; mEnvelope is the smoothed version that moves the
    // frequency.
    double mFollowerLevel;
    double mEnvelope;

    // Replaces NaN and infinities by silence. Large finite values such as 1.0e30 pass through to
    // the quantiser.
    static float SFinite(float Value) { return std::isfinite(Value) ? Value : 0.0f; }

    // Settings and follower coefficients are read from the device, so this checks its loops and
    // not how the coefficients are derived. The state lives in the struct and is continued from
    // call to call.
    void Process(const TMorvexDspProbe<TMorvexLofiDspDevice>& Probe, float* pLeft,
      float* pRight, int Frames)
    {
      const TEnvelopeFollower& Follower = Probe.Follower();
      // Greatest shift in Hz: depth 0.7 gives about +4000, depth 0.3 about -4000. The product is
      // formed in float and widened afterwards; working in double throughout could change the last
      // bits.
      const double Modulation = (double)((Probe.FMDepth() - 0.5f) * 2.0f * 10000.0f);
      for (int i = 0; i < Frames; ++i)
      {
        double Level = std::fabs(((double)std::fabs(pRight[i]) + (double)std::fabs(pLeft[i])) *
          0.5 / 32767.0);
        // The follower is recursive, so a single NaN let in here would never leave it again.
        Level = std::isfinite(Level) ? Level : 0.0;
        if (Level >= mFollowerLevel)
        {
          // Moves towards the level and keeps the coefficient's share of the distance. The release
          // below does the same, but stops once the state is at or under 0.00001.
          mFollowerLevel = (mFollowerLevel - Level) * Follower.AttackCoefficient() + Level;
        }
        else if (mFollowerLevel > (double)0.00001f)
        {
          mFollowerLevel = (mFollowerLevel - Level) * Follower.ReleaseCoefficient() + Level;
        }
        mEnvelope = (mEnvelope - mFollowerLevel) * Follower.SmoothingCoefficient() +
          mFollowerLevel;

        double Frequency = mEnvelope * Modulation + Probe.Frequency();
        // NaN needs its own case, because std::clamp would return it unchanged.
        Frequency = std::isnan(Frequency) ? 1.0 : std::clamp(Frequency, 1.0, 22050.0);
        // The step is limited to 1: a rate of 11025 at 22050 Hz would ask for two captures per
        // frame, and gets one.
        const double Step = 1.0 / std::max(Probe.SampleRate() / Frequency, 1.0);
        // Strictly greater: with a step of 0.25 the phase 0 captures and 0.25, 0.5 and 0.75 do
        // not. With >= the frame at 0.25 would capture a second time.
        if (Step > mPhase)
        {
          mHeldLeft = SFinite(pLeft[i]);
          mHeldRight = SFinite(pRight[i]);
        }
        mPhase = std::fmod(Step + mPhase, 1.0);
        // The held samples stay unquantised and are quantised anew for each frame, in the same way
        // as in the device's output.
        pLeft[i] = TMorvexLofiDspDevice::SQuantize(mHeldLeft, Probe.BitDepth(), Probe.Type());
        pRight[i] = TMorvexLofiDspDevice::SQuantize(mHeldRight, Probe.BitDepth(), Probe.Type());
      }
    }
  };
}

TEST_F(TMorvexLofiDspDeviceTest, BlockLoopsGiveTheSamplesOfAPlainFrameLoop)
{
  struct TCase
  {
    float mFrequency;
    float mBitDepth;
    int mType;
    float mFMDepth;
    int mRate;
    // Sizes such as 1, 7, 127 and 129 make block borders fall within holds, so state must carry
    // over exactly between blocks.
    int mBlockFrames;
  };
  const TCase Cases[] = {
    // FM depth at its centre: the frequency stays.
    { 11025.0f, 8.0f, TMorvexLofiDspDevice::kTypeSigned, 0.5f, 44100, 512 },
    { 3000.0f, 4.5f, TMorvexLofiDspDevice::kTypeSigned, 0.5f, 96000, 129 },
    { 22050.0f, 13.0f, TMorvexLofiDspDevice::kTypeSigned, 0.5f, 22050, 1 },
    { 7000.0f, 3.0f, TMorvexLofiDspDevice::kTypeUnsigned, 0.5f, 48000, 127 },
    // The level moves the frequency, up or down, into the clamps.
    { 11025.0f, 8.0f, TMorvexLofiDspDevice::kTypeSigned, 1.0f, 44100, 128 },
    { 2000.0f, 1.0f, TMorvexLofiDspDevice::kTypeSigned, 0.7f, 44100, 300 },
    { 20000.0f, 6.0f, TMorvexLofiDspDevice::kTypeUnsigned, 0.0f, 192000, 2048 },
    { 500.0f, 12.9f, TMorvexLofiDspDevice::kTypeSigned, 0.3f, 88200, 7 },
  };

  for (const TCase& Case : Cases)
  {
    SCOPED_TRACE(testing::Message() << Case.mFrequency << " Hz, " << Case.mBitDepth <<
      " bits, type " << Case.mType << ", FM " << Case.mFMDepth << ", " << Case.mRate <<
      " Hz, blocks of " << Case.mBlockFrames);
    SetParameters(Case.mFrequency, Case.mBitDepth, Case.mType, Case.mFMDepth);
    MakeDevice(Case.mRate);

    // Loud and quiet stretches, silence (the follower stops at its
    // floor), and samples that are not finite or beyond the quantiser's
    // whole numbers.
    const int Silence = 3 * Case.mRate / 2;
    // 6000 frames of signal, then one and a half seconds of near silence: 66150 frames at 44100
    // Hz.
    const int Frames = 6000 + Silence;
    std::vector<float> Left(Frames), Right(Frames);
    uint32_t Noise = 12345u;
    for (int i = 0; i < Frames; ++i)
    {
      // Unsigned overflow wraps by definition, so the noise is the same on every run and a failing
      // frame can be found again.
      Noise = Noise * 1664525u + 1013904223u;
      const float Amplitude = ((i / 1500) % 2 == 0) ? 30000.0f : 300.0f;
      // The top 12 bits give 0 to 4095, centred here to -2048 to 2047.
      Left[i] = Amplitude * std::sin(0.01f * (float)i) + (float)(Noise >> 20) - 2048.0f;
      Right[i] = -0.5f * Left[i] + (float)(Noise & 0xff);
      // Last, so that the follower's state at its floor is compared too.
      if (i >= 6000)
      {
        // The second half is at most 0.0255, a level of about 0.0000004. That is far below the
        // follower's floor, so it does not lift a follower resting there.
        Left[i] = (i < 6000 + Silence / 2) ? 0.0f : 0.0001f * (float)(Noise >> 24);
        Right[i] = 0.0f;
      }
    }
    Left[100] = NAN;
    Right[101] = INFINITY;
    Left[2000] = -INFINITY;
    Right[2001] = 1.0e30f;
    Left[2002] = -9.0e6f;
    // Equal to 0.0 for ==, but with a different bit pattern, which the memcmp below notices.
    Left[2003] = -0.0f;

    // Copies the device's state before any processing. The values are assigned by position and
    // must follow the order of the struct's fields.
    TLofiReference Reference = { Probe().Phase(), Probe().HeldLeft(), Probe().HeldRight(),
      Probe().FollowerLevel(), Probe().Envelope() };
    // Copied before ProcessInPlace overwrites the input, so both sides work on the same samples.
    std::vector<float> ExpectedLeft = Left, ExpectedRight = Right;
    Reference.Process(Probe(), ExpectedLeft.data(), ExpectedRight.data(), Frames);
    ProcessInPlace(Left, Right, Case.mBlockFrames);

    for (int i = 0; i < Frames; ++i)
    {
      // Compares bits and not values, so a zero of the wrong sign counts as a difference too.
      ASSERT_EQ(std::memcmp(&Left[i], &ExpectedLeft[i], sizeof(float)), 0) << "frame " << i <<
        ": " << Left[i] << " for " << ExpectedLeft[i];
      ASSERT_EQ(std::memcmp(&Right[i], &ExpectedRight[i], sizeof(float)), 0) << "frame " <<
        i << ": " << Right[i] << " for " << ExpectedRight[i];
    }
    // The end state must match exactly as well; a deviation that has not yet reached the output
    // would show here.
    EXPECT_EQ(Probe().Phase(), Reference.mPhase);
    EXPECT_EQ(Probe().FollowerLevel(), Reference.mFollowerLevel);
    EXPECT_EQ(Probe().Envelope(), Reference.mEnvelope);
    EXPECT_EQ(Probe().HeldLeft(), Reference.mHeldLeft);
    EXPECT_EQ(Probe().HeldRight(), Reference.mHeldRight);
  }
}
