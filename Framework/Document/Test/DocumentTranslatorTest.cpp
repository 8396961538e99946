/*
 * Loads small XML texts into a two-member document and checks that a registered translator first
 * brings them up to the current shape. A translator is a row of version steps, each holding XML
 * processors and upgrade functions; a load picks it by the root element's name, starts at the step
 * of the file's version, and calls the functions after the members are read. Those functions log
 * into one shared list, which has to be cleared before each load whose calls are compared. The
 * later tests leave documents out and apply processors to a libxml2 tree, comparing the dumped
 * root or the error text.
 */
#include "Framework/CoreTypes/Source/Command.h"
#include "Framework/CoreTypes/Source/Cpu.h"
#include "Framework/CoreTypes/Source/Exception.h"
#include "Framework/CoreTypes/Source/Singleton.h"
#include "Framework/CoreTypes/Source/String.h"
#include "Framework/CoreTypes/Source/System.h"
#include "Framework/CoreTypes/Source/SystemGlobals.h"
#include "Framework/CoreTypes/Source/ThreadCommunicator.h"
#include "Framework/CoreTypes/Source/ThreadManager.h"
#include "Framework/CoreTypes/Source/WeakPtr.h"

#include "Framework/Document/Source/DocumentNode.h"
#include "Framework/Document/Source/DocumentTranslator.h"
#include "Framework/Document/Source/Observable.h"
#include "Framework/Document/Source/ObservableList.h"
#include "Framework/Document/Source/Observer.h"
#include "Framework/Document/Source/Serializable.h"
#include "Framework/Document/Source/Value.h"
#include "Framework/Document/Source/XmlDocument.h"

#include "Framework/Document/Test/DocumentTestSupport.h"

#include <gtest/gtest.h>

#include <libxml/tree.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

// -------------------------------------------------------------------------------------------------
// A document kind whose shape changed three times: version 0 called the
// count "Counter", version 1 called the name "Title", version 2 still had
// an "Obsolete" element.

class TTranslatedDocument : public TDocumentNode
{
public:
  // The count starts at -1, a value that none of the test files contains, so a document that still
  // shows -1 had nothing read into it.
  TTranslatedDocument()
    : mCount(-1)
  {
    PrepareMemberRegistration();
    // The key made from "mCount" is matched by an element called Count in the files, and "mName"
    // by Name. The rename steps below therefore aim at Count and Name, not at the member names.
    AddMember(&mCount, SMemberNameToKey(TString("mCount")), kSave);
    AddMember(&mName, SMemberNameToKey(TString("mName")), kSave);
    UpdateXmlElementName();
  }

  TObservableBaseType<int> mCount;
  TObservableBaseType<TString> mName;
};

namespace
{
  // Upgrade functions are plain function pointers without a context argument, so they can report
  // only through a variable that outlives the call. The entries stay in the order of the calls.
  std::vector<std::string> sUpgradeCalls;

  // Brings up what documents need in the test's thread (kGui) unless it
  // already runs, and takes down only what it started.
  class TTranslatorTestEnvironment : public TDocumentTestCore
  {
  public:
    TTranslatorTestEnvironment()
      : TDocumentTestCore(kThreadsStringsAndSystemGlobals)
    {
      // The destructor undoes these calls in the opposite order. The registry comes last here and
      // goes first there, so translators exist only while the document classes and the XML library
      // are up.
      TObservable::SInit();
      TSerializable::SInit();
      TSerializableListBase::SInit();
      TObserver::SInit();
      TDocumentNode::SInit();
      gInitXmlLibrary();
      TDocumentTranslator::SCreateRegistry();
    }

    ~TTranslatorTestEnvironment()
    {
      // Commands that are still queued run now, while the classes they may refer to are
      // initialized; after the exits below it would be too late.
      TThreadCommunicator::SThreadCommunicator()->ProcessCommandsForAllThreads();

      TDocumentTranslator::SDestroyRegistry();
      gExitXmlLibrary();
      TDocumentNode::SExit();
      TObserver::SExit();
      TSerializableListBase::SExit();
      TSerializable::SExit();
      TObservable::SExit();
    }
  };

  class TDocumentTranslatorTest : public ::testing::Test
  {
  protected:
    void SetUp() override
    {
      // The log is a namespace variable and not part of the fixture, so entries of an earlier test
      // would otherwise still be in it.
      sUpgradeCalls.clear();
    }

    // As a fixture member it is built before SetUp and destroyed after the test body has returned.
    // Documents and translators held by locals of a test are thus released while the services
    // still run.
    TTranslatorTestEnvironment mEnvironment;
  };

  // The alias gives the processor tests a suite name of their own on the same fixture, so they get
  // the same environment and the same cleared log.
  typedef TDocumentTranslatorTest TXmlProcessorTest;

  TArray<char> SBytes(const std::string& Text)
  {
    // The array has exactly the size of the text and gets no terminating zero, so the loader must
    // go by the size.
    TArray<char> Bytes((int)Text.size());
    std::memcpy(Bytes.FirstWrite(), Text.data(), Text.size());
    return Bytes;
  }

  // Turns a readable exception into its message, so that a test can compare it as text. An empty
  // result means that the call returned normally; an exception of another type is not caught here
  // and fails the test.
  std::string SError(const std::function<void()>& Call)
  {
    try
    {
      Call();
    }
    catch (const TReadableException& Exception)
    {
      return SUtf8(Exception.Message());
    }
    return std::string();
  }

  void SRecordStep0(TDocumentNode*) { sUpgradeCalls.push_back("0"); }
  void SRecordStep1(TDocumentNode*) { sUpgradeCalls.push_back("1"); }
  // A second function for the same step: "1" followed by "1b" in the log shows that the functions
  // of one step run in the order they were added.
  void SRecordStep1b(TDocumentNode*) { sUpgradeCalls.push_back("1b"); }

  // The upgrade functions see the tree as read from the upgraded XML.
  void SRecordStep2(TDocumentNode* pNode)
  {
    // The cast holds because the three-step translator is loaded only with files whose root
    // becomes a TTranslatedDocument. Count 9 and name "t" are logged as "2:9:t", an empty name as
    // "2:5:".
    TTranslatedDocument* pDocument = static_cast<TTranslatedDocument*>(pNode);
    sUpgradeCalls.push_back("2:" + std::to_string(pDocument->mCount.Value()) + ":" +
      SUtf8(pDocument->mName.Value()));
  }

  TDocumentTranslator* SCreateThreeStepTranslator()
  {
    // Each Begin/End pair is one step, and its position is the version it upgrades from: the first
    // takes version 0 to 1, the third takes 2 to 3. Three pairs make 3 the current version, so a
    // new step belongs at the end; inserting one earlier would renumber the files already written.
    // Callers pass the result to SRegister and do not delete it.
    TDocumentTranslator* pTranslator = new TDocumentTranslator();

    pTranslator->BeginVersion();
    pTranslator->AddRenameNodeProcessor(TString("/TranslatedDocument/Counter"), TString("Count"));
    pTranslator->AddUpgradeFunction(SRecordStep0);
    pTranslator->EndVersion();

    pTranslator->BeginVersion();
    pTranslator->AddRenameNodeProcessor(TString("/TranslatedDocument/Title"), TString("Name"));
    pTranslator->AddUpgradeFunction(SRecordStep1);
    pTranslator->AddUpgradeFunction(SRecordStep1b);
    pTranslator->EndVersion();

    pTranslator->BeginVersion();
    pTranslator->AddRemoveNodeProcessor(TString("/TranslatedDocument/Obsolete"));
    pTranslator->AddUpgradeFunction(SRecordStep2);
    pTranslator->EndVersion();

    return pTranslator;
  }

  // One body serves every version: it has the old names Counter and Title, the Obsolete element
  // and the current name Count. What a load makes of it depends on the attribute alone. The
  // attribute text has to bring its own leading space, or it would run into the element name.
  std::string SFile(const std::string& VersionAttribute)
  {
    return "<TranslatedDocument" + VersionAttribute + "><Counter>5</Counter><Title>t</Title>"
      "<Obsolete/><Count>9</Count></TranslatedDocument>";
  }

  // The root element as written without indentation.
  std::string SDump(xmlDocPtr pDocument)
  {
    xmlBufferPtr pBuffer = ::xmlBufferCreate();
    ::xmlNodeDump(pBuffer, pDocument, ::xmlDocGetRootElement(pDocument), 0, 0);
    // The text is copied out before the buffer is freed, because the content pointer belongs to
    // the buffer.
    const std::string Result(reinterpret_cast<const char*>(::xmlBufferContent(pBuffer)));
    ::xmlBufferFree(pBuffer);
    return Result;
  }

  // Applies one step to the XML; the result, or the error text after "!".
  std::string SApply(TXmlTranslator* pStep, const std::string& Xml)
  {
    // Held until the function returns, on the failing path too. Callers pass a step made with new
    // and do not use it afterwards.
    TPtr<TXmlTranslator> pHeldStep(pStep);
    xmlDocPtr pDocument = gParseXmlMemory(Xml.data(), (int)Xml.size());
    EXPECT_NE(nullptr, pDocument) << Xml;
    // EXPECT_NE only records the failure and goes on, and the ASSERT form cannot be used in a
    // function that returns a value. The explicit return keeps a null document away from Apply.
    if (pDocument == nullptr)
    {
      return std::string();
    }

    std::string Result;
    // The exception is caught around Apply alone, so the document is freed below whether the step
    // worked or threw a readable error.
    const std::string Error = SError([&] { pStep->Apply(pDocument); });
    // A dumped root begins with an angle bracket, so the leading "!" cannot be confused with a
    // result.
    Result = Error.empty() ? SDump(pDocument) : "!" + Error;
    ::xmlFreeDoc(pDocument);
    return Result;
  }

  TXmlTranslator* SStep(TXmlProcessor* pProcessor)
  {
    TXmlTranslator* pStep = new TXmlTranslator();
    pStep->AddProcessor(pProcessor);
    return pStep;
  }
}

// =================================================================================================

TEST_F(TDocumentTranslatorTest, VersionStepsRunFromTheFileVersionOn)
{
  // The name is that of the root element in the file, and the translator has to be registered
  // before the first load that needs it.
  TDocumentTranslator::SRegister(TString("TranslatedDocument"), SCreateThreeStepTranslator());

  struct TCase
  {
    std::string mFile;
    int mCount;
    std::string mName;
    std::vector<std::string> mCalls;
  };

  // With version 1 the first step is skipped, so Counter keeps its old name and its 5 is ignored:
  // the count is the 9 from Count, while Title still becomes Name. With version 3 Title is not
  // renamed either, which leaves the name empty. The third case has neither Title nor Obsolete, so
  // a step whose path selects nothing must not stop the load.
  const std::vector<TCase> Cases = {
    // version 1: XML steps 1 and 2 before reading, then function lists 1 and 2
    { SFile(" doc_version=\"1\""), 9, "t", { "1", "1b", "2:9:t" } },
    // no version is version 0: everything runs; the renamed count is read
    // first, then the later element of that name overrides it
    { SFile(""), 9, "t", { "0", "1", "1b", "2:9:t" } },
    { "<TranslatedDocument doc_version=\"0\"><Counter>5</Counter></TranslatedDocument>",
      5, "", { "0", "1", "1b", "2:5:" } },
    // the current version runs nothing
    { SFile(" doc_version=\"3\""), 9, "", {} },
  };

  for (const TCase& Case : Cases)
  {
    sUpgradeCalls.clear();
    // A new document for each case, so that a value left by the previous load cannot pass for one
    // that was read.
    TPtr<TTranslatedDocument> pDocument(new TTranslatedDocument());
    pDocument->XmlDocument()->LoadFromMemory(SBytes(Case.mFile));

    EXPECT_EQ(Case.mCount, pDocument->mCount.Value()) << Case.mFile;
    EXPECT_EQ(Case.mName, SUtf8(pDocument->mName.Value())) << Case.mFile;
    EXPECT_EQ(Case.mCalls, sUpgradeCalls) << Case.mFile;
  }

  // a newer file is refused before anything is read or upgraded
  sUpgradeCalls.clear();
  TPtr<TTranslatedDocument> pDocument(new TTranslatedDocument());
  // Three steps are registered, so version 4 is the first one that is too new. The fresh document
  // still shows -1 afterwards.
  EXPECT_EQ("'[BinStream]' was saved with an incompatible, more recent version of Morvex2.",
    SError([&] { pDocument->XmlDocument()->LoadFromMemory(SBytes(SFile(" doc_version=\"4\""))); }));
  EXPECT_EQ(-1, pDocument->mCount.Value());
  EXPECT_TRUE(sUpgradeCalls.empty());

  // saving writes the current version
  TArray<char> Saved;
  // The document saved here is the one that has just refused a version 4 file. The 3 it writes
  // comes from the translator's steps and not from the last file it was given.
  pDocument->XmlDocument()->SaveToMemory(Saved, false);
  EXPECT_NE(std::string::npos,
    std::string(Saved.FirstRead(), Saved.Size()).find("<TranslatedDocument doc_version=\"3\">"));
  EXPECT_EQ(3, pDocument->XmlDocument()->CurrentVersion());
}

TEST_F(TDocumentTranslatorTest, StepsCanRenameTheRootAndFailuresEndTheLoad)
{
  TDocumentTranslator* pTranslator = new TDocumentTranslator();
  pTranslator->BeginVersion();
  pTranslator->AddRenameNodeProcessor(TString("/OldDocument"), TString("TranslatedDocument"));
  pTranslator->EndVersion();
  // Registered under the old name, because the translator is looked up before its step has renamed
  // the root. The file has no version attribute, so it counts as version 0 and the single step
  // runs.
  TDocumentTranslator::SRegister(TString("OldDocument"), pTranslator);

  // the root name is checked after the steps ran
  TPtr<TTranslatedDocument> pDocument(new TTranslatedDocument());
  pDocument->XmlDocument()->LoadFromMemory(SBytes("<OldDocument><Count>4</Count></OldDocument>"));
  EXPECT_EQ(4, pDocument->mCount.Value());

  // a step that fails passes its error on, and nothing is read
  TDocumentTranslator* pBroken = new TDocumentTranslator();
  pBroken->BeginVersion();
  // The bracket is never closed, so this is not a valid XPath expression. Adding it raises
  // nothing; the error appears when the step is applied during the load.
  pBroken->AddRemoveNodeProcessor(TString("//Count["));
  pBroken->EndVersion();
  TDocumentTranslator::SRegister(TString("TranslatedDocument"), pBroken);

  EXPECT_EQ("There was an error while upgrading a document:\n"
    "Failed to remove the node(s) '//Count['.",
    SError([&] { pDocument->XmlDocument()->LoadFromMemory(SBytes(
      "<TranslatedDocument><Count>8</Count></TranslatedDocument>")); }));
  // The same document is used again: the 4 of the first load is still there, so the 8 of the
  // failed file never reached the member.
  EXPECT_EQ(4, pDocument->mCount.Value());
}

TEST_F(TDocumentTranslatorTest, RegistryKeepsTheFirstTranslatorOfAName)
{
  EXPECT_EQ(nullptr, TDocumentTranslator::SFind(TString("Bank")));

  TDocumentTranslator* pFirst = new TDocumentTranslator();
  // A step without processors or functions still counts, so a version can be raised without any
  // change to the XML. It also gives this translator a count of 1, which tells it from the
  // three-step one.
  pFirst->BeginVersion();
  pFirst->EndVersion();
  TDocumentTranslator::SRegister(TString("Bank"), pFirst);
  // The second registration under the same name has no effect: the lookup below still returns
  // pFirst, with 1 step and not 3.
  TDocumentTranslator::SRegister(TString("Bank"), SCreateThreeStepTranslator());
  // The names are registered out of alphabetical order, and each must still be found afterwards.
  TDocumentTranslator::SRegister(TString("Alpha"), SCreateThreeStepTranslator());
  TDocumentTranslator::SRegister(TString("Zulu"), new TDocumentTranslator());

  EXPECT_EQ(pFirst, TDocumentTranslator::SFind(TString("Bank")));
  EXPECT_EQ(1, TDocumentTranslator::SFind(TString("Bank"))->NumberOfVersionSteps());
  EXPECT_EQ(3, TDocumentTranslator::SFind(TString("Alpha"))->NumberOfVersionSteps());
  EXPECT_EQ(0, TDocumentTranslator::SFind(TString("Zulu"))->NumberOfVersionSteps());
  // Names are compared with their case, so "bank" does not find "Bank".
  EXPECT_EQ(nullptr, TDocumentTranslator::SFind(TString("bank")));

  // processors and functions outside of a step are dropped
  TPtr<TDocumentTranslator> pLoose(new TDocumentTranslator());
  // No BeginVersion came before these calls, so there is no step to take them. They are ignored
  // without an error, and both counts stay 0.
  pLoose->AddRemoveNodeProcessor(TString("/x"));
  pLoose->AddUpgradeFunction(SRecordStep0);
  EXPECT_EQ(0, pLoose->NumberOfVersionSteps());
  EXPECT_EQ(0, pLoose->NumberOfUpgradeFunctionLists());
}

// -------------------------------------------------------------------------------------------------

TEST_F(TXmlProcessorTest, ProcessorsEditTheSelectedNodes)
{
  struct TCase
  {
    // A raw pointer made while the table is built. The loop puts each processor into exactly one
    // step, so an entry must not be applied twice.
    TXmlProcessor* mpProcessor;
    std::string mXml;
    std::string mExpected;
  };

  // The results are compared as exact text, so the order of the siblings counts. A move appends:
  // t2 already has the child u and ends with u followed by s. Sources arrive in document order,
  // which puts the s with 1 before the s with 2. Where no target is selected, the source stays
  // where it was.
  const std::vector<TCase> Cases = {
    // an element and one of its descendants: the descendant goes first
    { new TRemoveNodeXmlProcessor(TString("//x")),
      "<r><x><x/><y/></x><y/></r>", "<r><y/></r>" },
    { new TRemoveNodeXmlProcessor(TString("//@a")),
      "<r><e a=\"1\" b=\"2\"/></r>", "<r><e b=\"2\"/></r>" },
    // selecting nothing is no failure
    { new TRemoveNodeXmlProcessor(TString("//none")), "<r/>", "<r/>" },
    { new TRenameNodeXmlProcessor(TString("//old"), TString("new")),
      "<r><old>1</old><a><old/></a></r>", "<r><new>1</new><a><new/></a></r>" },
    { new TChangeAttributeValueXmlProcessor(TString("//p"), TString("name"), TString("Main Back")),
      "<r><p name=\"MainBack\"/><p/><q name=\"x\"/></r>",
      "<r><p name=\"Main Back\"/><p/><q name=\"x\"/></r>" },
    // one copy under every target, then the source is gone
    { new TMoveNodeXmlProcessor(TString("/r/s"), TString("/r/t1|/r/t2")),
      "<r><s>1</s><t1/><t2><u/></t2></r>", "<r><t1><s>1</s></t1><t2><u/><s>1</s></t2></r>" },
    { new TMoveNodeXmlProcessor(TString("//s"), TString("/r/t")),
      "<r><s>1</s><a><s>2</s></a><t/></r>", "<r><a/><t><s>1</s><s>2</s></t></r>" },
    { new TMoveNodeXmlProcessor(TString("/r/s"), TString("//none")),
      "<r><s/></r>", "<r><s/></r>" },
    // a source inside another moves with it; a target inside a source gets nothing
    { new TMoveNodeXmlProcessor(TString("//s"), TString("/r/t|//s")),
      "<r><s><s/></s><t/></r>", "<r><t><s><s/></s></t></r>" },
  };

  for (const TCase& Case : Cases)
  {
    EXPECT_EQ(Case.mExpected, SApply(SStep(Case.mpProcessor), Case.mXml)) << Case.mXml;
  }
}

TEST_F(TXmlProcessorTest, InvalidExpressionsRaiseTheProcessorsErrors)
{
  // The "!" is put in front by SApply; the rest is the common first line of the messages, and each
  // case adds the line of its processor.
  const std::string Prefix = "!There was an error while upgrading a document:\n";

  struct TCase
  {
    TXmlProcessor* mpProcessor;
    std::string mExpected;
  };

  const std::vector<TCase> Cases = {
    { new TRemoveNodeXmlProcessor(TString("//[")),
      Prefix + "Failed to remove the node(s) '//['." },
    { new TMoveNodeXmlProcessor(TString("//["), TString("/r")),
      Prefix + "Failed to move the node(s) '//[' to '/r'." },
    { new TMoveNodeXmlProcessor(TString("/r/s"), TString("/r/(")),
      Prefix + "Failed to move the node(s) '/r/s' to '/r/('." },
    { new TRenameNodeXmlProcessor(TString("//["), TString("x")),
      Prefix + "Failed to rename the node(s) '//['." },
    { new TChangeAttributeValueXmlProcessor(TString("//["), TString("name"), TString("x")),
      Prefix + "Failed to change the attribute value of 'name' in node(s) '//['." },
  };

  for (const TCase& Case : Cases)
  {
    // The document contains r and s, so the valid source "/r/s" does select a node. In the third
    // case only the target expression can therefore be the cause of the failure.
    EXPECT_EQ(Case.mExpected, SApply(SStep(Case.mpProcessor), "<r><s/></r>"));
  }
}

TEST_F(TXmlProcessorTest, ProcessorsOfAStepRunInOrderOnTheChangedTree)
{
  // the skin colour themes' upgrade: rename a property, gather properties
  // under the root, empty and then drop an obsolete container
  TXmlTranslator* pStep = new TXmlTranslator();
  // This has to come first: the next processor looks for "Main Back", a name that does not exist
  // in the tree until this one has run.
  pStep->AddProcessor(new TChangeAttributeValueXmlProcessor(
    TString("//Property[@name='MainBack']"), TString("name"), TString("Main Back")));
  pStep->AddProcessor(new TMoveNodeXmlProcessor(
    TString("//Property[@name='Main Back']"), TString("/SkinColors")));
  // Moves what is left in the container, here only the property Text. "Main Back" was moved out
  // before, so it stands first under the root.
  pStep->AddProcessor(new TMoveNodeXmlProcessor(
    TString("/SkinColors/Property[@name='mpSkinColors']/*"), TString("/SkinColors")));
  // Must be last, since removing the container earlier would take the properties inside it along.
  pStep->AddProcessor(new TRemoveNodeXmlProcessor(
    TString("/SkinColors/Property[@name='mpSkinColors']")));
  // Counted before SApply, because the step is not to be used after that call.
  EXPECT_EQ(4, pStep->NumberOfProcessors());

  EXPECT_EQ("<SkinColors><Property name=\"Main Back\">1</Property>"
    "<Property name=\"Text\">2</Property></SkinColors>",
    SApply(pStep, "<SkinColors><Property name=\"mpSkinColors\">"
      "<Property name=\"MainBack\">1</Property><Property name=\"Text\">2</Property>"
      "</Property></SkinColors>"));
}
