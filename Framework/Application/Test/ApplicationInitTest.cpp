#include "Framework/Application/Source/Application.h"
#include "Framework/Application/Source/ApplicationEventQueue.h"
#include "Framework/Application/Source/ApplicationInit.h"
#include "Framework/Application/Source/Bitmap.h"
#include "Framework/Application/Test/ApplicationTestEnvironment.h"
#include "Framework/CoreTypes/Source/Exception.h"
#include "Framework/CoreTypes/Source/GlobalStorage.h"
#include "Framework/Graphics/Source/FontEngine.h"
#include "Framework/Graphics/Source/GraphPort.h"
#include "Framework/Graphics/Source/GraphPortPrefs.h"
#include "Framework/Graphics/Source/GraphPortWindow.h"
#include "Framework/Graphics/Source/GraphicsInit.h"
#include "Framework/Graphics/Test/GraphicsWithoutDisplayCheck.h"

#include <gtest/gtest.h>

// Hosts scan and render without a display: the application's start-up over
// the graphics' brings everything up, the screen is the default monitor,
// and only surfaces refuse.
TEST(TApplicationInitTest, WithoutADisplay)
{
  ApplicationInit();
  gExpectGraphicsStartedWithoutADisplay();
  EXPECT_TRUE(TBitmap::SHasFileExistenceCache());
  ApplicationExit();
  gExpectGraphicsStopped();
  EXPECT_FALSE(TBitmap::SHasFileExistenceCache());
}

namespace
{
  class TRunningApplication : public TApplication
  {
  public:
    TRunningApplication() { mIsRunning = true; }
    // The instance slot must not keep a stack object.
    ~TRunningApplication() override
    {
      TGlobalStorage::TInstance<TApplication, 0>::SSetInstance(nullptr);
    }
  };

  // Counts the mode switch's events and refuses the switch when asked.
  class TSwitchListener : public TApplicationEventListener
  {
  public:
    int HandledEventTypes() const override { return TApplicationEvent::kGenericEvent; }

    bool HandleEvent(TApplicationEvent* pEvent) override
    {
      if (TBeforeSwitchingWindowedModeEvent* pBefore =
            dynamic_cast<TBeforeSwitchingWindowedModeEvent*>(pEvent))
      {
        ++mBefore;
        if (mRefuses)
        {
          pBefore->Cancel();
        }
      }
      else if (dynamic_cast<TAfterSwitchingWindowedModeEvent*>(pEvent))
      {
        ++mAfter;
      }
      return true;
    }

    bool mRefuses = false;
    int mBefore = 0;
    int mAfter = 0;
  };
}

// The graph port's mode switch asks the application object through the link
// the start-up installs: a plug-in has none, so the switch goes on without
// events; a running application hears both events and may refuse.
TEST(TApplicationInitTest, ModeSwitchEventsReachOnlyARunningApplication)
{
  gInstallApplicationStartUp();
  gCreateApplicationEventQueue();
  const TGraphPortApplicationLink& rLink = gGraphPortApplicationLink();
  ASSERT_NE(rLink.mpIsRunning, nullptr);
  ASSERT_NE(rLink.mpUsesSystemDecorations, nullptr);
  ASSERT_NE(rLink.mpSendBeforeSwitchingWindowedMode, nullptr);
  ASSERT_NE(rLink.mpSendAfterSwitchingWindowedMode, nullptr);
  const TPtr<TSwitchListener> pListener(new TSwitchListener());

  EXPECT_FALSE(rLink.mpIsRunning());
  EXPECT_FALSE(rLink.mpUsesSystemDecorations());
  EXPECT_TRUE(rLink.mpSendBeforeSwitchingWindowedMode());
  rLink.mpSendAfterSwitchingWindowedMode();
  EXPECT_EQ(pListener->mBefore, 0);
  EXPECT_EQ(pListener->mAfter, 0);

  {
    TRunningApplication Application;
    EXPECT_TRUE(rLink.mpIsRunning());
    EXPECT_TRUE(rLink.mpUsesSystemDecorations());
    EXPECT_TRUE(rLink.mpSendBeforeSwitchingWindowedMode());
    pListener->mRefuses = true;
    EXPECT_FALSE(rLink.mpSendBeforeSwitchingWindowedMode());
    rLink.mpSendAfterSwitchingWindowedMode();
    EXPECT_EQ(pListener->mBefore, 2);
    EXPECT_EQ(pListener->mAfter, 1);
  }

  gDestroyApplicationEventQueue();
}
