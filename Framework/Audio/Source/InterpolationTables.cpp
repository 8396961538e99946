/*
 * Fills the caller's array phase by phase: each pass writes one row of sinc taps, then one entry
 * in each cubic table and the linear one, computed in double and narrowed to float on storing.
 */
#include "Framework/Audio/Source/InterpolationTables.h"

#include <cmath>
#include <numbers>

namespace
{
  // sin(pi x), exact at every integer x (where it is 0), so that the sinc
  // rows of whole-sample phases are clean impulses.
  double SSinPi(double X)
  {
    // Rest stays within +-0.5 and an odd Whole flips the sign: X = 1.25 gives Whole 1, Rest 0.25
    // and -sin(pi / 4).
    const double Whole = std::nearbyint(X);
    const double Rest = X - Whole;
    const double Value = std::sin(std::numbers::pi * Rest);
    return (std::fmod(Whole, 2.0) == 0.0) ? Value : -Value;
  }

  double SWindowedSinc(double X)
  {
    // The limit at 0, where the quotient below would be 0 / 0.
    if (X == 0.0)
    {
      return 1.0;
    }
    const double PiX = std::numbers::pi * X;
    const double Window = std::cos(PiX / 64.0);
    return SSinPi(X) / PiX * Window * Window;
  }
}

void gFillInterpolationTables(float* pTables)
{
  for (int i = 0; i < kInterpolationPhases; ++i)
  {
    const double T = (double)i / (double)kInterpolationPhases;

    float* pSincRow = pTables + kSincTableOffset + i * kSincTaps;
    for (int j = 0; j < kSincTaps; ++j)
    {
      // T - Offset spans -32 to just under 32, and the window falls to 0 at +-32.
      const double Offset = (double)(j - kSincCenterTap);
      pSincRow[j] = (float)SWindowedSinc(T - Offset);
    }

    const double T2 = T * T;
    const double T3 = T2 * T;
    pTables[kCubicBeforeTableOffset + i] = (float)(-0.5 * T3 + T2 - 0.5 * T);
    pTables[kCubicCurrentTableOffset + i] = (float)(1.5 * T3 - 2.5 * T2 + 1.0);
    pTables[kCubicNextTableOffset + i] = (float)(-1.5 * T3 + 2.0 * T2 + 0.5 * T);
    pTables[kCubicAfterNextTableOffset + i] = (float)(0.5 * T3 - 0.5 * T2);
    pTables[kLinearTableOffset + i] = (float)T;
  }
}
