#pragma once

#include "Framework/Audio/Source/AudioObject.h"
#include "Framework/Audio/Source/LadderFilter.h"
#include "Framework/Audio/Source/Rampable.h"
#include "Framework/CoreTypes/Source/Array.h"
#include "Framework/CoreTypes/Source/Pointer.h"

#include "Plugin/Engine/Source/MorvexDeClickEnvelope.h"
#include "Plugin/Engine/Source/MorvexDevice.h"
#include "Plugin/Engine/Source/MorvexProgram.h"
#include "Plugin/Engine/Source/MorvexScene.h"
#include "Plugin/Engine/Source/MorvexValueConverters.h"

class TMorvexAudioEngine;

// Tests read a device's private state through its probe, which the device
// befriends.
template <class TDevice>
class TMorvexDspProbe;

// The audio half of a device (the master stage and the ten effects). The
// base owns what every effect shares: the copy of the device's dry input,
// the common filter, the dry/wet mixer with panning and volume, the de-click
// crossfade that fades the device in when the sequencer starts it and out
// when it stops it, and the link to the scene whose values drive it.
// Subclasses add their algorithm through the hooks.
//
// Samples use the engine's scale of +-32768. Everything here runs on the
// audio thread; nothing allocates except SetBlockSize and SetSampleRate.
class TMorvexDspDevice : public TAudioObject
{
public:
  enum TDeClickState
  {
    kDeClickOff = 0,
    kDeClickFadingIn = 1,
    kDeClickOn = 2,
    kDeClickFadingOut = 3
  };

  // Filter types in the order of the model's "Type" choices.
  enum TFilterType
  {
    kFilterOff = 0,
    kFilterLowpass = 1,
    kFilterBandpass = 2,
    kFilterBandstop = 3,
    kFilterHighpass = 4
  };

  // Takes rate, block size and tempo from the engine (44100, 256 and 120
  // without one) and enters itself into the engine's device table.
  TMorvexDspDevice(TMorvexDevice* pDeviceModel, TMorvexAudioEngine* pEngine, int DeviceIndex);
  ~TMorvexDspDevice() override;

  // --- Virtual operations

  // Keeps a copy of the input as the dry signal of this sub-block, then
  // AnalyzeDry.
  virtual void PreProcess(const float* pLeft, const float* pRight, int Frames);
  // Effect, filter, mixer and (while fading) de-click, in place.
  virtual void Process(float* pLeft, float* pRight, int Frames);
  virtual void AnalyzeDry(const float* pDryLeft, const float* pDryRight, int Frames);
  // The effect's own algorithm, in place; the base passes the signal on.
  virtual void ProcessEffect(float* pLeft, float* pRight, int Frames);
  // A query of the device family that nobody asks; answers false.
  virtual bool DeviceQuery() const;
  virtual void OnSampleRateChanged(int SampleRate);
  virtual void OnTempoChanged(float BeatsPerMinute);
  virtual void OnBlockSizeChanged(int Frames);
  // The sequencer starts a stopped device.
  virtual void OnStart();
  // The sequencer starts a running device again; by default OnStart.
  virtual void OnRetrigger();
  // After the common parameters were read from the scene.
  virtual void OnSceneParametersApplied();
  // The effect's own audio state back to what a new device has at the
  // current rate, block size and tempo; its parameters stay. Allocates
  // nothing.
  virtual void OnClearAudio();

  // --- Set-up, called by the engine

  // Nothing when unchanged. Otherwise a new de-click length of
  // round(rate / 1000) samples, then OnSampleRateChanged.
  void SetSampleRate(int SampleRate);
  // Nothing when unchanged. Otherwise new zeroed dry buffers of exactly
  // Frames samples, then OnBlockSizeChanged.
  void SetBlockSize(int Frames);
  // Always calls OnTempoChanged.
  void SetTempo(float BeatsPerMinute);
  // A clean start, as a new device makes it: off at once (no fade, not
  // following the scene), dry copies, filter and de-click cleared, then
  // OnClearAudio. The parameters read so far stay. Allocates nothing.
  void ClearAudio();

  int SampleRate() const { return mSampleRate; }
  int BlockSize() const { return mBlockSize; }
  float Tempo() const { return mTempo; }

  // --- Running, called by the engine at step boundaries

  bool IsRunning() const { return mIsRunning; }
  // Follows the scene again and fades in; a running device is retriggered.
  void Start();
  // Freezes the parameters and fades out.
  void Stop();

  // --- Program and scene

  void SetProgram(TMorvexProgram* pProgram);
  // Also applies the scene's parameters while the device follows the scene.
  void SetScene(TMorvexScene* pScene);
  void FollowScene();
  void StopFollowingScene();
  bool FollowsScene() const { return mFollowsScene; }
  // Reads the common parameters (and through the hook the effect's own)
  // from the scene; nothing while the device does not follow it.
  void ApplySceneParameters();

  TMorvexProgram* Program() const { return mpProgram; }
  TMorvexScene* Scene() const { return mpScene; }
  TMorvexDevice* DeviceModel() const { return mpDeviceModel; }
  TMorvexAudioEngine* Engine() const { return mpEngine; }

  // --- The stages of Process

  void ProcessFilter(float* pLeft, float* pRight, int Frames);
  // out = ((1 - mix) * dry + mix * processed) * pan gain * 2 * volume.
  void ProcessMixer(float* pLeft, float* pRight, int Frames);
  void ProcessDeClick(float* pLeft, float* pRight, int Frames);

  // --- State, for the engine, the effects and tests

  int DeClickState() const { return mDeClickState; }
  int DeClickLength() const { return mDeClickLength; }
  int DeClickPosition() const { return mDeClickPosition; }
  TMorvexDeClickEnvelope* DeClickEnvelope() const { return mpDeClickEnvelope; }

  int FilterType() const { return mFilterType; }
  // The ladder mode of a filter type; -1 for Off (and unknown types).
  static int SFilterMode(int FilterType);

  const TRampable<float>& MixerMix() const { return mMixerMix; }
  const TRampable<float>& MixerPanning() const { return mMixerPanning; }
  const TRampable<float>& MixerVolume() const { return mMixerVolume; }
  const TRampable<float>& FilterFrequency() const { return mFilterFrequency; }
  const TRampable<float>& FilterQ() const { return mFilterQ; }
  const TLadderFilter& Filter() const { return mFilter; }

  // The dry copy of the current sub-block (BlockSize samples).
  const float* DryLeft() const { return mDryLeft.FirstRead(); }
  const float* DryRight() const { return mDryRight.FirstRead(); }

  // Equal-power pan gains, exactly 1 at the centre, and the volume factor
  // (0.5 is unity).
  static void SPanGains(float Panning, float& LeftGain, float& RightGain);
  static float SVolumeFactor(float Volume) { return 2.0f * Volume; }

protected:
  // New targets for the mixer's ramps, for stages that drive the mixer
  // themselves.
  void SetMixerTargets(float Mix, float Panning, float Volume);

  // The scene's value of the device's parameter at Offset from its first
  // host index; the offsets are those of the device's model.
  float SceneValue(const TMorvexScene* pScene, int Offset) const
  {
    return pScene->ParameterValue(mFirstHostIndex + Offset);
  }

  // The restart crossfade of the effects that play a recording: 1 ms at
  // SampleRate, at least one sample. Gives the envelope that length and
  // both buffers that many zeroed samples; returns the length.
  static int SSetUpRestartCrossfade(int SampleRate, TMorvexDeClickEnvelope* pEnvelope,
    TArray<float, TAlignedAllocator<float, 16> >& IncomingLeft,
    TArray<float, TAlignedAllocator<float, 16> >& IncomingRight);

private:
  // Fading in becomes on; fading out becomes off and stops the device.
  void FinishFade();

  TArray<float, TAlignedAllocator<float, 16> > mDryLeft;
  TArray<float, TAlignedAllocator<float, 16> > mDryRight;
  TPtr<TMorvexProgram> mpProgram;
  TPtr<TMorvexScene> mpScene;
  TRampable<float> mMixerMix;
  TRampable<float> mMixerPanning;
  TRampable<float> mMixerVolume;
  int mDeClickState;
  int mFilterType;
  TRampable<float> mFilterFrequency;
  TRampable<float> mFilterQ;
  TPtr<TMorvexValueConverter> mpFilterTypeConverter;
  TPtr<TMorvexValueConverter> mpFilterFrequencyConverter;
  TMorvexDisplayValueCache mFilterTypeDisplay;
  TMorvexDisplayValueCache mFilterFrequencyDisplay;
  bool mFollowsScene;
  int mDeClickLength;
  int mDeClickPosition;
  TPtr<TMorvexDeClickEnvelope> mpDeClickEnvelope;
  bool mIsRunning;
  int mSampleRate;
  int mBlockSize;
  float mTempo;
  TPtr<TMorvexDevice> mpDeviceModel;
  TMorvexAudioEngine* mpEngine;
  int mFirstHostIndex;
  TLadderFilter mFilter;
};
