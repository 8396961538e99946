#include "Framework/CoreTypes/Source/Math.h"

#include "Framework/CoreTypes/Source/Trigonometry.h"

#include <cmath>
#include <numbers>

int TMath::sFastRandState = 0;

void TMath::Init()
{
  const double kTwoPi = 2.0 * std::numbers::pi;

  for (int i = 0; i <= TFastTrigonometry::kMsTableSize; ++i)
  {
    const double Angle = (double)i * kTwoPi / (double)TFastTrigonometry::kMsTableSize;
    TFastTrigonometry::sMsBitsTable[i].mSin = (float)std::sin(Angle);
    TFastTrigonometry::sMsBitsTable[i].mCos = (float)std::cos(Angle);
  }

  for (int i = 0; i <= TFastTrigonometry::kLsTableSize; ++i)
  {
    const double Angle = (double)i * kTwoPi / (double)(1 << TFastTrigonometry::kBits);
    TFastTrigonometry::sLsBitsTable[i].mSin = (float)std::sin(Angle);
    TFastTrigonometry::sLsBitsTable[i].mCos = (float)std::cos(Angle);
  }
}

int TMath::FastRandom()
{
  // wrapping 32-bit arithmetic, done unsigned to keep it defined
  const unsigned int Next = (unsigned int)sFastRandState * 1103515245u + 12345u;
  sFastRandState = (int)(Next & 0x7FFFFFFFu);
  return sFastRandState;
}
