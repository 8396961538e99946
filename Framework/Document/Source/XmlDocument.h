#pragma once

#include "Framework/CoreTypes/Source/Array.h"
#include "Framework/CoreTypes/Source/String.h"

#include "Framework/Document/Source/XmlNode.h"

class TDocumentNode;

struct _xmlDoc;
struct _xmlNode;

// The top of the XML mirror of one document node: the root element, its
// doc_version and the upgrade of older files through the translators, the
// optional stylesheet instruction, and loading from and saving to files and
// byte arrays. Every failure is a TReadableException with a translated text.
//
// libxml2 is shared with the host and other plug-ins: nothing here changes
// its global settings. Every parse gets its options, its input and its error
// capture per call, and documents are parsed as untrusted input (no network,
// no DTD loading, no entity substitution, no file but the one being loaded).
class TXmlDocument : public TXmlNode
{
public:
  explicit TXmlDocument(TDocumentNode* pDocumentNode);
  ~TXmlDocument() override;

  TDocumentNode* DocumentNode() const override;

  const TString& RootElementName() const { return mRootElementName; }
  void SetRootElementName(const TString& Name);

  // The href of the stylesheet instruction written into files; empty: none.
  const TString& StyleSheet() const { return mStyleSheet; }
  void SetStyleSheet(const TString& Href);

  // Number of version steps of the translator registered for the root
  // element name; 0 when there is none.
  int CurrentVersion() const;

  // Attaches the child's document as a child node named Key.
  void AddChildDocument(TXmlDocument* pChild, const TString& Key, int Flags);
  void AddChildDocument(TXmlDocument* pChild, const TString& Key, int Flags, int Index);

  void LoadFromFile(const TString& Path);
  void LoadFromMemory(const TArray<char>& Bytes);

  // A file is written to a sibling temporary file first and renamed over
  // the target only when complete, so a failed save keeps the old file.
  void SaveToFile(const TString& Path, bool IncludeEmptyElements);
  // Bytes receive exactly what libxml2 wrote, without terminating zero.
  void SaveToMemory(TArray<char>& Bytes, bool IncludeEmptyElements);

  // Probes XML bytes for their root element name and doc_version without
  // reading them; false with a translated error text instead of throwing.
  static bool SReadRootNameAndVersion(const TArray<char>& Bytes,
    TString& RootElementName, int& Version, TString& ErrorText);

  // The text of the last message libxml2 reported to an operation of the
  // XML layer on this thread; emptied at the start of every parse or write.
  static TString SLastLibXmlError();
  static void SClearLastLibXmlError();

private:
  // Version check and XML upgrade steps, then the root name check.
  _xmlNode* TranslateAndCheckRoot(_xmlDoc* pDocument, const TString& SourceName);
  // Upgrade functions on the document node after the tree was read.
  void RunUpgradeFunctions(_xmlDoc* pDocument, const TString& SourceName);
  // Everything after the parse: check, read, upgrade, clear texts.
  void ReadParsedDocument(_xmlDoc* pDocument, const TString& SourceName);
  // A new libxml2 document with the root element and its doc_version.
  _xmlDoc* CreateDocument(bool WithStyleSheet);

  // A symbolic link is written through, as opening the file would do,
  // instead of being replaced by a file.
  static TString SResolveSymbolicLink(const TString& Path);
  // Creates an empty, hidden sibling of the target exclusively, with the
  // target's permissions (or the default ones of a new file). False with
  // the system's error number when the folder takes no new file.
  static bool SCreateSiblingTempFile(const TString& TargetPath, TString& TempPath, int& Error);
  // Moves the written file over the target, which may exist. False with the
  // system's error number.
  static bool SReplaceFile(const TString& FromPath, const TString& ToPath, int& Error);

  TDocumentNode* mpDocumentNode;
  TString mRootElementName;
  TString mStyleSheet;
};

// Start-up and exit of the XML layer (document library start-up and exit).
void gInitXmlLibrary();
void gExitXmlLibrary();
// The platform's part of the exit: gives libxml2's process-wide state back
// where the library is ours alone.
void gPlatformExitXmlLibrary();

// Bracket every XML operation; they nest.
void gBeginXmlOperation();
void gEndXmlOperation();

// Parses XML bytes as untrusted input with the document model's options
// (whitespace between elements dropped, no network, no DTD loading, no
// entity substitution, no external resource opened). Null on failure; the
// message libxml2 reported is kept for TXmlDocument::SLastLibXmlError. Free the result
// with xmlFreeDoc.
_xmlDoc* gParseXmlMemory(const char* pBytes, int Size);

