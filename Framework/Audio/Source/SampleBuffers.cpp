#include "Framework/Audio/Source/SampleBuffers.h"

#include "Framework/Audio/Source/DenormalGuard.h"
#include "Framework/CoreTypes/Source/IppLayer.h"

#include <cstdint>
#include <cstring>

void gCopySamples(const float* pSource, float* pDestination, int n)
{
  ippsCopy_32f(pSource, pDestination, n);
}

void gZeroNonFiniteSamples(float* pBuffer, int n)
{
  if (!pBuffer || n < 1)
  {
    return;
  }
  // On the bits, without a branch, so that the loop vectorises: a sample
  // whose exponent is all ones (NaN or infinity) is masked to +0.
  for (int i = 0; i < n; ++i)
  {
    uint32_t Bits;
    std::memcpy(&Bits, &pBuffer[i], sizeof(Bits));
    const uint32_t Keep = ((Bits & 0x7f800000u) != 0x7f800000u) ? 0xffffffffu : 0u;
    Bits &= Keep;
    std::memcpy(&pBuffer[i], &Bits, sizeof(Bits));
  }
}

void gAddSamples(const float* pSource, float* pSourceAndDestination, int n)
{
  const TDenormalGuard Guard;
  ippsAdd_32f_I(pSource, pSourceAndDestination, n);
}

void gScaleSamples(float* pBuffer, int n, float Factor)
{
  if (Factor == 1.0f)
  {
    return;
  }
  const TDenormalGuard Guard;
  ippsMulC_32f_I(Factor, pBuffer, n);
}

void gClearSamples(float* pBuffer, int n)
{
  ippsZero_32f(pBuffer, n);
}

void gClearDoubleSamples(double* pA, double* pB, int n)
{
  ippsZero_64f(pA, n);
  ippsZero_64f(pB, n);
}
