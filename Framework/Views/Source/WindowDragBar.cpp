/*
 * Lets a press on the bar carry an undecorated window along with the pointer, and a double click
 * switch between maximized and restored. A capture starts by storing the distance from the
 * window's position to the pointer, and each drag event then puts the window at the pointer minus
 * that distance. The window is held weakly, so the methods that use it check for null first.
 */
#include "Framework/Views/Source/WindowDragBar.h"

#include "Framework/Application/Source/Window.h"
#include "Framework/Graphics/Source/Cursor.h"
#include "Framework/Graphics/Source/GraphPort.h"

namespace
{
  enum { kCursorMove = 15 };

  TPointT<int> gPointerPosition()
  {
    TCursor* pCursor = TCursor::SInstance();
    return pCursor ? pCursor->MousePosition() : TPointT<int>(0, 0);
  }

  bool gRunsWindowed()
  {
    TGraphPort* pGraphPort = TGraphPort::SInstance();
    return !pGraphPort || pGraphPort->WindowedMode() == 0;
  }
}

TWindowDragBar::TWindowDragBar(TWindow* pWindow, int DragMode)
  : mpWindow(pWindow), mDragMode(DragMode)
{
}

TWindowDragBar::~TWindowDragBar() = default;

bool TWindowDragBar::IsDragAllowed() const
{
  return mDragMode != kDragWhenWindowed || gRunsWindowed();
}

bool TWindowDragBar::WantsMouseCapture(int X, int Y, int Flags)
{
  if (Flags & kMouseFlagRightButton)
  {
    return false;
  }
  return IsDragAllowed();
}

void TWindowDragBar::OnMouseCaptureStarted(int X, int Y, int Flags)
{
  TWindow* pWindow = mpWindow;
  if (pWindow)
  {
    // Read from the cursor, not from X and Y, which are relative to the window that moves during
    // the drag. Pointer (130, 215) and window (100, 200) give the offset (30, 15).
    const TPointT<int> Pointer = gPointerPosition();
    const TPointT<int> Position = pWindow->ClientPosition();
    mPointerOffset = TPointT<int>(Pointer.X() - Position.X(), Pointer.Y() - Position.Y());
  }
}

bool TWindowDragBar::OnMouseDrag(int X, int Y, int Flags)
{
  TWindow* pWindow = mpWindow;
  if (pWindow && !pWindow->UsesSystemDecorations() && !pWindow->IsMaximized())
  {
    const TPointT<int> Pointer = gPointerPosition();
    pWindow->SetClientPosition(
      TPointT<int>(Pointer.X() - mPointerOffset.X(), Pointer.Y() - mPointerOffset.Y()));
  }
  return true;
}

bool TWindowDragBar::OnLeftMouseDoubleClick(int X, int Y, int Flags)
{
  TWindow* pWindow = mpWindow;
  if (!pWindow || pWindow->UsesSystemDecorations() || !pWindow->IsResizable())
  {
    return false;
  }
  if (pWindow->IsMaximized() || pWindow->IsMinimized())
  {
    pWindow->Restore();
  }
  else
  {
    pWindow->Maximize();
  }
  // Movement before the release must not count as a drag: a restored window passes the checks in
  // OnMouseDrag again.
  EndMouseCapture(X, Y, Flags);
  return true;
}

bool TWindowDragBar::CanDragWindow() const
{
  TWindow* pWindow = mpWindow;
  if (!pWindow || pWindow->IsMaximized())
  {
    return false;
  }
  const bool AllowedByMode = mDragMode == kDragAlways ||
    (mDragMode == kDragWhenWindowed && gRunsWindowed());
  // While another view holds the capture a press would not come here, so the move cursor is not
  // offered.
  return !pWindow->UsesSystemDecorations() && AllowedByMode &&
    (!SHasMouseCapture() || HasMouseCapture());
}

void TWindowDragBar::OnMouseEnter(int X, int Y, int Flags)
{
  SetCursor(CanDragWindow() ? (int)kCursorMove : (int)TCursor::kDefault);
}

void TWindowDragBar::OnMouseLeave(int X, int Y, int Flags)
{
  SetCursor(TCursor::kDefault);
}
