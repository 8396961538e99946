#include "Framework/Views/Source/MultilineTextField.h"
#include "Framework/Views/Test/ViewTestSupport.h"

#include "Framework/Application/Source/ApplicationEventQueue.h"
#include "Framework/Document/Source/DocumentRoot.h"
#include "Framework/Document/Source/UndoChain.h"
#include "Framework/Graphics/Source/FontEngine.h"
#include "Framework/Skin/Source/BaseViewsPrefs.h"
#include "Framework/Views/Source/MainFrameView.h"

#include <string>

namespace
{
  typedef TMultilineTextField::TPosition TPos;

  // A text list that records undo.
  class TFindTestDocument : public TDocumentRoot
  {
  public:
    TFindTestDocument()
    {
      PrepareMemberRegistration();
      AddMember(&mText, SMemberNameToKey("mText"), kSave | kUndo);
      UpdateXmlElementName();
    }

    TObservableList<TObservableBaseType<TString> > mText;
  };

  std::string gUtf8(const TString& Text)
  {
    return std::string(Text.CString(TString::kPlatformEncoding));
  }

  class TMultilineTextFieldFindTest : public TViewTest
  {
  protected:
    static void SetUpTestSuite() { TFontEngine::SInit(); }
    static void TearDownTestSuite() { TFontEngine::SExit(); }

    void SetUp() override
    {
      TViewTest::SetUp();
      gCreateApplicationEventQueue();
      mpRoot = new TMainFrameView();
      mpRoot->SetSize(400, 400);
      mpDocument = new TFindTestDocument();
    }

    void TearDown() override
    {
      mpField = TPtr<TMultilineTextField>();
      mpRoot = TPtr<TMainFrameView>();
      mpDocument = TPtr<TFindTestDocument>();
      Prefs()->mFindAndReplaceCaseSensitive = false;
      Prefs()->mFindAndReplaceMatchWholeWord = false;
      gDestroyApplicationEventQueue();
      TViewTest::TearDown();
    }

    static TBaseViewsPrefs* Prefs() { return TSingleton<TBaseViewsPrefs>::SInstance(); }

    TMultilineTextField* Make(std::initializer_list<const char*> Lines)
    {
      for (const char* pLine : Lines)
      {
        mpDocument->mText.Append(TObservableBaseType<TString>(TString(pLine)));
      }
      mpField = new TMultilineTextField(&mpDocument->mText);
      mpField->SetPosition(0, 0);
      mpField->SetSize(300, 200);
      mpRoot->AddSubview(mpField);
      return mpField.Object();
    }

    std::string Text() const
    {
      std::string Result;
      for (int i = 0; i < mpDocument->mText.Count(); ++i)
      {
        Result += (i ? "|" : "") + gUtf8(mpDocument->mText.ElementAt(i)->Value());
      }
      return Result;
    }

    // "paragraph:anchor-caret" of the selection.
    std::string Selection() const
    {
      return std::to_string(mpField->Anchor().mParagraph) + ":" +
        std::to_string(mpField->Anchor().mColumn) + "-" + std::to_string(mpField->Caret().mColumn);
    }

    TPtr<TMainFrameView> mpRoot;
    TPtr<TFindTestDocument> mpDocument;
    TPtr<TMultilineTextField> mpField;
  };
}

TEST_F(TMultilineTextFieldFindTest, FindNextStartsAfterTheSelectionStart)
{
  TMultilineTextField* pField = Make({ "cat and cat" });
  pField->FindText()->SetValue("cat");

  // The caret after the second: the earlier one lies before the start.
  pField->SetSelection(TPos(0, 11), TPos(0, 11));
  EXPECT_FALSE(pField->FindNext());

  // From the caret at the start the first, then the second.
  pField->SetSelection(TPos(0, 0), TPos(0, 0));
  ASSERT_TRUE(pField->FindNext());
  EXPECT_EQ(Selection(), "0:3-0");
  EXPECT_EQ(gUtf8(pField->SelectedText()), "cat");
  ASSERT_TRUE(pField->FindNext());
  EXPECT_EQ(Selection(), "0:11-8");
}

TEST_F(TMultilineTextFieldFindTest, FindWrapsToLaterAndEarlierParagraphs)
{
  TMultilineTextField* pField = Make({ "one dog", "no", "dog two" });
  pField->FindText()->SetValue("dog");
  pField->SetSelection(TPos(1, 1), TPos(1, 1));
  ASSERT_TRUE(pField->FindNext());
  EXPECT_EQ(pField->Caret(), TPos(2, 0));
  ASSERT_TRUE(pField->FindNext());
  EXPECT_EQ(pField->Caret(), TPos(0, 4)) << "wrapped from the last paragraph";

  ASSERT_TRUE(pField->FindPrevious());
  EXPECT_EQ(pField->Caret(), TPos(2, 0)) << "wrapped from the first paragraph";
  ASSERT_TRUE(pField->FindPrevious());
  EXPECT_EQ(pField->Caret(), TPos(0, 4));
}

TEST_F(TMultilineTextFieldFindTest, WholeWordsAndCase)
{
  struct TCase
  {
    const char* mpText;
    const char* mpWord;
    bool mFound;
    int mColumn;
  };
  const TCase Cases[] = {
    { "call (cat) now", "cat", true, 6 },
    { "dogs,cat", "cat", true, 5 },
    { "cat", "cat", true, 0 },
    { "the cat", "cat", true, 4 },
    { "concatenate", "cat", false, 0 },
    { "cats", "cat", false, 0 },
  };
  Prefs()->mFindAndReplaceMatchWholeWord = true;
  for (const TCase& Case : Cases)
  {
    mpField = TPtr<TMultilineTextField>();
    while (mpDocument->mText.Count() > 0)
    {
      mpDocument->mText.Delete(0);
    }
    TMultilineTextField* pField = Make({ Case.mpText });
    pField->FindText()->SetValue(Case.mpWord);
    pField->SetSelection(TPos(0, 0), TPos(0, 0));
    EXPECT_EQ(pField->FindNext(), Case.mFound) << Case.mpText;
    if (Case.mFound)
    {
      EXPECT_EQ(pField->Caret(), TPos(0, Case.mColumn)) << Case.mpText;
    }
  }

  Prefs()->mFindAndReplaceMatchWholeWord = false;
  mpField->FindText()->SetValue("CAT");
  mpField->SetSelection(TPos(0, 0), TPos(0, 0));
  EXPECT_TRUE(mpField->FindNext()) << "case ignored";
  Prefs()->mFindAndReplaceCaseSensitive = true;
  mpField->SetSelection(TPos(0, 0), TPos(0, 0));
  EXPECT_FALSE(mpField->FindNext());
}

TEST_F(TMultilineTextFieldFindTest, ReplaceAllDoublesOnceAndAnEqualTextRecordsNothing)
{
  TMultilineTextField* pField = Make({ "a banana", "xyz", "aa" });
  pField->FindText()->SetValue("a");
  pField->ReplaceText()->SetValue("aa");
  pField->ReplaceAll();
  EXPECT_EQ(Text(), "aa baanaanaa|xyz|aaaa");
  ASSERT_TRUE(mpDocument->CanUndo());
  EXPECT_EQ(gUtf8(mpDocument->UndoChain()->UndoManeuverName()), "Replace All");
  mpDocument->Undo();
  EXPECT_EQ(Text(), "a banana|xyz|aa");
  EXPECT_FALSE(mpDocument->CanUndo());

  pField->ReplaceText()->SetValue("a");
  pField->ReplaceAll();
  EXPECT_EQ(Text(), "a banana|xyz|aa");
  EXPECT_FALSE(mpDocument->CanUndo());
}

TEST_F(TMultilineTextFieldFindTest, ReplaceAndFindNextReplacesOnlyASelectedOccurrence)
{
  TMultilineTextField* pField = Make({ "red and red", "red" });
  pField->FindText()->SetValue("red");
  pField->ReplaceText()->SetValue("blue");
  pField->SetSelection(TPos(0, 4), TPos(0, 5));
  ASSERT_TRUE(pField->ReplaceAndFindNext());
  EXPECT_EQ(Text(), "red and red|red") << "the selection is no occurrence";
  EXPECT_EQ(pField->Caret(), TPos(0, 8));

  ASSERT_TRUE(pField->ReplaceAndFindNext());
  EXPECT_EQ(Text(), "red and blue|red");
  EXPECT_EQ(pField->Caret(), TPos(1, 0));
  EXPECT_EQ(gUtf8(mpDocument->UndoChain()->UndoManeuverName()), "Replace Text");
}

TEST_F(TMultilineTextFieldFindTest, FindSelectionTakesTheWordAtTheCaret)
{
  TMultilineTextField* pField = Make({ "alpha beta alpha" });
  pField->SetSelection(TPos(0, 2), TPos(0, 2));
  pField->FindSelectionNext();
  EXPECT_EQ(gUtf8(pField->FindText()->Value()), "alpha");
  EXPECT_EQ(pField->Caret(), TPos(0, 11));
}

TEST_F(TMultilineTextFieldFindTest, SearchKeysWhileFindIsEnabled)
{
  TMultilineTextField* pField = Make({ "xx y xx y" });
  pField->FindText()->SetValue("y");
  pField->SetSelection(TPos(0, 0), TPos(0, 0));
  const TKeyboardKey F3(TKeyboardKey::kKeyF3);
  EXPECT_FALSE(pField->HandleCommandKey(F3, false)) << "find is off by default";
  EXPECT_EQ(pField->Caret(), TPos(0, 0));

  pField->SetFindAndReplaceEnabled(true);
  EXPECT_TRUE(pField->HandleCommandKey(F3, false));
  EXPECT_EQ(pField->Caret(), TPos(0, 3));
  EXPECT_TRUE(pField->HandleCommandKey(TKeyboardKey(TKeyboardKey::kKeyG,
    TKeyboardKey::kControl, u'g'), false));
  EXPECT_EQ(pField->Caret(), TPos(0, 8));
  EXPECT_TRUE(pField->HandleCommandKey(TKeyboardKey(TKeyboardKey::kKeyF3,
    TKeyboardKey::kShift), false));
  EXPECT_EQ(pField->Caret(), TPos(0, 3));

  // Control+F3 searches the word at the caret.
  pField->SetSelection(TPos(0, 1), TPos(0, 1));
  EXPECT_TRUE(pField->HandleCommandKey(TKeyboardKey(TKeyboardKey::kKeyF3,
    TKeyboardKey::kControl), false));
  EXPECT_EQ(gUtf8(pField->FindText()->Value()), "xx");
  EXPECT_EQ(pField->Caret(), TPos(0, 5));
}

TEST_F(TMultilineTextFieldFindTest, AnEmptyFindTextFindsAndReplacesNothing)
{
  TMultilineTextField* pField = Make({ "abc" });
  pField->ReplaceText()->SetValue("x");
  pField->SetSelection(TPos(0, 0), TPos(0, 1));
  EXPECT_FALSE(pField->FindNext());
  EXPECT_FALSE(pField->HasSelection());
  pField->ReplaceAll();
  EXPECT_EQ(Text(), "abc");
  EXPECT_FALSE(mpDocument->CanUndo());
}
