#include "Framework/CoreTypes/Source/File.h"

#include "Platform/Windows/Source/CoreTypes/FileWindows.h"

#include <cstdio>
#include <cwchar>

#include <windows.h>

// -------------------------------------------------------------------------------------------------

namespace
{
  const int kExtendedLengthFrom = 248;
  const wchar_t kExtendedLengthPrefix[] = L"\\\\?\\";

  // Mode texts have at most three characters ("rb", "wb", "r+b").
  std::wstring SWideMode(const char* pFlags)
  {
    std::wstring Mode;
    for (int i = 0; pFlags[i] != 0 && i < 8; ++i)
    {
      Mode.push_back((wchar_t)(unsigned char)pFlags[i]);
    }
    return Mode;
  }
}

// -------------------------------------------------------------------------------------------------

TString gExtendedLengthPath(const TString& Path)
{
  if (Path.IsEmpty() || Path.StartsWith(TString((const char16_t*)kExtendedLengthPrefix)))
  {
    return Path;
  }

  TString Result(Path);
  Result.ReplaceChar(u'/', u'\\');
  return TString((const char16_t*)kExtendedLengthPrefix) + Result;
}

TString gWin32PathName(const TString& Path)
{
  if (Path.Size() < kExtendedLengthFrom)
  {
    return Path;
  }
  return gExtendedLengthPath(Path);
}

std::wstring gWin32WidePath(const TString& Path)
{
  const TString Win32Path = gWin32PathName(Path);
  return std::wstring((const wchar_t*)Win32Path.Chars());
}

TString gStringFromWide(const wchar_t* pWide)
{
  return TString((const char16_t*)pWide);
}

void gSetFailCriticalErrorsMode()
{
  ::SetErrorMode(SEM_FAILCRITICALERRORS);
}

// -------------------------------------------------------------------------------------------------

FILE* ufopen(const TString& FileName, const char* pFlags)
{
  gSetFailCriticalErrorsMode();
  return ::_wfopen(gWin32WidePath(FileName).c_str(), SWideMode(pFlags).c_str());
}

FILE* ufreopen(const TString& FileName, const char* pFlags, FILE* FileHandle)
{
  gSetFailCriticalErrorsMode();
  return ::_wfreopen(gWin32WidePath(FileName).c_str(), SWideMode(pFlags).c_str(), FileHandle);
}

int ufunlink(const TString& FileName)
{
  gSetFailCriticalErrorsMode();
  return ::_wunlink(gWin32WidePath(FileName).c_str());
}

bool ufexists(const TString& FileName)
{
  if (FileName.IsEmpty())
  {
    return false;
  }
  gSetFailCriticalErrorsMode();
  const DWORD Attributes = ::GetFileAttributesW(gWin32WidePath(FileName).c_str());
  return Attributes != INVALID_FILE_ATTRIBUTES && (Attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

// -------------------------------------------------------------------------------------------------

size_t TFile::SizeInBytes() const
{
  if (IsOpen())
  {
    const long long Current = ::_ftelli64(mFileHandle);
    ::_fseeki64(mFileHandle, 0, SEEK_END);
    const long long End = ::_ftelli64(mFileHandle);
    ::_fseeki64(mFileHandle, Current, SEEK_SET);
    return (End < 0) ? 0 : (size_t)End;
  }

  WIN32_FILE_ATTRIBUTE_DATA Data;
  gSetFailCriticalErrorsMode();
  if (mFileName.IsEmpty() || !::GetFileAttributesExW(gWin32WidePath(mFileName).c_str(),
        GetFileExInfoStandard, &Data) || (Data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
  {
    return 0;
  }
  return (size_t)(((unsigned long long)Data.nFileSizeHigh << 32) | Data.nFileSizeLow);
}

size_t TFile::Position() const
{
  if (!IsOpen())
  {
    return 0;
  }
  const long long Position = ::_ftelli64(mFileHandle);
  return (Position < 0) ? 0 : (size_t)Position;
}

bool TFile::SetPosition(size_t NewPos)
{
  if (!IsOpen())
  {
    return false;
  }
  return ::_fseeki64(mFileHandle, (long long)NewPos, SEEK_SET) == 0;
}
