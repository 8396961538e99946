#pragma once

#include "Framework/CoreTypes/Source/String.h"

class THsvColor;

// An integer red/green/blue colour, channels normally 0..255, no alpha.
class TColor
{
public:
  TColor() : mRed(0), mGreen(0), mBlue(0) { }
  TColor(int Red, int Green, int Blue) : mRed(Red), mGreen(Green), mBlue(Blue) { }
  TColor(const THsvColor& HsvColor);

  int Red() const { return mRed; }
  int Green() const { return mGreen; }
  int Blue() const { return mBlue; }

  void SetRed(int Red) { mRed = Red; }
  void SetGreen(int Green) { mGreen = Green; }
  void SetBlue(int Blue) { mBlue = Blue; }

  // Each channel becomes 255 minus itself.
  TColor& Invert();

  // Scales with 8-bit fixed-point arithmetic: a factor of 1.0 maps 255 to
  // 254, which stored skins rely on. Results are clamped to 0..255.
  TColor operator*(float Factor) const;
  TColor& operator*=(float Factor);
  // A divisor of exactly 0 gives white.
  TColor operator/(float Divisor) const;

  // Changes the HSV value (brightness) of the colour: the value is raised to
  // 1/Exponent, scaled by Factor and brought back through the exponent.
  TColor& AdjustBrightness(float Factor, float Exponent);

private:
  int mRed;
  int mGreen;
  int mBlue;
};

bool operator==(const TColor& First, const TColor& Second);
bool operator!=(const TColor& First, const TColor& Second);
// compares the channel sums
bool operator<(const TColor& First, const TColor& Second);

// "r,g,b" with decimal channels and no spaces, e.g. "255,255,255".
TString ToString(const TColor& Color);
// Parses "r,g,b"; channels are clamped to 0..255. Fails and leaves the colour
// unchanged unless the text holds exactly three integers.
bool StringToValue(TColor& Color, const TString& String);

// Hue, saturation and value in 0..1; hue 0..1 covers the full colour circle.
class THsvColor
{
public:
  THsvColor() : mHue(0.0f), mSaturation(0.0f), mValue(0.0f) { }
  THsvColor(float Hue, float Saturation, float Value)
    : mHue(Hue), mSaturation(Saturation), mValue(Value) { }
  THsvColor(const TColor& Color);

  float Hue() const { return mHue; }
  float Saturation() const { return mSaturation; }
  float Value() const { return mValue; }

  void SetHue(float Hue) { mHue = Hue; }
  void SetSaturation(float Saturation) { mSaturation = Saturation; }
  void SetValue(float Value) { mValue = Value; }

  // Rotates the hue by HueDegrees (wrapped into 0..1) and adds the changes
  // to saturation and value (clamped to 0..1).
  THsvColor& Shift(float HueDegrees, float SaturationChange, float ValueChange);

private:
  float mHue;
  float mSaturation;
  float mValue;
};
