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


#include <algorithm>
#include <map>
#include <mutex>
#include <optional>
#include <vector>

namespace {

const char* const kLogCategory = "VST Shell";

// Process-wide, touched on the host's GUI thread only.
HHOOK sMouseWheelHook = nullptr;
int sHookKeyboardEventsWorkaround = -1;
// The editor timers by the window they live on. The host may open and
// close instances on different threads.
std::map<HWND, TVstPluginShell*> sIdleTimers;
std::mutex sIdleTimersMutex;
const UINT_PTR kIdleTimerId = 1;

// The timer steps running now, by instance (under the same lock): a close
// on another thread waits for its instance's step to end.
struct TRunningStep
{
  DWORD mThread = 0;
  // Steps of one instance nest on its timer's thread (a modal loop inside
  // a step dispatches the timer again).
  int mDepth = 0;
  // Set when the outermost step ends; each belongs to a waiting close.
  std::vector<HANDLE> mEndEvents;
};
std::map<TVstPluginShell*, TRunningStep> sRunningSteps;
// A step still running after this waits on something the closing thread
// holds (a host's lock): the close goes on, and the step's end releases the
// instance instead.
const DWORD kStepWaitMs = 2000;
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

void gLogTimerFailure(const char* pFormat)
{
  const DWORD Error = GetLastError();
  if (TLog* pLog = TLog::SLog())
  {
    SetLastError(Error);
    pLog->AddLine(kLogCategory, pFormat, gLastErrorText().CString(TString::kUtf8));
  }
}

void gLogStepFailure()
{
  if (TLog* pLog = TLog::SLog())
  {
    pLog->AddLineNoVarArgs(kLogCategory, "The editor timer's step failed");
  }
}

void CALLBACK SIdleTimerProc(HWND Window, UINT, UINT_PTR, DWORD)
{
  try
  {
    if (sEventPumpDepth > 0)
    {
      return;
    }
    TVstPluginShell* pShell = nullptr;
    // The step counts as a call of the instance from the moment a close can
    // see it running, so that however long the close waits, one of the two
    // releases it. Ended last, outside the lock and the context: a close
    // meanwhile releases the instance, and its context with it, then.
    std::optional<TVstPluginShell::TCallScope> Call;
    {
      const std::lock_guard<std::mutex> Lock(sIdleTimersMutex);
      const auto Entry = sIdleTimers.find(Window);
      if (Entry == sIdleTimers.end())
      {
        // A timer being stopped.
        return;
      }
      pShell = Entry->second;
      Call.emplace(pShell);
      TRunningStep& Step = sRunningSteps[pShell];
      Step.mThread = GetCurrentThreadId();
      ++Step.mDepth;
    }
    // Whatever the step does, a close waiting for it hears of its end.
    try
    {
      gRunIdleTimerStep(pShell);
    }
    catch (...)
    {
      gLogStepFailure();
    }
    {
      const std::lock_guard<std::mutex> Lock(sIdleTimersMutex);
      const auto Step = sRunningSteps.find(pShell);
      if (Step != sRunningSteps.end() && --Step->second.mDepth == 0)
      {
        for (HANDLE Event : Step->second.mEndEvents)
        {
          SetEvent(Event);
        }
        sRunningSteps.erase(Step);
      }
    }
    Call.reset();
  }
  catch (...)
  {
    gLogStepFailure();
  }
}

// Waits until the shell's timer step, running on another thread, ends;
// false when it still runs after the wait. Messages sent to this thread
// meanwhile are served: the step may be waiting on one. Nothing to wait for
// on the timer's own thread (a close from inside the step): the step's end
// releases the instance then.
bool gWaitForRunningStep(TVstPluginShell* pShell)
{
  HANDLE Ended = nullptr;
  {
    const std::lock_guard<std::mutex> Lock(sIdleTimersMutex);
    const auto Step = sRunningSteps.find(pShell);
    if (Step == sRunningSteps.end() || Step->second.mThread == GetCurrentThreadId())
    {
      return true;
    }
    Ended = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    if (!Ended)
    {
      // Nothing to wait with: the step is left the editor and the release.
      return false;
    }
    Step->second.mEndEvents.push_back(Ended);
  }
  const DWORD Start = GetTickCount();
  bool StepEnded = false;
  for (;;)
  {
    MSG Message;
    PeekMessageW(&Message, nullptr, 0, 0, PM_NOREMOVE | PM_QS_SENDMESSAGE);
    const DWORD Waited = GetTickCount() - Start;
    const DWORD Result = Waited >= kStepWaitMs ? WAIT_TIMEOUT :
      MsgWaitForMultipleObjects(1, &Ended, FALSE, kStepWaitMs - Waited, QS_SENDMESSAGE);
    if (Result != WAIT_OBJECT_0 + 1)
    {
      StepEnded = Result == WAIT_OBJECT_0;
      break;
    }
  }
  {
    const std::lock_guard<std::mutex> Lock(sIdleTimersMutex);
    const auto Step = sRunningSteps.find(pShell);
    if (Step != sRunningSteps.end())
    {
      std::vector<HANDLE>& Events = Step->second.mEndEvents;
      Events.erase(std::remove(Events.begin(), Events.end(), Ended), Events.end());
    }
  }
  CloseHandle(Ended);
  if (!StepEnded)
  {
    if (TLog* pLog = TLog::SLog())
    {
      pLog->AddLineNoVarArgs(kLogCategory,
        "The editor timer's step is still running: the editor and the instance go when it ends");
    }
  }
  return StepEnded;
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
  const std::lock_guard<std::mutex> Lock(sIdleTimersMutex);
  return (int)sIdleTimers.size();
}

bool TVstPluginShell::TVstEditor::StartIdleTimer(TVstPluginShell* pShell)
{
  const UINT kIntervalMs = 10;
  // The timer lives on a message-only window of a system class (no
  // procedure of ours): unlike a thread timer it can be killed from any
  // thread of the process, and the window, asked to close from another
  // thread, is destroyed by the system's own code.
  const HWND Window = CreateWindowExW(0, L"Static", L"", 0, 0, 0, 0, 0, HWND_MESSAGE,
    nullptr, nullptr, nullptr);
  if (!Window)
  {
    gLogTimerFailure("The editor timer's window could not be made: %s");
    return false;
  }
  const UINT_PTR TimerId = sTimerCalls.mpSetTimer ?
    sTimerCalls.mpSetTimer(Window, kIdleTimerId, kIntervalMs,
      reinterpret_cast<void*>(&SIdleTimerProc)) :
    SetTimer(Window, kIdleTimerId, kIntervalMs, SIdleTimerProc);
  if (!TimerId)
  {
    DestroyWindow(Window);
    return false;
  }
  const std::lock_guard<std::mutex> Lock(sIdleTimersMutex);
  sIdleTimers[Window] = pShell;
  return true;
}

bool TVstPluginShell::TVstEditor::StopIdleTimer(TVstPluginShell* pShell)
{
  HWND Window = nullptr;
  {
    const std::lock_guard<std::mutex> Lock(sIdleTimersMutex);
    for (auto Entry = sIdleTimers.begin(); Entry != sIdleTimers.end(); ++Entry)
    {
      if (Entry->second == pShell)
      {
        Window = Entry->first;
        sIdleTimers.erase(Entry);
        break;
      }
    }
  }
  const bool StepEnded = gWaitForRunningStep(pShell);
  // The thread that made the timer has ended: its window went with it, and
  // the timer with the window.
  if (!Window || !IsWindow(Window))
  {
    return StepEnded;
  }
  const bool Killed = sTimerCalls.mpKillTimer ?
    sTimerCalls.mpKillTimer(Window, kIdleTimerId) :
    KillTimer(Window, kIdleTimerId) != 0;
  if (!Killed)
  {
    gLogTimerFailure("Stopping the editor timer failed: %s");
  }
  // Closing the window takes its timers with it, on the thread that owns it.
  if (GetWindowThreadProcessId(Window, nullptr) == GetCurrentThreadId())
  {
    DestroyWindow(Window);
  }
  else if (!PostMessageW(Window, WM_CLOSE, 0, 0))
  {
    gLogTimerFailure("The editor timer's window could not be closed: %s");
  }
  return StepEnded;
}
