#include "Plugin/Engine/Source/MorvexRetriggerDspDevice.h"

#include "Framework/Audio/Source/DspHelpers.h"
#include "Framework/CoreTypes/Source/Memory.h"

#include "Plugin/Engine/Source/MorvexDeviceParameter.h"
#include "Plugin/Engine/Source/MorvexRetriggerDevice.h"
#include "Plugin/Engine/Source/MorvexScene.h"

namespace
{
  // The model whose offsets place the parameters in the scene's list.
  using TModel = TMorvexRetriggerDevice;

  const int kInitialCrossfadeLength = 64;
  const int kInitialTimeMode = TMorvexDevice::kTimeModeEven;
  const double kInitialSamplesPerBeat = 22050.0;
  const float kInitialSpeed = 64.0f;
  const float kInitialTransition = 4.0f;
  const int kInitialLength = 11025;

  // trunc(Bar / Division), at most Limit.
  int SLength(double Bar, float Division, int Limit)
  {
    const double Length = (Division > 0.0f) ? Bar / (double)Division : (double)Limit;
    return (Length < (double)Limit) ? (int)Length : Limit;
  }

  // One voice's sample at Position, scaled by Gain. During the first
  // SliceCrossfade samples of a slice the old slice, read on from
  // PreviousPosition up to Limit, fades out under the new one.
  inline void SPlayVoice(const float* pLeft, const float* pRight,
    const TMorvexDeClickEnvelope* pSliceEnvelope, int SliceCrossfade, int Position, int Limit,
    double Gain, int& PreviousPosition, int& SliceCounter, float& Left, float& Right)
  {
    if (SliceCounter < SliceCrossfade)
    {
      const double Fade = pSliceEnvelope->Value(SliceCounter);
      Left = (float)(((double)pLeft[Position] * Fade +
        (double)pLeft[PreviousPosition] * (1.0 - Fade)) * Gain);
      Right = (float)(((double)pRight[Position] * Fade +
        (double)pRight[PreviousPosition] * (1.0 - Fade)) * Gain);
      if (PreviousPosition < Limit)
      {
        ++PreviousPosition;
      }
      ++SliceCounter;
    }
    else
    {
      Left = (float)((double)pLeft[Position] * Gain);
      Right = (float)((double)pRight[Position] * Gain);
    }
  }

  // The level decay of both voices.
  void SDecay(double& Gain, double Step)
  {
    if (Gain > 0.0 && Step > 0.0)
    {
      Gain -= Step;
      Gain = (Gain < 0.0) ? 0.0 : ((Gain > 1.0) ? 1.0 : Gain);
    }
  }
}

// =================================================================================================

TMorvexRetriggerDspDevice::TMorvexRetriggerDspDevice(TMorvexDevice* pDeviceModel,
  TMorvexAudioEngine* pEngine)
  : TMorvexDspDevice(pDeviceModel, pEngine, kDeviceIndex),
    mDecay(0.0f),
    mDecayStep(0.0),
    mSliceEnvelope(new TMorvexDeClickEnvelope(kInitialCrossfadeLength)),
    mTimeMode(kInitialTimeMode),
    mSamplesPerBeat(kInitialSamplesPerBeat),
    mInitialSpeed(kInitialSpeed),
    mFinalSpeed(kInitialSpeed),
    mTransition(kInitialTransition),
    mLengthsChanged(true),
    mTransitionStep(1.0 / (double)kInitialLength),
    mTransitionPosition(0.0),
    mCrossfadeEnvelope(new TMorvexDeClickEnvelope(kInitialCrossfadeLength)),
    mCrossfadeLength(kInitialCrossfadeLength),
    mIncomingPreviousPosition(0),
    mIncomingPosition(0),
    mIncomingWritePosition(0),
    mIncomingGain(1.0),
    mIncomingSliceCounter(0),
    mIncomingSliceLength(0),
    mRecordLength(0),
    mPreviousPosition(0),
    mPosition(0),
    mWritePosition(0),
    mGain(1.0),
    mSliceCrossfadeLength(kInitialCrossfadeLength),
    mSliceCounter(0),
    mSliceLength(0),
    mInitialLength(kInitialLength),
    mFinalLength(kInitialLength),
    mTransitionLength(kInitialLength)
{
  if (const TMorvexRetriggerDevice* pRetrigger =
        dynamic_cast<const TMorvexRetriggerDevice*>(pDeviceModel))
  {
    mInitialSpeedConverter = pRetrigger->InitialSpeedParameter()->Converter();
    mFinalSpeedConverter = pRetrigger->FinalSpeedParameter()->Converter();
    mTransitionConverter = pRetrigger->TransitionParameter()->Converter();
    mTimeModeConverter = pRetrigger->TimeModeParameter()->Converter();
  }

  // The base's constructor reached only its own empty hook.
  OnSampleRateChanged(TMorvexDspDevice::SampleRate());
}

TMorvexRetriggerDspDevice::~TMorvexRetriggerDspDevice() = default;

// -------------------------------------------------------------------------------------------------

void TMorvexRetriggerDspDevice::OnSampleRateChanged(int SampleRate)
{
  const int CrossfadeLength = gRoundAwayFromZero((double)SampleRate * 0.001);
  mCrossfadeLength = (CrossfadeLength > 0) ? CrossfadeLength : 0;
  mCrossfadeEnvelope->SetLength(mCrossfadeLength);
  gResizeAndClear(mIncomingLeft, mCrossfadeLength);
  gResizeAndClear(mIncomingRight, mCrossfadeLength);

  mSliceCrossfadeLength = mCrossfadeLength;
  mSliceEnvelope->SetLength(mSliceCrossfadeLength);

  // A dotted beat at 32 beats per minute: the longest slice down to that
  // tempo.
  const int RecordLength = (int)((double)SampleRate * 60.0 * 0.03125 * 1.5);
  // Longer than the restart crossfade, whose samples are copied to its
  // start and after which the main voice reads on.
  mRecordLength = (RecordLength > mCrossfadeLength) ? RecordLength : mCrossfadeLength + 1;
  gResizeAndClear(mRecordLeft, mRecordLength);
  gResizeAndClear(mRecordRight, mRecordLength);

  OnTempoChanged(Tempo());
  OnStart();
}

void TMorvexRetriggerDspDevice::OnTempoChanged(float BeatsPerMinute)
{
  if (!(BeatsPerMinute > 0.0f))
  {
    return;
  }
  mSamplesPerBeat = (double)TMorvexDspDevice::SampleRate() * 60.0 / (double)BeatsPerMinute;
  UpdateSliceLengths();
  UpdateDecayStep();
}

void TMorvexRetriggerDspDevice::OnStart()
{
  mPreviousPosition = 0;
  mPosition = 0;
  mWritePosition = 0;
  mSliceCounter = 0;
  mGain = 1.0;

  OnRetrigger();
}

void TMorvexRetriggerDspDevice::OnRetrigger()
{
  mIncomingPreviousPosition = 0;
  mIncomingPosition = 0;
  mIncomingWritePosition = 0;
  mIncomingSliceCounter = 0;
  mIncomingGain = 1.0;
  mTransitionPosition = 0.0;

  UpdateSliceLengths();
}

void TMorvexRetriggerDspDevice::OnClearAudio()
{
  // The slice lengths and the decay step follow the parameters and stay.
  gClearInPlace(mRecordLeft);
  gClearInPlace(mRecordRight);
  gClearInPlace(mIncomingLeft);
  gClearInPlace(mIncomingRight);

  mPreviousPosition = 0;
  mPosition = 0;
  mWritePosition = 0;
  mGain = 1.0;
  mSliceCounter = 0;
  mSliceLength = 0;
  mTransitionPosition = 0.0;
  mIncomingPreviousPosition = 0;
  mIncomingPosition = 0;
  mIncomingWritePosition = 0;
  mIncomingGain = 1.0;
  mIncomingSliceCounter = 0;
  mIncomingSliceLength = 0;
}

void TMorvexRetriggerDspDevice::OnSceneParametersApplied()
{
  const TMorvexScene* pScene = Scene();
  if (!pScene)
  {
    return;
  }

  if (mTimeModeConverter && mInitialSpeedConverter && mFinalSpeedConverter &&
      mTransitionConverter)
  {
    const int Mode = (int)mTimeModeConverter->ValueToDisplay(
      SceneValue(pScene, TModel::kTimeModeOffset));
    // Quantised by the scene's own mode, as the models' flags will be.
    const bool Quantized = Mode != TMorvexDevice::kTimeModeFree;
    const float Initial = mInitialSpeedConverter->ValueToDisplay(
      SceneValue(pScene, TModel::kInitialSpeedOffset), Quantized);
    const float Final = mFinalSpeedConverter->ValueToDisplay(
      SceneValue(pScene, TModel::kFinalSpeedOffset), Quantized);
    const float Transition = mTransitionConverter->ValueToDisplay(
      SceneValue(pScene, TModel::kTransitionOffset), Quantized);

    if (Mode != mTimeMode || Initial != mInitialSpeed || Final != mFinalSpeed ||
        Transition != mTransition)
    {
      mTimeMode = Mode;
      mInitialSpeed = Initial;
      mFinalSpeed = Final;
      mTransition = Transition;
      // Taken at the next slice start, so the slice in progress ends as it
      // began.
      mLengthsChanged = true;
    }
  }

  const float Decay = SceneValue(pScene, TModel::kDecayOffset);
  if (Decay != mDecay)
  {
    mDecay = Decay;
    UpdateDecayStep();
  }
}

// -------------------------------------------------------------------------------------------------

void TMorvexRetriggerDspDevice::UpdateSliceLengths()
{
  double Bar = 4.0 * mSamplesPerBeat;
  if (mTimeMode == TMorvexDevice::kTimeModeTriplet)
  {
    Bar /= 1.5;
  }
  else if (mTimeMode == TMorvexDevice::kTimeModeDotted)
  {
    Bar *= 1.5;
  }

  const int Limit = mRecordLength - 1;
  mInitialLength = SLength(Bar, mInitialSpeed, Limit);
  mFinalLength = SLength(Bar, mFinalSpeed, Limit);
  mTransitionLength = SLength(Bar, mTransition, Limit);

  // A transition of no length is over at once.
  mTransitionStep = (mTransitionLength > 0) ? 1.0 / (double)mTransitionLength : 1.0;
  mLengthsChanged = false;
}

void TMorvexRetriggerDspDevice::UpdateDecayStep()
{
  // At Decay 1 the level falls from 1 to 0 within a quarter of a beat.
  mDecayStep = (mSamplesPerBeat > 0.0) ? (double)mDecay / (0.25 * mSamplesPerBeat) : 0.0;
}

// -------------------------------------------------------------------------------------------------

// The steps of ProcessEffect for one sample, in their order.

inline void TMorvexRetriggerDspDevice::RecordInput(float* pRecordLeft, float* pRecordRight,
  float Left, float Right)
{
  if (mWritePosition < mRecordLength)
  {
    // The recording repeats until the next start: a NaN or infinity in
    // it would repeat as long.
    pRecordLeft[mWritePosition] = gFiniteOrZero(Left);
    pRecordRight[mWritePosition] = gFiniteOrZero(Right);
    ++mWritePosition;
  }
}

inline void TMorvexRetriggerDspDevice::StartSliceWhenDue()
{
  // A new slice: its length from the transition's progress.
  if (mPosition == 0)
  {
    if (mLengthsChanged)
    {
      UpdateSliceLengths();
    }
    mSliceLength = gRoundAwayFromZero((double)mInitialLength * (1.0 - mTransitionPosition) +
      (double)mFinalLength * mTransitionPosition);
    mSliceCounter = 0;
  }
}

inline void TMorvexRetriggerDspDevice::PlayMainVoice(const float* pRecordLeft,
  const float* pRecordRight, const TMorvexDeClickEnvelope* pSliceEnvelope, float& Left,
  float& Right)
{
  SPlayVoice(pRecordLeft, pRecordRight, pSliceEnvelope, mSliceCrossfadeLength, mPosition,
    mRecordLength - 1, mGain, mPreviousPosition, mSliceCounter, Left, Right);
}

inline void TMorvexRetriggerDspDevice::AdvanceMainVoice()
{
  // A slice plays mSliceLength + 1 samples.
  if (mPosition < mSliceLength)
  {
    ++mPosition;
  }
  else
  {
    mPreviousPosition = mPosition;
    mPosition = 0;
  }
}

inline void TMorvexRetriggerDspDevice::AdvanceTransitionAndDecay()
{
  if (mTransitionPosition < 1.0)
  {
    mTransitionPosition += mTransitionStep;
    mTransitionPosition = (mTransitionPosition < 0.0) ? 0.0 :
      ((mTransitionPosition > 1.0) ? 1.0 : mTransitionPosition);
  }
  SDecay(mGain, mDecayStep);
}

inline void TMorvexRetriggerDspDevice::PlayIncomingVoice(const float* pIncomingLeft,
  const float* pIncomingRight, const TMorvexDeClickEnvelope* pSliceEnvelope, float& Left,
  float& Right)
{
  // The new voice stutters the recorded start of the restart crossfade in
  // slices of the initial length.
  if (mIncomingPosition == 0)
  {
    mIncomingSliceLength = mInitialLength;
    mIncomingSliceCounter = 0;
  }

  SPlayVoice(pIncomingLeft, pIncomingRight, pSliceEnvelope, mSliceCrossfadeLength,
    mIncomingPosition, mCrossfadeLength, mIncomingGain, mIncomingPreviousPosition,
    mIncomingSliceCounter, Left, Right);

  if (mIncomingPosition < mIncomingSliceLength)
  {
    ++mIncomingPosition;
  }
  else
  {
    mIncomingPreviousPosition = mIncomingPosition;
    mIncomingPosition = 0;
  }
  SDecay(mIncomingGain, mDecayStep);
}

inline void TMorvexRetriggerDspDevice::HandOverToIncomingVoice(float* pRecordLeft,
  float* pRecordRight, const float* pIncomingLeft, const float* pIncomingRight)
{
  // The crossfade is over: the new voice becomes the main voice.
  mPosition = mIncomingPosition;
  mPreviousPosition = mIncomingPreviousPosition;
  mWritePosition = mIncomingWritePosition;
  mSliceLength = mIncomingSliceLength;
  mSliceCounter = mIncomingSliceCounter;
  mGain = mIncomingGain;
  TMemory::Copy(pRecordLeft, pIncomingLeft, (size_t)mCrossfadeLength * sizeof(float));
  TMemory::Copy(pRecordRight, pIncomingRight, (size_t)mCrossfadeLength * sizeof(float));
}

void TMorvexRetriggerDspDevice::ProcessEffect(float* pLeft, float* pRight, int Frames)
{
  float* const pRecordLeft = mRecordLeft.FirstWrite();
  float* const pRecordRight = mRecordRight.FirstWrite();
  float* const pIncomingLeft = mIncomingLeft.FirstWrite();
  float* const pIncomingRight = mIncomingRight.FirstWrite();
  const TMorvexDeClickEnvelope* const pSliceEnvelope = mSliceEnvelope;
  const TMorvexDeClickEnvelope* const pCrossfadeEnvelope = mCrossfadeEnvelope;

  for (int i = 0; i < Frames; ++i)
  {
    const float InputLeft = pLeft[i];
    const float InputRight = pRight[i];

    RecordInput(pRecordLeft, pRecordRight, InputLeft, InputRight);
    StartSliceWhenDue();
    float MainLeft, MainRight;
    PlayMainVoice(pRecordLeft, pRecordRight, pSliceEnvelope, MainLeft, MainRight);
    AdvanceMainVoice();
    AdvanceTransitionAndDecay();

    if (mIncomingWritePosition < mCrossfadeLength)
    {
      // A restart crossfade from the main voice to a new one on the
      // current input.
      pIncomingLeft[mIncomingWritePosition] = gFiniteOrZero(InputLeft);
      pIncomingRight[mIncomingWritePosition] = gFiniteOrZero(InputRight);
      const float Crossfade = (float)pCrossfadeEnvelope->Value(mIncomingWritePosition);
      ++mIncomingWritePosition;

      float IncomingLeft, IncomingRight;
      PlayIncomingVoice(pIncomingLeft, pIncomingRight, pSliceEnvelope, IncomingLeft,
        IncomingRight);
      pLeft[i] = MainLeft * (1.0f - Crossfade) + IncomingLeft * Crossfade;
      pRight[i] = MainRight * (1.0f - Crossfade) + IncomingRight * Crossfade;

      if (mIncomingWritePosition >= mCrossfadeLength)
      {
        HandOverToIncomingVoice(pRecordLeft, pRecordRight, pIncomingLeft, pIncomingRight);
      }
    }
    else
    {
      pLeft[i] = MainLeft;
      pRight[i] = MainRight;
    }
  }
}
