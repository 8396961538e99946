/*
 * Builds a pool of blocks in the constructor and frees it in the destructor. The singleton is
 * given two functions: one makes an instance and takes a reference, the other drops that
 * reference, so the object ends through its count and not through a direct delete.
 */
#include "Framework/Audio/Source/CombFilterDelayLineAllocator.h"

#include "Framework/CoreTypes/Source/Memory.h"

static_assert(sizeof(TVACombFilterDelayLineAllocator::TMemoryBlock) == 65540,
  "a memory block is its counter and 65536 bytes");

namespace
{
  // Takes the singleton's slot number while static data is initialised,
  // once per process, before any context can ask for it.
  const int sCombFilterAllocatorSlot =
    TSingleton<TVACombFilterDelayLineAllocator>::TInstance::SInstanceSlotId();
}

void TVACombFilterDelayLineAllocator::SCreateInstance()
{
  TSingleton<TVACombFilterDelayLineAllocator>::SCreate(SNewInstance, SReleaseInstance);
}

void TVACombFilterDelayLineAllocator::SDestroyInstance()
{
  TSingleton<TVACombFilterDelayLineAllocator>::SDestroy();
}

TVACombFilterDelayLineAllocator* TVACombFilterDelayLineAllocator::SNewInstance()
{
  TVACombFilterDelayLineAllocator* pInstance = new TVACombFilterDelayLineAllocator();
  pInstance->IncRef();
  return pInstance;
}

void TVACombFilterDelayLineAllocator::SReleaseInstance(TVACombFilterDelayLineAllocator* pInstance)
{
  pInstance->DecRef();
}

TVACombFilterDelayLineAllocator::TVACombFilterDelayLineAllocator()
{
  (void)sCombFilterAllocatorSlot;

  try
  {
    // Reserves 192 entries, although the loop makes only 12 blocks, 786480 bytes in all.
    mBlocks.PreallocateSpace(kInitialListCapacity);
    for (int i = 0; i < kNumberOfInitialBlocks; ++i)
    {
      TMemoryBlock* pBlock = (TMemoryBlock*)TMemory::Alloc("#CombDelayLineMemoryBlock",
        sizeof(TMemoryBlock));
      pBlock->mCounter = 0;
      try
      {
        mBlocks.Append(pBlock);
      }
      catch (...)
      {
        // The block is not in the list yet, so FreeBlocks in the outer handler would miss it.
        TMemory::Free(pBlock);
        throw;
      }
    }
  }
  catch (...)
  {
    // The destructor does not run when a constructor throws, so blocks already listed must be
    // freed here.
    FreeBlocks();
    throw;
  }
}

TVACombFilterDelayLineAllocator::~TVACombFilterDelayLineAllocator()
{
  FreeBlocks();
}

void TVACombFilterDelayLineAllocator::FreeBlocks()
{
  const TCriticalSection::TLock Lock(&mLock);

  for (int i = 0; i < mBlocks.Size(); ++i)
  {
    TMemory::Free(mBlocks[i]);
  }
  // Drops the freed pointers so that a later pass can't free them twice.
  mBlocks.Empty();
}
