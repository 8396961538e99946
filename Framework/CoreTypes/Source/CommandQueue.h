#pragma once

#include <atomic>

class TCommand;

// Lock-free stack of commands linked through their Next pointers, newest
// first. Any number of threads push; a consumer takes the whole chain at
// once.
template <typename T>
class TAtomicList
{
public:
  TAtomicList() : mpHead(nullptr) {}

  TAtomicList(const TAtomicList&) = delete;
  TAtomicList& operator=(const TAtomicList&) = delete;

  void Push(T* pItem)
  {
    T* pHead = mpHead.load(std::memory_order_relaxed);
    do
    {
      pItem->SetNext(pHead);
    }
    // release: the item's fields (and its link) are visible to whoever
    // takes the chain
    while (!mpHead.compare_exchange_weak(pHead, pItem,
      std::memory_order_release, std::memory_order_relaxed));
  }

  // Takes the whole chain, newest first; null when empty.
  T* TakeAll()
  {
    return mpHead.exchange(nullptr, std::memory_order_acquire);
  }

  // Unsynchronised snapshot.
  bool IsEmptySnapshot() const
  {
    return mpHead.load(std::memory_order_relaxed) == nullptr;
  }

  // Ordered read: when this sees the empty list left by a TakeAll, all
  // that the taker did before taking is visible.
  bool IsEmpty() const
  {
    return mpHead.load(std::memory_order_acquire) == nullptr;
  }

private:
  std::atomic<T*> mpHead;
};

// Many producers, normally one consumer at a time (the thread communicator
// serialises consumers of a receiver). Pushing never blocks.
class TCommandQueue
{
public:
  TCommandQueue();
  // Commands still in the queue are neither run nor released: shut-down
  // empties every queue first.
  ~TCommandQueue();

  TCommandQueue(const TCommandQueue&) = delete;
  TCommandQueue& operator=(const TCommandQueue&) = delete;

  // Takes one reference on the command and queues it.
  void AddCommand(TCommand* pCommand);

  // Runs and releases, oldest first, every command pending when it starts.
  // A command that throws is still released, and the rest still run.
  void ProcessCommands();

  // Nested freezing: a frozen queue keeps its commands.
  void SetFrozen(bool frozen);
  bool IsFrozen() const;

  // Nothing queued and no ProcessCommands under way.
  bool IsIdle() const;
  // As IsIdle, as a cheap unsynchronised snapshot for the fast paths
  // (inline: the audio thread reads every sender's queue for each block).
  bool IsIdleSnapshot() const
  {
    return mCommandQueue.IsEmptySnapshot() &&
      mProcessingCommands.load(std::memory_order_relaxed) == 0;
  }

  // True once the queue is idle or frozen, false after msTimeOut.
  bool WaitTillEmpty(int msTimeOut);

private:
  std::atomic<int> mProcessingCommands;
  std::atomic<int> mFrozen;
  TAtomicList<TCommand> mCommandQueue;
};
