#include "Plugin/Engine/Source/MorvexShufflerDspDevice.h"

#include "Framework/Audio/Source/DspHelpers.h"
#include "Framework/CoreTypes/Source/Memory.h"

#include "Plugin/Engine/Source/MorvexDeviceParameter.h"
#include "Plugin/Engine/Source/MorvexScene.h"
#include "Plugin/Engine/Source/MorvexShufflerDevice.h"

#include <cassert>
#include <cmath>

namespace
{
  // The model whose offsets place the parameters in the scene's list.
  using TModel = TMorvexShufflerDevice;

  const int kInitialBaseLength = 44100;
  const int kInitialMinCrossfade = 11;
  const int kInitialMaxCrossfade = 44;
  const double kInitialSamplesPerBeat = 22050.0;
  const int kInitialSliceLength = 11025;
  // Where a new generator starts.
  const int kNewGeneratorSeed = 1;
}

// =================================================================================================
// The ring of one channel

TMorvexShufflerDspDevice::TChannel::TChannel()
  : mTotalLength(kInitialBaseLength + kInitialMaxCrossfade),
    mBaseLength(kInitialBaseLength),
    mReadPosition(0),
    mJumpPosition(0),
    mWritePosition(0),
    mOldWritePosition(0),
    mReadDirection(1),
    mJumpDirection(1),
    mFade(new TMorvexDeClickEnvelope(kInitialMaxCrossfade)),
    mCrossfadeLength(0),
    mCrossfadeRemaining(0),
    mMinCrossfade(kInitialMinCrossfade),
    mMaxCrossfade(kInitialMaxCrossfade)
{
  Resize(kInitialBaseLength);
}

void TMorvexShufflerDspDevice::TChannel::Resize(int BaseLength)
{
  mBaseLength = (BaseLength > 0) ? BaseLength : 1;
  mTotalLength = mBaseLength + mMaxCrossfade;
  mSamples.SetSize(mTotalLength);
  TMemory::Zero(mSamples.FirstWrite(), (size_t)mTotalLength * sizeof(float));
  Reset();
}

void TMorvexShufflerDspDevice::TChannel::SetCrossfadeRange(int Minimum, int Maximum)
{
  mMinCrossfade = (Minimum > 0) ? Minimum : 0;
  mMaxCrossfade = (Maximum > mMinCrossfade) ? Maximum : mMinCrossfade;
  mFade->SetLength(mMaxCrossfade);
  if (mBaseLength + mMaxCrossfade != mTotalLength)
  {
    Resize(mBaseLength);
  }
}

void TMorvexShufflerDspDevice::TChannel::Reset()
{
  mReadPosition = 0;
  mJumpPosition = 0;
  mWritePosition = 0;
  mOldWritePosition = 0;
  mReadDirection = 1;
  mJumpDirection = 1;
  mCrossfadeLength = 0;
  mCrossfadeRemaining = 0;
}

void TMorvexShufflerDspDevice::TChannel::Clear()
{
  gClearInPlace(mSamples);
  Reset();
}

void TMorvexShufflerDspDevice::TChannel::RestartWriting()
{
  mOldWritePosition = mWritePosition;
  mWritePosition = 0;
}

void TMorvexShufflerDspDevice::TChannel::Write(float Sample)
{
  if (mWritePosition < mTotalLength)
  {
    mSamples[mWritePosition] = Sample;
  }
  // The previous run's recording goes on to the end of the ring.
  if (mOldWritePosition < mTotalLength)
  {
    mSamples[mOldWritePosition] = Sample;
  }
}

void TMorvexShufflerDspDevice::TChannel::StartJump(int Position, int Direction)
{
  // Targets come from the write positions; keep them on the ring whatever
  // the caller computed.
  const int Last = mTotalLength - 1;
  const int Target = (Position < 0) ? 0 : ((Position > Last) ? Last : Position);
  assert(Position == Target);
  assert(mReadPosition >= 0 && mReadPosition < mTotalLength);

  mJumpPosition = Target;
  mJumpDirection = (Direction < 0) ? -1 : 1;

  // The larger the step in level, the longer the crossfade: 16^(|a - b|^0.1)
  // runs from 1 for equal samples to 16 for a step of 1 on the 0..0.5 scale.
  const double a = ((double)mSamples[mReadPosition] + 32767.0) * 0.5 / 65536.0;
  const double b = ((double)mSamples[Target] + 32767.0) * 0.5 / 65536.0;
  const double y = std::exp(std::pow(std::fabs(a - b), 0.1) * 2.772588722239781);
  const double Span = (double)(mMaxCrossfade - mMinCrossfade) * (y / 15.0 - 0.06666666666666667);

  // Levels beyond the engine's range (or not numbers at all) would ask for
  // more than the longest crossfade the ring and the curve are made for.
  int Length = mMaxCrossfade;
  if (Span < (double)(mMaxCrossfade - mMinCrossfade))
  {
    Length = gRoundAwayFromZero(Span) + mMinCrossfade;
  }
  Length = (Length < mMinCrossfade) ? mMinCrossfade : Length;
  // Without a crossfade the jump would never be taken.
  Length = (Length > 0) ? Length : 1;

  mCrossfadeLength = Length;
  mCrossfadeRemaining = Length;
}

void TMorvexShufflerDspDevice::TChannel::Move(int& Position, int& Direction) const
{
  Position += Direction;
  if (Position < 0)
  {
    Position = 0;
    Direction = 1;
  }
  else if (Position >= mTotalLength)
  {
    Position = mTotalLength - 1;
    Direction = -1;
  }
}

float TMorvexShufflerDspDevice::TChannel::Read()
{
  assert(mReadPosition >= 0 && mReadPosition < mTotalLength);
  assert(mJumpPosition >= 0 && mJumpPosition < mTotalLength);

  float Result;
  if (mCrossfadeRemaining > 0)
  {
    const double t = mFade->Interpolate(
      (double)(mCrossfadeLength - mCrossfadeRemaining) / (double)mCrossfadeLength);
    Result = (float)((1.0 - t) * (double)mSamples[mReadPosition] +
      t * (double)mSamples[mJumpPosition]);

    Move(mReadPosition, mReadDirection);
    Move(mJumpPosition, mJumpDirection);
    if (--mCrossfadeRemaining == 0)
    {
      mReadPosition = mJumpPosition;
      mReadDirection = mJumpDirection;
    }
  }
  else
  {
    Result = mSamples[mReadPosition];
    Move(mReadPosition, mReadDirection);
  }

  if (mWritePosition < mTotalLength)
  {
    if (++mWritePosition >= mTotalLength)
    {
      mWritePosition = 0;
    }
  }
  // Stops at the end of the ring.
  if (mOldWritePosition < mTotalLength)
  {
    ++mOldWritePosition;
  }

  return Result;
}

// =================================================================================================

TMorvexShufflerDspDevice::TMorvexShufflerDspDevice(TMorvexDevice* pDeviceModel,
  TMorvexAudioEngine* pEngine)
  : TMorvexDspDevice(pDeviceModel, pEngine, kDeviceIndex),
    mTimeMode(TMorvexDevice::kTimeModeEven),
    mSamplesPerBeat(kInitialSamplesPerBeat),
    mMinTime(0.0f),
    mMaxTime(0.0f),
    mRange(1),
    mRepeatThreshold(1.0f),
    mShuffleThreshold(1.0f),
    mReverseThreshold(1.0f),
    mSliceLength(kInitialSliceLength),
    mSliceCounter(0),
    mTarget(0),
    mRandom(new TParkMillerPRNG())
{
  if (const TMorvexShufflerDevice* pModel =
        dynamic_cast<const TMorvexShufflerDevice*>(pDeviceModel))
  {
    mTimeModeConverter = pModel->TimeModeParameter()->Converter();
    mTimeConverter = pModel->MinTimeParameter()->Converter();
    mRangeConverter = pModel->RangeParameter()->Converter();
  }

  // The base's constructor reached only its own empty hook.
  OnSampleRateChanged(TMorvexDspDevice::SampleRate());
}

TMorvexShufflerDspDevice::~TMorvexShufflerDspDevice() = default;

void TMorvexShufflerDspDevice::SeedRandom(int Seed)
{
  mRandom->SetSeed(Seed);
}

// -------------------------------------------------------------------------------------------------
// Set-up

void TMorvexShufflerDspDevice::OnSampleRateChanged(int SampleRate)
{
  const double Rate = (SampleRate > 0) ? (double)SampleRate : 0.0;

  // Crossfades from a quarter of a millisecond to 2 ms.
  const int Minimum = gRoundAwayFromZero(Rate * 0.001 * 0.25);
  const int Maximum = gRoundAwayFromZero(Rate * 0.001 * 2.0);
  mLeft.SetCrossfadeRange(Minimum, Maximum);
  mRight.SetCrossfadeRange(Minimum, Maximum);

  // 7.5 seconds (plus the longest crossfade).
  const int Length = (int)(Rate * 60.0 * 0.03125 * 4.0);
  mLeft.Resize(Length);
  mRight.Resize(Length);

  OnTempoChanged(Tempo());
  OnStart();
}

void TMorvexShufflerDspDevice::OnTempoChanged(float BeatsPerMinute)
{
  // The host's tempo is checked before it reaches us; an unusable one must
  // still not turn the slices into infinities.
  if (!(BeatsPerMinute > 0.0f))
  {
    return;
  }
  mSamplesPerBeat = (double)TMorvexDspDevice::SampleRate() * 60.0 / (double)BeatsPerMinute;
}

void TMorvexShufflerDspDevice::OnStart()
{
  // The generator keeps its state: only the engine's reseeding resets it.
  mLeft.Reset();
  mRight.Reset();

  OnRetrigger();
}

void TMorvexShufflerDspDevice::OnRetrigger()
{
  // The new run records from the start of the ring; its first slice
  // decision then starts at position 0.
  mSliceCounter = 0;
  mLeft.RestartWriting();
  mRight.RestartWriting();
  mLeft.StartJump(0, 1);
  mRight.StartJump(0, 1);
  ChooseSlice();
}

void TMorvexShufflerDspDevice::OnClearAudio()
{
  // The generator as a new device's, which has started once: the same
  // draws follow. The engine's reseeding at a sequencer start still wins.
  mRandom->SetSeed(kNewGeneratorSeed);
  mLeft.Clear();
  mRight.Clear();
  OnStart();
}

void TMorvexShufflerDspDevice::OnSceneParametersApplied()
{
  const TMorvexScene* pScene = Scene();
  if (!pScene)
  {
    return;
  }

  // All of these wait for the next slice start.
  if (mTimeModeConverter)
  {
    mTimeMode = (int)mTimeModeConverter->ValueToDisplay(
      SceneValue(pScene, TModel::kTimeModeOffset));
  }
  mMinTime = SceneValue(pScene, TModel::kMinTimeOffset);
  mMaxTime = SceneValue(pScene, TModel::kMaxTimeOffset);
  if (mRangeConverter)
  {
    mRange = (int)mRangeConverter->ValueToDisplay(SceneValue(pScene, TModel::kRangeOffset));
  }
  mShuffleThreshold = 1.0f - SceneValue(pScene, TModel::kShuffleChanceOffset);
  mRepeatThreshold = 1.0f - SceneValue(pScene, TModel::kRepeatChanceOffset);
  mReverseThreshold = 1.0f - SceneValue(pScene, TModel::kReverseChanceOffset);
}

// -------------------------------------------------------------------------------------------------
// Slices

void TMorvexShufflerDspDevice::ChooseSlice()
{
  // A length between the two times.
  const float Smaller = (mMinTime < mMaxTime) ? mMinTime : mMaxTime;
  const float Larger = (mMinTime < mMaxTime) ? mMaxTime : mMinTime;
  const float Time = (float)mRandom->NextValue() * (Larger - Smaller) + Smaller;
  // Quantised by the scene's own mode, as the model's flag will be.
  const float BeatTime = mTimeConverter ?
    mTimeConverter->ValueToDisplay(Time, mTimeMode != TMorvexDevice::kTimeModeFree) : 4.0f;

  double Bar = 4.0 * mSamplesPerBeat;
  if (mTimeMode == TMorvexDevice::kTimeModeTriplet)
  {
    Bar /= 1.5;
  }
  else if (mTimeMode == TMorvexDevice::kTimeModeDotted)
  {
    Bar *= 1.5;
  }

  // Never shorter than 2 ms; a beat time outside the converter's range
  // cannot make it endless either.
  const double Shortest = (double)gRoundAwayFromZero((double)SampleRate() * 0.001 * 2.0);
  double Length = (BeatTime > 0.0f) ? Bar / (double)BeatTime : Shortest;
  Length = (Length > Shortest) ? Length : Shortest;
  Length = (Length < 1.0e9) ? Length : 1.0e9;
  if (Length < 1.0)
  {
    Length = 1.0;
  }
  mSliceLength = gRoundAwayFromZero(Length);

  // A start whole slice lengths back within the range, never before the
  // oldest sample of this run.
  const int Newest = mLeft.WritePosition();
  const double RangeSamples = (double)mRange * mSamplesPerBeat;
  const double Reach = (RangeSamples < (double)Newest) ? RangeSamples : (double)Newest;
  const double Chance = mRandom->NextValue();
  const int Slices = (Reach > 0.0) ? (int)(Reach / Length) : 0;
  const int Back = gRoundAwayFromZero((double)Slices * Chance);
  const int Offset = (int)((double)Back * Length);
  mTarget = Newest - Offset;

  // Slices * Length can exceed Reach by a rounding error only, which the
  // truncation absorbs.
  assert(mTarget >= 0);
  if (mTarget < 0)
  {
    mTarget = 0;
  }
}

void TMorvexShufflerDspDevice::ProcessEffect(float* pLeft, float* pRight, int Frames)
{
  TParkMillerPRNG& Random = *mRandom;

  for (int Frame = 0; Frame < Frames; ++Frame)
  {
    mLeft.Write(pLeft[Frame]);
    mRight.Write(pRight[Frame]);

    if (mSliceCounter == 0)
    {
      if (Random.NextValue() > (double)mRepeatThreshold)
      {
        // The previous slice again, unless the ring has moved on past it.
        if (mTarget > mLeft.WritePosition())
        {
          mTarget = 0;
        }
      }
      else if (Random.NextValue() > (double)mShuffleThreshold)
      {
        ChooseSlice();
      }
      else
      {
        // The live input.
        mTarget = mLeft.WritePosition();
      }

      const int Direction = (Random.NextValue() <= (double)mReverseThreshold) ? 1 : -1;
      mLeft.StartJump(mTarget, Direction);
      mRight.StartJump(mTarget, Direction);
    }

    pLeft[Frame] = mLeft.Read();
    pRight[Frame] = mRight.Read();

    if (mSliceCounter < mSliceLength)
    {
      if (++mSliceCounter >= mSliceLength)
      {
        mSliceCounter = 0;
      }
    }
  }
}
