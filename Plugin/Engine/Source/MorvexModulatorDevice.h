#pragma once

#include "Plugin/Engine/Source/MorvexDevice.h"

// The ring modulator's model: its parameters from kFirstHostIndex on,
// placed by TParameterOffset.
class TMorvexModulatorDevice : public TMorvexDevice
{
public:
  enum
  {
    kDeviceIndex = 1,
    kFirstHostIndex = 10
  };

  // The own parameters' offsets from kFirstHostIndex, after the common
  // ones; the audio half reads the scene's values by the same offsets.
  enum TParameterOffset
  {
    kFrequencyOffset = kNumberOfCommonParameters,
    kDepthOffset,
    kOscVolumeOffset,
    kFMDepthOffset,
    kFMAttackOffset,
    kFMReleaseOffset,
    kSpreadOffset,
    kFirstUnusedOffset
  };

  TMorvexModulatorDevice(const TString& Name, TMorvexDeviceDocument* pDocument);

  TMorvexDeviceParameter* FrequencyParameter() const { return mpFrequency; }
  TMorvexDeviceParameter* DepthParameter() const { return mpAmount; }
  TMorvexDeviceParameter* OscVolumeParameter() const { return mpOscVolume; }
  TMorvexDeviceParameter* FMDepthParameter() const { return mpFMAmount; }
  TMorvexDeviceParameter* FMAttackParameter() const { return mpFMAttack; }
  TMorvexDeviceParameter* FMReleaseParameter() const { return mpFMRelease; }
  TMorvexDeviceParameter* SpreadParameter() const { return mpSpread; }

  void RandomizeParameters() override;

private:
  TPtr<TMorvexDeviceParameter> mpFrequency;
  TPtr<TMorvexDeviceParameter> mpAmount;
  TPtr<TMorvexDeviceParameter> mpOscVolume;
  TPtr<TMorvexDeviceParameter> mpFMAmount;
  TPtr<TMorvexDeviceParameter> mpFMAttack;
  TPtr<TMorvexDeviceParameter> mpFMRelease;
  TPtr<TMorvexDeviceParameter> mpSpread;
};
