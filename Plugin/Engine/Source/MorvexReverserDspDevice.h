#pragma once

#include "Framework/CoreTypes/Source/Array.h"
#include "Framework/CoreTypes/Source/Pointer.h"

#include "Plugin/Engine/Source/MorvexDeClickEnvelope.h"
#include "Plugin/Engine/Source/MorvexDspDevice.h"
#include "Plugin/Engine/Source/MorvexValueConverters.h"

// The audio half of the Reverser (kDeviceIndex): records its input from the
// start and plays the recording forward to the loop end, backward to the
// loop start, forward again and so on. The loop is a tempo-synchronised
// note length; the two points pick the part of it between which the
// playback turns. A retrigger crossfades to a new run on the live input.
class TMorvexReverserDspDevice : public TMorvexDspDevice
{
public:
  enum
  {
    kDeviceIndex = 4
  };

  enum TDirection
  {
    kForward = 0,
    kBackward = 1
  };

  // pDeviceModel is the document's Reverser model (a TMorvexReverserDevice).
  TMorvexReverserDspDevice(TMorvexDevice* pDeviceModel, TMorvexAudioEngine* pEngine);
  ~TMorvexReverserDspDevice() override;

  void ProcessEffect(float* pLeft, float* pRight, int Frames) override;
  void OnSampleRateChanged(int SampleRate) override;
  void OnTempoChanged(float BeatsPerMinute) override;
  void OnStart() override;
  void OnRetrigger() override;
  void OnSceneParametersApplied() override;
  void OnClearAudio() override;

private:
  friend class TMorvexDspProbe<TMorvexReverserDspDevice>;

  void UpdateLoopLength();
  void UpdateLoopPoints();
  // One step of a voice; the sample at each turn is played twice.
  void Advance(int& Position, int& Direction) const;

  TPtr<TMorvexValueConverter> mTimeConverter;
  TPtr<TMorvexValueConverter> mTimeModeConverter;
  TPtr<TMorvexDeClickEnvelope> mCrossfadeEnvelope;
  TArray<float, TAlignedAllocator<float, 16> > mIncomingLeft;
  TArray<float, TAlignedAllocator<float, 16> > mIncomingRight;
  int mCrossfadeLength;
  int mIncomingPosition;
  int mIncomingWritePosition;
  int mIncomingDirection;
  TArray<float, TAlignedAllocator<float, 16> > mRecordLeft;
  TArray<float, TAlignedAllocator<float, 16> > mRecordRight;
  int mRecordLength;
  int mPosition;
  int mWritePosition;
  int mDirection;
  int mTimeMode;
  double mSamplesPerBeat;
  float mTime;
  int mLoopLength;
  float mPointA;
  int mLoopStart;
  float mPointB;
  int mLoopEnd;
};
