// The start of WindowsCoreTypesTest: the core types start once for the whole
// run, as the plug-in's first instance starts them. Started again by some
// cases as a helper program (WindowsCoreTypesTestHelpers.h) that does one
// thing and ends.

#include "Framework/CoreTypes/Source/CoreTypesInit.h"
#include "Framework/CoreTypes/Source/String.h"
#include "Framework/CoreTypes/Source/System.h"
#include "Platform/Windows/Test/CoreTypes/WindowsCoreTypesTestHelpers.h"

#include <gtest/gtest.h>

#include <cstdio>

namespace
{
  // Writes the text as UTF-16 into the file.
  void SWriteFile(const wchar_t* pPath, const wchar_t* pText)
  {
    const HANDLE File = ::CreateFileW(pPath, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
      FILE_ATTRIBUTE_NORMAL, nullptr);
    if (File == INVALID_HANDLE_VALUE)
    {
      return;
    }
    DWORD Written = 0;
    ::WriteFile(File, pText, (DWORD)(::wcslen(pText) * sizeof(wchar_t)), &Written, nullptr);
    ::CloseHandle(File);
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

    // What DllMain does for the plug-in.
    gInit();

    ::testing::InitGoogleTest(&argc, argv);
    CoreTypesInit();
    const int Result = RUN_ALL_TESTS();
    CoreTypesExit();
    return Result;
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
