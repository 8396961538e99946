#pragma once

// Process-wide maths helpers: the fast, non-reproducible random generator and
// the start-up of the fast trigonometry tables.
class TMath
{
public:
  // Fills the fast trigonometry tables; called once by the core start-up.
  static void Init();

  // Linear congruential step, 0..2147483647. Not synchronised: concurrent
  // callers may see repeated values, which is fine for non-reproducible choices.
  static int FastRandom();

  // seeded by the core start-up
  static int sFastRandState;
};
