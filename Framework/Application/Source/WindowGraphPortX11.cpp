#include "Framework/Application/Source/Window.h"

#include "Framework/Application/Source/WindowImplX11.h"

// The platform part of what the graph port asks of a window.

void* TWindow::PlatformGraphicsContext() const
{
  return mpImpl ? static_cast<void*>(mpImpl->GC()) : nullptr;
}

void TWindow::EnterFullscreen(const TRectT<int>& MonitorRect)
{
  if (mpImpl)
  {
    mpImpl->EnterFullscreen(MonitorRect);
  }
}

void TWindow::LeaveFullscreen(const TPointT<int>& ClientSize)
{
  if (mpImpl)
  {
    mpImpl->LeaveFullscreen(ClientSize);
  }
}
