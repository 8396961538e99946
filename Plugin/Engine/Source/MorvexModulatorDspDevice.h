#pragma once

#include "Framework/Audio/Source/EnvelopeFollower.h"
#include "Framework/Audio/Source/Rampable.h"
#include "Framework/CoreTypes/Source/Pointer.h"

#include "Plugin/Engine/Source/MorvexDspDevice.h"
#include "Plugin/Engine/Source/MorvexValueConverters.h"

// The audio half of the Modulator (kDeviceIndex): a ring modulator whose sine
// can follow the input level and whose channels can be shifted in phase,
// with the sine itself mixable as an oscillator.
class TMorvexModulatorDspDevice : public TMorvexDspDevice
{
public:
  enum
  {
    kDeviceIndex = 1
  };

  // pDeviceModel is the document's Modulator model (a
  // TMorvexModulatorDevice).
  TMorvexModulatorDspDevice(TMorvexDevice* pDeviceModel, TMorvexAudioEngine* pEngine);
  ~TMorvexModulatorDspDevice() override;

  void ProcessEffect(float* pLeft, float* pRight, int Frames) override;
  void OnSampleRateChanged(int SampleRate) override;
  // The sine restarts at its peak and the ramps jump to their targets; a
  // retrigger does the same.
  void OnStart() override;
  void OnSceneParametersApplied() override;
  void OnClearAudio() override;

private:
  friend class TMorvexDspProbe<TMorvexModulatorDspDevice>;

  double mPhase;
  double mSampleRate;
  TPtr<TMorvexValueConverter> mFrequencyConverter;
  TPtr<TMorvexValueConverter> mAttackConverter;
  TPtr<TMorvexValueConverter> mReleaseConverter;
  TRampable<float> mFrequency;
  TRampable<float> mDepth;
  TRampable<float> mOscVolume;
  TRampable<float> mFMDepth;
  TRampable<float> mSpread;
  double mAttack;
  double mRelease;
  // The follower gives the coefficients; its level and smoothed level are
  // kept here because the release stops at the single-precision 0.00001.
  TEnvelopeFollower mFollower;
  double mFollowerLevel;
  double mFollowerSmoothed;
};
