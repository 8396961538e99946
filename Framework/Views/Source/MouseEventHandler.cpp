/*
 * Turns the mouse events of one window into calls on its main frame view, and drives capture, drag
 * and drop, cursor shape, tool tips and button auto-repeat around them. HandleMouseEvent stores
 * position and button state first, because DispatchMouseEvent and MouseFlags read them from the
 * members. HandleEvent does the timed work once per frame: it sends synthesized releases for held
 * buttons and opens tool tips that are due. Capture and drag state live in statics of
 * TGuiEventTarget, not in this object. The view or its window can be absent, so Window() may
 * return null and its callers check for that.
 */
#include "Framework/Views/Source/MouseEventHandler.h"

#include "Framework/Application/Source/ApplicationEventQueue.h"
#include "Framework/Application/Source/KeyboardKey.h"
#include "Framework/Application/Source/MouseEvent.h"
#include "Framework/CoreTypes/Source/StringTranslation.h"
#include "Framework/CoreTypes/Source/System.h"
#include "Framework/Document/Source/DocumentRoot.h"
#include "Framework/Graphics/Source/Cursor.h"
#include "Framework/Skin/Source/BaseViewsPrefs.h"
#include "Framework/Views/Source/DragContent.h"
#include "Framework/Views/Source/FocusRootView.h"
#include "Framework/Views/Source/MainFrameView.h"
#include "Framework/Views/Source/ToolTipWindow.h"
#include "Framework/Views/Source/ViewWindow.h"

#include <algorithm>
#include <memory>

namespace
{
  // A press older than this starts the auto-repeat of its button.
  const float kAutoRepeatDelayMs = 600.0f;

  TCursor* SCursor()
  {
    return TSingleton<TCursor>::SInstance();
  }

  void SSetCursorShape(int Shape)
  {
    if (TCursor* pCursor = SCursor())
    {
      pCursor->SetShape(Shape);
    }
  }

  // Depends on the press types, and likewise the double clicks, being consecutive values in
  // TMouseEvent. A double click counts as a press.
  bool SIsPress(int Type)
  {
    return (Type >= TMouseEvent::kLeftButtonDown && Type <= TMouseEvent::kMiddleButtonDown) ||
      (Type >= TMouseEvent::kLeftButtonDoubleClick && Type <= TMouseEvent::kMiddleButtonDoubleClick);
  }

  bool SIsRelease(int Type)
  {
    return Type >= TMouseEvent::kLeftButtonUp && Type <= TMouseEvent::kMiddleButtonUp;
  }

  bool SIsWheel(int Type)
  {
    return Type >= TMouseEvent::kWheelUp && Type <= TMouseEvent::kWheelRight;
  }

  // 0 left, 1 right, 2 middle.
  int SButtonOf(int Type)
  {
    // Tests the groups from the highest values down, so it relies on down, up and double click
    // following each other in that order. It is meant for types that passed SIsPress or
    // SIsRelease; a wheel type would give no valid button index.
    if (Type >= TMouseEvent::kLeftButtonDoubleClick)
    {
      return Type - TMouseEvent::kLeftButtonDoubleClick;
    }
    if (Type >= TMouseEvent::kLeftButtonUp)
    {
      return Type - TMouseEvent::kLeftButtonUp;
    }
    return Type - TMouseEvent::kLeftButtonDown;
  }

  // Covers both rectangles and the gap between them: (0,0,10,10) and (20,5,10,10) give
  // (0,0,30,15). An empty rectangle would still stretch the result, which is why UpdateDragImages
  // starts from its first visible image.
  TRectT<int> SUnion(const TRectT<int>& A, const TRectT<int>& B)
  {
    const int Left = std::min(A.Left(), B.Left());
    const int Top = std::min(A.Top(), B.Top());
    const int Right = std::max(A.Right(), B.Right());
    const int Bottom = std::max(A.Bottom(), B.Bottom());
    return TRectT<int>(Left, Top, Right - Left, Bottom - Top);
  }

  // The value is used as an interval in milliseconds, so a larger number repeats more slowly.
  // Without preferences it is 20 for the left button and 60 for the right.
  int SRepeatRate(bool Left)
  {
    const TBaseViewsPrefs* pPrefs = TSingleton<TBaseViewsPrefs>::SInstance();
    if (!pPrefs)
    {
      return Left ? 20 : 60;
    }
    return Left ? pPrefs->mLeftMouseButtonRepeatRate.Value() :
      pPrefs->mRightMouseButtonRepeatRate.Value();
  }
}

TMouseEventHandler::TMouseEventHandler(TMainFrameView* pMainFrameView)
  : mMousePosition(0, 0),
    mToolTipWasShown(false),
    mpMainFrameView(pMainFrameView)
{
  // A button may already be down when the handler is created, and its press event will not come
  // here.
  if (const TCursor* pCursor = SCursor())
  {
    mLeftButton.mIsHeld = pCursor->IsLeftButtonDown();
    mMiddleButton.mIsHeld = pCursor->IsMiddleButtonDown();
    mRightButton.mIsHeld = pCursor->IsRightButtonDown();
  }
}

TMouseEventHandler::~TMouseEventHandler() = default;

// Null when the view is gone, when it is not attached, or when its link has no window of type
// TViewWindow.
TViewWindow* TMouseEventHandler::Window() const
{
  TMainFrameView* pView = mpMainFrameView.Object();
  TMainFrameWindowLink* pLink = pView ? pView->Window() : nullptr;
  return pLink ? dynamic_cast<TViewWindow*>(pLink->LinkedWindow()) : nullptr;
}

bool TMouseEventHandler::IsShownInWindow() const
{
  const TMainFrameView* pView = mpMainFrameView.Object();
  return pView && pView->Window();
}

// -------------------------------------------------------------------------------------------------

void TMouseEventHandler::HandleMouseEvent(TMouseEvent* pEvent)
{
  // A move that goes nowhere must not restart mLastMouseActivity, or a resting pointer could keep
  // postponing its tool tip.
  if (pEvent->IsMoveEvent() && pEvent->Position() == mMousePosition)
  {
    return;
  }
  mMousePosition = pEvent->Position();
  UpdateButtonState(pEvent->Type(), pEvent->IsSynthesized());
  DispatchMouseEvent(pEvent->Type());
  mLastMouseActivity.Start();
  UpdateToolTip(true);
}

// Keeps the held and repeat marks that MouseFlags, DispatchMouseEvent and the auto-repeat rely on.
// It has to run before the event is dispatched.
void TMouseEventHandler::UpdateButtonState(int Type, bool IsSynthesized)
{
  TButtonState* Buttons[3] = { &mLeftButton, &mRightButton, &mMiddleButton };
  if (SIsPress(Type))
  {
    const int Button = SButtonOf(Type);
    for (int i = 0; i < 3; ++i)
    {
      // A press makes its button the single held one; the marks of the other two are cleared.
      Buttons[i]->mIsHeld = (i == Button);
    }
    Buttons[Button]->mPressTime.Start();
  }
  else if (SIsRelease(Type))
  {
    const int Button = SButtonOf(Type);
    for (int i = 0; i < 3; ++i)
    {
      if (i != Button)
      {
        Buttons[i]->mIsHeld = false;
      }
    }
    // A synthesized release is a repeat: the button stays held and is marked as having fired. A
    // left button held for long thus yields releases that carry both the left button and the
    // auto-repeat flag.
    if (IsSynthesized)
    {
      Buttons[Button]->mRepeatFired = true;
    }
    else
    {
      Buttons[Button]->mIsHeld = false;
    }
  }
  // A real press, release or wheel event ends the repeat marks, while moves leave them alone. The
  // final real release therefore counts as no repeat, and DispatchMouseEvent ends the capture for
  // it.
  if (Type != TMouseEvent::kMoved && !IsSynthesized)
  {
    for (int i = 0; i < 3; ++i)
    {
      Buttons[i]->mRepeatFired = false;
    }
  }
}

int TMouseEventHandler::MouseFlags(int Type) const
{
  int Flags = 0;
  if (const TViewWindow* pWindow = Window())
  {
    if (pWindow->IsModifierPressed(TKeyboardKey::kControl))
    {
      Flags |= kMouseFlagControl;
    }
    if (pWindow->IsModifierPressed(TKeyboardKey::kAlt))
    {
      Flags |= kMouseFlagAlt;
    }
    if (pWindow->IsModifierPressed(TKeyboardKey::kShift))
    {
      Flags |= kMouseFlagShift;
    }
  }
  // The middle button is left out because AutoRepeatButtons does not repeat it.
  if ((Type == TMouseEvent::kLeftButtonUp && mLeftButton.mRepeatFired) ||
      (Type == TMouseEvent::kRightButtonUp && mRightButton.mRepeatFired))
  {
    Flags |= kMouseFlagAutoRepeat;
  }
  if (mLeftButton.mIsHeld)
  {
    Flags |= kMouseFlagLeftButton;
  }
  if (mRightButton.mIsHeld)
  {
    Flags |= kMouseFlagRightButton;
  }
  if (mMiddleButton.mIsHeld)
  {
    Flags |= kMouseFlagMiddleButton;
  }
  return Flags;
}

bool TMouseEventHandler::DispatchMouseEvent(int Type)
{
  // Keeps the view alive to the end, since a handler called below may remove it from its window.
  const TPtr<TMainFrameView> pView(mpMainFrameView.Object());
  if (!pView)
  {
    return false;
  }
  TViewWindow* pWindow = Window();
  std::unique_ptr<TDocumentRoot::TManeuverScope> pScope;
  // The scope lasts until the method returns, so document changes made by one event fall into one
  // maneuver. Moves with no button held open none.
  if (pWindow && (Type != TMouseEvent::kMoved || IsAnyButtonHeld()))
  {
    if (TDocumentRoot* pDocument = pWindow->Document())
    {
      pScope.reset(new TDocumentRoot::TManeuverScope(pDocument));
    }
  }
  // The caller has already updated position and buttons, so they are current when the block is
  // lifted.
  if (pView->IsInputBlocked())
  {
    return false;
  }
  const bool IsRepeat = mRightButton.mRepeatFired || mLeftButton.mRepeatFired;
  const bool IsRelease = SIsRelease(Type);
  const int X = mMousePosition.X();
  const int Y = mMousePosition.Y();

  // A move with no button held cannot belong to a capture or drag. Both are ended before the move
  // is dispatched, so that the view under the pointer gets it.
  if (Type == TMouseEvent::kMoved && !IsAnyButtonHeld())
  {
    // A release that never came.
    if (TGuiEventTarget::SHasMouseCapture())
    {
      TGuiEventTarget::EndMouseCapture(X, Y, MouseFlags(Type));
    }
    if (TGuiEventTarget::SIsDragging())
    {
      TGuiEventTarget::SCancelDrag();
    }
  }

  bool Handled = false;
  if (!TGuiEventTarget::SIsDragging())
  {
    // The cursor is set before and again after the handling, because a handler can change what
    // lies under the pointer.
    UpdateCursor();
    if (Type == TMouseEvent::kMoved)
    {
      pView->UpdateMouseOver(X, Y, MouseFlags(Type));
    }
    Handled = pView->HandleMouseEvent(X, Y, Type, MouseFlags(Type));
    // Ends the capture after the view has seen the release. A repeat must keep it, as the button
    // is still down.
    if (!IsRepeat && IsRelease && TGuiEventTarget::SHasMouseCapture())
    {
      TGuiEventTarget::EndMouseCapture(X, Y, MouseFlags(Type));
    }
    UpdateCursor();
  }

  // Tested anew instead of with an else: the handler above may just have started a drag, and the
  // same event then already updates its cursor, target and images.
  if (TGuiEventTarget::SIsDragging())
  {
    Handled = true;
    // Held because a drop or a cancel can let go of the content while it is still in use here.
    const TPtr<TDragContent> pContent(TGuiEventTarget::SDragContent());
    if (SIsWheel(Type))
    {
      if (const TPtr<TMainFrameView> pFrame = DropFrameView())
      {
        const TPointT<int> Position = DropPosition();
        // The wheel keeps scrolling during a drag, in the frame the content would be dropped on
        // and in that frame's coordinates.
        pFrame->HandleMouseEvent(Position.X(), Position.Y(), Type, MouseFlags(Type));
      }
      UpdateDragImages();
    }
    else
    {
      const int Operation = DragOperation();
      UpdateDragCursor(Operation);
      UpdateDropTarget();
      UpdateDragImages();
      ShowDropHint();
      // The target callbacks above can end the drag themselves, hence the second SIsDragging test.
      if (!IsRepeat && IsRelease && TGuiEventTarget::SIsDragging())
      {
        // The target is looked up again for the drop. If there is none, or it refuses the content,
        // the drag is cancelled.
        const TPtr<TView> pTarget(FindDropTarget());
        const TPointT<int> Position = DropPosition();
        if (pTarget && pTarget->AcceptsDrop(Position.X(), Position.Y(), pContent, Operation))
        {
          pTarget->Drop(Position.X(), Position.Y(), pContent, Operation);
        }
        else
        {
          TGuiEventTarget::SCancelDrag();
        }
      }
    }
  }
  return Handled;
}

// Handles one button per frame: it waits out the delay, corrects a missed release, or sends one
// synthesized release when the interval has passed.
void TMouseEventHandler::AutoRepeatButton(TButtonState& rButton, TButtonState& rOther,
  bool IsDown, bool IsOtherDown, int ReleaseType, int RepeatRateMs)
{
  if (!rButton.mIsHeld || rButton.mPressTime.DiffInMs() <= kAutoRepeatDelayMs)
  {
    return;
  }
  if (!IsDown)
  {
    // The release was missed.
    rButton.mIsHeld = false;
    if (!rOther.mIsHeld && IsOtherDown)
    {
      rOther.mIsHeld = true;
    }
    return;
  }
  if (rButton.mLastRepeatTime.DiffInMs() > (float)RepeatRateMs)
  {
    // The interval restarts from now, so missed repeats are not made up: a frame of 100 ms at an
    // interval of 20 ms sends one release, not five.
    rButton.mLastRepeatTime.Start();
    if (TApplicationEventQueue* pQueue = TSingleton<TApplicationEventQueue>::SInstance())
    {
      // The true argument marks the event as synthesized, which is what makes UpdateButtonState
      // keep the button held.
      const TPtr<TApplicationEvent> pRelease(new TMouseEvent(ReleaseType, mMousePosition, true,
        TWeakPtr<TWindow>(Window())));
      pQueue->SendEvent(pRelease.Object());
    }
  }
}

void TMouseEventHandler::AutoRepeatButtons()
{
  // Asking the pointer is a round trip to the server: only a button held
  // beyond the delay needs the answer, so an idle frame asks nothing.
  const auto MayRepeat = [](const TButtonState& rButton)
  {
    return rButton.mIsHeld && rButton.mPressTime.DiffInMs() > kAutoRepeatDelayMs;
  };
  if (!MayRepeat(mLeftButton) && !MayRepeat(mRightButton))
  {
    return;
  }
  const TCursor* pCursor = SCursor();
  // Without a cursor both buttons read as up, and a button held beyond the delay is then treated
  // as released.
  const bool LeftDown = pCursor && pCursor->IsLeftButtonDown();
  const bool RightDown = pCursor && pCursor->IsRightButtonDown();
  AutoRepeatButton(mLeftButton, mRightButton, LeftDown, RightDown, TMouseEvent::kLeftButtonUp,
    SRepeatRate(true));
  // The middle button never repeats.
  AutoRepeatButton(mRightButton, mLeftButton, RightDown, LeftDown, TMouseEvent::kRightButtonUp,
    SRepeatRate(false));
}

void TMouseEventHandler::UpdateCursor()
{
  TMainFrameView* pView = mpMainFrameView.Object();
  const TViewWindow* pWindow = Window();
  if (!pView || !pWindow || !pWindow->IsVisible())
  {
    SSetCursorShape(TCursor::kDefault);
    return;
  }
  TView* pCursorView = pView->FindCursorView(mMousePosition.X(), mMousePosition.Y());
  // During a drag the shape belongs to UpdateDragCursor and must not be overwritten here.
  if (TGuiEventTarget::SIsDragging() || !TCursor::AcceptsViewCursor(SCursor()))
  {
    return;
  }
  // A cursor value of -1 means that the view sets no shape of its own.
  SSetCursorShape((pCursorView && pCursorView->Cursor() != -1) ? pCursorView->Cursor() :
    TCursor::kDefault);
}

// Follows the same state as HandleMouseEvent but dispatches nothing to the view.
void TMouseEventHandler::TrackMouseEventOutside(TMouseEvent* pEvent)
{
  if (!(pEvent->IsMoveEvent() && pEvent->Position() == mMousePosition))
  {
    mMousePosition = pEvent->Position();
    UpdateButtonState(pEvent->Type(), pEvent->IsSynthesized());
    mLastMouseActivity.Start();
  }
  // A real release ends capture and drag even though no view receives it. A synthesized one does
  // not, as its button is still down.
  if (pEvent->IsButtonUpEvent() && !pEvent->IsSynthesized())
  {
    if (TGuiEventTarget::SHasMouseCapture())
    {
      TGuiEventTarget::EndMouseCapture(pEvent->Position().X(), pEvent->Position().Y(),
        MouseFlags(pEvent->Type()));
    }
    TGuiEventTarget::SCancelDrag();
  }
}

void TMouseEventHandler::OnWindowDeactivated()
{
  TToolTipWindow* pToolTip = TToolTipWindow::SInstance();
  if (pToolTip && pToolTip->IsOpen() && pToolTip != Window())
  {
    pToolTip->Close();
  }
  // Saved before the reset below, because ending the capture needs the last real position.
  const TPointT<int> Position = mMousePosition;
  mLeftButton.mIsHeld = false;
  mRightButton.mIsHeld = false;
  mMiddleButton.mIsHeld = false;
  // Makes the next move count as new even if the pointer has not left its old place. Without the
  // reset, a return to (40,30) would be dropped by HandleMouseEvent.
  mMousePosition = TPointT<int>(-1, -1);
  TGuiEventTarget::SCancelDrag();
  if (TGuiEventTarget::SHasMouseCapture())
  {
    TGuiEventTarget::EndMouseCapture(Position.X(), Position.Y(), MouseFlags(TMouseEvent::kMoved));
  }
}

void TMouseEventHandler::OnWindowActivated()
{
  const TPtr<TMainFrameView> pView(mpMainFrameView.Object());
  TViewWindow* pWindow = Window();
  if (!pView || !pWindow || !pWindow->IsVisible())
  {
    SSetCursorShape(TCursor::kDefault);
    return;
  }
  UpdateCursor();
  const TCursor* pCursor = SCursor();
  const TPointT<int> Point = pWindow->ScreenToClient(pCursor ? pCursor->MousePosition() :
    TPointT<int>(0, 0));
  // Presses and releases may have gone elsewhere while the window was inactive, so the buttons are
  // read from the pointer. The order left, right, middle must match Buttons below.
  const bool Reports[3] = {
    pCursor && pCursor->IsLeftButtonDown(),
    pCursor && pCursor->IsRightButtonDown(),
    pCursor && pCursor->IsMiddleButtonDown()
  };
  TButtonState* Buttons[3] = { &mLeftButton, &mRightButton, &mMiddleButton };
  for (int i = 0; i < 3; ++i)
  {
    Buttons[i]->mIsHeld = Reports[i];
    Buttons[i]->mLastRepeatTime.Start();
    if (Reports[i])
    {
      // A button held across the activation waits the full delay again before it repeats.
      Buttons[i]->mPressTime.Start();
    }
  }
  // The click that brought the window to the front goes to the main frame
  // view when the view under it swallows focus clicks.
  if (IsAnyButtonHeld() && pWindow->RootWindow()->ModalChildWindow() != pWindow)
  {
    TFocusRootView* pRoot = pView->FocusRootViewAt(Point.X(), Point.Y());
    const int Flags = MouseFlags(TMouseEvent::kMoved);
    if (pRoot && pRoot->SwallowsFocusClickInChain(Point.X(), Point.Y(), Flags))
    {
      pView->BeginMouseCapture(Point.X(), Point.Y(), Flags);
    }
  }
}

bool TMouseEventHandler::HandleEvent(TApplicationEvent* pEvent)
{
  // Frame events matter just while the view is attached. The result is true for every event,
  // whether it was used or not.
  if (dynamic_cast<TBeginOfNewFrameEvent*>(pEvent) && IsShownInWindow())
  {
    const TPtr<TMainFrameView> pHold(mpMainFrameView.Object());
    AutoRepeatButtons();
    UpdateToolTip(false);
  }
  return true;
}

// Mouse events can close a tool tip, while frames open one or change its text. That way a tip
// appears from time passing with the pointer at rest, not from movement.
void TMouseEventHandler::UpdateToolTip(bool FromMouseEvent)
{
  const TBaseViewsPrefs* pPrefs = TSingleton<TBaseViewsPrefs>::SInstance();
  const bool ShowToolTips = !pPrefs || pPrefs->mShowTooltips.Value();
  const bool Dragging = TGuiEventTarget::SIsDragging();
  TToolTipWindow* pToolTip = TToolTipWindow::SInstance();
  const bool Open = pToolTip && pToolTip->IsOpen();
  if (!ShowToolTips || Dragging)
  {
    if (pToolTip && FromMouseEvent && Open)
    {
      pToolTip->Close();
    }
    return;
  }

  TWindow* pUnderMouse = TWindow::SWindowUnderMouse();
  // A tip under the pointer stands for its parent window; otherwise it would hide the view it
  // describes from the search below.
  if (pUnderMouse && pUnderMouse->Type() == TWindow::kToolTip)
  {
    pUnderMouse = pUnderMouse->ParentWindow();
  }
  if (!pUnderMouse)
  {
    return;
  }
  // A pop-up also counts as active when its parent is.
  const bool Active = pUnderMouse->IsActive() || (pUnderMouse->Type() == TWindow::kPopup &&
    pUnderMouse->ParentWindow() && pUnderMouse->ParentWindow()->IsActive());
  TMainFrameView* pMainFrame = mpMainFrameView.Object();
  // Each handler looks after its own window, so one whose window is not under the pointer leaves
  // the tip alone.
  if (!Active || !pMainFrame || pUnderMouse != Window())
  {
    return;
  }
  const TPtr<TMainFrameView> pHold(pMainFrame);
  TView* pView = pMainFrame->FindToolTipView(mMousePosition.X(), mMousePosition.Y());

  bool Wanted = pView && !FromMouseEvent;
  if (Wanted && Open)
  {
    // An open tip that already shows this text needs no update.
    Wanted = pView->CurrentToolTipText() != pToolTip->Text();
  }
  // Reached with an open tip when the mouse did something, or when a frame finds no view with a
  // tip under the pointer. The tip stays while the pointer is still over its owner and no press
  // has occurred there since it entered.
  if (!Wanted && ((FromMouseEvent && Open) || (!pView && !FromMouseEvent && Open)))
  {
    const bool Stays = pToolTip->OwnerView() && pToolTip->OwnerView() == pView &&
      !pView->WasPressedSinceMouseEnter();
    if (!Stays)
    {
      pToolTip->Close();
    }
  }
  if (Wanted)
  {
    // A first tip needs 750 ms without mouse activity. If one was last seen less than 250 ms ago
    // the wait is skipped: reaching the next view after 100 ms shows its tip on the next frame,
    // after 400 ms the full wait applies.
    const bool Due = (mToolTipWasShown && mToolTipLastSeen.DiffInMs() < 250.0f) ||
      mLastMouseActivity.DiffInMs() > 750.0f;
    if (Due && !pView->WasPressedSinceMouseEnter())
    {
      if (Open)
      {
        pToolTip->ShowFor(pView);
      }
      else
      {
        new TToolTipWindow(pView);
      }
    }
  }

  // Asked again, because the code above may have closed or created the window. While a tip is
  // open, this moves the start of the 250 ms forward.
  TToolTipWindow* pCurrent = TToolTipWindow::SInstance();
  if (pCurrent && pCurrent->IsOpen())
  {
    mToolTipLastSeen.Start();
    mToolTipWasShown = true;
  }
}

// -------------------------------------------------------------------------------------------------
// Drag and drop

int TMouseEventHandler::DragOperation() const
{
  const TDragContent* pContent = TGuiEventTarget::SDragContent();
  const TViewWindow* pWindow = Window();
  if (!pContent || !pWindow)
  {
    return TGuiEventTarget::kMove;
  }
  // Control is judged before Alt. Control with Shift clones if the content allows both copy and
  // clone, and copies if it allows copy alone. If copying is not allowed, Alt is tried next, and
  // moving is the fallback.
  if (pWindow->IsModifierPressed(TKeyboardKey::kControl) && pContent->AllowsCopy())
  {
    if (pWindow->IsModifierPressed(TKeyboardKey::kShift) && pContent->AllowsClone())
    {
      return TGuiEventTarget::kClone;
    }
    return TGuiEventTarget::kCopy;
  }
  if (pWindow->IsModifierPressed(TKeyboardKey::kAlt) && pContent->AllowsAlias())
  {
    return TGuiEventTarget::kAlias;
  }
  return TGuiEventTarget::kMove;
}

void TMouseEventHandler::UpdateDragCursor(int Operation)
{
  // Indexed by the operation value, so its order must follow that of the operations; the range
  // test below keeps the index inside the table.
  static const int kShapes[4] = {
    TCursor::kCanDrop, TCursor::kCanCopy, TCursor::kCanCreateAlias, TCursor::kCanClone
  };
  if (Operation < 0 || Operation > 3)
  {
    return;
  }
  TDragContent* pContent = TGuiEventTarget::SDragContent();
  TView* pTarget = FindDropTarget();
  const TPointT<int> Position = DropPosition();
  const bool Accepts = pTarget && pContent &&
    pTarget->AcceptsDrop(Position.X(), Position.Y(), pContent, Operation);
  SSetCursorShape(Accepts ? kShapes[Operation] : TCursor::kCanNotDrop);
}

// Falls back to this handler's own frame while no other frame has been found under the pointer.
TMainFrameView* TMouseEventHandler::DropFrameView() const
{
  TMainFrameView* pDrop = mpDropFrameView.Object();
  return pDrop ? pDrop : mpMainFrameView.Object();
}

TPointT<int> TMouseEventHandler::DropPosition() const
{
  TMainFrameView* pDrop = mpDropFrameView.Object();
  const TViewWindow* pWindow = Window();
  if (!pDrop || !pDrop->Window() || !pWindow)
  {
    return mMousePosition;
  }
  // Goes through screen coordinates. With this client area at (100,100) and the other at
  // (300,120), the pointer at (250,40) is (350,140) on screen and (50,20) in the drop frame.
  return pDrop->Window()->ScreenToClient(pWindow->ClientToScreen(mMousePosition));
}

TView* TMouseEventHandler::FindDropTarget() const
{
  TDragContent* pContent = TGuiEventTarget::SDragContent();
  if (!pContent)
  {
    return nullptr;
  }
  // Content that stays in its source view is searched for a target from that view alone. A source
  // that is no TView gives no target.
  TView* pFrom = pContent->StaysInSourceView() ?
    dynamic_cast<TView*>(pContent->SourceView()) : DropFrameView();
  if (!pFrom)
  {
    return nullptr;
  }
  const TPointT<int> Position = DropPosition();
  return pFrom->FindDropTarget(Position.X(), Position.Y(), pContent, DragOperation());
}

// Settles the frame first, because both DropPosition and FindDropTarget depend on it, and then
// tells the old and new targets about the change.
void TMouseEventHandler::UpdateDropTarget()
{
  TDragContent* pContent = TGuiEventTarget::SDragContent();
  if (!pContent)
  {
    return;
  }
  if (pContent->StaysInSourceView())
  {
    mpDropFrameView = mpMainFrameView.Object();
  }
  else if (TWindow* pUnder = TWindow::SWindowUnderMouse())
  {
    TMainFrameView* pDrop = mpDropFrameView.Object();
    const TWindow* pDropWindow = (pDrop && pDrop->Window()) ? pDrop->Window()->LinkedWindow() :
      nullptr;
    // The frame is looked up just when the window under the pointer changes. A window that is no
    // TViewWindow clears it, and DropFrameView then returns the handler's own frame.
    if (pUnder != pDropWindow)
    {
      TViewWindow* pViewWindow = dynamic_cast<TViewWindow*>(pUnder);
      mpDropFrameView = pViewWindow ? pViewWindow->MainFrameView() : nullptr;
    }
  }
  const TPointT<int> Position = DropPosition();
  const TPtr<TView> pTarget(FindDropTarget());
  const TPtr<TGuiEventTarget> pOld(pContent->CurrentTarget());
  // The new target is entered before the old one is left, and the content names the old one until
  // both calls are done. Either may be null, so leaving every target stores null.
  if (pTarget.Object() != pOld.Object())
  {
    if (pTarget)
    {
      pTarget->DragEnter(Position.X(), Position.Y(), pContent);
    }
    if (pOld)
    {
      pOld->DragLeave(Position.X(), Position.Y(), pContent);
    }
    pContent->SetCurrentTarget(pTarget);
  }
  else if (pTarget)
  {
    pTarget->DragOver(Position.X(), Position.Y(), pContent);
  }
}

void TMouseEventHandler::UpdateDragImages()
{
  const TPtr<TMainFrameView> pFrame(DropFrameView());
  const TPtr<TDragContent> pContent(TGuiEventTarget::SDragContent());
  if (!pFrame || !pContent || pContent->DragImages().IsEmpty())
  {
    return;
  }
  // A copy, so that a change to the content's own list during the loop does not disturb the
  // indexes.
  const TList<TDragContent::TDragImage> Images(pContent->DragImages());
  const TPointT<int> Position = DropPosition();
  const TPointT<int> FrameSize = pFrame->Size();
  bool HasUnion = false;
  TRectT<int> Union;
  for (int i = 0; i < Images.Size(); ++i)
  {
    const TPtr<TView> pImage(Images[i].mpView);
    if (!pImage)
    {
      continue;
    }
    // An image is a subview of the frame it floats over, so it changes parent when the drag
    // crosses into another window.
    if (pImage->Parent() != pFrame.Object())
    {
      if (TView* pParent = pImage->Parent())
      {
        pParent->RemoveSubview(pImage);
      }
      pFrame->AddSubview(pImage);
    }
    // Subtracting the grab offset keeps the grabbed spot of the image under the pointer.
    int Coordinates[2] = {
      Position.X() - Images[i].mGrabOffset.X(),
      Position.Y() - Images[i].mGrabOffset.Y()
    };
    // A single image can be kept 4 units inside the frame. In a frame 200 wide, an image 50 wide
    // wanted at 160 fails 160 + 4 + 50 <= 200 and moves to 146; wanted at -10 it moves to 4.
    if (Images.Size() == 1 && Images[i].mKeepInsideWindow)
    {
      const int Extents[2] = { pImage->Width(), pImage->Height() };
      const int Frames[2] = { FrameSize.X(), FrameSize.Y() };
      for (int Axis = 0; Axis < 2; ++Axis)
      {
        if (Coordinates[Axis] < 4)
        {
          Coordinates[Axis] = 4;
        }
        else if (Coordinates[Axis] + 4 + Extents[Axis] > Frames[Axis])
        {
          Coordinates[Axis] = std::max(0, Frames[Axis] - Extents[Axis] - 4);
        }
      }
    }
    const TPointT<int> NewPosition(Coordinates[0], Coordinates[1]);
    if (NewPosition != pImage->Position())
    {
      pImage->SetPosition(NewPosition);
      const TRectT<int> Rect = pImage->AbsoluteRect();
      TRectT<int> Clipped = Rect;
      // The clipped rectangle decides just whether the image is visible at all. The union takes
      // the full one.
      Clipped.Intersect(pFrame->AbsoluteRect());
      if (Clipped.Width() > 0 && Clipped.Height() > 0)
      {
        Union = HasUnion ? SUnion(Union, Rect) : Rect;
        HasUnion = true;
      }
    }
  }
  if (HasUnion && Union.Width() > 0 && Union.Height() > 0)
  {
    pFrame->InvalidateRect(Union);
  }
}

void TMouseEventHandler::ShowDropHint()
{
  TDragContent* pContent = TGuiEventTarget::SDragContent();
  const TPtr<TView> pTarget(FindDropTarget());
  const TPointT<int> Position = DropPosition();
  const int Operation = DragOperation();
  if (!pContent || !pTarget || !pTarget->AcceptsDrop(Position.X(), Position.Y(), pContent,
      Operation))
  {
    return;
  }
  const TString Description = pTarget->DropDescription(pContent, Operation);
  TString Message;
  // A target's own description wins. Otherwise the text is built from what the content allows:
  // copy and alias give "Hold down modifiers: CONTROL to copy, ALT to create aliases, instead of
  // moving." before translation. Content that can just be moved leaves the message empty.
  if (Description.IsEmpty())
  {
    TString Control("Control");
    TString Shift("Shift");
    TString Alt("Alt");
    Control.ToUpper();
    Shift.ToUpper();
    Alt.ToUpper();
    TList<TString> Entries;
    if (pContent->AllowsCopy())
    {
      Entries.Append(TStringTranslation::Translate("%s to copy", Control));
    }
    if (pContent->AllowsClone())
    {
      Entries.Append(TStringTranslation::Translate("%s/%s to clone", Control, Shift));
    }
    if (pContent->AllowsAlias())
    {
      Entries.Append(TStringTranslation::Translate("%s to create aliases", Alt));
    }
    if (!Entries.IsEmpty())
    {
      Message = TStringTranslation::Translate("Hold down modifiers: ");
      for (int i = 0; i < Entries.Size(); ++i)
      {
        if (i > 0)
        {
          Message += ", ";
        }
        Message += Entries[i];
      }
      Message += ", instead of moving.";
    }
  }
  else
  {
    Message = TStringTranslation::Translate("Hold down modifiers: ") + Description;
  }
  TSystem::ShowMessage(Message, TSystem::kInfo);
}
