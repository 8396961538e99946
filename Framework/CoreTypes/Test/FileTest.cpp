/*
 * Tests TFile against real files in a folder of its own per test: name normalisation, open modes,
 * byte order, length-prefixed strings, positions and folder notifications. Most tests write
 * through one TFile in an inner scope, whose end closes the file, and then look at the raw bytes
 * or read them through a second object. Byte counts go in and out through the same variable, and
 * typed reads throw TReadableException when the file ends too early, leaving the target value as
 * it was.
 */
#include "Framework/CoreTypes/Source/Directory.h"
#include "Framework/CoreTypes/Source/Exception.h"
#include "Framework/CoreTypes/Source/File.h"
#include "Framework/CoreTypes/Source/System.h"
#include "Framework/CoreTypes/Source/SystemGlobals.h"

#include "Framework/CoreTypes/Test/CoreTypesTestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace
{
  // A fresh folder per test, and a folder watcher that records what it hears.
  class TFileTest : public TFileSystemTestFixture
  {
  protected:
    TFileTest() : TFileSystemTestFixture("MorvexFileTest") {}
  };
}

// -------------------------------------------------------------------------------------------------

TEST(TFileNameTest, NamesAreNormalised)
{
  const struct
  {
    const char* mName;
    const char* mExpected;
  }
  // In "a/b/../c/d/../e" each ".." cancels the folder before it, which leaves "a/c/e". In
  // "a/../../x" the second ".." has nothing left to cancel, so the first one stays as well. "a/.."
  // also stays as it is.
  kCases[] = {
    {"C:\\dir\\\\sub/./x.txt", "C:/dir/sub/x.txt"},
    {"a/b/../c/d/../e", "a/c/e"},
    {"/home/user/../other/./file", "/home/other/file"},
    {"a//b", "a/b"},
    {"a////b", "a/b"},
    {"a/././b", "a/b"},
    // either every ".." resolves or none
    {"/../x", "/../x"},
    {"a/../../x", "a/../../x"},
    {"../a", "../a"},
    {"a/..", "a/.."},
    {"", ""},
  };

  for (const auto& Case : kCases)
  {
    const TFile File(Case.mName, TByteOrder::kLittleEndian);
    // The table is written with forward slashes; SNativeSeparators adapts the expected name before
    // the comparison.
    EXPECT_EQ(SUtf8(File.FileName()), SNativeSeparators(Case.mExpected)) << "for " << Case.mName;
  }
}

TEST_F(TFileTest, OpenRefusesEmptyNamesAndFolders)
{
  TFile Unnamed("", TByteOrder::kLittleEndian);
  EXPECT_FALSE(Unnamed.Open(TFile::kRead));
  EXPECT_FALSE(Unnamed.Exists());

  TFile Folder(SText(mRoot), TByteOrder::kLittleEndian);
  EXPECT_FALSE(Folder.Open(TFile::kRead));
  EXPECT_FALSE(Folder.Open(TFile::kWrite));
  // Exists answers for files only, so a folder that is there still gives false.
  EXPECT_FALSE(Folder.Exists());
  EXPECT_FALSE(ufexists(SText(mRoot)));

  TFile Missing(SText(Path("missing.txt")), TByteOrder::kLittleEndian);
  EXPECT_FALSE(Missing.Exists());
  EXPECT_FALSE(Missing.Open(TFile::kRead));
  EXPECT_EQ(Missing.SizeInBytes(), 0u);

  // a new file was never opened, although its mode is kReadWrite
  EXPECT_FALSE(Missing.IsOpenForWriting());
}

TEST_F(TFileTest, ModesCreateEmptyAndAppend)
{
  const TString Name = SText(Path("modes.bin"));
  {
    TFile File(Name, TByteOrder::kLittleEndian);
    ASSERT_TRUE(File.Open(TFile::kWrite));
    EXPECT_TRUE(File.IsOpenForWriting());
    // On entry the number of bytes to write, on return the number written.
    size_t Count = 3;
    EXPECT_TRUE(File.WriteBytes("abc", &Count));
    EXPECT_EQ(Count, 3u);
  }
  {
    TFile File(Name, TByteOrder::kLittleEndian);
    ASSERT_TRUE(File.Open(TFile::kWriteAppend));
    size_t Count = 2;
    File.WriteBytes("de", &Count);
  }
  // The appending TFile went out of scope above, so its buffered bytes have reached the file by
  // now.
  EXPECT_EQ(SReadFile(Path("modes.bin")), "abcde");

  {
    TFile File(Name, TByteOrder::kLittleEndian);
    ASSERT_TRUE(File.Open(TFile::kRead));
    EXPECT_FALSE(File.IsOpenForWriting());

    char Buffer[16] = {};
    size_t Count = sizeof(Buffer);
    // Asking for 16 bytes with 5 left is a success with a smaller count. Only a read that gets
    // nothing returns false.
    EXPECT_TRUE(File.ReadBytes(Buffer, &Count));
    EXPECT_EQ(Count, 5u);

    // at the end: nothing more to read
    Count = sizeof(Buffer);
    EXPECT_FALSE(File.ReadBytes(Buffer, &Count));
    EXPECT_EQ(Count, 0u);
  }

  {
    // kReadWrite empties the file
    TFile File(Name, TByteOrder::kLittleEndian);
    ASSERT_TRUE(File.Open(TFile::kReadWrite));
    EXPECT_EQ(File.SizeInBytes(), 0u);
  }
}

TEST_F(TFileTest, IntegersUseTheFilesByteOrder)
{
  const struct
  {
    TByteOrder::TByteOrder mByteOrder;
    std::string mBytes;
  }
  kCases[] = {
    {TByteOrder::kBigEndian, std::string("\x01\x02\x03\x04\xFF\xFF\xFF\xFE", 8)},
    {TByteOrder::kLittleEndian, std::string("\x04\x03\x02\x01\xFE\xFF\xFF\xFF", 8)},
  };

  for (const auto& Case : kCases)
  {
    const TString Name = SText(Path("ints.bin"));
    {
      TFile File(Name, Case.mByteOrder);
      ASSERT_TRUE(File.Open(TFile::kWrite));
      // -2 is 0xFFFFFFFE as a 32-bit value, so its last byte in big-endian order, and its first in
      // little-endian order, is FE. One call names the type and the other deduces it; both must
      // write four bytes.
      File.Write<int>(0x01020304);
      File.Write(-2);
    }
    EXPECT_EQ(SReadFile(Path("ints.bin")), Case.mBytes);

    TFile File(Name, Case.mByteOrder);
    ASSERT_TRUE(File.Open(TFile::kRead));
    int First = 0, Second = 0;
    File.Read<int>(First);
    File.Read(Second);
    EXPECT_EQ(First, 0x01020304);
    EXPECT_EQ(Second, -2);
  }
}

TEST_F(TFileTest, ShortReadsThrowAndLeaveTheValue)
{
  // One byte less than the four an int needs.
  SWriteFile(Path("short.bin"), "abc");

  TFile File(SText(Path("short.bin")), TByteOrder::kLittleEndian);
  ASSERT_TRUE(File.Open(TFile::kRead));

  int Value = 42;
  try
  {
    File.Read<int>(Value);
    FAIL() << "no exception";
  }
  catch (const TReadableException& Exception)
  {
    EXPECT_EQ(SUtf8(Exception.Message()), "Unexpected end of file!");
  }
  // The three bytes that could be read must not end up in the value.
  EXPECT_EQ(Value, 42);
  EXPECT_TRUE(File.IsOpen());
}

TEST_F(TFileTest, StringsRoundTripWithTheirLengthPrefix)
{
  // The literal is split after \x9F because a hex escape takes in every hex digit that follows,
  // and the "e" would become part of it.
  const TString Texts[] = {
    SText("Gr\xC3\xBC\xC3\x9F" "e \xE2\x98\x83 and more"),
    TString(),
    SText("x"),
  };

  const TString Name = SText(Path("strings.bin"));
  {
    TFile File(Name, TByteOrder::kBigEndian);
    ASSERT_TRUE(File.Open(TFile::kWrite));
    for (const TString& Text : Texts)
    {
      File.Write(Text, TString::kUtf8);
    }
  }

  // 4-byte big-endian length, the UTF-8 bytes, no terminator; the empty
  // text is four 0 bytes
  const std::string Bytes = SReadFile(Path("strings.bin"));
  const std::string First = "Gr\xC3\xBC\xC3\x9F" "e \xE2\x98\x83 and more";
  // The first text has 20 bytes in UTF-8, so its prefix is 00 00 00 14; the cast to one char holds
  // as long as the text stays below 256 bytes. The explicit lengths are needed because a plain
  // literal would end at its first zero byte.
  EXPECT_EQ(Bytes, std::string("\0\0\0", 3) + (char)First.size() + First +
    std::string("\0\0\0\0", 4) + std::string("\0\0\0\x01x", 5));

  TFile File(Name, TByteOrder::kBigEndian);
  ASSERT_TRUE(File.Open(TFile::kRead));
  for (const TString& Text : Texts)
  {
    // Starts with other content, so reading the empty text has to replace it and not just leave
    // the string alone.
    TString Read("not yet read");
    File.Read(Read, TString::kUtf8);
    EXPECT_EQ(Read, Text);
  }

  // The other byte order reads a huge length: the end of the file comes
  // first, and the text keeps its value.
  TFile WrongOrder(Name, TByteOrder::kLittleEndian);
  ASSERT_TRUE(WrongOrder.Open(TFile::kRead));
  TString Read("unchanged");
  try
  {
    // The prefix 00 00 00 14 read as little-endian is 0x14000000, a length of 335544320 bytes.
    WrongOrder.Read(Read, TString::kUtf8);
    FAIL() << "no exception";
  }
  catch (const TReadableException& Exception)
  {
    EXPECT_EQ(SUtf8(Exception.Message()), "Unexpected end of file!");
  }
  EXPECT_EQ(Read, TString("unchanged"));
}

TEST_F(TFileTest, NegativeOrTooLongStringLengthsThrow)
{
  // length -1, and a length of 10 with only 3 bytes behind it
  SWriteFile(Path("bad1.bin"), std::string("\xFF\xFF\xFF\xFF", 4));
  // Seven bytes in all: the little-endian length 10, then "abc". The length has to be given
  // because of the embedded zeros.
  SWriteFile(Path("bad2.bin"), std::string("\x0A\0\0\0abc", 7));

  for (const char* pName : {"bad1.bin", "bad2.bin"})
  {
    TFile File(SText(Path(pName)), TByteOrder::kLittleEndian);
    ASSERT_TRUE(File.Open(TFile::kRead));
    TString Read;
    EXPECT_THROW(File.Read(Read, TString::kUtf8), TReadableException) << pName;
  }
}

TEST_F(TFileTest, SizePositionAndStamps)
{
  SWriteFile(Path("sized.bin"), "0123456789");

  TFile File(SText(Path("sized.bin")), TByteOrder::kLittleEndian);
  EXPECT_EQ(File.SizeInBytes(), 10u); // closed

  ASSERT_TRUE(File.Open(TFile::kRead));
  ASSERT_TRUE(File.SetPosition(4));
  // Measuring an open file must not lose the read position, which the next check looks at.
  EXPECT_EQ(File.SizeInBytes(), 10u);
  EXPECT_EQ(File.Position(), 4u); // left where it was

  TFileStamp Stamp(&File);
  char Buffer[3];
  size_t Count = 3;
  File.ReadBytes(Buffer, &Count);
  // The stamp was taken at position 4 and the read moved on to 7, so the difference is 3.
  EXPECT_EQ(Stamp.DiffInBytes(), 3u);
  // Buffer has no terminator, so the length is passed along.
  EXPECT_EQ(std::string(Buffer, 3), "456");

  Stamp.Stamp();
  EXPECT_EQ(Stamp.DiffInBytes(), 0u);
}

TEST_F(TFileTest, FlushFailureThrows)
{
  // On Linux this device can be opened, but writing to it fails as on a full disk.
  TFile Full("/dev/full", TByteOrder::kLittleEndian);
  ASSERT_TRUE(Full.Open(TFile::kWrite));

  size_t Count = 4;
  // The result is not checked: four bytes may just wait in a buffer, and the failure is expected
  // from Flush.
  Full.WriteBytes("data", &Count);

  try
  {
    Full.Flush();
    FAIL() << "no exception";
  }
  catch (const TReadableException& Exception)
  {
    EXPECT_EQ(SUtf8(Exception.Message()),
      "Failed to flush the file to disk. Probably the disk is full.");
  }
}

TEST_F(TFileTest, WrittenFilesAndDeletionsNotifyTheirFolder)
{
  const TString Name = SText(Path("notified.txt"));
  // Taken through TDirectory so that it is spelled the way the notifications spell it.
  const std::string Folder = SUtf8(TDirectory(SText(mRoot)).Path());

  {
    TFile File(Name, TByteOrder::kLittleEndian);
    ASSERT_TRUE(File.Open(TFile::kWrite));
    // Opening for writing tells nobody yet; the notification comes with Close.
    EXPECT_TRUE(sNotifiedFolders.empty());
    File.Close();
    EXPECT_FALSE(File.IsOpen());
    EXPECT_EQ(sNotifiedFolders, std::vector<std::string>{Folder});
  }

  sNotifiedFolders.clear();
  {
    // read only: nothing changed
    TFile File(Name, TByteOrder::kLittleEndian);
    ASSERT_TRUE(File.Open(TFile::kRead));
  }
  // Checked after the scope, so the closing done by the destructor is covered too.
  EXPECT_TRUE(sNotifiedFolders.empty());

  TFile File(Name, TByteOrder::kLittleEndian);
  // Works on a TFile that was never opened, and reports the folder once.
  EXPECT_TRUE(File.Unlink());
  EXPECT_EQ(sNotifiedFolders, std::vector<std::string>{Folder});
  EXPECT_FALSE(fs::exists(Path("notified.txt")));

  // missing: false, and nobody is told
  sNotifiedFolders.clear();
  EXPECT_FALSE(File.Unlink());
  EXPECT_TRUE(sNotifiedFolders.empty());
}
