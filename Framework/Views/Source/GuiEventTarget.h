#pragma once

#include "Framework/Application/Source/KeyboardKey.h"
#include "Framework/CoreTypes/Source/Point.h"
#include "Framework/CoreTypes/Source/Pointer.h"
#include "Framework/CoreTypes/Source/String.h"
#include "Framework/CoreTypes/Source/TimeStamp.h"
#include "Framework/Document/Source/Observer.h"

class TDragContent;

// The flag byte of every mouse call on a target.
enum
{
  kMouseFlagControl = 0x01,
  kMouseFlagAlt = 0x02,
  kMouseFlagShift = 0x04,
  // A release that the mouse handler repeats while the button stays held.
  kMouseFlagAutoRepeat = 0x10,
  kMouseFlagLeftButton = 0x20,
  kMouseFlagRightButton = 0x40,
  kMouseFlagMiddleButton = 0x80
};

// Everything of the toolkit that receives mouse, keyboard and drag input:
// the input slots with their forwarding defaults, the dispatcher of one
// target, and the process-wide mouse capture and running drag. GUI thread
// only.
class TGuiEventTarget : public TGuiObject
{
public:
  // Drop operations.
  enum
  {
    kMove = 0,
    kCopy = 1,
    kAlias = 2,
    kClone = 3
  };

  TGuiEventTarget();
  ~TGuiEventTarget() override;

  bool OnShouldBeDeletedInGui() override { return true; }

  virtual bool HandleMouseEvent(int X, int Y, int Type, int Flags);
  virtual void UpdateMouseOver(int X, int Y, int Flags) { }
  virtual bool HandleKeyboardEvent(const TKeyboardKey& Key, int Type, bool IsAutoRepeat);
  virtual void SetModifierKeys(int ModifierKeys);
  virtual bool IsHit(int X, int Y) { return true; }
  virtual bool WantsMouseCapture(int X, int Y, int Flags) { return false; }
  virtual void OnMouseCaptureEnded(int X, int Y, int Flags) { }
  virtual void OnMouseCaptureStarted(int X, int Y, int Flags) { }
  virtual bool AcceptsDrop(int X, int Y, TDragContent* pContent, int Operation) { return false; }
  virtual TString DropDescription(TDragContent* pContent, int Operation) { return TString(); }
  virtual void OnDrop(int X, int Y, TDragContent* pContent, int Operation) { }
  virtual void OnDragEnter(int X, int Y, TDragContent* pContent) { }
  virtual void OnDragLeave(int X, int Y, TDragContent* pContent) { }
  virtual void OnDragOver(int X, int Y, TDragContent* pContent) { }
  virtual void OnDragFinished(TDragContent* pContent, int Operation) { }
  virtual void OnDragCancelled(TDragContent* pContent) { }
  virtual bool OnLeftMouseDown(int X, int Y, int Flags) { return false; }
  virtual bool OnRightMouseDown(int X, int Y, int Flags) { return OnLeftMouseDown(X, Y, Flags); }
  virtual bool OnMiddleMouseDown(int X, int Y, int Flags) { return OnLeftMouseDown(X, Y, Flags); }
  virtual bool OnLeftMouseUp(int X, int Y, int Flags) { return false; }
  virtual bool OnRightMouseUp(int X, int Y, int Flags) { return OnLeftMouseUp(X, Y, Flags); }
  virtual bool OnMiddleMouseUp(int X, int Y, int Flags) { return OnLeftMouseUp(X, Y, Flags); }
  virtual bool OnLeftMouseDoubleClick(int X, int Y, int Flags) { return OnLeftMouseDown(X, Y, Flags); }
  virtual bool OnRightMouseDoubleClick(int X, int Y, int Flags) { return OnRightMouseDown(X, Y, Flags); }
  virtual bool OnMiddleMouseDoubleClick(int X, int Y, int Flags) { return OnMiddleMouseDown(X, Y, Flags); }
  virtual bool OnMouseDrag(int X, int Y, int Flags) { return false; }
  virtual bool OnMouseMove(int X, int Y, int Flags) { return false; }
  virtual void OnMouseEnter(int X, int Y, int Flags) { }
  virtual void OnMouseLeave(int X, int Y, int Flags) { }
  virtual bool OnMouseWheelUp(int X, int Y, int Flags) { return false; }
  virtual bool OnMouseWheelDown(int X, int Y, int Flags) { return false; }
  virtual bool OnMouseWheelLeft(int X, int Y, int Flags) { return false; }
  virtual bool OnMouseWheelRight(int X, int Y, int Flags) { return false; }
  virtual bool OnKey(const TKeyboardKey& Key, int Type, bool IsAutoRepeat) { return false; }
  virtual void OnModifierKeysChanged(int ModifierKeys) { }

  // The dispatcher of this target alone, without subviews. A view passes
  // IgnoreCapture for a capture held in another window's tree, so that the
  // event goes to this target's own handler after the hit test.
  bool HandleMouseEventOfTarget(int X, int Y, int Type, int Flags, bool IgnoreCapture = false);

  static TGuiEventTarget* SMouseCaptureTarget();
  static bool SHasMouseCapture() { return SMouseCaptureTarget() != nullptr; }
  bool HasMouseCapture() const { return SMouseCaptureTarget() == this; }

  void BeginMouseCapture(int X, int Y, int Flags);
  // Ends whoever holds the capture.
  static void EndMouseCapture(int X, int Y, int Flags);

  void SetEventOrder(int EventOrder) { mEventOrder = EventOrder; }
  int EventOrder() const { return mEventOrder; }

  // A press that moved more than 4 units or is older than 250 ms, while a
  // capture is held and no drag runs.
  bool IsDragGesture(int X, int Y) const;

  static bool SIsDragging();
  static TDragContent* SDragContent();
  static void SBeginDrag(const TPtr<TDragContent>& pContent);
  static void SCancelDrag();

  void DragEnter(int X, int Y, TDragContent* pContent);
  void DragLeave(int X, int Y, TDragContent* pContent);
  void DragOver(int X, int Y, TDragContent* pContent);
  // The target accepted the drop.
  void Drop(int X, int Y, TDragContent* pContent, int Operation);

  int ModifierKeys() const { return mModifierKeys; }
  TPointT<int> MouseCapturePosition() const { return mMouseCapturePosition; }
  TPointT<int> LastMousePosition() const { return mLastMousePosition; }
  TPointT<int> LastMouseDownPosition() const { return mLastMouseDownPosition; }

protected:
  int mModifierKeys;
  TPointT<int> mMouseCapturePosition;
  TPointT<int> mLastMousePosition;
  TPointT<int> mLastMouseDownPosition;
  TTimeStamp mMouseCaptureTime;
  int mEventOrder;
};
