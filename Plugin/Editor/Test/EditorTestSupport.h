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
#include "Framework/Views/Source/ViewsInit.h"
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

  // An editor view test whose main frame lies in a window at the screen's
  // origin, with the test cursor as the pointer: events move the pointer
  // first, so that views that read or warp it see where it is.
  class TEditorPointerTest : public TEditorViewTest
  {
  protected:
    void SetUp() override
    {
      TEditorViewTest::SetUp();
      mpRoot->AttachToWindow(&mWindow);
    }

    void TearDown() override
    {
      TGuiEventTarget::EndMouseCapture(0, 0, 0);
      mpRoot->DetachFromWindow(nullptr);
      TEditorViewTest::TearDown();
    }

    TTestCursor* Cursor() const { return mpCursorScope->mpCursor; }
    TPointT<int> Pointer() const { return Cursor()->mPosition; }

    // The pointer moves there, then the event of the type happens.
    bool At(int X, int Y, int Type, int Flags)
    {
      Cursor()->mPosition = TPointT<int>(X, Y);
      mpRoot->UpdateMouseOver(X, Y, Flags);
      return mpRoot->HandleMouseEvent(X, Y, Type, Flags);
    }
    // A drag by Dy from wherever the pointer is now.
    void DragBy(int Dy, int Flags)
    {
      At(Pointer().X(), Pointer().Y() + Dy, 0, Flags);
    }
    // Press and release of the left (type 1) or right (type 2) button.
    void Click(int X, int Y, int PressType = 1)
    {
      const int Flags = PressType == 2 ? 0x40 : 0x20;
      At(X, Y, PressType, Flags);
      At(X, Y, PressType + 3, 0);
    }
    static TPointT<int> SCenter(const TView* pView)
    {
      const TRectT<int> Rect = pView->AbsoluteRect();
      return TPointT<int>(Rect.Left() + Rect.Width() / 2, Rect.Top() + Rect.Height() / 2);
    }

    TOriginWindow mWindow;
  };
}

