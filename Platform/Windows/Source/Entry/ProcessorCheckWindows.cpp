// Compiled without SSE and SSE2 (Plugin/Entry/CMakeLists.txt): the entry
// point calls it before anything else of the library runs for an instance.

#include "Platform/Windows/Source/Entry/ProcessorCheckWindows.h"

#include <cpuid.h>

namespace
{
  const unsigned kSse2Bit = 1u << 26;
}

bool gProcessorRunsThisBuild(unsigned MaxStandardLeaf, unsigned Leaf1Edx)
{
  return MaxStandardLeaf >= 1 && (Leaf1Edx & kSse2Bit) != 0;
}

bool gThisProcessorRunsThisBuild()
{
  unsigned Eax = 0, Ebx = 0, Ecx = 0, Edx = 0;
  // __get_cpuid also answers false where cpuid itself is missing.
  if (!__get_cpuid(0, &Eax, &Ebx, &Ecx, &Edx))
  {
    return false;
  }
  const unsigned MaxStandardLeaf = Eax;
  if (MaxStandardLeaf < 1 || !__get_cpuid(1, &Eax, &Ebx, &Ecx, &Edx))
  {
    return false;
  }
  return gProcessorRunsThisBuild(MaxStandardLeaf, Edx);
}
