#pragma once

// Windows-only system services that the rest of the Windows platform layer
// uses, and the pieces of TSystem's Windows services that can be tried apart
// from the system.

#include "Framework/CoreTypes/Source/String.h"
#include "Framework/CoreTypes/Source/System.h"

#include <windows.h>

// The text as the wide-character string Win32 takes (both are UTF-16).
inline const wchar_t* gWideChars(const TString& String)
{
  return reinterpret_cast<const wchar_t*>(String.Chars());
}

// The module handle of the plug-in DLL (null outside a DLL, as in a test
// program).
HINSTANCE gModuleHandle();

// Loads a DLL of the system folder by its name only, never from the host's
// folder or the search path. Null when it cannot be loaded.
HMODULE gLoadSystemLibrary(const wchar_t* pName);

// Pumps the calling thread's message queue until it is empty or more than
// MilliSeconds have passed. A WM_QUIT is posted again and ends the pump.
void gProcessPendingMessages(int MilliSeconds);

// The running Windows version; the service-pack text (128 characters) is
// copied when a buffer is given.
void gGetWindowsVersion(int& rMajor, int& rMinor, wchar_t* pServicePack);
bool gIsWindowsVistaOrLater();
bool gIsWindows10OrLater();

// The system's text for GetLastError(), on one line.
TString gLastErrorText();

// The owner for native dialogs and message boxes.
HWND gDialogOwnerWindow();

// -- pieces of the services ---------------------------------------------------

// GetOsAsString's text for a version.
TString gWindowsVersionName(int Major, int Minor, const wchar_t* pServicePack);

// The writing direction of a keyboard layout name (null: unreadable).
TSystem::TTextWritingDirection gWritingDirectionOfKeyboardLayout(const wchar_t* pLayoutName);

// The program of a browser command line: between the first two double quotes
// when it starts with one, else up to the first blank after the last
// backslash; the whole line when these are missing.
TString gBrowserProgramOfCommandLine(const TString& CommandLine);

// The default browser's command line from the registry, empty when none.
TString gDefaultBrowserCommandLine();

// Tests only: the pump the dialogs run after they closed (null: the real
// one).
typedef void (*TPProcessPendingMessages)(int MilliSeconds);
void gSetDialogMessagePump(TPProcessPendingMessages pPump);
