/*
 * Runs samples through four recursive stages in series, with the last stage's previous output fed
 * back into the first. SetParameters derives the coefficients and has to come before processing,
 * since a reset filter holds a mode that changes nothing. A block picks its mode once and then
 * filters each channel with that channel's own state, which carries over to the next block.
 */
#include "Framework/Audio/Source/LadderFilter.h"

#include <cmath>

namespace
{
  // Samples of the +-32768 scale are brought to about +-1/16 inside, where
  // the cubic clip of the last stage shapes only loud resonances.
  const double kInputScale = 1.0 / 524288.0;
  const double kOutputScale = 524288.0;

  // The same single-precision constant as ever, kept for the sound.
  const double kCutoffWarp = (double)0.8f;
}

void TLadderFilter::Reset()
{
  mMode = -1;
  mCutoff = 0.0;
  mSampleRate = 0.0;
  mResonance = 0.0;
  mP = 0.0;
  mK = 0.0;
  mR = 0.0;
  for (TChannelState& State : mChannels)
  {
    State = TChannelState { 0.0, 0.0, 0.0, 0.0, 0.0 };
  }
}

void TLadderFilter::SetParameters(int Mode, double Cutoff, double SampleRate, double Resonance)
{
  // A NaN argument never compares equal, so it recomputes on every call. The channel states are
  // left alone here, so a parameter change carries on from the current levels.
  if (Mode == mMode && Cutoff == mCutoff && SampleRate == mSampleRate &&
      Resonance == mResonance)
  {
    return;
  }

  mMode = Mode;
  mCutoff = Cutoff;
  mSampleRate = SampleRate;
  mResonance = Resonance;

  if (!(SampleRate > 0.0))
  {
    // No rate, no filter: silence from the stages instead of NaNs.
    mP = 0.0;
    mK = 0.0;
    mR = 0.0;
    return;
  }

  const double UpperBound = SampleRate * 0.49875311720698257;
  double Clamped = Cutoff;
  if (Clamped > UpperBound)
  {
    Clamped = UpperBound;
  }
  else if (!(Clamped >= 20.0))
  {
    // The negated test also brings a NaN cutoff here.
    Clamped = 20.0;
  }

  // The upper bound keeps F below 0.918. A cutoff of 11025 at 44100 gives F = 0.46, P = 0.6587, K
  // = 0.3174 and R = 1.443 * Resonance.
  const double F = 1.84 * Clamped / SampleRate;
  mP = F * kCutoffWarp * (1.0 - F) + F;
  mK = 2.0 * mP - 1.0;
  mR = std::exp((1.0 - F) * (1.0 - F) * 1.258) * Resonance;
}

template <int sMode>
inline double TLadderFilter::SProcess(TChannelState& State, double P, double K, double R,
  double Sample)
{
  const double X = Sample * kInputScale - R * State.mY4;

  // Each stage needs its input's and its own previous values, so the state is stored only after
  // all four are computed.
  const double Y1 = (X + State.mX1) * P - K * State.mY1;
  const double Y2 = (Y1 + State.mY1) * P - K * State.mY2;
  const double Y3 = (Y2 + State.mY2) * P - K * State.mY3;
  double Y4 = (Y3 + State.mY3) * P - K * State.mY4;

  // The cubic grows without bound for large values, hence the clamp after it: 4 becomes 4 - 64 / 6
  // = -6.67 and is held at -6.25.
  Y4 = Y4 - (Y4 * Y4 * Y4) / 6.0;
  if (Y4 > kStageLimit)
  {
    Y4 = kStageLimit;
  }
  else if (Y4 < -kStageLimit)
  {
    Y4 = -kStageLimit;
  }

  State.mX1 = X;
  State.mY1 = Y1;
  State.mY2 = Y2;
  State.mY3 = Y3;
  State.mY4 = Y4;

  if constexpr (sMode == 0)
  {
    // Each stage has unity gain at DC (2P / (1 + K) = 1), so feedback lowers quiet low frequencies
    // to 1 / (1 + R); this factor restores them.
    return Y4 * (1.0 + R) * kOutputScale;
  }
  else if constexpr (sMode == 1)
  {
    return ((X - Y2) + (Y3 - Y4)) * kOutputScale;
  }
  else if constexpr (sMode == 2)
  {
    return 3.1 * (Y3 - Y4) * kOutputScale;
  }
  else
  {
    return Sample - 3.1 * (Y3 - Y4) * kOutputScale;
  }
}

// A NaN or infinity that entered the stages would feed back for ever
// through y4 and the stage memories: the channel starts from silence.
static void SClearIfNotFinite(double& X1, double& Y1, double& Y2, double& Y3, double& Y4)
{
  if (!std::isfinite(X1) || !std::isfinite(Y1) || !std::isfinite(Y2) || !std::isfinite(Y3) ||
      !std::isfinite(Y4))
  {
    X1 = Y1 = Y2 = Y3 = Y4 = 0.0;
  }
}

template <int sMode>
void TLadderFilter::ProcessBlockInMode(float* pLeft, float* pRight, int Frames)
{
  const double P = mP;
  const double K = mK;
  const double R = mR;

  if (pLeft)
  {
    TChannelState& State = mChannels[0];
    for (int i = 0; i < Frames; ++i)
    {
      pLeft[i] = (float)SProcess<sMode>(State, P, K, R, pLeft[i]);
    }
    // Checked once per block, so a bad sample can still spoil the rest of this block's output, but
    // not the next block.
    SClearIfNotFinite(State.mX1, State.mY1, State.mY2, State.mY3, State.mY4);
  }

  if (pRight)
  {
    TChannelState& State = mChannels[1];
    for (int i = 0; i < Frames; ++i)
    {
      pRight[i] = (float)SProcess<sMode>(State, P, K, R, pRight[i]);
    }
    SClearIfNotFinite(State.mX1, State.mY1, State.mY2, State.mY3, State.mY4);
  }
}

void TLadderFilter::ProcessBlock(float* pLeft, float* pRight, int Frames)
{
  switch (mMode)
  {
    case 0: ProcessBlockInMode<0>(pLeft, pRight, Frames); break;
    case 1: ProcessBlockInMode<1>(pLeft, pRight, Frames); break;
    case 2: ProcessBlockInMode<2>(pLeft, pRight, Frames); break;
    case 3: ProcessBlockInMode<3>(pLeft, pRight, Frames); break;
    default: break;
  }
}

void TLadderFilter::ProcessSample(float& Left, float& Right)
{
  ProcessBlock(&Left, &Right, 1);
}
