#pragma once

#include "Framework/CoreTypes/Source/String.h"
#include "Framework/Document/Source/DocumentList.h"
#include "Framework/Document/Source/DocumentNode.h"
#include "Framework/Document/Source/Value.h"
#include "Framework/FileBrowser/Source/NodeListView.h"

// The state of a folder tree as a document node: the tree (root folder and
// unfolded folders, saved as "TreeInfo") and the selected folder's path
// ("SelectedNodeName"). Without a tree the selected name alone is the root.
class TNodeListPreset : public TDocumentNode
{
public:
  explicit TNodeListPreset(TNodeListViewNode* pTreeRoot = nullptr,
    const TString& SelectedNodeName = TString());
  ~TNodeListPreset() override;

  // Create function for the class registry: no tree, no selected name.
  static TDocumentNode* SCreate();

  TNodeListViewNode* TreeRoot() const { return mTreeInfo.Root(); }
  void SetTreeRoot(TNodeListViewNode* pRoot) { mTreeInfo.SetRoot(pRoot); }
  TString SelectedNodeName() const { return mSelectedNodeName.Value(); }
  void SetSelectedNodeName(const TString& Name) { mSelectedNodeName.SetValue(Name); }

  TLinearNodeTreeRepresentation* TreeInfo() { return &mTreeInfo; }

private:
  TLinearNodeTreeRepresentation mTreeInfo;
  TObservableBaseType<TString> mSelectedNodeName;
};

typedef TDocumentList<TNodeListPreset> TNodeListPresetList;

// The preset lists' item check: the node's class is exactly TNodeListPreset
// (derived classes fail).
bool gIsNodeListPresetItem(const TDocumentNode* pNode);

// Registers "TNodeListPreset" and "TDocumentList<TNodeListPreset>" with the
// class registry (a second call is ignored by the registry).
void gRegisterNodeListPresetClasses();
