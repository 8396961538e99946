/*
 * Owns one plug-in instance's model and keeps its parts in step. The constructor builds the
 * programs, then the devices, which enter themselves and their parameters in the tables, then
 * initialises the programs, fills the clipboards and loads the default bank. From then on a change
 * of the active program index moves the scene observer to the new program, refreshes the cached
 * program and scene, and notifies the bangs. Host calls for parameters go to the parameter table,
 * while file, chunk and edit calls are handed with the document itself to static helpers.
 */
#include "Plugin/Engine/Source/MorvexDocument.h"
#include "Plugin/Engine/Source/MorvexBankFiles.h"
#include "Plugin/Engine/Source/MorvexDocumentTranslators.h"
#include "Plugin/Engine/Source/MorvexEditOperations.h"
#include "Plugin/Engine/Source/MorvexEngineSettings.h"

#include "Framework/CoreTypes/Source/Directory.h"
#include "Framework/CoreTypes/Source/FolderLocations.h"
#include "Framework/CoreTypes/Source/List.h"
#include "Framework/CoreTypes/Source/Random.h"
#include "Framework/CoreTypes/Source/System.h"
#include "Framework/CoreTypes/Source/ValueToString.h"

#include "Plugin/Engine/Source/MorvexDelayDevice.h"
#include "Plugin/Engine/Source/MorvexDevice.h"
#include "Plugin/Engine/Source/MorvexDeviceParameter.h"
#include "Plugin/Engine/Source/MorvexDistortionDevice.h"
#include "Plugin/Engine/Source/MorvexGaterDevice.h"
#include "Plugin/Engine/Source/MorvexLofiDevice.h"
#include "Plugin/Engine/Source/MorvexMasterDevice.h"
#include "Plugin/Engine/Source/MorvexModulatorDevice.h"
#include "Plugin/Engine/Source/MorvexProgram.h"
#include "Plugin/Engine/Source/MorvexRetriggerDevice.h"
#include "Plugin/Engine/Source/MorvexReverserDevice.h"
#include "Plugin/Engine/Source/MorvexScene.h"
#include "Plugin/Engine/Source/MorvexSequencer.h"
#include "Plugin/Engine/Source/MorvexShufflerDevice.h"
#include "Plugin/Engine/Source/MorvexStretcherDevice.h"
#include "Plugin/Engine/Source/MorvexTapeStopDevice.h"
#include "Plugin/Engine/Source/ProgramNameGenerator.h"
#include "Plugin/Engine/Source/RandomState.h"

#include <algorithm>
#include <atomic>
#include <cstring>

namespace
{
  // The child keys "Program0" to "Program15" and the programs' start names;
  // every document registers and names its programs with them.
  TList<TString> sProgramKeys;
  // Parallel to sProgramKeys: entry i names program i, so both lists need 16 entries before a
  // constructor indexes them.
  TList<TString> sProgramInitNames;

  const char* const kDefaultBankFileName = "DefaultBank.qvbnk";

  // Attaching an observer delivers kObserverAttached. Treating that like a change lets AddObserver
  // itself run the handler once, so a cache is filled without a separate first call.
  bool SActsOn(int Message)
  {
    return Message == TObservable::kObserverAttached || Message == TObservable::kChanged;
  }

  // Can be called again at no cost: a list of the right size is left alone. One that
  // UnregisterClasses has emptied is rebuilt, and a list of any other size is cleared first so
  // that entry i still belongs to program i.
  void SFillProgramLists()
  {
    if (sProgramKeys.Size() != TMorvexDocument::kNumberOfPrograms)
    {
      sProgramKeys.Empty();
      for (int i = 0; i < TMorvexDocument::kNumberOfPrograms; ++i)
      {
        sProgramKeys.Append(TString("Program") + ::ToString(i));
      }
    }

    if (sProgramInitNames.Size() != TMorvexDocument::kNumberOfPrograms)
    {
      sProgramInitNames.Empty();
      for (int i = 0; i < TMorvexDocument::kNumberOfPrograms; ++i)
      {
        sProgramInitNames.Append(TString("Init"));
      }
    }
  }
}

// =================================================================================================
// TMorvexDocument::TLoadingScope

TMorvexDocument::TLoadingScope::TLoadingScope(TMorvexDocument* pDocument)
  : mpDocument(pDocument)
{
  // A null document makes the whole scope do nothing, since the destructor then finds no document
  // either.
  if (!pDocument)
  {
    return;
  }

  // The flag goes up before the mutex is touched. In the other order a block could start between
  // the two steps, read the flag as down and still be processing the programs while the load
  // replaces them.
  pDocument->mIsLoading.store(true, std::memory_order_seq_cst);
  std::atomic_thread_fence(std::memory_order_seq_cst);

  // The engine holds the mutex for every block: passing through it once
  // waits for a block in progress, and every later block sees the flag.
  pDocument->mMutex.Acquire();
  pDocument->mMutex.Release();
}

TMorvexDocument::TLoadingScope::~TLoadingScope()
{
  // The weak pointer covers a document that is destroyed before the scope ends; there is then no
  // flag left to lower. The flag is a bool and not a count, so scopes on one document must not
  // overlap: the first to end lowers it for both.
  if (TMorvexDocument* pDocument = mpDocument)
  {
    pDocument->mIsLoading.store(false, std::memory_order_seq_cst);
    std::atomic_thread_fence(std::memory_order_seq_cst);
  }
}

// =================================================================================================
// TMorvexDocument

void TMorvexDocument::RegisterClasses()
{
  SFillProgramLists();
  RegisterTranslators();
}

void TMorvexDocument::UnregisterClasses()
{
  sProgramInitNames.Empty();
  sProgramKeys.Empty();
}

TString TMorvexDocument::SLastUsedPath()
{
  const TMorvexEngineSettings* pSettings = TMorvexEngineSettings::SCurrent();
  return pSettings ? pSettings->GetLastUsedPath() : TString();
}

TString TMorvexDocument::SDefaultBankPath()
{
  const TMorvexEngineSettings* pSettings = TMorvexEngineSettings::SCurrent();
  if (pSettings)
  {
    const TString Filename = pSettings->GetDefaultBankFilename();
    if (Filename.IsNotEmpty())
    {
      return Filename;
    }
  }
  // No separator is inserted, so the directory's path has to end with one.
  return gApplicationResourceDir().Path() + TString(kDefaultBankFileName);
}

TMorvexDocument::TMorvexDocument()
  : mpTempProgram(new TMorvexProgram()),
    mpProgramClipboard(new TMorvexProgram()),
    mpSceneClipboard(new TMorvexScene()),
    mpDeviceClipboard(new TMorvexScene()),
    mpSequencerClipboard(new TMorvexSequencer()),
    mActiveProgramIndex(0),
    mSceneLock(false),
    mSelectedDevice(0),
    mSoloDevice(kNoSolo),
    mpRandomGenerator(new TParkMillerPRNG()),
    mpProgramNameGenerator(new TMorvexProgramNameGenerator()),
    mIsLoading(false)
{
  // Documents made outside of the plug-in's start-up still need the lists.
  SFillProgramLists();

  // The start name is set before the observer is attached, so naming the 16 programs does not
  // reach OnProgramNameChanged as a change.
  for (int i = 0; i < kNumberOfPrograms; ++i)
  {
    mpPrograms[i] = new TMorvexProgram();
    mpPrograms[i]->Name().SetValue(sProgramInitNames[i]);
    mpPrograms[i]->Name().AddObserver(
      TObservable::TObserverCallback(this, &TMorvexDocument::OnProgramNameChanged),
      TObservable::kDeliverInObserverThread);
  }

  PrepareMemberRegistration();
  // Registered without kSave, unlike the active index and the 16 programs below.
  AddChild(mpTempProgram, TString("TempProgram"), 0, -1);
  AddMember(&mActiveProgramIndex, SMemberNameToKey("mActiveProgramIndex"), kSave);
  for (int i = 0; i < kNumberOfPrograms; ++i)
  {
    AddChild(mpPrograms[i], sProgramKeys[i], kSave, -1);
  }
  UpdateXmlElementName();

  // The devices come first because their constructors fill the parameter table, and InitDocument
  // sets every program to those parameters' defaults.
  CreateDevices();
  InitDocument();

  // The seed is the same in every instance, so this generator starts with the same sequence each
  // time. The shared gRandomState below starts from the clock instead.
  mpRandomGenerator->SetSeed(kRandomGeneratorSeed);

  TMorvexProgram* pProgram = ProgramAt(mActiveProgramIndex.Value());
  TMorvexScene* pScene = pProgram->ActiveScene();
  // The clipboards start as copies of the initialised program 0 and its active scene, so a paste
  // before the first copy finds initialised content. The device clipboard is a whole scene too.
  mpProgramClipboard->CopyFrom(*pProgram);
  mpSceneClipboard->CopyFrom(*pScene);
  mpDeviceClipboard->CopyFrom(*pScene);
  mpSequencerClipboard->CopyFrom(*pScene->Sequencer(), false);

  // Runs at once and fills the caches.
  mActiveProgramIndex.AddObserver(
    TObservable::TObserverCallback(this, &TMorvexDocument::OnActiveProgramIndexChanged),
    TObservable::kDeliverInObserverThread);

  // The remainder lies between 0 and 2147483646, so the cast to int32_t cannot give a negative
  // number: 2147483650 ms, for example, gives 3. Relaxed order is enough because no other data is
  // published with this value.
  gRandomState.store((int32_t)(TSystem::TimeInMsSinceStartup() % 2147483647u),
    std::memory_order_relaxed);

  // The default bank, or a randomised one when it does not exist and the
  // preferences ask for it; without preferences the 16 "Init" programs stay.
  TMorvexBankFiles::SLoadDefaultBank(this);
}

TMorvexDocument::~TMorvexDocument()
{
  // Explicitly, and in this order: the devices observe the document's
  // values and bangs, which must outlive them.
  mpProgramNameGenerator = nullptr;
  mpRandomGenerator = nullptr;
  // The parameter table and the device table go first, each from the last entry to the first. The
  // named members below refer to the same devices, so both sets have to be cleared here.
  for (int i = kNumberOfHostParameters - 1; i >= 0; --i)
  {
    mpHostParameters[i] = nullptr;
  }
  for (int i = kNumberOfDevices - 1; i >= 0; --i)
  {
    mpDevices[i] = nullptr;
  }
  // The reverse of the order in CreateDevices. Left to the implicit destruction of members,
  // mSelectedDevice and mSoloDevice would go before these pointers, because they are declared
  // after them.
  mpShufflerDevice = nullptr;
  mpDelayDevice = nullptr;
  mpGaterDevice = nullptr;
  mpDistortionDevice = nullptr;
  mpLofiDevice = nullptr;
  mpStretcherDevice = nullptr;
  mpReverserDevice = nullptr;
  mpRetriggerDevice = nullptr;
  mpTapeStopDevice = nullptr;
  mpModulatorDevice = nullptr;
  mpMasterDevice = nullptr;
}

// Each constructor is given the document and calls back into SetDevice and SetHostParameter, so
// the tables fill up while this method runs. The member assigned here is a second reference to the
// device beside its table entry.
void TMorvexDocument::CreateDevices()
{
  mpMasterDevice = new TMorvexMasterDevice("Randomizer", this);
  mpModulatorDevice = new TMorvexModulatorDevice("Modulator", this);
  mpTapeStopDevice = new TMorvexTapeStopDevice("Tape Stop", this);
  mpRetriggerDevice = new TMorvexRetriggerDevice("Retrigger", this);
  mpReverserDevice = new TMorvexReverserDevice("Reverser", this);
  mpStretcherDevice = new TMorvexStretcherDevice("Stretcher", this);
  mpLofiDevice = new TMorvexLofiDevice("Lofi", this);
  mpDistortionDevice = new TMorvexDistortionDevice("Distortion", this);
  mpGaterDevice = new TMorvexGaterDevice("Gater", this);
  mpDelayDevice = new TMorvexDelayDevice("Delay", this);
  mpShufflerDevice = new TMorvexShufflerDevice("Shuffler", this);
}

void TMorvexDocument::InitDocument()
{
  for (int i = 0; i < kNumberOfPrograms; ++i)
  {
    mpPrograms[i]->Init(true);
  }

  // Sent only after the loop, so an observer that reacts to a bang finds all 16 programs
  // initialised.
  mProgramChangedBang.NotifyChanged();
  mSceneChangedBang.NotifyChanged();
  mSequencerChangedBang.NotifyChanged();
}

// Clamps the lookup only: index 20 gives program 15 and -3 gives program 0, while
// mActiveProgramIndex keeps the value it was given.
TMorvexProgram* TMorvexDocument::ProgramAt(int Index) const
{
  // A damaged file or a careless caller must not index past the bank.
  return mpPrograms[std::clamp(Index, 0, (int)kNumberOfPrograms - 1)];
}

TMorvexProgram* TMorvexDocument::ActiveProgram() const
{
  return ProgramAt(mActiveProgramIndex.Value());
}

// -------------------------------------------------------------------------------------------------
// Devices and host parameters

TMorvexDevice* TMorvexDocument::Device(int DeviceIndex) const
{
  return mpDevices[DeviceIndex];
}

TMorvexDeviceParameter* TMorvexDocument::HostParameter(int HostIndex) const
{
  return mpHostParameters[HostIndex];
}

void TMorvexDocument::SetDevice(int DeviceIndex, TMorvexDevice* pDevice)
{
  if (mpDevices[DeviceIndex].Object() != pDevice)
  {
    mpDevices[DeviceIndex] = pDevice;
  }
}

// pParameter must not be null, as it is used at once. HostIndex is not checked and has to be
// within 0 to 209.
void TMorvexDocument::SetHostParameter(int HostIndex, TMorvexDeviceParameter* pParameter)
{
  pParameter->SetHostIndex(HostIndex);
  if (mpHostParameters[HostIndex].Object() != pParameter)
  {
    mpHostParameters[HostIndex] = pParameter;
  }
  const float Default = pParameter->DefaultValue();
  // Compares the bytes, so the stamp is renewed only when the table's content really changes. The
  // table starts with zeros: a default of 0.5 in a new slot gives a new stamp, and entering 0.5
  // there again keeps it. A NaN would also count as equal to itself, which it would not with ==.
  if (std::memcmp(&mDefaultParameterValues[HostIndex], &Default, sizeof(Default)) != 0)
  {
    mDefaultParameterValues[HostIndex] = Default;
    mDefaultsStamp = SNewDefaultsStamp();
  }
}

// Asks the parameter itself and not the copied table. An empty slot gives 0, the same value the
// table starts with.
float TMorvexDocument::DefaultParameterValue(int HostIndex) const
{
  const TMorvexDeviceParameter* pParameter = mpHostParameters[HostIndex];
  return pParameter ? pParameter->DefaultValue() : 0.0f;
}

// Copies at most the whole table: a Count of 300 fills the first 210 values and leaves the other
// 90 in pValues untouched. Count has to be zero or more, since only its upper end is limited.
void TMorvexDocument::DefaultParameterValues(float* pValues, int Count) const
{
  std::memcpy(pValues, mDefaultParameterValues,
    (size_t)std::min(Count, (int)kNumberOfHostParameters) * sizeof(float));
}

// -------------------------------------------------------------------------------------------------
// Observers

void TMorvexDocument::OnProgramNameChanged(TObservable* pSender, int Message)
{
  // The attach message is ignored here, so building the 16 programs sends no bang. One bang serves
  // all names and does not tell which program was renamed.
  if (Message == TObservable::kChanged)
  {
    mProgramNamesChangedBang.NotifyChanged();
  }
}

void TMorvexDocument::OnActiveProgramIndexChanged(TObservable* pSender, int Message)
{
  if (!SActsOn(Message))
  {
    return;
  }

  TMorvexProgram* pProgram = ProgramAt(mActiveProgramIndex.Value());
  // The cache is empty on the first call, so that one always passes. Later, two indexes that clamp
  // to the same program, such as 15 and 16, notify nothing.
  if (pProgram == mpActiveProgram.Object())
  {
    return;
  }

  const TObservable::TObserverCallback SceneCallback(this,
    &TMorvexDocument::OnActiveSceneIndexChanged);
  // Only the active program's scene index is observed. If the callback stayed on the old program,
  // a later return to it would find it attached already.
  if (mpActiveProgram && mpActiveProgram->ActiveSceneIndex().HasObserver(SceneCallback))
  {
    mpActiveProgram->ActiveSceneIndex().RemoveObserver(SceneCallback);
  }

  // Has to be set before the observer is attached: the attach message runs
  // OnActiveSceneIndexChanged at once, and that reads mpActiveProgram to find the scene.
  mpActiveProgram = pProgram;
  // Runs at once: the scene cache and its bangs follow first.
  pProgram->ActiveSceneIndex().AddObserver(SceneCallback, TObservable::kDeliverInObserverThread);

  mProgramChangedBang.NotifyChanged();
}

void TMorvexDocument::OnActiveSceneIndexChanged(TObservable* pSender, int Message)
{
  if (!SActsOn(Message) || !mpActiveProgram)
  {
    return;
  }

  TMorvexScene* pScene = mpActiveProgram->ActiveScene();
  if (pScene == mpActiveScene.Object())
  {
    return;
  }

  mpActiveScene = pScene;
  mSceneChangedBang.NotifyChanged();
  // The sequencer belongs to the scene, so a new active scene always means a new active sequencer
  // as well.
  mSequencerChangedBang.NotifyChanged();
}

// -------------------------------------------------------------------------------------------------
// Loading

void TMorvexDocument::OnBeginLoad()
{
  // Nothing of the document's own: the root only stops recording undo steps.
  TAudioPluginShell::TDocument::OnBeginLoad();
}

void TMorvexDocument::OnEndLoad(bool Success)
{
  TAudioPluginShell::TDocument::OnEndLoad(Success);

  // Sent directly, and also after a failed load. The index observers cannot be relied on here,
  // because they stay silent when the same program and scene objects are still active although
  // their contents were replaced.
  mProgramChangedBang.NotifyChanged();
  mSceneChangedBang.NotifyChanged();
  mSequencerChangedBang.NotifyChanged();
}

// -------------------------------------------------------------------------------------------------
// The shell's document interface

int TMorvexDocument::Version() const
{
  // Packed as major * 65536 + minor * 256 + revision: 2.1.3 gives 131331.
  return kVersion;
}

int32_t TMorvexDocument::UniqueId() const
{
  return (int32_t)kUniqueId;
}

bool TMorvexDocument::IsInstrument() const
{
  return false;
}

int TMorvexDocument::NumberOfPrograms() const
{
  return kNumberOfPrograms;
}

int TMorvexDocument::GetActiveProgramIndex() const
{
  return mActiveProgramIndex.Value();
}

void TMorvexDocument::SetActiveProgramIndex(int Index)
{
  // Notifies only when the index changes.
  mActiveProgramIndex.SetValue(Index);
}

TObservable* TMorvexDocument::ActiveProgramObservable()
{
  return &mActiveProgramIndex;
}

// Unlike ProgramAt this does not clamp, so Index has to be within 0 to 15.
TString TMorvexDocument::ProgramName(int Index) const
{
  return mpPrograms[Index]->Name().Value();
}

void TMorvexDocument::SetProgramName(int Index, const TString& Name)
{
  // The name's observer then sends mProgramNamesChangedBang, so nothing is notified here.
  mpPrograms[Index]->Name().SetValue(Name);
}

TObservable* TMorvexDocument::ProgramNamesChangedBang()
{
  return &mProgramNamesChangedBang;
}

int TMorvexDocument::NumberOfParameters() const
{
  return kNumberOfHostParameters;
}

// Index must be within 0 to 209 and its slot filled; the other parameter methods that take an
// index rely on the same.
float TMorvexDocument::ParameterValue(int Index) const
{
  return mpHostParameters[Index]->Value();
}

void TMorvexDocument::SetParameterValue(int Index, float Value)
{
  mpHostParameters[Index]->SetValue(Value);
}

TObservable* TMorvexDocument::ParameterEditBang(int Index)
{
  return &mpHostParameters[Index]->EditBang();
}

TObservable* TMorvexDocument::AllParametersChangedBang()
{
  return nullptr;
}

TObservable* TMorvexDocument::HostDisplayChangedBang()
{
  return nullptr;
}

TString TMorvexDocument::ParameterValueToText(int Index, float Value) const
{
  return mpHostParameters[Index]->DisplayTextOf(Value);
}

bool TMorvexDocument::ParameterTextToValue(int Index, const TString& Text, float& Value) const
{
  return mpHostParameters[Index]->ParseText(Text, Value);
}

std::pair<TString, TString> TMorvexDocument::ParameterNameAndLabel(int Index) const
{
  return TMorvexHostParameters::SNameAndLabel(Index, mpHostParameters[Index]);
}

// -------------------------------------------------------------------------------------------------
// Files and edit operations: the bank files and the edit operations do the work.

bool TMorvexDocument::LoadBank(const TString& Path)
{
  return TMorvexBankFiles::SLoadBank(this, Path);
}

bool TMorvexDocument::LoadProgram(const TString& Path)
{
  return TMorvexBankFiles::SLoadProgram(this, Path);
}

bool TMorvexDocument::SaveBank(const TString& Path)
{
  return TMorvexBankFiles::SSaveBank(this, Path);
}

bool TMorvexDocument::SaveProgram(const TString& Path)
{
  return TMorvexBankFiles::SSaveProgram(this, Path);
}

// These forwarders hold no logic. The edit operations are no friend of this class and work through
// its public accessors, so they send the bangs themselves: changing a program's content in place
// triggers neither index observer.
void TMorvexDocument::CopyProgram() { TMorvexEditOperations::SCopyProgram(this); }
void TMorvexDocument::PasteProgram() { TMorvexEditOperations::SPasteProgram(this); }
void TMorvexDocument::CopyScene() { TMorvexEditOperations::SCopyScene(this); }
void TMorvexDocument::PasteScene() { TMorvexEditOperations::SPasteScene(this); }
void TMorvexDocument::CopySequencer() { TMorvexEditOperations::SCopySequencer(this); }
void TMorvexDocument::PasteSequencer(bool Merge)
{
  TMorvexEditOperations::SPasteSequencer(this, Merge);
}
void TMorvexDocument::CopyAllDevices() { TMorvexEditOperations::SCopyAllDevices(this); }
void TMorvexDocument::PasteAllDevices() { TMorvexEditOperations::SPasteAllDevices(this); }

void TMorvexDocument::InitSequencer() { TMorvexEditOperations::SInitSequencer(this); }
void TMorvexDocument::InitAllDevices() { TMorvexEditOperations::SInitAllDevices(this); }
void TMorvexDocument::InitScene() { TMorvexEditOperations::SInitScene(this); }
void TMorvexDocument::InitProgram() { TMorvexEditOperations::SInitProgram(this); }
void TMorvexDocument::InitBank() { TMorvexEditOperations::SInitBank(this); }

void TMorvexDocument::RandomizeAllDevices() { TMorvexEditOperations::SRandomizeAllDevices(this); }
void TMorvexDocument::MutateAllDevices() { TMorvexEditOperations::SMutateAllDevices(this); }
bool TMorvexDocument::RandomizeSequences(bool Mix)
{
  // The only randomising call here that returns a result; RandomizeScene and RandomizeAllPrograms
  // report nothing to their caller.
  return TMorvexEditOperations::SRandomizeSequences(this, Mix);
}
void TMorvexDocument::MutateSequences() { TMorvexEditOperations::SMutateSequences(this); }
void TMorvexDocument::MirrorSequencesHorizontally()
{
  TMorvexEditOperations::SMirrorSequencesHorizontally(this);
}
void TMorvexDocument::FlipSequencesVertically()
{
  TMorvexEditOperations::SFlipSequencesVertically(this);
}
void TMorvexDocument::RandomizeScene(bool WithLength)
{
  TMorvexEditOperations::SRandomizeScene(this, WithLength);
}
void TMorvexDocument::MutateScene() { TMorvexEditOperations::SMutateScene(this); }
void TMorvexDocument::RandomizeProgramName()
{
  TMorvexEditOperations::SRandomizeProgramName(this);
}
void TMorvexDocument::RandomizeAllPrograms()
{
  TMorvexEditOperations::SRandomizeAllPrograms(this);
}

// The chunks are the bank and program files in memory. A chunk that fails to
// load leaves the bank as it was; the failure is logged there.

TMorvexBankImage* TMorvexDocument::BankImage()
{
  // Later calls return this same object and not a fresh one.
  if (!mpBankImage)
  {
    mpBankImage = new TMorvexBankImage(this);
  }
  return mpBankImage;
}

void TMorvexDocument::GetBankChunk(TArray<char>& Chunk)
{
  TMorvexBankFiles::SGetBankChunk(this, Chunk);
}

// The interface returns nothing, so unlike with LoadBank the caller does not learn here whether
// the load succeeded.
void TMorvexDocument::SetBankChunk(const TArray<char>& Chunk)
{
  TMorvexBankFiles::SSetBankChunk(this, Chunk);
}

void TMorvexDocument::GetProgramChunk(TArray<char>& Chunk)
{
  TMorvexBankFiles::SGetProgramChunk(this, Chunk);
}

void TMorvexDocument::SetProgramChunk(const TArray<char>& Chunk)
{
  TMorvexBankFiles::SSetProgramChunk(this, Chunk);
}
