/*
 * Counts allocator, lock and wait calls made by a marked thread, then passes them on to the real
 * functions. A call counts only while the probe is armed, the thread is inside an audio scope and
 * outside every ignore scope, and the probe itself is not at work; the totals are process-wide
 * atomics. SInstall comes first, as it looks up the forwarded functions, then SReset and SArm, the
 * audio calls, SDisarm and SCounts. operator new and delete run on malloc and free, so one new
 * adds to two totals.
 */
#include "Plugin/Entry/RealTimeTest/AudioThreadProbe.h"

// The definitions below replace the C library's and the C++ runtime's own
// for the whole process: the executable is linked with a dynamic list that
// exports them, so the plug-in loaded with dlopen binds its calls here.

#include <atomic>
#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>

#include <dlfcn.h>
#include <execinfo.h>
#include <pthread.h>
#include <semaphore.h>
#include <unistd.h>

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
  #define MORVEX_PROBE_SANITIZER_HOOKS 1
#else
  #define MORVEX_PROBE_SANITIZER_HOOKS 0
#endif

#if MORVEX_PROBE_SANITIZER_HOOKS
// The sanitizer runtime's hook registration (its allocator owns malloc).
extern "C" int __sanitizer_install_malloc_and_free_hooks(
  void (*pMallocHook)(const volatile void*, size_t), void (*pFreeHook)(const volatile void*));
#else
// The C library's allocator under its internal names.
extern "C" void* __libc_malloc(size_t Size);
extern "C" void __libc_free(void* pMemory);
extern "C" void* __libc_calloc(size_t Count, size_t Size);
extern "C" void* __libc_realloc(void* pMemory, size_t Size);
extern "C" void* __libc_memalign(size_t Alignment, size_t Size);
extern "C" void* __libc_valloc(size_t Size);
extern "C" void* __libc_pvalloc(size_t Size);
#endif

namespace
{
  // The values index both kKindNames and sCounts, so a new kind goes before kNumberOfKinds, with
  // its name at the same position in the table.
  enum TKind
  {
    kAllocation,
    kRelease,
    kNew,
    kDelete,
    kLockCall,
    kBlockingWait,
    kNumberOfKinds
  };

  const char* const kKindNames[kNumberOfKinds] =
  {
    "allocation", "release", "operator new", "operator delete", "lock call", "blocking wait"
  };

  // These atomics need no constructor at run time: malloc can be called before static constructors
  // run, and must already find the probe disarmed.
  std::atomic<bool> sArmed(false);
  std::atomic<uint64_t> sCounts[kNumberOfKinds];
  // The largest single allocation asked for while armed, on any thread.
  std::atomic<size_t> sLargestRequest(0);
  // Stacks still to print (MORVEX_RT_PROBE_TRACE), and whether lock calls
  // that did not wait print too (MORVEX_RT_PROBE_TRACE_LOCKS).
  std::atomic<int> sTracesLeft(0);
  std::atomic<bool> sTraceLockCalls(false);

  // Plain thread-locals of the executable: reading them never allocates.
  thread_local int tAudioDepth = 0;
  // One ignore scope outweighs any number of audio scopes: with tAudioDepth 2 and tIgnoreDepth 1
  // nothing counts until the ignore scope ends.
  thread_local int tIgnoreDepth = 0;
  // Set while the probe calls functions that may allocate or lock themselves. Without it those
  // calls would be counted, and a trace could start another trace.
  thread_local bool tInsideProbe = false;

  inline bool gCounting()
  {
    // The thread's own values are tested first, so a call from an unmarked thread is settled
    // without reading the shared flag.
    return tAudioDepth > 0 && tIgnoreDepth == 0 && !tInsideProbe &&
      sArmed.load(std::memory_order_relaxed);
  }

  void gWriteText(const char* pText)
  {
    // Goes straight to the descriptor, because stdio may allocate a buffer and locks its stream,
    // which is what is being measured here.
    const ssize_t Ignored = ::write(STDERR_FILENO, pText, std::strlen(pText));
    (void)Ignored;
  }

  void gTrace(TKind Kind)
  {
    // Leaves before the budget is touched, so lock calls that are not printed use up none of the
    // traces.
    if (Kind == kLockCall && !sTraceLockCalls.load(std::memory_order_relaxed))
    {
      return;
    }
    // Claims one trace atomically. With 1 left and two threads here, the first gets 1 and prints,
    // the second gets 0 and returns.
    if (sTracesLeft.fetch_sub(1) <= 0)
    {
      return;
    }
    tInsideProbe = true;
    gWriteText("[AudioThreadProbe] ");
    gWriteText(kKindNames[Kind]);
    gWriteText(" on the audio thread:\n");
    void* Frames[64];
    const int Depth = ::backtrace(Frames, 64);
    ::backtrace_symbols_fd(Frames, Depth, STDERR_FILENO);
    tInsideProbe = false;
  }

  inline void gCount(TKind Kind)
  {
    sCounts[Kind].fetch_add(1, std::memory_order_relaxed);
    // This check keeps the budget from being decremented on every later call once it is used up.
    // Threads that pass it together are sorted out by the fetch_sub in gTrace.
    if (sTracesLeft.load(std::memory_order_relaxed) > 0)
    {
      gTrace(Kind);
    }
  }

  inline void gCountIfAudio(TKind Kind)
  {
    if (gCounting())
    {
      gCount(Kind);
    }
  }

  inline void gNoteRequest(size_t Size)
  {
    if (!sArmed.load(std::memory_order_relaxed))
    {
      return;
    }
    size_t Largest = sLargestRequest.load(std::memory_order_relaxed);
    // A failed exchange reloads Largest, so the loop ends as soon as another thread has stored as
    // much. With 100 stored and 300 asked for, a concurrent 400 makes the exchange fail, and 300 >
    // 400 ends it.
    while (Size > Largest &&
      !sLargestRequest.compare_exchange_weak(Largest, Size, std::memory_order_relaxed))
    {
    }
  }

  // The next definition of a function after ours (the sanitizer's
  // interceptor or the C library's), looked up once.
  template <class TFunction>
  TFunction gNext(std::atomic<TFunction>& rSlot, const char* pName)
  {
    TFunction pFunction = rSlot.load(std::memory_order_acquire);
    if (!pFunction)
    {
      // The old value is restored rather than false, since a lookup can begin while the flag is
      // already set, for example by a lock taken during a backtrace.
      const bool WasInside = tInsideProbe;
      tInsideProbe = true;
      pFunction = reinterpret_cast<TFunction>(::dlsym(RTLD_NEXT, pName));
      tInsideProbe = WasInside;
      if (!pFunction)
      {
        gWriteText("[AudioThreadProbe] missing ");
        gWriteText(pName);
        gWriteText("\n");
        // There is nothing to forward to, and returning null would only move the crash to the
        // caller.
        std::abort();
      }
      // Threads that race through the first lookup find the same function, so a second store
      // changes nothing.
      rSlot.store(pFunction, std::memory_order_release);
    }
    return pFunction;
  }

  // Every function we forward to, resolved by SInstall before the first
  // counted call (dlsym on the audio thread would be counted).
  std::atomic<int (*)(pthread_mutex_t*)> sMutexLock(nullptr);
  std::atomic<int (*)(pthread_mutex_t*)> sMutexTryLock(nullptr);
  std::atomic<int (*)(pthread_mutex_t*, const struct timespec*)> sMutexTimedLock(nullptr);
  std::atomic<int (*)(pthread_mutex_t*, clockid_t, const struct timespec*)>
    sMutexClockLock(nullptr);
  std::atomic<int (*)(pthread_rwlock_t*)> sReadLock(nullptr);
  std::atomic<int (*)(pthread_rwlock_t*)> sTryReadLock(nullptr);
  std::atomic<int (*)(pthread_rwlock_t*)> sWriteLock(nullptr);
  std::atomic<int (*)(pthread_rwlock_t*)> sTryWriteLock(nullptr);
  std::atomic<int (*)(pthread_rwlock_t*, const struct timespec*)> sTimedReadLock(nullptr);
  std::atomic<int (*)(pthread_rwlock_t*, const struct timespec*)> sTimedWriteLock(nullptr);
  std::atomic<int (*)(pthread_cond_t*, pthread_mutex_t*)> sConditionWait(nullptr);
  std::atomic<int (*)(pthread_cond_t*, pthread_mutex_t*, const struct timespec*)>
    sConditionTimedWait(nullptr);
  std::atomic<int (*)(pthread_cond_t*, pthread_mutex_t*, clockid_t, const struct timespec*)>
    sConditionClockWait(nullptr);
  std::atomic<int (*)(sem_t*)> sSemaphoreWait(nullptr);
  std::atomic<int (*)(sem_t*)> sSemaphoreTryWait(nullptr);
  std::atomic<int (*)(sem_t*, const struct timespec*)> sSemaphoreTimedWait(nullptr);
  std::atomic<int (*)(sem_t*, clockid_t, const struct timespec*)> sSemaphoreClockWait(nullptr);

  #define MORVEX_PROBE_NEXT(Slot, Name) gNext(Slot, Name)

  void gResolveAll()
  {
    // The returned pointers are dropped; the calls are made to fill the slots. A function the C
    // library lacks therefore ends the process here, at start, and not in the middle of an audio
    // block.
    MORVEX_PROBE_NEXT(sMutexLock, "pthread_mutex_lock");
    MORVEX_PROBE_NEXT(sMutexTryLock, "pthread_mutex_trylock");
    MORVEX_PROBE_NEXT(sMutexTimedLock, "pthread_mutex_timedlock");
    MORVEX_PROBE_NEXT(sMutexClockLock, "pthread_mutex_clocklock");
    MORVEX_PROBE_NEXT(sReadLock, "pthread_rwlock_rdlock");
    MORVEX_PROBE_NEXT(sTryReadLock, "pthread_rwlock_tryrdlock");
    MORVEX_PROBE_NEXT(sWriteLock, "pthread_rwlock_wrlock");
    MORVEX_PROBE_NEXT(sTryWriteLock, "pthread_rwlock_trywrlock");
    MORVEX_PROBE_NEXT(sTimedReadLock, "pthread_rwlock_timedrdlock");
    MORVEX_PROBE_NEXT(sTimedWriteLock, "pthread_rwlock_timedwrlock");
    MORVEX_PROBE_NEXT(sConditionWait, "pthread_cond_wait");
    MORVEX_PROBE_NEXT(sConditionTimedWait, "pthread_cond_timedwait");
    MORVEX_PROBE_NEXT(sConditionClockWait, "pthread_cond_clockwait");
    MORVEX_PROBE_NEXT(sSemaphoreWait, "sem_wait");
    MORVEX_PROBE_NEXT(sSemaphoreTryWait, "sem_trywait");
    MORVEX_PROBE_NEXT(sSemaphoreTimedWait, "sem_timedwait");
    MORVEX_PROBE_NEXT(sSemaphoreClockWait, "sem_clockwait");
  }

  // A lock call: tried first, so that a wait is told apart from a lock
  // that was free.
  template <class TTry, class TLock>
  int gLock(TTry Try, TLock Lock)
  {
    // A free lock adds one lock call and is already held when Try returns 0. A taken one adds a
    // lock call and a blocking wait, and then Lock does the waiting. Threads that are not counted
    // go straight to Lock.
    if (gCounting())
    {
      gCount(kLockCall);
      const int Result = Try();
      // Anything but EBUSY is final, not just 0: EOWNERDEAD from a robust mutex, for instance,
      // means that the lock is now held, so it must not be locked again.
      if (Result != EBUSY)
      {
        return Result;
      }
      gCount(kBlockingWait);
    }
    return Lock();
  }

#if MORVEX_PROBE_SANITIZER_HOOKS
  void gMallocHook(const volatile void* pMemory, size_t Size)
  {
    // The size is noted for any thread, the call counted only for a marked one. The malloc inside
    // gNew arrives here too, so a new shows up as kNew and as kAllocation.
    gNoteRequest(Size);
    gCountIfAudio(kAllocation);
  }

  void gFreeHook(const volatile void* pMemory)
  {
    if (pMemory)
    {
      gCountIfAudio(kRelease);
    }
  }
#endif

  // Memory of operator new comes from malloc, so new and delete match
  // under the sanitizers as well.
  void* gNew(size_t Size)
  {
    // Counts the new itself; the malloc below counts once more as an allocation. The note is taken
    // before memory is asked for, so a request that fails is included.
    gNoteRequest(Size);
    gCountIfAudio(kNew);
    // malloc(0) may return null, which would look like a failure below, while operator new must
    // return a non-null pointer even for size 0.
    if (Size == 0)
    {
      Size = 1;
    }
    for (;;)
    {
      if (void* pMemory = std::malloc(Size))
      {
        return pMemory;
      }
      std::new_handler Handler = std::get_new_handler();
      if (!Handler)
      {
        throw std::bad_alloc();
      }
      // The handler is expected to free some memory, throw or end the process. If it merely
      // returns, the allocation is tried again, without limit.
      Handler();
    }
  }

  void* gAlignedNew(size_t Size, std::align_val_t Alignment)
  {
    gNoteRequest(Size);
    gCountIfAudio(kNew);
    size_t Align = (size_t)Alignment;
    // posix_memalign refuses alignments below the size of a pointer. With 8-byte pointers an
    // alignment of 4 is raised to 8, which still satisfies 4.
    if (Align < sizeof(void*))
    {
      Align = sizeof(void*);
    }
    if (Size == 0)
    {
      Size = 1;
    }
    for (;;)
    {
      void* pMemory = nullptr;
      // Failure is told by the return value, not by errno. The memory can be released with free,
      // which lets gDelete serve the aligned forms as well.
      if (::posix_memalign(&pMemory, Align, Size) == 0 && pMemory)
      {
        return pMemory;
      }
      std::new_handler Handler = std::get_new_handler();
      if (!Handler)
      {
        throw std::bad_alloc();
      }
      Handler();
    }
  }

  void gDelete(void* pMemory)
  {
    // Deleting null is allowed and does no work, so it is not counted. Otherwise the free below
    // adds a release to the delete.
    if (pMemory)
    {
      gCountIfAudio(kDelete);
      std::free(pMemory);
    }
  }
}

// =================================================================================================
// TAudioThreadProbe

TAudioThreadProbe::TAudioThreadScope::TAudioThreadScope()
{
  ++tAudioDepth;
}

TAudioThreadProbe::TAudioThreadScope::~TAudioThreadScope()
{
  --tAudioDepth;
}

TAudioThreadProbe::TIgnoreScope::TIgnoreScope()
{
  ++tIgnoreDepth;
}

TAudioThreadProbe::TIgnoreScope::~TIgnoreScope()
{
  --tIgnoreDepth;
}

bool TAudioThreadProbe::SInstall()
{
  static bool sInstalled = false;
  static bool sResult = false;
  // A repeated call must not install the sanitizer hooks twice; it gets the first call's result.
  // The two flags are plain, so calls must not overlap.
  if (sInstalled)
  {
    return sResult;
  }
  sInstalled = true;

  if (const char* pTrace = std::getenv("MORVEX_RT_PROBE_TRACE"))
  {
    // Text that is no number gives 0, and a negative number is cut to 0 below, so both print no
    // stacks.
    const int Traces = std::atoi(pTrace);
    // Loads the unwinder now, not on the audio thread later.
    void* Frames[4];
    ::backtrace(Frames, 4);
    sTracesLeft.store(Traces > 0 ? Traces : 0);
    // Only the variable's presence matters: any value, even 0, turns on the printing of lock
    // calls.
    sTraceLockCalls.store(std::getenv("MORVEX_RT_PROBE_TRACE_LOCKS") != nullptr);
  }

  gResolveAll();

#if MORVEX_PROBE_SANITIZER_HOOKS
  // The runtime answers 0 when it has no room for another pair of hooks; allocations would then go
  // unseen, so the caller is told.
  sResult = __sanitizer_install_malloc_and_free_hooks(gMallocHook, gFreeHook) != 0;
#else
  sResult = true;
#endif
  return sResult;
}

bool TAudioThreadProbe::SUsesSanitizerHooks()
{
  return MORVEX_PROBE_SANITIZER_HOOKS != 0;
}

void TAudioThreadProbe::SArm()
{
  // Arming keeps the totals gathered before; call SReset first for a fresh count.
  sArmed.store(true, std::memory_order_seq_cst);
}

void TAudioThreadProbe::SDisarm()
{
  // A call on another thread that has already passed the check can still add to the totals after
  // this.
  sArmed.store(false, std::memory_order_seq_cst);
}

void TAudioThreadProbe::SReset()
{
  // Neither the armed state nor the trace budget is reset, so MORVEX_RT_PROBE_TRACE=5 means five
  // stacks for the whole process, not per test.
  for (int i = 0; i < kNumberOfKinds; ++i)
  {
    sCounts[i].store(0, std::memory_order_seq_cst);
  }
  sLargestRequest.store(0, std::memory_order_seq_cst);
}

size_t TAudioThreadProbe::SLargestRequest()
{
  return sLargestRequest.load();
}

TAudioThreadProbe::TCounts TAudioThreadProbe::SCounts()
{
  // The totals are read one after another, so they belong to one moment only when the audio thread
  // is outside its scope or the probe is disarmed.
  TCounts Counts;
  Counts.mAllocations = sCounts[kAllocation].load();
  Counts.mReleases = sCounts[kRelease].load();
  Counts.mNews = sCounts[kNew].load();
  Counts.mDeletes = sCounts[kDelete].load();
  Counts.mLockCalls = sCounts[kLockCall].load();
  Counts.mBlockingWaits = sCounts[kBlockingWait].load();
  return Counts;
}

bool TAudioThreadProbe::SCounting()
{
  return gCounting();
}

// =================================================================================================
// The C library's allocator

#if !MORVEX_PROBE_SANITIZER_HOOKS

extern "C" void* malloc(size_t Size)
{
  gNoteRequest(Size);
  gCountIfAudio(kAllocation);
  // Needs the internal name: calling malloc here would come back into this function without end.
  return __libc_malloc(Size);
}

extern "C" void free(void* pMemory)
{
  if (pMemory)
  {
    gCountIfAudio(kRelease);
  }
  __libc_free(pMemory);
}

extern "C" void* calloc(size_t Count, size_t Size)
{
  gNoteRequest(Count * Size);
  gCountIfAudio(kAllocation);
  return __libc_calloc(Count, Size);
}

extern "C" void* realloc(void* pMemory, size_t Size)
{
  gNoteRequest(Size);
  // One call gives one count, whether the block moves or not. realloc(p, 0) is a release;
  // realloc(p, 64) and realloc(nullptr, 0) are allocations.
  gCountIfAudio((pMemory && Size == 0) ? kRelease : kAllocation);
  return __libc_realloc(pMemory, Size);
}

extern "C" void* memalign(size_t Alignment, size_t Size)
{
  gNoteRequest(Size);
  gCountIfAudio(kAllocation);
  return __libc_memalign(Alignment, Size);
}

extern "C" void* aligned_alloc(size_t Alignment, size_t Size)
{
  gNoteRequest(Size);
  gCountIfAudio(kAllocation);
  return __libc_memalign(Alignment, Size);
}

extern "C" int posix_memalign(void** ppMemory, size_t Alignment, size_t Size)
{
  gNoteRequest(Size);
  gCountIfAudio(kAllocation);
  // The alignment must be a power of two, which has no bit in common with itself minus one: 16 AND
  // 15 is 0, but 24 AND 23 is 16 and gives EINVAL. On an error *ppMemory stays as it was.
  if (Alignment < sizeof(void*) || (Alignment & (Alignment - 1)) != 0)
  {
    return EINVAL;
  }
  void* pMemory = __libc_memalign(Alignment, Size);
  if (!pMemory)
  {
    return ENOMEM;
  }
  *ppMemory = pMemory;
  return 0;
}

extern "C" void* valloc(size_t Size)
{
  gNoteRequest(Size);
  gCountIfAudio(kAllocation);
  return __libc_valloc(Size);
}

extern "C" void* pvalloc(size_t Size)
{
  gNoteRequest(Size);
  gCountIfAudio(kAllocation);
  return __libc_pvalloc(Size);
}

#endif

// =================================================================================================
// The C++ runtime's allocation functions, every replaceable form

void* operator new(size_t Size) { return gNew(Size); }
void* operator new[](size_t Size) { return gNew(Size); }

void* operator new(size_t Size, const std::nothrow_t&) noexcept
{
  // gNew throws when memory runs out, and a new-handler may throw too. An exception leaving this
  // noexcept function would end the process, so it becomes a null result.
  try
  {
    return gNew(Size);
  }
  catch (...)
  {
    return nullptr;
  }
}

void* operator new[](size_t Size, const std::nothrow_t&) noexcept
{
  try
  {
    return gNew(Size);
  }
  catch (...)
  {
    return nullptr;
  }
}

void* operator new(size_t Size, std::align_val_t Alignment)
{
  return gAlignedNew(Size, Alignment);
}

void* operator new[](size_t Size, std::align_val_t Alignment)
{
  return gAlignedNew(Size, Alignment);
}

void* operator new(size_t Size, std::align_val_t Alignment, const std::nothrow_t&) noexcept
{
  // As in the unaligned nothrow form, an exception has to end here and turn into null.
  try
  {
    return gAlignedNew(Size, Alignment);
  }
  catch (...)
  {
    return nullptr;
  }
}

void* operator new[](size_t Size, std::align_val_t Alignment, const std::nothrow_t&) noexcept
{
  try
  {
    return gAlignedNew(Size, Alignment);
  }
  catch (...)
  {
    return nullptr;
  }
}

// The forms below ignore size and alignment, because free needs neither for memory from malloc or
// posix_memalign. A new form of operator new must keep to memory that free accepts.
void operator delete(void* pMemory) noexcept { gDelete(pMemory); }
void operator delete[](void* pMemory) noexcept { gDelete(pMemory); }
void operator delete(void* pMemory, size_t) noexcept { gDelete(pMemory); }
void operator delete[](void* pMemory, size_t) noexcept { gDelete(pMemory); }
void operator delete(void* pMemory, const std::nothrow_t&) noexcept { gDelete(pMemory); }
void operator delete[](void* pMemory, const std::nothrow_t&) noexcept { gDelete(pMemory); }
void operator delete(void* pMemory, std::align_val_t) noexcept { gDelete(pMemory); }
void operator delete[](void* pMemory, std::align_val_t) noexcept { gDelete(pMemory); }
void operator delete(void* pMemory, size_t, std::align_val_t) noexcept { gDelete(pMemory); }
void operator delete[](void* pMemory, size_t, std::align_val_t) noexcept { gDelete(pMemory); }
void operator delete(void* pMemory, std::align_val_t, const std::nothrow_t&) noexcept
{
  gDelete(pMemory);
}
void operator delete[](void* pMemory, std::align_val_t, const std::nothrow_t&) noexcept
{
  gDelete(pMemory);
}

// =================================================================================================
// Locks and waits

extern "C" int pthread_mutex_lock(pthread_mutex_t* pMutex)
{
  const auto pNext = MORVEX_PROBE_NEXT(sMutexLock, "pthread_mutex_lock");
  // Uncounted threads skip the attempt, so they lock just as without the probe.
  if (!gCounting())
  {
    return pNext(pMutex);
  }
  // pthread_mutex_trylock is only used here, not replaced: calls the plug-in makes to it never
  // wait and are not counted.
  const auto pTry = MORVEX_PROBE_NEXT(sMutexTryLock, "pthread_mutex_trylock");
  return gLock([&] { return pTry(pMutex); }, [&] { return pNext(pMutex); });
}

extern "C" int pthread_mutex_timedlock(pthread_mutex_t* pMutex, const struct timespec* pTime)
{
  const auto pNext = MORVEX_PROBE_NEXT(sMutexTimedLock, "pthread_mutex_timedlock");
  // The attempt ignores pTime, which fits the timed call: a free mutex is taken even if the time
  // has passed. A taken one counts as a blocking wait even when the call then times out.
  const auto pTry = MORVEX_PROBE_NEXT(sMutexTryLock, "pthread_mutex_trylock");
  return gLock([&] { return pTry(pMutex); }, [&] { return pNext(pMutex, pTime); });
}

extern "C" int pthread_mutex_clocklock(pthread_mutex_t* pMutex, clockid_t Clock,
  const struct timespec* pTime)
{
  const auto pNext = MORVEX_PROBE_NEXT(sMutexClockLock, "pthread_mutex_clocklock");
  const auto pTry = MORVEX_PROBE_NEXT(sMutexTryLock, "pthread_mutex_trylock");
  return gLock([&] { return pTry(pMutex); }, [&] { return pNext(pMutex, Clock, pTime); });
}

extern "C" int pthread_rwlock_rdlock(pthread_rwlock_t* pLock)
{
  const auto pNext = MORVEX_PROBE_NEXT(sReadLock, "pthread_rwlock_rdlock");
  // Readers can share the lock, so one held by another reader normally counts as a lock call
  // without a wait. A writer holding it makes the attempt answer EBUSY.
  const auto pTry = MORVEX_PROBE_NEXT(sTryReadLock, "pthread_rwlock_tryrdlock");
  return gLock([&] { return pTry(pLock); }, [&] { return pNext(pLock); });
}

extern "C" int pthread_rwlock_wrlock(pthread_rwlock_t* pLock)
{
  const auto pNext = MORVEX_PROBE_NEXT(sWriteLock, "pthread_rwlock_wrlock");
  const auto pTry = MORVEX_PROBE_NEXT(sTryWriteLock, "pthread_rwlock_trywrlock");
  return gLock([&] { return pTry(pLock); }, [&] { return pNext(pLock); });
}

extern "C" int pthread_rwlock_timedrdlock(pthread_rwlock_t* pLock, const struct timespec* pTime)
{
  const auto pNext = MORVEX_PROBE_NEXT(sTimedReadLock, "pthread_rwlock_timedrdlock");
  const auto pTry = MORVEX_PROBE_NEXT(sTryReadLock, "pthread_rwlock_tryrdlock");
  return gLock([&] { return pTry(pLock); }, [&] { return pNext(pLock, pTime); });
}

extern "C" int pthread_rwlock_timedwrlock(pthread_rwlock_t* pLock, const struct timespec* pTime)
{
  const auto pNext = MORVEX_PROBE_NEXT(sTimedWriteLock, "pthread_rwlock_timedwrlock");
  const auto pTry = MORVEX_PROBE_NEXT(sTryWriteLock, "pthread_rwlock_trywrlock");
  return gLock([&] { return pTry(pLock); }, [&] { return pNext(pLock, pTime); });
}

extern "C" int pthread_cond_wait(pthread_cond_t* pCondition, pthread_mutex_t* pMutex)
{
  const auto pNext = MORVEX_PROBE_NEXT(sConditionWait, "pthread_cond_wait");
  // A condition has no form that can be tried, so the call counts as a wait however soon it is
  // signalled, and not as a lock call. It is counted first, as the next call may sleep.
  gCountIfAudio(kBlockingWait);
  return pNext(pCondition, pMutex);
}

extern "C" int pthread_cond_timedwait(pthread_cond_t* pCondition, pthread_mutex_t* pMutex,
  const struct timespec* pTime)
{
  const auto pNext = MORVEX_PROBE_NEXT(sConditionTimedWait, "pthread_cond_timedwait");
  gCountIfAudio(kBlockingWait);
  return pNext(pCondition, pMutex, pTime);
}

extern "C" int pthread_cond_clockwait(pthread_cond_t* pCondition, pthread_mutex_t* pMutex,
  clockid_t Clock, const struct timespec* pTime)
{
  const auto pNext = MORVEX_PROBE_NEXT(sConditionClockWait, "pthread_cond_clockwait");
  gCountIfAudio(kBlockingWait);
  return pNext(pCondition, pMutex, Clock, pTime);
}

namespace
{
  // Our lock wrapper deals in error numbers; the semaphore calls answer -1
  // with errno, and sem_trywait tells a taken semaphore by EAGAIN.
  template <class TWait>
  int gSemaphoreLock(sem_t* pSemaphore, TWait Wait)
  {
    if (gCounting())
    {
      gCount(kLockCall);
      const auto pTry = MORVEX_PROBE_NEXT(sSemaphoreTryWait, "sem_trywait");
      // Kept because the failed attempt below sets errno, which a caller should not see changed by
      // a wait that then succeeds.
      const int SavedErrno = errno;
      if (pTry(pSemaphore) == 0)
      {
        return 0;
      }
      // Another error is passed on as sem_trywait reported it, -1 with its errno. No wait took
      // place, so none is counted.
      if (errno != EAGAIN)
      {
        return -1;
      }
      errno = SavedErrno;
      gCount(kBlockingWait);
    }
    return Wait();
  }
}

extern "C" int sem_wait(sem_t* pSemaphore)
{
  const auto pNext = MORVEX_PROBE_NEXT(sSemaphoreWait, "sem_wait");
  return gSemaphoreLock(pSemaphore, [&] { return pNext(pSemaphore); });
}

extern "C" int sem_timedwait(sem_t* pSemaphore, const struct timespec* pTime)
{
  const auto pNext = MORVEX_PROBE_NEXT(sSemaphoreTimedWait, "sem_timedwait");
  return gSemaphoreLock(pSemaphore, [&] { return pNext(pSemaphore, pTime); });
}

extern "C" int sem_clockwait(sem_t* pSemaphore, clockid_t Clock, const struct timespec* pTime)
{
  const auto pNext = MORVEX_PROBE_NEXT(sSemaphoreClockWait, "sem_clockwait");
  return gSemaphoreLock(pSemaphore, [&] { return pNext(pSemaphore, Clock, pTime); });
}
