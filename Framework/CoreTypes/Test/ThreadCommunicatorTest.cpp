/*
 * Passes commands between threads that hold different ids and checks who runs them, in what order
 * and under which id. The fixture builds a thread manager, a communicator and the command pools
 * around a test, with the test thread as kGui, and takes them down in reverse order. Tests play
 * other roles by registering an id on a short-lived std::thread, posting or processing there and
 * joining it; the join also orders access to the plain variables they share. Commands append to a
 * log or record ids, so a comparison afterwards shows both order and place.
 */
#include "Framework/CoreTypes/Source/Command.h"
#include "Framework/CoreTypes/Source/CommandPool.h"
#include "Framework/CoreTypes/Source/Cpu.h"
#include "Framework/CoreTypes/Source/ThreadCommunicator.h"
#include "Framework/CoreTypes/Source/ThreadManager.h"

#include "Framework/CoreTypes/Test/CoreTypesTestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace
{
  typedef TThreadManager::TId TId;

  typedef TCountedTestCommand TProbeCommand;

  // Thread manager, communicator and command pools of the test's own,
  // in the calling thread's context; the test thread is kGui.
  class TThreadCommunicatorTest : public ::testing::Test
  {
  protected:
    void SetUp() override
    {
      // Both singletons must be gone before the fixture makes its own. A fatal failure here keeps
      // the test body from running against leftovers of another test.
      ASSERT_EQ(TThreadManager::SThreadManager(), nullptr);
      ASSERT_EQ(TThreadCommunicator::SThreadCommunicator(), nullptr);

      // The live count is static, so it is reset here; otherwise a leak in one test would also
      // fail the next one.
      TProbeCommand::sLive = 0;
      TCpu::Init();
      TThreadManager::SCreate();
      TSingleton<TThreadCommunicator>::SCreate();
      TCommand::SInit();

      mpManager = TThreadManager::SThreadManager();
      mpCommunicator = TThreadCommunicator::SThreadCommunicator();
    }

    void TearDown() override
    {
      // Runs what is still queued before the leak check, as a queued command is a live one. The
      // test body's locals are gone by now, so a test whose commands capture them by reference has
      // to get those commands processed before it returns.
      mpCommunicator->ProcessCommandsForAllThreads();
      EXPECT_EQ(TProbeCommand::sLive.load(), 0) << "a command leaked";

      TCommand::SExit();
      TSingleton<TThreadCommunicator>::SDestroy();
      TThreadManager::SDestroy();
    }

    // What a host-facing entry does around a call on the audio thread.
    template <class TFunc>
    static void SAsAudio(TFunc func)
    {
      // The first registration takes away whatever id the thread held, the second makes it kAudio.
      // They are undone in reverse order when the function returns: kAudio is given up first, then
      // the former id comes back.
      TThreadManager::TRegisterThread noRole(TThreadManager::kUnknownThread);
      TThreadManager::TRegisterThread audioRole(TThreadManager::kAudio);
      func();
    }

    // The sender is whichever thread calls this, so the same call fills different queues from
    // different threads. The tag is copied but the log is captured by reference: it has to outlive
    // the command, and nothing locks it.
    void Post(TId receiver, std::string& rLog, char tag)
    {
      mpCommunicator->AddCommand(receiver, new TProbeCommand([&rLog, tag] { rLog += tag; }));
    }

    // Copies of the singleton pointers for the test bodies and TearDown. A test that makes the
    // singletons again has to fetch both anew.
    TThreadManager* mpManager = nullptr;
    TThreadCommunicator* mpCommunicator = nullptr;
  };
}

// -------------------------------------------------------------------------

TEST_F(TThreadCommunicatorTest, ThreadManagerCreatorIsGui)
{
  // No registration was made in SetUp: creating the manager is what gave this thread kGui.
  EXPECT_EQ(mpManager->CurrentThreadId(), TThreadManager::kGui);
  EXPECT_TRUE(mpManager->ThreadIsRunning(TThreadManager::kGui));
  EXPECT_FALSE(mpManager->ThreadIsRunning(TThreadManager::kAudio));

  // A thread that never registered holds no id.
  std::thread other([&] {
    EXPECT_EQ(mpManager->CurrentThreadId(), TThreadManager::kUnknownThread);
    EXPECT_FALSE(mpManager->CurrentThreadIsChildThreadOf(TThreadManager::kAudio));
    EXPECT_EQ(mpManager->CurrentThreadsChildIndex(), -1);
  });
  other.join();
}

TEST_F(TThreadCommunicatorTest, AudioThreadRunsGuiCommandsInPostedOrder)
{
  std::string log;
  std::thread::id ranOn;
  // Starts at a value the assertion does not expect, so a command that never ran cannot pass for
  // one that ran as kAudio.
  TId ranAs = TThreadManager::kInvalidThread;

  Post(TThreadManager::kAudio, log, 'A');
  Post(TThreadManager::kAudio, log, 'B');
  mpCommunicator->AddCommand(TThreadManager::kAudio, new TProbeCommand([&] {
    log += 'C';
    ranOn = std::this_thread::get_id();
    ranAs = mpManager->CurrentThreadId();
  }));

  // Nothing runs where it was posted.
  mpCommunicator->ProcessCommands();
  // The test thread is kGui, so its ProcessCommands looks at the commands addressed to kGui and
  // leaves these three, which are for kAudio, in their queue.
  EXPECT_EQ(log, "");

  std::thread::id audioThread;
  std::thread audio([&] {
    SAsAudio([&] {
      audioThread = std::this_thread::get_id();
      mpCommunicator->ProcessCommands();
    });
  });
  audio.join();

  EXPECT_EQ(log, "ABC");
  // The posting thread and the running thread differ, and the command sees the id of the thread
  // that runs it, not that of its sender.
  EXPECT_EQ(ranOn, audioThread);
  EXPECT_EQ(ranAs, TThreadManager::kAudio);
  EXPECT_EQ(TProbeCommand::sLive.load(), 0);
}

TEST_F(TThreadCommunicatorTest, CommandsRunGroupedBySenderUnregisteredLast)
{
  std::string log;

  // Posts one command under the given id from a thread of its own. Joining before the return makes
  // the posts happen strictly one after the other, so the posting order is known to be u, g, m, v,
  // h, f.
  auto postFrom = [&](TId sender, char tag) {
    std::thread poster([&] {
      TThreadManager::TRegisterThread role(sender);
      Post(TThreadManager::kAudio, log, tag);
    });
    poster.join();
  };

  postFrom(TThreadManager::kUnknownThread, 'u');
  Post(TThreadManager::kAudio, log, 'g'); // from kGui
  postFrom(TThreadManager::kMidi, 'm');
  postFrom(TThreadManager::kUnknownThread, 'v');
  Post(TThreadManager::kAudio, log, 'h');
  postFrom(TThreadManager::kFile, 'f');

  std::thread audio([&] { SAsAudio([&] { mpCommunicator->ProcessCommands(); }); });
  audio.join();

  // The receiver empties one sender's queue after the other, so the time of posting counts only
  // within a sender: m from kMidi, g and h from kGui, f from kFile. The commands u and v of the
  // threads without an id come last, although u was posted first.
  EXPECT_EQ(log, "mghfuv");
}

// A command posted to the sender's own id is queued like others and does not run inside
// AddCommand.
TEST_F(TThreadCommunicatorTest, OwnCommandsRunAtTheNextProcessCommands)
{
  std::string log;
  Post(TThreadManager::kGui, log, 'x');
  EXPECT_EQ(log, "");

  mpCommunicator->ProcessCommands();
  EXPECT_EQ(log, "x");
}

// The audio calls' shortcut: the id it is given picks the queues, as the
// thread's own id does for ProcessCommands.
TEST_F(TThreadCommunicatorTest, ProcessingTheQueuesOfAGivenId)
{
  std::string log;
  Post(TThreadManager::kAudio, log, 'a');
  Post(TThreadManager::kAudio, log, 'b');
  Post(TThreadManager::kGui, log, 'g');

  // kUnknownThread names no receiver, so this call runs nothing although two queues hold commands.
  mpCommunicator->ProcessCommandsOf(TThreadManager::kUnknownThread);
  EXPECT_EQ(log, "");

  {
    // The block limits the registration: at its end the thread is kGui again, and the
    // ProcessCommands further down therefore finds g rather than the audio queue.
    const TThreadManager::TRegisterAudioThread audioCall;
    ASSERT_TRUE(audioCall.Registered());
    mpCommunicator->ProcessCommandsOf(TThreadManager::kAudio);
  }
  EXPECT_EQ(log, "ab");

  mpCommunicator->ProcessCommands();
  EXPECT_EQ(log, "abg");
}

// Uses TEST without the fixture, so there is no thread manager. The registration object must still
// be constructible and destructible then, and reports through Registered() that it did nothing.
TEST(TThreadManagerWithoutManagerTest, AudioCallRegistersNothing)
{
  ASSERT_EQ(TThreadManager::SThreadManager(), nullptr);
  const TThreadManager::TRegisterAudioThread audioCall;
  EXPECT_FALSE(audioCall.Registered());
}

TEST_F(TThreadCommunicatorTest, ThreadWithoutIdProcessesNothing)
{
  std::string log;
  Post(TThreadManager::kAudio, log, 'a');

  // This thread registers no id, so there is no receiver to process for. The command is not lost:
  // it stays queued until the call for all threads below, which also has to happen before log goes
  // out of scope.
  std::thread other([&] { mpCommunicator->ProcessCommands(); });
  other.join();
  EXPECT_EQ(log, "");

  mpCommunicator->ProcessCommandsForAllThreads();
  EXPECT_EQ(log, "a");
}

TEST_F(TThreadCommunicatorTest, CommandForNoReceiverIsReleasedNotRun)
{
  bool ran = false;
  mpCommunicator->AddCommand(TThreadManager::kUnknownThread,
    new TProbeCommand([&] { ran = true; }));
  // Checked straight after the post with nothing processed in between, so it is AddCommand itself
  // that let go of the command.
  EXPECT_EQ(TProbeCommand::sLive.load(), 0);

  // One the caller still holds survives.
  TPtr<TProbeCommand> pHeld(new TProbeCommand([&] { ran = true; }));
  // The communicator must leave the caller's reference alone. A count of 1 means that pHeld is the
  // sole owner; it releases the command at the end of the test, before TearDown checks the live
  // count.
  mpCommunicator->AddCommand(TThreadManager::kUnknownThread, pHeld);
  EXPECT_EQ(pHeld->RefCount(), 1);

  mpCommunicator->ProcessCommandsForAllThreads();
  EXPECT_FALSE(ran);
}

TEST_F(TThreadCommunicatorTest, GuiThreadEnteringAnAudioCallIsGuiAgainAfterIt)
{
  TId inside = TThreadManager::kInvalidThread;
  // Starts at the value the test does not want, so the check passes only if the lambda ran and
  // read false.
  bool guiFlagInside = true;

  SAsAudio([&] {
    inside = mpManager->CurrentThreadId();
    guiFlagInside = mpManager->ThreadIsRunning(TThreadManager::kGui);
    EXPECT_TRUE(mpManager->ThreadIsRunning(TThreadManager::kAudio));
  });

  EXPECT_EQ(inside, TThreadManager::kAudio);
  // A thread holds one id at a time: while the GUI thread is inside the audio call, kGui does not
  // count as running, and both flags change back afterwards.
  EXPECT_FALSE(guiFlagInside);
  EXPECT_EQ(mpManager->CurrentThreadId(), TThreadManager::kGui);
  EXPECT_TRUE(mpManager->ThreadIsRunning(TThreadManager::kGui));
  EXPECT_FALSE(mpManager->ThreadIsRunning(TThreadManager::kAudio));
}

TEST_F(TThreadCommunicatorTest, RegistrationRevertsEarlyAndAgainInTheDestructor)
{
  {
    TThreadManager::TRegisterThread audioRole(TThreadManager::kAudio);
    EXPECT_EQ(mpManager->CurrentThreadId(), TThreadManager::kAudio);

    // Ends the registration before the object dies. The destructor still runs at the end of the
    // block, and the checks after it make sure that this second turn changes nothing.
    audioRole.RevertRegistration();
    EXPECT_EQ(mpManager->CurrentThreadId(), TThreadManager::kGui);
    EXPECT_TRUE(mpManager->ThreadIsRunning(TThreadManager::kGui));
  }
  EXPECT_EQ(mpManager->CurrentThreadId(), TThreadManager::kGui);
  EXPECT_FALSE(mpManager->ThreadIsRunning(TThreadManager::kAudio));

  // A child of the audio thread holds no id of its own.
  {
    // The second argument is a child index. The child is tied to kAudio by parent id and index,
    // yet its own id is kUnknownThread and it does not make kAudio count as running.
    TThreadManager::TRegisterThread childRole(TThreadManager::kAudio, 0);
    EXPECT_EQ(mpManager->CurrentThreadId(), TThreadManager::kUnknownThread);
    EXPECT_TRUE(mpManager->CurrentThreadIsChildThreadOf(TThreadManager::kAudio));
    EXPECT_EQ(mpManager->CurrentChildThreadsParentId(), TThreadManager::kAudio);
    EXPECT_EQ(mpManager->CurrentThreadsChildIndex(), 0);
    EXPECT_FALSE(mpManager->ThreadIsRunning(TThreadManager::kAudio));
  }
  EXPECT_EQ(mpManager->CurrentThreadId(), TThreadManager::kGui);
  EXPECT_EQ(mpManager->CurrentChildThreadsParentId(), TThreadManager::kUnknownThread);
}

namespace
{
  // What a thread holds and which ids run, at one moment.
  struct TRoleSnapshot
  {
    // For a child thread this is the parent's id, as STakeSnapshot fills it; mChildIndex tells the
    // two cases apart, with -1 for a thread that is no child.
    TId mId;
    int mChildIndex;
    bool mRunning[TThreadManager::kNumberOfThreads];

    // Covers the running flags of all ids, not just the thread's own, so a registration that
    // disturbs another role's flag is noticed too.
    bool operator==(const TRoleSnapshot& Other) const
    {
      if (mId != Other.mId || mChildIndex != Other.mChildIndex)
      {
        return false;
      }
      for (int i = 0; i < TThreadManager::kNumberOfThreads; ++i)
      {
        if (mRunning[i] != Other.mRunning[i])
        {
          return false;
        }
      }
      return true;
    }
  };

  // A child's own id reads as kUnknownThread, which would make children of different parents look
  // alike. The parent id is stored instead: a child of kFile with index 0 gives kFile and 0, an
  // unregistered thread gives kUnknownThread and -1.
  TRoleSnapshot STakeSnapshot(TThreadManager* pManager)
  {
    TRoleSnapshot Snapshot;
    const int Child = pManager->CurrentThreadsChildIndex();
    Snapshot.mId = (Child == -1) ? pManager->CurrentThreadId() :
      pManager->CurrentChildThreadsParentId();
    Snapshot.mChildIndex = Child;
    for (int i = 0; i < TThreadManager::kNumberOfThreads; ++i)
    {
      Snapshot.mRunning[i] = pManager->ThreadIsRunning((TId)i);
    }
    return Snapshot;
  }
}

// The one-step registration of the audio calls leaves every thread and
// every running flag as the two nested registrations did, inside the call
// and after it, whatever the host's thread held before.
TEST_F(TThreadCommunicatorTest, AudioCallRegistrationMatchesTheNestedPair)
{
  // One state the host's thread can be in before the audio call. An id with child index -1 is held
  // by the thread itself; 0 or more registers it as a child of that id.
  struct TCase
  {
    const char* mName;
    TId mStartId;        // kUnknownThread: the thread registers nothing first
    int mStartChild;
    bool mOnGuiThread;   // the test thread, which is kGui
  };
  const TCase kCases[] =
  {
    { "unregistered host thread", TThreadManager::kUnknownThread, -1, false },
    { "GUI thread", TThreadManager::kGui, -1, true },
    { "thread holding kFile", TThreadManager::kFile, -1, false },
    { "child of kFile", TThreadManager::kFile, 0, false },
    { "thread already kAudio", TThreadManager::kAudio, -1, false },
    { "child of kAudio", TThreadManager::kAudio, 2, false },
  };

  for (const TCase& Case : kCases)
  {
    SCOPED_TRACE(Case.mName);
    TRoleSnapshot Inside[2], After[2];
    // Way 0 uses the nested pair of registrations, way 1 the one-step registration. Both start
    // from the same state and store their snapshots under their own index for the comparison
    // below.
    for (int Way = 0; Way < 2; ++Way)
    {
      const auto Run = [&] {
        // A pointer makes the starting registration optional. It lives until Run returns, so the
        // snapshots before, inside and after the call are taken with the starting role still in
        // force underneath.
        std::unique_ptr<TThreadManager::TRegisterThread> pStart;
        if (Case.mStartId != TThreadManager::kUnknownThread)
        {
          pStart.reset(new TThreadManager::TRegisterThread(Case.mStartId, Case.mStartChild));
        }
        const TRoleSnapshot Before = STakeSnapshot(mpManager);
        if (Way == 0)
        {
          SAsAudio([&] { Inside[Way] = STakeSnapshot(mpManager); });
        }
        else
        {
          const TThreadManager::TRegisterAudioThread AudioCall;
          Inside[Way] = STakeSnapshot(mpManager);
        }
        After[Way] = STakeSnapshot(mpManager);
        // Checked for each way on its own: two ways that left the same wrong state behind would
        // still be equal to each other.
        EXPECT_TRUE(After[Way] == Before);
      };
      // The GUI case has to run on the thread that made the manager. The others get a new thread
      // for each way, so nothing is carried over from way 0 to way 1.
      if (Case.mOnGuiThread)
      {
        Run();
      }
      else
      {
        std::thread Host(Run);
        Host.join();
      }
    }
    // Pins the one-step way to fixed values first, as the equality below would also hold if both
    // ways went wrong alike. For the child of kAudio the index changes from 2 to -1: inside the
    // call it is the audio thread itself.
    EXPECT_EQ(Inside[1].mId, TThreadManager::kAudio);
    EXPECT_EQ(Inside[1].mChildIndex, -1);
    EXPECT_TRUE(Inside[1].mRunning[TThreadManager::kAudio]);
    EXPECT_TRUE(Inside[1] == Inside[0]);
    EXPECT_TRUE(After[1] == After[0]);
  }
}

// Hosts move their audio calls from thread to thread, and a plug-in's
// manager may be made again: each call finds its own thread's record.
TEST_F(TThreadCommunicatorTest, AudioCallsFromChangingThreadsAndANewManager)
{
  // The inner block ends the registration before the running flag is read. mpManager is reached
  // through the fixture, so the lambda keeps working after the manager has been replaced.
  const auto AudioCall = [&](TId& rInside, bool& rRunningAfter) {
    {
      const TThreadManager::TRegisterAudioThread Registration;
      rInside = mpManager->CurrentThreadId();
    }
    rRunningAfter = mpManager->ThreadIsRunning(TThreadManager::kAudio);
  };

  for (int Round = 0; Round < 3; ++Round)
  {
    TId Inside = TThreadManager::kInvalidThread, Outside = TThreadManager::kInvalidThread;
    bool RunningAfter = true;
    std::thread Host([&] {
      AudioCall(Inside, RunningAfter);
      Outside = mpManager->CurrentThreadId();
    });
    Host.join();
    EXPECT_EQ(Inside, TThreadManager::kAudio);
    EXPECT_EQ(Outside, TThreadManager::kUnknownThread);
    EXPECT_FALSE(RunningAfter);
  }

  // The GUI thread takes an audio call, then its manager is made again:
  // the new one knows the thread as its creator, kGui, and not from the
  // old one's record (which died with the old manager).
  TId Inside = TThreadManager::kInvalidThread;
  bool RunningAfter = true;
  AudioCall(Inside, RunningAfter);
  EXPECT_EQ(Inside, TThreadManager::kAudio);
  {
    // Deliberately outlives the manager it registered with: it is destroyed when the new one is in
    // place. The last check of the test expects kGui, so the late destructor must not bring an old
    // role into the new manager.
    const TThreadManager::TRegisterThread FileRole(TThreadManager::kFile);
    EXPECT_EQ(mpManager->CurrentThreadId(), TThreadManager::kFile);
    // Empties the queues first, then destroys the communicator before the manager and creates them
    // the other way round, the same order as in SetUp and TearDown.
    mpCommunicator->ProcessCommandsForAllThreads();
    TSingleton<TThreadCommunicator>::SDestroy();
    TThreadManager::SDestroy();
    TThreadManager::SCreate();
    TSingleton<TThreadCommunicator>::SCreate();
    mpManager = TThreadManager::SThreadManager();
    mpCommunicator = TThreadCommunicator::SThreadCommunicator();
    EXPECT_EQ(mpManager->CurrentThreadId(), TThreadManager::kGui);
  }
  AudioCall(Inside, RunningAfter);
  EXPECT_EQ(Inside, TThreadManager::kAudio);
  EXPECT_FALSE(RunningAfter);
  EXPECT_EQ(mpManager->CurrentThreadId(), TThreadManager::kGui);
}

// Nobody is registered as kAudio here. After a while the waiting thread takes over the role, runs
// the commands itself and goes back to kGui, so the plain vectors are touched by one thread only.
TEST_F(TThreadCommunicatorTest, WaitingForAnAbsentAudioThreadRunsItsCommandsAsAudio)
{
  std::vector<TId> ranAs;
  std::vector<std::thread::id> ranOn;
  bool guiFlagWhileRunning = true;
  for (int i = 0; i < 3; ++i)
  {
    mpCommunicator->AddCommand(TThreadManager::kAudio, new TProbeCommand([&] {
      ranAs.push_back(mpManager->CurrentThreadId());
      ranOn.push_back(std::this_thread::get_id());
      guiFlagWhileRunning = mpManager->ThreadIsRunning(TThreadManager::kGui);
    }));
  }

  const auto start = std::chrono::steady_clock::now();
  mpCommunicator->WaitTillNoMoreCommandsFor(TThreadManager::kAudio);
  const auto waited = std::chrono::steady_clock::now() - start;

  ASSERT_EQ(ranAs.size(), 3u);
  for (int i = 0; i < 3; ++i)
  {
    EXPECT_EQ(ranAs[i], TThreadManager::kAudio);
    EXPECT_EQ(ranOn[i], std::this_thread::get_id());
  }
  EXPECT_FALSE(guiFlagWhileRunning);
  // It gave a real audio thread its chance first, and then gave up on it
  // (the upper bound only tells a hang apart from a wait).
  EXPECT_GE(waited, std::chrono::milliseconds(90));
  EXPECT_LT(waited, std::chrono::minutes(1)) << "hung waiting for an absent audio thread";

  EXPECT_EQ(mpManager->CurrentThreadId(), TThreadManager::kGui);
  EXPECT_TRUE(mpManager->ThreadIsRunning(TThreadManager::kGui));
  EXPECT_FALSE(mpManager->ThreadIsRunning(TThreadManager::kAudio));
}

TEST_F(TThreadCommunicatorTest, WaitingForARunningAudioThreadLetsItRunTheCommands)
{
  // The test posts only after this is set. If it posted earlier, kAudio might not be running yet
  // and the waiting thread could end up running the command itself, as in the test above.
  std::atomic<bool> audioRegistered(false);
  std::atomic<bool> stop(false);
  std::thread::id audioThread;
  std::thread::id ranOn;

  std::thread audio([&] {
    SAsAudio([&] {
      audioThread = std::this_thread::get_id();
      audioRegistered = true;
      // Stays registered and keeps processing in short steps, so kAudio counts as running during
      // the whole wait and the command is picked up soon.
      while (!stop.load())
      {
        mpCommunicator->ProcessCommands();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
      }
    });
  });
  while (!audioRegistered.load())
  {
    std::this_thread::yield();
  }

  mpCommunicator->AddCommand(TThreadManager::kAudio,
    new TProbeCommand([&] { ranOn = std::this_thread::get_id(); }));
  mpCommunicator->WaitTillNoMoreCommandsFor(TThreadManager::kAudio);

  EXPECT_EQ(ranOn, audioThread);

  // Has to come before the join, as the audio loop ends on this flag alone.
  stop = true;
  audio.join();
}

TEST_F(TThreadCommunicatorTest, WaitsThatReturnAtOnce)
{
  std::string log;

  // Idle queue.
  mpCommunicator->WaitTillNoMoreCommandsFor(TThreadManager::kAudio);

  // Frozen queue: nothing runs.
  Post(TThreadManager::kAudio, log, 'f');
  // Freezing applies to one pair of sender and receiver. Such a queue cannot become empty, so a
  // wait that insisted on it would not end; the wait leaves it out and returns.
  mpCommunicator->FreezeQueue(TThreadManager::kGui, TThreadManager::kAudio);
  mpCommunicator->WaitTillNoMoreCommandsFor(TThreadManager::kAudio);
  EXPECT_EQ(log, "");
  mpCommunicator->UnfreezeQueue(TThreadManager::kGui, TThreadManager::kAudio);

  // The caller's own id.
  Post(TThreadManager::kGui, log, 'g');
  // The caller is the receiver itself. This wait returns without running the queue, unlike
  // WaitTillNoMoreCommandsFrom, which processes it in a later test.
  mpCommunicator->WaitTillNoMoreCommandsFor(TThreadManager::kGui);
  EXPECT_EQ(log, "");

  // From a thread without id.
  std::thread other([&] { mpCommunicator->WaitTillNoMoreCommandsFor(TThreadManager::kAudio); });
  other.join();
  EXPECT_EQ(log, "");

  mpCommunicator->ProcessCommandsForAllThreads();
  EXPECT_EQ(log, "fg");
}

TEST_F(TThreadCommunicatorTest, WaitingForEverythingASenderPosted)
{
  std::string log;
  Post(TThreadManager::kAudio, log, 'a');
  Post(TThreadManager::kMidi, log, 'm');
  Post(TThreadManager::kGui, log, 'g'); // to itself: not waited for

  mpCommunicator->WaitTillNoMoreCommandsFrom(TThreadManager::kGui);

  // Both receivers are absent, so the caller stands in for them one after the other. They are
  // taken by id, kMidi being 0 and kAudio 2, which puts m before a although a was posted first.
  EXPECT_EQ(log, "ma");
  EXPECT_EQ(mpManager->CurrentThreadId(), TThreadManager::kGui);
  EXPECT_TRUE(mpManager->ThreadIsRunning(TThreadManager::kGui));
  EXPECT_FALSE(mpManager->ThreadIsRunning(TThreadManager::kAudio));

  mpCommunicator->ProcessCommands();
  EXPECT_EQ(log, "mag");
}

TEST_F(TThreadCommunicatorTest, ReceiverWaitingForASenderRunsTheQueueItself)
{
  std::string log;
  std::thread audio([&] {
    SAsAudio([&] { Post(TThreadManager::kGui, log, 'x'); });
  });
  audio.join();

  // kAudio is not running; the caller is the receiver.
  mpCommunicator->WaitTillNoMoreCommandsFrom(TThreadManager::kAudio);
  // The command waits for the thread that is doing the waiting. Nobody else would run it, so the
  // call has to process it instead of waiting for the queue to empty.
  EXPECT_EQ(log, "x");
}

TEST_F(TThreadCommunicatorTest, ProcessingForAllThreadsRunsLaterIdsInTheSamePass)
{
  std::string log;
  int passesSeen = 0;

  // kMidi (0) posts to kAudio (2): same pass. kAudio posts to kMidi: next pass.
  mpCommunicator->AddCommand(TThreadManager::kMidi, new TProbeCommand([&] {
    log += "m";
    Post(TThreadManager::kAudio, log, 'a');
  }));
  mpCommunicator->AddCommand(TThreadManager::kFile, new TProbeCommand([&] {
    log += "f";
    ++passesSeen;
    if (passesSeen == 1)
    {
      // kMidi has had its turn when the kFile command runs, so M is left for the second pass. The
      // first pass gives m, a, f and the second adds M.
      mpCommunicator->AddCommand(TThreadManager::kMidi, new TProbeCommand([&] { log += "M"; }));
    }
  }));

  mpCommunicator->ProcessCommandsForAllThreads();

  EXPECT_EQ(log, "mafM");
  EXPECT_EQ(mpManager->CurrentThreadId(), TThreadManager::kGui);
  // The caller took on other ids during the passes. Afterwards kGui must be the only one that
  // counts as running.
  for (int id = 0; id < TThreadManager::kNumberOfThreads; ++id)
  {
    EXPECT_EQ(mpManager->ThreadIsRunning((TId)id), id == TThreadManager::kGui) << id;
  }
}

TEST_F(TThreadCommunicatorTest, ProcessingForAllThreadsStopsAfterFivePasses)
{
  int runs = 0;
  // Each run posts the next one to kMidi until the eighth, which posts nothing. The lambda names
  // itself by reference, so repost has to live as long as a command of the chain is queued.
  std::function<void()> repost = [&] {
    ++runs;
    if (runs < 8)
    {
      mpCommunicator->AddCommand(TThreadManager::kMidi, new TProbeCommand(repost));
    }
  };
  mpCommunicator->AddCommand(TThreadManager::kMidi, new TProbeCommand(repost));

  mpCommunicator->ProcessCommandsForAllThreads();
  // A command posted to kMidi during kMidi's turn waits for the next pass, so one run happens per
  // pass. Five passes leave the sixth run queued; the second call does runs 6, 7 and 8 and finds
  // the chain at its end.
  EXPECT_EQ(runs, 5);

  mpCommunicator->ProcessCommandsForAllThreads();
  EXPECT_EQ(runs, 8);
}

TEST_F(TThreadCommunicatorTest, FreezingEverythingFromASender)
{
  std::string log;
  {
    // Freezes the queues from kGui to the receivers for the life of the object. Queues of other
    // senders stay open, as the check for kMidi shows.
    const TThreadCommunicator::TFreezeAllQueuesFrom freeze(TThreadManager::kGui);
    EXPECT_TRUE(mpCommunicator->QueueIsFrozen(TThreadManager::kGui, TThreadManager::kAudio));
    EXPECT_FALSE(mpCommunicator->QueueIsFrozen(TThreadManager::kMidi, TThreadManager::kAudio));

    Post(TThreadManager::kAudio, log, 'a');
    std::thread audio([&] { SAsAudio([&] { mpCommunicator->ProcessCommands(); }); });
    audio.join();
    // Posting into a frozen queue is allowed and the command is kept. It runs at the first
    // processing after the block has ended.
    EXPECT_EQ(log, "");
  }
  EXPECT_FALSE(mpCommunicator->QueueIsFrozen(TThreadManager::kGui, TThreadManager::kAudio));

  std::thread audio([&] { SAsAudio([&] { mpCommunicator->ProcessCommands(); }); });
  audio.join();
  EXPECT_EQ(log, "a");

  // Nothing to freeze for threads without an id.
  {
    // An id without queues of its own must not freeze someone else's; the loop looks at those of
    // kGui.
    const TThreadCommunicator::TFreezeAllQueuesFrom freeze(TThreadManager::kUnknownThread);
    for (int to = 0; to < TThreadManager::kNumberOfThreads; ++to)
    {
      EXPECT_FALSE(mpCommunicator->QueueIsFrozen(TThreadManager::kGui, (TId)to));
    }
  }
  EXPECT_FALSE(mpCommunicator->QueueIsFrozen(TThreadManager::kUnknownThread, TThreadManager::kGui));
  EXPECT_FALSE(mpCommunicator->QueueIsFrozen(TThreadManager::kGui, TThreadManager::kUnknownThread));
}

TEST_F(TThreadCommunicatorTest, ObjectsReleasedOffTheGuiThreadDieOnIt)
{
  // Notes the thread its destructor runs on, which is where the object really died, not where the
  // last reference was dropped.
  class TGuiObject : public TReferenceCountable
  {
  public:
    explicit TGuiObject(std::thread::id* pDiedOn) : mpDiedOn(pDiedOn) {}
    ~TGuiObject() override { *mpDiedOn = std::this_thread::get_id(); }

  private:
    std::thread::id* mpDiedOn;
  };

  std::thread::id diedOn;
  std::thread audio([&] {
    // The last reference goes away at the end of this lambda, on the audio thread. The object must
    // survive that and wait for kGui's next ProcessCommands.
    SAsAudio([&] { TPtr<TGuiObject> pObject(new TGuiObject(&diedOn)); });
  });
  audio.join();
  // A default thread id stands for no thread, so equality means that the destructor has not run
  // yet.
  EXPECT_EQ(diedOn, std::thread::id()) << "handed to the GUI thread";

  mpCommunicator->ProcessCommands();
  EXPECT_EQ(diedOn, std::this_thread::get_id());
}

// Two roles post a fixed number of commands to each other while each runs
// what it receives: every command arrives once, in order, and nothing is
// left alive. Commands made on the audio thread come from its own pool and
// die on the GUI thread, and the other way round.
TEST_F(TThreadCommunicatorTest, StressTwoThreadsPostingToEachOther)
{
  const int kCommandsEachWay = 20000;
  // Only against a hang: a working queue needs a small part of this.
  const auto kDeadline = std::chrono::steady_clock::now() + std::chrono::minutes(4);

  // One end of the exchange. Commands from the other side write into the receiver's TSide, and
  // they run on the receiver's thread.
  struct TSide
  {
    TId mId;
    std::vector<int> mReceived;      // touched by the receiving thread only
    std::atomic<int> mReceivedCount{0};
  };
  TSide sides[2];
  sides[0].mId = TThreadManager::kAudio;
  sides[1].mId = TThreadManager::kGui;

  // Shared by both sides, so when one gives up at the deadline the other stops as well and both
  // joins return.
  std::atomic<bool> hung(false);

  auto run = [&](int self) {
    TSide& rMe = sides[self];
    TSide& rOther = sides[1 - self];

    // Side 1 holds kGui on a thread of its own. The test thread is kGui too, but it merely waits
    // in join meanwhile and processes nothing.
    TThreadManager::TRegisterThread noRole(TThreadManager::kUnknownThread);
    TThreadManager::TRegisterThread role(rMe.mId);

    int sent = 0;
    for (;;)
    {
      // Bursts of varying size keep the pools splitting and merging.
      const int burst = 1 + (sent % 37);
      // Bursts hold 1 to 37 commands depending on the number sent so far: 0 sent gives 1, 1 sent
      // gives 2, 3 sent gives 4. The second condition cuts the last burst so that the total is
      // exact.
      for (int i = 0; i < burst && sent < kCommandsEachWay; ++i, ++sent)
      {
        // A copy made for this command; sent itself has moved on by the time the command runs.
        const int sequence = sent;
        mpCommunicator->AddCommand(rOther.mId, new TProbeCommand([&rOther, sequence] {
          rOther.mReceived.push_back(sequence);
          rOther.mReceivedCount.fetch_add(1);
        }));
      }

      mpCommunicator->ProcessCommands();

      // A side may leave only when it has both sent and received everything. Leaving after the
      // last post would strand the other side's commands in its queue.
      if (sent == kCommandsEachWay && rMe.mReceivedCount.load() >= kCommandsEachWay)
      {
        break;
      }
      if (hung.load() || std::chrono::steady_clock::now() > kDeadline)
      {
        hung = true;
        break;
      }
    }
  };

  std::thread first(run, 0);
  std::thread second(run, 1);
  first.join();
  second.join();

  ASSERT_FALSE(hung.load()) << "hung: the commands stopped arriving";
  for (int side = 0; side < 2; ++side)
  {
    const std::vector<int>& rReceived = sides[side].mReceived;
    ASSERT_EQ((int)rReceived.size(), kCommandsEachWay);
    for (int i = 0; i < kCommandsEachWay; ++i)
    {
      // Comparing the value with its position finds a lost, a doubled and a swapped command alike,
      // since the sender numbered them from 0.
      ASSERT_EQ(rReceived[i], i) << "lost, duplicated or reordered";
    }
  }
  EXPECT_EQ(TProbeCommand::sLive.load(), 0);
}
