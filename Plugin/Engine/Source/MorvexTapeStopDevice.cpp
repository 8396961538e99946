/*
 * Builds the tape stop's four parameters, each with a converter between its stored value and what
 * it displays, and enters them at fixed offsets from kFirstHostIndex. The audio half borrows these
 * converters to turn scene values into beat times and modes. The time mode decides whether the
 * shared beat-time converter quantises, and a scene change sets that flag again.
 */
#include "Plugin/Engine/Source/MorvexTapeStopDevice.h"

namespace
{
  // The order must match TPlayMode here and in the audio half, since the converter works by index:
  // kPlayModeStop is 1 and selects "Stop".
  TList<TString> SPlayModeNames()
  {
    TList<TString> Names;
    Names.Append(TString("Stop / Start"));
    Names.Append(TString("Stop"));
    Names.Append(TString("Start / Stop"));
    Names.Append(TString("Start"));
    return Names;
  }
}

TMorvexTapeStopDevice::TMorvexTapeStopDevice(const TString& Name,
  TMorvexDeviceDocument* pDocument)
  : TMorvexDevice(Name, pDocument, kDeviceIndex, kFirstHostIndex)
{
  const int k = kFirstHostIndex;
  const int Plain = TMorvexDeviceParameter::kKnobStylePlain;

  // Slow Down and Speed Up share one converter.
  mpTimeConverter =
    new TMorvexBeatTimeValueConverter(0.5f, 64.0f, TString(), TString(), "%.01f", "%f");
  // Agrees with the default mode, kTimeModeEven, set below.
  mpTimeConverter->SetQuantized(true);

  // The number divides a bar of four beats: in even mode 4 gives one beat, and Speed Up's 1 gives
  // a whole bar.
  mpSlowDown = new TMorvexDeviceParameter(pDocument, "Slow Down", Plain,
    mpTimeConverter->DisplayToValue(4.0f));
  EnterParameter(k + kSlowDownOffset, mpSlowDown, mpTimeConverter);

  mpSpeedUp = new TMorvexDeviceParameter(pDocument, "Speed Up", Plain,
    mpTimeConverter->DisplayToValue(1.0f));
  EnterParameter(k + kSpeedUpOffset, mpSpeedUp, mpTimeConverter);

  const TPtr<TMorvexValueConverter> pModeConverter(
    new TMorvexEnumValueConverter(STimeModeNames()));
  mpTimeMode = new TMorvexTimeModeParameter(pDocument, "Mode", Plain,
    pModeConverter->DisplayToValue((float)kTimeModeEven));
  EnterParameter(k + kTimeModeOffset, mpTimeMode, pModeConverter);

  const TPtr<TMorvexValueConverter> pPlayModeConverter(
    new TMorvexEnumValueConverter(SPlayModeNames()));
  mpPlayMode = new TMorvexDeviceParameter(pDocument, "Play Mode", Plain,
    pPlayModeConverter->DisplayToValue((float)kPlayModeStop));
  EnterParameter(k + kPlayModeOffset, mpPlayMode, pPlayModeConverter);

  AddUnusedParameters(k + kFirstUnusedOffset, k + kNumberOfEffectHostSlots - 1);

  AddParameter(mpSlowDown, "mpSlowDown");
  AddParameter(mpSpeedUp, "mpSpeedUp");
  AddParameter(mpTimeMode, "mpTimeMode");
  AddParameter(mpPlayMode, "mpPlayMode");

  UpdateXmlElementName();
}

void TMorvexTapeStopDevice::UpdateTimeMode()
{
  // One call covers both times, because they share the converter.
  mpTimeConverter->SetQuantized((int)mpTimeMode->DisplayValue() != kTimeModeFree);
}

void TMorvexTapeStopDevice::RandomizeParameters()
{
  mpTimeMode->RandomizeValue(0.0f, 1.0f);
  mpSlowDown->RandomizeValue(0.0f, 1.0f);
  mpSpeedUp->RandomizeValue(0.0f, 1.0f);
  mpPlayMode->RandomizeValue(0.0f, 1.0f);
}

void TMorvexTapeStopDevice::OnSceneChanged()
{
  UpdateTimeMode();
}
