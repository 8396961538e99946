#include "Framework/CoreTypes/Source/Base64.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

TArray<char> SBytes(const std::string& Text)
{
  TArray<char> Bytes((int)Text.size());
  if (!Text.empty())
  {
    std::memcpy(Bytes.FirstWrite(), Text.data(), Text.size());
  }
  return Bytes;
}

std::string SText(const TArray<char>& Bytes)
{
  return std::string(Bytes.FirstRead() ? Bytes.FirstRead() : "", (size_t)Bytes.Size());
}

std::string SEncoded(const std::string& Source)
{
  TArray<char> Dest;
  TStringConverter::ToBase64(SBytes(Source), Dest);
  return SText(Dest);
}

std::string SDecoded(const std::string& Source)
{
  TArray<char> Dest = SBytes("stale");
  TStringConverter::FromBase64(SBytes(Source), Dest);
  return SText(Dest);
}

} // namespace

TEST(TStringConverterTest, EncodesWithPaddingAndTerminator)
{
  // the terminating 0 is part of the encoded bytes
  EXPECT_EQ(SEncoded("abc"), std::string("YWJj\0", 5));
  EXPECT_EQ(SEncoded("a"), std::string("YQ==\0", 5));
  EXPECT_EQ(SEncoded("ab"), std::string("YWI=\0", 5));
  EXPECT_EQ(SEncoded(""), std::string("\0", 1));
  EXPECT_EQ(SEncoded("foobar"), std::string("Zm9vYmFy\0", 9));
  EXPECT_EQ(SEncoded(std::string("\xFF\xFE\x00\x80?", 5)), std::string("//4AgD8=\0", 9));
}

TEST(TStringConverterTest, DecodesTheEncodingOfEveryByte)
{
  std::string AllBytes;
  for (int i = 0; i < 256; ++i)
  {
    AllBytes += (char)i;
  }

  // all three tail lengths
  for (size_t Length : { (size_t)256, (size_t)255, (size_t)254, (size_t)1 })
  {
    const std::string Source = AllBytes.substr(256 - Length);
    TArray<char> Encoded;
    TStringConverter::ToBase64(SBytes(Source), Encoded);

    // the encoder's output, terminator and all, decodes back
    TArray<char> Decoded;
    TStringConverter::FromBase64(Encoded, Decoded);
    EXPECT_EQ(SText(Decoded), Source) << Length;
  }
}

TEST(TStringConverterTest, DecodingRules)
{
  struct TCase { std::string mSource; std::string mExpected; };
  const TCase kCases[] = {
    { "YWJj", "abc" },
    { "YQ==", "a" },
    { "YWI=", "ab" },
    { "YW\r\nJj", "abc" },        // line breaks are skipped
    { "YW Jj", "a`\t" },           // a space counts as 0
    { "YQ", "" },                 // a group without padding is dropped
    { "YWJjZA", "abc" },          // only the incomplete tail is dropped
    { "YWJ", "" },
    { "Y=", "" },                 // one character before '=' gives nothing
    { "=YWJj", "" },              // '=' ends the data
    { "YQ==YWJj", "a" },
    { "", "" },
  };

  for (const TCase& Case : kCases)
  {
    EXPECT_EQ(SDecoded(Case.mSource), Case.mExpected) << Case.mSource;
  }
}

// Truncated input: each source array is allocated with exactly its size, so
// reading past the end is caught by AddressSanitizer.
TEST(TStringConverterTest, TruncatedInputIsNeverReadPastItsEnd)
{
  const std::string Full = "TW9ydmV4Mg==";
  for (size_t Length = 0; Length <= Full.size(); ++Length)
  {
    const std::string Truncated = Full.substr(0, Length);
    TArray<char> Source = SBytes(Truncated);
    TArray<char> Dest;
    TStringConverter::FromBase64(Source, Dest);

    const size_t CompleteGroups = Length / 4;
    std::string Expected = std::string("Morvex2").substr(0, CompleteGroups * 3);
    if (Length >= 11) // "TW9ydmV4Mg=" already ends the data with its '='
    {
      Expected = "Morvex2";
    }
    EXPECT_EQ(SText(Dest), Expected) << Truncated;
  }
}
