#include "Framework/CoreTypes/Source/CommandQueue.h"

#include "Framework/CoreTypes/Source/Command.h"
#include "Framework/CoreTypes/Source/System.h"
#include "Framework/CoreTypes/Source/TimeStamp.h"

namespace
{
  // Releases the commands of a chain that is left behind when something
  // unwinds out of processing, so that none of them leaks.
  class TRemainingChainReleaser
  {
  public:
    explicit TRemainingChainReleaser(TCommand*& rpRemaining) : mrpRemaining(rpRemaining) {}

    ~TRemainingChainReleaser()
    {
      while (mrpRemaining)
      {
        TCommand* pCommand = mrpRemaining;
        mrpRemaining = pCommand->Next();
        pCommand->SetNext(nullptr);
        pCommand->DecRef();
      }
    }

  private:
    TCommand*& mrpRemaining;
  };

  class TProcessingCount
  {
  public:
    explicit TProcessingCount(std::atomic<int>& rCounter) : mrCounter(rCounter)
    {
      mrCounter.fetch_add(1, std::memory_order_seq_cst);
    }

    ~TProcessingCount()
    {
      mrCounter.fetch_sub(1, std::memory_order_seq_cst);
    }

  private:
    std::atomic<int>& mrCounter;
  };
}

TCommandQueue::TCommandQueue()
  : mProcessingCommands(0), mFrozen(0)
{
}

TCommandQueue::~TCommandQueue()
{
}

void TCommandQueue::AddCommand(TCommand* pCommand)
{
  pCommand->IncRef();
  mCommandQueue.Push(pCommand);
}

void TCommandQueue::ProcessCommands()
{
  if (mFrozen.load(std::memory_order_relaxed) != 0 ||
      mCommandQueue.IsEmptySnapshot() ||
      mProcessingCommands.load(std::memory_order_relaxed) != 0)
  {
    return;
  }

  // Counted before the chain is taken, so that whoever sees the list
  // empty also sees that processing is under way.
  const TProcessingCount processing(mProcessingCommands);

  // Oldest first.
  TCommand* pRemaining = nullptr;
  TCommand* pCommand = mCommandQueue.TakeAll();
  while (pCommand)
  {
    TCommand* pNext = pCommand->Next();
    pCommand->SetNext(pRemaining);
    pRemaining = pCommand;
    pCommand = pNext;
  }

  const TRemainingChainReleaser releaser(pRemaining);

  while (pRemaining)
  {
    TCommand* pCurrent = pRemaining;
    pRemaining = pCurrent->Next();
    pCurrent->SetNext(nullptr);

    try
    {
      pCurrent->OnProcess();
    }
    catch (...)
    {
      // A failing command must not keep the others from running.
    }

    pCurrent->DecRef();
  }
}

void TCommandQueue::SetFrozen(bool frozen)
{
  if (frozen)
  {
    mFrozen.fetch_add(1, std::memory_order_seq_cst);
  }
  else
  {
    mFrozen.fetch_sub(1, std::memory_order_seq_cst);
  }
}

bool TCommandQueue::IsFrozen() const
{
  return mFrozen.load(std::memory_order_seq_cst) > 0;
}

bool TCommandQueue::IsIdle() const
{
  // The list first: a consumer counts itself before it takes the list, so
  // an empty list read here with a count of 0 after it means really idle.
  return mCommandQueue.IsEmpty() &&
    mProcessingCommands.load(std::memory_order_seq_cst) == 0;
}

bool TCommandQueue::WaitTillEmpty(int msTimeOut)
{
  const TTimeStamp stamp;

  while (!IsIdle())
  {
    if (mFrozen.load(std::memory_order_seq_cst) > 0)
    {
      return true;
    }

    TSystem::Sleep(10);

    if (stamp.DiffInMs() > (float)msTimeOut)
    {
      return false;
    }
  }

  return true;
}
