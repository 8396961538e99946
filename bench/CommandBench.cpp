// Command memory and queue throughput: the costs the audio thread pays per
// block when it creates commands and takes the ones addressed to it.

#include "Framework/CoreTypes/Source/Command.h"
#include "Framework/CoreTypes/Source/CommandPool.h"
#include "Framework/CoreTypes/Source/CommandQueue.h"
#include "Framework/CoreTypes/Source/CommandScheduler.h"
#include "Framework/CoreTypes/Source/Cpu.h"
#include "Framework/CoreTypes/Source/Pointer.h"
#include "Framework/CoreTypes/Source/ThreadCommunicator.h"
#include "Framework/CoreTypes/Source/ThreadManager.h"

#include <benchmark/benchmark.h>

#include <atomic>

namespace
{
  class TNopCommand : public TCommand
  {
  public:
    void OnProcess() override { ++sRuns; }

    static std::atomic<int64_t> sRuns;
  };

  std::atomic<int64_t> TNopCommand::sRuns(0);

  bool sCreatedManager = false;
  bool sCreatedCommunicator = false;
  bool sCreatedPools = false;

  void SSetUpCommands(const benchmark::State&)
  {
    TCpu::Init();
    if (!TThreadManager::SThreadManager())
    {
      TThreadManager::SCreate();
      sCreatedManager = true;
    }
    if (!TThreadCommunicator::SThreadCommunicator())
    {
      TSingleton<TThreadCommunicator>::SCreate();
      sCreatedCommunicator = true;
    }
    if (!TCommandPoolGlobals::SCommandPoolGlobals())
    {
      TCommand::SInit();
      sCreatedPools = true;
    }
  }

  void STearDownCommands(const benchmark::State&)
  {
    TThreadCommunicator::SThreadCommunicator()->ProcessCommandsForAllThreads();
    if (sCreatedPools)
    {
      TCommand::SExit();
    }
    if (sCreatedCommunicator)
    {
      TSingleton<TThreadCommunicator>::SDestroy();
    }
    if (sCreatedManager)
    {
      TThreadManager::SDestroy();
    }
    sCreatedManager = sCreatedCommunicator = sCreatedPools = false;
  }
}

// Creating and destroying a command on the audio thread: its own pool, no
// lock taken for the allocation.
static void BM_CommandNewDeleteOnAudioThread(benchmark::State& state)
{
  TThreadManager::TRegisterThread role(TThreadManager::kAudio);
  for (auto _ : state)
  {
    TCommand* pCommand = new TNopCommand();
    benchmark::DoNotOptimize(pCommand);
    delete pCommand;
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_CommandNewDeleteOnAudioThread)->Setup(SSetUpCommands)->Teardown(STearDownCommands);

// The same on any other thread: the shared pool under its lock.
static void BM_CommandNewDeleteOnGuiThread(benchmark::State& state)
{
  for (auto _ : state)
  {
    TCommand* pCommand = new TNopCommand();
    benchmark::DoNotOptimize(pCommand);
    delete pCommand;
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_CommandNewDeleteOnGuiThread)->Setup(SSetUpCommands)->Teardown(STearDownCommands);

// Push a batch, then run it: one producer and the consumer on one thread.
static void BM_CommandQueuePushAndProcess(benchmark::State& state)
{
  const int batch = (int)state.range(0);
  TCommandQueue queue;

  for (auto _ : state)
  {
    for (int i = 0; i < batch; ++i)
    {
      queue.AddCommand(new TNopCommand());
    }
    queue.ProcessCommands();
  }
  state.SetItemsProcessed(state.iterations() * batch);
}
BENCHMARK(BM_CommandQueuePushAndProcess)->Arg(1)->Arg(16)->Arg(256)
  ->Setup(SSetUpCommands)->Teardown(STearDownCommands);

// Several threads post to the audio role while the first thread, holding
// it, runs what arrived after each of its own batches.
static void BM_ThreadCommunicatorContended(benchmark::State& state)
{
  const int kBatch = 32;
  TThreadCommunicator* pCommunicator = TThreadCommunicator::SThreadCommunicator();

  const bool isConsumer = (state.thread_index() == 0);
  TThreadManager::TRegisterThread role(
    isConsumer ? TThreadManager::kAudio : TThreadManager::kGui);

  for (auto _ : state)
  {
    for (int i = 0; i < kBatch; ++i)
    {
      pCommunicator->AddCommand(TThreadManager::kAudio, new TNopCommand());
    }
    if (isConsumer)
    {
      pCommunicator->ProcessCommands();
    }
  }
  state.SetItemsProcessed(state.iterations() * kBatch);
}
BENCHMARK(BM_ThreadCommunicatorContended)->Threads(1)->Threads(2)->Threads(4)
  ->UseRealTime()->Setup(SSetUpCommands)->Teardown(STearDownCommands);

// The audio thread's per-block check when nothing is queued for it.
static void BM_ThreadCommunicatorProcessNothing(benchmark::State& state)
{
  TThreadCommunicator* pCommunicator = TThreadCommunicator::SThreadCommunicator();
  TThreadManager::TRegisterThread role(TThreadManager::kAudio);
  for (auto _ : state)
  {
    pCommunicator->ProcessCommands();
  }
}
BENCHMARK(BM_ThreadCommunicatorProcessNothing)->Setup(SSetUpCommands)->Teardown(STearDownCommands);

// A 512-sample block cut by a command every state.range(0) samples, each
// command scheduling its successor, as the sequencer's steps do.
static void BM_CommandSchedulerBlock(benchmark::State& state)
{
  const int interval = (int)state.range(0);

  class TStepCommand : public TCommand
  {
  public:
    TStepCommand(TCommandScheduler* pScheduler, int interval)
      : mpScheduler(pScheduler), mInterval(interval) {}
    void OnProcess() override
    {
      mpScheduler->AddCommand(new TStepCommand(mpScheduler, mInterval), mInterval);
    }

  private:
    TCommandScheduler* mpScheduler;
    int mInterval;
  };

  TThreadManager::TRegisterThread role(TThreadManager::kAudio);
  TPtr<TCommandScheduler> pScheduler(new TCommandScheduler());
  pScheduler->AddCommand(new TStepCommand(pScheduler, interval), interval);

  int64_t subBlocks = 0;
  for (auto _ : state)
  {
    int remaining = 512;
    while (remaining > 0)
    {
      remaining -= pScheduler->ProcessCommands(remaining);
      ++subBlocks;
    }
  }
  state.counters["sub-blocks/block"] =
    benchmark::Counter((double)subBlocks / (double)state.iterations());
}
BENCHMARK(BM_CommandSchedulerBlock)->Arg(16)->Arg(128)
  ->Setup(SSetUpCommands)->Teardown(STearDownCommands);
