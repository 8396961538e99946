/*
 * Connects the graph port to X11: it measures monitors, creates surfaces over XImages and hands
 * finished areas to the window layer. The monitor layout takes the work area from root window
 * properties, then asks Xinerama for the screens and falls back to one screen-sized monitor.
 * Surface creation throws TReadableException when no image can be made, whereas presenting goes
 * through two function pointers and does nothing until SSetPresentFuncs() has installed them.
 * Those pointers, the window manager answer and the warning flag are file-level state without
 * locks.
 */
#include "Framework/Graphics/Source/GraphPortImpl.h"

#include "Framework/CoreTypes/Source/Exception.h"
#include "Framework/CoreTypes/Source/Log.h"
#include "Framework/CoreTypes/Source/StringTranslation.h"
#include "Framework/CoreTypes/Source/ValueToString.h"
#include "Framework/Graphics/Source/GraphPortPrefs.h"
#include "Framework/Graphics/Source/SurfaceImpl.h"
#include "Framework/Graphics/Source/XDisplay.h"
#include "Framework/Graphics/Source/XLibraries.h"

#include <X11/Xatom.h>

#include <algorithm>
#include <csetjmp>
#include <memory>

namespace
{
  // Process-wide, GUI threads only.
  enum { kNotTested = -1 };
  // Holds kNotTested until gIsWindowManagerRunning() has completed a probe, then 0 or 1 for the
  // rest of the process. A window manager started or stopped later goes unnoticed.
  int sWindowManagerRunning = kNotTested;
  bool sXineramaWarningGiven = false;

  TGraphPortImpl::TPresentDirtyAreasFunc spPresentDirtyAreasFunc = nullptr;
  TGraphPortImpl::TPresentRectFunc spPresentRectFunc = nullptr;

  void gGraphPortLog(const char* pCategory, const char* pText)
  {
    if (TLog* pLog = TLog::SLog())
    {
      pLog->AddLineNoVarArgs(pCategory, pText);
    }
  }

  TString gSizeText(int Value)
  {
    return ToString(Value);
  }

  // Lets a unique_ptr dispose of a surface through Delete() instead of a delete expression while
  // nobody holds a reference yet. After release() it is no longer involved.
  struct TUncountedDelete
  {
    void operator()(TReferenceCountable* pObject) const { pObject->Delete(); }
  };

  // Accepts null because gReadRootWindowProperty() leaves its output null on failure; callers can
  // free both results without checking which read worked.
  void gFreeXData(unsigned char* pData)
  {
    if (pData)
    {
      XFree(pData);
    }
  }

  TRectT<int> gRootGeometry(Display* pDisplay)
  {
    XWindowAttributes Attributes;
    // XGetWindowAttributes() returns zero on failure, and Attributes would then be uninitialized,
    // so the screen size known to the connection is used instead.
    if (!XGetWindowAttributes(pDisplay, DefaultRootWindow(pDisplay), &Attributes))
    {
      return TRectT<int>(0, 0, DisplayWidth(pDisplay, DefaultScreen(pDisplay)),
        DisplayHeight(pDisplay, DefaultScreen(pDisplay)));
    }
    return TRectT<int>(Attributes.x, Attributes.y, Attributes.width, Attributes.height);
  }

  // The work area of the current desktop; the root window where the window
  // manager publishes none, or none for the current desktop.
  TRectT<int> gX11DesktopWorkArea(Display* pDisplay)
  {
    unsigned long NumberOfAreaItems = 0;
    unsigned char* pAreas = nullptr;
    unsigned long NumberOfDesktopItems = 0;
    unsigned char* pDesktop = nullptr;

    // 128 items are enough for 32 desktops at four items each. A longer property counts as a
    // failed read, which leaves the root geometry as the result.
    const bool AreasRead = gReadRootWindowProperty("_NET_WORKAREA", 128,
      &NumberOfAreaItems, &pAreas) == 0;
    const bool DesktopRead = gReadRootWindowProperty("_NET_CURRENT_DESKTOP", 1,
      &NumberOfDesktopItems, &pDesktop) == 0;

    TRectT<int> Result = gRootGeometry(pDisplay);
    if (AreasRead && DesktopRead && NumberOfAreaItems % 4 == 0 && NumberOfDesktopItems == 1)
    {
      // Format-32 items arrive as longs.
      const long* pAreaItems = reinterpret_cast<const long*>(pAreas);
      const unsigned long Desktop =
        (unsigned long)(reinterpret_cast<const long*>(pDesktop)[0] & 0xff);
      // Each desktop owns four consecutive items: x, y, width and height. Desktop 1 uses items 4
      // to 7 and needs a count of at least 8; if only 4 were published, the root geometry stays.
      if (4 * Desktop + 4 <= NumberOfAreaItems)
      {
        Result = TRectT<int>((int)pAreaItems[4 * Desktop], (int)pAreaItems[4 * Desktop + 1],
          (int)pAreaItems[4 * Desktop + 2], (int)pAreaItems[4 * Desktop + 3]);
      }
    }

    gFreeXData(pAreas);
    gFreeXData(pDesktop);
    return Result;
  }

  // Xft's "dpi" resource, else the screen's size; never below 96.
  int gX11Resolution(Display* pDisplay)
  {
    const int Screen = DefaultScreen(pDisplay);
    int Dpi = 0;
    const char* pDpi = XGetDefault(pDisplay, "Xft", "dpi");
    if (!pDpi || !StringToValue(Dpi, TString(pDpi)))
    {
      const int HeightMM = DisplayHeightMM(pDisplay, Screen);
      // Pixels per inch from the height: 2160 pixels on 340 mm give about 54864 / 340, so 161. A
      // screen reporting 0 mm would divide by zero; it yields 0 and leaves the decision to the
      // lower limit below.
      Dpi = (HeightMM > 0) ?
        (int)((double)DisplayHeight(pDisplay, Screen) * 25.4) / HeightMM : 0;
    }
    return std::max(Dpi, (int)TGraphPort::kDefaultMonitorDpi);
  }

  // Appends Xinerama's screens; a crash inside the library disables it for
  // the rest of the process and leaves the layout without monitors.
  void gAppendXineramaScreens(Display* pDisplay, const TRectT<int>& DesktopWorkArea,
    int Resolution, TGraphPort::TMonitorLayout& Layout)
  {
    TStructuredExceptionHandler::TSigJmpBuffer& rBuffer =
      TStructuredExceptionHandler::SPushJumpBuffer();
    // sigsetjmp() returns 0 when called directly and nonzero when a jump comes back here, so the
    // else branch is the crash path. The argument 1 saves the signal mask, which the jump
    // restores; without it the signal being handled could stay blocked.
    if (sigsetjmp(rBuffer.mBuffer, 1) == 0)
    {
      if (gXLibraryIsAvailable(kXineramaLibrary) && gXineramaIsActive(pDisplay))
      {
        int NumberOfScreens = 0;
        XineramaScreenInfo* pScreens = gXineramaQueryScreens(pDisplay, &NumberOfScreens);
        for (int i = 0; pScreens && i < NumberOfScreens; ++i)
        {
          const TRectT<int> Monitor(pScreens[i].x_org, pScreens[i].y_org,
            pScreens[i].width, pScreens[i].height);
          Layout.mMonitors.Append(Monitor);
          Layout.mWorkAreas.Append(gMonitorWorkArea(Monitor, DesktopWorkArea));
          Layout.mResolutions.Append(Resolution);
        }
        if (pScreens)
        {
          XFree(pScreens);
        }
      }
    }
    else
    {
      TStructuredExceptionHandler::SHandleException();
      gDisableXLibrary(kXineramaLibrary);
      gGraphPortLog("GraphPort", "Xinerama caused a fatal error. Will ignore the xinerama "
        "extension and disable multi monitor support...");
      // The crash can come after some screens were appended. An empty monitor list is also what
      // makes gPlatformMonitorLayout() add its fallback.
      Layout.mMonitors.Empty();
      Layout.mWorkAreas.Empty();
      Layout.mResolutions.Empty();
    }
    // Both branches end here, so the push has exactly one pop. A return added above would leave a
    // jump buffer that refers to a finished stack frame.
    TStructuredExceptionHandler::SPopJumpBuffer();
  }
}

// -------------------------------------------------------------------------------------------------

bool gPlatformMonitorLayout(TGraphPort::TMonitorLayout* pLayout)
{
  Display* pDisplay = gXDisplay();
  if (!pDisplay)
  {
    return false;
  }

  // Has to be known before the Xinerama step, which cuts each monitor's work area out of it.
  pLayout->mDesktopWorkArea = gX11DesktopWorkArea(pDisplay);
  pLayout->mMonitors.Empty();
  pLayout->mWorkAreas.Empty();
  pLayout->mResolutions.Empty();

  const int Resolution = gX11Resolution(pDisplay);
  if (!gXLibraryIsAvailable(kXineramaLibrary) && !sXineramaWarningGiven)
  {
    sXineramaWarningGiven = true;
    gGraphPortLog("GraphPort",
      "libXinerama is not installed. Multi Monitor setups will not be recognized...");
  }

  gAppendXineramaScreens(pDisplay, pLayout->mDesktopWorkArea, Resolution, *pLayout);

  // Reached with an empty list when Xinerama is absent, inactive, crashed or reports no screens.
  // The three lists run in parallel, index by index, so each gets one entry.
  if (pLayout->mMonitors.IsEmpty())
  {
    const int Screen = DefaultScreen(pDisplay);
    pLayout->mMonitors.Append(TRectT<int>(0, 0, DisplayWidth(pDisplay, Screen),
      DisplayHeight(pDisplay, Screen)));
    pLayout->mWorkAreas.Append(pLayout->mDesktopWorkArea);
    pLayout->mResolutions.Append(Resolution);
  }
  return true;
}

// A 1920x1080 monitor at 0,0 and a desktop work area of 3840x1050 at 0,30 give 1920x1050 at 0,30.
// A monitor wholly outside the desktop work area keeps its full rectangle, so the result is not
// empty for a non-empty monitor.
TRectT<int> gMonitorWorkArea(const TRectT<int>& Monitor, const TRectT<int>& DesktopWorkArea)
{
  TRectT<int> Overlap = Monitor;
  Overlap.Intersect(DesktopWorkArea);
  return (Overlap.Width() >= 1 && Overlap.Height() >= 1) ? Overlap : Monitor;
}

int gReadRootWindowProperty(const char* pName, long Length, unsigned long* pNumberOfItems,
  unsigned char** ppData)
{
  *pNumberOfItems = 0;
  *ppData = nullptr;

  Display* pDisplay = gXDisplay();
  if (!pDisplay)
  {
    return -1;
  }
  // True only looks the atom up. A name no client has registered gives None instead of creating a
  // new atom on the server.
  const Atom Property = XInternAtom(pDisplay, pName, True);
  if (Property == None)
  {
    return -1;
  }

  Atom Type = None;
  int Format = 0;
  unsigned long NumberOfItems = 0;
  unsigned long BytesLeft = 0;
  unsigned char* pData = nullptr;
  const int Result = XGetWindowProperty(pDisplay, DefaultRootWindow(pDisplay), Property, 0,
    Length, False, AnyPropertyType, &Type, &Format, &NumberOfItems, &BytesLeft, &pData);
  // A missing property still returns Success, with Type set to None, so the result code alone is
  // not enough. Leftover bytes mean the value was cut off at Length.
  if (Result != Success || Type == None || Format != 32 || BytesLeft != 0)
  {
    gFreeXData(pData);
    return -1;
  }

  *pNumberOfItems = NumberOfItems;
  *ppData = pData;
  return 0;
}

bool gIsWindowManagerRunning()
{
  if (sWindowManagerRunning != kNotTested)
  {
    return sWindowManagerRunning != 0;
  }

  Display* pDisplay = gXDisplay();
  // This answer is not stored, so a later call with an open display still probes.
  if (!pDisplay)
  {
    return false;
  }

  bool Running = false;
  {
    // An X error from either selection counts as a running window manager. Errors arrive
    // asynchronously, so each XSync() makes the server answer while the trap is still in scope.
    const TXErrorTrap Trap;
    const Window Root = DefaultRootWindow(pDisplay);
    XSelectInput(pDisplay, Root, 0xd0001d);
    XSync(pDisplay, False);
    // Replaces the probing selection, so this client does not keep it after the test.
    XSelectInput(pDisplay, Root, SubstructureNotifyMask);
    XSync(pDisplay, False);
    Running = Trap.ErrorOccurred();
  }
  sWindowManagerRunning = Running ? 1 : 0;
  return Running;
}

// -------------------------------------------------------------------------------------------------

TGraphPort* gCreateGraphPort()
{
  return TSingleton<TGraphPort>::SCreate(TGraphPortImpl::SCreateInstance);
}

TGraphPort* TGraphPortImpl::SCreateInstance()
{
  return new TGraphPortImpl();
}

void TGraphPortImpl::SSetPresentFuncs(TPresentDirtyAreasFunc pDirtyAreas,
  TPresentRectFunc pRect)
{
  spPresentDirtyAreasFunc = pDirtyAreas;
  spPresentRectFunc = pRect;
}

TGraphPortImpl::TGraphPortImpl()
  : mMode(2),
    mInitialized(false)
{
}

TGraphPortImpl::~TGraphPortImpl()
{
  mInitialized = false;
}

bool TGraphPortImpl::IsInitialized() const
{
  // Mode 2 is the constructor's value and stands for no mode chosen; the flag alone does not make
  // the port initialized.
  return mInitialized && mMode != 2;
}

int TGraphPortImpl::WindowedMode() const
{
  return mMode;
}

void TGraphPortImpl::SetWindowedMode(int Mode)
{
  Display* pDisplay = gXDisplay();
  if (!pDisplay)
  {
    throw TReadableException(TStringTranslation::Translate(
      "Failed to open the X Display."));
  }

  if (!mInitialized)
  {
    const int Depth = DefaultDepth(pDisplay, DefaultScreen(pDisplay));
    if (Depth != 15 && Depth != 16 && Depth != 24)
    {
      throw TReadableException(TStringTranslation::Translate(
        "Unsupported X configuration:\n$MProductString can only run on screens with a bit "
        "depth of 15,16 or 24 bit.\nThis screen has a bit depth of '%s'...", ToString(Depth)));
    }
  }
  (void)Mode;
}

TViewWindow* TGraphPortImpl::MainWindow() const
{
  return mpMainWindow;
}

void* TGraphPortImpl::PlatformDisplay() const
{
  return gXDisplay();
}

TSurface* TGraphPortImpl::CreateWindowSurface(TWindow* pWindow, const TPointT<int>& Size)
{
  (void)pWindow;
  TGraphPortPrefs* pPrefs = TSingleton<TGraphPortPrefs>::SInstance();
  // Missing preferences count as shared memory enabled. Without a display this attempt is skipped,
  // and so is its log message.
  if (gXDisplay() && (!pPrefs || pPrefs->mEnableSharedMemorySurfaces.Value()))
  {
    const std::pair<XImage*, TPtr<TXShmSegment> > Shared = gCreateSharedMemoryXImage(Size);
    // Both the image and its segment are needed, because the surface is built from the pair.
    // Otherwise control falls through to the regular image below.
    if (Shared.first && Shared.second)
    {
      return new TSurfaceImpl(Shared.first, Shared.second, Size);
    }
    gGraphPortLog("Graphport",
      "FAILED to create a shared memory window surface. Will use a regular one instead...");
  }

  if (XImage* pImage = gCreateXImage(Size))
  {
    return new TSurfaceImpl(pImage, Size);
  }

  throw TReadableException(TStringTranslation::Translate(
    "Internal Error: Failed to create a window surface with size %s,%s",
    gSizeText(Size.X()), gSizeText(Size.Y())));
}

TSurface* TGraphPortImpl::CreateOffscreenSurface(const TPointT<int>& Size, int Unused,
  const TSurface::TPresentCallback& RestoreCallback)
{
  (void)Unused;
  XImage* pImage = gCreateXImage(Size);
  if (!pImage)
  {
    throw TReadableException(TStringTranslation::Translate(
      "Internal Error: Failed to create an offscreen surface with size %s,%s",
      gSizeText(Size.X()), gSizeText(Size.Y())));
  }

  // Not counted until the caller takes it.
  std::unique_ptr<TSurfaceImpl, TUncountedDelete> pSurface(new TSurfaceImpl(pImage, Size));
  // The pixels must be locked before Fill() writes to them, and no unlock follows in this method.
  // If either lock fails, the exception makes the unique_ptr delete the surface.
  if (!pSurface->Lock() || !pSurface->LockPixels())
  {
    throw TReadableException(TStringTranslation::Translate(
      "Internal Error: Failed to lock an offscreen surface"));
  }

  pSurface->Fill(TColor(0, 0, 0));
  pSurface->SetPresentCallback(RestoreCallback);
  return pSurface.release();
}

void TGraphPortImpl::PresentDirtyAreas(TWindow* pWindow, const TList<TRectT<int> >& DirtyRects)
{
  if (pWindow && !DirtyRects.IsEmpty() && spPresentDirtyAreasFunc)
  {
    spPresentDirtyAreasFunc(pWindow, DirtyRects);
  }
}

void TGraphPortImpl::PresentRect(TWindow* pWindow, const TPointT<int>& Destination,
  TSurface* pSurface, const TRectT<int>& SourceRect)
{
  if (pWindow && pSurface && SourceRect.Width() * SourceRect.Height() > 0 && spPresentRectFunc)
  {
    spPresentRectFunc(pWindow, Destination, pSurface, SourceRect);
  }
}

void TGraphPortImpl::ResetInitialized()
{
  mInitialized = false;
}

TPixelFormat TGraphPortImpl::SurfacePixelFormat(const TSurface* pSurface) const
{
  // The cast is unchecked, so the argument must be a non-null TSurfaceImpl.
  return static_cast<const TSurfaceImpl*>(pSurface)->PixelFormat();
}
