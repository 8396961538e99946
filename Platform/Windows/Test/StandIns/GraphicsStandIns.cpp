// Used only while the Windows graph port is not linked: no monitors known.

#include "Framework/Graphics/Source/GraphPort.h"

bool gPlatformMonitorLayout(TGraphPort::TMonitorLayout* /*pLayout*/)
{
  return false;
}
