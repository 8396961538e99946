#include "Framework/CoreTypes/Source/Random.h"

TParkMillerPRNG::TParkMillerPRNG()
  : mState(1)
{
}

void TParkMillerPRNG::SetSeed(int Seed)
{
  mState = (unsigned int)Seed;
}

double TParkMillerPRNG::NextValue()
{
  // unsigned 32-bit product on purpose: it wraps before the remainder
  mState = (mState * 16807u) % 2147483647u;
  return (double)mState / 2147483647.0;
}
