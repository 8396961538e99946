#pragma once

#include "Plugin/Engine/Source/MorvexDevice.h"

// The back-and-forth player's model: its parameters from kFirstHostIndex
// on, placed by TParameterOffset.
class TMorvexReverserDevice : public TMorvexDevice
{
public:
  enum
  {
    kDeviceIndex = 4,
    kFirstHostIndex = 70
  };

  // The own parameters' offsets from kFirstHostIndex, after the common
  // ones; the audio half reads the scene's values by the same offsets.
  enum TParameterOffset
  {
    kTimeOffset = kNumberOfCommonParameters,
    kTimeModeOffset,
    kPointAOffset,
    kPointBOffset,
    kFirstUnusedOffset
  };

  TMorvexReverserDevice(const TString& Name, TMorvexDeviceDocument* pDocument);

  TMorvexDeviceParameter* TimeParameter() const { return mpTime; }
  TMorvexDeviceParameter* TimeModeParameter() const { return mpTimeMode; }
  TMorvexDeviceParameter* PointAParameter() const { return mpPointA; }
  TMorvexDeviceParameter* PointBParameter() const { return mpPointB; }

  // Quantises the loop time unless the mode is "Free".
  void UpdateTimeMode() override;

  void RandomizeParameters() override;
  void OnSceneChanged() override;

private:
  TPtr<TMorvexValueConverter> mpTimeConverter;
  TPtr<TMorvexDeviceParameter> mpTime;
  TPtr<TMorvexDeviceParameter> mpTimeMode;
  TPtr<TMorvexDeviceParameter> mpPointA;
  TPtr<TMorvexDeviceParameter> mpPointB;
};
