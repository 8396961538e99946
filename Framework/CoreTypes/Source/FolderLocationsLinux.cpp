// The per-user folders: home, XDG configuration and data folders, and the
// private per-process temporary folder.

#include "Framework/CoreTypes/Source/FolderLocations.h"

#include "Framework/CoreTypes/Source/ChildProcess.h"
#include "Framework/CoreTypes/Source/Log.h"
#include "Framework/CoreTypes/Source/ProductDescription.h"
#include "Framework/CoreTypes/Source/System.h"
#include "Framework/CoreTypes/Source/SystemGlobals.h"

#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdlib>
#include <string>
#include <vector>

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

// -------------------------------------------------------------------------------------------------

namespace
{
  // Made on first use: a TString at namespace scope could be constructed
  // before the string buffers are ready.
  TString& SUserConfigsDirPath()
  {
    static TString sUserConfigsDir;
    return sUserConfigsDir;
  }

  // Empty means not determined yet. Filled either by the first lookup or by
  // gSetApplicationResourceDir, whose value then wins because the lookup is skipped.
  TString& SApplicationResourceDirPath()
  {
    static TString sApplicationResourceDir;
    return sApplicationResourceDir;
  }

  // Each flag is set before the work it guards, so that work is tried at most once per process,
  // even when it fails or leads back into the same function.
  bool sCopiedOldPrefsProductDir = false;
  bool sCopiedOldPrefs = false;
  bool sMigratedOldUserDataDir = false;

  // Receives the result of realpath, which needs room for PATH_MAX bytes, 4096 on Linux.
  char FullHomePath[4096];

  // -- helpers -------------------------------------------------------------------

  // An empty variable counts as not set: it would name the working folder.
  bool SGetEnvironment(const char* pName, TString& Value)
  {
    const char* pValue = ::getenv(pName);
    if (pValue == nullptr || pValue[0] == 0)
    {
      return false;
    }
    Value = TString(pValue, TString::kFileSystemEncoding);
    return true;
  }

  // The path without trailing slashes: "/a/b/" becomes "/a/b", while "/" stays. This matters for
  // links, since lstat on "/a/b/" would follow a link named b and report its target, and symlink
  // cannot create a name that ends in a slash.
  std::string SNativeEntryPath(const TDirectory& Directory)
  {
    std::string Path = Directory.Path().StdCString(TString::kFileSystemEncoding);
    while (Path.size() > 1 && Path.back() == '/')
    {
      Path.pop_back();
    }
    return Path;
  }

  // Looks at the entry itself, so a link whose target is gone still counts. An entry that can't be
  // examined counts as no link.
  bool SIsLink(const TDirectory& Directory)
  {
    struct stat Status;
    return ::lstat(SNativeEntryPath(Directory).c_str(), &Status) == 0 &&
      S_ISLNK(Status.st_mode);
  }

  void SLog(const TString& Text)
  {
    if (TLog* pLog = TLog::SLog())
    {
      pLog->AddLineNoVarArgs("System", Text);
    }
  }

  // Runs "mv -- From To" without a shell and waits for it.
  bool SRunMove(const std::string& From, const std::string& To)
  {
    return gRunProgramAndWait({"mv", "--", From, To});
  }

  // Moves Old to New and leaves a link to New in Old's place. True only when
  // both steps succeeded.
  bool SMoveAndLink(const TDirectory& Old, const TDirectory& New)
  {
    const std::string OldPath = SNativeEntryPath(Old);
    const std::string NewPath = SNativeEntryPath(New);

    // rename can't cross file systems, for example from the home folder to a configuration folder
    // on another mount. Only when it fails is mv started, which copies and deletes in that case.
    if (::rename(OldPath.c_str(), NewPath.c_str()) != 0 && !SRunMove(OldPath, NewPath))
    {
      return false;
    }
    // The link comes last because symlink fails while its name is still taken. It keeps programs
    // that use the old path working.
    return ::symlink(NewPath.c_str(), OldPath.c_str()) == 0;
  }

  // -- the per-process temporary folder ----------------------------------------------

  // A folder that only we can write into: a real folder, not a link, ours,
  // closed to everybody else.
  bool SIsPrivateFolder(const std::string& Path)
  {
    // lstat rather than stat, so a link is judged as a link and fails the folder test. Any
    // permission bit for group or others fails too: 0700 passes, 0750 does not.
    struct stat Status;
    return ::lstat(Path.c_str(), &Status) == 0 && S_ISDIR(Status.st_mode) &&
      Status.st_uid == ::geteuid() && (Status.st_mode & (S_IRWXG | S_IRWXO)) == 0;
  }

  // Kept in the storage context's system globals; before the core started
  // (no globals yet) in a process-wide text.
  TString& SStoredTempDir()
  {
    // Returns a reference so that gTempDir can both read and replace the stored path. Which text
    // is used can change once the globals exist; a path stored earlier is then not seen.
    if (TSystemGlobals* pSystemGlobals = TSystemGlobals::SSystemGlobals())
    {
      return pSystemGlobals->mTempDir;
    }

    static TString sTempDirWithoutSystemGlobals;
    return sTempDirWithoutSystemGlobals;
  }
}
// -------------------------------------------------------------------------------------------------

TDirectory gUserHomeDir()
{
  TString Home;
  if (SGetEnvironment("HOME", Home) && !Home.StartsWithChar(u'~'))
  {
    return TDirectory(Home);
  }

  {
    struct passwd Entry;
    struct passwd* pEntry = nullptr;
    std::vector<char> Buffer(16384);

    // getpwuid_r also returns 0 when the user has no entry and reports that through a null pEntry,
    // hence the separate test. The strings of the entry lie in Buffer and are valid only inside
    // this block.
    if (::getpwuid_r(::getuid(), &Entry, Buffer.data(), Buffer.size(), &pEntry) == 0 &&
        pEntry != nullptr && pEntry->pw_dir != nullptr && pEntry->pw_dir[0] != 0 &&
        pEntry->pw_dir[0] != '~')
    {
      return TDirectory(TString(pEntry->pw_dir, TString::kFileSystemEncoding));
    }
  }

  {
    char LoginName[LOGIN_NAME_MAX + 1] = {};
    if (::getlogin_r(LoginName, sizeof(LoginName)) == 0 && LoginName[0] != 0)
    {
      TDirectory Dir("/home");
      Dir.Descend(TString(LoginName, TString::kFileSystemEncoding));
      return Dir;
    }
  }

  if (::realpath("~", FullHomePath) != nullptr)
  {
    return TDirectory(TString(FullHomePath, TString::kFileSystemEncoding));
  }

  return gApplicationDir();
}

TDirectory gUserConfigsDir()
{
  // A reference to the stored path: assigning to it further down is what makes later calls return
  // here.
  TString& rUserConfigsDir = SUserConfigsDirPath();
  if (rUserConfigsDir.IsNotEmpty())
  {
    return TDirectory(rUserConfigsDir);
  }

  TString BasePath;
  TDirectory Base;
  if (SGetEnvironment("XDG_CONFIG_HOME", BasePath))
  {
    Base = TDirectory(BasePath);
  }
  else
  {
    Base = gUserHomeDir();
    Base.Descend(".config");
  }
  if (!Base.Exists())
  {
    Base.Create(true);
  }

  TDirectory Product(Base);
  Product.Descend(TProductDescription::ProductName());

  TString MigrationText;
  if (!sCopiedOldPrefsProductDir)
  {
    sCopiedOldPrefsProductDir = true;

    TDirectory Legacy = gUserHomeDir();
    Legacy.Descend("." + gLowerProductName());

    // The move happens only when there is an old folder and no new one, so existing settings are
    // never replaced. A link in the old place is what an earlier migration leaves behind and must
    // not be moved again. This has to run before the product folder is created below, or the
    // condition could never hold.
    if (Legacy.Exists() && !Product.Exists() && !SIsLink(Legacy))
    {
      MigrationText = SMoveAndLink(Legacy, Product)
        ? "Successfully migrated configs from old directory path '" + Legacy.Path() + "'"
        : "FAILED to migrate configs from old directory path '" + Legacy.Path() +
          "' (unknown reason)";
    }
  }

  if (!Product.Exists())
  {
    Product.Create(true);
  }

  TDirectory Version(Product);
  Version.Descend("V" + gVersionFolderNumbers());
  if (!Version.Exists())
  {
    Version.Create(true);
  }

  // Stored before anything is logged: the log asks for this folder.
  rUserConfigsDir = Version.Path();

  // Held back until now because logging needs the stored path.
  if (MigrationText.IsNotEmpty())
  {
    SLog(MigrationText);
  }

  // Runs after the path is stored and the version folder was created, so preference code that asks
  // for this folder gets the finished path at once.
  if (!sCopiedOldPrefs)
  {
    sCopiedOldPrefs = true;
    gCopyOldPreferences();
  }

  return Version;
}

TDirectory gUserLogDir()
{
  return gUserConfigsDir();
}

TDirectory gUserDataDir()
{
  TString DataPath;
  TDirectory DataDir;

  if (SGetEnvironment("XDG_DATA_HOME", DataPath))
  {
    DataDir = TDirectory(DataPath);
  }
  else
  {
    DataDir = gUserHomeDir();
    DataDir.Descend(".local");
    // Created level by level, .local first and then share.
    if (!DataDir.Exists())
    {
      DataDir.Create(true);
    }

    DataDir.Descend("share");
    if (!DataDir.Exists())
    {
      DataDir.Create(true);
    }
  }

  if (!sMigratedOldUserDataDir)
  {
    sMigratedOldUserDataDir = true;

    TDirectory Old = gUserHomeDir();
    // The old data sat directly in the home folder, as ~/ProductName, and moves to a folder of the
    // same name inside the data folder. The function itself returns the data folder, not the
    // product's folder in it.
    Old.Descend(TProductDescription::ProductName());

    TDirectory New(DataDir);
    New.Descend(TProductDescription::ProductName());

    if (Old.Exists() && !New.Exists() && !SIsLink(Old))
    {
      const bool Migrated = SMoveAndLink(Old, New);

      if (TLog* pLog = TLog::SLog())
      {
        // The converted text is kept in a variable so that the pointer from c_str stays valid for
        // either log call.
        const std::string OldPath = Old.Path().StdCString(TString::kPlatformEncoding);
        if (Migrated)
        {
          pLog->AddLine("System", "Successfully migrated user data from old directory path '%s'",
            OldPath.c_str());
        }
        else
        {
          pLog->AddLine("System",
            "FAILED to migrate user data from old directory path '%s' (unknown reason)",
            OldPath.c_str());
        }
      }
    }
  }

  return DataDir;
}

TDirectory gTempDir()
{
  TString& rStoredTempDir = SStoredTempDir();

  // The stored path is checked again on each call, since the folder may have been deleted or
  // replaced while the process runs.
  if (rStoredTempDir.IsNotEmpty() &&
      SIsPrivateFolder(SNativeEntryPath(TDirectory(rStoredTempDir))))
  {
    return TDirectory(rStoredTempDir);
  }

  TString BasePath;
  if (!SGetEnvironment("TMPDIR", BasePath))
  {
    BasePath = "/tmp";
  }

  TDirectory Base(BasePath);
  if (!Base.Exists())
  {
    Base.Create(true);
  }

  // The folder is private (0700). A name that someone else took first, or a
  // link planted under it, is not trusted: we then take a fresh random name.
  // Never the shared base folder itself.
  TDirectory Dir(Base);
  Dir.Descend(gTempDirName());

  const std::string NativeDir = SNativeEntryPath(Dir);
  // mkdir fails when anything already has this name, a link included, so success means the folder
  // is new and ours. The mode is given at creation, which leaves no moment with wider access.
  const bool Made = ::mkdir(NativeDir.c_str(), 0700) == 0;

  // A failed mkdir is fine when the name already belongs to a private folder of this user, which
  // is then reused.
  if (!Made && !SIsPrivateFolder(NativeDir))
  {
    // mkdtemp replaces the six trailing X with a unique name.
    std::string Template = NativeDir + "-" + std::string(6, 'X');
    // mkdtemp writes the chosen name into the buffer it is given, hence data() instead of c_str(),
    // and creates the folder with mode 0700.
    if (::mkdtemp(Template.data()) == nullptr)
    {
      // No private folder: an empty path, which creates nothing anywhere.
      return TDirectory();
    }
    Dir = TDirectory(TString(Template.c_str(), TString::kFileSystemEncoding));
  }

  // Stored only on success, so after a failure the next call starts over.
  rStoredTempDir = Dir.Path();
  TSystem::AddDirectoryChangedExclusion(Dir);

  return Dir;
}

void gCleanUpTempDir()
{
}

// -------------------------------------------------------------------------------------------------

TDirectory gApplicationDir()
{
  return gExtractPath(TSystem::ApplicationPathAndFileName(true));
}

TDirectory gApplicationResourceDir()
{
  TString& rApplicationResourceDir = SApplicationResourceDirPath();
  if (rApplicationResourceDir.IsNotEmpty())
  {
    return TDirectory(rApplicationResourceDir);
  }

  TDirectory ResourceDir;

  // The system installations use a folder with name and version, such as /usr/share/<name>-2.1.3,
  // which lets several versions live side by side.
  switch (SInstallationPath())
  {
  case kUser:
    ResourceDir = TDirectory("/usr/share/" + gLowerProductName() + "-" + gVersionFolderNumbers());
    break;

  case kUserLocal:
    ResourceDir = TDirectory("/usr/local/share/" + gLowerProductName() + "-" + gVersionFolderNumbers());
    break;

  case kDevEnvironment:
    ResourceDir = gDeveloperProjectsDir();
    ResourceDir.Descend(TProductDescription::ProductProjectsLocation());
    ResourceDir.Descend("Resources");
    break;

  default:
  {
    const TDirectory ApplicationDir = gApplicationDir();

    TDirectory NamedResources(ApplicationDir);
    NamedResources.Descend(
      gCutExtensionAndPath(TSystem::ApplicationPathAndFileName(true)) + ".res");

    TDirectory Resources(ApplicationDir);
    Resources.Descend("Resources");

    // The folder named after the library goes first, so plug-ins that share a folder can each have
    // their own resources. Then comes a plain Resources folder, and the plug-in's own folder when
    // neither exists.
    if (NamedResources.Exists())
    {
      ResourceDir = NamedResources;
    }
    else if (Resources.Exists())
    {
      ResourceDir = Resources;
    }
    else
    {
      ResourceDir = ApplicationDir;
    }

    if (TLog* pLog = TLog::SLog())
    {
      pLog->AddLine("System", "Using '%s' as local resource directory...",
        ResourceDir.Path().StdCString(TString::kPlatformEncoding).c_str());
    }
    break;
  }
  }

  // Stored for later calls, which skip the search and its log line.
  rApplicationResourceDir = ResourceDir.Path();
  return ResourceDir;
}

void gSetApplicationResourceDir(const TDirectory& Directory)
{
  // Replaces a folder that was already found as well. Storing an empty path makes the next lookup
  // search again.
  SApplicationResourceDirPath() = Directory.Path();
}
