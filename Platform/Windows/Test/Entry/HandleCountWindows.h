#pragma once

// The process's open kernel handles, counted by object type. Wine answers
// GetProcessHandleCount with 0: the system's handle table, filtered by our
// process id, is asked instead, and each handle's type named by the object
// manager ("Thread", "Event", "Key", "Section", "Desktop"...).

#include <map>
#include <string>

struct TProcessHandles
{
  int mAll = 0;
  std::map<std::wstring, int> mByType;
  // Thread handles that name the counting thread itself.
  int mOfThisThread = 0;

  int Of(const wchar_t* pType) const;
};

// False with the reason when the process's handles cannot be counted.
bool gCountProcessHandles(TProcessHandles& rHandles, std::string& rError);

// "Thread +3, Event -1" for every type whose count changed.
std::string gHandleChanges(const TProcessHandles& Before, const TProcessHandles& After);

// The bytes of every heap block of the process in use (HeapWalk over all
// the process's heaps).
unsigned long long gHeapBytesInUse();
