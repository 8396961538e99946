#include "Framework/CoreTypes/Source/Exception.h"
#include "Framework/CoreTypes/Source/Fiber.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <thread>

TEST(TFiberWindowsTest, YieldAndResume)
{
  std::string Trace;
  TFiber Fiber(256 * 1024);
  EXPECT_EQ(nullptr, TFiber::SCurrent());

  Fiber.Start([&]()
  {
    EXPECT_EQ(&Fiber, TFiber::SCurrent());
    Trace += "a";
    TFiber::SYield();
    Trace += "b";
    TFiber::SYield();
    Trace += "c";
  });

  EXPECT_EQ("a", Trace);
  EXPECT_TRUE(Fiber.IsSuspended());
  EXPECT_EQ(nullptr, TFiber::SCurrent());

  Fiber.Resume();
  EXPECT_EQ("ab", Trace);
  EXPECT_TRUE(Fiber.IsSuspended());

  // Ending the suspended body.
  Fiber.Resume();
  EXPECT_EQ("abc", Trace);
  EXPECT_FALSE(Fiber.IsSuspended());

  // Resuming an ended body does nothing; the fiber takes another one.
  Fiber.Resume();
  EXPECT_EQ("abc", Trace);
  Fiber.Start([&]() { Trace += "d"; });
  EXPECT_EQ("abcd", Trace);

  // Outside a body a yield does nothing.
  TFiber::SYield();
}

TEST(TFiberWindowsTest, ExceptionsComeOutOfTheResumeThatRanThem)
{
  TFiber Fiber(256 * 1024);
  Fiber.Start([]()
  {
    TFiber::SYield();
    throw std::runtime_error("from the body");
  });
  ASSERT_TRUE(Fiber.IsSuspended());
  EXPECT_THROW(Fiber.Start([]() { }), TReadableException);

  try
  {
    Fiber.Resume();
    ADD_FAILURE() << "no exception";
  }
  catch (const std::runtime_error& rError)
  {
    EXPECT_STREQ("from the body", rError.what());
  }
  EXPECT_FALSE(Fiber.IsSuspended());
}

TEST(TFiberWindowsTest, NestedFibersAndOtherThreads)
{
  std::string Trace;
  TFiber Outer(256 * 1024);
  TFiber Inner(256 * 1024);

  Outer.Start([&]()
  {
    Inner.Start([&]()
    {
      Trace += "i";
      TFiber::SYield();
      Trace += "j";
    });
    EXPECT_EQ(&Outer, TFiber::SCurrent());
    Trace += "o";
    TFiber::SYield();
    Inner.Resume();
    Trace += "p";
  });
  EXPECT_EQ("io", Trace);

  // Another thread may carry the body on; its thread becomes a fiber only
  // for as long as it takes.
  std::thread Other([&]() { Outer.Resume(); });
  Other.join();
  EXPECT_EQ("iojp", Trace);
  EXPECT_FALSE(Outer.IsSuspended());
  EXPECT_FALSE(Inner.IsSuspended());
}
