#pragma once

#include "Plugin/Engine/Source/MorvexDevice.h"

// The granular slow-down's model: its parameters from kFirstHostIndex on,
// placed by TParameterOffset.
class TMorvexStretcherDevice : public TMorvexDevice
{
public:
  enum
  {
    kDeviceIndex = 5,
    kFirstHostIndex = 90
  };

  // The own parameters' offsets from kFirstHostIndex, after the common
  // ones; the audio half reads the scene's values by the same offsets.
  enum TParameterOffset
  {
    kSpeedOffset = kNumberOfCommonParameters,
    kGrainSizeOffset,
    kSmoothingOffset,
    kDepthOffset,
    kAttackOffset,
    kReleaseOffset,
    kJitterOffset,
    kFirstUnusedOffset
  };

  TMorvexStretcherDevice(const TString& Name, TMorvexDeviceDocument* pDocument);

  TMorvexDeviceParameter* SpeedParameter() const { return mpSpeed; }
  TMorvexDeviceParameter* GrainSizeParameter() const { return mpGrainSize; }
  TMorvexDeviceParameter* SmoothingParameter() const { return mpSmoothing; }
  TMorvexDeviceParameter* GMDepthParameter() const { return mpFMAmount; }
  TMorvexDeviceParameter* GMAttackParameter() const { return mpFMAttack; }
  TMorvexDeviceParameter* GMReleaseParameter() const { return mpFMRelease; }
  TMorvexDeviceParameter* JitterParameter() const { return mpJitter; }

  void RandomizeParameters() override;

private:
  TPtr<TMorvexDeviceParameter> mpSpeed;
  TPtr<TMorvexDeviceParameter> mpGrainSize;
  TPtr<TMorvexDeviceParameter> mpSmoothing;
  TPtr<TMorvexDeviceParameter> mpFMAmount;
  TPtr<TMorvexDeviceParameter> mpFMAttack;
  TPtr<TMorvexDeviceParameter> mpFMRelease;
  TPtr<TMorvexDeviceParameter> mpJitter;
};
