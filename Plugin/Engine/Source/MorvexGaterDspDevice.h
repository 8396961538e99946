#pragma once

#include "Framework/CoreTypes/Source/Pointer.h"

#include "Plugin/Engine/Source/MorvexDeClickEnvelope.h"
#include "Plugin/Engine/Source/MorvexDspDevice.h"
#include "Plugin/Engine/Source/MorvexValueConverters.h"

#include <cstdint>

// The audio half of the Gater (kDeviceIndex): a volume step sequencer inside
// the effect. Steps through up to 16 gains in time with the tempo and
// crossfades from one gain to the next over the smoothing time.
class TMorvexGaterDspDevice : public TMorvexDspDevice
{
public:
  enum
  {
    kDeviceIndex = 8,
    kNumberOfVolumeSteps = 16
  };

  // pDeviceModel is the document's Gater model (a TMorvexGaterDevice).
  TMorvexGaterDspDevice(TMorvexDevice* pDeviceModel, TMorvexAudioEngine* pEngine);
  ~TMorvexGaterDspDevice() override;

  void ProcessEffect(float* pLeft, float* pRight, int Frames) override;
  void OnSampleRateChanged(int SampleRate) override;
  void OnTempoChanged(float BeatsPerMinute) override;
  void OnStart() override;
  // Restarts the cycle at step 0, keeping the current gain, so that the
  // change to step 0 is crossfaded.
  void OnRetrigger() override;
  void OnSceneParametersApplied() override;
  void OnClearAudio() override;

  void UpdateStepLength();

private:
  friend class TMorvexDspProbe<TMorvexGaterDspDevice>;

  float mVolumeSteps[kNumberOfVolumeSteps];
  int mNumberOfSteps;
  int mStepLength;
  int mMinimumLength;
  int mCurrentStep;
  int mNewStep;
  // 64 bits: a Gater held for as long as a host plays never overflows it.
  int64_t mSampleCounter;
  int mTimeMode;
  double mSamplesPerBeat;
  float mDivision;
  bool mLengthUpdate;
  float mSmoothing;
  float mPreviousVolume;
  float mCurrentVolume;
  int mFadeLength;
  int mFadePosition;
  double mFadeStep;
  TPtr<TMorvexDeClickEnvelope> mpFadeCurve;
  TPtr<TMorvexValueConverter> mpStepTimeConverter;
  TPtr<TMorvexValueConverter> mpTimeModeConverter;
  TPtr<TMorvexValueConverter> mpNumVolumeStepsConverter;
};
