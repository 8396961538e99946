/*
 * Checks the graph port's static queries against monitor layouts set by the tests, and how a live
 * graph port reacts to changed preferences. Layout, cached resolution and fullscreen state are
 * static and outlast a test, so the fixture resets them. The Auto scale uses the cached
 * resolution, which is measured from the layout when first needed. A new layout alone does not
 * renew it: that takes SForgetResolution or a change of the HiDPI setting. The work area and
 * monitor queries look at the current layout instead.
 */
#include "Framework/Graphics/Test/GraphPortTestSupport.h"

#include "Framework/Graphics/Source/GraphPort.h"
#include "Framework/Graphics/Source/GraphPortPrefs.h"

#include <gtest/gtest.h>

namespace
{
  // Sets no monitor layout of its own, so a test has to choose one before it asks for anything.
  class TGraphPortTest : public ::testing::Test
  {
  protected:
    void SetUp() override
    {
      TTestGraphPort::SForgetResolution();
      TGraphPort::SSetFullscreenState(false, TRectT<int>());
    }

    void TearDown() override
    {
      // The graph port observes the preferences, so it goes first, in the reverse order of
      // creation.
      TSingleton<TGraphPort>::SDestroy();
      TSingleton<TGraphPortPrefs>::SDestroy();
      TGraphPort::SSetMonitorLayout(nullptr);
      TGraphPort::SSetFullscreenState(false, TRectT<int>());
      TTestGraphPort::SForgetResolution();
    }

    // Replaces only the layout. A resolution that was already measured stays cached, and some
    // tests below build on that.
    static void SUseResolution(int Dpi)
    {
      const TGraphPort::TMonitorLayout Layout = gSingleMonitor(
        TRectT<int>(0, 0, 1920, 1080), TRectT<int>(0, 0, 1920, 1040), Dpi);
      TGraphPort::SSetMonitorLayout(&Layout);
    }

    // Preferences first, then the graph port that observes them.
    static TTestGraphPort* SCreatePrefsAndGraphPort()
    {
      TSingleton<TGraphPortPrefs>::SCreate(TGraphPortPrefs::SCreateCounted,
        TGraphPortPrefs::SReleaseCounted);
      // The cast holds because the function passed in creates a TTestGraphPort.
      return static_cast<TTestGraphPort*>(
        TSingleton<TGraphPort>::SCreate(TTestGraphPort::SCreateInstance));
    }
  };
}

TEST_F(TGraphPortTest, ScaleFactorFollowsTheChoiceAndTheMeasuredResolution)
{
  // Numerators count quarters. 168 dpi is 175 % of 96 and the first value at which Auto changes to
  // 200 %; a fixed choice ignores the resolution.
  const struct { int mChoice; int mDpi; int mNumerator; } Cases[] = {
    { TGraphPort::kScaleFactorAuto, 96, 4 },
    { TGraphPort::kScaleFactorAuto, 167, 4 },
    { TGraphPort::kScaleFactorAuto, 168, 8 },
    { TGraphPort::kScaleFactorAuto, 300, 8 },
    { TGraphPort::kScaleFactor100, 96, 4 },
    { TGraphPort::kScaleFactor100, 300, 4 },
    { TGraphPort::kScaleFactor200, 96, 8 },
    { TGraphPort::kScaleFactor200, 300, 8 },
    // anything else is not "200%"
    { 7, 300, 4 },
  };
  for (const auto& Case : Cases)
  {
    // Otherwise the second Auto case would still be answered from the first one's measurement.
    TTestGraphPort::SForgetResolution();
    SUseResolution(Case.mDpi);
    const TFraction Factor = TGraphPort::SUIScaleFactorFor(Case.mChoice);
    EXPECT_EQ(Factor.Numerator(), Case.mNumerator) << Case.mChoice << " at " << Case.mDpi;
    // Numerator and denominator are checked apart, so an equal value in other terms, such as 2 /
    // 1, would not pass for 8 / 4.
    EXPECT_EQ(Factor.Denominator(), 4) << Case.mChoice << " at " << Case.mDpi;
  }

  // This returns one of the choice constants, not a fraction.
  EXPECT_EQ(TGraphPort::SScaleFactorForDpi(96), TGraphPort::kScaleFactor100);
  EXPECT_EQ(TGraphPort::SScaleFactorForDpi(167), TGraphPort::kScaleFactor100);
  EXPECT_EQ(TGraphPort::SScaleFactorForDpi(168), TGraphPort::kScaleFactor200);
}

TEST_F(TGraphPortTest, ResolutionIsMeasuredOnceAtTheFirstMonitorPoint)
{
  // (1, 1) lies on the second monitor of this layout.
  TGraphPort::TMonitorLayout Layout;
  Layout.mDesktopWorkArea = TRectT<int>(-1280, 0, 3200, 1080);
  // Covers x from -1280 to -1 and so lies left of the point, although it is first in the list.
  Layout.mMonitors.Append(TRectT<int>(-1280, 0, 1280, 1024));
  Layout.mMonitors.Append(TRectT<int>(0, 0, 1920, 1080));
  Layout.mWorkAreas = Layout.mMonitors;
  Layout.mResolutions.Append(96);
  Layout.mResolutions.Append(192);
  TGraphPort::SSetMonitorLayout(&Layout);

  // 192 dpi is above the limit and gives 8 / 4. Taking the first list entry, with 96, would give 4
  // / 4.
  EXPECT_EQ(TGraphPort::SUIScaleFactorFor(TGraphPort::kScaleFactorAuto), TFraction(8, 4));
  EXPECT_EQ(TTestGraphPort::SMeasuredResolution(), 192);

  // The cached value stands until someone asks for a new measurement.
  SUseResolution(96);
  EXPECT_EQ(TGraphPort::SUIScaleFactorFor(TGraphPort::kScaleFactorAuto), TFraction(8, 4));
}

TEST_F(TGraphPortTest, HiDpiSwitchMeasuresAgainWhileAScaleChoiceOnlyFlushes)
{
  SUseResolution(96);
  TTestGraphPort* pGraphPort = SCreatePrefsAndGraphPort();
  ASSERT_NE(pGraphPort, nullptr);
  ASSERT_EQ(TSingleton<TGraphPort>::SInstance(), pGraphPort);
  TGraphPortPrefs* pPrefs = TSingleton<TGraphPortPrefs>::SInstance();
  // Asking once fills the cache with 96, which the steps below rely on.
  EXPECT_EQ(TGraphPort::SUIScaleFactorFor(TGraphPort::kScaleFactorAuto), TFraction(4, 4));

  // The screen changes behind the cached resolution.
  SUseResolution(200);

  pPrefs->mUIScaleFactor = TGraphPort::kScaleFactor100;
  EXPECT_EQ(pGraphPort->mFlushCount, 1);
  pPrefs->mUIScaleFactor = TGraphPort::kScaleFactorAuto;
  EXPECT_EQ(pGraphPort->mFlushCount, 2);
  // Both changes of the choice flushed the bitmaps but left the old measurement alone, so Auto
  // still answers for 96 dpi.
  EXPECT_EQ(TTestGraphPort::SMeasuredResolution(), 96);
  EXPECT_EQ(TGraphPort::SUIScaleFactorFor(TGraphPort::kScaleFactorAuto), TFraction(4, 4));

  pPrefs->mEnableHiDPIDisplay = false;
  EXPECT_EQ(pGraphPort->mFlushCount, 3);
  // Has to be read before the next scale query, which measures again and fills the cache with 200.
  EXPECT_EQ(TTestGraphPort::SMeasuredResolution(), -1);
  EXPECT_EQ(TGraphPort::SUIScaleFactorFor(TGraphPort::kScaleFactorAuto), TFraction(8, 4));

  // Setting the same value again notifies nothing.
  pPrefs->mEnableHiDPIDisplay = false;
  EXPECT_EQ(pGraphPort->mFlushCount, 3);

  // Without the graph port nobody listens any more.
  TSingleton<TGraphPort>::SDestroy();
  EXPECT_EQ(TSingleton<TGraphPort>::SInstance(), nullptr);
  // No check follows, because surviving the two changes is the test: an observer still attached
  // would be called on a destroyed graph port.
  pPrefs->mEnableHiDPIDisplay = true;
  pPrefs->mUIScaleFactor = TGraphPort::kScaleFactor200;
}

TEST_F(TGraphPortTest, SameFullscreenStateTwiceLogsOnce)
{
  SUseResolution(96);
  const TRectT<int> Monitor(1920, 0, 1280, 1024);
  // The rectangle is logged as left, top, width and height.
  const std::string Line = "Running fullscreen at '1920,0,1280,1024'...";
  // The log also holds lines of earlier tests, so the counts are relative.
  const int Before = gCountOf(gLogText(), Line);

  TGraphPort::SSetFullscreenState(true, Monitor);
  TGraphPort::SSetFullscreenState(true, Monitor);
  EXPECT_EQ(gCountOf(gLogText(), Line), Before + 1);
  EXPECT_TRUE(TGraphPort::SIsRunningFullscreen());
  EXPECT_EQ(TGraphPort::SFullscreenRect(), Monitor);

  // While fullscreen the covered monitor is the work area everywhere.
  EXPECT_EQ(TGraphPort::SDesktopWorkArea(), Monitor);
  // The point lies outside the covered monitor, yet the answer is that monitor.
  EXPECT_EQ(TGraphPort::SWorkAreaAt(TPointT<int>(5, 5)), Monitor);
  // Monitor rectangles still come from the layout; fullscreen replaces only the work areas.
  EXPECT_EQ(TGraphPort::SMonitorRectAt(TPointT<int>(5, 5)), TRectT<int>(0, 0, 1920, 1080));

  // Leaving is stored, not logged; entering again logs again.
  TGraphPort::SSetFullscreenState(false, Monitor);
  EXPECT_FALSE(TGraphPort::SIsRunningFullscreen());
  EXPECT_EQ(TGraphPort::SWorkAreaAt(TPointT<int>(5, 5)), TRectT<int>(0, 0, 1920, 1040));
  TGraphPort::SSetFullscreenState(true, Monitor);
  EXPECT_EQ(gCountOf(gLogText(), Line), Before + 2);
}

TEST_F(TGraphPortTest, MonitorQueriesTakeTheFirstMonitorHoldingThePoint)
{
  TGraphPort::TMonitorLayout Layout;
  Layout.mDesktopWorkArea = TRectT<int>(0, 0, 3200, 1050);
  Layout.mMonitors.Append(TRectT<int>(0, 0, 1920, 1080));
  Layout.mMonitors.Append(TRectT<int>(1920, 0, 1280, 1024));
  // Both work areas leave out 30 pixels at the top, and the first one another 30 at the bottom: 30
  // + 1020 ends at 1050.
  Layout.mWorkAreas.Append(TRectT<int>(0, 30, 1920, 1020));
  Layout.mWorkAreas.Append(TRectT<int>(1920, 30, 1280, 994));
  Layout.mResolutions.Append(96);
  Layout.mResolutions.Append(144);
  TGraphPort::SSetMonitorLayout(&Layout);

  // The last two fields are indexes into the layout's lists. They can differ because monitors and
  // work areas are searched separately: (1920, 0) is on monitor 1 but above its work area, which
  // starts at y = 30, so no work area holds it and the first is taken.
  const struct { int mX, mY; int mMonitor; int mWorkArea; } Cases[] = {
    // inside the first
    { 0, 0, 0, 0 }, { 0, 30, 0, 0 }, { 1919, 1079, 0, 0 },
    // the right and bottom edges belong to the next rectangle
    { 1920, 0, 1, 0 }, { 1920, 30, 1, 1 }, { 3199, 1023, 1, 1 },
    // outside every rectangle: the first
    { 3200, 0, 0, 0 }, { -1, 10, 0, 0 }, { 2000, 1030, 0, 0 },
  };
  for (const auto& Case : Cases)
  {
    const TPointT<int> Point(Case.mX, Case.mY);
    EXPECT_EQ(TGraphPort::SMonitorRectAt(Point), Layout.mMonitors[Case.mMonitor])
      << Case.mX << "," << Case.mY;
    EXPECT_EQ(TGraphPort::SWorkAreaAt(Point), Layout.mWorkAreas[Case.mWorkArea])
      << Case.mX << "," << Case.mY;
    // The resolution goes with the monitor index, not with that of the work area.
    EXPECT_EQ(TGraphPort::SDpiAt(Point), Layout.mResolutions[Case.mMonitor])
      << Case.mX << "," << Case.mY;
  }
  EXPECT_EQ(TGraphPort::SDesktopWorkArea(), TRectT<int>(0, 0, 3200, 1050));

  TList<TRectT<int> > Monitors;
  TList<int> Resolutions;
  // A list the caller does not want can be null.
  TGraphPort::SEnumerateMonitors(&Monitors, nullptr, &Resolutions);
  EXPECT_EQ(Monitors, Layout.mMonitors);
  EXPECT_EQ(Resolutions, Layout.mResolutions);
}

TEST_F(TGraphPortTest, WithoutADisplayOneDefaultMonitorIsNamedOnce)
{
  TGraphPort::SSetMonitorLayout(nullptr);
  const std::string Line = "assuming one monitor of 1920x1080 at 96 dpi";

  // The point is far outside the default monitor, which is still the answer, as with a real
  // layout.
  EXPECT_EQ(TGraphPort::SMonitorRectAt(TPointT<int>(5000, 5000)), TRectT<int>(0, 0, 1920, 1080));
  // The default monitor has no panels, so its work area is the full rectangle.
  EXPECT_EQ(TGraphPort::SWorkAreaAt(TPointT<int>(0, 0)), TRectT<int>(0, 0, 1920, 1080));
  EXPECT_EQ(TGraphPort::SDesktopWorkArea(), TRectT<int>(0, 0, 1920, 1080));
  EXPECT_EQ(TGraphPort::SDpiAt(TPointT<int>(1, 1)), 96);
  EXPECT_EQ(TGraphPort::SUIScaleFactorFor(TGraphPort::kScaleFactorAuto), TFraction(4, 4));
  // Counted over the whole log and not as an increase: however many queries fall back to the
  // default, the line is written once.
  EXPECT_EQ(gCountOf(gLogText(), Line), 1);
}
