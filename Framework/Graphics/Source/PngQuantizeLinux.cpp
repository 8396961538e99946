/*
 * Implements the platform functions of the PNG conversion with POSIX calls; a failing stat or
 * fchmod is ignored without report.
 */
#include "Framework/Graphics/Source/PngQuantize.h"

#include <sys/stat.h>
#include <unistd.h>

long gPngProcessId()
{
  return (long)::getpid();
}

void gPngCopyFileMode(const TString& FromPath, FILE* pTo)
{
  struct stat Status;
  if (::stat(FromPath.StdCString(TString::kFileSystemEncoding).c_str(), &Status) == 0)
  {
    (void)::fchmod(::fileno(pTo), Status.st_mode & 07777);
  }
}
