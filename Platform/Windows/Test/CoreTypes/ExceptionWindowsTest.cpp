// The crash guard and the crash report on Windows.

#include "Platform/Windows/Test/CoreTypes/WindowsCoreTypesTestEnvironment.h"

#include "Framework/CoreTypes/Source/File.h"
#include "Framework/CoreTypes/Source/Log.h"
#include "Platform/Windows/Test/CoreTypes/LogContentWindows.h"
#include "Platform/Windows/Source/CoreTypes/ExceptionWindows.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
  // The outer volatile makes the compiler load the pointer anew, so it can't know that it is null;
  // the inner one keeps the store itself. Without them the fault could be optimised away.
  volatile int* volatile spNowhere = nullptr;

  // A guarded region as the plug-in entry has it; answers whether the guard
  // caught a fault.
  __attribute__((noinline)) bool SFaultInGuardedRegion()
  {
    TStructuredExceptionHandler::TSigJmpBuffer& rBuffer =
      TStructuredExceptionHandler::SPushJumpBuffer();
    // The context is saved in this function because its frame must still be alive when the guard
    // jumps back. The save answers 0 at first and something else after a jump, and either way out
    // pops the buffer once.
    if (MORVEX_SAVE_JUMP_CONTEXT(rBuffer.mBuffer) != 0)
    {
      TStructuredExceptionHandler::SPopJumpBuffer();
      return true;
    }
    *spNowhere = 1;
    TStructuredExceptionHandler::SPopJumpBuffer();
    return false;
  }

  bool sHostHandlerRan = false;

  LONG CALLBACK SHostHandler(EXCEPTION_POINTERS* pInfo)
  {
    if (pInfo->ExceptionRecord->ExceptionCode == 0xE0000001)
    {
      sHostHandlerRan = true;
      // Continuing makes RaiseException return as if nothing had happened, and the test goes on
      // behind it.
      return EXCEPTION_CONTINUE_EXECUTION;
    }
    return EXCEPTION_CONTINUE_SEARCH;
  }

  // Frames of a known depth below the caller.
  __attribute__((noinline)) void SWalkFrom(int Depth, TList<uint64_t>& All,
    TList<uint64_t>& Limited)
  {
    if (Depth > 0)
    {
      SWalkFrom(Depth - 1, All, Limited);
      // Work left to do after the call keeps it from becoming a tail call or a loop, so each level
      // really has a frame of its own.
      asm volatile("" ::: "memory");
      return;
    }
    // Frame 0 lies in GetStack, frame 1 here; from frame 2 on both walks
    // see the same callers.
    TStackWalk::GetStack(All, -1, 0);
    // Frames 2 to 5 are recorded, four in all.
    TStackWalk::GetStack(Limited, 5, 2);
  }
}

TEST(WindowsCrashGuardTest, FaultInGuardedRegionIsReportedAndSurvived)
{
  // The log may already hold earlier reports, so just the text added from here on is searched.
  const size_t Before = gLogFileContent().size();

  EXPECT_TRUE(SFaultInGuardedRegion());
  EXPECT_FALSE(TStructuredExceptionHandler::SRunningInExceptionHandler());

  const std::string Report = gLogFileContent().substr(Before);
  // C0000005 is the system's code for an access violation, raised here by the store through the
  // null pointer.
  EXPECT_NE(Report.find("CrashLog: Handling Exception! Code : C0000005"), std::string::npos)
    << Report;
  EXPECT_NE(Report.find("ExceptionWindowsTest.cpp, line "), std::string::npos) << Report;
  EXPECT_NE(Report.find("CoreTypes\\ExceptionWindowsTest.cpp, line "), std::string::npos)
    << Report;

  // and again: the guard stays in place
  EXPECT_TRUE(SFaultInGuardedRegion());
}

TEST(WindowsCrashGuardTest, ExceptionsOutsideOurFaultsReachTheirHandlers)
{
  // The zero puts this handler at the end of the vectored chain, so vectored handlers registered
  // before it see the exception first and have to pass it on.
  const PVOID Handler = ::AddVectoredExceptionHandler(0, SHostHandler);
  TStructuredExceptionHandler::TSigJmpBuffer& rBuffer =
    TStructuredExceptionHandler::SPushJumpBuffer();
  // Being volatile, the flag keeps its value in memory, where a jump back to the saved context
  // can't lose it.
  volatile bool Jumped = false;
  if (MORVEX_SAVE_JUMP_CONTEXT(rBuffer.mBuffer) == 0)
  {
    sHostHandlerRan = false;
    ::RaiseException(0xE0000001, 0, 0, nullptr);
  }
  else
  {
    Jumped = true;
  }
  TStructuredExceptionHandler::SPopJumpBuffer();
  ::RemoveVectoredExceptionHandler(Handler);

  EXPECT_FALSE(Jumped);
  EXPECT_TRUE(sHostHandlerRan);
}

TEST(WindowsCrashGuardTest, FaultsTheSystemHandlesItselfStayWithTheSystem)
{
  // IsBadReadPtr reads the address inside kernel32 and catches the access
  // violation there: not our module's fault, so the guard must not jump.
  TStructuredExceptionHandler::TSigJmpBuffer& rBuffer =
    TStructuredExceptionHandler::SPushJumpBuffer();
  volatile bool Jumped = false;
  volatile BOOL Bad = FALSE;
  if (MORVEX_SAVE_JUMP_CONTEXT(rBuffer.mBuffer) == 0)
  {
    // Address 16 lies in the lowest pages, which Windows keeps unmapped, so the read inside the
    // call does fault.
    Bad = ::IsBadReadPtr(reinterpret_cast<const void*>(16), 4);
  }
  else
  {
    Jumped = true;
  }
  TStructuredExceptionHandler::SPopJumpBuffer();

  EXPECT_FALSE(Jumped);
  EXPECT_TRUE(Bad);
}

TEST(WindowsStackWalkTest, LinesAndPaths)
{
  // Addresses have eight hex digits and offsets five; without a source file the part in brackets
  // is left out.
  EXPECT_EQ(TStackWalk::SFormatFrame(0x10, "???", 0, nullptr, 0), "00000010: ??? +00000");
  EXPECT_EQ(TStackWalk::SFormatFrame(0x401000, "Run", 0x1A, "C:\\b\\Src\\Core\\F.cpp", 42),
    "00401000: Run +0001A (Src\\Core\\F.cpp, line 42)");

  // Only the last three parts of a path are kept, and a path with three or fewer comes back whole.
  EXPECT_STREQ(TStackWalk::SShortSourcePath("D:\\build\\Framework\\CoreTypes\\Source\\Str.cpp"),
    "CoreTypes\\Source\\Str.cpp");
  EXPECT_STREQ(TStackWalk::SShortSourcePath("Source\\Str.cpp"), "Source\\Str.cpp");
  EXPECT_STREQ(TStackWalk::SShortSourcePath("a\\b\\c.cpp"), "a\\b\\c.cpp");

  TList<uint64_t> Unknown;
  Unknown.Append(0x10);
  TList<std::string> Lines;
  TStackWalk::DumpStack(Unknown, Lines);
  ASSERT_EQ(Lines.Size(), 1);
  EXPECT_EQ(Lines[0], "00000010: ??? +00000");
}

TEST(WindowsStackWalkTest, LimitedWalkRecordsFramesTwoToFive)
{
  TList<uint64_t> All;
  TList<uint64_t> Limited;
  SWalkFrom(8, All, Limited);

  // The loop below reads All[2] to All[5], so six frames are the least it needs.
  ASSERT_GE(All.Size(), 6);
  ASSERT_EQ(Limited.Size(), 4);
  for (int i = 0; i < 4; ++i)
  {
    // Entry i of the limited walk is frame i + 2 of the full one.
    EXPECT_EQ(Limited[i], All[i + 2]) << i;
  }
}
