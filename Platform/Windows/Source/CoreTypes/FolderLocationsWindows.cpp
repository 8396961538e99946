// The per-user and per-process folders on Windows.

#include "Framework/CoreTypes/Source/FolderLocations.h"

#include "Framework/CoreTypes/Source/Log.h"
#include "Framework/CoreTypes/Source/ProductDescription.h"
#include "Framework/CoreTypes/Source/System.h"
#include "Framework/CoreTypes/Source/SystemGlobals.h"
#include "Platform/Windows/Source/CoreTypes/FileWindows.h"
#include "Platform/Windows/Source/CoreTypes/FolderLocationsWindows.h"

#include <set>

#include <windows.h>
#include <shlobj.h>
#include <tlhelp32.h>

// -------------------------------------------------------------------------------------------------

namespace
{
  // Filled on first use and kept for the process.
  TString& SApplicationDirPath() { static TString sPath; return sPath; }
  TString& SApplicationResourceDirPath() { static TString sPath; return sPath; }
  TString& SUserConfigsDirPath() { static TString sPath; return sPath; }
  TString& SUserDataDirPath() { static TString sPath; return sPath; }
  TString& SUserHomeDirPath() { static TString sPath; return sPath; }

  bool sCopiedOldPrefs = false;

  // The path lives in the system globals when they exist, otherwise in a local static. The answer
  // can change once the globals appear, so callers fetch the reference anew and do not keep it.
  TString& SStoredTempDir()
  {
    if (TSystemGlobals* pSystemGlobals = TSystemGlobals::SSystemGlobals())
    {
      return pSystemGlobals->mTempDir;
    }
    static TString sTempDirWithoutSystemGlobals;
    return sTempDirWithoutSystemGlobals;
  }

  // Directory is only written on success. A success code with an empty path counts as failure too.
  bool SShellFolder(int Folder, TDirectory& Directory)
  {
    wchar_t Path[MAX_PATH + 1] = {};
    if (FAILED(::SHGetFolderPathW(nullptr, Folder, nullptr, SHGFP_TYPE_CURRENT, Path)) ||
        Path[0] == 0)
    {
      return false;
    }
    Directory = TDirectory(gStringFromWide(Path));
    return true;
  }

  // The ids of the processes that run now; false when they cannot be told.
  bool SRunningProcessIds(std::set<DWORD>& Ids)
  {
    const HANDLE Snapshot = ::CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    if (Snapshot == INVALID_HANDLE_VALUE)
    {
      return false;
    }

    PROCESSENTRY32W Entry;
    // Process32FirstW fails unless the size is filled in first.
    Entry.dwSize = sizeof(Entry);
    bool Found = ::Process32FirstW(Snapshot, &Entry) != FALSE;
    while (Found)
    {
      Ids.insert(Entry.th32ProcessID);
      Found = ::Process32NextW(Snapshot, &Entry) != FALSE;
    }
    ::CloseHandle(Snapshot);
    // An empty list counts as failure: gCleanUpTempDirsIn would otherwise take every process for
    // ended and delete folders still in use.
    return !Ids.empty();
  }

  // The decimal digits after the last "-", nothing else.
  bool SParseProcessId(const TString& Name, DWORD& Id)
  {
    // Only the last dash matters, as the parts before it may hold dashes themselves:
    // "Product-My-Host-1234" gives 1234.
    const int Dash = Name.Find(u'-', Name.Size() - 1, true);
    if (Dash == -1 || Dash + 1 >= Name.Size())
    {
      return false;
    }

    unsigned long long Value = 0;
    for (int i = Dash + 1; i < Name.Size(); ++i)
    {
      const char16_t Char = Name[i];
      if (Char < u'0' || Char > u'9')
      {
        return false;
      }
      Value = Value * 10 + (unsigned)(Char - u'0');
      // Tested after each digit, so Value never grows far enough to overflow its 64 bits.
      // "4294967296" is refused; cut to a DWORD it would pass as id 0.
      if (Value > 0xFFFFFFFFull)
      {
        return false;
      }
    }
    Id = (DWORD)Value;
    return true;
  }
}

// -------------------------------------------------------------------------------------------------

TDirectory gApplicationDir()
{
  TString& rPath = SApplicationDirPath();
  if (rPath.IsEmpty())
  {
    TDirectory Dir = gExtractPath(TSystem::ApplicationPathAndFileName(true));
    // The working directory stands in when the module's folder does not exist. It is stored like
    // the normal answer, so a later change of working directory has no effect.
    if (!Dir.Exists())
    {
      wchar_t WorkingDir[1024] = {};
      ::GetCurrentDirectoryW(1024, WorkingDir);
      Dir = TDirectory(gStringFromWide(WorkingDir));
    }
    rPath = Dir.Path();
  }
  return TDirectory(rPath);
}

TDirectory gApplicationResourceDir()
{
  TString& rPath = SApplicationResourceDirPath();
  // A folder given to gSetApplicationResourceDir is found here as well and so wins over the search
  // below.
  if (rPath.IsNotEmpty())
  {
    return TDirectory(rPath);
  }

  TDirectory ResourceDir;
  if (gRunningInDeveloperEnvironment())
  {
    ResourceDir = gDeveloperProjectsDir();
    ResourceDir.Descend(TProductDescription::ProductProjectsLocation());
    ResourceDir.Descend("Resources");
  }
  else
  {
    const TDirectory ApplicationDir = gApplicationDir();

    TDirectory NamedResources(ApplicationDir);
    // For an application "Tool" the folder "Tool.res" beside it comes first, then "Resources",
    // then the application folder itself, which is taken without further test.
    NamedResources.Descend(
      gCutExtensionAndPath(TSystem::ApplicationPathAndFileName(true)) + ".res");

    TDirectory Resources(ApplicationDir);
    Resources.Descend("Resources");

    ResourceDir = NamedResources.Exists() ? NamedResources :
      Resources.Exists() ? Resources : ApplicationDir;
  }

  rPath = ResourceDir.Path();
  if (TLog* pLog = TLog::SLog())
  {
    pLog->AddLine("System", "Using '%s' as resource base directory...",
      ResourceDir.Path().StdCString(TString::kPlatformEncoding).c_str());
  }
  return ResourceDir;
}

// Affects later gApplicationResourceDir calls only. An empty directory clears the stored path, and
// the next call searches again.
void gSetApplicationResourceDir(const TDirectory& Directory)
{
  SApplicationResourceDirPath() = Directory.Path();
}

TDirectory gUserHomeDir()
{
  TString& rPath = SUserHomeDirPath();
  if (rPath.IsEmpty())
  {
    TDirectory Desktop;
    if (!SShellFolder(CSIDL_DESKTOPDIRECTORY, Desktop))
    {
      // Nothing is stored on failure, so the next call asks the system again.
      return TDirectory();
    }
    // The home folder is taken as the parent of the desktop: "C:\Users\Me\Desktop" gives
    // "C:\Users\Me". A desktop that was moved elsewhere takes this answer with it.
    rPath = Desktop.Ascend().Path();
  }
  return TDirectory(rPath);
}

// Answers "<application data>\<product>\V<version>" and creates the missing levels on the way. The
// first call also triggers gCopyOldPreferences, before any path is stored.
TDirectory gUserConfigsDir()
{
  if (!sCopiedOldPrefs)
  {
    // It asks for this folder itself: the flag is set first.
    sCopiedOldPrefs = true;
    gCopyOldPreferences();
  }

  TString& rPath = SUserConfigsDirPath();
  if (rPath.IsNotEmpty())
  {
    return TDirectory(rPath);
  }

  TDirectory AppData;
  if (SShellFolder(CSIDL_APPDATA | CSIDL_FLAG_CREATE, AppData))
  {
    TDirectory Product(AppData);
    Product.Descend(TProductDescription::ProductName());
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

    // The results of Create are not looked at; this test decides whether the folder can be used.
    if (Version.Exists())
    {
      rPath = Version.Path();
      return Version;
    }
  }

  // Reached when the system names no folder or the version folder could not be made. The
  // application folder is then kept for the rest of the process, without another try.
  rPath = gApplicationDir().Path();
  return TDirectory(rPath);
}

TDirectory gUserLogDir()
{
  return gUserConfigsDir();
}

TDirectory gUserDataDir()
{
  TString& rPath = SUserDataDirPath();
  if (rPath.IsEmpty())
  {
    TDirectory Documents;
    if (!SShellFolder(CSIDL_PERSONAL, Documents))
    {
      // As with the home folder, a failure is not stored and the next call tries again.
      return TDirectory();
    }
    rPath = Documents.Path();
  }
  return TDirectory(rPath);
}

TDirectory gTempDir()
{
  TString& rStoredTempDir = SStoredTempDir();
  // The folder is tested on each call, because it may be deleted while the program runs; it is
  // then made anew below.
  if (rStoredTempDir.IsNotEmpty() && TDirectory(rStoredTempDir).Exists())
  {
    return TDirectory(rStoredTempDir);
  }

  wchar_t Base[MAX_PATH + 1] = {};
  const DWORD Length = ::GetTempPathW(MAX_PATH + 1, Base);
  // When the buffer is too small, GetTempPathW answers the size it needs instead of a length, so a
  // value above MAX_PATH means that Base holds no path.
  if (Length > 0 && Length <= MAX_PATH)
  {
    TDirectory Dir(gStringFromWide(Base));
    Dir.Descend(gTempDirName());
    if (!Dir.Exists())
    {
      Dir.Create(true);
    }
    if (Dir.Exists())
    {
      rStoredTempDir = Dir.Path();
      // Done only when a folder is newly stored; calls answered from the stored path return
      // earlier and do not register it again.
      TSystem::AddDirectoryChangedExclusion(Dir);
      return Dir;
    }
  }

  // Last resort, "Temp" beside the application. It is stored even if Create fails, but the test at
  // the top then rejects it on the next call.
  TDirectory Dir = gApplicationDir();
  Dir.Descend("Temp");
  Dir.Create(true);
  rStoredTempDir = Dir.Path();
  TSystem::AddDirectoryChangedExclusion(Dir);
  return Dir;
}

void gCleanUpTempDirsIn(const TDirectory& Base)
{
  std::set<DWORD> Running;
  // Without the list nobody can tell which folders are in use, so nothing is deleted.
  if (!SRunningProcessIds(Running))
  {
    return;
  }

  const TList<TString> Names =
    Base.FindSubDirNames(TProductDescription::ProductName() + "-*", nullptr, true, true);
  for (int i = 0; i < Names.Size(); ++i)
  {
    DWORD Id = 0;
    // A folder whose id has since been given to another process is kept until a later run finds
    // that id free. This process is in the list too, which protects a folder carrying its own id.
    if (SParseProcessId(Names[i], Id) && Running.count(Id) == 0)
    {
      TDirectory Stale(Base);
      Stale.Descend(Names[i]);
      Stale.Unlink();
    }
  }
}

void gCleanUpTempDir()
{
  // gTempDir creates this process's folder if needed; its parent is where the folders of other
  // runs lie.
  TDirectory Base = gTempDir();
  Base.Ascend();
  gCleanUpTempDirsIn(Base);
}
