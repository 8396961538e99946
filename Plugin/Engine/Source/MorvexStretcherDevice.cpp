/*
 * Builds the granular slow-down's model: seven parameters get defaults and, where they have a
 * unit, a converter, and enter the host slots counted from kFirstHostIndex. The audio half uses
 * the converters of grain size, attack and release, but works on the raw values of speed,
 * smoothing, depth and jitter.
 */
#include "Plugin/Engine/Source/MorvexStretcherDevice.h"

TMorvexStretcherDevice::TMorvexStretcherDevice(const TString& Name,
  TMorvexDeviceDocument* pDocument)
  : TMorvexDevice(Name, pDocument, kDeviceIndex, kFirstHostIndex)
{
  const int k = kFirstHostIndex;
  const int Plain = TMorvexDeviceParameter::kKnobStylePlain;
  const int Centered = TMorvexDeviceParameter::kKnobStyleCentered;

  // The raw value is the playhead's step per frame: 0.25 moves it one recorded sample in four
  // frames.
  mpSpeed = new TMorvexDeviceParameter(pDocument, "Speed", Plain, 0.25f);
  EnterParameter(k + kSpeedOffset, mpSpeed, nullptr);

  const TPtr<TMorvexValueConverter> pGrainSizeConverter(
    new TMorvexValueConverter(1.0f, 100.0f, "ms", TString(), "%.01f", "%f"));
  mpGrainSize = new TMorvexDeviceParameter(pDocument, "Grain Size", Plain,
    pGrainSizeConverter->DisplayToValue(25.0f));
  EnterParameter(k + kGrainSizeOffset, mpGrainSize, pGrainSizeConverter);

  mpSmoothing = new TMorvexDeviceParameter(pDocument, "Smoothing", Plain, 0.5f);
  EnterParameter(k + kSmoothingOffset, mpSmoothing, nullptr);

  // Serves the display only: the audio half computes (value - 0.5) * 2 * 50 ms from the raw value,
  // so this range must agree with its kModulationRange.
  const TPtr<TMorvexValueConverter> pGMDepthConverter(
    new TMorvexValueConverter(-50.0f, 50.0f, "ms", TString(), "%.01f", "%f"));
  mpFMAmount = new TMorvexDeviceParameter(pDocument, "GM Depth", Centered,
    pGMDepthConverter->DisplayToValue(0.0f));
  EnterParameter(k + kDepthOffset, mpFMAmount, pGMDepthConverter);

  // Attack and release share one converter.
  const TPtr<TMorvexValueConverter> pGMTimeConverter(
    new TMorvexValueConverter(0.5f, 250.0f, "ms", TString(), "%.02f", "%f"));
  mpFMAttack = new TMorvexDeviceParameter(pDocument, "GM Attack", Plain,
    pGMTimeConverter->DisplayToValue(2.5f));
  EnterParameter(k + kAttackOffset, mpFMAttack, pGMTimeConverter);

  mpFMRelease = new TMorvexDeviceParameter(pDocument, "GM Release", Plain,
    pGMTimeConverter->DisplayToValue(25.0f));
  EnterParameter(k + kReleaseOffset, mpFMRelease, pGMTimeConverter);

  // The raw value is a share of the grain size: 0.5 at 25 ms allows 12.5 to 37.5 ms.
  const TPtr<TMorvexValueConverter> pJitterConverter(
    new TMorvexValueConverter(0.0f, 100.0f, "%", "+/- ", "%.01f", "%f"));
  mpJitter = new TMorvexDeviceParameter(pDocument, "Jitter", Plain, 0.0f);
  EnterParameter(k + kJitterOffset, mpJitter, pJitterConverter);

  AddUnusedParameters(k + kFirstUnusedOffset, k + kNumberOfEffectHostSlots - 1);

  // The GM parameters are registered under mpFM names, which differ from their labels.
  AddParameter(mpSpeed, "mpSpeed");
  AddParameter(mpGrainSize, "mpGrainSize");
  AddParameter(mpSmoothing, "mpSmoothing");
  AddParameter(mpFMAmount, "mpFMAmount");
  AddParameter(mpFMAttack, "mpFMAttack");
  AddParameter(mpFMRelease, "mpFMRelease");
  AddParameter(mpJitter, "mpJitter");

  UpdateXmlElementName();
}

void TMorvexStretcherDevice::RandomizeParameters()
{
  mpSpeed->RandomizeValue(0.0f, 0.66f);
  // Drawn in milliseconds, unlike the others, which are drawn as raw values.
  mpGrainSize->RandomizeDisplayValue(1.0f, 50.0f);
  mpSmoothing->RandomizeValue(0.25f, 1.0f);
  mpFMAmount->RandomizeValue(0.25f, 0.75f);
  mpFMAttack->RandomizeValue(0.0f, 0.25f);
  mpFMRelease->RandomizeValue(0.125f, 0.5f);
  mpJitter->RandomizeValue(0.0f, 0.5f);
}
