#include "Framework/Views/Test/ViewTestSupport.h"

#include "Framework/Application/Source/ApplicationEventQueue.h"
#include "Framework/Application/Source/TimerDispatcher.h"
#include "Framework/Views/Source/SlideableView.h"

namespace
{
  class TRecordingSlideView : public TSlideableView
  {
  public:
    void OnSlidePositionChanged(bool XChanged, bool YChanged) override
    {
      mLog.push_back(std::string("Step") + (XChanged ? "X" : "") + (YChanged ? "Y" : ""));
    }
    void OnSlideStarted() override { mLog.push_back("Started"); }
    void OnSlideEnded(bool EndedEarly) override
    {
      mLog.push_back(EndedEarly ? "Stopped" : "Arrived");
    }

    TCallLog mLog;
  };

  class TSlideableViewTest : public TViewTest
  {
  protected:
    void SetUp() override
    {
      TViewTest::SetUp();
      gCreateApplicationEventQueue();
      gCreateTimerDispatcher();
      mpView = new TRecordingSlideView();
      mpView->SetSize(10, 10);
    }
    void TearDown() override
    {
      mpView = nullptr;
      gDestroyTimerDispatcher();
      gDestroyApplicationEventQueue();
      TViewTest::TearDown();
    }

    bool TimerRegistered() const
    {
      return TTimerDispatcher::SInstance()->HasTimer(
        TFunctionPtr<void>(mpView.Object(), &TSlideableView::OnSlideTimer));
    }
    // Steps of Ms each until the slide ends; the number of steps.
    int Run(double Ms, int MaxSteps = 100000)
    {
      int Steps = 0;
      while (mpView->IsSliding() && Steps < MaxSteps)
      {
        TTestClockScope::Advance(Ms);
        mpView->OnSlideTimer();
        ++Steps;
      }
      return Steps;
    }

    TTestClockScope mClock;
    TPtr<TRecordingSlideView> mpView;
  };
}

TEST_F(TSlideableViewTest, ASlideEasesToItsTargetAndSitsThere)
{
  struct TCase
  {
    int mTarget;
    float mSnap;
  };
  // The snap zone is 0.25 % of the distance, at most 10.
  for (const TCase Case : { TCase{ 400, 1.0f }, TCase{ 10000, 10.0f }, TCase{ -400, 1.0f } })
  {
    SCOPED_TRACE(Case.mTarget);
    mpView->SetPosition(0, 5);
    mpView->mLog.clear();
    mpView->SlideTo(TPointT<int>(Case.mTarget, 5));
    EXPECT_TRUE(TimerRegistered());
    EXPECT_EQ(mpView->SlideTarget(), TPointT<int>(Case.mTarget, 5));
    int Last = 0;
    while (mpView->IsSliding())
    {
      Last = mpView->Position().X();
      TTestClockScope::Advance(10);
      mpView->OnSlideTimer();
    }
    // The step before the last still lay outside the snap zone.
    EXPECT_GE(std::abs(Case.mTarget - Last), (int)Case.mSnap - 1);
    EXPECT_EQ(mpView->Position(), TPointT<int>(Case.mTarget, 5));
    EXPECT_FALSE(TimerRegistered());
    EXPECT_EQ(mpView->mLog.front(), "Started");
    EXPECT_EQ(mpView->mLog[mpView->mLog.size() - 2], "Arrived");
    EXPECT_EQ(mpView->mLog.back(), "StepX");
  }
}

TEST_F(TSlideableViewTest, StepsScaleWithTheElapsedTime)
{
  // 10 ms covers 1/12 of the way, 20 ms 1/6, 120 ms all of it.
  const std::pair<double, int> Cases[] = { { 10, 100 }, { 20, 200 }, { 120, 1200 } };
  for (const auto& Case : Cases)
  {
    mpView->SetPosition(0, 0);
    mpView->SlideTo(TPointT<int>(1200, 0));
    TTestClockScope::Advance(Case.first);
    mpView->OnSlideTimer();
    EXPECT_EQ(mpView->Position().X(), Case.second) << Case.first;
    mpView->StopSlide();
  }
}

TEST_F(TSlideableViewTest, NoElapsedTimeMovesNothing)
{
  mpView->SlideTo(TPointT<int>(400, 0));
  mpView->mLog.clear();
  mpView->OnSlideTimer();
  EXPECT_EQ(mpView->Position(), TPointT<int>(0, 0));
  EXPECT_TRUE(mpView->mLog.empty());
}

TEST_F(TSlideableViewTest, ANewTargetRestartsAndStopReturnsToTheStart)
{
  mpView->SlideTo(TPointT<int>(400, 0));
  Run(10, 5);
  const int Reached = mpView->Position().X();
  ASSERT_GT(Reached, 0);
  mpView->mLog.clear();
  mpView->SlideTo(TPointT<int>(Reached, 300));
  EXPECT_EQ(mpView->mLog, TCallLog({ "Started" }));
  Run(10, 3);
  EXPECT_EQ(mpView->Position().X(), Reached);
  EXPECT_GT(mpView->Position().Y(), 0);
  mpView->mLog.clear();
  // The restarted slide began where the view was.
  mpView->StopSlide();
  EXPECT_EQ(mpView->Position(), TPointT<int>(Reached, 0));
  EXPECT_EQ(mpView->mLog, TCallLog({ "StepY", "Stopped" }));
  EXPECT_FALSE(mpView->IsSliding());
  EXPECT_FALSE(TimerRegistered());
}

TEST_F(TSlideableViewTest, ASlideToItsOwnPositionEnds)
{
  // Idle: nothing at all.
  mpView->SlideTo(TPointT<int>(0, 0));
  EXPECT_FALSE(mpView->IsSliding());
  EXPECT_FALSE(TimerRegistered());
  // Retargeted to where the view is: the first step ends it.
  mpView->SlideTo(TPointT<int>(400, 0));
  mpView->SlideTo(TPointT<int>(0, 0));
  ASSERT_TRUE(mpView->IsSliding());
  EXPECT_EQ(Run(10, 10), 1);
  EXPECT_FALSE(mpView->IsSliding());
  EXPECT_FALSE(TimerRegistered());
  EXPECT_EQ(mpView->Position(), TPointT<int>(0, 0));
}
