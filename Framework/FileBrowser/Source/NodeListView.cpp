/*
 * Turns a tree of foldable nodes into the indented rows of a list view, and such a tree into text
 * and back. UpdateRows is the centre: it walks the unfolded part of the tree into mVisibleNodes,
 * filters that into mRowNodes by the search pattern and hands the display texts to the base list.
 * A row number therefore indexes both the list's items and mRowNodes, and drawing, hit tests and
 * keys look their node up through RowNode. Code that folds a node or changes the tree has to call
 * UpdateRows afterwards, or the rows go stale.
 */
#include "Framework/FileBrowser/Source/NodeListView.h"

#include "Framework/Application/Source/Bitmap.h"
#include "Framework/Application/Source/KeyboardEvent.h"
#include "Framework/Application/Source/KeyboardKey.h"
#include "Framework/CoreTypes/Source/Exception.h"
#include "Framework/CoreTypes/Source/ValueToString.h"
#include "Framework/Graphics/Source/TextFitting.h"
#include "Framework/Skin/Source/Skin.h"
#include "Framework/Skin/Source/SkinColorRules.h"
#include "Framework/Skin/Source/SkinRoutines.h"
#include "Framework/Skin/Source/SkinText.h"

#include <algorithm>

namespace
{
  // Answers a null pointer when loading fails, so users of the icon must test it. Black is set as
  // the colour key.
  TPtr<TRecolorableBitmap> SLoadFoldIcon(const char* pPath)
  {
    try
    {
      TPtr<TRecolorableBitmap> pIcon(new TRecolorableBitmap(TString(pPath)));
      pIcon->SetColorKey(true, TColor(0, 0, 0));
      return pIcon;
    }
    catch (const TReadableException&)
    {
      // A missing icon leaves its place empty.
      return TPtr<TRecolorableBitmap>();
    }
  }

  // A null bitmap, or one whose size can't be read, counts as 0 pixels wide, so that row layout
  // goes on as if there were no icon.
  int SBitmapWidth(TBitmap* pBitmap)
  {
    if (!pBitmap)
    {
      return 0;
    }
    try
    {
      return pBitmap->GetSize().X();
    }
    catch (const TReadableException&)
    {
      return 0;
    }
  }

  int SBitmapHeight(TBitmap* pBitmap)
  {
    try
    {
      return pBitmap ? pBitmap->GetSize().Y() : 0;
    }
    catch (const TReadableException&)
    {
      return 0;
    }
  }

  // Measured once for every node list of the process.
  int sIndentWidth = -1;

  // The font of rows whose node has children.
  const int kEmphasisFontIndex = 2;
}

// -- TNodeListViewNode ----------------------------------------------------------

TNodeListViewNode::TNodeListViewNode(const TString& Name) : mName(Name) { }

TNodeListViewNode::~TNodeListViewNode() = default;

TString TNodeListViewNode::DisplayText() const
{
  return mName;
}

TString TNodeListViewNode::Name() const
{
  return mName;
}

float TNodeListViewNode::TextOpacity() const
{
  return 1.0f;
}

TBitmap* TNodeListViewNode::Icon() const
{
  return nullptr;
}

TBitmap* TNodeListViewNode::SelectedIcon() const
{
  return nullptr;
}

float TNodeListViewNode::IconOpacity() const
{
  return 1.0f;
}

TNodeListViewNode* TNodeListViewNode::ParentNode() const
{
  return dynamic_cast<TNodeListViewNode*>(mpParent);
}

// Index must lie within the child list. The cast answers null for a child of another node type,
// which is why the tree walks below test each child before using it.
TNodeListViewNode* TNodeListViewNode::ChildNode(int Index) const
{
  return dynamic_cast<TNodeListViewNode*>(mChildren[Index].Object());
}

TNodeListViewNode* TNodeListViewNode::AddChildNode(TNodeListViewNode* pChild)
{
  AddChild(pChild);
  return pChild;
}

// -- TLinearNodeTreeRepresentation ------------------------------------------------

TLinearNodeTreeRepresentation::TLinearNodeTreeRepresentation() = default;

TLinearNodeTreeRepresentation::~TLinearNodeTreeRepresentation() = default;

// Only a different root pointer notifies. Changing the nodes below the same root sends nothing
// from here.
void TLinearNodeTreeRepresentation::SetRoot(TNodeListViewNode* pRoot)
{
  if (pRoot == mpRoot.Object())
  {
    return;
  }
  NotifyWillChange();
  mpRoot = pRoot;
  NotifyChanged();
}

// Nodes at depths 0, 1 and 1 named A, B and C give "?0?A?1?B?1?C". Descendants of a folded node
// are not written, so their own folding is lost. Without a root the text is empty.
TString TLinearNodeTreeRepresentation::ToString() const
{
  if (!mpRoot)
  {
    return TString();
  }
  TList<TPtr<TNodeListViewNode> > Nodes;
  Nodes.Append(mpRoot);
  TNodeListView::SAppendVisibleDescendants(Nodes, mpRoot.Object());
  TList<TString> Parts;
  for (int i = 0; i < Nodes.Size(); ++i)
  {
    Parts.Append(TString("?") + ::ToString(Nodes[i]->Depth(), TString("%d")) + TString("?") +
      Nodes[i]->Name());
  }
  TString Text;
  for (int i = 0; i < Parts.Size(); ++i)
  {
    Text += Parts[i];
  }
  return Text;
}

// Needs entries in the depth-first order that ToString writes. "?0?A?1?B?2?C?1?D" makes A the
// root, puts B below A, C below B as the last child so far, and D below A again. The old tree is
// dropped first, so empty text leaves no root, while a bad entry further on keeps the nodes read
// before it.
void TLinearNodeTreeRepresentation::FromString(const TString& String)
{
  NotifyWillChange();
  mpRoot = TPtr<TNodeListViewNode>();
  TString Rest = String;
  const TString Mark("?");
  for (;;)
  {
    TString Name;
    int Depth = -1;
    // The shortest entry, such as "?0?A", has four characters.
    if (Rest.Size() > 3 && Rest[0] == u'?')
    {
      const int DepthEnd = Rest.Find(Mark, 1);
      if (DepthEnd != -1)
      {
        const TString DepthText = Rest.SubString(1, DepthEnd);
        Rest.RemoveFirst(Mark + DepthText + Mark);
        if (!StringToValue(Depth, DepthText, TString("%d")))
        {
          Depth = -1;
        }
        const int NameEnd = Rest.Find(Mark, 0);
        Name = NameEnd == -1 ? Rest : Rest.SubString(0, NameEnd);
        // The name stands at the front of Rest by now, so removing its first occurrence leaves the
        // next entry's mark in front.
        Rest.RemoveFirst(Name);
      }
    }
    if (Name.IsEmpty() || Depth == -1)
    {
      break;
    }
    if (Depth == 0)
    {
      mpRoot = new TNodeListViewNode(Name);
      continue;
    }
    if (!mpRoot)
    {
      break;
    }
    TNodeListViewNode* pNode = mpRoot.Object();
    // Follows the last child Depth - 1 times: depth 1 stays at the root, depth 3 goes down two
    // levels. Where a node has no children the walk stays there, so a depth that skips levels
    // still finds a parent.
    for (int i = 0; i < Depth - 1; ++i)
    {
      if (pNode->NumberOfChildNodes() > 0)
      {
        pNode = pNode->ChildNode(pNode->NumberOfChildNodes() - 1);
      }
    }
    pNode->AddChildNode(new TNodeListViewNode(Name));
    // A node is unfolded because something below it was listed. Nodes without listed children keep
    // the state they were created with.
    pNode->SetFolded(false);
  }
  NotifyChanged();
}

// -- TNodeListView ------------------------------------------------------------------

TNodeListView::TNodeListView()
  : TListView(TList<TString>(), true),
    mShowRootNode(true),
    mIsFlat(false),
    mExpandAllWhileSearching(true),
    mFoldableNodesInEmphasisFont(true)
{
  mpCollapsedIcon = SLoadFoldIcon("Icons/Node_Collapsed.bmp");
  mpExpandedIcon = SLoadFoldIcon("Icons/Node_Expanded.bmp");
}

TNodeListView::~TNodeListView() = default;

// Setting the same root again does nothing, even if its children have changed; Refresh or
// UpdateRows is needed for that.
void TNodeListView::SetRootNode(TNodeListViewNode* pNode)
{
  if (pNode == mpRootNode.Object())
  {
    return;
  }
  mpRootNode = pNode;
  if (pNode)
  {
    pNode->SetFolded(false);
  }
  UpdateRows();
}

TNodeListViewNode* TNodeListView::SelectedNode() const
{
  return RowNode(SelectedItem());
}

// Answers null outside the rows. Callers rely on this to pass -1, meaning no selection or no hit,
// without a test of their own.
TNodeListViewNode* TNodeListView::RowNode(int Row) const
{
  return Row >= 0 && Row < mRowNodes.Size() ? mRowNodes[Row].Object() : nullptr;
}

bool TNodeListView::IsRowNode(const TNodeListViewNode* pNode) const
{
  return RowOfNode(pNode) != -1;
}

int TNodeListView::RowOfNode(const TNodeListViewNode* pNode) const
{
  for (int i = 0; pNode && i < mRowNodes.Size(); ++i)
  {
    if (mRowNodes[i].Object() == pNode)
    {
      return i;
    }
  }
  return -1;
}

void TNodeListView::SetShowRootNode(bool Show)
{
  if (Show == mShowRootNode)
  {
    return;
  }
  mShowRootNode = Show;
  UpdateRows();
}

void TNodeListView::SetFoldableNodesInEmphasisFont(bool Emphasis)
{
  if (Emphasis == mFoldableNodesInEmphasisFont)
  {
    return;
  }
  mFoldableNodesInEmphasisFont = Emphasis;
  Invalidate();
}

// The result counts the visible nodes that have children, pNode included, and not the nodes
// appended. A root with two leaves and one folded folder appends three nodes and answers 1 + 0 + 0
// + 1 = 2. Callers that need the number of rows must take it from List.
int TNodeListView::SAppendVisibleDescendants(TList<TPtr<TNodeListViewNode> >& List,
  TNodeListViewNode* pNode)
{
  if (!pNode->HasChildren())
  {
    return 0;
  }
  if (pNode->IsFolded())
  {
    return 1;
  }
  int Result = 1;
  for (int i = 0; i < pNode->NumberOfChildNodes(); ++i)
  {
    TNodeListViewNode* pChild = pNode->ChildNode(i);
    if (!pChild)
    {
      continue;
    }
    List.Append(TPtr<TNodeListViewNode>(pChild));
    Result += SAppendVisibleDescendants(List, pChild);
  }
  return Result;
}

// Remembers each node's result, because UpdateRows asks for the same ancestors and descendants
// from many rows. The map must not outlive one pass, as the pattern or the texts may change after
// it.
bool TNodeListView::SearchMatches(TNodeListViewNode* pNode,
  std::map<TNodeListViewNode*, bool>& Matches) const
{
  const auto Found = Matches.find(pNode);
  if (Found != Matches.end())
  {
    return Found->second;
  }
  const bool Match = pNode->DisplayText().MatchesWildcardIgnoreCase(SearchPattern());
  Matches[pNode] = Match;
  return Match;
}

// Tests the children at all depths, but not pNode itself. Below a folded node matches count only
// if searching expands everything; otherwise the row would be shown for something the user can't
// see.
bool TNodeListView::DescendantMatches(TNodeListViewNode* pNode,
  std::map<TNodeListViewNode*, bool>& Matches) const
{
  if (pNode->IsFolded() && !mExpandAllWhileSearching)
  {
    return false;
  }
  for (int i = 0; i < pNode->NumberOfChildNodes(); ++i)
  {
    TNodeListViewNode* pChild = pNode->ChildNode(i);
    if (pChild && (SearchMatches(pChild, Matches) || DescendantMatches(pChild, Matches)))
    {
      return true;
    }
  }
  return false;
}

void TNodeListView::UpdateRows()
{
  mVisibleNodes.Empty();
  mRowNodes.Empty();
  if (mpRootNode)
  {
    if (mShowRootNode)
    {
      mVisibleNodes.Append(mpRootNode);
      SAppendVisibleDescendants(mVisibleNodes, mpRootNode.Object());
      mIsFlat = false;
    }
    else
    {
      // A root without children shows nothing that could be unfolded either.
      mIsFlat = SAppendVisibleDescendants(mVisibleNodes, mpRootNode.Object()) <= 1;
    }
  }
  else
  {
    mIsFlat = !mShowRootNode;
  }

  TList<TString> Texts;
  if (IsSearchActive())
  {
    std::map<TNodeListViewNode*, bool> Matches;
    for (int i = 0; i < mVisibleNodes.Size(); ++i)
    {
      TNodeListViewNode* pNode = mVisibleNodes[i].Object();
      bool Shown = SearchMatches(pNode, Matches);
      // A row also stays when an ancestor matches, so a matching folder keeps its contents. With A
      // > B > C and a pattern that fits only B, C stays through its ancestor, B by itself and A
      // through its descendant.
      for (TNodeListViewNode* pAncestor = pNode->ParentNode(); !Shown && pAncestor &&
        !pAncestor->IsFolded(); pAncestor = pAncestor->ParentNode())
      {
        // A hidden root must not count as a match: the user can't see it, and it would let every
        // row through the filter.
        if (pAncestor == mpRootNode.Object() && !mShowRootNode)
        {
          break;
        }
        Shown = SearchMatches(pAncestor, Matches);
      }
      if (!Shown)
      {
        Shown = DescendantMatches(pNode, Matches);
      }
      if (Shown)
      {
        mRowNodes.Append(mVisibleNodes[i]);
      }
    }
  }
  else
  {
    mRowNodes = mVisibleNodes;
  }
  for (int i = 0; i < mRowNodes.Size(); ++i)
  {
    Texts.Append(mRowNodes[i]->DisplayText());
  }
  // The texts are in the order of mRowNodes, one for each node. This pairing is what makes an item
  // index usable as a row number.
  SetItems(Texts);
  Invalidate();
}

// Filtering the texts again would drop rows that were kept only for a matching ancestor or
// descendant, and item indices would no longer agree with mRowNodes.
void TNodeListView::OnItemsChanged()
{
  // The rows are filtered as nodes already: every text is shown.
  mItems = mAllItems;
  mFilteredIndices.Empty();
  RefreshScrollBar();
}

// The order matters: the nodes read their children first, then the rows are built from them, and
// only then can the selection be checked against the new rows. ExpandAll ends in UpdateRows, so
// both branches rebuild.
void TNodeListView::Refresh(bool Force)
{
  if (mpRootNode)
  {
    mpRootNode->UpdateUnfoldedChildren(Force);
  }
  if (IsSearchActive() && mExpandAllWhileSearching)
  {
    ExpandAll();
  }
  else
  {
    UpdateRows();
  }
  ValidateSelection();
  Invalidate();
}

// Worked out on the first call and then kept, so the icons of the first list asked decide for all.
// Icons 12 and 10 pixels wide give 12 - 2 = 10. If both are missing the result is 0, which is kept
// as well.
int TNodeListView::IndentWidth() const
{
  if (sIndentWidth < 0)
  {
    const int Widest = std::max(SBitmapWidth(mpCollapsedIcon.Object()),
      SBitmapWidth(mpExpandedIcon.Object()));
    sIndentWidth = std::max(0, Widest - 2);
  }
  return sIndentWidth;
}

// With a hidden root its children move to the left edge. At an indent width of 10, a node of depth
// 3 starts at 30 with the root shown and at 20 without it.
int TNodeListView::RowIndent(int Row) const
{
  const TNodeListViewNode* pNode = RowNode(Row);
  if (!pNode)
  {
    return 0;
  }
  return std::max(0, pNode->Depth() - (mShowRootNode ? 0 : 1)) * IndentWidth();
}

int TNodeListView::FoldIconRowAt(int X, int Y) const
{
  const int Row = ItemAtPoint(X, Y);
  const TNodeListViewNode* pNode = RowNode(Row);
  if (!pNode || !pNode->HasChildren())
  {
    return -1;
  }
  // The edges themselves don't count: with the icon's place starting at 20 and 10 pixels wide, X
  // from 21 to 29 hits.
  const int d = RowIndent(Row) + AbsolutePosition().X();
  return (d < X && X < d + IndentWidth()) ? Row : -1;
}

// At opacity 0.5, m is 128, and text 255 on background 0 gives 128 * 255 >> 8 = 127. Opacity 1
// gives m = 256 and so exactly the text colour. The clamp keeps an opacity outside 0 to 1 from
// leaving the colour range.
TColor TNodeListView::SMixedTextColor(const TColor& Text, const TColor& Background,
  float Opacity)
{
  const int m = (int)(Opacity * 256.0f);
  auto Mix = [m](int t, int b) {
    return std::max(0, std::min(255, ((256 - m) * b + m * t) >> 8));
  };
  return TColor(Mix(Text.Red(), Background.Red()), Mix(Text.Green(), Background.Green()),
    Mix(Text.Blue(), Background.Blue()));
}

TColor TNodeListView::RowTextColor(int Row, const TColor& Text, const TColor& Background) const
{
  const TNodeListViewNode* pNode = RowNode(Row);
  return pNode ? SMixedTextColor(Text, Background, pNode->TextOpacity()) : Text;
}

int TNodeListView::RowFontIndex(int Row) const
{
  const TNodeListViewNode* pNode = RowNode(Row);
  return (pNode && pNode->HasChildren() && mFoldableNodesInEmphasisFont) ? kEmphasisFontIndex
    : FontIndex();
}

TBitmap* TNodeListView::RowIcon(int Row) const
{
  const TNodeListViewNode* pNode = RowNode(Row);
  if (!pNode || !pNode->Icon() || !pNode->SelectedIcon())
  {
    return nullptr;
  }
  return Row == SelectedItem() ? pNode->SelectedIcon() : pNode->Icon();
}

// Row must have a node; DrawItem tests that before calling. The answer is relative to the view's
// left edge, while drawing adds Left.
int TNodeListView::DrawRowIcons(TSurface* pSurface, int Y, int Row, const TColor& Text,
  const TColor& Background)
{
  TNodeListViewNode* pNode = RowNode(Row);
  const int Left = AbsolutePosition().X();
  int x = RowIndent(Row);
  if (pNode->HasChildren())
  {
    TRecolorableBitmap* pFold = pNode->IsFolded() ? mpCollapsedIcon.Object()
      : mpExpandedIcon.Object();
    if (pFold)
    {
      // The two fold icons are shared by all rows of the view, so they take this row's colours
      // before each draw.
      pFold->SetColors(Text, Background);
      pFold->Draw(pSurface, TPointT<int>(Left + x, Y + (RowHeight() - SBitmapHeight(pFold)) / 2),
        1.0f);
    }
  }
  // The step is added for leaves too, so that their text lines up with that of foldable siblings.
  x += IndentWidth();
  if (TBitmap* pIcon = RowIcon(Row))
  {
    if (TRecolorableBitmap* pRecolorable = dynamic_cast<TRecolorableBitmap*>(pIcon))
    {
      pRecolorable->SetColors(Row == SelectedItem() ? Text : gSkinColor(kFolderColor),
        Background);
    }
    pIcon->Draw(pSurface, TPointT<int>(Left + x, Y + (RowHeight() - SBitmapHeight(pIcon)) / 2),
      pNode->IconOpacity());
    x += SBitmapWidth(pIcon);
  }
  return x;
}

void TNodeListView::DrawItem(TSurface* pSurface, int Y, int Index, int TextColorIndex,
  int BackgroundColorIndex)
{
  if (!RowNode(Index))
  {
    return;
  }
  const TColor Text = gSkinColor(TextColorIndex);
  const TColor Background = gSkinColor(BackgroundColorIndex);
  const int x = DrawRowIcons(pSurface, Y, Index, Text, Background);
  const int Width = ContentWidth() - x;
  if (Width < 1)
  {
    return;
  }
  DrawRowText(pSurface, TRectT<int>(AbsolutePosition().X() + x, Y, Width, RowHeight()), Width,
    Index, RowTextColor(Index, Text, Background), RowFontIndex(Index));
}

void TNodeListView::DrawRowText(TSurface* pSurface, const TRectT<int>& Rect, int Width, int Row,
  const TColor& Color, int FontIndex)
{
  TSkin* pSkin = TSingleton<TSkin>::SInstance();
  const TNodeListViewNode* pNode = RowNode(Row);
  if (!pSkin || !pNode)
  {
    return;
  }
  pSkin->DrawText(pSurface, Rect, gShortenTextAtEnd(pNode->DisplayText(), Width, FontIndex),
    0, Color, FontIndex);
}

// Answers a text only if the row cuts it off: with 100 pixels of content, a start at 40 and a text
// width of 70, 100 < 110 shows the tip. An empty string means no tip.
TString TNodeListView::ItemToolTip(int Index) const
{
  const TNodeListViewNode* pNode = RowNode(Index);
  if (!pNode)
  {
    return TString();
  }
  const int x = RowIndent(Index) + IndentWidth() + SBitmapWidth(RowIcon(Index));
  const TString Text = pNode->DisplayText();
  return ContentWidth() < x + gTextWidth(Text, FontIndex()) ? Text : TString();
}

// Selection and scroll position are row numbers, which change when rows appear or vanish. They are
// read before the toggle and worked out anew after UpdateRows. Answer is set only when a node was
// hit.
bool TNodeListView::ToggleFoldIconAt(int X, int Y, int Flags, bool& Answer)
{
  const int Row = FoldIconRowAt(X, Y);
  TNodeListViewNode* pNode = RowNode(Row);
  if (!pNode)
  {
    return false;
  }
  TList<TPtr<TNodeListViewNode> > Before;
  // The rows below the node must be counted now, because after folding they can no longer be
  // listed. A leaf gives 0.
  const int n = SAppendVisibleDescendants(Before, pNode) > 0 ? Before.Size() : 0;
  const int Selected = SelectedItem();
  const int First = FirstVisibleRow();

  pNode->SetFolded(!pNode->IsFolded());
  UpdateRows();

  if (Selected >= Row && Selected != -1)
  {
    const int d = Selected - Row;
    int NewSelection = Selected;
    if (pNode->IsFolded())
    {
      // With the node at row 2 and n = 3, a selection at row 7 is below the subtree (5 > 3) and
      // moves up to 4. One at row 4 was inside it and goes to the folded node at row 2.
      NewSelection = d > n ? Selected - n : Row;
    }
    else if (d > 0)
    {
      // Unfolding pushes a selection below the node down by the number of rows that appeared.
      TList<TPtr<TNodeListViewNode> > After;
      SAppendVisibleDescendants(After, pNode);
      NewSelection = Selected + After.Size();
    }
    if (NewSelection != Selected || pNode->IsFolded())
    {
      if (NewSelection < 0 || NewSelection >= NumberOfItems())
      {
        DeselectAll();
      }
      else
      {
        SelectItem(NewSelection);
      }
    }
  }
  // Brings back the old first row as far as the new length allows: first row 8 with 10 items and 6
  // visible rows becomes 4.
  ScrollToRow(std::min(std::max(First, 0), std::max(NumberOfItems() - NumberOfVisibleRows(), 0)));
  SetIgnoreNextRelease(true);
  Answer = IsInsideItemArea(X, Y);
  return true;
}

bool TNodeListView::OnLeftMouseDown(int X, int Y, int Flags)
{
  bool Answer = false;
  // Repeats of a held button are kept out, or the node would flip open and shut while the button
  // is down.
  if (!(Flags & kMouseFlagAutoRepeat) && IsInsideItemArea(X, Y) &&
    ToggleFoldIconAt(X, Y, Flags, Answer))
  {
    return Answer;
  }
  return TListView::OnLeftMouseDown(X, Y, Flags);
}

bool TNodeListView::OnLeftMouseUp(int X, int Y, int Flags)
{
  // Takes the release over a fold icon away from the base class, so that it isn't handled as one
  // on the row.
  if (HasMouseCapture() && FoldIconRowAt(X, Y) != -1)
  {
    return true;
  }
  return TListView::OnLeftMouseUp(X, Y, Flags);
}

bool TNodeListView::OnLeftMouseDoubleClick(int X, int Y, int Flags)
{
  bool Answer = false;
  if (ToggleFoldIconAt(X, Y, Flags, Answer))
  {
    return Answer;
  }
  return TListView::OnLeftMouseDoubleClick(X, Y, Flags);
}

// Left and Right are used up whenever there is a selection, even if nothing can be folded. Repeats
// are let through, so holding Left climbs the tree.
bool TNodeListView::OnKey(const TKeyboardKey& Key, int Type, bool IsAutoRepeat)
{
  if (Type == TKeyboardEvent::kKeyDown && Key.Modifiers() == 0 && HasSelection())
  {
    if (Key.ScanCode() == TKeyboardKey::kKeyLeft)
    {
      CollapseSelection();
      return true;
    }
    if (Key.ScanCode() == TKeyboardKey::kKeyRight)
    {
      ExpandSelection();
      return true;
    }
  }
  return TListView::OnKey(Key, Type, IsAutoRepeat);
}

// The first call folds an open node; the next one, on the now folded node or on a leaf, folds the
// parent and selects it.
void TNodeListView::CollapseSelection()
{
  TNodeListViewNode* pNode = SelectedNode();
  if (!pNode)
  {
    return;
  }
  if (pNode->HasChildren() && !pNode->IsFolded())
  {
    pNode->SetFolded(true);
    UpdateRows();
    return;
  }
  TNodeListViewNode* pParent = pNode->ParentNode();
  // A hidden root must stay open: folding it would remove all rows and leave none to unfold it
  // with.
  if (pParent && (pParent != mpRootNode.Object() || mShowRootNode))
  {
    pParent->SetFolded(true);
    UpdateRows();
    // The row is looked up after the rebuild. The search filter may have left the parent out, and
    // then nothing stays selected.
    const int Row = RowOfNode(pParent);
    if (Row != -1)
    {
      SelectItem(Row);
    }
    else
    {
      DeselectAll();
    }
  }
}

void TNodeListView::ExpandSelection()
{
  TNodeListViewNode* pNode = SelectedNode();
  if (pNode && pNode->IsFolded())
  {
    pNode->SetFolded(false);
    UpdateRows();
  }
}

void TNodeListView::ExpandAll()
{
  if (mpRootNode)
  {
    if (mShowRootNode && mpRootNode->IsFolded())
    {
      mpRootNode->SetFolded(false);
    }
    // Depth first; unfolding lets each node read its children.
    TList<TNodeListViewNode*> Stack;
    Stack.Append(mpRootNode.Object());
    while (!Stack.IsEmpty())
    {
      TNodeListViewNode* pNode = Stack.Last();
      Stack.DeleteLast();
      if (pNode->IsFolded())
      {
        pNode->SetFolded(false);
      }
      // Pushed last to first, so that the first child is on top of the stack and handled next. The
      // count must be read after unfolding, which may have added children.
      for (int i = pNode->NumberOfChildNodes() - 1; i >= 0; --i)
      {
        if (TNodeListViewNode* pChild = pNode->ChildNode(i))
        {
          Stack.Append(pChild);
        }
      }
    }
  }
  UpdateRows();
}

// The selection is carried over by text, since row numbers change with the filter. Where texts
// repeat, the row found may belong to another node. A multiple selection is not carried over.
void TNodeListView::OnSearchPatternChanged()
{
  const TString Remembered = HasSingleSelection() ? SelectedItemText() : TString();
  if (IsSearchActive() && mExpandAllWhileSearching)
  {
    ExpandAll();
  }
  else
  {
    UpdateRows();
  }
  if (!Remembered.IsEmpty())
  {
    const int Row = Items().Find(Remembered);
    if (Row >= 0)
    {
      SelectItem(Row);
      ScrollIntoView(Row);
    }
  }
}

void TNodeListView::OnItemActivated(int Index, int Flags)
{
  TNodeListViewNode* pNode = RowNode(Index);
  if (pNode && pNode->HasChildren())
  {
    pNode->SetFolded(!pNode->IsFolded());
    UpdateRows();
  }
}

// Live nodes without a stored counterpart keep their state, and differing names end the descent on
// that branch. No rows are rebuilt here; a view showing the live tree needs UpdateRows afterwards.
void TNodeListView::ApplyExpansionState(TNodeListViewNode* pLiveNode,
  TNodeListViewNode* pStoredNode)
{
  if (!pLiveNode || !pStoredNode || pLiveNode->Name() != pStoredNode->Name())
  {
    return;
  }
  // Must come before the loop: unfolding lets the live node read the children that are compared
  // there.
  pLiveNode->SetFolded(pStoredNode->IsFolded());
  for (int i = 0; i < pStoredNode->NumberOfChildNodes(); ++i)
  {
    TNodeListViewNode* pStoredChild = pStoredNode->ChildNode(i);
    if (!pStoredChild)
    {
      continue;
    }
    for (int k = 0; k < pLiveNode->NumberOfChildNodes(); ++k)
    {
      TNodeListViewNode* pLiveChild = pLiveNode->ChildNode(k);
      if (pLiveChild && pLiveChild->Name() == pStoredChild->Name())
      {
        ApplyExpansionState(pLiveChild, pStoredChild);
        break;
      }
    }
  }
}
