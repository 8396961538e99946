/*
 * Checks the filter design against analytic gains and against sines sent through the difference
 * equation. SetParameters produces the coefficients; SMagnitude evaluates them as a transfer
 * function, while SRun applies them sample by sample using the filter's own memory for a channel.
 * Agreement of the two ties the stored coefficients, their signs and the order of the memory
 * together. Further tests cover clamped arguments, unknown types and the difference between
 * clearing the memory and a full reset.
 */
#include "Framework/Audio/Source/BiquadFilter.h"
#include "Framework/Audio/Test/AudioTestSignals.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <numbers>
#include <vector>

using namespace AudioTestSignals;

namespace
{
  const double kRate = 44100.0;

  // The difference equation as its users run it, with the memory in the
  // order previous input, input before it, previous output, output before it.
  void SRun(TBiquadFilter& Filter, int Channel, std::vector<float>& Signal)
  {
    // The memory lives in the filter and carries over between calls, so a caller that wants a
    // fresh start must call ClearState first.
    double* pState = Filter.State(Channel);
    for (float& Sample : Signal)
    {
      const double In = Sample;
      const double Out = Filter.B0() * In + Filter.B1() * pState[0] + Filter.B2() * pState[1] -
        Filter.A1() * pState[2] - Filter.A2() * pState[3];
      // The older slots are filled before the newer ones are overwritten; the other way round both
      // would hold the current sample.
      pState[1] = pState[0];
      pState[0] = In;
      pState[3] = pState[2];
      pState[2] = Out;
      // Only the signal is rounded to float; the memory keeps the double, so rounding doesn't feed
      // back.
      Sample = (float)Out;
    }
  }

  // |H(e^jw)| of the stored quotients.
  double SMagnitude(const TBiquadFilter& Filter, double Frequency, double SampleRate)
  {
    // Z1 is a delay of one sample at this frequency and its square a delay of two.
    const std::complex<double> Z1 = std::polar(1.0, -2.0 * std::numbers::pi * Frequency / SampleRate);
    const std::complex<double> Z2 = Z1 * Z1;
    // The denominator starts with 1 instead of A0 because the other coefficients are already
    // divided by it.
    return std::abs((Filter.B0() + Filter.B1() * Z1 + Filter.B2() * Z2) /
      (1.0 + Filter.A1() * Z1 + Filter.A2() * Z2));
  }

  struct TCoefficients
  {
    double mB0, mB1, mB2, mA0, mA1, mA2;
    // Compares exactly, so a clamped argument must give the same bits as passing the bound itself.
    bool operator==(const TCoefficients&) const = default;
  };

  TCoefficients SCoefficients(int Type, double Frequency, double Q, double GainDb)
  {
    TBiquadFilter Filter;
    Filter.SetParameters(Type, Frequency, kRate, Q, GainDb);
    return { Filter.B0(), Filter.B1(), Filter.B2(), Filter.A0(), Filter.A1(), Filter.A2() };
  }
}

TEST(TBiquadFilterTest, DesignsHaveTheirAnalyticGainsAndTheEquationFollowsThem)
{
  // 6 dB is a factor of about 1.995 and 3 dB about 1.413. A shelf reaches half its decibels at its
  // corner frequency, hence G3 there.
  const double G6 = std::pow(10.0, 6.0 / 20.0);
  const double G3 = std::pow(10.0, 3.0 / 20.0);

  // (type, f0, Q, gain dB) and the analytic gain at chosen frequencies.
  const struct
  {
    int mType;
    double mF0, mQ, mGainDb;
    struct { double mFrequency, mGain; } mPoints[3];
  } kCases[] = {
    { TBiquadFilter::kLowpass, 1000, 0.7071, 0, { { 1000, 0.7071 }, { 0, 1.0 }, { kRate / 2, 0.0 } } },
    { TBiquadFilter::kLowpass, 2000, 4.0, 0, { { 2000, 4.0 }, { 0, 1.0 }, { kRate / 2, 0.0 } } },
    { TBiquadFilter::kHighpass, 1000, 0.7071, 0, { { 1000, 0.7071 }, { kRate / 2, 1.0 }, { 0, 0.0 } } },
    { TBiquadFilter::kBandpassPeakQ, 3000, 2.5, 0, { { 3000, 2.5 }, { 0, 0.0 }, { kRate / 2, 0.0 } } },
    { TBiquadFilter::kBandpass, 3000, 2.5, 0, { { 3000, 1.0 }, { 0, 0.0 }, { kRate / 2, 0.0 } } },
    { TBiquadFilter::kNotch, 5000, 1.0, 0, { { 5000, 0.0 }, { 0, 1.0 }, { kRate / 2, 1.0 } } },
    { TBiquadFilter::kAllpass, 5000, 1.0, 0, { { 5000, 1.0 }, { 300, 1.0 }, { 15000, 1.0 } } },
    { TBiquadFilter::kPeaking, 1000, 1.0, 6, { { 1000, G6 }, { 0, 1.0 }, { kRate / 2, 1.0 } } },
    { TBiquadFilter::kPeaking, 1000, 1.0, -6, { { 1000, 1.0 / G6 }, { 0, 1.0 }, { kRate / 2, 1.0 } } },
    { TBiquadFilter::kLowShelf, 1000, 0.7071, 6, { { 0, G6 }, { 1000, G3 }, { kRate / 2, 1.0 } } },
    { TBiquadFilter::kHighShelf, 1000, 0.7071, 6, { { 0, 1.0 }, { 1000, G3 }, { kRate / 2, G6 } } },
    { TBiquadFilter::kHighShelf, 1200, 1.5, 0, { { 0, 1.0 }, { 1200, 1.0 }, { 15000, 1.0 } } },
  };

  for (const auto& Case : kCases)
  {
    TBiquadFilter Filter;
    Filter.SetParameters(Case.mType, Case.mF0, kRate, Case.mQ, Case.mGainDb);
    EXPECT_EQ(Filter.Type(), Case.mType);

    for (const auto& Point : Case.mPoints)
    {
      EXPECT_NEAR(SMagnitude(Filter, Point.mFrequency, kRate), Point.mGain, 1e-9)
        << "type " << Case.mType << " at " << Point.mFrequency << " Hz";
    }

    // Sines through the difference equation follow the response, on both
    // channels, from DC-near to near Nyquist.
    for (double Frequency : { 60.0, 700.0, Case.mF0, 4000.0, 12000.0, 19000.0 })
    {
      for (int Channel = 0; Channel < 2; ++Channel)
      {
        // Without this the ringing of the previous sine would run into the next measurement.
        Filter.ClearState();
        const double Measured = SMeasureGain([&](std::vector<float>& Signal)
        {
          SRun(Filter, Channel, Signal);
        }, Frequency, kRate);
        // Repeats the snapping in SMeasureGain with its default of 1 << 15 frames; the two must
        // change together. For 60 Hz, 60 * 16384 / 44100 = 22.29 becomes 22 periods, so the sine
        // really runs at about 59.22 Hz.
        const int Half = (1 << 15) / 2;
        const double Snapped = std::round(Frequency * Half / kRate) * kRate / Half;
        // Much wider than the 1e-9 above, because the sine passes through float samples and a
        // settling time.
        EXPECT_NEAR(Measured, SMagnitude(Filter, Snapped, kRate), 2e-4)
          << "type " << Case.mType << " at " << Frequency << " Hz, channel " << Channel;
      }
    }
  }
}

TEST(TBiquadFilterTest, ClampsTheFrequencyAndFloorsQ)
{
  // Above 0.45 of the rate the bound is used, below 0.0001 of it the lower
  // bound.
  EXPECT_EQ(SCoefficients(TBiquadFilter::kLowpass, 30000, 1, 0),
    SCoefficients(TBiquadFilter::kLowpass, kRate * 0.45, 1, 0));
  // The lower bound is 44100 * 0.0001 = 4.41 Hz, and a negative frequency ends there too.
  EXPECT_EQ(SCoefficients(TBiquadFilter::kHighpass, 0.5, 1, 0),
    SCoefficients(TBiquadFilter::kHighpass, kRate * 0.0001, 1, 0));
  EXPECT_EQ(SCoefficients(TBiquadFilter::kHighpass, -100, 1, 0),
    SCoefficients(TBiquadFilter::kHighpass, kRate * 0.0001, 1, 0));

  // Q floors: 0.0001 for the first six types, 0.04 for peaking and shelves.
  EXPECT_EQ(SCoefficients(TBiquadFilter::kLowpass, 1000, 0, 0),
    SCoefficients(TBiquadFilter::kLowpass, 1000, 0.0001, 0));
  // 0.001 lies between the two floors, so it would pass unchanged if peaking used the lower one.
  EXPECT_EQ(SCoefficients(TBiquadFilter::kPeaking, 1000, 0.001, 5),
    SCoefficients(TBiquadFilter::kPeaking, 1000, 0.04, 5));
  EXPECT_EQ(SCoefficients(TBiquadFilter::kLowShelf, 1000, -1, 5),
    SCoefficients(TBiquadFilter::kLowShelf, 1000, 0.04, 5));
  EXPECT_EQ(SCoefficients(TBiquadFilter::kHighShelf, 1000, 0.0, -5),
    SCoefficients(TBiquadFilter::kHighShelf, 1000, 0.04, -5));

  // The stored values are quotients of a0, which itself is kept.
  TBiquadFilter Filter;
  Filter.SetParameters(TBiquadFilter::kLowpass, 1000, kRate, 2.0, 0);
  const double W = 2.0 * std::numbers::pi * 1000 / kRate;
  // Alpha is sin(W) / (2 * Q), with Q = 2 here.
  const double Alpha = std::sin(W) / 4.0;
  EXPECT_DOUBLE_EQ(Filter.A0(), 1.0 + Alpha);
  EXPECT_DOUBLE_EQ(Filter.B1(), (1.0 - std::cos(W)) / (1.0 + Alpha));
  EXPECT_DOUBLE_EQ(Filter.A2(), (1.0 - Alpha) / (1.0 + Alpha));
}

TEST(TBiquadFilterTest, UnknownTypesAndResetGiveZeroCoefficients)
{
  const TCoefficients kZero = { 0, 0, 0, 0, 0, 0 };
  // Neither 9 nor -1 selects a design; -1 is also what Type() returns before any design.
  EXPECT_EQ(SCoefficients(9, 1000, 1, 0), kZero);
  EXPECT_EQ(SCoefficients(-1, 1000, 1, 0), kZero);

  TBiquadFilter Filter;
  EXPECT_EQ(Filter.Type(), -1);
  Filter.SetParameters(TBiquadFilter::kNotch, 1000, 0.0, 1, 0);
  EXPECT_EQ(Filter.B0(), 0.0) << "no rate, no filter";

  Filter.SetParameters(TBiquadFilter::kNotch, 1000, kRate, 1, 0);
  // Different slots on different channels, so clearing just one channel would be noticed.
  Filter.State(0)[0] = 1.0;
  Filter.State(1)[3] = 2.0;
  Filter.ClearState();
  EXPECT_NE(Filter.B0(), 0.0) << "clearing the state keeps the coefficients";
  for (int Channel = 0; Channel < 2; ++Channel)
  {
    for (int i = 0; i < 4; ++i)
    {
      EXPECT_EQ(Filter.State(Channel)[i], 0.0);
    }
  }

  // Dirties the memory again, since Reset must clear it along with the type and coefficients.
  Filter.State(0)[2] = 3.0;
  Filter.Reset();
  EXPECT_EQ(Filter.Type(), -1);
  EXPECT_EQ(Filter.B0(), 0.0);
  EXPECT_EQ(Filter.A0(), 0.0);
  EXPECT_EQ(Filter.State(0)[2], 0.0);

  // After a reset the same arguments design again.
  Filter.SetParameters(TBiquadFilter::kNotch, 1000, kRate, 1, 0);
  // The arguments equal those of the last design, so a call that skipped repeated values would
  // leave B0 at 0.
  EXPECT_NE(Filter.B0(), 0.0);
}
