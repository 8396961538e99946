/*
 * Exercises the readable exceptions, the crash guard and the stack walk. A guarded region pushes a
 * jump buffer, saves its context there, and is re-entered through that buffer when the handler is
 * invoked; each push needs its own pop, or SRunningInExceptionHandler stays true for the tests
 * that follow on the same thread. gRunGuardedRegionAndJump plays one such region through and
 * reports what it saw, while gCrashLogLinesInLog reads the log back so that the logged frames can
 * be compared with a fresh stack walk.
 */
#include "Framework/CoreTypes/Source/Exception.h"

#include "Framework/CoreTypes/Source/Log.h"

#include <gtest/gtest.h>

#include <csetjmp>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

// -----------------------------------------------------------------------------
// Readable exceptions
// -----------------------------------------------------------------------------

TEST(TReadableExceptionTest, CarriesItsMessage)
{
  const TReadableException Exception(TString("Something went wrong"));
  EXPECT_EQ(Exception.Message(), TString("Something went wrong"));
  EXPECT_STREQ(Exception.what(), "Something went wrong");

  try
  {
    throw TReadableException(TString("File not found: 'a.txt'"));
  }
  catch (const std::exception& Caught)
  {
    EXPECT_STREQ(Caught.what(), "File not found: 'a.txt'");
  }

  // Copies keep the message (exceptions are copied when thrown).
  const TReadableException Copy(Exception);
  EXPECT_EQ(Copy.Message(), Exception.Message());
}

TEST(TReadableExceptionTest, OutOfMemoryCarriesTheStandardText)
{
  try
  {
    throw TOutOfMemoryException();
  }
  catch (const TReadableException& Caught)
  {
    EXPECT_EQ(Caught.Message(), TOutOfMemoryException::sErrorMessage);
    EXPECT_TRUE(Caught.Message().StartsWith(TString("Out of Memory! Please try to free up some memory")));
    EXPECT_TRUE(Caught.Message().EndsWith(TString("check the amount of allowed locked memory.")));
  }
}

// -----------------------------------------------------------------------------
// Crash guard
// -----------------------------------------------------------------------------

TEST(TStructuredExceptionHandlerTest, NestedRegionsPushAndPop)
{
  EXPECT_FALSE(TStructuredExceptionHandler::SRunningInExceptionHandler());

  TStructuredExceptionHandler::TSigJmpBuffer& rOuter = TStructuredExceptionHandler::SPushJumpBuffer();
  // A new buffer is zero-filled.
  TStructuredExceptionHandler::TSigJmpBuffer Zero;
  // memset clears padding bytes too, which lets memcmp compare the whole struct.
  std::memset(&Zero, 0, sizeof(Zero));
  EXPECT_EQ(std::memcmp(&rOuter, &Zero, sizeof(Zero)), 0);
  EXPECT_TRUE(TStructuredExceptionHandler::SRunningInExceptionHandler());

  // An inner region comes and goes while the outer one stays, so a single pop must not end the
  // guarded state. rOuter is not used past this point, as a push may move the buffers.
  TStructuredExceptionHandler::SPushJumpBuffer();
  TStructuredExceptionHandler::SPopJumpBuffer();
  EXPECT_TRUE(TStructuredExceptionHandler::SRunningInExceptionHandler());

  TStructuredExceptionHandler::SPopJumpBuffer();
  EXPECT_FALSE(TStructuredExceptionHandler::SRunningInExceptionHandler());
}

TEST(TStructuredExceptionHandlerTest, EachThreadHasItsOwnStack)
{
  // This region stays open for the whole life of the other thread. With a stack shared between
  // threads, the first check over there would see it.
  TStructuredExceptionHandler::SPushJumpBuffer();

  bool OtherSawEmptyStack = false;
  bool OtherSawItsOwnPush = false;
  bool OtherEndedEmpty = false;

  std::thread Other([&]()
  {
    OtherSawEmptyStack = !TStructuredExceptionHandler::SRunningInExceptionHandler();
    TStructuredExceptionHandler::SPushJumpBuffer();
    TStructuredExceptionHandler::SPushJumpBuffer();
    OtherSawItsOwnPush = TStructuredExceptionHandler::SRunningInExceptionHandler();
    TStructuredExceptionHandler::SPopJumpBuffer();
    TStructuredExceptionHandler::SPopJumpBuffer();
    OtherEndedEmpty = !TStructuredExceptionHandler::SRunningInExceptionHandler();
  });
  // The lambda writes plain bools by reference; join orders those writes before the reads below.
  Other.join();

  EXPECT_TRUE(OtherSawEmptyStack);
  EXPECT_TRUE(OtherSawItsOwnPush);
  EXPECT_TRUE(OtherEndedEmpty);

  // The other thread's pops did not touch this thread's stack.
  EXPECT_TRUE(TStructuredExceptionHandler::SRunningInExceptionHandler());
  TStructuredExceptionHandler::SPopJumpBuffer();
  EXPECT_FALSE(TStructuredExceptionHandler::SRunningInExceptionHandler());
}

namespace
{
  // Runs one guarded region below Depth - 1 outer ones and jumps back
  // through its buffer; returns what the region saw.
  struct TGuardResult
  {
    // Set on the direct path, before the jump.
    bool mWorkRan = false;
    // Set on the path entered by the jump.
    bool mRecovered = false;
    bool mHandled = false;
    // Stays 0 when the jump never arrives.
    int mCapturedFrames = 0;
  };

  TGuardResult gRunGuardedRegionAndJump(int Depth)
  {
    // Depth 1 pushes nothing here; depth 10 pushes nine, which makes the guarded buffer the tenth.
    for (int i = 0; i < Depth - 1; ++i)
    {
      TStructuredExceptionHandler::SPushJumpBuffer();
    }

    // Locals changed between saving the context and jumping back have indeterminate values after
    // the jump unless they are volatile. WorkRan is such a case: it is set before the jump and
    // read after it.
    volatile bool WorkRan = false;
    volatile bool Recovered = false;
    volatile bool Handled = false;
    volatile int CapturedFrames = 0;

    // Taken after the outer pushes, and nothing is pushed until the jump, so the reference still
    // names the top buffer when it is used.
    TStructuredExceptionHandler::TSigJmpBuffer& rBuffer =
      TStructuredExceptionHandler::SPushJumpBuffer();
    // The saved context is only valid while this function is active, so the save has to stay in
    // this body and not move into a helper that returns. It gives 0 on the direct pass and a
    // non-zero value when the jump lands here.
    if (MORVEX_SAVE_JUMP_CONTEXT(rBuffer.mBuffer) == 0)
    {
      WorkRan = true;
      TStructuredExceptionHandler::SInvokeExceptionHander();
    }
    else
    {
      Handled = TStructuredExceptionHandler::SHandleException();
      Recovered = true;

      // The frames the handler logs: everything outside its own two.
      TList<uint64_t> Frames;
      // The count depends on the call depth of this line. Moving it into a helper could add a
      // frame, and the total would no longer match the lines the handler logged.
      TStackWalk::GetStack(Frames, -1, 1);
      CapturedFrames = Frames.Size();
    }
    // Both branches meet here, so the guarded buffer is popped once whether or not the jump took
    // place.
    TStructuredExceptionHandler::SPopJumpBuffer();

    for (int i = 0; i < Depth - 1; ++i)
    {
      TStructuredExceptionHandler::SPopJumpBuffer();
    }

    TGuardResult Result;
    Result.mWorkRan = WorkRan;
    Result.mRecovered = Recovered;
    Result.mHandled = Handled;
    Result.mCapturedFrames = CapturedFrames;
    return Result;
  }
}

namespace
{
  // Counts the "CrashLog: " marks in the current log file. A file that cannot be opened leaves the
  // text empty and gives 0.
  int gCrashLogLinesInLog()
  {
    std::ifstream File(TLog::SLog()->FileName().StdCString(TString::kFileSystemEncoding));
    std::stringstream Text;
    Text << File.rdbuf();

    int Count = 0;
    const std::string Content = Text.str();
    for (size_t Pos = Content.find("CrashLog: "); Pos != std::string::npos;
         Pos = Content.find("CrashLog: ", Pos + 1))
    {
      ++Count;
    }
    return Count;
  }
}

TEST(TStructuredExceptionHandlerTest, JumpComesBackThroughTheTopBuffer)
{
  // The log may already hold crash lines from earlier tests, so only the growth counts: 12 lines
  // before and 20 after stand for 8 logged frames.
  const int LinesBefore = gCrashLogLinesInLog();

  const TGuardResult Result = gRunGuardedRegionAndJump(1);
  EXPECT_TRUE(Result.mWorkRan);
  EXPECT_TRUE(Result.mRecovered);
  EXPECT_TRUE(Result.mHandled);
  EXPECT_FALSE(TStructuredExceptionHandler::SRunningInExceptionHandler());

  // One "CrashLog" line per captured frame, without the two innermost.
  ASSERT_GT(Result.mCapturedFrames, 0);
  EXPECT_EQ(gCrashLogLinesInLog() - LinesBefore, Result.mCapturedFrames);
}

TEST(TStructuredExceptionHandlerTest, JumpWorksAfterTheStackGrew)
{
  // The stack starts with room for 8 buffers; the top one here lives in a
  // grown list.
  const TGuardResult Result = gRunGuardedRegionAndJump(10);
  EXPECT_TRUE(Result.mRecovered);
  EXPECT_TRUE(Result.mHandled);
  EXPECT_FALSE(TStructuredExceptionHandler::SRunningInExceptionHandler());
}

TEST(TStructuredExceptionHandlerTest, JumpOnAnotherThread)
{
  TGuardResult Result;
  // A new thread begins with an empty stack, so depth 2 gives one outer region and the guarded
  // one. Result is read only after the join.
  std::thread Other([&]() { Result = gRunGuardedRegionAndJump(2); });
  Other.join();

  EXPECT_TRUE(Result.mRecovered);
  EXPECT_FALSE(TStructuredExceptionHandler::SRunningInExceptionHandler());
}

// -----------------------------------------------------------------------------
// Stack walk
// -----------------------------------------------------------------------------

TEST(TStackWalkTest, CapturesAndRendersFrames)
{
  TList<uint64_t> All;
  TStackWalk::GetStack(All, -1, 0);
  // Keeps the expected size below above zero when two frames are skipped.
  ASSERT_GT(All.Size(), 2);

  TList<uint64_t> Skipped;
  TStackWalk::GetStack(Skipped, -1, 2);
  // Both walks start in this function at the same depth, so they differ by the skipped frames
  // alone.
  EXPECT_EQ(Skipped.Size(), All.Size() - 2);

  // The Windows walk stops after the frame numbered MaxFrames (from 0).
#if defined(_WIN32)
  const int kFramesPastTheLimit = 1;
#else
  const int kFramesPastTheLimit = 0;
#endif
  TList<uint64_t> Limited;
  TStackWalk::GetStack(Limited, 2, 0);
  // A limit of 2 gives frames 0, 1 and 2 on Windows, and two frames elsewhere.
  EXPECT_EQ(Limited.Size(), 2 + kFramesPastTheLimit);

  // Frames are appended to what the list holds.
  TStackWalk::GetStack(Limited, 1, 0);
  // The limit of 1 adds two frames on Windows, 3 + 2 = 5, and one elsewhere, 2 + 1 = 3.
  EXPECT_EQ(Limited.Size(), 3 + 2 * kFramesPastTheLimit);

  TList<uint64_t> None;
  // Skipping more frames than the stack holds must leave the list empty.
  TStackWalk::GetStack(None, -1, 1000);
  EXPECT_TRUE(None.IsEmpty());

  TList<std::string> Lines;
  TStackWalk::DumpStack(All, Lines);
  // Each address yields one line, so indexes in Lines match those in All.
  ASSERT_EQ(Lines.Size(), All.Size());
  for (int i = 0; i < Lines.Size(); ++i)
  {
    EXPECT_FALSE(Lines[i].empty());
  }

  TList<std::string> NoLines;
  TStackWalk::DumpStack(TList<uint64_t>(), NoLines);
  EXPECT_TRUE(NoLines.IsEmpty());
}
