#include "Platform/Windows/Source/Application/WindowImplWindows.h"

#include "Framework/Application/Source/ApplicationEvent.h"
#include "Framework/Application/Source/ApplicationEventQueue.h"
#include "Framework/Application/Source/Window.h"
#include "Framework/CoreTypes/Source/Directory.h"
#include "Framework/CoreTypes/Source/Exception.h"
#include "Framework/CoreTypes/Source/FolderLocations.h"
#include "Framework/CoreTypes/Source/Log.h"
#include "Framework/CoreTypes/Source/ProductDescription.h"
#include "Framework/CoreTypes/Source/System.h"
#include "Framework/CoreTypes/Source/ThreadCommunicator.h"
#include "Framework/Graphics/Source/Cursor.h"
#include "Framework/Graphics/Source/GraphPort.h"
#include "Framework/Graphics/Source/GraphPortPrefs.h"
#include "Platform/Windows/Source/Graphics/GraphPortImplWindows.h"
#include "Platform/Windows/Source/Application/KeyboardWindows.h"
#include "Platform/Windows/Source/CoreTypes/SystemWindows.h"

#include <windows.h>
#include <imm.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

std::map<TNativeWindowHandle, TWindowImpl*> gHandleToWindowImpl;

namespace
{
  // Set once both classes exist.
  bool sWindowClassesRegistered = false;
  HICON sBigIcon = nullptr;
  // The classes' cursor, loaded from the skin: destroyed with the classes.
  HCURSOR sClassCursor = nullptr;

  typedef BOOL (WINAPI* TSetLayeredWindowAttributes)(HWND, COLORREF, BYTE, DWORD);
  bool sLayeredLookupDone = false;
  TSetLayeredWindowAttributes spSetLayeredWindowAttributes = nullptr;

  HWND gHwnd(TNativeWindowHandle Handle)
  {
    return reinterpret_cast<HWND>(static_cast<uintptr_t>(Handle));
  }

  TNativeWindowHandle gHandle(HWND Window)
  {
    return static_cast<TNativeWindowHandle>(reinterpret_cast<uintptr_t>(Window));
  }

  std::string gUtf8(const TString& Text)
  {
    return Text.StdCString(TString::kUtf8);
  }

  // The system's text of an error code.
  TString gErrorText(DWORD Error)
  {
    SetLastError(Error);
    return gLastErrorText();
  }

  TString gFormatted(const char* pFormat, const TString& First, const TString& Second)
  {
    const std::string A = gUtf8(First);
    const std::string B = gUtf8(Second);
    std::vector<char> Buffer(std::strlen(pFormat) + A.size() + B.size() + 1);
    std::snprintf(Buffer.data(), Buffer.size(), pFormat, A.c_str(), B.c_str());
    return TString(Buffer.data(), TString::kUtf8);
  }

  // The plug-in library's module, else the process's.
  HINSTANCE gModuleInstance()
  {
    HMODULE Module = nullptr;
    if (!GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS |
          GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
          reinterpret_cast<LPCWSTR>(&gHandleToWindowImpl), &Module))
    {
      Module = GetModuleHandleW(nullptr);
    }
    return Module;
  }

  bool gVisualEffectsOn()
  {
    const TGraphPortPrefs* pPrefs = TSingleton<TGraphPortPrefs>::SInstance();
    return pPrefs && pPrefs->mVisualEffects.Value();
  }

  ATOM gRegisterClass(const wchar_t* pName, UINT Style, HCURSOR Cursor)
  {
    WNDCLASSW Class;
    ZeroMemory(&Class, sizeof(Class));
    Class.style = Style;
    Class.lpfnWndProc = reinterpret_cast<WNDPROC>(&TWindowImpl::SWindowProc);
    Class.cbClsExtra = 0;
    Class.cbWndExtra = 4;
    Class.hInstance = gModuleInstance();
    Class.hIcon = sBigIcon;
    Class.hCursor = Cursor;
    Class.lpszClassName = pName;
    return RegisterClassW(&Class);
  }

  void gRegisterOneClass(const TString& Name, HCURSOR Cursor)
  {
    const wchar_t* pName = reinterpret_cast<const wchar_t*>(Name.Chars());
    if (gRegisterClass(pName, CS_BYTEALIGNCLIENT | CS_DBLCLKS, Cursor) != 0)
    {
      return;
    }
    DWORD Error = GetLastError();
    if (Error == ERROR_CLASS_ALREADY_EXISTS)
    {
      return;
    }
    if (TLog* pLog = TLog::SLog())
    {
      pLog->AddLine("GraphPort", "'RegisterClass' of '%s' failed with error: '%s'. "
        "Trying again without CS_BYTEALIGNCLIENT...", gUtf8(Name).c_str(),
        gUtf8(gErrorText(Error)).c_str());
    }
    if (gRegisterClass(pName, CS_DBLCLKS, Cursor) != 0)
    {
      return;
    }
    Error = GetLastError();
    if (Error == ERROR_CLASS_ALREADY_EXISTS)
    {
      return;
    }
    throw TReadableException(gFormatted("RegisterWindowClass '%s' failed with error '%s'!",
      Name, gErrorText(Error)));
  }

  TWinKeyboardHandler* gKeyboardHandler()
  {
    return TSingleton<TWinKeyboardHandler>::SInstance();
  }

  // The window as the keyboard handler's client.
  TWinKeyboardHandler::TClient gKeyboardClient(const TWindowImpl& Impl)
  {
    return TWinKeyboardHandler::TClient(TWeakPtr<TWindow>(Impl.OwnerWindow()),
      gHwnd(Impl.KeyboardFocusHandle()));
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

// -------------------------------------------------------------------------------------------------

unsigned int gModalLoopTimerInterval()
{
  if (const TGraphPortPrefs* pPrefs = TSingleton<TGraphPortPrefs>::SInstance())
  {
    const int FrameRate = pPrefs->mMaxFrameRate.Value();
    if (FrameRate > 0)
    {
      return (unsigned int)(1000.0f / (float)FrameRate);
    }
  }
  return 50;
}

TWindowImpl* TWindowImpl::SFromHandle(TNativeWindowHandle Handle)
{
  const auto Found = gHandleToWindowImpl.find(Handle);
  return (Found != gHandleToWindowImpl.end()) ? Found->second : nullptr;
}

TWindow* TWindowImpl::SWindowFromHandle(TNativeWindowHandle Handle)
{
  TWindowImpl* pImpl = Handle ? SFromHandle(Handle) : nullptr;
  return pImpl ? pImpl->mpWindow : nullptr;
}

void TWindowImpl::SRegisterWindowClass()
{
  if (sWindowClassesRegistered)
  {
    return;
  }
  sBigIcon = LoadIconW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(153));

  HCURSOR Cursor = nullptr;
  TDirectory SkinDir = gApplicationResourceDir();
  SkinDir.Descend("Skin");
  const TString CursorPath = SkinDir.Path() + TString("Cursor_Default.cur");
  if (gFileExists(CursorPath))
  {
    Cursor = static_cast<HCURSOR>(LoadImageW(nullptr,
      reinterpret_cast<const wchar_t*>(CursorPath.Chars()), IMAGE_CURSOR, 0, 0,
      LR_DEFAULTSIZE | LR_LOADFROMFILE));
  }

  const TString ProductClass = TProductDescription::ProductName();
  try
  {
    gRegisterOneClass(ProductClass, Cursor);
    gRegisterOneClass(ProductClass + TString("_Lists"), Cursor);
  }
  catch (...)
  {
    UnregisterClassW(reinterpret_cast<const wchar_t*>(ProductClass.Chars()), gModuleInstance());
    if (Cursor)
    {
      DestroyCursor(Cursor);
    }
    throw;
  }
  sClassCursor = Cursor;
  sWindowClassesRegistered = true;
}

void TWindowImpl::SUnregisterWindowClass()
{
  // Windows of another instance may still use them: the last one to go
  // takes them along.
  if (!sWindowClassesRegistered || !gHandleToWindowImpl.empty())
  {
    return;
  }
  const TString ProductClass = TProductDescription::ProductName();
  bool Unregistered = true;
  for (const TString& Name : { ProductClass, ProductClass + TString("_Lists") })
  {
    if (!UnregisterClassW(reinterpret_cast<const wchar_t*>(Name.Chars()), gModuleInstance()))
    {
      Unregistered = false;
      const DWORD Error = GetLastError();
      if (TLog* pLog = TLog::SLog())
      {
        pLog->AddLine("GraphPort", "'UnregisterClass' of '%s' failed with error: '%s'",
          gUtf8(Name).c_str(), gUtf8(gErrorText(Error)).c_str());
      }
    }
  }
  if (!Unregistered)
  {
    // A class still in use keeps its cursor; the next start-up finds it.
    return;
  }
  if (sClassCursor)
  {
    DestroyCursor(sClassCursor);
    sClassCursor = nullptr;
  }
  sBigIcon = nullptr;
  sWindowClassesRegistered = false;
}

// -------------------------------------------------------------------------------------------------

TWindowImpl::TWindowImpl(TWindow* pWindow, const TPointT<int>& RequestedClientSize)
  : mHandle(0),
    mKeyboardFocusHandle(0),
    mMinimumClientSize(0, 0),
    mClientPosition(0, 0),
    mClientSize(RequestedClientSize),
    mIsEmbedded(false),
    mIsResizable(false),
    mIsDecorated(false),
    mCloseButtonEnabled(true),
    mHidesOnClose(false),
    mIsShown(false),
    mVisibilityNotified(false),
    mForceVisible(false),
    mHasKeyboardFocus(false),
    mLayeredAlpha(1.0f),
    mIsMaximized(false),
    mIsFullscreen(false),
    mIsRunningModal(false),
    mCloseRequestDepth(0),
    mIsComposing(false),
    mSavedImeContext(nullptr),
    mKeyboardClientEnabled(false),
    mpWindow(pWindow)
{
  SRegisterWindowClass();
  pWindow->mpImpl = this;

  // The owner: the first parent that is no menu, when it is shown; for an
  // embedded one the host window that holds it.
  HWND Owner = nullptr;
  for (TWindow* pParent = pWindow->ParentWindow(); pParent; pParent = pParent->ParentWindow())
  {
    if (pParent->Type() == TWindow::kPopup)
    {
      continue;
    }
    if (pParent->IsShown() && pParent->Impl())
    {
      Owner = gHwnd(pParent->Impl()->Handle());
      if (pParent->Impl()->IsEmbedded())
      {
        Owner = GetParent(Owner);
      }
    }
    break;
  }

  const int Type = pWindow->Type();
  TString ClassName = TProductDescription::ProductName();
  if (Type == TWindow::kPopup || Type == TWindow::kToolTip)
  {
    ClassName += TString("_Lists");
  }
  const HWND Window = CreateWindowExW(ExStyle(), reinterpret_cast<const wchar_t*>(ClassName.Chars()),
    L"", Style(), 0, 0, 0, 0, Owner, nullptr, gModuleInstance(), nullptr);
  if (!Window)
  {
    const DWORD Error = GetLastError();
    pWindow->mpImpl = nullptr;
    TString Text("CreateWindow failed (Error: ");
    Text += gErrorText(Error);
    Text += TString(")!");
    throw TReadableException(Text);
  }
  mHandle = gHandle(Window);
  gHandleToWindowImpl[mHandle] = this;

  if (Type != TWindow::kToolTip)
  {
    mKeyboardFocusHandle = mHandle;
    if (TWinKeyboardHandler* pHandler = gKeyboardHandler())
    {
      pHandler->RegisterClient(gKeyboardClient(*this));
    }
  }
  UpdateTextInputState();
  if (Type == TWindow::kPopup)
  {
    SetLayeredAlpha(0.98f);
  }
  else if (Type == TWindow::kToolTip)
  {
    SetLayeredAlpha(0.9f);
  }
  SendMessageW(Window, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(sBigIcon));
}

TWindowImpl::~TWindowImpl()
{
  UnregisterKeyboardClient();
  mKeyboardFocusHandle = 0;
  mKeyboardClientEnabled = false;
  if (mHandle)
  {
    const TNativeWindowHandle Handle = mHandle;
    gHandleToWindowImpl.erase(Handle);
    mHandle = 0;
    if (IsWindow(gHwnd(Handle)))
    {
      DestroyWindow(gHwnd(Handle));
    }
  }
}

// -------------------------------------------------------------------------------------------------

int TWindowImpl::Kind() const
{
  return mpWindow->Type();
}

bool TWindowImpl::IsApplicationWindow() const
{
  void* pApplicationHandle = TSystem::ApplicationHandle();
  if (!mHandle)
  {
    // Under construction: the main window while none is set.
    return pApplicationHandle == nullptr;
  }
  return pApplicationHandle == reinterpret_cast<void*>(gHwnd(mHandle));
}

TPointT<int> TWindowImpl::ToPixels(const TPointT<int>& ViewUnits) const
{
  const TFraction Scale = mpWindow->ScaleFactor();
  return TPointT<int>(gScaled(ViewUnits.X(), Scale), gScaled(ViewUnits.Y(), Scale));
}

TPointT<int> TWindowImpl::ToViewUnits(const TPointT<int>& Pixels) const
{
  const TFraction Scale = mpWindow->ScaleFactor();
  return TPointT<int>(gUnscaled(Pixels.X(), Scale), gUnscaled(Pixels.Y(), Scale));
}

unsigned long TWindowImpl::Style() const
{
  const int Type = Kind();
  switch (Type)
  {
  case TWindow::kNormal:
  {
    if (mIsFullscreen)
    {
      return WS_POPUP | WS_CLIPCHILDREN;
    }
    unsigned long Style = WS_CLIPCHILDREN | WS_SYSMENU | WS_MINIMIZEBOX;
    if (mIsResizable)
    {
      Style |= WS_MAXIMIZEBOX;
    }
    if (mIsDecorated)
    {
      Style |= WS_CAPTION | (mIsResizable ? WS_THICKFRAME : 0);
    }
    return Style;
  }
  case TWindow::kUtility:
  case TWindow::kModalDialog:
  case TWindow::kDialog:
  {
    unsigned long Style = WS_CLIPCHILDREN | WS_SYSMENU;
    if (IsApplicationWindow())
    {
      Style |= WS_MINIMIZEBOX;
    }
    if (mIsResizable)
    {
      Style |= WS_MAXIMIZEBOX;
    }
    if (mIsDecorated)
    {
      Style |= WS_CAPTION | (mIsResizable ? WS_THICKFRAME : 0);
    }
    else
    {
      Style |= WS_POPUP;
    }
    return Style;
  }
  case TWindow::kEmbedded:
    if (mKeyboardFocusHandle != 0 && mKeyboardFocusHandle != mHandle)
    {
      return mIsEmbedded ? WS_CHILD : 0;
    }
    return WS_POPUP;
  default:
    return WS_POPUP;
  }
}

unsigned long TWindowImpl::ExStyle() const
{
  // The main window shows in the task bar (no effect once it is a child of
  // the host's window).
  const unsigned long Main = IsApplicationWindow() ? WS_EX_APPWINDOW : 0;
  switch (Kind())
  {
  case TWindow::kNormal:
    return WS_EX_APPWINDOW;
  case TWindow::kUtility:
  case TWindow::kModalDialog:
  case TWindow::kDialog:
  case TWindow::kPopup:
  case TWindow::kToolTip:
    return WS_EX_TOOLWINDOW | Main;
  default:
    return Main;
  }
}

void TWindowImpl::UpdateStyle(bool KeepMinMaxState)
{
  if (!mHandle)
  {
    return;
  }
  const HWND Window = gHwnd(mHandle);
  DWORD Kept = WS_VISIBLE | WS_DISABLED;
  if (KeepMinMaxState)
  {
    Kept |= WS_MINIMIZE | WS_MAXIMIZE;
  }
  const DWORD Current = (DWORD)GetWindowLongW(Window, GWL_STYLE);
  SetWindowLongW(Window, GWL_STYLE, (LONG)((Current & Kept) | Style()));
  if (GetMenu(Window))
  {
    DrawMenuBar(Window);
  }
}

TRectT<int> TWindowImpl::FrameInsets() const
{
  RECT Rect = { 0, 0, 0, 0 };
  DWORD WindowStyle = (DWORD)Style();
  DWORD ExtendedStyle = (DWORD)ExStyle();
  BOOL HasMenu = FALSE;
  if (mHandle)
  {
    WindowStyle = (DWORD)GetWindowLongW(gHwnd(mHandle), GWL_STYLE);
    ExtendedStyle = (DWORD)GetWindowLongW(gHwnd(mHandle), GWL_EXSTYLE);
    HasMenu = GetMenu(gHwnd(mHandle)) != nullptr && !(WindowStyle & WS_CHILD);
  }
  AdjustWindowRectEx(&Rect, WindowStyle, HasMenu, ExtendedStyle);
  // Left and top as the (negative) offsets, right and bottom as sizes.
  return TRectT<int>(Rect.left, Rect.top, Rect.right, Rect.bottom);
}

// -------------------------------------------------------------------------------------------------

void TWindowImpl::SetResizable(bool Resizable)
{
  mIsResizable = Resizable;
  UpdateStyle(true);
}

void TWindowImpl::SetDecorated(bool Decorated)
{
  mIsDecorated = Decorated;
  UpdateStyle(true);
}

void TWindowImpl::SetCloseButtonEnabled(bool Enabled)
{
  mCloseButtonEnabled = Enabled;
  if (mHandle)
  {
    if (HMENU Menu = GetSystemMenu(gHwnd(mHandle), FALSE))
    {
      EnableMenuItem(Menu, SC_CLOSE, MF_BYCOMMAND | (Enabled ? MF_ENABLED : MF_GRAYED));
    }
  }
}

void TWindowImpl::SetOpacity(float Opacity)
{
  SetLayeredAlpha(Opacity);
}

void TWindowImpl::SetLayeredAlpha(float Alpha)
{
  if (Alpha == mLayeredAlpha)
  {
    return;
  }
  mLayeredAlpha = Alpha;
  if (!mHandle || !gIsWindowsVistaOrLater() || !gVisualEffectsOn())
  {
    return;
  }
  if (!sLayeredLookupDone)
  {
    sLayeredLookupDone = true;
    if (HMODULE User32 = GetModuleHandleW(L"user32.dll"))
    {
      spSetLayeredWindowAttributes = reinterpret_cast<TSetLayeredWindowAttributes>(
        reinterpret_cast<void*>(GetProcAddress(User32, "SetLayeredWindowAttributes")));
    }
  }
  if (!spSetLayeredWindowAttributes)
  {
    return;
  }
  const HWND Window = gHwnd(mHandle);
  const LONG Extended = GetWindowLongW(Window, GWL_EXSTYLE);
  bool Layered = (Extended & WS_EX_LAYERED) != 0;
  if (!Layered)
  {
    SetLastError(0);
    const LONG Previous = SetWindowLongW(Window, GWL_EXSTYLE, Extended | WS_EX_LAYERED);
    Layered = !(Previous == 0 && GetLastError() != 0);
  }
  if (Layered)
  {
    spSetLayeredWindowAttributes(Window, 0, (BYTE)(int)(Alpha * 255.0f), LWA_ALPHA);
  }
}

void TWindowImpl::SetTitle(const TString& Title)
{
  if (Title != mTitle.Value())
  {
    mTitle.SetValue(Title);
    UpdateNativeTitle();
  }
}

void TWindowImpl::UpdateNativeTitle()
{
  if (!mHandle)
  {
    return;
  }
  const TString Path = mFilePath.Value();
  TString Text;
  if (!Path.IsEmpty())
  {
    int Start = 0;
    for (int Index = 0; Index < Path.Size(); ++Index)
    {
      if (Path.Chars()[Index] == u'\\' || Path.Chars()[Index] == u'/')
      {
        Start = Index + 1;
      }
    }
    Text = Path.SubString(Start);
  }
  if (!Path.IsEmpty() && !mTitle.Value().IsEmpty())
  {
    Text += TString(" - ");
  }
  Text += mTitle.Value();
  SetWindowTextW(gHwnd(mHandle), reinterpret_cast<const wchar_t*>(Text.Chars()));
}

void TWindowImpl::UpdateTextInputState()
{
  if (!mHandle || !mKeyboardFocusHandle)
  {
    return;
  }
  const HWND Window = gHwnd(mHandle);
  const bool WantsText = !mpWindow->ShouldOverrideSystemShortcuts();
  HIMC Context = ImmGetContext(Window);
  if (WantsText && !Context && mSavedImeContext)
  {
    ImmAssociateContext(Window, static_cast<HIMC>(mSavedImeContext));
    mSavedImeContext = nullptr;
  }
  else if (!WantsText && Context)
  {
    mSavedImeContext = ImmAssociateContext(Window, nullptr);
  }
  if (IsKeyboardClientEnabled() != WantsText)
  {
    mKeyboardClientEnabled = WantsText;
    if (TWinKeyboardHandler* pHandler = gKeyboardHandler())
    {
      pHandler->SetClientEnabled(gKeyboardClient(*this), WantsText);
    }
    if (!WantsText)
    {
      mIsComposing = false;
      if (Context)
      {
        ImmNotifyIME(Context, NI_COMPOSITIONSTR, CPS_CANCEL, 0);
      }
    }
  }
  if (Context)
  {
    ImmReleaseContext(Window, Context);
  }
}

void TWindowImpl::DetachInputContext()
{
  const HWND Window = gHwnd(mHandle);
  if (HIMC Context = ImmGetContext(Window))
  {
    ImmNotifyIME(Context, NI_COMPOSITIONSTR, CPS_CANCEL, 0);
    ImmReleaseContext(Window, Context);
    ImmAssociateContext(Window, nullptr);
  }
  mIsComposing = false;
}

bool TWindowImpl::IsKeyboardClientEnabled() const
{
  if (!mKeyboardFocusHandle)
  {
    return false;
  }
  if (TWinKeyboardHandler* pHandler = gKeyboardHandler())
  {
    return pHandler->ClientIsEnabled(gKeyboardClient(*this));
  }
  return mKeyboardClientEnabled;
}

void TWindowImpl::UnregisterKeyboardClient()
{
  if (mKeyboardFocusHandle)
  {
    if (TWinKeyboardHandler* pHandler = gKeyboardHandler())
    {
      pHandler->UnregisterClient(gKeyboardClient(*this));
    }
  }
  mKeyboardClientEnabled = false;
}

void TWindowImpl::SetKeyboardFocusHandle(TNativeWindowHandle Handle)
{
  if (Handle == mKeyboardFocusHandle)
  {
    return;
  }
  UnregisterKeyboardClient();
  mKeyboardFocusHandle = Handle;
  mKeyboardClientEnabled = false;
  if (TWinKeyboardHandler* pHandler = gKeyboardHandler())
  {
    if (mKeyboardFocusHandle)
    {
      pHandler->RegisterClient(gKeyboardClient(*this));
    }
  }
  UpdateStyle(true);
  UpdateTextInputState();
}

// -------------------------------------------------------------------------------------------------

bool TWindowImpl::IsVisible() const
{
  if (!mHandle)
  {
    return false;
  }
  return (mIsShown && mVisibilityNotified && !IsIconic(gHwnd(mHandle))) || mForceVisible;
}

bool TWindowImpl::IsActive() const
{
  if (!mHandle)
  {
    return false;
  }
  const HWND Focus = GetFocus();
  const HWND Window = gHwnd(mHandle);
  if (GetWindowLongW(Window, GWL_STYLE) & WS_CHILD)
  {
    if (Focus == Window || (mKeyboardFocusHandle && Focus == gHwnd(mKeyboardFocusHandle)))
    {
      return true;
    }
    TWindow* pRoot = mpWindow->RootWindow();
    return pRoot && pRoot->Impl() && Focus == gHwnd(pRoot->Impl()->Handle());
  }
  if (SIsHostPlugWindow(mHandle))
  {
    return true;
  }
  return Focus == Window;
}

bool TWindowImpl::IsMinimized() const
{
  return mHandle && IsIconic(gHwnd(mHandle));
}

void TWindowImpl::Maximize()
{
  if (mHandle)
  {
    ShowWindow(gHwnd(mHandle), SW_SHOWMAXIMIZED);
  }
}

void TWindowImpl::Minimize()
{
  if (!mHandle)
  {
    return;
  }
  if (IsApplicationWindow())
  {
    ShowWindow(gHwnd(mHandle), SW_SHOWMINIMIZED);
  }
  else
  {
    Hide();
  }
}

void TWindowImpl::Restore()
{
  if (mHandle)
  {
    ShowWindow(gHwnd(mHandle), SW_RESTORE);
  }
}

// -------------------------------------------------------------------------------------------------

TPointT<int> TWindowImpl::WindowPos() const
{
  if (!IsVisible())
  {
    return mClientPosition;
  }
  POINT Origin = { 0, 0 };
  ClientToScreen(gHwnd(mHandle), &Origin);
  return TPointT<int>(Origin.x, Origin.y);
}

TPointT<int> TWindowImpl::ClientSize() const
{
  if (!IsVisible())
  {
    return mClientSize;
  }
  const TPointT<int> Pixels = RequiredBackBufferSize();
  if (Pixels == ToPixels(mClientSize))
  {
    return mClientSize;
  }
  return ToViewUnits(Pixels);
}

TPointT<int> TWindowImpl::RequiredBackBufferSize() const
{
  if (!mHandle)
  {
    return TPointT<int>(0, 0);
  }
  RECT Rect = { 0, 0, 0, 0 };
  GetClientRect(gHwnd(mHandle), &Rect);
  return TPointT<int>(Rect.right - Rect.left, Rect.bottom - Rect.top);
}

TPointT<int> TWindowImpl::Position() const
{
  if (mHandle && IsVisible())
  {
    RECT Rect = { 0, 0, 0, 0 };
    GetWindowRect(gHwnd(mHandle), &Rect);
    return TPointT<int>(Rect.left, Rect.top);
  }
  const TRectT<int> Insets = FrameInsets();
  return TPointT<int>(mClientPosition.X() + Insets.Left(), mClientPosition.Y() + Insets.Top());
}

TPointT<int> TWindowImpl::Size() const
{
  const TPointT<int> Client = ClientSize();
  const TRectT<int> Insets = FrameInsets();
  return TPointT<int>(Client.X() - Insets.Left() + Insets.Width(),
    Client.Y() - Insets.Top() + Insets.Height());
}

unsigned int TWindowImpl::PlacementFlags() const
{
  if (!IsVisible())
  {
    return SWP_HIDEWINDOW | SWP_NOACTIVATE | SWP_NOZORDER;
  }
  unsigned int Flags = SWP_NOACTIVATE;
  if (mIsEmbedded || mIsShown)
  {
    Flags |= SWP_NOZORDER;
  }
  return Flags;
}

void TWindowImpl::SetClientPosAndSize(const TPointT<int>& Position, const TPointT<int>& Size)
{
  mClientPosition = Position;
  mClientSize = Size;
  if (!mHandle)
  {
    return;
  }
  const HWND Window = gHwnd(mHandle);
  const TPointT<int> Pixels = ToPixels(Size);
  const TRectT<int> Insets = FrameInsets();
  const unsigned int Flags = PlacementFlags();
  SetWindowPos(Window, (Flags & SWP_NOZORDER) ? nullptr : GetParent(Window),
    Position.X() + Insets.Left(), Position.Y() + Insets.Top(),
    Pixels.X() - Insets.Left() + Insets.Width(), Pixels.Y() - Insets.Top() + Insets.Height(),
    Flags);
}

void TWindowImpl::SetClientSize(const TPointT<int>& Size)
{
  mClientSize = Size;
  if (!mHandle)
  {
    return;
  }
  const HWND Window = gHwnd(mHandle);
  const TPointT<int> Pixels = ToPixels(Size);
  const TRectT<int> Insets = FrameInsets();
  const unsigned int Flags = PlacementFlags() | SWP_NOMOVE;
  SetWindowPos(Window, (Flags & SWP_NOZORDER) ? nullptr : GetParent(Window), 0, 0,
    Pixels.X() - Insets.Left() + Insets.Width(), Pixels.Y() - Insets.Top() + Insets.Height(),
    Flags);
}

void TWindowImpl::SetClientPos(const TPointT<int>& Position)
{
  mClientPosition = Position;
  if (!mHandle)
  {
    return;
  }
  const HWND Window = gHwnd(mHandle);
  const TRectT<int> Insets = FrameInsets();
  const unsigned int Flags = PlacementFlags() | SWP_NOSIZE;
  SetWindowPos(Window, (Flags & SWP_NOZORDER) ? nullptr : GetParent(Window),
    Position.X() + Insets.Left(), Position.Y() + Insets.Top(), 0, 0, Flags);
}

void TWindowImpl::CenterOnScreen()
{
  if (!mHandle)
  {
    return;
  }
  TRectT<int> Area;
  TWindow* pParent = mpWindow->ParentWindow();
  const TGraphPortPrefs* pPrefs = TSingleton<TGraphPortPrefs>::SInstance();
  if (pParent && pParent->IsOpen())
  {
    Area = TGraphPort::SWorkAreaAt(pParent->ClientPosition());
  }
  else if (pPrefs && (pPrefs->mFullScreenMonitorMatchPos.Value().X() != 0 ||
             pPrefs->mFullScreenMonitorMatchPos.Value().Y() != 0))
  {
    Area = TGraphPort::SWorkAreaAt(pPrefs->mFullScreenMonitorMatchPos.Value());
  }
  else
  {
    MONITORINFO Info;
    ZeroMemory(&Info, sizeof(Info));
    Info.cbSize = sizeof(Info);
    GetMonitorInfoW(MonitorFromWindow(nullptr, MONITOR_DEFAULTTONEAREST), &Info);
    Area = TRectT<int>(Info.rcWork.left, Info.rcWork.top, Info.rcWork.right - Info.rcWork.left,
      Info.rcWork.bottom - Info.rcWork.top);
  }

  const TPointT<int> OuterSize = ToPixels(Size());
  int X = Area.Left();
  int Y = Area.Top();
  const int OffsetX = (Area.Width() - OuterSize.X()) / 2;
  const int OffsetY = (Area.Height() * 3 / 4 - OuterSize.Y() * 3 / 4) / 2;
  if (OffsetX > 0)
  {
    X += OffsetX;
  }
  if (OffsetY > 0)
  {
    Y += OffsetY;
  }

  unsigned int Flags = SWP_NOSIZE | SWP_NOACTIVATE;
  if (!IsVisible())
  {
    Flags |= SWP_NOZORDER | SWP_HIDEWINDOW;
  }
  else if (mIsEmbedded || mIsShown)
  {
    Flags |= SWP_NOZORDER;
  }
  SetWindowPos(gHwnd(mHandle), nullptr, X, Y, 0, 0, Flags);
  const TRectT<int> Insets = FrameInsets();
  mClientPosition = TPointT<int>(X - Insets.Left(), Y - Insets.Top());
}

void TWindowImpl::CenterOnParent()
{
  TWindow* pParent = mpWindow->ParentWindow();
  if (!pParent || !pParent->IsOpen() || !pParent->IsVisible())
  {
    CenterOnScreen();
    return;
  }
  const TPointT<int> Own = ToPixels(ClientSize());
  const TFraction ParentScale = pParent->ScaleFactor();
  const TPointT<int> ParentSize(gScaled(pParent->ClientSize().X(), ParentScale),
    gScaled(pParent->ClientSize().Y(), ParentScale));
  const TPointT<int> ParentOrigin = pParent->ClientPosition();
  int X = ParentOrigin.X();
  int Y = ParentOrigin.Y();
  if (ParentSize.X() > Own.X())
  {
    X += (ParentSize.X() - Own.X()) / 2;
  }
  if (ParentSize.Y() > Own.Y())
  {
    Y += (ParentSize.Y() - Own.Y()) / 2;
  }
  SetClientPos(TPointT<int>(X, Y));

  // The whole desktop's work area: a parent on a second monitor keeps its
  // dialogs there.
  const TRectT<int> Work = gDesktopWorkArea();
  const TPointT<int> Outer = Position();
  if (Outer.X() + Own.X() / 2 > Work.Right() || Outer.Y() + Own.Y() / 2 > Work.Bottom())
  {
    CenterOnScreen();
  }
}

void TWindowImpl::EnterFullscreen(const TRectT<int>& Rect)
{
  if (!mHandle)
  {
    return;
  }
  mIsFullscreen = true;
  UpdateStyle(false);
  unsigned int Flags = SWP_NOACTIVATE;
  if (!IsVisible())
  {
    Flags |= SWP_HIDEWINDOW | SWP_NOZORDER;
  }
  SetWindowPos(gHwnd(mHandle), nullptr, Rect.Left(), Rect.Top(), Rect.Width(), Rect.Height(),
    Flags);
  mClientPosition = TPointT<int>(Rect.Left(), Rect.Top());
  mClientSize = ToViewUnits(TPointT<int>(Rect.Width(), Rect.Height()));
}

void TWindowImpl::LeaveFullscreen(const TPointT<int>& ClientSize)
{
  mIsFullscreen = false;
  UpdateStyle(false);
  SetClientSize(ClientSize);
}

// -------------------------------------------------------------------------------------------------

void TWindowImpl::NotifyVisible(bool Visible)
{
  if (mVisibilityNotified == Visible)
  {
    return;
  }
  mVisibilityNotified = Visible;
  mpWindow->OnVisibilityChanged();
  mVisibilityChanged.NotifyObservers(TObservable::kChanged);
}

void TWindowImpl::NotifyFocusGained()
{
  if (mHasKeyboardFocus)
  {
    return;
  }
  mHasKeyboardFocus = true;
  mpWindow->OnFocusGained();
  mKeyboardFocusChanged.NotifyObservers(TObservable::kChanged);
}

void TWindowImpl::NotifyFocusLost(TWindow* pNewFocusWindow)
{
  if (!mHasKeyboardFocus)
  {
    return;
  }
  mHasKeyboardFocus = false;
  mpWindow->OnFocusLost(pNewFocusWindow);
  mKeyboardFocusChanged.NotifyObservers(TObservable::kChanged);
}

void TWindowImpl::UpdateSurfaceForcedVisible()
{
  const bool WasForced = mForceVisible;
  mForceVisible = true;
  try
  {
    mpWindow->UpdateSurface();
  }
  catch (...)
  {
    mForceVisible = WasForced;
    throw;
  }
  mForceVisible = WasForced;
}

void TWindowImpl::Show(bool Maximized, bool Activate)
{
  if (!mHandle)
  {
    return;
  }
  const HWND Window = gHwnd(mHandle);
  const bool WasShown = mIsShown;
  mIsShown = true;
  if (Maximized)
  {
    ShowWindow(Window, SW_SHOWMAXIMIZED);
    BringWindowToTop(Window);
  }
  else
  {
    const int Command = Activate ? SW_SHOWNORMAL : SW_SHOWNOACTIVATE;
    if (WasShown)
    {
      ShowWindow(Window, Command);
      BringWindowToTop(Window);
    }
    else
    {
      UpdateSurfaceForcedVisible();
      const int Type = Kind();
      bool Animated = false;
      if (gVisualEffectsOn() && !mIsDecorated && (Type == TWindow::kUtility ||
            Type == TWindow::kModalDialog || Type == TWindow::kDialog))
      {
        Animated = AnimateWindow(Window, 150, AW_BLEND | (Activate ? AW_ACTIVATE : 0)) != 0;
      }
      if (!Animated && mHandle)
      {
        ShowWindow(Window, Command);
      }
    }
  }
  if (!mHandle)
  {
    return;
  }
  NotifyVisible(true);
  if (Activate && mpWindow->CanBeActivated() && mKeyboardFocusHandle)
  {
    SetFocus(gHwnd(mKeyboardFocusHandle));
    if (IsActive())
    {
      NotifyFocusGained();
    }
  }
  UpdateTextInputState();
}

void TWindowImpl::Hide()
{
  if (!mHandle)
  {
    return;
  }
  const TPtr<TWindow> pHold(mpWindow);
  if (mHidesOnClose)
  {
    mClosed.NotifyObservers(TObservable::kChanged);
    mpWindow->OnClose();
  }
  ShowWindow(gHwnd(mHandle), SW_HIDE);
  if (mHasKeyboardFocus && !IsActive())
  {
    NotifyFocusLost(nullptr);
  }
  NotifyVisible(false);
  mIsShown = false;
}

void TWindowImpl::Close()
{
  if (!mHandle)
  {
    return;
  }
  const TPtr<TWindow> pHold(mpWindow);
  // Child windows go first, as their owner's destruction would take their
  // native windows without telling the toolkit.
  while (!mpWindow->mChildWindows.IsEmpty())
  {
    const TPtr<TWindow> pChild = mpWindow->mChildWindows.Last();
    pChild->Close();
    mpWindow->mChildWindows.FindAndDeleteLast(pChild);
  }
  if (!mHandle)
  {
    return;
  }
  DetachInputContext();
  UnregisterKeyboardClient();
  mKeyboardFocusHandle = 0;
  // WM_DESTROY does the rest.
  DestroyWindow(gHwnd(mHandle));
  if (mHandle)
  {
    // A window of another thread or one that refused: forget it anyway.
    gHandleToWindowImpl.erase(mHandle);
    mHandle = 0;
  }
  mIsRunningModal = false;
}

bool TWindowImpl::Reparent(TNativeWindowHandle HostWindow, bool ForceInputFocus)
{
  (void)ForceInputFocus;
  if (!mHandle || !IsWindow(gHwnd(HostWindow)))
  {
    return false;
  }
  const TPointT<int> Size = mClientSize;
  mIsEmbedded = true;
  SetParent(gHwnd(mHandle), gHwnd(HostWindow));
  UpdateStyle(true);
  SetClientPosAndSize(TPointT<int>(0, 0), Size);
  return true;
}

// -------------------------------------------------------------------------------------------------

void TWindowImpl::RunModal()
{
  if (!mHandle)
  {
    return;
  }
  const TPtr<TWindow> pHold(mpWindow);
  const bool WasRunningModal = mIsRunningModal;
  mIsRunningModal = true;
  const HWND Window = gHwnd(mHandle);
  const UINT_PTR Timer = SetTimer(Window, kModalLoopTimerId, gModalLoopTimerInterval(), nullptr);

  HWND DisabledOwner = nullptr;
  const HWND Owner = GetWindow(Window, GW_OWNER);
  if (Owner && !SFromHandle(gHandle(Owner)))
  {
    EnableWindow(Owner, FALSE);
    DisabledOwner = Owner;
  }

  const auto Finish = [&]() {
    if (Timer && mHandle && IsWindow(Window))
    {
      KillTimer(Window, kModalLoopTimerId);
    }
    if (DisabledOwner)
    {
      EnableWindow(DisabledOwner, TRUE);
    }
    mIsRunningModal = WasRunningModal;
  };

  try
  {
    while (mVisibilityNotified && mHandle)
    {
      if (TWindow::SModalLoopsMustEnd())
      {
        mpWindow->Close();
        break;
      }
      MSG Message;
      const BOOL Got = GetMessageW(&Message, nullptr, 0, 0);
      if (Got == 0)
      {
        // The host's loop must still see the quit request.
        PostQuitMessage((int)Message.wParam);
        break;
      }
      if (Got == -1)
      {
        break;
      }
      if (Message.message == WM_TIMER && Message.hwnd == Window &&
          Message.wParam == kModalLoopTimerId)
      {
        try
        {
          if (TApplicationEventQueue* pQueue = TSingleton<TApplicationEventQueue>::SInstance())
          {
            const TPtr<TApplicationEvent> pBegin(new TBeginOfNewFrameEvent());
            pQueue->SendEvent(pBegin.Object());
            pQueue->DispatchQueuedEvents();
            mpWindow->Paint();
            const TPtr<TApplicationEvent> pEnd(new TEndOfFrameEvent());
            pQueue->SendEvent(pEnd.Object());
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
      }
      TranslateMessage(&Message);
      DispatchMessageW(&Message);
    }
  }
  catch (...)
  {
    Finish();
    throw;
  }
  Finish();
}

// -------------------------------------------------------------------------------------------------

TWindow* TWindow::SWindowUnderMouse()
{
  const HWND Capture = GetCapture();
  if (Capture && !TWindowImpl::SFromHandle(gHandle(Capture)))
  {
    return nullptr;
  }
  POINT Point = { 0, 0 };
  if (TCursor* pCursor = TSingleton<TCursor>::SInstance())
  {
    const TPointT<int> Position = pCursor->MousePosition();
    Point.x = Position.X();
    Point.y = Position.Y();
  }
  else
  {
    GetCursorPos(&Point);
  }
  HWND Window = WindowFromPoint(Point);
  while (Window)
  {
    POINT Local = Point;
    ::ScreenToClient(Window, &Local);
    const HWND Child = ChildWindowFromPoint(Window, Local);
    if (!Child || Child == Window)
    {
      break;
    }
    Window = Child;
  }
  TWindowImpl* pImpl = Window ? TWindowImpl::SFromHandle(gHandle(Window)) : nullptr;
  return (pImpl && pImpl->IsOpen()) ? pImpl->OwnerWindow() : nullptr;
}

TWindow* TWindow::SApplicationWindow()
{
  const TNativeWindowHandle Handle = gHandle(static_cast<HWND>(TSystem::ApplicationHandle()));
  TWindow* pWindow = TWindowImpl::SWindowFromHandle(Handle);
  return pWindow && pWindow->IsOpen() ? pWindow : nullptr;
}

bool TWindow::IsShownOnScreen() const
{
  if (!mpImpl || !mpImpl->IsOpen())
  {
    return false;
  }
  return IsWindowVisible(gHwnd(mpImpl->Handle())) != 0;
}

bool TWindow::IsModifierPressed(int Modifiers) const
{
  return mpImpl && gWinIsModifierPressed(Modifiers);
}

void TWindow::UpdateTextInputState()
{
  if (mpImpl)
  {
    mpImpl->UpdateTextInputState();
  }
}
