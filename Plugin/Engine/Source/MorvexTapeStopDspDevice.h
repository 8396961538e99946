#pragma once

#include "Framework/Audio/Source/InterpolationTables.h"
#include "Framework/CoreTypes/Source/Array.h"
#include "Framework/CoreTypes/Source/Pointer.h"

#include "Plugin/Engine/Source/MorvexDeClickEnvelope.h"
#include "Plugin/Engine/Source/MorvexDspDevice.h"
#include "Plugin/Engine/Source/MorvexValueConverters.h"

// The audio half of the Tape Stop (kDeviceIndex): records its input and plays
// the recording back at a speed that glides along an S curve from normal
// speed to a standstill, from a standstill to normal speed, or both in turn.
// A retrigger starts a second voice on the live input and crossfades to it.
//
// The object holds its interpolation tables inside itself (over a
// megabyte), so that nothing is allocated for them separately.
class TMorvexTapeStopDspDevice : public TMorvexDspDevice
{
public:
  enum
  {
    kDeviceIndex = 2
  };

  enum TPlayMode
  {
    kPlayModeStopStart = 0,
    kPlayModeStop = 1,
    kPlayModeStartStop = 2,
    kPlayModeStart = 3
  };

  enum TDirection
  {
    kSlowingDown = 0,
    kSpeedingUp = 1
  };

  // pDeviceModel is the document's Tape Stop model (a TMorvexTapeStopDevice).
  TMorvexTapeStopDspDevice(TMorvexDevice* pDeviceModel, TMorvexAudioEngine* pEngine);
  ~TMorvexTapeStopDspDevice() override;

  void ProcessEffect(float* pLeft, float* pRight, int Frames) override;
  void OnSampleRateChanged(int SampleRate) override;
  void OnTempoChanged(float BeatsPerMinute) override;
  void OnStart() override;
  void OnRetrigger() override;
  void OnSceneParametersApplied() override;
  void OnClearAudio() override;

private:
  friend class TMorvexDspProbe<TMorvexTapeStopDspDevice>;

  void UpdatePhaseLengths();
  // Speed and level of a voice at phase counter Counter in Direction; the
  // main voice clamps its phase position, the incoming voice leaves that to
  // the curve.
  void VoiceSpeed(int Counter, int Direction, bool ClampPhase, double& Speed,
    double& Gain) const;
  // The cubic read two samples behind Position.
  void ReadVoice(const TArray<float, TAlignedAllocator<float, 16> >& Left,
    const TArray<float, TAlignedAllocator<float, 16> >& Right, double Position, double Gain,
    float& OutLeft, float& OutRight) const;
  // Counts through a phase; at its end the alternating modes turn around.
  void AdvancePhase(int& Counter, int& Direction) const;
  int StartDirection() const;

  TPtr<TMorvexValueConverter> mSlowDownConverter;
  TPtr<TMorvexValueConverter> mSpeedUpConverter;
  TPtr<TMorvexValueConverter> mTimeModeConverter;
  TPtr<TMorvexValueConverter> mPlayModeConverter;
  TArray<float, TAlignedAllocator<float, 16> > mIncomingLeft;
  TArray<float, TAlignedAllocator<float, 16> > mIncomingRight;
  int mCrossfadeLength;
  int mIncomingWritePosition;
  double mIncomingReadPosition;
  int mIncomingDirection;
  int mIncomingCounter;
  TPtr<TMorvexDeClickEnvelope> mCrossfadeEnvelope;
  TArray<float, TAlignedAllocator<float, 16> > mRecordLeft;
  TArray<float, TAlignedAllocator<float, 16> > mRecordRight;
  int mRecordLength;
  int mWritePosition;
  double mReadPosition;
  int mDirection;
  int mTimeMode;
  int mPlayMode;
  double mSamplesPerBeat;
  float mSlowDown;
  float mSpeedUp;
  int mMinimumPhaseLength;
  int mCounter;
  int mSlowDownLength;
  int mSpeedUpLength;
  double mSlowDownStep;
  double mSpeedUpStep;
  TPtr<TMorvexDeClickEnvelope> mSpeedCurve;
  alignas(16) float mTables[kInterpolationTablesSize];
};
