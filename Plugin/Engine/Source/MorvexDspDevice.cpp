/*
 * Carries a device's sound through a sub-block: PreProcess stores the dry input, then Process runs
 * effect, filter, mixer and de-click in place. Mixer and de-click both read the dry copy, so
 * PreProcess has to come first with the same frames. Start and Stop only set the state and the
 * fade position; ProcessDeClick advances the fade, and a stopped device counts as running until
 * its fade-out has ended. Scene values arrive as ramp targets set by ApplySceneParameters, and the
 * filter and mixer step the ramps towards them.
 */
#include "Plugin/Engine/Source/MorvexDspDevice.h"

#include "Framework/Audio/Source/DspHelpers.h"
#include "Framework/Audio/Source/SampleBuffers.h"
#include "Framework/CoreTypes/Source/Memory.h"

#include "Plugin/Engine/Source/MorvexAudioEngine.h"
#include "Plugin/Engine/Source/MorvexDeviceParameter.h"
#include "Plugin/Engine/Source/MorvexHostParameters.h"

#include <cmath>
#include <cstdint>

namespace
{
  // Holds only until the constructor calls SetSampleRate, which replaces it, by 44 samples at
  // 44100 Hz.
  const int kInitialDeClickLength = 64;
  const int kDefaultSampleRate = 44100;
  const int kDefaultBlockSize = 256;
  const float kDefaultTempo = 120.0f;

  // The parameter ramps settle within a couple of milliseconds.
  const float kParameterRampCoefficient = 1.0f / 64.0f;

  // sqrt(0.5) in single precision: the pan gains are exactly 1 at the centre.
  const float kCenterPanGain = 0.70710677f;

  int SMin(int A, int B)
  {
    return (A < B) ? A : B;
  }

  // The settled mixer on one channel. The processed samples are the
  // engine's buffer, the dry ones the device's own copy: they never
  // overlap, so the loop vectorises without run-time checks.
  void SMixChannel(float* __restrict pProcessed, const float* __restrict pDry, int Frames,
    float DryAmount, float Mix, float Gain, float VolumeFactor)
  {
    for (int i = 0; i < Frames; ++i)
    {
      // The factors are multiplied in the same order as in the gliding loop of ProcessMixer. Float
      // rounding depends on the grouping, so regrouping them here could make settled and gliding
      // samples differ slightly.
      pProcessed[i] = (DryAmount * pDry[i] + Mix * pProcessed[i]) * Gain * VolumeFactor;
    }
  }

  // Both channels in one loop, for channels that do not overlap each other
  // (the engine's two buffers): the same samples as two SMixChannel calls
  // at half the loop's fixed cost, which the master pays for every block.
  void SMixChannels(float* __restrict pLeft, float* __restrict pRight,
    const float* __restrict pDryLeft, const float* __restrict pDryRight, int Frames,
    float DryAmount, float Mix, float LeftGain, float RightGain, float VolumeFactor)
  {
    for (int i = 0; i < Frames; ++i)
    {
      pLeft[i] = (DryAmount * pDryLeft[i] + Mix * pLeft[i]) * LeftGain * VolumeFactor;
      pRight[i] = (DryAmount * pDryRight[i] + Mix * pRight[i]) * RightGain * VolumeFactor;
    }
  }
}

// =================================================================================================

TMorvexDspDevice::TMorvexDspDevice(TMorvexDevice* pDeviceModel, TMorvexAudioEngine* pEngine,
  int DeviceIndex)
  : mDeClickState(kDeClickOff),
    mFilterType(kFilterOff),
    mFollowsScene(false),
    mDeClickLength(kInitialDeClickLength),
    mDeClickPosition(0),
    mpDeClickEnvelope(new TMorvexDeClickEnvelope(kInitialDeClickLength)),
    mIsRunning(false),
    mSampleRate(-1),
    mBlockSize(-1),
    mTempo(kDefaultTempo),
    mpDeviceModel(pDeviceModel),
    mpEngine(pEngine),
    mFirstHostIndex(TMorvexHostParameters::SFirstHostIndex(DeviceIndex))
{
  TMorvexDeviceDocument* pDocument = pDeviceModel ? pDeviceModel->Document() : nullptr;
  if (pDocument)
  {
    mpProgram = pDocument->ActiveProgram();
    if (mpProgram)
    {
      mpScene = mpProgram->ActiveScene();
    }
  }

  // While the object is still a plain TMorvexDspDevice these reach only the
  // base's empty hooks: subclasses run their own hooks from their
  // constructors when they need the initial state.
  int SampleRate = kDefaultSampleRate;
  int BlockSize = kDefaultBlockSize;
  float Tempo = kDefaultTempo;
  if (pEngine)
  {
    SampleRate = pEngine->SampleRate();
    BlockSize = pEngine->BlockSize();
    Tempo = pEngine->Tempo();
  }
  // Rate and block size start at -1, so these calls get past the tests for an unchanged value and
  // set up the de-click length and the dry buffers.
  SetSampleRate(SampleRate);
  SetBlockSize(BlockSize);
  SetTempo(Tempo);

  if (pEngine)
  {
    pEngine->SetDspDevice(DeviceIndex, this);
  }

  // Start from the model's values; the first Start replaces them from the
  // scene.
  if (pDeviceModel)
  {
    const float Mix = pDeviceModel->MixerMixParameter()->Value();
    const float Panning = pDeviceModel->MixerPanningParameter()->Value();
    const float Volume = pDeviceModel->MixerVolumeParameter()->Value();
    mMixerMix = TRampable<float>(Mix, kParameterRampCoefficient);
    mMixerPanning = TRampable<float>(Panning, kParameterRampCoefficient);
    mMixerVolume = TRampable<float>(Volume, kParameterRampCoefficient);

    TMorvexDeviceParameter* pType = pDeviceModel->FilterTypeParameter();
    TMorvexDeviceParameter* pFrequency = pDeviceModel->FilterFrequencyParameter();
    // ApplySceneParameters needs both converters later to turn the scene's stored type and
    // frequency into display values.
    mpFilterTypeConverter = pType->Converter();
    mpFilterFrequencyConverter = pFrequency->Converter();
    mFilterType = (int)pType->DisplayValue();

    mFilterFrequency = TRampable<float>(pFrequency->Value(), kParameterRampCoefficient);
    mFilterQ = TRampable<float>(pDeviceModel->FilterQParameter()->Value(),
      kParameterRampCoefficient);
  }
}

TMorvexDspDevice::~TMorvexDspDevice() = default;

// -------------------------------------------------------------------------------------------------
// Hooks

void TMorvexDspDevice::PreProcess(const float* pLeft, const float* pRight, int Frames)
{
  // Limited to what the dry buffers hold: with a block size of 256, a call with 300 frames copies
  // 256. ProcessMixer and ProcessDeClick use the same limit and so do not read past the copy.
  const int Count = SMin(Frames, SMin(mDryLeft.Size(), mDryRight.Size()));
  gCopySamples(pLeft, mDryLeft.FirstWrite(), Count);
  gCopySamples(pRight, mDryRight.FirstWrite(), Count);
  AnalyzeDry(mDryLeft.FirstRead(), mDryRight.FirstRead(), Count);
}

void TMorvexDspDevice::Process(float* pLeft, float* pRight, int Frames)
{
  if (mFollowsScene)
  {
    // Read again for each sub-block, so a value changed in the scene becomes a target before the
    // stages run.
    ApplySceneParameters();
  }

  // The order shapes the sound. The filter comes before the mixer and so leaves the dry share
  // unfiltered, while panning and volume act on both shares. The de-click comes last because it
  // fades between the untouched input and the finished output.
  ProcessEffect(pLeft, pRight, Frames);
  ProcessFilter(pLeft, pRight, Frames);
  ProcessMixer(pLeft, pRight, Frames);

  if (mDeClickState == kDeClickFadingIn || mDeClickState == kDeClickFadingOut)
  {
    ProcessDeClick(pLeft, pRight, Frames);
  }
}

void TMorvexDspDevice::AnalyzeDry(const float* pDryLeft, const float* pDryRight, int Frames)
{
}

void TMorvexDspDevice::ProcessEffect(float* pLeft, float* pRight, int Frames)
{
}

bool TMorvexDspDevice::DeviceQuery() const
{
  return false;
}

void TMorvexDspDevice::OnSampleRateChanged(int SampleRate)
{
}

void TMorvexDspDevice::OnTempoChanged(float BeatsPerMinute)
{
}

void TMorvexDspDevice::OnBlockSizeChanged(int Frames)
{
}

void TMorvexDspDevice::OnStart()
{
}

void TMorvexDspDevice::OnRetrigger()
{
  OnStart();
}

void TMorvexDspDevice::OnSceneParametersApplied()
{
}

void TMorvexDspDevice::OnClearAudio()
{
}

// -------------------------------------------------------------------------------------------------
// Set-up

void TMorvexDspDevice::SetSampleRate(int SampleRate)
{
  if (SampleRate == mSampleRate)
  {
    return;
  }

  mSampleRate = SampleRate;
  // A position counted in the old length would point elsewhere in the new envelope, so a fade in
  // progress starts over. The fade state itself stays.
  mDeClickPosition = 0;
  // One millisecond in samples: 44100 Hz gives 44, 96000 Hz gives 96 and 400 Hz gives 0, a length
  // that ProcessDeClick handles separately.
  const int Length = gRoundAwayFromZero((double)SampleRate * 0.001);
  mDeClickLength = (Length > 0) ? Length : 0;
  mpDeClickEnvelope->SetLength(mDeClickLength);

  // Called last, so that an override asking for the sample rate or the de-click length gets the
  // new values.
  OnSampleRateChanged(SampleRate);
}

void TMorvexDspDevice::SetBlockSize(int Frames)
{
  if (Frames == mBlockSize)
  {
    return;
  }

  // The old contents are of no use: the next sub-block copies its own.
  const int Size = (Frames > 0) ? Frames : 0;
  mDryLeft.SetSize(Size);
  mDryRight.SetSize(Size);
  if (Size > 0)
  {
    TMemory::Zero(mDryLeft.FirstWrite(), (size_t)Size * sizeof(float));
    TMemory::Zero(mDryRight.FirstWrite(), (size_t)Size * sizeof(float));
  }
  // Keeps the value as it was passed, even if the buffers were sized 0 for a negative one, so that
  // the same call made again returns early.
  mBlockSize = Frames;

  OnBlockSizeChanged(Frames);
}

void TMorvexDspDevice::SetTempo(float BeatsPerMinute)
{
  mTempo = BeatsPerMinute;
  OnTempoChanged(BeatsPerMinute);
}

void TMorvexDspDevice::ClearAudio()
{
  // With the running flag and the fade state both off, the next Start takes its full path: the
  // ramps snap to their targets and the fade-in begins at position 0.
  mIsRunning = false;
  mFollowsScene = false;
  mDeClickState = kDeClickOff;
  mDeClickPosition = 0;
  gClearInPlace(mDryLeft);
  gClearInPlace(mDryRight);
  mFilter.Reset();

  OnClearAudio();
}

// -------------------------------------------------------------------------------------------------
// Start and stop

void TMorvexDspDevice::Start()
{
  // Has to come before the snaps below: it sets the ramp targets from the scene, and snapping
  // first would jump to the old targets.
  FollowScene();

  if (mIsRunning)
  {
    // Also during a fade-out: the effect restarts, the fade-out goes on.
    OnRetrigger();
    return;
  }

  if (mDeClickState == kDeClickFadingIn)
  {
    return;
  }

  // Stays true until FinishFade completes a fade-out or ClearAudio switches the device off.
  mIsRunning = true;
  mDeClickState = kDeClickFadingIn;
  mDeClickPosition = 0;

  // A device that starts must not glide in from stale values.
  mMixerMix.SnapToTarget();
  mMixerPanning.SnapToTarget();
  mMixerVolume.SnapToTarget();
  mFilterFrequency.SnapToTarget();
  mFilterQ.SnapToTarget();

  OnStart();
}

void TMorvexDspDevice::Stop()
{
  // The parameters freeze at their last values for the fade-out.
  StopFollowingScene();

  // A second Stop during the fade-out must not reset the position, or the fade would begin again
  // at the full processed level. A device that is not running has nothing to fade.
  if (mIsRunning && mDeClickState != kDeClickFadingOut)
  {
    mDeClickState = kDeClickFadingOut;
    mDeClickPosition = 0;
  }
}

// -------------------------------------------------------------------------------------------------
// Program and scene

void TMorvexDspDevice::SetProgram(TMorvexProgram* pProgram)
{
  mpProgram = pProgram;
}

void TMorvexDspDevice::SetScene(TMorvexScene* pScene)
{
  mpScene = pScene;
  // Sets only targets for the ramped values, so a running device glides to the new scene. The
  // filter type has no ramp and switches at once.
  ApplySceneParameters();
}

void TMorvexDspDevice::FollowScene()
{
  if (mFollowsScene)
  {
    return;
  }
  // Must be set before the call below, which returns without reading anything while the flag is
  // false.
  mFollowsScene = true;
  ApplySceneParameters();
}

void TMorvexDspDevice::StopFollowingScene()
{
  mFollowsScene = false;
}

void TMorvexDspDevice::ApplySceneParameters()
{
  if (!mFollowsScene || !mpScene || !mpDeviceModel)
  {
    return;
  }

  // The six common parameters from "Mix" on are consecutive in the list.
  const TMorvexDeviceParameter* pMix = mpDeviceModel->MixerMixParameter();
  const int Mix = pMix ? pMix->HostIndex() : -1;
  // Steps back from the host index of "Mix" to the device's first parameter. If the mix offset
  // were 3 and the host index 20, First would be 17 and each offset below would count from there.
  const int First = Mix - TMorvexDevice::kMixerMixOffset;
  // One test covers the whole run because the Q offset is taken as its highest. Leaving here keeps
  // the old targets and also skips OnSceneParametersApplied.
  if (Mix < 0 || First + TMorvexDevice::kFilterQOffset >= TMorvexScene::kNumberOfParameters)
  {
    return;
  }

  const TMorvexScene* pScene = mpScene;
  mMixerMix.SetTarget(pScene->ParameterValue(First + TMorvexDevice::kMixerMixOffset));
  mMixerPanning.SetTarget(pScene->ParameterValue(First + TMorvexDevice::kMixerPanningOffset));
  mMixerVolume.SetTarget(pScene->ParameterValue(First + TMorvexDevice::kMixerVolumeOffset));

  const float Type = pScene->ParameterValue(First + TMorvexDevice::kFilterTypeOffset);
  // Without a converter the filter is switched off, whereas a frequency without one is used as
  // stored.
  mFilterType = mpFilterTypeConverter ?
    (int)mFilterTypeDisplay.Display(mpFilterTypeConverter, Type) : kFilterOff;

  const float Frequency = pScene->ParameterValue(First + TMorvexDevice::kFilterFrequencyOffset);
  mFilterFrequency.SetTarget(mpFilterFrequencyConverter ?
    mFilterFrequencyDisplay.Display(mpFilterFrequencyConverter, Frequency) : Frequency);

  mFilterQ.SetTarget(pScene->ParameterValue(First + TMorvexDevice::kFilterQOffset));

  OnSceneParametersApplied();
}

void TMorvexDspDevice::SetMixerTargets(float Mix, float Panning, float Volume)
{
  // While the device follows the scene, each Process sets these targets from the scene first.
  // Values set from OnSceneParametersApplied or ProcessEffect come after that and before
  // ProcessMixer, so they hold for the sub-block.
  mMixerMix.SetTarget(Mix);
  mMixerPanning.SetTarget(Panning);
  mMixerVolume.SetTarget(Volume);
}

int TMorvexDspDevice::SSetUpRestartCrossfade(int SampleRate, TMorvexDeClickEnvelope* pEnvelope,
  TArray<float, TAlignedAllocator<float, 16> >& IncomingLeft,
  TArray<float, TAlignedAllocator<float, 16> >& IncomingRight)
{
  const int Crossfade = gRoundAwayFromZero((double)SampleRate * 0.001);
  // Unlike the de-click length this is never 0: at 400 Hz the rounding gives 0 and the length
  // becomes 1.
  const int Length = (Crossfade > 0) ? Crossfade : 1;
  pEnvelope->SetLength(Length);
  gResizeAndClear(IncomingLeft, Length);
  gResizeAndClear(IncomingRight, Length);
  return Length;
}

// -------------------------------------------------------------------------------------------------
// Processing stages

int TMorvexDspDevice::SFilterMode(int FilterType)
{
  // Stored sounds depend on this mapping: Bandpass takes the ladder's band
  // mix, Bandstop its band-pass, Highpass the input minus that band-pass.
  switch (FilterType)
  {
    case kFilterLowpass: return 0;
    case kFilterBandpass: return 1;
    case kFilterBandstop: return 2;
    case kFilterHighpass: return 3;
    // Covers kFilterOff as well; ProcessFilter takes a negative mode as a signal to leave the
    // samples alone.
    default: return -1;
  }
}

void TMorvexDspDevice::ProcessFilter(float* pLeft, float* pRight, int Frames)
{
  const int Mode = SFilterMode(mFilterType);
  // The frequency and Q ramps are not stepped on this way out, so a glide waits while the filter
  // is off and goes on once a type is chosen.
  if (Mode < 0 || Frames <= 0)
  {
    return;
  }

  const double SampleRate = (double)mSampleRate;
  // Both ramps must be at rest, since one set of coefficients then serves the whole block. A glide
  // that ends inside the loop below reaches this faster path at the next call.
  if (mFilterFrequency.IsSettled() && mFilterQ.IsSettled())
  {
    mFilter.SetParameters(Mode, mFilterFrequency.Target(), SampleRate, mFilterQ.Target());
    mFilter.ProcessBlock(pLeft, pRight, Frames);
    return;
  }

  // Gliding: the filter recomputes its coefficients only when an argument
  // really changed.
  for (int i = 0; i < Frames; ++i)
  {
    const float Frequency = mFilterFrequency.Step();
    const float Q = mFilterQ.Step();
    mFilter.SetParameters(Mode, Frequency, SampleRate, Q);
    mFilter.ProcessSample(pLeft[i], pRight[i]);
  }
}

void TMorvexDspDevice::SPanGains(float Panning, float& LeftGain, float& RightGain)
{
  // Clamps to 0 to 1. A NaN fails both comparisons and becomes 0, so the square roots get neither
  // a NaN nor a negative number.
  const float Pan = (Panning > 1.0f) ? 1.0f : ((Panning >= 0.0f) ? Panning : 0.0f);
  // At 0.5 both gains are 1. At 0 the left gain is about 1.414 and the right one 0; at 1 it is the
  // other way round.
  LeftGain = std::sqrt(1.0f - Pan) / kCenterPanGain;
  RightGain = std::sqrt(Pan) / kCenterPanGain;
}

void TMorvexDspDevice::ProcessMixer(float* pLeft, float* pRight, int Frames)
{
  const int Count = SMin(Frames, SMin(mDryLeft.Size(), mDryRight.Size()));
  const float* pDryLeft = mDryLeft.FirstRead();
  const float* pDryRight = mDryRight.FirstRead();

  if (mMixerVolume.IsSettled() && mMixerPanning.IsSettled() && mMixerMix.IsSettled())
  {
    const float Mix = mMixerMix.Target();
    // With a mix of 0.25, a dry sample of 1000 and a processed one of 3000 give 750 + 750 = 1500,
    // which centred panning and a volume of 0.5 leave unchanged.
    const float DryAmount = 1.0f - Mix;
    float LeftGain, RightGain;
    SPanGains(mMixerPanning.Target(), LeftGain, RightGain);
    const float VolumeFactor = SVolumeFactor(mMixerVolume.Target());

    // Compared as integers, because the order of pointers into different arrays is not specified
    // by the language.
    const uintptr_t Left = (uintptr_t)pLeft;
    const uintptr_t Right = (uintptr_t)pRight;
    const uintptr_t Bytes = (uintptr_t)Count * sizeof(float);
    // SMixChannels promises the compiler that the two channels are separate. For 256 frames, or
    // 1024 bytes, a right buffer 1024 bytes after the left passes; one 512 bytes after it, or the
    // same buffer, goes through the two separate loops.
    if (Left + Bytes <= Right || Right + Bytes <= Left)
    {
      SMixChannels(pLeft, pRight, pDryLeft, pDryRight, Count, DryAmount, Mix, LeftGain,
        RightGain, VolumeFactor);
      return;
    }
    SMixChannel(pLeft, pDryLeft, Count, DryAmount, Mix, LeftGain, VolumeFactor);
    SMixChannel(pRight, pDryRight, Count, DryAmount, Mix, RightGain, VolumeFactor);
    return;
  }

  // At least one ramp is still moving, so all three take one step per frame, shared by both
  // channels, and the gains are worked out anew for each sample.
  for (int i = 0; i < Count; ++i)
  {
    const float Volume = mMixerVolume.Step();
    const float Panning = mMixerPanning.Step();
    const float Mix = mMixerMix.Step();

    const float DryAmount = 1.0f - Mix;
    float LeftGain, RightGain;
    SPanGains(Panning, LeftGain, RightGain);
    const float VolumeFactor = SVolumeFactor(Volume);

    pLeft[i] = (DryAmount * pDryLeft[i] + Mix * pLeft[i]) * LeftGain * VolumeFactor;
    pRight[i] = (DryAmount * pDryRight[i] + Mix * pRight[i]) * RightGain * VolumeFactor;
  }
}

void TMorvexDspDevice::FinishFade()
{
  if (mDeClickState == kDeClickFadingIn)
  {
    mDeClickState = kDeClickOn;
  }
  else if (mDeClickState == kDeClickFadingOut)
  {
    mDeClickState = kDeClickOff;
    // Changes together with the fade state, so IsRunning tells a caller when the fade-out is
    // really over.
    mIsRunning = false;
  }
}

void TMorvexDspDevice::ProcessDeClick(float* pLeft, float* pRight, int Frames)
{
  const int Count = SMin(Frames, SMin(mDryLeft.Size(), mDryRight.Size()));
  const float* pDryLeft = mDryLeft.FirstRead();
  const float* pDryRight = mDryRight.FirstRead();
  const TMorvexDeClickEnvelope* pEnvelope = mpDeClickEnvelope;

  for (int i = 0; i < Count; ++i)
  {
    // Tested for each sample because FinishFade can change the state inside the loop. The position
    // lasts between calls: a fade of 96 samples in sub-blocks of 64 takes 64 samples now and 32 in
    // the next.
    if (mDeClickState == kDeClickFadingIn || mDeClickState == kDeClickFadingOut)
    {
      if (mDeClickPosition < mDeClickLength)
      {
        const double Point = pEnvelope->Value(mDeClickPosition);
        // Fading out mirrors the envelope. For a point of 0.25, a dry sample of 1000 and a
        // processed one of 2000 give 1250 when fading in and 1750 when fading out.
        const double Wet = (mDeClickState == kDeClickFadingIn) ? Point : 1.0 - Point;
        const double Dry = 1.0 - Wet;
        pLeft[i] = (float)((double)pDryLeft[i] * Dry + (double)pLeft[i] * Wet);
        pRight[i] = (float)((double)pDryRight[i] * Dry + (double)pRight[i] * Wet);

        if (++mDeClickPosition >= mDeClickLength)
        {
          FinishFade();
        }
        // The sample is finished. Going on after the last step of a fade-out would meet the off
        // state below and overwrite the crossfaded value with the dry one.
        continue;
      }

      // A fade of no length (rates below 500 Hz) ends at once.
      FinishFade();
    }

    // With a fade-out of 44 samples in a sub-block of 256, samples 44 to 255 are replaced here.
    // After a fade-in the state is on, and the rest keeps the mixer's output.
    if (mDeClickState == kDeClickOff)
    {
      // The fade-out ended earlier in this sub-block.
      pLeft[i] = pDryLeft[i];
      pRight[i] = pDryRight[i];
    }
  }
}
