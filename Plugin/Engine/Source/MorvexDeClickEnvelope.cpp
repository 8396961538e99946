#include "Plugin/Engine/Source/MorvexDeClickEnvelope.h"

#include <cmath>

namespace
{
  const double kPi = 3.14159265358979323846;

  double SClampToUnit(double Value)
  {
    return (Value < 0.0) ? 0.0 : ((Value > 1.0) ? 1.0 : Value);
  }
}

TMorvexDeClickEnvelope::TMorvexDeClickEnvelope(int NumberOfPoints)
  : mNumberOfPoints(0),
    mLastIndex(-1)
{
  SetLength(NumberOfPoints);
}

TMorvexDeClickEnvelope::~TMorvexDeClickEnvelope() = default;

void TMorvexDeClickEnvelope::SetLength(int NumberOfPoints)
{
  if (NumberOfPoints < 0)
  {
    NumberOfPoints = 0;
  }

  if (NumberOfPoints != mPoints.Size())
  {
    // SetSize frees the storage for 0. The count is taken only once the
    // storage is there, so that a failed allocation leaves a consistent
    // (old) curve behind.
    mPoints.SetSize(NumberOfPoints);
  }

  mNumberOfPoints = NumberOfPoints;
  mLastIndex = NumberOfPoints - 1;
  ComputePoints();
}

void TMorvexDeClickEnvelope::ComputePoints()
{
  // The divisor is N, not N - 1: the curve starts at exactly 0 and ends
  // one step short of 1, so a fade of N samples never repeats a point.
  const double N = (double)mNumberOfPoints;
  for (int i = 0; i < mNumberOfPoints; ++i)
  {
    const double Inner = std::sin(((double)i / N - 0.5) * kPi);
    mPoints[i] = SClampToUnit(std::sin((Inner + 1.0) * kPi / 4.0));
  }
}

double TMorvexDeClickEnvelope::Interpolate(double Position) const
{
  if (mNumberOfPoints <= 0)
  {
    return 0.0;
  }

  double Scaled = Position * (double)mLastIndex;
  if (!(Scaled >= 0.0))
  {
    Scaled = 0.0;
  }
  else if (Scaled > (double)mLastIndex)
  {
    Scaled = (double)mLastIndex;
  }

  const int Index = (int)Scaled;
  const int NextIndex = (Index + 1 > mLastIndex) ? mLastIndex : Index + 1;
  const double Fraction = Scaled - (double)Index;
  const double Value = mPoints[Index] + (mPoints[NextIndex] - mPoints[Index]) * Fraction;
  return SClampToUnit(Value);
}
