#include "Framework/Application/Source/WindowImplX11.h"

#include "Framework/Application/Source/Application.h"
#include "Framework/Application/Source/KeyboardX11.h"
#include "Framework/Application/Source/Window.h"
#include "Framework/Application/Source/XAtomsX11.h"
#include "Framework/CoreTypes/Source/Directory.h"
#include "Framework/CoreTypes/Source/Exception.h"
#include "Framework/CoreTypes/Source/Log.h"
#include "Framework/CoreTypes/Source/StringTranslation.h"
#include "Framework/CoreTypes/Source/System.h"
#include "Framework/CoreTypes/Source/ThreadCommunicator.h"
#include "Framework/CoreTypes/Source/TimeStamp.h"
#include "Framework/Graphics/Source/GraphPort.h"
#include "Framework/Graphics/Source/GraphPortImplX11.h"
#include "Framework/Graphics/Source/GraphPortPrefs.h"

// Last: Xlib's macros clash with the toolkit's names.
#include "Framework/Graphics/Source/XDisplayX11.h"

#include <X11/Xatom.h>
#include <X11/Xutil.h>

// TWindow::RootWindow, not the Xlib macro.
#undef RootWindow

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <unistd.h>
#include <vector>

std::map<unsigned long, TWindowImpl*> gXWindowToImpl;
std::map<unsigned long, TXEventHandler> gXEventHandlers;
int gNonReparentingWindowManager = -1;

namespace
{
  // The pop-up window that holds our keyboard grab; 0 without one.
  unsigned long gPopupKeyboardGrabWindow = 0;

  // The window's parent below the root: 0 when the parent is the root or
  // the tree cannot be read.
  Window gParentBelowRoot(Display* pDisplay, Window Child)
  {
    Window Root = 0;
    Window Parent = 0;
    Window* pChildren = nullptr;
    unsigned int Count = 0;
    if (!XQueryTree(pDisplay, Child, &Root, &Parent, &pChildren, &Count))
    {
      return 0;
    }
    if (pChildren)
    {
      XFree(pChildren);
    }
    return Parent == Root ? 0 : Parent;
  }

  // The host's top-level client window above an embedded window: the first
  // ancestor that a window manager manages (it carries WM_STATE), else,
  // without a window manager, the ancestor that is a child of the root (the
  // window itself when the tree cannot be read).
  Window gTopLevelAncestor(Display* pDisplay, Window XWindow)
  {
    const TXErrorTrap Trap;
    const Atom WmState = XInternAtom(pDisplay, "WM_STATE", True);
    Window Current = XWindow;
    for (int Depth = 0; Depth < 64; ++Depth)
    {
      if (WmState != None && Current != XWindow)
      {
        Atom Type = None;
        int Format = 0;
        unsigned long Count = 0;
        unsigned long After = 0;
        unsigned char* pData = nullptr;
        const bool Managed = XGetWindowProperty(pDisplay, Current, WmState, 0, 0, False,
          AnyPropertyType, &Type, &Format, &Count, &After, &pData) == Success && Type != None;
        if (pData)
        {
          XFree(pData);
        }
        if (Managed)
        {
          return Current;
        }
      }
      const Window Parent = gParentBelowRoot(pDisplay, Current);
      if (!Parent)
      {
        break;
      }
      Current = Parent;
    }
    return Current;
  }

  enum
  {
    kWaitTimeoutMs = 2000,
    kWaitPollMs = 20,
    // _NET_WM_STATE's request actions.
    kNetWmStateRemove = 0,
    kNetWmStateAdd = 1
  };

  // KeyPress, KeyRelease, ButtonPress, ButtonRelease, PointerMotion,
  // ButtonMotion, KeymapState, Exposure, VisibilityChange, StructureNotify,
  // FocusChange and PropertyChange; Enter/Leave for the window under the
  // pointer.
  const long kWindowEventMask = 0x63E04F | EnterWindowMask | LeaveWindowMask;

  void gWindowLog(const char* pText)
  {
    if (TLog* pLog = TLog::SLog())
    {
      pLog->AddLineNoVarArgs("Graphport", pText);
    }
  }

  void gWindowLogFailure(const char* pFormat, const char* pName)
  {
    if (TLog* pLog = TLog::SLog())
    {
      pLog->AddLine("Graphport", pFormat, pName);
    }
  }

  Display* gDisplay()
  {
    return gXDisplay();
  }

  Window gRootWindow()
  {
    return DefaultRootWindow(gDisplay());
  }

  void gSetCardinal(Window XWindow, Atom Property, Atom Type, const long* pValues, int Count)
  {
    XChangeProperty(gDisplay(), XWindow, Property, Type, 32, PropModeReplace,
      reinterpret_cast<const unsigned char*>(pValues), Count);
  }

  // Format-32 items of a window property of the type (any type for
  // AnyPropertyType), at most Length; empty when missing or of another format.
  std::vector<long> gReadWindowProperty(Window XWindow, Atom Property, long Length, Atom Type)
  {
    std::vector<long> Items;
    Atom ActualType = None;
    int Format = 0;
    unsigned long NumberOfItems = 0;
    unsigned long BytesLeft = 0;
    unsigned char* pData = nullptr;
    if (XGetWindowProperty(gDisplay(), XWindow, Property, 0, Length, False, Type, &ActualType,
          &Format, &NumberOfItems, &BytesLeft, &pData) == Success && pData && Format == 32)
    {
      const long* pItems = reinterpret_cast<const long*>(pData);
      Items.assign(pItems, pItems + NumberOfItems);
    }
    if (pData)
    {
      XFree(pData);
    }
    return Items;
  }

  int gScaled(int Value, const TFraction& Scale)
  {
    return Value * Scale.Numerator() / Scale.Denominator();
  }

  int gUnscaled(int Value, const TFraction& Scale)
  {
    return Value * Scale.Denominator() / Scale.Numerator();
  }
}

TXEventHandler gXEventHandlerFor(unsigned long XWindow)
{
  const auto Found = gXEventHandlers.find(XWindow);
  return (Found != gXEventHandlers.end()) ? Found->second : TXEventHandler();
}

// -------------------------------------------------------------------------------------------------

TWindowImpl* TWindowImpl::SFromXWindow(unsigned long XWindow)
{
  const auto Found = gXWindowToImpl.find(XWindow);
  return (Found != gXWindowToImpl.end()) ? Found->second : nullptr;
}

TList<unsigned long> TWindowImpl::SAllXWindows()
{
  TList<unsigned long> Windows;
  for (const auto& rEntry : gXWindowToImpl)
  {
    Windows.Append(rEntry.first);
  }
  return Windows;
}

TWindowImpl* TWindowImpl::SFirstActiveWindow()
{
  for (const auto& rEntry : gXWindowToImpl)
  {
    if (rEntry.second->IsOpen() && rEntry.second->IsActive())
    {
      return rEntry.second;
    }
  }
  return nullptr;
}

TWindowImpl::TWindowImpl(TWindow* pWindow, const TPointT<int>& RequestedClientSize)
  : mPosition(0, 0),
    mClientSize(0, 0),
    mMinimumClientSize(0, 0),
    mIsDecorated(false),
    mIsResizable(false),
    mCloseButtonEnabled(true),
    mHidesOnClose(false),
    mIsFullscreen(false),
    mIsRunningModal(false),
    mIsActive(false),
    mIsUnobscured(false),
    mIsMapped(false),
    mHasDecorations(false),
    mIsEmbedded(false),
    mForceInputFocus(false),
    mLastConfiguredPosition(0, 0),
    mOverrideShortcutsMode(1),
    mFocusEventForwarded(false),
    mIsForcedVisible(false),
    mIsClosing(false),
    mOpacity(1.0f),
    mIsKeyboardGrabbed(false),
    mDndVersion(-1),
    mDndDropType(0),
    mDndSourceWindow(0),
    mpWindow(pWindow),
    mXWindow(0),
    mXParentWindow(0),
    mpGC(nullptr),
    mWaitAtom(0),
    mWaitExpected(false),
    mIsActiveByClick(false),
    mFocusBeforeXWindow(0),
    mHostFocus(kHostFocusUnknown),
    mHostFocusEpoch(0),
    mHostAncestryEpoch(0),
    mHostTopLevel(0),
    mIsHostActive(false),
    mShownOnScreenEpoch(0),
    mIsShownOnScreen(false),
    mWmStateKnown(false),
    mIsIconic(false)
{
  pWindow->mpImpl = this;
  try
  {
    CreateXWindow(RequestedClientSize);
  }
  catch (...)
  {
    if (mXWindow)
    {
      gXEventHandlers.erase(mXWindow);
      gXWindowToImpl.erase(mXWindow);
      XDestroyWindow(gDisplay(), mXWindow);
      mXWindow = 0;
    }
    mpPreferencesObserver = nullptr;
    pWindow->mpImpl = nullptr;
    throw;
  }
}

TWindowImpl::~TWindowImpl()
{
  if (mXWindow)
  {
    gXEventHandlers.erase(mXWindow);
    gXWindowToImpl.erase(mXWindow);
    if (gPopupKeyboardGrabWindow == mXWindow)
    {
      SUpdatePopupKeyboardGrab(nullptr, this);
    }
    if (Display* pDisplay = gDisplay())
    {
      XDestroyWindow(pDisplay, mXWindow);
    }
    mXWindow = 0;
  }
  if (mpGC)
  {
    if (Display* pDisplay = gDisplay())
    {
      XFreeGC(pDisplay, mpGC);
    }
    mpGC = nullptr;
  }
  mpPreferencesObserver = nullptr;
}

namespace
{
  // The attributes the windows are created with.
  const unsigned long kWindowAttributeMask = CWBackPixmap | CWBorderPixel | CWBitGravity |
    CWWinGravity | CWOverrideRedirect | CWSaveUnder | CWEventMask;

  // A dialog before any main window shows is a splash-like window.
  bool gIsSplashWindow(int Type)
  {
    bool Splash = (Type == TWindow::kModalDialog);
    if (Splash)
    {
      if (TApplication* pApplication = TApplication::SInstance())
      {
        if (TWindow* pMain = pApplication->MainWindow())
        {
          Splash = !pMain->IsShown();
        }
      }
    }
    return Splash;
  }

  // Asked once per process, from the running processes' names.
  void gDetectNonReparentingWindowManager()
  {
    if (gNonReparentingWindowManager != -1)
    {
      return;
    }
    gNonReparentingWindowManager = 0;
    static const char* const kPatterns[] = { "*/awesome*", "*/dwm*", "*/ratpoison*",
      "*/xmonad*" };
    const TList<TString> Processes = TSystem::RunningProcesses();
    for (const TString& rProcess : Processes)
    {
      for (const char* pPattern : kPatterns)
      {
        if (gNonReparentingWindowManager == 0 && rProcess.MatchesWildcard(TString(pPattern)))
        {
          gWindowLog("Running in a non-reparenting WM. Will not clip child windows to the "
            "main window in fullscreen mode");
          gNonReparentingWindowManager = 1;
        }
      }
    }
  }

  // Secondary windows of a fullscreen main window are clipped to it,
  // unless the window manager does not reparent; all others are children of
  // the root.
  Window gParentXWindow(Display* pDisplay, const TWindowImpl* pImpl, int Type)
  {
    Window Parent = DefaultRootWindow(pDisplay);
    if (TGraphPort::SIsRunningFullscreen() && !pImpl->IsApplicationWindow())
    {
      gDetectNonReparentingWindowManager();
      TApplication* pApplication = TApplication::SInstance();
      TWindow* pMain = pApplication ? pApplication->MainWindow() : nullptr;
      if (!(gNonReparentingWindowManager == 1 && Type != TWindow::kNormal) && pMain &&
          pMain->PlatformWindowHandle())
      {
        Parent = pMain->PlatformWindowHandle();
      }
    }
    return Parent;
  }

  // Embedded windows and pop-ups or tool tips of a parent bypass the window
  // manager.
  XSetWindowAttributes gWindowAttributes(TWindow* pWindow)
  {
    const int Type = pWindow->Type();
    XSetWindowAttributes Attributes;
    std::memset(&Attributes, 0, sizeof(Attributes));
    Attributes.background_pixmap = None;
    Attributes.border_pixel = 0;
    Attributes.bit_gravity = NorthWestGravity;
    Attributes.win_gravity = NorthWestGravity;
    Attributes.save_under = False;
    Attributes.event_mask = kWindowEventMask;
    Attributes.override_redirect = (Type == TWindow::kEmbedded ||
      ((Type == TWindow::kPopup || Type == TWindow::kToolTip) && pWindow->ParentWindow())) ?
      True : False;
    return Attributes;
  }

  // The process id, and the class hint: the host's executable and the
  // product.
  void gSetProcessAndClassHints(Display* pDisplay, Window XWindow)
  {
    const long Pid = (long)getpid();
    gSetCardinal(XWindow, gXAtom_NET_WM_PID, XA_CARDINAL, &Pid, 1);

    if (XClassHint* pClassHint = XAllocClassHint())
    {
      const std::string Name =
        gCutPath(TSystem::ApplicationPathAndFileName(false)).StdCString(TString::kAscii);
      const std::string Class =
        TStringTranslation::Translate("$MProductString").StdCString(TString::kAscii);
      std::vector<char> NameBuffer(Name.begin(), Name.end());
      NameBuffer.push_back(0);
      std::vector<char> ClassBuffer(Class.begin(), Class.end());
      ClassBuffer.push_back(0);
      pClassHint->res_name = NameBuffer.data();
      pClassHint->res_class = ClassBuffer.data();
      XSetClassHint(pDisplay, XWindow, pClassHint);
      XFree(pClassHint);
    }
  }

  long gNetWmWindowType(int Type)
  {
    switch (Type)
    {
    case TWindow::kUtility:
      return (long)gXAtom_NET_WM_WINDOW_TYPE_UTILITY;
    case TWindow::kModalDialog:
    case TWindow::kDialog:
    case TWindow::kEmbedded:
      return (long)gXAtom_NET_WM_WINDOW_TYPE_DIALOG;
    case TWindow::kPopup:
      return (long)gXAtom_NET_WM_WINDOW_TYPE_MENU;
    case TWindow::kToolTip:
      return (long)gXAtom_NET_WM_WINDOW_TYPE_TOOLTIP;
    default:
      return (long)gXAtom_NET_WM_WINDOW_TYPE_NORMAL;
    }
  }

  // Modified clicks reach the window instead of the window manager.
  void gGrabModifiedClicks(Display* pDisplay, Window XWindow)
  {
    unsigned int Masks[4] = { 0, 0, 0, 0 };
    gX11ModifierMasks(Masks);
    for (int i = 0; i < 3; ++i)
    {
      if (Masks[i] != 0)
      {
        XGrabButton(pDisplay, Button1, Masks[i], XWindow, True,
          ButtonPressMask | ButtonReleaseMask | ButtonMotionMask, GrabModeAsync, GrabModeAsync,
          None, None);
      }
    }
  }

  // A splash-like window stays above the start-up splash; a window with a
  // parent above the parent's top level.
  void gSetTransientHint(Display* pDisplay, Window XWindow, TWindow* pWindow, Window XParent,
    bool Splash)
  {
    if (Splash && TSystem::StartupSplashHandle())
    {
      XSetTransientForHint(pDisplay, XWindow, (Window)(uintptr_t)TSystem::StartupSplashHandle());
    }
    else if (pWindow->ParentWindow() && XParent == DefaultRootWindow(pDisplay) &&
      pWindow->ParentWindow()->PlatformWindowHandle())
    {
      // Window managers keep a window above the top level it is transient
      // for; an embedded parent is none, so the host's top level stands in.
      Window Transient = pWindow->ParentWindow()->PlatformWindowHandle();
      if (pWindow->ParentWindow()->Type() == TWindow::kEmbedded)
      {
        Transient = gTopLevelAncestor(pDisplay, Transient);
      }
      XSetTransientForHint(pDisplay, XWindow, Transient);
    }
  }

  // The protocols, and the input hint: pop-ups and tool tips take no focus.
  void gSetWindowManagerHints(Display* pDisplay, Window XWindow, int Type)
  {
    Atom Protocols[3] = { gXAtomWM_DELETE_WINDOW, gXAtomWM_TAKE_FOCUS, gXAtom_NET_WM_PING };
    XSetWMProtocols(pDisplay, XWindow, Protocols, 3);

    XWMHints WmHints;
    std::memset(&WmHints, 0, sizeof(WmHints));
    WmHints.flags = InputHint;
    WmHints.input = (Type == TWindow::kPopup || Type == TWindow::kToolTip) ? False : True;
    XSetWMHints(pDisplay, XWindow, &WmHints);
  }

  // The icons, the drop target and the XEmbed information (version 1, no
  // flags), each for the types that have them.
  void gSetDesktopProperties(Display* pDisplay, Window XWindow, int Type)
  {
    if (Type <= TWindow::kDialog && gWindowIconData)
    {
      XChangeProperty(pDisplay, XWindow, gXAtom_NET_WM_ICON, XA_CARDINAL, 32, PropModeReplace,
        reinterpret_cast<const unsigned char*>(gWindowIconData), (int)(gWindowIconDataSize / 8));
    }
    if (Type <= TWindow::kEmbedded)
    {
      const long Version = TWindowImpl::kXdndVersion;
      gSetCardinal(XWindow, gXAtomXdndAware, XA_ATOM, &Version, 1);
    }
    if (Type == TWindow::kEmbedded)
    {
      const long Info[2] = { 1, 0 };
      gSetCardinal(XWindow, gXAtom_XEMBED_INFO, gXAtom_XEMBED_INFO, Info, 2);
    }
  }

  // Null when the server refuses.
  GC gCreateWindowGC(Display* pDisplay, Window XWindow)
  {
    XGCValues Values;
    std::memset(&Values, 0, sizeof(Values));
    Values.function = GXcopy;
    Values.plane_mask = AllPlanes;
    Values.foreground = 0;
    Values.background = 0;
    Values.graphics_exposures = False;
    Values.clip_mask = None;
    return XCreateGC(pDisplay, XWindow,
      GCFunction | GCPlaneMask | GCForeground | GCBackground | GCGraphicsExposures | GCClipMask,
      &Values);
  }
}

void TWindowImpl::CreateXWindow(const TPointT<int>& RequestedClientSize)
{
  Display* pDisplay = gDisplay();
  if (!pDisplay)
  {
    throw TReadableException(TStringTranslation::Translate("Failed to create a window!"));
  }
  const int Type = mpWindow->Type();
  const int Screen = DefaultScreen(pDisplay);
  const bool Splash = gIsSplashWindow(Type);
  mXParentWindow = gParentXWindow(pDisplay, this, Type);
  XSetWindowAttributes Attributes = gWindowAttributes(mpWindow);

  // Never smaller than 100 x 100 logical units.
  mClientSize = TPointT<int>(std::max(RequestedClientSize.X(), 100),
    std::max(RequestedClientSize.Y(), 100));
  const TPointT<int> Pixels = PixelSize(mClientSize);
  mXWindow = XCreateWindow(pDisplay, mXParentWindow, 0, 0, (unsigned int)Pixels.X(),
    (unsigned int)Pixels.Y(), 0, DefaultDepth(pDisplay, Screen), InputOutput,
    DefaultVisual(pDisplay, Screen), kWindowAttributeMask, &Attributes);
  if (mXWindow == 0)
  {
    throw TReadableException(TStringTranslation::Translate("Failed to create a window!"));
  }
  gXWindowToImpl[mXWindow] = this;
  gXEventHandlers[mXWindow] = TXEventHandler(this, &TWindowImpl::ProcessXEvent);

  gSetProcessAndClassHints(pDisplay, mXWindow);
  const long WindowType = gNetWmWindowType(Type);
  gSetCardinal(mXWindow, gXAtom_NET_WM_WINDOW_TYPE, XA_ATOM, &WindowType, 1);
  if (Type == TWindow::kPopup)
  {
    SetOpacity(0.98f);
  }
  else if (Type == TWindow::kToolTip)
  {
    SetOpacity(0.9f);
  }
  // Secondary windows stay out of task bars and pagers.
  if (Type != TWindow::kNormal && !Splash)
  {
    AddNetWmState(gXAtom_NET_WM_STATE_SKIP_TASKBAR, 0);
    AddNetWmState(gXAtom_NET_WM_STATE_SKIP_PAGER, 0);
  }
  gGrabModifiedClicks(pDisplay, mXWindow);
  FollowOverrideShortcutsPreference();
  gSetTransientHint(pDisplay, mXWindow, mpWindow, mXParentWindow, Splash);
  UpdateSizeHints();
  UpdateDecorationHints();
  gSetWindowManagerHints(pDisplay, mXWindow, Type);
  gSetDesktopProperties(pDisplay, mXWindow, Type);

  mpGC = gCreateWindowGC(pDisplay, mXWindow);
  if (!mpGC)
  {
    throw TReadableException(TStringTranslation::Translate("Failed to create a window GC!"));
  }
  XSync(pDisplay, False);
}

void TWindowImpl::FollowOverrideShortcutsPreference()
{
  TGraphPortPrefs* pPrefs = TSingleton<TGraphPortPrefs>::SInstance();
  if (pPrefs && pPrefs->mOverrideSystemShortcuts.Value())
  {
    GrabKeyboard();
  }
  mpPreferencesObserver = new TForwardingObserver<TWindowImpl>(this,
    &TWindowImpl::OnOverrideShortcutsPreferenceChanged);
  if (pPrefs)
  {
    pPrefs->mOverrideSystemShortcuts.AddObserver(TObservable::TObserverCallback(
      mpPreferencesObserver.Object(), &TForwardingObserver<TWindowImpl>::OnNotification),
      TObservable::kDeliverInObserverThread);
  }
}

TPointT<int> TWindowImpl::PixelSize(const TPointT<int>& LogicalSize) const
{
  const TFraction Scale = mpWindow->ScaleFactor();
  return TPointT<int>(gScaled(LogicalSize.X(), Scale), gScaled(LogicalSize.Y(), Scale));
}

const char* TWindowImpl::DebugName() const
{
  char Address[64];
  std::snprintf(Address, sizeof(Address), "(0x%p ) ", (const void*)this);
  mDebugName = std::string(Address) + mTitle.Value().StdCString(TString::kUtf8);
  return mDebugName.c_str();
}

bool TWindowImpl::IsApplicationWindow() const
{
  if (mXWindow == (unsigned long)(uintptr_t)TSystem::ApplicationHandle())
  {
    return true;
  }
  TApplication* pApplication = TApplication::SInstance();
  return pApplication && pApplication->MainWindow() == mpWindow;
}

// -------------------------------------------------------------------------------------------------

void TWindowImpl::SetResizable(bool Resizable)
{
  if (Resizable != mIsResizable)
  {
    mIsResizable = Resizable;
    UpdateSizeHints();
    UpdateDecorationHints();
  }
}

bool TWindowImpl::UsesSystemDecorations() const
{
  if (mIsFullscreen || mpWindow->RootWindow()->IsFullscreen())
  {
    return false;
  }
  return gIsWindowManagerRunning() ? mIsDecorated : false;
}

void TWindowImpl::SetDecorated(bool Decorated)
{
  if (Decorated != mIsDecorated)
  {
    mIsDecorated = Decorated;
    UpdateDecorationHints();
  }
}

void TWindowImpl::SetMinimumSize(const TPointT<int>& Size)
{
  mMinimumClientSize = Size;
  UpdateSizeHints();
}

void TWindowImpl::SetOpacity(float Opacity)
{
  if (Opacity == mOpacity)
  {
    return;
  }
  mOpacity = Opacity;
  long long Value = (long long)(Opacity * 4294967296.0f);
  Value = std::min(std::max(Value, 0LL), 0xFFFFFFFFLL);
  if (!mXWindow)
  {
    return;
  }
  if (Value == 0xFFFFFFFFLL)
  {
    XDeleteProperty(gDisplay(), mXWindow, gXAtom_NET_WM_WINDOW_OPACITY);
  }
  else
  {
    const long Item = (long)Value;
    gSetCardinal(mXWindow, gXAtom_NET_WM_WINDOW_OPACITY, XA_CARDINAL, &Item, 1);
  }
}

void TWindowImpl::SetTitle(const TString& Title)
{
  if (Title != mTitle.Value())
  {
    mTitle = Title;
    UpdateNativeTitle();
  }
}

void TWindowImpl::UpdateSizeHints()
{
  if (!mXWindow)
  {
    return;
  }
  XSizeHints* pHints = XAllocSizeHints();
  if (!pHints)
  {
    return;
  }
  const bool Fixed = !mIsResizable && !mIsFullscreen;
  const bool HasMinimum = mMinimumClientSize != TPointT<int>(0, 0);
  if (mPosition != TPointT<int>(0, 0))
  {
    pHints->flags |= PPosition;
    pHints->x = mPosition.X();
    pHints->y = mPosition.Y();
  }
  const TPointT<int> Minimum = PixelSize(mMinimumClientSize);
  const auto SetMinimum = [&]() {
    pHints->flags |= PMinSize;
    pHints->min_width = Minimum.X();
    pHints->min_height = Minimum.Y();
    if (Fixed)
    {
      pHints->flags |= PMaxSize;
      pHints->max_width = Minimum.X();
      pHints->max_height = Minimum.Y();
    }
  };
  if (mClientSize != TPointT<int>(0, 0))
  {
    const TPointT<int> Size = PixelSize(mClientSize);
    pHints->flags |= PSize;
    pHints->width = Size.X();
    pHints->height = Size.Y();
    if (HasMinimum)
    {
      SetMinimum();
      pHints->width = std::max(pHints->width, Minimum.X());
      pHints->height = std::max(pHints->height, Minimum.Y());
    }
    else if (Fixed)
    {
      pHints->flags |= PMinSize | PMaxSize;
      pHints->min_width = pHints->max_width = Size.X();
      pHints->min_height = pHints->max_height = Size.Y();
    }
  }
  else if (HasMinimum)
  {
    SetMinimum();
  }
  pHints->flags |= PWinGravity;
  pHints->win_gravity = StaticGravity;
  XSetWMNormalHints(gDisplay(), mXWindow, pHints);
  XFree(pHints);
}

void TWindowImpl::UpdateDecorationHints()
{
  if (!mXWindow)
  {
    return;
  }
  enum { kDecorationsFlag = 2, kNumberOfHints = 5 };
  long Hints[kNumberOfHints] = { kDecorationsFlag, 0, 0, 0, 0 };
  if (UsesSystemDecorations())
  {
    Hints[2] = mIsResizable ? 0x7E : 0x38;
  }

  // Hints of fewer than five values cannot be merged: new ones replace them.
  const std::vector<long> Existing = gReadWindowProperty(mXWindow, gXAtom_MOTIF_WM_HINTS,
    kNumberOfHints, AnyPropertyType);
  if (Existing.size() >= (size_t)kNumberOfHints)
  {
    long Merged[kNumberOfHints];
    std::copy(Existing.begin(), Existing.begin() + kNumberOfHints, Merged);
    Merged[0] |= kDecorationsFlag;
    Merged[2] = Hints[2];
    gSetCardinal(mXWindow, gXAtom_MOTIF_WM_HINTS, gXAtom_MOTIF_WM_HINTS, Merged,
      kNumberOfHints);
  }
  else
  {
    gSetCardinal(mXWindow, gXAtom_MOTIF_WM_HINTS, gXAtom_MOTIF_WM_HINTS, Hints,
      kNumberOfHints);
  }
  mHasDecorations = Hints[2] != 0;
}

void TWindowImpl::UpdateNativeTitle()
{
  if (!mXWindow)
  {
    return;
  }
  TString Text = gCutPath(mFilePath.Value());
  if (!mFilePath.Value().IsEmpty() && !mTitle.Value().IsEmpty())
  {
    Text += TString(" - ");
  }
  Text += mTitle.Value();

  const std::string Native = Text.StdCString(TString::kPlatformEncoding);
  XStoreName(gDisplay(), mXWindow, Native.c_str());
  const std::string Utf8 = Text.StdCString(TString::kUtf8);
  XChangeProperty(gDisplay(), mXWindow, gXAtom_NET_WM_NAME, gXAtomUTF8_STRING, 8,
    PropModeReplace, reinterpret_cast<const unsigned char*>(Utf8.data()), (int)Utf8.size());
}

// -------------------------------------------------------------------------------------------------

bool TWindowImpl::IsOpen() const
{
  return mXWindow != 0 && !mIsClosing;
}

bool TWindowImpl::IsVisible() const
{
  if (!IsOpen())
  {
    return false;
  }
  if (mIsMapped && mIsUnobscured && !IsMinimized())
  {
    return true;
  }
  return mIsForcedVisible;
}

bool TWindowImpl::IsActive() const
{
  if (!IsOpen())
  {
    return false;
  }
  if (mpWindow->Type() != TWindow::kPopup)
  {
    if (VisiblePopupChild())
    {
      return false;
    }
    return IsVisible() && mIsActive;
  }
  TWindow* pOwner = mpWindow->OwnerWindow();
  if (!pOwner || pOwner == mpWindow || !pOwner->Impl())
  {
    return false;
  }
  TWindowImpl* pOwnerImpl = pOwner->Impl();
  return pOwnerImpl->IsOpen() && pOwnerImpl->IsVisible() && pOwnerImpl->mIsActive &&
    pOwnerImpl->VisiblePopupChild() == mpWindow;
}

TWindow* TWindowImpl::VisiblePopupChild() const
{
  for (const TPtr<TWindow>& pChild : mpWindow->mChildWindows)
  {
    if (pChild->Type() == TWindow::kPopup && pChild->IsVisible())
    {
      TWindow* pDeeper = pChild->Impl() ? pChild->Impl()->VisiblePopupChild() : nullptr;
      return pDeeper ? pDeeper : pChild.Object();
    }
  }
  return nullptr;
}

bool TWindowImpl::IsMaximized() const
{
  return HasNetWmState(gXAtom_NET_WM_STATE_MAXIMIZED_VERT, gXAtom_NET_WM_STATE_MAXIMIZED_HORZ);
}

bool TWindowImpl::IsMinimized() const
{
  if (!mXWindow || !gXAtomWM_STATE)
  {
    return false;
  }
  if (!mWmStateKnown)
  {
    const std::vector<long> State = gReadWindowProperty(mXWindow, gXAtomWM_STATE, 1,
      gXAtomWM_STATE);
    mIsIconic = !State.empty() && State[0] == IconicState;
    mWmStateKnown = true;
  }
  return mIsIconic;
}

void TWindowImpl::Maximize()
{
  AddNetWmState(gXAtom_NET_WM_STATE_MAXIMIZED_VERT, gXAtom_NET_WM_STATE_MAXIMIZED_HORZ);
}

void TWindowImpl::Minimize()
{
  if (mXWindow)
  {
    XIconifyWindow(gDisplay(), mXWindow, DefaultScreen(gDisplay()));
  }
}

void TWindowImpl::Restore()
{
  RemoveNetWmState(gXAtom_NET_WM_STATE_MAXIMIZED_VERT, gXAtom_NET_WM_STATE_MAXIMIZED_HORZ);
  if (mXWindow)
  {
    XRaiseWindow(gDisplay(), mXWindow);
  }
}

// -------------------------------------------------------------------------------------------------

TPointT<int> TWindowImpl::WindowPos() const
{
  if (mIsMapped && mXWindow)
  {
    int X = 0;
    int Y = 0;
    Window Child = 0;
    if (XTranslateCoordinates(gDisplay(), mXWindow, gRootWindow(), 0, 0, &X, &Y, &Child))
    {
      return TPointT<int>(X, Y);
    }
    gWindowLogFailure("XTranslateCoordinates FAILED (func 'WindowPos', window '%s')!",
      DebugName());
  }
  return mPosition;
}

TPointT<int> TWindowImpl::RequiredBackBufferSize() const
{
  if (mIsMapped && mXWindow)
  {
    XWindowAttributes Attributes;
    if (XGetWindowAttributes(gDisplay(), mXWindow, &Attributes))
    {
      return TPointT<int>(Attributes.width, Attributes.height);
    }
    gWindowLogFailure(
      "XGetWindowAttributes FAILED (func 'RequiredBackBufferSize', window '%s')!", DebugName());
  }
  return PixelSize(mClientSize);
}

TPointT<int> TWindowImpl::ClientSize() const
{
  if (mIsMapped && mXWindow)
  {
    XWindowAttributes Attributes;
    if (XGetWindowAttributes(gDisplay(), mXWindow, &Attributes))
    {
      if (TPointT<int>(Attributes.width, Attributes.height) != PixelSize(mClientSize))
      {
        const TFraction Scale = mpWindow->ScaleFactor();
        return TPointT<int>(gUnscaled(Attributes.width, Scale),
          gUnscaled(Attributes.height, Scale));
      }
      return mClientSize;
    }
    gWindowLogFailure("XGetWindowAttributes FAILED (func 'ClientSize', window '%s')!",
      DebugName());
  }
  return mClientSize;
}

void TWindowImpl::SetClientPosAndSize(const TPointT<int>& Position, const TPointT<int>& Size)
{
  if (!mXWindow)
  {
    return;
  }
  Display* pDisplay = gDisplay();
  int ParentX = 0;
  int ParentY = 0;
  Window Child = 0;
  TPointT<int> XPosition = Position;
  if (XTranslateCoordinates(pDisplay, mXParentWindow, gRootWindow(), 0, 0, &ParentX, &ParentY,
        &Child))
  {
    XPosition = TPointT<int>(Position.X() - ParentX, Position.Y() - ParentY);
  }
  else
  {
    gWindowLogFailure(
      "XTranslateCoordinates call FAILED (func 'SetClientPosAndSize', window '%s')!",
      DebugName());
  }
  mPosition = Position;
  mClientSize = Size;
  UpdateSizeHints();
  const TPointT<int> Pixels = PixelSize(Size);
  if (!XMoveResizeWindow(pDisplay, mXWindow, XPosition.X(), XPosition.Y(),
        (unsigned int)std::max(Pixels.X(), 1), (unsigned int)std::max(Pixels.Y(), 1)))
  {
    if (TLog* pLog = TLog::SLog())
    {
      pLog->AddLine("Graphport", "XMoveResizeWindow request FAILED (to %d,%d,%d,%d func "
        "'SetClientPosAndSize', window '%s')!", Position.X(), Position.Y(), Pixels.X(),
        Pixels.Y(), DebugName());
    }
  }
}

void TWindowImpl::SetClientSize(const TPointT<int>& Size)
{
  SetClientPosAndSize(WindowPos(), Size);
}

void TWindowImpl::SetClientPos(const TPointT<int>& Position)
{
  SetClientPosAndSize(Position, ClientSize());
}

void TWindowImpl::CenterOnScreen()
{
  TWindow* pParent = mpWindow->ParentWindow();
  if (mpWindow->Type() == TWindow::kModalDialog && pParent && pParent->IsVisible())
  {
    CenterOnParent();
    return;
  }
  TPointT<int> Probe(0, 0);
  if (pParent)
  {
    const TPointT<int> ParentPixels = pParent->RequiredBackBufferSize();
    const TPointT<int> ParentPosition = pParent->ClientPosition();
    Probe = TPointT<int>(ParentPosition.X() + ParentPixels.X() / 2,
      ParentPosition.Y() + ParentPixels.Y() / 2);
  }
  const TRectT<int> Monitor = TGraphPort::SMonitorRectAt(Probe);
  const TPointT<int> Own = PixelSize(ClientSize());
  SetClientPos(TPointT<int>(Monitor.Left() + (Monitor.Width() - Own.X()) / 2,
    Monitor.Top() + (Monitor.Height() - Own.Y()) / 3));
}

void TWindowImpl::CenterOnParent()
{
  TWindow* pParent = mpWindow->ParentWindow();
  if (!pParent || !pParent->IsVisible())
  {
    CenterOnScreen();
    return;
  }
  const TPointT<int> ParentPosition = pParent->ClientPosition();
  const TPointT<int> ParentPixels = pParent->RequiredBackBufferSize();
  const TPointT<int> Size = ClientSize();
  const TPointT<int> Own = PixelSize(Size);
  const TPointT<int> Position(ParentPosition.X() + (ParentPixels.X() - Own.X()) / 2,
    ParentPosition.Y() + (ParentPixels.Y() - Own.Y()) / 2);
  SetClientPos(Position);
  const TRectT<int> Monitor = TGraphPort::SMonitorRectAt(Position);
  if (!(Monitor.Right() >= Position.X() + Size.X() / 2 &&
        Monitor.Bottom() >= Position.Y() + Size.Y() / 2))
  {
    CenterOnScreen();
  }
}

// -------------------------------------------------------------------------------------------------

bool TWindowImpl::HasNetWmState(unsigned long First, unsigned long Second) const
{
  if ((First == 0 && Second == 0) || !mXWindow || !gXAtom_NET_WM_STATE)
  {
    return false;
  }
  const std::vector<long> Atoms = gReadWindowProperty(mXWindow, gXAtom_NET_WM_STATE, 1024,
    XA_ATOM);
  bool HasFirst = false;
  bool HasSecond = (Second == 0);
  for (const long Item : Atoms)
  {
    if ((unsigned long)Item == First)
    {
      HasFirst = true;
    }
    else if (Second != 0 && (unsigned long)Item == Second)
    {
      HasSecond = true;
    }
  }
  return HasFirst && HasSecond;
}

namespace
{
  void gSendNetWmState(Window XWindow, long Action, unsigned long First, unsigned long Second)
  {
    if ((First == 0 && Second == 0) || !XWindow || !gXAtom_NET_WM_STATE)
    {
      return;
    }
    XEvent Event;
    std::memset(&Event, 0, sizeof(Event));
    Event.xclient.type = ClientMessage;
    Event.xclient.window = XWindow;
    Event.xclient.message_type = gXAtom_NET_WM_STATE;
    Event.xclient.format = 32;
    Event.xclient.data.l[0] = Action;
    Event.xclient.data.l[1] = (long)First;
    Event.xclient.data.l[2] = (long)Second;
    XSendEvent(gDisplay(), gRootWindow(), False,
      SubstructureNotifyMask | SubstructureRedirectMask, &Event);
  }
}

void TWindowImpl::AddNetWmState(unsigned long First, unsigned long Second)
{
  gSendNetWmState(mXWindow, kNetWmStateAdd, First, Second);
}

void TWindowImpl::RemoveNetWmState(unsigned long First, unsigned long Second)
{
  gSendNetWmState(mXWindow, kNetWmStateRemove, First, Second);
}

// -------------------------------------------------------------------------------------------------

bool TWindowImpl::MapStateReached() const
{
  return mIsClosing || mIsMapped == mWaitExpected;
}

bool TWindowImpl::VisibilityReached() const
{
  return mIsClosing || mIsUnobscured == mWaitExpected;
}

bool TWindowImpl::NetWmStateReached() const
{
  return HasNetWmState(mWaitAtom, 0) == mWaitExpected;
}

bool TWindowImpl::Wait(long Mask, const char* pName, const TFunctionPtr<bool>& Condition)
{
  Display* pDisplay = gDisplay();
  if (!pDisplay)
  {
    return false;
  }
  XSync(pDisplay, False);
  TTimeStamp Stamp;
  while (!Condition())
  {
    XEvent Event;
    if (XCheckMaskEvent(pDisplay, Mask, &Event))
    {
      SNoteXEvent(&Event);
      if (TWindowImpl* pImpl = SFromXWindow(Event.xany.window))
      {
        pImpl->ProcessXEvent(&Event);
      }
      continue;
    }
    if (Stamp.DiffInMs() < (float)kWaitTimeoutMs)
    {
      if (TThreadCommunicator* pCommunicator = TThreadCommunicator::SThreadCommunicator())
      {
        pCommunicator->ProcessCommands();
      }
      TSystem::Sleep(kWaitPollMs);
    }
    else
    {
      if (TLog* pLog = TLog::SLog())
      {
        pLog->AddLine("Graphport", "Timeout while waiting for a pending '%s' event", pName);
      }
      return false;
    }
  }
  return true;
}

void TWindowImpl::WaitForNetWmState(unsigned long Atom, bool Expected)
{
  if (Atom == 0)
  {
    return;
  }
  mWaitAtom = Atom;
  mWaitExpected = Expected;
  Wait(PropertyChangeMask, "PropertyChange",
    TFunctionPtr<bool>(this, &TWindowImpl::NetWmStateReached));
}

void TWindowImpl::WaitForMapState(bool Expected)
{
  mWaitExpected = Expected;
  Wait(StructureNotifyMask, "StructureNotify",
    TFunctionPtr<bool>(this, &TWindowImpl::MapStateReached));
}

void TWindowImpl::WaitForVisibility(bool Expected)
{
  mWaitExpected = Expected;
  Wait(VisibilityChangeMask, "VisibilityNotify",
    TFunctionPtr<bool>(this, &TWindowImpl::VisibilityReached));
}

// -------------------------------------------------------------------------------------------------

void TWindowImpl::Show(bool Maximized, bool Activate)
{
  if (!IsOpen())
  {
    return;
  }
  Display* pDisplay = gDisplay();
  if (mIsMapped)
  {
    XRaiseWindow(pDisplay, mXWindow);
    if (Maximized)
    {
      Maximize();
    }
    XSync(pDisplay, False);
  }
  else
  {
    UpdateSizeHints();
    const bool Requested = XMapRaised(pDisplay, mXWindow) != 0;
    if (mIsFullscreen)
    {
      AddNetWmState(gXAtom_NET_WM_STATE_FULLSCREEN, 0);
    }
    else if (Maximized)
    {
      Maximize();
    }
    if (Requested)
    {
      WaitForMapState(true);
      if (!mIsEmbedded)
      {
        WaitForVisibility(true);
      }
      if (mIsFullscreen && gXAtom_NET_WM_STATE_FULLSCREEN)
      {
        WaitForNetWmState(gXAtom_NET_WM_STATE_FULLSCREEN, true);
      }
      if (mIsMapped && mIsUnobscured && mIsFullscreen)
      {
        TGraphPort::SSetFullscreenState(true, TGraphPort::SMonitorRectAt(WindowPos()));
      }
    }
  }
  if (mpWindow->Type() == TWindow::kPopup && mIsMapped)
  {
    SUpdatePopupKeyboardGrab(this, nullptr);
  }
  if (Activate && !IsActive() && mpWindow->CanBeActivated() &&
      mpWindow->Type() != TWindow::kPopup)
  {
    this->Activate(true);
  }
}

void TWindowImpl::Hide()
{
  if (!mXWindow)
  {
    return;
  }
  const TPtr<TWindow> pHold(mpWindow);
  if (mpWindow->Type() != TWindow::kToolTip)
  {
    mpWindow->CloseToolTipChildWindows();
  }
  if (mHidesOnClose)
  {
    mClosedNotifier.NotifyObservers(TObservable::kChanged);
    mpWindow->OnClose();
  }
  if (XUnmapWindow(gDisplay(), mXWindow))
  {
    WaitForMapState(false);
  }
  if (gPopupKeyboardGrabWindow == mXWindow)
  {
    SUpdatePopupKeyboardGrab(nullptr, this);
  }
}

void TWindowImpl::SUpdatePopupKeyboardGrab(TWindowImpl* pPreferred, TWindowImpl* pLeaving)
{
  Display* pDisplay = gDisplay();
  if (!pDisplay)
  {
    return;
  }
  const auto Holds = [pLeaving](TWindowImpl* pImpl)
  {
    return pImpl && pImpl != pLeaving && pImpl->mXWindow && pImpl->IsOpen() &&
      pImpl->mIsMapped && pImpl->mpWindow->Type() == TWindow::kPopup;
  };
  TWindowImpl* pHolder = Holds(pPreferred) ? pPreferred : nullptr;
  for (const auto& rEntry : gXWindowToImpl)
  {
    if (!pHolder && Holds(rEntry.second))
    {
      pHolder = rEntry.second;
    }
  }
  if (!pHolder)
  {
    if (gPopupKeyboardGrabWindow)
    {
      gPopupKeyboardGrabWindow = 0;
      XUngrabKeyboard(pDisplay, CurrentTime);
      XFlush(pDisplay);
    }
    return;
  }
  if (pHolder->mXWindow == gPopupKeyboardGrabWindow)
  {
    return;
  }
  // Our own events still go where they would; keys meant for other clients
  // come to the pop-up.
  const int GrabResult = XGrabKeyboard(pDisplay, pHolder->mXWindow, True, GrabModeAsync,
    GrabModeAsync, CurrentTime);
  if (GrabResult == GrabSuccess)
  {
    gPopupKeyboardGrabWindow = pHolder->mXWindow;
  }
  else
  {
    // Another client holds the keyboard: the pop-up gets keys only where
    // the X focus sends them.
    gPopupKeyboardGrabWindow = 0;
    if (TLog* pLog = TLog::SLog())
    {
      pLog->AddLine("Graphport", "XGrabKeyboard FAILED (window '%s', status %d)",
        pHolder->DebugName(), GrabResult);
    }
  }
}

void TWindowImpl::SendSyntheticFocus(unsigned long XWindow, bool IsFocusIn)
{
  XEvent Event;
  std::memset(&Event, 0, sizeof(Event));
  Event.xfocus.type = IsFocusIn ? FocusIn : FocusOut;
  Event.xfocus.window = XWindow;
  Event.xfocus.mode = NotifyNormal;
  Event.xfocus.detail = NotifyPointer;
  Event.xfocus.send_event = True;
  XSendEvent(gDisplay(), XWindow, True, FocusChangeMask, &Event);
}

void TWindowImpl::DrainFocusEvents()
{
  XEvent Event;
  while (XCheckMaskEvent(gDisplay(), FocusChangeMask, &Event))
  {
    SNoteXEvent(&Event);
    if (TWindowImpl* pImpl = SFromXWindow(Event.xany.window))
    {
      pImpl->ProcessXEvent(&Event);
    }
  }
}

void TWindowImpl::FocusRoundTrip()
{
  const std::map<unsigned long, TWindowImpl*> Windows = gXWindowToImpl;
  for (const auto& rEntry : Windows)
  {
    TWindowImpl* pOther = rEntry.second;
    if (pOther != this && pOther->IsOpen() && pOther->mIsMapped && pOther->IsActive())
    {
      SendSyntheticFocus(pOther->mXWindow, false);
    }
  }
  SendSyntheticFocus(mXWindow, true);
  XSync(gDisplay(), False);
  DrainFocusEvents();
}

void TWindowImpl::Activate(bool CheckFocus)
{
  if (!IsOpen())
  {
    return;
  }
  Display* pDisplay = gDisplay();
  const TPtr<TWindow> pHold(mpWindow);
  if (TWindowImpl* pBefore = SFirstActiveWindow())
  {
    if (pBefore != this)
    {
      mFocusBeforeXWindow = pBefore->mXWindow;
    }
  }
  XRaiseWindow(pDisplay, mXWindow);
  if (!mIsEmbedded || mForceInputFocus)
  {
    const int Revert = (!mIsEmbedded && mXParentWindow == gRootWindow()) ?
      RevertToPointerRoot : RevertToParent;
    // A window that is not viewable (yet, or any longer) makes the server
    // refuse the request; the toolkit's state is updated all the same.
    const TXErrorTrap Trap;
    XSetInputFocus(pDisplay, mXWindow, Revert, CurrentTime);
    XSync(pDisplay, False);
    if (Trap.ErrorOccurred())
    {
      gWindowLogFailure("XSetInputFocus FAILED (func 'Activate', window '%s')!", DebugName());
    }
  }

  FocusRoundTrip();

  if (CheckFocus && mXWindow)
  {
    Window Focus = 0;
    int Revert = 0;
    XGetInputFocus(pDisplay, &Focus, &Revert);
    if (mIsActive && Focus != None && Focus != mXWindow)
    {
      mIsActive = false;
      mpWindow->OnFocusLost(mpWindow);
      mKeyboardFocusChangedNotifier.NotifyObservers(TObservable::kChanged);
    }
  }
}

void TWindowImpl::Close()
{
  if (!IsOpen())
  {
    return;
  }
  const TPtr<TWindow> pHold(mpWindow);
  mIsClosing = true;

  while (!mpWindow->mChildWindows.IsEmpty())
  {
    const TPtr<TWindow> pChild = mpWindow->mChildWindows.Last();
    pChild->Close();
    // A child whose platform part is already gone takes itself out here.
    mpWindow->mChildWindows.FindAndDeleteLast(pChild);
  }

  if (mpWindow->Type() == TWindow::kPopup)
  {
    Hide();
  }
  mClosedNotifier.NotifyObservers(TObservable::kChanged);
  mpWindow->OnClose();

  Display* pDisplay = gDisplay();
  // A window holding the X focus hands the keyboard back to the pointer
  // when it goes, and the server tells the window under the pointer only
  // that the pointer is there: the window that was active before this one
  // (else the one it was opened over) takes the focus instead, as a window
  // manager would give it.
  unsigned long HandBackXWindow = 0;
  if (mIsActive && mpWindow->Type() != TWindow::kPopup &&
      mpWindow->Type() != TWindow::kToolTip)
  {
    Window Focus = 0;
    int Revert = 0;
    XGetInputFocus(pDisplay, &Focus, &Revert);
    if (Focus == mXWindow)
    {
      TWindow* pParent = mpWindow->ParentWindow();
      HandBackXWindow = SFromXWindow(mFocusBeforeXWindow) ? mFocusBeforeXWindow :
        pParent ? pParent->PlatformWindowHandle() : 0;
    }
  }
  const bool Destroyed = XDestroyWindow(pDisplay, mXWindow) != 0;
  if (TWindow* pParent = mpWindow->ParentWindow())
  {
    pParent->RemoveChildWindow(mpWindow);
  }
  mpWindow->mpParentWindow = TWeakPtr<TWindow>();
  gXEventHandlers.erase(mXWindow);
  gXWindowToImpl.erase(mXWindow);
  if (mpGC)
  {
    XFreeGC(pDisplay, mpGC);
  }
  mpGC = nullptr;
  mXWindow = 0;
  mIsRunningModal = false;
  mIsMapped = false;

  if (Destroyed)
  {
    XSync(pDisplay, False);
    XEvent Event;
    while (XCheckMaskEvent(pDisplay, StructureNotifyMask, &Event))
    {
      SNoteXEvent(&Event);
      if (TWindowImpl* pImpl = SFromXWindow(Event.xany.window))
      {
        pImpl->ProcessXEvent(&Event);
      }
    }
  }

  TWindowImpl* pHandBack = HandBackXWindow ? SFromXWindow(HandBackXWindow) : nullptr;
  if (pHandBack && pHandBack->IsOpen() && pHandBack->mIsMapped && !pHandBack->mIsActive &&
      pHandBack->mpWindow->CanBeActivated() &&
      pHandBack->mpWindow->Type() != TWindow::kPopup &&
      pHandBack->mpWindow->Type() != TWindow::kToolTip)
  {
    const TPtr<TWindow> pHold(pHandBack->mpWindow);
    pHandBack->Activate(!pHandBack->mIsEmbedded);
  }
}

// -------------------------------------------------------------------------------------------------

void TWindowImpl::EnterFullscreen(const TRectT<int>& Rect)
{
  mIsFullscreen = true;
  mHasDecorations = false;
  TList<TWeakPtr<TWindow> > Children;
  for (const TPtr<TWindow>& pChild : mpWindow->mChildWindows)
  {
    Children.Append(TWeakPtr<TWindow>(pChild.Object()));
  }
  for (const TWeakPtr<TWindow>& pWeakChild : Children)
  {
    TPtr<TWindow> pChild(pWeakChild.Object());
    if (pChild && pChild->IsOpen() && pChild->Type() != TWindow::kNormal &&
        !pChild->IsRunningModal())
    {
      pChild->Close();
    }
  }
  if (mIsMapped)
  {
    Hide();
  }
  UpdateDecorationHints();
  const TFraction Scale = mpWindow->ScaleFactor();
  SetClientPosAndSize(TPointT<int>(Rect.Left(), Rect.Top()),
    TPointT<int>(gUnscaled(Rect.Width(), Scale), gUnscaled(Rect.Height(), Scale)));
  XSync(gDisplay(), False);
}

void TWindowImpl::LeaveFullscreen(const TPointT<int>& ClientSize)
{
  mIsFullscreen = false;
  if (gXAtom_NET_WM_STATE_FULLSCREEN)
  {
    RemoveNetWmState(gXAtom_NET_WM_STATE_FULLSCREEN, 0);
    WaitForNetWmState(gXAtom_NET_WM_STATE_FULLSCREEN, false);
  }
  TList<TWeakPtr<TWindow> > Children;
  for (const TPtr<TWindow>& pChild : mpWindow->mChildWindows)
  {
    Children.Append(TWeakPtr<TWindow>(pChild.Object()));
  }
  for (const TWeakPtr<TWindow>& pWeakChild : Children)
  {
    TPtr<TWindow> pChild(pWeakChild.Object());
    if (pChild && pChild->Type() != TWindow::kNormal && !pChild->IsRunningModal())
    {
      pChild->RequestClose();
    }
  }
  if (mIsMapped)
  {
    Hide();
  }
  UpdateDecorationHints();
  SetClientSize(ClientSize);
  XSync(gDisplay(), False);
}

// -------------------------------------------------------------------------------------------------

void TWindowImpl::GrabKeyboard()
{
  mIsKeyboardGrabbed = true;
  if (mXWindow)
  {
    XGrabKey(gDisplay(), AnyKey, AnyModifier, mXWindow, True, GrabModeAsync, GrabModeAsync);
  }
}

void TWindowImpl::UngrabKeyboard()
{
  mIsKeyboardGrabbed = false;
  if (mXWindow)
  {
    XUngrabKey(gDisplay(), AnyKey, AnyModifier, mXWindow);
  }
}

void TWindowImpl::UpdateKeyboardGrab()
{
  if (!IsOpen())
  {
    return;
  }
  const int Mode = mpWindow->ShouldOverrideSystemShortcuts() ? 1 : 0;
  if (Mode != mOverrideShortcutsMode)
  {
    mOverrideShortcutsMode = Mode;
    const TGraphPortPrefs* pPrefs = TSingleton<TGraphPortPrefs>::SInstance();
    if (pPrefs && pPrefs->mOverrideSystemShortcuts.Value())
    {
      if (Mode == 1)
      {
        GrabKeyboard();
      }
      else
      {
        UngrabKeyboard();
      }
    }
  }
}

void TWindowImpl::OnOverrideShortcutsPreferenceChanged(TObservable*, int Message)
{
  if (Message != TObservable::kChanged || mOverrideShortcutsMode != 1)
  {
    return;
  }
  const TGraphPortPrefs* pPrefs = TSingleton<TGraphPortPrefs>::SInstance();
  if (pPrefs && pPrefs->mOverrideSystemShortcuts.Value())
  {
    GrabKeyboard();
  }
  else
  {
    UngrabKeyboard();
  }
}

// -------------------------------------------------------------------------------------------------

TWindowImpl::TReparentResult TWindowImpl::Reparent(unsigned long XParent,
  bool ForceInputFocus)
{
  mIsEmbedded = true;
  mForceInputFocus = ForceInputFocus;
  Display* pDisplay = gDisplay();
  if (!pDisplay || !mXWindow)
  {
    return kReparentFailed;
  }
  // The host's window may be gone already, or not there yet; its error must
  // not reach the host's handler, which may end the process.
  const TXErrorTrap Trap;
  XReparentWindow(pDisplay, mXWindow, XParent, 0, 0);
  XSync(pDisplay, False);
  if (Trap.ErrorOccurred())
  {
    // Our own window exists: BadWindow names the parent. The caller may
    // try again, so this one is not logged here.
    if (Trap.ErrorOccurred(BadWindow))
    {
      return kParentMissing;
    }
    if (TLog* pLog = TLog::SLog())
    {
      pLog->AddLine("Graphport", "XReparentWindow FAILED (func 'Reparent', window '%s')!",
        DebugName());
    }
    return kReparentFailed;
  }
  mXParentWindow = XParent;
  mWmStateKnown = false;
  mHostFocus = kHostFocusUnknown;
  mHostTopLevel = 0;
  return kReparented;
}

namespace
{
  // Counts of the server's focus changes and of reparented or destroyed
  // windows, as the event queue delivered them.
  unsigned long sFocusEpoch = 1;
  unsigned long sAncestryEpoch = 1;
  // And of mapped and unmapped windows.
  unsigned long sMapEpoch = 1;
}

void TWindowImpl::SNoteXEvent(const XEvent* pEvent)
{
  switch (pEvent->type)
  {
  case FocusIn:
  case FocusOut:
    // Our own synthetic focus events move no focus at the server.
    if (!pEvent->xfocus.send_event)
    {
      ++sFocusEpoch;
    }
    break;
  case ReparentNotify:
  case DestroyNotify:
    ++sAncestryEpoch;
    ++sFocusEpoch;
    ++sMapEpoch;
    break;
  case MapNotify:
  case UnmapNotify:
    ++sMapEpoch;
    break;
  default:
    break;
  }
}

bool TWindowImpl::ShownOnScreenFromEvents(bool& rShown) const
{
  if (!mIsEmbedded || !mHostTopLevel || mHostAncestryEpoch != sAncestryEpoch ||
      mShownOnScreenEpoch != sMapEpoch)
  {
    return false;
  }
  rShown = mIsShownOnScreen;
  return true;
}

void TWindowImpl::KeepShownOnScreen(bool Shown)
{
  mShownOnScreenEpoch = sMapEpoch;
  mIsShownOnScreen = Shown;
}

void TWindowImpl::FollowHostAncestry()
{
  Display* pDisplay = gDisplay();
  mHostTopLevel = 0;
  std::vector<Window> Ancestors;
  for (Window Parent = gParentBelowRoot(pDisplay, mXWindow); Parent;
       Parent = gParentBelowRoot(pDisplay, Parent))
  {
    Ancestors.push_back(Parent);
  }
  // Any client may select these on a foreign window; what we selected
  // there before stays selected.
  const auto Select = [pDisplay](Window XWindow, long Mask)
  {
    XWindowAttributes Attributes;
    std::memset(&Attributes, 0, sizeof(Attributes));
    if (XGetWindowAttributes(pDisplay, XWindow, &Attributes))
    {
      XSelectInput(pDisplay, XWindow, Attributes.your_event_mask | Mask);
    }
  };
  for (size_t i = 0; i < Ancestors.size(); ++i)
  {
    // A reparenting or destruction changes the top-level window; focus
    // moving into or out of the top-level reaches the top-level itself.
    Select(Ancestors[i], StructureNotifyMask |
      (i + 1 == Ancestors.size() ? FocusChangeMask : 0));
  }
  // The focus becoming PointerRoot or None, or leaving it, reaches the root.
  Select(DefaultRootWindow(pDisplay), FocusChangeMask);
  mHostTopLevel = Ancestors.empty() ? mXWindow : Ancestors.back();
}

void TWindowImpl::JudgeHostFocus()
{
  Display* pDisplay = gDisplay();
  // Taken before asking: a change after the answer comes as an event.
  mHostFocusEpoch = sFocusEpoch;
  mHostFocus = kHostFocusUnknown;
  mIsHostActive = false;
  const TXErrorTrap Trap;
  if (!mHostTopLevel || mHostAncestryEpoch != sAncestryEpoch)
  {
    mHostAncestryEpoch = sAncestryEpoch;
    FollowHostAncestry();
  }
  Window Focus = 0;
  int Revert = 0;
  XGetInputFocus(pDisplay, &Focus, &Revert);
  if (Focus == None || Focus == PointerRoot)
  {
    // The keyboard follows the pointer then: the window stays as a click or
    // the last real focus change left it.
    mHostFocus = kHostFocusFollowsPointer;
    return;
  }
  const TWindowImpl* pFocusImpl = SFromXWindow(Focus);
  if (pFocusImpl && pFocusImpl != this)
  {
    // One of our own windows (a dialog, an edit window) has the focus and
    // the toolkit's focus state with it.
    mHostFocus = kHostFocusOnOtherOwnWindow;
    return;
  }
  // Inside the host's top-level: the focus window or one of its ancestors
  // is the topmost ancestor of ours below the root.
  mHostFocus = kHostFocusOnWindow;
  for (Window Current = Focus; Current && !Trap.ErrorOccurred(); )
  {
    if (Current == mHostTopLevel)
    {
      mIsHostActive = true;
      break;
    }
    Current = gParentBelowRoot(pDisplay, Current);
  }
  if (Trap.ErrorOccurred())
  {
    // A window went while we walked: not active now, judged again next
    // time (no count is 0).
    mHostFocusEpoch = 0;
    mHostTopLevel = 0;
    mIsHostActive = false;
  }
}

bool TWindowImpl::ClickActivationLasts() const
{
  // While the pointer stays over the window or its pop-ups, and through a
  // drag that began there, wherever the pointer goes meanwhile.
  if (gPointerButtonHeldFromEvents())
  {
    return true;
  }
  TWindow* pUnderMouse = TWindow::SWindowUnderMouse();
  return pUnderMouse && pUnderMouse->RootWindow() == mpWindow;
}

void TWindowImpl::FollowHostActivation()
{
  Display* pDisplay = gDisplay();
  if (!pDisplay || !mIsEmbedded || !mXWindow || !IsOpen() || !mIsMapped)
  {
    return;
  }
  const TPtr<TWindow> pHold(mpWindow);
  if (mHostFocus == kHostFocusUnknown || mHostFocusEpoch != sFocusEpoch)
  {
    JudgeHostFocus();
  }
  if (mHostFocus == kHostFocusFollowsPointer)
  {
    // Kept as below, so that a focus given elsewhere meanwhile is judged as
    // after a click.
    mIsActiveByClick = mIsActiveByClick && ClickActivationLasts();
    return;
  }
  if (mHostFocus != kHostFocusOnWindow)
  {
    return;
  }

  if (mIsActiveByClick && !mIsHostActive)
  {
    mIsActiveByClick = ClickActivationLasts();
  }

  const bool Active = mIsHostActive || mIsActiveByClick;
  if (Active && !mIsActive)
  {
    if (mForceInputFocus && mpWindow->CanBeActivated())
    {
      // The host wants the window to take the X focus whenever it is
      // activated.
      Activate(false);
    }
    else
    {
      FocusRoundTrip();
    }
  }
  else if (!Active && mIsActive)
  {
    SendSyntheticFocus(mXWindow, false);
    XSync(pDisplay, False);
    DrainFocusEvents();
  }
}

// -------------------------------------------------------------------------------------------------

bool TWindow::IsModifierPressed(int Modifiers) const
{
  return mpImpl && (TApplication::PressedModifiers() & Modifiers) != 0;
}

void TWindow::UpdateTextInputState()
{
  // The X input method follows the focus window by itself.
}

TWindow* TWindow::SWindowUnderMouse()
{
  Display* pDisplay = gXDisplay();
  if (!pDisplay)
  {
    return nullptr;
  }
  TWindow* pKnown = nullptr;
  if (gPointerWindowFromEvents(pKnown))
  {
    return pKnown;
  }
  const TXErrorTrap Trap;
  TWindow* pFound = nullptr;
  Window Current = DefaultRootWindow(pDisplay);
  for (;;)
  {
    Window Root = 0;
    Window Child = 0;
    int RootX = 0;
    int RootY = 0;
    int X = 0;
    int Y = 0;
    unsigned int Mask = 0;
    if (!XQueryPointer(pDisplay, Current, &Root, &Child, &RootX, &RootY, &X, &Y, &Mask) ||
        Trap.ErrorOccurred() || Child == None || Child == Current)
    {
      break;
    }
    if (TWindowImpl* pImpl = TWindowImpl::SFromXWindow(Child))
    {
      pFound = pImpl->OwnerWindow();
    }
    Current = Child;
  }
  return pFound;
}
