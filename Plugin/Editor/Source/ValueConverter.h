#pragma once

#include "Framework/CoreTypes/Source/ReferenceCountable.h"
#include "Framework/CoreTypes/Source/String.h"

// The arithmetic of a numeric control: a display range mapped linearly onto
// the caller's value range, step sizes in display units, and the text form
// of values with a prefix, a format and a unit. Every operation that needs
// the value range takes it as arguments; only the display range is stored.
// Instantiated for float and int.
template <class T>
class TValueConverter : public TReferenceCountable
{
public:
  // The int converter steps by 1 and 10. The float converter derives its
  // steps from the display range: d is the maximum for a range around 0,
  // else the span, rounded when above 0.5; steps d / 100 and d / 10.
  TValueConverter(T DisplayMin, T DisplayMax, const TString& Unit, const TString& Prefix,
    const TString& DisplayFormat, const TString& EditFormat);
  ~TValueConverter() override;

  virtual T StepSize(T Value, T Min, T Max) const;
  virtual T DragStepSize(T Value, T Min, T Max) const;
  virtual T LargeStepSize(T Value, T Min, T Max) const;
  virtual T LargeDragStepSize(T Value, T Min, T Max) const;
  virtual TString ValueToText(T Value, T Min, T Max) const;
  // False, leaving Value alone, for text that does not parse.
  virtual bool TextToValue(const TString& Text, T& Value, T Min, T Max) const;
  virtual T PositionToValue(int NumberOfPositions, int Position, T Min, T Max) const;
  virtual int ValueToPosition(int NumberOfPositions, T Value, T Min, T Max) const;
  virtual T DragDelta(int Pixels, int PixelsPerRange, T Min, T Max) const;
  virtual T ValueToDisplay(T Value, T Min, T Max) const;
  virtual T DisplayToValue(T Display, T Min, T Max) const;

  T DisplayMin() const { return mDisplayMin; }
  T DisplayMax() const { return mDisplayMax; }
  const TString& Unit() const { return mUnit; }
  const TString& Prefix() const { return mPrefix; }
  const TString& DisplayFormat() const { return mDisplayFormat; }
  const TString& EditFormat() const { return mEditFormat; }
  T SmallStep() const { return mSmallStep; }
  T LargeStep() const { return mLargeStep; }
  void SetSteps(T SmallStep, T LargeStep);
  bool SingularUnit() const { return mSingularUnit; }
  void SetSingularUnit(bool Singular) { mSingularUnit = Singular; }
  bool IsLogarithmic() const { return mLogarithmic; }
  void SetLogarithmic(bool Logarithmic) { mLogarithmic = Logarithmic; }

private:
  T ScaledStep(T Step, T Value, T Min, T Max) const;

  T mDisplayMin;
  T mDisplayMax;
  TString mUnit;
  TString mPrefix;
  bool mSingularUnit;
  TString mDisplayFormat;
  TString mEditFormat;
  T mSmallStep;
  T mLargeStep;
  bool mLogarithmic;
};

extern template class TValueConverter<float>;
extern template class TValueConverter<int>;
