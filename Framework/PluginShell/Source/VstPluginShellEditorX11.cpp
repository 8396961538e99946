#include "Framework/PluginShell/Source/VstEditorPlatform.h"

#include "Framework/PluginShell/Source/VstPluginShellEditor.h"

// Last: Xlib's macros clash with the toolkit's names.
#include "Framework/Graphics/Source/GraphPortImplX11.h"
#include "Framework/Graphics/Source/XDisplayX11.h"

#include <new>

static_assert(sizeof(TXErrorTrap) <= TVstEditorCallTrap::kStorageSize &&
  alignof(TXErrorTrap) <= alignof(std::max_align_t), "the call trap's storage is too small");

TVstEditorCallTrap::TVstEditorCallTrap()
{
  new (mStorage) TXErrorTrap();
}

TVstEditorCallTrap::~TVstEditorCallTrap()
{
  // Late replies are caught too: the connection is synced before the trap
  // ends. Only requests the server has not answered yet can still bring an
  // error, so a call whose requests were all answered (an idle frame with
  // nothing to draw) needs no round trip.
  Display* pDisplay = gXDisplay();
  if (pDisplay && LastKnownRequestProcessed(pDisplay) + 1 < NextRequest(pDisplay))
  {
    XSync(pDisplay, False);
  }
  std::launder(reinterpret_cast<TXErrorTrap*>(mStorage))->~TXErrorTrap();
}

bool gRetryVstEditorDisplay()
{
  gRetryXDisplay();
  return gXDisplay() != nullptr;
}

void gProcessVstEditorEvents(int MaxMilliseconds)
{
  gProcessXEvents(MaxMilliseconds);
}

unsigned int gVstEditorWindowGlueFlags(TVstPluginShell*)
{
  return TVstPluginShell::TVstEditor::SWindowGlueFlags(TVstPluginShell::SHostWorkaroundFlags());
}

void gInstallVstEditorWheelHook()
{
}

void gRemoveVstEditorWheelHook()
{
}

bool TVstPluginShell::TVstEditor::StartIdleTimer(TVstPluginShell*)
{
  // Linux has no timer of our own: the host's idle calls drive us.
  return false;
}

bool TVstPluginShell::TVstEditor::StopIdleTimer(TVstPluginShell*)
{
  return true;
}

bool TVstPluginShell::TVstEditor::SHookKeyboardEventsWorkaroundEnabled(TVstPluginShell*)
{
  return false;
}
