/*
 * Upgrades parsed XML documents with ordered XPath edits, and keeps the translators that own those
 * edits in a sorted registry. A translator is built between BeginVersion and EndVersion: the Add
 * calls wrap an edit in a processor and append it to the open step. SRegister then files the
 * translator under a root element name, where SFind looks it up by binary search. Applying a step
 * hands one XPath context to its processors in turn; each evaluates its expression, throws if that
 * fails, and otherwise edits the selected nodes. Result sets hold raw pointers into the tree being
 * changed, so the order of freeing matters throughout.
 */
#include "Framework/Document/Source/DocumentTranslator.h"

#include "Framework/CoreTypes/Source/Exception.h"
#include "Framework/CoreTypes/Source/Log.h"
#include "Framework/CoreTypes/Source/StringTranslation.h"

#include "Framework/Document/Source/XmlNode.h"

#include <libxml/tree.h>
#include <libxml/xmlerror.h>
#include <libxml/xpath.h>

#include <string>

// -------------------------------------------------------------------------------------------------

namespace
{
  // libxml2 takes its strings as UTF-8, so names, values and expressions are converted here first.
  std::string SUtf8(const TString& String)
  {
    return String.StdCString(TString::kUtf8);
  }

  // XPath errors of our contexts stay with us: without a handler on the
  // context libxml2 would report them to the host's generic error function.
  void SIgnoreXPathError(void*, xmlErrorPtr)
  {
  }

  // Evaluates an expression; null when it does not compile or evaluate.
  xmlXPathObjectPtr SEvaluate(const TString& XPath, xmlXPathContextPtr pContext)
  {
    // The named string keeps the buffer behind c_str() alive until the evaluation returns.
    const std::string Expression = SUtf8(XPath);
    return ::xmlXPathEvalExpression(BAD_CAST Expression.c_str(), pContext);
  }

  // Frees an evaluation result on every path out of a scope.
  class TXPathResult
  {
  public:
    explicit TXPathResult(xmlXPathObjectPtr pObject) : mpObject(pObject) { }
    ~TXPathResult()
    {
      if (mpObject)
      {
        ::xmlXPathFreeObject(mpObject);
      }
    }

    // A copy would hold the same object, and both destructors would free it.
    TXPathResult(const TXPathResult&) = delete;
    TXPathResult& operator=(const TXPathResult&) = delete;

    bool IsNull() const { return mpObject == nullptr; }

    int NumberOfNodes() const
    {
      // An expression that yields a number, string or boolean has no node set. It counts as zero
      // nodes, so a path such as count(//a) changes nothing and raises no error.
      return (mpObject && mpObject->nodesetval) ? mpObject->nodesetval->nodeNr : 0;
    }

    // Index must be below NumberOfNodes(), which also rules out a missing object or node set;
    // nothing is checked here. The entry is null once ClearNodeAt has run on it.
    xmlNodePtr NodeAt(int Index) const { return mpObject->nodesetval->nodeTab[Index]; }
    // xmlXPathFreeObject looks at the type of each non-null node in the set to find the namespace
    // copies it must free. An entry whose node is already freed therefore has to be null before
    // the destructor runs.
    void ClearNodeAt(int Index) { mpObject->nodesetval->nodeTab[Index] = nullptr; }

  private:
    xmlXPathObjectPtr mpObject;
  };

  // Nodes that can be edited as parts of the tree. The document node and the
  // namespace nodes of a result (which are copies made by the evaluation)
  // must not be unlinked, renamed or freed.
  bool SIsTreeNode(xmlNodePtr pNode)
  {
    return pNode != nullptr &&
      pNode->type != XML_NAMESPACE_DECL &&
      pNode->type != XML_DOCUMENT_NODE &&
      pNode->type != XML_HTML_DOCUMENT_NODE;
  }

  bool SIsSelfOrDescendant(xmlNodePtr pNode, xmlNodePtr pAncestor)
  {
    // Follows the parent pointers to the top, so the nodes must still be alive and linked. An
    // attribute's parent is its element, so it counts as inside that element.
    for (xmlNodePtr pCurrent = pNode; pCurrent != nullptr; pCurrent = pCurrent->parent)
    {
      if (pCurrent == pAncestor)
      {
        return true;
      }
    }
    return false;
  }

  void SUnlinkAndFree(xmlNodePtr pNode)
  {
    ::xmlUnlinkNode(pNode);
    ::xmlFreeNode(pNode);
  }

  // Does not return. The prefix and Text are joined before translation, while the arguments are
  // passed separately.
  void SThrowUpgradeError(const TString& Text, const TString& Arg1,
    const TString& Arg2 = TString())
  {
    throw TReadableException(TStringTranslation::Translate(
      TString("There was an error while upgrading a document:\n") + Text, Arg1, Arg2));
  }

  // The registry: translators sorted by root element name (code-unit order).
  typedef TList<TPair<TString, TPtr<TDocumentTranslator> > > TRegistry;
  // Null while no registry exists; SRegister and SFind test for that. The registry is owned
  // through this pointer and deleted in SDestroyRegistry.
  TRegistry* spRegistry = nullptr;

  // Index of the first entry whose name is not below Name.
  int SLowerBound(const TRegistry& Registry, const TString& Name)
  {
    int Low = 0;
    int High = Registry.Size();
    // Entries before Low sort below Name, and entries from High on do not. Looking for D among A,
    // C, E: Middle 1 (C) moves Low to 2, Middle 2 (E) moves High to 2, and 2 is returned. The
    // result equals Size() when every name sorts below Name.
    while (Low < High)
    {
      const int Middle = (Low + High) / 2;
      if (gSortStringCompare(Registry[Middle].mFirst, Name) < 0)
      {
        Low = Middle + 1;
      }
      else
      {
        High = Middle;
      }
    }
    return Low;
  }

  // A registry that start-up made and shut-down did not release is
  // released when the process exits, as long as the strings it holds can
  // still be released.
  class TRegistryExitGuard
  {
  public:
    ~TRegistryExitGuard()
    {
      if (TString::sInitialized)
      {
        // After a regular shut-down the pointer is already null, and deleting null does nothing.
        TDocumentTranslator::SDestroyRegistry();
      }
    }
  };

  TRegistryExitGuard sRegistryExitGuard;
}

// =================================================================================================

TXmlProcessor::TXmlProcessor()
{
}

TXmlProcessor::~TXmlProcessor()
{
}

// -------------------------------------------------------------------------------------------------

TRemoveNodeXmlProcessor::TRemoveNodeXmlProcessor(const TString& XPath)
  : mXPath(XPath)
{
}

void TRemoveNodeXmlProcessor::Process(_xmlXPathContext* pContext)
{
  TXPathResult Result(SEvaluate(mXPath, pContext));

  // Null means the expression failed. An empty result is not an error and simply skips the loop
  // below.
  if (Result.IsNull())
  {
    SThrowUpgradeError("Failed to remove the node(s) '%s'.", mXPath);
  }

  // Last to first: a selected node inside another selected node goes
  // before its ancestor frees it.
  for (int i = Result.NumberOfNodes() - 1; i >= 0; --i)
  {
    // This relies on the set listing an ancestor before the nodes inside it. For a, a/b and c the
    // order of removal is c, a/b, a.
    xmlNodePtr pNode = Result.NodeAt(i);
    if (SIsTreeNode(pNode))
    {
      SUnlinkAndFree(pNode);
      Result.ClearNodeAt(i);
    }
  }
}

// -------------------------------------------------------------------------------------------------

TMoveNodeXmlProcessor::TMoveNodeXmlProcessor(const TString& XPath, const TString& TargetXPath)
  : mXPath(XPath), mTargetXPath(TargetXPath)
{
}

// Works in phases: evaluate both expressions, choose the sources and targets, copy, clear the
// source entries, and only then free the sources. Both expressions are evaluated on the unchanged
// tree, so the copies made here cannot become sources or targets themselves.
void TMoveNodeXmlProcessor::Process(_xmlXPathContext* pContext)
{
  TXPathResult Sources(SEvaluate(mXPath, pContext));
  TXPathResult Targets(SEvaluate(mTargetXPath, pContext));

  if (Sources.IsNull() || Targets.IsNull())
  {
    SThrowUpgradeError("Failed to move the node(s) '%s' to '%s'.", mXPath, mTargetXPath);
  }

  // With no target selected the sources stay where they are instead of being removed.
  if (Sources.NumberOfNodes() == 0 || Targets.NumberOfNodes() == 0)
  {
    return;
  }

  // Decide everything before the tree changes. A source inside another
  // source travels with its ancestor; a target inside a source would be
  // freed with it, so it receives nothing.
  TList<xmlNodePtr> MovedSources;
  for (int i = 0; i < Sources.NumberOfNodes(); ++i)
  {
    xmlNodePtr pSource = Sources.NodeAt(i);
    if (!SIsTreeNode(pSource))
    {
      continue;
    }

    bool InsideMovedSource = false;
    // Only sources accepted earlier are compared, so an ancestor has to come before its
    // descendants in the set. For a, a/b and c the list becomes a, c, and b is copied once, as
    // part of a.
    for (int m = 0; m < MovedSources.Size(); ++m)
    {
      if (SIsSelfOrDescendant(pSource, MovedSources[m]))
      {
        InsideMovedSource = true;
        break;
      }
    }
    if (!InsideMovedSource)
    {
      MovedSources.Append(pSource);
    }
  }

  TList<xmlNodePtr> UsableTargets;
  for (int t = 0; t < Targets.NumberOfNodes(); ++t)
  {
    xmlNodePtr pTarget = Targets.NodeAt(t);
    // Only an element can take both child nodes and attributes, so other selected nodes are passed
    // over.
    if (pTarget == nullptr || pTarget->type != XML_ELEMENT_NODE)
    {
      continue;
    }

    bool InsideSource = false;
    for (int m = 0; m < MovedSources.Size(); ++m)
    {
      if (SIsSelfOrDescendant(pTarget, MovedSources[m]))
      {
        InsideSource = true;
        break;
      }
    }
    if (!InsideSource)
    {
      UsableTargets.Append(pTarget);
    }
  }

  for (int m = 0; m < MovedSources.Size(); ++m)
  {
    xmlNodePtr pSource = MovedSources[m];

    // Sources form the outer loop, so each target receives its copies in source order. Sources a,
    // b and targets x, y give four copies, with a before b in both x and y.
    for (int t = 0; t < UsableTargets.Size(); ++t)
    {
      xmlNodePtr pCopy = ::xmlCopyNode(pSource, 1);
      // On success pCopy is not used again: xmlAddChild may merge a text node into neighbouring
      // text and free it. On failure the copy still belongs to this code.
      if (pCopy && ::xmlAddChild(UsableTargets[t], pCopy) == nullptr)
      {
        ::xmlFreeNode(pCopy);
      }
    }
  }

  // The result sets still point at the sources (and at nodes inside them):
  // clear every entry that is about to be freed.
  for (int i = 0; i < Sources.NumberOfNodes(); ++i)
  {
    // The ancestry test walks parent pointers, so this pass must finish before the first source is
    // freed.
    for (int m = 0; m < MovedSources.Size(); ++m)
    {
      if (Sources.NodeAt(i) && SIsSelfOrDescendant(Sources.NodeAt(i), MovedSources[m]))
      {
        Sources.ClearNodeAt(i);
        break;
      }
    }
  }

  for (int m = 0; m < MovedSources.Size(); ++m)
  {
    SUnlinkAndFree(MovedSources[m]);
  }
}

// -------------------------------------------------------------------------------------------------

TRenameNodeXmlProcessor::TRenameNodeXmlProcessor(const TString& XPath, const TString& NewName)
  : mXPath(XPath), mNewName(NewName)
{
}

void TRenameNodeXmlProcessor::Process(_xmlXPathContext* pContext)
{
  TXPathResult Result(SEvaluate(mXPath, pContext));

  if (Result.IsNull())
  {
    SThrowUpgradeError("Failed to rename the node(s) '%s'.", mXPath);
  }

  const std::string NewName = SUtf8(mNewName);

  for (int i = Result.NumberOfNodes() - 1; i >= 0; --i)
  {
    xmlNodePtr pNode = Result.NodeAt(i);
    // Renaming frees nothing, so the set's entries stay valid. xmlNodeSetName ignores kinds
    // without a changeable name, such as text and comments.
    if (SIsTreeNode(pNode))
    {
      ::xmlNodeSetName(pNode, BAD_CAST NewName.c_str());
    }
  }
}

// -------------------------------------------------------------------------------------------------

TChangeAttributeValueXmlProcessor::TChangeAttributeValueXmlProcessor(const TString& XPath,
  const TString& AttributeName, const TString& NewValue)
  : mXPath(XPath), mAttributeName(AttributeName), mNewValue(NewValue)
{
}

void TChangeAttributeValueXmlProcessor::Process(_xmlXPathContext* pContext)
{
  TXPathResult Result(SEvaluate(mXPath, pContext));

  if (Result.IsNull())
  {
    SThrowUpgradeError("Failed to change the attribute value of '%s' in node(s) '%s'.",
      mAttributeName, mXPath);
  }

  const std::string AttributeName = SUtf8(mAttributeName);
  const std::string NewValue = SUtf8(mNewValue);

  for (int i = Result.NumberOfNodes() - 1; i >= 0; --i)
  {
    xmlNodePtr pNode = Result.NodeAt(i);
    if (pNode == nullptr || pNode->type != XML_ELEMENT_NODE)
    {
      continue;
    }

    // xmlGetProp returns a string the caller must free, or null when the attribute is absent. It
    // serves only as a test for presence, so elements without the attribute do not gain one.
    xmlChar* pOldValue = ::xmlGetProp(pNode, BAD_CAST AttributeName.c_str());
    if (pOldValue)
    {
      ::xmlFree(pOldValue);
      ::xmlSetProp(pNode, BAD_CAST AttributeName.c_str(), BAD_CAST NewValue.c_str());
    }
  }
}

// =================================================================================================

TXmlTranslator::TXmlTranslator()
{
}

TXmlTranslator::~TXmlTranslator()
{
}

void TXmlTranslator::AddProcessor(TXmlProcessor* pProcessor)
{
  // The reference count lives in the processor itself, so this pointer can share it with one the
  // caller already holds.
  mProcessors.Append(TPtr<TXmlProcessor>(pProcessor));
}

void TXmlTranslator::Apply(_xmlDoc* pDocument)
{
  xmlXPathContextPtr pContext = ::xmlXPathNewContext(pDocument);
  if (pContext == nullptr)
  {
    throw TOutOfMemoryException();
  }

  pContext->error = SIgnoreXPathError;

  // Process may throw, so the context is freed by a destructor, which also runs when an exception
  // leaves this method.
  class TFreeContext
  {
  public:
    explicit TFreeContext(xmlXPathContextPtr pContext) : mpContext(pContext) { }
    ~TFreeContext() { ::xmlXPathFreeContext(mpContext); }

  private:
    xmlXPathContextPtr mpContext;
  } FreeContext(pContext);

  // Each processor evaluates its path on the tree as the earlier ones left it. After /a/b is
  // renamed to c, a later processor must select /a/c.
  for (int i = 0; i < mProcessors.Size(); ++i)
  {
    mProcessors[i]->Process(pContext);
  }
}

// =================================================================================================

TDocumentTranslator::TDocumentTranslator()
  : mpCurrentFunctions(nullptr)
{
}

TDocumentTranslator::~TDocumentTranslator()
{
}

// The function list is appended now, but the XML step only in EndVersion. A version without
// upgrade functions still gets an empty list, so that both lists can be read with the same index.
void TDocumentTranslator::BeginVersion()
{
  mpCurrentStep = new TXmlTranslator();
  mUpgradeFunctions.Append(TList<TUpgradeFunction>());
  // Points to an element inside mUpgradeFunctions and owns nothing. It is taken after the append,
  // when Last() is the new list.
  mpCurrentFunctions = &mUpgradeFunctions.Last();
}

void TDocumentTranslator::AddProcessor(TXmlProcessor* pProcessor)
{
  // Hold the processor at once, so that it is released when dropped.
  TPtr<TXmlProcessor> pHeldProcessor(pProcessor);

  if (mpCurrentStep.Object() == nullptr)
  {
    if (TLog* pLog = TLog::SLog())
    {
      pLog->AddLine("Document", "%s",
        "An upgrade processor was added outside of a version step and is ignored.");
    }
    return;
  }

  mpCurrentStep->AddProcessor(pProcessor);
}

void TDocumentTranslator::AddRemoveNodeProcessor(const TString& XPath)
{
  AddProcessor(new TRemoveNodeXmlProcessor(XPath));
}

void TDocumentTranslator::AddMoveNodeProcessor(const TString& XPath, const TString& TargetXPath)
{
  AddProcessor(new TMoveNodeXmlProcessor(XPath, TargetXPath));
}

void TDocumentTranslator::AddRenameNodeProcessor(const TString& XPath, const TString& NewName)
{
  AddProcessor(new TRenameNodeXmlProcessor(XPath, NewName));
}

void TDocumentTranslator::AddChangeAttributeValueProcessor(const TString& XPath,
  const TString& AttributeName, const TString& NewValue)
{
  AddProcessor(new TChangeAttributeValueXmlProcessor(XPath, AttributeName, NewValue));
}

void TDocumentTranslator::AddUpgradeFunction(TUpgradeFunction pFunction)
{
  if (mpCurrentFunctions == nullptr)
  {
    if (TLog* pLog = TLog::SLog())
    {
      pLog->AddLine("Document", "%s",
        "An upgrade function was added outside of a version step and is ignored.");
    }
    return;
  }

  mpCurrentFunctions->Append(pFunction);
}

void TDocumentTranslator::EndVersion()
{
  if (mpCurrentStep.Object() == nullptr)
  {
    return;
  }

  // The list now shares the step, so clearing the current pointer does not release it. Clearing
  // both pointers closes the version: later additions are logged and dropped until BeginVersion
  // runs again.
  mVersionSteps.Append(mpCurrentStep);
  mpCurrentStep = nullptr;
  mpCurrentFunctions = nullptr;
}

// -------------------------------------------------------------------------------------------------

void TDocumentTranslator::SCreateRegistry()
{
  // A repeated call keeps the existing registry and its translators.
  if (spRegistry == nullptr)
  {
    spRegistry = new TRegistry();
  }
}

void TDocumentTranslator::SDestroyRegistry()
{
  // Detach first: a translator's destruction must not find a half-empty
  // registry.
  TRegistry* pRegistry = spRegistry;
  spRegistry = nullptr;
  delete pRegistry;
}

void TDocumentTranslator::SRegister(const TString& RootElementName,
  TDocumentTranslator* pTranslator)
{
  // Takes a reference before the early returns, so a translator that is not stored is released on
  // leaving, provided nobody else holds it. The caller should not use the raw pointer afterwards
  // without its own reference.
  TPtr<TDocumentTranslator> pHeldTranslator(pTranslator);

  if (spRegistry == nullptr)
  {
    return;
  }

  const int Index = SLowerBound(*spRegistry, RootElementName);
  // The bound must be tested first, because the search returns Size() when the name belongs after
  // the last entry.
  if (Index < spRegistry->Size() && (*spRegistry)[Index].mFirst == RootElementName)
  {
    // Keep the first registration.
    return;
  }

  // Inserting at the lower bound keeps the order that the binary search needs: B goes to index 1
  // between A and C.
  spRegistry->Insert(TPair<TString, TPtr<TDocumentTranslator> >(
    RootElementName, pHeldTranslator), Index);
}

TDocumentTranslator* TDocumentTranslator::SFind(const TString& RootElementName)
{
  if (spRegistry == nullptr)
  {
    return nullptr;
  }

  const int Index = SLowerBound(*spRegistry, RootElementName);
  if (Index < spRegistry->Size() && (*spRegistry)[Index].mFirst == RootElementName)
  {
    // The caller gets a plain pointer without a reference of its own. The registry's reference
    // keeps the translator alive until SDestroyRegistry.
    return (*spRegistry)[Index].mSecond;
  }
  return nullptr;
}
