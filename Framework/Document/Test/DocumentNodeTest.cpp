/*
 * Exercises the document tree: naming, member registration, tree and state hooks, change reports
 * to a root, paths, loading and saving, and cloning. The node and root classes at the top turn
 * hooks and reports into text lines in one shared list, sEvents, so a test can compare the order
 * of events across several nodes with an expected sequence. A typical test builds a small tree,
 * clears sEvents just before the step it checks, runs that step and compares the list. Without
 * that clear, the lines logged while building the tree would be part of the comparison. The
 * fixture starts the document environment for each test and ends it after the test's nodes are
 * gone.
 */
#include "Framework/CoreTypes/Source/Color.h"
#include "Framework/CoreTypes/Source/Command.h"
#include "Framework/CoreTypes/Source/Cpu.h"
#include "Framework/CoreTypes/Source/Exception.h"
#include "Framework/CoreTypes/Source/Point.h"
#include "Framework/CoreTypes/Source/Singleton.h"
#include "Framework/CoreTypes/Source/String.h"
#include "Framework/CoreTypes/Source/SystemGlobals.h"
#include "Framework/CoreTypes/Source/ThreadCommunicator.h"
#include "Framework/CoreTypes/Source/ThreadManager.h"
#include "Framework/CoreTypes/Source/WeakPtr.h"

#include "Framework/Document/Source/DocumentByteBag.h"
#include "Framework/Document/Source/DocumentList.h"
#include "Framework/Document/Source/DocumentNode.h"
#include "Framework/Document/Source/DocumentTypesInit.h"
#include "Framework/Document/Source/DocumentRoot.h"
#include "Framework/Document/Source/ObservableList.h"
#include "Framework/Document/Source/Value.h"
#include "Framework/Document/Source/XmlDocument.h"
#include "Framework/Document/Source/XmlNode.h"

#include "Framework/Document/Test/DocumentTestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

// Test classes live in the global namespace, so that their class names are
// exactly the ones the naming rules are shown with.

// ---------------------------------------------------------------------------
// Events of the nodes below, in the order they happened.

static std::vector<std::string> sEvents;

// Smallest node with a saved member. Its name is also used as a template argument in the naming
// tests, where TDocumentList<TKeyBinding> becomes the element "DocumentList_of_KeyBinding_".
class TKeyBinding : public TDocumentNode
{
public:
  // The constructors here that register members follow one order: PrepareMemberRegistration, then
  // the AddMember and AddChild calls, then UpdateXmlElementName. The last call belongs in the
  // constructor body of the class that is to give the name, because while a constructor runs the
  // object's dynamic type is that constructor's class.
  TKeyBinding()
  {
    PrepareMemberRegistration();
    AddMember(&mName, SMemberNameToKey("mName"), kSave);
    UpdateXmlElementName();
  }

  TObservableBaseType<TString> mName;
};

// Exists for its nested class: "TAudioPluginShell::TDocument" has a scope separator followed by
// "T", which the naming rules turn into a dot, giving "AudioPluginShell.Document".
class TAudioPluginShell
{
public:
  class TDocument : public TDocumentNode
  {
  public:
    TDocument() { UpdateXmlElementName(); }
  };
};

// Logs its hooks as "<name>:<hook>".
class TProbeNode : public TDocumentNode
{
public:
  // The default name lets the node be created without arguments, as TClonedProbe and the factory
  // registered for cloning do. Where several probes take part, each needs its own name, or their
  // log lines can't be told apart.
  explicit TProbeNode(const std::string& Name = "probe") : mName(Name)
  {
    PrepareMemberRegistration();
    AddMember(&mValue, SMemberNameToKey("mValue"), kSave | kUndo);
    UpdateXmlElementName();
  }

  // Appends to the list all nodes and roots share, so the position of a line also tells when it
  // happened relative to the hooks of other nodes.
  void Log(const std::string& Hook) { sEvents.push_back(mName + ":" + Hook); }

  void OnModified() override { Log("Modified"); }
  void OnModifiedFlagCleared() override { Log("ModifiedFlagCleared"); }
  void OnParentWillBeSet() override { Log("ParentWillBeSet"); }
  void OnParentSet() override { Log("ParentSet"); }
  void OnParentWillBeCleared() override { Log("ParentWillBeCleared"); }
  void OnParentCleared() override { Log("ParentCleared"); }
  // The root passed to this hook and the next is not logged. A test that cares which root it was
  // has to ask Root() afterwards.
  void OnAddedToRoot(TDocumentNode* pRoot) override { Log("AddedToRoot"); }
  void OnRemovedFromRoot(TDocumentNode* pOldRoot) override { Log("RemovedFromRoot"); }
  void OnBeginUndoRedo() override { Log("BeginUndoRedo"); }
  void OnEndUndoRedo() override { Log("EndUndoRedo"); }
  void OnBeginLoad() override { Log("BeginLoad"); }
  // The outcome becomes part of the line, so a load that ended badly can't be mistaken for a good
  // one in a comparison. OnEndSave does the same.
  void OnEndLoad(bool Success) override { Log(Success ? "EndLoad(true)" : "EndLoad(false)"); }
  void OnLoaded() override { Log("Loaded"); }
  void OnPrepareSave() override { Log("PrepareSave"); }
  void OnBeginSave() override { Log("BeginSave"); }
  void OnEndSave(bool Success) override { Log(Success ? "EndSave(true)" : "EndSave(false)"); }
  // Asked during a save, so a test can flip mOmit between two saves of the same node.
  bool OmitWhenSaving() const override { return mOmit; }

  std::string mName;
  bool mOmit = false;
  TObservableBaseType<int> mValue;
};

// Answers the recording questions and logs every report it receives.
class TTestRoot : public TDocumentRoot
{
public:
  // Registers no members of its own. Tests attach their nodes with AddChild, and the flags given
  // there decide which passes and reports include them.
  TTestRoot()
  {
    UpdateXmlElementName();
  }

  void Log(const std::string& Text) { sEvents.push_back("root:" + Text); }

  // Logs the name alone; the merge arguments leave no trace in the log.
  void SetManeuverName(const TString& Name, bool Merge, float MergeIntervalMs) override
  {
    Log("Maneuver " + SUtf8(Name));
  }
  // Remembers the owner before answering, so owners whose changes are refused are listed too. It
  // writes nothing to sEvents, which keeps the expected sequences free of these questions.
  bool ShouldRecordChangeOf(TDocumentNode* pOwner) override
  {
    mOwnersAsked.push_back(pOwner);
    return mRecord;
  }

  // SMemberKey names the value as seen from its owner: a member registered as "Watched" logs as
  // "Watched", while an element of the list "Colors" logs under the list's item name, "Color".
  void OnValueWillChange(TDocumentNode* pOwner, TObservable* pValue) override
  {
    Log("ValueWillChange " + SUtf8(SMemberKey(pOwner, pValue)));
  }
  // The " modified" suffix captures the owner's flag at the moment of the report. A test that
  // expects it therefore checks that the owner is marked before the root hears of the change, not
  // merely at some later time.
  void OnValueChanged(TDocumentNode* pOwner, TObservable* pValue) override
  {
    Log("ValueChanged " + SUtf8(SMemberKey(pOwner, pValue)) +
      (pOwner->IsModified() ? " modified" : ""));
  }

  // Adds " in list" when the node already has the list as its parent, which shows whether the
  // parent was set before or after this report.
  void OnDocumentListWillInsert(TDocumentNode* pOwner, TDocumentListBase* pList,
    int Index, TDocumentNode* pNode) override
  {
    Log("ListWillInsert " + std::to_string(Index) +
      (pNode->Parent() == pList ? " in list" : ""));
  }
  void OnDocumentListInserted(TDocumentNode* pOwner, TDocumentListBase* pList,
    int Index, TDocumentNode* pNode) override
  {
    Log("ListInserted " + std::to_string(Index));
  }
  void OnDocumentListWillRemove(TDocumentNode* pOwner, TDocumentListBase* pList,
    int Index, TDocumentNode* pNode) override
  {
    Log("ListWillRemove " + std::to_string(Index));
  }
  // Uses the same suffix the other way round: a line without " in list" shows that the element had
  // lost its parent by the time the removal was reported.
  void OnDocumentListRemoved(TDocumentNode* pOwner, TDocumentListBase* pList,
    int Index, TDocumentNode* pNode) override
  {
    Log("ListRemoved " + std::to_string(Index) +
      (pNode->Parent() == pList ? " in list" : ""));
  }
  void OnDocumentListWillSwap(TDocumentNode* pOwner, TDocumentListBase* pList,
    int Index, int OtherIndex) override
  {
    Log("ListWillSwap " + std::to_string(Index) + " " + std::to_string(OtherIndex));
  }
  void OnDocumentListSwapped(TDocumentNode* pOwner, TDocumentListBase* pList,
    int Index, int OtherIndex) override
  {
    Log("ListSwapped " + std::to_string(Index) + " " + std::to_string(OtherIndex));
  }

  void OnObservableListWillInsert(TDocumentNode* pOwner, TObservableListBase* pList,
    int Index, TSerializable* pElement) override
  {
    Log("ObservableListWillInsert " + std::to_string(Index));
  }
  // Logs the element's text as well as its index, so a colour of 1, 2, 3 inserted at the front
  // reads "ObservableListInserted 0 1,2,3".
  void OnObservableListInserted(TDocumentNode* pOwner, TObservableListBase* pList,
    int Index, TSerializable* pElement) override
  {
    Log("ObservableListInserted " + std::to_string(Index) + " " + SUtf8(pElement->ToString()));
  }
  void OnObservableListWillRemove(TDocumentNode* pOwner, TObservableListBase* pList,
    int Index, TSerializable* pElement) override
  {
    Log("ObservableListWillRemove " + std::to_string(Index));
  }
  // Reads the index and leaves the element alone.
  void OnObservableListRemoved(TDocumentNode* pOwner, TObservableListBase* pList,
    int Index, TSerializable* pElement) override
  {
    Log("ObservableListRemoved " + std::to_string(Index));
  }
  void OnObservableListWillSwap(TDocumentNode* pOwner, TObservableListBase* pList,
    int Index, int OtherIndex) override
  {
    Log("ObservableListWillSwap");
  }
  void OnObservableListSwapped(TDocumentNode* pOwner, TObservableListBase* pList,
    int Index, int OtherIndex) override
  {
    Log("ObservableListSwapped");
  }

  void OnByteBagWillChange(TDocumentNode* pOwner, TDocumentByteBag* pBag) override
  {
    Log("ByteBagWillChange");
  }
  void OnByteBagChanged(TDocumentNode* pOwner, TDocumentByteBag* pBag) override
  {
    Log("ByteBagChanged");
  }

  // The answer to ShouldRecordChangeOf. Setting it to false makes the root refuse changes from
  // then on, which is how tests check that unrecorded changes stay silent.
  bool mRecord = true;
  // Plain pointers that keep nothing alive. They serve for identity comparison and are not
  // dereferenced here.
  std::vector<TDocumentNode*> mOwnersAsked;
};

// One of every value kind the document model stores.
class TValuesNode : public TDocumentNode
{
public:
  // The byte bag is created in the initializer list, so it exists when AddChild registers it in
  // the body. The other values are members registered by address and live as long as the node.
  TValuesNode() : mpBytes(new TDocumentByteBag())
  {
    PrepareMemberRegistration();
    AddMember(&mInt, SMemberNameToKey("mInt"), kSave);
    AddMember(&mFloat, SMemberNameToKey("mFloat"), kSave);
    AddMember(&mBool, SMemberNameToKey("mBool"), kSave);
    AddMember(&mText, SMemberNameToKey("mText"), kSave);
    AddMember(&mColor, SMemberNameToKey("mColor"), kSave);
    AddMember(&mPoint, SMemberNameToKey("mPoint"), kSave);
    AddMember(&mIntList, SMemberNameToKey("mIntList"), kSave);
    AddChild(mpBytes, SMemberNameToKey("mpBytes"), kSave, -1);
    UpdateXmlElementName();
  }

  TObservableBaseType<int> mInt;
  TObservableBaseType<float> mFloat;
  TObservableBaseType<bool> mBool;
  TObservableBaseType<TString> mText;
  TObservableBaseType<TColor> mColor;
  TObservableBaseType<TPointT<int> > mPoint;
  // Saved as one element with its numbers separated by spaces, as in "1 2 3", unlike
  // TObservableList, whose entries are objects of their own that can be observed and addressed by
  // path.
  TSerializableList<int> mIntList;
  TPtr<TDocumentByteBag> mpBytes;
};

// Members under every flag combination that matters, a comment between
// two of them, and a probe child.
class TFlagsNode : public TDocumentNode
{
public:
  // Registration order matters: the mirror nodes, and with them the elements and the comment in
  // the saved XML, follow the order of these calls. The child is passed with -1 and ends up behind
  // everything registered before it.
  TFlagsNode() : mpChild(new TProbeNode("child"))
  {
    PrepareMemberRegistration();
    AddMember(&mSaved, SMemberNameToKey("mSaved"), kSave);
    AddXmlComment("between");
    AddMember(&mWatched, SMemberNameToKey("mWatched"), kSave | kUndo);
    // Read from a document when present but left out on saving.
    AddMember(&mLoadOnly, SMemberNameToKey("mLoadOnly"), kLoad);
    // With no flag the member gets no mirror node, so it is neither saved nor loaded, yet it is
    // still registered and can be found by its path "/Transient".
    AddMember(&mTransient, SMemberNameToKey("mTransient"), 0);
    // With kUndo on a list, both the list's own changes and changes of its elements are reported.
    AddMember(&mColors, SMemberNameToKey("mColors"), kSave | kUndo);
    AddChild(mpChild, SMemberNameToKey("mpChild"), kSave | kUndo, -1);
    UpdateXmlElementName();
  }

  TObservableBaseType<int> mSaved;
  TObservableBaseType<int> mWatched;
  TObservableBaseType<int> mLoadOnly;
  TObservableBaseType<int> mTransient;
  TObservableList<TObservableBaseType<TColor> > mColors;
  TPtr<TProbeNode> mpChild;
};

// Remembers the node it was cloned from.
class TClonedProbe : public TProbeNode
{
public:
  // Keeps a plain pointer for comparison. The original must outlive any use beyond that.
  void OnCloned(TDocumentNode* pOriginal) override { mpClonedFrom = pOriginal; }
  // Returns the base pointer so that it fits SRegisterClass, like the factory functions below.
  static TDocumentNode* SCreate() { return new TClonedProbe(); }

  TDocumentNode* mpClonedFrom = nullptr;
};

// Factories for Clone, which needs a class to be registered under its class name before it can
// create an object of it. Each test registers what it clones.
static TDocumentNode* SCreateFlagsNode() { return new TFlagsNode(); }
static TDocumentNode* SCreateValuesNode() { return new TValuesNode(); }

// ---------------------------------------------------------------------------

namespace
{
  // Brings up what documents need in the test's thread (kGui) unless it
  // already runs, and takes down only what it started. Failing loads write
  // their exceptions into the log, which goes to the test run's folder.
  class TDocumentTestEnvironment : public TDocumentTestCore, public TDocumentTestMessages
  {
  public:
    // The base class brings up threads, strings and system globals before this body runs, so the
    // document types are initialised on top of a running core. On the way down the order is
    // reversed: this class's destructor body runs before the base destructors.
    TDocumentTestEnvironment()
      : TDocumentTestCore(kThreadsStringsAndSystemGlobals)
    {
      DocumentTypesInit();
    }

    ~TDocumentTestEnvironment()
    {
      // Runs the commands still queued while the document types exist. After DocumentTypesExit
      // they would find them gone.
      TThreadCommunicator::SThreadCommunicator()->ProcessCommandsForAllThreads();

      DocumentTypesExit();
    }
  };

  // GoogleTest builds a new fixture for each test, so every test has its own environment. Nodes
  // held by a test's local pointers are released at the end of the test body, before mEnvironment
  // is destroyed.
  class TDocumentNodeTest : public ::testing::Test
  {
  protected:
    // sEvents is static and outlives a test, so lines from the previous test would otherwise leak
    // into the next. The environment is already constructed at this point, which means anything
    // logged while it started is dropped too.
    void SetUp() override
    {
      sEvents.clear();
    }

    TDocumentTestEnvironment mEnvironment;
  };

  // Takes the length from the array, since saved bytes need no terminating zero.
  std::string SText(const TArray<char>& Bytes)
  {
    return std::string(Bytes.FirstRead(), Bytes.Size());
  }

  // A bag without data gives an empty string, because std::string must not be built from a null
  // pointer. The explicit size keeps zero bytes inside the data.
  std::string SBytes(const TDocumentByteBag* pBag)
  {
    return pBag->Data() ? std::string(pBag->Data(), pBag->Size()) : std::string();
  }

  // Lists the mirror nodes in document order. XML comments show up as "<Comment>", so their
  // position among the members can be compared as well.
  std::vector<std::string> SChildNames(TXmlNode* pXmlNode)
  {
    std::vector<std::string> Names;
    for (int i = 0; i < pXmlNode->NumberOfChildren(); ++i)
    {
      Names.push_back(SUtf8(pXmlNode->ChildNameAt(i)));
    }
    return Names;
  }

  // Short name for expected logs. They are written in extra parentheses, (TLog{ ... }), because
  // the preprocessor doesn't treat braces as grouping and would split the macro argument at the
  // commas.
  typedef std::vector<std::string> TLog;
}

// ---------------------------------------------------------------------------
// Naming

TEST_F(TDocumentNodeTest, ClassNamesGiveTypeAndElementNames)
{
  struct TCase
  {
    const char* mClassName;
    const char* mTypeName;
    const char* mElementName;
  };
  // The type name drops the "T" at the start, after "::" and after "<", and "::" becomes a dot.
  // The element name goes further, since angle brackets can't stand in an XML name: "<T" becomes
  // "_of_" and ">" becomes "_", so "TDocumentList<TKeyBinding>" gives
  // "DocumentList_of_KeyBinding_".
  const TCase Cases[] = {
    { "TAudioPluginShell::TDocument", "AudioPluginShell.Document", "AudioPluginShell.Document" },
    { "TDocumentList<TKeyBinding>", "DocumentList<KeyBinding>", "DocumentList_of_KeyBinding_" },
    { "TDocumentByteBag", "DocumentByteBag", "DocumentByteBag" },
    // Without the leading "T" the first letter stays; only the replacements run.
    { "Foo::TBar", "Foo.Bar", "Foo.Bar" },
    { "tKeyBinding", "tKeyBinding", "tKeyBinding" },
    // Template arguments that do not start with "T" keep their "<".
    { "TSerializableList<int>", "SerializableList<int>", "SerializableList<int_" },
  };

  for (const TCase& Case : Cases)
  {
    // Adds the class name to failure messages, which would otherwise not say which row of the
    // table failed.
    SCOPED_TRACE(Case.mClassName);
    EXPECT_EQ(SUtf8(TDocumentNode::SClassNameToTypeName(Case.mClassName)), Case.mTypeName);
    EXPECT_EQ(SUtf8(TDocumentNode::SClassNameToElementName(Case.mClassName)),
      Case.mElementName);
    // Served from the cache the second time, with the same result.
    EXPECT_EQ(SUtf8(TDocumentNode::SClassNameToElementName(Case.mClassName)),
      Case.mElementName);
  }
}

TEST_F(TDocumentNodeTest, RunTimeTypesGiveTheClassNamesOfTheirSource)
{
  // The type-information name of TDocumentList<TKeyBinding>.
  const TString ClassName = gClassNameFromTypeInfoName("13TDocumentListI11TKeyBindingE");
  EXPECT_EQ(SUtf8(ClassName), "TDocumentList<TKeyBinding>");
  EXPECT_EQ(SUtf8(TDocumentNode::SClassNameToElementName(ClassName)),
    "DocumentList_of_KeyBinding_");

  const TPtr<TDocumentList<TKeyBinding> > pList(new TDocumentList<TKeyBinding>());
  EXPECT_EQ(SUtf8(pList->ClassName()), "TDocumentList<TKeyBinding>");
  // The pointer is passed as a TDocumentNode, yet the name is that of the object's real class.
  EXPECT_EQ(SUtf8(gTypeName<TDocumentNode>(pList)), "TDocumentList<TKeyBinding>");
  EXPECT_EQ(SUtf8(pList->TypeName()), "DocumentList<KeyBinding>");
  EXPECT_EQ(SUtf8(TDocumentNode::SClassNameToElementName(pList->ClassName())),
    "DocumentList_of_KeyBinding_");

  const TPtr<TAudioPluginShell::TDocument> pDocument(new TAudioPluginShell::TDocument());
  EXPECT_EQ(SUtf8(pDocument->TypeName()), "AudioPluginShell.Document");
  EXPECT_EQ(SUtf8(pDocument->XmlDocument()->RootElementName()), "AudioPluginShell.Document");

  // Without an object there is no dynamic type to ask, so the static type of the template argument
  // is used.
  EXPECT_EQ(SUtf8(gTypeName<TDocumentNode>(nullptr)), "TDocumentNode");
}

// UpdateXmlElementName run by a base constructor sees the base as the current class. A derived
// class that doesn't call it again therefore keeps the base's element name, here "DocumentNode",
// whatever its own name is.
TEST_F(TDocumentNodeTest, RootElementNameIsThatOfTheClassThatRegisteredLast)
{
  // A class that does not call UpdateXmlElementName keeps the base's name.
  class TSilent : public TDocumentNode { };
  const TPtr<TSilent> pSilent(new TSilent());
  EXPECT_EQ(SUtf8(pSilent->XmlDocument()->RootElementName()), "DocumentNode");

  const TPtr<TKeyBinding> pBinding(new TKeyBinding());
  EXPECT_EQ(SUtf8(pBinding->XmlDocument()->RootElementName()), "KeyBinding");
}

TEST_F(TDocumentNodeTest, ListKeysGiveItemKeys)
{
  // Endings are tried as suffixes of a longer key. "StepIndices" ends in "Indices" and gives
  // "StepIndex", but "Indices" alone just loses its "s". "List" alone and "Data" have nothing to
  // cut and get "Item" appended, or "_item" for the lower-case "data". In "Values__List" the cut
  // leaves "Values__", one underscore goes, and the result "Values_" is not shortened further.
  const std::pair<const char*, const char*> Cases[] = {
    { "Categories", "Category" },
    { "List", "ListItem" },
    { "KeyBindings", "KeyBinding" },
    // A key that equals a suffix does not take that suffix's rule.
    { "Indices", "Indice" },
    { "StepIndices", "StepIndex" },
    { "stepindices", "stepindex" },
    { "StepSequence", "Step" },
    { "EffectList", "Effect" },
    { "effectlist", "effect" },
    { "NoteMap", "Note" },
    { "ColorPalette", "Color" },
    { "Data", "DataItem" },
    { "data", "data_item" },
    // A trailing "_" left by a cut goes once.
    { "Effect_List", "Effect" },
    { "Values__List", "Values_" },
  };

  for (const auto& Case : Cases)
  {
    EXPECT_EQ(SUtf8(TDocumentNode::SListNameToItemName(Case.first)), Case.second)
      << Case.first;
  }
}

TEST_F(TDocumentNodeTest, MemberNamesGiveKeys)
{
  // The prefix "m" or "mp" is removed and a name without one stays as it is. With a bracket,
  // "mSteps[Index]" becomes "Steps", then "Step", then "StepIndex". The closing bracket is
  // optional, as "mpParameters[3" shows.
  const std::pair<const char*, const char*> Cases[] = {
    { "mpCategories", "Categories" },
    { "mAntiAlias", "AntiAlias" },
    { "mpKeyBindings", "KeyBindings" },
    { "Volume", "Volume" },
    // Singular before the bracket, the bracket text appended without brackets.
    { "mSteps[Index]", "StepIndex" },
    { "mpParameters[3", "Parameter3" },
  };

  for (const auto& Case : Cases)
  {
    EXPECT_EQ(SUtf8(TDocumentNode::SMemberNameToKey(Case.first)), Case.second) << Case.first;
  }
  // The chain a registered list goes through: the member name gives the key "KeyBindings", and the
  // key gives the name of its items.
  EXPECT_EQ(SUtf8(TDocumentNode::SListNameToItemName(
    TDocumentNode::SMemberNameToKey("mpKeyBindings"))), "KeyBinding");
}

// ---------------------------------------------------------------------------
// Registration

TEST_F(TDocumentNodeTest, FlagsDecideMirrorNodesAndObservers)
{
  const TPtr<TFlagsNode> pNode(new TFlagsNode());

  // "Transient" is missing because it was registered without flags; the load-only member has a
  // mirror node since loading needs a place to read into.
  EXPECT_EQ(SChildNames(pNode->XmlDocument()),
    (std::vector<std::string>{ "Saved", "<Comment>", "Watched", "LoadOnly", "Colors", "Child" }));
  EXPECT_TRUE(pNode->HasMembers());

  // Only members registered for undo are observed.
  EXPECT_EQ(pNode->mSaved.NumberOfObservers(), 0);
  EXPECT_EQ(pNode->mWatched.NumberOfObservers(), 1);
  EXPECT_EQ(pNode->mLoadOnly.NumberOfObservers(), 0);
  EXPECT_EQ(pNode->mTransient.NumberOfObservers(), 0);

  // The list took the singular of its key and the node as its owner.
  EXPECT_EQ(SUtf8(pNode->mColors.ItemName()), "Color");
  // The owner is what lets a change inside the list be reported as a change of this node.
  EXPECT_EQ(pNode->mColors.OwnerNode(), pNode.Object());
  // The node listens for additions so that it can start observing elements that arrive later.
  EXPECT_EQ(pNode->mColors.ObservableWasAddedObservable()->NumberOfObservers(), 1);

  // The child's XML document is named by its key.
  EXPECT_EQ(pNode->mpChild->Parent(), pNode.Object());
  // Two different names: the first comes from the key the parent chose and names the child's
  // element inside the parent, the second comes from the child's class and names the root element
  // when the child is a document of its own.
  EXPECT_EQ(SUtf8(pNode->mpChild->XmlDocument()->Name()), "Child");
  EXPECT_EQ(SUtf8(pNode->mpChild->XmlDocument()->RootElementName()), "ProbeNode");
}

TEST_F(TDocumentNodeTest, RemovingRegistrationsUndoesThem)
{
  const TPtr<TFlagsNode> pNode(new TFlagsNode());

  // The returned record holds the key and flags of the removed registration, which would be enough
  // to register the member again the same way.
  const TDocumentNode::TRemovedProperty Watched = pNode->RemoveMember(&pNode->mWatched);
  EXPECT_EQ(SUtf8(Watched.mName), "Watched");
  EXPECT_EQ(Watched.mFlags, TDocumentNode::kSave | TDocumentNode::kUndo);
  EXPECT_EQ(pNode->mWatched.NumberOfObservers(), 0);

  const TDocumentNode::TRemovedProperty Colors = pNode->RemoveMember(&pNode->mColors);
  EXPECT_EQ(SUtf8(Colors.mName), "Colors");
  EXPECT_EQ(pNode->mColors.OwnerNode(), nullptr);
  EXPECT_EQ(pNode->mColors.ObservableWasAddedObservable()->NumberOfObservers(), 0);

  // Ends the registration and the parent link, not the child's life: mpChild still holds the node,
  // so its parent can be read afterwards.
  const TDocumentNode::TRemovedProperty Child = pNode->RemoveChild(pNode->mpChild);
  EXPECT_EQ(SUtf8(Child.mName), "Child");
  EXPECT_EQ(pNode->mpChild->Parent(), nullptr);

  // The comment stays although the member that followed it is gone; it is an entry of its own and
  // not tied to a neighbour.
  EXPECT_EQ(SChildNames(pNode->XmlDocument()),
    (std::vector<std::string>{ "Saved", "<Comment>", "LoadOnly" }));

  // Objects that are not registered (any more) change nothing.
  TObservableBaseType<int> Stranger;
  // For an object that isn't registered, the result is an empty key with no flags, and nothing is
  // thrown. Callers can tell the cases apart by the empty name.
  const TDocumentNode::TRemovedProperty None = pNode->RemoveMember(&Stranger);
  EXPECT_TRUE(None.mName.IsEmpty());
  EXPECT_EQ(None.mFlags, 0);
  // The second removal of the same child takes the same path as a stranger, so removing twice is
  // harmless to the remaining entries.
  EXPECT_TRUE(pNode->RemoveChild(pNode->mpChild).mName.IsEmpty());
  EXPECT_EQ(pNode->XmlDocument()->NumberOfChildren(), 3);
}

// ---------------------------------------------------------------------------
// Tree and state

TEST_F(TDocumentNodeTest, RootHooksRunAtTheTransitionsOnly)
{
  const TPtr<TTestRoot> pRoot(new TTestRoot());
  const TPtr<TTestRoot> pOtherRoot(new TTestRoot());
  const TPtr<TProbeNode> pParent(new TProbeNode("parent"));
  const TPtr<TProbeNode> pChild(new TProbeNode("child"));
  // The subtree is joined before it meets a root, so attaching the parent has to carry the news
  // down to a child whose own parent doesn't change.
  pParent->AddChild(pChild, "Child", TDocumentNode::kSave, -1);
  EXPECT_EQ(pChild->Root(), nullptr);
  EXPECT_EQ(pParent->Root(), nullptr);

  sEvents.clear();
  // The child gets AddedToRoot but no parent hooks, since just its root changed. The parent link
  // is complete before the root hook runs, so Parent() can be relied on there.
  pRoot->AddChild(pParent, "Parent", TDocumentNode::kSave, -1);
  EXPECT_EQ(sEvents, (TLog{ "parent:ParentWillBeSet", "parent:ParentSet",
    "parent:AddedToRoot", "child:AddedToRoot" }));
  EXPECT_EQ(pChild->Root(), pRoot.Object());
  EXPECT_EQ(pRoot->Root(), pRoot.Object());

  // The same parent again calls no hook.
  sEvents.clear();
  pParent->SetParent(pRoot);
  EXPECT_TRUE(sEvents.empty());

  // Moving from one root to another calls neither root hook.
  pRoot->RemoveChild(pParent);
  // Cleared after the removal, so that the expected sequence starts with the node detached.
  sEvents.clear();
  pParent->SetParent(pRoot);
  // The first four expected lines belong to the attachment above, the last two to this move. A
  // node that keeps anything per root can't rely on the root hooks to notice such a switch, but
  // Root() gives the new one at once.
  pParent->SetParent(pOtherRoot);
  EXPECT_EQ(sEvents, (TLog{ "parent:ParentWillBeSet", "parent:ParentSet",
    "parent:AddedToRoot", "child:AddedToRoot", "parent:ParentWillBeSet", "parent:ParentSet" }));
  EXPECT_EQ(pChild->Root(), pOtherRoot.Object());

  // Detaching: parents before children.
  sEvents.clear();
  // Both parent hooks come first, then the root hook runs for the node and its descendants,
  // mirroring the order of attaching.
  pParent->SetParent(nullptr);
  EXPECT_EQ(sEvents, (TLog{ "parent:ParentWillBeCleared", "parent:ParentCleared",
    "parent:RemovedFromRoot", "child:RemovedFromRoot" }));
  EXPECT_EQ(pChild->Root(), nullptr);
}

TEST_F(TDocumentNodeTest, ParentThatDiedReadsNull)
{
  const TPtr<TProbeNode> pChild(new TProbeNode("child"));
  {
    // The inner scope releases the last reference to the parent while the child lives on. A child
    // doesn't keep its parent alive, and its parent reads as null afterwards instead of pointing
    // at a destroyed node.
    const TPtr<TProbeNode> pParent(new TProbeNode("parent"));
    pChild->SetParent(pParent);
    EXPECT_EQ(pChild->Parent(), pParent.Object());
  }
  EXPECT_EQ(pChild->Parent(), nullptr);
  EXPECT_EQ(pChild->Root(), nullptr);
}

TEST_F(TDocumentNodeTest, ModifiedFlagsRiseToTheTopAndClearDownwards)
{
  const TPtr<TProbeNode> pTop(new TProbeNode("top"));
  const TPtr<TProbeNode> pMiddle(new TProbeNode("middle"));
  const TPtr<TProbeNode> pLeaf(new TProbeNode("leaf"));
  pTop->AddChild(pMiddle, "Middle", TDocumentNode::kSave, -1);
  pMiddle->AddChild(pLeaf, "Leaf", TDocumentNode::kSave, -1);

  sEvents.clear();
  // Marks the leaf and then each ancestor in turn, so a look at the top node is enough to know
  // whether anything below was modified.
  pLeaf->SetModified();
  EXPECT_EQ(sEvents, (TLog{ "leaf:Modified", "middle:Modified", "top:Modified" }));
  EXPECT_TRUE(pTop->IsModified() && pMiddle->IsModified() && pLeaf->IsModified());
  // SetModified raises both flags, modified and changed. They part ways when cleared.
  EXPECT_TRUE(pTop->IsChanged());

  sEvents.clear();
  // Clearing runs in the opposite direction from marking, from the node it is called on down
  // through its children.
  pTop->ClearModifiedFlags();
  EXPECT_EQ(sEvents, (TLog{ "top:ModifiedFlagCleared", "middle:ModifiedFlagCleared",
    "leaf:ModifiedFlagCleared" }));
  EXPECT_FALSE(pTop->IsModified() || pMiddle->IsModified() || pLeaf->IsModified());
  // The second flag is cleared separately.
  EXPECT_TRUE(pLeaf->IsChanged());
  // Called on the top node, it clears the leaf too.
  pTop->ClearChangedFlags();
  EXPECT_FALSE(pLeaf->IsChanged());
}

TEST_F(TDocumentNodeTest, UndoRedoPassesVisitUndoChildrenOnly)
{
  const TPtr<TProbeNode> pTop(new TProbeNode("top"));
  const TPtr<TProbeNode> pUndo(new TProbeNode("undo"));
  const TPtr<TProbeNode> pPlain(new TProbeNode("plain"));
  pTop->AddChild(pUndo, "Undo", TDocumentNode::kSave | TDocumentNode::kUndo, -1);
  pTop->AddChild(pPlain, "Plain", TDocumentNode::kSave, -1);

  sEvents.clear();
  // The begin hook runs for a parent before its children and the end hook after them, so a
  // parent's bracket encloses those of its children. The plain child was added without kUndo and
  // is passed over in both directions.
  pTop->BeginUndoRedo();
  pTop->EndUndoRedo();
  EXPECT_EQ(sEvents, (TLog{ "top:BeginUndoRedo", "undo:BeginUndoRedo", "undo:EndUndoRedo",
    "top:EndUndoRedo" }));
}

TEST_F(TDocumentNodeTest, ChangesReachTheRootOnlyWhenItRecordsThem)
{
  const TPtr<TTestRoot> pRoot(new TTestRoot());
  const TPtr<TFlagsNode> pNode(new TFlagsNode());

  // Without a root nothing is reported and nothing is marked.
  pNode->mWatched = 1;
  // The value itself did change; it is the marking that depends on a root that records.
  EXPECT_FALSE(pNode->IsModified());

  pRoot->AddChild(pNode, "Node", TDocumentNode::kSave | TDocumentNode::kUndo, -1);
  sEvents.clear();
  pNode->mWatched = 2;
  // Two reports surround the change, and the owner is marked between them.
  EXPECT_EQ(sEvents, (TLog{ "root:ValueWillChange Watched",
    "root:ValueChanged Watched modified" }));
  EXPECT_TRUE(pRoot->IsModified());
  // Stops the test here if the list is empty, since calling back() on an empty vector is
  // undefined.
  ASSERT_FALSE(pRoot->mOwnersAsked.empty());
  EXPECT_EQ(pRoot->mOwnersAsked.back(), pNode.Object());

  // Members without kUndo report nothing.
  sEvents.clear();
  pNode->mSaved = 5;
  EXPECT_TRUE(sEvents.empty());

  // A root that does not record hears nothing, and nothing is marked.
  pRoot->ClearModifiedFlags();
  // The flags were cleared on the root just above, which also reaches the node. Otherwise the mark
  // left by the first change would make the last check of this test fail.
  pRoot->mRecord = false;
  sEvents.clear();
  pNode->mWatched = 3;
  EXPECT_TRUE(sEvents.empty());
  EXPECT_FALSE(pNode->IsModified());
}

TEST_F(TDocumentNodeTest, ObservableListChangesAndTheirElementsAreReported)
{
  const TPtr<TTestRoot> pRoot(new TTestRoot());
  const TPtr<TFlagsNode> pNode(new TFlagsNode());
  pRoot->AddChild(pNode, "Node", TDocumentNode::kSave | TDocumentNode::kUndo, -1);

  sEvents.clear();
  // The index in both reports is the position of the new element, 0 in an empty list.
  pNode->mColors.Append(TObservableBaseType<TColor>(TColor(1, 2, 3)));
  EXPECT_EQ(sEvents, (TLog{ "root:ObservableListWillInsert 0",
    "root:ObservableListInserted 0 1,2,3" }));

  // The new element is observed: its changes are value changes keyed by
  // the list's item name.
  sEvents.clear();
  // The element reports through the node that registered the list, so the root hears of it in the
  // same form as a plain member's change, without the index.
  pNode->mColors.ElementAt(0)->SetValue(TColor(4, 5, 6));
  EXPECT_EQ(sEvents, (TLog{ "root:ValueWillChange Color",
    "root:ValueChanged Color modified" }));

  // Removed elements are no longer observed.
  sEvents.clear();
  pNode->mColors.Delete(0);
  EXPECT_EQ(sEvents, (TLog{ "root:ObservableListWillRemove 0",
    "root:ObservableListRemoved 0" }));

  // Removing the list's registration stops the reports.
  pNode->mColors.Append(TObservableBaseType<TColor>(TColor(1, 1, 1)));
  // Taken before the list is unregistered. Removing the registration leaves the elements in the
  // list, so the pointer stays valid.
  TObservableBaseType<TColor>* pKept = pNode->mColors.ElementAt(0);
  // Has to end the observation of the elements already in the list as well as of the list itself.
  // The two changes below check one each.
  pNode->RemoveMember(&pNode->mColors);
  sEvents.clear();
  pKept->SetValue(TColor(2, 2, 2));
  pNode->mColors.Append(TObservableBaseType<TColor>(TColor(3, 3, 3)));
  EXPECT_TRUE(sEvents.empty());
}

TEST_F(TDocumentNodeTest, DocumentListElementsGetTheirParentAroundTheEvents)
{
  const TPtr<TTestRoot> pRoot(new TTestRoot());
  const TPtr<TDocumentList<TProbeNode> > pList(new TDocumentList<TProbeNode>());
  // The key given on registration also sets the list's item name, here the singular "Category".
  pRoot->AddChild(pList, "Categories", TDocumentNode::kSave | TDocumentNode::kUndo, -1);
  EXPECT_EQ(SUtf8(pList->ItemName()), "Category");

  const TPtr<TProbeNode> pElement(new TProbeNode("element"));
  sEvents.clear();
  // When the root hears of the coming insertion, the element already has its parent and root,
  // hence " in list" on that line.
  pList->AppendElement(pElement);
  // The observer gives the element its parent before the root hears of it.
  EXPECT_EQ(sEvents, (TLog{ "element:ParentWillBeSet", "element:ParentSet",
    "element:AddedToRoot", "root:ListWillInsert 0 in list", "root:ListInserted 0" }));
  // The node that registered the list is the owner that is marked.
  EXPECT_TRUE(pRoot->IsModified());

  sEvents.clear();
  // Removal is the mirror image: the root is told first, while the element is still attached, and
  // told again once it has lost both parent and root.
  pList->DeleteElement(0);
  EXPECT_EQ(sEvents, (TLog{ "root:ListWillRemove 0", "element:ParentWillBeCleared",
    "element:ParentCleared", "element:RemovedFromRoot", "root:ListRemoved 0" }));
  // pElement still holds the node, so it survives its removal from the list and can be inserted
  // again below.
  EXPECT_EQ(pElement->Parent(), nullptr);

  // Not recorded: the parent is still set and cleared.
  pRoot->mRecord = false;
  sEvents.clear();
  // Setting the parent is a duty of the list's observer and doesn't depend on the root's answer.
  // If it did, elements would be without a parent whenever recording is off.
  pList->AppendElement(pElement);
  EXPECT_EQ(pElement->Parent(), pList.Object());
  pList->DeleteElement(0);
  EXPECT_EQ(pElement->Parent(), nullptr);
}

TEST_F(TDocumentNodeTest, ByteBagChangesReachTheRootWhenRegisteredForUndo)
{
  const TPtr<TTestRoot> pRoot(new TTestRoot());
  const TPtr<TDocumentByteBag> pWatched(new TDocumentByteBag());
  const TPtr<TDocumentByteBag> pPlain(new TDocumentByteBag());
  pRoot->AddChild(pWatched, "Watched", TDocumentNode::kSave | TDocumentNode::kUndo, -1);
  pRoot->AddChild(pPlain, "Plain", TDocumentNode::kSave, -1);

  const char Bytes[2] = { 1, 2 };
  sEvents.clear();
  // Both bags change, but one pair of reports is expected, so the bag added without kUndo stays
  // silent.
  pWatched->SetData(Bytes, 2);
  pPlain->SetData(Bytes, 2);
  EXPECT_EQ(sEvents, (TLog{ "root:ByteBagWillChange", "root:ByteBagChanged" }));

  // The reports end with the registration; changing the bag afterwards reaches no root.
  pRoot->RemoveChild(pWatched);
  sEvents.clear();
  pWatched->SetData(Bytes, 1);
  EXPECT_TRUE(sEvents.empty());
}

// ---------------------------------------------------------------------------
// Paths

TEST_F(TDocumentNodeTest, NodePathsResolveBackToTheirNodes)
{
  const TPtr<TTestRoot> pRoot(new TTestRoot());
  const TPtr<TProbeNode> pA(new TProbeNode("a"));
  const TPtr<TProbeNode> pB(new TProbeNode("b"));
  const TPtr<TProbeNode> pC(new TProbeNode("c"));
  const TPtr<TDocumentList<TProbeNode> > pList(new TDocumentList<TProbeNode>());
  pRoot->AddChild(pA, "A", TDocumentNode::kSave, -1);
  pA->AddChild(pB, "B", TDocumentNode::kSave, -1);
  pRoot->AddChild(pC, "C", TDocumentNode::kSave, -1);
  pRoot->AddChild(pList, "Categories", TDocumentNode::kSave, -1);

  // Holds references of its own, so the test can compare against the elements directly instead of
  // reading them back from the list.
  TList<TPtr<TProbeNode> > Elements;
  for (int i = 0; i < 3; ++i)
  {
    Elements.Append(new TProbeNode("element"));
    pList->AppendElement(Elements.Last());
  }
  const TPtr<TProbeNode> pNested(new TProbeNode("nested"));
  Elements[2]->AddChild(pNested, "Nested", TDocumentNode::kSave, -1);

  // The start node is "/", a child adds its key, and a list element adds the item name with its
  // index. The nested node is below the third element, so its path reads
  // "/Categories/Category[2]/Nested".
  const std::pair<TDocumentNode*, const char*> Cases[] = {
    { pRoot, "/" },
    { pA, "/A" },
    { pB, "/A/B" },
    { pC, "/C" },
    { pList, "/Categories" },
    { Elements[0], "/Categories/Category[0]" },
    { Elements[2], "/Categories/Category[2]" },
    { pNested, "/Categories/Category[2]/Nested" },
  };
  // Each path is checked in both directions: built from the node and resolved back to the very
  // same object.
  for (const auto& Case : Cases)
  {
    const TString Path = TDocumentNode::SNodePath(pRoot, Case.first);
    EXPECT_EQ(SUtf8(Path), Case.second);
    EXPECT_EQ(TDocumentNode::SNodeAtPath(pRoot, Path), Case.first) << Case.second;
  }

  // Paths that name no node resolve to null.
  for (const char* pPath : { "/X", "/A/X", "/A/B/C", "/Categories/Category[3]",
         "/Categories/Category[x]", "//", "", "A" })
  {
    // Among the failing paths are an index one past the end (3 in a list of three), an index that
    // isn't a number, a path without the leading slash, and "/A/B/C", where C exists but is a
    // child of the root and not of B. All give null without an exception.
    EXPECT_EQ(TDocumentNode::SNodeAtPath(pRoot, pPath), nullptr) << pPath;
  }
  // A null start node is allowed and gives null as well.
  EXPECT_EQ(TDocumentNode::SNodeAtPath(nullptr, "/"), nullptr);
}

TEST_F(TDocumentNodeTest, PathsInATreeWithAListAtTheTopResolve)
{
  const TPtr<TDocumentList<TProbeNode> > pList(new TDocumentList<TProbeNode>());
  // Here no parent registers the list under a key, so there is nothing to derive the item name
  // from and it is set by hand.
  pList->SetItemName("Category");
  TList<TPtr<TProbeNode> > Elements;
  for (int i = 0; i < 2; ++i)
  {
    Elements.Append(new TProbeNode("element"));
    pList->AppendElement(Elements.Last());
  }
  const TPtr<TProbeNode> pNested(new TProbeNode("nested"));
  Elements[1]->AddChild(pNested, "Nested", TDocumentNode::kSave, -1);

  const TString Path = TDocumentNode::SNodePath(pList, pNested);
  // The start node adds no part of its own to the path, so it begins with the item, not with a
  // name for the list.
  EXPECT_EQ(SUtf8(Path), "/Category[1]/Nested");
  EXPECT_EQ(TDocumentNode::SNodeAtPath(pList, Path), pNested.Object());
}

TEST_F(TDocumentNodeTest, MemberPathsAndKeysReachIntoObservableLists)
{
  const TPtr<TFlagsNode> pNode(new TFlagsNode());
  for (int i = 0; i < 3; ++i)
  {
    pNode->mColors.Append(TObservableBaseType<TColor>(TColor(i, i, i)));
  }

  // Seen as a TObservable like the plain members, so that one table can hold members and list
  // elements alike.
  TObservable* pThird = pNode->mColors.ElementAt(2);
  // "/Transient" resolves although the member has no mirror node, so member paths rest on the
  // registration and not on the XML.
  const std::pair<TObservable*, const char*> Cases[] = {
    { &pNode->mSaved, "/Saved" },
    { &pNode->mTransient, "/Transient" },
    { &pNode->mColors, "/Colors" },
    { pThird, "/Colors/Color[2]" },
  };
  for (const auto& Case : Cases)
  {
    const TString Path = TDocumentNode::SMemberPath(pNode, Case.first);
    EXPECT_EQ(SUtf8(Path), Case.second);
    EXPECT_EQ(TDocumentNode::SMemberAtPath(pNode, Path), Case.first) << Case.second;
  }

  EXPECT_EQ(SUtf8(TDocumentNode::SMemberKey(pNode, &pNode->mWatched)), "Watched");
  // The key of an element is the item name without an index, the same for all elements of the
  // list. To tell them apart, use the path, which has "[2]" here.
  EXPECT_EQ(SUtf8(TDocumentNode::SMemberKey(pNode, pThird)), "Color");

  TObservableBaseType<int> Stranger;
  // Unknown members give an empty path and an empty key, and an unknown path gives null.
  EXPECT_TRUE(TDocumentNode::SMemberPath(pNode, &Stranger).IsEmpty());
  EXPECT_TRUE(TDocumentNode::SMemberKey(pNode, &Stranger).IsEmpty());
  EXPECT_EQ(TDocumentNode::SMemberAtPath(pNode, "/Unknown"), nullptr);
}

// ---------------------------------------------------------------------------
// Loading and saving

TEST_F(TDocumentNodeTest, EveryValueKindSavesAndLoadsBack)
{
  const TPtr<TValuesNode> pNode(new TValuesNode());
  pNode->mInt = -42;
  pNode->mFloat = 0.5f;
  pNode->mBool = true;
  // Holds a control character and a "<" between two letters, ended by the zero the string
  // constructor needs.
  const char16_t TextUnits[] = { u'a', 1, u'<', u'b', 0 };
  pNode->mText = TString(TextUnits);
  pNode->mColor = TColor(10, 20, 30);
  pNode->mPoint = TPointT<int>(-3, 4);
  pNode->mIntList.Append(1);
  pNode->mIntList.Append(2);
  pNode->mIntList.Append(3);
  // A zero byte followed by 0xFF fails to come back if some step treats the data as
  // zero-terminated text.
  const char BytePair[2] = { 0x00, (char)0xFF };
  pNode->mpBytes->SetData(BytePair, 2);

  TArray<char> Bytes;
  pNode->SaveToMemory(Bytes, false);
  const std::string Xml = SText(Bytes);

  const std::string Head = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
    "<ValuesNode doc_version=\"0\"";
  // Compares the beginning alone and stops before the end of the root tag, so further attributes
  // don't matter.
  EXPECT_EQ(Xml.substr(0, Head.size()), Head) << Xml;
  EXPECT_NE(Xml.find("<Float>0.5</Float>"), std::string::npos) << Xml;
  // XML 1.0 has no way to hold the character 1, not even as a reference. It is therefore written
  // as the text "&#1;", whose ampersand is then escaped, giving "&amp;#1;". The "<" is escaped the
  // usual way.
  EXPECT_NE(Xml.find("<Text>a&amp;#1;&lt;b</Text>"), std::string::npos) << Xml;
  EXPECT_NE(Xml.find("<IntList>1 2 3</IntList>"), std::string::npos) << Xml;
  // Base64 of the two bytes: 00 FF splits into the six-bit groups 0, 15 and 60, which are "A", "P"
  // and "8", and one "=" fills up the group of four.
  EXPECT_NE(Xml.find("<![CDATA[AP8=]]>"), std::string::npos) << Xml;

  const TPtr<TValuesNode> pLoaded(new TValuesNode());
  pLoaded->LoadFromMemory(Bytes);
  EXPECT_EQ(pLoaded->mInt.Value(), -42);
  // An exact comparison is fine because 0.5 has an exact binary form.
  EXPECT_EQ(pLoaded->mFloat.Value(), 0.5f);
  EXPECT_TRUE(pLoaded->mBool.Value());
  EXPECT_EQ(pLoaded->mText.Value(), TString(TextUnits));
  EXPECT_EQ(pLoaded->mColor.Value(), TColor(10, 20, 30));
  EXPECT_EQ(pLoaded->mPoint.Value(), TPointT<int>(-3, 4));
  EXPECT_EQ(pLoaded->mIntList, pNode->mIntList);
  // The length 2 is given because the literal starts with a zero byte and would otherwise be taken
  // as an empty string.
  EXPECT_EQ(SBytes(pLoaded->mpBytes), std::string("\x00\xFF", 2));

  // And once more through a file.
  std::string Folder = "/tmp/MorvexDocumentNodeTest-";
  // Ends the test at once when the folder can't be made, before anything is written or removed
  // under that path.
  ASSERT_TRUE(TTestPlatform::MakeUniqueFolder(Folder));
  const TString Path =
    TString(Folder.c_str(), TString::kFileSystemEncoding) + TString("/Values.xml");
  pNode->SaveToFile(Path, false);
  const TPtr<TValuesNode> pFromFile(new TValuesNode());
  pFromFile->LoadFromFile(Path);
  EXPECT_EQ(pFromFile->mText.Value(), TString(TextUnits));
  EXPECT_EQ(SBytes(pFromFile->mpBytes), std::string("\x00\xFF", 2));
  std::filesystem::remove_all(Folder);
}

TEST_F(TDocumentNodeTest, SaveWritesWhatTheFlagsAndHooksAllow)
{
  const TPtr<TFlagsNode> pNode(new TFlagsNode());
  pNode->mSaved = 1;
  pNode->mWatched = 2;
  pNode->mLoadOnly = 3;
  pNode->mTransient = 4;
  pNode->mpChild->mValue = 5;

  sEvents.clear();
  TArray<char> Bytes;
  pNode->SaveToMemory(Bytes, false);
  std::string Xml = SText(Bytes);
  // Every line comes from the child, because TFlagsNode itself logs nothing. The prepare pass runs
  // before the save is begun.
  EXPECT_EQ(sEvents, (TLog{ "child:PrepareSave", "child:BeginSave", "child:EndSave(true)" }));

  // The comment sits between the two members it was added between; the
  // load-only and the unregistered member are not written.
  const size_t Saved = Xml.find("<Saved>1</Saved>");
  const size_t Comment = Xml.find("<!--between-->");
  const size_t Watched = Xml.find("<Watched>2</Watched>");
  EXPECT_TRUE(Saved < Comment && Comment < Watched) << Xml;
  EXPECT_EQ(Xml.find("LoadOnly"), std::string::npos) << Xml;
  EXPECT_EQ(Xml.find("Transient"), std::string::npos) << Xml;
  EXPECT_NE(Xml.find("<Child>"), std::string::npos) << Xml;

  // A node that omits itself runs the passes but is not written.
  pNode->mpChild->mOmit = true;
  sEvents.clear();
  pNode->SaveToMemory(Bytes, false);
  // Searched without the closing bracket, so an empty or attributed form of the element would be
  // found too.
  EXPECT_EQ(SText(Bytes).find("<Child"), std::string::npos);
  // The hooks of an omitted node still run, so code in them can't assume that its node will be
  // written.
  EXPECT_EQ(sEvents, (TLog{ "child:PrepareSave", "child:BeginSave", "child:EndSave(true)" }));

  // A load-only member is read.
  const std::string WithLoadOnly = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
    "<FlagsNode doc_version=\"0\"><LoadOnly>33</LoadOnly><Transient>44</Transient></FlagsNode>";
  TArray<char> Input;
  // The array gets exactly the length of the text, without a terminating zero.
  Input.SetSize((int)WithLoadOnly.size());
  std::copy(WithLoadOnly.begin(), WithLoadOnly.end(), Input.FirstWrite());
  pNode->LoadFromMemory(Input);
  EXPECT_EQ(pNode->mLoadOnly.Value(), 33);
  // Still 4, although the document has a "Transient" element with 44. A member without flags has
  // no mirror node for the element to be read into.
  EXPECT_EQ(pNode->mTransient.Value(), 4);
}

TEST_F(TDocumentNodeTest, LoadPassesBracketTheReadAndClearTheFlags)
{
  const TPtr<TFlagsNode> pSource(new TFlagsNode());
  pSource->mpChild->mValue = 7;
  TArray<char> Bytes;
  pSource->SaveToMemory(Bytes, false);

  const TPtr<TFlagsNode> pNode(new TFlagsNode());
  // Marks the child, and with it its parent, before loading. Without this the flag checks below
  // would pass even if a load cleared nothing.
  pNode->mpChild->SetModified();
  sEvents.clear();
  pNode->LoadFromMemory(Bytes);
  // OnLoaded comes after OnEndLoad and runs on success alone, which makes it the place for work
  // that needs the new values.
  EXPECT_EQ(sEvents, (TLog{ "child:BeginLoad", "child:EndLoad(true)", "child:Loaded" }));
  EXPECT_EQ(pNode->mpChild->mValue.Value(), 7);
  EXPECT_FALSE(pNode->IsModified());
  EXPECT_FALSE(pNode->mpChild->IsModified());
  EXPECT_FALSE(pNode->mpChild->IsChanged());

  // A failed load ends the pass with false and calls no OnLoaded.
  TArray<char> Broken;
  Broken.SetSize(5);
  // Five bytes of a start tag that is never finished, so the parser has to fail.
  std::copy_n("<Flag", 5, Broken.FirstWrite());
  sEvents.clear();
  EXPECT_THROW(pNode->LoadFromMemory(Broken), TReadableException);
  // OnBeginLoad has already run when the error is found. OnEndLoad still follows it, so whatever a
  // node starts in the one it can end in the other, even though the exception goes on to the
  // caller.
  EXPECT_EQ(sEvents, (TLog{ "child:BeginLoad", "child:EndLoad(false)" }));
}

TEST_F(TDocumentNodeTest, FailedSaveEndsThePassWithFalseAndRethrows)
{
  const TPtr<TFlagsNode> pNode(new TFlagsNode());
  sEvents.clear();
  // The folder doesn't exist, so the file can't be created. The failure comes after the begin pass
  // and is handed on as an exception once the end pass has run.
  EXPECT_THROW(pNode->SaveToFile("/nonexistent-morvex-folder/Flags.xml", false),
    TReadableException);
  EXPECT_EQ(sEvents, (TLog{ "child:PrepareSave", "child:BeginSave", "child:EndSave(false)" }));
}

TEST_F(TDocumentNodeTest, TypeAttributeNamesTheClassAndIsRefreshedOnSave)
{
  const TPtr<TKeyBinding> pNode(new TKeyBinding());
  EXPECT_FALSE(pNode->HasTypeAttribute());

  // Called twice on purpose: the second call must refresh the attribute, not add another, hence
  // the count of 1 below.
  pNode->UpdateTypeAttribute();
  pNode->UpdateTypeAttribute();
  EXPECT_TRUE(pNode->HasTypeAttribute());
  EXPECT_EQ(pNode->XmlDocument()->NumberOfAttributes(), 1);

  // Reading another type name into the attribute's value does not survive
  // the next save.
  const std::string Other = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
    "<KeyBinding doc_version=\"0\" type=\"Other\"><Name>x</Name></KeyBinding>";
  TArray<char> Input;
  Input.SetSize((int)Other.size());
  std::copy(Other.begin(), Other.end(), Input.FirstWrite());
  // A foreign type name in the document doesn't stop the load; the members are read as usual.
  pNode->LoadFromMemory(Input);
  EXPECT_EQ(SUtf8(pNode->mName.Value()), "x");

  TArray<char> Bytes;
  pNode->SaveToMemory(Bytes, false);
  // The attribute holds the type name without the leading "T", and saving sets it anew, so "Other"
  // is gone.
  EXPECT_NE(SText(Bytes).find("<KeyBinding doc_version=\"0\" type=\"KeyBinding\""),
    std::string::npos) << SText(Bytes);
}

// ---------------------------------------------------------------------------
// Cloning

TEST_F(TDocumentNodeTest, CloneCopiesWhatIsSavedOnly)
{
  // The key is the class name with its "T", not the shorter type or element name.
  TDocumentNode::SRegisterClass("TFlagsNode", SCreateFlagsNode);

  const TPtr<TTestRoot> pRoot(new TTestRoot());
  const TPtr<TFlagsNode> pNode(new TFlagsNode());
  pRoot->AddChild(pNode, "Node", TDocumentNode::kSave, -1);
  pNode->mSaved = 11;
  // Not saved, so the copy is expected to hold the initial 0 and not 12.
  pNode->mTransient = 12;
  pNode->mpChild->mValue = 13;
  pNode->mColors.Append(TObservableBaseType<TColor>(TColor(7, 8, 9)));
  // Marks the original so that the check on the copy shows that the flag isn't carried over.
  pNode->SetModified();

  const TPtr<TDocumentNode> pCopy(pNode->Clone());
  ASSERT_NE(pCopy.Object(), nullptr);
  // Clone returns the base type. The cast also checks that the factory made an object of the right
  // class.
  TFlagsNode* pFlagsCopy = dynamic_cast<TFlagsNode*>(pCopy.Object());
  ASSERT_NE(pFlagsCopy, nullptr);
  EXPECT_NE(pFlagsCopy, pNode.Object());
  EXPECT_EQ(pFlagsCopy->mSaved.Value(), 11);
  EXPECT_EQ(pFlagsCopy->mTransient.Value(), 0);
  EXPECT_EQ(pFlagsCopy->mpChild->mValue.Value(), 13);
  // Ends the test if the list is empty, because the next line reads its first element.
  ASSERT_EQ(pFlagsCopy->mColors.Count(), 1);
  EXPECT_EQ(pFlagsCopy->mColors.ElementAt(0)->Value(), TColor(7, 8, 9));
  // The original hangs below pRoot. The copy starts without a parent and has to be added to a tree
  // by the caller.
  EXPECT_EQ(pFlagsCopy->Parent(), nullptr);
  EXPECT_FALSE(pFlagsCopy->IsModified());
}

TEST_F(TDocumentNodeTest, CloneHandsTheOriginalToOnCloned)
{
  TDocumentNode::SRegisterClass("TClonedProbe", TClonedProbe::SCreate);

  const TPtr<TClonedProbe> pProbe(new TClonedProbe());
  pProbe->mValue = 3;
  const TPtr<TDocumentNode> pCopy(pProbe->Clone());
  ASSERT_NE(pCopy.Object(), nullptr);
  // A static cast is enough, as the factory registered above creates this class. The pointer must
  // be that of the original itself, not of some intermediate object.
  EXPECT_EQ(static_cast<TClonedProbe*>(pCopy.Object())->mpClonedFrom, pProbe.Object());
  EXPECT_EQ(static_cast<TClonedProbe*>(pCopy.Object())->mValue.Value(), 3);
}

TEST_F(TDocumentNodeTest, CloneOfADocumentListCopiesItsElements)
{
  // The name registered for a template class includes its angle brackets and argument, just as
  // ClassName gives it.
  TDocumentNode::SRegisterClass("TDocumentList<TProbeNode>", TDocumentList<TProbeNode>::SCreate);
  // The cast gives the lambda the same return type as the other factories; without it the return
  // type would be TProbeNode*.
  TDocumentNode::SRegisterClass("TProbeNode", [] { return (TDocumentNode*)new TProbeNode(); });

  const TPtr<TFlagsNode> pOwner(new TFlagsNode());
  const TPtr<TDocumentList<TProbeNode> > pList(new TDocumentList<TProbeNode>());
  // Gives the original list a parent, so that the missing parent of the copy says something.
  pOwner->AddChild(pList, "Probes", TDocumentNode::kSave, -1);
  for (int i = 0; i < 2; ++i)
  {
    // No smart pointer holds the element here; the list it is appended to keeps it. The values 10
    // and 11 differ so that the copy's order can be checked.
    TProbeNode* pElement = new TProbeNode();
    pElement->mValue = 10 + i;
    pList->AppendElement(pElement);
  }

  const TPtr<TDocumentNode> pCopy(pList->Clone());
  TDocumentList<TProbeNode>* pListCopy = dynamic_cast<TDocumentList<TProbeNode>*>(pCopy.Object());
  ASSERT_NE(pListCopy, nullptr);
  ASSERT_EQ(pListCopy->Count(), 2);
  EXPECT_EQ(pListCopy->Element(0)->mValue.Value(), 10);
  EXPECT_EQ(pListCopy->Element(1)->mValue.Value(), 11);
  EXPECT_EQ(pListCopy->Parent(), nullptr);
}

TEST_F(TDocumentNodeTest, CloneOfAnUnregisteredClassReportsAndGivesNull)
{
  const TPtr<TValuesNode> pNode(new TValuesNode());
  // Depends on TValuesNode not being registered yet. The registration has to stay below this call,
  // and no other test here registers the class.
  EXPECT_EQ(pNode->Clone(), nullptr);
  // The failure is reported as one message and a null result, not as an exception, so callers of
  // Clone have to check for null. The assertion also guards the access to the first message.
  ASSERT_EQ(mEnvironment.mMessages.size(), 1u);
  // rfind with position 0 can match at the very start or not at all, so this is a test for a
  // prefix. What follows the opening parenthesis is left open.
  EXPECT_EQ(mEnvironment.mMessages[0].rfind(
    "Fatal Error: Failed to create an object of type 'TValuesNode' (", 0), 0u)
    << mEnvironment.mMessages[0];

  // Once the class is known, the same call on the same node succeeds; the earlier failure leaves
  // nothing behind that blocks it.
  TDocumentNode::SRegisterClass("TValuesNode", SCreateValuesNode);
  const TPtr<TDocumentNode> pCopy(pNode->Clone());
  EXPECT_NE(pCopy.Object(), nullptr);
}
