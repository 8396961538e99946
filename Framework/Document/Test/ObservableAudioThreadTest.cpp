// A notification raised on the audio thread while another thread is in a
// pass over the same observable: the audio thread must not wait for it.

#include "Framework/CoreTypes/Source/ThreadCommunicator.h"
#include "Framework/CoreTypes/Source/ThreadManager.h"
#include "Framework/Document/Source/Observable.h"
#include "Framework/Document/Source/Observer.h"

#include "Framework/Document/Test/DocumentTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <mutex>
#include <thread>
#include <vector>

namespace
{
  class TObservableAudioThreadEnvironment : public TDocumentTestCore
  {
  public:
    TObservableAudioThreadEnvironment() : TDocumentTestCore(kThreadsAndStrings)
    {
      TObservable::SInit();
      TObserver::SInit();
    }

    ~TObservableAudioThreadEnvironment()
    {
      TThreadCommunicator::SThreadCommunicator()->ProcessCommandsForAllThreads();
      if (StartedCore())
      {
        TObserver::SExit();
        TObservable::SExit();
      }
    }
  };

  class TMessageObserver : public TObserver
  {
  public:
    explicit TMessageObserver(TThreadManager::TId threadId) : TObserver(threadId) { }

    void OnNotify(TObservable* pSender, int Message)
    {
      if (Message == TObservable::kWillChange || Message == TObservable::kChanged)
      {
        std::lock_guard<std::mutex> Lock(mMutex);
        mMessages.push_back(Message);
      }
    }

    TObservable::TObserverCallback Callback()
    {
      return TObservable::TObserverCallback(this, &TMessageObserver::OnNotify);
    }

    std::vector<int> Messages()
    {
      std::lock_guard<std::mutex> Lock(mMutex);
      return mMessages;
    }

  private:
    std::mutex mMutex;
    std::vector<int> mMessages;
  };

  // Blocks the pass it is called in until released.
  class TBlockingObserver : public TObserver
  {
  public:
    TBlockingObserver() : TObserver(TThreadManager::kUnknownThread) { }

    void OnNotify(TObservable* pSender, int Message)
    {
      if (Message == TObservable::kChanged && mBlock)
      {
        mInside = true;
        while (!mRelease)
        {
          std::this_thread::yield();
        }
      }
    }

    TObservable::TObserverCallback Callback()
    {
      return TObservable::TObserverCallback(this, &TBlockingObserver::OnNotify);
    }

    std::atomic<bool> mBlock{ false };
    std::atomic<bool> mInside{ false };
    std::atomic<bool> mRelease{ false };
  };
}

TEST(TObservableAudioThreadTest, AudioThreadHandsItsPassToTheGuiWhileAnotherThreadNotifies)
{
  TObservableAudioThreadEnvironment Environment;

  TObservable Observable;
  TMessageObserver GuiObserver(TThreadManager::kGui);
  TMessageObserver AudioObserver(TThreadManager::kAudio);
  TBlockingObserver Blocker;
  Observable.AddObserver(Blocker.Callback(), TObservable::kDeliverDirect);
  Observable.AddObserver(GuiObserver.Callback());
  Observable.AddObserver(AudioObserver.Callback());

  // Another thread is inside a pass and holds the observable.
  Blocker.mBlock = true;
  std::thread Other([&] { Observable.NotifyChanged(); });
  while (!Blocker.mInside)
  {
    std::this_thread::yield();
  }

  // The audio thread's change comes back at once, delivered to nobody yet.
  SRunAsAudioThread([&]
  {
    Observable.NotifyWillChange();
    Observable.NotifyChanged();
  });
  EXPECT_TRUE(AudioObserver.Messages().empty());

  Blocker.mBlock = false;
  Blocker.mRelease = true;
  Other.join();

  // The other thread's pass posted its message to both; the GUI makes the
  // handed-on passes and posts them on to the audio observer.
  TThreadCommunicator::SThreadCommunicator()->ProcessCommands();
  SRunAsAudioThread([&] { TThreadCommunicator::SThreadCommunicator()->ProcessCommands(); });

  for (TMessageObserver* pObserver : { &GuiObserver, &AudioObserver })
  {
    std::vector<int> Messages = pObserver->Messages();
    std::sort(Messages.begin(), Messages.end());
    const std::vector<int> Expected = { TObservable::kWillChange, TObservable::kChanged,
      TObservable::kChanged };
    EXPECT_EQ(Messages, Expected);
  }
}
