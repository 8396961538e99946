#include "Framework/Application/Source/ApplicationInit.h"

#include "Framework/Application/Source/CursorImplX11.h"
#include "Framework/Application/Source/KeyboardX11.h"
#include "Framework/Application/Source/WindowImplX11.h"
#include "Framework/Application/Source/XAtomsX11.h"
#include "Framework/Graphics/Source/Cursor.h"
#include "Framework/Graphics/Source/GraphPortImplX11.h"
#include "Framework/Graphics/Source/XDisplayX11.h"

namespace
{
  void SDispatchXEvent(XEvent* pEvent)
  {
    TWindowImpl::SNoteXEvent(pEvent);
    const TXEventHandler Handler = gXEventHandlerFor(pEvent->xany.window);
    if (Handler)
    {
      Handler(pEvent);
    }
  }
}

void gPlatformInstallApplicationStartUp()
{
  if (!gCursorFactory())
  {
    gSetCursorFactory(TCursorImpl::SCreateInstance);
  }
  gSetXEventDispatcher(SDispatchXEvent);
}

void gPlatformInitWindowSystem()
{
  gX11InitKeyboardMappings();
  // Without a display every atom would be logged as unsupported.
  if (gXDisplay())
  {
    gInitXAtoms();
  }
}

void gPlatformExitWindowSystem()
{
  gX11ExitKeyboard();
  gExitWindowIcons();
}
