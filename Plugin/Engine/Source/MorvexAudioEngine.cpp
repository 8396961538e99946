// The audio engine's construction, its device table and the player's
// hooks. The other parts of TMorvexAudioEngine live beside it:
// MorvexAudioEngineBlockProcessing.cpp, MorvexAudioEngineDocument.cpp,
// MorvexAudioEngineSteps.cpp, MorvexAudioEngineMidi.cpp and
// MorvexAudioEngineTransport.cpp.

#include "Plugin/Engine/Source/MorvexAudioEngineInternal.h"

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
    mHostSamplePositionKnown(false),
    mHostSamplePosition(0.0),
    mHostSamplePositionClock(0),
    mCleanStartPending(false),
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
  // The table must be cleared before the devices are built: each device writes its own slot
  // through SetDspDevice while it is being constructed, so clearing later would wipe those
  // entries. The order starts as the identity, position 3 holding device 3.
  for (int i = 0; i < kNumberOfDevices; ++i)
  {
    mWeights[i] = 0;
    mDeviceTable[i] = nullptr;
    mDeviceOrder[i] = i;
  }

  // Creation order is not index order: the distortion is built second but lands in slot 7. Loops
  // over the table therefore visit devices by index, whatever the order here. A throw from one of
  // these calls ends the construction before the engine has registered any of its own callbacks
  // below.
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

  // An engine without a document is complete at this point: its devices were built with a null
  // model, no program or scene is playing, and the editor's values stay as the initialiser list
  // set them.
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
    // With 16 programs of 128 scenes this makes 2 * 16 + 2 * 2048 = 4128 registrations, plus the
    // three on the document below.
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

  // Applies the selection the document already holds; the observer added next serves later
  // changes.
  SwitchProgram(DocumentProgram(mpDocument->ActiveProgramIndex().Value()));

  mpDocument->ActiveProgramIndex().AddObserver(
    TObservable::TObserverCallback(this, &TMorvexAudioEngine::OnActiveProgramIndexChanged));
  mpDocument->SceneLock().AddObserver(
    TObservable::TObserverCallback(this, &TMorvexAudioEngine::OnSceneLockChanged));
  mpDocument->SoloDevice().AddObserver(
    TObservable::TObserverCallback(this, &TMorvexAudioEngine::OnSoloDeviceChanged));

  // Without this the editor would read the initialiser list's defaults until the first locked
  // section ends.
  PublishEditorState();
}

TMorvexAudioEngine::~TMorvexAudioEngine()
{
  // The raw table entry goes before its owner, so the table never points at a released device.
  // Devices go first because they were given this engine and models from the document, both of
  // which must still exist.
  for (int i = kNumberOfDevices - 1; i >= 0; --i)
  {
    mDeviceTable[i] = nullptr;
    mpDevices[i] = nullptr;
  }
  // These two own nothing; the loop above already let go of their devices.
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
    // The constructor receives the engine so that it can call SetDspDevice; the slot may thus be
    // filled before new returns.
    TDevice* pDevice = new TDevice(pModel, this);
    mDeviceTable[DeviceIndex] = pDevice;
    mpDevices[DeviceIndex] = pDevice;
    return pDevice;
  }
  catch (...)
  {
    // The device entered itself before its constructor failed.
    mDeviceTable[DeviceIndex] = nullptr;
    // Rethrowing makes the engine's constructor fail. Its destructor then does not run, but its
    // finished members are destroyed, so mpDevices still releases the devices built earlier.
    throw;
  }
}

// Stores the pointer without taking ownership. Indices outside 0 to 10 are ignored silently, and a
// second call for an index replaces the first entry.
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
  // If a device throws in the loop, the function is left with the flag still false.
  mDevicesSetUp = false;
  for (int i = 0; i < kNumberOfDevices; ++i)
  {
    if (mDeviceTable[i])
    {
      mDeviceTable[i]->SetSampleRate(SampleRate);
    }
  }
  // Must follow the assignment of mSampleRate. At 120 BPM and 4 steps per beat, going from 44100
  // to 48000 Hz moves a beat from 22050 to 24000 samples and a step from 5512.5 to 6000.
  SetTempo(Tempo());
  mDevicesSetUp = true;
}

void TMorvexAudioEngine::OnBlockSizeChanged(int Frames)
{
  mBlockSize = Frames;
  // Lowered for the duration of the loop, as for the sample rate. The tempo needs no refresh here,
  // since samples per beat do not depend on the block size.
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

// Only raises a flag, because StartClean touches state that belongs to the audio thread. Several
// resumes before the flag is taken amount to one clean start.
void TMorvexAudioEngine::OnResume()
{
  // A host that processes several tracks with one instance resumes it for
  // each: nothing of the one before may sound in the next.
  mCleanStartPending.store(true, std::memory_order_release);
}

void TMorvexAudioEngine::StartClean()
{
  // Pending step boundaries, MIDI events and scene changes were timed on the old count and would
  // otherwise still fire after the reset.
  mpScheduler->RemoveAllCommands();

  mSequencerRunning = false;
  mCurrentStep = kNone;
  mHeldNotes = 0;
  mRandomPick.store(kNone, std::memory_order_relaxed);
  mHostPlaying = false;
  // Enough to retire the stored host sample position and its clock, which keep their old values.
  mHostSamplePositionKnown = false;
  // The clock has to be reset before the two positions are set, because they are anchored at the
  // current count. Anchored at 48000 and then reset to 0, they would count from 48000 samples in
  // the future.
  mClock = 0;
  SetHostPosition(0.0);
  SetSequencerPosition(0.0);
  mStartOffset = 0.0;

  for (int i = 0; i < kNumberOfDevices; ++i)
  {
    if (mDeviceTable[i])
    {
      mDeviceTable[i]->ClearAudio();
    }
  }
}
