#include "Framework/CoreTypes/Source/Exception.h"

#include "Framework/CoreTypes/Source/Log.h"
#include "Framework/CoreTypes/Source/StringTranslation.h"

#include <cstdlib>
#include <cstring>
#include <execinfo.h>

// =============================================================================
// Log hook
// =============================================================================

namespace
{
  // The one place where exceptions and crash reports reach the log. May
  // throw; callers drop every failure.
  void gAddExceptionLogLine(const char* pCategory, const TString& Line)
  {
    if (TLog* pLog = TLog::SLog())
    {
      pLog->AddLineNoVarArgs(pCategory, Line);
    }
  }

  void gAddExceptionLogLine(const char* pCategory, const char* pLine)
  {
    if (TLog* pLog = TLog::SLog())
    {
      pLog->AddLineNoVarArgs(pCategory, pLine);
    }
  }
}

// =============================================================================
// TReadableException
// =============================================================================

TReadableException::TReadableException(const TString& Message)
  : mMessage(Message)
{
  WriteIntoLog();
}

TReadableException::TReadableException(const TReadableException& Other)
  : std::exception(Other), mMessage(Other.mMessage)
{
}

TReadableException::~TReadableException()
{
}

TReadableException& TReadableException::operator=(const TReadableException& Other)
{
  std::exception::operator=(Other);
  mMessage = Other.mMessage;
  return *this;
}

const TString& TReadableException::Message() const
{
  return mMessage;
}

const char* TReadableException::what() const noexcept
{
  try
  {
    return mMessage.CString(TString::kPlatformEncoding);
  }
  catch (...)
  {
    return "";
  }
}

void TReadableException::WriteIntoLog() const
{
  try
  {
    gAddExceptionLogLine("Exception", mMessage);
  }
  catch (...)
  {
    // Creating an exception must never raise another one.
  }
}

// =============================================================================
// TOutOfMemoryException
// =============================================================================

TString TOutOfMemoryException::sErrorMessage;

void TOutOfMemoryException::SInit()
{
  sErrorMessage = TStringTranslation::Translate(TString(
    "Out of Memory! Please try to free up some memory and try again.\n"
    "If you think that you've got enough memory installed, make sure that your "
    "current users' or user groups' memory quota settings are correct. Please "
    "also check the amount of allowed locked memory."));
}

void TOutOfMemoryException::SExit()
{
  sErrorMessage.Empty();
}

TOutOfMemoryException::TOutOfMemoryException()
  : TReadableException(sErrorMessage)
{
}

// =============================================================================
// TStructuredExceptionHandler
// =============================================================================

TThreadLocalValue<TStructuredExceptionHandler>* TStructuredExceptionHandler::spJumpHandler = nullptr;

TStructuredExceptionHandler::TStructuredExceptionHandler()
{
  mJumpBuffers.PreallocateSpace(8);
}

TStructuredExceptionHandler::~TStructuredExceptionHandler()
{
}

TStructuredExceptionHandler* TStructuredExceptionHandler::SCreateNewObject()
{
  return new TStructuredExceptionHandler();
}

void TStructuredExceptionHandler::SDeleteObject(TStructuredExceptionHandler* pHandler)
{
  delete pHandler;
}

void TStructuredExceptionHandler::SInit()
{
  if (spJumpHandler == nullptr)
  {
    spJumpHandler = new TThreadLocalValue<TStructuredExceptionHandler>(
      SCreateNewObject, SDeleteObject);
  }
}

void TStructuredExceptionHandler::SExit()
{
  if (spJumpHandler)
  {
    delete spJumpHandler;
    spJumpHandler = nullptr;
  }
}

TStructuredExceptionHandler* TStructuredExceptionHandler::SCurrentHandler()
{
  return spJumpHandler->Object();
}

TStructuredExceptionHandler::TSigJmpBuffer& TStructuredExceptionHandler::SPushJumpBuffer()
{
  TStructuredExceptionHandler* pHandler = SCurrentHandler();

  TSigJmpBuffer Buffer;
  ::memset(&Buffer, 0, sizeof(Buffer));
  pHandler->mJumpBuffers.Append(Buffer);

  return pHandler->mJumpBuffers.Last();
}

void TStructuredExceptionHandler::SPopJumpBuffer()
{
  TStructuredExceptionHandler* pHandler = SCurrentHandler();
  pHandler->mJumpBuffers.DeleteLast();
}

bool TStructuredExceptionHandler::SHandleException()
{
  try
  {
    TList<uint64_t> Addresses;
    TStackWalk::GetStack(Addresses, -1, 2);

    TList<std::string> Lines;
    TStackWalk::DumpStack(Addresses, Lines);

    for (int i = 0; i < Lines.Size(); ++i)
    {
      gAddExceptionLogLine("CrashLog", Lines[i].c_str());
    }
  }
  catch (...)
  {
    // We are recovering from a crash: a report that cannot be written is lost.
  }

  return true;
}

bool TStructuredExceptionHandler::SRunningInExceptionHandler()
{
  if (spJumpHandler == nullptr)
  {
    return false;
  }
  return !SCurrentHandler()->mJumpBuffers.IsEmpty();
}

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
