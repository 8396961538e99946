/*
 * Starts a program with posix_spawnp and blocks the calling thread until it ends, turning every
 * outcome but a normal exit with status 0 into false.
 */
#include "Framework/CoreTypes/Source/ChildProcess.h"

#include <cerrno>
#include <csignal>

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

bool gRunProgramAndWait(const std::vector<std::string>& Arguments)
{
  if (Arguments.empty())
  {
    return false;
  }

  // The pointers borrow the strings in Arguments, which outlive the spawn call; the closing null
  // marks the end of the vector.
  std::vector<char*> ArgumentVector;
  for (const std::string& Argument : Arguments)
  {
    ArgumentVector.push_back(const_cast<char*>(Argument.c_str()));
  }
  ArgumentVector.push_back(nullptr);

  // The child starts with default signal handling, whatever the host set up.
  posix_spawnattr_t Attributes;
  ::posix_spawnattr_init(&Attributes);

  sigset_t NoSignals, AllSignals;
  sigemptyset(&NoSignals);
  sigfillset(&AllSignals);
  ::posix_spawnattr_setsigmask(&Attributes, &NoSignals);
  ::posix_spawnattr_setsigdefault(&Attributes, &AllSignals);
  ::posix_spawnattr_setflags(&Attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);

  pid_t ProcessId = 0;
  const int SpawnResult = ::posix_spawnp(&ProcessId, ArgumentVector[0], nullptr,
    &Attributes, ArgumentVector.data(), environ);

  ::posix_spawnattr_destroy(&Attributes);

  if (SpawnResult != 0)
  {
    return false;
  }

  int Status = 0;
  // A signal handler in this process can interrupt the wait; without the retry the child would
  // stay unreaped.
  while (::waitpid(ProcessId, &Status, 0) == -1)
  {
    if (errno != EINTR)
    {
      return false;
    }
  }

  return WIFEXITED(Status) && WEXITSTATUS(Status) == 0;
}
