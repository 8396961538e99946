/*
 * Exercises searching and replacing in a multiline text field, first through the field's own calls
 * and then through the panel along its bottom edge. The fixture builds a document with an undoable
 * list of lines, a field over that list and a root view. A test fills the list through Make, sets
 * the find text, places the selection the search starts from, and compares text, selection and
 * undo state as short strings. Clicking or editing in the panel also needs a window, a timer
 * dispatcher and a clipboard, which mAttached tells TearDown to take down. The search preferences
 * are a shared singleton, so they are reset after each test.
 */
#include "Framework/Views/Source/MultilineTextField.h"
#include "Framework/Views/Source/FindAndReplacePanel.h"
#include "Framework/Views/Test/ViewTestSupport.h"

#include "Framework/Application/Source/ApplicationEventQueue.h"
#include "Framework/Application/Source/Clipboard.h"
#include "Framework/Application/Source/TimerDispatcher.h"
#include "Framework/Document/Source/DocumentRoot.h"
#include "Framework/Document/Source/UndoChain.h"
#include "Framework/Graphics/Source/FontEngine.h"
#include "Framework/Skin/Source/BaseViewsPrefs.h"
#include "Framework/Application/Source/KeyboardEvent.h"
#include "Framework/Application/Source/MenuEntry.h"
#include "Framework/Views/Source/Button.h"
#include "Framework/Views/Source/MainFrameView.h"
#include "Framework/Views/Source/TextField.h"

#include <string>

namespace
{
  typedef TMultilineTextField::TPosition TPos;

  // A text list that records undo.
  class TFindTestDocument : public TDocumentRoot
  {
  public:
    // kUndo makes changes of the list undoable, which the CanUndo and UndoManeuverName checks rely
    // on. The member is added between PrepareMemberRegistration and UpdateXmlElementName.
    TFindTestDocument()
    {
      PrepareMemberRegistration();
      AddMember(&mText, SMemberNameToKey("mText"), kSave | kUndo);
      UpdateXmlElementName();
    }

    TObservableList<TObservableBaseType<TString> > mText;
  };

  // Copies the converted characters into a std::string at once, so a result can be compared with a
  // literal and outlives the TString it came from.
  std::string gUtf8(const TString& Text)
  {
    return std::string(Text.CString(TString::kPlatformEncoding));
  }

  // Owns the root view, the document and the field of one test. The document starts empty and
  // there is no field until Make or MakeEditable is called.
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

    // The field goes first because it was built on a pointer to the document's list. Detaching,
    // the timer dispatcher and the clipboard are handled only if a test set them up, and the event
    // queue is destroyed after the views and the document.
    void TearDown() override
    {
      mpField = TPtr<TMultilineTextField>();
      if (mAttached)
      {
        mpRoot->DetachFromWindow(nullptr);
        gDestroyTimerDispatcher();
        gClipboardExit();
      }
      mpRoot = TPtr<TMainFrameView>();
      mpDocument = TPtr<TFindTestDocument>();
      // The preferences outlive the fixture. Left set, they would change what later tests find.
      Prefs()->mFindAndReplaceCaseSensitive = false;
      Prefs()->mFindAndReplaceMatchWholeWord = false;
      gDestroyApplicationEventQueue();
      TViewTest::TearDown();
    }

    static TBaseViewsPrefs* Prefs() { return TSingleton<TBaseViewsPrefs>::SInstance(); }

    // Appends the lines and then builds a field over the document's list; mpField keeps the field,
    // and the caller gets a plain pointer. The field starts read-only, so a test that needs the
    // panel calls SetReadOnly(false). Lines already in the list stay, so a second call must empty
    // it first.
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

    // Joins the paragraphs with a bar so that their borders show: "red" and "blue" give
    // "red|blue". No paragraph and one empty paragraph both give an empty string.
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
      // Only the anchor's paragraph is printed, so this suits selections within one paragraph.
      // "0:3-0" is paragraph 0 with the anchor at column 3 and the caret at column 0.
      return std::to_string(mpField->Anchor().mParagraph) + ":" +
        std::to_string(mpField->Anchor().mColumn) + "-" + std::to_string(mpField->Caret().mColumn);
    }

    // An editable field in a window, so that its panel's text fields can
    // take the focus.
    TMultilineTextField* MakeEditable(std::initializer_list<const char*> Lines)
    {
      // The clipboard and the timer dispatcher exist before the field is attached to the window,
      // and focus is restored only after attaching.
      gClipboardInit();
      gCreateTimerDispatcher();
      TMultilineTextField* pField = Make(Lines);
      pField->SetReadOnly(false);
      mpRoot->AttachToWindow(&mWindow);
      mpRoot->RestoreFocus();
      // Without this flag TearDown would leave the root attached to mWindow and the dispatcher and
      // clipboard alive.
      mAttached = true;
      return pField;
    }

    // A press and release of the left button on the view's middle.
    void Click(TView* pView)
    {
      // The root view takes the point, so it is computed from the absolute position and not from
      // the position within the parent.
      const TPointT<int> Point(pView->AbsolutePosition().X() + pView->Width() / 2,
        pView->AbsolutePosition().Y() + pView->Height() / 2);
      // 1 is the press and 4 the release. The view under the mouse is updated before both.
      for (int Type : { 1, 4 })
      {
        mpRoot->UpdateMouseOver(Point.X(), Point.Y(), 0);
        mpRoot->HandleMouseEvent(Point.X(), Point.Y(), Type, 0);
      }
    }

    // Declared before the views, so it is destroyed after them.
    TOriginWindow mWindow;
    bool mAttached = false;
    TPtr<TMainFrameView> mpRoot;
    TPtr<TFindTestDocument> mpDocument;
    TPtr<TMultilineTextField> mpField;
  };
}

// The occurrences are at columns 0 and 8. With a single paragraph there is nothing to wrap to, so
// a search does not come back to the part before its start.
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
  // A match is selected backwards, with the anchor at its end and the caret at its start. The next
  // search begins at the caret's match but skips it, which is how the second call reaches column
  // 8.
  EXPECT_EQ(Selection(), "0:3-0");
  EXPECT_EQ(gUtf8(pField->SelectedText()), "cat");
  ASSERT_TRUE(pField->FindNext());
  EXPECT_EQ(Selection(), "0:11-8");
}

// "dog" is at column 4 of paragraph 0 and at column 0 of paragraph 2; paragraph 1 has none and is
// passed over in both directions. Starting from (1, 1), the search goes to (2, 0), then wraps to
// (0, 4).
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

// Punctuation, spaces and the ends of the paragraph count as word borders, while letters do not:
// "(cat)" matches at column 6, "concatenate" and "cats" not at all.
TEST_F(TMultilineTextFieldFindTest, WholeWordsAndCase)
{
  struct TCase
  {
    const char* mpText;
    const char* mpWord;
    bool mFound;
    // Compared only when mFound is true.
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
    // Make appends, so lines of earlier cases must go. Otherwise the search in "concatenate" would
    // wrap to an earlier "cat" and succeed.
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

  // The field still holds "cats" from the last case. With whole words off, "CAT" matches its first
  // three letters until case counts.
  Prefs()->mFindAndReplaceMatchWholeWord = false;
  mpField->FindText()->SetValue("CAT");
  mpField->SetSelection(TPos(0, 0), TPos(0, 0));
  EXPECT_TRUE(mpField->FindNext()) << "case ignored";
  Prefs()->mFindAndReplaceCaseSensitive = true;
  // The successful search moved the selection. Starting from column 0 again leaves the letter case
  // as the only reason for the failure.
  mpField->SetSelection(TPos(0, 0), TPos(0, 0));
  EXPECT_FALSE(mpField->FindNext());
}

// Replaced text is not searched again, so replacing "a" by "aa" ends: the four occurrences in "a
// banana" give "aa baanaanaa".
TEST_F(TMultilineTextFieldFindTest, ReplaceAllDoublesOnceAndAnEqualTextRecordsNothing)
{
  TMultilineTextField* pField = Make({ "a banana", "xyz", "aa" });
  pField->FindText()->SetValue("a");
  pField->ReplaceText()->SetValue("aa");
  pField->ReplaceAll();
  EXPECT_EQ(Text(), "aa baanaanaa|xyz|aaaa");
  ASSERT_TRUE(mpDocument->CanUndo());
  EXPECT_EQ(gUtf8(mpDocument->UndoChain()->UndoManeuverName()), "Replace All");
  // One undo restores paragraphs 0 and 2 together, and nothing is left to undo. The replacement is
  // thus a single maneuver, and the lines appended by Make are not part of the undo chain.
  mpDocument->Undo();
  EXPECT_EQ(Text(), "a banana|xyz|aa");
  EXPECT_FALSE(mpDocument->CanUndo());

  pField->ReplaceText()->SetValue("a");
  pField->ReplaceAll();
  EXPECT_EQ(Text(), "a banana|xyz|aa");
  EXPECT_FALSE(mpDocument->CanUndo());
}

// The selected "a" at column 4 is not "red", so the first call only moves to the match at column
// 8. The second call replaces that match and goes on to paragraph 1.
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

// With no selection, the word around column 2 becomes the find text. The search then skips the
// occurrence that holds the caret and lands on the one at column 11.
TEST_F(TMultilineTextFieldFindTest, FindSelectionTakesTheWordAtTheCaret)
{
  TMultilineTextField* pField = Make({ "alpha beta alpha" });
  pField->SetSelection(TPos(0, 2), TPos(0, 2));
  pField->FindSelectionNext();
  EXPECT_EQ(gUtf8(pField->FindText()->Value()), "alpha");
  EXPECT_EQ(pField->Caret(), TPos(0, 11));
}

// "y" is at columns 3 and 8, and the keys step through them: F3 to 3, Control+G to 8, Shift+F3
// back to 3. While find is off the key is reported as unhandled and the caret stays.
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

// The find text is never set here. The failed search still drops the selection of "a", and
// ReplaceAll leaves neither a change nor an undo record.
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

namespace
{
  // Sends only the key down, straight to the text field and without going through the focus. The
  // result tells whether the key was consumed.
  bool gPressKey(TTextField* pTextField, TKeyboardKey::TScanCode ScanCode, int Modifiers = 0)
  {
    return pTextField->OnKey(TKeyboardKey(ScanCode, Modifiers), TKeyboardEvent::kKeyDown, false);
  }
}

// The panel follows the width of the field and hides controls that no longer fit. With the find
// controls alone, 92 pixels go to everything else, so width 132 leaves 40 for the find field. With
// the replace controls, 176 are taken and the two fields share the rest: 296 gives 60 each, 400
// gives 112 each.
TEST_F(TMultilineTextFieldFindTest, PanelShowsItsControlsByWidth)
{
  TMultilineTextField* pField = Make({ "one two" });
  pField->SetReadOnly(false);
  pField->ShowFindAndReplacePanel();
  TFindAndReplacePanel* pPanel = pField->FindAndReplacePanel();
  ASSERT_NE(pPanel, nullptr);
  EXPECT_EQ(pPanel->Height(), 26) << "18 high controls inside margins of 4";
  EXPECT_EQ(pPanel->Position().Y(), 200 - 26) << "along the field's bottom edge";

  struct TCase { int mWidth; bool mFind; bool mReplace; int mFindWidth; int mReplaceWidth; };
  // Each limit is tried one pixel below and at it. A width of -1 belongs to a hidden field and is
  // not compared.
  const TCase Cases[] = {
    { 131, false, false, -1, -1 },
    { 132, true, false, 40, -1 },
    { 295, true, false, 203, -1 },
    { 296, true, true, 60, 60 },
    { 400, true, true, 112, 112 },
  };
  for (const TCase& Case : Cases)
  {
    // The panel is already shown; resizing the field must be enough to lay it out again.
    pField->SetSize(Case.mWidth, 200);
    SCOPED_TRACE(Case.mWidth);
    EXPECT_EQ(pPanel->Width(), Case.mWidth);
    EXPECT_TRUE(pPanel->CloseButton()->IsVisible());
    EXPECT_TRUE(pPanel->OptionsButton()->IsVisible());
    EXPECT_EQ(pPanel->FindField()->IsVisible(), Case.mFind);
    EXPECT_EQ(pPanel->FindNextButton()->IsVisible(), Case.mFind);
    EXPECT_EQ(pPanel->ReplaceField()->IsVisible(), Case.mReplace);
    EXPECT_EQ(pPanel->ReplaceNextButton()->IsVisible(), Case.mReplace);
    EXPECT_EQ(pPanel->ReplaceAllButton()->IsVisible(), Case.mReplace);
    if (Case.mFind)
    {
      EXPECT_EQ(pPanel->FindField()->Width(), Case.mFindWidth);
    }
    if (Case.mReplace)
    {
      EXPECT_EQ(pPanel->ReplaceField()->Width(), Case.mReplaceWidth);
      // Close, options, find, Next, replace, Next, All in one row.
      EXPECT_LT(pPanel->FindNextButton()->Position().X(),
        pPanel->ReplaceField()->Position().X());
      EXPECT_LE(pPanel->ReplaceAllButton()->Position().X() + 40, Case.mWidth - 4);
    }
  }
}

TEST_F(TMultilineTextFieldFindTest, PanelShowsOnceAndHidesWithReadOnlyAndItsCloseButton)
{
  TMultilineTextField* pField = Make({ "one two" });
  pField->ShowFindAndReplacePanel();
  EXPECT_EQ(pField->FindAndReplacePanel(), nullptr) << "not offered while read-only";

  pField->SetReadOnly(false);
  pField->ShowFindAndReplacePanel();
  // This reference keeps the panel alive after the field lets go of it, so that its parent can
  // still be checked.
  TPtr<TFindAndReplacePanel> pPanel(pField->FindAndReplacePanel());
  ASSERT_TRUE(pPanel);
  EXPECT_EQ(pPanel->Parent(), pField);
  pField->ShowFindAndReplacePanel();
  EXPECT_EQ(pField->FindAndReplacePanel(), pPanel.Object());

  pField->SetReadOnly(true);
  EXPECT_EQ(pField->FindAndReplacePanel(), nullptr);
  EXPECT_EQ(pPanel->Parent(), nullptr);

  pField->SetReadOnly(false);
  // Only the click needs a window, so the set-up that MakeEditable does is made here, with
  // mAttached set for TearDown.
  mpRoot->AttachToWindow(&mWindow);
  gClipboardInit();
  gCreateTimerDispatcher();
  mAttached = true;
  pField->ShowFindAndReplacePanel();
  pPanel = pField->FindAndReplacePanel();
  Click(pPanel->CloseButton());
  EXPECT_EQ(pField->FindAndReplacePanel(), nullptr);
  EXPECT_EQ(pPanel->Parent(), nullptr);
}

// "cd" is at columns 3 and 9. One panel is driven through typing, searching, switching fields,
// replacing and hiding, so each step starts from the selection and text the previous one left.
TEST_F(TMultilineTextFieldFindTest, ControlFAndHEditThePanelFieldsWhoseKeysSearch)
{
  TMultilineTextField* pField = MakeEditable({ "ab cd ab cd" });
  const TKeyboardKey ControlF(TKeyboardKey::kKeyF, TKeyboardKey::kControl, u'f');
  const TKeyboardKey ControlH(TKeyboardKey::kKeyH, TKeyboardKey::kControl, u'h');
  EXPECT_FALSE(pField->HandleCommandKey(ControlF, false)) << "find is off by default";
  EXPECT_EQ(pField->FindAndReplacePanel(), nullptr);

  pField->SetFindAndReplaceEnabled(true);
  EXPECT_TRUE(pField->HandleCommandKey(ControlF, false));
  TFindAndReplacePanel* pPanel = pField->FindAndReplacePanel();
  ASSERT_NE(pPanel, nullptr);
  EXPECT_TRUE(pPanel->FindField()->IsEditing());
  EXPECT_TRUE(pField->IsFindAndReplacePanelEditing());

  // Typing writes the find text on every edit.
  for (char16_t Char : { u'c', u'd' })
  {
    pPanel->FindField()->OnKey(TKeyboardKey(TKeyboardKey::kCharacterOnly, 0, Char),
      TKeyboardEvent::kKeyDown, false);
  }
  EXPECT_EQ(gUtf8(pField->FindText()->Value()), "cd");

  pField->SetSelection(TPos(0, 0), TPos(0, 0));
  EXPECT_TRUE(gPressKey(pPanel->FindField(), TKeyboardKey::kKeyReturn));
  EXPECT_EQ(Selection(), "0:5-3");
  // If the key up searched as well, the selection would already be at 0:11-9.
  EXPECT_TRUE(pPanel->FindField()->OnKey(TKeyboardKey(TKeyboardKey::kKeyReturn),
    TKeyboardEvent::kKeyUp, false));
  EXPECT_EQ(Selection(), "0:5-3") << "the key up only is consumed";
  Click(pPanel->FindNextButton());
  EXPECT_EQ(Selection(), "0:11-9");

  // The click ended the editing.
  pPanel->BeginEditingFindField();
  EXPECT_TRUE(gPressKey(pPanel->FindField(), TKeyboardKey::kKeyTab));
  EXPECT_TRUE(pPanel->ReplaceField()->IsEditing());
  EXPECT_TRUE(gPressKey(pPanel->ReplaceField(), TKeyboardKey::kKeyTab, TKeyboardKey::kShift));
  EXPECT_TRUE(pPanel->FindField()->IsEditing());

  // Control+H starts the replace field; Return there replaces and moves on.
  pPanel->FindField()->EndEditing();
  // Editing was ended just before, so it is Control+H itself that puts the replace field into
  // editing, in the panel already shown.
  EXPECT_TRUE(pField->HandleCommandKey(ControlH, false));
  EXPECT_EQ(pField->FindAndReplacePanel(), pPanel);
  EXPECT_TRUE(pPanel->ReplaceField()->IsEditing());
  pField->ReplaceText()->SetValue("X");
  // Return replaces the selected "cd" at column 9 and leaves the caret at 10, behind the "X". The
  // "cd" at column 3 remains until ReplaceAll, which does not depend on the selection.
  EXPECT_TRUE(gPressKey(pPanel->ReplaceField(), TKeyboardKey::kKeyReturn));
  EXPECT_EQ(Text(), "ab cd ab X");
  EXPECT_EQ(Selection(), "0:10-10") << "the earlier occurrence lies before the start column";
  Click(pPanel->ReplaceAllButton());
  EXPECT_EQ(Text(), "ab X ab X");

  // Other keys edit as usual; Escape hides the panel.
  pPanel->BeginEditingReplaceField();
  gPressKey(pPanel->ReplaceField(), TKeyboardKey::kKeyEscape, TKeyboardKey::kShift);
  EXPECT_EQ(pField->FindAndReplacePanel(), pPanel) << "Shift+Escape is the text field's own";
  // Escape makes the field drop its panel while the panel's own text field is still handling the
  // key. This reference keeps both alive until the call returns.
  const TPtr<TFindAndReplacePanel> pKeep(pPanel);
  // Shift+Escape may have ended the editing, and the plain Escape has to arrive in a field that is
  // being edited.
  if (!pPanel->ReplaceField()->IsEditing())
  {
    pPanel->BeginEditingReplaceField();
  }
  EXPECT_TRUE(gPressKey(pPanel->ReplaceField(), TKeyboardKey::kKeyEscape));
  EXPECT_EQ(pField->FindAndReplacePanel(), nullptr);
}

// The two preferences start with different values, so a check mark read from the wrong one would
// show, and executing the entries covers switching on as well as off.
TEST_F(TMultilineTextFieldFindTest, OptionsMenuChecksAndTogglesThePreferences)
{
  Prefs()->mFindAndReplaceMatchWholeWord = true;
  TList<TPtr<TMenuEntry> > Entries = TFindAndReplacePanel::SNewOptionsMenuEntries();
  ASSERT_EQ(Entries.Size(), 2);
  EXPECT_EQ(gUtf8(Entries[0]->Name()), "Case Sensitive");
  EXPECT_EQ(gUtf8(Entries[1]->Name()), "Match Whole Word");
  EXPECT_FALSE(Entries[0]->IsChecked());
  EXPECT_TRUE(Entries[1]->IsChecked());
  Entries[0]->Execute();
  Entries[1]->Execute();
  EXPECT_TRUE(Prefs()->mFindAndReplaceCaseSensitive.Value());
  EXPECT_FALSE(Prefs()->mFindAndReplaceMatchWholeWord.Value());
}
