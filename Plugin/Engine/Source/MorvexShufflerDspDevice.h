#pragma once

#include "Framework/CoreTypes/Source/Array.h"
#include "Framework/CoreTypes/Source/Pointer.h"
#include "Framework/CoreTypes/Source/Random.h"

#include "Plugin/Engine/Source/MorvexDeClickEnvelope.h"
#include "Plugin/Engine/Source/MorvexDspDevice.h"
#include "Plugin/Engine/Source/MorvexValueConverters.h"

// The audio half of the Shuffler (kDeviceIndex): records the input into a
// ring and at every slice start decides by chance to repeat the previous
// slice, to jump back a whole number of slice lengths, or to play the live
// input, forward or backward. Every jump is crossfaded, longer for larger
// jumps in level. The chances come from a generator that the engine reseeds
// at every sequencer start, so a scene started at the same position repeats
// its pattern.
class TMorvexShufflerDspDevice : public TMorvexDspDevice
{
public:
  enum
  {
    kDeviceIndex = 10
  };

  // One channel's ring with its read, jump and write positions.
  class TChannel
  {
  public:
    TChannel();

    // A ring of BaseLength samples plus room for the longest crossfade,
    // zeroed.
    void Resize(int BaseLength);
    void SetCrossfadeRange(int Minimum, int Maximum);
    // Positions to the start, forward, no crossfade.
    void Reset();
    // The ring zeroed in place, then Reset.
    void Clear();
    void Write(float Sample);
    // Crossfades from the read position to Position, then plays on from
    // there in Direction (+1 or -1).
    void StartJump(int Position, int Direction);
    float Read();

    // For the owner: a retrigger records from the start while the previous
    // run's recording goes on to the end of the ring.
    void RestartWriting();

    int TotalLength() const { return mTotalLength; }
    int BaseLength() const { return mBaseLength; }
    int ReadPosition() const { return mReadPosition; }
    int JumpPosition() const { return mJumpPosition; }
    int WritePosition() const { return mWritePosition; }
    int OldWritePosition() const { return mOldWritePosition; }
    int ReadDirection() const { return mReadDirection; }
    int JumpDirection() const { return mJumpDirection; }
    int CrossfadeLength() const { return mCrossfadeLength; }
    int CrossfadeRemaining() const { return mCrossfadeRemaining; }
    int MinCrossfade() const { return mMinCrossfade; }
    int MaxCrossfade() const { return mMaxCrossfade; }
    const TMorvexDeClickEnvelope* Fade() const { return mFade; }
    const float* Samples() const { return mSamples.FirstRead(); }

  private:
    // Moves a position one step; the playback turns at the ends of the ring.
    void Move(int& Position, int& Direction) const;

    TArray<float, TAlignedAllocator<float, 16> > mSamples;
    int mTotalLength;
    int mBaseLength;
    int mReadPosition;
    int mJumpPosition;
    int mWritePosition;
    int mOldWritePosition;
    int mReadDirection;
    int mJumpDirection;
    TPtr<TMorvexDeClickEnvelope> mFade;
    int mCrossfadeLength;
    int mCrossfadeRemaining;
    int mMinCrossfade;
    int mMaxCrossfade;
  };

  // pDeviceModel is the document's Shuffler model (a TMorvexShufflerDevice).
  TMorvexShufflerDspDevice(TMorvexDevice* pDeviceModel, TMorvexAudioEngine* pEngine);
  ~TMorvexShufflerDspDevice() override;

  // Called by the engine at every sequencer start with the playing scene's
  // seed plus the start position in whole beats.
  void SeedRandom(int Seed);

  void ProcessEffect(float* pLeft, float* pRight, int Frames) override;
  void OnSampleRateChanged(int SampleRate) override;
  void OnTempoChanged(float BeatsPerMinute) override;
  void OnStart() override;
  void OnRetrigger() override;
  void OnSceneParametersApplied() override;
  void OnClearAudio() override;

private:
  friend class TMorvexDspProbe<TMorvexShufflerDspDevice>;

  // A new slice length between the two times and a start whole slice
  // lengths back within the range.
  void ChooseSlice();

  TPtr<TMorvexValueConverter> mTimeModeConverter;
  TPtr<TMorvexValueConverter> mTimeConverter;
  TPtr<TMorvexValueConverter> mRangeConverter;
  int mTimeMode;
  double mSamplesPerBeat;
  TChannel mLeft;
  TChannel mRight;
  float mMinTime;
  float mMaxTime;
  int mRange;
  float mRepeatThreshold;
  float mShuffleThreshold;
  float mReverseThreshold;
  int mSliceLength;
  int mSliceCounter;
  int mTarget;
  TPtr<TParkMillerPRNG> mRandom;
};
