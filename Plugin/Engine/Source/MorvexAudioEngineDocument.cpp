// TMorvexAudioEngine: the playing program and scene, following the
// document's changes, and the state published to the editor.

#include "Plugin/Engine/Source/MorvexAudioEngineInternal.h"

// =================================================================================================
// Program and scene

TMorvexProgram* TMorvexAudioEngine::DocumentProgram(int Index) const
{
  if (!mpDocument)
  {
    return nullptr;
  }
  return mpDocument->Program(std::clamp(Index, 0, (int)kNumberOfPrograms - 1));
}

TMorvexScene* TMorvexAudioEngine::SSceneOf(TMorvexProgram* pProgram, int Index)
{
  return pProgram ? pProgram->Scene(std::clamp(Index, 0, (int)kNumberOfScenes - 1)) : nullptr;
}

void TMorvexAudioEngine::SwitchProgram(TMorvexProgram* pProgram)
{
  if (pProgram == mpPlayingProgram)
  {
    return;
  }

  mpPlayingProgram = pProgram;
  for (int i = 0; i < kNumberOfDevices; ++i)
  {
    if (mDeviceTable[i])
    {
      mDeviceTable[i]->SetProgram(pProgram);
    }
  }

  CopyDeviceOrder();

  if (pProgram)
  {
    // The engine took the order already; the bang tells everyone else
    // (the editor's effect list) that the playing order changed.
    pProgram->DeviceOrderChangedBang().NotifyChanged();
    SwitchScene(SSceneOf(pProgram, pProgram->ActiveSceneIndex().Value()));
  }
}

void TMorvexAudioEngine::SwitchScene(TMorvexScene* pScene)
{
  if (pScene == mpPlayingScene)
  {
    return;
  }

  mpPlayingScene = pScene;
  for (int i = 0; i < kNumberOfDevices; ++i)
  {
    if (mDeviceTable[i])
    {
      mDeviceTable[i]->SetScene(pScene);
    }
  }

  if (pScene)
  {
    RefillRandomTable(pScene->Seed().Value());
    SetTempo(Tempo());
  }
}

void TMorvexAudioEngine::CopyDeviceOrder()
{
  if (!mpPlayingProgram)
  {
    return;
  }
  for (int i = 0; i < kNumberOfDevices; ++i)
  {
    const int DeviceIndex = mpPlayingProgram->DeviceAtPosition(i);
    mDeviceOrder[i] = (DeviceIndex >= 0 && DeviceIndex < kNumberOfDevices) ? DeviceIndex : i;
  }
}

// =================================================================================================
// Following the document

bool TMorvexAudioEngine::MayFollowDocument(bool Locked)
{
  // Another thread holds the mutex: a block in progress or a load that
  // starts. The next block follows; we must not touch the engine now.
  if (!Locked)
  {
    mFollowDocumentAfterLoad.store(true);
    return false;
  }
  // Inside a block or a MIDI batch on this thread the loading flag was
  // tested already, and no load can start while we hold the mutex.
  if (mInsideLockedSection)
  {
    return true;
  }
  if (mpDocument && mpDocument->LoadingFlag())
  {
    mFollowDocumentAfterLoad.store(true);
    return false;
  }
  return true;
}

void TMorvexAudioEngine::FollowDocumentAfterLoad()
{
  mFollowDocumentAfterLoad.store(false);

  // Notifications were skipped while the load ran: read everything anew.
  if (mpDocument)
  {
    mSceneLock = mpDocument->SceneLock().Value();
    mSoloPosition = mpDocument->SoloDevice().Value();
  }
  FollowActiveProgram();
  FollowActiveScene(true);
  CopyDeviceOrder();
  if (mpPlayingScene)
  {
    RefillRandomTable(mpPlayingScene->Seed().Value());
  }
  SetTempo(Tempo());
}

void TMorvexAudioEngine::FollowActiveProgram()
{
  if (!mpDocument)
  {
    return;
  }

  TMorvexProgram* pProgram = DocumentProgram(mpDocument->ActiveProgramIndex().Value());
  if (pProgram == mpObservedProgram)
  {
    return;
  }

  mpObservedProgram = pProgram;
  SwitchProgram(pProgram);
  FollowActiveScene(false);
}

void TMorvexAudioEngine::FollowActiveScene(bool SwitchPlayingScene)
{
  if (!mpObservedProgram)
  {
    return;
  }

  TMorvexScene* pScene = SSceneOf(mpObservedProgram,
    mpObservedProgram->ActiveSceneIndex().Value());
  if (pScene == mpObservedScene)
  {
    return;
  }

  mpObservedScene = pScene;
  if (SwitchPlayingScene)
  {
    SwitchScene(pScene);
  }
}

void TMorvexAudioEngine::OnActiveProgramIndexChanged(TObservable* pSender, int Message)
{
  if (!SIsValueMessage(Message) || !mpDocument)
  {
    return;
  }

  const TDocumentTryLock Lock(mpDocument);
  if (!MayFollowDocument(Lock.Locked()))
  {
    return;
  }

  FollowActiveProgram();
  PublishEditorState();
}

void TMorvexAudioEngine::OnActiveSceneIndexChanged(TObservable* pSender, int Message)
{
  if (!SIsValueMessage(Message) || !mpDocument)
  {
    return;
  }

  const TDocumentTryLock Lock(mpDocument);
  if (!MayFollowDocument(Lock.Locked()))
  {
    return;
  }
  if (!mpObservedProgram || pSender != &mpObservedProgram->ActiveSceneIndex())
  {
    return;
  }

  // Only the editor's changes switch the playing scene here; a change by
  // note was made by the engine itself, which switched already.
  FollowActiveScene(Message == TObservable::kChanged &&
    TObserver::SNotifyingThreadId() == TThreadManager::kGui);
  PublishEditorState();
}

// Plain values that no load changes; when another thread holds the mutex
// the next block reads them.
void TMorvexAudioEngine::OnSceneLockChanged(TObservable* pSender, int Message)
{
  if (SIsValueMessage(Message) && mpDocument)
  {
    const TDocumentTryLock Lock(mpDocument);
    if (Lock.Locked())
    {
      mSceneLock = mpDocument->SceneLock().Value();
    }
    else
    {
      mFollowDocumentAfterLoad.store(true);
    }
  }
}

void TMorvexAudioEngine::OnSoloDeviceChanged(TObservable* pSender, int Message)
{
  if (SIsValueMessage(Message) && mpDocument)
  {
    const TDocumentTryLock Lock(mpDocument);
    if (Lock.Locked())
    {
      mSoloPosition = mpDocument->SoloDevice().Value();
    }
    else
    {
      mFollowDocumentAfterLoad.store(true);
    }
  }
}

void TMorvexAudioEngine::OnDeviceOrderChanged(TObservable* pSender, int Message)
{
  if (Message != TObservable::kChanged || !mpDocument)
  {
    return;
  }

  const TDocumentTryLock Lock(mpDocument);
  if (!MayFollowDocument(Lock.Locked()))
  {
    return;
  }
  if (mpPlayingProgram && pSender == &mpPlayingProgram->DeviceOrderChangedBang())
  {
    CopyDeviceOrder();
  }
}

void TMorvexAudioEngine::OnSeedChanged(TObservable* pSender, int Message)
{
  if (!SIsValueMessage(Message) || !mpDocument)
  {
    return;
  }

  const TDocumentTryLock Lock(mpDocument);
  if (!MayFollowDocument(Lock.Locked()))
  {
    return;
  }
  if (mpPlayingScene && pSender == &mpPlayingScene->Seed())
  {
    RefillRandomTable(mpPlayingScene->Seed().Value());
  }
}

void TMorvexAudioEngine::OnStepsPerBeatChanged(TObservable* pSender, int Message)
{
  if (!SIsValueMessage(Message) || !mpDocument)
  {
    return;
  }

  const TDocumentTryLock Lock(mpDocument);
  if (!MayFollowDocument(Lock.Locked()))
  {
    return;
  }
  if (mpPlayingScene && pSender == &mpPlayingScene->Sequencer()->NumStepsPerBeat())
  {
    SetTempo(Tempo());
  }
}

// =================================================================================================
// Editor state

void TMorvexAudioEngine::PublishEditorState()
{
  mEditorSequencerRunning.store(mSequencerRunning, std::memory_order_relaxed);
  mEditorPlaysObservedScene.store(mpPlayingScene == mpObservedScene, std::memory_order_relaxed);
  mEditorSequencerPosition.store(mSequencerPosition, std::memory_order_relaxed);
  const int Steps = StepsPerBeat();
  mEditorStepsPerBeat.store(Steps, std::memory_order_relaxed);
  mEditorNumberOfBeats.store(NumberOfBeats(Steps), std::memory_order_relaxed);
}

int TMorvexAudioEngine::CurrentStep() const
{
  if (!mEditorSequencerRunning.load(std::memory_order_relaxed) ||
      !mEditorPlaysObservedScene.load(std::memory_order_relaxed))
  {
    return kNone;
  }

  const int StepsPerBeat = mEditorStepsPerBeat.load(std::memory_order_relaxed);
  const int NumberOfSteps = StepsPerBeat * mEditorNumberOfBeats.load(std::memory_order_relaxed);
  const double Step = (double)StepsPerBeat *
    mEditorSequencerPosition.load(std::memory_order_relaxed);
  if (NumberOfSteps < 1 || !std::isfinite(Step))
  {
    return kNone;
  }

  return (int)SWrap(std::trunc(Step), (double)NumberOfSteps);
}
