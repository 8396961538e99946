#include "Framework/Application/Source/ApplicationPreferences.h"

#include "Framework/CoreTypes/Source/Exception.h"
#include "Framework/CoreTypes/Source/File.h"
#include "Framework/CoreTypes/Source/FolderLocations.h"
#include "Framework/CoreTypes/Source/Log.h"
#include "Framework/CoreTypes/Source/System.h"
#include "Framework/Graphics/Source/GraphPortPrefs.h"

#include <exception>

TString TApplicationPreferences::SFilePath()
{
  return gUserConfigsDir().Path() + TString("Config.xml");
}

void TApplicationPreferences::SReleaseCounted(TApplicationPreferences* pPreferences)
{
  pPreferences->DecRef();
}

TApplicationPreferences::TApplicationPreferences()
  : mpGraphPortPrefs(TSingleton<TGraphPortPrefs>::SInstance())
{
  if (mpGraphPortPrefs)
  {
    AddChild(mpGraphPortPrefs, SMemberNameToKey("mpGraphPortPrefs"), kSave, -1);
  }
  UpdateXmlElementName();
}

TApplicationPreferences::~TApplicationPreferences()
{
}

void TApplicationPreferences::OnFinalizeSingletonConstruction()
{
  Load();
}

void TApplicationPreferences::OnPrepareSingletonDestruction()
{
  Save();
}

bool TApplicationPreferences::Load()
{
  const TString Path = SFilePath();
  if (!TFile(Path, TByteOrder::kLittleEndian).Exists())
  {
    if (TLog* pLog = TLog::SLog())
    {
      pLog->AddLine("Preferences", "No preferences file '%s' yet: using the defaults",
        Path.StdCString(TString::kUtf8).c_str());
    }
    return true;
  }

  // Nothing that a damaged file does may keep an instance from starting.
  try
  {
    LoadFromFile(Path);
    return true;
  }
  catch (const TReadableException& Exception)
  {
    if (TLog* pLog = TLog::SLog())
    {
      pLog->AddLine("Preferences", "Failed to load the preferences file '%s': %s",
        Path.StdCString(TString::kUtf8).c_str(),
        Exception.Message().StdCString(TString::kUtf8).c_str());
    }
    TSystem::ShowMessage(Exception.Message(), TSystem::kError);
  }
  catch (const std::exception& Exception)
  {
    if (TLog* pLog = TLog::SLog())
    {
      pLog->AddLine("Preferences", "Failed to load the preferences file '%s': %s",
        Path.StdCString(TString::kUtf8).c_str(), Exception.what());
    }
  }
  return false;
}

void TApplicationPreferences::Save()
{
  try
  {
    SaveToFile(SFilePath(), false);
  }
  catch (const TReadableException& Exception)
  {
    TSystem::ShowMessage(Exception.Message(), TSystem::kWarning);
  }
  catch (const std::exception& Exception)
  {
    if (TLog* pLog = TLog::SLog())
    {
      pLog->AddLine("Preferences", "Failed to save the preferences file: %s",
        Exception.what());
    }
  }
}
