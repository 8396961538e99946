// The crash guard's jump, the crash report and the call stack on Windows.
//
// GCC has no __try: a vectored handler takes the faults of our own module
// while the faulting thread is inside a guarded region, writes the report
// and jumps back into the region. Faults elsewhere (a host callback that
// handles its own) go on to the handlers below.

#include "Platform/Windows/Source/CoreTypes/ExceptionWindows.h"

#include "Framework/CoreTypes/Source/Log.h"
#include "Platform/Windows/Source/CoreTypes/SystemWindows.h"

#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <vector>

#include <dbghelp.h>
#include <tlhelp32.h>

static_assert(sizeof(jmp_buf) <= TStructuredExceptionHandler::TJumpContext::kSize,
  "the jump context must fit into its buffer");

// =============================================================================
// TStructuredExceptionHandler
// =============================================================================

void TStructuredExceptionHandler::SInvokeExceptionHander()
{
  ::longjmp(SCurrentHandler()->mJumpBuffers.Last().mBuffer, 1);
}

// =============================================================================
// TStackWalk
// =============================================================================

namespace
{
  const DWORD kMachineX86 = 0x014C;
  const DWORD kSymbolOptions = 0x12; // undecorated names, source lines
  const int kMaxModuleHandles = 16384;
  const size_t kModuleTextSize = 64 * 1024;
  const size_t kMaxSymbolNameLength = 260;

  typedef BOOL (WINAPI* TSymGetLineFromAddr64)(HANDLE, DWORD64, PDWORD, PIMAGEHLP_LINE64);
  // Wine's symbol handler takes a process with this variable set for one
  // that is not running: it reads none of its Unix modules.
  const char* const kNotLive = "DBGHELP_NOLIVE";

  bool sSymbolHandlerInitialized = false;
  bool sPublicSymbolsOnly = false;
  bool sModuleSymbolsLoaded = false;
  HMODULE shImageHelp = nullptr;
  TSymGetLineFromAddr64 spSymGetLineFromAddr64 = nullptr;

  PVOID spVectoredHandler = nullptr;
  HMODULE shOwnModule = nullptr;
  volatile LONG sReporting = 0;

  // The symbol handler's calls run under a guard of their own: a fault in
  // it (Wine's dbghelp writes through null when a 32-bit host's address
  // space runs out while it loads DWARF) ends this process's lookups, and
  // the report names modules and offsets instead. Reports are written one
  // at a time (sReporting), so one jump buffer is enough.
  jmp_buf sLookupJump;
  volatile DWORD sLookupThread = 0;
  volatile bool sSymbolHandlerFailed = false;
  // Whether the session is ours to end: a host may run one of its own.
  bool sSymbolHandlerOwned = false;

  struct TModuleRecord
  {
    std::string mImagePath;
    std::string mModuleName;
    DWORD mBaseAddress;
    DWORD mSize;
  };

  // Added as they stand, never used as a format. Never waits: the faulting
  // region may hold the log's locks.
  void SLog(const char* pText)
  {
    if (TLog* pLog = TLog::SLogWithoutWaiting())
    {
      pLog->AddLineWithoutWaiting("CrashLog", pText);
    }
  }

  // Runs Function under the lookup guard; false when it faulted, or when an
  // earlier lookup did and SkipAfterFailure is set.
  template <typename TFunction>
  bool SGuardedLookup(TFunction Function, bool SkipAfterFailure = true)
  {
    if (SkipAfterFailure && sSymbolHandlerFailed)
    {
      return false;
    }
    sLookupThread = ::GetCurrentThreadId();
    if (MORVEX_SAVE_JUMP_CONTEXT(sLookupJump) != 0)
    {
      sLookupThread = 0;
      sSymbolHandlerFailed = true;
      return false;
    }
    Function();
    sLookupThread = 0;
    return true;
  }

  // The base name of the module that holds the address, with the offset
  // from its base: no symbol handler, heap or lock needed.
  bool SModuleOfAddress(DWORD64 Address, char* pName, size_t NameSize, DWORD& rOffset)
  {
    HMODULE Module = nullptr;
    if (!::GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS |
          GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
          reinterpret_cast<LPCWSTR>((uintptr_t)Address), &Module) || Module == nullptr)
    {
      return false;
    }
    char Path[MAX_PATH + 1] = {};
    if (::GetModuleFileNameA(Module, Path, MAX_PATH) == 0)
    {
      return false;
    }
    const char* pBaseName = std::strrchr(Path, '\\');
    pBaseName = pBaseName ? pBaseName + 1 : Path;
    std::snprintf(pName, NameSize, "%s", pBaseName);
    rOffset = (DWORD)((uintptr_t)Address - (uintptr_t)Module);
    return true;
  }

  // Wine's symbol handler needs far more address space while it loads the
  // DLL's 17 MB of DWARF than it keeps (over 100 MiB), and a load that runs
  // out keeps what it took, so that the host then fails elsewhere. At a
  // crash it loaded with a largest free block of 392 MiB and ran out with
  // 305 MiB (a host with an instance up). Below this the load is not tried.
  const SIZE_T kAddressSpaceForSymbols = 352 * 1024 * 1024;

  SIZE_T SLargestFreeBlock()
  {
    SYSTEM_INFO System;
    ::GetSystemInfo(&System);
    SIZE_T Largest = 0;
    MEMORY_BASIC_INFORMATION Info;
    uintptr_t At = (uintptr_t)System.lpMinimumApplicationAddress;
    while (At < (uintptr_t)System.lpMaximumApplicationAddress &&
           ::VirtualQuery(reinterpret_cast<void*>(At), &Info, sizeof(Info)) == sizeof(Info) &&
           Info.RegionSize > 0)
    {
      if (Info.State == MEM_FREE && Info.RegionSize > Largest)
      {
        Largest = Info.RegionSize;
      }
      At = (uintptr_t)Info.BaseAddress + Info.RegionSize;
    }
    return Largest;
  }

  void SInitSymbolHandler()
  {
    sSymbolHandlerInitialized = true;
    shImageHelp = gLoadSystemLibrary(L"ImageHlp.dll");
    if (shImageHelp != nullptr)
    {
      spSymGetLineFromAddr64 = reinterpret_cast<TSymGetLineFromAddr64>(
        reinterpret_cast<void*>(::GetProcAddress(shImageHelp, "SymGetLineFromAddr64")));
    }

    // Wine's handler starts by reading every Unix module of a live process
    // (some 60, for a report that names none of them): that took over
    // 300 MiB of a 32-bit host's free block, which the debug data then
    // lacked, and up to a second. It is told not to, as Wine's own
    // debugger does, for the start only; Windows knows no such variable.
    char HostValue[16] = {};
    const bool HostSetIt =
      ::GetEnvironmentVariableA(kNotLive, HostValue, sizeof(HostValue)) > 0;
    if (!HostSetIt)
    {
      ::SetEnvironmentVariableA(kNotLive, "1");
    }
    SGuardedLookup([] {
      const HANDLE Process = ::GetCurrentProcess();
      // When the host has a session already, ours joins it.
      sSymbolHandlerOwned = ::SymInitialize(Process, nullptr, FALSE) != FALSE;
      if (sSymbolHandlerOwned)
      {
        ::SymSetOptions(kSymbolOptions | (sPublicSymbolsOnly ? SYMOPT_PUBLICS_ONLY : 0));
      }
    });
    if (!HostSetIt)
    {
      ::SetEnvironmentVariableA(kNotLive, nullptr);
    }
  }

  // The module this code is in, also before Init ran.
  HMODULE SOwnModule()
  {
    if (shOwnModule == nullptr)
    {
      ::GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS |
        GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
        reinterpret_cast<LPCWSTR>(&SOwnModule), &shOwnModule);
    }
    return shOwnModule;
  }

  // Where our own module lies.
  bool SIsInOwnModuleRange(DWORD64 Address)
  {
    if (SOwnModule() == nullptr)
    {
      return false;
    }
    const auto* pBase = reinterpret_cast<const unsigned char*>(shOwnModule);
    const auto* pDos = reinterpret_cast<const IMAGE_DOS_HEADER*>(pBase);
    const auto* pNt = reinterpret_cast<const IMAGE_NT_HEADERS*>(pBase + pDos->e_lfanew);
    return Address >= (uintptr_t)pBase &&
      Address < (uintptr_t)pBase + pNt->OptionalHeader.SizeOfImage;
  }

  // The crash report looks up our own module's frames only: the debug
  // data of a host or of another plug-in may be far larger than ours, and
  // loading it while the host waits for the report is not bounded.
  bool sOwnModuleSymbolsLoaded = false;
  // Set while too little address space was left for the load.
  bool sOwnModuleSymbolsSkipped = false;

  void SLoadOwnModuleSymbols()
  {
    sOwnModuleSymbolsSkipped = SLargestFreeBlock() < kAddressSpaceForSymbols;
    if (sOwnModuleSymbolsSkipped)
    {
      return;
    }
    sOwnModuleSymbolsLoaded = true;
    char Path[1024] = {};
    if (SOwnModule() == nullptr ||
        ::GetModuleFileNameA(shOwnModule, Path, sizeof(Path) - 1) == 0)
    {
      return;
    }
    const auto* pBase = reinterpret_cast<const unsigned char*>(shOwnModule);
    const auto* pDos = reinterpret_cast<const IMAGE_DOS_HEADER*>(pBase);
    const auto* pNt = reinterpret_cast<const IMAGE_NT_HEADERS*>(pBase + pDos->e_lfanew);
    if (!SGuardedLookup([&] {
          ::SymLoadModule64(::GetCurrentProcess(), nullptr, Path, nullptr,
            (DWORD64)(uintptr_t)pBase, pNt->OptionalHeader.SizeOfImage);
        }))
    {
      // A load that ran out still holds what it took: what the session
      // gives back the host has again (its next thread's stack, say).
      if (sSymbolHandlerOwned)
      {
        SGuardedLookup([] { ::SymCleanup(::GetCurrentProcess()); }, false);
        sSymbolHandlerOwned = false;
      }
      else
      {
        SGuardedLookup([&] {
          ::SymUnloadModule64(::GetCurrentProcess(), (DWORD64)(uintptr_t)pBase);
        }, false);
      }
    }
  }

  bool SModuleListToolhelp(std::vector<TModuleRecord>& Records, DWORD ProcessId)
  {
    typedef HANDLE (WINAPI* TCreateSnapshot)(DWORD, DWORD);
    typedef BOOL (WINAPI* TModuleWalk)(HANDLE, LPMODULEENTRY32);

    HMODULE Library = ::GetModuleHandleW(L"kernel32.dll");
    bool Loaded = false;
    if (Library == nullptr)
    {
      Library = gLoadSystemLibrary(L"tlhelp32.dll");
      Loaded = Library != nullptr;
    }
    if (Library == nullptr)
    {
      return false;
    }

    const auto pCreateSnapshot = reinterpret_cast<TCreateSnapshot>(
      reinterpret_cast<void*>(::GetProcAddress(Library, "CreateToolhelp32Snapshot")));
    const auto pFirst = reinterpret_cast<TModuleWalk>(
      reinterpret_cast<void*>(::GetProcAddress(Library, "Module32First")));
    const auto pNext = reinterpret_cast<TModuleWalk>(
      reinterpret_cast<void*>(::GetProcAddress(Library, "Module32Next")));

    size_t Found = 0;
    if (pCreateSnapshot && pFirst && pNext)
    {
      const HANDLE Snapshot = pCreateSnapshot(TH32CS_SNAPMODULE, ProcessId);
      if (Snapshot != INVALID_HANDLE_VALUE)
      {
        MODULEENTRY32 Entry;
        Entry.dwSize = sizeof(Entry);
        for (BOOL More = pFirst(Snapshot, &Entry); More; More = pNext(Snapshot, &Entry))
        {
          TModuleRecord Record;
          Record.mImagePath = Entry.szExePath;
          Record.mModuleName = Entry.szModule;
          Record.mBaseAddress = (DWORD)(uintptr_t)Entry.modBaseAddr;
          Record.mSize = Entry.modBaseSize;
          Records.push_back(Record);
          ++Found;
        }
        ::CloseHandle(Snapshot);
      }
    }

    if (Loaded)
    {
      ::FreeLibrary(Library);
    }
    return Found > 0;
  }

  bool SModuleListPsapi(std::vector<TModuleRecord>& Records, DWORD /*ProcessId*/,
    HANDLE Process)
  {
    typedef BOOL (WINAPI* TEnumModules)(HANDLE, HMODULE*, DWORD, LPDWORD);
    typedef DWORD (WINAPI* TModuleText)(HANDLE, HMODULE, LPSTR, DWORD);
    typedef BOOL (WINAPI* TModuleInfo)(HANDLE, HMODULE, void*, DWORD);

    struct TModuleInformation
    {
      LPVOID lpBaseOfDll;
      DWORD SizeOfImage;
      LPVOID EntryPoint;
    };

    HMODULE Library = gLoadSystemLibrary(L"psapi.dll");
    if (Library == nullptr)
    {
      return false;
    }

    const auto pEnum = reinterpret_cast<TEnumModules>(
      reinterpret_cast<void*>(::GetProcAddress(Library, "EnumProcessModules")));
    const auto pFileName = reinterpret_cast<TModuleText>(
      reinterpret_cast<void*>(::GetProcAddress(Library, "GetModuleFileNameExA")));
    const auto pBaseName = reinterpret_cast<TModuleText>(
      reinterpret_cast<void*>(::GetProcAddress(Library, "GetModuleBaseNameA")));
    const auto pInfo = reinterpret_cast<TModuleInfo>(
      reinterpret_cast<void*>(::GetProcAddress(Library, "GetModuleInformation")));
    if (!pEnum || !pFileName || !pBaseName || !pInfo)
    {
      ::FreeLibrary(Library);
      return false;
    }

    std::vector<HMODULE> Modules(kMaxModuleHandles);
    std::vector<char> Path(kModuleTextSize);
    std::vector<char> Name(kModuleTextSize);
    DWORD Needed = 0;
    size_t Found = 0;

    if (!pEnum(Process, Modules.data(), (DWORD)(Modules.size() * sizeof(HMODULE)), &Needed))
    {
      char Text[64];
      std::snprintf(Text, sizeof(Text), "EPM failed, GetLastError() = %lu", ::GetLastError());
      SLog(Text);
    }
    else if (Needed > Modules.size() * sizeof(HMODULE))
    {
      char Text[64];
      std::snprintf(Text, sizeof(Text), "More than %lu module handles. Huh?",
        (unsigned long)kMaxModuleHandles);
      SLog(Text);
    }
    else
    {
      for (DWORD i = 0; i < Needed / sizeof(HMODULE); ++i)
      {
        TModuleInformation Info;
        std::memset(&Info, 0, sizeof(Info));
        pInfo(Process, Modules[i], &Info, sizeof(Info));
        Path[0] = Name[0] = 0;
        pFileName(Process, Modules[i], Path.data(), (DWORD)Path.size());
        pBaseName(Process, Modules[i], Name.data(), (DWORD)Name.size());

        TModuleRecord Record;
        Record.mImagePath = Path.data();
        Record.mModuleName = Name.data();
        Record.mBaseAddress = (DWORD)(uintptr_t)Info.lpBaseOfDll;
        Record.mSize = Info.SizeOfImage;
        Records.push_back(Record);
        ++Found;
      }
    }

    ::FreeLibrary(Library);
    return Found > 0;
  }

  void SLoadModuleSymbols(HANDLE Process, DWORD ProcessId)
  {
    std::vector<TModuleRecord> Records;
    if (!SModuleListToolhelp(Records, ProcessId))
    {
      SModuleListPsapi(Records, ProcessId, Process);
    }

    for (const TModuleRecord& Record : Records)
    {
      SGuardedLookup([&] {
        ::SymLoadModule64(Process, nullptr, Record.mImagePath.c_str(),
          Record.mModuleName.c_str(), Record.mBaseAddress, Record.mSize);
      });
    }
  }

  bool SIsHardwareFault(DWORD Code)
  {
    switch (Code)
    {
    case EXCEPTION_ACCESS_VIOLATION:
    case EXCEPTION_ARRAY_BOUNDS_EXCEEDED:
    case EXCEPTION_DATATYPE_MISALIGNMENT:
    case EXCEPTION_FLT_DENORMAL_OPERAND:
    case EXCEPTION_FLT_DIVIDE_BY_ZERO:
    case EXCEPTION_FLT_INEXACT_RESULT:
    case EXCEPTION_FLT_INVALID_OPERATION:
    case EXCEPTION_FLT_OVERFLOW:
    case EXCEPTION_FLT_STACK_CHECK:
    case EXCEPTION_FLT_UNDERFLOW:
    case EXCEPTION_ILLEGAL_INSTRUCTION:
    case EXCEPTION_IN_PAGE_ERROR:
    case EXCEPTION_INT_DIVIDE_BY_ZERO:
    case EXCEPTION_INT_OVERFLOW:
    case EXCEPTION_PRIV_INSTRUCTION:
      return true;
    default:
      return false;
    }
  }

  bool SIsInOwnModule(const void* pAddress)
  {
    HMODULE Module = nullptr;
    return shOwnModule != nullptr &&
      ::GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS |
        GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT, (LPCWSTR)pAddress, &Module) &&
      Module == shOwnModule;
  }

  LONG CALLBACK SVectoredHandler(EXCEPTION_POINTERS* pExceptionInfo)
  {
    // A fault inside the symbol handler while a report is written, in
    // whichever module: back to the lookup's guard.
    if (sLookupThread != 0 && sLookupThread == ::GetCurrentThreadId() &&
        pExceptionInfo != nullptr && pExceptionInfo->ExceptionRecord != nullptr &&
        (SIsHardwareFault(pExceptionInfo->ExceptionRecord->ExceptionCode) ||
         pExceptionInfo->ExceptionRecord->ExceptionCode == EXCEPTION_STACK_OVERFLOW))
    {
      ::longjmp(sLookupJump, 1);
    }

    bool Guarded = false;
    try
    {
      Guarded = pExceptionInfo != nullptr && pExceptionInfo->ExceptionRecord != nullptr &&
        SIsHardwareFault(pExceptionInfo->ExceptionRecord->ExceptionCode) &&
        SIsInOwnModule(pExceptionInfo->ExceptionRecord->ExceptionAddress) &&
        TStructuredExceptionHandler::SRunningInExceptionHandler();
    }
    catch (...)
    {
      Guarded = false;
    }

    if (!Guarded)
    {
      return EXCEPTION_CONTINUE_SEARCH;
    }

    if (gStructuredExceptionFilter(pExceptionInfo) != EXCEPTION_EXECUTE_HANDLER)
    {
      return EXCEPTION_CONTINUE_SEARCH;
    }
    // The report of the faulting stack is written: the region's recovery
    // does not walk its own stack again.
    TStructuredExceptionHandler::SNoteCrashReportWritten();
    TStructuredExceptionHandler::SInvokeExceptionHander();
  }
}

// -------------------------------------------------------------------------------------------------

LONG gStructuredExceptionFilter(EXCEPTION_POINTERS* pExceptionInfo)
{
  // A fault while reporting one is not reported again.
  if (::InterlockedExchange(&sReporting, 1) == 0)
  {
    try
    {
      TStackWalk::SLogException(pExceptionInfo);
    }
    catch (...)
    {
    }
    ::InterlockedExchange(&sReporting, 0);
  }
  return EXCEPTION_EXECUTE_HANDLER;
}

void gSetCrashReportPublicSymbolsOnly(bool PublicsOnly)
{
  sPublicSymbolsOnly = PublicsOnly;
}

void TStackWalk::Init()
{
  if (spVectoredHandler == nullptr)
  {
    ::GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS |
      GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
      reinterpret_cast<LPCWSTR>(&SVectoredHandler), &shOwnModule);
    spVectoredHandler = ::AddVectoredExceptionHandler(1, SVectoredHandler);
  }
  // The symbol handler and the debug data wait for the first crash: every
  // host that scans or loads the plug-in would pay for them (under Wine
  // most of a second and over 100 MiB for as long as the core is up) for a
  // report that most processes never write.

  // The log is made and opened now, not by a guarded region that a fault
  // could cut off halfway (in the first use of a static, say) while the
  // report needs it.
  try
  {
    if (TLog* pLog = TLog::SLog())
    {
      pLog->Open();
    }
  }
  catch (...)
  {
  }
}

void TStackWalk::Exit()
{
  // What a report started goes with the core: after the last instance
  // nothing of it stays in the host.
  if (::InterlockedExchange(&sReporting, 1) == 0)
  {
    if (sSymbolHandlerInitialized && sSymbolHandlerOwned && !sSymbolHandlerFailed)
    {
      SGuardedLookup([] { ::SymCleanup(::GetCurrentProcess()); });
    }
    else if (sOwnModuleSymbolsLoaded && !sSymbolHandlerFailed && shOwnModule != nullptr)
    {
      // A host's session keeps only what it loaded itself.
      SGuardedLookup([] {
        ::SymUnloadModule64(::GetCurrentProcess(), (DWORD64)(uintptr_t)shOwnModule);
      });
    }
    spSymGetLineFromAddr64 = nullptr;
    if (shImageHelp != nullptr)
    {
      ::FreeLibrary(shImageHelp);
      shImageHelp = nullptr;
    }
    sSymbolHandlerOwned = false;
    sSymbolHandlerInitialized = false;
    sOwnModuleSymbolsLoaded = false;
    sOwnModuleSymbolsSkipped = false;
    sModuleSymbolsLoaded = false;
    ::InterlockedExchange(&sReporting, 0);
  }
  if (spVectoredHandler != nullptr)
  {
    ::RemoveVectoredExceptionHandler(spVectoredHandler);
    spVectoredHandler = nullptr;
  }
}

void TStackWalk::SLogException(EXCEPTION_POINTERS* pExceptionInfo)
{
  if (!sSymbolHandlerInitialized)
  {
    SInitSymbolHandler();
  }

  HANDLE Thread = nullptr;
  ::DuplicateHandle(::GetCurrentProcess(), ::GetCurrentThread(), ::GetCurrentProcess(),
    &Thread, 0, FALSE, DUPLICATE_SAME_ACCESS);

  char Text[64];
  std::snprintf(Text, sizeof(Text), "Handling Exception! Code : %lX",
    (unsigned long)pExceptionInfo->ExceptionRecord->ExceptionCode);
  SLog(Text);

  try
  {
    TList<uint64_t> Addresses;
    SWalkThreadStack(Thread, *pExceptionInfo->ContextRecord, Addresses, -1, 0);

    TList<std::string> Lines;
    SRenderFrames(Addresses, Lines, true);
    if (sSymbolHandlerFailed)
    {
      SLog("The symbol lookup failed: frames name their module and offset");
    }
    else if (sOwnModuleSymbolsSkipped)
    {
      SLog("Too little address space for the debug data: frames name their module and offset");
    }
    for (int i = 0; i < Lines.Size(); ++i)
    {
      SLog(Lines[i].c_str());
    }
  }
  catch (...)
  {
  }

  if (Thread != nullptr)
  {
    ::CloseHandle(Thread);
  }
}

void TStackWalk::SWalkThreadStack(HANDLE Thread, const CONTEXT& Context,
  TList<uint64_t>& Addresses, int MaxFrames, int SkipFrames)
{
  if (!sSymbolHandlerInitialized)
  {
    SInitSymbolHandler();
  }
  // The walk through our frames needs our module's unwind data.
  if (!sOwnModuleSymbolsLoaded)
  {
    SLoadOwnModuleSymbols();
  }

  STACKFRAME64 Frame;
  std::memset(&Frame, 0, sizeof(Frame));
  Frame.AddrPC.Offset = Context.Eip;
  Frame.AddrPC.Mode = AddrModeFlat;
  Frame.AddrFrame.Offset = Context.Ebp;
  Frame.AddrFrame.Mode = AddrModeFlat;
  Frame.AddrStack.Offset = Context.Esp;
  Frame.AddrStack.Mode = AddrModeFlat;

  const HANDLE Process = ::GetCurrentProcess();
  for (int i = 0; ; ++i)
  {
    // Tried even after a failed lookup: a walk needs no debug data.
    volatile bool Walked = false;
    if (!SGuardedLookup([&] {
          Walked = ::StackWalk64(kMachineX86, Process, Thread, &Frame, nullptr, nullptr,
            SymFunctionTableAccess64, SymGetModuleBase64, nullptr) != FALSE;
        }, false) || !Walked || Frame.AddrPC.Offset == 0)
    {
      // Without any walked frame, at least the faulting instruction.
      if (i == 0 && SkipFrames == 0 && Context.Eip != 0)
      {
        Addresses.Append((uint64_t)Context.Eip);
      }
      break;
    }

    if (i >= SkipFrames)
    {
      Addresses.Append((uint64_t)(uint32_t)Frame.AddrPC.Offset);
    }
    if (MaxFrames >= 1 && i >= MaxFrames)
    {
      break;
    }
  }
}

const char* TStackWalk::SShortSourcePath(const char* pFileName)
{
  int Separators = 0;
  for (const char* p = pFileName + std::strlen(pFileName); p > pFileName; --p)
  {
    if (p[-1] == '\\' && ++Separators == 3)
    {
      return p;
    }
  }
  return pFileName;
}

std::string TStackWalk::SFormatFrame(uint64_t Address, const char* pSymbol, uint32_t Offset,
  const char* pFileName, unsigned Line)
{
  std::vector<char> Text(4096);
  void* pAddress = reinterpret_cast<void*>((uintptr_t)Address);
  if (pFileName != nullptr)
  {
    std::snprintf(Text.data(), Text.size(), "%p: %s +%05X (%s, line %u)", pAddress, pSymbol,
      Offset, SShortSourcePath(pFileName), Line);
  }
  else
  {
    std::snprintf(Text.data(), Text.size(), "%p: %s +%05X", pAddress, pSymbol, Offset);
  }
  return std::string(Text.data());
}

void TStackWalk::GetStack(TList<uint64_t>& Addresses, int MaxFrames, int SkipFrames)
{
  CONTEXT Context;
  std::memset(&Context, 0, sizeof(Context));
  Context.ContextFlags = CONTEXT_CONTROL;
  ::RtlCaptureContext(&Context);

  // The walk wants a real handle, not the pseudo one.
  HANDLE Thread = nullptr;
  if (!::DuplicateHandle(::GetCurrentProcess(), ::GetCurrentThread(), ::GetCurrentProcess(),
        &Thread, 0, FALSE, DUPLICATE_SAME_ACCESS))
  {
    return;
  }
  try
  {
    SWalkThreadStack(Thread, Context, Addresses, MaxFrames, SkipFrames);
  }
  catch (...)
  {
    ::CloseHandle(Thread);
    throw;
  }
  ::CloseHandle(Thread);
}

void TStackWalk::DumpStack(const TList<uint64_t>& Addresses, TList<std::string>& Lines)
{
  SRenderFrames(Addresses, Lines, false);
}

void TStackWalk::SRenderFrames(const TList<uint64_t>& Addresses, TList<std::string>& Lines,
  bool OwnModuleOnly)
{
  const HANDLE Process = ::GetCurrentProcess();
  if (!sSymbolHandlerInitialized)
  {
    SInitSymbolHandler();
  }
  if (!sOwnModuleSymbolsLoaded)
  {
    SLoadOwnModuleSymbols();
  }
  if (!OwnModuleOnly && !sModuleSymbolsLoaded)
  {
    sModuleSymbolsLoaded = true;
    SGuardedLookup([Process] {
      char HostPath[1024] = {};
      ::GetModuleFileNameA(nullptr, HostPath, sizeof(HostPath) - 1);
      ::SymLoadModule64(Process, nullptr, HostPath, nullptr, 0, 0);
    });
    SLoadModuleSymbols(Process, ::GetCurrentProcessId());
  }

  Lines.Empty();

  std::vector<unsigned char> SymbolMemory(sizeof(IMAGEHLP_SYMBOL64) + kMaxSymbolNameLength);
  for (int i = 0; i < Addresses.Size(); ++i)
  {
    const DWORD64 Address = Addresses[i];

    std::memset(SymbolMemory.data(), 0, SymbolMemory.size());
    IMAGEHLP_SYMBOL64* pSymbol = reinterpret_cast<IMAGEHLP_SYMBOL64*>(SymbolMemory.data());
    pSymbol->SizeOfStruct = sizeof(IMAGEHLP_SYMBOL64);
    pSymbol->MaxNameLength = kMaxSymbolNameLength;

    DWORD64 Displacement = 0;
    const char* pName = "???";
    char ModuleName[MAX_PATH + 1] = {};
    volatile bool HasSymbol = false;
    if (!OwnModuleOnly || SIsInOwnModuleRange(Address))
    {
      SGuardedLookup([&] {
        HasSymbol = ::SymGetSymFromAddr64(Process, Address, &Displacement, pSymbol) != FALSE;
      });
    }
    DWORD ModuleOffset = 0;
    if (HasSymbol)
    {
      pName = pSymbol->Name;
    }
    else if (SModuleOfAddress(Address, ModuleName, sizeof(ModuleName), ModuleOffset))
    {
      pName = ModuleName;
      Displacement = ModuleOffset;
    }
    else
    {
      Displacement = 0;
    }

    IMAGEHLP_LINE64 Line;
    std::memset(&Line, 0, sizeof(Line));
    Line.SizeOfStruct = sizeof(Line);
    DWORD LineDisplacement = 0;
    volatile bool HasLine = false;
    if (HasSymbol && spSymGetLineFromAddr64 != nullptr)
    {
      SGuardedLookup([&] {
        HasLine = spSymGetLineFromAddr64(Process, Address, &LineDisplacement, &Line) &&
          Line.FileName != nullptr;
      });
    }

    Lines.Append(SFormatFrame(Address, pName, (uint32_t)Displacement,
      HasLine ? Line.FileName : nullptr, HasLine ? (unsigned)Line.LineNumber : 0));
  }
}
