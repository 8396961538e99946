#pragma once

// Four-stage ladder filter with a soft-clipped last stage, behind every
// device's common filter. Works in double precision on float samples of
// the engine's +-32768 scale (scaled by 2^-19 inside).
//
// Modes (outputs of the stages y1..y4 and the feedback input x):
//   0: y4 * (1 + r)                 low-pass
//   1: (x - y2) + (y3 - y4)         band mix
//   2: 3.1 * (y3 - y4)              band-pass
//   3: input - the mode 2 output    band-reject
// Any other mode leaves the samples untouched.
class TLadderFilter
{
public:
  TLadderFilter() { Reset(); }

  // Mode -1, every coefficient and state 0.
  void Reset();

  // Recomputes the coefficients only when one of the four arguments
  // differs from the last call; cheap to call per sample.
  void SetParameters(int Mode, double Cutoff, double SampleRate, double Resonance);

  // Filters both channels in place; a null channel is skipped.
  void ProcessBlock(float* pLeft, float* pRight, int Frames);

  // One sample of each channel, in place: for gliding parameters.
  void ProcessSample(float& Left, float& Right);

  int Mode() const { return mMode; }
  double Cutoff() const { return mCutoff; }
  double SampleRate() const { return mSampleRate; }
  double Resonance() const { return mResonance; }
  double P() const { return mP; }
  double K() const { return mK; }
  double R() const { return mR; }

  // The last stage's output, y4, per channel (0 left, 1 right).
  double LastStageOutput(int Channel) const { return mChannels[Channel].mY4; }

  // Largest magnitude of y4: where the clip holds it.
  static constexpr double kStageLimit = 6.249809265136719;

private:
  struct TChannelState
  {
    double mX1;
    double mY1;
    double mY2;
    double mY3;
    double mY4;
  };

  template <int sMode>
  static double SProcess(TChannelState& State, double P, double K, double R, double Sample);

  template <int sMode>
  void ProcessBlockInMode(float* pLeft, float* pRight, int Frames);

  int mMode;
  double mCutoff;
  double mSampleRate;
  double mResonance;
  double mP;
  double mK;
  double mR;
  TChannelState mChannels[2];
};
