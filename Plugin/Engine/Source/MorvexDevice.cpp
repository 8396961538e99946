/*
 * Builds the parameters every device shares, enters them in the document's host table and keeps
 * the device in step with the active program and scene. Construction creates the parameters first
 * and then attaches observers, whose callbacks run through a chain: a new program moves the
 * subscription to its scene index, a new scene leads to SceneChanged, and that notifies the
 * parameters and then the subclass. mParameters is the list that initialising, randomising,
 * loading and storing walk, and its order matters, because the common parameters come before a
 * subclass's own. The On... methods and UpdateTimeMode are empty here and exist for subclasses to
 * fill.
 */
#include "Plugin/Engine/Source/MorvexDevice.h"

#include "Framework/CoreTypes/Source/StringTranslation.h"
#include "Framework/Document/Source/Observer.h"

namespace
{
  // Shared by the placeholders of AddUnusedParameters and by the master's filter slots.
  const char* const kUnusedName = "Unused";

  TList<TString> SFilterTypeNames()
  {
    TList<TString> Names;
    Names.Append(TString("Off"));
    Names.Append(TString("Lowpass"));
    Names.Append(TString("Bandpass"));
    Names.Append(TString("Bandstop"));
    Names.Append(TString("Highpass"));
    return Names;
  }

  // "Attached" counts as a change, so a callback takes up the current state when it is attached
  // and needs no separate first call.
  bool SActsOn(int Message)
  {
    return Message == TObservable::kObserverAttached || Message == TObservable::kChanged;
  }
}

// =================================================================================================

TList<TString> TMorvexDevice::STimeModeNames()
{
  TList<TString> Names;
  Names.Append(TString("Free"));
  Names.Append(TString("Even"));
  Names.Append(TString("Triplet"));
  Names.Append(TString("Dotted"));
  return Names;
}

// pDocument must not be null: it is used at once. The parameters have to exist before the
// observers are attached, because the attaching calls already walk mParameters. While this
// constructor runs, a virtual call reaches only this class's version, so a subclass's
// OnSceneChanged is not called for the first scene; a subclass that needs that state must fetch it
// in its own constructor.
TMorvexDevice::TMorvexDevice(const TString& Name, TMorvexDeviceDocument* pDocument, int Index,
  int FirstHostIndex)
  : mpDocumentNode(dynamic_cast<TDocumentNode*>(pDocument)),
    mpDocument(pDocument),
    mIndex(Index),
    mName(Name),
    mFirstHostIndex(FirstHostIndex)
{
  pDocument->SetDevice(mIndex, this);

  if (mIndex == kMasterDeviceIndex)
  {
    CreateMasterParameters();
  }
  else
  {
    CreateCommonParameters();
  }

  UpdateXmlElementName();

  // Both run at once with "attached": the device takes up the current
  // program and scene before its subclass adds its own parameters.
  pDocument->ActiveProgramIndex().AddObserver(
    TObservable::TObserverCallback(this, &TMorvexDevice::OnActiveProgramChanged),
    TObservable::kDeliverInObserverThread);
  pDocument->SceneChangedBang().AddObserver(
    TObservable::TObserverCallback(this, &TMorvexDevice::OnSceneBang),
    TObservable::kDeliverInObserverThread);
}

TMorvexDevice::~TMorvexDevice() = default;

// Null when the constructor's cast found no document node or the node pointer is empty, so callers
// must test the result.
TMorvexDeviceDocument* TMorvexDevice::Document() const
{
  return mpDocumentNode ? mpDocument : nullptr;
}

// -------------------------------------------------------------------------------------------------

void TMorvexDevice::EnterParameter(int HostIndex, TMorvexDeviceParameter* pParameter,
  TMorvexValueConverter* pConverter)
{
  // A null converter leaves the parameter with the one it already has. It is set before the host
  // table receives the parameter, so the table gets it complete.
  if (pConverter)
  {
    pParameter->SetConverter(pConverter);
  }
  mpDocument->SetHostParameter(HostIndex, pParameter);
}

void TMorvexDevice::AddParameter(TMorvexDeviceParameter* pParameter, const TString& MemberKey)
{
  // The size is read before the append, so the device index equals the position in mParameters:
  // the first parameter gets 0, the second 1. Changing the order of the AddParameter calls changes
  // these indices.
  pParameter->SetDeviceIndex(mParameters.Size());
  mParameters.Append(TPtr<TMorvexDeviceParameter>(pParameter));
  AddChild(pParameter, SMemberNameToKey(MemberKey), 0, -1);
}

// Both ends are included: 177 to 179 fills three slots, and a last index below the first fills
// none. The placeholders do not enter mParameters, so Init, LoadFromScene and StoreToScene pass
// them by.
void TMorvexDevice::AddUnusedParameters(int FirstHostIndex, int LastHostIndex)
{
  for (int HostIndex = FirstHostIndex; HostIndex <= LastHostIndex; ++HostIndex)
  {
    // The host table takes over the only reference.
    const TPtr<TMorvexDeviceParameter> pUnused(new TMorvexDeviceParameter(
      mpDocument, kUnusedName, TMorvexDeviceParameter::kKnobStylePlain, 0.0f));
    mpDocument->SetHostParameter(HostIndex, pUnused);
  }
}

// MasterValues swaps only the classes of mix, panning and volume; names, styles, defaults and
// slots stay the same. The weight is an ordinary parameter for the master too.
void TMorvexDevice::CreateWeightAndMixerParameters(bool MasterValues)
{
  const int k = mFirstHostIndex;
  const TMorvexDeviceParameter::TKnobStyle Plain = TMorvexDeviceParameter::kKnobStylePlain;
  const TMorvexDeviceParameter::TKnobStyle Centered = TMorvexDeviceParameter::kKnobStyleCentered;

  mpRandomWeight = new TMorvexDeviceParameter(mpDocument, "Weight", Plain, 0.5f);
  EnterParameter(k + kRandomWeightOffset, mpRandomWeight,
    new TMorvexValueConverter(0.0f, 100.0f, "%", TString(), "%.0f", "%f"));
  AddParameter(mpRandomWeight, "mpRandomWeight");

  // The master's mixer values live in the program, not in the scene.
  mpMixerMix = MasterValues
    ? static_cast<TMorvexDeviceParameter*>(
        new TMorvexMasterMixParameter(mpDocument, "Mix", Plain, 1.0f))
    : new TMorvexDeviceParameter(mpDocument, "Mix", Plain, 1.0f);
  EnterParameter(k + kMixerMixOffset, mpMixerMix, nullptr);
  AddParameter(mpMixerMix, "mpMixerMix");

  mpMixerPanning = MasterValues
    ? static_cast<TMorvexDeviceParameter*>(
        new TMorvexMasterPanningParameter(mpDocument, "Pan", Centered, 0.5f))
    : new TMorvexDeviceParameter(mpDocument, "Pan", Centered, 0.5f);
  EnterParameter(k + kMixerPanningOffset, mpMixerPanning, new TMorvexPanningValueConverter());
  AddParameter(mpMixerPanning, "mpMixerPanning");

  mpMixerVolume = MasterValues
    ? static_cast<TMorvexDeviceParameter*>(
        new TMorvexMasterVolumeParameter(mpDocument, "Volume", Plain, 0.5f))
    : new TMorvexDeviceParameter(mpDocument, "Volume", Plain, 0.5f);
  EnterParameter(k + kMixerVolumeOffset, mpMixerVolume,
    new TMorvexValueConverter(0.0f, 200.0f, "%", TString(), "%.01f", "%f"));
  AddParameter(mpMixerVolume, "mpMixerVolume");
}

void TMorvexDevice::CreateCommonParameters()
{
  const int k = mFirstHostIndex;
  CreateWeightAndMixerParameters(false);

  mpFilterType = new TMorvexDeviceParameter(mpDocument, "Type",
    TMorvexDeviceParameter::kKnobStylePlain, 0.0f);
  EnterParameter(k + kFilterTypeOffset, mpFilterType,
    new TMorvexEnumValueConverter(SFilterTypeNames()));
  AddParameter(mpFilterType, "mpFilterType");

  mpFilterFrequency = new TMorvexDeviceParameter(mpDocument, "Freq",
    TMorvexDeviceParameter::kKnobStylePlain, 0.5f);
  EnterParameter(k + kFilterFrequencyOffset, mpFilterFrequency,
    new TMorvexFrequencyValueConverter(20.0f, 20000.0f, "Hz", TString(), "%.00f", "%f"));
  AddParameter(mpFilterFrequency, "mpFilterFrequency");

  mpFilterQ = new TMorvexDeviceParameter(mpDocument, "Q",
    TMorvexDeviceParameter::kKnobStylePlain, 0.2f);
  EnterParameter(k + kFilterQOffset, mpFilterQ, nullptr);
  AddParameter(mpFilterQ, "mpFilterQ");
}

void TMorvexDevice::CreateMasterParameters()
{
  const int k = mFirstHostIndex;
  CreateWeightAndMixerParameters(true);

  // The master has no filter: its filter slots are placeholders that still
  // take the filter members' places in the list.
  TPtr<TMorvexDeviceParameter>* const pFilterSlots[] = { &mpFilterType, &mpFilterFrequency,
    &mpFilterQ };
  const char* const kFilterKeys[] = { "mpFilterType", "mpFilterFrequency", "mpFilterQ" };
  for (int i = 0; i < 3; ++i)
  {
    *pFilterSlots[i] = new TMorvexDeviceParameter(mpDocument, kUnusedName,
      TMorvexDeviceParameter::kKnobStylePlain, 0.0f);
    // Counts on the type, frequency and Q offsets following one another in this order: i = 2 must
    // land on the Q slot.
    EnterParameter(k + kFilterTypeOffset + i, *pFilterSlots[i], nullptr);
    AddParameter(*pFilterSlots[i], kFilterKeys[i]);
  }
}

// -------------------------------------------------------------------------------------------------
// Following the active program and scene

void TMorvexDevice::OnActiveProgramChanged(TObservable* pSender, int Message)
{
  TMorvexDeviceDocument* pDocument = Document();
  if (!SActsOn(Message) || !pDocument)
  {
    return;
  }

  TMorvexProgram* pProgram = pDocument->Program(pDocument->ActiveProgramIndex().Value());
  // The same program again needs nothing, and returning here keeps the scene callback from being
  // attached a second time.
  if (pProgram == mpHeldProgram.Object())
  {
    return;
  }

  const TObservable::TObserverCallback SceneCallback(this, &TMorvexDevice::OnActiveSceneChanged);
  // The old program must be left before mpHeldProgram is replaced, as afterwards there is no way
  // back to it and its scene changes would still arrive here.
  if (mpHeldProgram && mpHeldProgram->ActiveSceneIndex().HasObserver(SceneCallback))
  {
    mpHeldProgram->ActiveSceneIndex().RemoveObserver(SceneCallback);
  }

  // Set before the observer is added: attaching calls OnActiveSceneChanged at once, and that reads
  // mpHeldProgram to find the scene.
  mpHeldProgram = pProgram;
  if (pProgram)
  {
    pProgram->ActiveSceneIndex().AddObserver(SceneCallback, TObservable::kDeliverInObserverThread);
  }
}

void TMorvexDevice::OnActiveSceneChanged(TObservable* pSender, int Message)
{
  if (!SActsOn(Message) || !mpHeldProgram)
  {
    return;
  }

  TMorvexScene* pScene = mpHeldProgram->Scene(mpHeldProgram->ActiveSceneIndex().Value());
  if (pScene == mpHeldScene.Object())
  {
    return;
  }

  mpHeldScene = pScene;
  SceneChanged();
}

// Unlike OnActiveSceneChanged, this does not compare scenes: the bang announces a change even when
// the held scene is still the same object.
void TMorvexDevice::OnSceneBang(TObservable* pSender, int Message)
{
  if (SActsOn(Message))
  {
    SceneChanged();
  }
}

void TMorvexDevice::SceneChanged()
{
  for (int i = 0; i < mParameters.Size(); ++i)
  {
    // Only announces; no value is written. All parameters are told before the subclass's hook
    // runs.
    mParameters[i]->ValueChangedBang().NotifyChanged();
  }
  OnSceneChanged();
}

// -------------------------------------------------------------------------------------------------
// Edit operations

void TMorvexDevice::Init()
{
  // Lasts until the method returns, so it also covers what a subclass does in OnInit.
  const TObserver::TFreezeNotifications Freeze(this);

  // The devices are not part of the document's tree: the edit is named on
  // the document itself.
  if (mpDocumentNode)
  {
    mpDocumentNode->SetManeuverName(TStringTranslation::Translate("Init Parameters"), false,
      2000.0f);
  }

  for (int i = 0; i < mParameters.Size(); ++i)
  {
    mParameters[i]->Init();
  }
  OnInit();
}

void TMorvexDevice::Randomize()
{
  RandomizeParameters();
}

void TMorvexDevice::Mutate()
{
  MutateParameters();
}

void TMorvexDevice::LoadFromScene(TMorvexScene* pScene)
{
  // Values are matched by host index, not by position in the list, and StoreToScene uses the same
  // key, so the two mirror each other. pScene must not be null. The hook comes last, when every
  // listed parameter has its new value.
  for (int i = 0; i < mParameters.Size(); ++i)
  {
    TMorvexDeviceParameter* pParameter = mParameters[i];
    pParameter->SetValue(pScene->ParameterValue(pParameter->HostIndex()));
  }
  OnLoadedFromScene(pScene);
}

void TMorvexDevice::StoreToScene(TMorvexScene* pScene)
{
  for (int i = 0; i < mParameters.Size(); ++i)
  {
    TMorvexDeviceParameter* pParameter = mParameters[i];
    pScene->SetParameterValue(pParameter->HostIndex(), pParameter->Value());
  }
  OnStoredToScene(pScene);
}

void TMorvexDevice::OnInit()
{
}

void TMorvexDevice::RandomizeParameters()
{
  // Starts after the common parameters, so weight, mixer and filter keep their values;
  // MutateParameters spares them in the same way. A subclass's parameters must therefore be added
  // after the common ones.
  for (int i = kNumberOfCommonParameters; i < mParameters.Size(); ++i)
  {
    mParameters[i]->RandomizeValue(0.0f, 1.0f);
  }
}

void TMorvexDevice::MutateParameters()
{
  for (int i = kNumberOfCommonParameters; i < mParameters.Size(); ++i)
  {
    mParameters[i]->MutateValue(0.1f);
  }
}

void TMorvexDevice::OnLoadedFromScene(TMorvexScene* pScene)
{
}

void TMorvexDevice::OnStoredToScene(TMorvexScene* pScene)
{
}

void TMorvexDevice::OnSceneChanged()
{
}

void TMorvexDevice::UpdateTimeMode()
{
}

// -------------------------------------------------------------------------------------------------

void TMorvexTimeModeParameter::WriteValue(float Value)
{
  // The value is written first, so that UpdateTimeMode finds the new mode. The parent is the
  // device that took the parameter in through AddParameter; with no parent yet, or one of another
  // type, the cast gives null and only the value is written.
  TMorvexDeviceParameter::WriteValue(Value);
  if (TMorvexDevice* pDevice = dynamic_cast<TMorvexDevice*>(Parent()))
  {
    pDevice->UpdateTimeMode();
  }
}
