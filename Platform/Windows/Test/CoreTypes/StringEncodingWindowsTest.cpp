#include "Framework/CoreTypes/Source/Array.h"
#include "Framework/CoreTypes/Source/Exception.h"
#include "Framework/CoreTypes/Source/String.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <string>
#include <thread>

#include <windows.h>

namespace
{
  TArray<char> SBytes(const std::string& Bytes)
  {
    TArray<char> Array;
    Array.SetSize((int)Bytes.size());
    if (!Bytes.empty())
    {
      std::memcpy(Array.FirstWrite(), Bytes.data(), Bytes.size());
    }
    return Array;
  }

  std::string SBytes(const TArray<char>& Array)
  {
    return std::string(Array.FirstRead() ? Array.FirstRead() : "", (size_t)Array.Size());
  }

  const char16_t kGrinning[] = { 0xD83D, 0xDE00, 0 };
}

TEST(TStringEncodingWindowsTest, AsciiMapping)
{
  EXPECT_EQ(TString("caf?"), TString("\x63\x61\x66\xE9", TString::kAscii));
  EXPECT_EQ(TString("a?b"), TString("a\x7F" "b", TString::kAscii));

  TString Decoded;
  Decoded.SetFromCStringArray(SBytes("a\x7F\xFF" "b"), TString::kAscii);
  EXPECT_EQ(TString("a??b"), Decoded);

  EXPECT_STREQ("??", TString(kGrinning).CString(TString::kAscii));
  EXPECT_STREQ("a?b", TString(u"a\u00E9b").CString(TString::kAscii));
  EXPECT_STREQ("?", TString(u"\u007F").CString(TString::kAscii));

  TArray<char> Encoded;
  TString(u"x\u00E9").CreateCStringArray(Encoded, TString::kAscii);
  EXPECT_EQ(std::string("x?"), SBytes(Encoded));
}

TEST(TStringEncodingWindowsTest, RingOfFourBuffersPerThread)
{
  const TString First("first");
  const char* pFirst = First.CString(TString::kUtf8);
  TString("second").CString(TString::kUtf8);
  // The empty text does not take a buffer.
  EXPECT_STREQ("", TString().CString(TString::kUtf8));
  TString("third").CString(TString::kUtf8);
  TString("fourth").CString(TString::kUtf8);
  const char* pFifth = TString("fifth").CString(TString::kUtf8);

  EXPECT_EQ(pFirst, pFifth);
  EXPECT_STREQ("fifth", pFirst);
}

TEST(TStringEncodingWindowsTest, ThreadsWithoutAnIdConvertAtOnceIntoRingsOfTheirOwn)
{
  // Two host threads (no thread manager id) convert texts of growing
  // length at the same time; each keeps its last four results intact.
  std::atomic<int> Ready(0);
  std::atomic<bool> Failed(false);
  auto Convert = [&](char Letter) {
    ++Ready;
    while (Ready.load() < 2)
    {
      std::this_thread::yield();
    }
    for (int Round = 0; Round < 2000 && !Failed; ++Round)
    {
      const char* pResults[4];
      std::string Expected[4];
      for (int i = 0; i < 4; ++i)
      {
        Expected[i] = std::string((size_t)(1 + (Round * 4 + i) % 300), Letter);
        pResults[i] = TString(Expected[i].c_str()).CString(TString::kUtf8);
      }
      for (int i = 0; i < 4; ++i)
      {
        if (Expected[i] != pResults[i])
        {
          Failed = true;
        }
      }
    }
  };
  std::thread First(Convert, 'a');
  std::thread Second(Convert, 'b');
  First.join();
  Second.join();
  EXPECT_FALSE(Failed);

  // a thread's ring is its own from its first conversion on
  const char* pMine = TString("mine").CString(TString::kUtf8);
  std::thread([] { TString("theirs").CString(TString::kUtf8); }).join();
  EXPECT_STREQ(pMine, "mine");
}

TEST(TStringEncodingWindowsTest, Utf8AndArrays)
{
  TArray<char> Array;
  TString("abc").CreateCStringArray(Array, TString::kUtf8);
  EXPECT_EQ(3, Array.Size());
  EXPECT_EQ(std::string("abc"), SBytes(Array));

  TString(u"\u00E9").CreateCStringArray(Array, TString::kUtf8);
  EXPECT_EQ(std::string("\xC3\xA9"), SBytes(Array));

  TString().CreateCStringArray(Array, TString::kUtf8);
  EXPECT_EQ(0, Array.Size());

  TString Text("not empty");
  Text.SetFromCStringArray(TArray<char>(), TString::kUtf8);
  EXPECT_TRUE(Text.IsEmpty());

  Text.SetFromCStringArray(SBytes("\xE2\x82\xAC" "1"), TString::kUtf8);
  EXPECT_EQ(TString(u"\u20AC1"), Text);

  EXPECT_EQ(TString(u"\u00E9t\u00E9"), TString("\xC3\xA9t\xC3\xA9", TString::kUtf8));
  EXPECT_TRUE(TString(static_cast<const char*>(nullptr), TString::kUtf8).IsEmpty());
  EXPECT_STREQ("\xF0\x9F\x98\x80", TString(kGrinning).CString(TString::kUtf8));
}

TEST(TStringEncodingWindowsTest, PlatformEncodingIsTheAnsiCodePage)
{
  if (::GetACP() != 1252)
  {
    GTEST_SKIP() << "the ANSI code page is " << ::GetACP() << ", not 1252";
  }

  EXPECT_STREQ("\xE9", TString(u"\u00E9").CString(TString::kPlatformEncoding));
  EXPECT_EQ(TString(u"\u00E9"), TString("\xE9", TString::kPlatformEncoding));

  TArray<char> Array;
  TString(u"caf\u00E9").CreateCStringArray(Array, TString::kFileSystemEncoding);
  EXPECT_EQ(std::string("caf\xE9"), SBytes(Array));
  TString Decoded;
  Decoded.SetFromCStringArray(Array, TString::kFileSystemEncoding);
  EXPECT_EQ(TString(u"caf\u00E9"), Decoded);

  // Paths handed to C-library calls take the same bytes.
  EXPECT_EQ(std::string("caf\xE9"), TString(u"caf\u00E9").StdCString(TString::kFileSystemEncoding));
  EXPECT_EQ(std::string("caf\xE9"), TString(u"caf\u00E9").StdCString(TString::kPlatformEncoding));
  EXPECT_EQ(std::string("caf\xC3\xA9"), TString(u"caf\u00E9").StdCString(TString::kUtf8));
}

TEST(TStringEncodingWindowsTest, WideTextKeepsSurrogatePairs)
{
  const TString Text(L"a\U0001F600b");
  ASSERT_EQ(4, Text.Size());
  EXPECT_EQ(0xD83D, Text[1]);
  EXPECT_EQ(0xDE00, Text[2]);
  EXPECT_STREQ("a\xF0\x9F\x98\x80" "b", Text.CString(TString::kUtf8));
}

TEST(TStringEncodingWindowsTest, NamedEncodings)
{
  TArray<char> Array;
  TString(u"\u00E9").CreateCStringArray(Array, "iso8859-1", false);
  EXPECT_EQ(std::string("\xE9"), SBytes(Array));
  TString Decoded;
  Decoded.SetFromCStringArray(Array, "iso8859-1", false);
  EXPECT_EQ(TString(u"\u00E9"), Decoded);

  TString(u"\u00E9").CreateCStringArray(Array, "UTF-8", false);
  EXPECT_EQ(std::string("\xC3\xA9"), SBytes(Array));

  try
  {
    TString("x").CreateCStringArray(Array, "no-such-encoding", false);
    ADD_FAILURE() << "no exception";
  }
  catch (const TReadableException& rException)
  {
    EXPECT_EQ(TString("Unable to convert a string from encoding 'UTF-8' to 'no-such-encoding'"),
      rException.Message());
  }

  try
  {
    Decoded.SetFromCStringArray(Array, "no-such-encoding", false);
    ADD_FAILURE() << "no exception";
  }
  catch (const TReadableException& rException)
  {
    EXPECT_EQ(TString("Unable to convert a string from encoding 'no-such-encoding' to 'UTF-8'"),
      rException.Message());
  }
}
