#pragma once

// The test process's address space as a 32-bit host's: its largest free
// block, its committed private memory, and a crowded host made by
// reservations.

#include <windows.h>

#include <cstddef>
#include <cstdint>
#include <vector>

const double kMiB = 1024.0 * 1024.0;

template <typename TFunction>
void gForEachRegion(TFunction Function)
{
  const char* pAddress = nullptr;
  MEMORY_BASIC_INFORMATION Region;
  while (VirtualQuery(pAddress, &Region, sizeof(Region)) == sizeof(Region))
  {
    Function(Region);
    const char* pNext = static_cast<const char*>(Region.BaseAddress) + Region.RegionSize;
    if (pNext <= pAddress)
    {
      break;
    }
    pAddress = pNext;
  }
}

inline size_t gLargestFreeBlock()
{
  size_t Largest = 0;
  gForEachRegion([&Largest](const MEMORY_BASIC_INFORMATION& Region) {
    if (Region.State == MEM_FREE && Region.RegionSize > Largest)
    {
      Largest = Region.RegionSize;
    }
  });
  return Largest;
}

// Memory the process holds for itself (heaps, stacks, allocations), not
// images or mapped files.
inline size_t gCommittedPrivateBytes()
{
  size_t Committed = 0;
  gForEachRegion([&Committed](const MEMORY_BASIC_INFORMATION& Region) {
    if (Region.State == MEM_COMMIT && Region.Type == MEM_PRIVATE)
    {
      Committed += Region.RegionSize;
    }
  });
  return Committed;
}

// A host whose address space is split up: no free block of Limit or more is
// left, while nearly all of it stays free for what the host does next.
// Reservations of 64 KiB cut every larger free block into pieces of at
// most Piece.
class TCrowdedAddressSpace
{
public:
  explicit TCrowdedAddressSpace(size_t Piece = 192 * 1024 * 1024)
  {
    std::vector<MEMORY_BASIC_INFORMATION> Free;
    gForEachRegion([&Free, Piece](const MEMORY_BASIC_INFORMATION& Region) {
      if (Region.State == MEM_FREE && Region.RegionSize > Piece)
      {
        Free.push_back(Region);
      }
    });
    const uintptr_t kGranule = 64 * 1024;
    for (const MEMORY_BASIC_INFORMATION& Region : Free)
    {
      const uintptr_t Begin = (uintptr_t)Region.BaseAddress;
      const uintptr_t End = Begin + Region.RegionSize;
      for (uintptr_t At = (Begin + Piece) & ~(kGranule - 1); At + kGranule <= End;
           At += Piece)
      {
        if (void* pReserved = VirtualAlloc(reinterpret_cast<void*>(At), kGranule,
              MEM_RESERVE, PAGE_NOACCESS))
        {
          mReservations.push_back(pReserved);
        }
      }
    }
  }
  ~TCrowdedAddressSpace()
  {
    for (void* pReserved : mReservations)
    {
      VirtualFree(pReserved, 0, MEM_RELEASE);
    }
  }

  TCrowdedAddressSpace(const TCrowdedAddressSpace&) = delete;
  TCrowdedAddressSpace& operator=(const TCrowdedAddressSpace&) = delete;

private:
  std::vector<void*> mReservations;
};
