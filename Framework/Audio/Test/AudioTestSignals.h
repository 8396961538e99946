#pragma once

#include <cmath>
#include <functional>
#include <numbers>
#include <vector>

// Signal helpers for the numeric audio tests.
namespace AudioTestSignals
{
  // A sine of the given amplitude at Frequency Hz (at SampleRate), starting
  // at phase 0.
  inline std::vector<float> SSine(double Frequency, double SampleRate, double Amplitude, int Frames)
  {
    std::vector<float> Signal((size_t)Frames);
    for (int i = 0; i < Frames; ++i)
    {
      Signal[(size_t)i] = (float)(Amplitude * std::sin(2.0 * std::numbers::pi * Frequency * i / SampleRate));
    }
    return Signal;
  }

  // Amplitude of the component at Frequency in Signal[Start, Start + Count),
  // by correlation with a sine and a cosine. Exact for whole periods.
  inline double SAmplitudeAt(const std::vector<float>& Signal, double Frequency, double SampleRate,
    int Start, int Count)
  {
    double SinSum = 0.0, CosSum = 0.0;
    for (int i = Start; i < Start + Count; ++i)
    {
      const double Phase = 2.0 * std::numbers::pi * Frequency * i / SampleRate;
      SinSum += Signal[(size_t)i] * std::sin(Phase);
      CosSum += Signal[(size_t)i] * std::cos(Phase);
    }
    return 2.0 * std::sqrt(SinSum * SinSum + CosSum * CosSum) / Count;
  }

  // Gain of a processor at Frequency: feeds a sine of Amplitude, lets it
  // settle for half the frames and measures the second half. The frequency
  // is moved to the nearest whole number of periods in the measured part.
  inline double SMeasureGain(const std::function<void(std::vector<float>&)>& Process,
    double Frequency, double SampleRate, double Amplitude = 1000.0, int Frames = 1 << 15)
  {
    const int Half = Frames / 2;
    const double Periods = std::round(Frequency * Half / SampleRate);
    const double Snapped = Periods * SampleRate / Half;
    std::vector<float> Signal = SSine(Snapped, SampleRate, Amplitude, Frames);
    Process(Signal);
    return SAmplitudeAt(Signal, Snapped, SampleRate, Half, Half) / Amplitude;
  }

  inline double SDecibels(double Gain)
  {
    return 20.0 * std::log10(Gain);
  }
}
