/*
 * Loads, searches and unloads a plug-in library for the test host through dlopen, dlsym and
 * dlclose.
 */
#include "Framework/PluginShell/Test/VstTestHost.h"

#include <dlfcn.h>

void* gVstTestHostLoadLibrary(const std::string& path, std::string& error)
{
  // Drops any older error text, so that the dlerror below describes this dlopen.
  dlerror();
  void* library = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!library)
  {
    const char* text = dlerror();
    error = std::string("dlopen failed: ") + (text ? text : "unknown error");
  }
  return library;
}

void* gVstTestHostFindSymbol(void* library, const char* name)
{
  return dlsym(library, name);
}

void gVstTestHostUnloadLibrary(void* library)
{
  dlclose(library);
}
