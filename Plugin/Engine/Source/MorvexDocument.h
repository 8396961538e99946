#pragma once

#include "Framework/CoreTypes/Source/Array.h"
#include "Framework/CoreTypes/Source/CriticalSection.h"
#include "Framework/CoreTypes/Source/Pointer.h"
#include "Framework/CoreTypes/Source/String.h"
#include "Framework/CoreTypes/Source/WeakPtr.h"
#include "Framework/Document/Source/Observable.h"
#include "Framework/Document/Source/Value.h"
#include "Framework/PluginShell/Source/AudioPluginShell.h"

#include "Plugin/Engine/Source/MorvexDeviceDocument.h"
#include "Plugin/Engine/Source/MorvexHostParameters.h"
#include "Plugin/Engine/Source/MorvexParameterDefaults.h"

#include <atomic>
#include <cstdint>
#include <utility>

class TDocumentNode;
class TMorvexBankImage;
class TMorvexDelayDevice;
class TMorvexDevice;
class TMorvexDeviceParameter;
class TMorvexDistortionDevice;
class TMorvexGaterDevice;
class TMorvexLofiDevice;
class TMorvexMasterDevice;
class TMorvexModulatorDevice;
class TMorvexProgram;
class TMorvexProgramNameGenerator;
class TMorvexRetriggerDevice;
class TMorvexReverserDevice;
class TMorvexScene;
class TMorvexSequencer;
class TMorvexShufflerDevice;
class TMorvexStretcherDevice;
class TMorvexTapeStopDevice;
class TParkMillerPRNG;

// The root of the plug-in's model, one per instance: the bank of 16
// programs, the selection state that engine and editor share (active
// program, scene lock, selected and soloed processing position), the
// clipboards, the eleven device models with the table of 210 host
// parameters, and the loading flag and mutex that keep the audio thread
// away from a bank while it is being replaced.
//
// Built, loaded and edited on the GUI thread. The shell interface is called
// from whatever host thread delivers the call; parameter get and set also
// arrive on the audio thread and take no lock.
class TMorvexDocument : public TAudioPluginShell::TDocument,
                        public TMorvexDeviceDocument,
                        public TMorvexParameterDefaults
{
public:
  enum
  {
    kNumberOfPrograms = 16,
    kNumberOfDevices = TMorvexHostParameters::kNumberOfDevices,
    kNumberOfHostParameters = TMorvexHostParameters::kNumberOfHostParameters,

    // major 2, minor 1, revision 3
    kVersion = 0x20103,
    kUniqueId = 0x5A76346B, // 'Zv4k'

    // Seed of the document's own Park-Miller generator.
    kRandomGeneratorSeed = 31337,

    // mSoloDevice without a solo.
    kNoSolo = -1
  };

  // Raises the loading flag for its lifetime, after waiting for an audio
  // block in progress to finish: the load itself runs without the mutex,
  // and blocks that start meanwhile pass their input through. Used around
  // every replacement of programs from a file or a chunk.
  class TLoadingScope
  {
  public:
    explicit TLoadingScope(TMorvexDocument* pDocument);
    ~TLoadingScope();

    TLoadingScope(const TLoadingScope&) = delete;
    TLoadingScope& operator=(const TLoadingScope&) = delete;

  private:
    TWeakPtr<TMorvexDocument> mpDocument;
  };

  // The plug-in's start-up (first instance) and shut-down (after the last):
  // the child keys "Program0" to "Program15" and the 16 start names
  // "Init" that every document registers and names its programs with.
  static void RegisterClasses();
  static void UnregisterClasses();

  // Registers the program ("MorvexProgram") and bank ("MorvexDocument")
  // translators with their three upgrade steps; a second call changes
  // nothing.
  static void RegisterTranslators();
  // One upgrade step (1 to 3) on a loaded node: a bank upgrades all 16
  // programs, a program itself; any other node is left alone.
  static void UpgradeLoadedNode(TDocumentNode* pNode, int Step);

  // A copy of the preferences' last used folder; empty without preferences.
  static TString SLastUsedPath();
  // The bank a new instance loads: the preferences' default bank file or,
  // when that is empty (or there are no preferences), "DefaultBank.qvbnk"
  // in the resource folder.
  static TString SDefaultBankPath();

  TMorvexDocument();
  ~TMorvexDocument() override;

  // --- Bank and selection

  TObservableBaseType<int>& ActiveProgramIndex() override { return mActiveProgramIndex; }
  // The program at the active program index. Always looked up from the
  // index, also before the cache follows a change made on another thread,
  // so that a parameter never writes into a program that is no longer the
  // active one.
  TMorvexProgram* ActiveProgram() const override;
  TMorvexProgram* Program(int Index) const override { return mpPrograms[Index]; }

  TObservableBang& ProgramChangedBang() { return mProgramChangedBang; }
  TObservableBang& SceneChangedBang() override { return mSceneChangedBang; }
  TObservableBang& SequencerChangedBang() { return mSequencerChangedBang; }

  // While on, notes retrigger the active scene instead of switching scenes.
  TObservableBaseType<bool>& SceneLock() { return mSceneLock; }
  // Processing positions (indexes into the active program's device order;
  // 0 is the master stage), not device indexes; the solo is kNoSolo or a
  // position.
  TObservableBaseType<int>& SelectedDevice() { return mSelectedDevice; }
  TObservableBaseType<int>& SoloDevice() { return mSoloDevice; }

  // --- Clipboards and generators

  TMorvexProgram* TempProgram() const { return mpTempProgram; }
  // The image banks are read into before the bank takes them over, made
  // on first use and kept: building one costs more than reading a chunk.
  TMorvexBankImage* BankImage();
  TMorvexProgram* ProgramClipboard() const { return mpProgramClipboard; }
  TMorvexScene* SceneClipboard() const { return mpSceneClipboard; }
  TMorvexScene* DeviceClipboard() const { return mpDeviceClipboard; }
  TMorvexSequencer* SequencerClipboard() const { return mpSequencerClipboard; }

  TParkMillerPRNG* RandomGenerator() const { return mpRandomGenerator; }
  TMorvexProgramNameGenerator* ProgramNameGenerator() const { return mpProgramNameGenerator; }

  // --- Devices and host parameters

  // Device index 0 (master) to 10; host index 0 to 209. Not range-tested.
  TMorvexDevice* Device(int DeviceIndex) const override;
  TMorvexDeviceParameter* HostParameter(int HostIndex) const override;

  TMorvexMasterDevice* MasterDevice() const { return mpMasterDevice; }
  TMorvexModulatorDevice* ModulatorDevice() const { return mpModulatorDevice; }
  TMorvexTapeStopDevice* TapeStopDevice() const { return mpTapeStopDevice; }
  TMorvexRetriggerDevice* RetriggerDevice() const { return mpRetriggerDevice; }
  TMorvexReverserDevice* ReverserDevice() const { return mpReverserDevice; }
  TMorvexStretcherDevice* StretcherDevice() const { return mpStretcherDevice; }
  TMorvexLofiDevice* LofiDevice() const { return mpLofiDevice; }
  TMorvexDistortionDevice* DistortionDevice() const { return mpDistortionDevice; }
  TMorvexGaterDevice* GaterDevice() const { return mpGaterDevice; }
  TMorvexDelayDevice* DelayDevice() const { return mpDelayDevice; }
  TMorvexShufflerDevice* ShufflerDevice() const { return mpShufflerDevice; }

  // Called by the device constructors. Each replaces an existing entry only
  // when it differs; SetHostParameter first tells the parameter its index.
  void SetDevice(int DeviceIndex, TMorvexDevice* pDevice) override;
  void SetHostParameter(int HostIndex, TMorvexDeviceParameter* pParameter) override;

  // The normalised default of host parameter HostIndex.
  float DefaultParameterValue(int HostIndex) const override;
  void DefaultParameterValues(float* pValues, int Count) const override;
  unsigned DefaultsStamp() const override { return mDefaultsStamp; }

  // --- Loading

  // Raised while a bank or program is being replaced; read by the audio
  // engine before every block and every MIDI event.
  bool LoadingFlag() const { return mIsLoading.load(std::memory_order_seq_cst); }
  // Held by the engine for every block and while it schedules MIDI.
  TCriticalSection& Mutex() { return mMutex; }

  void OnBeginLoad() override;
  // Clears the undo chain and the modified flags, then notifies the
  // program, scene and sequencer bangs.
  void OnEndLoad(bool Success) override;

  // --- Bank and program files (GUI thread)

  // Failures are shown to the user and leave the bank (or the active
  // program) as it was. A missing file is no error: nothing happens and the
  // result is false. Loads raise the loading flag.
  bool LoadBank(const TString& Path);
  // Into the active program only.
  bool LoadProgram(const TString& Path);
  // Nothing happens for an empty path.
  bool SaveBank(const TString& Path);
  bool SaveProgram(const TString& Path);

  // --- Edit operations (GUI thread)

  // On the active program A and A's active scene S. Each changes the model
  // directly and then notifies the program, scene and sequencer bangs as
  // needed.
  void CopyProgram();
  void PasteProgram();
  void CopyScene();
  void PasteScene();
  void CopySequencer();
  // With Merge, S keeps its length and loop and only gains the clipboard's
  // steps.
  void PasteSequencer(bool Merge);
  void CopyAllDevices();
  void PasteAllDevices();

  void InitSequencer();
  void InitAllDevices();
  void InitScene();
  void InitProgram();
  void InitBank();

  // Devices 1 to 10; the master keeps its values.
  void RandomizeAllDevices();
  void MutateAllDevices();
  // False (and nothing changed or notified) when all weights are 0.
  bool RandomizeSequences(bool Mix);
  void MutateSequences();
  void MirrorSequencesHorizontally();
  // Reverses the sequences across the processing positions.
  void FlipSequencesVertically();
  void RandomizeScene(bool WithLength);
  void MutateScene();
  void RandomizeProgramName();
  // A new name, device order and scene 0 for every program.
  void RandomizeAllPrograms();

  // --- The shell's document interface

  int Version() const override;
  int32_t UniqueId() const override;
  bool IsInstrument() const override;

  int NumberOfPrograms() const override;
  int GetActiveProgramIndex() const override;
  // Nothing happens when Index is the active one already.
  void SetActiveProgramIndex(int Index) override;
  TObservable* ActiveProgramObservable() override;
  TString ProgramName(int Index) const override;
  // An unchanged name notifies nothing.
  void SetProgramName(int Index, const TString& Name) override;
  TObservable* ProgramNamesChangedBang() override;

  int NumberOfParameters() const override;
  float ParameterValue(int Index) const override;
  // Values outside [0, 1] (and NaN) are clamped by the parameter.
  void SetParameterValue(int Index, float Value) override;
  TObservable* ParameterEditBang(int Index) override;
  // Null: nothing announces all parameters at once, every parameter
  // announces its own change.
  TObservable* AllParametersChangedBang() override;
  TObservable* HostDisplayChangedBang() override;
  TString ParameterValueToText(int Index, float Value) const override;
  bool ParameterTextToValue(int Index, const TString& Text, float& Value) const override;
  std::pair<TString, TString> ParameterNameAndLabel(int Index) const override;

  void GetBankChunk(TArray<char>& Chunk) override;
  void SetBankChunk(const TArray<char>& Chunk) override;
  void GetProgramChunk(TArray<char>& Chunk) override;
  void SetProgramChunk(const TArray<char>& Chunk) override;

private:
  // The eleven device models in device-index order; each enters itself and
  // its parameters into the tables.
  void CreateDevices();
  // Every program initialised with the parameter defaults, then the bangs.
  void InitDocument();
  // The program at Index, kept inside the bank.
  TMorvexProgram* ProgramAt(int Index) const;

  void OnProgramNameChanged(TObservable* pSender, int Message);
  void OnActiveProgramIndexChanged(TObservable* pSender, int Message);
  void OnActiveSceneIndexChanged(TObservable* pSender, int Message);

  TPtr<TMorvexProgram> mpTempProgram;
  TPtr<TMorvexBankImage> mpBankImage;
  TPtr<TMorvexProgram> mpProgramClipboard;
  TPtr<TMorvexScene> mpSceneClipboard;
  TPtr<TMorvexScene> mpDeviceClipboard;
  TPtr<TMorvexSequencer> mpSequencerClipboard;

  TPtr<TMorvexProgram> mpPrograms[kNumberOfPrograms];
  TObservableBaseType<int> mActiveProgramIndex;
  TObservableBang mProgramNamesChangedBang;

  // Follow mActiveProgramIndex and that program's active scene index, in
  // the GUI thread.
  TPtr<TMorvexProgram> mpActiveProgram;
  TPtr<TMorvexScene> mpActiveScene;

  TObservableBaseType<bool> mSceneLock;
  TObservableBang mProgramChangedBang;
  TObservableBang mSceneChangedBang;
  TObservableBang mSequencerChangedBang;

  TPtr<TMorvexMasterDevice> mpMasterDevice;
  TPtr<TMorvexModulatorDevice> mpModulatorDevice;
  TPtr<TMorvexTapeStopDevice> mpTapeStopDevice;
  TPtr<TMorvexRetriggerDevice> mpRetriggerDevice;
  TPtr<TMorvexReverserDevice> mpReverserDevice;
  TPtr<TMorvexStretcherDevice> mpStretcherDevice;
  TPtr<TMorvexLofiDevice> mpLofiDevice;
  TPtr<TMorvexDistortionDevice> mpDistortionDevice;
  TPtr<TMorvexGaterDevice> mpGaterDevice;
  TPtr<TMorvexDelayDevice> mpDelayDevice;
  TPtr<TMorvexShufflerDevice> mpShufflerDevice;

  TObservableBaseType<int> mSelectedDevice;
  TObservableBaseType<int> mSoloDevice;

  TPtr<TMorvexDevice> mpDevices[kNumberOfDevices];
  TPtr<TMorvexDeviceParameter> mpHostParameters[kNumberOfHostParameters];
  // Their default values as one table, which every scene of a bank load
  // resets to.
  float mDefaultParameterValues[kNumberOfHostParameters] = {};
  unsigned mDefaultsStamp = SNewDefaultsStamp();

  TPtr<TParkMillerPRNG> mpRandomGenerator;
  TPtr<TMorvexProgramNameGenerator> mpProgramNameGenerator;

  // Written with a full fence on both edges; read by the audio thread.
  std::atomic<bool> mIsLoading;
  TCriticalSection mMutex;
};
