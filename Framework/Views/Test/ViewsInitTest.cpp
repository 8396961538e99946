#include "Framework/Views/Source/ViewsInit.h"

#include "Framework/CoreTypes/Source/CoreTypesInit.h"
#include "Framework/CoreTypes/Source/GlobalStorage.h"
#include "Framework/CoreTypes/Source/Singleton.h"
#include "Framework/CoreTypes/Source/ThreadCommunicator.h"
#include "Framework/Document/Source/DocumentTranslator.h"
#include "Framework/Document/Source/DocumentTypesInit.h"
#include "Framework/Skin/Source/BaseViewsPrefs.h"
#include "Framework/Skin/Source/SkinColors.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

namespace
{
  // A throw-away HOME and XDG tree for the log, and the core and document
  // libraries for the whole run.
  class TViewsEnvironment : public ::testing::Environment
  {
  public:
    void SetUp() override
    {
      std::string Template = "/tmp/MorvexViewsTest-" + std::to_string(::getpid()) + "-XXXXXX";
      ASSERT_NE(::mkdtemp(Template.data()), nullptr);
      mRoot = Template;
      for (const char* pName : { "XDG_CONFIG_HOME", "XDG_CACHE_HOME", "XDG_DATA_HOME", "HOME" })
      {
        const std::string Folder = mRoot + "/" + pName;
        std::filesystem::create_directories(Folder);
        ::setenv(pName, Folder.c_str(), 1);
      }
      CoreTypesInit();
      DocumentTypesInit();
    }

    void TearDown() override
    {
      TThreadCommunicator::SThreadCommunicator()->ProcessCommandsForAllThreads();
      DocumentTypesExit();
      CoreTypesExit();
      std::error_code Ignored;
      std::filesystem::remove_all(mRoot, Ignored);
    }

  private:
    std::string mRoot;
  };

  ::testing::Environment* const spViewsEnvironment =
    ::testing::AddGlobalTestEnvironment(new TViewsEnvironment());
}

TEST(TViewsInitTest, StartUpMakesTheSingletonsOfEveryContextAndExitRemovesThem)
{
  ViewsInit();
  EXPECT_NE(TDocumentTranslator::SFind(TString("SkinColors")), nullptr);
  TBaseViewsPrefs* pPrefs = TSingleton<TBaseViewsPrefs>::SInstance();
  TSkinColors* pColors = TSingleton<TSkinColors>::SInstance();
  ASSERT_NE(pPrefs, nullptr);
  ASSERT_NE(pColors, nullptr);
  // No texture set beside this program.
  EXPECT_EQ(pColors->TextureSet().Value(), TString("None"));

  // A later context gets its own, without another start-up.
  const TGlobalStorage::TContextId Context = TGlobalStorage::SCreateNewContext();
  {
    const TGlobalStorage::TContextSwitch Switch(Context);
    EXPECT_NE(TSingleton<TBaseViewsPrefs>::SInstance(), nullptr);
    EXPECT_NE(TSingleton<TBaseViewsPrefs>::SInstance(), pPrefs);
    EXPECT_NE(TSingleton<TSkinColors>::SInstance(), nullptr);
    EXPECT_NE(TSingleton<TSkinColors>::SInstance(), pColors);
  }
  TGlobalStorage::SDestroyContext(Context);

  ViewsExit();
  EXPECT_EQ(TSingleton<TBaseViewsPrefs>::SInstance(), nullptr);
  EXPECT_EQ(TSingleton<TSkinColors>::SInstance(), nullptr);

  // A second start-up in the same process works the same way.
  ViewsInit();
  EXPECT_NE(TSingleton<TBaseViewsPrefs>::SInstance(), nullptr);
  EXPECT_NE(TSingleton<TSkinColors>::SInstance(), nullptr);
  ViewsExit();
}
