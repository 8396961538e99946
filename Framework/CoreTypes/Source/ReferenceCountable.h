#pragma once

#include <atomic>
#include <cstddef>
#include <new>

// One atomic 32-bit signed counter. Every read-modify-write and every store
// is sequentially consistent.
class TAtomicCounter
{
public:
  explicit TAtomicCounter(int InitialValue = 0) : mAtomic(InitialValue) { }

  TAtomicCounter(const TAtomicCounter&) = delete;
  TAtomicCounter& operator=(const TAtomicCounter&) = delete;

  int Value() const { return mAtomic.load(std::memory_order_seq_cst); }
  operator int() const { return Value(); }

  void Set(int NewValue) { mAtomic.store(NewValue, std::memory_order_seq_cst); }

  // Return the new value.
  int Increment() { return mAtomic.fetch_add(1, std::memory_order_seq_cst) + 1; }
  int Decrement() { return mAtomic.fetch_sub(1, std::memory_order_seq_cst) - 1; }
  int Add(int Delta) { return mAtomic.fetch_add(Delta, std::memory_order_seq_cst) + Delta; }

  int operator++() { return Increment(); }
  int operator--() { return Decrement(); }

  // Returns the previous value.
  int Exchange(int NewValue) { return mAtomic.exchange(NewValue, std::memory_order_seq_cst); }

  // Stores NewValue when the counter holds Expected; true when it did.
  bool CompareAndSwap(int Expected, int NewValue)
  {
    return mAtomic.compare_exchange_strong(Expected, NewValue, std::memory_order_seq_cst);
  }

private:
  std::atomic<int> mAtomic;
};

// Base of every counted object. The count is the number of TPtr holding the
// object; when the last one lets go, Delete runs the deletion protocol:
// the object may veto (OnPrepareDestruction) and finish later, objects that
// belong to the GUI are handed to the GUI thread when released elsewhere,
// everything else dies at once.
class TReferenceCountable
{
public:
  TReferenceCountable() : mRefCount(0) { }
  // A copy is a new object: it starts uncounted. Assignment copies the
  // object's value, never its count.
  TReferenceCountable(const TReferenceCountable&) : mRefCount(0) { }
  TReferenceCountable& operator=(const TReferenceCountable&) { return *this; }

  virtual ~TReferenceCountable();

  // Class memory goes through TMemory under the tag "TReferenceCountable".
  static void* operator new(size_t Size);
  static void operator delete(void* pMemory);
  // Construction in memory that somebody else owns (pool slots).
  static void* operator new(size_t, void* pPlace) noexcept { return pPlace; }
  static void operator delete(void*, void*) noexcept { }

  // False for objects that must die on the thread that drops them.
  virtual bool OnShouldBeDeletedInGui();
  // False vetoes the destruction: the object stays alive with a count of -1
  // and is responsible for deleting itself later.
  virtual bool OnPrepareDestruction();

  int RefCount() const { return mRefCount.Value(); }

  void IncRef() { mRefCount.Increment(); }
  // The release that takes the count from 1 to 0 runs Delete.
  void DecRef()
  {
    if (mRefCount.Decrement() == 0)
    {
      Delete();
    }
  }

  // The deletion protocol. Also used by code that owns an object without
  // counting it.
  void Delete();

  // True when a release on this thread must hand the object over to the
  // GUI thread instead of destroying it here: on the audio thread and its
  // child threads, for objects that do not veto it.
  bool ShouldBeDeletedInGui();

private:
  TAtomicCounter mRefCount;
};
