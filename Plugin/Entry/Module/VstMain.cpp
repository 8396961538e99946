#include "Plugin/Entry/Source/PluginEntry.h"

#if defined(_WIN32)

// The DLL's exports are named in Morvex2.def, "main" there as an alias of
// this one.
extern "C" AVstSdk::AEffect* VSTPluginMain(AVstSdk::audioMasterCallback HostCallback)
{
  return gVstPluginMain(HostCallback);
}

#else

// The only symbols the plug-in library exports (see the version script).

#define MORVEX_VST_EXPORT extern "C" __attribute__((visibility("default")))

MORVEX_VST_EXPORT AVstSdk::AEffect* VSTPluginMain(AVstSdk::audioMasterCallback HostCallback)
{
  return gVstPluginMain(HostCallback);
}

// Older hosts look for "main"; C++ does not allow that name for a function
// of this signature, so it gets the symbol through its assembler name.
MORVEX_VST_EXPORT AVstSdk::AEffect* gVstLegacyMain(AVstSdk::audioMasterCallback HostCallback)
  __asm__("main");

AVstSdk::AEffect* gVstLegacyMain(AVstSdk::audioMasterCallback HostCallback)
{
  return gVstPluginMain(HostCallback);
}

#endif
