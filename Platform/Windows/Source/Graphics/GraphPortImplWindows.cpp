#include "Platform/Windows/Source/Graphics/GraphPortImplWindows.h"

#include "Framework/CoreTypes/Source/Exception.h"
#include "Framework/CoreTypes/Source/FolderLocations.h"
#include "Framework/CoreTypes/Source/Log.h"
#include "Framework/CoreTypes/Source/StringTranslation.h"
#include "Framework/CoreTypes/Source/System.h"
#include "Framework/CoreTypes/Source/ValueToString.h"
#include "Framework/Graphics/Source/Cursor.h"
#include "Framework/Graphics/Source/DirtyScanlines.h"
#include "Framework/Graphics/Source/GraphicsInit.h"
#include "Framework/Graphics/Source/GraphPortPrefs.h"
#include "Framework/Graphics/Source/GraphPortWindow.h"

#include <boost/property_tree/ptree.hpp>
#include <boost/property_tree/xml_parser.hpp>

#include <objbase.h>

#include <algorithm>
#include <cstring>
#include <exception>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

namespace
{
  void gGraphPortLog(const char* pCategory, const char* pText)
  {
    if (TLog* pLog = TLog::SLog())
    {
      pLog->AddLineNoVarArgs(pCategory, pText);
    }
  }

  struct TUncountedDelete
  {
    void operator()(TReferenceCountable* pObject) const { pObject->Delete(); }
  };

  TRectT<int> gToRect(const RECT& Rect)
  {
    return TRectT<int>(Rect.left, Rect.top, Rect.right - Rect.left, Rect.bottom - Rect.top);
  }

  RECT gToRECT(const TRectT<int>& Rect)
  {
    RECT Result;
    Result.left = Rect.Left();
    Result.top = Rect.Top();
    Result.right = Rect.Right();
    Result.bottom = Rect.Bottom();
    return Result;
  }

  // A logical rectangle in the pixels of a scale factor.
  TRectT<int> gScaleRect(const TRectT<int>& Rect, const TFraction& Scale)
  {
    const int N = Scale.Numerator();
    const int D = Scale.Denominator();
    if (N == D || D == 0)
    {
      return Rect;
    }
    const int Left = Rect.Left() * N / D;
    const int Top = Rect.Top() * N / D;
    return TRectT<int>(Left, Top, Rect.Right() * N / D - Left, Rect.Bottom() * N / D - Top);
  }

  TRectT<int> gVirtualScreen()
  {
    return TRectT<int>(::GetSystemMetrics(SM_XVIRTUALSCREEN),
      ::GetSystemMetrics(SM_YVIRTUALSCREEN), ::GetSystemMetrics(SM_CXVIRTUALSCREEN),
      ::GetSystemMetrics(SM_CYVIRTUALSCREEN));
  }

  DDSURFACEDESC2 gEmptySurfaceDescription()
  {
    DDSURFACEDESC2 Description;
    std::memset(&Description, 0, sizeof(Description));
    Description.dwSize = sizeof(Description);
    return Description;
  }

  // -- DPI awareness functions of user32, looked up once per process ---------

  typedef BOOL (WINAPI* TSetProcessDPIAware)();
  typedef HRESULT (WINAPI* TSetProcessDpiAwarenessInternal)(int Awareness);
  typedef DPI_AWARENESS_CONTEXT (WINAPI* TGetThreadDpiAwarenessContext)();
  typedef DPI_AWARENESS_CONTEXT (WINAPI* TSetThreadDpiAwarenessContext)(
    DPI_AWARENESS_CONTEXT Context);
  typedef DPI_AWARENESS_CONTEXT (WINAPI* TGetWindowDpiAwarenessContext)(HWND Window);
  typedef int (WINAPI* TGetAwarenessFromDpiAwarenessContext)(DPI_AWARENESS_CONTEXT Context);

  struct TDpiFunctions
  {
    bool mLookedUp = false;
    TSetProcessDpiAwarenessInternal mpSetProcessDpiAwarenessInternal = nullptr;
    TSetProcessDPIAware mpSetProcessDPIAware = nullptr;
    TGetThreadDpiAwarenessContext mpGetThreadDpiAwarenessContext = nullptr;
    TSetThreadDpiAwarenessContext mpSetThreadDpiAwarenessContext = nullptr;
    TGetWindowDpiAwarenessContext mpGetWindowDpiAwarenessContext = nullptr;
    TGetAwarenessFromDpiAwarenessContext mpGetAwarenessFromDpiAwarenessContext = nullptr;
  };

  // Process-wide; written on the GUI thread at start-up.
  TDpiFunctions sDpiFunctions;
  int sStartupDpiAwareness = -1;

  template <class TFunc>
  void gLookUp(HMODULE Module, const char* pName, TFunc& rpFunc)
  {
    rpFunc = reinterpret_cast<TFunc>(reinterpret_cast<void*>(::GetProcAddress(Module, pName)));
  }

  const TDpiFunctions& SLoadDpiAwarenessFunctions()
  {
    if (!sDpiFunctions.mLookedUp)
    {
      sDpiFunctions.mLookedUp = true;
      if (HMODULE User32 = ::GetModuleHandleW(L"user32.dll"))
      {
        gLookUp(User32, "SetProcessDpiAwarenessInternal",
          sDpiFunctions.mpSetProcessDpiAwarenessInternal);
        gLookUp(User32, "SetProcessDPIAware", sDpiFunctions.mpSetProcessDPIAware);
        gLookUp(User32, "GetThreadDpiAwarenessContext",
          sDpiFunctions.mpGetThreadDpiAwarenessContext);
        gLookUp(User32, "SetThreadDpiAwarenessContext",
          sDpiFunctions.mpSetThreadDpiAwarenessContext);
        gLookUp(User32, "GetWindowDpiAwarenessContext",
          sDpiFunctions.mpGetWindowDpiAwarenessContext);
        gLookUp(User32, "GetAwarenessFromDpiAwarenessContext",
          sDpiFunctions.mpGetAwarenessFromDpiAwarenessContext);
      }
    }
    return sDpiFunctions;
  }

  // The HiDPI preference, read from "Config.xml" before the preferences
  // document exists: on unless the file says otherwise.
  bool gHiDpiPreferenceFromFile()
  {
    const std::filesystem::path Path(std::wstring(reinterpret_cast<const wchar_t*>(
      (gUserConfigsDir().Path() + TString("Config.xml")).Chars())));
    std::ifstream Stream(Path, std::ios::in | std::ios::binary);
    if (!Stream.is_open())
    {
      return true;
    }

    bool Enabled = true;
    try
    {
      boost::property_tree::ptree Tree;
      boost::property_tree::read_xml(Stream, Tree,
        boost::property_tree::xml_parser::no_comments |
        boost::property_tree::xml_parser::trim_whitespace);
      // The preferences sit below the document's root element, as for the
      // early read of the scale factor.
      if (!Tree.empty())
      {
        const boost::property_tree::ptree& Root = Tree.front().second;
        const boost::optional<const boost::property_tree::ptree&> Value =
          Root.get_child_optional("GraphPortPrefs.EnableHiDPIDisplay");
        bool Parsed = true;
        if (Value && StringToValue(Parsed, TString(Value->data().c_str(), TString::kUtf8)))
        {
          Enabled = Parsed;
        }
      }
    }
    catch (const std::exception& Exception)
    {
      if (TLog* pLog = TLog::SLog())
      {
        pLog->AddLine("GraphPort", "Failed to parse preferences file: %s", Exception.what());
      }
    }
    return Enabled;
  }

  // -- Monitors ---------------------------------------------------------------

  struct TMonitorEnumeration
  {
    TGraphPort::TMonitorLayout* mpLayout;
    int mResolution;
  };

  BOOL CALLBACK SEnumMonitorProc(HMONITOR Monitor, HDC, LPRECT, LPARAM Data)
  {
    try
    {
      TMonitorEnumeration* pEnumeration = reinterpret_cast<TMonitorEnumeration*>(Data);
      MONITORINFO Info;
      std::memset(&Info, 0, sizeof(Info));
      Info.cbSize = sizeof(Info);
      if (::GetMonitorInfoW(Monitor, &Info))
      {
        pEnumeration->mpLayout->mMonitors.Append(gToRect(Info.rcMonitor));
        pEnumeration->mpLayout->mWorkAreas.Append(gToRect(Info.rcWork));
        pEnumeration->mpLayout->mResolutions.Append(pEnumeration->mResolution);
      }
      return TRUE;
    }
    catch (...)
    {
      return FALSE;
    }
  }
}

// -------------------------------------------------------------------------------------------------

TRectT<int> gDesktopWorkAreaFor(const TRectT<int>& VirtualScreen, const RECT* pTaskbar)
{
  if (!pTaskbar)
  {
    return VirtualScreen;
  }
  TRectT<int> Result = VirtualScreen;
  const int Width = pTaskbar->right - pTaskbar->left;
  const int Height = pTaskbar->bottom - pTaskbar->top;
  if (Width > Height)
  {
    Result.SetHeight(VirtualScreen.Height() - Height);
    if (!(pTaskbar->top > VirtualScreen.Height() / 2))
    {
      Result.SetTop(VirtualScreen.Top() + pTaskbar->bottom);
    }
  }
  else
  {
    Result.SetWidth(VirtualScreen.Width() - Width);
    if (!(pTaskbar->left > VirtualScreen.Width() / 2))
    {
      Result.SetLeft(VirtualScreen.Left() + pTaskbar->right);
    }
  }
  return Result;
}

TRectT<int> gDesktopWorkArea()
{
  RECT Taskbar;
  HWND TaskbarWindow = ::FindWindowW(L"Shell_TrayWnd", nullptr);
  const bool HasTaskbar = TaskbarWindow && ::GetWindowRect(TaskbarWindow, &Taskbar);
  return gDesktopWorkAreaFor(gVirtualScreen(), HasTaskbar ? &Taskbar : nullptr);
}

int gScreenDpi()
{
  HDC Dc = ::GetDC(nullptr);
  if (!Dc)
  {
    return TGraphPort::kDefaultMonitorDpi;
  }
  const int Dpi = ::GetDeviceCaps(Dc, LOGPIXELSX);
  ::ReleaseDC(nullptr, Dc);
  return std::max(Dpi, (int)TGraphPort::kDefaultMonitorDpi);
}

bool gPlatformMonitorLayout(TGraphPort::TMonitorLayout* pLayout)
{
  pLayout->mDesktopWorkArea = gDesktopWorkArea();
  pLayout->mMonitors.Empty();
  pLayout->mWorkAreas.Empty();
  pLayout->mResolutions.Empty();

  TMonitorEnumeration Enumeration = { pLayout, gScreenDpi() };
  ::EnumDisplayMonitors(nullptr, nullptr, SEnumMonitorProc,
    reinterpret_cast<LPARAM>(&Enumeration));
  if (pLayout->mMonitors.IsEmpty())
  {
    const TRectT<int> Screen = gVirtualScreen();
    if (Screen.IsEmpty())
    {
      return false;
    }
    pLayout->mMonitors.Append(Screen);
    pLayout->mWorkAreas.Append(pLayout->mDesktopWorkArea);
    pLayout->mResolutions.Append(Enumeration.mResolution);
  }
  return true;
}

// -------------------------------------------------------------------------------------------------

int gSetUpProcessDpiAwareness(bool RunningAsPlugin)
{
  if (RunningAsPlugin)
  {
    return 0;
  }
  const TDpiFunctions& rFunctions = SLoadDpiAwarenessFunctions();
  if (gHiDpiPreferenceFromFile())
  {
    if (rFunctions.mpSetProcessDpiAwarenessInternal)
    {
      return (int)rFunctions.mpSetProcessDpiAwarenessInternal(1);
    }
    if (rFunctions.mpSetProcessDPIAware)
    {
      return rFunctions.mpSetProcessDPIAware() ? 0 : (int)E_ACCESSDENIED;
    }
  }
  else
  {
    if (rFunctions.mpSetThreadDpiAwarenessContext)
    {
      return rFunctions.mpSetThreadDpiAwarenessContext(DPI_AWARENESS_CONTEXT_UNAWARE) ?
        0 : (int)E_FAIL;
    }
    if (rFunctions.mpSetProcessDpiAwarenessInternal)
    {
      return (int)rFunctions.mpSetProcessDpiAwarenessInternal(0);
    }
  }
  return (int)E_FAIL;
}

int gThreadDpiAwareness()
{
  const TDpiFunctions& rFunctions = SLoadDpiAwarenessFunctions();
  if (!rFunctions.mpGetThreadDpiAwarenessContext ||
      !rFunctions.mpGetAwarenessFromDpiAwarenessContext)
  {
    return -1;
  }
  return rFunctions.mpGetAwarenessFromDpiAwarenessContext(
    rFunctions.mpGetThreadDpiAwarenessContext());
}

int gWindowDpiAwareness(HWND Window)
{
  const TDpiFunctions& rFunctions = SLoadDpiAwarenessFunctions();
  if (!Window || !rFunctions.mpGetWindowDpiAwarenessContext ||
      !rFunctions.mpGetAwarenessFromDpiAwarenessContext)
  {
    return -1;
  }
  return rFunctions.mpGetAwarenessFromDpiAwarenessContext(
    rFunctions.mpGetWindowDpiAwarenessContext(Window));
}

int gStartupDpiAwareness()
{
  return sStartupDpiAwareness;
}

TThreadDpiAwarenessScope::TThreadDpiAwarenessScope(HWND Window)
  : mpPreviousContext(nullptr)
{
  const TDpiFunctions& rFunctions = SLoadDpiAwarenessFunctions();
  if (!rFunctions.mpGetThreadDpiAwarenessContext || !rFunctions.mpSetThreadDpiAwarenessContext ||
      !rFunctions.mpGetWindowDpiAwarenessContext ||
      !rFunctions.mpGetAwarenessFromDpiAwarenessContext)
  {
    return;
  }
  const int WindowAwareness = gWindowDpiAwareness(Window);
  if (WindowAwareness != -1 && WindowAwareness != gThreadDpiAwareness())
  {
    mpPreviousContext = rFunctions.mpSetThreadDpiAwarenessContext(
      rFunctions.mpGetWindowDpiAwarenessContext(Window));
  }
}

TThreadDpiAwarenessScope::~TThreadDpiAwarenessScope()
{
  if (mpPreviousContext)
  {
    SLoadDpiAwarenessFunctions().mpSetThreadDpiAwarenessContext(
      static_cast<DPI_AWARENESS_CONTEXT>(mpPreviousContext));
  }
}

// -------------------------------------------------------------------------------------------------

TGraphPort* gCreateGraphPort()
{
  TGraphPort* pGraphPort = TSingleton<TGraphPort>::SCreate(TGraphPortImpl::SCreateInstance);
  gCreateSurfaceImplGlobals();
  return pGraphPort;
}

void gPlatformGraphicsInstanceStarts()
{
}

void gPlatformGraphicsExit()
{
  gDestroySurfaceImplGlobals();
}

TGraphPort* TGraphPortImpl::SCreateInstance()
{
  return new TGraphPortImpl();
}

TGraphPortImpl::TGraphPortImpl()
  : mMode(2),
    mIsInitialized(false),
    mComInitialized(false),
    mSpansSeveralMonitors(false),
    mpDirectDraw(nullptr),
    mpClipper(nullptr),
    mDisplayMode(gEmptySurfaceDescription())
{
  const HRESULT ComResult = ::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
  if (FAILED(ComResult))
  {
    if (TLog* pLog = TLog::SLog())
    {
      pLog->AddLine("GraphPort", "COM FAILED to initialize (Error: %d)!", (int)ComResult);
    }
  }
  else
  {
    mComInitialized = true;
  }

  if (!TSystem::RunningAsPlugin())
  {
    const int DpiResult = gSetUpProcessDpiAwareness(false);
    if (DpiResult < 0)
    {
      if (TLog* pLog = TLog::SLog())
      {
        pLog->AddLine("GraphPort", "FAILED to enable process DPI awareness (Error: %d)!",
          DpiResult);
      }
    }
  }

  sStartupDpiAwareness = gThreadDpiAwareness();
  if (TLog* pLog = TLog::SLog())
  {
    pLog->AddLine("GraphPort", "Running in DPI awareness mode: %d", sStartupDpiAwareness);
  }

  gGraphPortLog("GraphPort", "Initializing DirectX...");
  try
  {
    CreateDirectDraw(nullptr, "SetCooperativeLevel failed (%s)!");
  }
  catch (...)
  {
    ReleaseDirectDraw();
    if (mComInitialized)
    {
      ::CoUninitialize();
      mComInitialized = false;
    }
    throw;
  }
  mSpansSeveralMonitors = ComputeSpansSeveralMonitors();
}

TGraphPortImpl::~TGraphPortImpl()
{
  ResetInitialized();
  if (mComInitialized)
  {
    ::CoUninitialize();
  }
  mpPrimarySurface = nullptr;
}

void TGraphPortImpl::CreateDirectDraw(const char* pCreateFailure,
  const char* pCooperativeLevelFailure)
{
  void* pDirectDraw = nullptr;
  HRESULT Result = ::DirectDrawCreateEx(nullptr, &pDirectDraw, IID_IDirectDraw7, nullptr);
  if (FAILED(Result) || !pDirectDraw)
  {
    const TString Name(gDirectDrawErrorText(Result), TString::kUtf8);
    if (pCreateFailure)
    {
      throw TReadableException(TStringTranslation::Translate(pCreateFailure, Name));
    }
    throw TReadableException(TStringTranslation::Translate(
      "DirectX failed to open (%s).\n\nDirectX 8 or higher must be installed in order to run "
      "$MProductString. DirectX is free, and can be downloaded at "
      "'https://www.microsoft.com/download/details.aspx?id=35'.", Name));
  }
  mpDirectDraw = static_cast<IDirectDraw7*>(pDirectDraw);

  Result = mpDirectDraw->SetCooperativeLevel(nullptr, DDSCL_NORMAL);
  if (FAILED(Result))
  {
    throw TReadableException(TStringTranslation::Translate(pCooperativeLevelFailure,
      TString(gDirectDrawErrorText(Result), TString::kUtf8)));
  }

  mDisplayMode = gEmptySurfaceDescription();
  Result = mpDirectDraw->GetDisplayMode(&mDisplayMode);
  if (FAILED(Result))
  {
    throw TReadableException(TStringTranslation::Translate("GetDisplayMode failed (%s)!",
      TString(gDirectDrawErrorText(Result), TString::kUtf8)));
  }
}

void TGraphPortImpl::ReleaseDirectDraw()
{
  mpPrimarySurface = nullptr;
  if (mpClipper)
  {
    mpClipper->Release();
    mpClipper = nullptr;
  }
  if (mpDirectDraw)
  {
    mpDirectDraw->Release();
    mpDirectDraw = nullptr;
  }
}

bool TGraphPortImpl::ComputeSpansSeveralMonitors() const
{
  return gDesktopWorkArea() != SWorkAreaAt(TPointT<int>(0, 0));
}

bool TGraphPortImpl::IsInitialized() const
{
  return mIsInitialized && WindowedMode() != 2;
}

int TGraphPortImpl::WindowedMode() const
{
  return mMode;
}

void TGraphPortImpl::SetWindowedMode(int Mode)
{
  if (mMode == 2)
  {
    CreatePrimarySurface();
  }

  // Without a main window (always so in a plug-in) there is nothing to switch.
  TGraphPortWindow* pMain = mpMainPlatformWindow;
  if (!pMain)
  {
    return;
  }

  int Result = Mode;
  if (Result == 1 && !pMain->IsResizable())
  {
    gGraphPortLog("GraphPort", "Enforce running windowed");
    Result = 0;
  }
  if (Result == mMode)
  {
    return;
  }

  const TGraphPortApplicationLink& rLink = gGraphPortApplicationLink();
  const bool Running = gGraphPortApplicationIsRunning();
  if (Running && rLink.mpSendBeforeSwitchingWindowedMode &&
      !rLink.mpSendBeforeSwitchingWindowedMode())
  {
    return;
  }

  mMode = 2;
  mIsInitialized = false;
  if (Result == 0)
  {
    gGraphPortLog("GraphPort", "Initializing in WindowedMode");
    EnterWindowedMode();
  }
  else
  {
    gGraphPortLog("GraphPort", "Initializing in FullscreenMode");
    EnterFullscreenMode();
  }
  gGraphPortLog("GraphPort", "Successfully initialized");
  mMode = Result;
  mIsInitialized = true;

  if (Running && rLink.mpSendAfterSwitchingWindowedMode)
  {
    rLink.mpSendAfterSwitchingWindowedMode();
  }
}

void TGraphPortImpl::EnterFullscreenMode()
{
  TGraphPortWindow* pMain = mpMainPlatformWindow;
  mMode = 1;
  const bool Running = gGraphPortApplicationIsRunning();
  const TGraphPortPrefs* pPrefs = TSingleton<TGraphPortPrefs>::SInstance();
  const TRectT<int> Rect = SMonitorRectAt(pPrefs ? pPrefs->mFullScreenMonitorMatchPos.Value() :
    TPointT<int>(0, 0));
  pMain->EnterFullscreen(Rect);
  SSetFullscreenState(true, Rect);
  if (Running)
  {
    pMain->Show(true, true);
  }
  if (TCursor* pCursor = TSingleton<TCursor>::SInstance())
  {
    pCursor->SetShape(0);
  }
}

void TGraphPortImpl::EnterWindowedMode()
{
  TGraphPortWindow* pMain = mpMainPlatformWindow;
  mMode = 0;
  SSetFullscreenState(false, TRectT<int>(0, 0, 0, 0));

  const TRectT<int> WorkArea = gDesktopWorkArea();
  gPlaceWindowInWindowedMode(pMain,
    gWindowedModeClientSize(pMain, TPointT<int>(WorkArea.Width(), WorkArea.Height())));
}

TGraphPortWindow* TGraphPortImpl::MainWindow() const
{
  return mpMainWindow;
}

void* TGraphPortImpl::PlatformDisplay() const
{
  return mpDirectDraw;
}

void TGraphPortImpl::UpdateScaleFactor()
{
  TPixelCopyGraphPort::UpdateScaleFactor();

  ReleaseDirectDraw();
  CreateDirectDraw("Recreating the DirectDraw interface failed (DirectDrawCreateEx: %s)!",
    "Recreating the DirectDraw interface failed (SetCooperativeLevel %s)!");

  if (TSurfaceImplGlobals* pGlobals = TSingleton<TSurfaceImplGlobals>::SInstance())
  {
    pGlobals->RestoreAllSurfaces();
  }
}

DDSURFACEDESC2 TGraphPortImpl::SOffscreenSurfaceDescription(const DDSURFACEDESC2& DisplayMode,
  const TPointT<int>& Size, DWORD Caps)
{
  DDSURFACEDESC2 Description = gEmptySurfaceDescription();
  Description.dwFlags = DDSD_CAPS | DDSD_HEIGHT | DDSD_WIDTH;
  Description.dwWidth = (DWORD)Size.X();
  Description.dwHeight = (DWORD)Size.Y();
  Description.ddsCaps.dwCaps = Caps;
  if (DisplayMode.ddpfPixelFormat.dwRGBBitCount < 16)
  {
    // Palette modes draw into RGB555 surfaces of their own.
    Description.dwFlags |= DDSD_PIXELFORMAT;
    Description.ddpfPixelFormat.dwSize = sizeof(DDPIXELFORMAT);
    Description.ddpfPixelFormat.dwFlags = DDPF_RGB;
    Description.ddpfPixelFormat.dwRGBBitCount = 16;
    Description.ddpfPixelFormat.dwRBitMask = 0x7C00;
    Description.ddpfPixelFormat.dwGBitMask = 0x3E0;
    Description.ddpfPixelFormat.dwBBitMask = 0x1F;
  }
  return Description;
}

IDirectDrawSurface7* TGraphPortImpl::CreateDirectDrawSurface(const TPointT<int>& Size)
{
  if (!mpDirectDraw)
  {
    return nullptr;
  }
  IDirectDrawSurface7* pSurface = nullptr;
  DDSURFACEDESC2 Description = SOffscreenSurfaceDescription(mDisplayMode, Size,
    DDSCAPS_OFFSCREENPLAIN | DDSCAPS_SYSTEMMEMORY);
  HRESULT Result = mpDirectDraw->CreateSurface(&Description, &pSurface, nullptr);
  if (FAILED(Result))
  {
    pSurface = nullptr;
    Description = SOffscreenSurfaceDescription(mDisplayMode, Size, DDSCAPS_OFFSCREENPLAIN);
    Result = mpDirectDraw->CreateSurface(&Description, &pSurface, nullptr);
  }
  if (FAILED(Result))
  {
    if (TLog* pLog = TLog::SLog())
    {
      pLog->AddLine("GraphPort", "Creating a surface of size %d,%d FAILED (%s)", Size.X(),
        Size.Y(), gDirectDrawErrorText(Result));
    }
    return nullptr;
  }
  return pSurface;
}

TSurface* TGraphPortImpl::CreateWindowSurface(TGraphPortWindow* pWindow,
  const TPointT<int>& Size)
{
  (void)pWindow;
  IDirectDrawSurface7* pSurface = CreateDirectDrawSurface(Size);
  return pSurface ? new TSurfaceImpl(pSurface, Size) : nullptr;
}

TSurface* TGraphPortImpl::CreateOffscreenSurface(const TPointT<int>& Size, int Unused,
  const TSurface::TPresentCallback& RestoreCallback)
{
  (void)Unused;
  IDirectDrawSurface7* pNative = CreateDirectDrawSurface(Size);
  if (!pNative)
  {
    throw TReadableException(TStringTranslation::Translate(
      "Internal Error: Failed to create an offscreen surface with size %s,%s",
      ToString(Size.X()), ToString(Size.Y())));
  }

  // Not counted until the caller takes it.
  std::unique_ptr<TSurfaceImpl, TUncountedDelete> pSurface(new TSurfaceImpl(pNative, Size));
  if (!pSurface->Lock() || !pSurface->LockPixels())
  {
    throw TReadableException(TStringTranslation::Translate(
      "Internal Error: Failed to lock an offscreen surface"));
  }

  pSurface->Fill(TColor(0, 0, 0));
  pSurface->SetPresentCallback(RestoreCallback);
  return pSurface.release();
}

TSurfaceImpl* TGraphPortImpl::CreatePrimarySurface()
{
  mpPrimarySurface = nullptr;
  if (mpClipper)
  {
    mpClipper->Release();
    mpClipper = nullptr;
  }
  if (!mpDirectDraw)
  {
    throw TReadableException(TStringTranslation::Translate(
      "CreateSurface (primary) failed with the error: '%s'!",
      TString(gDirectDrawErrorText(DDERR_NOTINITIALIZED), TString::kUtf8)));
  }

  DDSURFACEDESC2 Description = gEmptySurfaceDescription();
  Description.dwFlags = DDSD_CAPS;
  Description.ddsCaps.dwCaps = DDSCAPS_PRIMARYSURFACE | DDSCAPS_SYSTEMMEMORY;
  IDirectDrawSurface7* pNative = nullptr;
  HRESULT Result = mpDirectDraw->CreateSurface(&Description, &pNative, nullptr);
  if (FAILED(Result))
  {
    pNative = nullptr;
    Description.ddsCaps.dwCaps = DDSCAPS_PRIMARYSURFACE;
    Result = mpDirectDraw->CreateSurface(&Description, &pNative, nullptr);
  }
  if (FAILED(Result))
  {
    throw TReadableException(TStringTranslation::Translate(
      "CreateSurface (primary) failed with the error: '%s'!",
      TString(gDirectDrawErrorText(Result), TString::kUtf8)));
  }
  mpPrimarySurface = new TSurfaceImpl(pNative, TPointT<int>(
    ::GetSystemMetrics(SM_CXVIRTUALSCREEN), ::GetSystemMetrics(SM_CYVIRTUALSCREEN)));

  HWND Window = nullptr;
  if (mpMainPlatformWindow && mpMainPlatformWindow->PlatformWindowHandle())
  {
    Window = (HWND)mpMainPlatformWindow->PlatformWindowHandle();
  }
  else if (TSystem::ApplicationHandle())
  {
    Window = (HWND)TSystem::ApplicationHandle();
  }
  else
  {
    Window = (HWND)TSystem::StartupSplashHandle();
  }
  if (Window)
  {
    Result = mpDirectDraw->CreateClipper(0, &mpClipper, nullptr);
    if (FAILED(Result))
    {
      mpClipper = nullptr;
      throw TReadableException(TStringTranslation::Translate("CreateClipper failed (%s).",
        TString(gDirectDrawErrorText(Result), TString::kUtf8)));
    }
    Result = mpClipper->SetHWnd(0, Window);
    if (SUCCEEDED(Result))
    {
      Result = pNative->SetClipper(mpClipper);
    }
    if (FAILED(Result))
    {
      throw TReadableException(TStringTranslation::Translate("SetClipper failed (%s).",
        TString(gDirectDrawErrorText(Result), TString::kUtf8)));
    }
  }

  mSpansSeveralMonitors = ComputeSpansSeveralMonitors();
  return mpPrimarySurface.Object();
}

TSurfaceImpl* TGraphPortImpl::PrimarySurface() const
{
  return mpPrimarySurface.Object();
}

const DDSURFACEDESC2& TGraphPortImpl::DisplayMode() const
{
  return mDisplayMode;
}

bool TGraphPortImpl::SUsesGdiPresentation(const DDSURFACEDESC2& Source,
  const DDSURFACEDESC2& Primary, bool CompatibilityBlitMode, bool SpansSeveralMonitors)
{
  return Source.ddpfPixelFormat.dwFlags != Primary.ddpfPixelFormat.dwFlags ||
    Source.ddpfPixelFormat.dwRGBBitCount != Primary.ddpfPixelFormat.dwRGBBitCount ||
    CompatibilityBlitMode || SpansSeveralMonitors;
}

bool TGraphPortImpl::ChoosePresentationPath(TSurfaceImpl* pSource, bool& rUsesGdi)
{
  DDSURFACEDESC2 Source = gEmptySurfaceDescription();
  DDSURFACEDESC2 Primary = gEmptySurfaceDescription();
  if (FAILED(pSource->DirectDrawSurface()->GetSurfaceDesc(&Source)) ||
      FAILED(mpPrimarySurface->DirectDrawSurface()->GetSurfaceDesc(&Primary)))
  {
    return false;
  }
  const TGraphPortPrefs* pPrefs = TSingleton<TGraphPortPrefs>::SInstance();
  const bool Compatibility = !pPrefs || pPrefs->mCompatibilityBlitMode.Value();
  rUsesGdi = SUsesGdiPresentation(Source, Primary, Compatibility, mSpansSeveralMonitors);
  return true;
}

void TGraphPortImpl::UpdateClipperWindow(HWND Window)
{
  if (!mpClipper)
  {
    return;
  }
  HWND Current = nullptr;
  if (SUCCEEDED(mpClipper->GetHWnd(&Current)) && Current != Window)
  {
    mpClipper->SetHWnd(0, Window);
  }
}

void TGraphPortImpl::PresentRect(TGraphPortWindow* pWindow, const TPointT<int>& Destination,
  TSurface* pSurface, const TRectT<int>& SourceRect)
{
  (void)PresentRectWithResult(pWindow, Destination, pSurface, SourceRect);
}

int TGraphPortImpl::PresentRectWithResult(TGraphPortWindow* pWindow,
  const TPointT<int>& Destination, TSurface* pSurface, const TRectT<int>& SourceRect)
{
  TSurfaceImpl* pSource = dynamic_cast<TSurfaceImpl*>(pSurface);
  if (!pWindow || !pSource || !pSource->DirectDrawSurface())
  {
    return 0;
  }
  if (!mpPrimarySurface)
  {
    try
    {
      CreatePrimarySurface();
    }
    catch (const TReadableException&)
    {
      return 0;
    }
  }
  if (!pWindow->IsVisible())
  {
    return 0;
  }

  const TFraction Scale = pWindow->ScaleFactor();
  const int N = Scale.Numerator();
  const int D = std::max(1, Scale.Denominator());
  const TRectT<int> Target(Destination.X() * N / D, Destination.Y() * N / D,
    SourceRect.Width() * N / D, SourceRect.Height() * N / D);
  const TRectT<int> Source = gScaleRect(SourceRect, pSource->ScaleFactor());
  const HWND Window = (HWND)pWindow->PlatformWindowHandle();

  bool UsesGdi = true;
  if (!ChoosePresentationPath(pSource, UsesGdi))
  {
    return 0;
  }

  if (UsesGdi)
  {
    HDC WindowDc = ::GetDC(Window);
    if (!WindowDc)
    {
      return 0;
    }
    HDC SourceDc = nullptr;
    const HRESULT DcResult = pSource->DirectDrawSurface()->GetDC(&SourceDc);
    if (FAILED(DcResult))
    {
      ::ReleaseDC(Window, WindowDc);
      return (int)DcResult;
    }
    BOOL Result = FALSE;
    if (Target.Width() != Source.Width() || Target.Height() != Source.Height())
    {
      const int OldMode = ::SetStretchBltMode(WindowDc, COLORONCOLOR);
      Result = ::StretchBlt(WindowDc, Target.Left(), Target.Top(), Target.Width(),
        Target.Height(), SourceDc, Source.Left(), Source.Top(), Source.Width(),
        Source.Height(), SRCCOPY);
      ::SetStretchBltMode(WindowDc, OldMode);
    }
    else
    {
      Result = ::BitBlt(WindowDc, Target.Left(), Target.Top(), Target.Width(), Target.Height(),
        SourceDc, Source.Left(), Source.Top(), SRCCOPY);
    }
    pSource->DirectDrawSurface()->ReleaseDC(SourceDc);
    ::ReleaseDC(Window, WindowDc);
    return (int)Result;
  }

  UpdateClipperWindow(Window);
  const TPointT<int> Client = pWindow->ClientPosition();
  RECT To = gToRECT(TRectT<int>(Target.Left() + Client.X(), Target.Top() + Client.Y(),
    Target.Width(), Target.Height()));
  RECT From = gToRECT(Source);
  IDirectDrawSurface7* pPrimary = mpPrimarySurface->DirectDrawSurface();
  IDirectDrawSurface7* pFrom = pSource->DirectDrawSurface();
  return (int)gDirectDrawRetry(pPrimary, [&]() {
    return pPrimary->Blt(&To, pFrom, &From, DDBLT_ASYNC, nullptr);
  });
}

void TGraphPortImpl::PresentDirtyAreas(TGraphPortWindow* pWindow,
  const TList<TRectT<int> >& DirtyRects)
{
  if (!pWindow || DirtyRects.IsEmpty())
  {
    return;
  }
  TSurfaceImpl* pSource = dynamic_cast<TSurfaceImpl*>(pWindow->Surface());
  if (!pSource || !pSource->DirectDrawSurface())
  {
    return;
  }
  if (!mpPrimarySurface)
  {
    try
    {
      CreatePrimarySurface();
    }
    catch (const TReadableException&)
    {
      return;
    }
  }

  const TPointT<int> Size = pSource->Size();
  const TFraction Scale = pWindow->ScaleFactor();
  TDirtyScanlines Scanlines(TRectT<int>(0, 0, Size.X(), Size.Y()));
  for (const TRectT<int>& rRect : DirtyRects)
  {
    Scanlines.AddRect(gScaleRect(rRect, Scale));
  }
  TList<TRectT<int> > Rects;
  Scanlines.GetDirtyRects(Rects);

  bool UsesGdi = true;
  if (!ChoosePresentationPath(pSource, UsesGdi))
  {
    return;
  }

  const HWND Window = (HWND)pWindow->PlatformWindowHandle();
  const TPointT<int> Client = pWindow->ClientPosition();
  if (UsesGdi)
  {
    HDC WindowDc = ::GetDC(Window);
    if (!WindowDc)
    {
      return;
    }
    POINT Offset = { 0, 0 };
    ::ScreenToClient(Window, &Offset);
    HDC SourceDc = nullptr;
    if (FAILED(pSource->DirectDrawSurface()->GetDC(&SourceDc)))
    {
      ::ReleaseDC(Window, WindowDc);
      return;
    }
    for (const TRectT<int>& rRect : Rects)
    {
      ::BitBlt(WindowDc, rRect.Left() + Client.X() + Offset.x,
        rRect.Top() + Client.Y() + Offset.y, rRect.Width(), rRect.Height(), SourceDc,
        rRect.Left(), rRect.Top(), SRCCOPY);
    }
    pSource->DirectDrawSurface()->ReleaseDC(SourceDc);
    ::ReleaseDC(Window, WindowDc);
    return;
  }

  UpdateClipperWindow(Window);
  IDirectDrawSurface7* pPrimary = mpPrimarySurface->DirectDrawSurface();
  IDirectDrawSurface7* pFrom = pSource->DirectDrawSurface();
  for (const TRectT<int>& rRect : Rects)
  {
    RECT From = gToRECT(rRect);
    RECT To = gToRECT(TRectT<int>(rRect.Left() + Client.X(), rRect.Top() + Client.Y(),
      rRect.Width(), rRect.Height()));
    gDirectDrawRetry(pPrimary, [&]() {
      return pPrimary->Blt(&To, pFrom, &From, DDBLT_ASYNC, nullptr);
    });
  }
  while (pPrimary->GetBltStatus(DDGBS_ISBLTDONE) == DDERR_WASSTILLDRAWING)
  {
    ::Sleep(0);
  }
}

void TGraphPortImpl::ResetInitialized()
{
  if (!mpDirectDraw)
  {
    return;
  }
  gGraphPortLog("GraphPort", "Releasing DirectX...");
  mIsInitialized = false;
  mMode = 2;
  ReleaseDirectDraw();
}

TPixelFormat TGraphPortImpl::SurfacePixelFormat(const TSurface* pSurface) const
{
  return static_cast<const TSurfaceImpl*>(pSurface)->PixelFormat();
}
