#pragma once

#include "Framework/CoreTypes/Source/Date.h"
#include "Framework/CoreTypes/Source/List.h"
#include "Framework/CoreTypes/Source/Pointer.h"
#include "Framework/CoreTypes/Source/ReferenceCountable.h"
#include "Framework/CoreTypes/Source/String.h"

#include <cstdint>
#include <ctime>
#include <map>

class TFileProperties;

// A folder path in one normal form: "/" separators, exactly one trailing
// separator, no empty or "." components, and either all ".." components
// resolved or none. The empty path stays empty.
class TDirectory
{
public:
  static TUnicodeChar SPathSeparatorChar();
  static TString SPathSeparator();
  // Accepted in input and replaced by the separator.
  static TUnicodeChar SWrongPathSeparatorChar();

  // The file system's own comparison of two normal paths: with case on
  // Linux, without on Windows.
  static bool SPathsEqual(const TString& First, const TString& Second);
  static bool SPathStartsWith(const TString& Path, const TString& Start);
  // Leading separators that belong to the root and are never collapsed
  // (a network share's or an extended-length path's "\\" on Windows).
  static int SRootSeparatorCount(const TString& Path);

  // Detects symbolic links that lead back into a tree that is being listed.
  class TSymLinkRecursionTest
  {
  public:
    TSymLinkRecursionTest();
    ~TSymLinkRecursionTest();

    TSymLinkRecursionTest(const TSymLinkRecursionTest&) = delete;
    TSymLinkRecursionTest& operator=(const TSymLinkRecursionTest&) = delete;

    // True when following a link found in LinkSrcDirectory to
    // LinkTargetDirectory would loop.
    bool IsRecursedLink(const TDirectory& LinkSrcDirectory,
      const TDirectory& LinkTargetDirectory);

  private:
    // target path -> the folders in which links to it were met
    typedef std::map<TString, TList<TString>> TVisitedDirectoriesMap;
    TVisitedDirectoriesMap* mpVisitedDirectories;
  };

  TDirectory();
  TDirectory(const TString& String);

  void SetPath(const TString& Path);
  TString Path() const;

  bool IsEmpty() const;
  bool IsAbsolute() const;
  bool IsRelative() const;

  // Separators minus one: root 0, "/home/" 1, the empty path -1.
  int ParentDirCount() const;

  TDirectory& Ascend();
  // The argument is always taken below the folder; ".." climbs.
  TDirectory& Descend(const TString& NewSubDir);

  bool IsParentDirOf(const TDirectory& Other) const;
  bool IsSubDirOf(const TDirectory& Other) const;

  TList<TString> SplitPathComponents(const TDirectory& RootDir = TDirectory()) const;

  // -- file system (these ask the file system) -------------------------------

  // A folder or a symbolic link whose final target is a folder.
  bool Exists() const;
  bool ExistsIgnoreCase() const;

  bool Create(bool CreateParentDirs);
  // Deletes the folder with everything in it. Links are removed, never
  // followed.
  bool Unlink();

  bool HasSubDirs() const;
  bool MayHaveSubDirs() const;

  // 0 when it cannot be read.
  time_t ModificationStatTime(bool CheckMostRecentSubFolders) const;
  // The folder's own modification time in nanoseconds, so that changes
  // within one second differ; 0 when it cannot be read.
  int64_t ModificationStatTimeNs() const;

  // System files do not exist on Linux: the flags for them have no effect.
  TList<TString> FindFileNames(const TList<TString>& Extensions,
    bool IncludeHiddenFiles, bool IncludeSystemFiles = false) const;
  TList<TPtr<TFileProperties>> FindFiles(const TList<TString>& Extensions,
    bool IncludeHiddenFiles, bool IncludeSystemFiles = false) const;

  TList<TString> FindSubDirNames(const TString& Searchmask,
    TSymLinkRecursionTest* pSymlinkChecker, bool IncludeHiddenDirs,
    bool IncludeSystemDirs = false) const;
  TList<TPtr<TFileProperties>> FindSubDirs(const TString& Searchmask,
    TSymLinkRecursionTest* pSymlinkChecker, bool IncludeHiddenDirs,
    bool IncludeSystemDirs = false) const;

private:
  TString mDir;
};

bool operator==(const TDirectory& First, const TDirectory& Second);
bool operator!=(const TDirectory& First, const TDirectory& Second);

// Text form of a serialised folder value: the path. The format is ignored;
// StringToValue always succeeds.
TString ToString(const TDirectory& Directory, const TString& Format = TString());
bool StringToValue(TDirectory& Directory, const TString& String,
  const TString& Format = TString());

// A folder entry as the file browser shows it.
class TFileProperties : public TReferenceCountable
{
public:
  enum TAttributes
  {
    kReadOnly = 1 << 0,
    kSystem = 1 << 1,
    kHidden = 1 << 2
  };
  typedef uint32_t TAttributeFlags;

  TFileProperties();
  ~TFileProperties() override;

  TString mName;
  TDate mWriteDate;
  TDayTime mWriteTime;
  int64_t mSizeInBytes;
  TAttributeFlags mAttributes;
};

// -- name tests and repairs ---------------------------------------------------

bool gIsPathSeperatorChar(const TUnicodeChar& Char);
bool gIsInvalidFileNameChar(const TUnicodeChar& Char, bool AllowPathSeparators);
// Invalid characters become '_'; the length never changes.
TString gCreateValidFileName(const TString& FileName, bool AllowPathSeparators);

// -- splitting file paths ("/" and "\" are both separators) -------------------

TString gCutPath(const TString& FileNameAndPath);
TDirectory gExtractPath(const TString& FileNameandPath);
TString gExtractFileExtension(const TString& Filename);
TString gCutExtension(const TString& FileName);
TString gCutExtensionAndPath(const TString& Filename);

// A readable file that is not a folder.
bool gFileExists(const TString& FileNameAndPath);

// Case-insensitive; "*" and "*.*" match everything, any other "*" stands
// for exactly one character. Patterns are compared from the end.
bool gFileMatchesExtension(const TString& FileName, const TList<TString>& ExtensionList);

// "file://localhost/...", "file://..." or "file:..." with %XX escapes to a path.
TString gConvertUriToFileName(const TString& String);

// -- temporary names ---------------------------------------------------------

// ProductName-Context-ProcessId
TString gTempDirName();
// A path of a new, empty file in Directory, created exclusively (mode 0600)
// so that no one else can take or plant the name.
TString gGenerateTempFileName(const TDirectory& Directory, const TString& Extension);
// A new folder in Directory, created at once (mode 0700).
TDirectory gGenerateTempFilePath(const TDirectory& Directory);

// Creates a new file (owner-only, closed again at once) or folder (mode
// 0700) that must not exist yet, following no link at the name. False with
// errno set (EEXIST when the name is taken) when it could not be made.
bool gCreatePrivateFile(const TString& Path);
bool gCreatePrivateFolder(const TString& Path);

// Copies the preferences of the newest older version into the current
// configuration folder, unless that already holds preferences.
void gCopyOldPreferences();

// -- file operations (true on success; the watchers are then notified) -------

bool gCopyFile(const TString& From, const TString& To, bool PreserveSymlinks);
bool gRenameDirOrFile(const TString& OldName, const TString& NewName);
bool gMoveFileToTrash(const TString& FileName);

// -- root folders ------------------------------------------------------------

// home, "/mnt/", "/media/"
TList<TDirectory> gPreferedRootDirs();
TList<TDirectory> gAvailableDrives();
