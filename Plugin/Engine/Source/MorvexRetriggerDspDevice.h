#pragma once

#include "Framework/CoreTypes/Source/Array.h"
#include "Framework/CoreTypes/Source/Pointer.h"

#include "Plugin/Engine/Source/MorvexDeClickEnvelope.h"
#include "Plugin/Engine/Source/MorvexDspDevice.h"
#include "Plugin/Engine/Source/MorvexValueConverters.h"

// The audio half of the Retrigger (kDeviceIndex): records its input from the
// start and plays the beginning of the recording again and again in
// slices whose length glides from the initial to the final speed over the
// transition time. Slice boundaries are crossfaded, the level can decay,
// and a retrigger crossfades to a new stutter of the current input.
class TMorvexRetriggerDspDevice : public TMorvexDspDevice
{
public:
  enum
  {
    kDeviceIndex = 3
  };

  // pDeviceModel is the document's Retrigger model (a
  // TMorvexRetriggerDevice).
  TMorvexRetriggerDspDevice(TMorvexDevice* pDeviceModel, TMorvexAudioEngine* pEngine);
  ~TMorvexRetriggerDspDevice() override;

  void ProcessEffect(float* pLeft, float* pRight, int Frames) override;
  void OnSampleRateChanged(int SampleRate) override;
  void OnTempoChanged(float BeatsPerMinute) override;
  void OnStart() override;
  // Starts a new stutter on the current input, crossfaded from the old one.
  void OnRetrigger() override;
  void OnSceneParametersApplied() override;
  void OnClearAudio() override;

private:
  friend class TMorvexDspProbe<TMorvexRetriggerDspDevice>;

  void UpdateSliceLengths();
  void UpdateDecayStep();

  // The steps of ProcessEffect for one sample.
  void RecordInput(float* pRecordLeft, float* pRecordRight, float Left, float Right);
  void StartSliceWhenDue();
  void PlayMainVoice(const float* pRecordLeft, const float* pRecordRight,
    const TMorvexDeClickEnvelope* pSliceEnvelope, float& Left, float& Right);
  void AdvanceMainVoice();
  void AdvanceTransitionAndDecay();
  // The new voice of a restart crossfade, played and advanced.
  void PlayIncomingVoice(const float* pIncomingLeft, const float* pIncomingRight,
    const TMorvexDeClickEnvelope* pSliceEnvelope, float& Left, float& Right);
  void HandOverToIncomingVoice(float* pRecordLeft, float* pRecordRight,
    const float* pIncomingLeft, const float* pIncomingRight);

  TPtr<TMorvexValueConverter> mInitialSpeedConverter;
  TPtr<TMorvexValueConverter> mFinalSpeedConverter;
  TPtr<TMorvexValueConverter> mTransitionConverter;
  TPtr<TMorvexValueConverter> mTimeModeConverter;
  float mDecay;
  double mDecayStep;
  TPtr<TMorvexDeClickEnvelope> mSliceEnvelope;
  int mTimeMode;
  double mSamplesPerBeat;
  float mInitialSpeed;
  float mFinalSpeed;
  float mTransition;
  bool mLengthsChanged;
  double mTransitionStep;
  double mTransitionPosition;
  TPtr<TMorvexDeClickEnvelope> mCrossfadeEnvelope;
  TArray<float, TAlignedAllocator<float, 16> > mIncomingLeft;
  TArray<float, TAlignedAllocator<float, 16> > mIncomingRight;
  int mCrossfadeLength;
  int mIncomingPreviousPosition;
  int mIncomingPosition;
  int mIncomingWritePosition;
  double mIncomingGain;
  int mIncomingSliceCounter;
  int mIncomingSliceLength;
  TArray<float, TAlignedAllocator<float, 16> > mRecordLeft;
  TArray<float, TAlignedAllocator<float, 16> > mRecordRight;
  int mRecordLength;
  int mPreviousPosition;
  int mPosition;
  int mWritePosition;
  double mGain;
  int mSliceCrossfadeLength;
  int mSliceCounter;
  int mSliceLength;
  int mInitialLength;
  int mFinalLength;
  int mTransitionLength;
};
