#pragma once

#include "Framework/CoreTypes/Source/String.h"

// Diagnostic lines on the process's standard output. Each writes its line
// with one call of puts and takes no lock; write errors are ignored.
void gTrace(const char* pText);
// printf-style; output longer than 4095 characters is cut.
void gTraceVar(const char* pFormat, ...) __attribute__((format(printf, 1, 2)));
// Written in the platform encoding.
void gTrace(const TString& Text);

// '0'..'9', 'A'..'F' and 'a'..'f' (the path code decodes "%" escapes with it).
inline bool SIsHexChar(char16_t Char)
{
  return (Char >= u'0' && Char <= u'9') || (Char >= u'A' && Char <= u'F') ||
    (Char >= u'a' && Char <= u'f');
}
