/*
 * Receives the Win32 messages of the toolkit's windows and turns them into toolkit events, state
 * changes and focus moves. SWindowProc finds the TWindowImpl for the native handle, holds a
 * reference to its window and calls HandleMessage, which answers a message itself, passes it to an
 * On... method or leaves it to DefWindowProcW. Handlers can run toolkit code that closes windows,
 * so several of them hold a reference or check a weak pointer between two sends. Focus changes
 * share file-level state: OnActivateApp records the last focused window and the host's plug-in
 * server window, and OnDestroy reads the former when it picks the next window to focus. OnDestroy
 * ends the native window's life by taking the handle out of gHandleToWindowImpl and clearing it.
 */
#include "Platform/Windows/Source/Application/WindowImplWindows.h"

#include "Framework/Application/Source/ApplicationEvent.h"
#include "Framework/Application/Source/ApplicationEventQueue.h"
#include "Framework/Application/Source/KeyboardEvent.h"
#include "Framework/Application/Source/KeyboardKey.h"
#include "Framework/Application/Source/MouseEvent.h"
#include "Framework/Application/Source/Window.h"
#include "Framework/CoreTypes/Source/Command.h"
#include "Framework/CoreTypes/Source/Log.h"
#include "Framework/CoreTypes/Source/ProductDescription.h"
#include "Framework/CoreTypes/Source/System.h"
#include "Framework/CoreTypes/Source/ThreadCommunicator.h"
#include "Framework/CoreTypes/Source/ThreadManager.h"
#include "Framework/Graphics/Source/Cursor.h"
#include "Framework/Graphics/Source/GraphPort.h"
#include "Framework/Graphics/Source/GraphPortPrefs.h"
#include "Framework/Graphics/Source/Surface.h"
// Before any <windows.h>: its DrawText macro would rename the surface's.
#include "Platform/Windows/Source/Graphics/SurfaceImplWindows.h"
#include "Platform/Windows/Source/Application/KeyboardWindows.h"

#include <windows.h>
#include <ddraw.h>
#include <imm.h>

#include <cwctype>
#include <vector>

namespace
{
  // The toolkit window that had the focus at the last deactivation.
  TWeakPtr<TWindow> sLastFocusedWindow;
  // The host's plug-in server window the last deactivation went to.
  HWND sPluginServerWindow = nullptr;
  int sActivationDepth = 0;
  // Above zero while OnActivateApp handles a deactivation. OnDestroy then gives no other window
  // the focus, so closing menus on the way out can't activate the application again.
  int sDeactivationDepth = 0;
  // The pointer was last over a sizing border.
  bool sResizeCursorShown = false;

  HWND gHwnd(TNativeWindowHandle Handle)
  {
    return reinterpret_cast<HWND>(static_cast<uintptr_t>(Handle));
  }

  TNativeWindowHandle gHandle(HWND Window)
  {
    return static_cast<TNativeWindowHandle>(reinterpret_cast<uintptr_t>(Window));
  }

  // Takes client pixels and sends the event in view units. Multiplying before dividing keeps the
  // precision: at a scale of 3/2, pixel 300 becomes 300 * 2 / 3 = 200. The window must not be
  // null, and the event is handled before this returns, so the window may be gone afterwards.
  void gSendMouse(TWindow* pWindow, int Type, int X, int Y)
  {
    const TFraction Scale = pWindow->ScaleFactor();
    gSendApplicationEvent(new TMouseEvent(Type, TPointT<int>(X * Scale.Denominator() / Scale.Numerator(),
      Y * Scale.Denominator() / Scale.Numerator()), false, TWeakPtr<TWindow>(pWindow)));
  }

  // Mouse and move coordinates are signed 16-bit halves. They turn negative left of or above the
  // origin, as during a captured drag: 0xFFFB must be read as -5, not 65531.
  int gSignedLow(long Value)
  {
    return (int)(short)LOWORD(Value);
  }

  int gSignedHigh(long Value)
  {
    return (int)(short)HIWORD(Value);
  }

  bool gIsGuiThread()
  {
    TThreadManager* pManager = TThreadManager::SThreadManager();
    return pManager && pManager->CurrentThreadIsA(TThreadManager::kGui);
  }

  // Gives an empty string for a null window or a failed query, so callers can compare the result
  // without checking the handle first.
  TString gClassName(HWND Window)
  {
    wchar_t Buffer[1024] = { 0 };
    if (!Window || GetClassNameW(Window, Buffer, 1024) == 0)
    {
      return TString();
    }
    return TString(Buffer);
  }

  TString gPluginServerClass()
  {
    return TProductDescription::ProductName() + TString(" Plugin Server PlugWindow");
  }

  // The toolkit window whose keyboard client has the focus: where keys and
  // typed text go. Without a keyboard handler the one whose focus handle
  // has the focus, else the one of the foreground window.
  TWindowImpl* gFocusedKeyboardClient()
  {
    if (TWinKeyboardHandler* pHandler = TSingleton<TWinKeyboardHandler>::SInstance())
    {
      // When a keyboard handler exists its answer is final, even when it has no focused client;
      // the search below is only for running without one.
      const TWinKeyboardHandler::TClient Client = pHandler->FocusedClient();
      TWindow* pWindow = Client.mClientWindow.Object();
      return pWindow ? pWindow->Impl() : nullptr;
    }
    const HWND Focus = GetFocus();
    const HWND Foreground = GetForegroundWindow();
    TWindowImpl* pForegroundClient = nullptr;
    for (const auto& rEntry : gHandleToWindowImpl)
    {
      TWindowImpl* pImpl = rEntry.second;
      const HWND Window = gHwnd(pImpl->Handle());
      // Windows without a focus handle, and disabled or hidden ones, can't take keys even if the
      // system still names them as focused.
      if (!pImpl->KeyboardFocusHandle() || !IsWindowEnabled(Window) || !IsWindowVisible(Window))
      {
        continue;
      }
      if (gHwnd(pImpl->KeyboardFocusHandle()) == Focus)
      {
        return pImpl;
      }
      // Only remembered, since a later entry may still own the real focus, which takes precedence
      // over the foreground window.
      if (gHwnd(pImpl->KeyboardFocusHandle()) == Foreground)
      {
        pForegroundClient = pImpl;
      }
    }
    return pForegroundClient;
  }

  void gSendKeyboard(TWindow* pWindow, const TKeyboardKey& Key, int Type, bool IsAutoRepeat)
  {
    // The smart pointer owns the event for the length of the send. With neither a handler nor a
    // queue the event is dropped.
    const TPtr<TApplicationEvent> pEvent(new TKeyboardEvent(Key, Type, IsAutoRepeat,
      TWeakPtr<TWindow>(pWindow)));
    if (TWinKeyboardHandler* pHandler = TSingleton<TWinKeyboardHandler>::SInstance())
    {
      pHandler->SendKeyboardEvent(static_cast<TKeyboardEvent*>(pEvent.Object()));
    }
    else if (TApplicationEventQueue* pQueue = TSingleton<TApplicationEventQueue>::SInstance())
    {
      pQueue->SendEvent(pEvent.Object());
    }
  }

  // Typed text is sent as a press and a release of a key that carries only the character, with no
  // key code of its own and no modifiers.
  void gSendCharacter(TWindow* pWindow, TUnicodeChar Character, bool IsAutoRepeat)
  {
    const TWeakPtr<TWindow> pWeak(pWindow);
    const TKeyboardKey Key(TKeyboardKey::kCharacterOnly, 0, Character);
    gSendKeyboard(pWindow, Key, TKeyboardEvent::kKeyDown, IsAutoRepeat);
    // The press may have closed the window, so the release is sent only if it still exists.
    if (pWeak.Object())
    {
      gSendKeyboard(pWeak.Object(), Key, TKeyboardEvent::kKeyUp, IsAutoRepeat);
    }
  }

  void gCloseMenusAndToolTips(TWindow* pWindow)
  {
    pWindow->ClosePopupChildWindows();
    pWindow->CloseToolTipChildWindows();
  }

  // Tells the toolkit's own menus from other native windows. A foreign or null handle has no
  // toolkit window and gives false.
  bool gIsToolkitMenu(HWND Window)
  {
    TWindow* pWindow = TWindowImpl::SWindowFromHandle(gHandle(Window));
    return pWindow && pWindow->Type() == TWindow::kPopup;
  }

  void gLogDirectDrawError(HRESULT Result)
  {
    if (TLog* pLog = TLog::SLog())
    {
      pLog->AddLineNoVarArgs("DirectDraw", gDirectDrawErrorText(Result));
    }
  }
}

// -------------------------------------------------------------------------------------------------

bool TWindowImpl::SIsHostPlugWindow(TNativeWindowHandle Handle)
{
  const TGraphPortPrefs* pPrefs = TSingleton<TGraphPortPrefs>::SInstance();
  // With external editor keyboard access switched on, the host's plug window is treated like any
  // other window, so WM_KILLFOCUS reports the focus loss as usual.
  if (pPrefs && pPrefs->mEnableExternEditorKeyboardAccess.Value())
  {
    return false;
  }
  const HWND Focus = GetFocus();
  if (!Focus)
  {
    return false;
  }
  const TString Class = gClassName(Focus);
  const TString Product = TProductDescription::ProductName();
  if (Class != Product + TString(" PlugWindow") && Class != gPluginServerClass())
  {
    return false;
  }
  // The class name alone would match the plug window of any plug-in. The owner ties it to this
  // one.
  return GetWindow(Focus, GW_OWNER) == gHwnd(Handle);
}

// False as well when there is no foreground window, because the empty class name can't equal one
// that ends in a fixed suffix.
bool TWindowImpl::SForegroundIsHostPluginServerWindow()
{
  return gClassName(GetForegroundWindow()) == gPluginServerClass();
}

long __stdcall TWindowImpl::SWindowProc(void* Handle, unsigned int Message,
  unsigned int WParam, long LParam)
{
  const HWND Window = static_cast<HWND>(Handle);
  // No exception may unwind into the system's frames.
  try
  {
    if (TWindowImpl* pImpl = SFromHandle(gHandle(Window)))
    {
      // A handler may drop the last outside reference (close and release
      // the window): it lives until the message is handled. A window still
      // being made is not counted yet and has no owner to let go of it.
      TWindow* pWindow = pImpl->OwnerWindow();
      const TPtr<TWindow> pHold(pWindow && pWindow->RefCount() > 0 ? pWindow : nullptr);
      return pImpl->HandleMessage(Message, WParam, LParam);
    }
  }
  catch (...)
  {
  }
  // Reached for handles without a TWindowImpl, such as during creation or after OnDestroy has
  // removed the entry, and also after a handler threw.
  return DefWindowProcW(Window, Message, WParam, LParam);
}

// Frees the mouse when another window of this thread still holds the capture, since that window
// would go on receiving the mouse input meant for this one. A capture held by this window stays.
void TWindowImpl::ReleaseForeignCapture()
{
  const HWND Capture = GetCapture();
  if (Capture && Capture != gHwnd(mHandle))
  {
    ReleaseCapture();
  }
}

// Works on the window passed in, not on this one, and does nothing when that window is null or has
// no native handle. Activation comes first because activating a window can itself move the focus;
// SetFocus then puts it on the keyboard handle.
void TWindowImpl::GiveFocusTo(TWindow* pWindow)
{
  TWindowImpl* pImpl = pWindow ? pWindow->Impl() : nullptr;
  if (!pImpl || !pImpl->mHandle)
  {
    return;
  }
  SetActiveWindow(gHwnd(pImpl->mHandle));
  if (pImpl->mKeyboardFocusHandle)
  {
    SetFocus(gHwnd(pImpl->mKeyboardFocusHandle));
  }
}

// A case that returns has answered the message; one that breaks gets the default processing at the
// end as well. OnSetCursor and OnSysCommand return a negative value to ask for that default.
long TWindowImpl::HandleMessage(unsigned int Message, unsigned int WParam, long LParam)
{
  const TGlobalStorage::TContextSwitch Context(GlobalContextId());
  // Read before any handler runs, because OnDestroy clears mHandle and the default processing at
  // the end still needs the window.
  const HWND Window = gHwnd(mHandle);

  switch (Message)
  {
  case WM_MOUSEMOVE:
    gSendMouse(mpWindow, TMouseEvent::kMoved, gSignedLow(LParam), gSignedHigh(LParam));
    return 1;
  case WM_LBUTTONDOWN:
    return OnMouseButton(TMouseEvent::kLeftButtonDown, true, LParam);
  case WM_RBUTTONDOWN:
    return OnMouseButton(TMouseEvent::kRightButtonDown, true, LParam);
  case WM_MBUTTONDOWN:
    return OnMouseButton(TMouseEvent::kMiddleButtonDown, true, LParam);
  case WM_LBUTTONDBLCLK:
    return OnMouseButton(TMouseEvent::kLeftButtonDoubleClick, true, LParam);
  case WM_RBUTTONDBLCLK:
    return OnMouseButton(TMouseEvent::kRightButtonDoubleClick, true, LParam);
  case WM_MBUTTONDBLCLK:
    return OnMouseButton(TMouseEvent::kMiddleButtonDoubleClick, true, LParam);
  case WM_LBUTTONUP:
    return OnMouseButton(TMouseEvent::kLeftButtonUp, false, LParam);
  case WM_RBUTTONUP:
    return OnMouseButton(TMouseEvent::kRightButtonUp, false, LParam);
  case WM_MBUTTONUP:
    return OnMouseButton(TMouseEvent::kMiddleButtonUp, false, LParam);
  case WM_MOUSEWHEEL:
  case WM_MOUSEHWHEEL:
    return OnMouseWheel(Message, WParam, LParam);

  case WM_KEYDOWN:
  case WM_KEYUP:
  case WM_SYSKEYDOWN:
  case WM_SYSKEYUP:
    // Never default processing: Alt+F4 and the other system keys of the
    // toolkit's windows are the toolkit's.
    OnKey(Message, WParam, LParam);
    return 0;
  case WM_CHAR:
  case WM_SYSCHAR:
    return OnCharacter(WParam, LParam);

  case WM_IME_STARTCOMPOSITION:
    // While this is set, OnKey and OnCharacter ignore their messages, so keys used to build the
    // composition don't also arrive as ordinary input.
    mIsComposing = true;
    UpdateTextInputState();
    break;
  case WM_IME_ENDCOMPOSITION:
    mIsComposing = false;
    UpdateTextInputState();
    break;
  case WM_IME_COMPOSITION:
    OnComposition(WParam, LParam);
    break;
  case WM_INPUTLANGCHANGE:
    // A composition doesn't survive a change of the input language here; a flag left set would
    // keep blocking keys and characters.
    mIsComposing = false;
    UpdateTextInputState();
    if (IsApplicationWindow())
    {
      gSendApplicationEvent(new TKeyboardLanguageChangedEvent());
    }
    break;

  case WM_PAINT:
    return OnPaint();
  case WM_PRINTCLIENT:
    return OnPrintClient(WParam);
  case WM_ERASEBKGND:
    // Nonzero tells Windows that the background is done. Otherwise the area could be filled before
    // each paint and flicker.
    return 1;
  case WM_SIZE:
    return OnSize(WParam, LParam);
  case WM_MOVE:
    return OnMove(LParam);
  case WM_GETMINMAXINFO:
    return OnMinMaxInfo(LParam);

  case WM_ACTIVATE:
    return OnActivate(WParam, LParam);
  case WM_SETFOCUS:
    ReleaseForeignCapture();
    if (mIsShown)
    {
      NotifyVisible(true);
    }
    NotifyFocusGained();
    UpdateTextInputState();
    break;
  case WM_KILLFOCUS:
  {
    const HWND NewFocus = reinterpret_cast<HWND>(WParam);
    // Focus that moves to the host's plug window owned by this window doesn't count as lost, so no
    // focus change is reported for it.
    if (mHasKeyboardFocus && !SIsHostPlugWindow(mHandle))
    {
      NotifyFocusLost(SWindowFromHandle(gHandle(NewFocus)));
    }
    UpdateTextInputState();
    break;
  }
  case WM_ACTIVATEAPP:
    // Windows sends this message to hidden windows too; those take no part in activation.
    if (!mIsShown)
    {
      break;
    }
    return OnActivateApp(WParam, LParam);
  case WM_MOUSEACTIVATE:
    if (!mpWindow->CanBeActivated())
    {
      // A window that must not be activated still gets clicks in its client area, as menus need.
      // Clicks on its frame are discarded.
      return (LOWORD(LParam) == HTCLIENT) ? MA_NOACTIVATE : MA_NOACTIVATEANDEAT;
    }
    break;
  case WM_SETCURSOR:
  {
    const long Result = OnSetCursor(WParam, LParam);
    if (Result >= 0)
    {
      return Result;
    }
    break;
  }
  case WM_SYSCOMMAND:
  {
    const long Result = OnSysCommand(WParam, LParam);
    if (Result >= 0)
    {
      return Result;
    }
    break;
  }
  case WM_ENTERMENULOOP:
    UpdateTextInputState();
    break;
  case WM_DESTROY:
    return OnDestroy();
  case WM_NCDESTROY:
    // OnDestroy clears mHandle, so this runs the cleanup only if WM_DESTROY has not done it
    // already.
    if (mHandle)
    {
      return OnDestroy();
    }
    break;
  case WM_QUIT:
    mpWindow->CloseChildWindows();
    break;
  case WM_POWERBROADCAST:
  case WM_DEVICECHANGE:
    return 1;
  case WM_ENDSESSION:
  case WM_COPYDATA:
    return 0;
  default:
    break;
  }
  return DefWindowProcW(Window, Message, WParam, LParam);
}

// -------------------------------------------------------------------------------------------------

long TWindowImpl::OnMouseButton(int Type, bool Press, long LParam)
{
  const HWND Window = gHwnd(mHandle);
  if (Press)
  {
    // Captured on each press, so that the release arrives here even when the pointer has left the
    // window by then.
    SetCapture(Window);
    gSendMouse(mpWindow, Type, gSignedLow(LParam), gSignedHigh(LParam));
    return 1;
  }
  const HWND Capture = GetCapture();
  // Another window has taken the capture since the press, so this release isn't sent to the
  // toolkit.
  if (Capture && Capture != Window)
  {
    return 1;
  }
  const TWeakPtr<TWindow> pWindow(mpWindow);
  // Releasing the capture sends WM_CAPTURECHANGED at once, and code run by it could close the
  // window, hence the weak pointer.
  ReleaseCapture();
  if (TWindow* pAlive = pWindow.Object())
  {
    gSendMouse(pAlive, Type, gSignedLow(LParam), gSignedHigh(LParam));
  }
  return 1;
}

// Sends one or more wheel events in this window's coordinates. The sign of the delta picks the
// direction; a delta of zero counts as up or left.
long TWindowImpl::OnMouseWheel(unsigned int Message, unsigned int WParam, long LParam)
{
  const HWND Window = gHwnd(mHandle);
  POINT Cursor = { 0, 0 };
  GetCursorPos(&Cursor);
  const HWND Under = WindowFromPoint(Cursor);
  // Wheel messages go to the focused window, not to the one under the pointer. If that is one of
  // the toolkit's child windows, the message is passed on; there the window under the pointer is
  // the receiver itself, so the forwarding stops.
  if (Under && Under != Window && (GetWindowLongW(Under, GWL_STYLE) & WS_CHILD) &&
      SFromHandle(gHandle(Under)))
  {
    return (long)SendMessageW(Under, Message, WParam, LParam);
  }

  // Unlike the button messages, wheel messages carry screen coordinates. With the client origin at
  // x 420, a screen x of 500 becomes 80.
  POINT Origin = { 0, 0 };
  ClientToScreen(Window, &Origin);
  const int X = gSignedLow(LParam) - Origin.x;
  const int Y = gSignedHigh(LParam) - Origin.y;
  const int Delta = (int)(short)HIWORD(WParam);

  int Count = 1;
  const TGraphPortPrefs* pPrefs = TSingleton<TGraphPortPrefs>::SInstance();
  if (pPrefs && pPrefs->mApplyMouseWheelAcceleration.Value())
  {
    // One notch is a delta of 120. A delta of -360 gives 3 events, while a delta of 60 divides to
    // 0 and is raised to 1, so fine-grained wheels still scroll.
    const int Notches = (Delta / 120 < 0) ? -(Delta / 120) : Delta / 120;
    Count = (Notches > 1) ? Notches : 1;
  }
  int Type;
  if (Message == WM_MOUSEWHEEL)
  {
    Type = (Delta >= 0) ? TMouseEvent::kWheelUp : TMouseEvent::kWheelDown;
  }
  else
  {
    Type = (Delta <= 0) ? TMouseEvent::kWheelLeft : TMouseEvent::kWheelRight;
  }
  const TWeakPtr<TWindow> pWindow(mpWindow);
  // Each event may close the window, so it is looked up again before the next one.
  for (int Index = 0; Index < Count && pWindow.Object(); ++Index)
  {
    gSendMouse(pWindow.Object(), Type, X, Y);
  }
  return 0;
}

// Sends the key to the focused keyboard client, which need not be the window that got the message.
// Nothing is sent while composing, when no client is enabled, or for a virtual key without a
// toolkit key code.
void TWindowImpl::OnKey(unsigned int Message, unsigned int WParam, long LParam)
{
  TWindowImpl* pClient = gFocusedKeyboardClient();
  if (mIsComposing || !pClient || !pClient->IsKeyboardClientEnabled())
  {
    return;
  }
  const int KeyCode = TWinKeyboardHandler::SVirtualKeyToKeyCode((int)WParam);
  if (KeyCode == -1)
  {
    return;
  }
  int Modifiers = 0;
  // The high bit means that the key is down. GetKeyState reports the state that belongs to the
  // message being handled, not that of the moment, so modifiers stay right when messages queue up.
  if (GetKeyState(VK_SHIFT) & 0x8000)
  {
    Modifiers |= TKeyboardKey::kShift;
  }
  if (GetKeyState(VK_CONTROL) & 0x8000)
  {
    Modifiers |= TKeyboardKey::kControl;
  }
  if (GetKeyState(VK_MENU) & 0x8000)
  {
    Modifiers |= TKeyboardKey::kAlt;
  }
  const bool IsDown = (Message == WM_KEYDOWN || Message == WM_SYSKEYDOWN);
  // Bit 30 says that the key was already down before the message. It is set for every key-up as
  // well, so only a key-down may count it as an auto-repeat.
  gSendKeyboard(pClient->mpWindow, TKeyboardKey(KeyCode, Modifiers),
    IsDown ? TKeyboardEvent::kKeyDown : TKeyboardEvent::kKeyUp,
    IsDown && (LParam & (1L << 30)) != 0);
}

long TWindowImpl::OnCharacter(unsigned int WParam, long LParam)
{
  TWindowImpl* pClient = gFocusedKeyboardClient();
  if (mIsComposing || !pClient || !pClient->IsKeyboardClientEnabled())
  {
    return 0;
  }
  const wchar_t Character = (wchar_t)WParam;
  // Backspace, Tab, Return and the like also produce characters here (8, 9 and 13). They are key
  // presses for OnKey and must not be inserted as text.
  if (std::iswcntrl(Character))
  {
    return 0;
  }
  gSendCharacter(pClient->mpWindow, (TUnicodeChar)Character, (LParam & (1L << 30)) != 0);
  return 0;
}

// Sends committed input-method text to the focused client and places the composition window at the
// text cursor. HandleMessage runs the default processing afterwards whatever this returns.
long TWindowImpl::OnComposition(unsigned int, long LParam)
{
  // Has to come before ImmGetContext, since it may attach or detach the very context that is asked
  // for next. A window without a context has nothing to read or place.
  UpdateTextInputState();
  const HWND Window = gHwnd(mHandle);
  HIMC Context = ImmGetContext(Window);
  if (!Context)
  {
    return 0;
  }
  TWindowImpl* pClient = gFocusedKeyboardClient();
  TWindow* pTarget = pClient ? pClient->mpWindow : mpWindow;
  // Handles text that is committed while a further composition is already running. OnCharacter
  // can't deliver it, because it ignores characters as long as mIsComposing is set.
  if ((LParam & GCS_RESULTSTR) && (LParam & GCS_COMPSTR))
  {
    const LONG Bytes = ImmGetCompositionStringW(Context, GCS_RESULTSTR, nullptr, 0);
    if (Bytes > 0)
    {
      // The length is in bytes and excludes a terminator: 6 bytes are 3 characters, held in a
      // buffer of 4 whose last element stays zero.
      std::vector<wchar_t> Text(Bytes / sizeof(wchar_t) + 1, 0);
      ImmGetCompositionStringW(Context, GCS_RESULTSTR, Text.data(), Bytes);
      const TWeakPtr<TWindow> pWeakTarget(pTarget);
      for (size_t Index = 0; Index < Bytes / sizeof(wchar_t) && pWeakTarget.Object(); ++Index)
      {
        // A line feed within the text becomes a press and release of Return, as a character event
        // would not act as that key.
        if (Text[Index] == 10)
        {
          const TKeyboardKey Return(TKeyboardKey::kKeyReturn, 0, 0);
          gSendKeyboard(pWeakTarget.Object(), Return, TKeyboardEvent::kKeyDown, false);
          if (pWeakTarget.Object())
          {
            gSendKeyboard(pWeakTarget.Object(), Return, TKeyboardEvent::kKeyUp, false);
          }
        }
        else
        {
          gSendCharacter(pWeakTarget.Object(), (TUnicodeChar)Text[Index], false);
        }
      }
    }
  }
  if (pTarget && pTarget->Impl())
  {
    TPointT<int> Caret = pTarget->TextCursorPosition();
    // The cursor position is relative to the target's client area, but the composition window is
    // placed relative to this one. With the target's origin at x 300 and this window's at 250, a
    // caret at 10 becomes 60.
    if (pTarget != mpWindow)
    {
      POINT Own = { 0, 0 };
      POINT Other = { 0, 0 };
      ClientToScreen(Window, &Own);
      ClientToScreen(gHwnd(pTarget->Impl()->Handle()), &Other);
      Caret = TPointT<int>(Caret.X() + Other.x - Own.x, Caret.Y() + Other.y - Own.y);
    }
    COMPOSITIONFORM Form;
    ZeroMemory(&Form, sizeof(Form));
    Form.dwStyle = CFS_POINT;
    Form.ptCurrentPos.x = Caret.X();
    Form.ptCurrentPos.y = Caret.Y() - 14;
    ImmSetCompositionWindow(Context, &Form);
  }
  ImmReleaseContext(Window, Context);
  return 0;
}

// -------------------------------------------------------------------------------------------------

long TWindowImpl::OnPaint()
{
  const HWND Window = gHwnd(mHandle);
  TSurface* pSurface = mpWindow->Surface();
  RECT Update = { 0, 0, 0, 0 };
  // GetUpdateRect has to be called before BeginPaint, which empties the update region. The size of
  // the surface is in pixels, like the update rectangle, so the two can be intersected directly.
  if (gIsGuiThread() && IsVisible() && pSurface && GetUpdateRect(Window, &Update, TRUE))
  {
    const TPointT<int> SurfaceSize = pSurface->Size();
    const int Left = (Update.left > 0) ? Update.left : 0;
    const int Top = (Update.top > 0) ? Update.top : 0;
    const int Right = (Update.right < SurfaceSize.X()) ? Update.right : SurfaceSize.X();
    const int Bottom = (Update.bottom < SurfaceSize.Y()) ? Update.bottom : SurfaceSize.Y();
    if (Right > Left && Bottom > Top)
    {
      const TFraction Scale = mpWindow->ScaleFactor();
      int ViewLeft = Left * Scale.Denominator() / Scale.Numerator();
      int ViewTop = Top * Scale.Denominator() / Scale.Numerator();
      int ViewRight = Right * Scale.Denominator() / Scale.Numerator();
      int ViewBottom = Bottom * Scale.Denominator() / Scale.Numerator();
      // Rounding down to view units can lose a strip when the view is enlarged. At 3/2, pixels 100
      // to 200 become 66 to 133, and 133 reaches only pixel 199. One unit more on each side gives
      // 65 to 134, which covers the area, limited to the surface.
      if (Scale.Numerator() > Scale.Denominator())
      {
        const int ViewWidth = SurfaceSize.X() * Scale.Denominator() / Scale.Numerator();
        const int ViewHeight = SurfaceSize.Y() * Scale.Denominator() / Scale.Numerator();
        ViewLeft = (ViewLeft - 1 > 0) ? ViewLeft - 1 : 0;
        ViewTop = (ViewTop - 1 > 0) ? ViewTop - 1 : 0;
        ViewRight = (ViewRight + 1 < ViewWidth) ? ViewRight + 1 : ViewWidth;
        ViewBottom = (ViewBottom + 1 < ViewHeight) ? ViewBottom + 1 : ViewHeight;
      }
      const bool WasLocked = pSurface->IsLocked();
      // The surface is presented unlocked, and a lock found here is put back on both ways out so
      // that its holder can carry on.
      if (WasLocked)
      {
        pSurface->Unlock();
      }
      PAINTSTRUCT Paint;
      BeginPaint(Window, &Paint);
      try
      {
        if (TGraphPort* pGraphPort = TSingleton<TGraphPort>::SInstance())
        {
          TList<TRectT<int> > Rects;
          Rects.Append(TRectT<int>(ViewLeft, ViewTop, ViewRight - ViewLeft,
            ViewBottom - ViewTop));
          pGraphPort->PresentDirtyAreas(mpWindow, Rects);
        }
      }
      catch (...)
      {
        // Does the same cleanup as the normal path before the exception goes on to SWindowProc. An
        // area left invalid would bring WM_PAINT back again and again.
        EndPaint(Window, &Paint);
        if (WasLocked)
        {
          pSurface->Lock();
        }
        ValidateRect(Window, nullptr);
        throw;
      }
      EndPaint(Window, &Paint);
      if (WasLocked)
      {
        pSurface->Lock();
      }
    }
  }
  // Also done when nothing was presented, such as for a window without a surface. Windows repeats
  // WM_PAINT until the area is valid.
  ValidateRect(Window, nullptr);
  return 0;
}

// Copies the back buffer into the device context that the caller passes in WParam. It returns 1
// whether or not anything was copied.
long TWindowImpl::OnPrintClient(unsigned int WParam)
{
  TSurface* pSurface = mpWindow->Surface();
  if (!gIsGuiThread() || !pSurface)
  {
    return 1;
  }
  IDirectDrawSurface7* pNative = static_cast<IDirectDrawSurface7*>(pSurface->NativeSurface());
  if (!pNative)
  {
    return 1;
  }
  const bool WasLocked = pSurface->IsLocked();
  // DirectDraw gives out no device context for a locked surface, so the lock is lifted for the
  // copy and restored at the end.
  if (WasLocked)
  {
    pSurface->Unlock();
  }
  HDC SurfaceDc = nullptr;
  bool Got = false;
  // A busy surface is tried again at once, and a lost one is restored first. Any other error is
  // logged and ends the attempt; the limit of 50 keeps a surface that stays busy from blocking the
  // GUI thread forever.
  for (int Attempt = 0; Attempt < 50 && !Got; ++Attempt)
  {
    const HRESULT Result = pNative->GetDC(&SurfaceDc);
    if (Result == DD_OK)
    {
      Got = true;
    }
    else if (Result == DDERR_SURFACELOST)
    {
      pNative->Restore();
    }
    else if (Result != DDERR_SURFACEBUSY && Result != DDERR_WASSTILLDRAWING)
    {
      gLogDirectDrawError(Result);
      break;
    }
  }
  if (Got)
  {
    const TPointT<int> Size = pSurface->Size();
    BitBlt(reinterpret_cast<HDC>(WParam), 0, 0, Size.X(), Size.Y(), SurfaceDc, 0, 0, SRCCOPY);
    // Releasing can fail for the same passing reasons. The surface stays blocked until its device
    // context is given back, so this is retried as well.
    for (int Attempt = 0; Attempt < 50; ++Attempt)
    {
      const HRESULT Result = pNative->ReleaseDC(SurfaceDc);
      if (Result == DD_OK)
      {
        break;
      }
      if (Result == DDERR_SURFACELOST)
      {
        pNative->Restore();
      }
      else if (Result != DDERR_SURFACEBUSY && Result != DDERR_WASSTILLDRAWING)
      {
        gLogDirectDrawError(Result);
        break;
      }
    }
  }
  if (WasLocked)
  {
    pSurface->Lock();
  }
  return 1;
}

// Tracks the maximized state, reports a change of visibility and then brings the back buffer to
// the new size. The visibility step comes first because the surface is only updated while the
// window is visible.
long TWindowImpl::OnSize(unsigned int WParam, long LParam)
{
  const HWND Window = gHwnd(mHandle);
  mIsMaximized = (WParam == SIZE_MAXIMIZED);
  if (mIsMaximized)
  {
    const TPointT<int> Minimum = ToPixels(mMinimumClientSize);
    // A screen too small for the minimum size can't show the window maximized, so it goes back to
    // normal. The restore sends its own WM_SIZE before ShowWindow returns, and that one resets
    // mIsMaximized.
    if (GetSystemMetrics(SM_CXMAXIMIZED) < Minimum.X() ||
        GetSystemMetrics(SM_CYMAXIMIZED) < Minimum.Y())
    {
      ShowWindow(Window, SW_RESTORE);
      return (long)DefWindowProcW(Window, WM_SIZE, WParam, LParam);
    }
  }
  const int Width = LOWORD(LParam);
  const int Height = HIWORD(LParam);
  if (mIsShown)
  {
    // A minimized window and one with an empty client area both count as hidden.
    const bool Visible = !(Width == 0 && Height == 0) && WParam != SIZE_MINIMIZED;
    if (Visible != mVisibilityNotified)
    {
      ReleaseForeignCapture();
      NotifyVisible(Visible);
    }
  }
  if (IsVisible())
  {
    mClientSize = ClientSize();
    const TSurface* pSurface = mpWindow->Surface();
    // Width, Height and the surface size are all pixels, while mClientSize is in view units. An
    // existing buffer that already fits is kept.
    if (!pSurface || pSurface->Size() != TPointT<int>(Width, Height))
    {
      UpdateSurfaceForcedVisible();
    }
  }
  return 0;
}

// The coordinates are the screen position of the client area's top-left corner, not that of the
// outer frame.
long TWindowImpl::OnMove(long LParam)
{
  const int X = gSignedLow(LParam);
  const int Y = gSignedHigh(LParam);
  // Windows parks minimized windows at -32000, -32000. This isn't a real move and must not be
  // stored as the position.
  if (X == -32000 && Y == -32000)
  {
    mpWindow->OnMinimized();
  }
  else if (mIsShown)
  {
    // The position is kept only while the window counts as visible, so moves made in between don't
    // overwrite the last one seen by the user.
    if (mVisibilityNotified)
    {
      mClientPosition = TPointT<int>(X, Y);
    }
    mpWindow->OnMoved();
    mMoved.NotifyObservers(TObservable::kChanged);
  }
  return 0;
}

// Gives Windows the limits for sizing and maximizing. They are outer sizes, so the client sizes
// are grown by the frame of the window's current styles.
long TWindowImpl::OnMinMaxInfo(long LParam)
{
  MINMAXINFO* pInfo = reinterpret_cast<MINMAXINFO*>(LParam);
  if (!pInfo)
  {
    return 0;
  }
  const HWND Window = gHwnd(mHandle);
  const DWORD Style = (DWORD)GetWindowLongW(Window, GWL_STYLE);
  const DWORD ExtendedStyle = (DWORD)GetWindowLongW(Window, GWL_EXSTYLE);
  // GetMenu has no defined result for a child window, so its answer is used only for other
  // windows.
  const BOOL HasMenu = GetMenu(Window) != nullptr && !(Style & WS_CHILD);
  // A minimum of 0 by 0 means that no limit is set, and Windows keeps its own. With a frame of 8
  // pixels at the left, right and bottom and 31 at the top, a minimum of 400 by 300 pixels becomes
  // a track size of 416 by 339.
  if (mMinimumClientSize.X() != 0 || mMinimumClientSize.Y() != 0)
  {
    const TPointT<int> Minimum = ToPixels(mMinimumClientSize);
    RECT Rect = { 0, 0, Minimum.X(), Minimum.Y() };
    AdjustWindowRectEx(&Rect, Style, HasMenu, ExtendedStyle);
    pInfo->ptMinTrackSize.x = Rect.right - Rect.left;
    pInfo->ptMinTrackSize.y = Rect.bottom - Rect.top;
    if (!mIsResizable)
    {
      // Equal minimum and maximum sizes leave the user no room to resize the window.
      pInfo->ptMaxTrackSize = pInfo->ptMinTrackSize;
    }
  }
  const TGraphPort* pGraphPort = TSingleton<TGraphPort>::SInstance();
  const bool WindowedMain = IsApplicationWindow() && pGraphPort && pGraphPort->WindowedMode() != 0;
  // A window without a system frame would cover the task bar when maximized, so it is limited to
  // the work area. The application window is left out while the graph port's windowed mode is not
  // 0.
  if (!mIsDecorated && !WindowedMain)
  {
    const HMONITOR Monitor = MonitorFromWindow(Window, MONITOR_DEFAULTTONEAREST);
    MONITORINFO Info;
    ZeroMemory(&Info, sizeof(Info));
    Info.cbSize = sizeof(Info);
    // Windows reads the maximized size and position as values for the primary monitor, so they are
    // only filled in there.
    if (GetMonitorInfoW(Monitor, &Info) && (Info.dwFlags & MONITORINFOF_PRIMARY))
    {
      RECT Rect = Info.rcWork;
      AdjustWindowRectEx(&Rect, Style, HasMenu, ExtendedStyle);
      pInfo->ptMaxSize.x = Rect.right - Rect.left;
      pInfo->ptMaxSize.y = Rect.bottom - Rect.top;
      pInfo->ptMaxPosition.x = Info.rcWork.left;
      pInfo->ptMaxPosition.y = Info.rcWork.top;
    }
  }
  return 0;
}

// -------------------------------------------------------------------------------------------------

long TWindowImpl::OnActivate(unsigned int WParam, long LParam)
{
  const HWND Window = gHwnd(mHandle);
  // The high word is set when the window is minimized. It gets no real activation then and is
  // treated as if it were being deactivated.
  if (LOWORD(WParam) == WA_INACTIVE || HIWORD(WParam) != 0)
  {
    // Menus stay open when the activation comes from a menu or goes to one; otherwise opening a
    // submenu would close the menu it belongs to.
    if (Kind() != TWindow::kPopup && !gIsToolkitMenu(reinterpret_cast<HWND>(LParam)))
    {
      gCloseMenusAndToolTips(mpWindow);
    }
    return (long)DefWindowProcW(Window, WM_ACTIVATE, WParam, LParam);
  }
  ReleaseForeignCapture();
  if (mIsShown)
  {
    NotifyVisible(true);
  }
  if (!mpWindow->CanBeActivated())
  {
    // The default processing would give the window the keyboard focus, so it is skipped for
    // windows that must not be activated.
    return 0;
  }
  return (long)DefWindowProcW(Window, WM_ACTIVATE, WParam, LParam);
}

// The application window does the work for the whole program: it sends or queues the event, and
// closes menus or hands out the focus. Other windows only close themselves if they are menus or
// tool tips and the program is left.
long TWindowImpl::OnActivateApp(unsigned int WParam, long)
{
  const bool Activated = WParam != 0;
  if (!IsApplicationWindow())
  {
    if (!Activated && (Kind() == TWindow::kPopup || Kind() == TWindow::kToolTip) &&
        IsOpen() && mpWindow->CanBeClosed())
    {
      mpWindow->Close();
    }
    return 0;
  }
  // Coming back from the host's plug-in server window. Going there was not reported as a
  // deactivation, so the return isn't reported as an activation. IsWindow rules out a window
  // destroyed in the meantime.
  if (Activated && sPluginServerWindow && IsWindow(sPluginServerWindow))
  {
    sPluginServerWindow = nullptr;
    UpdateTextInputState();
    return 0;
  }
  // The host's plug-in server window counts as part of the program: no deactivation event is sent
  // and the menus stay open.
  if (!Activated && SForegroundIsHostPluginServerWindow())
  {
    sPluginServerWindow = GetForegroundWindow();
    UpdateTextInputState();
    return 0;
  }
  sPluginServerWindow = nullptr;

  if (!Activated)
  {
    ++sDeactivationDepth;
    try
    {
      ReleaseForeignCapture();
      if (mHasKeyboardFocus && !IsActive())
      {
        NotifyFocusLost(nullptr);
      }
      if (mVisibilityNotified && !IsWindowVisible(gHwnd(mHandle)))
      {
        NotifyVisible(false);
      }
      gSendApplicationEvent(new TAppDeactivatedEvent());
      const TGraphPort* pGraphPort = TSingleton<TGraphPort>::SInstance();
      // The event just sent may have closed this window, so the handle is checked again.
      if (pGraphPort && pGraphPort->IsInitialized() && mHandle)
      {
        gCloseMenusAndToolTips(mpWindow);
      }
      // Taken after the menus are closed, so that a menu just closed here isn't remembered. It is
      // empty when the focus isn't on a toolkit window.
      sLastFocusedWindow = TWeakPtr<TWindow>(SWindowFromHandle(gHandle(GetFocus())));
    }
    catch (...)
    {
      --sDeactivationDepth;
      throw;
    }
    --sDeactivationDepth;
    UpdateTextInputState();
    return 0;
  }

  ++sActivationDepth;
  try
  {
    ReleaseForeignCapture();
    if (mIsShown)
    {
      NotifyVisible(true);
    }
    // Queued, unlike the deactivation event, so it is handled after the window and the focus are
    // back in place.
    gQueueApplicationEvent(new TAppActivatedEvent());
    TGraphPort* pGraphPort = TSingleton<TGraphPort>::SInstance();
    if (pGraphPort && pGraphPort->IsInitialized())
    {
      // In this mode the window has to fill its monitor again. The stored position and size are
      // set directly as well, the size converted to view units, before the window is shown
      // maximized.
      if (pGraphPort->WindowedMode() == 1)
      {
        const TGraphPortPrefs* pPrefs = TSingleton<TGraphPortPrefs>::SInstance();
        const TRectT<int> Monitor = TGraphPort::SMonitorRectAt(
          pPrefs ? pPrefs->mFullScreenMonitorMatchPos.Value() : TPointT<int>(0, 0));
        SetWindowPos(gHwnd(mHandle), nullptr, Monitor.Left(), Monitor.Top(), Monitor.Width(),
          Monitor.Height(), SWP_NOACTIVATE);
        mClientPosition = TPointT<int>(Monitor.Left(), Monitor.Top());
        mClientSize = ToViewUnits(TPointT<int>(Monitor.Width(), Monitor.Height()));
        Show(true, true);
      }
      TWindow* pModal = mpWindow->ModalChildWindow();
      TWindow* pLast = sLastFocusedWindow.Object();
      // A visible modal child comes first, because the window behind it must not take input. Next
      // is the window that had the focus when the program was left, then this one.
      if (pModal && pModal->IsVisible())
      {
        GiveFocusTo(pModal);
      }
      else if (pLast && pLast->IsVisible() && pLast->CanBeActivated())
      {
        GiveFocusTo(pLast);
      }
      else if (mpWindow->CanBeActivated())
      {
        GiveFocusTo(mpWindow);
      }
    }
  }
  catch (...)
  {
    --sActivationDepth;
    throw;
  }
  --sActivationDepth;
  UpdateTextInputState();
  return 0;
}

// Returns 1 when the cursor is settled here and -1 when Windows should choose it.
long TWindowImpl::OnSetCursor(unsigned int, long LParam)
{
  const int HitTest = (int)(short)LOWORD(LParam);
  TCursor* pCursor = TSingleton<TCursor>::SInstance();
  // Such a window has no border to drag, so the sizing arrows must not appear: the client area
  // keeps the toolkit's shape and the rest gets shape 0.
  if (!(mIsResizable && mIsDecorated))
  {
    if (pCursor)
    {
      pCursor->SetShape((HitTest == HTCLIENT) ? pCursor->Shape() : 0);
    }
    return 1;
  }
  // This range of hit codes covers the four sides, the four corners and the plain border. Windows
  // shows its own arrows there.
  if (HitTest >= HTLEFT && HitTest <= HTBORDER)
  {
    sResizeCursorShown = true;
    return -1;
  }
  // Windows replaced the cursor over the border without the toolkit's TCursor knowing. The current
  // shape is set once more on the way back in.
  if (HitTest == HTCLIENT && sResizeCursorShown)
  {
    sResizeCursorShown = false;
    if (pCursor)
    {
      pCursor->SetShape(pCursor->Shape());
    }
    return 1;
  }
  return -1;
}

// Returns a result for commands handled here and -1 for those that need the default processing.
long TWindowImpl::OnSysCommand(unsigned int WParam, long LParam)
{
  const HWND Window = gHwnd(mHandle);
  const TGraphPort* pGraphPort = TSingleton<TGraphPort>::SInstance();
  const bool FullscreenMain = IsApplicationWindow() && pGraphPort &&
    pGraphPort->WindowedMode() == 1;
  // Windows uses the low four bits of the command itself, so they are masked off before comparing:
  // 0xF032 is still SC_MAXIMIZE, 0xF030.
  switch (WParam & 0xFFF0)
  {
  case SC_MINIMIZE:
    ShowWindow(Window, IsApplicationWindow() ? SW_SHOWMINIMIZED : SW_MINIMIZE);
    return 0;
  case SC_MAXIMIZE:
  case SC_SIZE:
    // In the fullscreen mode the command is swallowed, so the user can't resize the window or
    // change its maximized state.
    return FullscreenMain ? 1 : -1;
  case SC_RESTORE:
  {
    if (FullscreenMain)
    {
      Show(true, true);
      return 1;
    }
    // The default restore runs first, because it activates this window. Only then can the focus go
    // on to a modal child that has to stay in front.
    DefWindowProcW(Window, WM_SYSCOMMAND, WParam, LParam);
    TWindow* pModal = mpWindow->ModalChildWindow();
    if (pModal && pModal->IsVisible() && !pModal->IsActive())
    {
      GiveFocusTo(pModal);
    }
    return 1;
  }
  case SC_CLOSE:
  {
    if (mHidesOnClose)
    {
      Hide();
      return 0;
    }
    // RequestClose may release the last outside reference, and the depth counter below is still
    // needed afterwards.
    const TPtr<TWindow> pHold(mpWindow);
    ++mCloseRequestDepth;
    bool Closed = false;
    try
    {
      // RequestClose may run a message loop, for instance to ask the user. A second close command
      // that arrives meanwhile finds a depth of 2 and is refused instead of asking again.
      Closed = mCloseRequestDepth == 1 && mCloseButtonEnabled && mpWindow->RequestClose();
    }
    catch (...)
    {
      --mCloseRequestDepth;
      throw;
    }
    --mCloseRequestDepth;
    return Closed ? 1 : 0;
  }
  default:
    return -1;
  }
}

// Tells the observers and the window first, while the handle is still valid, then unlinks the
// window and picks the next one to focus. The local reference keeps the window alive even if an
// observer lets go of it.
long TWindowImpl::OnDestroy()
{
  const TPtr<TWindow> pHold(mpWindow);
  mVisibilityNotified = false;
  mClosed.NotifyObservers(TObservable::kChanged);
  mpWindow->OnClose();

  const TWeakPtr<TWindow> pParent(mpWindow->ParentWindow());
  if (TWindow* pAliveParent = pParent.Object())
  {
    pAliveParent->RemoveChildWindow(mpWindow);
    mpWindow->mpParentWindow = TWeakPtr<TWindow>();
  }
  // The handle is the key of the map, so the entry has to go before mHandle is cleared. Clearing
  // it also stops WM_NCDESTROY from running this a second time.
  gHandleToWindowImpl.erase(mHandle);
  mHandle = 0;
  mIsShown = false;

  if (sDeactivationDepth == 0)
  {
    TWindow* pParentWindow = pParent.Object();
    TWindow* pModal = pParentWindow ? pParentWindow->ModalChildWindow() : nullptr;
    TWindow* pLast = sLastFocusedWindow.Object();
    // The parent's modal child is preferred, then the parent, then the last focused window. This
    // window is ruled out in case it is still listed as one of them.
    if (pModal && pModal != mpWindow && pModal->IsVisible())
    {
      GiveFocusTo(pModal);
    }
    else if (pParentWindow && pParentWindow->IsVisible() && pParentWindow->CanBeActivated())
    {
      GiveFocusTo(pParentWindow);
    }
    else if (pLast && pLast != mpWindow && pLast->IsVisible() && pLast->CanBeActivated())
    {
      GiveFocusTo(pLast);
    }
  }

  if (TThreadCommunicator* pCommunicator = TThreadCommunicator::SThreadCommunicator())
  {
    // The extra reference goes with the queued command, so the window outlives this call and any
    // of its handlers still on the stack. It is let go later on the GUI thread.
    mpWindow->IncRef();
    pCommunicator->AddCommand(TThreadManager::kGui, new TDecRefCommand(mpWindow));
  }
  return 1;
}
