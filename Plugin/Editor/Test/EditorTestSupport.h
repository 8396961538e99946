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

#include "Framework/Views/Source/MainFrameView.h"
#include "Framework/FileBrowser/Source/ViewsInit.h"
#include "Framework/Views/Test/ViewTestSupport.h"
#include "Plugin/Engine/Source/MorvexPluginInit.h"
#include "Plugin/Engine/Test/EngineRenderHarness.h"

#include <memory>

namespace EditorTest
{
  // The toolkit with the plug-in's skin, a document with its engine, a main
  // frame to send mouse events through and a test cursor, per case.
  class TEditorViewTest : public ::testing::Test
  {
  protected:
    static void SetUpTestSuite() { TFontEngine::SInit(); }
    static void TearDownTestSuite() { TFontEngine::SExit(); }

    void SetUp() override
    {
      TSkinTestEnvironment::SResetSkinColorResources();
      TSkinColors::SSetCreateHook(TMorvexSkinColors::SCreate);
      TSkin::SSetCreateHook(TMorvexSkin::SCreate);
      ViewsInit();
      PluginInit();
      mpCursorScope = std::make_unique<TTestCursorScope>();
      mpHarness = std::make_unique<TEngineRenderHarness>();
      mpRoot = new TMainFrameView();
      mpRoot->SetSize(1000, 700);
    }

    void TearDown() override
    {
      TGuiEventTarget::SCancelDrag();
      TGuiEventTarget::EndMouseCapture(0, 0, 0);
      mpRoot = nullptr;
      mpHarness.reset();
      mpCursorScope.reset();
      PluginExit();
      ViewsExit();
      TSkin::SSetCreateHook(nullptr);
      TSkinColors::SSetCreateHook(nullptr);
    }

    TMorvexDocument* Document() const { return mpHarness->Document(); }
    TMorvexSkinColors* Colors() const { return TMorvexSkinColors::SInstance(); }
    TMorvexSkin* Skin() const { return TMorvexSkin::SInstance(); }

    // A mouse event of the type (0 move or drag, 1/2/3 left/right/middle
    // press, 4/5/6 releases, 7/8/9 double clicks, 10/11 wheel) through the
    // main frame.
    bool Mouse(int X, int Y, int Type, int Flags)
    {
      return mpRoot->HandleMouseEvent(X, Y, Type, Flags);
    }

    // The view's whole tree drawn on a fresh surface of the root's size.
    TPtr<TMemorySurface> DrawRoot(const TSurfaceKind& Kind)
    {
      TPtr<TMemorySurface> pSurface = SNewSurface(Kind, mpRoot->Size());
      mpRoot->DrawTree(pSurface);
      return pSurface;
    }

    std::unique_ptr<TTestCursorScope> mpCursorScope;
    std::unique_ptr<TEngineRenderHarness> mpHarness;
    TPtr<TMainFrameView> mpRoot;
  };
}
