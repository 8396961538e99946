#include "Framework/Document/Source/DocumentNode.h"

#include "Framework/CoreTypes/Source/List.h"
#include "Framework/CoreTypes/Source/Memory.h"
#include "Framework/CoreTypes/Source/ThreadManager.h"
#include "Framework/CoreTypes/Source/ValueToString.h"

#include "Framework/Document/Source/DocumentByteBag.h"
#include "Framework/Document/Source/DocumentList.h"
#include "Framework/Document/Source/DocumentRoot.h"
#include "Framework/Document/Source/ObservableList.h"
#include "Framework/Document/Source/XmlDocument.h"
#include "Framework/Document/Source/XmlNode.h"

#include <map>
#include <new>

// ------------------------------------------------------------------------
// Name caches

namespace
{
  typedef std::map<TString, TString, std::less<TString>,
    TStlAllocator<std::pair<const TString, TString> > > TNameCache;

  TNameCache* spTypeNameCache = nullptr;
  TNameCache* spElementNameCache = nullptr;
  TNameCache* spItemNameCache = nullptr;
  TNameCache* spKeyCache = nullptr;

  TNameCache* SNewNameCache()
  {
    void* pMemory = TMemory::Alloc(
      TStlAllocator<std::pair<const TString, TString> >::SAllocatorName(), sizeof(TNameCache));
    return new (pMemory) TNameCache();
  }

  void SDeleteNameCache(TNameCache*& pCache)
  {
    if (pCache)
    {
      pCache->~TNameCache();
      TMemory::Free(pCache);
      pCache = nullptr;
    }
  }

  // Serves Name from the cache, computing and storing it on a miss. Without
  // a cache (before start-up) the text is computed every time.
  template <class TCompute>
  TString SCachedName(TNameCache* pCache, const TString& Name, TCompute Compute)
  {
    if (!pCache)
    {
      return Compute(Name);
    }

    const TNameCache::const_iterator Iter = pCache->find(Name);
    if (Iter != pCache->end())
    {
      return Iter->second;
    }

    const TString Result = Compute(Name);
    pCache->insert(std::make_pair(Name, Result));
    return Result;
  }

  // The leading "T" of a class name goes, nested and template names lose
  // the "T" of their inner class names.
  TString SStripClassPrefix(const TString& ClassName)
  {
    TString Result(ClassName);
    if (Result.StartsWithChar(u'T'))
    {
      Result.DeleteChar(0);
    }
    return Result;
  }

  bool SIsLowerCase(const TString& Text)
  {
    TString Lower(Text);
    Lower.ToLower();
    return Lower == Text;
  }

  // Key ends with Suffix (ignoring case) and is longer than it.
  bool SHasSuffix(const TString& Key, const TString& Suffix)
  {
    return Key.Size() > Suffix.Size() && Key.EndsWithIgnoreCase(Suffix);
  }

  TString SCutSuffix(const TString& Key, const TString& Suffix)
  {
    return Key.SubString(0, Key.Size() - Suffix.Size());
  }

  TString SIndexText(int Index)
  {
    return ToString(Index, TString("[%d]"));
  }

  // First segment of a path: the text after the leading "/" up to the next
  // "/" or the end.
  TString SFirstPathSegment(const TString& Path)
  {
    const int End = Path.Find(u'/', 1);
    return Path.SubString(1, End);
  }

  // The number in brackets of a segment such as "Category[2]"; -1 when it
  // does not parse.
  int SSegmentIndex(const TString& Segment)
  {
    const int Open = Segment.Find(u'[', 1);
    if (Open == -1)
    {
      return -1;
    }
    const int Close = Segment.Find(u']', Open + 1);

    int Index = -1;
    if (!StringToValue(Index, Segment.SubString(Open + 1, Close), TString("%d")))
    {
      return -1;
    }
    return Index;
  }

  typedef void (TDocumentNode::*TNodeCallback)(TObservable*, int);

  TObservable::TObserverCallback SCallback(TDocumentNode* pNode, TNodeCallback Function)
  {
    return TObservable::TObserverCallback(pNode, Function);
  }
}

void TDocumentNode::SInit()
{
  SExit();

  spTypeNameCache = SNewNameCache();
  spElementNameCache = SNewNameCache();
  spItemNameCache = SNewNameCache();
  spKeyCache = SNewNameCache();
}

void TDocumentNode::SExit()
{
  SDeleteNameCache(spTypeNameCache);
  SDeleteNameCache(spElementNameCache);
  SDeleteNameCache(spItemNameCache);
  SDeleteNameCache(spKeyCache);
}

// ------------------------------------------------------------------------
// Naming

TString TDocumentNode::SClassNameToTypeName(const TString& ClassName)
{
  return SCachedName(spTypeNameCache, ClassName, [](const TString& Name)
  {
    TString Result = SStripClassPrefix(Name);
    Result.Replace(TString("::T"), TString("."));
    Result.Replace(TString("<T"), TString("<"));
    return Result;
  });
}

TString TDocumentNode::SClassNameToElementName(const TString& ClassName)
{
  return SCachedName(spElementNameCache, ClassName, [](const TString& Name)
  {
    TString Result = SStripClassPrefix(Name);
    Result.Replace(TString("::T"), TString("."));
    Result.Replace(TString("<T"), TString("_of_"));
    Result.Replace(TString(">"), TString("_"));
    return Result;
  });
}

TString TDocumentNode::SListNameToItemName(const TString& ListName)
{
  return SCachedName(spItemNameCache, ListName, [](const TString& Key)
  {
    static const char* const sCutSuffixes[] = { "Sequence", "List", "Map", "Palette" };

    TString Result;
    if (SHasSuffix(Key, TString("Indices")))
    {
      Result = SCutSuffix(Key, TString("Indices"));
      Result.Append(TString(SIsLowerCase(Key) ? "index" : "Index"));
    }
    else
    {
      bool Cut = false;
      for (const char* pSuffix : sCutSuffixes)
      {
        if (SHasSuffix(Key, TString(pSuffix)))
        {
          Result = SCutSuffix(Key, TString(pSuffix));
          Cut = true;
          break;
        }
      }

      if (!Cut)
      {
        if (SHasSuffix(Key, TString("ies")))
        {
          Result = SCutSuffix(Key, TString("ies"));
          Result.Append(TString("y"));
        }
        else if (SHasSuffix(Key, TString("s")))
        {
          Result = SCutSuffix(Key, TString("s"));
        }
        else
        {
          Result = Key;
          Result.Append(TString(SIsLowerCase(Key) ? "_item" : "Item"));
        }
      }
    }

    if (Result.EndsWithChar(u'_'))
    {
      Result.DeleteChar(Result.Size() - 1);
    }
    return Result;
  });
}

TString TDocumentNode::SMemberNameToKey(const TString& MemberName)
{
  return SCachedName(spKeyCache, MemberName, [](const TString& Name)
  {
    TString Result(Name);

    const int Open = Result.Find(u'[');
    if (Open != -1)
    {
      const TString Before = Result.SubString(0, Open);
      const TString Inner = Result.SubString(Open + 1, Result.Find(u']', Open + 1));
      Result = SListNameToItemName(Before);
      Result.Append(Inner);
    }

    if (Result.StartsWith(TString("mp")))
    {
      Result.DeleteRange(0, 2);
    }
    else if (Result.StartsWithChar(u'm'))
    {
      Result.DeleteChar(0);
    }
    return Result;
  });
}

// ------------------------------------------------------------------------
// Construction

TDocumentNode::TDocumentNode()
  : TObserver(TThreadManager::kGui),
    TWeakReferenceable(),
    mModified(false),
    mChanged(false)
{
  mpXmlDocument = new TXmlDocument(this);
  UpdateXmlElementName();
}

TDocumentNode::~TDocumentNode()
{
}

// ------------------------------------------------------------------------
// Default virtual operations

TString TDocumentNode::TypeName() const
{
  return SClassNameToTypeName(ClassName());
}

void TDocumentNode::OnCloned(TDocumentNode* pOriginal) { }

void TDocumentNode::OnModified() { }
void TDocumentNode::OnModifiedFlagCleared() { }
void TDocumentNode::OnChangedFlagCleared() { }

void TDocumentNode::OnParentWillBeSet() { }
void TDocumentNode::OnParentSet() { }
void TDocumentNode::OnParentWillBeCleared() { }
void TDocumentNode::OnParentCleared() { }

void TDocumentNode::OnAddedToRoot(TDocumentNode* pRoot) { }
void TDocumentNode::OnRemovedFromRoot(TDocumentNode* pOldRoot) { }

void TDocumentNode::OnBeginUndoRedo() { }
void TDocumentNode::OnEndUndoRedo() { }

TString TDocumentNode::ClassName() const
{
  return gTypeName<TDocumentNode>(this);
}

bool TDocumentNode::IsDocumentRoot() const { return false; }
bool TDocumentNode::IsDocumentList() const { return false; }
bool TDocumentNode::IsByteBag() const { return false; }

// ------------------------------------------------------------------------
// Registration

void TDocumentNode::PrepareMemberRegistration()
{
}

void TDocumentNode::AddMember(TObservable* pMember, const TString& Key, int Flags)
{
  if (pMember->IsObservableList())
  {
    AddMember(static_cast<TObservableListBase*>(pMember), Key, Flags);
    return;
  }

  pMember->SetOwnerNode(this);

  if (Flags & kUndo)
  {
    pMember->AddObserver(SCallback(this, &TDocumentNode::OnChildValueChanged),
      TObservable::kDeliverInObserverThread);
  }

  mMembers.Append(TProperty<TObservable*>(pMember, Key, Flags));

  if (Flags & (kLoad | kSave))
  {
    // Only serializable members have a text; any other gets a plain node.
    const TPtr<TXmlNode> pXmlNode(new TXmlNode(Key));
    mpXmlDocument->AddChild(pXmlNode, dynamic_cast<TSerializable*>(pMember), Flags);
  }
}

void TDocumentNode::AddMember(TSerializable* pMember, const TString& Key, int Flags)
{
  AddMember(static_cast<TObservable*>(pMember), Key, Flags);
}

void TDocumentNode::AddMember(TObservableListBase* pList, const TString& Key, int Flags)
{
  pList->SetOwnerNode(this);

  if (!pList->HasItemName())
  {
    pList->SetItemName(SListNameToItemName(Key));
  }

  mMembers.Append(TProperty<TObservable*>(pList, Key, Flags));

  if (Flags & kUndo)
  {
    ObserveObservableList(pList);
  }

  if (Flags & (kLoad | kSave))
  {
    const TPtr<TXmlNode> pXmlNode(new TXmlNode(Key));
    pList->SetXmlNode(pXmlNode);
    mpXmlDocument->AddChild(pXmlNode, pList, Flags);
  }
}

void TDocumentNode::AddChild(TDocumentNode* pChild, const TString& Key, int Flags, int Index)
{
  pChild->SetParent(this);

  const TProperty<TDocumentNode*> Record(pChild, Key, Flags);
  if (Index == -1)
  {
    mChildren.Append(Record);
  }
  else
  {
    mChildren.Insert(Record, Index);
  }

  if (pChild->IsDocumentList())
  {
    TDocumentListBase* pList = static_cast<TDocumentListBase*>(pChild);
    if (!pList->HasItemName())
    {
      pList->SetItemName(SListNameToItemName(Key));
    }

    if (Flags & kUndo)
    {
      pList->WasAddedObservable()->AddObserver(
        SCallback(this, &TDocumentNode::OnDocumentListElementAdded),
        TObservable::kDeliverInObserverThread);
      pList->WasRemovedObservable()->AddObserver(
        SCallback(this, &TDocumentNode::OnDocumentListElementRemoved),
        TObservable::kDeliverInObserverThread);
      pList->ElementsSwappedObservable()->AddObserver(
        SCallback(this, &TDocumentNode::OnDocumentListElementsSwapped),
        TObservable::kDeliverInObserverThread);
    }
  }
  else if (pChild->IsByteBag() && (Flags & kUndo))
  {
    static_cast<TDocumentByteBag*>(pChild)->DataChangedObservable()->AddObserver(
      SCallback(this, &TDocumentNode::OnByteBagDataChanged),
      TObservable::kDeliverInObserverThread);
  }

  if (Flags & (kLoad | kSave))
  {
    if (Index == -1)
    {
      mpXmlDocument->AddChildDocument(pChild->XmlDocument(), Key, Flags);
    }
    else
    {
      mpXmlDocument->AddChildDocument(pChild->XmlDocument(), Key, Flags, Index);
    }
  }
}

TDocumentNode::TRemovedProperty TDocumentNode::RemoveMember(TObservable* pMember)
{
  pMember->SetOwnerNode(nullptr);

  int RecordIndex = -1;
  for (int i = mMembers.Size() - 1; i >= 0; --i)
  {
    if (mMembers[i].mpObject == pMember)
    {
      RecordIndex = i;
      break;
    }
  }

  if (RecordIndex == -1)
  {
    return TRemovedProperty();
  }

  const TRemovedProperty Removed(mMembers[RecordIndex].mName, mMembers[RecordIndex].mFlags);

  if (Removed.mFlags & kUndo)
  {
    if (pMember->IsObservableList())
    {
      UnobserveObservableList(static_cast<TObservableListBase*>(pMember));
    }
    else
    {
      pMember->RemoveObserver(SCallback(this, &TDocumentNode::OnChildValueChanged));
    }
  }

  if (Removed.mFlags & (kLoad | kSave))
  {
    // The mirror node is the one named by the key and linked to the member;
    // a search by name alone would stop at a fixed position when siblings
    // share names, and leave the node behind with a dangling link.
    for (int i = mpXmlDocument->NumberOfChildren() - 1; i >= 0; --i)
    {
      TXmlNode* pXmlNode = mpXmlDocument->ChildAt(i);
      if (pXmlNode->Name() == Removed.mName &&
          pXmlNode->Value() == dynamic_cast<TSerializable*>(pMember))
      {
        mpXmlDocument->RemoveChildAt(i);
        break;
      }
    }
  }

  mMembers.Delete(RecordIndex);
  return Removed;
}

TDocumentNode::TRemovedProperty TDocumentNode::RemoveChild(TDocumentNode* pChild)
{
  int RecordIndex = -1;
  for (int i = mChildren.Size() - 1; i >= 0; --i)
  {
    if (mChildren[i].mpObject == pChild)
    {
      RecordIndex = i;
      break;
    }
  }

  if (RecordIndex == -1)
  {
    return TRemovedProperty();
  }

  const TRemovedProperty Removed(mChildren[RecordIndex].mName, mChildren[RecordIndex].mFlags);

  pChild->SetParent(nullptr);

  if (Removed.mFlags & kUndo)
  {
    if (pChild->IsDocumentList())
    {
      TDocumentListBase* pList = static_cast<TDocumentListBase*>(pChild);
      pList->WasAddedObservable()->RemoveObserver(
        SCallback(this, &TDocumentNode::OnDocumentListElementAdded));
      pList->WasRemovedObservable()->RemoveObserver(
        SCallback(this, &TDocumentNode::OnDocumentListElementRemoved));
      pList->ElementsSwappedObservable()->RemoveObserver(
        SCallback(this, &TDocumentNode::OnDocumentListElementsSwapped));
    }
    else if (pChild->IsByteBag())
    {
      static_cast<TDocumentByteBag*>(pChild)->DataChangedObservable()->RemoveObserver(
        SCallback(this, &TDocumentNode::OnByteBagDataChanged));
    }
  }

  if (Removed.mFlags & (kLoad | kSave))
  {
    mpXmlDocument->RemoveChild(pChild->XmlDocument());
  }

  mChildren.Delete(RecordIndex);
  return Removed;
}

void TDocumentNode::UpdateXmlElementName()
{
  mpXmlDocument->SetRootElementName(SClassNameToElementName(gTypeName<TDocumentNode>(this)));
}

void TDocumentNode::SwapChildren(TDocumentNode* pChild1, TDocumentNode* pChild2,
  int Index1, int Index2)
{
  mChildren.Swap(Index1, Index2);
  mpXmlDocument->SwapChildren(Index1, Index2);
}

bool TDocumentNode::HasMembers() const
{
  return !mMembers.IsEmpty();
}

// ------------------------------------------------------------------------
// Tree and state

void TDocumentNode::SetParent(TDocumentNode* pParent)
{
  const TWeakPtr<TDocumentNode> pOldRoot(Root());

  if (pParent != Parent())
  {
    if (pParent)
    {
      OnParentWillBeSet();
      mpParent = pParent;
      OnParentSet();
    }
    else
    {
      OnParentWillBeCleared();
      mpParent = nullptr;
      OnParentCleared();
    }
  }

  TDocumentNode* pNewRoot = Root();
  if (pOldRoot.Object() && !pNewRoot)
  {
    NotifyRemovedFromRoot(pOldRoot.Object());
  }
  else if (!pOldRoot.Object() && pNewRoot)
  {
    NotifyAddedToRoot(pNewRoot);
  }
}

TDocumentNode* TDocumentNode::Parent() const
{
  return mpParent.Object();
}

TDocumentNode* TDocumentNode::Root() const
{
  const TDocumentNode* pTop = this;
  while (TDocumentNode* pParent = pTop->Parent())
  {
    pTop = pParent;
  }
  return pTop->IsDocumentRoot() ? const_cast<TDocumentNode*>(pTop) : nullptr;
}

void TDocumentNode::SetModified()
{
  for (TDocumentNode* pNode = this; pNode; pNode = pNode->Parent())
  {
    pNode->mModified = true;
    pNode->mChanged = true;
    pNode->OnModified();
  }
}

bool TDocumentNode::IsModified() const
{
  return mModified;
}

bool TDocumentNode::IsChanged() const
{
  return mChanged;
}

void TDocumentNode::ClearModifiedFlags()
{
  mModified = false;
  OnModifiedFlagCleared();

  for (int i = 0; i < mChildren.Size(); ++i)
  {
    mChildren[i].mpObject->ClearModifiedFlags();
  }
}

void TDocumentNode::ClearChangedFlags()
{
  mChanged = false;
  OnChangedFlagCleared();

  for (int i = 0; i < mChildren.Size(); ++i)
  {
    mChildren[i].mpObject->ClearChangedFlags();
  }
}

void TDocumentNode::BeginUndoRedo()
{
  OnBeginUndoRedo();

  for (int i = 0; i < mChildren.Size(); ++i)
  {
    if (mChildren[i].mFlags & kUndo)
    {
      mChildren[i].mpObject->BeginUndoRedo();
    }
  }
}

void TDocumentNode::EndUndoRedo()
{
  for (int i = 0; i < mChildren.Size(); ++i)
  {
    if (mChildren[i].mFlags & kUndo)
    {
      mChildren[i].mpObject->EndUndoRedo();
    }
  }

  OnEndUndoRedo();
}

void TDocumentNode::NotifyAddedToRoot(TDocumentNode* pRoot)
{
  OnAddedToRoot(pRoot);

  for (int i = 0; i < mChildren.Size(); ++i)
  {
    mChildren[i].mpObject->NotifyAddedToRoot(pRoot);
  }
}

void TDocumentNode::NotifyRemovedFromRoot(TDocumentNode* pOldRoot)
{
  OnRemovedFromRoot(pOldRoot);

  for (int i = 0; i < mChildren.Size(); ++i)
  {
    mChildren[i].mpObject->NotifyRemovedFromRoot(pOldRoot);
  }
}

void TDocumentNode::SetManeuverName(const TString& Name, bool Merge, float MergeIntervalMs)
{
  if (TDocumentNode* pRoot = Root())
  {
    static_cast<TDocumentRoot*>(pRoot)->SetManeuverName(Name, Merge, MergeIntervalMs);
  }
}

TXmlDocument* TDocumentNode::XmlDocument() const
{
  return mpXmlDocument.Object();
}

// ------------------------------------------------------------------------
// Addressing

TString TDocumentNode::SNodePath(TDocumentNode* pRoot, TDocumentNode* pNode)
{
  if (!pNode)
  {
    return TString();
  }

  if (pNode == pRoot || !pNode->Parent())
  {
    return TString("/");
  }

  TString Path;
  TDocumentNode* pCurrent = pNode;
  for (;;)
  {
    TDocumentNode* pParent = pCurrent->Parent();

    TString Key;
    for (int i = 0; i < pParent->mChildren.Size(); ++i)
    {
      if (pParent->mChildren[i].mpObject == pCurrent)
      {
        Key = pParent->mChildren[i].mName;
        if (pParent->IsDocumentList())
        {
          Key.Append(SIndexText(i));
        }
        break;
      }
    }

    Path.Prepend(Key);
    Path.Prepend(TString("/"));

    // Up to the top, also through document lists at the top of a tree
    // without root: leaving out their steps would give paths that lead to
    // other nodes.
    pCurrent = pParent;
    if (!pCurrent->Parent())
    {
      break;
    }
  }

  return Path;
}

TDocumentNode* TDocumentNode::SNodeAtPath(TDocumentNode* pRoot, const TString& Path)
{
  if (!pRoot)
  {
    return nullptr;
  }
  if (Path == TString("/"))
  {
    return pRoot;
  }
  if (!Path.StartsWithChar(u'/'))
  {
    return nullptr;
  }

  TDocumentNode* pCurrent = pRoot;
  TString Rest(Path);
  for (;;)
  {
    const TString Segment = SFirstPathSegment(Rest);

    TDocumentNode* pNext = nullptr;
    if (Segment.Find(u'[', 1) != -1)
    {
      const int Index = SSegmentIndex(Segment);
      if (Index >= 0 && Index < pCurrent->mChildren.Size())
      {
        pNext = pCurrent->mChildren[Index].mpObject;
      }
    }
    else
    {
      for (int i = 0; i < pCurrent->mChildren.Size(); ++i)
      {
        if (pCurrent->mChildren[i].mName == Segment)
        {
          pNext = pCurrent->mChildren[i].mpObject;
          break;
        }
      }
    }

    if (!pNext)
    {
      return nullptr;
    }

    if (Rest.Size() == Segment.Size() + 1)
    {
      return pNext;
    }

    // Every pass removes at least the leading "/", so the walk ends.
    Rest.DeleteRange(0, Segment.Size() + 1);
    pCurrent = pNext;
  }
}

TString TDocumentNode::SMemberPath(TDocumentNode* pNode, TObservable* pMember)
{
  for (int i = 0; i < pNode->mMembers.Size(); ++i)
  {
    const TProperty<TObservable*>& Record = pNode->mMembers[i];

    TString Candidate("/");
    Candidate.Append(Record.mName);

    if (Record.mpObject->IsObservableList())
    {
      if (Record.mpObject == pMember)
      {
        return Candidate;
      }
      if (static_cast<TObservableListBase*>(Record.mpObject)->FindElementPath(Candidate, pMember))
      {
        return Candidate;
      }
    }
    else if (Record.mpObject == pMember)
    {
      return Candidate;
    }
  }

  return TString();
}

TObservable* TDocumentNode::SMemberAtPath(TDocumentNode* pNode, const TString& Path)
{
  if (!Path.StartsWithChar(u'/'))
  {
    return nullptr;
  }

  const TString Segment = SFirstPathSegment(Path);
  const bool IsWholePath = (Path.Size() == Segment.Size() + 1);

  for (int i = 0; i < pNode->mMembers.Size(); ++i)
  {
    const TProperty<TObservable*>& Record = pNode->mMembers[i];
    if (Record.mName != Segment)
    {
      continue;
    }

    if (!Record.mpObject->IsObservableList() || IsWholePath)
    {
      return Record.mpObject;
    }

    TObservable* pElement = static_cast<TObservableListBase*>(Record.mpObject)->ElementAtPath(
      Path.SubString(Segment.Size() + 1));
    if (pElement)
    {
      return pElement;
    }
  }

  return nullptr;
}

TString TDocumentNode::SMemberKey(TDocumentNode* pNode, TObservable* pMember)
{
  for (int i = 0; i < pNode->mMembers.Size(); ++i)
  {
    const TProperty<TObservable*>& Record = pNode->mMembers[i];
    if (Record.mpObject == pMember)
    {
      return Record.mName;
    }

    if (Record.mpObject->IsObservableList())
    {
      TObservableListBase* pList = static_cast<TObservableListBase*>(Record.mpObject);
      TString Path;
      if (pList->FindElementPath(Path, pMember))
      {
        return pList->ItemName();
      }
    }
  }

  return TString();
}

// ------------------------------------------------------------------------
// Change reporting

TDocumentRoot* TDocumentNode::RecordingRoot()
{
  TDocumentNode* pRoot = Root();
  if (!pRoot)
  {
    return nullptr;
  }

  TDocumentRoot* pDocumentRoot = static_cast<TDocumentRoot*>(pRoot);
  return pDocumentRoot->ShouldRecordChangeOf(this) ? pDocumentRoot : nullptr;
}

void TDocumentNode::ObserveObservableList(TObservableListBase* pList)
{
  pList->ObservableWasAddedObservable()->AddObserver(
    SCallback(this, &TDocumentNode::OnObservableListElementAdded),
    TObservable::kDeliverInObserverThread);
  pList->ObservableWasRemovedObservable()->AddObserver(
    SCallback(this, &TDocumentNode::OnObservableListElementRemoved),
    TObservable::kDeliverInObserverThread);
  pList->ObservablesSwappedObservable()->AddObserver(
    SCallback(this, &TDocumentNode::OnObservableListElementsSwapped),
    TObservable::kDeliverInObserverThread);

  // Elements that are already in the list report their changes as well as
  // the ones that are added later.
  for (int i = 0; i < pList->Count(); ++i)
  {
    ObserveListElement(pList->ElementAt(i));
  }
}

void TDocumentNode::UnobserveObservableList(TObservableListBase* pList)
{
  pList->ObservableWasAddedObservable()->RemoveObserver(
    SCallback(this, &TDocumentNode::OnObservableListElementAdded));
  pList->ObservableWasRemovedObservable()->RemoveObserver(
    SCallback(this, &TDocumentNode::OnObservableListElementRemoved));
  pList->ObservablesSwappedObservable()->RemoveObserver(
    SCallback(this, &TDocumentNode::OnObservableListElementsSwapped));

  for (int i = 0; i < pList->Count(); ++i)
  {
    UnobserveListElement(pList->ElementAt(i));
  }
}

void TDocumentNode::ObserveListElement(TObservable* pElement)
{
  if (pElement->IsObservableList())
  {
    ObserveObservableList(static_cast<TObservableListBase*>(pElement));
  }
  else
  {
    pElement->AddObserver(SCallback(this, &TDocumentNode::OnChildValueChanged),
      TObservable::kDeliverInObserverThread);
  }
}

void TDocumentNode::UnobserveListElement(TObservable* pElement)
{
  if (pElement->IsObservableList())
  {
    UnobserveObservableList(static_cast<TObservableListBase*>(pElement));
  }
  else
  {
    pElement->RemoveObserver(SCallback(this, &TDocumentNode::OnChildValueChanged));
  }
}

void TDocumentNode::OnChildValueChanged(TObservable* pSender, int Message)
{
  if (Message == TObservable::kWillChange)
  {
    if (TDocumentRoot* pRoot = RecordingRoot())
    {
      pRoot->OnValueWillChange(this, pSender);
    }
  }
  else if (Message == TObservable::kChanged)
  {
    if (TDocumentRoot* pRoot = RecordingRoot())
    {
      SetModified();
      pRoot->OnValueChanged(this, pSender);
    }
  }
}

void TDocumentNode::OnObservableListElementAdded(TObservable* pSender, int Message)
{
  if (Message != TObservable::kWillChange && Message != TObservable::kChanged)
  {
    // Attach and detach messages; the sender may be a carrier that is
    // being destroyed.
    return;
  }

  TObservableWasAddedObservable* pEvent = static_cast<TObservableWasAddedObservable*>(pSender);

  if (Message == TObservable::kWillChange)
  {
    if (TDocumentRoot* pRoot = RecordingRoot())
    {
      pRoot->OnObservableListWillInsert(this, pEvent->mpList.Object(), pEvent->mIndex,
        pEvent->mpElement);
    }
  }
  else if (Message == TObservable::kChanged)
  {
    if (TDocumentRoot* pRoot = RecordingRoot())
    {
      SetModified();
      pRoot->OnObservableListInserted(this, pEvent->mpList.Object(), pEvent->mIndex,
        pEvent->mpElement);
    }

    ObserveListElement(pEvent->mpElement);
  }
}

void TDocumentNode::OnObservableListElementRemoved(TObservable* pSender, int Message)
{
  if (Message != TObservable::kWillChange && Message != TObservable::kChanged)
  {
    // Attach and detach messages; the sender may be a carrier that is
    // being destroyed.
    return;
  }

  TObservableWasRemovedObservable* pEvent =
    static_cast<TObservableWasRemovedObservable*>(pSender);

  if (Message == TObservable::kWillChange)
  {
    if (TDocumentRoot* pRoot = RecordingRoot())
    {
      pRoot->OnObservableListWillRemove(this, pEvent->mpList.Object(), pEvent->mIndex,
        pEvent->mpElement);
    }
  }
  else if (Message == TObservable::kChanged)
  {
    UnobserveListElement(pEvent->mpElement);

    if (TDocumentRoot* pRoot = RecordingRoot())
    {
      SetModified();
      pRoot->OnObservableListRemoved(this, pEvent->mpList.Object(), pEvent->mIndex,
        pEvent->mpElement);
    }
  }
}

void TDocumentNode::OnObservableListElementsSwapped(TObservable* pSender, int Message)
{
  if (Message != TObservable::kWillChange && Message != TObservable::kChanged)
  {
    // Attach and detach messages; the sender may be a carrier that is
    // being destroyed.
    return;
  }

  TObservablesSwappedObservable* pEvent = static_cast<TObservablesSwappedObservable*>(pSender);

  if (Message == TObservable::kWillChange)
  {
    if (TDocumentRoot* pRoot = RecordingRoot())
    {
      pRoot->OnObservableListWillSwap(this, pEvent->mpList.Object(), pEvent->mIndex1,
        pEvent->mIndex2);
    }
  }
  else if (Message == TObservable::kChanged)
  {
    if (TDocumentRoot* pRoot = RecordingRoot())
    {
      SetModified();
      pRoot->OnObservableListSwapped(this, pEvent->mpList.Object(), pEvent->mIndex1,
        pEvent->mIndex2);
    }
  }
}

void TDocumentNode::OnDocumentListElementAdded(TObservable* pSender, int Message)
{
  if (Message != TObservable::kWillChange && Message != TObservable::kChanged)
  {
    // Attach and detach messages; the sender may be a carrier that is
    // being destroyed.
    return;
  }

  TDocumentWasAddedObservable* pEvent = static_cast<TDocumentWasAddedObservable*>(pSender);

  if (Message == TObservable::kWillChange)
  {
    // The element belongs to the list from now on, recorded or not.
    pEvent->mpElement->SetParent(pEvent->mpList.Object());

    if (TDocumentRoot* pRoot = RecordingRoot())
    {
      pRoot->OnDocumentListWillInsert(this, pEvent->mpList.Object(), pEvent->mIndex,
        pEvent->mpElement);
    }
  }
  else if (Message == TObservable::kChanged)
  {
    if (TDocumentRoot* pRoot = RecordingRoot())
    {
      SetModified();
      pRoot->OnDocumentListInserted(this, pEvent->mpList.Object(), pEvent->mIndex,
        pEvent->mpElement);
    }
  }
}

void TDocumentNode::OnDocumentListElementRemoved(TObservable* pSender, int Message)
{
  if (Message != TObservable::kWillChange && Message != TObservable::kChanged)
  {
    // Attach and detach messages; the sender may be a carrier that is
    // being destroyed.
    return;
  }

  TDocumentWasRemovedObservable* pEvent = static_cast<TDocumentWasRemovedObservable*>(pSender);

  if (Message == TObservable::kWillChange)
  {
    if (TDocumentRoot* pRoot = RecordingRoot())
    {
      pRoot->OnDocumentListWillRemove(this, pEvent->mpList.Object(), pEvent->mIndex,
        pEvent->mpElement);
    }
  }
  else if (Message == TObservable::kChanged)
  {
    if (TDocumentRoot* pRoot = RecordingRoot())
    {
      SetModified();
      pRoot->OnDocumentListRemoved(this, pEvent->mpList.Object(), pEvent->mIndex,
        pEvent->mpElement);
    }

    pEvent->mpElement->SetParent(nullptr);
  }
}

void TDocumentNode::OnDocumentListElementsSwapped(TObservable* pSender, int Message)
{
  if (Message != TObservable::kWillChange && Message != TObservable::kChanged)
  {
    // Attach and detach messages; the sender may be a carrier that is
    // being destroyed.
    return;
  }

  TDocumentListElementsSwappedObservable* pEvent =
    static_cast<TDocumentListElementsSwappedObservable*>(pSender);

  if (Message == TObservable::kWillChange)
  {
    if (TDocumentRoot* pRoot = RecordingRoot())
    {
      pRoot->OnDocumentListWillSwap(this, pEvent->mpList.Object(), pEvent->mIndex1,
        pEvent->mIndex2);
    }
  }
  else if (Message == TObservable::kChanged)
  {
    if (TDocumentRoot* pRoot = RecordingRoot())
    {
      SetModified();
      pRoot->OnDocumentListSwapped(this, pEvent->mpList.Object(), pEvent->mIndex1,
        pEvent->mIndex2);
    }
  }
}

void TDocumentNode::OnByteBagDataChanged(TObservable* pSender, int Message)
{
  if (Message != TObservable::kWillChange && Message != TObservable::kChanged)
  {
    // Attach and detach messages; the sender may be a carrier that is
    // being destroyed.
    return;
  }

  TDocumentByteBagDataChangedObservable* pEvent =
    static_cast<TDocumentByteBagDataChangedObservable*>(pSender);

  if (Message == TObservable::kWillChange)
  {
    if (TDocumentRoot* pRoot = RecordingRoot())
    {
      pRoot->OnByteBagWillChange(this, pEvent->mpByteBag.Object());
    }
  }
  else if (Message == TObservable::kChanged)
  {
    if (TDocumentRoot* pRoot = RecordingRoot())
    {
      SetModified();
      pRoot->OnByteBagChanged(this, pEvent->mpByteBag.Object());
    }
  }
}

// ------------------------------------------------------------------------
// Events of document lists

TDocumentWasAddedObservable::TDocumentWasAddedObservable(TDocumentNode* pElement,
  TDocumentListBase* pList, int Index)
  : mpElement(pElement), mpList(pList), mIndex(Index)
{
}

TDocumentWasRemovedObservable::TDocumentWasRemovedObservable(TDocumentNode* pElement,
  TDocumentListBase* pList, int Index)
  : mpElement(pElement), mpList(pList), mIndex(Index)
{
}

TDocumentListElementsSwappedObservable::TDocumentListElementsSwappedObservable(int Index1,
  int Index2, TDocumentListBase* pList, TDocumentNode* pElement1, TDocumentNode* pElement2)
  : mIndex1(Index1), mIndex2(Index2), mpList(pList), mpElement1(pElement1),
    mpElement2(pElement2)
{
}
