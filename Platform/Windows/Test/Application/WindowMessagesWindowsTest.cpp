/*
 * Sends window messages to real toolkit windows and checks what the window procedure makes of
 * them: mouse, wheel and character events, activation, focus, visibility, painting and language
 * changes. SendMessageW returns after the procedure has run, so results can be read right away
 * from a recording window or a listener. Each test sets the application handle, either to a value
 * that is none of its windows or to the window that is to act as the main one. Some tests skip
 * themselves when the pointer, the foreground window, the back buffer or the graph port cannot be
 * set up.
 */
#include "Platform/Windows/Test/Application/WindowWindowsTestSupport.h"

#include <algorithm>

namespace
{
  // A value for the application handle that matches none of the test windows, so that none of them
  // is taken for the main window.
  HWND SNotOurWindow()
  {
    return reinterpret_cast<HWND>(static_cast<uintptr_t>(0x7FFF0000));
  }

  LPARAM SPoint(int X, int Y)
  {
    // The casts keep negative coordinates intact in 16 bits: -40 is stored as 0xFFD8, and a
    // receiver that reads the word as signed gets -40 again.
    return MAKELPARAM((WORD)(short)X, (WORD)(short)Y);
  }

  int SCount(const std::vector<int>& Types, int Type)
  {
    return (int)std::count(Types.begin(), Types.end(), Type);
  }

  // Counts both directions apart, so that a test can tell no change at all from a deactivation
  // followed by an activation.
  class TActivationListener : public TApplicationEventListener
  {
  public:
    int HandledEventTypes() const override { return TApplicationEvent::kGenericEvent; }
    bool HandleEvent(TApplicationEvent* pEvent) override
    {
      if (dynamic_cast<TAppActivatedEvent*>(pEvent))
      {
        ++mActivated;
      }
      else if (dynamic_cast<TAppDeactivatedEvent*>(pEvent))
      {
        ++mDeactivated;
      }
      return true;
    }

    int mActivated = 0;
    int mDeactivated = 0;
  };

  class TLanguageListener : public TApplicationEventListener
  {
  public:
    int HandledEventTypes() const override { return TApplicationEvent::kGenericEvent; }
    bool HandleEvent(TApplicationEvent* pEvent) override
    {
      if (dynamic_cast<TKeyboardLanguageChangedEvent*>(pEvent))
      {
        ++mChanges;
      }
      return true;
    }

    int mChanges = 0;
  };

  // Lets go of the last reference to a window when the application is
  // deactivated, as a handler that closes and forgets a window does.
  class TReleasingListener : public TApplicationEventListener
  {
  public:
    int HandledEventTypes() const override { return TApplicationEvent::kGenericEvent; }
    bool HandleEvent(TApplicationEvent* pEvent) override
    {
      // The check of mpWindow lets this act once; a later deactivation finds it null and leaves
      // the recorded result alone.
      if (dynamic_cast<TAppDeactivatedEvent*>(pEvent) && mpWindow)
      {
        mpWindow = nullptr;
        // Asked while the window is still inside its own message: the weak pointer finds the
        // window only if something besides mpWindow holds it.
        mAliveAfterRelease = mpWeakWindow.Object() != nullptr;
      }
      return true;
    }

    TPtr<TWindow> mpWindow;
    TWeakPtr<TWindow> mpWeakWindow;
    bool mAliveAfterRelease = false;
  };

  // Vetoes nothing: it throws.
  class TThrowingCloseWindow : public TRecordingWindow
  {
  public:
    TThrowingCloseWindow() : TRecordingWindow(nullptr, TWindow::kModalDialog) { }
    // Throws from inside message handling, where the close command asks the window for permission.
    bool OnCloseRequest(bool) override { throw TReadableException(TString("no close")); }
  };
}

// A shown window at (100, 100), 200 x 120 view units.
class TWin32MessageTest : public TWin32WindowTest
{
protected:
  TRecordingWindow* MakeShownWindow(int Type = TWindow::kEmbedded)
  {
    TRecordingWindow* pWindow = MakeWindow(nullptr, Type);
    pWindow->SetClientPositionAndSize(TPointT<int>(100, 100), TPointT<int>(200, 120));
    pWindow->Show(false, true);
    return pWindow;
  }
};

TEST_F(TWin32MessageTest, ARightPressInsideAndReleaseOutsideReachesTheWindow)
{
  TSystem::SetApplicationHandle(SNotOurWindow());
  TRecordingWindow* pWindow = MakeShownWindow();
  const HWND Window = SHandle(pWindow);
  SendMessageW(Window, WM_RBUTTONDOWN, MK_RBUTTON, SPoint(10, 10));
  // The press takes the capture, which is how a release outside the window can reach it at all.
  EXPECT_EQ(GetCapture(), Window);
  // The point lies left of and below the 200 x 120 client area. The release must still be
  // reported, and it gives the capture back.
  SendMessageW(Window, WM_RBUTTONUP, 0, SPoint(-40, 300));
  EXPECT_EQ(GetCapture(), nullptr);
  ASSERT_EQ(pWindow->mMouseTypes.size(), 2u);
  EXPECT_EQ(pWindow->mMouseTypes[0], TMouseEvent::kRightButtonDown);
  EXPECT_EQ(pWindow->mMouseTypes[1], TMouseEvent::kRightButtonUp);
}

TEST_F(TWin32MessageTest, AReleaseWhileAForeignWindowHoldsTheCaptureGivesNothing)
{
  TSystem::SetApplicationHandle(SNotOurWindow());
  TRecordingWindow* pWindow = MakeShownWindow();
  TForeignWindow Foreign;
  SetCapture(Foreign.mHandle);
  // A release with no press before it in this window, while another window has the capture: it
  // gives no event and leaves that capture where it is.
  SendMessageW(SHandle(pWindow), WM_LBUTTONUP, 0, SPoint(10, 10));
  EXPECT_TRUE(pWindow->mMouseTypes.empty());
  EXPECT_EQ(GetCapture(), Foreign.mHandle);
  // The test took the capture itself, so it lets it go before the foreign window disappears.
  ReleaseCapture();
}

TEST_F(TWin32MessageTest, WheelDeltasGiveAcceleratedEvents)
{
  TSystem::SetApplicationHandle(SNotOurWindow());
  TRecordingWindow* pWindow = MakeShownWindow();
  const HWND Window = SHandle(pWindow);
  // Wheel messages carry screen coordinates. (150, 150) lies inside the window shown at (100,
  // 100), and the pointer is put at the same place.
  SetCursorPos(150, 150);
  struct TCase
  {
    bool mAcceleration;
    UINT mMessage;
    int mDelta;
    int mType;
    int mCount;
  };
  // One wheel step is 120. With acceleration 360 gives 360 / 120 = 3 events, without it a single
  // one. Half a step, -60, still gives one event, and the sign picks the direction.
  const TCase Cases[] =
  {
    { true, WM_MOUSEWHEEL, 360, TMouseEvent::kWheelUp, 3 },
    { false, WM_MOUSEWHEEL, 360, TMouseEvent::kWheelUp, 1 },
    { true, WM_MOUSEWHEEL, -60, TMouseEvent::kWheelDown, 1 },
    { true, WM_MOUSEHWHEEL, 240, TMouseEvent::kWheelRight, 2 },
    { true, WM_MOUSEHWHEEL, -120, TMouseEvent::kWheelLeft, 1 },
  };
  for (const TCase& rCase : Cases)
  {
    SPrefs()->mApplyMouseWheelAcceleration = rCase.mAcceleration;
    pWindow->mMouseTypes.clear();
    SendMessageW(Window, rCase.mMessage, MAKEWPARAM(0, (WORD)(short)rCase.mDelta),
      SPoint(150, 150));
    // Total and count per type are both compared, so an extra event of another type would show.
    EXPECT_EQ((int)pWindow->mMouseTypes.size(), rCase.mCount) << "delta " << rCase.mDelta;
    EXPECT_EQ(SCount(pWindow->mMouseTypes, rCase.mType), rCase.mCount)
      << "delta " << rCase.mDelta;
  }
}

TEST_F(TWin32MessageTest, AWheelOverAToolkitChildWindowReachesTheChild)
{
  TSystem::SetApplicationHandle(SNotOurWindow());
  TRecordingWindow* pOuter = MakeShownWindow();
  TRecordingWindow* pInner = MakeWindow(nullptr, TWindow::kEmbedded);
  pInner->SetClientSize(TPointT<int>(80, 60));
  ASSERT_TRUE(pInner->Impl()->Reparent(pOuter->PlatformWindowHandle(), false));
  pInner->Impl()->SetKeyboardFocusHandle(pOuter->PlatformWindowHandle());
  pInner->Show(false, false);
  // Makes sure that the inner window is now a native child; otherwise the wheel test would not
  // cover the case it is meant for.
  ASSERT_TRUE(GetWindowLongW(SHandle(pInner), GWL_STYLE) & WS_CHILD);

  SetCursorPos(110, 110);
  POINT Cursor = { 0, 0 };
  GetCursorPos(&Cursor);
  // The position is read back and the window under it looked up, because the system may refuse to
  // move the pointer or have another window on top.
  if (Cursor.x != 110 || Cursor.y != 110 || WindowFromPoint(Cursor) != SHandle(pInner))
  {
    GTEST_SKIP() << "the pointer cannot be placed over the child here";
  }
  // Sent to the outer window on purpose: it must pass the message to the child under the pointer
  // and keep no event for itself.
  SendMessageW(SHandle(pOuter), WM_MOUSEWHEEL, MAKEWPARAM(0, 120), SPoint(110, 110));
  EXPECT_TRUE(pOuter->mMouseTypes.empty());
  ASSERT_EQ(pInner->mMouseTypes.size(), 1u);
  EXPECT_EQ(pInner->mMouseTypes[0], TMouseEvent::kWheelUp);
}

TEST_F(TWin32MessageTest, AltF4NeverBecomesACloseRequest)
{
  TSystem::SetApplicationHandle(SNotOurWindow());
  TRecordingWindow* pWindow = MakeShownWindow(TWindow::kModalDialog);
  const HWND Window = SHandle(pWindow);
  // Bit 29 says that Alt is held; the release also carries bits 30 and 31. The result 0 marks the
  // key as handled, whereas DefWindowProcW would turn Alt+F4 into a close command.
  EXPECT_EQ(SendMessageW(Window, WM_SYSKEYDOWN, VK_F4, (1L << 29) | 1), 0);
  EXPECT_EQ(SendMessageW(Window, WM_SYSKEYUP, VK_F4, (1L << 29) | (1L << 30) | (1L << 31) | 1), 0);
  // Delivers posted messages first, so that a close request still waiting in the queue would be
  // noticed.
  SPump();
  EXPECT_TRUE(pWindow->IsOpen());
  EXPECT_EQ(pWindow->mCloseRequests, 0);
}

TEST_F(TWin32MessageTest, ATextFieldGetsTypedCharactersButNoControlCharacters)
{
  TSystem::SetApplicationHandle(SNotOurWindow());
  TRecordingWindow* pWindow = MakeShownWindow();
  // Clearing the flag and then updating the text input state turns the window into a text field.
  // The asserts below make sure that it has the focus and an enabled keyboard client before any
  // character is sent.
  pWindow->mCanOverrideShortcuts = false;
  pWindow->UpdateTextInputState();
  SetFocus(SHandle(pWindow));
  ASSERT_EQ(GetFocus(), SHandle(pWindow));
  ASSERT_TRUE(pWindow->Impl()->IsKeyboardClientEnabled());

  const HWND Window = SHandle(pWindow);
  SendMessageW(Window, WM_CHAR, L'a', 1);
  SendMessageW(Window, WM_CHAR, 0x00E9, 1);
  // Each character gives a down and an up, so two characters make four records, and index 3 is the
  // up event of 0x00E9.
  ASSERT_EQ(pWindow->mKeys.size(), 4u);
  EXPECT_EQ(pWindow->mKeys[0].mType, TKeyboardEvent::kKeyDown);
  EXPECT_EQ(pWindow->mKeys[0].mCharacter, u'a');
  EXPECT_EQ(pWindow->mKeys[0].mScanCode, TKeyboardKey::kCharacterOnly);
  EXPECT_EQ(pWindow->mKeys[1].mType, TKeyboardEvent::kKeyUp);
  EXPECT_EQ(pWindow->mKeys[3].mCharacter, (TUnicodeChar)0x00E9);

  pWindow->mKeys.clear();
  // Backspace, tab and return also arrive as WM_CHAR, but must not be taken for typed text.
  for (const WPARAM Control : { (WPARAM)8, (WPARAM)9, (WPARAM)13 })
  {
    SendMessageW(Window, WM_CHAR, Control, 1);
  }
  EXPECT_TRUE(pWindow->mKeys.empty());

  // While composing nothing arrives as keys.
  SendMessageW(Window, WM_IME_STARTCOMPOSITION, 0, 0);
  SendMessageW(Window, WM_CHAR, L'b', 1);
  SendMessageW(Window, WM_KEYDOWN, 'B', 1);
  EXPECT_TRUE(pWindow->mKeys.empty());
  SendMessageW(Window, WM_IME_ENDCOMPOSITION, 0, 0);
  SendMessageW(Window, WM_CHAR, L'b', 1);
  // The same 'b' that was swallowed during composition now gives its down and up.
  EXPECT_EQ(pWindow->mKeys.size(), 2u);
}

TEST_F(TWin32MessageTest, WithoutATextFieldCharactersGiveNoEvents)
{
  TSystem::SetApplicationHandle(SNotOurWindow());
  TRecordingWindow* pWindow = MakeShownWindow();
  SetFocus(SHandle(pWindow));
  // Unlike in the test before, the flag keeps its default and the keyboard client stays disabled
  // although the window has the focus.
  EXPECT_FALSE(pWindow->Impl()->IsKeyboardClientEnabled());
  SendMessageW(SHandle(pWindow), WM_CHAR, L'a', 1);
  EXPECT_TRUE(pWindow->mKeys.empty());
}

TEST_F(TWin32MessageTest, SwitchingToThePluginServerWindowKeepsTheActivation)
{
  TRecordingWindow* pEditor = MakeShownWindow();
  TSystem::SetApplicationHandle(SHandle(pEditor));
  TPtr<TActivationListener> pListener(new TActivationListener());
  // The class name is what marks this window as the plugin server's.
  TForeignWindow Server(L"Morvex2 Plugin Server PlugWindow");
  SetForegroundWindow(Server.mHandle);
  // The system can refuse a change of the foreground window; without it the messages below would
  // describe an ordinary switch.
  if (GetForegroundWindow() != Server.mHandle)
  {
    GTEST_SKIP() << "the foreground window cannot be set here";
  }
  SendMessageW(SHandle(pEditor), WM_ACTIVATEAPP, FALSE, 0);
  SendMessageW(SHandle(pEditor), WM_ACTIVATEAPP, TRUE, 0);
  if (TApplicationEventQueue* pQueue = TSingleton<TApplicationEventQueue>::SInstance())
  {
    // Sends out events still waiting in the queue, so that the zeros below are not just events
    // that have yet to arrive.
    pQueue->DispatchQueuedEvents();
  }
  EXPECT_EQ(pListener->mDeactivated, 0);
  EXPECT_EQ(pListener->mActivated, 0);

  // A real switch away is a deactivation.
  TForeignWindow Other;
  SetForegroundWindow(Other.mHandle);
  SendMessageW(SHandle(pEditor), WM_ACTIVATEAPP, FALSE, 0);
  // Expected without dispatching the queue: the deactivation has reached the listener by the time
  // SendMessageW returns.
  EXPECT_EQ(pListener->mDeactivated, 1);
}

TEST_F(TWin32MessageTest, DeactivationClosesMenusAndToolTips)
{
  TSystem::SetApplicationHandle(SNotOurWindow());
  TRecordingWindow* pWindow = MakeShownWindow(TWindow::kModalDialog);
  // Menu and tool tip both belong to the dialog, which is the window that gets the message.
  TRecordingWindow* pMenu = MakeWindow(pWindow, TWindow::kPopup);
  TRecordingWindow* pTip = MakeWindow(pWindow, TWindow::kToolTip);
  pMenu->SetClientPositionAndSize(TPointT<int>(120, 120), TPointT<int>(40, 40));
  pMenu->Show(false, false);
  pTip->SetClientPositionAndSize(TPointT<int>(160, 160), TPointT<int>(40, 20));
  pTip->Show(false, false);
  ASSERT_TRUE(pMenu->IsOpen());

  // WM_ACTIVATE alone is enough here; no WM_ACTIVATEAPP is sent.
  SendMessageW(SHandle(pWindow), WM_ACTIVATE, WA_INACTIVE, 0);
  EXPECT_FALSE(pMenu->IsOpen());
  EXPECT_FALSE(pTip->IsOpen());
}

TEST_F(TWin32MessageTest, AWindowReleasedWhileItHandlesAMessageLivesUntilItIsHandled)
{
  TPtr<TReleasingListener> pListener(new TReleasingListener());
  // Made directly instead of through MakeWindow, so that the listener's pointer is the reference
  // whose release is tested.
  pListener->mpWindow = new TRecordingWindow(nullptr, TWindow::kEmbedded);
  pListener->mpWeakWindow = pListener->mpWindow.Object();
  // A borrowed pointer for the set-up only. The listener lets go of the window during
  // WM_ACTIVATEAPP, so nothing below uses it after that.
  TWindow* pWindow = pListener->mpWindow.Object();
  pWindow->SetClientPositionAndSize(TPointT<int>(100, 100), TPointT<int>(200, 120));
  pWindow->Show(false, true);
  const HWND Window = SHandle(pWindow);
  // The main window: its deactivation is sent to the application.
  TSystem::SetApplicationHandle(Window);
  TForeignWindow Other;
  SetForegroundWindow(Other.mHandle);

  SendMessageW(Window, WM_ACTIVATEAPP, FALSE, 0);
  EXPECT_TRUE(pListener->mAliveAfterRelease);
  EXPECT_EQ(pListener->mpWindow.Object(), nullptr);
  // The window goes in two steps: it outlives the handler that released it, and is gone, together
  // with its native handle, once the commands have been processed.
  SProcessCommands();
  EXPECT_EQ(pListener->mpWeakWindow.Object(), nullptr);
  EXPECT_FALSE(IsWindow(Window));
  // The handle named the window that has just been destroyed, so it must not stay set for the next
  // test.
  TSystem::SetApplicationHandle(nullptr);
}

TEST_F(TWin32MessageTest, SizeZeroMakesTheWindowInvisibleOnce)
{
  TSystem::SetApplicationHandle(SNotOurWindow());
  TRecordingWindow* pWindow = MakeShownWindow();
  ASSERT_TRUE(pWindow->IsVisible());
  const int Before = pWindow->mVisibilityChanges;
  // An lParam of 0 means width and height 0. The second, equal message finds the window already
  // invisible and must not count as another change.
  SendMessageW(SHandle(pWindow), WM_SIZE, SIZE_RESTORED, 0);
  SendMessageW(SHandle(pWindow), WM_SIZE, SIZE_RESTORED, 0);
  EXPECT_FALSE(pWindow->IsVisible());
  EXPECT_EQ(pWindow->mVisibilityChanges, Before + 1);
}

TEST_F(TWin32MessageTest, PrintClientCopiesTheBackBuffer)
{
  TSystem::SetApplicationHandle(SNotOurWindow());
  TRecordingWindow* pWindow = MakeShownWindow();
  pWindow->mFillColor = TColor(10, 200, 60);
  pWindow->UpdateSurface();
  if (!pWindow->Surface())
  {
    GTEST_SKIP() << "no DirectDraw back buffer here";
  }
  const int Width = 200;
  const int Height = 120;
  BITMAPINFO Info;
  ZeroMemory(&Info, sizeof(Info));
  Info.bmiHeader.biSize = sizeof(Info.bmiHeader);
  Info.bmiHeader.biWidth = Width;
  // A negative height makes the bitmap top-down, with the first row first in memory.
  Info.bmiHeader.biHeight = -Height;
  Info.bmiHeader.biPlanes = 1;
  Info.bmiHeader.biBitCount = 32;
  Info.bmiHeader.biCompression = BI_RGB;
  void* pBits = nullptr;
  HDC Memory = CreateCompatibleDC(nullptr);
  HBITMAP Bitmap = CreateDIBSection(Memory, &Info, DIB_RGB_COLORS, &pBits, nullptr, 0);
  ASSERT_NE(Bitmap, nullptr);
  HGDIOBJ Old = SelectObject(Memory, Bitmap);
  // Starts from black, so that pixels the window does not paint cannot pass for the fill colour.
  std::fill(static_cast<uint32_t*>(pBits), static_cast<uint32_t*>(pBits) + Width * Height, 0u);

  EXPECT_EQ(SendMessageW(SHandle(pWindow), WM_PRINTCLIENT, (WPARAM)Memory, PRF_CLIENT), 1);
  // GDI may still hold drawing back in a batch; it has to be finished before the bits are read
  // directly.
  GdiFlush();
  const uint32_t* pPixels = static_cast<const uint32_t*>(pBits);
  int Matching = 0;
  for (int Index = 0; Index < Width * Height; ++Index)
  {
    // The mask drops the unused top byte of each pixel. The fill colour (10, 200, 60) is 0x0A,
    // 0xC8, 0x3C and so reads as 0x0AC83C.
    if ((pPixels[Index] & 0xFFFFFF) == 0x0AC83C)
    {
      ++Matching;
    }
  }
  EXPECT_EQ(Matching, Width * Height);

  // A bitmap cannot be deleted while it is selected into a device context, so the old one goes
  // back first.
  SelectObject(Memory, Old);
  DeleteObject(Bitmap);
  DeleteDC(Memory);
}

TEST_F(TWin32MessageTest, AnExceptionOfAHandlerStaysInTheWindowProcedure)
{
  TSystem::SetApplicationHandle(SNotOurWindow());
  TPtr<TThrowingCloseWindow> pWindow(new TThrowingCloseWindow());
  pWindow->SetClientPositionAndSize(TPointT<int>(100, 100), TPointT<int>(80, 50));
  pWindow->Show(false, false);
  const HWND Window = SHandle(pWindow.Object());
  // The window belongs to this thread, so SendMessageW calls the procedure directly and an
  // escaping exception could surface here.
  EXPECT_NO_THROW(SendMessageW(Window, WM_SYSCOMMAND, SC_CLOSE, 0));
  SPump();
  // Answered as an unhandled message; the toolkit's state follows the
  // native window either way.
  EXPECT_EQ(pWindow->IsOpen(), IsWindow(Window) != 0);
  pWindow->Close();
}

TEST_F(TWin32MessageTest, ALayoutChangeOfTheMainWindowReachesTheListeners)
{
  TRecordingWindow* pEditor = MakeShownWindow();
  TRecordingWindow* pDialog = MakeWindow(pEditor, TWindow::kModalDialog);
  TSystem::SetApplicationHandle(SHandle(pEditor));
  TPtr<TLanguageListener> pListener(new TLanguageListener());
  // The layout passed is the thread's current one, so nothing really changes; the message alone
  // counts. Sent to the dialog it must stay without effect, sent to the editor it gives one event.
  SendMessageW(SHandle(pDialog), WM_INPUTLANGCHANGE, 0, (LPARAM)GetKeyboardLayout(0));
  EXPECT_EQ(pListener->mChanges, 0);
  SendMessageW(SHandle(pEditor), WM_INPUTLANGCHANGE, 0, (LPARAM)GetKeyboardLayout(0));
  EXPECT_EQ(pListener->mChanges, 1);
}

TEST_F(TWin32MessageTest, ReactivationGivesTheFocusBackToTheLastFocusedWindow)
{
  TRecordingWindow* pEditor = MakeShownWindow();
  TSystem::SetApplicationHandle(SHandle(pEditor));
  // The focus moves only once the graph port has a mode: give it the main
  // window a stand-alone program would.
  TGraphPort* pGraphPort = TSingleton<TGraphPort>::SInstance();
  ASSERT_NE(pGraphPort, nullptr);
  pGraphPort->SetMainWindow(pEditor, pEditor);
  pGraphPort->SetWindowedMode(0);
  if (!pGraphPort->IsInitialized())
  {
    // The graph port is a shared singleton, so it is told to forget the editor on this way out as
    // well as at the end of the test.
    pGraphPort->SetMainWindow(nullptr, nullptr);
    GTEST_SKIP() << "the graph port has no mode set up here";
  }
  pEditor->Show(false, true);
  TRecordingWindow* pDialog = MakeWindow(pEditor, TWindow::kDialog);
  pDialog->SetClientPositionAndSize(TPointT<int>(150, 150), TPointT<int>(80, 50));
  pDialog->Show(false, true);
  // The dialog must have the focus before the deactivation, as that is the window expected to get
  // it back.
  ASSERT_EQ(GetFocus(), SHandle(pDialog));

  // The system tells of the deactivation while the focus is still ours.
  SendMessageW(SHandle(pEditor), WM_ACTIVATEAPP, FALSE, 0);
  // Moves the focus away in between, so that the last check can pass only if the reactivation sets
  // it again.
  SetFocus(SHandle(pEditor));
  SendMessageW(SHandle(pEditor), WM_ACTIVATEAPP, TRUE, 0);
  EXPECT_EQ(GetFocus(), SHandle(pDialog));
  pGraphPort->SetMainWindow(nullptr, nullptr);
}

namespace
{
  // The screen's colour at a client point of the window.
  COLORREF SScreenColor(HWND Window, int X, int Y)
  {
    HDC Dc = GetDC(Window);
    const COLORREF Color = GetPixel(Dc, X, Y);
    // Every GetDC needs its ReleaseDC; the colour is read before that, while the context is valid.
    ReleaseDC(Window, Dc);
    return Color;
  }
}

TEST_F(TWin32MessageTest, At200PercentAOnePixelUpdateIsPresentedGrownByOneViewUnit)
{
  TSystem::SetApplicationHandle(SNotOurWindow());
  // At 200 percent one view unit is two pixels, so the 40 x 30 units below cover 80 x 60 pixels.
  SPrefs()->mUIScaleFactor = TGraphPort::kScaleFactor200;
  TRecordingWindow* pWindow = MakeWindow(nullptr, TWindow::kEmbedded);
  pWindow->mFillColor = TColor(255, 0, 0);
  pWindow->SetClientPositionAndSize(TPointT<int>(100, 100), TPointT<int>(40, 30));
  pWindow->Show(false, false);
  TSurface* pSurface = pWindow->Surface();
  if (!pSurface)
  {
    GTEST_SKIP() << "no DirectDraw back buffer here";
  }
  const HWND Window = SHandle(pWindow);
  SPump();
  // Reads back a pixel that must be red by now. If it is not, the comparisons below would judge
  // the desktop and not the window.
  if (SScreenColor(Window, 20, 20) != RGB(255, 0, 0))
  {
    GTEST_SKIP() << "the screen cannot be read back here";
  }

  // The back buffer changes without a present; only WM_PAINT shows it.
  ASSERT_TRUE(pSurface->Lock());
  ASSERT_TRUE(pSurface->LockPixels());
  // The rectangle is in view units and covers the whole surface. The buffer is now all blue while
  // the screen still shows red, so blue pixels on the screen mark what was presented.
  pSurface->FillRect(TRectT<int>(0, 0, 40, 30), TColor(0, 0, 255), 1.0f);
  pSurface->UnlockPixels();
  pSurface->Unlock();

  // Pixel (21, 21) is view unit (10, 10): presented as units 9 to 11, pixels
  // 18 to 23; ungrown only pixels 20 and 21 would change.
  const RECT Dirty = { 21, 21, 22, 22 };
  InvalidateRect(Window, &Dirty, FALSE);
  // UpdateWindow sends WM_PAINT for the invalid area at once, without waiting for the message
  // loop.
  UpdateWindow(Window);
  GdiFlush();
  for (const int Inside : { 18, 19, 21, 22, 23 })
  {
    EXPECT_EQ(SScreenColor(Window, Inside, Inside), RGB(0, 0, 255)) << Inside;
  }
  // The presenter may round outward by a pixel; a unit further nothing.
  for (const int Outside : { 15, 27 })
  {
    // Pixel 15 is in unit 7 and pixel 27 in unit 13, both beyond units 9 to 11 even if the
    // presenter rounds outward by a pixel.
    EXPECT_EQ(SScreenColor(Window, Outside, Outside), RGB(255, 0, 0)) << Outside;
  }

  // At the corner the update is less than a unit (units 0 to 0), grown to
  // units -1 to 1 and clipped to the surface: unit 0, pixels 0 and 1.
  const RECT Corner = { 0, 0, 1, 1 };
  InvalidateRect(Window, &Corner, FALSE);
  UpdateWindow(Window);
  GdiFlush();
  EXPECT_EQ(SScreenColor(Window, 0, 0), RGB(0, 0, 255));
  EXPECT_EQ(SScreenColor(Window, 1, 1), RGB(0, 0, 255));
  // Pixel 5 belongs to unit 2, outside the corner update, and must still be red.
  EXPECT_EQ(SScreenColor(Window, 5, 5), RGB(255, 0, 0));
}
