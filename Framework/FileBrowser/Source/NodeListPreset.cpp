/*
 * Ties a tree's expansion text and a selected folder name to a document node as two saved members,
 * and registers the node class and its list type so that both can be created by name.
 */
#include "Framework/FileBrowser/Source/NodeListPreset.h"

#include <typeinfo>

TNodeListPreset::TNodeListPreset(TNodeListViewNode* pTreeRoot, const TString& SelectedNodeName)
{
  AddMember(static_cast<TSerializable*>(&mTreeInfo), SMemberNameToKey("mTreeInfo"), kSave);
  AddMember(static_cast<TObservable*>(&mSelectedNodeName),
    SMemberNameToKey("mSelectedNodeName"), kSave);
  mTreeInfo.SetRoot(pTreeRoot);
  mSelectedNodeName.SetValue(SelectedNodeName);
  UpdateXmlElementName();
}

TNodeListPreset::~TNodeListPreset() = default;

TDocumentNode* TNodeListPreset::SCreate()
{
  return new TNodeListPreset();
}

bool gIsNodeListPresetItem(const TDocumentNode* pNode)
{
  // The null test must come first, since the type name is read from the node itself.
  return pNode && gTypeName<TDocumentNode>(pNode) ==
    gClassNameFromTypeInfoName(typeid(TNodeListPreset).name());
}

void gRegisterNodeListPresetClasses()
{
  TDocumentNode::SRegisterClass(TString("TNodeListPreset"), &TNodeListPreset::SCreate);
  TDocumentNode::SRegisterClass(TString("TDocumentList<TNodeListPreset>"),
    &TNodeListPresetList::SCreate);
}
