#include "Plugin/Engine/Source/MorvexDelayDevice.h"

TMorvexDelayDevice::TMorvexDelayDevice(const TString& Name, TMorvexDeviceDocument* pDocument)
  : TMorvexDevice(Name, pDocument, kDeviceIndex, kFirstHostIndex)
{
  const int k = kFirstHostIndex;
  const int Plain = TMorvexDeviceParameter::kKnobStylePlain;
  const int Centered = TMorvexDeviceParameter::kKnobStyleCentered;

  mpTimeConverter =
    new TMorvexBeatTimeValueConverter(4.0f, 256.0f, TString(), TString(), "%.01f", "%f");
  mpTimeConverter->SetQuantized(true);
  mpTime = new TMorvexDeviceParameter(pDocument, "Time", Plain,
    mpTimeConverter->DisplayToValue(16.0f));
  EnterParameter(k + kTimeOffset, mpTime, mpTimeConverter);

  const TPtr<TMorvexValueConverter> pModeConverter(
    new TMorvexEnumValueConverter(STimeModeNames()));
  mpTimeMode = new TMorvexTimeModeParameter(pDocument, "Mode", Plain,
    pModeConverter->DisplayToValue((float)kTimeModeEven));
  EnterParameter(k + kTimeModeOffset, mpTimeMode, pModeConverter);

  mpFeedback = new TMorvexDeviceParameter(pDocument, "Feedback", Plain, 0.5f);
  EnterParameter(k + kFeedbackOffset, mpFeedback, nullptr);

  mpSlew = new TMorvexDeviceParameter(pDocument, "Slew", Plain, 0.5f);
  EnterParameter(k + kSlewOffset, mpSlew, nullptr);

  mpSend = new TMorvexDeviceParameter(pDocument, "Send", Plain, 0.5f);
  EnterParameter(k + kSendOffset, mpSend, nullptr);

  const TPtr<TMorvexValueConverter> pSpreadConverter(
    new TMorvexValueConverter(-100.0f, 100.0f, "%", TString(), "%.01f", "%f"));
  mpSpread = new TMorvexDeviceParameter(pDocument, "Spread", Centered,
    pSpreadConverter->DisplayToValue(0.0f));
  EnterParameter(k + kSpreadOffset, mpSpread, pSpreadConverter);

  mpReturn = new TMorvexDeviceParameter(pDocument, "Return", Plain, 1.0f);
  EnterParameter(k + kReturnOffset, mpReturn, nullptr);

  AddUnusedParameters(k + kFirstUnusedOffset, k + kNumberOfEffectHostSlots - 1);

  AddParameter(mpTime, "mpTime");
  AddParameter(mpTimeMode, "mpTimeMode");
  AddParameter(mpFeedback, "mpFeedback");
  AddParameter(mpSlew, "mpSlew");
  AddParameter(mpSend, "mpSend");
  AddParameter(mpSpread, "mpSpread");
  AddParameter(mpReturn, "mpReturn");

  UpdateXmlElementName();
}

void TMorvexDelayDevice::UpdateTimeMode()
{
  mpTimeConverter->SetQuantized((int)mpTimeMode->DisplayValue() != kTimeModeFree);
}

void TMorvexDelayDevice::RandomizeParameters()
{
  mpTimeMode->RandomizeValue(0.0f, 1.0f);
  mpTime->RandomizeDisplayValue(8.0f, 64.0f);
  mpFeedback->RandomizeValue(0.5f, 0.75f);
  mpSlew->RandomizeValue(0.0f, 0.75f);
  mpSend->RandomizeValue(0.6f, 0.9f);
  // Long feedback gets a quieter return, so the echoes do not pile up.
  if (mpFeedback->Value() > 0.66f)
  {
    mpReturn->RandomizeValue(0.66f, 0.75f);
  }
  else
  {
    mpReturn->RandomizeValue(0.8f, 1.0f);
  }
  mpSpread->RandomizeDisplayValue(-50.0f, 50.0f);
}

void TMorvexDelayDevice::OnSceneChanged()
{
  UpdateTimeMode();
}
