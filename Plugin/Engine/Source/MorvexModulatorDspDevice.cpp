/*
 * Multiplies each channel by a sine whose frequency can follow the input level. Scene values
 * become ramp targets and follower times in OnSceneParametersApplied; OnStart makes the ramps jump
 * to those targets, and ProcessEffect steps them while it runs. Per sample the input level feeds
 * the follower, the follower bends the frequency, and the frequency advances one phase that both
 * channels read with opposite offsets. Phase and follower levels carry over from block to block,
 * until a start resets the phase or OnClearAudio zeroes all three.
 */
#include "Plugin/Engine/Source/MorvexModulatorDspDevice.h"

#include "Framework/Audio/Source/DspHelpers.h"
#include "Framework/Audio/Source/FastRemainder.h"

#include "Plugin/Engine/Source/MorvexDeviceParameter.h"
#include "Plugin/Engine/Source/MorvexModulatorDevice.h"
#include "Plugin/Engine/Source/MorvexScene.h"

#include <cmath>

namespace
{
  // The model whose offsets place the parameters in the scene's list.
  using TModel = TMorvexModulatorDevice;

  const float kRampCoefficient = 0.015625f;

  const float kInitialFrequency = 440.0f;
  const double kInitialAttack = 2.5;
  const double kInitialRelease = 25.0;

  const double kTwoPi = 6.283185307179586;
  const double kHalfPi = 1.5707963267948966;
  // pi / 2 in single precision: the spread's phase offset at full turn.
  const double kSinglePrecisionHalfPi = 1.5707963705062866;

  const double kMinimumFrequency = 1.0;
  const double kMaximumFrequency = 5000.0;
  const float kFMRange = 5000.0f;

  const float kFullScale = 32767.0f;

  // A falling level stops decaying here, so it never turns denormal.
  const double kReleaseFloor = (double)0.00001f;
}

// =================================================================================================

TMorvexModulatorDspDevice::TMorvexModulatorDspDevice(TMorvexDevice* pDeviceModel,
  TMorvexAudioEngine* pEngine)
  : TMorvexDspDevice(pDeviceModel, pEngine, kDeviceIndex),
    mPhase(0.0),
    mSampleRate((double)TMorvexDspDevice::SampleRate()),
    mFrequency(kInitialFrequency, kRampCoefficient),
    mDepth(1.0f, kRampCoefficient),
    mOscVolume(0.0f, kRampCoefficient),
    mFMDepth(0.0f, kRampCoefficient),
    mSpread(0.0f, kRampCoefficient),
    mAttack(kInitialAttack),
    mRelease(kInitialRelease),
    mFollowerLevel(0.0),
    mFollowerSmoothed(0.0)
{
  // The cast gives null for any other model. The converters then stay unset, and frequency, attack
  // and release keep their initial values because OnSceneParametersApplied skips them.
  if (const TMorvexModulatorDevice* pModulator =
        dynamic_cast<const TMorvexModulatorDevice*>(pDeviceModel))
  {
    mFrequencyConverter = pModulator->FrequencyParameter()->Converter();
    mAttackConverter = pModulator->FMAttackParameter()->Converter();
    mReleaseConverter = pModulator->FMReleaseParameter()->Converter();
  }

  mFollower.Reset();
  mFollower.SetAttack(mAttack, mSampleRate);
  mFollower.SetRelease(mRelease, mSampleRate);
}

TMorvexModulatorDspDevice::~TMorvexModulatorDspDevice() = default;

// -------------------------------------------------------------------------------------------------

void TMorvexModulatorDspDevice::OnSampleRateChanged(int SampleRate)
{
  // Attack and release are times, so the follower's coefficients have to be worked out again for
  // the new rate. The phase increment needs nothing here: ProcessEffect derives it from
  // mSampleRate.
  mSampleRate = (double)SampleRate;
  mFollower.SetAttack(mAttack, mSampleRate);
  mFollower.SetRelease(mRelease, mSampleRate);
}

void TMorvexModulatorDspDevice::OnStart()
{
  // Without spread the sine starts at its peak: a trigger begins at full
  // level.
  mPhase = kHalfPi;

  mFrequency.SnapToTarget();
  mDepth.SnapToTarget();
  mOscVolume.SnapToTarget();
  mFMDepth.SnapToTarget();
  mSpread.SnapToTarget();
}

void TMorvexModulatorDspDevice::OnClearAudio()
{
  // The ramps are the parameters' and stay; a start snaps them anyway.
  mPhase = 0.0;
  mFollowerLevel = 0.0;
  mFollowerSmoothed = 0.0;
}

void TMorvexModulatorDspDevice::OnSceneParametersApplied()
{
  const TMorvexScene* pScene = Scene();
  if (!pScene)
  {
    return;
  }

  if (mFrequencyConverter)
  {
    mFrequency.SetTarget(mFrequencyConverter->ValueToDisplay(
      SceneValue(pScene, TModel::kFrequencyOffset)));
  }
  mDepth.SetTarget(SceneValue(pScene, TModel::kDepthOffset));
  mOscVolume.SetTarget(SceneValue(pScene, TModel::kOscVolumeOffset));
  mFMDepth.SetTarget(SceneValue(pScene, TModel::kFMDepthOffset));

  if (mAttackConverter)
  {
    // Not ramped: the loop reads the follower's coefficients at the start of a block, so a new
    // time takes effect from the next one.
    mAttack = (double)mAttackConverter->ValueToDisplay(SceneValue(pScene, TModel::kFMAttackOffset));
    mFollower.SetAttack(mAttack, mSampleRate);
  }
  if (mReleaseConverter)
  {
    mRelease = (double)mReleaseConverter->ValueToDisplay(
      SceneValue(pScene, TModel::kFMReleaseOffset));
    mFollower.SetRelease(mRelease, mSampleRate);
  }

  mSpread.SetTarget(SceneValue(pScene, TModel::kSpreadOffset));
}

// -------------------------------------------------------------------------------------------------

void TMorvexModulatorDspDevice::ProcessEffect(float* pLeft, float* pRight, int Frames)
{
  // Ramps at rest are read once for the whole block.
  const bool RampsMoving = !mFrequency.IsSettled() || !mDepth.IsSettled() ||
    !mOscVolume.IsSettled() || !mFMDepth.IsSettled() || !mSpread.IsSettled();

  float Frequency = mFrequency.Current();
  float Depth = mDepth.Current();
  float Osc = mOscVolume.Current();
  float FM = mFMDepth.Current();
  float Spread = mSpread.Current();

  const double AttackCoefficient = mFollower.AttackCoefficient();
  const double ReleaseCoefficient = mFollower.ReleaseCoefficient();
  const double SmoothingCoefficient = mFollower.SmoothingCoefficient();
  const double SampleRate = (mSampleRate > 0.0) ? mSampleRate : 44100.0;

  // The state lives in locals for the loop: with the sample pointers free
  // to alias the members, every member would go through memory per sample.
  double Phase = mPhase;
  double FollowerLevel = mFollowerLevel;
  double FollowerSmoothed = mFollowerSmoothed;

  // The phase increment changes only with the modulated frequency.
  double LastFrequency = -1.0;
  // LastFrequency starts below the 1 Hz minimum, so the first sample always computes the increment
  // before using it.
  double Increment = 0.0;

  for (int i = 0; i < Frames; ++i)
  {
    if (RampsMoving)
    {
      Frequency = mFrequency.Step();
      Depth = mDepth.Step();
      Osc = mOscVolume.Step();
      FM = mFMDepth.Step();
      Spread = mSpread.Step();
    }

    const float InputLeft = pLeft[i];
    const float InputRight = pRight[i];

    // A NaN or infinite level would stay in the follower for good.
    const double Level = gFiniteOrZero(((double)std::fabs(InputRight) +
      (double)std::fabs(InputLeft)) * 0.5 / 32767.0);
    if (Level >= FollowerLevel)
    {
      // The distance to the input level shrinks by the coefficient: from 0 towards 1 with 0.9
      // gives (0 - 1) * 0.9 + 1 = 0.1.
      FollowerLevel = (FollowerLevel - Level) * AttackCoefficient + Level;
    }
    else if (FollowerLevel > kReleaseFloor)
    {
      FollowerLevel = (FollowerLevel - Level) * ReleaseCoefficient + Level;
    }
    FollowerSmoothed = (FollowerSmoothed - FollowerLevel) * SmoothingCoefficient +
      FollowerLevel;

    // With FM 0.75, a smoothed level of 0.5 and 440 Hz this is 2500 * 0.5 + 440 = 1690 Hz; FM
    // below 0.5 lowers the frequency instead.
    double ModulatedFrequency = (double)((FM - 0.5f) * 2.0f * kFMRange) * FollowerSmoothed +
      (double)Frequency;
    // A NaN fails both comparisons and comes out as the minimum, so it cannot enter the phase
    // through the increment.
    ModulatedFrequency = (ModulatedFrequency > kMaximumFrequency) ? kMaximumFrequency :
      ((ModulatedFrequency >= kMinimumFrequency) ? ModulatedFrequency : kMinimumFrequency);

    // Spread 0.75 gives a quarter of pi: the left lags and the right leads by 45 degrees, 90
    // apart.
    const double Offset = (double)(Spread * 2.0f - 1.0f) * kSinglePrecisionHalfPi;
    const double LeftAngle = gFastRemainder(Phase - Offset, kTwoPi);
    // 0.0 and -0.0 compare equal although their sines differ in sign, hence the sign test before
    // the left sine is reused.
    const double RightAngle = gFastRemainder(Phase + Offset, kTwoPi);
    const float SineLeft = (float)std::sin(LeftAngle);
    // Without spread both channels share one angle.
    const float SineRight = (RightAngle == LeftAngle &&
      std::signbit(RightAngle) == std::signbit(LeftAngle)) ? SineLeft :
      (float)std::sin(RightAngle);

    if (ModulatedFrequency != LastFrequency)
    {
      LastFrequency = ModulatedFrequency;
      Increment = ModulatedFrequency / SampleRate * kTwoPi;
    }
    // Advanced after the sines are taken, so a trigger's first sample gets the start phase;
    // wrapping keeps the value small and its precision even.
    Phase = gFastRemainder(Increment + Phase, kTwoPi);

    // Depth blends dry and multiplied input: at 0.5 a sine of 1 leaves the sample as it was and a
    // sine of -1 cancels it. The oscillator part does not depend on the input, so it sounds
    // through silence.
    pLeft[i] = SineLeft * Depth * InputLeft + InputLeft * (1.0f - Depth) +
      SineLeft * Osc * kFullScale;
    pRight[i] = SineRight * Depth * InputRight + InputRight * (1.0f - Depth) +
      SineRight * Osc * kFullScale;
  }

  mPhase = Phase;
  mFollowerLevel = FollowerLevel;
  mFollowerSmoothed = FollowerSmoothed;
}
