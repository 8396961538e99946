#include "Framework/Views/Test/ViewTestSupport.h"

#include "Framework/Application/Source/ApplicationEventQueue.h"
#include "Framework/Application/Source/Clipboard.h"
#include "Framework/Application/Source/KeyboardEvent.h"
#include "Framework/Application/Source/TimerDispatcher.h"
#include "Framework/Graphics/Source/FontEngine.h"
#include "Framework/Views/Source/TextField.h"

namespace
{
  typedef TKeyboardKey K;

  // A cursor whose left button can be held.
  class TButtonCursor : public TTestCursor
  {
  public:
    bool IsLeftButtonDown() const override { return mLeftDown; }
    static TCursor* SCreate() { return new TButtonCursor; }

    bool mLeftDown = false;
  };

  class TButtonCursorScope
  {
  public:
    TButtonCursorScope()
    {
      gSetCursorFactory(&TButtonCursor::SCreate);
      mpCursor = static_cast<TButtonCursor*>(gCreateCursor());
    }
    ~TButtonCursorScope()
    {
      gDestroyCursor();
      gSetCursorFactory(nullptr);
    }

    // A press or release of the left button at the point, as the window
    // delivers it.
    void Click(TView* pRoot, int X, int Y, int Type, int Flags)
    {
      mpCursor->mPosition = TPointT<int>(X, Y);
      mpCursor->mLeftDown = Type == 1;
      pRoot->HandleMouseEvent(X, Y, Type, Flags | kMouseFlagLeftButton);
    }

    TButtonCursor* mpCursor;
  };

  class TTextFieldTest : public TViewTest
  {
  protected:
    void SetUp() override
    {
      TViewTest::SetUp();
      gCreateApplicationEventQueue();
      gClipboardInit();
      gCreateTimerDispatcher();
      // Measured text: caret placement and scrolling need real widths.
      TFontEngine::SInit();
      mValue = TString("hello");
      mpRoot = new TMainFrameView();
      mpRoot->SetSize(200, 100);
      mpField = SAdd(mpRoot.Object(), new TTextField(&mValue, 1), 10, 10, 80, 18);
      mpRoot->AttachToWindow(&mWindow);
      mpRoot->RestoreFocus();
    }

    void TearDown() override
    {
      mpField = nullptr;
      mpRoot->DetachFromWindow(nullptr);
      mpRoot = nullptr;
      TFontEngine::SExit();
      gDestroyTimerDispatcher();
      gClipboardExit();
      gDestroyApplicationEventQueue();
      TViewTest::TearDown();
    }

    bool Press(int ScanCode, int Modifiers = 0, bool AutoRepeat = false)
    {
      return mpField->OnKey(K(ScanCode, Modifiers), TKeyboardEvent::kKeyDown, AutoRepeat);
    }
    void Type(const char* pText)
    {
      for (const char* p = pText; *p; ++p)
      {
        mpField->OnKey(K(K::kCharacterOnly, 0, (TUnicodeChar)*p), TKeyboardEvent::kKeyDown, false);
      }
    }
    static void SetClipboard(const TString& Text)
    {
      TClipboard::SSystemClipboard()->SetText(Text);
    }
    static TString Clipboard()
    {
      TString Text;
      TClipboard::SSystemClipboard()->GetText(Text);
      return Text;
    }
    std::string Text() const { return mpField->Text().StdCString(TString::kUtf8); }

    TObservableBaseType<TString> mValue;
    TOriginWindow mWindow;
    TPtr<TMainFrameView> mpRoot;
    TPtr<TTextField> mpField;
  };
}

TEST_F(TTextFieldTest, BeginSelectsAllAndEndWritesTheValue)
{
  EXPECT_EQ(mpField->DisplayText(), TString("hello"));
  mpField->BeginEditing();
  ASSERT_TRUE(mpField->IsEditing());
  EXPECT_TRUE(mpField->DisplayText().IsEmpty());
  EXPECT_EQ(mpField->AnchorIndex(), 0);
  EXPECT_EQ(mpField->CaretIndex(), 5);
  // Typing over the full selection leaves the caret after the character.
  Type("x");
  EXPECT_EQ(Text(), "x");
  EXPECT_EQ(mpField->CaretIndex(), 1);
  EXPECT_FALSE(mpField->HasSelection());
  EXPECT_EQ(mValue.Value(), TString("hello"));
  Press(K::kKeyReturn);
  EXPECT_FALSE(mpField->IsEditing());
  EXPECT_EQ(mValue.Value(), TString("x"));
  EXPECT_EQ(mpField->DisplayText(), TString("x"));
}

TEST_F(TTextFieldTest, EscapeRestoresTheValueText)
{
  mpField->BeginEditing();
  Type("abc");
  Press(K::kKeyEscape);
  EXPECT_FALSE(mpField->IsEditing());
  EXPECT_EQ(mValue.Value(), TString("hello"));
  EXPECT_EQ(mpField->DisplayText(), TString("hello"));
}

TEST_F(TTextFieldTest, WritingWhileEditingKeepsTheValueCurrent)
{
  mpField->SetUpdatesValueWhileEditing(true);
  mpField->BeginEditing();
  Press(K::kKeyEnd);
  Type("!");
  EXPECT_EQ(mValue.Value(), TString("hello!"));
  Press(K::kKeyZ, K::kControl);
  EXPECT_EQ(mValue.Value(), TString("hello"));
}

TEST_F(TTextFieldTest, UndoAndRedo)
{
  mpField->BeginEditing();
  // Undo before any edit does nothing.
  Press(K::kKeyZ, K::kControl);
  EXPECT_EQ(Text(), "hello");
  EXPECT_EQ(mpField->CaretIndex(), 5);
  EXPECT_EQ(mpField->AnchorIndex(), 0);

  Press(K::kKeyEnd);
  Type("1");
  EXPECT_EQ(Text(), "hello1");
  // The first Undo restores the state before the first edit (End, with
  // everything still selected).
  Press(K::kKeyZ, K::kControl);
  EXPECT_EQ(Text(), "hello");
  EXPECT_EQ(mpField->CaretIndex(), 5);
  // The second Undo puts the value back, all selected.
  Press(K::kKeyZ, K::kControl);
  EXPECT_EQ(Text(), "hello");
  EXPECT_EQ(mpField->AnchorIndex(), 0);
  EXPECT_EQ(mpField->CaretIndex(), 5);

  mpField->CancelEditing();
  mpField->BeginEditing();
  Press(K::kKeyEnd);
  Type("2");
  Type("3");
  EXPECT_EQ(Text(), "hello23");
  Press(K::kKeyZ, K::kControl);
  EXPECT_EQ(Text(), "hello2");
  Press(K::kKeyZ, K::kControl);
  EXPECT_EQ(Text(), "hello");
  Press(K::kKeyY, K::kControl);
  EXPECT_EQ(Text(), "hello2");
  Press(K::kKeyZ, K::kControl | K::kShift);
  EXPECT_EQ(Text(), "hello23");
  EXPECT_EQ(mpField->CaretIndex(), 7);
}

TEST_F(TTextFieldTest, NavigationAndDeletion)
{
  struct TCase
  {
    const char* mpName;
    std::vector<std::pair<int, int> > mKeys;
    const char* mpText;
    int mAnchor;
    int mCaret;
  };
  const TCase Cases[] = {
    { "shift left thrice", { { K::kKeyEnd, 0 }, { K::kKeyLeft, K::kShift },
      { K::kKeyLeft, K::kShift }, { K::kKeyLeft, K::kShift } }, "hello", 5, 2 },
    { "then left collapses at the start", { { K::kKeyEnd, 0 }, { K::kKeyLeft, K::kShift },
      { K::kKeyLeft, K::kShift }, { K::kKeyLeft, K::kShift }, { K::kKeyLeft, 0 } },
      "hello", 2, 2 },
    { "right collapses at the end", { { K::kKeyHome, 0 }, { K::kKeyRight, K::kShift },
      { K::kKeyRight, 0 } }, "hello", 1, 1 },
    { "left at 0 stays", { { K::kKeyHome, 0 }, { K::kKeyLeft, 0 } }, "hello", 0, 0 },
    { "back deletes before the caret", { { K::kKeyEnd, 0 }, { K::kKeyBack, 0 } },
      "hell", 4, 4 },
    { "delete at the caret", { { K::kKeyHome, 0 }, { K::kKeyDelete, 0 } }, "ello", 0, 0 },
    { "back deletes the selection", { { K::kKeyBack, 0 } }, "", 0, 0 },
    { "tab types two spaces", { { K::kKeyHome, 0 }, { K::kKeyTab, 0 } }, "  hello", 2, 2 },
    { "control A selects all", { { K::kKeyHome, 0 }, { K::kKeyA, K::kControl } },
      "hello", 0, 5 },
  };
  for (const TCase& Case : Cases)
  {
    SCOPED_TRACE(Case.mpName);
    mValue = TString("hello");
    mpField->BeginEditing();
    for (const auto& Key : Case.mKeys)
    {
      Press(Key.first, Key.second);
    }
    EXPECT_EQ(Text(), Case.mpText);
    EXPECT_EQ(mpField->AnchorIndex(), Case.mAnchor);
    EXPECT_EQ(mpField->CaretIndex(), Case.mCaret);
    mpField->CancelEditing();
  }
}

TEST_F(TTextFieldTest, RepeatedEditsCanBeIgnored)
{
  mpField->SetIgnoresRepeatedEdits(true);
  mpField->BeginEditing();
  Press(K::kKeyEnd);
  Press(K::kKeyBack, 0, true);
  EXPECT_EQ(Text(), "hello");
  Press(K::kKeyBack, 0, false);
  EXPECT_EQ(Text(), "hell");
}

TEST_F(TTextFieldTest, ClipboardKeys)
{
  mpField->BeginEditing();
  Press(K::kKeyC, K::kControl);
  EXPECT_EQ(Clipboard(), TString("hello"));
  Press(K::kKeyEnd);
  Press(K::kKeyLeft, K::kShift);
  Press(K::kKeyLeft, K::kShift);
  Press(K::kKeyX, K::kControl);
  EXPECT_EQ(Text(), "hel");
  EXPECT_EQ(Clipboard(), TString("lo"));
  EXPECT_EQ(mpField->CaretIndex(), 3);
  Press(K::kKeyHome);
  Press(K::kKeyV, K::kControl);
  EXPECT_EQ(Text(), "lohel");
  EXPECT_EQ(mpField->CaretIndex(), 2);
  Press(K::kKeyK, K::kControl);
  EXPECT_EQ(Text(), "");
  EXPECT_EQ(Clipboard(), TString("lohel"));
}

TEST_F(TTextFieldTest, AMultiLinePasteBecomesOneLine)
{
  SetClipboard(TString("  one\n\ttwo \n\nthree"));
  EXPECT_EQ(TTextField::SClipboardTextAsLine(), TString("one two three"));
  mpField->BeginEditing();
  Press(K::kKeyV, K::kControl);
  EXPECT_EQ(Text(), "one two three");
  EXPECT_EQ(mpField->CaretIndex(), 13);
}

TEST_F(TTextFieldTest, NumericFields)
{
  const std::pair<const char*, const char*> Cases[] = {
    { "3.50", "3.5" }, { "12", "12" }, { " 7 ", "7" }, { "-0.25", "-0.25" }
  };
  mpField->SetNumeric(true);
  for (const auto& Case : Cases)
  {
    SCOPED_TRACE(Case.first);
    mpField->BeginEditing();
    SetClipboard(TString(Case.first));
    Press(K::kKeyV, K::kControl);
    EXPECT_EQ(Text(), Case.second);
    EXPECT_EQ(mpField->CaretIndex(), (int)std::string(Case.second).size());
    mpField->CancelEditing();
  }
  // Only numeric keys type.
  mpField->BeginEditing();
  Type("a1");
  EXPECT_EQ(Text(), "1");
}

TEST_F(TTextFieldTest, PasswordFieldsKeepTheSecret)
{
  mValue = TString("abc");
  mpField->SetPassword(true);
  const TString Dots = TString(u"\u26AB\u26AB\u26AB");
  EXPECT_EQ(mpField->DisplayText(), Dots);
  EXPECT_TRUE(mpField->ToolTipText().IsEmpty());
  SetClipboard(TString("old"));
  mpField->BeginEditing();
  EXPECT_EQ(mpField->VisibleText(), Dots);
  Press(K::kKeyC, K::kControl);
  EXPECT_EQ(Clipboard(), TString("old"));
  Press(K::kKeyK, K::kControl);
  EXPECT_EQ(Clipboard(), TString("old"));
  EXPECT_EQ(Text(), "");
  Type("xyz");
  Press(K::kKeyA, K::kControl);
  // Cutting removes the selection without copying it.
  Press(K::kKeyX, K::kControl);
  EXPECT_EQ(Text(), "");
  EXPECT_EQ(Clipboard(), TString("old"));
}

TEST_F(TTextFieldTest, ALongValueShowsShortenedWithItsToolTip)
{
  mValue = TString("a rather long text that cannot fit into eighty pixels");
  EXPECT_NE(mpField->DisplayText(), mValue.Value());
  EXPECT_EQ(mpField->ToolTipText(), mValue.Value());
  mpField->BeginEditing();
  EXPECT_TRUE(mpField->ToolTipText().IsEmpty());
  EXPECT_EQ(mpField->FirstVisibleIndex(), 0);
  // The caret at the end is scrolled into view.
  Press(K::kKeyEnd);
  EXPECT_GT(mpField->FirstVisibleIndex(), 0);
  Press(K::kKeyHome);
  EXPECT_EQ(mpField->FirstVisibleIndex(), 0);
}

TEST_F(TTextFieldTest, TheFocusingClickSelectsAllTheNextPlacesTheCaret)
{
  TButtonCursorScope Cursor;
  Cursor.Click(mpRoot.Object(), 50, 18, 1, 0);
  Cursor.Click(mpRoot.Object(), 50, 18, 4, 0);
  ASSERT_TRUE(mpField->IsEditing());
  EXPECT_EQ(mpField->AnchorIndex(), 0);
  EXPECT_EQ(mpField->CaretIndex(), 5);
  // Left of the text's first half character: index 0.
  Cursor.Click(mpRoot.Object(), 14, 18, 1, 0);
  Cursor.Click(mpRoot.Object(), 14, 18, 4, 0);
  EXPECT_EQ(mpField->CaretIndex(), 0);
  EXPECT_FALSE(mpField->HasSelection());
  // Shift+click far right extends to the end.
  Cursor.Click(mpRoot.Object(), 85, 18, 1, kMouseFlagShift);
  Cursor.Click(mpRoot.Object(), 85, 18, 4, kMouseFlagShift);
  EXPECT_EQ(mpField->AnchorIndex(), 0);
  EXPECT_EQ(mpField->CaretIndex(), 5);
  // An outside click ends the edit.
  Cursor.Click(mpRoot.Object(), 150, 80, 1, 0);
  Cursor.Click(mpRoot.Object(), 150, 80, 4, 0);
  EXPECT_FALSE(mpField->IsEditing());
  // After Escape a click edits again.
  Cursor.Click(mpRoot.Object(), 50, 18, 1, 0);
  Cursor.Click(mpRoot.Object(), 50, 18, 4, 0);
  ASSERT_TRUE(mpField->IsEditing());
  Press(K::kKeyEscape);
  EXPECT_FALSE(mpField->IsEditing());
  Cursor.Click(mpRoot.Object(), 50, 18, 1, 0);
  Cursor.Click(mpRoot.Object(), 50, 18, 4, 0);
  EXPECT_TRUE(mpField->IsEditing());
}

TEST_F(TTextFieldTest, ADoubleClickSelectsAWord)
{
  mValue = TString("ab cd");
  mpField->BeginEditing();
  mpField->OnLeftMouseDoubleClick(mpField->AbsolutePosition().X() + 5, 18, 0);
  EXPECT_EQ(mpField->AnchorIndex(), 0);
  EXPECT_EQ(mpField->CaretIndex(), 2);
}

TEST_F(TTextFieldTest, CaretBlinkAndDragScrollRunOnTheClock)
{
  TTestClockScope Clock;
  TTestCursorScope Cursor;
  mValue = TString("a rather long text that cannot fit into eighty pixels");
  mpField->BeginEditing();
  ASSERT_TRUE(mpField->IsTimerRunning());
  EXPECT_TRUE(mpField->IsCaretVisible());
  TTestClockScope::Advance(399);
  mpField->OnTimer();
  EXPECT_TRUE(mpField->IsCaretVisible());
  TTestClockScope::Advance(2);
  mpField->OnTimer();
  EXPECT_FALSE(mpField->IsCaretVisible());
  TTestClockScope::Advance(401);
  mpField->OnTimer();
  EXPECT_TRUE(mpField->IsCaretVisible());

  // A drag selection held left of the field scrolls one character per
  // 25 ms.
  Press(K::kKeyEnd);
  const int First = mpField->FirstVisibleIndex();
  ASSERT_GT(First, 2);
  mpField->OnLeftMouseDown(60, 18, kMouseFlagLeftButton);
  mpRoot->SetMousePosition(TPointT<int>(0, 18));
  TTestClockScope::Advance(20);
  mpField->OnTimer();
  EXPECT_EQ(mpField->FirstVisibleIndex(), First);
  TTestClockScope::Advance(6);
  mpField->OnTimer();
  EXPECT_EQ(mpField->FirstVisibleIndex(), First - 1);
  EXPECT_EQ(mpField->CaretIndex(), First - 1);
  TTestClockScope::Advance(26);
  mpField->OnTimer();
  EXPECT_EQ(mpField->FirstVisibleIndex(), First - 2);
  mpField->OnLeftMouseUp(0, 18, kMouseFlagLeftButton);
  TTestClockScope::Advance(26);
  mpField->OnTimer();
  EXPECT_EQ(mpField->FirstVisibleIndex(), First - 2);

  Press(K::kKeyReturn);
  EXPECT_FALSE(mpField->IsTimerRunning());
}

TEST_F(TTextFieldTest, InsertTextReplacesTheSelectionAndCanKeepItSelected)
{
  mpField->BeginEditing();
  mpField->SetSelection(1, 3);
  mpField->InsertText(TString("XY"), true);
  EXPECT_EQ(Text(), "hXYlo");
  EXPECT_EQ(mpField->AnchorIndex(), 1);
  EXPECT_EQ(mpField->CaretIndex(), 3);
  mpField->InsertText(TString("Z"), false);
  EXPECT_EQ(Text(), "hZlo");
  EXPECT_FALSE(mpField->HasSelection());
  Press(K::kKeyZ, K::kControl);
  EXPECT_EQ(Text(), "hXYlo");
}

TEST_F(TTextFieldTest, HidingEndsTheEditAndReadOnlyTakesNoFocus)
{
  mpField->BeginEditing();
  Press(K::kKeyEnd);
  Type("!");
  mpField->SetVisible(false);
  EXPECT_FALSE(mpField->IsEditing());
  EXPECT_EQ(mValue.Value(), TString("hello!"));
  mpField->SetVisible(true);
  mpField->SetReadOnly(true);
  mpField->BeginEditing();
  EXPECT_FALSE(mpField->IsEditing());
  EXPECT_FALSE(mpField->WantsFocusOnClick(20, 18, 0));
}
