/*
 * Moves the keyboard focus between views and draws the frame around the focused one. Who has the
 * focus is not stored in the view: the main frame view holds the focused, the previous and the
 * default view, and HasFocus compares against it. Changes run through SetFocus, which takes the
 * focus from the old view before giving it to the new one and ends in FocusChangeTail. Presses
 * reach it from HandleMouseEvent, hiding from OnVisibilityChanged by way of ReleaseFocus.
 */
#include "Framework/Views/Source/FocusRootView.h"

#include "Framework/Views/Source/MainFrameView.h"

namespace
{
  TFocusRootView::TPDrawFocusFrame spDrawFocusFrame = nullptr;
  TFocusRootView::TPFocusFrameRects spFocusFrameRects = nullptr;
}

void TFocusRootView::SSetFocusFrameFunctions(TPDrawFocusFrame pDraw, TPFocusFrameRects pRects)
{
  spDrawFocusFrame = pDraw;
  spFocusFrameRects = pRects;
}

TFocusRootView::TFocusRootView()
  : mLosesFocusOnOutsideClick(false)
{
}

TFocusRootView::~TFocusRootView() = default;

bool TFocusRootView::HasFocus() const
{
  const TMainFrameView* pMainFrame = MainFrameView();
  return pMainFrame && pMainFrame->FocusedView() == this;
}

// False means that the view did not have the focus before the call, not that taking it failed.
bool TFocusRootView::TakeFocus()
{
  if (HasFocus())
  {
    return true;
  }
  SetFocus(true);
  return false;
}

void TFocusRootView::SetFocus(bool Focused)
{
  // Without a main frame view HasFocus is false, so a call to drop the focus ends here.
  if (Focused == HasFocus())
  {
    return;
  }
  TMainFrameView* pMainFrame = MainFrameView();
  if (Focused)
  {
    // Focus callbacks may release views, so both sides are held until the change is complete.
    const TPtr<TFocusRootView> pHold(this);
    const TPtr<TFocusRootView> pOld(pMainFrame ? pMainFrame->FocusedView() : nullptr);
    if (pMainFrame)
    {
      // Going from A to B, A is first noted as previous, then gives up the focus, which sets the
      // focused view to null, and only then B is entered as focused.
      pMainFrame->SetPreviousFocusView(pOld);
    }
    if (pOld)
    {
      pOld->SetFocus(false);
    }
    if (pMainFrame)
    {
      pMainFrame->SetFocusedView(this);
    }
    SetFocusState(pOld, this, true);
    if (pMainFrame && pMainFrame->Window() &&
      !pMainFrame->Window()->ShouldOverrideSystemShortcuts() && pOld &&
      pOld->IsVisibleInTree())
    {
      // Later key events go to the new view, so the old one would miss the release of a modifier
      // still held and keep it as pressed.
      pOld->SetModifierKeys(0);
    }
    FocusChangeTail(pMainFrame);
  }
  else
  {
    const TPtr<TFocusRootView> pHold(this);
    TFocusRootView* pPrevious = pMainFrame ? pMainFrame->PreviousFocusView() : nullptr;
    if (pMainFrame)
    {
      pMainFrame->SetFocusedView(nullptr);
    }
    SetFocusState(this, pPrevious, false);
    FocusChangeTail(pMainFrame);
  }
}

void TFocusRootView::FocusChangeTail(TMainFrameView* pMainFrame)
{
  if (pMainFrame)
  {
    TFocusRootView* pPrevious = pMainFrame->PreviousFocusView();
    // A previous view that is hidden or has left the tree can't get the focus back, so it is
    // forgotten.
    if (pPrevious && (!pPrevious->MainFrameView() || !pPrevious->IsVisibleInTree()))
    {
      pMainFrame->SetPreviousFocusView(nullptr);
    }
  }
  InvalidateFocusFrame();
  if (pMainFrame && pMainFrame->Window())
  {
    pMainFrame->Window()->UpdateTextInputState();
  }
}

void TFocusRootView::ReleaseFocus()
{
  if (!HasFocus())
  {
    return;
  }
  TMainFrameView* pMainFrame = MainFrameView();
  // Both are read before SetFocus, whose tail may clear the previous view, and held weakly because
  // the focus change may destroy them. If neither is visible afterwards, no view has the focus.
  const TWeakPtr<TFocusRootView> pPrevious(pMainFrame->PreviousFocusView());
  const TWeakPtr<TFocusRootView> pDefault(pMainFrame->DefaultFocusView());
  SetFocus(false);
  if (pPrevious && pPrevious->IsVisibleInTree())
  {
    pPrevious->TakeFocus();
  }
  else if (pDefault && pDefault->IsVisibleInTree())
  {
    pDefault->TakeFocus();
  }
}

void TFocusRootView::OnVisibilityChanged()
{
  if (!IsVisibleInTree() && HasFocus())
  {
    ReleaseFocus();
  }
}

TFocusRootView* TFocusRootView::FocusRootViewAt(int X, int Y)
{
  struct TSearch
  {
    static TFocusRootView* SIn(TView* pView, int X, int Y)
    {
      const TList<TPtr<TView> >& Subviews = pView->Subviews();
      // Runs from the last subview to the first, so the later of two overlapping siblings wins. A
      // branch without a focus root gives null and the search goes on, at last trying the parent
      // itself.
      for (int i = Subviews.Size() - 1; i >= 0; --i)
      {
        if (Subviews[i]->IsInside(X, Y))
        {
          if (TFocusRootView* pFound = SIn(Subviews[i], X, Y))
          {
            return pFound;
          }
        }
      }
      return pView->IsInside(X, Y) ? dynamic_cast<TFocusRootView*>(pView) : nullptr;
    }
  };
  return TSearch::SIn(this, X, Y);
}

bool TFocusRootView::SwallowsFocusClickInChain(int X, int Y, int Flags)
{
  if (SwallowsFocusClick(X, Y, Flags))
  {
    return true;
  }
  for (TView* pView = Parent(); pView; pView = pView->Parent())
  {
    TFocusRootView* pRoot = dynamic_cast<TFocusRootView*>(pView);
    if (pRoot && pRoot->SwallowsFocusClick(X, Y, Flags))
    {
      return true;
    }
  }
  return false;
}

bool TFocusRootView::CanTakeFocus()
{
  // Asks about a plain click on the centre: a view at X 10 with width 101 is tested at 10 + 50 =
  // 60.
  return WantsFocusOnClick(mAbsolutePosition.X() + mSize.X() / 2,
    mAbsolutePosition.Y() + mSize.Y() / 2, 0);
}

void TFocusRootView::InvalidateFocusFrame()
{
  if (mSize.X() < 1 || mSize.Y() < 1 || IsMainFrameView())
  {
    return;
  }
  const TRectT<int> Frame = FocusFrameRect();
  TList<TRectT<int> > Rects;
  if (spFocusFrameRects)
  {
    Rects = spFocusFrameRects(Frame);
  }
  else
  {
    Rects.Append(Frame);
  }
  for (int i = 0; i < Rects.Size(); ++i)
  {
    // The frame is in absolute coordinates, while the invalidation is relative to the view: for a
    // view at X 100, a frame starting at 98 gives -2.
    InvalidateRect(TRectT<int>(Rects[i].Left() - mAbsolutePosition.X(),
      Rects[i].Top() - mAbsolutePosition.Y(), Rects[i].Width(), Rects[i].Height()));
  }
}

void TFocusRootView::DrawOverlay(TSurface* pSurface)
{
  if (HasFocus() && !IsMainFrameView() && spDrawFocusFrame)
  {
    spDrawFocusFrame(pSurface, FocusFrameRect(), 1.0f);
  }
}

bool TFocusRootView::HandleMouseEvent(int X, int Y, int Type, int Flags)
{
  if (Type == 0)
  {
    return TView::HandleMouseEvent(X, Y, Type, Flags);
  }
  // Only single presses move the focus; double clicks, types 7 to 9, do not.
  const bool IsPress = Type >= 1 && Type <= 3;
  const TWeakPtr<TFocusRootView> pHit(FocusRootViewAt(X, Y));
  TMainFrameView* pMainFrame = MainFrameView();
  const TWeakPtr<TFocusRootView> pFocused(pMainFrame ? pMainFrame->FocusedView() : nullptr);

  const bool ReleaseOnOutside = IsPress && pMainFrame == (TView*)this && pFocused &&
    pFocused->LosesFocusOnOutsideClick();

  // If the view under the pointer already has the focus, the views around it must not take it
  // away.
  if ((!pHit || !pHit->HasFocus()) && !HasFocus() && pMainFrame != (TView*)this && IsPress &&
    WantsFocusOnClick(X, Y, Flags))
  {
    SetFocus(true);
    if (SwallowsFocusClickInChain(X, Y, Flags) && pMainFrame)
    {
      // With the capture at the main frame, the rest of this click goes there as well, not to the
      // view just focused.
      pMainFrame->BeginMouseCapture(X, Y, Flags);
      return true;
    }
  }

  if (ReleaseOnOutside && pFocused && pFocused.Object() != pHit.Object())
  {
    pFocused->ReleaseFocus();
    // Tested again, since releasing the focus may have destroyed the view that was hit.
    if (pHit && pHit->SwallowsFocusClickInChain(X, Y, Flags))
    {
      pMainFrame->BeginMouseCapture(X, Y, Flags);
      return true;
    }
  }
  return TView::HandleMouseEvent(X, Y, Type, Flags);
}
