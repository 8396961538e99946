#pragma once

#include "Framework/CoreTypes/Source/List.h"
#include "Framework/CoreTypes/Source/Pointer.h"
#include "Framework/CoreTypes/Source/ReferenceCountable.h"
#include "Framework/CoreTypes/Source/String.h"

class TDocumentNode;

// libxml2's types; kept out of the headers.
struct _xmlDoc;
struct _xmlXPathContext;

// One edit of a parsed libxml2 tree, applied to the nodes an XPath
// expression selects. A failing expression throws TReadableException; an
// expression that selects nothing changes nothing.
class TXmlProcessor : public TReferenceCountable
{
public:
  TXmlProcessor();
  ~TXmlProcessor() override;

  virtual void Process(_xmlXPathContext* pContext) = 0;
};

// Unlinks and frees every selected node with its subtree.
class TRemoveNodeXmlProcessor : public TXmlProcessor
{
public:
  explicit TRemoveNodeXmlProcessor(const TString& XPath);

  void Process(_xmlXPathContext* pContext) override;

private:
  TString mXPath;
};

// Appends a deep copy of every selected node to every target, then removes
// the selected node.
class TMoveNodeXmlProcessor : public TXmlProcessor
{
public:
  TMoveNodeXmlProcessor(const TString& XPath, const TString& TargetXPath);

  void Process(_xmlXPathContext* pContext) override;

private:
  TString mXPath;
  TString mTargetXPath;
};

// Gives every selected node a new name.
class TRenameNodeXmlProcessor : public TXmlProcessor
{
public:
  TRenameNodeXmlProcessor(const TString& XPath, const TString& NewName);

  void Process(_xmlXPathContext* pContext) override;

private:
  TString mXPath;
  TString mNewName;
};

// Changes the attribute's value on the selected nodes that carry it.
class TChangeAttributeValueXmlProcessor : public TXmlProcessor
{
public:
  TChangeAttributeValueXmlProcessor(const TString& XPath, const TString& AttributeName,
    const TString& NewValue);

  void Process(_xmlXPathContext* pContext) override;

private:
  TString mXPath;
  TString mAttributeName;
  TString mNewValue;
};

// The XML edits of one version step, applied in the order added.
class TXmlTranslator : public TReferenceCountable
{
public:
  TXmlTranslator();
  ~TXmlTranslator() override;

  void AddProcessor(TXmlProcessor* pProcessor);
  int NumberOfProcessors() const { return mProcessors.Size(); }

  // Runs every processor on the document; a processor's exception passes on.
  void Apply(_xmlDoc* pDocument);

private:
  TList<TPtr<TXmlProcessor> > mProcessors;
};

// The version steps of one kind of document, identified by its root element
// name. Step i upgrades a file of version i to version i + 1: before the
// file is read its XML is edited by the step's processors, after it was read
// the step's upgrade functions run on the loaded document node. The number
// of steps is the current version.
//
// Built completely at start-up and registered once; only read afterwards.
class TDocumentTranslator : public TReferenceCountable
{
public:
  typedef void (*TUpgradeFunction)(TDocumentNode* pDocumentNode);

  TDocumentTranslator();
  ~TDocumentTranslator() override;

  // -- building: BeginVersion, processors and functions, EndVersion ----------

  void BeginVersion();
  // Processors and functions added while no step is open are dropped
  // (and logged).
  void AddRemoveNodeProcessor(const TString& XPath);
  void AddMoveNodeProcessor(const TString& XPath, const TString& TargetXPath);
  void AddRenameNodeProcessor(const TString& XPath, const TString& NewName);
  void AddChangeAttributeValueProcessor(const TString& XPath,
    const TString& AttributeName, const TString& NewValue);
  void AddUpgradeFunction(TUpgradeFunction pFunction);
  void EndVersion();

  // -- using -----------------------------------------------------------------

  int NumberOfVersionSteps() const { return mVersionSteps.Size(); }
  TXmlTranslator* VersionStep(int Index) const { return mVersionSteps[Index]; }

  int NumberOfUpgradeFunctionLists() const { return mUpgradeFunctions.Size(); }
  const TList<TUpgradeFunction>& UpgradeFunctions(int Index) const
  {
    return mUpgradeFunctions[Index];
  }

  // -- registry of translators by root element name --------------------------

  static void SCreateRegistry();
  static void SDestroyRegistry();
  // Keeps an earlier registration under the same name; the new translator
  // is then released.
  static void SRegister(const TString& RootElementName, TDocumentTranslator* pTranslator);
  // Null when none is registered (or there is no registry).
  static TDocumentTranslator* SFind(const TString& RootElementName);

private:
  void AddProcessor(TXmlProcessor* pProcessor);

  TList<TPtr<TXmlTranslator> > mVersionSteps;
  TList<TList<TUpgradeFunction> > mUpgradeFunctions;
  TPtr<TXmlTranslator> mpCurrentStep;
  TList<TUpgradeFunction>* mpCurrentFunctions;
};
