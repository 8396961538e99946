#pragma once

// Runs a graphics test case in a child process of its own.

#include <cstdio>
#include <functional>

#include <sys/wait.h>
#include <unistd.h>

namespace GraphicsTest
{
  // Runs the function in a forked child and answers its exit code (-1 when
  // it died of a signal).
  inline int SRunInChild(const std::function<int()>& Function)
  {
    const pid_t Child = ::fork();
    if (Child == 0)
    {
      int Code = 99;
      try
      {
        Code = Function();
      }
      catch (...)
      {
        Code = 98;
      }
      std::fflush(nullptr);
      ::_exit(Code);
    }
    int Status = 0;
    ::waitpid(Child, &Status, 0);
    return WIFEXITED(Status) ? WEXITSTATUS(Status) : -1;
  }
}
