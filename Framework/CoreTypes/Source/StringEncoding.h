#pragma once

// The platform half of the 8-bit text conversions of TString: conversions
// between encodings named by SIconvEncoding.

#include <cstddef>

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
