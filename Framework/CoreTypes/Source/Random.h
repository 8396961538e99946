#pragma once

#include "Framework/CoreTypes/Source/Pointer.h"

// Seedable pseudo-random generator (Park-Miller, multiplier 16807).
//
// The product is taken modulo 2^32 before the remainder, so the sequence is
// not the textbook one. Stored scenes keep only their seed and the engine
// rebuilds its random table from it, so this exact sequence must never change.
class TParkMillerPRNG : public TReferenceCountable
{
public:
  TParkMillerPRNG();

  void SetSeed(int Seed);

  // Advances the state and returns state / 2147483647, a value in [0, 1).
  double NextValue();

private:
  unsigned int mState;
};
