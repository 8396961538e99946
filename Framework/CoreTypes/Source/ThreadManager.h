#pragma once

#include "Framework/CoreTypes/Source/Array.h"
#include "Framework/CoreTypes/Source/CriticalSection.h"
#include "Framework/CoreTypes/Source/Exception.h"
#include "Framework/CoreTypes/Source/Singleton.h"

#include <atomic>
#include <cstdint>

// Knows which of the host's threads currently holds which role. We start
// no threads of our own: a host thread takes a role by registering for the
// duration of a call and gives it back afterwards. One instance per
// storage context.
class TThreadManager : public TSingleton<TThreadManager>
{
public:
  enum TId : int32_t
  {
    kInvalidThread = -2,
    kUnknownThread = -1,

    kMidi = 0,
    kMidiServer = 1,
    kAudio = 2,
    kGui = 3,
    kGuiIdle = 4,
    kFile = 5,
    kFilePreload = 6,

    kNumberOfThreads = 7
  };

  // What a thread holds: an id, and a child index of -1 for the holder of
  // the id itself or 0.. for a child thread working for that holder.
  struct TLocalThreadInfo
  {
    TId mId;
    int mChildIndex;
  };

  // Scoped registration: the calling thread holds (id, child index) until
  // the end of the scope and is then what it was before. Nested objects
  // revert in reverse order.
  class TRegisterThread
  {
  public:
    TRegisterThread(TId id, int childIndex = -1);
    ~TRegisterThread();

    TRegisterThread(const TRegisterThread&) = delete;
    TRegisterThread& operator=(const TRegisterThread&) = delete;

    // Restores the previous registration now; the destructor writes the
    // same state again.
    void RevertRegistration();

  private:
    TId mNewId;
    int mNewChildIndex;
    TId mPreviousId;
    int mPreviousChildIndex;
    bool mReverted;
  };

  // What a host's audio call does on entry: the same as a TRegisterThread
  // of kUnknownThread and then one of kAudio inside it (both with child
  // index -1), and the same again in reverse at the end of the scope. The
  // manager and the thread's record are looked up once for both, since the
  // host pays this for every block.
  class TRegisterAudioThread
  {
  public:
    TRegisterAudioThread();
    ~TRegisterAudioThread();

    TRegisterAudioThread(const TRegisterAudioThread&) = delete;
    TRegisterAudioThread& operator=(const TRegisterAudioThread&) = delete;

    // The thread holds kAudio now: there was a manager to register with.
    bool Registered() const { return mpManager != nullptr; }

  private:
    TThreadManager* mpManager;
    TLocalThreadInfo* mpInfo;
    TLocalThreadInfo mPrevious;
  };

  // Creates the manager in the current storage context; the calling thread
  // becomes kGui.
  static void SCreate();
  static void SDestroy();

  // The current context's manager, null while none is available.
  static TThreadManager* SThreadManager();

  TThreadManager();
  ~TThreadManager() override;

  void RegisterThread(TId id);
  void UnregisterThread(TId id);

  // kUnknownThread for threads without an id and for child threads.
  TId CurrentThreadId();
  bool CurrentThreadIsA(TId id);
  bool CurrentThreadIsChildThreadOf(TId id);
  TId CurrentChildThreadsParentId();
  int CurrentThreadsChildIndex();

  // The id's running flag: somebody holds the id right now.
  bool ThreadIsRunning(TId id) const;

  // Taken while an id is (re)assigned or taken over by another thread.
  TCriticalSection& MasqueradeLock(TId id);

private:
  struct TGlobalThreadInfo
  {
    TGlobalThreadInfo() : mIsRegistered(false), mRegisteredChilds(0) {}

    std::atomic<bool> mIsRegistered;
    std::atomic<int> mRegisteredChilds;
  };

  // Platform set-up and tear-down around the manager's life; nothing to do
  // on Linux.
  static void SInitPlatformThreadManager();
  static void SExitPlatformThreadManager();

  static TLocalThreadInfo* SCreateThreadLocalObject();
  static void SDeleteThreadLocalObject(TLocalThreadInfo* pInfo);

  // The calling thread's record, created {-1, -1} on its first query.
  TLocalThreadInfo& LocalInfo();
  void SetRunningFlag(TId id, bool running);

  static std::atomic<bool> sInitialized;
  static std::atomic<uint64_t> sNextSerial;

  // Tells this manager from an earlier one at the same address, for the
  // threads' caches of their records.
  const uint64_t mSerial;

  TStaticArray<TCriticalSection, kNumberOfThreads> mMasqueradeLock;
  TStaticArray<TGlobalThreadInfo, kNumberOfThreads> mGlobalThreadInfos;

  // Per-thread records; every record ever handed out is kept for deletion
  // when the manager dies.
  TThreadLocalValue<TLocalThreadInfo> mThreadLocalInfo;
};
