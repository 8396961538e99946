#pragma once

#include "Framework/Application/Source/ApplicationPreferences.h"
#include "Framework/CoreTypes/Source/Pointer.h"
#include "Framework/CoreTypes/Source/String.h"
#include "Framework/Document/Source/Value.h"

#include "Plugin/Engine/Source/MorvexEngineSettings.h"

class TBaseViewsPrefs;

// The plug-in's preferences, the instance's application-preferences
// singleton: the bank loaded when an instance starts, whether a missing bank
// is replaced by a random one, the folder last used by the file dialogs, and
// the toolkit's tool-tip and cursor-warp switches. "Config.xml" holds only
// these five keys; loaded when the instance starts, written when it ends.
// While it exists it is its context's engine settings.
class TMorvexPrefs : public TApplicationPreferences, public TMorvexEngineSettings
{
public:
  // Creates the singleton of the current context and loads the file. A
  // missing, unreadable or damaged file leaves the defaults in force.
  static void SCreate();
  // The current context's preferences, null before SCreate.
  static TMorvexPrefs* SMorvexPrefs();
  // Saves the file, then releases the singleton.
  static void SDestroy();

  TMorvexPrefs();
  ~TMorvexPrefs() override;

  TObservableBaseType<bool>& ShowToolTips() { return *mpShowToolTips; }
  TObservableBaseType<bool>& WarpCursorOnDrag() { return *mpWarpCursorOnDrag; }
  TObservableBaseType<bool>& RandomizeOnLoad() { return mRandomizeOnLoad; }
  // Empty means "DefaultBank.qvbnk" in the resource folder.
  TObservableBaseType<TString>& DefaultBankFilename() { return mDefaultBankFilename; }
  // A folder path ending in a separator.
  TObservableBaseType<TString>& LastUsedPath() { return mLastUsedPath; }

  void OnFinalizeSingletonConstruction() override;
  void OnPrepareSingletonDestruction() override;

  // --- TMorvexEngineSettings
  TString GetDefaultBankFilename() const override;
  bool GetRandomizeOnLoad() const override;
  TString GetLastUsedPath() const override;
  void SetLastUsedPath(const TString& Path) override;

private:
  void RestoreDefaults();

  TObservableBaseType<bool>* mpShowToolTips;
  TObservableBaseType<bool>* mpWarpCursorOnDrag;
  TObservableBaseType<bool> mRandomizeOnLoad;
  TObservableBaseType<TString> mDefaultBankFilename;
  TObservableBaseType<TString> mLastUsedPath;
  TPtr<TBaseViewsPrefs> mpBaseViewsPrefs;

  // The switches' values when the preferences were made.
  bool mDefaultShowToolTips;
  bool mDefaultWarpCursorOnDrag;
};
