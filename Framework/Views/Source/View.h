#pragma once

#include "Framework/CoreTypes/Source/Color.h"
#include "Framework/CoreTypes/Source/Fraction.h"
#include "Framework/CoreTypes/Source/FunctionPtr.h"
#include "Framework/CoreTypes/Source/List.h"
#include "Framework/CoreTypes/Source/Pointer.h"
#include "Framework/CoreTypes/Source/Rect.h"
#include "Framework/Views/Source/GuiEventTarget.h"
#include "Framework/Views/Source/LengthPolicy.h"

class TBackgroundView;
class TBitmap;
class TButton;
class TLinkedViewValueBase;
class TListView;
class TMainFrameView;
class TScrollerView;
class TSurface;
class TTextView;
class TView;

// A rectangle of the view tree. Positions are relative to the parent,
// absolute positions and the visible rectangle are window coordinates, all
// in logical units; rectangles are half-open. The last subview is drawn
// last and gets mouse events first.
class TView : public TGuiEventTarget
{
public:
  typedef TFunctionPtr<TString, TView*> TToolTipFunction;

  TView();
  ~TView() override;

  // Event routing through the tree.
  bool HandleMouseEvent(int X, int Y, int Type, int Flags) override;
  void UpdateMouseOver(int X, int Y, int Flags) override;
  bool HandleKeyboardEvent(const TKeyboardKey& Key, int Type, bool IsAutoRepeat) override;
  void SetModifierKeys(int ModifierKeys) override;
  bool IsHit(int X, int Y) override;

  virtual void OnTimer() { }
  virtual bool IsMainFrameView() const { return false; }
  virtual bool ContainsPoint(int X, int Y) const;
  virtual bool IsOpaqueIn(const TRectT<int>& Rect) const;
  virtual void Draw(TSurface* pSurface) { }
  virtual void DrawOverlay(TSurface* pSurface) { }
  virtual void OnLinkedValuesUpdated() { }
  // Once per repaint pass for every visible view that asked for it
  // (SetWantsFrameUpdates), after its linked values re-read their models:
  // views that poll what no notification reports.
  virtual void OnFrameUpdate() { }
  virtual void OnAddedToParent() { }
  virtual void OnRemovedFromParent() { }
  virtual void OnAttachedToMainFrame() { }
  virtual void OnSubviewAdded(TView* pChild) { }
  virtual void OnSubviewRemoved(TView* pChild) { }
  virtual void Relayout() { }
  virtual void Resized() { }
  virtual void OnSubviewResized(TView* pChild) { }
  virtual void OnSizePolicyChanged() { }
  virtual void OnSubviewSizePolicyChanged(TView* pChild) { }
  virtual void LayoutSubview(TView* pChild) { }
  virtual bool AcceptsLengthPolicy(const TLengthPolicy* pPolicy) const
  {
    return pPolicy && pPolicy->IsManual();
  }
  virtual void Moved() { }
  virtual void OnSubviewMoved(TView* pChild) { }
  virtual void OnVisibleRectChanged() { }
  virtual void OnVisibilityChanged() { }
  virtual void OnSubviewVisibilityChanged(TView* pChild) { }
  virtual TString ToolTipText() const { return TString(); }
  virtual bool WasPressedSinceMouseEnter() const { return mPressedSinceEnter; }
  virtual void UpdateAppearance() { }
  virtual void OnScaleFactorChanged() { }
  virtual void OnClipboardContentChanged() { }
  virtual void OnKeyboardFocusChanged(TView* pOldFocus, TView* pNewFocus, bool InFocusedRoot) { }

  // Tree.
  void AddSubview(TView* pChild);
  void InsertSubview(TView* pChild, int Index);
  void RemoveSubview(TView* pChild);
  TView* Parent() const { return mpParent; }
  TView* RootView();
  const TList<TPtr<TView> >& Subviews() const { return mSubviews; }
  TMainFrameView* MainFrameView() const { return mpMainFrameView; }

  // A plain view of the size, appended as the last subview.
  TView* AddSpacer(const TPointT<int>& Size);
  // A text label of the size, appended as the last subview; it keeps the
  // size it was given.
  TTextView* AddTextView(const TPointT<int>& Position, const TPointT<int>& Size,
    const TString& Text, int ColorStyle, int Alignment, int FontIndex);
  // Buttons and a background, appended as the last subview. A bitmap
  // button shows Bitmap at rest and PressedBitmap while pressed.
  TButton* AddTextButton(const TPointT<int>& Position, const TPointT<int>& Size,
    const TString& Text, const TFunctionPtr<void>& ClickFunction,
    const TFunctionPtr<void>& RightClickFunction, bool TriggerOnFlaggedRelease);
  TButton* AddBitmapButton(const TPointT<int>& Position, const TPointT<int>& Size,
    TBitmap* pBitmap, TBitmap* pPressedBitmap, const TFunctionPtr<void>& ClickFunction,
    const TFunctionPtr<void>& RightClickFunction, bool TriggerOnFlaggedRelease);
  TBackgroundView* AddBackgroundView(const TPointT<int>& Position, const TPointT<int>& Size,
    int BackgroundType);

  // Geometry.
  void SetPosition(int X, int Y);
  void SetPosition(const TPointT<int>& Position) { SetPosition(Position.X(), Position.Y()); }
  void SetSize(int Width, int Height);
  void SetSize(const TPointT<int>& Size) { SetSize(Size.X(), Size.Y()); }
  TPointT<int> Position() const { return mPosition; }
  TPointT<int> Size() const { return mSize; }
  int Width() const { return mSize.X(); }
  int Height() const { return mSize.Y(); }
  TPointT<int> AbsolutePosition() const { return mAbsolutePosition; }
  TRectT<int> AbsoluteRect() const
  {
    return TRectT<int>(mAbsolutePosition.X(), mAbsolutePosition.Y(), mSize.X(), mSize.Y());
  }
  const TRectT<int>& VisibleRect() const { return mVisibleRect; }
  bool IsInside(int X, int Y) const { return ContainsPoint(X, Y); }

  // Visibility.
  void SetVisible(bool Visible);
  bool IsVisible() const { return mVisible; }
  // The view and all its ancestors are visible.
  bool IsVisibleInTree() const;
  void BroadcastVisibilityChanged();

  // Invalidation into the main frame view's dirty list; Rect relative to
  // the view.
  void Invalidate();
  void InvalidateRect(const TRectT<int>& Rect);

  // Drawing, clipped to the surface's clip rectangle.
  void DrawTree(TSurface* pSurface);
  void SetDrawOrder(int DrawOrder) { mDrawOrder = DrawOrder; }
  int DrawOrder() const { return mDrawOrder; }

  // Size policy.
  void SetSizePolicy(const TPtr<TSizePolicy>& pPolicy);
  void SetSizePolicy(const TPtr<TLengthPolicy>& Horizontal, const TPtr<TLengthPolicy>& Vertical);
  TSizePolicy* SizePolicy() const { return mpSizePolicy; }
  TLengthPolicy* HorizontalLengthPolicy() const { return mpSizePolicy->Horizontal(); }
  TLengthPolicy* VerticalLengthPolicy() const { return mpSizePolicy->Vertical(); }

  // Lookups of the mouse event handler.
  TView* FindDropTarget(int X, int Y, TDragContent* pContent, int Flags);
  TView* FindCursorView(int X, int Y);
  TView* FindToolTipView(int X, int Y);
  // The deepest scroller under the point, this view last.
  TScrollerView* InnermostScrollerAt(int X, int Y);
  // The deepest list view under the point, this view last.
  TListView* InnermostListViewAt(int X, int Y);

  // Focus state.
  void SetFocusState(TView* pOldFocus, TView* pNewFocus, bool InFocusedRoot);
  bool HasKeyboardFocus() const { return mInFocusedRoot; }
  TColor SelectionBackColor() const;
  TColor SelectionFontColor() const;

  // The timer calls OnTimer.
  void StartTimer(int Milliseconds);
  void StartFrameTimer(int Frames);
  void StopTimer();
  bool IsTimerRunning() const;

  // Cursor and mouse.
  void SetCursor(int Shape);
  int Cursor() const { return mCursor; }
  bool IsMouseOver() const;
  bool IsMouseInside() const { return mMouseInside; }
  TPointT<int> CurrentMousePosition() const;
  void SetMousePosition(const TPointT<int>& Position);

  // Tool tips.
  static TString SNoToolTipText(TView* pView);
  void SetToolTipText(const TString& Text) { mToolTipText = Text; }
  void SetToolTipFunction(const TToolTipFunction& Function) { mToolTipFunction = Function; }
  TString CurrentToolTipText();
  bool HasToolTip() { return !CurrentToolTipText().IsEmpty(); }

  // Linked values, owned by the view.
  void AddLinkedValue(TLinkedViewValueBase* pValue);
  void RemoveLinkedValue(TLinkedViewValueBase* pValue);
  // Also runs OnFrameUpdate of this view and of the visible subviews. The
  // walk enters only subtrees in which a view has linked values or asked
  // for frame updates.
  void UpdateLinkedValues();
  // Installs AddLinkedValue as the linked values' way into their view.
  static void SInstallLinkedValueHook();

  // Broadcasts.
  void BroadcastScaleFactorChanged();
  void BroadcastClipboardContentChanged();
  // Ends a drag begun in, and the capture held by, this subtree.
  void CancelMouseInteractions();

  int UpdateLockCount() const { return mUpdateLockCount; }

  // Whether Inner's top-left and bottom-right pixels lie in Outer.
  static bool SRectContains(const TRectT<int>& Outer, const TRectT<int>& Inner);

protected:
  void SetParent(TView* pParent);
  // For views that override OnFrameUpdate.
  void SetWantsFrameUpdates(bool Wants);
  bool UpdateAbsolutePosition(const TPointT<int>& ParentAbsolutePosition);
  bool UpdateVisibleRect(const TRectT<int>& ParentVisibleRect, bool Force);
  bool UpdateMainFrameView();

  TPointT<int> mAbsolutePosition;
  TPointT<int> mPosition;
  TPointT<int> mSize;
  TPtr<TSizePolicy> mpSizePolicy;
  TRectT<int> mVisibleRect;
  bool mVisible;
  bool mInFocusedRoot;
  bool mMouseInside;
  bool mPressedSinceEnter;
  int mUpdateLockCount;
  int mDrawOrder;
  TMainFrameView* mpMainFrameView;
  TView* mpParent;
  TList<TPtr<TView> > mSubviews;
  // Counts every change of mSubviews, so that a walk over it notices a
  // callback that added or removed subviews.
  unsigned int mSubviewsChangeCount = 0;
  TList<TOwnerPtr<TLinkedViewValueBase> > mLinkedValues;
  bool mWantsFrameUpdates = false;
  // The views in this subtree, itself included, that have linked values or
  // want frame updates.
  int mFrameWorkCount = 0;
  TString mToolTipText;
  TToolTipFunction mToolTipFunction;
  int mCursor;

private:
  friend class TViewUpdateLock;

  TFunctionPtr<void> TimerFunction();
  bool HasOwnFrameWork() const { return mWantsFrameUpdates || !mLinkedValues.IsEmpty(); }
  // Adds to the count of this view and its ancestors.
  void AddFrameWork(int Delta);
  void BroadcastAttachedToMainFrame();
  static void SAddLinkedValueToView(TView* pView, TLinkedViewValueBase* pValue);
};

// Restores a surface's clip rectangle at the end of a drawing step, also
// when drawing throws.
class TClipRectRestorer
{
public:
  explicit TClipRectRestorer(TSurface* pSurface);
  ~TClipRectRestorer();

  TClipRectRestorer(const TClipRectRestorer&) = delete;
  TClipRectRestorer& operator=(const TClipRectRestorer&) = delete;

private:
  TSurface* mpSurface;
  TRectT<int> mClip;
};

// Restores a surface's scale factor and clip rectangle at the end of a
// drawing step in device pixels, also when drawing throws.
class TScaleAndClipRestorer
{
public:
  explicit TScaleAndClipRestorer(TSurface* pSurface);
  ~TScaleAndClipRestorer();

  TScaleAndClipRestorer(const TScaleAndClipRestorer&) = delete;
  TScaleAndClipRestorer& operator=(const TScaleAndClipRestorer&) = delete;

private:
  TSurface* mpSurface;
  TFraction mScale;
  TRectT<int> mClip;
};

// Suspends a view's invalidation for its scope and invalidates the view
// once at its end.
class TViewUpdateLock
{
public:
  explicit TViewUpdateLock(TView* pView);
  ~TViewUpdateLock();

  TViewUpdateLock(const TViewUpdateLock&) = delete;
  TViewUpdateLock& operator=(const TViewUpdateLock&) = delete;

private:
  TView* mpView;
};
