/*
 * Holds a program's scenes, settings and device order and keeps them consistent through
 * initialising, copying, editing and loading. The constructor creates the scenes once, registers
 * the saved members and scenes under their keys, and then sets the initial state. A load first
 * puts the settings back to that state and ends in OnEndLoad, which corrects values out of range.
 * The editing methods send will-change and changed around their work; SetDefaultDeviceOrder leaves
 * that to its callers. HasContent compares with the state InitExceptSceneValues sets, so the two
 * must change together.
 */
#include "Plugin/Engine/Source/MorvexProgram.h"

#include "Plugin/Engine/Source/RandomState.h"

#include "Framework/CoreTypes/Source/ValueToString.h"

#include <algorithm>

namespace
{
  // Keys of the 128 scene children; every program registers under them.
  TList<TString> sSceneKeys;

  const float kDefaultMasterMix = 1.0f;
  const float kDefaultMasterPanning = 0.5f;
  const float kDefaultMasterVolume = 0.5f;
}

// -------------------------------------------------------------------------------------------------

void TMorvexProgram::RegisterSceneKeys()
{
  // Each new program calls this, so a complete list is left alone.
  if (sSceneKeys.Size() == kNumberOfScenes)
  {
    return;
  }

  // A partial list is dropped first, so that key i stays at index i.
  sSceneKeys.Empty();
  for (int i = 0; i < kNumberOfScenes; ++i)
  {
    sSceneKeys.Append(TString("Scene") + ::ToString(i));
  }
}

void TMorvexProgram::UnregisterSceneKeys()
{
  sSceneKeys.Empty();
}

TMorvexProgram::TMorvexProgram()
  : mActiveSceneIndex(0),
    mMasterMix(0.0f),
    mMasterPanning(0.0f),
    mMasterVolume(0.0f),
    mQuantizeFactor(0),
    mTriggerMode(0),
    mSoftClip(false)
{
  // Programs made outside of the plug-in's start-up still need their keys.
  RegisterSceneKeys();

  for (int i = 0; i < kNumberOfScenes; ++i)
  {
    mpScenes[i] = new TMorvexScene();
  }

  PrepareMemberRegistration();
  AddMember(&mName, SMemberNameToKey("mName"), kSave);
  AddMember(&mQuantizeFactor, SMemberNameToKey("mQuantizeFactor"), kSave);
  AddMember(&mTriggerMode, SMemberNameToKey("mTriggerMode"), kSave);
  AddMember(&mMasterMix, SMemberNameToKey("mMasterMix"), kSave);
  AddMember(&mMasterPanning, SMemberNameToKey("mMasterPanning"), kSave);
  AddMember(&mMasterVolume, SMemberNameToKey("mMasterVolume"), kSave);
  AddMember(&mDeviceOrder, SMemberNameToKey("mDeviceOrder"), kSave);
  AddMember(&mActiveSceneIndex, SMemberNameToKey("mActiveSceneIndex"), kSave);
  AddMember(&mSoftClip, SMemberNameToKey("mSoftClip"), kSave);
  for (int i = 0; i < kNumberOfScenes; ++i)
  {
    AddChild(mpScenes[i], sSceneKeys[i], kSave, -1);
  }
  UpdateXmlElementName();

  for (int i = 0; i < kNumberOfDevices; ++i)
  {
    mDeviceOrder.Append(i);
  }

  // The devices, and with them the parameter defaults, do not exist yet:
  // the document initialises its programs again once they do.
  Init(false);
}

TMorvexProgram::~TMorvexProgram()
{
}

TMorvexScene* TMorvexProgram::ActiveScene() const
{
  // The index can be set from outside through ActiveSceneIndex, so it is clamped on reading too:
  // 200 gives scene 127, -1 scene 0.
  return mpScenes[std::clamp(mActiveSceneIndex.Value(), 0, (int)kNumberOfScenes - 1)];
}

int TMorvexProgram::PositionOfDevice(int DeviceIndex) const
{
  return mDeviceOrder.Find(DeviceIndex);
}

void TMorvexProgram::SetDefaultDeviceOrder()
{
  // The zeros are placeholders; the last loop overwrites every entry.
  while (mDeviceOrder.Size() < kNumberOfDevices)
  {
    mDeviceOrder.Append(0);
  }
  while (mDeviceOrder.Size() > kNumberOfDevices)
  {
    mDeviceOrder.DeleteLast();
  }
  for (int i = 0; i < kNumberOfDevices; ++i)
  {
    mDeviceOrder[i] = i;
  }
}

void TMorvexProgram::ResetDeviceOrder()
{
  mDeviceOrderChangedBang.NotifyWillChange();
  SetDefaultDeviceOrder();
  mDeviceOrderChangedBang.NotifyChanged();
}

void TMorvexProgram::SwapDevices(int PositionA, int PositionB)
{
  // Rejected before any notification, so observers hear nothing of a swap that does not happen.
  if (PositionA < 0 || PositionA >= mDeviceOrder.Size() ||
      PositionB < 0 || PositionB >= mDeviceOrder.Size())
  {
    return;
  }

  mDeviceOrderChangedBang.NotifyWillChange();
  mDeviceOrder.Swap(PositionA, PositionB);
  mDeviceOrderChangedBang.NotifyChanged();
}

void TMorvexProgram::MoveDevice(int From, int To)
{
  if (From < 0 || From >= mDeviceOrder.Size() || To < 0 || To >= mDeviceOrder.Size())
  {
    return;
  }

  mDeviceOrderChangedBang.NotifyWillChange();
  const int Device = mDeviceOrder[From];
  mDeviceOrder.Delete(From);
  // Moving 1 to 3 in 0 1 2 3 4 leaves 0 2 3 4 and then gives 0 2 3 1 4: the device lands at To in
  // either direction.
  mDeviceOrder.Insert(Device, To);
  mDeviceOrderChangedBang.NotifyChanged();
}

void TMorvexProgram::ShuffleDeviceOrder()
{
  mDeviceOrderChangedBang.NotifyWillChange();

  if (mDeviceOrder.Size() != kNumberOfDevices)
  {
    SetDefaultDeviceOrder();
  }
  // Both i and j are at least 1, so the master's entry is not touched. A draw equal to i is
  // repeated, as that swap would change nothing.
  for (int i = 1; i < kNumberOfDevices; ++i)
  {
    int j = gNextRandomInteger(9) + 1;
    while (j == i)
    {
      j = gNextRandomInteger(9) + 1;
    }
    mDeviceOrder.Swap(i, j);
  }

  mDeviceOrderChangedBang.NotifyChanged();
}

void TMorvexProgram::Init(bool FromDefaults)
{
  for (int n = 0; n < kNumberOfScenes; ++n)
  {
    mpScenes[n]->Init(FromDefaults);
  }
  InitExceptSceneValues();
}

void TMorvexProgram::InitExceptSceneValues()
{
  for (int n = 0; n < kNumberOfScenes; ++n)
  {
    // Scene 0 gets kDefaultSeed itself, scene 2 three times that; multiplying by n + 1 keeps scene
    // 0 from a seed of 0.
    mpScenes[n]->Seed().SetValue(TMorvexScene::kDefaultSeed * (n + 1));
  }

  mName.SetValue(TString("Init"));
  mQuantizeFactor.SetValue(kQuantizeOff);
  mTriggerMode.SetValue(kTriggerModeHost);
  mMasterMix.SetValue(kDefaultMasterMix);
  mMasterPanning.SetValue(kDefaultMasterPanning);
  mMasterVolume.SetValue(kDefaultMasterVolume);
  mSoftClip.SetValue(false);
  mActiveSceneIndex.SetValue(0);

  ResetDeviceOrder();
}

void TMorvexProgram::CopyFrom(const TMorvexProgram& Other)
{
  if (&Other == this)
  {
    return;
  }

  mName.SetValue(Other.mName.Value());
  for (int n = 0; n < kNumberOfScenes; ++n)
  {
    mpScenes[n]->CopyFrom(*Other.mpScenes[n]);
  }
  mMasterMix.SetValue(Other.mMasterMix.Value());
  mMasterPanning.SetValue(Other.mMasterPanning.Value());
  mMasterVolume.SetValue(Other.mMasterVolume.Value());
  mQuantizeFactor.SetValue(Other.mQuantizeFactor.Value());
  mTriggerMode.SetValue(Other.mTriggerMode.Value());
  mSoftClip.SetValue(Other.mSoftClip.Value());

  mDeviceOrderChangedBang.NotifyWillChange();
  // Starting from the default keeps eleven entries whatever the other list holds: if that has ten,
  // entry 10 stays 10.
  SetDefaultDeviceOrder();
  for (int i = 0; i < kNumberOfDevices && i < Other.mDeviceOrder.Size(); ++i)
  {
    mDeviceOrder[i] = Other.mDeviceOrder[i];
  }
  mDeviceOrderChangedBang.NotifyChanged();

  // Set last, when the scene it points to has already been copied.
  mActiveSceneIndex.SetValue(Other.mActiveSceneIndex.Value());
}

bool TMorvexProgram::HasContent() const
{
  if (mDeviceOrder.Size() != kNumberOfDevices)
  {
    return true;
  }
  for (int i = 0; i < kNumberOfDevices; ++i)
  {
    if (mDeviceOrder[i] != i)
    {
      return true;
    }
  }

  // Exact comparison works because initialising stores these same constants. A new setting has to
  // be tested here too, since OmitWhenSaving leaves out a program for which this method returns
  // false.
  if (mQuantizeFactor.Value() != kQuantizeOff ||
      mTriggerMode.Value() != kTriggerModeHost ||
      mMasterMix.Value() != kDefaultMasterMix ||
      mMasterPanning.Value() != kDefaultMasterPanning ||
      mMasterVolume.Value() != kDefaultMasterVolume ||
      mSoftClip.Value())
  {
    return true;
  }

  for (int n = 0; n < kNumberOfScenes; ++n)
  {
    if (mpScenes[n]->HasContent())
    {
      return true;
    }
  }
  return false;
}

void TMorvexProgram::UpgradeToVersion(int Step)
{
  for (int n = 0; n < kNumberOfScenes; ++n)
  {
    mpScenes[n]->UpgradeToVersion(Step);
  }

  // Files from before the Shuffler know ten devices.
  if (Step == 2)
  {
    // Added at the end, so the ten stored positions stay as they were; with ten entries
    // DeviceOrderIsValid would fail and OnEndLoad would drop the stored order.
    mDeviceOrder.Append(10);
  }
}

void TMorvexProgram::OnBeginLoad()
{
  TDocumentNode::OnBeginLoad();
  // The scenes reset themselves right after, as their own loads begin,
  // keeping the seeds given here: resetting them here as well doubled the
  // time a bank takes to load.
  InitExceptSceneValues();
}

bool TMorvexProgram::DeviceOrderIsValid() const
{
  if (mDeviceOrder.Size() != kNumberOfDevices || mDeviceOrder[0] != 0)
  {
    return false;
  }

  bool Seen[kNumberOfDevices] = {};
  for (int i = 0; i < kNumberOfDevices; ++i)
  {
    const int Device = mDeviceOrder[i];
    // The range test must come before Seen is indexed. An order starting 0, 1, 1 fails at the
    // third entry.
    if (Device < 0 || Device >= kNumberOfDevices || Seen[Device])
    {
      return false;
    }
    Seen[Device] = true;
  }
  // Eleven distinct entries in 0 to 10: every device occurs.
  return true;
}

void TMorvexProgram::OnEndLoad(bool Success)
{
  TDocumentNode::OnEndLoad(Success);

  mTriggerMode.SetValue(std::clamp(mTriggerMode.Value(),
    (int)kTriggerModeHost, (int)kTriggerModeLatch));

  // Success is not consulted, so a failed load also ends with a usable order. A bad order is
  // replaced as a whole.
  if (!DeviceOrderIsValid())
  {
    SetDefaultDeviceOrder();
  }
  mDeviceOrderChangedBang.NotifyChanged();

  // The active scene must always be one of the 128.
  mActiveSceneIndex.SetValue(std::clamp(mActiveSceneIndex.Value(), 0, (int)kNumberOfScenes - 1));
}

bool TMorvexProgram::OmitWhenSaving() const
{
  return !HasContent();
}
