// The start of WindowsCoreTypesTest: the core types start once for the
// whole run (WindowsCoreTypesTestEnvironment.h). Started again by some cases
// as a helper program (WindowsCoreTypesTestHelpers.h) that does one thing
// and ends.

#include "Framework/CoreTypes/Source/String.h"
#include "Framework/CoreTypes/Source/System.h"
#include "Platform/Windows/Test/CoreTypes/WindowsCoreTypesTestEnvironment.h"
#include "Platform/Windows/Test/CoreTypes/WindowsCoreTypesTestHelpers.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace
{
  // Writes the text as UTF-16 into the file: aside first, then renamed, so
  // that the file appears complete or not at all.
  void SWriteFile(const wchar_t* pPath, const wchar_t* pText)
  {
    const std::wstring Part = std::wstring(pPath) + L".part";
    const HANDLE File = ::CreateFileW(Part.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
      FILE_ATTRIBUTE_NORMAL, nullptr);
    if (File == INVALID_HANDLE_VALUE)
    {
      return;
    }
    DWORD Written = 0;
    ::WriteFile(File, pText, (DWORD)(::wcslen(pText) * sizeof(wchar_t)), &Written, nullptr);
    ::CloseHandle(File);
    ::MoveFileExW(Part.c_str(), pPath, MOVEFILE_REPLACE_EXISTING);
  }

  // True when this process was started as a helper and has done its work.
  bool SRunAsHelper()
  {
    const std::wstring RecordTo = TWindowsTestHelpers::SEnvironment(
      TWindowsTestHelpers::kRecordCommandLineVariable);
    if (!RecordTo.empty())
    {
      SWriteFile(RecordTo.c_str(), ::GetCommandLineW());
      return true;
    }

    const std::wstring OsTo = TWindowsTestHelpers::SEnvironment(
      TWindowsTestHelpers::kWriteOsTextVariable);
    if (!OsTo.empty())
    {
      TString::SInit();
      const TString Text = TSystem::GetOsAsString();
      SWriteFile(OsTo.c_str(), reinterpret_cast<const wchar_t*>(Text.Chars()));
      return true;
    }
    return false;
  }
}

int main(int argc, char** argv)
{
  try
  {
    if (SRunAsHelper())
    {
      return 0;
    }

    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
  }
  catch (const std::exception& rException)
  {
    std::fprintf(stderr, "WindowsCoreTypesTest: %s\n", rException.what());
  }
  catch (...)
  {
    std::fprintf(stderr, "WindowsCoreTypesTest: unknown exception\n");
  }
  return 1;
}
