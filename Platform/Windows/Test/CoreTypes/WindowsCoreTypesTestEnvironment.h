#pragma once

// The core start-up once for the whole program, and a scratch folder below
// the system's temporary folder (inside Wine's throw-away prefix) for the
// cases that make files.

#include "Framework/CoreTypes/Source/CoreTypesInit.h"
#include "Framework/CoreTypes/Source/Directory.h"
#include "Framework/CoreTypes/Source/String.h"

#include <gtest/gtest.h>

#include <string>

#include <windows.h>

class TWindowsCoreTypesTestEnvironment : public ::testing::Environment
{
public:
  void SetUp() override { CoreTypesInit(); }
  void TearDown() override { CoreTypesExit(); }
};

inline ::testing::Environment* const gpWindowsCoreTypesTestEnvironment =
  ::testing::AddGlobalTestEnvironment(new TWindowsCoreTypesTestEnvironment());

// A new, empty folder "<temp>\<Name>-<pid>\"; deleted by the destructor.
class TScratchFolder
{
public:
  explicit TScratchFolder(const char* pName)
  {
    wchar_t Base[MAX_PATH + 1] = {};
    ::GetTempPathW(MAX_PATH + 1, Base);
    mFolder = TDirectory(TString(reinterpret_cast<const char16_t*>(Base)));
    mFolder.Descend(TString(pName) + "-" +
      TString(std::to_string(::GetCurrentProcessId()).c_str()));
    if (mFolder.Exists())
    {
      mFolder.Unlink();
    }
    mFolder.Create(true);
  }
  ~TScratchFolder() { mFolder.Unlink(); }

  TScratchFolder(const TScratchFolder&) = delete;
  TScratchFolder& operator=(const TScratchFolder&) = delete;

  const TDirectory& Folder() const { return mFolder; }
  TString Path(const TString& Name) const { return mFolder.Path() + Name; }

private:
  TDirectory mFolder;
};

// Writes Text into a new file at Path.
inline bool gWriteTestFile(const TString& Path, const char* pText)
{
  const HANDLE File = ::CreateFileW(reinterpret_cast<const wchar_t*>(Path.Chars()),
    GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (File == INVALID_HANDLE_VALUE)
  {
    return false;
  }
  DWORD Written = 0;
  const BOOL Ok = ::WriteFile(File, pText, (DWORD)std::strlen(pText), &Written, nullptr);
  ::CloseHandle(File);
  return Ok != FALSE;
}
