/*
 * Pins down the observable behaviour of TString with googletest cases, from buffer sharing through
 * searching, editing and splitting to comparison. Sharing is checked by comparing the pointers
 * that Chars() returns, since equal text alone can't tell a shared buffer from a copy. List
 * results go through gPieces into standard vectors, so that one comparison covers count, order and
 * contents, while PrintTo makes strings readable in failure messages. The cases build their own
 * strings, but they rely on the static constants having been set up before they run. The case that
 * makes the heap refuse memory must switch that off again for the cases after it.
 */
#include "Framework/CoreTypes/Source/String.h"

#include "Framework/CoreTypes/Source/Exception.h"
#include "Framework/CoreTypes/Source/Memory.h"

#include "Framework/CoreTypes/Test/CoreTypesTestEnvironment.h"

#include <gtest/gtest.h>

#include <cstring>
#include <ostream>
#include <string>
#include <vector>

// Readable failure messages.
void PrintTo(const TString& String, std::ostream* pStream)
{
  *pStream << '"' << String.StdCString(TString::kUtf8) << '"';
}

namespace
{
  // Converts to standard strings so that expectations can be written as brace lists of literals.
  // Empty pieces are kept: an empty list gives an empty vector, which differs from a list with one
  // empty string.
  std::vector<std::string> gPieces(const TList<TString>& List)
  {
    std::vector<std::string> Result;
    for (int i = 0; i < List.Size(); ++i)
    {
      Result.push_back(List[i].StdCString(TString::kUtf8));
    }
    return Result;
  }

  // Uses inside EXPECT_EQ need parentheses around TPieces{ ... }, because the preprocessor would
  // otherwise take the commas between the braces as separators of macro arguments.
  typedef std::vector<std::string> TPieces;
}

// -----------------------------------------------------------------------------
// Buffer sharing
// -----------------------------------------------------------------------------

TEST(TStringTest, EmptyStringsShareOneBuffer)
{
  const TString Default;
  const TString FromEmptyText(u"");
  const TString FromNull(static_cast<const char16_t*>(nullptr));
  const TString FromEmptyLiteral("");
  TString Emptied("abc");
  // This string held text before, so Empty() has to return to the common buffer and not just
  // shorten its own.
  Emptied.Empty();
  TString Assigned("x");
  Assigned = u"";

  EXPECT_TRUE(Default.IsEmpty());
  EXPECT_EQ(Default.Size(), 0);
  EXPECT_EQ(FromEmptyText.Chars(), Default.Chars());
  EXPECT_EQ(FromNull.Chars(), Default.Chars());
  EXPECT_EQ(FromEmptyLiteral.Chars(), Default.Chars());
  EXPECT_EQ(Emptied.Chars(), Default.Chars());
  EXPECT_EQ(Assigned.Chars(), Default.Chars());

  // Empty results of the extracting operations share it as well.
  EXPECT_EQ(TString("hello").SubString(5, 7).Chars(), Default.Chars());
  // The leading separator makes piece 0 empty.
  EXPECT_EQ(TString(",ab").SplitAt(u',')[0].Chars(), Default.Chars());
  // Empty text still has one paragraph, so index 0 exists.
  EXPECT_EQ(TString().Paragraphs()[0].Chars(), Default.Chars());
  EXPECT_EQ((TString("ab") * 0).Chars(), Default.Chars());
}

TEST(TStringTest, CopiesShareTheBufferUntilAWrite)
{
  const TString Original("hello");
  TString Copy(Original);
  TString Assigned;
  Assigned = Original;

  EXPECT_EQ(Copy.Chars(), Original.Chars());
  EXPECT_EQ(Assigned.Chars(), Original.Chars());

  // Writes that change nothing copy nothing.
  Copy.SetChar(0, u'h');
  // The text has no 'x', is already lower case and holds no newline. Each call has to find that
  // out before it gives the string a buffer of its own.
  Copy.ReplaceChar(u'x', u'y');
  Copy.ToLower();
  Copy.RemoveNewlines();
  EXPECT_EQ(Copy.Chars(), Original.Chars());

  Copy.SetChar(0, u'j');
  EXPECT_NE(Copy.Chars(), Original.Chars());
  EXPECT_EQ(Copy, TString("jello"));
  EXPECT_EQ(Original, TString("hello"));
  // A write detaches only the string that is written to; the remaining two still share.
  EXPECT_EQ(Assigned.Chars(), Original.Chars());

  // Every kind of edit leaves the sharing strings alone.
  struct TEdit
  {
    const char* mpName;
    // A plain function pointer is enough, as the lambdas in the table capture nothing and convert
    // to it.
    void (*mpEdit)(TString&);
    const char* mpExpected;
  };
  // Ranges exclude their end: DeleteRange(1, 3) takes out indices 1 and 2, so "hello" becomes
  // "hlo". The last entry first puts a space over the 'o' at index 4, so that there is something
  // to strip.
  const TEdit Edits[] = {
    { "Append", [](TString& s) { s.Append(TString("!")); }, "hello!" },
    { "Insert", [](TString& s) { s.Insert(0, TString(">")); }, ">hello" },
    { "DeleteChar", [](TString& s) { s.DeleteChar(0); }, "ello" },
    { "DeleteRange", [](TString& s) { s.DeleteRange(1, 3); }, "hlo" },
    { "ReplaceChar", [](TString& s) { s.ReplaceChar(u'l', u'L'); }, "heLLo" },
    { "Replace", [](TString& s) { s.Replace(TString("ll"), TString("LL")); }, "heLLo" },
    { "ToUpper", [](TString& s) { s.ToUpper(); }, "HELLO" },
    { "StripTraillingWhitespace", [](TString& s) { s.SetChar(4, u' ').StripTraillingWhitespace(); }, "hell" },
  };
  for (const TEdit& Edit : Edits)
  {
    // A new copy for each edit, so that each one starts on a buffer shared with Original and has
    // to detach from it.
    TString Shared(Original);
    Edit.mpEdit(Shared);
    EXPECT_EQ(Shared, TString(Edit.mpExpected)) << Edit.mpName;
    EXPECT_EQ(Original, TString("hello")) << Edit.mpName;
  }
}

TEST(TStringTest, MoveTakesOverTheBuffer)
{
  TString Source("text");
  // Taken before the move, because Source can't be relied on to show this buffer afterwards.
  const char16_t* pChars = Source.Chars();

  TString Moved(std::move(Source));
  EXPECT_EQ(Moved.Chars(), pChars);

  TString Target("other");
  // Unlike the construction above, the target already has text of its own to give up here.
  Target = std::move(Moved);
  EXPECT_EQ(Target.Chars(), pChars);
  EXPECT_EQ(Target, TString("text"));

  // A moved-from string may be assigned again.
  Source = TString("again");
  EXPECT_EQ(Source, TString("again"));
}

TEST(TStringTest, PreallocatedSpaceTakesAppendsInPlace)
{
  TString String;
  String.PreallocateSpace(8);
  // Read only after the reservation, which may itself have changed the buffer.
  const char16_t* pChars = String.Chars();
  EXPECT_TRUE(String.IsEmpty());

  // Eight appends fill the reserved room exactly, so the terminator must not be counted in the
  // size passed to PreallocateSpace.
  for (int i = 0; i < 8; ++i)
  {
    String.AppendChar(u'a' + i);
  }
  EXPECT_EQ(String.Chars(), pChars);
  EXPECT_EQ(String, TString("abcdefgh"));

  // Shortened text keeps its capacity; later inserts reuse it.
  String.DeleteRange(0, 4);
  String.Insert(0, TString("1234"));
  // Four units went and four came, so the text is back at eight and still fits.
  EXPECT_EQ(String.Chars(), pChars);
  EXPECT_EQ(String, TString("1234efgh"));

  // The next append needs more room.
  String.AppendChar(u'!');
  EXPECT_NE(String.Chars(), pChars);
  EXPECT_EQ(String, TString("1234efgh!"));
}

TEST(TStringTest, InsertingAStringIntoItself)
{
  TString String;
  // With room reserved, the insert can work in place. That is the hard case, since opening the gap
  // moves the very text that is being inserted.
  String.PreallocateSpace(20);
  String.Append(TString("abc"));

  // "a", then the whole "abc", then the rest "bc" gives "aabcbc".
  String.Insert(1, String);
  EXPECT_EQ(String, TString("aabcbc"));

  // The argument points into the string's own buffer, at the "bc" from index 4. It ends at the
  // terminator that the append overwrites, so its length has to be known before anything is
  // written.
  String.Append(String.Chars() + 4);
  EXPECT_EQ(String, TString("aabcbcbc"));

  TString Small("xy");
  // Nothing was reserved here, so the source text must also survive a change of buffer during the
  // insert.
  Small.Prepend(Small);
  EXPECT_EQ(Small, TString("xyxy"));
}

TEST(TStringTest, OutOfMemoryLeavesTheStringValid)
{
  // 600000 units of two bytes are 1200000 bytes, above the 1 MiB (1048576 bytes) named below. The
  // string must exist before the heap starts to refuse.
  TString Big = TString("x") * 600000;

  TString String("keep");

  // Requests above 1 MiB are refused at once when the heap says no.
  TMemory::SetHeapRefusesForTests(true);
  EXPECT_THROW(String.PreallocateSpace(600000), TOutOfMemoryException);
  EXPECT_EQ(String, TString("keep"));
  EXPECT_THROW(String.Append(Big), TOutOfMemoryException);
  EXPECT_EQ(String, TString("keep"));
  // Leaving out the first unit rules out sharing Big's buffer, so this has to ask for 599999 units
  // of new memory.
  EXPECT_THROW(Big.SubString(1, 600000), TOutOfMemoryException);
  // The checks above are EXPECT and not ASSERT, so a failure still gets here. Returning early
  // would leave the heap refusing for the cases that follow.
  TMemory::SetHeapRefusesForTests(false);
  TMemory::ResetEmergencyReserveUseForTests();

  EXPECT_EQ(Big.Size(), 600000);
}

// -----------------------------------------------------------------------------
// Access
// -----------------------------------------------------------------------------

TEST(TStringTest, SizeAccessAndCharacterTests)
{
  const TString String("abc");
  EXPECT_EQ(String.Size(), 3);
  EXPECT_EQ(String[0], u'a');
  // The index Size() may be read and gives the terminator.
  EXPECT_EQ(String[3], 0);
  EXPECT_TRUE(String.IsNotEmpty());

  EXPECT_TRUE(String.StartsWithChar(u'a'));
  EXPECT_FALSE(String.StartsWithChar(u'b'));
  EXPECT_TRUE(String.EndsWithChar(u'c'));
  // The terminator is not a character of the text, so even asking for 0 gives false on an empty
  // string.
  EXPECT_FALSE(TString().StartsWithChar(0));
  EXPECT_FALSE(TString().EndsWithChar(0));

  EXPECT_TRUE(TString().IsPureAscii());
  EXPECT_TRUE(TString("~~~").IsPureAscii());
  // 0x7F is a 7-bit code but a control character, and it doesn't count as pure ASCII; '~' (0x7E)
  // just before it does.
  EXPECT_FALSE(TString("a\x7F").IsPureAscii());
  EXPECT_FALSE(TString(u"\u00E9").IsPureAscii());
}

TEST(TStringTest, FourCharCodeTakesTheBytesInMemoryOrder)
{
  struct TCase
  {
    const char16_t* mpText;
    unsigned char mBytes[4];
  };
  // Text shorter than four characters is filled up with spaces, and longer text is cut after the
  // fourth.
  const TCase kCases[] =
  {
    {u"ab", {'a', 'b', ' ', ' '}},
    {u"abcdef", {'a', 'b', 'c', 'd'}},
    {u"", {' ', ' ', ' ', ' '}},
    // The low eight bits of each character.
    {u"\u0141\u00e9", {0x41, 0xE9, ' ', ' '}},
  };
  for (const TCase& Case : kCases)
  {
    const int32_t Code = TString(Case.mpText).FourCharCode();
    unsigned char Bytes[4];
    // Looks at the integer's bytes as they lie in memory, so the table holds for either byte
    // order.
    std::memcpy(Bytes, &Code, sizeof(Bytes));
    EXPECT_EQ(std::memcmp(Bytes, Case.mBytes, sizeof(Bytes)), 0) << std::hex << Code;
  }

  // The identifiers of the host binding's vendor-specific calls.
  EXPECT_EQ(TString("SerP").FourCharCode(), 0x50726553);
  // Unlike the table, these numbers assume a little-endian machine: 's' (0x73) lies at the lowest
  // address and is the lowest byte, 'A' (0x41) is the highest.
  EXPECT_EQ(TString("sCeA").FourCharCode(), 0x41654373);
}

TEST(TStringTest, ConstructionFromRangesAndLiterals)
{
  const char16_t Text[] = u"hello";
  // The end pointer is excluded: units 1 to 3 give "ell". A reversed range, as in the next check,
  // counts as empty and must not lead to a negative length.
  EXPECT_EQ(TString(Text + 1, Text + 4), TString("ell"));
  EXPECT_TRUE(TString(Text + 3, Text + 1).IsEmpty());
  EXPECT_TRUE(TString(Text, Text).IsEmpty());

  EXPECT_EQ(TString("a\tb"), TString(u"a\tb"));
  EXPECT_EQ(TString::SNewLine(), TString(u"\n"));
}

TEST(TStringTest, ConstantsAreSetByTheStartUp)
{
  EXPECT_TRUE(TString::sInitialized);
  EXPECT_EQ(TString::sMinus1, TString("-1"));
  EXPECT_EQ(TString::sTrue, TString("true"));
  EXPECT_EQ(TString::s0Point5Float, TString("0.5"));
  EXPECT_EQ(TString::sDollarM, TString("$M"));
  EXPECT_EQ(TString::sMinusInf, TString("-INF"));
  EXPECT_EQ(TString::sNaN, TString("NaN"));

  EXPECT_TRUE(TDefaultStringFormatConsts::sInitialized);
  EXPECT_EQ(TDefaultStringFormatConsts::sd, TString("%d"));
  // Nine significant digits are enough to read a float back unchanged, and seventeen do the same
  // for a double.
  EXPECT_EQ(TDefaultStringFormatConsts::s9g, TString("%.9g"));
  EXPECT_EQ(TDefaultStringFormatConsts::s17lg, TString("%.17lg"));
}

// -----------------------------------------------------------------------------
// Searching
// -----------------------------------------------------------------------------

TEST(TStringTest, FindCharacter)
{
  const TString String("abcabc");

  EXPECT_EQ(String.Find(u'b'), 1);
  // The start index takes part in the search, so a caller looking for the next match has to pass
  // the last one plus 1.
  EXPECT_EQ(String.Find(u'b', 2), 4);
  EXPECT_EQ(String.Find(u'b', 5), -1);
  EXPECT_EQ(String.Find(u'z'), -1);

  // Backwards from Size() finds the last occurrence.
  EXPECT_EQ(String.Find(u'c', String.Size(), true), 5);
  EXPECT_EQ(String.Find(u'a', 2, true), 0);
  EXPECT_EQ(String.Find(u'c', 1, true), -1);

  // A start outside 0 to Size() finds nothing and is not clamped. Size() is 6 here, so 7 is the
  // first value too high.
  EXPECT_EQ(String.Find(u'a', -1), -1);
  EXPECT_EQ(String.Find(u'a', 7), -1);
  EXPECT_EQ(String.Find(u'a', 7, true), -1);
}

TEST(TStringTest, FindText)
{
  const TString String("abcabc");

  EXPECT_EQ(String.Find(TString("bc")), 1);
  EXPECT_EQ(String.Find(TString("bc"), 2), 4);
  // Only one unit is left from index 5, too few for a text of two.
  EXPECT_EQ(String.Find(TString("bc"), 5), -1);
  EXPECT_EQ(String.Find(TString("abcabc")), 0);
  EXPECT_EQ(String.Find(TString("abcabcd")), -1);

  EXPECT_EQ(String.Find(TString("bc"), String.Size(), true), 4);
  // Going backwards, the start limits where a match may begin, not where it ends: from 3 the match
  // at 4 is out of reach and the one at 1 is found.
  EXPECT_EQ(String.Find(TString("bc"), 3, true), 1);
  EXPECT_EQ(String.Find(TString("bc"), 0, true), -1);

  // Empty text is never found, unlike with std::string::find, which returns the start position for
  // it.
  EXPECT_EQ(String.Find(TString()), -1);
  EXPECT_EQ(TString().Find(TString("a")), -1);
  EXPECT_EQ(String.Find(TString("a"), 7), -1);
  EXPECT_EQ(String.Find(TString("a"), -1), -1);

  EXPECT_TRUE(String.Contains(TString("ca")));
  EXPECT_FALSE(String.Contains(TString("CA")));
  EXPECT_FALSE(String.Contains(TString()));
}

TEST(TStringTest, FindIgnoringCase)
{
  const TString String("xAbCx");

  EXPECT_EQ(String.FindIgnoreCase(TString("abc")), 1);
  EXPECT_EQ(String.FindIgnoreCase(TString("X"), 4, true), 4);
  EXPECT_EQ(String.FindIgnoreCase(TString("X"), 3, true), 0);
  EXPECT_TRUE(String.ContainsIgnoreCase(TString("BC")));

  // A start of Size() is outside the range, also backwards.
  EXPECT_EQ(String.FindIgnoreCase(TString("x"), String.Size()), -1);
  // Find accepts Size() as a backwards start, so a call can't be switched between the two
  // functions without adjusting the index.
  EXPECT_EQ(String.FindIgnoreCase(TString("x"), String.Size(), true), -1);
  EXPECT_EQ(String.FindIgnoreCase(TString()), -1);
}

TEST(TStringTest, CountStartsWithEndsWith)
{
  // Matches don't overlap: "aaaa" holds "aa" at 0 and 2, and the one at 1 is not counted.
  EXPECT_EQ(TString("aaaa").Count(TString("aa")), 2);
  EXPECT_EQ(TString("aaa").Count(TString("aa")), 1);
  EXPECT_EQ(TString().Count(TString("a")), 0);
  EXPECT_EQ(TString("abc").Count(TString()), 0);
  EXPECT_EQ(TString("a.b.c").CountChar(u'.'), 2);

  const TString String("Hello");
  EXPECT_TRUE(String.StartsWith(TString("He")));
  EXPECT_FALSE(String.StartsWith(TString("he")));
  EXPECT_TRUE(String.StartsWithIgnoreCase(TString("he")));
  EXPECT_TRUE(String.EndsWith(TString("llo")));
  EXPECT_TRUE(String.EndsWithIgnoreCase(TString("LLO")));
  EXPECT_TRUE(String.StartsWith(String));
  // Text longer than the string gives false and must not be compared beyond the string's ends.
  EXPECT_FALSE(String.StartsWith(TString("Hello!")));
  EXPECT_FALSE(String.EndsWith(TString("!Hello")));

  // Either side empty gives false.
  EXPECT_FALSE(TString().StartsWith(TString()));
  EXPECT_FALSE(TString().EndsWith(TString("a")));
  EXPECT_FALSE(String.StartsWith(TString()));
  EXPECT_FALSE(String.EndsWithIgnoreCase(TString()));
}

// -----------------------------------------------------------------------------
// Editing
// -----------------------------------------------------------------------------

TEST(TStringTest, InsertAppendDelete)
{
  TString String("ace");
  // Each index refers to the text as the previous call left it: "ace", "abce", "abcde", "abcdef".
  String.InsertChar(1, u'b').InsertChar(3, u'd').AppendChar(u'f');
  EXPECT_EQ(String, TString("abcdef"));

  // The code unit 0 inserts nothing.
  const char16_t* pChars = String.Chars();
  String.InsertChar(2, 0).AppendChar(0);
  EXPECT_EQ(String, TString("abcdef"));
  EXPECT_EQ(String.Chars(), pChars);

  String.Prepend(TString("<")).Append(TString(">")).Append(u"!");
  String += TString("?");
  EXPECT_EQ(String, TString("<abcdef>!?"));

  // After the '<' is gone, indices 6 to 8 hold ">!?".
  String.DeleteChar(0).DeleteRange(6, 9);
  EXPECT_EQ(String, TString("abcdef"));
  String.DeleteRange(2, 2);
  EXPECT_EQ(String, TString("abcdef"));

  String.Insert(3, TString());
  // The cast selects the overload for UTF-16 pointers; a null pointer inserts nothing, like empty
  // text.
  String.Insert(3, static_cast<const char16_t*>(nullptr));
  EXPECT_EQ(String, TString("abcdef"));
}

TEST(TStringTest, ReplaceAndRemove)
{
  TString String("aXbXc");
  String.Replace(TString("X"), TString("--"));
  EXPECT_EQ(String, TString("a--b--c"));

  // The inserted text is never searched again.
  TString Growing("aa");
  // Each of the two units is replaced once, giving four. Searching the inserted text too would
  // find a new "a" each time and not come to an end.
  Growing.Replace(TString("a"), TString("aa"));
  EXPECT_EQ(Growing, TString("aaaa"));

  TString Shrinking("aaaa");
  Shrinking.Replace(TString("aa"), TString());
  EXPECT_TRUE(Shrinking.IsEmpty());

  TString Unchanged("abc");
  const char16_t* pChars = Unchanged.Chars();
  // Three calls without effect: nothing to search for, a replacement equal to the match, and no
  // match. None of them may change the buffer.
  Unchanged.Replace(TString(), TString("x"));
  Unchanged.Replace(TString("b"), TString("b"));
  Unchanged.Replace(TString("z"), TString("y"));
  EXPECT_EQ(Unchanged.Chars(), pChars);

  TString First("abab");
  First.ReplaceFirst(TString("ab"), TString("X"));
  EXPECT_EQ(First, TString("Xab"));
  First.ReplaceFirstIgnoreCase(TString("AB"), TString("Y"));
  EXPECT_EQ(First, TString("XY"));

  TString Removing("xabcx");
  // RemoveFirst ignores case although its name doesn't say so, and so does RemoveLast below.
  Removing.RemoveFirst(TString("ABC"));
  EXPECT_EQ(Removing, TString("xx"));

  TString Last("abXab");
  Last.RemoveLast(TString("AB"));
  EXPECT_EQ(Last, TString("abX"));
  Last.RemoveFirst(TString("zz"));
  EXPECT_EQ(Last, TString("abX"));

  TString Chars("a.b.c");
  Chars.ReplaceChar(u'.', u'/');
  EXPECT_EQ(Chars, TString("a/b/c"));
}

TEST(TStringTest, CaseNewlinesTabsAndWhitespace)
{
  TString Mixed("MiXeD 1");
  // The case functions change the string they are called on, so each check works on a temporary
  // copy and Mixed stays as it is.
  EXPECT_EQ(TString(Mixed).ToLower(), TString("mixed 1"));
  EXPECT_EQ(TString(Mixed).ToUpper(), TString("MIXED 1"));

  // CR and LF are replaced one by one, so a Windows line end leaves two spaces.
  EXPECT_EQ(TString("a\r\nb").RemoveNewlines(), TString("a  b"));
  // A tab becomes a fixed number of spaces whatever its column; with real tab stops there would be
  // three here.
  EXPECT_EQ(TString("a\tb").TabsToSpaces(4), TString("a    b"));
  EXPECT_EQ(TString("abc\t").TabsToSpaces(4), TString("abc    "));
  // Strip does more than trim the ends: the tab between the letters comes out as two spaces.
  EXPECT_EQ(TString("\tx\ty ").Strip(), TString("x  y"));
  EXPECT_EQ(TString(" \t\n x y").StripLeadingWhitespace(), TString("x y"));
  EXPECT_EQ(TString("x y \t\r\n").StripTraillingWhitespace(), TString("x y"));
  EXPECT_TRUE(TString(" \t ").Strip().IsEmpty());
  EXPECT_TRUE(TString().Strip().IsEmpty());
}

// -----------------------------------------------------------------------------
// Extracting, splitting and joining
// -----------------------------------------------------------------------------

TEST(TStringTest, SubString)
{
  const TString Hello("hello");

  // The end index is excluded, and one beyond the text is clamped to its size. A negative start is
  // likewise raised to 0.
  EXPECT_EQ(Hello.SubString(2, 100), TString("llo"));
  EXPECT_EQ(Hello.SubString(1, 3), TString("el"));
  EXPECT_EQ(Hello.SubString(-5, 2), TString("he"));
  EXPECT_TRUE(Hello.SubString(5, 7).IsEmpty());
  EXPECT_TRUE(Hello.SubString(6, 7).IsEmpty());
  EXPECT_TRUE(Hello.SubString(3, 3).IsEmpty());
  EXPECT_TRUE(Hello.SubString(4, 2).IsEmpty());
  // An end of -1 stands for the end of the text.
  EXPECT_TRUE(TString().SubString(0, -1).IsEmpty());

  // The whole string is a copy sharing the buffer.
  EXPECT_EQ(Hello.SubString(0, -1).Chars(), Hello.Chars());
  // The range covers the whole text only once -3 has been raised to 0, so the check for sharing
  // has to follow the clamping.
  EXPECT_EQ(Hello.SubString(-3, 5).Chars(), Hello.Chars());
  EXPECT_NE(Hello.SubString(1, -1).Chars(), Hello.Chars());
}

TEST(TStringTest, SplitAtCharacters)
{
  // There is always one piece more than there are separators, and empty pieces are kept, so
  // positions in the list match positions in the text.
  EXPECT_EQ(gPieces(TString("a,,b").SplitAt(u',')), (TPieces{ "a", "", "b" }));
  EXPECT_EQ(gPieces(TString("a,").SplitAt(u',')), (TPieces{ "a", "" }));
  EXPECT_EQ(gPieces(TString(",").SplitAt(u',')), (TPieces{ "", "" }));
  EXPECT_EQ(gPieces(TString().SplitAt(u',')), (TPieces{ "" }));
  EXPECT_EQ(gPieces(TString("abc").SplitAt(u',')), (TPieces{ "abc" }));

  TList<char16_t> Separators;
  Separators.Append(u',');
  Separators.Append(u';');
  EXPECT_EQ(gPieces(TString("a;b,c").SplitAt(Separators)), (TPieces{ "a", "b", "c" }));
}

TEST(TStringTest, SplitAtStrings)
{
  // The four dashes are two separators with an empty piece between them.
  EXPECT_EQ(gPieces(TString("a--b----c").SplitAt(TString("--"))), (TPieces{ "a", "b", "", "c" }));
  // Separators never overlap.
  EXPECT_EQ(gPieces(TString("a---b").SplitAt(TString("--"))), (TPieces{ "a", "-b" }));
  // A separator cut off by the end of the text does not match.
  EXPECT_EQ(gPieces(TString("a-").SplitAt(TString("--"))), (TPieces{ "a-" }));
  EXPECT_EQ(gPieces(TString("a--").SplitAt(TString("--"))), (TPieces{ "a", "" }));
  EXPECT_EQ(gPieces(TString().SplitAt(TString("--"))), (TPieces{ "" }));

  // Separators are tried in list order; an empty one never matches.
  TList<TString> Separators;
  Separators.Append(TString());
  Separators.Append(TString("ab"));
  Separators.Append(TString("a"));
  // At index 1 "ab" is tried before "a" and wins. With the two in the other order the pieces would
  // be "x", "by" and "z".
  EXPECT_EQ(gPieces(TString("xabyaz").SplitAt(Separators)), (TPieces{ "x", "y", "z" }));
}

TEST(TStringTest, Paragraphs)
{
  struct TCase
  {
    const char* mpText;
    TPieces mLines;
  };
  // CR LF is one line break, but LF CR is two, and in "a\r\r\nb" the first CR stands alone. Text
  // that ends in a break has an empty last line.
  const TCase Cases[] = {
    { "", { "" } },
    { "one", { "one" } },
    { "a\r\nb\rc\n", { "a", "b", "c", "" } },
    { "a\n\rb", { "a", "", "b" } },
    { "\r\n\r\n", { "", "", "" } },
    { "a\r\r\nb", { "a", "", "b" } },
    { "\n", { "", "" } },
  };

  for (const TCase& Case : Cases)
  {
    const TString Text(Case.mpText);
    EXPECT_EQ(gPieces(Text.Paragraphs()), Case.mLines) << Case.mpText;
    // The count has to agree with the list in every case, as callers may use one to predict the
    // other.
    EXPECT_EQ(Text.NumberOfParagraphs(), static_cast<int>(Case.mLines.size())) << Case.mpText;
  }
}

TEST(TStringTest, SetFromParagraphs)
{
  TList<TString> Lines;
  Lines.Append(TString("a"));
  Lines.Append(TString("b"));

  TString Joined("old");
  // The old text is replaced, not appended to.
  Joined.SetFromParagraphs(Lines, TString(", "));
  EXPECT_EQ(Joined, TString("a, b"));

  Joined.SetFromParagraphs(TList<TString>(), TString(", "));
  EXPECT_TRUE(Joined.IsEmpty());

  // Only empty lines and no separator: the empty string.
  TList<TString> EmptyLines;
  EmptyLines.Append(TString());
  EmptyLines.Append(TString());
  Joined.SetFromParagraphs(EmptyLines, TString());
  EXPECT_EQ(Joined.Chars(), TString().Chars());

  Joined.SetFromParagraphs(EmptyLines, TString("|"));
  // Separators go only between lines, so two empty lines give exactly one.
  EXPECT_EQ(Joined, TString("|"));

  // Paragraphs and SetFromParagraphs are inverse for LF.
  const TString Text("first\n\nthird\n");
  TString Rejoined;
  Rejoined.SetFromParagraphs(Text.Paragraphs(), TString::SNewLine());
  // This holds for LF only: CR and CR LF would come back as LF.
  EXPECT_EQ(Rejoined, Text);

  // The lines may hold the string itself.
  TString Self("x");
  TList<TString> WithSelf;
  WithSelf.Append(Self);
  WithSelf.Append(Self);
  // The list entries may still share Self's buffer, so the old text must stay readable until the
  // new one is complete.
  Self.SetFromParagraphs(WithSelf, TString("+"));
  EXPECT_EQ(Self, TString("x+x"));
}

TEST(TStringTest, RepetitionAndConcatenation)
{
  const TString Ab("ab");
  EXPECT_EQ(Ab * 3, TString("ababab"));
  EXPECT_EQ(3 * Ab, TString("ababab"));
  EXPECT_TRUE((Ab * 0).IsEmpty());
  // A negative count is treated like 0.
  EXPECT_TRUE((Ab * -2).IsEmpty());
  // Repeating once needs no new text, so the result shares the buffer.
  EXPECT_EQ((Ab * 1).Chars(), Ab.Chars());
  EXPECT_TRUE((TString() * 5).IsEmpty());

  EXPECT_EQ(Ab + TString("c"), TString("abc"));
  EXPECT_EQ(TString("x") + TString("y") + TString("z"), TString("xyz"));
  EXPECT_EQ(Ab + u"!", TString("ab!"));
  EXPECT_EQ(u"<" + Ab, TString("<ab"));
  EXPECT_EQ(Ab, TString("ab"));
}

// -----------------------------------------------------------------------------
// Comparison
// -----------------------------------------------------------------------------

TEST(TStringTest, Comparison)
{
  // If the first text ends early the result is -1, whatever unit follows in the second. The other
  // way round, as in the next check, it is the unit itself, 'c' = 99, so callers should rely on
  // the sign only.
  EXPECT_EQ(ucscmp(u"ab", u"abc"), -1);
  EXPECT_EQ(ucscmp(u"abc", u"ab"), 99);
  EXPECT_EQ(ucscmp(u"abc", u"abc"), 0);
  EXPECT_EQ(ucscmp(u"", u""), 0);
  EXPECT_EQ(ucscmp(u"", u"a"), -1);
  EXPECT_EQ(ucscmp(u"b", u"a"), 1);
  // Where the first text has not ended it is the plain difference.
  EXPECT_EQ(ucscmp(u"a", u"c"), -2);
  // A 16-bit wchar_t (Windows) holds U+1F600 as a surrogate pair.
  EXPECT_EQ(ucscmp(u"\uFFFF", L"\U0001F600"),
    sizeof(wchar_t) == 4 ? 0xFFFF - 0x1F600 : 0xFFFF - 0xD83D);
  EXPECT_EQ(ucscmp(u"ab", L"ab"), 0);

  const TString A("a");
  const TString B("b");
  const TString Upper("B");
  EXPECT_TRUE(A < B);
  EXPECT_FALSE(B < A);
  // 'B' (66) lies below 'a' (97), so upper-case ASCII letters sort before all lower-case ones.
  EXPECT_TRUE(Upper < A);  // code-unit order
  EXPECT_TRUE(TString() < A);
  EXPECT_FALSE(A < A);
  EXPECT_TRUE(A != B);
  EXPECT_FALSE(gStringsEqual(A, B));
  EXPECT_TRUE(gStringsEqual(A, TString(u"a")));
  EXPECT_LT(gSortStringCompare(A, B), 0);
  EXPECT_GT(gSortStringCompare(B, A), 0);

  EXPECT_TRUE(A == u"a");
  EXPECT_TRUE(A == L"a");
  // The longer wide text must not count as equal just because it begins with the string.
  EXPECT_FALSE(A == L"ab");
  EXPECT_TRUE(TString() == u"");
}
