// Pop-up menus opening their list window on a real server.

#include "Framework/Views/Test/ViewTestSupport.h"

#include "Framework/Application/Source/MouseEvent.h"
#include "Framework/Graphics/Source/GraphPort.h"
#include "Framework/Graphics/Source/GraphPortPrefs.h"
#include "Framework/Application/Source/ApplicationInit.h"
#include "Framework/Graphics/Test/MemoryGraphPort.h"
#include "Framework/Skin/Test/SkinTestEnvironment.h"
#include "Framework/Views/Source/PopUpMenu.h"
#include "Framework/Views/Source/ViewWindow.h"
#include "Framework/Views/Test/XWindows/XServerSupport.h"

#include <filesystem>
#include <string>

namespace
{
  // Shows a pop-up menu with three entries in a window on a made-up monitor of 600 by 400. The
  // tests open its list and pass mouse and key events straight to the root view of the list
  // window, so the real pointer plays no part.
  class TPopUpMenuWindowTest : public ::testing::Test
  {
  protected:
    void SetUp() override
    {
      ASSERT_NE(gXDisplay(), nullptr);
      const std::string Icons = TSkinTestEnvironment::sResources + "Skin/Icons/";
      std::filesystem::create_directories(Icons);
      GraphicsTest::gInitFreeImageForTests();
      // Small icons with a white cross on black, written before the start-up calls.
      for (const char* pName : { "KeyCommand_Linux", "KeyAlt_Linux", "KeyMeta_Linux",
        "KeyShift_Linux", "ArrowLeft", "ArrowRight", "ArrowDown", "Clear" })
      {
        ASSERT_TRUE(GraphicsTest::gWriteImageFile(Icons + pName + ".bmp", 9, 9, false,
          [](int x, int y) { return (x == 4 || y == 4) ? 0xffffffu : 0u; }));
      }
      // The graph port is given the address of this member, so it has to stay alive until TearDown
      // passes null.
      mLayout.mDesktopWorkArea = TRectT<int>(0, 0, 600, 400);
      mLayout.mMonitors.Append(TRectT<int>(0, 0, 600, 400));
      mLayout.mWorkAreas.Append(TRectT<int>(0, 0, 600, 400));
      mLayout.mResolutions.Append(96);
      TGraphPort::SSetMonitorLayout(&mLayout);
      ApplicationInit();
      ViewsInit();
      TSingleton<TGraphPortPrefs>::SInstance()->mUIScaleFactor =
        TGraphPortEnums::kScaleFactor100;
      // Selects the first entry, so that both a choice and an unchanged value can be told from it.
      mValue = 0;
      mpFrame = new TMainFrameView();
      mpOwner = new TViewWindow(nullptr, TWindow::kNormal);
      mpOwner->SetMainFrameView(mpFrame.Object());
      // At the origin, client and screen coordinates are the same, and the tests compare positions
      // directly.
      mpOwner->SetClientPositionAndSize(TPointT<int>(0, 0), TPointT<int>(600, 400));
      mpOwner->Show(false, true);
      mpMenu = new TPopUpMenu(&mValue);
      mpMenu->SetPosition(100, 50);
      mpFrame->AddSubview(mpMenu.Object());
      mpMenu->SetEntries(gTextList({ "Host", "Gate", "Latch" }), TList<TString>());
      gDrainXEvents();
    }

    void TearDown() override
    {
      // A test that stops between press and release would leave the mouse captured.
      TGuiEventTarget::EndMouseCapture(0, 0, 0);
      // The open list is a child window and closes before its owner.
      mpOwner->CloseChildWindows();
      mpOwner->SetMainFrameView(nullptr);
      mpOwner->Close();
      // The references are dropped before ViewsExit, so that no view outlives the view layer.
      mpOwner = nullptr;
      mpMenu = nullptr;
      mpFrame = nullptr;
      gDrainXEvents();
      ViewsExit();
      ApplicationExit();
      TGraphPort::SSetMonitorLayout(nullptr);
    }

    TGraphPort::TMonitorLayout mLayout;
    TObservableBaseType<int> mValue;
    TPtr<TMainFrameView> mpFrame;
    TPtr<TViewWindow> mpOwner;
    TPtr<TPopUpMenu> mpMenu;
  };
}

TEST_F(TPopUpMenuWindowTest, OpensBelowAndAReleaseChoosesAndCloses)
{
  mpMenu->Open();
  gDrainXEvents();
  ASSERT_TRUE(mpMenu->IsPopupOpen());
  TViewWindow* pPopup = mpMenu->PopupWindow();
  // The menu is at y 50 and 18 high, so the list starts at 68.
  EXPECT_EQ(pPopup->ClientPosition(), TPointT<int>(100, 68));
  EXPECT_EQ(pPopup->ClientSize(), TPointT<int>(58, 48));
  // The wheel over the closed control does nothing while the list is open.
  EXPECT_FALSE(mpMenu->OnMouseWheelDown(5, 5, 0));

  // The release closes the window whose views run it; only the window
  // holds them here.
  TMainFrameView* pRoot = pPopup->MainFrameView();
  // Three entries share a height of 48, so y 20 is in the second one, with index 1.
  pRoot->HandleMouseEvent(5, 20, TMouseEvent::kLeftButtonDown, kMouseFlagLeftButton);
  pRoot->HandleMouseEvent(5, 20, TMouseEvent::kLeftButtonUp, 0);
  gDrainXEvents();
  EXPECT_EQ(mValue.Value(), 1);
  EXPECT_FALSE(mpMenu->IsPopupOpen());
}

TEST_F(TPopUpMenuWindowTest, LowerHalfOpensUpwardAndEscapeKeepsTheValue)
{
  // 300 is in the lower half of the 400 high work area.
  mpMenu->SetPosition(100, 300);
  mpMenu->Open();
  gDrainXEvents();
  ASSERT_TRUE(mpMenu->IsPopupOpen());
  TViewWindow* pPopup = mpMenu->PopupWindow();
  // The list's bottom meets the menu's top: 300 - 48 = 252.
  EXPECT_EQ(pPopup->ClientPosition(), TPointT<int>(100, 252));
  TMainFrameView* pRoot = pPopup->MainFrameView();
  pRoot->HandleKeyboardEvent(TKeyboardKey(TKeyboardKey::kKeyEscape), 0, false);
  gDrainXEvents();
  // Escape closes the list without writing to the value.
  EXPECT_EQ(mValue.Value(), 0);
  EXPECT_FALSE(mpMenu->IsPopupOpen());
}
