#pragma once

#include "Framework/CoreTypes/Source/List.h"
#include "Framework/CoreTypes/Source/Rect.h"
#include "Framework/Views/Source/View.h"

#include <typeinfo>

class TMainFrameView;
class TSurface;

// A view that can hold the keyboard focus of its main frame view. Keys
// reach the focused view's subtree (and the main frame view); a press
// focuses the view under it, and hiding the focused view hands the focus
// back.
class TFocusRootView : public TView
{
public:
  // The focus frame's look; the skin installs both. Without them the frame
  // covers the view's rectangle and draws nothing.
  typedef void (*TPDrawFocusFrame)(TSurface* pSurface, const TRectT<int>& Frame, float Opacity);
  typedef TList<TRectT<int> > (*TPFocusFrameRects)(const TRectT<int>& Frame);
  static void SSetFocusFrameFunctions(TPDrawFocusFrame pDraw, TPFocusFrameRects pRects);

  TFocusRootView();
  ~TFocusRootView() override;

  bool HandleMouseEvent(int X, int Y, int Type, int Flags) override;
  void DrawOverlay(TSurface* pSurface) override;
  void OnVisibilityChanged() override;

  virtual TRectT<int> FocusFrameRect() const { return AbsoluteRect(); }
  // The class under which the window's key bindings look up commands.
  virtual const std::type_info& KeyCommandTypeInfo() const { return typeid(*this); }
  virtual bool WantsFocusOnClick(int X, int Y, int Flags) { return IsInside(X, Y); }
  // True: the click that gave the view the focus reaches no view.
  virtual bool SwallowsFocusClick(int X, int Y, int Flags) { return false; }

  bool HasFocus() const;
  // True, doing nothing, when the view has the focus already.
  bool TakeFocus();
  void ReleaseFocus();
  void SetFocus(bool Focused);

  TFocusRootView* FocusRootViewAt(int X, int Y);
  bool SwallowsFocusClickInChain(int X, int Y, int Flags);
  bool CanTakeFocus();

  void SetLosesFocusOnOutsideClick(bool Loses) { mLosesFocusOnOutsideClick = Loses; }
  bool LosesFocusOnOutsideClick() const { return mLosesFocusOnOutsideClick; }

  void InvalidateFocusFrame();

protected:
  bool mLosesFocusOnOutsideClick;

private:
  void FocusChangeTail(TMainFrameView* pMainFrame);
};
