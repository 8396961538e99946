#pragma once

#include "Framework/Audio/Source/PowerOfTwoDelayLine.h"
#include "Framework/Audio/Source/Rampable.h"
#include "Framework/CoreTypes/Source/Pointer.h"

#include "Plugin/Engine/Source/MorvexDspDevice.h"
#include "Plugin/Engine/Source/MorvexValueConverters.h"

// The audio half of the Delay (kDeviceIndex): a tempo-synchronised stereo
// echo with feedback. The delay times glide towards their targets, so that
// changing the time bends the pitch of the echoes instead of clicking.
class TMorvexDelayDspDevice : public TMorvexDspDevice
{
public:
  enum
  {
    kDeviceIndex = 9
  };

  // pDeviceModel is the document's Delay model (a TMorvexDelayDevice).
  TMorvexDelayDspDevice(TMorvexDevice* pDeviceModel, TMorvexAudioEngine* pEngine);
  ~TMorvexDelayDspDevice() override;

  void ProcessEffect(float* pLeft, float* pRight, int Frames) override;
  void OnSampleRateChanged(int SampleRate) override;
  void OnTempoChanged(float BeatsPerMinute) override;
  void OnStart() override;
  // Keeps the echoes and the lines.
  void OnRetrigger() override;
  void OnSceneParametersApplied() override;
  void OnClearAudio() override;

private:
  friend class TMorvexDspProbe<TMorvexDelayDspDevice>;

  void UpdateDelayTimes();
  void UpdateGlide();

  TPtr<TMorvexValueConverter> mpTimeConverter;
  TPtr<TMorvexValueConverter> mpTimeModeConverter;
  int mTimeMode;
  double mSamplesPerBeat;
  float mDivision;
  TPowerOfTwoDelayLine mLeftLine;
  TPowerOfTwoDelayLine mRightLine;
  float mFeedback;
  TRampable<float> mSend;
  TRampable<float> mReturn;
  float mSpread;
  float mSlew;
  double mLeftTarget;
  double mLeftDelay;
  double mRightTarget;
  double mRightDelay;
  double mGlide;
  double mGlideComplement;
  int mMinimumDelay;
  int mLineLength;
};
