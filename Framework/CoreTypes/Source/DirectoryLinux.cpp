/*
 * Lists, creates, copies, renames and deletes folders and files on Linux through POSIX calls,
 * starting cp, mv or a trash program where those calls do not suffice. Listing methods funnel into
 * SFindNames, which picks entries by type, resolves links with SResolveLink and filters by name;
 * SPropertiesOf then adds size and date. TDirectory::Unlink removes the folder itself and leaves
 * its contents to SUnlinkContents, which works on open handles. Successful changes are reported
 * through SNotify, except for the two gCreatePrivate functions. Nothing is remembered between
 * calls here; a link checker that outlives one listing belongs to the caller.
 */
#include "Framework/CoreTypes/Source/Directory.h"

#include "Framework/CoreTypes/Source/ChildProcess.h"
#include "Framework/CoreTypes/Source/File.h"
#include "Framework/CoreTypes/Source/FolderLocations.h"
#include "Framework/CoreTypes/Source/System.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

// -------------------------------------------------------------------------------------------------

namespace
{
  // Longest combined path (folder + entry) or link text we accept; longer
  // ones count as not existing.
  const size_t kMaxPathBytes = 4350;
  // One byte more than the longest accepted text: readlink cuts long texts without an error, so a
  // result of 4351 bytes is how SResolveLink recognises one that is too long.
  const size_t kLinkBufferSize = kMaxPathBytes + 1;
  // Counted from 0, so a chain of up to 16 links is followed. This limit also ends a circle such
  // as a -> b -> a, which would otherwise recurse without end.
  const int kMaxLinkNestingLevel = 15;
  const size_t kCopyBlockSize = 65536;

  std::string SNativePath(const TString& Path)
  {
    return Path.StdCString(TString::kFileSystemEncoding);
  }

  // The entry itself: without a trailing separator, which would make the
  // system follow a final link. The root stays "/".
  std::string SNativeEntryPath(const TString& Path)
  {
    // "/home/me/" becomes "/home/me", while "/" is kept because the loop stops at one character.
    // An empty path stays empty.
    std::string NativePath = SNativePath(Path);
    while (NativePath.size() > 1 && NativePath.back() == '/')
    {
      NativePath.pop_back();
    }
    return NativePath;
  }

  // Inserts no separator, so NativeFolder must already end with one: "/home/" and "a" give
  // "/home/a". Exactly 4350 bytes still pass; on failure Combined is left as it was.
  bool SCombine(const std::string& NativeFolder, const char* pName, std::string& Combined)
  {
    if (NativeFolder.size() + std::strlen(pName) > kMaxPathBytes)
    {
      return false;
    }
    Combined = NativeFolder + pName;
    return true;
  }

  bool SIsDotOrDotDot(const char* pName)
  {
    return std::strcmp(pName, ".") == 0 || std::strcmp(pName, "..") == 0;
  }

  void SNotify(const TDirectory& Directory)
  {
    TSystem::TriggerDirectoryChangedNotifier(Directory);
  }

  // -- links -----------------------------------------------------------------

  // Follows the link at pFullPath to its final target. pLinkBuffer must hold
  // LinkBufferSize + 1 bytes. Relative link texts are taken relative to the
  // link's own folder, as the system does.
  bool SResolveLink(char* pLinkBuffer, size_t LinkBufferSize, const char* pFullPath,
    int NestingLevel)
  {
    if (NestingLevel > kMaxLinkNestingLevel)
    {
      return false;
    }

    // readlink adds no terminating zero, so it is written by hand once the length is known to fit.
    // A failed call gives -1 and leaves an empty string in the buffer.
    const ssize_t Length = ::readlink(pFullPath, pLinkBuffer, LinkBufferSize);
    if (Length <= 0 || (size_t)Length > kMaxPathBytes)
    {
      pLinkBuffer[0] = 0;
      return false;
    }
    pLinkBuffer[Length] = 0;

    // A relative text replaces only the last component of the link's path: "/home/a/music"
    // pointing to "../b" gives "/home/a/../b", and the system resolves the ".." later. If the
    // link's path has no separator, the text is already relative to the current folder and stays
    // unchanged.
    if (pLinkBuffer[0] != '/')
    {
      const char* pLastSeparator = std::strrchr(pFullPath, '/');
      if (pLastSeparator != nullptr)
      {
        const std::string Joined =
          std::string(pFullPath, (size_t)(pLastSeparator - pFullPath + 1)) + pLinkBuffer;

        if (Joined.size() > kMaxPathBytes)
        {
          pLinkBuffer[0] = 0;
          return false;
        }
        std::memcpy(pLinkBuffer, Joined.c_str(), Joined.size() + 1);
      }
    }

    struct stat Status;
    // A target that does not exist also ends the chain with true. Success therefore means only
    // that the links were read; callers must still call stat on the result to learn whether it
    // exists and of what kind it is.
    if (::lstat(pLinkBuffer, &Status) != 0 || !S_ISLNK(Status.st_mode))
    {
      return true;
    }

    // The buffer is both the path to follow next and the place its text is written to, so the path
    // is copied out before the recursive call overwrites it.
    const std::string NextLink(pLinkBuffer);
    return SResolveLink(pLinkBuffer, LinkBufferSize, NextLink.c_str(), NestingLevel + 1);
  }

  // -- entries of a listing ----------------------------------------------------

  bool SHasType(const std::string& NativeFolder, const dirent* pEntry, unsigned char Type,
    mode_t Mode)
  {
    // Most listings carry the type in the entry, which saves a system call per name. Some file
    // systems report DT_UNKNOWN; only then is stat asked, and as stat follows links, a link there
    // counts as whatever it points to.
    if (pEntry->d_type != DT_UNKNOWN)
    {
      return pEntry->d_type == Type;
    }

    std::string Combined;
    struct stat Status;
    return SCombine(NativeFolder, pEntry->d_name, Combined) &&
      ::stat(Combined.c_str(), &Status) == 0 && (Status.st_mode & S_IFMT) == Mode;
  }

  bool SIsRegularFile(const std::string& NativeFolder, const dirent* pEntry)
  {
    return SHasType(NativeFolder, pEntry, DT_REG, S_IFREG);
  }

  bool SIsDirectory(const std::string& NativeFolder, const dirent* pEntry)
  {
    return SHasType(NativeFolder, pEntry, DT_DIR, S_IFDIR);
  }

  // The resolved target of a listed link, when it is one of the given kind.
  bool SLinksTo(const std::string& NativeFolder, const dirent* pEntry, mode_t Mode,
    std::string& Target)
  {
    // Entries of unknown type are not handled here, since SHasType has already judged them by
    // their target.
    if (pEntry->d_type != DT_LNK)
    {
      return false;
    }

    std::string Combined;
    if (!SCombine(NativeFolder, pEntry->d_name, Combined))
    {
      return false;
    }

    char LinkBuffer[kLinkBufferSize + 1];
    if (!SResolveLink(LinkBuffer, kLinkBufferSize, Combined.c_str(), 0))
    {
      return false;
    }

    struct stat Status;
    // Rejects dangling links, which SResolveLink lets through, and targets of the wrong kind.
    // Target is set only after this test, so it stays untouched whenever false is returned.
    if (::stat(LinkBuffer, &Status) != 0 || (Status.st_mode & S_IFMT) != Mode)
    {
      return false;
    }

    Target = LinkBuffer;
    return true;
  }

  bool SLinksToRegularFile(const std::string& NativeFolder, const dirent* pEntry)
  {
    std::string Target;
    return SLinksTo(NativeFolder, pEntry, S_IFREG, Target);
  }

  // Folder and NativeFolder must name the same folder, once as an object and once in file system
  // bytes. Without a checker, a link to a folder is accepted even when it leads back up the tree,
  // so a caller that recurses needs its own protection.
  bool SLinksToDirectory(const TDirectory& Folder, const std::string& NativeFolder,
    const dirent* pEntry, TDirectory::TSymLinkRecursionTest* pSymlinkChecker)
  {
    std::string Target;
    if (!SLinksTo(NativeFolder, pEntry, S_IFDIR, Target))
    {
      return false;
    }

    if (pSymlinkChecker != nullptr)
    {
      const TString Name(pEntry->d_name, TString::kFileSystemEncoding);
      const TString TargetPath(Target.c_str(), TString::kFileSystemEncoding);

      // Asked only for links whose target is an existing folder. The source handed over is the
      // path of the link itself, not just the folder holding it: a link "x" in "/a/" is passed as
      // "/a/x/".
      if (pSymlinkChecker->IsRecursedLink(TDirectory(Folder.Path() + Name),
            TDirectory(TargetPath)))
      {
        return false;
      }
    }
    return true;
  }

  void SSetFileProperties(TFileProperties* pProperties, const TDirectory& Path,
    const TString& Name)
  {
    pProperties->mName = Name;
    pProperties->mAttributes = Name.StartsWithChar(u'.') ? TFileProperties::kHidden : 0;

    struct stat Status;
    // stat follows links, so a linked file shows the size and date of its target. When that fails,
    // for instance because the file vanished after the listing, the entry keeps its name and gets
    // the current time and size 0.
    if (::stat(SNativePath(Path.Path() + Name).c_str(), &Status) != 0)
    {
      pProperties->mWriteDate = TDate::SCurrentDate();
      pProperties->mWriteTime = TDayTime::SCurrentDayTime();
      pProperties->mSizeInBytes = 0;
      return;
    }

    pProperties->mWriteDate = TDate::SCreateFromStatTime((long)Status.st_mtime);
    pProperties->mWriteTime = TDayTime::SCreateFromStatTime((long)Status.st_mtime);
    pProperties->mSizeInBytes = (int64_t)Status.st_size;
  }

  // -- listing -----------------------------------------------------------------

  enum TListingKind
  {
    kListFiles,
    kListDirectories
  };

  TList<TString> SFindNames(const TDirectory& Folder, TListingKind Kind,
    const TList<TString>& Patterns, bool IncludeHidden,
    TDirectory::TSymLinkRecursionTest* pSymlinkChecker)
  {
    TList<TString> Names;

    const std::string NativeFolder = SNativePath(Folder.Path());

    // A folder that is missing or may not be read yields an empty list, which callers cannot tell
    // from a folder without matches.
    DIR* pDir = ::opendir(NativeFolder.c_str());
    if (pDir == nullptr)
    {
      return Names;
    }

    // Repeated patterns would only repeat the same comparison for every entry. A name is appended
    // at most once per entry in any case, however many patterns it matches.
    TList<TString> UniquePatterns;
    for (int i = 0; i < Patterns.Size(); ++i)
    {
      if (!UniquePatterns.Contains(Patterns[i]))
      {
        UniquePatterns.Append(Patterns[i]);
      }
    }

    try
    {
      while (const dirent* pEntry = ::readdir(pDir))
      {
        const char* pName = pEntry->d_name;
        if (pName[0] == 0 || SIsDotOrDotDot(pName))
        {
          continue;
        }

        if (pName[0] == '.' && !IncludeHidden)
        {
          continue;
        }

        // The plain type test comes first, so links are resolved only for entries that fail it.
        // Because the name is matched afterwards, the link checker also sees links whose names no
        // pattern accepts.
        const bool Take = (Kind == kListFiles)
          ? (SIsRegularFile(NativeFolder, pEntry) || SLinksToRegularFile(NativeFolder, pEntry))
          : (SIsDirectory(NativeFolder, pEntry) ||
             SLinksToDirectory(Folder, NativeFolder, pEntry, pSymlinkChecker));

        if (!Take)
        {
          continue;
        }

        const TString Name(pName, TString::kFileSystemEncoding);
        if (gFileMatchesExtension(Name, UniquePatterns))
        {
          Names.Append(Name);
        }
      }
    }
    catch (...)
    {
      ::closedir(pDir);
      // The C directory handle has no destructor to close it, so it is closed before the exception
      // travels on; without this an allocation failure in the loop would leak it.
      throw;
    }

    ::closedir(pDir);
    return Names;
  }

  // Gives one record per name in the same order, so the result has exactly as many entries as
  // Names, even when some of the files have disappeared since.
  TList<TPtr<TFileProperties>> SPropertiesOf(const TDirectory& Folder,
    const TList<TString>& Names)
  {
    TList<TPtr<TFileProperties>> Records;
    for (int i = 0; i < Names.Size(); ++i)
    {
      TPtr<TFileProperties> pProperties(new TFileProperties());
      SSetFileProperties(pProperties, Folder, Names[i]);
      Records.Append(pProperties);
    }
    return Records;
  }

  // -- modification times ------------------------------------------------------

  typedef std::set<std::pair<dev_t, ino_t>> TVisitedFolders;

  // Returns the latest time among the folder and all folders reachable below it, hidden ones
  // included. File times are not looked at: a folder at 100 with subfolders at 250 and 180 gives
  // 250. Visited must be shared by the whole walk, starting empty.
  time_t SNewestModificationTime(const TDirectory& Folder, TVisitedFolders& Visited)
  {
    const std::string NativeFolder = SNativePath(Folder.Path());

    struct stat Status;
    if (::stat(NativeFolder.c_str(), &Status) != 0)
    {
      return 0;
    }

    // Links to folders are followed: a link back up the tree must not make
    // us go round for ever.
    if (!Visited.insert(std::make_pair(Status.st_dev, Status.st_ino)).second)
    {
      return Status.st_mtime;
    }

    time_t Newest = Status.st_mtime;

    DIR* pDir = ::opendir(NativeFolder.c_str());
    if (pDir == nullptr)
    {
      // An unreadable folder still contributes its own time; only its subfolders are left out.
      return Newest;
    }

    std::vector<std::string> SubFolders;
    while (const dirent* pEntry = ::readdir(pDir))
    {
      if (pEntry->d_name[0] == 0 || SIsDotOrDotDot(pEntry->d_name))
      {
        continue;
      }

      if (SIsDirectory(NativeFolder, pEntry) ||
          SLinksToDirectory(Folder, NativeFolder, pEntry, nullptr))
      {
        SubFolders.push_back(pEntry->d_name);
      }
    }
    ::closedir(pDir);

    // Recursing after the listing is closed keeps a single directory handle open at a time,
    // however deep the tree is.
    for (const std::string& SubFolderName : SubFolders)
    {
      TDirectory SubFolder(Folder);
      SubFolder.Descend(TString(SubFolderName.c_str(), TString::kFileSystemEncoding));
      Newest = std::max(Newest, SNewestModificationTime(SubFolder, Visited));
    }

    return Newest;
  }

  // -- deleting ----------------------------------------------------------------

  // Deletes everything in the open folder FolderHandle (which it closes).
  // Works on handles and never follows a link: a link is removed itself,
  // whatever it points to.
  bool SUnlinkContents(int FolderHandle, const TDirectory& Folder)
  {
    DIR* pDir = ::fdopendir(FolderHandle);
    if (pDir == nullptr)
    {
      ::close(FolderHandle);
      return false;
    }

    // Read all names first: removing entries while reading is unspecified.
    std::vector<std::string> Names;
    // Once fdopendir has succeeded, the handle belongs to pDir, and the closedir at the end closes
    // it. Only the failure branch above has to close it directly.
    while (const dirent* pEntry = ::readdir(pDir))
    {
      if (pEntry->d_name[0] != 0 && !SIsDotOrDotDot(pEntry->d_name))
      {
        Names.push_back(pEntry->d_name);
      }
    }

    // Borrowed from pDir and valid until closedir. Names are resolved against this handle, so the
    // work stays in the opened folder even if its path is renamed meanwhile.
    const int Handle = ::dirfd(pDir);
    bool Success = true;

    for (const std::string& Name : Names)
    {
      struct stat Status;
      if (::fstatat(Handle, Name.c_str(), &Status, AT_SYMLINK_NOFOLLOW) != 0)
      {
        if (errno == ENOENT)
        {
          continue; // gone meanwhile
        }
        Success = false;
        // The first entry that cannot be removed ends the loop. What was deleted before it stays
        // deleted, so false can mean a partly emptied folder.
        break;
      }

      if (S_ISDIR(Status.st_mode))
      {
        TDirectory SubFolder(Folder);
        SubFolder.Descend(TString(Name.c_str(), TString::kFileSystemEncoding));

        // An empty subfolder goes at once. Otherwise it is opened and emptied first, then removed
        // by the second call. O_NOFOLLOW makes the open fail if the name has become a link since
        // fstatat looked at it.
        if (::unlinkat(Handle, Name.c_str(), AT_REMOVEDIR) != 0)
        {
          const int SubHandle = ::openat(Handle, Name.c_str(),
            O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);

          if (SubHandle == -1 || !SUnlinkContents(SubHandle, SubFolder) ||
              ::unlinkat(Handle, Name.c_str(), AT_REMOVEDIR) != 0)
          {
            Success = false;
            break;
          }
        }
        SNotify(SubFolder);
      }
      else if (::unlinkat(Handle, Name.c_str(), 0) != 0)
      {
        Success = false;
        break;
      }

      SNotify(Folder);
    }

    ::closedir(pDir);
    return Success;
  }

  // -- copying and running programs --------------------------------------------

  bool SWriteAll(int Handle, const char* pBuffer, size_t Size)
  {
    // write may accept less than it was given: if 40000 of 65536 bytes are taken, the pointer
    // moves on and the remaining 25536 are tried again. An interrupted call wrote nothing and is
    // simply repeated.
    while (Size > 0)
    {
      const ssize_t Written = ::write(Handle, pBuffer, Size);
      if (Written < 0)
      {
        if (errno == EINTR)
        {
          continue;
        }
        return false;
      }
      if (Written == 0)
      {
        return false;
      }
      pBuffer += Written;
      Size -= (size_t)Written;
    }
    return true;
  }

  // 0 on success, -1 when either file cannot be opened or a block cannot be
  // moved (the destination then holds what was written so far).
  int SRawFileCopy(const char* pFromfile, const char* pTofile)
  {
    const int From = ::open(pFromfile, O_RDONLY | O_CLOEXEC);
    if (From == -1)
    {
      return -1;
    }

    struct stat Status;
    // Opening a folder for reading succeeds on Linux, so folders are refused here, before the
    // destination is created or truncated.
    if (::fstat(From, &Status) != 0 || S_ISDIR(Status.st_mode))
    {
      ::close(From);
      return -1;
    }

    const int To = ::open(pTofile, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (To == -1)
    {
      ::close(From);
      return -1;
    }

    std::vector<char> Buffer(kCopyBlockSize);
    int Result = 0;

    for (;;)
    {
      const ssize_t Read = ::read(From, Buffer.data(), Buffer.size());
      if (Read < 0)
      {
        if (errno == EINTR)
        {
          continue;
        }
        // unlike a short file, a failed read is no finished copy
        Result = -1;
        break;
      }
      if (Read == 0)
      {
        break;
      }
      if (!SWriteAll(To, Buffer.data(), (size_t)Read))
      {
        Result = -1;
        break;
      }
    }

    ::close(From);
    // Some file systems report a failed write only on close, so the copy counts as complete only
    // when this succeeds too.
    if (::close(To) != 0)
    {
      Result = -1;
    }
    return Result;
  }

  bool SIsOnSearchPath(const char* pProgram)
  {
    const char* pSearchPath = ::getenv("PATH");
    const std::string SearchPath = pSearchPath ? pSearchPath : "/bin:/usr/bin";

    size_t Start = 0;
    for (;;)
    {
      const size_t End = SearchPath.find(':', Start);
      std::string Folder = SearchPath.substr(Start,
        (End == std::string::npos) ? std::string::npos : End - Start);
      // By the search path convention an empty element means the current folder: "/bin::/usr/bin"
      // is read as "/bin", "." and "/usr/bin".
      if (Folder.empty())
      {
        Folder = ".";
      }

      const std::string Candidate = Folder + "/" + pProgram;
      struct stat Status;
      if (::stat(Candidate.c_str(), &Status) == 0 && S_ISREG(Status.st_mode) &&
          ::access(Candidate.c_str(), X_OK) == 0)
      {
        return true;
      }

      if (End == std::string::npos)
      {
        return false;
      }
      // Steps over the colon. After a trailing colon Start equals the length of the string, for
      // which substr still returns an empty string rather than throwing.
      Start = End + 1;
    }
  }
}

// -------------------------------------------------------------------------------------------------

TFileProperties::TFileProperties()
  : mSizeInBytes(0),
    mAttributes(0)
{
}

TFileProperties::~TFileProperties()
{
}

// -------------------------------------------------------------------------------------------------

TUnicodeChar TDirectory::SPathSeparatorChar()
{
  return u'/';
}

TString TDirectory::SPathSeparator()
{
  return TString("/");
}

TUnicodeChar TDirectory::SWrongPathSeparatorChar()
{
  return u'\\';
}

bool TDirectory::SPathsEqual(const TString& First, const TString& Second)
{
  // Compares exactly, so "/Music/" and "/music/" are two different folders here.
  return First == Second;
}

bool TDirectory::SPathStartsWith(const TString& Path, const TString& Start)
{
  return Path.StartsWith(Start);
}

int TDirectory::SRootSeparatorCount(const TString& /*Path*/)
{
  return 0;
}

bool TDirectory::IsAbsolute() const
{
  return mDir.StartsWithChar(SPathSeparatorChar());
}

// -------------------------------------------------------------------------------------------------

bool TDirectory::Exists() const
{
  if (IsEmpty())
  {
    return false;
  }

  // Dropping the trailing separator lets lstat see a link as a link, so that its chain goes
  // through SResolveLink with its nesting limit.
  const std::string NativePath = SNativeEntryPath(mDir);

  struct stat Status;
  if (::lstat(NativePath.c_str(), &Status) != 0)
  {
    return false;
  }

  if (S_ISDIR(Status.st_mode))
  {
    return true;
  }

  if (S_ISLNK(Status.st_mode))
  {
    char LinkBuffer[kLinkBufferSize + 1];
    return SResolveLink(LinkBuffer, kLinkBufferSize, NativePath.c_str(), 0) &&
      ::stat(LinkBuffer, &Status) == 0 && S_ISDIR(Status.st_mode);
  }

  return false;
}

bool TDirectory::ExistsIgnoreCase() const
{
  return Exists();
}

bool TDirectory::Create(bool CreateParentDirs)
{
  if (Exists())
  {
    return true;
  }

  // An absolute path directly below the root counts 1 and needs no parent made. For "/a/b/c/" with
  // only the root present, the calls go down to "/a/" and the folders are then made from there
  // outwards to "/a/b/" and "/a/b/c/".
  if (CreateParentDirs && ParentDirCount() > 1)
  {
    TDirectory Parent(*this);
    Parent.Ascend();

    if (!Parent.Exists() && !Parent.Create(true))
    {
      return false;
    }
  }

  ::mkdir(SNativeEntryPath(mDir).c_str(), 0755);

  // The outcome is judged by whether the folder is there, not by the result of mkdir, so a folder
  // that another process made in between counts as success.
  if (Exists())
  {
    SNotify(*this);
    return true;
  }
  return false;
}

bool TDirectory::Unlink()
{
  // Refuses the empty path (-1) and the root (0), as well as a relative path of one component such
  // as "tmp/", which also counts 0.
  if (ParentDirCount() <= 0)
  {
    return false;
  }

  // never /mnt/ itself or a mount point directly below it
  if (mDir.StartsWith("/mnt/") && ParentDirCount() < 3)
  {
    // "/mnt/" counts 1 and "/mnt/disk/" 2, so both are refused; "/mnt/disk/old/" counts 3 and may
    // be deleted.
    return false;
  }

  const std::string NativePath = SNativeEntryPath(mDir);

  // rmdir succeeds only on an empty folder and changes nothing otherwise, so it can be tried
  // before any contents are touched.
  if (::rmdir(NativePath.c_str()) == 0)
  {
    SNotify(*this);
    return true;
  }

  // A link named like a folder is no folder of ours: what it points to must
  // survive, so it is not entered.
  struct stat Status;
  if (::lstat(NativePath.c_str(), &Status) != 0 || !S_ISDIR(Status.st_mode))
  {
    return false;
  }

  const int Handle = ::open(NativePath.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  // SUnlinkContents closes Handle whether it succeeds or not, so it must not be closed here again.
  if (Handle == -1 || !SUnlinkContents(Handle, *this))
  {
    return false;
  }

  if (::rmdir(NativePath.c_str()) != 0)
  {
    return false;
  }

  SNotify(*this);
  return true;
}

bool TDirectory::HasSubDirs() const
{
  const std::string NativeFolder = SNativePath(mDir);

  DIR* pDir = ::opendir(NativeFolder.c_str());
  if (pDir == nullptr)
  {
    return false;
  }

  bool Found = false;
  while (const dirent* pEntry = ::readdir(pDir))
  {
    if (pEntry->d_name[0] == 0 || SIsDotOrDotDot(pEntry->d_name))
    {
      continue;
    }

    // The first match ends the search. Hidden folders count too, and no link checker is used, so a
    // link leading back up the tree also gives true.
    if (SIsDirectory(NativeFolder, pEntry) ||
        SLinksToDirectory(*this, NativeFolder, pEntry, nullptr))
    {
      Found = true;
      break;
    }
  }

  ::closedir(pDir);
  return Found;
}

bool TDirectory::MayHaveSubDirs() const
{
  return HasSubDirs();
}

time_t TDirectory::ModificationStatTime(bool CheckMostRecentSubFolders) const
{
  if (CheckMostRecentSubFolders)
  {
    TVisitedFolders Visited;
    return SNewestModificationTime(*this, Visited);
  }

  struct stat Status;
  if (::stat(SNativePath(mDir).c_str(), &Status) != 0)
  {
    return 0;
  }
  return Status.st_mtime;
}

int64_t TDirectory::ModificationStatTimeNs() const
{
  struct stat Status;
  if (::stat(SNativePath(mDir).c_str(), &Status) != 0)
  {
    return 0;
  }
  // The cast comes before the multiplication so that it is done in 64 bits: 5 seconds and 20
  // nanoseconds give 5000000020.
  return (int64_t)Status.st_mtim.tv_sec * 1000000000 + (int64_t)Status.st_mtim.tv_nsec;
}

TList<TString> TDirectory::FindFileNames(const TList<TString>& Extensions,
  bool IncludeHiddenFiles, bool /*IncludeSystemFiles*/) const
{
  return SFindNames(*this, kListFiles, Extensions, IncludeHiddenFiles, nullptr);
}

TList<TPtr<TFileProperties>> TDirectory::FindFiles(const TList<TString>& Extensions,
  bool IncludeHiddenFiles, bool IncludeSystemFiles) const
{
  return SPropertiesOf(*this, FindFileNames(Extensions, IncludeHiddenFiles, IncludeSystemFiles));
}

TList<TString> TDirectory::FindSubDirNames(const TString& Searchmask,
  TSymLinkRecursionTest* pSymlinkChecker, bool IncludeHiddenDirs,
  bool /*IncludeSystemDirs*/) const
{
  TList<TString> Patterns;
  Patterns.Append(Searchmask);
  return SFindNames(*this, kListDirectories, Patterns, IncludeHiddenDirs, pSymlinkChecker);
}

TList<TPtr<TFileProperties>> TDirectory::FindSubDirs(const TString& Searchmask,
  TSymLinkRecursionTest* pSymlinkChecker, bool IncludeHiddenDirs,
  bool IncludeSystemDirs) const
{
  return SPropertiesOf(*this,
    FindSubDirNames(Searchmask, pSymlinkChecker, IncludeHiddenDirs, IncludeSystemDirs));
}

// -------------------------------------------------------------------------------------------------

// Paths go to "cp", "mv" and "gio" as separate arguments, never through a
// shell: any name (quotes, "$(...)", ";", a leading "-") stays one argument
// and runs nothing.

bool gCopyFile(const TString& From, const TString& To, bool PreserveSymlinks)
{
  // The raw copy is tried only where it creates a new file. An existing destination is left to cp,
  // so the truncating open in SRawFileCopy is not meant to meet one.
  if (!PreserveSymlinks && TFile(From, TByteOrder::kLittleEndian).Exists() &&
      !TFile(To, TByteOrder::kLittleEndian).Exists())
  {
    if (SRawFileCopy(SNativePath(From).c_str(), SNativePath(To).c_str()) == 0)
    {
      SNotify(gExtractPath(To));
      return true;
    }
  }

  // folders, existing destinations, links that stay links, failed raw copies
  if (gRunProgramAndWait({"cp", PreserveSymlinks ? "-rdf" : "-rf", "--", SNativePath(From),
        SNativePath(To)}))
  {
    SNotify(gExtractPath(To));
    return true;
  }
  return false;
}

bool gRenameDirOrFile(const TString& OldName, const TString& NewName)
{
  const std::string NativeOldName = SNativePath(OldName);
  const std::string NativeNewName = SNativePath(NewName);

  // mv also moves across file systems
  if (::rename(NativeOldName.c_str(), NativeNewName.c_str()) == 0 ||
      gRunProgramAndWait({"mv", "-f", "--", NativeOldName, NativeNewName}))
  {
    // Both folders are reported because the entry leaves one and appears in the other; for a
    // rename within one folder the same folder is reported twice.
    SNotify(gExtractPath(OldName));
    SNotify(gExtractPath(NewName));
    return true;
  }
  return false;
}

bool gMoveFileToTrash(const TString& FileName)
{
  // The trash programs parse their options with GLib, which keeps a "--"
  // that is followed by a dashed argument and then trashes a file named
  // "--" as well. So no "--": a relative name that begins with a dash is
  // made to begin with "./" instead, which no option parser takes.
  std::string NativeFileName = SNativePath(FileName);
  // "-a.txt" is passed as "./-a.txt". An absolute path begins with "/" and is never changed.
  if (!NativeFileName.empty() && NativeFileName[0] == '-')
  {
    NativeFileName = "./" + NativeFileName;
  }

  // gvfs-trash is used only when gio is not installed on the search path; a gio that runs and
  // fails is not followed by a second attempt.
  const bool Trashed = SIsOnSearchPath("gio")
    ? gRunProgramAndWait({"gio", "trash", NativeFileName})
    : gRunProgramAndWait({"gvfs-trash", NativeFileName});

  if (Trashed)
  {
    SNotify(gExtractPath(FileName));
  }
  return Trashed;
}

// -------------------------------------------------------------------------------------------------

TList<TDirectory> gPreferedRootDirs()
{
  // The folders are listed whether or not they exist, so callers that need real ones must ask
  // Exists.
  TList<TDirectory> RootDirs;
  RootDirs.Append(gUserHomeDir());
  RootDirs.Append(TDirectory("/mnt"));
  RootDirs.Append(TDirectory("/media"));
  return RootDirs;
}

TList<TDirectory> gAvailableDrives()
{
  TList<TDirectory> Drives;
  Drives.Append(TDirectory("/"));
  return Drives;
}

// -------------------------------------------------------------------------------------------------

bool gCreatePrivateFile(const TString& Path)
{
  const std::string NativePath = SNativePath(Path);

  // O_EXCL makes the test for an existing name and the creation one step, so two processes
  // choosing the same name cannot both succeed.
  const int Handle = ::open(NativePath.c_str(),
    O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);

  if (Handle == -1)
  {
    return false;
  }
  ::close(Handle);
  return true;
}

bool gCreatePrivateFolder(const TString& Path)
{
  const std::string NativePath = SNativePath(Path);
  // mkdir also tests and creates in one step. Unlike TDirectory::Create, a folder that already
  // exists is a failure here, which is what guarantees the caller a new one.
  return ::mkdir(NativePath.c_str(), 0700) == 0;
}
