#include "Plugin/Editor/Source/MorvexPrefs.h"

#include "Framework/CoreTypes/Source/Exception.h"
#include "Framework/CoreTypes/Source/FolderLocations.h"
#include "Framework/CoreTypes/Source/Log.h"
#include "Framework/Skin/Source/BaseViewsPrefs.h"

namespace
{
  // The toolkit's preferences, which the toolkit's start-up made for every
  // instance context.
  TBaseViewsPrefs* SBaseViewsPrefs()
  {
    TBaseViewsPrefs* pPrefs = TSingleton<TBaseViewsPrefs>::SInstance();
    if (pPrefs == nullptr)
    {
      throw TReadableException(TString("The view toolkit has not been initialized."));
    }
    return pPrefs;
  }

  TString SDefaultLastUsedPath()
  {
    return gUserDataDir().Path();
  }

  void SStopBeingTheEngineSettings(TMorvexEngineSettings* pSettings)
  {
    if (TMorvexEngineSettings::SCurrent() == pSettings)
    {
      TMorvexEngineSettings::SSetCurrent(nullptr);
    }
  }
}

void TMorvexPrefs::SCreate()
{
  // Made by the instance factory for its instance only: new contexts must
  // not get preferences of their own behind its back.
  TSingleton<TApplicationPreferences>::SSetAutoCreateNewInstances(false);
  TSingleton<TApplicationPreferences>::SCreate(
    TApplicationPreferences::SCreateCounted<TMorvexPrefs>,
    TApplicationPreferences::SReleaseCounted);
}

TMorvexPrefs* TMorvexPrefs::SMorvexPrefs()
{
  return dynamic_cast<TMorvexPrefs*>(TSingleton<TApplicationPreferences>::SInstance());
}

void TMorvexPrefs::SDestroy()
{
  TSingleton<TApplicationPreferences>::SDestroy();
}

TMorvexPrefs::TMorvexPrefs()
  : mpShowToolTips(nullptr),
    mpWarpCursorOnDrag(nullptr),
    mRandomizeOnLoad(true),
    mLastUsedPath(SDefaultLastUsedPath()),
    mpBaseViewsPrefs(SBaseViewsPrefs()),
    mDefaultShowToolTips(true),
    mDefaultWarpCursorOnDrag(true)
{
  mpShowToolTips = &mpBaseViewsPrefs->mShowTooltips;
  mpWarpCursorOnDrag = &mpBaseViewsPrefs->mWarpCursorOnDrag;
  mDefaultShowToolTips = mpShowToolTips->Value();
  mDefaultWarpCursorOnDrag = mpWarpCursorOnDrag->Value();

  PrepareMemberRegistration();
  AddMember(&mDefaultBankFilename, SMemberNameToKey("mDefaultBankFilename"), kSave);
  AddMember(&mLastUsedPath, SMemberNameToKey("mLastUsedPath"), kSave);
  AddMember(mpShowToolTips, SMemberNameToKey("mpShowToolTips"), kSave);
  AddMember(mpWarpCursorOnDrag, SMemberNameToKey("mpWarpCursorOnDrag"), kSave);
  AddMember(&mRandomizeOnLoad, SMemberNameToKey("mRandomizeOnLoad"), kSave);

  // The graphics preferences are not part of the plug-in's file.
  if (mpGraphPortPrefs)
  {
    RemoveChild(mpGraphPortPrefs);
  }

  UpdateXmlElementName();

  // Found by the document and the bank files of this context from now on.
  TMorvexEngineSettings::SSetCurrent(this);
}

TMorvexPrefs::~TMorvexPrefs()
{
  SStopBeingTheEngineSettings(this);

  // The switches live on in the toolkit's preferences: they must not keep
  // a registration of a node that is gone.
  RemoveMember(mpShowToolTips);
  RemoveMember(mpWarpCursorOnDrag);
}

void TMorvexPrefs::OnFinalizeSingletonConstruction()
{
  if (!Load())
  {
    RestoreDefaults();
    if (TLog* pLog = TLog::SLog())
    {
      pLog->AddLine("Preferences",
        "The preferences file could not be read: using the defaults");
    }
  }
}

void TMorvexPrefs::OnPrepareSingletonDestruction()
{
  // The context loses its preferences here, whoever else still holds them.
  SStopBeingTheEngineSettings(this);
  TApplicationPreferences::OnPrepareSingletonDestruction();
}

TString TMorvexPrefs::GetDefaultBankFilename() const
{
  return mDefaultBankFilename.Value();
}

bool TMorvexPrefs::GetRandomizeOnLoad() const
{
  return mRandomizeOnLoad.Value();
}

TString TMorvexPrefs::GetLastUsedPath() const
{
  return mLastUsedPath.Value();
}

void TMorvexPrefs::SetLastUsedPath(const TString& Path)
{
  mLastUsedPath.SetValue(Path);
}

void TMorvexPrefs::RestoreDefaults()
{
  mDefaultBankFilename.SetValue(TString());
  mLastUsedPath.SetValue(SDefaultLastUsedPath());
  mpShowToolTips->SetValue(mDefaultShowToolTips);
  mpWarpCursorOnDrag->SetValue(mDefaultWarpCursorOnDrag);
  mRandomizeOnLoad.SetValue(true);
}
