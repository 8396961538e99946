#include "Framework/CoreTypes/Source/CommandPool.h"

#include "Framework/CoreTypes/Source/Cpu.h"
#include "Framework/CoreTypes/Source/Exception.h"
#include "Framework/CoreTypes/Source/Memory.h"
#include "Framework/CoreTypes/Source/StringTranslation.h"

#include <algorithm>
#include <cstdlib>

static_assert(sizeof(TCommandPoolAllocator::TSegmentHeader) == 16,
  "segment headers are 16 bytes: bodies stay 8-byte aligned");

namespace
{
  const char* const kPoolTag = "#CommandPoolAllocator";
}

// -------------------------------------------------------------------------

TCommandPoolAllocator::TMemoryBlock::TMemoryBlock(void* pMemory)
  : mLargestFreeBlock(kUnknownLargestFreeBlock), mpMemory(pMemory)
{
}

bool TCommandPoolAllocator::TMemoryBlock::OnShouldBeDeletedInGui()
{
  return false;
}

// -------------------------------------------------------------------------

TCommandPoolAllocator::TCommandPoolAllocator()
  : mBlockBufferSize(std::max(TMemory::PageSize(), size_t(4096)))
{
  const int numBlocks = (int)(kPreallocatedBytes / mBlockBufferSize);

  try
  {
    mBlocks.PreallocateSpace(numBlocks);

    for (int i = 0; i < numBlocks; ++i)
    {
      void* pBuffer = TMemory::Alloc(kPoolTag, mBlockBufferSize);
      if (pBuffer == nullptr)
      {
        // Creating the exception writes it into the log.
        throw TReadableException(TStringTranslation::Translate(
          "Fatal Error. Failed to preallocate basic command queue memory!"));
      }

      TMemoryBlock* pBlock;
      try
      {
        pBlock = new TMemoryBlock(pBuffer);
        mBlocks.Append(TPtr<TMemoryBlock>(pBlock));
      }
      catch (...)
      {
        TMemory::Free(pBuffer);
        throw;
      }

      TSegmentHeader* pHeader = SHeaderAt(pBuffer, 0);
      pHeader->mpBlock.store(pBlock, std::memory_order_relaxed);
      pHeader->mAllocatedSize.store(
        (int32_t)(mBlockBufferSize - kHeaderSize), std::memory_order_relaxed);
    }
  }
  catch (...)
  {
    // The destructor does not run for a half-built pool.
    for (int i = 0; i < mBlocks.Size(); ++i)
    {
      TMemory::Free(mBlocks[i]->mpMemory);
    }
    throw;
  }
}

TCommandPoolAllocator::~TCommandPoolAllocator()
{
  for (int i = 0; i < mBlocks.Size(); ++i)
  {
    TMemory::Free(mBlocks[i]->mpMemory);
  }
  mBlocks.Empty();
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

void* TCommandPoolAllocator::Alloc(size_t size)
{
  const int64_t bufferSize = (int64_t)mBlockBufferSize;
  const int64_t maxBody = bufferSize - kHeaderSize;

  if (size == 0 || (int64_t)size > maxBody)
  {
    return nullptr;
  }

  // Rounded up to keep every header and body 8-byte aligned (command
  // objects are multiples of 8 bytes anyway).
  const int64_t requested = ((int64_t)size + 7) & ~int64_t(7);

  // Only this pool's allocating thread appends blocks, so the list can be
  // read without its lock.
  const int numBlocks = mBlocks.Size();
  for (int b = 0; b < numBlocks; ++b)
  {
    TMemoryBlock* pBlock = mBlocks[b].Object();

    uint64_t knownLargest = pBlock->mLargestFreeBlock.load(std::memory_order_seq_cst);
    if (knownLargest != TMemoryBlock::kUnknownLargestFreeBlock &&
        knownLargest < (uint64_t)(requested + kHeaderSize))
    {
      continue;
    }

    void* pBuffer = pBlock->mpMemory;
    int64_t largest = 0;
    int64_t offset = 0;

    while (offset < bufferSize)
    {
      TSegmentHeader* pHeader = SHeaderAt(pBuffer, (size_t)offset);

      // acquire: a segment seen free was released after its last user was
      // done with it
      int64_t n = pHeader->mAllocatedSize.load(std::memory_order_acquire);
      if (n == 0 || std::llabs(n) > maxBody)
      {
        break; // not in a consistent buffer
      }

      if (n > 0)
      {
        largest = std::max(largest, n);

        // Merge the free segments that follow.
        int64_t next = offset + kHeaderSize + n;
        while (next < bufferSize)
        {
          const int64_t m = SHeaderAt(pBuffer, (size_t)next)->mAllocatedSize.load(
            std::memory_order_acquire);
          if (m <= 0 || m > maxBody)
          {
            break;
          }

          n = n + m + kHeaderSize;
          pHeader->mAllocatedSize.store((int32_t)n, std::memory_order_relaxed);
          largest = std::max(largest, n);
          next = offset + kHeaderSize + n;
        }

        if (n >= requested + kHeaderSize)
        {
          const int64_t taken = n;
          if (taken > requested + kHeaderSize)
          {
            TSegmentHeader* pRest =
              SHeaderAt(pBuffer, (size_t)(offset + kHeaderSize + requested));
            pRest->mpBlock.store(pBlock, std::memory_order_relaxed);
            pRest->mAllocatedSize.store(
              (int32_t)(taken - requested - kHeaderSize), std::memory_order_relaxed);
            pHeader->mAllocatedSize.store((int32_t)-requested, std::memory_order_relaxed);
          }
          else
          {
            // The spare 16 bytes can't hold a header of their own.
            pHeader->mAllocatedSize.store(
              (int32_t)-(requested + kHeaderSize), std::memory_order_relaxed);
          }

          pBlock->mLargestFreeBlock.store(
            TMemoryBlock::kUnknownLargestFreeBlock, std::memory_order_seq_cst);

          return static_cast<char*>(pBuffer) + offset + kHeaderSize;
        }
      }

      offset += kHeaderSize + std::llabs(n);
    }

    // No fit: remember what the walk found, unless a release came in
    // meanwhile (it reset the value, so the block is walked again).
    pBlock->mLargestFreeBlock.compare_exchange_strong(
      knownLargest, (uint64_t)largest, std::memory_order_seq_cst);
  }

  // Every block is full: grow by one.
  TMemoryBlock* pBlock = NewBlock();
  void* pBuffer = pBlock->mpMemory;

  TSegmentHeader* pFirst = SHeaderAt(pBuffer, 0);
  pFirst->mpBlock.store(pBlock, std::memory_order_relaxed);

  if (requested + 2 * kHeaderSize < bufferSize)
  {
    pFirst->mAllocatedSize.store((int32_t)-requested, std::memory_order_relaxed);

    TSegmentHeader* pRest = SHeaderAt(pBuffer, (size_t)(kHeaderSize + requested));
    pRest->mpBlock.store(pBlock, std::memory_order_relaxed);
    pRest->mAllocatedSize.store(
      (int32_t)(bufferSize - requested - 2 * kHeaderSize), std::memory_order_relaxed);
  }
  else
  {
    pFirst->mAllocatedSize.store((int32_t)-maxBody, std::memory_order_relaxed);
  }

  {
    const TCriticalSection::TLock lock(&mBlockListLock);
    mBlocks.Append(TPtr<TMemoryBlock>(pBlock));
  }

  return static_cast<char*>(pBuffer) + kHeaderSize;
}

TCommandPoolAllocator::TMemoryBlock* TCommandPoolAllocator::NewBlock()
{
  void* pBuffer = TMemory::Alloc(kPoolTag, mBlockBufferSize);
  try
  {
    return new TMemoryBlock(pBuffer);
  }
  catch (...)
  {
    TMemory::Free(pBuffer);
    throw;
  }
}

void TCommandPoolAllocator::SFree(void* pMemory)
{
  if (pMemory == nullptr)
  {
    return;
  }

  TSegmentHeader* pHeader = reinterpret_cast<TSegmentHeader*>(
    static_cast<char*>(pMemory) - kHeaderSize);

  TMemoryBlock* pBlock = pHeader->mpBlock.load(std::memory_order_relaxed);
  if (pBlock == nullptr)
  {
    TMemory::Free(pHeader);
    return;
  }

  // Mark first, then flip: a walk that read the old mark fails to publish
  // its result, so the freed segment can't be forgotten by it.
  pBlock->mLargestFreeBlock.store(
    TMemoryBlock::kUnknownLargestFreeBlock, std::memory_order_seq_cst);

  const int32_t size = pHeader->mAllocatedSize.load(std::memory_order_relaxed);
  // release: whatever the last user wrote into the body happens before the
  // next allocation of it
  pHeader->mAllocatedSize.store(size < 0 ? -size : size, std::memory_order_release);
}

void* TCommandPoolAllocator::SAllocUnpooled(size_t size)
{
  void* pMemory = TMemory::Alloc("TCommand", size + kHeaderSize);

  TSegmentHeader* pHeader = SHeaderAt(pMemory, 0);
  pHeader->mpBlock.store(nullptr, std::memory_order_relaxed);
  pHeader->mAllocatedSize.store(-(int32_t)size, std::memory_order_relaxed);

  return static_cast<char*>(pMemory) + kHeaderSize;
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
