#pragma once

// The few system calls that the shared test support needs, in their Windows
// forms, so that the support headers themselves stay free of system headers.

#include <cerrno>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include <direct.h>
#include <process.h>
#include <windows.h>

namespace TTestPlatform
{
  inline std::map<int, HANDLE>& SStartedProcesses()
  {
    static std::map<int, HANDLE> sProcesses;
    return sProcesses;
  }

  // Makes a new folder named Path followed by a unique six-digit part and
  // sets Path to it; false when it could not be made.
  inline bool MakeUniqueFolder(std::string& Path)
  {
    static unsigned sCounter = 0;
    const std::string Start = Path;
    for (int Attempt = 0; Attempt < 1000; ++Attempt)
    {
      const unsigned Value = (::GetCurrentProcessId() * 7919u + ++sCounter * 104729u +
        ::GetTickCount()) % 1000000u;
      std::string Name = std::to_string(Value);
      Name = std::string(6 - Name.size(), '0') + Name;
      if (::CreateDirectoryA((Start + Name).c_str(), nullptr))
      {
        Path = Start + Name;
        return true;
      }
      if (::GetLastError() != ERROR_ALREADY_EXISTS)
      {
        return false;
      }
    }
    return false;
  }

  // Makes a folder; an existing one is kept.
  inline void MakePrivateFolder(const std::string& Path)
  {
    ::CreateDirectoryA(Path.c_str(), nullptr);
  }

  // Sets (or replaces) a variable of this process's environment, for the C
  // runtime and the system alike.
  inline void SetEnvironment(const char* pName, const std::string& Value)
  {
    ::_putenv_s(pName, Value.c_str());
    ::SetEnvironmentVariableA(pName, Value.c_str());
  }

  inline void UnsetEnvironment(const char* pName)
  {
    ::_putenv_s(pName, "");
    ::SetEnvironmentVariableA(pName, nullptr);
  }

  // The running test program's own file.
  inline std::string ExecutablePath()
  {
    char Path[MAX_PATH + 1] = {};
    const DWORD Length = ::GetModuleFileNameA(nullptr, Path, MAX_PATH);
    return std::string(Path, Length);
  }

  inline int ProcessId()
  {
    return (int)::GetCurrentProcessId();
  }

  // "NAME=value" for every variable of this process's environment.
  inline std::vector<std::string> EnvironmentVariables()
  {
    std::vector<std::string> Variables;
    for (char** ppVariable = _environ; ppVariable && *ppVariable; ++ppVariable)
    {
      Variables.push_back(*ppVariable);
    }
    return Variables;
  }

  // Starts Program with the null-ended argument and environment vectors;
  // the system's error number (0 when it started). rProcessId is the
  // child's id, 0 when none started. The C runtime quotes nothing: each
  // argument is quoted here, so that blanks stay inside it.
  inline int StartProgram(const std::string& Program, char** ppArguments, char** ppEnvironment,
    int& rProcessId)
  {
    std::vector<std::string> Quoted;
    for (char** ppArgument = ppArguments; *ppArgument; ++ppArgument)
    {
      std::string Argument = "\"";
      int Backslashes = 0;
      for (const char* p = *ppArgument; *p; ++p)
      {
        if (*p == '\\')
        {
          ++Backslashes;
          continue;
        }
        if (*p == '"')
        {
          Argument.append((size_t)Backslashes * 2 + 1, '\\');
        }
        else
        {
          Argument.append((size_t)Backslashes, '\\');
        }
        Backslashes = 0;
        Argument += *p;
      }
      Argument.append((size_t)Backslashes * 2, '\\');
      Argument += "\"";
      Quoted.push_back(Argument);
    }
    std::vector<const char*> Arguments;
    for (const std::string& Argument : Quoted)
    {
      Arguments.push_back(Argument.c_str());
    }
    Arguments.push_back(nullptr);

    const intptr_t Handle = ::_spawnve(_P_NOWAIT, Program.c_str(), Arguments.data(),
      const_cast<const char* const*>(ppEnvironment));
    if (Handle == -1)
    {
      rProcessId = 0;
      return errno;
    }
    rProcessId = (int)::GetProcessId((HANDLE)Handle);
    // Kept open until the wait, so that an early exit cannot free the id.
    SStartedProcesses()[rProcessId] = (HANDLE)Handle;
    return 0;
  }

  // Waits for a started child; true when it exited with status 0.
  inline bool WaitExitedWithZero(int ProcessId)
  {
    const auto Found = SStartedProcesses().find(ProcessId);
    if (Found == SStartedProcesses().end())
    {
      return false;
    }
    const HANDLE Process = Found->second;
    SStartedProcesses().erase(Found);
    ::WaitForSingleObject(Process, INFINITE);
    DWORD Code = 1;
    ::GetExitCodeProcess(Process, &Code);
    ::CloseHandle(Process);
    return Code == 0;
  }
}
