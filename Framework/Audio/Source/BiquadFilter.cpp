/*
 * Turns type, frequency, rate, Q and gain into normalised second-order coefficients. SetParameters
 * remembers its arguments, designs into local values and divides by A0 once at the end, so each
 * branch fills in raw values only. A new design leaves the filter memory alone, so a running
 * filter keeps its state through parameter changes.
 */
#include "Framework/Audio/Source/BiquadFilter.h"

#include <cmath>
#include <numbers>

void TBiquadFilter::Reset()
{
  // No filter type has the value -1, so the first call with a real type gets past the equality
  // test in SetParameters.
  mType = -1;
  mFrequency = 0.0;
  mSampleRate = 0.0;
  mQ = 0.0;
  mGainDb = 0.0;
  mB0 = mB1 = mB2 = 0.0;
  mA0 = mA1 = mA2 = 0.0;
  ClearState();
}

void TBiquadFilter::ClearState()
{
  for (double (&Channel)[4] : mState)
  {
    for (double& Value : Channel)
    {
      Value = 0.0;
    }
  }
}

void TBiquadFilter::SetParameters(int Type, double Frequency, double SampleRate, double Q,
  double GainDb)
{
  // NaN never equals itself, so a NaN argument leads to a new design on every call.
  if (Type == mType && Frequency == mFrequency && SampleRate == mSampleRate && Q == mQ &&
      GainDb == mGainDb)
  {
    return;
  }

  mType = Type;
  mFrequency = Frequency;
  mSampleRate = SampleRate;
  mQ = Q;
  mGainDb = GainDb;

  double B0 = 0.0, B1 = 0.0, B2 = 0.0, A0 = 0.0, A1 = 0.0, A2 = 0.0;

  if (Type >= kLowpass && Type <= kHighShelf && SampleRate > 0.0)
  {
    // The design frequency is held between these bounds: 4.8 to 21600 Hz at a rate of 48000.
    const double UpperBound = SampleRate * 0.45;
    const double LowerBound = SampleRate * 0.0001;
    double F = Frequency;
    if (F > UpperBound)
    {
      F = UpperBound;
    }
    else if (!(F >= LowerBound))
    {
      // The negated test also catches NaN, which fails every comparison and so ends up at the
      // lower bound.
      F = LowerBound;
    }

    const double W = 2.0 * std::numbers::pi * F / SampleRate;
    const double Cs = std::cos(W);
    const double Sn = std::sin(W);

    if (Type <= kAllpass)
    {
      // A Q below 0.0001, including 0 and negative values, counts as 0.0001, which keeps the
      // division finite.
      const double Alpha = (Q < 0.0001) ? Sn / 0.0002 : Sn / (2.0 * Q);
      A0 = 1.0 + Alpha;
      A1 = -2.0 * Cs;
      A2 = 1.0 - Alpha;

      switch (Type)
      {
        case kLowpass:
          B0 = (1.0 - Cs) / 2.0;
          B1 = 1.0 - Cs;
          B2 = (1.0 - Cs) / 2.0;
          break;
        case kHighpass:
          B0 = (1.0 + Cs) / 2.0;
          B1 = -(1.0 + Cs);
          B2 = (1.0 + Cs) / 2.0;
          break;
        case kBandpassPeakQ:
          // This is Q times Alpha, which is why the peak grows with Q.
          B0 = Sn / 2.0;
          B1 = 0.0;
          B2 = -Sn / 2.0;
          break;
        case kBandpass:
          B0 = Alpha;
          B1 = 0.0;
          B2 = -Alpha;
          break;
        case kNotch:
          B0 = 1.0;
          B1 = -2.0 * Cs;
          B2 = 1.0;
          break;
        default: // kAllpass
          B0 = 1.0 - Alpha;
          B1 = -2.0 * Cs;
          B2 = 1.0 + Alpha;
          break;
      }
    }
    else
    {
      // A is the square root of the linear gain: +12 dB gives about 1.995, and a peaking filter
      // reaches A squared, about 3.98, at its centre.
      const double A = std::pow(10.0, GainDb / 40.0);

      if (Type == kPeaking)
      {
        const double Alpha = Sn / ((Q < 0.04) ? 0.08 : 2.0 * Q);
        B0 = 1.0 + Alpha * A;
        B1 = -2.0 * Cs;
        B2 = 1.0 - Alpha * A;
        A0 = 1.0 + Alpha / A;
        A1 = -2.0 * Cs;
        A2 = 1.0 - Alpha / A;
      }
      else
      {
        // Q has a floor of 0.04, as for peaking. At 0 dB A is 1, numerator and denominator agree,
        // and the signal passes unchanged.
        const double Beta = std::sqrt(A) * Sn / ((Q < 0.04) ? 0.04 : Q);
        if (Type == kLowShelf)
        {
          B0 = A * ((A + 1.0) - (A - 1.0) * Cs + Beta);
          B1 = 2.0 * A * ((A - 1.0) - (A + 1.0) * Cs);
          B2 = A * ((A + 1.0) - (A - 1.0) * Cs - Beta);
          A0 = (A + 1.0) + (A - 1.0) * Cs + Beta;
          A1 = -2.0 * ((A - 1.0) + (A + 1.0) * Cs);
          A2 = (A + 1.0) + (A - 1.0) * Cs - Beta;
        }
        else // kHighShelf
        {
          B0 = A * ((A + 1.0) + (A - 1.0) * Cs + Beta);
          B1 = -2.0 * A * ((A - 1.0) + (A + 1.0) * Cs);
          B2 = A * ((A + 1.0) + (A - 1.0) * Cs - Beta);
          A0 = (A + 1.0) - (A - 1.0) * Cs + Beta;
          A1 = 2.0 * ((A - 1.0) - (A + 1.0) * Cs);
          A2 = (A + 1.0) - (A - 1.0) * Cs - Beta;
        }
      }
    }
  }

  // A0 is kept undivided. It is still 0 when the type or rate was refused; the zero coefficients
  // then give a silent output.
  mA0 = A0;
  if (A0 != 0.0)
  {
    mB0 = B0 / A0;
    mB1 = B1 / A0;
    mB2 = B2 / A0;
    mA1 = A1 / A0;
    mA2 = A2 / A0;
  }
  else
  {
    mB0 = mB1 = mB2 = mA1 = mA2 = 0.0;
  }
}
