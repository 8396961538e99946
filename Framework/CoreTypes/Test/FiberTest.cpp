/*
 * Checks that a fiber runs its body on a stack of its own and passes control back and forth with
 * the code that started it. Start runs the body up to its first SYield or its end, Resume
 * continues it from there, and an exception that leaves the body comes out of whichever of the two
 * calls was running it. A fiber may be started again once its body has ended, but not while it is
 * suspended.
 */
#include "Framework/CoreTypes/Source/Fiber.h"

#include <gtest/gtest.h>

#include <cstring>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

// Fills a frame of the given size at every level, so a stack that is too
// small or shared with the caller shows as a crash or as corrupted values.
int gDeepSum(int Depth)
{
  // With 16 KiB per level, gDeepSum(200) fills 201 frames, a little over 3 MB of stack. volatile
  // keeps the array from being optimised away.
  volatile char Frame[16 * 1024];
  std::memset((char*)Frame, Depth & 0x7f, sizeof(Frame));
  const int Below = Depth > 0 ? gDeepSum(Depth - 1) : 0;
  // Read after the deeper calls have returned, so damage done by them shows. Intact frames give
  // the sum of Depth & 0x7f over the levels: gDeepSum(2) is 2 + 1 + 0 = 3.
  return Below + Frame[Depth % sizeof(Frame)];
}

} // namespace

TEST(TFiberTest, BodyRunsUntilItYieldsAndCarriesOnWhereItStopped)
{
  std::vector<std::string> Steps;
  TFiber Fiber;
  EXPECT_EQ(TFiber::SCurrent(), nullptr);

  Fiber.Start([&] {
    EXPECT_EQ(TFiber::SCurrent(), &Fiber);
    int Local = 1;
    Steps.push_back("body 1");
    TFiber::SYield();
    Local += 1;
    Steps.push_back("body " + std::to_string(Local));
    TFiber::SYield();
    Local += 1;
    Steps.push_back("body " + std::to_string(Local));
  });
  Steps.push_back("host after start");
  EXPECT_TRUE(Fiber.IsSuspended());
  EXPECT_EQ(TFiber::SCurrent(), nullptr);

  Fiber.Resume();
  Steps.push_back("host after resume");
  EXPECT_TRUE(Fiber.IsSuspended());
  Fiber.Resume();
  EXPECT_FALSE(Fiber.IsSuspended());
  // Resuming a finished body does nothing.
  Fiber.Resume();

  EXPECT_EQ(Steps, (std::vector<std::string> { "body 1", "host after start", "body 2",
    "host after resume", "body 3" }));
}

TEST(TFiberTest, ExceptionsOfTheBodyReachTheCallThatRanIt)
{
  TFiber Fiber;
  // The body throws before any yield, so Start itself passes the exception on, and the fiber can
  // be used again at once.
  EXPECT_THROW(Fiber.Start([] { throw std::runtime_error("at once"); }), std::runtime_error);
  EXPECT_FALSE(Fiber.IsSuspended());

  Fiber.Start([] {
    TFiber::SYield();
    throw std::runtime_error("after a yield");
  });
  ASSERT_TRUE(Fiber.IsSuspended());
  try
  {
    Fiber.Resume();
    FAIL() << "no exception";
  }
  catch (const std::runtime_error& Error)
  {
    EXPECT_STREQ(Error.what(), "after a yield");
  }
  EXPECT_FALSE(Fiber.IsSuspended());

  // Caught inside, an exception stays inside.
  int Caught = 0;
  Fiber.Start([&] {
    try
    {
      TFiber::SYield();
      throw std::runtime_error("inside");
    }
    catch (const std::runtime_error&)
    {
      ++Caught;
    }
  });
  EXPECT_NO_THROW(Fiber.Resume());
  EXPECT_EQ(Caught, 1);
}

TEST(TFiberTest, StartsAgainAfterEachBodyAndKeepsADeepStackApart)
{
  TFiber Fiber;
  for (int Run = 0; Run < 3; ++Run)
  {
    int Sum = -1;
    Fiber.Start([&] {
      const int First = gDeepSum(200);
      TFiber::SYield();
      // Stays -1 unless the second half runs, and becomes 0 only if both deep calls give the same
      // sum.
      Sum = gDeepSum(200) - First;
    });
    // The host's own deep call between the two halves must not touch the
    // fiber's frames.
    EXPECT_EQ(gDeepSum(100), gDeepSum(100));
    Fiber.Resume();
    EXPECT_EQ(Sum, 0) << "run " << Run;
  }
}

TEST(TFiberTest, AFiberStartedInsideAFiberYieldsToItsOwnStarter)
{
  std::vector<std::string> Steps;
  TFiber Outer;
  TFiber Inner;
  Outer.Start([&] {
    Inner.Start([&] {
      Steps.push_back("inner");
      TFiber::SYield();
      Steps.push_back("inner again");
    });
    Steps.push_back("outer");
    // Inner's yield came back here, so the current fiber is Outer again and not null.
    EXPECT_EQ(TFiber::SCurrent(), &Outer);
    TFiber::SYield();
    // Inner runs to its end inside this call, then Outer goes on; hence "inner again" comes before
    // "outer again".
    Inner.Resume();
    Steps.push_back("outer again");
  });
  EXPECT_EQ(TFiber::SCurrent(), nullptr);
  Outer.Resume();
  EXPECT_FALSE(Outer.IsSuspended());
  EXPECT_FALSE(Inner.IsSuspended());
  EXPECT_EQ(Steps, (std::vector<std::string> { "inner", "outer", "inner again",
    "outer again" }));
}

TEST(TFiberTest, StartingASuspendedFiberIsRefused)
{
  TFiber Fiber;
  Fiber.Start([] { TFiber::SYield(); });
  EXPECT_ANY_THROW(Fiber.Start([] { }));
  // The refused Start left the first body suspended, and it still has to be finished.
  Fiber.Resume();
  EXPECT_FALSE(Fiber.IsSuspended());
  // Yielding outside any fiber is no switch.
  TFiber::SYield();
}
