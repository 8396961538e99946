/*
 * Keeps track of which observables an observer is registered with, and holds back its deletion
 * while notifications are still pending. Registration counts live in a map guarded by mLock;
 * detaching works through that map one observable at a time and calls out with the lock released.
 * Posted notifications are counted in mPendingNotifications, and that counter together with
 * mDeletionDeferred settles which thread carries out a deletion. A separate static table holds,
 * per receiving thread, the id of the thread whose notification is being delivered. TGuiObject
 * ties an observer to the GUI thread and gives it heap functions of its own.
 */
#include "Framework/Document/Source/Observer.h"

#include "Framework/CoreTypes/Source/DeleteCommand.h"
#include "Framework/CoreTypes/Source/Memory.h"
#include "Framework/Document/Source/Observable.h"

#include <new>

namespace
{
  // An id outside this range has no slot in sNotifyingThreadIds, so the table functions test it
  // here before they index.
  bool gIsRealThreadId(TThreadManager::TId id)
  {
    return id >= 0 && id < TThreadManager::kNumberOfThreads;
  }
}

// -------------------------------------------------------------------------------------------------

std::atomic<int> TObserver::sNotifyingThreadIds[TThreadManager::kNumberOfThreads] = {
  TThreadManager::kInvalidThread, TThreadManager::kInvalidThread,
  TThreadManager::kInvalidThread, TThreadManager::kInvalidThread,
  TThreadManager::kInvalidThread, TThreadManager::kInvalidThread,
  TThreadManager::kInvalidThread
};

// -------------------------------------------------------------------------------------------------

TObserver::TFreezeNotifications::TFreezeNotifications(const TObserver* pObserver)
  : mFreeze(pObserver ? pObserver->ThreadId() : TThreadManager::kUnknownThread)
{
}

// -------------------------------------------------------------------------------------------------

TObserver::TObserver(TThreadManager::TId threadId)
  : mpObservedObservables(nullptr),
    mPendingNotifications(0),
    mThreadId(threadId),
    mpDetachingFrom(nullptr),
    mDetachingThread(),
    mDeletionDeferred(false)
{
}

TObserver::~TObserver()
{
  // Normally done by OnPrepareDestruction already; observers that are
  // destroyed without the deletion protocol detach here.
  DetachFromAllObservables();

  const TCriticalSection::TLock lock(&mLock);
  FreeObservedObservables();
}

// With two notifications pending the count goes from 2 to 3 here and back to 2 below, so this
// returns false; the release that later takes it from 1 to 0 deletes the object.
bool TObserver::OnPrepareDestruction()
{
  // Our own pending count keeps notifications that finish meanwhile from
  // completing the deletion before we decided.
  mPendingNotifications.fetch_add(1);

  DetachFromAllObservables();

  mDeletionDeferred.store(true);
  if (mPendingNotifications.fetch_sub(1) - 1 == 0)
  {
    // The flag is swapped atomically from true to false, so two threads that both see the count at
    // zero cannot both go on to delete.
    bool expected = true;
    if (mDeletionDeferred.compare_exchange_strong(expected, false))
    {
      return true;
    }
  }
  // The last pending notification deletes us; don't touch the object any
  // more from here on.
  return false;
}

void TObserver::RegisterObservable(TObservable* pObservable)
{
  const TCriticalSection::TLock lock(&mLock);

  if (mpObservedObservables == nullptr)
  {
    void* pMemory = TMemory::AllocSmallObject("TObserver", sizeof(TObservedObservables));
    mpObservedObservables = ::new (pMemory) TObservedObservables();
  }

  // A new key starts at zero, so the first registration makes the count 1 and a repeated one makes
  // it 2.
  ++(*mpObservedObservables)[pObservable];
}

void TObserver::UnregisterObservable(TObservable* pObservable)
{
  const TCriticalSection::TLock lock(&mLock);
  UnregisterObservableLocked(pObservable);
}

void TObserver::UnregisterDyingObservable(TObservable* pObservable)
{
  // The lock is taken by hand because the wait has to let go of it: the detaching thread needs
  // mLock to clear mpDetachingFrom. If this same thread is the one detaching, it passes straight
  // through, as it would otherwise wait for itself.
  mLock.Acquire();

  // Another thread is removing us from this observable right now: it must
  // be done before the observable's memory goes away.
  while (mpDetachingFrom == pObservable && mDetachingThread != std::this_thread::get_id())
  {
    mLock.Release();
    std::this_thread::yield();
    mLock.Acquire();
  }

  UnregisterObservableLocked(pObservable);
  mLock.Release();
}

// The caller holds mLock. Counts go down one at a time: 2 to 1 keeps the entry, 1 to 0 erases it.
// An unknown observable is ignored.
void TObserver::UnregisterObservableLocked(TObservable* pObservable)
{
  if (mpObservedObservables == nullptr)
  {
    return;
  }

  TObservedObservables::iterator iter = mpObservedObservables->find(pObservable);
  if (iter != mpObservedObservables->end())
  {
    if (--iter->second <= 0)
    {
      mpObservedObservables->erase(iter);
    }
    if (mpObservedObservables->empty())
    {
      FreeObservedObservables();
    }
  }
}

void TObserver::ForgetObservable(TObservable* pObservable)
{
  const TCriticalSection::TLock lock(&mLock);

  if (mpObservedObservables)
  {
    mpObservedObservables->erase(pObservable);
    if (mpObservedObservables->empty())
    {
      FreeObservedObservables();
    }
  }
}

int TObserver::RegistrationCount(const TObservable* pObservable) const
{
  const TCriticalSection::TLock lock(&mLock);

  if (mpObservedObservables == nullptr)
  {
    return 0;
  }
  TObservedObservables::const_iterator iter =
    mpObservedObservables->find(const_cast<TObservable*>(pObservable));
  return (iter != mpObservedObservables->end()) ? iter->second : 0;
}

void TObserver::DetachFromAllObservables()
{
  // Gather one observable at a time under our lock, remove the
  // registrations outside of it: observables register observers while
  // they hold their own locks, so holding ours while taking theirs could
  // deadlock. The observable erases itself from our map while it holds its
  // lock (ForgetObservable), so registrations made meanwhile are found by
  // the next round.
  for (;;)
  {
    TObservable* pObservable = nullptr;
    {
      const TCriticalSection::TLock lock(&mLock);
      if (mpObservedObservables == nullptr || mpObservedObservables->empty())
      {
        mpDetachingFrom = nullptr;
        return;
      }
      pObservable = mpObservedObservables->begin()->first;
      // Set under the lock before the call below, so that UnregisterDyingObservable on another
      // thread sees it and waits until the observable is no longer in use here.
      mpDetachingFrom = pObservable;
      mDetachingThread = std::this_thread::get_id();
    }

    pObservable->RemoveObserver(static_cast<const TObserver*>(this));

    {
      const TCriticalSection::TLock lock(&mLock);
      // Normally gone already; a stale entry must not make us loop.
      if (mpObservedObservables)
      {
        mpObservedObservables->erase(pObservable);
        if (mpObservedObservables->empty())
        {
          FreeObservedObservables();
        }
      }
      mpDetachingFrom = nullptr;
    }
  }
}

// The caller holds mLock. The map was built by placement new, so its destructor runs by hand
// before the memory goes back; the null pointer lets RegisterObservable build a new one.
void TObserver::FreeObservedObservables()
{
  if (mpObservedObservables)
  {
    mpObservedObservables->~TObservedObservables();
    TMemory::FreeSmallObject(mpObservedObservables);
    mpObservedObservables = nullptr;
  }
}

void TObserver::AddPendingNotification()
{
  mPendingNotifications.fetch_add(1);
}

void TObserver::ReleasePendingNotification()
{
  if (mPendingNotifications.fetch_sub(1) - 1 == 0)
  {
    bool expected = true;
    if (mDeletionDeferred.compare_exchange_strong(expected, false))
    {
      CompleteDeferredDeletion();
    }
  }
}

// Reached only by the release that cleared mDeletionDeferred. On return the object is deleted or
// in the hands of the GUI thread's command, so callers must not touch it afterwards.
void TObserver::CompleteDeferredDeletion()
{
  if (ShouldBeDeletedInGui())
  {
    TThreadCommunicator* pCommunicator = TThreadCommunicator::SThreadCommunicator();
    // Without a command (the audio pool is full) the observer dies here.
    TCommand* pCommand = pCommunicator ? new TDeleteCommand<TObserver>(this) : nullptr;
    if (pCommand)
    {
      pCommunicator->AddCommand(TThreadManager::kGui, pCommand);
      return;
    }
  }

  delete this;
}

TThreadManager::TId TObserver::SNotifyingThreadId()
{
  TThreadManager* pManager = TThreadManager::SThreadManager();
  if (pManager == nullptr)
  {
    return TThreadManager::kUnknownThread;
  }

  const TThreadManager::TId self = pManager->CurrentThreadId();
  if (!gIsRealThreadId(self))
  {
    return TThreadManager::kUnknownThread;
  }
  return SNotifyingThreadIdOf(self);
}

void TObserver::SSetNotifyingThreadId(TThreadManager::TId receiver,
  TThreadManager::TId notifier)
{
  if (gIsRealThreadId(receiver))
  {
    // Relaxed order is enough because the id stands alone: no other data is published through it.
    sNotifyingThreadIds[receiver].store(notifier, std::memory_order_relaxed);
  }
}

TThreadManager::TId TObserver::SNotifyingThreadIdOf(TThreadManager::TId receiver)
{
  if (!gIsRealThreadId(receiver))
  {
    return TThreadManager::kInvalidThread;
  }
  return (TThreadManager::TId)sNotifyingThreadIds[receiver].load(std::memory_order_relaxed);
}

bool TObserver::NotificationsAreFrozen() const
{
  if (mThreadId == TThreadManager::kUnknownThread)
  {
    return false;
  }

  const TThreadCommunicator* pCommunicator = TThreadCommunicator::SThreadCommunicator();
  return pCommunicator && pCommunicator->QueueIsFrozen(mThreadId, mThreadId);
}

void TObserver::SInit()
{
  for (int i = 0; i < TThreadManager::kNumberOfThreads; ++i)
  {
    sNotifyingThreadIds[i].store(TThreadManager::kInvalidThread);
  }
}

void TObserver::SExit()
{
}

// -------------------------------------------------------------------------------------------------

TGuiObject::TGuiObject()
  : TObserver(TThreadManager::kGui)
{
}

TGuiObject::~TGuiObject()
{
}

void* TGuiObject::operator new(size_t size)
{
  return TMemory::Alloc("TGuiObject", size);
}

// The destructor of TObserver is virtual, so its "delete this" also ends here for GUI objects
// without an operator of their own, and memory from TMemory::Alloc goes back through
// TMemory::Free.
void TGuiObject::operator delete(void* pMemory)
{
  TMemory::Free(pMemory);
}
