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
    mIsAttached(false)
{
  if (!pWindow || !pWindow->Impl())
  {
    return;
  }
  pWindow->SetCanBeActivated(TakesKeyboardFocus);
  mIsAttached = pWindow->Impl()->Reparent(HostWindow,
    (Flags & TWindowGlue::kForceSettingFocus) != 0);
  if (!mIsAttached)
  {
    // Shown without a host window it would open as a stray window.
    if (TLog* pLog = TLog::SLog())
    {
      pLog->AddLine("Graphport", "Failed to embed the editor into the host window 0x%lx",
        HostWindow);
    }
    return;
  }
  pWindow->Show(false, TakesKeyboardFocus);
  if (!pWindow->IsShown())
  {
    if (TLog* pLog = TLog::SLog())
    {
      pLog->AddLine("Graphport", "The editor is in the host window 0x%lx but the X server "
        "did not map it (yet)", HostWindow);
    }
  }
  mpActivationFollower = new TEmbeddedActivationFollower(pWindow);
}

TWindowGlueImpl::~TWindowGlueImpl()
{
  mpActivationFollower = nullptr;
}

void TWindowGlueImpl::SetKeyboardFocusMode(bool TakesKeyboardFocus)
{
  if (TWindow* pWindow = mpWindow.Object())
  {
    pWindow->SetCanBeActivated(TakesKeyboardFocus);
  }
}
