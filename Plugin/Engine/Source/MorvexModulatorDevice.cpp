/*
 * Builds the ring modulator's parameters and draws their random values. The constructor makes a
 * converter where a parameter has a display unit, uses it to turn the default into the stored
 * value, enters the parameter at its offset and, once the unused slots are filled as well,
 * registers it by name. The audio half takes the frequency and FM time converters from here but
 * has its own formulas for FM depth and spread, so those ranges must agree on both sides.
 */
#include "Plugin/Engine/Source/MorvexModulatorDevice.h"

TMorvexModulatorDevice::TMorvexModulatorDevice(const TString& Name,
  TMorvexDeviceDocument* pDocument)
  : TMorvexDevice(Name, pDocument, kDeviceIndex, kFirstHostIndex)
{
  const int k = kFirstHostIndex;
  const int Plain = TMorvexDeviceParameter::kKnobStylePlain;
  const int Centered = TMorvexDeviceParameter::kKnobStyleCentered;

  const TPtr<TMorvexValueConverter> pFrequencyConverter(
    new TMorvexFrequencyValueConverter(1.0f, 5000.0f, "Hz", TString(), "%.00f", "%f"));
  mpFrequency = new TMorvexDeviceParameter(pDocument, "Frequency", Plain,
    pFrequencyConverter->DisplayToValue(440.0f));
  EnterParameter(k + kFrequencyOffset, mpFrequency, pFrequencyConverter);

  mpAmount = new TMorvexDeviceParameter(pDocument, "Depth", Plain, 1.0f);
  EnterParameter(k + kDepthOffset, mpAmount, nullptr);

  mpOscVolume = new TMorvexDeviceParameter(pDocument, "Osc Vol", Plain, 0.0f);
  EnterParameter(k + kOscVolumeOffset, mpOscVolume, nullptr);

  // The audio half computes (value - 0.5) * 2 * 5000, so 0 Hz has to sit at 0.5 and the ends must
  // stay at 5000 Hz either way.
  const TPtr<TMorvexValueConverter> pFMDepthConverter(
    new TMorvexValueConverter(-5000.0f, 5000.0f, "Hz", TString(), "%.0f", "%f"));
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

  // The angle is the one between the channels: at 180 degrees the audio half shifts each of them
  // by 90, in opposite directions.
  const TPtr<TMorvexValueConverter> pSpreadConverter(
    new TMorvexValueConverter(-180.0f, 180.0f, u"\u00B0", TString(), "%.01f", "%f"));
  mpSpread = new TMorvexDeviceParameter(pDocument, "Spread", Centered,
    pSpreadConverter->DisplayToValue(0.0f));
  EnterParameter(k + kSpreadOffset, mpSpread, pSpreadConverter);

  AddUnusedParameters(k + kFirstUnusedOffset, k + kNumberOfEffectHostSlots - 1);

  AddParameter(mpFrequency, "mpFrequency");
  AddParameter(mpAmount, "mpAmount");
  AddParameter(mpOscVolume, "mpOscVolume");
  AddParameter(mpFMAmount, "mpFMAmount");
  AddParameter(mpFMAttack, "mpFMAttack");
  AddParameter(mpFMRelease, "mpFMRelease");
  AddParameter(mpSpread, "mpSpread");

  UpdateXmlElementName();
}

void TMorvexModulatorDevice::RandomizeParameters()
{
  mpFrequency->RandomizeDisplayValue(1.0f, 2000.0f);
  mpAmount->RandomizeValue(0.5f, 1.0f);
  // Always silent, but the draw is still taken.
  mpOscVolume->RandomizeValue(0.0f, 0.0f);
  // By the audio half's formula 0.25 to 0.75 is -2500 to 2500 Hz, half the range either way.
  mpFMAmount->RandomizeValue(0.25f, 0.75f);
  mpFMAttack->RandomizeValue(0.0f, 0.25f);
  mpFMRelease->RandomizeValue(0.125f, 0.5f);
  mpSpread->RandomizeDisplayValue(-50.0f, 50.0f);
}
