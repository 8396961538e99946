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

  bool SIsValueMessage(int Message)
  {
    return Message == TObservable::kObserverAttached || Message == TObservable::kChanged;
  }

  // Position within [0, Length): negative positions wrap up, positions
  // past the end wrap down, also from far away.
  double SWrap(double Position, double Length)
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
  int SAddWrapping(int A, int B)
  {
    return (int)(int32_t)((uint32_t)A + (uint32_t)B);
  }

  float SValidTempo(float BeatsPerMinute)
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

// =================================================================================================
// Construction

TMorvexAudioEngine::TMorvexAudioEngine(TMorvexDocument* pDocument)
  : TAudioPluginShell::TEngine(pDocument),
    mpDocument(pDocument),
    mSceneLock(false),
    mpScheduler(new TCommandScheduler()),
    mSampleRate(SampleRate()),
    mBlockSize(BlockSize()),
    mDevicesSetUp(true),
    mTempo(kDefaultTempo),
    mHostPlaying(false),
    mHostPosition(0.0),
    mSequencerRunning(false),
    mSequencerPosition(0.0),
    mStartOffset(0.0),
    mClock(0),
    mHostAnchorPosition(0.0),
    mHostAnchorClock(0),
    mSequencerAnchorPosition(0.0),
    mSequencerAnchorClock(0),
    mCurrentStep(kNone),
    mHeldNotes(0),
    mSamplesPerBeat((double)((int64_t)SampleRate() * 60) / (double)kDefaultTempo),
    mSamplesPerStep(mSamplesPerBeat / (double)kDefaultStepsPerBeat),
    mRandomPick(kNone),
    mSoloPosition(kNone),
    mpRandomGenerator(new TParkMillerPRNG()),
    mpMasterDspDevice(nullptr),
    mpShufflerDspDevice(nullptr),
    mInsideLockedSection(false),
    mFollowDocumentAfterLoad(false),
    mEditorSequencerRunning(false),
    mEditorPlaysObservedScene(false),
    mEditorSequencerPosition(0.0),
    mEditorStepsPerBeat(kDefaultStepsPerBeat),
    mEditorNumberOfBeats(kDefaultNumberOfBeats)
{
  for (int i = 0; i < kNumberOfDevices; ++i)
  {
    mWeights[i] = 0;
    mDeviceTable[i] = nullptr;
    mDeviceOrder[i] = i;
  }

  mpMasterDspDevice = CreateDspDevice<TMorvexMasterDspDevice>(kMasterDeviceIndex);
  CreateDspDevice<TMorvexDistortionDspDevice>(kDistortionDeviceIndex);
  CreateDspDevice<TMorvexModulatorDspDevice>(kModulatorDeviceIndex);
  CreateDspDevice<TMorvexLofiDspDevice>(kLofiDeviceIndex);
  CreateDspDevice<TMorvexTapeStopDspDevice>(kTapeStopDeviceIndex);
  CreateDspDevice<TMorvexStretcherDspDevice>(kStretcherDeviceIndex);
  CreateDspDevice<TMorvexGaterDspDevice>(kGaterDeviceIndex);
  CreateDspDevice<TMorvexDelayDspDevice>(kDelayDeviceIndex);
  CreateDspDevice<TMorvexReverserDspDevice>(kReverserDeviceIndex);
  CreateDspDevice<TMorvexRetriggerDspDevice>(kRetriggerDeviceIndex);
  mpShufflerDspDevice = CreateDspDevice<TMorvexShufflerDspDevice>(kShufflerDeviceIndex);

  for (int i = 0; i < kRandomTableSize; ++i)
  {
    mRandomTable[i] = 0.0;
  }
  RefillRandomTable(kInitialRandomSeed);

  if (!mpDocument)
  {
    return;
  }

  // The engine stays registered with every program and scene for its whole
  // life and picks the notifications of the playing ones, so that a scene
  // or program switch on the audio thread never has to attach or detach
  // (which allocates and locks).
  for (int p = 0; p < kNumberOfPrograms; ++p)
  {
    TMorvexProgram* pProgram = mpDocument->Program(p);
    pProgram->ActiveSceneIndex().AddObserver(
      TObservable::TObserverCallback(this, &TMorvexAudioEngine::OnActiveSceneIndexChanged));
    pProgram->DeviceOrderChangedBang().AddObserver(
      TObservable::TObserverCallback(this, &TMorvexAudioEngine::OnDeviceOrderChanged));

    for (int s = 0; s < kNumberOfScenes; ++s)
    {
      TMorvexScene* pScene = pProgram->Scene(s);
      pScene->Seed().AddObserver(
        TObservable::TObserverCallback(this, &TMorvexAudioEngine::OnSeedChanged));
      pScene->Sequencer()->NumStepsPerBeat().AddObserver(
        TObservable::TObserverCallback(this, &TMorvexAudioEngine::OnStepsPerBeatChanged));
    }
  }

  SwitchProgram(DocumentProgram(mpDocument->ActiveProgramIndex().Value()));

  mpDocument->ActiveProgramIndex().AddObserver(
    TObservable::TObserverCallback(this, &TMorvexAudioEngine::OnActiveProgramIndexChanged));
  mpDocument->SceneLock().AddObserver(
    TObservable::TObserverCallback(this, &TMorvexAudioEngine::OnSceneLockChanged));
  mpDocument->SoloDevice().AddObserver(
    TObservable::TObserverCallback(this, &TMorvexAudioEngine::OnSoloDeviceChanged));

  PublishEditorState();
}

TMorvexAudioEngine::~TMorvexAudioEngine()
{
  for (int i = kNumberOfDevices - 1; i >= 0; --i)
  {
    mDeviceTable[i] = nullptr;
    mpDevices[i] = nullptr;
  }
  mpMasterDspDevice = nullptr;
  mpShufflerDspDevice = nullptr;

  mpRandomGenerator = nullptr;
  mpScheduler = nullptr;
  mpPlayingScene = nullptr;
  mpObservedScene = nullptr;
  mpPlayingProgram = nullptr;
  mpObservedProgram = nullptr;
  mpDocument = nullptr;
}

template <class TDevice>
TDevice* TMorvexAudioEngine::CreateDspDevice(int DeviceIndex)
{
  TMorvexDevice* pModel = mpDocument ? mpDocument->Device(DeviceIndex) : nullptr;

  try
  {
    TDevice* pDevice = new TDevice(pModel, this);
    mDeviceTable[DeviceIndex] = pDevice;
    mpDevices[DeviceIndex] = pDevice;
    return pDevice;
  }
  catch (...)
  {
    // The device entered itself before its constructor failed.
    mDeviceTable[DeviceIndex] = nullptr;
    throw;
  }
}

void TMorvexAudioEngine::SetDspDevice(int DeviceIndex, TMorvexDspDevice* pDevice)
{
  if (DeviceIndex >= 0 && DeviceIndex < kNumberOfDevices)
  {
    mDeviceTable[DeviceIndex] = pDevice;
  }
}

// =================================================================================================
// Player hooks

void TMorvexAudioEngine::OnNumberOfInputsChanged(int Pairs)
{
}

void TMorvexAudioEngine::OnNumberOfOutputsChanged(int Pairs)
{
}

void TMorvexAudioEngine::OnSampleRateChanged(int SampleRate)
{
  mSampleRate = SampleRate;
  mDevicesSetUp = false;
  for (int i = 0; i < kNumberOfDevices; ++i)
  {
    if (mDeviceTable[i])
    {
      mDeviceTable[i]->SetSampleRate(SampleRate);
    }
  }
  SetTempo(Tempo());
  mDevicesSetUp = true;
}

void TMorvexAudioEngine::OnBlockSizeChanged(int Frames)
{
  mBlockSize = Frames;
  mDevicesSetUp = false;
  for (int i = 0; i < kNumberOfDevices; ++i)
  {
    if (mDeviceTable[i])
    {
      mDeviceTable[i]->SetBlockSize(Frames);
    }
  }
  mDevicesSetUp = true;
}

void TMorvexAudioEngine::OnInitialized()
{
}

bool TMorvexAudioEngine::AcceptsMidiInput() const
{
  return true;
}

void TMorvexAudioEngine::OnResume()
{
}

// =================================================================================================
// Block processing

void TMorvexAudioEngine::Process(const TList<float*>& LeftInputs,
  const TList<float*>& RightInputs, const TList<float*>& LeftOutputs,
  const TList<float*>& RightOutputs, int Frames, const TTransportInfo* pTransport)
{
  // Other holders of the mutex are a load that is about to start (it
  // passes through once after raising its flag) and a notification on
  // another thread following the document for a moment: the block never
  // waits for them and passes through as it would during a load.
  const TDocumentTryLock Lock(mpDocument);

  if (NumberOfInputs() < 1 || NumberOfOutputs() < 1)
  {
    return;
  }
  if (LeftInputs.Size() < 1 || RightInputs.Size() < 1 || LeftOutputs.Size() < 1 ||
      RightOutputs.Size() < 1)
  {
    return;
  }

  const float* pLeftIn = LeftInputs[0];
  const float* pRightIn = RightInputs[0];
  float* pLeftOut = LeftOutputs[0];
  float* pRightOut = RightOutputs[0];
  if (!pLeftIn || !pRightIn || !pLeftOut || !pRightOut || Frames < 1)
  {
    return;
  }

  if (pLeftIn != pLeftOut || pRightIn != pRightOut)
  {
    if (pLeftIn != pLeftOut)
    {
      gCopySamples(pLeftIn, pLeftOut, Frames);
    }
    if (pRightIn != pRightOut)
    {
      gCopySamples(pRightIn, pRightOut, Frames);
    }
  }

  // A load is replacing the bank: the block passes through and nothing
  // scheduled moves.
  if (!Lock.Locked() || (mpDocument && mpDocument->LoadingFlag()) || !mDevicesSetUp)
  {
    return;
  }

  const TLockedSection Section(this);

  // The dry copies hold one maximum block; a longer call is processed as
  // several blocks.
  const int MaximumFrames = (mBlockSize > 0) ? mBlockSize : Frames;
  const TTransportInfo* pBlockTransport = pTransport;
  for (int Done = 0; Done < Frames; )
  {
    const int Count = std::min(Frames - Done, MaximumFrames);
    ProcessSubBlocks(pLeftOut + Done, pRightOut + Done, Count, pBlockTransport);
    pBlockTransport = nullptr;
    Done += Count;
  }
}

void TMorvexAudioEngine::ProcessSubBlocks(float* pLeft, float* pRight, int Frames,
  const TTransportInfo* pTransport)
{
  if (mpMasterDspDevice)
  {
    mpMasterDspDevice->PreProcess(pLeft, pRight, Frames);
  }

  if (pTransport)
  {
    UpdateTransport(*pTransport);
  }

  float* pSubLeft = pLeft;
  float* pSubRight = pRight;
  int Remaining = Frames;
  while (Remaining > 0)
  {
    // Runs what is due now (steps, MIDI, quantised scene changes) and
    // tells how far the audio may run until the next command.
    const int Count = mpScheduler->ProcessCommands(Remaining);

    ProcessDevices(pSubLeft, pSubRight, Count);

    AdvanceClocks(Count);

    pSubLeft += Count;
    pSubRight += Count;
    Remaining -= Count;
  }

  if (mpMasterDspDevice)
  {
    mpMasterDspDevice->Process(pLeft, pRight, Frames);
  }
}

void TMorvexAudioEngine::ProcessDevices(float* pLeft, float* pRight, int Frames)
{
  for (int Done = 0; Done < Frames; )
  {
    // A device that ends its fade-out inside this run would go on computing
    // its effect up to the end of the run, and its state then depended on
    // where the host's blocks end: the run is cut where the fade ends.
    int Count = Frames - Done;
    for (int Position = 1; Position < kNumberOfDevices; ++Position)
    {
      const int DeviceIndex = mDeviceOrder[Position];
      if (DeviceIndex <= kMasterDeviceIndex || DeviceIndex >= kNumberOfDevices)
      {
        continue;
      }
      const TMorvexDspDevice* pDevice = mDeviceTable[DeviceIndex];
      if (pDevice && pDevice->IsRunning() &&
          pDevice->DeClickState() == TMorvexDspDevice::kDeClickFadingOut)
      {
        const int FadeLeft = pDevice->DeClickLength() - pDevice->DeClickPosition();
        if (FadeLeft >= 1 && FadeLeft < Count)
        {
          Count = FadeLeft;
        }
      }
    }

    // Each device takes the previous one's output as its dry input.
    for (int Position = 1; Position < kNumberOfDevices; ++Position)
    {
      const int DeviceIndex = mDeviceOrder[Position];
      if (DeviceIndex <= kMasterDeviceIndex || DeviceIndex >= kNumberOfDevices)
      {
        continue;
      }
      TMorvexDspDevice* pDevice = mDeviceTable[DeviceIndex];
      if (pDevice && pDevice->IsRunning())
      {
        pDevice->PreProcess(pLeft + Done, pRight + Done, Count);
        pDevice->Process(pLeft + Done, pRight + Done, Count);
      }
    }

    Done += Count;
  }
}

void TMorvexAudioEngine::AdvanceClocks(int Frames)
{
  const double Beats = (double)NumberOfBeats();
  mClock += Frames;

  if (mHostPlaying)
  {
    mHostPosition = mHostAnchorPosition +
      (double)(mClock - mHostAnchorClock) / mSamplesPerBeat;
    mSequencerPosition = SWrap(mHostPosition - mStartOffset, Beats);
  }
  else if (mSequencerRunning)
  {
    mSequencerPosition = SWrap(mSequencerAnchorPosition +
      (double)(mClock - mSequencerAnchorClock) / mSamplesPerBeat, Beats);
  }
}

void TMorvexAudioEngine::SetHostPosition(double Position)
{
  mHostPosition = Position;
  mHostAnchorPosition = Position;
  mHostAnchorClock = mClock;
}

void TMorvexAudioEngine::SetSequencerPosition(double Position)
{
  mSequencerPosition = Position;
  mSequencerAnchorPosition = Position;
  mSequencerAnchorClock = mClock;
}

void TMorvexAudioEngine::SetTempo(float BeatsPerMinute)
{
  const float Tempo = SValidTempo(BeatsPerMinute);
  mTempo.store(Tempo, std::memory_order_relaxed);

  const double SamplesPerBeat = (double)((int64_t)mSampleRate * 60) / (double)Tempo;
  if (SamplesPerBeat != mSamplesPerBeat)
  {
    // The positions counted so far used the old beat length.
    SetHostPosition(mHostPosition);
    SetSequencerPosition(mSequencerPosition);
    mSamplesPerBeat = SamplesPerBeat;
  }
  mSamplesPerStep = mSamplesPerBeat / (double)StepsPerBeat();

  for (int i = 0; i < kNumberOfDevices; ++i)
  {
    if (mDeviceTable[i])
    {
      mDeviceTable[i]->SetTempo(Tempo);
    }
  }
}

int TMorvexAudioEngine::StepsPerBeat() const
{
  if (!mpPlayingScene)
  {
    return kDefaultStepsPerBeat;
  }
  return std::clamp(mpPlayingScene->Sequencer()->NumStepsPerBeat().Value(), 1,
    (int)kMaximumNumberOfSteps);
}

int TMorvexAudioEngine::NumberOfBeats() const
{
  if (!mpPlayingScene)
  {
    return kDefaultNumberOfBeats;
  }
  return std::clamp(mpPlayingScene->Sequencer()->NumBeats().Value(), 1,
    (int)kMaximumNumberOfSteps / StepsPerBeat());
}

int TMorvexAudioEngine::TriggerMode() const
{
  return mpPlayingProgram ? mpPlayingProgram->TriggerMode().Value() :
    (int)TMorvexProgram::kTriggerModeHost;
}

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
  mEditorStepsPerBeat.store(StepsPerBeat(), std::memory_order_relaxed);
  mEditorNumberOfBeats.store(NumberOfBeats(), std::memory_order_relaxed);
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

// =================================================================================================
// Commands

void TMorvexNewStepCommand::OnProcess()
{
  mpEngine->OnNewStep();
}

bool TMorvexNewStepCommandMatch::Matches(TCommand* pCommand) const
{
  return dynamic_cast<TMorvexNewStepCommand*>(pCommand) != nullptr;
}

void TMorvexMidiEventCommand::OnProcess()
{
  mpEngine->HandleMidiMessage(mEvent.mStatus, mEvent.mData1, mEvent.mData2);
}

void TMorvexApplyMIDISceneChangeCommand::OnProcess()
{
  mpEngine->ApplySceneChange(mNote);
}

bool TMorvexNewSceneCommandMatch::Matches(TCommand* pCommand) const
{
  const TMorvexApplyMIDISceneChangeCommand* pSceneChange =
    dynamic_cast<TMorvexApplyMIDISceneChangeCommand*>(pCommand);
  return pSceneChange && (mNote == -1 || pSceneChange->Note() == mNote);
}

// =================================================================================================
// Step advance and the Randomizer

int TMorvexAudioEngine::SDelayInSamples(double Samples)
{
  const double Delay = std::ceil(Samples - kBoundaryTolerance);
  if (!(Delay >= 1.0))
  {
    return 1;
  }
  return (int)std::min(Delay, kMaximumDelay);
}

void TMorvexAudioEngine::OnNewStep()
{
  if (!mSequencerRunning)
  {
    return;
  }

  const int StepsPerBeat = this->StepsPerBeat();
  const double NumberOfSteps = (double)(StepsPerBeat * NumberOfBeats());

  const double Position = SWrap((double)StepsPerBeat * mSequencerPosition, NumberOfSteps);
  double Step = std::floor(Position);
  double SamplesIntoStep = (Position - Step) * mSamplesPerStep;
  if (mSamplesPerStep - SamplesIntoStep < kBoundaryTolerance)
  {
    Step += 1.0;
    SamplesIntoStep = 0.0;
  }
  const int NewStep = (int)SWrap(Step, NumberOfSteps);
  const int Delay = SDelayInSamples(mSamplesPerStep - SamplesIntoStep);

  // The same step again: the command came a little early, it only
  // reschedules.
  if (NewStep != mCurrentStep)
  {
    const TMorvexSequencer* pSequencer = mpPlayingScene ? mpPlayingScene->Sequencer() : nullptr;

    if (NewStep == 0 && mCurrentStep > 0 && pSequencer && !pSequencer->LoopEnabled().Value())
    {
      Stop();
      return;
    }

    mCurrentStep = NewStep;

    const int RandomizerState = pSequencer ?
      pSequencer->Sequence(kMasterDeviceIndex).Step(NewStep) : (int)TMorvexSequence::kOff;
    switch (RandomizerState)
    {
      case TMorvexSequence::kTrigger:
        mRandomPick.store(PickRandomDevice(RandomIndexAtHostPosition()),
          std::memory_order_relaxed);
        break;

      case TMorvexSequence::kHold:
        if (mRandomPick.load(std::memory_order_relaxed) == kNone)
        {
          mRandomPick.store(PickRandomDevice(RandomIndexAtHostPosition()),
            std::memory_order_relaxed);
        }
        break;

      case TMorvexSequence::kOff:
        mRandomPick.store(kNone, std::memory_order_relaxed);
        break;

      default:
        break;
    }

    UpdateDevicesForStep(NewStep, RandomizerState);
  }

  mpScheduler->AddCommand(new TMorvexNewStepCommand(this), Delay);
}

int TMorvexAudioEngine::RandomIndexAtHostPosition() const
{
  const int StepsPerBeat = this->StepsPerBeat();
  const double NumberOfSteps = (double)(StepsPerBeat * NumberOfBeats());

  double Step = (double)StepsPerBeat * mHostPosition;
  if (!std::isfinite(Step))
  {
    return 0;
  }
  if (Step < 0.0)
  {
    Step = SWrap(Step, NumberOfSteps);
  }

  double Index = std::floor(Step);
  if ((1.0 - (Step - Index)) * mSamplesPerStep < kBoundaryTolerance)
  {
    Index += 1.0;
  }

  // The table repeats every 4096 steps: the index never leaves int.
  return (int)std::fmod(Index, (double)kRandomTableSize);
}

void TMorvexAudioEngine::UpdateDevicesForStep(int Step, int RandomizerState)
{
  const TMorvexSequencer* pSequencer = mpPlayingScene ? mpPlayingScene->Sequencer() : nullptr;
  const int Pick = mRandomPick.load(std::memory_order_relaxed);

  auto StateOf = [&](int DeviceIndex) -> int
  {
    return pSequencer ? pSequencer->Sequence(DeviceIndex).Step(Step) :
      (int)TMorvexSequence::kOff;
  };

  const int Solo = mSoloPosition;

  if (Solo > kMasterDeviceIndex && Solo < kNumberOfDevices)
  {
    // An effect soloed: only it follows its own steps.
    const int Soloed = mDeviceOrder[Solo];
    const bool IsEffect = Soloed > kMasterDeviceIndex && Soloed < kNumberOfDevices;
    PlayOnly(IsEffect ? Soloed : kNone, IsEffect ? StateOf(Soloed) : (int)TMorvexSequence::kOff);
    return;
  }

  if (Solo == kMasterDeviceIndex)
  {
    // The Randomizer soloed: only its pick plays, by the Randomizer's steps.
    PlayOnly(Pick, RandomizerState);
    return;
  }

  for (int i = 1; i < kNumberOfDevices; ++i)
  {
    const int State = StateOf(i);
    if (State == TMorvexSequence::kTrigger ||
        (RandomizerState == TMorvexSequence::kTrigger && i == Pick))
    {
      StartDevice(i);
    }
    else if (State == TMorvexSequence::kHold ||
             (RandomizerState == TMorvexSequence::kHold && i == Pick))
    {
      KeepDevice(i);
    }
    else if (State == TMorvexSequence::kOff)
    {
      StopDevice(i);
    }
  }
}

void TMorvexAudioEngine::PlayOnly(int DeviceIndex, int State)
{
  if (DeviceIndex != kNone)
  {
    switch (State)
    {
      case TMorvexSequence::kTrigger: StartDevice(DeviceIndex); break;
      case TMorvexSequence::kHold: KeepDevice(DeviceIndex); break;
      case TMorvexSequence::kOff: StopDevice(DeviceIndex); break;
      default: break;
    }
  }
  for (int i = 1; i < kNumberOfDevices; ++i)
  {
    if (i != DeviceIndex)
    {
      StopDevice(i);
    }
  }
}

void TMorvexAudioEngine::StartDevice(int DeviceIndex)
{
  if (TMorvexDspDevice* pDevice = mDeviceTable[DeviceIndex])
  {
    pDevice->Start();
  }
}

void TMorvexAudioEngine::KeepDevice(int DeviceIndex)
{
  TMorvexDspDevice* pDevice = mDeviceTable[DeviceIndex];
  if (pDevice && !pDevice->IsRunning())
  {
    pDevice->Start();
  }
}

void TMorvexAudioEngine::StopDevice(int DeviceIndex)
{
  TMorvexDspDevice* pDevice = mDeviceTable[DeviceIndex];
  if (pDevice && pDevice->IsRunning())
  {
    pDevice->Stop();
  }
}

int TMorvexAudioEngine::PickRandomDevice(int Index)
{
  int Sum = 0;
  for (int i = 1; i < kNumberOfDevices; ++i)
  {
    int Weight = 0;
    const TMorvexDspDevice* pDevice = mDeviceTable[i];
    const TMorvexDevice* pModel = pDevice ? pDevice->DeviceModel() : nullptr;
    const TMorvexDeviceParameter* pParameter = pModel ? pModel->RandomWeightParameter() : nullptr;
    if (pParameter)
    {
      const double Percent = 100.0 * (double)pParameter->Value();
      Weight = (int)(Percent + ((Percent >= 0.0) ? 0.5 : -0.5));
    }
    mWeights[i] = Weight;
    Sum += Weight;
  }

  if (Sum <= 0)
  {
    return kNone;
  }

  int TableIndex = Index % kRandomTableSize;
  if (TableIndex < 0)
  {
    TableIndex += kRandomTableSize;
  }

  double Random = mRandomTable[TableIndex];
  for (int i = 1; i < kNumberOfDevices; ++i)
  {
    const double Share = (double)mWeights[i] / (double)Sum;
    if (Share > Random)
    {
      return i;
    }
    Random -= Share;
  }
  return kNone;
}

void TMorvexAudioEngine::RefillRandomTable(int Seed)
{
  mpRandomGenerator->SetSeed(Seed);
  for (int i = 0; i < kRandomTableSize; ++i)
  {
    mRandomTable[i] = mpRandomGenerator->NextValue();
  }
}

void TMorvexAudioEngine::StartSequencer()
{
  mpScheduler->RemoveCommands(TMorvexNewSceneCommandMatch(-1));
  mpScheduler->RemoveCommands(TMorvexNewStepCommandMatch());

  mSequencerRunning = true;
  mRandomPick.store(kNone, std::memory_order_relaxed);
  mCurrentStep = kNone;

  const int Mode = TriggerMode();
  if (mpPlayingProgram &&
      (Mode == TMorvexProgram::kTriggerModeGate || Mode == TMorvexProgram::kTriggerModeLatch))
  {
    // The pattern starts at its first step now.
    SetSequencerPosition(0.0);
    mStartOffset = mHostPosition;
  }
  else
  {
    // The pattern follows the song position.
    SetSequencerPosition(SWrap(mHostPosition, (double)NumberOfBeats()));
    mStartOffset = 0.0;
  }

  if (mpShufflerDspDevice)
  {
    const int Seed = mpPlayingScene ? mpPlayingScene->Seed().Value() : 0;
    mpShufflerDspDevice->SeedRandom(SAddWrapping((int)mSequencerPosition, Seed));
  }

  OnNewStep();
}

void TMorvexAudioEngine::Stop()
{
  mpScheduler->RemoveCommands(TMorvexNewSceneCommandMatch(-1));
  mpScheduler->RemoveCommands(TMorvexNewStepCommandMatch());

  mSequencerRunning = false;
  mCurrentStep = kNone;
  SetSequencerPosition(0.0);
  mStartOffset = 0.0;
  mHeldNotes = 0;

  for (int i = 1; i < kNumberOfDevices; ++i)
  {
    if (mDeviceTable[i])
    {
      mDeviceTable[i]->Stop();
    }
  }
}

// =================================================================================================
// MIDI, scene switching and transport

void TMorvexAudioEngine::ScheduleMidiEvents(const TMidiEventList& Events)
{
  const TDocumentTryLock Lock(mpDocument);

  // Dropped, not deferred, while a load replaces the bank or another
  // thread holds the mutex.
  if (!Lock.Locked() || (mpDocument && mpDocument->LoadingFlag()))
  {
    return;
  }

  const TLockedSection Section(this);

  for (int i = 0; i < Events.Size(); ++i)
  {
    mpScheduler->AddCommand(new TMorvexMidiEventCommand(this, Events[i]),
      Events[i].mSampleOffset);
  }
}

void TMorvexAudioEngine::HandleMidiMessage(int Status, int Data1, int Data2)
{
  switch (Status & 0xF0)
  {
    case 0x90:
      RequestSceneChange(Data1, Data2);
      break;

    case 0x80:
      OnNoteOff(Data1);
      break;

    case 0xB0:
      if (Data1 == kAllSoundOffController)
      {
        Stop();
      }
      break;

    case 0xC0:
      if (mpDocument)
      {
        // Our own observer runs at once and switches at this sample. When
        // another thread was notifying the value just then, the notification
        // went its way later: we follow here ourselves (a no-op otherwise).
        mpDocument->ActiveProgramIndex().SetValue(Data1 & 0x0F);
        FollowActiveProgram();
      }
      break;

    default:
      break;
  }
}

void TMorvexAudioEngine::RequestSceneChange(int Note, int Velocity)
{
  if (mSceneLock && mpPlayingProgram)
  {
    Note = mpPlayingProgram->ActiveSceneIndex().Value();
  }

  if (Velocity == 0)
  {
    OnNoteOff(Note);
    return;
  }

  if (Note < 0 || Note >= kNumberOfScenes)
  {
    return;
  }

  const int Quantize = mpPlayingProgram ? mpPlayingProgram->QuantizeFactor().Value() : 0;
  if (Quantize == 0 || !mHostPlaying)
  {
    ApplySceneChange(Note);
    return;
  }

  const double Units = (double)Quantize * mHostPosition;
  const double Fraction = std::isfinite(Units) ? Units - std::floor(Units) : 0.0;
  const double UnitLength = (Quantize >= 1) ? mSamplesPerBeat / (double)Quantize : 1.0;

  // Samples since the last unit boundary; a note a hair before a boundary
  // is on it.
  double SinceBoundary = std::trunc(Fraction * UnitLength);
  if ((1.0 - Fraction) * UnitLength < kBoundaryTolerance)
  {
    SinceBoundary = 0.0;
  }

  // Within 1 ms after a boundary the note counts as on it.
  if (SinceBoundary < (double)(mSampleRate / 1000))
  {
    ApplySceneChange(Note);
    return;
  }

  // At the first sample at or after the next unit boundary.
  mpScheduler->AddCommand(new TMorvexApplyMIDISceneChangeCommand(this, Note),
    SDelayInSamples((1.0 - Fraction) * UnitLength));
}

void TMorvexAudioEngine::ApplySceneChange(int Note)
{
  if (mHeldNotes < INT_MAX)
  {
    ++mHeldNotes;
  }

  const int SceneIndex = std::clamp(Note, 0, (int)kNumberOfScenes - 1);
  if (mpPlayingProgram)
  {
    SwitchScene(SSceneOf(mpPlayingProgram, SceneIndex));
  }

  StartSequencer();

  // Sent from the audio thread: our own observer only records the observed
  // scene, the editor follows on its thread.
  if (mpObservedProgram)
  {
    mpObservedProgram->ActiveSceneIndex().SetValue(SceneIndex);
    // As with program changes: the observed scene also follows when our
    // own notification had to go its way later.
    FollowActiveScene(false);
  }
}

void TMorvexAudioEngine::OnNoteOff(int Note)
{
  const bool Gate = (TriggerMode() == TMorvexProgram::kTriggerModeGate);

  if (!mpScheduler->IsEmpty() && Gate)
  {
    mpScheduler->RemoveCommands(TMorvexNewSceneCommandMatch(Note));
  }

  if (mHeldNotes > 0)
  {
    --mHeldNotes;
  }

  if (mHeldNotes == 0 && mSequencerRunning && Gate)
  {
    Stop();
  }
}

void TMorvexAudioEngine::UpdateTransport(const TTransportInfo& Transport)
{
  const float Tempo = Transport.IsValid(TTransportInfo::kTempoValid) ?
    SValidTempo(Transport.mTempo) : kDefaultTempo;
  double Position = Transport.IsValid(TTransportInfo::kMusicalPositionValid) ?
    Transport.mMusicalPosition : 0.0;
  if (!std::isfinite(Position))
  {
    Position = 0.0;
  }
  const bool Playing = Transport.IsValid(TTransportInfo::kPlayingValid) ?
    Transport.mPlaying : false;

  const bool TempoChanged = (Tempo != this->Tempo());
  if (TempoChanged)
  {
    SetTempo(Tempo);
  }

  // While the transport runs on, the host's position only carries its
  // rounding noise against our own count: a boundary computed from it could
  // land a sample apart depending on where the host cut its blocks. It is
  // followed when it jumps (loop, locate), when the tempo changes and while
  // the transport stands.
  const bool RunsOn = Playing && mHostPlaying && !TempoChanged &&
    std::fabs(Position - mHostPosition) <= kHostPositionTolerance;
  if (!RunsOn)
  {
    SetHostPosition(Position);
  }

  if (Playing != mHostPlaying)
  {
    if (Playing)
    {
      OnTransportStarted();
    }
    else
    {
      OnTransportStopped();
    }
  }
}

void TMorvexAudioEngine::OnTransportStarted()
{
  mHostPlaying = true;
  if (!mpPlayingProgram || TriggerMode() == TMorvexProgram::kTriggerModeHost)
  {
    StartSequencer();
  }
}

void TMorvexAudioEngine::OnTransportStopped()
{
  Stop();
  SetHostPosition(0.0);
  mHostPlaying = false;
}
