#pragma once

#include "Framework/CoreTypes/Source/Array.h"
#include "Framework/CoreTypes/Source/ReferenceCountable.h"

// The S-shaped fade curve of the devices' de-click crossfades and of the
// effects' own fades: N points rising from 0 to just below 1,
// point(i) = sin((sin((i / N - 0.5) * pi) + 1) * pi / 4).
// Resized only outside of processing (sample-rate changes, construction).
class TMorvexDeClickEnvelope : public TReferenceCountable
{
public:
  explicit TMorvexDeClickEnvelope(int NumberOfPoints);
  ~TMorvexDeClickEnvelope() override;

  TMorvexDeClickEnvelope(const TMorvexDeClickEnvelope&) = delete;
  TMorvexDeClickEnvelope& operator=(const TMorvexDeClickEnvelope&) = delete;

  // Rebuilds the curve with NumberOfPoints points; the storage is replaced
  // only when the count changes (and freed for 0; negative counts are 0).
  void SetLength(int NumberOfPoints);

  int NumberOfPoints() const { return mNumberOfPoints; }
  int LastIndex() const { return mLastIndex; }

  // The point at Index, the index clamped to the curve; 0 for an empty
  // curve.
  double Value(int Index) const
  {
    if (mNumberOfPoints <= 0)
    {
      return 0.0;
    }
    const int Clamped = (Index < 0) ? 0 : ((Index > mLastIndex) ? mLastIndex : Index);
    return mPoints[Clamped];
  }

  // Position 0..1 along the whole curve, linearly interpolated between
  // neighbouring points; the result stays within [0, 1].
  double Interpolate(double Position) const;

  const double* Points() const { return mPoints.FirstRead(); }

private:
  void ComputePoints();

  TArray<double, TAlignedAllocator<double, 16> > mPoints;
  int mNumberOfPoints;
  int mLastIndex;
};
