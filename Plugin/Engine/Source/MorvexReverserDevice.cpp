#include "Plugin/Engine/Source/MorvexReverserDevice.h"

TMorvexReverserDevice::TMorvexReverserDevice(const TString& Name,
  TMorvexDeviceDocument* pDocument)
  : TMorvexDevice(Name, pDocument, kDeviceIndex, kFirstHostIndex)
{
  const int k = kFirstHostIndex;
  const int Plain = TMorvexDeviceParameter::kKnobStylePlain;

  mpTimeConverter =
    new TMorvexBeatTimeValueConverter(1.0f, 256.0f, TString(), TString(), "%.01f", "%f");
  mpTimeConverter->SetQuantized(true);

  mpTime = new TMorvexDeviceParameter(pDocument, "Time", Plain,
    mpTimeConverter->DisplayToValue(32.0f));
  EnterParameter(k + kTimeOffset, mpTime, mpTimeConverter);

  const TPtr<TMorvexValueConverter> pModeConverter(
    new TMorvexEnumValueConverter(STimeModeNames()));
  mpTimeMode = new TMorvexTimeModeParameter(pDocument, "Mode", Plain,
    pModeConverter->DisplayToValue((float)kTimeModeEven));
  EnterParameter(k + kTimeModeOffset, mpTimeMode, pModeConverter);

  mpPointA = new TMorvexDeviceParameter(pDocument, "Point A", Plain, 0.0f);
  EnterParameter(k + kPointAOffset, mpPointA, nullptr);

  mpPointB = new TMorvexDeviceParameter(pDocument, "Point B", Plain, 1.0f);
  EnterParameter(k + kPointBOffset, mpPointB, nullptr);

  AddUnusedParameters(k + kFirstUnusedOffset, k + kNumberOfEffectHostSlots - 1);

  AddParameter(mpTime, "mpTime");
  AddParameter(mpTimeMode, "mpTimeMode");
  AddParameter(mpPointA, "mpPointA");
  AddParameter(mpPointB, "mpPointB");

  UpdateXmlElementName();
}

void TMorvexReverserDevice::UpdateTimeMode()
{
  mpTimeConverter->SetQuantized((int)mpTimeMode->DisplayValue() != kTimeModeFree);
}

void TMorvexReverserDevice::RandomizeParameters()
{
  mpTimeMode->RandomizeValue(0.0f, 1.0f);
  mpTime->RandomizeDisplayValue(1.0f, 64.0f);
  mpPointA->RandomizeValue(0.0f, 0.5f);
  // The loop keeps at least a tenth of its length.
  mpPointB->RandomizeValue(mpPointA->Value() + 0.1f, 1.0f);
}

void TMorvexReverserDevice::OnSceneChanged()
{
  UpdateTimeMode();
}
