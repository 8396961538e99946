// Paths, folders and listings of the Windows file system.

#include "Platform/Windows/Test/CoreTypes/WindowsCoreTypesTestEnvironment.h"

#include "Framework/CoreTypes/Source/File.h"
#include "Platform/Windows/Source/CoreTypes/DirectoryWindows.h"
#include "Platform/Windows/Source/CoreTypes/FileWindows.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace
{
  TString SWide(const wchar_t* pText)
  {
    return TString(reinterpret_cast<const char16_t*>(pText));
  }

  std::string SUtf8(const TString& Text)
  {
    return Text.StdCString(TString::kUtf8);
  }

  // The string passes through a null-terminated one, so Char must not be zero and Count must not
  // be negative.
  TString SRepeated(char Char, int Count)
  {
    return TString(std::string((size_t)Count, Char).c_str());
  }
}

// -------------------------------------------------------------------------------------------------

TEST(Win32PathNameTest, LongPathsTakeTheExtendedForm)
{
  // "C:/" and 244 more characters: 247 in all.
  const TString Short = TString("C:/") + SRepeated('a', 244);
  ASSERT_EQ(Short.Size(), 247);
  // 247 characters is the longest path that stays as it is, forward slash included.
  EXPECT_EQ(SUtf8(gWin32PathName(Short)), SUtf8(Short));

  const TString Long = TString("C:/") + SRepeated('a', 100) + "/" + SRepeated('b', 144);
  // 3 + 100 + 1 + 144 characters: one more than the case above, and so the first length that gets
  // the prefix.
  ASSERT_EQ(Long.Size(), 248);
  // The extended form is not normalised by Windows, so the forward slashes have to become
  // backslashes along with the prefix.
  EXPECT_EQ(SUtf8(gWin32PathName(Long)),
    "\\\\?\\C:\\" + std::string(100, 'a') + "\\" + std::string(144, 'b'));

  const TString Extended = TString("\\\\?\\C:/") + SRepeated('c', 300);
  // A path that already has the prefix comes back untouched, even with the forward slash after its
  // drive.
  EXPECT_EQ(SUtf8(gWin32PathName(Extended)), SUtf8(Extended));
  EXPECT_EQ(SUtf8(gExtendedLengthPath(TString())), "");
}

TEST(Win32PathNameTest, ExtendedFormsOfDrivesSharesAndDevices)
{
  struct TCase
  {
    const char* mPath;
    const char* mExtended;
  };
  // Drives get the plain prefix; shares lose their two leading separators and get the UNC one.
  // Paths already in extended or device form stay the same, so applying the function twice does no
  // harm.
  const TCase kCases[] = {
    {"C:\\Data\\x.wav", "\\\\?\\C:\\Data\\x.wav"},
    {"C:/Data/x.wav", "\\\\?\\C:\\Data\\x.wav"},
    {"\\\\server\\share\\x.wav", "\\\\?\\UNC\\server\\share\\x.wav"},
    {"//server/share/x.wav", "\\\\?\\UNC\\server\\share\\x.wav"},
    {"\\\\?\\UNC\\server\\share\\x.wav", "\\\\?\\UNC\\server\\share\\x.wav"},
    {"\\\\?\\C:\\x.wav", "\\\\?\\C:\\x.wav"},
    {"\\\\.\\COM1", "\\\\.\\COM1"},
  };
  for (const TCase& Case : kCases)
  {
    EXPECT_EQ(SUtf8(gExtendedLengthPath(TString(Case.mPath))), Case.mExtended) << Case.mPath;
  }

  // a long path on a share takes the share's form
  const TString LongShare = TString("\\\\server\\share\\") + SRepeated('s', 260);
  EXPECT_EQ(SUtf8(gWin32PathName(LongShare)),
    "\\\\?\\UNC\\server\\share\\" + std::string(260, 's'));
}

TEST(WindowsDirectoryTest, DeepTreeIsMadeListedAndDeleted)
{
  TScratchFolder Scratch("MorvexDeepTree");

  TDirectory Deep(Scratch.Folder());
  // Each step adds 40 characters and a separator, so the path ends between 301 and 341 characters,
  // well past the length where the extended form begins. Each single name stays far below the 255
  // characters a file system allows.
  while (Deep.Path().Size() <= 300)
  {
    Deep.Descend(SRepeated('d', 40));
  }
  // None of the nested folders exists yet, so this has to make the whole chain of parents too.
  ASSERT_TRUE(Deep.Create(true));
  EXPECT_TRUE(Deep.Exists());

  const TString FilePath = Deep.Path() + "deep.txt";
  {
    TFile File(FilePath, TByteOrder::kLittleEndian);
    ASSERT_TRUE(File.Open(TFile::kWrite));
    // The file must be closed before the tree is deleted, as an open handle can keep Windows from
    // removing it.
    File.Close();
  }
  TList<TString> All;
  All.Append("*");
  const TList<TString> Names = Deep.FindFileNames(All, true, true);
  ASSERT_EQ(Names.Size(), 1);
  EXPECT_EQ(SUtf8(Names[0]), "deep.txt");

  TDirectory Top(Scratch.Folder());
  // This is the first of the nested folders, so deleting it has to take the whole chain and the
  // file at its end.
  Top.Descend(SRepeated('d', 40));
  EXPECT_TRUE(Top.Unlink());
  EXPECT_FALSE(Deep.Exists());
  EXPECT_FALSE(Top.Exists());
}

TEST(WindowsDirectoryTest, RootsAndCase)
{
  // Deleting a drive's root must be refused before anything in it is touched; the next line sees
  // that the drive is still there.
  EXPECT_FALSE(TDirectory("C:\\").Unlink());
  EXPECT_TRUE(TDirectory("C:\\").Exists());

  // Folder comparison ignores case, as the file system does, and the parent and child tests below
  // have to agree with it.
  EXPECT_TRUE(TDirectory("C:\\Data\\") == TDirectory("c:\\data\\"));
  EXPECT_FALSE(TDirectory("C:\\Data\\") != TDirectory("c:\\data\\"));
  EXPECT_TRUE(TDirectory("C:\\data\\").IsParentDirOf(TDirectory("c:\\DATA\\Sub\\")));
  EXPECT_TRUE(TDirectory("c:\\DATA\\Sub\\").IsSubDirOf(TDirectory("C:\\data\\")));

  const struct
  {
    const char* mpPath;
    const char* mpNormal;
    bool mAbsolute;
  }
  // Normal paths use backslashes, have no doubled separators and end with one. The two leading
  // separators of a share and the extended prefix survive the clean-up, and a bare drive becomes
  // its root.
  kCases[] =
  {
    { "C:\\", "C:\\", true },
    { "C:", "C:\\", true },
    { "C:/Data//Sub/", "C:\\Data\\Sub\\", true },
    { "\\\\server\\share\\", "\\\\server\\share\\", true },
    { "//server/share//x", "\\\\server\\share\\x\\", true },
    { "\\\\?\\C:\\Long\\", "\\\\?\\C:\\Long\\", true },
    { "Data\\Sub", "Data\\Sub\\", false },
  };
  for (const auto& Case : kCases)
  {
    const TDirectory Dir(Case.mpPath);
    EXPECT_EQ(SUtf8(Dir.Path()), Case.mpNormal) << Case.mpPath;
    EXPECT_EQ(Dir.IsAbsolute(), Case.mAbsolute) << Case.mpPath;
  }

  // A single dot as a path element is dropped, here right behind the share's name.
  EXPECT_EQ(SUtf8(TDirectory("\\\\server\\share\\.\\sub").Path()), "\\\\server\\share\\sub\\");
}

TEST(WindowsDirectoryTest, HiddenAndSystemFiltersFollowAttributes)
{
  TScratchFolder Scratch("MorvexFilters");
  const char* kNames[] = { "plain.txt", "hidden.txt", "system.txt" };
  for (const char* pName : kNames)
  {
    ASSERT_TRUE(gWriteTestFile(Scratch.Path(pName), "x"));
  }
  ::SetFileAttributesW((const wchar_t*)Scratch.Path("hidden.txt").Chars(), FILE_ATTRIBUTE_HIDDEN);
  ::SetFileAttributesW((const wchar_t*)Scratch.Path("system.txt").Chars(), FILE_ATTRIBUTE_SYSTEM);

  TDirectory HiddenDir(Scratch.Folder());
  HiddenDir.Descend("hiddendir");
  ASSERT_TRUE(HiddenDir.Create(false));
  // Path() ends with a separator; it is cut off to name the folder's own entry for the attribute
  // call.
  const TString HiddenEntry = HiddenDir.Path().SubString(0, HiddenDir.Path().Size() - 1);
  ::SetFileAttributesW((const wchar_t*)HiddenEntry.Chars(), FILE_ATTRIBUTE_HIDDEN);

  TList<TString> Text;
  Text.Append("*.txt");

  // Sorting makes the comparison independent of the order in which the file system lists its
  // entries.
  const auto Sorted = [](TList<TString> Names)
  {
    std::vector<std::string> Result;
    for (int i = 0; i < Names.Size(); ++i)
    {
      Result.push_back(SUtf8(Names[i]));
    }
    std::sort(Result.begin(), Result.end());
    return Result;
  };

  using TNames = std::vector<std::string>;
  // The first flag lets hidden files in and the second one system files; each works without the
  // other, and plain.txt passes in all three calls.
  EXPECT_EQ(Sorted(Scratch.Folder().FindFileNames(Text, false, false)), TNames({ "plain.txt" }));
  EXPECT_EQ(Sorted(Scratch.Folder().FindFileNames(Text, true, false)),
    TNames({ "hidden.txt", "plain.txt" }));
  EXPECT_EQ(Sorted(Scratch.Folder().FindFileNames(Text, false, true)),
    TNames({ "plain.txt", "system.txt" }));

  const TList<TPtr<TFileProperties>> Files = Scratch.Folder().FindFiles(Text, true, true);
  ASSERT_EQ(Files.Size(), 3);
  for (int i = 0; i < Files.Size(); ++i)
  {
    const std::string Name = SUtf8(Files[i]->mName);
    // Just the one attribute may be reported, and plain.txt must report none, so other attribute
    // bits the file system keeps must not show through.
    const TFileProperties::TAttributeFlags Expected =
      (Name == "hidden.txt") ? TFileProperties::kHidden :
      (Name == "system.txt") ? TFileProperties::kSystem : 0;
    EXPECT_EQ(Files[i]->mAttributes, Expected) << Name;
    EXPECT_EQ(Files[i]->mSizeInBytes, 1) << Name;
  }

  // The one subfolder is hidden, and without the first flag it is left out.
  EXPECT_TRUE(Scratch.Folder().FindSubDirNames("*", nullptr, false, true).IsEmpty());
  // the shell's cheap answer counts hidden folders too
  EXPECT_TRUE(Scratch.Folder().MayHaveSubDirs());
  EXPECT_EQ(Sorted(Scratch.Folder().FindSubDirNames("*", nullptr, true, true)),
    TNames({ "hiddendir" }));
  // HasSubDirs takes no filter flags and has to count the hidden folder as well.
  EXPECT_TRUE(Scratch.Folder().HasSubDirs());
}

// -------------------------------------------------------------------------------------------------

namespace
{
  // A reparse buffer as FSCTL_GET_REPARSE_POINT gives it: the substitute
  // name first, then the print name.
  std::vector<unsigned char> SReparseBuffer(uint32_t Tag, const std::u16string& Substitute)
  {
    const bool IsLink = Tag == 0xA000000C;
    // The names follow an 8-byte header and four 16-bit fields. A symbolic link has 4 more bytes
    // of flags before them, so its names start at byte 20 and those of a junction at byte 16.
    const size_t NamesStart = 8 + 8 + (IsLink ? 4 : 0);
    const size_t NameBytes = Substitute.size() * 2;

    std::vector<unsigned char> Buffer(NamesStart + NameBytes * 2, 0);
    // The fields are little-endian 16-bit values, written byte by byte.
    const auto Put16 = [&](size_t At, uint16_t Value)
    {
      Buffer[At] = (unsigned char)(Value & 0xFF);
      Buffer[At + 1] = (unsigned char)(Value >> 8);
    };
    std::memcpy(&Buffer[0], &Tag, 4);
    // The length field leaves out the 8 header bytes: 64 for a buffer of 72.
    Put16(4, (uint16_t)(Buffer.size() - 8));
    // Offsets count from NamesStart and not from the start of the buffer: the substitute name lies
    // at 0, the print name right behind it at NameBytes.
    Put16(8, 0);
    Put16(10, (uint16_t)NameBytes);
    Put16(12, (uint16_t)NameBytes);
    Put16(14, (uint16_t)NameBytes);
    std::memcpy(&Buffer[NamesStart], Substitute.data(), NameBytes);
    std::memcpy(&Buffer[NamesStart + NameBytes], Substitute.data(), NameBytes);
    return Buffer;
  }

  // Size is passed apart from the buffer, so a test can claim fewer bytes than the vector really
  // holds.
  std::string STarget(const std::vector<unsigned char>& Buffer, size_t Size)
  {
    return SUtf8(gReparseTargetFromBuffer(Buffer.data(), Size));
  }
}

TEST(ReparseTargetTest, LinksAndJunctionsFromCraftedBuffers)
{
  const uint32_t kLink = 0xA000000C;
  const uint32_t kJunction = 0xA0000003;

  const struct
  {
    uint32_t mTag;
    const char16_t* mpSubstitute;
    const char* mpTarget;
  }
  kCases[] =
  {
    { kLink, u"\\??\\C:\\Target", "C:\\Target" },
    { kLink, u"\\??\\d:", "d:" },
    { kLink, u"\\??\\UNC\\server\\share\\x", "\\\\server\\share\\x" },
    { kLink, u"\\??\\unc\\server\\share", "\\\\server\\share" },
    { kLink, u"..\\relative", "..\\relative" },
    { kJunction, u"\\??\\C:\\Target\\", "C:\\Target\\" },
  };
  for (const auto& Case : kCases)
  {
    const std::vector<unsigned char> Buffer = SReparseBuffer(Case.mTag, Case.mpSubstitute);
    EXPECT_EQ(STarget(Buffer, Buffer.size()), Case.mpTarget);
  }

  const struct
  {
    uint32_t mTag;
    const char16_t* mpSubstitute;
  }
  // A junction to a volume name or to a share gives no target, nor does a tag that is neither of
  // the two above, even with a well-formed drive path in it.
  kRefused[] =
  {
    { kJunction, u"\\??\\Volume{01234567-89ab-cdef-0123-456789abcdef}\\" },
    { kJunction, u"\\??\\UNC\\server\\share" },
    { 0x80000017, u"\\??\\C:\\Other" },
  };
  for (const auto& Case : kRefused)
  {
    const std::vector<unsigned char> Buffer = SReparseBuffer(Case.mTag, Case.mpSubstitute);
    ::SetLastError(0);
    EXPECT_EQ(STarget(Buffer, Buffer.size()), "");
    // The last error was set to zero before the call, so this value can come only from the
    // refusal.
    EXPECT_EQ(::GetLastError(), 1464u);
  }
}

TEST(ReparseTargetTest, NamesOutsideTheGivenBytesAreRefused)
{
  const std::vector<unsigned char> Buffer = SReparseBuffer(0xA000000C, u"\\??\\C:\\Target");
  // the name's last character lies past what the system gave
  const size_t Short = 20 + 2 * 13 - 2;
  ::SetLastError(0);
  // Short is 44, while the substitute name fills bytes 20 to 45. The vector still holds 72 bytes,
  // so reading on would find the whole name; the refusal has to come from checking the size.
  EXPECT_EQ(STarget(Buffer, Short), "");
  EXPECT_EQ(::GetLastError(), 1464u);
  // Four bytes hold the tag and nothing more, not even the length field.
  EXPECT_EQ(STarget(Buffer, 4), "");

  std::vector<unsigned char> Huge(Buffer);
  // Bytes 8 and 9 are the substitute name's offset, low byte first: 0xFFF0 is 65520 in a buffer of
  // 72 bytes.
  Huge[8] = 0xF0; // offset far past the end
  Huge[9] = 0xFF;
  EXPECT_EQ(STarget(Huge, Huge.size()), "");
}

TEST(ReparseTargetTest, DoubleNullTerminatedPath)
{
  // The trailing separator goes and two nulls are added: 9 characters and 2 make 11. The length is
  // given because a string built from the bare literal would end at its first null.
  EXPECT_EQ(gDoubleNullTerminatedPath("C:\\Folder\\"), std::u16string(u"C:\\Folder\0\0", 11));
  EXPECT_EQ(gDoubleNullTerminatedPath("C:\\a.txt"), std::u16string(u"C:\\a.txt\0\0", 10));
}

// -------------------------------------------------------------------------------------------------

TEST(WindowsDirectoryTest, LinksBackUpTheTreeAreNotFollowed)
{
  TScratchFolder Scratch("MorvexLinkLoop");
  TDirectory Sub(Scratch.Folder());
  Sub.Descend("sub");
  ASSERT_TRUE(Sub.Create(false));

  const TString Link = Sub.Path() + "up";
  // The link in sub leads back to the folder that holds sub, so a walk that follows it would go
  // round and round.
  const TString Target = Scratch.Folder().Path().SubString(0, Scratch.Folder().Path().Size() - 1);
  if (!::CreateSymbolicLinkW((const wchar_t*)Link.Chars(), (const wchar_t*)Target.Chars(),
        SYMBOLIC_LINK_FLAG_DIRECTORY))
  {
    GTEST_SKIP() << "no folder links here (error " << ::GetLastError() << ")";
  }

  // without a recursion test the link is listed, with one it is not
  if (Sub.FindSubDirNames("*", nullptr, true, true).Size() != 1)
  {
    ::RemoveDirectoryW((const wchar_t*)Link.Chars());
    GTEST_SKIP() << "the link is not listed as a folder here";
  }
  TDirectory::TSymLinkRecursionTest RecursionTest;
  // The recursion test has to see that the link leads to a folder above it and leave it out.
  EXPECT_EQ(Sub.FindSubDirNames("*", &RecursionTest, true, true).Size(), 0);

  // and the newest-time walk comes back
  EXPECT_GT(Scratch.Folder().ModificationStatTime(true), 0);

  ::RemoveDirectoryW((const wchar_t*)Link.Chars());
}

TEST(WindowsDirectoryTest, DeletingATreeRemovesFolderLinksNotTheirTargets)
{
  TScratchFolder Scratch("MorvexLinkUnlink");
  TDirectory Target(Scratch.Folder());
  Target.Descend("target");
  ASSERT_TRUE(Target.Create(false));
  ASSERT_TRUE(gWriteTestFile(Target.Path() + "keep.txt", "kept"));

  TDirectory Doomed(Scratch.Folder());
  Doomed.Descend("doomed");
  ASSERT_TRUE(Doomed.Create(false));
  ASSERT_TRUE(gWriteTestFile(Doomed.Path() + "gone.txt", "gone"));

  const TString TargetEntry = Target.Path().SubString(0, Target.Path().Size() - 1);
  const TString InnerLink = Doomed.Path() + "link";
  const TString OuterLink = Scratch.Path("outer");
  // One link lies inside the tree to be deleted, the other beside it, and both lead to the same
  // target.
  for (const TString& Link : {InnerLink, OuterLink})
  {
    if (!::CreateSymbolicLinkW((const wchar_t*)Link.Chars(), (const wchar_t*)TargetEntry.Chars(),
          SYMBOLIC_LINK_FLAG_DIRECTORY))
    {
      GTEST_SKIP() << "no folder links here (error " << ::GetLastError() << ")";
    }
  }
  TDirectory Outer(OuterLink);
  // A link may be created and still not be followed. Without this check, keep.txt might survive
  // just because nothing could reach it through the link.
  if (!Outer.Exists() || !ufexists(InnerLink + "\\keep.txt"))
  {
    GTEST_SKIP() << "folder links do not lead to their folders here";
  }

  // a tree holding a link: the tree and the link go, the target's file stays
  EXPECT_TRUE(Doomed.Unlink());
  EXPECT_FALSE(Doomed.Exists());
  EXPECT_TRUE(ufexists(Target.Path() + "keep.txt"));

  // a link deleted as a folder: the link goes, the target stays whole
  EXPECT_TRUE(Outer.Unlink());
  // The attributes are those of the link itself, not of its target, so the failure shows that the
  // entry is gone.
  EXPECT_EQ(::GetFileAttributesW((const wchar_t*)OuterLink.Chars()), INVALID_FILE_ATTRIBUTES);
  EXPECT_TRUE(Target.Exists());
  EXPECT_TRUE(ufexists(Target.Path() + "keep.txt"));
}

TEST(WindowsDirectoryTest, FileCallsKeepTheHostsErrorMode)
{
  TScratchFolder Scratch("MorvexErrorMode");
  // The mode differs from the usual default, so a call that resets it instead of restoring it is
  // noticed.
  const UINT HostMode = SEM_NOGPFAULTERRORBOX | SEM_NOOPENFILEERRORBOX;
  const UINT Before = ::SetErrorMode(HostMode);
  // The thread has an error mode besides that of the process; both are compared after a round of
  // file and folder calls.
  const DWORD ThreadMode = ::GetThreadErrorMode();

  ASSERT_TRUE(gWriteTestFile(Scratch.Path("a.txt"), "a"));
  EXPECT_TRUE(ufexists(Scratch.Path("a.txt")));
  EXPECT_TRUE(Scratch.Folder().Exists());
  FILE* pFile = ufopen(Scratch.Path("a.txt"), "rb");
  ASSERT_NE(pFile, nullptr);
  std::fclose(pFile);
  EXPECT_EQ(ufunlink(Scratch.Path("a.txt")), 0);
  TDirectory Sub(Scratch.Folder());
  Sub.Descend("sub");
  EXPECT_TRUE(Sub.Create(false));
  EXPECT_EQ(Scratch.Folder().FindSubDirNames("*", nullptr, true, true).Size(), 1);

  EXPECT_EQ(::GetErrorMode(), HostMode);
  EXPECT_EQ(::GetThreadErrorMode(), ThreadMode);
  ::SetErrorMode(Before);
}
