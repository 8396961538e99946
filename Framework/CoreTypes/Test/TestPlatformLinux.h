#pragma once

// The few system calls that the shared test support needs, so that the
// support headers themselves stay free of system headers.

#include <string>
#include <vector>

#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace TTestPlatform
{
  // Makes a new folder (mode 0700) named Path followed by a unique part and
  // sets Path to it; false when it could not be made.
  inline bool MakeUniqueFolder(std::string& Path)
  {
    // mkdtemp replaces the six trailing X with a unique name.
    std::string Template = Path + std::string(6, 'X');
    if (::mkdtemp(Template.data()) == nullptr)
    {
      return false;
    }
    Path = Template;
    return true;
  }

  // Makes a folder only we can enter (mode 0700); an existing one is kept.
  inline void MakePrivateFolder(const std::string& Path)
  {
    ::mkdir(Path.c_str(), 0700);
  }

  // Sets (or replaces) a variable of this process's environment.
  inline void SetEnvironment(const char* pName, const std::string& Value)
  {
    ::setenv(pName, Value.c_str(), 1);
  }

  inline void UnsetEnvironment(const char* pName)
  {
    ::unsetenv(pName);
  }

  // The running test program's own file.
  inline std::string ExecutablePath()
  {
    char Path[4096];
    const ssize_t Length = ::readlink("/proc/self/exe", Path, sizeof(Path) - 1);
    return std::string(Path, Length > 0 ? (size_t)Length : 0);
  }

  inline int ProcessId()
  {
    return (int)::getpid();
  }

  // "NAME=value" for every variable of this process's environment.
  inline std::vector<std::string> EnvironmentVariables()
  {
    std::vector<std::string> Variables;
    for (char** ppVariable = environ; *ppVariable; ++ppVariable)
    {
      Variables.push_back(*ppVariable);
    }
    return Variables;
  }

  // Starts Program with the null-ended argument and environment vectors;
  // the system's error number (0 when it started). rProcessId is the
  // child's id, 0 when none started.
  inline int StartProgram(const std::string& Program, char** ppArguments, char** ppEnvironment,
    int& rProcessId)
  {
    pid_t Child = 0;
    const int Result = ::posix_spawn(&Child, Program.c_str(), nullptr, nullptr, ppArguments,
      ppEnvironment);
    rProcessId = (int)Child;
    return Result;
  }

  // Waits for a started child; true when it exited with status 0.
  inline bool WaitExitedWithZero(int ProcessId)
  {
    int Status = 0;
    ::waitpid((pid_t)ProcessId, &Status, 0);
    return WIFEXITED(Status) && WEXITSTATUS(Status) == 0;
  }
}
