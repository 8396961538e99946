#include "Framework/Application/Source/ApplicationInit.h"

#include "Framework/Graphics/Source/Cursor.h"
#include "Platform/Windows/Source/Application/CursorImplWindows.h"
#include "Platform/Windows/Source/Application/KeyboardWindows.h"
#include "Platform/Windows/Source/Application/WindowImplWindows.h"

void gPlatformInstallApplicationStartUp()
{
  if (!gCursorFactory())
  {
    gSetCursorFactory(TCursorImpl::SCreateInstance);
  }
}

void gPlatformInitWindowSystem()
{
  // After the graph port and its surface registry, which the graphics
  // start-up has made by now.
  gCreateWinKeyboardHandler();
}

void gPlatformExitWindowSystem()
{
  gDestroyWinKeyboardHandler();
  TWindowImpl::SUnregisterWindowClass();
}
