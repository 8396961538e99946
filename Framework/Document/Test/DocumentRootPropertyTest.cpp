/*
 * Drives one document with seeded random steps and checks it against a plain data model. Each edit
 * is chosen from the live document's current state, applied to it and kept in a history entry for
 * its maneuver. The first Done entries of that history are in effect, and the rest are undone ones
 * that could be redone. Replaying the first Done entries on a new document must give the same XML
 * text. Edits hold positions and values but no pointers, which is what lets the same edit run on
 * both documents.
 */
#include "Framework/Document/Test/DocumentRootTestSupport.h"

#include <random>

// A long random run of maneuvers, undos and redos on a small document must
// leave the document exactly as replaying only the maneuvers that survived
// (done and not undone) on a fresh document does.

namespace
{
  // kNumberOfEditKinds has to stay last, since kinds are drawn from 0 up to just below it. A new
  // kind needs a case in SApply and in SRandomEdit; without the latter it is drawn and thrown
  // away.
  enum TEditKind
  {
    kSetCount,
    kSetTitle,
    kInsertName,
    kRemoveName,
    kSwapNames,
    kSetName,
    kInsertItem,
    kRemoveItem,
    kSwapItems,
    kSetItemNumber,
    kSetItemLabel,
    kSetItemWeight,
    kSetBytes,
    kNumberOfEditKinds
  };

  struct TEdit
  {
    TEditKind mKind;
    int mIndex;
    int mOtherIndex;
    // The new count or item number, or for kSetItemWeight the weight in quarters: 9 stands for
    // 2.25.
    int mNumber;
    bool mSpecial;
    std::string mText;
  };

  typedef std::vector<TEdit> TManeuverEdits;

  const int kMaxListSize = 5;

  // Does not check indices. The edit must come from SRandomEdit on a document in the same state as
  // this one, which SReplay ensures by applying the edits in their first order.
  void SApply(TRootTestDocument* pDocument, const TEdit& Edit)
  {
    TDocumentList<TRootTestItem>* pItems = pDocument->mpItems;

    switch (Edit.mKind)
    {
    case kSetCount:
      pDocument->mCount.SetValue(Edit.mNumber);
      break;
    case kSetTitle:
      pDocument->mTitle.SetValue(Edit.mText.c_str());
      break;
    case kInsertName:
      pDocument->mNames.Insert(TObservableBaseType<TString>(Edit.mText.c_str()), Edit.mIndex);
      break;
    case kRemoveName:
      pDocument->mNames.Delete(Edit.mIndex);
      break;
    case kSwapNames:
      pDocument->mNames.SwapElements(Edit.mIndex, Edit.mOtherIndex);
      break;
    case kSetName:
      pDocument->mNames.ElementAt(Edit.mIndex)->SetValue(Edit.mText.c_str());
      break;
    case kInsertItem:
    {
      TRootTestItem* pItem = Edit.mSpecial ? new TRootTestSpecialItem() : new TRootTestItem();
      // Number and label are set before the insertion, so they belong to the inserted item and
      // make no records of their own.
      pItem->mNumber.SetValue(Edit.mNumber);
      pItem->mLabel.SetValue(Edit.mText.c_str());
      pItems->InsertElement(pItem, Edit.mIndex);
      break;
    }
    case kRemoveItem:
      pItems->DeleteElement(Edit.mIndex);
      break;
    case kSwapItems:
      pItems->SwapElements(Edit.mIndex, Edit.mOtherIndex);
      break;
    case kSetItemNumber:
      pItems->Element(Edit.mIndex)->mNumber.SetValue(Edit.mNumber);
      break;
    case kSetItemLabel:
      pItems->Element(Edit.mIndex)->mLabel.SetValue(Edit.mText.c_str());
      break;
    case kSetItemWeight:
      // The static cast holds because SRandomEdit gives this kind only an index at which its
      // dynamic_cast succeeded. Quarters are exact in a float, so no rounding creeps in between
      // the two documents.
      static_cast<TRootTestSpecialItem*>(pItems->ElementAt(Edit.mIndex))->mWeight.SetValue(
        (float)Edit.mNumber / 4.0f);
      break;
    case kSetBytes:
      pDocument->mpBlob->SetData(Edit.mText.data(), (int)Edit.mText.size());
      break;
    default:
      break;
    }
  }

  // A random edit that is possible on the document and changes it.
  TEdit SRandomEdit(std::mt19937& Random, TRootTestDocument* pDocument)
  {
    // Gives 0 to Limit - 1, and Limit must be above zero. The raw engine output is fixed by the
    // C++ standard, unlike that of the standard distributions, so a seed gives the same numbers
    // with every library.
    auto Below = [&](int Limit) { return (int)(Random() % (unsigned)Limit); };
    auto Text = [&]() {
      std::string Result;
      // One to four letters, so the text is not empty: appending it changes the old text, and
      // kSetBytes can overwrite its first character.
      const int Length = 1 + Below(4);
      for (int i = 0; i < Length; ++i)
      {
        Result += (char)('a' + Below(5));
      }
      return Result;
    };

    const int Names = pDocument->mNames.Count();
    const int Items = pDocument->mpItems->Count();

    // Draws again until a kind fits the document. It ends because kSetCount, kSetTitle and
    // kSetBytes fit even when both lists are empty.
    for (;;)
    {
      TEdit Edit = { (TEditKind)Below(kNumberOfEditKinds), 0, 0, 0, false, std::string() };

      switch (Edit.mKind)
      {
      case kSetCount:
        Edit.mNumber = pDocument->mCount.Value() + 1 + Below(5);
        return Edit;
      case kSetTitle:
        Edit.mText = SUtf8(pDocument->mTitle.Value()) + Text();
        return Edit;
      case kInsertName:
        if (Names < kMaxListSize)
        {
          Edit.mIndex = Below(Names + 1);
          Edit.mText = Text();
          return Edit;
        }
        break;
      case kRemoveName:
        if (Names > 0)
        {
          Edit.mIndex = Below(Names);
          return Edit;
        }
        break;
      case kSwapNames:
        if (Names > 1)
        {
          Edit.mIndex = Below(Names);
          // Picks a different index without a retry. With 4 names and index 3, Below(3) adds 0 to
          // 2, giving 4, 5 or 6, which wrap to 0, 1 or 2.
          Edit.mOtherIndex = (Edit.mIndex + 1 + Below(Names - 1)) % Names;
          return Edit;
        }
        break;
      case kSetName:
        if (Names > 0)
        {
          Edit.mIndex = Below(Names);
          Edit.mText =
            SUtf8(pDocument->mNames.ElementAt(Edit.mIndex)->Value()) + Text();
          return Edit;
        }
        break;
      case kInsertItem:
        if (Items < kMaxListSize)
        {
          Edit.mIndex = Below(Items + 1);
          Edit.mNumber = Below(100);
          Edit.mSpecial = Below(2) == 0;
          Edit.mText = Text();
          return Edit;
        }
        break;
      case kRemoveItem:
        if (Items > 0)
        {
          Edit.mIndex = Below(Items);
          return Edit;
        }
        break;
      case kSwapItems:
        if (Items > 1)
        {
          Edit.mIndex = Below(Items);
          Edit.mOtherIndex = (Edit.mIndex + 1 + Below(Items - 1)) % Items;
          return Edit;
        }
        break;
      case kSetItemNumber:
        if (Items > 0)
        {
          Edit.mIndex = Below(Items);
          Edit.mNumber = pDocument->mpItems->Element(Edit.mIndex)->mNumber.Value() + 1;
          return Edit;
        }
        break;
      case kSetItemLabel:
        if (Items > 0)
        {
          Edit.mIndex = Below(Items);
          Edit.mText =
            SUtf8(pDocument->mpItems->Element(Edit.mIndex)->mLabel.Value()) + Text();
          return Edit;
        }
        break;
      case kSetItemWeight:
        for (int i = 0; i < Items; ++i)
        {
          if (TRootTestSpecialItem* pSpecial =
                dynamic_cast<TRootTestSpecialItem*>(pDocument->mpItems->ElementAt(i)))
          {
            Edit.mIndex = i;
            // Reads the weight back in quarters and goes one up: 2.25 becomes 9, then 10, which
            // SApply sets as 2.5.
            Edit.mNumber = (int)(pSpecial->mWeight.Value() * 4.0f) + 1;
            return Edit;
          }
        }
        break;
      case kSetBytes:
        Edit.mText = Text();
        Edit.mText[0] = (char)Below(256);
        return Edit;
      default:
        break;
      }
    }
  }

  // Applies the edits without maneuver scopes, as just the end state counts here. Count must not
  // exceed the number of maneuvers; 0 gives the XML of a new document.
  std::string SReplay(const std::vector<TManeuverEdits>& Maneuvers, int Count)
  {
    const TPtr<TRootTestDocument> pFresh(new TRootTestDocument());
    for (int m = 0; m < Count; ++m)
    {
      for (const TEdit& Edit : Maneuvers[m])
      {
        SApply(pFresh, Edit);
      }
    }
    return SRootTestXml(pFresh);
  }

  class TDocumentRootPropertyTest : public ::testing::Test
  {
  protected:
    TRootTestEnvironment mEnvironment;
  };
}

TEST_F(TDocumentRootPropertyTest, RandomEditsUndosAndRedosEndLikeTheSurvivingEdits)
{
  const int kSteps = 400;
  std::mt19937 Random(20261221u);

  const TPtr<TRootTestDocument> pDocument(new TRootTestDocument());
  std::vector<TManeuverEdits> History;
  int Done = 0;

  for (int Step = 0; Step < kSteps; ++Step)
  {
    const int Choice = (int)(Random() % 10u);

    // Choices 0 to 5 start a maneuver, 6 and 7 undo, 8 and 9 redo. With nothing to undo, 6 and 7
    // start a maneuver too, and so do 8 and 9 if there is no redo either.
    if (Choice < 6 || !pDocument->CanUndo())
    {
      if (Choice >= 8 && pDocument->CanRedo())
      {
        pDocument->Redo();
        ++Done;
      }
      else
      {
        TManeuverEdits Edits;
        {
          const TDocumentRoot::TManeuverScope Scope(pDocument);
          const int NumberOfEdits = 1 + (int)(Random() % 3u);
          for (int i = 0; i < NumberOfEdits; ++i)
          {
            // Each edit is drawn after the one before it was applied, since an index drawn earlier
            // might no longer exist.
            Edits.push_back(SRandomEdit(Random, pDocument));
            SApply(pDocument, Edits.back());
          }
        }
        // A new maneuver replaces the undone ones. With 5 entries and Done at 3, the history is
        // cut to 3, grows to 4, and Done becomes 4.
        History.resize(Done);
        History.push_back(Edits);
        ++Done;
      }
    }
    else if (Choice < 8)
    {
      pDocument->Undo();
      --Done;
    }
    else if (pDocument->CanRedo())
    {
      pDocument->Redo();
      ++Done;
    }

    // The chain and the model agree on every step.
    ASSERT_EQ(pDocument->UndoChain()->CurrentIndex(), Done - 1) << "step " << Step;
    // Compared with the full history and not with Done, because undone maneuvers stay stored until
    // a new one replaces them.
    ASSERT_EQ(pDocument->UndoChain()->FileBasedChain()->NumberOfManeuvers(),
      (int)History.size()) << "step " << Step;

    if (Step % 5 == 4)
    {
      ASSERT_EQ(SRootTestXml(pDocument), SReplay(History, Done)) << "step " << Step;
    }
  }

  EXPECT_EQ(SRootTestXml(pDocument), SReplay(History, Done));
}
