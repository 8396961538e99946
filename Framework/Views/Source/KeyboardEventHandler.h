#pragma once

#include "Framework/Application/Source/ApplicationEvent.h"
#include "Framework/Application/Source/KeyboardKey.h"
#include "Framework/CoreTypes/Source/TimeStamp.h"
#include "Framework/CoreTypes/Source/WeakPtr.h"

class TKeyboardEvent;
class TMainFrameView;
class TViewWindow;

// The keyboard input of one view window: delivery to the main frame view
// inside a maneuver, the views' modifier keys, key repeat on each frame,
// the recovery of releases the window system never sent, Escape during a
// drag and the repaint after a keyboard layout change. GUI thread only.
class TKeyboardEventHandler : public TApplicationEventListener
{
public:
  explicit TKeyboardEventHandler(TMainFrameView* pMainFrameView);
  ~TKeyboardEventHandler() override;

  int HandledEventTypes() const override { return TApplicationEvent::kGenericEvent; }
  // Acts on frame and layout events; passes every event on.
  bool HandleEvent(TApplicationEvent* pEvent) override;

  void HandleKeyboardEvent(TKeyboardEvent* pEvent);
  void OnWindowActivated();
  void OnWindowDeactivated();

private:
  TViewWindow* Window() const;
  void DispatchKey(const TKeyboardKey& Key, int Type, bool IsAutoRepeat);
  bool UpdateKeyRepeat(bool IsNew);
  void PollKeys();

  // Updated when an event arrives, before it is dispatched.
  TKeyboardState mReceivedKeys;
  // Updated after the event was dispatched.
  TKeyboardState mDispatchedKeys;
  bool mIsRepeating;
  TKeyboardKey mKeyInProgress;
  int mKeyInProgressType;
  TTimeStamp mKeyDownTime;
  TTimeStamp mLastRepeatTime;
  // Consecutive polled frames on which the received keys differed from the
  // keyboard.
  int mMismatchFrames;
  TWeakPtr<TMainFrameView> mpMainFrameView;
};
