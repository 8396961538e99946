#include "Framework/CoreTypes/Source/IppLayer.h"

#include <cstddef>
#include <cstring>

namespace
{
  inline IppStatus gCheck(const void* p, int len)
  {
    if (p == nullptr)
    {
      return ippStsNullPtrErr;
    }
    if (len < 1)
    {
      return ippStsSizeErr;
    }
    return ippStsNoErr;
  }

  inline IppStatus gCheck(const void* p1, const void* p2, int len)
  {
    return (p1 == nullptr) ? ippStsNullPtrErr : gCheck(p2, len);
  }

  inline IppStatus gCheck(const void* p1, const void* p2, const void* p3, int len)
  {
    return (p1 == nullptr) ? ippStsNullPtrErr : gCheck(p2, p3, len);
  }

  // Does the work when the arguments passed their check; the check's status
  // is the result either way.
  template <class TWork>
  IppStatus gIfValid(IppStatus Status, TWork Work)
  {
    if (Status == ippStsNoErr)
    {
      Work();
    }
    return Status;
  }

  // The same, with the work done for every index below len.
  template <class TElementWork>
  IppStatus gForEachIfValid(IppStatus Status, int len, TElementWork ElementWork)
  {
    return gIfValid(Status, [&]() {
      for (int i = 0; i < len; ++i)
      {
        ElementWork(i);
      }
    });
  }

  template <class T>
  IppStatus gCopy(const T* pSrc, T* pDst, int len)
  {
    return gIfValid(gCheck(pSrc, pDst, len),
      [&]() { std::memcpy(pDst, pSrc, (size_t)len * sizeof(T)); });
  }

  template <class T>
  IppStatus gMove(const T* pSrc, T* pDst, int len)
  {
    return gIfValid(gCheck(pSrc, pDst, len),
      [&]() { std::memmove(pDst, pSrc, (size_t)len * sizeof(T)); });
  }

  template <class T>
  IppStatus gSet(T val, T* pDst, int len)
  {
    return gForEachIfValid(gCheck(pDst, len), len, [&](int i) { pDst[i] = val; });
  }

  template <class T>
  IppStatus gZero(T* pDst, int len)
  {
    return gIfValid(gCheck(pDst, len),
      [&]() { std::memset(pDst, 0, (size_t)len * sizeof(T)); });
  }

  template <class T>
  IppStatus gAdd(const T* pSrc1, const T* pSrc2, T* pDst, int len)
  {
    return gForEachIfValid(gCheck(pSrc1, pSrc2, pDst, len), len,
      [&](int i) { pDst[i] = pSrc1[i] + pSrc2[i]; });
  }

  template <class T>
  IppStatus gAddInPlace(const T* pSrc, T* pSrcDst, int len)
  {
    return gForEachIfValid(gCheck(pSrc, pSrcDst, len), len,
      [&](int i) { pSrcDst[i] += pSrc[i]; });
  }

  template <class T>
  IppStatus gMulC(const T* pSrc, T val, T* pDst, int len)
  {
    return gForEachIfValid(gCheck(pSrc, pDst, len), len,
      [&](int i) { pDst[i] = pSrc[i] * val; });
  }

  template <class T>
  IppStatus gMulCInPlace(T val, T* pSrcDst, int len)
  {
    return gForEachIfValid(gCheck(pSrcDst, len), len, [&](int i) { pSrcDst[i] *= val; });
  }
}

namespace
{
  inline IppStatus gCheckImage(const void* p, int step, IppiSize roiSize, int Channels)
  {
    if (p == nullptr)
    {
      return ippStsNullPtrErr;
    }
    if (roiSize.width < 1 || roiSize.height < 1)
    {
      return ippStsSizeErr;
    }
    const int RowBytes = roiSize.width * Channels;
    if (roiSize.height > 1 && step < RowBytes && step > -RowBytes)
    {
      return ippStsStepErr;
    }
    return ippStsNoErr;
  }

  // Runs RowWork(pRow) for every row of an image region.
  template <class TRowWork>
  IppStatus gForEachRow(IppStatus Status, Ipp8u* pFirst, int step, IppiSize roiSize,
    TRowWork RowWork)
  {
    return gIfValid(Status, [&]() {
      for (int y = 0; y < roiSize.height; ++y)
      {
        RowWork(pFirst + (ptrdiff_t)y * step);
      }
    });
  }

  // The image calls for pixels of N 8-bit channels.
  template <int N>
  IppStatus gCopyImage(const Ipp8u* pSrc, int srcStep, Ipp8u* pDst, int dstStep,
    IppiSize roiSize)
  {
    IppStatus Status = gCheckImage(pSrc, srcStep, roiSize, N);
    if (Status == ippStsNoErr)
    {
      Status = gCheckImage(pDst, dstStep, roiSize, N);
    }
    return gIfValid(Status, [&]() {
      for (int y = 0; y < roiSize.height; ++y)
      {
        std::memmove(pDst + (ptrdiff_t)y * dstStep, pSrc + (ptrdiff_t)y * srcStep,
          (size_t)roiSize.width * N);
      }
    });
  }

  template <int N>
  IppStatus gSetImage(const Ipp8u value[N], Ipp8u* pDst, int dstStep, IppiSize roiSize)
  {
    const IppStatus Status = (value == nullptr) ? ippStsNullPtrErr :
      gCheckImage(pDst, dstStep, roiSize, N);
    // A copy the stores cannot alias: the loops need not read it again.
    Ipp8u Value[N] = {};
    if (value)
    {
      std::memcpy(Value, value, N);
    }
    return gForEachRow(Status, pDst, dstStep, roiSize, [&](Ipp8u* pRow) {
      for (int x = 0; x < roiSize.width; ++x)
      {
        std::memcpy(pRow + x * N, Value, N);
      }
    });
  }

  template <int N>
  IppStatus gAlphaPremulImage(Ipp8u alpha, Ipp8u* pSrcDst, int srcDstStep, IppiSize roiSize)
  {
    return gForEachRow(gCheckImage(pSrcDst, srcDstStep, roiSize, N), pSrcDst, srcDstStep,
      roiSize, [&](Ipp8u* pRow) {
        for (int i = 0; i < roiSize.width * N; ++i)
        {
          pRow[i] = (Ipp8u)((pRow[i] * alpha + 127) / 255);
        }
      });
  }

  template <int N>
  IppStatus gAddConstantImage(const Ipp8u value[N], Ipp8u* pSrcDst, int srcDstStep,
    IppiSize roiSize, int scaleFactor)
  {
    IppStatus Status = (value == nullptr) ? ippStsNullPtrErr :
      gCheckImage(pSrcDst, srcDstStep, roiSize, N);
    if (Status == ippStsNoErr && (scaleFactor < 0 || scaleFactor > 8))
    {
      Status = ippStsSizeErr;
    }
    Ipp8u Value[N] = {};
    if (value)
    {
      std::memcpy(Value, value, N);
    }
    return gForEachRow(Status, pSrcDst, srcDstStep, roiSize, [&](Ipp8u* pRow) {
      for (int x = 0; x < roiSize.width; ++x)
      {
        for (int c = 0; c < N; ++c)
        {
          const int Sum = (pRow[x * N + c] + Value[c]) >> scaleFactor;
          pRow[x * N + c] = (Ipp8u)((Sum > 255) ? 255 : Sum);
        }
      }
    });
  }
}

IppStatus ippInit() { return ippStsNoErr; }

IppStatus ippsCopy_8u(const Ipp8u* pSrc, Ipp8u* pDst, int len) { return gCopy(pSrc, pDst, len); }
IppStatus ippsSet_8u(Ipp8u val, Ipp8u* pDst, int len)
{
  return gIfValid(gCheck(pDst, len), [&]() { std::memset(pDst, val, (size_t)len); });
}
IppStatus ippsZero_8u(Ipp8u* pDst, int len) { return gZero(pDst, len); }

IppStatus ippsCopy_16s(const Ipp16s* pSrc, Ipp16s* pDst, int len) { return gCopy(pSrc, pDst, len); }
IppStatus ippsSet_16s(Ipp16s val, Ipp16s* pDst, int len) { return gSet(val, pDst, len); }
IppStatus ippsZero_16s(Ipp16s* pDst, int len) { return gZero(pDst, len); }

IppStatus ippsCopy_32s(const Ipp32s* pSrc, Ipp32s* pDst, int len) { return gCopy(pSrc, pDst, len); }
IppStatus ippsSet_32s(Ipp32s val, Ipp32s* pDst, int len) { return gSet(val, pDst, len); }
IppStatus ippsZero_32s(Ipp32s* pDst, int len) { return gZero(pDst, len); }

IppStatus ippsCopy_64s(const Ipp64s* pSrc, Ipp64s* pDst, int len) { return gCopy(pSrc, pDst, len); }
IppStatus ippsSet_64s(Ipp64s val, Ipp64s* pDst, int len) { return gSet(val, pDst, len); }
IppStatus ippsZero_64s(Ipp64s* pDst, int len) { return gZero(pDst, len); }

IppStatus ippsCopy_32f(const Ipp32f* pSrc, Ipp32f* pDst, int len) { return gCopy(pSrc, pDst, len); }
IppStatus ippsMove_32f(const Ipp32f* pSrc, Ipp32f* pDst, int len) { return gMove(pSrc, pDst, len); }
IppStatus ippsSet_32f(Ipp32f val, Ipp32f* pDst, int len) { return gSet(val, pDst, len); }
IppStatus ippsZero_32f(Ipp32f* pDst, int len) { return gZero(pDst, len); }
IppStatus ippsAdd_32f(const Ipp32f* pSrc1, const Ipp32f* pSrc2, Ipp32f* pDst, int len) { return gAdd(pSrc1, pSrc2, pDst, len); }
IppStatus ippsAdd_32f_I(const Ipp32f* pSrc, Ipp32f* pSrcDst, int len) { return gAddInPlace(pSrc, pSrcDst, len); }
IppStatus ippsMulC_32f(const Ipp32f* pSrc, Ipp32f val, Ipp32f* pDst, int len) { return gMulC(pSrc, val, pDst, len); }
IppStatus ippsMulC_32f_I(Ipp32f val, Ipp32f* pSrcDst, int len) { return gMulCInPlace(val, pSrcDst, len); }

IppStatus ippsCopy_64f(const Ipp64f* pSrc, Ipp64f* pDst, int len) { return gCopy(pSrc, pDst, len); }
IppStatus ippsMove_64f(const Ipp64f* pSrc, Ipp64f* pDst, int len) { return gMove(pSrc, pDst, len); }
IppStatus ippsSet_64f(Ipp64f val, Ipp64f* pDst, int len) { return gSet(val, pDst, len); }
IppStatus ippsZero_64f(Ipp64f* pDst, int len) { return gZero(pDst, len); }
IppStatus ippsAdd_64f(const Ipp64f* pSrc1, const Ipp64f* pSrc2, Ipp64f* pDst, int len) { return gAdd(pSrc1, pSrc2, pDst, len); }
IppStatus ippsAdd_64f_I(const Ipp64f* pSrc, Ipp64f* pSrcDst, int len) { return gAddInPlace(pSrc, pSrcDst, len); }
IppStatus ippsMulC_64f(const Ipp64f* pSrc, Ipp64f val, Ipp64f* pDst, int len) { return gMulC(pSrc, val, pDst, len); }
IppStatus ippsMulC_64f_I(Ipp64f val, Ipp64f* pSrcDst, int len) { return gMulCInPlace(val, pSrcDst, len); }

IppStatus ippiCopy_8u_C4R(const Ipp8u* pSrc, int srcStep, Ipp8u* pDst, int dstStep,
  IppiSize roiSize)
{
  return gCopyImage<4>(pSrc, srcStep, pDst, dstStep, roiSize);
}

IppStatus ippiSet_8u_C4R(const Ipp8u value[4], Ipp8u* pDst, int dstStep, IppiSize roiSize)
{
  return gSetImage<4>(value, pDst, dstStep, roiSize);
}

IppStatus ippiAlphaPremulC_8u_C4IR(Ipp8u alpha, Ipp8u* pSrcDst, int srcDstStep,
  IppiSize roiSize)
{
  return gAlphaPremulImage<4>(alpha, pSrcDst, srcDstStep, roiSize);
}

IppStatus ippiAddC_8u_C4IRSfs(const Ipp8u value[4], Ipp8u* pSrcDst, int srcDstStep,
  IppiSize roiSize, int scaleFactor)
{
  return gAddConstantImage<4>(value, pSrcDst, srcDstStep, roiSize, scaleFactor);
}

IppStatus ippiCopy_8u_C3R(const Ipp8u* pSrc, int srcStep, Ipp8u* pDst, int dstStep,
  IppiSize roiSize)
{
  return gCopyImage<3>(pSrc, srcStep, pDst, dstStep, roiSize);
}

IppStatus ippiSet_8u_C3R(const Ipp8u value[3], Ipp8u* pDst, int dstStep, IppiSize roiSize)
{
  return gSetImage<3>(value, pDst, dstStep, roiSize);
}

IppStatus ippiAlphaPremulC_8u_C3IR(Ipp8u alpha, Ipp8u* pSrcDst, int srcDstStep,
  IppiSize roiSize)
{
  return gAlphaPremulImage<3>(alpha, pSrcDst, srcDstStep, roiSize);
}

IppStatus ippiAddC_8u_C3IRSfs(const Ipp8u value[3], Ipp8u* pSrcDst, int srcDstStep,
  IppiSize roiSize, int scaleFactor)
{
  return gAddConstantImage<3>(value, pSrcDst, srcDstStep, roiSize, scaleFactor);
}
