// Conversion of TString to and from 8-bit text: the built-in UTF-8 and ASCII
// coders and the wide-string forms. The conversions in a named encoding
// (TString from a C string, CString, CreateCStringArray, SetFromCStringArray)
// and their C-string rings are the platform's (StringEncoding.h).

#include "Framework/CoreTypes/Source/String.h"

#include "Framework/CoreTypes/Source/Array.h"
#include "Framework/CoreTypes/Source/Exception.h"
#include "Framework/CoreTypes/Source/Memory.h"
#include "Framework/CoreTypes/Source/StringEncoding.h"
#include "Framework/CoreTypes/Source/StringTranslation.h"
#include "Framework/CoreTypes/Source/System.h"
#include "Framework/CoreTypes/Source/ThreadManager.h"

#include <cerrno>
#include <clocale>
#include <cstdlib>
#include <cstring>

// =============================================================================
// Built-in UTF-8 coder
// =============================================================================

namespace
{
  // Walks the bytes of a UTF-8 text and hands every decoded code unit to
  // Emit. Never reads outside [pBytes, pBytes + Length): a multi-byte lead
  // without enough bytes left gives one '?' and ends the text. Characters
  // beyond U+FFFF become surrogate pairs; continuation bytes are not checked.
  template <typename TEmit>
  void gWalkUtf8(const unsigned char* pBytes, size_t Length, TEmit Emit)
  {
    size_t i = 0;
    while (i < Length)
    {
      const unsigned char Lead = pBytes[i];
      const size_t Left = Length - i;

      if (Lead < 0x80)
      {
        Emit(static_cast<char16_t>(Lead));
        i += 1;
      }
      else if ((Lead & 0xE0) == 0xC0)
      {
        if (Left >= 2)
        {
          Emit(static_cast<char16_t>(((Lead & 0x1F) << 6) | (pBytes[i + 1] & 0x3F)));
          i += 2;
        }
        else
        {
          Emit(u'?');
          i += 1;
        }
      }
      else if ((Lead & 0xF0) == 0xE0)
      {
        if (Left >= 3)
        {
          Emit(static_cast<char16_t>(((Lead & 0x0F) << 12) |
            ((pBytes[i + 1] & 0x3F) << 6) | (pBytes[i + 2] & 0x3F)));
          i += 3;
        }
        else
        {
          Emit(u'?');
          break;
        }
      }
      else
      {
        size_t SequenceLength = 1;
        if ((Lead & 0xF8) == 0xF0)
        {
          SequenceLength = 4;
          if (Left >= 4)
          {
            // Characters beyond U+FFFF become a surrogate pair.
            const unsigned int CodePoint = ((Lead & 0x07u) << 18) |
              ((pBytes[i + 1] & 0x3Fu) << 12) | ((pBytes[i + 2] & 0x3Fu) << 6) |
              (pBytes[i + 3] & 0x3Fu);
            if (CodePoint >= 0x10000 && CodePoint <= 0x10FFFF)
            {
              Emit(static_cast<char16_t>(0xD800 + ((CodePoint - 0x10000) >> 10)));
              Emit(static_cast<char16_t>(0xDC00 + ((CodePoint - 0x10000) & 0x3FF)));
              i += 4;
              continue;
            }
          }
        }
        else if ((Lead & 0xFC) == 0xF8)
        {
          SequenceLength = 5;
        }
        else if ((Lead & 0xFE) == 0xFC)
        {
          SequenceLength = 6;
        }

        Emit(u'?');
        if (SequenceLength > Left)
        {
          break;
        }
        i += SequenceLength;
      }
    }
  }

  size_t gUtf8DecodedSize(const char* pBytes, size_t Length)
  {
    size_t Count = 0;
    gWalkUtf8(reinterpret_cast<const unsigned char*>(pBytes), Length,
      [&Count](char16_t) { ++Count; });
    return Count;
  }

  // Writes exactly gUtf8DecodedSize units, no terminator.
  void gDecodeUtf8(const char* pBytes, size_t Length, char16_t* pDest)
  {
    gWalkUtf8(reinterpret_cast<const unsigned char*>(pBytes), Length,
      [&pDest](char16_t Unit) { *pDest++ = Unit; });
  }

}

// -- shared with the platform halves ---------------------------------------

namespace
{
  bool gIsSurrogatePair(const char16_t* pChars)
  {
    return pChars[0] >= 0xD800 && pChars[0] <= 0xDBFF &&
      pChars[1] >= 0xDC00 && pChars[1] <= 0xDFFF;
  }
}

// A surrogate pair is one 4-byte sequence: XML readers reject surrogates
// encoded on their own, so such a text could not be loaded again. A lone
// surrogate is still encoded by itself.
size_t gUtf8EncodedSize(const char16_t* pChars)
{
  size_t Size = 0;
  for (; *pChars; ++pChars)
  {
    if (gIsSurrogatePair(pChars))
    {
      Size += 4;
      ++pChars;
      continue;
    }
    Size += (*pChars < 0x80) ? 1 : (*pChars < 0x800) ? 2 : 3;
  }
  return Size;
}

// Writes exactly gUtf8EncodedSize bytes, no terminator.
void gEncodeUtf8(const char16_t* pChars, char* pDest)
{
  unsigned char* pWrite = reinterpret_cast<unsigned char*>(pDest);
  for (; *pChars; ++pChars)
  {
    const unsigned int Unit = *pChars;
    if (gIsSurrogatePair(pChars))
    {
      const unsigned int CodePoint =
        0x10000 + ((Unit - 0xD800) << 10) + (static_cast<unsigned int>(pChars[1]) - 0xDC00);
      *pWrite++ = static_cast<unsigned char>(0xF0 | (CodePoint >> 18));
      *pWrite++ = static_cast<unsigned char>(0x80 | ((CodePoint >> 12) & 0x3F));
      *pWrite++ = static_cast<unsigned char>(0x80 | ((CodePoint >> 6) & 0x3F));
      *pWrite++ = static_cast<unsigned char>(0x80 | (CodePoint & 0x3F));
      ++pChars;
      continue;
    }
    if (Unit < 0x80)
    {
      *pWrite++ = static_cast<unsigned char>(Unit);
    }
    else if (Unit < 0x800)
    {
      *pWrite++ = static_cast<unsigned char>(0xC0 | (Unit >> 6));
      *pWrite++ = static_cast<unsigned char>(0x80 | (Unit & 0x3F));
    }
    else
    {
      *pWrite++ = static_cast<unsigned char>(0xE0 | (Unit >> 12));
      *pWrite++ = static_cast<unsigned char>(0x80 | ((Unit >> 6) & 0x3F));
      *pWrite++ = static_cast<unsigned char>(0x80 | (Unit & 0x3F));
    }
  }
}

size_t gAsciiEncodedSize(const char16_t* pChars)
{
  size_t Size = 0;
  while (pChars[Size])
  {
    ++Size;
  }
  return Size;
}

void gEncodeAscii(const char16_t* pChars, char* pDest)
{
  for (; *pChars; ++pChars)
  {
    *pDest++ = (*pChars < 127) ? static_cast<char>(*pChars) : '?';
  }
}

// Bytes up to the first 0 byte, or all of them.
size_t gCStringArrayLength(const TArray<char>& Array)
{
  if (Array.Size() == 0)
  {
    return 0;
  }
  const void* pZero = ::memchr(Array.FirstRead(), 0, static_cast<size_t>(Array.Size()));
  return pZero ? static_cast<size_t>(static_cast<const char*>(pZero) - Array.FirstRead())
               : static_cast<size_t>(Array.Size());
}

// Appends Length bytes to Array (which grows to fit exactly).
void gAppendBytes(TArray<char>& Array, int& rUsed, const char* pBytes, size_t Length)
{
  if (Length == 0)
  {
    return;
  }
  const int NewUsed = rUsed + static_cast<int>(Length);
  if (Array.Size() < NewUsed)
  {
    Array.Grow(NewUsed);
  }
  TMemory::Copy(Array.FirstWrite() + rUsed, pBytes, Length);
  rUsed = NewUsed;
}

// =============================================================================
// TString: encodings
// =============================================================================

const char* TString::SIconvEncoding(TCStringEncoding Encoding)
{
  switch (Encoding)
  {
    case kPlatformEncoding:
      return "";
    case kFileSystemEncoding:
      return "UTF-8";
    case kAscii:
      return "ASCII";
    case kUtf8:
      return "UTF-8";
  }
  return "";
}

void TString::SetFromUtf8(const char* pString, size_t Length)
{
  // Plain ASCII, as every number a document loads, is one widening copy.
  size_t Ascii = 0;
  while (Ascii < Length && static_cast<unsigned char>(pString[Ascii]) < 0x80)
  {
    ++Ascii;
  }
  if (Ascii == Length)
  {
    SetFromAscii(pString, Length, false);
    return;
  }

  const size_t DecodedSize = gUtf8DecodedSize(pString, Length);
  if (DecodedSize == 0)
  {
    SetEmptyBuffer();
    return;
  }

  TPtr<TStringBuffer> pNewBuffer(new TStringBuffer(nullptr, static_cast<int>(DecodedSize) + 1));
  if (pNewBuffer->mAllocatedSize < static_cast<int>(DecodedSize) + 1)
  {
    throw TOutOfMemoryException();
  }

  gDecodeUtf8(pString, Length, pNewBuffer->mpChars);
  pNewBuffer->mpChars[DecodedSize] = 0;

  mpStringBuffer = pNewBuffer;
}

void TString::SetFromAscii(const char* pString, size_t Length, bool MapDelToQuestionMark)
{
  if (Length == 0)
  {
    SetEmptyBuffer();
    return;
  }

  TPtr<TStringBuffer> pNewBuffer(new TStringBuffer(nullptr, static_cast<int>(Length) + 1));
  if (pNewBuffer->mAllocatedSize < static_cast<int>(Length) + 1)
  {
    throw TOutOfMemoryException();
  }

  char16_t* pChars = pNewBuffer->mpChars;
  for (size_t i = 0; i < Length; ++i)
  {
    const unsigned char Byte = static_cast<unsigned char>(pString[i]);

    // Bytes above 127 are no ASCII at all.
    if (Byte > 127 || (Byte == 127 && MapDelToQuestionMark))
    {
      pChars[i] = u'?';
    }
    else
    {
      pChars[i] = Byte;
    }
  }
  pChars[Length] = 0;

  mpStringBuffer = pNewBuffer;
}

void TString::SetFromWideString(const wchar_t* pString)
{
  size_t Length = 0;
  if (pString)
  {
    while (pString[Length])
    {
      ++Length;
    }
  }

  if (Length == 0)
  {
    SetEmptyBuffer();
    return;
  }

  // Room for every unit to become a surrogate pair.
  const int AllocatedSize = 2 * static_cast<int>(Length) + 1;

  TPtr<TStringBuffer> pNewBuffer(new TStringBuffer(nullptr, AllocatedSize));
  if (pNewBuffer->mAllocatedSize < AllocatedSize)
  {
    throw TOutOfMemoryException();
  }

  char16_t* pWrite = pNewBuffer->mpChars;
  for (size_t i = 0; i < Length; ++i)
  {
    const uint32_t Unit = static_cast<uint32_t>(pString[i]);
    if (Unit < 0x10000)
    {
      *pWrite++ = static_cast<char16_t>(Unit);
    }
    else if (Unit <= 0x10FFFF)
    {
      *pWrite++ = static_cast<char16_t>(0xD7C0 + (Unit >> 10));
      *pWrite++ = static_cast<char16_t>(0xDC00 | (Unit & 0x3FF));
    }
    else
    {
      // No Unicode character.
      *pWrite++ = u'?';
    }
  }
  *pWrite = 0;

  mpStringBuffer = pNewBuffer;
}

TString::TString(const wchar_t* pString)
  : mpStringBuffer(spEmptyStringBuffer.Object())
{
  SetFromWideString(pString);
}

TString& TString::operator=(const wchar_t* pString)
{
  SetFromWideString(pString);
  return *this;
}

std::string TString::StdCString(TCStringEncoding Encoding) const
{
  if (Encoding == kUtf8 || Encoding == kFileSystemEncoding)
  {
    // Straight into the result: every text a document saves comes here,
    // most of them plain ASCII, which takes one narrowing copy.
    const char16_t* pChars = Chars();
    size_t Ascii = 0;
    while (pChars[Ascii] != 0 && pChars[Ascii] < 0x80)
    {
      ++Ascii;
    }
    if (pChars[Ascii] == 0)
    {
      std::string Result(Ascii, '\0');
      for (size_t i = 0; i < Ascii; ++i)
      {
        Result[i] = static_cast<char>(pChars[i]);
      }
      return Result;
    }
    std::string Result(gUtf8EncodedSize(pChars), '\0');
    gEncodeUtf8(pChars, Result.data());
    return Result;
  }

  TArray<char> Array;
  CreateCStringArray(Array, Encoding);
  return std::string(Array.FirstRead() ? Array.FirstRead() : "", static_cast<size_t>(Array.Size()));
}
