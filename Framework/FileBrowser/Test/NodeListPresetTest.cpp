/*
 * Checks how node list presets, each holding a tree and a selected node name, are written to XML
 * and read back, and which nodes the item check accepts. The round trip saves a list inside a
 * holder document to memory, loads the bytes into a second holder and compares the results as
 * text. Two tests create objects by class name, so those names must be registered before the test
 * bodies run.
 */
#include "Framework/FileBrowser/Test/FileBrowserTestSupport.h"

#include "Framework/CoreTypes/Source/Array.h"

using namespace FileBrowserTest;

// A document that keeps presets, as a host's would.
class TPresetHolderDocument : public TDocumentNode
{
public:
  TPresetHolderDocument() : mpPresets(new TNodeListPresetList())
  {
    PrepareMemberRegistration();
    // The key comes from the member's name, so the holder that saves and the holder that loads
    // agree on where the list belongs.
    AddChild(mpPresets, SMemberNameToKey("mpPresets"), kSave, -1);
    UpdateXmlElementName();
  }

  TPtr<TNodeListPresetList> mpPresets;
};

namespace
{
  // Adds nothing to its base, so only its dynamic type can make the item check refuse it.
  class TDerivedPreset : public TNodeListPreset
  {
  };

  std::string SXml(TDocumentNode* pNode)
  {
    TArray<char> Bytes;
    pNode->SaveToMemory(Bytes, true);
    // The size bounds the copy, so the bytes need no terminating zero.
    return std::string(Bytes.FirstRead(), Bytes.FirstRead() + Bytes.Size());
  }

  typedef TFileBrowserTest TNodeListPresetTest;
}

TEST_F(TNodeListPresetTest, AnEmptyPresetSavesEmptyMembers)
{
  const TPtr<TDocumentNode> pPreset(TDocumentNode::SCreateInstanceByName(
    TString("TNodeListPreset")));
  ASSERT_NE(pPreset, nullptr);
  const std::string Xml = SXml(pPreset.Object());
  EXPECT_NE(Xml.find("<TreeInfo/>"), std::string::npos) << Xml;
  EXPECT_NE(Xml.find("<SelectedNodeName/>"), std::string::npos) << Xml;
}

TEST_F(TNodeListPresetTest, TheItemCheckWantsTheExactClass)
{
  TNodeListPreset Preset;
  TDerivedPreset Derived;
  TNodeListPresetList Other;
  EXPECT_TRUE(gIsNodeListPresetItem(&Preset));
  EXPECT_FALSE(gIsNodeListPresetItem(&Derived));
  EXPECT_FALSE(gIsNodeListPresetItem(&Other));
  EXPECT_FALSE(gIsNodeListPresetItem(nullptr));
}

TEST_F(TNodeListPresetTest, ASavedListLoadsBackWithItsTrees)
{
  const TPtr<TDocumentNode> pCreated(TDocumentNode::SCreateInstanceByName(
    TString("TDocumentList<TNodeListPreset>")));
  // The class name and the typedef must lead to the same type; a null object fails here too.
  ASSERT_NE(dynamic_cast<TNodeListPresetList*>(pCreated.Object()), nullptr);

  TPresetHolderDocument Holder;
  TNodeListPresetList* pList = Holder.mpPresets.Object();

  TLinearNodeTreeRepresentation Tree;
  Tree.FromString(TString("?0?/home/user/?1?Projects?2?Audio"));
  pList->AppendElement(new TNodeListPreset(Tree.Root(), TString("/home/user/Projects/Audio/")));
  // A preset without a tree must come back with a null root and still keep its name.
  pList->AppendElement(new TNodeListPreset(nullptr, TString("/media/")));
  TArray<char> Bytes;
  Holder.SaveToMemory(Bytes, true);

  TPresetHolderDocument LoadedHolder;
  LoadedHolder.LoadFromMemory(Bytes);
  TNodeListPresetList& Loaded = *LoadedHolder.mpPresets;
  // A fatal check, because the lines below index elements 0 and 1.
  ASSERT_EQ(Loaded.Count(), 2);
  ASSERT_TRUE(gIsNodeListPresetItem(Loaded.Element(0)));
  TLinearNodeTreeRepresentation Rebuilt;
  Rebuilt.SetRoot(Loaded.Element(0)->TreeRoot());
  EXPECT_EQ(gUtf8Of(Rebuilt.ToString()), "?0?/home/user/?1?Projects?2?Audio");
  EXPECT_EQ(gUtf8Of(Loaded.Element(0)->SelectedNodeName()), "/home/user/Projects/Audio/");
  EXPECT_EQ(Loaded.Element(1)->TreeRoot(), nullptr);
  EXPECT_EQ(gUtf8Of(Loaded.Element(1)->SelectedNodeName()), "/media/");
}
