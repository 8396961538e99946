#pragma once

#include <set>
#include <utility>

// Processor facts, read once at core start-up.
class TCpu
{
public:
  enum TCpuCaps
  {
    kLegacy = 0,
    kMmx = 1,
    k3dnow = 2,
    kE3dnow = 4,
    kSse = 8,
    kSse2 = 16,
    kAltiVec = 32
  };

  // Reads the CPU facts. Called once by CoreTypesInit before the command
  // pools are created.
  static void Init();

  // TCpuCaps bits.
  static int Caps();
  static int NumberOfConcurrentThreads();
};

// What the cpuinfo file tells about the processors.
class TSystemInfo
{
public:
  TSystemInfo();

  // Parses the given cpuinfo file; when it cannot be opened the starting
  // values are kept.
  static TSystemInfo SSystemInfo(const char* pCpuInfoPath = "/proc/cpuinfo");

  unsigned mNumberOfProcessors;
  int mProcessorLevel;
  int mProcessorRevision;
  int mCpuFlags;
  // Distinct (physical id, core id) pairs.
  std::set<std::pair<unsigned, unsigned> > mCores;
  std::set<unsigned> mPhysicalProcessors;
};

// The process-wide CPU values behind TCpu; written once by TCpu::Init and
// only read afterwards.
class TCpuImpl
{
public:
  TCpuImpl();

  void Init();
  // numOnlineProcessors: what the system configuration reports as online,
  // -1 when that query failed.
  void InitFrom(const TSystemInfo& info, long numOnlineProcessors);

  static TCpuImpl& SInstance();

  int mCaps;
  int mNumAvailablePhysicalProcessors;
  int mNumAvailableProcessorCores;
  int mNumAvailableLogicalProcessors;
};
