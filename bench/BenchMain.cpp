#include "bench/BenchScenarios.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>
#include <pthread.h>
#include <sched.h>
#include <string>
#include <tuple>
#include <vector>

// The engine and plug-in benchmarks with a summary of their own: the tables
// of nanoseconds per stereo frame, share of one core and worst block, the
// ratios against the peers and the goals.
//
//   MorvexPluginBench [--peer_parameters] [Google Benchmark flags]

namespace
{
  const double kGoalAllTenCoreSharePercent = 1.5;
  const double kGoalIdleNsPerFrame = 10.0;
  const double kGoalPeerRatio = 1.0;
  const double kGoalWorstToMean = 3.0;

  typedef std::tuple<std::string, std::string, int, int> TKey;

  std::map<TKey, TBenchResult> SResultsByKey()
  {
    std::map<TKey, TBenchResult> Results;
    for (const TBenchResult& Row : gBenchResults())
    {
      Results[TKey(Row.mTarget, Row.mScenario, Row.mSampleRate, Row.mBlockSize)] = Row;
    }
    return Results;
  }

  const TBenchResult* SFind(const std::map<TKey, TBenchResult>& Results,
    const std::string& Target, const std::string& Scenario, int SampleRate, int BlockSize)
  {
    auto It = Results.find(TKey(Target, Scenario, SampleRate, BlockSize));
    return (It == Results.end()) ? nullptr : &It->second;
  }

  void SPrintGridHeader(const char* pTitle)
  {
    std::printf("\n%s\n%-11s", pTitle, "");
    for (const int SampleRate : kBenchSampleRates)
    {
      std::printf("| %-31s", (std::to_string(SampleRate) + " Hz").c_str());
    }
    std::printf("\n%-11s", "frames");
    for (size_t Rate = 0; Rate < std::size(kBenchSampleRates); ++Rate)
    {
      std::printf("|");
      for (const int BlockSize : kBenchBlockSizes)
      {
        std::printf("%8d", BlockSize);
      }
    }
    std::printf("\n");
  }

  // One table of a target: a row per scenario, a column per rate and block.
  template <class TField>
  void SPrintGrid(const std::map<TKey, TBenchResult>& Results, const std::string& Target,
    const char* pTitle, const char* pFormat, TField Field)
  {
    bool Any = false;
    for (const auto& Entry : Results)
    {
      Any = Any || std::get<0>(Entry.first) == Target;
    }
    if (!Any)
    {
      return;
    }
    SPrintGridHeader((Target + ": " + pTitle).c_str());
    for (const int Scenario : gAllScenarios())
    {
      const std::string Name = gScenarioName(Scenario);
      std::printf("%-11s", Name.c_str());
      for (const int SampleRate : kBenchSampleRates)
      {
        std::printf("|");
        for (const int BlockSize : kBenchBlockSizes)
        {
          const TBenchResult* pRow = SFind(Results, Target, Name, SampleRate, BlockSize);
          if (pRow)
          {
            std::printf(pFormat, Field(*pRow));
          }
          else
          {
            std::printf("%8s", "-");
          }
        }
      }
      std::printf("\n");
    }
  }

  struct TPeerPair
  {
    const char* mOurs;
    const char* mPeer;
  };

  // Returns the worst ratio seen, 0 when nothing was measured.
  double SPrintRatios(const std::map<TKey, TBenchResult>& Results)
  {
    const TPeerPair kPairs[] = { { "Lofi", "MaBitcrush" }, { "Delay", "ZamDelay" } };
    std::printf("\nThe plug-in beside its peers, ns per stereo frame (ratio = ours / peer)\n");
    std::printf("%-8s %6s", "rate", "frames");
    for (const TPeerPair& Pair : kPairs)
    {
      std::printf(" | %10s %10s %6s", Pair.mOurs, Pair.mPeer, "ratio");
    }
    std::printf("\n");

    double WorstRatio = 0.0;
    for (const int SampleRate : kBenchSampleRates)
    {
      for (const int BlockSize : kBenchBlockSizes)
      {
        std::printf("%-8d %6d", SampleRate, BlockSize);
        for (const TPeerPair& Pair : kPairs)
        {
          const TBenchResult* pOurs = SFind(Results, "Plugin", Pair.mOurs, SampleRate, BlockSize);
          const TBenchResult* pPeer = SFind(Results, Pair.mPeer, Pair.mOurs, SampleRate,
            BlockSize);
          if (pOurs && pPeer && pPeer->mNsPerFrame > 0.0)
          {
            const double Ratio = pOurs->mNsPerFrame / pPeer->mNsPerFrame;
            WorstRatio = std::max(WorstRatio, Ratio);
            std::printf(" | %10.2f %10.2f %6.2f", pOurs->mNsPerFrame, pPeer->mNsPerFrame, Ratio);
          }
          else
          {
            std::printf(" | %10s %10s %6s", "-", "-", "-");
          }
        }
        std::printf("\n");
      }
    }
    return WorstRatio;
  }

  void SPrintGoal(const char* pText, bool Measured, double Value, double Goal,
    const char* pUnit)
  {
    if (!Measured)
    {
      std::printf("  %-64s not measured\n", pText);
      return;
    }
    std::printf("  %-58s %9.3f %-3s (goal < %g) %s\n", pText, Value, pUnit, Goal,
      (Value < Goal || (Goal == kGoalPeerRatio && Value <= Goal)) ? "met" : "MISSED");
  }

  void SPrintSummary()
  {
    const std::map<TKey, TBenchResult> Results = SResultsByKey();
    if (Results.empty())
    {
      return;
    }

    std::printf("\n================================ Summary ================================\n");
    for (const char* pTarget : { "Engine", "Plugin" })
    {
      SPrintGrid(Results, pTarget, "ns per stereo frame", "%8.2f",
        [](const TBenchResult& Row) { return Row.mNsPerFrame; });
      SPrintGrid(Results, pTarget, "share of one core, %", "%8.3f",
        [](const TBenchResult& Row) { return Row.mCoreSharePercent; });
      SPrintGrid(Results, pTarget, "worst block / mean block, as measured", "%8.2f",
        [](const TBenchResult& Row) { return Row.mWorstToMean; });
      SPrintGrid(Results, pTarget,
        "worst block / mean block, interruptions filtered (each block's fastest pass)", "%8.2f",
        [](const TBenchResult& Row) { return Row.mWorstFilteredToMean; });
    }
    const double WorstRatio = SPrintRatios(Results);

    std::printf("\nGoals\n");
    for (const char* pTarget : { "Engine", "Plugin" })
    {
      const TBenchResult* pAll = SFind(Results, pTarget, "AllTen", 44100, 128);
      SPrintGoal((std::string(pTarget) + ": all ten effects, 44100 Hz, 128 frames").c_str(),
        pAll != nullptr, pAll ? pAll->mCoreSharePercent : 0.0, kGoalAllTenCoreSharePercent,
        "%");
      SPrintGoal((std::string(pTarget) + ": all ten effects, 44100 Hz, 128 frames").c_str(),
        pAll != nullptr, pAll ? pAll->mNsPerFrame : 0.0, 340.0, "ns");
      const TBenchResult* pIdle = SFind(Results, pTarget, "Idle", 44100, 128);
      SPrintGoal((std::string(pTarget) + ": idle, 44100 Hz, 128 frames").c_str(),
        pIdle != nullptr, pIdle ? pIdle->mNsPerFrame : 0.0, kGoalIdleNsPerFrame, "ns");

      double WorstIdle = 0.0, WorstToMean = 0.0, WorstFiltered = 0.0;
      std::string WorstAt, WorstFilteredAt;
      bool Any = false;
      for (const auto& Entry : Results)
      {
        const TBenchResult& Row = Entry.second;
        if (Row.mTarget != pTarget)
        {
          continue;
        }
        Any = true;
        if (Row.mScenario == "Idle")
        {
          WorstIdle = std::max(WorstIdle, Row.mNsPerFrame);
        }
        const std::string At = Row.mScenario + " " + std::to_string(Row.mSampleRate) + "/" +
          std::to_string(Row.mBlockSize);
        if (Row.mWorstToMean > WorstToMean)
        {
          WorstToMean = Row.mWorstToMean;
          WorstAt = At;
        }
        if (Row.mWorstFilteredToMean > WorstFiltered)
        {
          WorstFiltered = Row.mWorstFilteredToMean;
          WorstFilteredAt = At;
        }
      }
      SPrintGoal((std::string(pTarget) + ": idle, every rate and block").c_str(), Any,
        WorstIdle, kGoalIdleNsPerFrame, "ns");
      SPrintGoal((std::string(pTarget) + ": worst/mean as measured (" + WorstAt + ")").c_str(),
        Any, WorstToMean, kGoalWorstToMean, "x");
      SPrintGoal((std::string(pTarget) + ": worst/mean filtered (" + WorstFilteredAt + ")").c_str(),
        Any, WorstFiltered, kGoalWorstToMean, "x");
    }
    SPrintGoal("Plugin beside the peers: largest ratio", WorstRatio > 0.0, WorstRatio,
      kGoalPeerRatio, "x");
  }

  // An audio thread runs at real-time priority on one core; without the
  // rights the run goes on at normal priority and says so.
  void STakeAudioThreadConditions()
  {
    cpu_set_t Set;
    CPU_ZERO(&Set);
    const int Cpu = sched_getcpu();
    if (Cpu >= 0)
    {
      CPU_SET(Cpu, &Set);
      if (pthread_setaffinity_np(pthread_self(), sizeof(Set), &Set) == 0)
      {
        std::printf("Pinned to CPU %d\n", Cpu);
      }
    }
    sched_param Param;
    std::memset(&Param, 0, sizeof(Param));
    Param.sched_priority = 10;
    if (pthread_setschedparam(pthread_self(), SCHED_FIFO, &Param) == 0)
    {
      std::printf("Running at real-time priority (SCHED_FIFO 10)\n");
    }
    else
    {
      std::printf("Running at normal priority (no rights for SCHED_FIFO)\n");
    }
  }
}

int main(int argc, char** argv)
{
  bool PrintPeerParameters = false;
  std::vector<char*> Arguments;
  for (int i = 0; i < argc; ++i)
  {
    if (std::strcmp(argv[i], "--peer_parameters") == 0)
    {
      PrintPeerParameters = true;
    }
    else
    {
      Arguments.push_back(argv[i]);
    }
  }
  int Count = (int)Arguments.size();

  gEngineBenchSetUp();
  gRegisterEngineBenchmarks();
  gRegisterPluginBenchmarks();

  benchmark::Initialize(&Count, Arguments.data());
  if (benchmark::ReportUnrecognizedArguments(Count, Arguments.data()))
  {
    return 1;
  }
  if (PrintPeerParameters)
  {
    gPrintPeerParameters();
  }

  STakeAudioThreadConditions();
  std::printf("Timer: %.3f ticks per ns; %d passes of %d timed blocks per benchmark, each "
    "after a warm-up\n", gTimerTicksPerNanosecond(), kBenchPasses, kBenchTimedBlocks);
  std::fflush(stdout);

  benchmark::RunSpecifiedBenchmarks();
  SPrintSummary();
  std::fflush(stdout);

  benchmark::Shutdown();
  gPluginBenchTearDown();
  gEngineBenchTearDown();
  return 0;
}
