#include "Framework/Audio/Source/KaiserFir.h"

#include "Framework/CoreTypes/Source/AllocaArray.h"
#include "Framework/CoreTypes/Source/Memory.h"

#include <cmath>
#include <numbers>

namespace
{
  // Larger ideal responses would not be safe on the caller's stack.
  const size_t kMaxStackBytes = 64 * 1024;
  // Ideal responses up to this size (short filters such as the 63-tap
  // table) use a buffer in the frame; larger ones go to the heap.
  const size_t kStackBufferBytes = 4096;

  // Heap block for the rare design too long for the frame's buffer.
  class TIdealHeapBlock
  {
  public:
    explicit TIdealHeapBlock(size_t Bytes)
      : mpMemory((Bytes > kStackBufferBytes && Bytes <= kMaxStackBytes) ?
          TMemory::Alloc("TAllocaArray", Bytes) : nullptr) { }
    ~TIdealHeapBlock() { TMemory::Free(mpMemory); }

    TIdealHeapBlock(const TIdealHeapBlock&) = delete;
    TIdealHeapBlock& operator=(const TIdealHeapBlock&) = delete;

    void* Memory() const { return mpMemory; }

  private:
    void* mpMemory;
  };

  double SKaiserBeta(double AttenuationDb)
  {
    if (AttenuationDb < 21.0)
    {
      return 0.0;
    }
    if (AttenuationDb <= 50.0)
    {
      return 0.5842 * std::pow(AttenuationDb - 21.0, 0.4) + 0.07886 * (AttenuationDb - 21.0);
    }
    return 0.1102 * (AttenuationDb - 8.7);
  }

  // The modified Bessel function of order 0, by its power series.
  double SBesselI0(double X)
  {
    double Sum = 1.0;
    double Term = 1.0;
    const double X2 = X * X;
    for (int m = 1;; ++m)
    {
      Term *= X2 / (4.0 * (double)m * (double)m);
      Sum += Term;
      if (Term <= Sum * 0.000001)
      {
        return Sum;
      }
    }
  }
}

void gDesignKaiserFir(double* pOutput, int Taps, double SampleRate, double LowerEdge,
  double UpperEdge, double AttenuationDb)
{
  if (Taps < 1)
  {
    return;
  }

  // The mirror below needs a centre tap: an even count designs one tap
  // less and leaves the last coefficient 0.
  if (Taps % 2 == 0)
  {
    pOutput[Taps - 1] = 0.0;
    --Taps;
    if (Taps < 1)
    {
      return;
    }
  }

  const int M = (Taps - 1) / 2;

  TAllocaArray<double> Ideal(Taps / 2 + 1, 32);
  const size_t Bytes = Ideal.RequiredMemorySize();
  alignas(32) unsigned char StackMemory[kStackBufferBytes];
  const TIdealHeapBlock HeapBlock(Bytes);
  Ideal.SetMemory((Bytes <= kStackBufferBytes) ? StackMemory : HeapBlock.Memory());

  Ideal[0] = 2.0 * (UpperEdge - LowerEdge) / SampleRate;
  for (int k = 1; k <= M; ++k)
  {
    const double Kd = (double)k;
    Ideal[k] = (std::sin(2.0 * std::numbers::pi * Kd * UpperEdge / SampleRate) -
      std::sin(2.0 * std::numbers::pi * Kd * LowerEdge / SampleRate)) / (Kd * std::numbers::pi);
  }

  const double Beta = SKaiserBeta(AttenuationDb);
  const double I0Beta = SBesselI0(Beta);

  // The window is 1 at the centre, also for a single tap (M = 0).
  pOutput[M] = Ideal[0];
  for (int k = 1; k <= M; ++k)
  {
    const double Ratio = (double)k / (double)M;
    pOutput[M + k] = Ideal[k] * SBesselI0(Beta * std::sqrt(1.0 - Ratio * Ratio)) / I0Beta;
  }

  for (int j = 0; j < M; ++j)
  {
    pOutput[j] = pOutput[Taps - 1 - j];
  }
}

const double* TFirRecord::SCoefficientTable()
{
  struct TTable
  {
    TTable()
    {
      gDesignKaiserFir(mCoefficients, 63, 1.0, 0.0, 0.115, 96.0);
      mCoefficients[63] = 0.0;

      double Sum = 0.0;
      for (double Coefficient : mCoefficients)
      {
        Sum += Coefficient;
      }
      for (double& Coefficient : mCoefficients)
      {
        Coefficient /= Sum;
      }
    }

    double mCoefficients[kNumberOfCoefficients];
  };

  static const TTable sTable;
  return sTable.mCoefficients;
}

void TFirRecord::Init()
{
  mpCoefficients = SCoefficientTable();
  for (double (&History)[kHistorySize] : mHistory)
  {
    for (double& Value : History)
    {
      Value = 0.0;
    }
  }
  mPosition = 0;
}
