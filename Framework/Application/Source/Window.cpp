/*
 * Joins a window's general behaviour to a platform implementation in mpImpl, which answers for
 * state, size and title. Events pass the filters of HandleEvent (visibility, target window, popups
 * and modal windows) before a hook such as OnMouseEvent gets them. Paint makes the surface when
 * there is none, lets DirtyRects draw and hands the drawn areas to the graph port; exposed areas
 * go up at once or wait in mWaitingExposedAreas when a Paint is about to follow. The list of
 * children holds references, and the closing and painting passes walk copies of it because the
 * calls they make can change it.
 */
#include "Framework/Application/Source/Window.h"

#include "Framework/Application/Source/Application.h"
#include "Framework/Application/Source/ApplicationEventQueue.h"
#include "Framework/Application/Source/KeyBindings.h"
#include "Framework/Application/Source/KeyboardEvent.h"
#include "Framework/Application/Source/MouseEvent.h"
#if defined(_WIN32)
#include "Platform/Windows/Source/Application/WindowImplWindows.h"
#else
#include "Framework/Application/Source/WindowImplX11.h"
#endif
#include "Framework/CoreTypes/Source/Exception.h"
#include "Framework/CoreTypes/Source/Log.h"
#include "Framework/Graphics/Source/Cursor.h"
#include "Framework/Graphics/Source/GraphPort.h"
#include "Framework/Graphics/Source/GraphPortPrefs.h"
#include "Framework/Graphics/Source/Surface.h"

#include <algorithm>
#include <exception>

namespace
{
  bool sDialogsUseSystemDecorations = true;

  // A left click into the parent of an open child that closes on outside
  // clicks (a modal about box): the parent's content closes the child with
  // it, so the modal child must not swallow it.
  bool SIsOutsideClickOf(const TMouseEvent* pEvent, const TWindow* pChild,
    const TWindow* pParent)
  {
    const int Type = pEvent->Type();
    // The release counts like the press, so that the parent gets both halves of the click.
    const bool LeftClick = Type == TMouseEvent::kLeftButtonDown ||
      Type == TMouseEvent::kLeftButtonDoubleClick || Type == TMouseEvent::kLeftButtonUp;
    return LeftClick && pChild->ParentWindow() == pParent && pChild->IsOpen() &&
      pChild->ClosesOnOutsideClick();
  }

  // Multiplies before it divides, to lose as little as possible, and cuts off the fraction: at
  // scale 3/2, 5 logical units become 15 / 2 = 7 pixels.
  int gToPixels(int Logical, const TFraction& Scale)
  {
    return Logical * Scale.Numerator() / Scale.Denominator();
  }

  // Not an exact inverse of gToPixels: at scale 3/2, 5 units give 7 pixels, and these give 14 / 3
  // = 4 units.
  int gToLogical(int Pixels, const TFraction& Scale)
  {
    return Pixels * Scale.Denominator() / Scale.Numerator();
  }

  // TRectT is built from left, top, width and height, so the far edges are turned back into
  // extents: 0 to 10 and 5 to 20 give left 0 and width 20.
  TRectT<int> gBoundingRect(const TRectT<int>& A, const TRectT<int>& B)
  {
    const int Left = std::min(A.Left(), B.Left());
    const int Top = std::min(A.Top(), B.Top());
    return TRectT<int>(Left, Top, std::max(A.Right(), B.Right()) - Left,
      std::max(A.Bottom(), B.Bottom()) - Top);
  }

  // One rectangle must hold the whole area. An area covered only by two rectangles together is not
  // found and is then merely presented in addition.
  bool gContainedInAny(const TRectT<int>& Area, const TList<TRectT<int> >& Rects)
  {
    for (const TRectT<int>& rRect : Rects)
    {
      if (rRect.Left() <= Area.Left() && rRect.Top() <= Area.Top() &&
          rRect.Right() >= Area.Right() && rRect.Bottom() >= Area.Bottom())
      {
        return true;
      }
    }
    return false;
  }

  bool gAnyButtonHeld()
  {
    // A context without a cursor counts as no button held.
    const TCursor* pCursor = TSingleton<TCursor>::SInstance();
    return pCursor && (pCursor->IsLeftButtonDown() || pCursor->IsRightButtonDown() ||
      pCursor->IsMiddleButtonDown());
  }
}

// The window that last took a mouse move with no button held, shared by all windows. Held weakly,
// so it reads as null after the window died.
TWeakPtr<TWindow> TWindow::sMouseOverWindow;

bool TWindow::SDialogsUseSystemDecorations()
{
  return sDialogsUseSystemDecorations;
}

void TWindow::SSetDialogsUseSystemDecorations(bool Use)
{
  sDialogsUseSystemDecorations = Use;
}

TWindow::TWindow(TWindow* pParentWindow, int Type)
  : mpParentWindow(pParentWindow),
    mType(Type),
    mSavedClientSize(0, 0),
    mScaleFactor(TGraphPort::SUIScaleFactor()),
    mForwardsKeyboardToParent(false),
    mClosesOnOutsideClick(false),
    mClosesPopupsOnButtonRelease(true),
    mCanBeActivated(Type != kToolTip),
    mPaintFailureLogged(false),
    mpImpl(nullptr)
{
  // The order matters to overriding parents: the child is announced to its parent before
  // CreateImpl, so during OnChildWindowAdded it has no implementation yet and answers as a closed
  // window of size 0.
  try
  {
    mpKeyBindings = new TKeyboardBindings();

    mpPrefsObserver = new TForwardingObserver<TWindow>(this, &TWindow::OnGraphPortPrefsChanged);
    if (TGraphPortPrefs* pPrefs = TSingleton<TGraphPortPrefs>::SInstance())
    {
      const TObservable::TObserverCallback Callback(mpPrefsObserver.Object(),
        &TForwardingObserver<TWindow>::OnNotification);
      // The three preferences share one callback, which ends in OnGraphPortPrefsChanged before and
      // after a change.
      pPrefs->mEnableHiDPIDisplay.AddObserver(Callback);
      pPrefs->mUIScaleFactor.AddObserver(Callback);
      pPrefs->AutoScaleChangedBang().AddObserver(Callback);
    }

    if (pParentWindow)
    {
      pParentWindow->AddChildWindow(this);
    }
    CreateImpl();
  }
  catch (...)
  {
    if (pParentWindow)
    {
      // The parent's reference must not delete the half-made window: the
      // failed new expression frees it.
      IncRef();
      pParentWindow->mChildWindows.FindAndDeleteFirst(TPtr<TWindow>(this));
    }
    // The destructor does not run after a constructor that throws, so the observer, which points
    // to this window, is let go here.
    mpPrefsObserver = nullptr;
    throw;
  }
}

TWindow::~TWindow()
{
  // The list gives up its children while this window still has its implementation and surface, the
  // last added child first.
  while (!mChildWindows.IsEmpty())
  {
    mChildWindows.DeleteLast();
  }
  if (mpImpl)
  {
    DeleteImpl();
  }
  mpPrefsObserver = nullptr;
  mpKeyBindings = nullptr;
  mpSurface = nullptr;
}

void TWindow::CreateImpl()
{
  // The implementation stores itself in mpImpl before it makes the X window,
  // so that the window's questions during creation find it.
  new TWindowImpl(this, TPointT<int>(0, 0));
}

void TWindow::DeleteImpl()
{
  TWindowImpl* pImpl = mpImpl;
  // Cleared before the delete, so that calls which come back while the implementation is being
  // destroyed find none and get the neutral answers.
  mpImpl = nullptr;
  delete pImpl;
}

// -------------------------------------------------------------------------------------------------

int TWindow::HandledEventTypes() const
{
  return TApplicationEvent::kKeyboardEvent | TApplicationEvent::kMouseEvent |
    TApplicationEvent::kGenericEvent;
}

// True passes the event on to the next listener, false consumes it. A window consumes only
// keyboard and mouse events that it has handled itself.
bool TWindow::HandleEvent(TApplicationEvent* pEvent)
{
  switch (pEvent->Kind())
  {
  case TApplicationEvent::kGenericEvent:
    if (dynamic_cast<TClipboardContentChangedEvent*>(pEvent))
    {
      OnClipboardContentChanged();
    }
    else if (dynamic_cast<THardwareDevicesConnectedOrRemovedEvent*>(pEvent))
    {
      OnHardwareDevicesConnectedOrRemoved();
    }
    else if (dynamic_cast<TAppActivatedEvent*>(pEvent))
    {
      OnApplicationActivated();
    }
    else if (dynamic_cast<TAppDeactivatedEvent*>(pEvent))
    {
      OnApplicationDeactivated();
    }
    return true;

  case TApplicationEvent::kKeyboardEvent:
  {
    if (!IsVisible())
    {
      return true;
    }
    TKeyboardEvent* pKeyEvent = static_cast<TKeyboardEvent*>(pEvent);
    TWindow* pTarget = pKeyEvent->Window();
    if (!pTarget)
    {
      return true;
    }
    // Keys of a forwarding window are taken by its direct parent and not by the window itself.
    // Without a parent no window takes them.
    const bool Accepts = pTarget->mForwardsKeyboardToParent ?
      (pTarget->ParentWindow() == this) : (pTarget == this);
    if (!Accepts)
    {
      return true;
    }
    OnKeyboardEvent(pKeyEvent, true);
    return false;
  }

  case TApplicationEvent::kMouseEvent:
  {
    if (!IsVisible())
    {
      return true;
    }
    TMouseEvent* pMouseEvent = static_cast<TMouseEvent*>(pEvent);
    TWindow* pEventWindow = pMouseEvent->Window();

    // A real button release ends open popups. When one closed, the release goes to
    // OnPopupsClosedByMouseEvent and not to OnMouseEvent, so that it does not also act on the
    // content.
    if (mClosesPopupsOnButtonRelease && pMouseEvent->IsButtonUpEvent() &&
        !pMouseEvent->IsSynthesized() && pEventWindow == this)
    {
      // A popup closes only the popups below itself and stays open; a window of another type
      // closes those of the whole window tree.
      const bool Closed = (mType == kPopup) ? ClosePopupChildWindows() :
        RootWindow()->ClosePopupChildWindows();
      if (Closed)
      {
        OnPopupsClosedByMouseEvent(pMouseEvent);
        return false;
      }
    }

    if (pEventWindow != this)
    {
      return true;
    }
    bool Accepts = false;
    // Moves are let through here whatever window is in the foreground; presses, releases and wheel
    // steps still have to pass the tests below.
    if (pMouseEvent->IsMoveEvent() && HasPopupChildWindow())
    {
      Accepts = true;
    }
    else if (mType == kPopup)
    {
      // A popup is blocked only by a modal window that it does not belong to: a list opened from
      // the modal dialog gets its events, a menu of the window behind the dialog does not.
      const TWindow* pModal = RootWindow()->ModalChildWindow();
      Accepts = !pModal || PopupChainReaches(pModal);
    }
    else
    {
      // Any other window must be the foreground window itself, unless there is none or the click
      // is meant to close the child.
      const TWindow* pForeground = RootWindow()->ForegroundChildWindow();
      Accepts = !pForeground || pForeground == this ||
        SIsOutsideClickOf(pMouseEvent, pForeground, this);
    }
    if (!Accepts)
    {
      return true;
    }

    // While a button is held the mouse-over window stays the same, so a drag across windows sends
    // no leave move.
    if (!gAnyButtonHeld() && pMouseEvent->IsMoveEvent() &&
        sMouseOverWindow.Object() != this)
    {
      // A counted pointer, because the handlers of the leave move may close the old window.
      TPtr<TWindow> pOld(sMouseOverWindow.Object());
      if (pOld && pOld->IsVisible())
      {
        // A move to (-1, -1), outside the client area, tells the old window that the pointer has
        // left it.
        TPtr<TApplicationEvent> pLeft(new TMouseEvent(TMouseEvent::kMoved,
          TPointT<int>(-1, -1), false, TWeakPtr<TWindow>(pOld.Object())));
        if (TApplicationEventQueue* pQueue = TSingleton<TApplicationEventQueue>::SInstance())
        {
          pQueue->SendEvent(pLeft.Object());
        }
      }
      // Set only after the leave move was sent. The old window handles that move through this same
      // method; if it were no longer the mouse-over window by then, it would send a leave move
      // back and register itself again.
      sMouseOverWindow = this;
    }
    OnMouseEvent(pMouseEvent);
    return false;
  }

  default:
    return true;
  }
}

bool TWindow::CanBeClosed() const { return true; }
bool TWindow::OnCloseRequest(bool) { return true; }
void TWindow::OnClose() { }
void TWindow::OnBeforeMinimize() { }
void TWindow::OnBeforeMaximize() { }
void TWindow::OnMoved() { }
void TWindow::OnResized() { }
void TWindow::OnMinimized() { }
void TWindow::UpdateVisibility() { }
void TWindow::OnChildWindowAdded(TWindow*) { }
void TWindow::OnChildWindowRemoved(TWindow*) { }
void TWindow::OnVisibilityChanged() { }
void TWindow::OnFocusGained() { }
void TWindow::OnFocusLost(TWindow*) { }
void TWindow::OnApplicationActivated() { }
void TWindow::OnApplicationDeactivated() { }
TList<TRectT<int> > TWindow::DirtyRects() { return TList<TRectT<int> >(); }
void TWindow::InvalidateAll() { }
void TWindow::CloseOutsideClickChildWindows() { }
void TWindow::OnScaleFactorChanged() { }
void TWindow::OnClipboardContentChanged() { }
void TWindow::OnHardwareDevicesConnectedOrRemoved() { }

bool TWindow::ResizesOnScaleChange() const
{
  // OnGraphPortPrefsChanged leaves the client size of these three types alone.
  return mType != kEmbedded && mType != kPopup && mType != kToolTip;
}

bool TWindow::CanOverrideSystemShortcuts() const { return true; }
TPointT<int> TWindow::TextCursorPosition() const { return TPointT<int>(0, 0); }
void TWindow::OnTextInput(const TString&) { }
void TWindow::OnKeyboardEvent(TKeyboardEvent*, bool) { }
void TWindow::OnMouseEvent(TMouseEvent*) { }
void TWindow::OnPopupsClosedByMouseEvent(TMouseEvent*) { }

// -------------------------------------------------------------------------------------------------

void TWindow::AddChildWindow(TWindow* pChild)
{
  // This reference keeps the child alive. It is taken before the hook runs, so that the hook finds
  // the child in the list.
  mChildWindows.Append(TPtr<TWindow>(pChild));
  OnChildWindowAdded(pChild);
  // A modal child keeps mouse events from the windows behind it, so a cursor shape that one of
  // them had set would otherwise stay.
  if (pChild->Type() == kModalDialog)
  {
    if (TCursor* pCursor = TSingleton<TCursor>::SInstance())
    {
      pCursor->SetShape(TCursor::kDefault);
    }
  }
}

void TWindow::RemoveChildWindow(TWindow* pChild)
{
  // The child may live on the reference of this list only.
  const TPtr<TWindow> pHold(pChild);
  mChildWindows.FindAndDeleteFirst(pHold);
  OnChildWindowRemoved(pChild);
}

TList<TPtr<TWindow> > TWindow::ChildWindows() const
{
  // Returned by value: a caller may close children while it walks the result.
  return mChildWindows;
}

TWindow* TWindow::ParentWindow() const
{
  return mpParentWindow.Object();
}

TWindow* TWindow::RootWindow() const
{
  const TWindow* pWindow = this;
  while (TWindow* pParent = pWindow->ParentWindow())
  {
    pWindow = pParent;
  }
  return const_cast<TWindow*>(pWindow);
}

TWindow* TWindow::OwnerWindow() const
{
  const TWindow* pWindow = this;
  // A popup or tool tip without a parent is its own owner.
  while ((pWindow->mType == kPopup || pWindow->mType == kToolTip) && pWindow->ParentWindow())
  {
    pWindow = pWindow->ParentWindow();
  }
  return const_cast<TWindow*>(pWindow);
}

// Searches depth first and prefers the deepest window in a chain of matches: for a menu popup with
// an open sub menu popup it returns the sub menu. The subtree of an earlier child wins over a
// later child, also when that one matches directly.
TWindow* TWindow::SFirstChildOfType(const TWindow* pWindow, int Type)
{
  for (const TPtr<TWindow>& pChild : pWindow->mChildWindows)
  {
    if (pChild->mType == Type)
    {
      TWindow* pDeeper = SFirstChildOfType(pChild.Object(), Type);
      return pDeeper ? pDeeper : pChild.Object();
    }
    if (TWindow* pFound = SFirstChildOfType(pChild.Object(), Type))
    {
      return pFound;
    }
  }
  return nullptr;
}

TWindow* TWindow::ModalChildWindow() const
{
  return SFirstChildOfType(this, kModalDialog);
}

TWindow* TWindow::PopupChildWindow() const
{
  return SFirstChildOfType(this, kPopup);
}

TWindow* TWindow::ForegroundChildWindow() const
{
  TWindow* pModal = ModalChildWindow();
  // While there is a modal window, no popup counts as foreground, not even one of the modal window
  // itself. HandleEvent therefore tests popups with PopupChainReaches.
  return pModal ? pModal : PopupChildWindow();
}

// Climbs from popup to parent until the first window that is no popup. For dialog, menu, sub menu,
// the sub menu reaches the dialog; a window that is no popup reaches only itself.
bool TWindow::PopupChainReaches(const TWindow* pModal) const
{
  const TWindow* pWindow = this;
  while (pWindow->mType == kPopup && pWindow->ParentWindow())
  {
    pWindow = pWindow->ParentWindow();
  }
  return pWindow == pModal;
}

bool TWindow::AcceptsInput() const
{
  const TWindow* pForeground = RootWindow()->ForegroundChildWindow();
  return !pForeground || pForeground == this;
}

bool TWindow::CanBeActivated() const
{
  if (!IsOpen())
  {
    return false;
  }
  const TWindow* pRoot = RootWindow();
  const TWindow* pModal = pRoot->ModalChildWindow();
  // Here a modal window blocks only while it is visible, whereas HandleEvent asks only whether
  // there is one.
  if (pModal && pModal->IsVisible() && !PopupChainReaches(pModal))
  {
    return false;
  }
  const TWindow* pForeground = pRoot->ForegroundChildWindow();
  if (pForeground && pForeground->IsVisible() && pForeground != this)
  {
    return false;
  }
  return mCanBeActivated;
}

float TWindow::ContentOpacity() const
{
  const TGraphPortPrefs* pPrefs = TSingleton<TGraphPortPrefs>::SInstance();
  if (!pPrefs || !pPrefs->mVisualEffects.Value())
  {
    return 1.0f;
  }
  // Popups and tool tips look like the window they hang from, so a menu of the modal dialog is not
  // dimmed.
  if ((mType == kPopup || mType == kToolTip) && ParentWindow())
  {
    return ParentWindow()->ContentOpacity();
  }
  // ModalChildWindow returns the deepest dialog, so when one dialog opens another, the first is
  // drawn at 0.6 like the main window and only the second at full opacity.
  const TWindow* pModal = RootWindow()->ModalChildWindow();
  return (pModal && pModal != this) ? 0.6f : 1.0f;
}

// -------------------------------------------------------------------------------------------------

bool TWindow::CanBeClosedNow() const
{
  return IsOpen() && CanBeClosed();
}

bool TWindow::RequestClose()
{
  if (!IsOpen())
  {
    return false;
  }
  // Hiding counts as not closed: the answer is false and OnCloseRequest is not asked.
  if (HidesOnClose())
  {
    Hide();
    return false;
  }
  if (!CanBeClosedNow())
  {
    return false;
  }
  // Keeps the window alive until the return, as the request handler or Close may drop the last
  // other reference to it.
  const TPtr<TWindow> pHold(this);
  const bool Answer = OnCloseRequest(false);
  if (Answer)
  {
    Close();
  }
  return Answer;
}

namespace
{
  bool gCloseChildrenOfType(TWindow* pWindow, int Type)
  {
    // Weak pointers, because closing one child may also destroy its siblings; those read as null
    // in the loop and are skipped.
    TList<TWeakPtr<TWindow> > Children;
    for (const TPtr<TWindow>& pChild : pWindow->ChildWindows())
    {
      Children.Append(TWeakPtr<TWindow>(pChild.Object()));
    }
    bool Closed = false;
    for (const TWeakPtr<TWindow>& pWeakChild : Children)
    {
      TPtr<TWindow> pChild(pWeakChild.Object());
      if (!pChild || !pChild->IsOpen())
      {
        continue;
      }
      // The search does not go below a child of the wanted type, even when that child refuses to
      // close; it goes on only below children of other types.
      if (pChild->Type() == Type)
      {
        if (pChild->CanBeClosedNow())
        {
          pChild->Close();
          Closed = true;
        }
      }
      else
      {
        // The call stands before the || on purpose: the other way round, a first closed window
        // would keep the remaining subtrees from being searched.
        Closed = gCloseChildrenOfType(pChild.Object(), Type) || Closed;
      }
    }
    return Closed;
  }
}

bool TWindow::ClosePopupChildWindows()
{
  return gCloseChildrenOfType(this, kPopup);
}

bool TWindow::CloseToolTipChildWindows()
{
  return gCloseChildrenOfType(this, kToolTip);
}

void TWindow::CloseChildWindows()
{
  TList<TWeakPtr<TWindow> > Children;
  for (const TPtr<TWindow>& pChild : mChildWindows)
  {
    Children.Append(TWeakPtr<TWindow>(pChild.Object()));
  }
  for (const TWeakPtr<TWindow>& pWeakChild : Children)
  {
    TPtr<TWindow> pChild(pWeakChild.Object());
    // Asks direct children of every type. One that may not be closed now stays open, and the loop
    // goes on with the next.
    if (pChild && pChild->CanBeClosedNow())
    {
      pChild->Close();
    }
  }
}

// -------------------------------------------------------------------------------------------------

TPointT<int> TWindow::ClientToScreen(const TPointT<int>& Point) const
{
  // The origin is in screen pixels already, so only the point is scaled: at scale 2 and origin
  // 100, logical 30 becomes 60 + 100 = 160.
  const TPointT<int> Origin = ClientPosition();
  return TPointT<int>(gToPixels(Point.X(), mScaleFactor) + Origin.X(),
    gToPixels(Point.Y(), mScaleFactor) + Origin.Y());
}

TPointT<int> TWindow::ScreenToClient(const TPointT<int>& Point) const
{
  const TPointT<int> Origin = ClientPosition();
  // The origin is taken off in pixels before scaling, in the reverse order of ClientToScreen: 160
  // - 100 = 60 pixels are 30 units at scale 2.
  return TPointT<int>(gToLogical(Point.X() - Origin.X(), mScaleFactor),
    gToLogical(Point.Y() - Origin.Y(), mScaleFactor));
}

void TWindow::ShowCentered(const TPointT<int>& ClientSize, bool Maximized, bool Activate)
{
  // The size comes first, since the centred position depends on it.
  SetClientSize(ClientSize);
  if (ParentWindow())
  {
    CenterOnParent();
  }
  else
  {
    CenterOnScreen();
  }
  Show(Maximized, Activate);
}

// -------------------------------------------------------------------------------------------------

bool TWindow::IsOpen() const { return mpImpl && mpImpl->IsOpen(); }
// The forwarding methods from here on also work without an implementation, as during the first
// part of construction and after DeleteImpl: queries answer false, zero, empty or null, and
// setters do nothing.
bool TWindow::IsShown() const { return mpImpl && mpImpl->IsShown(); }
bool TWindow::IsVisible() const { return mpImpl && mpImpl->IsVisible(); }
bool TWindow::IsActive() const { return mpImpl && mpImpl->IsActive(); }
bool TWindow::IsMaximized() const { return mpImpl && mpImpl->IsMaximized(); }
bool TWindow::IsMinimized() const { return mpImpl && mpImpl->IsMinimized(); }
bool TWindow::IsFullscreen() const { return mpImpl && mpImpl->IsFullscreen(); }
bool TWindow::IsRunningModal() const { return mpImpl && mpImpl->IsRunningModal(); }
bool TWindow::IsResizable() const { return mpImpl && mpImpl->IsResizable(); }

void TWindow::SetResizable(bool Resizable)
{
  if (mpImpl)
  {
    mpImpl->SetResizable(Resizable);
  }
}

bool TWindow::UsesSystemDecorations() const
{
  return mpImpl && mpImpl->UsesSystemDecorations();
}

void TWindow::SetUsesSystemDecorations(bool Uses)
{
  if (mpImpl)
  {
    mpImpl->SetDecorated(Uses);
  }
}

bool TWindow::HidesOnClose() const { return mpImpl && mpImpl->HidesOnClose(); }

void TWindow::SetHidesOnClose(bool Hides)
{
  if (mpImpl)
  {
    mpImpl->SetHidesOnClose(Hides);
  }
}

void TWindow::SetCloseButtonEnabled(bool Enabled)
{
  if (mpImpl)
  {
    mpImpl->SetCloseButtonEnabled(Enabled);
  }
}

TPointT<int> TWindow::MinimumSize() const
{
  return mpImpl ? mpImpl->MinimumSize() : TPointT<int>(0, 0);
}

void TWindow::SetMinimumSize(const TPointT<int>& Size)
{
  if (mpImpl)
  {
    mpImpl->SetMinimumSize(Size);
  }
}

unsigned long TWindow::PlatformWindowHandle() const
{
  return mpImpl ? mpImpl->XWindow() : 0;
}

TString TWindow::Title() const
{
  return mpImpl ? mpImpl->TitleValue().Value() : TString();
}

void TWindow::SetTitle(const TString& Title)
{
  if (mpImpl)
  {
    mpImpl->SetTitle(Title);
  }
}

TObservableBaseType<TString>* TWindow::TitleValue() const
{
  return mpImpl ? &mpImpl->TitleValue() : nullptr;
}

TString TWindow::FilePath() const
{
  return mpImpl ? mpImpl->FilePathValue().Value() : TString();
}

TObservableBaseType<TString>* TWindow::FilePathValue() const
{
  return mpImpl ? &mpImpl->FilePathValue() : nullptr;
}

TObservableBang* TWindow::KeyboardFocusChangedValue() const
{
  return mpImpl ? &mpImpl->KeyboardFocusChangedNotifier() : nullptr;
}

TPointT<int> TWindow::ClientPosition() const
{
  return mpImpl ? mpImpl->WindowPos() : TPointT<int>(0, 0);
}

TPointT<int> TWindow::Position() const
{
  // The client area stands for the whole window, so decorations are not counted, in Size as well.
  return ClientPosition();
}

TPointT<int> TWindow::ClientSize() const
{
  return mpImpl ? mpImpl->ClientSize() : TPointT<int>(0, 0);
}

TPointT<int> TWindow::Size() const
{
  return ClientSize();
}

void TWindow::SetClientSize(const TPointT<int>& Size)
{
  if (mpImpl)
  {
    mpImpl->SetClientSize(Size);
  }
}

void TWindow::SetClientPosition(const TPointT<int>& Position)
{
  if (mpImpl)
  {
    mpImpl->SetClientPos(Position);
  }
}

void TWindow::SetClientPositionAndSize(const TPointT<int>& Position, const TPointT<int>& Size)
{
  if (mpImpl)
  {
    mpImpl->SetClientPosAndSize(Position, Size);
  }
}

TPointT<int> TWindow::RequiredBackBufferSize() const
{
  return mpImpl ? mpImpl->RequiredBackBufferSize() : TPointT<int>(0, 0);
}

void TWindow::CenterOnParent()
{
  if (mpImpl)
  {
    mpImpl->CenterOnParent();
  }
}

void TWindow::CenterOnScreen()
{
  if (mpImpl)
  {
    mpImpl->CenterOnScreen();
  }
}

void TWindow::Show(bool Maximized, bool Activate)
{
  if (mpImpl)
  {
    mpImpl->Show(Maximized, Activate);
  }
}

void TWindow::Hide()
{
  if (mpImpl)
  {
    mpImpl->Hide();
  }
}

void TWindow::Close()
{
  const TWeakPtr<TWindow> pHold(this);
  if (mpImpl)
  {
    mpImpl->Close();
  }
}

namespace {

// The window whose Paint follows the current event pump, if any.
TWeakPtr<TWindow> sPaintFollowsWindow;

} // namespace

void TWindow::RunModal()
{
  if (mpImpl)
  {
    // The loop's frames do not paint the window the pump belongs to.
    RootWindow()->PresentWaitingExposedAreas();
    const TPaintFollowsScope NoPaintFollows(nullptr);
    mpImpl->RunModal();
  }
}

TWindow::TPaintFollowsScope::TPaintFollowsScope(TWindow* pWindow)
  : mpPreviousWindow(sPaintFollowsWindow)
{
  if (!pWindow && mpPreviousWindow.Object())
  {
    // What waited for the outer Paint goes up now.
    mpPreviousWindow.Object()->RootWindow()->PresentWaitingExposedAreas();
  }
  sPaintFollowsWindow = TWeakPtr<TWindow>(pWindow);
}

TWindow::TPaintFollowsScope::~TPaintFollowsScope()
{
  // Scopes nest: the end of an inner one, such as that of a modal loop, brings back the window the
  // outer pump belongs to.
  sPaintFollowsWindow = mpPreviousWindow;
}

bool TWindow::SPaintFollows(const TWindow* pWindow)
{
  const TWindow* pPainted = sPaintFollowsWindow.Object();
  // Paint goes on to the children, so a window is also covered when one of its ancestors is the
  // one to be painted.
  for (const TWindow* p = pWindow; p && pPainted; p = p->ParentWindow())
  {
    if (p == pPainted)
    {
      return true;
    }
  }
  return false;
}

void TWindow::PresentExposedArea(const TRectT<int>& Area)
{
  if (Area.IsEmpty())
  {
    return;
  }
  // With a Paint about to follow, the area waits and PaintWindow presents it together with the new
  // frame.
  if (SPaintFollows(this))
  {
    // Bounded: areas that pile up become their bounding rectangle.
    if (mWaitingExposedAreas.Size() >= 16)
    {
      TRectT<int> Bounds = Area;
      for (const TRectT<int>& rWaiting : mWaitingExposedAreas)
      {
        Bounds = gBoundingRect(Bounds, rWaiting);
      }
      mWaitingExposedAreas.Empty();
      mWaitingExposedAreas.Append(Bounds);
    }
    else
    {
      mWaitingExposedAreas.Append(Area);
    }
    return;
  }
  if (TGraphPort* pGraphPort = TSingleton<TGraphPort>::SInstance())
  {
    // Without a surface there is nothing to copy; the next Paint makes one, and UpdateSurface then
    // presents all of it.
    if (mpSurface)
    {
      pGraphPort->PresentRect(this, TPointT<int>(Area.Left(), Area.Top()), mpSurface.Object(),
        Area);
    }
  }
}

void TWindow::PresentWaitingExposedAreas()
{
  // Copied and emptied first, so that an area which arrives during the presenting starts a new
  // list and is not wiped out. The areas of an invisible window are dropped.
  const TList<TRectT<int> > Waiting = mWaitingExposedAreas;
  mWaitingExposedAreas.Empty();
  TGraphPort* pGraphPort = TSingleton<TGraphPort>::SInstance();
  if (pGraphPort && mpSurface && IsVisible())
  {
    for (const TRectT<int>& rArea : Waiting)
    {
      pGraphPort->PresentRect(this, TPointT<int>(rArea.Left(), rArea.Top()),
        mpSurface.Object(), rArea);
    }
  }
  // The copy holds references, so the children outlive the loop even when presenting changes the
  // list.
  const TList<TPtr<TWindow> > Children = mChildWindows;
  for (const TPtr<TWindow>& pChild : Children)
  {
    pChild->PresentWaitingExposedAreas();
  }
}

namespace {

// A count and not a flag, so that the end of an inner scope does not cancel the request of an
// outer one.
int sEndModalLoopsDepth = 0;

} // namespace

TWindow::TEndModalLoopsScope::TEndModalLoopsScope()
{
  ++sEndModalLoopsDepth;
}

TWindow::TEndModalLoopsScope::~TEndModalLoopsScope()
{
  --sEndModalLoopsDepth;
}

bool TWindow::SModalLoopsMustEnd()
{
  return sEndModalLoopsDepth > 0;
}

void TWindow::Minimize()
{
  // From the maximised state the window must be restored first; the call does nothing then.
  if (!mpImpl || IsMinimized() || IsMaximized())
  {
    return;
  }
  OnBeforeMinimize();
  if (TGraphPort* pGraphPort = TSingleton<TGraphPort>::SInstance())
  {
    // Only the main window's metrics are saved, and before mpImpl changes the window, while it is
    // neither minimised nor maximised.
    if (pGraphPort->MainPlatformWindow() == this)
    {
      TGraphPort::SaveWindowMetrics();
    }
  }
  mpImpl->Minimize();
}

void TWindow::Maximize()
{
  // The same guard as in Minimize: a minimised window is not maximised directly.
  if (!mpImpl || IsMinimized() || IsMaximized())
  {
    return;
  }
  OnBeforeMaximize();
  if (TGraphPort* pGraphPort = TSingleton<TGraphPort>::SInstance())
  {
    if (pGraphPort->MainPlatformWindow() == this)
    {
      TGraphPort::SaveWindowMetrics();
    }
  }
  mpImpl->Maximize();
}

void TWindow::Restore()
{
  if (mpImpl)
  {
    mpImpl->Restore();
  }
}

// -------------------------------------------------------------------------------------------------

void TWindow::Paint()
{
  if (IsVisible())
  {
    try
    {
      if (!mpSurface)
      {
        UpdateSurface();
      }
      if (!mpSurface)
      {
        return;
      }
      PaintWindow();
      // A frame that succeeds arms the log again, so the next failure gets its own line.
      mPaintFailureLogged = false;
    }
    catch (const std::exception& Exception)
    {
      // A broken drawing must not take the host down: the last frame stays.
      LogPaintFailure(Exception.what());
    }
    catch (...)
    {
      LogPaintFailure("unknown exception");
    }
    // PaintWindow empties this list when it gets through, so areas are left here only after a
    // failure.
    if (!mWaitingExposedAreas.IsEmpty())
    {
      // What the failed drawing did not present still goes up.
      try
      {
        PresentWaitingExposedAreas();
      }
      catch (...)
      {
        // A second failure gives the areas up, so that they are not tried again with each frame.
        mWaitingExposedAreas.Empty();
      }
    }
  }

  // Children are painted also when this window is invisible or its drawing failed; the copy keeps
  // them alive if painting changes the list.
  const TList<TPtr<TWindow> > Children = mChildWindows;
  for (const TPtr<TWindow>& pChild : Children)
  {
    pChild->Paint();
  }
}

void TWindow::LogPaintFailure(const char* pWhat)
{
  // A drawing that fails at every frame writes one line, not one per frame.
  if (mPaintFailureLogged)
  {
    return;
  }
  mPaintFailureLogged = true;
  if (TLog* pLog = TLog::SLog())
  {
    pLog->AddLine("Exception", "Painting a window failed: %s", pWhat);
  }
}

void TWindow::PaintWindow()
{
  // The surface may be dropped by its present callback while we draw.
  const TPtr<TSurface> pSurface = mpSurface;
  TList<TRectT<int> > Dirty;
  // Whoever locked the surface before keeps the lock; the drawing then only uses it.
  if (pSurface->IsLocked() && pSurface->ArePixelsLocked())
  {
    Dirty = DirtyRects();
  }
  else if (pSurface->Lock())
  {
    bool PixelsLocked = false;
    try
    {
      // If a lock fails, nothing is drawn and Dirty stays empty, so only the waiting areas go up.
      if (pSurface->LockPixels())
      {
        PixelsLocked = true;
        Dirty = DirtyRects();
        // Cleared before the unlock, so that an exception from UnlockPixels does not lead to a
        // second unlock in the handler.
        PixelsLocked = false;
        pSurface->UnlockPixels();
      }
    }
    catch (...)
    {
      if (PixelsLocked)
      {
        pSurface->UnlockPixels();
      }
      pSurface->Unlock();
      throw;
    }
    pSurface->Unlock();
  }

  // An exposed area the frame drew anyway goes up once, with the frame.
  for (const TRectT<int>& rArea : mWaitingExposedAreas)
  {
    // With 0 to 100 drawn in both directions, a waiting area from 10 to 20 is left out, while one
    // from 90 to 110 is added.
    if (!gContainedInAny(rArea, Dirty))
    {
      Dirty.Append(rArea);
    }
  }
  mWaitingExposedAreas.Empty();
  if (TGraphPort* pGraphPort = TSingleton<TGraphPort>::SInstance())
  {
    pGraphPort->PresentDirtyAreas(this, Dirty);
  }
}

void TWindow::DropSurface()
{
  // The next Paint finds no surface and calls UpdateSurface.
  mpSurface = nullptr;
}

void TWindow::UpdateSurface()
{
  // The old surface and its lock state are kept to tell below which locks belong to a caller.
  TPtr<TSurface> pOld = mpSurface;
  const bool WasLocked = pOld && pOld->IsLocked();
  const bool PixelsWereLocked = pOld && pOld->ArePixelsLocked();

  TGraphPort* pGraphPort = TSingleton<TGraphPort>::SInstance();
  if (!pGraphPort)
  {
    return;
  }
  TSurface* pNew = pGraphPort->CreateWindowSurface(this, RequiredBackBufferSize());
  if (pNew != mpSurface.Object())
  {
    mpSurface = pNew;
  }
  if (!mpSurface)
  {
    return;
  }
  const TPtr<TSurface> pSurface = mpSurface;
  // The scale is set before OnResized and the drawing, which thus work with the new one.
  pSurface->SetScaleFactor(mScaleFactor);
  pSurface->SetPresentCallback(TSurface::TPresentCallback(this, &TWindow::DropSurface));

  OnResized();

  // A lock that was held on entry is left in place when the surface stays the same; a new surface
  // ends up unlocked.
  const bool Fresh = pSurface != pOld;
  if (pSurface->Lock())
  {
    if (pSurface->LockPixels())
    {
      // Draws the whole content once. The returned areas are not needed, because the full surface
      // is presented below.
      InvalidateAll();
      (void)DirtyRects();
      if (Fresh || !PixelsWereLocked)
      {
        pSurface->UnlockPixels();
      }
    }
    if (Fresh || !WasLocked)
    {
      pSurface->Unlock();
    }
  }

  const TPointT<int> Size = pSurface->Size();
  const TFraction Scale = pSurface->ScaleFactor();
  TList<TRectT<int> > All;
  // The surface measures in pixels, the areas in logical units: 1600 pixels at scale 2 are 800
  // wide.
  All.Append(TRectT<int>(0, 0, gToLogical(Size.X(), Scale), gToLogical(Size.Y(), Scale)));
  // The full area covers all that waited.
  mWaitingExposedAreas.Empty();
  pGraphPort->PresentDirtyAreas(this, All);
}

void TWindow::OnGraphPortPrefsChanged(TObservable*, int Message)
{
  if (Message == TObservable::kWillChange)
  {
    // Taken before the change, while the size still belongs to the old scale factor; needed below
    // for windows of fixed size.
    mSavedClientSize = ClientSize();
    return;
  }
  if (Message != TObservable::kChanged || !IsOpen())
  {
    return;
  }

  mScaleFactor = TGraphPort::SUIScaleFactor();
  // The old surface has the wrong pixel size now, so it goes and the next Paint makes a new one.
  mpSurface = nullptr;
  InvalidateAll();
  OnScaleFactorChanged();

  if (!ResizesOnScaleChange() || IsMaximized() || IsFullscreen())
  {
    return;
  }
  if (!IsResizable())
  {
    // Sets the logical size from before the change again, so the window grows or shrinks in pixels
    // with the scale.
    SetClientSize(mSavedClientSize);
    return;
  }

  const TPointT<int> Size = ClientSize();
  const TRectT<int> WorkArea = TGraphPort::SWorkAreaAt(ClientPosition());
  const TPointT<int> Minimum = MinimumSize();
  // Limited in pixels, then turned back: at scale 2, a width of 1200 needs 2400 pixels; a work
  // area of 1920 cuts that to 960 units. The minimum is applied last and wins, so with a minimum
  // of 1000 the width is 1000, wider than the work area.
  const int Width = std::max(gToLogical(std::min(gToPixels(Size.X(), mScaleFactor),
    WorkArea.Width()), mScaleFactor), Minimum.X());
  const int Height = std::max(gToLogical(std::min(gToPixels(Size.Y(), mScaleFactor),
    WorkArea.Height()), mScaleFactor), Minimum.Y());
  SetClientSize(TPointT<int>(Width, Height));
}
