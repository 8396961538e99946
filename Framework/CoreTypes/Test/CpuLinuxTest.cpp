// The processor facts as the Linux cpuinfo file and the system
// configuration give them.

#include "Framework/CoreTypes/Source/Cpu.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include <unistd.h>

namespace
{
  // A cpuinfo file of our own in the temporary folder.
  class TCpuInfoFile
  {
  public:
    // If no file can be made, mPath stays empty, Path() returns an empty string and the destructor
    // has nothing to remove.
    explicit TCpuInfoFile(const std::string& content)
    {
      // mkstemp replaces the six trailing X with a unique name.
      std::string pathTemplate = "/tmp/MorvexCpuInfo" + std::string(6, 'X');
      // mkstemp writes the chosen name into the buffer it is given, hence the modifiable data()
      // instead of c_str().
      const int fd = ::mkstemp(pathTemplate.data());
      if (fd >= 0)
      {
        mPath = pathTemplate;
        const ssize_t written = ::write(fd, content.data(), content.size());
        (void)written;
        ::close(fd);
      }
    }

    ~TCpuInfoFile()
    {
      if (!mPath.empty())
      {
        ::unlink(mPath.c_str());
      }
    }

    // The pointer belongs to mPath, so it is valid only as long as this object lives.
    const char* Path() const { return mPath.c_str(); }

  private:
    std::string mPath;
  };

  // Builds the entry of one logical processor; the blank line at the end separates it from the
  // next one.
  std::string SProcessorBlock(int processor, int physicalId, int coreId, const char* pFlags)
  {
    return "processor\t: " + std::to_string(processor) + "\n" +
      "vendor_id\t: GenuineIntel\n"
      "cpu family\t: 6\n"
      "model\t\t: 158\n"
      "model name\t: Some CPU @ 3.00GHz\n"
      "stepping\t: 10\n"
      "physical id\t: " + std::to_string(physicalId) + "\n" +
      "core id\t\t: " + std::to_string(coreId) + "\n" +
      "flags\t\t: " + pFlags + "\n\n";
  }
}

// The file describes 2 packages x 4 cores x 2 threads = 16 entries. Core ids 0 to 3 occur in both
// packages, so the 8 expected cores come out only if a core is identified by package and core id
// together.
TEST(TCpuTest, CountsPhysicalProcessorsCoresAndFlags)
{
  std::string content;
  int processor = 0;
  for (int physicalId = 0; physicalId < 2; ++physicalId)
  {
    for (int coreId = 0; coreId < 4; ++coreId)
    {
      // two hyper-threads per core: the same pair twice
      for (int thread = 0; thread < 2; ++thread)
      {
        content += SProcessorBlock(processor++, physicalId, coreId,
          "fpu vme de pse tsc msr mmx fxsr sse sse2 ht");
      }
    }
  }
  TCpuInfoFile file(content);

  const TSystemInfo info = TSystemInfo::SSystemInfo(file.Path());
  EXPECT_EQ(16u, info.mNumberOfProcessors);
  EXPECT_EQ(2u, info.mPhysicalProcessors.size());
  EXPECT_EQ(8u, info.mCores.size());
  // Words such as fpu, tsc and ht are in the list too but must not add any flag.
  EXPECT_EQ(TCpu::kMmx | TCpu::kSse | TCpu::kSse2, info.mCpuFlags);
  EXPECT_EQ(6, info.mProcessorLevel);
  // Model in the upper part and stepping in the low byte: 158 * 256 + 10 = 40458.
  EXPECT_EQ((158 << 8) | 10, info.mProcessorRevision);

  TCpuImpl cpu;
  cpu.InitFrom(info, 16);
  EXPECT_EQ(2, cpu.mNumAvailablePhysicalProcessors);
  EXPECT_EQ(8, cpu.mNumAvailableProcessorCores);
  EXPECT_EQ(16, cpu.mNumAvailableLogicalProcessors);
  EXPECT_EQ(TCpu::kMmx | TCpu::kSse | TCpu::kSse2, cpu.mCaps);
}

TEST(TCpuTest, ReadsProcessorLevelsAndIgnoresMalformedLines)
{
  struct TCase
  {
    const char* mpContent;
    int mExpectedLevel;
    int mExpectedFlags;
  };

  // A level of 5 is the starting value, so rows expecting it show a line that was ignored: a
  // non-numeric family, "6860", or a missing colon. "386" gives 3 while "986" is kept whole, and
  // "CPU Family" shows that case does not matter.
  const TCase cases[] = {
    { "cpu family\t: 4\n", 4, 0 },
    { "cpu family\t: 15\n", 15, 0 },
    { "cpu family\t: x\n", 5, 0 },
    { "cpu\t\t: 386\n", 3, 0 },
    { "cpu\t\t: 986\n", 986, 0 },
    { "cpu\t\t: 6860\n", 5, 0 },
    { "CPU Family : 6\n", 6, 0 },
    { "Features\t: swp half thumb 3dnow\n", 5, TCpu::k3dnow },
    { "flags without colon mmx\ncpu family 6\n", 5, 0 },
  };

  for (const TCase& c : cases)
  {
    // Adds the row's text to a failure message, as the expectations are the same lines for every
    // row.
    SCOPED_TRACE(c.mpContent);
    TCpuInfoFile file(c.mpContent);
    const TSystemInfo info = TSystemInfo::SSystemInfo(file.Path());
    EXPECT_EQ(c.mExpectedLevel, info.mProcessorLevel);
    EXPECT_EQ(c.mExpectedFlags, info.mCpuFlags);
  }
}

TEST(TCpuTest, MissingFileAndFailedQueryKeepTheStartingValues)
{
  const TSystemInfo info = TSystemInfo::SSystemInfo("/nonexistent/morvex/cpuinfo");
  EXPECT_EQ(1u, info.mNumberOfProcessors);
  EXPECT_EQ(5, info.mProcessorLevel);
  EXPECT_EQ(0, info.mProcessorRevision);
  EXPECT_EQ(0, info.mCpuFlags);

  TCpuImpl cpu;
  // -1 is what sysconf returns on failure; the counts must then still be 1, never 0 or negative.
  cpu.InitFrom(info, -1);
  EXPECT_EQ(1, cpu.mNumAvailablePhysicalProcessors);
  EXPECT_EQ(1, cpu.mNumAvailableProcessorCores);
  EXPECT_EQ(1, cpu.mNumAvailableLogicalProcessors);
  EXPECT_EQ(TCpu::kLegacy, cpu.mCaps);
}

TEST(TCpuTest, InitReportsTheOnlineProcessors)
{
  TCpu::Init();
  const long online = ::sysconf(_SC_NPROCESSORS_ONLN);
  // Uses the same fallback of 1, so the test also holds where the system gives no count.
  EXPECT_EQ(online > 0 ? online : 1, TCpu::NumberOfConcurrentThreads());
}
