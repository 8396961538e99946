#include "Plugin/Engine/Test/EngineTestEnvironment.h"

#include "Framework/CoreTypes/Source/CoreTypesInit.h"
#include "Framework/CoreTypes/Source/SystemGlobals.h"
#include "Framework/CoreTypes/Source/ThreadCommunicator.h"
#include "Framework/Document/Source/DocumentTypesInit.h"
#include "Framework/Skin/Source/BaseViewsPrefs.h"

#include "Plugin/Engine/Source/MorvexPluginInit.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

namespace fs = std::filesystem;

std::string TEngineTestEnvironment::sRoot;
std::vector<std::string> TEngineTestEnvironment::sMessages;

namespace
{
  // The whole run gets a throw-away HOME and XDG tree: the preferences, the
  // log and the data folder must never touch the real user's folders. The
  // folders are computed once per process, so this happens before any test.
  class TEngineGlobalEnvironment : public ::testing::Environment
  {
  public:
    void SetUp() override
    {
      std::string Template = "/tmp/MorvexEngineTest-" + std::to_string(::getpid()) + "-XXXXXX";
      ASSERT_NE(::mkdtemp(Template.data()), nullptr);
      TEngineTestEnvironment::sRoot = Template;

      const std::string& Root = TEngineTestEnvironment::sRoot;
      fs::create_directories(Root + "/home");
      fs::create_directories(Root + "/config");
      fs::create_directories(Root + "/data");
      fs::create_directories(Root + "/tmp");
      ::setenv("HOME", (Root + "/home").c_str(), 1);
      ::setenv("XDG_CONFIG_HOME", (Root + "/config").c_str(), 1);
      ::setenv("XDG_DATA_HOME", (Root + "/data").c_str(), 1);
      ::setenv("XDG_CACHE_HOME", (Root + "/home/.cache").c_str(), 1);
      ::setenv("TMPDIR", (Root + "/tmp").c_str(), 1);

      CoreTypesInit();
      DocumentTypesInit();
      PluginInit();

      TSystemGlobals* pGlobals = TSystemGlobals::SSystemGlobals();
      pGlobals->mShowMessageFunc = SCaptureMessage;
      pGlobals->mShowMessageFuncContext = nullptr;
    }

    void TearDown() override
    {
      TThreadCommunicator::SThreadCommunicator()->ProcessCommandsForAllThreads();

      PluginExit();
      DocumentTypesExit();
      CoreTypesExit();

      std::error_code Ignored;
      fs::remove_all(TEngineTestEnvironment::sRoot, Ignored);
    }

  private:
    static void SCaptureMessage(void* pContext, const TString& Message,
      TSystem::TMessageType Type)
    {
      TEngineTestEnvironment::sMessages.push_back(Message.StdCString(TString::kUtf8));
    }
  };

  ::testing::Environment* const spEngineGlobalEnvironment =
    ::testing::AddGlobalTestEnvironment(new TEngineGlobalEnvironment());
}

void gCreateToolkitPrefs()
{
  if (TSingleton<TBaseViewsPrefs>::SInstance() == nullptr)
  {
    TSingleton<TBaseViewsPrefs>::SCreate(
      TBaseViewsPrefs::SCreateCounted, TBaseViewsPrefs::SReleaseCounted);
  }
}

std::string gUtf8(const TString& Text)
{
  return Text.StdCString(TString::kUtf8);
}

TArray<char> gBytes(const std::string& Text)
{
  TArray<char> Bytes;
  Bytes.SetSize((int)Text.size());
  for (size_t i = 0; i < Text.size(); ++i)
  {
    Bytes[(int)i] = Text[i];
  }
  return Bytes;
}

std::string gText(const TArray<char>& Bytes)
{
  return std::string(Bytes.FirstRead(), (size_t)Bytes.Size());
}
