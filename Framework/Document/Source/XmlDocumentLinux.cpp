#include "Framework/Document/Source/XmlDocument.h"

#include "Framework/CoreTypes/Source/ValueToString.h"

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <string>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

// -------------------------------------------------------------------------------------------------

TString TXmlDocument::SResolveSymbolicLink(const TString& Path)
{
  const std::string NativePath = Path.StdCString(TString::kFileSystemEncoding);

  struct stat LinkStatus;
  if (::lstat(NativePath.c_str(), &LinkStatus) == 0 && S_ISLNK(LinkStatus.st_mode))
  {
    if (char* pResolved = ::realpath(NativePath.c_str(), nullptr))
    {
      const TString Resolved(pResolved, TString::kFileSystemEncoding);
      std::free(pResolved);
      return Resolved;
    }
  }
  return Path;
}

bool TXmlDocument::SCreateSiblingTempFile(const TString& TargetPath, TString& TempPath,
  int& Error)
{
  static std::atomic<int> sCounter(0);

  const int Separator = TargetPath.Find(TUnicodeChar('/'), TargetPath.Size() - 1, true);
  const TString Folder = (Separator >= 0) ? TargetPath.SubString(0, Separator + 1) : TString();
  const TString FileName = (Separator >= 0) ? TargetPath.SubString(Separator + 1) : TargetPath;

  struct stat TargetStatus;
  const bool TargetExists =
    ::stat(TargetPath.StdCString(TString::kFileSystemEncoding).c_str(), &TargetStatus) == 0 &&
    S_ISREG(TargetStatus.st_mode);

  for (int Attempt = 0; Attempt < 100; ++Attempt)
  {
    TempPath = Folder + TString(".") + FileName + TString(".") +
      ToString((int)::getpid()) + TString("-") + ToString(++sCounter) + TString(".tmp");

    const int Handle = ::open(TempPath.StdCString(TString::kFileSystemEncoding).c_str(),
      O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);

    if (Handle >= 0)
    {
      if (TargetExists)
      {
        ::fchmod(Handle, TargetStatus.st_mode & 07777);
      }
      ::close(Handle);
      return true;
    }

    if (errno != EEXIST)
    {
      Error = errno;
      return false;
    }
  }

  Error = EEXIST;
  return false;
}

bool TXmlDocument::SReplaceFile(const TString& FromPath, const TString& ToPath, int& Error)
{
  if (std::rename(FromPath.StdCString(TString::kFileSystemEncoding).c_str(),
        ToPath.StdCString(TString::kFileSystemEncoding).c_str()) != 0)
  {
    Error = errno;
    return false;
  }
  return true;
}

void gPlatformExitXmlLibrary()
{
  // No xmlCleanupParser: the host and other plug-ins share the system's
  // libxml2 and may still use it.
}
