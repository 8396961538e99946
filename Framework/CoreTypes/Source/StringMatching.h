#pragma once

#include "Framework/CoreTypes/Source/String.h"

// Comparison, matching and classification of text beyond code-unit identity.
// Everything works on single UTF-16 code units with the C library's wide
// character functions under the current locale, and nothing allocates.

// -- comparison ignoring case -------------------------------------------------

// Like ucscmp on the upper-case mappings of both texts: the difference of the
// first differing mapped units, -1 when the first text has ended there, 0 when
// both end together.
int ucsicmp(const char16_t* pFirst, const char16_t* pSecond);
int ucsicmp(const char16_t* pFirst, const wchar_t* pSecond);

int gSortStringCompareIgnoreCase(const TString& First, const TString& Second);
int gSortStringCompareIgnoreCase(const TString& First, const char16_t* pSecond);
int gSortStringCompareIgnoreCase(const char16_t* pFirst, const char16_t* pSecond);
int gSortStringCompareIgnoreCase(const TString& First, const wchar_t* pSecond);

bool gStringsEqualIgnoreCase(const TString& First, const TString& Second);
bool gStringsEqualIgnoreCase(const TString& First, const char16_t* pSecond);
bool gStringsEqualIgnoreCase(const char16_t* pFirst, const char16_t* pSecond);
bool gStringsEqualIgnoreCase(const TString& First, const wchar_t* pSecond);

// Natural order ignoring case, the order of file lists: digit runs compare as
// numbers ("Prog 2" before "Prog 10"), white space is skipped and punctuation
// sorts before everything else. Returns -1, 0 or 1.
int gSortStringCompareNaturalIgnoreCase(const TString& First, const TString& Second);

// -- wildcards ----------------------------------------------------------------

// Whether the whole string matches the pattern: '*' any run of units, '?' one
// unit, "[...]" one unit of a set (ranges "a-z", "^" or "!" first negates),
// '\' takes the next pattern unit literally.
bool gMatchesWildcard(const TString& String, const TString& Pattern);
// The same, comparing lower-case mappings.
bool gMatchesWildcardIgnoreCase(const TString& String, const TString& Pattern);

// The matcher behind both; never reads past the end of either text.
bool gWildcardMatch(const char16_t* pString, const char16_t* pPattern, bool IgnoreCase);

// -- word-wise cursor steps and character classes -------------------------------

// The cursor position that a word-wise step from Position reaches: the start
// of the next (or previous) run of word characters, run of punctuation or
// single quote or bracket. Forwards at most Size(), backwards at least 0.
int gFindNextWordOrSeparatorStart(const TString& String, int Position, bool Backwards);

// Word boundaries of the text views: white space, the quotation mark, the
// apostrophe, the at sign and ( ) , . / : ; < > [ \ ] { | }.
bool gIsSeperatorChar(char16_t Char);

// Quotes and brackets: " ' ( ) [ ] { }.
bool gIsPairedChar(char16_t Char);
// Punctuation other than '_' and the paired characters.
bool gIsPunctChar(char16_t Char);
// Letters, digits and '_'.
bool gIsAlnumChar(char16_t Char);
