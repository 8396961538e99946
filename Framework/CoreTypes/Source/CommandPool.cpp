/*
 * Hands out command memory from fixed-size buffers, with one allocating thread at a time per pool
 * while releases may come from other threads. Alloc takes a segment from the free list of its size
 * class or has Carve cut a new one from the current buffer. The header before each body names its
 * block and thereby its pool, so SFree finds the way back from the pointer alone and Release
 * pushes the segment onto its list. Buffers stay with the pool until it is destroyed.
 * TCommandPoolGlobals owns the audio, audio child and shared pools and logs the full ones.
 */
#include "Framework/CoreTypes/Source/CommandPool.h"

#include "Framework/CoreTypes/Source/Cpu.h"
#include "Framework/CoreTypes/Source/Exception.h"
#include "Framework/CoreTypes/Source/Log.h"
#include "Framework/CoreTypes/Source/Memory.h"
#include "Framework/CoreTypes/Source/StringTranslation.h"

#include <algorithm>

static_assert(sizeof(TCommandPoolAllocator::TSegmentHeader) == 16,
  "segment headers are 16 bytes: bodies stay 16-byte aligned");

namespace
{
  const char* const kPoolTag = "#CommandPoolAllocator";

  // Alloc moves a pool from none to pending, TakeExhaustionReport from pending to reported.
  // Neither goes back, so a pool that stays full is reported once.
  enum { kExhaustionNone = 0, kExhaustionPending = 1, kExhaustionReported = 2 };
}

// -------------------------------------------------------------------------

TCommandPoolAllocator::TMemoryBlock::TMemoryBlock(TCommandPoolAllocator* pPool, void* pMemory)
  : mpPool(pPool), mpMemory(pMemory)
{
}

bool TCommandPoolAllocator::TMemoryBlock::OnShouldBeDeletedInGui()
{
  return false;
}

// -------------------------------------------------------------------------

TCommandPoolAllocator::TCommandPoolAllocator()
  : mBlockBufferSize(std::max(TMemory::PageSize(), size_t(4096))),
    mpClasses(nullptr),
    mNumberOfClasses(0),
    mCarveBlock(0),
    mCarveOffset(0),
    mLiveAllocations(0),
    mLiveBytes(0),
    mExhaustion(kExhaustionNone)
{
  const int numBlocks = (int)(kPreallocatedBytes / mBlockBufferSize);

  try
  {
    // One free list for each multiple of kGranularity, up to the largest body that fits in a
    // buffer beside its header.
    mNumberOfClasses = (int)((mBlockBufferSize - kHeaderSize) / kGranularity);
    mpClasses = new TSizeClass[mNumberOfClasses];

    mBlocks.PreallocateSpace(kMaxBlocks);

    for (int i = 0; i < numBlocks; ++i)
    {
      void* pBuffer = TMemory::AlignedAlloc(kPoolTag, mBlockBufferSize, kGranularity);
      if (pBuffer == nullptr)
      {
        // Creating the exception writes it into the log.
        throw TReadableException(TStringTranslation::Translate(
          "Fatal Error. Failed to preallocate basic command queue memory!"));
      }

      try
      {
        // The buffer belongs to nobody until its block is in the list; from then on the outer
        // handler frees it.
        mBlocks.Append(TPtr<TMemoryBlock>(new TMemoryBlock(this, pBuffer)));
      }
      catch (...)
      {
        TMemory::AlignedFree(pBuffer);
        throw;
      }
    }
  }
  catch (...)
  {
    // The destructor does not run for a half-built pool.
    for (int i = 0; i < mBlocks.Size(); ++i)
    {
      TMemory::AlignedFree(mBlocks[i]->mpMemory);
    }
    delete[] mpClasses;
    throw;
  }
}

TCommandPoolAllocator::~TCommandPoolAllocator()
{
  // Headers lie inside these buffers, so every command from this pool must be gone by now: a later
  // SFree would read its header from freed memory. The blocks go last because they hold the buffer
  // pointers.
  for (int i = 0; i < mBlocks.Size(); ++i)
  {
    TMemory::AlignedFree(mBlocks[i]->mpMemory);
  }
  mBlocks.Empty();
  delete[] mpClasses;
}

bool TCommandPoolAllocator::OnShouldBeDeletedInGui()
{
  return false;
}

TCommandPoolAllocator::TSegmentHeader* TCommandPoolAllocator::SHeaderAt(
  void* pBuffer, size_t offset)
{
  return reinterpret_cast<TSegmentHeader*>(static_cast<char*>(pBuffer) + offset);
}

TCommandPoolAllocator::TSegmentHeader* TCommandPoolAllocator::SHeaderOf(void* pBody)
{
  return reinterpret_cast<TSegmentHeader*>(static_cast<char*>(pBody) - kHeaderSize);
}

void* TCommandPoolAllocator::Alloc(size_t size)
{
  const int64_t maxBody = (int64_t)mBlockBufferSize - kHeaderSize;
  if (size == 0 || (int64_t)size > maxBody)
  {
    return nullptr;
  }

  // Rounding up makes all segments of one class interchangeable. With a granularity of 16, a size
  // of 40 becomes 55 & ~15 = 48.
  const int64_t bodySize = ((int64_t)size + kGranularity - 1) & ~int64_t(kGranularity - 1);
  TSizeClass& rClass = mpClasses[SClassIndex(bodySize)];

  // The last released segment first. Only this pool's allocating thread
  // pops, so a segment seen at the head stays in the list, with its link,
  // until this thread takes it: pushes alone can make the swap fail.
  // acquire: the link and whatever the releasing thread wrote are visible
  TFreeSegment* pSegment = rClass.mpFree.load(std::memory_order_acquire);
  while (pSegment &&
    !rClass.mpFree.compare_exchange_weak(pSegment, pSegment->mpNext,
      std::memory_order_acquire, std::memory_order_acquire))
  {
  }

  void* pBody;
  if (pSegment)
  {
    // A negative size marks a segment in use, a positive one a free segment; the amount itself
    // stays the same however often the segment is reused.
    SHeaderOf(pSegment)->mAllocatedSize.store((int32_t)-bodySize, std::memory_order_relaxed);
    pBody = pSegment;
  }
  else
  {
    pBody = Carve(bodySize);
    if (pBody == nullptr)
    {
      int expected = kExhaustionNone;
      mExhaustion.compare_exchange_strong(expected, kExhaustionPending);
      return nullptr;
    }
  }

  mLiveAllocations.fetch_add(1, std::memory_order_relaxed);
  mLiveBytes.fetch_add(bodySize, std::memory_order_relaxed);
  return pBody;
}

void* TCommandPoolAllocator::Carve(int64_t bodySize)
{
  const int64_t bufferSize = (int64_t)mBlockBufferSize;

  // With 4096-byte buffers and 16-byte headers, a body of 96 at offset 4000 would end at 4112, so
  // the remaining 4096 - 4000 - 16 = 80 bytes become a free segment.
  if (mCarveBlock < mBlocks.Size() && mCarveOffset + kHeaderSize + bodySize > bufferSize)
  {
    // The rest of this buffer is too small: it goes to the list of its own
    // size, and carving goes on in the next buffer.
    const int64_t restBody = bufferSize - mCarveOffset - kHeaderSize;
    // A rest without room for a header and one granule fits no size class and stays unused.
    if (restBody >= kGranularity)
    {
      TSegmentHeader* pRest = SHeaderAt(mBlocks[mCarveBlock]->mpMemory, (size_t)mCarveOffset);
      // The block must be set before the push: Alloc changes only the size when it reuses a
      // segment, and SFree later relies on this pointer.
      pRest->mpBlock.store(mBlocks[mCarveBlock].Object(), std::memory_order_relaxed);
      pRest->mAllocatedSize.store((int32_t)restBody, std::memory_order_relaxed);
      Push(pRest, restBody);
    }
    ++mCarveBlock;
    mCarveOffset = 0;
  }

  // The next buffer needs no second size test, whether preallocated or new, because Alloc limits a
  // body to what an empty buffer holds.
  if (mCarveBlock >= mBlocks.Size())
  {
    if (mBlocks.Size() >= kMaxBlocks)
    {
      return nullptr;
    }
    TMemoryBlock* pBlock = NewBlock();
    // Only this pool's allocating thread appends, so the list is read
    // without the lock everywhere else in the allocation path.
    const TCriticalSection::TLock lock(&mBlockListLock);
    mBlocks.Append(TPtr<TMemoryBlock>(pBlock));
    mCarveBlock = mBlocks.Size() - 1;
    mCarveOffset = 0;
  }

  TMemoryBlock* pBlock = mBlocks[mCarveBlock].Object();
  TSegmentHeader* pHeader = SHeaderAt(pBlock->mpMemory, (size_t)mCarveOffset);
  pHeader->mpBlock.store(pBlock, std::memory_order_relaxed);
  pHeader->mAllocatedSize.store((int32_t)-bodySize, std::memory_order_relaxed);
  mCarveOffset += kHeaderSize + bodySize;

  return static_cast<char*>(static_cast<void*>(pHeader)) + kHeaderSize;
}

TCommandPoolAllocator::TMemoryBlock* TCommandPoolAllocator::NewBlock()
{
  void* pBuffer = TMemory::AlignedAlloc(kPoolTag, mBlockBufferSize, kGranularity);
  try
  {
    return new TMemoryBlock(this, pBuffer);
  }
  catch (...)
  {
    TMemory::AlignedFree(pBuffer);
    throw;
  }
}

void TCommandPoolAllocator::Release(TSegmentHeader* pHeader)
{
  const int32_t size = pHeader->mAllocatedSize.load(std::memory_order_relaxed);
  const int64_t bodySize = (size < 0) ? -(int64_t)size : (int64_t)size;
  // This must come before Push: once listed, the segment can be taken at once by the allocating
  // thread, and a late store would overwrite its in-use mark.
  pHeader->mAllocatedSize.store((int32_t)bodySize, std::memory_order_relaxed);

  mLiveAllocations.fetch_sub(1, std::memory_order_relaxed);
  mLiveBytes.fetch_sub(bodySize, std::memory_order_relaxed);

  Push(pHeader, bodySize);
}

void TCommandPoolAllocator::Push(TSegmentHeader* pHeader, int64_t bodySize)
{
  // The link lives in the first bytes of the body, so free lists cost no extra memory, but
  // whatever the last user left there is overwritten.
  TFreeSegment* pSegment = reinterpret_cast<TFreeSegment*>(
    static_cast<char*>(static_cast<void*>(pHeader)) + kHeaderSize);
  std::atomic<TFreeSegment*>& rHead = mpClasses[SClassIndex(bodySize)].mpFree;

  TFreeSegment* pHead = rHead.load(std::memory_order_relaxed);
  do
  {
    pSegment->mpNext = pHead;
  }
  // release: the link and whatever the last user wrote happen before the
  // allocating thread takes the list
  while (!rHead.compare_exchange_weak(pHead, pSegment,
    std::memory_order_release, std::memory_order_relaxed));
}

void TCommandPoolAllocator::SFree(void* pMemory)
{
  if (pMemory == nullptr)
  {
    return;
  }

  // pMemory must be a body from Alloc or SAllocUnpooled, since the bytes just before it are read
  // as a header.
  TSegmentHeader* pHeader = SHeaderOf(pMemory);
  TMemoryBlock* pBlock = pHeader->mpBlock.load(std::memory_order_relaxed);
  if (pBlock == nullptr)
  {
    TMemory::Free(pHeader);
    return;
  }

  pBlock->mpPool->Release(pHeader);
}

void* TCommandPoolAllocator::SAllocUnpooled(size_t size)
{
  // The same header layout as in a pool lets SFree treat both kinds alike; the null block sends
  // the memory back to the heap. No pool counts these bytes as live.
  void* pMemory = TMemory::Alloc("TCommand", size + kHeaderSize);

  TSegmentHeader* pHeader = SHeaderAt(pMemory, 0);
  pHeader->mpBlock.store(nullptr, std::memory_order_relaxed);
  pHeader->mAllocatedSize.store(-(int32_t)size, std::memory_order_relaxed);

  return static_cast<char*>(pMemory) + kHeaderSize;
}

bool TCommandPoolAllocator::TakeExhaustionReport()
{
  // The plain load keeps the usual case cheap. When several threads see a pending report, the
  // exchange lets just one of them return true.
  if (mExhaustion.load(std::memory_order_relaxed) != kExhaustionPending)
  {
    return false;
  }
  int expected = kExhaustionPending;
  return mExhaustion.compare_exchange_strong(expected, kExhaustionReported);
}

// -------------------------------------------------------------------------

TCommandPoolGlobals* TCommandPoolGlobals::SCommandPoolGlobals()
{
  return TSingleton<TCommandPoolGlobals>::SInstance();
}

TCommandPoolGlobals::TCommandPoolGlobals()
{
  mpAudioCommandPoolAllocator = new TCommandPoolAllocator();

  const int numberOfProcessors = TCpu::NumberOfConcurrentThreads();
  // With 8 processors there are 8 child pools, 10 pools in all; a single processor gets none, and
  // its audio child threads use the shared pool.
  const int numberOfChildPools = (numberOfProcessors > 1) ? numberOfProcessors : 0;
  while (mpAudioSlaveCommandPoolAllocators.Size() < numberOfChildPools)
  {
    mpAudioSlaveCommandPoolAllocators.Append(
      TPtr<TCommandPoolAllocator>(new TCommandPoolAllocator()));
  }

  mpGenericCommandPoolAllocator = new TCommandPoolAllocator();
}

TCommandPoolGlobals::~TCommandPoolGlobals()
{
}

template <class TValue>
TValue TCommandPoolGlobals::SumOverPools(TValue (TCommandPoolAllocator::*pCount)() const) const
{
  // The pools are asked one after another, so while other threads allocate or release, the sum
  // need not match any single moment.
  TValue sum = (mpAudioCommandPoolAllocator->*pCount)() +
    (mpGenericCommandPoolAllocator->*pCount)();
  for (int i = 0; i < mpAudioSlaveCommandPoolAllocators.Size(); ++i)
  {
    sum += (mpAudioSlaveCommandPoolAllocators[i]->*pCount)();
  }
  return sum;
}

int TCommandPoolGlobals::LiveAllocations() const
{
  return SumOverPools(&TCommandPoolAllocator::LiveAllocations);
}

int64_t TCommandPoolGlobals::LiveBytes() const
{
  return SumOverPools(&TCommandPoolAllocator::LiveBytes);
}

// TCommand's operator new calls this after it has let go of the shared pool's lock, so writing the
// log does not hold up threads waiting to allocate.
void TCommandPoolGlobals::LogExhaustedPools()
{
  const auto report = [](TCommandPoolAllocator* pPool, const char* pName)
  {
    if (pPool->TakeExhaustionReport())
    {
      if (TLog* pLog = TLog::SLog())
      {
        pLog->AddLine("Threads", "The %s command pool is full: commands are dropped", pName);
      }
    }
  };

  report(mpAudioCommandPoolAllocator, "audio");
  for (int i = 0; i < mpAudioSlaveCommandPoolAllocators.Size(); ++i)
  {
    report(mpAudioSlaveCommandPoolAllocators[i], "audio child");
  }
  report(mpGenericCommandPoolAllocator, "shared");
}
