#include "Platform/Windows/Test/Application/WindowWindowsTestSupport.h"

#include "Framework/CoreTypes/Source/Directory.h"
#include "Framework/CoreTypes/Source/FolderLocations.h"
#include "Platform/Windows/Source/CoreTypes/SystemWindows.h"
#include "Plugin/Entry/ResourceGenerator/ImageFiles.h"
#include "Plugin/Entry/ResourceGenerator/Pictures.h"

#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>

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
      if (dynamic_cast<TBeginOfNewFrameEvent*>(pEvent))
      {
        throw std::runtime_error("broken frame");
      }
      return true;
    }
  };

  struct TModalProbe
  {
    HWND mOwner = nullptr;
    HWND mDialog = nullptr;
    int mOwnerEnabledDuringLoop = -1;
  };
  TModalProbe sModalProbe;

  void CALLBACK SProbeAndClose(HWND, UINT, UINT_PTR Timer, DWORD)
  {
    KillTimer(nullptr, Timer);
    if (sModalProbe.mOwner)
    {
      sModalProbe.mOwnerEnabledDuringLoop = IsWindowEnabled(sModalProbe.mOwner) ? 1 : 0;
    }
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
  const TCase Cases[] = { { TWindow::kPopup, 249 }, { TWindow::kToolTip, 229 } };
  for (const TCase& rCase : Cases)
  {
    TRecordingWindow* pWindow = MakeWindow(nullptr, rCase.mType);
    BYTE Alpha = 0;
    DWORD Flags = 0;
    ASSERT_TRUE(GetLayeredWindowAttributes(SHandle(pWindow), nullptr, &Alpha, &Flags))
      << "kind " << rCase.mType;
    EXPECT_EQ((int)Alpha, rCase.mAlpha);
    EXPECT_TRUE(Flags & LWA_ALPHA);
  }

  // Without visual effects they stay opaque.
  SPrefs()->mVisualEffects = false;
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
  pWindow->SetClientPositionAndSize(TPointT<int>(30, 40), TPointT<int>(123, 77));
  pWindow->SetClientSize(TPointT<int>(211, 99));
  pWindow->SetClientPosition(TPointT<int>(50, 60));
  EXPECT_EQ(pWindow->ClientSize(), TPointT<int>(211, 99));
  EXPECT_EQ(pWindow->ClientPosition(), TPointT<int>(50, 60));
  EXPECT_FALSE(IsWindowVisible(SHandle(pWindow)));
  EXPECT_FALSE(pWindow->IsVisible());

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
  ASSERT_EQ(pWindow->ScaleFactor().Numerator(), 8);
  pWindow->SetClientPositionAndSize(TPointT<int>(10, 10), TPointT<int>(50, 40));
  pWindow->Show(false, false);
  ASSERT_TRUE(pWindow->IsVisible());
  EXPECT_EQ(pWindow->ClientSize(), TPointT<int>(50, 40));
  EXPECT_EQ(pWindow->RequiredBackBufferSize(), TPointT<int>(100, 80));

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
  Info.cbSize = sizeof(Info);
  ASSERT_TRUE(GetMonitorInfoW(MonitorFromWindow(nullptr, MONITOR_DEFAULTTONEAREST), &Info));
  const RECT Work = Info.rcWork;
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
  EXPECT_EQ(pWindow->ClientPosition().Y(), (int)Work.top + (AreaHeight * 3 / 4 - 100 * 3 / 4) / 2);
  EXPECT_FALSE(IsWindowVisible(SHandle(pWindow)));
}

TEST_F(TWin32WindowTest, ModalTimerIntervalFollowsTheFrameRate)
{
  SPrefs()->mMaxFrameRate = 60;
  EXPECT_EQ(gModalLoopTimerInterval(), 16u);
  SPrefs()->mMaxFrameRate = 25;
  EXPECT_EQ(gModalLoopTimerInterval(), 40u);
}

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
  TSystem::SetApplicationHandle(SHandle(pEditor));

  TRecordingWindow* pDialog = MakeWindow(pEditor, TWindow::kModalDialog);
  pDialog->SetClientPositionAndSize(TPointT<int>(20, 20), TPointT<int>(100, 50));
  ASSERT_EQ(GetWindow(SHandle(pDialog), GW_OWNER), SHandle(pEditor));
  pDialog->Show(false, true);

  sModalProbe = TModalProbe();
  sModalProbe.mOwner = SHandle(pEditor);
  sModalProbe.mDialog = SHandle(pDialog);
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

  PostQuitMessage(7);
  pDialog->RunModal();
  EXPECT_TRUE(pDialog->IsOpen());
  EXPECT_FALSE(pDialog->IsRunningModal());
  MSG Message;
  ASSERT_TRUE(PeekMessageW(&Message, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE));
  EXPECT_EQ(Message.wParam, 7u);
}

TEST_F(TWin32WindowTest, ClosingRemovesTheHandleAndDeletesTheWindowWithTheNextCommands)
{
  TSystem::SetApplicationHandle(SNotOurWindow());
  TPtr<TRecordingWindow> pWindow(new TRecordingWindow(nullptr, TWindow::kModalDialog));
  const TNativeWindowHandle Handle = pWindow->PlatformWindowHandle();
  ASSERT_NE(TWindowImpl::SFromHandle(Handle), nullptr);
  const TWeakPtr<TWindow> pWeak(pWindow.Object());

  pWindow->Close();
  EXPECT_EQ(TWindowImpl::SFromHandle(Handle), nullptr);
  EXPECT_FALSE(IsWindow(reinterpret_cast<HWND>(static_cast<uintptr_t>(Handle))));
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
  ASSERT_EQ(GetFocus(), SHandle(pDialog));

  pDialog->Close();
  EXPECT_EQ(GetFocus(), SHandle(pEditor));
  EXPECT_TRUE(pEditor->ChildWindows().IsEmpty());
}

namespace
{
  bool SRunsUnderWine()
  {
    const HMODULE Ntdll = GetModuleHandleW(L"ntdll.dll");
    return Ntdll && GetProcAddress(Ntdll, "wine_get_version") != nullptr;
  }

  // Runs this program again with one test; its exit code, -1 when it did
  // not run or did not end within two minutes.
  int SRunChildTest(const wchar_t* pFilter)
  {
    wchar_t Program[MAX_PATH] = { 0 };
    GetModuleFileNameW(nullptr, Program, MAX_PATH);
    std::wstring CommandLine = L"\"";
    CommandLine += Program;
    CommandLine += L"\" --gtest_also_run_disabled_tests --gtest_filter=";
    CommandLine += pFilter;
    STARTUPINFOW Startup;
    ZeroMemory(&Startup, sizeof(Startup));
    Startup.cb = sizeof(Startup);
    PROCESS_INFORMATION Process;
    ZeroMemory(&Process, sizeof(Process));
    if (!CreateProcessW(Program, &CommandLine[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr,
          &Startup, &Process))
    {
      return -1;
    }
    int Result = -1;
    if (WaitForSingleObject(Process.hProcess, 120000) == WAIT_OBJECT_0)
    {
      DWORD Code = 0;
      GetExitCodeProcess(Process.hProcess, &Code);
      Result = (int)Code;
    }
    else
    {
      TerminateProcess(Process.hProcess, 1);
    }
    CloseHandle(Process.hThread);
    CloseHandle(Process.hProcess);
    return Result;
  }
}

// Run by the case below in a process that Wine shows Windows XP.
TEST_F(TWin32WindowTest, DISABLED_XpChildMenusAndToolTipsStayOpaque)
{
  ASSERT_FALSE(gIsWindowsVistaOrLater());
  TSystem::SetApplicationHandle(SNotOurWindow());
  for (const int Type : { (int)TWindow::kPopup, (int)TWindow::kToolTip })
  {
    TRecordingWindow* pWindow = MakeWindow(nullptr, Type);
    EXPECT_FALSE(GetWindowLongW(SHandle(pWindow), GWL_EXSTYLE) & WS_EX_LAYERED) << Type;
  }
}

TEST(TWin32WindowVersionTest, MenusAndToolTipsStayOpaqueBeforeVista)
{
  if (!SRunsUnderWine())
  {
    GTEST_SKIP() << "the per-program system version is Wine's";
  }
  wchar_t Program[MAX_PATH] = { 0 };
  GetModuleFileNameW(nullptr, Program, MAX_PATH);
  std::wstring Name = Program;
  Name = Name.substr(Name.find_last_of(L"\\/") + 1);
  const std::wstring Key = L"Software\\Wine\\AppDefaults\\" + Name;
  HKEY Handle = nullptr;
  ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, Key.c_str(), 0, nullptr, 0, KEY_SET_VALUE, nullptr,
    &Handle, nullptr), ERROR_SUCCESS);
  const wchar_t kVersion[] = L"winxp";
  RegSetValueExW(Handle, L"Version", 0, REG_SZ, reinterpret_cast<const BYTE*>(kVersion),
    sizeof(kVersion));
  RegCloseKey(Handle);

  const int Result = SRunChildTest(L"*DISABLED_XpChild*");
  RegDeleteTreeW(HKEY_CURRENT_USER, Key.c_str());
  EXPECT_EQ(Result, 0);
}

// Run by the case below: a process whose first window registers the
// classes with a resource folder that holds the class cursor.
TEST_F(TWin32WindowTest, DISABLED_ClassCursorChildTakesTheClassCursorFile)
{
  wchar_t Temp[MAX_PATH + 1] = { 0 };
  GetTempPathW(MAX_PATH, Temp);
  const std::filesystem::path Root = std::filesystem::path(Temp) /
    ("MorvexClassCursorTest-" + std::to_string(GetCurrentProcessId()));
  std::filesystem::create_directories(Root / "Skin");
  const TCursorPicture Default = gCursorPictures().front();
  ASSERT_EQ(Default.mCurName, "Default");
  {
    TCanvas Canvas(kCursorSize, kCursorSize);
    TPainter Painter(Canvas, 1.0);
    Default.mpDraw(Painter, true);
    Default.mpDraw(Painter, false);
    const TBytes Bytes = gEncodeCur(Canvas, Default.mHotSpotX, Default.mHotSpotY);
    std::ofstream File(Root / "Skin" / "Cursor_Default.cur", std::ios::binary);
    File.write(reinterpret_cast<const char*>(Bytes.data()), (std::streamsize)Bytes.size());
  }
  const TDirectory Saved = gApplicationResourceDir();
  gSetApplicationResourceDir(TDirectory(TString(
    reinterpret_cast<const char16_t*>(Root.wstring().c_str()))));

  TRecordingWindow* pWindow = MakeWindow(nullptr, TWindow::kEmbedded);
  const HCURSOR Cursor = reinterpret_cast<HCURSOR>(GetClassLongW(SHandle(pWindow), GCL_HCURSOR));
  gSetApplicationResourceDir(Saved);
  ICONINFO Info;
  ZeroMemory(&Info, sizeof(Info));
  ASSERT_NE(Cursor, nullptr);
  ASSERT_TRUE(GetIconInfo(Cursor, &Info));
  EXPECT_EQ((int)Info.xHotspot, Default.mHotSpotX);
  EXPECT_EQ((int)Info.yHotspot, Default.mHotSpotY);
  if (Info.hbmMask)
  {
    DeleteObject(Info.hbmMask);
  }
  if (Info.hbmColor)
  {
    DeleteObject(Info.hbmColor);
  }
  std::error_code Ignored;
  std::filesystem::remove_all(Root, Ignored);
}

TEST(TWin32WindowClassTest, TheClassCursorComesFromCursorDefaultCur)
{
  EXPECT_EQ(SRunChildTest(L"*DISABLED_ClassCursorChild*"), 0);
}

// Run by the case below: the classes exist before the first window, as
// when an earlier load of the library left them.
TEST_F(TWin32WindowTest, DISABLED_LeftClassChildIsNoError)
{
  for (const wchar_t* pName : { L"Morvex2", L"Morvex2_Lists" })
  {
    WNDCLASSW Class;
    ZeroMemory(&Class, sizeof(Class));
    Class.lpfnWndProc = DefWindowProcW;
    Class.hInstance = GetModuleHandleW(nullptr);
    Class.lpszClassName = pName;
    ASSERT_NE(RegisterClassW(&Class), 0);
  }
  EXPECT_NO_THROW(MakeWindow(nullptr, TWindow::kEmbedded));
  EXPECT_NO_THROW(MakeWindow(nullptr, TWindow::kPopup));
}

TEST(TWin32WindowClassTest, AClassLeftByAnEarlierLoadIsNoError)
{
  EXPECT_EQ(SRunChildTest(L"*DISABLED_LeftClassChild*"), 0);
}
