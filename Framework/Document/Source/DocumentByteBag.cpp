/*
 * Stores a block of bytes in an XML node, reports its changes, and captures and restores it for
 * undo. SetData writes to the node, whose change signal comes back through OnDataNodeChanged and
 * goes on to the bag's observers as a fresh event. A state owns a second bag with a copy of the
 * bytes, plus the path of the source bag. Restore follows that path and calls SetData, so an undo
 * is announced like any other change.
 */
#include "Framework/Document/Source/DocumentByteBag.h"

#include "Framework/CoreTypes/Source/Log.h"

#include "Framework/Document/Source/DocumentRoot.h"
#include "Framework/Document/Source/XmlDocument.h"
#include "Framework/Document/Source/XmlNode.h"

namespace
{
  const char* const kLogCategory = "Undo";
}

// ------------------------------------------------------------------------
// TDocumentByteBagDataChangedObservable

TDocumentByteBagDataChangedObservable::TDocumentByteBagDataChangedObservable(
  TDocumentByteBag* pByteBag)
  : mpByteBag(pByteBag)
{
}

// ------------------------------------------------------------------------
// TDocumentByteBag

TDocumentByteBag::TDocumentByteBag()
  : TDocumentNode()
{
  mpDataNode = new TXmlNode(TXmlNode::SCDataNodeName());
  XmlDocument()->AddChild(mpDataNode, nullptr, kSave);

  mpDataChangedObservable = new TDocumentByteBagDataChangedObservable();

  UpdateXmlElementName();

  // Comes after both members are set, because OnDataNodeChanged dereferences them. The callback
  // holds a plain this, which is why the destructor has to unregister.
  mpDataNode->DataChangedBang()->AddObserver(
    TObservable::TObserverCallback(this, &TDocumentByteBag::OnDataNodeChanged),
    TObservable::kDeliverInObserverThread);
}

TDocumentByteBag::~TDocumentByteBag()
{
  // Silently: the bag is no observer of its bytes any more.
  mpDataNode->DataChangedBang()->RemoveObserver(static_cast<const TObserver*>(this));
}

TDocumentNode* TDocumentByteBag::SCreate()
{
  return new TDocumentByteBag();
}

const char* TDocumentByteBag::Data() const
{
  // The array belongs to the node: the returned pointer is borrowed and must not be kept across a
  // SetData.
  const TArray<char>& Bytes = mpDataNode->Data();
  return Bytes.IsEmpty() ? nullptr : Bytes.FirstRead();
}

int TDocumentByteBag::Size() const
{
  return mpDataNode->Data().Size();
}

void TDocumentByteBag::SetData(const char* pBytes, int Size)
{
  mpDataNode->SetData(pBytes, Size);
}

TDocumentByteBagDataChangedObservable* TDocumentByteBag::DataChangedObservable() const
{
  return mpDataChangedObservable.Object();
}

void TDocumentByteBag::OnDataNodeChanged(TObservable* pSender, int Message)
{
  // One SetData arrives here twice, first as kWillChange and then as kChanged, and each gets its
  // own event. Other messages are dropped.
  if (Message != TObservable::kWillChange && Message != TObservable::kChanged)
  {
    return;
  }

  // Events are made only for someone who listens.
  if (mpDataChangedObservable->NumberOfObservers() == 0)
  {
    return;
  }

  // A posted delivery keeps its own reference to the event.
  const TPtr<TDocumentByteBagDataChangedObservable> pEvent(
    new TDocumentByteBagDataChangedObservable(this));

  if (Message == TObservable::kWillChange)
  {
    pEvent->NotifyWillChangeThrough(mpDataChangedObservable);
  }
  else
  {
    pEvent->NotifyChangedThrough(mpDataChangedObservable);
  }
}

// ------------------------------------------------------------------------
// TDocumentByteBagState

TDocumentByteBagState::TDocumentByteBagState()
  : TRestorableState(nullptr),
    mpData(new TDocumentByteBag())
{
  RegisterMembers();
}

TDocumentByteBagState::TDocumentByteBagState(TUndoChain* pUndoChain,
  TDocumentByteBag* pByteBag)
  : TRestorableState(pUndoChain),
    mpData(new TDocumentByteBag()),
    mpByteBagParent(pByteBag ? pByteBag->Parent() : nullptr)
{
  RegisterMembers();

  if (pByteBag)
  {
    // The path is computed now, so a bag that moves later is no longer found by Restore. With a
    // null bag, path and bytes both stay empty.
    mByteBagPath.SetValue(TDocumentNode::SNodePath(pByteBag->Root(), pByteBag));
    // Copies the bytes, so later changes to the source bag do not reach this state.
    mpData->SetData(pByteBag->Data(), pByteBag->Size());
  }
}

TDocumentByteBagState::~TDocumentByteBagState()
{
}

// Shared by both constructors. Only the path and the bytes are registered for saving;
// mpByteBagParent is not, so it does not survive a round trip through a file.
void TDocumentByteBagState::RegisterMembers()
{
  PrepareMemberRegistration();
  AddMember(&mByteBagPath, SMemberNameToKey(TString("mByteBagPath")), kSave);
  AddChild(mpData, SMemberNameToKey(TString("mpData")), kSave, -1);
  UpdateXmlElementName();
}

TRestorableState* TDocumentByteBagState::SCreate()
{
  return new TDocumentByteBagState();
}

TDocumentNode* TDocumentByteBagState::ByteBagParent() const
{
  return mpByteBagParent.Object();
}

void TDocumentByteBagState::Restore(TDocumentRoot* pRoot)
{
  TDocumentNode* pNode = TDocumentNode::SNodeAtPath(pRoot, mByteBagPath.Value());

  if (!pNode || !pNode->IsByteBag())
  {
    // The document no longer has the bag (or has something else there):
    // nothing to put the bytes into.
    if (TLog* pLog = TLog::SLog())
    {
      pLog->AddLine(kLogCategory,
        "Skipping the undo state of the byte bag '%s': %s.",
        mByteBagPath.Value().CString(TString::kUtf8),
        pNode ? "the path leads to another kind of node" : "the path no longer exists");
    }
    return;
  }

  // The cast relies on the IsByteBag check above. A state taken from an empty bag passes null and
  // 0 here, which empties the target.
  static_cast<TDocumentByteBag*>(pNode)->SetData(mpData->Data(), mpData->Size());
}
