#pragma once

#include "Plugin/Engine/Source/MorvexDevice.h"

// The distortion's model: its parameters from kFirstHostIndex on, placed by
// TParameterOffset.
class TMorvexDistortionDevice : public TMorvexDevice
{
public:
  enum
  {
    kDeviceIndex = 7,
    kFirstHostIndex = 130
  };

  // The own parameters' offsets from kFirstHostIndex, after the common
  // ones; the audio half reads the scene's values by the same offsets.
  enum TParameterOffset
  {
    kTypeOffset = kNumberOfCommonParameters,
    kDriveOffset,
    kToneOffset,
    kWetOffset,
    kDryOffset,
    kFirstUnusedOffset
  };

  enum TType
  {
    kTypeRazor = 0,
    kTypeShape,
    kTypeFold,
    kTypeShift
  };

  TMorvexDistortionDevice(const TString& Name, TMorvexDeviceDocument* pDocument);

  TMorvexDeviceParameter* TypeParameter() const { return mpType; }
  TMorvexDeviceParameter* DriveParameter() const { return mpDrive; }
  TMorvexDeviceParameter* ToneParameter() const { return mpTone; }
  TMorvexDeviceParameter* WetParameter() const { return mpWetOut; }
  TMorvexDeviceParameter* DryParameter() const { return mpDryOut; }

  void RandomizeParameters() override;

private:
  TPtr<TMorvexDeviceParameter> mpType;
  TPtr<TMorvexDeviceParameter> mpDrive;
  TPtr<TMorvexDeviceParameter> mpTone;
  TPtr<TMorvexDeviceParameter> mpWetOut;
  TPtr<TMorvexDeviceParameter> mpDryOut;
};
