#include "Framework/Audio/Source/KaiserFir.h"
#include "Framework/Audio/Test/AudioTestProcess.h"
#include "Framework/CoreTypes/Source/CoreTypesInit.h"
#include "Framework/CoreTypes/Source/Exception.h"
#include "Framework/CoreTypes/Source/String.h"

#include <gtest/gtest.h>

#include <limits>

#include <cmath>
#include <complex>
#include <numbers>
#include <vector>

using namespace AudioTestProcess;

namespace
{
  // |H| of a coefficient set at a frequency (fraction of the sample rate).
  double SMagnitude(const double* pCoefficients, int Count, double Frequency)
  {
    std::complex<double> Sum = 0.0;
    for (int n = 0; n < Count; ++n)
    {
      Sum += pCoefficients[n] * std::polar(1.0, -2.0 * std::numbers::pi * Frequency * n);
    }
    return std::abs(Sum);
  }

  double SDecibels(double Gain) { return 20.0 * std::log10(Gain); }

  // The design again, written from the textbook with the library's Bessel
  // function, as an independent reference.
  std::vector<double> SReferenceDesign(int Taps, double Rate, double F1, double F2, double A)
  {
    const int M = (Taps - 1) / 2;
    const double Beta = (A < 21.0) ? 0.0 : (A <= 50.0) ?
      0.5842 * std::pow(A - 21.0, 0.4) + 0.07886 * (A - 21.0) : 0.1102 * (A - 8.7);
    std::vector<double> Out((size_t)Taps);
    for (int n = 0; n < Taps; ++n)
    {
      const int k = std::abs(n - M);
      const double Ideal = (k == 0) ? 2.0 * (F2 - F1) / Rate :
        (std::sin(2.0 * std::numbers::pi * k * F2 / Rate) -
         std::sin(2.0 * std::numbers::pi * k * F1 / Rate)) / (k * std::numbers::pi);
      const double Ratio = (M > 0) ? (double)k / M : 0.0;
      Out[(size_t)n] = Ideal * std::cyl_bessel_i(0.0, Beta * std::sqrt(1.0 - Ratio * Ratio)) /
        std::cyl_bessel_i(0.0, Beta);
    }
    return Out;
  }
}

TEST(gDesignKaiserFirTest, SixtyThreeTapsAreSymmetricAroundIndex31AndMatchTheTextbook)
{
  std::vector<double> Taps(64, -99.0);
  gDesignKaiserFir(Taps.data(), 63, 1.0, 0.0, 0.115, 96.0);

  EXPECT_EQ(Taps[63], -99.0) << "nothing beyond the taps is written";
  for (int j = 0; j < 31; ++j)
  {
    EXPECT_EQ(Taps[(size_t)j], Taps[(size_t)(62 - j)]) << j;
  }
  // The centre is the largest tap and holds the ideal response 2 * 0.115.
  EXPECT_DOUBLE_EQ(Taps[31], 0.23);
  for (int j = 0; j < 63; ++j)
  {
    EXPECT_LE(std::fabs(Taps[(size_t)j]), Taps[31]);
  }

  // beta = 0.1102 * (96 - 8.7) = 9.62046; the series stops at a relative
  // term of 1e-6.
  const std::vector<double> Reference = SReferenceDesign(63, 1.0, 0.0, 0.115, 96.0);
  for (int j = 0; j < 63; ++j)
  {
    EXPECT_NEAR(Taps[(size_t)j], Reference[(size_t)j], 1e-6 * 0.23) << j;
  }
}

TEST(gDesignKaiserFirTest, ResponseIsFlatInThePassBandAndDeepInTheStopBand)
{
  const struct { double mAttenuation; double mStopFrom; } kCases[] = {
    { 96.0, 0.17 }, { 60.0, 0.16 }, { 40.0, 0.15 }
  };
  for (const auto& Case : kCases)
  {
    std::vector<double> Taps(63);
    gDesignKaiserFir(Taps.data(), 63, 48000.0, 0.0, 0.115 * 48000.0, Case.mAttenuation);

    double WorstPass = 0.0;
    for (double F = 0.0; F <= 0.06; F += 0.001)
    {
      WorstPass = std::max(WorstPass, std::fabs(SDecibels(SMagnitude(Taps.data(), 63, F))));
    }
    // The pass-band ripple of a Kaiser design is about the stop-band level.
    const double Ripple = SDecibels(1.0 + std::pow(10.0, -Case.mAttenuation / 20.0));
    EXPECT_LT(WorstPass, 1.5 * Ripple) << Case.mAttenuation << " dB design";

    double WorstStop = -1000.0;
    for (double F = Case.mStopFrom; F <= 0.5; F += 0.0005)
    {
      WorstStop = std::max(WorstStop, SDecibels(SMagnitude(Taps.data(), 63, F)));
    }
    EXPECT_LT(WorstStop, -(Case.mAttenuation - 3.0)) << Case.mAttenuation << " dB design";

    // Half the amplitude at the edge.
    EXPECT_NEAR(SMagnitude(Taps.data(), 63, 0.115), 0.5, 0.02) << Case.mAttenuation;
  }
}

TEST(gDesignKaiserFirTest, BandPassAndWindowChoices)
{
  // A band-pass from 4 to 8 kHz at 44.1 kHz: unity inside, quiet outside.
  std::vector<double> Band(127);
  gDesignKaiserFir(Band.data(), 127, 44100.0, 4000.0, 8000.0, 70.0);
  EXPECT_NEAR(SMagnitude(Band.data(), 127, 6000.0 / 44100.0), 1.0, 1e-3);
  EXPECT_LT(SDecibels(SMagnitude(Band.data(), 127, 1000.0 / 44100.0)), -65.0);
  EXPECT_LT(SDecibels(SMagnitude(Band.data(), 127, 12000.0 / 44100.0)), -65.0);

  // Below 21 dB the window is rectangular: the ideal response itself.
  std::vector<double> Plain(31);
  gDesignKaiserFir(Plain.data(), 31, 1.0, 0.1, 0.3, 20.0);
  EXPECT_DOUBLE_EQ(Plain[15], 0.4);
  EXPECT_DOUBLE_EQ(Plain[16], (std::sin(2.0 * std::numbers::pi * 0.3) -
    std::sin(2.0 * std::numbers::pi * 0.1)) / std::numbers::pi);
  // The outermost tap is a difference of two sines near 1 that nearly
  // cancel: libm's last bits of each (they differ between the C runtimes)
  // are all that is left, so the tolerance is a few units of those bits.
  EXPECT_NEAR(Plain[0], (std::sin(2.0 * std::numbers::pi * 15 * 0.3) -
    std::sin(2.0 * std::numbers::pi * 15 * 0.1)) / (15 * std::numbers::pi),
    4 * std::numeric_limits<double>::epsilon() / (15 * std::numbers::pi));

  // The middle formula between 21 and 50 dB.
  const std::vector<double> Reference = SReferenceDesign(41, 1.0, 0.0, 0.2, 35.0);
  std::vector<double> Middle(41);
  gDesignKaiserFir(Middle.data(), 41, 1.0, 0.0, 0.2, 35.0);
  for (int j = 0; j < 41; ++j)
  {
    EXPECT_NEAR(Middle[(size_t)j], Reference[(size_t)j], 1e-6) << j;
  }
}

TEST(gDesignKaiserFirTest, SmallAndEvenTapCounts)
{
  // One tap: the ideal centre value, window 1.
  double One = -1.0;
  gDesignKaiserFir(&One, 1, 1.0, 0.0, 0.25, 96.0);
  EXPECT_DOUBLE_EQ(One, 0.5);

  // None: nothing written.
  double Untouched = 3.0;
  gDesignKaiserFir(&Untouched, 0, 1.0, 0.0, 0.25, 96.0);
  EXPECT_EQ(Untouched, 3.0);

  // An even count designs one tap less, symmetric, and ends in 0.
  std::vector<double> Even(64, -5.0), Odd(63);
  gDesignKaiserFir(Even.data(), 64, 1.0, 0.0, 0.115, 96.0);
  gDesignKaiserFir(Odd.data(), 63, 1.0, 0.0, 0.115, 96.0);
  EXPECT_EQ(Even[63], 0.0);
  for (int j = 0; j < 63; ++j)
  {
    EXPECT_EQ(Even[(size_t)j], Odd[(size_t)j]) << j;
  }
}

TEST(gDesignKaiserFirTest, RefusesTapCountsTooLargeForTheStack)
{
  // The refusal is a readable exception, which needs the core (and writes
  // the log), so it runs in a process of its own.
  SRunInFreshProcess([](const std::string& Root, TChecks& Checks)
  {
    CoreTypesInit();
    std::vector<double> Huge(1 << 20, 7.0);
    std::string Message;
    try
    {
      gDesignKaiserFir(Huge.data(), 1 << 20, 1.0, 0.0, 0.1, 60.0);
    }
    catch (const TReadableException& Exception)
    {
      Message = Exception.Message().StdCString(TString::kUtf8);
    }
    Checks.Expect(Message == "Fatal Error: Running out of stack memory.", "refused: " + Message);
    Checks.Expect(Huge[0] == 7.0 && Huge[(1 << 19)] == 7.0, "nothing written");
    CoreTypesExit();
  });
}

// ---------------------------------------------------------------------------

TEST(TFirRecordTest, SharesOneUnityGainLowPassTableAndStartsSilent)
{
  TFirRecord First, Second;
  EXPECT_EQ(First.Coefficients(), Second.Coefficients());
  EXPECT_EQ(First.Coefficients(), TFirRecord::SCoefficientTable());

  const double* pTable = First.Coefficients();
  EXPECT_EQ(pTable[63], 0.0);
  double Sum = 0.0;
  for (int i = 0; i < TFirRecord::kNumberOfCoefficients; ++i)
  {
    Sum += pTable[i];
  }
  EXPECT_NEAR(Sum, 1.0, 1e-15);
  EXPECT_NEAR(SMagnitude(pTable, 64, 0.0), 1.0, 1e-15);
  EXPECT_LT(SDecibels(SMagnitude(pTable, 64, 0.25)), -90.0);

  // The table is the 63-tap design scaled to unity.
  std::vector<double> Design(63);
  gDesignKaiserFir(Design.data(), 63, 1.0, 0.0, 0.115, 96.0);
  double DesignSum = 0.0;
  for (double Tap : Design)
  {
    DesignSum += Tap;
  }
  for (int i = 0; i < 63; ++i)
  {
    EXPECT_DOUBLE_EQ(pTable[i], Design[(size_t)i] / DesignSum) << i;
  }

  for (int Channel = 0; Channel < 2; ++Channel)
  {
    EXPECT_EQ((uintptr_t)First.History(Channel) % 16, 0u);
    for (int i = 0; i < TFirRecord::kHistorySize; ++i)
    {
      EXPECT_EQ(First.History(Channel)[i], 0.0);
    }
  }
  EXPECT_EQ(First.Position(), 0);

  First.History(1)[5] = 2.0;
  First.Init();
  EXPECT_EQ(First.History(1)[5], 0.0);

  // Filtering a signal with the table: DC passes at unity, a tone above
  // the edge is gone.
  std::vector<double> Tone(4096);
  for (size_t n = 0; n < Tone.size(); ++n)
  {
    Tone[n] = 1000.0 + 1000.0 * std::sin(2.0 * std::numbers::pi * 0.3 * (double)n);
  }
  for (size_t n = 100; n < Tone.size(); n += 500)
  {
    double Out = 0.0;
    for (int k = 0; k < 64; ++k)
    {
      Out += pTable[k] * Tone[n - (size_t)k];
    }
    EXPECT_NEAR(Out, 1000.0, 0.05) << n;
  }
}
