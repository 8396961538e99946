#pragma once

#include "Framework/CoreTypes/Source/List.h"
#include "Framework/CoreTypes/Source/Pointer.h"
#include "Framework/CoreTypes/Source/ReferenceCountable.h"
#include "Framework/CoreTypes/Source/WeakPtr.h"

// A node of the trees that list views show. The parent's counted pointers
// keep the children alive; the parent link is a plain pointer, so a child
// never keeps its parent alive.
class TNode : public TReferenceCountable, public TWeakReferenceable
{
public:
  TNode();
  ~TNode() override;

  TNode(const TNode&) = delete;
  TNode& operator=(const TNode&) = delete;

  // Null for a root.
  TNode* Parent() const { return mpParent; }
  const TList<TPtr<TNode> >& Children() const { return mChildren; }

  // The number of ancestors: 0 for a root.
  int Depth() const;

  virtual bool HasChildren() const;

  // Lets the node re-read its content (OnUpdateChildren).
  void UpdateChildren(bool Force);

  // Appends a counted pointer to the child. The child stays in the list of a
  // previous parent, if it had one.
  void AddChild(TNode* pChild);

  // Clears the children's parent links before letting them go, so that a
  // child that is still held elsewhere does not point to this node.
  void RemoveAllChildren();

protected:
  // Subclasses re-read their content here, for example a folder node its
  // folder. Does nothing by default.
  virtual void OnUpdateChildren(bool Force);

  TNode* mpParent;
  TList<TPtr<TNode> > mChildren;
};

// A tree row that can be folded. Only unfolded nodes read their children:
// unfolding reads them, and a refresh of the tree visits unfolded nodes only.
class TFoldableNode : public TNode
{
public:
  // A new node is folded.
  TFoldableNode();

  bool IsFolded() const { return mFolded; }

  // Unfolding a folded node reads its children (OnUpdateChildren(false)).
  void SetFolded(bool Folded);

  // Re-reads this node and then, depth first, every unfolded node below it.
  // Folded subtrees are left alone until they are unfolded.
  void UpdateUnfoldedChildren(bool Force);

protected:
  bool mFolded;
};
