#include "Plugin/Engine/Source/MorvexRetriggerDevice.h"

TMorvexRetriggerDevice::TMorvexRetriggerDevice(const TString& Name,
  TMorvexDeviceDocument* pDocument)
  : TMorvexDevice(Name, pDocument, kDeviceIndex, kFirstHostIndex)
{
  const int k = kFirstHostIndex;
  const int Plain = TMorvexDeviceParameter::kKnobStylePlain;

  const TPtr<TMorvexValueConverter> pModeConverter(
    new TMorvexEnumValueConverter(STimeModeNames()));
  mpTimeMode = new TMorvexTimeModeParameter(pDocument, "Mode", Plain,
    pModeConverter->DisplayToValue((float)kTimeModeEven));
  EnterParameter(k + kTimeModeOffset, mpTimeMode, pModeConverter);

  // Initial and final speed share one converter.
  mpSpeedConverter =
    new TMorvexBeatTimeValueConverter(4.0f, 256.0f, TString(), TString(), "%.01f", "%f");
  mpSpeedConverter->SetQuantized(true);

  mpTimeA = new TMorvexDeviceParameter(pDocument, "Initial Speed", Plain,
    mpSpeedConverter->DisplayToValue(64.0f));
  EnterParameter(k + kInitialSpeedOffset, mpTimeA, mpSpeedConverter);

  mpTimeB = new TMorvexDeviceParameter(pDocument, "Final Speed", Plain,
    mpSpeedConverter->DisplayToValue(16.0f));
  EnterParameter(k + kFinalSpeedOffset, mpTimeB, mpSpeedConverter);

  mpTransitionConverter =
    new TMorvexBeatTimeValueConverter(1.0f, 16.0f, TString(), TString(), "%.01f", "%f");
  mpTransitionConverter->SetQuantized(true);

  mpABTime = new TMorvexDeviceParameter(pDocument, "Transition", Plain,
    mpTransitionConverter->DisplayToValue(4.0f));
  EnterParameter(k + kTransitionOffset, mpABTime, mpTransitionConverter);

  mpDecay = new TMorvexDeviceParameter(pDocument, "Decay", Plain, 0.0f);
  EnterParameter(k + kDecayOffset, mpDecay, nullptr);

  AddUnusedParameters(k + kFirstUnusedOffset, k + kNumberOfEffectHostSlots - 1);

  AddParameter(mpTimeMode, "mpTimeMode");
  AddParameter(mpTimeA, "mpTimeA");
  AddParameter(mpTimeB, "mpTimeB");
  AddParameter(mpABTime, "mpABTime");
  AddParameter(mpDecay, "mpDecay");

  UpdateXmlElementName();
}

void TMorvexRetriggerDevice::UpdateTimeMode()
{
  const bool Quantized = (int)mpTimeMode->DisplayValue() != kTimeModeFree;
  mpSpeedConverter->SetQuantized(Quantized);
  mpTransitionConverter->SetQuantized(Quantized);
}

void TMorvexRetriggerDevice::RandomizeParameters()
{
  mpTimeMode->RandomizeValue(0.0f, 1.0f);
  mpTimeA->RandomizeDisplayValue(8.0f, 128.0f);
  mpTimeB->RandomizeDisplayValue(8.0f, 128.0f);
  mpABTime->RandomizeDisplayValue(1.0f, 16.0f);
  // Short initial slices decay less.
  mpDecay->RandomizeValue(0.0f, 0.5f * mpTimeA->Value());
}

void TMorvexRetriggerDevice::OnSceneChanged()
{
  UpdateTimeMode();
}
