#pragma once

// Designer of second-order filters (the widely published audio equaliser
// cookbook designs). The user runs the difference equation
//   y = b0 x + b1 x[n-1] + b2 x[n-2] - a1 y[n-1] - a2 y[n-2]
// with the stored quotients (each coefficient divided by a0) and keeps four
// memory values per channel in State.
class TBiquadFilter
{
public:
  enum TType
  {
    kLowpass = 0,
    kHighpass = 1,
    kBandpassPeakQ = 2,      // band-pass with peak gain Q
    kBandpass = 3,           // band-pass with 0 dB peak
    kNotch = 4,
    kAllpass = 5,
    kPeaking = 6,
    kLowShelf = 7,
    kHighShelf = 8
  };

  TBiquadFilter() { Reset(); }

  // Type -1, every coefficient and memory value 0.
  void Reset();
  // The eight memory values := 0.
  void ClearState();

  // Recomputes the coefficients only when one of the five arguments
  // differs from the last call. An unknown type (or a sample rate below
  // or at 0) gives all coefficients 0.
  void SetParameters(int Type, double Frequency, double SampleRate, double Q, double GainDb);

  int Type() const { return mType; }

  // b0/a0, b1/a0, b2/a0, a0, a1/a0, a2/a0.
  double B0() const { return mB0; }
  double B1() const { return mB1; }
  double B2() const { return mB2; }
  double A0() const { return mA0; }
  double A1() const { return mA1; }
  double A2() const { return mA2; }

  // Four memory values of a channel (0 left, 1 right), used as their user
  // needs them.
  double* State(int Channel) { return mState[Channel]; }
  const double* State(int Channel) const { return mState[Channel]; }

private:
  int mType;
  double mFrequency;
  double mSampleRate;
  double mQ;
  double mGainDb;
  double mB0;
  double mB1;
  double mB2;
  double mA0;
  double mA1;
  double mA2;
  double mState[2][4];
};
