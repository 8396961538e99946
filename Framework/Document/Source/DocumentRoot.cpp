/*
 * Records user changes as pairs of states, groups them into maneuvers and replays those through
 * the undo chain. A change arrives as two calls: the first files a before state through
 * RecordBefore, the second completes it through RecordAfter. Value records gather in a map until a
 * commit, while list and byte-bag records normally enter the current maneuver as soon as their
 * after state is there. EndManeuver commits the rest and hands the maneuver to the chain, either
 * as a new step or in place of the last one. Loading, replaying and building a state each have a
 * flag or counter that holds recording or maneuver calls back.
 */
#include "Framework/Document/Source/DocumentRoot.h"

#include "Framework/CoreTypes/Source/Exception.h"
#include "Framework/CoreTypes/Source/List.h"
#include "Framework/CoreTypes/Source/Log.h"
#include "Framework/CoreTypes/Source/Memory.h"
#include "Framework/CoreTypes/Source/StringTranslation.h"
#include "Framework/CoreTypes/Source/System.h"
#include "Framework/CoreTypes/Source/ThreadCommunicator.h"
#include "Framework/CoreTypes/Source/ThreadManager.h"

#include "Framework/Document/Source/DocumentByteBag.h"
#include "Framework/Document/Source/DocumentList.h"
#include "Framework/Document/Source/ObservableList.h"
#include "Framework/Document/Source/ObservableState.h"
#include "Framework/Document/Source/Observer.h"
#include "Framework/Document/Source/UndoChain.h"
#include "Framework/Document/Source/XmlDocument.h"

#include <functional>
#include <map>
#include <new>

// One record per changed value of the current maneuver, keyed by the value
// and visited in the order of the values' addresses.
class TDocumentRoot::TPendingValueActions
{
public:
  // std::less gives a total order even for pointers to unrelated objects, which the built-in
  // comparison does not promise.
  typedef std::map<TObservable*, TPtr<TActionRecord>, std::less<TObservable*>,
    TStlAllocator<std::pair<TObservable* const, TPtr<TActionRecord> > > > TMap;

  static void* operator new(size_t Size)
  {
    return TMemory::Alloc(TStlAllocator<TMap::value_type>::SAllocatorName(), Size);
  }
  static void operator delete(void* pMemory)
  {
    TMemory::Free(pMemory);
  }

  TMap mRecords;
};

// BeginManeuver and EndManeuver return at once while a state is built.
class TDocumentRoot::TStateCaptureScope
{
public:
  // Counts instead of setting a flag, so scopes can nest: the depth goes 0, 1, 2, 1, 0, and
  // maneuver calls work again only at 0. The root is held by a plain pointer and must outlive the
  // scope.
  explicit TStateCaptureScope(TDocumentRoot* pRoot) : mpRoot(pRoot)
  {
    ++mpRoot->mStateCaptureDepth;
  }
  ~TStateCaptureScope()
  {
    --mpRoot->mStateCaptureDepth;
  }

  TStateCaptureScope(const TStateCaptureScope&) = delete;
  TStateCaptureScope& operator=(const TStateCaptureScope&) = delete;

private:
  TDocumentRoot* mpRoot;
};

namespace
{
  const float kDefaultMergeIntervalMs = 2000.0f;

  void SShowOutOfMemoryMessage(bool ForUndo)
  {
    TSystem::ShowMessage(TStringTranslation::Translate(ForUndo ?
      "Out of memory!\nUndo will not work for the last performed action." :
      "Out of memory!\nRedo will not work for the last performed action."),
      TSystem::kError);
  }

  // The document node that owned the changed thing when the state was
  // taken; null for void states and for nodes that died.
  TDocumentNode* SOwnerNodeOf(TRestorableState* pState)
  {
    if (!pState)
    {
      return nullptr;
    }
    if (TObservableState* pValueState = dynamic_cast<TObservableState*>(pState))
    {
      return pValueState->ParentNode();
    }
    if (TObservableListStateBase* pListState = dynamic_cast<TObservableListStateBase*>(pState))
    {
      return pListState->ListOwner();
    }
    if (TDocumentListStateBase* pListState = dynamic_cast<TDocumentListStateBase*>(pState))
    {
      return pListState->ListOwner();
    }
    if (TDocumentByteBagState* pBagState = dynamic_cast<TDocumentByteBagState*>(pState))
    {
      return pBagState->ByteBagParent();
    }
    // A state class that matches none of the casts has no owner, and RecordBelongsHere then drops
    // its record. A new kind of state must derive from one of these classes or get its own branch.
    return nullptr;
  }
}

// ------------------------------------------------------------------------
// Scopes

TDocumentRoot::TManeuverScope::TManeuverScope(TDocumentRoot* pRoot, bool Force)
  : mpDocumentRoot(pRoot), mOwnsManeuver(false)
{
  // A null root makes the scope do nothing. A scope nested in an open maneuver owns nothing unless
  // forced, so its changes join the outer maneuver and the outer scope ends it.
  if (pRoot && (!pRoot->IsInManeuver() || Force))
  {
    mOwnsManeuver = true;
    pRoot->BeginManeuver();
  }
}

TDocumentRoot::TManeuverScope::~TManeuverScope()
{
  // The handled event may have destroyed the root; the weak pointer is then null and there is
  // nothing left to end.
  if (TDocumentRoot* pRoot = mpDocumentRoot.Object())
  {
    if (mOwnsManeuver)
    {
      pRoot->EndManeuver();
    }
  }
}

TDocumentRoot::TUndoRedoScope::TUndoRedoScope(TDocumentRoot* pRoot)
  : mpDocumentRoot(pRoot)
{
  if (pRoot)
  {
    ++pRoot->mUndoRedoDepth;
  }
}

TDocumentRoot::TUndoRedoScope::~TUndoRedoScope()
{
  if (TDocumentRoot* pRoot = mpDocumentRoot.Object())
  {
    --pRoot->mUndoRedoDepth;
  }
}

// ------------------------------------------------------------------------
// Construction

TDocumentRoot::TDocumentRoot()
  : mpUndoChain(new TUndoChain(this)),
    mPendingValueActions(new TPendingValueActions()),
    mIsInManeuver(false),
    mContinuesLastManeuver(false),
    mUndoRedoDepth(0),
    mStateCaptureDepth(0),
    mIsLoading(false)
{
  UpdateXmlElementName();
}

// Defined here although it is empty: TPendingValueActions is complete only in this source, and the
// owner pointer has to delete it.
TDocumentRoot::~TDocumentRoot()
{
}

// TDocumentNode::BeginLoad calls this before it visits the children, so changes made by their load
// hooks are already ignored.
void TDocumentRoot::OnBeginLoad()
{
  mIsLoading = true;
}

void TDocumentRoot::OnEndLoad(bool Success)
{
  mIsLoading = false;

  // Success is not looked at: a failed load empties the chain as well.
  mpUndoChain->Clear();

  // Nothing recorded so far in an open maneuver can be undone on the loaded
  // document, and nothing stored may be continued.
  if (mpCurrentManeuver.Object())
  {
    // The maneuver stays open with a fresh, unnamed container, so the scope that opened it can
    // still end it, and only changes made after the load are stored.
    mpCurrentManeuver = new TManeuver();
  }
  ClearPendingActions();
  mContinuesLastManeuver = false;
  mpLastManeuver = nullptr;
  mLastManeuverName.Empty();

  ClearModifiedFlags();
  ClearChangedFlags();
}

void TDocumentRoot::OnEndSave(bool Success)
{
  ClearModifiedFlags();
  ClearChangedFlags();
}

void TDocumentRoot::OnBeginManeuver()
{
}

void TDocumentRoot::OnEndManeuver()
{
}

TUndoChain* TDocumentRoot::UndoChain() const
{
  return mpUndoChain.Object();
}

// ------------------------------------------------------------------------
// Maneuvers

void TDocumentRoot::BeginManeuver()
{
  // Beginning or ending a maneuver here would commit or replace the very maneuver whose record is
  // being built. A scope created during the capture is harmlessly paired, since both of its calls
  // return here.
  if (mStateCaptureDepth != 0)
  {
    return;
  }

  // Recorded changes are stored before the new maneuver takes their place. An open maneuver
  // without any is simply replaced, and OnEndManeuver is not called for it.
  if (HasPendingActions())
  {
    EndManeuver();
  }

  // Set after the EndManeuver call above, which resets it.
  mIsInManeuver = true;
  mContinuesLastManeuver = false;

  mpCurrentManeuver = new TManeuver();

  mPendingValueActions->mRecords.clear();
  mpPendingDocumentListAction = nullptr;

  OnBeginManeuver();
  mManeuverBeganBang.NotifyChanged();
}

void TDocumentRoot::EndManeuver()
{
  if (mStateCaptureDepth != 0)
  {
    return;
  }

  // The local pointer keeps the maneuver alive while the member is already empty, so the end hooks
  // find no current maneuver. Without an open maneuver this is null: waiting records are dropped
  // and nothing is stored, but the hook and the bang still run.
  const TPtr<TManeuver> pManeuver = mpCurrentManeuver;
  mpCurrentManeuver = nullptr;

  try
  {
    CommitValueActions(pManeuver);
    CommitPendingAction(kObservableListRecord, pManeuver);
    CommitPendingAction(kDocumentListRecord, pManeuver);
    CommitPendingAction(kByteBagRecord, pManeuver);
    ClearPendingActions();

    // An empty maneuver does not reach the chain and leaves mpLastManeuver as it was.
    if (pManeuver.Object() && !pManeuver->IsEmpty())
    {
      if (mContinuesLastManeuver && mpLastManeuver.Object())
      {
        if (mpUndoChain->FileBasedChain()->NumberOfManeuvers() == 0)
        {
          // The chain was emptied while the maneuver was open: there is no
          // stored maneuver left to continue, and its records belong to
          // the document that was replaced.
          if (TLog* pLog = TLog::SLog())
          {
            pLog->AddLine("Undo", "%s", "A continued maneuver was dropped: the undo chain "
              "was cleared meanwhile.");
          }
          mpLastManeuver = nullptr;
          mLastManeuverName.Empty();
        }
        else
        {
          // SetManeuverName made the last maneuver the current one, so it now holds its old and
          // its new records. With two stored records and one more added, the rewritten step has
          // three and is undone at once.
          mpUndoChain->ReplaceLastManeuver(pManeuver);
        }
      }
      else
      {
        const int IndexBefore = mpUndoChain->CurrentIndex();
        mpUndoChain->AddManeuver(pManeuver);

        // Only a stored maneuver may be continued: continuing one that the
        // chain failed to store would rewrite the one stored before it.
        if (mpUndoChain->CurrentIndex() != IndexBefore)
        {
          mpLastManeuver = pManeuver;
        }
        else
        {
          mpLastManeuver = nullptr;
          mLastManeuverName.Empty();
        }
      }
    }

    mIsInManeuver = false;
    mContinuesLastManeuver = false;
  }
  catch (const TOutOfMemoryException&)
  {
    // After a failed commit no maneuver counts as the last one, so the next one cannot be merged
    // into it.
    mIsInManeuver = false;
    mContinuesLastManeuver = false;
    mpCurrentManeuver = nullptr;
    mpLastManeuver = nullptr;
    ClearPendingActions();
    SShowOutOfMemoryMessage(true);
  }

  // Runs after the storing and also after running out of memory, with mIsInManeuver already false.
  OnEndManeuver();
  mManeuverEndedBang.NotifyChanged();
}

void TDocumentRoot::SetManeuverName(const TString& Name, bool Merge,
  float MaximumMergeIntervalMs)
{
  // The first name wins; outside a maneuver there is nothing to name.
  if (!mIsInManeuver || (mpCurrentManeuver.Object() && mpCurrentManeuver->HasName()))
  {
    return;
  }

  // Merging is possible only before the first change is recorded, because the current maneuver is
  // exchanged for another object below.
  if (Merge && !HasPendingActions())
  {
    // The interval runs from the previous call that restarted the time stamp, not from the first
    // one. With 2000 ms, calls at 0, 1500 and 3000 all merge, since each gap is 1500. A gap of
    // exactly 2000 does not merge.
    if (mpLastManeuver.Object() && mLastManeuverName == Name &&
        MaximumMergeIntervalMs > mManeuverTimeStamp.DiffInMs())
    {
      mContinuesLastManeuver = true;
      // Both pointers now share one object, so new records are appended to the ones stored before.
      // The empty maneuver opened for this event is dropped.
      mpCurrentManeuver = mpLastManeuver;
    }
    else
    {
      // Nothing is pending here, so this only replaces the empty maneuver, but the begin hook and
      // the bang run once more.
      BeginManeuver();
    }

    mLastManeuverName = Name;
    mManeuverTimeStamp.Start();
  }
  else if (mContinuesLastManeuver)
  {
    mContinuesLastManeuver = false;
    mpLastManeuver = nullptr;
    mLastManeuverName.Empty();
    mManeuverTimeStamp.Start();
    BeginManeuver();
  }
  else
  {
    // EndManeuver will set mpLastManeuver again, but the name stays empty, so a later merge under
    // a non-empty name does not match this maneuver.
    mpLastManeuver = nullptr;
    mLastManeuverName.Empty();
    mManeuverTimeStamp.Start();
  }

  if (mpCurrentManeuver.Object())
  {
    mpCurrentManeuver->SetName(Name);
  }
}

bool TDocumentRoot::HasPendingActions() const
{
  return (mpCurrentManeuver.Object() && !mpCurrentManeuver->IsEmpty()) ||
    !mPendingValueActions->mRecords.empty() ||
    mpPendingObservableListAction.Object() != nullptr ||
    mpPendingDocumentListAction.Object() != nullptr;
}

bool TDocumentRoot::CanUndo() const
{
  // An undo between recorded but unstored changes would restore states that those changes have
  // already moved away from.
  return mpUndoChain->CanUndo() && !HasPendingActions();
}

bool TDocumentRoot::CanRedo() const
{
  return mpUndoChain->CanRedo() && !HasPendingActions();
}

void TDocumentRoot::Undo()
{
  Replay(true);
}

void TDocumentRoot::Redo()
{
  Replay(false);
}

void TDocumentRoot::Replay(bool IsUndo)
{
  if (IsUndo ? !CanUndo() : !CanRedo())
  {
    return;
  }

  // Read before the replay, which moves the chain's position and with it the names it reports.
  const TString Name = IsUndo ?
    mpUndoChain->UndoManeuverName() : mpUndoChain->RedoManeuverName();

  if (Name.IsEmpty())
  {
    TSystem::ShowMessage(TStringTranslation::Translate(
      IsUndo ? "Undoing..." : "Redoing..."), TSystem::kInfo);
  }
  else
  {
    TSystem::ShowMessage(TStringTranslation::Translate(
      IsUndo ? "Undoing '%s'..." : "Redoing '%s'...", Name), TSystem::kInfo);
  }

  // What this thread sent to others is processed first, so that the replay
  // starts from the state the other threads have seen.
  if (TThreadCommunicator* pCommunicator = TThreadCommunicator::SThreadCommunicator())
  {
    if (TThreadManager* pManager = TThreadManager::SThreadManager())
    {
      pCommunicator->WaitTillNoMoreCommandsFrom(pManager->CurrentThreadId());
    }
  }

  {
    // What the replay posts to other threads arrives there as one step.
    const TObserver::TFreezeNotifications Freeze(this);

    try
    {
      BeginUndoRedo();
      if (IsUndo)
      {
        mpUndoChain->Undo();
      }
      else
      {
        mpUndoChain->Redo();
      }
      EndUndoRedo();
    }
    catch (const TReadableException&)
    {
      // A replayed step is never merged into.
      mpLastManeuver = nullptr;
      mLastManeuverName.Empty();
      throw;
    }

    mpLastManeuver = nullptr;
    mLastManeuverName.Empty();
  }

  // Unconditional: the document counts as modified even when the replay leads back to the content
  // last saved. A replay that threw does not get here.
  SetModified();

  if (Name.IsEmpty())
  {
    TSystem::ShowMessage(TStringTranslation::Translate(
      IsUndo ? "Undo finished." : "Redo finished."), TSystem::kInfo);
  }
  else
  {
    TSystem::ShowMessage(TStringTranslation::Translate(
      IsUndo ? "'%s' was undone." : "'%s' was redone.", Name), TSystem::kInfo);
  }
}

// Decides for both halves of a change. The cheap tests come first, as the walk below searches the
// children of every ancestor.
bool TDocumentRoot::ShouldRecordChangeOf(TDocumentNode* pOwner)
{
  if (!mIsInManeuver || mUndoRedoDepth != 0 || mIsLoading || !pOwner)
  {
    return false;
  }

  // Only user changes: those notified from the GUI thread.
  if (TObserver::SNotifyingThreadId() != TThreadManager::kGui)
  {
    return false;
  }

  // Climbs from the owner to the topmost node and checks the link at each level. For an owner two
  // levels below the root, two links are checked, and one without kUndo rejects the change. A node
  // that is not found among its parent's children passes that level, and an owner without a parent
  // has no link to check.
  for (TDocumentNode* pNode = pOwner; TDocumentNode* pParent = pNode->Parent(); pNode = pParent)
  {
    const TList<TProperty<TDocumentNode*> >& Children = pParent->Children();
    for (int i = 0; i < Children.Size(); ++i)
    {
      if (Children[i].mpObject == pNode)
      {
        if (!(Children[i].mFlags & kUndo))
        {
          return false;
        }
        break;
      }
    }
  }

  return true;
}

// ------------------------------------------------------------------------
// Records

TPtr<TActionRecord>& TDocumentRoot::PendingAction(TRecordKind Kind)
{
  // Returns the slot itself so that callers can fill and empty it. Value records have no slot:
  // kValueRecord would end up at the byte bag's, so callers must handle that kind before coming
  // here.
  switch (Kind)
  {
  case kDocumentListRecord:
    return mpPendingDocumentListAction;
  case kObservableListRecord:
    return mpPendingObservableListAction;
  case kByteBagRecord:
  default:
    return mpPendingByteBagAction;
  }
}

void TDocumentRoot::NameManeuverAfter(const char* pFormat, const TString& Argument)
{
  // A name given earlier, for example by the code handling the event, is kept. Otherwise "Insert
  // %s" with the argument "Item" becomes "Insert Item". The call passes Merge as false, so it
  // never continues the last maneuver.
  if (mpCurrentManeuver.Object() && !mpCurrentManeuver->HasName())
  {
    SetManeuverName(TStringTranslation::Translate(pFormat, Argument), false,
      kDefaultMergeIntervalMs);
  }
}

// Must run before the change takes place, as Build reads the present state. If building fails, a
// void state stands in for it, so the change itself is not held up and the after half still finds
// a record.
template <class TBuild>
void TDocumentRoot::RecordBefore(TRecordKind Kind, TObservable* pValue, TBuild Build)
{
  bool OutOfMemory = false;

  {
    const TStateCaptureScope CaptureScope(this);

    TPtr<TRestorableState> pState;
    try
    {
      pState = Build();
    }
    catch (const TOutOfMemoryException&)
    {
      OutOfMemory = true;
    }
    catch (const TReadableException&)
    {
      // Logged by the exception itself; the change goes on unrecorded.
    }

    try
    {
      if (!pState.Object())
      {
        pState = new TVoidRestorableState(mpUndoChain);
      }

      if (Kind == kValueRecord)
      {
        TPendingValueActions::TMap& Records = mPendingValueActions->mRecords;
        // The first before state of a value is kept. When it goes from 1 to 2 to 3 within one
        // maneuver, the record holds 1 and, in the end, 3, so one undo leads back to 1.
        if (Records.find(pValue) == Records.end())
        {
          const TPtr<TActionRecord> pRecord(new TActionRecord());
          pRecord->SetStateBefore(pState);
          Records.insert(std::make_pair(pValue, pRecord));
        }
      }
      else
      {
        // Value changes made so far go into the maneuver ahead of the list change, which keeps
        // their order for the replay. It also saves records of a node about to be removed: once it
        // has left the tree, RecordBelongsHere would reject them.
        if (Kind != kByteBagRecord)
        {
          CommitValueActions(mpCurrentManeuver);
        }
        // Frees the slot: a complete record still waiting there is added, an incomplete one is
        // dropped.
        CommitPendingAction(Kind, mpCurrentManeuver);

        const TPtr<TActionRecord> pRecord(new TActionRecord());
        pRecord->SetStateBefore(pState);
        PendingAction(Kind) = pRecord;
      }
    }
    catch (const TOutOfMemoryException&)
    {
      OutOfMemory = true;
      if (Kind != kValueRecord)
      {
        // With the slot empty, RecordAfter finds no record and files nothing for this change.
        PendingAction(Kind) = nullptr;
      }
    }
  }

  // Shown after the capture scope has closed, so maneuver calls made while the message is up are
  // not swallowed by that scope.
  if (OutOfMemory)
  {
    SShowOutOfMemoryMessage(true);
  }
}

// Must run once the change is done, as Build reads the new state. It completes a record made by
// RecordBefore and never creates one.
template <class TBuild>
void TDocumentRoot::RecordAfter(TRecordKind Kind, TObservable* pValue, TBuild Build)
{
  bool OutOfMemory = false;

  {
    const TStateCaptureScope CaptureScope(this);

    TPtr<TRestorableState> pState;
    bool Failed = false;
    try
    {
      pState = Build();
    }
    catch (const TOutOfMemoryException&)
    {
      OutOfMemory = true;
      Failed = true;
    }
    catch (const TReadableException&)
    {
      Failed = true;
    }

    try
    {
      if (!pState.Object())
      {
        pState = new TVoidRestorableState(mpUndoChain);
      }

      if (Kind == kValueRecord)
      {
        TPendingValueActions::TMap& Records = mPendingValueActions->mRecords;
        const TPendingValueActions::TMap::iterator Iter = Records.find(pValue);
        if (Iter != Records.end())
        {
          // Each further change overwrites the after state, so the last one counts. The record
          // stays in the map until the values are committed.
          Iter->second->SetStateAfter(pState);
        }
      }
      else if (TActionRecord* pRecord = PendingAction(Kind))
      {
        // Without a pending record the before half was not recorded (a
        // maneuver began in between): the after state has no use.
        pRecord->SetStateAfter(pState);
        // A record whose after state could not be built stays in its slot with a void one, until
        // the next change of its kind or EndManeuver commits it.
        if (!Failed)
        {
          CommitPendingAction(Kind, mpCurrentManeuver);
        }
      }
    }
    catch (const TOutOfMemoryException&)
    {
      OutOfMemory = true;
    }
  }

  if (OutOfMemory)
  {
    SShowOutOfMemoryMessage(false);
  }
}

void TDocumentRoot::CommitPendingAction(TRecordKind Kind, TManeuver* pManeuver)
{
  // The slot is emptied whether or not the record passes the tests below, so no record is added
  // twice.
  const TPtr<TActionRecord> pRecord = PendingAction(Kind);
  PendingAction(Kind) = nullptr;

  if (pManeuver && pRecord.Object() && pRecord->IsComplete() && RecordBelongsHere(pRecord))
  {
    pManeuver->AddActionRecord(pRecord);
  }
}

void TDocumentRoot::CommitValueActions(TManeuver* pManeuver)
{
  TPendingValueActions::TMap& Records = mPendingValueActions->mRecords;

  if (pManeuver)
  {
    for (TPendingValueActions::TMap::iterator Iter = Records.begin();
         Iter != Records.end(); ++Iter)
    {
      TActionRecord* pRecord = Iter->second;
      if (pRecord->IsComplete() && RecordBelongsHere(pRecord))
      {
        pManeuver->AddActionRecord(pRecord);
      }
    }
  }

  // A value that changes after this point gets a new record with its own before state, placed
  // behind the records committed so far.
  Records.clear();
}

bool TDocumentRoot::RecordBelongsHere(const TActionRecord* pRecord) const
{
  // The after state names the owner; a void after state (out of memory)
  // leaves the before state to tell.
  TDocumentNode* pOwner = SOwnerNodeOf(pRecord->StateAfter());
  if (!pOwner)
  {
    pOwner = SOwnerNodeOf(pRecord->StateBefore());
  }
  // Rejects owners that have died, left the tree or moved to another root, as well as records
  // whose two states both name no owner.
  return pOwner && pOwner->Root() == this;
}

void TDocumentRoot::ClearPendingActions()
{
  // Empties only what is still waiting; records already added to mpCurrentManeuver stay there.
  mpPendingDocumentListAction = nullptr;
  mpPendingObservableListAction = nullptr;
  mpPendingByteBagAction = nullptr;
  mPendingValueActions->mRecords.clear();
}

// ------------------------------------------------------------------------
// Recording entry points

void TDocumentRoot::OnValueWillChange(TDocumentNode* pOwner, TObservable* pValue)
{
  // Naming comes before filing in all the will-change methods: SetManeuverName may begin a new
  // maneuver, which would clear a value record filed earlier.
  NameManeuverAfter("Change %s", SMemberKey(pOwner, pValue));

  // A value that changes again (a control being dragged) keeps the state
  // it had before its first change: no need to build another one.
  if (mPendingValueActions->mRecords.find(pValue) != mPendingValueActions->mRecords.end())
  {
    return;
  }

  // Capturing by reference is fine, because RecordBefore calls the builder before it returns and
  // does not keep it.
  RecordBefore(kValueRecord, pValue, [&]() {
    return TPtr<TRestorableState>(new TObservableState(mpUndoChain, pOwner, pValue));
  });
}

// Runs for every change, even when OnValueWillChange kept the earlier before state, so that the
// record ends with the latest value.
void TDocumentRoot::OnValueChanged(TDocumentNode* pOwner, TObservable* pValue)
{
  RecordAfter(kValueRecord, pValue, [&]() {
    return TPtr<TRestorableState>(new TObservableState(mpUndoChain, pOwner, pValue));
  });
}

void TDocumentRoot::OnDocumentListWillInsert(TDocumentNode* pOwner, TDocumentListBase* pList,
  int Index, TDocumentNode* pNode)
{
  NameManeuverAfter("Insert %s", pList->ElementName(pNode));
  // Built while the node is not yet in the list; Index is the place it is about to take.
  RecordBefore(kDocumentListRecord, nullptr, [&]() {
    return TPtr<TRestorableState>(new TDocumentListState(mpUndoChain, pList, Index, pNode,
      TDocumentListState::kBeforeInsertion));
  });
}

void TDocumentRoot::OnDocumentListInserted(TDocumentNode* pOwner, TDocumentListBase* pList,
  int Index, TDocumentNode* pNode)
{
  // Completes the record and commits it at once, so changes made to the new node afterwards are
  // recorded behind its insertion.
  RecordAfter(kDocumentListRecord, nullptr, [&]() {
    return TPtr<TRestorableState>(new TDocumentListState(mpUndoChain, pList, Index, pNode,
      TDocumentListState::kAfterInsertion));
  });
}

void TDocumentRoot::OnDocumentListWillRemove(TDocumentNode* pOwner, TDocumentListBase* pList,
  int Index, TDocumentNode* pNode)
{
  // The name is asked for while the node is still an element of the list.
  NameManeuverAfter("Delete %s", pList->ElementName(pNode));
  RecordBefore(kDocumentListRecord, nullptr, [&]() {
    return TPtr<TRestorableState>(new TDocumentListState(mpUndoChain, pList, Index, pNode,
      TDocumentListState::kBeforeRemoval));
  });
}

void TDocumentRoot::OnDocumentListRemoved(TDocumentNode* pOwner, TDocumentListBase* pList,
  int Index, TDocumentNode* pNode)
{
  // The state's owner is found through the list, not through the removed node, so the record still
  // belongs to this document although the node has left it.
  RecordAfter(kDocumentListRecord, nullptr, [&]() {
    return TPtr<TRestorableState>(new TDocumentListState(mpUndoChain, pList, Index, pNode,
      TDocumentListState::kAfterRemoval));
  });
}

void TDocumentRoot::OnDocumentListWillSwap(TDocumentNode* pOwner, TDocumentListBase* pList,
  int Index, int OtherIndex)
{
  NameManeuverAfter("Swap in %s", pList->XmlDocument()->Name());
  // Both halves of a swap are built from the same two indices. Exchanging elements 2 and 5 a
  // second time restores the old order, so the pair of indices describes either direction.
  RecordBefore(kDocumentListRecord, nullptr, [&]() {
    return TPtr<TRestorableState>(
      new TDocumentListElementsSwappedState(mpUndoChain, pList, Index, OtherIndex));
  });
}

void TDocumentRoot::OnDocumentListSwapped(TDocumentNode* pOwner, TDocumentListBase* pList,
  int Index, int OtherIndex)
{
  RecordAfter(kDocumentListRecord, nullptr, [&]() {
    return TPtr<TRestorableState>(
      new TDocumentListElementsSwappedState(mpUndoChain, pList, Index, OtherIndex));
  });
}

void TDocumentRoot::OnObservableListWillInsert(TDocumentNode* pOwner,
  TObservableListBase* pList, int Index, TSerializable* pElement)
{
  // The name comes from the list's item name, so it is the same whichever element is inserted.
  NameManeuverAfter("Insert %s", pList->ItemName());
  RecordBefore(kObservableListRecord, nullptr, [&]() {
    return TPtr<TRestorableState>(new TObservableListState(mpUndoChain, pList, Index,
      pElement, TObservableListState::kBeforeInsertion));
  });
}

void TDocumentRoot::OnObservableListInserted(TDocumentNode* pOwner,
  TObservableListBase* pList, int Index, TSerializable* pElement)
{
  RecordAfter(kObservableListRecord, nullptr, [&]() {
    return TPtr<TRestorableState>(new TObservableListState(mpUndoChain, pList, Index,
      pElement, TObservableListState::kAfterInsertion));
  });
}

void TDocumentRoot::OnObservableListWillRemove(TDocumentNode* pOwner,
  TObservableListBase* pList, int Index, TSerializable* pElement)
{
  NameManeuverAfter("Delete %s", pList->ItemName());
  // Taken while the element is still at Index, before the removal shifts its successors.
  RecordBefore(kObservableListRecord, nullptr, [&]() {
    return TPtr<TRestorableState>(new TObservableListState(mpUndoChain, pList, Index,
      pElement, TObservableListState::kBeforeRemoval));
  });
}

void TDocumentRoot::OnObservableListRemoved(TDocumentNode* pOwner,
  TObservableListBase* pList, int Index, TSerializable* pElement)
{
  RecordAfter(kObservableListRecord, nullptr, [&]() {
    return TPtr<TRestorableState>(new TObservableListState(mpUndoChain, pList, Index,
      pElement, TObservableListState::kAfterRemoval));
  });
}

void TDocumentRoot::OnObservableListWillSwap(TDocumentNode* pOwner,
  TObservableListBase* pList, int Index, int OtherIndex)
{
  NameManeuverAfter("Swap %s", pList->ItemName());
  // Unlike the document-list variant, this state is also handed the owner node.
  RecordBefore(kObservableListRecord, nullptr, [&]() {
    return TPtr<TRestorableState>(new TObservableListElementsSwappedState(mpUndoChain,
      pOwner, pList, Index, OtherIndex));
  });
}

void TDocumentRoot::OnObservableListSwapped(TDocumentNode* pOwner,
  TObservableListBase* pList, int Index, int OtherIndex)
{
  RecordAfter(kObservableListRecord, nullptr, [&]() {
    return TPtr<TRestorableState>(new TObservableListElementsSwappedState(mpUndoChain,
      pOwner, pList, Index, OtherIndex));
  });
}

void TDocumentRoot::OnByteBagWillChange(TDocumentNode* pOwner, TDocumentByteBag* pBag)
{
  // OnByteBagChanged makes the same test, so a null bag leaves neither half of a record behind.
  if (!pBag)
  {
    return;
  }
  NameManeuverAfter("Change %s", pBag->XmlDocument()->Name());
  // Waiting value records are not committed first, as they are for lists. Those still in the map
  // at EndManeuver therefore follow the byte-bag record in the maneuver.
  RecordBefore(kByteBagRecord, nullptr, [&]() {
    return TPtr<TRestorableState>(new TDocumentByteBagState(mpUndoChain, pBag));
  });
}

void TDocumentRoot::OnByteBagChanged(TDocumentNode* pOwner, TDocumentByteBag* pBag)
{
  if (!pBag)
  {
    return;
  }
  RecordAfter(kByteBagRecord, nullptr, [&]() {
    return TPtr<TRestorableState>(new TDocumentByteBagState(mpUndoChain, pBag));
  });
}
