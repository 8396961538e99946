#include "Framework/CoreTypes/Source/Node.h"

#include <utility>

// =============================================================================
// TNode
// =============================================================================

TNode::TNode()
  : mpParent(nullptr)
{
}

TNode::~TNode()
{
  RemoveAllChildren();
}

int TNode::Depth() const
{
  int Depth = 0;
  for (const TNode* pNode = mpParent; pNode != nullptr; pNode = pNode->mpParent)
  {
    ++Depth;
  }
  return Depth;
}

bool TNode::HasChildren() const
{
  return !mChildren.IsEmpty();
}

void TNode::UpdateChildren(bool Force)
{
  OnUpdateChildren(Force);
}

void TNode::OnUpdateChildren(bool Force)
{
  // Nothing to re-read in a plain node.
}

void TNode::AddChild(TNode* pChild)
{
  if (pChild == nullptr)
  {
    return;
  }

  if (pChild->mpParent != this)
  {
    pChild->mpParent = this;
  }

  mChildren.Append(TPtr<TNode>(pChild));
}

void TNode::RemoveAllChildren()
{
  for (int i = 0; i < mChildren.Size(); ++i)
  {
    TNode* pChild = mChildren[i].Object();

    // A child that was added to another node since keeps its link to that
    // node: only links to this node are cleared.
    if (pChild->mpParent == this)
    {
      pChild->mpParent = nullptr;
    }
  }

  // The list is moved out before the references go: a dying child must not
  // find a half-emptied list when it reaches back to its former parent.
  TList<TPtr<TNode> > Children(std::move(mChildren));
  Children.Empty();
}

// =============================================================================
// TFoldableNode
// =============================================================================

TFoldableNode::TFoldableNode()
  : mFolded(true)
{
}

void TFoldableNode::SetFolded(bool Folded)
{
  if (mFolded == Folded)
  {
    return;
  }

  mFolded = Folded;

  if (!Folded)
  {
    OnUpdateChildren(false);
  }
}

void TFoldableNode::UpdateUnfoldedChildren(bool Force)
{
  if (mFolded)
  {
    return;
  }

  // Children first re-read, then visited: new children are visited in the
  // same pass.
  OnUpdateChildren(Force);

  for (int i = 0; i < mChildren.Size(); ++i)
  {
    // Held for the visit: the child's own refresh must not be able to make
    // it disappear under us.
    TPtr<TNode> pChild(mChildren[i]);

    if (TFoldableNode* pFoldableChild = dynamic_cast<TFoldableNode*>(pChild.Object()))
    {
      pFoldableChild->UpdateUnfoldedChildren(Force);
    }
  }
}
