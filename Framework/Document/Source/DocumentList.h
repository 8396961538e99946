#pragma once

#include "Framework/CoreTypes/Source/Array.h"
#include "Framework/CoreTypes/Source/List.h"
#include "Framework/CoreTypes/Source/Pointer.h"
#include "Framework/CoreTypes/Source/String.h"
#include "Framework/CoreTypes/Source/WeakPtr.h"

#include "Framework/Document/Source/DocumentNode.h"
#include "Framework/Document/Source/UndoChain.h"
#include "Framework/Document/Source/Value.h"

#include <typeinfo>

class TDocumentByteBag;
class TUndoChain;

// A document node whose children are a variable number of element nodes of
// one declared class or of classes derived from it. The list owns its
// elements (one reference each), names them in XML after its item name,
// creates them by class name while a document is read, and announces every
// insertion, removal and exchange before and after it through one-shot
// events that copy the registrations of the list's three templates.
//
// A list has no children besides its elements: element i is the object of
// child record i, registered with kSave | kUndo, and its XML document is
// child node i of the list's XML document.
//
// Changed on the GUI thread only, like every document node.
class TDocumentListBase : public TDocumentNode
{
public:
  TDocumentListBase();
  ~TDocumentListBase() override;

  bool IsDocumentList() const override { return true; }
  // A new list of the same class that names its elements like this one, so
  // that a copy read from this list's XML finds its elements again.
  TDocumentNode* CreateInstance() const override;

  // Whether a nested list's items take this list's item name unchanged
  // (true) or its singular (false).
  virtual bool NestedListsShareItemName() const = 0;
  // Whether the element must name its class in a "type" attribute.
  virtual bool ElementNeedsType(TDocumentNode* pElement) const = 0;
  // A new element made by the class registry for a class, type or element
  // name; null when the name is not registered. The caller takes ownership.
  virtual TDocumentNode* CreateElement(const TString& Name);

  // The key of every element's child record, and so their XML name.
  bool HasItemName() const;
  void SetItemName(const TString& ItemName);
  TString ItemName() const { return mItemName; }

  // The templates: whoever wants to hear about a kind of event registers
  // here; the events themselves come from fresh carriers.
  TDocumentWasAddedObservable* WasAddedObservable() const;
  TDocumentWasRemovedObservable* WasRemovedObservable() const;
  TDocumentListElementsSwappedObservable* ElementsSwappedObservable() const;

  TList<TString> ElementClassNames() const;
  void SetElementClassNames(const TList<TString>& ClassNames);
  // A number of declared classes other than one.
  bool HasVariousElementClasses() const;

  bool NeedsTypeAttribute(TDocumentNode* pElement) const;
  // The item name, or with several declared classes the element name of
  // the element's class.
  TString ElementName(TDocumentNode* pElement) const;

  // The elements.
  int Count() const { return mElements.Size(); }
  TDocumentNode* ElementAt(int Index) const { return mElements[Index].Object(); }

  // Every change of the elements is bracketed by the matching halves:
  // BeginInsertElement, insert into mElements, EndInsertElement; and so on.
  void BeginInsertElement(TDocumentNode* pElement, int Index);
  void EndInsertElement(TDocumentNode* pElement, int Index);
  void BeginRemoveElement(TDocumentNode* pElement, int Index);
  void EndRemoveElement(TDocumentNode* pElement, int Index);
  void BeginSwapElements(int Index1, int Index2);
  void EndSwapElements(int Index1, int Index2);

  // The whole changes, for owners of the list. Indices must lie inside the
  // list (Index may equal Count() for an insertion).
  void InsertElement(TDocumentNode* pElement, int Index);
  void AppendElement(TDocumentNode* pElement);
  void SwapElements(int Index1, int Index2);
  // The element is deleted when the list held its last reference.
  void DeleteElement(int Index);
  // Removes every element from the last to the first, then makes room for
  // Reserve elements.
  void DeleteAllElements(int Reserve);

  // Used by the XML reader for each child element of the list's XML
  // element: the "type" attribute's value with true, else the element's
  // name with false. Throws TReadableException when no element can be made
  // and the list has no members of its own.
  void CreateAndAppendElement(const TString& Name, bool NameIsType);
  // Used by the list states: the new element loads its content from the
  // XML bytes while it is inserted at Index.
  void InsertElementFromXml(TDocumentNode* pElement, const TArray<char>& XmlBytes, int Index);

protected:
  TString mItemName;
  TList<TString> mElementClassNames;
  TList<TPtr<TDocumentNode> > mElements;
  TPtr<TDocumentWasAddedObservable> mpWasAddedObservable;
  TPtr<TDocumentWasRemovedObservable> mpWasRemovedObservable;
  TPtr<TDocumentListElementsSwappedObservable> mpElementsSwappedObservable;
};

// A document list declared for the elements of class T. Elements of a
// class derived from T carry a "type" attribute naming their class.
template <class T>
class TDocumentList : public TDocumentListBase
{
public:
  TDocumentList()
  {
    TList<TString> ClassNames;
    ClassNames.Append(gClassNameFromTypeInfoName(typeid(T).name()));
    SetElementClassNames(ClassNames);
  }

  // Create function for the class registry.
  static TDocumentNode* SCreate() { return new TDocumentList<T>(); }

  T* Element(int Index) const { return static_cast<T*>(ElementAt(Index)); }

  bool NestedListsShareItemName() const override { return false; }

  bool ElementNeedsType(TDocumentNode* pElement) const override
  {
    return gTypeName<TDocumentNode>(pElement) !=
      gClassNameFromTypeInfoName(typeid(T).name());
  }
};

// ------------------------------------------------------------------------
// Restorable states of insertions, removals and exchanges. A state finds its
// list again by path from the document root, not by pointer.

class TDocumentListStateBase : public TRestorableState
{
public:
  TDocumentListStateBase(TUndoChain* pUndoChain, TDocumentNode* pListOwner);

  // The recorded list's parent at the time of recording; null when it died
  // or for a state read back from the undo file.
  TDocumentNode* ListOwner() const;

protected:
  TWeakPtr<TDocumentNode> mpListOwner;
};

class TDocumentListState : public TDocumentListStateBase
{
public:
  enum TAction
  {
    // Before an insertion: Restore removes the element.
    kBeforeInsertion = 0,
    // After an insertion: Restore inserts the stored element.
    kAfterInsertion = 1,
    // Before a removal: Restore inserts the stored element.
    kBeforeRemoval = 2,
    // After a removal: Restore removes the element.
    kAfterRemoval = 3
  };

  // Nothing captured; for the state registry.
  TDocumentListState();
  TDocumentListState(TUndoChain* pUndoChain, TDocumentListBase* pList, int Index,
    TDocumentNode* pElement, int Action);
  ~TDocumentListState() override;

  void Restore(TDocumentRoot* pRoot) override;

  static TRestorableState* SCreate();

  TString ListPath() const { return mListPath.Value(); }
  int ListIndex() const { return mListIndex.Value(); }
  int Action() const { return mAction.Value(); }
  TString ObjectType() const { return mObjectType.Value(); }
  // The element's XML (actions 1 and 2 only).
  TDocumentByteBag* Data() const { return mpData.Object(); }

private:
  void RegisterMembers();

  TObservableBaseType<TString> mListPath;
  TObservableBaseType<int> mListIndex;
  TObservableBaseType<int> mAction;
  TObservableBaseType<TString> mObjectType;
  TPtr<TDocumentByteBag> mpData;
};

// An exchange undoes itself: the same state serves before and after.
class TDocumentListElementsSwappedState : public TDocumentListStateBase
{
public:
  TDocumentListElementsSwappedState();
  TDocumentListElementsSwappedState(TUndoChain* pUndoChain, TDocumentListBase* pList,
    int Index1, int Index2);
  ~TDocumentListElementsSwappedState() override;

  void Restore(TDocumentRoot* pRoot) override;

  static TRestorableState* SCreate();

  TString ListPath() const { return mListPath.Value(); }
  int ListIndex1() const { return mListIndex1.Value(); }
  int ListIndex2() const { return mListIndex2.Value(); }

private:
  void RegisterMembers();

  TObservableBaseType<TString> mListPath;
  TObservableBaseType<int> mListIndex1;
  TObservableBaseType<int> mListIndex2;
};
