/*
 * Checks TLog mainly by reading back the bytes it leaves on disk. Most tests get a fixture with
 * its own temporary folder, make a log there with NewLog, add lines, and compare the file through
 * LogText or Body. The file is read while the log is still open, so a line has to be on disk once
 * AddLine returns. Destroying the log adds a closing line, so tests that need a finished run put
 * the log in an inner scope. Block breaks depend on elapsed time, which TTestClock replaces where
 * a pause matters. The last two tests use the process-wide log instead of the fixture's folder.
 */
#include "Framework/CoreTypes/Source/Date.h"
#include "Framework/CoreTypes/Source/Directory.h"
#include "Framework/CoreTypes/Source/Exception.h"
#include "Framework/CoreTypes/Source/FolderLocations.h"
#include "Framework/CoreTypes/Source/Log.h"
#include "Framework/CoreTypes/Source/Pointer.h"
#include "Framework/CoreTypes/Source/String.h"
#include "Framework/CoreTypes/Source/System.h"
#include "Framework/CoreTypes/Source/SystemGlobals.h"
#include "Framework/CoreTypes/Source/TimeStamp.h"

#include "Framework/CoreTypes/Test/CoreTypesTestSupport.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace fs = std::filesystem;

namespace
{
  std::vector<std::string> SLines(const std::string& Text)
  {
    // An empty line becomes an empty string, but the final line feed adds no extra element:
    // "a\n\nb\n" gives three entries.
    std::vector<std::string> Lines;
    std::string Line;
    std::istringstream Stream(Text);
    while (std::getline(Stream, Line))
    {
      Lines.push_back(Line);
    }
    return Lines;
  }

  const std::string kSeparator(60, '=');

  // The stamps' clock while it lives: it stands still until advanced, so
  // that a pause between two lines is what the test says, not what the
  // machine's load makes of it.
  class TTestClock
  {
  public:
    // The clock hook is a plain function pointer, so the time has to be static. It is set before
    // SRead is installed, so that no stamp reads an unset value. Since the destructor clears the
    // hook for everybody, two of these clocks must not overlap.
    TTestClock()
    {
      sNow.tv_sec = 1000;
      sNow.tv_nsec = 0;
      TTimeStamp::SSetClock(SRead);
    }
    ~TTestClock() { TTimeStamp::SSetClock(nullptr); }

    void AdvanceMs(int Ms)
    {
      // The sum is made in 64 bits, then split so that tv_nsec stays below one second. From 1000
      // s, advancing by 1999 ms gives 1999000000 ns, stored as 1001 s and 999000000 ns. This holds
      // for steps of zero or more.
      const long long Ns = (long long)sNow.tv_nsec + (long long)Ms * 1000000;
      sNow.tv_sec += (time_t)(Ns / 1000000000);
      sNow.tv_nsec = (long)(Ns % 1000000000);
    }

  private:
    static void SRead(timespec* pNow) { *pNow = sNow; }
    static timespec sNow;
  };

  timespec TTestClock::sNow;

  class TLogTest : public ::testing::Test
  {
  protected:
    static void SetUpTestSuite()
    {
      TString::SInit();
    }

    void SetUp() override
    {
      std::string Template = fs::temp_directory_path().string() + "/MorvexLogTest-";
      // A failed assertion returns before mRoot is set. TearDown still runs then, with an empty
      // path that names nothing to delete.
      ASSERT_TRUE(TTestPlatform::MakeUniqueFolder(Template));
      mRoot = Template;
      // Not made yet: the log makes its folder itself.
      mLogFolder = mRoot + "/logs/";
    }

    void TearDown() override
    {
      std::error_code Ignored;
      // The error_code overload reports a failure instead of throwing it, so a folder that cannot
      // be removed does not fail the test. Logs made in the test body are already destroyed here.
      fs::remove_all(mRoot, Ignored);
    }

    TPtr<TLog> NewLog(TLog::TFileMode Mode = TLog::kAppend, bool TraceContents = false)
    {
      return TPtr<TLog>(new TLog(TDirectory(TString(mLogFolder.c_str())),
        TString("Log.txt"), Mode, TraceContents));
    }

    std::string LogPath() const { return mLogFolder + "Log.txt"; }
    std::string LogText() const { return SReadFile(LogPath()); }

    // The text after the header block of a file with one run.
    std::string Body() const
    {
      // The header lies between two separator lines. Searching from index 60 steps over the first
      // one, and the extra 1 skips the line feed after the second. The result therefore starts
      // with the blank line of the first block. A later run's header is not removed, and without a
      // second separator the result is empty.
      const std::string Text = LogText();
      const size_t HeaderEnd = Text.find(kSeparator + "\n", kSeparator.size());
      return (HeaderEnd == std::string::npos)
        ? std::string() : Text.substr(HeaderEnd + kSeparator.size() + 1);
    }

    std::string mRoot;
    std::string mLogFolder;
  };
}

TEST_F(TLogTest, FreshFileStartsWithTheHeader)
{
  TPtr<TLog> pLog = NewLog();
  EXPECT_FALSE(fs::exists(LogPath())) << "nothing is opened before the first line";

  pLog->AddLine("System", "Using '%s' as local resource directory...", "/opt/x/");

  const std::vector<std::string> Lines = SLines(LogText());
  // Six header lines, the blank line that opens the block, and the entry itself.
  ASSERT_EQ(Lines.size(), 8u) << LogText();

  EXPECT_EQ(Lines[0], kSeparator) << "a fresh file begins directly with the separator";
  // The build date: "Nov  1 2022".
  EXPECT_EQ(Lines[1], std::string("Version : Morvex2 V2.1.3 (") + __DATE__ + ")");
  // __DATE__ pads a one-digit day with a space, so the length is the same on every build day.
  EXPECT_EQ(Lines[1].size(), std::string("Version : Morvex2 V2.1.3 (Nov  1 2022)").size());

  // The date cannot change between the two reads but at midnight.
  const std::string Today = SUtf8(ToString(TDate::SCurrentDate()));
  EXPECT_EQ(Lines[2], "Date    : " + Today);
  EXPECT_EQ(Lines[3].rfind("Time    : ", 0), 0u);
  EXPECT_EQ(Lines[3].size(), std::string("Time    : 13:18:33").size()) << Lines[3];
  // The label takes 10 characters, so in "13:18:33" the colons stand at indexes 12 and 15.
  EXPECT_EQ(Lines[3].substr(12, 1) + Lines[3].substr(15, 1), "::") << Lines[3];
  EXPECT_EQ(Lines[4], "OS      : " + SUtf8(TSystem::GetOsAsString()));
  EXPECT_EQ(Lines[5], kSeparator);

  // A new category starts a block after a blank line.
  EXPECT_EQ(Lines[6], "");
  EXPECT_EQ(Lines[7], "System: Using '/opt/x/' as local resource directory...");
}

TEST_F(TLogTest, LinesOfOneCategoryWithinTwoSecondsFormOneBlock)
{
  // Declared before the log so that it is destroyed after it: the closing line is still written
  // under the test clock.
  TTestClock Clock;
  TPtr<TLog> pLog = NewLog();

  pLog->AddLine("VST Shell", "%s", "first");
  pLog->AddLine("System", "%s", "a");
  Clock.AdvanceMs(1999);
  pLog->AddLine("System", "%s", "b");
  // No time passes here, so the change of category alone must start the new block.
  pLog->AddLine("Threads", "%s", "c");
  // An empty category groups lines like a named one, but puts no name and colon before the text.
  pLog->AddLineNoVarArgs("", "no category");
  pLog->AddLineNoVarArgs("", TString("no category either"));

  EXPECT_EQ(Body(),
    "\nVST Shell: first\n"
    "\nSystem: a\nSystem: b\n"
    "\nThreads: c\n"
    "\nno category\nno category either\n");
}

TEST_F(TLogTest, SameCategoryAfterAPauseStartsANewBlock)
{
  TTestClock Clock;
  TPtr<TLog> pLog = NewLog();

  pLog->AddLine("System", "%s", "before");
  Clock.AdvanceMs(2001);
  pLog->AddLine("System", "%s", "after");

  EXPECT_EQ(Body(), "\nSystem: before\n\nSystem: after\n");
}

TEST_F(TLogTest, ContentIsNeverAFormat)
{
  TPtr<TLog> pLog = NewLog();

  // Read as a format, this text would fetch arguments that were not passed, and %n would even
  // write through one of them.
  pLog->AddLineNoVarArgs("System", "100% sure: %s %d %n");
  pLog->AddLineNoVarArgs("System", TString("%x%x%x %s"));
  pLog->AddLine("System", "%s", "%n%n%s");

  EXPECT_EQ(Body(), "\nSystem: 100% sure: %s %d %n\nSystem: %x%x%x %s\nSystem: %n%n%s\n");
}

TEST_F(TLogTest, LongLinesAreCutTo4095Bytes)
{
  TPtr<TLog> pLog = NewLog();

  const std::string Long(5000, 'x');
  // The limit counts the content alone. With the 6 characters of "Long: " and the line feed, the
  // line takes 4102 bytes in the file.
  pLog->AddLine("Long", "%s", Long.c_str());

  EXPECT_EQ(Body(), "\nLong: " + std::string(4095, 'x') + "\n");
}

TEST_F(TLogTest, ALaterRunAppendsSeparatedByFourLineFeeds)
{
  {
    TPtr<TLog> pLog = NewLog();
    pLog->AddLine("System", "%s", "first run");
  }

  const std::string FirstRun = LogText();
  // The closing text has 19 characters, plus a line feed on either side, which makes 21.
  EXPECT_EQ(FirstRun.substr(FirstRun.size() - 21), "\nClosing log file...\n");

  {
    TPtr<TLog> pLog = NewLog();
    pLog->AddLine("System", "%s", "second run");
  }

  const std::string Both = LogText();
  ASSERT_EQ(Both.compare(0, FirstRun.size(), FirstRun), 0) << "the first run stays";
  const std::string SecondRun = Both.substr(FirstRun.size());
  // rfind with position 0 can match only at the start, so this is a prefix test.
  EXPECT_EQ(SecondRun.rfind("\n\n\n\n" + kSeparator + "\nVersion : ", 0), 0u) << SecondRun;
  EXPECT_NE(SecondRun.find(kSeparator + "\n\nSystem: second run\n"), std::string::npos);
}

TEST_F(TLogTest, ReplaceModeStartsEveryRunWithAnEmptyFile)
{
  fs::create_directories(mLogFolder);
  SWriteFile(LogPath(), "old content\n");

  TPtr<TLog> pLog = NewLog(TLog::kReplace);
  pLog->AddLine("System", "%s", "new");

  const std::string Text = LogText();
  EXPECT_EQ(Text.rfind(kSeparator + "\n", 0), 0u) << "no leading line feeds";
  EXPECT_EQ(Text.find("old content"), std::string::npos);
  EXPECT_NE(Text.find("\nSystem: new\n"), std::string::npos);
}

TEST_F(TLogTest, AFileAboveTheLimitIsCutToItsTail)
{
  const size_t kLimit = 4 * 1024 * 1024;
  const size_t kTail = 1024 * 1024;

  // The limit itself is still allowed. One byte more, 4194305, leaves the last 1048576 bytes and
  // drops the first 3145729.
  const struct { size_t mSize; bool mCut; } kCases[] =
  {
    { kLimit, false },
    { kLimit + 1, true },
    { kLimit + 4096, true },
  };

  for (const auto& rCase : kCases)
  {
    SCOPED_TRACE(rCase.mSize);
    fs::create_directories(mLogFolder);

    // Every byte tells where it was: the cut must keep the exact tail.
    std::string Old(rCase.mSize, 0);
    for (size_t i = 0; i < Old.size(); ++i)
    {
      // Letters step by 7, and each run of 26 starts one letter later: index 0 is 'a', 1 is 'h',
      // 26 is 'b'. The pattern repeats only after 676 bytes, so a tail that is off by a few bytes
      // cannot match.
      Old[i] = (char)('a' + (i * 7 + i / 26) % 26);
    }
    SWriteFile(LogPath(), Old);

    {
      TPtr<TLog> pLog = NewLog();
      pLog->AddLine("System", "%s", "after");
    }

    const std::string Text = LogText();
    const std::string Kept = rCase.mCut ? Old.substr(Old.size() - kTail) : Old;

    ASSERT_GE(Text.size(), Kept.size());
    EXPECT_TRUE(Text.compare(0, Kept.size(), Kept) == 0);
    // Cut or not, the kept bytes count as an earlier run, so the four line feeds follow them
    // directly.
    EXPECT_EQ(Text.compare(Kept.size(), 4 + kSeparator.size(), "\n\n\n\n" + kSeparator), 0);
    EXPECT_NE(Text.find("\nSystem: after\n", Kept.size()), std::string::npos);

    fs::remove(LogPath());
  }
}

TEST_F(TLogTest, ConcurrentWritersProduceWholeLines)
{
  TPtr<TLog> pLog = NewLog();

  // Threads without a thread id: none of them may lose a line to another.
  const int kThreads = 8;
  const int kLinesPerThread = 300;
  const std::string Padding(200, '#');

  std::vector<std::thread> Threads;
  for (int t = 0; t < kThreads; ++t)
  {
    // t is copied because the loop changes it while the threads are running. The rest is captured
    // by reference and outlives the joins.
    Threads.emplace_back([&, t]()
    {
      const std::string Category = "Writer" + std::to_string(t);
      for (int i = 0; i < kLinesPerThread; ++i)
      {
        pLog->AddLine(Category.c_str(), "line %d of %d %s", i, t, Padding.c_str());
      }
    });
  }
  for (std::thread& rThread : Threads)
  {
    rThread.join();
  }

  std::vector<int> NextLine(kThreads, 0);
  int Whole = 0;
  // The log is still open, so there is no closing line here that would fail the pattern below.
  const std::vector<std::string> Lines = SLines(Body());
  for (const std::string& rLine : Lines)
  {
    if (rLine.empty())
    {
      continue;
    }
    int Thread = -1;
    int Index = -1;
    int ThreadAgain = -2;
    int Consumed = 0;
    ASSERT_EQ(std::sscanf(rLine.c_str(), "Writer%d: line %d of %d %n", &Thread, &Index,
      &ThreadAgain, &Consumed), 3) << "broken line: " << rLine;
    ASSERT_TRUE(Thread >= 0 && Thread < kThreads) << rLine;
    ASSERT_EQ(ThreadAgain, Thread) << rLine;
    ASSERT_EQ(rLine.substr((size_t)Consumed), Padding) << rLine;
    // Each thread's lines arrive complete and in its own order.
    ASSERT_EQ(Index, NextLine[Thread]);
    ++NextLine[Thread];
    ++Whole;
  }
  EXPECT_EQ(Whole, kThreads * kLinesPerThread);
}

namespace
{
  // The notifier is a plain function without captures, so it finds the log through this pointer,
  // which does not own it.
  TLog* spReenteredLog = nullptr;
  int sReentries = 0;

  // Logs into the log that is just making its folder.
  void SLoggingWatcher(const TDirectory& Directory)
  {
    ++sReentries;
    spReenteredLog->AddLine("Inner", "%s", "must be dropped");
  }
}

TEST_F(TLogTest, ALineAddedWhileTheSameThreadWritesIsDropped)
{
  // The handler list lives in the system globals. If none exist yet, the test makes its own and
  // removes them afterwards.
  const bool OwnGlobals = (TSystemGlobals::SSystemGlobals() == nullptr);
  TSystemGlobals* pGlobals = OwnGlobals ? new TSystemGlobals() : TSystemGlobals::SSystemGlobals();
  const TList<TDirectoryNotifierFuncPtr> OldHandlers = pGlobals->mDirectoryChangedHandlers;

  TPtr<TLog> pLog = NewLog();
  spReenteredLog = pLog;
  sReentries = 0;
  TSystem::AddDirectoryChangedNotifier(TDirectoryNotifierFuncPtr(&SLoggingWatcher));

  // Making the folder announces it to the watcher while the line is written.
  pLog->AddLine("Outer", "%s", "kept");

  // The watcher must be gone before pLog is destroyed. Otherwise a later folder change would call
  // it with a dangling pointer.
  pGlobals->mDirectoryChangedHandlers = OldHandlers;
  if (OwnGlobals)
  {
    delete pGlobals;
    TSingleton<TSystemGlobals>::TInstance::SSetInstance(nullptr);
  }

  // Shows that the watcher really ran; without this, the missing "Inner" line would prove nothing.
  EXPECT_GT(sReentries, 0);
  EXPECT_EQ(LogText().find("Inner"), std::string::npos);
  EXPECT_EQ(Body(), "\nOuter: kept\n");
}

TEST_F(TLogTest, EveryLineIsEchoedWithTheProductName)
{
  TPtr<TLog> pLog = NewLog(TLog::kAppend, true);
  // Written before the capture starts, so that output from opening the log stays out of the exact
  // comparison.
  pLog->AddLine("System", "%s", "created the log");

  testing::internal::CaptureStdout();
  pLog->AddLine("System", "%s", "x");
  pLog->AddLineNoVarArgs("", "plain");
  const std::string Echo = testing::internal::GetCapturedStdout();

  // "plain" opens a new block in the file, yet the blank line before it is not echoed.
  EXPECT_EQ(Echo, "Morvex2 LOG> System: x\nMorvex2 LOG> plain\n");
}

TEST_F(TLogTest, AnUnwritableFolderWritesNothingButStillEchoes)
{
  // A plain file where the folder should be: neither folder nor file can
  // be made.
  SWriteFile(mRoot + "/logs", "in the way");

  TPtr<TLog> pLog = NewLog(TLog::kAppend, true);

  testing::internal::CaptureStdout();
  pLog->AddLine("System", "%s", "nowhere");
  const std::string Echo = testing::internal::GetCapturedStdout();

  // Searches for the line instead of comparing the whole output, so other output during the failed
  // opening does not matter.
  EXPECT_NE(Echo.find("Morvex2 LOG> System: nowhere\n"), std::string::npos);
  EXPECT_EQ(SReadFile(mRoot + "/logs"), "in the way");
}

TEST_F(TLogTest, TheGlobalLogIsOneLogInTheUserLogFolder)
{
  TLog* pLog = TLog::SLog();
  ASSERT_NE(pLog, nullptr);
  EXPECT_EQ(TLog::SLog(), pLog);

  // Under the test's own home (the environment of the folder tests).
  EXPECT_EQ(SUtf8(pLog->FileName()), SUtf8(gUserLogDir().Path()) + "Log.txt");

  // Lines from several threads all reach the same log.
  std::vector<std::thread> Threads;
  for (int t = 0; t < 4; ++t)
  {
    Threads.emplace_back([t]()
    {
      EXPECT_EQ(TLog::SLog()->FileName(), TLog::SLog()->FileName());
      TLog::SLog()->AddLine("GlobalLogTest", "from thread %d", t);
    });
  }
  for (std::thread& rThread : Threads)
  {
    rThread.join();
  }

  const std::string Text = SReadFile(SUtf8(pLog->FileName()));
  for (int t = 0; t < 4; ++t)
  {
    // The threads may write in any order and the file may hold other lines, so each line is looked
    // for separately.
    EXPECT_NE(Text.find("GlobalLogTest: from thread " + std::to_string(t) + "\n"),
      std::string::npos);
  }
}

TEST_F(TLogTest, EveryReadableExceptionIsLogged)
{
  {
    // Logged when made, even when never thrown.
    const TReadableException Exception(TString("Sample failure 4242"));
  }

  const std::string Text = SReadFile(SUtf8(TLog::SLog()->FileName()));
  EXPECT_NE(Text.find("Exception: Sample failure 4242\n"), std::string::npos);
}
