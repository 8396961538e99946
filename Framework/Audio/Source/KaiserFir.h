#pragma once

// Kaiser-window FIR design of a band-pass from LowerEdge to UpperEdge (Hz
// at SampleRate) with the given stop-band attenuation in dB. Writes Taps
// symmetric coefficients centred on (Taps - 1) / 2. An even tap count
// designs Taps - 1 taps and sets the last coefficient to 0; a count below 1
// writes nothing. Raises TReadableException "Fatal Error: Running out of
// stack memory." for tap counts too large for its stack buffer.
void gDesignKaiserFir(double* pOutput, int Taps, double SampleRate, double LowerEdge,
  double UpperEdge, double AttenuationDb);

// A small FIR filter record: the shared low-pass coefficient table
// (edge at 0.115 of the sample rate, 96 dB stop band, unity gain at DC,
// designed once per process) and two zeroed histories.
class TFirRecord
{
public:
  enum
  {
    kNumberOfCoefficients = 64,
    kHistorySize = 128
  };

  TFirRecord() { Init(); }

  // Points to the shared table, zeroes both histories, position 0.
  void Init();

  const double* Coefficients() const { return mpCoefficients; }
  double* History(int Channel) { return mHistory[Channel]; }
  const double* History(int Channel) const { return mHistory[Channel]; }
  int Position() const { return mPosition; }

  // The shared table, designed on the first call (thread-safe).
  static const double* SCoefficientTable();

private:
  const double* mpCoefficients;
  alignas(16) double mHistory[2][kHistorySize];
  int mPosition;
};
