#include "Framework/CoreTypes/Source/Cpu.h"

#include <algorithm>

// ------------------------------------------------------------------------

TSystemInfo::TSystemInfo()
  : mNumberOfProcessors(1),
    mProcessorLevel(5),
    mProcessorRevision(0),
    mCpuFlags(0)
{
}

// ------------------------------------------------------------------------

TCpuImpl::TCpuImpl()
  : mCaps(TCpu::kLegacy),
    mNumAvailablePhysicalProcessors(1),
    mNumAvailableProcessorCores(1),
    mNumAvailableLogicalProcessors(1)
{
}

void TCpuImpl::InitFrom(const TSystemInfo& info, long numOnlineProcessors)
{
  mNumAvailablePhysicalProcessors =
    std::max(1, static_cast<int>(info.mPhysicalProcessors.size()));
  mNumAvailableProcessorCores = std::max(1, static_cast<int>(info.mCores.size()));
  mNumAvailableLogicalProcessors = static_cast<int>(std::max(1L, numOnlineProcessors));
  mCaps = info.mCpuFlags;
}

TCpuImpl& TCpuImpl::SInstance()
{
  static TCpuImpl sCpuImpl;
  return sCpuImpl;
}

// ------------------------------------------------------------------------

void TCpu::Init()
{
  TCpuImpl::SInstance().Init();
}

int TCpu::Caps()
{
  return TCpuImpl::SInstance().mCaps;
}

int TCpu::NumberOfConcurrentThreads()
{
  return TCpuImpl::SInstance().mNumAvailableLogicalProcessors;
}
