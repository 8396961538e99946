#pragma once

#include "Framework/CoreTypes/Source/Array.h"
#include "Framework/CoreTypes/Source/List.h"
#include "Framework/CoreTypes/Source/Pointer.h"
#include "Framework/CoreTypes/Source/String.h"
#include "Framework/CoreTypes/Source/WeakPtr.h"

#include "Framework/Document/Source/Observable.h"
#include "Framework/Document/Source/Observer.h"
#include "Framework/Document/Source/Serializable.h"
#include "Framework/Document/Source/Value.h"

#include <typeinfo>

class TObservableListBase;
class TXmlDocument;
class TXmlNode;
class TDocumentRoot;
class TDocumentListBase;
class TDocumentByteBag;

// The parsed libxml2 document, as handed to AcceptsVersionTranslation.
struct _xmlDoc;

// Class name of the dynamic type of pObject ("TDocumentList<TKeyBinding>"),
// or of T itself for a null pointer.
template <class T>
TString gTypeName(const T* pObject)
{
  const char* pName = pObject ? typeid(*pObject).name() : typeid(T).name();
  if (*pName == '*')
  {
    ++pName;
  }
  return gClassNameFromTypeInfoName(pName);
}

// Base of every element of a document. A node registers its persistent
// values ("members") and its child nodes ("children") under text keys from
// its constructor; the keys name the node's XML mirror, which the node keeps
// for its whole life, and the registrations form the tree through which
// changes reach the document root for undo.
//
// Every derived constructor registers in declaration order:
//   PrepareMemberRegistration();
//   AddMember(&mValue, SMemberNameToKey("mValue"), kSave); ...
//   AddChild(mpChild, SMemberNameToKey("mpChild"), kSave, -1); ...
//   UpdateXmlElementName();
//
// Nodes are built, changed, loaded and saved on the GUI thread only.
class TDocumentNode : public TObserver, public TWeakReferenceable
{
public:
  // Property flags of a registration.
  enum
  {
    // Gets an XML node and is read when loading, but is not written.
    kLoad = 1,
    // Gets an XML node, is read and written.
    kSave = 2,
    // Changes are reported to the document root for undo.
    kUndo = 4
  };

  // One registration.
  template <class T>
  class TProperty
  {
  public:
    TProperty() : mpObject(nullptr), mFlags(0) { }
    TProperty(T pObject, const TString& Name, int Flags)
      : mpObject(pObject), mName(Name), mFlags(Flags) { }

    T mpObject;
    TString mName;
    int mFlags;
  };

  // Key and flags of a removed registration; empty and 0 when the object
  // was not registered.
  class TRemovedProperty
  {
  public:
    TRemovedProperty() : mFlags(0) { }
    TRemovedProperty(const TString& Name, int Flags) : mName(Name), mFlags(Flags) { }

    TString mName;
    int mFlags;
  };

  // Makes a new, default-constructed object of a registered class. The
  // object has no references yet: the caller takes ownership.
  typedef TDocumentNode* (*TCreateInstanceFunction)();

  // Name caches; called by the document library's start-up and shut-down.
  static void SInit();
  static void SExit();

  TDocumentNode();
  ~TDocumentNode() override;

  TDocumentNode(const TDocumentNode&) = delete;
  TDocumentNode& operator=(const TDocumentNode&) = delete;

  // --- Virtual operations

  // Type name of the node's class ("AudioPluginShell.Document"); what the
  // "type" attribute holds and what the class registry is keyed by.
  virtual TString TypeName() const;

  // A new object of the node's class, made by the class registry; null when
  // the class is not registered.
  virtual TDocumentNode* CreateInstance() const;
  // A new, unattached copy of everything the node saves; null on failure,
  // which was already reported to the user.
  virtual TDocumentNode* Clone();
  virtual void OnCloned(TDocumentNode* pOriginal);

  virtual void OnModified();
  virtual void OnModifiedFlagCleared();
  virtual void OnChangedFlagCleared();

  virtual void OnParentWillBeSet();
  virtual void OnParentSet();
  virtual void OnParentWillBeCleared();
  virtual void OnParentCleared();

  virtual void OnAddedToRoot(TDocumentNode* pRoot);
  virtual void OnRemovedFromRoot(TDocumentNode* pOldRoot);

  virtual void OnBeginUndoRedo();
  virtual void OnEndUndoRedo();

  // Asked before a load whether the version check and the upgrades of the
  // XML document apply.
  virtual bool AcceptsVersionTranslation(_xmlDoc* pDocument, const TString& SourceName);
  virtual void OnBeginLoad();
  virtual void OnEndLoad(bool Success);

  // True leaves the node out of its parent's written XML.
  virtual bool OmitWhenSaving() const;
  virtual void OnBeginSave();
  virtual void OnEndSave(bool Success);

  // Class name of the node's dynamic type ("TDocumentList<TKeyBinding>").
  virtual TString ClassName() const;

  virtual void OnPrepareSave();
  virtual void OnLoaded();

  virtual bool IsDocumentRoot() const;
  virtual bool IsDocumentList() const;
  virtual bool IsByteBag() const;

  // --- Registration

  void PrepareMemberRegistration();

  void AddMember(TObservable* pMember, const TString& Key, int Flags);
  void AddMember(TSerializable* pMember, const TString& Key, int Flags);
  void AddMember(TObservableListBase* pList, const TString& Key, int Flags);
  // Index -1 appends.
  void AddChild(TDocumentNode* pChild, const TString& Key, int Flags, int Index = -1);

  TRemovedProperty RemoveMember(TObservable* pMember);
  TRemovedProperty RemoveChild(TDocumentNode* pChild);

  // The root element name of the XML mirror becomes the element name of the
  // most derived class; the last step of every constructor.
  void UpdateXmlElementName();

  // Exchanges the child records and XML child nodes at Index1 and Index2.
  void SwapChildren(TDocumentNode* pChild1, TDocumentNode* pChild2, int Index1, int Index2);

  bool HasMembers() const;

  const TList<TProperty<TObservable*> >& Members() const { return mMembers; }
  const TList<TProperty<TDocumentNode*> >& Children() const { return mChildren; }

  // --- Tree and state

  void SetParent(TDocumentNode* pParent);
  TDocumentNode* Parent() const;
  // The topmost node above (or this one) when it is a document root, else null.
  TDocumentNode* Root() const;

  void SetModified();
  bool IsModified() const;
  bool IsChanged() const;
  void ClearModifiedFlags();
  void ClearChangedFlags();

  void BeginUndoRedo();
  void EndUndoRedo();

  void NotifyAddedToRoot(TDocumentNode* pRoot);
  void NotifyRemovedFromRoot(TDocumentNode* pOldRoot);

  void SetManeuverName(const TString& Name, bool Merge, float MergeIntervalMs);

  TXmlDocument* XmlDocument() const;

  // --- Loading, saving and cloning; XML failures throw TReadableException

  void LoadFromFile(const TString& Path);
  void LoadFromMemory(const TArray<char>& Bytes);
  void SaveToFile(const TString& Path, bool IncludeEmptyElements);
  void SaveToMemory(TArray<char>& Bytes, bool IncludeEmptyElements);

  // Recognises document data without loading it; false with an error text.
  static bool SReadRootNameAndVersion(const TArray<char>& Bytes,
    TString& RootElementName, int& Version, TString& ErrorText);

  void AddXmlComment(const TString& Text);
  void SetXmlStyleSheet(const TString& Href);

  bool HasTypeAttribute() const;
  void UpdateTypeAttribute();

  // Tree passes around a load or save.
  void BeginLoad();
  void EndLoad(bool Success);
  void NotifyLoaded();
  void PrepareSave();
  void BeginSave();
  void EndSave(bool Success);

  // --- Naming (cached)

  static TString SClassNameToTypeName(const TString& ClassName);
  static TString SClassNameToElementName(const TString& ClassName);
  static TString SListNameToItemName(const TString& ListName);
  static TString SMemberNameToKey(const TString& MemberName);

  // --- Addressing

  static TString SNodePath(TDocumentNode* pRoot, TDocumentNode* pNode);
  static TDocumentNode* SNodeAtPath(TDocumentNode* pRoot, const TString& Path);
  static TString SMemberPath(TDocumentNode* pNode, TObservable* pMember);
  static TObservable* SMemberAtPath(TDocumentNode* pNode, const TString& Path);
  static TString SMemberKey(TDocumentNode* pNode, TObservable* pMember);

  // --- Class registry

  static void SCreateClassRegistry();
  static void SDestroyClassRegistry();
  // A second registration under the same type name is ignored.
  static void SRegisterClass(const TString& ClassName, TCreateInstanceFunction pCreate);
  // Accepts a type, class or element name; null when none is registered.
  static TDocumentNode* SCreateInstanceByName(const TString& Name);

protected:
  // Change reporting to the root, registered on members, lists, document
  // lists and byte bags that were added with kUndo.
  void OnChildValueChanged(TObservable* pSender, int Message);
  void OnObservableListElementAdded(TObservable* pSender, int Message);
  void OnObservableListElementRemoved(TObservable* pSender, int Message);
  void OnObservableListElementsSwapped(TObservable* pSender, int Message);
  void OnDocumentListElementAdded(TObservable* pSender, int Message);
  void OnDocumentListElementRemoved(TObservable* pSender, int Message);
  void OnDocumentListElementsSwapped(TObservable* pSender, int Message);
  void OnByteBagDataChanged(TObservable* pSender, int Message);

private:
  // The document root, when it records changes of this node; else null.
  TDocumentRoot* RecordingRoot();

  void ObserveObservableList(TObservableListBase* pList);
  void UnobserveObservableList(TObservableListBase* pList);
  void ObserveListElement(TObservable* pElement);
  void UnobserveListElement(TObservable* pElement);

  TList<TProperty<TObservable*> > mMembers;
  TList<TProperty<TDocumentNode*> > mChildren;
  TWeakPtr<TDocumentNode> mpParent;
  bool mModified;
  bool mChanged;
  // Before the type value, with the fields every tree pass reads.
  TPtr<TXmlDocument> mpXmlDocument;
  TObservableBaseType<TString> mType;
};

// ------------------------------------------------------------------------
// Events of a document list: one-shot carriers that copy the registrations
// of the list's template observables.
class TDocumentWasAddedObservable : public TObservableOneShotBang
{
public:
  TDocumentWasAddedObservable(TDocumentNode* pElement, TDocumentListBase* pList, int Index);

  TPtr<TDocumentNode> mpElement;
  TWeakPtr<TDocumentListBase> mpList;
  int mIndex;
};

class TDocumentWasRemovedObservable : public TObservableOneShotBang
{
public:
  TDocumentWasRemovedObservable(TDocumentNode* pElement, TDocumentListBase* pList, int Index);

  TPtr<TDocumentNode> mpElement;
  TWeakPtr<TDocumentListBase> mpList;
  int mIndex;
};

class TDocumentListElementsSwappedObservable : public TObservableOneShotBang
{
public:
  TDocumentListElementsSwappedObservable(int Index1, int Index2, TDocumentListBase* pList,
    TDocumentNode* pElement1, TDocumentNode* pElement2);

  int mIndex1;
  int mIndex2;
  TWeakPtr<TDocumentListBase> mpList;
  TPtr<TDocumentNode> mpElement1;
  TPtr<TDocumentNode> mpElement2;
};
