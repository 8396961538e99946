/*
 * Maps between device indexes and host indexes by block arithmetic alone, and builds the host's
 * names from the tag table; no state is kept and no index is range-checked, so callers must pass
 * devices 0 to 10 and host indexes 0 to 209.
 */
#include "Plugin/Engine/Source/MorvexHostParameters.h"

#include "Plugin/Engine/Source/MorvexDeviceParameter.h"
#include "Plugin/Engine/Source/MorvexValueConverters.h"

namespace
{
  // Tags of the effect blocks, in device-index order.
  const char* const kEffectTags[TMorvexHostParameters::kNumberOfDevices - 1] =
  {
    "MOD", "TAP", "RET", "REV", "STR", "LFI", "DIS", "GAT", "DLY", "SHF"
  };
}

int TMorvexHostParameters::SFirstHostIndex(int DeviceIndex)
{
  // Device 6 gives 10 + 5 * 20 = 110, the Lofi model's kFirstHostIndex.
  return (DeviceIndex == 0)
    ? 0 : kFirstEffectHostIndex + (DeviceIndex - 1) * kNumberOfEffectSlots;
}

int TMorvexHostParameters::SDeviceIndex(int HostIndex)
{
  return (HostIndex < kFirstEffectHostIndex)
    ? 0 : 1 + (HostIndex - kFirstEffectHostIndex) / kNumberOfEffectSlots;
}

TString TMorvexHostParameters::STag(int HostIndex)
{
  if (HostIndex == 0)
  {
    // The master's weight is the Randomizer's own chance.
    return TString("RND");
  }
  if (HostIndex < kFirstEffectHostIndex)
  {
    return TString("MST");
  }
  // The master has no entry, so the table position is the device index less one: 110 gives 5,
  // "LFI".
  return TString(kEffectTags[(HostIndex - kFirstEffectHostIndex) / kNumberOfEffectSlots]);
}

std::pair<TString, TString> TMorvexHostParameters::SNameAndLabel(int HostIndex,
  const TMorvexDeviceParameter* pParameter)
{
  const TString Name = STag(HostIndex) + TString(":") + pParameter->DisplayName().Value();
  const TString Label = pParameter->Converter()->Unit();
  return std::make_pair(Name, Label);
}
