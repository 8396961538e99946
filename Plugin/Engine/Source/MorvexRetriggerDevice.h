#pragma once

#include "Plugin/Engine/Source/MorvexDevice.h"

// The stutter's model: its parameters from kFirstHostIndex on, placed by
// TParameterOffset.
class TMorvexRetriggerDevice : public TMorvexDevice
{
public:
  enum
  {
    kDeviceIndex = 3,
    kFirstHostIndex = 50
  };

  // The own parameters' offsets from kFirstHostIndex, after the common
  // ones; the audio half reads the scene's values by the same offsets.
  enum TParameterOffset
  {
    kTimeModeOffset = kNumberOfCommonParameters,
    kInitialSpeedOffset,
    kFinalSpeedOffset,
    kTransitionOffset,
    kDecayOffset,
    kFirstUnusedOffset
  };

  TMorvexRetriggerDevice(const TString& Name, TMorvexDeviceDocument* pDocument);

  TMorvexDeviceParameter* TimeModeParameter() const { return mpTimeMode; }
  TMorvexDeviceParameter* InitialSpeedParameter() const { return mpTimeA; }
  TMorvexDeviceParameter* FinalSpeedParameter() const { return mpTimeB; }
  TMorvexDeviceParameter* TransitionParameter() const { return mpABTime; }
  TMorvexDeviceParameter* DecayParameter() const { return mpDecay; }

  // Quantises the speeds and the transition unless the mode is "Free".
  void UpdateTimeMode() override;

  void RandomizeParameters() override;
  void OnSceneChanged() override;

private:
  TPtr<TMorvexValueConverter> mpSpeedConverter;
  TPtr<TMorvexValueConverter> mpTransitionConverter;
  TPtr<TMorvexDeviceParameter> mpTimeMode;
  TPtr<TMorvexDeviceParameter> mpTimeA;
  TPtr<TMorvexDeviceParameter> mpTimeB;
  TPtr<TMorvexDeviceParameter> mpABTime;
  TPtr<TMorvexDeviceParameter> mpDecay;
};
