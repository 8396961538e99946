#include "Framework/CoreTypes/Source/System.h"

#include "Framework/CoreTypes/Source/Directory.h"
#include "Framework/CoreTypes/Source/Exception.h"
#include "Framework/CoreTypes/Source/File.h"
#include "Framework/CoreTypes/Source/Log.h"
#include "Framework/CoreTypes/Source/Memory.h"
#include "Framework/CoreTypes/Source/String.h"
#include "Framework/CoreTypes/Source/StringTranslation.h"
#include "Framework/CoreTypes/Source/SystemGlobals.h"
#include "Framework/CoreTypes/Source/Trace.h"

#include <atomic>
#include <cerrno>
#include <clocale>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <mutex>
#include <string>
#include <vector>

#include <dirent.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <sched.h>
#include <spawn.h>
#include <sys/time.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

// The Linux implementation of the platform-dependent TSystem services.
//
// Other programs are started with posix_spawn and an argument vector: no
// shell ever sees outside text, nothing runs in the child between fork and
// exec, and no process-wide signal handler is installed (the host owns the
// process and its SIGCHLD disposition). Children that were not waited for are
// reaped with non-blocking waits the next time a program is started.

namespace
{
  std::atomic<int> gInMain(0);

  std::atomic<bool> sProcessKilled(false);

  // Resolved once each, in the file-system encoding.
  std::mutex sApplicationPathLock;
  std::string sApplicationPathAndFileName_Dll;
  std::string sApplicationPathAndFileName_Exe;

  // The external message program, chosen on first use.
  std::once_flag sXMessageCmdOnce;
  const char* spXMessageCmd = nullptr;
  bool sHaveTitle = false;

  // Children started without waiting that have not been reaped yet.
  std::mutex sAutoReapChildPidsLock;
  std::vector<pid_t> sAutoReapChildPids;

  // The scripts run by OpenURL and OpenPath: try the programs in order until
  // one succeeds. The address or folder reaches them only as the script's
  // first parameter, never as part of the script's text. Programs that take
  // "--" as the end of their options get it before the address; the others
  // (xdg-open refuses "--") are skipped for an address that would read as an
  // option.
  const char* const kOpenUrlScript =
    "for p in xdg-open /etc/alternatives/x-www-browser firefox google-chrome "
    "chromium-browser mozilla konqueror opera; do "
    "case \"$p\" in "
    "google-chrome|chromium-browser|konqueror|opera) \"$p\" -- \"$1\" && exit 0;; "
    "*) case \"$1\" in -*) ;; *) \"$p\" \"$1\" && exit 0;; esac;; "
    "esac; "
    "done; exit 1";

  const char* const kOpenPathScript =
    "for p in xdg-open thunar nautilus konqueror rox; do "
    "case \"$p\" in "
    "thunar|nautilus|konqueror) \"$p\" -- \"$1\" && exit 0;; "
    "*) case \"$1\" in -*) ;; *) \"$p\" \"$1\" && exit 0;; esac;; "
    "esac; "
    "done; exit 1";

  // ---------------------------------------------------------------------------

  // Any address inside this module, for dladdr.
  void SAddressInThisModule() { }

  // Removes the prefix of live and read-only root file systems ("/cow/usr/..."
  // is really "/usr/...").
  void SRemoveRootFsPrefix(std::string& Path)
  {
    if (Path.compare(0, 5, "/cow/") == 0)
    {
      Path.erase(0, 4);
    }
    else if (Path.compare(0, 6, "/rofs/") == 0)
    {
      Path.erase(0, 5);
    }
  }

  // Reaps every child started without waiting that has ended by now.
  void SAutoReapChildren()
  {
    const std::lock_guard<std::mutex> Lock(sAutoReapChildPidsLock);

    for (size_t i = 0; i < sAutoReapChildPids.size(); )
    {
      int Status = 0;
      const pid_t Result = ::waitpid(sAutoReapChildPids[i], &Status, WNOHANG);

      // Ended, or no longer ours to wait for (the host may ignore SIGCHLD).
      if (Result == sAutoReapChildPids[i] || (Result == -1 && errno == ECHILD))
      {
        sAutoReapChildPids.erase(sAutoReapChildPids.begin() + (long)i);
      }
      else
      {
        ++i;
      }
    }
  }

  // Waits for the child and answers its exit code, or 1 when a signal ended it
  // (or it cannot be waited for).
  int SWaitForChild(pid_t Pid)
  {
    int Status = 0;
    pid_t Result;
    do
    {
      Result = ::waitpid(Pid, &Status, 0);
    }
    while (Result == -1 && errno == EINTR);

    if (Result == Pid && WIFEXITED(Status))
    {
      return WEXITSTATUS(Status);
    }
    return 1;
  }

  // Starts pFile with the argument vector (argv[0] included, null-terminated),
  // standard output and error going to /dev/null, keeping the environment.
  // Answers 0 and the child's id, or the error number of the failed start.
  int SSpawn(const char* pFile, bool SearchPath, char* const* pArgv, pid_t* pPid)
  {
    posix_spawn_file_actions_t Actions;
    int Error = ::posix_spawn_file_actions_init(&Actions);
    if (Error != 0)
    {
      return Error;
    }

    Error = ::posix_spawn_file_actions_addopen(&Actions, STDOUT_FILENO, "/dev/null",
      O_WRONLY, 0);
    if (Error == 0)
    {
      Error = ::posix_spawn_file_actions_adddup2(&Actions, STDOUT_FILENO, STDERR_FILENO);
    }

    // The child starts with no blocked signals and the default handling of
    // SIGCHLD and SIGPIPE, whatever the host set for itself and its threads.
    posix_spawnattr_t Attributes;
    bool AttributesMade = false;
    if (Error == 0)
    {
      Error = ::posix_spawnattr_init(&Attributes);
      AttributesMade = (Error == 0);
    }
    if (Error == 0)
    {
      sigset_t EmptyMask;
      sigemptyset(&EmptyMask);
      sigset_t DefaultSignals;
      sigemptyset(&DefaultSignals);
      sigaddset(&DefaultSignals, SIGCHLD);
      sigaddset(&DefaultSignals, SIGPIPE);

      ::posix_spawnattr_setsigmask(&Attributes, &EmptyMask);
      ::posix_spawnattr_setsigdefault(&Attributes, &DefaultSignals);
      Error = ::posix_spawnattr_setflags(&Attributes,
        POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
    }

    if (Error == 0)
    {
      Error = SearchPath
        ? ::posix_spawnp(pPid, pFile, &Actions, &Attributes, pArgv, environ)
        : ::posix_spawn(pPid, pFile, &Actions, &Attributes, pArgv, environ);
    }

    if (AttributesMade)
    {
      ::posix_spawnattr_destroy(&Attributes);
    }
    ::posix_spawn_file_actions_destroy(&Actions);

    return Error;
  }

  // The argument texts and the vector that points into them.
  class TArgumentVector
  {
  public:
    void Append(std::string Argument)
    {
      mArguments.push_back(std::move(Argument));
    }

    // Valid until the next Append.
    char* const* Vector()
    {
      mPointers.clear();
      for (std::string& rArgument : mArguments)
      {
        mPointers.push_back(rArgument.data());
      }
      mPointers.push_back(nullptr);
      return mPointers.data();
    }

  private:
    std::vector<std::string> mArguments;
    std::vector<char*> mPointers;
  };

  // Runs the program found on the search path with one argument and answers
  // whether it ended with status 0.
  bool SProgramRuns(const char* pProgram, const char* pArgument)
  {
    TArgumentVector Arguments;
    Arguments.Append(pProgram);
    Arguments.Append(pArgument);

    pid_t Pid = 0;
    if (SSpawn(pProgram, true, Arguments.Vector(), &Pid) != 0)
    {
      return false;
    }
    return SWaitForChild(Pid) == 0;
  }

  // Chooses the external message program on first use.
  void SXMessageCommand(const char** ppCommand, bool* pTakesTitle)
  {
    std::call_once(sXMessageCmdOnce, []()
    {
      if (SProgramRuns("kmessage", "--help-all"))
      {
        spXMessageCmd = "kmessage";
        sHaveTitle = true;
      }
      else if (SProgramRuns("gmessage", "-version"))
      {
        spXMessageCmd = "gmessage";
        sHaveTitle = true;
      }
      else
      {
        spXMessageCmd = "xmessage";
        sHaveTitle = false;
      }
    });

    *ppCommand = spXMessageCmd;
    *pTakesTitle = sHaveTitle;
  }

  // Shows the text with the external message program and answers its exit
  // status, -1 when it could not be started.
  int SRunXMessage(const TString& Text, const TString& Title, bool Question)
  {
    const char* pCommand = nullptr;
    bool TakesTitle = false;
    SXMessageCommand(&pCommand, &TakesTitle);

    TArgumentVector Arguments;
    Arguments.Append(pCommand);
    if (TakesTitle)
    {
      Arguments.Append("-title");
      Arguments.Append(Title.StdCString(TString::kUtf8));
    }
    Arguments.Append("-center");
    Arguments.Append("-buttons");
    Arguments.Append(Question ? "Yes:1,No:2" : "OK:1");
    Arguments.Append(Text.StdCString(TString::kUtf8));

    pid_t Pid = 0;
    if (SSpawn(pCommand, true, Arguments.Vector(), &Pid) != 0)
    {
      return -1;
    }
    return SWaitForChild(Pid);
  }

  // Shows a dialog through the hook or the message program. Kind: 0
  // information or question, 1 warning, 2 error. Answers kYes or kNo for a
  // question, kOk otherwise.
  TSystem::TDialogResults SShowDialog(int Kind, const TString& Text, const TString& Title,
    const TString& CustomIconName, bool Question)
  {
    TSystemGlobals* pGlobals = TSystemGlobals::SSystemGlobals();

    if (pGlobals != nullptr && pGlobals->mShowModalDialogFunc != nullptr)
    {
      TList<TString> Buttons;
      if (Question)
      {
        Buttons.Append(TString("Yes"));
        Buttons.Append(TString("No"));
      }
      else
      {
        Buttons.Append(TString("Ok"));
      }

      TString PressedButton;
      const TString Answer = pGlobals->mShowModalDialogFunc(PressedButton, Kind, Text,
        Title, Buttons, CustomIconName);

      if (Question)
      {
        return (Answer == TString("Yes")) ? TSystem::kYes : TSystem::kNo;
      }
      return TSystem::kOk;
    }

    gTraceVar(">> XMessage: %s", Text.CString(TString::kPlatformEncoding));

    const int ExitStatus = SRunXMessage(Text, Title, Question);

    if (Question)
    {
      if (ExitStatus == 1)
      {
        gTrace(" > YES");
        return TSystem::kYes;
      }
      else if (ExitStatus == 2)
      {
        gTrace(" > NO");
        return TSystem::kNo;
      }
      else
      {
        gTrace(" > NO (xmessage failed)");
        return TSystem::kNo;
      }
    }
    return TSystem::kOk;
  }

  // Runs a fixed script with one positional parameter in the background.
  bool SRunOpenerScript(const char* pScript, const char* pScriptName, const TString& Parameter)
  {
    TList<TString> Arguments;
    Arguments.Append(TString("-c"));
    Arguments.Append(TString(pScript));
    Arguments.Append(TString(pScriptName));
    Arguments.Append(Parameter);

    return TSystem::LaunchProcess(TString("/bin/sh"), Arguments, false) != 0;
  }
}

// =============================================================================
// Library load and unload
// =============================================================================

// Run by the dynamic loader among the static initialisers, before the host
// can call any entry point.
__attribute__((constructor(101))) void gInit()
{
  // Parsing and formatting must never follow the host's locale.
  if (!std::setlocale(LC_ALL, "C"))
  {
    std::fputs("warning: could not set default locale to 'C'\n", stderr);
  }
  ++gInMain;
}

__attribute__((destructor(101))) void gExit()
{
  --gInMain;
}

// =============================================================================
// Process facts
// =============================================================================

bool TSystem::InMain()
{
  return gInMain.load() >= 1;
}

bool TSystem::RunningAsPlugin()
{
  return true;
}

uint32_t TSystem::TimeInMsSinceStartup()
{
  // Only used to seed random generators: the microseconds of the wall clock
  // vary enough between runs.
  timeval Now;
  ::gettimeofday(&Now, nullptr);
  return (uint32_t)Now.tv_usec;
}

void TSystem::Sleep(int MilliSeconds)
{
  if (MilliSeconds == 0)
  {
    ::sched_yield();
  }
  else if (MilliSeconds > 0)
  {
    timespec Remaining;
    Remaining.tv_sec = MilliSeconds / 1000;
    Remaining.tv_nsec = (long)(MilliSeconds % 1000) * 1000000L;

    while (::nanosleep(&Remaining, &Remaining) == -1 && errno == EINTR)
    {
    }
  }
}

int TSystem::CurrentProcessId()
{
  return (int)::getpid();
}

void TSystem::KillProcess()
{
  if (TSystemGlobals* pGlobals = TSystemGlobals::SSystemGlobals())
  {
    const TList<TFunctionPtr<void> > Handlers(pGlobals->mProcessKilledHandlers);
    for (int i = 0; i < Handlers.Size(); ++i)
    {
      Handlers[i]();
    }
  }

  sProcessKilled = true;

  // Only our own process: the host may share its process group with others.
  ::kill(::getpid(), SIGKILL);
  ::_exit(128 + SIGKILL);
}

bool TSystem::ShowHiddenFilesAndFolders()
{
  return true;
}

bool TSystem::WindowControlsAreLeft()
{
  return false;
}

TString TSystem::DefaultFileViewerName()
{
  return TString("File Explorer");
}

TSystem::TTextWritingDirection TSystem::CurrentTextInputWritingDirection()
{
  return kLeftToRightWritingDirection;
}

TString TSystem::GetOsAsString()
{
  FILE* pFile = std::fopen("/proc/version", "rb");
  if (pFile == nullptr)
  {
    return TString("[Unknown Linux Version]");
  }

  std::string Text;
  char Buffer[1024];
  size_t BytesRead;
  while ((BytesRead = std::fread(Buffer, 1, sizeof(Buffer), pFile)) > 0)
  {
    Text.append(Buffer, BytesRead);
  }
  std::fclose(pFile);

  TString Result(Text.c_str(), TString::kPlatformEncoding);
  Result.RemoveNewlines();
  Result.Strip();
  return Result;
}

TString TSystem::ApplicationPathAndFileName(bool ResolveModule)
{
  std::string& rCache = ResolveModule
    ? sApplicationPathAndFileName_Dll : sApplicationPathAndFileName_Exe;

  // The lock is not held while resolving: the exceptions raised below and
  // the log both may come back here on the same thread.
  {
    const std::lock_guard<std::mutex> Lock(sApplicationPathLock);
    if (!rCache.empty())
    {
      return TString(rCache.c_str(), TString::kFileSystemEncoding);
    }
  }

  std::string Path;
  const char* pSource = nullptr;

  if (ResolveModule)
  {
    Dl_info Info;
    if (::dladdr((void*)&SAddressInThisModule, &Info) != 0 &&
        Info.dli_fname != nullptr && Info.dli_fname[0] != 0)
    {
      Path = Info.dli_fname;
      pSource = "dladdr";
    }
  }

  if (Path.empty())
  {
    enum { kBufferSize = 4095 };
    char* pBuffer = (char*)TMemory::Alloc("#ApplicationPath", kBufferSize);

    const ssize_t Length = ::readlink("/proc/self/exe", pBuffer, kBufferSize - 1);
    if (Length > 0)
    {
      pBuffer[Length] = 0;
      if (gFileExists(TString(pBuffer, TString::kFileSystemEncoding)))
      {
        Path = pBuffer;
        SRemoveRootFsPrefix(Path);
        pSource = "/proc/self/exe";
      }
    }
    TMemory::Free(pBuffer);
  }

  if (Path.empty())
  {
    FILE* pMaps = std::fopen("/proc/self/maps", "rb");
    if (pMaps == nullptr)
    {
      throw TReadableException(TStringTranslation::Translate(TString(
        "Failed to resolve the application path (Read of /proc/self/maps failed)!")));
    }

    enum { kLineSize = 4224 };
    char* pLine = (char*)TMemory::Alloc("#ApplicationPath", kLineSize);
    const bool GotLine = (std::fgets(pLine, kLineSize, pMaps) != nullptr);
    std::fclose(pMaps);

    std::string Line;
    if (GotLine)
    {
      Line = pLine;
    }
    TMemory::Free(pLine);

    if (!GotLine)
    {
      throw TReadableException(TStringTranslation::Translate(TString(
        "Failed to resolve the application path (Read of /proc/self/maps fgets failed)!")));
    }

    while (!Line.empty() && (Line.back() == '\n' || Line.back() == '\r'))
    {
      Line.pop_back();
    }
    if (Line.empty())
    {
      throw TReadableException(TStringTranslation::Translate(TString(
        "Failed to resolve the application path (Read of /proc/self/maps is empty)!")));
    }

    const size_t SlashPos = Line.find('/');
    if (SlashPos == std::string::npos || Line.find(" r-xp ") == std::string::npos)
    {
      throw TReadableException(TStringTranslation::Translate(TString(
        "Failed to resolve the application path (Read of /proc/self/maps is invalid)!")));
    }

    Path = Line.substr(SlashPos);
    SRemoveRootFsPrefix(Path);
    pSource = "/proc/self/maps";
  }

  {
    const std::lock_guard<std::mutex> Lock(sApplicationPathLock);
    if (rCache.empty())
    {
      rCache = Path;
    }
  }

  // Logged after the cache is filled: the log's folder lookup may ask for
  // the path again.
  if (TLog* pLog = TLog::SLog())
  {
    pLog->AddLine("System", "Application path retrieved from %s: '%s'", pSource,
      Path.c_str());
  }

  return TString(Path.c_str(), TString::kFileSystemEncoding);
}

TList<TString> TSystem::RunningProcesses()
{
  TList<TString> Result;

  DIR* pProcDir = ::opendir("/proc");
  if (pProcDir == nullptr)
  {
    return Result;
  }

  enum { kBufferSize = 4095 };
  char* pLinkPath = nullptr;
  char* pTarget = nullptr;
  try
  {
    pLinkPath = (char*)TMemory::Alloc("#RunningProcesses", kBufferSize);
    pTarget = (char*)TMemory::Alloc("#RunningProcesses", kBufferSize);

    while (const dirent* pEntry = ::readdir(pProcDir))
    {
      if (pEntry->d_name[0] < '0' || pEntry->d_name[0] > '9')
      {
        continue;
      }

      std::snprintf(pLinkPath, kBufferSize, "/proc/%s/exe", pEntry->d_name);
      const ssize_t Length = ::readlink(pLinkPath, pTarget, kBufferSize - 1);
      if (Length > 0)
      {
        pTarget[Length] = 0;
        Result.Append(TString(pTarget, TString::kFileSystemEncoding));
      }
    }
  }
  catch (...)
  {
    TMemory::Free(pTarget);
    TMemory::Free(pLinkPath);
    ::closedir(pProcDir);
    throw;
  }

  TMemory::Free(pTarget);
  TMemory::Free(pLinkPath);
  ::closedir(pProcDir);

  return Result;
}

// =============================================================================
// Dialogs
// =============================================================================

void TSystem::ShowMessageDialog(const TString& Message, const TString& Title,
  const TString& CustomIconName)
{
  if (DialogMessagesAreSuppressed())
  {
    return;
  }
  SShowDialog(0, Message, Title, CustomIconName, false);
}

void TSystem::ShowWarningDialog(const TString& Message, const TString& Title,
  const TString& CustomIconName)
{
  gLogParagraphs("Warning Message", Message);

  if (DialogMessagesAreSuppressed())
  {
    return;
  }
  SShowDialog(1, Message, Title, CustomIconName, false);
}

void TSystem::ShowErrorDialog(const TString& Message, const TString& Title,
  bool AppendBugreportMessage, const TString& CustomIconName)
{
  try
  {
    gLogParagraphs("Error Message", Message);

    if (DialogMessagesAreSuppressed())
    {
      return;
    }

    const TString Text = AppendBugreportMessage
      ? Message + SendBugreportMessage() : Message;

    SShowDialog(2, Text, Title, CustomIconName, false);
  }
  catch (const TOutOfMemoryException&)
  {
    // Nothing can be shown without memory.
  }
}

TSystem::TDialogResults TSystem::ShowYesNoDialog(const TString& Message,
  const TString& Title, const TString& CustomIconName)
{
  if (DialogMessagesAreSuppressed())
  {
    return kCancel;
  }
  return SShowDialog(0, Message, Title, CustomIconName, true);
}

// =============================================================================
// Other programs
// =============================================================================

int TSystem::LaunchProcess(const TString& Executable, const TList<TString>& Arguments,
  bool WaitTillFinished)
{
  const int FailedResult = WaitTillFinished ? 1 : 0;

  if (!TFile(Executable, TByteOrder::kLittleEndian).Exists())
  {
    return FailedResult;
  }

  SAutoReapChildren();

  if (TLog* pLog = TLog::SLog())
  {
    TString CommandLine = TString("Executing '") + Executable;
    for (int i = 0; i < Arguments.Size(); ++i)
    {
      CommandLine += TString(" ");
      CommandLine += Arguments[i];
    }
    CommandLine += TString("'");

    pLog->AddLineNoVarArgs("System", CommandLine);
  }

  TArgumentVector ArgumentVector;
  const std::string ExecutablePath = Executable.StdCString(TString::kFileSystemEncoding);
  ArgumentVector.Append(ExecutablePath);
  for (int i = 0; i < Arguments.Size(); ++i)
  {
    ArgumentVector.Append(Arguments[i].StdCString(TString::kUtf8));
  }

  pid_t Pid = 0;
  const int Error = SSpawn(ExecutablePath.c_str(), false, ArgumentVector.Vector(), &Pid);
  if (Error != 0)
  {
    if (TLog* pLog = TLog::SLog())
    {
      pLog->AddLine("System", "Failed to fork a child process (error %d).", Error);
    }
    return FailedResult;
  }

  if (WaitTillFinished)
  {
    return SWaitForChild(Pid);
  }

  {
    const std::lock_guard<std::mutex> Lock(sAutoReapChildPidsLock);
    sAutoReapChildPids.push_back(Pid);
  }
  return (int)Pid;
}

bool TSystem::OpenURL(const TString& Url)
{
  TString Address(Url);
  Address.Strip();

  return SRunOpenerScript(kOpenUrlScript, "morvex-open-url", Address);
}

bool TSystem::OpenPath(const TDirectory& Directory, const TString& FileName)
{
  // A relative folder that starts with "-" is the same folder behind "./",
  // and no opener can take it for an option then.
  TString Path = Directory.Path();
  if (Path.StartsWith(TString("-")))
  {
    Path = TString("./") + Path;
  }
  return SRunOpenerScript(kOpenPathScript, "morvex-open-path", Path);
}

TList<TSystem::TArchInfo> TSystem::ExecutableArchitectures(const TString& FilePath)
{
  TList<TArchInfo> Result;

  try
  {
    TFile File(FilePath, TByteOrder::kLittleEndian);
    if (!File.Open(TFile::kRead))
    {
      throw TReadableException(TStringTranslation::Translate(
        TString("Failed to open the file!")));
    }

    TArchInfo Info;
    Info.mCpuType = TArchInfo::kUnknown;
    Info.mOffset = 0;
    Info.mLength = File.SizeInBytes();

    enum { kElfHeaderSize = 52 };
    unsigned char Header[kElfHeaderSize];
    size_t BytesRead = kElfHeaderSize;
    File.ReadBytes((char*)Header, &BytesRead);
    if (BytesRead < kElfHeaderSize)
    {
      throw TReadableException(TStringTranslation::Translate(
        TString("Unexpected end of file!")));
    }

    const bool IsElf = Header[0] == 0x7F && Header[1] == 'E' && Header[2] == 'L' &&
      Header[3] == 'F' && (Header[4] == 1 || Header[4] == 2);

    if (IsElf)
    {
      const int Machine = Header[18] | (Header[19] << 8);
      switch (Machine)
      {
      case 3: Info.mCpuType = TArchInfo::kI386; break;
      case 40: Info.mCpuType = TArchInfo::kArmhf; break;
      case 62: Info.mCpuType = TArchInfo::kX86_64; break;
      case 183: Info.mCpuType = TArchInfo::kArm64; break;
      default: break;
      }
    }

    Result.Append(Info);
  }
  catch (const TReadableException&)
  {
    return TList<TArchInfo>();
  }

  return Result;
}
