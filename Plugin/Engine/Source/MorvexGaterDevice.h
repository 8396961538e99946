#pragma once

#include "Plugin/Engine/Source/MorvexDevice.h"

// The volume step sequencer's model: its parameters from kFirstHostIndex
// on, placed by TParameterOffset, and its kNumberOfVolumeSteps volume
// steps, which are stored per scene.
class TMorvexGaterDevice : public TMorvexDevice
{
public:
  enum
  {
    kDeviceIndex = 8,
    kFirstHostIndex = 150,
    kNumberOfVolumeSteps = 16
  };

  // The own parameters' offsets from kFirstHostIndex, after the common
  // ones; the audio half reads the scene's values by the same offsets.
  enum TParameterOffset
  {
    kSmoothingOffset = kNumberOfCommonParameters,
    kStepTimeOffset,
    kTimeModeOffset,
    kNumVolumeStepsOffset,
    kFirstUnusedOffset
  };

  TMorvexGaterDevice(const TString& Name, TMorvexDeviceDocument* pDocument);

  TMorvexDeviceParameter* SmoothingParameter() const { return mpSmoothing; }
  TMorvexDeviceParameter* StepTimeParameter() const { return mpTime; }
  TMorvexDeviceParameter* ModeParameter() const { return mpTimeMode; }
  TMorvexDeviceParameter* NumVolumeStepsParameter() const { return mpNumVolumeSteps; }

  // Steps 0 to 15, gains 0 to 1.
  float VolumeStep(int Index) const { return mVolumeSteps[Index]; }
  // Stores the step here and in the held scene. Does not notify: callers
  // that change steps bracket them with the bang's NotifyWillChange and
  // NotifyChanged.
  void SetVolumeStep(int Index, float Value);
  TObservableBang& VolumeStepsBang() { return mVolumeStepsBang; }

  // Quantises the step time unless the mode is "Free".
  void UpdateTimeMode() override;

  void OnInit() override;
  void RandomizeParameters() override;
  void MutateParameters() override;
  void OnLoadedFromScene(TMorvexScene* pScene) override;
  void OnStoredToScene(TMorvexScene* pScene) override;
  void OnSceneChanged() override;

private:
  TPtr<TMorvexDeviceParameter> mpSmoothing;
  TPtr<TMorvexDeviceParameter> mpTime;
  TPtr<TMorvexDeviceParameter> mpTimeMode;
  TPtr<TMorvexValueConverter> mpTimeConverter;
  TPtr<TMorvexDeviceParameter> mpNumVolumeSteps;
  float mVolumeSteps[kNumberOfVolumeSteps];
  TObservableBang mVolumeStepsBang;
};
