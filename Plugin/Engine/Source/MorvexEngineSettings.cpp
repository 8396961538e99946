#include "Plugin/Engine/Source/MorvexEngineSettings.h"

#include "Framework/CoreTypes/Source/GlobalStorage.h"

namespace
{
  // A slot of its own per context, never auto-created: a context holds
  // settings only while someone handed them over.
  typedef TGlobalStorage::TInstance<TMorvexEngineSettings> TSettingsSlot;
}

TMorvexEngineSettings* TMorvexEngineSettings::SCurrent()
{
  return TSettingsSlot::SInstance();
}

void TMorvexEngineSettings::SSetCurrent(TMorvexEngineSettings* pSettings)
{
  TSettingsSlot::SSetInstance(pSettings);
}
