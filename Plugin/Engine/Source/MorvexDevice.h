#pragma once

#include "Framework/CoreTypes/Source/List.h"
#include "Framework/CoreTypes/Source/Pointer.h"
#include "Framework/CoreTypes/Source/String.h"
#include "Framework/CoreTypes/Source/WeakPtr.h"
#include "Framework/Document/Source/DocumentNode.h"
#include "Framework/Document/Source/Observable.h"

#include "Plugin/Engine/Source/MorvexDeviceDocument.h"
#include "Plugin/Engine/Source/MorvexDeviceParameter.h"
#include "Plugin/Engine/Source/MorvexProgram.h"
#include "Plugin/Engine/Source/MorvexScene.h"

// The model half of one of the eleven devices: the master (index 0) and the
// ten effects. Owns the device's parameters, starting with the seven that
// every device shares (random weight, mixer mix, pan and volume, filter
// type, frequency and Q), gives each its fixed host index, and follows the
// document's active program and scene so that the parameters' observers
// hear when the values they show were replaced.
//
// Devices are document nodes bound to the GUI thread, but not part of the
// saved tree: what persists are the scenes' parameter lists and the
// programs' master values.
class TMorvexDevice : public TDocumentNode
{
public:
  enum
  {
    kNumberOfDevices = 11,
    kMasterDeviceIndex = 0,
    // Host slots of each effect: its parameters, then "Unused" ones.
    kNumberOfEffectHostSlots = 20
  };

  // The common parameters' offsets from a device's first host index; each
  // effect's own offsets follow them in its model.
  enum TCommonParameterOffset
  {
    kRandomWeightOffset = 0,
    kMixerMixOffset,
    kMixerPanningOffset,
    kMixerVolumeOffset,
    kFilterTypeOffset,
    kFilterFrequencyOffset,
    kFilterQOffset,
    kNumberOfCommonParameters
  };

  enum TFilterType
  {
    kFilterOff = 0,
    kFilterLowpass,
    kFilterBandpass,
    kFilterBandstop,
    kFilterHighpass
  };

  enum TTimeMode
  {
    kTimeModeFree = 0,
    kTimeModeEven,
    kTimeModeTriplet,
    kTimeModeDotted
  };

  // Enters itself into the document's device table, creates the common
  // parameters at FirstHostIndex to FirstHostIndex + 6 and starts following
  // the active program and scene. Subclasses then add their own parameters.
  TMorvexDevice(const TString& Name, TMorvexDeviceDocument* pDocument, int Index,
    int FirstHostIndex);
  ~TMorvexDevice() override;

  // --- Virtual operations

  // Every parameter back to its default.
  virtual void Init();
  virtual void Randomize();
  virtual void Mutate();
  // Every parameter from or to the scene's list (the device clipboard).
  virtual void LoadFromScene(TMorvexScene* pScene);
  virtual void StoreToScene(TMorvexScene* pScene);

  // Hooks of the effects.
  virtual void OnInit();
  // By default the effect's own parameters: drawn from [0, 1], or moved by
  // up to 0.1.
  virtual void RandomizeParameters();
  virtual void MutateParameters();
  virtual void OnLoadedFromScene(TMorvexScene* pScene);
  virtual void OnStoredToScene(TMorvexScene* pScene);
  virtual void OnSceneChanged();
  // Quantises the device's times unless its "Mode" is "Free"; nothing for
  // devices without one.
  virtual void UpdateTimeMode();

  // Announces every parameter's value anew, then OnSceneChanged.
  virtual void SceneChanged();

  // --- Accessors

  // Null once the document is gone.
  TMorvexDeviceDocument* Document() const;
  int Index() const { return mIndex; }
  TString Name() const { return mName; }
  int FirstHostIndex() const { return mFirstHostIndex; }

  int NumberOfParameters() const { return mParameters.Size(); }
  TMorvexDeviceParameter* Parameter(int ListIndex) const { return mParameters[ListIndex]; }
  const TList<TPtr<TMorvexDeviceParameter> >& Parameters() const { return mParameters; }

  TMorvexDeviceParameter* RandomWeightParameter() const { return mpRandomWeight; }
  TMorvexDeviceParameter* MixerMixParameter() const { return mpMixerMix; }
  TMorvexDeviceParameter* MixerPanningParameter() const { return mpMixerPanning; }
  TMorvexDeviceParameter* MixerVolumeParameter() const { return mpMixerVolume; }
  TMorvexDeviceParameter* FilterTypeParameter() const { return mpFilterType; }
  TMorvexDeviceParameter* FilterFrequencyParameter() const { return mpFilterFrequency; }
  TMorvexDeviceParameter* FilterQParameter() const { return mpFilterQ; }

  // The program whose active scene the device follows, and that scene.
  TMorvexProgram* HeldProgram() const { return mpHeldProgram; }
  TMorvexScene* HeldScene() const { return mpHeldScene; }

  // The names of the time-mode choices, "Free", "Even", "Triplet", "Dotted".
  static TList<TString> STimeModeNames();

protected:
  // Appends to the list and adds the parameter as an unsaved child node
  // under the key made of the member name ("mpTime" gives "Time").
  void AddParameter(TMorvexDeviceParameter* pParameter, const TString& MemberKey);
  // "Unused" placeholders for the host slots First to Last; held by the
  // document's host table only.
  void AddUnusedParameters(int FirstHostIndex, int LastHostIndex);
  // Gives the parameter its converter and enters it into the host table.
  void EnterParameter(int HostIndex, TMorvexDeviceParameter* pParameter,
    TMorvexValueConverter* pConverter);

private:
  void CreateWeightAndMixerParameters(bool MasterValues);
  void CreateCommonParameters();
  void CreateMasterParameters();

  void OnActiveProgramChanged(TObservable* pSender, int Message);
  void OnActiveSceneChanged(TObservable* pSender, int Message);
  void OnSceneBang(TObservable* pSender, int Message);

  TWeakPtr<TDocumentNode> mpDocumentNode;
  TMorvexDeviceDocument* mpDocument;
  int mIndex;
  TString mName;
  TList<TPtr<TMorvexDeviceParameter> > mParameters;
  int mFirstHostIndex;
  TPtr<TMorvexDeviceParameter> mpRandomWeight;
  TPtr<TMorvexDeviceParameter> mpMixerMix;
  TPtr<TMorvexDeviceParameter> mpMixerPanning;
  TPtr<TMorvexDeviceParameter> mpMixerVolume;
  TPtr<TMorvexDeviceParameter> mpFilterType;
  TPtr<TMorvexDeviceParameter> mpFilterFrequency;
  TPtr<TMorvexDeviceParameter> mpFilterQ;
  TPtr<TMorvexProgram> mpHeldProgram;
  TPtr<TMorvexScene> mpHeldScene;
};

// A device's time "Mode": every write updates the device's time
// quantisation.
class TMorvexTimeModeParameter : public TMorvexDeviceParameter
{
public:
  using TMorvexDeviceParameter::TMorvexDeviceParameter;

  void WriteValue(float Value) override;
};
