#pragma once

#include "Framework/CoreTypes/Source/Array.h"
#include "Framework/CoreTypes/Source/CriticalSection.h"
#include "Framework/CoreTypes/Source/Singleton.h"
#include "Framework/CoreTypes/Source/ThreadManager.h"

class TCommand;
class TCommandQueue;

// The road on which threads hand each other work: one lock-free command
// queue for every sender and receiver id, plus one per receiver for
// senders without an id. A receiver runs what was sent to it at its own
// safe points (ProcessCommands); when nobody holds the receiver's id, a
// thread that must see the commands done takes the id over for a moment.
// One instance per storage context.
class TThreadCommunicator : public TSingleton<TThreadCommunicator>
{
public:
  typedef TThreadManager::TId TId;
  typedef void (*TPQueueGuardFunc)(void* pContext);

  // Row of the queues that collect what threads without an id send.
  enum { kUnknownThreadQueueSlot = TThreadManager::kNumberOfThreads };

  static void SVoidCommandQueueGuard(void* pContext);

  // The current storage context's communicator, null if none.
  static TThreadCommunicator* SThreadCommunicator();

  TThreadCommunicator();
  ~TThreadCommunicator() override;

  // Posts a command from the calling thread to the receiver. The queue
  // takes the only reference; a command posted to kUnknownThread is
  // dropped (released, never run).
  void AddCommand(TId receiver, TCommand* pCommand);

  // Runs every command addressed to the calling thread's id, grouped by
  // sender (ids 0..6, then the senders without id).
  void ProcessCommands();
  // The same for a caller that knows its id: a thread that has just
  // registered as self (the audio thread at the start of every host call).
  void ProcessCommandsOf(TId self);

  // Runs the commands of every id, in up to 5 passes; the calling thread
  // (the one that owns kGui) ends up as kGui.
  void ProcessCommandsForAllThreads();

  // Returns when the calling thread's queue to the receiver has been run.
  void WaitTillNoMoreCommandsFor(TId receiver);
  // Returns when every queue from the sender has been run.
  void WaitTillNoMoreCommandsFrom(TId sender);

  bool QueueIsFrozen(TId from, TId to) const;
  void FreezeQueue(TId from, TId to);
  void UnfreezeQueue(TId from, TId to);

  // Keeps everything the given sender posts from running while it lives.
  class TFreezeAllQueuesFrom
  {
  public:
    explicit TFreezeAllQueuesFrom(TId from);
    ~TFreezeAllQueuesFrom();

    TFreezeAllQueuesFrom(const TFreezeAllQueuesFrom&) = delete;
    TFreezeAllQueuesFrom& operator=(const TFreezeAllQueuesFrom&) = delete;

  private:
    const TId mFrom;
  };

private:
  struct TCommandQueueGuards
  {
    TCommandQueueGuards();

    TCriticalSection mPrePostprocessGuardLock;
    TPQueueGuardFunc mpPreprocessQueueGuard;
    TPQueueGuardFunc mpPostProcessQueueGuard;
    void* mpContext;
  };

  enum { kNumberOfSenderSlots = kUnknownThreadQueueSlot + 1 };

  TCommandQueue* Queue(int senderSlot, TId receiver) const
  {
    return mCommandQueues[senderSlot][receiver];
  }
  // Runs one queue for the receiver under the receiver's guard lock.
  void RunQueue(TCommandQueue* pQueue, TId receiver);
  // Spins up to 100 ms for the audio thread to come and take its commands.
  static bool SSpinForAudioThread(TThreadManager* pManager, TCommandQueue* pQueue);
  // Takes the receiver's id over and runs the queue as the receiver, when
  // still nobody holds it. Returns true when it did.
  bool MasqueradeAndRun(TThreadManager* pManager, TId self, TId receiver,
    TCommandQueue* pQueue);
  static void SLogWaitTimeout(TId receiver);

  TStaticArray<TStaticArray<TCommandQueue*, TThreadManager::kNumberOfThreads>,
    kNumberOfSenderSlots> mCommandQueues;
  TStaticArray<TCommandQueueGuards, TThreadManager::kNumberOfThreads> mCommandQueueGuards;
};
