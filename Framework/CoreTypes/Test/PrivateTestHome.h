#pragma once

// The private home of a whole test run: a throw-away HOME, XDG and TMPDIR
// tree, so that preferences, log and data folder never touch the real
// user's folders, and the core and document start-up inside it. The folders
// are computed once per process, so a run's environment sets this up before
// any test. For the test programs that link the document types.

#include "Framework/CoreTypes/Source/CoreTypesInit.h"
#include "Framework/CoreTypes/Source/FolderLocations.h"
#include "Framework/CoreTypes/Source/String.h"
#include "Framework/CoreTypes/Source/System.h"
#include "Framework/CoreTypes/Source/SystemGlobals.h"
#include "Framework/CoreTypes/Source/ThreadCommunicator.h"
#include "Framework/Document/Source/DocumentTypesInit.h"

#include "Framework/CoreTypes/Test/TestPlatform.h"

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <system_error>
#include <vector>

class TPrivateTestHome
{
public:
  // Makes "/tmp/<prefix>-<pid>-<unique part>" with "home", "config", "data" and
  // "tmp" and points HOME, XDG_CONFIG_HOME, XDG_DATA_HOME, XDG_CACHE_HOME
  // ("home/.cache") and TMPDIR into it: the tree, empty when none could be
  // made.
  static std::string SMake(const std::string& Prefix)
  {
    std::string Root =
      "/tmp/" + Prefix + "-" + std::to_string(TTestPlatform::ProcessId()) + "-";
    if (!TTestPlatform::MakeUniqueFolder(Root))
    {
      return std::string();
    }
    for (const char* pFolder : { "/home", "/config", "/data", "/tmp" })
    {
      std::filesystem::create_directories(Root + pFolder);
    }
    TTestPlatform::SetEnvironment("HOME", Root + "/home");
    TTestPlatform::SetEnvironment("XDG_CONFIG_HOME", Root + "/config");
    TTestPlatform::SetEnvironment("XDG_DATA_HOME", Root + "/data");
    TTestPlatform::SetEnvironment("XDG_CACHE_HOME", Root + "/home/.cache");
    TTestPlatform::SetEnvironment("TMPDIR", Root + "/tmp");
    return Root;
  }

  // Makes "<Root>/resources" the process's resource folder, a copy of
  // Shipped when one is named (what the build put beside the program), and
  // answers it with a trailing "/". Cases run side by side, each in a
  // process of its own, so a folder they all shared would change under them.
  // Call after SStartTypes, before anything reads the resources.
  static std::string SMakeResources(const std::string& Root,
    const std::string& Shipped = std::string())
  {
    const std::string Folder = Root + "/resources";
    std::filesystem::create_directories(Folder);
    if (!Shipped.empty())
    {
      std::filesystem::copy(Shipped, Folder, std::filesystem::copy_options::recursive);
    }
    gSetApplicationResourceDir(TDirectory(TString(Folder.c_str(), TString::kFileSystemEncoding)));
    return Folder + "/";
  }

  static void SRemove(const std::string& Root)
  {
    if (!Root.empty())
    {
      std::error_code Ignored;
      std::filesystem::remove_all(Root, Ignored);
    }
  }

  static void SStartTypes()
  {
    CoreTypesInit();
    DocumentTypesInit();
  }

  // Runs what is still queued for any thread first, then BeforeExit (the
  // shut-down of what was started after the types).
  static void SStopTypes(const std::function<void()>& BeforeExit = {})
  {
    TThreadCommunicator::SThreadCommunicator()->ProcessCommandsForAllThreads();
    if (BeforeExit)
    {
      BeforeExit();
    }
    DocumentTypesExit();
    CoreTypesExit();
  }

  // Every text handed to TSystem::ShowMessage lands in pMessages, in order,
  // instead of being shown.
  static void SCaptureMessages(std::vector<std::string>* pMessages)
  {
    TSystemGlobals* pGlobals = TSystemGlobals::SSystemGlobals();
    pGlobals->mShowMessageFunc = SCaptureMessage;
    pGlobals->mShowMessageFuncContext = pMessages;
  }

private:
  static void SCaptureMessage(void* pContext, const TString& Message,
    TSystem::TMessageType Type)
  {
    static_cast<std::vector<std::string>*>(pContext)->push_back(
      Message.StdCString(TString::kUtf8));
  }
};
