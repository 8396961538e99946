/*
 * Checks that a document list keeps its elements, its child entries and its XML mirror in the same
 * order while elements are inserted, removed and exchanged, and that it names, saves, loads and
 * clones them by class. An observer log turns list events into lines of text that also say where
 * the element stood at that moment, so a test compares a whole sequence at once. The second
 * fixture adds nothing to the first but a suite name, under which undo states are restored into
 * documents. States whose path, index or class no longer fits must leave the documents unchanged
 * and write the reason to the log.
 */
#include "Framework/Document/Test/DocumentRootTestSupport.h"

#include "Framework/CoreTypes/Source/Exception.h"
#include "Framework/CoreTypes/Source/WeakPtr.h"
#include "Framework/Document/Source/XmlDocument.h"
#include "Framework/Document/Source/XmlNode.h"

#include <algorithm>
#include <cctype>
#include <typeinfo>

// Never registered with the class registry.
class TListTestUnregisteredItem : public TDocumentNode
{
public:
  // It has no members to register, so setting the element name is enough. A list of this class is
  // what makes Clone fail in a test below.
  TListTestUnregisteredItem() { UpdateXmlElementName(); }
};

// A list of items of two unrelated declared classes.
class TListTestMixedList : public TDocumentListBase
{
public:
  // Derives from the base class and not from the template, because the template fixes one element
  // class while this list declares two by name.
  TListTestMixedList()
  {
    TList<TString> ClassNames;
    ClassNames.Append("TRootTestItem");
    ClassNames.Append("TListTestUnregisteredItem");
    SetElementClassNames(ClassNames);
  }

  bool NestedListsShareItemName() const override { return true; }
  // A constant answer, so that the type attribute is wanted even for an element whose class is
  // among the declared ones.
  bool ElementNeedsType(TDocumentNode* pElement) const override { return true; }
};

// A list of lists, to see how nested items are named.
class TListTestGroupsNode : public TDocumentNode
{
public:
  TListTestGroupsNode() : mpGroups(new TDocumentList<TDocumentList<TRootTestItem> >())
  {
    PrepareMemberRegistration();
    // The member name starts a chain of names: mpGroups gives the element Groups, its items are
    // called Group, and the items of those are called GroupItem.
    AddChild(mpGroups, SMemberNameToKey("mpGroups"), kSave | kUndo, -1);
    UpdateXmlElementName();
  }

  TPtr<TDocumentList<TDocumentList<TRootTestItem> > > mpGroups;
};

namespace
{
  // Logs the list events it receives, with the element's position in the
  // list and whether it is a child of the list at that moment.
  class TListEventLog : public TObserver
  {
  public:
    TListEventLog() : TObserver(TThreadManager::kGui) { }

    // The plain cast is sound because Watch registers this method with the list's added observable
    // and with no other. The same holds for the two handlers below.
    void OnAdded(TObservable* pSender, int Message)
    {
      if (Message == TObservable::kWillChange || Message == TObservable::kChanged)
      {
        TDocumentWasAddedObservable* pEvent = static_cast<TDocumentWasAddedObservable*>(pSender);
        TDocumentListBase* pList = pEvent->mpList.Object();
        Add("added", Message, pEvent->mIndex, pList, pEvent->mpElement);
      }
    }

    void OnRemoved(TObservable* pSender, int Message)
    {
      if (Message == TObservable::kWillChange || Message == TObservable::kChanged)
      {
        TDocumentWasRemovedObservable* pEvent =
          static_cast<TDocumentWasRemovedObservable*>(pSender);
        Add("removed", Message, pEvent->mIndex, pEvent->mpList.Object(), pEvent->mpElement);
      }
    }

    void OnSwapped(TObservable* pSender, int Message)
    {
      if (Message == TObservable::kWillChange || Message == TObservable::kChanged)
      {
        TDocumentListElementsSwappedObservable* pEvent =
          static_cast<TDocumentListElementsSwappedObservable*>(pSender);
        TDocumentListBase* pList = pEvent->mpList.Object();
        // An index stays -1 when the element is not in the list, so its absence would show in the
        // log line.
        int Index1 = -1;
        int Index2 = -1;
        for (int i = 0; i < pList->Count(); ++i)
        {
          if (pList->ElementAt(i) == pEvent->mpElement1.Object()) Index1 = i;
          if (pList->ElementAt(i) == pEvent->mpElement2.Object()) Index2 = i;
        }
        // Two pairs of numbers: the indices the event names, then the places where its elements
        // stand right now. Exchanging 1 and 3 gives "1 3 ... 1 3" before and "1 3 ... 3 1" after.
        mEntries.push_back(std::string(Message == TObservable::kWillChange ? "will" : "did") +
          " swap " + std::to_string(pEvent->mIndex1) + " " + std::to_string(pEvent->mIndex2) +
          " elements now at " + std::to_string(Index1) + " " + std::to_string(Index2));
      }
    }

    // The three kinds of event come from separate observables, so each needs a registration.
    // Watching later in a test leaves earlier changes out of the log.
    void Watch(TDocumentListBase* pList)
    {
      pList->WasAddedObservable()->AddObserver(
        TObservable::TObserverCallback(this, &TListEventLog::OnAdded));
      pList->WasRemovedObservable()->AddObserver(
        TObservable::TObserverCallback(this, &TListEventLog::OnRemoved));
      pList->ElementsSwappedObservable()->AddObserver(
        TObservable::TObserverCallback(this, &TListEventLog::OnSwapped));
    }

    // Callbacks built from the same object and method match the ones given to Watch. The fixture's
    // destructor calls this for tests that did not watch, too.
    void Unwatch(TDocumentListBase* pList)
    {
      pList->WasAddedObservable()->RemoveObserver(
        TObservable::TObserverCallback(this, &TListEventLog::OnAdded));
      pList->WasRemovedObservable()->RemoveObserver(
        TObservable::TObserverCallback(this, &TListEventLog::OnRemoved));
      pList->ElementsSwappedObservable()->RemoveObserver(
        TObservable::TObserverCallback(this, &TListEventLog::OnSwapped));
    }

    std::vector<std::string> mEntries;

  private:
    // Looks for the element in the list and among the child entries separately, because these are
    // two collections that have to change together. The pointer is compared and not followed.
    void Add(const char* pKind, int Message, int Index, TDocumentListBase* pList,
      TDocumentNode* pElement)
    {
      bool InElements = false;
      for (int i = 0; i < pList->Count(); ++i)
      {
        InElements = InElements || pList->ElementAt(i) == pElement;
      }
      bool IsChild = false;
      for (int i = 0; i < pList->Children().Size(); ++i)
      {
        IsChild = IsChild || pList->Children()[i].mpObject == pElement;
      }
      // The last two words appear when they are true. "will added 0" therefore says the element is
      // in neither collection yet, and "did added 0 listed child" that it is in both.
      mEntries.push_back(std::string(Message == TObservable::kWillChange ? "will " : "did ") +
        pKind + " " + std::to_string(Index) + (InElements ? " listed" : "") +
        (IsChild ? " child" : ""));
    }
  };

  class TDocumentListTest : public ::testing::Test
  {
  protected:
    TDocumentListTest()
      : mpDocument(new TRootTestDocument()), mpLog(new TListEventLog())
    {
    }

    ~TDocumentListTest() override
    {
      // The destructor's body runs before the members go, so the list and the log both still exist
      // here.
      mpLog->Unwatch(mpDocument->mpItems);
    }

    TDocumentList<TRootTestItem>* Items() const { return mpDocument->mpItems; }

    // The list holds the item, so the returned pointer is good for as long as the item stays in
    // the list.
    TRootTestItem* AddItem(int Number)
    {
      TRootTestItem* pItem = new TRootTestItem();
      // Set while the item is still outside the document, so the list takes it in with its number
      // in place.
      pItem->mNumber.SetValue(Number);
      Items()->AppendElement(pItem);
      return pItem;
    }

    // Reads the names from the XML mirror and not from the nodes, so a mirror out of step with its
    // list shows up.
    std::vector<std::string> XmlChildNames(TDocumentNode* pNode) const
    {
      std::vector<std::string> Names;
      for (int i = 0; i < pNode->XmlDocument()->NumberOfChildren(); ++i)
      {
        Names.push_back(SUtf8(pNode->XmlDocument()->ChildNameAt(i)));
      }
      return Names;
    }

    // Declared first, so that it is constructed before the document and the log and destroyed
    // after them.
    TRootTestEnvironment mEnvironment;
    TPtr<TRootTestDocument> mpDocument;
    TPtr<TListEventLog> mpLog;
  };
}

// ---------------------------------------------------------------------------

TEST_F(TDocumentListTest, DerivedElementsSaveTheirTypeAndReadBackAsTheirClass)
{
  AddItem(1);
  // Placed between two plain items, so that a type leaking to a neighbour on saving or loading
  // would be noticed.
  TRootTestSpecialItem* pSpecial = new TRootTestSpecialItem();
  pSpecial->mNumber.SetValue(2);
  pSpecial->mWeight.SetValue(0.75f);
  Items()->AppendElement(pSpecial);
  AddItem(3);

  const std::string Xml = SRootTestXml(mpDocument);
  // The attribute holds the class name without its leading T.
  EXPECT_NE(Xml.find("type=\"RootTestSpecialItem\""), std::string::npos) << Xml;
  // Only the derived element names its class.
  EXPECT_EQ(Xml.find("type="), Xml.rfind("type=")) << Xml;

  const TPtr<TRootTestDocument> pLoaded(new TRootTestDocument());
  pLoaded->LoadFromMemory(SRootTestBytes(Xml));

  ASSERT_EQ(pLoaded->mpItems->Count(), 3);
  // typeid of the object itself gives its real class, so a special item read back as its base
  // class would fail here.
  EXPECT_EQ(typeid(*pLoaded->mpItems->ElementAt(0)), typeid(TRootTestItem));
  EXPECT_EQ(typeid(*pLoaded->mpItems->ElementAt(1)), typeid(TRootTestSpecialItem));
  EXPECT_EQ(typeid(*pLoaded->mpItems->ElementAt(2)), typeid(TRootTestItem));
  // 0.75 is exact in binary, so comparing with equality is fair after the value has been text.
  EXPECT_EQ(static_cast<TRootTestSpecialItem*>(pLoaded->mpItems->ElementAt(1))
    ->mWeight.Value(), 0.75f);
  for (int i = 0; i < 3; ++i)
  {
    EXPECT_EQ(pLoaded->mpItems->Element(i)->mNumber.Value(), i + 1);
    EXPECT_EQ(pLoaded->mpItems->ElementAt(i)->Parent(), pLoaded->mpItems.Object());
  }
  // Saving the copy again catches whatever the checks above do not look at one by one.
  EXPECT_EQ(SRootTestXml(pLoaded), Xml);
}

TEST_F(TDocumentListTest, DeletingAllElementsAnnouncesRemovalsFromTheLastToTheFirst)
{
  mpLog->Watch(Items());
  // The list is still empty, so there is no removal to announce.
  Items()->DeleteAllElements(4);
  EXPECT_TRUE(mpLog->mEntries.empty());

  for (int i = 0; i < 3; ++i)
  {
    AddItem(i);
  }
  // Drops the six entries of the three additions.
  mpLog->mEntries.clear();

  Items()->DeleteAllElements(0);

  // Working from the end keeps the remaining indices valid, so each event names the place the
  // element really has. After a removal the element is in neither collection, hence the bare "did
  // removed" lines.
  const std::vector<std::string> Expected = {
    "will removed 2 listed child", "did removed 2",
    "will removed 1 listed child", "did removed 1",
    "will removed 0 listed child", "did removed 0",
  };
  EXPECT_EQ(mpLog->mEntries, Expected);
  EXPECT_EQ(Items()->Count(), 0);
  // The mirror has to be emptied with the list, or the next save would still write the removed
  // elements.
  EXPECT_EQ(Items()->XmlDocument()->NumberOfChildren(), 0);
}

TEST_F(TDocumentListTest, InsertionsKeepElementsChildrenAndMirrorInStep)
{
  mpLog->Watch(Items());
  TRootTestItem* pFirst = AddItem(1);
  TRootTestItem* pLast = AddItem(3);
  TRootTestItem* pMiddle = new TRootTestItem();
  // Moves pLast from index 1 to 2, which is why index 1 appears twice in the events below.
  Items()->InsertElement(pMiddle, 1);

  const std::vector<std::string> Expected = {
    "will added 0", "did added 0 listed child",
    "will added 1", "did added 1 listed child",
    "will added 1", "did added 1 listed child",
  };
  EXPECT_EQ(mpLog->mEntries, Expected);

  TRootTestItem* pOrder[] = { pFirst, pMiddle, pLast };
  ASSERT_EQ(Items()->Children().Size(), 3);
  for (int i = 0; i < 3; ++i)
  {
    EXPECT_EQ(Items()->ElementAt(i), pOrder[i]);
    EXPECT_EQ(Items()->Children()[i].mpObject, pOrder[i]);
    // The list sets these flags itself. Without them an element would be left out of saving or
    // undo.
    EXPECT_EQ(Items()->Children()[i].mFlags, TDocumentNode::kSave | TDocumentNode::kUndo);
    // The mirror must hold the element's own XML node at the same index, not merely one of the
    // same name.
    EXPECT_EQ(Items()->XmlDocument()->ChildAt(i), pOrder[i]->XmlDocument());
    EXPECT_EQ(pOrder[i]->Parent(), Items());
    EXPECT_EQ(pOrder[i]->Root(), mpDocument.Object());
  }
  EXPECT_EQ(XmlChildNames(Items()), std::vector<std::string>({ "Item", "Item", "Item" }));

  // A removed element leaves both and its parent.
  const TPtr<TDocumentNode> pKept(pMiddle);
  // pKept holds the element beyond its removal, so that its parent can still be asked. pLast moves
  // back to index 1.
  Items()->DeleteElement(1);
  EXPECT_EQ(pMiddle->Parent(), nullptr);
  EXPECT_EQ(Items()->Children().Size(), 2);
  EXPECT_EQ(Items()->XmlDocument()->ChildAt(1), pLast->XmlDocument());
}

TEST_F(TDocumentListTest, ExchangeEventsNameTheElementsByTheirIndicesBefore)
{
  for (int i = 0; i < 4; ++i)
  {
    AddItem(i);
  }
  TDocumentNode* pAtOne = Items()->ElementAt(1);
  TDocumentNode* pAtThree = Items()->ElementAt(3);
  // Attached after the items were added, so the log contains the exchange alone.
  mpLog->Watch(Items());

  Items()->SwapElements(1, 3);

  const std::vector<std::string> Expected = {
    "will swap 1 3 elements now at 1 3",
    "did swap 1 3 elements now at 3 1",
  };
  EXPECT_EQ(mpLog->mEntries, Expected);
  EXPECT_EQ(Items()->ElementAt(1), pAtThree);
  EXPECT_EQ(Items()->ElementAt(3), pAtOne);
  // One index is checked among the child entries and the other in the mirror. An exchange that
  // moved the elements alone would pass the two checks above and fail here.
  EXPECT_EQ(Items()->Children()[1].mpObject, pAtThree);
  EXPECT_EQ(Items()->XmlDocument()->ChildAt(3), pAtOne->XmlDocument());

  const TPtr<TRootTestDocument> pLoaded(new TRootTestDocument());
  pLoaded->LoadFromMemory(SRootTestBytes(SRootTestXml(mpDocument)));
  // Each item carries its former index as its number, so exchanging 1 and 3 in 0, 1, 2, 3 reads
  // back as 0, 3, 2, 1.
  const int ExpectedNumbers[] = { 0, 3, 2, 1 };
  for (int i = 0; i < 4; ++i)
  {
    EXPECT_EQ(pLoaded->mpItems->Element(i)->mNumber.Value(), ExpectedNumbers[i]);
  }
}

TEST_F(TDocumentListTest, ElementNamesAndTypeAttributesFollowTheDeclaredClasses)
{
  const TPtr<TListTestMixedList> pMixed(new TListTestMixedList());
  // This name is used when there is no element to take a name from, as in the last row of the
  // table.
  pMixed->SetItemName("Entry");
  const TPtr<TRootTestItem> pItem(new TRootTestItem());
  const TPtr<TRootTestSpecialItem> pSpecial(new TRootTestSpecialItem());

  struct TCase
  {
    const char* mpName;
    TDocumentListBase* mpList;
    TDocumentNode* mpElement;
    const char* mpElementName;
    bool mNeedsType;
  };
  // With one declared class an element takes the list's item name, and a derived one needs a type
  // on top. With several classes it is named after its own class, without the T.
  const TCase Cases[] = {
    { "declared class", Items(), pItem, "Item", false },
    { "derived class", Items(), pSpecial, "Item", true },
    { "various classes", pMixed, pItem, "RootTestItem", true },
    { "various classes, no element", pMixed, nullptr, "Entry", true },
  };
  for (const TCase& Case : Cases)
  {
    EXPECT_EQ(SUtf8(Case.mpList->ElementName(Case.mpElement)), Case.mpElementName)
      << Case.mpName;
    // The row without an element asks for a name alone, since a type attribute belongs to an
    // element.
    if (Case.mpElement)
    {
      EXPECT_EQ(Case.mpList->NeedsTypeAttribute(Case.mpElement), Case.mNeedsType)
        << Case.mpName;
    }
  }

  EXPECT_FALSE(Items()->HasVariousElementClasses());
  EXPECT_TRUE(pMixed->HasVariousElementClasses());
  // With no declared class at all, the list still counts as one of various classes and asks for
  // the type.
  pMixed->SetElementClassNames(TList<TString>());
  EXPECT_TRUE(pMixed->HasVariousElementClasses());
  EXPECT_TRUE(pMixed->NeedsTypeAttribute(pItem));
  EXPECT_EQ(SUtf8(Items()->ElementClassNames()[0]), "TRootTestItem");
}

TEST_F(TDocumentListTest, NestedListsAreNamedAfterTheSingularOfTheItemName)
{
  const TPtr<TListTestGroupsNode> pNode(new TListTestGroupsNode());
  // Known from the member name alone, before there is any element.
  EXPECT_EQ(SUtf8(pNode->mpGroups->ItemName()), "Group");

  TDocumentList<TRootTestItem>* pGroup = new TDocumentList<TRootTestItem>();
  pNode->mpGroups->AppendElement(pGroup);
  // The inner list is not a member with a name of its own. Once appended, it is expected to build
  // its item name from the outer one: "Group" plus "Item".
  EXPECT_EQ(SUtf8(pGroup->ItemName()), "GroupItem");
  pGroup->AppendElement(new TRootTestItem());

  const std::string Xml = SRootTestXml(pNode);
  std::string Compact = Xml;
  // Makes the search independent of indentation. It also removes the spaces inside tags, so the
  // copy serves for searching while the load below uses the untouched text.
  Compact.erase(std::remove_if(Compact.begin(), Compact.end(), ::isspace), Compact.end());
  EXPECT_NE(Compact.find("<Groups><Group><GroupItem><Number>0</Number>"), std::string::npos)
    << Xml;

  const TPtr<TListTestGroupsNode> pLoaded(new TListTestGroupsNode());
  pLoaded->LoadFromMemory(SRootTestBytes(Xml));
  ASSERT_EQ(pLoaded->mpGroups->Count(), 1);
  EXPECT_EQ(pLoaded->mpGroups->Element(0)->Count(), 1);
}

TEST_F(TDocumentListTest, ElementsAreCreatedByTypeClassOrElementName)
{
  for (const char* pName : { "RootTestSpecialItem", "TRootTestSpecialItem" })
  {
    const TPtr<TDocumentNode> pElement(Items()->CreateElement(pName));
    // Asserted, because typeid below follows the pointer.
    ASSERT_NE(pElement.Object(), nullptr) << pName;
    EXPECT_EQ(typeid(*pElement.Object()), typeid(TRootTestSpecialItem)) << pName;
  }
  // An unknown name gives null here. Loading a document with such a type throws instead, as the
  // next test shows.
  EXPECT_EQ(Items()->CreateElement("Nonexistent"), nullptr);
}

TEST_F(TDocumentListTest, AnElementOfAnUnknownClassFailsTheLoad)
{
  // The XML comes from a second document, so mpDocument meets the element for the first time while
  // loading.
  const TPtr<TRootTestDocument> pOther(new TRootTestDocument());
  pOther->mpItems->AppendElement(new TRootTestSpecialItem());
  std::string Xml = SRootTestXml(pOther);
  const std::string Type = "type=\"RootTestSpecialItem\"";
  // Asserted, because replace below throws when its start position is npos.
  ASSERT_NE(Xml.find(Type), std::string::npos);
  // Nothing but the class name changes, so the load has this one reason to fail.
  Xml.replace(Xml.find(Type), Type.size(), "type=\"Nonexistent\"");

  try
  {
    mpDocument->LoadFromMemory(SRootTestBytes(Xml));
    // Reached when no exception was thrown, which is a failure too: the element must not be
    // dropped silently.
    ADD_FAILURE() << "the load succeeded";
  }
  catch (const TReadableException& Exception)
  {
    EXPECT_NE(SUtf8(Exception.Message()).find(
      "Fatal error while reading a document. Failed to create an object of type "
      "'Nonexistent'!"), std::string::npos) << SUtf8(Exception.Message());
  }
}

TEST_F(TDocumentListTest, CloningAListWhoseClassCannotBeCreatedReportsAndGivesNull)
{
  const TPtr<TDocumentList<TListTestUnregisteredItem> > pList(
    new TDocumentList<TListTestUnregisteredItem>());
  // Clone has to create an object of the list's own class by name. Nobody registered this list
  // type, so the result is null and the user gets exactly one message.
  EXPECT_EQ(pList->Clone(), nullptr);
  EXPECT_EQ(mEnvironment.NumberOfMessagesWith(
    "Fatal Error: Failed to create an object of type 'TDocumentList<TListTestUnregisteredItem>'"),
    1);

  // A registered list clones with its elements.
  AddItem(4);
  AddItem(5);
  const TPtr<TDocumentNode> pCopy(Items()->Clone());
  ASSERT_NE(pCopy.Object(), nullptr);
  // The cast also checks that the copy is of the same list class, not merely some node.
  TDocumentList<TRootTestItem>* pCopiedList =
    dynamic_cast<TDocumentList<TRootTestItem>*>(pCopy.Object());
  ASSERT_NE(pCopiedList, nullptr);
  ASSERT_EQ(pCopiedList->Count(), 2);
  EXPECT_EQ(pCopiedList->Element(1)->mNumber.Value(), 5);
  // The copy stands alone and is not attached to the document of the original.
  EXPECT_EQ(pCopiedList->Parent(), nullptr);
}

// ---------------------------------------------------------------------------
// States

namespace
{
  class TDocumentListStateTest : public TDocumentListTest
  {
  };
}

TEST_F(TDocumentListStateTest, InsertionStatesRemoveAndRebuildTheElement)
{
  AddItem(0);
  AddItem(1);
  TRootTestItem* pInserted = new TRootTestItem();
  // Identity without reading a pointer that may be freed and reused.
  const TWeakPtr<TRootTestItem> pOriginal(pInserted);
  pInserted->mNumber.SetValue(9);
  pInserted->mLabel.SetValue("nine");
  // The numbers are now 0, 1, 9 and, after the next line, 3. The item behind it makes sure the
  // element is put back at its index and not just appended.
  Items()->InsertElement(pInserted, 2);
  AddItem(3);

  // Both states are captured after the insertion, and the last argument decides what they keep.
  // Before it there was no element, so that state has no data; the other one holds the saved
  // element and its class name.
  const TPtr<TDocumentListState> pBefore(new TDocumentListState(mpDocument->UndoChain(),
    Items(), 2, pInserted, TDocumentListState::kBeforeInsertion));
  const TPtr<TDocumentListState> pAfter(new TDocumentListState(mpDocument->UndoChain(),
    Items(), 2, pInserted, TDocumentListState::kAfterInsertion));
  EXPECT_EQ(pBefore->Data()->Size(), 0);
  EXPECT_GT(pAfter->Data()->Size(), 0);
  EXPECT_EQ(SUtf8(pAfter->ObjectType()), "TRootTestItem");
  EXPECT_EQ(pAfter->ListOwner(), mpDocument.Object());
  const std::string WithElement = SRootTestXml(mpDocument);

  // Through XML, as the undo chain stores them.
  const TPtr<TRestorableState> pStoredBefore(TRestorableState::SCreateInstance("TDocumentListState"));
  const TPtr<TRestorableState> pStoredAfter(TRestorableState::SCreateInstance("TDocumentListState"));
  pStoredBefore->LoadFromMemory(SRootTestBytes(SRootTestXml(pBefore)));
  pStoredAfter->LoadFromMemory(SRootTestBytes(SRootTestXml(pAfter)));

  // Takes the element at index 2 out again, so the item numbered 3 moves up into its place.
  pStoredBefore->Restore(mpDocument);
  ASSERT_EQ(Items()->Count(), 3);
  EXPECT_EQ(Items()->XmlDocument()->NumberOfChildren(), 3);
  EXPECT_EQ(Items()->Element(2)->mNumber.Value(), 3);

  pStoredAfter->Restore(mpDocument);
  ASSERT_EQ(Items()->Count(), 4);
  ASSERT_NE(Items()->ElementAt(2), nullptr);
  // The element is a new object made from the saved data, not the old one brought back. The
  // assertion above rules out that it is simply null.
  EXPECT_NE(Items()->ElementAt(2), pOriginal.Object());
  EXPECT_EQ(Items()->Element(2)->mNumber.Value(), 9);
  EXPECT_EQ(SRootTestXml(mpDocument), WithElement);
}

TEST_F(TDocumentListStateTest, AnExchangeStateRestoredTwiceGivesTheOrderBack)
{
  for (int i = 0; i < 3; ++i)
  {
    AddItem(i);
  }
  // An exchange is its own inverse, so one state serves both directions: 0, 1, 2 becomes 2, 1, 0
  // and then 0, 1, 2 again.
  const TPtr<TDocumentListElementsSwappedState> pSwap(
    new TDocumentListElementsSwappedState(nullptr, Items(), 0, 2));
  const std::string Before = SRootTestXml(mpDocument);

  pSwap->Restore(mpDocument);
  EXPECT_EQ(Items()->Element(0)->mNumber.Value(), 2);
  pSwap->Restore(mpDocument);
  EXPECT_EQ(SRootTestXml(mpDocument), Before);
}

TEST_F(TDocumentListStateTest, StatesWhoseListOrIndexIsGoneAreSkipped)
{
  AddItem(0);
  TRootTestItem* pItem = Items()->Element(0);

  const TPtr<TDocumentListState> pRemoval(new TDocumentListState(nullptr, Items(), 0, pItem,
    TDocumentListState::kAfterRemoval));
  const TPtr<TDocumentListState> pInsertion(new TDocumentListState(nullptr, Items(), 0, pItem,
    TDocumentListState::kAfterInsertion));
  // The list has one element, yet the state can be built with index 5. The range matters when it
  // is restored.
  const TPtr<TDocumentListState> pFarInsertion(new TDocumentListState(nullptr, Items(), 5,
    pItem, TDocumentListState::kAfterInsertion));
  // Index 1 does not exist in this list of one, so the exchange cannot be carried out in
  // mpDocument.
  const TPtr<TDocumentListElementsSwappedState> pSwap(
    new TDocumentListElementsSwappedState(nullptr, Items(), 0, 1));

  // A list state whose element class is unknown.
  const TPtr<TDocumentListState> pUnknownClass(new TDocumentListState());
  {
    // The class name is exchanged in the saved text because a state captured from a live element
    // would hold that element's real class.
    std::string Xml = SRootTestXml(pInsertion);
    const std::string Class = "TRootTestItem";
    Xml.replace(Xml.find(Class), Class.size(), "TNoSuchClass");
    pUnknownClass->LoadFromMemory(SRootTestBytes(Xml));
    ASSERT_EQ(SUtf8(pUnknownClass->ObjectType()), "TNoSuchClass");
  }

  // A root whose list is empty, and a node tree without the list.
  const TPtr<TRootTestDocument> pEmpty(new TRootTestDocument());

  struct TCase
  {
    const char* mpName;
    TRestorableState* mpState;
    TDocumentRoot* mpRoot;
  };
  // Each state gets a root in which one thing is missing. The unknown class, for instance, goes to
  // index 0 of an empty list, which is a valid place, so the class alone stops it.
  const TCase Cases[] = {
    { "removal outside the list", pRemoval, pEmpty },
    { "insertion beyond the end", pFarInsertion, pEmpty },
    { "exchange outside the list", pSwap, mpDocument },
    { "unknown element class", pUnknownClass, pEmpty },
    { "no root", pInsertion, nullptr },
  };
  const std::string EmptyXml = SRootTestXml(pEmpty);
  const std::string DocumentXml = SRootTestXml(mpDocument);
  for (const TCase& Case : Cases)
  {
    Case.mpState->Restore(Case.mpRoot);
    // Both documents are compared after each case, since a state might also touch the document it
    // was captured from.
    EXPECT_EQ(SRootTestXml(pEmpty), EmptyXml) << Case.mpName;
    EXPECT_EQ(SRootTestXml(mpDocument), DocumentXml) << Case.mpName;
  }

  // A path that leads to a node that is no list.
  Items()->SetItemName("Item");
  const TPtr<TDocumentListState> pNotAList(new TDocumentListState());
  {
    std::string Xml = SRootTestXml(pRemoval);
    // The 6 is the length of "/Items", so the path is replaced as a whole.
    Xml.replace(Xml.find("/Items"), 6, "/Unrecorded");
    pNotAList->LoadFromMemory(SRootTestBytes(Xml));
  }
  pNotAList->Restore(mpDocument);
  EXPECT_EQ(SRootTestXml(mpDocument), DocumentXml);

  // Unchanged documents do not tell why a state was skipped. The log shows that each was stopped
  // by its own check: the path, the index or the class.
  const std::string Log = SRootTestLogText();
  EXPECT_NE(Log.find("TDocumentListState skipped: the list path no longer resolves"),
    std::string::npos);
  EXPECT_NE(Log.find("TDocumentListState skipped: the index 5 lies outside the list"),
    std::string::npos);
  EXPECT_NE(Log.find("TDocumentListState skipped: no class is registered as 'TNoSuchClass'"),
    std::string::npos);
  EXPECT_NE(Log.find("TDocumentListElementsSwappedState skipped"), std::string::npos);
}
