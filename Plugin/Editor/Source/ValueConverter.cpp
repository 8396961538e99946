/*
 * Holds a display range and step sizes and converts numbers between that range and the value range
 * each caller passes in. Scaled results are computed in double and brought back to T by
 * gTruncate(), which for int cuts towards zero, so a conversion there and back can lose a unit.
 * ValueToText() maps to display units and then formats; TextToValue() parses and then maps back,
 * without clamping.
 */
#include "Plugin/Editor/Source/ValueConverter.h"

#include "Framework/CoreTypes/Source/ValueToString.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <string>

namespace
{
  template <class T>
  T gTruncate(double Value);

  template <>
  float gTruncate<float>(double Value)
  {
    return (float)Value;
  }

  // Results outside int end at the nearest end instead of wrapping.
  template <>
  int gTruncate<int>(double Value)
  {
    // NaN passes through the clamp unchanged, and converting it to int is undefined, so it is
    // caught first.
    if (std::isnan(Value))
    {
      return 0;
    }
    return (int)std::clamp(std::trunc(Value), (double)INT_MIN, (double)INT_MAX);
  }

  template <class T>
  T gInitialStep(T DisplayMin, T DisplayMax, bool Large);

  template <>
  int gInitialStep<int>(int DisplayMin, int DisplayMax, bool Large)
  {
    return Large ? 10 : 1;
  }

  template <>
  float gInitialStep<float>(float DisplayMin, float DisplayMax, bool Large)
  {
    // A range of -24 to 24 counts as 24 and steps by 0.24 and 2.4.
    float d = (DisplayMin < 0.0f && DisplayMax > 0.0f) ? DisplayMax : DisplayMax - DisplayMin;
    // A span of 99.6 rounds to 100 and steps by 1 and 10. Short spans stay exact, since rounding
    // 0.4 would give a step of 0.
    if (d > 0.5f)
    {
      d = std::round(d);
    }
    return Large ? d / 10.0f : d / 100.0f;
  }

  // The number of a "%d" or "%X" edit format, read without overflow: a text
  // beyond the range of int ends at its nearest end. Other formats go
  // through the core conversion.
  bool gParse(const TString& Text, const TString& Format, int& Value)
  {
    int Base = 0;
    if (Format == TString("%d") || Format == TString("%i"))
    {
      Base = 10;
    }
    else if (Format == TString("%X") || Format == TString("%x"))
    {
      Base = 16;
    }
    if (Base == 0)
    {
      return StringToValue(Value, Text, Format);
    }
    const std::string Chars = Text.StdCString(TString::kUtf8);
    const char* pBegin = Chars.c_str();
    char* pEnd = nullptr;
    errno = 0;
    // Reading stops at the first character that is no digit of the base, so a decimal 12 followed
    // by a space and a unit gives 12. FFFFFFFF fits long long and is clamped to INT_MAX below
    // instead of wrapping to -1.
    const long long Parsed = std::strtoll(pBegin, &pEnd, Base);
    if (pEnd == pBegin)
    {
      return false;
    }
    Value = (int)std::clamp(Parsed, (long long)INT_MIN, (long long)INT_MAX);
    return true;
  }

  bool gParse(const TString& Text, const TString& Format, float& Value)
  {
    return StringToValue(Value, Text, Format);
  }
}

template <class T>
TValueConverter<T>::TValueConverter(T DisplayMin, T DisplayMax, const TString& Unit,
  const TString& Prefix, const TString& DisplayFormat, const TString& EditFormat)
  : mDisplayMin(DisplayMin),
    mDisplayMax(DisplayMax),
    mUnit(Unit),
    mPrefix(Prefix),
    mSingularUnit(false),
    mDisplayFormat(DisplayFormat),
    mEditFormat(EditFormat),
    mSmallStep(gInitialStep<T>(DisplayMin, DisplayMax, false)),
    mLargeStep(gInitialStep<T>(DisplayMin, DisplayMax, true)),
    mLogarithmic(false)
{
}

template <class T>
TValueConverter<T>::~TValueConverter() = default;

template <class T>
void TValueConverter<T>::SetSteps(T SmallStep, T LargeStep)
{
  mSmallStep = SmallStep;
  mLargeStep = LargeStep;
}

template <class T>
T TValueConverter<T>::ScaledStep(T Step, T Value, T Min, T Max) const
{
  // Steps are kept in display units; an empty display range has no scale to divide by, so the step
  // is 0.
  if (mDisplayMax == mDisplayMin)
  {
    return T(0);
  }
  const double Span = (double)Max - (double)Min;
  const double DisplaySpan = (double)mDisplayMax - (double)mDisplayMin;
  if (mLogarithmic)
  {
    const double r = Span != 0.0 ? ((double)Value - (double)Min) / Span : 0.0;
    // At the start of the range the factor is 0.001, half way it is 9 / 99 or about 0.09, and at
    // the end 1, so steps grow with the value.
    const double Factor = r > 0.0
      ? std::max(0.001, (std::pow(10.0, 2.0 * r) - 1.0) / 99.0) : 0.001;
    return gTruncate<T>((double)Step * Factor);
  }
  if (Span != DisplaySpan)
  {
    return gTruncate<T>((double)Step * Span / DisplaySpan);
  }
  return Step;
}

template <class T>
T TValueConverter<T>::StepSize(T Value, T Min, T Max) const
{
  return ScaledStep(mSmallStep, Value, Min, Max);
}

template <class T>
T TValueConverter<T>::DragStepSize(T Value, T Min, T Max) const
{
  return StepSize(Value, Min, Max);
}

template <class T>
T TValueConverter<T>::LargeStepSize(T Value, T Min, T Max) const
{
  return ScaledStep(mLargeStep, Value, Min, Max);
}

template <class T>
T TValueConverter<T>::LargeDragStepSize(T Value, T Min, T Max) const
{
  return LargeStepSize(Value, Min, Max);
}

template <class T>
TString TValueConverter<T>::ValueToText(T Value, T Min, T Max) const
{
  const T Display = ValueToDisplay(Value, Min, Max);
  TString Text = mPrefix + ToString(Display, mDisplayFormat);
  if (!mUnit.IsEmpty())
  {
    TString Unit = mUnit;
    // With the flag set, the unit "steps" loses its last letter for the number 1: "1 step", but "2
    // steps".
    if (mSingularUnit && Display == T(1) && Unit.Size() > 0)
    {
      Unit = TString(Unit.Chars(), Unit.Chars() + Unit.Size() - 1);
    }
    Text += TString(" ") + Unit;
  }
  return Text;
}

template <class T>
bool TValueConverter<T>::TextToValue(const TString& Text, T& Value, T Min, T Max) const
{
  TString Rest = Text;
  if (!mPrefix.IsEmpty())
  {
    Rest.RemoveFirst(mPrefix);
  }
  T Display = T(0);
  if (!gParse(Rest, mEditFormat, Display))
  {
    return false;
  }
  // The result can lie outside Min to Max; TValueDragger clamps it in ApplyStep().
  Value = DisplayToValue(Display, Min, Max);
  return true;
}

template <class T>
T TValueConverter<T>::PositionToValue(int NumberOfPositions, int Position, T Min, T Max) const
{
  if (NumberOfPositions <= 0)
  {
    return Min;
  }
  // Both ends count, so 10 positions on 0 to 127 run from 0 to 10: position 5 gives 63.5, cut to
  // 63 for int, and 10 gives 127.
  const int Clamped = std::clamp(Position, 0, NumberOfPositions);
  const double Value = (double)Min + ((double)Max - (double)Min) * Clamped / NumberOfPositions;
  return std::clamp(gTruncate<T>(Value), Min, Max);
}

template <class T>
int TValueConverter<T>::ValueToPosition(int NumberOfPositions, T Value, T Min, T Max) const
{
  if (Max == Min)
  {
    return 0;
  }
  const double Position =
    ((double)Value - (double)Min) * NumberOfPositions / ((double)Max - (double)Min);
  // The fraction is dropped: 63 on 0 to 127 lies at 4.96 of 10 and gives position 4.
  return std::clamp((int)Position, 0, std::max(0, NumberOfPositions));
}

template <class T>
T TValueConverter<T>::DragDelta(int Pixels, int PixelsPerRange, T Min, T Max) const
{
  if (Pixels == 0 || PixelsPerRange == 0)
  {
    return T(0);
  }
  return gTruncate<T>((double)Pixels / (double)PixelsPerRange * ((double)Max - (double)Min));
}

template <class T>
T TValueConverter<T>::ValueToDisplay(T Value, T Min, T Max) const
{
  if (Min == mDisplayMin && Max - Min == mDisplayMax - mDisplayMin)
  {
    return Value;
  }
  if (Max == Min)
  {
    return mDisplayMin;
  }
  return gTruncate<T>((double)mDisplayMin + ((double)Value - (double)Min)
    * ((double)mDisplayMax - (double)mDisplayMin) / ((double)Max - (double)Min));
}

template <class T>
T TValueConverter<T>::DisplayToValue(T Display, T Min, T Max) const
{
  if (Min == mDisplayMin && Max - Min == mDisplayMax - mDisplayMin)
  {
    return Display;
  }
  if (mDisplayMax == mDisplayMin)
  {
    return Min;
  }
  // For int, 50 on a display of 0 to 100 becomes 63.5 on 0 to 127, cut to 63, which
  // ValueToDisplay() turns into 49.
  return gTruncate<T>((double)Min + ((double)Display - (double)mDisplayMin)
    * ((double)Max - (double)Min) / ((double)mDisplayMax - (double)mDisplayMin));
}

// The template bodies are in this file, so another T needs an instantiation here and
// specialisations of gTruncate() and gInitialStep().
template class TValueConverter<float>;
template class TValueConverter<int>;
