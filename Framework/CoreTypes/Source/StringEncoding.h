#pragma once

// The platform halves of the 8-bit text conversions of TString, and the
// shared coders they use.

#include "Framework/CoreTypes/Source/Array.h"

#include <cstddef>

// The built-in coders of StringEncoding.cpp, over 0-terminated UTF-16.
// UTF-8: a surrogate pair is one 4-byte sequence.
size_t gUtf8EncodedSize(const char16_t* pChars);
// Writes exactly gUtf8EncodedSize bytes, no terminator.
void gEncodeUtf8(const char16_t* pChars, char* pDest);
// ASCII: every unit from 127 up becomes '?'.
size_t gAsciiEncodedSize(const char16_t* pChars);
void gEncodeAscii(const char16_t* pChars, char* pDest);

// Bytes up to the first 0 byte, or all of them.
size_t gCStringArrayLength(const TArray<char>& Array);
// Appends Length bytes to Array (which grows to fit exactly).
void gAppendBytes(TArray<char>& Array, int& rUsed, const char* pBytes, size_t Length);

// Receives one converted chunk of output.
typedef void (*TEncodedChunkSink)(void* pContext, const char* pChunk, size_t ChunkSize);

// Converts Length bytes from one encoding to another in chunks of an
// output buffer of OutputBufferSize bytes, handing every chunk to pSink.
// Input that cannot be converted (invalid, incomplete or not representable
// in the target) is replaced by one '?' per skipped input byte; any other
// error ends the conversion with what was converted so far.
// ReplacementIsUtf8: the target is UTF-8, so '?' is written as its byte;
// otherwise the source is UTF-8 and '?' is converted like the text.
// Raises TReadableException when the two encodings cannot be converted.
void gConvertBetweenEncodings(const char* pFromEncoding, const char* pToEncoding,
  const char* pInput, size_t Length, size_t OutputBufferSize, bool ReplacementIsUtf8,
  TEncodedChunkSink pSink, void* pSinkContext);
