#include "Platform/Windows/Source/Application/WindowGlueWindows.h"

#include "Framework/Application/Source/Window.h"
#include "Framework/CoreTypes/Source/Log.h"
#include "Framework/CoreTypes/Source/String.h"
#include "Platform/Windows/Source/Application/WindowImplWindows.h"
#include "Platform/Windows/Source/CoreTypes/SystemWindows.h"

#include <algorithm>
#include <map>
#include <vector>

namespace {

const char* const kLogCategory = "GraphPort";

// A subclassed frame's procedure before ours. The record outlives its glue
// when another procedure was installed over ours: the frame still calls ours
// through that one, and ours must go on to the host's.
struct TFrameRecord
{
  WNDPROC mpPrevious;
  TWeakPtr<TWindowGlueImpl> mpGlue;
};

// Process-wide, host GUI thread only.
std::map<HWND, TFrameRecord> sFrames;
std::vector<TWindowGlueImpl*> sHookedGlues;
HHOOK sKeyboardHook = nullptr;

void gLog(const char* pText)
{
  if (TLog* pLog = TLog::SLog())
  {
    pLog->AddLineNoVarArgs(kLogCategory, pText);
  }
}

TString gClassName(HWND Window, int Length)
{
  std::vector<wchar_t> Name((size_t)Length + 1, L'\0');
  GetClassNameW(Window, Name.data(), Length);
  return TString(reinterpret_cast<const char16_t*>(Name.data()));
}

TString gWindowText(HWND Window)
{
  wchar_t Text[1024] = {};
  GetWindowTextW(Window, Text, 1024);
  return TString(reinterpret_cast<const char16_t*>(Text));
}

bool gEqualsIgnoreCase(const TString& Text, const char* pOther)
{
  return TString(Text).ToLower() == TString(pOther).ToLower();
}

WNDPROC gWindowProcOf(HWND Window)
{
  return reinterpret_cast<WNDPROC>(GetWindowLongW(Window, GWL_WNDPROC));
}

// The first toolkit window of the process that is open and active, each
// asked in its own context.
TWindow* gActiveToolkitWindow()
{
  for (const auto& Entry : gHandleToWindowImpl)
  {
    TWindowImpl* pImpl = Entry.second;
    if (!pImpl)
    {
      continue;
    }
    const TGlobalStorage::TContextSwitch Switch(pImpl->GlobalContextId());
    if (pImpl->IsOpen() && pImpl->IsActive())
    {
      return pImpl->OwnerWindow();
    }
  }
  return nullptr;
}

} // namespace

// =================================================================================================

TPtr<TWindowGlueImpl> gCreateWindowGlueImpl(TWindow* pWindow, unsigned long HostWindow,
  int Reserved, bool TakesKeyboardFocus, unsigned int Flags)
{
  return TPtr<TWindowGlueImpl>(new TWindowGlueImpl(pWindow,
    reinterpret_cast<HWND>((uintptr_t)HostWindow), Reserved, TakesKeyboardFocus,
    (Flags & TWindowGlue::kHookKeyboard) != 0));
}

void gSetWindowGlueKeyboardFocusMode(TWindowGlueImpl& Impl, bool TakesKeyboardFocus)
{
  Impl.ChangeKeyboardFocusMode(TakesKeyboardFocus);
}

// The host sized its window as asked: the editor window follows by itself.
void gSetWindowGlueEditorSize(TWindowGlueImpl&, const TPointT<int>&)
{
}

// The host refused: its frames are grown around the editor.
void gForceWindowGlueEditorPositionAndSize(TWindowGlueImpl& Impl,
  const TPointT<int>& CurrentSize, const TPointT<int>& RequestedSize)
{
  Impl.SetEditorSize(CurrentSize, RequestedSize);
}

bool gIsWindowGlueAttached(const TWindowGlueImpl& Impl)
{
  return Impl.IsAttached();
}

// A handle that is no window now is no window later: nothing waits.
bool gIsWindowGlueWaitingForHostWindow(const TWindowGlueImpl&)
{
  return false;
}

bool gAttachWindowGlueToLateHostWindow(TWindowGlueImpl& Impl)
{
  return Impl.IsAttached();
}

// =================================================================================================

TWindowGlueImpl::TWindowGlueImpl(TWindow* pWindow, HWND HostWindow, int Reserved,
  bool KeyboardFocusMode, bool HookKeyboard)
  : mReserved(Reserved),
    mHostWindow(HostWindow),
    mPreviousWindowProc(nullptr),
    mSubclassedWindow(HostWindow),
    mHookKeyboard(HookKeyboard),
    mKeyboardFocusMode(KeyboardFocusMode),
    mpWindow(pWindow),
    mIsAttached(false)
{
  if (!IsWindow(mHostWindow))
  {
    // Nothing of the host's to subclass, hook or embed into; shown on its
    // own the editor would open as a stray window.
    if (TLog* pLog = TLog::SLog())
    {
      pLog->AddLine(kLogCategory, "Failed to embed the editor into the host window 0x%lx",
        (unsigned long)reinterpret_cast<uintptr_t>(mHostWindow));
    }
    mSubclassedWindow = nullptr;
    return;
  }

  // The frame: up the chain of child windows to the first top-level one,
  // stopping early at a host's plug-in form or MDI client.
  if (GetWindowLongW(mHostWindow, GWL_STYLE) & WS_CHILD)
  {
    for (;;)
    {
      const TString ClassName = gClassName(mSubclassedWindow, 1024);
      if (gEqualsIgnoreCase(ClassName, "TPluginForm") ||
          gEqualsIgnoreCase(ClassName, "MDIClient"))
      {
        break;
      }
      const HWND Parent = GetParent(mSubclassedWindow);
      if (!Parent)
      {
        break;
      }
      mSubclassedWindow = Parent;
      if (!(GetWindowLongW(mSubclassedWindow, GWL_STYLE) & WS_CHILD))
      {
        break;
      }
    }
  }

  if (TLog* pLog = TLog::SLog())
  {
    pLog->AddLine(kLogCategory, "Attaching to window '%s' (class '%s')...",
      gWindowText(mSubclassedWindow).CString(TString::kUtf8),
      gClassName(mSubclassedWindow, 1024).CString(TString::kUtf8));
  }

  const auto Record = sFrames.find(mSubclassedWindow);
  if (Record != sFrames.end() && !Record->second.mpGlue.Object())
  {
    // An earlier glue's procedure is still in the frame's chain (another
    // one was installed over it): this glue takes the record over.
    Record->second.mpGlue = this;
    mPreviousWindowProc = Record->second.mpPrevious;
  }
  else if (Record != sFrames.end() || gWindowProcOf(mSubclassedWindow) == &SGlueHostWindowProc)
  {
    gLog("FAILED to install a window subproc. Proc already installed?");
  }
  else if (mSubclassedWindow)
  {
    mPreviousWindowProc = gWindowProcOf(mSubclassedWindow);
    SetWindowLongW(mSubclassedWindow, GWL_WNDPROC,
      (LONG)reinterpret_cast<LONG_PTR>(&SGlueHostWindowProc));
    TFrameRecord& rRecord = sFrames[mSubclassedWindow];
    rRecord.mpPrevious = mPreviousWindowProc;
    rRecord.mpGlue = this;
  }

  if (mHookKeyboard)
  {
    if (!sKeyboardHook)
    {
      sKeyboardHook = SetWindowsHookExW(WH_GETMESSAGE, &SGlueKeyboardHookProc, gModuleHandle(),
        GetCurrentThreadId());
      if (!sKeyboardHook)
      {
        gLog("FAILED to install keyboard message hook. Maybe got blocked by an anti-malware "
          "tool?");
      }
    }
    if (sKeyboardHook)
    {
      sHookedGlues.push_back(this);
    }
  }

  if (pWindow && pWindow->Impl())
  {
    mIsAttached = pWindow->Impl()->Reparent(
      (TNativeWindowHandle)reinterpret_cast<uintptr_t>(mHostWindow), false);
    SetKeyboardFocusMode(false);
    pWindow->Show(false, mKeyboardFocusMode);
  }
}

TWindowGlueImpl::~TWindowGlueImpl()
{
  for (auto Record = sFrames.begin(); Record != sFrames.end();)
  {
    if (Record->second.mpGlue.Object() != this)
    {
      ++Record;
      continue;
    }
    if (gWindowProcOf(Record->first) == &SGlueHostWindowProc)
    {
      SetWindowLongW(Record->first, GWL_WNDPROC,
        (LONG)reinterpret_cast<LONG_PTR>(Record->second.mpPrevious));
      Record = sFrames.erase(Record);
    }
    else
    {
      // Another procedure sits over ours and still calls it: the record
      // stays so that ours hands on to the host's. Ours must then outlive
      // any FreeLibrary of the host's, or the frame would call into an
      // unmapped library: this is the one place the library pins itself.
      HMODULE Pinned = nullptr;
      GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_PIN,
        reinterpret_cast<LPCWSTR>(&SGlueHostWindowProc), &Pinned);
      Record->second.mpGlue = nullptr;
      ++Record;
    }
  }

  const auto Hooked = std::find(sHookedGlues.begin(), sHookedGlues.end(), this);
  if (Hooked != sHookedGlues.end())
  {
    sHookedGlues.erase(Hooked);
  }
  if (sHookedGlues.empty() && sKeyboardHook)
  {
    UnhookWindowsHookEx(sKeyboardHook);
    sKeyboardHook = nullptr;
    sHookedGlues.shrink_to_fit();
  }
}

HWND TWindowGlueImpl::EditorHandle() const
{
  TWindow* pWindow = mpWindow.Object();
  return pWindow ? reinterpret_cast<HWND>((uintptr_t)pWindow->PlatformWindowHandle()) : nullptr;
}

void TWindowGlueImpl::ChangeKeyboardFocusMode(bool KeyboardFocusMode)
{
  if (KeyboardFocusMode == mKeyboardFocusMode)
  {
    return;
  }
  mKeyboardFocusMode = KeyboardFocusMode;
  SetKeyboardFocusMode(true);
}

void TWindowGlueImpl::SetKeyboardFocusMode(bool Activate)
{
  TWindow* pWindow = mpWindow.Object();
  if (!pWindow || !pWindow->Impl())
  {
    return;
  }
  const HWND Focus = mKeyboardFocusMode ? EditorHandle() : mHostWindow;
  pWindow->Impl()->SetKeyboardFocusHandle(
    (TNativeWindowHandle)reinterpret_cast<uintptr_t>(Focus));
  if (Activate)
  {
    SetActiveWindow(Focus);
    SetFocus(Focus);
  }
}

void TWindowGlueImpl::SetEditorSize(const TPointT<int>& FirstSize,
  const TPointT<int>& SecondSize)
{
  const UINT kFlags = SWP_NOOWNERZORDER | SWP_NOACTIVATE | SWP_NOZORDER | SWP_NOMOVE;
  HWND Current = EditorHandle();
  if (!Current)
  {
    return;
  }
  SetWindowPos(Current, nullptr, 0, 0, FirstSize.X(), FirstSize.Y(), kFlags);

  int MarginX = 0;
  int MarginY = 0;
  for (HWND Ancestor = GetAncestor(Current, GA_PARENT); Ancestor;
       Ancestor = GetAncestor(Current, GA_PARENT))
  {
    if (gEqualsIgnoreCase(gClassName(Ancestor, 32), "MDIClient"))
    {
      break;
    }
    RECT CurrentRect = {};
    RECT AncestorRect = {};
    GetWindowRect(Current, &CurrentRect);
    GetWindowRect(Ancestor, &AncestorRect);
    SetWindowPos(Current, nullptr, 0, 0, SecondSize.X() + MarginX, SecondSize.Y() + MarginY,
      kFlags);
    MarginX = (AncestorRect.right - AncestorRect.left) - (CurrentRect.right - CurrentRect.left);
    MarginY = (AncestorRect.bottom - AncestorRect.top) - (CurrentRect.bottom - CurrentRect.top);
    Current = Ancestor;
  }
  SetWindowPos(Current, nullptr, 0, 0, SecondSize.X() + MarginX, SecondSize.Y() + MarginY,
    kFlags);
}

// -------------------------------------------------------------------------------------------------

LRESULT CALLBACK TWindowGlueImpl::SGlueHostWindowProc(HWND Window, UINT Message, WPARAM WParam,
  LPARAM LParam)
{
  try
  {
    const auto Record = sFrames.find(Window);
    if (Record == sFrames.end())
    {
      return DefWindowProcW(Window, Message, WParam, LParam);
    }
    const WNDPROC Previous = Record->second.mpPrevious;
    if (Message == WM_NCDESTROY)
    {
      // The handle may come back for another window.
      sFrames.erase(Record);
      return CallWindowProcW(Previous, Window, Message, WParam, LParam);
    }
    TWindowGlueImpl* pGlue = Record->second.mpGlue.Object();
    if (!pGlue)
    {
      return CallWindowProcW(Previous, Window, Message, WParam, LParam);
    }
    // No counted hold here: messages come already while the glue is being
    // made, before its owner holds it.
    const TGlobalStorage::TContextSwitch Switch(pGlue->GlobalContextId());
    return pGlue->HandleHostMessage(Window, Previous, Message, WParam, LParam);
  }
  catch (...)
  {
    return DefWindowProcW(Window, Message, WParam, LParam);
  }
}

LRESULT TWindowGlueImpl::HandleHostMessage(HWND Window, WNDPROC Previous, UINT Message,
  WPARAM WParam, LPARAM LParam)
{
  if (Message == WM_ACTIVATEAPP)
  {
    // A child window never gets it itself.
    if (const HWND Editor = EditorHandle())
    {
      CallWindowProcW(reinterpret_cast<WNDPROC>(&TWindowImpl::SWindowProc), Editor, Message,
        WParam, LParam);
    }
  }
  else if (mKeyboardFocusMode &&
    (Message == WM_MOUSEACTIVATE || (Message == WM_ACTIVATE && LOWORD(WParam) != 0)))
  {
    POINT Cursor = {};
    GetCursorPos(&Cursor);
    const LRESULT Hit = SendMessageW(Window, WM_NCHITTEST, 0, MAKELPARAM(Cursor.x, Cursor.y));
    if (Hit == HTCAPTION || Hit == HTNOWHERE)
    {
      TWindow* pWindow = mpWindow.Object();
      if (pWindow && pWindow->Impl())
      {
        const HWND Focus = reinterpret_cast<HWND>(
          (uintptr_t)pWindow->Impl()->KeyboardFocusHandle());
        SetActiveWindow(Focus);
        SetFocus(Focus);
      }
      if (Message == WM_MOUSEACTIVATE)
      {
        return MA_NOACTIVATE;
      }
      CallWindowProcW(Previous, Window, Message, WParam, LParam);
      return 1;
    }
  }
  return CallWindowProcW(Previous, Window, Message, WParam, LParam);
}

LRESULT CALLBACK TWindowGlueImpl::SGlueKeyboardHookProc(int Code, WPARAM WParam, LPARAM LParam)
{
  try
  {
    MSG* pMessage = reinterpret_cast<MSG*>(LParam);
    if (Code == HC_ACTION && WParam == PM_REMOVE && pMessage &&
        (pMessage->message == WM_KEYDOWN || pMessage->message == WM_KEYUP ||
         pMessage->message == WM_SYSKEYDOWN || pMessage->message == WM_SYSKEYUP))
    {
      TWindow* pActive = gActiveToolkitWindow();
      if (pActive)
      {
        for (TWindowGlueImpl* pGlue : sHookedGlues)
        {
          if (pGlue->Window() == pActive && !pGlue->KeyboardFocusMode())
          {
            // The embedded editor: the host handles its keys.
            return CallNextHookEx(sKeyboardHook, Code, WParam, LParam);
          }
        }
        // A dialog, menu or edit window of ours: at once, before the host's
        // loop can drop it.
        TranslateMessage(pMessage);
        DispatchMessageW(pMessage);
        *pMessage = MSG();
        pMessage->message = WM_USER;
        return 1;
      }
    }
  }
  catch (...)
  {
  }
  return CallNextHookEx(sKeyboardHook, Code, WParam, LParam);
}

bool TWindowGlueImpl::SIsKeyboardHookInstalled()
{
  return sKeyboardHook != nullptr;
}

bool TWindowGlueImpl::SHasFrameRecord(HWND Frame)
{
  return sFrames.find(Frame) != sFrames.end();
}
