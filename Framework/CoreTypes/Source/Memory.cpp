#include "Framework/CoreTypes/Source/Memory.h"

#include "Framework/CoreTypes/Source/Command.h"
#include "Framework/CoreTypes/Source/Exception.h"
#include "Framework/CoreTypes/Source/IppLayer.h"
#include "Framework/CoreTypes/Source/List.h"
#include "Framework/CoreTypes/Source/String.h"
#include "Framework/CoreTypes/Source/StringTranslation.h"
#include "Framework/CoreTypes/Source/System.h"
#include "Framework/CoreTypes/Source/ThreadCommunicator.h"
#include "Framework/CoreTypes/Source/ThreadManager.h"

#include <atomic>
#include <climits>
#include <cstdlib>
#include <cstring>

namespace
{
  // Requests above this are never served from the reserve.
  const size_t kMaxEmergencyRequest = 0xFFFFF;

  // Test hook: refuse every heap request, or only those with one tag.
  std::atomic<bool> sHeapRefusesForTests(false);
  std::atomic<const char*> spRefusedTagForTests(nullptr);

  inline bool gHeapRefuses(const char* pTag)
  {
    if (!sHeapRefusesForTests.load(std::memory_order_relaxed))
    {
      return false;
    }
    const char* pRefusedTag = spRefusedTagForTests.load();
    return !pRefusedTag || (pTag && std::strcmp(pTag, pRefusedTag) == 0);
  }

  inline void* gHeapAlloc(const char* pTag, size_t Bytes)
  {
    return gHeapRefuses(pTag) ? nullptr : ::malloc(Bytes);
  }

  inline void* gHeapAlignedAlloc(const char* pTag, size_t Bytes, size_t Alignment)
  {
    return gHeapRefuses(pTag) ? nullptr : TMemory::PlatformAlignedAlloc(Bytes, Alignment);
  }

  inline void* gHeapRealloc(void* pMemory, size_t Bytes)
  {
    return gHeapRefuses(nullptr) ? nullptr : ::realloc(pMemory, Bytes);
  }
}

// -----------------------------------------------------------------------------

// Shown once, on the GUI thread, when the first request was served from
// the emergency reserve.
class TMemoryLowMemoryWarningCommand : public TCommand
{
public:
  void OnProcess() override
  {
    TSystem::ShowMessage(TStringTranslation::Translate(
      "Memory is getting low! Please free up some memory, save the current "
      "document under a new name and !restart! $MProductString.\n\n"
      "This message is only shown once..."), TSystem::kWarning);
  }
};

// -----------------------------------------------------------------------------

void TEmergencyAllocatorBase::SOnFirstUse()
{
  // Without a communicator no warning is posted, and none later.
  try
  {
    TThreadCommunicator* pCommunicator = TThreadCommunicator::SThreadCommunicator();
    if (pCommunicator)
    {
      pCommunicator->AddCommand(TThreadManager::kGui, new TMemoryLowMemoryWarningCommand());
    }
  }
  catch (...)
  {
    // Not being able to warn must not keep the reserve from serving.
  }
}

namespace
{
  TEmergencyAllocator<4194304> sEmergencyAllocator;

  // Asks the reserve for a request the heap refused.
  void* gEmergencyAlloc(size_t Bytes, size_t ReserveBytes)
  {
    if (Bytes > kMaxEmergencyRequest)
    {
      throw TOutOfMemoryException();
    }
    void* pMemory = sEmergencyAllocator.Alloc(ReserveBytes);
    if (!pMemory)
    {
      throw TOutOfMemoryException();
    }
    return pMemory;
  }

  void gFree(void* pMemory)
  {
    if (!pMemory || !TSystem::InMain())
    {
      return;
    }
    if (sEmergencyAllocator.Contains(pMemory))
    {
      sEmergencyAllocator.Free(pMemory);
    }
    else
    {
      ::free(pMemory);
    }
  }

  // The primitives take int lengths: big blocks go in pieces.
  const size_t kMaxChunk = (size_t)INT_MAX & ~(size_t)15;
}

// -----------------------------------------------------------------------------

void* TMemory::Alloc(const char* pTag, size_t Bytes)
{
  if (Bytes == 0)
  {
    return nullptr;
  }
  void* pMemory = gHeapAlloc(pTag, Bytes);
  if (pMemory)
  {
    return pMemory;
  }
  return gEmergencyAlloc(Bytes, Bytes);
}

void* TMemory::AllocSmallObject(const char* pTag, size_t Bytes)
{
  return Alloc(pTag, Bytes);
}

void* TMemory::AlignedAlloc(const char* pTag, size_t Bytes, size_t Alignment)
{
  if (Bytes == 0)
  {
    return nullptr;
  }
  void* pMemory = gHeapAlignedAlloc(pTag, Bytes, Alignment);
  if (pMemory)
  {
    return pMemory;
  }

  // Aligned by hand inside a larger reserve block; the distance back to
  // the block's start sits in the 4 bytes before the result.
  unsigned char* pBlock = (unsigned char*)gEmergencyAlloc(Bytes, Bytes + Alignment + 4);
  const size_t Distance = Alignment - ((uintptr_t)(pBlock + 4) % Alignment);
  unsigned char* pResult = pBlock + 4 + Distance;
  const int32_t Offset = (int32_t)(Distance + 4);
  std::memcpy(pResult - 4, &Offset, sizeof(Offset));
  return pResult;
}

void* TMemory::Realloc(void* pMemory, size_t Bytes)
{
  // As the heap's realloc frees a block resized to 0, but never hands out
  // a block for 0 bytes (not even for a null pointer).
  if (Bytes == 0)
  {
    gFree(pMemory);
    return nullptr;
  }

  if (!sEmergencyAllocator.Contains(pMemory))
  {
    void* pResult = gHeapRealloc(pMemory, Bytes);
    if (!pResult)
    {
      throw TOutOfMemoryException();
    }
    return pResult;
  }

  // A block of the reserve stays in the reserve.
  void* pResult = sEmergencyAllocator.Alloc(Bytes);
  if (!pResult)
  {
    throw TOutOfMemoryException();
  }
  const size_t OldSize = sEmergencyAllocator.BlockSize(pMemory);
  Copy(pResult, pMemory, Bytes < OldSize ? Bytes : OldSize);
  sEmergencyAllocator.Free(pMemory);
  return pResult;
}

void TMemory::Free(void* pMemory)
{
  gFree(pMemory);
}

void TMemory::FreeSmallObject(void* pMemory)
{
  gFree(pMemory);
}

void TMemory::PageAlignedFree(void* pMemory)
{
  gFree(pMemory);
}

void TMemory::AlignedFree(void* pMemory)
{
  if (!pMemory || !TSystem::InMain())
  {
    return;
  }
  if (sEmergencyAllocator.Contains(pMemory))
  {
    int32_t Offset;
    std::memcpy(&Offset, (unsigned char*)pMemory - 4, sizeof(Offset));
    sEmergencyAllocator.Free((unsigned char*)pMemory - Offset);
  }
  else
  {
    // The heap's aligned blocks go back the way they came: not every
    // platform's aligned request is a plain malloc block.
    PlatformAlignedFree(pMemory);
  }
}

void TMemory::Copy(void* pDest, const void* pSource, size_t Bytes)
{
  Ipp8u* pTo = (Ipp8u*)pDest;
  const Ipp8u* pFrom = (const Ipp8u*)pSource;
  while (Bytes > 0)
  {
    const size_t Chunk = Bytes < kMaxChunk ? Bytes : kMaxChunk;
    ippsCopy_8u(pFrom, pTo, (int)Chunk);
    pTo += Chunk;
    pFrom += Chunk;
    Bytes -= Chunk;
  }
}

void TMemory::Move(void* pDest, const void* pSource, size_t Bytes)
{
  if (Bytes > 0)
  {
    std::memmove(pDest, pSource, Bytes);
  }
}

void TMemory::Zero(void* pDest, size_t Bytes)
{
  Ipp8u* pTo = (Ipp8u*)pDest;
  while (Bytes > 0)
  {
    const size_t Chunk = Bytes < kMaxChunk ? Bytes : kMaxChunk;
    ippsZero_8u(pTo, (int)Chunk);
    pTo += Chunk;
    Bytes -= Chunk;
  }
}

void TMemory::SetByte(void* pDest, uint8_t Value, size_t Bytes)
{
  if (Value == 0)
  {
    Zero(pDest, Bytes);
    return;
  }
  Ipp8u* pTo = (Ipp8u*)pDest;
  while (Bytes > 0)
  {
    const size_t Chunk = Bytes < kMaxChunk ? Bytes : kMaxChunk;
    ippsSet_8u(Value, pTo, (int)Chunk);
    pTo += Chunk;
    Bytes -= Chunk;
  }
}

void TMemory::SetWord(void* pDest, int16_t Value, size_t Words)
{
  Ipp16s* pTo = (Ipp16s*)pDest;
  while (Words > 0)
  {
    const size_t Chunk = Words < kMaxChunk ? Words : kMaxChunk;
    if (Value == 0)
    {
      ippsZero_16s(pTo, (int)Chunk);
    }
    else
    {
      ippsSet_16s(Value, pTo, (int)Chunk);
    }
    pTo += Chunk;
    Words -= Chunk;
  }
}

void TMemory::CopyWord(void* pDest, const void* pSource, size_t Words)
{
  Ipp16s* pTo = (Ipp16s*)pDest;
  const Ipp16s* pFrom = (const Ipp16s*)pSource;
  while (Words > 0)
  {
    const size_t Chunk = Words < kMaxChunk ? Words : kMaxChunk;
    ippsCopy_16s(pFrom, pTo, (int)Chunk);
    pTo += Chunk;
    pFrom += Chunk;
    Words -= Chunk;
  }
}

void TMemory::SetHeapRefusesForTests(bool Refuse, const char* pOnlyTag)
{
  spRefusedTagForTests.store(Refuse ? pOnlyTag : nullptr);
  sHeapRefusesForTests.store(Refuse);
}

void TMemory::ResetEmergencyReserveUseForTests()
{
  sEmergencyAllocator.ResetUseForTests();
}

bool TMemory::IsInEmergencyReserve(const void* pMemory)
{
  return sEmergencyAllocator.Contains(pMemory);
}

// -----------------------------------------------------------------------------

TBlockAllocator::TBlockAllocator(const char* pTag, size_t ObjectSize, size_t ObjectsPerBlock)
  : mpTag(pTag),
    mObjectSize((ObjectSize + 3) & ~(size_t)3),
    mObjectsPerBlock(ObjectsPerBlock > 0 ? ObjectsPerBlock : 1),
    mpCurrentBlock(nullptr),
    mFillCount(0)
{
  mpCurrentBlock = NewBlock(nullptr);
}

TBlockAllocator::~TBlockAllocator()
{
  // The owner freed every object, so only the current block is left; any
  // older block that still holds objects goes with it.
  TBlockHeader* pBlock = mpCurrentBlock;
  while (pBlock)
  {
    TBlockHeader* pOlder = pBlock->mpOlder;
    TMemory::Free(pBlock);
    pBlock = pOlder;
  }
}

TBlockAllocator::TBlockHeader* TBlockAllocator::NewBlock(TBlockHeader* pOlder)
{
  const size_t Bytes = mObjectsPerBlock * (mObjectSize + 8) + sizeof(TBlockHeader);
  TBlockHeader* pBlock = (TBlockHeader*)TMemory::Alloc(mpTag, Bytes);
  pBlock->mpOlder = pOlder;
  pBlock->mpNewer = nullptr;
  pBlock->mLiveObjects = 0;
  return pBlock;
}

void* TBlockAllocator::Alloc()
{
  if (mFillCount == mObjectsPerBlock)
  {
    TBlockHeader* pBlock = NewBlock(mpCurrentBlock);
    mpCurrentBlock->mpNewer = pBlock;
    mpCurrentBlock = pBlock;
    mFillCount = 0;
  }

  // Each slot: the owning block's address, then the object. Slots are
  // only 4-byte aligned for sizes of 4 mod 8, hence the byte copy.
  unsigned char* pSlot = (unsigned char*)(mpCurrentBlock + 1) + mFillCount * (mObjectSize + 8);
  std::memcpy(pSlot, &mpCurrentBlock, sizeof(TBlockHeader*));
  ++mpCurrentBlock->mLiveObjects;
  ++mFillCount;
  return pSlot + 8;
}

void TBlockAllocator::Free(void* pObject)
{
  if (!pObject)
  {
    return;
  }

  TBlockHeader* pBlock;
  std::memcpy(&pBlock, (unsigned char*)pObject - 8, sizeof(TBlockHeader*));
  if (--pBlock->mLiveObjects > 0)
  {
    return;
  }

  if (pBlock == mpCurrentBlock)
  {
    // Handed out again from its first slot.
    mFillCount = 0;
  }
  else
  {
    if (pBlock->mpNewer)
    {
      pBlock->mpNewer->mpOlder = pBlock->mpOlder;
    }
    if (pBlock->mpOlder)
    {
      pBlock->mpOlder->mpNewer = pBlock->mpNewer;
    }
    TMemory::Free(pBlock);
  }
}

// -----------------------------------------------------------------------------

namespace
{
  template <class T>
  T* gNewList()
  {
    void* pMemory = TMemory::Alloc("TLocalAllocator", sizeof(T));
    return ::new (pMemory) T();
  }

  template <class T>
  void gDeleteList(T* pList)
  {
    if (pList)
    {
      pList->~T();
      TMemory::Free(pList);
    }
  }
}

TLocalAllocator::TLocalAllocator()
  : mCounter(0),
    mpBlocks(nullptr),
    mpFreeBlocks(nullptr),
    mBlockSize(4 * TMemory::PageSize() - 24)
{
  mpBlocks = gNewList<TBlockList>();
  try
  {
    mpFreeBlocks = gNewList<TBlockList>();
  }
  catch (...)
  {
    gDeleteList(mpBlocks);
    throw;
  }
}

TLocalAllocator::~TLocalAllocator()
{
  for (int i = 0; i < mpBlocks->Size(); ++i)
  {
    TMemory::PageAlignedFree((*mpBlocks)[i]);
  }
  gDeleteList(mpBlocks);
  gDeleteList(mpFreeBlocks);
  mpBlocks = nullptr;
  mpFreeBlocks = nullptr;
  mCounter = 0;
}
