#include "Framework/Views/Source/ViewsInit.h"

#include "Framework/CoreTypes/Source/GlobalStorage.h"
#include "Framework/CoreTypes/Source/Singleton.h"
#include "Framework/Document/Source/DocumentTranslator.h"
#include "Framework/Skin/Source/BaseViewsPrefs.h"
#include "Framework/Skin/Source/Skin.h"
#include "Framework/Skin/Source/SkinColors.h"
#include "Framework/Skin/Test/SkinTestEnvironment.h"

#include <gtest/gtest.h>

TEST(TViewsInitTest, StartUpMakesTheSingletonsOfEveryContextAndExitRemovesThem)
{
  ViewsInit();
  EXPECT_NE(TDocumentTranslator::SFind(TString("SkinColors")), nullptr);
  TBaseViewsPrefs* pPrefs = TSingleton<TBaseViewsPrefs>::SInstance();
  TSkinColors* pColors = TSingleton<TSkinColors>::SInstance();
  TSkin* pSkin = TSingleton<TSkin>::SInstance();
  ASSERT_NE(pPrefs, nullptr);
  ASSERT_NE(pColors, nullptr);
  ASSERT_NE(pSkin, nullptr);
  // No texture set in this program's resource folder.
  EXPECT_EQ(pColors->TextureSet().Value(), TString("None"));

  // A later context gets its own, without another start-up.
  const TGlobalStorage::TContextId Context = TGlobalStorage::SCreateNewContext();
  {
    const TGlobalStorage::TContextSwitch Switch(Context);
    EXPECT_NE(TSingleton<TBaseViewsPrefs>::SInstance(), nullptr);
    EXPECT_NE(TSingleton<TBaseViewsPrefs>::SInstance(), pPrefs);
    EXPECT_NE(TSingleton<TSkinColors>::SInstance(), nullptr);
    EXPECT_NE(TSingleton<TSkinColors>::SInstance(), pColors);
    EXPECT_NE(TSingleton<TSkin>::SInstance(), nullptr);
    EXPECT_NE(TSingleton<TSkin>::SInstance(), pSkin);
  }
  TGlobalStorage::SDestroyContext(Context);

  ViewsExit();
  EXPECT_EQ(TSingleton<TBaseViewsPrefs>::SInstance(), nullptr);
  EXPECT_EQ(TSingleton<TSkinColors>::SInstance(), nullptr);
  EXPECT_EQ(TSingleton<TSkin>::SInstance(), nullptr);

  // A second start-up in the same process works the same way.
  ViewsInit();
  EXPECT_NE(TSingleton<TBaseViewsPrefs>::SInstance(), nullptr);
  EXPECT_NE(TSingleton<TSkinColors>::SInstance(), nullptr);
  EXPECT_NE(TSingleton<TSkin>::SInstance(), nullptr);
  ViewsExit();
}
