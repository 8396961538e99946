/*
 * Times single audio blocks through one shared engine and document. Set-up points the home and XDG
 * folders at a temporary tree, initialises the libraries and builds the instance; tear-down undoes
 * this in the opposite order. Registration makes one benchmark for each combination of rate, block
 * size and scenario, and every one of them runs against that same instance. A run loads the
 * scenario's program, plays warm-up blocks, then hands gTimeBlocks the fill, process and advance
 * steps as separate callbacks. Sample position and transport state live in the instance and tie
 * those steps together, so they must keep that order for each block.
 */
#include "bench/BenchScenarios.h"

#include "Framework/Audio/Source/AudioInit.h"
#include "Framework/CoreTypes/Source/Array.h"
#include "Framework/CoreTypes/Source/CoreTypesInit.h"
#include "Framework/CoreTypes/Source/List.h"
#include "Framework/CoreTypes/Source/Pointer.h"
#include "Framework/CoreTypes/Source/ThreadCommunicator.h"
#include "Framework/CoreTypes/Source/ThreadManager.h"
#include "Framework/Document/Source/DocumentTypesInit.h"
#include "Framework/PluginShell/Source/TransportInfo.h"
#include "Plugin/Engine/Source/MorvexAudioEngine.h"
#include "Plugin/Engine/Source/MorvexDocument.h"
#include "Plugin/Engine/Source/MorvexPluginInit.h"

#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

// The audio engine alone, without the VST shell: the same programs and
// transport as the plug-in benchmarks, with the blocks handed to
// ProcessGuarded on this thread, registered as the audio thread. Samples
// are at the engine's scale of +-32768.

namespace
{
  // Stays empty until the temporary tree exists; tear-down takes an empty value to mean that there
  // is nothing to remove.
  std::string sTemporaryRoot;

  // One document and engine for the whole run, as a host keeps one
  // instance: every benchmark sets rate, block size and program anew.
  class TEngineBenchInstance
  {
  public:
    // The engine is given the document at construction, so the document has to exist first. Rate
    // and block size set here only bring the engine to a resumed state; Prepare replaces both
    // before a benchmark processes anything.
    TEngineBenchInstance()
      : mpDocument(new TMorvexDocument())
    {
      mpEngine = new TMorvexAudioEngine(mpDocument);
      mpEngine->SetNumberOfInputs(1);
      mpEngine->SetNumberOfOutputs(1);
      mpEngine->SetSampleRate(44100);
      mpEngine->SetBlockSize(kBenchMaximumBlockSize);
      mpEngine->OnResume();

      // The buffers get their largest size once, because the lists below keep the raw data
      // pointers. A later resize that reallocates would leave those pointers dangling. Shorter
      // blocks use just the front of each buffer, so a block size must not exceed
      // kBenchMaximumBlockSize.
      mInLeft.resize(kBenchMaximumBlockSize);
      mInRight.resize(kBenchMaximumBlockSize);
      mOutLeft.resize(kBenchMaximumBlockSize);
      mOutRight.resize(kBenchMaximumBlockSize);
      mLeftInputs.Append(mInLeft.data());
      mRightInputs.Append(mInRight.data());
      mLeftOutputs.Append(mOutLeft.data());
      mRightOutputs.Append(mOutRight.data());
    }

    ~TEngineBenchInstance()
    {
      // Pending commands are processed before the engine's reference is dropped, again before the
      // document's, and once more at the end. Commands that refer to one of them thus get their
      // turn before the next reference goes.
      TThreadCommunicator* pCommunicator = TThreadCommunicator::SThreadCommunicator();
      pCommunicator->ProcessCommandsForAllThreads();
      mpEngine = nullptr;
      pCommunicator->ProcessCommandsForAllThreads();
      mpDocument = nullptr;
      pCommunicator->ProcessCommandsForAllThreads();
    }

    // Brings the shared instance to a known start: position 0, the given rate and block size, and
    // the scenario's program. Call it before FillInput, which reads the values stored here.
    void Prepare(int SampleRate, int BlockSize, int Scenario)
    {
      mSampleRate = SampleRate;
      mBlockSize = BlockSize;
      mSamplePosition = 0;
      // Only the idle scenario runs with a stopped transport; Advance then leaves the position at
      // 0.
      mPlaying = Scenario != kScenarioIdle;
      mpEngine->SetSampleRate(SampleRate);
      mpEngine->SetBlockSize(BlockSize);

      const std::vector<char> Chunk = gScenarioProgramChunk(Scenario);
      TArray<char> Bytes;
      Bytes.SetSize((int)Chunk.size());
      for (size_t i = 0; i < Chunk.size(); ++i)
      {
        Bytes[(int)i] = Chunk[i];
      }
      mpDocument->SetProgramChunk(Bytes);
      // Whatever the chunk load queued for other threads is handled now, not during the first
      // blocks.
      TThreadCommunicator::SThreadCommunicator()->ProcessCommandsForAllThreads();
    }

    // Prepares the samples and the transport for the block about to be processed. The transport
    // describes the block's first sample, so this has to run before Advance moves the position.
    void FillInput()
    {
      mSignal.Fill(mInLeft.data(), mInRight.data(), mBlockSize, 32768.0f);
      mTransport.mFlags = TTransportInfo::kSampleRateValid |
        TTransportInfo::kSamplePositionValid | TTransportInfo::kMusicalPositionValid |
        TTransportInfo::kPlayingValid | TTransportInfo::kTempoValid |
        TTransportInfo::kBlockSizeValid;
      mTransport.mSampleRate = mSampleRate;
      mTransport.mBlockSize = mBlockSize;
      mTransport.mTempo = (float)kBenchTempo;
      mTransport.mPlaying = mPlaying;
      mTransport.mSamplePosition = (double)mSamplePosition;
      // Samples to quarter notes: at a tempo of 120 and a rate of 44100, position 22050 gives
      // 22050 * 120 / 60 / 44100 = 1. The cast to double comes first, so no integer division cuts
      // off the fraction.
      mTransport.mMusicalPosition = (double)mSamplePosition * kBenchTempo / 60.0 /
        (double)mSampleRate;
    }

    void Process()
    {
      mpEngine->ProcessGuarded(mLeftInputs, mRightInputs, mLeftOutputs, mRightOutputs,
        mBlockSize, &mTransport);
    }

    // Moves on by one whole block while playing: with blocks of 128 the positions are 0, 128, 256
    // and so on.
    void Advance()
    {
      if (mPlaying)
      {
        mSamplePosition += mBlockSize;
      }
    }

    TMorvexAudioEngine* Engine() const { return mpEngine; }

  private:
    TPtr<TMorvexDocument> mpDocument;
    TPtr<TMorvexAudioEngine> mpEngine;
    TBenchSignal mSignal;
    std::vector<float> mInLeft, mInRight, mOutLeft, mOutRight;
    TList<float*> mLeftInputs, mRightInputs, mLeftOutputs, mRightOutputs;
    TTransportInfo mTransport;
    int mSampleRate = 44100;
    int mBlockSize = 128;
    int64_t mSamplePosition = 0;
    bool mPlaying = false;
  };

  // Valid only between set-up and tear-down, and dereferenced unchecked by the benchmarks. A plain
  // pointer lets tear-down destroy the instance while the libraries are still initialised, which
  // static destruction would not.
  TEngineBenchInstance* spInstance = nullptr;

  void SEngineBenchmark(benchmark::State& State, int Scenario, int SampleRate, int BlockSize)
  {
    TEngineBenchInstance& Instance = *spInstance;
    // The registration is tied to this object's scope, so it covers the warm-up as well as the
    // timed blocks.
    const TThreadManager::TRegisterThread Audio(TThreadManager::kAudio);
    // Reloads the program and plays the warm-up through the same three steps as the timed blocks,
    // so timing starts from a running engine with the transport already advanced.
    const auto Restart = [&]()
    {
      Instance.Prepare(SampleRate, BlockSize, Scenario);
      for (int i = gWarmUpBlocks(SampleRate, BlockSize); i > 0; --i)
      {
        Instance.FillInput();
        Instance.Process();
        Instance.Advance();
      }
    };

    // Filling and advancing are passed apart from processing, which lets the timing cover the
    // engine call alone.
    gTimeBlocks(State, "Engine", gScenarioName(Scenario), SampleRate, BlockSize, Restart,
      [&]() { Instance.FillInput(); },
      [&]() { Instance.Process(); },
      [&]() { Instance.Advance(); });
  }
}

void gEngineBenchSetUp()
{
  // Preferences, logs and the data folder of the engine's libraries go to a
  // temporary tree, never into the user's folders.
  std::string Template = std::filesystem::temp_directory_path().string() +
    "/MorvexBench-" + std::to_string(::getpid()) + "-XXXXXX";
  // mkdtemp writes the final name over the X characters in place, so Template holds the real path
  // afterwards.
  if (::mkdtemp(Template.data()))
  {
    sTemporaryRoot = Template;
    for (const char* pName : { "home", "config", "data", "cache" })
    {
      std::filesystem::create_directories(sTemporaryRoot + "/" + pName);
    }
    ::setenv("HOME", (sTemporaryRoot + "/home").c_str(), 1);
    ::setenv("XDG_CONFIG_HOME", (sTemporaryRoot + "/config").c_str(), 1);
    ::setenv("XDG_DATA_HOME", (sTemporaryRoot + "/data").c_str(), 1);
    ::setenv("XDG_CACHE_HOME", (sTemporaryRoot + "/cache").c_str(), 1);
  }

  // The environment has to be set before this point, since the libraries may look up their folders
  // while initialising. The instance comes last because it needs all of them.
  CoreTypesInit();
  DocumentTypesInit();
  AudioInit();
  PluginInit();
  spInstance = new TEngineBenchInstance();
}

void gEngineBenchTearDown()
{
  delete spInstance;
  spInstance = nullptr;
  // Commands left over from deleting the instance run while the libraries that serve them are
  // still up; the exits then mirror the order of initialisation.
  TThreadCommunicator::SThreadCommunicator()->ProcessCommandsForAllThreads();
  PluginExit();
  AudioExit();
  DocumentTypesExit();
  CoreTypesExit();

  if (!sTemporaryRoot.empty())
  {
    // With an error code passed in, a failed removal is ignored and doesn't throw during shutdown.
    std::error_code Ignored;
    std::filesystem::remove_all(sTemporaryRoot, Ignored);
  }
}

// Registering only stores the arguments, so the instance need not exist yet; it must exist by the
// time the benchmarks run.
void gRegisterEngineBenchmarks()
{
  for (const int SampleRate : kBenchSampleRates)
  {
    for (const int BlockSize : kBenchBlockSizes)
    {
      for (const int Scenario : gAllScenarios())
      {
        const std::string Name = "Engine/" + gScenarioName(Scenario) + "/" +
          std::to_string(SampleRate) + "/" + std::to_string(BlockSize);
        // The iteration count is fixed, not chosen by the library, and manual time means that the
        // reported figure is what the benchmark sets for each iteration, not the loop's own
        // duration.
        benchmark::RegisterBenchmark(Name.c_str(), SEngineBenchmark, Scenario, SampleRate,
          BlockSize)
          ->Iterations(kBenchTimedBlocks * kBenchPasses)
          ->UseManualTime()
          ->Unit(benchmark::kMicrosecond);
      }
    }
  }
}
