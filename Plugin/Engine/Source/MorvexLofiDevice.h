#pragma once

#include "Plugin/Engine/Source/MorvexDevice.h"

// The sample-rate and bit-depth reducer's model: its parameters from
// kFirstHostIndex on, placed by TParameterOffset.
class TMorvexLofiDevice : public TMorvexDevice
{
public:
  enum
  {
    kDeviceIndex = 6,
    kFirstHostIndex = 110
  };

  // The own parameters' offsets from kFirstHostIndex, after the common
  // ones; the audio half reads the scene's values by the same offsets.
  enum TParameterOffset
  {
    kFrequencyOffset = kNumberOfCommonParameters,
    kBitDepthOffset,
    kTypeOffset,
    kFMDepthOffset,
    kFMAttackOffset,
    kFMReleaseOffset,
    kFirstUnusedOffset
  };

  enum TType
  {
    kTypeSigned = 0,
    kTypeUnsigned
  };

  TMorvexLofiDevice(const TString& Name, TMorvexDeviceDocument* pDocument);

  TMorvexDeviceParameter* FrequencyParameter() const { return mpFrequency; }
  TMorvexDeviceParameter* BitDepthParameter() const { return mpBitDepth; }
  TMorvexDeviceParameter* TypeParameter() const { return mpType; }
  TMorvexDeviceParameter* FMDepthParameter() const { return mpFMAmount; }
  TMorvexDeviceParameter* FMAttackParameter() const { return mpFMAttack; }
  TMorvexDeviceParameter* FMReleaseParameter() const { return mpFMRelease; }

  // Whole bit depths while the type is "Unsigned".
  void UpdateBitDepthQuantization();

  void RandomizeParameters() override;
  void OnSceneChanged() override;

private:
  TPtr<TMorvexDeviceParameter> mpFrequency;
  TPtr<TMorvexDeviceParameter> mpBitDepth;
  TPtr<TMorvexDeviceParameter> mpType;
  TPtr<TMorvexDeviceParameter> mpFMAmount;
  TPtr<TMorvexDeviceParameter> mpFMAttack;
  TPtr<TMorvexDeviceParameter> mpFMRelease;
  TPtr<TMorvexValueConverter> mpBitDepthConverter;
};

// The Lofi's "Type": every write updates the bit depth's quantisation.
class TMorvexLofiModeParameter : public TMorvexDeviceParameter
{
public:
  using TMorvexDeviceParameter::TMorvexDeviceParameter;

  void WriteValue(float Value) override;
};
