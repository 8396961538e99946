/*
 * Tests how a document turns changes into maneuvers, stores them in its undo chain and replays
 * them, and then tests the states that a replay restores. In the first group a change inside a
 * maneuver scope becomes a record with a before and an after state, the end of the maneuver stores
 * the records, and Undo and Redo put the states back. The second group builds states by hand,
 * mostly without a chain, and calls Restore on them directly. Both fixtures declare the
 * environment ahead of the document, so it is built first and destroyed last.
 */
#include "Framework/Document/Test/DocumentRootTestSupport.h"

#include "Framework/CoreTypes/Source/Exception.h"
#include "Framework/CoreTypes/Source/WeakPtr.h"
#include "Framework/Document/Source/ObservableState.h"
#include "Framework/Document/Source/XmlDocument.h"

#include <clocale>
#include <functional>

// A value that fails to give its text for lack of memory on chosen calls,
// to drive the out-of-memory paths of the recording.
class TRootTestFlakyInt : public TObservableBaseType<int>
{
public:
  TString ToString() const override
  {
    // Counts before it may throw, so the failing call is counted as well and the next call
    // succeeds again. Just one call fails for each setting.
    ++mCalls;
    if (mCalls == mFailingCall)
    {
      throw TOutOfMemoryException();
    }
    return TObservableBaseType<int>::ToString();
  }

  mutable int mCalls = 0;
  // Counted from 1 after mCalls is set to 0: with 2, the first call returns the text and the
  // second throws. The default -1 matches no call, as the count only goes up from 0.
  int mFailingCall = -1;
};

// A root with the flaky value as its single registered member, so no other member adds records to
// the maneuver under test.
class TRootTestFlakyRoot : public TDocumentRoot
{
public:
  TRootTestFlakyRoot()
  {
    PrepareMemberRegistration();
    AddMember(&mValue, SMemberNameToKey("mValue"), kSave | kUndo);
    UpdateXmlElementName();
  }

  TRootTestFlakyInt mValue;
};

namespace
{
  class TDocumentRootTest : public ::testing::Test
  {
  protected:
    TDocumentRootTest() : mpDocument(new TRootTestDocument()) { }

    // One maneuver around the change.
    void Maneuver(const std::function<void()>& Change)
    {
      // The scope closes when this helper returns, so a caller can check the stored maneuver on
      // its next line.
      const TDocumentRoot::TManeuverScope Scope(mpDocument);
      Change();
    }

    // Counts undone maneuvers too, as they stay stored until a new maneuver drops them.
    int NumberOfStoredManeuvers() const
    {
      return mpDocument->UndoChain()->FileBasedChain()->NumberOfManeuvers();
    }

    std::string StoredName(int Index) const
    {
      return SUtf8(
        mpDocument->UndoChain()->FileBasedChain()->ManeuverFileInfo(Index).mName);
    }

    // Fills the item before appending it, so inside a maneuver this makes one insertion record.
    // Outside of one it makes none, which tests use to prepare a document. Once the insertion has
    // been undone and redone, look the item up in the list instead of using the returned pointer.
    TRootTestItem* AddItem(int Number, const char* pLabel)
    {
      TRootTestItem* pItem = new TRootTestItem();
      pItem->mNumber.SetValue(Number);
      pItem->mLabel.SetValue(pLabel);
      mpDocument->mpItems->AppendElement(pItem);
      return pItem;
    }

    TRootTestEnvironment mEnvironment;
    TPtr<TRootTestDocument> mpDocument;
  };
}

// ---------------------------------------------------------------------------
// Maneuvers

TEST_F(TDocumentRootTest, RepeatedSetsInOneManeuverAreOneRecordNamedAfterTheKey)
{
  // Set outside a maneuver, so 5 is a starting value without a record and the undo below stops
  // there instead of at 0.
  mpDocument->mCount.SetValue(5);

  Maneuver([&] {
    mpDocument->mCount.SetValue(6);
    mpDocument->mCount.SetValue(7);
    mpDocument->mCount.SetValue(8);
  });

  ASSERT_EQ(NumberOfStoredManeuvers(), 1);
  EXPECT_EQ(StoredName(0), "Change Count");
  const TPtr<TManeuver> pStored = SRootTestStoredManeuver(mpDocument, 0);
  ASSERT_NE(pStored.Object(), nullptr);
  // The three sets share one record that leads from 5 to 8; the values 6 and 7 leave no trace.
  ASSERT_EQ(pStored->ActionRecords().Size(), 1);
  EXPECT_TRUE(mpDocument->IsModified());

  ASSERT_TRUE(mpDocument->CanUndo());
  mpDocument->Undo();
  EXPECT_EQ(mpDocument->mCount.Value(), 5);
  EXPECT_FALSE(mpDocument->CanUndo());

  ASSERT_TRUE(mpDocument->CanRedo());
  mpDocument->Redo();
  EXPECT_EQ(mpDocument->mCount.Value(), 8);

  EXPECT_EQ(mEnvironment.NumberOfMessagesWith("Undoing 'Change Count'..."), 1);
  EXPECT_EQ(mEnvironment.NumberOfMessagesWith("'Change Count' was undone."), 1);
  EXPECT_EQ(mEnvironment.NumberOfMessagesWith("'Change Count' was redone."), 1);
}

TEST_F(TDocumentRootTest, NewManeuverAfterUndoDropsTheUndoneManeuvers)
{
  for (int Value = 1; Value <= 3; ++Value)
  {
    Maneuver([&] { mpDocument->mCount.SetValue(Value); });
  }
  ASSERT_EQ(NumberOfStoredManeuvers(), 3);

  // Leaves maneuver 1 done and maneuvers 2 and 3 open to redo. The title change then replaces both
  // of those, so 3 stored maneuvers become 2.
  mpDocument->Undo();
  mpDocument->Undo();
  EXPECT_EQ(mpDocument->mCount.Value(), 1);
  EXPECT_TRUE(mpDocument->CanRedo());

  Maneuver([&] { mpDocument->mTitle.SetValue("new"); });

  EXPECT_FALSE(mpDocument->CanRedo());
  EXPECT_TRUE(mpDocument->CanUndo());
  EXPECT_EQ(NumberOfStoredManeuvers(), 2);
  EXPECT_EQ(StoredName(1), "Change Title");

  mpDocument->Undo();
  EXPECT_EQ(SUtf8(mpDocument->mTitle.Value()), "");
  EXPECT_EQ(mpDocument->mCount.Value(), 1);
  mpDocument->Undo();
  EXPECT_EQ(mpDocument->mCount.Value(), 0);
  EXPECT_FALSE(mpDocument->CanUndo());
}

TEST_F(TDocumentRootTest, ChangesThatAreNoUserChangesAreNotRecorded)
{
  struct TCase
  {
    const char* mpName;
    std::function<void()> mChange;
  };

  // The cases share one document and run in order. Each count differs from the one before (11, 12,
  // 14), so each set is a real change that could have been recorded.
  const std::vector<TCase> Cases = {
    { "outside of a maneuver", [&] { mpDocument->mCount.SetValue(11); } },
    { "notified from the audio thread", [&] {
        const TDocumentRoot::TManeuverScope Scope(mpDocument);
        SRunAsAudioThread([&] { mpDocument->mCount.SetValue(12); });
        // Both notifications of the single set, the one before and the one after the change, still
        // wait for the GUI thread here.
        EXPECT_EQ(mpDocument->PendingNotifications(), 2);
        // The document's observers get the change here, on the GUI thread,
        // still inside the maneuver.
        TThreadCommunicator::SThreadCommunicator()->ProcessCommands();
        EXPECT_EQ(mpDocument->PendingNotifications(), 0);
      } },
    { "below a child link without undo", [&] {
        // The maneuver is open, so a missing record can only come from the link to the child and
        // not from the lack of a maneuver.
        const TDocumentRoot::TManeuverScope Scope(mpDocument);
        mpDocument->mpUnrecorded->mNumber.SetValue(13);
      } },
    { "while a replay runs", [&] {
        const TDocumentRoot::TManeuverScope Scope(mpDocument);
        // The replay scope lies within an open maneuver and has to win over it, or replayed values
        // would be recorded as new changes.
        const TDocumentRoot::TUndoRedoScope Replay(mpDocument);
        mpDocument->mCount.SetValue(14);
      } },
  };

  for (const TCase& Case : Cases)
  {
    Case.mChange();
    EXPECT_EQ(NumberOfStoredManeuvers(), 0) << Case.mpName;
    EXPECT_FALSE(mpDocument->CanUndo()) << Case.mpName;
    EXPECT_FALSE(mpDocument->IsModified()) << Case.mpName;
  }
  // Shows that the sets did take effect, so the empty chain is not just the result of changes that
  // got lost.
  EXPECT_EQ(mpDocument->mCount.Value(), 14);
  EXPECT_EQ(mpDocument->mpUnrecorded->mNumber.Value(), 13);
}

TEST_F(TDocumentRootTest, AfterALoadNothingCanBeUndoneOrRedone)
{
  Maneuver([&] { mpDocument->mCount.SetValue(1); });
  Maneuver([&] { mpDocument->mCount.SetValue(2); });
  // One maneuver is done and one undone, so both checks below start out true. Without that, the
  // false results after the load would prove nothing.
  mpDocument->Undo();
  ASSERT_TRUE(mpDocument->CanUndo());
  ASSERT_TRUE(mpDocument->CanRedo());

  const TPtr<TRootTestDocument> pOther(new TRootTestDocument());
  pOther->mCount.SetValue(40);
  pOther->mTitle.SetValue("loaded");
  const std::string Xml = SRootTestXml(pOther);

  mpDocument->LoadFromMemory(SRootTestBytes(Xml));
  EXPECT_EQ(mpDocument->mCount.Value(), 40);
  EXPECT_FALSE(mpDocument->CanUndo());
  EXPECT_FALSE(mpDocument->CanRedo());
  EXPECT_FALSE(mpDocument->IsModified());

  // A load inside a maneuver (a button that loads a file) is no user
  // change either: what it set is not recorded, and what was recorded
  // before it belonged to the replaced document.
  {
    const TDocumentRoot::TManeuverScope Scope(mpDocument);
    mpDocument->mCount.SetValue(41);
    pOther->mCount.SetValue(42);
    mpDocument->LoadFromMemory(SRootTestBytes(SRootTestXml(pOther)));
  }
  EXPECT_EQ(mpDocument->mCount.Value(), 42);
  EXPECT_EQ(NumberOfStoredManeuvers(), 0);
  EXPECT_FALSE(mpDocument->CanUndo());
}

TEST_F(TDocumentRootTest, RecordsFollowTheOrderInWhichTheyWereCommitted)
{
  Maneuver([&] {
    // The insertion between the two sets splits them: the count gets one record from 0 to 1 and
    // another from 1 to 2. Merging them into one from 0 to 2 would lose their order relative to
    // the insertion.
    mpDocument->mCount.SetValue(1);
    AddItem(7, "seven");
    mpDocument->mCount.SetValue(2);
  });

  ASSERT_EQ(NumberOfStoredManeuvers(), 1);
  EXPECT_EQ(StoredName(0), "Change Count");

  const TPtr<TManeuver> pStored = SRootTestStoredManeuver(mpDocument, 0);
  ASSERT_NE(pStored.Object(), nullptr);
  const TList<TPtr<TActionRecord> >& Records = pStored->ActionRecords();
  ASSERT_EQ(Records.Size(), 3);

  TObservableState* pFirstBefore = dynamic_cast<TObservableState*>(Records[0]->StateBefore());
  TObservableState* pFirstAfter = dynamic_cast<TObservableState*>(Records[0]->StateAfter());
  TDocumentListState* pInsertion = dynamic_cast<TDocumentListState*>(Records[1]->StateAfter());
  TObservableState* pSecondBefore = dynamic_cast<TObservableState*>(Records[2]->StateBefore());
  TObservableState* pSecondAfter = dynamic_cast<TObservableState*>(Records[2]->StateAfter());
  // A dynamic_cast gives null when a state has another type. The assertion ends the test before
  // such a pointer is used.
  ASSERT_TRUE(pFirstBefore && pFirstAfter && pInsertion && pSecondBefore && pSecondAfter);

  EXPECT_EQ(SUtf8(pFirstBefore->ObservableValue()), "0");
  EXPECT_EQ(SUtf8(pFirstAfter->ObservableValue()), "1");
  EXPECT_EQ(pInsertion->Action(), TDocumentListState::kAfterInsertion);
  EXPECT_EQ(SUtf8(pInsertion->ListPath()), "/Items");
  // The second value record starts where the first one ended.
  EXPECT_EQ(SUtf8(pSecondBefore->ObservableValue()), "1");
  EXPECT_EQ(SUtf8(pSecondAfter->ObservableValue()), "2");
  EXPECT_EQ(SUtf8(pSecondAfter->ObservablePath()), "/Count");
  EXPECT_EQ(SUtf8(pSecondAfter->ParentNodePath()), "/");

  mpDocument->Undo();
  EXPECT_EQ(mpDocument->mCount.Value(), 0);
  EXPECT_EQ(mpDocument->mpItems->Count(), 0);
}

TEST_F(TDocumentRootTest, WaitingRecordsBlockUndoAndRedo)
{
  Maneuver([&] { mpDocument->mCount.SetValue(1); });
  ASSERT_TRUE(mpDocument->CanUndo());

  // Opened by hand instead of with a scope, so that the state between begin and end can be
  // checked. The open maneuver alone does not block undo; its first record does.
  mpDocument->BeginManeuver();
  EXPECT_FALSE(mpDocument->HasPendingActions());
  EXPECT_TRUE(mpDocument->CanUndo());

  mpDocument->mCount.SetValue(2);
  EXPECT_TRUE(mpDocument->HasPendingActions());
  EXPECT_FALSE(mpDocument->CanUndo());

  // Undo refuses while records wait.
  mpDocument->Undo();
  EXPECT_EQ(mpDocument->mCount.Value(), 2);

  mpDocument->EndManeuver();
  EXPECT_FALSE(mpDocument->HasPendingActions());
  EXPECT_TRUE(mpDocument->CanUndo());
  EXPECT_EQ(NumberOfStoredManeuvers(), 2);
}

TEST_F(TDocumentRootTest, EmptyManeuversAreNotStored)
{
  Maneuver([&] { mpDocument->mCount.SetValue(1); });
  // The first maneuver has already run the hook, so the check below compares against this count
  // and not against zero.
  const int EndedBefore = mpDocument->mManeuversEnded;

  // The count is 1 already, so this set changes nothing and the maneuver ends without a record.
  // The hook still runs for it, which is the first of the two calls expected below.
  Maneuver([&] { mpDocument->mCount.SetValue(1); });
  EXPECT_EQ(NumberOfStoredManeuvers(), 1);
  EXPECT_TRUE(mpDocument->CanUndo());

  // Ending without an open maneuver still runs the hook.
  mpDocument->EndManeuver();
  EXPECT_EQ(mpDocument->mManeuversEnded, EndedBefore + 2);
  EXPECT_EQ(NumberOfStoredManeuvers(), 1);
}

TEST_F(TDocumentRootTest, TheFirstNameGivenToAManeuverStays)
{
  Maneuver([&] {
    mpDocument->mTitle.SetValue("a");
    mpDocument->mCount.SetValue(1);
  });
  Maneuver([&] {
    // Named before any change is made, so neither the count nor the title change can name this
    // maneuver.
    mpDocument->SetManeuverName("Reset Everything", false, 2000);
    mpDocument->mCount.SetValue(0);
    mpDocument->mTitle.SetValue("");
  });
  Maneuver([&] { AddItem(1, "one"); });
  Maneuver([&] { mpDocument->mNames.Append(TObservableBaseType<TString>("x")); });

  // Each kind of change names the maneuver it opens.
  AddItem(2, "two");
  // This addition and the item added just before it run outside a maneuver and so have no entry in
  // the expected names. They give each list a second element, which the swaps of 0 and 1 need.
  mpDocument->mNames.Append(TObservableBaseType<TString>("y"));
  Maneuver([&] { mpDocument->mpItems->SwapElements(0, 1); });
  Maneuver([&] { mpDocument->mpItems->DeleteElement(1); });
  Maneuver([&] { mpDocument->mNames.SwapElements(0, 1); });
  Maneuver([&] { mpDocument->mNames.ElementAt(0)->SetValue("z"); });
  Maneuver([&] { mpDocument->mNames.Delete(0); });
  Maneuver([&] { mpDocument->mpBlob->SetData("ab", 2); });

  const char* pExpected[] = { "Change Title", "Reset Everything", "Insert Item",
    "Insert Name", "Swap in Items", "Delete Item", "Swap Name", "Change Name",
    "Delete Name", "Change Blob" };
  ASSERT_EQ(NumberOfStoredManeuvers(), 10);
  for (int i = 0; i < 10; ++i)
  {
    EXPECT_EQ(StoredName(i), pExpected[i]);
  }
}

TEST_F(TDocumentRootTest, NestedScopesMakeOneManeuverAndForcedScopesTwo)
{
  {
    const TDocumentRoot::TManeuverScope Outer(mpDocument);
    mpDocument->mCount.SetValue(1);
    {
      // The inner scope joins the open maneuver, and its end stores nothing. The second count
      // change still goes into the same maneuver when the outer scope closes.
      const TDocumentRoot::TManeuverScope Inner(mpDocument);
      mpDocument->mTitle.SetValue("inner");
    }
    mpDocument->mCount.SetValue(2);
  }
  ASSERT_EQ(NumberOfStoredManeuvers(), 1);

  {
    const TDocumentRoot::TManeuverScope Outer(mpDocument);
    mpDocument->mCount.SetValue(3);
    {
      // Forcing ends the outer maneuver first, which stores the count change, and then opens one
      // for the title. That adds two to the one stored before, so three are expected.
      const TDocumentRoot::TManeuverScope Forced(mpDocument, true);
      mpDocument->mTitle.SetValue("forced");
    }
    // The forced scope ended the maneuver: this is not recorded.
    mpDocument->mCount.SetValue(4);
  }
  ASSERT_EQ(NumberOfStoredManeuvers(), 3);
  EXPECT_EQ(StoredName(1), "Change Count");
  EXPECT_EQ(StoredName(2), "Change Title");

  mpDocument->Undo();
  EXPECT_EQ(SUtf8(mpDocument->mTitle.Value()), "inner");
  // Still 4, as the set after the forced scope has no record and undoing the title does not touch
  // it.
  EXPECT_EQ(mpDocument->mCount.Value(), 4);
  // Restores the before state of the change from 2 to 3. It sets the captured 2 whatever the
  // current value is, so the unrecorded 4 disappears.
  mpDocument->Undo();
  EXPECT_EQ(mpDocument->mCount.Value(), 2);
  mpDocument->Undo();
  EXPECT_EQ(mpDocument->mCount.Value(), 0);
  EXPECT_EQ(SUtf8(mpDocument->mTitle.Value()), "");
}

TEST_F(TDocumentRootTest, AScopeOfADeadRootEndsNothing)
{
  // Counts into a variable that outlives the document.
  class TCountingDocument : public TRootTestDocument
  {
  public:
    explicit TCountingDocument(int* pEnded) : mpEnded(pEnded) { }
    void OnEndManeuver() override { ++*mpEnded; }
    int* mpEnded;
  };

  int Ended = 0;
  TCountingDocument* pDoomed = new TCountingDocument(&Ended);
  // The one owning pointer to the document. Clearing it inside the scope destroys the document
  // while the scope object is still alive.
  TPtr<TRootTestDocument> pHolder(pDoomed);
  const TWeakPtr<TRootTestDocument> pWatch(pDoomed);
  {
    const TDocumentRoot::TManeuverScope Scope(pDoomed);
    pDoomed->mCount.SetValue(1);
    pHolder = nullptr;
    // The weak pointer confirms that the document is really gone; if something else kept it alive,
    // the rest of the test would show nothing.
    ASSERT_EQ(pWatch.Object(), nullptr);
  }
  // The dying root dropped its maneuver without hooks, and the scope did
  // not end it afterwards.
  EXPECT_EQ(Ended, 0);

  // Other documents go on recording as before.
  Maneuver([&] { mpDocument->mCount.SetValue(5); });
  EXPECT_EQ(NumberOfStoredManeuvers(), 1);
  EXPECT_EQ(mpDocument->mManeuversEnded, 1);
}

TEST_F(TDocumentRootTest, ReplayTakesRecordsBackLastFirst)
{
  // Makes two records, the insertion and the number going from 1 to 2. Undo must take the number
  // back first, while the item is still there to be found, and then remove the item. Redo needs
  // the opposite order.
  Maneuver([&] {
    TRootTestItem* pItem = AddItem(1, "one");
    pItem->mNumber.SetValue(2);
  });

  mpDocument->Undo();
  EXPECT_EQ(mpDocument->mpItems->Count(), 0);

  mpDocument->Redo();
  ASSERT_EQ(mpDocument->mpItems->Count(), 1);
  EXPECT_EQ(mpDocument->mpItems->Element(0)->mNumber.Value(), 2);
  EXPECT_EQ(SUtf8(mpDocument->mpItems->Element(0)->mLabel.Value()), "one");
}

TEST_F(TDocumentRootTest, EveryKindOfChangeIsUndoneAndRedone)
{
  struct TCase
  {
    const char* mpName;
    std::function<void()> mChange;
  };

  // The starting document: three names, three items, some bytes.
  for (const char* pName : { "a", "b", "c" })
  {
    mpDocument->mNames.Append(TObservableBaseType<TString>(pName));
  }
  AddItem(1, "one");
  AddItem(2, "two");
  // The special item sits at index 2, where the weight case casts to this type and the removal
  // case expects a derived element.
  mpDocument->mpItems->AppendElement(new TRootTestSpecialItem());
  // Holds a zero byte and one above 0x7F, so an undo that treats the data as ordinary text would
  // not bring it back.
  const char Bytes[3] = { 0, 'x', (char)0xFF };
  mpDocument->mpBlob->SetData(Bytes, 3);

  const std::vector<TCase> Cases = {
    { "float of a derived element", [&] {
        static_cast<TRootTestSpecialItem*>(mpDocument->mpItems->ElementAt(2))->mWeight
          .SetValue(0.25f); } },
    { "insert into an observable list", [&] {
        mpDocument->mNames.Insert(TObservableBaseType<TString>("new"), 2); } },
    { "remove from an observable list", [&] { mpDocument->mNames.Delete(0); } },
    { "swap in an observable list", [&] { mpDocument->mNames.SwapElements(0, 2); } },
    { "change an element of an observable list", [&] {
        mpDocument->mNames.ElementAt(1)->SetValue("changed"); } },
    { "insert into a document list", [&] {
        TRootTestItem* pItem = new TRootTestItem();
        pItem->mLabel.SetValue("inserted");
        mpDocument->mpItems->InsertElement(pItem, 1); } },
    { "remove a derived element", [&] { mpDocument->mpItems->DeleteElement(2); } },
    { "swap in a document list", [&] { mpDocument->mpItems->SwapElements(0, 2); } },
    { "delete every element", [&] { mpDocument->mpItems->DeleteAllElements(0); } },
    { "change the bytes", [&] {
        const char NewBytes[2] = { 'n', 'w' };
        mpDocument->mpBlob->SetData(NewBytes, 2); } },
  };

  for (const TCase& Case : Cases)
  {
    const std::string Before = SRootTestXml(mpDocument);
    Maneuver(Case.mChange);
    const std::string After = SRootTestXml(mpDocument);
    // The change has to show in the XML; otherwise the comparisons below would hold even if undo
    // did nothing.
    ASSERT_NE(Before, After) << Case.mpName;
    ASSERT_TRUE(mpDocument->CanUndo()) << Case.mpName;

    mpDocument->Undo();
    EXPECT_EQ(SRootTestXml(mpDocument), Before) << Case.mpName;
    mpDocument->Redo();
    EXPECT_EQ(SRootTestXml(mpDocument), After) << Case.mpName;
    // Undoes once more after the redo and so hands the starting document to the next case, whose
    // fixed indices rely on it.
    mpDocument->Undo();
    EXPECT_EQ(SRootTestXml(mpDocument), Before) << Case.mpName;
  }
}

TEST_F(TDocumentRootTest, MergingContinuesTheLastManeuverWithinTheInterval)
{
  struct TCase
  {
    const char* mpName;
    const char* mpSecondName;
    float mInterval;
    int mExpectedManeuvers;
  };

  const TCase Cases[] = {
    { "same name within the interval", "Drag", 60000.0f, 1 },
    { "interval over", "Drag", 0.0f, 2 },
    { "other name", "Turn", 60000.0f, 2 },
  };

  for (const TCase& Case : Cases)
  {
    // A new document gives each case an empty chain. Otherwise its first maneuver could continue a
    // \"Drag\" left by the case before.
    mpDocument = new TRootTestDocument();

    Maneuver([&] {
      mpDocument->SetManeuverName("Drag", true, 60000.0f);
      mpDocument->mCount.SetValue(1);
    });
    Maneuver([&] {
      // The first maneuver has the same name and interval in each case, so the values passed here
      // decide the outcome. An interval of 0 is over at once, and another name prevents merging
      // even in time.
      mpDocument->SetManeuverName(Case.mpSecondName, true, Case.mInterval);
      mpDocument->mCount.SetValue(2);
      mpDocument->mTitle.SetValue("t");
    });

    EXPECT_EQ(NumberOfStoredManeuvers(), Case.mExpectedManeuvers) << Case.mpName;
    EXPECT_EQ(StoredName(NumberOfStoredManeuvers() - 1), Case.mpSecondName) << Case.mpName;

    mpDocument->Undo();
    if (Case.mExpectedManeuvers == 1)
    {
      // The continued maneuver takes back both steps at once.
      EXPECT_EQ(mpDocument->mCount.Value(), 0) << Case.mpName;
      EXPECT_FALSE(mpDocument->CanUndo()) << Case.mpName;
    }
    else
    {
      // Just the second maneuver was undone, so the count goes from 2 to 1 and the first one
      // remains to be undone.
      EXPECT_EQ(mpDocument->mCount.Value(), 1) << Case.mpName;
    }
    EXPECT_EQ(SUtf8(mpDocument->mTitle.Value()), "") << Case.mpName;
  }
}

TEST_F(TDocumentRootTest, ContinuingAManeuverOfAClearedChainStoresNothing)
{
  Maneuver([&] {
    mpDocument->SetManeuverName("Drag", true, 60000.0f);
    mpDocument->mCount.SetValue(1);
  });
  ASSERT_EQ(NumberOfStoredManeuvers(), 1);

  Maneuver([&] {
    mpDocument->SetManeuverName("Drag", true, 60000.0f);
    mpDocument->mCount.SetValue(2);
    // The chain forgets everything while the continued maneuver is open.
    mpDocument->UndoChain()->Clear();
  });

  EXPECT_EQ(NumberOfStoredManeuvers(), 0);
  EXPECT_FALSE(mpDocument->CanUndo());
  EXPECT_NE(SRootTestLogText().find("A continued maneuver was dropped"), std::string::npos);

  // The next maneuver starts a new history.
  Maneuver([&] {
    mpDocument->SetManeuverName("Drag", true, 60000.0f);
    mpDocument->mCount.SetValue(3);
  });
  EXPECT_EQ(NumberOfStoredManeuvers(), 1);
  mpDocument->Undo();
  // Goes back to 2 and not to 0: the dropped maneuver lost its records, but the value it had set
  // stayed in the document.
  EXPECT_EQ(mpDocument->mCount.Value(), 2);
}

TEST_F(TDocumentRootTest, SavingClearsTheModifiedFlagsAndKeepsTheChain)
{
  TRootTestItem* pItem = AddItem(1, "one");
  Maneuver([&] { pItem->mNumber.SetValue(2); });
  // A change in the item marks the item, the list that holds it and the document, so the flag
  // travels up through the parents.
  EXPECT_TRUE(pItem->IsModified());
  EXPECT_TRUE(mpDocument->mpItems->IsModified());
  EXPECT_TRUE(mpDocument->IsModified());

  // Called for its side effect: writing the XML clears the flags. The returned text is not needed.
  SRootTestXml(mpDocument);
  EXPECT_FALSE(pItem->IsModified());
  EXPECT_FALSE(mpDocument->mpItems->IsModified());
  EXPECT_FALSE(mpDocument->IsModified());
  EXPECT_TRUE(mpDocument->CanUndo());

  mpDocument->Undo();
  EXPECT_EQ(pItem->mNumber.Value(), 1);
  // Undoing after a save moves the document away from what was saved, so it counts as modified
  // again.
  EXPECT_TRUE(mpDocument->IsModified());
}

TEST_F(TDocumentRootTest, OutOfMemoryWhileCapturingLosesOnlyThatStep)
{
  struct TCase
  {
    const char* mpName;
    int mFailingCall;
    const char* mpMessage;
    int mValueAfterUndo;
    int mValueAfterRedo;
  };

  // The before state asks for the text first, the after state second.
  const TCase Cases[] = {
    { "before", 1, "Out of memory!\nUndo will not work for the last performed action.", 3, 3 },
    { "after", 2, "Out of memory!\nRedo will not work for the last performed action.", 0, 0 },
  };

  for (const TCase& Case : Cases)
  {
    mEnvironment.mMessages.clear();
    const TPtr<TRootTestFlakyRoot> pRoot(new TRootTestFlakyRoot());

    {
      const TDocumentRoot::TManeuverScope Scope(pRoot);
      // Starts the count afresh, so that calls made while the root was set up do not shift which
      // one fails.
      pRoot->mValue.mCalls = 0;
      pRoot->mValue.mFailingCall = Case.mFailingCall;
      pRoot->mValue.SetValue(3);
      // Switched off again before the scope ends, so that later calls for the text, during undo
      // and redo included, cannot throw.
      pRoot->mValue.mFailingCall = -1;
    }

    EXPECT_EQ(pRoot->mValue.Value(), 3) << Case.mpName;
    EXPECT_EQ(mEnvironment.NumberOfMessagesWith(Case.mpMessage), 1) << Case.mpName;
    // The maneuver is stored although one of its two states is missing.
    ASSERT_TRUE(pRoot->CanUndo()) << Case.mpName;

    // The missing state makes its step do nothing. Without the before state undo leaves 3 and redo
    // sets 3 again; without the after state undo goes back to 0 and redo leaves it there.
    pRoot->Undo();
    EXPECT_EQ(pRoot->mValue.Value(), Case.mValueAfterUndo) << Case.mpName;
    pRoot->Redo();
    EXPECT_EQ(pRoot->mValue.Value(), Case.mValueAfterRedo) << Case.mpName;
  }
}

// ---------------------------------------------------------------------------
// States of observables

namespace
{
  class TObservableStateTest : public ::testing::Test
  {
  protected:
    TObservableStateTest() : mpDocument(new TRootTestDocument()) { }

    TRootTestEnvironment mEnvironment;
    TPtr<TRootTestDocument> mpDocument;
  };

  // Counts the message before a change as well as the one after it, so one change of a value adds
  // 2.
  class TValueCounter : public TObserver
  {
  public:
    TValueCounter() : TObserver(TThreadManager::kGui) { }

    void OnNotify(TObservable* pSender, int Message)
    {
      if (Message == TObservable::kWillChange || Message == TObservable::kChanged)
      {
        ++mChanges;
      }
    }

    int mChanges = 0;
  };
}

TEST_F(TObservableStateTest, RestoringSetsTheCapturedTextAndNotifiesOnlyOnAChange)
{
  mpDocument->mCount.SetValue(5);
  const TPtr<TObservableState> pState(
    new TObservableState(mpDocument->UndoChain(), mpDocument, &mpDocument->mCount));
  EXPECT_EQ(pState->Observable(), &mpDocument->mCount);
  EXPECT_EQ(pState->ParentNode(), mpDocument.Object());

  mpDocument->mCount.SetValue(7);

  TValueCounter* pCounter = new TValueCounter();
  const TPtr<TValueCounter> pCounterHolder(pCounter);
  mpDocument->mCount.AddObserver(
    TObservable::TObserverCallback(pCounter, &TValueCounter::OnNotify));

  pState->Restore(mpDocument);
  EXPECT_EQ(mpDocument->mCount.Value(), 5);
  // The step from 7 back to 5 sends two messages. The second restore finds 5 already in place and
  // must send none, so the counter stays at 2.
  EXPECT_EQ(pCounter->mChanges, 2);

  pState->Restore(mpDocument);
  EXPECT_EQ(pCounter->mChanges, 2);

  // The document belongs to the fixture and outlives the local counter, so the callback has to be
  // removed before the counter goes away.
  mpDocument->mCount.RemoveObserver(
    TObservable::TObserverCallback(pCounter, &TValueCounter::OnNotify));
}

TEST_F(TObservableStateTest, StatesReadBackFromXmlRestoreTheSameTarget)
{
  mpDocument->mNames.Append(TObservableBaseType<TString>("a"));
  mpDocument->mNames.Append(TObservableBaseType<TString>("b"));
  TRootTestItem* pItem = new TRootTestItem();
  mpDocument->mpItems->AppendElement(pItem);
  pItem->mLabel.SetValue("label");
  mpDocument->mNames.ElementAt(1)->SetValue("bee");

  const TPtr<TObservableState> pItemState(
    new TObservableState(nullptr, pItem, &pItem->mLabel));
  // The owner of a list element's state is the document, and the path leads through the list to an
  // index. The item state above has the item itself as its parent node.
  const TPtr<TObservableState> pElementState(
    new TObservableState(nullptr, mpDocument, mpDocument->mNames.ElementAt(1)));
  EXPECT_EQ(SUtf8(pItemState->ParentNodePath()), "/Items/Item[0]");
  EXPECT_EQ(SUtf8(pElementState->ObservablePath()), "/Names/Name[1]");

  pItem->mLabel.SetValue("other");
  mpDocument->mNames.ElementAt(1)->SetValue("other");

  for (TObservableState* pState : { pItemState.Object(), pElementState.Object() })
  {
    const TPtr<TRestorableState> pCopy(TRestorableState::SCreateInstance("TObservableState"));
    ASSERT_NE(pCopy.Object(), nullptr);
    pCopy->LoadFromMemory(SRootTestBytes(SRootTestXml(pState)));
    // A state read from XML knows paths but has no pointer to its target. Restore therefore has to
    // find the target by path in the root it is given.
    EXPECT_EQ(static_cast<TObservableState*>(pCopy.Object())->Observable(), nullptr);
    pCopy->Restore(mpDocument);
  }

  EXPECT_EQ(SUtf8(pItem->mLabel.Value()), "label");
  EXPECT_EQ(SUtf8(mpDocument->mNames.ElementAt(1)->Value()), "bee");
}

TEST_F(TObservableStateTest, FloatsAreCapturedWithAPointUnderAnyLocale)
{
  TRootTestSpecialItem* pItem = new TRootTestSpecialItem();
  mpDocument->mpItems->AppendElement(pItem);
  pItem->mWeight.SetValue(0.5f);

  // The last is the C runtime's name on Windows.
  const char* pCommaLocales[] = { "de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8", "nl_NL.UTF-8",
    "German_Germany.1252" };
  // Copied into a string because later setlocale calls may overwrite the buffer behind the
  // returned pointer.
  std::string Previous = ::setlocale(LC_NUMERIC, nullptr);
  bool HasCommaLocale = false;
  for (const char* pLocale : pCommaLocales)
  {
    // setlocale returns null for a locale that is not installed and leaves the current one in
    // place, so the loop can simply try the next name.
    if (::setlocale(LC_NUMERIC, pLocale))
    {
      HasCommaLocale = true;
      break;
    }
  }
  if (!HasCommaLocale)
  {
    GTEST_SKIP() << "no locale with a decimal comma installed";
  }

  // The text is captured in the constructor, while the comma locale is active. A conversion that
  // follows the locale would give \"0,5\" here.
  const TPtr<TObservableState> pState(new TObservableState(nullptr, pItem, &pItem->mWeight));
  ::setlocale(LC_NUMERIC, Previous.c_str());
  EXPECT_EQ(SUtf8(pState->ObservableValue()), "0.5");
}

TEST_F(TObservableStateTest, ObservableListStatesInsertRemoveAndSwap)
{
  for (const char* pName : { "a", "b", "c", "d" })
  {
    mpDocument->mNames.Append(TObservableBaseType<TString>(pName));
  }
  auto Names = [&] {
    std::string Text;
    for (int i = 0; i < mpDocument->mNames.Count(); ++i)
    {
      Text += SUtf8(mpDocument->mNames.ElementAt(i)->Value());
    }
    return Text;
  };

  // An insertion at 2, undone and redone.
  mpDocument->mNames.Insert(TObservableBaseType<TString>("x"), 2);
  // Both states are built after the insertion, since they take the element at index 2. Only the
  // after state keeps its text \"x\"; the before state needs no value, as restoring it removes the
  // element.
  const TPtr<TObservableListState> pBeforeInsertion(new TObservableListState(nullptr,
    &mpDocument->mNames, 2, mpDocument->mNames.ElementAt(2),
    TObservableListState::kBeforeInsertion));
  const TPtr<TObservableListState> pAfterInsertion(new TObservableListState(nullptr,
    &mpDocument->mNames, 2, mpDocument->mNames.ElementAt(2),
    TObservableListState::kAfterInsertion));
  EXPECT_EQ(SUtf8(pAfterInsertion->ListPath()), "/Names");
  EXPECT_EQ(SUtf8(pBeforeInsertion->ObservableValue()), "");
  EXPECT_EQ(SUtf8(pAfterInsertion->ObservableValue()), "x");

  TSerializable* pInserted = mpDocument->mNames.ElementAt(2);
  pBeforeInsertion->Restore(mpDocument);
  EXPECT_EQ(Names(), "abcd");
  pAfterInsertion->Restore(mpDocument);
  EXPECT_EQ(Names(), "abxcd");
  // The XML tree has to follow the list: a, b, x, c and d make five child nodes. The fixed index 2
  // depends on the order of the document's children.
  EXPECT_EQ(mpDocument->XmlDocument()->ChildAt(2)->NumberOfChildren(), 5);
  (void)pInserted;

  // A swap state restored twice gives back the order it had.
  const TPtr<TObservableListElementsSwappedState> pSwap(
    new TObservableListElementsSwappedState(nullptr, mpDocument, &mpDocument->mNames, 0, 4));
  // Swapping 0 and 4 turns \"abxcd\" into \"dbxca\", and the same swap again turns it back. One
  // kind of state therefore serves for both undo and redo.
  pSwap->Restore(mpDocument);
  EXPECT_EQ(Names(), "dbxca");
  pSwap->Restore(mpDocument);
  EXPECT_EQ(Names(), "abxcd");
}

TEST_F(TObservableStateTest, StatesWhoseTargetIsGoneAreSkipped)
{
  mpDocument->mNames.Append(TObservableBaseType<TString>("a"));
  TRootTestItem* pItem = new TRootTestItem();
  mpDocument->mpItems->AppendElement(pItem);

  const TPtr<TObservableState> pItemValue(new TObservableState(nullptr, pItem, &pItem->mNumber));
  const TPtr<TObservableListState> pNameRemoval(new TObservableListState(nullptr,
    &mpDocument->mNames, 0, mpDocument->mNames.ElementAt(0),
    TObservableListState::kAfterRemoval));
  const TPtr<TObservableListState> pNameInsertion(new TObservableListState(nullptr,
    &mpDocument->mNames, 0, mpDocument->mNames.ElementAt(0),
    TObservableListState::kAfterInsertion));
  // Index 0 exists in the document the state is built from but not in the empty list of the other
  // document, so even a swap of 0 with itself is outside there.
  const TPtr<TObservableListElementsSwappedState> pNameSwap(
    new TObservableListElementsSwappedState(nullptr, mpDocument, &mpDocument->mNames, 0, 0));

  // A document without the item and without the name.
  const TPtr<TRootTestDocument> pOther(new TRootTestDocument());
  const std::string Before = SRootTestXml(pOther);

  struct TCase
  {
    const char* mpName;
    TRestorableState* mpState;
    TDocumentRoot* mpRoot;
  };
  const TCase Cases[] = {
    { "node path leads nowhere", pItemValue, pOther },
    { "no root", pItemValue, nullptr },
    { "removal index outside", pNameRemoval, pOther },
    { "swap indices outside", pNameSwap, pOther },
  };
  for (const TCase& Case : Cases)
  {
    // One case passes a null root, which Restore has to accept without doing anything. The other
    // document is compared after each case, so a partial change would show up as well.
    Case.mpState->Restore(Case.mpRoot);
    EXPECT_EQ(SRootTestXml(pOther), Before) << Case.mpName;
  }

  // An insertion beyond the end is refused, one at the end is fine.
  TObservableListState* pFarInsertion = new TObservableListState(nullptr,
    &mpDocument->mNames, 3, mpDocument->mNames.ElementAt(0),
    TObservableListState::kAfterInsertion);
  const TPtr<TObservableListState> pFarHolder(pFarInsertion);
  // The limit is the current size: with no names, index 3 lies beyond the end and is refused,
  // while index 0 equals the size and appends. The accepted insertion changes the document, so it
  // has to come after the comparisons with its first XML.
  pFarInsertion->Restore(pOther);
  EXPECT_EQ(pOther->mNames.Count(), 0);
  pNameInsertion->Restore(pOther);
  EXPECT_EQ(pOther->mNames.Count(), 1);

  // A value path that names no member of an existing node.
  pItem->RemoveMember(&pItem->mNumber);
  // Here the item is still found by its path but the value in it is not. The earlier case with the
  // other document already failed at the item.
  pItemValue->Restore(mpDocument);

  // The log covers the whole test, so these checks show that each type of state reported at least
  // one skip, not which case caused it.
  EXPECT_NE(SRootTestLogText().find("TObservableState skipped"), std::string::npos);
  EXPECT_NE(SRootTestLogText().find("TObservableListState skipped"), std::string::npos);
  EXPECT_NE(SRootTestLogText().find("TObservableListElementsSwappedState skipped"),
    std::string::npos);
}
