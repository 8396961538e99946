#pragma once

#include <windows.h>

typedef BOOL (WINAPI* TPHeapSetInformation)(HANDLE, HEAP_INFORMATION_CLASS, PVOID, SIZE_T);

// TMemory::Init's work with the given HeapSetInformation: every heap of the
// process (at most 1024) becomes a low-fragmentation heap; refusals are
// ignored. Answers the number of heaps asked.
int gSwitchHeapsToLowFragmentation(TPHeapSetInformation pHeapSetInformation);
