#pragma once

// What every document test shares: one folder for the test run (the log,
// the configuration and the temporary files go there), the start-up of the
// core types the document library needs in the test's thread (kGui), a
// capture of the messages shown to the user, and threads that work in the
// storage context of the test.

#include "Framework/CoreTypes/Source/Command.h"
#include "Framework/CoreTypes/Source/CoreTypesInit.h"
#include "Framework/CoreTypes/Source/Cpu.h"
#include "Framework/CoreTypes/Source/GlobalStorage.h"
#include "Framework/CoreTypes/Source/Singleton.h"
#include "Framework/CoreTypes/Source/String.h"
#include "Framework/CoreTypes/Source/System.h"
#include "Framework/CoreTypes/Source/SystemGlobals.h"
#include "Framework/CoreTypes/Source/ThreadCommunicator.h"
#include "Framework/CoreTypes/Source/ThreadManager.h"
#include "Framework/CoreTypes/Source/WeakPtr.h"

#include "Framework/CoreTypes/Test/TestPlatform.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

// ---------------------------------------------------------------------------

// Logged texts, configuration, data and temporary files must not land in the
// user's folders: the test run gets a folder of its own with "home", "config"
// (the configuration home), "data" and "tmp" (the temporary folder) in it.
// HOME goes there too: the folder functions move old folders they find in
// it. Registered once for the whole test program, however many files include
// this.
class TDocumentTestFolders : public ::testing::Environment
{
public:
  void SetUp() override
  {
    std::string Folder = "/tmp/MorvexDocumentTest-";
    if (TTestPlatform::MakeUniqueFolder(Folder))
    {
      sRoot = Folder;
      for (const char* pFolder : { "/home", "/config", "/data", "/tmp" })
      {
        std::filesystem::create_directory(sRoot + pFolder);
      }
      TTestPlatform::SetEnvironment("HOME", sRoot + "/home");
      TTestPlatform::SetEnvironment("XDG_CONFIG_HOME", sRoot + "/config");
      TTestPlatform::SetEnvironment("XDG_DATA_HOME", sRoot + "/data");
      TTestPlatform::SetEnvironment("XDG_CACHE_HOME", sRoot + "/home/.cache");
      TTestPlatform::SetEnvironment("TMPDIR", sRoot + "/tmp");
    }
    ASSERT_FALSE(sRoot.empty());
  }

  void TearDown() override
  {
    if (!sRoot.empty())
    {
      std::error_code Ignored;
      std::filesystem::remove_all(sRoot, Ignored);
    }
  }

  // The folder of the test run; empty before the environment was set up.
  static const std::string& SRoot() { return sRoot; }

private:
  static inline std::string sRoot;
};

inline ::testing::Environment* const gpDocumentTestFolders =
  ::testing::AddGlobalTestEnvironment(new TDocumentTestFolders());

// ---------------------------------------------------------------------------

// Starts the core types unless they run already, and takes down only what it
// started. The tests differ in how much of the core they want.
class TDocumentTestCore
{
public:
  enum TParts
  {
    // Thread manager, communicator, strings, commands, weak references.
    kThreadsAndStrings,
    // The same with the system globals (message functions).
    kThreadsStringsAndSystemGlobals,
    // Everything CoreTypesInit starts.
    kAllCoreTypes
  };

  explicit TDocumentTestCore(TParts Parts)
    : mParts(Parts),
      mStartedCore(TThreadManager::SThreadManager() == nullptr)
  {
    if (!mStartedCore)
    {
      return;
    }
    if (mParts == kAllCoreTypes)
    {
      CoreTypesInit();
      return;
    }
    TCpu::Init();
    TThreadManager::SCreate();
    TSingleton<TThreadCommunicator>::SCreate();
    if (mParts == kThreadsStringsAndSystemGlobals)
    {
      TSingleton<TSystemGlobals>::SCreate();
    }
    TWeakReferenceable::SInit();
    TString::SInit();
    TCommand::SInit();
  }

  ~TDocumentTestCore()
  {
    if (!mStartedCore)
    {
      return;
    }
    if (mParts == kAllCoreTypes)
    {
      CoreTypesExit();
      return;
    }
    TCommand::SExit();
    TString::SExit();
    TWeakReferenceable::SExit();
    if (mParts == kThreadsStringsAndSystemGlobals)
    {
      TSingleton<TSystemGlobals>::SDestroy();
    }
    TSingleton<TThreadCommunicator>::SDestroy();
    TThreadManager::SDestroy();
  }

  TDocumentTestCore(const TDocumentTestCore&) = delete;
  TDocumentTestCore& operator=(const TDocumentTestCore&) = delete;

  bool StartedCore() const { return mStartedCore; }

private:
  const TParts mParts;
  const bool mStartedCore;
};

// Keeps the messages shown to the user instead of opening dialogs, for as
// long as it lives; the previous message function comes back afterwards.
// The system globals must run.
class TDocumentTestMessages
{
public:
  TDocumentTestMessages()
  {
    TSystemGlobals* pGlobals = TSystemGlobals::SSystemGlobals();
    mpPreviousShowMessage = pGlobals->mShowMessageFunc;
    mpPreviousShowMessageContext = pGlobals->mShowMessageFuncContext;
    pGlobals->mShowMessageFunc = SCaptureMessage;
    pGlobals->mShowMessageFuncContext = this;
  }

  ~TDocumentTestMessages()
  {
    TSystemGlobals* pGlobals = TSystemGlobals::SSystemGlobals();
    pGlobals->mShowMessageFunc = mpPreviousShowMessage;
    pGlobals->mShowMessageFuncContext = mpPreviousShowMessageContext;
  }

  TDocumentTestMessages(const TDocumentTestMessages&) = delete;
  TDocumentTestMessages& operator=(const TDocumentTestMessages&) = delete;

  // Messages that contain the text.
  int NumberOfMessagesWith(const std::string& Text) const
  {
    int Count = 0;
    for (const std::string& Message : mMessages)
    {
      if (Message.find(Text) != std::string::npos)
      {
        ++Count;
      }
    }
    return Count;
  }

  // Everything shown, in order.
  std::vector<std::string> mMessages;
  // The same without the informations (e.g. "Undoing...").
  std::vector<std::string> mErrorMessages;

private:
  static void SCaptureMessage(void* pContext, const TString& Message,
    TSystem::TMessageType Type)
  {
    TDocumentTestMessages* pThis = static_cast<TDocumentTestMessages*>(pContext);
    pThis->mMessages.push_back(Message.StdCString(TString::kUtf8));
    if (Type != TSystem::kInfo)
    {
      pThis->mErrorMessages.push_back(pThis->mMessages.back());
    }
  }

  TSystem::TPShowMessageFunc mpPreviousShowMessage = nullptr;
  void* mpPreviousShowMessageContext = nullptr;
};

// ---------------------------------------------------------------------------

namespace
{
  // A thread that works in the storage context of the thread that starts
  // it, as the host's threads do for our calls.
  template <class TFunc>
  std::thread SStartThread(TFunc func)
  {
    const TGlobalStorage::TContextId context = TGlobalStorage::SCurrentContext();
    return std::thread([context, func]() mutable {
      if (context != TGlobalStorage::kUndefinedContextId)
      {
        const TGlobalStorage::TContextSwitch contextSwitch(context);
        func();
      }
      else
      {
        func();
      }
    });
  }

  // Runs the function on a new thread that holds the audio role, as the
  // host's audio callbacks do, and waits for it.
  template <class TFunc>
  void SRunAsAudioThread(TFunc func)
  {
    std::thread audio = SStartThread([&] {
      TThreadManager::TRegisterThread noRole(TThreadManager::kUnknownThread);
      TThreadManager::TRegisterThread audioRole(TThreadManager::kAudio);
      func();
    });
    audio.join();
  }

  // Texts of the tests are plain ASCII.
  inline std::string SAscii(const TString& string)
  {
    std::string result;
    for (int i = 0; i < string.Size(); ++i)
    {
      result += (char)string[i];
    }
    return result;
  }

  inline std::string SUtf8(const TString& String)
  {
    return String.StdCString(TString::kUtf8);
  }
}
