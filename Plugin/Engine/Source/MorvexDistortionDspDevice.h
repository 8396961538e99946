#pragma once

#include "Framework/Audio/Source/BiquadFilter.h"
#include "Framework/Audio/Source/Rampable.h"
#include "Framework/CoreTypes/Source/Pointer.h"

#include "Plugin/Engine/Source/MorvexDspDevice.h"
#include "Plugin/Engine/Source/MorvexValueConverters.h"

// The audio half of the Distortion (kDeviceIndex): one of four shapers
// (Razor, Shape, Fold, Shift), a high-shelf tone filter and its own wet and
// dry levels. Ramps, shaper states and the tone filter run on across stop
// and start.
class TMorvexDistortionDspDevice : public TMorvexDspDevice
{
public:
  enum
  {
    kDeviceIndex = 7
  };

  enum TType
  {
    kTypeRazor = 0,
    kTypeShape = 1,
    kTypeFold = 2,
    kTypeShift = 3
  };

  // pDeviceModel is the document's Distortion model (a
  // TMorvexDistortionDevice).
  TMorvexDistortionDspDevice(TMorvexDevice* pDeviceModel, TMorvexAudioEngine* pEngine);
  ~TMorvexDistortionDspDevice() override;

  void ProcessEffect(float* pLeft, float* pRight, int Frames) override;
  void OnSampleRateChanged(int SampleRate) override;
  void OnSceneParametersApplied() override;
  void OnClearAudio() override;

  // A new shaper starts from cleared Shift and tone filter states.
  virtual void OnTypeChanged();

  // High shelf at 1200 Hz, gain tone * 16 - 8 dB.
  void UpdateToneFilter();

private:
  friend class TMorvexDspProbe<TMorvexDistortionDspDevice>;

  TPtr<TMorvexValueConverter> mpTypeConverter;
  int mType;
  TRampable<float> mDrive;
  float mTone;
  TRampable<float> mWet;
  TRampable<float> mDry;
  // Shift's DC blocker: previous output and input of the left channel,
  // then of the right.
  float mShiftLeftOutput;
  float mShiftLeftInput;
  float mShiftRightOutput;
  float mShiftRightInput;
  TBiquadFilter mToneFilter;
};
