#pragma once

#include "Framework/Audio/Source/EnvelopeFollower.h"
#include "Framework/CoreTypes/Source/Pointer.h"

#include "Plugin/Engine/Source/MorvexDspDevice.h"
#include "Plugin/Engine/Source/MorvexValueConverters.h"

// The audio half of the Lofi (kDeviceIndex): holds input samples as if
// resampled at a lower rate, quantises them to the bit depth, and lets the
// input level push the resampling frequency up or down. Clock, held
// samples and follower run on across stop and start.
class TMorvexLofiDspDevice : public TMorvexDspDevice
{
public:
  enum
  {
    kDeviceIndex = 6
  };

  enum TType
  {
    kTypeSigned = 0,
    kTypeUnsigned = 1
  };

  // pDeviceModel is the document's Lofi model (a TMorvexLofiDevice).
  TMorvexLofiDspDevice(TMorvexDevice* pDeviceModel, TMorvexAudioEngine* pEngine);
  ~TMorvexLofiDspDevice() override;

  void ProcessEffect(float* pLeft, float* pRight, int Frames) override;
  void OnSampleRateChanged(int SampleRate) override;
  void OnSceneParametersApplied() override;
  void OnClearAudio() override;

  // The quantiser on its own: a held sample in the engine's scale to the
  // output sample.
  static float SQuantize(float Held, float BitDepth, int Type);

private:
  // The follower's coefficients (three exp) for the current times and rate,
  // computed again only when one of them changed.
  void UpdateFollowerTimes();

  friend class TMorvexDspProbe<TMorvexLofiDspDevice>;

  double mPhase;
  float mHeldLeft;
  float mHeldRight;
  float mBitDepth;
  int mType;
  TPtr<TMorvexValueConverter> mpFrequencyConverter;
  TPtr<TMorvexValueConverter> mpBitDepthConverter;
  TPtr<TMorvexValueConverter> mpTypeConverter;
  TPtr<TMorvexValueConverter> mpFMAttackConverter;
  TPtr<TMorvexValueConverter> mpFMReleaseConverter;
  double mSampleRate;
  double mFrequency;
  float mFMDepth;
  double mFMAttack;
  double mFMRelease;
  double mEnvelope;
  // The follower gives the coefficients; the unsmoothed level is kept here
  // because its release stops at the single-precision 0.00001.
  TEnvelopeFollower mFollower;
  double mFollowerLevel;
  // What the follower's coefficients were computed from.
  double mFollowerAttack;
  double mFollowerRelease;
  double mFollowerSampleRate;
  TMorvexDisplayValueCache mFrequencyDisplay;
  TMorvexDisplayValueCache mTypeDisplay;
  TMorvexDisplayValueCache mBitDepthDisplay;
  TMorvexDisplayValueCache mFMAttackDisplay;
  TMorvexDisplayValueCache mFMReleaseDisplay;
};
