/*
 * Builds the distortion's parameters on top of the common ones and draws musically related random
 * settings for them. The constructor first enters each parameter at its host index, then fills the
 * remaining slots, then lists the parameters on the device. Random edits go through the
 * parameters' own setters, so observers hear each change.
 */
#include "Plugin/Engine/Source/MorvexDistortionDevice.h"

namespace
{
  // The order must match TType, since RandomizeParameters compares the choice's index with those
  // constants.
  TList<TString> STypeNames()
  {
    TList<TString> Names;
    Names.Append(TString("Razor"));
    Names.Append(TString("Shape"));
    Names.Append(TString("Fold"));
    Names.Append(TString("Shift"));
    return Names;
  }
}

TMorvexDistortionDevice::TMorvexDistortionDevice(const TString& Name,
  TMorvexDeviceDocument* pDocument)
  : TMorvexDevice(Name, pDocument, kDeviceIndex, kFirstHostIndex)
{
  const int k = kFirstHostIndex;
  const int Plain = TMorvexDeviceParameter::kKnobStylePlain;
  const int Centered = TMorvexDeviceParameter::kKnobStyleCentered;

  mpType = new TMorvexDeviceParameter(pDocument, "Type", Plain, 0.0f);
  EnterParameter(k + kTypeOffset, mpType, new TMorvexEnumValueConverter(STypeNames()));

  mpDrive = new TMorvexDeviceParameter(pDocument, "Drive", Plain, 0.2f);
  EnterParameter(k + kDriveOffset, mpDrive, nullptr);

  // The default 0.5 is the neutral middle: the audio half's mTone * 16 - 8 is 0 there.
  mpTone = new TMorvexDeviceParameter(pDocument, "Tone", Centered, 0.5f);
  EnterParameter(k + kToneOffset, mpTone,
    new TMorvexValueConverter(-100.0f, 100.0f, "%", TString(), "%.01f", "%f"));

  mpWetOut = new TMorvexDeviceParameter(pDocument, "Wet", Plain, 0.75f);
  EnterParameter(k + kWetOffset, mpWetOut, nullptr);

  mpDryOut = new TMorvexDeviceParameter(pDocument, "Dry", Plain, 0.0f);
  EnterParameter(k + kDryOffset, mpDryOut, nullptr);

  // The own parameters take 137 to 141, so the placeholders fill 142 to 149.
  AddUnusedParameters(k + kFirstUnusedOffset, k + kNumberOfEffectHostSlots - 1);

  AddParameter(mpType, "mpType");
  AddParameter(mpDrive, "mpDrive");
  AddParameter(mpTone, "mpTone");
  AddParameter(mpWetOut, "mpWetOut");
  AddParameter(mpDryOut, "mpDryOut");

  UpdateXmlElementName();
}

void TMorvexDistortionDevice::RandomizeParameters()
{
  // Drawn first because the drive range below depends on the resulting type.
  mpType->RandomizeValue(0.0f, 1.0f);

  // Shape and Fold take more drive than Razor and Shift.
  const int Type = (int)mpType->DisplayValue();
  if (Type == kTypeShape || Type == kTypeFold)
  {
    mpDrive->RandomizeValue(0.2f, 0.8f);
  }
  else
  {
    mpDrive->RandomizeValue(0.1f, 0.6f);
  }

  mpTone->RandomizeDisplayValue(-50.0f, 50.0f);
  mpWetOut->RandomizeValue(0.4f, 0.8f);
  // Derived from the wet level just drawn, so it must come last: Wet 0.4 gives Dry 0.36, Wet 0.8
  // gives 0.12.
  mpDryOut->SetValue((1.0f - mpWetOut->Value()) * 0.6f);
}
