#include "Framework/CoreTypes/Source/Memory.h"

#include "Platform/Windows/Source/CoreTypes/MemoryWindowsImpl.h"

#include <malloc.h>

#include <windows.h>

namespace
{
  // The low-fragmentation heap's compatibility value.
  const ULONG kLowFragmentationHeap = 2;
  const DWORD kMaxHeaps = 1024;
}

size_t TMemory::PageSize()
{
  static const size_t sPageSize = []()
  {
    SYSTEM_INFO Info;
    ::GetSystemInfo(&Info);
    return (size_t)(Info.dwPageSize > 0 ? Info.dwPageSize : 4096);
  }();
  return sPageSize;
}

void* TMemory::PlatformAlignedAlloc(size_t Bytes, size_t Alignment)
{
  return ::_aligned_malloc(Bytes, Alignment);
}

void TMemory::PlatformAlignedFree(void* pMemory)
{
  ::_aligned_free(pMemory);
}

void TMemory::Init()
{
  // Many small blocks of many sizes: the low-fragmentation heap keeps a
  // long session's heaps from crumbling. Old systems lack the call.
  const HMODULE Kernel32 = ::GetModuleHandleW(L"kernel32.dll");
  if (Kernel32 == nullptr)
  {
    return;
  }
  const TPHeapSetInformation pHeapSetInformation = reinterpret_cast<TPHeapSetInformation>(
    reinterpret_cast<void*>(::GetProcAddress(Kernel32, "HeapSetInformation")));
  if (pHeapSetInformation == nullptr)
  {
    return;
  }

  gSwitchHeapsToLowFragmentation(pHeapSetInformation);
}

int gSwitchHeapsToLowFragmentation(TPHeapSetInformation pHeapSetInformation)
{
  HANDLE Heaps[kMaxHeaps];
  DWORD Count = ::GetProcessHeaps(kMaxHeaps, Heaps);
  if (Count > kMaxHeaps)
  {
    Count = kMaxHeaps;
  }
  for (DWORD i = 0; i < Count; ++i)
  {
    ULONG Value = kLowFragmentationHeap;
    // Refused for heaps that cannot have it (debug or non-growable heaps).
    pHeapSetInformation(Heaps[i], HeapCompatibilityInformation, &Value, sizeof(Value));
  }
  return (int)Count;
}
