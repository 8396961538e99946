#pragma once

#include "Framework/Application/Source/ApplicationEvent.h"
#include "Framework/CoreTypes/Source/Point.h"
#include "Framework/CoreTypes/Source/WeakPtr.h"

class TWindow;

// Every pointer action: moves, presses, releases, double-click presses and
// wheel steps, in the logical client coordinates of its window.
class TMouseEvent : public TApplicationEvent
{
public:
  enum TType
  {
    kMoved = 0,
    kLeftButtonDown = 1,
    kRightButtonDown = 2,
    kMiddleButtonDown = 3,
    kLeftButtonUp = 4,
    kRightButtonUp = 5,
    kMiddleButtonUp = 6,
    kLeftButtonDoubleClick = 7,
    kRightButtonDoubleClick = 8,
    kMiddleButtonDoubleClick = 9,
    kWheelUp = 10,
    kWheelDown = 11,
    kWheelLeft = 12,
    kWheelRight = 13
  };

  // The window is held weakly: null once it died.
  TMouseEvent(int Type, const TPointT<int>& Position, bool IsSynthesized,
    const TWeakPtr<TWindow>& pWindow);

  int Type() const { return mType; }
  TPointT<int> Position() const { return mPosition; }
  // A release that the mouse event handler made itself.
  bool IsSynthesized() const { return mIsSynthesized; }
  TWindow* Window() const { return mpWindow.Object(); }

  bool IsMoveEvent() const { return mType == kMoved; }
  bool IsButtonUpEvent() const { return mType >= kLeftButtonUp && mType <= kMiddleButtonUp; }
  bool IsWheelEvent() const { return mType >= kWheelUp && mType <= kWheelRight; }

private:
  int mType;
  TPointT<int> mPosition;
  bool mIsSynthesized;
  TWeakPtr<TWindow> mpWindow;
};
