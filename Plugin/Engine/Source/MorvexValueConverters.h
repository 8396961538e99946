#pragma once

#include "Framework/CoreTypes/Source/List.h"
#include "Framework/CoreTypes/Source/ReferenceCountable.h"
#include "Framework/CoreTypes/Source/String.h"

#include <atomic>
#include <cstdint>
#include <cstring>

// Turns a parameter's normalised value (0 to 1) into display units and text
// and back. One object may be shared by several parameters and by a DSP
// device, which calls ValueToDisplay on the audio thread: apart from the
// quantise flag nothing changes after construction, and the display
// conversions allocate nothing.
//
// The base class maps linearly between the normalised value and the range.
class TMorvexValueConverter : public TReferenceCountable
{
public:
  TMorvexValueConverter(float RangeMin, float RangeMax, const TString& Unit,
    const TString& Prefix, const TString& DisplayFormat, const TString& EditFormat);
  ~TMorvexValueConverter() override;

  TMorvexValueConverter(const TMorvexValueConverter&) = delete;
  TMorvexValueConverter& operator=(const TMorvexValueConverter&) = delete;

  // Normalised value to the text shown by the editor and the host.
  virtual TString ValueToText(float Value) const;
  // Typed text to a normalised value. False for text that does not parse;
  // Value is then left alone.
  virtual bool TextToValue(const TString& Text, float& Value) const;
  // Normalised value to display units and back.
  virtual float ValueToDisplay(float Value) const;
  virtual float DisplayToValue(float DisplayValue) const;
  // The same with the quantisation given instead of the flag: a DSP device
  // takes it from the scene it plays, which the flag (set by the models on
  // their own thread) follows only some time later.
  virtual float ValueToDisplay(float Value, bool Quantized) const;

  // Quantised converters work with whole numbers (or whole powers of two).
  // Written by the device models, read by the DSP devices.
  bool IsQuantized() const { return mQuantized.load(std::memory_order_relaxed); }
  void SetQuantized(bool Quantized) { mQuantized.store(Quantized, std::memory_order_relaxed); }

  float RangeMin() const { return mRangeMin; }
  float RangeMax() const { return mRangeMax; }
  // The host's parameter label; never part of the display text.
  const TString& Unit() const { return mUnit; }
  const TString& Prefix() const { return mPrefix; }
  const TString& DisplayFormat() const { return mDisplayFormat; }
  const TString& EditFormat() const { return mEditFormat; }

  // Nearest integer, halves away from zero.
  static float SRound(float Value);

protected:
  float ClampToRange(float DisplayValue) const;
  static float SClampToUnit(float Value);

  // The linear text and parse, shared by the subclasses that fall back on
  // them.
  TString LinearValueToText(float Value) const;
  bool LinearTextToValue(const TString& Text, float& Value) const;

  const float mRangeMin;
  const float mRangeMax;
  const TString mDisplayFormat;
  const TString mEditFormat;
  const TString mUnit;
  const TString mPrefix;

private:
  std::atomic<bool> mQuantized;
};

// A choice between named entries; the display value is the entry's index.
class TMorvexEnumValueConverter : public TMorvexValueConverter
{
public:
  // Needs two names or more.
  TMorvexEnumValueConverter(const TList<TString>& Names, const TString& Unit = TString(),
    const TString& Prefix = TString());

  const TList<TString>& Names() const { return mNames; }

  TString ValueToText(float Value) const override;
  // The first name that begins with the text, ignoring case; a name equal
  // to the text wins over an earlier one that only begins with it.
  bool TextToValue(const TString& Text, float& Value) const override;
  float ValueToDisplay(float Value) const override;
  float ValueToDisplay(float Value, bool Quantized) const override { return ValueToDisplay(Value); }
  float DisplayToValue(float DisplayValue) const override;

private:
  int IndexOfValue(float Value) const;

  const TList<TString> mNames;
};

// Display values spread over the range on a base-2 logarithmic scale;
// quantised ones are whole powers of two.
class TMorvexPowerOfTwoValueConverter : public TMorvexValueConverter
{
public:
  TMorvexPowerOfTwoValueConverter(float RangeMin, float RangeMax, const TString& Unit,
    const TString& Prefix, const TString& DisplayFormat, const TString& EditFormat);

  using TMorvexValueConverter::ValueToDisplay;

  TString ValueToText(float Value) const override;
  float ValueToDisplay(float Value, bool Quantized) const override;
  float DisplayToValue(float DisplayValue) const override;

protected:
  static float SLog2(float Value);

  const float mLog2Min;
  const float mLog2Max;
};

// A note division (4 a quarter note, 16 a sixteenth), shown as "1 / 16th"
// or, for a quarter note and longer, as a number of beats.
class TMorvexBeatTimeValueConverter : public TMorvexPowerOfTwoValueConverter
{
public:
  TMorvexBeatTimeValueConverter(float RangeMin, float RangeMax, const TString& Unit,
    const TString& Prefix, const TString& DisplayFormat, const TString& EditFormat);

  TString ValueToText(float Value) const override;
  bool TextToValue(const TString& Text, float& Value) const override;
};

// An audio-taper curve over the range: half of the knob covers the lowest
// tenth of the range or so.
class TMorvexFrequencyValueConverter : public TMorvexValueConverter
{
public:
  TMorvexFrequencyValueConverter(float RangeMin, float RangeMax, const TString& Unit,
    const TString& Prefix, const TString& DisplayFormat, const TString& EditFormat);

  // Neither clamped nor quantised; display values above the range give
  // values above 1.
  float ValueToDisplay(float Value) const override;
  float ValueToDisplay(float Value, bool Quantized) const override { return ValueToDisplay(Value); }
  float DisplayToValue(float DisplayValue) const override;
};

// Stereo position: "50 L" to "Center" to "50 R"; display values -100 to 100.
class TMorvexPanningValueConverter : public TMorvexValueConverter
{
public:
  TMorvexPanningValueConverter();

  TString ValueToText(float Value) const override;
  bool TextToValue(const TString& Text, float& Value) const override;
};

// The Lofi's bit depth: the top of the range means no reduction and reads
// "Original".
class TMorvexLofiBitDepthConverter : public TMorvexValueConverter
{
public:
  TMorvexLofiBitDepthConverter(float RangeMin, float RangeMax, const TString& Unit,
    const TString& Prefix, const TString& DisplayFormat, const TString& EditFormat);

  TString ValueToText(float Value) const override;
  bool TextToValue(const TString& Text, float& Value) const override;
};

// A DSP device's last conversion of one parameter: the audio thread reads
// its scene values for every sub-block, but converts one again (a pow or a
// rounding) only when its value or the quantisation changed. The answer is
// the converter's own, bit for bit.
class TMorvexDisplayValueCache
{
public:
  TMorvexDisplayValueCache() : mValueBits(0), mQuantized(false), mDisplay(0.0f), mValid(false) {}

  // ValueToDisplay(Value): the converter's own quantise flag.
  float Display(const TMorvexValueConverter* pConverter, float Value)
  {
    const bool Quantized = pConverter->IsQuantized();
    if (!Matches(Value, Quantized))
    {
      const float Display = pConverter->ValueToDisplay(Value);
      // The flag is the models' to write: a change during the conversion
      // leaves nothing behind to reuse.
      Store(Value, Quantized, Display, pConverter->IsQuantized() == Quantized);
    }
    return mDisplay;
  }

  // ValueToDisplay(Value, Quantized).
  float Display(const TMorvexValueConverter* pConverter, float Value, bool Quantized)
  {
    if (!Matches(Value, Quantized))
    {
      Store(Value, Quantized, pConverter->ValueToDisplay(Value, Quantized), true);
    }
    return mDisplay;
  }

  // The next conversion runs whatever the value.
  void Invalidate() { mValid = false; }

private:
  static uint32_t SBits(float Value)
  {
    uint32_t Bits;
    static_assert(sizeof(Bits) == sizeof(Value));
    std::memcpy(&Bits, &Value, sizeof(Bits));
    return Bits;
  }

  bool Matches(float Value, bool Quantized) const
  {
    return mValid && SBits(Value) == mValueBits && Quantized == mQuantized;
  }

  void Store(float Value, bool Quantized, float Display, bool Valid)
  {
    mValueBits = SBits(Value);
    mQuantized = Quantized;
    mDisplay = Display;
    mValid = Valid;
  }

  uint32_t mValueBits;
  bool mQuantized;
  float mDisplay;
  bool mValid;
};
