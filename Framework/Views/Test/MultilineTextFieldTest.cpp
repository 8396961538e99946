/*
 * Checks how a multiline text field wraps, scrolls, edits, draws and reacts to the mouse, and how
 * it keeps its caret when its list of lines changes. Each test runs twice, over a plain list and
 * over a document's list that records undo; mpSource points to the one in use, so test bodies
 * seldom need to know which. Make fills that list and builds the field, Key sends key strokes, and
 * Text reads the result back from the list and not from the field. Drawing and mouse tests use a
 * subclass that records the lines it is asked to draw. Expected widths are measured with the font
 * or derived from the line pitch.
 */
#include "Framework/Views/Source/MultilineTextField.h"
#include "Framework/Views/Test/ViewTestSupport.h"

#include "Framework/Application/Source/ApplicationEventQueue.h"
#include "Framework/Application/Source/Clipboard.h"
#include "Framework/Application/Source/MouseEvent.h"
#include "Framework/Document/Source/DocumentRoot.h"
#include "Framework/Document/Source/UndoChain.h"
#include "Framework/Graphics/Source/Font.h"
#include "Framework/Graphics/Source/FontEngine.h"
#include "Framework/Graphics/Test/MemorySurface.h"
#include "Framework/Skin/Source/Skin.h"
#include "Framework/Skin/Source/SkinColors.h"
#include "Framework/Views/Source/MainFrameView.h"
#include "Framework/Views/Source/ScrollBar.h"

#include <string>

using GraphicsTest::TMemorySurface;

// A document whose text list records undo.
class TMultilineTestDocument : public TDocumentRoot
{
public:
  // kUndo is what lets the document record edits of the list; the plain list of the other run has
  // no such record.
  TMultilineTestDocument()
  {
    PrepareMemberRegistration();
    AddMember(&mText, SMemberNameToKey("mText"), kSave | kUndo);
    UpdateXmlElementName();
  }

  TObservableList<TObservableBaseType<TString> > mText;
};

namespace
{
  typedef TMultilineTextField::TPosition TPos;
  typedef TMultilineTextField::TTextSource TSource;

  // Narrows each character to one byte, which holds for the ASCII texts used here. Other
  // characters would need a real conversion.
  std::string SUtf8(const TString& Text)
  {
    std::string Result;
    for (int i = 0; i < Text.Size(); ++i)
    {
      Result += (char)Text[i];
    }
    return Result;
  }

  // Char stays 0 for keys that are known by their scan code alone, such as Back or End.
  TKeyboardKey SKey(int ScanCode, int Modifiers = 0, char16_t Char = 0)
  {
    return TKeyboardKey(ScanCode, Modifiers, Char);
  }

  // A field in a main frame view, over a plain list or a document's list.
  class TMultilineTextFieldTest : public TViewTest, public ::testing::WithParamInterface<bool>
  {
  protected:
    static void SetUpTestSuite() { TFontEngine::SInit(); }
    static void TearDownTestSuite() { TFontEngine::SExit(); }

    void SetUp() override
    {
      TViewTest::SetUp();
      // The texture set is chosen before the reload so that the reload uses it.
      TSingleton<TSkinColors>::SInstance()->TextureSet().SetValue(TString("None"));
      TSingleton<TSkin>::SInstance()->ReloadTextures();
      gCreateApplicationEventQueue();
      gClipboardInit();
      mpRoot = new TMainFrameView();
      mpRoot->SetSize(400, 400);
      // The parameter picks the source. mpDocument stays null for the plain list, and a test can
      // ask for it before checking undo.
      if (GetParam())
      {
        mpDocument = new TMultilineTestDocument();
        mpSource = &mpDocument->mText;
      }
      else
      {
        mpSource = &mPlainSource;
      }
    }

    // The field is released before the list it was built on. Clipboard and event queue go last,
    // after the views.
    void TearDown() override
    {
      mpField = TPtr<TMultilineTextField>();
      mpRoot = TPtr<TMainFrameView>();
      mpDocument = TPtr<TMultilineTestDocument>();
      // Going from the back keeps the remaining indices valid while elements are removed.
      for (int i = mPlainSource.Count() - 1; i >= 0; --i)
      {
        mPlainSource.Delete(i);
      }
      gClipboardExit();
      gDestroyApplicationEventQueue();
      TViewTest::TearDown();
    }

    // The field over the lines, editable, at (0, 0) of the size.
    TMultilineTextField* Make(std::initializer_list<const char*> Lines, int Width = 300,
      int Height = 200, bool Editable = true)
    {
      // The lines are in the list before the field exists, so the field starts with its paragraphs
      // in place. An empty list of lines is allowed.
      for (const char* pLine : Lines)
      {
        mpSource->Append(TObservableBaseType<TString>(TString(pLine)));
      }
      mpField = new TMultilineTextField(mpSource);
      mpField->SetReadOnly(!Editable);
      SAdd(mpRoot.Object(), mpField.Object(), 0, 0, Width, Height);
      return mpField.Object();
    }

    // Joins the elements of the source with a bar. Zero elements and one empty element both read
    // as an empty string, so tests that care also compare the count.
    std::string Text() const
    {
      std::string Result;
      for (int i = 0; i < mpSource->Count(); ++i)
      {
        Result += (i ? "|" : "") + SUtf8(mpSource->ElementAt(i)->Value());
      }
      return Result;
    }

    // Sends a press and then a release, and returns only what the press reported. Repeat applies
    // to the press alone.
    bool Key(int ScanCode, int Modifiers = 0, char16_t Char = 0, bool Repeat = false)
    {
      const bool Down = mpField->OnKey(SKey(ScanCode, Modifiers, Char), 0, Repeat);
      mpField->OnKey(SKey(ScanCode, Modifiers, Char), 1, false);
      return Down;
    }

    // Measuring with font 0 keeps the wrapping tests free of fixed pixel widths.
    static int SWidth(const char* pText)
    {
      return TFontEngine::SInstance()->Font(0)->TextWidth(TString(pText));
    }

    std::string Clipboard() const
    {
      TString Text;
      TClipboard::SSystemClipboard()->GetText(Text);
      return SUtf8(Text);
    }

    TPtr<TMainFrameView> mpRoot;
    TPtr<TMultilineTestDocument> mpDocument;
    TSource mPlainSource;
    // Points to mPlainSource or into mpDocument and owns neither.
    TSource* mpSource = nullptr;
    TPtr<TMultilineTextField> mpField;
  };
}

// Bool gives false and true, and the lambda turns them into the readable test name endings
// PlainList and DocumentList.
INSTANTIATE_TEST_SUITE_P(Sources, TMultilineTextFieldTest, ::testing::Bool(),
  [](const ::testing::TestParamInfo<bool>& Info) {
    return Info.param ? "DocumentList" : "PlainList";
  });

// --- Paragraphs and positions

TEST_P(TMultilineTextFieldTest, WrapsWordsAndBreaksOverlongOnes)
{
  // "abcd " fits, "abcd efgh" does not: lines at 0 and 5.
  const int Width = SWidth("abcd ") + 22 + 1;
  // The width is that of "abcd " plus 22 for the margins and the scroll bar, and one spare pixel.
  // The 30 letters of the last paragraph have no space to break at, so they must be split inside
  // the word.
  TMultilineTextField* pField = Make({"", "abcd efgh", "mmmmmmmmmmmmmmmmmmmmmmmmmmmmmm"}, Width);
  const TMultilineTextField::TParagraph* pEmpty = pField->Paragraphs()->At(0);
  // An empty paragraph still takes one line, starting at column 0.
  ASSERT_EQ(pEmpty->LineStarts().Size(), 1);
  EXPECT_EQ(pEmpty->LineStarts()[0], 0);

  const TMultilineTextField::TParagraph* pWords = pField->Paragraphs()->At(1);
  ASSERT_EQ(pWords->LineStarts().Size(), 2);
  EXPECT_EQ(pWords->LineStarts()[1], 5);
  // Column 5 is both the end of the first line and the start of the second; it counts as the
  // second.
  EXPECT_EQ(pField->LineIndexInParagraph(TPos(1, 5)), 1);
  EXPECT_EQ(pField->LineIndexInParagraph(TPos(1, 4)), 0);

  const TMultilineTextField::TParagraph* pLong = pField->Paragraphs()->At(2);
  EXPECT_GT(pLong->LineStarts().Size(), 2);
  // Each line has to take at least one character, or breaking would not advance, and each line
  // before the last has to fit the wrap width.
  for (int i = 1; i < pLong->LineStarts().Size(); ++i)
  {
    EXPECT_GE(pLong->LineStarts()[i] - pLong->LineStarts()[i - 1], 1);
    EXPECT_LE(SWidth(SUtf8(pLong->LineText(i - 1)).c_str()), pField->Paragraphs()->WrapWidth());
  }
}

TEST_P(TMultilineTextFieldTest, LinesBreakOnlyBetweenWords)
{
  // "make sure you'" fits, "make sure you've" does not: the whole word
  // moves to the next line, not its tail after the apostrophe.
  const char kText[] = "make sure you've moved it as well";
  TMultilineTextField* pField = Make({kText}, 300);
  // The first width serves only to learn how many pixels the field keeps for itself. Adding them
  // to the wanted wrap width gives a field that wraps exactly there.
  const int Insets = 300 - pField->Paragraphs()->WrapWidth();
  const int WrapWidth = SWidth("make sure you'") + 1;
  // Guards the premise: the apostrophe fits on the line, but the whole word does not.
  ASSERT_LT(WrapWidth, SWidth("make sure you've"));
  pField->SetSize(WrapWidth + Insets, 200);
  ASSERT_EQ(pField->Paragraphs()->WrapWidth(), WrapWidth);
  const TMultilineTextField::TParagraph* pParagraph = pField->Paragraphs()->At(0);
  ASSERT_GE(pParagraph->LineStarts().Size(), 2);
  // "make sure " has ten characters, so the second line starts with the "y" of "you've".
  EXPECT_EQ(pParagraph->LineStarts()[1], 10);
  for (int i = 1; i < pParagraph->LineStarts().Size(); ++i)
  {
    const int Start = pParagraph->LineStarts()[i];
    EXPECT_EQ(kText[Start - 1], ' ') << "line " << i << " starts inside a word at " << Start;
  }
}

// Points outside the text are clamped. Left of a line gives column 0, right of "abc" gives column
// 3, and far below the last line gives the end of the last paragraph, (1, 4), although x is only
// 5. The 2 in y is the top margin.
TEST_P(TMultilineTextFieldTest, PositionsFromPoints)
{
  TMultilineTextField* pField = Make({"abc", "defg"});
  const int Pitch = pField->LinePitch();
  struct TCase
  {
    int mX, mY;
    TPos mExpected;
  } Cases[] = {
    {-10, 2, TPos(0, 0)},
    {-10, 2 + Pitch, TPos(1, 0)},
    {SWidth("de") + 1, 2 + Pitch, TPos(1, 2)},
    {SWidth("abc") + 50, 2, TPos(0, 3)},
    {5, 2 + 10 * Pitch, TPos(1, 4)},
  };
  for (const TCase& Case : Cases)
  {
    const TPos P = pField->PositionAt(Case.mX, Case.mY);
    EXPECT_EQ(P, Case.mExpected) << Case.mX << "," << Case.mY << " -> " << P.mParagraph << ","
      << P.mColumn;
  }
  EXPECT_EQ(pField->ColumnAtX(-5, TString("abc")), 0);
}

// A change made outside moves a focused caret to where the change happened, while an unfocused one
// only stays within the text.
TEST_P(TMultilineTextFieldTest, OutsideChangesMoveTheFocusedCaret)
{
  TMultilineTextField* pField = Make({"one", "two", "three"});
  pField->TakeFocus();
  pField->SetCaret(TPos(1, 2));

  // Removing the caret's element: the start of the paragraph taking its index.
  mpSource->Delete(1);
  EXPECT_EQ(pField->Caret(), TPos(1, 0));
  EXPECT_EQ(pField->Anchor(), TPos(1, 0));
  EXPECT_EQ(Text(), "one|three");

  // An outside change: the first changed column.
  mpSource->ElementAt(1)->SetValue(TString("thrXe"));
  // "three" and "thrXe" first differ at column 3.
  EXPECT_EQ(pField->Caret(), TPos(1, 3));

  // The field's own edit does not move it again.
  pField->SetCaret(TPos(0, 1));
  Key(TKeyboardKey::kCharacterOnly, 0, u'x');
  EXPECT_EQ(Text(), "oxne|thrXe");
  // The first changed column is 1. The caret at 2, behind the typed "x", shows that the rule for
  // outside changes was not applied on top of the edit.
  EXPECT_EQ(pField->Caret(), TPos(0, 2));

  // Unfocused, the caret is only clamped.
  pField->ReleaseFocus();
  pField->SetCaret(TPos(1, 5));
  mpSource->Delete(1);
  // Paragraph 1 is gone, so the caret goes to the end of "oxne". The focused rule would have
  // chosen the start of a paragraph instead.
  EXPECT_EQ(pField->Caret(), TPos(0, 4));
  EXPECT_EQ(pField->Anchor(), pField->Caret());
}

// A full stop or a space forms a range of its own, and an underscore belongs to the word: "ef_g"
// is 7 to 11. At column 0 of the second paragraph the range is the break before it, from (0, 11)
// to (1, 0), and at the end of the text it is empty.
TEST_P(TMultilineTextFieldTest, WordRanges)
{
  TMultilineTextField* pField = Make({"ab cd. ef_g", "x"});
  struct TCase
  {
    TPos mAt, mStart, mEnd;
  } Cases[] = {
    {TPos(0, 4), TPos(0, 3), TPos(0, 5)},
    {TPos(0, 5), TPos(0, 5), TPos(0, 6)},
    {TPos(0, 8), TPos(0, 7), TPos(0, 11)},
    {TPos(0, 2), TPos(0, 2), TPos(0, 3)},
    {TPos(1, 0), TPos(0, 11), TPos(1, 0)},
    {TPos(1, 1), TPos(1, 1), TPos(1, 1)},
  };
  for (const TCase& Case : Cases)
  {
    const auto Range = pField->WordRangeAt(Case.mAt);
    EXPECT_EQ(Range.first, Case.mStart) << Case.mAt.mColumn;
    EXPECT_EQ(Range.second, Case.mEnd) << Case.mAt.mColumn;
  }
}

// --- Layout and scrolling

TEST_P(TMultilineTextFieldTest, ScrollingClampsAndKeepsOneParagraphAtItsTop)
{
  TMultilineTextField* pField = Make({"1", "2", "3", "4", "5", "6", "7", "8", "9", "10"}, 200,
    0);
  // The line pitch comes from the field, so the field is made first and then sized to three lines
  // plus 2 pixels of margin above and below.
  pField->SetSize(200, 3 * pField->LinePitch() + 4);
  ASSERT_EQ(pField->VisibleLineCount(), 3);
  // Ten lines with three visible leave 7 as the last possible top line, so 50 becomes 7 and -5
  // becomes 0.
  for (const auto& Case : {std::make_pair(-5, 0), std::make_pair(4, 4), std::make_pair(50, 7)})
  {
    pField->ScrollToLine(Case.first);
    EXPECT_EQ(pField->FirstVisibleLineIndex(), Case.second) << Case.first;
  }

  // One long wrapped paragraph: the caret at its end leaves line 0 on top.
  for (int i = mpSource->Count() - 1; i >= 0; --i)
  {
    mpSource->Delete(i);
  }
  TString Long;
  for (int i = 0; i < 40; ++i)
  {
    Long += TString("word ");
  }
  mpSource->Append(TObservableBaseType<TString>(Long));
  // The rest only means something if the paragraph wraps to more lines than are visible.
  ASSERT_GT(pField->TotalLineCount(), 3);
  pField->TakeFocus();
  Key(TKeyboardKey::kKeyEnd, TKeyboardKey::kControl);
  EXPECT_EQ(pField->Caret(), TPos(0, Long.Size()));
  EXPECT_EQ(pField->FirstVisibleLineIndex(), 0);
  // One wheel step moves three lines. The wheel can leave the top of the paragraph, which moving
  // the caret did not do.
  pField->OnMouseWheelDown(10, 10, 0);
  EXPECT_EQ(pField->FirstVisibleLineIndex(), 3);
}

// Text always gives at least one paragraph, and a line break at the end opens another empty one:
// "a\nb\n" gives three. A tab becomes two spaces at any column, unlike the Tab key, which fills up
// to the next even column.
TEST_P(TMultilineTextFieldTest, SetTextSplitsLinesAndSizes)
{
  TMultilineTextField* pField = Make({});
  pField->SetText(TString(""), 1000);
  EXPECT_EQ(Text(), "");
  EXPECT_EQ(mpSource->Count(), 1);
  pField->SetText(TString("a\nb\n"), 1000);
  EXPECT_EQ(mpSource->Count(), 3);
  EXPECT_EQ(Text(), "a|b|");
  pField->SetText(TString("\tx\ty"), 1000);
  EXPECT_EQ(Text(), "  x  y");

  // 32 pixels or less: no bar.
  pField->SetSize(32, 200);
  EXPECT_FALSE(pField->ScrollBar()->IsVisible());
  pField->SetSize(200, 32);
  EXPECT_FALSE(pField->ScrollBar()->IsVisible());
  pField->SetSize(200, 100);
  EXPECT_TRUE(pField->ScrollBar()->IsVisible());
}

TEST_P(TMultilineTextFieldTest, TextViewSizesToItsText)
{
  TMultilineTextView View{TList<TString>()};
  TMultilineTextField* pField = View.TextField();
  EXPECT_EQ(pField->ParagraphCount(), 0);
  View.SetText(TString(""), 500);
  EXPECT_EQ(pField->ParagraphCount(), 1);
  const int Pitch = pField->LinePitch();
  const bool Bar = pField->ScrollBar()->IsVisible() && !pField->ScrollBar()->IsHidden();
  // An empty text has width 0, so only the 4 pixels of margin remain, or 22 with a scroll bar. The
  // height is one line plus 4.
  EXPECT_EQ(View.Size(), TPointT<int>(Bar ? 22 : 4, Pitch + 4));
  EXPECT_EQ(pField->Size(), View.Size());

  // Narrower than the widest line: as wide as the widest wrapped line.
  View.SetText(TString("alpha beta gamma delta\nxy"), SWidth("alpha beta"));
  // The expected size is rebuilt from the wrapped lines, because the view shrinks to the widest of
  // them and does not keep the full width it was given.
  int Widest = 0;
  int Lines = 0;
  for (int i = 0; i < pField->ParagraphCount(); ++i)
  {
    const TMultilineTextField::TParagraph* pParagraph = pField->Paragraphs()->At(i);
    for (int Line = 0; Line < pParagraph->LineCount(); ++Line)
    {
      Widest = std::max(Widest, SWidth(SUtf8(pParagraph->LineText(Line)).c_str()));
    }
    Lines += pParagraph->LineCount();
  }
  // Two paragraphs with more than two lines prove that one of them wrapped.
  EXPECT_GT(Lines, 2);
  const bool BarNow = pField->ScrollBar()->IsVisible() && !pField->ScrollBar()->IsHidden();
  EXPECT_EQ(View.Width(), Widest + (BarNow ? 22 : 4));
  EXPECT_EQ(View.Height(), Lines * Pitch + 4);
}

// --- Editing

TEST_P(TMultilineTextFieldTest, EditingKeys)
{
  struct TCase
  {
    const char* mName;
    // The array behind this list lives as long as the TCase object it was initialized in. A copy
    // of the case must not outlive that object.
    std::initializer_list<const char*> mLines;
    TPos mCaret;
    int mScanCode;
    int mModifiers;
    const char* mExpected;
    TPos mExpectedCaret;
  };
  // Return repeats the leading spaces of its paragraph: "  abc" split at column 3 gives "  a" and
  // "  bc" with the caret at column 2. Tab fills up to the next even column, so it adds one space
  // at column 3 and two at column 4. Back at the start and Delete at the end change nothing, yet
  // the key counts as handled.
  const TCase Cases[] = {
    {"back at start", {"ab", "c"}, TPos(0, 0), TKeyboardKey::kKeyBack, 0, "ab|c", TPos(0, 0)},
    {"delete at end", {"ab", "c"}, TPos(1, 1), TKeyboardKey::kKeyDelete, 0, "ab|c", TPos(1, 1)},
    {"back joins", {"ab", "c"}, TPos(1, 0), TKeyboardKey::kKeyBack, 0, "abc", TPos(0, 2)},
    {"delete joins", {"ab", "c"}, TPos(0, 2), TKeyboardKey::kKeyDelete, 0, "abc", TPos(0, 2)},
    {"return indents", {"  abc"}, TPos(0, 3), TKeyboardKey::kKeyReturn, 0, "  a|  bc",
      TPos(1, 2)},
    {"return at start", {"xy"}, TPos(0, 0), TKeyboardKey::kKeyReturn, 0, "|xy", TPos(1, 0)},
    {"return at end", {" xy"}, TPos(0, 3), TKeyboardKey::kKeyNumpadEnter, 0, " xy| ",
      TPos(1, 1)},
    {"tab at 3", {"abc"}, TPos(0, 3), TKeyboardKey::kKeyTab, 0, "abc ", TPos(0, 4)},
    {"tab at 4", {"abcd"}, TPos(0, 4), TKeyboardKey::kKeyTab, 0, "abcd  ", TPos(0, 6)},
  };
  for (const TCase& Case : Cases)
  {
    SCOPED_TRACE(Case.mName);
    for (int i = mpSource->Count() - 1; i >= 0; --i)
    {
      mpSource->Delete(i);
    }
    // The first case builds the field, and later ones refill the list under the same field. Focus
    // and caret are therefore set anew for each case.
    if (!mpField)
    {
      Make(Case.mLines);
    }
    else
    {
      for (const char* pLine : Case.mLines)
      {
        mpSource->Append(TObservableBaseType<TString>(TString(pLine)));
      }
    }
    mpField->TakeFocus();
    mpField->SetCaret(Case.mCaret);
    EXPECT_TRUE(Key(Case.mScanCode, Case.mModifiers));
    EXPECT_EQ(Text(), Case.mExpected);
    EXPECT_EQ(mpField->Caret(), Case.mExpectedCaret);
    EXPECT_EQ(mpField->Anchor(), mpField->Caret());
  }
}

// An opening parenthesis encloses the selected "ab" and keeps the result selected, parentheses
// included. Typed again over the selected "(ab)", it replaces the selection and does not enclose
// it a second time.
TEST_P(TMultilineTextFieldTest, ParenthesesWrapTheSelection)
{
  TMultilineTextField* pField = Make({"xaby"});
  pField->TakeFocus();
  pField->SetSelection(TPos(0, 1), TPos(0, 3));
  Key(TKeyboardKey::kCharacterOnly, 0, u'(');
  EXPECT_EQ(Text(), "x(ab)y");
  EXPECT_EQ(SUtf8(pField->SelectedText()), "(ab)");
  Key(TKeyboardKey::kCharacterOnly, 0, u'(');
  EXPECT_EQ(Text(), "x(y");
}

// Without a selection, copying takes the whole paragraph of the caret. The line break is added
// only if another paragraph follows, so "two" comes without one.
TEST_P(TMultilineTextFieldTest, CopiesParagraphsAndPastes)
{
  TMultilineTextField* pField = Make({"one", "two"});
  pField->TakeFocus();
  pField->SetCaret(TPos(0, 1));
  Key(TKeyboardKey::kKeyC, TKeyboardKey::kControl, u'c');
  EXPECT_EQ(Clipboard(), "one\n");
  pField->SetCaret(TPos(1, 1));
  Key(TKeyboardKey::kKeyC, TKeyboardKey::kControl, u'c');
  EXPECT_EQ(Clipboard(), "two");

  // Two lines, the first with a tab, into "ab" at column 1.
  for (int i = mpSource->Count() - 1; i >= 0; --i)
  {
    mpSource->Delete(i);
  }
  mpSource->Append(TObservableBaseType<TString>(TString("ab")));
  TClipboard::SSystemClipboard()->SetText(TString("c\td\nef"));
  pField->SetCaret(TPos(0, 1));
  Key(TKeyboardKey::kKeyV, TKeyboardKey::kControl, u'v');
  // The "a" before the caret joins the first pasted line and the "b" after it joins the last one.
  // The caret ends behind the pasted "ef", at column 2.
  EXPECT_EQ(Text(), "ac  d|efb");
  EXPECT_EQ(pField->Caret(), TPos(1, 2));
  EXPECT_FALSE(pField->HasSelection());
}

// The cut runs from "hel|lo" to "wo|rld", joining two paragraphs into one.
TEST_P(TMultilineTextFieldTest, CutIsOneNamedManeuver)
{
  TMultilineTextField* pField = Make({"hello", "world"});
  pField->TakeFocus();
  pField->SetSelection(TPos(0, 3), TPos(1, 2));
  Key(TKeyboardKey::kKeyX, TKeyboardKey::kControl, u'x');
  EXPECT_EQ(Text(), "helrld");
  EXPECT_EQ(Clipboard(), "lo\nwo");
  // The plain list has no undo chain, so that run ends here.
  if (!mpDocument)
  {
    return;
  }
  ASSERT_TRUE(mpDocument->CanUndo());
  EXPECT_EQ(SUtf8(mpDocument->UndoChain()->UndoManeuverName()), "Cut Selection");
  // A single undo brings back both the removed characters and the second paragraph.
  mpDocument->Undo();
  EXPECT_EQ(Text(), "hello|world");
  EXPECT_FALSE(mpDocument->CanUndo());
}

// --- Drawing and mouse

namespace
{
  TPtr<TMemorySurface> SSurface(const TPointT<int>& Size)
  {
    TPtr<TMemorySurface> pSurface(new TMemorySurface(TPixelFormat::kBgra32, Size));
    pSurface->SetClipRect(TRectT<int>(0, 0, Size.X(), Size.Y()));
    pSurface->Fill(TColor(1, 2, 3));
    return pSurface;
  }

  // The field's draw calls, recorded.
  class TRecordingField : public TMultilineTextField
  {
  public:
    using TMultilineTextField::TMultilineTextField;

    // In the selection columns, -1 stands for no selection on the line and -2 for the mark on a
    // selected empty paragraph. A caret of -1 means that the caret is on another line.
    struct TLine
    {
      int mRow, mParagraph;
      std::string mText;
      int mStart, mEnd, mCaret;
    };

    void DrawLine(TSurface* pSurface, int Row, int ParagraphIndex, const TString& LineText,
      int SelectionStart, int SelectionEnd, int CaretColumn, bool CaretShown) override
    {
      // The values must follow the order of the fields in TLine. The inherited call afterwards
      // keeps the real drawing code running under the test.
      mLines.push_back({Row, ParagraphIndex, SUtf8(LineText), SelectionStart, SelectionEnd,
        CaretColumn});
      TMultilineTextField::DrawLine(pSurface, Row, ParagraphIndex, LineText, SelectionStart,
        SelectionEnd, CaretColumn, CaretShown);
    }

    // Counts the request and opens no menu.
    void OpenContextMenu(const TPointT<int>& Point) override { ++mMenus; }

    std::vector<TLine> mLines;
    int mMenus = 0;
  };
}

TEST_P(TMultilineTextFieldTest, DrawsSelectionMarksAndCaret)
{
  TRecordingField* pField = new TRecordingField(mpSource);
  // mpField takes hold of the recording field, so TearDown releases it like one built by Make.
  mpField = pField;
  pField->SetReadOnly(false);
  SAdd(mpRoot.Object(), pField, 0, 0, 300, 200);
  TPtr<TMemorySurface> pSurface = SSurface(TPointT<int>(300, 200));

  // Empty and unfocused: nothing.
  pField->Draw(pSurface.Object());
  EXPECT_TRUE(pField->mLines.empty());
  // Focused: one line with the caret at 0.
  pField->TakeFocus();
  pField->RestartCaretBlink();
  pField->Draw(pSurface.Object());
  ASSERT_EQ(pField->mLines.size(), 1u);
  EXPECT_EQ(pField->mLines[0].mCaret, 0);
  EXPECT_EQ(pField->CaretViewPosition(), TPointT<int>(2, 2));

  // Element 0 exists although no line was appended: the field has put an empty paragraph into the
  // empty source by now.
  mpSource->ElementAt(0)->SetValue(TString("abc"));
  mpSource->Append(TObservableBaseType<TString>(TString("")));
  mpSource->Append(TObservableBaseType<TString>(TString("def")));
  // Selection from (0, 1) to (2, 0): nothing of "def", the empty one marked.
  pField->SetSelection(TPos(0, 1), TPos(2, 0));
  // Records pile up over draws, so they are cleared to leave only the lines of the next one.
  pField->mLines.clear();
  pField->Draw(pSurface.Object());
  ASSERT_EQ(pField->mLines.size(), 3u);
  EXPECT_EQ(pField->mLines[0].mStart, 1);
  EXPECT_EQ(pField->mLines[0].mEnd, 3);
  // The empty paragraph lies inside the selection but has no column to highlight, hence the
  // special mark. The selection ends at column 0 of "def", so that line shows the caret but no
  // selection.
  EXPECT_EQ(pField->mLines[1].mStart, -2);
  EXPECT_EQ(pField->mLines[2].mStart, -1);
  EXPECT_EQ(pField->mLines[2].mCaret, 0);
  // The caret on the empty paragraph: no mark there.
  pField->SetSelection(TPos(0, 1), TPos(1, 0));
  pField->mLines.clear();
  pField->Draw(pSurface.Object());
  EXPECT_EQ(pField->mLines[1].mStart, -1);
}

TEST_P(TMultilineTextFieldTest, CaretOnWrappedLines)
{
  TRecordingField* pField = new TRecordingField(mpSource);
  mpField = pField;
  pField->SetReadOnly(false);
  mpSource->Append(TObservableBaseType<TString>(TString("abcd efgh")));
  // The same width as in the wrapping test, so the lines start at columns 0 and 5.
  SAdd(mpRoot.Object(), pField, 0, 0, SWidth("abcd ") + 23, 200);
  ASSERT_EQ(pField->TotalLineCount(), 2);
  pField->TakeFocus();
  TPtr<TMemorySurface> pSurface = SSurface(TPointT<int>(300, 200));
  for (const auto& Case : {std::make_pair(5, 1), std::make_pair(9, 1), std::make_pair(4, 0)})
  {
    pField->SetCaret(TPos(0, Case.first));
    pField->mLines.clear();
    pField->Draw(pSurface.Object());
    ASSERT_EQ(pField->mLines.size(), 2u);
    const int Row = Case.second;
    // The caret column is counted from the start of its line: column 9 is 4 on the second line,
    // and column 5 is 0 there and not the end of the first line.
    EXPECT_EQ(pField->mLines[Row].mCaret, Case.first - (Row ? 5 : 0)) << Case.first;
    EXPECT_EQ(pField->mLines[1 - Row].mCaret, -1) << Case.first;
    EXPECT_EQ(pField->CaretViewPosition().Y(), 2 + Row * pField->LinePitch());
  }
}

TEST_P(TMultilineTextFieldTest, MouseSelectsAndScrolls)
{
  TRecordingField* pField = new TRecordingField(mpSource);
  mpField = pField;
  pField->SetReadOnly(false);
  for (const char* pLine : {"one two", "three. four", "5", "6", "7", "8", "9", "10", "11", "12"})
  {
    mpSource->Append(TObservableBaseType<TString>(TString(pLine)));
  }
  const int Pitch = pField->LinePitch();
  // The field lies at y 100 and shows three lines. The mouse calls below take y with that offset
  // included.
  SAdd(mpRoot.Object(), pField, 0, 100, 200, 3 * Pitch + 4);
  pField->TakeFocus();
  pField->SetCaret(TPos(0, 2));

  // A right click never moves the caret.
  pField->OnRightMouseDown(5, 100 + 2 + Pitch, kMouseFlagRightButton);
  // The menu opens on the release, not on the press. A release with the auto-repeat flag opens
  // none.
  pField->OnRightMouseUp(5, 100 + 2 + Pitch, kMouseFlagRightButton);
  EXPECT_EQ(pField->Caret(), TPos(0, 2));
  EXPECT_EQ(pField->mMenus, 1);
  pField->OnRightMouseUp(5, 100 + 2 + Pitch, kMouseFlagAutoRepeat);
  EXPECT_EQ(pField->mMenus, 1);

  // Double click on the full stop of an editable field: the stop alone.
  const int StopX = 2 + SWidth("three") + 1;
  pField->OnLeftMouseDoubleClick(StopX, 100 + 4 + Pitch + 1, 0);
  EXPECT_EQ(pField->Anchor(), TPos(1, 5));
  EXPECT_EQ(pField->Caret(), TPos(1, 6));
  pField->SetReadOnly(true);
  pField->OnLeftMouseDoubleClick(StopX, 100 + 4 + Pitch + 1, 0);
  // In a read-only field the same double click takes the whole paragraph, columns 0 to 11.
  EXPECT_EQ(pField->Anchor(), TPos(1, 0));
  EXPECT_EQ(pField->Caret(), TPos(1, 11));
  pField->SetReadOnly(false);

  // Dragging above the field: one line per tick near it, then distance / 2 pitches.
  pField->ScrollToLine(6);
  pField->BeginMouseCapture(10, 110, kMouseFlagLeftButton);
  ASSERT_TRUE(pField->HasMouseCapture());
  struct TCase
  {
    int mY;
    int mExpected;
  } Cases[] = {{100 - 1, 5}, {100 - 3 * Pitch, 4}, {100 - 6 * Pitch, 1}, {100 - 6 * Pitch, 0}};
  for (const TCase& Case : Cases)
  {
    pField->HandleMouseEventOfTarget(10, Case.mY, TMouseEvent::kMoved, kMouseFlagLeftButton);
    // The tick is called directly, so scrolling does not depend on real time.
    pField->OnTimer();
    EXPECT_EQ(pField->FirstVisibleLineIndex(), Case.mExpected) << Case.mY;
  }
  // The capture is ended through a static call and is not part of the fixture, so it must be
  // released before the field goes away.
  TGuiEventTarget::EndMouseCapture(10, 10, 0);
}
