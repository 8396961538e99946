/*
 * Writes diagnostic text as lines on standard output; the variadic form formats into a stack
 * buffer first, and the TString form converts to bytes first.
 */
#include "Framework/CoreTypes/Source/Trace.h"

#include "Framework/CoreTypes/Source/Array.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

void gTrace(const char* pText)
{
  std::puts(pText ? pText : "");
}

void gTraceVar(const char* pFormat, ...)
{
  char Buffer[4096];
  std::memset(Buffer, 0, sizeof(Buffer));

  va_list Arguments;
  va_start(Arguments, pFormat);
  std::vsnprintf(Buffer, sizeof(Buffer), pFormat, Arguments);
  va_end(Arguments);

  std::puts(Buffer);
}

void gTrace(const TString& Text)
{
  TArray<char> Bytes;
  Text.CreateCStringArray(Bytes, TString::kPlatformEncoding);

  const int Size = Bytes.Size();
  // puts reads up to a 0, so one is stored behind the converted bytes.
  Bytes.Grow(Size + 1);
  Bytes[Size] = 0;

  std::puts(Bytes.FirstRead());
}
