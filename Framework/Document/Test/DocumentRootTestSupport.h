#pragma once

// What the document-root, document-list and undo property tests share
// besides DocumentTestSupport.h: the whole document library over the whole
// core, and a small document with one thing of every kind that records undo.

#include "Framework/CoreTypes/Source/CoreTypesInit.h"
#include "Framework/CoreTypes/Source/File.h"
#include "Framework/CoreTypes/Source/GlobalStorage.h"
#include "Framework/CoreTypes/Source/Log.h"
#include "Framework/CoreTypes/Source/Singleton.h"
#include "Framework/CoreTypes/Source/String.h"
#include "Framework/CoreTypes/Source/SystemGlobals.h"
#include "Framework/CoreTypes/Source/ThreadCommunicator.h"
#include "Framework/CoreTypes/Source/ThreadManager.h"
#include "Framework/CoreTypes/Source/WeakPtr.h"

#include "Framework/Document/Source/DocumentByteBag.h"
#include "Framework/Document/Source/DocumentList.h"
#include "Framework/Document/Source/DocumentNode.h"
#include "Framework/Document/Source/DocumentRoot.h"
#include "Framework/Document/Source/DocumentTypesInit.h"
#include "Framework/Document/Source/ObservableList.h"
#include "Framework/Document/Source/UndoChain.h"
#include "Framework/Document/Source/Value.h"

#include "Framework/Document/Test/DocumentTestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

// ---------------------------------------------------------------------------
// Document classes. They live in the global namespace so that their class
// names are the ones the naming rules see.

// An element of the test document's list.
class TRootTestItem : public TDocumentNode
{
public:
  TRootTestItem()
  {
    PrepareMemberRegistration();
    AddMember(&mNumber, SMemberNameToKey("mNumber"), kSave | kUndo);
    AddMember(&mLabel, SMemberNameToKey("mLabel"), kSave | kUndo);
    UpdateXmlElementName();
  }

  static TDocumentNode* SCreate() { return new TRootTestItem(); }

  TObservableBaseType<int> mNumber;
  TObservableBaseType<TString> mLabel;
};

// A derived element class: it carries a "type" attribute in the list.
class TRootTestSpecialItem : public TRootTestItem
{
public:
  TRootTestSpecialItem()
  {
    PrepareMemberRegistration();
    AddMember(&mWeight, SMemberNameToKey("mWeight"), kSave | kUndo);
    UpdateXmlElementName();
  }

  static TDocumentNode* SCreate() { return new TRootTestSpecialItem(); }

  TObservableBaseType<float> mWeight;
};

// A small document: values, an observable list, a document list and a byte
// bag that record undo, and a child whose link does not.
class TRootTestDocument : public TDocumentRoot
{
public:
  TRootTestDocument()
    : mpItems(new TDocumentList<TRootTestItem>()),
      mpUnrecorded(new TRootTestItem()),
      mpBlob(new TDocumentByteBag())
  {
    PrepareMemberRegistration();
    AddMember(&mCount, SMemberNameToKey("mCount"), kSave | kUndo);
    AddMember(&mTitle, SMemberNameToKey("mTitle"), kSave | kUndo);
    AddMember(&mNames, SMemberNameToKey("mNames"), kSave | kUndo);
    AddChild(mpItems, SMemberNameToKey("mpItems"), kSave | kUndo, -1);
    AddChild(mpUnrecorded, SMemberNameToKey("mpUnrecorded"), kSave, -1);
    AddChild(mpBlob, SMemberNameToKey("mpBlob"), kSave | kUndo, -1);
    UpdateXmlElementName();
  }

  static TDocumentNode* SCreate() { return new TRootTestDocument(); }

  void OnBeginManeuver() override { ++mManeuversBegun; }
  void OnEndManeuver() override { ++mManeuversEnded; }

  TObservableBaseType<int> mCount;
  TObservableBaseType<TString> mTitle;
  TObservableList<TObservableBaseType<TString> > mNames;
  TPtr<TDocumentList<TRootTestItem> > mpItems;
  TPtr<TRootTestItem> mpUnrecorded;
  TPtr<TDocumentByteBag> mpBlob;

  int mManeuversBegun = 0;
  int mManeuversEnded = 0;
};

// ---------------------------------------------------------------------------

namespace
{
  // Starts what documents need, unless it runs already, with the whole
  // document library, and captures the messages shown to the user.
  class TRootTestEnvironment : public TDocumentTestCore, public TDocumentTestMessages
  {
  public:
    TRootTestEnvironment()
      : TDocumentTestCore(kAllCoreTypes)
    {
      DocumentTypesInit();
      TDocumentNode::SRegisterClass("TRootTestItem", TRootTestItem::SCreate);
      TDocumentNode::SRegisterClass("TRootTestSpecialItem", TRootTestSpecialItem::SCreate);
      TDocumentNode::SRegisterClass("TDocumentList<TRootTestItem>",
        TDocumentList<TRootTestItem>::SCreate);
      TDocumentNode::SRegisterClass("TRootTestDocument", TRootTestDocument::SCreate);
    }

    ~TRootTestEnvironment()
    {
      TThreadCommunicator::SThreadCommunicator()->ProcessCommandsForAllThreads();

      DocumentTypesExit();
    }
  };

  inline std::string SRootTestXml(TDocumentNode* pNode)
  {
    TArray<char> Bytes;
    pNode->SaveToMemory(Bytes, false);
    return std::string(Bytes.FirstRead(), Bytes.Size());
  }

  inline TArray<char> SRootTestBytes(const std::string& Text)
  {
    TArray<char> Bytes((int)Text.size());
    for (size_t i = 0; i < Text.size(); ++i)
    {
      Bytes[(int)i] = Text[i];
    }
    return Bytes;
  }

  // The log so far, empty when there is none.
  inline std::string SRootTestLogText()
  {
    TLog* pLog = TLog::SLog();
    if (!pLog)
    {
      return std::string();
    }
    std::ifstream Stream(pLog->FileName().StdCString(TString::kUtf8));
    return std::string(std::istreambuf_iterator<char>(Stream), std::istreambuf_iterator<char>());
  }

  // Reads the stored maneuver back from the chain's file.
  inline TPtr<TManeuver> SRootTestStoredManeuver(TDocumentRoot* pRoot, int Index)
  {
    return pRoot->UndoChain()->FileBasedChain()->ReadManeuver(Index);
  }
}
