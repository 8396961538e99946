#include "Framework/PluginShell/Source/VstPluginShellEditor.h"

#include "Framework/Application/Source/ApplicationEvent.h"
#include "Framework/Application/Source/ApplicationEventQueue.h"
#include "Framework/Application/Source/Window.h"
#include "Framework/Application/Source/WindowGlue.h"
#include "Framework/CoreTypes/Source/Exception.h"
#include "Framework/CoreTypes/Source/Fiber.h"
#include "Framework/CoreTypes/Source/Log.h"
#include "Framework/CoreTypes/Source/Singleton.h"
#include "Framework/CoreTypes/Source/StringTranslation.h"
#include "Framework/CoreTypes/Source/System.h"
#include "Framework/CoreTypes/Source/ThreadCommunicator.h"
#include "Framework/CoreTypes/Source/ThreadManager.h"
#include "Framework/Document/Source/Observable.h"
#include "Framework/Graphics/Source/GraphPort.h"
#include "Framework/Graphics/Source/GraphPortPrefs.h"
#include "Framework/PluginShell/Source/VstEditorPlatform.h"
#include "Framework/Views/Source/ViewWindow.h"

#include <cstdint>
#include <thread>

using namespace AVstSdk;

namespace {

const char* const kLogCategory = "VST Shell";

void gLogLine(const char* pText)
{
  if (TLog* pLog = TLog::SLog())
  {
    pLog->AddLineNoVarArgs(kLogCategory, pText);
  }
}

void gProcessGuiThreadCommands()
{
  if (TThreadCommunicator* pCommunicator = TThreadCommunicator::SThreadCommunicator())
  {
    pCommunicator->ProcessCommands();
  }
}

// Every host call of the editor runs as the GUI thread, whatever the
// thread was before, inside the platform's trap for errors of our own
// display connection (VstEditorPlatform.h).
class TGuiCallScope
{
public:
  TGuiCallScope() : mUnknown(TThreadManager::kUnknownThread), mGui(TThreadManager::kGui) { }

private:
  const TThreadManager::TRegisterThread mUnknown;
  const TThreadManager::TRegisterThread mGui;
  const TVstEditorCallTrap mTrap;
};

} // namespace

// =================================================================================================

TVstPluginShell::TVstEditor::TVstEditor(TVstPluginShell* pEffect, TAudioPluginShell::TGui* pGui)
  : TGuiObject(),
    TGlobalStorageAware(),
    AEffEditor(pEffect),
    mpGui(pGui),
    mOpen(false),
    mFrameCount(0),
    mXEventWindow(0),
    mApplicationHandle(nullptr)
{
  mRect.top = mRect.left = mRect.bottom = mRect.right = 0;
  if (pGui)
  {
    if (TObservable* pObservable = pGui->KeyboardFocusObservable())
    {
      pObservable->AddObserver(
        TObservable::TObserverCallback(this, &TVstEditor::OnKeyboardFocusChanged));
    }
  }
}

TVstPluginShell::TVstEditor::~TVstEditor()
{
  try
  {
    if (mOpen)
    {
      close();
    }
  }
  catch (...)
  {
  }
  if (TAudioPluginShell::TGui* pGui = mpGui.Object())
  {
    if (TObservable* pObservable = pGui->KeyboardFocusObservable())
    {
      pObservable->RemoveObserver(this);
    }
  }
  if (mpFrameFiber && mpFrameFiber->IsSuspended())
  {
    // Its frames can never unwind now: the stack is given up, not freed
    // under them.
    gLogLine("An editor frame was still suspended when the editor went");
    (void)mpFrameFiber.release();
  }
  mpGlue = nullptr;
  mpWindow = nullptr;
  mpGui = nullptr;
}

// -------------------------------------------------------------------------------------------------

bool TVstPluginShell::TVstEditor::getRect(ERect** ppRect)
{
  const TGuiCallScope Scope;
  const TFraction Scale = TGraphPort::SUIScaleFactor();
  const int Width = mpGui ? mpGui->Width() : 0;
  const int Height = mpGui ? mpGui->Height() : 0;
  mRect.top = 0;
  mRect.left = 0;
  mRect.bottom = (int16_t)(Height * Scale.Numerator() / Scale.Denominator());
  mRect.right = (int16_t)(Width * Scale.Numerator() / Scale.Denominator());
  *ppRect = &mRect;
  return true;
}

bool TVstPluginShell::TVstEditor::open(void* pParent)
{
  const TGuiCallScope Scope;
  if (!pParent)
  {
    gLogLine("Host provides no valid window parent ptr for editor");
    return false;
  }
  if (mOpen)
  {
    gLogLine("Host requests opening editor, but the editor is already open. "
      "Closing and reopening...");
    close();
  }
  if (!mpGui)
  {
    return false;
  }

  // A display that was missing until now may be there: try once more.
  if (!gRetryVstEditorDisplay())
  {
    // Nothing to show a message on either.
    gLogLine("No X display: the plugin editor cannot open");
    return false;
  }

  gLogLine("Open plugin editor...");
  try
  {
    mpWindow = new TViewWindow(nullptr, TWindow::kEmbedded);
    mpWindow->SetMainFrameView(mpGui.Object());
    if (!mpWindow->Document())
    {
      mpWindow->SetDocument(mpGui->Document());
    }
    mpWindow->SetClientPositionAndSize(TPointT<int>(0, 0),
      TPointT<int>(mpGui->Width(), mpGui->Height()));

    mXEventWindow = mpWindow->PlatformWindowHandle();
    gOfferVstEditorXEventProc(mXEventWindow, GlobalContextId());

    mpGlue = new TWindowGlue(mpWindow.Object(), (unsigned long)(uintptr_t)pParent, 0,
      mpGui->WantsKeyboardFocus(),
      gVstEditorWindowGlueFlags(static_cast<TVstPluginShell*>(effect)));
    // A host window that is not there yet is waited for at the next frames.
    if (!mpGlue->IsAttached() && !mpGlue->IsWaitingForHostWindow())
    {
      // Not in the host's window: no editor at all rather than a stray one.
      gLogLine("The editor could not be embedded into the host's window");
      mOpen = false;
      CloseWindow();
      gProcessGuiThreadCommands();
      return false;
    }
    mApplicationHandle = (void*)(uintptr_t)mpWindow->PlatformWindowHandle();
    TSystem::SetApplicationHandle(mApplicationHandle);
  }
  catch (const TReadableException& Exception)
  {
    mOpen = false;
    CloseWindow();
    TSystem::ShowMessage(TStringTranslation::Translate(
      "Failed to initialize the plugin GUI: '%s'", Exception.Message()), TSystem::kError);
    return false;
  }
  catch (...)
  {
    mOpen = false;
    CloseWindow();
    throw;
  }

  systemWindow = pParent;
  mOpen = true;
  return true;
}

unsigned int TVstPluginShell::TVstEditor::SWindowGlueFlags(int HostWorkaroundFlags)
{
  unsigned int Flags = 0;
  if (HostWorkaroundFlags & TVstPluginShell::kForceSettingFocus)
  {
    Flags |= TWindowGlue::kForceSettingFocus;
  }
  return Flags;
}

void TVstPluginShell::TVstEditor::close()
{
  const TGuiCallScope Scope;
  if (!mOpen)
  {
    gLogLine("Host requests closing editor, but the open is not open");
    return;
  }
  gLogLine("Closing plugin editor...");
  EndSuspendedFrame();
  mOpen = false;
  CloseWindow();
  // Deferred deletions of the window run now.
  gProcessGuiThreadCommands();
}

void TVstPluginShell::TVstEditor::CloseWindow()
{
  if (mXEventWindow)
  {
    gWithdrawVstEditorXEventProc(mXEventWindow);
    mXEventWindow = 0;
  }
  if (mpWindow)
  {
    mpWindow->CloseChildWindows();
  }
  // The handle this editor made the application handle: the window may be
  // gone already (the host destroyed its own window first), its handle is
  // not to outlive the editor.
  if (mApplicationHandle && TSystem::ApplicationHandle() == mApplicationHandle)
  {
    TSystem::SetApplicationHandle(nullptr);
  }
  mApplicationHandle = nullptr;
  systemWindow = nullptr;
  mpGlue = nullptr;
  if (mpWindow)
  {
    const TPtr<TViewWindow> pWindow = mpWindow;
    mpWindow = nullptr;
    pWindow->SetMainFrameView(nullptr);
    if (pWindow->IsOpen())
    {
      pWindow->Close();
    }
  }
}

// -------------------------------------------------------------------------------------------------

void TVstPluginShell::TVstEditor::idle()
{
  const TGuiCallScope Scope;

  bool ApplyFrameRate = true;
  int MaxFrameRate = 60;
  if (const TGraphPortPrefs* pPrefs = TSingleton<TGraphPortPrefs>::SInstance())
  {
    ApplyFrameRate = pPrefs->mApplyFrameRate.Value();
    MaxFrameRate = pPrefs->mMaxFrameRate.Value();
  }

  if (mOpen && mXEventWindow)
  {
    gSetVstEditorXEventThread(mXEventWindow, std::this_thread::get_id());
    // What a host handed in on another thread since the last call.
    gProcessQueuedVstEditorXEvents(mXEventWindow);
  }

  if (IsFrameSuspended())
  {
    // A dialog of an earlier frame is open: its loop runs one more round.
    mpFrameFiber->Resume();
    return;
  }

  if (ApplyFrameRate && MaxFrameRate > 0 &&
      mLastFrame.DiffInMs() < 0.5f * 1000.0f / (float)MaxFrameRate)
  {
    gProcessGuiThreadCommands();
    return;
  }
  mLastFrame.Start();
  if (!mOpen)
  {
    return;
  }
  if (!AttachToLateHostWindow())
  {
    gProcessGuiThreadCommands();
    return;
  }
  RunFrameOnFiber();
}

bool TVstPluginShell::TVstEditor::AttachToLateHostWindow()
{
  // No frame runs while the host's window is missing: nothing is drawn and
  // nothing shows on the desktop.
  if (!mpGlue || !mpGlue->IsWaitingForHostWindow())
  {
    return true;
  }
  if (mpGlue->AttachToLateHostWindow())
  {
    return true;
  }
  if (!mpGlue->IsWaitingForHostWindow())
  {
    // Given up: closed as the host's close would, which then finds nothing
    // left to close.
    gLogLine("The editor could not be embedded into the host's window: it is closed");
    mOpen = false;
    CloseWindow();
    gProcessGuiThreadCommands();
  }
  return false;
}

bool TVstPluginShell::TVstEditor::IsFrameSuspended() const
{
  return mpFrameFiber && mpFrameFiber->IsSuspended();
}

void TVstPluginShell::TVstEditor::RunFrameOnFiber()
{
  if (TFiber::SCurrent())
  {
    // Called back inside a frame: that frame's fiber carries this one too.
    RunFrame();
    return;
  }
  if (!mpFrameFiber)
  {
    try
    {
      mpFrameFiber = std::make_unique<TFiber>();
    }
    catch (...)
    {
      gLogLine("No fiber for the editor's frames: dialogs keep the host's call");
      RunFrame();
      return;
    }
  }
  mpFrameFiber->Start([this] { RunFrame(); });
}

void TVstPluginShell::TVstEditor::EndSuspendedFrame()
{
  if (!IsFrameSuspended())
  {
    return;
  }
  gLogLine("Ending the editor's open dialogs first");
  const TWindow::TEndModalLoopsScope EndModalLoops;
  if (mpWindow)
  {
    mpWindow->CloseChildWindows();
  }
  // Each round ends one loop; what the frame does after its dialog (a
  // message about it, say) ends at once too.
  for (int Round = 0; Round < 100 && IsFrameSuspended(); ++Round)
  {
    try
    {
      mpFrameFiber->Resume();
    }
    catch (...)
    {
      gLogLine("An editor frame failed while its dialogs ended");
    }
  }
  if (IsFrameSuspended())
  {
    gLogLine("An editor frame does not end: its stack is given up");
    (void)mpFrameFiber.release();
  }
}

void TVstPluginShell::TVstEditor::RunFrame()
{
  {
    // The Paint below presents the exposed areas with what it draws.
    const TPtr<TViewWindow> pPainted = mpWindow;
    const TWindow::TPaintFollowsScope PaintFollows(pPainted.Object());
    gProcessVstEditorEvents(250);
  }
  gProcessGuiThreadCommands();
  if (!mOpen || !mpWindow)
  {
    // The host's window went away under the events.
    return;
  }
  CloseChildWindowsOfHiddenEditor();
  if (!mOpen || !mpWindow)
  {
    return;
  }
  gSendApplicationEvent(new TBeginOfNewFrameEvent());
  if (TApplicationEventQueue* pQueue = TSingleton<TApplicationEventQueue>::SInstance())
  {
    pQueue->DispatchQueuedEvents();
  }
  if (const TPtr<TViewWindow> pWindow = mpWindow)
  {
    pWindow->Paint();
  }
  gSendApplicationEvent(new TEndOfFrameEvent());
  if (++mFrameCount > 9)
  {
    mFrameCount = 0;
    gSendApplicationEvent(new TGuiIdleEvent());
  }
}

void TVstPluginShell::TVstEditor::CloseChildWindowsOfHiddenEditor()
{
  // Hosts may hide the editor without closing it: its dialogs, the about
  // box and menus must not float on alone. Asked only while there are any.
  const TPtr<TViewWindow> pWindow = mpWindow;
  if (!pWindow || pWindow->ChildWindows().IsEmpty() || pWindow->IsShownOnScreen())
  {
    return;
  }
  gLogLine("The host hid the editor window: closing its dialogs");
  pWindow->CloseChildWindows();
}

// -------------------------------------------------------------------------------------------------

bool TVstPluginShell::TVstEditor::ResizeWindow(const TPointT<int>& CurrentSize,
  const TPointT<int>& RequestedSize)
{
  if (TLog* pLog = TLog::SLog())
  {
    pLog->AddLine(kLogCategory, "Requesting new window size: %d, %d", RequestedSize.X(),
      RequestedSize.Y());
  }
  TVstPluginShell* pShell = static_cast<TVstPluginShell*>(effect);
  const bool Accepted = pShell && pShell->sizeWindow(RequestedSize.X(), RequestedSize.Y());
  if (Accepted)
  {
    if (mpGlue)
    {
      mpGlue->SetEditorSize(RequestedSize);
    }
  }
  else
  {
    gLogLine("Resize request failed. Force resize...");
    if (mpGlue)
    {
      mpGlue->ForceEditorPositionAndSize(CurrentSize, RequestedSize);
    }
  }
  // The glue sizes nothing on X11 and the embedded window keeps its pixels
  // when the scale changes: the window takes the requested size itself, so
  // that the root view keeps its logical size.
  if (mpWindow && mpWindow->IsOpen())
  {
    const TFraction Scale = TGraphPort::SUIScaleFactor();
    mpWindow->SetClientSize(TPointT<int>(RequestedSize.X() * Scale.Denominator() /
      Scale.Numerator(), RequestedSize.Y() * Scale.Denominator() / Scale.Numerator()));
  }
  return Accepted;
}

void TVstPluginShell::TVstEditor::OnKeyboardFocusChanged(TObservable*, int Message)
{
  if (Message == TObservable::kChanged && mOpen && mpGlue && mpGui)
  {
    mpGlue->SetKeyboardFocusMode(mpGui->WantsKeyboardFocus());
  }
}
