#include "Framework/CoreTypes/Source/ThreadManager.h"

namespace
{
  bool gIsRealId(TThreadManager::TId id)
  {
    return id >= 0 && id < TThreadManager::kNumberOfThreads;
  }

  // Anything but a real id holds no id.
  TThreadManager::TId gNormalizedId(TThreadManager::TId id)
  {
    return gIsRealId(id) ? id : TThreadManager::kUnknownThread;
  }
}

std::atomic<bool> TThreadManager::sInitialized(false);
std::atomic<uint64_t> TThreadManager::sNextSerial(1);

namespace
{
  // The calling thread's record with the manager that handed it out: the
  // slot's lookup costs more than the call that needs it. Several managers
  // (instances in contexts of their own) on one thread take turns here.
  struct TLocalInfoCache
  {
    const TThreadManager* mpManager;
    uint64_t mSerial;
    TThreadManager::TLocalThreadInfo* mpInfo;
  };
  thread_local TLocalInfoCache tLocalInfoCache = {nullptr, 0, nullptr};
}

void TThreadManager::SInitPlatformThreadManager()
{
}

void TThreadManager::SExitPlatformThreadManager()
{
}

void TThreadManager::SCreate()
{
  SInitPlatformThreadManager();
  sInitialized.store(true, std::memory_order_seq_cst);
  TSingleton<TThreadManager>::SCreate();
}

void TThreadManager::SDestroy()
{
  sInitialized.store(false, std::memory_order_seq_cst);
  TSingleton<TThreadManager>::SDestroy();
  SExitPlatformThreadManager();
}

TThreadManager* TThreadManager::SThreadManager()
{
  if (!sInitialized.load(std::memory_order_relaxed))
  {
    return nullptr;
  }
  return TSingleton<TThreadManager>::SInstance();
}

TThreadManager::TLocalThreadInfo* TThreadManager::SCreateThreadLocalObject()
{
  return new TLocalThreadInfo{kUnknownThread, -1};
}

void TThreadManager::SDeleteThreadLocalObject(TLocalThreadInfo* pInfo)
{
  delete pInfo;
}

TThreadManager::TThreadManager()
  : mSerial(sNextSerial.fetch_add(1, std::memory_order_relaxed)),
    mThreadLocalInfo(SCreateThreadLocalObject, SDeleteThreadLocalObject)
{
  RegisterThread(kGui);
}

TThreadManager::~TThreadManager()
{
}

TThreadManager::TLocalThreadInfo& TThreadManager::LocalInfo()
{
  TLocalInfoCache& rCache = tLocalInfoCache;
  if (rCache.mpManager == this && rCache.mSerial == mSerial)
  {
    return *rCache.mpInfo;
  }
  TLocalThreadInfo* pInfo = mThreadLocalInfo.Object();
  rCache = TLocalInfoCache{this, mSerial, pInfo};
  return *pInfo;
}

void TThreadManager::SetRunningFlag(TId id, bool running)
{
  if (gIsRealId(id))
  {
    mGlobalThreadInfos[id].mIsRegistered.store(running, std::memory_order_seq_cst);
  }
}

TCriticalSection& TThreadManager::MasqueradeLock(TId id)
{
  return mMasqueradeLock[id];
}

void TThreadManager::RegisterThread(TId id)
{
  id = gNormalizedId(id);

  if (gIsRealId(id))
  {
    const TCriticalSection::TLock lock(&mMasqueradeLock[id]);
    SetRunningFlag(id, true);
    LocalInfo() = TLocalThreadInfo{id, -1};
  }
  else
  {
    LocalInfo() = TLocalThreadInfo{kUnknownThread, -1};
  }
}

void TThreadManager::UnregisterThread(TId id)
{
  SetRunningFlag(id, false);
  LocalInfo() = TLocalThreadInfo{kUnknownThread, -1};
}

TThreadManager::TId TThreadManager::CurrentThreadId()
{
  const TLocalThreadInfo& info = LocalInfo();
  return (info.mChildIndex == -1) ? info.mId : kUnknownThread;
}

bool TThreadManager::CurrentThreadIsA(TId id)
{
  return CurrentThreadId() == id;
}

bool TThreadManager::CurrentThreadIsChildThreadOf(TId id)
{
  const TLocalThreadInfo& info = LocalInfo();
  return info.mChildIndex != -1 && info.mId == id;
}

TThreadManager::TId TThreadManager::CurrentChildThreadsParentId()
{
  const TLocalThreadInfo& info = LocalInfo();
  return (info.mChildIndex != -1) ? info.mId : kUnknownThread;
}

int TThreadManager::CurrentThreadsChildIndex()
{
  return LocalInfo().mChildIndex;
}

bool TThreadManager::ThreadIsRunning(TId id) const
{
  return gIsRealId(id) &&
    mGlobalThreadInfos[id].mIsRegistered.load(std::memory_order_seq_cst);
}

// -------------------------------------------------------------------------

TThreadManager::TRegisterThread::TRegisterThread(TId id, int childIndex)
  : mNewId(gNormalizedId(id)),
    mNewChildIndex(gIsRealId(id) ? childIndex : -1),
    mPreviousId(mNewId),
    mPreviousChildIndex(mNewChildIndex),
    mReverted(false)
{
  TThreadManager* pManager = SThreadManager();
  if (pManager == nullptr)
  {
    // Nothing to register with; reverting will do nothing either.
    return;
  }

  TLocalThreadInfo& rInfo = pManager->LocalInfo();
  mPreviousId = rInfo.mId;
  mPreviousChildIndex = rInfo.mChildIndex;

  if (mNewId == mPreviousId && mNewChildIndex == mPreviousChildIndex)
  {
    return;
  }

  TCriticalSection* pLock = gIsRealId(mNewId) ? &pManager->mMasqueradeLock[mNewId] : nullptr;
  const TCriticalSection::TLock lock(pLock);

  if (mPreviousChildIndex == -1)
  {
    pManager->SetRunningFlag(mPreviousId, false);
  }
  if (mNewChildIndex == -1)
  {
    pManager->SetRunningFlag(mNewId, true);
  }
  rInfo = TLocalThreadInfo{mNewId, mNewChildIndex};
}

TThreadManager::TRegisterThread::~TRegisterThread()
{
  if (!mReverted)
  {
    RevertRegistration();
  }
}

void TThreadManager::TRegisterThread::RevertRegistration()
{
  if (mPreviousId == mNewId && mPreviousChildIndex == mNewChildIndex)
  {
    return;
  }

  TThreadManager* pManager = SThreadManager();
  if (pManager == nullptr)
  {
    return;
  }

  TCriticalSection* pLock =
    gIsRealId(mPreviousId) ? &pManager->mMasqueradeLock[mPreviousId] : nullptr;
  const TCriticalSection::TLock lock(pLock);

  if (mNewChildIndex == -1)
  {
    pManager->SetRunningFlag(mNewId, false);
  }
  if (mPreviousChildIndex == -1)
  {
    pManager->SetRunningFlag(mPreviousId, true);
  }
  pManager->LocalInfo() = TLocalThreadInfo{mPreviousId, mPreviousChildIndex};
}

// -------------------------------------------------------------------------

TThreadManager::TRegisterAudioThread::TRegisterAudioThread()
  : mpManager(SThreadManager()),
    mpInfo(nullptr),
    mPrevious{kUnknownThread, -1}
{
  if (mpManager == nullptr)
  {
    return;
  }
  mpInfo = &mpManager->LocalInfo();
  mPrevious = *mpInfo;

  // As TRegisterThread(kUnknownThread): gives up what the thread held.
  if (mPrevious.mId != kUnknownThread || mPrevious.mChildIndex != -1)
  {
    if (mPrevious.mChildIndex == -1)
    {
      mpManager->SetRunningFlag(mPrevious.mId, false);
    }
    *mpInfo = TLocalThreadInfo{kUnknownThread, -1};
  }

  // As TRegisterThread(kAudio).
  const TCriticalSection::TLock lock(&mpManager->mMasqueradeLock[kAudio]);
  mpManager->SetRunningFlag(kAudio, true);
  *mpInfo = TLocalThreadInfo{kAudio, -1};
}

TThreadManager::TRegisterAudioThread::~TRegisterAudioThread()
{
  // A manager that went away meanwhile is not written to, as with
  // TRegisterThread.
  if (mpManager == nullptr || SThreadManager() != mpManager)
  {
    return;
  }

  // kAudio's revert: back to kUnknownThread, which has no lock.
  mpManager->SetRunningFlag(kAudio, false);
  *mpInfo = TLocalThreadInfo{kUnknownThread, -1};

  // kUnknownThread's revert: back to what the thread held before.
  if (mPrevious.mId != kUnknownThread || mPrevious.mChildIndex != -1)
  {
    TCriticalSection* pLock =
      gIsRealId(mPrevious.mId) ? &mpManager->mMasqueradeLock[mPrevious.mId] : nullptr;
    const TCriticalSection::TLock lock(pLock);
    if (mPrevious.mChildIndex == -1)
    {
      mpManager->SetRunningFlag(mPrevious.mId, true);
    }
    *mpInfo = mPrevious;
  }
}
