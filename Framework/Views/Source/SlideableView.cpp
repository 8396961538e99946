/*
 * Moves a view to a target in small timed steps. SlideTo stores the start and the target and
 * registers the timer; each OnSlideTimer call eases the float coordinates, rounds them into the
 * view's position and reports the change. Arrival, StopSlide and the destructor take the timer off
 * again, since its callback points at this object.
 */
#include "Framework/Views/Source/SlideableView.h"

#include "Framework/Application/Source/TimerDispatcher.h"

#include <algorithm>
#include <cmath>

namespace
{
  const int kSlideIntervalMs = 10;

  int gRoundHalfAway(float Value)
  {
    return (int)(Value >= 0.0f ? Value + 0.5f : Value - 0.5f);
  }
}

TSlideableView::TSlideableView()
  : mSpeed(12.0f), mCurrentX(0.0f), mCurrentY(0.0f), mCurrentWidth(0.0f),
    mCurrentHeight(0.0f), mIsSliding(false), mIsResizing(false)
{
  mLastStepTime.Start();
}

TSlideableView::~TSlideableView()
{
  StopSlide();
  RemoveSlideTimer();
}

TFunctionPtr<void> TSlideableView::SlideTimerFunction()
{
  // Built anew for each call, so adding, finding and removing the timer rely on equal object and
  // method comparing as equal.
  return TFunctionPtr<void>(this, &TSlideableView::OnSlideTimer);
}

void TSlideableView::RemoveSlideTimer()
{
  if (TTimerDispatcher* pDispatcher = TTimerDispatcher::SInstance())
  {
    pDispatcher->RemoveTimer(SlideTimerFunction());
  }
}

void TSlideableView::SlideTo(const TPointT<int>& Target)
{
  if ((!mIsSliding || Target == mSlideTarget) && Position() == Target)
  {
    return;
  }
  TTimerDispatcher* pDispatcher = TTimerDispatcher::SInstance();
  if (pDispatcher && !pDispatcher->HasTimer(SlideTimerFunction()))
  {
    pDispatcher->AddTimer(SlideTimerFunction(), kSlideIntervalMs);
    mLastStepTime.Start();
  }
  mSlideStart = Position();
  mSlideTarget = Target;
  mCurrentX = (float)Position().X();
  mCurrentY = (float)Position().Y();
  mIsSliding = true;
  OnSlideStarted();
}

bool TSlideableView::EaseStep(float ElapsedMs)
{
  // At speed 12 a 10 ms step covers a twelfth of the remaining distance and a 60 ms step half of
  // it; from 120 ms on the divisor stays at 1, so a late step lands on the target, not beyond it.
  const float Divisor = std::max(1.0f, (10.0f / ElapsedMs) * mSpeed);
  const float TargetX = (float)mSlideTarget.X();
  const float TargetY = (float)mSlideTarget.Y();
  const float Dx = TargetX - mCurrentX;
  const float Dy = TargetY - mCurrentY;
  mCurrentX += Dx / Divisor;
  mCurrentY += Dy / Divisor;
  // The snap zone is 0.25% of the whole way, at most 10: a 400 pixel slide snaps within 1 pixel.
  const float SnapX = std::min(10.0f, std::fabs(TargetX - (float)mSlideStart.X()) * 0.0025f);
  if ((Dx > 0.0f && mCurrentX > TargetX - SnapX) || (Dx < 0.0f && mCurrentX < TargetX + SnapX))
  {
    mCurrentX = TargetX;
    return true;
  }
  const float SnapY = std::min(10.0f, std::fabs(TargetY - (float)mSlideStart.Y()) * 0.0025f);
  if ((Dy > 0.0f && mCurrentY > TargetY - SnapY) || (Dy < 0.0f && mCurrentY < TargetY + SnapY))
  {
    mCurrentY = TargetY;
    return true;
  }
  // A slide with no distance left on either axis (one to where the view
  // already is) never meets a snap zone: it has arrived.
  return Dx == 0.0f && Dy == 0.0f;
}

void TSlideableView::OnSlideTimer()
{
  const float Elapsed = mLastStepTime.DiffInMs();
  mLastStepTime.Start();
  // EaseStep divides by the elapsed time, so a step without measurable time is skipped.
  if (!(Elapsed > 0.0f))
  {
    return;
  }
  const TPointT<int> Before = Position();
  if (mIsSliding)
  {
    const bool Arrived = EaseStep(Elapsed);
    SetPosition(gRoundHalfAway(mCurrentX), gRoundHalfAway(mCurrentY));
    if (Arrived)
    {
      mIsSliding = false;
      OnSlideEnded(false);
      RemoveSlideTimer();
    }
  }
  OnSlidePositionChanged(Position().X() != Before.X(), Position().Y() != Before.Y());
}

void TSlideableView::StopSlide()
{
  if (!mIsSliding)
  {
    return;
  }
  const TPointT<int> Before = Position();
  mIsSliding = false;
  SetPosition(mSlideStart);
  OnSlidePositionChanged(Position().X() != Before.X(), Position().Y() != Before.Y());
  OnSlideEnded(true);
  RemoveSlideTimer();
}
