#pragma once

#include "Framework/CoreTypes/Source/CriticalSection.h"
#include "Framework/CoreTypes/Source/List.h"
#include "Framework/CoreTypes/Source/Pointer.h"
#include "Framework/CoreTypes/Source/ReferenceCountable.h"
#include "Framework/CoreTypes/Source/Singleton.h"

#include <atomic>
#include <cstddef>
#include <cstdint>

// Allocator for command objects over page-sized buffers, constant-time
// however many commands are live: segments are carved from the buffers in
// sizes of 16-byte steps and, once released, kept on a free list of their
// size. Each pool is allocated from by one thread at a time (the audio
// thread's pool by the audio thread only, without a lock); releases may
// come from any thread and push the segment on the lock-free list of its
// size, from which only the allocating thread pops.
//
// A pool holds at most kMaxBlocks buffers (64 MiB of 4096-byte buffers):
// beyond that Alloc answers null, and the pool remembers that it did so
// that the failure is logged once.
class TCommandPoolAllocator : public TReferenceCountable
{
public:
  class TMemoryBlock;

  // 16 bytes in front of every segment body. The size is positive for a
  // free body, negative for one in use.
  // 16 bytes with 4- or 8-byte pointers, so that the bodies behind it stay
  // 16-byte aligned.
  struct TSegmentHeader
  {
    std::atomic<TMemoryBlock*> mpBlock;
    std::atomic<int32_t> mAllocatedSize;
    int32_t mReserved[(16 - sizeof(void*) - sizeof(int32_t)) / sizeof(int32_t)];
  };

  class TMemoryBlock : public TReferenceCountable
  {
  public:
    TMemoryBlock(TCommandPoolAllocator* pPool, void* pMemory);

    // The pool owns these: never hand them to another thread to die.
    bool OnShouldBeDeletedInGui() override;

    TCommandPoolAllocator* mpPool;
    void* mpMemory;
  };

  enum { kMaxBlocks = 16384 };

  TCommandPoolAllocator();
  ~TCommandPoolAllocator() override;

  bool OnShouldBeDeletedInGui() override;

  // Null for 0 bytes, for more than BlockBufferSize() - 16 bytes and when
  // the pool is at its bound. Bodies are multiples of 16 bytes.
  void* Alloc(size_t size);
  // Gives the segment back to its pool; null does nothing. Lock-free.
  static void SFree(void* pMemory);

  // Memory that does not come from a pool (commands created while the
  // current context has no pool set, or larger than a buffer) carries a
  // header without block, so that SFree can tell it apart and give it back
  // to the heap.
  static void* SAllocUnpooled(size_t size);

  size_t BlockBufferSize() const { return mBlockBufferSize; }
  int NumberOfBlocks() const { return mBlocks.Size(); }

  // Segments handed out and not released yet, and the bytes of their
  // bodies.
  int LiveAllocations() const { return mLiveAllocations.load(std::memory_order_relaxed); }
  int64_t LiveBytes() const { return mLiveBytes.load(std::memory_order_relaxed); }
  // Bytes of all buffers the pool owns.
  int64_t ReservedBytes() const { return (int64_t)mBlocks.Size() * (int64_t)mBlockBufferSize; }

  // True once after an allocation failed at the pool's bound.
  bool TakeExhaustionReport();

private:
  enum { kHeaderSize = 16, kGranularity = 16, kPreallocatedBytes = 262144 };

  // A released segment's body holds the link to the next one.
  struct TFreeSegment
  {
    TFreeSegment* mpNext;
  };

  // The free segments of one body size, last released first: releases
  // from any thread push, only the allocating thread pops.
  struct TSizeClass
  {
    TSizeClass() : mpFree(nullptr) { }

    std::atomic<TFreeSegment*> mpFree;
  };

  static TSegmentHeader* SHeaderAt(void* pBuffer, size_t offset);
  static TSegmentHeader* SHeaderOf(void* pBody);
  TMemoryBlock* NewBlock();
  // Index of the size class of a body size (a multiple of 16).
  static int SClassIndex(int64_t bodySize) { return (int)(bodySize / kGranularity) - 1; }

  // Marks a segment free and pushes it onto its class.
  void Release(TSegmentHeader* pHeader);
  void Push(TSegmentHeader* pHeader, int64_t bodySize);
  // Carves a new segment of the body size from the buffers; null at the bound.
  void* Carve(int64_t bodySize);

  TCriticalSection mBlockListLock;
  TList<TPtr<TMemoryBlock> > mBlocks;
  size_t mBlockBufferSize;

  TSizeClass* mpClasses;
  int mNumberOfClasses;

  // Where the next carved segment goes.
  int mCarveBlock;
  int64_t mCarveOffset;

  std::atomic<int> mLiveAllocations;
  std::atomic<int64_t> mLiveBytes;
  std::atomic<int> mExhaustion;
};

// The command pools of one storage context: the audio thread's, one for
// each child thread of the audio thread, and the shared one of every other
// thread.
class TCommandPoolGlobals : public TSingleton<TCommandPoolGlobals>
{
public:
  static TCommandPoolGlobals* SCommandPoolGlobals();

  TCommandPoolGlobals();
  ~TCommandPoolGlobals() override;

  // Live allocations and their bytes over every pool of the context.
  int LiveAllocations() const;
  int64_t LiveBytes() const;

  // Writes one log line for every pool that reached its bound since the
  // last call. Never call it on the audio thread.
  void LogExhaustedPools();

  TPtr<TCommandPoolAllocator> mpAudioCommandPoolAllocator;
  TList<TPtr<TCommandPoolAllocator> > mpAudioSlaveCommandPoolAllocators;
  TPtr<TCommandPoolAllocator> mpGenericCommandPoolAllocator;
  // Guards allocations from the shared pool. Releases into any pool take
  // no lock (see TCommandPoolAllocator::SFree).
  TCriticalSection mGenericCommandPoolLock;

private:
  template <class TValue>
  TValue SumOverPools(TValue (TCommandPoolAllocator::*pCount)() const) const;
};
