/*
 * Supplies the Linux part of TMemory: a page size queried once, and aligned blocks.
 */
#include "Framework/CoreTypes/Source/Memory.h"

#include <cstdlib>

#include <malloc.h>
#include <unistd.h>

size_t TMemory::PageSize()
{
  static const size_t sPageSize = []()
  {
    const long Size = ::sysconf(_SC_PAGESIZE);
    // sysconf reports failure as -1, which the fallback replaces.
    return (size_t)(Size > 0 ? Size : 4096);
  }();
  return sPageSize;
}

void* TMemory::PlatformAlignedAlloc(size_t Bytes, size_t Alignment)
{
  return ::memalign(Alignment, Bytes);
}

void TMemory::PlatformAlignedFree(void* pMemory)
{
  ::free(pMemory);
}

void TMemory::Init()
{
}
