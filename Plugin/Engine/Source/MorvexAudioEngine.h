#pragma once

#include "Framework/CoreTypes/Source/Command.h"
#include "Framework/CoreTypes/Source/CommandScheduler.h"
#include "Framework/CoreTypes/Source/Pointer.h"
#include "Framework/CoreTypes/Source/Random.h"
#include "Framework/Document/Source/Observable.h"
#include "Framework/PluginShell/Source/AudioPluginShell.h"
#include "Framework/PluginShell/Source/TransportInfo.h"

#include <atomic>
#include <cstdint>

class TMorvexDocument;
class TMorvexDspDevice;
class TMorvexMasterDspDevice;
class TMorvexProgram;
class TMorvexScene;
class TMorvexShufflerDspDevice;

// The plug-in's engine role: owns the eleven DSP devices (the master stage
// and the ten effects), cuts every block into sub-blocks at the commands
// its scheduler holds (step boundaries, MIDI events, quantised scene
// changes), runs the step sequencer with the Randomizer and follows the
// host transport and the document's program and scene selection.
//
// Process and ScheduleMidiEvents run on the audio thread and hold the
// document's mutex for their whole duration; while the document loads they
// pass audio through and drop MIDI. They never wait for the mutex: taken by
// another thread it means a load is starting, and they behave as during
// the load. Notifications from the document reach
// the engine on the audio thread as well. Tempo, CurrentStep and
// RandomlyChosenDevice may be read from any thread without a lock; they
// may return the state of the previous block.
class TMorvexAudioEngine : public TAudioPluginShell::TEngine
{
public:
  enum
  {
    kNumberOfDevices = 11,
    kNumberOfEffects = 10,
    kNumberOfPrograms = 16,
    kNumberOfScenes = 128,

    kMasterDeviceIndex = 0,
    kModulatorDeviceIndex = 1,
    kTapeStopDeviceIndex = 2,
    kRetriggerDeviceIndex = 3,
    kReverserDeviceIndex = 4,
    kStretcherDeviceIndex = 5,
    kLofiDeviceIndex = 6,
    kDistortionDeviceIndex = 7,
    kGaterDeviceIndex = 8,
    kDelayDeviceIndex = 9,
    kShufflerDeviceIndex = 10,

    // No Randomizer pick, no step, no solo.
    kNone = -1,

    kRandomTableSize = 4096,
    kInitialRandomSeed = 31337,

    // Pattern shape without a playing scene.
    kDefaultStepsPerBeat = 4,
    kDefaultNumberOfBeats = 4,
    kMaximumNumberOfSteps = 64,

    kAllSoundOffController = 120
  };

  // Tempo without host information, and at construction.
  static constexpr float kDefaultTempo = 120.0f;

  explicit TMorvexAudioEngine(TMorvexDocument* pDocument);
  ~TMorvexAudioEngine() override;

  // --- TAudioPlayer

  void OnNumberOfInputsChanged(int Pairs) override;
  void OnNumberOfOutputsChanged(int Pairs) override;
  // Every device gets the new rate, then the tempo is set again so that
  // samples per beat and per step follow.
  void OnSampleRateChanged(int SampleRate) override;
  void OnBlockSizeChanged(int Frames) override;
  void OnInitialized() override;

  void Process(const TList<float*>& LeftInputs, const TList<float*>& RightInputs,
    const TList<float*>& LeftOutputs, const TList<float*>& RightOutputs, int Frames,
    const TTransportInfo* pTransport) override;

  // --- TAudioPluginShell::TEngine

  bool AcceptsMidiInput() const override;
  // The first block or batch of events after a resume starts clean (any
  // thread; the audio thread carries it out).
  void OnResume() override;
  // One command per event at its sample offset; offsets below 1 run at
  // once. Dropped while the document loads.
  void ScheduleMidiEvents(const TMidiEventList& Events) override;

  // --- Lock-free reads for the editor (any thread)

  float Tempo() const { return mTempo.load(std::memory_order_relaxed); }
  // The step under the play position, -1 while the sequencer stands or the
  // engine plays another scene than the one the document shows.
  int CurrentStep() const;
  // The device the Randomizer picked for the current step, -1 for none.
  int RandomlyChosenDevice() const { return mRandomPick.load(std::memory_order_relaxed); }

  // --- Called by the DSP devices' constructors

  // Enters a device into the device table at its device index.
  void SetDspDevice(int DeviceIndex, TMorvexDspDevice* pDevice);

  // --- Block processing, audio thread (under the document's mutex)

  // Works in place on the output buffers: master dry copy, transport,
  // sub-blocks between scheduled commands through the running devices in
  // the program's device order, then the master stage.
  void ProcessSubBlocks(float* pLeft, float* pRight, int Frames,
    const TTransportInfo* pTransport);

  void SetTempo(float BeatsPerMinute);
  void SwitchProgram(TMorvexProgram* pProgram);
  void SwitchScene(TMorvexScene* pScene);

  // --- Step advance and the Randomizer, audio thread

  // Runs at every step boundary (and at the start of the sequencer):
  // starts, keeps and stops the effects for the step under the play
  // position and schedules the next boundary.
  void OnNewStep();
  // Weighted pick of an effect (1 to 10) by the effects' "Weight"
  // parameters and the random table at Index; -1 when all weights are 0.
  int PickRandomDevice(int Index);
  void RefillRandomTable(int Seed);
  void StartSequencer();
  // The sequencer position in whole beats, as the Shuffler's seed takes it.
  int WholeSequencerBeats() const;
  // Stops the sequencer and fades out every effect. The pick is kept.
  void Stop();

  // --- MIDI, scene switching and transport, audio thread

  // The channel is ignored.
  void HandleMidiMessage(int Status, int Data1, int Data2);
  // Switches to the note's scene, at once or quantised to the host's beat
  // grid; velocity 0 is a note-off.
  void RequestSceneChange(int Note, int Velocity);
  void ApplySceneChange(int Note);
  void OnNoteOff(int Note);
  void UpdateTransport(const TTransportInfo& Transport);
  void OnTransportStarted();
  void OnTransportStopped();

  // --- State, for the commands and tests

  TMorvexDocument* MorvexDocument() const { return mpDocument; }
  TCommandScheduler* Scheduler() const { return mpScheduler; }
  TMorvexDspDevice* DspDevice(int DeviceIndex) const { return mDeviceTable[DeviceIndex]; }
  TMorvexMasterDspDevice* MasterDspDevice() const { return mpMasterDspDevice; }
  TMorvexShufflerDspDevice* ShufflerDspDevice() const { return mpShufflerDspDevice; }

  TMorvexProgram* ObservedProgram() const { return mpObservedProgram; }
  TMorvexProgram* PlayingProgram() const { return mpPlayingProgram; }
  TMorvexScene* ObservedScene() const { return mpObservedScene; }
  TMorvexScene* PlayingScene() const { return mpPlayingScene; }

  bool SceneLock() const { return mSceneLock; }
  int SoloPosition() const { return mSoloPosition; }
  bool HostPlaying() const { return mHostPlaying; }
  double HostPosition() const { return mHostPosition; }
  bool SequencerRunning() const { return mSequencerRunning; }
  double SequencerPosition() const { return mSequencerPosition; }
  double StartOffset() const { return mStartOffset; }
  // The step last processed, -1 when none (audio thread's view).
  int CurrentStepIndex() const { return mCurrentStep; }
  int HeldNotes() const { return mHeldNotes; }
  double SamplesPerBeat() const { return mSamplesPerBeat; }
  double SamplesPerStep() const { return mSamplesPerStep; }
  int DeviceAtPosition(int Position) const { return mDeviceOrder[Position]; }
  int Weight(int DeviceIndex) const { return mWeights[DeviceIndex]; }
  double RandomTableValue(int Index) const { return mRandomTable[Index]; }

  // Steps per beat and beats of the playing scene's sequencer (4 and 4
  // without one), kept within the 64 stored steps.
  int StepsPerBeat() const;
  int NumberOfBeats() const;
  // The same with StepsPerBeat() already at hand.
  int NumberOfBeats(int Steps) const;

private:
  // Brackets the engine's own locked sections (a block, a batch of MIDI
  // events): notifications that arrive inside one need no loading test.
  class TLockedSection;
  // The document's mutex, taken only when free (the audio thread never
  // waits for it).
  class TDocumentTryLock;

  template <class TDevice>
  TDevice* CreateDspDevice(int DeviceIndex);

  void ProcessBlock(float* pLeft, float* pRight, int Frames, const TTransportInfo* pTransport);
  // One run between two scheduled commands through the running devices in
  // the program's device order.
  void ProcessDevices(float* pLeft, float* pRight, int Frames);
  void AdvanceClocks(int Frames);
  // Set the positions and count on from them at the current sample.
  void SetHostPosition(double Position);
  void SetSequencerPosition(double Position);
  // As a new engine starts: the pattern stopped at once, no notes held,
  // nothing scheduled, the counts at 0, the transport not yet seen, every
  // device's audio cleared. Program, scene and parameters stay.
  void StartClean();

  // Samples from a fractional position to the boundary after it, rounded
  // up, at least 1.
  static int SDelayInSamples(double Samples);
  // The absolute step number under the host position, for the random table.
  int RandomIndexAtHostPosition() const;
  // Starts, keeps and stops the effects for step Step.
  void UpdateDevicesForStep(int Step, int RandomizerState);
  // A solo: the effect DeviceIndex (none for kNone) follows the step State,
  // every other effect stops.
  void PlayOnly(int DeviceIndex, int State);
  void StartDevice(int DeviceIndex);
  void KeepDevice(int DeviceIndex);
  void StopDevice(int DeviceIndex);

  // --- Following the document

  void OnActiveProgramIndexChanged(TObservable* pSender, int Message);
  void OnActiveSceneIndexChanged(TObservable* pSender, int Message);
  void OnSceneLockChanged(TObservable* pSender, int Message);
  void OnSoloDeviceChanged(TObservable* pSender, int Message);
  void OnDeviceOrderChanged(TObservable* pSender, int Message);
  void OnSeedChanged(TObservable* pSender, int Message);
  void OnStepsPerBeatChanged(TObservable* pSender, int Message);

  // Whether a notification may read the document's lists now. Locked: the
  // document's mutex could be taken. While a load runs (or starts) it only
  // remembers that the engine must catch up after the load.
  bool MayFollowDocument(bool Locked);
  // Catches up with everything a load may have changed.
  void FollowDocumentAfterLoad();
  void FollowActiveProgram();
  // SwitchPlayingScene: the editor changed the scene, the engine follows.
  void FollowActiveScene(bool SwitchPlayingScene);
  void CopyDeviceOrder();

  TMorvexProgram* DocumentProgram(int Index) const;
  static TMorvexScene* SSceneOf(TMorvexProgram* pProgram, int Index);
  int TriggerMode() const;

  // The editor's lock-free view of the sequencer, written at the end of
  // every locked section.
  void PublishEditorState();

  TPtr<TMorvexDocument> mpDocument;
  TPtr<TMorvexProgram> mpObservedProgram;
  TPtr<TMorvexProgram> mpPlayingProgram;
  TPtr<TMorvexScene> mpObservedScene;
  TPtr<TMorvexScene> mpPlayingScene;
  bool mSceneLock;
  TPtr<TCommandScheduler> mpScheduler;

  int mSampleRate;
  int mBlockSize;
  // False while a device could not be set up for the rate or block size
  // (out of memory): blocks then pass through unprocessed.
  bool mDevicesSetUp;
  std::atomic<float> mTempo;
  bool mHostPlaying;
  double mHostPosition;
  bool mSequencerRunning;
  double mSequencerPosition;
  double mStartOffset;
  // The positions move by the engine's own sample count from where they
  // were last set, so that they are the same at every sample whatever way
  // the host cuts its blocks. mClock counts every processed sample.
  int64_t mClock;
  double mHostAnchorPosition;
  int64_t mHostAnchorClock;
  double mSequencerAnchorPosition;
  int64_t mSequencerAnchorClock;
  // The host's sample position at the last transport record that gave one
  // without a musical position, and our count then: whether the host runs
  // on is told by samples, which a tempo change does not move.
  bool mHostSamplePositionKnown;
  double mHostSamplePosition;
  int64_t mHostSamplePositionClock;
  // Set by a resume, taken by the audio thread's next locked section.
  std::atomic<bool> mCleanStartPending;
  int mCurrentStep;
  int mHeldNotes;
  double mSamplesPerBeat;
  double mSamplesPerStep;
  std::atomic<int> mRandomPick;
  int mSoloPosition;
  TPtr<TParkMillerPRNG> mpRandomGenerator;
  int mWeights[kNumberOfDevices];
  double mRandomTable[kRandomTableSize];

  // The devices enter themselves here while they are built; the owners
  // below take them once their constructors returned.
  TMorvexDspDevice* mDeviceTable[kNumberOfDevices];
  TPtr<TMorvexDspDevice> mpDevices[kNumberOfDevices];
  TMorvexMasterDspDevice* mpMasterDspDevice;
  TMorvexShufflerDspDevice* mpShufflerDspDevice;
  int mDeviceOrder[kNumberOfDevices];

  // Audio thread only (set under the document's mutex, the catch-up flag
  // also when the mutex was taken by a starting load).
  bool mInsideLockedSection;
  // Set by notifications on other threads, taken by the next block.
  std::atomic<bool> mFollowDocumentAfterLoad;

  std::atomic<bool> mEditorSequencerRunning;
  std::atomic<bool> mEditorPlaysObservedScene;
  std::atomic<double> mEditorSequencerPosition;
  std::atomic<int> mEditorStepsPerBeat;
  std::atomic<int> mEditorNumberOfBeats;
};

// =================================================================================================

// Runs the step advance at a step boundary.
class TMorvexNewStepCommand : public TCommand
{
public:
  explicit TMorvexNewStepCommand(TMorvexAudioEngine* pEngine) : mpEngine(pEngine) { }

  void OnProcess() override;

private:
  TMorvexAudioEngine* mpEngine;
};

// Accepts every pending step command.
class TMorvexNewStepCommandMatch : public TCommandMatch
{
public:
  bool Matches(TCommand* pCommand) const override;
};

// One MIDI event at its sample.
class TMorvexMidiEventCommand : public TCommand
{
public:
  TMorvexMidiEventCommand(TMorvexAudioEngine* pEngine,
    const TAudioPluginShell::TEngine::TMidiEvent& Event)
    : mpEngine(pEngine), mEvent(Event) { }

  void OnProcess() override;

  const TAudioPluginShell::TEngine::TMidiEvent& Event() const { return mEvent; }

private:
  TMorvexAudioEngine* mpEngine;
  TAudioPluginShell::TEngine::TMidiEvent mEvent;
};

// A quantised scene change, due at the next quantise boundary.
class TMorvexApplyMIDISceneChangeCommand : public TCommand
{
public:
  TMorvexApplyMIDISceneChangeCommand(TMorvexAudioEngine* pEngine, int Note)
    : mpEngine(pEngine), mNote(Note) { }

  void OnProcess() override;

  int Note() const { return mNote; }

private:
  TMorvexAudioEngine* mpEngine;
  int mNote;
};

// Accepts the pending scene changes of one note, or of every note for -1.
class TMorvexNewSceneCommandMatch : public TCommandMatch
{
public:
  explicit TMorvexNewSceneCommandMatch(int Note) : mNote(Note) { }

  bool Matches(TCommand* pCommand) const override;

private:
  int mNote;
};
