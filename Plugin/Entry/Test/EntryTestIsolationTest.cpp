// The built plug-in writes its preferences and log when an instance opens:
// the test programs that load it keep that out of the user's home, whose old
// folders the plug-in would move.

#include "Framework/CoreTypes/Test/TestIsolation.h"
#include "Framework/PluginShell/Test/VstTestHost.h"

TEST(TEntryTestIsolationTest, TheUsersHomeStaysAsItWas)
{
  if (TestIsolation::SInChild())
  {
    TVstTestHost Host;
    ASSERT_TRUE(Host.Load(MORVEX_PLUGIN_PATH)) << Host.LastError();
    Host.Start(44100.0f, 512);
    return;
  }
  TestIsolation::SRunInChild();
}
