#pragma once

#include "Framework/CoreTypes/Source/Array.h"
#include "Framework/CoreTypes/Source/List.h"
#include "Framework/CoreTypes/Source/Pointer.h"
#include "Framework/CoreTypes/Source/ReferenceCountable.h"
#include "Framework/CoreTypes/Source/String.h"
#include "Framework/CoreTypes/Source/WeakPtr.h"

#include "Framework/Document/Source/Observable.h"

#include <cstddef>

class TDocumentListBase;
class TDocumentNode;
class TFile;
class TObservableListBase;
class TSerializable;

// libxml2's node type; the XML layer keeps libxml2 out of its headers.
struct _xmlNode;

// A plain couple of values.
template <class TFirst, class TSecond>
class TPair
{
public:
  TPair() : mFirst(), mSecond() { }
  TPair(const TFirst& First, const TSecond& Second) : mFirst(First), mSecond(Second) { }

  TFirst mFirst;
  TSecond mSecond;
};

// One node of the permanent XML mirror of a document node. The mirror is
// built once, when members and children register, and links every node to
// the value whose text it carries, so saving walks the mirror instead of
// rediscovering the document's structure. Texts exist only during one
// save or load (comments keep theirs).
//
// Used on the thread that owns the document only; no locks.
class TXmlNode : public TReferenceCountable
{
public:
  // Allocated under the tag "TXmlNode".
  static void* operator new(size_t Size);
  static void operator delete(void* pMemory);

  // The names that mark comment and byte-data nodes ("<Comment>" and
  // "<CData>" while the XML layer is initialised, empty otherwise).
  static TString SCommentNodeName();
  static TString SCDataNodeName();
  // Set by the XML layer's start-up, emptied by its exit.
  static void SSetSpecialNodeNames(const TString& CommentNodeName,
    const TString& CDataNodeName);

  // Every UTF-16 unit that XML 1.0 cannot carry becomes the text "&#N;".
  static TString SEscapeInvalidCharacters(const TString& Text);
  // The reverse for references of units that XML cannot carry; the
  // reference of 0 and references of ordinary characters stay text.
  static TString SUnescapeInvalidCharacters(const TString& Text);

  // -- file input and output for libxml2 (little-endian TFile) ----------------

  // "file://localhost/x", "file:///x" (percent-decoded) and "/x" give "/x";
  // backslashes become slashes.
  static TString SXmlUriToPath(const char* pName, TString::TCStringEncoding Encoding);
  // An open TFile, or null after telling the user that it cannot be opened.
  static TFile* SXmlInputOpen(const char* pName);
  static TFile* SXmlOutputOpen(const char* pName);
  // libxml2 read, write and close callbacks on a TFile from the open
  // functions; -1 for a null file or buffer.
  static int SXmlInputRead(void* pContext, char* pBuffer, int Length);
  static int SXmlOutputWrite(void* pContext, const char* pBuffer, int Length);
  static int SXmlIoClose(void* pContext);

  // -- construction and editing -----------------------------------------------

  explicit TXmlNode(const TString& Name);
  ~TXmlNode() override;

  TXmlNode(const TXmlNode&) = delete;
  TXmlNode& operator=(const TXmlNode&) = delete;

  // Null here; the XML document answers its owning document node.
  virtual TDocumentNode* DocumentNode() const;

  const TString& Name() const { return mName; }
  void SetName(const TString& Name);

  const TString& Text() const { return mText; }
  void SetText(const TString& Text);
  // Sets the text and hands it to the linked value.
  void SetTextAndValue(const TString& Text);

  // The bytes of a "<CData>" node; changes are announced by the bang.
  const TArray<char>& Data() const { return mData; }
  // A null pointer empties the data.
  void SetData(const char* pBytes, int Size);
  TObservableBang* DataChangedBang() { return &mDataChangedBang; }

  TSerializable* Value() const { return mpValue; }

  TDocumentListBase* DocumentList() const { return mpDocumentList; }
  void SetDocumentList(TDocumentListBase* pList);
  TObservableListBase* ObservableList() const { return mpObservableList; }
  void SetObservableList(TObservableListBase* pList);

  int Flags() const { return mFlags; }
  bool ChildrenHaveUniqueNames() const { return mChildrenHaveUniqueNames; }

  // Stores value and flags in the child and appends it (or inserts it at
  // Index).
  void AddChild(TXmlNode* pChild, TSerializable* pValue, int Flags);
  void AddChild(TXmlNode* pChild, TSerializable* pValue, int Flags, int Index);
  // Removes the last entry that holds the node; nothing when none does.
  void RemoveChild(TXmlNode* pChild);
  void RemoveChildAt(int Index);
  void SwapChildren(int Index1, int Index2);

  int NumberOfChildren() const { return mChildNodes.Size(); }
  TXmlNode* ChildAt(int Index) const { return mChildNodes[Index].mSecond; }
  // The name the child had when it was added.
  const TString& ChildNameAt(int Index) const { return mChildNodes[Index].mFirst; }

  // The attribute's text comes from the value, which is watched weakly.
  void AddAttribute(const TString& Name, TSerializable* pValue);
  bool HasAttribute(const TString& Name) const;
  int NumberOfAttributes() const { return mAttributes.Size(); }

  // The child named Name that belongs at Position; Occurrence counts
  // equally named elements of document lists with members (-1: the first).
  TXmlNode* FindChild(const TString& Name, int Position, int Occurrence) const;
  // The only child when there is exactly one and it is a "<CData>" node.
  TXmlNode* CDataChild() const;

  // -- saving and loading (called by the XML document) ------------------------

  // Fill the texts from the linked values before a save (of the part of the
  // subtree that is written); empty them after a save or load (the part
  // that either reached).
  void PrepareTexts();
  void ClearTexts();

  // Below a parent: not saved, or a document node that omits itself; Write
  // leaves such a node out with its subtree.
  bool IsLeftOutWhenWriting() const;
  // True when the subtree carries nothing worth writing.
  bool IsEmpty(const TXmlNode* pParent) const;
  bool IsContainer() const;

  // Writes the subtree into Element; the top node (no parent) writes its
  // attributes and children into the root element itself. Throws
  // TReadableException for a nested XML text that does not parse.
  void Write(TXmlNode* pParent, _xmlNode* pElement, bool IncludeEmptyElements);
  // Reads Node and its following siblings into the children of this node;
  // the top node (no parent) takes Node as the root element.
  void Read(TXmlNode* pParent, _xmlNode* pNode);

private:
  bool IsCommentNode() const;
  bool IsCDataNode() const;
  // Adds the attributes' texts to Element.
  void WriteAttributes(_xmlNode* pElement) const;
  // Hands the attribute texts found on Element to the values.
  void ReadAttributes(_xmlNode* pElement) const;
  void UpdateChildrenHaveUniqueNames(const TXmlNode* pAddedChild);

  // What the passes of a save ask of every node of a bank (its 2048 scenes
  // among them) comes first, next to the object's start.
  int mFlags;
  // IsLeftOutWhenWriting as PrepareTexts found it, for the rest of the save
  // (-1 outside of one): a bank asks it of every scene several times.
  mutable signed char mLeftOutWhenWriting;
  // A save or load since the last ClearTexts reached this node: ClearTexts
  // walks only there, since a chunk reaches a small part of a bank.
  bool mTextsTouched;
  bool mChildrenHaveUniqueNames;
  TList<TPair<TString, TPtr<TXmlNode> > > mChildNodes;
  TList<TPair<TString, TWeakPtr<TSerializable> > > mAttributes;
  TSerializable* mpValue;
  TDocumentListBase* mpDocumentList;
  TObservableListBase* mpObservableList;
  TString mName;
  TString mText;
  TObservableBang mDataChangedBang;
  TArray<char> mData;
};

// The text of an attribute of a libxml2 element, without expanding entity
// references; false when the element has no such attribute.
bool gXmlAttributeText(const _xmlNode* pElement, const char* pName, TString& Text);
