// The processor facts from cpuid and the system's processor queries.

#include "Framework/CoreTypes/Source/Cpu.h"

#include "Platform/Windows/Source/CoreTypes/CpuWindowsImpl.h"

#include <cstring>

#include <cpuid.h>

namespace
{
  int SBitCount(ULONG_PTR Mask)
  {
    int Count = 0;
    for (; Mask != 0; Mask &= Mask - 1)
    {
      ++Count;
    }
    return Count;
  }
}

TCpuidFacts gCpuidFactsOfThisMachine()
{
  TCpuidFacts Facts;
  std::memset(&Facts, 0, sizeof(Facts));

  unsigned int Eax = 0, Ebx = 0, Ecx = 0, Edx = 0;
  if (__get_cpuid(0, &Eax, &Ebx, &Ecx, &Edx))
  {
    Facts.mMaxStandardLeaf = Eax;
    std::memcpy(Facts.mVendor + 0, &Ebx, 4);
    std::memcpy(Facts.mVendor + 4, &Edx, 4);
    std::memcpy(Facts.mVendor + 8, &Ecx, 4);
    if (Facts.mMaxStandardLeaf > 0 && __get_cpuid(1, &Eax, &Ebx, &Ecx, &Edx))
    {
      Facts.mLeaf1Edx = Edx;
    }
  }

  Facts.mMaxExtendedLeaf = __get_cpuid_max(0x80000000u, nullptr);
  if (Facts.mMaxExtendedLeaf > 0x80000000u &&
      __get_cpuid(0x80000001u, &Eax, &Ebx, &Ecx, &Edx))
  {
    Facts.mExtendedLeaf1Edx = Edx;
  }
  return Facts;
}

int gCpuCapsFromCpuid(const TCpuidFacts& Facts)
{
  int Caps = TCpu::kLegacy;
  if (Facts.mMaxStandardLeaf > 0)
  {
    if (Facts.mLeaf1Edx & (1u << 23)) Caps |= TCpu::kMmx;
    if (Facts.mLeaf1Edx & (1u << 25)) Caps |= TCpu::kSse;
    if (Facts.mLeaf1Edx & (1u << 26)) Caps |= TCpu::kSse2;
  }
  if (Facts.mMaxExtendedLeaf > 0x80000000u)
  {
    if (Facts.mExtendedLeaf1Edx & (1u << 31)) Caps |= TCpu::k3dnow;
    if (Facts.mExtendedLeaf1Edx & (1u << 30)) Caps |= TCpu::kE3dnow;
  }
  return Caps;
}

TPGetLogicalProcessorInformation gLogicalProcessorInformationQuery()
{
  const HMODULE Kernel32 = ::GetModuleHandleW(L"kernel32.dll");
  if (Kernel32 == nullptr)
  {
    return nullptr;
  }
  return reinterpret_cast<TPGetLogicalProcessorInformation>(reinterpret_cast<void*>(
    ::GetProcAddress(Kernel32, "GetLogicalProcessorInformation")));
}

bool gCountProcessorsBySystem(TPGetLogicalProcessorInformation pQuery, TSystemInfo& rInfo,
  long& rLogicalProcessors)
{
  if (pQuery == nullptr)
  {
    return false;
  }

  DWORD Bytes = 0;
  pQuery(nullptr, &Bytes);
  if (Bytes == 0)
  {
    return false;
  }

  // Freed in every case below; the start-up runs before anything could
  // catch an out-of-memory exception, so the heap is asked directly.
  SYSTEM_LOGICAL_PROCESSOR_INFORMATION* pRecords =
    static_cast<SYSTEM_LOGICAL_PROCESSOR_INFORMATION*>(::HeapAlloc(::GetProcessHeap(), 0, Bytes));
  if (pRecords == nullptr)
  {
    return false;
  }

  long Logical = 0;
  unsigned Cores = 0;
  unsigned Packages = 0;
  if (pQuery(pRecords, &Bytes))
  {
    const DWORD Count = Bytes / sizeof(SYSTEM_LOGICAL_PROCESSOR_INFORMATION);
    for (DWORD i = 0; i < Count; ++i)
    {
      if (pRecords[i].Relationship == RelationProcessorCore)
      {
        Logical += SBitCount(pRecords[i].ProcessorMask);
        ++Cores;
      }
      else if (pRecords[i].Relationship == RelationProcessorPackage)
      {
        ++Packages;
      }
    }
  }
  ::HeapFree(::GetProcessHeap(), 0, pRecords);

  if (Logical <= 0 || Cores == 0 || Packages == 0)
  {
    return false;
  }

  rInfo.mCores.clear();
  rInfo.mPhysicalProcessors.clear();
  for (unsigned i = 0; i < Cores; ++i)
  {
    rInfo.mCores.insert(std::make_pair(0u, i));
  }
  for (unsigned i = 0; i < Packages; ++i)
  {
    rInfo.mPhysicalProcessors.insert(i);
  }
  rLogicalProcessors = Logical;
  return true;
}

long gCountProcessorsByAffinity()
{
  DWORD_PTR ProcessMask = 0;
  DWORD_PTR SystemMask = 0;
  if (!::GetProcessAffinityMask(::GetCurrentProcess(), &ProcessMask, &SystemMask))
  {
    return 0;
  }

  const HANDLE Thread = ::GetCurrentThread();
  long Count = 0;
  for (int Bit = 0; Bit < 32; ++Bit)
  {
    const DWORD_PTR Mask = (DWORD_PTR)1 << Bit;
    if (Mask > SystemMask)
    {
      break;
    }
    if (::SetThreadAffinityMask(Thread, Mask) != 0)
    {
      ++Count;
    }
  }

  ::SetThreadAffinityMask(Thread, ProcessMask);
  ::Sleep(0);
  return Count;
}

void gCpuInitFrom(TCpuImpl& rCpu, const TCpuidFacts& Facts,
  TPGetLogicalProcessorInformation pQuery)
{
  TSystemInfo Info;
  Info.mCpuFlags = gCpuCapsFromCpuid(Facts);

  long Logical = 0;
  if (!gCountProcessorsBySystem(pQuery, Info, Logical))
  {
    if (std::strcmp(Facts.mVendor, "GenuineIntel") == 0)
    {
      Logical = gCountProcessorsByAffinity();
    }
    if (Logical <= 0)
    {
      SYSTEM_INFO SystemInfo;
      ::GetSystemInfo(&SystemInfo);
      Logical = (long)SystemInfo.dwNumberOfProcessors;
    }
  }

  // InitFrom keeps at least one of each.
  rCpu.InitFrom(Info, Logical);
}

void TCpuImpl::Init()
{
  gCpuInitFrom(*this, gCpuidFactsOfThisMachine(), gLogicalProcessorInformationQuery());
}
