#include "Framework/Document/Source/XmlNode.h"

#include "Framework/CoreTypes/Source/Base64.h"
#include "Framework/CoreTypes/Source/Directory.h"
#include "Framework/CoreTypes/Source/Exception.h"
#include "Framework/CoreTypes/Source/File.h"
#include "Framework/CoreTypes/Source/Memory.h"
#include "Framework/CoreTypes/Source/StringTranslation.h"
#include "Framework/CoreTypes/Source/System.h"
#include "Framework/CoreTypes/Source/ValueToString.h"

#include "Framework/Document/Source/DocumentList.h"
#include "Framework/Document/Source/DocumentNode.h"
#include "Framework/Document/Source/ObservableList.h"
#include "Framework/Document/Source/Serializable.h"
#include "Framework/Document/Source/XmlDocument.h"

#include <libxml/tree.h>
#include <libxml/uri.h>
#include <libxml/xmlstring.h>

#include <cstring>
#include <string>

// -------------------------------------------------------------------------------------------------

namespace
{
  TString* spCommentNodeName = nullptr;
  TString* spCDataNodeName = nullptr;

  std::string SUtf8(const TString& String)
  {
    return String.StdCString(TString::kUtf8);
  }

  TString SFromUtf8(const xmlChar* pChars)
  {
    return pChars ? TString(reinterpret_cast<const char*>(pChars), TString::kUtf8) : TString();
  }

  bool SIsElement(const xmlNode* pNode)
  {
    return pNode != nullptr && pNode->type == XML_ELEMENT_NODE;
  }

  // The character data of a node and its descendants, as xmlNodeGetContent
  // collects it, except that entity references are never expanded: the
  // documents come from other people, and their entities (internal ones
  // included) must not inject text or blow up in size.
  void SAppendContent(const xmlNode* pNode, std::string& Content)
  {
    for (const xmlNode* pChild = pNode->children; pChild != nullptr; pChild = pChild->next)
    {
      switch (pChild->type)
      {
      case XML_TEXT_NODE:
      case XML_CDATA_SECTION_NODE:
        if (pChild->content)
        {
          Content += reinterpret_cast<const char*>(pChild->content);
        }
        break;

      case XML_ELEMENT_NODE:
        SAppendContent(pChild, Content);
        break;

      default:
        break;
      }
    }
  }

  TString SNodeContent(const xmlNode* pNode)
  {
    std::string Content;
    if (pNode->type == XML_TEXT_NODE || pNode->type == XML_CDATA_SECTION_NODE)
    {
      if (pNode->content)
      {
        Content = reinterpret_cast<const char*>(pNode->content);
      }
    }
    else
    {
      SAppendContent(pNode, Content);
    }
    return TString(Content.c_str(), TString::kUtf8);
  }

  int SNumberOfChildNodes(const xmlNode* pNode)
  {
    int Count = 0;
    for (const xmlNode* pChild = pNode->children; pChild != nullptr; pChild = pChild->next)
    {
      ++Count;
    }
    return Count;
  }

  int SNumberOfChildElements(const xmlNode* pNode)
  {
    int Count = 0;
    for (const xmlNode* pChild = pNode->children; pChild != nullptr; pChild = pChild->next)
    {
      if (SIsElement(pChild))
      {
        ++Count;
      }
    }
    return Count;
  }

  bool SIsXmlCharacter(TUnicodeChar Char)
  {
    return Char == 9 || Char == 10 || Char == 13 ||
      (Char >= 0x20 && Char <= 0xD7FF) ||
      (Char >= 0xE000 && Char <= 0xFFFD);
  }

  // Code points that a reference can stand for in a valid document.
  bool SIsXmlCodePoint(int CodePoint)
  {
    return CodePoint == 9 || CodePoint == 10 || CodePoint == 13 ||
      (CodePoint >= 0x20 && CodePoint <= 0xD7FF) ||
      (CodePoint >= 0xE000 && CodePoint <= 0xFFFD) ||
      (CodePoint >= 0x10000 && CodePoint <= 0x10FFFF);
  }
}

// =================================================================================================

bool gXmlAttributeText(const _xmlNode* pElement, const char* pName, TString& Text)
{
  const xmlAttr* pAttribute = ::xmlHasProp(pElement, BAD_CAST pName);
  if (pAttribute == nullptr || pAttribute->type != XML_ATTRIBUTE_NODE)
  {
    return false;
  }

  std::string Content;
  for (const xmlNode* pChild = pAttribute->children; pChild != nullptr; pChild = pChild->next)
  {
    if (pChild->type == XML_TEXT_NODE && pChild->content)
    {
      Content += reinterpret_cast<const char*>(pChild->content);
    }
  }
  Text = TString(Content.c_str(), TString::kUtf8);
  return true;
}

// -------------------------------------------------------------------------------------------------

void* TXmlNode::operator new(size_t Size)
{
  return TMemory::Alloc("TXmlNode", Size);
}

void TXmlNode::operator delete(void* pMemory)
{
  TMemory::Free(pMemory);
}

TString TXmlNode::SCommentNodeName()
{
  return spCommentNodeName ? *spCommentNodeName : TString();
}

TString TXmlNode::SCDataNodeName()
{
  return spCDataNodeName ? *spCDataNodeName : TString();
}

void TXmlNode::SSetSpecialNodeNames(const TString& CommentNodeName,
  const TString& CDataNodeName)
{
  delete spCommentNodeName;
  spCommentNodeName = nullptr;
  delete spCDataNodeName;
  spCDataNodeName = nullptr;

  if (CommentNodeName.IsNotEmpty())
  {
    spCommentNodeName = new TString(CommentNodeName);
  }
  if (CDataNodeName.IsNotEmpty())
  {
    spCDataNodeName = new TString(CDataNodeName);
  }
}

// -------------------------------------------------------------------------------------------------

TString TXmlNode::SEscapeInvalidCharacters(const TString& Text)
{
  const int Size = Text.Size();

  int i = 0;
  while (i < Size && SIsXmlCharacter(Text[i]))
  {
    ++i;
  }
  if (i == Size)
  {
    return Text;
  }

  TString Result = Text.SubString(0, i);
  for (; i < Size; ++i)
  {
    const TUnicodeChar Char = Text[i];
    if (SIsXmlCharacter(Char))
    {
      Result.AppendChar(Char);
    }
    else
    {
      Result.Append(SToStringFormat<int>(TString("&#%d;"), (int)Char));
    }
  }
  return Result;
}

TString TXmlNode::SUnescapeInvalidCharacters(const TString& Text)
{
  TString Result = Text;

  int Start = 0;
  for (;;)
  {
    const int Ampersand = Result.Find(TUnicodeChar('&'), Start);
    if (Ampersand < 0)
    {
      break;
    }
    const int Semicolon = Result.Find(TUnicodeChar(';'), Ampersand + 1);
    if (Semicolon < 0)
    {
      break;
    }

    int CodePoint = 0;
    if (Ampersand + 1 < Semicolon && Result[Ampersand + 1] == '#' &&
        StringToValue(CodePoint, Result.SubString(Ampersand + 2, Semicolon), TString("%d")) &&
        CodePoint != 0 && !SIsXmlCodePoint(CodePoint))
    {
      const TString Reference = Result.SubString(Ampersand, Semicolon + 1);
      const TUnicodeChar Unit = (TUnicodeChar)(CodePoint & 0xFFFF);
      Result.Replace(Reference, TString(&Unit, &Unit + 1));
      Start = Ampersand + 1;
    }
    else
    {
      Start = Semicolon;
    }
  }

  return Result;
}

// -------------------------------------------------------------------------------------------------

TString TXmlNode::SXmlUriToPath(const char* pName, TString::TCStringEncoding Encoding)
{
  TString Path;

  if (pName == nullptr)
  {
    return Path;
  }

  if (std::strlen(pName) > 6 && ::xmlStrncasecmp(BAD_CAST pName, BAD_CAST "file://", 7) == 0)
  {
    char* pUnescaped = ::xmlURIUnescapeString(pName, 0, nullptr);
    if (pUnescaped)
    {
      Path = TString(pUnescaped, Encoding);
      ::xmlFree(pUnescaped);
    }
  }
  else
  {
    Path = TString(pName, Encoding);
  }

  if (Path.StartsWithIgnoreCase(TString("file://localhost/")))
  {
    Path.RemoveFirst(TString("file://localhost"));
  }
  else if (Path.StartsWithIgnoreCase(TString("file:///")))
  {
    Path.RemoveFirst(TString("file://"));
  }

  Path.ReplaceChar('\\', '/');
  return Path;
}

TFile* TXmlNode::SXmlInputOpen(const char* pName)
{
  TString Path = SXmlUriToPath(pName, TString::kUtf8);
  if (!gFileExists(Path))
  {
    Path = SXmlUriToPath(pName, TString::kPlatformEncoding);
  }

  TFile* pFile = new TFile(Path, TByteOrder::kLittleEndian);
  if (!pFile->Open(TFile::kRead))
  {
    delete pFile;
    TSystem::ShowMessage(TStringTranslation::Translate(
      TString("Failed to open the file '%s' for reading!"), Path), TSystem::kError);
    return nullptr;
  }
  return pFile;
}

TFile* TXmlNode::SXmlOutputOpen(const char* pName)
{
  TString Path = SXmlUriToPath(pName, TString::kUtf8);

  TFile* pFile = new TFile(Path, TByteOrder::kLittleEndian);
  if (!pFile->Open(TFile::kWrite))
  {
    Path = SXmlUriToPath(pName, TString::kPlatformEncoding);
    pFile->SetFileName(Path);

    if (!pFile->Open(TFile::kWrite))
    {
      delete pFile;
      TSystem::ShowMessage(TStringTranslation::Translate(
        TString("Failed to open the file '%s' for writing!"), Path), TSystem::kError);
      return nullptr;
    }
  }
  return pFile;
}

int TXmlNode::SXmlInputRead(void* pContext, char* pBuffer, int Length)
{
  TFile* pFile = static_cast<TFile*>(pContext);
  if (pFile == nullptr || pBuffer == nullptr || Length < 0)
  {
    return -1;
  }

  size_t BytesToRead = (size_t)Length;
  pFile->ReadBytes(pBuffer, &BytesToRead);
  return (int)BytesToRead;
}

int TXmlNode::SXmlOutputWrite(void* pContext, const char* pBuffer, int Length)
{
  TFile* pFile = static_cast<TFile*>(pContext);
  if (pFile == nullptr || pBuffer == nullptr || Length < 0)
  {
    return -1;
  }

  size_t BytesToWrite = (size_t)Length;
  pFile->WriteBytes(pBuffer, &BytesToWrite);
  return (int)BytesToWrite;
}

int TXmlNode::SXmlIoClose(void* pContext)
{
  TFile* pFile = static_cast<TFile*>(pContext);
  if (pFile == nullptr)
  {
    return -1;
  }

  int Result = 0;
  if (pFile->IsOpenForWriting())
  {
    try
    {
      pFile->Flush();
    }
    catch (const TReadableException&)
    {
      Result = -1;
    }
  }
  pFile->Close();
  delete pFile;
  return Result;
}

// =================================================================================================

TXmlNode::TXmlNode(const TString& Name)
  : mFlags(TDocumentNode::kSave),
    mLeftOutWhenWriting(-1),
    mTextsTouched(false),
    mChildrenHaveUniqueNames(true),
    mpValue(nullptr),
    mpDocumentList(nullptr),
    mpObservableList(nullptr),
    mName(Name)
{
}

TXmlNode::~TXmlNode()
{
}

TDocumentNode* TXmlNode::DocumentNode() const
{
  return nullptr;
}

void TXmlNode::SetName(const TString& Name)
{
  mName = Name;
}

void TXmlNode::SetText(const TString& Text)
{
  mTextsTouched = true;
  mText = Text;
}

void TXmlNode::SetTextAndValue(const TString& Text)
{
  mTextsTouched = true;
  mText = Text;
  if (mpValue)
  {
    mpValue->FromString(Text);
  }
}

void TXmlNode::SetData(const char* pBytes, int Size)
{
  if (pBytes == nullptr)
  {
    if (mData.IsEmpty())
    {
      return;
    }
    mDataChangedBang.NotifyWillChange();
    mData.Empty();
    mDataChangedBang.NotifyChanged();
    return;
  }

  mDataChangedBang.NotifyWillChange();
  mData.SetSize(Size);
  if (Size > 0)
  {
    std::memcpy(mData.FirstWrite(), pBytes, (size_t)Size);
  }
  mDataChangedBang.NotifyChanged();
}

void TXmlNode::SetDocumentList(TDocumentListBase* pList)
{
  mpDocumentList = pList;
}

void TXmlNode::SetObservableList(TObservableListBase* pList)
{
  mpObservableList = pList;
}

// -------------------------------------------------------------------------------------------------

void TXmlNode::AddChild(TXmlNode* pChild, TSerializable* pValue, int Flags)
{
  AddChild(pChild, pValue, Flags, mChildNodes.Size());
}

void TXmlNode::AddChild(TXmlNode* pChild, TSerializable* pValue, int Flags, int Index)
{
  pChild->mpValue = pValue;
  pChild->mFlags = Flags;

  mChildNodes.Insert(TPair<TString, TPtr<TXmlNode> >(pChild->mName, TPtr<TXmlNode>(pChild)),
    Index);

  UpdateChildrenHaveUniqueNames(pChild);
}

void TXmlNode::UpdateChildrenHaveUniqueNames(const TXmlNode* pAddedChild)
{
  if (mpDocumentList &&
      (mpDocumentList->HasVariousElementClasses() || mpDocumentList->HasMembers()))
  {
    mChildrenHaveUniqueNames = false;
  }
  else if (!pAddedChild->IsCommentNode() && mChildNodes.Size() > 1)
  {
    mChildrenHaveUniqueNames = (mChildNodes[0].mFirst != mChildNodes[1].mFirst);
  }
}

void TXmlNode::RemoveChild(TXmlNode* pChild)
{
  for (int i = mChildNodes.Size() - 1; i >= 0; --i)
  {
    if (mChildNodes[i].mSecond.Object() == pChild)
    {
      mChildNodes.Delete(i);
      return;
    }
  }
}

void TXmlNode::RemoveChildAt(int Index)
{
  mChildNodes.Delete(Index);
}

void TXmlNode::SwapChildren(int Index1, int Index2)
{
  mChildNodes.Swap(Index1, Index2);
}

void TXmlNode::AddAttribute(const TString& Name, TSerializable* pValue)
{
  mAttributes.Append(TPair<TString, TWeakPtr<TSerializable> >(Name,
    TWeakPtr<TSerializable>(pValue)));
}

bool TXmlNode::HasAttribute(const TString& Name) const
{
  for (int i = 0; i < mAttributes.Size(); ++i)
  {
    if (mAttributes[i].mFirst == Name)
    {
      return true;
    }
  }
  return false;
}

TXmlNode* TXmlNode::FindChild(const TString& Name, int Position, int Occurrence) const
{
  const int NumberOfChildren = mChildNodes.Size();

  if (mChildrenHaveUniqueNames)
  {
    if (Position >= 0 && Position < NumberOfChildren && mChildNodes[Position].mFirst == Name)
    {
      return mChildNodes[Position].mSecond;
    }

    // Outward from the position, the later index first at each distance.
    for (int Distance = 1; ; ++Distance)
    {
      const int After = Position + Distance;
      const int Before = Position - Distance;

      const bool AfterInRange = (After >= 0 && After < NumberOfChildren);
      const bool BeforeInRange = (Before >= 0 && Before < NumberOfChildren);

      if (After >= NumberOfChildren && Before < 0)
      {
        return nullptr;
      }
      if (AfterInRange && mChildNodes[After].mFirst == Name)
      {
        return mChildNodes[After].mSecond;
      }
      if (BeforeInRange && mChildNodes[Before].mFirst == Name)
      {
        return mChildNodes[Before].mSecond;
      }
    }
  }

  if (mpDocumentList && mpDocumentList->HasMembers())
  {
    int Seen = 0;
    const int Wanted = (Occurrence < 0) ? 0 : Occurrence;
    for (int i = 0; i < NumberOfChildren; ++i)
    {
      if (mChildNodes[i].mFirst == Name)
      {
        if (Seen == Wanted)
        {
          return mChildNodes[i].mSecond;
        }
        ++Seen;
      }
    }
    return nullptr;
  }

  if (Position >= 0 && Position < NumberOfChildren && mChildNodes[Position].mFirst == Name)
  {
    return mChildNodes[Position].mSecond;
  }
  return nullptr;
}

TXmlNode* TXmlNode::CDataChild() const
{
  if (mChildNodes.Size() == 1 && mChildNodes[0].mSecond->IsCDataNode())
  {
    return mChildNodes[0].mSecond;
  }
  return nullptr;
}

bool TXmlNode::IsCommentNode() const
{
  return spCommentNodeName != nullptr && mName == *spCommentNodeName;
}

bool TXmlNode::IsCDataNode() const
{
  return spCDataNodeName != nullptr && mName == *spCDataNodeName;
}

// -------------------------------------------------------------------------------------------------

void TXmlNode::PrepareTexts()
{
  mTextsTouched = true;
  if (mpValue)
  {
    mText = mpValue->ToString();
  }
  else if (!IsCommentNode())
  {
    mText.Empty();
  }

  for (int i = 0; i < mChildNodes.Size(); ++i)
  {
    // Children that Write leaves out need no text: a bank's empty programs
    // and scenes are most of it, and turning all their values into text
    // made every save slow.
    TXmlNode* pChild = mChildNodes[i].mSecond;
    pChild->mLeftOutWhenWriting = -1;
    const bool LeftOut = pChild->IsLeftOutWhenWriting();
    pChild->mLeftOutWhenWriting = LeftOut ? 1 : 0;
    // ClearTexts comes here to forget the answer.
    pChild->mTextsTouched = true;
    if (!LeftOut)
    {
      pChild->PrepareTexts();
    }
  }
}

bool TXmlNode::IsLeftOutWhenWriting() const
{
  if (mLeftOutWhenWriting >= 0)
  {
    return mLeftOutWhenWriting != 0;
  }
  if ((mFlags & TDocumentNode::kSave) == 0)
  {
    return true;
  }
  const TDocumentNode* pDocumentNode = DocumentNode();
  return pDocumentNode && pDocumentNode->OmitWhenSaving();
}

void TXmlNode::ClearTexts()
{
  if (mText.IsNotEmpty() && !IsCommentNode())
  {
    mText.Empty();
  }

  mLeftOutWhenWriting = -1;
  mTextsTouched = false;

  for (int i = 0; i < mChildNodes.Size(); ++i)
  {
    TXmlNode* pChild = mChildNodes[i].mSecond;
    if (!pChild->mTextsTouched)
    {
      continue;
    }
    if (pChild->mLeftOutWhenWriting == 1)
    {
      // A save left it out: it kept only that answer, its subtree was not
      // reached.
      pChild->mLeftOutWhenWriting = -1;
      pChild->mTextsTouched = false;
      continue;
    }
    pChild->ClearTexts();
  }
}

bool TXmlNode::IsEmpty(const TXmlNode* pParent) const
{
  if (mName.IsEmpty())
  {
    return true;
  }

  const bool ParentMirrorsObservableList = pParent && pParent->mpObservableList;
  const bool ParentMirrorsDocumentList = pParent && pParent->mpDocumentList;

  if (mpObservableList)
  {
    return mpObservableList->Count() == 0 && !ParentMirrorsObservableList;
  }
  if (mpDocumentList)
  {
    return mpDocumentList->Count() == 0 && !ParentMirrorsDocumentList;
  }
  if (ParentMirrorsObservableList || ParentMirrorsDocumentList)
  {
    // list elements are always written
    return false;
  }
  if (IsCommentNode() || IsCDataNode())
  {
    return false;
  }

  // A nested document has no mirror children: its text is what it carries.
  if (mpValue && mpValue->HoldsNestedXml())
  {
    return mText.IsEmpty();
  }

  if (IsContainer())
  {
    // Empty when nothing of it is written.
    for (int i = 0; i < mChildNodes.Size(); ++i)
    {
      if (!mChildNodes[i].mSecond->IsLeftOutWhenWriting() &&
          !mChildNodes[i].mSecond->IsEmpty(this))
      {
        return false;
      }
    }
    return true;
  }

  return mpValue != nullptr && mText.IsEmpty();
}

bool TXmlNode::IsContainer() const
{
  if (IsCDataNode() || CDataChild() != nullptr)
  {
    return false;
  }
  if (mpObservableList || mpDocumentList)
  {
    return true;
  }
  if (mpValue == nullptr || !mAttributes.IsEmpty())
  {
    return true;
  }
  return mpValue->HoldsNestedXml();
}

// -------------------------------------------------------------------------------------------------

void TXmlNode::WriteAttributes(_xmlNode* pElement) const
{
  for (int i = 0; i < mAttributes.Size(); ++i)
  {
    // A value that is gone leaves its attribute out.
    TSerializable* pValue = mAttributes[i].mSecond;
    if (pValue == nullptr)
    {
      continue;
    }

    const std::string Name = SUtf8(mAttributes[i].mFirst);
    const std::string Value = SUtf8(pValue->ToString());
    ::xmlNewProp(pElement, BAD_CAST Name.c_str(), BAD_CAST Value.c_str());
  }
}

void TXmlNode::Write(TXmlNode* pParent, _xmlNode* pElement, bool IncludeEmptyElements)
{
  if (pParent == nullptr)
  {
    WriteAttributes(pElement);
    for (int i = 0; i < mChildNodes.Size(); ++i)
    {
      mChildNodes[i].mSecond->Write(this, pElement, IncludeEmptyElements);
    }
    return;
  }

  if (IsLeftOutWhenWriting())
  {
    return;
  }

  if (IsCommentNode())
  {
    const std::string Comment = SUtf8(mText);
    ::xmlAddChild(pElement, ::xmlNewComment(BAD_CAST Comment.c_str()));
    return;
  }

  if (IsCDataNode())
  {
    TArray<char> Base64;
    TStringConverter::ToBase64(mData, Base64);
    // without the terminating zero
    const int Length = Base64.Size() > 0 ? Base64.Size() - 1 : 0;
    ::xmlAddChild(pElement, ::xmlNewCDataBlock(pElement->doc,
      BAD_CAST (Length > 0 ? Base64.FirstRead() : ""), Length));
    return;
  }

  xmlNodePtr pTarget = pElement;

  if (IncludeEmptyElements || !IsEmpty(pParent))
  {
    const std::string Name = SUtf8(mName);
    xmlNodePtr pNewElement = ::xmlNewChild(pElement, nullptr, BAD_CAST Name.c_str(), nullptr);
    WriteAttributes(pNewElement);

    if (mpValue)
    {
      if (mpValue->HoldsNestedXml())
      {
        if (mText.IsNotEmpty())
        {
          const std::string NestedXml = SUtf8(mText);
          xmlDocPtr pNestedDocument = gParseXmlMemory(NestedXml.data(), (int)NestedXml.size());
          if (pNestedDocument == nullptr)
          {
            throw TReadableException(TStringTranslation::Translate(
              TString("Failed to parse a nested XML structure!")));
          }

          xmlNodePtr pNestedRoot = pNestedDocument->children;
          xmlNodePtr pCopy = pNestedRoot
            ? ::xmlDocCopyNode(pNestedRoot, pElement->doc, 1) : nullptr;
          ::xmlFreeDoc(pNestedDocument);

          if (pCopy)
          {
            ::xmlNodeSetName(pCopy, BAD_CAST Name.c_str());
            if (pCopy->type == XML_ELEMENT_NODE)
            {
              ::xmlUnsetProp(pCopy, BAD_CAST "doc_version");
            }
            ::xmlReplaceNode(pNewElement, pCopy);
            ::xmlFreeNode(pNewElement);
          }
        }
        // a nested document has no children of its own
        return;
      }

      if (mpValue->TextIsXmlSafe())
      {
        if (mText.IsNotEmpty())
        {
          // Only an ampersand makes the content more than one text node;
          // without one the text node is made directly, as a bank's numbers
          // need.
          const std::string Content = SUtf8(mText);
          if (Content.find('&') == std::string::npos)
          {
            ::xmlNodeAddContentLen(pNewElement, BAD_CAST Content.data(), (int)Content.size());
          }
          else
          {
            ::xmlNodeSetContent(pNewElement, BAD_CAST Content.c_str());
          }
        }
      }
      else
      {
        const TString Escaped = SEscapeInvalidCharacters(mText);
        if (Escaped.IsNotEmpty())
        {
          const std::string Content = SUtf8(Escaped);
          xmlChar* pEncoded = ::xmlEncodeSpecialChars(pElement->doc, BAD_CAST Content.c_str());
          if (pEncoded)
          {
            ::xmlNodeSetContent(pNewElement, pEncoded);
            ::xmlFree(pEncoded);
          }
        }
      }
    }

    pTarget = pNewElement;
  }

  for (int i = 0; i < mChildNodes.Size(); ++i)
  {
    mChildNodes[i].mSecond->Write(this, pTarget, IncludeEmptyElements);
  }
}

// -------------------------------------------------------------------------------------------------

void TXmlNode::ReadAttributes(_xmlNode* pElement) const
{
  for (int i = 0; i < mAttributes.Size(); ++i)
  {
    TSerializable* pValue = mAttributes[i].mSecond;
    if (pValue == nullptr)
    {
      continue;
    }

    TString Text;
    if (gXmlAttributeText(pElement, SUtf8(mAttributes[i].mFirst).c_str(), Text))
    {
      pValue->FromString(Text);
    }
  }
}

void TXmlNode::Read(TXmlNode* pParent, _xmlNode* pNode)
{
  mTextsTouched = true;
  if (pParent == nullptr)
  {
    if (pNode == nullptr)
    {
      return;
    }
    ReadAttributes(pNode);
    pNode = pNode->children;
  }

  int Position = 0;

  for (xmlNodePtr pElement = pNode; pElement != nullptr; pElement = pElement->next)
  {
    if (!SIsElement(pElement))
    {
      continue;
    }

    const TString ElementName = SFromUtf8(pElement->name);

    if (mpObservableList && mpDocumentList == nullptr)
    {
      mpObservableList->AppendNewElement();
    }

    if (mpDocumentList)
    {
      TString Type;
      if (gXmlAttributeText(pElement, "type", Type))
      {
        mpDocumentList->CreateAndAppendElement(Type, true);
      }
      else
      {
        mpDocumentList->CreateAndAppendElement(ElementName, false);
      }
    }

    int Occurrence = -1;
    if (mpDocumentList && mpDocumentList->HasMembers())
    {
      Occurrence = 0;
      for (xmlNodePtr pSibling = pElement->prev; pSibling != nullptr; pSibling = pSibling->prev)
      {
        if (SIsElement(pSibling) && ::xmlStrcmp(pSibling->name, pElement->name) == 0)
        {
          ++Occurrence;
        }
      }
    }

    TXmlNode* pTarget = FindChild(ElementName, Position, Occurrence);
    ++Position;

    if (pTarget == nullptr)
    {
      continue;
    }
    pTarget->mTextsTouched = true;

    const int NumberOfChildElements = SNumberOfChildElements(pElement);
    if (pTarget->mpDocumentList)
    {
      pTarget->mpDocumentList->DeleteAllElements(NumberOfChildElements);
      pTarget->mChildNodes.PreallocateSpace(NumberOfChildElements);
    }
    else if (pTarget->mpObservableList)
    {
      pTarget->mpObservableList->DeleteAllElements(NumberOfChildElements);
      pTarget->mChildNodes.PreallocateSpace(NumberOfChildElements);
    }

    pTarget->ReadAttributes(pElement);

    const bool TargetHoldsNestedXml = pTarget->mpValue && pTarget->mpValue->HoldsNestedXml();

    TString Text;
    if (TargetHoldsNestedXml)
    {
      if (pElement->children)
      {
        const xmlNode* pFirstChild = pElement->children;
        if (pFirstChild->children || pFirstChild->next)
        {
          xmlBufferPtr pBuffer = ::xmlBufferCreate();
          if (pBuffer)
          {
            if (::xmlNodeDump(pBuffer, pElement->doc, pElement, 0, 1) >= 0)
            {
              Text = TString("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n") +
                SFromUtf8(::xmlBufferContent(pBuffer));
            }
            ::xmlBufferFree(pBuffer);
          }
        }
        else
        {
          Text = SNodeContent(pElement);
        }
      }
    }
    else if (SNumberOfChildNodes(pElement) == 1)
    {
      Text = SNodeContent(pElement);
    }

    if (TXmlNode* pCDataChild = pTarget->CDataChild())
    {
      TArray<char> Base64;
      Text.CreateCStringArray(Base64, TString::kPlatformEncoding);

      pCDataChild->mDataChangedBang.NotifyWillChange();
      TStringConverter::FromBase64(Base64, pCDataChild->mData);
      pCDataChild->mDataChangedBang.NotifyChanged();
    }
    else if (pTarget->mpValue && !pTarget->mpObservableList && !pTarget->mpDocumentList)
    {
      if (pTarget->mpValue->TextIsXmlSafe())
      {
        pTarget->SetTextAndValue(Text);
      }
      else
      {
        pTarget->SetTextAndValue(SUnescapeInvalidCharacters(Text));
      }
    }

    if (!TargetHoldsNestedXml && pElement->children)
    {
      pTarget->Read(this, pElement->children);
    }
  }
}
