#pragma once

#include "Framework/CoreTypes/Source/CriticalSection.h"
#include "Framework/CoreTypes/Source/File.h"
#include "Framework/CoreTypes/Source/ReferenceCountable.h"
#include "Framework/CoreTypes/Source/String.h"
#include "Framework/CoreTypes/Source/TimeStamp.h"

#include <atomic>

class TDirectory;

// The system's log: one text file, opened lazily with a header, each line
// tagged with a category instead of a level. Lines of one category that follow
// each other within two seconds form one block; any other line starts a new
// block after a blank line. Users send this file with their problem reports,
// so its format must stay as it is.
//
// Logging never throws to its caller and never recurses: a line that cannot be
// written is dropped, and so is a line a thread adds while it is already
// writing one to the same log (an exception raised by the log logs itself).
// Lines that several threads add at the same moment are serialised.
class TLog : public TReferenceCountable
{
public:
  enum TFileMode
  {
    kAppend = 0,   // an existing file is continued
    kReplace = 1   // an existing file is emptied
  };

  // The process-wide log, "Log.txt" in the user's log folder; made on the
  // first call, shared by every plug-in instance.
  static TLog* SLog();

  // For a crash report written from inside a fault: the global log when it
  // exists or can be made without waiting for a lock, else null. Never
  // uses a log the calling thread was making when it faulted.
  static TLog* SLogWithoutWaiting();

  // What the calling thread holds of the logs (their locks, the lines it is
  // writing). A crash guard's recovery gives back what its region took:
  // the jump back skipped the holders' destructors.
  struct TThreadState
  {
    int mBusyLogs;
    int mLockedLogs;
    int mGlobalLockDepth;
    int mCreationDepth;
  };
  static TThreadState SThreadState();
  static void SRestoreThreadState(const TThreadState& State);

  // The global log is made by SLog; its lock is made here, before any
  // crash guard's region can be cut off in the lock's first use.
  static void SCreate();
  // Releases the global log; a later SLog makes a new one.
  static void SDestroy();

  // Opens nothing: the file is opened by the first line.
  TLog(const TDirectory& Directory, const TString& Name, TFileMode FileMode,
    bool TraceContents);
  // Writes "Closing log file..." when the file is open.
  ~TLog() override;

  TLog(const TLog&) = delete;
  TLog& operator=(const TLog&) = delete;

  // printf-style; results longer than 4095 bytes are cut. Pass outside text
  // only as an argument ("%s"), never as the format.
  void AddLine(const char* pCategory, const char* pString, ...)
    __attribute__((format(printf, 3, 4)));

  // Adds the content unchanged: no format characters are interpreted.
  void AddLineNoVarArgs(const char* pCategory, const char* pContent);
  void AddLineNoVarArgs(const char* pCategory, const TString& Content);
  // As AddLineNoVarArgs, but the line is dropped when writing it means
  // waiting for another thread's lock, or writing into a line the calling
  // thread had begun (a crash report from inside a fault).
  void AddLineWithoutWaiting(const char* pCategory, const char* pContent);

  // Opens the file with its header now, unless it is open: the first line
  // then finds everything it needs made.
  void Open();

  // Trims an oversized file, opens it and writes the header. Throws
  // TReadableException when the header cannot be written.
  void CreateLogFile();

  // Writes one line to the open file (and echoes it). Throws
  // TReadableException on a short write or a failed flush.
  void Dump(const char* pCategory, const char* pContent);

  // The log file's path.
  TString FileName() const;

  // Above this a continued file is cut to its last kTrimmedLogSize bytes.
  enum
  {
    kMaxLogSize = 4 * 1024 * 1024,
    kTrimmedLogSize = 1024 * 1024,
    kMaxLineSize = 4096
  };

private:
  // Holds mLock for a scope and notes it in the calling thread's state.
  class TLockScope
  {
  public:
    explicit TLockScope(TLog* pLog, bool Wait = true);
    ~TLockScope();
    bool Locked() const { return mLocked; }

    TLockScope(const TLockScope&) = delete;
    TLockScope& operator=(const TLockScope&) = delete;

  private:
    TLog* mpLog;
    bool mLocked;
    bool mNoted;
  };

  // Makes the global log; the caller holds the global lock.
  static TLog* SMakeGlobalLog();

  // Cuts the existing file to its tail; throws TReadableException when
  // that fails.
  void TrimLogFile();

  // Whether the calling thread is already writing into this log.
  bool CalledRecursively() const;

  // Holds one reference to the global log. A plain pointer: the log must
  // not be destroyed by the static destructors at process exit, when the
  // strings it would write may already be gone (SDestroy releases it).
  static std::atomic<TLog*> spGlobalLog;

  // The folder's path, in the folders' normal form.
  TString mDirectory;
  TString mName;

  TString mLastCategory;
  TTimeStamp mLastLineStamp;

  TFileMode mFileMode;
  bool mTraceContents;
  bool mDumpHeader;

  TFile mLogFile;

  // Serialises lines of different threads; recursive, so that the header
  // lines (written through Dump) may be written while it is held.
  TCriticalSection mLock;
};
