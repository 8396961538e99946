/*
 * Converts colours between integer RGB, floating-point HSV and "r,g,b" text, and scales them.
 * Multiplication and division work directly on the integer channels in fixed point, while
 * AdjustBrightness goes through THsvColor and back, using the fast logarithm and power. Both
 * conversions divide the hue circle into six sectors that start at red.
 */
#include "Framework/CoreTypes/Source/Color.h"

#include "Framework/CoreTypes/Source/ValueToString.h"

#include <cmath>
#include <cstdint>
#include <cstring>

namespace {

int SClampChannel(int Value)
{
  return (Value < 0) ? 0 : ((Value > 255) ? 255 : Value);
}

// not-a-number counts as 0, so the sector arithmetic below stays defined
float SClampUnit(float Value)
{
  return (Value > 0.0f) ? ((Value > 1.0f) ? 1.0f : Value) : 0.0f;
}

// 8-bit fixed-point scaling shared by multiplication and division
TColor SScaled(const TColor& Color, float Factor)
{
  float Scale = Factor * 255.0f;

  // keep the integer conversion defined for absurd factors; every channel
  // saturates long before these bounds
  if (!(Scale > -16777216.0f))
  {
    // The negated test also sends not-a-number here: k is then negative and every positive channel
    // becomes 0.
    Scale = -16777216.0f;
  }
  else if (Scale > 16777216.0f)
  {
    Scale = 16777216.0f;
  }

  // The fraction is cut off, and later 8 bits are shifted out: a factor of 0.5 gives k = 127, and
  // channel 200 becomes 25400 >> 8 = 99.
  const int64_t k = (int64_t)Scale;

  auto ScaleChannel = [k](int Channel) -> int
  {
    const int64_t Product = (int64_t)Channel * k;
    if (Product < 0)
    {
      return 0;
    }

    const int64_t Shifted = Product >> 8;
    return (Shifted > 255) ? 255 : (int)Shifted;
  };

  return TColor(ScaleChannel(Color.Red()), ScaleChannel(Color.Green()),
    ScaleChannel(Color.Blue()));
}

// Fast base-2 logarithm and power (fastlog2 / fastpow2). AdjustBrightness is
// defined through these approximations, so stored looks depend on them.
float SFastLog2(float x)
{
  uint32_t Bits;
  std::memcpy(&Bits, &x, sizeof(Bits));

  const uint32_t MantissaBits = (Bits & 0x007FFFFFu) | 0x3F000000u;
  float m;
  std::memcpy(&m, &MantissaBits, sizeof(m));

  // Read as an integer, the bits are the biased exponent followed by the mantissa, so y is a rough
  // logarithm plus 127: x = 1 gives y = 127, and the terms with m = 0.5 bring it to about 0.
  const float y = (float)Bits * 1.1920928955078125e-7f; // 2^-23
  return y - 124.22552f - 1.4980303f * m - 1.72588f / (m + 0.35208872f);
}

float SFastPow2(float p)
{
  const float Offset = (p < 0.0f) ? 1.0f : 0.0f;

  float Clipped = (p < -126.0f) ? -126.0f : p;
  // beyond this the bit pattern is already infinity; keeps the conversion defined
  if (!(Clipped < 128.0f))
  {
    Clipped = 128.0f;
  }

  // Truncation goes toward zero, so Offset lifts the remainder of a negative power: -2.25 gives w
  // = -2 and z = 0.75.
  const int w = (int)Clipped;
  const float z = Clipped - (float)w + Offset;

  const uint32_t Bits = (uint32_t)((float)(1 << 23) *
    (Clipped + 121.274055f + 27.728024f / (4.8425255f - z) - 1.4901291f * z));

  float Result;
  std::memcpy(&Result, &Bits, sizeof(Result));
  return Result;
}

int SRoundedChannel(float Value)
{
  return (int)std::lround(255.0f * Value);
}

} // namespace

// -------------------------------------------------------------------------------------------------

TColor::TColor(const THsvColor& HsvColor)
{
  float Hue = SClampUnit(HsvColor.Hue());
  float Saturation = HsvColor.Saturation();
  float Value = HsvColor.Value();

  if (Saturation > 1.0f)
  {
    Saturation = 1.0f;
    Value = SClampUnit(Value);
  }
  else if (Saturation < 0.0f)
  {
    if (Value > 1.0f)
    {
      mRed = mGreen = mBlue = 255;
      return;
    }
    else if (Value < 0.0f)
    {
      mRed = mGreen = mBlue = 0;
      return;
    }

    Saturation = 0.0f;
  }
  else
  {
    Value = SClampUnit(Value);
  }

  float r, g, b;

  if (Saturation < 1e-8f)
  {
    r = g = b = Value;
  }
  else
  {
    // Hue 0.5 at full saturation and value gives i = 3, f = 0, p = 0 and q = 1, which is
    // 0,255,255. Hue 1 gives i = 6 and f = 0, the same colour as hue 0.
    const float c = Hue * 6.0f;
    const int i = (int)c;
    const float f = c - (float)i;
    const float p = (1.0f - Saturation) * Value;
    const float q = (1.0f - f * Saturation) * Value;
    const float t = (1.0f - Saturation * (1.0f - f)) * Value;

    switch (i)
    {
      case 1: r = q; g = Value; b = p; break;
      case 2: r = p; g = Value; b = t; break;
      case 3: r = p; g = q; b = Value; break;
      case 4: r = t; g = p; b = Value; break;
      case 5: r = Value; g = p; b = q; break;
      default: r = Value; g = t; b = p; break; // sectors 0 and 6
    }
  }

  mRed = SRoundedChannel(r);
  mGreen = SRoundedChannel(g);
  mBlue = SRoundedChannel(b);
}

TColor& TColor::Invert()
{
  mRed = 255 - mRed;
  mGreen = 255 - mGreen;
  mBlue = 255 - mBlue;
  return *this;
}

TColor TColor::operator*(float Factor) const
{
  return SScaled(*this, Factor);
}

TColor& TColor::operator*=(float Factor)
{
  *this = SScaled(*this, Factor);
  return *this;
}

TColor TColor::operator/(float Divisor) const
{
  if (Divisor == 0.0f)
  {
    return TColor(255, 255, 255);
  }

  return SScaled(*this, 1.0f / Divisor);
}

TColor& TColor::AdjustBrightness(float Factor, float Exponent)
{
  THsvColor HsvColor(*this);
  const float v = HsvColor.Value();

  // Black is passed over because zero has no logarithm; the darkest other value of a colour with
  // normal channels, 1 / 255, lies well above the limit.
  if (v > 0.0001f)
  {
    // Apart from the approximation the result is v * Factor^(Exponent - 1): v = 0.25 with Factor 2
    // and Exponent 2 gives w = 1 and then 1 / 2 = 0.5.
    const float w = SFastPow2(SFastLog2(v) / Exponent) * Factor;
    const float NewValue = SFastPow2(SFastLog2(w) * Exponent) / Factor;
    HsvColor.SetValue(SClampUnit(NewValue));
  }

  *this = TColor(HsvColor);
  return *this;
}

bool operator==(const TColor& First, const TColor& Second)
{
  return First.Red() == Second.Red() && First.Green() == Second.Green() &&
    First.Blue() == Second.Blue();
}

bool operator!=(const TColor& First, const TColor& Second)
{
  return !(First == Second);
}

// Different colours can rank equal: neither 255,0,0 nor 0,255,0 is less than the other, so a set
// sorted this way would keep just one of them.
bool operator<(const TColor& First, const TColor& Second)
{
  return First.Red() + First.Green() + First.Blue() <
    Second.Red() + Second.Green() + Second.Blue();
}

TString ToString(const TColor& Color)
{
  const TString Format("%d");
  const TString Separator(",");

  return ToString(Color.Red(), Format) + Separator +
    ToString(Color.Green(), Format) + Separator + ToString(Color.Blue(), Format);
}

bool StringToValue(TColor& Color, const TString& String)
{
  const TList<TString> Parts = String.SplitAt((char16_t)',');
  if (Parts.Size() != 3)
  {
    return false;
  }

  const TString Format("%d");
  // The parts are parsed into locals first, so a bad third part cannot leave the colour half
  // changed.
  int Channels[3] = { 0, 0, 0 };

  for (int i = 0; i < 3; ++i)
  {
    if (!StringToValue(Channels[i], Parts[i], Format))
    {
      return false;
    }
  }

  Color = TColor(SClampChannel(Channels[0]), SClampChannel(Channels[1]),
    SClampChannel(Channels[2]));
  return true;
}

// -------------------------------------------------------------------------------------------------

THsvColor::THsvColor(const TColor& Color)
{
  const float r = (float)Color.Red() / 255.0f;
  const float g = (float)Color.Green() / 255.0f;
  const float b = (float)Color.Blue() / 255.0f;

  const float Max = std::fmax(r, std::fmax(g, b));
  const float Min = std::fmin(r, std::fmin(g, b));
  const float Delta = Max - Min;

  mValue = Max;
  mSaturation = (Max > 0.0f) ? Delta / Max : 0.0f;

  // Grays have no hue; returning here also keeps the divisions below away from a Delta of 0.
  if (!(Delta > 0.0f))
  {
    mHue = 0.0f;
    return;
  }

  float h;
  // h counts sixths of the circle from red, with green at 2 and blue at 4. 255,0,128 gives -0.502,
  // which is -30.1 degrees, wrapped to 329.9 and stored as 0.916. On a tie red goes before green
  // and green before blue.
  if (r == Max)
  {
    h = (g - b) / Delta;
  }
  else if (g == Max)
  {
    h = (b - r) / Delta + 2.0f;
  }
  else
  {
    h = (r - g) / Delta + 4.0f;
  }

  h *= 60.0f;
  while (h < 0.0f)
  {
    h += 360.0f;
  }

  mHue = h / 360.0f;
}

THsvColor& THsvColor::Shift(float HueDegrees, float SaturationChange, float ValueChange)
{
  mHue += HueDegrees / 360.0f;

  if (!std::isfinite(mHue))
  {
    mHue = 0.0f;
  }
  else if (std::fabs(mHue) > 16.0f)
  {
    // stepping by 1 would never end where a float can no longer change by 1
    mHue = std::fmod(mHue, 1.0f);
  }

  while (mHue >= 1.0f)
  {
    mHue -= 1.0f;
  }
  while (mHue < 0.0f)
  {
    mHue += 1.0f;
  }

  mSaturation = SClampUnit(mSaturation + SaturationChange);
  mValue = SClampUnit(mValue + ValueChange);
  return *this;
}
