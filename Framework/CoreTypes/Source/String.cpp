/*
 * Keeps zero-terminated 16-bit text in counted buffers that strings share until one of them is
 * changed. Copying a TString only adds a reference; an edit either calls MakeStringBufferUnique
 * and writes in place, or fills a new buffer and swaps it in. The length is not stored: Size()
 * walks to the terminator, while mAllocatedSize is the capacity in units, terminator included.
 * Empty strings share one buffer of capacity 0, which SInit creates and SExit lets go, so SInit
 * has to run before strings are used. Replacing and stripping are built on Insert and DeleteRange,
 * and text searches on gFindString.
 */
#include "Framework/CoreTypes/Source/String.h"

#include "Framework/CoreTypes/Source/Exception.h"
#include "Framework/CoreTypes/Source/Memory.h"

#include <cstdlib>
#include <cstring>
#include <cwctype>
#include <new>
#include <utility>

// =============================================================================
// Helpers
// =============================================================================

namespace
{
  // Counts 16-bit units, not characters: a surrogate pair counts as 2. pChars must not be null.
  int gUnicodeStringLength(const char16_t* pChars)
  {
    const char16_t* pEnd = pChars;
    while (*pEnd)
    {
      ++pEnd;
    }
    return static_cast<int>(pEnd - pChars);
  }

  // Maps one unit to one unit by the rules of the current C locale, so changing case never changes
  // a text's length. The halves of a surrogate pair are looked up separately.
  char16_t gLowerCase(char16_t Char)
  {
    return static_cast<char16_t>(::towlower(static_cast<wint_t>(Char)));
  }

  char16_t gUpperCase(char16_t Char)
  {
    return static_cast<char16_t>(::towupper(static_cast<wint_t>(Char)));
  }

  bool gIsTabOrWhiteSpace(char16_t Char)
  {
    // The explicit test makes a tab count as white space whatever the locale says.
    return Char == 9 || ::iswspace(static_cast<wint_t>(Char));
  }

  // Whether Pattern (of PatternSize units) matches the text at pText.
  bool gMatchesAt(const char16_t* pText, const char16_t* pPattern, int PatternSize)
  {
    // Nothing here looks for the end of the text: the caller guarantees that PatternSize units are
    // left at pText.
    for (int i = 0; i < PatternSize; ++i)
    {
      if (pText[i] != pPattern[i])
      {
        return false;
      }
    }
    return true;
  }

  bool gMatchesAtIgnoreCase(const char16_t* pText, const char16_t* pPattern, int PatternSize)
  {
    for (int i = 0; i < PatternSize; ++i)
    {
      if (gLowerCase(pText[i]) != gLowerCase(pPattern[i]))
      {
        return false;
      }
    }
    return true;
  }

  // Forwards: the first match at or after Start; backwards: the last match
  // at or before Start. Start is already validated by the caller.
  template <typename TMatcher>
  int gFindString(const char16_t* pText, int Size, const char16_t* pPattern,
    int PatternSize, int Start, bool Backwards, TMatcher Matcher)
  {
    if (PatternSize > Size)
    {
      return -1;
    }

    // The last index at which the pattern still fits. It bounds both directions, so the matcher
    // never reads beyond the text: with "abcabc" and "abc" it is 3, and a backward search from 5
    // begins at 3.
    const int LastPossible = Size - PatternSize;

    if (Backwards)
    {
      for (int i = (Start < LastPossible) ? Start : LastPossible; i >= 0; --i)
      {
        if (Matcher(pText + i, pPattern, PatternSize))
        {
          return i;
        }
      }
    }
    else
    {
      for (int i = Start; i <= LastPossible; ++i)
      {
        if (Matcher(pText + i, pPattern, PatternSize))
        {
          return i;
        }
      }
    }

    return -1;
  }
}

// =============================================================================
// TString::TStringBuffer
// =============================================================================

char16_t TString::TStringBuffer::sEmptyString[1] = { 0 };

TString::TStringBuffer::TStringBuffer()
  : mpChars(sEmptyString), mAllocatedSize(0)
{
}

// A capacity of -1 asks for just the text and its terminator: "abc" gets 4 units, 8 bytes. Any
// other capacity given together with a text must have room for all of it, since the copy is not
// cut to fit.
TString::TStringBuffer::TStringBuffer(const char16_t* pChars, int AllocatedSize)
  : mpChars(sEmptyString), mAllocatedSize(0)
{
  const int TextSizeWithTerminator = (pChars ? gUnicodeStringLength(pChars) : 0) + 1;

  if (AllocatedSize == -1)
  {
    AllocatedSize = TextSizeWithTerminator;
  }

  if (AllocatedSize <= 0)
  {
    return;
  }

  try
  {
    mpChars = static_cast<char16_t*>(TMemory::AllocSmallObject("#StringBuffer",
      static_cast<size_t>(AllocatedSize) * sizeof(char16_t)));
  }
  catch (const TOutOfMemoryException&)
  {
    // Callers notice the capacity of 0 and raise the error themselves, so
    // that the string they were changing keeps a valid buffer.
    mpChars = sEmptyString;
    return;
  }

  // Set only once the memory is there. A capacity above 0 therefore means that the buffer has
  // characters of its own that may be written.
  mAllocatedSize = AllocatedSize;

  if (pChars)
  {
    TMemory::CopyWord(mpChars, pChars, TextSizeWithTerminator);
  }
  else
  {
    mpChars[0] = 0;
  }
}

TString::TStringBuffer::~TStringBuffer()
{
  // sEmptyString is a static array and did not come from the allocator, so it must not be handed
  // to it.
  if (mpChars != sEmptyString)
  {
    TMemory::FreeSmallObject(mpChars);
  }
}

void* TString::TStringBuffer::operator new(size_t Size)
{
  return TMemory::AllocSmallObject("TString::TStringBuffer", Size);
}

void TString::TStringBuffer::operator delete(void* pMemory)
{
  TMemory::FreeSmallObject(pMemory);
}

// =============================================================================
// TString::TEmptyStringBuffer
// =============================================================================

void* TString::TEmptyStringBuffer::operator new(size_t Size)
{
  // Uses the C heap and not TMemory, so this buffer can be freed without TMemory when the last
  // string that refers to it goes, even if that is after SExit.
  void* pMemory = ::malloc(Size);
  if (pMemory == nullptr)
  {
    throw TOutOfMemoryException();
  }
  return pMemory;
}

void TString::TEmptyStringBuffer::operator delete(void* pMemory)
{
  ::free(pMemory);
}

// =============================================================================
// TString statics
// =============================================================================

TPtr<TString::TEmptyStringBuffer> TString::spEmptyStringBuffer;

// These constants are constructed while spEmptyStringBuffer is still null, so they have no buffer
// at all and must not be read until SInit has assigned them.
bool TString::sInitialized = false;
TString TString::sMinus1;
TString TString::s0;
TString TString::s1;
TString TString::sYes;
TString TString::sNo;
TString TString::sTrue;
TString TString::sFalse;
TString TString::s0Float;
TString TString::s0Point5Float;
TString TString::s1Float;
TString TString::sDollarM;
TString TString::sPercentS;
TString TString::sInf;
TString TString::sMinusInf;
TString TString::sNaN;

bool TDefaultStringFormatConsts::sInitialized = false;
TString TDefaultStringFormatConsts::sd;
TString TDefaultStringFormatConsts::sld;
TString TDefaultStringFormatConsts::slld;
TString TDefaultStringFormatConsts::su;
TString TDefaultStringFormatConsts::slu;
TString TDefaultStringFormatConsts::sllu;
TString TDefaultStringFormatConsts::sf;
TString TDefaultStringFormatConsts::s3f;
TString TDefaultStringFormatConsts::sg;
TString TDefaultStringFormatConsts::s9g;
TString TDefaultStringFormatConsts::slf;
TString TDefaultStringFormatConsts::s3lf;
TString TDefaultStringFormatConsts::slg;
TString TDefaultStringFormatConsts::s17lg;

void TString::SInit()
{
  // Tolerate a second start-up (test environments and the core start-up may
  // both ask for it): there must be exactly one shared empty buffer.
  if (spEmptyStringBuffer.Object() != nullptr)
  {
    return;
  }

  // Comes before anything else, because default-constructed strings take their buffer from here.
  spEmptyStringBuffer = new TEmptyStringBuffer();

  SInitPlatformString();

  sInitialized = true;
  sMinus1 = TString("-1");
  s0 = TString("0");
  s1 = TString("1");
  sYes = TString("YES");
  sNo = TString("NO");
  sTrue = TString("true");
  sFalse = TString("false");
  s0Float = TString("0.0");
  s0Point5Float = TString("0.5");
  s1Float = TString("1.0");
  sDollarM = TString("$M");
  sPercentS = TString("%s");
  sInf = TString("INF");
  sMinusInf = TString("-INF");
  sNaN = TString("NaN");

  TDefaultStringFormatConsts::sInitialized = true;
  TDefaultStringFormatConsts::sd = TString("%d");
  TDefaultStringFormatConsts::sld = TString("%ld");
  TDefaultStringFormatConsts::slld = TString("%lld");
  TDefaultStringFormatConsts::su = TString("%u");
  TDefaultStringFormatConsts::slu = TString("%lu");
  TDefaultStringFormatConsts::sllu = TString("%llu");
  TDefaultStringFormatConsts::sf = TString("%f");
  TDefaultStringFormatConsts::s3f = TString("%.3f");
  TDefaultStringFormatConsts::sg = TString("%g");
  TDefaultStringFormatConsts::s9g = TString("%.9g");
  TDefaultStringFormatConsts::slf = TString("%lf");
  TDefaultStringFormatConsts::s3lf = TString("%.3lf");
  TDefaultStringFormatConsts::slg = TString("%lg");
  TDefaultStringFormatConsts::s17lg = TString("%.17lg");
}

// Does nothing unless SInit has run, so a second call is harmless. Strings default-constructed
// after it have no buffer until the next SInit.
void TString::SExit()
{
  if (spEmptyStringBuffer.Object() == nullptr)
  {
    return;
  }

  sInitialized = false;
  // Emptying needs the shared empty buffer, so it happens before that buffer is let go. It drops
  // the references to the text buffers now and not only when the statics are destroyed.
  sMinus1.Empty();
  s0.Empty();
  s1.Empty();
  sYes.Empty();
  sNo.Empty();
  sTrue.Empty();
  sFalse.Empty();
  s0Float.Empty();
  s0Point5Float.Empty();
  s1Float.Empty();
  sDollarM.Empty();
  sPercentS.Empty();
  sInf.Empty();
  sMinusInf.Empty();
  sNaN.Empty();

  TDefaultStringFormatConsts::sInitialized = false;
  TDefaultStringFormatConsts::sd.Empty();
  TDefaultStringFormatConsts::sld.Empty();
  TDefaultStringFormatConsts::slld.Empty();
  TDefaultStringFormatConsts::su.Empty();
  TDefaultStringFormatConsts::slu.Empty();
  TDefaultStringFormatConsts::sllu.Empty();
  TDefaultStringFormatConsts::sf.Empty();
  TDefaultStringFormatConsts::s3f.Empty();
  TDefaultStringFormatConsts::sg.Empty();
  TDefaultStringFormatConsts::s9g.Empty();
  TDefaultStringFormatConsts::slf.Empty();
  TDefaultStringFormatConsts::s3lf.Empty();
  TDefaultStringFormatConsts::slg.Empty();
  TDefaultStringFormatConsts::s17lg.Empty();

  SExitPlatformString();

  // Strings still alive keep the empty buffer alive through their references.
  spEmptyStringBuffer = static_cast<TEmptyStringBuffer*>(nullptr);
}

TString TString::SNewLine()
{
  return TString("\n");
}

// =============================================================================
// Buffer management
// =============================================================================

void TString::SetEmptyBuffer()
{
  // Only moves a reference and allocates nothing, so emptying a string cannot run out of memory.
  mpStringBuffer = spEmptyStringBuffer.Object();
}

// Replaces the buffer by a new one with a copy of pChars, or with an empty text when pChars is
// null. AllocatedSize counts the terminator. The old buffer is released last, so pChars may point
// into it, and a failed allocation throws with the string unchanged.
void TString::SetNewBuffer(const char16_t* pChars, int AllocatedSize)
{
  TPtr<TStringBuffer> pNewBuffer(new TStringBuffer(pChars, AllocatedSize));

  // The buffer's constructor swallows the allocation failure and leaves a capacity of 0, which
  // shows up here.
  if (pNewBuffer->mAllocatedSize < AllocatedSize)
  {
    throw TOutOfMemoryException();
  }

  mpStringBuffer = pNewBuffer;
}

bool TString::HoldsSharedEmptyBuffer() const
{
  // Capacity 0 means the characters are sEmptyString, which is never written.
  return mpStringBuffer->mAllocatedSize == 0;
}

// The copy-on-write step, needed before any write through mpChars; without it the edit would
// appear in every string that shares the buffer. It may replace the buffer, so pointers into the
// text have to be fetched again afterwards. The capacity is kept.
void TString::MakeStringBufferUnique()
{
  // The empty buffer is left shared although others use it. Callers must therefore not write a
  // character to an empty string after this call; Insert avoids that by allocating first.
  if (mpStringBuffer->RefCount() == 1 || HoldsSharedEmptyBuffer())
  {
    return;
  }

  SetNewBuffer(mpStringBuffer->mpChars, mpStringBuffer->mAllocatedSize);
}

// =============================================================================
// Construction, assignment
// =============================================================================

TString::TString()
  : mpStringBuffer(spEmptyStringBuffer.Object())
{
}

// Takes constant time: both strings refer to the same buffer, and the text is copied only when one
// of them is edited.
TString::TString(const TString& Other)
  : mpStringBuffer(Other.mpStringBuffer)
{
}

// Leaves Other without any buffer, not with an empty one. It may then only be destroyed or given a
// new value.
TString::TString(TString&& Other) noexcept
  : mpStringBuffer(std::move(Other.mpStringBuffer))
{
}

// Null and "" both give the empty string without an allocation.
TString::TString(const char16_t* pString)
  : mpStringBuffer(spEmptyStringBuffer.Object())
{
  if (pString && pString[0])
  {
    SetNewBuffer(pString, gUnicodeStringLength(pString) + 1);
  }
}

// Copies the units from pBegin up to but not including pEnd, so the source needs no terminator. A
// null pBegin or an empty or reversed range gives the empty string.
TString::TString(const char16_t* pBegin, const char16_t* pEnd)
  : mpStringBuffer(spEmptyStringBuffer.Object())
{
  if (pBegin && pEnd > pBegin)
  {
    const int Size = static_cast<int>(pEnd - pBegin);

    SetNewBuffer(nullptr, Size + 1);
    TMemory::CopyWord(mpStringBuffer->mpChars, pBegin, Size);
    mpStringBuffer->mpChars[Size] = 0;
  }
}

TString::TString(const char* pString)
  : mpStringBuffer(spEmptyStringBuffer.Object())
{
  if (pString && pString[0])
  {
    // Read as unsigned so that bytes from 128 up are not sign-extended: 0xE9 becomes 0x00E9 and
    // not 0xFFE9. Each byte becomes one unit; multi-byte encodings are not decoded.
    const unsigned char* pBytes = reinterpret_cast<const unsigned char*>(pString);

    int Size = 0;
    while (pBytes[Size])
    {
      ++Size;
    }

    SetNewBuffer(nullptr, Size + 1);

    char16_t* pChars = mpStringBuffer->mpChars;
    for (int i = 0; i < Size; ++i)
    {
      pChars[i] = pBytes[i];
    }
    pChars[Size] = 0;
  }
}

TString::~TString()
{
}

TString& TString::operator=(const TString& Other)
{
  mpStringBuffer = Other.mpStringBuffer;
  return *this;
}

TString& TString::operator=(TString&& Other) noexcept
{
  // When both already share one buffer, which includes moving a string to itself, nothing happens
  // and Other keeps its buffer. Otherwise Other is left without one.
  if (mpStringBuffer.Object() != Other.mpStringBuffer.Object())
  {
    mpStringBuffer = std::move(Other.mpStringBuffer);
  }
  return *this;
}

TString& TString::operator=(const char16_t* pString)
{
  if (pString == nullptr || pString[0] == 0)
  {
    SetEmptyBuffer();
  }
  else
  {
    // The new buffer copies the text before the old one is released, so
    // pString may point into this string.
    SetNewBuffer(pString, gUnicodeStringLength(pString) + 1);
  }
  return *this;
}

TString& TString::Empty()
{
  SetEmptyBuffer();
  return *this;
}

// Discards the current text: the result is an empty string of its own with room for NumberOfChars
// units. Later inserts then work in place as long as the text fits.
TString& TString::PreallocateSpace(int NumberOfChars)
{
  SetNewBuffer(nullptr, NumberOfChars + 1);
  return *this;
}

// =============================================================================
// Size and access
// =============================================================================

int TString::Size() const
{
  // Walks the whole text on each call, which is why longer methods here fetch the size once and
  // keep it.
  return gUnicodeStringLength(mpStringBuffer->mpChars);
}

bool TString::IsPureAscii() const
{
  for (const char16_t* pChar = Chars(); *pChar; ++pChar)
  {
    // The limit also excludes 127, the delete character. An empty string passes.
    if (*pChar > 126)
    {
      return false;
    }
  }
  return true;
}

int32_t TString::FourCharCode() const
{
  // Shorter texts are padded with blanks and longer ones cut after 4 units; of each unit only the
  // low byte counts. The bytes are copied in memory order, so "ab" gives the bytes 61 62 20 20
  // (hex), which a little-endian machine reads as 0x20206261.
  unsigned char Bytes[4] = {' ', ' ', ' ', ' '};
  const char16_t* pChar = Chars();
  for (int i = 0; i < 4 && pChar[i]; ++i)
  {
    Bytes[i] = (unsigned char)(pChar[i] & 0xFF);
  }
  int32_t Code;
  std::memcpy(&Code, Bytes, sizeof(Code));
  return Code;
}

bool TString::StartsWithChar(char16_t Char) const
{
  const char16_t* pChars = Chars();
  // A Char of 0 never matches; without the first test it would match the terminator of an empty
  // string.
  return pChars[0] != 0 && pChars[0] == Char;
}

bool TString::EndsWithChar(char16_t Char) const
{
  const int StringSize = Size();
  return StringSize > 0 && Chars()[StringSize - 1] == Char;
}

// =============================================================================
// Searching
// =============================================================================

int TString::Find(char16_t Char, int StartIndex, bool Backwards) const
{
  const int StringSize = Size();
  // An index equal to the size is allowed. Forwards it finds nothing; backwards the search begins
  // at the terminator and goes down from there.
  if (StartIndex < 0 || StartIndex > StringSize)
  {
    return -1;
  }

  const char16_t* pChars = Chars();

  if (Backwards)
  {
    for (int i = StartIndex; i >= 0; --i)
    {
      if (pChars[i] == Char)
      {
        return i;
      }
    }
  }
  else
  {
    for (int i = StartIndex; i < StringSize; ++i)
    {
      if (pChars[i] == Char)
      {
        return i;
      }
    }
  }

  return -1;
}

int TString::Find(const TString& String, int StartIndex, bool Backwards) const
{
  const int StringSize = Size();
  const int PatternSize = String.Size();

  // An empty pattern is never found, so callers need no test for it. StartIndex may equal the
  // size, which lets Count and Replace go on searching right after a match at the end of the text.
  if (PatternSize == 0 || StringSize == 0 || StartIndex < 0 || StartIndex > StringSize)
  {
    return -1;
  }

  return gFindString(Chars(), StringSize, String.Chars(), PatternSize,
    StartIndex, Backwards, gMatchesAt);
}

int TString::FindIgnoreCase(const TString& String, int StartIndex, bool Backwards) const
{
  const int StringSize = Size();
  const int PatternSize = String.Size();

  // Stricter than Find: an index equal to the size is rejected too.
  if (PatternSize == 0 || StringSize == 0 || StartIndex < 0 || StartIndex >= StringSize)
  {
    return -1;
  }

  return gFindString(Chars(), StringSize, String.Chars(), PatternSize,
    StartIndex, Backwards, gMatchesAtIgnoreCase);
}

bool TString::Contains(const TString& String) const
{
  return Find(String, 0, false) >= 0;
}

bool TString::ContainsIgnoreCase(const TString& String) const
{
  return FindIgnoreCase(String, 0, false) >= 0;
}

int TString::Count(const TString& String) const
{
  const int PatternSize = String.Size();
  if (PatternSize == 0)
  {
    return 0;
  }

  int Result = 0;
  // Goes on behind each match, so overlapping occurrences are not counted: "aaa" contains "aa"
  // once, since the second search starts at 2.
  for (int Pos = Find(String, 0, false); Pos >= 0; Pos = Find(String, Pos + PatternSize, false))
  {
    ++Result;
  }
  return Result;
}

int TString::CountChar(char16_t Char) const
{
  int Result = 0;
  for (const char16_t* pChar = Chars(); *pChar; ++pChar)
  {
    if (*pChar == Char)
    {
      ++Result;
    }
  }
  return Result;
}

bool TString::StartsWith(const TString& String) const
{
  const int StringSize = Size();
  const int PatternSize = String.Size();

  // An empty pattern is not a prefix of anything here, nor a suffix in EndsWith. The size test has
  // to come before gMatchesAt, which does not check for the end of the text.
  return StringSize > 0 && PatternSize > 0 && PatternSize <= StringSize &&
    gMatchesAt(Chars(), String.Chars(), PatternSize);
}

bool TString::EndsWith(const TString& String) const
{
  const int StringSize = Size();
  const int PatternSize = String.Size();

  // Compares the tail of the same length: for "abcdef" and "ef" it starts at 6 - 2 = 4.
  return StringSize > 0 && PatternSize > 0 && PatternSize <= StringSize &&
    gMatchesAt(Chars() + StringSize - PatternSize, String.Chars(), PatternSize);
}

bool TString::StartsWithIgnoreCase(const TString& String) const
{
  const int StringSize = Size();
  const int PatternSize = String.Size();

  return StringSize > 0 && PatternSize > 0 && PatternSize <= StringSize &&
    gMatchesAtIgnoreCase(Chars(), String.Chars(), PatternSize);
}

bool TString::EndsWithIgnoreCase(const TString& String) const
{
  const int StringSize = Size();
  const int PatternSize = String.Size();

  return StringSize > 0 && PatternSize > 0 && PatternSize <= StringSize &&
    gMatchesAtIgnoreCase(Chars() + StringSize - PatternSize, String.Chars(), PatternSize);
}

// =============================================================================
// Editing
// =============================================================================

TString& TString::SetChar(int Index, char16_t Char)
{
  // Index must be below Size() and is not checked. Writing the value that is already there leaves
  // a shared buffer shared.
  if (Chars()[Index] != Char)
  {
    MakeStringBufferUnique();
    mpStringBuffer->mpChars[Index] = Char;
  }
  return *this;
}

TString& TString::ReplaceChar(char16_t From, char16_t To)
{
  if (From == To || IsEmpty())
  {
    return *this;
  }

  // A string without From keeps sharing its buffer.
  const int First = Find(From, 0, false);
  if (First < 0)
  {
    return *this;
  }

  // First is an index and not a pointer, so it stays valid when the buffer is replaced here.
  MakeStringBufferUnique();

  for (char16_t* pChar = mpStringBuffer->mpChars + First; *pChar; ++pChar)
  {
    if (*pChar == From)
    {
      *pChar = To;
    }
  }

  return *this;
}

TString& TString::InsertChar(int Index, char16_t Char)
{
  // A 0 would be an empty text, so it is ignored and cannot cut the string short.
  if (Char != 0)
  {
    const char16_t Text[2] = { Char, 0 };
    Insert(Index, Text);
  }
  return *this;
}

TString& TString::AppendChar(char16_t Char)
{
  if (Char != 0)
  {
    const char16_t Text[2] = { Char, 0 };
    Insert(Size(), Text);
  }
  return *this;
}

TString& TString::Insert(int Index, const TString& String)
{
  return Insert(Index, String.Chars());
}

// Puts pString in front of the unit at Index, which must lie between 0 and Size() and is not
// checked. All appending and prepending ends here. Null or empty text changes nothing.
TString& TString::Insert(int Index, const char16_t* pString)
{
  const int InsertSize = pString ? gUnicodeStringLength(pString) : 0;
  if (InsertSize == 0)
  {
    return *this;
  }

  const char16_t* pOldChars = mpStringBuffer->mpChars;
  const int OldAllocatedSize = mpStringBuffer->mAllocatedSize;

  // Text out of our own buffer would be overwritten by the move below.
  if (pString >= pOldChars && pString < pOldChars + OldAllocatedSize)
  {
    // The copy has a buffer of its own, so the nested call cannot come back to this branch.
    const TString Copy(pString);
    return Insert(Index, Copy.Chars());
  }

  const int StringSize = Size();
  const int NeededSize = StringSize + InsertSize + 1;

  // An empty string always takes this branch, because its capacity is 0. Example: "abef" in 5
  // units with "cd" inserted at 2 needs 4 + 2 + 1 = 7 and gets a new buffer of exactly that size.
  if (OldAllocatedSize < NeededSize)
  {
    TPtr<TStringBuffer> pNewBuffer(new TStringBuffer(nullptr, NeededSize));
    if (pNewBuffer->mAllocatedSize < NeededSize)
    {
      throw TOutOfMemoryException();
    }

    char16_t* pNewChars = pNewBuffer->mpChars;

    TMemory::CopyWord(pNewChars, pOldChars, Index);
    TMemory::CopyWord(pNewChars + Index, pString, InsertSize);
    if (Index < StringSize)
    {
      TMemory::CopyWord(pNewChars + Index + InsertSize, pOldChars + Index, StringSize - Index);
    }
    pNewChars[StringSize + InsertSize] = 0;

    // Assigned only when the new text is complete: until then the old buffer is the source of the
    // copy, and a failed allocation leaves the string as it was.
    mpStringBuffer = pNewBuffer;
  }
  else
  {
    MakeStringBufferUnique();

    char16_t* pChars = mpStringBuffer->mpChars;

    // Opens the gap before the new text goes in; the ranges may overlap. The + 1 takes the
    // terminator along: with "abef" and Index 2 that is 'e', 'f' and the 0, 3 units.
    TMemory::Move(pChars + Index + InsertSize, pChars + Index,
      static_cast<size_t>(StringSize - Index + 1) * sizeof(char16_t));
    TMemory::CopyWord(pChars + Index, pString, InsertSize);
    pChars[StringSize + InsertSize] = 0;
  }

  return *this;
}

TString& TString::Prepend(const TString& String)
{
  return Insert(0, String.Chars());
}

TString& TString::Append(const TString& String)
{
  return Insert(Size(), String.Chars());
}

TString& TString::Append(const char16_t* pString)
{
  return Insert(Size(), pString);
}

TString& TString::operator+=(const TString& String)
{
  return Insert(Size(), String.Chars());
}

TString& TString::DeleteChar(int Index)
{
  const int StringSize = Size();

  MakeStringBufferUnique();

  char16_t* pChars = mpStringBuffer->mpChars;
  // The units moved include the terminator: deleting index 1 of "abcd" moves 'c', 'd' and the 0,
  // which is 4 - 1 = 3. Index must be below Size().
  TMemory::Move(pChars + Index, pChars + Index + 1,
    static_cast<size_t>(StringSize - Index) * sizeof(char16_t));

  return *this;
}

// Removes the units from StartIndex up to but not including EndIndex. Both must lie within the
// text, in that order; they are not checked. The capacity stays, so an insert that follows can
// often reuse the space.
TString& TString::DeleteRange(int StartIndex, int EndIndex)
{
  if (StartIndex == EndIndex)
  {
    return *this;
  }

  const int StringSize = Size();

  MakeStringBufferUnique();

  char16_t* pChars = mpStringBuffer->mpChars;
  // Closes the gap together with the terminator: deleting 1 to 3 from "abcdef" moves 6 - 3 + 1 = 4
  // units and leaves "adef".
  TMemory::Move(pChars + StartIndex, pChars + EndIndex,
    static_cast<size_t>(StringSize - EndIndex + 1) * sizeof(char16_t));

  return *this;
}

TString& TString::Replace(const TString& From, const TString& To)
{
  // Either may be this string itself: hold on to their current texts.
  const TString FromText(From);
  const TString ToText(To);

  const int FromSize = FromText.Size();
  const int ToSize = ToText.Size();

  if (FromSize == 0 || FromText == ToText)
  {
    return *this;
  }

  int Pos = 0;
  // Moving past the inserted text keeps it from being searched again; otherwise replacing "a" by
  // "aa" would never end. "aba" becomes "aaba" with Pos 2, then "aabaa" with Pos 5, where Find
  // gives up.
  while ((Pos = Find(FromText, Pos, false)) != -1)
  {
    DeleteRange(Pos, Pos + FromSize);
    Insert(Pos, ToText.Chars());
    Pos += ToSize;
  }

  return *this;
}

TString& TString::ReplaceFirst(const TString& From, const TString& To)
{
  const TString FromText(From);
  const TString ToText(To);

  if (FromText == ToText)
  {
    return *this;
  }

  // An empty From is not found either, so the text then stays as it is.
  const int Pos = Find(FromText, 0, false);
  if (Pos >= 0)
  {
    DeleteRange(Pos, Pos + FromText.Size());
    Insert(Pos, ToText.Chars());
  }

  return *this;
}

TString& TString::ReplaceFirstIgnoreCase(const TString& From, const TString& To)
{
  const TString FromText(From);
  const TString ToText(To);

  // This comparison respects case although the search does not, so replacing "abc" by "ABC" still
  // takes effect.
  if (FromText == ToText)
  {
    return *this;
  }

  const int Pos = FindIgnoreCase(FromText, 0, false);
  if (Pos >= 0)
  {
    DeleteRange(Pos, Pos + FromText.Size());
    Insert(Pos, ToText.Chars());
  }

  return *this;
}

TString& TString::RemoveFirst(const TString& String)
{
  // The search ignores case, here as in RemoveLast, although the name does not say so.
  const int Pos = FindIgnoreCase(String, 0, false);
  if (Pos >= 0)
  {
    DeleteRange(Pos, Pos + String.Size());
  }
  return *this;
}

TString& TString::RemoveLast(const TString& String)
{
  // For an empty string the start index is -1, which FindIgnoreCase answers with -1.
  const int Pos = FindIgnoreCase(String, Size() - 1, true);
  if (Pos >= 0)
  {
    DeleteRange(Pos, Pos + String.Size());
  }
  return *this;
}

TString& TString::ToLower()
{
  // Only copy a shared buffer when something changes.
  for (const char16_t* pChar = Chars(); *pChar; ++pChar)
  {
    if (gLowerCase(*pChar) != *pChar)
    {
      // Taken before the buffer may be replaced, because pChar still points into the old one.
      // Everything in front of it is already lower case and is skipped.
      const int First = static_cast<int>(pChar - Chars());

      MakeStringBufferUnique();
      for (char16_t* pWrite = mpStringBuffer->mpChars + First; *pWrite; ++pWrite)
      {
        *pWrite = gLowerCase(*pWrite);
      }
      break;
    }
  }
  return *this;
}

TString& TString::ToUpper()
{
  for (const char16_t* pChar = Chars(); *pChar; ++pChar)
  {
    if (gUpperCase(*pChar) != *pChar)
    {
      const int First = static_cast<int>(pChar - Chars());

      MakeStringBufferUnique();
      for (char16_t* pWrite = mpStringBuffer->mpChars + First; *pWrite; ++pWrite)
      {
        *pWrite = gUpperCase(*pWrite);
      }
      break;
    }
  }
  return *this;
}

TString& TString::RemoveNewlines()
{
  for (const char16_t* pChar = Chars(); *pChar; ++pChar)
  {
    if (*pChar == 10 || *pChar == 13)
    {
      const int First = static_cast<int>(pChar - Chars());

      MakeStringBufferUnique();
      for (char16_t* pWrite = mpStringBuffer->mpChars + First; *pWrite; ++pWrite)
      {
        // Each unit is replaced on its own and the length stays the same, so a CR LF pair becomes
        // two blanks.
        if (*pWrite == 10 || *pWrite == 13)
        {
          *pWrite = 32;
        }
      }
      break;
    }
  }
  return *this;
}

TString& TString::TabsToSpaces(int NumberOfSpaces)
{
  // A count of 0 or less removes the tabs, because the repeated blank is then an empty text.
  return Replace(TString("\t"), TString(" ") * NumberOfSpaces);
}

TString& TString::StripLeadingWhitespace()
{
  const char16_t* pChars = Chars();

  int Count = 0;
  while (pChars[Count] && gIsTabOrWhiteSpace(pChars[Count]))
  {
    ++Count;
  }

  if (Count > 0)
  {
    DeleteRange(0, Count);
  }
  return *this;
}

TString& TString::StripTraillingWhitespace()
{
  const int StringSize = Size();

  int NewSize = StringSize;
  while (NewSize > 0 && gIsTabOrWhiteSpace(Chars()[NewSize - 1]))
  {
    --NewSize;
  }

  if (NewSize < StringSize)
  {
    MakeStringBufferUnique();

    char16_t* pChars = mpStringBuffer->mpChars;
    // Clears the whole tail; the zero at NewSize becomes the new terminator. The capacity stays.
    for (int i = StringSize - 1; i >= NewSize; --i)
    {
      pChars[i] = 0;
    }
  }
  return *this;
}

// Changes more than the ends: tabs inside the text become two blanks as well. A tab, "a", a tab,
// "b" and a blank end up as "a", two blanks and "b".
TString& TString::Strip()
{
  TabsToSpaces(2);
  StripTraillingWhitespace();
  StripLeadingWhitespace();
  return *this;
}

// =============================================================================
// Extracting, splitting and joining
// =============================================================================

TString TString::SubString(int StartIndex, int EndIndex) const
{
  const int StringSize = Size();

  if (StartIndex > StringSize || StringSize == 0)
  {
    return TString();
  }

  // A negative EndIndex means up to the end, and one that is too large is cut: "abcdef" from 2 to
  // 4 gives "cd", from 2 to -1 "cdef".
  if (EndIndex < 0 || EndIndex > StringSize)
  {
    EndIndex = StringSize;
  }

  // The whole text is returned as another reference to the same buffer, without copying.
  if (StartIndex <= 0 && EndIndex == StringSize)
  {
    return *this;
  }

  if (StartIndex < 0)
  {
    StartIndex = 0;
  }

  if (StartIndex < EndIndex)
  {
    return TString(Chars() + StartIndex, Chars() + EndIndex);
  }

  return TString();
}

TList<TString> TString::SplitAt(char16_t Separator) const
{
  TList<char16_t> Separators;
  Separators.Append(Separator);
  return SplitAt(Separators);
}

TList<TString> TString::SplitAt(const TList<char16_t>& Separators) const
{
  // There is one piece more than there are separators, and empty pieces are kept: "a,,b" at ','
  // gives "a", "" and "b". An empty string gives one empty piece.
  TList<TString> Result;

  const char16_t* pChars = Chars();
  const int StringSize = Size();
  const int SeparatorCount = Separators.Size();

  int PieceStart = 0;
  for (int i = 0; i < StringSize; ++i)
  {
    for (int s = 0; s < SeparatorCount; ++s)
    {
      if (pChars[i] == Separators[s])
      {
        Result.Append(SubString(PieceStart, i));
        PieceStart = i + 1;
        break;
      }
    }
  }

  Result.Append(SubString(PieceStart, StringSize));
  return Result;
}

TList<TString> TString::SplitAt(const TString& Separator) const
{
  TList<TString> Separators;
  Separators.Append(Separator);
  return SplitAt(Separators);
}

TList<TString> TString::SplitAt(const TList<TString>& Separators) const
{
  TList<TString> Result;

  const char16_t* pChars = Chars();
  const int StringSize = Size();
  const int SeparatorCount = Separators.Size();

  int PieceStart = 0;
  int i = 0;
  while (i < StringSize)
  {
    int MatchedSize = 0;

    // The first separator in list order that matches wins, not the longest. With "-" before "->"
    // in the list, "a->b" splits into "a" and ">b", so longer separators have to come first.
    for (int s = 0; s < SeparatorCount; ++s)
    {
      // An empty separator never matches: its first unit is the terminator.
      const char16_t* pSeparator = Separators[s].Chars();
      if (pSeparator[0] != pChars[i])
      {
        continue;
      }

      int k = 1;
      while (pSeparator[k] && i + k < StringSize && pSeparator[k] == pChars[i + k])
      {
        ++k;
      }

      // Reaching the separator's terminator means that all of it matched; a mismatch or the end of
      // the text stops the loop earlier.
      if (pSeparator[k] == 0)
      {
        MatchedSize = k;
        break;
      }
    }

    if (MatchedSize > 0)
    {
      Result.Append(SubString(PieceStart, i));
      i += MatchedSize;
      PieceStart = i;
    }
    else
    {
      ++i;
    }
  }

  Result.Append(SubString(PieceStart, StringSize));
  return Result;
}

TList<TString> TString::Paragraphs() const
{
  TList<TString> Result;

  const char16_t* pChars = Chars();
  const int StringSize = Size();

  int LineStart = 0;
  int i = 0;
  while (i < StringSize)
  {
    if (pChars[i] == 13 || pChars[i] == 10)
    {
      Result.Append(SubString(LineStart, i));
      // CR LF counts as one break, a single CR or LF as one each. Reading i + 1 is possible even
      // at the last unit, where it meets the terminator.
      i += (pChars[i] == 13 && pChars[i + 1] == 10) ? 2 : 1;
      LineStart = i;
    }
    else
    {
      ++i;
    }
  }

  Result.Append(SubString(LineStart, StringSize));
  return Result;
}

int TString::NumberOfParagraphs() const
{
  const char16_t* pChars = Chars();

  // Counts by the same rules as Paragraphs without building the list, so the two have to be
  // changed together. An empty text counts as 1.
  int Result = 1;
  int i = 0;
  while (pChars[i])
  {
    if (pChars[i] == 13 || pChars[i] == 10)
    {
      ++Result;
      i += (pChars[i] == 13 && pChars[i + 1] == 10) ? 2 : 1;
    }
    else
    {
      ++i;
    }
  }

  return Result;
}

TString& TString::SetFromParagraphs(const TList<TString>& Paragraphs, const TString& Separator)
{
  const int ParagraphCount = Paragraphs.Size();
  if (ParagraphCount == 0)
  {
    SetEmptyBuffer();
    return *this;
  }

  const int SeparatorSize = Separator.Size();

  TArray<int> Sizes(ParagraphCount);

  // The leading 1 is the terminator. "a", "bc" and "" joined by ", " need 1 + 2 * 2 + 3 = 8 units.
  int TotalSize = 1 + SeparatorSize * (ParagraphCount - 1);
  for (int i = 0; i < ParagraphCount; ++i)
  {
    Sizes[i] = Paragraphs[i].Size();
    TotalSize += Sizes[i];
  }

  // Only the terminator is left, so all paragraphs are empty and there is no separator text.
  if (TotalSize == 1)
  {
    SetEmptyBuffer();
    return *this;
  }

  TPtr<TStringBuffer> pNewBuffer(new TStringBuffer(nullptr, TotalSize));
  if (pNewBuffer->mAllocatedSize < TotalSize)
  {
    throw TOutOfMemoryException();
  }

  char16_t* pWrite = pNewBuffer->mpChars;
  for (int i = 0; i < ParagraphCount; ++i)
  {
    if (i > 0)
    {
      TMemory::CopyWord(pWrite, Separator.Chars(), SeparatorSize);
      pWrite += SeparatorSize;
    }

    TMemory::CopyWord(pWrite, Paragraphs[i].Chars(), Sizes[i]);
    pWrite += Sizes[i];
  }
  *pWrite = 0;

  // Swapped in last, so the separator or one of the paragraphs may share the buffer this string
  // held until now.
  mpStringBuffer = pNewBuffer;
  return *this;
}

// =============================================================================
// Repetition and concatenation
// =============================================================================

TString operator*(const TString& String, int Count)
{
  if (Count <= 0)
  {
    return TString();
  }

  if (Count == 1)
  {
    return String;
  }

  const int StringSize = String.Size();
  if (StringSize == 0)
  {
    return TString();
  }

  TString Result;
  // Allocates the full size at once: "ab" times 3 takes 2 * 3 + 1 = 7 units.
  Result.SetNewBuffer(nullptr, StringSize * Count + 1);

  char16_t* pWrite = Result.mpStringBuffer->mpChars;
  for (int i = 0; i < Count; ++i)
  {
    TMemory::CopyWord(pWrite, String.Chars(), StringSize);
    pWrite += StringSize;
  }
  *pWrite = 0;

  return Result;
}

TString operator*(int Count, const TString& String)
{
  return String * Count;
}

TString operator+(const TString& First, const TString& Second)
{
  TString Result(First);
  Result.Append(Second);
  return Result;
}

TString operator+(TString&& First, const TString& Second)
{
  // Appends to the temporary itself, so a chain of + passes one string along. Its buffer moves on
  // into the result and First is left without one.
  First.Append(Second);
  return std::move(First);
}

TString operator+(const TString& First, const char16_t* pSecond)
{
  TString Result(First);
  Result.Append(pSecond);
  return Result;
}

TString operator+(const char16_t* pFirst, const TString& Second)
{
  TString Result(pFirst);
  Result.Append(Second);
  return Result;
}

// =============================================================================
// Comparison
// =============================================================================

namespace
{
  template <typename TSecondChar>
  int gUnicodeCompare(const char16_t* pFirst, const TSecondChar* pSecond)
  {
    for (;; ++pFirst, ++pSecond)
    {
      const int First = static_cast<int>(*pFirst);
      const int Second = static_cast<int>(*pSecond);

      if (First != Second)
      {
        // The first differing unit decides. A text that ends first is smaller: "ab" against "abc"
        // gives -1, the other way round 99. Order is by unit value and not by language, so "Z"
        // (90) comes before "a" (97).
        return (First == 0) ? -1 : First - Second;
      }

      if (First == 0)
      {
        return 0;
      }
    }
  }
}

int ucscmp(const char16_t* pFirst, const char16_t* pSecond)
{
  return gUnicodeCompare(pFirst, pSecond);
}

int ucscmp(const char16_t* pFirst, const wchar_t* pSecond)
{
  // Compares value by value without converting. Where wchar_t has 32 bits, a character above
  // 0xFFFF therefore does not equal its surrogate pair.
  return gUnicodeCompare(pFirst, pSecond);
}

int gSortStringCompare(const TString& First, const TString& Second)
{
  // Negative, 0 or positive as First sorts before, equal to or after Second; case matters. Agrees
  // with operator<, which uses the same comparison.
  return ucscmp(First.Chars(), Second.Chars());
}

bool gStringsEqual(const TString& First, const TString& Second)
{
  return ucscmp(First.Chars(), Second.Chars()) == 0;
}

bool operator==(const TString& First, const TString& Second)
{
  return ucscmp(First.Chars(), Second.Chars()) == 0;
}

bool operator!=(const TString& First, const TString& Second)
{
  return ucscmp(First.Chars(), Second.Chars()) != 0;
}

bool operator<(const TString& First, const TString& Second)
{
  return ucscmp(First.Chars(), Second.Chars()) < 0;
}

bool operator==(const TString& First, const char16_t* pSecond)
{
  // pSecond must not be null: unlike the constructors and Insert, the comparison reads it without
  // a test.
  return ucscmp(First.Chars(), pSecond) == 0;
}

bool operator==(const TString& First, const wchar_t* pSecond)
{
  return ucscmp(First.Chars(), pSecond) == 0;
}
