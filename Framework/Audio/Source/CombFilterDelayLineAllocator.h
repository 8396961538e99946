#pragma once

#include "Framework/Audio/Source/AudioObject.h"
#include "Framework/CoreTypes/Source/CriticalSection.h"
#include "Framework/CoreTypes/Source/List.h"
#include "Framework/CoreTypes/Source/Singleton.h"

#include <cstdint>

// A per-context pool of memory blocks for comb-filter delay lines, made at
// audio start-up so that no delay line needs the heap later. Every storage
// context (every plug-in instance) gets its own. Created and destroyed on
// the thread that starts and stops the API.
class TVACombFilterDelayLineAllocator
  : public TAudioObject, public TSingleton<TVACombFilterDelayLineAllocator>
{
public:
  enum
  {
    kBlockDataSize = 65536,
    kNumberOfInitialBlocks = 12,
    kInitialListCapacity = 192
  };

  // A use counter followed by the delay-line memory: 65540 bytes.
  struct TMemoryBlock
  {
    uint32_t mCounter;
    unsigned char mData[kBlockDataSize];
  };

  // Creates the current context's instance (holding one reference) and
  // registers it for every later context. Raises TOutOfMemoryException
  // when the blocks cannot be had; the slot stays empty then.
  static void SCreateInstance();
  // Releases the current context's instance and clears its slot.
  static void SDestroyInstance();

  TVACombFilterDelayLineAllocator();
  ~TVACombFilterDelayLineAllocator() override;

  int NumberOfBlocks() const { return mBlocks.Size(); }
  const TMemoryBlock* Block(int Index) const { return mBlocks[Index]; }
  int ListCapacity() const { return mBlocks.PhysicalSize(); }

private:
  static TVACombFilterDelayLineAllocator* SNewInstance();
  static void SReleaseInstance(TVACombFilterDelayLineAllocator* pInstance);

  void FreeBlocks();

  TCriticalSection mLock;
  TList<TMemoryBlock*> mBlocks;
};
