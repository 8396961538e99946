#include "Framework/CoreTypes/Source/Command.h"
#include "Framework/CoreTypes/Source/Cpu.h"
#include "Framework/CoreTypes/Source/GlobalStorage.h"
#include "Framework/CoreTypes/Source/Pointer.h"
#include "Framework/CoreTypes/Source/String.h"
#include "Framework/CoreTypes/Source/ThreadCommunicator.h"
#include "Framework/CoreTypes/Source/ThreadManager.h"
#include "Framework/CoreTypes/Source/WeakPtr.h"
#include "Framework/Document/Source/Observable.h"
#include "Framework/Document/Source/Observer.h"

#include "Framework/Document/Test/DocumentTestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <mutex>
#include <stdexcept>
#include <thread>
#include <vector>

namespace
{
  typedef TThreadManager::TId TId;

  // What the document library needs of the core types: thread manager
  // (the test thread is kGui), communicator and command pools, strings and
  // weak references. Started here unless the test run already started
  // them; only what was started here is taken down again.
  class TObservableTestEnvironment : public TDocumentTestCore
  {
  public:
    TObservableTestEnvironment()
      : TDocumentTestCore(kThreadsAndStrings)
    {
      TObservable::SInit();
      TObserver::SInit();
    }

    ~TObservableTestEnvironment()
    {
      TThreadCommunicator::SThreadCommunicator()->ProcessCommandsForAllThreads();

      if (StartedCore())
      {
        TObserver::SExit();
        TObservable::SExit();
      }
    }
  };

  void SProcessCommands()
  {
    TThreadCommunicator::SThreadCommunicator()->ProcessCommands();
  }

  struct TRecord
  {
    TObservable* mpSender;
    int mMessage;
    std::thread::id mThread;
    TId mNotifyingThread;
  };

  class TRecordingObserver : public TObserver
  {
  public:
    explicit TRecordingObserver(TId threadId, std::atomic<int>* pDestroyed = nullptr)
      : TObserver(threadId), mpDestroyed(pDestroyed)
    {
    }

    ~TRecordingObserver() override
    {
      if (mpDestroyed)
      {
        ++*mpDestroyed;
      }
    }

    void OnNotify(TObservable* pSender, int message)
    {
      if (mKeepRecords)
      {
        std::lock_guard<std::mutex> lock(mMutex);
        mRecords.push_back(TRecord{ pSender, message, std::this_thread::get_id(),
          TObserver::SNotifyingThreadId() });
      }
      if (mOnCall)
      {
        mOnCall(pSender, message);
      }
    }

    void OnOther(TObservable* pSender, int message)
    {
      ++mOtherCalls;
    }

    TObservable::TObserverCallback Callback()
    {
      return TObservable::TObserverCallback(this, &TRecordingObserver::OnNotify);
    }

    std::vector<TRecord> Records()
    {
      std::lock_guard<std::mutex> lock(mMutex);
      return mRecords;
    }

    // The messages received, attach and detach messages left out.
    std::vector<int> ChangeMessages()
    {
      std::vector<int> messages;
      for (const TRecord& record : Records())
      {
        if (record.mMessage == TObservable::kWillChange || record.mMessage == TObservable::kChanged)
        {
          messages.push_back(record.mMessage);
        }
      }
      return messages;
    }

    void ClearRecords()
    {
      std::lock_guard<std::mutex> lock(mMutex);
      mRecords.clear();
    }

    std::function<void(TObservable*, int)> mOnCall;
    std::atomic<int> mOtherCalls{ 0 };
    bool mKeepRecords = true;

  private:
    std::mutex mMutex;
    std::vector<TRecord> mRecords;
    std::atomic<int>* mpDestroyed;
  };

  // A carrier that counts its instances, to see who keeps it alive.
  class TCountedCarrier : public TObservableOneShotBang
  {
  public:
    TCountedCarrier() { ++sLive; }
    ~TCountedCarrier() override { --sLive; }

    static std::atomic<int> sLive;
  };

  std::atomic<int> TCountedCarrier::sLive(0);

  class TObservableTest : public ::testing::Test
  {
  protected:
    TObservableTestEnvironment mEnvironment;
  };

  const std::vector<int> kWillChangeChanged = { TObservable::kWillChange, TObservable::kChanged };
}

// -------------------------------------------------------------------------------------------------

TEST_F(TObservableTest, ObserverInItsOwnThreadIsCalledAtOnce)
{
  TObservable observable;
  TRecordingObserver observer(TThreadManager::kGui);

  observable.AddObserver(observer.Callback(), TObservable::kDeliverInObserverThread);
  observable.NotifyWillChange();
  observable.NotifyChanged();

  const std::vector<TRecord> records = observer.Records();
  ASSERT_EQ(records.size(), 3u);
  EXPECT_EQ(records[0].mMessage, TObservable::kObserverAttached);
  EXPECT_EQ(records[1].mMessage, TObservable::kWillChange);
  EXPECT_EQ(records[2].mMessage, TObservable::kChanged);
  for (const TRecord& record : records)
  {
    EXPECT_EQ(record.mpSender, &observable);
    EXPECT_EQ(record.mThread, std::this_thread::get_id());
  }
  // Delivered directly in the GUI thread, by the GUI thread.
  EXPECT_EQ(records[1].mNotifyingThread, TThreadManager::kGui);
  // Outside of any delivery.
  EXPECT_EQ(TObserver::SNotifyingThreadId(), TThreadManager::kInvalidThread);
  EXPECT_EQ(observer.RegistrationCount(&observable), 1);

  observable.RemoveObserver(observer.Callback());
  EXPECT_EQ(observer.Records().back().mMessage, TObservable::kObserverDetached);
  EXPECT_EQ(observer.RegistrationCount(&observable), 0);
  EXPECT_EQ(observable.NumberOfObservers(), 0);
}

TEST_F(TObservableTest, AudioChangeReachesGuiObserverOnlyWhenGuiProcessesCommands)
{
  TObservable observable;
  TRecordingObserver observer(TThreadManager::kGui);
  observable.AddObserver(observer.Callback(), TObservable::kDeliverInObserverThread);
  observer.ClearRecords();

  std::thread::id audioThread;
  SRunAsAudioThread([&] {
    audioThread = std::this_thread::get_id();
    observable.NotifyWillChange();
    observable.NotifyChanged();
    // Not called on the audio thread.
    EXPECT_TRUE(observer.Records().empty());
  });

  EXPECT_TRUE(observer.Records().empty());
  EXPECT_EQ(observer.PendingNotifications(), 2);

  SProcessCommands();

  const std::vector<TRecord> records = observer.Records();
  ASSERT_EQ(records.size(), 2u);
  EXPECT_EQ(records[0].mMessage, TObservable::kWillChange);
  EXPECT_EQ(records[1].mMessage, TObservable::kChanged);
  for (const TRecord& record : records)
  {
    EXPECT_EQ(record.mThread, std::this_thread::get_id());
    EXPECT_NE(record.mThread, audioThread);
    EXPECT_EQ(record.mNotifyingThread, TThreadManager::kAudio);
    EXPECT_EQ(record.mpSender, &observable);
  }
  EXPECT_EQ(observer.PendingNotifications(), 0);
  EXPECT_EQ(TObserver::SNotifyingThreadId(), TThreadManager::kInvalidThread);
}

TEST_F(TObservableTest, RegisteredChildThreadNotifiesAsItsParent)
{
  TObservable observable;
  TRecordingObserver audioObserver(TThreadManager::kAudio);
  TRecordingObserver guiObserver(TThreadManager::kGui);
  observable.AddObserver(audioObserver.Callback());
  observable.AddObserver(guiObserver.Callback());
  audioObserver.ClearRecords();
  guiObserver.ClearRecords();

  std::thread::id childThread;
  std::thread child = SStartThread([&] {
    TThreadManager::TRegisterThread noRole(TThreadManager::kUnknownThread);
    TThreadManager::TRegisterThread childRole(TThreadManager::kAudio, 0);
    childThread = std::this_thread::get_id();
    observable.NotifyChanged();
  });
  child.join();

  // The audio observer was called at once, in the child thread.
  const std::vector<TRecord> audioRecords = audioObserver.Records();
  ASSERT_EQ(audioRecords.size(), 1u);
  EXPECT_EQ(audioRecords[0].mThread, childThread);

  // The GUI observer gets it posted, from a thread without an id of its own.
  EXPECT_TRUE(guiObserver.Records().empty());
  SProcessCommands();
  const std::vector<TRecord> guiRecords = guiObserver.Records();
  ASSERT_EQ(guiRecords.size(), 1u);
  EXPECT_EQ(guiRecords[0].mNotifyingThread, TThreadManager::kUnknownThread);
}

TEST_F(TObservableTest, DeliveryModes)
{
  TObservable observable;
  TRecordingObserver direct(TThreadManager::kGui);
  TRecordingObserver async(TThreadManager::kGui);
  observable.AddObserver(direct.Callback(), TObservable::kDeliverDirect);
  observable.AddObserver(async.Callback(), TObservable::kDeliverAsync);
  direct.ClearRecords();
  async.ClearRecords();

  // Direct: called in the notifying (audio) thread.
  std::thread::id audioThread;
  SRunAsAudioThread([&] {
    audioThread = std::this_thread::get_id();
    observable.NotifyChanged();
  });
  {
    const std::vector<TRecord> records = direct.Records();
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].mThread, audioThread);
    EXPECT_EQ(records[0].mNotifyingThread, TThreadManager::kAudio);
  }

  // Async: posted, from the audio thread ...
  EXPECT_EQ(async.Records().size(), 0u);
  SProcessCommands();
  ASSERT_EQ(async.Records().size(), 1u);
  EXPECT_EQ(async.Records()[0].mNotifyingThread, TThreadManager::kAudio);

  // ... and even from the observer's own thread.
  observable.NotifyChanged();
  EXPECT_EQ(async.Records().size(), 1u);
  SProcessCommands();
  {
    const std::vector<TRecord> records = async.Records();
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[1].mNotifyingThread, TThreadManager::kGui);
  }
  EXPECT_EQ(direct.Records().size(), 2u);
}

TEST_F(TObservableTest, RemovalDuringAPassNeitherSkipsNorRepeats)
{
  TObservable observable;
  TRecordingObserver first(TThreadManager::kGui);
  TRecordingObserver second(TThreadManager::kGui);
  TRecordingObserver third(TThreadManager::kGui);
  TRecordingObserver late(TThreadManager::kGui);

  observable.AddObserver(first.Callback());
  observable.AddObserver(second.Callback());
  observable.AddObserver(third.Callback());

  // The second removes itself and the first, and adds a late observer,
  // which is served in the same pass.
  bool done = false;
  second.mOnCall = [&](TObservable*, int message) {
    if (message == TObservable::kChanged && !done)
    {
      done = true;
      observable.RemoveObserver(second.Callback());
      observable.RemoveObserver(first.Callback());
      observable.AddObserver(late.Callback());
    }
  };

  observable.NotifyChanged();

  EXPECT_EQ(first.ChangeMessages(), std::vector<int>{ TObservable::kChanged });
  EXPECT_EQ(second.ChangeMessages(), std::vector<int>{ TObservable::kChanged });
  EXPECT_EQ(third.ChangeMessages(), std::vector<int>{ TObservable::kChanged });
  EXPECT_EQ(late.ChangeMessages(), std::vector<int>{ TObservable::kChanged });

  // Only third and late are left.
  observable.NotifyWillChange();
  EXPECT_EQ(first.ChangeMessages().size(), 1u);
  EXPECT_EQ(second.ChangeMessages().size(), 1u);
  EXPECT_EQ(third.ChangeMessages().size(), 2u);
  EXPECT_EQ(late.ChangeMessages().size(), 2u);
}

TEST_F(TObservableTest, NestedNotificationGetsACompletePassAndTheOuterOneContinues)
{
  TObservable observable;
  TRecordingObserver first(TThreadManager::kGui);
  TRecordingObserver second(TThreadManager::kGui);
  observable.AddObserver(first.Callback());
  observable.AddObserver(second.Callback());

  std::vector<std::pair<char, int>> order;
  first.mOnCall = [&](TObservable*, int message) {
    order.push_back({ 'a', message });
    if (message == TObservable::kWillChange)
    {
      observable.NotifyChanged();
    }
  };
  second.mOnCall = [&](TObservable*, int message) { order.push_back({ 'b', message }); };

  observable.NotifyWillChange();

  const std::vector<std::pair<char, int>> expected = {
    { 'a', TObservable::kWillChange },
    { 'a', TObservable::kChanged },
    { 'b', TObservable::kChanged },
    { 'b', TObservable::kWillChange } };
  EXPECT_EQ(order, expected);
}

TEST_F(TObservableTest, SameCallbackTwiceIsServedTwice)
{
  TObservable observable;
  TRecordingObserver observer(TThreadManager::kGui);

  observable.AddObserver(observer.Callback());
  observable.AddObserver(observer.Callback());
  EXPECT_EQ(observer.RegistrationCount(&observable), 2);

  observable.NotifyChanged();
  EXPECT_EQ(observer.ChangeMessages().size(), 2u);

  observable.RemoveObserver(observer.Callback());
  EXPECT_EQ(observer.RegistrationCount(&observable), 1);
  observer.ClearRecords();
  observable.NotifyChanged();
  EXPECT_EQ(observer.ChangeMessages().size(), 1u);

  // Only the same member function on the same object matches.
  TRecordingObserver other(TThreadManager::kGui);
  EXPECT_TRUE(observable.HasObserver(observer.Callback()));
  EXPECT_FALSE(observable.HasObserver(other.Callback()));
  EXPECT_FALSE(observable.HasObserver(
    TObservable::TObserverCallback(&observer, &TRecordingObserver::OnOther)));

  // An unregistered callback is left alone: no message, no bookkeeping.
  other.ClearRecords();
  observable.RemoveObserver(other.Callback());
  EXPECT_TRUE(other.Records().empty());
  EXPECT_EQ(observer.RegistrationCount(&observable), 1);
}

TEST_F(TObservableTest, DestroyedObservableDetachesLastRegisteredFirst)
{
  TRecordingObserver first(TThreadManager::kGui);
  TRecordingObserver second(TThreadManager::kGui);
  std::vector<char> order;
  first.mOnCall = [&](TObservable*, int message) {
    if (message == TObservable::kObserverDetached) order.push_back('1');
  };
  second.mOnCall = [&](TObservable*, int message) {
    if (message == TObservable::kObserverDetached) order.push_back('2');
  };

  {
    TObservable observable;
    observable.AddObserver(first.Callback());
    observable.AddObserver(second.Callback());
  }
  EXPECT_EQ(order, (std::vector<char>{ '2', '1' }));

  // A carrier only borrowed its registrations: it sends nothing.
  order.clear();
  TObservableBang templateBang;
  templateBang.AddObserver(first.Callback());
  {
    TPtr<TObservableOneShotBang> pCarrier(new TObservableOneShotBang());
    pCarrier->NotifyChangedThrough(&templateBang);
    EXPECT_EQ(first.RegistrationCount(pCarrier), 1);
  }
  EXPECT_TRUE(order.empty());
  const std::vector<TRecord> records = first.Records();
  ASSERT_FALSE(records.empty());
  EXPECT_EQ(records.back().mMessage, TObservable::kChanged);
  EXPECT_NE(records.back().mpSender, &templateBang);
  EXPECT_EQ(first.RegistrationCount(&templateBang), 1);
}

TEST_F(TObservableTest, ObserverReleasedByItsDetachMessageOutlivesTheDyingObservable)
{
  // The dying observable still unregisters the observer after the
  // message, so the observer must not die before it let go: the last
  // reference is dropped while the observer's own callback runs.
  std::atomic<int> destroyed(0);
  int destroyedDuringMessage = -1;
  TPtr<TRecordingObserver> pObserver(new TRecordingObserver(TThreadManager::kGui, &destroyed));
  pObserver->mKeepRecords = false;
  {
    TObservable observable;
    observable.AddObserver(pObserver->Callback());
    pObserver->mOnCall = [&](TObservable*, int message) {
      if (message != TObservable::kObserverDetached)
      {
        return;
      }
      // Only the stack from here on: the closure lives in the observer.
      TPtr<TRecordingObserver>& rHolder = pObserver;
      std::atomic<int>& rDestroyed = destroyed;
      int& rDestroyedDuringMessage = destroyedDuringMessage;
      rHolder = nullptr;
      rDestroyedDuringMessage = rDestroyed.load();
    };
  }
  EXPECT_EQ(destroyedDuringMessage, 0);
  EXPECT_EQ(destroyed.load(), 1);
}

TEST_F(TObservableTest, PostedCarrierStaysAliveUntilProcessed)
{
  TObservableBang templateBang;
  TRecordingObserver observer(TThreadManager::kGui);
  templateBang.AddObserver(observer.Callback());
  observer.ClearRecords();

  TObservable* pSentCarrier = nullptr;
  SRunAsAudioThread([&] {
    TPtr<TCountedCarrier> pCarrier(new TCountedCarrier());
    pSentCarrier = pCarrier;
    pCarrier->NotifyWillChangeThrough(&templateBang);
  });

  // The audio thread let go of it; the posted notification holds it.
  EXPECT_EQ(TCountedCarrier::sLive.load(), 1);

  observer.mOnCall = [&](TObservable* pSender, int) {
    // Alive during the call.
    EXPECT_EQ(TCountedCarrier::sLive.load(), 1);
    EXPECT_EQ(pSender, pSentCarrier);
  };
  SProcessCommands();
  ASSERT_EQ(observer.Records().size(), 1u);
  EXPECT_EQ(TCountedCarrier::sLive.load(), 0);
  EXPECT_EQ(observer.RegistrationCount(pSentCarrier), 0);
}

TEST_F(TObservableTest, NotificationToAnObserverWithoutThreadIsDroppedWithoutLeak)
{
  TObservableBang templateBang;
  TRecordingObserver observer(TThreadManager::kUnknownThread);
  templateBang.AddObserver(observer.Callback());
  observer.ClearRecords();

  {
    TPtr<TCountedCarrier> pCarrier(new TCountedCarrier());
    pCarrier->NotifyChangedThrough(&templateBang);
  }
  // Released at once: neither the carrier nor the pending count is kept.
  EXPECT_EQ(TCountedCarrier::sLive.load(), 0);
  EXPECT_EQ(observer.PendingNotifications(), 0);
  SProcessCommands();
  EXPECT_TRUE(observer.Records().empty());
}

TEST_F(TObservableTest, CallbackExceptionsLeaveTheObservableUsable)
{
  TObservable observable;
  TRecordingObserver thrower(TThreadManager::kGui);
  observable.AddObserver(thrower.Callback());
  thrower.mOnCall = [](TObservable*, int message) {
    if (message == TObservable::kChanged) throw std::runtime_error("callback failed");
  };

  EXPECT_THROW(observable.NotifyChanged(), std::runtime_error);

  // Index restored and lock released: another thread can add an observer,
  // and the next pass starts from the first registration.
  TRecordingObserver other(TThreadManager::kGui);
  std::thread adder = SStartThread([&] { observable.AddObserver(other.Callback()); });
  adder.join();
  thrower.mOnCall = nullptr;
  thrower.ClearRecords();
  observable.NotifyWillChange();
  EXPECT_EQ(thrower.ChangeMessages(), std::vector<int>{ TObservable::kWillChange });
  EXPECT_EQ(other.ChangeMessages(), std::vector<int>{ TObservable::kWillChange });
  EXPECT_EQ(TObserver::SNotifyingThreadId(), TThreadManager::kInvalidThread);

  // A posted notification whose callback throws still lets go of its
  // carrier and its pending count.
  TObservableBang templateBang;
  templateBang.AddObserver(thrower.Callback());
  thrower.mOnCall = [](TObservable*, int message) {
    if (message == TObservable::kChanged) throw std::runtime_error("posted callback failed");
  };
  SRunAsAudioThread([&] {
    TPtr<TCountedCarrier> pCarrier(new TCountedCarrier());
    pCarrier->NotifyChangedThrough(&templateBang);
  });
  EXPECT_EQ(TCountedCarrier::sLive.load(), 1);
  SProcessCommands();
  EXPECT_EQ(TCountedCarrier::sLive.load(), 0);
  EXPECT_EQ(thrower.PendingNotifications(), 0);
  EXPECT_EQ(TObserver::SNotifyingThreadId(), TThreadManager::kInvalidThread);
}

TEST_F(TObservableTest, ObserverDeletedWhileNotificationsArePendingDiesAfterTheLast)
{
  std::atomic<int> destroyed(0);
  TObservable observable;
  TPtr<TRecordingObserver> pObserver(new TRecordingObserver(TThreadManager::kGui, &destroyed));
  observable.AddObserver(pObserver->Callback());
  TRecordingObserver* pRaw = pObserver;

  // Three changes wait as one pair.
  SRunAsAudioThread([&] {
    for (int i = 0; i < 3; ++i)
    {
      observable.NotifyWillChange();
      observable.NotifyChanged();
    }
  });
  EXPECT_EQ(pRaw->PendingNotifications(), 2);

  pRaw->ClearRecords();
  pObserver = nullptr;

  // Detached at once, deletion deferred.
  EXPECT_EQ(observable.NumberOfObservers(), 0);
  EXPECT_EQ(destroyed.load(), 0);
  EXPECT_EQ(pRaw->RefCount(), -1);

  SProcessCommands();

  // None of them reached it, and the last one deleted it.
  EXPECT_EQ(destroyed.load(), 1);
}

TEST_F(TObservableTest, AudioObserverDeferredDeletionIsHandedToTheGuiThread)
{
  std::atomic<int> destroyed(0);
  TObservable observable;
  TPtr<TRecordingObserver> pObserver(new TRecordingObserver(TThreadManager::kAudio, &destroyed));
  observable.AddObserver(pObserver->Callback());
  TRecordingObserver* pRaw = pObserver;

  // Posted from the GUI thread to the audio observer.
  observable.NotifyWillChange();
  observable.NotifyChanged();
  pRaw->ClearRecords();
  pObserver = nullptr;
  EXPECT_EQ(destroyed.load(), 0);

  // The audio thread processes the last notification; the object belongs
  // to the GUI, so it is deleted there.
  SRunAsAudioThread([&] {
    SProcessCommands();
    EXPECT_EQ(destroyed.load(), 0);
  });
  EXPECT_EQ(destroyed.load(), 0);

  SProcessCommands();
  EXPECT_EQ(destroyed.load(), 1);
}

TEST_F(TObservableTest, WaitForPendingNotificationsRunsWhatThisThreadPosted)
{
  TObservable observable;
  TRecordingObserver audioObserver(TThreadManager::kAudio);
  observable.AddObserver(audioObserver.Callback());
  audioObserver.ClearRecords();

  observable.NotifyChanged();
  EXPECT_TRUE(audioObserver.Records().empty());

  // Nobody holds the audio role: the wait takes it over and runs the queue.
  observable.WaitForPendingNotifications();
  const std::vector<TRecord> records = audioObserver.Records();
  ASSERT_EQ(records.size(), 1u);
  EXPECT_EQ(records[0].mNotifyingThread, TThreadManager::kGui);
  EXPECT_EQ(audioObserver.PendingNotifications(), 0);
}

TEST_F(TObservableTest, FreezingHoldsBackWhatTheObserversThreadPosts)
{
  TRecordingObserver guiObserver(TThreadManager::kGui);
  TRecordingObserver audioObserver(TThreadManager::kAudio);
  TObservable observable;
  observable.AddObserver(audioObserver.Callback());
  audioObserver.ClearRecords();

  EXPECT_FALSE(guiObserver.NotificationsAreFrozen());
  {
    const TObserver::TFreezeNotifications freeze(&guiObserver);
    EXPECT_TRUE(guiObserver.NotificationsAreFrozen());
    EXPECT_FALSE(audioObserver.NotificationsAreFrozen());

    observable.NotifyChanged();
    SRunAsAudioThread([] { SProcessCommands(); });
    EXPECT_TRUE(audioObserver.Records().empty());
  }
  EXPECT_FALSE(guiObserver.NotificationsAreFrozen());

  SRunAsAudioThread([] { SProcessCommands(); });
  EXPECT_EQ(audioObserver.ChangeMessages(), std::vector<int>{ TObservable::kChanged });

  // A null observer freezes nothing; an observer without thread is never frozen.
  const TObserver::TFreezeNotifications none(nullptr);
  EXPECT_FALSE(guiObserver.NotificationsAreFrozen());
  TRecordingObserver unbound(TThreadManager::kUnknownThread);
  EXPECT_FALSE(unbound.NotificationsAreFrozen());
}

TEST_F(TObservableTest, ForwardingObserverAndGuiObject)
{
  struct TOwner
  {
    void OnNotification(TObservable* pSender, int message) { mMessages.push_back(message); }
    std::vector<int> mMessages;
  };

  TOwner owner;
  TObservable observable;
  {
    TPtr<TForwardingObserver<TOwner> > pForwarder(
      new TForwardingObserver<TOwner>(&owner, &TOwner::OnNotification));
    EXPECT_EQ(pForwarder->ThreadId(), TThreadManager::kGui);
    observable.AddObserver(TObservable::TObserverCallback(pForwarder.Object(),
      &TForwardingObserver<TOwner>::OnNotification));
    observable.NotifyChanged();
    EXPECT_EQ(owner.mMessages,
      (std::vector<int>{ TObservable::kObserverAttached, TObservable::kChanged }));
  }
  // Releasing it detached it.
  EXPECT_EQ(observable.NumberOfObservers(), 0);

  class TTestGuiObject : public TGuiObject
  {
  public:
    void OnNotify(TObservable*, int) { ++mCalls; }
    int mCalls = 0;
  };

  TTestGuiObject* pGuiObject = new TTestGuiObject();
  TWeakPtr<TTestGuiObject> pWatcher(pGuiObject);
  EXPECT_EQ(pGuiObject->ThreadId(), TThreadManager::kGui);
  observable.AddObserver(TObservable::TObserverCallback(pGuiObject, &TTestGuiObject::OnNotify));
  {
    TPtr<TTestGuiObject> pHolder(pGuiObject);
  }
  EXPECT_EQ(pWatcher.Object(), nullptr);
  EXPECT_EQ(observable.NumberOfObservers(), 0);
}

// -------------------------------------------------------------------------------------------------

namespace
{
  // Fails the test and ends the process when the work does not finish in
  // time: a deadlock cannot be recovered from.
  void SRunWithDeadlockWatch(const std::function<void()>& work, const char* pWhat)
  {
    std::mutex mutex;
    std::condition_variable finished;
    bool done = false;

    std::thread watchdog([&] {
      std::unique_lock<std::mutex> lock(mutex);
      if (!finished.wait_for(lock, std::chrono::seconds(120), [&] { return done; }))
      {
        std::fprintf(stderr, "deadlock: %s did not finish\n", pWhat);
        std::fflush(stderr);
        std::abort();
      }
    });

    work();

    {
      std::lock_guard<std::mutex> lock(mutex);
      done = true;
    }
    finished.notify_all();
    watchdog.join();
  }
}

TEST_F(TObservableTest, StressAddingObserversWhileAnotherThreadDestroysObservers)
{
  TObservableBang templateBang;
  TRecordingObserver steady(TThreadManager::kGui);
  steady.mKeepRecords = false;

  const int kRounds = 3000;
  const int kMaxBacklog = 200;
  std::atomic<bool> stop(false);
  std::atomic<int> destroyed(0);
  int created = 0;

  SRunWithDeadlockWatch([&] {
    // Unregistered thread: registers and removes an observer and sends
    // carrier events, which copy the template's registrations (taking
    // the template's and the carrier's locks, then each observer's).
    std::thread carrierThread = SStartThread([&] {
      while (!stop.load())
      {
        // Every carrier waits for the GUI thread to deliver its event.
        // Without a bound on the backlog the two threads starve each other
        // (they share the steady observer's lock, which is not fair) and
        // the backlog grows faster than the GUI thread can work it off.
        if (steady.PendingNotifications() > kMaxBacklog)
        {
          std::this_thread::yield();
          continue;
        }
        templateBang.AddObserver(steady.Callback());
        TPtr<TObservableOneShotBang> pCarrier(new TObservableOneShotBang());
        pCarrier->NotifyChangedThrough(&templateBang);
        pCarrier = nullptr;
        templateBang.RemoveObserver(steady.Callback());
      }
    });

    // GUI thread: observers come and go while the carriers fly.
    for (int i = 0; i < kRounds; ++i)
    {
      TPtr<TRecordingObserver> pObserver(new TRecordingObserver(TThreadManager::kGui, &destroyed));
      pObserver->mKeepRecords = false;
      ++created;
      templateBang.AddObserver(pObserver->Callback());
      if (i % 7 == 0)
      {
        SProcessCommands();
      }
      pObserver = nullptr;
    }

    stop.store(true);
    carrierThread.join();
  }, "adding observers while destroying observers");

  SProcessCommands();
  EXPECT_EQ(destroyed.load(), created);
  EXPECT_EQ(templateBang.NumberOfObservers(), 0);
  EXPECT_EQ(steady.PendingNotifications(), 0);
}

TEST_F(TObservableTest, StressDeletionRacesWithNotificationsFromTheAudioThread)
{
  TObservable observable;
  const int kRounds = 2000;
  std::atomic<int> destroyed(0);
  std::atomic<int> created(0);
  std::atomic<bool> stop(false);

  SRunWithDeadlockWatch([&] {
    // Audio observers die on the GUI thread while the audio thread
    // processes the notifications that the GUI posted to them.
    std::thread audio = SStartThread([&] {
      TThreadManager::TRegisterThread noRole(TThreadManager::kUnknownThread);
      TThreadManager::TRegisterThread audioRole(TThreadManager::kAudio);
      while (!stop.load())
      {
        SProcessCommands();
        observable.NotifyChanged();
      }
      SProcessCommands();
    });

    for (int i = 0; i < kRounds; ++i)
    {
      TPtr<TRecordingObserver> pAudioObserver(
        new TRecordingObserver(TThreadManager::kAudio, &destroyed));
      TPtr<TRecordingObserver> pGuiObserver(
        new TRecordingObserver(TThreadManager::kGui, &destroyed));
      pAudioObserver->mKeepRecords = false;
      pGuiObserver->mKeepRecords = false;
      created += 2;
      observable.AddObserver(pAudioObserver->Callback());
      observable.AddObserver(pGuiObserver->Callback());
      observable.NotifyWillChange();
      observable.NotifyChanged();
      pAudioObserver = nullptr;
      SProcessCommands();
      pGuiObserver = nullptr;
    }

    stop.store(true);
    audio.join();
  }, "deleting observers during notifications");

  TThreadCommunicator::SThreadCommunicator()->ProcessCommandsForAllThreads();
  EXPECT_EQ(destroyed.load(), created.load());
  EXPECT_EQ(observable.NumberOfObservers(), 0);
}

// -------------------------------------------------------------------------------------------------
// Notifications that wait for a thread that does not run its commands.

TEST_F(TObservableTest, APassHandedOnByTheAudioThreadNamesTheAudioThread)
{
  TObservable observable;
  TRecordingObserver gui(TThreadManager::kGui);
  TRecordingObserver audio(TThreadManager::kAudio);
  TRecordingObserver blocker(TThreadManager::kGui);
  observable.AddObserver(blocker.Callback());
  observable.AddObserver(gui.Callback());
  observable.AddObserver(audio.Callback());

  // While the GUI thread's pass holds the observable, the audio thread
  // changes it: it cannot take the lock and hands its pass on.
  bool handedOn = false;
  blocker.mOnCall = [&](TObservable*, int message) {
    if (message == TObservable::kChanged && !handedOn)
    {
      handedOn = true;
      SRunAsAudioThread([&] { observable.NotifyChanged(); });
    }
  };
  gui.ClearRecords();
  audio.ClearRecords();
  observable.NotifyChanged();
  ASSERT_TRUE(handedOn);
  ASSERT_EQ(gui.Records().size(), 1u);
  EXPECT_EQ(gui.Records()[0].mNotifyingThread, TThreadManager::kGui);

  // The GUI thread makes the pass in the audio thread's name.
  SProcessCommands();
  {
    const std::vector<TRecord> records = gui.Records();
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[1].mThread, std::this_thread::get_id());
    EXPECT_EQ(records[1].mNotifyingThread, TThreadManager::kAudio);
  }

  // Observers of the audio thread get one posted notification for both
  // changes, naming the later one's thread.
  SRunAsAudioThread([] { SProcessCommands(); });
  {
    const std::vector<TRecord> records = audio.Records();
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].mNotifyingThread, TThreadManager::kAudio);
  }
  blocker.mOnCall = nullptr;
}

TEST_F(TObservableTest, WaitingNotificationsStandForLaterChangesAndNameTheLastChanger)
{
  TObservable observable;
  TRecordingObserver gui(TThreadManager::kGui);
  observable.AddObserver(gui.Callback());
  gui.ClearRecords();

  SRunAsAudioThread([&] {
    for (int i = 0; i < 100; ++i)
    {
      observable.NotifyWillChange();
      observable.NotifyChanged();
    }
  });
  // The last change comes from a thread without an id.
  std::thread other([&] {
    observable.NotifyWillChange();
    observable.NotifyChanged();
  });
  other.join();
  EXPECT_EQ(gui.PendingNotifications(), 2);

  SProcessCommands();
  const std::vector<TRecord> records = gui.Records();
  ASSERT_EQ(records.size(), 2u);
  EXPECT_EQ(records[0].mMessage, TObservable::kWillChange);
  EXPECT_EQ(records[1].mMessage, TObservable::kChanged);
  EXPECT_EQ(records[0].mNotifyingThread, TThreadManager::kUnknownThread);
  EXPECT_EQ(records[1].mNotifyingThread, TThreadManager::kUnknownThread);

  // A bang that only says "changed" waits as one notification.
  TObservableBang bang;
  bang.AddObserver(gui.Callback());
  gui.ClearRecords();
  SRunAsAudioThread([&] {
    for (int i = 0; i < 50; ++i)
    {
      bang.NotifyChanged();
    }
  });
  EXPECT_EQ(gui.PendingNotifications(), 1);
  SProcessCommands();
  EXPECT_EQ(gui.Records().size(), 1u);
}

TEST_F(TObservableTest, MergedNotificationsKeepWillChangeAndChangedInPairs)
{
  TObservable observable;
  TRecordingObserver gui(TThreadManager::kGui);
  observable.AddObserver(gui.Callback());
  gui.ClearRecords();

  // The GUI thread takes notifications while the other thread changes.
  std::atomic<bool> done(false);
  std::thread changer([&] {
    TThreadManager::TRegisterThread noRole(TThreadManager::kUnknownThread);
    TThreadManager::TRegisterThread audioRole(TThreadManager::kAudio);
    for (int i = 0; i < 20000; ++i)
    {
      observable.NotifyWillChange();
      observable.NotifyChanged();
    }
    done = true;
  });
  while (!done)
  {
    SProcessCommands();
  }
  changer.join();
  SProcessCommands();

  const std::vector<TRecord> records = gui.Records();
  ASSERT_FALSE(records.empty());
  ASSERT_EQ(records.size() % 2, 0u);
  for (size_t i = 0; i < records.size(); ++i)
  {
    ASSERT_EQ(records[i].mMessage, (i % 2 == 0) ? TObservable::kWillChange : TObservable::kChanged)
      << "record " << i << " of " << records.size();
  }
  EXPECT_EQ(gui.PendingNotifications(), 0);
}
