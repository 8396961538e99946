#include "Platform/Windows/Test/Application/WindowWindowsTestSupport.h"

#include <algorithm>

namespace
{
  HWND SNotOurWindow()
  {
    return reinterpret_cast<HWND>(static_cast<uintptr_t>(0x7FFF0000));
  }

  LPARAM SPoint(int X, int Y)
  {
    return MAKELPARAM((WORD)(short)X, (WORD)(short)Y);
  }

  int SCount(const std::vector<int>& Types, int Type)
  {
    return (int)std::count(Types.begin(), Types.end(), Type);
  }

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
  EXPECT_EQ(GetCapture(), Window);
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
  SendMessageW(SHandle(pWindow), WM_LBUTTONUP, 0, SPoint(10, 10));
  EXPECT_TRUE(pWindow->mMouseTypes.empty());
  EXPECT_EQ(GetCapture(), Foreign.mHandle);
  ReleaseCapture();
}

TEST_F(TWin32MessageTest, WheelDeltasGiveAcceleratedEvents)
{
  TSystem::SetApplicationHandle(SNotOurWindow());
  TRecordingWindow* pWindow = MakeShownWindow();
  const HWND Window = SHandle(pWindow);
  SetCursorPos(150, 150);
  struct TCase
  {
    bool mAcceleration;
    UINT mMessage;
    int mDelta;
    int mType;
    int mCount;
  };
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
  ASSERT_TRUE(GetWindowLongW(SHandle(pInner), GWL_STYLE) & WS_CHILD);

  SetCursorPos(110, 110);
  POINT Cursor = { 0, 0 };
  GetCursorPos(&Cursor);
  if (Cursor.x != 110 || Cursor.y != 110 || WindowFromPoint(Cursor) != SHandle(pInner))
  {
    GTEST_SKIP() << "the pointer cannot be placed over the child here";
  }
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
  EXPECT_EQ(SendMessageW(Window, WM_SYSKEYDOWN, VK_F4, (1L << 29) | 1), 0);
  EXPECT_EQ(SendMessageW(Window, WM_SYSKEYUP, VK_F4, (1L << 29) | (1L << 30) | (1L << 31) | 1), 0);
  SPump();
  EXPECT_TRUE(pWindow->IsOpen());
  EXPECT_EQ(pWindow->mCloseRequests, 0);
}

TEST_F(TWin32MessageTest, ATextFieldGetsTypedCharactersButNoControlCharacters)
{
  TSystem::SetApplicationHandle(SNotOurWindow());
  TRecordingWindow* pWindow = MakeShownWindow();
  pWindow->mCanOverrideShortcuts = false;
  pWindow->UpdateTextInputState();
  SetFocus(SHandle(pWindow));
  ASSERT_EQ(GetFocus(), SHandle(pWindow));
  ASSERT_TRUE(pWindow->Impl()->IsKeyboardClientEnabled());

  const HWND Window = SHandle(pWindow);
  SendMessageW(Window, WM_CHAR, L'a', 1);
  SendMessageW(Window, WM_CHAR, 0x00E9, 1);
  ASSERT_EQ(pWindow->mKeys.size(), 4u);
  EXPECT_EQ(pWindow->mKeys[0].mType, TKeyboardEvent::kKeyDown);
  EXPECT_EQ(pWindow->mKeys[0].mCharacter, u'a');
  EXPECT_EQ(pWindow->mKeys[0].mScanCode, TKeyboardKey::kCharacterOnly);
  EXPECT_EQ(pWindow->mKeys[1].mType, TKeyboardEvent::kKeyUp);
  EXPECT_EQ(pWindow->mKeys[3].mCharacter, (TUnicodeChar)0x00E9);

  pWindow->mKeys.clear();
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
  EXPECT_EQ(pWindow->mKeys.size(), 2u);
}

TEST_F(TWin32MessageTest, WithoutATextFieldCharactersGiveNoEvents)
{
  TSystem::SetApplicationHandle(SNotOurWindow());
  TRecordingWindow* pWindow = MakeShownWindow();
  SetFocus(SHandle(pWindow));
  EXPECT_FALSE(pWindow->Impl()->IsKeyboardClientEnabled());
  SendMessageW(SHandle(pWindow), WM_CHAR, L'a', 1);
  EXPECT_TRUE(pWindow->mKeys.empty());
}

TEST_F(TWin32MessageTest, SwitchingToThePluginServerWindowKeepsTheActivation)
{
  TRecordingWindow* pEditor = MakeShownWindow();
  TSystem::SetApplicationHandle(SHandle(pEditor));
  TPtr<TActivationListener> pListener(new TActivationListener());
  TForeignWindow Server(L"Morvex2 Plugin Server PlugWindow");
  SetForegroundWindow(Server.mHandle);
  if (GetForegroundWindow() != Server.mHandle)
  {
    GTEST_SKIP() << "the foreground window cannot be set here";
  }
  SendMessageW(SHandle(pEditor), WM_ACTIVATEAPP, FALSE, 0);
  SendMessageW(SHandle(pEditor), WM_ACTIVATEAPP, TRUE, 0);
  if (TApplicationEventQueue* pQueue = TSingleton<TApplicationEventQueue>::SInstance())
  {
    pQueue->DispatchQueuedEvents();
  }
  EXPECT_EQ(pListener->mDeactivated, 0);
  EXPECT_EQ(pListener->mActivated, 0);

  // A real switch away is a deactivation.
  TForeignWindow Other;
  SetForegroundWindow(Other.mHandle);
  SendMessageW(SHandle(pEditor), WM_ACTIVATEAPP, FALSE, 0);
  EXPECT_EQ(pListener->mDeactivated, 1);
}

TEST_F(TWin32MessageTest, DeactivationClosesMenusAndToolTips)
{
  TSystem::SetApplicationHandle(SNotOurWindow());
  TRecordingWindow* pWindow = MakeShownWindow(TWindow::kModalDialog);
  TRecordingWindow* pMenu = MakeWindow(pWindow, TWindow::kPopup);
  TRecordingWindow* pTip = MakeWindow(pWindow, TWindow::kToolTip);
  pMenu->SetClientPositionAndSize(TPointT<int>(120, 120), TPointT<int>(40, 40));
  pMenu->Show(false, false);
  pTip->SetClientPositionAndSize(TPointT<int>(160, 160), TPointT<int>(40, 20));
  pTip->Show(false, false);
  ASSERT_TRUE(pMenu->IsOpen());

  SendMessageW(SHandle(pWindow), WM_ACTIVATE, WA_INACTIVE, 0);
  EXPECT_FALSE(pMenu->IsOpen());
  EXPECT_FALSE(pTip->IsOpen());
}

TEST_F(TWin32MessageTest, SizeZeroMakesTheWindowInvisibleOnce)
{
  TSystem::SetApplicationHandle(SNotOurWindow());
  TRecordingWindow* pWindow = MakeShownWindow();
  ASSERT_TRUE(pWindow->IsVisible());
  const int Before = pWindow->mVisibilityChanges;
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
  Info.bmiHeader.biHeight = -Height;
  Info.bmiHeader.biPlanes = 1;
  Info.bmiHeader.biBitCount = 32;
  Info.bmiHeader.biCompression = BI_RGB;
  void* pBits = nullptr;
  HDC Memory = CreateCompatibleDC(nullptr);
  HBITMAP Bitmap = CreateDIBSection(Memory, &Info, DIB_RGB_COLORS, &pBits, nullptr, 0);
  ASSERT_NE(Bitmap, nullptr);
  HGDIOBJ Old = SelectObject(Memory, Bitmap);
  std::fill(static_cast<uint32_t*>(pBits), static_cast<uint32_t*>(pBits) + Width * Height, 0u);

  EXPECT_EQ(SendMessageW(SHandle(pWindow), WM_PRINTCLIENT, (WPARAM)Memory, PRF_CLIENT), 1);
  GdiFlush();
  const uint32_t* pPixels = static_cast<const uint32_t*>(pBits);
  int Matching = 0;
  for (int Index = 0; Index < Width * Height; ++Index)
  {
    if ((pPixels[Index] & 0xFFFFFF) == 0x0AC83C)
    {
      ++Matching;
    }
  }
  EXPECT_EQ(Matching, Width * Height);

  SelectObject(Memory, Old);
  DeleteObject(Bitmap);
  DeleteDC(Memory);
}
