#pragma once

#include "Framework/CoreTypes/Source/CriticalSection.h"
#include "Framework/CoreTypes/Source/ReferenceCountable.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

template <class T> class TDefaultArrayAllocator;
template <class T, class TAllocator> class TList;

// All memory of the framework goes through these functions. Every
// allocating call names what it allocates with a tag: "#Pool" for named
// pools, a class name for a class's own operator new, the type name of the
// allocator policy for containers. The tag has no effect on this platform.
//
// When the heap refuses a request of up to 1,048,575 bytes, the request is
// served from a 4 MiB emergency reserve; the first use of the reserve gives
// 4 MiB of held-back heap back to the process and posts a one-time warning
// to the GUI thread. Only when the reserve cannot serve either the request
// fails with TOutOfMemoryException. Blocks from the reserve are 16-byte
// aligned.
namespace TMemory
{
  // Called once by the core start-up, after the CPU facts; sets up the
  // platform's heaps (nothing to do on Linux).
  void Init();

  // The system page size, asked once.
  size_t PageSize();

  // The heap's own aligned request, without tag, test hook or reserve: null
  // when the heap refuses. Only AlignedAlloc calls it.
  void* PlatformAlignedAlloc(size_t Bytes, size_t Alignment);
  // Releases a block of PlatformAlignedAlloc (not null).
  void PlatformAlignedFree(void* pMemory);

  // 0 bytes give null without touching the heap.
  void* Alloc(const char* pTag, size_t Bytes);
  void* AllocSmallObject(const char* pTag, size_t Bytes);
  // Alignment is a power of two. Pairs with AlignedFree.
  void* AlignedAlloc(const char* pTag, size_t Bytes, size_t Alignment);

  // Resizes a block from Alloc. A block from the reserve stays in the
  // reserve. 0 bytes free the block and give null. Raises when the new size
  // can't be had, and then leaves the old block as it was.
  void* Realloc(void* pMemory, size_t Bytes);

  // Null does nothing. Outside the loaded library (TSystem::InMain false)
  // nothing is released: the block stays allocated until the process ends.
  void Free(void* pMemory);
  void FreeSmallObject(void* pMemory);
  void PageAlignedFree(void* pMemory);
  void AlignedFree(void* pMemory);

  // Block primitives; 0 bytes (or words) touch nothing.
  void Copy(void* pDest, const void* pSource, size_t Bytes);
  void Move(void* pDest, const void* pSource, size_t Bytes);
  void Zero(void* pDest, size_t Bytes);
  void SetByte(void* pDest, uint8_t Value, size_t Bytes);
  void SetWord(void* pDest, int16_t Value, size_t Words);
  void CopyWord(void* pDest, const void* pSource, size_t Words);

  // For tests only: while set, heap requests are refused as if memory were
  // exhausted, so that the emergency reserve can be driven without
  // exhausting the real heap. With a tag only the requests with that tag
  // (compared as text) are refused, and Realloc is never refused.
  void SetHeapRefusesForTests(bool Refuse, const char* pOnlyTag = nullptr);
  // For tests only: the reserve counts as never used again, so the next
  // request served from it posts the low-memory warning once more and gives
  // back the (retaken) held-back heap buffer.
  void ResetEmergencyReserveUseForTests();
  // True when the block lies inside the emergency reserve.
  bool IsInEmergencyReserve(const void* pMemory);
}

class TEmergencyAllocatorBase
{
protected:
  // Posts the one-time low-memory warning to the GUI thread.
  static void SOnFirstUse();
};

// The emergency reserve: a chain of blocks, each a 32-bit header followed by
// its bytes. A positive header is a free block of that many bytes, a
// negative one a used block of minus that many bytes. First fit; freed
// blocks merge with the free blocks that follow them lazily, when a later
// request walks over them.
//
// Every block handed out starts on a 16-byte boundary (atomic counters and
// vector loads need it): the chain starts 4 bytes before the first
// boundary, and every request is rounded up so that header plus block span
// a multiple of 16 bytes. The chain therefore ends 4 bytes before the end
// of the buffer.
//
// The process has one, behind TMemory; the chain is guarded by a recursive
// lock. The first request ever gives the held-back heap buffer back and
// posts the low-memory warning to the GUI thread.
template <size_t sSize>
class TEmergencyAllocator : private TEmergencyAllocatorBase
{
public:
  TEmergencyAllocator() : mpExraHeapBuffer(nullptr)
  {
    std::memset(mBuffer, 0xFC, sizeof(mBuffer));
    SetHeader(kChainStart, (int32_t)(kChainEnd - kChainStart - kHeaderSize));
    mpExraHeapBuffer = ::malloc(sSize);
  }

  ~TEmergencyAllocator()
  {
    ::free(mpExraHeapBuffer);
    mpExraHeapBuffer = nullptr;
  }

  TEmergencyAllocator(const TEmergencyAllocator&) = delete;
  TEmergencyAllocator& operator=(const TEmergencyAllocator&) = delete;

  bool Contains(const void* pMemory) const
  {
    const unsigned char* p = (const unsigned char*)pMemory;
    return p >= mBuffer && p < mBuffer + sSize;
  }

  // Null for 0 bytes and when no free block can hold the request.
  void* Alloc(size_t Bytes)
  {
    if (Bytes == 0)
    {
      return nullptr;
    }

    TCriticalSection::TLock Lock(&mCriticalSection);

    if (!sEmergencyAllocUsed)
    {
      sEmergencyAllocUsed = true;
      ::free(mpExraHeapBuffer);
      mpExraHeapBuffer = nullptr;
      SOnFirstUse();
    }

    if (Bytes > sSize)
    {
      return nullptr;
    }
    const int32_t Request = (int32_t)(((Bytes + kHeaderSize + 15) & ~(size_t)15) - kHeaderSize);

    size_t Pos = kChainStart;
    while (Pos < kChainEnd)
    {
      int32_t Header = GetHeader(Pos);
      if (Header > 0)
      {
        for (;;)
        {
          const size_t Next = Pos + kHeaderSize + (size_t)Header;
          if (Next >= kChainEnd)
          {
            break;
          }
          const int32_t NextHeader = GetHeader(Next);
          if (NextHeader <= 0)
          {
            break;
          }
          Header += NextHeader + (int32_t)kHeaderSize;
          SetHeader(Pos, Header);
        }

        // The block must hold the request plus a header, so a free block
        // of just the request's size is passed over.
        if (Header >= Request + (int32_t)kHeaderSize)
        {
          const size_t Split = Pos + kHeaderSize + (size_t)Request;
          if (Split < kChainEnd && Header > Request + (int32_t)kHeaderSize)
          {
            SetHeader(Pos, -Request);
            SetHeader(Split, Header - Request - (int32_t)kHeaderSize);
          }
          else
          {
            SetHeader(Pos, -Header);
          }
          return mBuffer + Pos + kHeaderSize;
        }
      }
      Pos += kHeaderSize + (size_t)(Header < 0 ? -Header : Header);
    }

    return nullptr;
  }

  // pMemory must be a block handed out by Alloc.
  void Free(void* pMemory)
  {
    TCriticalSection::TLock Lock(&mCriticalSection);

    const size_t Pos = (size_t)((unsigned char*)pMemory - mBuffer) - kHeaderSize;
    const int32_t Header = GetHeader(Pos);
    if (Header < 0)
    {
      SetHeader(Pos, -Header);
    }
  }

  // Length of a block handed out.
  size_t BlockSize(const void* pMemory)
  {
    TCriticalSection::TLock Lock(&mCriticalSection);

    const size_t Pos = (size_t)((const unsigned char*)pMemory - mBuffer) - kHeaderSize;
    const int32_t Header = GetHeader(Pos);
    return (size_t)(Header < 0 ? -Header : Header);
  }

  // For tests only: counts as never used again, retaking the held-back
  // heap buffer.
  void ResetUseForTests()
  {
    TCriticalSection::TLock Lock(&mCriticalSection);

    sEmergencyAllocUsed = false;
    if (!mpExraHeapBuffer)
    {
      mpExraHeapBuffer = ::malloc(sSize);
    }
  }

private:
  static constexpr size_t kHeaderSize = 4;
  static constexpr size_t kChainStart = 16 - kHeaderSize;
  static constexpr size_t kChainEnd = sSize - kHeaderSize;

  static_assert(sSize % 16 == 0, "the reserve must span whole 16-byte units");

  int32_t GetHeader(size_t Pos) const
  {
    int32_t Header;
    std::memcpy(&Header, mBuffer + Pos, sizeof(Header));
    return Header;
  }

  void SetHeader(size_t Pos, int32_t Header)
  {
    std::memcpy(mBuffer + Pos, &Header, sizeof(Header));
  }

  alignas(16) unsigned char mBuffer[sSize];
  TCriticalSection mCriticalSection;
  void* mpExraHeapBuffer;

  static bool sEmergencyAllocUsed;
};

template <size_t sSize>
bool TEmergencyAllocator<sSize>::sEmergencyAllocUsed = false;

// Fixed-size objects in linked blocks: one heap call per block instead of
// one per object. A block is reused only once all its objects are gone.
// Not locked: the owner serialises access and frees every object before
// the allocator dies.
class TBlockAllocator : public TReferenceCountable
{
public:
  // ObjectSize is rounded up to a multiple of 4; a block holds at least
  // one object.
  TBlockAllocator(const char* pTag, size_t ObjectSize, size_t ObjectsPerBlock);
  ~TBlockAllocator() override;

  TBlockAllocator(const TBlockAllocator&) = delete;
  TBlockAllocator& operator=(const TBlockAllocator&) = delete;

  void* Alloc();
  void Free(void* pObject);

  size_t ObjectSize() const { return mObjectSize; }
  size_t ObjectsPerBlock() const { return mObjectsPerBlock; }

private:
  struct TBlockHeader
  {
    TBlockHeader* mpOlder;
    TBlockHeader* mpNewer;
    uint64_t mLiveObjects;
  };

  TBlockHeader* NewBlock(TBlockHeader* pOlder);

  const char* mpTag;
  uint64_t mObjectSize;
  uint64_t mObjectsPerBlock;
  TBlockHeader* mpCurrentBlock;
  uint64_t mFillCount;
};

// A block allocator for objects of type T; the owner constructs and
// destroys the objects in the slots.
template <class T>
class TBlockObjectAllocator : public TBlockAllocator
{
  // Slots follow an 8-byte back pointer and are spaced by the object size.
  static_assert(alignof(T) <= 8, "block slots are at most 8-byte aligned");

public:
  TBlockObjectAllocator(const char* pTag, size_t ObjectsPerBlock)
    : TBlockAllocator(pTag, sizeof(T), ObjectsPerBlock) { }
};

// Page-sized block pool, created around XML parsing. Nothing allocates from
// it here; it only owns its (empty) block lists.
class TLocalAllocator : public TReferenceCountable
{
public:
  TLocalAllocator();
  ~TLocalAllocator() override;

  TLocalAllocator(const TLocalAllocator&) = delete;
  TLocalAllocator& operator=(const TLocalAllocator&) = delete;

  size_t BlockSize() const { return mBlockSize; }

private:
  typedef TList<void*, TDefaultArrayAllocator<void*> > TBlockList;

  int64_t mCounter;
  TBlockList* mpBlocks;
  TBlockList* mpFreeBlocks;
  size_t mBlockSize;
};
