/*
 * Dispatches mouse events to the handler slots of one target and runs the mouse capture and the
 * drag that all targets share. An event goes to the capture holder if there is one, otherwise to
 * this target when IsHit accepts the point. A running drag swallows everything here but the wheel;
 * the drag itself moves through DragEnter, DragOver and DragLeave and ends in Drop or SCancelDrag.
 * Callbacks may release their target or the content, so both are held by counted pointers around
 * the ending steps.
 */
#include "Framework/Views/Source/GuiEventTarget.h"

#include "Framework/CoreTypes/Source/WeakPtr.h"
#include "Framework/Graphics/Source/Cursor.h"
#include "Framework/Views/Source/DragContent.h"

#include <cstdlib>

namespace
{
  // The capture holder and the running drag of the whole process. Made on
  // first use and kept to the end: weak pointers must not outlive the
  // weak-reference registry's shut-down in static destruction.
  struct TInputStatics
  {
    // Weak, so a destroyed holder simply reads as no capture. The drag content below is held
    // strongly and lives until the drag ends.
    TWeakPtr<TGuiEventTarget> mpMouseCaptureTarget;
    TPtr<TDragContent> mpDragContent;
  };

  TInputStatics& SStatics()
  {
    static TInputStatics* spStatics = new TInputStatics;
    return *spStatics;
  }

  void SSetDefaultCursor()
  {
    if (TCursor* pCursor = TCursor::SInstance())
    {
      pCursor->SetShape(TCursor::kDefault);
    }
  }

  bool SIsPressType(int Type)
  {
    // Types 1 to 3 are single presses and 7 to 9 double clicks, left, right and middle each; both
    // can start a capture.
    return (Type >= 1 && Type <= 3) || (Type >= 7 && Type <= 9);
  }
}

TGuiEventTarget::TGuiEventTarget()
  : mModifierKeys(0), mEventOrder(1)
{
}

TGuiEventTarget::~TGuiEventTarget() = default;

bool TGuiEventTarget::HandleMouseEvent(int X, int Y, int Type, int Flags)
{
  return HandleMouseEventOfTarget(X, Y, Type, Flags);
}

bool TGuiEventTarget::HandleMouseEventOfTarget(int X, int Y, int Type, int Flags,
  bool IgnoreCapture)
{
  mLastMousePosition = TPointT<int>(X, Y);
  if (SIsPressType(Type))
  {
    mLastMouseDownPosition = TPointT<int>(X, Y);
    // Asked before the hit test, so an override that cares about the position has to check it
    // itself. A capture begun here already receives this same press below.
    if (!SHasMouseCapture() && WantsMouseCapture(X, Y, Flags))
    {
      BeginMouseCapture(X, Y, Flags);
    }
  }

  const bool IsWheel = Type >= 10 && Type <= 13;
  if (SIsDragging() && !IsWheel)
  {
    return true;
  }
  if (Type < 0 || Type > 13)
  {
    return false;
  }

  TPtr<TGuiEventTarget> pCapture = IgnoreCapture ? nullptr : SMouseCaptureTarget();
  // The wheel during a drag skips the holder and goes to the target under the pointer, so views
  // can still scroll.
  if (pCapture && !(IsWheel && SIsDragging()))
  {
    TGuiEventTarget* pTarget = pCapture;
    switch (Type)
    {
      // Movement counts as a drag for the holder, but as OnMouseMove without a capture. The
      // handlers' results are ignored: a captured event is always consumed.
      case 0: pTarget->OnMouseDrag(X, Y, Flags); break;
      case 1: pTarget->OnLeftMouseDown(X, Y, Flags); break;
      case 2: pTarget->OnRightMouseDown(X, Y, Flags); break;
      case 3: pTarget->OnMiddleMouseDown(X, Y, Flags); break;
      case 4: pTarget->OnLeftMouseUp(X, Y, Flags); break;
      case 5: pTarget->OnRightMouseUp(X, Y, Flags); break;
      case 6: pTarget->OnMiddleMouseUp(X, Y, Flags); break;
      case 7: pTarget->OnLeftMouseDoubleClick(X, Y, Flags); break;
      case 8: pTarget->OnRightMouseDoubleClick(X, Y, Flags); break;
      case 9: pTarget->OnMiddleMouseDoubleClick(X, Y, Flags); break;
      case 10: pTarget->OnMouseWheelUp(X, Y, Flags); break;
      case 11: pTarget->OnMouseWheelDown(X, Y, Flags); break;
      case 12: pTarget->OnMouseWheelLeft(X, Y, Flags); break;
      case 13: pTarget->OnMouseWheelRight(X, Y, Flags); break;
    }
    // The release of any button ends the capture, except one repeated while the button stays held.
    // The handler may have ended the capture already, hence the last test.
    if (Type >= 4 && Type <= 6 && !(Flags & kMouseFlagAutoRepeat) && SHasMouseCapture())
    {
      EndMouseCapture(X, Y, Flags);
    }
    return true;
  }

  if (!IsHit(X, Y))
  {
    return false;
  }
  switch (Type)
  {
    case 0: return OnMouseMove(X, Y, Flags);
    case 1: return OnLeftMouseDown(X, Y, Flags);
    case 2: return OnRightMouseDown(X, Y, Flags);
    case 3: return OnMiddleMouseDown(X, Y, Flags);
    case 4: return OnLeftMouseUp(X, Y, Flags);
    case 5: return OnRightMouseUp(X, Y, Flags);
    case 6: return OnMiddleMouseUp(X, Y, Flags);
    case 7: return OnLeftMouseDoubleClick(X, Y, Flags);
    case 8: return OnRightMouseDoubleClick(X, Y, Flags);
    case 9: return OnMiddleMouseDoubleClick(X, Y, Flags);
    case 10: return OnMouseWheelUp(X, Y, Flags);
    case 11: return OnMouseWheelDown(X, Y, Flags);
    case 12: return OnMouseWheelLeft(X, Y, Flags);
    // The range check above leaves only type 13 for this case.
    default: return OnMouseWheelRight(X, Y, Flags);
  }
}

bool TGuiEventTarget::HandleKeyboardEvent(const TKeyboardKey& Key, int Type, bool IsAutoRepeat)
{
  // The handler works on its own copy, which stays valid even if handling the key destroys the
  // caller's.
  const TKeyboardKey Copy(Key);
  return OnKey(Copy, Type, IsAutoRepeat);
}

void TGuiEventTarget::SetModifierKeys(int ModifierKeys)
{
  if (ModifierKeys != mModifierKeys)
  {
    mModifierKeys = ModifierKeys;
    OnModifierKeysChanged(ModifierKeys);
  }
}

TGuiEventTarget* TGuiEventTarget::SMouseCaptureTarget()
{
  return SStatics().mpMouseCaptureTarget.Object();
}

void TGuiEventTarget::BeginMouseCapture(int X, int Y, int Flags)
{
  // Set before the callback, so OnMouseCaptureStarted already sees this target as the holder.
  SStatics().mpMouseCaptureTarget = this;
  mMouseCapturePosition = TPointT<int>(X, Y);
  mMouseCaptureTime.Start();
  OnMouseCaptureStarted(X, Y, Flags);
}

void TGuiEventTarget::EndMouseCapture(int X, int Y, int Flags)
{
  TGuiEventTarget* pTarget = SMouseCaptureTarget();
  if (!pTarget)
  {
    return;
  }
  const TPtr<TGuiEventTarget> pHold(pTarget);
  // Cleared before the callback, so the target sees no capture there and may begin a new one.
  SStatics().mpMouseCaptureTarget = nullptr;
  pTarget->OnMouseCaptureEnded(X, Y, Flags);
}

bool TGuiEventTarget::IsDragGesture(int X, int Y) const
{
  const TGuiEventTarget* pCapture = SMouseCaptureTarget();
  if (!pCapture || SIsDragging())
  {
    return false;
  }
  const TPointT<int> Press = pCapture->mMouseCapturePosition;
  // Exactly 4 units is not enough: after a press at (10, 10), (14, 14) is within the limit and
  // (15, 10) beyond it.
  return std::abs(X - Press.X()) > 4 || std::abs(Y - Press.Y()) > 4 ||
    mMouseCaptureTime.DiffInMs() > 250.0f;
}

bool TGuiEventTarget::SIsDragging()
{
  return SStatics().mpDragContent.Object() != nullptr;
}

TDragContent* TGuiEventTarget::SDragContent()
{
  return SStatics().mpDragContent.Object();
}

void TGuiEventTarget::SBeginDrag(const TPtr<TDragContent>& pContent)
{
  SStatics().mpDragContent = pContent;
}

void TGuiEventTarget::SCancelDrag()
{
  // This reference keeps the content alive for the callbacks after the shared one is cleared. The
  // target under the drag is told first, then the source, both while SIsDragging is still true.
  const TPtr<TDragContent> pContent = SStatics().mpDragContent;
  if (!pContent)
  {
    return;
  }
  if (TPtr<TGuiEventTarget> pTarget = pContent->CurrentTarget())
  {
    // No mouse event is at hand here, so the target gets the position that its last drag or mouse
    // call recorded.
    pTarget->OnDragLeave(pTarget->mLastMousePosition.X(), pTarget->mLastMousePosition.Y(),
      pContent);
  }
  if (TPtr<TGuiEventTarget> pSource = pContent->SourceView())
  {
    pSource->OnDragCancelled(pContent);
  }
  SStatics().mpDragContent = nullptr;
  if (TGuiEventTarget* pCapture = SMouseCaptureTarget())
  {
    const TPtr<TGuiEventTarget> pHold(pCapture);
    SStatics().mpMouseCaptureTarget = nullptr;
    // The zeros are placeholders, not a pointer position.
    pCapture->OnMouseCaptureEnded(0, 0, 0);
  }
  SSetDefaultCursor();
}

void TGuiEventTarget::DragEnter(int X, int Y, TDragContent* pContent)
{
  mLastMousePosition = TPointT<int>(X, Y);
  OnDragEnter(X, Y, pContent);
}

void TGuiEventTarget::DragLeave(int X, int Y, TDragContent* pContent)
{
  mLastMousePosition = TPointT<int>(X, Y);
  OnDragLeave(X, Y, pContent);
}

void TGuiEventTarget::DragOver(int X, int Y, TDragContent* pContent)
{
  mLastMousePosition = TPointT<int>(X, Y);
  OnDragOver(X, Y, pContent);
}

void TGuiEventTarget::Drop(int X, int Y, TDragContent* pContent, int Operation)
{
  // Held past the clearing below, because the source is told only after the drag has ended and may
  // then start another.
  const TPtr<TDragContent> pKept = SStatics().mpDragContent;
  mLastMousePosition = TPointT<int>(X, Y);
  OnDrop(X, Y, pContent, Operation);
  SStatics().mpDragContent = nullptr;
  if (pKept)
  {
    if (TPtr<TGuiEventTarget> pSource = pKept->SourceView())
    {
      pSource->OnDragFinished(pKept, Operation);
    }
  }
  SSetDefaultCursor();
}
