#pragma once

#include <cstdint>

// Our own vector primitives in the shape of the signal-processing calls the
// code is written against: source(s) first, destination last, the length as
// an element count. Plain loops that the compiler vectorises.
//
// Every call answers ippStsNullPtrErr for a null pointer and ippStsSizeErr
// for a length below 1, and then touches nothing.

typedef uint8_t Ipp8u;
typedef int16_t Ipp16s;
typedef int32_t Ipp32s;
typedef int64_t Ipp64s;
typedef float Ipp32f;
typedef double Ipp64f;

enum IppStatus
{
  ippStsSizeErr = -6,
  ippStsNullPtrErr = -8,
  ippStsStepErr = -14,
  ippStsNoErr = 0
};

// The width and height of an image region in pixels.
struct IppiSize
{
  int width;
  int height;
};

// Would pick the code path for the processor; there is only one here.
IppStatus ippInit();

// 8-bit
IppStatus ippsCopy_8u(const Ipp8u* pSrc, Ipp8u* pDst, int len);
IppStatus ippsSet_8u(Ipp8u val, Ipp8u* pDst, int len);
IppStatus ippsZero_8u(Ipp8u* pDst, int len);

// 16-bit
IppStatus ippsCopy_16s(const Ipp16s* pSrc, Ipp16s* pDst, int len);
IppStatus ippsSet_16s(Ipp16s val, Ipp16s* pDst, int len);
IppStatus ippsZero_16s(Ipp16s* pDst, int len);

// 32-bit integer
IppStatus ippsCopy_32s(const Ipp32s* pSrc, Ipp32s* pDst, int len);
IppStatus ippsSet_32s(Ipp32s val, Ipp32s* pDst, int len);
IppStatus ippsZero_32s(Ipp32s* pDst, int len);

// 64-bit integer
IppStatus ippsCopy_64s(const Ipp64s* pSrc, Ipp64s* pDst, int len);
IppStatus ippsSet_64s(Ipp64s val, Ipp64s* pDst, int len);
IppStatus ippsZero_64s(Ipp64s* pDst, int len);

// 32-bit float
IppStatus ippsCopy_32f(const Ipp32f* pSrc, Ipp32f* pDst, int len);
IppStatus ippsMove_32f(const Ipp32f* pSrc, Ipp32f* pDst, int len);
IppStatus ippsSet_32f(Ipp32f val, Ipp32f* pDst, int len);
IppStatus ippsZero_32f(Ipp32f* pDst, int len);
// pDst[i] = pSrc1[i] + pSrc2[i]
IppStatus ippsAdd_32f(const Ipp32f* pSrc1, const Ipp32f* pSrc2, Ipp32f* pDst, int len);
// pSrcDst[i] += pSrc[i]
IppStatus ippsAdd_32f_I(const Ipp32f* pSrc, Ipp32f* pSrcDst, int len);
// pDst[i] = pSrc[i] * val
IppStatus ippsMulC_32f(const Ipp32f* pSrc, Ipp32f val, Ipp32f* pDst, int len);
// pSrcDst[i] *= val
IppStatus ippsMulC_32f_I(Ipp32f val, Ipp32f* pSrcDst, int len);

// 64-bit float
IppStatus ippsCopy_64f(const Ipp64f* pSrc, Ipp64f* pDst, int len);
IppStatus ippsMove_64f(const Ipp64f* pSrc, Ipp64f* pDst, int len);
IppStatus ippsSet_64f(Ipp64f val, Ipp64f* pDst, int len);
IppStatus ippsZero_64f(Ipp64f* pDst, int len);
IppStatus ippsAdd_64f(const Ipp64f* pSrc1, const Ipp64f* pSrc2, Ipp64f* pDst, int len);
IppStatus ippsAdd_64f_I(const Ipp64f* pSrc, Ipp64f* pSrcDst, int len);
IppStatus ippsMulC_64f(const Ipp64f* pSrc, Ipp64f val, Ipp64f* pDst, int len);
IppStatus ippsMulC_64f_I(Ipp64f val, Ipp64f* pSrcDst, int len);

// Images of four 8-bit channels per pixel; steps are the signed distances
// between rows in bytes. A null pointer answers ippStsNullPtrErr, a width
// or height below 1 ippStsSizeErr, a step shorter than a row ippStsStepErr.

// Copies the region row by row.
IppStatus ippiCopy_8u_C4R(const Ipp8u* pSrc, int srcStep, Ipp8u* pDst, int dstStep,
  IppiSize roiSize);
// Writes value[0..3] into the four channels of every pixel.
IppStatus ippiSet_8u_C4R(const Ipp8u value[4], Ipp8u* pDst, int dstStep, IppiSize roiSize);
// Multiplies every channel by alpha / 255, rounded to the nearest integer.
IppStatus ippiAlphaPremulC_8u_C4IR(Ipp8u alpha, Ipp8u* pSrcDst, int srcDstStep,
  IppiSize roiSize);
// Adds value[0..3] to the four channels, saturating at 255; the sum is
// shifted right by scaleFactor (0 to 8) before it saturates.
IppStatus ippiAddC_8u_C4IRSfs(const Ipp8u value[4], Ipp8u* pSrcDst, int srcDstStep,
  IppiSize roiSize, int scaleFactor);

// The same for three 8-bit channels per pixel (24-bit pixels).
IppStatus ippiCopy_8u_C3R(const Ipp8u* pSrc, int srcStep, Ipp8u* pDst, int dstStep,
  IppiSize roiSize);
IppStatus ippiSet_8u_C3R(const Ipp8u value[3], Ipp8u* pDst, int dstStep, IppiSize roiSize);
IppStatus ippiAlphaPremulC_8u_C3IR(Ipp8u alpha, Ipp8u* pSrcDst, int srcDstStep,
  IppiSize roiSize);
IppStatus ippiAddC_8u_C3IRSfs(const Ipp8u value[3], Ipp8u* pSrcDst, int srcDstStep,
  IppiSize roiSize, int scaleFactor);
