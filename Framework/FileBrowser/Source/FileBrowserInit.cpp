/*
 * Forwards start-up to the preset class registration; exit does nothing.
 */
#include "Framework/FileBrowser/Source/FileBrowserInit.h"

#include "Framework/FileBrowser/Source/NodeListPreset.h"

void gFileBrowserInit()
{
  gRegisterNodeListPresetClasses();
}

void gFileBrowserExit()
{
}
