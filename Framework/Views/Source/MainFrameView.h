#pragma once

#include "Framework/CoreTypes/Source/List.h"
#include "Framework/CoreTypes/Source/Point.h"
#include "Framework/CoreTypes/Source/Rect.h"
#include "Framework/CoreTypes/Source/WeakPtr.h"
#include "Framework/Views/Source/FocusRootView.h"

#include <typeinfo>

class TWindow;

// What a main frame view needs of the window that shows it. The view
// window implements it and attaches itself with AttachToWindow.
class TMainFrameWindowLink
{
public:
  virtual ~TMainFrameWindowLink();

  virtual TPointT<int> ScreenToClient(const TPointT<int>& Point) const = 0;
  virtual TPointT<int> ClientToScreen(const TPointT<int>& Point) const = 0;
  // Below 1 while a modal dialog of the same top-level window is open.
  virtual float ContentOpacity() const = 0;
  // Runs the window's key binding for the class and key; true when one ran.
  virtual bool ProcessKeyBinding(const std::type_info& ViewType, const TKeyboardKey& Key,
    int Type, bool IsAutoRepeat) = 0;
  virtual bool ShouldOverrideSystemShortcuts() const = 0;
  // The keyboard focus moved.
  virtual void UpdateTextInputState() = 0;
  // A pop-up window whose nearest ancestor that is neither a pop-up nor a
  // tool tip is this window.
  virtual bool IsOwnPopupWindow(const TWindow* pWindow) const = 0;
  // The toolkit window itself; null for links without one.
  virtual TWindow* LinkedWindow() const { return nullptr; }
};

// The root view of a window: the dirty rectangles of its tree, the
// keyboard focus of the window and the routing of its keys.
class TMainFrameView : public TFocusRootView
{
public:
  TMainFrameView();
  ~TMainFrameView() override;

  bool IsMainFrameView() const override { return true; }
  bool WantsMouseCapture(int X, int Y, int Flags) override;
  bool OnLeftMouseDown(int X, int Y, int Flags) override;
  bool OnLeftMouseUp(int X, int Y, int Flags) override;
  bool OnKey(const TKeyboardKey& Key, int Type, bool IsAutoRepeat) override;
  void Draw(TSurface* pSurface) override;

  virtual void OnAttachedToWindow() { }
  virtual void OnDetachingFromWindow(TMainFrameView* pReplacement) { }
  virtual TFocusRootView* DefaultFocusView() { return this; }
  // Dialog main frame views forward it to their dialog.
  virtual TList<TView*> EmptyListHook() { return TList<TView*>(); }
  virtual bool IsInputBlocked() const { return false; }
  virtual void OnWindowDeactivated(TWindow* pNewActiveWindow) { }
  virtual void OnWindowActivated() { }
  virtual void OnHardwareDevicesChanged() { }
  virtual void OnTransientWindowsDismissed() { }
  virtual void OnApplicationActivated() { }
  virtual void OnApplicationDeactivated() { }

  void AttachToWindow(TMainFrameWindowLink* pWindow);
  void DetachFromWindow(TMainFrameView* pReplacement);
  TMainFrameWindowLink* Window() const { return mpWindow; }

  TFocusRootView* FocusedView() const { return mpFocusedView; }
  void SetFocusedView(TFocusRootView* pView) { mpFocusedView = pView; }
  TFocusRootView* PreviousFocusView() const { return mpPreviousFocusView; }
  void SetPreviousFocusView(TFocusRootView* pView) { mpPreviousFocusView = pView; }

  void AddDirtyRect(const TRectT<int>& Rect);
  void PruneDirtyRects();
  // Draws the tree into each pruned rectangle and returns them, largest
  // first; the list is empty afterwards.
  TList<TRectT<int> > DrawDirtyRects(TSurface* pSurface);
  const TList<TRectT<int> >& DirtyRects() const { return mDirtyRects; }
  // Drops the list without drawing.
  void ClearDirtyRects() { mDirtyRects.DeleteRange(0, mDirtyRects.Size()); }

  // Window activation.
  void RestoreFocus();
  // When a pop-up of this window took the activation the focus stays.
  void SaveFocus(TWindow* pNewActiveWindow);

  // Closes the window's child windows that close on outside clicks, or the
  // window itself when it is one of them.
  void DismissTransientWindows();
  void HandleApplicationDeactivated();

private:
  void CloseOutsideClickChildWindows();

  TList<TRectT<int> > mDirtyRects;
  TMainFrameWindowLink* mpWindow;
  TWeakPtr<TFocusRootView> mpFocusedView;
  TWeakPtr<TFocusRootView> mpPreviousFocusView;
  // Collected at a left press that closes transient windows, closed at its
  // release.
  TList<TWeakPtr<TWindow> > mOutsideClickWindows;
};
