#include "Framework/Application/Source/WindowGlueX11.h"

#include "Framework/Application/Source/ApplicationEvent.h"
#include "Framework/Application/Source/Window.h"
#include "Framework/Application/Source/WindowImplX11.h"
#include "Framework/CoreTypes/Source/Log.h"

TPtr<TWindowGlueImpl> gCreateWindowGlueImpl(TWindow* pWindow, unsigned long HostWindow,
  int Reserved, bool TakesKeyboardFocus, unsigned int Flags)
{
  return TPtr<TWindowGlueImpl>(
    new TWindowGlueImpl(pWindow, HostWindow, Reserved, TakesKeyboardFocus, Flags));
}

void gSetWindowGlueKeyboardFocusMode(TWindowGlueImpl& Impl, bool TakesKeyboardFocus)
{
  Impl.SetKeyboardFocusMode(TakesKeyboardFocus);
}

void gSetWindowGlueEditorSize(TWindowGlueImpl&, const TPointT<int>&)
{
}

void gForceWindowGlueEditorPositionAndSize(TWindowGlueImpl&, const TPointT<int>&,
  const TPointT<int>&)
{
}

bool gIsWindowGlueAttached(const TWindowGlueImpl& Impl)
{
  return Impl.IsAttached();
}

bool gIsWindowGlueWaitingForHostWindow(const TWindowGlueImpl& Impl)
{
  return Impl.IsWaitingForHostWindow();
}

bool gAttachWindowGlueToLateHostWindow(TWindowGlueImpl& Impl)
{
  return Impl.AttachToLateHostWindow();
}

// -------------------------------------------------------------------------------------------------

class TEmbeddedActivationFollower : public TApplicationEventListener
{
public:
  explicit TEmbeddedActivationFollower(TWindow* pWindow) : mpWindow(pWindow) { }

  int HandledEventTypes() const override { return TApplicationEvent::kGenericEvent; }
  bool HandleEvent(TApplicationEvent* pEvent) override
  {
    if (dynamic_cast<TBeginOfNewFrameEvent*>(pEvent))
    {
      TWindow* pWindow = mpWindow.Object();
      if (pWindow && pWindow->Impl())
      {
        pWindow->Impl()->FollowHostActivation();
      }
    }
    return true;
  }

private:
  TWeakPtr<TWindow> mpWindow;
};

// -------------------------------------------------------------------------------------------------

TWindowGlueImpl::TWindowGlueImpl(TWindow* pWindow, unsigned long HostWindow, int Reserved,
  bool TakesKeyboardFocus, unsigned int Flags)
  : mReserved(Reserved),
    mHostWindow(HostWindow),
    mpWindow(pWindow),
    mTakesKeyboardFocus(TakesKeyboardFocus),
    mForceInputFocus((Flags & TWindowGlue::kForceSettingFocus) != 0),
    mIsAttached(false),
    mIsWaitingForHostWindow(false)
{
  if (!pWindow || !pWindow->Impl())
  {
    return;
  }
  pWindow->SetCanBeActivated(TakesKeyboardFocus);
  if (Attach(pWindow) || !mIsWaitingForHostWindow)
  {
    return;
  }
  // A host that made its window on a connection of its own may call us
  // before that connection reached the server.
  mWaitingSince.Start();
  if (TLog* pLog = TLog::SLog())
  {
    pLog->AddLine("Graphport", "The host window 0x%lx does not exist (yet): the editor "
      "waits for it", HostWindow);
  }
}

bool TWindowGlueImpl::Attach(TWindow* pWindow)
{
  const TWindowImpl::TReparentResult Result =
    pWindow->Impl()->Reparent(mHostWindow, mForceInputFocus);
  mIsWaitingForHostWindow = Result == TWindowImpl::kParentMissing;
  if (Result != TWindowImpl::kReparented)
  {
    // Shown without a host window it would open as a stray window.
    if (!mIsWaitingForHostWindow)
    {
      if (TLog* pLog = TLog::SLog())
      {
        pLog->AddLine("Graphport", "Failed to embed the editor into the host window 0x%lx",
          mHostWindow);
      }
    }
    return false;
  }
  mIsAttached = true;
  pWindow->Show(false, mTakesKeyboardFocus);
  if (!pWindow->IsShown())
  {
    if (TLog* pLog = TLog::SLog())
    {
      pLog->AddLine("Graphport", "The editor is in the host window 0x%lx but the X server "
        "did not map it (yet)", mHostWindow);
    }
  }
  mpActivationFollower = new TEmbeddedActivationFollower(pWindow);
  return true;
}

bool TWindowGlueImpl::AttachToLateHostWindow()
{
  if (!mIsWaitingForHostWindow)
  {
    return mIsAttached;
  }
  TWindow* pWindow = mpWindow.Object();
  if (!pWindow || !pWindow->Impl())
  {
    mIsWaitingForHostWindow = false;
    return false;
  }
  if (Attach(pWindow))
  {
    if (TLog* pLog = TLog::SLog())
    {
      pLog->AddLine("Graphport", "The host window 0x%lx appeared: the editor is in it now",
        mHostWindow);
    }
    return true;
  }
  if (mIsWaitingForHostWindow &&
      mWaitingSince.DiffInMs() >= (float)TWindowGlue::kHostWindowWaitMs)
  {
    mIsWaitingForHostWindow = false;
    if (TLog* pLog = TLog::SLog())
    {
      pLog->AddLine("Graphport", "Failed to embed the editor into the host window 0x%lx: "
        "it did not appear within %d s", mHostWindow, TWindowGlue::kHostWindowWaitMs / 1000);
    }
  }
  return false;
}

TWindowGlueImpl::~TWindowGlueImpl()
{
  mpActivationFollower = nullptr;
}

void TWindowGlueImpl::SetKeyboardFocusMode(bool TakesKeyboardFocus)
{
  mTakesKeyboardFocus = TakesKeyboardFocus;
  if (TWindow* pWindow = mpWindow.Object())
  {
    pWindow->SetCanBeActivated(TakesKeyboardFocus);
  }
}
