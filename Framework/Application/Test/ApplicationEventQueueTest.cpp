#include "Framework/Application/Source/ApplicationEventQueue.h"
#include "Framework/Application/Test/ApplicationTestEnvironment.h"

#include "Framework/CoreTypes/Source/Exception.h"

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

namespace
{
  // An event with a name, so that the log shows which one a listener saw.
  class TNamedEvent : public TApplicationEvent
  {
  public:
    explicit TNamedEvent(const std::string& Name)
      : TApplicationEvent(kGenericEvent), mName(Name) { }

    std::string mName;
  };

  // Logs "listener:event" for each event it is offered and then runs its
  // reaction; answers what the reaction answers (true without one).
  class TLoggingListener : public TApplicationEventListener
  {
  public:
    TLoggingListener(const std::string& Name, std::vector<std::string>& rLog)
      : mName(Name), mrLog(rLog) { }

    int HandledEventTypes() const override { return TApplicationEvent::kGenericEvent; }

    bool HandleEvent(TApplicationEvent* pEvent) override
    {
      const TNamedEvent* pNamed = dynamic_cast<TNamedEvent*>(pEvent);
      const std::string EventName = pNamed ? pNamed->mName : "?";
      mrLog.push_back(mName + ":" + EventName);
      return mReaction ? mReaction(EventName) : true;
    }

    std::function<bool(const std::string& EventName)> mReaction;

  private:
    const std::string mName;
    std::vector<std::string>& mrLog;
  };

  class TApplicationEventQueueTest : public ::testing::Test
  {
  protected:
    void SetUp() override
    {
      gCreateApplicationEventQueue();
      TApplicationTestEnvironment::sMessages.clear();
    }

    void TearDown() override
    {
      mListeners.clear();
      gDestroyApplicationEventQueue();
    }

    TApplicationEventQueueImpl* Queue() const
    {
      return static_cast<TApplicationEventQueueImpl*>(TApplicationEventQueue::SInstance());
    }

    // A counted listener that the fixture owns.
    TLoggingListener* Add(const std::string& Name)
    {
      mListeners.push_back(TPtr<TLoggingListener>(new TLoggingListener(Name, mLog)));
      return mListeners.back();
    }

    // Drops the fixture's reference: the listener dies unless someone
    // else holds it.
    void Release(TLoggingListener* pListener)
    {
      for (auto& rpListener : mListeners)
      {
        if (rpListener.Object() == pListener)
        {
          rpListener = nullptr;
        }
      }
    }

    void Send(const std::string& Name)
    {
      Queue()->SendEvent(TPtr<TApplicationEvent>(new TNamedEvent(Name)));
    }

    void Post(const std::string& Name)
    {
      Queue()->QueueEvent(TPtr<TApplicationEvent>(new TNamedEvent(Name)));
    }

    std::vector<std::string> TakeLog()
    {
      std::vector<std::string> Log;
      Log.swap(mLog);
      return Log;
    }

    std::vector<std::string> mLog;
    std::vector<TPtr<TLoggingListener> > mListeners;
  };

  typedef std::vector<std::string> TLog;
}

TEST_F(TApplicationEventQueueTest, QueueIsPerContextAndListenersRegisterThemselves)
{
  ASSERT_NE(Queue(), nullptr);
  EXPECT_EQ(Queue()->NumberOfListeners(), 0);
  Add("a");
  Add("b");
  EXPECT_EQ(Queue()->NumberOfListeners(), 2);

  // Every later context makes its own queue and loses it with the context.
  TApplicationEventQueue* pOurs = Queue();
  const TGlobalStorage::TContextId Context = TGlobalStorage::SCreateNewContext();
  {
    TGlobalStorage::TContextSwitch Switch(Context);
    TApplicationEventQueue* pOther = TApplicationEventQueue::SInstance();
    ASSERT_NE(pOther, nullptr);
    EXPECT_NE(pOther, pOurs);
    EXPECT_EQ(static_cast<TApplicationEventQueueImpl*>(pOther)->NumberOfListeners(), 0);
  }
  TGlobalStorage::SDestroyContext(Context);

  Release(mListeners[1]);
  EXPECT_EQ(Queue()->NumberOfListeners(), 1);
}

TEST_F(TApplicationEventQueueTest, ListenersSeeEventsInOrderUntilOneConsumesThem)
{
  Add("a");
  Add("b")->mReaction = [](const std::string&) { return false; };
  Add("c");

  Send("e");
  EXPECT_EQ(TakeLog(), (TLog{"a:e", "b:e"}));
}

TEST_F(TApplicationEventQueueTest, RemovalsDuringADispatchSkipNobody)
{
  struct TCase
  {
    const char* mpWhat;
    // Which listener "b" destroys while handling the event.
    int mDestroyed;
    TLog mExpected;
  };
  const TCase kCases[] =
  {
    {"itself", 1, {"a:e", "b:e", "c:e", "d:e"}},
    {"an earlier one", 0, {"a:e", "b:e", "c:e", "d:e"}},
    {"a later one", 2, {"a:e", "b:e", "d:e"}},
  };

  for (const TCase& Case : kCases)
  {
    SCOPED_TRACE(Case.mpWhat);
    mListeners.clear();
    TLoggingListener* pListeners[] = {Add("a"), Add("b"), Add("c"), Add("d")};
    TLoggingListener* pDoomed = pListeners[Case.mDestroyed];
    pListeners[1]->mReaction = [this, pDoomed](const std::string&)
    {
      Release(pDoomed);
      return true;
    };

    Send("e");
    EXPECT_EQ(TakeLog(), Case.mExpected);
    EXPECT_EQ(Queue()->NumberOfListeners(), 3);

    // The next dispatch starts from the first listener again.
    Send("f");
    EXPECT_EQ(TakeLog().size(), 3u);
  }
}

TEST_F(TApplicationEventQueueTest, UncountedListenerCanDestroyItselfWhileHandling)
{
  // Not owned by any TPtr: the queue must not take and drop a reference.
  TLoggingListener* pListener = new TLoggingListener("raw", mLog);
  pListener->mReaction = [pListener](const std::string&)
  {
    pListener->Delete();
    return true;
  };
  Add("after");

  Send("e");
  EXPECT_EQ(TakeLog(), (TLog{"raw:e", "after:e"}));
  EXPECT_EQ(Queue()->NumberOfListeners(), 1);
}

TEST_F(TApplicationEventQueueTest, ListenerRegisteredDuringADispatchGetsTheRunningEvent)
{
  Add("a")->mReaction = [this](const std::string& EventName)
  {
    if (EventName == "e")
    {
      Add("late");
    }
    return true;
  };
  Add("b");

  Send("e");
  EXPECT_EQ(TakeLog(), (TLog{"a:e", "b:e", "late:e"}));
}

TEST_F(TApplicationEventQueueTest, NestedSendRunsFromTheStartAndTheOuterOneContinues)
{
  Add("a");
  Add("b")->mReaction = [this](const std::string& EventName)
  {
    if (EventName == "outer")
    {
      Send("inner");
    }
    return true;
  };
  TLoggingListener* pC = Add("c");
  pC->mReaction = [this, pC](const std::string& EventName)
  {
    // A removal inside the nested dispatch corrects the nested loop only.
    if (EventName == "inner")
    {
      Release(mListeners[0]);
    }
    return true;
  };
  Add("d");

  Send("outer");
  EXPECT_EQ(TakeLog(), (TLog{"a:outer", "b:outer", "a:inner", "b:inner", "c:inner",
    "d:inner", "c:outer", "d:outer"}));
}

TEST_F(TApplicationEventQueueTest, QueuedEventsWithoutListenersAreDropped)
{
  Post("early");
  Queue()->DispatchQueuedEvents();
  EXPECT_EQ(Queue()->NumberOfQueuedEvents(), 0);

  Add("a");
  Queue()->DispatchQueuedEvents();
  EXPECT_TRUE(TakeLog().empty());
}

TEST_F(TApplicationEventQueueTest, EventsPostedWhileQueuedOnesRunGoOutInTheSamePass)
{
  Add("a")->mReaction = [this](const std::string& EventName)
  {
    if (EventName == "first")
    {
      Post("posted meanwhile");
    }
    return true;
  };

  Post("first");
  Post("second");
  EXPECT_TRUE(TakeLog().empty());

  Queue()->DispatchQueuedEvents();
  EXPECT_EQ(TakeLog(), (TLog{"a:first", "a:second", "a:posted meanwhile"}));
  EXPECT_EQ(Queue()->NumberOfQueuedEvents(), 0);

  Queue()->DispatchQueuedEvents();
  EXPECT_TRUE(TakeLog().empty());
}

TEST_F(TApplicationEventQueueTest, SameListenerTwiceSeesEachEventTwiceAndLosesTheLaterEntry)
{
  TLoggingListener* pA = Add("a");
  Add("b");
  Queue()->AddListener(pA);

  Send("e");
  EXPECT_EQ(TakeLog(), (TLog{"a:e", "b:e", "a:e"}));

  Queue()->RemoveListener(pA);
  Send("f");
  EXPECT_EQ(TakeLog(), (TLog{"a:f", "b:f"}));
}

TEST_F(TApplicationEventQueueTest, OutOfMemoryInAListenerShowsOneErrorAndTheSenderGoesOn)
{
  Add("a")->mReaction = [](const std::string& EventName) -> bool
  {
    if (EventName == "e")
    {
      throw TOutOfMemoryException();
    }
    return true;
  };
  Add("b");

  EXPECT_NO_THROW(Send("e"));
  EXPECT_EQ(TakeLog(), (TLog{"a:e"}));
  ASSERT_EQ(TApplicationTestEnvironment::sMessages.size(), 1u);
  EXPECT_EQ(TApplicationTestEnvironment::sMessages[0],
    gUtf8(TOutOfMemoryException::sErrorMessage));

  Send("f");
  EXPECT_EQ(TakeLog(), (TLog{"a:f", "b:f"}));
}

TEST_F(TApplicationEventQueueTest, ThrowingListenerInAQueuedPassRepeatsNoEvent)
{
  bool Thrown = false;
  Add("a")->mReaction = [&Thrown](const std::string& EventName) -> bool
  {
    if (EventName == "2" && !Thrown)
    {
      Thrown = true;
      throw std::runtime_error("listener failed");
    }
    return true;
  };
  Add("b");

  Post("1");
  Post("2");
  Post("3");
  EXPECT_THROW(Queue()->DispatchQueuedEvents(), std::runtime_error);
  EXPECT_EQ(TakeLog(), (TLog{"a:1", "b:1", "a:2"}));
  EXPECT_TRUE(TApplicationTestEnvironment::sMessages.empty());

  // The next frame delivers what was left, once; the dispatch index was
  // restored, so a plain send starts from the first listener.
  Queue()->DispatchQueuedEvents();
  EXPECT_EQ(TakeLog(), (TLog{"a:3", "b:3"}));
  Send("4");
  EXPECT_EQ(TakeLog(), (TLog{"a:4", "b:4"}));
}

TEST_F(TApplicationEventQueueTest, EventsRememberTheirContextAndKind)
{
  const TPtr<TApplicationEvent> pEvent(new TBeginOfNewFrameEvent());
  EXPECT_EQ(pEvent->Kind(), TApplicationEvent::kGenericEvent);
  EXPECT_EQ(pEvent->GlobalContextId(), TGlobalStorage::SCurrentContext());
  EXPECT_TRUE(pEvent->OnShouldBeDeletedInGui());
}
