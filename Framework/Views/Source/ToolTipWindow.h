#pragma once

#include "Framework/CoreTypes/Source/GloballyAccessible.h"
#include "Framework/CoreTypes/Source/Pointer.h"
#include "Framework/CoreTypes/Source/String.h"
#include "Framework/CoreTypes/Source/WeakPtr.h"
#include "Framework/Views/Source/MainFrameView.h"
#include "Framework/Views/Source/ViewWindow.h"

class TControl;
class TMultilineTextView;

// The small window that shows the tool-tip text of the view under the
// resting pointer. At most one is current per storage context; the mouse
// handlers decide when it opens, moves on and closes. GUI thread only.
class TToolTipWindow : public TViewWindow, public TGloballyAccessible<TToolTipWindow>
{
public:
  // Opens a tool tip for the view, closing the one opened before.
  explicit TToolTipWindow(TView* pView);
  ~TToolTipWindow() override;

  bool CanBeClosed() const override { return !mIsOpening; }

  // Shows the open window for another view (or the view's new text).
  void ShowFor(TView* pView);
  // Sizes the window to its content and places it below right of the
  // pointer, inside the work area.
  void Place();

  const TString& Text() const { return mText; }
  TView* OwnerView() const { return mpOwnerView.Object(); }

  // Where a tip of Size pixels goes for the pointer inside the work area.
  static TPointT<int> SPlacement(const TPointT<int>& Pointer, const TPointT<int>& Size,
    const TRectT<int>& WorkArea);

private:
  TWeakPtr<TView> mpOwnerView;
  TString mText;
  bool mIsOpening;
};

// The content of a tool-tip window: the wrapped text and, for a control
// with a shortcut, a row with its key.
class TToolTipMainFrameView : public TMainFrameView
{
public:
  explicit TToolTipMainFrameView(TToolTipWindow* pWindow);
  ~TToolTipMainFrameView() override;

  void Draw(TSurface* pSurface) override;

  // At a third of the work area's width, at most 420.
  static int SWrapWidth();

private:
  TControl* ShortcutControl() const;

  TPtr<TMultilineTextView> mpTextView;
  TString mText;
  TWeakPtr<TToolTipWindow> mpToolTipWindow;
};
