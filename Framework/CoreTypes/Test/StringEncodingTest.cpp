/*
 * Checks how TString turns UTF-16 text into bytes and back: with its UTF-8 and ASCII coders,
 * through iconv for named encodings, and in the encoding of the user's locale. The helpers reduce
 * both sides to plain bytes or code units, so comparisons do not depend on the conversions under
 * test. Input that cannot be converted becomes question marks, while an unknown encoding name
 * throws. Two kinds of state reach beyond a single call: the per-thread ring of buffers behind
 * CString, and the LC_ALL variable, which the locale test changes only within a scope.
 */
#include "Framework/CoreTypes/Source/String.h"

#include "Framework/CoreTypes/Source/Exception.h"

#include "Framework/CoreTypes/Test/TestPlatform.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

namespace
{
  // Unsigned, so that bytes such as 0xC3 can be listed and compared without sign trouble.
  typedef std::vector<unsigned char> TBytes;

  // Measures up to the terminator, so it suits C strings only; the overload for arrays takes the
  // size and keeps zero bytes.
  TBytes gBytes(const char* pString)
  {
    return TBytes(pString, pString + std::strlen(pString));
  }

  TBytes gBytes(const TArray<char>& Array)
  {
    const unsigned char* pBegin = reinterpret_cast<const unsigned char*>(Array.FirstRead());
    return TBytes(pBegin, pBegin + Array.Size());
  }

  // An array of exactly the given bytes (no terminator), so that the
  // sanitizers catch every read past the input.
  TArray<char> gArray(const TBytes& Bytes)
  {
    TArray<char> Array(static_cast<int>(Bytes.size()));
    for (size_t i = 0; i < Bytes.size(); ++i)
    {
      Array[static_cast<int>(i)] = static_cast<char>(Bytes[i]);
    }
    return Array;
  }

  // Copies up to the first zero unit. Comparing units instead of characters makes lone surrogates
  // visible.
  std::u16string gUnits(const TString& String)
  {
    return std::u16string(String.Chars());
  }

  // Sets LC_ALL for the calling test and puts everything back afterwards.
  class TScopedEnvironmentLocale
  {
  public:
    explicit TScopedEnvironmentLocale(const char* pLocale)
    {
      // The pointer refers to the environment itself and may not survive the change below, so the
      // text is copied into mOld first.
      const char* pOld = std::getenv("LC_ALL");
      // A variable that was unset must be removed again afterwards, which an empty mOld alone
      // could not tell from one set to empty text.
      mHadOld = pOld != nullptr;
      if (mHadOld)
      {
        mOld = pOld;
      }
      TTestPlatform::SetEnvironment("LC_ALL", pLocale);
    }

    ~TScopedEnvironmentLocale()
    {
      if (mHadOld)
      {
        TTestPlatform::SetEnvironment("LC_ALL", mOld);
      }
      else
      {
        TTestPlatform::UnsetEnvironment("LC_ALL");
      }
    }

  private:
    bool mHadOld;
    std::string mOld;
  };
}

// -----------------------------------------------------------------------------
// Built-in UTF-8 coder
// -----------------------------------------------------------------------------

TEST(TStringEncodingTest, Utf8EncodesEveryCodeUnitByItself)
{
  EXPECT_EQ(gBytes(TString(u"\u00E9").CString(TString::kUtf8)), (TBytes{ 0xC3, 0xA9 }));
  // U+20AC is 0010 000010 101100 in groups of 4, 6 and 6 bits, which gives E2, 82 and AC.
  EXPECT_EQ(gBytes(TString(u"\u20AC").CString(TString::kUtf8)), (TBytes{ 0xE2, 0x82, 0xAC }));
  // The code points sit on both sides of the limits between one, two and three bytes: 7F and 80,
  // 7FF and 800.
  EXPECT_EQ(gBytes(TString(u"\u007F\u0080\u07FF\u0800\uFFFF").CString(TString::kUtf8)),
    (TBytes{ 0x7F, 0xC2, 0x80, 0xDF, 0xBF, 0xE0, 0xA0, 0x80, 0xEF, 0xBF, 0xBF }));

  // A surrogate pair is one four-byte sequence (XML readers reject encoded
  // surrogates); a lone surrogate is still encoded by itself.
  EXPECT_EQ(gBytes(TString(u"\U0001F600").CString(TString::kUtf8)),
    (TBytes{ 0xF0, 0x9F, 0x98, 0x80 }));
  // The highest and the lowest code point that need a surrogate pair.
  EXPECT_EQ(gBytes(TString(u"\U0010FFFF\U00010000").CString(TString::kUtf8)),
    (TBytes{ 0xF4, 0x8F, 0xBF, 0xBF, 0xF0, 0x90, 0x80, 0x80 }));
  // The exclamation mark must survive: a high surrogate may take the next unit along only if that
  // is a low surrogate.
  EXPECT_EQ(gBytes(TString(u"\xD83D!").CString(TString::kUtf8)),
    (TBytes{ 0xED, 0xA0, 0xBD, '!' }));

  // The file-system encoding is UTF-8 as well.
  EXPECT_STREQ(TString(u"a\u00E9").CString(TString::kFileSystemEncoding), "a\xC3\xA9");

  TArray<char> Array;
  TString(u"x\u20AC").CreateCStringArray(Array, TString::kUtf8);
  // Four bytes and no terminator: the array's size alone marks the end.
  EXPECT_EQ(gBytes(Array), (TBytes{ 'x', 0xE2, 0x82, 0xAC }));
  EXPECT_EQ(TString(u"x\u20AC").StdCString(TString::kUtf8), std::string("x\xE2\x82\xAC"));
}

TEST(TStringEncodingTest, Utf8RoundTrips)
{
  const char16_t* const Texts[] = {
    u"plain ASCII",
    u"caf\u00E9 \u20AC \u4E2D\u6587 \uFFFD",
    u"smile \U0001F600 and \U00010348",  // surrogate pairs stay pairs
    u"\xD800 lone surrogates \xDFFF",
  };

  for (const char16_t* pText : Texts)
  {
    const TString Original(pText);

    // The C string is a temporary buffer of the ring, used up here before further calls can
    // overwrite it.
    const TString FromCString(Original.CString(TString::kUtf8), TString::kUtf8);
    EXPECT_EQ(gUnits(FromCString), gUnits(Original));

    TArray<char> Array;
    Original.CreateCStringArray(Array, TString::kUtf8);
    TString FromArray;
    FromArray.SetFromCStringArray(Array, "UTF-8");
    // The text with lone surrogates must come back as well, so encoder and decoder have to treat
    // them alike.
    EXPECT_EQ(gUnits(FromArray), gUnits(Original));
  }
}

TEST(TStringEncodingTest, MalformedUtf8DecodesToQuestionMarksWithinTheInput)
{
  struct TCase
  {
    TBytes mBytes;
    std::u16string mExpected;
  };
  // A malformed sequence gives one question mark, however many bytes its lead byte claims: F8 with
  // its four followers is skipped whole, and the A after it is kept. F4 90 80 80 would be
  // 0x110000, one above the last code point.
  const TCase Cases[] = {
    { { 0x41, 0x80, 0x42 }, u"A?B" },
    { { 0xC3, 0xA9 }, u"\u00E9" },
    { { 0xF0, 0x9F, 0x98, 0x80 }, u"\U0001F600" },    // beyond U+FFFF: a pair
    { { 0xF0, 0x9F, 0x98, 0x80, 0x41 }, u"\U0001F600A" },
    { { 0xF4, 0x90, 0x80, 0x80, 0x41 }, u"?A" },       // above U+10FFFF
    { { 0xF0, 0x80, 0x80, 0x80, 0x41 }, u"?A" },       // overlong below U+10000
    { { 0xF8, 0x88, 0x80, 0x80, 0x80, 0x41 }, u"?A" }, // 5-byte lead
    { { 0xFC, 0x84, 0x80, 0x80, 0x80, 0x80, 0x41 }, u"?A" },
    { { 0xFE, 0x41 }, u"?A" },
    { { 0xFF }, u"?" },
    // Truncated sequences at the end of the input: one '?' and stop.
    { { 0xC3 }, u"?" },
    { { 0x41, 0xC3 }, u"A?" },
    { { 0xE2 }, u"?" },
    { { 0xE2, 0x82 }, u"?" },
    { { 0x41, 0xE2, 0x82 }, u"A?" },
    { { 0xF0 }, u"?" },
    { { 0xF0, 0x9F, 0x98 }, u"?" },
    { { 0xF8, 0x88 }, u"?" },
    { { 0xFC, 0x84, 0x80, 0x80, 0x80 }, u"?" },
  };

  for (const TCase& Case : Cases)
  {
    const TArray<char> Array = gArray(Case.mBytes);

    TString FromArray;
    FromArray.SetFromCStringArray(Array, "UTF-8");
    EXPECT_EQ(gUnits(FromArray), Case.mExpected) << "case of " << Case.mBytes.size() << " bytes";

    // The same as a C string in a heap block of exactly its length + 1.
    char* pCString = static_cast<char*>(std::malloc(Case.mBytes.size() + 1));
    std::memcpy(pCString, Case.mBytes.data(), Case.mBytes.size());
    // The terminator is the last byte of the block, so a decoder that trusted the lead byte of a
    // truncated sequence would read beyond the allocation.
    pCString[Case.mBytes.size()] = 0;
    EXPECT_EQ(gUnits(TString(pCString, TString::kUtf8)), Case.mExpected);
    std::free(pCString);
  }
}

TEST(TStringEncodingTest, DecodingStopsAtTheFirstZeroByte)
{
  TString String;
  // The array has four elements, but the zero ends the text before its size does.
  String.SetFromCStringArray(gArray({ 'a', 'b', 0, 'c' }), "UTF-8");
  EXPECT_EQ(String, TString("ab"));

  String.SetFromCStringArray(gArray({ 0, 'c' }), "UTF-8");
  EXPECT_TRUE(String.IsEmpty());

  String.SetFromCStringArray(TArray<char>(), TString::kUtf8);
  EXPECT_TRUE(String.IsEmpty());

  // The cast selects the constructor for char text; a null pointer gives an empty string.
  EXPECT_TRUE(TString(static_cast<const char*>(nullptr), TString::kUtf8).IsEmpty());
  EXPECT_TRUE(TString("", TString::kUtf8).IsEmpty());
}

// -----------------------------------------------------------------------------
// ASCII and wide text
// -----------------------------------------------------------------------------

TEST(TStringEncodingTest, Ascii)
{
  EXPECT_STREQ(TString(u"a\u00E9b").CString(TString::kAscii), "a?b");
  // The highest ASCII character kept is 126: both 0x7F and the lone surrogate are replaced.
  EXPECT_STREQ(TString(u"x\x7Fy\xD83D").CString(TString::kAscii), "x?y?");

  TArray<char> Array;
  TString(u"~\u0100").CreateCStringArray(Array, TString::kAscii);
  EXPECT_EQ(gBytes(Array), (TBytes{ '~', '?' }));

  // Byte 127 becomes '?' from a C string, but stays 127 from an array.
  EXPECT_EQ(gUnits(TString("a\x7F" "b", TString::kAscii)), u"a?b");
  TString FromArray;
  // The array holds no terminator, so its size has to limit the reading.
  FromArray.SetFromCStringArray(gArray({ 'a', 0x7F, 'b' }), TString::kAscii);
  EXPECT_EQ(gUnits(FromArray), u"a\u007Fb");

  // Bytes above 127 are no ASCII.
  EXPECT_EQ(gUnits(TString("a\xE9", TString::kAscii)), u"a?");
}

TEST(TStringEncodingTest, WideStrings)
{
  // 0x1F600 - 0x10000 = 0xF600; its upper ten bits, 0x3D, give D83D and its lower ten, 0x200, give
  // DE00.
  EXPECT_EQ(gUnits(TString(L"\U0001F600")), u"\xD83D\xDE00");
  EXPECT_EQ(gUnits(TString(L"a\u00E9\U00010000\U0010FFFF")), u"a\u00E9\xD800\xDC00\xDBFF\xDFFF");
  EXPECT_TRUE(TString(L"").IsEmpty());
  EXPECT_TRUE(TString(static_cast<const wchar_t*>(nullptr)).IsEmpty());

  TString Assigned("old");
  Assigned = L"n\u00E9w";
  EXPECT_EQ(gUnits(Assigned), u"n\u00E9w");
  // Assigning empty text must clear the old content, not leave it in place.
  Assigned = L"";
  EXPECT_TRUE(Assigned.IsEmpty());

  // No Unicode character above U+10FFFF.
  const wchar_t TooLarge[] = { L'a', static_cast<wchar_t>(0x110000), L'b', 0 };
  // The value beyond the range costs one question mark, and decoding goes on with the next
  // character.
  EXPECT_EQ(gUnits(TString(TooLarge)), u"a?b");
}

TEST(TStringEncodingTest, EmptyStrings)
{
  // Starts with three elements, so the conversion has to empty the array and not just leave it
  // alone.
  TArray<char> Array(3);
  TString().CreateCStringArray(Array, TString::kUtf8);
  EXPECT_EQ(Array.Size(), 0);

  TString().CreateCStringArray(Array, "ISO-8859-1");
  EXPECT_EQ(Array.Size(), 0);

  // An empty string answers with a valid empty C string, not with a null pointer.
  EXPECT_STREQ(TString().CString(TString::kUtf8), "");
  EXPECT_STREQ(TString().CString(TString::kPlatformEncoding), "");
  EXPECT_TRUE(TString().StdCString(TString::kAscii).empty());
}

// -----------------------------------------------------------------------------
// Temporary C strings
// -----------------------------------------------------------------------------

TEST(TStringEncodingTest, CStringRingStaysValidForFourMoreCalls)
{
  const TString First("first");
  const char* pFirst = First.CString(TString::kUtf8);
  // The TString dies at the end of this statement, but the characters live in the ring and not in
  // the string.
  const char* pSecond = TString("secnd").CString(TString::kUtf8);
  // Another encoding takes its buffer from the same ring.
  const char* pThird = TString("third").CString(TString::kAscii);

  // Empty strings take no buffer.
  EXPECT_STREQ(TString().CString(TString::kUtf8), "");

  // Takes the fourth buffer. Had the empty string above used one, this call would have overwritten
  // the first text.
  const char* pFourth = TString("forth").CString(TString::kUtf8);
  EXPECT_STREQ(pFirst, "first");
  EXPECT_STREQ(pSecond, "secnd");
  EXPECT_STREQ(pThird, "third");
  EXPECT_STREQ(pFourth, "forth");

  // The fifth call reuses the first buffer (no reallocation: the text is no
  // longer than before).
  const char* pFifth = TString("fifth").CString(TString::kUtf8);
  EXPECT_EQ(pFifth, pFirst);
  EXPECT_STREQ(pFirst, "fifth");
  // Reusing a buffer touches only the oldest text.
  EXPECT_STREQ(pSecond, "secnd");
}

TEST(TStringEncodingTest, CStringRingsArePerThread)
{
  const char* pMine = TString("mine").CString(TString::kUtf8);

  std::thread Other([]()
  {
    // Ten calls would run through a shared ring of four more than twice and overwrite the text
    // held by the main thread.
    for (int i = 0; i < 10; ++i)
    {
      TString("theirs").CString(TString::kUtf8);
    }
  });
  Other.join();

  EXPECT_STREQ(pMine, "mine");
}

// -----------------------------------------------------------------------------
// iconv
// -----------------------------------------------------------------------------

TEST(TStringEncodingTest, NamedEncodingsThroughIconv)
{
  TArray<char> Array;
  TString(u"caf\u00E9").CreateCStringArray(Array, "ISO-8859-1");
  EXPECT_EQ(gBytes(Array), (TBytes{ 'c', 'a', 'f', 0xE9 }));

  TString Decoded;
  Decoded.SetFromCStringArray(Array, "ISO-8859-1");
  EXPECT_EQ(gUnits(Decoded), u"caf\u00E9");

  // Every input byte that cannot be converted becomes one '?'.
  TString(u"a\u20ACb").CreateCStringArray(Array, "ISO-8859-1");
  // The conversion starts from UTF-8, where the euro sign takes three bytes, hence three question
  // marks for one character.
  EXPECT_EQ(gBytes(Array), gBytes("a???b"));

  Decoded.SetFromCStringArray(gArray({ 'a', 0xE9, 'b' }), "ASCII");
  // 0xE9 is a single input byte here, so it costs a single question mark.
  EXPECT_EQ(gUnits(Decoded), u"a?b");

  // An incomplete sequence at the end of the input.
  Decoded.SetFromCStringArray(gArray({ 'a', 0xC3 }), TString::kUtf8);
  EXPECT_EQ(gUnits(Decoded), u"a?");

  // Four-byte sequences decode to surrogate pairs here too.
  Decoded.SetFromCStringArray(gArray({ 'x', 0xF0, 0x9F, 0x98, 0x80, 'y' }), TString::kUtf8);
  EXPECT_EQ(gUnits(Decoded), u"x\U0001F600y");
}

TEST(TStringEncodingTest, IconvHandlesTextLargerThanOneChunk)
{
  // UCS-4 needs four times the bytes of the input: several output chunks.
  TString Long;
  // Room for the 1000 rounds of three units appended below.
  Long.PreallocateSpace(3000);
  for (int i = 0; i < 1000; ++i)
  {
    Long.Append(u"a\u00E9\u20AC");
  }

  TArray<char> Array;
  Long.CreateCStringArray(Array, "UCS-4LE");
  // UCS-4 uses four bytes per character, so the 3000 characters fill 12000 bytes.
  ASSERT_EQ(Array.Size(), 3000 * 4);
  const unsigned char* pBytes = reinterpret_cast<const unsigned char*>(Array.FirstRead());
  // Characters begin at bytes 0, 4 and 8, lowest byte first, so U+20AC reads AC, 20.
  EXPECT_EQ((TBytes{ pBytes[0], pBytes[4], pBytes[5], pBytes[8], pBytes[9] }),
    (TBytes{ 'a', 0xE9, 0x00, 0xAC, 0x20 }));
  // The last character begins at 2999 * 4 = 11996; it is right only if no chunk was lost, repeated
  // or cut within a character.
  EXPECT_EQ((TBytes{ pBytes[11996], pBytes[11997] }), (TBytes{ 0xAC, 0x20 }));

  // And back from a long 8-bit text.
  TString(u"\u00E9").CreateCStringArray(Array, "ISO-8859-1");
  TArray<char> Latin1(5000);
  for (int i = 0; i < Latin1.Size(); ++i)
  {
    // Array[0] holds the Latin-1 byte of the accented letter. It goes to the even positions, which
    // makes 2500 of 5000.
    Latin1[i] = (i % 2) ? 'x' : Array[0];
  }
  TString Back;
  Back.SetFromCStringArray(Latin1, "ISO-8859-1");
  ASSERT_EQ(Back.Size(), 5000);
  EXPECT_EQ(Back[0], u'\u00E9');
  EXPECT_EQ(Back[4999], u'x');
  EXPECT_EQ(Back.CountChar(u'\u00E9'), 2500);
}

TEST(TStringEncodingTest, UnconvertibleTextInAWideTargetIsAWideQuestionMark)
{
  // A lone surrogate is no valid UTF-8 for iconv: each of its three bytes
  // becomes one '?' written in the target encoding.
  TArray<char> Array;
  TString(u"a\xD800").CreateCStringArray(Array, "UTF-16LE");
  // The target names its byte order, so no byte order mark comes before the text.
  EXPECT_EQ(gBytes(Array), (TBytes{ 'a', 0, '?', 0, '?', 0, '?', 0 }));
}

TEST(TStringEncodingTest, UnknownEncodingThrowsAReadableException)
{
  TArray<char> Array;
  try
  {
    TString("text").CreateCStringArray(Array, "no-such-encoding");
    // Reached only if the conversion did not throw; without it the test would pass silently.
    FAIL() << "no exception";
  }
  catch (const TReadableException& Exception)
  {
    EXPECT_EQ(Exception.Message(),
      TString("Unable to convert a string from encoding 'UTF-8' to 'no-such-encoding'"));
  }

  TString String;
  // Decoding from an unknown encoding has to fail in the same way as encoding into one.
  EXPECT_THROW(String.SetFromCStringArray(gArray({ 'a' }), "no-such-encoding"), TReadableException);
}

TEST(TStringEncodingTest, PlatformEncodingFollowsTheUsersLocale)
{
  // Copied into a string, because later setlocale calls may overwrite the text that the returned
  // pointer refers to.
  const std::string LocaleBefore = std::setlocale(LC_CTYPE, nullptr);

  {
    // Changes only the environment; the test never calls setlocale to switch the locale, so the
    // conversion itself has to look up the user's setting.
    const TScopedEnvironmentLocale Locale("C");
    // The accented letter is two bytes in UTF-8 and neither fits this locale, so two question
    // marks appear.
    EXPECT_STREQ(TString(u"a\u00E9b").CString(TString::kPlatformEncoding), "a??b");
    EXPECT_EQ(gUnits(TString("a\xC3\xA9", TString::kPlatformEncoding)), u"a??");
  }

  {
    // The previous scope has already restored LC_ALL, so this object saves the original value and
    // not "C".
    const TScopedEnvironmentLocale Locale("C.UTF-8");
    EXPECT_STREQ(TString(u"a\u00E9b").CString(TString::kPlatformEncoding), "a\xC3\xA9" "b");
    EXPECT_EQ(gUnits(TString("a\xC3\xA9", TString::kPlatformEncoding)), u"a\u00E9");

    TString FromArray;
    FromArray.SetFromCStringArray(gArray({ 0xE2, 0x82, 0xAC }), TString::kPlatformEncoding);
    EXPECT_EQ(gUnits(FromArray), u"\u20AC");

    TArray<char> Array;
    TString(u"\u20AC").CreateCStringArray(Array, TString::kPlatformEncoding);
    EXPECT_EQ(gBytes(Array), (TBytes{ 0xE2, 0x82, 0xAC }));

    // The readable exception's text is in the platform encoding.
    const TReadableException Exception(TString(u"\u00E9chec"));
    // Checked while the UTF-8 locale is still in force, since the expected bytes depend on it.
    EXPECT_STREQ(Exception.what(), "\xC3\xA9" "chec");
  }

  // The conversions put the process locale back.
  EXPECT_EQ(std::string(std::setlocale(LC_CTYPE, nullptr)), LocaleBefore);
}

TEST(TStringEncodingTest, IconvNames)
{
  EXPECT_STREQ(TString::SIconvEncoding(TString::kPlatformEncoding), "");
  // File names have a fixed encoding that does not follow the locale.
  EXPECT_STREQ(TString::SIconvEncoding(TString::kFileSystemEncoding), "UTF-8");
  EXPECT_STREQ(TString::SIconvEncoding(TString::kAscii), "ASCII");
  EXPECT_STREQ(TString::SIconvEncoding(TString::kUtf8), "UTF-8");
  // The cast makes a value that matches none of the encodings above; the lookup must still return
  // a string and not a null pointer.
  EXPECT_STREQ(TString::SIconvEncoding(static_cast<TString::TCStringEncoding>(9)), "");
}
