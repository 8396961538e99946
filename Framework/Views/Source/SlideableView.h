#pragma once

#include "Framework/CoreTypes/Source/Point.h"
#include "Framework/CoreTypes/Source/TimeStamp.h"
#include "Framework/Views/Source/View.h"

// A view that moves to a new position smoothly: every 10 ms timer step
// covers a share of the remaining distance that grows with the elapsed
// time, and the slide ends in a snap zone near the target. Subclasses hear
// every step, the start and the end. GUI thread only.
class TSlideableView : public TView
{
public:
  TSlideableView();
  ~TSlideableView() override;

  // Target relative to the parent, like the position.
  void SlideTo(const TPointT<int>& Target);
  // Ends a running slide where it began.
  void StopSlide();
  bool IsSliding() const { return mIsSliding; }
  // The target while sliding, else the position.
  TPointT<int> SlideTarget() const { return mIsSliding ? mSlideTarget : Position(); }
  float Speed() const { return mSpeed; }
  void SetSpeed(float Speed) { mSpeed = Speed; }

  // The timer step.
  void OnSlideTimer();

  virtual void OnSlidePositionChanged(bool XChanged, bool YChanged) { }
  virtual void OnSlideStarted() { }
  virtual void OnResizeStarted() { }
  virtual void OnSlideEnded(bool EndedEarly) { }
  virtual void OnResizeEnded(bool EndedEarly) { }

private:
  // One easing step over Elapsed ms; true when the slide arrived.
  bool EaseStep(float ElapsedMs);
  TFunctionPtr<void> SlideTimerFunction();
  void RemoveSlideTimer();

  TTimeStamp mLastStepTime;
  float mSpeed;
  TPointT<int> mSlideStart;
  TPointT<int> mSlideTarget;
  TPointT<int> mResizeStart;
  TPointT<int> mResizeTarget;
  float mCurrentX;
  float mCurrentY;
  float mCurrentWidth;
  float mCurrentHeight;
  bool mIsSliding;
  bool mIsResizing;
};
