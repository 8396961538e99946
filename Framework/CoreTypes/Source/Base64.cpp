/*
 * Turns bytes into Base64 text and back, working in local buffers until the source has been read,
 * so Source and Dest may be the same array. Encoding sizes its buffer exactly and packs three
 * bytes into four characters per step. Decoding collects six bits per character in an accumulator,
 * writes three bytes per full group and finishes a shorter group at the first '='.
 */
#include "Framework/CoreTypes/Source/Base64.h"

#include "Framework/CoreTypes/Source/Memory.h"

namespace {

const char kBase64Alphabet[] =
  "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// A foreign byte gives 0 just like 'A', so callers must sort out '=' and line breaks before they
// ask.
int SBase64Value(unsigned char Char)
{
  if (Char >= 'A' && Char <= 'Z')
  {
    return Char - 'A';
  }
  else if (Char >= 'a' && Char <= 'z')
  {
    return Char - 'a' + 26;
  }
  else if (Char >= '0' && Char <= '9')
  {
    return Char - '0' + 52;
  }
  else if (Char == '+')
  {
    return 62;
  }
  else if (Char == '/')
  {
    return 63;
  }

  // space, tab, a terminating 0 and any foreign byte
  return 0;
}

} // namespace

void TStringConverter::ToBase64(const TArray<char>& Source, TArray<char>& Dest)
{
  const int n = Source.Size();

  if (n == 0)
  {
    Dest.SetSize(1);
    Dest[0] = 0;
    return;
  }

  // Four characters per started group of three, plus the terminating 0: 4 bytes need 6 / 3 * 4 + 1
  // = 9.
  TArray<char> Encoded((n + 2) / 3 * 4 + 1);
  const unsigned char* pSource = (const unsigned char*)Source.FirstRead();
  char* pDest = Encoded.FirstWrite();

  int i = 0;
  for (; i + 3 <= n; i += 3)
  {
    const unsigned int b0 = pSource[i], b1 = pSource[i + 1], b2 = pSource[i + 2];
    *pDest++ = kBase64Alphabet[b0 >> 2];
    *pDest++ = kBase64Alphabet[((b0 & 3) << 4) | (b1 >> 4)];
    *pDest++ = kBase64Alphabet[((b1 & 15) << 2) | (b2 >> 6)];
    *pDest++ = kBase64Alphabet[b2 & 63];
  }

  // The missing bits of a short last group are 0. For 'M' (77) the values are 77 >> 2 = 19, 'T',
  // and (77 & 3) << 4 = 16, 'Q', which gives TQ==.
  if (n - i == 1)
  {
    const unsigned int b0 = pSource[i];
    *pDest++ = kBase64Alphabet[b0 >> 2];
    *pDest++ = kBase64Alphabet[(b0 & 3) << 4];
    *pDest++ = '=';
    *pDest++ = '=';
  }
  else if (n - i == 2)
  {
    const unsigned int b0 = pSource[i], b1 = pSource[i + 1];
    *pDest++ = kBase64Alphabet[b0 >> 2];
    *pDest++ = kBase64Alphabet[((b0 & 3) << 4) | (b1 >> 4)];
    *pDest++ = kBase64Alphabet[(b1 & 15) << 2];
    *pDest++ = '=';
  }

  *pDest = 0;
  Dest = std::move(Encoded);
}

void TStringConverter::FromBase64(const TArray<char>& Source, TArray<char>& Dest)
{
  const int n = Source.Size();

  if (n == 0)
  {
    Dest.Empty();
    return;
  }

  // every complete group of four characters gives three bytes
  const int Capacity = (int)((long long)n * 3 / 4);
  // An upper bound: padding and line breaks use up source characters but yield no bytes, so Dest
  // later gets a copy of just DecodedSize bytes.
  TArray<char> Decoded(Capacity);
  char* pDecoded = Decoded.FirstWrite();
  int DecodedSize = 0;

  const unsigned char* pSource = (const unsigned char*)Source.FirstRead();
  unsigned int Accumulator = 0;
  int GroupCount = 0;

  for (int i = 0; i < n; ++i)
  {
    const unsigned char Char = pSource[i];

    if (Char == '\r' || Char == '\n')
    {
      continue;
    }

    if (Char == '=')
    {
      // For TQ== two characters are held here: 19 * 64 + 16 = 1232, and 1232 >> 4 = 77 restores
      // 'M'. A single character has only six bits, so it yields no byte.
      if (GroupCount == 3)
      {
        // 18 bits: bits 17..10 and 9..2
        pDecoded[DecodedSize++] = (char)((Accumulator >> 10) & 0xFF);
        pDecoded[DecodedSize++] = (char)((Accumulator >> 2) & 0xFF);
      }
      else if (GroupCount == 2)
      {
        // 12 bits: bits 11..4
        pDecoded[DecodedSize++] = (char)((Accumulator >> 4) & 0xFF);
      }
      break;
    }

    Accumulator = ((Accumulator << 6) | (unsigned int)SBase64Value(Char)) & 0xFFFFFF;

    if (++GroupCount == 4)
    {
      pDecoded[DecodedSize++] = (char)((Accumulator >> 16) & 0xFF);
      pDecoded[DecodedSize++] = (char)((Accumulator >> 8) & 0xFF);
      pDecoded[DecodedSize++] = (char)(Accumulator & 0xFF);
      Accumulator = 0;
      GroupCount = 0;
    }
  }

  // an incomplete group at the end without padding is dropped
  Dest.SetSize(DecodedSize);
  if (DecodedSize > 0)
  {
    TMemory::Copy(Dest.FirstWrite(), pDecoded, (size_t)DecodedSize);
  }
}
