// The Win32 graph port under Wine and Xvfb: the display's format, the
// presentation path, what lands in a window, the scale update, the monitor
// geometry, the mode switch and the DPI set-up.

#include "Platform/Windows/Test/Graphics/GraphicsWindowsTestSupport.h"

#include "Framework/CoreTypes/Source/FolderLocations.h"
#include "Framework/Graphics/Source/GraphPortPrefs.h"

#include <gtest/gtest.h>

#include <shlobj.h>

#include <cstdlib>
#include <string>

using namespace WindowsGraphicsTest;

namespace
{
  // The bits per pixel of the Xvfb the run was given; 0 when not told.
  int SExpectedDepth()
  {
    const char* pDepth = std::getenv("MORVEX_TEST_DISPLAY_DEPTH");
    return pDepth ? std::atoi(pDepth) : 0;
  }

  DDSURFACEDESC2 SDescription(DWORD Flags, DWORD Bits, DWORD Red, DWORD Green, DWORD Blue)
  {
    DDSURFACEDESC2 Description;
    std::memset(&Description, 0, sizeof(Description));
    Description.dwSize = sizeof(Description);
    Description.ddpfPixelFormat.dwSize = sizeof(DDPIXELFORMAT);
    Description.ddpfPixelFormat.dwFlags = Flags;
    Description.ddpfPixelFormat.dwRGBBitCount = Bits;
    Description.ddpfPixelFormat.dwRBitMask = Red;
    Description.ddpfPixelFormat.dwGBitMask = Green;
    Description.ddpfPixelFormat.dwBBitMask = Blue;
    return Description;
  }

  // Restores the compatibility blit preference.
  class TCompatibilityBlitMode
  {
  public:
    explicit TCompatibilityBlitMode(bool On)
      : mpPrefs(TSingleton<TGraphPortPrefs>::SInstance()),
        mWasOn(mpPrefs->mCompatibilityBlitMode.Value())
    {
      mpPrefs->mCompatibilityBlitMode.SetValue(On);
    }
    ~TCompatibilityBlitMode() { mpPrefs->mCompatibilityBlitMode.SetValue(mWasOn); }

  private:
    TGraphPortPrefs* mpPrefs;
    bool mWasOn;
  };

  // A window back buffer from the graph port filled with one colour.
  TPtr<TSurfaceImpl> SWindowSurface(int Width, int Height, const TColor& Color)
  {
    TPtr<TSurfaceImpl> pSurface(static_cast<TSurfaceImpl*>(
      SGraphPort()->CreateWindowSurface(nullptr, TPointT<int>(Width, Height))));
    if (pSurface && pSurface->LockPixels())
    {
      pSurface->Fill(Color);
      pSurface->UnlockPixels();
    }
    return pSurface;
  }

  unsigned int SRgb(int Red, int Green, int Blue)
  {
    return (unsigned int)RGB(Red, Green, Blue);
  }

  int sCallbacks = 0;
  void SCountCallback()
  {
    ++sCallbacks;
  }
}

TEST(TGraphPortImplTest, TheDisplayModeFollowsTheServersDepth)
{
  const DDSURFACEDESC2& rMode = SGraphPort()->DisplayMode();
  const DDPIXELFORMAT& rFormat = rMode.ddpfPixelFormat;
  std::printf("[  NOTE    ] display mode: %lu bits, masks %lx %lx %lx\n",
    (unsigned long)rFormat.dwRGBBitCount, (unsigned long)rFormat.dwRBitMask,
    (unsigned long)rFormat.dwGBitMask, (unsigned long)rFormat.dwBBitMask);
  switch (SExpectedDepth())
  {
  case 16:
    EXPECT_EQ(16u, rFormat.dwRGBBitCount);
    EXPECT_EQ(0xF800u, rFormat.dwRBitMask);
    EXPECT_EQ(0x7E0u, rFormat.dwGBitMask);
    EXPECT_EQ(0x1Fu, rFormat.dwBBitMask);
    break;
  case 24:
    EXPECT_EQ(32u, rFormat.dwRGBBitCount);
    break;
  default:
    break;
  }

  // Window surfaces have the display's format.
  TPtr<TSurfaceImpl> pSurface = SWindowSurface(8, 8, TColor(0, 0, 0));
  ASSERT_TRUE(pSurface);
  EXPECT_EQ((int)rFormat.dwRGBBitCount, pSurface->PixelFormatInfo());
}

TEST(TGraphPortImplTest, PaletteModesGetRgb555SurfacesAndPresentThroughGdi)
{
  const DDSURFACEDESC2 Palette = SDescription(DDPF_RGB | DDPF_PALETTEINDEXED8, 8, 0, 0, 0);
  const DDSURFACEDESC2 Description = TGraphPortImpl::SOffscreenSurfaceDescription(Palette,
    TPointT<int>(20, 10), DDSCAPS_OFFSCREENPLAIN | DDSCAPS_SYSTEMMEMORY);
  EXPECT_TRUE(Description.dwFlags & DDSD_PIXELFORMAT);
  EXPECT_EQ((DWORD)DDPF_RGB, Description.ddpfPixelFormat.dwFlags);
  EXPECT_EQ(16u, Description.ddpfPixelFormat.dwRGBBitCount);
  EXPECT_EQ(0x7C00u, Description.ddpfPixelFormat.dwRBitMask);
  EXPECT_EQ(0x3E0u, Description.ddpfPixelFormat.dwGBitMask);
  EXPECT_EQ(0x1Fu, Description.ddpfPixelFormat.dwBBitMask);
  EXPECT_EQ(20u, Description.dwWidth);
  EXPECT_EQ(10u, Description.dwHeight);

  // The surface's format differs from the display's: GDI whatever else holds.
  EXPECT_TRUE(TGraphPortImpl::SUsesGdiPresentation(Description, Palette, false, false));

  // Display formats keep their own.
  const DDSURFACEDESC2 True = SDescription(DDPF_RGB, 32, 0xFF0000, 0xFF00, 0xFF);
  EXPECT_FALSE(TGraphPortImpl::SOffscreenSurfaceDescription(True, TPointT<int>(4, 4), 0)
    .dwFlags & DDSD_PIXELFORMAT);
  EXPECT_FALSE(TGraphPortImpl::SUsesGdiPresentation(True, True, false, false));
  EXPECT_TRUE(TGraphPortImpl::SUsesGdiPresentation(True, True, true, false));
  EXPECT_TRUE(TGraphPortImpl::SUsesGdiPresentation(True, True, false, true));
}

TEST(TGraphPortImplTest, ByDefaultEveryPresentationGoesThroughGdi)
{
  TTestWindow Window(100, 80, 64, 48);
  TPtr<TSurfaceImpl> pSurface = SWindowSurface(64, 48, TColor(200, 40, 0));
  ASSERT_TRUE(pSurface);
  Window.SetSurface(pSurface.Object());

  TList<TRectT<int> > Dirty;
  Dirty.Append(TRectT<int>(0, 0, 64, 48));
  SGraphPort()->PresentDirtyAreas(&Window, Dirty);
  ASSERT_NE(nullptr, SGraphPort()->PrimarySurface());

  bool UsesGdi = false;
  ASSERT_TRUE(SGraphPort()->ChoosePresentationPath(pSurface.Object(), UsesGdi));
  EXPECT_TRUE(UsesGdi);
  EXPECT_EQ(SRgb(200, 40, 0), Window.WindowPixel(10, 10));
  EXPECT_EQ(SRgb(200, 40, 0), Window.WindowPixel(63, 47));
}

TEST(TGraphPortImplTest, WithoutCompatibilityModeABlitLandsAtTheWindowsScreenPosition)
{
  const TCompatibilityBlitMode DirectDraw(false);
  TTestWindow Window(150, 120, 64, 48);
  TPtr<TSurfaceImpl> pSurface = SWindowSurface(64, 48, TColor(0, 0, 0));
  ASSERT_TRUE(pSurface);
  ASSERT_TRUE(pSurface->LockPixels());
  pSurface->FillRect(TRectT<int>(8, 8, 16, 16), TColor(0, 200, 80), 1.0f);
  pSurface->UnlockPixels();
  Window.SetSurface(pSurface.Object());

  TList<TRectT<int> > Dirty;
  Dirty.Append(TRectT<int>(0, 0, 64, 48));
  SGraphPort()->PresentDirtyAreas(&Window, Dirty);

  bool UsesGdi = true;
  ASSERT_TRUE(SGraphPort()->ChoosePresentationPath(pSurface.Object(), UsesGdi));
  EXPECT_FALSE(UsesGdi) << "one monitor, the display's format";

  // Wine's primary surface draws on the screen: read it back there.
  HDC Screen = ::GetDC(nullptr);
  const TPointT<int> Client = Window.ClientPosition();
  EXPECT_EQ(SRgb(0, 200, 80), (unsigned int)::GetPixel(Screen, Client.X() + 8, Client.Y() + 8));
  EXPECT_EQ(SRgb(0, 200, 80), (unsigned int)::GetPixel(Screen, Client.X() + 23, Client.Y() + 23));
  EXPECT_EQ(SRgb(0, 0, 0), (unsigned int)::GetPixel(Screen, Client.X() + 30, Client.Y() + 30));
  EXPECT_EQ(SRgb(0, 0, 0), (unsigned int)::GetPixel(Screen, Client.X() + 7, Client.Y() + 7));
  ::ReleaseDC(nullptr, Screen);
}

TEST(TGraphPortImplTest, AtDoubleScaleTheDestinationDoublesAndOtherScalesStretch)
{
  TTestWindow Window(60, 60, 80, 80, TFraction(8, 4));
  // 20 x 20 pixels: the left 10 columns red, the right 10 blue.
  TPtr<TSurfaceImpl> pSource = SWindowSurface(20, 20, TColor(0, 0, 0));
  ASSERT_TRUE(pSource);
  ASSERT_TRUE(pSource->LockPixels());
  pSource->FillRect(TRectT<int>(0, 0, 10, 20), TColor(255, 0, 0), 1.0f);
  pSource->FillRect(TRectT<int>(10, 0, 10, 20), TColor(0, 0, 255), 1.0f);
  pSource->UnlockPixels();

  // Same scale: the 10 x 10 units are 20 x 20 pixels on both sides.
  pSource->SetScaleFactor(TFraction(8, 4));
  pSource->SetClipRect(TRectT<int>(0, 0, 10, 10));
  SGraphPort()->PresentRect(&Window, TPointT<int>(5, 5), pSource.Object(),
    TRectT<int>(0, 0, 5, 5));
  EXPECT_EQ(SRgb(255, 0, 0), Window.WindowPixel(10, 10));
  EXPECT_EQ(SRgb(255, 0, 0), Window.WindowPixel(19, 19));
  EXPECT_EQ(SRgb(0, 0, 0), Window.WindowPixel(21, 21));

  // The source at 1:1: its pixels 5 to 14 stretch to 20 x 20.
  pSource->SetScaleFactor(TFraction(4, 4));
  pSource->SetClipRect(TRectT<int>(0, 0, 20, 20));
  SGraphPort()->PresentRect(&Window, TPointT<int>(15, 15), pSource.Object(),
    TRectT<int>(5, 0, 10, 10));
  EXPECT_EQ(SRgb(255, 0, 0), Window.WindowPixel(30, 30));
  EXPECT_EQ(SRgb(255, 0, 0), Window.WindowPixel(39, 49));
  EXPECT_EQ(SRgb(0, 0, 255), Window.WindowPixel(40, 30));
  EXPECT_EQ(SRgb(0, 0, 255), Window.WindowPixel(49, 49));
  EXPECT_EQ(SRgb(0, 0, 0), Window.WindowPixel(51, 51));
}

TEST(TGraphPortImplTest, TheScaleUpdateRecreatesDirectDrawAndRestoresEverySurface)
{
  TPtr<TSurface> pOffscreen(SGraphPort()->CreateOffscreenSurface(TPointT<int>(8, 8), 0,
    TSurface::TPresentCallback(SCountCallback)));
  ASSERT_TRUE(pOffscreen);
  EXPECT_TRUE(pOffscreen->IsLocked());
  EXPECT_TRUE(pOffscreen->ArePixelsLocked());
  EXPECT_EQ(TColor(0, 0, 0), pOffscreen->ColorAt(TPointT<int>(3, 3)));

  TTestWindow Window(10, 10, 20, 20);
  TList<TRectT<int> > Dirty;
  Dirty.Append(TRectT<int>(0, 0, 20, 20));
  Window.SetSurface(SWindowSurface(20, 20, TColor(0, 0, 0)).Object());
  SGraphPort()->PresentDirtyAreas(&Window, Dirty);
  ASSERT_NE(nullptr, SGraphPort()->PrimarySurface());

  sCallbacks = 0;
  SGraphPort()->UpdateScaleFactor();
  EXPECT_NE(nullptr, SGraphPort()->PlatformDisplay());
  EXPECT_EQ(nullptr, SGraphPort()->PrimarySurface());
  EXPECT_EQ(1, sCallbacks);
  EXPECT_FALSE(pOffscreen->ArePixelsLocked());
  EXPECT_TRUE(pOffscreen->LockPixels());

  // An empty dirty list presents nothing and makes no primary surface.
  SGraphPort()->PresentDirtyAreas(&Window, TList<TRectT<int> >());
  EXPECT_EQ(nullptr, SGraphPort()->PrimarySurface());
  SGraphPort()->PresentDirtyAreas(&Window, Dirty);
  EXPECT_NE(nullptr, SGraphPort()->PrimarySurface());
}

TEST(TGraphPortImplTest, ATaskbarIsTakenOffTheDesktopWorkArea)
{
  struct TCase
  {
    RECT mTaskbar;
    TRectT<int> mExpected;
  };
  const TRectT<int> Screen(0, 0, 1920, 1080);
  const TCase Cases[] = {
    { { 0, 0, 1920, 40 }, TRectT<int>(0, 40, 1920, 1040) },
    { { 0, 1040, 1920, 1080 }, TRectT<int>(0, 0, 1920, 1040) },
    { { 0, 0, 60, 1080 }, TRectT<int>(60, 0, 1860, 1080) },
    { { 1860, 0, 1920, 1080 }, TRectT<int>(0, 0, 1860, 1080) },
  };
  for (const TCase& rCase : Cases)
  {
    EXPECT_EQ(rCase.mExpected, gDesktopWorkAreaFor(Screen, &rCase.mTaskbar));
  }
  EXPECT_EQ(Screen, gDesktopWorkAreaFor(Screen, nullptr));

  // A real taskbar window at the top of the screen.
  const int Width = ::GetSystemMetrics(SM_CXVIRTUALSCREEN);
  const int Height = ::GetSystemMetrics(SM_CYVIRTUALSCREEN);
  WNDCLASSW Class;
  std::memset(&Class, 0, sizeof(Class));
  Class.lpfnWndProc = ::DefWindowProcW;
  Class.hInstance = ::GetModuleHandleW(nullptr);
  Class.lpszClassName = L"Shell_TrayWnd";
  const bool Registered = ::RegisterClassW(&Class) != 0;
  // Wine's explorer has one of its own: then the answer follows that one.
  HWND Existing = ::FindWindowW(L"Shell_TrayWnd", nullptr);
  HWND Taskbar = nullptr;
  TRectT<int> Expected(0, 40, Width, Height - 40);
  if (Existing)
  {
    RECT Rect;
    ASSERT_TRUE(::GetWindowRect(Existing, &Rect));
    Expected = gDesktopWorkAreaFor(TRectT<int>(0, 0, Width, Height), &Rect);
  }
  else
  {
    ASSERT_TRUE(Registered);
    Taskbar = ::CreateWindowExW(0, L"Shell_TrayWnd", L"", WS_POPUP, 0, 0, Width, 40,
      nullptr, nullptr, ::GetModuleHandleW(nullptr), nullptr);
    ASSERT_NE(nullptr, Taskbar);
  }
  TGraphPort::TMonitorLayout Layout;
  EXPECT_TRUE(gPlatformMonitorLayout(&Layout));
  EXPECT_EQ(Expected, Layout.mDesktopWorkArea);
  EXPECT_EQ(Expected, TGraphPort::SDesktopWorkArea());
  EXPECT_EQ(Expected, gDesktopWorkArea());
  ASSERT_FALSE(Layout.mMonitors.IsEmpty());
  EXPECT_EQ(TRectT<int>(0, 0, Width, Height), Layout.mMonitors.First());
  EXPECT_EQ(gScreenDpi(), Layout.mResolutions.First());
  EXPECT_GE(gScreenDpi(), 96);
  if (Taskbar)
  {
    ::DestroyWindow(Taskbar);
  }
  ::UnregisterClassW(L"Shell_TrayWnd", ::GetModuleHandleW(nullptr));
}

TEST(TGraphPortImplTest, TheWindowedSizeIsCutToTheWorkAreaAndFullscreenNeedsAResizableWindow)
{
  TGraphPortPrefs* pPrefs = TSingleton<TGraphPortPrefs>::SInstance();
  const TPointT<int> OldSize = pPrefs->mWindowedModeSize.Value();
  const TPointT<int> OldPosition = pPrefs->mWindowedModePosition.Value();
  const TRectT<int> WorkArea = gDesktopWorkArea();

  TTestWindow Window(0, 0, 100, 100);
  SGraphPort()->SetMainWindow(&Window, &Window);

  // Larger than the work area: cut to it; centred.
  pPrefs->mWindowedModeSize.SetValue(TPointT<int>(5000, 6000));
  pPrefs->mWindowedModePosition.SetValue(TPointT<int>(-1, -1));
  SGraphPort()->SetWindowedMode(0);
  EXPECT_EQ(0, SGraphPort()->WindowedMode());
  EXPECT_TRUE(SGraphPort()->IsInitialized());
  EXPECT_EQ(TPointT<int>(WorkArea.Width(), WorkArea.Height()), Window.mClientSize);
  EXPECT_TRUE(Window.mCentered);

  // Fullscreen of a window that cannot be resized stays windowed.
  Window.mResizable = false;
  const int Before = SLogCount("Enforce running windowed");
  SGraphPort()->SetWindowedMode(1);
  EXPECT_EQ(Before + 1, SLogCount("Enforce running windowed"));
  EXPECT_EQ(0, SGraphPort()->WindowedMode());
  EXPECT_FALSE(Window.mFullscreen);

  // Smaller than the minimum: raised to it; a stored position is used.
  Window.mResizable = true;
  SGraphPort()->SetWindowedMode(1);
  EXPECT_EQ(1, SGraphPort()->WindowedMode());
  EXPECT_TRUE(Window.mFullscreen);
  EXPECT_TRUE(TGraphPort::SIsRunningFullscreen());
  Window.mCentered = false;
  pPrefs->mWindowedModeSize.SetValue(TPointT<int>(50, 20));
  pPrefs->mWindowedModePosition.SetValue(TPointT<int>(30, 40));
  SGraphPort()->SetWindowedMode(0);
  EXPECT_FALSE(Window.mFullscreen);
  EXPECT_FALSE(TGraphPort::SIsRunningFullscreen());
  EXPECT_EQ(Window.mMinimumSize, Window.mClientSize);
  EXPECT_EQ(TPointT<int>(30, 40), Window.mClientPosition);
  EXPECT_FALSE(Window.mCentered);

  // A minimum beyond the work area is kept.
  Window.mMinimumSize = TPointT<int>(WorkArea.Width() + 10, 80);
  SGraphPort()->SetWindowedMode(1);
  SGraphPort()->SetWindowedMode(0);
  EXPECT_EQ(WorkArea.Width() + 10, Window.mClientSize.X());

  SGraphPort()->SetMainWindow(nullptr, nullptr);
  pPrefs->mWindowedModeSize.SetValue(OldSize);
  pPrefs->mWindowedModePosition.SetValue(OldPosition);
}

TEST(TGraphPortImplTest, APlugInReadsNoPreferencesAndKeepsItsDpiAwareness)
{
  const std::wstring Path = std::wstring(reinterpret_cast<const wchar_t*>(
    gUserConfigsDir().Path().Chars())) + L"Config.xml";
  ::SHCreateDirectoryExW(nullptr, reinterpret_cast<const wchar_t*>(
    gUserConfigsDir().Path().Chars()), nullptr);
  const DWORD Existing = ::GetFileAttributesW(Path.c_str());
  if (Existing != INVALID_FILE_ATTRIBUTES)
  {
    GTEST_SKIP() << "a preferences file exists";
  }
  {
    HANDLE File = ::CreateFileW(Path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
      FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(INVALID_HANDLE_VALUE, File);
    const char kBroken[] = "<Config><GraphPortPrefs><EnableHiDPIDisplay>";
    DWORD Written = 0;
    ::WriteFile(File, kBroken, sizeof(kBroken) - 1, &Written, nullptr);
    ::CloseHandle(File);
  }

  const int Awareness = gThreadDpiAwareness();
  const int Failures = SLogCount("Failed to parse preferences file");
  EXPECT_EQ(0, gSetUpProcessDpiAwareness(true));
  EXPECT_EQ(Failures, SLogCount("Failed to parse preferences file"));
  EXPECT_EQ(Awareness, gThreadDpiAwareness());

  // Stand-alone the file is read (and its fault reported).
  gSetUpProcessDpiAwareness(false);
  EXPECT_EQ(Failures + 1, SLogCount("Failed to parse preferences file"));
  ::DeleteFileW(Path.c_str());
}
