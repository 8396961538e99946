#include "Framework/Application/Test/ApplicationTestEnvironment.h"

#include "Framework/Application/Source/ApplicationEventQueue.h"
#include "Framework/Application/Source/ApplicationInit.h"
#include "Framework/Application/Source/KeyboardTranslator.h"
#include "Framework/Application/Source/KeyboardX11.h"

#include "Framework/CoreTypes/Source/Directory.h"
#include "Framework/CoreTypes/Source/FolderLocations.h"
#include "Framework/CoreTypes/Test/PrivateTestHome.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

std::string TApplicationTestEnvironment::sRoot;
std::string TApplicationTestEnvironment::sResources;
std::vector<std::string> TApplicationTestEnvironment::sMessages;

namespace
{
  class TApplicationGlobalEnvironment : public ::testing::Environment
  {
  public:
    void SetUp() override
    {
      TApplicationTestEnvironment::sRoot = TPrivateTestHome::SMake("MorvexApplicationTest");
      ASSERT_FALSE(TApplicationTestEnvironment::sRoot.empty());

      // Tests without a server of their own (tools/xvfb-run-test sets the
      // depth) must not reach another test's Xvfb through the ":0.0"
      // default: they name a display no server has.
      if (!std::getenv("MORVEX_TEST_X_DEPTH"))
      {
        ::setenv("DISPLAY", ":65535", 1);
      }

      TPrivateTestHome::SStartTypes();

      // The process's own resource folder: the cursor cases write their
      // skin and the key binding cases their stylesheet into it.
      const std::string Resources =
        TPrivateTestHome::SMakeResources(TApplicationTestEnvironment::sRoot);
      std::filesystem::create_directories(Resources + "Skin/Cursors");
      TApplicationTestEnvironment::sResources = gUtf8(gApplicationResourceDir().Path());
      ASSERT_EQ(TApplicationTestEnvironment::sResources, Resources);

      TPrivateTestHome::SCaptureMessages(&TApplicationTestEnvironment::sMessages);

      // The platform's cursor and the steps of the graphics start-up, as the
      // plug-in's start-up installs them.
      gInstallApplicationStartUp();
    }

    void TearDown() override
    {
      TPrivateTestHome::SStopTypes();
      TPrivateTestHome::SRemove(TApplicationTestEnvironment::sRoot);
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
