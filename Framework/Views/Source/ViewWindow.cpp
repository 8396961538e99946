/*
 * Ties a native window to a view tree and turns its mouse and key events into maneuvers of a
 * document. An input event opens a maneuver if none is open, runs through the handler made for the
 * main frame view, and a matching release closes the maneuver. mInputManeuverState records which
 * kind of event opened it, so that a key release does not cut short a mouse drag and the reverse.
 * Closing the window or losing the focus queues the end of the maneuver as a command, while
 * deactivating the application ends it at once. The other hooks pass notifications on to the main
 * frame view, if there is one.
 */
#include "Framework/Views/Source/ViewWindow.h"

#include "Framework/Application/Source/KeyBindings.h"
#include "Framework/Application/Source/KeyboardEvent.h"
#include "Framework/Application/Source/MouseEvent.h"
#include "Framework/CoreTypes/Source/ThreadCommunicator.h"
#include "Framework/CoreTypes/Source/ThreadManager.h"
#include "Framework/Document/Source/DocumentRoot.h"
#include "Framework/Views/Source/KeyboardEventHandler.h"
#include "Framework/Views/Source/MouseEventHandler.h"
#include "Framework/Views/Source/MultilineTextField.h"

TViewWindowClosePendingManeuverCommand::TViewWindowClosePendingManeuverCommand(
  TDocumentRoot* pDocument)
  : mpDocument(pDocument)
{
}

void TViewWindowClosePendingManeuverCommand::OnProcess()
{
  // The document is held weakly, so it may be gone by the time the command runs. The maneuver may
  // have ended by then too, for example by a mouse release handled in between, hence the second
  // test.
  if (TDocumentRoot* pDocument = mpDocument.Object())
  {
    if (pDocument->IsInManeuver())
    {
      pDocument->EndManeuver();
    }
  }
}

// -------------------------------------------------------------------------------------------------

TViewWindow::TViewWindow(TWindow* pParentWindow, int Type)
  : TWindow(pParentWindow, Type),
    mInputManeuverState(kNoInputManeuver)
{
}

TViewWindow::~TViewWindow()
{
  // The handlers were built on the view's pointer, so they go before the view is detached and
  // released.
  mpDocument = nullptr;
  mpKeyboardEventHandler = nullptr;
  mpMouseEventHandler = nullptr;
  // A main frame view that someone else holds outlives the window: it must
  // not keep a link to it.
  if (mpMainFrameView)
  {
    mpMainFrameView->DetachFromWindow(nullptr);
  }
  mpMainFrameView = nullptr;
}

void TViewWindow::SetMainFrameView(TMainFrameView* pView)
{
  // Setting the same view again must change nothing: going on would detach the view and replace
  // its handlers, losing their state.
  if (pView == mpMainFrameView.Object())
  {
    return;
  }
  // Holds the new view across the detach, so that nothing released there can take it along.
  const TPtr<TMainFrameView> pNew(pView);
  if (mpMainFrameView)
  {
    mpMainFrameView->DetachFromWindow(pView);
    mpMouseEventHandler = nullptr;
    mpKeyboardEventHandler = nullptr;
  }
  mpMainFrameView = pNew;
  if (pView)
  {
    // The handlers exist before the view is attached, so code run by AttachToWindow already finds
    // them through this window.
    mpMouseEventHandler = new TMouseEventHandler(pView);
    mpKeyboardEventHandler = new TKeyboardEventHandler(pView);
    pView->AttachToWindow(this);
    // A window already on screen passes on its size and visibility here; later changes arrive
    // through OnResized and OnVisibilityChanged.
    if (IsShown())
    {
      const TViewUpdateLock Lock(pView);
      UpdateMainFrameViewSize();
      pView->SetVisible(IsVisible());
    }
  }
}

void TViewWindow::SetDocument(TDocumentRoot* pDocument)
{
  mpDocument = pDocument;
}

TDocumentRoot* TViewWindow::Document() const
{
  // The walk starts at this window. A window with no document, or whose document has been
  // destroyed, is passed over, and so is an ancestor that is not a view window.
  for (const TWindow* pWindow = this; pWindow; pWindow = pWindow->ParentWindow())
  {
    if (const TViewWindow* pViewWindow = dynamic_cast<const TViewWindow*>(pWindow))
    {
      if (TDocumentRoot* pDocument = pViewWindow->mpDocument.Object())
      {
        return pDocument;
      }
    }
  }
  return nullptr;
}

void TViewWindow::RunModal()
{
  // Held weakly because the document may be destroyed while the dialog runs.
  const TWeakPtr<TDocumentRoot> pDocument(Document());
  // Taken before the dialog's events can change it and put back with the reopened maneuver. With
  // the value 0, neither a key release nor a mouse release is ruled out as the one that ends it.
  const int State = mInputManeuverState;
  TWindow::RunModal();
  // The dialog's own input closed the maneuver of the event that opened it:
  // open one again for that event's release to close.
  if (TDocumentRoot* pRoot = pDocument.Object())
  {
    if (!pRoot->IsInManeuver())
    {
      pRoot->BeginManeuver();
      mInputManeuverState = State;
    }
  }
}

void TViewWindow::SInvalidateTree(TWindow* pWindow)
{
  if (!pWindow)
  {
    return;
  }
  pWindow->Invalidate();
  const TList<TPtr<TWindow> > Children = pWindow->ChildWindows();
  for (int i = 0; i < Children.Size(); ++i)
  {
    // A child of another window type is skipped together with everything below it.
    if (dynamic_cast<TViewWindow*>(Children[i].Object()))
    {
      SInvalidateTree(Children[i]);
    }
  }
}

void TViewWindow::UpdateMainFrameViewSize()
{
  if (!mpMainFrameView)
  {
    return;
  }
  const TViewUpdateLock Lock(mpMainFrameView);
  TPointT<int> Size = ClientSize();
  const TPointT<int> Minimum = MinimumSize();
  // The view never gets smaller than the minimum and may then exceed the client area: a client
  // size of 300 x 200 with a minimum of 400 x 0 gives 400 x 200.
  if (Minimum.X() != 0 || Minimum.Y() != 0)
  {
    Size = TPointT<int>(std::max(Size.X(), Minimum.X()), std::max(Size.Y(), Minimum.Y()));
  }
  mpMainFrameView->SetSize(Size);
}

void TViewWindow::PostClosePendingManeuver()
{
  TDocumentRoot* pDocument = Document();
  // Only a maneuver that this window's input opened is closed here; one opened elsewhere leaves
  // the state at 0 and is left alone.
  if (!pDocument || !pDocument->IsInManeuver() || mInputManeuverState == kNoInputManeuver)
  {
    return;
  }
  // Cleared before posting, so that a focus loss followed by a close queues one command and not
  // two.
  mInputManeuverState = kNoInputManeuver;
  TThreadCommunicator* pCommunicator = TThreadCommunicator::SThreadCommunicator();
  TCommand* pCommand = new TViewWindowClosePendingManeuverCommand(pDocument);
  if (pCommunicator && pCommand)
  {
    pCommunicator->AddCommand(TThreadManager::kGui, pCommand);
  }
  else
  {
    // Without a queue (or with the pools at their bound) the maneuver ends
    // now rather than never.
    TPtr<TCommand> pHold(pCommand);
    // pHold takes the command that no queue accepted and releases it at the end of this block.
    pDocument->EndManeuver();
  }
}

// -------------------------------------------------------------------------------------------------

void TViewWindow::OnClose()
{
  PostClosePendingManeuver();
}

void TViewWindow::OnMoved()
{
}

void TViewWindow::OnResized()
{
  UpdateMainFrameViewSize();
}

void TViewWindow::UpdateVisibility()
{
  // The view gets the window's visibility first, so it is up to date when the window is
  // invalidated.
  OnVisibilityChanged();
  TWindow::Invalidate();
}

void TViewWindow::OnChildWindowAdded(TWindow* pChild)
{
  // Other child types need no repaint. For a modal dialog the whole tree is invalidated from the
  // root down before the root paints.
  if (pChild && pChild->Type() == kModalDialog)
  {
    TWindow* pRoot = RootWindow();
    SInvalidateTree(pRoot);
    pRoot->Paint();
  }
}

void TViewWindow::OnChildWindowRemoved(TWindow* pChild)
{
  // Removing a modal dialog calls for the same repaint as adding one.
  OnChildWindowAdded(pChild);
}

void TViewWindow::OnVisibilityChanged()
{
  if (mpMainFrameView)
  {
    mpMainFrameView->SetVisible(IsVisible());
  }
}

void TViewWindow::OnFocusGained()
{
  // The local pointers keep the view and the handlers alive if a call below replaces the content.
  // The handlers are read only after RestoreFocus, so the current ones are told.
  const TPtr<TMainFrameView> pView(mpMainFrameView);
  if (!pView)
  {
    return;
  }
  pView->RestoreFocus();
  if (const TPtr<TMouseEventHandler> pMouse = mpMouseEventHandler)
  {
    pMouse->OnWindowActivated();
  }
  if (const TPtr<TKeyboardEventHandler> pKeys = mpKeyboardEventHandler)
  {
    pKeys->OnWindowActivated();
  }
}

void TViewWindow::OnFocusLost(TWindow* pNewFocusWindow)
{
  // Comes before the test for a view, so a window without content also gives up its maneuver. The
  // release that would have ended it may go to another window.
  PostClosePendingManeuver();
  const TPtr<TMainFrameView> pView(mpMainFrameView);
  if (!pView)
  {
    return;
  }
  pView->SaveFocus(pNewFocusWindow);
  if (const TPtr<TMouseEventHandler> pMouse = mpMouseEventHandler)
  {
    pMouse->OnWindowDeactivated();
  }
  if (const TPtr<TKeyboardEventHandler> pKeys = mpKeyboardEventHandler)
  {
    pKeys->OnWindowDeactivated();
  }
}

void TViewWindow::OnApplicationActivated()
{
  if (mpMainFrameView)
  {
    mpMainFrameView->OnApplicationActivated();
  }
  const TList<TPtr<TWindow> > Children = ChildWindows();
  for (int i = 0; i < Children.Size(); ++i)
  {
    if (TViewWindow* pChild = dynamic_cast<TViewWindow*>(Children[i].Object()))
    {
      pChild->OnApplicationActivated();
    }
  }
}

void TViewWindow::OnApplicationDeactivated()
{
  // Ends the maneuver directly, whichever window opened it. A child sharing the document then
  // finds it closed and just clears its own state, while a child with its own document ends that
  // one's maneuver.
  if (TDocumentRoot* pDocument = Document())
  {
    if (pDocument->IsInManeuver())
    {
      pDocument->EndManeuver();
    }
  }
  mInputManeuverState = kNoInputManeuver;
  if (const TPtr<TMainFrameView> pView = mpMainFrameView)
  {
    pView->HandleApplicationDeactivated();
  }
  const TList<TPtr<TWindow> > Children = ChildWindows();
  for (int i = 0; i < Children.Size(); ++i)
  {
    if (TViewWindow* pChild = dynamic_cast<TViewWindow*>(Children[i].Object()))
    {
      pChild->OnApplicationDeactivated();
    }
  }
}

TList<TRectT<int> > TViewWindow::DirtyRects()
{
  const TDocumentRoot* pDocument = Document();
  TSurface* pSurface = Surface();
  // While the document's notifications are frozen nothing is drawn and no rectangle is reported. A
  // window without a document skips that test.
  if ((pDocument && pDocument->NotificationsAreFrozen()) || !mpMainFrameView || !pSurface)
  {
    return TList<TRectT<int> >();
  }
  const TPtr<TMainFrameView> pView(mpMainFrameView);
  if (!pView->IsVisible())
  {
    pView->SetVisible(true);
  }
  // Linked values are brought up to date before drawing, so the drawing below shows their current
  // state.
  pView->UpdateLinkedValues();
  return pView->DrawDirtyRects(pSurface);
}

void TViewWindow::InvalidateAll()
{
  if (mpMainFrameView)
  {
    mpMainFrameView->Invalidate();
  }
}

void TViewWindow::CloseOutsideClickChildWindows()
{
  if (const TPtr<TMainFrameView> pView = mpMainFrameView)
  {
    pView->DismissTransientWindows();
  }
}

void TViewWindow::OnScaleFactorChanged()
{
  if (mpMainFrameView)
  {
    mpMainFrameView->BroadcastScaleFactorChanged();
  }
}

void TViewWindow::OnClipboardContentChanged()
{
  if (mpMainFrameView)
  {
    mpMainFrameView->BroadcastClipboardContentChanged();
  }
}

void TViewWindow::OnHardwareDevicesConnectedOrRemoved()
{
  if (mpMainFrameView)
  {
    mpMainFrameView->OnHardwareDevicesChanged();
  }
}

// No view of the toolkit takes text input: the window takes keys before
// the system and has no caret.
namespace
{
  // The multi-line text field holding the window's keyboard focus, or null.
  TMultilineTextField* SFocusedMultilineField(TMainFrameView* pMainFrame)
  {
    TFocusRootView* pFocused = pMainFrame ? pMainFrame->FocusedView() : nullptr;
    TMultilineTextField* pField = dynamic_cast<TMultilineTextField*>(pFocused);
    // A focused view of another type has already become null in the cast; HasFocus rules out a
    // field that the frame view names but that does not hold the focus.
    return pField && pField->HasFocus() ? pField : nullptr;
  }
}

bool TViewWindow::CanOverrideSystemShortcuts() const
{
  // While a multi-line field has the focus, keys are left to the system so that text input can
  // work.
  return SFocusedMultilineField(mpMainFrameView.Object()) == nullptr;
}

TPointT<int> TViewWindow::TextCursorPosition() const
{
  if (TMultilineTextField* pField = SFocusedMultilineField(mpMainFrameView.Object()))
  {
    // The caret's point below its line, where the candidate window goes.
    const TPointT<int> Caret = pField->CaretViewPosition();
    // With the field at (100, 50), the caret at (12, 32) and a line pitch of 16, the result is
    // (112, 98).
    return TPointT<int>(pField->AbsolutePosition().X() + Caret.X(),
      pField->AbsolutePosition().Y() + Caret.Y() + pField->LinePitch());
  }
  return TPointT<int>(0, 0);
}

void TViewWindow::OnTextInput(const TString& Text)
{
  // Text that arrives while no multi-line field has the focus is dropped.
  if (TMultilineTextField* pField = SFocusedMultilineField(mpMainFrameView.Object()))
  {
    pField->ReplaceSelection(Text, true);
  }
}

void TViewWindow::OnKeyboardEvent(TKeyboardEvent* pEvent, bool)
{
  const TWeakPtr<TDocumentRoot> pDocument(Document());
  const TPtr<TKeyboardEventHandler> pHandler(mpKeyboardEventHandler);
  // Noted before the handler runs, because the key may close the dialog. A modal window closed by
  // this event does not end the maneuver below.
  const bool WasRunningModal = IsRunningModal();
  if (TDocumentRoot* pRoot = pDocument.Object())
  {
    // Repeats and further keys join the open maneuver. A key release that finds none open starts
    // one too, which the test below then ends right away.
    if (!pRoot->IsInManeuver())
    {
      pRoot->BeginManeuver();
      mInputManeuverState = kKeyManeuver;
    }
  }
  if (pHandler)
  {
    pHandler->HandleKeyboardEvent(pEvent);
  }
  TDocumentRoot* pRoot = pDocument.Object();
  // Pressing a key sets the state to 1, its repeats change nothing and its release ends the
  // maneuver. During a mouse drag the state is 2, so a key release leaves the drag's maneuver
  // open.
  if (pRoot && (!WasRunningModal || IsOpen()) && !pEvent->IsAutoRepeat() &&
      pEvent->Type() == TKeyboardEvent::kKeyUp && mInputManeuverState != kMouseManeuver &&
      pRoot->IsInManeuver())
  {
    mInputManeuverState = kNoInputManeuver;
    pRoot->EndManeuver();
  }
}

void TViewWindow::OnMouseEvent(TMouseEvent* pEvent)
{
  const TWeakPtr<TDocumentRoot> pDocument(Document());
  const TPtr<TMouseEventHandler> pHandler(mpMouseEventHandler);
  const bool WasRunningModal = IsRunningModal();
  const bool AnyButtonHeld = pHandler && pHandler->IsAnyButtonHeld();
  if (TDocumentRoot* pRoot = pDocument.Object())
  {
    // Plain pointer movement opens no maneuver. A move with a button held does, for instance when
    // a deactivation ended the drag's first one.
    if ((!pEvent->IsMoveEvent() || AnyButtonHeld) && !pRoot->IsInManeuver())
    {
      pRoot->BeginManeuver();
      mInputManeuverState = kMouseManeuver;
    }
  }
  if (pHandler)
  {
    pHandler->HandleMouseEvent(pEvent);
  }
  TDocumentRoot* pRoot = pDocument.Object();
  if (pRoot && (!WasRunningModal || IsOpen()) && mInputManeuverState != kKeyManeuver &&
      pRoot->IsInManeuver())
  {
    // A synthesized button release does not count; the maneuver waits for a real one.
    const bool RealRelease = pEvent->IsButtonUpEvent() && !pEvent->IsSynthesized();
    // The buttons are asked again after the handler ran. A wheel step without a held button is a
    // maneuver of its own, and one during a drag stays part of the drag.
    const bool LoneWheel = pEvent->IsWheelEvent() && !(pHandler && pHandler->IsAnyButtonHeld());
    if (RealRelease || LoneWheel)
    {
      mInputManeuverState = kNoInputManeuver;
      pRoot->EndManeuver();
    }
  }
}

void TViewWindow::OnPopupsClosedByMouseEvent(TMouseEvent* pEvent)
{
  if (const TPtr<TMouseEventHandler> pHandler = mpMouseEventHandler)
  {
    pHandler->TrackMouseEventOutside(pEvent);
  }
}

// -------------------------------------------------------------------------------------------------

TPointT<int> TViewWindow::ScreenToClient(const TPointT<int>& Point) const
{
  // The qualified name reaches the base class; an unqualified call would call this method again
  // without end.
  return TWindow::ScreenToClient(Point);
}

TPointT<int> TViewWindow::ClientToScreen(const TPointT<int>& Point) const
{
  return TWindow::ClientToScreen(Point);
}

float TViewWindow::ContentOpacity() const
{
  return TWindow::ContentOpacity();
}

bool TViewWindow::ProcessKeyBinding(const std::type_info& ViewType, const TKeyboardKey& Key,
  int Type, bool IsAutoRepeat)
{
  TKeyboardBindings* pBindings = KeyBindings();
  return pBindings && pBindings->ProcessKey(ViewType, Key, Type, IsAutoRepeat);
}

bool TViewWindow::ShouldOverrideSystemShortcuts() const
{
  return CanOverrideSystemShortcuts();
}

void TViewWindow::UpdateTextInputState()
{
  TWindow::UpdateTextInputState();
}

bool TViewWindow::IsOwnPopupWindow(const TWindow* pWindow) const
{
  // Only a popup owned directly by this window counts, not a popup of its popup.
  return pWindow && pWindow->Type() == kPopup && pWindow->OwnerWindow() == this;
}

TWindow* TViewWindow::LinkedWindow() const
{
  return const_cast<TViewWindow*>(this);
}
