#include "Framework/CoreTypes/Source/Command.h"

#include "Framework/CoreTypes/Source/CommandPool.h"
#include "Framework/CoreTypes/Source/ThreadManager.h"

TCommand::TCommand()
  : mpNext(nullptr), mScheduleTime(0)
{
}

TCommand::~TCommand()
{
}

void* TCommand::operator new(size_t size) noexcept
{
  try
  {
    TCommandPoolGlobals* pGlobals = TCommandPoolGlobals::SCommandPoolGlobals();
    if (pGlobals == nullptr)
    {
      // No pool set in this context (before SInit or after SExit): the
      // heap, marked so that the release finds its way back there.
      return TCommandPoolAllocator::SAllocUnpooled(size);
    }

    TCommandPoolAllocator* pPool = nullptr;
    bool shared = false;

    TThreadManager* pManager = TThreadManager::SThreadManager();
    if (pManager && pManager->CurrentThreadIsA(TThreadManager::kAudio))
    {
      pPool = pGlobals->mpAudioCommandPoolAllocator;
    }
    else if (pManager && pManager->CurrentThreadIsChildThreadOf(TThreadManager::kAudio) &&
      pManager->CurrentThreadsChildIndex() <
        pGlobals->mpAudioSlaveCommandPoolAllocators.Size())
    {
      pPool = pGlobals->mpAudioSlaveCommandPoolAllocators[
        pManager->CurrentThreadsChildIndex()];
    }
    else
    {
      // Also audio child threads beyond the number of child pools.
      pPool = pGlobals->mpGenericCommandPoolAllocator;
      shared = true;
    }

    if (size > pPool->BlockBufferSize() - 16)
    {
      // Larger than a pool buffer can hold.
      return TCommandPoolAllocator::SAllocUnpooled(size);
    }

    void* pMemory;
    if (shared)
    {
      {
        const TCriticalSection::TLock lock(&pGlobals->mGenericCommandPoolLock);
        pMemory = pPool->Alloc(size);
      }
      // Also reports the pools of the audio threads, which must not log.
      pGlobals->LogExhaustedPools();
    }
    else
    {
      pMemory = pPool->Alloc(size);
    }
    return pMemory;
  }
  catch (...)
  {
    // Out of memory while a pool grew.
    return nullptr;
  }
}

void TCommand::operator delete(void* pMemory)
{
  // No lock, whichever pool the memory came from: a release is two atomic
  // stores that a concurrent walk of the pool tolerates (the same holds for
  // the shared pool as for the audio pool), and the audio thread, which
  // destroys every command posted to it, must not wait for the shared
  // pool's lock while another thread allocates.
  TCommandPoolAllocator::SFree(pMemory);
}

void TCommand::SInit()
{
  TSingleton<TCommandPoolGlobals>::SCreate();
}

void TCommand::SExit()
{
  TSingleton<TCommandPoolGlobals>::SDestroy();
}

bool TCommand::OnShouldBeDeletedInGui()
{
  return false;
}

// -------------------------------------------------------------------------

TDecRefCommand::TDecRefCommand(TReferenceCountable* pObjectToDelete)
  : mpObjectToDelete(pObjectToDelete)
{
}

void TDecRefCommand::OnProcess()
{
  if (mpObjectToDelete)
  {
    mpObjectToDelete->DecRef();
  }
}
