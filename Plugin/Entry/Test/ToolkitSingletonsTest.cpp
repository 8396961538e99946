// The instance factory of this program's own copy of the libraries, driven
// through its entry function like a host, so that each instance context's
// toolkit singletons can be looked at.

#include "Plugin/Entry/Source/PluginEntry.h"

#include "Framework/CoreTypes/Source/FileDialogs.h"
#include "Framework/CoreTypes/Source/GlobalStorage.h"
#include "Framework/CoreTypes/Source/Singleton.h"
#include "Framework/Document/Source/DocumentTranslator.h"
#include "Framework/FileBrowser/Source/OpenFileDialog.h"
#include "Framework/PluginShell/Source/VstPluginShell.h"
#include "Framework/PluginShell/Test/VstTestHost.h"
#include "Framework/Skin/Source/BaseViewsPrefs.h"
#include "Framework/Skin/Source/Skin.h"
#include "Framework/Skin/Source/SkinColors.h"
#include "Framework/Views/Source/TextField.h"
#include "Plugin/Editor/Source/MorvexPrefs.h"
#include "Plugin/Editor/Source/MorvexSkin.h"
#include "Plugin/Editor/Source/MorvexSkinColors.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace
{
  // The resource folder this program's copy looks for beside the program.
  void SMakeResourceFolder()
  {
    const std::filesystem::path Program = std::filesystem::read_symlink("/proc/self/exe");
    std::filesystem::create_directories(
      Program.parent_path() / (Program.filename().string() + ".res") / "Skin");
  }

  TGlobalStorage::TContextId SContextOf(const TVstTestHost& Host)
  {
    AVstSdk::AEffect* pEffect = Host.Effect();
    TVstPluginShell* pShell = (pEffect && pEffect->object)
      ? static_cast<TVstPluginShell*>(static_cast<AVstSdk::AudioEffect*>(pEffect->object))
      : nullptr;
    return pShell ? pShell->GlobalContextId() : TGlobalStorage::kUndefinedContextId;
  }

  struct TSingletons
  {
    TBaseViewsPrefs* mpPrefs;
    TSkinColors* mpColors;
    TSkin* mpSkin;
  };

  TSingletons SSingletonsOf(TGlobalStorage::TContextId Context)
  {
    const TGlobalStorage::TContextSwitch Switch(Context);
    return { TSingleton<TBaseViewsPrefs>::SInstance(), TSingleton<TSkinColors>::SInstance(),
      TSingleton<TSkin>::SInstance() };
  }
}

TEST(TToolkitSingletonsTest, EveryInstanceHasItsOwnAndNoneOutlivesTheLast)
{
  SMakeResourceFolder();
  {
    TVstTestHost First;
    ASSERT_TRUE(First.Instantiate(&gVstPluginMain)) << First.LastError();
    TVstTestHost Second;
    ASSERT_TRUE(Second.Instantiate(&gVstPluginMain)) << Second.LastError();
    EXPECT_EQ(gPluginFactoryInstanceCount(), 2);
    // The editor is embedded in the host's window: its fields edit in
    // windows of their own.
    EXPECT_TRUE(TTextField::SUsesEditWindows());

    const TGlobalStorage::TContextId Contexts[] = { SContextOf(First), SContextOf(Second) };
    ASSERT_NE(Contexts[0], Contexts[1]);
    TSingletons Found[2];
    for (int i = 0; i < 2; ++i)
    {
      Found[i] = SSingletonsOf(Contexts[i]);
      ASSERT_NE(Found[i].mpPrefs, nullptr) << i;
      ASSERT_NE(Found[i].mpColors, nullptr) << i;
      ASSERT_NE(Found[i].mpSkin, nullptr) << i;

      // The plug-in's preferences keep the switches of their own context.
      const TGlobalStorage::TContextSwitch Switch(Contexts[i]);
      ASSERT_NE(TMorvexPrefs::SMorvexPrefs(), nullptr);
      EXPECT_EQ(&TMorvexPrefs::SMorvexPrefs()->ShowToolTips(), &Found[i].mpPrefs->mShowTooltips);
      EXPECT_EQ(&TMorvexPrefs::SMorvexPrefs()->WarpCursorOnDrag(),
        &Found[i].mpPrefs->mWarpCursorOnDrag);
    }
    EXPECT_NE(Found[0].mpPrefs, Found[1].mpPrefs);
    EXPECT_NE(Found[0].mpColors, Found[1].mpColors);
    EXPECT_NE(Found[0].mpSkin, Found[1].mpSkin);
    EXPECT_NE(TDocumentTranslator::SFind(TString("SkinColors")), nullptr);

    // The toolkit's file dialogs are the system's choosers.
    EXPECT_FALSE(TOpenFileDialog::SPreferToolkitDialogs());
    EXPECT_EQ(gBrowseForDirectoryDialogFunc, &TOpenFileDialog::SBrowseForDirectory);
    EXPECT_EQ(gBrowseForFilenameToReadFunc, &TOpenFileDialog::SBrowseForFilenameToRead);
    EXPECT_EQ(gBrowseForMultipleFilenamesToReadFunc,
      &TOpenFileDialog::SBrowseForMultipleFilenamesToRead);
    EXPECT_EQ(gBrowseForFilenameToWriteFunc, &TOpenFileDialog::SBrowseForFilenameToWrite);

    // Each instance has the plug-in's own skin and colours.
    for (int i = 0; i < 2; ++i)
    {
      EXPECT_NE(dynamic_cast<TMorvexSkinColors*>(Found[i].mpColors), nullptr) << i;
      EXPECT_NE(dynamic_cast<TMorvexSkin*>(Found[i].mpSkin), nullptr) << i;
    }

    // A change in one instance stays there.
    Found[1].mpColors->Color(0).SetValue(TColor(1, 2, 3));
    EXPECT_EQ(Found[0].mpColors->Color(0).Value(), TColor(20, 22, 24));

    // The first may go first: the second keeps its own.
    EXPECT_EQ(First.Close(), 1);
    const TSingletons Remaining = SSingletonsOf(Contexts[1]);
    EXPECT_EQ(Remaining.mpPrefs, Found[1].mpPrefs);
    EXPECT_EQ(Remaining.mpColors, Found[1].mpColors);
    EXPECT_EQ(Remaining.mpSkin, Found[1].mpSkin);

    EXPECT_EQ(Second.Close(), 1);
    EXPECT_EQ(gPluginFactoryInstanceCount(), 0);
    EXPECT_EQ(gPluginEntryInstanceCount(), 0);
  }

  // Nothing is left to build singletons into later contexts.
  EXPECT_EQ(TGlobalStorage::SNumberOfInstanceConstructors(), 0);
  const TGlobalStorage::TContextId Later = TGlobalStorage::SCreateNewContext();
  const TSingletons None = SSingletonsOf(Later);
  EXPECT_EQ(None.mpPrefs, nullptr);
  EXPECT_EQ(None.mpColors, nullptr);
  EXPECT_EQ(None.mpSkin, nullptr);
  TGlobalStorage::SDestroyContext(Later);
}
