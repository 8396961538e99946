#include "Plugin/Engine/Source/MorvexDistortionDspDevice.h"

#include "Plugin/Engine/Test/DspDeviceTestFixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <complex>
#include <vector>

namespace
{
  class TMorvexDistortionDspDeviceTest
    : public TDspDeviceTestFixture<TMorvexDistortionDevice, TMorvexDistortionDspDevice>
  {
  protected:
    void SetParameters(int Type, float Drive, float Tone, float Wet, float Dry)
    {
      mpModel->TypeParameter()->SetDisplayValue((float)Type);
      mpModel->DriveParameter()->SetValue(Drive);
      mpModel->ToneParameter()->SetValue(Tone);
      mpModel->WetParameter()->SetValue(Wet);
      mpModel->DryParameter()->SetValue(Dry);
    }

    // A started device whose wet, dry and drive ramps have settled.
    void MakeSettledDevice()
    {
      mpDevice = new TMorvexDistortionDspDevice(mpModel, nullptr);
      mpDevice->Start();
      std::vector<float> Left(30000, 0.0f), Right(30000, 0.0f);
      Render(Left, Right);
      ASSERT_TRUE(Probe().Wet().IsSettled());
      ASSERT_TRUE(Probe().Dry().IsSettled());
      ASSERT_TRUE(Probe().Drive().IsSettled());
      // The tone filter has only seen silence; start the measurement clean.
      mpDevice->OnTypeChanged();
    }

    void Render(std::vector<float>& Left, std::vector<float>& Right)
    {
      ProcessInPlace(Left, Right, 256);
    }

    // The settled output for a constant input.
    float SteadyOutput(float Input)
    {
      std::vector<float> Left(64, Input), Right(64, Input);
      Render(Left, Right);
      EXPECT_FLOAT_EQ(Left.back(), Right.back());
      return Left.back();
    }
  };

  // Magnitude of the signal's component at Frequency.
  double gMagnitudeAt(const std::vector<float>& Signal, int First, double Frequency, double Rate)
  {
    std::complex<double> Sum(0.0, 0.0);
    for (int i = First; i < (int)Signal.size(); ++i)
    {
      const double Phase = 2.0 * std::numbers::pi * Frequency * (double)i / Rate;
      Sum += (double)Signal[i] * std::complex<double>(std::cos(Phase), -std::sin(Phase));
    }
    return std::abs(Sum) * 2.0 / (double)(Signal.size() - First);
  }
}

// -------------------------------------------------------------------------------------------------

TEST_F(TMorvexDistortionDspDeviceTest, RazorClipsOnIntegers)
{
  // Drive 0.2: r = 4 * 27^2 + 1 = 2917, output gain 5. With tone 0.5 the
  // shelf is flat, so a constant input shows the clipper's integer result.
  SetParameters(TMorvexDistortionDspDevice::kTypeRazor, 0.2f, 0.5f, 1.0f, 0.0f);
  MakeSettledDevice();

  struct TCase { float mInput; float mClipped; };
  const TCase Cases[] = {
    { 32767.0f, 1437.0f },
    { -32768.0f, -1437.0f },
    { 100.0f, 99.0f },       // 291700 >> 7 = 2278, 291584 / 2917 = 99
    { -100.0f, -100.0f },    // the shift floors: -2279, -291712 / 2917 = -100
    { 10.4f, 9.0f },         // rounded to 10 first
    { 0.0f, 0.0f },
  };
  for (const TCase& Case : Cases)
  {
    mpDevice->OnTypeChanged();
    EXPECT_NEAR(SteadyOutput(Case.mInput), Case.mClipped * 5.0f, 1e-2) << Case.mInput;
  }
}

TEST_F(TMorvexDistortionDspDeviceTest, RazorAtDriveZeroPointTwoSettlesAt7185)
{
  // Through the ramps from the start: wet and dry fade in, then the output
  // is 1437 * 5.
  SetParameters(TMorvexDistortionDspDevice::kTypeRazor, 0.2f, 0.5f, 1.0f, 0.0f);
  mpDevice = new TMorvexDistortionDspDevice(mpModel, nullptr);
  mpDevice->Start();

  std::vector<float> Left(40000, 32767.0f), Right(40000, 32767.0f);
  Render(Left, Right);
  EXPECT_LT(Left[100], 7185.0f);
  EXPECT_NEAR(Left.back(), 7185.0f, 1e-2);
  EXPECT_NEAR(Right.back(), 7185.0f, 1e-2);
}

TEST_F(TMorvexDistortionDspDeviceTest, ShapeAndFoldCurvesAtKnownInputs)
{
  struct TCase { int mType; float mDrive; float mInput; float mOutput; };
  const TCase Cases[] = {
    // Shape at the lowest drive is nearly linear with gain 1 - 0.000025^0.2.
    { TMorvexDistortionDspDevice::kTypeShape, 0.0f, 1000.0f, 879.888f },
    { TMorvexDistortionDspDevice::kTypeShape, 0.0f, 32767.0f, 28831.28f },
    { TMorvexDistortionDspDevice::kTypeShape, 0.5f, 1000.0f, 7154.589f },
    { TMorvexDistortionDspDevice::kTypeShape, 1.0f, 32767.0f, 7934.258f },
    { TMorvexDistortionDspDevice::kTypeShape, 1.0f, 16383.5f, 7909.325f },
    { TMorvexDistortionDspDevice::kTypeShape, 1.0f, -1000.0f, -7212.047f },
    // Fold at drive 0.5: t = 0.13945, A = 1.25; 1000 stays inside ±t.
    { TMorvexDistortionDspDevice::kTypeFold, 0.5f, 1000.0f, 4009.572f },
    { TMorvexDistortionDspDevice::kTypeFold, 0.5f, 16383.5f, 7063.314f },
    { TMorvexDistortionDspDevice::kTypeFold, 0.5f, 32767.0f, 14126.63f },
    { TMorvexDistortionDspDevice::kTypeFold, 0.5f, -32768.0f, -14130.64f },
  };
  for (const TCase& Case : Cases)
  {
    SetParameters(Case.mType, Case.mDrive, 0.5f, 1.0f, 0.0f);
    MakeSettledDevice();
    EXPECT_NEAR(SteadyOutput(Case.mInput), Case.mOutput, 1e-4f * std::fabs(Case.mOutput) + 0.05f)
      << Case.mType << " " << Case.mDrive << " " << Case.mInput;
  }
}

TEST_F(TMorvexDistortionDspDeviceTest, FoldReflectsEveryInputIntoTheThreshold)
{
  const float Drive = 0.5f;
  SetParameters(TMorvexDistortionDspDevice::kTypeFold, Drive, 0.5f, 1.0f, 0.0f);
  MakeSettledDevice();

  const float Threshold = 1.01f - std::pow(Drive, 0.2f);
  const float Gain = 1.0f / (2.75f * Threshold) + 0.6f;
  const float Amount = Drive * Drive + 1.0f;
  const float Bound = Threshold * 32767.0f * Gain;

  // A slow ramp over twice full scale: the folded output never leaves the
  // bound, is linear inside it, and moves continuously.
  const int Frames = 20000;
  std::vector<float> Left(Frames), Right(Frames);
  for (int i = 0; i < Frames; ++i)
  {
    Left[i] = Right[i] = -65536.0f + 131072.0f * (float)i / (float)Frames;
  }
  const std::vector<float> Input = Left;
  // The flat shelf still needs its memory; constant slopes pass it exactly
  // only approximately, so compare with a little room.
  Render(Left, Right);
  for (int i = 1; i < Frames; ++i)
  {
    ASSERT_LE(std::fabs(Left[i]), Bound * 1.0001f) << i;
    ASSERT_LT(std::fabs(Left[i] - Left[i - 1]), 0.01f * Bound) << i;
    const float Linear = Input[i] / 32767.0f * Amount;
    if (std::fabs(Linear) < Threshold * 0.99f)
    {
      ASSERT_NEAR(Left[i], Linear * 32767.0f * Gain, 0.5f) << i;
    }
  }
}

TEST_F(TMorvexDistortionDspDeviceTest, ShiftDoublesTheFrequencyAndRemovesDc)
{
  SetParameters(TMorvexDistortionDspDevice::kTypeShift, 0.0f, 0.5f, 1.0f, 0.0f);
  MakeSettledDevice();

  // 441 Hz: 100 samples per period.
  const double Rate = 44100.0;
  const int Frames = 44100;
  std::vector<float> Left(Frames), Right(Frames);
  for (int i = 0; i < Frames; ++i)
  {
    Left[i] = Right[i] = 16384.0f * (float)std::sin(2.0 * std::numbers::pi * 441.0 * (double)i / Rate);
  }
  Render(Left, Right);

  // After the DC blocker has settled (0.99 per sample), over whole periods.
  const int First = 4100;
  const double Fundamental = gMagnitudeAt(Left, First, 441.0, Rate);
  const double Octave = gMagnitudeAt(Left, First, 882.0, Rate);
  EXPECT_GT(Octave, 5000.0);
  EXPECT_LT(Fundamental, 0.01 * Octave);

  double Mean = 0.0;
  for (int i = First; i < Frames; ++i)
  {
    Mean += Left[i];
  }
  Mean /= (double)(Frames - First);
  EXPECT_LT(std::fabs(Mean), 1e-3 * Octave);
}

TEST_F(TMorvexDistortionDspDeviceTest, ChangingTheTypeClearsTheShiftState)
{
  SetParameters(TMorvexDistortionDspDevice::kTypeShift, 0.0f, 0.5f, 1.0f, 0.0f);
  MakeSettledDevice();

  // A constant input: the DC blocker lets its step through, then decays.
  std::vector<float> Left(4000, 20000.0f), Right(4000, 20000.0f);
  Render(Left, Right);
  const float Step = Left[0];
  EXPECT_GT(Step, 20000.0f);
  EXPECT_LT(std::fabs(Left.back()), 1.0f);

  // Fold and back: Shift starts from cleared states and lets the step
  // through again, as a new device would.
  mpModel->TypeParameter()->SetDisplayValue((float)TMorvexDistortionDspDevice::kTypeFold);
  mpDevice->ApplySceneParameters();
  EXPECT_EQ(Probe().Type(), TMorvexDistortionDspDevice::kTypeFold);
  mpModel->TypeParameter()->SetDisplayValue((float)TMorvexDistortionDspDevice::kTypeShift);
  mpDevice->ApplySceneParameters();

  std::vector<float> Again(16, 20000.0f), AgainRight(16, 20000.0f);
  Render(Again, AgainRight);
  EXPECT_FLOAT_EQ(Again[0], Step);
}

TEST_F(TMorvexDistortionDspDeviceTest, ToneShelvesTheHighsByEightDecibels)
{
  // Shape at the lowest drive is close to linear; a quiet sine shows the
  // shelf's gain against the flat setting.
  struct TCase { float mTone; double mHighGain; };
  const TCase Cases[] = {
    { 0.0f, std::pow(10.0, -8.0 / 20.0) },
    { 1.0f, std::pow(10.0, 8.0 / 20.0) },
  };

  auto Measure = [this](float Tone, double Frequency) -> double {
    SetParameters(TMorvexDistortionDspDevice::kTypeShape, 0.0f, Tone, 1.0f, 0.0f);
    MakeSettledDevice();
    const int Frames = 8820;
    std::vector<float> Left(Frames), Right(Frames);
    for (int i = 0; i < Frames; ++i)
    {
      Left[i] = Right[i] = 100.0f * (float)std::sin(2.0 * std::numbers::pi * Frequency * (double)i / 44100.0);
    }
    Render(Left, Right);
    return gMagnitudeAt(Left, 4410, Frequency, 44100.0);
  };

  const double FlatHigh = Measure(0.5f, 15000.0);
  const double FlatLow = Measure(0.5f, 50.0);
  for (const TCase& Case : Cases)
  {
    EXPECT_NEAR(Measure(Case.mTone, 15000.0) / FlatHigh, Case.mHighGain, 0.03 * Case.mHighGain)
      << Case.mTone;
    EXPECT_NEAR(Measure(Case.mTone, 50.0) / FlatLow, 1.0, 0.03) << Case.mTone;
  }
}

TEST_F(TMorvexDistortionDspDeviceTest, DryLevelMixesTheUndistortedInput)
{
  // Wet 0, dry 1: the input comes out unchanged whatever the shaper does.
  SetParameters(TMorvexDistortionDspDevice::kTypeRazor, 1.0f, 0.5f, 0.0f, 1.0f);
  MakeSettledDevice();
  EXPECT_FLOAT_EQ(SteadyOutput(12345.0f), 12345.0f);
}

TEST_F(TMorvexDistortionDspDeviceTest, ExtremeSettingsStayFiniteAtEveryRate)
{
  const int Rates[] = { 44100, 48000, 96000, 192000 };
  for (int Rate : Rates)
  {
    for (int Type = 0; Type < 4; ++Type)
    {
      for (float Extreme : { 0.0f, 1.0f })
      {
        SetParameters(Type, Extreme, Extreme, 1.0f, 1.0f);
        mpDevice = new TMorvexDistortionDspDevice(mpModel, nullptr);
        mpDevice->SetSampleRate(Rate);
        mpDevice->Start();

        const int Frames = 8192;
        std::vector<float> Left(Frames), Right(Frames);
        for (int i = 0; i < Frames; ++i)
        {
          Left[i] = (i % 3 == 0) ? 65536.0f : -65536.0f;
          Right[i] = 32767.0f * std::sin(0.3f * (float)i);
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
