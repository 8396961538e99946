#pragma once

#include "Framework/CoreTypes/Source/Cpu.h"

#include <windows.h>

// The pieces of TCpu::Init on Windows, apart so that other machines' answers
// can be tried.

// What cpuid answers.
struct TCpuidFacts
{
  unsigned int mMaxStandardLeaf;
  unsigned int mLeaf1Edx;
  unsigned int mMaxExtendedLeaf;
  unsigned int mExtendedLeaf1Edx;
  char mVendor[13];
};

TCpuidFacts gCpuidFactsOfThisMachine();

// TCpu::TCpuCaps bits.
int gCpuCapsFromCpuid(const TCpuidFacts& Facts);

typedef BOOL (WINAPI* TPGetLogicalProcessorInformation)(
  PSYSTEM_LOGICAL_PROCESSOR_INFORMATION pBuffer, PDWORD pReturnedLength);

// The system's query, or null where it is missing.
TPGetLogicalProcessorInformation gLogicalProcessorInformationQuery();

// The processors after the system's query: false unless it answered with
// logical processors, cores and packages.
bool gCountProcessorsBySystem(TPGetLogicalProcessorInformation pQuery, TSystemInfo& rInfo,
  long& rLogicalProcessors);

// Pins the calling thread to each processor of the process in turn and
// counts the processors that took it; leaves the thread with the process's
// affinity. 0 when the masks cannot be read.
long gCountProcessorsByAffinity();

// Fills the CPU facts from cpuid and the first source of a processor count
// that answers: the system's query, the affinity probe (Intel only), then
// GetSystemInfo.
void gCpuInitFrom(TCpuImpl& rCpu, const TCpuidFacts& Facts,
  TPGetLogicalProcessorInformation pQuery);
