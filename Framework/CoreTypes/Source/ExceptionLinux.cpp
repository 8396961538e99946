// The crash guard's jump and the call stack on Linux.

#include "Framework/CoreTypes/Source/Exception.h"

#include <cstdint>
#include <cstdlib>

#include <execinfo.h>
#include <setjmp.h>

static_assert(sizeof(sigjmp_buf) <= TStructuredExceptionHandler::TJumpContext::kSize,
  "the jump context must fit into its buffer");
static_assert(alignof(sigjmp_buf) <= TStructuredExceptionHandler::TJumpContext::kAlignment,
  "unexpected alignment of the jump context");

// =============================================================================
// TStructuredExceptionHandler
// =============================================================================

void TStructuredExceptionHandler::SInvokeExceptionHander()
{
  ::siglongjmp(SCurrentHandler()->mJumpBuffers.Last().mBuffer, 1);
}

// =============================================================================
// TStackWalk
// =============================================================================

namespace
{
  enum { kMaxCapturedFrames = 100 };
}

void TStackWalk::Init()
{
}

void TStackWalk::Exit()
{
}

void TStackWalk::GetStack(TList<uint64_t>& Addresses, int MaxFrames, int SkipFrames)
{
  void* Frames[kMaxCapturedFrames];
  const int Captured = ::backtrace(Frames, kMaxCapturedFrames);

  const int End = (MaxFrames == -1) ? Captured : (MaxFrames < Captured ? MaxFrames : Captured);

  for (int i = (SkipFrames > 0 ? SkipFrames : 0); i < End; ++i)
  {
    Addresses.Append(static_cast<uint64_t>(reinterpret_cast<uintptr_t>(Frames[i])));
  }
}

void TStackWalk::DumpStack(const TList<uint64_t>& Addresses, TList<std::string>& Lines)
{
  const int Count = Addresses.Size();
  if (Count == 0)
  {
    return;
  }

  TArray<void*> Frames(Count);
  for (int i = 0; i < Count; ++i)
  {
    Frames[i] = reinterpret_cast<void*>(static_cast<uintptr_t>(Addresses[i]));
  }

  char** ppSymbols = ::backtrace_symbols(Frames.FirstRead(), Count);
  if (ppSymbols == nullptr)
  {
    return;
  }

  try
  {
    for (int i = 0; i < Count; ++i)
    {
      Lines.Append(std::string(ppSymbols[i]));
    }
  }
  catch (...)
  {
    ::free(ppSymbols);
    throw;
  }

  ::free(ppSymbols);
}
