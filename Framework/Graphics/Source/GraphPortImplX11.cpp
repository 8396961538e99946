/*
 * Runs the graph port on X11, from measuring monitors and switching between windowed and
 * fullscreen mode to copying surfaces into windows and pumping events. A mode switch goes through
 * SetWindowedMode(), which settles the final mode, asks the application, calls one of the two
 * Enter methods and only then marks the port initialized. Presenting scales logical rectangles to
 * pixels, clips them and sends them with XShmPutImage or XPutImage, followed by a sync or flush
 * suited to the surface's memory. Monitor data combines root window properties with Xinerama. The
 * cached answers, the present counter and the event dispatcher are file-level state without locks.
 */
#include "Framework/Graphics/Source/GraphPortImplX11.h"

#include "Framework/CoreTypes/Source/Exception.h"
#include "Framework/CoreTypes/Source/Log.h"
#include "Framework/CoreTypes/Source/StringTranslation.h"
#include "Framework/CoreTypes/Source/TimeStamp.h"
#include "Framework/CoreTypes/Source/ValueToString.h"
#include "Framework/Graphics/Source/DirtyScanlines.h"
#include "Framework/Graphics/Source/GraphicsInit.h"
#include "Framework/Graphics/Source/GraphPortPrefs.h"
#include "Framework/Graphics/Source/GraphPortWindow.h"
#include "Framework/Graphics/Source/SurfaceImplX11.h"
#include "Framework/Graphics/Source/XDisplayX11.h"
#include "Framework/Graphics/Source/XLibrariesX11.h"

#include <X11/Xatom.h>

#include <algorithm>
#include <cstring>
#include <csetjmp>
#include <memory>

namespace
{
  // Process-wide, GUI threads only.
  enum { kNotTested = -1 };
  // SetWindowedMode() relies on this cached answer when windowed mode is requested, so the outcome
  // of the first completed probe decides for the whole process.
  int sWindowManagerRunning = kNotTested;
  bool sXineramaWarningGiven = false;

  // Presentations of surfaces in client memory; never reset.
  int sRegularPresentCount = 0;

  // Hands an event to its window's handler; installed by the window layer.
  TXEventDispatchFunc spXEventDispatcher = nullptr;

  // Messages are dropped when no log exists, so logging is possible at any stage without a check
  // at the call.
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

  // Deleter for the unique_ptr in CreateOffscreenSurface(): if locking throws, the surface goes
  // through Delete() although no reference was ever counted.
  struct TUncountedDelete
  {
    void operator()(TReferenceCountable* pObject) const { pObject->Delete(); }
  };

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

    // The two reads are independent and either may fail. Both buffers are freed at the end
    // whatever happens, which works because a failed read leaves its pointer null.
    const bool AreasRead = gReadRootWindowProperty("_NET_WORKAREA", 128,
      &NumberOfAreaItems, &pAreas) == 0;
    const bool DesktopRead = gReadRootWindowProperty("_NET_CURRENT_DESKTOP", 1,
      &NumberOfDesktopItems, &pDesktop) == 0;

    TRectT<int> Result = gRootGeometry(pDisplay);
    if (AreasRead && DesktopRead && NumberOfAreaItems % 4 == 0 && NumberOfDesktopItems == 1)
    {
      // Format-32 items arrive as longs.
      const long* pAreaItems = reinterpret_cast<const long*>(pAreas);
      // Only the low eight bits of the desktop number are used, so the index lies between 0 and
      // 255; the test below then compares it with the number of items really read.
      const unsigned long Desktop =
        (unsigned long)(reinterpret_cast<const long*>(pDesktop)[0] & 0xff);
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
      // A screen 1080 pixels and 286 mm high gives about 27432 / 286, so 95, which the limit below
      // raises to 96. A height of 0 mm skips the division.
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
    // Everything that calls into Xinerama sits in this branch. A crash there jumps back to this
    // call with a nonzero value, and the else branch cleans up.
    if (sigsetjmp(rBuffer.mBuffer, 1) == 0)
    {
      // The availability test must come first: it keeps the Xinerama functions from being called
      // when the library is absent or was disabled after an earlier crash.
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
      Layout.mMonitors.Empty();
      Layout.mWorkAreas.Empty();
      Layout.mResolutions.Empty();
    }
    // Must run on both paths, since the pushed buffer refers to this stack frame and is invalid
    // once the function returns.
    TStructuredExceptionHandler::SPopJumpBuffer();
  }
}

// -------------------------------------------------------------------------------------------------

bool gPlatformMonitorLayout(TGraphPort::TMonitorLayout* pLayout)
{
  Display* pDisplay = gXDisplay();
  // On false the layout is left exactly as the caller passed it.
  if (!pDisplay)
  {
    return false;
  }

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

  // The fallback monitor starts at 0,0 and takes the whole desktop work area without intersecting.
  // It keeps the three lists at equal length.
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

TRectT<int> gMonitorWorkArea(const TRectT<int>& Monitor, const TRectT<int>& DesktopWorkArea)
{
  TRectT<int> Overlap = Monitor;
  // Intersect() changes its object, hence the copy; Monitor is still needed when the two
  // rectangles do not meet.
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
  // Format 32 is required because callers read the data as an array of long. Data can have been
  // allocated even when the result is rejected, so it is freed before returning.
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
  if (!pDisplay)
  {
    return false;
  }

  bool Running = false;
  {
    // The trap must outlive both XSync() calls: they force any error reply to arrive before
    // ErrorOccurred() is read.
    const TXErrorTrap Trap;
    const Window Root = DefaultRootWindow(pDisplay);
    XSelectInput(pDisplay, Root, 0xd0001d);
    XSync(pDisplay, False);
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
  // Mode 2 also marks a switch in progress, because SetWindowedMode() sets it before entering the
  // new mode.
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

  // The depth is tested until a switch has succeeded and again after ResetInitialized(). The
  // exception leaves before any mode state changes.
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

  // Without a main window (always so in a plug-in) there is nothing to switch.
  TGraphPortWindow* pMain = mpMainPlatformWindow;
  if (!pMain)
  {
    return;
  }

  int Result = Mode;
  // The two corrections exclude each other. A fixed-size window asked to go fullscreen becomes
  // windowed and stays so even without a window manager, because the second test is then skipped.
  if (Result == 1 && !pMain->IsResizable())
  {
    gGraphPortLog("GraphPort", "Enforce running windowed");
    Result = 0;
  }
  else if (Result == 0 && !gIsWindowManagerRunning())
  {
    gGraphPortLog("GraphPort", "No WM running, enforcing FullscreenMode...");
    Result = 1;
  }
  // Compares the corrected mode, not the requested one: asking a fixed-size window for fullscreen
  // while it is already windowed ends here, without notifying the application.
  if (Result == mMode)
  {
    return;
  }

  const TGraphPortApplicationLink& rLink = gGraphPortApplicationLink();
  // The application can veto the switch by returning false. This comes before any state changes,
  // so the old mode stays fully in place.
  if (rLink.mpSendBeforeSwitchingWindowedMode && !rLink.mpSendBeforeSwitchingWindowedMode())
  {
    return;
  }

  // From here until the Enter method has returned the port counts as uninitialized. If entering
  // throws, mInitialized stays false and the notification after the switch is not sent.
  mMode = 2;
  mInitialized = false;
  if (Result == 0)
  {
    gGraphPortLog("GraphPort", "Initializing in WindowedMode...");
    EnterWindowedMode();
  }
  else
  {
    gGraphPortLog("GraphPort", "Initializing in FullscreenMode...");
    EnterFullscreenMode();
  }
  mMode = Result;
  mInitialized = true;
  gGraphPortLog("GraphPort", "Successfully initialized");

  // Sent last, so a handler that asks for the mode or for IsInitialized() sees the finished
  // switch.
  if (rLink.mpSendAfterSwitchingWindowedMode)
  {
    rLink.mpSendAfterSwitchingWindowedMode();
  }
}

void TGraphPortImpl::EnterWindowedMode()
{
  // Used without a null check: SetWindowedMode() calls this only with a main platform window and
  // an open display.
  TGraphPortWindow* pMain = mpMainPlatformWindow;
  mMode = 0;
  SSetFullscreenState(false, TRectT<int>(0, 0, 0, 0));

  Display* pDisplay = gXDisplay();
  const TPointT<int> Size = gWindowedModeClientSize(pMain,
    TPointT<int>(DisplayWidth(pDisplay, DefaultScreen(pDisplay)),
      DisplayHeight(pDisplay, DefaultScreen(pDisplay))));

  const TGraphPortApplicationLink& rLink = gGraphPortApplicationLink();
  // The hook can only turn system decorations on; if it is missing or answers false, the window's
  // setting is left alone. The choice is made before the window is placed.
  if (rLink.mpUsesSystemDecorations && rLink.mpUsesSystemDecorations())
  {
    pMain->SetUsesSystemDecorations(true);
  }
  gPlaceWindowInWindowedMode(pMain, Size);
}

void TGraphPortImpl::EnterFullscreenMode()
{
  TGraphPortWindow* pMain = mpMainPlatformWindow;
  mMode = 1;
  // The stored position selects the monitor to cover; without preferences the point 0,0 does.
  const TGraphPortPrefs* pPrefs = TSingleton<TGraphPortPrefs>::SInstance();
  const TRectT<int> Rect = SMonitorRectAt(pPrefs ? pPrefs->mFullScreenMonitorMatchPos.Value() :
    TPointT<int>(0, 0));
  // Without a platform window entering does nothing.
  if (!pMain->IsFullscreen())
  {
    pMain->EnterFullscreen(Rect);
  }
  SSetFullscreenState(true, Rect);

  // Before the application runs, the window is not shown from here.
  if (gGraphPortApplicationIsRunning())
  {
    pMain->Show(false, true);
  }
}

TGraphPortWindow* TGraphPortImpl::MainWindow() const
{
  return mpMainWindow;
}

void* TGraphPortImpl::PlatformDisplay() const
{
  return gXDisplay();
}

bool TGraphPortImpl::CanCreateSurfaces() const
{
  return gXDisplay() != nullptr;
}

TSurface* TGraphPortImpl::CreateWindowSurface(TGraphPortWindow* pWindow, const TPointT<int>& Size)
{
  (void)pWindow;
  TGraphPortPrefs* pPrefs = TSingleton<TGraphPortPrefs>::SInstance();
  // Shared memory is the default when there are no preferences. A failure here is only logged, and
  // the exception below is thrown only if the regular image fails too.
  if (gXDisplay() && (!pPrefs || pPrefs->mEnableSharedMemorySurfaces.Value()))
  {
    const std::pair<XImage*, TPtr<TXShmSegment> > Shared = gCreateSharedMemoryXImage(Size);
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
  // Locking comes before the fill because Fill() needs access to the pixels. Ownership passes to
  // the caller only at release(), after every step that can fail here.
  if (!pSurface->Lock() || !pSurface->LockPixels())
  {
    throw TReadableException(TStringTranslation::Translate(
      "Internal Error: Failed to lock an offscreen surface"));
  }

  pSurface->Fill(TColor(0, 0, 0));
  pSurface->SetPresentCallback(RestoreCallback);
  return pSurface.release();
}

namespace
{
  // A logical rectangle in the pixels of a scale factor.
  TRectT<int> gScaleRect(const TRectT<int>& Rect, const TFraction& Scale)
  {
    const int N = Scale.Numerator();
    const int D = Scale.Denominator();
    if (N == D)
    {
      return Rect;
    }
    // Scales the edges and derives the size from them, so neighbours still meet after rounding. At
    // 3/2, columns 1 to 2 become 1 to 3 and columns 2 to 3 become 3 to 4. Scaling the width of 1
    // directly would give 1 and leave pixel column 2 uncovered.
    const int Left = Rect.Left() * N / D;
    const int Top = Rect.Top() * N / D;
    return TRectT<int>(Left, Top, Rect.Right() * N / D - Left, Rect.Bottom() * N / D - Top);
  }

  void gPutImage(Display* pDisplay, Window XWindow, GC Gc, TSurfaceImpl* pSurface, int SourceX,
    int SourceY, int X, int Y, int Width, int Height)
  {
    XImage* pImage = static_cast<XImage*>(pSurface->NativeSurface());
    if (pSurface->SharedMemorySegment())
    {
      // The server reads the pixels straight from the segment, and the final False requests no
      // completion event. Callers therefore have to XSync() before the surface is drawn to again.
      XShmPutImage(pDisplay, XWindow, Gc, pImage, SourceX, SourceY, X, Y,
        (unsigned int)Width, (unsigned int)Height, False);
    }
    else
    {
      XPutImage(pDisplay, XWindow, Gc, pImage, SourceX, SourceY, X, Y,
        (unsigned int)Width, (unsigned int)Height);
    }
  }
}

void TGraphPortImpl::PresentDirtyAreas(TGraphPortWindow* pWindow,
  const TList<TRectT<int> >& DirtyRects)
{
  Display* pDisplay = gXDisplay();
  if (!pDisplay || !pWindow || DirtyRects.IsEmpty())
  {
    return;
  }
  const Window XWindow = (Window)pWindow->PlatformWindowHandle();
  const GC Gc = static_cast<GC>(pWindow->PlatformGraphicsContext());
  // The cast gives null both for a window without a surface and for a surface of another class,
  // and either case ends the call below.
  TSurfaceImpl* pSurface = dynamic_cast<TSurfaceImpl*>(pWindow->Surface());
  if (!XWindow || !Gc || !pSurface)
  {
    return;
  }
  const TPointT<int> Size = pSurface->Size();
  const TRectT<int> Bounds(0, 0, Size.X(), Size.Y());
  const TFraction Scale = pWindow->ScaleFactor();
  const bool Shared = pSurface->SharedMemorySegment() != nullptr;

  TList<TRectT<int> > Rects;
  // Rectangles are scaled before they are collected, since Bounds and the scanlines are in surface
  // pixels while the dirty areas are logical.
  if (Shared)
  {
    // Many small areas on a few rows become one copy per run of bands.
    TDirtyScanlines Scanlines(Bounds);
    for (const TRectT<int>& rRect : DirtyRects)
    {
      Scanlines.AddRect(gScaleRect(rRect, Scale));
    }
    Scanlines.GetDirtyRects(Rects);
  }
  else
  {
    for (const TRectT<int>& rRect : DirtyRects)
    {
      Rects.Append(gScaleRect(rRect, Scale));
    }
  }

  // Iterates over copies because Intersect() modifies the rectangle. Source and destination
  // positions are equal: the back buffer maps pixel for pixel onto the window.
  for (TRectT<int> Rect : Rects)
  {
    Rect.Intersect(Bounds);
    if (!Rect.IsEmpty())
    {
      gPutImage(pDisplay, XWindow, Gc, pSurface, Rect.Left(), Rect.Top(), Rect.Left(),
        Rect.Top(), Rect.Width(), Rect.Height());
    }
  }

  // Shared pixels must be read by the server before drawing resumes, so this waits. Regular pixels
  // travel inside the request: the first nine presents only flush, and from the tenth on each
  // waits for the server. The count covers all windows together and skips shared presents.
  if (Shared)
  {
    XSync(pDisplay, False);
  }
  else if (++sRegularPresentCount <= 9)
  {
    XFlush(pDisplay);
  }
  else
  {
    XSync(pDisplay, False);
  }
}

void TGraphPortImpl::PresentRect(TGraphPortWindow* pWindow, const TPointT<int>& Destination,
  TSurface* pSurface, const TRectT<int>& SourceRect)
{
  Display* pDisplay = gXDisplay();
  if (!pDisplay || !pWindow || !pWindow->IsVisible() ||
      SourceRect.Width() * SourceRect.Height() <= 0)
  {
    return;
  }
  const Window XWindow = (Window)pWindow->PlatformWindowHandle();
  const GC Gc = static_cast<GC>(pWindow->PlatformGraphicsContext());
  TSurfaceImpl* pSource = dynamic_cast<TSurfaceImpl*>(pSurface);
  if (!XWindow || !Gc || !pSource)
  {
    return;
  }

  // The source rectangle uses the surface's own scale and the destination the window's. The copy
  // keeps the source's pixel size; nothing is stretched when the two scales differ.
  const TRectT<int> Source = gScaleRect(SourceRect, pSource->ScaleFactor());
  const TFraction Scale = pWindow->ScaleFactor();
  const int X = Destination.X() * Scale.Numerator() / Scale.Denominator();
  const int Y = Destination.Y() * Scale.Numerator() / Scale.Denominator();

  // Clipped to the window's own back buffer: no main window surface exists
  // here to clip against.
  const TPointT<int> Bounds = pWindow->Surface() ? pWindow->Surface()->Size() :
    pWindow->RequiredBackBufferSize();
  TRectT<int> Target(X, Y, Source.Width(), Source.Height());
  // Clipping can move the left or top edge, and the source start must move along. With X at -10
  // and a source 100 pixels wide, Target becomes 0 with width 90, and reading starts 10 pixels
  // further into the source.
  Target.Intersect(TRectT<int>(0, 0, Bounds.X(), Bounds.Y()));
  if (Target.IsEmpty())
  {
    return;
  }
  gPutImage(pDisplay, XWindow, Gc, pSource, Source.Left() + (Target.Left() - X),
    Source.Top() + (Target.Top() - Y), Target.Left(), Target.Top(), Target.Width(),
    Target.Height());
  // XPutImage has already copied the pixels into the request, so a flush is enough there. A shared
  // segment needs the round trip.
  if (pSource->SharedMemorySegment())
  {
    XSync(pDisplay, False);
  }
  else
  {
    XFlush(pDisplay);
  }
}

void TGraphPortImpl::ResetInitialized()
{
  mInitialized = false;
}

TPixelFormat TGraphPortImpl::SurfacePixelFormat(const TSurface* pSurface) const
{
  // No check is made: only a non-null TSurfaceImpl may be passed.
  return static_cast<const TSurfaceImpl*>(pSurface)->PixelFormat();
}

// -------------------------------------------------------------------------------------------------

void gSetXEventDispatcher(TXEventDispatchFunc pDispatcher)
{
  // Replaces any earlier dispatcher. With null installed, gProcessXEvents() still takes events off
  // the queue but drops them.
  spXEventDispatcher = pDispatcher;
}

void gProcessXEvents(int MaxMilliseconds)
{
  Display* pDisplay = gXDisplay();
  if (!pDisplay)
  {
    return;
  }
  XFlush(pDisplay);
  const TTimeStamp Stamp;
  // The count is taken once, so events that arrive while handlers run wait for a later call, and a
  // steady stream cannot keep this loop going.
  const int Pending = XPending(pDisplay);
  for (int i = 0; i < Pending; ++i)
  {
    XEvent Event;
    std::memset(&Event, 0, sizeof(Event));
    XNextEvent(pDisplay, &Event);
    if (spXEventDispatcher)
    {
      spXEventDispatcher(&Event);
    }
    // The dispatcher may have consumed events itself. If 5 were pending and it took the other 4,
    // another XNextEvent() would block, so an empty queue ends the loop. The time limit is tested
    // after each event, so even a limit of 0 lets one pending event through.
    if (XEventsQueued(pDisplay, QueuedAlready) == 0 || Stamp.DiffInMs() > (float)MaxMilliseconds)
    {
      break;
    }
  }
}

// -------------------------------------------------------------------------------------------------

void gPlatformGraphicsInstanceStarts()
{
  gRetryXDisplay();
}

// Does nothing: the display, the cached window manager answer and the installed dispatcher stay as
// they are.
void gPlatformGraphicsExit()
{
}
