#include "Framework/FileBrowser/Test/FileBrowserTestSupport.h"

#include "Framework/Application/Source/KeyboardEvent.h"
#include "Framework/Application/Source/KeyboardKey.h"

using namespace FileBrowserTest;

namespace
{
  typedef TNodeListViewNode TN;

  // R { A { A1, A2 }, B { B1 }, C }, all unfolded.
  TPtr<TN> SSampleTree()
  {
    TPtr<TN> pRoot(new TN(TString("R")));
    TN* pA = pRoot->AddChildNode(new TN(TString("A")));
    pA->AddChildNode(new TN(TString("A1")));
    pA->AddChildNode(new TN(TString("A2")));
    TN* pB = pRoot->AddChildNode(new TN(TString("B")));
    pB->AddChildNode(new TN(TString("B1")));
    pRoot->AddChildNode(new TN(TString("C")));
    pRoot->SetFolded(false);
    pA->SetFolded(false);
    pB->SetFolded(false);
    return pRoot;
  }

  class TNodeListViewTest : public TFileBrowserTest
  {
  protected:
    TNodeListView* Make(TN* pRoot, bool ShowRoot = true)
    {
      TNodeListView* pList = SAdd(mpRoot.Object(), new TNodeListView(), 0, 0, 200, 180);
      pList->SetShowRootNode(ShowRoot);
      pList->SetRootNode(pRoot);
      return pList;
    }
    // The fold icon of a row: one indentation step per level, 13-pixel rows.
    void PressFoldIcon(TNodeListView* pList, int Row, int Type = TMouseEvent::kLeftButtonDown)
    {
      const int X = pList->RowIndent(Row) + 5;
      const int Y = Row * pList->RowHeight() + 5;
      ASSERT_EQ(pList->FoldIconRowAt(X, Y), Row);
      mpRoot->HandleMouseEvent(X, Y, Type, kMouseFlagLeftButton);
      mpRoot->HandleMouseEvent(X, Y, TMouseEvent::kLeftButtonUp, 0);
    }
    static TN* SNode(TNodeListView* pList, const char* pName)
    {
      for (int i = 0; i < pList->VisibleNodes().Size(); ++i)
      {
        if (pList->VisibleNodes()[i]->Name() == TString(pName))
        {
          return pList->VisibleNodes()[i].Object();
        }
      }
      return nullptr;
    }
    static bool SPress(TNodeListView* pList, int ScanCode)
    {
      return pList->OnKey(TKeyboardKey(ScanCode), TKeyboardEvent::kKeyDown, false);
    }
  };
}

TEST_F(TNodeListViewTest, RowsIndentationAndFlatness)
{
  const TPtr<TN> pTree = SSampleTree();
  TNodeListView* pList = Make(pTree.Object());
  EXPECT_EQ(SRowTexts(pList), (std::vector<std::string>{ "R", "A", "A1", "A2", "B", "B1", "C" }));
  EXPECT_FALSE(pList->IsFlat());
  EXPECT_EQ(pList->IndentWidth(), 11);
  EXPECT_EQ(pList->RowIndent(0), 0);
  EXPECT_EQ(pList->RowIndent(2), 22);
  // A leaf shows no fold icon; a node with children shows one at its indent.
  EXPECT_EQ(pList->FoldIconRowAt(27, 2 * 13 + 5), -1);
  EXPECT_EQ(pList->FoldIconRowAt(16, 1 * 13 + 5), 1);
  EXPECT_EQ(pList->FoldIconRowAt(30, 1 * 13 + 5), -1);

  // A hidden root with only leaves: flat, and the rows start at the edge.
  TPtr<TN> pLeaves(new TN(TString("hidden")));
  pLeaves->AddChildNode(new TN(TString("x")));
  pLeaves->AddChildNode(new TN(TString("y")));
  TNodeListView* pFlat = Make(pLeaves.Object(), false);
  EXPECT_EQ(SRowTexts(pFlat), (std::vector<std::string>{ "x", "y" }));
  EXPECT_TRUE(pFlat->IsFlat());
  EXPECT_EQ(pFlat->RowIndent(0), 0);
  EXPECT_EQ(pFlat->RowIndent(1), 0);

  // The sample tree hidden: a child with children makes it deep.
  pList->SetShowRootNode(false);
  EXPECT_FALSE(pList->IsFlat());
  EXPECT_EQ(pList->RowIndent(0), 0);
  // A folded hidden root: no rows, and flat.
  pTree->SetFolded(true);
  pList->UpdateRows();
  EXPECT_EQ(pList->NumberOfRows(), 0);
  EXPECT_TRUE(pList->IsFlat());
}

TEST_F(TNodeListViewTest, FoldIconClicksKeepTheSelectedNode)
{
  const TPtr<TN> pTree = SSampleTree();
  TNodeListView* pList = Make(pTree.Object());
  TN* pA = SNode(pList, "A");
  TN* pB1 = SNode(pList, "B1");
  TN* pA1 = SNode(pList, "A1");

  struct TCase
  {
    const char* mpSelected;
    const char* mpExpectedAfterCollapse;
    const char* mpExpectedAfterExpand;
  };
  // Below the folded subtree the same node stays selected; inside it the
  // selection moves to the folded node; above it nothing changes.
  const TCase kCases[] = {
    { "B1", "B1", "B1" },
    { "A2", "A", "A" },
    { "R", "R", "R" },
  };
  for (const TCase& Case : kCases)
  {
    SCOPED_TRACE(Case.mpSelected);
    pList->SelectItem(pList->RowOfNode(SNode(pList, Case.mpSelected)));
    PressFoldIcon(pList, pList->RowOfNode(pA));
    EXPECT_TRUE(pA->IsFolded());
    ASSERT_NE(pList->SelectedNode(), nullptr);
    EXPECT_EQ(gUtf8Of(pList->SelectedNode()->Name()), Case.mpExpectedAfterCollapse);
    PressFoldIcon(pList, pList->RowOfNode(pA));
    EXPECT_FALSE(pA->IsFolded());
    EXPECT_EQ(gUtf8Of(pList->SelectedNode()->Name()), Case.mpExpectedAfterExpand);
  }
  EXPECT_EQ(pList->RowOfNode(pB1), 5);

  // A double click on a fold icon toggles twice: the node is as it was.
  pList->SelectItem(pList->RowOfNode(pA1));
  const int X = pList->RowIndent(1) + 5;
  mpRoot->HandleMouseEvent(X, 13 + 5, TMouseEvent::kLeftButtonDown, kMouseFlagLeftButton);
  mpRoot->HandleMouseEvent(X, 13 + 5, TMouseEvent::kLeftButtonUp, 0);
  EXPECT_TRUE(pA->IsFolded());
  mpRoot->HandleMouseEvent(X, 13 + 5, TMouseEvent::kLeftButtonDoubleClick, kMouseFlagLeftButton);
  mpRoot->HandleMouseEvent(X, 13 + 5, TMouseEvent::kLeftButtonUp, 0);
  EXPECT_FALSE(pA->IsFolded());
  EXPECT_EQ(pList->NumberOfRows(), 7);
}

TEST_F(TNodeListViewTest, LeftAndRightKeys)
{
  const TPtr<TN> pTree = SSampleTree();
  TNodeListView* pList = Make(pTree.Object());
  TN* pA = SNode(pList, "A");

  // Left on a leaf folds its parent and selects it.
  pList->SelectItem(pList->RowOfNode(SNode(pList, "A2")));
  EXPECT_TRUE(SPress(pList, TKeyboardKey::kKeyLeft));
  EXPECT_TRUE(pA->IsFolded());
  EXPECT_EQ(pList->SelectedNode(), pA);
  // Right unfolds it again, Left on an unfolded node folds that node.
  EXPECT_TRUE(SPress(pList, TKeyboardKey::kKeyRight));
  EXPECT_FALSE(pA->IsFolded());
  EXPECT_TRUE(SPress(pList, TKeyboardKey::kKeyLeft));
  EXPECT_TRUE(pA->IsFolded());
  EXPECT_EQ(pList->SelectedNode(), pA);

  // With the root hidden, Left on a top row does nothing.
  pList->SetShowRootNode(false);
  pList->SelectItem(pList->RowOfNode(SNode(pList, "C")));
  EXPECT_TRUE(SPress(pList, TKeyboardKey::kKeyLeft));
  EXPECT_FALSE(pTree->IsFolded());
  EXPECT_EQ(gUtf8Of(pList->SelectedNode()->Name()), "C");
  // Without a selection the keys go to the list.
  pList->DeselectAll();
  pList->OnKey(TKeyboardKey(TKeyboardKey::kKeyLeft), TKeyboardEvent::kKeyDown, false);
  EXPECT_FALSE(pTree->IsFolded());
}

TEST_F(TNodeListViewTest, DeepMatchBelowAFoldedNode)
{
  for (const bool ExpandAll : { true, false })
  {
    SCOPED_TRACE(ExpandAll);
    TPtr<TN> pRoot(new TN(TString("Root")));
    TN* pX = pRoot->AddChildNode(new TN(TString("X")));
    TN* pY = pX->AddChildNode(new TN(TString("Y")));
    pY->AddChildNode(new TN(TString("Deepmatch")));
    pRoot->AddChildNode(new TN(TString("Z")));
    TNodeListView* pList = Make(pRoot.Object());
    pList->SetExpandAllWhileSearching(ExpandAll);
    pList->ShowSearchField();
    EXPECT_EQ(SRowTexts(pList), (std::vector<std::string>{ "Root", "X", "Z" }));
    pList->SetSearchText(TString("deep"));
    if (ExpandAll)
    {
      // The tree unfolds and the match shows with all its ancestors.
      EXPECT_FALSE(pX->IsFolded());
      EXPECT_EQ(SRowTexts(pList), (std::vector<std::string>{ "Root", "X", "Y", "Deepmatch" }));
    }
    else
    {
      EXPECT_TRUE(pX->IsFolded());
      EXPECT_TRUE(SRowTexts(pList).empty());
      // A visible match brings its visible relatives along.
      pList->SetSearchText(TString("z"));
      EXPECT_EQ(SRowTexts(pList), (std::vector<std::string>{ "Root", "Z" }));
    }
    pList->SetSearchText(TString());
    mpRoot->RemoveSubview(pList);
  }
}

TEST_F(TNodeListViewTest, ExpansionTextBothWays)
{
  TPtr<TN> pProjects(new TN(TString("Projects")));
  TN* pAudio = pProjects->AddChildNode(new TN(TString("Audio")));
  pAudio->AddChildNode(new TN(TString("Loops")));
  pProjects->SetFolded(false);
  pAudio->SetFolded(false);
  TLinearNodeTreeRepresentation Representation;
  EXPECT_EQ(gUtf8Of(Representation.ToString()), "");
  Representation.SetRoot(pProjects.Object());
  EXPECT_EQ(gUtf8Of(Representation.ToString()), "?0?Projects?1?Audio?2?Loops");

  struct TCase
  {
    const char* mpText;
    const char* mpReadBack;
  };
  const TCase kCases[] = {
    { "?0?Projects?1?Audio?2?Loops", "?0?Projects?1?Audio?2?Loops" },
    { "?0?Single", "?0?Single" },
    // The missing level is skipped: B hangs below A.
    { "?0?A?2?B", "?0?A?1?B" },
    { "?0?A?1?B?1?C?2?D", "?0?A?1?B?1?C?2?D" },
    // Malformed texts stop at the first bad entry.
    { "", "" },
    { "?", "" },
    { "??", "" },
    { "?x?", "" },
    { "?x?Name", "" },
    { "?0?", "" },
    { "??Name", "" },
    { "?1?Orphan", "" },
    { "?0?A?x?B", "?0?A" },
    { "?0?A?1", "?0?A" },
    { "?0?A?1?", "?0?A" },
    { "?0?A?-1?B", "?0?A" },
    { "no entry", "" },
  };
  for (const TCase& Case : kCases)
  {
    SCOPED_TRACE(Case.mpText);
    TLinearNodeTreeRepresentation Read;
    Read.SetRoot(pProjects.Object());
    Read.FromString(TString(Case.mpText));
    EXPECT_EQ(gUtf8Of(Read.ToString()), Case.mpReadBack);
    EXPECT_EQ(Read.Root() == nullptr, std::string(Case.mpReadBack).empty());
  }
  EXPECT_FALSE(Representation.TextIsXmlSafe());
}

TEST_F(TNodeListViewTest, ApplyingAnExpansionStateMatchesTheFirstOfEqualNames)
{
  TLinearNodeTreeRepresentation Stored;
  Stored.FromString(TString("?0?R?1?S?2?T"));
  TPtr<TN> pLive(new TN(TString("R")));
  TN* pFirst = pLive->AddChildNode(new TN(TString("S")));
  TN* pSecond = pLive->AddChildNode(new TN(TString("S")));
  pFirst->AddChildNode(new TN(TString("T")));
  pSecond->AddChildNode(new TN(TString("T")));
  TNodeListView::ApplyExpansionState(pLive.Object(), Stored.Root());
  EXPECT_FALSE(pLive->IsFolded());
  EXPECT_FALSE(pFirst->IsFolded());
  EXPECT_TRUE(pSecond->IsFolded());
  // A root of another name changes nothing.
  TPtr<TN> pOther(new TN(TString("Other")));
  pOther->AddChildNode(new TN(TString("S")));
  TNodeListView::ApplyExpansionState(pOther.Object(), Stored.Root());
  EXPECT_TRUE(pOther->IsFolded());
}

TEST_F(TNodeListViewTest, TextOpacityMixesTheRowColour)
{
  const TColor Text(0, 0, 0);
  const TColor Back(255, 255, 255);
  EXPECT_EQ(TNodeListView::SMixedTextColor(Text, Back, 1.0f), Text);
  EXPECT_EQ(TNodeListView::SMixedTextColor(Text, Back, 0.0f), Back);
  EXPECT_EQ(TNodeListView::SMixedTextColor(Text, Back, 0.75f), TColor(63, 63, 63));
}
