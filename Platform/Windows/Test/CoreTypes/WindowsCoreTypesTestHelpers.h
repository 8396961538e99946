#pragma once

// Shared pieces of the Windows core tests: temporary files below the
// system's temporary folder, registry keys of the current user that are
// removed again, and the helper modes of the test program itself.

#include <windows.h>

#include <string>
#include <vector>

class TWindowsTestHelpers
{
public:
  // Started with this variable naming a file, the test program writes its
  // command line there and ends (it stands in for a web browser).
  static constexpr const wchar_t* kRecordCommandLineVariable = L"MORVEX_TEST_RECORD_COMMAND_LINE";
  // Started with this variable naming a file, it writes TSystem::GetOsAsString
  // there and ends.
  static constexpr const wchar_t* kWriteOsTextVariable = L"MORVEX_TEST_WRITE_OS_TEXT";

  static std::wstring SEnvironment(const wchar_t* pName)
  {
    wchar_t Buffer[1024] = {};
    const DWORD Length = ::GetEnvironmentVariableW(pName, Buffer, 1023);
    return (Length > 0 && Length < 1023) ? std::wstring(Buffer, Length) : std::wstring();
  }

  static std::wstring SProgramPath()
  {
    wchar_t Buffer[1024] = {};
    ::GetModuleFileNameW(nullptr, Buffer, 1023);
    return Buffer;
  }

  // A folder of its own below the system's temporary folder, removed with
  // everything in it (one level) by the destructor.
  class TTempFolder
  {
  public:
    TTempFolder()
    {
      wchar_t Base[MAX_PATH + 1] = {};
      ::GetTempPathW(MAX_PATH, Base);
      static int sCount = 0;
      mPath = std::wstring(Base) + L"MorvexCoreTypesTest-" +
        std::to_wstring(::GetCurrentProcessId()) + L"-" + std::to_wstring(++sCount) + L"\\";
      ::CreateDirectoryW(mPath.c_str(), nullptr);
    }

    ~TTempFolder()
    {
      WIN32_FIND_DATAW Data;
      const HANDLE Find = ::FindFirstFileW((mPath + L"*").c_str(), &Data);
      if (Find != INVALID_HANDLE_VALUE)
      {
        do
        {
          if (!(Data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
          {
            ::DeleteFileW((mPath + Data.cFileName).c_str());
          }
        }
        while (::FindNextFileW(Find, &Data));
        ::FindClose(Find);
      }
      ::RemoveDirectoryW(mPath.c_str());
    }

    // Ends with a backslash.
    const std::wstring& Path() const { return mPath; }

  private:
    std::wstring mPath;
  };

  static bool SWriteBytes(const std::wstring& Path, const std::vector<unsigned char>& Bytes)
  {
    const HANDLE File = ::CreateFileW(Path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
      FILE_ATTRIBUTE_NORMAL, nullptr);
    if (File == INVALID_HANDLE_VALUE)
    {
      return false;
    }
    DWORD Written = 0;
    const BOOL Ok = ::WriteFile(File, Bytes.data(), (DWORD)Bytes.size(), &Written, nullptr);
    ::CloseHandle(File);
    return Ok && Written == Bytes.size();
  }

  // Shares delete too: a helper's rename into place holds the file with
  // delete access for a moment after it appears, and an open that does not
  // share it fails then.
  static std::vector<unsigned char> SReadBytes(const std::wstring& Path, size_t MaxBytes)
  {
    std::vector<unsigned char> Bytes;
    const HANDLE File = ::CreateFileW(Path.c_str(), GENERIC_READ, FILE_SHARE_READ |
      FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL,
      nullptr);
    if (File == INVALID_HANDLE_VALUE)
    {
      return Bytes;
    }
    Bytes.resize(MaxBytes);
    DWORD Read = 0;
    ::ReadFile(File, Bytes.data(), (DWORD)MaxBytes, &Read, nullptr);
    ::CloseHandle(File);
    Bytes.resize(Read);
    return Bytes;
  }

  // The UTF-16 text a helper wrote.
  static std::wstring SReadText(const std::wstring& Path)
  {
    const std::vector<unsigned char> Bytes = SReadBytes(Path, 64 * 1024);
    return std::wstring(reinterpret_cast<const wchar_t*>(Bytes.data()), Bytes.size() / 2);
  }

  // Waits for a file that another process writes (complete once it is
  // there: the helper renames it into place); a generous bound keeps a
  // program that never starts from hanging the run.
  static bool SWaitForFile(const std::wstring& Path)
  {
    const DWORD Start = ::GetTickCount();
    while (::GetTickCount() - Start < 120000)
    {
      if (::GetFileAttributesW(Path.c_str()) != INVALID_FILE_ATTRIBUTES)
      {
        return true;
      }
      ::Sleep(100);
    }
    return false;
  }

  // Sets a string value, creating the key.
  static bool SSetRegistryString(HKEY Root, const std::wstring& Key, const wchar_t* pValueName,
    const std::wstring& Value)
  {
    HKEY Handle = nullptr;
    if (::RegCreateKeyExW(Root, Key.c_str(), 0, nullptr, 0, KEY_WRITE, nullptr,
          &Handle, nullptr) != ERROR_SUCCESS)
    {
      return false;
    }
    const LONG Result = ::RegSetValueExW(Handle, pValueName, 0, REG_SZ,
      reinterpret_cast<const BYTE*>(Value.c_str()), (DWORD)((Value.size() + 1) * sizeof(wchar_t)));
    ::RegCloseKey(Handle);
    return Result == ERROR_SUCCESS;
  }

  // Empty when the key or the value is missing.
  static std::wstring SRegistryString(HKEY Root, const std::wstring& Key,
    const wchar_t* pValueName)
  {
    wchar_t Buffer[2048] = {};
    DWORD Bytes = sizeof(Buffer) - sizeof(wchar_t);
    if (::RegGetValueW(Root, Key.c_str(), pValueName, RRF_RT_REG_SZ, nullptr, Buffer,
          &Bytes) != ERROR_SUCCESS)
    {
      return std::wstring();
    }
    return Buffer;
  }

  static void SDeleteRegistryTree(HKEY Root, const std::wstring& Key)
  {
    ::RegDeleteTreeW(Root, Key.c_str());
  }
};
