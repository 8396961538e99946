#include "Framework/CoreTypes/Source/Log.h"

#include "Framework/CoreTypes/Source/Array.h"
#include "Framework/CoreTypes/Source/Date.h"
#include "Framework/CoreTypes/Source/Directory.h"
#include "Framework/CoreTypes/Source/Exception.h"
#include "Framework/CoreTypes/Source/FolderLocations.h"
#include "Framework/CoreTypes/Source/ProductDescription.h"
#include "Framework/CoreTypes/Source/StringTranslation.h"
#include "Framework/CoreTypes/Source/System.h"
#include "Framework/CoreTypes/Source/Trace.h"

#include <cstdarg>
#include <cstdio>
#include <exception>
#include <string>

namespace
{
  // The logs the calling thread is writing into right now. Per thread and
  // per log, so that only true re-entrancy drops a line: threads without a
  // thread id, or the audio threads of two plug-in instances, never block
  // each other's lines.
  enum { kMaxNestedLogs = 4 };
  thread_local const TLog* tlsBusyLogs[kMaxNestedLogs];
  thread_local int tlsNumberOfBusyLogs = 0;

  class TBusyLogScope
  {
  public:
    explicit TBusyLogScope(const TLog* pLog)
    {
      tlsBusyLogs[tlsNumberOfBusyLogs++] = pLog;
    }

    ~TBusyLogScope()
    {
      --tlsNumberOfBusyLogs;
    }

    TBusyLogScope(const TBusyLogScope&) = delete;
    TBusyLogScope& operator=(const TBusyLogScope&) = delete;
  };

  // Guards the creation of the global log.
  TCriticalSection& SGlobalLogLock()
  {
    static TCriticalSection sLock;
    return sLock;
  }

  // The logs whose lock the calling thread holds, innermost last, and how
  // often it holds the global lock: what a crash guard's recovery gives
  // back.
  enum { kMaxLockedLogs = 16 };
  thread_local TLog* tlsLockedLogs[kMaxLockedLogs];
  thread_local int tlsNumberOfLockedLogs = 0;
  thread_local int tlsGlobalLogLockDepth = 0;

  class TGlobalLockScope
  {
  public:
    explicit TGlobalLockScope(bool Wait = true)
    {
      if (Wait)
      {
        SGlobalLogLock().Acquire();
        mLocked = true;
      }
      else
      {
        mLocked = SGlobalLogLock().TryAcquire();
      }
      if (mLocked)
      {
        ++tlsGlobalLogLockDepth;
      }
    }

    ~TGlobalLockScope()
    {
      if (mLocked)
      {
        --tlsGlobalLogLockDepth;
        SGlobalLogLock().Release();
      }
    }

    bool Locked() const { return mLocked; }

    TGlobalLockScope(const TGlobalLockScope&) = delete;
    TGlobalLockScope& operator=(const TGlobalLockScope&) = delete;

  private:
    bool mLocked;
  };

  // Making the global log asks for the log folder, which may log itself
  // (the migration of older folders); a bounded depth keeps a folder lookup
  // that keeps on logging from recursing forever.
  thread_local int tlsGlobalLogCreationDepth = 0;

  const char* const kShortWriteMessage =
    "File I/O error: Please make sure that there is enough space available on the device!";

  void SWriteText(TFile& File, const TString& Text)
  {
    TArray<char> Bytes;
    Text.CreateCStringArray(Bytes, TString::kPlatformEncoding);

    const size_t BytesToWrite = (size_t)Bytes.Size();
    size_t BytesWritten = BytesToWrite;
    if (BytesToWrite > 0)
    {
      File.WriteBytes(Bytes.FirstRead(), &BytesWritten);
    }

    if (BytesWritten < BytesToWrite)
    {
      throw TReadableException(TStringTranslation::Translate(TString(kShortWriteMessage)));
    }
  }

  TString SVersionLine()
  {
    char Numbers[64];
    std::snprintf(Numbers, sizeof(Numbers), "V%d.%d.%d",
      TProductDescription::MajorVersion(), TProductDescription::MinorVersion(),
      TProductDescription::RevisionVersion());

    // The build date, fixed when this file is compiled ("Nov  1 2022").
    return TString("Version : ") + TProductDescription::ProductName() + TString(" ") +
      TString(Numbers) + TProductDescription::AlphaOrBetaVersionString() +
      TString(" (") + TString(__DATE__) + TString(")");
  }
}

std::atomic<TLog*> TLog::spGlobalLog(nullptr);

// =============================================================================
// The global log
// =============================================================================

TLog* TLog::SLog()
{
  if (TLog* pLog = spGlobalLog.load())
  {
    return pLog;
  }

  const TGlobalLockScope Lock;
  return SMakeGlobalLog();
}

TLog* TLog::SLogWithoutWaiting()
{
  if (TLog* pLog = spGlobalLog.load())
  {
    return pLog;
  }

  // The faulting region was making the log: its half is left alone.
  if (tlsGlobalLogCreationDepth > 0 || tlsGlobalLogLockDepth > 0)
  {
    return nullptr;
  }

  const TGlobalLockScope Lock(false);
  if (!Lock.Locked())
  {
    return nullptr;
  }
  try
  {
    return SMakeGlobalLog();
  }
  catch (...)
  {
    return nullptr;
  }
}

TLog::TThreadState TLog::SThreadState()
{
  TThreadState State;
  State.mBusyLogs = tlsNumberOfBusyLogs;
  State.mLockedLogs = tlsNumberOfLockedLogs;
  State.mGlobalLockDepth = tlsGlobalLogLockDepth;
  State.mCreationDepth = tlsGlobalLogCreationDepth;
  return State;
}

void TLog::SRestoreThreadState(const TThreadState& State)
{
  while (tlsNumberOfLockedLogs > State.mLockedLogs)
  {
    tlsLockedLogs[--tlsNumberOfLockedLogs]->mLock.Release();
  }
  while (tlsGlobalLogLockDepth > State.mGlobalLockDepth)
  {
    --tlsGlobalLogLockDepth;
    SGlobalLogLock().Release();
  }
  if (tlsNumberOfBusyLogs > State.mBusyLogs)
  {
    tlsNumberOfBusyLogs = State.mBusyLogs;
  }
  if (tlsGlobalLogCreationDepth > State.mCreationDepth)
  {
    tlsGlobalLogCreationDepth = State.mCreationDepth;
  }
}

TLog* TLog::SMakeGlobalLog()
{
  if (TLog* pLog = spGlobalLog.load())
  {
    return pLog;
  }

  if (tlsGlobalLogCreationDepth > 1)
  {
    return nullptr;
  }

  ++tlsGlobalLogCreationDepth;
  TDirectory Directory;
  try
  {
    Directory = gUserLogDir();
  }
  catch (...)
  {
    --tlsGlobalLogCreationDepth;
    throw;
  }
  --tlsGlobalLogCreationDepth;

  // The folder lookup may have logged, and so made the log, itself.
  if (TLog* pLog = spGlobalLog.load())
  {
    return pLog;
  }

  TLog* pLog = new TLog(Directory, TString("Log.txt"), kAppend, true);
  pLog->IncRef();
  spGlobalLog.store(pLog);

  return pLog;
}

void TLog::SCreate()
{
  SGlobalLogLock();
  // The first use of a thread-local variable may take the runtime's lock
  // (emulated TLS): the ones a crash report uses are used once here.
  tlsBusyLogs[0] = nullptr;
  tlsLockedLogs[0] = nullptr;
  SThreadState();
}

void TLog::SDestroy()
{
  TLog* pLog;
  {
    const TGlobalLockScope Lock;
    pLog = spGlobalLog.exchange(nullptr);
  }

  if (pLog)
  {
    pLog->DecRef();
  }
}

// =============================================================================
// TLog
// =============================================================================

TLog::TLockScope::TLockScope(TLog* pLog, bool Wait)
  : mpLog(pLog),
    mLocked(false),
    mNoted(false)
{
  if (Wait)
  {
    mpLog->mLock.Acquire();
    mLocked = true;
  }
  else
  {
    mLocked = mpLog->mLock.TryAcquire();
  }
  if (mLocked && tlsNumberOfLockedLogs < kMaxLockedLogs)
  {
    tlsLockedLogs[tlsNumberOfLockedLogs++] = mpLog;
    mNoted = true;
  }
}

TLog::TLockScope::~TLockScope()
{
  if (mNoted)
  {
    --tlsNumberOfLockedLogs;
  }
  if (mLocked)
  {
    mpLog->mLock.Release();
  }
}

TLog::TLog(const TDirectory& Directory, const TString& Name, TFileMode FileMode,
  bool TraceContents)
  : mDirectory(Directory.Path()),
    mName(Name),
    mLastCategory(),
    mLastLineStamp(),
    mFileMode(FileMode),
    mTraceContents(TraceContents),
    mDumpHeader(true),
    mLogFile(Directory.Path() + Name, TByteOrder::kLittleEndian)
{
}

TLog::~TLog()
{
  const TLockScope Lock(this);

  if (mLogFile.IsOpen())
  {
    try
    {
      const TBusyLogScope Busy(this);
      Dump("", "Closing log file...");
    }
    catch (const std::exception&)
    {
      // Nothing more can be done about a log that cannot be written.
    }

    mLogFile.Close();
  }
}

TString TLog::FileName() const
{
  return mLogFile.FileName();
}

bool TLog::CalledRecursively() const
{
  for (int i = 0; i < tlsNumberOfBusyLogs; ++i)
  {
    if (tlsBusyLogs[i] == this)
    {
      return true;
    }
  }
  return false;
}

void TLog::AddLine(const char* pCategory, const char* pString, ...)
{
  char Buffer[kMaxLineSize];

  va_list Arguments;
  va_start(Arguments, pString);
  const int Length = std::vsnprintf(Buffer, sizeof(Buffer), pString, Arguments);
  va_end(Arguments);

  if (Length < 0)
  {
    return;
  }

  AddLineNoVarArgs(pCategory, Buffer);
}

void TLog::AddLineNoVarArgs(const char* pCategory, const char* pContent)
{
  if (CalledRecursively() || tlsNumberOfBusyLogs >= kMaxNestedLogs)
  {
    return;
  }

  const TBusyLogScope Busy(this);

  try
  {
    const TLockScope Lock(this);

    if (!mLogFile.IsOpen())
    {
      CreateLogFile();
    }

    Dump(pCategory, pContent);
  }
  catch (const std::exception&)
  {
    // No failure of the log reaches the caller: the line is dropped.
  }
}

void TLog::AddLineWithoutWaiting(const char* pCategory, const char* pContent)
{
  if (CalledRecursively() || tlsNumberOfBusyLogs >= kMaxNestedLogs)
  {
    return;
  }

  const TLockScope Lock(this, false);
  if (!Lock.Locked())
  {
    return;
  }
  const TBusyLogScope Busy(this);
  try
  {
    if (!mLogFile.IsOpen())
    {
      CreateLogFile();
    }
    Dump(pCategory, pContent);
  }
  catch (const std::exception&)
  {
  }
}

void TLog::AddLineNoVarArgs(const char* pCategory, const TString& Content)
{
  if (CalledRecursively())
  {
    return;
  }

  try
  {
    const std::string Text = Content.StdCString(TString::kPlatformEncoding);
    AddLineNoVarArgs(pCategory, Text.c_str());
  }
  catch (const std::exception&)
  {
  }
}

void TLog::Open()
{
  const TBusyLogScope Busy(this);
  try
  {
    const TLockScope Lock(this);
    if (!mLogFile.IsOpen())
    {
      CreateLogFile();
    }
  }
  catch (const std::exception&)
  {
  }
}

void TLog::TrimLogFile()
{
  TFile File(mLogFile.FileName(), TByteOrder::kLittleEndian);

  if (!File.Open(TFile::kRead))
  {
    throw TReadableException(TString("File I/O Error"));
  }

  // Only the tail that is kept is read.
  const size_t Size = File.SizeInBytes();
  const size_t TailSize = (Size > (size_t)kTrimmedLogSize) ? (size_t)kTrimmedLogSize : Size;

  TArray<char> Tail((int)TailSize);

  size_t BytesRead = TailSize;
  if (!File.SetPosition(Size - TailSize) ||
      !File.ReadBytes(Tail.FirstWrite(), &BytesRead) || BytesRead < TailSize)
  {
    throw TReadableException(TStringTranslation::Translate(
      TString("Unexpected end of file!")));
  }
  File.Close();

  if (!File.Open(TFile::kWrite))
  {
    throw TReadableException(TString("File I/O Error"));
  }

  size_t BytesWritten = TailSize;
  if (!File.WriteBytes(Tail.FirstRead(), &BytesWritten) || BytesWritten < TailSize)
  {
    throw TReadableException(TStringTranslation::Translate(TString(kShortWriteMessage)));
  }
  File.Close();
}

void TLog::CreateLogFile()
{
  const TLockScope Lock(this);

  bool Fresh = !mLogFile.Exists();

  if (!Fresh && mFileMode == kAppend && mLogFile.SizeInBytes() > (size_t)kMaxLogSize)
  {
    try
    {
      TrimLogFile();
    }
    catch (const TReadableException&)
    {
      mLogFile.Unlink();
      Fresh = true;
    }
  }

  TDirectory Directory(mDirectory);
  if (!Directory.Exists())
  {
    Directory.Create(true);
  }

  mLogFile.Open((mFileMode == kAppend) ? TFile::kWriteAppend : TFile::kWrite);
  mLastLineStamp.Start();

  if (mDumpHeader)
  {
    // Separates this run from the previous one.
    if (mLogFile.IsOpen() && mFileMode == kAppend && !Fresh)
    {
      SWriteText(mLogFile, TString("\n\n\n\n"));
    }

    const std::string Separator(60, '=');

    Dump("", Separator.c_str());
    Dump("", SVersionLine().StdCString(TString::kPlatformEncoding).c_str());
    Dump("", (TString("Date    : ") + ToString(TDate::SCurrentDate()))
      .StdCString(TString::kPlatformEncoding).c_str());
    Dump("", (TString("Time    : ") + ToString(TDayTime::SCurrentDayTime()))
      .StdCString(TString::kPlatformEncoding).c_str());
    Dump("", (TString("OS      : ") + TSystem::GetOsAsString())
      .StdCString(TString::kPlatformEncoding).c_str());
    Dump("", Separator.c_str());
  }
}

void TLog::Dump(const char* pCategory, const char* pContent)
{
  const TLockScope Lock(this);

  const TString Category(pCategory ? pCategory : "", TString::kPlatformEncoding);
  const TString Content(pContent ? pContent : "", TString::kPlatformEncoding);

  if (mLogFile.IsOpen())
  {
    const bool ContinuesBlock = (Category == mLastCategory) &&
      mLastLineStamp.DiffInMs() <= 2000.0f;

    TString Text;
    if (!ContinuesBlock)
    {
      Text += TString::SNewLine();
    }
    if (Category.IsNotEmpty())
    {
      Text += Category;
      Text += TString(": ");
    }
    Text += Content;
    Text += TString::SNewLine();

    SWriteText(mLogFile, Text);
    mLogFile.Flush();

    mLastCategory = Category;
    mLastLineStamp.Start();
  }

  if (mTraceContents)
  {
    TString Echo = TProductDescription::ProductName() + TString(" LOG> ");
    if (Category.IsNotEmpty())
    {
      Echo += Category;
      Echo += TString(": ");
    }
    Echo += Content;

    gTrace(Echo);
  }
}
