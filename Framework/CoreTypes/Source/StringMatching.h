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

// Wildcard matching, the word-wise cursor step and the character classes
// behind it are members of TString.
