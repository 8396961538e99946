/*
 * Opens, deletes, checks and measures files through the wide C runtime and Win32 calls. Names pass
 * through gWin32WidePath, which leaves short paths alone and gives long ones the extended-length
 * form. Calls that open, delete or query by name hold a TFailCriticalErrorsScope meanwhile, so
 * that a missing medium makes them fail instead of raising a system box. The TFile methods work on
 * the open stream; only the size can also be found by name while the file is closed.
 */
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
  // A share's extended form: "\\server\share" becomes "\\?\UNC\server\share".
  const wchar_t kExtendedLengthUncPrefix[] = L"\\\\?\\UNC\\";

  // Mode texts have at most three characters ("rb", "wb", "r+b").
  std::wstring SWideMode(const char* pFlags)
  {
    // Mode letters are plain ASCII, so widening them one by one is enough.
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
  // Device paths ("\\.\") have no longer form.
  if (Path.IsEmpty() || Path.StartsWith(TString((const char16_t*)kExtendedLengthPrefix)) ||
      Path.StartsWith(TString(u"\\\\.\\")))
  {
    return Path;
  }

  // Windows does not translate slashes in extended-length paths, so they are replaced here. It has
  // to happen before the share test, which then also recognises "//server/share".
  TString Result(Path);
  Result.ReplaceChar(u'/', u'\\');
  if (Result.StartsWith(TString(u"\\\\")))
  {
    // The prefix already ends in a backslash, so both leading ones of the share are dropped:
    // "\\server\share" continues after "UNC\" as "server\share".
    return TString((const char16_t*)kExtendedLengthUncPrefix) + Result.SubString(2);
  }
  return TString((const char16_t*)kExtendedLengthPrefix) + Result;
}

TString gWin32PathName(const TString& Path)
{
  // 247 characters still pass unchanged; 248 is the first length that is converted.
  if (Path.Size() < kExtendedLengthFrom)
  {
    return Path;
  }
  return gExtendedLengthPath(Path);
}

std::wstring gWin32WidePath(const TString& Path)
{
  const TString Win32Path = gWin32PathName(Path);
  // The returned wstring owns its characters; a pointer into the local Win32Path would dangle
  // after the return.
  return std::wstring((const wchar_t*)Win32Path.Chars());
}

TString gStringFromWide(const wchar_t* pWide)
{
  return TString((const char16_t*)pWide);
}

namespace
{
  typedef BOOL (WINAPI* TPSetThreadErrorMode)(DWORD, LPDWORD);

  // Looked up at run time because older systems do not export it, and linking to it would keep the
  // program from loading there. The static is filled once; null sends the scope to the
  // process-wide mode.
  TPSetThreadErrorMode SSetThreadErrorMode()
  {
    static const TPSetThreadErrorMode spSetThreadErrorMode = []() {
      const HMODULE Kernel32 = ::GetModuleHandleW(L"kernel32.dll");
      return Kernel32 == nullptr ? nullptr : reinterpret_cast<TPSetThreadErrorMode>(
        reinterpret_cast<void*>(::GetProcAddress(Kernel32, "SetThreadErrorMode")));
    }();
    return spSetThreadErrorMode;
  }
}

TFailCriticalErrorsScope::TFailCriticalErrorsScope()
  : mPreviousMode(0), mThreadMode(false)
{
  // The calling thread's own mode where there is one: the host's process
  // mode stays as the host set it.
  if (const TPSetThreadErrorMode pSetThreadErrorMode = SSetThreadErrorMode())
  {
    DWORD Previous = 0;
    // Setting the mode also delivers the old one, but drops its other flags for a moment. If there
    // were any, the second call adds them again: an old mode of 0x8000 ends up as 0x8001.
    if (pSetThreadErrorMode(SEM_FAILCRITICALERRORS, &Previous))
    {
      if (Previous != SEM_FAILCRITICALERRORS)
      {
        pSetThreadErrorMode(Previous | SEM_FAILCRITICALERRORS, nullptr);
      }
      mPreviousMode = Previous;
      mThreadMode = true;
      return;
    }
  }
  // Same two steps on the process mode, which all threads share.
  const UINT Previous = ::SetErrorMode(SEM_FAILCRITICALERRORS);
  ::SetErrorMode(Previous | SEM_FAILCRITICALERRORS);
  mPreviousMode = Previous;
}

TFailCriticalErrorsScope::~TFailCriticalErrorsScope()
{
  // The mode must go back the way it was taken, since a thread's mode written to the process would
  // change other threads. Nested scopes restore correctly because they end in reverse order.
  if (mThreadMode)
  {
    if (const TPSetThreadErrorMode pSetThreadErrorMode = SSetThreadErrorMode())
    {
      pSetThreadErrorMode(mPreviousMode, nullptr);
    }
  }
  else
  {
    ::SetErrorMode((UINT)mPreviousMode);
  }
}

// -------------------------------------------------------------------------------------------------

FILE* ufopen(const TString& FileName, const char* pFlags)
{
  const TFailCriticalErrorsScope QuietDrives;
  return ::_wfopen(gWin32WidePath(FileName).c_str(), SWideMode(pFlags).c_str());
}

FILE* ufreopen(const TString& FileName, const char* pFlags, FILE* FileHandle)
{
  const TFailCriticalErrorsScope QuietDrives;
  return ::_wfreopen(gWin32WidePath(FileName).c_str(), SWideMode(pFlags).c_str(), FileHandle);
}

int ufunlink(const TString& FileName)
{
  const TFailCriticalErrorsScope QuietDrives;
  return ::_wunlink(gWin32WidePath(FileName).c_str());
}

// The name is handed over as it is, without the extended-length form.
std::filesystem::path gFileSystemPath(const TString& FileName)
{
  return std::filesystem::path(std::wstring((const wchar_t*)FileName.Chars()));
}

bool ufexists(const TString& FileName)
{
  if (FileName.IsEmpty())
  {
    return false;
  }
  const TFailCriticalErrorsScope QuietDrives;
  const DWORD Attributes = ::GetFileAttributesW(gWin32WidePath(FileName).c_str());
  // False for directories too, and for whatever cannot be queried, so false does not prove that
  // the name is free.
  return Attributes != INVALID_FILE_ATTRIBUTES && (Attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

// -------------------------------------------------------------------------------------------------

size_t TFile::SizeInBytes() const
{
  if (IsOpen())
  {
    // The position is remembered and restored around the seek to the end, so the next read or
    // write continues where it was.
    const long long Current = ::_ftelli64(mFileHandle);
    ::_fseeki64(mFileHandle, 0, SEEK_END);
    const long long End = ::_ftelli64(mFileHandle);
    ::_fseeki64(mFileHandle, Current, SEEK_SET);
    return (End < 0) ? 0 : (size_t)End;
  }

  WIN32_FILE_ATTRIBUTE_DATA Data;
  const TFailCriticalErrorsScope QuietDrives;
  // Without an open stream the directory entry is asked. No name, a missing file and a directory
  // all give 0, the same as an empty file.
  if (mFileName.IsEmpty() || !::GetFileAttributesExW(gWin32WidePath(mFileName).c_str(),
        GetFileExInfoStandard, &Data) || (Data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
  {
    return 0;
  }
  // The high half is widened before the shift, as a 32-bit value cannot be shifted by 32. High 1
  // and low 0 make 4294967296 bytes.
  return (size_t)(((unsigned long long)Data.nFileSizeHigh << 32) | Data.nFileSizeLow);
}

size_t TFile::Position() const
{
  if (!IsOpen())
  {
    return 0;
  }
  const long long Position = ::_ftelli64(mFileHandle);
  // _ftelli64 answers -1 on failure, which would turn into a huge size_t.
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
