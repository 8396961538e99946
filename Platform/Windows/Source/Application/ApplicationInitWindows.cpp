#include "Framework/Application/Source/ApplicationInit.h"

#include "Framework/Graphics/Source/Cursor.h"
#include "Platform/Windows/Source/Application/CursorImplWindows.h"

// Windows delivers the windows' messages itself (the class window
// procedure): there is no event dispatcher to install, and the window
// classes are registered by the first window.

void gPlatformInstallApplicationStartUp()
{
  if (!gCursorFactory())
  {
    gSetCursorFactory(TCursorImpl::SCreateInstance);
  }
}

void gPlatformInitWindowSystem()
{
}

void gPlatformExitWindowSystem()
{
}
