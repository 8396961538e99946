#pragma once

#include "Framework/CoreTypes/Source/Pointer.h"
#include "Framework/CoreTypes/Source/String.h"
#include "Framework/CoreTypes/Source/WeakPtr.h"

#include "Framework/Document/Source/DocumentNode.h"
#include "Framework/Document/Source/Observable.h"
#include "Framework/Document/Source/UndoChain.h"
#include "Framework/Document/Source/Value.h"

class TDocumentByteBag;
class TDocumentRoot;
class TUndoChain;
class TXmlNode;

// One change of a byte bag's bytes. A fresh carrier is made per event; it
// borrows the registrations of the bag's template observable, so observers
// receive it as the sender and find the bag through it (null once the bag
// died, which matters for posted deliveries).
class TDocumentByteBagDataChangedObservable : public TObservableOneShotBang
{
public:
  explicit TDocumentByteBagDataChangedObservable(TDocumentByteBag* pByteBag = nullptr);

  TWeakPtr<TDocumentByteBag> mpByteBag;
};

// A block of raw bytes in a document. The bytes live in the bag's XML mirror
// (a "<CData>" node, written as Base64 inside a CDATA section), so there is
// no second copy. Every SetData is announced before and after through the
// template observable; a parent that registered the bag with kUndo records
// the change.
class TDocumentByteBag : public TDocumentNode
{
public:
  TDocumentByteBag();
  ~TDocumentByteBag() override;

  // Create function of the class registry ("TDocumentByteBag").
  static TDocumentNode* SCreate();

  bool IsByteBag() const override { return true; }

  // Null when the bag is empty.
  const char* Data() const;
  int Size() const;
  // Copies the bytes; a null pointer or a size of 0 empties the bag.
  void SetData(const char* pBytes, int Size);

  // The template: observers register here; it is never notified itself.
  TDocumentByteBagDataChangedObservable* DataChangedObservable() const;

private:
  void OnDataNodeChanged(TObservable* pSender, int Message);

  TPtr<TXmlNode> mpDataNode;
  TPtr<TDocumentByteBagDataChangedObservable> mpDataChangedObservable;
};

// The bytes of a byte bag at one moment, found again by the bag's path below
// its document root.
class TDocumentByteBagState : public TRestorableState
{
public:
  // Nothing captured; for the state registry.
  TDocumentByteBagState();
  TDocumentByteBagState(TUndoChain* pUndoChain, TDocumentByteBag* pByteBag);
  ~TDocumentByteBagState() override;

  // Sets the captured bytes back into the bag at the path. A path that
  // leads nowhere, or to something else than a byte bag, is skipped.
  void Restore(TDocumentRoot* pRoot) override;

  static TRestorableState* SCreate();

  // The bag's parent when the state was taken; null when it died or for a
  // state read back from the undo file.
  TDocumentNode* ByteBagParent() const;

  TString ByteBagPath() const { return mByteBagPath.Value(); }
  // The captured bytes.
  TDocumentByteBag* Data() const { return mpData.Object(); }

private:
  void RegisterMembers();

  TObservableBaseType<TString> mByteBagPath;
  TPtr<TDocumentByteBag> mpData;
  TWeakPtr<TDocumentNode> mpByteBagParent;
};
