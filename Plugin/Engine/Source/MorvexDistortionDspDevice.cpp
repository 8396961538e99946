#include "Plugin/Engine/Source/MorvexDistortionDspDevice.h"

#include "Plugin/Engine/Source/MorvexDeviceParameter.h"
#include "Plugin/Engine/Source/MorvexDistortionDevice.h"
#include "Plugin/Engine/Source/MorvexScene.h"

#include <cmath>
#include <cstdint>

namespace
{
  // The model whose offsets place the parameters in the scene's list.
  using TModel = TMorvexDistortionDevice;

  const float kDriveRampCoefficient = 1.0f / 32.0f;
  const float kLevelRampCoefficient = 1.0f / 256.0f;

  // Below this the shapers' coefficients degenerate (0 to a negative power).
  const float kMinimumDrive = 0.0001f;

  // Full scale of the shapers that work on values of about +-1.
  const float kFullScale = 32767.0f;

  const double kToneFrequency = 1200.0;
  const double kToneQ = 1.5;

  // Razor's integer path rounds the sample first; beyond this magnitude the
  // clamp after the shift decides alone, so larger values need not be exact.
  const float kRazorInputLimit = 1.0e9f;

  int64_t SRoundToInt64(float Value)
  {
    if (!(Value >= -kRazorInputLimit))
    {
      Value = -kRazorInputLimit;
    }
    else if (Value > kRazorInputLimit)
    {
      Value = kRazorInputLimit;
    }
    return (int64_t)std::round(Value);
  }

  // The drive-dependent coefficients of a shaper.
  struct TShaperCoefficients
  {
    // Razor
    int64_t mRazorFactor;
    // Shape
    float mShapeK;
    // Fold
    float mFoldThreshold;
    float mFoldAmount;
    // Shift
    float mShiftExponent;

    // The output gain G of the type.
    float mGain;
    // The scale factor S: the shapers on +-1 values scale back by it.
    float mScale;
  };

  void SComputeCoefficients(int Type, float Drive, TShaperCoefficients& Coefficients)
  {
    switch (Type)
    {
      case TMorvexDistortionDspDevice::kTypeRazor:
      {
        const double Base = (double)(100.0f * Drive + 7.0f);
        Coefficients.mRazorFactor = 4 * (int64_t)(Base * Base) + 1;
        Coefficients.mGain = 100.0f * Drive * Drive + 1.0f;
        Coefficients.mScale = 1.0f;
        break;
      }
      case TMorvexDistortionDspDevice::kTypeShape:
        Coefficients.mShapeK = std::pow(10.0f * Drive, 2.5f);
        Coefficients.mGain = 1.0f - std::pow(Drive / 4.0f, 0.2f);
        Coefficients.mScale = kFullScale;
        break;
      case TMorvexDistortionDspDevice::kTypeFold:
        Coefficients.mFoldThreshold = 1.01f - std::pow(Drive, 0.2f);
        Coefficients.mFoldAmount = Drive * Drive + 1.0f;
        Coefficients.mGain = 1.0f / (2.75f * Coefficients.mFoldThreshold) + 0.6f;
        Coefficients.mScale = kFullScale;
        break;
      case TMorvexDistortionDspDevice::kTypeShift:
        Coefficients.mShiftExponent = 1.0f - 0.9f * Drive;
        Coefficients.mGain = 1.5f - std::pow(Drive / 2.0f, 0.95f);
        Coefficients.mScale = 1.0f;
        break;
      default:
        break;
    }
  }

  // Integer hard clipper: the sample is scaled up by r / 128, clipped, and
  // scaled back down by the same factor.
  float SRazor(float Input, int64_t Factor)
  {
    int64_t Scaled = (SRoundToInt64(Input) * Factor) >> 7;
    Scaled = (Scaled > 32767) ? 32767 : ((Scaled < -32767) ? -32767 : Scaled);
    return (float)((Scaled * 128) / Factor);
  }

  float SShape(float Input, float K)
  {
    const float Normalized = Input / kFullScale;
    return (K + 1.0f) * Normalized / (std::fabs(Normalized) * K + 1.0f);
  }

  // Reflects values beyond +-threshold back into [-threshold, threshold].
  float SFold(float Input, float Threshold, float Amount)
  {
    float U = Input / kFullScale * Amount;
    if (U > Threshold || U < -Threshold)
    {
      U = std::fabs(std::fabs(std::fmod(U - Threshold, 4.0f * Threshold)) - 2.0f * Threshold) -
        Threshold;
    }
    return U;
  }

  // Full-wave rectified power curve with a DC blocker behind it.
  float SShift(float Input, float Exponent, float& PreviousOutput, float& PreviousInput)
  {
    const float Rectified = std::pow(std::fabs(std::round(Input)) / kFullScale, Exponent) *
      kFullScale;
    const float Output = 0.99f * PreviousOutput + (Rectified - PreviousInput);
    PreviousOutput = Output;
    PreviousInput = Rectified;
    return Output;
  }

  // One sample through the tone filter's difference equation. The memory
  // holds the previous input, the input before it, the previous output and
  // the output before it.
  double STone(const TBiquadFilter& Filter, double* pMemory, double Input)
  {
    const double Output = Filter.B0() * Input + Filter.B1() * pMemory[0] +
      Filter.B2() * pMemory[1] - Filter.A1() * pMemory[2] - Filter.A2() * pMemory[3];
    pMemory[1] = pMemory[0];
    pMemory[0] = Input;
    pMemory[3] = pMemory[2];
    pMemory[2] = Output;
    return Output;
  }
}

// =================================================================================================

TMorvexDistortionDspDevice::TMorvexDistortionDspDevice(TMorvexDevice* pDeviceModel,
  TMorvexAudioEngine* pEngine)
  : TMorvexDspDevice(pDeviceModel, pEngine, kDeviceIndex),
    mType(-1),
    mDrive(0.0f, kDriveRampCoefficient),
    mTone(0.5f),
    mWet(0.0f, kLevelRampCoefficient),
    mDry(0.0f, kLevelRampCoefficient),
    mShiftLeftOutput(0.0f),
    mShiftLeftInput(0.0f),
    mShiftRightOutput(0.0f),
    mShiftRightInput(0.0f)
{
  if (const TMorvexDistortionDevice* pDistortion =
        dynamic_cast<const TMorvexDistortionDevice*>(pDeviceModel))
  {
    mpTypeConverter = pDistortion->TypeParameter()->Converter();
  }

  UpdateToneFilter();
}

TMorvexDistortionDspDevice::~TMorvexDistortionDspDevice() = default;

// -------------------------------------------------------------------------------------------------

void TMorvexDistortionDspDevice::UpdateToneFilter()
{
  mToneFilter.SetParameters(TBiquadFilter::kHighShelf, kToneFrequency,
    (double)TMorvexDspDevice::SampleRate(), kToneQ, (double)(mTone * 16.0f - 8.0f));
}

void TMorvexDistortionDspDevice::OnSampleRateChanged(int SampleRate)
{
  UpdateToneFilter();
}

void TMorvexDistortionDspDevice::OnSceneParametersApplied()
{
  const TMorvexScene* pScene = Scene();
  if (!pScene)
  {
    return;
  }

  if (mpTypeConverter)
  {
    const int Type = (int)mpTypeConverter->ValueToDisplay(SceneValue(pScene, TModel::kTypeOffset));
    if (Type != mType)
    {
      mType = Type;
      OnTypeChanged();
    }
  }

  mDrive.SetTarget(SceneValue(pScene, TModel::kDriveOffset));
  mTone = SceneValue(pScene, TModel::kToneOffset);
  mWet.SetTarget(SceneValue(pScene, TModel::kWetOffset));
  mDry.SetTarget(SceneValue(pScene, TModel::kDryOffset));

  UpdateToneFilter();
}

void TMorvexDistortionDspDevice::OnTypeChanged()
{
  mShiftLeftOutput = 0.0f;
  mShiftLeftInput = 0.0f;
  mShiftRightOutput = 0.0f;
  mShiftRightInput = 0.0f;
  mToneFilter.ClearState();
}

void TMorvexDistortionDspDevice::OnClearAudio()
{
  // What a change of type clears; the ramps are the parameters' and stay.
  TMorvexDistortionDspDevice::OnTypeChanged();
}

// -------------------------------------------------------------------------------------------------

void TMorvexDistortionDspDevice::ProcessEffect(float* pLeft, float* pRight, int Frames)
{
  const int Type = mType;
  if (Type < kTypeRazor || Type > kTypeShift)
  {
    return;
  }

  // Decided once per call: settled ramps are read from their targets.
  const bool LevelsMoving = !mWet.IsSettled() || !mDry.IsSettled();
  const bool DriveMoving = !mDrive.IsSettled();

  float Wet = LevelsMoving ? mWet.Current() : mWet.Target();
  float Dry = LevelsMoving ? mDry.Current() : mDry.Target();
  float Drive = DriveMoving ? mDrive.Current() : mDrive.Target();
  Drive = (Drive > kMinimumDrive) ? Drive : kMinimumDrive;

  TShaperCoefficients Coefficients = {};
  SComputeCoefficients(Type, Drive, Coefficients);

  double* pLeftMemory = mToneFilter.State(0);
  double* pRightMemory = mToneFilter.State(1);

  for (int i = 0; i < Frames; ++i)
  {
    if (DriveMoving)
    {
      Drive = mDrive.Step();
      Drive = (Drive > kMinimumDrive) ? Drive : kMinimumDrive;
      SComputeCoefficients(Type, Drive, Coefficients);
    }
    if (LevelsMoving)
    {
      Wet = mWet.Step();
      Dry = mDry.Step();
    }

    const float InputLeft = pLeft[i];
    const float InputRight = pRight[i];

    float ShapedLeft = InputLeft;
    float ShapedRight = InputRight;
    switch (Type)
    {
      case kTypeRazor:
        ShapedLeft = SRazor(InputLeft, Coefficients.mRazorFactor);
        ShapedRight = SRazor(InputRight, Coefficients.mRazorFactor);
        break;
      case kTypeShape:
        ShapedLeft = SShape(InputLeft, Coefficients.mShapeK);
        ShapedRight = SShape(InputRight, Coefficients.mShapeK);
        break;
      case kTypeFold:
        ShapedLeft = SFold(InputLeft, Coefficients.mFoldThreshold, Coefficients.mFoldAmount);
        ShapedRight = SFold(InputRight, Coefficients.mFoldThreshold, Coefficients.mFoldAmount);
        break;
      default: // kTypeShift
        ShapedLeft = SShift(InputLeft, Coefficients.mShiftExponent, mShiftLeftOutput,
          mShiftLeftInput);
        ShapedRight = SShift(InputRight, Coefficients.mShiftExponent, mShiftRightOutput,
          mShiftRightInput);
        break;
    }

    const float ToneLeft = (float)STone(mToneFilter, pLeftMemory, (double)ShapedLeft);
    const float ToneRight = (float)STone(mToneFilter, pRightMemory, (double)ShapedRight);

    pLeft[i] = ToneLeft * Coefficients.mScale * Wet * Coefficients.mGain + Dry * InputLeft;
    pRight[i] = ToneRight * Coefficients.mScale * Wet * Coefficients.mGain + Dry * InputRight;
  }

  // The tone filter and the DC blocker feed back: a NaN or infinity in
  // their memory would stay there for good.
  bool Finite = std::isfinite(mShiftLeftOutput) && std::isfinite(mShiftLeftInput) &&
    std::isfinite(mShiftRightOutput) && std::isfinite(mShiftRightInput);
  for (int k = 0; k < 4; ++k)
  {
    Finite = Finite && std::isfinite(pLeftMemory[k]) && std::isfinite(pRightMemory[k]);
  }
  if (!Finite)
  {
    OnTypeChanged();
  }
}
