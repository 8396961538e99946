#include "Framework/Application/Source/WindowGlue.h"

#include "Framework/Application/Source/Window.h"
#include "Framework/Application/Source/WindowImplX11.h"
#include "Framework/CoreTypes/Source/Log.h"

TWindowGlue::TWindowGlue(TWindow* pWindow, unsigned long HostWindow, int Reserved,
  bool TakesKeyboardFocus, unsigned int Flags)
  : mpImpl(new TWindowGlueImpl(pWindow, HostWindow, Reserved, TakesKeyboardFocus, Flags))
{
}

TWindowGlue::~TWindowGlue()
{
  mpImpl = nullptr;
}

void TWindowGlue::SetKeyboardFocusMode(bool TakesKeyboardFocus)
{
  mpImpl->SetKeyboardFocusMode(TakesKeyboardFocus);
}

void TWindowGlue::SetEditorSize(const TPointT<int>&)
{
}

void TWindowGlue::ForceEditorPositionAndSize(const TPointT<int>&, const TPointT<int>&)
{
}

bool TWindowGlue::IsAttached() const
{
  return mpImpl->IsAttached();
}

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
}

TWindowGlueImpl::~TWindowGlueImpl()
{
}

void TWindowGlueImpl::SetKeyboardFocusMode(bool TakesKeyboardFocus)
{
  if (TWindow* pWindow = mpWindow.Object())
  {
    pWindow->SetCanBeActivated(TakesKeyboardFocus);
  }
}
