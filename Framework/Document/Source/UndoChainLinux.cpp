#include "Framework/Document/Source/UndoChain.h"

#include <string>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

bool TFileBasedChain::SClaimFile(const TString& FileName)
{
  if (FileName.IsEmpty())
  {
    return false;
  }

  const std::string NativeName = FileName.StdCString(TString::kFileSystemEncoding);

  struct stat Status;
  if (::lstat(NativeName.c_str(), &Status) == 0)
  {
    return S_ISREG(Status.st_mode) && Status.st_uid == ::geteuid();
  }

  const int Handle = ::open(NativeName.c_str(),
    O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (Handle == -1)
  {
    return false;
  }

  ::close(Handle);
  return true;
}
