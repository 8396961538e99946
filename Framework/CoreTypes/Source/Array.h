#pragma once

#include "Framework/CoreTypes/Source/List.h"

#include <algorithm>
#include <utility>

// A buffer of exactly the requested size, no spare capacity. For trivial
// types the elements are raw (not initialised when allocated); other types
// are default-constructed in every slot.
template <class T, class TAllocator = TDefaultArrayAllocator<T> >
class TArray
{
public:
  typedef T* TIterator;
  typedef const T* TConstIterator;

  TArray() : mpBuffer(nullptr), mSize(0) { }

  explicit TArray(int Size) : mpBuffer(nullptr), mSize(0)
  {
    if (Size > 0)
    {
      mpBuffer = TSlots::SNewSlots(Size);
      mSize = Size;
    }
  }

  TArray(const TArray& Other) : mpBuffer(nullptr), mSize(0)
  {
    if (Other.mSize > 0)
    {
      T* pBuffer = TSlots::SNewSlots(Other.mSize);
      try
      {
        TSlots::SCopyAssign(pBuffer, Other.mpBuffer, Other.mSize);
      }
      catch (...)
      {
        TSlots::SFreeSlots(pBuffer, Other.mSize);
        throw;
      }
      mpBuffer = pBuffer;
      mSize = Other.mSize;
    }
  }

  TArray(TArray&& Other) noexcept : mpBuffer(Other.mpBuffer), mSize(Other.mSize)
  {
    Other.mpBuffer = nullptr;
    Other.mSize = 0;
  }

  ~TArray()
  {
    TSlots::SFreeSlots(mpBuffer, mSize);
  }

  // Equal sizes reuse the buffer; otherwise it is replaced by one of the
  // source's size (none for an empty source).
  TArray& operator=(const TArray& Other)
  {
    if (&Other != this)
    {
      if (Other.mSize != mSize)
      {
        T* pNewBuffer = (Other.mSize > 0) ? TSlots::SNewSlots(Other.mSize) : nullptr;
        TSlots::SFreeSlots(mpBuffer, mSize);
        mpBuffer = pNewBuffer;
        mSize = Other.mSize;
      }
      TSlots::SCopyAssign(mpBuffer, Other.mpBuffer, mSize);
    }
    return *this;
  }

  TArray& operator=(TArray&& Other) noexcept
  {
    if (&Other != this)
    {
      TSlots::SFreeSlots(mpBuffer, mSize);
      mpBuffer = Other.mpBuffer;
      mSize = Other.mSize;
      Other.mpBuffer = nullptr;
      Other.mSize = 0;
    }
    return *this;
  }

  bool operator==(const TArray& Other) const
  {
    return mSize == Other.mSize && std::equal(Begin(), End(), Other.Begin());
  }
  bool operator!=(const TArray& Other) const { return !(*this == Other); }

  int Size() const { return mSize; }
  bool IsEmpty() const { return mSize == 0; }

  T& operator[](int Index) { return mpBuffer[Index]; }
  const T& operator[](int Index) const { return mpBuffer[Index]; }

  // The buffer itself (null when there is none).
  const T* FirstRead() const { return mpBuffer; }
  T* FirstWrite() { return mpBuffer; }

  TIterator Begin() { return mpBuffer; }
  TIterator End() { return mpBuffer + mSize; }
  TConstIterator Begin() const { return mpBuffer; }
  TConstIterator End() const { return mpBuffer + mSize; }
  TIterator begin() { return Begin(); }
  TIterator end() { return End(); }
  TConstIterator begin() const { return Begin(); }
  TConstIterator end() const { return End(); }

  // Nothing when the size is already Size; otherwise the contents are
  // dropped and a buffer of exactly Size elements takes their place (none
  // for 0).
  void SetSize(int Size)
  {
    if (Size == mSize)
    {
      return;
    }
    T* pNewBuffer = (Size > 0) ? TSlots::SNewSlots(Size) : nullptr;
    TSlots::SFreeSlots(mpBuffer, mSize);
    mpBuffer = pNewBuffer;
    mSize = (Size > 0) ? Size : 0;
  }

  // Enlarges to Size elements keeping the contents; nothing when the array
  // already holds at least Size.
  void Grow(int Size)
  {
    if (mSize >= Size)
    {
      return;
    }
    T* pNewBuffer = TSlots::SNewSlots(Size);
    if constexpr (TListElementTraits<T>::kRaw)
    {
      if (mSize > 0)
      {
        TMemory::Copy(pNewBuffer, mpBuffer, (size_t)mSize * sizeof(T));
      }
    }
    else
    {
      for (int i = 0; i < mSize; ++i)
      {
        pNewBuffer[i] = std::move(mpBuffer[i]);
      }
    }
    TSlots::SFreeSlots(mpBuffer, mSize);
    mpBuffer = pNewBuffer;
    mSize = Size;
  }

  void Empty()
  {
    TSlots::SFreeSlots(mpBuffer, mSize);
    mpBuffer = nullptr;
    mSize = 0;
  }

  // Assigns Value to every element.
  void Init(const T& Value)
  {
    for (int i = 0; i < mSize; ++i)
    {
      mpBuffer[i] = Value;
    }
  }

  void Swap(int Index1, int Index2)
  {
    using std::swap;
    swap(mpBuffer[Index1], mpBuffer[Index2]);
  }

  void Sort() { std::sort(Begin(), End()); }
  template <class TLess>
  void Sort(TLess Less) { std::sort(Begin(), End(), Less); }
  void StableSort() { std::stable_sort(Begin(), End()); }
  template <class TLess>
  void StableSort(TLess Less) { std::stable_sort(Begin(), End(), Less); }

private:
  typedef TListSlots<T, TAllocator> TSlots;

  T* mpBuffer;
  int mSize;
};

// N elements held by value.
template <class T, int N>
class TStaticArray
{
public:
  typedef T* TIterator;
  typedef const T* TConstIterator;

  int Size() const { return N; }

  T& operator[](int Index) { return mBuffer[Index]; }
  const T& operator[](int Index) const { return mBuffer[Index]; }

  const T* FirstRead() const { return mBuffer; }
  T* FirstWrite() { return mBuffer; }

  TIterator Begin() { return mBuffer; }
  TIterator End() { return mBuffer + N; }
  TConstIterator Begin() const { return mBuffer; }
  TConstIterator End() const { return mBuffer + N; }
  TIterator begin() { return Begin(); }
  TIterator end() { return End(); }
  TConstIterator begin() const { return Begin(); }
  TConstIterator end() const { return End(); }

  // Assigns Value to every element.
  void Init(const T& Value)
  {
    for (int i = 0; i < N; ++i)
    {
      mBuffer[i] = Value;
    }
  }

private:
  T mBuffer[N] = {};
};
