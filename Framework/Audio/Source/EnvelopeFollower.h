#pragma once

#include "Framework/Audio/Source/DspHelpers.h"

// The coefficients and state of a level follower: a fast attack, a slower
// release and a smoothing stage. Defaults: 1 ms attack and 10 ms release at
// 44100 Hz.
class TEnvelopeFollower
{
public:
  TEnvelopeFollower()
    : mEnvelope(0.0),
      mSmoothedEnvelope(0.0),
      mAttack(0.9775794252591526),
      mSmoothing(0.9977349953069204),
      mRelease(0.9977349953069204)
  {
  }

  // Back to the state of a new follower.
  void Reset() { *this = TEnvelopeFollower(); }
  // The levels back to a new follower's; the coefficients stay.
  void ClearEnvelope()
  {
    mEnvelope = 0.0;
    mSmoothedEnvelope = 0.0;
  }

  // Attack and smoothing coefficients for an attack time; a time of 0 (or
  // less) follows at once.
  void SetAttack(double Milliseconds, double SampleRate);
  // Release coefficient; a time of 0 (or less) releases at once.
  void SetRelease(double Milliseconds, double SampleRate);

  // One sample with a level >= 0. A falling envelope stops decaying at
  // 0.00001, so it never turns denormal.
  void Update(double Level)
  {
    // A NaN or infinite level would leave the envelope non-finite for good.
    Level = gFiniteOrZero(Level);
    if (mEnvelope <= Level)
    {
      mEnvelope = (mEnvelope - Level) * mAttack + Level;
    }
    else if (mEnvelope > 0.00001)
    {
      mEnvelope = (mEnvelope - Level) * mRelease + Level;
    }
    mSmoothedEnvelope = (mSmoothedEnvelope - mEnvelope) * mSmoothing + mEnvelope;
  }

  double Envelope() const { return mEnvelope; }
  double SmoothedEnvelope() const { return mSmoothedEnvelope; }
  double AttackCoefficient() const { return mAttack; }
  double SmoothingCoefficient() const { return mSmoothing; }
  double ReleaseCoefficient() const { return mRelease; }

private:
  double mEnvelope;
  double mSmoothedEnvelope;
  double mAttack;
  double mSmoothing;
  double mRelease;
};
