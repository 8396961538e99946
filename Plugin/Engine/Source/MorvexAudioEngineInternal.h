#pragma once

// What the source files of TMorvexAudioEngine share: their includes, the
// file-local helpers and the engine's two lock helpers.

#include "Plugin/Engine/Source/MorvexAudioEngine.h"

#include "Framework/Audio/Source/SampleBuffers.h"
#include "Framework/CoreTypes/Source/CriticalSection.h"
#include "Framework/CoreTypes/Source/ThreadManager.h"
#include "Framework/Document/Source/Observer.h"

#include "Plugin/Engine/Source/MorvexDelayDspDevice.h"
#include "Plugin/Engine/Source/MorvexDevice.h"
#include "Plugin/Engine/Source/MorvexDeviceParameter.h"
#include "Plugin/Engine/Source/MorvexDistortionDspDevice.h"
#include "Plugin/Engine/Source/MorvexDocument.h"
#include "Plugin/Engine/Source/MorvexDspDevice.h"
#include "Plugin/Engine/Source/MorvexGaterDspDevice.h"
#include "Plugin/Engine/Source/MorvexLofiDspDevice.h"
#include "Plugin/Engine/Source/MorvexMasterDspDevice.h"
#include "Plugin/Engine/Source/MorvexModulatorDspDevice.h"
#include "Plugin/Engine/Source/MorvexProgram.h"
#include "Plugin/Engine/Source/MorvexRetriggerDspDevice.h"
#include "Plugin/Engine/Source/MorvexReverserDspDevice.h"
#include "Plugin/Engine/Source/MorvexScene.h"
#include "Plugin/Engine/Source/MorvexSequencer.h"
#include "Plugin/Engine/Source/MorvexShufflerDspDevice.h"
#include "Plugin/Engine/Source/MorvexStretcherDspDevice.h"
#include "Plugin/Engine/Source/MorvexTapeStopDspDevice.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>

namespace
{
  // A host's positions carry rounding noise (a billionth of a beat is
  // thousandths of a sample at the highest rates and slowest tempos). A
  // position this close (in samples) below a boundary counts as on it, so
  // that a transport starting a hair before a step starts on that step.
  const double kBoundaryTolerance = 1.0e-2;

  // How far (in beats) the host's position may stray from the engine's own
  // count while its transport runs on before the engine follows it. Hosts
  // round their positions, some to ticks (Ardour: 1/1920 beat, 12.5 samples
  // at 48 kHz and 120 beats per minute); real jumps are far larger.
  const double kHostPositionTolerance = 1.0 / 256.0;

  // Longest delay a command is scheduled with; only absurdly slow tempos
  // come near it.
  const double kMaximumDelay = (double)(1 << 30);

  inline bool SIsValueMessage(int Message)
  {
    return Message == TObservable::kObserverAttached || Message == TObservable::kChanged;
  }

  // Position within [0, Length): negative positions wrap up, positions
  // past the end wrap down, also from far away.
  inline double SWrap(double Position, double Length)
  {
    if (!(Length > 0.0) || !std::isfinite(Position))
    {
      return 0.0;
    }
    double Wrapped = std::fmod(Position, Length);
    if (Wrapped < 0.0)
    {
      Wrapped += Length;
    }
    return (Wrapped < Length) ? Wrapped : 0.0;
  }

  // Seed plus start position without signed overflow.
  inline int SAddWrapping(int A, int B)
  {
    return (int)(int32_t)((uint32_t)A + (uint32_t)B);
  }

  inline float SValidTempo(float BeatsPerMinute)
  {
    return (std::isfinite(BeatsPerMinute) && BeatsPerMinute > 0.0f) ?
      BeatsPerMinute : TMorvexAudioEngine::kDefaultTempo;
  }
}

// =================================================================================================

class TMorvexAudioEngine::TLockedSection
{
public:
  explicit TLockedSection(TMorvexAudioEngine* pEngine)
    : mpEngine(pEngine), mWasInside(pEngine->mInsideLockedSection)
  {
    mpEngine->mInsideLockedSection = true;
    if (mpEngine->mFollowDocumentAfterLoad.load())
    {
      mpEngine->FollowDocumentAfterLoad();
    }
    if (!mWasInside && mpEngine->mCleanStartPending.exchange(false, std::memory_order_acq_rel))
    {
      mpEngine->StartClean();
    }
  }

  ~TLockedSection()
  {
    mpEngine->PublishEditorState();
    mpEngine->mInsideLockedSection = mWasInside;
  }

  TLockedSection(const TLockedSection&) = delete;
  TLockedSection& operator=(const TLockedSection&) = delete;

private:
  TMorvexAudioEngine* mpEngine;
  bool mWasInside;
};

// The document's mutex for the audio thread, taken only when it is free.
class TMorvexAudioEngine::TDocumentTryLock
{
public:
  explicit TDocumentTryLock(TMorvexDocument* pDocument)
    : mpMutex(pDocument ? &pDocument->Mutex() : nullptr),
      mLocked(mpMutex ? mpMutex->TryAcquire() : true)
  {
  }

  ~TDocumentTryLock()
  {
    if (mpMutex && mLocked)
    {
      mpMutex->Release();
    }
  }

  TDocumentTryLock(const TDocumentTryLock&) = delete;
  TDocumentTryLock& operator=(const TDocumentTryLock&) = delete;

  bool Locked() const { return mLocked; }

private:
  TCriticalSection* mpMutex;
  const bool mLocked;
};
