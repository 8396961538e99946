#include "Framework/Graphics/Test/GraphPortTestSupport.h"
#include "Framework/Graphics/Test/GraphicsTestSupportLinux.h"

#include "Framework/CoreTypes/Source/Exception.h"
#include "Framework/CoreTypes/Source/GlobalStorage.h"
#include "Framework/Graphics/Source/FontEngine.h"
#include "Framework/Graphics/Source/GraphicsInit.h"
#include "Framework/Graphics/Source/GraphPortPrefs.h"

#include <gtest/gtest.h>

namespace
{
  // The start-up brings the font library itself: the case runs in a
  // program of its own whose environment leaves the library alone.
  int SRunInOwnProgram(const std::string& TestName)
  {
    return GraphicsTest::SRunInChild([&]()
    {
      ::setenv("MORVEX_FONT_ENGINE_CHILD", "1", 1);
      const std::string Filter = "--gtest_filter=TGraphicsInitTest." + TestName;
      const char* const Arguments[] = { "/proc/self/exe", Filter.c_str(), nullptr };
      ::execv("/proc/self/exe", const_cast<char* const*>(Arguments));
      return 97;
    });
  }
}

TEST(TGraphicsInitTest, WithoutADisplay)
{
  if (!TGraphicsTestEnvironment::SFontEngineChild())
  {
    EXPECT_EQ(SRunInOwnProgram("WithoutADisplay"), 0);
    return;
  }

  // Hosts scan and render without a display: everything starts, the screen
  // is the default monitor, and only surfaces refuse.
  GraphicsInit();
  TGraphPort* pGraphPort = TSingleton<TGraphPort>::SInstance();
  ASSERT_NE(pGraphPort, nullptr);
  ASSERT_NE(TSingleton<TGraphPortPrefs>::SInstance(), nullptr);
  EXPECT_TRUE(gFreeImageInitialized());
  EXPECT_EQ(pGraphPort->PlatformDisplay(), nullptr);
  EXPECT_FALSE(pGraphPort->IsInitialized());
  EXPECT_NE(pGraphPort->Font(TFontEngine::kStandard), nullptr);

  EXPECT_EQ(TGraphPort::SMonitorRectAt(TPointT<int>(0, 0)), TRectT<int>(0, 0,
    TGraphPort::kDefaultMonitorWidth, TGraphPort::kDefaultMonitorHeight));
  EXPECT_EQ(TGraphPort::SDpiAt(TPointT<int>(0, 0)), 96);

  EXPECT_THROW(pGraphPort->CreateWindowSurface(nullptr, TPointT<int>(10, 10)),
    TReadableException);
  EXPECT_THROW(pGraphPort->CreateOffscreenSurface(TPointT<int>(10, 10), 0,
    TSurface::TPresentCallback()), TReadableException);
  EXPECT_THROW(pGraphPort->SetWindowedMode(0), TReadableException);
  // Image files need a surface to go into.
  EXPECT_THROW(pGraphPort->CreateSurfaceFromFile(TString("Missing.png"), 0,
    TSurface::TPresentCallback(), false), TReadableException);

  GraphicsExit();
  EXPECT_EQ(TSingleton<TGraphPort>::SInstance(), nullptr);
  EXPECT_EQ(TSingleton<TGraphPortPrefs>::SInstance(), nullptr);
  EXPECT_EQ(TSingleton<TFontEngine>::SInstance(), nullptr);
  EXPECT_FALSE(gFreeImageInitialized());
}
