#include "Framework/Document/Source/XmlDocument.h"

#include "Framework/CoreTypes/Source/Directory.h"
#include "Framework/CoreTypes/Source/Exception.h"
#include "Framework/CoreTypes/Source/File.h"
#include "Framework/CoreTypes/Source/StringTranslation.h"
#include "Framework/CoreTypes/Source/System.h"
#include "Framework/CoreTypes/Source/ValueToString.h"

#include "Framework/Document/Source/DocumentNode.h"
#include "Framework/Document/Source/DocumentTranslator.h"

#include <libxml/parser.h>
#include <libxml/parserInternals.h>
#include <libxml/tree.h>
#include <libxml/xmlerror.h>
#include <libxml/xmlsave.h>

#include <atomic>
#include <cctype>
#include <cerrno>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>


// -------------------------------------------------------------------------------------------------

namespace
{
  // Per thread, so that documents loaded on different threads do not mix
  // their messages. A plain buffer: a thread-local object with a destructor
  // makes the Windows runtime keep the plug-in's library loaded until the
  // thread ends, and a host's GUI thread never ends.
  const size_t kMaxLibXmlErrorSize = 4095;
  thread_local char sLastLibXmlError[kMaxLibXmlErrorSize + 1] = {};
  thread_local int sXmlOperationDepth = 0;

  // Untrusted input: no network, no DTD loading, no entity substitution.
  // Whitespace between elements is dropped, so indentation never reaches
  // the node tree.
  const int kParseOptions = XML_PARSE_NOBLANKS | XML_PARSE_NONET;

  std::string SUtf8(const TString& String)
  {
    return String.StdCString(TString::kUtf8);
  }

  TString SFromUtf8(const xmlChar* pChars)
  {
    return pChars ? TString(reinterpret_cast<const char*>(pChars), TString::kUtf8) : TString();
  }

  // The structured error handler of every parser context we make. Messages
  // stay with the XML layer instead of reaching the process-wide handler
  // that the host may have installed.
  void SLibXmlErrorHandler(void*, xmlErrorPtr pError)
  {
    if (pError == nullptr || pError->message == nullptr)
    {
      return;
    }

    std::string Message(pError->message);
    if (Message.size() > kMaxLibXmlErrorSize)
    {
      Message.resize(kMaxLibXmlErrorSize);
    }
    while (!Message.empty() && (Message.back() == '\n' || Message.back() == '\r'))
    {
      Message.pop_back();
    }
    std::memcpy(sLastLibXmlError, Message.c_str(), Message.size() + 1);
  }

  // Documents open no other resource: external entities and DTDs are
  // refused whatever the parser asks for.
  xmlParserInputPtr SRefuseExternalEntity(void*, const xmlChar*, const xmlChar*)
  {
    return nullptr;
  }

  // Runs a prepared parser context and hands out its document; null when
  // the input was not well-formed. Frees the context.
  xmlDocPtr SParse(xmlParserCtxtPtr pContext, const char* pUrl)
  {
    if (pContext == nullptr)
    {
      return nullptr;
    }

    ::xmlCtxtUseOptions(pContext, kParseOptions);

    // Whatever defaults the process set for new contexts (they end up in
    // the context's options too): never load or substitute anything, never
    // validate.
    pContext->options &= ~(XML_PARSE_NOENT | XML_PARSE_DTDLOAD | XML_PARSE_DTDATTR |
      XML_PARSE_DTDVALID | XML_PARSE_XINCLUDE | XML_PARSE_HUGE);
    pContext->replaceEntities = 0;
    pContext->loadsubset = 0;
    pContext->validate = 0;
    pContext->keepBlanks = 0;

    pContext->sax->serror = SLibXmlErrorHandler;
    pContext->sax->resolveEntity = SRefuseExternalEntity;
    pContext->sax->externalSubset = nullptr;

    if (pUrl && pContext->input && pContext->input->filename == nullptr)
    {
      pContext->input->filename = reinterpret_cast<char*>(::xmlStrdup(BAD_CAST pUrl));
    }

    ::xmlParseDocument(pContext);

    xmlDocPtr pDocument = pContext->myDoc;
    pContext->myDoc = nullptr;

    if (!pContext->wellFormed && pDocument)
    {
      ::xmlFreeDoc(pDocument);
      pDocument = nullptr;
    }

    ::xmlFreeParserCtxt(pContext);
    return pDocument;
  }

  // Leading line breaks and blanks are skipped before a buffer is parsed.
  int SLeadingBlanks(const TArray<char>& Bytes)
  {
    int Count = 0;
    while (Count < Bytes.Size())
    {
      const char Char = Bytes[Count];
      if (Char == '\n' || Char == '\r' || std::isspace((unsigned char)Char))
      {
        ++Count;
      }
      else
      {
        break;
      }
    }
    return Count;
  }

  int SDocVersion(const xmlNode* pRoot)
  {
    TString Text;
    if (gXmlAttributeText(pRoot, "doc_version", Text))
    {
      return StringToInt(Text, TString("%d"));
    }
    return 0;
  }

  TString SErrorText(int Error)
  {
    return TString(std::strerror(Error), TString::kPlatformEncoding);
  }

  // The bracket of every load, save and probe: operation depth, "C" number
  // and character formats, a fresh error record, and the libxml2 document
  // freed on every way out.
  class TXmlOperationDepth
  {
  public:
    TXmlOperationDepth() { gBeginXmlOperation(); }
    ~TXmlOperationDepth() { gEndXmlOperation(); }

    TXmlOperationDepth(const TXmlOperationDepth&) = delete;
    TXmlOperationDepth& operator=(const TXmlOperationDepth&) = delete;
  };

  class TXmlOperationFrame : private TXmlOperationDepth
  {
  public:
    TXmlOperationFrame()
      : mNumericLocale(LC_NUMERIC, "C"),
        mCTypeLocale(LC_CTYPE, "C"),
        mpDocument(nullptr)
    {
      TXmlDocument::SClearLastLibXmlError();
    }

    ~TXmlOperationFrame()
    {
      if (mpDocument)
      {
        ::xmlFreeDoc(mpDocument);
      }
    }

    TXmlOperationFrame(const TXmlOperationFrame&) = delete;
    TXmlOperationFrame& operator=(const TXmlOperationFrame&) = delete;

    xmlDocPtr Document() const { return mpDocument; }
    void SetDocument(xmlDocPtr pDocument) { mpDocument = pDocument; }

  private:
    TSystem::TSetAndRestoreLocale mNumericLocale;
    TSystem::TSetAndRestoreLocale mCTypeLocale;
    xmlDocPtr mpDocument;
  };

  // Keeps the transient texts of the mirror from outliving a save or load.
  class TClearTextsGuard
  {
  public:
    explicit TClearTextsGuard(TXmlNode* pNode) : mpNode(pNode) { }
    ~TClearTextsGuard() { mpNode->ClearTexts(); }

    TClearTextsGuard(const TClearTextsGuard&) = delete;
    TClearTextsGuard& operator=(const TClearTextsGuard&) = delete;

  private:
    TXmlNode* mpNode;
  };

  // -- writing ----------------------------------------------------------------

  // Collects what libxml2 writes into memory.
  class TMemoryWriter
  {
  public:
    TMemoryWriter() : mUsed(0) { }

    static int SWrite(void* pContext, const char* pBuffer, int Length)
    {
      TMemoryWriter* pWriter = static_cast<TMemoryWriter*>(pContext);
      if (Length <= 0)
      {
        return 0;
      }

      if (pWriter->mUsed + Length > pWriter->mBuffer.Size())
      {
        int NewSize = pWriter->mBuffer.Size() * 2;
        if (NewSize < pWriter->mUsed + Length)
        {
          NewSize = pWriter->mUsed + Length + 4096;
        }
        pWriter->mBuffer.Grow(NewSize);
      }

      std::memcpy(pWriter->mBuffer.FirstWrite() + pWriter->mUsed, pBuffer, (size_t)Length);
      pWriter->mUsed += Length;
      return Length;
    }

    TArray<char> mBuffer;
    int mUsed;
  };

  // Writes what libxml2 produces into a file. A failed transfer is recorded
  // here and answered as done, so that libxml2 does not report it to the
  // process-wide error handler; the save checks the record afterwards.
  class TFileWriter
  {
  public:
    explicit TFileWriter(TFile* pFile) : mpFile(pFile), mError(0) { }

    static int SWrite(void* pContext, const char* pBuffer, int Length)
    {
      TFileWriter* pWriter = static_cast<TFileWriter*>(pContext);
      if (Length <= 0 || pWriter->mError != 0)
      {
        return Length;
      }

      errno = 0;
      size_t BytesToWrite = (size_t)Length;
      pWriter->mpFile->WriteBytes(pBuffer, &BytesToWrite);
      if (BytesToWrite != (size_t)Length)
      {
        pWriter->mError = (errno != 0) ? errno : EIO;
      }
      return Length;
    }

    TFile* mpFile;
    int mError;
  };

  // Formatted output (two-space indentation, declaration with encoding) of
  // a document through a write callback; false when libxml2 failed.
  bool SSaveDocument(xmlDocPtr pDocument, xmlOutputWriteCallback pWrite, void* pContext)
  {
    xmlSaveCtxtPtr pSaveContext = ::xmlSaveToIO(pWrite, nullptr, pContext, "UTF-8",
      XML_SAVE_FORMAT);
    if (pSaveContext == nullptr)
    {
      return false;
    }

    const long Result = ::xmlSaveDoc(pSaveContext, pDocument);
    const int CloseResult = ::xmlSaveClose(pSaveContext);
    return Result >= 0 && CloseResult >= 0;
  }

  [[noreturn]] void SThrowWriteError(const TString& Path, const TString& Reason)
  {
    if (Reason.IsNotEmpty())
    {
      throw TReadableException(TStringTranslation::Translate(
        TString("Failed to write the XML file '%s' (%s)!"), Path, Reason));
    }
    throw TReadableException(TStringTranslation::Translate(
      TString("Failed to write the XML file '%s'!"), Path));
  }
}

// =================================================================================================

void gInitXmlLibrary()
{
  // Idempotent, and the host may have done it already. Nothing else is set
  // process-wide: libxml2 is shared with the host and other plug-ins.
  ::xmlInitParser();

  TXmlNode::SSetSpecialNodeNames(TString("<Comment>"), TString("<CData>"));
}

void gExitXmlLibrary()
{
  TXmlNode::SSetSpecialNodeNames(TString(), TString());
  gPlatformExitXmlLibrary();
}

void gBeginXmlOperation()
{
  ++sXmlOperationDepth;
}

void gEndXmlOperation()
{
  if (--sXmlOperationDepth == 0)
  {
    ::xmlResetLastError();
  }
}

xmlDocPtr gParseXmlMemory(const char* pBytes, int Size)
{
  if (pBytes == nullptr || Size <= 0)
  {
    return nullptr;
  }
  return SParse(::xmlCreateMemoryParserCtxt(pBytes, Size), nullptr);
}

// =================================================================================================

TXmlDocument::TXmlDocument(TDocumentNode* pDocumentNode)
  : TXmlNode(TString()),
    mpDocumentNode(pDocumentNode)
{
}

TXmlDocument::~TXmlDocument()
{
}

TDocumentNode* TXmlDocument::DocumentNode() const
{
  return mpDocumentNode;
}

void TXmlDocument::SetRootElementName(const TString& Name)
{
  mRootElementName = Name;
}

void TXmlDocument::SetStyleSheet(const TString& Href)
{
  mStyleSheet = Href;
}

int TXmlDocument::CurrentVersion() const
{
  const TDocumentTranslator* pTranslator = TDocumentTranslator::SFind(mRootElementName);
  return pTranslator ? pTranslator->NumberOfVersionSteps() : 0;
}

void TXmlDocument::AddChildDocument(TXmlDocument* pChild, const TString& Key, int Flags)
{
  pChild->SetName(Key);
  AddChild(pChild, nullptr, Flags);
}

void TXmlDocument::AddChildDocument(TXmlDocument* pChild, const TString& Key, int Flags,
  int Index)
{
  pChild->SetName(Key);
  AddChild(pChild, nullptr, Flags, Index);
}

TString TXmlDocument::SLastLibXmlError()
{
  return TString(sLastLibXmlError, TString::kUtf8);
}

void TXmlDocument::SClearLastLibXmlError()
{
  sLastLibXmlError[0] = '\0';
}

// -------------------------------------------------------------------------------------------------

void TXmlDocument::LoadFromFile(const TString& Path)
{
  if (!TFile(Path, TByteOrder::kLittleEndian).Exists())
  {
    throw TReadableException(TStringTranslation::Translate(
      TString("The XML file '%s' does not exist!"), Path));
  }

  TXmlOperationFrame Frame;

  // Read through our own file callbacks: libxml2 opens nothing itself.
  const std::string Url = SUtf8(Path);
  if (TFile* pFile = TXmlNode::SXmlInputOpen(Url.c_str()))
  {
    Frame.SetDocument(SParse(::xmlCreateIOParserCtxt(nullptr, nullptr,
      TXmlNode::SXmlInputRead, TXmlNode::SXmlIoClose, pFile, XML_CHAR_ENCODING_NONE),
      Url.c_str()));
  }

  if (Frame.Document() == nullptr)
  {
    throw TReadableException(TStringTranslation::Translate(
      TString("Failed to parse the XML file '%s'!"), Path));
  }

  ReadParsedDocument(Frame.Document(), Path);
}

void TXmlDocument::LoadFromMemory(const TArray<char>& Bytes)
{
  TXmlOperationFrame Frame;

  const int Blanks = SLeadingBlanks(Bytes);
  if (Blanks >= Bytes.Size())
  {
    throw TReadableException(TStringTranslation::Translate(
      TString("Failed to parse a memory XML file (The document is empty)!")));
  }

  Frame.SetDocument(gParseXmlMemory(Bytes.FirstRead() + Blanks, Bytes.Size() - Blanks));

  if (Frame.Document() == nullptr)
  {
    const TString LastError = SLastLibXmlError();
    if (LastError.IsNotEmpty())
    {
      throw TReadableException(TStringTranslation::Translate(
        TString("Failed to parse a memory XML file (%s)!"), LastError));
    }
    throw TReadableException(TStringTranslation::Translate(
      TString("Failed to parse a memory XML file!")));
  }

  ReadParsedDocument(Frame.Document(), TString("[BinStream]"));
}

void TXmlDocument::ReadParsedDocument(_xmlDoc* pDocument, const TString& SourceName)
{
  TClearTextsGuard ClearTexts(this);

  xmlNodePtr pRoot = TranslateAndCheckRoot(pDocument, SourceName);
  Read(nullptr, pRoot);
  RunUpgradeFunctions(pDocument, SourceName);
}

_xmlNode* TXmlDocument::TranslateAndCheckRoot(_xmlDoc* pDocument, const TString& SourceName)
{
  xmlNodePtr pRoot = ::xmlDocGetRootElement(pDocument);
  if (pRoot == nullptr)
  {
    throw TReadableException(TStringTranslation::Translate(
      TString("The XML file '%s' is empty."), SourceName));
  }

  if (mpDocumentNode == nullptr || mpDocumentNode->AcceptsVersionTranslation(pDocument, SourceName))
  {
    TDocumentTranslator* pTranslator = TDocumentTranslator::SFind(SFromUtf8(pRoot->name));
    if (pTranslator)
    {
      const int FileVersion = SDocVersion(pRoot);

      if (CurrentVersion() < FileVersion)
      {
        throw TReadableException(TStringTranslation::Translate(
          TString("'%s' was saved with an incompatible, more recent version of $MProductString."),
          SourceName));
      }

      for (int i = FileVersion; i < pTranslator->NumberOfVersionSteps(); ++i)
      {
        pTranslator->VersionStep(i)->Apply(pDocument);
      }

      // a step may have replaced or removed the root
      pRoot = ::xmlDocGetRootElement(pDocument);
      if (pRoot == nullptr)
      {
        throw TReadableException(TStringTranslation::Translate(
          TString("The XML file '%s' is empty."), SourceName));
      }
    }
  }

  const TString FoundName = SFromUtf8(pRoot->name);
  if (FoundName != mRootElementName)
  {
    throw TReadableException(TStringTranslation::Translate(
      TString("'%s' is not a $MProductString %s file. Expected a '%s' root node, but found a '%s' root node."),
      SourceName, mRootElementName, mRootElementName, FoundName));
  }

  return pRoot;
}

void TXmlDocument::RunUpgradeFunctions(_xmlDoc* pDocument, const TString& SourceName)
{
  xmlNodePtr pRoot = ::xmlDocGetRootElement(pDocument);
  if (pRoot == nullptr)
  {
    throw TReadableException(TStringTranslation::Translate(
      TString("The XML file '%s' is empty."), SourceName));
  }

  if (mpDocumentNode && !mpDocumentNode->AcceptsVersionTranslation(pDocument, SourceName))
  {
    return;
  }

  TDocumentTranslator* pTranslator = TDocumentTranslator::SFind(SFromUtf8(pRoot->name));
  if (pTranslator == nullptr)
  {
    return;
  }

  const int FileVersion = SDocVersion(pRoot);
  for (int i = FileVersion; i < pTranslator->NumberOfUpgradeFunctionLists(); ++i)
  {
    const TList<TDocumentTranslator::TUpgradeFunction>& Functions =
      pTranslator->UpgradeFunctions(i);

    for (int f = 0; f < Functions.Size(); ++f)
    {
      Functions[f](mpDocumentNode);
    }
  }
}

// -------------------------------------------------------------------------------------------------

_xmlDoc* TXmlDocument::CreateDocument(bool WithStyleSheet)
{
  xmlDocPtr pDocument = ::xmlNewDoc(BAD_CAST "1.0");
  if (pDocument == nullptr)
  {
    throw TOutOfMemoryException();
  }
  pDocument->charset = XML_CHAR_ENCODING_UTF8;
  pDocument->encoding = ::xmlStrdup(BAD_CAST "UTF-8");

  xmlNodePtr pStyleSheet = nullptr;
  if (WithStyleSheet && mStyleSheet.IsNotEmpty())
  {
    // the href goes in unchanged
    const std::string Content = "type=\"text/xsl\" href=\"" + SUtf8(mStyleSheet) + "\"";
    pStyleSheet = ::xmlNewDocPI(pDocument, BAD_CAST "xml-stylesheet", BAD_CAST Content.c_str());
    ::xmlAddChild(reinterpret_cast<xmlNodePtr>(pDocument), pStyleSheet);
  }

  const std::string RootName = SUtf8(mRootElementName);
  xmlNodePtr pRoot = ::xmlNewDocNode(pDocument, nullptr, BAD_CAST RootName.c_str(), nullptr);
  if (pStyleSheet)
  {
    ::xmlAddSibling(pStyleSheet, pRoot);
  }
  else
  {
    ::xmlDocSetRootElement(pDocument, pRoot);
  }

  const std::string Version = SUtf8(ToString(CurrentVersion(), TString("%d")));
  ::xmlNewProp(pRoot, BAD_CAST "doc_version", BAD_CAST Version.c_str());

  return pDocument;
}

void TXmlDocument::SaveToMemory(TArray<char>& Bytes, bool IncludeEmptyElements)
{
  TXmlOperationFrame Frame;

  Frame.SetDocument(CreateDocument(false));
  {
    TClearTextsGuard ClearTexts(this);
    PrepareTexts();
    Write(nullptr, ::xmlDocGetRootElement(Frame.Document()), IncludeEmptyElements);
  }

  TMemoryWriter Writer;
  if (!SSaveDocument(Frame.Document(), TMemoryWriter::SWrite, &Writer) || Writer.mUsed < 1)
  {
    const TString LastError = SLastLibXmlError();
    if (LastError.IsNotEmpty())
    {
      throw TReadableException(TStringTranslation::Translate(
        TString("Error while writing a XML file (%s)!"), LastError));
    }
    throw TReadableException(TStringTranslation::Translate(
      TString("Unknown error while writing a XML file.")));
  }

  Bytes.SetSize(Writer.mUsed);
  std::memcpy(Bytes.FirstWrite(), Writer.mBuffer.FirstRead(), (size_t)Writer.mUsed);
}

void TXmlDocument::SaveToFile(const TString& Path, bool IncludeEmptyElements)
{
  TXmlOperationFrame Frame;

  Frame.SetDocument(CreateDocument(true));
  {
    TClearTextsGuard ClearTexts(this);
    PrepareTexts();
    Write(nullptr, ::xmlDocGetRootElement(Frame.Document()), IncludeEmptyElements);
  }

  // Written next to the target and renamed over it only when complete, so
  // a full disk or a crash never destroys the previous good file.
  const TString TargetPath = SResolveSymbolicLink(Path);

  TString TempPath;
  int Error = 0;
  if (!SCreateSiblingTempFile(TargetPath, TempPath, Error))
  {
    TSystem::ShowMessage(TStringTranslation::Translate(
      TString("Failed to open the file '%s' for writing!"), Path), TSystem::kError);
    SThrowWriteError(Path, SErrorText(Error));
  }

  TFile File(TempPath, TByteOrder::kLittleEndian);
  if (!File.Open(TFile::kWrite))
  {
    Error = errno;
    File.Unlink();
    TSystem::ShowMessage(TStringTranslation::Translate(
      TString("Failed to open the file '%s' for writing!"), Path), TSystem::kError);
    SThrowWriteError(Path, Error ? SErrorText(Error) : TString());
  }

  TFileWriter Writer(&File);
  const bool Saved = SSaveDocument(Frame.Document(), TFileWriter::SWrite, &Writer);

  Error = Writer.mError;
  if (Error == 0)
  {
    try
    {
      errno = 0;
      File.Flush();
    }
    catch (const TReadableException&)
    {
      Error = (errno != 0) ? errno : EIO;
    }
  }
  File.Close();

  if (!Saved || Error != 0)
  {
    File.Unlink();
    const TString LastError = SLastLibXmlError();
    SThrowWriteError(Path, (Error != 0) ? SErrorText(Error) : LastError);
  }

  if (!SReplaceFile(TempPath, TargetPath, Error))
  {
    File.Unlink();
    SThrowWriteError(Path, SErrorText(Error));
  }

  TSystem::TriggerDirectoryChangedNotifier(gExtractPath(Path));
}

// -------------------------------------------------------------------------------------------------

bool TXmlDocument::SReadRootNameAndVersion(const TArray<char>& Bytes,
  TString& RootElementName, int& Version, TString& ErrorText)
{
  try
  {
    TXmlOperationFrame Frame;
    ErrorText.Empty();

    const int Blanks = SLeadingBlanks(Bytes);
    if (Blanks >= Bytes.Size())
    {
      ErrorText = TStringTranslation::Translate(TString("XML document is empty!"));
      return false;
    }

    Frame.SetDocument(gParseXmlMemory(Bytes.FirstRead() + Blanks, Bytes.Size() - Blanks));
    if (Frame.Document() == nullptr)
    {
      ErrorText = TStringTranslation::Translate(TString("Not a valid XML document!"));
      return false;
    }

    xmlNodePtr pRoot = ::xmlDocGetRootElement(Frame.Document());
    if (pRoot == nullptr)
    {
      RootElementName.Empty();
      Version = 0;
      return false;
    }

    RootElementName = SFromUtf8(pRoot->name);
    Version = SDocVersion(pRoot);
    return true;
  }
  catch (const TReadableException& Exception)
  {
    ErrorText = Exception.Message();
    return false;
  }
}
