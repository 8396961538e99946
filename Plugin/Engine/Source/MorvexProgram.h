#pragma once

#include "Framework/CoreTypes/Source/Pointer.h"
#include "Framework/CoreTypes/Source/String.h"
#include "Framework/Document/Source/DocumentNode.h"
#include "Framework/Document/Source/Observable.h"
#include "Framework/Document/Source/ObservableList.h"
#include "Framework/Document/Source/Value.h"

#include "Plugin/Engine/Source/MorvexScene.h"

// One of the bank's 16 programs: a name, the program-wide playing settings,
// the processing order of the eleven devices and 128 scenes, one per MIDI
// note number. The scene objects live as long as the program; loads and
// copies change their contents only.
class TMorvexProgram : public TDocumentNode
{
public:
  enum
  {
    kNumberOfScenes = 128,
    kNumberOfDevices = 11
  };

  // Entries of the quantise menu.
  enum TQuantizeFactor
  {
    kQuantizeOff = 0,
    kQuantizeBeat = 1,
    kQuantizeEighth = 2,
    kQuantizeSixteenth = 3
  };

  enum TTriggerMode
  {
    kTriggerModeHost = 0,
    kTriggerModeGate = 1,
    kTriggerModeLatch = 2
  };

  // The child keys "Scene0" to "Scene127", made at plug-in start-up.
  static void RegisterSceneKeys();
  static void UnregisterSceneKeys();

  TMorvexProgram();
  ~TMorvexProgram() override;

  TObservableBaseType<TString>& Name() { return mName; }
  TObservableBaseType<int>& ActiveSceneIndex() { return mActiveSceneIndex; }
  TMorvexScene* ActiveScene() const;
  TMorvexScene* Scene(int Index) const { return mpScenes[Index]; }
  TObservableBaseType<int>& QuantizeFactor() { return mQuantizeFactor; }
  TObservableBaseType<int>& TriggerMode() { return mTriggerMode; }
  TObservableBaseType<float>& MasterMix() { return mMasterMix; }
  TObservableBaseType<float>& MasterPanning() { return mMasterPanning; }
  TObservableBaseType<float>& MasterVolume() { return mMasterVolume; }
  TObservableBaseType<bool>& SoftClip() { return mSoftClip; }

  // Position 0 is the master stage; position n the n-th device processed.
  int DeviceAtPosition(int Position) const { return mDeviceOrder[Position]; }
  // -1 when the device is not in the order.
  int PositionOfDevice(int DeviceIndex) const;
  // Will change and changed around every edit of the device order.
  TObservableBang& DeviceOrderChangedBang() { return mDeviceOrderChangedBang; }

  void ResetDeviceOrder();
  void SwapDevices(int PositionA, int PositionB);
  // Takes the entry out at From and inserts it at To of the shortened list.
  void MoveDevice(int From, int To);
  // A random permutation of positions 1 to 10; the master stays at 0.
  void ShuffleDeviceOrder();

  // Every scene initialised and seeded by its number, name "Init" and the
  // default settings and device order.
  void Init(bool FromDefaults);
  void CopyFrom(const TMorvexProgram& Other);
  // Whether anything but the name and the active scene index differs from
  // the initial state.
  bool HasContent() const;
  // Brings the program of an older file up to the version after Step.
  void UpgradeToVersion(int Step);

  void OnBeginLoad() override;
  // Repairs a trigger mode, device order or active scene index that a file
  // may hold.
  void OnEndLoad(bool Success) override;
  bool OmitWhenSaving() const override;

private:
  // Init without resetting the scenes' values: seeds, name, settings and
  // device order.
  void InitExceptSceneValues();
  bool DeviceOrderIsValid() const;
  // Sets entries 0 to 10 to 0 to 10 without notifying.
  void SetDefaultDeviceOrder();

  TObservableBaseType<TString> mName;
  TObservableBaseType<int> mActiveSceneIndex;
  TPtr<TMorvexScene> mpScenes[kNumberOfScenes];
  TSerializableList<int> mDeviceOrder;
  TObservableBang mDeviceOrderChangedBang;
  TObservableBaseType<float> mMasterMix;
  TObservableBaseType<float> mMasterPanning;
  TObservableBaseType<float> mMasterVolume;
  TObservableBaseType<int> mQuantizeFactor;
  TObservableBaseType<int> mTriggerMode;
  TObservableBaseType<bool> mSoftClip;
};
