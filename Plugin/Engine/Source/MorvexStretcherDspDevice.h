#pragma once

#include "Framework/Audio/Source/EnvelopeFollower.h"
#include "Framework/CoreTypes/Source/Array.h"
#include "Framework/CoreTypes/Source/Pointer.h"

#include "Plugin/Engine/Source/MorvexDeClickEnvelope.h"
#include "Plugin/Engine/Source/MorvexDspDevice.h"
#include "Plugin/Engine/Source/MorvexValueConverters.h"

// The audio half of the Stretcher (kDeviceIndex): slows its input down
// without lowering its pitch. A playhead moves through the recording slower
// than real time; grains played at normal speed from where it stands
// overlap with crossfades. The grain length follows the grain size, widened
// by a random jitter and lengthened or shortened by the input level. Left
// and right schedule their grains separately. A retrigger crossfades to a
// new stretch of the live input.
class TMorvexStretcherDspDevice : public TMorvexDspDevice
{
public:
  enum
  {
    kDeviceIndex = 5
  };

  enum TChannelIndex
  {
    kLeft = 0,
    kRight = 1
  };

  // pDeviceModel is the document's Stretcher model (a TMorvexStretcherDevice).
  TMorvexStretcherDspDevice(TMorvexDevice* pDeviceModel, TMorvexAudioEngine* pEngine);
  ~TMorvexStretcherDspDevice() override;

  void ProcessEffect(float* pLeft, float* pRight, int Frames) override;
  void OnSampleRateChanged(int SampleRate) override;
  void OnStart() override;
  void OnRetrigger() override;
  void OnSceneParametersApplied() override;
  void OnClearAudio() override;

private:
  friend class TMorvexDspProbe<TMorvexStretcherDspDevice>;

  // The last position the playhead moves on from.
  int PlayheadLimit() const;

  // One voice's grains: the main voice's or the incoming voice's.
  struct TVoice
  {
    double* pPlayhead;
    int* pPreviousEnd;
    int* pGrainStart;
    int* pGrainCounter;
    int* pGrainLength;
    int* pGrainCrossfade;
  };

  TVoice MainVoice();
  TVoice IncomingVoice();

  // New grains for the channels whose counters are 0.
  void Schedule(const TVoice& Voice, double SamplesPerMs, int ShortestCrossfade);
  float Read(const TVoice& Voice, int Channel, const float* pRecording, int RecordingSize) const;
  void AdvanceGrain(const TVoice& Voice, int Channel) const;
  int DrawGrainLength(double Low, double Range, double SamplesPerMs) const;
  int GrainCrossfadeFor(int Length, int ShortestCrossfade) const;

  TPtr<TMorvexValueConverter> mGrainSizeConverter;
  TPtr<TMorvexValueConverter> mAttackConverter;
  TPtr<TMorvexValueConverter> mReleaseConverter;
  float mSpeed;
  float mGrainSize;
  float mSmoothing;
  float mJitter;
  double mSampleRate;
  TArray<float, TAlignedAllocator<float, 16> > mRecordLeft;
  TArray<float, TAlignedAllocator<float, 16> > mRecordRight;
  int mRecordLength;
  int mWritePosition;
  double mPlayhead;
  int mPreviousEnd[2];
  int mGrainStart[2];
  int mGrainCounter[2];
  int mGrainLength[2];
  int mGrainCrossfade[2];
  TPtr<TMorvexDeClickEnvelope> mGrainEnvelope;
  TArray<float, TAlignedAllocator<float, 16> > mIncomingLeft;
  TArray<float, TAlignedAllocator<float, 16> > mIncomingRight;
  int mCrossfadeLength;
  int mIncomingWritePosition;
  double mIncomingPlayhead;
  int mIncomingPreviousEnd[2];
  int mIncomingGrainStart[2];
  int mIncomingGrainCounter[2];
  int mIncomingGrainLength[2];
  int mIncomingGrainCrossfade[2];
  TPtr<TMorvexDeClickEnvelope> mCrossfadeEnvelope;
  float mDepth;
  double mAttack;
  double mRelease;
  TEnvelopeFollower mFollower;
};
