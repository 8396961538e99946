#include "Framework/CoreTypes/Source/StringMatching.h"

#include <cwctype>

// =============================================================================
// Helpers
// =============================================================================

namespace
{
  wint_t gLower(wint_t Char)
  {
    return ::towlower(Char);
  }

  wint_t gUpper(wint_t Char)
  {
    return ::towupper(Char);
  }

  bool gIsSpace(wint_t Char)
  {
    return ::iswspace(Char) != 0;
  }

  bool gIsDigit(wint_t Char)
  {
    return ::iswdigit(Char) != 0;
  }

  bool gIsPunctuation(wint_t Char)
  {
    return ::iswpunct(Char) != 0;
  }

  template <typename TSecondChar>
  int gCompareIgnoreCase(const char16_t* pFirst, const TSecondChar* pSecond)
  {
    for (;; ++pFirst, ++pSecond)
    {
      const int First = static_cast<int>(gUpper(static_cast<wint_t>(*pFirst)));
      const int Second = static_cast<int>(gUpper(static_cast<wint_t>(*pSecond)));

      if (First != Second)
      {
        return (*pFirst == 0) ? -1 : First - Second;
      }

      if (*pFirst == 0)
      {
        return 0;
      }
    }
  }

  // -- natural order ------------------------------------------------------

  // Digit runs with a leading zero compare like decimal fractions: digit by
  // digit from the left, the shorter run first when one is a prefix.
  int gCompareFractional(const char16_t* pFirst, const char16_t* pSecond)
  {
    for (;; ++pFirst, ++pSecond)
    {
      const bool FirstIsDigit = gIsDigit(*pFirst);
      const bool SecondIsDigit = gIsDigit(*pSecond);

      if (!FirstIsDigit && !SecondIsDigit)
      {
        return 0;
      }
      if (!FirstIsDigit)
      {
        return -1;
      }
      if (!SecondIsDigit)
      {
        return 1;
      }
      if (*pFirst < *pSecond)
      {
        return -1;
      }
      if (*pFirst > *pSecond)
      {
        return 1;
      }
    }
  }

  // Other digit runs compare as whole numbers: the longer run is the larger
  // number, the first differing digit decides between runs of equal length.
  int gCompareWholeNumbers(const char16_t* pFirst, const char16_t* pSecond)
  {
    int FirstDifference = 0;

    for (;; ++pFirst, ++pSecond)
    {
      const bool FirstIsDigit = gIsDigit(*pFirst);
      const bool SecondIsDigit = gIsDigit(*pSecond);

      if (!FirstIsDigit && !SecondIsDigit)
      {
        return FirstDifference;
      }
      if (!FirstIsDigit)
      {
        return -1;
      }
      if (!SecondIsDigit)
      {
        return 1;
      }
      if (FirstDifference == 0)
      {
        if (*pFirst < *pSecond)
        {
          FirstDifference = -1;
        }
        else if (*pFirst > *pSecond)
        {
          FirstDifference = 1;
        }
      }
    }
  }

  int gStrNatCmp(const char16_t* pFirst, const char16_t* pSecond, bool FoldCase)
  {
    if (pFirst[0] == 0 && pSecond[0] != 0)
    {
      return -1;
    }
    if (pSecond[0] == 0 && pFirst[0] != 0)
    {
      return 1;
    }

    int a = 0;
    int b = 0;

    for (;;)
    {
      while (gIsSpace(pFirst[a]))
      {
        ++a;
      }
      while (gIsSpace(pSecond[b]))
      {
        ++b;
      }

      wint_t CharA = pFirst[a];
      wint_t CharB = pSecond[b];

      if (gIsDigit(CharA) && gIsDigit(CharB))
      {
        const int Result = (CharA == u'0' || CharB == u'0')
          ? gCompareFractional(pFirst + a, pSecond + b)
          : gCompareWholeNumbers(pFirst + a, pSecond + b);

        if (Result != 0)
        {
          return Result;
        }
      }

      if (CharA == 0 && CharB == 0)
      {
        return 0;
      }

      if (FoldCase)
      {
        CharA = gUpper(CharA);
        CharB = gUpper(CharB);
      }

      const bool PunctA = gIsPunctuation(CharA);
      const bool PunctB = gIsPunctuation(CharB);

      if (PunctA && !PunctB)
      {
        return -1;
      }
      if (PunctB && !PunctA)
      {
        return 1;
      }

      if (CharA < CharB)
      {
        return -1;
      }
      if (CharA > CharB)
      {
        return 1;
      }

      ++a;
      ++b;

      if (pFirst[a] == 0 && pSecond[b] != 0)
      {
        return -1;
      }
      if (pSecond[b] == 0 && pFirst[a] != 0)
      {
        return 1;
      }
    }
  }

  // -- wildcards ----------------------------------------------------------

  wint_t gFoldForMatch(wint_t Char, bool IgnoreCase)
  {
    return IgnoreCase ? gLower(Char) : Char;
  }

  // Matches Char against the set whose members start at pSet (behind '[' and
  // the negation mark). Returns the position behind the closing ']', or null
  // when the set is not closed.
  const char16_t* gMatchSet(const char16_t* pSet, wint_t Char, bool IgnoreCase, bool& Found)
  {
    Found = false;
    Char = gFoldForMatch(Char, IgnoreCase);

    // A '-' first in the set starts its range here.
    wint_t Previous = 256;

    const char16_t* p = pSet;
    while (*p != u']')
    {
      if (*p == 0)
      {
        return nullptr;
      }

      if (*p == u'-' && p[1] != u']' && p[1] != 0)
      {
        const wint_t Low = gFoldForMatch(Previous, IgnoreCase);
        const wint_t High = gFoldForMatch(p[1], IgnoreCase);
        if (Low <= Char && Char <= High)
        {
          Found = true;
        }
        Previous = p[1];
        p += 2;
      }
      else
      {
        // A '-' right before the closing ']' is a plain member.
        if (gFoldForMatch(*p, IgnoreCase) == Char)
        {
          Found = true;
        }
        Previous = *p;
        ++p;
      }
    }

    return p + 1;
  }

  // -- word steps ---------------------------------------------------------

  int gClampedPosition(int Position, int Size)
  {
    if (Position < 0)
    {
      return 0;
    }
    return (Position > Size) ? Size : Position;
  }
}

// =============================================================================
// Comparison ignoring case
// =============================================================================

int ucsicmp(const char16_t* pFirst, const char16_t* pSecond)
{
  return gCompareIgnoreCase(pFirst, pSecond);
}

int ucsicmp(const char16_t* pFirst, const wchar_t* pSecond)
{
  return gCompareIgnoreCase(pFirst, pSecond);
}

int gSortStringCompareIgnoreCase(const TString& First, const TString& Second)
{
  return ucsicmp(First.Chars(), Second.Chars());
}

int gSortStringCompareIgnoreCase(const TString& First, const char16_t* pSecond)
{
  return ucsicmp(First.Chars(), pSecond);
}

int gSortStringCompareIgnoreCase(const char16_t* pFirst, const char16_t* pSecond)
{
  return ucsicmp(pFirst, pSecond);
}

int gSortStringCompareIgnoreCase(const TString& First, const wchar_t* pSecond)
{
  return ucsicmp(First.Chars(), pSecond);
}

bool gStringsEqualIgnoreCase(const TString& First, const TString& Second)
{
  return ucsicmp(First.Chars(), Second.Chars()) == 0;
}

bool gStringsEqualIgnoreCase(const TString& First, const char16_t* pSecond)
{
  return ucsicmp(First.Chars(), pSecond) == 0;
}

bool gStringsEqualIgnoreCase(const char16_t* pFirst, const char16_t* pSecond)
{
  return ucsicmp(pFirst, pSecond) == 0;
}

bool gStringsEqualIgnoreCase(const TString& First, const wchar_t* pSecond)
{
  return ucsicmp(First.Chars(), pSecond) == 0;
}

int gSortStringCompareNaturalIgnoreCase(const TString& First, const TString& Second)
{
  return gStrNatCmp(First.Chars(), Second.Chars(), true);
}

// =============================================================================
// Wildcards
// =============================================================================

bool TString::SWildcardMatch(const char16_t* pString, const char16_t* pPattern, bool IgnoreCase)
{
  // Every pattern element but '*' is one code unit wide, so only the last '*'
  // ever needs to take more of the string: when the rest behind it fails at
  // one position it is tried at the next one, and an earlier '*' taking more
  // could only start that rest later. This gives the results of trying every
  // position for every '*', in time proportional to string times pattern
  // instead of exponential in the number of stars (search fields pass
  // patterns that users type).
  const char16_t* s = pString;
  const char16_t* p = pPattern;

  // The pattern behind the last '*' and where in the string it was tried.
  const char16_t* pStarRest = nullptr;
  const char16_t* pStarString = nullptr;

  for (;;)
  {
    bool Failed = false;

    switch (*p)
    {
      case 0:
        if (*s == 0)
        {
          return true;
        }
        Failed = true;
        break;

      case u'?':
        if (*s == 0)
        {
          Failed = true;
          break;
        }
        ++s;
        ++p;
        break;

      case u'*':
        if (p[1] == 0)
        {
          return true;
        }
        // The rest is never tried against the empty rest of the string:
        // "a**" does not match "a".
        if (*s == 0)
        {
          Failed = true;
          break;
        }
        pStarRest = p + 1;
        pStarString = s;
        p = pStarRest;
        break;

      case u'[':
      {
        if (*s == 0)
        {
          Failed = true;
          break;
        }

        const char16_t* pSet = p + 1;
        const bool Negated = (*pSet == u'^' || *pSet == u'!');
        if (Negated)
        {
          ++pSet;
        }

        bool Found = false;
        const char16_t* pBehindSet = gMatchSet(pSet, *s, IgnoreCase, Found);
        if (pBehindSet == nullptr || Found == Negated)
        {
          Failed = true;
          break;
        }

        ++s;
        p = pBehindSet;
        break;
      }

      case u'\\':
      {
        // A lone '\' at the end of the pattern stands for itself.
        const bool HasNext = (p[1] != 0);
        const char16_t Literal = HasNext ? p[1] : u'\\';
        if (*s == 0 ||
            gFoldForMatch(*s, IgnoreCase) != gFoldForMatch(Literal, IgnoreCase))
        {
          Failed = true;
          break;
        }
        ++s;
        p += HasNext ? 2 : 1;
        break;
      }

      default:
        if (*s == 0 || gFoldForMatch(*s, IgnoreCase) != gFoldForMatch(*p, IgnoreCase))
        {
          Failed = true;
          break;
        }
        ++s;
        ++p;
        break;
    }

    if (Failed)
    {
      // Retry the rest behind the last '*' one unit later, up to the
      // string's last unit.
      if (pStarRest == nullptr || pStarString[1] == 0)
      {
        return false;
      }
      ++pStarString;
      s = pStarString;
      p = pStarRest;
    }
  }
}

bool TString::MatchesWildcard(const TString& Pattern) const
{
  return SWildcardMatch(Chars(), Pattern.Chars(), false);
}

bool TString::MatchesWildcardIgnoreCase(const TString& Pattern) const
{
  return SWildcardMatch(Chars(), Pattern.Chars(), true);
}

// =============================================================================
// Character classes
// =============================================================================

bool TString::SIsSeperatorChar(char16_t Char)
{
  switch (Char)
  {
    case u'"': case u'\'': case u'@':
    case u'(': case u')': case u',': case u'.': case u'/': case u':': case u';':
    case u'<': case u'>': case u'[': case u'\\': case u']': case u'{': case u'|':
    case u'}':
      return true;

    default:
      return gIsSpace(Char);
  }
}

bool TString::SIsPaired(char16_t Char)
{
  switch (Char)
  {
    case u'"': case u'\'': case u'(': case u')': case u'[': case u']':
    case u'{': case u'}':
      return true;

    default:
      return false;
  }
}

bool TString::SIsPunct(char16_t Char)
{
  return gIsPunctuation(Char) && Char != u'_' && !SIsPaired(Char);
}

bool TString::SIsAlnum(char16_t Char)
{
  return ::iswalnum(static_cast<wint_t>(Char)) != 0 || Char == u'_';
}

// =============================================================================
// Word-wise cursor steps
// =============================================================================

int TString::FindNextWordOrSeparatorStart(int Position, bool Backwards) const
{
  const TString& String = *this;
  const char16_t* pChars = String.Chars();
  const int Size = String.Size();

  if (!Backwards)
  {
    if (Position >= Size)
    {
      return Size;
    }

    int Pos = gClampedPosition(Position, Size);
    const char16_t Char = pChars[Pos];

    if (SIsPunct(Char) || SIsAlnum(Char))
    {
      bool (*pIsInRun)(char16_t) = SIsPunct(Char) ? SIsPunct : SIsAlnum;
      while (Pos < Size && pIsInRun(pChars[Pos]))
      {
        ++Pos;
      }
      while (Pos < Size && gIsSpace(pChars[Pos]))
      {
        ++Pos;
      }
      return Pos;
    }

    if (SIsPaired(Char))
    {
      return Pos + 1;
    }

    if (!gIsSpace(Char))
    {
      // A unit of none of the classes (in the "C" locale every non-ASCII
      // letter) is a step of its own, so that the cursor never gets stuck.
      return Pos + 1;
    }

    while (Pos < Size && gIsSpace(pChars[Pos]))
    {
      ++Pos;
    }
    return Pos;
  }

  if (Position < 2)
  {
    return 0;
  }

  int Pos = gClampedPosition(Position, Size);
  const char16_t Char = pChars[Pos - 1];

  if (SIsPunct(Char))
  {
    while (Pos > 0 && SIsPunct(pChars[Pos - 1]))
    {
      --Pos;
    }
    while (Pos > 0 && gIsSpace(pChars[Pos - 1]))
    {
      --Pos;
    }
    return Pos;
  }

  if (SIsAlnum(Char))
  {
    while (Pos > 0 && SIsAlnum(pChars[Pos - 1]))
    {
      --Pos;
    }
    return Pos;
  }

  if (SIsPaired(Char))
  {
    return Pos - 1;
  }

  if (!gIsSpace(Char))
  {
    // See above: a unit of none of the classes is a step of its own.
    return Pos - 1;
  }

  while (Pos > 0 && gIsSpace(pChars[Pos - 1]))
  {
    --Pos;
  }

  if (Pos > 0)
  {
    bool (*pIsInRun)(char16_t) = nullptr;
    if (SIsAlnum(pChars[Pos - 1]))
    {
      pIsInRun = SIsAlnum;
    }
    else if (SIsPunct(pChars[Pos - 1]))
    {
      pIsInRun = SIsPunct;
    }

    if (pIsInRun != nullptr)
    {
      while (Pos > 0 && pIsInRun(pChars[Pos - 1]))
      {
        --Pos;
      }
    }
  }

  return Pos;
}
