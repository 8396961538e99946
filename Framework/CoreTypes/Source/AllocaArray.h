#pragma once

#include <cstddef>
#include <cstdint>

// Throws TReadableException "Fatal Error: Running out of stack memory.".
[[noreturn]] void gThrowOutOfStackMemory();

// An array in stack memory that the caller reserves, so that short-lived
// buffers cost no heap allocation:
//
//   char StackMemory[kMaxStackBytes];
//   TAllocaArray<char> Buffer(Size, 1);
//   Buffer.SetMemory((Buffer.RequiredMemorySize() <= sizeof(StackMemory)) ?
//     StackMemory : nullptr);
//
// The memory belongs to the caller's frame: the array must not outlive it.
template <typename T>
class TAllocaArray
{
public:
  TAllocaArray(int Size, int Alignment = (int)alignof(T))
    : mSize(Size), mAlignment(Alignment > 0 ? Alignment : 1), mpBuffer(nullptr) { }

  TAllocaArray(const TAllocaArray&) = delete;
  TAllocaArray& operator=(const TAllocaArray&) = delete;

  // Bytes to reserve: room for the elements and for aligning the start.
  size_t RequiredMemorySize() const
  {
    return (mSize > 0) ? (size_t)mSize * sizeof(T) + (size_t)(mAlignment - 1) : 0;
  }

  // Takes the reserved memory; a null block (the reservation failed) throws.
  void SetMemory(void* pMemory)
  {
    if (mSize <= 0)
    {
      return;
    }

    if (pMemory == nullptr)
    {
      gThrowOutOfStackMemory();
    }

    const uintptr_t Address = (uintptr_t)pMemory;
    const uintptr_t Alignment = (uintptr_t)mAlignment;
    mpBuffer = (T*)((Address + Alignment - 1) / Alignment * Alignment);
  }

  int Size() const { return mSize; }

  T* Memory() { return mpBuffer; }
  const T* Memory() const { return mpBuffer; }

  T& operator[](int Index) { return mpBuffer[Index]; }
  const T& operator[](int Index) const { return mpBuffer[Index]; }

private:
  int mSize;
  int mAlignment;
  T* mpBuffer;
};
