#include "Framework/CoreTypes/Source/ThreadCommunicator.h"

#include "Framework/CoreTypes/Source/Command.h"
#include "Framework/CoreTypes/Source/CommandQueue.h"
#include "Framework/CoreTypes/Source/TimeStamp.h"

#include "Framework/CoreTypes/Source/Log.h"

#if defined(__x86_64__) || defined(__i386__)
  #include <immintrin.h>
#endif

namespace
{
  typedef TThreadManager::TId TId;

  bool gIsRealId(TId id)
  {
    return id >= 0 && id < TThreadManager::kNumberOfThreads;
  }

  void gCpuRelax()
  {
  #if defined(__x86_64__) || defined(__i386__)
    _mm_pause();
  #endif
  }

  const int kWaitTimeOutMs = 10000;
  const float kAudioSpinTimeMs = 100.0f;
  const int kMaxProcessAllPasses = 5;
}

TThreadCommunicator::TCommandQueueGuards::TCommandQueueGuards()
  : mpPreprocessQueueGuard(SVoidCommandQueueGuard),
    mpPostProcessQueueGuard(SVoidCommandQueueGuard),
    mpContext(nullptr)
{
}

void TThreadCommunicator::SVoidCommandQueueGuard(void* pContext)
{
}

TThreadCommunicator* TThreadCommunicator::SThreadCommunicator()
{
  return TSingleton<TThreadCommunicator>::SInstance();
}

TThreadCommunicator::TThreadCommunicator()
{
  for (int sender = 0; sender < kNumberOfSenderSlots; ++sender)
  {
    for (int receiver = 0; receiver < TThreadManager::kNumberOfThreads; ++receiver)
    {
      mCommandQueues[sender][receiver] = nullptr;
    }
  }

  try
  {
    for (int sender = 0; sender < kNumberOfSenderSlots; ++sender)
    {
      for (int receiver = 0; receiver < TThreadManager::kNumberOfThreads; ++receiver)
      {
        mCommandQueues[sender][receiver] = new TCommandQueue();
      }
    }
  }
  catch (...)
  {
    for (int sender = 0; sender < kNumberOfSenderSlots; ++sender)
    {
      for (int receiver = 0; receiver < TThreadManager::kNumberOfThreads; ++receiver)
      {
        delete mCommandQueues[sender][receiver];
      }
    }
    throw;
  }
}

TThreadCommunicator::~TThreadCommunicator()
{
  // Commands still queued are not released: shut-down runs them all first.
  for (int sender = 0; sender < kNumberOfSenderSlots; ++sender)
  {
    for (int receiver = 0; receiver < TThreadManager::kNumberOfThreads; ++receiver)
    {
      delete mCommandQueues[sender][receiver];
    }
  }
}

void TThreadCommunicator::RunQueue(TCommandQueue* pQueue, TId receiver)
{
  TCommandQueueGuards& rGuards = mCommandQueueGuards[receiver];

  const TCriticalSection::TLock lock(&rGuards.mPrePostprocessGuardLock);
  rGuards.mpPreprocessQueueGuard(rGuards.mpContext);
  pQueue->ProcessCommands();
  rGuards.mpPostProcessQueueGuard(rGuards.mpContext);
}

void TThreadCommunicator::AddCommand(TId receiver, TCommand* pCommand)
{
  if (pCommand == nullptr)
  {
    return;
  }

  if (!gIsRealId(receiver))
  {
    // Nobody will ever run it: release it, so that a command handed over
    // without a reference does not leak.
    pCommand->IncRef();
    pCommand->DecRef();
    return;
  }

  TThreadManager* pManager = TThreadManager::SThreadManager();
  const TId sender = pManager ? pManager->CurrentThreadId() : TThreadManager::kUnknownThread;

  const int senderSlot = gIsRealId(sender) ? (int)sender : (int)kUnknownThreadQueueSlot;
  Queue(senderSlot, receiver)->AddCommand(pCommand);
}

void TThreadCommunicator::ProcessCommands()
{
  TThreadManager* pManager = TThreadManager::SThreadManager();
  if (pManager == nullptr)
  {
    return;
  }

  ProcessCommandsOf(pManager->CurrentThreadId());
}

void TThreadCommunicator::ProcessCommandsOf(TId self)
{
  if (!gIsRealId(self))
  {
    return;
  }

  // The audio thread calls this for every block: when nothing is queued it
  // costs a few reads and no lock. A queue that another thread is still
  // running for us counts as busy, so that its commands are done before we
  // go on.
  bool anyQueued = false;
  for (int sender = 0; sender < kNumberOfSenderSlots; ++sender)
  {
    if (!Queue(sender, self)->IsIdleSnapshot())
    {
      anyQueued = true;
      break;
    }
  }
  if (!anyQueued)
  {
    return;
  }

  TCommandQueueGuards& rGuards = mCommandQueueGuards[self];

  const TCriticalSection::TLock lock(&rGuards.mPrePostprocessGuardLock);
  rGuards.mpPreprocessQueueGuard(rGuards.mpContext);
  // Grouped by sender; the senders without an id come last.
  for (int sender = 0; sender < kNumberOfSenderSlots; ++sender)
  {
    Queue(sender, self)->ProcessCommands();
  }
  rGuards.mpPostProcessQueueGuard(rGuards.mpContext);
}

void TThreadCommunicator::ProcessCommandsForAllThreads()
{
  TThreadManager* pManager = TThreadManager::SThreadManager();
  if (pManager == nullptr)
  {
    return;
  }

  pManager->UnregisterThread(TThreadManager::kGui);

  for (int pass = 0; pass < kMaxProcessAllPasses; ++pass)
  {
    bool workFound = false;

    for (int i = 0; i < TThreadManager::kNumberOfThreads; ++i)
    {
      const TId id = (TId)i;

      const TCriticalSection::TLock lock(&pManager->MasqueradeLock(id));
      pManager->RegisterThread(id);

      for (int sender = 0; sender < kNumberOfSenderSlots; ++sender)
      {
        TCommandQueue* pQueue = Queue(sender, id);
        if (!pQueue->IsIdle())
        {
          // A frozen queue holding commands counts too, in every pass.
          RunQueue(pQueue, id);
          workFound = true;
        }
      }

      pManager->UnregisterThread(id);
    }

    if (!workFound)
    {
      break;
    }
  }

  pManager->RegisterThread(TThreadManager::kGui);
}

bool TThreadCommunicator::SSpinForAudioThread(TThreadManager* pManager, TCommandQueue* pQueue)
{
  const TTimeStamp stamp;
  while (!pManager->ThreadIsRunning(TThreadManager::kAudio) && !pQueue->IsIdle() &&
         stamp.DiffInMs() < kAudioSpinTimeMs)
  {
    gCpuRelax();
  }
  return pQueue->IsIdle();
}

bool TThreadCommunicator::MasqueradeAndRun(TThreadManager* pManager, TId self, TId receiver,
  TCommandQueue* pQueue)
{
  const TCriticalSection::TLock lock(&pManager->MasqueradeLock(receiver));

  if (pManager->ThreadIsRunning(receiver) || pQueue->IsIdle())
  {
    return false;
  }

  pManager->UnregisterThread(self);
  pManager->RegisterThread(receiver);

  RunQueue(pQueue, receiver);

  pManager->UnregisterThread(receiver);
  pManager->RegisterThread(self);

  return true;
}

void TThreadCommunicator::WaitTillNoMoreCommandsFor(TId receiver)
{
  TThreadManager* pManager = TThreadManager::SThreadManager();
  if (pManager == nullptr || !gIsRealId(receiver))
  {
    return;
  }

  const TId self = pManager->CurrentThreadId();
  if (!gIsRealId(self) || self == receiver)
  {
    return;
  }

  TCommandQueue* pQueue = Queue(self, receiver);
  if (pQueue->IsIdle() || pQueue->IsFrozen())
  {
    return;
  }

  if (!pManager->ThreadIsRunning(receiver))
  {
    if (receiver == TThreadManager::kAudio && SSpinForAudioThread(pManager, pQueue))
    {
      return;
    }

    if (MasqueradeAndRun(pManager, self, receiver, pQueue))
    {
      return;
    }
  }

  if (!pQueue->WaitTillEmpty(kWaitTimeOutMs))
  {
    SLogWaitTimeout(receiver);
  }
}

void TThreadCommunicator::WaitTillNoMoreCommandsFrom(TId sender)
{
  TThreadManager* pManager = TThreadManager::SThreadManager();
  if (pManager == nullptr || !gIsRealId(sender))
  {
    return;
  }

  const TId self = pManager->CurrentThreadId();

  for (int i = 0; i < TThreadManager::kNumberOfThreads; ++i)
  {
    const TId receiver = (TId)i;
    if (receiver == sender)
    {
      continue;
    }

    TCommandQueue* pQueue = Queue(sender, receiver);
    if (pQueue->IsIdle())
    {
      continue;
    }

    if (!pManager->ThreadIsRunning(receiver) && self == sender)
    {
      if (receiver == TThreadManager::kAudio && SSpinForAudioThread(pManager, pQueue))
      {
        continue;
      }

      if (MasqueradeAndRun(pManager, sender, receiver, pQueue))
      {
        continue;
      }
    }

    if (self == receiver)
    {
      RunQueue(pQueue, receiver);
    }
    else if (!pQueue->WaitTillEmpty(kWaitTimeOutMs))
    {
      SLogWaitTimeout(receiver);
    }
  }
}

bool TThreadCommunicator::QueueIsFrozen(TId from, TId to) const
{
  if (!gIsRealId(from) || !gIsRealId(to))
  {
    return false;
  }
  return Queue(from, to)->IsFrozen();
}

void TThreadCommunicator::FreezeQueue(TId from, TId to)
{
  if (gIsRealId(from) && gIsRealId(to))
  {
    Queue(from, to)->SetFrozen(true);
  }
}

void TThreadCommunicator::UnfreezeQueue(TId from, TId to)
{
  if (gIsRealId(from) && gIsRealId(to))
  {
    Queue(from, to)->SetFrozen(false);
  }
}

void TThreadCommunicator::SLogWaitTimeout(TId receiver)
{
  if (TLog* pLog = TLog::SLog())
  {
    pLog->AddLine("Threads", "Timeout while waiting for Thread%d to finish its commands!!",
      (int)receiver);
  }
}

// -------------------------------------------------------------------------

TThreadCommunicator::TFreezeAllQueuesFrom::TFreezeAllQueuesFrom(TId from)
  : mFrom(from)
{
  TThreadCommunicator* pCommunicator = SThreadCommunicator();
  if (pCommunicator && mFrom != TThreadManager::kUnknownThread)
  {
    for (int i = 0; i < TThreadManager::kNumberOfThreads; ++i)
    {
      pCommunicator->FreezeQueue(mFrom, (TId)i);
    }
  }
}

TThreadCommunicator::TFreezeAllQueuesFrom::~TFreezeAllQueuesFrom()
{
  TThreadCommunicator* pCommunicator = SThreadCommunicator();
  if (pCommunicator && mFrom != TThreadManager::kUnknownThread)
  {
    for (int i = 0; i < TThreadManager::kNumberOfThreads; ++i)
    {
      pCommunicator->UnfreezeQueue(mFrom, (TId)i);
    }
  }
}
