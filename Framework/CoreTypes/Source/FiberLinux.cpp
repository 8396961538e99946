#include "Framework/CoreTypes/Source/Fiber.h"

#include "Framework/CoreTypes/Source/Exception.h"

#include <sys/mman.h>
#include <ucontext.h>
#include <unistd.h>

#include <cstdint>

// GCC names the sanitizers by macros, clang by features.
#if defined(__has_feature)
  #if __has_feature(address_sanitizer)
    #define MORVEX_FIBER_ASAN 1
  #endif
  #if __has_feature(thread_sanitizer)
    #define MORVEX_FIBER_TSAN 1
  #endif
#endif
#if defined(__SANITIZE_ADDRESS__) && !defined(MORVEX_FIBER_ASAN)
  #define MORVEX_FIBER_ASAN 1
#endif
#if defined(__SANITIZE_THREAD__) && !defined(MORVEX_FIBER_TSAN)
  #define MORVEX_FIBER_TSAN 1
#endif
#if defined(MORVEX_FIBER_ASAN)
  #include <sanitizer/common_interface_defs.h>
#endif
#if defined(MORVEX_FIBER_TSAN)
  #include <sanitizer/tsan_interface.h>
#endif

namespace {

// Handed to the entry function, which gets no argument that holds a pointer.
thread_local TFiber* stpStarting = nullptr;

} // namespace

// =================================================================================================

class TFiberImpl
{
public:
  explicit TFiberImpl(size_t StackSize)
  {
    const size_t PageSize = (size_t)sysconf(_SC_PAGESIZE);
    mStackSize = (StackSize + PageSize - 1) / PageSize * PageSize;
    // One inaccessible page below the stack turns an overflow into a crash
    // at the spot instead of a write into whatever lies there. The pages are
    // only backed where the body touches them.
    mMappedSize = mStackSize + PageSize;
    void* pMemory = mmap(nullptr, mMappedSize, PROT_READ | PROT_WRITE,
      MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE | MAP_STACK, -1, 0);
    if (pMemory == MAP_FAILED)
    {
      throw TOutOfMemoryException();
    }
    mprotect(pMemory, PageSize, PROT_NONE);
    mpMapped = pMemory;
    mpStack = (char*)pMemory + PageSize;
#if defined(MORVEX_FIBER_TSAN)
    mpTsanFiber = __tsan_create_fiber(0);
#endif
  }

  ~TFiberImpl()
  {
#if defined(MORVEX_FIBER_TSAN)
    __tsan_destroy_fiber(mpTsanFiber);
#endif
    munmap(mpMapped, mMappedSize);
  }

  void Prepare()
  {
    getcontext(&mContext);
    mContext.uc_stack.ss_sp = mpStack;
    mContext.uc_stack.ss_size = mStackSize;
    mContext.uc_link = nullptr;
    makecontext(&mContext, &SEntry, 0);
  }

  // Host side: into the fiber and back.
  void SwitchIn()
  {
#if defined(MORVEX_FIBER_ASAN)
    void* pFakeStack = nullptr;
    __sanitizer_start_switch_fiber(&pFakeStack, mpStack, mStackSize);
#endif
#if defined(MORVEX_FIBER_TSAN)
    mpTsanCaller = __tsan_get_current_fiber();
    __tsan_switch_to_fiber(mpTsanFiber, 0);
#endif
    swapcontext(&mCaller, &mContext);
#if defined(MORVEX_FIBER_ASAN)
    __sanitizer_finish_switch_fiber(pFakeStack, nullptr, nullptr);
#endif
  }

  // Fiber side: back to the caller; returns when resumed. A body that has
  // ended never comes back.
  void SwitchOut(bool Ended)
  {
#if defined(MORVEX_FIBER_ASAN)
    __sanitizer_start_switch_fiber(Ended ? nullptr : &mpFakeStack, mpCallerStack,
      mCallerStackSize);
#endif
#if defined(MORVEX_FIBER_TSAN)
    __tsan_switch_to_fiber(mpTsanCaller, 0);
#endif
    swapcontext(&mContext, &mCaller);
    ArrivedInFiber();
  }

  void ArrivedInFiber()
  {
#if defined(MORVEX_FIBER_ASAN)
    __sanitizer_finish_switch_fiber(mpFakeStack, &mpCallerStack, &mCallerStackSize);
#endif
  }

  static void SEntry()
  {
    TFiber* pFiber = stpStarting;
    stpStarting = nullptr;
#if defined(MORVEX_FIBER_ASAN)
    pFiber->mpImpl->mpFakeStack = nullptr;
#endif
    pFiber->mpImpl->ArrivedInFiber();
    pFiber->RunBody();
    pFiber->mpImpl->SwitchOut(true);
  }

private:
  void* mpMapped = nullptr;
  size_t mMappedSize = 0;
  char* mpStack = nullptr;
  size_t mStackSize = 0;
  ucontext_t mContext {};
  ucontext_t mCaller {};
#if defined(MORVEX_FIBER_ASAN)
  void* mpFakeStack = nullptr;
  const void* mpCallerStack = nullptr;
  size_t mCallerStackSize = 0;
#endif
#if defined(MORVEX_FIBER_TSAN)
  void* mpTsanFiber = nullptr;
  void* mpTsanCaller = nullptr;
#endif
};

// =================================================================================================

TFiber::TFiber(size_t StackSize)
  : mpImpl(new TFiberImpl(StackSize)),
    mRunning(false),
    mSuspended(false),
    mpPrevious(nullptr)
{
}

TFiber::~TFiber() = default;

void TFiber::PlatformPrepare()
{
  mpImpl->Prepare();
  stpStarting = this;
}

void TFiber::PlatformSwitchIn()
{
  mpImpl->SwitchIn();
}

void TFiber::PlatformSwitchOut()
{
  mpImpl->SwitchOut(false);
}
