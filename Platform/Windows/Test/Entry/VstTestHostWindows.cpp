#include "Framework/PluginShell/Test/VstTestHost.h"

#include <windows.h>

#include <string>

// The test host's loader of plug-in DLLs: by the full path it is given, as a
// host loads a plug-in the user chose, with that DLL's folder searched for
// what it loads itself.
void* gVstTestHostLoadLibrary(const std::string& path, std::string& error)
{
  const int length = MultiByteToWideChar(CP_UTF8, 0, path.c_str(), -1, nullptr, 0);
  std::wstring widePath(length > 0 ? (size_t)length : 1, L'\0');
  if (length > 0)
  {
    MultiByteToWideChar(CP_UTF8, 0, path.c_str(), -1, widePath.data(), length);
  }
  HMODULE library = LoadLibraryExW(widePath.c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
  if (!library)
  {
    error = "LoadLibraryExW failed with error " + std::to_string(GetLastError());
  }
  return reinterpret_cast<void*>(library);
}

void* gVstTestHostFindSymbol(void* library, const char* name)
{
  return reinterpret_cast<void*>(GetProcAddress(static_cast<HMODULE>(library), name));
}

void gVstTestHostUnloadLibrary(void* library)
{
  FreeLibrary(static_cast<HMODULE>(library));
}
