#pragma once

// Operations on float sample buffers of n samples. A count below 1 or a
// null buffer touches nothing. Safe on the audio thread: no allocation, no
// lock.

// Destination := source.
void gCopySamples(const float* pSource, float* pDestination, int n);

// Destination := destination + source, with denormals flushed.
void gAddSamples(const float* pSource, float* pSourceAndDestination, int n);

// Buffer := buffer * factor, with denormals flushed; a factor of exactly 1
// leaves the buffer untouched.
void gScaleSamples(float* pBuffer, int n, float Factor);

// Every NaN or infinity in the buffer := 0; finite samples keep their bits.
void gZeroNonFiniteSamples(float* pBuffer, int n);

// Buffer := 0.
void gClearSamples(float* pBuffer, int n);

// Both double buffers := 0.
void gClearDoubleSamples(double* pA, double* pB, int n);
