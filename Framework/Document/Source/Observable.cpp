#include "Framework/Document/Source/Observable.h"

#include "Framework/CoreTypes/Source/Memory.h"
#include "Framework/CoreTypes/Source/ThreadCommunicator.h"

namespace
{
  bool gIsRealThreadId(TThreadManager::TId id)
  {
    return id >= 0 && id < TThreadManager::kNumberOfThreads;
  }

  TThreadManager::TId gCurrentThreadId()
  {
    TThreadManager* pManager = TThreadManager::SThreadManager();
    return pManager ? pManager->CurrentThreadId() : TThreadManager::kUnknownThread;
  }

  // Sets the notifying-thread entry of a receiving thread for a scope,
  // also when the callback throws.
  class TNotifyingThreadScope
  {
  public:
    TNotifyingThreadScope(TThreadManager::TId receiver, TThreadManager::TId notifier,
      TThreadManager::TId (*pGet)(TThreadManager::TId),
      void (*pSet)(TThreadManager::TId, TThreadManager::TId))
      : mReceiver(receiver), mpSet(pSet)
    {
      mPrevious = pGet(receiver);
      pSet(receiver, notifier);
    }

    ~TNotifyingThreadScope()
    {
      mpSet(mReceiver, mPrevious);
    }

    TNotifyingThreadScope(const TNotifyingThreadScope&) = delete;
    TNotifyingThreadScope& operator=(const TNotifyingThreadScope&) = delete;

  private:
    TThreadManager::TId mReceiver;
    TThreadManager::TId mPrevious;
    void (*mpSet)(TThreadManager::TId, TThreadManager::TId);
  };

  // Restores the notification index of an outer pass, also on exceptions.
  class TIndexRestorer
  {
  public:
    explicit TIndexRestorer(int& rIndex) : mrIndex(rIndex), mPrevious(rIndex) { }
    ~TIndexRestorer() { mrIndex = mPrevious; }

    TIndexRestorer(const TIndexRestorer&) = delete;
    TIndexRestorer& operator=(const TIndexRestorer&) = delete;

  private:
    int& mrIndex;
    const int mPrevious;
  };
}

// -------------------------------------------------------------------------------------------------

// A notification pass the audio thread could not make because another
// thread held the observable's lock: the GUI thread makes it instead, in
// the name of the audio thread, which made the change.
class TObservable::TDeferredNotificationPassCommand : public TCommand
{
public:
  TDeferredNotificationPassCommand(TObservable* pObservable, int message,
    TThreadManager::TId notifier)
    : mpObservable(pObservable),
      mMessage(message),
      mNotifier(notifier),
      mpCountedSender(dynamic_cast<TReferenceCountable*>(pObservable))
  {
    if (mpCountedSender)
    {
      mpCountedSender->IncRef();
    }
  }

  ~TDeferredNotificationPassCommand() override
  {
    if (mpCountedSender)
    {
      mpCountedSender->DecRef();
    }
  }

  void OnProcess() override
  {
    mpObservable->NotifyObserversFrom(mMessage, mNotifier);
  }

private:
  TObservable* mpObservable;
  int mMessage;
  TThreadManager::TId mNotifier;
  TReferenceCountable* mpCountedSender;
};

// -------------------------------------------------------------------------------------------------

TObservable::TNotificationCommand::TNotificationCommand(TObservable* pObservable,
  int message, const TObserverCallback& callback, TThreadManager::TId sender)
  : mpObservable(pObservable),
    mMessage(message),
    mCallback(callback),
    mSenderThreadId(sender),
    mpCountedSender(nullptr),
    mFinished(false)
{
  mCallback.Observer()->AddPendingNotification();

  // One-shot carriers are counted: the notification keeps them alive.
  mpCountedSender = dynamic_cast<TReferenceCountable*>(pObservable);
  if (mpCountedSender)
  {
    mpCountedSender->IncRef();
  }
}

TObservable::TNotificationCommand::~TNotificationCommand()
{
  // A command that never ran (dropped because nobody receives for its
  // thread, or because its callback threw) still lets go of what it holds.
  Finish();
}

bool TObservable::TNotificationCommand::IsWaiting() const
{
  return mSenderThreadId.load(std::memory_order_seq_cst) != kTaken;
}

bool TObservable::TNotificationCommand::Merge(TThreadManager::TId sender)
{
  // seq_cst: the change made before the merge is visible to the receiver
  // that takes the notification after it.
  int current = mSenderThreadId.load(std::memory_order_seq_cst);
  while (current != kTaken)
  {
    if (mSenderThreadId.compare_exchange_weak(current, (int)sender, std::memory_order_seq_cst))
    {
      return true;
    }
  }
  return false;
}

void TObservable::TNotificationCommand::OnProcess()
{
  // Taken before the callback runs: a change made from now on is posted
  // anew rather than merged into what is being delivered.
  const TThreadManager::TId sender =
    (TThreadManager::TId)mSenderThreadId.exchange(kTaken, std::memory_order_seq_cst);

  TObserver* pObserver = mCallback.Observer();

  if (pObserver->RefCount() >= 0)
  {
    const TThreadManager::TId self = gCurrentThreadId();
    if (gIsRealThreadId(self))
    {
      const TNotifyingThreadScope scope(self, sender,
        &TObserver::SNotifyingThreadIdOf, &TObserver::SSetNotifyingThreadId);
      mCallback.Call(mpObservable, mMessage);
    }
    else
    {
      mCallback.Call(mpObservable, mMessage);
    }
  }

  Finish();
}

void TObservable::TNotificationCommand::Finish()
{
  if (mFinished)
  {
    return;
  }
  mFinished = true;

  // The sender first: a carrier that dies now unregisters from the
  // observer, which must still be alive for that.
  if (mpCountedSender)
  {
    TReferenceCountable* pSender = mpCountedSender;
    mpCountedSender = nullptr;
    pSender->DecRef();
  }

  mCallback.Observer()->ReleasePendingNotification();
}

// -------------------------------------------------------------------------------------------------

TObservable::TObservable()
  : mObserversAreCopies(false), mNotificationIndex(-1), mObserverCount(0)
{
}

TObservable::TObservable(const TObservable& other)
  : TWeakReferenceable(), mObserversAreCopies(false), mNotificationIndex(-1), mObserverCount(0)
{
}

TObservable::~TObservable()
{
  // Entries are taken one by one under the lock and served outside of it:
  // an observer that detaches on another thread right now removes its
  // entries under the lock, and we wait for it in UnregisterDyingObservable.
  for (;;)
  {
    TObserverInfo info;
    {
      const TCriticalSection::TLock lock(&mLock);
      if (mObservers.IsEmpty())
      {
        break;
      }
      info = mObservers.Last();
      mObservers.DeleteLast();
      mObserverCount.store(mObservers.Size(), std::memory_order_relaxed);
      SReleasePosted(info);
      // With its entry gone the observer no longer waits for us when it
      // is released (by the message below, or on another thread meanwhile):
      // held like a notification on its way, it dies only once we let go.
      info.mpObserver->AddPendingNotification();
    }

    // Observers whose deletion has begun get no message any more.
    if (!mObserversAreCopies && info.mpObserver->RefCount() >= 0)
    {
      info.mCallback.Call(this, kObserverDetached);
    }
    info.mpObserver->UnregisterDyingObservable(this);
    info.mpObserver->ReleasePendingNotification();
  }
}

bool TObservable::IsObservableList() const
{
  return false;
}

void TObservable::SetOwnerNode(TDocumentNode* pOwnerNode)
{
}

void TObservable::SetXmlNode(TXmlNode* pXmlNode)
{
}

void TObservable::OnObserverAdded(TObserver* pObserver, int deliveryMode)
{
}

void TObservable::OnObserverRemoved(TObserver* pObserver)
{
}

void TObservable::AddObserver(const TObserverCallback& callback, int deliveryMode)
{
  TObserver* pObserver = callback.Observer();

  {
    const TCriticalSection::TLock lock(&mLock);

    TObserverInfo info;
    info.mpObserver = pObserver;
    info.mCallback = callback;
    info.mDeliveryMode = deliveryMode;
    info.mpLastPosted = nullptr;
    info.mpBeforeLastPosted = nullptr;
    info.mMergeNextChange = false;
    mObservers.Append(info);
    mObserverCount.store(mObservers.Size(), std::memory_order_relaxed);
  }

  OnObserverAdded(pObserver, deliveryMode);
  pObserver->RegisterObservable(this);

  callback.Call(this, kObserverAttached);
}

void TObservable::RemoveObserver(const TObserverCallback& callback)
{
  // Removing a callback that is not registered would still lower the
  // observer's count for us and hide a remaining registration.
  if (!HasObserver(callback))
  {
    return;
  }

  TObserver* pObserver = callback.Observer();

  callback.Call(this, kObserverDetached);

  pObserver->UnregisterObservable(this);
  OnObserverRemoved(pObserver);

  const TCriticalSection::TLock lock(&mLock);
  for (int i = mObservers.Size() - 1; i >= 0; --i)
  {
    if (mObservers[i].mCallback == callback)
    {
      RemoveObserverAt(i);
      break;
    }
  }
}

void TObservable::RemoveObserver(const TObserver* pObserver)
{
  const TCriticalSection::TLock lock(&mLock);

  for (int i = mObservers.Size() - 1; i >= 0; --i)
  {
    if (mObservers[i].mpObserver == pObserver)
    {
      RemoveObserverAt(i);
    }
  }

  // While we hold our lock nobody can register the observer with us
  // again, so its bookkeeping for us is now simply empty.
  const_cast<TObserver*>(pObserver)->ForgetObservable(this);
}

void TObservable::SReleasePosted(TObserverInfo& rInfo)
{
  TNotificationCommand* posted[] = { rInfo.mpLastPosted, rInfo.mpBeforeLastPosted };
  rInfo.mpLastPosted = nullptr;
  rInfo.mpBeforeLastPosted = nullptr;
  rInfo.mMergeNextChange = false;
  for (TNotificationCommand* pCommand : posted)
  {
    if (pCommand)
    {
      pCommand->DecRef();
    }
  }
}

void TObservable::RemoveObserverAt(int index)
{
  SReleasePosted(mObservers[index]);
  mObservers.Delete(index);
  mObserverCount.store(mObservers.Size(), std::memory_order_relaxed);

  // Keep a running pass from skipping or repeating an entry.
  if (mNotificationIndex != -1 && index <= mNotificationIndex)
  {
    --mNotificationIndex;
  }
}

bool TObservable::HasObserver(const TObserverCallback& callback) const
{
  const TCriticalSection::TLock lock(&mLock);

  for (int i = mObservers.Size() - 1; i >= 0; --i)
  {
    if (mObservers[i].mCallback == callback)
    {
      return true;
    }
  }
  return false;
}

void TObservable::AddObserversOf(TObservable* pSource)
{
  const TCriticalSection::TLock lock(&mLock);
  const TCriticalSection::TLock sourceLock(&pSource->mLock);

  mObservers.PreallocateSpace(mObservers.Size() + pSource->mObservers.Size());
  mObserversAreCopies = true;

  for (int i = 0; i < pSource->mObservers.Size(); ++i)
  {
    // Every carrier's event is delivered: nothing is merged into the
    // template's notifications.
    TObserverInfo info = pSource->mObservers[i];
    info.mpLastPosted = nullptr;
    info.mpBeforeLastPosted = nullptr;
    info.mMergeNextChange = false;
    mObservers.Append(info);
    mObserverCount.store(mObservers.Size(), std::memory_order_relaxed);
    info.mpObserver->RegisterObservable(this);
  }
}

TList<TObserver*> TObservable::Observers() const
{
  const TCriticalSection::TLock lock(&mLock);

  TList<TObserver*> observers;
  observers.PreallocateSpace(mObservers.Size());
  for (int i = 0; i < mObservers.Size(); ++i)
  {
    observers.Append(mObservers[i].mpObserver);
  }
  return observers;
}

int TObservable::NumberOfObservers() const
{
  const TCriticalSection::TLock lock(&mLock);
  return mObservers.Size();
}

void TObservable::NotifyObservers(int message)
{
  NotifyObserversFrom(message, TThreadManager::kInvalidThread);
}

void TObservable::NotifyObserversFrom(int message, TThreadManager::TId notifier)
{
  // Unlocked: an observable nobody watches costs one read (of the count
  // that every change of the list stores under the lock).
  if (mObserverCount.load(std::memory_order_relaxed) == 0)
  {
    return;
  }

  TThreadManager* pManager = TThreadManager::SThreadManager();
  const TThreadManager::TId current =
    pManager ? pManager->CurrentThreadId() : TThreadManager::kUnknownThread;
  if (notifier == TThreadManager::kInvalidThread)
  {
    notifier = current;
  }

  // The audio thread never waits for another thread's pass over this
  // observable (which may run long callbacks on its thread): it hands the
  // pass to the GUI thread, from where observers bound to the audio thread
  // get it posted as from any other thread. The value itself has changed
  // already.
  if (current == TThreadManager::kAudio && !mLock.TryAcquire())
  {
    TThreadCommunicator* pCommunicator = TThreadCommunicator::SThreadCommunicator();
    TCommand* pCommand = pCommunicator
      ? new TDeferredNotificationPassCommand(this, message, notifier) : nullptr;
    if (pCommand)
    {
      pCommunicator->AddCommand(TThreadManager::kGui, pCommand);
      return;
    }
    mLock.Acquire();
  }
  else if (current != TThreadManager::kAudio)
  {
    mLock.Acquire();
  }
  // Taken above, by whichever way.
  class TRelease
  {
  public:
    explicit TRelease(TCriticalSection& rLock) : mrLock(rLock) { }
    ~TRelease() { mrLock.Release(); }

  private:
    TCriticalSection& mrLock;
  } release(mLock);
  // A registered child thread notifies as its parent.
  const TThreadManager::TId effective = (current == TThreadManager::kUnknownThread && pManager)
    ? pManager->CurrentChildThreadsParentId() : current;

  const TIndexRestorer restorer(mNotificationIndex);

  for (mNotificationIndex = 0; mNotificationIndex < mObservers.Size(); ++mNotificationIndex)
  {
    // A copy: callbacks may change the list.
    const TObserverInfo info = mObservers[mNotificationIndex];
    TObserver* pObserver = info.mpObserver;

    if (pObserver->RefCount() < 0)
    {
      continue;
    }

    if (info.mDeliveryMode == kDeliverDirect ||
        (info.mDeliveryMode == kDeliverInObserverThread && pObserver->ThreadId() == effective))
    {
      if (gIsRealThreadId(effective))
      {
        const TNotifyingThreadScope scope(effective, notifier,
          &TObserver::SNotifyingThreadIdOf, &TObserver::SSetNotifyingThreadId);
        info.mCallback.Call(this, message);
      }
      else
      {
        info.mCallback.Call(this, message);
      }
    }
    else
    {
      PostNotification(mNotificationIndex, message, notifier);
    }
  }
}

void TObservable::PostNotification(int index, int message, TThreadManager::TId notifier)
{
  TObserverInfo& rInfo = mObservers[index];
  const TThreadManager::TId receiver = rInfo.mpObserver->ThreadId();
  TThreadCommunicator* pCommunicator = TThreadCommunicator::SThreadCommunicator();

  // Only notifications that will be run can stand for later changes.
  const bool mergeable = pCommunicator && gIsRealThreadId(receiver) && !mObserversAreCopies &&
    (message == kWillChange || message == kChanged);

  if (mergeable)
  {
    TNotificationCommand* pLast = rInfo.mpLastPosted;
    TNotificationCommand* pBeforeLast = rInfo.mpBeforeLastPosted;

    if (message == kWillChange)
    {
      rInfo.mMergeNextChange = false;
      if (pLast && pLast->Message() == kWillChange && pLast->Merge(notifier))
      {
        return;
      }
      // A waiting pair takes the whole next change: its kChanged is merged
      // into the pair's, or, when that was taken meanwhile, a new pair goes.
      if (pLast && pBeforeLast && pLast->Message() == kChanged &&
          pBeforeLast->Message() == kWillChange && pBeforeLast->IsWaiting() &&
          pLast->IsWaiting())
      {
        pBeforeLast->Merge(notifier);
        rInfo.mMergeNextChange = true;
        return;
      }
    }
    else
    {
      const bool changeOfMergedPair = rInfo.mMergeNextChange;
      rInfo.mMergeNextChange = false;
      if (pLast && pLast->Message() == kChanged && pLast->Merge(notifier))
      {
        return;
      }
      if (changeOfMergedPair)
      {
        // The pair's kWillChange was delivered before this change began.
        PostNotification(index, kWillChange, notifier);
        rInfo.mMergeNextChange = false;
      }
    }
  }

  TNotificationCommand* pCommand =
    new TNotificationCommand(this, message, rInfo.mCallback, notifier);
  if (pCommand == nullptr)
  {
    // The pool is full: the notification is dropped.
    return;
  }

  if (!mergeable)
  {
    if (pCommunicator)
    {
      pCommunicator->AddCommand(receiver, pCommand);
    }
    else
    {
      // Nobody to deliver it: release it at once.
      pCommand->IncRef();
      pCommand->DecRef();
    }
    return;
  }

  // The registration's reference.
  pCommand->IncRef();
  if (rInfo.mpBeforeLastPosted)
  {
    rInfo.mpBeforeLastPosted->DecRef();
  }
  rInfo.mpBeforeLastPosted = rInfo.mpLastPosted;
  rInfo.mpLastPosted = pCommand;

  pCommunicator->AddCommand(receiver, pCommand);
}

void TObservable::WaitForPendingNotifications()
{
  TList<TThreadManager::TId> threadIds;
  {
    const TCriticalSection::TLock lock(&mLock);
    threadIds.PreallocateSpace(mObservers.Size());
    for (int i = 0; i < mObservers.Size(); ++i)
    {
      threadIds.Append(mObservers[i].mpObserver->ThreadId());
    }
  }

  TThreadCommunicator* pCommunicator = TThreadCommunicator::SThreadCommunicator();
  if (pCommunicator == nullptr)
  {
    return;
  }

  const TThreadManager::TId self = gCurrentThreadId();
  for (int i = 0; i < threadIds.Size(); ++i)
  {
    if (threadIds[i] != self)
    {
      pCommunicator->WaitTillNoMoreCommandsFor(threadIds[i]);
    }
  }
}

void TObservable::SInit()
{
}

void TObservable::SExit()
{
}

// -------------------------------------------------------------------------------------------------

TObservableBang::TObservableBang()
{
}

TObservableBang::~TObservableBang()
{
}

void* TObservableBang::operator new(size_t size)
{
  return TMemory::Alloc("TObservableBang", size);
}

void TObservableBang::operator delete(void* pMemory)
{
  TMemory::Free(pMemory);
}

// -------------------------------------------------------------------------------------------------

TObservableOneShotBang::TObservableOneShotBang()
{
}

TObservableOneShotBang::~TObservableOneShotBang()
{
}

void* TObservableOneShotBang::operator new(size_t size)
{
  return TMemory::Alloc("TObservableOneShotBang", size);
}

void TObservableOneShotBang::operator delete(void* pMemory)
{
  TMemory::Free(pMemory);
}

void TObservableOneShotBang::NotifyWillChangeThrough(TObservable* pTemplateObservable)
{
  AddObserversOf(pTemplateObservable);
  NotifyWillChange();
}

void TObservableOneShotBang::NotifyChangedThrough(TObservable* pTemplateObservable)
{
  AddObserversOf(pTemplateObservable);
  NotifyChanged();
}
