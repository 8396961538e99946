#pragma once

#include "Framework/CoreTypes/Source/CriticalSection.h"
#include "Framework/CoreTypes/Source/List.h"
#include "Framework/CoreTypes/Source/ReferenceCountable.h"
#include "Framework/CoreTypes/Source/ThreadCommunicator.h"
#include "Framework/CoreTypes/Source/ThreadManager.h"
#include "Framework/CoreTypes/Source/WeakPtr.h"

#include <atomic>
#include <cstddef>
#include <functional>
#include <map>
#include <thread>

class TObservable;

// Receives notifications of observables. Every observer belongs to one
// thread: notifications raised in that thread are delivered at once,
// notifications raised elsewhere are posted to it as commands.
//
// Deleted through TReferenceCountable::Delete: from the moment the count is
// -1 no notification reaches it any more; it detaches from everything it
// observes and dies at once, or, when notifications are still on their way
// to it, in the thread that processes the last of them.
class TObserver : public TReferenceCountable
{
public:
  // Holds back everything the observer's thread posts, to any thread,
  // while it lives. A null observer freezes nothing.
  class TFreezeNotifications
  {
  public:
    explicit TFreezeNotifications(const TObserver* pObserver);

    TFreezeNotifications(const TFreezeNotifications&) = delete;
    TFreezeNotifications& operator=(const TFreezeNotifications&) = delete;

  private:
    const TThreadCommunicator::TFreezeAllQueuesFrom mFreeze;
  };

  explicit TObserver(TThreadManager::TId threadId);
  ~TObserver() override;

  TObserver(const TObserver&) = delete;
  TObserver& operator=(const TObserver&) = delete;

  // Detaches from every observable; false while notifications are pending,
  // the last of them then completes the deletion.
  bool OnPrepareDestruction() override;

  // The thread that receives posted notifications.
  TThreadManager::TId ThreadId() const { return mThreadId; }

  // Registration bookkeeping, called by TObservable only.
  void RegisterObservable(TObservable* pObservable);
  void UnregisterObservable(TObservable* pObservable);

  // Number of registrations this observer has on the observable.
  int RegistrationCount(const TObservable* pObservable) const;
  // Posted notifications that were not processed yet.
  int PendingNotifications() const { return mPendingNotifications.load(); }

  // kUnknownThread for an unregistered calling thread; else, for the
  // calling thread, the id of the thread that raised the notification that
  // is being delivered now, or kInvalidThread outside of any delivery.
  static TThreadManager::TId SNotifyingThreadId();

  bool NotificationsAreFrozen() const;

  static void SInit();
  static void SExit();

private:
  friend class TObservable;

  typedef std::map<TObservable*, int, std::less<TObservable*>,
    TStlAllocator<std::pair<TObservable* const, int> > > TObservedObservables;

  // Removes this observer from every observable it is registered with.
  // The observer's lock is never held while an observable's lock is
  // taken, so that observables may register observers (under their own
  // locks) while an observer detaches on another thread.
  void DetachFromAllObservables();

  // An observable that dies unregisters through this: it waits while
  // another thread is just removing this observer from it.
  void UnregisterDyingObservable(TObservable* pObservable);
  void UnregisterObservableLocked(TObservable* pObservable);
  // Drops every registration count for the observable; called by the
  // observable, under its lock, when it removed all our registrations.
  void ForgetObservable(TObservable* pObservable);

  void FreeObservedObservables();

  // Pending notifications, see TObservable::TNotificationCommand; a dying
  // observable holds one too while it lets go of us.
  void AddPendingNotification();
  // Drops one; completes a deferred deletion when it was the last.
  void ReleasePendingNotification();
  // Hands a deferred deletion over to the GUI thread when the object
  // belongs there, else deletes at once.
  void CompleteDeferredDeletion();

  // The table entry of the calling thread's id, written by that thread only.
  static void SSetNotifyingThreadId(TThreadManager::TId receiver,
    TThreadManager::TId notifier);
  static TThreadManager::TId SNotifyingThreadIdOf(TThreadManager::TId receiver);

  mutable TCriticalSection mLock;
  TObservedObservables* mpObservedObservables;
  std::atomic<int> mPendingNotifications;
  TThreadManager::TId mThreadId;

  // Guarded by mLock: the observable that DetachFromAllObservables is
  // removing this observer from right now, and the thread doing it.
  TObservable* mpDetachingFrom;
  std::thread::id mDetachingThread;
  // Set when OnPrepareDestruction left the deletion to the last pending
  // notification; whoever clears it performs the deletion.
  std::atomic<bool> mDeletionDeferred;

  static std::atomic<int> sNotifyingThreadIds[TThreadManager::kNumberOfThreads];
};

// Observer base of everything that lives in the GUI thread; weak pointers
// may watch it.
class TGuiObject : public TObserver, public TWeakReferenceable
{
public:
  TGuiObject();
  ~TGuiObject() override;

  static void* operator new(size_t size);
  static void operator delete(void* pMemory);
  static void* operator new(size_t, void* pPlace) noexcept { return pPlace; }
  static void operator delete(void*, void*) noexcept { }
};

// Lets an object that is not an observer itself receive notifications:
// every message is forwarded to a member function of the owner. Held by
// its owner through a TPtr; releasing it detaches it from everything.
template <class T>
class TForwardingObserver : public TObserver
{
public:
  typedef void (T::*TPOwnerFunction)(TObservable* pSender, int message);

  TForwardingObserver(T* pOwner, TPOwnerFunction pFunction)
    : TObserver(TThreadManager::kGui), mFunction(pFunction), mpOwner(pOwner)
  {
  }

  void OnNotification(TObservable* pSender, int message)
  {
    (mpOwner->*mFunction)(pSender, message);
  }

private:
  TPOwnerFunction mFunction;
  T* mpOwner;
};
