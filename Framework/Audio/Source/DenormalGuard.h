#pragma once

#if defined(__SSE__) || defined(__x86_64__) || defined(_M_X64) || defined(_M_IX86)
  #include <xmmintrin.h>
  #define MORVEX_HAS_MXCSR 1
#else
  #define MORVEX_HAS_MXCSR 0
#endif

// Flushes denormal results to zero and reads denormal inputs as zero while
// it lives (MXCSR flush-to-zero and denormals-are-zero), so that decaying
// filter and delay states never fall onto the slow denormal path. Restores
// the calling thread's previous mode when it ends, also when an exception
// passes. Take it once per block, not per sample.
class TDenormalGuard
{
public:
  enum { kFlushToZeroAndDenormalsAreZero = 0x8040 };

#if MORVEX_HAS_MXCSR
  TDenormalGuard() : mSavedControlRegister(_mm_getcsr())
  {
    _mm_setcsr(mSavedControlRegister | kFlushToZeroAndDenormalsAreZero);
  }

  ~TDenormalGuard()
  {
    _mm_setcsr(mSavedControlRegister);
  }
#else
  // No such control bits here: denormals are computed as they are.
  TDenormalGuard() : mSavedControlRegister(0) { }
  ~TDenormalGuard() { }
#endif

  TDenormalGuard(const TDenormalGuard&) = delete;
  TDenormalGuard& operator=(const TDenormalGuard&) = delete;

private:
  unsigned int mSavedControlRegister;
};
