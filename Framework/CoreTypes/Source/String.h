#pragma once

#include "Framework/CoreTypes/Source/Array.h"
#include "Framework/CoreTypes/Source/List.h"
#include "Framework/CoreTypes/Source/Pointer.h"
#include "Framework/CoreTypes/Source/ReferenceCountable.h"

#include <cstdint>
#include <string>

// One UTF-16 code unit. Text is always handled unit by unit: surrogate pairs
// are never combined.
typedef char16_t TUnicodeChar;

// Copy-on-write UTF-16 text. Copies share one counted buffer; the first change
// of a shared buffer copies it. Every empty string shares one empty buffer, so
// empty strings never allocate.
class TString
{
public:
  // The encodings in which text crosses to 8-bit interfaces.
  enum TCStringEncoding : uint32_t
  {
    kPlatformEncoding = 0,   // the character set of the user's locale
    kFileSystemEncoding = 1, // file names
    kAscii = 2,
    kUtf8 = 3
  };

  // Called once by the core start-up and shut-down.
  static void SInit();
  static void SExit();

  static TString SNewLine();

  // The conversion name of an encoding ("" means the locale's character set).
  static const char* SIconvEncoding(TCStringEncoding Encoding);

  // Ready-made constants; valid only while sInitialized is set.
  static bool sInitialized;
  static TString sMinus1;
  static TString s0;
  static TString s1;
  static TString sYes;
  static TString sNo;
  static TString sTrue;
  static TString sFalse;
  static TString s0Float;
  static TString s0Point5Float;
  static TString s1Float;
  static TString sDollarM;
  static TString sPercentS;
  static TString sInf;
  static TString sMinusInf;
  static TString sNaN;

  // -- construction, assignment, life cycle ---------------------------------

  TString();
  TString(const TString& Other);
  TString(TString&& Other) noexcept;
  TString(const char16_t* pString);
  TString(const char16_t* pBegin, const char16_t* pEnd);
  // Every byte becomes one code unit: meant for 7-bit text (program literals).
  TString(const char* pString);
  // 32-bit wide (UTF-32) text; units above U+FFFF become surrogate pairs.
  TString(const wchar_t* pString);
  TString(const char* pString, TCStringEncoding Encoding);

  ~TString();

  TString& operator=(const TString& Other);
  TString& operator=(TString&& Other) noexcept;
  TString& operator=(const char16_t* pString);
  TString& operator=(const wchar_t* pString);

  TString& Empty();

  // Replaces the text by an empty, unshared buffer that can take n code units
  // without a new allocation. Meant for an empty string that is then appended to.
  TString& PreallocateSpace(int NumberOfChars);

  void MakeStringBufferUnique();

  // -- size and access ------------------------------------------------------

  // Counted on every call: take it once where it is needed repeatedly.
  int Size() const;

  const char16_t* Chars() const { return mpStringBuffer->mpChars; }

  bool IsEmpty() const { return mpStringBuffer->mpChars[0] == 0; }
  bool IsNotEmpty() const { return mpStringBuffer->mpChars[0] != 0; }

  char16_t operator[](int Index) const { return mpStringBuffer->mpChars[Index]; }

  bool IsPureAscii() const;
  // The first four characters as bytes in memory order (character 0 in the
  // lowest-addressed byte), each its low eight bits; blanks where the text
  // is shorter.
  int32_t FourCharCode() const;

  bool StartsWithChar(char16_t Char) const;
  bool EndsWithChar(char16_t Char) const;

  // -- searching (-1 when nothing is found) ---------------------------------

  int Find(char16_t Char, int StartIndex = 0, bool Backwards = false) const;
  int Find(const TString& String, int StartIndex = 0, bool Backwards = false) const;
  int FindIgnoreCase(const TString& String, int StartIndex = 0, bool Backwards = false) const;

  bool Contains(const TString& String) const;
  bool ContainsIgnoreCase(const TString& String) const;

  int Count(const TString& String) const;
  int CountChar(char16_t Char) const;

  bool StartsWith(const TString& String) const;
  bool EndsWith(const TString& String) const;
  bool StartsWithIgnoreCase(const TString& String) const;
  bool EndsWithIgnoreCase(const TString& String) const;

  // -- wildcards and word-wise steps (StringMatching.cpp) -------------------

  // Whether the whole string matches the pattern: '*' any run of units, '?'
  // one unit, "[...]" one unit of a set (ranges "a-z", "^" or "!" first
  // negates), '\' takes the next pattern unit literally.
  bool MatchesWildcard(const TString& Pattern) const;
  // The same, comparing lower-case mappings.
  bool MatchesWildcardIgnoreCase(const TString& Pattern) const;
  // The matcher behind both; never reads past the end of either text.
  static bool SWildcardMatch(const char16_t* pString, const char16_t* pPattern, bool IgnoreCase);

  // The cursor position that a word-wise step from Position reaches: the
  // start of the next (or previous) run of word characters, run of
  // punctuation or single quote or bracket. Forwards at most Size(),
  // backwards at least 0.
  int FindNextWordOrSeparatorStart(int Position, bool Backwards) const;

  // Word boundaries of the text views: white space, the quotation mark, the
  // apostrophe, the at sign and ( ) , . / : ; < > [ \ ] { | }.
  static bool SIsSeperatorChar(char16_t Char);
  // Quotes and brackets: " ' ( ) [ ] { }.
  static bool SIsPaired(char16_t Char);
  // Punctuation other than '_' and the paired characters.
  static bool SIsPunct(char16_t Char);
  // Letters, digits and '_'.
  static bool SIsAlnum(char16_t Char);

  // -- editing --------------------------------------------------------------

  TString& SetChar(int Index, char16_t Char);
  TString& ReplaceChar(char16_t From, char16_t To);

  TString& InsertChar(int Index, char16_t Char);
  TString& AppendChar(char16_t Char);

  TString& Insert(int Index, const TString& String);
  TString& Insert(int Index, const char16_t* pString);
  TString& Prepend(const TString& String);
  TString& Append(const TString& String);
  TString& Append(const char16_t* pString);
  TString& operator+=(const TString& String);

  TString& DeleteChar(int Index);
  TString& DeleteRange(int StartIndex, int EndIndex);

  TString& Replace(const TString& From, const TString& To);
  TString& ReplaceFirst(const TString& From, const TString& To);
  TString& ReplaceFirstIgnoreCase(const TString& From, const TString& To);

  // Both search case-insensitively.
  TString& RemoveFirst(const TString& String);
  TString& RemoveLast(const TString& String);

  TString& ToLower();
  TString& ToUpper();

  TString& RemoveNewlines();
  TString& TabsToSpaces(int NumberOfSpaces);
  TString& StripLeadingWhitespace();
  TString& StripTraillingWhitespace();
  TString& Strip();

  // -- extracting, splitting and joining ------------------------------------

  TString SubString(int StartIndex, int EndIndex = -1) const;

  TList<TString> SplitAt(char16_t Separator) const;
  TList<TString> SplitAt(const TList<char16_t>& Separators) const;
  TList<TString> SplitAt(const TString& Separator) const;
  TList<TString> SplitAt(const TList<TString>& Separators) const;

  // Lines split at CR LF, CR or LF; always line breaks + 1 lines.
  TList<TString> Paragraphs() const;
  int NumberOfParagraphs() const;
  TString& SetFromParagraphs(const TList<TString>& Paragraphs, const TString& Separator);

  // -- 8-bit and wide text --------------------------------------------------

  // Decodes the bytes up to the first 0 byte (or all of them).
  TString& SetFromCStringArray(const TArray<char>& Array, TCStringEncoding Encoding);
  TString& SetFromCStringArray(const TArray<char>& Array, const char* pIconvEncoding,
    bool AllowLossyConversion = true);

  // A temporary C string from the calling thread's ring of four buffers. It
  // stays valid until the same thread has taken four more; copy it to keep it.
  const char* CString(TCStringEncoding Encoding) const;

  // The encoded bytes, without a terminating 0.
  void CreateCStringArray(TArray<char>& Array, TCStringEncoding Encoding) const;
  void CreateCStringArray(TArray<char>& Array, const char* pIconvEncoding,
    bool AllowLossyConversion = true) const;

  std::string StdCString(TCStringEncoding Encoding) const;

  static void SInitPlatformString();
  static void SExitPlatformString();

private:
  class TStringBuffer : public TReferenceCountable
  {
  public:
    // Capacity -1 means the length of pChars + 1. When no memory is left the
    // buffer takes sEmptyString with capacity 0 instead.
    TStringBuffer(const char16_t* pChars, int AllocatedSize = -1);
    virtual ~TStringBuffer();

    static void* operator new(size_t Size);
    static void operator delete(void* pMemory);

    static char16_t sEmptyString[1];

    char16_t* mpChars;
    int mAllocatedSize;

  protected:
    // Only for the shared empty buffer.
    TStringBuffer();
  };

  class TEmptyStringBuffer : public TStringBuffer
  {
  public:
    TEmptyStringBuffer() = default;

    // Taken from the C heap, not through TMemory.
    static void* operator new(size_t Size);
    static void operator delete(void* pMemory);
  };

  static TPtr<TEmptyStringBuffer> spEmptyStringBuffer;

  // Makes the string use the shared empty buffer.
  void SetEmptyBuffer();
  // Replaces the buffer by a new one of the given capacity holding pChars;
  // throws TOutOfMemoryException when it could not get the capacity.
  void SetNewBuffer(const char16_t* pChars, int AllocatedSize);
  bool HoldsSharedEmptyBuffer() const;

  void SetFromUtf8(const char* pString, size_t Length);
  void SetFromAscii(const char* pString, size_t Length, bool MapDelToQuestionMark);
  void SetFromWideString(const wchar_t* pString);
  void SetFromIconv(const char* pBytes, size_t Length, const char* pFromEncoding);

  friend TString operator*(const TString& String, int Count);

  TPtr<TStringBuffer> mpStringBuffer;
};

// Default format strings of the text forms; valid only while sInitialized is set.
class TDefaultStringFormatConsts
{
public:
  static bool sInitialized;
  static TString sd;
  static TString sld;
  static TString slld;
  static TString su;
  static TString slu;
  static TString sllu;
  static TString sf;
  static TString s3f;
  static TString sg;
  static TString s9g;
  static TString slf;
  static TString s3lf;
  static TString slg;
  static TString s17lg;
};

// -- repetition and concatenation -------------------------------------------

TString operator*(const TString& String, int Count);
TString operator*(int Count, const TString& String);

TString operator+(const TString& First, const TString& Second);
TString operator+(TString&& First, const TString& Second);
TString operator+(const TString& First, const char16_t* pSecond);
TString operator+(const char16_t* pFirst, const TString& Second);

// -- case-sensitive comparison (code-unit order) ----------------------------

// First - second at the first differing unit, but -1 when the first text has
// ended there; 0 when both end together.
int ucscmp(const char16_t* pFirst, const char16_t* pSecond);
int ucscmp(const char16_t* pFirst, const wchar_t* pSecond);

int gSortStringCompare(const TString& First, const TString& Second);
bool gStringsEqual(const TString& First, const TString& Second);

bool operator==(const TString& First, const TString& Second);
bool operator!=(const TString& First, const TString& Second);
bool operator<(const TString& First, const TString& Second);
bool operator==(const TString& First, const char16_t* pSecond);
bool operator==(const TString& First, const wchar_t* pSecond);
