#pragma once

#include "Framework/CoreTypes/Source/String.h"

#include <cstdint>

class TVstPluginShell;

// The Windows editor's host workarounds and its idle timer, as the platform
// file of the VST editor (VstPluginShellEditorWindows.cpp) runs them. The
// entry points below are what the tests need to see or replace.

// The system's timer calls behind the editor idle timer (SetTimer and
// KillTimer on the timer's message-only window, an HWND). Tests put their
// own in front to read the arguments or to make a call fail; null members
// mean the system's.
struct TVstIdleTimerCalls
{
  uintptr_t (*mpSetTimer)(void* Window, uintptr_t TimerId, unsigned int ElapseMs,
    void* pTimerProc);
  bool (*mpKillTimer)(void* Window, uintptr_t TimerId);
};
void gSetVstIdleTimerCalls(const TVstIdleTimerCalls& Calls);
// The idle timers running now, one per opened instance.
int gVstIdleTimerCount();

// The host check itself, without the per-process cache: hosts whose
// executable name starts with "SONAR" or "ORION", or whose vendor is
// "MAGIX" (all ignoring case), swallow key messages in their loop.
bool gVstHostSwallowsKeyMessages(const TString& ExecutableName, const TString& HostVendor);

// Whether the wheel hook is in place.
bool gIsVstEditorWheelHookInstalled();
