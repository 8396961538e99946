#pragma once

// The system calls of the shared test support, from the platform's own
// header: the support headers include this one, never a system header.
#if defined(_WIN32)
  #include "Framework/CoreTypes/Test/TestPlatformWindows.h"
#else
  #include "Framework/CoreTypes/Test/TestPlatformLinux.h"
#endif
