// The processor facts from the Linux cpuinfo file and the system
// configuration.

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

void TCpuImpl::Init()
{
  InitFrom(TSystemInfo::SSystemInfo(), ::sysconf(_SC_NPROCESSORS_ONLN));
}
