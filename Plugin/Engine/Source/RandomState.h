#pragma once

#include <atomic>
#include <cstdint>

// The 31-bit state of the integer generator that every random edit draws
// from (sequences, programs, scenes, parameters, program names). One per
// process, shared by all plug-in instances without a lock: the edits run on
// the GUI thread and a lost update between two instances only changes which
// random numbers they see. Atomic only so that such a race is no undefined
// behaviour; all accesses are relaxed.
extern std::atomic<int32_t> gRandomState;

// Advances the state, state := (state * 1103515245 + 12345) AND 0x7fffffff
// in 32-bit arithmetic, and returns state / 2147483647, so 0 <= u <= 1.
double gNextRandomValue();

// round(Range * u) with a new draw u, halves away from zero: 0 to Range,
// the two ends half as likely as the values between.
int gNextRandomInteger(int Range);

// Halves away from zero.
int gRoundToInt(double Value);
