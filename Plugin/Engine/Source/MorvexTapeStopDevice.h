#pragma once

#include "Plugin/Engine/Source/MorvexDevice.h"

// Device 2: the tape stop's parameters (host slots 30 to 49).
class TMorvexTapeStopDevice : public TMorvexDevice
{
public:
  enum
  {
    kDeviceIndex = 2,
    kFirstHostIndex = 30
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
  void UpdateTimeMode();

  void RandomizeParameters() override;
  void OnSceneChanged() override;

private:
  TPtr<TMorvexValueConverter> mpTimeConverter;
  TPtr<TMorvexDeviceParameter> mpSlowDown;
  TPtr<TMorvexDeviceParameter> mpSpeedUp;
  TPtr<TMorvexDeviceParameter> mpTimeMode;
  TPtr<TMorvexDeviceParameter> mpPlayMode;
};

// The Tape Stop's "Mode": every write updates the device's time quantisation.
class TMorvexTapeStopTimeModeParameter : public TMorvexDeviceParameter
{
public:
  using TMorvexDeviceParameter::TMorvexDeviceParameter;

  void WriteValue(float Value) override;
};
