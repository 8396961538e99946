#include "Framework/CoreTypes/Source/CoreTypesInit.h"

#include "Framework/CoreTypes/Source/Command.h"
#include "Framework/CoreTypes/Source/Cpu.h"
#include "Framework/CoreTypes/Source/Directory.h"
#include "Framework/CoreTypes/Source/Exception.h"
#include "Framework/CoreTypes/Source/FolderLocations.h"
#include "Framework/CoreTypes/Source/GlobalStorage.h"
#include "Framework/CoreTypes/Source/IppLayer.h"
#include "Framework/CoreTypes/Source/Log.h"
#include "Framework/CoreTypes/Source/Math.h"
#include "Framework/CoreTypes/Source/Memory.h"
#include "Framework/CoreTypes/Source/String.h"
#include "Framework/CoreTypes/Source/System.h"
#include "Framework/CoreTypes/Source/SystemGlobals.h"
#include "Framework/CoreTypes/Source/ThreadCommunicator.h"
#include "Framework/CoreTypes/Source/ThreadManager.h"
#include "Framework/CoreTypes/Source/WeakPtr.h"

#include <cstdlib>

namespace
{
  // Deletes the per-process temporary folder with everything in it. A folder
  // that was never made is not made now, and a shared folder (the base, or
  // anything above it) is never deleted.
  void SDeleteTempDir()
  {
    const TSystemGlobals* pSystemGlobals = TSystemGlobals::SSystemGlobals();
    if (pSystemGlobals == nullptr || pSystemGlobals->mTempDir.IsEmpty())
    {
      return;
    }

    TDirectory TempDir = gTempDir();

    const TDirectory BaseDir = gCoreTypesTempBaseDir();
    if (TempDir.IsEmpty() || !TempDir.Exists() || TempDir == BaseDir ||
        TempDir.IsParentDirOf(BaseDir) || TempDir.ParentDirCount() < 2)
    {
      return;
    }

    TempDir.Unlink();
  }
}

void CoreTypesInit()
{
  TMath::sFastRandState = (int)(TSystem::TimeInMsSinceStartup() ^ 0x1837485u);
  std::srand(TSystem::TimeInMsSinceStartup());

  ippInit();

  TGlobalStorage::SInit();

  TCpu::Init();
  TMath::Init();
  TMemory::Init();

  TThreadManager::SCreate();

  TSingleton<TThreadCommunicator>::SCreate();
  TSingleton<TSystemGlobals>::SCreate();

  TWeakReferenceable::SInit();
  TString::SInit();
  // The system globals were made before strings could hold text (also when
  // the core starts again after a stop): their text gets its buffer now.
  TSystemGlobals::SSystemGlobals()->mTempDir.Empty();

  TOutOfMemoryException::SInit();
  TStructuredExceptionHandler::SInit();
  TStackWalk::Init();

  // The pools are sized by the CPU facts and keyed by the thread ids.
  TCommand::SInit();

  TLog::SCreate();

  gCleanUpTempDir();

  gCoreTypesCheckRequirements();
}

void CoreTypesExit()
{
  if (TThreadCommunicator* pThreadCommunicator = TThreadCommunicator::SThreadCommunicator())
  {
    pThreadCommunicator->ProcessCommandsForAllThreads();
  }

  SDeleteTempDir();

  TLog::SDestroy();

  TStackWalk::Exit();
  TCommand::SExit();
  TOutOfMemoryException::SExit();
  TStructuredExceptionHandler::SExit();
  TString::SExit();
  TWeakReferenceable::SExit();

  TSingleton<TSystemGlobals>::SDestroy();
  TSingleton<TThreadCommunicator>::SDestroy();
  TThreadManager::SDestroy();

  TGlobalStorage::SExit();
}
