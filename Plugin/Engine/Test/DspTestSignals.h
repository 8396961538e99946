/*
 * Builds sine blocks and measures RMS level; a block made with StartFrame set to the end of the
 * one before continues its phase.
 */
#pragma once

#include <cmath>
#include <vector>

// Test signals on the engine's +-32768 scale.
inline std::vector<float> gDspSine(int Frames, double Frequency, double SampleRate,
  double Amplitude, int StartFrame = 0)
{
  const double kTwoPi = 6.283185307179586;
  std::vector<float> Samples((size_t)Frames);
  for (int i = 0; i < Frames; ++i)
  {
    Samples[(size_t)i] =
      (float)(Amplitude * std::sin(kTwoPi * Frequency * (double)(StartFrame + i) / SampleRate));
  }
  return Samples;
}

inline double gDspRms(const float* pSamples, int Frames)
{
  double Sum = 0.0;
  for (int i = 0; i < Frames; ++i)
  {
    Sum += (double)pSamples[i] * (double)pSamples[i];
  }
  // Zero frames give 0.0 instead of a division by zero.
  return (Frames > 0) ? std::sqrt(Sum / (double)Frames) : 0.0;
}
