#include "Framework/CoreTypes/Source/Exception.h"

#include "Framework/CoreTypes/Source/Log.h"
#include "Framework/CoreTypes/Source/StringTranslation.h"

#include <cstring>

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
  pHandler->mCrashReportWritten = false;

  return pHandler->mJumpBuffers.Last();
}

void TStructuredExceptionHandler::SPopJumpBuffer()
{
  TStructuredExceptionHandler* pHandler = SCurrentHandler();
  pHandler->mJumpBuffers.DeleteLast();
}

void TStructuredExceptionHandler::SNoteCrashReportWritten()
{
  if (spJumpHandler != nullptr)
  {
    SCurrentHandler()->mCrashReportWritten = true;
  }
}

bool TStructuredExceptionHandler::SHandleException()
{
  try
  {
    // The report of the fault's own stack beats a walk of the recovery
    // point's.
    if (spJumpHandler != nullptr)
    {
      TStructuredExceptionHandler* pHandler = SCurrentHandler();
      if (pHandler->mCrashReportWritten)
      {
        pHandler->mCrashReportWritten = false;
        return true;
      }
    }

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
