#pragma once

#include <cmath>

// std::fmod(Value, Divisor) for a positive Divisor, bit for bit, without
// the library call in the cases oscillator phases and clocks meet every
// sample: within two turns either way. Then the remainder is the value
// itself or the value less (plus) one divisor, and that difference is
// exact (the operands are within a factor of two of each other).
inline double gFastRemainder(double Value, double Divisor)
{
  if (Value >= 0.0)
  {
    // -0 lands here too and stays -0, as with fmod.
    if (Value < Divisor)
    {
      return Value;
    }
    if (Value < 2.0 * Divisor)
    {
      return Value - Divisor;
    }
  }
  else if (Value > -Divisor)
  {
    return Value;
  }
  else if (Value < -Divisor && Value > -2.0 * Divisor)
  {
    return Value + Divisor;
  }
  // Farther out, exactly one turn below zero (fmod gives -0 there), and
  // not a number.
  return std::fmod(Value, Divisor);
}
