// The shipped Morvex2.dll carries no debug data of its own; the crash log's
// stack walk still names its functions and source lines from the debug file
// beside it.

#include "Framework/CoreTypes/Source/Exception.h"
#include "Framework/CoreTypes/Source/List.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include <windows.h>

namespace {

std::wstring gWidePath(const char* pText)
{
  return std::wstring(pText, pText + std::strlen(pText));
}

bool gHasDebugSections(const std::wstring& Path)
{
  const HMODULE Image = ::LoadLibraryExW(Path.c_str(), nullptr, DONT_RESOLVE_DLL_REFERENCES);
  if (Image == nullptr)
  {
    return true;
  }
  // Sections past the mapped image are not loaded: read the file's headers.
  bool Found = false;
  const HANDLE File = ::CreateFileW(Path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
    OPEN_EXISTING, 0, nullptr);
  if (File != INVALID_HANDLE_VALUE)
  {
    const auto* pDos = reinterpret_cast<const IMAGE_DOS_HEADER*>(Image);
    const auto* pNt = reinterpret_cast<const IMAGE_NT_HEADERS*>(
      reinterpret_cast<const char*>(Image) + pDos->e_lfanew);
    const DWORD SymbolTable = pNt->FileHeader.PointerToSymbolTable;
    const DWORD Symbols = pNt->FileHeader.NumberOfSymbols;
    const IMAGE_SECTION_HEADER* pSection = IMAGE_FIRST_SECTION(pNt);
    for (WORD i = 0; i < pNt->FileHeader.NumberOfSections; ++i, ++pSection)
    {
      // Long names ("/4") live in the string table after the symbols.
      const char* pName = reinterpret_cast<const char*>(pSection->Name);
      if (pName[0] != '/' || SymbolTable == 0)
      {
        continue;
      }
      const DWORD Offset = SymbolTable + Symbols * 18 + (DWORD)std::atoi(pName + 1);
      char Name[16] = {};
      DWORD Read = 0;
      ::SetFilePointer(File, (LONG)Offset, nullptr, FILE_BEGIN);
      ::ReadFile(File, Name, sizeof(Name) - 1, &Read, nullptr);
      if (std::strncmp(Name, ".debug_", 7) == 0)
      {
        Found = true;
      }
    }
    ::CloseHandle(File);
  }
  ::FreeLibrary(Image);
  return Found;
}

} // namespace

TEST(TShippedDllSymbolsTest, TheStackWalkNamesFunctionsAndLinesOfTheStrippedDll)
{
  const std::wstring Dll = gWidePath(MORVEX_PLUGIN_PATH);
  EXPECT_FALSE(gHasDebugSections(Dll)) << "the DLL is shipped without its DWARF";
  ASSERT_NE(::GetFileAttributesW((Dll + L".debug").c_str()), INVALID_FILE_ATTRIBUTES);

  // Loaded before the process's first stack rendering, as in a host that
  // loaded the plug-in before it crashed.
  const HMODULE Module = ::LoadLibraryW(Dll.c_str());
  ASSERT_NE(Module, nullptr);
  const uintptr_t Entry =
    reinterpret_cast<uintptr_t>(::GetProcAddress(Module, "VSTPluginMain"));
  ASSERT_NE(Entry, 0u);

  TList<uint64_t> Addresses;
  Addresses.Append((uint64_t)(Entry + 4));
  TList<std::string> Lines;
  TStackWalk::DumpStack(Addresses, Lines);
  ASSERT_EQ(Lines.Size(), 1);
  EXPECT_NE(Lines[0].find("VSTPluginMain"), std::string::npos) << Lines[0];
  EXPECT_NE(Lines[0].find("Module\\VstMain.cpp, line "), std::string::npos) << Lines[0];

  ::FreeLibrary(Module);
}
