/*
 * Translates between a normalised parameter value, the number shown for it and the text typed or
 * displayed. Text output generally takes ValueToDisplay and then a format, while typed numbers are
 * parsed, clamped to the range and passed to DisplayToValue. These conversions are virtual, so a
 * subclass that replaces only the curve still gets text that agrees with it. The enum and panning
 * classes work out their text from the normalised value instead.
 */
#include "Plugin/Engine/Source/MorvexValueConverters.h"

#include "Framework/CoreTypes/Source/ValueToString.h"

#include <cmath>

namespace
{
  // ln 2 as the converters have always used it, in single precision.
  const float kLn2 = 0.6931472f;

  const char* const kQuantizedFormat = "%.0f";
  const char* const kPowerOfTwoFormat = "%.2f";
  const char* const kEnumDisplayFormat = "%.01f";
  const char* const kEnumEditFormat = "%f";
}

// =================================================================================================
// TMorvexValueConverter

TMorvexValueConverter::TMorvexValueConverter(float RangeMin, float RangeMax,
  const TString& Unit, const TString& Prefix, const TString& DisplayFormat,
  const TString& EditFormat)
  : mRangeMin(RangeMin),
    mRangeMax(RangeMax),
    mDisplayFormat(DisplayFormat),
    mEditFormat(EditFormat),
    mUnit(Unit),
    mPrefix(Prefix),
    mQuantized(false)
{
}

TMorvexValueConverter::~TMorvexValueConverter() = default;

float TMorvexValueConverter::SRound(float Value)
{
  // The sum is taken in double: in single precision 0.49999997 + 0.5 would round up to 1 and give
  // 1 instead of 0. With the offset following the sign, 2.5 becomes 3 and -2.5 becomes -3.
  const double Offset = (Value < 0.0f) ? -0.5 : 0.5;
  return (float)std::trunc((double)Value + Offset);
}

float TMorvexValueConverter::ClampToRange(float DisplayValue) const
{
  // NaN fails both comparisons and comes back unchanged, here and in SClampToUnit.
  if (DisplayValue > mRangeMax)
  {
    return mRangeMax;
  }
  if (DisplayValue < mRangeMin)
  {
    return mRangeMin;
  }
  return DisplayValue;
}

float TMorvexValueConverter::SClampToUnit(float Value)
{
  if (Value > 1.0f)
  {
    return 1.0f;
  }
  if (Value < 0.0f)
  {
    return 0.0f;
  }
  return Value;
}

float TMorvexValueConverter::ValueToDisplay(float Value) const
{
  // The flag is read once and handed on to the virtual two-argument form, so a subclass that
  // overrides only that form is reached from here too.
  return ValueToDisplay(Value, IsQuantized());
}

float TMorvexValueConverter::ValueToDisplay(float Value, bool Quantized) const
{
  float Display = mRangeMin + (mRangeMax - mRangeMin) * Value;
  if (Quantized)
  {
    Display = SRound(Display);
  }
  // Clamping comes after rounding because rounding can leave a range with fractional ends: over 0
  // to 7.5, the value 1 rounds to 8 and is brought back to 7.5.
  return ClampToRange(Display);
}

float TMorvexValueConverter::DisplayToValue(float DisplayValue) const
{
  // Snaps before normalising, so over 0 to 10 a quantised 2.6 becomes 3 and returns 0.3. The two
  // ends of the range must differ, as their distance is the divisor.
  if (IsQuantized())
  {
    DisplayValue = SRound(DisplayValue);
  }
  return SClampToUnit((DisplayValue - mRangeMin) / (mRangeMax - mRangeMin));
}

TString TMorvexValueConverter::LinearValueToText(float Value) const
{
  const float Display = ValueToDisplay(Value);
  // Quantised values ignore the configured format, so whole numbers show no decimals.
  return mPrefix + ToString(Display, IsQuantized() ? TString(kQuantizedFormat) : mDisplayFormat);
}

bool TMorvexValueConverter::LinearTextToValue(const TString& Text, float& Value) const
{
  TString Number(Text);
  // The prefix is taken off so that text made by LinearValueToText can be read back.
  Number.RemoveFirst(mPrefix);

  float Parsed = 0.0f;
  // Parsing goes into a local, which keeps the caller's Value untouched on failure.
  if (!StringToValue(Parsed, Number, mEditFormat))
  {
    return false;
  }

  // The clamp must come before the virtual DisplayToValue: with a positive minimum it keeps a
  // typed 0 or -3 away from the logarithm in the power-of-two subclass.
  Value = DisplayToValue(ClampToRange(Parsed));
  return true;
}

TString TMorvexValueConverter::ValueToText(float Value) const
{
  return LinearValueToText(Value);
}

bool TMorvexValueConverter::TextToValue(const TString& Text, float& Value) const
{
  return LinearTextToValue(Text, Value);
}

// =================================================================================================
// TMorvexEnumValueConverter

TMorvexEnumValueConverter::TMorvexEnumValueConverter(const TList<TString>& Names,
  const TString& Unit, const TString& Prefix)
  : TMorvexValueConverter(0.0f, (float)(Names.Size() - 1), Unit, Prefix,
      kEnumDisplayFormat, kEnumEditFormat),
    mNames(Names)
{
}

int TMorvexEnumValueConverter::IndexOfValue(float Value) const
{
  const int Last = mNames.Size() - 1;
  // The end entries get half the width of the inner ones. With three names, values below 0.25 give
  // 0, those from 0.25 up to 0.75 give 1, and the rest give 2.
  const int Index = (int)SRound((float)Last * Value);
  // The limits keep the list access in ValueToText valid for values outside 0 to 1.
  if (Index < 0)
  {
    return 0;
  }
  if (Index > Last)
  {
    return Last;
  }
  return Index;
}

float TMorvexEnumValueConverter::ValueToDisplay(float Value) const
{
  return (float)IndexOfValue(Value);
}

float TMorvexEnumValueConverter::DisplayToValue(float DisplayValue) const
{
  return SClampToUnit(DisplayValue / (float)(mNames.Size() - 1));
}

TString TMorvexEnumValueConverter::ValueToText(float Value) const
{
  return mPrefix + mNames[IndexOfValue(Value)];
}

bool TMorvexEnumValueConverter::TextToValue(const TString& Text, float& Value) const
{
  // An empty text begins every name and would otherwise select the first entry.
  if (Text.IsEmpty())
  {
    return false;
  }

  // A name that begins with the text matches; one that equals it is taken
  // first, so that every displayed name reads back as itself ("Stop" is not
  // taken for "Stop / Start").
  int Match = -1;
  for (int i = 0; i < mNames.Size(); ++i)
  {
    TString Name(mNames[i]);
    Name.RemoveFirst(mPrefix);
    if (Name.StartsWithIgnoreCase(Text))
    {
      // Equal length after a matching start means the whole name matches, ignoring case, so the
      // search can end.
      if (Name.Size() == Text.Size())
      {
        Match = i;
        break;
      }
      if (Match == -1)
      {
        Match = i;
      }
    }
  }

  if (Match == -1)
  {
    return false;
  }

  // The inverse of IndexOfValue: entry 1 of three gives 0.5, which maps back to 1.
  Value = (float)Match / (float)(mNames.Size() - 1);
  return true;
}

// =================================================================================================
// TMorvexPowerOfTwoValueConverter

float TMorvexPowerOfTwoValueConverter::SLog2(float Value)
{
  // Needs a positive value. The constructor passes both range ends through here, so they must be
  // positive as well.
  return std::log(Value) / kLn2;
}

TMorvexPowerOfTwoValueConverter::TMorvexPowerOfTwoValueConverter(float RangeMin,
  float RangeMax, const TString& Unit, const TString& Prefix, const TString& DisplayFormat,
  const TString& EditFormat)
  : TMorvexValueConverter(RangeMin, RangeMax, Unit, Prefix, DisplayFormat, EditFormat),
    mLog2Min(SLog2(RangeMin)),
    mLog2Max(SLog2(RangeMax))
{
}

float TMorvexPowerOfTwoValueConverter::ValueToDisplay(float Value, bool Quantized) const
{
  // Interpolates the exponent, not the value: over 1 to 64 the exponents run from 0 to 6, so 0.5
  // gives 3 and displays 8.
  float Exponent = mLog2Min + (mLog2Max - mLog2Min) * Value;
  if (Quantized)
  {
    Exponent = SRound(Exponent);
  }
  // Over 3 to 48 the top exponent, about 5.58, rounds to 6 and gives 64, which the clamp lowers to
  // 48. A quantised result at an end of the range therefore need not be a power of two.
  return ClampToRange(std::pow(2.0f, Exponent));
}

float TMorvexPowerOfTwoValueConverter::DisplayToValue(float DisplayValue) const
{
  float Exponent = SLog2(DisplayValue);
  if (IsQuantized())
  {
    // Rounding the exponent puts the border between 4 and 8 near 5.66, not at 6: 5 goes to 4, and
    // 6 goes to 8.
    Exponent = SRound(Exponent);
  }
  return SClampToUnit((Exponent - mLog2Min) / (mLog2Max - mLog2Min));
}

TString TMorvexPowerOfTwoValueConverter::ValueToText(float Value) const
{
  return mPrefix + ToString(ValueToDisplay(Value),
    TString(IsQuantized() ? kQuantizedFormat : kPowerOfTwoFormat));
}

// =================================================================================================
// TMorvexBeatTimeValueConverter

TMorvexBeatTimeValueConverter::TMorvexBeatTimeValueConverter(float RangeMin, float RangeMax,
  const TString& Unit, const TString& Prefix, const TString& DisplayFormat,
  const TString& EditFormat)
  : TMorvexPowerOfTwoValueConverter(RangeMin, RangeMax, Unit, Prefix, DisplayFormat, EditFormat)
{
}

TString TMorvexBeatTimeValueConverter::ValueToText(float Value) const
{
  const float Division = ValueToDisplay(Value);
  const bool Quantized = IsQuantized();
  const TString Format(Quantized ? kQuantizedFormat : kPowerOfTwoFormat);

  // Divisions above 4 are shorter than one beat and read as fractions, such as "1 / 16th".
  if (Division > 4.0f)
  {
    TString Text = TString("1 / ") + ToString(Division, Format);
    if (Quantized)
    {
      const int Number = (int)Division;
      const char* pSuffix = "th";
      // Tested before the last digit, since 12 or 112 would otherwise get "nd"; 32 does get it.
      if (Number % 100 >= 10 && Number % 100 <= 19)
      {
        pSuffix = "th";
      }
      else if (Number % 10 == 2)
      {
        pSuffix = "nd";
      }
      else if (Number % 10 == 3)
      {
        pSuffix = "rd";
      }
      else if (Number % 10 == 1)
      {
        pSuffix = "st";
      }
      Text += TString(pSuffix);
    }
    return Text;
  }

  // A division of 4 is one beat, 1 is four beats and 0.5 is eight.
  const float Beats = 4.0f / Division;
  return ToString(Beats, Format) + TString((Beats == 1.0f) ? " beat" : " beats");
}

bool TMorvexBeatTimeValueConverter::TextToValue(const TString& Text, float& Value) const
{
  if (Text.ContainsIgnoreCase("beat"))
  {
    TString Number(Text);
    // The plural goes first: removing "beat" from "2 beats" would leave a stray "s" behind.
    Number.RemoveFirst("beats");
    Number.RemoveFirst("beat");
    Number.RemoveFirst(mPrefix);

    float Beats = 0.0f;
    // Written as a negated comparison so that NaN is refused along with zero and negative counts,
    // before the division below.
    if (!StringToValue(Beats, Number, mEditFormat) || !(Beats > 0.0f))
    {
      return false;
    }

    Value = DisplayToValue(ClampToRange(4.0f / Beats));
    return true;
  }

  if (Text.Contains("/"))
  {
    // Only the piece after the slash sets the division; a second slash makes three pieces and is
    // refused.
    const TList<TString> Pieces = Text.SplitAt(u'/');
    if (Pieces.Size() != 2)
    {
      return false;
    }

    float Division = 0.0f;
    if (!StringToValue(Division, Pieces[1], mEditFormat))
    {
      return false;
    }

    Value = DisplayToValue(ClampToRange(Division));
    return true;
  }

  // A bare number is taken as the division, so "8" means an eighth.
  return LinearTextToValue(Text, Value);
}

// =================================================================================================
// TMorvexFrequencyValueConverter

TMorvexFrequencyValueConverter::TMorvexFrequencyValueConverter(float RangeMin, float RangeMax,
  const TString& Unit, const TString& Prefix, const TString& DisplayFormat,
  const TString& EditFormat)
  : TMorvexValueConverter(RangeMin, RangeMax, Unit, Prefix, DisplayFormat, EditFormat)
{
}

float TMorvexFrequencyValueConverter::ValueToDisplay(float Value) const
{
  // The curve is (100^Value - 1) / 99, which is 0 at 0 and 1 at 1. At 0.5 it is 9 / 99, so a range
  // of 20 to 20000 displays about 1836.
  const double Curve = (Value > 0.0f) ? (std::pow(10.0, 2.0 * (double)Value) - 1.0) / 99.0 : 0.0;
  return (float)((double)mRangeMin + (double)(mRangeMax - mRangeMin) * Curve);
}

float TMorvexFrequencyValueConverter::DisplayToValue(float DisplayValue) const
{
  const double Position =
    ((double)DisplayValue - (double)mRangeMin) / (double)(mRangeMax - mRangeMin);
  // Undoes the curve: position 1/11 gives 0.5 * log10(10) = 0.5. Positions at or below the minimum
  // return 0, so the logarithm's argument stays above 1.
  return (Position > 0.0) ? (float)(0.5 * std::log10(99.0 * Position + 1.0)) : 0.0f;
}

// =================================================================================================
// TMorvexPanningValueConverter

TMorvexPanningValueConverter::TMorvexPanningValueConverter()
  : TMorvexValueConverter(-100.0f, 100.0f, TString(), TString(), "%.01f", "%f")
{
}

TString TMorvexPanningValueConverter::ValueToText(float Value) const
{
  if (Value > 0.5f)
  {
    // The text counts to 50 per side while the display value counts to 100: 0.75 reads "25 R" but
    // displays as 50. Adding 0.5 before the cast rounds to the nearest whole number.
    return ToString((int)((Value - 0.5f) * 100.0f + 0.5f), TString("%d")) + TString(" R");
  }
  if (Value < 0.5f)
  {
    return ToString((int)((0.5f - Value) * 100.0f + 0.5f), TString("%d")) + TString(" L");
  }
  return TString("Center");
}

bool TMorvexPanningValueConverter::TextToValue(const TString& Text, float& Value) const
{
  float Result = 0.5f;

  TString Stripped(Text);
  Stripped.Strip();

  // This test must precede the one for side letters, because "Center" contains an "r". Zero is the
  // only number accepted without a side.
  if (Text.ContainsIgnoreCase("Center") || Stripped == TString("0"))
  {
    Result = 0.5f;
  }
  else if (Text.ContainsIgnoreCase("r") || Text.ContainsIgnoreCase("l"))
  {
    int Amount = 0;
    if (!StringToValue(Amount, Text, TString("%d")))
    {
      return false;
    }

    const bool Right = Text.ContainsIgnoreCase("r");
    Result = Right ? 0.5f + (float)Amount / 100.0f : 0.5f - (float)Amount / 100.0f;
  }
  else
  {
    return false;
  }

  // Amounts above 50 end up hard to one side: "80 R" gives 1.3 and is limited to 1.
  Value = SClampToUnit(Result);
  return true;
}

// =================================================================================================
// TMorvexLofiBitDepthConverter

TMorvexLofiBitDepthConverter::TMorvexLofiBitDepthConverter(float RangeMin, float RangeMax,
  const TString& Unit, const TString& Prefix, const TString& DisplayFormat,
  const TString& EditFormat)
  : TMorvexValueConverter(RangeMin, RangeMax, Unit, Prefix, DisplayFormat, EditFormat)
{
}

TString TMorvexLofiBitDepthConverter::ValueToText(float Value) const
{
  // Compares the display value, so quantisation counts: over 1 to 16, a quantised 0.98 gives 15.7,
  // rounds to 16 and reads "Original".
  if (ValueToDisplay(Value) < mRangeMax)
  {
    return LinearValueToText(Value);
  }
  return TString("Original");
}

bool TMorvexLofiBitDepthConverter::TextToValue(const TString& Text, float& Value) const
{
  if (Text.ContainsIgnoreCase("Original"))
  {
    Value = 1.0f;
    return true;
  }
  return LinearTextToValue(Text, Value);
}
