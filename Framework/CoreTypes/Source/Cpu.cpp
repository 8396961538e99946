#include "Framework/CoreTypes/Source/Cpu.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include <strings.h>
#include <unistd.h>

namespace
{
  // Reads a leading decimal integer; false when the text starts otherwise.
  bool SReadInt(const char* pText, long& value)
  {
    char* pEnd = nullptr;
    value = std::strtol(pText, &pEnd, 10);
    return pEnd != pText;
  }

  bool SIsDigit(char c)
  {
    return c >= '0' && c <= '9';
  }

  void SParseLine(TSystemInfo& info, const char* pLine, unsigned& currentPhysicalId)
  {
    const char* pColon = std::strchr(pLine, ':');
    if (pColon == nullptr)
    {
      return;
    }

    std::string key(pLine, pColon);
    while (!key.empty() && (key.back() == ' ' || key.back() == '\t'))
    {
      key.pop_back();
    }

    const char* pValueStart = pColon + 1;
    while (*pValueStart == ' ')
    {
      ++pValueStart;
    }
    std::string value(pValueStart);
    while (!value.empty() && (value.back() == '\n' || value.back() == '\r'))
    {
      value.pop_back();
    }

    const char* pKey = key.c_str();
    const char* pValue = value.c_str();
    long x = 0;

    if (::strcasecmp(pKey, "processor") == 0)
    {
      if (SReadInt(pValue, x))
      {
        info.mNumberOfProcessors = std::max(info.mNumberOfProcessors,
          static_cast<unsigned>(x + 1));
      }
    }
    else if (::strcasecmp(pKey, "physical id") == 0)
    {
      if (SReadInt(pValue, x))
      {
        currentPhysicalId = static_cast<unsigned>(x);
        info.mPhysicalProcessors.insert(currentPhysicalId);
      }
    }
    else if (::strcasecmp(pKey, "core id") == 0)
    {
      if (SReadInt(pValue, x))
      {
        info.mCores.insert(std::make_pair(currentPhysicalId, static_cast<unsigned>(x)));
      }
    }
    else if (::strcasecmp(pKey, "model") == 0)
    {
      if (SReadInt(pValue, x))
      {
        info.mProcessorRevision |= static_cast<int>(x) << 8;
      }
    }
    else if (::strcasecmp(pKey, "stepping") == 0)
    {
      if (SReadInt(pValue, x))
      {
        info.mProcessorRevision |= static_cast<int>(x);
      }
    }
    else if (::strcasecmp(pKey, "cpu family") == 0)
    {
      const char first = pValue[0];
      if (first >= '3' && first <= '6')
      {
        info.mProcessorLevel = first - '0';
      }
      else if (SIsDigit(first) && SReadInt(pValue, x))
      {
        info.mProcessorLevel = static_cast<int>(x);
      }
    }
    else if (::strcasecmp(pKey, "cpu") == 0)
    {
      // "386" ... "686" style values
      if (value.size() == 3 && SIsDigit(pValue[0]) && pValue[1] == '8' && pValue[2] == '6')
      {
        const char first = pValue[0];
        if (first >= '3' && first <= '6')
        {
          info.mProcessorLevel = first - '0';
        }
        else if (SReadInt(pValue, x))
        {
          info.mProcessorLevel = static_cast<int>(x);
        }
      }
    }
    else if (::strcasecmp(pKey, "flags") == 0 || ::strcasecmp(pKey, "features") == 0)
    {
      if (std::strstr(pValue, "mmx"))
      {
        info.mCpuFlags |= TCpu::kMmx;
      }
      if (std::strstr(pValue, "3dnow"))
      {
        info.mCpuFlags |= TCpu::k3dnow;
      }
      if (std::strstr(pValue, "sse"))
      {
        info.mCpuFlags |= TCpu::kSse;
      }
      if (std::strstr(pValue, "sse2"))
      {
        info.mCpuFlags |= TCpu::kSse2;
      }
    }
  }
}

// ------------------------------------------------------------------------

TSystemInfo::TSystemInfo()
  : mNumberOfProcessors(1),
    mProcessorLevel(5),
    mProcessorRevision(0),
    mCpuFlags(0)
{
}

TSystemInfo TSystemInfo::SSystemInfo(const char* pCpuInfoPath)
{
  TSystemInfo info;

  FILE* pFile = std::fopen(pCpuInfoPath, "r");
  if (pFile == nullptr)
  {
    const std::string message = std::string("Failed to open '") + pCpuInfoPath + "'";
    std::perror(message.c_str());
    return info;
  }

  unsigned currentPhysicalId = 0;

  // Lines of up to 199 characters; longer ones continue as further lines.
  char line[200];
  while (std::fgets(line, sizeof(line), pFile))
  {
    SParseLine(info, line, currentPhysicalId);
  }

  std::fclose(pFile);
  return info;
}

// ------------------------------------------------------------------------

TCpuImpl::TCpuImpl()
  : mCaps(TCpu::kLegacy),
    mNumAvailablePhysicalProcessors(1),
    mNumAvailableProcessorCores(1),
    mNumAvailableLogicalProcessors(1)
{
}

void TCpuImpl::Init()
{
  InitFrom(TSystemInfo::SSystemInfo(), ::sysconf(_SC_NPROCESSORS_ONLN));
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
