/*
 * Sets up the parameters of the sample-rate and bit-depth reducer, giving each a converter, a
 * default and a host index, and keeps the bit depth's quantisation matched to the type. A write to
 * the type goes from the mode parameter through its parent to UpdateBitDepthQuantization; a scene
 * change reaches the same method through OnSceneChanged. The flag sits on the bit depth's
 * converter, so a change of type writes nothing to the bit depth parameter.
 */
#include "Plugin/Engine/Source/MorvexLofiDevice.h"

#include "Plugin/Engine/Source/RandomState.h"

namespace
{
  TList<TString> STypeNames()
  {
    // Listed in TType order, because kTypeSigned and kTypeUnsigned serve as the display values of
    // this list.
    TList<TString> Names;
    Names.Append(TString("Signed"));
    Names.Append(TString("Unsigned"));
    return Names;
  }
}

TMorvexLofiDevice::TMorvexLofiDevice(const TString& Name, TMorvexDeviceDocument* pDocument)
  : TMorvexDevice(Name, pDocument, kDeviceIndex, kFirstHostIndex)
{
  const int k = kFirstHostIndex;
  const int Plain = TMorvexDeviceParameter::kKnobStylePlain;
  const int Centered = TMorvexDeviceParameter::kKnobStyleCentered;

  const TPtr<TMorvexValueConverter> pFrequencyConverter(
    new TMorvexFrequencyValueConverter(1.0f, 22050.0f, "Hz", TString(), "%.00f", "%f"));
  mpFrequency = new TMorvexDeviceParameter(pDocument, "Frequency", Plain,
    pFrequencyConverter->DisplayToValue(11025.0f));
  EnterParameter(k + kFrequencyOffset, mpFrequency, pFrequencyConverter);

  // Not quantised yet: the default is taken as a fraction of the range.
  mpBitDepthConverter =
    new TMorvexLofiBitDepthConverter(1.0f, 13.0f, "Bit", TString(), "%.02f", "%f");
  mpBitDepth = new TMorvexDeviceParameter(pDocument, "Bit Depth", Plain,
    mpBitDepthConverter->DisplayToValue(8.0f));
  EnterParameter(k + kBitDepthOffset, mpBitDepth, mpBitDepthConverter);

  const TPtr<TMorvexValueConverter> pTypeConverter(new TMorvexEnumValueConverter(STypeNames()));
  // mpBitDepthConverter has to exist before a write to the type reaches the device, as
  // UpdateBitDepthQuantization uses it unchecked.
  mpType = new TMorvexLofiModeParameter(pDocument, "Type", Plain,
    pTypeConverter->DisplayToValue((float)kTypeSigned));
  EnterParameter(k + kTypeOffset, mpType, pTypeConverter);

  // The audio half does not use this converter: it turns the raw value v into (v - 0.5) * 20000
  // Hz, so 0.75 gives +5000. A change of range here needs the same change to its kFMRange.
  const TPtr<TMorvexValueConverter> pFMDepthConverter(
    new TMorvexValueConverter(-10000.0f, 10000.0f, "Hz", TString(), "%.0f", "%f"));
  mpFMAmount = new TMorvexDeviceParameter(pDocument, "FM Depth", Centered,
    pFMDepthConverter->DisplayToValue(0.0f));
  EnterParameter(k + kFMDepthOffset, mpFMAmount, pFMDepthConverter);

  // Attack and release share one converter.
  const TPtr<TMorvexValueConverter> pFMTimeConverter(
    new TMorvexValueConverter(0.5f, 250.0f, "ms", TString(), "%.02f", "%f"));
  mpFMAttack = new TMorvexDeviceParameter(pDocument, "FM Attack", Plain,
    pFMTimeConverter->DisplayToValue(2.5f));
  EnterParameter(k + kFMAttackOffset, mpFMAttack, pFMTimeConverter);

  mpFMRelease = new TMorvexDeviceParameter(pDocument, "FM Release", Plain,
    pFMTimeConverter->DisplayToValue(25.0f));
  EnterParameter(k + kFMReleaseOffset, mpFMRelease, pFMTimeConverter);

  AddUnusedParameters(k + kFirstUnusedOffset, k + kNumberOfEffectHostSlots - 1);

  AddParameter(mpFrequency, "mpFrequency");
  AddParameter(mpBitDepth, "mpBitDepth");
  AddParameter(mpType, "mpType");
  AddParameter(mpFMAmount, "mpFMAmount");
  AddParameter(mpFMAttack, "mpFMAttack");
  AddParameter(mpFMRelease, "mpFMRelease");

  UpdateXmlElementName();
}

void TMorvexLofiDevice::UpdateBitDepthQuantization()
{
  // Signed keeps fractional depths, as the audio half then rounds the step count, not the bits:
  // 7.5 bits give 2^7.5 / 2 = 90.5, rounded to 91 steps.
  mpBitDepthConverter->SetQuantized((int)mpType->DisplayValue() == kTypeUnsigned);
}

void TMorvexLofiDevice::RandomizeParameters()
{
  // Signed or Unsigned with even chance; the type's write also sets the bit
  // depth's quantisation before the bit depth is drawn.
  mpType->SetDisplayValue((float)gNextRandomInteger(1));
  mpBitDepth->RandomizeDisplayValue(3.0f, 10.0f);
  mpFrequency->RandomizeDisplayValue(50.0f, 15000.0f);
  // From here on the limits are raw values, not display units; the audio half reads 0.25 to 0.75
  // as -5000 to +5000 Hz.
  mpFMAmount->RandomizeValue(0.25f, 0.75f);
  mpFMAttack->RandomizeValue(0.0f, 0.25f);
  mpFMRelease->RandomizeValue(0.125f, 0.5f);
}

void TMorvexLofiDevice::OnSceneChanged()
{
  UpdateBitDepthQuantization();
}

void TMorvexLofiModeParameter::WriteValue(float Value)
{
  // Stored first, because the update reads the type back from mpType. Without a Lofi device as
  // parent the value is still written, but no quantisation changes.
  TMorvexDeviceParameter::WriteValue(Value);
  if (TMorvexLofiDevice* pDevice = dynamic_cast<TMorvexLofiDevice*>(Parent()))
  {
    pDevice->UpdateBitDepthQuantization();
  }
}
