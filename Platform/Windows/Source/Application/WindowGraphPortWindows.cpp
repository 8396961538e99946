#include "Framework/Application/Source/Window.h"

#include "Platform/Windows/Source/Application/WindowImplWindows.h"

// The platform part of what the graph port asks of a window. The graph port
// draws through the window's own device context: there is no context kept.

void* TWindow::PlatformGraphicsContext() const
{
  return nullptr;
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
