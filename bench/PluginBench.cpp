#include "bench/BenchPluginHost.h"
#include "bench/BenchScenarios.h"

#include <cstdio>
#include <functional>
#include <map>
#include <memory>
#include <string>

// The whole plug-in (our Morvex2.so, loaded like a host loads it) and the
// two peers from /usr/lib/vst, timed through the same processReplacing
// loop: stereo, separate input and output buffers, the host transport
// playing at 120 BPM through audioMasterGetTime.

#ifndef MORVEX_PLUGIN_PATH
#define MORVEX_PLUGIN_PATH "Morvex2.so"
#endif

namespace
{
  const char* const kPeerFolder = "/usr/lib/vst/";

  struct TPeer
  {
    const char* mName;     // the target's name in the tables
    const char* mFile;     // in kPeerFolder
    const char* mBeside;   // our scenario it is compared with
    // Parameter names and the displayed values to set, matched by prefix.
    std::vector<std::pair<std::string, float>> mSettings;
  };

  // Settings close to our effects' defaults: the Lofi at 8 bits and a
  // quarter of 44.1 kHz; the Delay at a sixteenth note at 120 BPM (125 ms),
  // feedback at half.
  const std::vector<TPeer>& SPeers()
  {
    static const std::vector<TPeer> sPeers =
    {
      { "MaBitcrush", "MaBitcrush-vst.so", "Lofi", { { "resolution", 7.0f / 15.0f } } },
      { "ZamDelay", "ZamDelay-vst.so", "Delay", { { "Time", 124.0f / 7999.0f },
        { "Feedback", 0.5f } } },
    };
    return sPeers;
  }

  // One loaded instance per target for the whole run.
  class TPluginBenchInstance
  {
  public:
    bool Load(const std::string& Path)
    {
      if (!mHost.Load(Path))
      {
        std::fprintf(stderr, "Cannot load %s: %s\n", Path.c_str(), mHost.LastError().c_str());
        return false;
      }
      const int Inputs = mHost.Effect()->numInputs;
      const int Outputs = mHost.Effect()->numOutputs;
      mInputs.assign((size_t)std::max(Inputs, 2), std::vector<float>(kBenchMaximumBlockSize));
      mOutputs.assign((size_t)std::max(Outputs, 2), std::vector<float>(kBenchMaximumBlockSize));
      for (auto& Channel : mInputs)
      {
        mInputPointers.push_back(Channel.data());
      }
      for (auto& Channel : mOutputs)
      {
        mOutputPointers.push_back(Channel.data());
      }
      return true;
    }

    TBenchPluginHost& Host() { return mHost; }

    void Prepare(int SampleRate, int BlockSize, bool Playing)
    {
      mBlockSize = BlockSize;
      mHost.Start((double)SampleRate, BlockSize);
      mHost.SetTransport(kBenchTempo, Playing);
    }

    void FillInput()
    {
      mSignal.Fill(mInputPointers[0], mInputPointers[1], mBlockSize, 1.0f);
    }

    void Process()
    {
      mHost.ProcessReplacing(mInputPointers.data(), mOutputPointers.data(), mBlockSize);
    }

    void Advance()
    {
      mHost.AdvanceTransport(mBlockSize);
    }

    void WarmUp(int SampleRate)
    {
      for (int i = gWarmUpBlocks(SampleRate, mBlockSize); i > 0; --i)
      {
        FillInput();
        Process();
        Advance();
      }
    }

  private:
    TBenchPluginHost mHost;
    TBenchSignal mSignal;
    std::vector<std::vector<float>> mInputs;
    std::vector<std::vector<float>> mOutputs;
    std::vector<float*> mInputPointers;
    std::vector<float*> mOutputPointers;
    int mBlockSize = 128;
  };

  std::map<std::string, std::unique_ptr<TPluginBenchInstance>>& SInstances()
  {
    static std::map<std::string, std::unique_ptr<TPluginBenchInstance>> sInstances;
    return sInstances;
  }

  void SPluginBenchmark(benchmark::State& State, int Scenario, int SampleRate, int BlockSize)
  {
    TPluginBenchInstance& Instance = *SInstances()["Plugin"];
    const std::vector<char> Chunk = gScenarioProgramChunk(Scenario);
    const auto Restart = [&]()
    {
      Instance.Prepare(SampleRate, BlockSize, Scenario != kScenarioIdle);
      Instance.Host().SetProgramChunk(Chunk);
      Instance.WarmUp(SampleRate);
    };

    gTimeBlocks(State, "Plugin", gScenarioName(Scenario), SampleRate, BlockSize, Restart,
      [&]() { Instance.FillInput(); },
      [&]() { Instance.Process(); },
      [&]() { Instance.Advance(); });
  }

  void SPeerBenchmark(benchmark::State& State, const TPeer* pPeer, int SampleRate,
    int BlockSize)
  {
    TPluginBenchInstance& Instance = *SInstances()[pPeer->mName];
    const auto Restart = [&]()
    {
      Instance.Prepare(SampleRate, BlockSize, true);
      Instance.WarmUp(SampleRate);
    };

    gTimeBlocks(State, pPeer->mName, pPeer->mBeside, SampleRate, BlockSize, Restart,
      [&]() { Instance.FillInput(); },
      [&]() { Instance.Process(); },
      [&]() { Instance.Advance(); });
  }

  // Sets a peer's parameter whose name starts with Name to the normalised
  // value.
  void SApplySettings(TBenchPluginHost& Host, const TPeer& Peer)
  {
    for (const auto& Setting : Peer.mSettings)
    {
      for (int Index = 0; Index < Host.NumParameters(); ++Index)
      {
        if (Host.ParameterName(Index).rfind(Setting.first, 0) == 0)
        {
          Host.SetParameter(Index, Setting.second);
        }
      }
    }
  }

  void SRegister(const std::string& Name, const std::function<void(benchmark::State&)>& Function)
  {
    benchmark::RegisterBenchmark(Name.c_str(), [Function](benchmark::State& State)
    {
      Function(State);
    })
      ->Iterations(kBenchTimedBlocks * kBenchPasses)
      ->UseManualTime()
      ->Unit(benchmark::kMicrosecond);
  }
}

void gPrintPeerParameters()
{
  for (const TPeer& Peer : SPeers())
  {
    auto It = SInstances().find(Peer.mName);
    if (It == SInstances().end())
    {
      continue;
    }
    TBenchPluginHost& Host = It->second->Host();
    std::printf("%s (%s%s):\n", Peer.mName, kPeerFolder, Peer.mFile);
    for (int Index = 0; Index < Host.NumParameters(); ++Index)
    {
      std::printf("  %2d %-20s %8.4f  %s\n", Index, Host.ParameterName(Index).c_str(),
        (double)Host.Parameter(Index), Host.ParameterDisplay(Index).c_str());
    }
  }
}

void gRegisterPluginBenchmarks()
{
  auto pPlugin = std::make_unique<TPluginBenchInstance>();
  if (pPlugin->Load(MORVEX_PLUGIN_PATH))
  {
    SInstances()["Plugin"] = std::move(pPlugin);
  }
  for (const TPeer& Peer : SPeers())
  {
    auto pPeer = std::make_unique<TPluginBenchInstance>();
    if (pPeer->Load(std::string(kPeerFolder) + Peer.mFile))
    {
      pPeer->Prepare(44100, 128, false);
      SApplySettings(pPeer->Host(), Peer);
      SInstances()[Peer.mName] = std::move(pPeer);
    }
  }

  // Side by side in one run: every rate and block size times our plug-in's
  // scenarios, then the peers beside them.
  for (const int SampleRate : kBenchSampleRates)
  {
    for (const int BlockSize : kBenchBlockSizes)
    {
      const std::string Grid = "/" + std::to_string(SampleRate) + "/" +
        std::to_string(BlockSize);
      for (const int Scenario : gAllScenarios())
      {
        if (SInstances().count("Plugin"))
        {
          SRegister("Plugin/" + gScenarioName(Scenario) + Grid, [=](benchmark::State& State)
          {
            SPluginBenchmark(State, Scenario, SampleRate, BlockSize);
          });
        }
        // A peer runs right after the effect it is compared with, so that
        // both see the machine in the same state.
        for (const TPeer& Peer : SPeers())
        {
          if (SInstances().count(Peer.mName) && gScenarioName(Scenario) == Peer.mBeside)
          {
            const TPeer* pPeer = &Peer;
            SRegister(std::string("Peer/") + Peer.mName + Grid, [=](benchmark::State& State)
            {
              SPeerBenchmark(State, pPeer, SampleRate, BlockSize);
            });
          }
        }
      }
    }
  }
}

void gPluginBenchTearDown()
{
  SInstances().clear();
}
