#include "Framework/Graphics/Source/PngQuantize.h"

#include <windows.h>

long gPngProcessId()
{
  return (long)::GetCurrentProcessId();
}

void gPngCopyFileMode(const TString& FromPath, FILE* pTo)
{
  // Windows files carry no permission bits; the new file keeps its folder's
  // access rights.
  (void)FromPath;
  (void)pTo;
}
