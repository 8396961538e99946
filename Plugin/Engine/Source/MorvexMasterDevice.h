#pragma once

#include "Plugin/Engine/Source/MorvexDevice.h"

// The master device (kMasterDeviceIndex), "Randomizer": the Randomizer's
// own weight and the program's master mix, panning and volume. It also
// handles the random weights of all eleven devices as one group:
// initialising, randomising, mutating, copying and pasting the master
// touches every device's weight.
class TMorvexMasterDevice : public TMorvexDevice
{
public:
  enum
  {
    kFirstHostIndex = 0,
    kNumberOfHostSlots = 10
  };

  TMorvexMasterDevice(const TString& Name, TMorvexDeviceDocument* pDocument);

  // Every weight back to its default; the master values stay.
  void Init() override;
  // Every weight drawn from [0, 1] or moved by up to 0.1, in device order.
  void Randomize() override;
  void Mutate() override;
  // Every weight from or to the scene's list.
  void LoadFromScene(TMorvexScene* pScene) override;
  void StoreToScene(TMorvexScene* pScene) override;
  // Re-announces the own weight and the master values of the new program.
  void SceneChanged() override;

private:
  // The "Weight" parameter of device i (0 to 10); null when the device does
  // not exist (yet).
  TMorvexDeviceParameter* WeightOfDevice(int DeviceIndex) const;
};
