#include "Framework/Document/Source/XmlDocument.h"

#include "Framework/CoreTypes/Source/ValueToString.h"
#include "Platform/Windows/Source/CoreTypes/FileWindows.h"

#include <atomic>
#include <cerrno>

#include <windows.h>

#include <libxml/parser.h>

// -------------------------------------------------------------------------------------------------

namespace
{
  int SErrnoOf(DWORD Error)
  {
    switch (Error)
    {
    case ERROR_FILE_EXISTS:
    case ERROR_ALREADY_EXISTS: return EEXIST;
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND: return ENOENT;
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL: return ENOSPC;
    default: return EACCES;
    }
  }
}

// -------------------------------------------------------------------------------------------------

// Not resolved: the file is replaced under the name given.
TString TXmlDocument::SResolveSymbolicLink(const TString& Path)
{
  return Path;
}

bool TXmlDocument::SCreateSiblingTempFile(const TString& TargetPath, TString& TempPath,
  int& Error)
{
  static std::atomic<int> sCounter(0);

  int Separator = -1;
  for (int i = TargetPath.Size() - 1; i >= 0; --i)
  {
    if (TargetPath[i] == u'\\' || TargetPath[i] == u'/')
    {
      Separator = i;
      break;
    }
  }
  const TString Folder = (Separator >= 0) ? TargetPath.SubString(0, Separator + 1) : TString();
  const TString FileName = (Separator >= 0) ? TargetPath.SubString(Separator + 1) : TargetPath;

  for (int Attempt = 0; Attempt < 100; ++Attempt)
  {
    TempPath = Folder + TString(".") + FileName + TString(".") +
      ToString((int)::GetCurrentProcessId()) + TString("-") + ToString(++sCounter) +
      TString(".tmp");

    const HANDLE Handle = ::CreateFileW(gWin32WidePath(TempPath).c_str(), GENERIC_WRITE, 0,
      nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (Handle != INVALID_HANDLE_VALUE)
    {
      ::CloseHandle(Handle);
      return true;
    }

    const DWORD LastError = ::GetLastError();
    if (LastError != ERROR_FILE_EXISTS && LastError != ERROR_ALREADY_EXISTS)
    {
      Error = SErrnoOf(LastError);
      return false;
    }
  }

  Error = EEXIST;
  return false;
}

bool TXmlDocument::SReplaceFile(const TString& FromPath, const TString& ToPath, int& Error)
{
  if (!::MoveFileExW(gWin32WidePath(FromPath).c_str(), gWin32WidePath(ToPath).c_str(),
        MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
  {
    Error = SErrnoOf(::GetLastError());
    return false;
  }
  return true;
}

void gPlatformExitXmlLibrary()
{
  // libxml2 is linked into the DLL and no one else uses this copy: its
  // mutexes (kernel handles) and tables would otherwise stay behind with
  // every unloading of the DLL. The next start-up initialises it again.
  ::xmlCleanupParser();
}
