#pragma once

// The interpolation tables: one float array that the user holds (inside
// itself, so no allocation is needed), filled once.
//
// For phase i = 0..4095 with fraction t = i / 4096:
// - windowed sinc, 64 taps per phase at i * 64 + j; tap j sits at offset
//   a = j - 31 and holds sinc(t - a) windowed by cos^2(pi (t - a) / 64);
// - the four Catmull-Rom weights of the samples before, at, after and
//   after next of the interpolation point, 4096 entries each;
// - the linear weight t.
enum
{
  kInterpolationPhases = 4096,
  kSincTaps = 64,
  kSincCenterTap = 31,

  kSincTableOffset = 0,
  kCubicBeforeTableOffset = 262144,
  kCubicCurrentTableOffset = 266240,
  kCubicNextTableOffset = 270336,
  kCubicAfterNextTableOffset = 274432,
  kLinearTableOffset = 278528,

  kInterpolationTablesSize = 282624
};

// Fills kInterpolationTablesSize floats.
void gFillInterpolationTables(float* pTables);
