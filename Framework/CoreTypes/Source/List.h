#pragma once

#include "Framework/CoreTypes/Source/Memory.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <new>
#include <type_traits>
#include <typeinfo>
#include <utility>

// The one growth rule all lists share.
class TListHelper
{
public:
  // New physical size for a list of CurrentSize elements that needs one more
  // slot. Geometric with falling factors for small elements, so that huge
  // lists waste little; one slot at a time for elements of 100 bytes and up.
  // The factors and the product are single precision, truncated.
  static int SExpandListSize(size_t ElementSize, int CurrentSize)
  {
    if (ElementSize >= 100)
    {
      return CurrentSize + 1;
    }
    else if (CurrentSize > 9999)
    {
      return (int)((float)CurrentSize * 1.05f);
    }
    else if (CurrentSize >= 1000)
    {
      return (int)((float)CurrentSize * 1.15f);
    }
    else if (CurrentSize >= 100)
    {
      return (int)((float)CurrentSize * 1.25f);
    }
    else if (CurrentSize > 9)
    {
      return (int)((float)CurrentSize * 1.5f);
    }
    else if (CurrentSize >= 1)
    {
      return CurrentSize + 2;
    }
    else
    {
      return 1;
    }
  }
};

// Storage for count elements from TMemory, tagged with the policy's own
// (mangled) type name, e.g. "22TDefaultArrayAllocatorIiE". Raw storage only:
// the containers construct and destroy the elements.
template <class T>
class TDefaultArrayAllocator
{
public:
  static const char* SAllocatorName()
  {
    static const char* const spAllocatorName = typeid(TDefaultArrayAllocator<T>).name();
    return spAllocatorName;
  }

  static T* SNew(int Count)
  {
    return (T*)TMemory::Alloc(SAllocatorName(), (size_t)Count * sizeof(T));
  }

  static void SDelete(T* pBuffer, int Count)
  {
    TMemory::Free(pBuffer);
  }
};

// Storage for audio buffers: aligned to 32 bytes (enough for every vector
// unit in use), whatever the template argument says.
template <class T, size_t sAlignment>
class TAlignedAllocator
{
public:
  enum { kAlignment = 32 };

  static const char* SAllocatorName()
  {
    static const char* const spAllocatorName = typeid(TAlignedAllocator<T, sAlignment>).name();
    return spAllocatorName;
  }

  static T* SNew(int Count)
  {
    return (T*)TMemory::AlignedAlloc(SAllocatorName(), (size_t)Count * sizeof(T), kAlignment);
  }

  static void SDelete(T* pBuffer, int Count)
  {
    TMemory::AlignedFree(pBuffer);
  }
};

// Allocator for the standard sorted maps and sets, routed through TMemory.
// The tag is the type name of a pointer to the allocator type.
template <class T, bool sUseSmallObjectAllocator = true>
class TStlAllocator
{
public:
  typedef T value_type;
  typedef size_t size_type;
  typedef ptrdiff_t difference_type;
  typedef std::true_type is_always_equal;

  template <class U>
  struct rebind
  {
    typedef TStlAllocator<U, sUseSmallObjectAllocator> other;
  };

  TStlAllocator() noexcept { }
  template <class U>
  TStlAllocator(const TStlAllocator<U, sUseSmallObjectAllocator>&) noexcept { }

  static const char* SAllocatorName()
  {
    static const char* const spAllocatorName = typeid(TStlAllocator<T, sUseSmallObjectAllocator>*).name();
    return spAllocatorName;
  }

  T* allocate(size_t Count)
  {
    if (sUseSmallObjectAllocator)
    {
      return (T*)TMemory::AllocSmallObject(SAllocatorName(), Count * sizeof(T));
    }
    else
    {
      return (T*)TMemory::Alloc(SAllocatorName(), Count * sizeof(T));
    }
  }

  void deallocate(T* pMemory, size_t)
  {
    if (sUseSmallObjectAllocator)
    {
      TMemory::FreeSmallObject(pMemory);
    }
    else
    {
      TMemory::Free(pMemory);
    }
  }

  template <class U>
  bool operator==(const TStlAllocator<U, sUseSmallObjectAllocator>&) const noexcept { return true; }
  template <class U>
  bool operator!=(const TStlAllocator<U, sUseSmallObjectAllocator>&) const noexcept { return false; }
};

// Element handling shared by the lists and arrays.
//
// Trivial types (scalars, raw pointers, plain records without constructor)
// live as raw bytes: slots beyond the size are uninitialised and elements
// move with one overlapping byte move. Every other type is constructed in
// every slot of the buffer at all times; slots beyond the size hold default
// values.
template <class T>
struct TListElementTraits
{
  enum { kRaw = std::is_trivial<T>::value };
  // Plain records are reset to zero bytes when they leave the used range.
  enum { kZeroOnReset = std::is_trivial<T>::value && std::is_class<T>::value };

  static void SConstructDefault(T* pSlots, int Count)
  {
    if constexpr (!kRaw)
    {
      int i = 0;
      try
      {
        for (; i < Count; ++i)
        {
          ::new ((void*)(pSlots + i)) T();
        }
      }
      catch (...)
      {
        SDestroy(pSlots, i);
        throw;
      }
    }
  }

  static void SDestroy(T* pSlots, int Count)
  {
    if constexpr (!std::is_trivially_destructible<T>::value)
    {
      for (int i = 0; i < Count; ++i)
      {
        pSlots[i].~T();
      }
    }
  }

  // Copies Count elements into constructed (or raw) slots of another buffer.
  static void SCopyAssign(T* pDest, const T* pSource, int Count)
  {
    if constexpr (kRaw)
    {
      if (Count > 0)
      {
        TMemory::Copy(pDest, pSource, (size_t)Count * sizeof(T));
      }
    }
    else
    {
      for (int i = 0; i < Count; ++i)
      {
        pDest[i] = pSource[i];
      }
    }
  }

  // Moves Count elements between distinct buffers; the destination slots are
  // constructed (class types) or raw.
  static void SMoveAssign(T* pDest, T* pSource, int Count)
  {
    if constexpr (kRaw)
    {
      if (Count > 0)
      {
        TMemory::Copy(pDest, pSource, (size_t)Count * sizeof(T));
      }
    }
    else
    {
      for (int i = 0; i < Count; ++i)
      {
        pDest[i] = std::move(pSource[i]);
      }
    }
  }

  // Shifts the elements [Index, End) one slot up, starting from the last.
  static void SShiftUp(T* pBuffer, int Index, int End)
  {
    if constexpr (kRaw)
    {
      if (End > Index)
      {
        TMemory::Move(pBuffer + Index + 1, pBuffer + Index, (size_t)(End - Index) * sizeof(T));
      }
    }
    else
    {
      for (int i = End; i > Index; --i)
      {
        pBuffer[i] = std::move(pBuffer[i - 1]);
      }
    }
  }

  // Shifts the elements [From, End) Distance slots down.
  static void SShiftDown(T* pBuffer, int From, int End, int Distance)
  {
    if constexpr (kRaw)
    {
      if (End > From)
      {
        TMemory::Move(pBuffer + From - Distance, pBuffer + From, (size_t)(End - From) * sizeof(T));
      }
    }
    else
    {
      for (int i = From; i < End; ++i)
      {
        pBuffer[i - Distance] = std::move(pBuffer[i]);
      }
    }
  }

  // Gives the slots [From, End) their default value again.
  static void SReset(T* pBuffer, int From, int End)
  {
    if constexpr (kZeroOnReset)
    {
      if (End > From)
      {
        TMemory::Zero(pBuffer + From, (size_t)(End - From) * sizeof(T));
      }
    }
    else if constexpr (!kRaw)
    {
      for (int i = From; i < End; ++i)
      {
        pBuffer[i] = T();
      }
    }
  }
};

// Slots of one allocator for the lists and arrays: made and freed together
// with the construction and destruction their element type needs.
template <class T, class TAllocator>
struct TListSlots : TListElementTraits<T>
{
  // Storage for Count slots, all constructed (class types).
  static T* SNewSlots(int Count)
  {
    T* pBuffer = TAllocator::SNew(Count);
    try
    {
      TListElementTraits<T>::SConstructDefault(pBuffer, Count);
    }
    catch (...)
    {
      TAllocator::SDelete(pBuffer, Count);
      throw;
    }
    return pBuffer;
  }

  // Destroys and frees what SNewSlots made; nothing for no buffer.
  static void SFreeSlots(T* pBuffer, int Count)
  {
    if (pBuffer)
    {
      TListElementTraits<T>::SDestroy(pBuffer, Count);
      TAllocator::SDelete(pBuffer, Count);
    }
  }
};

// Growable array with a logical size and a larger physical size. Growth
// follows TListHelper::SExpandListSize; the buffer never shrinks except
// through Empty, the destructor and assignment from a list of another size
// and physical size. Indexes are the caller's responsibility.
template <class T, class TAllocator = TDefaultArrayAllocator<T> >
class TList
{
public:
  typedef T* TIterator;
  typedef const T* TConstIterator;

  TList() : mPhysicalSize(0), mSize(0), mpBuffer(nullptr) { }

  // The copy gets exactly the source's size as its physical size.
  TList(const TList& Other) : mPhysicalSize(0), mSize(0), mpBuffer(nullptr)
  {
    if (Other.mSize > 0)
    {
      mpBuffer = SNewCopy(Other.mpBuffer, Other.mSize, Other.mSize);
      mPhysicalSize = mSize = Other.mSize;
    }
  }

  TList(TList&& Other) noexcept
    : mPhysicalSize(Other.mPhysicalSize), mSize(Other.mSize), mpBuffer(Other.mpBuffer)
  {
    Other.mPhysicalSize = 0;
    Other.mSize = 0;
    Other.mpBuffer = nullptr;
  }

  ~TList()
  {
    TSlots::SFreeSlots(mpBuffer, mPhysicalSize);
  }

  TList& operator=(const TList& Other)
  {
    if (&Other != this)
    {
      InternalCopy(Other.mpBuffer, Other.mSize, Other.mPhysicalSize);
    }
    return *this;
  }

  TList& operator=(TList&& Other) noexcept
  {
    if (&Other != this)
    {
      TSlots::SFreeSlots(mpBuffer, mPhysicalSize);
      mPhysicalSize = Other.mPhysicalSize;
      mSize = Other.mSize;
      mpBuffer = Other.mpBuffer;
      Other.mPhysicalSize = 0;
      Other.mSize = 0;
      Other.mpBuffer = nullptr;
    }
    return *this;
  }

  bool operator==(const TList& Other) const
  {
    if (Other.mSize != mSize)
    {
      return false;
    }
    for (int i = 0; i < mSize; ++i)
    {
      if (!(mpBuffer[i] == Other.mpBuffer[i]))
      {
        return false;
      }
    }
    return true;
  }

  bool operator!=(const TList& Other) const { return !(*this == Other); }

  // -- Access (indexes unchecked) --------------------------------------------

  int Size() const { return mSize; }
  bool IsEmpty() const { return mSize == 0; }
  int PhysicalSize() const { return mPhysicalSize; }
  int PreallocatedSpace() const { return mPhysicalSize; }

  T& operator[](int Index) { return mpBuffer[Index]; }
  const T& operator[](int Index) const { return mpBuffer[Index]; }
  T& ObjectAt(int Index) { return mpBuffer[Index]; }
  const T& ObjectAt(int Index) const { return mpBuffer[Index]; }

  T& First() { return mpBuffer[0]; }
  const T& First() const { return mpBuffer[0]; }
  T& Last() { return mpBuffer[mSize - 1]; }
  const T& Last() const { return mpBuffer[mSize - 1]; }

  // The buffer itself (null when there is none).
  const T* FirstRead() const { return mpBuffer; }

  TIterator Begin() { return mpBuffer; }
  TIterator End() { return mpBuffer + mSize; }
  TConstIterator Begin() const { return mpBuffer; }
  TConstIterator End() const { return mpBuffer + mSize; }
  TIterator IterAt(int Index) { return mpBuffer + Index; }
  TConstIterator IterAt(int Index) const { return mpBuffer + Index; }

  // Range-for support.
  TIterator begin() { return Begin(); }
  TIterator end() { return End(); }
  TConstIterator begin() const { return Begin(); }
  TConstIterator end() const { return End(); }

  // Index of the element an iterator points at.
  int IndexOf(TConstIterator Iter) const { return (int)(Iter - mpBuffer); }

  // -- Searching -------------------------------------------------------------

  // Index of the first element equal to Value, -1 if none.
  int Find(const T& Value) const
  {
    for (int i = 0; i < mSize; ++i)
    {
      if (mpBuffer[i] == Value)
      {
        return i;
      }
    }
    return -1;
  }

  bool Contains(const T& Value) const { return Find(Value) != -1; }

  // Index of the first element not equal to Value, -1 if none.
  int FindNonEqual(const T& Value) const
  {
    for (int i = 0; i < mSize; ++i)
    {
      if (!(mpBuffer[i] == Value))
      {
        return i;
      }
    }
    return -1;
  }

  // For lists sorted by operator<: index of the first element that is not
  // less than Value (Size() when all are).
  int FindLowerBound(const T& Value) const
  {
    return (int)(std::lower_bound(Begin(), End(), Value) - Begin());
  }

  // For lists sorted by operator<: index of an element equal to Value, -1 if
  // none (the first of several equal ones).
  int FindWithBinarySearch(const T& Value) const
  {
    const int Index = FindLowerBound(Value);
    if (Index < mSize && !(Value < mpBuffer[Index]))
    {
      return Index;
    }
    return -1;
  }

  // -- Changing --------------------------------------------------------------

  // Inserts before Index (0 <= Index <= Size()). Value may be an element of
  // this list: it is copied before the buffer changes.
  TList& Insert(const T& Value, int Index)
  {
    if (SRefersInto(&Value))
    {
      T Copy(Value);
      return Insert(std::move(Copy), Index);
    }

    if (mPhysicalSize < mSize + 1)
    {
      InternalExpand(TListHelper::SExpandListSize(sizeof(T), mSize));
    }
    TListElementTraits<T>::SShiftUp(mpBuffer, Index, mSize);
    mpBuffer[Index] = Value;
    ++mSize;
    return *this;
  }

  TList& Insert(T&& Value, int Index)
  {
    if (SRefersInto(&Value))
    {
      T Moved(std::move(Value));
      return Insert(std::move(Moved), Index);
    }

    if (mPhysicalSize < mSize + 1)
    {
      InternalExpand(TListHelper::SExpandListSize(sizeof(T), mSize));
    }
    TListElementTraits<T>::SShiftUp(mpBuffer, Index, mSize);
    mpBuffer[Index] = std::move(Value);
    ++mSize;
    return *this;
  }

  TList& Append(const T& Value) { return Insert(Value, mSize); }
  TList& Append(T&& Value) { return Insert(std::move(Value), mSize); }
  TList& Prepend(const T& Value) { return Insert(Value, 0); }
  TList& Prepend(T&& Value) { return Insert(std::move(Value), 0); }
  TList& operator+=(const T& Value) { return Insert(Value, mSize); }
  TList& operator+=(T&& Value) { return Insert(std::move(Value), mSize); }

  // Appends copies of all elements of Other, in their order. Other may be
  // this list.
  TList& Append(const TList& Other)
  {
    const int Count = Other.mSize;
    if (Count == 0)
    {
      return *this;
    }
    if (&Other == this)
    {
      TList Copy(Other);
      return Append(Copy);
    }

    if (mPhysicalSize < mSize + Count)
    {
      int NewPhysicalSize = mPhysicalSize;
      while (NewPhysicalSize < mSize + Count)
      {
        NewPhysicalSize = std::max(NewPhysicalSize + 1,
          TListHelper::SExpandListSize(sizeof(T), NewPhysicalSize));
      }
      InternalExpand(NewPhysicalSize);
    }
    TSlots::SCopyAssign(mpBuffer + mSize, Other.mpBuffer, Count);
    mSize += Count;
    return *this;
  }

  // Removes the element at Index (0 <= Index < Size()). The buffer is kept.
  TList& Delete(int Index)
  {
    TListElementTraits<T>::SShiftDown(mpBuffer, Index + 1, mSize, 1);
    TListElementTraits<T>::SReset(mpBuffer, mSize - 1, mSize);
    --mSize;
    return *this;
  }

  // Removes the elements Start .. End-1; nothing when Start equals End.
  TList& DeleteRange(int Start, int End)
  {
    if (End > Start)
    {
      const int Count = End - Start;
      TListElementTraits<T>::SShiftDown(mpBuffer, End, mSize, Count);
      TListElementTraits<T>::SReset(mpBuffer, mSize - Count, mSize);
      mSize -= Count;
    }
    return *this;
  }

  TList& DeleteFirst() { return Delete(0); }
  TList& DeleteLast() { return Delete(mSize - 1); }

  T GetAndDeleteFirst()
  {
    T Result(std::move(mpBuffer[0]));
    Delete(0);
    return Result;
  }

  T GetAndDeleteLast()
  {
    T Result(std::move(mpBuffer[mSize - 1]));
    Delete(mSize - 1);
    return Result;
  }

  // Remove the first / last / every element equal to Value. The first two
  // tell whether one was found, the last how many went.
  bool FindAndDeleteFirst(const T& Value)
  {
    const int Index = Find(Value);
    if (Index == -1)
    {
      return false;
    }
    Delete(Index);
    return true;
  }

  bool FindAndDeleteLast(const T& Value)
  {
    for (int i = mSize - 1; i >= 0; --i)
    {
      if (mpBuffer[i] == Value)
      {
        Delete(i);
        return true;
      }
    }
    return false;
  }

  int FindAndDeleteAll(const T& Value)
  {
    if (SRefersInto(&Value))
    {
      const T Copy(Value);
      return FindAndDeleteAll(Copy);
    }

    int Kept = 0;
    for (int i = 0; i < mSize; ++i)
    {
      if (!(mpBuffer[i] == Value))
      {
        if (Kept != i)
        {
          if constexpr (TListElementTraits<T>::kRaw)
          {
            mpBuffer[Kept] = mpBuffer[i];
          }
          else
          {
            mpBuffer[Kept] = std::move(mpBuffer[i]);
          }
        }
        ++Kept;
      }
    }
    const int Removed = mSize - Kept;
    TListElementTraits<T>::SReset(mpBuffer, Kept, mSize);
    mSize = Kept;
    return Removed;
  }

  // Copies of the elements Start .. End-1.
  TList ItemsInRange(int Start, int End) const
  {
    TList Result;
    if (End > Start)
    {
      Result.mpBuffer = SNewCopy(mpBuffer + Start, End - Start, End - Start);
      Result.mPhysicalSize = Result.mSize = End - Start;
    }
    return Result;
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

  void Reverse()
  {
    std::reverse(Begin(), End());
  }

  // Ascending by operator<, or by a "less" predicate.
  void Sort()
  {
    std::sort(Begin(), End());
  }

  template <class TLess>
  void Sort(TLess Less)
  {
    std::sort(Begin(), End(), Less);
  }

  // As Sort, keeping the order of equal elements.
  void StableSort()
  {
    std::stable_sort(Begin(), End());
  }

  template <class TLess>
  void StableSort(TLess Less)
  {
    std::stable_sort(Begin(), End(), Less);
  }

  // Room for Count elements in all, so that appends up to it don't grow.
  void PreallocateSpace(int Count)
  {
    InternalExpand(Count);
  }

  // Resets every element to its default value (releasing what they hold)
  // and sets the size to 0; the buffer is kept.
  void ClearEntries()
  {
    TListElementTraits<T>::SReset(mpBuffer, 0, mSize);
    mSize = 0;
  }

  // Destroys every slot and frees the buffer.
  void Empty()
  {
    T* pBuffer = mpBuffer;
    const int PhysicalSize = mPhysicalSize;
    mpBuffer = nullptr;
    mPhysicalSize = 0;
    mSize = 0;
    TSlots::SFreeSlots(pBuffer, PhysicalSize);
  }

  // -- Storage ---------------------------------------------------------------

  // Grows the buffer to NewPhysicalSize slots; nothing when it is not
  // larger. The size is unchanged. Raises before anything changed when the
  // memory can't be had.
  void InternalExpand(int NewPhysicalSize)
  {
    if (mPhysicalSize >= NewPhysicalSize)
    {
      return;
    }

    T* pNewBuffer = TSlots::SNewSlots(NewPhysicalSize);
    TListElementTraits<T>::SMoveAssign(pNewBuffer, mpBuffer, mSize);

    TSlots::SFreeSlots(mpBuffer, mPhysicalSize);
    mpBuffer = pNewBuffer;
    mPhysicalSize = NewPhysicalSize;
  }

  // Assignment from another list's elements.
  void InternalCopy(const T* pSource, int Size, int SourcePhysicalSize)
  {
    if (Size == mSize)
    {
      TSlots::SCopyAssign(mpBuffer, pSource, Size);
    }
    else if (SourcePhysicalSize != mPhysicalSize)
    {
      T* pNewBuffer = (Size > 0) ? SNewCopy(pSource, Size, Size) : nullptr;
      TSlots::SFreeSlots(mpBuffer, mPhysicalSize);
      mpBuffer = pNewBuffer;
      mPhysicalSize = mSize = Size;
    }
    else
    {
      if (Size < mSize)
      {
        TListElementTraits<T>::SReset(mpBuffer, Size, mSize);
      }
      mSize = Size;
      TSlots::SCopyAssign(mpBuffer, pSource, Size);
    }
  }

private:
  typedef TListSlots<T, TAllocator> TSlots;

  bool SRefersInto(const T* pValue) const
  {
    const uintptr_t Value = (uintptr_t)pValue;
    const uintptr_t Begin = (uintptr_t)mpBuffer;
    return mPhysicalSize > 0 && Value >= Begin && Value < Begin + (uintptr_t)mPhysicalSize * sizeof(T);
  }

  // A new buffer of PhysicalCount slots holding copies of Count elements;
  // nothing leaks when a copy throws.
  static T* SNewCopy(const T* pSource, int Count, int PhysicalCount)
  {
    T* pBuffer = TSlots::SNewSlots(PhysicalCount);
    try
    {
      TSlots::SCopyAssign(pBuffer, pSource, Count);
    }
    catch (...)
    {
      TSlots::SFreeSlots(pBuffer, PhysicalCount);
      throw;
    }
    return pBuffer;
  }

  int mPhysicalSize;
  int mSize;
  T* mpBuffer;
};
