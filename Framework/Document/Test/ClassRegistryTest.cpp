/*
 * Checks how document nodes are created by name through the class registry behind TDocumentNode.
 * Small node classes with static factories stand in for real document classes, and the fixture
 * starts the core and the document library around every test. A test registers a factory under a
 * class name, asks for an instance by one of the name's spellings and compares the class name of
 * the result. Registrations and the creation counter are static state, so each test registers what
 * it needs itself.
 */
#include "Framework/CoreTypes/Source/Command.h"
#include "Framework/CoreTypes/Source/Cpu.h"
#include "Framework/CoreTypes/Source/Singleton.h"
#include "Framework/CoreTypes/Source/String.h"
#include "Framework/CoreTypes/Source/SystemGlobals.h"
#include "Framework/CoreTypes/Source/ThreadCommunicator.h"
#include "Framework/CoreTypes/Source/ThreadManager.h"
#include "Framework/CoreTypes/Source/WeakPtr.h"

#include "Framework/Document/Source/ClassRegistry.h"
#include "Framework/Document/Source/DocumentNode.h"
#include "Framework/Document/Source/DocumentTypesInit.h"
#include "Framework/Document/Source/ObservableList.h"
#include "Framework/Document/Source/XmlDocument.h"

#include "Framework/Document/Test/DocumentTestSupport.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

// Classes made by the registry, in the global namespace so that their
// class names are plain.

class TRegistryTestNode : public TDocumentNode
{
public:
  // Called in the derived constructor because the object's dynamic type is still TDocumentNode
  // while the base constructor runs.
  TRegistryTestNode() { UpdateXmlElementName(); }

  static TDocumentNode* SCreate()
  {
    // Counts factory calls only; a node made directly with new leaves the counter alone.
    ++sCreated;
    return new TRegistryTestNode();
  }

  static int sCreated;
};

int TRegistryTestNode::sCreated = 0;

class TOtherRegistryTestNode : public TDocumentNode
{
public:
  TOtherRegistryTestNode() { UpdateXmlElementName(); }

  static TDocumentNode* SCreate() { return new TOtherRegistryTestNode(); }
};

// Gives class names with a template argument, whose spellings differ in more than the leading T.
template <class T>
class TRegistryTestList : public TDocumentNode
{
public:
  TRegistryTestList() { UpdateXmlElementName(); }

  static TDocumentNode* SCreate() { return new TRegistryTestList<T>(); }
};

namespace
{
  // The document library over what it needs of the core in the test's
  // thread (kGui); takes down only what it started.
  class TClassRegistryTest : public ::testing::Test
  {
  protected:
    void SetUp() override
    {
      mCore.emplace(TDocumentTestCore::kThreadsStringsAndSystemGlobals);

      DocumentTypesInit();

      // The counter is static and outlives a test, so it starts from 0 here for the exact counts
      // expected below.
      TRegistryTestNode::sCreated = 0;
    }

    void TearDown() override
    {
      // Commands still queued are run while the document types and the core exist; both are taken
      // down next, in the reverse order of SetUp.
      TThreadCommunicator::SThreadCommunicator()->ProcessCommandsForAllThreads();

      DocumentTypesExit();

      mCore.reset();
    }

    // The class name of what the registry made for Name; empty for nothing.
    static std::string SCreatedClass(const char* pName)
    {
      // The smart pointer owns the new node, so the node is gone on return and only its name is
      // handed out.
      const TPtr<TDocumentNode> pNode(TDocumentNode::SCreateInstanceByName(pName));
      return pNode.Object() ? SUtf8(pNode->ClassName()) : std::string();
    }

    // Optional, so that SetUp and TearDown decide when the core starts and ends, not the fixture's
    // constructor and destructor.
    std::optional<TDocumentTestCore> mCore;
  };
}

TEST_F(TClassRegistryTest, CreatesByClassTypeAndElementName)
{
  TDocumentNode::SRegisterClass("TRegistryTestNode", TRegistryTestNode::SCreate);
  TDocumentNode::SRegisterClass("TRegistryTestList<TRegistryTestNode>",
    TRegistryTestList<TRegistryTestNode>::SCreate);

  for (const char* pName : { "TRegistryTestNode", "RegistryTestNode" })
  {
    EXPECT_EQ(SCreatedClass(pName), "TRegistryTestNode") << pName;
  }
  // One registration answers to three spellings: the class name, the type name without the T
  // before either class, and the element name, where "<" becomes "_of_" and ">" becomes "_".
  for (const char* pName : { "TRegistryTestList<TRegistryTestNode>",
         "RegistryTestList<RegistryTestNode>", "RegistryTestList_of_RegistryTestNode_" })
  {
    EXPECT_EQ(SCreatedClass(pName), "TRegistryTestList<TRegistryTestNode>") << pName;
  }
}

// Nothing is registered here: the names must be known from DocumentTypesInit in SetUp.
TEST_F(TClassRegistryTest, LibraryClassesAreCreatableByEveryNameForm)
{
  for (const char* pName : { "TDocumentList<TDocumentByteBag>", "DocumentList<DocumentByteBag>",
         "DocumentList_of_DocumentByteBag_" })
  {
    EXPECT_EQ(SCreatedClass(pName), "TDocumentList<TDocumentByteBag>") << pName;
  }
  for (const char* pName : { "TDocumentByteBag", "DocumentByteBag" })
  {
    EXPECT_EQ(SCreatedClass(pName), "TDocumentByteBag") << pName;
  }
}

TEST_F(TClassRegistryTest, NodesCreateInstancesOfTheirOwnClass)
{
  TDocumentNode::SRegisterClass("TRegistryTestList<TRegistryTestNode>",
    TRegistryTestList<TRegistryTestNode>::SCreate);

  const TPtr<TDocumentNode> pList(new TRegistryTestList<TRegistryTestNode>());
  EXPECT_EQ(SUtf8(pList->TypeName()), "RegistryTestList<RegistryTestNode>");

  const TPtr<TDocumentNode> pInstance(pList->CreateInstance());
  // An assertion rather than an expectation, since the lines below dereference the pointer.
  ASSERT_NE(pInstance.Object(), nullptr);
  EXPECT_NE(pInstance.Object(), pList.Object());
  EXPECT_EQ(SUtf8(pInstance->ClassName()), "TRegistryTestList<TRegistryTestNode>");
  EXPECT_EQ(pInstance->Parent(), nullptr);

  // A class that was never registered has no instances.
  const TPtr<TDocumentNode> pOther(new TOtherRegistryTestNode());
  EXPECT_EQ(pOther->CreateInstance(), nullptr);
}

TEST_F(TClassRegistryTest, UnknownNamesCreateNothing)
{
  TDocumentNode::SRegisterClass("TRegistryTestNode", TRegistryTestNode::SCreate);

  // The last name differs from the registered type name only in case, so lookup must be
  // case-sensitive.
  for (const char* pName : { "", "TNoSuchClass", "NoSuchClass", "registrytestnode" })
  {
    EXPECT_EQ(TDocumentNode::SCreateInstanceByName(pName), nullptr) << pName;
  }
  // Shows that no factory ran at all, which null results alone would not prove.
  EXPECT_EQ(TRegistryTestNode::sCreated, 0);
}

TEST_F(TClassRegistryTest, FirstRegistrationWins)
{
  TDocumentNode::SRegisterClass("TRegistryTestNode", TRegistryTestNode::SCreate);
  // The same type name, given as class name and as type name.
  TDocumentNode::SRegisterClass("TRegistryTestNode", TOtherRegistryTestNode::SCreate);
  // Both spellings lead to the same entry, so this one may not replace the first factory either.
  TDocumentNode::SRegisterClass("RegistryTestNode", TOtherRegistryTestNode::SCreate);

  EXPECT_EQ(SCreatedClass("RegistryTestNode"), "TRegistryTestNode");
  // The single creation comes from the lookup above; registering must not call the factory.
  EXPECT_EQ(TRegistryTestNode::sCreated, 1);
}

TEST_F(TClassRegistryTest, NothingIsCreatableWithoutARegistry)
{
  TDocumentNode::SRegisterClass("TRegistryTestNode", TRegistryTestNode::SCreate);
  TDocumentNode::SDestroyClassRegistry();

  EXPECT_EQ(TDocumentNode::SCreateInstanceByName("TRegistryTestNode"), nullptr);
  // Registrations without a registry are dropped.
  TDocumentNode::SRegisterClass("TRegistryTestNode", TRegistryTestNode::SCreate);
  EXPECT_EQ(TDocumentNode::SCreateInstanceByName("TRegistryTestNode"), nullptr);

  // A new registry starts empty.
  TDocumentNode::SCreateClassRegistry();
  // The earlier registrations must not reappear, neither the one from before the destruction nor
  // the dropped one.
  EXPECT_EQ(TDocumentNode::SCreateInstanceByName("TRegistryTestNode"), nullptr);
  EXPECT_EQ(TRegistryTestNode::sCreated, 0);
}
