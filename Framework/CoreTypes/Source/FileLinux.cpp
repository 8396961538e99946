/*
 * Implements the file primitives with POSIX calls, converting each name to the file system
 * encoding first. Opening goes through a check that rejects folders, and the existence test builds
 * on that open. The size and position methods work on the object's own C stream and turn failures
 * into 0 or false.
 */
#include "Framework/CoreTypes/Source/File.h"

#include <sys/stat.h>
#include <unistd.h>

// -------------------------------------------------------------------------------------------------

FILE* ufopen(const TString& FileName, const char* pFlags)
{
  const std::string Path = FileName.StdCString(TString::kFileSystemEncoding);

  struct stat Status;
  // A failing stat is no reason to stop: the file may not exist yet and a write mode has to be
  // able to create it.
  if (::stat(Path.c_str(), &Status) == 0 && S_ISDIR(Status.st_mode))
  {
    // fopen would happily "open" a folder for reading
    return nullptr;
  }

  return ::fopen(Path.c_str(), pFlags);
}

FILE* ufreopen(const TString& FileName, const char* pFlags, FILE* FileHandle)
{
  return ::freopen(FileName.StdCString(TString::kFileSystemEncoding).c_str(), pFlags, FileHandle);
}

bool ufexists(const TString& FileName)
{
  // Existence here means "can be opened for reading", so a folder or an unreadable file gives
  // false.
  if (FILE* pHandle = ufopen(FileName, "rb"))
  {
    ::fclose(pHandle);
    return true;
  }
  return false;
}

int ufunlink(const TString& FileName)
{
  return ::unlink(FileName.StdCString(TString::kFileSystemEncoding).c_str());
}

// -------------------------------------------------------------------------------------------------

size_t TFile::SizeInBytes() const
{
  if (IsOpen())
  {
    // The size is found by seeking to the end, so the current position is saved and put back for
    // whoever is reading or writing.
    const off_t Current = ::ftello(mFileHandle);
    ::fseeko(mFileHandle, 0, SEEK_END);
    const off_t End = ::ftello(mFileHandle);
    ::fseeko(mFileHandle, Current, SEEK_SET);
    return (End < 0) ? 0 : (size_t)End;
  }

  // A closed file is measured through a second, temporary object, which leaves this one closed.
  // The byte order has no effect on the size.
  TFile File(mFileName, TByteOrder::kLittleEndian);
  if (!File.Open(kRead))
  {
    return 0;
  }

  ::fseeko(File.mFileHandle, 0, SEEK_END);
  const off_t End = ::ftello(File.mFileHandle);
  return (End < 0) ? 0 : (size_t)End;
}

size_t TFile::Position() const
{
  if (!IsOpen())
  {
    return 0;
  }

  const off_t Position = ::ftello(mFileHandle);
  return (Position < 0) ? 0 : (size_t)Position;
}

bool TFile::SetPosition(size_t NewPos)
{
  if (!IsOpen())
  {
    return false;
  }
  return ::fseeko(mFileHandle, (off_t)NewPos, SEEK_SET) == 0;
}
