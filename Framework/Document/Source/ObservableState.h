#pragma once

#include "Framework/CoreTypes/Source/String.h"
#include "Framework/CoreTypes/Source/WeakPtr.h"

#include "Framework/Document/Source/DocumentNode.h"
#include "Framework/Document/Source/UndoChain.h"
#include "Framework/Document/Source/Value.h"

class TDocumentRoot;
class TObservable;
class TObservableListBase;
class TSerializable;
class TUndoChain;

// Restorable states of the observables of a document: one value member, an
// element inserted into or removed from an observable list, and two elements
// of an observable list exchanged. A state finds its target again by paths
// from the document root, so a state read back from the undo file, or one
// restored after the nodes on its path were rebuilt, reaches the same value
// or list as the state that captured it. A path that no longer resolves, or
// an index outside the list, makes Restore skip the state (logged).

// One value member of a document node.
class TObservableState : public TRestorableState
{
public:
  // Nothing captured; for the state registry.
  TObservableState();
  TObservableState(TUndoChain* pUndoChain, TDocumentNode* pParent, TObservable* pValue);
  ~TObservableState() override;

  void Restore(TDocumentRoot* pRoot) override;

  static TRestorableState* SCreate();

  // The captured value and its owner; null when they died or for a state
  // read back from the undo file.
  TObservable* Observable() const;
  TDocumentNode* ParentNode() const;

  TString ParentNodePath() const { return mParentNodePath.Value(); }
  TString ObservablePath() const { return mObservablePath.Value(); }
  TString ObservableValue() const { return mObservableValue.Value(); }

private:
  void RegisterMembers();

  TWeakPtr<TObservable> mpObservable;
  TWeakPtr<TDocumentNode> mpParentNode;
  TObservableBaseType<TString> mParentNodePath;
  TObservableBaseType<TString> mObservablePath;
  TObservableBaseType<TString> mObservableValue;
  TObservableBaseType<TString> mObservablePropertyName;
};

class TObservableListStateBase : public TRestorableState
{
public:
  TObservableListStateBase(TUndoChain* pUndoChain, TDocumentNode* pListOwner);

  // The node that owns the list; null when it died or for a state read
  // back from the undo file.
  TDocumentNode* ListOwner() const;

protected:
  TWeakPtr<TDocumentNode> mpListOwner;
};

// An element inserted into or removed from an observable list.
class TObservableListState : public TObservableListStateBase
{
public:
  enum TAction
  {
    // Before an insertion: Restore removes the element.
    kBeforeInsertion = 0,
    // After an insertion: Restore inserts an element with the value.
    kAfterInsertion = 1,
    // Before a removal: Restore inserts an element with the value.
    kBeforeRemoval = 2,
    // After a removal: Restore removes the element.
    kAfterRemoval = 3
  };

  TObservableListState();
  TObservableListState(TUndoChain* pUndoChain, TObservableListBase* pList, int Index,
    TSerializable* pElement, int Action);
  ~TObservableListState() override;

  void Restore(TDocumentRoot* pRoot) override;

  static TRestorableState* SCreate();

  TString ListPath() const { return mListPath.Value(); }
  int ListIndex() const { return mListIndex.Value(); }
  int Action() const { return mAction.Value(); }
  TString ObservableValue() const { return mObservableValue.Value(); }

private:
  void RegisterMembers();

  TObservableBaseType<TString> mParentNodePath;
  TObservableBaseType<TString> mListPath;
  TObservableBaseType<int> mListIndex;
  TObservableBaseType<TString> mObjectType;
  TObservableBaseType<int> mAction;
  TObservableBaseType<TString> mObservableValue;
  TObservableBaseType<TString> mObservablePropertyName;
};

// Two elements of an observable list exchanged. The exchange undoes itself:
// the same state serves before and after.
class TObservableListElementsSwappedState : public TObservableListStateBase
{
public:
  TObservableListElementsSwappedState();
  TObservableListElementsSwappedState(TUndoChain* pUndoChain, TDocumentNode* pOwner,
    TObservableListBase* pList, int Index1, int Index2);
  ~TObservableListElementsSwappedState() override;

  void Restore(TDocumentRoot* pRoot) override;

  static TRestorableState* SCreate();

  TString ListPath() const { return mListPath.Value(); }
  int ListIndex1() const { return mListIndex1.Value(); }
  int ListIndex2() const { return mListIndex2.Value(); }

private:
  void RegisterMembers();

  TObservableBaseType<TString> mParentNodePath;
  TObservableBaseType<TString> mListPath;
  TObservableBaseType<int> mListIndex1;
  TObservableBaseType<int> mListIndex2;
};
