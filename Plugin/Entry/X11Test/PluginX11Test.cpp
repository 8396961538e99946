// The built plug-in in a host that has its own X connection and error
// handler, under the Xvfb of tools/xvfb-run-test.

#include "Framework/PluginShell/Test/VstTestHost.h"
#include "Plugin/Entry/Test/PluginTestHome.h"

#include <gtest/gtest.h>

#include <X11/Xlib.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>

using namespace AVstSdk;

// The address sanitizer's own bookkeeping for the dlopened instrumented
// library is never freed; nothing of ours allocates there. fontconfig keeps
// its configuration and cache for the life of the process.
extern "C" const char* __lsan_default_suppressions()
{
  return "leak:dl-init.c\nleak:libfontconfig.so\n";
}

namespace {

int SHostErrorHandler(Display*, XErrorEvent*)
{
  return 0;
}

}

TEST(TPluginX11Test, InstancesRunOnTheDisplayAndLeaveTheHostsErrorHandler)
{
  const char* pDisplayName = std::getenv("DISPLAY");
  ASSERT_NE(pDisplayName, nullptr);
  const std::string DisplayName = pDisplayName;
  // The private home hides the display; the host has one.
  const std::string Root = gMakePrivatePluginHome("/tmp/morvex-entry-x11-test-");
  ASSERT_FALSE(Root.empty());
  setenv("DISPLAY", DisplayName.c_str(), 1);

  Display* pHostDisplay = XOpenDisplay(DisplayName.c_str());
  ASSERT_NE(pHostDisplay, nullptr);
  XSetErrorHandler(SHostErrorHandler);

  for (int Round = 0; Round < 2; ++Round)
  {
    TVstTestHost First;
    ASSERT_TRUE(First.Load(MORVEX_PLUGIN_PATH)) << First.LastError();
    TVstTestHost Second;
    ASSERT_TRUE(Second.Load(MORVEX_PLUGIN_PATH)) << Second.LastError();
    First.Start();
    Second.Start();
    TVstAudioBuffers Buffers(2, 2, 512);
    for (size_t i = 0; i < Buffers.Input(0).size(); ++i)
    {
      Buffers.Input(0)[i] = Buffers.Input(1)[i] = 0.5f * std::sin(0.01f * (float)i);
    }
    for (int Block = 0; Block < 8; ++Block)
    {
      First.ProcessReplacing(Buffers);
      Second.ProcessReplacing(Buffers);
    }
    // The idle sequencer passes the signal through.
    EXPECT_NEAR(Buffers.Output(0)[100], Buffers.Input(0)[100], 1e-3f);
    First.Stop();
    Second.Stop();
    EXPECT_EQ(First.Close(), 1);
    EXPECT_EQ(Second.Close(), 1);
  }

  // Still ours: the plug-in neither replaced nor kept a handler.
  EXPECT_EQ(XSetErrorHandler(nullptr), &SHostErrorHandler);
  XCloseDisplay(pHostDisplay);

  const std::string Log = gReadPluginLog(Root);
  EXPECT_NE(Log.find("Opening XDisplay '" + DisplayName + "' (configured via 'DISPLAY' env)..."),
    std::string::npos);
  EXPECT_NE(Log.find("XDisplay was successfully opened"), std::string::npos);
  EXPECT_EQ(Log.find("Initialising XThreads..."), std::string::npos);
  EXPECT_EQ(Log.find("X ERROR"), std::string::npos);
  std::error_code Ignored;
  std::filesystem::remove_all(Root, Ignored);
}
