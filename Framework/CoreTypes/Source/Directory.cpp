#include "Framework/CoreTypes/Source/Directory.h"

#include "Framework/CoreTypes/Source/Array.h"
#include "Framework/CoreTypes/Source/File.h"
#include "Framework/CoreTypes/Source/FolderLocations.h"
#include "Framework/CoreTypes/Source/GlobalStorage.h"
#include "Framework/CoreTypes/Source/ProductDescription.h"
#include "Framework/CoreTypes/Source/System.h"
#include "Framework/CoreTypes/Source/ValueToString.h"

#include <cerrno>
#include <cctype>
#include <cstdint>

// -------------------------------------------------------------------------------------------------

namespace
{
  TString SDecimal(long long Value)
  {
    return TString(std::to_string(Value).c_str());
  }

  // "V2.1.3"
  TString SCurrentVersionName()
  {
    return TString("V") + SDecimal(TProductDescription::MajorVersion()) + "." +
      SDecimal(TProductDescription::MinorVersion()) + "." +
      SDecimal(TProductDescription::RevisionVersion());
  }

  // A low/high pair of counters, one step per generated name.
  struct TTempNameCounter
  {
    uint32_t mLow = 0;
    uint32_t mHigh = 0;

    TString NextSuffix()
    {
      const TString Suffix = SDecimal(mHigh) + "-" + SDecimal(mLow);
      if (++mLow == 0)
      {
        ++mHigh;
      }
      return Suffix;
    }
  };

  TTempNameCounter sTempFileNameCounter;
  TTempNameCounter sTempFilePathCounter;

  bool SIsHexDigit(TUnicodeChar Char)
  {
    return Char < 128 && ::isxdigit((int)Char);
  }

  int SHexValue(TUnicodeChar Char)
  {
    if (Char >= '0' && Char <= '9') return Char - '0';
    if (Char >= 'a' && Char <= 'f') return Char - 'a' + 10;
    return Char - 'A' + 10;
  }

  // The index of the dot that starts the extension, -1 when there is none.
  // Index 0 is never looked at, so ".profile" has no extension.
  int SExtensionDotIndex(const TString& FileName)
  {
    for (int i = FileName.Size(); i >= 1; --i)
    {
      const TUnicodeChar Char = FileName[i];
      if (Char == '.')
      {
        return i;
      }
      if (gIsPathSeperatorChar(Char))
      {
        return -1;
      }
    }
    return -1;
  }

  struct TVersion
  {
    int mMajor = 0;
    int mMinor = 0;
    int mRevision = 0;

    bool operator<(const TVersion& Other) const
    {
      if (mMajor != Other.mMajor) return mMajor < Other.mMajor;
      if (mMinor != Other.mMinor) return mMinor < Other.mMinor;
      return mRevision < Other.mRevision;
    }
  };

  TVersion SVersionFromFolderName(const TString& Name)
  {
    TString Numbers(Name);
    Numbers.RemoveFirst("V");

    const TList<TString> Parts = Numbers.SplitAt(u'.');

    TVersion Version;
    if (Parts.Size() > 0) Version.mMajor = StringToInt(Parts[0]);
    if (Parts.Size() > 1) Version.mMinor = StringToInt(Parts[1]);
    if (Parts.Size() > 2) Version.mRevision = StringToInt(Parts[2]);
    return Version;
  }
}

// -------------------------------------------------------------------------------------------------

// -------------------------------------------------------------------------------------------------

TDirectory::TSymLinkRecursionTest::TSymLinkRecursionTest()
  : mpVisitedDirectories(new TVisitedDirectoriesMap())
{
}

TDirectory::TSymLinkRecursionTest::~TSymLinkRecursionTest()
{
  delete mpVisitedDirectories;
}

bool TDirectory::TSymLinkRecursionTest::IsRecursedLink(
  const TDirectory& LinkSrcDirectory, const TDirectory& LinkTargetDirectory)
{
  // pointing back up the tree
  if (LinkSrcDirectory.IsSubDirOf(LinkTargetDirectory))
  {
    return true;
  }

  TVisitedDirectoriesMap::iterator Iter =
    mpVisitedDirectories->find(LinkTargetDirectory.Path());

  if (Iter == mpVisitedDirectories->end())
  {
    TList<TString> Sources;
    Sources.Append(LinkSrcDirectory.Path());
    mpVisitedDirectories->insert(std::make_pair(LinkTargetDirectory.Path(), Sources));
    return false;
  }

  // the same target, reached again from inside a tree entered through it
  TList<TString>& Sources = Iter->second;
  for (int i = 0; i < Sources.Size(); ++i)
  {
    if (LinkSrcDirectory.IsSubDirOf(TDirectory(Sources[i])))
    {
      return true;
    }
  }

  Sources.Append(LinkSrcDirectory.Path());
  return false;
}

// -------------------------------------------------------------------------------------------------

TDirectory::TDirectory()
{
}

TDirectory::TDirectory(const TString& String)
{
  SetPath(String);
}

void TDirectory::SetPath(const TString& Path)
{
  TString Dir(Path);
  Dir.ReplaceChar(SWrongPathSeparatorChar(), SPathSeparatorChar());

  // appended first, so that a final ".." is resolved too
  if (Dir.IsNotEmpty() && !Dir.EndsWithChar(SPathSeparatorChar()))
  {
    Dir.AppendChar(SPathSeparatorChar());
  }

  TFile::SNormalize(Dir);
  mDir = Dir;
}

TString TDirectory::Path() const
{
  return mDir;
}

bool TDirectory::IsEmpty() const
{
  return mDir.IsEmpty();
}

bool TDirectory::IsRelative() const
{
  return !IsAbsolute();
}

int TDirectory::ParentDirCount() const
{
  return mDir.CountChar(SPathSeparatorChar()) - 1;
}

TDirectory& TDirectory::Ascend()
{
  if (ParentDirCount() <= 0)
  {
    return *this;
  }

  int n = mDir.Size() - 2;
  while (n > 0 && mDir[n] != SPathSeparatorChar())
  {
    --n;
  }

  mDir = mDir.SubString(0, n + 1);
  return *this;
}

TDirectory& TDirectory::Descend(const TString& NewSubDir)
{
  if (NewSubDir.IsNotEmpty())
  {
    SetPath(mDir + NewSubDir);
  }
  return *this;
}

bool TDirectory::IsParentDirOf(const TDirectory& Other) const
{
  if (IsEmpty() || Other.IsEmpty())
  {
    return false;
  }
  return SPathStartsWith(Other.mDir, mDir) && !SPathsEqual(Other.mDir, mDir);
}

bool TDirectory::IsSubDirOf(const TDirectory& Other) const
{
  if (IsEmpty() || Other.IsEmpty())
  {
    return false;
  }
  return SPathStartsWith(mDir, Other.mDir) && !SPathsEqual(Other.mDir, mDir);
}

TList<TString> TDirectory::SplitPathComponents(const TDirectory& RootDir) const
{
  TList<TString> Components;

  if (RootDir.IsEmpty())
  {
    if (IsEmpty())
    {
      return Components;
    }

    TString Rest = mDir.SubString(0, mDir.Size() - 1);
    if (Rest.StartsWithChar(SPathSeparatorChar()))
    {
      Rest = Rest.SubString(1);
    }
    return Rest.SplitAt(SPathSeparatorChar());
  }

  TString Root = RootDir.Path();
  Root.RemoveLast(SPathSeparator());
  Components.Append(Root);

  TString Rest = mDir;
  Rest.RemoveFirst(RootDir.Path());
  Rest.RemoveLast(SPathSeparator());

  Components.Append(Rest.SplitAt(SPathSeparatorChar()));
  return Components;
}

bool operator==(const TDirectory& First, const TDirectory& Second)
{
  return TDirectory::SPathsEqual(First.Path(), Second.Path());
}

bool operator!=(const TDirectory& First, const TDirectory& Second)
{
  return !(First == Second);
}

TString ToString(const TDirectory& Directory, const TString& /*Format*/)
{
  return Directory.Path();
}

bool StringToValue(TDirectory& Directory, const TString& String, const TString& /*Format*/)
{
  Directory.SetPath(String);
  return true;
}

// -------------------------------------------------------------------------------------------------

bool gIsPathSeperatorChar(const TUnicodeChar& Char)
{
  return Char == TDirectory::SPathSeparatorChar() || Char == TDirectory::SWrongPathSeparatorChar();
}

bool gIsInvalidFileNameChar(const TUnicodeChar& Char, bool AllowPathSeparators)
{
  if (Char >= 0x01 && Char <= 0x1F)
  {
    return true;
  }

  switch (Char)
  {
  case u'"':
  case u'*':
  case u':':
  case u'<':
  case u'>':
  case u'?':
  case u'|':
    return true;

  default:
    return !AllowPathSeparators && gIsPathSeperatorChar(Char);
  }
}

TString gCreateValidFileName(const TString& FileName, bool AllowPathSeparators)
{
  TString Result(FileName);

  const int Size = Result.Size();
  for (int i = 0; i < Size; ++i)
  {
    if (gIsInvalidFileNameChar(Result[i], AllowPathSeparators))
    {
      Result.SetChar(i, u'_');
    }
  }
  return Result;
}

// -------------------------------------------------------------------------------------------------

TString gCutPath(const TString& FileNameAndPath)
{
  for (int i = FileNameAndPath.Size() - 1; i >= 0; --i)
  {
    if (gIsPathSeperatorChar(FileNameAndPath[i]))
    {
      return FileNameAndPath.SubString(i + 1);
    }
  }
  return FileNameAndPath;
}

TDirectory gExtractPath(const TString& FileNameandPath)
{
  for (int i = FileNameandPath.Size() - 1; i >= 0; --i)
  {
    if (gIsPathSeperatorChar(FileNameandPath[i]))
    {
      return TDirectory(FileNameandPath.SubString(0, i + 1));
    }
  }
  return TDirectory();
}

TString gExtractFileExtension(const TString& Filename)
{
  const int DotIndex = SExtensionDotIndex(Filename);
  if (DotIndex == -1)
  {
    return TString();
  }
  return Filename.SubString(DotIndex + 1);
}

TString gCutExtension(const TString& FileName)
{
  const int DotIndex = SExtensionDotIndex(FileName);
  if (DotIndex == -1)
  {
    return FileName;
  }
  return FileName.SubString(0, DotIndex);
}

TString gCutExtensionAndPath(const TString& Filename)
{
  return gCutExtension(gCutPath(Filename));
}

bool gFileExists(const TString& FileNameAndPath)
{
  return TFile(FileNameAndPath, TByteOrder::kLittleEndian).Exists();
}

bool gFileMatchesExtension(const TString& FileName, const TList<TString>& ExtensionList)
{
  TString Name(FileName);
  Name.ToLower();

  const int NameSize = Name.Size();

  for (int e = 0; e < ExtensionList.Size(); ++e)
  {
    const TString& Pattern = ExtensionList[e];

    if (Pattern == TString("*.*") || Pattern == TString("*"))
    {
      return true;
    }

    const int PatternSize = Pattern.Size();

    bool Mismatch = false;
    for (int p = PatternSize - 1, n = NameSize - 1; p >= 0 && n >= 0; --p, --n)
    {
      TUnicodeChar PatternChar = Pattern[p];
      if (PatternChar == u'*')
      {
        continue;
      }

      if (PatternChar <= 255)
      {
        PatternChar = (TUnicodeChar)::tolower((int)PatternChar);
      }

      if (PatternChar != Name[n])
      {
        Mismatch = true;
        break;
      }
    }

    if (!Mismatch && NameSize >= PatternSize - 1)
    {
      return true;
    }
  }

  return false;
}

TString gConvertUriToFileName(const TString& String)
{
  TString Text(String);

  if (Text.StartsWithIgnoreCase("file://localhost"))
  {
    Text.RemoveFirst("file://localhost");
  }
  else if (Text.StartsWithIgnoreCase("file://"))
  {
    Text.RemoveFirst("file://");
  }
  else if (Text.StartsWithIgnoreCase("file:"))
  {
    Text.RemoveFirst("file:");
  }

  if (Text.IsEmpty())
  {
    return Text;
  }

  bool Decoded = false;

  int c = 0;
  while (c < Text.Size())
  {
    const int Percent = Text.Find(u'%', c);
    if (Percent == -1 || Percent + 2 >= Text.Size())
    {
      break;
    }

    c = Percent + 1;

    if (SIsHexDigit(Text[Percent + 1]) && SIsHexDigit(Text[Percent + 2]))
    {
      const TUnicodeChar Char =
        (TUnicodeChar)(SHexValue(Text[Percent + 1]) * 16 + SHexValue(Text[Percent + 2]));

      const TString Escape = Text.SubString(Percent, Percent + 3);
      TString Replacement;
      Replacement.AppendChar(Char);

      Text.Replace(Escape, Replacement);
      Decoded = true;
    }
  }

  if (!Decoded)
  {
    return Text;
  }

  // The escapes were the bytes of UTF-8 text.
  const int Size = Text.Size();
  TArray<char> Bytes(Size);
  for (int i = 0; i < Size; ++i)
  {
    Bytes[i] = (char)(uint8_t)(Text[i] & 0xFF);
  }

  TString Result;
  Result.SetFromCStringArray(Bytes, TString::kUtf8);
  return Result;
}

// -------------------------------------------------------------------------------------------------

TString gTempDirName()
{
  static const int sProcessId = TSystem::CurrentProcessId();

  int Context = TGlobalStorage::SCurrentContext();
  if (Context < 0)
  {
    Context = 0;
  }

  return TProductDescription::ProductName() + "-" + SDecimal(Context) + "-" +
    SDecimal(sProcessId);
}

TString gGenerateTempFileName(const TDirectory& Directory, const TString& Extension)
{
  if (Directory.IsEmpty())
  {
    // no temporary folder: never fall back to the working folder
    return TString();
  }

  for (;;)
  {
    const TString Name = TProductDescription::ProductName() + "_TmpFile-" +
      sTempFileNameCounter.NextSuffix() + Extension;

    const TString Path = Directory.Path() + Name;

    if (TFile(Path, TByteOrder::kLittleEndian).Exists() || TDirectory(Path).Exists())
    {
      continue;
    }

    // Claim the name at once, so that nothing can be planted under it (a
    // dangling link, say) before the caller opens it.
    if (gCreatePrivateFile(Path))
    {
      return Path;
    }

    if (errno == EEXIST)
    {
      continue;
    }

    // The folder cannot take files: the name is free anyway.
    return Path;
  }
}

TDirectory gGenerateTempFilePath(const TDirectory& Directory)
{
  if (Directory.IsEmpty())
  {
    return TDirectory();
  }

  for (;;)
  {
    const TString Name = TProductDescription::ProductName() + "_TmpPath-" +
      sTempFilePathCounter.NextSuffix();

    const TString Path = Directory.Path() + Name;

    if (TDirectory(Path).Exists() || TFile(Path, TByteOrder::kLittleEndian).Exists())
    {
      continue;
    }

    bool Made = gCreatePrivateFolder(Path);
    if (!Made && errno == ENOENT)
    {
      TDirectory Parent(Directory);
      Parent.Create(true);
      Made = gCreatePrivateFolder(Path);
    }

    if (!Made && errno == EEXIST)
    {
      // taken meanwhile, or a dangling link: try the next name
      continue;
    }

    const TDirectory NewDirectory(Path);
    if (Made)
    {
      TSystem::TriggerDirectoryChangedNotifier(NewDirectory);
    }
    return NewDirectory;
  }
}

// -------------------------------------------------------------------------------------------------

void gCopyOldPreferences()
{
  const TDirectory NewDir = gUserConfigsDir();

  TList<TString> PreferenceFiles;
  PreferenceFiles.Append("*.xml");
  PreferenceFiles.Append("*.db");

  if (NewDir.Exists() && !NewDir.FindFileNames(PreferenceFiles, true, true).IsEmpty())
  {
    return;
  }

  TDirectory ParentDir(NewDir);
  ParentDir.Ascend();

  if (!ParentDir.Exists())
  {
    return;
  }

  const TString CurrentVersionName = SCurrentVersionName();

  TVersion CurrentVersion;
  CurrentVersion.mMajor = TProductDescription::MajorVersion();
  CurrentVersion.mMinor = TProductDescription::MinorVersion();
  CurrentVersion.mRevision = TProductDescription::RevisionVersion();

  // Only a strictly higher version replaces the one chosen so far, so that
  // folders that read as 0.0.0 ("Backup") are never taken.
  TVersion ChosenVersion;
  TString ChosenName;

  const TList<TString> SubDirNames = ParentDir.FindSubDirNames("*", nullptr, true, true);
  for (int i = 0; i < SubDirNames.Size(); ++i)
  {
    if (SubDirNames[i] == CurrentVersionName)
    {
      continue;
    }

    const TVersion Version = SVersionFromFolderName(SubDirNames[i]);
    if (Version < CurrentVersion && ChosenVersion < Version)
    {
      ChosenVersion = Version;
      ChosenName = SubDirNames[i];
    }
  }

  if (ChosenName.IsEmpty())
  {
    return;
  }

  TDirectory OldDir(ParentDir);
  OldDir.Descend(ChosenName);

  TList<TString> CopyList;

  const TList<TString> OldSubDirs = OldDir.FindSubDirNames("*", nullptr, true, true);
  for (int i = 0; i < OldSubDirs.Size(); ++i)
  {
    if (!OldSubDirs[i].StartsWith("CrashBackups"))
    {
      CopyList.Append(OldSubDirs[i]);
    }
  }

  TList<TString> AllFiles;
  AllFiles.Append("*");

  const TList<TString> OldFiles = OldDir.FindFileNames(AllFiles, true, true);
  for (int i = 0; i < OldFiles.Size(); ++i)
  {
    if (gFileMatchesExtension(OldFiles[i], PreferenceFiles) ||
        OldFiles[i].StartsWith("Template"))
    {
      CopyList.Append(OldFiles[i]);
    }
  }

  // Single failures do not matter: missing preferences fall back to defaults.
  for (int i = 0; i < CopyList.Size(); ++i)
  {
    gCopyFile(OldDir.Path() + CopyList[i], NewDir.Path() + CopyList[i], true);
  }
}
