#include "Plugin/Engine/Source/MorvexTapeStopDspDevice.h"

#include "Framework/Audio/Source/DspHelpers.h"
#include "Framework/CoreTypes/Source/Memory.h"

#include "Plugin/Engine/Source/MorvexDeviceParameter.h"
#include "Plugin/Engine/Source/MorvexScene.h"
#include "Plugin/Engine/Source/MorvexTapeStopDevice.h"

#include <cassert>
#include <cmath>

namespace
{
  // The model whose offsets place the parameters in the scene's list.
  using TModel = TMorvexTapeStopDevice;

  const int kInitialCrossfadeLength = 64;
  const int kInitialSpeedCurvePoints = 128;
  const int kInitialPhaseLength = 11025;
  const double kInitialSamplesPerBeat = 11025.0;
  const float kInitialSlowDown = 4.0f;
  const float kInitialSpeedUp = 1.0f;
  const int kInitialMinimumPhaseLength = 44;

  // Below one per cent of the normal speed the level fades with the speed.
  const double kSilentSpeed = 0.01;

  // trunc(Bar / BeatTime), never shorter than Minimum. Out-of-range beat
  // times cannot come from the converter; they still give a usable length.
  int SPhaseLength(double Bar, float BeatTime, int Minimum)
  {
    const double Length = Bar / (double)BeatTime;
    int Samples = Minimum;
    if (Length >= 1.0e9)
    {
      Samples = 1000000000;
    }
    else if (Length > 0.0)
    {
      Samples = (int)Length;
    }
    return (Samples > Minimum) ? Samples : Minimum;
  }
}

// =================================================================================================

TMorvexTapeStopDspDevice::TMorvexTapeStopDspDevice(TMorvexDevice* pDeviceModel,
  TMorvexAudioEngine* pEngine)
  : TMorvexDspDevice(pDeviceModel, pEngine, kDeviceIndex),
    mCrossfadeLength(kInitialCrossfadeLength),
    mIncomingWritePosition(0),
    mIncomingReadPosition(0.0),
    mIncomingDirection(kSlowingDown),
    mIncomingCounter(0),
    mCrossfadeEnvelope(new TMorvexDeClickEnvelope(kInitialCrossfadeLength)),
    mRecordLength(0),
    mWritePosition(0),
    mReadPosition(0.0),
    mDirection(kSlowingDown),
    mTimeMode(TMorvexDevice::kTimeModeEven),
    mPlayMode(kPlayModeStop),
    mSamplesPerBeat(kInitialSamplesPerBeat),
    mSlowDown(kInitialSlowDown),
    mSpeedUp(kInitialSpeedUp),
    mMinimumPhaseLength(kInitialMinimumPhaseLength),
    mCounter(0),
    mSlowDownLength(kInitialPhaseLength),
    mSpeedUpLength(kInitialPhaseLength),
    mSlowDownStep(1.0 / (double)kInitialPhaseLength),
    mSpeedUpStep(1.0 / (double)kInitialPhaseLength),
    mSpeedCurve(new TMorvexDeClickEnvelope(kInitialSpeedCurvePoints))
{
  gFillInterpolationTables(mTables);

  if (const TMorvexTapeStopDevice* pModel =
        dynamic_cast<const TMorvexTapeStopDevice*>(pDeviceModel))
  {
    mSlowDownConverter = pModel->SlowDownParameter()->Converter();
    mSpeedUpConverter = pModel->SpeedUpParameter()->Converter();
    mTimeModeConverter = pModel->TimeModeParameter()->Converter();
    mPlayModeConverter = pModel->PlayModeParameter()->Converter();
  }

  // The base's constructor reached only its own empty hook.
  OnSampleRateChanged(TMorvexDspDevice::SampleRate());
}

TMorvexTapeStopDspDevice::~TMorvexTapeStopDspDevice() = default;

// -------------------------------------------------------------------------------------------------
// Set-up

void TMorvexTapeStopDspDevice::OnSampleRateChanged(int SampleRate)
{
  const int Rate = (SampleRate > 0) ? SampleRate : 0;

  mCrossfadeLength = SSetUpRestartCrossfade(Rate, mCrossfadeEnvelope, mIncomingLeft,
    mIncomingRight);

  // 15 seconds.
  const int Record = (int)((double)Rate * 60.0 * 8.0 * 0.03125);
  mRecordLength = (Record > 1) ? Record : 2;
  gResizeAndClear(mRecordLeft, mRecordLength);
  gResizeAndClear(mRecordRight, mRecordLength);

  mMinimumPhaseLength = mCrossfadeLength;

  // The curve gets finer with the rate: 256 points at 44100 Hz.
  mSpeedCurve->SetLength(gNextPowerOfTwo((int)((double)Rate / 44100.0 * 256.0)));

  OnTempoChanged(Tempo());
  OnStart();
}

void TMorvexTapeStopDspDevice::OnTempoChanged(float BeatsPerMinute)
{
  // The host's tempo is checked before it reaches us; an unusable one must
  // still not turn the phase lengths into infinities.
  if (!(BeatsPerMinute > 0.0f))
  {
    return;
  }
  // The running phases keep their lengths until the next phase start.
  mSamplesPerBeat = (double)TMorvexDspDevice::SampleRate() * 60.0 / (double)BeatsPerMinute;
}

void TMorvexTapeStopDspDevice::OnStart()
{
  mWritePosition = 0;
  mReadPosition = 0.0;
  mDirection = StartDirection();
  mCounter = 0;

  OnRetrigger();
}

void TMorvexTapeStopDspDevice::OnRetrigger()
{
  // A new tape stop on the input from now on; the output crossfades to it.
  mIncomingWritePosition = 0;
  mIncomingReadPosition = 0.0;
  mIncomingDirection = StartDirection();
  mIncomingCounter = 0;

  UpdatePhaseLengths();
}

void TMorvexTapeStopDspDevice::OnClearAudio()
{
  // The phase lengths follow the parameters and stay.
  gClearInPlace(mRecordLeft);
  gClearInPlace(mRecordRight);
  gClearInPlace(mIncomingLeft);
  gClearInPlace(mIncomingRight);

  // A new device's voices, which started under the initial "Stop" mode.
  mWritePosition = 0;
  mReadPosition = 0.0;
  mDirection = kSlowingDown;
  mCounter = 0;
  mIncomingWritePosition = 0;
  mIncomingReadPosition = 0.0;
  mIncomingDirection = kSlowingDown;
  mIncomingCounter = 0;
}

void TMorvexTapeStopDspDevice::OnSceneParametersApplied()
{
  const TMorvexScene* pScene = Scene();
  if (!pScene || !mSlowDownConverter || !mSpeedUpConverter || !mTimeModeConverter ||
      !mPlayModeConverter)
  {
    return;
  }

  // New times wait for the next phase start; the play mode counts at once.
  mTimeMode = (int)mTimeModeConverter->ValueToDisplay(SceneValue(pScene, TModel::kTimeModeOffset));
  // Quantised by the scene's own mode, as the model's flag will be.
  const bool Quantized = mTimeMode != TMorvexDevice::kTimeModeFree;
  mSlowDown = mSlowDownConverter->ValueToDisplay(SceneValue(pScene, TModel::kSlowDownOffset),
    Quantized);
  mSpeedUp = mSpeedUpConverter->ValueToDisplay(SceneValue(pScene, TModel::kSpeedUpOffset),
    Quantized);
  mPlayMode = (int)mPlayModeConverter->ValueToDisplay(SceneValue(pScene, TModel::kPlayModeOffset));
}

// -------------------------------------------------------------------------------------------------
// The tape

int TMorvexTapeStopDspDevice::StartDirection() const
{
  return (mPlayMode == kPlayModeStartStop || mPlayMode == kPlayModeStart) ? kSpeedingUp :
    kSlowingDown;
}

void TMorvexTapeStopDspDevice::UpdatePhaseLengths()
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

  mSlowDownLength = SPhaseLength(Bar, mSlowDown, mMinimumPhaseLength);
  mSpeedUpLength = SPhaseLength(Bar, mSpeedUp, mMinimumPhaseLength);
  mSlowDownStep = 1.0 / (double)mSlowDownLength;
  mSpeedUpStep = 1.0 / (double)mSpeedUpLength;
}

void TMorvexTapeStopDspDevice::VoiceSpeed(int Counter, int Direction, bool ClampPhase,
  double& Speed, double& Gain) const
{
  double Phase = (double)Counter * ((Direction == kSpeedingUp) ? mSpeedUpStep : mSlowDownStep);
  if (ClampPhase)
  {
    Phase = (Phase < 0.0) ? 0.0 : ((Phase > 1.0) ? 1.0 : Phase);
  }

  Speed = mSpeedCurve->Interpolate(Phase);
  if (Direction == kSlowingDown)
  {
    Speed = 1.0 - Speed;
  }

  // The level follows the speed below one per cent, so that a standstill
  // is silent and no frozen sample is held.
  Gain = 1.0;
  if (Speed < kSilentSpeed)
  {
    Gain = mSpeedCurve->Interpolate(Speed * 100.0);
  }
}

void TMorvexTapeStopDspDevice::ReadVoice(const TArray<float, TAlignedAllocator<float, 16> >& Left,
  const TArray<float, TAlignedAllocator<float, 16> >& Right, double Position, double Gain,
  float& OutLeft, float& OutRight) const
{
  const int i = (int)Position;
  const double Fraction = Position - (double)i;
  const int k = (int)(Fraction * 4095.0);
  assert(i >= 0 && i < Left.Size() && i < Right.Size());
  assert(k >= 0 && k < kInterpolationPhases);

  const float c0 = mTables[kCubicBeforeTableOffset + k];
  const float c1 = mTables[kCubicCurrentTableOffset + k];
  const float c2 = mTables[kCubicNextTableOffset + k];
  const float c3 = mTables[kCubicAfterNextTableOffset + k];

  // Two samples behind the position, so that the four points are recorded.
  const int i3 = (i >= 3) ? i - 3 : 0;
  const int i2 = (i >= 2) ? i - 2 : 0;
  const int i1 = (i >= 1) ? i - 1 : 0;

  OutLeft = (float)((double)(c0 * Left[i3] + c1 * Left[i2] + c2 * Left[i1] + c3 * Left[i]) * Gain);
  OutRight =
    (float)((double)(c0 * Right[i3] + c1 * Right[i2] + c2 * Right[i1] + c3 * Right[i]) * Gain);
}

void TMorvexTapeStopDspDevice::AdvancePhase(int& Counter, int& Direction) const
{
  const int Length = (Direction == kSpeedingUp) ? mSpeedUpLength : mSlowDownLength;
  if (Counter < Length)
  {
    ++Counter;
  }
  else if (mPlayMode == kPlayModeStopStart || mPlayMode == kPlayModeStartStop)
  {
    Counter = 0;
    Direction = (Direction == kSpeedingUp) ? kSlowingDown : kSpeedingUp;
  }
  // "Stop" and "Start" stay at the curve's end: a standstill or normal speed.
}

void TMorvexTapeStopDspDevice::ProcessEffect(float* pLeft, float* pRight, int Frames)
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

    if (mCounter == 0)
    {
      UpdatePhaseLengths();
    }

    double Speed, Gain;
    VoiceSpeed(mCounter, mDirection, true, Speed, Gain);
    float MainLeft, MainRight;
    ReadVoice(mRecordLeft, mRecordRight, mReadPosition, Gain, MainLeft, MainRight);

    if (mIncomingWritePosition < mCrossfadeLength)
    {
      mIncomingLeft[mIncomingWritePosition] = InLeft;
      mIncomingRight[mIncomingWritePosition] = InRight;
      const double w = pCrossfade->Value(mIncomingWritePosition);
      ++mIncomingWritePosition;

      double IncomingSpeed, IncomingGain;
      VoiceSpeed(mIncomingCounter, mIncomingDirection, false, IncomingSpeed, IncomingGain);
      float NewLeft, NewRight;
      ReadVoice(mIncomingLeft, mIncomingRight, mIncomingReadPosition, IncomingGain, NewLeft,
        NewRight);

      pLeft[Frame] = (float)((double)NewLeft * w + (double)MainLeft * (1.0 - w));
      pRight[Frame] = (float)((double)NewRight * w + (double)MainRight * (1.0 - w));

      if (mIncomingWritePosition >= mCrossfadeLength)
      {
        // The incoming voice takes over, with its recording at the start of
        // the main one.
        mReadPosition = mIncomingReadPosition;
        mWritePosition = mIncomingWritePosition;
        mDirection = mIncomingDirection;
        mCounter = mIncomingCounter;
        TMemory::Copy(mRecordLeft.FirstWrite(), mIncomingLeft.FirstRead(),
          (size_t)mCrossfadeLength * sizeof(float));
        TMemory::Copy(mRecordRight.FirstWrite(), mIncomingRight.FirstRead(),
          (size_t)mCrossfadeLength * sizeof(float));
      }

      const double IncomingWrap = (double)(mCrossfadeLength - 1);
      mIncomingReadPosition = (IncomingWrap > 0.0) ?
        std::fmod(mIncomingReadPosition + IncomingSpeed, IncomingWrap) : 0.0;
      AdvancePhase(mIncomingCounter, mIncomingDirection);
    }
    else
    {
      pLeft[Frame] = MainLeft;
      pRight[Frame] = MainRight;
    }

    // Past 15 seconds the recording stops growing and the playback wraps.
    mReadPosition = std::fmod(mReadPosition + Speed, (double)(mRecordLength - 1));
    AdvancePhase(mCounter, mDirection);

    assert(mReadPosition >= 0.0 && mReadPosition < (double)mRecordLength);
    assert(mIncomingReadPosition >= 0.0 && mIncomingReadPosition < (double)mCrossfadeLength);
  }
}
