#pragma once

#include <cstddef>
#include <cstdint>

// Counts what a thread marked as an audio thread does that a real-time
// thread must not: heap allocations and releases (malloc and its family,
// operator new and delete) and lock calls, among them the ones that had to
// wait because another thread held the lock.
//
// The test executable interposes the allocator and the pthread lock
// functions (see AudioThreadProbe.cpp), so calls made by the dlopened
// plug-in arrive here too. Nothing is counted unless the probe is armed and
// the calling thread is inside a TAudioThreadScope.
//
// With MORVEX_RT_PROBE_TRACE=<n> in the environment the first n counted
// calls print their stacks to stderr (lock calls that did not wait only with
// MORVEX_RT_PROBE_TRACE_LOCKS=1 as well).
class TAudioThreadProbe
{
public:
  struct TCounts
  {
    // malloc, calloc, realloc, aligned_alloc, posix_memalign, memalign,
    // valloc, pvalloc (under the sanitizers: every allocation the sanitizer
    // allocator made, new included).
    uint64_t mAllocations;
    // free, and realloc to 0 (under the sanitizers: every release).
    uint64_t mReleases;
    // Any form of operator new / new[].
    uint64_t mNews;
    // Any form of operator delete / delete[] with a non-null pointer.
    uint64_t mDeletes;
    // pthread_mutex_lock, pthread_rwlock_rdlock / wrlock and their timed
    // forms, sem_wait / sem_timedwait: every call, taken at once or not.
    uint64_t mLockCalls;
    // Lock calls that found the lock taken and waited, and every condition
    // variable wait.
    uint64_t mBlockingWaits;

    uint64_t Heap() const { return mAllocations + mReleases + mNews + mDeletes; }
  };

  // Marks the calling thread as the audio thread for its lifetime. Nests.
  class TAudioThreadScope
  {
  public:
    TAudioThreadScope();
    ~TAudioThreadScope();

    TAudioThreadScope(const TAudioThreadScope&) = delete;
    TAudioThreadScope& operator=(const TAudioThreadScope&) = delete;
  };

  // Stops counting on the calling thread for its lifetime (the host's own
  // work inside a call of the plug-in, such as its callbacks).
  class TIgnoreScope
  {
  public:
    TIgnoreScope();
    ~TIgnoreScope();

    TIgnoreScope(const TIgnoreScope&) = delete;
    TIgnoreScope& operator=(const TIgnoreScope&) = delete;
  };

  // Installs the hooks where the sanitizer owns the allocator; call once
  // from the main thread before other threads start. True when every hook
  // is in place.
  static bool SInstall();
  // Whether the allocator is watched through sanitizer hooks rather than
  // through the interposed malloc family.
  static bool SUsesSanitizerHooks();

  static void SArm();
  static void SDisarm();
  static void SReset();
  static TCounts SCounts();
  // The largest single allocation asked for while armed, on any thread (the
  // request's size, granted or not; under the sanitizers only granted ones).
  static size_t SLargestRequest();

  // Whether the calling thread would be counted now.
  static bool SCounting();
};
