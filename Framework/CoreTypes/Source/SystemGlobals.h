#pragma once

#include "Framework/CoreTypes/Source/Directory.h"
#include "Framework/CoreTypes/Source/FunctionPtr.h"
#include "Framework/CoreTypes/Source/List.h"
#include "Framework/CoreTypes/Source/Singleton.h"
#include "Framework/CoreTypes/Source/String.h"
#include "Framework/CoreTypes/Source/System.h"

// The state behind the TSystem services, one set per storage context (so per
// plug-in instance). The handler and exclusion lists are not locked: they are
// changed on the GUI thread only.
class TSystemGlobals : public TSingleton<TSystemGlobals>
{
public:
  // The current storage context's instance (null before the core started).
  static TSystemGlobals* SSystemGlobals();

  TSystemGlobals();
  ~TSystemGlobals() override;

  void OnFinalizeSingletonConstruction() override;
  void OnPrepareSingletonDestruction() override;

  void* mSplashHandle;
  void* mAppHandle;

  TSystem::TPShowMessageFunc mShowMessageFunc;
  void* mShowMessageFuncContext;

  // Null until the user interface installs its message dialog.
  TSystem::TPShowModalDialogFunc mShowModalDialogFunc;

  // Nothing in the system raises these.
  int mSupressInfoMessages;
  int mSupressDialogMessages;

  // Called in order by TSystem::KillProcess.
  TList<TFunctionPtr<void> > mProcessKilledHandlers;
  // Never called on this platform.
  TList<TFunctionPtr<void, TSystem::TSuspendMode> > mSuspendModeHandlers;

  // In the order added.
  TList<TDirectoryNotifierFuncPtr> mDirectoryChangedHandlers;
  // Changes in these folders and below them notify nobody.
  TList<TDirectory> mDirectoryChangedExcludedDirs;

  // The per-process temporary folder, kept by gTempDir.
  TString mTempDir;
};

// Logs every non-empty paragraph of a message the user is shown as a line of
// its own (the platforms' message dialogs).
void gLogParagraphs(const char* pCategory, const TString& Message);
