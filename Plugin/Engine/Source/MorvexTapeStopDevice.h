#pragma once

#include "Plugin/Engine/Source/MorvexDevice.h"

// The tape stop's model: its parameters from kFirstHostIndex on, placed by
// TParameterOffset.
class TMorvexTapeStopDevice : public TMorvexDevice
{
public:
  enum
  {
    kDeviceIndex = 2,
    kFirstHostIndex = 30
  };

  // The own parameters' offsets from kFirstHostIndex, after the common
  // ones; the audio half reads the scene's values by the same offsets.
  enum TParameterOffset
  {
    kSlowDownOffset = kNumberOfCommonParameters,
    kSpeedUpOffset,
    kTimeModeOffset,
    kPlayModeOffset,
    kFirstUnusedOffset
  };

  enum TPlayMode
  {
    kPlayModeStopStart = 0,
    kPlayModeStop,
    kPlayModeStartStop,
    kPlayModeStart
  };

  TMorvexTapeStopDevice(const TString& Name, TMorvexDeviceDocument* pDocument);

  TMorvexDeviceParameter* SlowDownParameter() const { return mpSlowDown; }
  TMorvexDeviceParameter* SpeedUpParameter() const { return mpSpeedUp; }
  TMorvexDeviceParameter* TimeModeParameter() const { return mpTimeMode; }
  TMorvexDeviceParameter* PlayModeParameter() const { return mpPlayMode; }

  // Quantises the beat time unless the mode is "Free".
  void UpdateTimeMode() override;

  void RandomizeParameters() override;
  void OnSceneChanged() override;

private:
  TPtr<TMorvexValueConverter> mpTimeConverter;
  TPtr<TMorvexDeviceParameter> mpSlowDown;
  TPtr<TMorvexDeviceParameter> mpSpeedUp;
  TPtr<TMorvexDeviceParameter> mpTimeMode;
  TPtr<TMorvexDeviceParameter> mpPlayMode;
};
