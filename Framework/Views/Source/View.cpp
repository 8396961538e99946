/*
 * Keeps the tree of views and sends drawing, mouse, keyboard, focus and per-frame updates through
 * it. Parents hold their subviews by counted pointers, while a subview points back with a plain
 * pointer that SetParent keeps current. Each view caches its main frame view, absolute position
 * and visible rectangle; changes to the tree, position or size refresh these from the top down, in
 * that order, and invalidation, drawing and hit tests rely on them. Repaints end up as dirty
 * rectangles in the main frame view unless an update lock holds them back. Subviews later in the
 * list are drawn later and asked first for input.
 */
#include "Framework/Views/Source/View.h"

#include "Framework/Application/Source/TimerDispatcher.h"
#include "Framework/Document/Source/LinkedViewValue.h"
#include "Framework/Graphics/Source/Cursor.h"
#include "Framework/Graphics/Source/Surface.h"
#include "Framework/Skin/Source/SkinColors.h"
#include "Framework/Views/Source/BackgroundView.h"
#include "Framework/Views/Source/Button.h"
#include "Framework/Views/Source/DragContent.h"
#include "Framework/Views/Source/MainFrameView.h"
#include "Framework/Views/Source/TextView.h"

#include <algorithm>
#include <cstring>

namespace
{
  // A theme colour by its key; the fallback without skin colours.
  TColor SSkinColor(const char* pName, const TColor& Fallback)
  {
    TSkinColors* pColors = TSkinColors::SInstance();
    if (!pColors)
    {
      return Fallback;
    }
    for (int i = 0; i < TSkinColors::kNumberOfColors; ++i)
    {
      if (std::strcmp(TSkinColors::SColorKey(i), pName) == 0)
      {
        return pColors->Color(i).Value();
      }
    }
    return Fallback;
  }
}

bool TView::SRectContains(const TRectT<int>& Outer, const TRectT<int>& Inner)
{
  // An empty rectangle neither contains nor is contained, so a view without visible area does not
  // count as covering anything.
  if (Outer.IsEmpty() || Inner.IsEmpty())
  {
    return false;
  }
  // Compares the last pixel inside: in an outer width of 100, an inner rectangle 20 wide fits at
  // 80, where its last pixel is 99, but not at 81.
  const int Right = Inner.Left() + Inner.Width() - 1;
  const int Bottom = Inner.Top() + Inner.Height() - 1;
  return Inner.Left() >= Outer.Left() && Inner.Top() >= Outer.Top() &&
    Right < Outer.Right() && Bottom < Outer.Bottom();
}

TClipRectRestorer::TClipRectRestorer(TSurface* pSurface)
  : mpSurface(pSurface), mClip(pSurface->ClipRect())
{
}

TClipRectRestorer::~TClipRectRestorer()
{
  // Restoring in the destructor also covers early returns from the drawing code.
  mpSurface->SetClipRect(mClip);
}

TScaleAndClipRestorer::TScaleAndClipRestorer(TSurface* pSurface)
  : mpSurface(pSurface), mScale(pSurface->ScaleFactor()), mClip(pSurface->ClipRect())
{
}

TScaleAndClipRestorer::~TScaleAndClipRestorer()
{
  mpSurface->SetScaleFactorAndClipRect(mScale, mClip);
}

TView::TView()
  : mpSizePolicy(new TSizePolicy()),
    mVisible(true),
    mInFocusedRoot(false),
    mMouseInside(false),
    mPressedSinceEnter(false),
    mUpdateLockCount(0),
    mDrawOrder(1),
    mpMainFrameView(nullptr),
    mpParent(nullptr),
    mToolTipFunction(&TView::SNoToolTipText),
    mCursor(-1)
{
}

TView::~TView()
{
  // The timer's function points to this object, so it has to be removed before anything else goes.
  StopTimer();
  {
    // A main frame view that is being destroyed must not lock and later repaint itself, hence the
    // comparison with this.
    TView* pLockTarget = (mpMainFrameView && mpMainFrameView != (TView*)this) ?
      (TView*)mpMainFrameView : nullptr;
    if (pLockTarget)
    {
      // Holds back the repaints that detaching the subviews would cause; one repaint of the whole
      // main frame follows when the last lock is gone.
      ++pLockTarget->mUpdateLockCount;
    }
    ++mUpdateLockCount;
    mpMainFrameView = nullptr;
    for (int i = 0; i < mSubviews.Size(); ++i)
    {
      // A subview that is also held elsewhere outlives this view and must not keep a pointer to
      // it.
      mSubviews[i]->SetParent(nullptr);
    }
    if (pLockTarget)
    {
      // The main frame view outlives its subviews; it repaints the area.
      if (--pLockTarget->mUpdateLockCount == 0)
      {
        pLockTarget->Invalidate();
      }
    }
  }
  mLinkedValues.DeleteRange(0, mLinkedValues.Size());
  mSubviews.DeleteRange(0, mSubviews.Size());
  ++mSubviewsChangeCount;
}

// Tree

void TView::AddSubview(TView* pChild)
{
  InsertSubview(pChild, mSubviews.Size());
}

void TView::InsertSubview(TView* pChild, int Index)
{
  // Removal from the former parent may drop the last other reference to the child.
  const TPtr<TView> pHold(pChild);
  if (pChild->mpParent)
  {
    pChild->mpParent->RemoveSubview(pChild);
  }
  // Checked after the removal, because that can shorten this very list: moving one of three
  // subviews to index 3 leaves two, so the index becomes 2 and the child is appended.
  if (Index < 0 || Index > mSubviews.Size())
  {
    Index = mSubviews.Size();
  }
  mSubviews.Insert(pHold, Index);
  ++mSubviewsChangeCount;
  if (pChild->mFrameWorkCount != 0)
  {
    // The child's whole subtree starts to count for this view and its ancestors, or
    // UpdateLinkedValues would skip it.
    AddFrameWork(pChild->mFrameWorkCount);
  }
  // The parent comes first, so both hooks below find the main frame, positions and visible
  // rectangles up to date.
  pChild->SetParent(this);
  pChild->OnAddedToParent();
  OnSubviewAdded(pChild);

  TView* pFocused = mpMainFrameView ? (TView*)mpMainFrameView->FocusedView() : nullptr;
  // A subtree built outside the tree knows nothing of the focus; it takes over this view's state
  // here.
  pChild->SetFocusState(nullptr, pFocused, mInFocusedRoot);

  if (pChild->IsVisibleInTree())
  {
    pChild->SetModifierKeys(mModifierKeys);
  }
  if (pChild->mSize.X() > 0 && pChild->mSize.Y() > 0)
  {
    InvalidateRect(TRectT<int>(pChild->mPosition.X(), pChild->mPosition.Y(),
      pChild->mSize.X(), pChild->mSize.Y()));
  }
}

void TView::RemoveSubview(TView* pChild)
{
  int Index = -1;
  for (int i = 0; i < mSubviews.Size(); ++i)
  {
    if (mSubviews[i].Object() == pChild)
    {
      Index = i;
      break;
    }
  }
  if (Index < 0)
  {
    return;
  }
  // The list may hold the last reference, and the child is still used after it has been taken out.
  const TPtr<TView> pHold(pChild);
  if (pChild->mSize.X() > 0 && pChild->mSize.Y() > 0)
  {
    // Done while the child is still in place; this view repaints the area the child leaves behind.
    InvalidateRect(TRectT<int>(pChild->mPosition.X(), pChild->mPosition.Y(),
      pChild->mSize.X(), pChild->mSize.Y()));
  }
  // A capture or drag in the subtree must end while it is still attached to its main frame.
  pChild->CancelMouseInteractions();
  pChild->OnRemovedFromParent();
  // The calls above can change the list, so the index found earlier may no longer hold and the
  // child is looked up again.
  for (int i = 0; i < mSubviews.Size(); ++i)
  {
    if (mSubviews[i].Object() == pChild)
    {
      mSubviews.Delete(i);
      ++mSubviewsChangeCount;
      if (pChild->mFrameWorkCount != 0)
      {
        AddFrameWork(-pChild->mFrameWorkCount);
      }
      break;
    }
  }
  pChild->SetParent(nullptr);
  OnSubviewRemoved(pChild);
}

void TView::SetParent(TView* pParent)
{
  if (pParent == mpParent)
  {
    return;
  }
  mpParent = pParent;
  TMainFrameView* pOldMainFrame = mpMainFrameView;
  // The order matters: the visible rectangle is cut from the absolute position, and a change of
  // position forces the update through the whole subtree.
  UpdateMainFrameView();
  const bool Changed = UpdateAbsolutePosition(
    pParent ? pParent->mAbsolutePosition : TPointT<int>(0, 0));
  UpdateVisibleRect(pParent ? pParent->mVisibleRect : TRectT<int>(), Changed);
  // Views are told when they reach a new main frame, not when they leave one.
  if (mpMainFrameView != pOldMainFrame && mpMainFrameView)
  {
    BroadcastAttachedToMainFrame();
  }
}

void TView::BroadcastAttachedToMainFrame()
{
  OnAttachedToMainFrame();
  for (int i = 0; i < mSubviews.Size(); ++i)
  {
    mSubviews[i]->BroadcastAttachedToMainFrame();
  }
}

TView* TView::RootView()
{
  TView* pView = this;
  while (pView->mpParent)
  {
    pView = pView->mpParent;
  }
  return pView;
}

TView* TView::AddSpacer(const TPointT<int>& Size)
{
  TView* pSpacer = new TView();
  pSpacer->SetSize(Size);
  AddSubview(pSpacer);
  return pSpacer;
}

TTextView* TView::AddTextView(const TPointT<int>& Position, const TPointT<int>& Size,
  const TString& Text, int ColorStyle, int Alignment, int FontIndex)
{
  // Built with empty text so that the label does not fit itself to it; SetSize then fixes the
  // size, and the text set afterwards is shortened to it.
  TTextView* pLabel = new TTextView(TString(), ColorStyle, Alignment, FontIndex);
  pLabel->SetPosition(Position);
  pLabel->SetSize(Size);
  pLabel->SetText(Text, false);
  pLabel->SetColorStyle(ColorStyle);
  pLabel->SetAlignment(Alignment);
  pLabel->SetFont(FontIndex);
  AddSubview(pLabel);
  return pLabel;
}

TButton* TView::AddTextButton(const TPointT<int>& Position, const TPointT<int>& Size,
  const TString& Text, const TFunctionPtr<void>& ClickFunction,
  const TFunctionPtr<void>& RightClickFunction, bool TriggerOnFlaggedRelease)
{
  TButton* pButton = new TButton();
  pButton->SetPosition(Position);
  pButton->SetSize(Size);
  pButton->SetText(Text);
  pButton->SetClickedFunction(ClickFunction);
  pButton->SetRightClickedFunction(RightClickFunction);
  pButton->SetTriggerOnFlaggedRelease(TriggerOnFlaggedRelease);
  AddSubview(pButton);
  return pButton;
}

TButton* TView::AddBitmapButton(const TPointT<int>& Position, const TPointT<int>& Size,
  TBitmap* pBitmap, TBitmap* pPressedBitmap, const TFunctionPtr<void>& ClickFunction,
  const TFunctionPtr<void>& RightClickFunction, bool TriggerOnFlaggedRelease)
{
  TButton* pButton = new TButton();
  pButton->SetPosition(Position);
  pButton->SetSize(Size);
  pButton->SetBitmaps(pPressedBitmap, pBitmap, true);
  pButton->SetClickedFunction(ClickFunction);
  pButton->SetRightClickedFunction(RightClickFunction);
  pButton->SetTriggerOnFlaggedRelease(TriggerOnFlaggedRelease);
  AddSubview(pButton);
  return pButton;
}

TBackgroundView* TView::AddBackgroundView(const TPointT<int>& Position,
  const TPointT<int>& Size, int BackgroundType)
{
  TBackgroundView* pBackground = new TBackgroundView(TBackgroundView::kBodyPanel);
  pBackground->SetPosition(Position);
  pBackground->SetSize(Size);
  pBackground->SetType(BackgroundType);
  AddSubview(pBackground);
  return pBackground;
}

// Geometry

bool TView::UpdateMainFrameView()
{
  TView* pRoot = RootView();
  TMainFrameView* pNew = pRoot->IsMainFrameView() ? static_cast<TMainFrameView*>(pRoot) : nullptr;
  // The walk stops at a view whose pointer is already right, since its subviews share the same
  // root.
  if (pNew == mpMainFrameView)
  {
    return false;
  }
  mpMainFrameView = pNew;
  for (int i = 0; i < mSubviews.Size(); ++i)
  {
    mSubviews[i]->UpdateMainFrameView();
  }
  return true;
}

bool TView::UpdateAbsolutePosition(const TPointT<int>& ParentAbsolutePosition)
{
  // A subview at (10, 5) in a parent at (100, 40) lands at (110, 45). A view without parent
  // ignores the argument and uses its own position.
  const TPointT<int> New = mpParent ?
    TPointT<int>(ParentAbsolutePosition.X() + mPosition.X(),
      ParentAbsolutePosition.Y() + mPosition.Y()) : mPosition;
  if (New == mAbsolutePosition)
  {
    return false;
  }
  mAbsolutePosition = New;
  for (int i = 0; i < mSubviews.Size(); ++i)
  {
    mSubviews[i]->UpdateAbsolutePosition(New);
  }
  return true;
}

bool TView::UpdateVisibleRect(const TRectT<int>& ParentVisibleRect, bool Force)
{
  TRectT<int> New;
  if (mSize.X() > 0 && mSize.Y() > 0)
  {
    // A root is visible over its full size; any other view is cut to what its parent shows. The
    // mVisible flag plays no part here and is tested separately by the code that uses the
    // rectangle.
    if (!mpParent)
    {
      New = AbsoluteRect();
    }
    else if (!ParentVisibleRect.IsEmpty())
    {
      New = AbsoluteRect();
      New.Intersect(ParentVisibleRect);
      if (New.IsEmpty())
      {
        New = TRectT<int>();
      }
    }
  }
  const bool OwnChanged = New != mVisibleRect;
  // Force is for moves that leave the own rectangle unchanged: a view 300 wide moved from -50 to
  // -70 in a parent showing 0 to 100 still shows 0 to 100, yet its subviews have moved by 20.
  if (!OwnChanged && !Force)
  {
    return false;
  }
  mVisibleRect = New;
  bool AnyChanged = OwnChanged;
  for (int i = 0; i < mSubviews.Size(); ++i)
  {
    // The call stands before the || so that it runs for each subview, even after one has reported
    // a change.
    AnyChanged = mSubviews[i]->UpdateVisibleRect(New, Force) || AnyChanged;
  }
  if (OwnChanged)
  {
    OnVisibleRectChanged();
  }
  return AnyChanged;
}

void TView::SetPosition(int X, int Y)
{
  if (mPosition == TPointT<int>(X, Y))
  {
    return;
  }
  // Marks the old area; the second call at the end marks the new one.
  Invalidate();
  mPosition = TPointT<int>(X, Y);
  const bool Changed = UpdateAbsolutePosition(
    mpParent ? mpParent->mAbsolutePosition : TPointT<int>(0, 0));
  UpdateVisibleRect(mpParent ? mpParent->mVisibleRect : TRectT<int>(), Changed);
  Moved();
  if (mpParent)
  {
    mpParent->OnSubviewMoved(this);
  }
  Invalidate();
}

void TView::SetSize(int Width, int Height)
{
  if (mSize == TPointT<int>(Width, Height))
  {
    return;
  }
  Invalidate();
  mSize = TPointT<int>(Width, Height);
  // No force is needed: the subviews keep their absolute positions, so they are affected only
  // through a change of this view's visible rectangle.
  UpdateVisibleRect(mpParent ? mpParent->mVisibleRect : TRectT<int>(), false);
  // The view lays itself out before the parent hears of the new size, so a parent such as
  // TViewPair can arrange around the result.
  Resized();
  if (mpParent)
  {
    mpParent->OnSubviewResized(this);
  }
  Invalidate();
}

bool TView::ContainsPoint(int X, int Y) const
{
  if (mSize.X() < 1 || mSize.Y() < 1 || !IsVisibleInTree())
  {
    return false;
  }
  // The right and bottom edges are outside: a view at 10 with width 20 covers 10 to 29. The test
  // uses the full size, not the part left visible by the parents.
  return X >= mAbsolutePosition.X() && X < mAbsolutePosition.X() + mSize.X() &&
    Y >= mAbsolutePosition.Y() && Y < mAbsolutePosition.Y() + mSize.Y();
}

// Visibility

bool TView::IsVisibleInTree() const
{
  for (const TView* pView = this; pView; pView = pView->mpParent)
  {
    if (!pView->mVisible)
    {
      return false;
    }
  }
  return true;
}

void TView::SetVisible(bool Visible)
{
  if (Visible == mVisible)
  {
    return;
  }
  // Needed before the flag changes, since a hidden view no longer invalidates anything; the call
  // at the end serves the case of showing.
  Invalidate();
  mVisible = Visible;
  if (IsVisibleInTree())
  {
    bool Inside = false;
    if (mpMainFrameView && mpMainFrameView->Window())
    {
      const TPointT<int> Mouse = CurrentMousePosition();
      Inside = AbsoluteRect().Width() > 0 && Mouse.X() >= mAbsolutePosition.X() &&
        Mouse.X() < mAbsolutePosition.X() + mSize.X() && Mouse.Y() >= mAbsolutePosition.Y() &&
        Mouse.Y() < mAbsolutePosition.Y() + mSize.Y();
    }
    // Set directly, without OnMouseEnter or OnMouseLeave; the next UpdateMouseOver reports a
    // change just when the pointer has crossed the edge since.
    mMouseInside = Inside;
    // Hidden views are left out of frame updates and modifier changes, so both are caught up on
    // here.
    UpdateLinkedValues();
    if (mpMainFrameView)
    {
      SetModifierKeys(mpMainFrameView->ModifierKeys());
    }
  }
  else
  {
    mMouseInside = false;
  }
  if (mpParent)
  {
    mpParent->OnSubviewVisibilityChanged(this);
  }
  BroadcastVisibilityChanged();
  Invalidate();
}

void TView::BroadcastVisibilityChanged()
{
  OnVisibilityChanged();
  for (int i = 0; i < mSubviews.Size(); ++i)
  {
    mSubviews[i]->BroadcastVisibilityChanged();
  }
}

// Invalidation

void TView::Invalidate()
{
  // Asks this view's own lock and the main frame's, so a lock on a view in between does not hold
  // back its subviews.
  if (mUpdateLockCount > 0 || !mpMainFrameView || mpMainFrameView->UpdateLockCount() > 0 ||
    mSize.X() < 1 || mSize.Y() < 1 || !IsVisibleInTree())
  {
    return;
  }
  if (!mVisibleRect.IsEmpty())
  {
    mpMainFrameView->AddDirtyRect(mVisibleRect);
  }
}

void TView::InvalidateRect(const TRectT<int>& Rect)
{
  if (mUpdateLockCount > 0 || !mpMainFrameView || mpMainFrameView->UpdateLockCount() > 0 ||
    mSize.X() < 1 || mSize.Y() < 1 || !IsVisibleInTree())
  {
    return;
  }
  // The rectangle comes in this view's coordinates: (5, 5) in a view at (100, 40) becomes (105,
  // 45), and is then cut to the visible part.
  TRectT<int> Moved(Rect.Left() + mAbsolutePosition.X(), Rect.Top() + mAbsolutePosition.Y(),
    Rect.Width(), Rect.Height());
  Moved.Intersect(mVisibleRect);
  if (!Moved.IsEmpty())
  {
    mpMainFrameView->AddDirtyRect(Moved);
  }
}

TViewUpdateLock::TViewUpdateLock(TView* pView)
  : mpView(pView)
{
  ++mpView->mUpdateLockCount;
}

TViewUpdateLock::~TViewUpdateLock()
{
  // Locks can be nested; the last one to go repaints the view once for everything that changed
  // meanwhile.
  if (--mpView->mUpdateLockCount == 0)
  {
    mpView->Invalidate();
  }
}

// Drawing

bool TView::IsOpaqueIn(const TRectT<int>& Rect) const
{
  for (int i = 0; i < mSubviews.Size(); ++i)
  {
    const TView* pSubview = mSubviews[i];
    // One subview has to cover the rectangle alone; two that cover half each do not count. A plain
    // view without subviews is not opaque, so drawing beneath it goes on.
    if (pSubview->mVisible && SRectContains(pSubview->mVisibleRect, Rect) &&
      pSubview->IsOpaqueIn(Rect))
    {
      return true;
    }
  }
  return false;
}

void TView::DrawTree(TSurface* pSurface)
{
  if (!mVisible)
  {
    return;
  }
  // Worked out on a copy first, so a view outside the clip is left without touching the surface.
  TRectT<int> Clip = pSurface->ClipRect();
  Clip.Intersect(mVisibleRect);
  if (Clip.IsEmpty())
  {
    return;
  }
  const TClipRectRestorer Restorer(pSurface);
  pSurface->IntersectClipRect(mVisibleRect);
  if (mDrawOrder == 1)
  {
    const TRectT<int> Current = pSurface->ClipRect();
    // Skips this view's own drawing when a single opaque subview would paint over all of it. The
    // subviews and the overlay are drawn regardless.
    bool Covered = false;
    for (int i = 0; i < mSubviews.Size() && !Covered; ++i)
    {
      const TView* pSubview = mSubviews[i];
      if (pSubview->mVisible && SRectContains(pSubview->mVisibleRect, Current) &&
        pSubview->IsOpaqueIn(Current))
      {
        Covered = true;
      }
    }
    if (!Covered)
    {
      Draw(pSurface);
    }
    for (int i = 0; i < mSubviews.Size(); ++i)
    {
      mSubviews[i]->DrawTree(pSurface);
    }
    DrawOverlay(pSurface);
  }
  else
  {
    // In the other order the view paints over its subviews, so its own drawing is not skipped.
    for (int i = 0; i < mSubviews.Size(); ++i)
    {
      mSubviews[i]->DrawTree(pSurface);
    }
    Draw(pSurface);
    DrawOverlay(pSurface);
  }
}

// Size policy

void TView::SetSizePolicy(const TPtr<TSizePolicy>& pPolicy)
{
  // A null policy is ignored, and an equal one causes no new layout in the parent.
  if (!pPolicy || TSizePolicy::IsEqual(pPolicy, mpSizePolicy))
  {
    return;
  }
  mpSizePolicy = pPolicy;
  OnSizePolicyChanged();
  if (mpParent)
  {
    mpParent->OnSubviewSizePolicyChanged(this);
  }
}

void TView::SetSizePolicy(const TPtr<TLengthPolicy>& Horizontal,
  const TPtr<TLengthPolicy>& Vertical)
{
  SetSizePolicy(TPtr<TSizePolicy>(new TSizePolicy(Horizontal, Vertical)));
}

// Routing

bool TView::HandleMouseEvent(int X, int Y, int Type, int Flags)
{
  TGuiEventTarget* pCapture = SMouseCaptureTarget();
  TView* pCaptureView = dynamic_cast<TView*>(pCapture);
  // The capturing view belongs to another main frame. The event is then routed by position as
  // usual, and the flag tells the receiving view about it.
  const bool ForeignCapture = pCaptureView && pCaptureView->mpMainFrameView != mpMainFrameView;
  if (pCapture && !SIsDragging() && !ForeignCapture)
  {
    // During a capture the target gets the event wherever the pointer is; a drag suspends this so
    // that the views under the pointer are reached.
    return pCapture->HandleMouseEventOfTarget(X, Y, Type, Flags);
  }
  if (!IsHit(X, Y))
  {
    return false;
  }
  if (Type >= 1 && Type <= 9)
  {
    mPressedSinceEnter = true;
  }
  if (mEventOrder == 1 && HandleMouseEventOfTarget(X, Y, Type, Flags, ForeignCapture))
  {
    return true;
  }
  // A copy: handlers may change the subviews.
  const TList<TPtr<TView> > Subviews(mSubviews);
  // Goes from the last subview to the first, because the last one is drawn on top.
  for (int i = Subviews.Size() - 1; i >= 0; --i)
  {
    TView* pSubview = Subviews[i];
    if (pSubview->IsHit(X, Y) && pSubview->HandleMouseEvent(X, Y, Type, Flags))
    {
      return true;
    }
    // A subview can take the capture and still return false; the search ends there so that nothing
    // beneath it handles the same event.
    if (pSubview->HasMouseCapture())
    {
      return false;
    }
  }
  if (mEventOrder != 1)
  {
    return HandleMouseEventOfTarget(X, Y, Type, Flags, ForeignCapture);
  }
  return false;
}

bool TView::IsHit(int X, int Y)
{
  return mVisible && ContainsPoint(X, Y);
}

void TView::UpdateMouseOver(int X, int Y, int Flags)
{
  if (!mVisible)
  {
    return;
  }
  // A view with the capture counts as entered even when the pointer has left its area.
  const bool Inside = ContainsPoint(X, Y) || HasMouseCapture();
  if (Inside && !mMouseInside)
  {
    mPressedSinceEnter = false;
    // The flag changes after the callback, so OnMouseEnter still finds it false and OnMouseLeave
    // still finds it true.
    OnMouseEnter(X, Y, Flags);
    mMouseInside = true;
  }
  else if (!Inside && mMouseInside)
  {
    mPressedSinceEnter = false;
    OnMouseLeave(X, Y, Flags);
    mMouseInside = false;
  }
  const TList<TPtr<TView> > Subviews(mSubviews);
  for (int i = 0; i < Subviews.Size(); ++i)
  {
    if (Subviews[i]->mVisible)
    {
      Subviews[i]->UpdateMouseOver(X, Y, Flags);
    }
  }
}

void TView::SetModifierKeys(int ModifierKeys)
{
  if (!mVisible)
  {
    return;
  }
  if (ModifierKeys != mModifierKeys)
  {
    mModifierKeys = ModifierKeys;
    OnModifierKeysChanged(ModifierKeys);
  }
  // Passed on even if this view's own value is unchanged, since a subview may still hold an older
  // one from the time it was hidden.
  for (int i = 0; i < mSubviews.Size(); ++i)
  {
    if (mSubviews[i]->mVisible)
    {
      mSubviews[i]->SetModifierKeys(ModifierKeys);
    }
  }
}

bool TView::HandleKeyboardEvent(const TKeyboardKey& Key, int Type, bool IsAutoRepeat)
{
  // Keys reach views of the focused root; the main frame view itself is let through so that
  // routing can start there.
  if (!mInFocusedRoot && !IsMainFrameView())
  {
    return false;
  }
  if (mEventOrder == 1 && OnKey(TKeyboardKey(Key), Type, IsAutoRepeat))
  {
    return true;
  }
  const TList<TPtr<TView> > Subviews(mSubviews);
  for (int i = Subviews.Size() - 1; i >= 0; --i)
  {
    if (Subviews[i]->IsVisibleInTree() &&
      Subviews[i]->HandleKeyboardEvent(TKeyboardKey(Key), Type, IsAutoRepeat))
    {
      return true;
    }
  }
  if (mEventOrder != 1)
  {
    return OnKey(TKeyboardKey(Key), Type, IsAutoRepeat);
  }
  return false;
}

// Lookups

TView* TView::FindDropTarget(int X, int Y, TDragContent* pContent, int Flags)
{
  if (!ContainsPoint(X, Y))
  {
    return nullptr;
  }
  // This view is asked before its subviews, unlike in the cursor and tool-tip searches, so a
  // container that accepts the drop hides the targets inside it.
  if (AcceptsDrop(X, Y, pContent, Flags))
  {
    return this;
  }
  for (int i = mSubviews.Size() - 1; i >= 0; --i)
  {
    if (mSubviews[i]->ContainsPoint(X, Y))
    {
      if (TView* pFound = mSubviews[i]->FindDropTarget(X, Y, pContent, Flags))
      {
        return pFound;
      }
    }
  }
  return nullptr;
}

TView* TView::FindCursorView(int X, int Y)
{
  TView* pCapture = dynamic_cast<TView*>(SMouseCaptureTarget());
  // A view with the capture decides the cursor even when the pointer is over another view, as long
  // as it belongs to this main frame and no drag is running.
  if (pCapture && !SIsDragging() && pCapture->mpMainFrameView == mpMainFrameView &&
    pCapture->IsVisibleInTree())
  {
    return pCapture;
  }
  if (!IsVisibleInTree())
  {
    return nullptr;
  }
  for (int i = mSubviews.Size() - 1; i >= 0; --i)
  {
    if (mSubviews[i]->ContainsPoint(X, Y))
    {
      if (TView* pFound = mSubviews[i]->FindCursorView(X, Y))
      {
        return pFound;
      }
    }
  }
  // A shape of -1 means no cursor of its own; the null result lets the caller go on to lower
  // siblings and then to itself.
  return mCursor != -1 ? this : nullptr;
}

TView* TView::FindToolTipView(int X, int Y)
{
  for (int i = mSubviews.Size() - 1; i >= 0; --i)
  {
    if (mSubviews[i]->ContainsPoint(X, Y))
    {
      if (TView* pFound = mSubviews[i]->FindToolTipView(X, Y))
      {
        return pFound;
      }
    }
  }
  // The deepest view with a tool tip wins. This view's own bounds are not tested here, so that is
  // up to the caller.
  return HasToolTip() ? this : nullptr;
}

// Focus state

void TView::SetFocusState(TView* pOldFocus, TView* pNewFocus, bool InFocusedRoot)
{
  // The views that lose and gain the focus are told even if the root's state stays the same, as
  // when the focus moves between two fields of one window.
  if (mInFocusedRoot != InFocusedRoot || this == pOldFocus || this == pNewFocus)
  {
    mInFocusedRoot = InFocusedRoot;
    OnKeyboardFocusChanged(pOldFocus, pNewFocus, InFocusedRoot);
  }
  for (int i = 0; i < mSubviews.Size(); ++i)
  {
    mSubviews[i]->SetFocusState(pOldFocus, pNewFocus, InFocusedRoot);
  }
}

TColor TView::SelectionBackColor() const
{
  return mInFocusedRoot ? SSkinColor("Selection_Back", TColor(255, 239, 89)) :
    SSkinColor("StandBy_Selection_Back", TColor(189, 189, 189));
}

TColor TView::SelectionFontColor() const
{
  return mInFocusedRoot ? SSkinColor("Selection_Font", TColor(0, 0, 0)) :
    SSkinColor("StandBy_Selection_Font", TColor(0, 0, 0));
}

// Timer

TFunctionPtr<void> TView::TimerFunction()
{
  // Object and method together identify the timer, so StopTimer and IsTimerRunning find it by
  // building the same function again.
  return TFunctionPtr<void>(this, &TView::OnTimer);
}

void TView::StartTimer(int Milliseconds)
{
  if (TTimerDispatcher* pDispatcher = TTimerDispatcher::SInstance())
  {
    pDispatcher->AddTimer(TimerFunction(), Milliseconds);
  }
}

void TView::StartFrameTimer(int Frames)
{
  if (TTimerDispatcher* pDispatcher = TTimerDispatcher::SInstance())
  {
    pDispatcher->AddFrameTimer(TimerFunction(), Frames);
  }
}

void TView::StopTimer()
{
  TTimerDispatcher* pDispatcher = TTimerDispatcher::SInstance();
  if (pDispatcher && pDispatcher->HasTimer(TimerFunction()))
  {
    pDispatcher->RemoveTimer(TimerFunction());
  }
}

bool TView::IsTimerRunning() const
{
  TTimerDispatcher* pDispatcher = TTimerDispatcher::SInstance();
  return pDispatcher && pDispatcher->HasTimer(const_cast<TView*>(this)->TimerFunction());
}

// Cursor and mouse

void TView::SetCursor(int Shape)
{
  if (Shape == mCursor)
  {
    return;
  }
  const int OldShape = mCursor;
  mCursor = Shape;
  TCursor* pCursor = TCursor::SInstance();
  // True when this view had hidden the pointer and it is still hidden. The shape must then be set
  // even if the mouse is elsewhere, or the pointer would stay invisible.
  const bool Hidden = OldShape == TCursor::kEmpty && pCursor &&
    pCursor->Shape() == TCursor::kEmpty;
  if (!HasMouseCapture() && !IsMouseOver() && !Hidden)
  {
    return;
  }
  // Giving up the own shape leaves the current pointer alone, except that a hidden one goes back
  // to the default.
  if (Shape == -1)
  {
    if (!Hidden)
    {
      return;
    }
    Shape = TCursor::kDefault;
  }
  if (pCursor)
  {
    pCursor->SetShape(Shape);
  }
}

bool TView::IsMouseOver() const
{
  if (!IsVisibleInTree() || mSize.X() < 1 || mSize.Y() < 1)
  {
    return false;
  }
  if (!mpMainFrameView || !mpMainFrameView->Window())
  {
    return HasMouseCapture();
  }
  if (HasMouseCapture())
  {
    return true;
  }
  const TPointT<int> Mouse = mpMainFrameView->LastMousePosition();
  // While another target holds the capture, the mouse does not count as over this view even if it
  // is inside.
  return const_cast<TView*>(this)->IsHit(Mouse.X(), Mouse.Y()) && !SHasMouseCapture();
}

TPointT<int> TView::CurrentMousePosition() const
{
  const TCursor* pCursor = TCursor::SInstance();
  if (!mpMainFrameView || !mpMainFrameView->Window() || !pCursor)
  {
    // Stands for no position when there is no window or cursor to ask.
    return TPointT<int>(-1, -1);
  }
  return mpMainFrameView->Window()->ScreenToClient(pCursor->MousePosition());
}

void TView::SetMousePosition(const TPointT<int>& Position)
{
  TCursor* pCursor = TCursor::SInstance();
  if (mpMainFrameView && mpMainFrameView->Window() && pCursor)
  {
    pCursor->SetMousePosition(mpMainFrameView->Window()->ClientToScreen(Position));
  }
}

// Tool tips

TString TView::SNoToolTipText(TView* pView)
{
  return TString();
}

TString TView::CurrentToolTipText()
{
  // An installed function has priority and its answer stands even if empty; next comes the fixed
  // text, and last the overridable ToolTipText.
  if (mToolTipFunction != TToolTipFunction(&TView::SNoToolTipText))
  {
    return mToolTipFunction(this);
  }
  if (mToolTipText.IsEmpty())
  {
    return ToolTipText();
  }
  return mToolTipText;
}

// Linked values

void TView::AddLinkedValue(TLinkedViewValueBase* pValue)
{
  // Asked before the append: a view adds at most 1 to the count however many values it has, so
  // just the step from none to some is passed up.
  const bool Had = HasOwnFrameWork();
  // The view owns the value from here on, and RemoveLinkedValue or the destructor deletes it.
  mLinkedValues.Append(TOwnerPtr<TLinkedViewValueBase>(pValue));
  if (!Had)
  {
    AddFrameWork(1);
  }
}

void TView::RemoveLinkedValue(TLinkedViewValueBase* pValue)
{
  for (int i = 0; i < mLinkedValues.Size(); ++i)
  {
    if (mLinkedValues[i].Object() == pValue)
    {
      mLinkedValues.Delete(i);
      if (!HasOwnFrameWork())
      {
        AddFrameWork(-1);
      }
      return;
    }
  }
}

void TView::SetWantsFrameUpdates(bool Wants)
{
  if (Wants == mWantsFrameUpdates)
  {
    return;
  }
  const bool Had = HasOwnFrameWork();
  mWantsFrameUpdates = Wants;
  if (Had != HasOwnFrameWork())
  {
    AddFrameWork(Had ? -1 : 1);
  }
}

void TView::AddFrameWork(int Delta)
{
  // Starts with this view itself, so each count covers the view and everything below it; zero lets
  // the frame walk skip a whole branch.
  for (TView* pView = this; pView; pView = pView->mpParent)
  {
    pView->mFrameWorkCount += Delta;
  }
}

void TView::UpdateLinkedValues()
{
  for (int i = 0; i < mLinkedValues.Size(); ++i)
  {
    mLinkedValues[i]->UpdateFromModel();
  }
  OnLinkedValuesUpdated();
  OnFrameUpdate();
  // Every frame over the visible views with something to update: walked
  // in place, without a copy of each list. A callback that adds or removes
  // subviews makes the walk go on after the child it was in, or at its old
  // place when it is gone.
  for (int i = 0; i < mSubviews.Size(); ++i)
  {
    TView* pChild = mSubviews[i].Object();
    if (!pChild->mVisible || pChild->mFrameWorkCount == 0)
    {
      continue;
    }
    const unsigned int ChangeCount = mSubviewsChangeCount;
    // The callback may remove the child, and its address is still compared afterwards.
    const TPtr<TView> pHold(pChild);
    pChild->UpdateLinkedValues();
    if (ChangeCount != mSubviewsChangeCount)
    {
      int Found = -1;
      for (int j = 0; j < mSubviews.Size(); ++j)
      {
        if (mSubviews[j].Object() == pChild)
        {
          Found = j;
          break;
        }
      }
      // The loop adds 1 to this. If the child at 3 is gone and five remain, i becomes 2 and the
      // walk goes on at 3 with the view that moved up; if two remain, it becomes 1 and the loop
      // ends.
      i = Found >= 0 ? Found : std::min(i, mSubviews.Size()) - 1;
    }
  }
}

void TView::SAddLinkedValueToView(TView* pView, TLinkedViewValueBase* pValue)
{
  pView->AddLinkedValue(pValue);
}

void TView::SInstallLinkedValueHook()
{
  // Linked values attach themselves to a view through this function pointer.
  TLinkedViewValueBase::SSetAddToViewFunc(&TView::SAddLinkedValueToView);
}

// Broadcasts

void TView::BroadcastScaleFactorChanged()
{
  // The subviews go first, so a parent's handler finds labels that have already refitted
  // themselves to the new scale.
  for (int i = 0; i < mSubviews.Size(); ++i)
  {
    mSubviews[i]->BroadcastScaleFactorChanged();
  }
  OnScaleFactorChanged();
  Invalidate();
}

void TView::BroadcastClipboardContentChanged()
{
  for (int i = 0; i < mSubviews.Size(); ++i)
  {
    mSubviews[i]->BroadcastClipboardContentChanged();
  }
  OnClipboardContentChanged();
}

void TView::CancelMouseInteractions()
{
  if (TDragContent* pContent = SDragContent())
  {
    // A drag without a source view is cancelled as well, since nothing shows that it belongs to
    // another view.
    if (!pContent->SourceView() || pContent->SourceView() == this)
    {
      SCancelDrag();
    }
  }
  if (HasMouseCapture())
  {
    EndMouseCapture(0, 0, 0);
    if (mCursor != 0)
    {
      if (TCursor* pCursor = TCursor::SInstance())
      {
        pCursor->SetShape(TCursor::kDefault);
      }
    }
  }
  // Goes through the whole subtree, as the capture may sit in a view deep inside a removed branch.
  // The copy allows for handlers that change the subviews.
  const TList<TPtr<TView> > Subviews(mSubviews);
  for (int i = 0; i < Subviews.Size(); ++i)
  {
    Subviews[i]->CancelMouseInteractions();
  }
}
