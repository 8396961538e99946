#pragma once

// The Windows side of the crash guard and the crash log.

#include "Framework/CoreTypes/Source/Exception.h"

#include <string>

#include <windows.h>

namespace TStackWalk
{
  // The crash report of a fault under "CrashLog": its code, then a line per
  // frame of the faulting thread.
  void SLogException(EXCEPTION_POINTERS* pExceptionInfo);

  // Walks the stack of Thread from Context; frame i (from 0) is recorded
  // from SkipFrames on; MaxFrames >= 1 stops after frame MaxFrames.
  void SWalkThreadStack(HANDLE Thread, const CONTEXT& Context, TList<uint64_t>& Addresses,
    int MaxFrames, int SkipFrames);

  // One line per address, as DumpStack; OwnModuleOnly looks up the symbols
  // of our own module's frames only (the others name module and offset).
  void SRenderFrames(const TList<uint64_t>& Addresses, TList<std::string>& Lines,
    bool OwnModuleOnly);

  // "addr: symbol +OFFSET (file, line N)", or without the part in parentheses
  // when FileName is null.
  std::string SFormatFrame(uint64_t Address, const char* pSymbol, uint32_t Offset,
    const char* pFileName, unsigned Line);

  // The last three components of a source path (all of a shorter one).
  const char* SShortSourcePath(const char* pFileName);
}

// For tests in programs whose own debug data the system's symbol handler
// cannot load (Wine's gives up on a program that links the whole plug-in):
// the report names functions from the symbol tables only, without source
// lines. Set before the process's first report.
void gSetCrashReportPublicSymbolsOnly(bool PublicsOnly);

// The filter of a guarded region: writes the report, then asks the guard's
// handler to run.
LONG gStructuredExceptionFilter(EXCEPTION_POINTERS* pExceptionInfo);
