#pragma once

#include "Framework/CoreTypes/Source/Point.h"
#include "Framework/CoreTypes/Source/WeakPtr.h"
#include "Framework/Views/Source/View.h"

class TWindow;

// An area that moves its window when dragged and maximizes or restores it
// on a double click, for windows that the window manager does not
// decorate. GUI thread only.
class TWindowDragBar : public TView
{
public:
  enum
  {
    // Takes presses only while the graph port runs windowed.
    kDragWhenWindowed = 0,
    kDragAlways = 1
  };

  TWindowDragBar(TWindow* pWindow, int DragMode);
  ~TWindowDragBar() override;

  bool WantsMouseCapture(int X, int Y, int Flags) override;
  void OnMouseCaptureStarted(int X, int Y, int Flags) override;
  bool OnLeftMouseDoubleClick(int X, int Y, int Flags) override;
  bool OnMouseDrag(int X, int Y, int Flags) override;
  void OnMouseEnter(int X, int Y, int Flags) override;
  void OnMouseLeave(int X, int Y, int Flags) override;

  // For the cursor: whether a press here would move the window now.
  bool CanDragWindow() const;

private:
  bool IsDragAllowed() const;

  TWeakPtr<TWindow> mpWindow;
  int mDragMode;
  TPointT<int> mPointerOffset;
};
