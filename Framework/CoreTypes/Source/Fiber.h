#pragma once

#include <cstddef>
#include <exception>
#include <functional>
#include <memory>

class TFiberImpl;

// A stack of its own that a body runs on, cooperatively: the body can hand
// control back to whoever started or resumed it (SYield) and carry on where
// it stopped at the next Resume. The GUI uses it to let a modal loop that a
// host's call started return to the host between frames instead of keeping
// that call, and whatever lock the host holds around it, waiting.
//
// One body at a time; Start and Resume run it on the calling thread until it
// yields or returns. An exception the body lets out is rethrown by the Start
// or Resume that ran it. A fiber must not be destroyed while its body is
// suspended (its stack frames would never unwind): finish it first.
class TFiber
{
public:
  enum { kDefaultStackSize = 8 * 1024 * 1024 };

  explicit TFiber(size_t StackSize = kDefaultStackSize);
  ~TFiber();

  TFiber(const TFiber&) = delete;
  TFiber& operator=(const TFiber&) = delete;

  // Runs Body on the fiber's stack until it yields or returns. Not while a
  // body is suspended.
  void Start(std::function<void()> Body);
  // Carries on the suspended body until it yields again or returns.
  void Resume();
  // True between a yield and the Resume that finishes the body.
  bool IsSuspended() const;

  // The fiber running on this thread, or null on a thread's own stack.
  static TFiber* SCurrent();
  // From inside a body: back to the Start or Resume that runs it.
  static void SYield();

private:
  friend class TFiberImpl;
  void RunBody();
  // Into the fiber; back here when the body yields or ends, which rethrows
  // what the body let out.
  void RunUntilYieldOrEnd();
  // The platform's part: a fresh stack whose first switch runs RunBody, the
  // switch into the fiber (back when the body yields or ends), and from the
  // body back out.
  void PlatformPrepare();
  void PlatformSwitchIn();
  void PlatformSwitchOut();

  std::unique_ptr<TFiberImpl> mpImpl;
  std::function<void()> mBody;
  std::exception_ptr mException;
  bool mRunning;
  bool mSuspended;
  TFiber* mpPrevious;
};
