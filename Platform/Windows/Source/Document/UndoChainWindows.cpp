#include "Framework/Document/Source/UndoChain.h"

#include "Platform/Windows/Source/CoreTypes/FileWindows.h"

#include <windows.h>

bool TFileBasedChain::SClaimFile(const TString& FileName)
{
  if (FileName.IsEmpty())
  {
    return false;
  }

  const std::wstring Path = gWin32WidePath(FileName);

  // A plain file (as gGenerateTempFileName leaves it), never a link.
  const DWORD Attributes = ::GetFileAttributesW(Path.c_str());
  if (Attributes != INVALID_FILE_ATTRIBUTES)
  {
    return (Attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) == 0;
  }

  const HANDLE Handle = ::CreateFileW(Path.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr,
    CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (Handle == INVALID_HANDLE_VALUE)
  {
    return false;
  }
  ::CloseHandle(Handle);
  return true;
}
