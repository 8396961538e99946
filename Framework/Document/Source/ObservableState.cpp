/*
 * Records single changes of a document as paths, indices and texts, and applies them to a document
 * later. A state's constructor captures the moment it is made; Restore walks from the given root
 * along the stored node path, then along the member path, and sets a value, inserts or removes a
 * list element, or exchanges two. Restore goes by the stored paths alone, never by the pointers a
 * state also keeps, so it works on nodes that were created anew under the same paths. A path or
 * index that no longer fits is logged and leaves the document as it is.
 */
#include "Framework/Document/Source/ObservableState.h"

#include "Framework/CoreTypes/Source/Log.h"
#include "Framework/CoreTypes/Source/System.h"
#include "Framework/CoreTypes/Source/ValueToString.h"

#include "Framework/Document/Source/DocumentRoot.h"
#include "Framework/Document/Source/ObservableList.h"
#include "Framework/Document/Source/Serializable.h"

#include <clocale>

namespace
{
  // Numbers are written and read with a point as decimal separator,
  // whatever the user's locale.
  class TCLocaleScope
  {
  public:
    TCLocaleScope()
      : mNumeric(LC_NUMERIC, "C"), mCType(LC_CTYPE, "C")
    {
    }

  private:
    TSystem::TSetAndRestoreLocale mNumeric;
    TSystem::TSetAndRestoreLocale mCType;
  };

  // A state whose target is gone is skipped: the document changed in a way
  // the chain did not see, or the undo file was damaged.
  void SLogSkippedState(const char* pStateName, const TString& Reason, const TString& Path)
  {
    // Without a log the state is still skipped, only silently.
    if (TLog* pLog = TLog::SLog())
    {
      pLog->AddLine("Undo", "%s skipped: %s ('%s')", pStateName,
        Reason.CString(TString::kUtf8), Path.CString(TString::kUtf8));
    }
  }

  TDocumentNode* SStateNodeAtPath(TDocumentRoot* pRoot, const TString& Path,
    const char* pStateName)
  {
    // A null root takes the same way out as an unresolved path: one log line and a null result.
    // Callers only have to return.
    TDocumentNode* pNode = pRoot ? TDocumentNode::SNodeAtPath(pRoot, Path) : nullptr;
    if (!pNode)
    {
      SLogSkippedState(pStateName, "the node path no longer resolves", Path);
    }
    return pNode;
  }

  TObservableListBase* SListAtPath(TDocumentNode* pOwner, const TString& Path,
    const char* pStateName)
  {
    TObservable* pMember = TDocumentNode::SMemberAtPath(pOwner, Path);
    // The static_cast below does no check of its own; it relies on IsObservableList being true
    // only for classes derived from TObservableListBase.
    if (!pMember || !pMember->IsObservableList())
    {
      SLogSkippedState(pStateName, "the list path no longer resolves", Path);
      return nullptr;
    }
    return static_cast<TObservableListBase*>(pMember);
  }

  TString SNodePathBelowRoot(TDocumentNode* pNode)
  {
    return pNode ? TDocumentNode::SNodePath(pNode->Root(), pNode) : TString();
  }

  TString SIndexText(int Index)
  {
    // Index 7 gives "the index 7 lies outside the list", the reason part of the log line.
    return TString("the index ") + ToString(Index, "%d") + " lies outside the list";
  }
}

// ------------------------------------------------------------------------
// TObservableState

TObservableState::TObservableState()
  : TRestorableState(nullptr)
{
  RegisterMembers();
}

// The value is captured as text here, so the state must be made while the value still has the
// content that Restore is to bring back.
TObservableState::TObservableState(TUndoChain* pUndoChain, TDocumentNode* pParent,
  TObservable* pValue)
  : TRestorableState(pUndoChain), mpObservable(pValue), mpParentNode(pParent)
{
  RegisterMembers();

  // Has to be a named local: an unnamed temporary would end at once, before ToString below writes
  // its numbers.
  const TCLocaleScope Locale;

  mParentNodePath.SetValue(SNodePathBelowRoot(pParent));
  if (pParent)
  {
    mObservablePath.SetValue(SMemberPath(pParent, pValue));
  }

  // A value that is not a TSerializable keeps its paths but gets no text.
  if (TSerializable* pSerializable = dynamic_cast<TSerializable*>(pValue))
  {
    const TString Text = pSerializable->ToString();
    mObservableValue.SetValue(Text);
    if (pSerializable->HoldsNestedXml())
    {
      // Values with nested XML keep the same text in a second member, which Restore applies first.
      mObservablePropertyName.SetValue(Text);
    }
  }
}

TObservableState::~TObservableState()
{
}

void TObservableState::RegisterMembers()
{
  // Both constructors come through here, so a state made by SCreate has the same members as a
  // captured one. The keys are made from the strings, not from the variables: renaming a string
  // changes the key of that member.
  PrepareMemberRegistration();
  AddMember(&mParentNodePath, SMemberNameToKey("mParentNodePath"), kSave);
  AddMember(&mObservablePath, SMemberNameToKey("mObservablePath"), kSave);
  AddMember(&mObservableValue, SMemberNameToKey("mObservableValue"), kSave);
  AddMember(&mObservablePropertyName, SMemberNameToKey("mObservablePropertyName"), kSave);
  UpdateXmlElementName();
}

void TObservableState::Restore(TDocumentRoot* pRoot)
{
  const TCLocaleScope Locale;

  TDocumentNode* pNode = SStateNodeAtPath(pRoot, mParentNodePath.Value(), "TObservableState");
  if (!pNode)
  {
    return;
  }

  TSerializable* pValue =
    dynamic_cast<TSerializable*>(SMemberAtPath(pNode, mObservablePath.Value()));
  // Null covers two cases, a path that leads to no member and a member that is not a
  // TSerializable. Both are logged with the same reason.
  if (!pValue)
  {
    SLogSkippedState("TObservableState", "the value path no longer resolves",
      mParentNodePath.Value() + mObservablePath.Value());
    return;
  }

  if (pValue->HoldsNestedXml())
  {
    pValue->FromString(mObservablePropertyName.Value());
  }
  // Sets and notifies only when the text differs from the current one.
  pValue->FromString(mObservableValue.Value());
}

TRestorableState* TObservableState::SCreate()
{
  return new TObservableState();
}

TObservable* TObservableState::Observable() const
{
  return mpObservable.Object();
}

TDocumentNode* TObservableState::ParentNode() const
{
  return mpParentNode.Object();
}

// ------------------------------------------------------------------------
// TObservableListStateBase

TObservableListStateBase::TObservableListStateBase(TUndoChain* pUndoChain,
  TDocumentNode* pListOwner)
  : TRestorableState(pUndoChain), mpListOwner(pListOwner)
{
}

// For users of the state that want the owner itself; Restore looks the owner up by path instead.
TDocumentNode* TObservableListStateBase::ListOwner() const
{
  return mpListOwner.Object();
}

// ------------------------------------------------------------------------
// TObservableListState

TObservableListState::TObservableListState()
  : TObservableListStateBase(nullptr, nullptr)
{
  RegisterMembers();
}

// The list must not be null, as its owner is read before the body runs. The element may go away
// afterwards, since what is needed of it is copied into texts.
TObservableListState::TObservableListState(TUndoChain* pUndoChain, TObservableListBase* pList,
  int Index, TSerializable* pElement, int Action)
  : TObservableListStateBase(pUndoChain, pList->OwnerNode())
{
  RegisterMembers();

  const TCLocaleScope Locale;

  TDocumentNode* pOwner = pList->OwnerNode();
  mParentNodePath.SetValue(SNodePathBelowRoot(pOwner));
  if (pOwner)
  {
    mListPath.SetValue(SMemberPath(pOwner, pList));
  }
  mListIndex.SetValue(Index);
  mObjectType.SetValue(gTypeName<TObservable>(pElement));
  mAction.SetValue(Action);

  // Only these two actions make Restore build an element, so only they need its text. For
  // kBeforeRemoval the element must still exist at this point.
  if (pElement && (Action == kAfterInsertion || Action == kBeforeRemoval))
  {
    const TString Text = pElement->ToString();
    mObservableValue.SetValue(Text);
    if (pElement->HoldsNestedXml())
    {
      mObservablePropertyName.SetValue(Text);
    }
  }
}

TObservableListState::~TObservableListState()
{
}

void TObservableListState::RegisterMembers()
{
  PrepareMemberRegistration();
  AddMember(&mParentNodePath, SMemberNameToKey("mParentNodePath"), kSave);
  AddMember(&mListPath, SMemberNameToKey("mListPath"), kSave);
  AddMember(&mListIndex, SMemberNameToKey("mListIndex"), kSave);
  AddMember(&mObjectType, SMemberNameToKey("mObjectType"), kSave);
  AddMember(&mAction, SMemberNameToKey("mAction"), kSave);
  AddMember(&mObservableValue, SMemberNameToKey("mObservableValue"), kSave);
  AddMember(&mObservablePropertyName, SMemberNameToKey("mObservablePropertyName"), kSave);
  UpdateXmlElementName();
}

void TObservableListState::Restore(TDocumentRoot* pRoot)
{
  TDocumentNode* pOwner = SStateNodeAtPath(pRoot, mParentNodePath.Value(),
    "TObservableListState");
  if (!pOwner)
  {
    return;
  }

  const TCLocaleScope Locale;

  TObservableListBase* pList = SListAtPath(pOwner, mListPath.Value(), "TObservableListState");
  if (!pList)
  {
    return;
  }

  const int Index = mListIndex.Value();

  // The action names the moment that was captured, and restoring returns to it. After an insertion
  // or before a removal the element was in the list, so it is put back; before an insertion or
  // after a removal it was not, so it is taken out. Example: element 2 of 5 is about to be
  // removed, the state keeps index 2 and the text, and Restore inserts it at 2 into the remaining
  // 4.
  switch (mAction.Value())
  {
  case kAfterInsertion:
  case kBeforeRemoval:
  {
    // An index equal to Count is valid here and appends. The check comes before CreateElement, so
    // that an early return leaves no element behind that belongs to no list.
    if (Index < 0 || Index > pList->Count())
    {
      SLogSkippedState("TObservableListState", SIndexText(Index), mListPath.Value());
      return;
    }

    // The list decides the element's type; the stored mObjectType is not consulted.
    TSerializable* pElement = pList->CreateElement();
    if (pElement->HoldsNestedXml())
    {
      pElement->FromString(mObservablePropertyName.Value());
    }
    pList->InsertElementFromString(pElement, mObservableValue.Value(), Index);
    break;
  }

  case kBeforeInsertion:
  case kAfterRemoval:
    // Stricter than for inserting, because the element has to exist: with 3 elements, index 3 can
    // be inserted at but not removed.
    if (Index < 0 || Index >= pList->Count())
    {
      SLogSkippedState("TObservableListState", SIndexText(Index), mListPath.Value());
      return;
    }
    pList->RemoveElementAt(Index);
    break;

  default:
    // The action is a stored number, so a value outside the four known ones can arrive here; the
    // list is left alone.
    SLogSkippedState("TObservableListState", TString("unknown action ") +
      ToString(mAction.Value(), "%d"), mListPath.Value());
    break;
  }
}

TRestorableState* TObservableListState::SCreate()
{
  // Belongs to no undo chain and has empty paths until its members are filled.
  return new TObservableListState();
}

// ------------------------------------------------------------------------
// TObservableListElementsSwappedState

TObservableListElementsSwappedState::TObservableListElementsSwappedState()
  : TObservableListStateBase(nullptr, nullptr)
{
  RegisterMembers();
}

// The owner is passed in here, whereas TObservableListState asks the list for it. The list path is
// relative to this owner, so the list must be one of its members.
TObservableListElementsSwappedState::TObservableListElementsSwappedState(
  TUndoChain* pUndoChain, TDocumentNode* pOwner, TObservableListBase* pList,
  int Index1, int Index2)
  : TObservableListStateBase(pUndoChain, pOwner)
{
  RegisterMembers();

  const TCLocaleScope Locale;

  mParentNodePath.SetValue(SNodePathBelowRoot(pOwner));
  if (pOwner)
  {
    mListPath.SetValue(SMemberPath(pOwner, pList));
  }
  // No element text is kept: an exchange destroys nothing, so the two positions are enough to
  // repeat or reverse it.
  mListIndex1.SetValue(Index1);
  mListIndex2.SetValue(Index2);
}

TObservableListElementsSwappedState::~TObservableListElementsSwappedState()
{
}

void TObservableListElementsSwappedState::RegisterMembers()
{
  PrepareMemberRegistration();
  AddMember(&mParentNodePath, SMemberNameToKey("mParentNodePath"), kSave);
  AddMember(&mListPath, SMemberNameToKey("mListPath"), kSave);
  AddMember(&mListIndex1, SMemberNameToKey("mListIndex1"), kSave);
  AddMember(&mListIndex2, SMemberNameToKey("mListIndex2"), kSave);
  UpdateXmlElementName();
}

void TObservableListElementsSwappedState::Restore(TDocumentRoot* pRoot)
{
  TDocumentNode* pOwner = SStateNodeAtPath(pRoot, mParentNodePath.Value(),
    "TObservableListElementsSwappedState");
  if (!pOwner)
  {
    return;
  }

  TObservableListBase* pList = SListAtPath(pOwner, mListPath.Value(),
    "TObservableListElementsSwappedState");
  if (!pList)
  {
    return;
  }

  const int Index1 = mListIndex1.Value();
  const int Index2 = mListIndex2.Value();
  // Both indices are checked before anything moves, so a bad second index cannot leave half an
  // exchange.
  if (Index1 < 0 || Index1 >= pList->Count() || Index2 < 0 || Index2 >= pList->Count())
  {
    SLogSkippedState("TObservableListElementsSwappedState", TString("the indices ") +
      ToString(Index1, "%d") + " and " + ToString(Index2, "%d") + " lie outside the list",
      mListPath.Value());
    return;
  }

  // Announced as one exchange; restoring the same state again exchanges
  // them back.
  pList->SwapElements(Index1, Index2);
}

TRestorableState* TObservableListElementsSwappedState::SCreate()
{
  return new TObservableListElementsSwappedState();
}
