#include "Framework/CoreTypes/Source/System.h"

#include "Framework/CoreTypes/Source/Directory.h"
#include "Framework/CoreTypes/Source/Log.h"
#include "Framework/CoreTypes/Source/Memory.h"
#include "Framework/CoreTypes/Source/String.h"
#include "Framework/CoreTypes/Source/StringTranslation.h"
#include "Framework/CoreTypes/Source/SystemGlobals.h"
#include "Framework/CoreTypes/Source/ThreadManager.h"
#include "Framework/CoreTypes/Source/Trace.h"

#include <clocale>
#include <cstdio>
#include <cstring>

// The platform-independent TSystem services. The platform's own ones live in
// SystemLinux.cpp.

// =============================================================================
// Messages
// =============================================================================

void TSystem::ShowMessage(const TString& Message, TMessageType Type)
{
  TSystemGlobals* pGlobals = TSystemGlobals::SSystemGlobals();

  if (pGlobals == nullptr)
  {
    // Before the core started (or after it stopped) there are no hooks.
    StandardMessageRedirector(nullptr, Message, Type);
    return;
  }

  if (pGlobals->mSupressDialogMessages != 0 && Type != kInfo)
  {
    if (TLog* pLog = TLog::SLog())
    {
      const char* pCategory = (Type == kError) ? "Error Message" : "Warning Message";

      const TList<TString> Paragraphs = Message.Paragraphs();
      for (int i = 0; i < Paragraphs.Size(); ++i)
      {
        if (TString(Paragraphs[i]).Strip().IsNotEmpty())
        {
          pLog->AddLine(pCategory, "%s",
            Paragraphs[i].CString(TString::kPlatformEncoding));
        }
      }
    }
    Type = kInfo;
  }

  if (pGlobals->mSupressInfoMessages != 0 && Type == kInfo)
  {
    return;
  }

  pGlobals->mShowMessageFunc(pGlobals->mShowMessageFuncContext, Message, Type);
}

void TSystem::StandardMessageRedirector(void* pContext, const TString& Message,
  TMessageType Type)
{
  TThreadManager* pThreadManager = TThreadManager::SThreadManager();

  if (pThreadManager == nullptr || pThreadManager->CurrentThreadIsA(TThreadManager::kGui))
  {
    switch (Type)
    {
    case kWarning:
      ShowWarningDialog(Message, TString("Warning"), TString());
      break;

    case kError:
      ShowErrorDialog(Message, TString("Error"), false, TString());
      break;

    case kInfo:
    default:
      gTrace(Message);
      break;
    }
  }
  else
  {
    // Never block a thread other than the GUI thread with a dialog.
    if (Type == kWarning || Type == kError)
    {
      if (TLog* pLog = TLog::SLog())
      {
        pLog->AddLine("System", (Type == kWarning) ? "Warning: %s" : "Error: %s",
          Message.CString(TString::kPlatformEncoding));
      }
    }
    gTrace(Message);
  }
}

bool TSystem::DialogMessagesAreSuppressed()
{
  const TSystemGlobals* pGlobals = TSystemGlobals::SSystemGlobals();
  return pGlobals != nullptr && pGlobals->mSupressDialogMessages > 0;
}

void gLogParagraphs(const char* pCategory, const TString& Message)
{
  TLog* pLog = TLog::SLog();
  if (pLog == nullptr)
  {
    return;
  }

  const TList<TString> Paragraphs = Message.Paragraphs();
  for (int i = 0; i < Paragraphs.Size(); ++i)
  {
    if (Paragraphs[i].IsNotEmpty())
    {
      pLog->AddLine(pCategory, "%s", Paragraphs[i].CString(TString::kPlatformEncoding));
    }
  }
}

void* TSystem::StartupSplashHandle()
{
  const TSystemGlobals* pGlobals = TSystemGlobals::SSystemGlobals();
  return pGlobals ? pGlobals->mSplashHandle : nullptr;
}

void* TSystem::ApplicationHandle()
{
  const TSystemGlobals* pGlobals = TSystemGlobals::SSystemGlobals();
  return pGlobals ? pGlobals->mAppHandle : nullptr;
}

void TSystem::SetApplicationHandle(void* pHandle)
{
  if (TSystemGlobals* pGlobals = TSystemGlobals::SSystemGlobals())
  {
    pGlobals->mAppHandle = pHandle;
  }
}

void TSystem::SetupDialogMessageHandlers(TPShowModalDialogFunc pShowModalDialogFunc)
{
  if (TSystemGlobals* pGlobals = TSystemGlobals::SSystemGlobals())
  {
    pGlobals->mShowModalDialogFunc = pShowModalDialogFunc;
  }
}

TString TSystem::SendBugreportMessage()
{
  return TStringTranslation::Translate(TString(
    "\n\nPlease report this problem by sending a mail with the Log.txt,\n"
    "a detailed description of the error and your system configuration to: "
    "$MBugReportEMailAddress"));
}

// =============================================================================
// Folder watchers
// =============================================================================

void TSystem::AddDirectoryChangedNotifier(const TDirectoryNotifierFuncPtr& Notifier)
{
  if (TSystemGlobals* pGlobals = TSystemGlobals::SSystemGlobals())
  {
    pGlobals->mDirectoryChangedHandlers.Append(Notifier);
  }
}

void TSystem::RemoveDirectoryChangedNotifier(const TDirectoryNotifierFuncPtr& Notifier)
{
  if (TSystemGlobals* pGlobals = TSystemGlobals::SSystemGlobals())
  {
    // The list copies the argument first when it is one of its elements.
    pGlobals->mDirectoryChangedHandlers.FindAndDeleteAll(Notifier);
  }
}

void TSystem::AddDirectoryChangedExclusion(const TDirectory& Directory)
{
  if (TSystemGlobals* pGlobals = TSystemGlobals::SSystemGlobals())
  {
    pGlobals->mDirectoryChangedExcludedDirs.Append(Directory);
  }
}

void TSystem::TriggerDirectoryChangedNotifier(const TDirectory& Directory)
{
  TSystemGlobals* pGlobals = TSystemGlobals::SSystemGlobals();
  if (pGlobals == nullptr)
  {
    return;
  }

  const TList<TDirectory>& Exclusions = pGlobals->mDirectoryChangedExcludedDirs;
  for (int i = 0; i < Exclusions.Size(); ++i)
  {
    if (Exclusions[i] == Directory || Exclusions[i].IsParentDirOf(Directory))
    {
      return;
    }
  }

  if (pGlobals->mDirectoryChangedHandlers.IsEmpty())
  {
    return;
  }

  // A handler may add or remove handlers while it is told.
  const TList<TDirectoryNotifierFuncPtr> Handlers(pGlobals->mDirectoryChangedHandlers);
  for (int i = 0; i < Handlers.Size(); ++i)
  {
    Handlers[i](Directory);
  }
}

// =============================================================================
// TSetAndRestoreLocale
// =============================================================================

TSystem::TSetAndRestoreLocale::TSetAndRestoreLocale(int LocaleCategory,
  const char* pNewLocaleSetting)
  : mLocaleCategory(LocaleCategory),
    mpOldLocaleSetting(nullptr),
    mpNewLocaleSetting(pNewLocaleSetting)
{
  const char* pCurrent = std::setlocale(mLocaleCategory, nullptr);
  if (pCurrent && std::strcmp(pCurrent, mpNewLocaleSetting) == 0)
  {
    return;
  }
  if (pCurrent)
  {
    // The C library may overwrite the returned text on the next call.
    const size_t Length = std::strlen(pCurrent) + 1;
    mpOldLocaleSetting = (char*)TMemory::Alloc("TSetAndRestoreLocale", Length);
    std::memcpy(mpOldLocaleSetting, pCurrent, Length);
  }
  std::setlocale(mLocaleCategory, mpNewLocaleSetting);
}

TSystem::TSetAndRestoreLocale::~TSetAndRestoreLocale()
{
  if (mpOldLocaleSetting)
  {
    if (std::strcmp(mpOldLocaleSetting, mpNewLocaleSetting) != 0)
    {
      std::setlocale(mLocaleCategory, mpOldLocaleSetting);
    }
    TMemory::Free(mpOldLocaleSetting);
  }
}
