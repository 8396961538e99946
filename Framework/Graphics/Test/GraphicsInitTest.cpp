#include "Framework/Graphics/Test/GraphPortTestSupport.h"
#include "Framework/Graphics/Test/GraphicsTestSupportLinux.h"
#include "Framework/Graphics/Test/GraphicsWithoutDisplayCheck.h"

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
  gExpectGraphicsStartedWithoutADisplay();
  GraphicsExit();
  gExpectGraphicsStopped();
}
