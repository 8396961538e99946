/*
 * Multiplies the audio by a repeating pattern of gains and crossfades from each step's gain to the
 * next. The step follows from a running sample count, the step length and the number of steps.
 * Tempo and sample rate changes recompute the length at once, whereas a new note value or mode
 * only raises a flag that ProcessEffect looks at when a step begins. New gains are likewise picked
 * up at a step change, so a fade in progress keeps its end points.
 */
#include "Plugin/Engine/Source/MorvexGaterDspDevice.h"

#include "Framework/Audio/Source/DspHelpers.h"

#include "Plugin/Engine/Source/MorvexDeviceParameter.h"
#include "Plugin/Engine/Source/MorvexGaterDevice.h"
#include "Plugin/Engine/Source/MorvexScene.h"

namespace
{
  // The model whose offsets place the parameters in the scene's list.
  using TModel = TMorvexGaterDevice;

  const int kInitialNumberOfSteps = 8;
  const int kInitialStepLength = 11025;
  const int kInitialTimeMode = TMorvexDevice::kTimeModeEven;
  const double kInitialSamplesPerBeat = 22050.0;
  const float kInitialDivision = 32.0f;
  const float kInitialSmoothing = 0.05f;
  const int kFadeCurvePointsAt44100 = 128;

  // Keeps the step length within an int (about 25 minutes per step at
  // 44100 Hz); only absurdly slow tempos reach it.
  const int kMaximumStepLength = 1 << 26;
}

// =================================================================================================

TMorvexGaterDspDevice::TMorvexGaterDspDevice(TMorvexDevice* pDeviceModel,
  TMorvexAudioEngine* pEngine)
  : TMorvexDspDevice(pDeviceModel, pEngine, kDeviceIndex),
    mNumberOfSteps(kInitialNumberOfSteps),
    mStepLength(kInitialStepLength),
    mMinimumLength(1),
    mCurrentStep(-1),
    mNewStep(-1),
    mSampleCounter(0),
    mTimeMode(kInitialTimeMode),
    mSamplesPerBeat(kInitialSamplesPerBeat),
    mDivision(kInitialDivision),
    mLengthUpdate(true),
    mSmoothing(kInitialSmoothing),
    mPreviousVolume(1.0f),
    mCurrentVolume(1.0f),
    mFadeLength(0),
    mFadePosition(0),
    mFadeStep(0.0),
    mpFadeCurve(new TMorvexDeClickEnvelope(kFadeCurvePointsAt44100))
{
  // With another kind of model the cast gives null: the gains then alternate between 1 and 0, and
  // the converters stay unset, which OnSceneParametersApplied checks for.
  const TMorvexGaterDevice* pGater = dynamic_cast<const TMorvexGaterDevice*>(pDeviceModel);
  for (int i = 0; i < kNumberOfVolumeSteps; ++i)
  {
    mVolumeSteps[i] = pGater ? pGater->VolumeStep(i) : ((i % 2 == 0) ? 1.0f : 0.0f);
  }
  if (pGater)
  {
    mpStepTimeConverter = pGater->StepTimeParameter()->Converter();
    mpTimeModeConverter = pGater->ModeParameter()->Converter();
    mpNumVolumeStepsConverter = pGater->NumVolumeStepsParameter()->Converter();
  }

  // The base's constructor reached only its own empty hook.
  OnSampleRateChanged(TMorvexDspDevice::SampleRate());
}

TMorvexGaterDspDevice::~TMorvexGaterDspDevice() = default;

// -------------------------------------------------------------------------------------------------

void TMorvexGaterDspDevice::OnSampleRateChanged(int SampleRate)
{
  // The crossfade curve keeps its resolution per millisecond.
  const int Points = gRoundAwayFromZero((double)SampleRate / 44100.0 * 128.0);
  // At 48000 Hz about 139 points are wanted, which become 256.
  mpFadeCurve->SetLength(gNextPowerOfTwo(Points));

  mMinimumLength = gRoundAwayFromZero((double)SampleRate * 0.001);

  // Samples per beat depend on the rate. This comes last because UpdateStepLength applies the new
  // minimum length.
  OnTempoChanged(Tempo());
}

void TMorvexGaterDspDevice::OnTempoChanged(float BeatsPerMinute)
{
  // Written as a negation so that NaN is turned away along with zero and negative tempos; the last
  // step length then stays in force.
  if (!(BeatsPerMinute > 0.0f))
  {
    return;
  }
  // At 44100 Hz and 120 beats per minute this gives 22050.
  mSamplesPerBeat = (double)TMorvexDspDevice::SampleRate() * 60.0 / (double)BeatsPerMinute;
  UpdateStepLength();
}

// With 22050 samples per beat and a division of 32, an even step is 88200 / 32 = 2756 samples
// after truncation, a triplet 1837 and a dotted one 4134. The free mode shares the even formula;
// it differs only in its unquantised division.
void TMorvexGaterDspDevice::UpdateStepLength()
{
  // A whole note, divided into the chosen note value.
  double Length = 4.0 * mSamplesPerBeat;
  const double Division = (mDivision > 0.0f) ? (double)mDivision : 1.0;
  switch (mTimeMode)
  {
    case TMorvexDevice::kTimeModeTriplet:
      Length = Length / 1.5 / Division;
      break;
    case TMorvexDevice::kTimeModeDotted:
      Length = Length * 1.5 / Division;
      break;
    default:
      Length = Length / Division;
      break;
  }

  // Compared as a double first, because converting a value too large for an int is undefined.
  const int Truncated = (Length < (double)kMaximumStepLength) ? (int)Length : kMaximumStepLength;
  mStepLength = (Truncated > mMinimumLength) ? Truncated : mMinimumLength;
  // Rates below 500 Hz have no millisecond to spare.
  if (mStepLength < 1)
  {
    mStepLength = 1;
  }
}

void TMorvexGaterDspDevice::OnStart()
{
  mNewStep = -1;
  mCurrentStep = -1;
  mPreviousVolume = 1.0f;
  // The first sample sees a step change from -1 and copies this gain into mPreviousVolume. Both
  // ends of that fade are then equal, so playback starts at step 0's gain at once. After
  // OnClearAudio it fades from 1 instead.
  mCurrentVolume = mVolumeSteps[0];
  mFadePosition = 0;

  OnRetrigger();
}

void TMorvexGaterDspDevice::OnRetrigger()
{
  // Step and gain stay, so a jump back from step 5 to step 0 goes through the normal crossfade.
  mSampleCounter = 0;
}

void TMorvexGaterDspDevice::OnClearAudio()
{
  mCurrentStep = -1;
  mNewStep = -1;
  mSampleCounter = 0;
  mPreviousVolume = 1.0f;
  mCurrentVolume = 1.0f;
  mFadeLength = 0;
  mFadePosition = 0;
  mFadeStep = 0.0;
}

void TMorvexGaterDspDevice::OnSceneParametersApplied()
{
  const TMorvexScene* pScene = Scene();
  if (!pScene)
  {
    return;
  }

  mSmoothing = SceneValue(pScene, TModel::kSmoothingOffset);

  if (mpTimeModeConverter && mpStepTimeConverter)
  {
    const int Mode = (int)mpTimeModeConverter->ValueToDisplay(
      SceneValue(pScene, TModel::kTimeModeOffset));
    // Quantised by the scene's own mode, as the model's flag will be.
    const float Division = mpStepTimeConverter->ValueToDisplay(
      SceneValue(pScene, TModel::kStepTimeOffset), Mode != TMorvexDevice::kTimeModeFree);
    if (Mode != mTimeMode || Division != mDivision)
    {
      mTimeMode = Mode;
      mDivision = Division;
      mLengthUpdate = true;
    }
  }

  if (mpNumVolumeStepsConverter)
  {
    const int Steps = (int)mpNumVolumeStepsConverter->ValueToDisplay(
      SceneValue(pScene, TModel::kNumVolumeStepsOffset));
    // At least 1, as it is a divisor in ProcessEffect, and at most the size of the array that the
    // remainder indexes.
    mNumberOfSteps = (Steps < 1) ? 1 : ((Steps > kNumberOfVolumeSteps) ? kNumberOfVolumeSteps : Steps);
  }

  for (int i = 0; i < kNumberOfVolumeSteps; ++i)
  {
    mVolumeSteps[i] = pScene->GaterVolumeStep(i);
  }
}

// -------------------------------------------------------------------------------------------------

void TMorvexGaterDspDevice::ProcessEffect(float* pLeft, float* pRight, int Frames)
{
  const TMorvexDeClickEnvelope* pFadeCurve = mpFadeCurve;

  for (int i = 0; i < Frames; ++i)
  {
    // With 2756 samples per step and 8 steps, sample 30000 lies in step 10, which wraps to 2.
    mNewStep = (int)((mSampleCounter / mStepLength) % mNumberOfSteps);

    // A running fade ends before the next step takes over.
    if (mNewStep != mCurrentStep && (mFadePosition == 0 || mFadePosition >= mFadeLength))
    {
      mCurrentStep = mNewStep;
      if (mLengthUpdate)
      {
        UpdateStepLength();
      }
      // Needs the updated step length: 2756 samples at a smoothing of 0.05 give 138.
      const int Fade = gRoundAwayFromZero((double)mStepLength * (double)mSmoothing);
      mFadeLength = (Fade > mMinimumLength) ? Fade : mMinimumLength;
      if (mFadeLength < 1)
      {
        mFadeLength = 1;
      }
      mFadePosition = 0;
      mFadeStep = 1.0 / (double)mFadeLength;
      // The last fade has finished, so the old current gain is the one being heard and the new
      // fade starts there without a jump.
      mPreviousVolume = mCurrentVolume;
      mCurrentVolume = mVolumeSteps[mCurrentStep];
    }

    double Gain = (double)mCurrentVolume;
    if (mFadePosition < mFadeLength)
    {
      // The argument runs from 0 to just below 1; after that the plain step gain applies.
      const double Curve = pFadeCurve->Interpolate((double)mFadePosition * mFadeStep);
      Gain = (1.0 - Curve) * (double)mPreviousVolume + Curve * (double)mCurrentVolume;
      ++mFadePosition;
    }

    pLeft[i] = (float)((double)pLeft[i] * Gain);
    pRight[i] = (float)((double)pRight[i] * Gain);

    // Never wrapped: a tempo or length change must find the step that the
    // whole count since the start gives.
    ++mSampleCounter;
  }
}
