#pragma once

// What the editor's drawing tests share: the plug-in's skin colours and
// skin around each case, the fonts per suite, and memory surfaces at 4/4 and
// 8/4 (the skin tests' helpers).

#include "Framework/Skin/Test/SkinDrawingTestSupport.h"
#include "Plugin/Editor/Source/MorvexSkin.h"
#include "Plugin/Editor/Source/MorvexSkinColors.h"

namespace EditorTest
{
  using namespace SkinDrawingTest;

  inline const std::vector<TSurfaceKind>& SScales()
  {
    static const std::vector<TSurfaceKind> kKinds = {
      { TPixelFormat::kBgra32, 4, 4 }, { TPixelFormat::kBgra32, 8, 4 } };
    return kKinds;
  }

  class TEditorDrawingTest : public ::testing::Test
  {
  protected:
    static void SetUpTestSuite()
    {
      TFontEngine::SInit();
    }

    static void TearDownTestSuite()
    {
      TFontEngine::SExit();
    }

    void SetUp() override
    {
      TSkinTestEnvironment::SResetSkinColorResources();
      TSkinColors::SSetCreateHook(TMorvexSkinColors::SCreate);
      TSkin::SSetCreateHook(TMorvexSkin::SCreate);
      TSkinColors::SCreateSingleton();
      TSkin::SCreateSingleton();
      mpColors = TMorvexSkinColors::SInstance();
      mpSkin = TMorvexSkin::SInstance();
      ASSERT_NE(mpColors, nullptr);
      ASSERT_NE(mpSkin, nullptr);
    }

    void TearDown() override
    {
      TSkin::SDestroySingleton();
      TSingleton<TSkinColors>::SDestroy();
      TSkin::SSetCreateHook(nullptr);
      TSkinColors::SSetCreateHook(nullptr);
    }

    TColor Palette(int Index) const { return mpColors->PaletteColor(Index); }
    TColor Toolkit(const char* pKey) const { return mpColors->ToolkitColor(pKey); }

    TMorvexSkinColors* mpColors = nullptr;
    TMorvexSkin* mpSkin = nullptr;
  };
}
