/*
 * Gathers the areas of a window's view tree that need repainting, draws them, and routes keys,
 * focus changes and outside clicks for that window. AddDirtyRect collects rectangles until
 * DrawDirtyRects prunes, draws and clears them. SaveFocus and RestoreFocus work as a pair around
 * window deactivation and share the two weak focus pointers. A left press with transient child
 * windows open records them, and the matching release closes them. The window link is a raw
 * pointer that is null while the view is detached, so the methods test it before use.
 */
#include "Framework/Views/Source/MainFrameView.h"

#include "Framework/Application/Source/Window.h"
#include "Framework/Document/Source/DocumentRoot.h"
#include "Framework/Graphics/Source/Surface.h"
#include "Framework/Skin/Source/SkinColors.h"
#include "Framework/Views/Source/TextField.h"
#include "Framework/Views/Source/ViewWindow.h"

#include <algorithm>
#include <cmath>

namespace
{
  // One factor is widened before multiplying, since 65536 x 65536 would already overflow an int.
  long long SArea(const TRectT<int>& Rect)
  {
    return (long long)Rect.Width() * Rect.Height();
  }

  bool SIsOpenTransientWindow(const TWindow* pWindow)
  {
    return pWindow && pWindow->IsOpen() && pWindow->ClosesOnOutsideClick();
  }

  TColor SMainBackColor()
  {
    TSkinColors* pColors = TSkinColors::SInstance();
    return pColors ? pColors->Color(0).Value() : TSkinColors::SDefaultColor(0);
  }
}

TMainFrameWindowLink::~TMainFrameWindowLink() = default;

TMainFrameView::TMainFrameView()
  : mpWindow(nullptr)
{
  mpMainFrameView = this;
}

TMainFrameView::~TMainFrameView() = default;

void TMainFrameView::AttachToWindow(TMainFrameWindowLink* pWindow)
{
  // The link is set before the hook runs, so an override can already use Window().
  // DetachFromWindow mirrors this: its hook runs first, while the link is still there.
  mpWindow = pWindow;
  OnAttachedToWindow();
}

void TMainFrameView::DetachFromWindow(TMainFrameView* pReplacement)
{
  OnDetachingFromWindow(pReplacement);
  mpWindow = nullptr;
}

// Dirty rectangles

void TMainFrameView::AddDirtyRect(const TRectT<int>& Rect)
{
  if (Rect.Width() <= 0 || Rect.Height() <= 0)
  {
    return;
  }
  // The search stops at the first match, so a new rectangle that covers several old ones replaces
  // just the first. With (0,0,10,10) and (20,0,10,10) listed, adding (0,0,40,10) overwrites the
  // first and leaves the second for PruneDirtyRects to remove.
  for (int i = 0; i < mDirtyRects.Size(); ++i)
  {
    if (SRectContains(mDirtyRects[i], Rect))
    {
      return;
    }
    if (SRectContains(Rect, mDirtyRects[i]))
    {
      mDirtyRects[i] = Rect;
      return;
    }
  }
  mDirtyRects.Append(Rect);
}

void TMainFrameView::PruneDirtyRects()
{
  if (mDirtyRects.Size() < 2)
  {
    return;
  }
  // Largest first means that a rectangle can be contained only in one before it or in one of equal
  // area, so each entry needs comparing just with those after it.
  std::stable_sort(mDirtyRects.begin(), mDirtyRects.end(),
    [](const TRectT<int>& A, const TRectT<int>& B) { return SArea(A) > SArea(B); });
  for (int i = 0; i < mDirtyRects.Size(); ++i)
  {
    // Running backwards keeps the indexes still to be visited valid after a Delete.
    for (int j = mDirtyRects.Size() - 1; j > i; --j)
    {
      if (SRectContains(mDirtyRects[i], mDirtyRects[j]))
      {
        mDirtyRects.Delete(j);
      }
    }
  }
}

TList<TRectT<int> > TMainFrameView::DrawDirtyRects(TSurface* pSurface)
{
  if (!mDirtyRects.IsEmpty())
  {
    PruneDirtyRects();
  }
  const float Dim = mpWindow ? mpWindow->ContentOpacity() : 1.0f;
  for (int i = 0; i < mDirtyRects.Size(); ++i)
  {
    // The restorer ends with each pass, so one rectangle's clip does not carry over to the next.
    // The dimming below falls under the same clip.
    const TClipRectRestorer Restorer(pSurface);
    pSurface->SetClipRect(mDirtyRects[i]);
    DrawTree(pSurface);
    // Dimming lays black over the finished drawing. An opacity of 0.75 gives 0.25 * 255 + 0.5 =
    // 64.25, floored to 64, so black is blended at 64/255.
    if (Dim < 1.0f)
    {
      // Rounded to the surface's 8-bit weights, so that a factor of 0.6
      // leaves exactly 60 % of white.
      const float Opacity = std::floor((1.0f - Dim) * 255.0f + 0.5f) / 255.0f;
      pSurface->FillRect(mDirtyRects[i], TColor(0, 0, 0), Opacity);
    }
  }
  TList<TRectT<int> > Drawn(mDirtyRects);
  mDirtyRects.DeleteRange(0, mDirtyRects.Size());
  return Drawn;
}

// Paints just the strips of the surface that the scaled view leaves uncovered, at the right and at
// the bottom.
void TMainFrameView::Draw(TSurface* pSurface)
{
  const TScaleAndClipRestorer Restorer(pSurface);
  const TFraction Scale = pSurface->ScaleFactor();
  TRectT<int> ViewRect(0, 0, mSize.X(), mSize.Y());
  pSurface->SwitchToPixelCoordinates(&ViewRect);
  const TPointT<int> SurfaceSize = pSurface->Size();
  // Multiplying before dividing keeps the fraction: a width of 101 at scale 3/2 gives 303 / 2 =
  // 151. A surface 160 wide then leaves a strip of 9.
  const int ScaledWidth = mSize.X() * Scale.Numerator() / Scale.Denominator();
  const int ScaledHeight = mSize.Y() * Scale.Numerator() / Scale.Denominator();
  const int ExcessX = SurfaceSize.X() - ScaledWidth;
  const int ExcessY = SurfaceSize.Y() - ScaledHeight;
  if (ExcessX > 0 || ExcessY > 0)
  {
    const TClipRectRestorer ClipRestorer(pSurface);
    // The strips lie beyond the view, so the clip is opened to the whole surface for them and
    // restored at the end of the block.
    pSurface->SetClipRect(TRectT<int>(0, 0, SurfaceSize.X(), SurfaceSize.Y()));
    const TColor Back = SMainBackColor();
    if (ExcessX > 0)
    {
      pSurface->FillRect(TRectT<int>(ViewRect.Width(), 0, ExcessX, SurfaceSize.Y()), Back, 1.0f);
    }
    if (ExcessY > 0)
    {
      pSurface->FillRect(TRectT<int>(0, ViewRect.Height(), SurfaceSize.X(), ExcessY), Back, 1.0f);
    }
  }
}

// Keys

bool TMainFrameView::OnKey(const TKeyboardKey& Key, int Type, bool IsAutoRepeat)
{
  if (Key.IsModifierKey())
  {
    SetModifierKeys(Key.Modifiers());
  }
  if (mpWindow)
  {
    // Held strongly, because a key binding or handler may remove the focused view while it is
    // still needed here.
    const TPtr<TFocusRootView> pFocused(FocusedView());
    // When this view has the focus itself, this block is skipped; otherwise its own binding would
    // be tried twice. The order is the focused view's binding, its handler, this view's binding,
    // then the base class.
    if (pFocused && pFocused.Object() != this)
    {
      if (mpWindow->ProcessKeyBinding(pFocused->KeyCommandTypeInfo(), Key, Type, IsAutoRepeat))
      {
        return true;
      }
      if (pFocused->HandleKeyboardEvent(TKeyboardKey(Key), Type, IsAutoRepeat))
      {
        return true;
      }
    }
    if (mpWindow->ProcessKeyBinding(KeyCommandTypeInfo(), Key, Type, IsAutoRepeat))
    {
      return true;
    }
  }
  return TFocusRootView::OnKey(Key, Type, IsAutoRepeat);
}

// Activation

void TMainFrameView::RestoreFocus()
{
  OnWindowActivated();
  if (TFocusRootView* pPrevious = PreviousFocusView())
  {
    const TPtr<TFocusRootView> pOld(FocusedView());
    const TPtr<TFocusRootView> pNew(pPrevious);
    // The pointers change before the notifications, so code called from SetFocusState already sees
    // the new focus. After a pop-up of this window, SaveFocus has left the focus in place; old and
    // new are then equal and nobody is notified.
    mpFocusedView = pNew.Object();
    mpPreviousFocusView = nullptr;
    if (pOld.Object() != pNew.Object())
    {
      if (pOld)
      {
        pOld->SetFocusState(pOld, pNew, false);
        pOld->InvalidateFocusFrame();
      }
      pNew->SetFocusState(pOld, pNew, true);
      pNew->InvalidateFocusFrame();
    }
  }
  else if (!FocusedView())
  {
    TFocusRootView* pDefault = DefaultFocusView();
    mpFocusedView = pDefault;
    if (pDefault)
    {
      pDefault->SetFocusState(nullptr, pDefault, true);
      pDefault->InvalidateFocusFrame();
    }
  }
}

void TMainFrameView::SaveFocus(TWindow* pNewActiveWindow)
{
  OnWindowDeactivated(pNewActiveWindow);
  TFocusRootView* pFocused = FocusedView();
  if (!pFocused)
  {
    return;
  }
  // Recorded before the pop-up test, so RestoreFocus finds it in both cases. The pointer is weak:
  // if the view dies meanwhile, RestoreFocus goes to its default branch.
  mpPreviousFocusView = pFocused;
  if (pNewActiveWindow && mpWindow && mpWindow->IsOwnPopupWindow(pNewActiveWindow))
  {
    return;
  }
  const TPtr<TFocusRootView> pHold(pFocused);
  mpFocusedView = nullptr;
  pFocused->SetFocusState(pFocused, nullptr, false);
  pFocused->InvalidateFocusFrame();
}

// Outside clicks

bool TMainFrameView::WantsMouseCapture(int X, int Y, int Flags)
{
  if (TWindow* pWindow = mpWindow ? mpWindow->LinkedWindow() : nullptr)
  {
    const TList<TPtr<TWindow> > Children = pWindow->ChildWindows();
    for (int i = 0; i < Children.Size(); ++i)
    {
      if (SIsOpenTransientWindow(Children[i]))
      {
        return true;
      }
    }
  }
  return TFocusRootView::WantsMouseCapture(X, Y, Flags);
}

bool TMainFrameView::OnLeftMouseDown(int X, int Y, int Flags)
{
  if (TWindow* pWindow = mpWindow ? mpWindow->LinkedWindow() : nullptr)
  {
    // Drops entries left from a press whose release never arrived here.
    mOutsideClickWindows.DeleteRange(0, mOutsideClickWindows.Size());
    const TList<TPtr<TWindow> > Children = pWindow->ChildWindows();
    for (int i = 0; i < Children.Size(); ++i)
    {
      if (SIsOpenTransientWindow(Children[i]))
      {
        mOutsideClickWindows.Append(TWeakPtr<TWindow>(Children[i].Object()));
      }
    }
    if (!mOutsideClickWindows.IsEmpty())
    {
      return true;
    }
  }
  return TFocusRootView::OnLeftMouseDown(X, Y, Flags);
}

bool TMainFrameView::OnLeftMouseUp(int X, int Y, int Flags)
{
  if (mOutsideClickWindows.IsEmpty())
  {
    return TFocusRootView::OnLeftMouseUp(X, Y, Flags);
  }
  // The list is copied and emptied before any window closes, so code run by Close finds no pending
  // click. Windows that died or closed since the press are skipped.
  const TList<TWeakPtr<TWindow> > Windows(mOutsideClickWindows);
  mOutsideClickWindows.DeleteRange(0, mOutsideClickWindows.Size());
  for (int i = 0; i < Windows.Size(); ++i)
  {
    const TPtr<TWindow> pChild(Windows[i].Object());
    if (pChild && pChild->IsOpen())
    {
      pChild->Close();
    }
  }
  return true;
}

void TMainFrameView::CloseOutsideClickChildWindows()
{
  TWindow* pWindow = mpWindow ? mpWindow->LinkedWindow() : nullptr;
  if (!pWindow)
  {
    return;
  }
  // The index stays put after a successful close, because the next child moves into its place.
  // With a transient, a plain and another transient child, index 0 closes the first, then passes
  // the plain one, and index 1 closes the last.
  for (int i = 0; ; )
  {
    // A close can change the list: take it afresh at each step.
    const TList<TPtr<TWindow> > Children = pWindow->ChildWindows();
    if (i >= Children.Size())
    {
      break;
    }
    if (SIsOpenTransientWindow(Children[i]))
    {
      Children[i]->Close();
      // A child that is still listed and open would be closed forever.
      const TList<TPtr<TWindow> > After = pWindow->ChildWindows();
      if (i < After.Size() && After[i].Object() == Children[i].Object() && Children[i]->IsOpen())
      {
        ++i;
      }
      continue;
    }
    ++i;
  }
}

void TMainFrameView::DismissTransientWindows()
{
  // Closing windows can release the last other reference to this view, which is still used below.
  const TPtr<TMainFrameView> pHold(this);
  CloseOutsideClickChildWindows();
  TWindow* pWindow = mpWindow ? mpWindow->LinkedWindow() : nullptr;
  // When the window itself is transient, closing it ends the work: no field edit is finished here
  // and OnTransientWindowsDismissed is not called.
  if (pWindow && pWindow->ClosesOnOutsideClick())
  {
    const TPtr<TWindow> pHoldWindow(pWindow);
    pWindow->Close();
    return;
  }
  // A field's edit ends as one undo step of the window's document.
  if (TTextField* pField = dynamic_cast<TTextField*>(FocusedView()))
  {
    const TPtr<TTextField> pHoldField(pField);
    TViewWindow* pViewWindow = dynamic_cast<TViewWindow*>(pWindow);
    TDocumentRoot* pDocument = pViewWindow ? pViewWindow->Document() : nullptr;
    if (pDocument)
    {
      const TDocumentRoot::TManeuverScope Scope(pDocument);
      pField->EndEditing();
    }
    else
    {
      pField->EndEditing();
    }
  }
  OnTransientWindowsDismissed();
}

void TMainFrameView::HandleApplicationDeactivated()
{
  // Unlike DismissTransientWindows, this leaves the window itself open and a field's edit running.
  CloseOutsideClickChildWindows();
  OnApplicationDeactivated();
}
