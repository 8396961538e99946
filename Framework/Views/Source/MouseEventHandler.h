#pragma once

#include "Framework/Application/Source/ApplicationEvent.h"
#include "Framework/CoreTypes/Source/Point.h"
#include "Framework/CoreTypes/Source/TimeStamp.h"
#include "Framework/CoreTypes/Source/WeakPtr.h"

class TMainFrameView;
class TMouseEvent;
class TView;
class TViewWindow;

// The mouse input of one view window: button states and flags, delivery to
// the main frame view inside a maneuver, the repair of lost releases, the
// auto-repeat of held buttons, the pointer's shape, and drag and drop
// across the toolkit's windows. GUI thread only.
class TMouseEventHandler : public TApplicationEventListener
{
public:
  class TButtonState
  {
  public:
    TButtonState() : mIsHeld(false), mRepeatFired(false) { }

    bool mIsHeld;
    // An auto-repeat release of the button was handled during this press.
    bool mRepeatFired;
    TTimeStamp mPressTime;
    TTimeStamp mLastRepeatTime;
  };

  explicit TMouseEventHandler(TMainFrameView* pMainFrameView);
  ~TMouseEventHandler() override;

  int HandledEventTypes() const override { return TApplicationEvent::kGenericEvent; }
  // Acts on the begin of every frame; passes every event on.
  bool HandleEvent(TApplicationEvent* pEvent) override;

  void HandleMouseEvent(TMouseEvent* pEvent);
  // An event outside the window: tracked, never delivered.
  void TrackMouseEventOutside(TMouseEvent* pEvent);
  void OnWindowActivated();
  void OnWindowDeactivated();
  // Opens, retargets or closes the tool-tip window: with true after every
  // dispatched mouse event, with false once per frame.
  void UpdateToolTip(bool FromMouseEvent);

  bool IsAnyButtonHeld() const
  {
    return mLeftButton.mIsHeld || mRightButton.mIsHeld || mMiddleButton.mIsHeld;
  }
  TPointT<int> MousePosition() const { return mMousePosition; }

  // The drop operation that the held modifiers select.
  int DragOperation() const;
  void UpdateDragCursor(int Operation);

private:
  TViewWindow* Window() const;
  bool IsShownInWindow() const;
  bool DispatchMouseEvent(int Type);
  void UpdateButtonState(int Type, bool IsSynthesized);
  int MouseFlags(int Type) const;
  void AutoRepeatButtons();
  // Sends a synthesized release of a held button, or clears a button whose
  // release was missed.
  void AutoRepeatButton(TButtonState& rButton, TButtonState& rOther, bool IsDown,
    bool IsOtherDown, int ReleaseType, int RepeatRateMs);
  void UpdateCursor();
  void UpdateDropTarget();
  TMainFrameView* DropFrameView() const;
  TPointT<int> DropPosition() const;
  TView* FindDropTarget() const;
  void UpdateDragImages();
  void ShowDropHint();

  TPointT<int> mMousePosition;
  TButtonState mLeftButton;
  TButtonState mRightButton;
  TButtonState mMiddleButton;
  TTimeStamp mLastMouseActivity;
  bool mToolTipWasShown;
  TTimeStamp mToolTipLastSeen;
  TWeakPtr<TMainFrameView> mpMainFrameView;
  TWeakPtr<TMainFrameView> mpDropFrameView;
};
