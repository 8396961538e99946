#pragma once

#include "Framework/CoreTypes/Source/List.h"
#include "Framework/CoreTypes/Source/Memory.h"
#include "Framework/CoreTypes/Source/Pointer.h"
#include "Framework/CoreTypes/Source/String.h"
#include "Framework/CoreTypes/Source/WeakPtr.h"
#include "Framework/Document/Source/Observable.h"
#include "Framework/Document/Source/Observer.h"
#include "Framework/Document/Source/Serializable.h"
#include "Framework/Document/Source/Value.h"

#include <cstdint>
#include <cstring>
#include <new>
#include <typeinfo>

class TDocumentNode;
class TXmlNode;
class TObservableListBase;

// -------------------------------------------------------------------------------------------------

// A plain list of numbers stored as one text: the elements joined by
// single spaces, spaces inside an element escaped as "\ ".
class TSerializableListBase : public TSerializable
{
public:
  TSerializableListBase() = default;
  TSerializableListBase(const TSerializableListBase& other) : TSerializable(other) { }

  // " " and "\ ".
  static TString SSeparator();
  static TString SEscapedSeparator();

  static void SInit();
  static void SExit();

protected:
  // The joined text of the element texts, built in one buffer.
  static TString SJoin(const TList<TString>& elementTexts);
  // The element texts of a joined text.
  static TList<TString> SSplit(const TString& string);
};

// The elements are the list itself. Changing them through the list
// operations sends nothing: the owner notifies.
template <class T>
class TSerializableList : public TSerializableListBase, public TList<T>
{
public:
  TSerializableList() = default;
  TSerializableList(const TSerializableList& other)
    : TSerializableListBase(other), TList<T>(other) { }

  TSerializableList& operator=(const TSerializableList& other)
  {
    TList<T>::operator=(other);
    return *this;
  }

  bool TextIsXmlSafe() const override { return true; }

  TString ToString() const override
  {
    if (this->IsEmpty())
    {
      return TString();
    }

    TList<TString> elementTexts;
    elementTexts.PreallocateSpace(this->Size());
    for (int i = 0; i < this->Size(); ++i)
    {
      elementTexts.Append(TObservableValueTraits<T>::SToString(this->ObjectAt(i)));
    }
    return SJoin(elementTexts);
  }

  // Pieces that do not parse become 0.
  void FromString(const TString& string) override
  {
    this->Empty();
    if (string.IsEmpty())
    {
      return;
    }

    const TList<TString> elementTexts = SSplit(string);
    this->PreallocateSpace(elementTexts.Size());
    for (int i = 0; i < elementTexts.Size(); ++i)
    {
      T value = T();
      if (!TObservableValueTraits<T>::SFromString(value, elementTexts[i]))
      {
        value = T();
      }
      this->Append(value);
    }
  }

  void OnObserverAdded(TObserver* pObserver, int deliveryMode) override { }
};

// Float lists (a bank holds 430 000 values) are written and read straight
// between the numbers and one buffer, with the same texts and values.
template <> TString TSerializableList<float>::ToString() const;
template <> void TSerializableList<float>::FromString(const TString& string);

extern template class TSerializableList<int>;
extern template class TSerializableList<float>;

// -------------------------------------------------------------------------------------------------

// The carriers of list events. Every event is sent by a new carrier that
// borrows the registrations of the list's template carrier of that kind;
// callbacks get the carrier as the sender and read the event from it.

class TObservableWasAddedObservable : public TObservableOneShotBang
{
public:
  TObservableWasAddedObservable();
  ~TObservableWasAddedObservable() override;

  // A copy of the element's value at the time of the event.
  TOwnerPtr<TSerializable> mpElementCopy;
  TSerializable* mpElement;
  TWeakPtr<TObservableListBase> mpList;
  int mIndex;
};

class TObservableWasRemovedObservable : public TObservableOneShotBang
{
public:
  TObservableWasRemovedObservable();
  ~TObservableWasRemovedObservable() override;

  TOwnerPtr<TSerializable> mpElementCopy;
  TSerializable* mpElement;
  TWeakPtr<TObservableListBase> mpList;
  int mIndex;
};

class TObservableChangedObservable : public TObservableOneShotBang
{
public:
  TObservableChangedObservable();
  ~TObservableChangedObservable() override;

  TOwnerPtr<TSerializable> mpElementCopy;
  TSerializable* mpElement;
  TWeakPtr<TObservableListBase> mpList;
};

class TObservablesSwappedObservable : public TObservableOneShotBang
{
public:
  TObservablesSwappedObservable();
  ~TObservablesSwappedObservable() override;

  int mIndex1;
  int mIndex2;
  TWeakPtr<TObservableListBase> mpList;
};

// -------------------------------------------------------------------------------------------------

// A list of observable values that a document node owns as a member. It
// announces insertions, removals, exchanges and changes of its elements
// through the carriers above, mirrors its elements as XML children while
// its node is saved, and names paths to its elements for the undo chain.
// No lock: the owner changes it from one thread at a time.
class TObservableListBase : public TSerializable
{
public:
  TObservableListBase();
  ~TObservableListBase() override;

  TObservableListBase(const TObservableListBase&) = delete;
  TObservableListBase& operator=(const TObservableListBase&) = delete;

  bool IsObservableList() const override { return true; }
  void SetOwnerNode(TDocumentNode* pOwnerNode) override;
  void SetXmlNode(TXmlNode* pXmlNode) override;

  // The elements are stored as XML children, not as text.
  bool TextIsXmlSafe() const override { return false; }
  TString ToString() const override { return TString(); }
  void FromString(const TString& string) override { }

  virtual int Count() const = 0;
  virtual TSerializable* ElementAt(int index) const = 0;
  // A new default element, not yet in the list.
  virtual TSerializable* CreateElement() = 0;
  // Destroys an element made by this list.
  virtual void DeleteElement(TSerializable* pElement) = 0;
  // Frees the buffer of the element pointers.
  virtual void ReleaseStorage() = 0;
  // A heap copy of the element's value, owned by the caller.
  virtual TSerializable* CopyElement(TSerializable* pElement) const = 0;
  virtual bool NestedListsShareItemName() const = 0;

  // The name of every element: its XML element name and its path step.
  TString ItemName() const { return mItemName; }
  void SetItemName(const TString& itemName) { mItemName = itemName; }
  bool HasItemName() const { return !mItemName.IsEmpty(); }

  TDocumentNode* OwnerNode() const { return mpOwnerNode.Object(); }

  // The templates to register on.
  TObservable* ObservablesSwappedObservable() const;
  TObservable* ObservableWasAddedObservable() const;
  TObservable* ObservableWasRemovedObservable() const;
  TObservable* ObservableChangedObservable() const;

  bool HasElements() const { return !mElements.IsEmpty(); }

  // The halves of every change, around the change of the element list.
  void NotifyWillAdd(TSerializable* pElement, int index);
  void NotifyWasAdded(TSerializable* pElement, int index);
  void NotifyWillRemove(TSerializable* pElement, int index);
  void NotifyWasRemoved(TSerializable* pElement, int index);
  void NotifyWillSwap(int index1, int index2);
  void NotifyWasSwapped(int index1, int index2);

  // Generic changes, for the undo chain and the XML reader. Removed
  // elements are destroyed.
  void RemoveElementAt(int index);
  // The element comes from CreateElement; it takes its value from the text.
  void InsertElementFromString(TSerializable* pElement, const TString& string, int index);
  void AppendNewElement();
  // Removes the elements from the last to the first, frees the storage and
  // reserves room for the given number of elements.
  void DeleteAllElements(int reserve);
  // Exchanges two elements, announced as one exchange.
  void SwapElements(int index1, int index2);

  // Appends "/<item name>[<index>]" steps that lead from this list to the
  // target; false when no element leads there.
  bool FindElementPath(TString& path, TObservable* pTarget) const;
  // The element that a path made by FindElementPath leads to; null when
  // the path leads nowhere.
  TObservable* ElementAtPath(const TString& path) const;

protected:
  // Watches the element for changes of its value.
  void ObserveElement(TSerializable* pElement);
  void UnobserveElement(TSerializable* pElement);

  TList<TObservable*> mElements;

private:
  void OnElementChanged(TObservable* pSender, int message);

  // Only when somebody registered on the template.
  void AnnounceAdded(TSerializable* pElement, int index, bool secondHalf);
  void AnnounceRemoved(TSerializable* pElement, int index, bool secondHalf);
  void AnnounceSwapped(int index1, int index2, bool secondHalf);
  void AnnounceChanged(TSerializable* pElement, bool secondHalf);

  TString mItemName;
  TPtr<TObservablesSwappedObservable> mpSwappedObservable;
  TPtr<TObservableWasAddedObservable> mpWasAddedObservable;
  TPtr<TObservableWasRemovedObservable> mpWasRemovedObservable;
  TPtr<TObservableChangedObservable> mpChangedObservable;
  TPtr<TForwardingObserver<TObservableListBase> > mpElementObserver;
  TWeakPtr<TDocumentNode> mpOwnerNode;
  TPtr<TXmlNode> mpXmlNode;
};

// -------------------------------------------------------------------------------------------------

// An observable list whose elements are T values (observable values)
// from a block allocator of its own.
template <class T>
class TObservableList : public TObservableListBase
{
public:
  enum { kElementsPerBlock = 16 };

  TObservableList()
    : mElementAllocator(typeid(T).name(), SSlotSize(), kElementsPerBlock)
  {
  }

  // Destroys the elements without any notification.
  ~TObservableList() override
  {
    for (int i = 0; i < mElements.Size(); ++i)
    {
      T* pElement = static_cast<T*>(mElements[i]);
      pElement->~T();
      FreeSlot(pElement);
    }
    mElements.Empty();
  }

  int Count() const override { return mElements.Size(); }

  T* ElementAt(int index) const override { return static_cast<T*>(mElements[index]); }

  T* CreateElement() override
  {
    void* pMemory = AllocSlot();
    try
    {
      return ::new (pMemory) T();
    }
    catch (...)
    {
      FreeSlot(pMemory);
      throw;
    }
  }

  void DeleteElement(TSerializable* pElement) override
  {
    if (pElement)
    {
      T* pTypedElement = static_cast<T*>(pElement);
      pTypedElement->~T();
      FreeSlot(pTypedElement);
    }
  }

  void ReleaseStorage() override { mElements.Empty(); }

  T* CopyElement(TSerializable* pElement) const override
  {
    return new T(*static_cast<T*>(pElement));
  }

  bool NestedListsShareItemName() const override { return false; }

  // Adds a new element that copies the value of the given one.
  void Append(const T& value) { Insert(value, Count()); }

  void Insert(const T& value, int index)
  {
    void* pMemory = AllocSlot();
    T* pElement = nullptr;
    try
    {
      pElement = ::new (pMemory) T(value);
    }
    catch (...)
    {
      FreeSlot(pMemory);
      throw;
    }

    NotifyWillAdd(pElement, index);
    mElements.Insert(pElement, index);
    NotifyWasAdded(pElement, index);
  }

  // Removes and destroys one element.
  void Delete(int index) { RemoveElementAt(index); }

private:
  // Values hold a lock that wants more alignment than the block
  // allocator's slots give, so each slot gets room to align the element
  // and remembers, just before it, where the slot begins.
  static size_t SSlotSize()
  {
    return sizeof(T) + alignof(T) + sizeof(void*);
  }

  void* AllocSlot()
  {
    char* pSlot = static_cast<char*>(mElementAllocator.Alloc());
    const std::uintptr_t first = reinterpret_cast<std::uintptr_t>(pSlot) + sizeof(void*);
    const std::uintptr_t aligned = (first + alignof(T) - 1) & ~(std::uintptr_t)(alignof(T) - 1);
    char* pObject = reinterpret_cast<char*>(aligned);
    std::memcpy(pObject - sizeof(void*), &pSlot, sizeof(void*));
    return pObject;
  }

  void FreeSlot(void* pObject)
  {
    char* pSlot = nullptr;
    std::memcpy(&pSlot, static_cast<char*>(pObject) - sizeof(void*), sizeof(void*));
    mElementAllocator.Free(pSlot);
  }

  TBlockAllocator mElementAllocator;
};

extern template class TObservableList<TObservableBaseType<TString> >;
extern template class TObservableList<TObservableBaseType<TColor> >;
