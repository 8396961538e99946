#pragma once

// Paths as the Win32 file-system calls take them.

#include "Framework/CoreTypes/Source/String.h"

#include <string>

// From 248 characters on a path only works in its extended-length form.
TString gWin32PathName(const TString& Path);
// "\\?\" in front and backslashes only; empty and "\\?\" paths stay.
TString gExtendedLengthPath(const TString& Path);

// gWin32PathName as a zero-terminated wide text for the W calls.
std::wstring gWin32WidePath(const TString& Path);
// A wide text from the system as a path text.
TString gStringFromWide(const wchar_t* pWide);

// Drives without media must fail quietly, not ask the user with a box:
// while it lives the calling thread fails critical errors, with the rest of
// the error mode kept, and the mode before it comes back when it ends.
class TFailCriticalErrorsScope
{
public:
  TFailCriticalErrorsScope();
  ~TFailCriticalErrorsScope();
  TFailCriticalErrorsScope(const TFailCriticalErrorsScope&) = delete;
  TFailCriticalErrorsScope& operator=(const TFailCriticalErrorsScope&) = delete;

private:
  unsigned long mPreviousMode;
  bool mThreadMode;
};
