#include "Platform/Windows/Test/Entry/HandleCountWindows.h"

#include <windows.h>

#include <cstdint>
#include <vector>

namespace {

// The records of the system's handle table (SystemHandleInformation).
struct TSystemHandleEntry
{
  ULONG mOwnerPid;
  BYTE mObjectType;
  BYTE mHandleFlags;
  USHORT mHandleValue;
  PVOID mpObject;
  ULONG mAccessMask;
};

struct TUnicodeString
{
  USHORT mLength;
  USHORT mMaximumLength;
  PWSTR mpBuffer;
};

typedef LONG(WINAPI* TNtQuerySystemInformation)(ULONG, PVOID, ULONG, PULONG);
typedef LONG(WINAPI* TNtQueryObject)(HANDLE, ULONG, PVOID, ULONG, PULONG);

const ULONG kSystemHandleInformation = 16;
const ULONG kObjectTypeInformation = 2;
const LONG kStatusInfoLengthMismatch = (LONG)0xC0000004;

std::wstring gTypeName(TNtQueryObject pQueryObject, HANDLE Handle)
{
  // Names and padding fit well within this; the record starts with the name.
  alignas(8) unsigned char Buffer[1024] = {};
  ULONG Length = 0;
  if (pQueryObject(Handle, kObjectTypeInformation, Buffer, sizeof(Buffer), &Length) != 0)
  {
    return L"?";
  }
  const TUnicodeString* pName = reinterpret_cast<const TUnicodeString*>(Buffer);
  if (pName->mpBuffer == nullptr)
  {
    return L"?";
  }
  return std::wstring(pName->mpBuffer, pName->mLength / sizeof(wchar_t));
}

} // namespace

int TProcessHandles::Of(const wchar_t* pType) const
{
  const auto Found = mByType.find(pType);
  return Found == mByType.end() ? 0 : Found->second;
}

bool gCountProcessHandles(TProcessHandles& rHandles, std::string& rError)
{
  rHandles = TProcessHandles();
  const HMODULE Ntdll = GetModuleHandleW(L"ntdll.dll");
  const auto pQuerySystem = reinterpret_cast<TNtQuerySystemInformation>(
    reinterpret_cast<void*>(GetProcAddress(Ntdll, "NtQuerySystemInformation")));
  const auto pQueryObject = reinterpret_cast<TNtQueryObject>(
    reinterpret_cast<void*>(GetProcAddress(Ntdll, "NtQueryObject")));
  if (pQuerySystem == nullptr || pQueryObject == nullptr)
  {
    rError = "ntdll has no NtQuerySystemInformation or NtQueryObject";
    return false;
  }

  std::vector<uint32_t> Buffer(16 * 1024);
  LONG Status = kStatusInfoLengthMismatch;
  for (int Attempt = 0; Attempt < 16 && Status == kStatusInfoLengthMismatch; ++Attempt)
  {
    ULONG Needed = 0;
    Status = pQuerySystem(kSystemHandleInformation, Buffer.data(),
      (ULONG)(Buffer.size() * sizeof(uint32_t)), &Needed);
    if (Status == kStatusInfoLengthMismatch)
    {
      Buffer.resize(Buffer.size() * 2 + Needed / sizeof(uint32_t));
    }
  }
  if (Status != 0)
  {
    rError = "NtQuerySystemInformation(SystemHandleInformation) failed with status " +
      std::to_string((unsigned long)Status);
    return false;
  }

  const ULONG Count = Buffer[0];
  const TSystemHandleEntry* pEntries = reinterpret_cast<const TSystemHandleEntry*>(&Buffer[1]);
  const DWORD Process = GetCurrentProcessId();
  // One name per type index, asked of the first handle of that type.
  std::map<int, std::wstring> TypeNames;
  for (ULONG i = 0; i < Count; ++i)
  {
    const TSystemHandleEntry& Entry = pEntries[i];
    if (Entry.mOwnerPid != Process)
    {
      continue;
    }
    auto Name = TypeNames.find(Entry.mObjectType);
    if (Name == TypeNames.end())
    {
      Name = TypeNames.emplace(Entry.mObjectType,
        gTypeName(pQueryObject, (HANDLE)(uintptr_t)Entry.mHandleValue)).first;
    }
    ++rHandles.mAll;
    ++rHandles.mByType[Name->second];
    const HANDLE Handle = (HANDLE)(uintptr_t)Entry.mHandleValue;
    if (Name->second == L"Thread" && GetThreadId(Handle) == GetCurrentThreadId())
    {
      ++rHandles.mOfThisThread;
    }
  }
  if (rHandles.mAll == 0)
  {
    rError = "the system's handle table names no handle of this process";
    return false;
  }
  return true;
}

std::string gHandleChanges(const TProcessHandles& Before, const TProcessHandles& After)
{
  std::map<std::wstring, int> Changes;
  for (const auto& Type : After.mByType)
  {
    Changes[Type.first] += Type.second;
  }
  for (const auto& Type : Before.mByType)
  {
    Changes[Type.first] -= Type.second;
  }
  std::string Text;
  for (const auto& Change : Changes)
  {
    if (Change.second == 0)
    {
      continue;
    }
    if (!Text.empty())
    {
      Text += ", ";
    }
    Text += std::string(Change.first.begin(), Change.first.end()) +
      (Change.second > 0 ? " +" : " ") + std::to_string(Change.second);
  }
  return Text.empty() ? "no change" : Text;
}

unsigned long long gHeapBytesInUse()
{
  std::vector<HANDLE> Heaps(64);
  DWORD NumberOfHeaps = GetProcessHeaps((DWORD)Heaps.size(), Heaps.data());
  if (NumberOfHeaps > Heaps.size())
  {
    Heaps.resize(NumberOfHeaps);
    NumberOfHeaps = GetProcessHeaps((DWORD)Heaps.size(), Heaps.data());
  }
  unsigned long long Bytes = 0;
  for (DWORD i = 0; i < NumberOfHeaps && i < Heaps.size(); ++i)
  {
    if (!HeapLock(Heaps[i]))
    {
      continue;
    }
    PROCESS_HEAP_ENTRY Entry = {};
    while (HeapWalk(Heaps[i], &Entry))
    {
      if ((Entry.wFlags & PROCESS_HEAP_ENTRY_BUSY) != 0)
      {
        Bytes += Entry.cbData;
      }
    }
    HeapUnlock(Heaps[i]);
  }
  return Bytes;
}
