/*
 * Gives tests a read-only view of the private state of the DSP devices. A specialisation of
 * TMorvexDspProbe wraps a const pointer to one device and forwards its getters to private members,
 * which compiles only because the device befriends the probe. Nothing is cached: a getter reads
 * what the device holds at that moment, so one probe can be kept across several processing calls.
 * Plain numbers come back as copies, while buffers, ramps, followers, filters and delay lines come
 * back as references into the device. The probe owns nothing, so the device must outlive both the
 * probe and those references.
 */
#pragma once

#include "Plugin/Engine/Source/MorvexDelayDspDevice.h"
#include "Plugin/Engine/Source/MorvexDistortionDspDevice.h"
#include "Plugin/Engine/Source/MorvexGaterDspDevice.h"
#include "Plugin/Engine/Source/MorvexLofiDspDevice.h"
#include "Plugin/Engine/Source/MorvexModulatorDspDevice.h"
#include "Plugin/Engine/Source/MorvexRetriggerDspDevice.h"
#include "Plugin/Engine/Source/MorvexReverserDspDevice.h"
#include "Plugin/Engine/Source/MorvexShufflerDspDevice.h"
#include "Plugin/Engine/Source/MorvexStretcherDspDevice.h"
#include "Plugin/Engine/Source/MorvexTapeStopDspDevice.h"

// What the tests read of the effects' private state: one probe per DSP
// device, which the device befriends.

using TDspProbeBuffer = TArray<float, TAlignedAllocator<float, 16> >;

// C++ wants this specialisation declared before the first use that would instantiate the probe for
// this device, so tests get it by including this header and not by declaring their own. Renaming a
// device field breaks the build here, in one place, instead of in the tests.
template <>
class TMorvexDspProbe<TMorvexModulatorDspDevice>
{
public:
  // The pointer is stored without a check, so a null one fails at the first getter and not here.
  // TDspDeviceTestFixture makes no device in its constructor; Restart() or the test has to set
  // mpDevice before Probe() is of use.
  explicit TMorvexDspProbe(const TMorvexModulatorDspDevice* pDevice) : mpDevice(pDevice) { }

  // Returned as double, so no precision is lost between the device and a test that compares
  // against its own running sum.
  double Phase() const { return mpDevice->mPhase; }
  // The ramp object itself and not a number: a test can query whatever the ramp exposes, and a
  // reference kept across blocks shows the ramp as it moves on.
  const TRampable<float>& Frequency() const { return mpDevice->mFrequency; }
  const TRampable<float>& Depth() const { return mpDevice->mDepth; }
  const TRampable<float>& OscVolume() const { return mpDevice->mOscVolume; }
  const TRampable<float>& FMDepth() const { return mpDevice->mFMDepth; }
  const TRampable<float>& Spread() const { return mpDevice->mSpread; }
  double Attack() const { return mpDevice->mAttack; }
  double Release() const { return mpDevice->mRelease; }
  const TEnvelopeFollower& Follower() const { return mpDevice->mFollower; }
  // Read from a field of the device, not from the object that Follower() returns. The two are
  // stored apart, so a test can compare them. FollowerSmoothedEnvelope() likewise reads a field of
  // its own.
  double FollowerEnvelope() const { return mpDevice->mFollowerLevel; }
  double FollowerSmoothedEnvelope() const { return mpDevice->mFollowerSmoothed; }

private:
  // Const, so the getters can reach only const members and looking at the device cannot change its
  // output. Copying a probe copies this pointer, and both copies see the same device. A probe
  // taken before the fixture's Restart() keeps pointing at the earlier device.
  const TMorvexModulatorDspDevice* mpDevice;
};

// The device keeps two sets of positions, direction, counter and buffers: the plain names and the
// Incoming ones. No lock is taken, so read them between blocks, for example from the OnBlock
// callback of RenderEffect, where both sets belong to the same moment.
template <>
class TMorvexDspProbe<TMorvexTapeStopDspDevice>
{
public:
  explicit TMorvexDspProbe(const TMorvexTapeStopDspDevice* pDevice) : mpDevice(pDevice) { }

  int CrossfadeLength() const { return mpDevice->mCrossfadeLength; }
  int RecordLength() const { return mpDevice->mRecordLength; }
  int WritePosition() const { return mpDevice->mWritePosition; }
  // Double where the write position is an int, so a fractional part survives. A test that uses it
  // to index RecordLeft() has to choose its own rounding.
  double ReadPosition() const { return mpDevice->mReadPosition; }
  int Direction() const { return mpDevice->mDirection; }
  int Counter() const { return mpDevice->mCounter; }
  int IncomingWritePosition() const { return mpDevice->mIncomingWritePosition; }
  double IncomingReadPosition() const { return mpDevice->mIncomingReadPosition; }
  int IncomingDirection() const { return mpDevice->mIncomingDirection; }
  int IncomingCounter() const { return mpDevice->mIncomingCounter; }
  // TDspProbeBuffer has to be the type of the device's member, allocator included, because the
  // reference binds to the member itself. Later processing shows through it, so a test that needs
  // the earlier contents must take a copy.
  const TDspProbeBuffer& RecordLeft() const { return mpDevice->mRecordLeft; }
  const TDspProbeBuffer& RecordRight() const { return mpDevice->mRecordRight; }
  const TDspProbeBuffer& IncomingLeft() const { return mpDevice->mIncomingLeft; }
  const TDspProbeBuffer& IncomingRight() const { return mpDevice->mIncomingRight; }
  int TimeMode() const { return mpDevice->mTimeMode; }
  int PlayMode() const { return mpDevice->mPlayMode; }
  double SamplesPerBeat() const { return mpDevice->mSamplesPerBeat; }
  float SlowDown() const { return mpDevice->mSlowDown; }
  float SpeedUp() const { return mpDevice->mSpeedUp; }
  int MinimumPhaseLength() const { return mpDevice->mMinimumPhaseLength; }
  int SlowDownLength() const { return mpDevice->mSlowDownLength; }
  int SpeedUpLength() const { return mpDevice->mSpeedUpLength; }
  // The stored step, not one worked out here from SlowDownLength(). A test that calculates the
  // expected step itself therefore checks the device's own arithmetic.
  double SlowDownStep() const { return mpDevice->mSlowDownStep; }
  double SpeedUpStep() const { return mpDevice->mSpeedUpStep; }
  // Returned by pointer, which lets a test check which curve is in use by comparing addresses. The
  // caller must not delete it.
  const TMorvexDeClickEnvelope* SpeedCurve() const { return mpDevice->mSpeedCurve; }
  const TMorvexDeClickEnvelope* CrossfadeEnvelope() const { return mpDevice->mCrossfadeEnvelope; }
  // A bare pointer without a length: the caller has to know from the device how many values may be
  // read.
  const float* Tables() const { return mpDevice->mTables; }

private:
  const TMorvexTapeStopDspDevice* mpDevice;
};

// The Incoming set is smaller here than the plain one: it has a position, a write position, a gain
// and two buffers, but no counterpart to PreviousPosition() or SliceCounter().
template <>
class TMorvexDspProbe<TMorvexRetriggerDspDevice>
{
public:
  explicit TMorvexDspProbe(const TMorvexRetriggerDspDevice* pDevice) : mpDevice(pDevice) { }

  float Decay() const { return mpDevice->mDecay; }
  // Read separately from Decay(), so a test can set the parameter, then check the step that the
  // device derived or kept.
  double DecayStep() const { return mpDevice->mDecayStep; }
  int TimeMode() const { return mpDevice->mTimeMode; }
  double SamplesPerBeat() const { return mpDevice->mSamplesPerBeat; }
  float InitialSpeed() const { return mpDevice->mInitialSpeed; }
  float FinalSpeed() const { return mpDevice->mFinalSpeed; }
  float Transition() const { return mpDevice->mTransition; }
  double TransitionPosition() const { return mpDevice->mTransitionPosition; }
  int CrossfadeLength() const { return mpDevice->mCrossfadeLength; }
  int SliceCrossfadeLength() const { return mpDevice->mSliceCrossfadeLength; }
  int RecordLength() const { return mpDevice->mRecordLength; }
  int Position() const { return mpDevice->mPosition; }
  int PreviousPosition() const { return mpDevice->mPreviousPosition; }
  int WritePosition() const { return mpDevice->mWritePosition; }
  double Gain() const { return mpDevice->mGain; }
  int SliceCounter() const { return mpDevice->mSliceCounter; }
  int SliceLength() const { return mpDevice->mSliceLength; }
  int IncomingPosition() const { return mpDevice->mIncomingPosition; }
  int IncomingWritePosition() const { return mpDevice->mIncomingWritePosition; }
  double IncomingGain() const { return mpDevice->mIncomingGain; }
  const TDspProbeBuffer& RecordLeft() const { return mpDevice->mRecordLeft; }
  const TDspProbeBuffer& RecordRight() const { return mpDevice->mRecordRight; }
  const TDspProbeBuffer& IncomingLeft() const { return mpDevice->mIncomingLeft; }
  const TDspProbeBuffer& IncomingRight() const { return mpDevice->mIncomingRight; }
  int InitialLength() const { return mpDevice->mInitialLength; }
  int FinalLength() const { return mpDevice->mFinalLength; }
  int TransitionLength() const { return mpDevice->mTransitionLength; }
  const TMorvexDeClickEnvelope* SliceEnvelope() const { return mpDevice->mSliceEnvelope; }
  const TMorvexDeClickEnvelope* CrossfadeEnvelope() const { return mpDevice->mCrossfadeEnvelope; }

private:
  const TMorvexRetriggerDspDevice* mpDevice;
};

// Positions, direction and buffers exist twice, plain and Incoming, and both sets use whole-sample
// int positions, so tests can compare them exactly and index the buffers with them directly.
template <>
class TMorvexDspProbe<TMorvexReverserDspDevice>
{
public:
  explicit TMorvexDspProbe(const TMorvexReverserDspDevice* pDevice) : mpDevice(pDevice) { }

  int CrossfadeLength() const { return mpDevice->mCrossfadeLength; }
  int RecordLength() const { return mpDevice->mRecordLength; }
  int Position() const { return mpDevice->mPosition; }
  int WritePosition() const { return mpDevice->mWritePosition; }
  int Direction() const { return mpDevice->mDirection; }
  int IncomingPosition() const { return mpDevice->mIncomingPosition; }
  int IncomingWritePosition() const { return mpDevice->mIncomingWritePosition; }
  int IncomingDirection() const { return mpDevice->mIncomingDirection; }
  const TDspProbeBuffer& RecordLeft() const { return mpDevice->mRecordLeft; }
  const TDspProbeBuffer& RecordRight() const { return mpDevice->mRecordRight; }
  const TDspProbeBuffer& IncomingLeft() const { return mpDevice->mIncomingLeft; }
  const TDspProbeBuffer& IncomingRight() const { return mpDevice->mIncomingRight; }
  int TimeMode() const { return mpDevice->mTimeMode; }
  double SamplesPerBeat() const { return mpDevice->mSamplesPerBeat; }
  float Time() const { return mpDevice->mTime; }
  int LoopLength() const { return mpDevice->mLoopLength; }
  float PointA() const { return mpDevice->mPointA; }
  float PointB() const { return mpDevice->mPointB; }
  // LoopStart() and LoopEnd() are ints from their own fields, not converted here from the floats
  // PointA() and PointB(). The probe does not sort them either, so a test that relies on their
  // order has to check it.
  int LoopStart() const { return mpDevice->mLoopStart; }
  int LoopEnd() const { return mpDevice->mLoopEnd; }

private:
  const TMorvexReverserDspDevice* mpDevice;
};

// Several grain values are kept per channel and take a Channel argument. Pass the same index to
// each of those getters to get values that belong together.
template <>
class TMorvexDspProbe<TMorvexStretcherDspDevice>
{
public:
  explicit TMorvexDspProbe(const TMorvexStretcherDspDevice* pDevice) : mpDevice(pDevice) { }

  float Speed() const { return mpDevice->mSpeed; }
  float GrainSize() const { return mpDevice->mGrainSize; }
  float Smoothing() const { return mpDevice->mSmoothing; }
  float Jitter() const { return mpDevice->mJitter; }
  float Depth() const { return mpDevice->mDepth; }
  double Attack() const { return mpDevice->mAttack; }
  double Release() const { return mpDevice->mRelease; }
  int RecordLength() const { return mpDevice->mRecordLength; }
  int WritePosition() const { return mpDevice->mWritePosition; }
  double Playhead() const { return mpDevice->mPlayhead; }
  // Calls a method of the device where the other getters read a field, so the value is worked out
  // by the device's own code at the time of the call. A test that compares Playhead() with it
  // follows any change to that rule and does not pin the rule down.
  int PlayheadLimit() const { return mpDevice->PlayheadLimit(); }
  // Channel goes straight into the device's array without a range check. This holds for all
  // getters here that take a Channel, so the caller must pass an index the device has.
  int GrainStart(int Channel) const { return mpDevice->mGrainStart[Channel]; }
  int GrainCounter(int Channel) const { return mpDevice->mGrainCounter[Channel]; }
  int GrainLength(int Channel) const { return mpDevice->mGrainLength[Channel]; }
  int GrainCrossfade(int Channel) const { return mpDevice->mGrainCrossfade[Channel]; }
  int PreviousEnd(int Channel) const { return mpDevice->mPreviousEnd[Channel]; }
  int CrossfadeLength() const { return mpDevice->mCrossfadeLength; }
  int IncomingWritePosition() const { return mpDevice->mIncomingWritePosition; }
  double IncomingPlayhead() const { return mpDevice->mIncomingPlayhead; }
  // Of the incoming grain state, the counter and the length are exposed per channel, while
  // IncomingPlayhead() and IncomingWritePosition() are single values.
  int IncomingGrainCounter(int Channel) const { return mpDevice->mIncomingGrainCounter[Channel]; }
  int IncomingGrainLength(int Channel) const { return mpDevice->mIncomingGrainLength[Channel]; }
  const TDspProbeBuffer& RecordLeft() const { return mpDevice->mRecordLeft; }
  const TDspProbeBuffer& RecordRight() const { return mpDevice->mRecordRight; }
  const TDspProbeBuffer& IncomingLeft() const { return mpDevice->mIncomingLeft; }
  const TDspProbeBuffer& IncomingRight() const { return mpDevice->mIncomingRight; }
  const TEnvelopeFollower& Follower() const { return mpDevice->mFollower; }

private:
  const TMorvexStretcherDspDevice* mpDevice;
};

template <>
class TMorvexDspProbe<TMorvexLofiDspDevice>
{
public:
  explicit TMorvexDspProbe(const TMorvexLofiDspDevice* pDevice) : mpDevice(pDevice) { }

  double Phase() const { return mpDevice->mPhase; }
  float HeldLeft() const { return mpDevice->mHeldLeft; }
  float HeldRight() const { return mpDevice->mHeldRight; }
  float BitDepth() const { return mpDevice->mBitDepth; }
  int Type() const { return mpDevice->mType; }
  double Frequency() const { return mpDevice->mFrequency; }
  float FMDepth() const { return mpDevice->mFMDepth; }
  double FMAttack() const { return mpDevice->mFMAttack; }
  double FMRelease() const { return mpDevice->mFMRelease; }
  // Envelope() and FollowerLevel() read two different fields, and neither is taken from the object
  // behind Follower(). A test has to pick the one it means.
  double Envelope() const { return mpDevice->mEnvelope; }
  double FollowerLevel() const { return mpDevice->mFollowerLevel; }
  double SampleRate() const { return mpDevice->mSampleRate; }
  const TEnvelopeFollower& Follower() const { return mpDevice->mFollower; }

private:
  const TMorvexLofiDspDevice* mpDevice;
};

template <>
class TMorvexDspProbe<TMorvexDistortionDspDevice>
{
public:
  explicit TMorvexDspProbe(const TMorvexDistortionDspDevice* pDevice) : mpDevice(pDevice) { }

  // -1 until the first parameter application.
  int Type() const { return mpDevice->mType; }
  // Drive, Wet and Dry are ramps and come by reference, while Tone() is a plain float copy. After
  // a parameter change, a test of the ramps has to allow for values that may still be moving.
  const TRampable<float>& Drive() const { return mpDevice->mDrive; }
  float Tone() const { return mpDevice->mTone; }
  const TRampable<float>& Wet() const { return mpDevice->mWet; }
  const TRampable<float>& Dry() const { return mpDevice->mDry; }
  const TBiquadFilter& ToneFilter() const { return mpDevice->mToneFilter; }
  // Shift's DC blocker: previous output and input, left then right.
  float ShiftState(int Index) const
  {
    // The four fields are gathered into a local array on each call, so the index order is fixed
    // here and does not depend on the layout of the device. Index 1 is the left input and index 2
    // the right output. The result is a copy.
    const float States[] = { mpDevice->mShiftLeftOutput, mpDevice->mShiftLeftInput,
      mpDevice->mShiftRightOutput, mpDevice->mShiftRightInput };
    // Index must be 0 to 3. A loop over these four values covers the whole state, for example to
    // check that it is zero after a reset.
    return States[Index];
  }

private:
  const TMorvexDistortionDspDevice* mpDevice;
};

template <>
class TMorvexDspProbe<TMorvexGaterDspDevice>
{
public:
  explicit TMorvexDspProbe(const TMorvexGaterDspDevice* pDevice) : mpDevice(pDevice) { }

  // Index is not checked against NumberOfSteps() or the size of the array, so the caller must keep
  // it in range.
  float VolumeStep(int Index) const { return mpDevice->mVolumeSteps[Index]; }
  int NumberOfSteps() const { return mpDevice->mNumberOfSteps; }
  int StepLength() const { return mpDevice->mStepLength; }
  int MinimumLength() const { return mpDevice->mMinimumLength; }
  int CurrentStep() const { return mpDevice->mCurrentStep; }
  // Samples since the start or the last retrigger.
  int64_t SampleCounter() const { return mpDevice->mSampleCounter; }
  int TimeMode() const { return mpDevice->mTimeMode; }
  double SamplesPerBeat() const { return mpDevice->mSamplesPerBeat; }
  float Division() const { return mpDevice->mDivision; }
  float Smoothing() const { return mpDevice->mSmoothing; }
  // FadeLength(), FadePosition(), PreviousVolume() and CurrentVolume() are separate reads. Take
  // them with no processing in between, or they describe different moments.
  int FadeLength() const { return mpDevice->mFadeLength; }
  int FadePosition() const { return mpDevice->mFadePosition; }
  float PreviousVolume() const { return mpDevice->mPreviousVolume; }
  float CurrentVolume() const { return mpDevice->mCurrentVolume; }
  const TMorvexDeClickEnvelope* FadeCurve() const { return mpDevice->mpFadeCurve; }

private:
  const TMorvexGaterDspDevice* mpDevice;
};

template <>
class TMorvexDspProbe<TMorvexDelayDspDevice>
{
public:
  explicit TMorvexDspProbe(const TMorvexDelayDspDevice* pDevice) : mpDevice(pDevice) { }

  int TimeMode() const { return mpDevice->mTimeMode; }
  double SamplesPerBeat() const { return mpDevice->mSamplesPerBeat; }
  float Division() const { return mpDevice->mDivision; }
  float Feedback() const { return mpDevice->mFeedback; }
  float Spread() const { return mpDevice->mSpread; }
  float Slew() const { return mpDevice->mSlew; }
  const TRampable<float>& Send() const { return mpDevice->mSend; }
  const TRampable<float>& Return() const { return mpDevice->mReturn; }
  // Read from a different field than LeftDelay(), so a test can see the two differ and follow how
  // they change from block to block. The right side is laid out in the same way.
  double LeftTarget() const { return mpDevice->mLeftTarget; }
  double RightTarget() const { return mpDevice->mRightTarget; }
  double LeftDelay() const { return mpDevice->mLeftDelay; }
  double RightDelay() const { return mpDevice->mRightDelay; }
  double Glide() const { return mpDevice->mGlide; }
  int MinimumDelay() const { return mpDevice->mMinimumDelay; }
  int LineLength() const { return mpDevice->mLineLength; }
  // The delay line is returned by reference, which avoids copying its storage. What a test sees
  // through it changes with the next processed block.
  const TPowerOfTwoDelayLine& LeftLine() const { return mpDevice->mLeftLine; }
  const TPowerOfTwoDelayLine& RightLine() const { return mpDevice->mRightLine; }

private:
  const TMorvexDelayDspDevice* mpDevice;
};

template <>
class TMorvexDspProbe<TMorvexShufflerDspDevice>
{
public:
  explicit TMorvexDspProbe(const TMorvexShufflerDspDevice* pDevice) : mpDevice(pDevice) { }

  // TChannel is nested in the device, so the type is written with the device's name. Left and
  // right are separate objects, and a test has to check both.
  const TMorvexShufflerDspDevice::TChannel& LeftChannel() const { return mpDevice->mLeft; }
  const TMorvexShufflerDspDevice::TChannel& RightChannel() const { return mpDevice->mRight; }
  int TimeMode() const { return mpDevice->mTimeMode; }
  double SamplesPerBeat() const { return mpDevice->mSamplesPerBeat; }
  float MinTime() const { return mpDevice->mMinTime; }
  float MaxTime() const { return mpDevice->mMaxTime; }
  int Range() const { return mpDevice->mRange; }
  // The three thresholds are returned as stored floats and not as the scene's parameter values, so
  // a test can check any conversion between the two.
  float RepeatThreshold() const { return mpDevice->mRepeatThreshold; }
  float ShuffleThreshold() const { return mpDevice->mShuffleThreshold; }
  float ReverseThreshold() const { return mpDevice->mReverseThreshold; }
  int SliceLength() const { return mpDevice->mSliceLength; }
  int SliceCounter() const { return mpDevice->mSliceCounter; }
  int Target() const { return mpDevice->mTarget; }

private:
  const TMorvexShufflerDspDevice* mpDevice;
};
