#pragma once

#include "Framework/Audio/Source/SampleRateScale.h"

#include <cmath>
#include <cstring>

// Values on the audio path that move towards a new value over a few
// milliseconds instead of jumping, so that automation and scene changes do
// not click. Steps are defined for 44100 Hz and scaled by gSampleRateScale.

class TRampableBase
{
public:
  virtual ~TRampableBase() = default;

  // Current := target.
  virtual void SnapToTarget() = 0;
};

// Exponential approach: every step covers a fixed fraction (the
// coefficient, at 44100 Hz) of the remaining distance.
template <typename T>
class TRampable : public TRampableBase
{
public:
  TRampable() : mCoefficient(T(1) / T(256)), mTarget(0), mCurrent(0) { }
  explicit TRampable(T Value, T Coefficient = T(1) / T(256))
    : mCoefficient(Coefficient), mTarget(Value), mCurrent(Value) { }

  T Coefficient() const { return mCoefficient; }
  void SetCoefficient(T Coefficient) { mCoefficient = Coefficient; }

  T Target() const { return mTarget; }
  T Current() const { return mCurrent; }
  void SetCurrent(T Value) { mCurrent = Value; }

  // When one step would not move the current value at all, it jumps to the
  // target at once, so that the settled fast paths of the users engage.
  void SetTarget(T Value)
  {
    mTarget = Value;
    if (IsSettled())
    {
      mCurrent = Value;
    }
  }

  void SnapToTarget() override { mCurrent = mTarget; }

  // The current value after one step, without taking it.
  T NextValue() const
  {
    return (mTarget - mCurrent) * mCoefficient * T(gSampleRateScale) + mCurrent;
  }

  // One per-sample step; returns the new current value. A step that no
  // longer moves the value takes the target: the ramp then settles at the
  // same sample however the host cuts its blocks.
  T Step()
  {
    const T Next = NextValue();
    mCurrent = (std::memcmp(&Next, &mCurrent, sizeof(T)) == 0) ? mTarget : Next;
    return mCurrent;
  }

  // True when a step would leave the current value bit-identical.
  bool IsSettled() const
  {
    const T Next = NextValue();
    return std::memcmp(&Next, &mCurrent, sizeof(T)) == 0;
  }

private:
  T mCoefficient;
  T mTarget;
  T mCurrent;
};

// Linear approach: a fixed increment per step, either over a given number
// of steps or at the stored step size (per 44100 Hz sample).
template <typename T>
class TLinearRampable : public TRampableBase
{
public:
  TLinearRampable()
    : mRemainingSteps(0), mStepSize(0), mIncrement(0), mTarget(0), mCurrent(0) { }
  explicit TLinearRampable(T Value, T StepSize = T(0))
    : mRemainingSteps(0), mStepSize(StepSize), mIncrement(0), mTarget(Value), mCurrent(Value) { }

  int RemainingSteps() const { return mRemainingSteps; }
  T StepSize() const { return mStepSize; }
  void SetStepSize(T StepSize) { mStepSize = StepSize; }
  T Increment() const { return mIncrement; }
  T Target() const { return mTarget; }
  T Current() const { return mCurrent; }

  // Steps > 0: reach the target in that many steps (and remember the step
  // size). Steps <= 0: move at the stored step size; a target closer than
  // one step (or a step size of 0) is taken at once.
  void SetTarget(int Steps, T Value)
  {
    mTarget = Value;
    if (mCurrent == Value)
    {
      mRemainingSteps = 0;
      return;
    }

    const T Distance = Value - mCurrent;
    if (Steps > 0)
    {
      mRemainingSteps = Steps;
      mIncrement = Distance / T(Steps);
      mStepSize = std::fabs(mIncrement);
      return;
    }

    mIncrement = std::copysign(mStepSize * T(gSampleRateScale), Distance);
    const T StepCount = (mIncrement != T(0)) ? Distance / mIncrement : T(0);
    // The count may not fit an int for tiny step sizes: such a ramp never
    // ends in practice, so it is capped.
    const T kMaxSteps = T(2147483647.0);
    mRemainingSteps = (StepCount >= T(1)) ?
      ((StepCount < kMaxSteps) ? (int)StepCount : 2147483647) : 0;
    if (mRemainingSteps == 0)
    {
      mCurrent = Value;
    }
  }

  void SnapToTarget() override
  {
    mRemainingSteps = 0;
    mCurrent = mTarget;
  }

  // One per-sample step: adds the increment while steps remain and lands
  // exactly on the target with the last one.
  T Step()
  {
    if (mRemainingSteps > 0)
    {
      if (--mRemainingSteps == 0)
      {
        mCurrent = mTarget;
      }
      else
      {
        mCurrent += mIncrement;
      }
    }
    return mCurrent;
  }

  bool IsSettled() const { return mRemainingSteps == 0; }

private:
  int mRemainingSteps;
  T mStepSize;
  T mIncrement;
  T mTarget;
  T mCurrent;
};

// Stereo panning as two gain ramps of the given kind. Equal power, unity at
// the centre: the mixer's law. Starts at the centre with both gains at 1.
template <class TRampableKind>
class TPanRampableBase : public TRampableBase
{
public:
  TPanRampableBase() : mLeft(1.0f), mRight(1.0f), mPan(0.5f) { }

  const TRampableKind& Left() const { return mLeft; }
  const TRampableKind& Right() const { return mRight; }
  TRampableKind& Left() { return mLeft; }
  TRampableKind& Right() { return mRight; }

  // 0 left, 0.5 centre, 1 right.
  float Pan() const { return mPan; }

protected:
  // Clamps the pan to [0, 1]; false when it equals the stored one,
  // otherwise stores it and gives the gains' targets.
  bool UpdatePan(float Pan, float& LeftGain, float& RightGain)
  {
    Pan = (Pan > 1.0f) ? 1.0f : ((Pan < 0.0f) ? 0.0f : Pan);
    if (Pan == mPan)
    {
      return false;
    }
    mPan = Pan;
    SGains(Pan, LeftGain, RightGain);
    return true;
  }

  static void SGains(float Pan, float& LeftGain, float& RightGain)
  {
    // Exactly 1 at the centre: sqrt(0.5) * sqrt(2) is not.
    if (Pan == 0.5f)
    {
      LeftGain = 1.0f;
      RightGain = 1.0f;
    }
    else
    {
      LeftGain = std::sqrt(1.0f - Pan) * 1.4142135f;
      RightGain = std::sqrt(Pan) * 1.4142135f;
    }
  }

  TRampableKind mLeft;
  TRampableKind mRight;
  float mPan;
};

template <typename T>
class TPanRampable : public TPanRampableBase<TRampable<T> >
{
public:
  // Gains glide exponentially to the pan's targets.
  void SetPan(float Pan)
  {
    float LeftGain, RightGain;
    if (this->UpdatePan(Pan, LeftGain, RightGain))
    {
      this->mLeft.SetTarget(LeftGain);
      this->mRight.SetTarget(RightGain);
    }
  }

  void SnapToTarget() override
  {
    SetPan(this->mPan);
    this->mLeft.SnapToTarget();
    this->mRight.SnapToTarget();
  }
};

template <typename T>
class TLinearPanRampable : public TPanRampableBase<TLinearRampable<T> >
{
public:
  // Gains move linearly, over Steps steps or (Steps <= 0) at their step
  // size.
  void SetPan(int Steps, float Pan)
  {
    float LeftGain, RightGain;
    if (this->UpdatePan(Pan, LeftGain, RightGain))
    {
      this->mLeft.SetTarget(Steps, LeftGain);
      this->mRight.SetTarget(Steps, RightGain);
    }
  }

  void SnapToTarget() override
  {
    SetPan(0, this->mPan);
    this->mLeft.SnapToTarget();
    this->mRight.SnapToTarget();
  }
};
