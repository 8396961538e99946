#include "Framework/Application/Source/WindowImplX11.h"

#include "Framework/Application/Source/ApplicationEventQueue.h"
#include "Framework/Application/Source/ClipboardX11.h"
#include "Framework/Application/Source/KeyboardEvent.h"
#include "Framework/Application/Source/KeyboardX11.h"
#include "Framework/Application/Source/MouseEvent.h"
#include "Framework/Application/Source/Window.h"
#include "Framework/Application/Source/XAtomsX11.h"
#include "Framework/CoreTypes/Source/Exception.h"
#include "Framework/CoreTypes/Source/Fiber.h"
#include "Framework/CoreTypes/Source/Log.h"
#include "Framework/CoreTypes/Source/System.h"
#include "Framework/CoreTypes/Source/ThreadCommunicator.h"
#include "Framework/CoreTypes/Source/TimeStamp.h"
#include "Framework/CoreTypes/Source/Trace.h"
#include "Framework/Graphics/Source/Cursor.h"
#include "Framework/Graphics/Source/GraphPort.h"
#include "Framework/Graphics/Source/GraphPortPrefs.h"
#include "Framework/Graphics/Source/Surface.h"

// Last: Xlib's macros clash with the toolkit's names.
#include "Framework/Graphics/Source/XDisplayX11.h"

#include <X11/XKBlib.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>

// TWindow::RootWindow, not the Xlib macro.
#undef RootWindow

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <optional>

int gModifierKeyFlags = 0;
int gClickCount = 0;
unsigned long gLastClickTime = 0;
unsigned long gLastClickWindow = 0;
int gLastClickX = 0;
int gLastClickY = 0;

namespace
{
  // Handlers running: above 1 inside a pump that a handler runs.
  int gXEventDepth = 0;

  class TXEventDepthScope
  {
  public:
    TXEventDepthScope() { ++gXEventDepth; }
    ~TXEventDepthScope() { --gXEventDepth; }
    TXEventDepthScope(const TXEventDepthScope&) = delete;
    TXEventDepthScope& operator=(const TXEventDepthScope&) = delete;
  };

  enum
  {
    kDoubleClickTimeMs = 300,
    kDoubleClickDistance = 3,
    // XEmbed messages.
    kXEmbedWindowActivate = 1,
    kXEmbedWindowDeactivate = 2,
    kXEmbedFocusIn = 4,
    kXEmbedFocusOut = 5,
    // The last core event type the dispatch knows.
    kLastHandledEventType = 33
  };

  // The pointer's window from crossing and motion events: the frames'
  // tool-tip check reads it instead of asking the server. Unknown after a
  // crossing a grab made, until a plain one or a move without buttons.
  unsigned long gPointerXWindow = 0;
  bool gPointerWindowKnown = true;
  // While a button is held, moves come to the pressed window wherever the
  // pointer is.
  unsigned int gPointerButtons = 0;
  const unsigned int kAnyButtonMask = Button1Mask | Button2Mask | Button3Mask | Button4Mask |
    Button5Mask;

  unsigned int gButtonMask(unsigned int Button)
  {
    return (Button >= Button1 && Button <= Button5) ? (Button1Mask << (Button - Button1)) : 0;
  }

  void gTrackPointer(const XEvent& rEvent)
  {
    switch (rEvent.type)
    {
    case EnterNotify:
    case LeaveNotify:
    {
      const XCrossingEvent& rCrossing = rEvent.xcrossing;
      gPointerButtons = rCrossing.state & kAnyButtonMask;
      gPointerWindowKnown = rCrossing.mode == NotifyNormal;
      // Into a window or one of its children; out of it to anywhere else
      // (an Enter follows when that is one of ours).
      const bool Inside = rEvent.type == EnterNotify || rCrossing.detail == NotifyInferior;
      gPointerXWindow = Inside ? rCrossing.window : 0;
      break;
    }
    case MotionNotify:
      gPointerButtons = rEvent.xmotion.state & kAnyButtonMask;
      if (gPointerButtons == 0)
      {
        gPointerXWindow = rEvent.xmotion.window;
        gPointerWindowKnown = true;
      }
      break;
    case ButtonPress:
      gPointerButtons = (rEvent.xbutton.state & kAnyButtonMask) |
        gButtonMask(rEvent.xbutton.button);
      break;
    case ButtonRelease:
      gPointerButtons = rEvent.xbutton.state & kAnyButtonMask &
        ~gButtonMask(rEvent.xbutton.button);
      break;
    case UnmapNotify:
      if (gPointerXWindow == rEvent.xunmap.window)
      {
        gPointerXWindow = 0;
      }
      break;
    default:
      break;
    }
  }

  // A pointer event of the window at an X position, in logical units.
  void gSendMouse(TWindow* pWindow, int Type, int X, int Y)
  {
    const TFraction Scale = pWindow->ScaleFactor();
    gSendApplicationEvent(new TMouseEvent(Type, TPointT<int>(X * Scale.Denominator() / Scale.Numerator(),
      Y * Scale.Denominator() / Scale.Numerator()), false, TWeakPtr<TWindow>(pWindow)));
  }

  void gSetCursorShape(int Shape)
  {
    if (TCursor* pCursor = TSingleton<TCursor>::SInstance())
    {
      pCursor->SetShape(Shape);
    }
  }

  // The modifier flags of a key event; modifier keys themselves update the
  // tracked flags, since the event's state still shows the state before it.
  int gTrackModifiers(unsigned int Keycode, bool Press, unsigned int State)
  {
    const KeySym Keysym = XkbKeycodeToKeysym(gXDisplay(), (KeyCode)Keycode, 0, 0);
    const TGraphPortPrefs* pPrefs = TSingleton<TGraphPortPrefs>::SInstance();
    const bool RightKeysCount = !pPrefs || !pPrefs->mUseRightSideModifiersAsMappableKeys.Value();

    int Bit = 0;
    if (Keysym == XK_Control_L || (Keysym == XK_Control_R && RightKeysCount))
    {
      Bit = TKeyboardKey::kControl;
    }
    else if (Keysym == XK_Shift_L || Keysym == XK_Shift_R)
    {
      Bit = TKeyboardKey::kShift;
    }
    else if (Keysym == XK_Alt_L || Keysym == XK_Alt_R)
    {
      Bit = TKeyboardKey::kAlt;
    }
    else if (Keysym == XK_Meta_L || Keysym == XK_Meta_R)
    {
      Bit = TKeyboardKey::kMeta;
    }
    if (Bit)
    {
      gModifierKeyFlags = Press ? (gModifierKeyFlags | Bit) : (gModifierKeyFlags & ~Bit);
    }

    if ((Keysym >= XK_Shift_L && Keysym <= XK_Control_R) ||
        (Keysym >= XK_Meta_L && Keysym <= XK_Alt_R))
    {
      return gModifierKeyFlags;
    }
    return gX11ModifierStateToFlags(State);
  }

  // Sends a client message to a window of another client: it may be gone,
  // and its error must not reach the host's handler.
  void gSendToForeignWindow(Window Target, long Mask, XEvent* pEvent)
  {
    Display* pDisplay = gXDisplay();
    const TXErrorTrap Trap;
    XSendEvent(pDisplay, Target, False, Mask, pEvent);
    XSync(pDisplay, False);
    if (Trap.ErrorOccurred())
    {
      if (TLog* pLog = TLog::SLog())
      {
        pLog->AddLine("Graphport", "XSendEvent FAILED (to window 0x%lx)!",
          (unsigned long)Target);
      }
    }
  }
}

// -------------------------------------------------------------------------------------------------

bool gPointerWindowFromEvents(TWindow*& rpWindow)
{
  if (!gPointerWindowKnown || gPointerButtons != 0)
  {
    return false;
  }
  TWindowImpl* pImpl = gPointerXWindow ? TWindowImpl::SFromXWindow(gPointerXWindow) : nullptr;
  rpWindow = pImpl ? pImpl->OwnerWindow() : nullptr;
  return true;
}

void TWindowImpl::ProcessXEvent(XEvent* pEvent)
{
  // The owner may lose its last other reference inside a handler.
  const TPtr<TWindow> pHold(mpWindow);
  const TXEventDepthScope Depth;
  try
  {
    // A pump inside a handler (a modal loop, a wait for the server) is not
    // followed by the outer frame's Paint: nothing may wait for it.
    std::optional<TWindow::TPaintFollowsScope> NoPaintFollows;
    if (gXEventDepth > 1)
    {
      NoPaintFollows.emplace(nullptr);
    }
    const TGlobalStorage::TContextSwitch Switch(GlobalContextId());
    if (pEvent->type > kLastHandledEventType)
    {
      return;
    }
    // The handlers judge the window's visibility by the server's present
    // WM_STATE; between events the last reading stands. No manager sets
    // WM_STATE on an embedded window, and any change of it comes as a
    // property event of our own mask, so there only that event reads again.
    if (!mIsEmbedded || pEvent->type == ReparentNotify ||
        (pEvent->type == PropertyNotify && pEvent->xproperty.atom == gXAtomWM_STATE))
    {
      mWmStateKnown = false;
    }
    gTrackPointer(*pEvent);
    switch (pEvent->type)
    {
    case KeyPress:
      HandleKeyPress(pEvent);
      break;
    case KeyRelease:
      HandleKeyRelease(pEvent);
      break;
    case ButtonPress:
      HandleButtonPress(pEvent);
      break;
    case ButtonRelease:
      HandleButtonRelease(pEvent);
      break;
    case MotionNotify:
      HandleMotion(pEvent);
      break;
    case FocusIn:
      HandleFocusIn(pEvent);
      break;
    case FocusOut:
      HandleFocusOut(pEvent);
      break;
    case Expose:
      HandleExpose(pEvent);
      break;
    case VisibilityNotify:
      HandleVisibility(pEvent);
      break;
    case UnmapNotify:
      HandleUnmap();
      break;
    case MapNotify:
      HandleMap();
      break;
    case ConfigureNotify:
      HandleConfigure(pEvent);
      break;
    case GravityNotify:
      EnsureBackBuffer(false);
      break;
    case PropertyNotify:
      if (pEvent->xproperty.atom == gXAtom_XEMBED && pEvent->xproperty.window == mXWindow)
      {
        gTraceVar("XEvents: Mapping window - %s\n", DebugName());
        XMapWindow(gXDisplay(), mXWindow);
      }
      break;
    case SelectionRequest:
      TClipboardImpl::SHandleSelectionRequest(*pEvent);
      break;
    case SelectionNotify:
      TClipboardImpl::SHandleSelectionNotify(*pEvent);
      break;
    case ClientMessage:
      HandleClientMessage(pEvent);
      break;
    default:
      break;
    }
  }
  catch (const std::exception& Exception)
  {
    // The host's event loop must not see our failures.
    if (TLog* pLog = TLog::SLog())
    {
      pLog->AddLine("Exception", "Handling an X event failed: %s", Exception.what());
    }
  }
  catch (...)
  {
    if (TLog* pLog = TLog::SLog())
    {
      pLog->AddLineNoVarArgs("Exception", "Handling an X event failed: unknown exception");
    }
  }
}

bool TWindowImpl::KeyboardTargetFor(TWindowImpl*& rpReceiver, TWindow*& rpTarget)
{
  rpReceiver = this;
  if (!IsActive())
  {
    if (TWindowImpl* pActive = SFirstActiveWindow())
    {
      rpReceiver = pActive;
    }
  }
  rpTarget = rpReceiver->VisiblePopupChild();
  if (!rpTarget)
  {
    rpTarget = rpReceiver->mpWindow;
  }
  return rpTarget != nullptr;
}

void TWindowImpl::HandleKeyPress(XEvent* pEvent)
{
  TWindowImpl* pReceiver = nullptr;
  TWindow* pTarget = nullptr;
  KeyboardTargetFor(pReceiver, pTarget);
  const TWeakPtr<TWindow> pWeakTarget(pTarget);

  int Keycode = 0;
  if (!gX11FilterKeyEvent(pEvent, Keycode))
  {
    return;
  }
  const int Flags = gTrackModifiers(pEvent->xkey.keycode, true, pEvent->xkey.state);
  const int ScanCode = gX11KeycodeToScanCode(Keycode);
  if (ScanCode == -1)
  {
    return;
  }
  if (pTarget->Impl())
  {
    pTarget->Impl()->UpdateKeyboardGrab();
  }
  gSendApplicationEvent(new TKeyboardEvent(TKeyboardKey(ScanCode, Flags), TKeyboardEvent::kKeyDown, false,
    pWeakTarget));
  if (TWindow* pStillThere = pWeakTarget.Object())
  {
    if (pStillThere->Impl())
    {
      pStillThere->Impl()->UpdateKeyboardGrab();
    }
  }
}

void TWindowImpl::HandleKeyRelease(XEvent* pEvent)
{
  Display* pDisplay = gXDisplay();
  bool IsAutoRepeat = false;
  if (XEventsQueued(pDisplay, QueuedAfterReading) > 0)
  {
    XEvent Next;
    XPeekEvent(pDisplay, &Next);
    if (Next.type == KeyPress && Next.xkey.keycode == pEvent->xkey.keycode &&
        (Next.xkey.time == pEvent->xkey.time || Next.xkey.time == pEvent->xkey.time + 1))
    {
      XNextEvent(pDisplay, &Next);
      IsAutoRepeat = true;
    }
  }

  TWindowImpl* pReceiver = nullptr;
  TWindow* pTarget = nullptr;
  KeyboardTargetFor(pReceiver, pTarget);
  const TWeakPtr<TWindow> pWeakTarget(pTarget);

  const int Flags = gTrackModifiers(pEvent->xkey.keycode, false, pEvent->xkey.state);
  const int ScanCode = gX11KeycodeToScanCode((int)pEvent->xkey.keycode);
  if (ScanCode == -1)
  {
    return;
  }
  if (pTarget->Impl())
  {
    pTarget->Impl()->UpdateKeyboardGrab();
  }

  const TKeyboardKey Key(ScanCode, Flags);
  if (!pReceiver->mpWindow->CanOverrideSystemShortcuts())
  {
    // Text input sees the typematic repeat as up/down pairs.
    gSendApplicationEvent(new TKeyboardEvent(Key, TKeyboardEvent::kKeyUp, IsAutoRepeat, pWeakTarget));
    if (IsAutoRepeat && pWeakTarget.Object())
    {
      gSendApplicationEvent(new TKeyboardEvent(Key, TKeyboardEvent::kKeyDown, true, pWeakTarget));
    }
  }
  else if (!IsAutoRepeat)
  {
    gSendApplicationEvent(new TKeyboardEvent(Key, TKeyboardEvent::kKeyUp, false, pWeakTarget));
  }
}

void TWindowImpl::HandleButtonPress(XEvent* pEvent)
{
  Display* pDisplay = gXDisplay();
  const XButtonEvent& rButton = pEvent->xbutton;

  if (mIsEmbedded)
  {
    mIsActiveByClick = true;
    if (!mIsActive && (!mpWindow->CanBeActivated() || !mForceInputFocus))
    {
      // Active before the click's handlers run (they may open a pop-up),
      // not only at the next frame.
      FocusRoundTrip();
    }
  }
  if (!IsActive() && mpWindow->CanBeActivated() && mpWindow->Type() != TWindow::kPopup)
  {
    bool Raise = true;
    for (const TPtr<TWindow>& pChild : mpWindow->ChildWindows())
    {
      if (pChild->Type() != TWindow::kPopup && pChild->Type() != TWindow::kToolTip)
      {
        Raise = false;
        break;
      }
    }
    if (Raise)
    {
      XRaiseWindow(pDisplay, mXWindow);
      XSync(pDisplay, False);
    }
    Activate(!mIsEmbedded);
  }

  const uint32_t Time = (uint32_t)rButton.time;
  if (Time >= (uint32_t)(gLastClickTime + kDoubleClickTimeMs) ||
      rButton.window != gLastClickWindow ||
      std::abs(rButton.x - gLastClickX) > kDoubleClickDistance ||
      std::abs(rButton.y - gLastClickY) > kDoubleClickDistance)
  {
    gClickCount = 1;
    gLastClickWindow = rButton.window;
    gLastClickX = rButton.x;
    gLastClickY = rButton.y;
  }
  else
  {
    ++gClickCount;
  }
  gLastClickTime = Time;

  const bool Double = (gClickCount % 2) == 0;
  int Type = -1;
  switch (rButton.button)
  {
  case Button1:
    Type = Double ? TMouseEvent::kLeftButtonDoubleClick : TMouseEvent::kLeftButtonDown;
    break;
  case Button2:
    Type = Double ? TMouseEvent::kMiddleButtonDoubleClick : TMouseEvent::kMiddleButtonDown;
    break;
  case Button3:
    Type = Double ? TMouseEvent::kRightButtonDoubleClick : TMouseEvent::kRightButtonDown;
    break;
  case 4:
  case 5:
  case 6:
  case 7:
    Type = TMouseEvent::kWheelUp + (int)rButton.button - 4;
    break;
  default:
    break;
  }
  SendButtonEvent(Type, rButton.x, rButton.y);
}

void TWindowImpl::SendButtonEvent(int Type, int X, int Y)
{
  const TWeakPtr<TWindow> pOwner(mpWindow);
  if (Type != -1)
  {
    gSendMouse(mpWindow, Type, X, Y);
  }
  if (pOwner.Object())
  {
    UpdateKeyboardGrab();
  }
}

void TWindowImpl::HandleButtonRelease(XEvent* pEvent)
{
  const XButtonEvent& rButton = pEvent->xbutton;
  int Type = -1;
  switch (rButton.button)
  {
  case Button1:
    Type = TMouseEvent::kLeftButtonUp;
    break;
  case Button2:
    Type = TMouseEvent::kMiddleButtonUp;
    break;
  case Button3:
    Type = TMouseEvent::kRightButtonUp;
    break;
  default:
    break;
  }
  SendButtonEvent(Type, rButton.x, rButton.y);
}

void TWindowImpl::HandleMotion(XEvent* pEvent)
{
  gSendMouse(mpWindow, TMouseEvent::kMoved, pEvent->xmotion.x, pEvent->xmotion.y);
}

// -------------------------------------------------------------------------------------------------

namespace
{
  // The server also reports focus moves between a window and the pointer's
  // window below it (NotifyPointer, NotifyInferior): the focus stays ours.
  // Our own synthetic events keep their meaning.
  bool gFocusLeavesOrEnters(const XFocusChangeEvent& rFocus)
  {
    if (rFocus.send_event)
    {
      return true;
    }
    return rFocus.detail == NotifyAncestor || rFocus.detail == NotifyVirtual ||
      rFocus.detail == NotifyNonlinear || rFocus.detail == NotifyNonlinearVirtual;
  }
}

bool TWindowImpl::DrainFocusQueue(int Type)
{
  // Focus events of our windows behind this one: the focus moved between
  // them. Each is delivered marked, so that it skips the application part.
  bool Found = false;
  XEvent Event;
  while (XCheckMaskEvent(gXDisplay(), FocusChangeMask, &Event))
  {
    SNoteXEvent(&Event);
    // The host's top-level and the root report focus changes as well.
    if (TWindowImpl* pImpl = SFromXWindow(Event.xany.window))
    {
      Found = Found || Event.type == Type;
      pImpl->mFocusEventForwarded = true;
      pImpl->ProcessXEvent(&Event);
    }
  }
  return Found;
}

void TWindowImpl::HandleFocusIn(XEvent* pEvent)
{
  if (!gFocusLeavesOrEnters(pEvent->xfocus))
  {
    mFocusEventForwarded = false;
    return;
  }
  if (pEvent->xfocus.mode != NotifyNormal || !mIsMapped)
  {
    return;
  }
  mIsActive = true;
  mpWindow->OnFocusGained();
  mKeyboardFocusChangedNotifier.NotifyObservers(TObservable::kChanged);
  UpdateKeyboardGrab();
  gModifierKeyFlags = 0;

  if (mFocusEventForwarded)
  {
    mFocusEventForwarded = false;
    return;
  }

  if (!DrainFocusQueue(FocusOut))
  {
    gQueueApplicationEvent(new TAppActivatedEvent());
  }
}

void TWindowImpl::HandleFocusOut(XEvent* pEvent)
{
  if (!gFocusLeavesOrEnters(pEvent->xfocus))
  {
    mFocusEventForwarded = false;
    return;
  }
  if (pEvent->xfocus.mode != NotifyNormal || !mIsMapped)
  {
    return;
  }
  Display* pDisplay = gXDisplay();
  if (mpWindow->Type() != TWindow::kToolTip)
  {
    mpWindow->CloseToolTipChildWindows();
  }
  mIsActive = false;
  Window Focus = 0;
  int Revert = 0;
  XGetInputFocus(pDisplay, &Focus, &Revert);
  TWindowImpl* pFocusImpl = SFromXWindow(Focus);
  mpWindow->OnFocusLost(pFocusImpl ? pFocusImpl->mpWindow : nullptr);
  mKeyboardFocusChangedNotifier.NotifyObservers(TObservable::kChanged);
  UpdateKeyboardGrab();

  if (mFocusEventForwarded)
  {
    mFocusEventForwarded = false;
    return;
  }

  if (!DrainFocusQueue(FocusIn))
  {
    gSendApplicationEvent(new TAppDeactivatedEvent());
    if (mpWindow->Type() != TWindow::kPopup && mpWindow->Type() != TWindow::kToolTip)
    {
      mpWindow->ClosePopupChildWindows();
      mpWindow->CloseToolTipChildWindows();
    }
  }
}

// -------------------------------------------------------------------------------------------------

void TWindowImpl::HandleExpose(XEvent* pEvent)
{
  TSurface* pSurface = mpWindow->Surface();
  if (!pSurface)
  {
    EnsureBackBuffer(false);
    return;
  }
  const XExposeEvent& rExpose = pEvent->xexpose;
  const TFraction Scale = mpWindow->ScaleFactor();
  const int N = Scale.Numerator();
  const int D = Scale.Denominator();
  int Left = rExpose.x;
  int Top = rExpose.y;
  int Width = rExpose.width;
  int Height = rExpose.height;
  if (N != D)
  {
    Left = rExpose.x * D / N;
    Top = rExpose.y * D / N;
    Width = (rExpose.x + rExpose.width) * D / N - Left;
    Height = (rExpose.y + rExpose.height) * D / N - Top;
  }
  if (N > D)
  {
    // Scaled pixels straddle logical units: take one unit more on each side.
    Left = std::max(Left - 1, 0);
    Top = std::max(Top - 1, 0);
    Width += 2;
    Height += 2;
    const int RightEdge = pSurface->Size().X() * D / N;
    const int BottomEdge = pSurface->Size().Y() * D / N;
    if (Left + Width > RightEdge)
    {
      if (RightEdge - Left >= 0)
      {
        Width = RightEdge - Left;
      }
      else
      {
        Left = RightEdge - Width;
      }
    }
    if (Top + Height > BottomEdge)
    {
      if (BottomEdge - Top >= 0)
      {
        Height = BottomEdge - Top;
      }
      else
      {
        Top = BottomEdge - Height;
      }
    }
  }
  if (Width < 1 || Height < 1)
  {
    return;
  }
  mpWindow->PresentExposedArea(TRectT<int>(Left, Top, Width, Height));
}

void TWindowImpl::ChangeVisibility(bool WasVisible)
{
  if (IsVisible() != WasVisible)
  {
    mpWindow->OnVisibilityChanged();
    mVisibilityChangedNotifier.NotifyObservers(TObservable::kChanged);
  }
}

void TWindowImpl::HandleVisibility(XEvent* pEvent)
{
  const bool WasVisible = IsVisible();
  const bool Unobscured = pEvent->xvisibility.state != VisibilityFullyObscured;
  if (Unobscured == mIsUnobscured)
  {
    return;
  }
  mIsUnobscured = Unobscured;
  if (mpWindow->Type() == TWindow::kPopup && Unobscured)
  {
    mpWindow->OnFocusGained();
    mKeyboardFocusChangedNotifier.NotifyObservers(TObservable::kChanged);
  }
  ChangeVisibility(WasVisible);
  UpdateKeyboardGrab();
  gModifierKeyFlags = 0;
}

void TWindowImpl::HandleUnmap()
{
  const bool WasVisible = IsVisible();
  mIsMapped = false;
  if (mpWindow->Type() == TWindow::kPopup)
  {
    SUpdatePopupKeyboardGrab(nullptr, this);
  }
  if (mpWindow->Type() != TWindow::kPopup && mIsActive)
  {
    mIsActive = false;
    Window Focus = 0;
    int Revert = 0;
    XGetInputFocus(gXDisplay(), &Focus, &Revert);
    TWindowImpl* pFocusImpl = SFromXWindow(Focus);
    mpWindow->OnFocusLost((pFocusImpl && pFocusImpl != this) ? pFocusImpl->mpWindow : nullptr);
    mKeyboardFocusChangedNotifier.NotifyObservers(TObservable::kChanged);
  }
  ChangeVisibility(WasVisible);
  UpdateKeyboardGrab();
}

void TWindowImpl::HandleMap()
{
  const bool WasVisible = IsVisible();
  mIsMapped = true;
  ChangeVisibility(WasVisible);
  UpdateSizeHints();
  // A back buffer of the right size still holds the last frame: the map's
  // Expose shows it and the next frame draws what changed while hidden.
  // Making it again would cost a new shared-memory segment and a full paint.
  EnsureBackBuffer(false);
}

void TWindowImpl::HandleConfigure(XEvent* pEvent)
{
  const XConfigureEvent& rConfigure = pEvent->xconfigure;
  if (rConfigure.width == 0 || rConfigure.height == 0)
  {
    return;
  }
  if (TPointT<int>(rConfigure.x, rConfigure.y) != mLastConfiguredPosition)
  {
    mLastConfiguredPosition = TPointT<int>(rConfigure.x, rConfigure.y);
    mpWindow->OnMoved();
    mMovedNotifier.NotifyObservers(TObservable::kChanged);
  }
  const TFraction Scale = mpWindow->ScaleFactor();
  mPosition = TPointT<int>(rConfigure.x, rConfigure.y);
  mClientSize = TPointT<int>(rConfigure.width * Scale.Denominator() / Scale.Numerator(),
    rConfigure.height * Scale.Denominator() / Scale.Numerator());
  EnsureBackBuffer(false);
}

// -------------------------------------------------------------------------------------------------

void TWindowImpl::HandleClientMessage(XEvent* pEvent)
{
  const XClientMessageEvent& rMessage = pEvent->xclient;
  Display* pDisplay = gXDisplay();
  const unsigned long Type = rMessage.message_type;

  if (Type == gXAtomWM_PROTOCOLS && Type != 0)
  {
    const unsigned long Protocol = (unsigned long)rMessage.data.l[0];
    if (Protocol == gXAtomWM_DELETE_WINDOW)
    {
      if (mCloseButtonEnabled)
      {
        mpWindow->RequestClose();
      }
    }
    else if (Protocol == gXAtomWM_TAKE_FOCUS)
    {
      HandleTakeFocus();
    }
    else if (Protocol == gXAtom_NET_WM_PING)
    {
      XEvent Reply = *pEvent;
      Reply.xclient.window = DefaultRootWindow(pDisplay);
      gSendToForeignWindow(DefaultRootWindow(pDisplay),
        SubstructureNotifyMask | SubstructureRedirectMask, &Reply);
    }
  }
  else if (Type == gXAtomWM_CHANGE_STATE && Type != 0)
  {
    if (rMessage.data.l[0] == IconicState)
    {
      mpWindow->OnMinimized();
      mpWindow->OnVisibilityChanged();
      mVisibilityChangedNotifier.NotifyObservers(TObservable::kChanged);
      if (IsApplicationWindow())
      {
        gSendApplicationEvent(new TAppDeactivatedEvent());
      }
      if (mpWindow->Type() != TWindow::kPopup && mpWindow->Type() != TWindow::kToolTip)
      {
        mpWindow->ClosePopupChildWindows();
        mpWindow->CloseToolTipChildWindows();
      }
    }
  }
  else if (Type == gXAtom_NET_WM_STATE)
  {
  }
  else if (Type == gXAtom_XEMBED && Type != 0)
  {
    const long Message = rMessage.data.l[1];
    if ((Message == kXEmbedWindowActivate || Message == kXEmbedFocusIn) && mIsMapped &&
        !IsActive())
    {
      FocusRoundTrip();
    }
    else if ((Message == kXEmbedWindowDeactivate || Message == kXEmbedFocusOut) && mIsMapped &&
      IsActive())
    {
      SendSyntheticFocus(mXWindow, false);
      XSync(pDisplay, False);
    }
  }
  else if (Type != 0 && (Type == gXAtomXdndEnter || Type == gXAtomXdndPosition ||
    Type == gXAtomXdndLeave || Type == gXAtomXdndDrop))
  {
    HandleXdnd(pEvent);
  }
}

void TWindowImpl::HandleTakeFocus()
{
  Display* pDisplay = gXDisplay();
  Window Focus = 0;
  int Revert = 0;
  XGetInputFocus(pDisplay, &Focus, &Revert);
  if (TWindowImpl* pFocusImpl = SFromXWindow(Focus))
  {
    if (pFocusImpl->IsActive() && pFocusImpl->mpWindow->CanBeActivated() &&
        pFocusImpl->mpWindow->Type() != TWindow::kPopup)
    {
      return;
    }
  }

  TWindow* pTarget = mpWindow;
  if (!mpWindow->CanBeActivated() || mpWindow->Type() == TWindow::kPopup)
  {
    pTarget = mpWindow->RootWindow()->ModalChildWindow();
  }
  if (!pTarget || !pTarget->Impl() || !pTarget->IsOpen())
  {
    return;
  }
  const TPtr<TWindow> pHold(pTarget);
  XRaiseWindow(pDisplay, pTarget->PlatformWindowHandle());
  for (const TPtr<TWindow>& pChild : pTarget->ChildWindows())
  {
    if (pChild->IsOpen() && pChild->IsVisible() && pChild->Type() != TWindow::kPopup &&
        pChild->Type() != TWindow::kToolTip)
    {
      XRaiseWindow(pDisplay, pChild->PlatformWindowHandle());
    }
  }
  if (!pTarget->IsActive())
  {
    pTarget->Impl()->Activate(true);
  }
}

void TWindowImpl::HandleXdnd(XEvent* pEvent)
{
  // Drops go to an application object; the plug-in has none and refuses
  // every drag without recording it.
  const XClientMessageEvent& rMessage = pEvent->xclient;
  const unsigned long Type = rMessage.message_type;
  const Window Source = (Window)rMessage.data.l[0];

  if (Type == gXAtomXdndPosition)
  {
    XEvent Reply;
    std::memset(&Reply, 0, sizeof(Reply));
    Reply.xclient.type = ClientMessage;
    Reply.xclient.display = gXDisplay();
    Reply.xclient.window = Source;
    Reply.xclient.message_type = gXAtomXdndStatus;
    Reply.xclient.format = 32;
    Reply.xclient.data.l[0] = (long)mXWindow;
    Reply.xclient.data.l[1] = 0;
    Reply.xclient.data.l[2] = 0;
    Reply.xclient.data.l[3] = 0;
    Reply.xclient.data.l[4] = None;
    gSendToForeignWindow(Source, NoEventMask, &Reply);
    XFlush(gXDisplay());
    gSetCursorShape(TCursor::kCanNotDrop);
  }
  else if (Type == gXAtomXdndLeave)
  {
    mDndDropType = 0;
    mDndVersion = -1;
    mDndSourceWindow = 0;
    gSetCursorShape(TCursor::kDefault);
  }
  else if (Type == gXAtomXdndDrop)
  {
    XEvent Finished;
    std::memset(&Finished, 0, sizeof(Finished));
    Finished.xclient.type = ClientMessage;
    Finished.xclient.display = gXDisplay();
    Finished.xclient.window = Source;
    Finished.xclient.message_type = gXAtomXdndFinished;
    Finished.xclient.format = 32;
    Finished.xclient.data.l[0] = (long)mXWindow;
    Finished.xclient.data.l[1] = 0;
    Finished.xclient.data.l[2] = 0;
    gSendToForeignWindow(Source, NoEventMask, &Finished);
    gSetCursorShape(TCursor::kDefault);
  }
}

// -------------------------------------------------------------------------------------------------

void TWindowImpl::EnsureBackBuffer(bool Rebuild)
{
  if (!Rebuild)
  {
    const TSurface* pSurface = mpWindow->Surface();
    if (pSurface && pSurface->Size() == RequiredBackBufferSize())
    {
      return;
    }
  }
  const bool WasForcedVisible = mIsForcedVisible;
  mIsForcedVisible = true;
  try
  {
    mpWindow->UpdateSurface();
  }
  catch (...)
  {
    mIsForcedVisible = WasForcedVisible;
    throw;
  }
  mIsForcedVisible = WasForcedVisible;
}

TWindow* TWindow::SApplicationWindow()
{
  const unsigned long Handle = (unsigned long)(uintptr_t)TSystem::ApplicationHandle();
  TWindowImpl* pImpl = Handle ? TWindowImpl::SFromXWindow(Handle) : nullptr;
  TWindow* pWindow = pImpl ? pImpl->OwnerWindow() : nullptr;
  return pWindow && pWindow->IsOpen() ? pWindow : nullptr;
}

bool TWindow::IsShownOnScreen() const
{
  Display* pDisplay = gXDisplay();
  const unsigned long XWindow = PlatformWindowHandle();
  if (!pDisplay || !XWindow || !IsOpen())
  {
    return false;
  }
  bool Shown = false;
  if (mpImpl->ShownOnScreenFromEvents(Shown))
  {
    return Shown;
  }
  // The host may have destroyed its window and ours with it.
  const TXErrorTrap Trap;
  XWindowAttributes Attributes;
  std::memset(&Attributes, 0, sizeof(Attributes));
  const Status Answered = XGetWindowAttributes(pDisplay, XWindow, &Attributes);
  XSync(pDisplay, False);
  Shown = Answered != 0 && !Trap.ErrorOccurred() && Attributes.map_state == IsViewable;
  mpImpl->KeepShownOnScreen(Shown);
  return Shown;
}

namespace {

// The embedded window a modal window belongs to, through its owners: the
// loop follows it when the host hides or drops it.
TWindow* gEmbeddedOwnerOf(TWindow* pWindow)
{
  for (TWindow* pOwner = pWindow->ParentWindow(); pOwner; pOwner = pOwner->ParentWindow())
  {
    if (pOwner->Type() == TWindow::kEmbedded)
    {
      return pOwner;
    }
  }
  return nullptr;
}

} // namespace

void TWindowImpl::RunModal()
{
  Display* pDisplay = gXDisplay();
  if (!pDisplay || !IsOpen())
  {
    return;
  }
  const TPtr<TWindow> pHold(mpWindow);
  if (TWindow* pParent = mpWindow->ParentWindow())
  {
    pParent->ClosePopupChildWindows();
    pParent->CloseToolTipChildWindows();
  }
  const bool WasRunningModal = mIsRunningModal;
  mIsRunningModal = true;

  AddNetWmState(gXAtom_NET_WM_STATE_MODAL, 0);
  AddNetWmState(gXAtom_NET_WM_STATE_ABOVE, 0);
  XWMHints Hints;
  std::memset(&Hints, 0, sizeof(Hints));
  Hints.flags = XUrgencyHint;
  XSetWMHints(pDisplay, mXWindow, &Hints);
  if (!IsActive() && mpWindow->CanBeActivated() && mpWindow->Type() != TWindow::kPopup)
  {
    Activate(true);
  }

  int IntervalMs = 60;
  if (const TGraphPortPrefs* pPrefs = TSingleton<TGraphPortPrefs>::SInstance())
  {
    IntervalMs = (int)(1.0f / ((float)pPrefs->mMaxFrameRate.Value() / 1000.0f));
  }

  try
  {
    TTimeStamp Stamp;
    TTimeStamp HostCheckStamp;
    while (mIsMapped && mIsRunningModal)
    {
      if (TWindow::SModalLoopsMustEnd())
      {
        mpWindow->Close();
        break;
      }
      while (XPending(pDisplay))
      {
        XEvent Event;
        XNextEvent(pDisplay, &Event);
        TWindowImpl::SNoteXEvent(&Event);
        const TXEventHandler Handler = gXEventHandlerFor(Event.xany.window);
        if (Handler)
        {
          Handler(&Event);
        }
      }
      if (!(mIsMapped && mIsRunningModal))
      {
        break;
      }
      // A host that hides its editor window, or closes it without telling
      // us, takes the editor's dialogs with it: the loop must not keep the
      // host's call waiting on a dialog nobody can see (also not on one that
      // is covered and draws no frames). Asked once a frame interval.
      if (HostCheckStamp.DiffInMs() > (float)IntervalMs)
      {
        HostCheckStamp.Start();
        TWindow* pEmbedded = gEmbeddedOwnerOf(mpWindow);
        if (pEmbedded && !pEmbedded->IsShownOnScreen())
        {
          if (TLog* pLog = TLog::SLog())
          {
            pLog->AddLineNoVarArgs("Windows",
              "The host hid the editor window: closing its modal dialog");
          }
          mpWindow->Close();
          break;
        }
      }
      if (IsVisible() && Stamp.DiffInMs() > (float)IntervalMs)
      {
        Stamp.Start();
        try
        {
          if (TApplicationEventQueue* pQueue = TSingleton<TApplicationEventQueue>::SInstance())
          {
            gSendApplicationEvent(new TBeginOfNewFrameEvent());
            pQueue->DispatchQueuedEvents();
            mpWindow->Paint();
            gSendApplicationEvent(new TEndOfFrameEvent());
          }
          else
          {
            mpWindow->Paint();
          }
          if (TThreadCommunicator* pCommunicator = TThreadCommunicator::SThreadCommunicator())
          {
            pCommunicator->ProcessCommands();
          }
        }
        catch (const TOutOfMemoryException& Exception)
        {
          TSystem::ShowMessage(Exception.Message(), TSystem::kError);
        }
        continue;
      }
      if (TFiber::SCurrent())
      {
        // Inside a host's call: the host calls again for the next frame.
        TFiber::SYield();
      }
      else
      {
        TSystem::Sleep(IntervalMs / 2);
      }
    }
  }
  catch (...)
  {
    mIsRunningModal = WasRunningModal;
    throw;
  }
  mIsRunningModal = WasRunningModal;

  if (mXWindow)
  {
    RemoveNetWmState(gXAtom_NET_WM_STATE_MODAL, 0);
    RemoveNetWmState(gXAtom_NET_WM_STATE_ABOVE, 0);
    XSync(pDisplay, False);
  }
}
