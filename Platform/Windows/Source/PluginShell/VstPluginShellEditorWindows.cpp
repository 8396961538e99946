#include "Platform/Windows/Source/PluginShell/VstPluginShellEditorWindows.h"

#include "Framework/Application/Source/WindowGlue.h"
#include "Framework/CoreTypes/Source/GlobalStorage.h"
#include "Framework/CoreTypes/Source/Log.h"
#include "Framework/CoreTypes/Source/System.h"
#include "Framework/CoreTypes/Source/ThreadCommunicator.h"
#include "Framework/CoreTypes/Source/ThreadManager.h"
#include "Framework/PluginShell/Source/VstEditorPlatform.h"
#include "Framework/PluginShell/Source/VstPluginShell.h"
#include "Framework/PluginShell/Source/VstPluginShellEditor.h"
#include "Framework/Views/Source/ViewWindow.h"
// Its toolkit headers before windows.h's macros.
#include "Platform/Windows/Source/Graphics/GraphPortImplWindows.h"
#include "Platform/Windows/Source/CoreTypes/SystemWindows.h"


#include <map>

namespace {

const char* const kLogCategory = "VST Shell";

// Process-wide, touched on the host's GUI thread only.
HHOOK sMouseWheelHook = nullptr;
int sHookKeyboardEventsWorkaround = -1;
std::map<UINT_PTR, TVstPluginShell*> sIdleTimers;
// While a frame pumps the thread's messages, the timer's own WM_TIMER comes
// through that pump: the frame around it is running already.
int sEventPumpDepth = 0;

TVstIdleTimerCalls sTimerCalls = { nullptr, nullptr };

bool gIsGuiThread()
{
  TThreadManager* pManager = TThreadManager::SThreadManager();
  return pManager && pManager->CurrentThreadIsA(TThreadManager::kGui);
}

void gProcessGuiThreadCommands()
{
  if (TThreadCommunicator* pCommunicator = TThreadCommunicator::SThreadCommunicator())
  {
    pCommunicator->ProcessCommands();
  }
}

LRESULT CALLBACK SMouseWheelHookProc(int Code, WPARAM WParam, LPARAM LParam)
{
  try
  {
    MSG* pMessage = reinterpret_cast<MSG*>(LParam);
    if (Code >= 0 && pMessage &&
        (pMessage->message == WM_MOUSEWHEEL || pMessage->message == WM_MOUSEHWHEEL))
    {
      POINT Point;
      Point.x = (short)LOWORD(pMessage->lParam);
      Point.y = (short)HIWORD(pMessage->lParam);
      const HWND Window = WindowFromPoint(Point);
      if (Window && Window != pMessage->hwnd && GetCapture() == nullptr)
      {
        DWORD Process = 0;
        GetWindowThreadProcessId(Window, &Process);
        if (Process == GetCurrentProcessId())
        {
          pMessage->hwnd = Window;
        }
      }
    }
  }
  catch (...)
  {
  }
  return CallNextHookEx(nullptr, Code, WParam, LParam);
}

void gRunIdleTimerStep(TVstPluginShell* pShell)
{
  const TGlobalStorage::TContextSwitch Switch(pShell->GlobalContextId());
  TVstPluginShell::TVstEditor* pEditor = pShell->Editor();
  const bool EditorIsOpen = pEditor && pEditor->isOpen();
  // The host's window for the editor (its editor window's parent): the
  // thread draws in that window's DPI awareness.
  HWND HostWindow = nullptr;
  if (EditorIsOpen && pEditor->Window())
  {
    HostWindow = GetParent(reinterpret_cast<HWND>(
      (uintptr_t)pEditor->Window()->PlatformWindowHandle()));
  }
  const TThreadDpiAwarenessScope DpiScope(HostWindow);
  if (!gIsGuiThread())
  {
    return;
  }
  if (EditorIsOpen)
  {
    pEditor->idle();
  }
  else
  {
    gProcessGuiThreadCommands();
  }
}

void CALLBACK SIdleTimerProc(HWND, UINT, UINT_PTR TimerId, DWORD)
{
  try
  {
    if (sEventPumpDepth > 0)
    {
      return;
    }
    const auto Entry = sIdleTimers.find(TimerId);
    if (Entry == sIdleTimers.end())
    {
      // A timer being stopped.
      return;
    }
    gRunIdleTimerStep(Entry->second);
  }
  catch (...)
  {
    if (TLog* pLog = TLog::SLog())
    {
      pLog->AddLineNoVarArgs(kLogCategory, "The editor timer's step failed");
    }
  }
}

TString gExecutableFileName()
{
  const TString Path = TSystem::ApplicationPathAndFileName(false);
  const int Slash = Path.Find(u'/', Path.Size() - 1, true);
  const int Backslash = Path.Find(u'\\', Path.Size() - 1, true);
  const int Separator = Slash > Backslash ? Slash : Backslash;
  return Separator >= 0 ? Path.SubString(Separator + 1) : Path;
}

} // namespace

// =================================================================================================
// The call trap and the event pump: no X connection here.

TVstEditorCallTrap::TVstEditorCallTrap()
{
}

TVstEditorCallTrap::~TVstEditorCallTrap()
{
}

bool gRetryVstEditorDisplay()
{
  return true;
}

void gProcessVstEditorEvents(int MaxMilliseconds)
{
  ++sEventPumpDepth;
  try
  {
    gProcessPendingMessages(MaxMilliseconds);
  }
  catch (...)
  {
    --sEventPumpDepth;
    throw;
  }
  --sEventPumpDepth;
}

// The editor window carries no X event procedure on Windows.
bool gOfferVstEditorXEventProc(unsigned long, TGlobalStorage::TContextId)
{
  return true;
}

void gWithdrawVstEditorXEventProc(unsigned long)
{
}

void gSetVstEditorXEventThread(unsigned long, std::thread::id)
{
}

bool gProcessQueuedVstEditorXEvents(unsigned long)
{
  return false;
}

unsigned int gVstEditorWindowGlueFlags(TVstPluginShell* pShell)
{
  return TVstPluginShell::TVstEditor::SHookKeyboardEventsWorkaroundEnabled(pShell) ?
    (unsigned int)TWindowGlue::kHookKeyboard : 0u;
}

// =================================================================================================
// The wheel hook.

void gInstallVstEditorWheelHook()
{
  if (sMouseWheelHook || gIsWindows10OrLater())
  {
    return;
  }
  sMouseWheelHook = SetWindowsHookExW(WH_GETMESSAGE, SMouseWheelHookProc, nullptr,
    GetCurrentThreadId());
}

void gRemoveVstEditorWheelHook()
{
  if (sMouseWheelHook)
  {
    UnhookWindowsHookEx(sMouseWheelHook);
    sMouseWheelHook = nullptr;
  }
}

bool gIsVstEditorWheelHookInstalled()
{
  return sMouseWheelHook != nullptr;
}

// =================================================================================================
// The host check.

bool gVstHostSwallowsKeyMessages(const TString& ExecutableName, const TString& HostVendor)
{
  return (!ExecutableName.IsEmpty() && (ExecutableName.StartsWithIgnoreCase("SONAR") ||
           ExecutableName.StartsWithIgnoreCase("ORION"))) ||
    TString(HostVendor).ToLower() == TString("magix");
}

bool TVstPluginShell::TVstEditor::SHookKeyboardEventsWorkaroundEnabled(TVstPluginShell* pShell)
{
  if (sHookKeyboardEventsWorkaround < 0)
  {
    const TString Name = gExecutableFileName();
    char Vendor[65] = {};
    if (pShell)
    {
      pShell->getHostVendorString(Vendor);
      Vendor[64] = 0;
    }
    const bool Enabled = gVstHostSwallowsKeyMessages(Name, TString(Vendor));
    sHookKeyboardEventsWorkaround = Enabled ? 1 : 0;
    if (Enabled)
    {
      if (TLog* pLog = TLog::SLog())
      {
        pLog->AddLine(kLogCategory, "Enabled HookKeysboardEvents workaround for %s",
          Name.CString(TString::kUtf8));
      }
    }
  }
  return sHookKeyboardEventsWorkaround == 1;
}

// =================================================================================================
// The editor timer.

void gSetVstIdleTimerCalls(const TVstIdleTimerCalls& Calls)
{
  sTimerCalls = Calls;
}

int gVstIdleTimerCount()
{
  return (int)sIdleTimers.size();
}

bool TVstPluginShell::TVstEditor::StartIdleTimer(TVstPluginShell* pShell)
{
  const UINT kIntervalMs = 10;
  const UINT_PTR TimerId = sTimerCalls.mpSetTimer ?
    sTimerCalls.mpSetTimer(kIntervalMs, reinterpret_cast<void*>(&SIdleTimerProc)) :
    SetTimer(nullptr, 0, kIntervalMs, SIdleTimerProc);
  if (!TimerId)
  {
    return false;
  }
  sIdleTimers[TimerId] = pShell;
  return true;
}

void TVstPluginShell::TVstEditor::StopIdleTimer(TVstPluginShell* pShell)
{
  for (auto Entry = sIdleTimers.begin(); Entry != sIdleTimers.end(); ++Entry)
  {
    if (Entry->second == pShell)
    {
      const UINT_PTR TimerId = Entry->first;
      sIdleTimers.erase(Entry);
      if (sTimerCalls.mpKillTimer)
      {
        sTimerCalls.mpKillTimer(TimerId);
      }
      else
      {
        KillTimer(nullptr, TimerId);
      }
      return;
    }
  }
}
