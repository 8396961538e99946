/*
 * Every group operation here walks the device indices 0 to 10 in order, asks WeightOfDevice for
 * each weight, skips devices that do not exist, and ends with one inherited hook. Weights are
 * matched to scene entries by their host index, so loading and storing mirror each other.
 * SceneChanged differs: it touches just this device's own weight and copies the master settings
 * from the held program.
 */
#include "Plugin/Engine/Source/MorvexMasterDevice.h"

TMorvexMasterDevice::TMorvexMasterDevice(const TString& Name, TMorvexDeviceDocument* pDocument)
  : TMorvexDevice(Name, pDocument, kMasterDeviceIndex, kFirstHostIndex)
{
  // The host slots this device leaves free, up to 0 + 10 - 1 = 9; the modulator's begin at 10.
  AddUnusedParameters(kFirstHostIndex + (int)kNumberOfCommonParameters,
    kFirstHostIndex + kNumberOfHostSlots - 1);
  UpdateXmlElementName();
}

TMorvexDeviceParameter* TMorvexMasterDevice::WeightOfDevice(int DeviceIndex) const
{
  // Answered without the document, so the own weight is found even while the document is null or
  // does not list this device yet.
  if (DeviceIndex == kMasterDeviceIndex)
  {
    return RandomWeightParameter();
  }

  TMorvexDeviceDocument* pDocument = Document();
  TMorvexDevice* pDevice = pDocument ? pDocument->Device(DeviceIndex) : nullptr;
  return pDevice ? pDevice->RandomWeightParameter() : nullptr;
}

void TMorvexMasterDevice::Init()
{
  for (int i = 0; i < kNumberOfDevices; ++i)
  {
    if (TMorvexDeviceParameter* pWeight = WeightOfDevice(i))
    {
      pWeight->Init();
    }
  }
  OnInit();
}

void TMorvexMasterDevice::Randomize()
{
  for (int i = 0; i < kNumberOfDevices; ++i)
  {
    if (TMorvexDeviceParameter* pWeight = WeightOfDevice(i))
    {
      pWeight->RandomizeValue(0.0f, 1.0f);
    }
  }
  RandomizeParameters();
}

void TMorvexMasterDevice::Mutate()
{
  for (int i = 0; i < kNumberOfDevices; ++i)
  {
    if (TMorvexDeviceParameter* pWeight = WeightOfDevice(i))
    {
      pWeight->MutateValue(0.1f);
    }
  }
  MutateParameters();
}

void TMorvexMasterDevice::LoadFromScene(TMorvexScene* pScene)
{
  for (int i = 0; i < kNumberOfDevices; ++i)
  {
    if (TMorvexDeviceParameter* pWeight = WeightOfDevice(i))
    {
      pWeight->SetValue(pScene->ParameterValue(pWeight->HostIndex()));
    }
  }
  OnLoadedFromScene(pScene);
}

void TMorvexMasterDevice::StoreToScene(TMorvexScene* pScene)
{
  for (int i = 0; i < kNumberOfDevices; ++i)
  {
    if (TMorvexDeviceParameter* pWeight = WeightOfDevice(i))
    {
      pScene->SetParameterValue(pWeight->HostIndex(), pWeight->Value());
    }
  }
  OnStoredToScene(pScene);
}

void TMorvexMasterDevice::SceneChanged()
{
  TMorvexScene* pScene = HeldScene();
  TMorvexProgram* pProgram = HeldProgram();

  if (pScene)
  {
    RandomWeightParameter()->SetValue(pScene->ParameterValue(RandomWeightParameter()->HostIndex()));
  }
  if (pProgram)
  {
    // These come from the program, not the scene, so they are refreshed even when no scene is
    // held.
    MixerMixParameter()->SetValue(pProgram->MasterMix().Value());
    MixerPanningParameter()->SetValue(pProgram->MasterPanning().Value());
    MixerVolumeParameter()->SetValue(pProgram->MasterVolume().Value());
  }
}
