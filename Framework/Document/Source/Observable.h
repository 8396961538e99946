#pragma once

#include "Framework/CoreTypes/Source/Command.h"
#include "Framework/CoreTypes/Source/CriticalSection.h"
#include "Framework/CoreTypes/Source/List.h"
#include "Framework/CoreTypes/Source/ReferenceCountable.h"
#include "Framework/CoreTypes/Source/ThreadManager.h"
#include "Framework/CoreTypes/Source/WeakPtr.h"
#include "Framework/Document/Source/Observer.h"

#include <atomic>
#include <cstddef>

class TDocumentNode;
class TXmlNode;

// An object that tells its observers before and after it changes. Each
// registration names a callback (an observer and one of its member
// functions) and a delivery mode; callbacks for another thread than the
// notifying one are posted to that thread as notification commands.
class TObservable : public TWeakReferenceable
{
public:
  // Messages.
  enum
  {
    kObserverAttached = 0,
    kObserverDetached = 1,
    kWillChange = 2,
    kChanged = 3
  };

  // Delivery modes of a registration.
  enum
  {
    // Directly when notified in the observer's thread, else posted.
    kDeliverInObserverThread = 0,
    // Always posted, also from the observer's own thread.
    kDeliverAsync = 1,
    // Always directly, in the notifying thread.
    kDeliverDirect = 2
  };

  typedef void (TObserver::*TPObserverFunction)(TObservable* pSender, int message);

  // An observer's member function, called on that observer.
  class TObserverCallback
  {
  public:
    TObserverCallback() = default;

    template <class TClass>
    TObserverCallback(TClass* pObserver, void (TClass::*pFunction)(TObservable*, int))
      : mFunction(static_cast<TPObserverFunction>(pFunction)),
        mpObserver(static_cast<TObserver*>(pObserver))
    {
    }

    TObserver* Observer() const { return mpObserver; }
    TPObserverFunction Function() const { return mFunction; }

    void Call(TObservable* pSender, int message) const
    {
      (mpObserver->*mFunction)(pSender, message);
    }

    bool operator==(const TObserverCallback& other) const
    {
      return mpObserver == other.mpObserver && mFunction == other.mFunction;
    }
    bool operator!=(const TObserverCallback& other) const { return !(*this == other); }

  private:
    TPObserverFunction mFunction;
    TObserver* mpObserver;
  };

  class TNotificationCommand;

  // One registration. The two notifications last posted for it are kept
  // (each with a reference) so that a change can be merged into one that
  // is still waiting, instead of queueing another: a thread that never
  // runs its commands then holds at most a pair per registration.
  struct TObserverInfo
  {
    TObserver* mpObserver;
    TObserverCallback mCallback;
    int mDeliveryMode;
    TNotificationCommand* mpLastPosted;
    TNotificationCommand* mpBeforeLastPosted;
    // A kWillChange was merged into a waiting pair: its kChanged goes into
    // the pair's kChanged too.
    bool mMergeNextChange;
  };

  // A notification on its way to an observer in another thread. Keeps the
  // observer's deletion pending and a counted sender (the one-shot
  // carriers) alive until it was processed, or dropped unprocessed.
  class TNotificationCommand : public TCommand
  {
  public:
    // The notification of a change made by the sender thread.
    TNotificationCommand(TObservable* pObservable, int message,
      const TObserverCallback& callback, TThreadManager::TId sender);
    ~TNotificationCommand() override;

    void OnProcess() override;

    int Message() const { return mMessage; }
    // Not taken by the receiving thread yet.
    bool IsWaiting() const;
    // Makes the waiting notification stand for a later change by the
    // sender, who is then named when it is delivered; false when the
    // receiver took it meanwhile.
    bool Merge(TThreadManager::TId sender);

  private:
    enum { kTaken = -1000 };

    // Releases the sender and the observer's pending count, once.
    void Finish();

    TObservable* mpObservable;
    int mMessage;
    TObserverCallback mCallback;
    // The thread of the last change the notification stands for, or
    // kTaken once the receiver took it.
    std::atomic<int> mSenderThreadId;
    TReferenceCountable* mpCountedSender;
    bool mFinished;
  };

  TObservable();
  // A copy is a new observable without observers.
  TObservable(const TObservable& other);
  // Observers stay with the object they registered on.
  TObservable& operator=(const TObservable& other) { return *this; }
  virtual ~TObservable();

  virtual bool IsObservableList() const;
  // Hooks for the document nodes and their XML mirror; lists keep them.
  virtual void SetOwnerNode(TDocumentNode* pOwnerNode);
  virtual void SetXmlNode(TXmlNode* pXmlNode);
  virtual void OnObserverAdded(TObserver* pObserver, int deliveryMode);
  virtual void OnObserverRemoved(TObserver* pObserver);

  // The same callback may be added more than once; every registration is
  // served. The new callback receives kObserverAttached at once.
  void AddObserver(const TObserverCallback& callback,
    int deliveryMode = kDeliverInObserverThread);
  // Removes one registration of the callback after sending it
  // kObserverDetached. An unregistered callback is left alone.
  void RemoveObserver(const TObserverCallback& callback);
  // Removes every registration of the observer, silently.
  void RemoveObserver(const TObserver* pObserver);
  bool HasObserver(const TObserverCallback& callback) const;
  // Copies all registrations of the source (carriers take those of their
  // template), without any message.
  void AddObserversOf(TObservable* pSource);

  // The observers of all registrations, in order, duplicates included.
  TList<TObserver*> Observers() const;
  int NumberOfObservers() const;

  void NotifyObservers(int message);
  void NotifyWillChange() { NotifyObservers(kWillChange); }
  void NotifyChanged() { NotifyObservers(kChanged); }

  // Returns when the notifications that the calling thread posted to the
  // observers of this object were processed.
  void WaitForPendingNotifications();

  static void SInit();
  static void SExit();

private:
  // A pass the audio thread hands to the GUI thread.
  class TDeferredNotificationPassCommand;

  // The pass of NotifyObservers, raised by the notifier thread (the
  // calling thread, or the audio thread whose pass the GUI thread makes).
  void NotifyObserversFrom(int message, TThreadManager::TId notifier);
  // Posts the notification to the registration at index, or merges it
  // into one that is still waiting. Under the lock.
  void PostNotification(int index, int message, TThreadManager::TId notifier);
  // Lets go of the registration's kept notifications.
  static void SReleasePosted(TObserverInfo& rInfo);
  // Removes the registration at index; keeps a running pass in step.
  void RemoveObserverAt(int index);

  mutable TCriticalSection mLock;
  TList<TObserverInfo> mObservers;
  bool mObserversAreCopies;
  int mNotificationIndex;
  // The list's size for the unlocked check of NotifyObservers.
  std::atomic<int> mObserverCount;
};

// An observable without a value: a plain signal.
class TObservableBang : public TObservable
{
public:
  TObservableBang();
  ~TObservableBang() override;

  static void* operator new(size_t size);
  static void operator delete(void* pMemory);
  static void* operator new(size_t, void* pPlace) noexcept { return pPlace; }
  static void operator delete(void*, void*) noexcept { }
};

// A counted bang made for one event; subclasses carry the event's data.
// It borrows the registrations of a long-lived template bang that stands
// for everyone interested in that kind of event, so the callbacks get the
// carrier, and with it the event, as the sender. Posted notifications keep
// it alive until they were processed.
class TObservableOneShotBang : public TObservableBang, public TReferenceCountable
{
public:
  TObservableOneShotBang();
  ~TObservableOneShotBang() override;

  static void* operator new(size_t size);
  static void operator delete(void* pMemory);
  static void* operator new(size_t, void* pPlace) noexcept { return pPlace; }
  static void operator delete(void*, void*) noexcept { }

  void NotifyWillChangeThrough(TObservable* pTemplateObservable);
  void NotifyChangedThrough(TObservable* pTemplateObservable);
};
