#include "Plugin/Entry/Source/PluginEntry.h"

#if defined(_WIN32)

#include "Platform/Windows/Source/Entry/ProcessorCheckWindows.h"

#include <windows.h>

// The DLL's exports are named in Morvex2.def, "main" there as an alias of
// this one. This file is compiled without SSE2, like the check: a processor
// without it gets no instance instead of an illegal instruction.
extern "C" AVstSdk::AEffect* VSTPluginMain(AVstSdk::audioMasterCallback HostCallback)
{
  if (!gThisProcessorRunsThisBuild())
  {
    // Nothing of the core may run yet to log it.
    ::OutputDebugStringA("Morvex2 requires a CPU with the SSE2 instruction set enabled and "
      "hence cannot run on this computer.\n");
    return nullptr;
  }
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
