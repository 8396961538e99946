/*
 * Drives a scheduler whose clock counts samples and checks when commands run, in which order, and
 * when they are released. A processing call first runs what is due at the current time, then
 * advances the clock to the next due command or to the end of the requested length, and returns
 * the distance covered. Callers therefore loop until the returned parts add up to their block.
 * Probe commands record the clock or append a letter to a log, and a live count, reset before each
 * test, reveals commands that were not released.
 */
#include "Framework/CoreTypes/Source/Command.h"
#include "Framework/CoreTypes/Source/CommandScheduler.h"
#include "Framework/CoreTypes/Source/Pointer.h"

#include "Framework/CoreTypes/Test/CoreTypesTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

namespace
{
  typedef TCountedTestCommand TScheduledProbe;

  class TTaggedProbe : public TScheduledProbe
  {
  public:
    // The callback is handed to the base class before mTag and mrLog are initialised. That works
    // because it reads them when the command runs, not while it is being constructed.
    TTaggedProbe(char tag, std::string& rLog)
      : TScheduledProbe([this] { mrLog += mTag; }), mTag(tag), mrLog(rLog) {}

    const char mTag;

  private:
    std::string& mrLog;
  };

  class TMatchTags : public TCommandMatch
  {
  public:
    explicit TMatchTags(std::string tags) : mTags(std::move(tags)) {}

    bool Matches(TCommand* pCommand) const override
    {
      // Commands of other types give a null cast and do not match; with an empty tag list nothing
      // matches.
      const TTaggedProbe* pProbe = dynamic_cast<const TTaggedProbe*>(pCommand);
      return pProbe && mTags.find(pProbe->mTag) != std::string::npos;
    }

  private:
    std::string mTags;
  };

  class TCommandSchedulerTest : public ::testing::Test
  {
  protected:
    void SetUp() override
    {
      TScheduledProbe::sLive = 0;
      mpScheduler = new TCommandScheduler();
    }

    void TearDown() override
    {
      // The scheduler holds the pending commands, so it has to go before the live count is
      // checked.
      mpScheduler = nullptr;
      EXPECT_EQ(TScheduledProbe::sLive.load(), 0) << "a command leaked";
    }

    // Records the scheduler's clock when the command runs.
    TScheduledProbe* ClockProbe(std::vector<int64_t>& rTimes)
    {
      // The command keeps a reference to rTimes, so the vector must still exist whenever the
      // command runs.
      return new TScheduledProbe([this, &rTimes] {
        rTimes.push_back(mpScheduler->CurrentTime());
      });
    }

    TPtr<TCommandScheduler> mpScheduler;
  };
}

TEST_F(TCommandSchedulerTest, NothingScheduledAdvancesByTheWholeBlock)
{
  EXPECT_EQ(mpScheduler->TimeToNextCommand(), -1);
  EXPECT_EQ(mpScheduler->ProcessCommands(512), 512);
  EXPECT_EQ(mpScheduler->CurrentTime(), 512);
  EXPECT_EQ(mpScheduler->ProcessCommands(0), 0);
  EXPECT_EQ(mpScheduler->CurrentTime(), 512);
}

TEST_F(TCommandSchedulerTest, BlockIsCutWhereTheCommandFallsDue)
{
  std::vector<int64_t> ranAt;
  mpScheduler->AddCommand(ClockProbe(ranAt), 100);
  EXPECT_EQ(mpScheduler->TimeToNextCommand(), 100);

  EXPECT_EQ(mpScheduler->ProcessCommands(512), 100);
  EXPECT_TRUE(ranAt.empty()) << "the first sub-block renders before the command";
  EXPECT_EQ(mpScheduler->CurrentTime(), 100);

  // The command due at 100 runs first, then the remaining 412 samples carry the clock to 512.
  EXPECT_EQ(mpScheduler->ProcessCommands(412), 412);
  ASSERT_EQ(ranAt.size(), 1u);
  EXPECT_EQ(ranAt[0], 100);
  EXPECT_EQ(mpScheduler->CurrentTime(), 512);
  EXPECT_TRUE(mpScheduler->IsEmpty());
  EXPECT_EQ(mpScheduler->TimeToNextCommand(), -1);
}

TEST_F(TCommandSchedulerTest, EqualDelaysRunInTheOrderAdded)
{
  std::string log;
  mpScheduler->AddCommand(new TTaggedProbe('a', log), 50);
  mpScheduler->AddCommand(new TTaggedProbe('b', log), 50);
  mpScheduler->AddCommand(new TTaggedProbe('c', log), 50);
  mpScheduler->AddCommand(new TTaggedProbe('x', log), 20);
  mpScheduler->AddCommand(new TTaggedProbe('z', log), 80);

  int rendered = 0;
  // The sub-blocks are 20, 30, 30 and 20: a call stops at the next due time, and the following
  // call runs what is due there.
  while (rendered < 100)
  {
    rendered += mpScheduler->ProcessCommands(100 - rendered);
  }
  EXPECT_EQ(log, "xabcz");
}

TEST_F(TCommandSchedulerTest, DelayOfZeroOrLessRunsAtOnce)
{
  for (int delay : {0, -1, -1000})
  {
    std::vector<int64_t> ranAt;
    mpScheduler->AddCommand(ClockProbe(ranAt), delay);

    // The command ran and was released inside AddCommand, without any processing call.
    EXPECT_EQ(ranAt.size(), 1u) << delay;
    EXPECT_TRUE(mpScheduler->IsEmpty()) << delay;
    EXPECT_EQ(mpScheduler->TimeToNextCommand(), -1) << delay;
    EXPECT_EQ(TScheduledProbe::sLive.load(), 0) << delay;
  }
}

TEST_F(TCommandSchedulerTest, CommandAtTheEndOfABlockRunsAtTheStartOfTheNext)
{
  std::vector<int64_t> ranAt;
  mpScheduler->AddCommand(ClockProbe(ranAt), 256);

  EXPECT_EQ(mpScheduler->ProcessCommands(256), 256);
  EXPECT_TRUE(ranAt.empty());

  EXPECT_EQ(mpScheduler->ProcessCommands(256), 256);
  ASSERT_EQ(ranAt.size(), 1u);
  EXPECT_EQ(ranAt[0], 256);
}

// Input queued at the start of a block keeps its place behind a command
// already due then, as it does for any later sample: the order of equal
// times must not depend on where a block begins.
TEST_F(TCommandSchedulerTest, QueuedCommandsKeepTheirOrderAtTheStartOfABlock)
{
  // With blocks of 256 the event falls at offset 0 of the second block, where 's' is already due;
  // with blocks of 200 it falls at offset 56 of the second block. Either way 's' was added first
  // and has to run first.
  for (int split : {256, 200})
  {
    SCOPED_TRACE(split);
    mpScheduler = new TCommandScheduler();
    std::string log;
    std::vector<int64_t> ranAt;
    mpScheduler->AddCommand(new TTaggedProbe('s', log), 256);

    int rendered = 0;
    while (rendered < 512)
    {
      const int block = std::min(split, 512 - rendered);
      if (rendered <= 256 && 256 < rendered + block)
      {
        // The event of sample 256, at its offset in this block.
        mpScheduler->QueueCommand(new TTaggedProbe('m', log), 256 - rendered);
        mpScheduler->QueueCommand(ClockProbe(ranAt), 256 - rendered);
      }
      for (int done = 0; done < block; )
      {
        // One call may cover just part of the block: with blocks of 200, the second is rendered as
        // 56 and then 144.
        done += mpScheduler->ProcessCommands(block - done);
      }
      rendered += block;
    }
    EXPECT_EQ(log, "sm");
    EXPECT_EQ(ranAt, std::vector<int64_t>({256}));
    EXPECT_TRUE(mpScheduler->IsEmpty());
  }

  // Below 0 counts as now.
  std::vector<int64_t> ranAt;
  // Unlike AddCommand, QueueCommand does not run a command at once for a delay below 0; the
  // command waits for the next processing call.
  mpScheduler->QueueCommand(ClockProbe(ranAt), -5);
  EXPECT_TRUE(ranAt.empty());
  EXPECT_EQ(mpScheduler->ProcessCommands(10), 10);
  EXPECT_EQ(ranAt, std::vector<int64_t>({mpScheduler->CurrentTime() - 10}));
}

TEST_F(TCommandSchedulerTest, CommandScheduledByACommandShortensTheSubBlock)
{
  // The due times are 1, 11 and 51: the delay of 10 counts from the clock at the moment the first
  // command runs. The four calls cover 1 + 10 + 40 + 461 = 512.
  std::vector<int64_t> ranAt;
  mpScheduler->AddCommand(new TScheduledProbe([&] {
    ranAt.push_back(mpScheduler->CurrentTime());
    mpScheduler->AddCommand(ClockProbe(ranAt), 10);
  }), 1);
  mpScheduler->AddCommand(ClockProbe(ranAt), 51);

  EXPECT_EQ(mpScheduler->ProcessCommands(512), 1);
  EXPECT_EQ(mpScheduler->ProcessCommands(511), 10) << "ends where the new command falls due";
  EXPECT_EQ(ranAt, (std::vector<int64_t>{1}));

  EXPECT_EQ(mpScheduler->ProcessCommands(501), 40);
  EXPECT_EQ(ranAt, (std::vector<int64_t>{1, 11}));

  EXPECT_EQ(mpScheduler->ProcessCommands(461), 461);
  EXPECT_EQ(ranAt, (std::vector<int64_t>{1, 11, 51}));
}

TEST_F(TCommandSchedulerTest, CommandAddedAtOnceByACommandRunsInsideIt)
{
  std::string log;
  mpScheduler->AddCommand(new TScheduledProbe([&] {
    log += '1';
    // A delay of 0 runs '2' before this call returns, and so ahead of '4', which is already due at
    // the same time.
    mpScheduler->AddCommand(new TTaggedProbe('2', log), 0);
    log += '3';
  }), 5);
  mpScheduler->AddCommand(new TTaggedProbe('4', log), 5);

  EXPECT_EQ(mpScheduler->ProcessCommands(5), 5);
  EXPECT_EQ(mpScheduler->ProcessCommands(5), 5);
  EXPECT_EQ(log, "1234");
}

// The engine's loop: sub-blocks of at least 1 that add up to the block, and
// every command runs at its exact position.
TEST_F(TCommandSchedulerTest, BlocksRenderEveryCommandOnItsSample)
{
  const int kBlockSize = 64;
  // The delays include a duplicate and both sides of block borders. The first block splits into 1,
  // 2, 14, 46 and 1; the command at 64 falls on its end and runs at the start of the second.
  const int kDelays[] = {1, 3, 3, 17, 63, 64, 65, 100, 128, 129, 200};

  std::vector<int64_t> ranAt;
  for (int delay : kDelays)
  {
    mpScheduler->AddCommand(ClockProbe(ranAt), delay);
  }

  for (int block = 0; block < 4; ++block)
  {
    int remaining = kBlockSize;
    while (remaining > 0)
    {
      const int subBlock = mpScheduler->ProcessCommands(remaining);
      // A sub-block of 0 could keep this loop from ending, so the check is fatal.
      ASSERT_GE(subBlock, 1);
      ASSERT_LE(subBlock, remaining);
      remaining -= subBlock;
    }
  }

  EXPECT_EQ(ranAt, (std::vector<int64_t>{1, 3, 3, 17, 63, 64, 65, 100, 128, 129, 200}));
  EXPECT_EQ(mpScheduler->CurrentTime(), 4 * kBlockSize);
}

TEST_F(TCommandSchedulerTest, RemoveCommands)
{
  std::string log;
  mpScheduler->AddCommand(new TTaggedProbe('a', log), 10);
  mpScheduler->AddCommand(new TTaggedProbe('b', log), 20);
  mpScheduler->AddCommand(new TTaggedProbe('c', log), 30);

  mpScheduler->RemoveCommands(TMatchTags(""));
  EXPECT_EQ(mpScheduler->TimeToNextCommand(), 10);
  EXPECT_EQ(TScheduledProbe::sLive.load(), 3);

  mpScheduler->RemoveCommands(TMatchTags("a"));
  EXPECT_EQ(mpScheduler->TimeToNextCommand(), 20);
  EXPECT_EQ(TScheduledProbe::sLive.load(), 2) << "removed commands are released";

  mpScheduler->AddCommand(new TTaggedProbe('d', log), 25);
  // Takes out the first entry, due at 20, and the one behind it, due at 25, so 'c' at 30 is next.
  mpScheduler->RemoveCommands(TMatchTags("bd"));
  EXPECT_EQ(mpScheduler->TimeToNextCommand(), 30);

  mpScheduler->RemoveCommands(TMatchTags("abcd"));
  EXPECT_TRUE(mpScheduler->IsEmpty());
  EXPECT_EQ(mpScheduler->TimeToNextCommand(), -1);

  EXPECT_EQ(mpScheduler->ProcessCommands(100), 100);
  EXPECT_EQ(log, "") << "removed commands never run";
}

TEST_F(TCommandSchedulerTest, DestructionReleasesWithoutRunning)
{
  std::string log;
  mpScheduler->AddCommand(new TTaggedProbe('a', log), 10);
  mpScheduler->AddCommand(new TTaggedProbe('b', log), 10);

  mpScheduler->RemoveAllCommands();
  EXPECT_EQ(TScheduledProbe::sLive.load(), 0);
  EXPECT_EQ(mpScheduler->TimeToNextCommand(), -1);

  // The scheduler stays usable after the removal; this command is left pending for the destructor
  // to release.
  mpScheduler->AddCommand(new TTaggedProbe('c', log), 10);
  mpScheduler = nullptr;
  EXPECT_EQ(TScheduledProbe::sLive.load(), 0);
  EXPECT_EQ(log, "");
}

TEST_F(TCommandSchedulerTest, ThrowingCommandIsReleasedAndTheExceptionPasses)
{
  // Run at once.
  EXPECT_THROW(mpScheduler->AddCommand(
    new TScheduledProbe([] { throw std::runtime_error("at once"); }), 0), std::runtime_error);
  EXPECT_EQ(TScheduledProbe::sLive.load(), 0);

  // Scheduled.
  std::string log;
  mpScheduler->AddCommand(new TScheduledProbe([] { throw std::runtime_error("due"); }), 10);
  mpScheduler->AddCommand(new TTaggedProbe('n', log), 10);

  EXPECT_EQ(mpScheduler->ProcessCommands(64), 10);
  // The exception comes before the clock advances, so it still reads 10 and the same 54 samples
  // can be asked for again. 'n', due at the same time, stays scheduled.
  EXPECT_THROW(mpScheduler->ProcessCommands(54), std::runtime_error);
  EXPECT_EQ(TScheduledProbe::sLive.load(), 1) << "the thrower is released, the other kept";
  EXPECT_EQ(mpScheduler->CurrentTime(), 10);

  // The scheduler goes on with the rest.
  EXPECT_EQ(mpScheduler->ProcessCommands(54), 54);
  EXPECT_EQ(log, "n");
}
