#include "Plugin/Engine/Source/MorvexReverserDspDevice.h"

#include "Framework/Audio/Source/DspHelpers.h"
#include "Framework/CoreTypes/Source/Memory.h"

#include "Plugin/Engine/Source/MorvexDeviceParameter.h"
#include "Plugin/Engine/Source/MorvexReverserDevice.h"
#include "Plugin/Engine/Source/MorvexScene.h"

#include <cassert>

namespace
{
  // The model whose offsets place the parameters in the scene's list.
  using TModel = TMorvexReverserDevice;

  const int kInitialCrossfadeLength = 64;
  const double kInitialSamplesPerBeat = 22050.0;
  const float kInitialTime = 32.0f;
  const int kInitialLoopLength = 11025;
}

// =================================================================================================

TMorvexReverserDspDevice::TMorvexReverserDspDevice(TMorvexDevice* pDeviceModel,
  TMorvexAudioEngine* pEngine)
  : TMorvexDspDevice(pDeviceModel, pEngine, kDeviceIndex),
    mCrossfadeEnvelope(new TMorvexDeClickEnvelope(kInitialCrossfadeLength)),
    mCrossfadeLength(kInitialCrossfadeLength),
    mIncomingPosition(0),
    mIncomingWritePosition(0),
    mIncomingDirection(kForward),
    mRecordLength(0),
    mPosition(0),
    mWritePosition(0),
    mDirection(kForward),
    mTimeMode(TMorvexDevice::kTimeModeEven),
    mSamplesPerBeat(kInitialSamplesPerBeat),
    mTime(kInitialTime),
    mLoopLength(kInitialLoopLength),
    mPointA(0.0f),
    mLoopStart(0),
    mPointB(1.0f),
    mLoopEnd(kInitialLoopLength)
{
  if (const TMorvexReverserDevice* pModel =
        dynamic_cast<const TMorvexReverserDevice*>(pDeviceModel))
  {
    mTimeConverter = pModel->TimeParameter()->Converter();
    mTimeModeConverter = pModel->TimeModeParameter()->Converter();
  }

  // The base's constructor reached only its own empty hook.
  OnSampleRateChanged(TMorvexDspDevice::SampleRate());
}

TMorvexReverserDspDevice::~TMorvexReverserDspDevice() = default;

// -------------------------------------------------------------------------------------------------
// Set-up

void TMorvexReverserDspDevice::OnSampleRateChanged(int SampleRate)
{
  const int Rate = (SampleRate > 0) ? SampleRate : 0;

  mCrossfadeLength = SSetUpRestartCrossfade(Rate, mCrossfadeEnvelope, mIncomingLeft,
    mIncomingRight);

  // One dotted bar at 32 beats per minute: 11.25 seconds.
  const int Record = (int)((double)Rate * 60.0 * 4.0 * 0.03125 * 1.5);
  mRecordLength = (Record > mCrossfadeLength) ? Record : mCrossfadeLength + 1;
  gResizeAndClear(mRecordLeft, mRecordLength);
  gResizeAndClear(mRecordRight, mRecordLength);

  OnTempoChanged(Tempo());
  OnStart();
}

void TMorvexReverserDspDevice::OnTempoChanged(float BeatsPerMinute)
{
  // The host's tempo is checked before it reaches us; an unusable one must
  // still not turn the loop into an infinity.
  if (!(BeatsPerMinute > 0.0f))
  {
    return;
  }
  mSamplesPerBeat = (double)TMorvexDspDevice::SampleRate() * 60.0 / (double)BeatsPerMinute;
  UpdateLoopLength();
}

void TMorvexReverserDspDevice::OnStart()
{
  mWritePosition = 0;
  mPosition = 0;
  mDirection = kForward;

  OnRetrigger();
}

void TMorvexReverserDspDevice::OnRetrigger()
{
  // A new forward run of the input from now on; the output crossfades to it.
  mIncomingPosition = 0;
  mIncomingWritePosition = 0;
  mIncomingDirection = kForward;
}

void TMorvexReverserDspDevice::OnClearAudio()
{
  // The loop follows the parameters and stays; the positions are a start's.
  gClearInPlace(mRecordLeft);
  gClearInPlace(mRecordRight);
  gClearInPlace(mIncomingLeft);
  gClearInPlace(mIncomingRight);
  OnStart();
}

void TMorvexReverserDspDevice::OnSceneParametersApplied()
{
  const TMorvexScene* pScene = Scene();
  if (!pScene)
  {
    return;
  }

  if (mTimeConverter && mTimeModeConverter)
  {
    const int Mode =
      (int)mTimeModeConverter->ValueToDisplay(SceneValue(pScene, TModel::kTimeModeOffset));
    // Quantised by the scene's own mode, as the model's flag will be.
    const float Time = mTimeConverter->ValueToDisplay(SceneValue(pScene, TModel::kTimeOffset),
      Mode != TMorvexDevice::kTimeModeFree);
    if (Mode != mTimeMode || Time != mTime)
    {
      mTimeMode = Mode;
      mTime = Time;
      UpdateLoopLength();
    }
  }

  // The positions stay: one beyond a new end turns at the next step.
  const float PointA = SceneValue(pScene, TModel::kPointAOffset);
  const float PointB = SceneValue(pScene, TModel::kPointBOffset);
  if (PointA != mPointA || PointB != mPointB)
  {
    mPointA = PointA;
    mPointB = PointB;
    UpdateLoopPoints();
  }
}

// -------------------------------------------------------------------------------------------------
// The loop

void TMorvexReverserDspDevice::UpdateLoopLength()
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

  // Longer loops than the recording are cut to it. A beat time outside the
  // converter's range still gives a loop inside the recording.
  const int Longest = mRecordLength - 1;
  const double Length = Bar / (double)mTime;
  if (!(Length > 0.0))
  {
    mLoopLength = 0;
  }
  else
  {
    mLoopLength = (Length < (double)Longest) ? (int)Length : Longest;
  }

  UpdateLoopPoints();
}

void TMorvexReverserDspDevice::UpdateLoopPoints()
{
  // Normalised values; anything outside [0, 1] would leave the loop.
  const float PointA = (mPointA > 1.0f) ? 1.0f : ((mPointA >= 0.0f) ? mPointA : 0.0f);
  const float PointB = (mPointB > 1.0f) ? 1.0f : ((mPointB >= 0.0f) ? mPointB : 0.0f);
  const float Length = (float)mLoopLength;

  if (PointB > PointA)
  {
    mLoopStart = (int)(PointA * Length);
    mLoopEnd = (int)(PointB * Length);
  }
  else
  {
    mLoopEnd = (int)(PointA * Length);
    mLoopStart = (int)(PointB * Length);
  }

  assert(mLoopStart >= 0 && mLoopStart <= mLoopEnd && mLoopEnd < mRecordLength);
}

void TMorvexReverserDspDevice::Advance(int& Position, int& Direction) const
{
  if (Direction == kForward)
  {
    if (Position < mLoopEnd)
    {
      ++Position;
    }
    else
    {
      Direction = kBackward;
    }
  }
  else
  {
    if (Position > mLoopStart)
    {
      --Position;
    }
    else
    {
      Direction = kForward;
    }
  }
}

void TMorvexReverserDspDevice::ProcessEffect(float* pLeft, float* pRight, int Frames)
{
  const TMorvexDeClickEnvelope* pCrossfade = mCrossfadeEnvelope;

  for (int Frame = 0; Frame < Frames; ++Frame)
  {
    const float InLeft = pLeft[Frame];
    const float InRight = pRight[Frame];

    if (mWritePosition < mRecordLength)
    {
      mRecordLeft[mWritePosition] = InLeft;
      mRecordRight[mWritePosition] = InRight;
      ++mWritePosition;
    }

    assert(mPosition >= 0 && mPosition < mRecordLength);

    if (mIncomingWritePosition < mCrossfadeLength)
    {
      mIncomingLeft[mIncomingWritePosition] = InLeft;
      mIncomingRight[mIncomingWritePosition] = InRight;
      const double w = pCrossfade->Value(mIncomingWritePosition);
      ++mIncomingWritePosition;

      // The incoming voice never gets further than its own recording: it
      // moves by at most one sample per recorded one.
      assert(mIncomingPosition >= 0 && mIncomingPosition < mIncomingWritePosition);
      pLeft[Frame] = (float)((double)mRecordLeft[mPosition] * (1.0 - w) +
        (double)mIncomingLeft[mIncomingPosition] * w);
      pRight[Frame] = (float)((double)mRecordRight[mPosition] * (1.0 - w) +
        (double)mIncomingRight[mIncomingPosition] * w);

      if (mIncomingWritePosition >= mCrossfadeLength)
      {
        // The incoming voice takes over, with its recording at the start of
        // the main one.
        mPosition = mIncomingPosition;
        mWritePosition = mIncomingWritePosition;
        mDirection = mIncomingDirection;
        TMemory::Copy(mRecordLeft.FirstWrite(), mIncomingLeft.FirstRead(),
          (size_t)mCrossfadeLength * sizeof(float));
        TMemory::Copy(mRecordRight.FirstWrite(), mIncomingRight.FirstRead(),
          (size_t)mCrossfadeLength * sizeof(float));
      }

      Advance(mIncomingPosition, mIncomingDirection);
    }
    else
    {
      pLeft[Frame] = mRecordLeft[mPosition];
      pRight[Frame] = mRecordRight[mPosition];
    }

    Advance(mPosition, mDirection);
  }
}
