#include "Framework/CoreTypes/Source/Node.h"

#include "Framework/CoreTypes/Source/WeakPtr.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <utility>
#include <vector>

namespace
{
  struct TUpdateCall
  {
    std::string mName;
    bool mForce;

    bool operator==(const TUpdateCall& Other) const
    {
      return mName == Other.mName && mForce == Other.mForce;
    }
  };

  std::ostream& operator<<(std::ostream& Stream, const TUpdateCall& Call)
  {
    return Stream << "(" << Call.mName << ", " << (Call.mForce ? "force" : "no force") << ")";
  }

  // What a node finds when it re-reads its content: for each node name the
  // children it has, each with its name and whether it comes unfolded.
  typedef std::map<std::string, std::vector<std::pair<std::string, bool> > > TContent;

  // Shared by every node of one test.
  struct TTreeWorld
  {
    std::vector<TUpdateCall> mCalls;
    TContent mContent;
    int mAliveNodes = 0;
  };

  // A node that records its hook calls and, like a folder node, rebuilds its
  // children from the content when it has an entry there.
  class TTestNode : public TFoldableNode
  {
  public:
    TTestNode(TTreeWorld* pWorld, const std::string& Name)
      : mpWorld(pWorld), mName(Name)
    {
      ++mpWorld->mAliveNodes;
    }

    ~TTestNode() override
    {
      --mpWorld->mAliveNodes;
    }

    const std::string& Name() const { return mName; }

    // Unfolds without reading, as a tree restored from saved state would.
    void SetUnfoldedWithoutReading()
    {
      mFolded = false;
    }

    TTestNode* Child(int Index) const
    {
      return static_cast<TTestNode*>(mChildren[Index].Object());
    }

  protected:
    void OnUpdateChildren(bool Force) override
    {
      mpWorld->mCalls.push_back({ mName, Force });

      const TContent::const_iterator Entry = mpWorld->mContent.find(mName);
      if (Entry == mpWorld->mContent.end())
      {
        return;
      }

      RemoveAllChildren();
      for (const std::pair<std::string, bool>& ChildEntry : Entry->second)
      {
        TTestNode* pChild = new TTestNode(mpWorld, ChildEntry.first);
        if (ChildEntry.second)
        {
          pChild->SetUnfoldedWithoutReading();
        }
        AddChild(pChild);
      }
    }

  private:
    TTreeWorld* mpWorld;
    std::string mName;
  };
}

class TNodeTest : public ::testing::Test
{
protected:
  static void SetUpTestSuite()
  {
    // Weak pointers are only recorded while the registry exists.
    if (!TWeakRefOwner::SRegistryExists())
    {
      TWeakReferenceable::SInit();
      sStartedRegistry = true;
    }
  }

  static void TearDownTestSuite()
  {
    if (sStartedRegistry)
    {
      TWeakReferenceable::SExit();
      sStartedRegistry = false;
    }
  }

  void TearDown() override
  {
    // Every test releases its whole tree.
    EXPECT_EQ(mWorld.mAliveNodes, 0);
  }

  TTestNode* NewNode(const std::string& Name)
  {
    return new TTestNode(&mWorld, Name);
  }

  static bool sStartedRegistry;
  TTreeWorld mWorld;
};

bool TNodeTest::sStartedRegistry = false;

class TFoldableNodeTest : public TNodeTest
{
};

// =============================================================================
// TNode
// =============================================================================

TEST_F(TNodeTest, AddChildLinksParentAndKeepsOrder)
{
  TPtr<TTestNode> pRoot(NewNode("root"));
  EXPECT_FALSE(pRoot->HasChildren());

  TTestNode* pFirst = NewNode("first");
  TTestNode* pSecond = NewNode("second");
  pRoot->AddChild(pFirst);
  pRoot->AddChild(pSecond);

  EXPECT_TRUE(pRoot->HasChildren());
  ASSERT_EQ(pRoot->Children().Size(), 2);
  EXPECT_EQ(pRoot->Child(0), pFirst);
  EXPECT_EQ(pRoot->Child(1), pSecond);
  EXPECT_EQ(pFirst->Parent(), pRoot.Object());
  EXPECT_EQ(pSecond->Parent(), pRoot.Object());
  EXPECT_EQ(pRoot->Parent(), nullptr);

  // The parent's list holds the only reference; a child never holds its parent.
  EXPECT_EQ(pFirst->RefCount(), 1);
  EXPECT_EQ(pRoot->RefCount(), 1);
}

TEST_F(TNodeTest, DepthCountsAncestors)
{
  TPtr<TTestNode> pRoot(NewNode("root"));
  TTestNode* pChild = NewNode("child");
  TTestNode* pGrandChild = NewNode("grandchild");
  pRoot->AddChild(pChild);
  pChild->AddChild(pGrandChild);

  EXPECT_EQ(pRoot->Depth(), 0);
  EXPECT_EQ(pChild->Depth(), 1);
  EXPECT_EQ(pGrandChild->Depth(), 2);
}

TEST_F(TNodeTest, RemoveAllChildrenDetachesAndReleasesThem)
{
  TPtr<TTestNode> pRoot(NewNode("root"));
  TPtr<TTestNode> pKept(NewNode("kept"));
  pRoot->AddChild(NewNode("a"));
  pRoot->AddChild(pKept);
  pRoot->AddChild(NewNode("b"));
  pRoot->Child(0)->AddChild(NewNode("a1"));
  ASSERT_EQ(mWorld.mAliveNodes, 5);

  pRoot->RemoveAllChildren();

  EXPECT_FALSE(pRoot->HasChildren());
  EXPECT_EQ(pRoot->Children().Size(), 0);
  // Children held nowhere else are gone, with their own subtrees.
  EXPECT_EQ(mWorld.mAliveNodes, 2);
  EXPECT_EQ(pKept->Parent(), nullptr);
  EXPECT_EQ(pKept->Depth(), 0);
  EXPECT_EQ(pKept->RefCount(), 1);
}

TEST_F(TNodeTest, DestroyingAParentLeavesAChildHeldElsewhereAlive)
{
  TPtr<TTestNode> pKept(NewNode("kept"));
  TWeakPtr<TNode> pWeakRoot;
  {
    TPtr<TTestNode> pRoot(NewNode("root"));
    pWeakRoot = TWeakPtr<TNode>(pRoot.Object());
    TTestNode* pOther = NewNode("other");
    pRoot->AddChild(pOther);
    pRoot->AddChild(pKept);
    pOther->AddChild(NewNode("deep"));
    pKept->AddChild(NewNode("kept child"));
    ASSERT_EQ(mWorld.mAliveNodes, 5);
    ASSERT_EQ(pWeakRoot.Object(), pRoot.Object());
  }

  // The root died with the subtree only it held; weak pointers to it read null.
  EXPECT_EQ(pWeakRoot.Object(), nullptr);
  EXPECT_EQ(mWorld.mAliveNodes, 2);
  EXPECT_EQ(pKept->Parent(), nullptr);
  EXPECT_EQ(pKept->Depth(), 0);
  ASSERT_EQ(pKept->Children().Size(), 1);
  EXPECT_EQ(pKept->Child(0)->Depth(), 1);
}

TEST_F(TNodeTest, ChildAddedToASecondParentKeepsItsNewLink)
{
  TPtr<TTestNode> pOld(NewNode("old"));
  TPtr<TTestNode> pNew(NewNode("new"));
  TPtr<TTestNode> pTop(NewNode("top"));
  pTop->AddChild(pNew);

  TTestNode* pChild = NewNode("child");
  pOld->AddChild(pChild);
  pNew->AddChild(pChild);

  // Both lists hold it; the link names the last parent.
  EXPECT_EQ(pOld->Children().Size(), 1);
  EXPECT_EQ(pChild->Parent(), pNew.Object());
  EXPECT_EQ(pChild->Depth(), 2);

  // The old parent letting go must not cut the child off its new tree.
  pOld->RemoveAllChildren();
  EXPECT_EQ(pChild->Parent(), pNew.Object());
  EXPECT_EQ(pChild->Depth(), 2);

  pOld = static_cast<TTestNode*>(nullptr);
  EXPECT_EQ(pChild->Depth(), 2);
}

TEST_F(TNodeTest, AddingTheSameChildTwiceListsItTwice)
{
  TPtr<TTestNode> pRoot(NewNode("root"));
  TTestNode* pChild = NewNode("child");
  pRoot->AddChild(pChild);
  pRoot->AddChild(pChild);

  EXPECT_EQ(pRoot->Children().Size(), 2);
  EXPECT_EQ(pChild->RefCount(), 2);
  EXPECT_EQ(pChild->Parent(), pRoot.Object());

  pRoot->AddChild(nullptr);
  EXPECT_EQ(pRoot->Children().Size(), 2);
}

TEST_F(TNodeTest, UpdateChildrenCallsTheHookWithTheFlag)
{
  TPtr<TTestNode> pNode(NewNode("node"));

  pNode->UpdateChildren(true);
  pNode->UpdateChildren(false);

  const std::vector<TUpdateCall> Expected = { { "node", true }, { "node", false } };
  EXPECT_EQ(mWorld.mCalls, Expected);

  // A plain node's hook does nothing.
  TPtr<TNode> pPlain(new TNode());
  pPlain->UpdateChildren(true);
  EXPECT_FALSE(pPlain->HasChildren());
}

// =============================================================================
// TFoldableNode
// =============================================================================

TEST_F(TFoldableNodeTest, FoldingCallsTheHookOnlyWhenUnfolding)
{
  TPtr<TTestNode> pNode(NewNode("node"));
  EXPECT_TRUE(pNode->IsFolded());

  pNode->SetFolded(true);
  EXPECT_TRUE(mWorld.mCalls.empty());

  pNode->SetFolded(false);
  EXPECT_FALSE(pNode->IsFolded());
  const std::vector<TUpdateCall> Once = { { "node", false } };
  EXPECT_EQ(mWorld.mCalls, Once);

  pNode->SetFolded(false);
  EXPECT_EQ(mWorld.mCalls, Once);

  pNode->SetFolded(true);
  EXPECT_TRUE(pNode->IsFolded());
  EXPECT_EQ(mWorld.mCalls, Once);
}

TEST_F(TFoldableNodeTest, RefreshOfAFoldedRootCallsNoHook)
{
  TPtr<TTestNode> pRoot(NewNode("root"));
  TTestNode* pChild = NewNode("child");
  pChild->SetUnfoldedWithoutReading();
  pRoot->AddChild(pChild);

  pRoot->UpdateUnfoldedChildren(true);

  EXPECT_TRUE(mWorld.mCalls.empty());
}

TEST_F(TFoldableNodeTest, RefreshSkipsFoldedChildren)
{
  TPtr<TTestNode> pRoot(NewNode("root"));
  pRoot->SetUnfoldedWithoutReading();
  TTestNode* pFolded = NewNode("folded");
  TTestNode* pUnfolded = NewNode("unfolded");
  pUnfolded->SetUnfoldedWithoutReading();
  pRoot->AddChild(pFolded);
  pRoot->AddChild(pUnfolded);
  pFolded->AddChild(NewNode("hidden"));
  pFolded->Child(0)->SetUnfoldedWithoutReading();

  pRoot->UpdateUnfoldedChildren(false);

  const std::vector<TUpdateCall> Expected = { { "root", false }, { "unfolded", false } };
  EXPECT_EQ(mWorld.mCalls, Expected);
}

TEST_F(TFoldableNodeTest, RefreshWalksDepthFirstInListOrder)
{
  TPtr<TTestNode> pRoot(NewNode("root"));
  pRoot->SetUnfoldedWithoutReading();

  TTestNode* pA = NewNode("a");
  TTestNode* pA1 = NewNode("a1");
  TTestNode* pA1x = NewNode("a1x");
  TTestNode* pA2 = NewNode("a2");
  TTestNode* pB = NewNode("b");
  for (TTestNode* pNode : { pA, pA1, pA1x, pB })
  {
    pNode->SetUnfoldedWithoutReading();
  }

  pRoot->AddChild(pA);
  pA->AddChild(pA1);
  pA1->AddChild(pA1x);
  pA->AddChild(pA2);               // folded: neither it nor anything below
  pA2->AddChild(NewNode("a2x"));
  pRoot->AddChild(new TNode());    // not foldable: not visited
  pRoot->AddChild(pB);

  pRoot->UpdateUnfoldedChildren(true);

  const std::vector<TUpdateCall> Expected = {
    { "root", true }, { "a", true }, { "a1", true }, { "a1x", true }, { "b", true },
  };
  EXPECT_EQ(mWorld.mCalls, Expected);
}

TEST_F(TFoldableNodeTest, ChildrenReadInARefreshAreVisitedInTheSamePass)
{
  // root holds the unfolded "music" and the folded "docs"; music holds the
  // unfolded "loops".
  mWorld.mContent["root"] = { { "music", true }, { "docs", false } };
  mWorld.mContent["music"] = { { "loops", true } };
  mWorld.mContent["docs"] = { { "letters", false } };

  TPtr<TTestNode> pRoot(NewNode("root"));
  pRoot->SetFolded(false);          // reads root's children, not below
  ASSERT_EQ(pRoot->Children().Size(), 2);
  EXPECT_EQ(pRoot->Child(0)->Children().Size(), 0);

  mWorld.mCalls.clear();
  pRoot->UpdateUnfoldedChildren(false);

  // The root re-read its children first; the new ones were visited after.
  const std::vector<TUpdateCall> Expected = {
    { "root", false }, { "music", false }, { "loops", false },
  };
  EXPECT_EQ(mWorld.mCalls, Expected);

  TTestNode* pMusic = pRoot->Child(0);
  TTestNode* pDocs = pRoot->Child(1);
  EXPECT_EQ(pMusic->Name(), "music");
  ASSERT_EQ(pMusic->Children().Size(), 1);
  EXPECT_EQ(pMusic->Child(0)->Depth(), 2);
  EXPECT_FALSE(pDocs->HasChildren());

  // The folded subtree is read when it is unfolded.
  mWorld.mCalls.clear();
  pDocs->SetFolded(false);
  const std::vector<TUpdateCall> Unfolded = { { "docs", false } };
  EXPECT_EQ(mWorld.mCalls, Unfolded);
  ASSERT_EQ(pDocs->Children().Size(), 1);
  EXPECT_EQ(pDocs->Child(0)->Name(), "letters");

  // Only the nodes of the current tree are alive: replaced children died.
  EXPECT_EQ(mWorld.mAliveNodes, 5);
}
