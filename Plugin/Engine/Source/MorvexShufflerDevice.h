#pragma once

#include "Plugin/Engine/Source/MorvexDevice.h"

// The slice shuffler's model: its parameters from kFirstHostIndex on,
// placed by TParameterOffset.
class TMorvexShufflerDevice : public TMorvexDevice
{
public:
  enum
  {
    kDeviceIndex = 10,
    kFirstHostIndex = 190
  };

  // The own parameters' offsets from kFirstHostIndex, after the common
  // ones; the audio half reads the scene's values by the same offsets.
  enum TParameterOffset
  {
    kTimeModeOffset = kNumberOfCommonParameters,
    kMinTimeOffset,
    kMaxTimeOffset,
    kShuffleChanceOffset,
    kRangeOffset,
    kRepeatChanceOffset,
    kReverseChanceOffset,
    kFirstUnusedOffset
  };

  TMorvexShufflerDevice(const TString& Name, TMorvexDeviceDocument* pDocument);

  TMorvexDeviceParameter* TimeModeParameter() const { return mpTimeMode; }
  TMorvexDeviceParameter* MinTimeParameter() const { return mpMinTime; }
  TMorvexDeviceParameter* MaxTimeParameter() const { return mpMaxTime; }
  TMorvexDeviceParameter* ShuffleChanceParameter() const { return mpShuffleChance; }
  TMorvexDeviceParameter* RangeParameter() const { return mpRange; }
  TMorvexDeviceParameter* RepeatChanceParameter() const { return mpRepeatChance; }
  TMorvexDeviceParameter* ReverseChanceParameter() const { return mpReverseChance; }

  // Quantises the slice times unless the mode is "Free".
  void UpdateTimeMode() override;

  void RandomizeParameters() override;
  void OnSceneChanged() override;

private:
  TPtr<TMorvexValueConverter> mpTimeConverter;
  TPtr<TMorvexDeviceParameter> mpTimeMode;
  TPtr<TMorvexDeviceParameter> mpMinTime;
  TPtr<TMorvexDeviceParameter> mpMaxTime;
  TPtr<TMorvexDeviceParameter> mpShuffleChance;
  TPtr<TMorvexDeviceParameter> mpRange;
  TPtr<TMorvexDeviceParameter> mpRepeatChance;
  TPtr<TMorvexDeviceParameter> mpReverseChance;
};
