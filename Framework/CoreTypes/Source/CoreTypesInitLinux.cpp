#include "Framework/CoreTypes/Source/CoreTypesInit.h"

#include "Framework/CoreTypes/Source/Directory.h"
#include "Framework/CoreTypes/Source/String.h"

#include <cstdlib>

TDirectory gCoreTypesTempBaseDir()
{
  const char* pTmpDir = std::getenv("TMPDIR");
  return TDirectory((pTmpDir && pTmpDir[0])
    ? TString(pTmpDir, TString::kFileSystemEncoding) : TString("/tmp"));
}

void gCoreTypesCheckRequirements()
{
}
