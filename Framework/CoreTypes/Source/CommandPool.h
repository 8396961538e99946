#pragma once

#include "Framework/CoreTypes/Source/CriticalSection.h"
#include "Framework/CoreTypes/Source/List.h"
#include "Framework/CoreTypes/Source/Pointer.h"
#include "Framework/CoreTypes/Source/ReferenceCountable.h"
#include "Framework/CoreTypes/Source/Singleton.h"

#include <atomic>
#include <cstddef>
#include <cstdint>

// First-fit allocator over page-sized buffers for command objects. Each
// pool is allocated from by one thread at a time (the audio thread's pool
// by the audio thread only, without a lock); releases may come from any
// thread and only mark the segment free, free neighbours are merged by the
// next walk of the allocating thread.
class TCommandPoolAllocator : public TReferenceCountable
{
public:
  class TMemoryBlock;

  // 16 bytes in front of every segment body. The size is positive for a
  // free body, negative for one in use. Walks of the allocating thread read
  // headers while other threads release segments, hence the atomics.
  struct TSegmentHeader
  {
    std::atomic<TMemoryBlock*> mpBlock;
    std::atomic<int32_t> mAllocatedSize;
    int32_t mReserved;
  };

  class TMemoryBlock : public TReferenceCountable
  {
  public:
    enum : uint64_t { kUnknownLargestFreeBlock = ~uint64_t(0) };

    explicit TMemoryBlock(void* pMemory);

    // The pool owns these: never hand them to another thread to die.
    bool OnShouldBeDeletedInGui() override;

    // Largest free body known in the buffer; kUnknownLargestFreeBlock when
    // the buffer has to be walked to find out.
    std::atomic<uint64_t> mLargestFreeBlock;
    void* mpMemory;
  };

  TCommandPoolAllocator();
  ~TCommandPoolAllocator() override;

  bool OnShouldBeDeletedInGui() override;

  // Null for 0 bytes and for more than BlockBufferSize() - 16 bytes.
  // Sizes are rounded up to a multiple of 8 to keep headers aligned.
  void* Alloc(size_t size);
  // Marks the segment free; null does nothing. Lock-free and safe against
  // a concurrent walk of the pool: the block's known largest free body is
  // reset before the segment flips, so a walk that missed the flip can't
  // publish a stale result.
  static void SFree(void* pMemory);

  // Memory that does not come from a pool (commands created while the
  // current context has no pool set) carries a header without block, so
  // that SFree can tell it apart and give it back to the heap.
  static void* SAllocUnpooled(size_t size);

  size_t BlockBufferSize() const { return mBlockBufferSize; }
  int NumberOfBlocks() const { return mBlocks.Size(); }

private:
  enum { kHeaderSize = 16, kPreallocatedBytes = 262144 };

  // Writes a header into a buffer.
  static TSegmentHeader* SHeaderAt(void* pBuffer, size_t offset);
  TMemoryBlock* NewBlock();

  TCriticalSection mBlockListLock;
  TList<TPtr<TMemoryBlock> > mBlocks;
  size_t mBlockBufferSize;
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

  TPtr<TCommandPoolAllocator> mpAudioCommandPoolAllocator;
  TList<TPtr<TCommandPoolAllocator> > mpAudioSlaveCommandPoolAllocators;
  TPtr<TCommandPoolAllocator> mpGenericCommandPoolAllocator;
  // Guards allocations from the shared pool. Releases into any pool take
  // no lock (see TCommandPoolAllocator::SFree).
  TCriticalSection mGenericCommandPoolLock;
};
