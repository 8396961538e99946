/*
 * Walks a node tree through loading and saving, and clones nodes by way of XML bytes held in
 * memory. A load runs BeginLoad over the tree, lets mpXmlDocument read, then runs EndLoad and, on
 * success only, NotifyLoaded. A save runs PrepareSave and BeginSave before mpXmlDocument writes,
 * and EndSave afterwards. When the XML document throws a TReadableException, the closing pass
 * still runs, with Success false, before the exception travels on. Clone joins both halves: this
 * node saves to a byte array and a fresh instance loads from it.
 */
#include "Framework/Document/Source/DocumentNode.h"

#include "Framework/CoreTypes/Source/Exception.h"
#include "Framework/CoreTypes/Source/StringTranslation.h"
#include "Framework/CoreTypes/Source/System.h"

#include "Framework/Document/Source/DocumentList.h"
#include "Framework/Document/Source/XmlDocument.h"
#include "Framework/Document/Source/XmlNode.h"

namespace
{
  const TString SAttributeNameType()
  {
    return TString("type");
  }

  // Either flag is enough: a child registered with kSave alone still takes part in the BeginLoad
  // and EndLoad passes.
  bool SIsPersistent(int Flags)
  {
    return (Flags & (TDocumentNode::kLoad | TDocumentNode::kSave)) != 0;
  }
}

// ------------------------------------------------------------------------
// Hooks

bool TDocumentNode::AcceptsVersionTranslation(_xmlDoc* pDocument, const TString& SourceName)
{
  return true;
}

void TDocumentNode::OnBeginLoad() { }
void TDocumentNode::OnEndLoad(bool Success) { }

bool TDocumentNode::OmitWhenSaving() const
{
  return false;
}

void TDocumentNode::OnBeginSave() { }
void TDocumentNode::OnEndSave(bool Success) { }

void TDocumentNode::OnPrepareSave() { }
void TDocumentNode::OnLoaded() { }

// ------------------------------------------------------------------------
// Tree passes. Hooks may change the child records, so the size is read on
// every step.

void TDocumentNode::BeginLoad()
{
  // The parent's hook comes before those of its children, so a state it sets here, such as
  // mIsLoading of TDocumentRoot, already holds while they begin.
  OnBeginLoad();

  for (int i = 0; i < mChildren.Size(); ++i)
  {
    if (SIsPersistent(mChildren[i].mFlags))
    {
      mChildren[i].mpObject->BeginLoad();
    }
  }
}

void TDocumentNode::EndLoad(bool Success)
{
  // Bottom-up, unlike BeginLoad: when a node's OnEndLoad runs, its persistent children have
  // finished theirs.
  for (int i = 0; i < mChildren.Size(); ++i)
  {
    if (SIsPersistent(mChildren[i].mFlags))
    {
      mChildren[i].mpObject->EndLoad(Success);
    }
  }

  // Cleared ahead of the hook, so flags that OnEndLoad sets again survive the load.
  mModified = false;
  mChanged = false;
  OnEndLoad(Success);
}

void TDocumentNode::NotifyLoaded()
{
  OnLoaded();

  for (int i = 0; i < mChildren.Size(); ++i)
  {
    mChildren[i].mpObject->NotifyLoaded();
  }
}

void TDocumentNode::PrepareSave()
{
  OnPrepareSave();

  for (int i = 0; i < mChildren.Size(); ++i)
  {
    // Children that are not saved are prepared too; the kSave filter starts with BeginSave.
    mChildren[i].mpObject->PrepareSave();
  }
}

void TDocumentNode::BeginSave()
{
  OnBeginSave();

  for (int i = 0; i < mChildren.Size(); ++i)
  {
    if (mChildren[i].mFlags & kSave)
    {
      mChildren[i].mpObject->BeginSave();
    }
  }

  // Refreshes an attribute that is there already and adds none. UpdateTypeAttribute registers it
  // with the address of mType, so setting mType is enough.
  if (HasTypeAttribute())
  {
    mType.SetValue(TypeName());
  }
}

void TDocumentNode::EndSave(bool Success)
{
  OnEndSave(Success);

  for (int i = 0; i < mChildren.Size(); ++i)
  {
    if (mChildren[i].mFlags & kSave)
    {
      mChildren[i].mpObject->EndSave(Success);
    }
  }
}

// ------------------------------------------------------------------------
// Loading and saving

void TDocumentNode::LoadFromFile(const TString& Path)
{
  BeginLoad();

  try
  {
    mpXmlDocument->LoadFromFile(Path);
  }
  catch (const TReadableException&)
  {
    // Takes back what BeginLoad set up. Without it a TDocumentRoot would keep mIsLoading set after
    // a failed load and record no further change.
    EndLoad(false);
    throw;
  }

  EndLoad(true);
  // Comes after the whole EndLoad pass, so an OnLoaded hook finds the entire tree loaded and its
  // flags already cleared.
  NotifyLoaded();
}

void TDocumentNode::LoadFromMemory(const TArray<char>& Bytes)
{
  BeginLoad();

  try
  {
    mpXmlDocument->LoadFromMemory(Bytes);
  }
  catch (const TReadableException&)
  {
    EndLoad(false);
    throw;
  }

  EndLoad(true);
  NotifyLoaded();
}

void TDocumentNode::SaveToFile(const TString& Path, bool IncludeEmptyElements)
{
  PrepareSave();
  BeginSave();

  try
  {
    mpXmlDocument->SaveToFile(Path, IncludeEmptyElements);
  }
  catch (const TReadableException&)
  {
    EndSave(false);
    throw;
  }

  EndSave(true);
}

void TDocumentNode::SaveToMemory(TArray<char>& Bytes, bool IncludeEmptyElements)
{
  PrepareSave();
  BeginSave();

  try
  {
    mpXmlDocument->SaveToMemory(Bytes, IncludeEmptyElements);
  }
  catch (const TReadableException&)
  {
    EndSave(false);
    throw;
  }

  EndSave(true);
}

bool TDocumentNode::SReadRootNameAndVersion(const TArray<char>& Bytes,
  TString& RootElementName, int& Version, TString& ErrorText)
{
  return TXmlDocument::SReadRootNameAndVersion(Bytes, RootElementName, Version, ErrorText);
}

// ------------------------------------------------------------------------
// The node's XML mirror

void TDocumentNode::AddXmlComment(const TString& Text)
{
  const TPtr<TXmlNode> pComment(new TXmlNode(TXmlNode::SCommentNodeName()));
  pComment->SetText(Text);
  // Registered with kSave but without kLoad.
  mpXmlDocument->AddChild(pComment, nullptr, kSave);
}

void TDocumentNode::SetXmlStyleSheet(const TString& Href)
{
  mpXmlDocument->SetStyleSheet(Href);
}

bool TDocumentNode::HasTypeAttribute() const
{
  // Most nodes have no attribute at all: a save asks every node of a bank.
  return mpXmlDocument->NumberOfAttributes() > 0 &&
    mpXmlDocument->HasAttribute(SAttributeNameType());
}

void TDocumentNode::UpdateTypeAttribute()
{
  mType.SetValue(TypeName());

  // The attribute is added once; later calls only refresh mType.
  if (!HasTypeAttribute())
  {
    mpXmlDocument->AddAttribute(SAttributeNameType(), &mType);
  }
}

// ------------------------------------------------------------------------
// Creating and cloning

TDocumentNode* TDocumentNode::CreateInstance() const
{
  return SCreateInstanceByName(TypeName());
}

// Returns an object without references that the caller must take over, or null after showing an
// error. The content travels through the XML, so both nodes run their regular save and load hooks.
TDocumentNode* TDocumentNode::Clone()
{
  TDocumentNode* pCopy = nullptr;

  try
  {
    pCopy = CreateInstance();
    if (!pCopy)
    {
      throw TReadableException(TStringTranslation::Translate(
        "No class is registered under the name '%s'.", TypeName()));
    }

    // Must happen before the load, which needs these names to read the elements. The copy was
    // created under this node's type name, so asking the copy also justifies casting this node to
    // a list.
    if (pCopy->IsDocumentList())
    {
      const TDocumentListBase* pList = static_cast<const TDocumentListBase*>(this);
      TDocumentListBase* pListCopy = static_cast<TDocumentListBase*>(pCopy);
      if (pList->HasVariousElementClasses())
      {
        pListCopy->SetElementClassNames(pList->ElementClassNames());
      }
      // The copy has no owner that would name its elements: without the
      // item name the elements read from the XML would find no mirror to
      // read into and keep their defaults.
      if (!pListCopy->HasItemName())
      {
        pListCopy->SetItemName(pList->ItemName());
      }
    }

    TArray<char> Bytes;
    SaveToMemory(Bytes, false);
    pCopy->LoadFromMemory(Bytes);

    // Called last, so that what the hook changes in the copy is not overwritten by the load.
    pCopy->OnCloned(this);
    return pCopy;
  }
  catch (const TReadableException& Exception)
  {
    if (pCopy)
    {
      // The copy was never referenced: one reference and its release run
      // the regular deletion.
      const TPtr<TDocumentNode> pDoomed(pCopy);
    }

    TSystem::ShowMessage(TStringTranslation::Translate(
      "Fatal Error: Failed to create an object of type '%s' (%s).",
      gTypeName<TDocumentNode>(this), Exception.Message()), TSystem::kError);
    return nullptr;
  }
}
