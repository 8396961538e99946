#include "Framework/Application/Test/ApplicationTestEnvironment.h"

#include "Framework/Application/Source/ApplicationEventQueue.h"
#include "Framework/Application/Source/KeyboardTranslator.h"
#include "Framework/Application/Source/KeyboardX11.h"

#include "Framework/CoreTypes/Source/CoreTypesInit.h"
#include "Framework/CoreTypes/Source/SystemGlobals.h"
#include "Framework/CoreTypes/Source/ThreadCommunicator.h"
#include "Framework/Document/Source/DocumentTypesInit.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <unistd.h>

namespace fs = std::filesystem;

std::string TApplicationTestEnvironment::sRoot;
std::vector<std::string> TApplicationTestEnvironment::sMessages;

namespace
{
  // The folders are computed once per process, so the tree is set up before
  // any test runs.
  class TApplicationGlobalEnvironment : public ::testing::Environment
  {
  public:
    void SetUp() override
    {
      std::string Template = "/tmp/MorvexApplicationTest-" + std::to_string(::getpid()) +
        "-XXXXXX";
      ASSERT_NE(::mkdtemp(Template.data()), nullptr);
      TApplicationTestEnvironment::sRoot = Template;

      const std::string& Root = TApplicationTestEnvironment::sRoot;
      fs::create_directories(Root + "/home");
      fs::create_directories(Root + "/config");
      fs::create_directories(Root + "/tmp");
      ::setenv("HOME", (Root + "/home").c_str(), 1);
      ::setenv("XDG_CONFIG_HOME", (Root + "/config").c_str(), 1);
      ::setenv("TMPDIR", (Root + "/tmp").c_str(), 1);

      // Tests without a server of their own (tools/xvfb-run-test sets the
      // depth) must not reach another test's Xvfb through the ":0.0"
      // default: they name a display no server has.
      if (!std::getenv("MORVEX_TEST_X_DEPTH"))
      {
        ::setenv("DISPLAY", ":65535", 1);
      }

      CoreTypesInit();
      DocumentTypesInit();

      TSystemGlobals* pGlobals = TSystemGlobals::SSystemGlobals();
      pGlobals->mShowMessageFunc = SCaptureMessage;
      pGlobals->mShowMessageFuncContext = nullptr;
    }

    void TearDown() override
    {
      TThreadCommunicator::SThreadCommunicator()->ProcessCommandsForAllThreads();

      DocumentTypesExit();
      CoreTypesExit();

      std::error_code Ignored;
      fs::remove_all(TApplicationTestEnvironment::sRoot, Ignored);
    }

  private:
    static void SCaptureMessage(void* pContext, const TString& Message,
      TSystem::TMessageType Type)
    {
      TApplicationTestEnvironment::sMessages.push_back(Message.StdCString(TString::kUtf8));
    }
  };

  ::testing::Environment* const spApplicationGlobalEnvironment =
    ::testing::AddGlobalTestEnvironment(new TApplicationGlobalEnvironment());
}

std::string gUtf8(const TString& Text)
{
  return Text.StdCString(TString::kUtf8);
}

void gStartTestKeyboard()
{
  gCreateApplicationEventQueue();
  gX11InitKeyboardMappings();
  gCreateKeyboardTranslator();
}

void gStopTestKeyboard()
{
  gDestroyKeyboardTranslator();
  gDestroyApplicationEventQueue();
  gX11ExitKeyboard();
}
