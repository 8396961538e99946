/*
 * Turns attack and release times into the factors that scale the remaining distance per sample: 1
 * ms at 44100 Hz is 44.1 samples, so exp(-1 / 44.1) = 0.9776.
 */
#include "Framework/Audio/Source/EnvelopeFollower.h"

#include <cmath>

void TEnvelopeFollower::SetAttack(double Milliseconds, double SampleRate)
{
  const double Samples = Milliseconds * SampleRate * 0.001;
  if (Samples > 0.0)
  {
    mAttack = std::exp(-1.0 / Samples);
    // A tenth of the exponent makes smoothing ten times slower than the attack.
    mSmoothing = std::exp(-0.1 / Samples);
  }
  else
  {
    mAttack = 0.0;
    mSmoothing = 0.0;
  }
}

void TEnvelopeFollower::SetRelease(double Milliseconds, double SampleRate)
{
  const double Samples = Milliseconds * SampleRate * 0.001;
  mRelease = (Samples > 0.0) ? std::exp(-1.0 / Samples) : 0.0;
}
