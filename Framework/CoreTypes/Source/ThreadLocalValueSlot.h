#pragma once

// One pointer per thread. Values are never cleaned up by the slot when a
// thread ends: whoever hands them out keeps and deletes them.
class TThreadLocalValueSlot
{
public:
  TThreadLocalValueSlot();
  ~TThreadLocalValueSlot();

  TThreadLocalValueSlot(const TThreadLocalValueSlot&) = delete;
  TThreadLocalValueSlot& operator=(const TThreadLocalValueSlot&) = delete;

  // The calling thread's pointer, null until it was set.
  void* Value() const;
  void SetValue(void* pValue);

private:
  // POSIX keys are numbered below 1024, so this marks "no key created".
  enum { kInvalidKey = 1025 };

  volatile int mKey;
};
