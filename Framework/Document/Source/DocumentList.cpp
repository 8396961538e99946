#include "Framework/Document/Source/DocumentList.h"

#include "Framework/CoreTypes/Source/Exception.h"
#include "Framework/CoreTypes/Source/Log.h"
#include "Framework/CoreTypes/Source/StringTranslation.h"
#include "Framework/CoreTypes/Source/ValueToString.h"

#include "Framework/Document/Source/DocumentByteBag.h"
#include "Framework/Document/Source/DocumentRoot.h"
#include "Framework/Document/Source/XmlDocument.h"

namespace
{
  // A state that cannot find its target is skipped: the document changed in
  // a way the chain did not see (or the undo file was damaged), and a
  // replay must never touch memory through a null node or a bad index.
  void SLogSkippedState(const char* pStateName, const TString& Reason, const TString& Path)
  {
    if (TLog* pLog = TLog::SLog())
    {
      pLog->AddLine("Undo", "%s skipped: %s ('%s')", pStateName,
        Reason.CString(TString::kUtf8), Path.CString(TString::kUtf8));
    }
  }

  TDocumentListBase* SListAtPath(TDocumentRoot* pRoot, const TString& Path,
    const char* pStateName)
  {
    TDocumentNode* pNode = pRoot ? TDocumentNode::SNodeAtPath(pRoot, Path) : nullptr;
    if (!pNode || !pNode->IsDocumentList())
    {
      SLogSkippedState(pStateName, "the list path no longer resolves", Path);
      return nullptr;
    }
    return static_cast<TDocumentListBase*>(pNode);
  }
}

// ------------------------------------------------------------------------
// TDocumentListBase

TDocumentListBase::TDocumentListBase()
  : mpWasAddedObservable(new TDocumentWasAddedObservable(nullptr, nullptr, -1)),
    mpWasRemovedObservable(new TDocumentWasRemovedObservable(nullptr, nullptr, -1)),
    mpElementsSwappedObservable(
      new TDocumentListElementsSwappedObservable(-1, -1, nullptr, nullptr, nullptr))
{
  XmlDocument()->SetDocumentList(this);
}

TDocumentListBase::~TDocumentListBase()
{
  // The mirror must not ask a dying list about its elements. The members
  // then go in reverse order: templates, elements, class names, item name.
  XmlDocument()->SetDocumentList(nullptr);
}

TDocumentNode* TDocumentListBase::CreateInstance() const
{
  TDocumentNode* pCopy = TDocumentNode::CreateInstance();
  if (pCopy && pCopy->IsDocumentList())
  {
    TDocumentListBase* pListCopy = static_cast<TDocumentListBase*>(pCopy);
    if (!pListCopy->HasItemName())
    {
      pListCopy->SetItemName(mItemName);
    }
  }
  return pCopy;
}

TDocumentNode* TDocumentListBase::CreateElement(const TString& Name)
{
  return SCreateInstanceByName(Name);
}

bool TDocumentListBase::HasItemName() const
{
  return !mItemName.IsEmpty();
}

void TDocumentListBase::SetItemName(const TString& ItemName)
{
  mItemName = ItemName;
}

TDocumentWasAddedObservable* TDocumentListBase::WasAddedObservable() const
{
  return mpWasAddedObservable.Object();
}

TDocumentWasRemovedObservable* TDocumentListBase::WasRemovedObservable() const
{
  return mpWasRemovedObservable.Object();
}

TDocumentListElementsSwappedObservable* TDocumentListBase::ElementsSwappedObservable() const
{
  return mpElementsSwappedObservable.Object();
}

TList<TString> TDocumentListBase::ElementClassNames() const
{
  return mElementClassNames;
}

void TDocumentListBase::SetElementClassNames(const TList<TString>& ClassNames)
{
  mElementClassNames = ClassNames;
}

bool TDocumentListBase::HasVariousElementClasses() const
{
  return mElementClassNames.Size() != 1;
}

bool TDocumentListBase::NeedsTypeAttribute(TDocumentNode* pElement) const
{
  if (mElementClassNames.IsEmpty())
  {
    return true;
  }
  if (mElementClassNames.Size() == 1)
  {
    return ElementNeedsType(pElement);
  }
  return true;
}

TString TDocumentListBase::ElementName(TDocumentNode* pElement) const
{
  if (mElementClassNames.Size() == 1 || !pElement)
  {
    return mItemName;
  }
  return SClassNameToElementName(gTypeName<TDocumentNode>(pElement));
}

void TDocumentListBase::BeginInsertElement(TDocumentNode* pElement, int Index)
{
  if (pElement->IsDocumentList())
  {
    TDocumentListBase* pNestedList = static_cast<TDocumentListBase*>(pElement);
    if (!pNestedList->HasItemName())
    {
      const TString OuterName = ElementName(nullptr);
      pNestedList->SetItemName(NestedListsShareItemName() ?
        OuterName : SListNameToItemName(OuterName));
    }
  }

  if (mpWasAddedObservable->NumberOfObservers() > 0)
  {
    const TPtr<TDocumentWasAddedObservable> pEvent(
      new TDocumentWasAddedObservable(pElement, this, Index));
    pEvent->NotifyWillChangeThrough(mpWasAddedObservable);
  }

  if (NeedsTypeAttribute(pElement))
  {
    pElement->UpdateTypeAttribute();
  }

  AddChild(pElement, ElementName(pElement), kSave | kUndo, Index);
}

void TDocumentListBase::EndInsertElement(TDocumentNode* pElement, int Index)
{
  if (mpWasAddedObservable->NumberOfObservers() > 0)
  {
    const TPtr<TDocumentWasAddedObservable> pEvent(
      new TDocumentWasAddedObservable(pElement, this, Index));
    pEvent->NotifyChangedThrough(mpWasAddedObservable);
  }
}

void TDocumentListBase::BeginRemoveElement(TDocumentNode* pElement, int Index)
{
  if (mpWasRemovedObservable->NumberOfObservers() > 0)
  {
    const TPtr<TDocumentWasRemovedObservable> pEvent(
      new TDocumentWasRemovedObservable(pElement, this, Index));
    pEvent->NotifyWillChangeThrough(mpWasRemovedObservable);
  }
}

void TDocumentListBase::EndRemoveElement(TDocumentNode* pElement, int Index)
{
  RemoveChild(pElement);

  if (mpWasRemovedObservable->NumberOfObservers() > 0)
  {
    const TPtr<TDocumentWasRemovedObservable> pEvent(
      new TDocumentWasRemovedObservable(pElement, this, Index));
    pEvent->NotifyChangedThrough(mpWasRemovedObservable);
  }
}

void TDocumentListBase::BeginSwapElements(int Index1, int Index2)
{
  if (mpElementsSwappedObservable->NumberOfObservers() > 0)
  {
    const TPtr<TDocumentListElementsSwappedObservable> pEvent(
      new TDocumentListElementsSwappedObservable(Index1, Index2, this,
        mElements[Index1], mElements[Index2]));
    pEvent->NotifyWillChangeThrough(mpElementsSwappedObservable);
  }
}

void TDocumentListBase::EndSwapElements(int Index1, int Index2)
{
  // mElements is exchanged already: both event fields still name the
  // elements by their indices before the exchange.
  if (mpElementsSwappedObservable->NumberOfObservers() > 0)
  {
    const TPtr<TDocumentListElementsSwappedObservable> pEvent(
      new TDocumentListElementsSwappedObservable(Index1, Index2, this,
        mElements[Index2], mElements[Index1]));
    pEvent->NotifyChangedThrough(mpElementsSwappedObservable);
  }

  SwapChildren(mElements[Index1], mElements[Index2], Index1, Index2);
}

void TDocumentListBase::InsertElement(TDocumentNode* pElement, int Index)
{
  const TPtr<TDocumentNode> pKeep(pElement);

  BeginInsertElement(pElement, Index);
  mElements.Insert(pKeep, Index);
  EndInsertElement(pElement, Index);
}

void TDocumentListBase::AppendElement(TDocumentNode* pElement)
{
  InsertElement(pElement, mElements.Size());
}

void TDocumentListBase::SwapElements(int Index1, int Index2)
{
  BeginSwapElements(Index1, Index2);
  mElements.Swap(Index1, Index2);
  EndSwapElements(Index1, Index2);
}

void TDocumentListBase::DeleteElement(int Index)
{
  const TPtr<TDocumentNode> pElement = mElements[Index];

  BeginRemoveElement(pElement, Index);
  mElements.Delete(Index);
  EndRemoveElement(pElement, Index);
}

void TDocumentListBase::DeleteAllElements(int Reserve)
{
  while (!mElements.IsEmpty())
  {
    DeleteElement(mElements.Size() - 1);
  }

  if (Reserve > 0)
  {
    mElements.PreallocateSpace(Reserve);
  }
}

void TDocumentListBase::CreateAndAppendElement(const TString& Name, bool NameIsType)
{
  TDocumentNode* pNewElement = nullptr;
  if (NameIsType)
  {
    pNewElement = CreateElement(Name);
  }
  else if (mElementClassNames.Size() == 1)
  {
    pNewElement = CreateElement(mElementClassNames[0]);
  }

  if (pNewElement)
  {
    const TPtr<TDocumentNode> pElement(pNewElement);

    // It takes part in the enclosing load from here on.
    pElement->BeginLoad();

    const int Index = mElements.Size();
    BeginInsertElement(pElement, Index);
    mElements.Insert(pElement, Index);
    EndInsertElement(pElement, Index);
    return;
  }

  if (HasMembers())
  {
    // The XML element may belong to one of the list's own members.
    return;
  }

  // The exception writes itself into the log.
  throw TReadableException(TStringTranslation::Translate(
    "Fatal error while reading a document. Failed to create an object of type '%s'!", Name));
}

void TDocumentListBase::InsertElementFromXml(TDocumentNode* pElement,
  const TArray<char>& XmlBytes, int Index)
{
  const TPtr<TDocumentNode> pKeep(pElement);

  BeginInsertElement(pElement, Index);
  try
  {
    pElement->LoadFromMemory(XmlBytes);
  }
  catch (...)
  {
    // The element keeps what was read; the insertion is completed so that
    // the elements and the child records stay in step.
    mElements.Insert(pKeep, Index);
    EndInsertElement(pElement, Index);
    throw;
  }
  mElements.Insert(pKeep, Index);
  EndInsertElement(pElement, Index);
}

// ------------------------------------------------------------------------
// TDocumentListStateBase

TDocumentListStateBase::TDocumentListStateBase(TUndoChain* pUndoChain,
  TDocumentNode* pListOwner)
  : TRestorableState(pUndoChain), mpListOwner(pListOwner)
{
}

TDocumentNode* TDocumentListStateBase::ListOwner() const
{
  return mpListOwner.Object();
}

// ------------------------------------------------------------------------
// TDocumentListState

TDocumentListState::TDocumentListState()
  : TDocumentListStateBase(nullptr, nullptr), mpData(new TDocumentByteBag())
{
  RegisterMembers();
}

TDocumentListState::TDocumentListState(TUndoChain* pUndoChain, TDocumentListBase* pList,
  int Index, TDocumentNode* pElement, int Action)
  : TDocumentListStateBase(pUndoChain, pList->Parent()), mpData(new TDocumentByteBag())
{
  RegisterMembers();

  mListPath.SetValue(SNodePath(pList->Root(), pList));
  mListIndex.SetValue(Index);
  mObjectType.SetValue(gTypeName<TDocumentNode>(pElement));
  mAction.SetValue(Action);

  if (pElement && (Action == kAfterInsertion || Action == kBeforeRemoval))
  {
    TArray<char> Bytes;
    pElement->SaveToMemory(Bytes, false);
    mpData->SetData(Bytes.FirstRead(), Bytes.Size());
  }
}

TDocumentListState::~TDocumentListState()
{
}

void TDocumentListState::RegisterMembers()
{
  PrepareMemberRegistration();
  AddMember(&mListPath, SMemberNameToKey("mListPath"), kSave);
  AddMember(&mListIndex, SMemberNameToKey("mListIndex"), kSave);
  AddMember(&mObjectType, SMemberNameToKey("mObjectType"), kSave);
  AddMember(&mAction, SMemberNameToKey("mAction"), kSave);
  AddChild(mpData, SMemberNameToKey("mpData"), kSave, -1);
  UpdateXmlElementName();
}

void TDocumentListState::Restore(TDocumentRoot* pRoot)
{
  TDocumentListBase* pList = SListAtPath(pRoot, mListPath.Value(), "TDocumentListState");
  if (!pList)
  {
    return;
  }

  const int Index = mListIndex.Value();

  switch (mAction.Value())
  {
  case kBeforeInsertion:
  case kAfterRemoval:
    if (Index < 0 || Index >= pList->Count())
    {
      SLogSkippedState("TDocumentListState", TString("the index ") +
        ToString(Index, "%d") + " lies outside the list", mListPath.Value());
      return;
    }
    pList->DeleteElement(Index);
    break;

  case kAfterInsertion:
  case kBeforeRemoval:
  {
    if (Index < 0 || Index > pList->Count())
    {
      SLogSkippedState("TDocumentListState", TString("the index ") +
        ToString(Index, "%d") + " lies outside the list", mListPath.Value());
      return;
    }

    TArray<char> Bytes;
    if (mpData->Size() > 0)
    {
      Bytes.SetSize(mpData->Size());
      for (int i = 0; i < mpData->Size(); ++i)
      {
        Bytes[i] = mpData->Data()[i];
      }
    }

    TDocumentNode* pNewElement = SCreateInstanceByName(mObjectType.Value());
    if (!pNewElement)
    {
      SLogSkippedState("TDocumentListState", TString("no class is registered as '") +
        mObjectType.Value() + "'", mListPath.Value());
      return;
    }
    pList->InsertElementFromXml(pNewElement, Bytes, Index);
    break;
  }

  default:
    SLogSkippedState("TDocumentListState", TString("unknown action ") +
      ToString(mAction.Value(), "%d"), mListPath.Value());
    break;
  }
}

TRestorableState* TDocumentListState::SCreate()
{
  return new TDocumentListState();
}

// ------------------------------------------------------------------------
// TDocumentListElementsSwappedState

TDocumentListElementsSwappedState::TDocumentListElementsSwappedState()
  : TDocumentListStateBase(nullptr, nullptr)
{
  RegisterMembers();
}

TDocumentListElementsSwappedState::TDocumentListElementsSwappedState(TUndoChain* pUndoChain,
  TDocumentListBase* pList, int Index1, int Index2)
  : TDocumentListStateBase(pUndoChain, pList->Parent())
{
  RegisterMembers();

  mListPath.SetValue(SNodePath(pList->Root(), pList));
  mListIndex1.SetValue(Index1);
  mListIndex2.SetValue(Index2);
}

TDocumentListElementsSwappedState::~TDocumentListElementsSwappedState()
{
}

void TDocumentListElementsSwappedState::RegisterMembers()
{
  PrepareMemberRegistration();
  AddMember(&mListPath, SMemberNameToKey("mListPath"), kSave);
  AddMember(&mListIndex1, SMemberNameToKey("mListIndex1"), kSave);
  AddMember(&mListIndex2, SMemberNameToKey("mListIndex2"), kSave);
  UpdateXmlElementName();
}

void TDocumentListElementsSwappedState::Restore(TDocumentRoot* pRoot)
{
  TDocumentListBase* pList = SListAtPath(pRoot, mListPath.Value(),
    "TDocumentListElementsSwappedState");
  if (!pList)
  {
    return;
  }

  const int Index1 = mListIndex1.Value();
  const int Index2 = mListIndex2.Value();
  if (Index1 < 0 || Index1 >= pList->Count() || Index2 < 0 || Index2 >= pList->Count())
  {
    SLogSkippedState("TDocumentListElementsSwappedState", TString("the indices ") +
      ToString(Index1, "%d") + " and " + ToString(Index2, "%d") + " lie outside the list",
      mListPath.Value());
    return;
  }

  pList->SwapElements(Index1, Index2);
}

TRestorableState* TDocumentListElementsSwappedState::SCreate()
{
  return new TDocumentListElementsSwappedState();
}
