/*
 * Slows the input down without changing its pitch: it records the input and plays it back in
 * overlapping grains, each at normal speed, while the playhead that sets their starts moves by
 * mSpeed per frame. For each frame Schedule sets up grains whose counter is 0, Read blends a grain
 * with the one before it, and AdvanceGrain steps the counters. A retrigger starts a second,
 * incoming voice with its own short recording; ProcessEffect crossfades to it and then copies its
 * state and samples into the main voice. An envelope follower on the input lengthens or shortens
 * new grains.
 */
#include "Plugin/Engine/Source/MorvexStretcherDspDevice.h"

#include "Framework/Audio/Source/DspHelpers.h"
#include "Framework/CoreTypes/Source/Memory.h"

#include "Plugin/Engine/Source/MorvexDeviceParameter.h"
#include "Plugin/Engine/Source/MorvexScene.h"
#include "Plugin/Engine/Source/MorvexStretcherDevice.h"
#include "Plugin/Engine/Source/RandomState.h"

#include <cassert>
#include <cmath>

namespace
{
  // The model whose offsets place the parameters in the scene's list.
  using TModel = TMorvexStretcherDevice;

  // A fixed table read by fraction, since grain crossfades vary in length. The voice crossfade's
  // envelope instead has one point per sample.
  const int kGrainEnvelopePoints = 512;
  const int kInitialCrossfadeLength = 64;
  const float kInitialSpeed = 0.25f;
  const float kInitialGrainSize = 25.0f;
  const float kInitialSmoothing = 0.5f;
  const double kInitialSampleRate = 44100.0;
  const int kInitialGrainLength = 4410;
  const int kInitialGrainCrossfade = 2205;
  const double kDefaultAttack = 2.5;
  const double kDefaultRelease = 25.0;

  // Grains last 1 to 100 ms; the level moves them by up to 50 ms.
  const double kShortestGrain = 1.0;
  // Also sizes the recording and PlayheadLimit, so a longer grain needs more memory as well as a
  // wider clamp.
  const double kLongestGrain = 100.0;
  const double kModulationRange = 50.0;
}

// =================================================================================================

TMorvexStretcherDspDevice::TMorvexStretcherDspDevice(TMorvexDevice* pDeviceModel,
  TMorvexAudioEngine* pEngine)
  : TMorvexDspDevice(pDeviceModel, pEngine, kDeviceIndex),
    mSpeed(kInitialSpeed),
    mGrainSize(kInitialGrainSize),
    mSmoothing(kInitialSmoothing),
    mJitter(0.0f),
    mSampleRate(kInitialSampleRate),
    mRecordLength(0),
    mWritePosition(0),
    mPlayhead(0.0),
    mPreviousEnd{ 0, 0 },
    mGrainStart{ 0, 0 },
    mGrainCounter{ 0, 0 },
    mGrainLength{ kInitialGrainLength, kInitialGrainLength },
    mGrainCrossfade{ kInitialGrainCrossfade, kInitialGrainCrossfade },
    mGrainEnvelope(new TMorvexDeClickEnvelope(kGrainEnvelopePoints)),
    mCrossfadeLength(kInitialCrossfadeLength),
    mIncomingWritePosition(0),
    mIncomingPlayhead(0.0),
    mIncomingPreviousEnd{ 0, 0 },
    mIncomingGrainStart{ 0, 0 },
    mIncomingGrainCounter{ 0, 0 },
    mIncomingGrainLength{ kInitialGrainLength, kInitialGrainLength },
    mIncomingGrainCrossfade{ kInitialGrainCrossfade, kInitialGrainCrossfade },
    mCrossfadeEnvelope(new TMorvexDeClickEnvelope(kInitialCrossfadeLength)),
    mDepth(0.0f),
    mAttack(kDefaultAttack),
    mRelease(kDefaultRelease)
{
  mFollower.Reset();

  // With a model of another type the converters stay unset, and OnSceneParametersApplied then
  // leaves grain size, attack and release at their initial values.
  if (const TMorvexStretcherDevice* pModel =
        dynamic_cast<const TMorvexStretcherDevice*>(pDeviceModel))
  {
    mGrainSizeConverter = pModel->GrainSizeParameter()->Converter();
    mAttackConverter = pModel->GMAttackParameter()->Converter();
    mReleaseConverter = pModel->GMReleaseParameter()->Converter();
  }

  mSampleRate = (double)TMorvexDspDevice::SampleRate();
  mFollower.SetAttack(kDefaultAttack, mSampleRate);
  mFollower.SetRelease(kDefaultRelease, mSampleRate);

  // The base's constructor reached only its own empty hook.
  OnSampleRateChanged(TMorvexDspDevice::SampleRate());
}

TMorvexStretcherDspDevice::~TMorvexStretcherDspDevice() = default;

// -------------------------------------------------------------------------------------------------
// Set-up

void TMorvexStretcherDspDevice::OnSampleRateChanged(int SampleRate)
{
  const double Rate = (SampleRate > 0) ? (double)SampleRate : 0.0;

  // The parameters' times return at the next parameter application.
  mSampleRate = Rate;
  mFollower.SetAttack(kDefaultAttack, Rate);
  mFollower.SetRelease(kDefaultRelease, Rate);

  const int Crossfade = gRoundAwayFromZero(Rate * 0.001);
  // At 48000 Hz this is 48 samples. A length of 0 would keep ProcessEffect from ever entering the
  // crossfade, so a retrigger would have no effect.
  mCrossfadeLength = (Crossfade > 0) ? Crossfade : 1;
  mCrossfadeEnvelope->SetLength(mCrossfadeLength);
  gResizeAndClear(mIncomingLeft, mCrossfadeLength);
  gResizeAndClear(mIncomingRight, mCrossfadeLength);

  // 15 seconds the playhead may cover, plus two of the longest grains: one
  // starting at the limit and the continuation of the one before.
  mRecordLength = (int)(Rate * 60.0 * 8.0 * 0.03125) + 2 * (int)(Rate * 0.001 * kLongestGrain);
  // At 48000 Hz the sum is 720000 + 9600 = 729600 samples. A rate of 0 gives 0, and the minimum of
  // 1 keeps index 0 valid.
  if (mRecordLength < 1)
  {
    mRecordLength = 1;
  }
  gResizeAndClear(mRecordLeft, mRecordLength);
  gResizeAndClear(mRecordRight, mRecordLength);

  OnStart();
}

void TMorvexStretcherDspDevice::OnStart()
{
  mWritePosition = 0;
  mPlayhead = 0.0;
  // Grain lengths and crossfades stay; new ones are drawn at once because
  // the counters are 0.
  for (int Channel = kLeft; Channel <= kRight; ++Channel)
  {
    mGrainCounter[Channel] = 0;
    mGrainStart[Channel] = 0;
    mPreviousEnd[Channel] = 0;
  }

  OnRetrigger();
}

void TMorvexStretcherDspDevice::OnRetrigger()
{
  // A new stretch of the input from now on; the output crossfades to it.
  mIncomingWritePosition = 0;
  // The main voice plays on untouched. It is the write position back at 0 that makes ProcessEffect
  // run the crossfade; the old incoming samples may stay because grains read only what has been
  // recorded anew.
  mIncomingPlayhead = 0.0;
  for (int Channel = kLeft; Channel <= kRight; ++Channel)
  {
    mIncomingGrainCounter[Channel] = 0;
    mIncomingGrainStart[Channel] = 0;
    mIncomingPreviousEnd[Channel] = 0;
  }
}

void TMorvexStretcherDspDevice::OnClearAudio()
{
  // The follower keeps the parameters' times; only its levels go.
  mFollower.ClearEnvelope();

  gClearInPlace(mRecordLeft);
  gClearInPlace(mRecordRight);
  gClearInPlace(mIncomingLeft);
  gClearInPlace(mIncomingRight);

  // A new device's grains; the positions and counters are a start's.
  for (int Channel = kLeft; Channel <= kRight; ++Channel)
  {
    // Schedule still compares the right length from before its redraw, so the old lengths are
    // state that a clear has to reset too.
    mGrainLength[Channel] = kInitialGrainLength;
    mGrainCrossfade[Channel] = kInitialGrainCrossfade;
    mIncomingGrainLength[Channel] = kInitialGrainLength;
    mIncomingGrainCrossfade[Channel] = kInitialGrainCrossfade;
  }
  OnStart();
}

void TMorvexStretcherDspDevice::OnSceneParametersApplied()
{
  const TMorvexScene* pScene = Scene();
  if (!pScene)
  {
    return;
  }

  // Speed counts from the next frame. Size, smoothing, depth and jitter are read when a grain is
  // scheduled, so a running grain keeps its length and crossfade.
  mSpeed = SceneValue(pScene, TModel::kSpeedOffset);
  mSmoothing = SceneValue(pScene, TModel::kSmoothingOffset);
  mDepth = SceneValue(pScene, TModel::kDepthOffset);
  mJitter = SceneValue(pScene, TModel::kJitterOffset);

  if (mGrainSizeConverter)
  {
    mGrainSize = mGrainSizeConverter->ValueToDisplay(SceneValue(pScene, TModel::kGrainSizeOffset));
  }
  if (mAttackConverter)
  {
    mAttack = mAttackConverter->ValueToDisplay(SceneValue(pScene, TModel::kAttackOffset));
    mFollower.SetAttack(mAttack, mSampleRate);
  }
  if (mReleaseConverter)
  {
    mRelease = mReleaseConverter->ValueToDisplay(SceneValue(pScene, TModel::kReleaseOffset));
    mFollower.SetRelease(mRelease, mSampleRate);
  }
}

// -------------------------------------------------------------------------------------------------
// Grains

int TMorvexStretcherDspDevice::PlayheadLimit() const
{
  const double SamplesPerMs = 0.001 * mSampleRate;
  // Must use the same grain term as OnSampleRateChanged. At 48000 Hz the limit is 720000: a
  // 4800-sample grain starting there ends before 724800, and its continuation under the next grain
  // reaches at most 729599, the last index of the recording.
  return mRecordLength - 2 * (int)(SamplesPerMs * kLongestGrain);
}

TMorvexStretcherDspDevice::TVoice TMorvexStretcherDspDevice::MainVoice()
{
  // Holds pointers into the device, so Schedule and AdvanceGrain change the members themselves and
  // the same code serves both voices. The values are matched by position: their order must follow
  // TVoice's fields.
  return TVoice { &mPlayhead, mPreviousEnd, mGrainStart, mGrainCounter, mGrainLength,
    mGrainCrossfade };
}

TMorvexStretcherDspDevice::TVoice TMorvexStretcherDspDevice::IncomingVoice()
{
  return TVoice { &mIncomingPlayhead, mIncomingPreviousEnd, mIncomingGrainStart,
    mIncomingGrainCounter, mIncomingGrainLength, mIncomingGrainCrossfade };
}

int TMorvexStretcherDspDevice::DrawGrainLength(double Low, double Range,
  double SamplesPerMs) const
{
  double Milliseconds = gNextRandomValue() * Range + Low;
  // Written so that a level that is not a number still gives a grain.
  if (!(Milliseconds >= kShortestGrain))
  {
    Milliseconds = kShortestGrain;
  }
  else if (Milliseconds > kLongestGrain)
  {
    Milliseconds = kLongestGrain;
  }
  // At 48000 Hz, 25 ms become 1200 samples.
  return (int)(Milliseconds * SamplesPerMs);
}

int TMorvexStretcherDspDevice::GrainCrossfadeFor(int Length, int ShortestCrossfade) const
{
  // Smoothing is the share of the grain spent fading in: 0.5 of 1200 samples gives 600, while 0
  // falls back to the shortest crossfade of about 1 ms. The cap at Length matters for a right
  // grain cut short to rejoin the left: its fade must be over before it ends.
  const int Smoothed = (int)((float)Length * mSmoothing);
  const int Crossfade = (Smoothed > ShortestCrossfade) ? Smoothed : ShortestCrossfade;
  return (Crossfade < Length) ? Crossfade : Length;
}

void TMorvexStretcherDspDevice::Schedule(const TVoice& Voice, double SamplesPerMs,
  int ShortestCrossfade)
{
  // The grain window in ms: the size, moved by the level, widened by the
  // jitter.
  const double Centre = ((double)mDepth - 0.5) * 2.0 * kModulationRange *
    mFollower.SmoothedEnvelope() + (double)mGrainSize;
  // With depth 0.75, a level of 0.5 and a size of 25 ms the centre is 12.5 + 25 = 37.5 ms; jitter
  // 0.2 then spreads it by 7.5, giving 30 to 45 ms.
  const double Spread = (double)mJitter * Centre;
  const double Low = (Centre - Spread > kShortestGrain) ? Centre - Spread : kShortestGrain;
  const double High = (Centre + Spread < kLongestGrain) ? Centre + Spread : kLongestGrain;
  // Negative when the level pushes the centre out of the grain limits. With a centre of 125 ms and
  // no jitter, Low is 125 and High 100; the draw falls between them and DrawGrainLength cuts it to
  // 100.
  const double Range = High - Low;

  const int Start = (int)*Voice.pPlayhead;

  // The left channel goes first because the right one may take over its fresh length and counter.
  if (Voice.pGrainCounter[kLeft] == 0)
  {
    Voice.pGrainLength[kLeft] = DrawGrainLength(Low, Range, SamplesPerMs);
    Voice.pGrainStart[kLeft] = Start;
    Voice.pGrainCrossfade[kLeft] =
      GrainCrossfadeFor(Voice.pGrainLength[kLeft], ShortestCrossfade);
  }

  if (Voice.pGrainCounter[kRight] == 0)
  {
    // If the left grain has 1200 samples and stands at 300, the right one gets 900. The counter
    // stays below the length, so at least one sample remains.
    if (mJitter == 0.0f && Voice.pGrainLength[kLeft] != Voice.pGrainLength[kRight])
    {
      // Ends together with the left grain, so that both run in step again.
      Voice.pGrainLength[kRight] = Voice.pGrainLength[kLeft] - Voice.pGrainCounter[kLeft];
    }
    else
    {
      Voice.pGrainLength[kRight] = DrawGrainLength(Low, Range, SamplesPerMs);
    }
    Voice.pGrainStart[kRight] = Start;
    Voice.pGrainCrossfade[kRight] =
      GrainCrossfadeFor(Voice.pGrainLength[kRight], ShortestCrossfade);
  }
}

float TMorvexStretcherDspDevice::Read(const TVoice& Voice, int Channel, const float* pRecording,
  int RecordingSize) const
{
  const int k = Voice.pGrainCounter[Channel];
  const int Crossfade = Voice.pGrainCrossfade[Channel];
  const int Current = k + Voice.pGrainStart[Channel];
  assert(Current >= 0 && Current < RecordingSize);

  // This test also guards the division: a crossfade of 0 never gets here. After a start both
  // positions begin at 0, so the first fade blends equal samples.
  if (k < Crossfade)
  {
    // The previous grain goes on past its end while this one fades in.
    const int Previous = k + Voice.pPreviousEnd[Channel];
    assert(Previous >= 0 && Previous < RecordingSize);
    const float t = (float)mGrainEnvelope->Interpolate((double)k / (double)Crossfade);
    return (1.0f - t) * pRecording[Previous] + t * pRecording[Current];
  }
  return pRecording[Current];
}

void TMorvexStretcherDspDevice::AdvanceGrain(const TVoice& Voice, int Channel) const
{
  if (++Voice.pGrainCounter[Channel] > Voice.pGrainLength[Channel] - 1)
  {
    // The sample the finished grain would have read next, so its continuation joins without a gap:
    // start 1000 and length 1200 give 2200.
    Voice.pPreviousEnd[Channel] = Voice.pGrainStart[Channel] + Voice.pGrainLength[Channel];
    // Zero is the signal for Schedule to set up the next grain on the following frame.
    Voice.pGrainCounter[Channel] = 0;
  }
}

void TMorvexStretcherDspDevice::ProcessEffect(float* pLeft, float* pRight, int Frames)
{
  const double SamplesPerMs = 0.001 * mSampleRate;
  const int ShortestCrossfade = (int)SamplesPerMs;
  const int Limit = PlayheadLimit();
  const TVoice Main = MainVoice();
  const TVoice Incoming = IncomingVoice();
  const TMorvexDeClickEnvelope* pCrossfade = mCrossfadeEnvelope;

  for (int Frame = 0; Frame < Frames; ++Frame)
  {
    const float InLeft = pLeft[Frame];
    const float InRight = pRight[Frame];

    // Samples are on the 16-bit scale: 32767 on one channel and silence on the other give a level
    // of 0.5. One update per frame serves both voices.
    mFollower.Update((std::fabs((double)InLeft) + std::fabs((double)InRight)) * 0.5 / 32767.0);

    // Recorded before the grains are read, because at speed 1 a grain may start on this very
    // sample. Once the recording is full, further input only feeds the follower and a possible
    // crossfade.
    if (mWritePosition < mRecordLength)
    {
      mRecordLeft[mWritePosition] = InLeft;
      mRecordRight[mWritePosition] = InRight;
      ++mWritePosition;
    }

    if (mGrainCounter[kLeft] == 0 || mGrainCounter[kRight] == 0)
    {
      Schedule(Main, SamplesPerMs, ShortestCrossfade);
    }
    const float MainLeft = Read(Main, kLeft, mRecordLeft.FirstRead(), mRecordLeft.Size());
    const float MainRight = Read(Main, kRight, mRecordRight.FirstRead(), mRecordRight.Size());

    if (mIncomingWritePosition < mCrossfadeLength)
    {
      mIncomingLeft[mIncomingWritePosition] = InLeft;
      mIncomingRight[mIncomingWritePosition] = InRight;
      const double v = pCrossfade->Value(mIncomingWritePosition);
      // Counted before the reads below, which take this position as the number of valid samples;
      // the current one must be included.
      ++mIncomingWritePosition;

      if (mIncomingGrainCounter[kLeft] == 0 || mIncomingGrainCounter[kRight] == 0)
      {
        Schedule(Incoming, SamplesPerMs, ShortestCrossfade);
      }
      // Its grains read no further than it has recorded: they play at
      // normal speed from where a playhead no faster than that stood.
      const float NewLeft =
        Read(Incoming, kLeft, mIncomingLeft.FirstRead(), mIncomingWritePosition);
      const float NewRight =
        Read(Incoming, kRight, mIncomingRight.FirstRead(), mIncomingWritePosition);

      pLeft[Frame] = (float)((double)MainLeft * (1.0 - v) + (double)NewLeft * v);
      pRight[Frame] = (float)((double)MainRight * (1.0 - v) + (double)NewRight * v);

      if (mIncomingWritePosition >= mCrossfadeLength)
      {
        // The incoming voice takes over, with its recording at the start of
        // the main one.
        mPlayhead = mIncomingPlayhead;
        // Later input continues right behind the copied samples. The state is copied before the
        // steps at the end of the frame, so the main voice advances once for this frame, from the
        // incoming voice's position.
        mWritePosition = mIncomingWritePosition;
        for (int Channel = kLeft; Channel <= kRight; ++Channel)
        {
          mPreviousEnd[Channel] = mIncomingPreviousEnd[Channel];
          mGrainStart[Channel] = mIncomingGrainStart[Channel];
          mGrainCounter[Channel] = mIncomingGrainCounter[Channel];
          mGrainLength[Channel] = mIncomingGrainLength[Channel];
          mGrainCrossfade[Channel] = mIncomingGrainCrossfade[Channel];
        }
        TMemory::Copy(mRecordLeft.FirstWrite(), mIncomingLeft.FirstRead(),
          (size_t)mCrossfadeLength * sizeof(float));
        TMemory::Copy(mRecordRight.FirstWrite(), mIncomingRight.FirstRead(),
          (size_t)mCrossfadeLength * sizeof(float));
      }

      if (mIncomingPlayhead < (double)Limit)
      {
        mIncomingPlayhead += (double)mSpeed;
      }
      AdvanceGrain(Incoming, kLeft);
      AdvanceGrain(Incoming, kRight);
    }
    else
    {
      pLeft[Frame] = MainLeft;
      pRight[Frame] = MainRight;
    }

    // Past 15 seconds the playhead stays at its limit; grains keep starting
    // there.
    if (mPlayhead < (double)Limit)
    {
      // At speed 0.25 a 1200-sample grain moves the playhead by 300, so the next grain repeats
      // much of the same recording.
      mPlayhead += (double)mSpeed;
    }
    // Stepped after reading, so that a grain's first sample is played with the counter at 0.
    AdvanceGrain(Main, kLeft);
    AdvanceGrain(Main, kRight);
  }
}
