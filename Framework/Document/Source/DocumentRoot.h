#pragma once

#include "Framework/CoreTypes/Source/Pointer.h"
#include "Framework/CoreTypes/Source/String.h"
#include "Framework/CoreTypes/Source/TimeStamp.h"
#include "Framework/CoreTypes/Source/WeakPtr.h"

#include "Framework/Document/Source/DocumentNode.h"
#include "Framework/Document/Source/Observable.h"

class TActionRecord;
class TDocumentByteBag;
class TDocumentListBase;
class TManeuver;
class TObservableListBase;
class TRestorableState;
class TSerializable;
class TUndoChain;

// The topmost node of a document tree. Beside being a node it records the
// changes that the user makes to the tree as undoable steps ("maneuvers"):
// a maneuver is opened by BeginManeuver (usually through a TManeuverScope
// around the handling of one input event), collects one action record (a
// restorable state before and one after the change) per change while it is
// open, and is handed to the undo chain by EndManeuver. Undo and Redo replay
// stored maneuvers backwards and forwards.
//
// Only changes notified on the GUI thread, while a maneuver is open, below
// child links registered with kUndo and outside of a replay are recorded.
// Everything here runs on the GUI thread; no lock is taken.
class TDocumentRoot : public TDocumentNode
{
public:
  // Opens a maneuver for its lifetime unless one is open already (or force
  // is given, which ends a maneuver with recorded changes and opens a new
  // one). Only the scope that began a maneuver ends it, and only when the
  // root still lives.
  class TManeuverScope
  {
  public:
    explicit TManeuverScope(TDocumentRoot* pRoot, bool Force = false);
    ~TManeuverScope();

    TManeuverScope(const TManeuverScope&) = delete;
    TManeuverScope& operator=(const TManeuverScope&) = delete;

  private:
    TWeakPtr<TDocumentRoot> mpDocumentRoot;
    bool mOwnsManeuver;
  };

  // Held by the undo chain while it replays a maneuver: nothing is recorded
  // meanwhile.
  class TUndoRedoScope
  {
  public:
    explicit TUndoRedoScope(TDocumentRoot* pRoot);
    ~TUndoRedoScope();

    TUndoRedoScope(const TUndoRedoScope&) = delete;
    TUndoRedoScope& operator=(const TUndoRedoScope&) = delete;

  private:
    TWeakPtr<TDocumentRoot> mpDocumentRoot;
  };

  TDocumentRoot();
  // An open maneuver is dropped without being stored and without hooks.
  ~TDocumentRoot() override;

  bool IsDocumentRoot() const override { return true; }

  // Nothing is recorded while the root loads: a load is no user change,
  // and afterwards the undo chain is empty.
  void OnBeginLoad() override;
  // A load empties the undo chain and clears the tree's flags.
  void OnEndLoad(bool Success) override;
  // Clears the tree's flags, also after a failed save.
  void OnEndSave(bool Success) override;

  // Hooks for derived roots, called at the end of every BeginManeuver and
  // of every EndManeuver that ran.
  virtual void OnBeginManeuver();
  virtual void OnEndManeuver();

  bool IsInManeuver() const { return mIsInManeuver; }
  void BeginManeuver();
  void EndManeuver();

  // Names the current maneuver; the first name given wins. With Merge, a
  // maneuver named like the last stored one within the interval continues
  // that one instead.
  virtual void SetManeuverName(const TString& Name, bool Merge, float MaximumMergeIntervalMs);

  // Records wait for the current maneuver or it holds records already (a
  // waiting byte-bag record does not count).
  bool HasPendingActions() const;
  bool CanUndo() const;
  bool CanRedo() const;
  void Undo();
  void Redo();

  // Whether a change that the owner node reports is recorded.
  virtual bool ShouldRecordChangeOf(TDocumentNode* pOwner);

  TUndoChain* UndoChain() const;
  // Notified (kChanged) at the end of every BeginManeuver and every
  // EndManeuver that ran.
  TObservableBang* ManeuverBeganBang() { return &mManeuverBeganBang; }
  TObservableBang* ManeuverEndedBang() { return &mManeuverEndedBang; }

  // --- Recording, called by the document-node observers after
  // ShouldRecordChangeOf said yes; the owner is the node that registered
  // the changed member, child or list.

  virtual void OnValueWillChange(TDocumentNode* pOwner, TObservable* pValue);
  virtual void OnValueChanged(TDocumentNode* pOwner, TObservable* pValue);

  virtual void OnDocumentListWillInsert(TDocumentNode* pOwner, TDocumentListBase* pList,
    int Index, TDocumentNode* pNode);
  virtual void OnDocumentListInserted(TDocumentNode* pOwner, TDocumentListBase* pList,
    int Index, TDocumentNode* pNode);
  virtual void OnDocumentListWillRemove(TDocumentNode* pOwner, TDocumentListBase* pList,
    int Index, TDocumentNode* pNode);
  virtual void OnDocumentListRemoved(TDocumentNode* pOwner, TDocumentListBase* pList,
    int Index, TDocumentNode* pNode);
  virtual void OnDocumentListWillSwap(TDocumentNode* pOwner, TDocumentListBase* pList,
    int Index, int OtherIndex);
  virtual void OnDocumentListSwapped(TDocumentNode* pOwner, TDocumentListBase* pList,
    int Index, int OtherIndex);

  virtual void OnObservableListWillInsert(TDocumentNode* pOwner, TObservableListBase* pList,
    int Index, TSerializable* pElement);
  virtual void OnObservableListInserted(TDocumentNode* pOwner, TObservableListBase* pList,
    int Index, TSerializable* pElement);
  virtual void OnObservableListWillRemove(TDocumentNode* pOwner, TObservableListBase* pList,
    int Index, TSerializable* pElement);
  virtual void OnObservableListRemoved(TDocumentNode* pOwner, TObservableListBase* pList,
    int Index, TSerializable* pElement);
  virtual void OnObservableListWillSwap(TDocumentNode* pOwner, TObservableListBase* pList,
    int Index, int OtherIndex);
  virtual void OnObservableListSwapped(TDocumentNode* pOwner, TObservableListBase* pList,
    int Index, int OtherIndex);

  virtual void OnByteBagWillChange(TDocumentNode* pOwner, TDocumentByteBag* pBag);
  virtual void OnByteBagChanged(TDocumentNode* pOwner, TDocumentByteBag* pBag);

private:
  class TPendingValueActions;
  class TStateCaptureScope;

  // The kinds of change; each kind but values waits in one pending record
  // for its after state.
  enum TRecordKind
  {
    kValueRecord,
    kDocumentListRecord,
    kObservableListRecord,
    kByteBagRecord
  };

  TPtr<TActionRecord>& PendingAction(TRecordKind Kind);

  // Names the current maneuver from the first recorded change.
  void NameManeuverAfter(const char* pFormat, const TString& Argument);

  // The before and the after half of a change: builds the state (a void one
  // when that fails) and files it. pValue is the key of a value record.
  template <class TBuild>
  void RecordBefore(TRecordKind Kind, TObservable* pValue, TBuild Build);
  template <class TBuild>
  void RecordAfter(TRecordKind Kind, TObservable* pValue, TBuild Build);

  // Commits into pManeuver; a null maneuver drops the records.
  void CommitPendingAction(TRecordKind Kind, TManeuver* pManeuver);
  void CommitValueActions(TManeuver* pManeuver);
  // Whether the node that owned the changed thing still lives in this
  // document.
  bool RecordBelongsHere(const TActionRecord* pRecord) const;

  void ClearPendingActions();

  void Replay(bool IsUndo);

  TPtr<TUndoChain> mpUndoChain;
  TPtr<TManeuver> mpCurrentManeuver;
  TPtr<TManeuver> mpLastManeuver;
  TString mLastManeuverName;
  TTimeStamp mManeuverTimeStamp;
  TPtr<TActionRecord> mpPendingDocumentListAction;
  TPtr<TActionRecord> mpPendingByteBagAction;
  TPtr<TActionRecord> mpPendingObservableListAction;
  TOwnerPtr<TPendingValueActions> mPendingValueActions;
  bool mIsInManeuver;
  bool mContinuesLastManeuver;
  TObservableBang mManeuverBeganBang;
  TObservableBang mManeuverEndedBang;
  int mUndoRedoDepth;
  int mStateCaptureDepth;
  bool mIsLoading;
};
