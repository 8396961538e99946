#pragma once

#include "Plugin/Engine/Source/MorvexDevice.h"

// The tempo-synchronised echo's model: its parameters from kFirstHostIndex
// on, placed by TParameterOffset.
class TMorvexDelayDevice : public TMorvexDevice
{
public:
  enum
  {
    kDeviceIndex = 9,
    kFirstHostIndex = 170
  };

  // The own parameters' offsets from kFirstHostIndex, after the common
  // ones; the audio half reads the scene's values by the same offsets.
  enum TParameterOffset
  {
    kTimeOffset = kNumberOfCommonParameters,
    kTimeModeOffset,
    kFeedbackOffset,
    kSlewOffset,
    kSendOffset,
    kSpreadOffset,
    kReturnOffset,
    kFirstUnusedOffset
  };

  TMorvexDelayDevice(const TString& Name, TMorvexDeviceDocument* pDocument);

  TMorvexDeviceParameter* TimeParameter() const { return mpTime; }
  TMorvexDeviceParameter* TimeModeParameter() const { return mpTimeMode; }
  TMorvexDeviceParameter* FeedbackParameter() const { return mpFeedback; }
  TMorvexDeviceParameter* SlewParameter() const { return mpSlew; }
  TMorvexDeviceParameter* SendParameter() const { return mpSend; }
  TMorvexDeviceParameter* SpreadParameter() const { return mpSpread; }
  TMorvexDeviceParameter* ReturnParameter() const { return mpReturn; }

  // Quantises the delay time unless the mode is "Free".
  void UpdateTimeMode() override;

  void RandomizeParameters() override;
  void OnSceneChanged() override;

private:
  TPtr<TMorvexValueConverter> mpTimeConverter;
  TPtr<TMorvexDeviceParameter> mpTime;
  TPtr<TMorvexDeviceParameter> mpTimeMode;
  TPtr<TMorvexDeviceParameter> mpFeedback;
  TPtr<TMorvexDeviceParameter> mpSlew;
  TPtr<TMorvexDeviceParameter> mpSend;
  TPtr<TMorvexDeviceParameter> mpSpread;
  TPtr<TMorvexDeviceParameter> mpReturn;
};
