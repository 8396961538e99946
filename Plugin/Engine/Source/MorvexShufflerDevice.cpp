/*
 * Builds the slice shuffler's model: seven parameters get their defaults and converters, enter the
 * host slots counted from kFirstHostIndex, and are then registered under their member names. Min
 * Time and Max Time share one converter, whose quantisation flag follows the mode and is set again
 * on a scene change. The audio half takes three converters from here but reads the values from the
 * scene.
 */
#include "Plugin/Engine/Source/MorvexShufflerDevice.h"

#include "Plugin/Engine/Source/RandomState.h"

TMorvexShufflerDevice::TMorvexShufflerDevice(const TString& Name,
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

  // Min and max time share one converter.
  mpTimeConverter =
    new TMorvexBeatTimeValueConverter(4.0f, 256.0f, TString(), TString(), "%.01f", "%f");
  mpTimeConverter->SetQuantized(true);

  mpMinTime = new TMorvexDeviceParameter(pDocument, "Min Time", Plain,
    mpTimeConverter->DisplayToValue(16.0f));
  EnterParameter(k + kMinTimeOffset, mpMinTime, mpTimeConverter);

  mpMaxTime = new TMorvexDeviceParameter(pDocument, "Max Time", Plain,
    mpTimeConverter->DisplayToValue(4.0f));
  EnterParameter(k + kMaxTimeOffset, mpMaxTime, mpTimeConverter);

  // Without a converter the raw value is the chance itself. At 1.0 the audio half's threshold is
  // 0, so a draw above 0 chooses a new slice unless a repeat was drawn first.
  mpShuffleChance = new TMorvexDeviceParameter(pDocument, "Shuffle", Plain, 1.0f);
  EnterParameter(k + kShuffleChanceOffset, mpShuffleChance, nullptr);

  const TPtr<TMorvexValueConverter> pRangeConverter(
    new TMorvexValueConverter(1.0f, 8.0f, "beats", TString(), "%.01f", "%f"));
  // The audio half casts the displayed beats to int, so a display of 2.7 would count as 2.
  pRangeConverter->SetQuantized(true);
  mpRange = new TMorvexDeviceParameter(pDocument, "Range", Plain,
    pRangeConverter->DisplayToValue(2.0f));
  EnterParameter(k + kRangeOffset, mpRange, pRangeConverter);

  mpRepeatChance = new TMorvexDeviceParameter(pDocument, "Repeat", Plain, 0.0f);
  EnterParameter(k + kRepeatChanceOffset, mpRepeatChance, nullptr);

  mpReverseChance = new TMorvexDeviceParameter(pDocument, "Reverse", Plain, 0.0f);
  EnterParameter(k + kReverseChanceOffset, mpReverseChance, nullptr);

  AddUnusedParameters(k + kFirstUnusedOffset, k + kNumberOfEffectHostSlots - 1);

  AddParameter(mpTimeMode, "mpTimeMode");
  AddParameter(mpMinTime, "mpMinTime");
  AddParameter(mpMaxTime, "mpMaxTime");
  AddParameter(mpShuffleChance, "mpShuffleChance");
  AddParameter(mpRange, "mpRange");
  AddParameter(mpRepeatChance, "mpRepeatChance");
  AddParameter(mpReverseChance, "mpReverseChance");

  UpdateXmlElementName();
}

void TMorvexShufflerDevice::UpdateTimeMode()
{
  // Triplet and dotted stay quantised too. The audio half passes its own flag, taken from the
  // scene's mode.
  mpTimeConverter->SetQuantized((int)mpTimeMode->DisplayValue() != kTimeModeFree);
}

void TMorvexShufflerDevice::RandomizeParameters()
{
  // "Free" or "Even"; the mode's write sets the time quantisation first.
  mpTimeMode->SetDisplayValue((float)gNextRandomInteger(1));

  static const float skMinTimes[] = { 4.0f, 8.0f, 16.0f };
  const float MinTime = skMinTimes[gNextRandomInteger(2)];
  // The display number divides a bar, so a larger one means a shorter slice. From 16 the max
  // becomes 16, 32 or 48; ChooseSlice sorts the pair.
  mpMinTime->SetDisplayValue(MinTime);

  // One, two or three times the min time.
  mpMaxTime->SetDisplayValue((float)(gNextRandomInteger(2) + 1) * MinTime);

  mpRange->RandomizeValue(0.0f, 1.0f);
  mpShuffleChance->RandomizeValue(0.5f, 1.0f);
  mpRepeatChance->RandomizeValue(0.0f, 0.5f);
  mpReverseChance->RandomizeValue(0.0f, 0.5f);
}

void TMorvexShufflerDevice::OnSceneChanged()
{
  // The new scene may hold another mode, which would leave the shared flag stale.
  UpdateTimeMode();
}
