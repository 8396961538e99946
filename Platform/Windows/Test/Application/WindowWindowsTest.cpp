/*
 * Checks the Win32 side of TWindow on real windows: class names, styles, translucency, geometry,
 * the modal loop, closing and focus. Most tests set the application handle first and then make
 * windows, because the handle decides which window counts as the main one. The modal tests fill
 * sModalProbe and start a timer before they call RunModal, since that call returns only once the
 * loop has ended. The timer callback runs inside the loop, notes the owner's state and asks the
 * dialog to close, and the test reads the result afterwards.
 */
#include "Platform/Windows/Test/Application/WindowWindowsTestSupport.h"

#include <stdexcept>

namespace
{
  // A dummy application handle: the windows made afterwards are not the
  // main window.
  HWND SNotOurWindow()
  {
    return reinterpret_cast<HWND>(static_cast<uintptr_t>(0x7FFF0000));
  }

  // Throws on the modal loop's first frame.
  class TThrowingFrameListener : public TApplicationEventListener
  {
  public:
    int HandledEventTypes() const override { return TApplicationEvent::kGenericEvent; }
    bool HandleEvent(TApplicationEvent* pEvent) override
    {
      // The event mask lets in generic events of other kinds too, so the frame event is picked out
      // by its dynamic type; the rest pass with true.
      if (dynamic_cast<TBeginOfNewFrameEvent*>(pEvent))
      {
        throw std::runtime_error("broken frame");
      }
      return true;
    }
  };

  // Carries handles from a test to the timer callback and the finding back. It sits at file scope
  // because a TIMERPROC has no parameter for user data.
  struct TModalProbe
  {
    HWND mOwner = nullptr;
    HWND mDialog = nullptr;
    // Stays -1 if the callback never ran or had no owner to look at, so 0 (disabled) and 1
    // (enabled) also prove that the probe took place.
    int mOwnerEnabledDuringLoop = -1;
  };
  TModalProbe sModalProbe;

  // Called by message dispatch while RunModal is looping, which is the only time the owner's
  // temporary state can be seen.
  void CALLBACK SProbeAndClose(HWND, UINT, UINT_PTR Timer, DWORD)
  {
    // A timer without a window is known only by the id Windows passes in. Killing it first makes
    // it fire once instead of every 50 ms.
    KillTimer(nullptr, Timer);
    if (sModalProbe.mOwner)
    {
      sModalProbe.mOwnerEnabledDuringLoop = IsWindowEnabled(sModalProbe.mOwner) ? 1 : 0;
    }
    // Posted, not sent: the callback returns first, and the loop then handles the close like one
    // chosen from the system menu.
    PostMessageW(sModalProbe.mDialog, WM_SYSCOMMAND, SC_CLOSE, 0);
  }
}

TEST_F(TWin32WindowTest, ClassesAreRegisteredOnceForAllWindows)
{
  TRecordingWindow* pFirst = MakeWindow(nullptr, TWindow::kEmbedded);
  TRecordingWindow* pSecond = MakeWindow(nullptr, TWindow::kPopup);
  ASSERT_TRUE(pFirst->IsOpen());
  ASSERT_TRUE(pSecond->IsOpen());

  wchar_t Name[64] = { 0 };
  GetClassNameW(SHandle(pFirst), Name, 64);
  EXPECT_STREQ(Name, L"Morvex2");
  GetClassNameW(SHandle(pSecond), Name, 64);
  EXPECT_STREQ(Name, L"Morvex2_Lists");
  // GCL_STYLE reads the style of the class, not of the window. CS_DBLCLKS is needed for Windows to
  // send double-click messages at all.
  EXPECT_EQ(GetClassLongW(SHandle(pFirst), GCL_STYLE), (DWORD)(CS_BYTEALIGNCLIENT | CS_DBLCLKS));

  // Once registered, a second registration (another instance) is no error.
  EXPECT_NO_THROW(TWindowImpl::SRegisterWindowClass());
}

TEST_F(TWin32WindowTest, StylesFollowTheKindTable)
{
  TSystem::SetApplicationHandle(SNotOurWindow());
  struct TCase
  {
    int mType;
    DWORD mStyle;
    DWORD mExStyle;
  };
  const TCase Cases[] =
  {
    { TWindow::kModalDialog, WS_CLIPCHILDREN | WS_SYSMENU | WS_POPUP, WS_EX_TOOLWINDOW },
    { TWindow::kEmbedded, WS_POPUP, 0 },
    { TWindow::kPopup, WS_POPUP, WS_EX_TOOLWINDOW },
    { TWindow::kToolTip, WS_POPUP, WS_EX_TOOLWINDOW },
  };
  for (const TCase& rCase : Cases)
  {
    TRecordingWindow* pWindow = MakeWindow(nullptr, rCase.mType);
    const DWORD Style = (DWORD)GetWindowLongW(SHandle(pWindow), GWL_STYLE);
    const DWORD ExStyle = (DWORD)GetWindowLongW(SHandle(pWindow), GWL_EXSTYLE);
    // Only these bits are compared, because Windows adds others by itself, such as WS_CLIPSIBLINGS
    // on top-level windows. WS_VISIBLE is included, so the table also demands that a new window
    // starts hidden.
    const DWORD StyleMask = WS_POPUP | WS_CHILD | WS_CAPTION | WS_THICKFRAME | WS_SYSMENU |
      WS_CLIPCHILDREN | WS_MINIMIZEBOX | WS_MAXIMIZEBOX | WS_VISIBLE;
    EXPECT_EQ(Style & StyleMask, rCase.mStyle) << "kind " << rCase.mType;
    EXPECT_EQ(ExStyle & (WS_EX_TOOLWINDOW | WS_EX_APPWINDOW), rCase.mExStyle)
      << "kind " << rCase.mType;
  }

  // A resizable decorated dialog gets a caption, a sizing frame and the
  // maximise box.
  TRecordingWindow* pDialog = MakeWindow(nullptr, TWindow::kDialog);
  pDialog->SetUsesSystemDecorations(true);
  pDialog->SetResizable(true);
  const DWORD Style = (DWORD)GetWindowLongW(SHandle(pDialog), GWL_STYLE);
  // WS_POPUP is in the mask but not in the expected value, so the decorated dialog must have lost
  // it. WS_CAPTION consists of two bits, which is why the test is for equality and not just for
  // non-zero.
  EXPECT_EQ(Style & (WS_CAPTION | WS_THICKFRAME | WS_MAXIMIZEBOX | WS_POPUP),
    (DWORD)(WS_CAPTION | WS_THICKFRAME | WS_MAXIMIZEBOX));
}

TEST_F(TWin32WindowTest, MenusAndToolTipsAreTranslucentWithVisualEffects)
{
  TSystem::SetApplicationHandle(SNotOurWindow());
  struct TCase
  {
    int mType;
    int mAlpha;
  };
  // Alpha runs from 0 to 255, so 249 is about 98 % opaque and 229 about 90 %.
  const TCase Cases[] = { { TWindow::kPopup, 249 }, { TWindow::kToolTip, 229 } };
  for (const TCase& rCase : Cases)
  {
    TRecordingWindow* pWindow = MakeWindow(nullptr, rCase.mType);
    BYTE Alpha = 0;
    DWORD Flags = 0;
    // This call fails for a window without layered attributes, so the assertion already proves the
    // layering before the alpha is compared.
    ASSERT_TRUE(GetLayeredWindowAttributes(SHandle(pWindow), nullptr, &Alpha, &Flags))
      << "kind " << rCase.mType;
    EXPECT_EQ((int)Alpha, rCase.mAlpha);
    EXPECT_TRUE(Flags & LWA_ALPHA);
  }

  // Without visual effects they stay opaque.
  SPrefs()->mVisualEffects = false;
  // New windows are made for this pass; those of the first pass were created under the old
  // preference and are not looked at again.
  for (const TCase& rCase : Cases)
  {
    TRecordingWindow* pWindow = MakeWindow(nullptr, rCase.mType);
    EXPECT_FALSE(GetWindowLongW(SHandle(pWindow), GWL_EXSTYLE) & WS_EX_LAYERED)
      << "kind " << rCase.mType;
  }
}

TEST_F(TWin32WindowTest, HiddenWindowsKeepTheirGeometryAndStayHidden)
{
  TSystem::SetApplicationHandle(SNotOurWindow());
  TRecordingWindow* pWindow = MakeWindow(nullptr, TWindow::kModalDialog);
  // The three calls overlap on purpose: the new size must leave the position alone, and the new
  // position must keep 211 x 99.
  pWindow->SetClientPositionAndSize(TPointT<int>(30, 40), TPointT<int>(123, 77));
  pWindow->SetClientSize(TPointT<int>(211, 99));
  pWindow->SetClientPosition(TPointT<int>(50, 60));
  EXPECT_EQ(pWindow->ClientSize(), TPointT<int>(211, 99));
  EXPECT_EQ(pWindow->ClientPosition(), TPointT<int>(50, 60));
  EXPECT_FALSE(IsWindowVisible(SHandle(pWindow)));
  EXPECT_FALSE(pWindow->IsVisible());

  // A client rectangle starts at 0, 0, so right and bottom are the width and height. At the
  // fixture's 100 % scale they equal the view units.
  RECT Client = { 0, 0, 0, 0 };
  GetClientRect(SHandle(pWindow), &Client);
  EXPECT_EQ(Client.right, 211);
  EXPECT_EQ(Client.bottom, 99);
}

TEST_F(TWin32WindowTest, OddPixelSizesRoundDownInViewUnitsAt200Percent)
{
  TSystem::SetApplicationHandle(SNotOurWindow());
  SPrefs()->mUIScaleFactor = TGraphPort::kScaleFactor200;
  TRecordingWindow* pWindow = MakeWindow(nullptr, TWindow::kEmbedded);
  // An assertion, because the figures below hold only at two pixels per view unit.
  ASSERT_EQ(pWindow->ScaleFactor().Numerator(), 8);
  pWindow->SetClientPositionAndSize(TPointT<int>(10, 10), TPointT<int>(50, 40));
  pWindow->Show(false, false);
  ASSERT_TRUE(pWindow->IsVisible());
  EXPECT_EQ(pWindow->ClientSize(), TPointT<int>(50, 40));
  EXPECT_EQ(pWindow->RequiredBackBufferSize(), TPointT<int>(100, 80));

  // SetWindowPos takes pixels, and this kind has no frame, so the client area is 101 x 81. Halved,
  // that is 50.5 x 40.5, reported as 50 x 40; 103 x 85 further down gives 51 x 42.
  SetWindowPos(SHandle(pWindow), nullptr, 0, 0, 101, 81,
    SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  EXPECT_EQ(pWindow->ClientSize(), TPointT<int>(50, 40));
  SetWindowPos(SHandle(pWindow), nullptr, 0, 0, 103, 85,
    SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  EXPECT_EQ(pWindow->ClientSize(), TPointT<int>(51, 42));
}

TEST_F(TWin32WindowTest, AWindowTallerThanTheWorkAreaIsPlacedAtItsTop)
{
  TSystem::SetApplicationHandle(SNotOurWindow());
  MONITORINFO Info;
  ZeroMemory(&Info, sizeof(Info));
  // GetMonitorInfoW fails unless the size is filled in beforehand.
  Info.cbSize = sizeof(Info);
  ASSERT_TRUE(GetMonitorInfoW(MonitorFromWindow(nullptr, MONITOR_DEFAULTTONEAREST), &Info));
  const RECT Work = Info.rcWork;
  // Ten percent more than the work area. For an area 1040 high this is 1144, and the three-quarter
  // rule used below would give (780 - 858) / 2 = -39, above the top edge; the window has to stop
  // at the edge instead.
  const int Height = (Work.bottom - Work.top) * 11 / 10;
  const int Width = 200;

  TRecordingWindow* pWindow = MakeWindow(nullptr, TWindow::kModalDialog);
  pWindow->SetClientSize(TPointT<int>(Width, Height));
  pWindow->CenterOnScreen();
  // An undecorated pop-up has no frame: the client origin is the window's.
  EXPECT_EQ(pWindow->ClientPosition().Y(), (int)Work.top);
  EXPECT_EQ(pWindow->ClientPosition().X(),
    (int)Work.left + ((int)(Work.right - Work.left) - Width) / 2);

  // Shorter ones sit above the centre: both heights count three quarters.
  pWindow->SetClientSize(TPointT<int>(Width, 100));
  pWindow->CenterOnScreen();
  const int AreaHeight = Work.bottom - Work.top;
  // With an area 1040 high: (780 - 75) / 2 = 352 below the top, where true centring would give
  // 470. The divisions are whole-number ones, so their order matters for the expected value.
  EXPECT_EQ(pWindow->ClientPosition().Y(), (int)Work.top + (AreaHeight * 3 / 4 - 100 * 3 / 4) / 2);
  EXPECT_FALSE(IsWindowVisible(SHandle(pWindow)));
}

TEST_F(TWin32WindowTest, ModalTimerIntervalFollowsTheFrameRate)
{
  SPrefs()->mMaxFrameRate = 60;
  // The interval is 1000 ms divided by the rate and rounded down: 1000 / 60 gives 16, and 1000 /
  // 25 gives 40.
  EXPECT_EQ(gModalLoopTimerInterval(), 16u);
  SPrefs()->mMaxFrameRate = 25;
  EXPECT_EQ(gModalLoopTimerInterval(), 40u);
}

// Uses no fixture, so ApplicationInit is not run for it. The assertion makes sure that no
// preferences are left over from an earlier test, as the 50 ms apply only without them.
TEST(TWin32WindowWithoutGraphicsTest, ModalTimerIntervalIs50MsWithoutPreferences)
{
  ASSERT_EQ(TSingleton<TGraphPortPrefs>::SInstance(), nullptr);
  EXPECT_EQ(gModalLoopTimerInterval(), 50u);
}

TEST_F(TWin32WindowTest, ADialogOfTheEditorLeavesTheEditorEnabled)
{
  TRecordingWindow* pEditor = MakeWindow(nullptr, TWindow::kEmbedded);
  pEditor->SetClientPositionAndSize(TPointT<int>(10, 10), TPointT<int>(200, 100));
  pEditor->Show(false, true);
  // The editor must exist before its handle can be set as the application's. The dialog made next
  // has that very window as its owner.
  TSystem::SetApplicationHandle(SHandle(pEditor));

  TRecordingWindow* pDialog = MakeWindow(pEditor, TWindow::kModalDialog);
  pDialog->SetClientPositionAndSize(TPointT<int>(20, 20), TPointT<int>(100, 50));
  ASSERT_EQ(GetWindow(SHandle(pDialog), GW_OWNER), SHandle(pEditor));
  pDialog->Show(false, true);

  sModalProbe = TModalProbe();
  sModalProbe.mOwner = SHandle(pEditor);
  sModalProbe.mDialog = SHandle(pDialog);
  // Started before RunModal, which blocks. Without a window the timer belongs to this thread, and
  // the modal loop's dispatch calls the callback.
  SetTimer(nullptr, 0, 50, &SProbeAndClose);
  pDialog->RunModal();
  EXPECT_EQ(sModalProbe.mOwnerEnabledDuringLoop, 1);
  EXPECT_FALSE(pDialog->IsOpen());
  EXPECT_TRUE(IsWindowEnabled(SHandle(pEditor)));
}

TEST_F(TWin32WindowTest, AForeignOwnerIsDisabledDuringTheLoopAndEnabledAfter)
{
  TSystem::SetApplicationHandle(SNotOurWindow());
  TForeignWindow Host;
  ASSERT_NE(Host.mHandle, nullptr);
  TRecordingWindow* pDialog = MakeWindow(nullptr, TWindow::kModalDialog);
  // Despite its name, GWL_HWNDPARENT sets the owner of a top-level window. That gives the dialog
  // an owner which is no TWindow, as a host's window would be.
  SetWindowLongW(SHandle(pDialog), GWL_HWNDPARENT, (LONG)(uintptr_t)Host.mHandle);
  ASSERT_EQ(GetWindow(SHandle(pDialog), GW_OWNER), Host.mHandle);
  pDialog->SetClientPositionAndSize(TPointT<int>(20, 20), TPointT<int>(100, 50));
  pDialog->Show(false, true);

  sModalProbe = TModalProbe();
  sModalProbe.mOwner = Host.mHandle;
  sModalProbe.mDialog = SHandle(pDialog);
  SetTimer(nullptr, 0, 50, &SProbeAndClose);
  pDialog->RunModal();
  EXPECT_EQ(sModalProbe.mOwnerEnabledDuringLoop, 0);
  EXPECT_TRUE(IsWindowEnabled(Host.mHandle));
}

TEST_F(TWin32WindowTest, AForeignOwnerIsEnabledAgainAfterAnException)
{
  TSystem::SetApplicationHandle(SNotOurWindow());
  TForeignWindow Host;
  TRecordingWindow* pDialog = MakeWindow(nullptr, TWindow::kModalDialog);
  SetWindowLongW(SHandle(pDialog), GWL_HWNDPARENT, (LONG)(uintptr_t)Host.mHandle);
  pDialog->SetClientPositionAndSize(TPointT<int>(20, 20), TPointT<int>(100, 50));
  pDialog->Show(false, true);

  // Created after Show and right before the loop, so that the exception comes out of RunModal. No
  // timer is needed here, since the exception ends the loop.
  TPtr<TThrowingFrameListener> pListener(new TThrowingFrameListener());
  EXPECT_THROW(pDialog->RunModal(), std::runtime_error);
  pListener = nullptr;
  EXPECT_TRUE(IsWindowEnabled(Host.mHandle));
  EXPECT_FALSE(pDialog->IsRunningModal());
}

TEST_F(TWin32WindowTest, AQuitRequestEndsTheModalLoopAndStaysQueued)
{
  TSystem::SetApplicationHandle(SNotOurWindow());
  TRecordingWindow* pDialog = MakeWindow(nullptr, TWindow::kModalDialog);
  pDialog->SetClientPositionAndSize(TPointT<int>(20, 20), TPointT<int>(100, 50));
  pDialog->Show(false, true);

  // The quit request is pending before the loop starts, so RunModal has to notice it and return
  // without closing the dialog.
  PostQuitMessage(7);
  pDialog->RunModal();
  EXPECT_TRUE(pDialog->IsOpen());
  EXPECT_FALSE(pDialog->IsRunningModal());
  MSG Message;
  // Taking the message out is also a clean-up: left in the queue, it would be posted again by
  // SPump during the tear-down.
  ASSERT_TRUE(PeekMessageW(&Message, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE));
  EXPECT_EQ(Message.wParam, 7u);
}

TEST_F(TWin32WindowTest, ClosingRemovesTheHandleAndDeletesTheWindowWithTheNextCommands)
{
  TSystem::SetApplicationHandle(SNotOurWindow());
  // Not made with MakeWindow, because the reference kept in mWindows would hold the object alive
  // past the last check.
  TPtr<TRecordingWindow> pWindow(new TRecordingWindow(nullptr, TWindow::kModalDialog));
  const TNativeWindowHandle Handle = pWindow->PlatformWindowHandle();
  ASSERT_NE(TWindowImpl::SFromHandle(Handle), nullptr);
  const TWeakPtr<TWindow> pWeak(pWindow.Object());

  pWindow->Close();
  EXPECT_EQ(TWindowImpl::SFromHandle(Handle), nullptr);
  EXPECT_FALSE(IsWindow(reinterpret_cast<HWND>(static_cast<uintptr_t>(Handle))));
  // The test's own reference is gone now, yet the object must live on until the pending commands
  // have run.
  pWindow = nullptr;
  EXPECT_NE(pWeak.Object(), nullptr);
  SProcessCommands();
  EXPECT_EQ(pWeak.Object(), nullptr);
}

TEST_F(TWin32WindowTest, ClosingADialogGivesTheFocusBackToItsParent)
{
  TRecordingWindow* pEditor = MakeWindow(nullptr, TWindow::kEmbedded);
  pEditor->SetClientPositionAndSize(TPointT<int>(10, 10), TPointT<int>(200, 100));
  pEditor->Show(false, true);
  TSystem::SetApplicationHandle(SHandle(pEditor));
  TRecordingWindow* pDialog = MakeWindow(pEditor, TWindow::kModalDialog);
  pDialog->SetClientPositionAndSize(TPointT<int>(20, 20), TPointT<int>(100, 50));
  pDialog->Show(false, true);
  // Without this the last focus check could pass although the dialog had never taken the focus
  // from the editor.
  ASSERT_EQ(GetFocus(), SHandle(pDialog));

  pDialog->Close();
  EXPECT_EQ(GetFocus(), SHandle(pEditor));
  EXPECT_TRUE(pEditor->ChildWindows().IsEmpty());
}
