#pragma once

#include "Framework/CoreTypes/Source/String.h"

#include <utility>

class TMorvexDeviceParameter;

// The layout of the 210 parameters the host automates. The same index is
// the parameter's position in every scene's parameter list, so the layout
// is part of every saved bank and must never change.
//
// The master device owns indexes 0 to 9, then each effect a block of 20 in
// device-index order; the host names them with a three-letter device tag:
// "RND" for index 0 (the master's weight belongs to the Randomizer), "MST"
// for 1 to 9, then "MOD", "TAP", "RET", "REV", "STR", "LFI", "DIS", "GAT",
// "DLY" and "SHF" for the effect blocks.
class TMorvexHostParameters
{
public:
  enum
  {
    kNumberOfHostParameters = 210,
    kNumberOfDevices = 11,
    kNumberOfMasterSlots = 10,
    kNumberOfEffectSlots = 20,
    kFirstEffectHostIndex = kNumberOfMasterSlots
  };

  // The first host index of a device's block: 0, 10, 30 ... 190.
  static int SFirstHostIndex(int DeviceIndex);
  // The device whose block holds the host index.
  static int SDeviceIndex(int HostIndex);
  // "RND", "MST", "MOD" ... for a host index of 0 to 209.
  static TString STag(int HostIndex);

  // The host's name ("MOD:Frequency": tag, colon, display name) and label
  // (the converter's unit) of the parameter at HostIndex.
  static std::pair<TString, TString> SNameAndLabel(int HostIndex,
    const TMorvexDeviceParameter* pParameter);
};
