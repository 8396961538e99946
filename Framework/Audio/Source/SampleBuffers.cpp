#include "Framework/Audio/Source/SampleBuffers.h"

#include "Framework/Audio/Source/DenormalGuard.h"
#include "Framework/CoreTypes/Source/IppLayer.h"

void gCopySamples(const float* pSource, float* pDestination, int n)
{
  ippsCopy_32f(pSource, pDestination, n);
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
