#pragma once

#include "Framework/CoreTypes/Source/Pointer.h"
#include "Framework/CoreTypes/Source/String.h"
#include "Framework/Document/Source/DocumentRoot.h"
#include "Framework/Document/Source/Observable.h"
#include "Framework/Document/Source/Observer.h"
#include "Framework/Document/Source/Value.h"

#include "Plugin/Engine/Source/MorvexDelayDevice.h"
#include "Plugin/Engine/Source/MorvexDevice.h"
#include "Plugin/Engine/Source/MorvexDeviceDocument.h"
#include "Plugin/Engine/Source/MorvexDeviceParameter.h"
#include "Plugin/Engine/Source/MorvexDistortionDevice.h"
#include "Plugin/Engine/Source/MorvexGaterDevice.h"
#include "Plugin/Engine/Source/MorvexLofiDevice.h"
#include "Plugin/Engine/Source/MorvexMasterDevice.h"
#include "Plugin/Engine/Source/MorvexModulatorDevice.h"
#include "Plugin/Engine/Source/MorvexParameterDefaults.h"
#include "Plugin/Engine/Source/MorvexProgram.h"
#include "Plugin/Engine/Source/MorvexRetriggerDevice.h"
#include "Plugin/Engine/Source/MorvexReverserDevice.h"
#include "Plugin/Engine/Source/MorvexScene.h"
#include "Plugin/Engine/Source/MorvexShufflerDevice.h"
#include "Plugin/Engine/Source/MorvexStretcherDevice.h"
#include "Plugin/Engine/Source/MorvexTapeStopDevice.h"
#include "Plugin/Engine/Source/RandomState.h"

#include <cstdint>
#include <utility>
#include <vector>

// Stands in for the plug-in document for device models and DSP devices:
// two programs, the active program index, the scene bang, the device and
// host parameter tables, and the eleven devices made in device-index order,
// as the document makes them. The active program is looked up on every
// call instead of being cached.
class TDeviceTestDocument : public TDocumentRoot,
                            public TMorvexDeviceDocument,
                            public TMorvexParameterDefaults
{
public:
  enum
  {
    kNumberOfPrograms = 2,
    kNumberOfHostParameters = 210
  };

  // With CreateDevices false the tables stay empty, for tests that make a
  // single device themselves.
  explicit TDeviceTestDocument(bool CreateDevices = true) : mActiveProgramIndex(0)
  {
    PrepareMemberRegistration();
    for (int i = 0; i < kNumberOfPrograms; ++i)
    {
      mpPrograms[i] = new TMorvexProgram();
      AddChild(mpPrograms[i], TString(i == 0 ? "Program0" : "Program1"), kSave, -1);
    }
    UpdateXmlElementName();

    if (CreateDevices)
    {
      new TMorvexMasterDevice("Randomizer", this);
      new TMorvexModulatorDevice("Modulator", this);
      new TMorvexTapeStopDevice("Tape Stop", this);
      new TMorvexRetriggerDevice("Retrigger", this);
      new TMorvexReverserDevice("Reverser", this);
      new TMorvexStretcherDevice("Stretcher", this);
      new TMorvexLofiDevice("Lofi", this);
      new TMorvexDistortionDevice("Distortion", this);
      new TMorvexGaterDevice("Gater", this);
      new TMorvexDelayDevice("Delay", this);
      new TMorvexShufflerDevice("Shuffler", this);
      InitPrograms();
    }
  }

  ~TDeviceTestDocument() override
  {
    // The devices observe the document's values: they go first.
    for (int i = 0; i < TMorvexDevice::kNumberOfDevices; ++i)
    {
      mpDevices[i] = nullptr;
    }
    for (int i = 0; i < kNumberOfHostParameters; ++i)
    {
      mpHostParameters[i] = nullptr;
    }
  }

  // Every scene back to the parameter defaults, then the scene bang, as the
  // document does once its devices exist.
  void InitPrograms()
  {
    for (int i = 0; i < kNumberOfPrograms; ++i)
    {
      mpPrograms[i]->Init(true);
    }
    mSceneChangedBang.NotifyChanged();
  }

  // --- TMorvexDeviceDocument

  void SetDevice(int DeviceIndex, TMorvexDevice* pDevice) override
  {
    mpDevices[DeviceIndex] = pDevice;
  }
  TMorvexDevice* Device(int DeviceIndex) const override { return mpDevices[DeviceIndex]; }

  void SetHostParameter(int HostIndex, TMorvexDeviceParameter* pParameter) override
  {
    pParameter->SetHostIndex(HostIndex);
    mpHostParameters[HostIndex] = pParameter;
  }
  TMorvexDeviceParameter* HostParameter(int HostIndex) const override
  {
    return mpHostParameters[HostIndex];
  }

  TObservableBaseType<int>& ActiveProgramIndex() override { return mActiveProgramIndex; }
  TMorvexProgram* Program(int Index) const override { return mpPrograms[Index]; }
  TMorvexProgram* ActiveProgram() const override
  {
    return mpPrograms[mActiveProgramIndex.Value()];
  }
  TObservableBang& SceneChangedBang() override { return mSceneChangedBang; }

  // --- TMorvexParameterDefaults

  float DefaultParameterValue(int HostIndex) const override
  {
    TMorvexDeviceParameter* pParameter = mpHostParameters[HostIndex];
    return pParameter ? pParameter->DefaultValue() : 0.0f;
  }

  // --- Helpers

  TMorvexScene* ActiveScene() const { return ActiveProgram()->ActiveScene(); }

  template <class TDevice>
  TDevice* DeviceOf(int DeviceIndex) const
  {
    return dynamic_cast<TDevice*>(mpDevices[DeviceIndex].Object());
  }

  TPtr<TMorvexProgram> mpPrograms[kNumberOfPrograms];
  TObservableBaseType<int> mActiveProgramIndex;
  TObservableBang mSceneChangedBang;
  TPtr<TMorvexDevice> mpDevices[TMorvexDevice::kNumberOfDevices];
  TPtr<TMorvexDeviceParameter> mpHostParameters[kNumberOfHostParameters];
};

// Records, in order, which observable sent which message (GUI thread,
// delivered directly).
class TBangRecorder : public TObserver
{
public:
  TBangRecorder() : TObserver(TThreadManager::kGui) { }

  void Observe(TObservable* pObservable)
  {
    pObservable->AddObserver(TObservable::TObserverCallback(this, &TBangRecorder::OnMessage),
      TObservable::kDeliverDirect);
  }

  void OnMessage(TObservable* pSender, int Message)
  {
    if (Message == TObservable::kWillChange || Message == TObservable::kChanged)
    {
      mEvents.push_back(std::make_pair(pSender, Message));
    }
  }

  int Count(TObservable* pSender, int Message) const
  {
    int Result = 0;
    for (const auto& Event : mEvents)
    {
      Result += (Event.first == pSender && Event.second == Message) ? 1 : 0;
    }
    return Result;
  }

  std::vector<std::pair<TObservable*, int> > mEvents;
};

// The generator's state after Count more draws from State.
inline int32_t gRandomStateAfter(int32_t State, int Count)
{
  uint32_t Next = (uint32_t)State;
  for (int i = 0; i < Count; ++i)
  {
    Next = (Next * 1103515245u + 12345u) & 0x7fffffffu;
  }
  return (int32_t)Next;
}
