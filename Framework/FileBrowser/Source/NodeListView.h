#pragma once

#include "Framework/CoreTypes/Source/Color.h"
#include "Framework/CoreTypes/Source/List.h"
#include "Framework/CoreTypes/Source/Node.h"
#include "Framework/CoreTypes/Source/Pointer.h"
#include "Framework/CoreTypes/Source/Rect.h"
#include "Framework/CoreTypes/Source/String.h"
#include "Framework/Document/Source/Serializable.h"
#include "Framework/Views/Source/ListView.h"

#include <map>

class TBitmap;
class TRecolorableBitmap;
class TSurface;

// A row of a node list view: a foldable node with a name, a display text
// and optional icons. Children of these nodes are node list view nodes too.
class TNodeListViewNode : public TFoldableNode
{
public:
  explicit TNodeListViewNode(const TString& Name);
  ~TNodeListViewNode() override;

  // The text drawn in the row.
  virtual TString DisplayText() const;
  // Identifies the node among its siblings (expansion state, child reuse).
  virtual TString Name() const;
  // 1: full text colour, 0: the background colour.
  virtual float TextOpacity() const;
  // Drawn only when both icons are set; the selected icon on the selected row.
  virtual TBitmap* Icon() const;
  virtual TBitmap* SelectedIcon() const;
  virtual float IconOpacity() const;

  TNodeListViewNode* ParentNode() const;
  int NumberOfChildNodes() const { return mChildren.Size(); }
  TNodeListViewNode* ChildNode(int Index) const;

  // Appends a child and answers it (for building trees by hand).
  TNodeListViewNode* AddChildNode(TNodeListViewNode* pChild);

protected:
  TString mName;
};

// The expansion state of a node tree as text: one entry "?depth?name" per
// shown node, root first. Names must not hold '?'.
class TLinearNodeTreeRepresentation : public TSerializable
{
public:
  TLinearNodeTreeRepresentation();
  ~TLinearNodeTreeRepresentation() override;

  TNodeListViewNode* Root() const { return mpRoot.Object(); }
  void SetRoot(TNodeListViewNode* pRoot);

  bool TextIsXmlSafe() const override { return false; }
  TString ToString() const override;
  // Rebuilds a tree of plain nodes; reading stops at the first bad entry.
  void FromString(const TString& String) override;

private:
  TPtr<TNodeListViewNode> mpRoot;
};

// A list view that shows a tree of foldable nodes as indented rows with
// fold icons, filters them by the search text and keeps the selection on
// the same node while rows come and go. GUI thread only.
class TNodeListView : public TListView
{
public:
  TNodeListView();
  ~TNodeListView() override;

  // Unfolds the node (letting it read its children) and updates the rows.
  void SetRootNode(TNodeListViewNode* pNode);
  TNodeListViewNode* RootNode() const { return mpRootNode.Object(); }

  // The node of the (last) selected row, null without a selection.
  TNodeListViewNode* SelectedNode() const;
  TNodeListViewNode* RowNode(int Row) const;
  bool IsRowNode(const TNodeListViewNode* pNode) const;
  int RowOfNode(const TNodeListViewNode* pNode) const;
  int NumberOfRows() const { return mRowNodes.Size(); }
  // Every visible node in display order, before the search filter.
  const TList<TPtr<TNodeListViewNode> >& VisibleNodes() const { return mVisibleNodes; }

  void SetShowRootNode(bool Show);
  bool ShowsRootNode() const { return mShowRootNode; }
  void SetFoldableNodesInEmphasisFont(bool Emphasis);
  bool FoldableNodesInEmphasisFont() const { return mFoldableNodesInEmphasisFont; }
  void SetExpandAllWhileSearching(bool Expand) { mExpandAllWhileSearching = Expand; }
  bool ExpandsAllWhileSearching() const { return mExpandAllWhileSearching; }
  // The root is hidden and no shown node can be unfolded.
  bool IsFlat() const { return mIsFlat; }

  // Rebuilds the rows from the tree, then invalidates.
  void UpdateRows();
  // Re-reads every unfolded node, updates the rows and the selection.
  virtual void Refresh(bool Force);
  // The row's display text at the given colour and font.
  virtual void DrawRowText(TSurface* pSurface, const TRectT<int>& Rect, int Width, int Row,
    const TColor& Color, int FontIndex);

  // One indentation step, shared by all node lists of the process.
  int IndentWidth() const;
  int RowIndent(int Row) const;
  // The row whose fold icon lies under the point, else -1.
  int FoldIconRowAt(int X, int Y) const;

  void CollapseSelection();
  void ExpandSelection();
  void ExpandAll();

  // Appends the node's visible subtree (depth first, unfolded nodes only)
  // and answers 0 for a leaf, 1 plus the appended count otherwise.
  static int SAppendVisibleDescendants(TList<TPtr<TNodeListViewNode> >& List,
    TNodeListViewNode* pNode);
  // Copies the folded states of a stored tree onto a live one, matching
  // children by name (the first of equal names).
  static void ApplyExpansionState(TNodeListViewNode* pLiveNode, TNodeListViewNode* pStoredNode);
  // Text and background mixed by the opacity in 1/256 steps.
  static TColor SMixedTextColor(const TColor& Text, const TColor& Background, float Opacity);

  // The list view's operations.
  void DrawItem(TSurface* pSurface, int Y, int Index, int TextColorIndex,
    int BackgroundColorIndex) override;
  TString ItemToolTip(int Index) const override;
  void OnItemsChanged() override;
  void OnSearchPatternChanged() override;
  void OnItemActivated(int Index, int Flags) override;
  bool OnLeftMouseDown(int X, int Y, int Flags) override;
  bool OnLeftMouseUp(int X, int Y, int Flags) override;
  bool OnLeftMouseDoubleClick(int X, int Y, int Flags) override;
  bool OnKey(const TKeyboardKey& Key, int Type, bool IsAutoRepeat) override;

protected:
  // Toggles the fold icon's node under the point; false when none is hit.
  bool ToggleFoldIconAt(int X, int Y, int Flags, bool& Answer);
  // The row's text colour for its node.
  TColor RowTextColor(int Row, const TColor& Text, const TColor& Background) const;
  int RowFontIndex(int Row) const;
  // Draws the fold icon and the node's icon; answers the x where text starts.
  int DrawRowIcons(TSurface* pSurface, int Y, int Row, const TColor& Text,
    const TColor& Background);
  // The node's own icon as drawn in the row, null without one.
  TBitmap* RowIcon(int Row) const;

  TPtr<TRecolorableBitmap> mpCollapsedIcon;
  TPtr<TRecolorableBitmap> mpExpandedIcon;
  TList<TPtr<TNodeListViewNode> > mVisibleNodes;
  TList<TPtr<TNodeListViewNode> > mRowNodes;
  TPtr<TNodeListViewNode> mpRootNode;
  bool mShowRootNode;
  bool mIsFlat;
  bool mExpandAllWhileSearching;
  bool mFoldableNodesInEmphasisFont;

private:
  bool SearchMatches(TNodeListViewNode* pNode, std::map<TNodeListViewNode*, bool>& Matches) const;
  bool DescendantMatches(TNodeListViewNode* pNode,
    std::map<TNodeListViewNode*, bool>& Matches) const;
};
