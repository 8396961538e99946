/*
 * Turns key presses, clipboard actions and context menu choices into edits of the field's
 * paragraphs and of two shared positions, mAnchor and mCaret, whose span is the selection. OnKey
 * takes keyboard input and offers a press to the command, navigation, character and editing
 * handlers in that order until one accepts it. Handlers and menu entries end in the same deletion,
 * insertion and copy methods. Changes are grouped in maneuvers of the document root: a key press
 * opens one that lasts until a release, and TEditScope opens one only if none is running.
 * DeleteBetween and JoinParagraphs leave the positions and the Invalidate call to their callers.
 */
#include "Framework/Views/Source/MultilineTextField.h"

#include "Framework/Application/Source/Clipboard.h"
#include "Framework/Application/Source/MenuEntry.h"
#include "Framework/CoreTypes/Source/StringTranslation.h"
#include "Framework/Document/Source/DocumentNode.h"
#include "Framework/Document/Source/DocumentRoot.h"
#include "Framework/Views/Source/ContextMenu.h"

#include <algorithm>
#include <cwctype>

// --- Edit scopes

TDocumentRoot* TMultilineTextField::TextDocumentRoot() const
{
  // Walks from the text source to its owner node and on to that node's root. A missing link, or a
  // root that is not a document root, gives null, and callers then edit without a maneuver.
  TTextSource* pSource = mpTextSource.Object();
  TDocumentNode* pOwner = pSource ? pSource->OwnerNode() : nullptr;
  TDocumentNode* pRootNode = pOwner ? pOwner->Root() : nullptr;
  TDocumentRoot* pRoot = pRootNode && pRootNode->IsDocumentRoot()
    ? static_cast<TDocumentRoot*>(pRootNode) : nullptr;
  if (!pRoot)
  {
    return nullptr;
  }
  return pRoot;
}

// Only the scope that opened the maneuver closes it. In CutSelection the outer scope begins it, so
// the scope inside DeleteSelection finds one running, leaves mBegan false and does not end it
// early.
TMultilineTextField::TEditScope::TEditScope(const TMultilineTextField* pField, const char* pName)
  : mBegan(false)
{
  TDocumentRoot* pRoot = pField->TextDocumentRoot();
  if (!pRoot)
  {
    return;
  }
  mpRoot = TWeakPtr<TDocumentRoot>(pRoot);
  if (!pRoot->IsInManeuver())
  {
    pRoot->BeginManeuver();
    mBegan = true;
  }
  pRoot->SetManeuverName(TStringTranslation::Translate(TString(pName)), false, 2000.0f);
}

TMultilineTextField::TEditScope::~TEditScope()
{
  // mpRoot is weak because the document root may be destroyed while the scope is alive; there is
  // then nothing left to end.
  if (mBegan && mpRoot)
  {
    // Destructors are noexcept by default, so an exception leaving this one would terminate the
    // program.
    try
    {
      mpRoot->EndManeuver();
    }
    catch (...)
    {
    }
  }
}

// --- Keys

bool TMultilineTextField::OnKey(const TKeyboardKey& Key, int Type, bool IsAutoRepeat)
{
  if (!HasFocus())
  {
    return false;
  }
  // A handler may destroy the field. This weak pointer is tested after each call that could do so,
  // before members are touched again.
  const TWeakPtr<TMultilineTextField> pThis(this);
  if (TDocumentRoot* pRoot = TextDocumentRoot())
  {
    // Type 0 opens the maneuver and type 1 closes it. Repeated presses while a key is held find it
    // already open, so their edits join the same maneuver.
    if (Type == 0 && !pRoot->IsInManeuver())
    {
      pRoot->BeginManeuver();
    }
    else if (Type == 1 && pRoot->IsInManeuver())
    {
      pRoot->EndManeuver();
    }
  }
  if (mpKeyHandler && mpKeyHandler(mpKeyHandlerObject, Key, Type, IsAutoRepeat))
  {
    if (pThis)
    {
      RestartCaretBlink();
    }
    return true;
  }
  // From here on a focused field reports the key as consumed, even when no handler below
  // recognises it.
  if (Type != 0)
  {
    return true;
  }
  // The order matters: command keys come first so that Control combinations are not taken as
  // navigation or typing, and pThis is checked again because a command may have destroyed the
  // field.
  const bool Handled = HandleCommandKey(Key, IsAutoRepeat) || (pThis &&
    (HandleNavigationKey(Key) || HandleCharacterKey(Key) || HandleEditingKey(Key)));
  if (Handled && pThis)
  {
    RestartCaretBlink();
    EnsureCaretVisible(false);
  }
  return true;
}

bool TMultilineTextField::HandleCommandKey(const TKeyboardKey& Key, bool IsAutoRepeat)
{
  const int Modifiers = Key.Modifiers();
  if (!(Modifiers & TKeyboardKey::kControl))
  {
    return HandleFindKey(Key);
  }
  // Custom commands are asked before the built-in letters, so they can replace one of them.
  if (HandleCustomCommandKey(Key, IsAutoRepeat) || HandleFindKey(Key))
  {
    return true;
  }
  const bool ControlOnly = Modifiers == TKeyboardKey::kControl;
  const bool ControlShift = Modifiers == (TKeyboardKey::kControl | TKeyboardKey::kShift);
  char16_t Letter = (char16_t)std::towlower((wint_t)Key.Character(true));
  // Relies on the scan codes from kKeyA to kKeyZ being consecutive: a code two past kKeyA gives
  // u'c'.
  if (Letter == 0 && Key.ScanCode() >= TKeyboardKey::kKeyA && Key.ScanCode() <= TKeyboardKey::kKeyZ)
  {
    // Without a keyboard mapping the key's US letter stands in.
    Letter = (char16_t)(u'a' + (Key.ScanCode() - TKeyboardKey::kKeyA));
  }
  TDocumentRoot* pRoot = TextDocumentRoot();
  // A listed letter is consumed even when its action does not run, for example with an extra
  // modifier or no text. Paste, undo and redo follow auto-repeat; select all, copy, delete and cut
  // run once per press.
  switch (Letter)
  {
  case u'a':
    if (ControlOnly && !IsAutoRepeat)
    {
      SelectAll();
    }
    return true;
  case u'c':
    if (ControlOnly && !IsAutoRepeat)
    {
      if (HasSelection())
      {
        CopySelection();
      }
      else if (HasText())
      {
        CopyCurrentParagraph();
      }
    }
    return true;
  case u'd':
    if (ControlOnly && !IsAutoRepeat)
    {
      if (HasSelection())
      {
        DeleteSelection();
      }
      else if (HasText())
      {
        DeleteCurrentParagraph();
      }
    }
    return true;
  case u'v':
    if (ControlOnly)
    {
      Paste();
    }
    return true;
  case u'x':
    if (ControlOnly && !IsAutoRepeat)
    {
      if (HasSelection())
      {
        CutSelection();
      }
      else if (HasText())
      {
        CopyCurrentParagraph();
        DeleteCurrentParagraph();
      }
    }
    return true;
  case u'y':
    if (pRoot && pRoot->CanRedo())
    {
      pRoot->Redo();
    }
    return true;
  case u'z':
    if (ControlOnly && pRoot && pRoot->CanUndo())
    {
      pRoot->Undo();
    }
    else if (ControlShift && pRoot && pRoot->CanRedo())
    {
      pRoot->Redo();
    }
    return true;
  default:
    return false;
  }
}

bool TMultilineTextField::HandleNavigationKey(const TKeyboardKey& Key)
{
  if (ParagraphCount() == 0)
  {
    return false;
  }
  const int Modifiers = Key.Modifiers();
  const bool Control = (Modifiers & TKeyboardKey::kControl) != 0;
  const bool ControlOnly = Modifiers == TKeyboardKey::kControl;
  const bool Shift = (Modifiers & TKeyboardKey::kShift) != 0;
  const TPosition Start = std::min(mAnchor, mCaret);
  const TPosition End = std::max(mAnchor, mCaret);
  TPosition NewCaret = mCaret;
  bool Valid = true;
  switch (Key.ScanCode())
  {
  case TKeyboardKey::kKeyUp:
    if (ControlOnly)
    {
      const int First = FirstVisibleLineIndex();
      ScrollToLine(First - 1);
      if (CaretLineIndex() >= First + mVisibleLineCount - 1)
      {
        NewCaret = LineUp(mCaret);
      }
      else
      {
        Valid = false;
      }
    }
    else
    {
      NewCaret = LineUp(mCaret);
    }
    break;
  case TKeyboardKey::kKeyDown:
    if (ControlOnly)
    {
      const int First = FirstVisibleLineIndex();
      ScrollToLine(First + 1);
      if (CaretLineIndex() <= First)
      {
        NewCaret = LineDown(mCaret);
      }
      else
      {
        Valid = false;
      }
    }
    else
    {
      NewCaret = LineDown(mCaret);
    }
    break;
  case TKeyboardKey::kKeyLeft:
    // A plain arrow with a selection jumps to the selection's near edge instead of moving by one
    // character. With Shift held, Modifiers is not 0, so the caret moves on and the selection
    // changes size.
    NewCaret = Control ? WordLeft(mCaret)
      : (Modifiers == 0 && HasSelection()) ? Start : CharLeft(mCaret);
    break;
  case TKeyboardKey::kKeyRight:
    NewCaret = Control ? WordRight(mCaret)
      : (Modifiers == 0 && HasSelection()) ? End : CharRight(mCaret);
    break;
  case TKeyboardKey::kKeyPrior:
    NewCaret = LinesUp(mCaret, mVisibleLineCount);
    break;
  case TKeyboardKey::kKeyNext:
    NewCaret = LinesDown(mCaret, mVisibleLineCount);
    break;
  case TKeyboardKey::kKeyHome:
    if (Control)
    {
      ResetPositions();
      return true;
    }
    else
    {
      // Home toggles between the first non-blank column and the line start. In "  abc" a caret at
      // column 4 goes to 2, the next press goes to 0, and another returns to 2.
      const TPosition LineStart = LineStartOf(mCaret);
      const TParagraph* pParagraph = mpParagraphs->At(mCaret.mParagraph);
      const TString LineText = pParagraph->LineText(LineIndexInParagraph(mCaret));
      int Skip = 0;
      while (Skip < LineText.Size() && std::iswspace((wint_t)LineText[Skip]))
      {
        ++Skip;
      }
      const TPosition FirstText(LineStart.mParagraph, LineStart.mColumn + Skip);
      NewCaret = mCaret == FirstText ? LineStart : FirstText;
    }
    break;
  case TKeyboardKey::kKeyEnd:
    if (Control)
    {
      MoveCaretToEnd();
      return true;
    }
    else
    {
      const TParagraph* pParagraph = mpParagraphs->At(mCaret.mParagraph);
      const int Line = LineIndexInParagraph(mCaret);
      // On a wrapped line End stops one column before the next line's start, so that the caret
      // stays on this line: if the next line starts at column 12, the caret goes to 11.
      NewCaret = Line + 1 < pParagraph->LineCount()
        ? TPosition(mCaret.mParagraph, std::max(0, pParagraph->LineStart(Line + 1) - 1))
        : EndOfParagraph(mCaret.mParagraph);
    }
    break;
  default:
    return false;
  }
  // A move that leads nowhere still counts as handled, so the key is not passed on to the
  // character and editing handlers.
  if (!Valid || !IsValidPosition(NewCaret))
  {
    return true;
  }
  // Shift keeps the anchor and so extends the selection; without it both positions coincide and
  // the selection collapses.
  SetPositionsChecked(NewCaret, Shift ? mAnchor : NewCaret);
  return true;
}

bool TMultilineTextField::HandleCharacterKey(const TKeyboardKey& Key)
{
  const int Modifiers = Key.Modifiers();
  if (Key.IsCharacterScanCode() && !(Modifiers & TKeyboardKey::kControl))
  {
    const TUnicodeChar Typed = Key.TypedCharacter();
    if (Typed == 0)
    {
      return false;
    }
    const char16_t Char = (char16_t)Typed;
    // Typing either parenthesis over at least two selected characters wraps them: "ab" becomes
    // "(ab)" and stays selected. A single character, or text already in parentheses, falls through
    // and is replaced by the typed one.
    if ((Char == u'(' || Char == u')') && HasSelection())
    {
      const TString Selected = SelectedText();
      if (Selected.Size() >= 2 && !(Selected[0] == u'(' && Selected[Selected.Size() - 1] == u')'))
      {
        ReplaceSelection(TString(u"(") + Selected + TString(u")"), true);
        return false;
      }
    }
    DeleteSelection();
    // After deletion the field may hold no paragraph, and At needs one to insert into.
    EnsureParagraph();
    mpParagraphs->At(mCaret.mParagraph)->InsertChar(mCaret.mColumn, Char);
    // In right-to-left mode the caret stays in front of the new character, so the next one typed
    // is inserted before it.
    if (!IsRightToLeft())
    {
      ++mCaret.mColumn;
    }
    mAnchor = mCaret;
    Invalidate();
    return true;
  }
  if (Key.ScanCode() == TKeyboardKey::kKeyTab)
  {
    // When the selection spans paragraphs, Tab shifts them as a block and keeps their text.
    // Otherwise it replaces the selection with spaces.
    if (mCaret.mParagraph != mAnchor.mParagraph)
    {
      IndentSelection((Modifiers & TKeyboardKey::kShift) ? -2 : 2);
      return true;
    }
    DeleteSelection();
    EnsureParagraph();
    // Fills up to the next even column: at column 3 one space leads to 4, at column 4 two spaces
    // lead to 6.
    const int Count = 2 - mCaret.mColumn % 2;
    mpParagraphs->At(mCaret.mParagraph)->InsertText(mCaret.mColumn,
      TString(Count == 1 ? u" " : u"  "));
    if (!IsRightToLeft())
    {
      mCaret.mColumn += Count;
    }
    mAnchor = mCaret;
    Invalidate();
    return true;
  }
  return false;
}

bool TMultilineTextField::HandleEditingKey(const TKeyboardKey& Key)
{
  switch (Key.ScanCode())
  {
  case TKeyboardKey::kKeyReturn:
  case TKeyboardKey::kKeyNumpadEnter:
    SplitParagraphAtCaret();
    return true;
  case TKeyboardKey::kKeyEscape:
    ReleaseFocusIfFocused();
    return true;
  case TKeyboardKey::kKeyDelete:
    EnsureParagraph();
    if (HasSelection())
    {
      DeleteSelection();
    }
    else if (mCaret.mColumn < mpParagraphs->At(mCaret.mParagraph)->TextLength())
    {
      mpParagraphs->At(mCaret.mParagraph)->DeleteChar(mCaret.mColumn);
      mAnchor = mCaret;
    }
    else
    {
      // At the end of the last paragraph the next index equals the paragraph count, and
      // JoinParagraphs then does nothing.
      JoinParagraphs(mCaret.mParagraph, mCaret.mParagraph + 1);
      mAnchor = mCaret;
    }
    Invalidate();
    return true;
  case TKeyboardKey::kKeyBack:
    EnsureParagraph();
    if (HasSelection())
    {
      DeleteSelection();
    }
    else if (mCaret.mColumn > 0)
    {
      // DeleteChar removes the character at the given column, so the caret steps back first to
      // point at the one before it.
      --mCaret.mColumn;
      mAnchor = mCaret;
      mpParagraphs->At(mCaret.mParagraph)->DeleteChar(mCaret.mColumn);
    }
    else if (mCaret.mParagraph > 0)
    {
      const int Old = mCaret.mParagraph;
      // The caret must be placed before joining, while the previous paragraph still has its own
      // length. Joining "ab" and "cd" puts it at column 2; measured afterwards, the end would be
      // 4.
      mCaret = EndOfParagraph(Old - 1);
      mAnchor = mCaret;
      JoinParagraphs(Old - 1, Old);
    }
    Invalidate();
    return true;
  default:
    return false;
  }
}

// Starts a new paragraph with the indentation of the current one. Splitting "    foobar" at column
// 7 gives "    foo" and "    bar" with the caret at column 4.
void TMultilineTextField::SplitParagraphAtCaret()
{
  int Indent = 0;
  int OldLength = 0;
  if (ParagraphCount() > 0)
  {
    const TString Text = ParagraphText(mCaret.mParagraph);
    OldLength = Text.Size();
    // Counts leading whitespace only up to the caret, so that a caret inside the indentation
    // carries over just the part before it. This happens before the selection is deleted.
    while (Indent < Text.Size() && Indent < mCaret.mColumn && std::iswspace((wint_t)Text[Indent]))
    {
      ++Indent;
    }
  }
  DeleteSelection();
  EnsureParagraph();
  TString Spaces;
  for (int i = 0; i < Indent; ++i)
  {
    Spaces += TString(u" ");
  }
  TParagraph* pParagraph = mpParagraphs->At(mCaret.mParagraph);
  // At column 0 an empty paragraph goes in above, and the caret follows its text down without any
  // added indentation.
  if (mCaret.mColumn == 0)
  {
    mpParagraphs->InsertParagraph(TString(), mCaret.mParagraph);
    ++mCaret.mParagraph;
  }
  else if (mCaret.mColumn >= OldLength || mCaret.mColumn >= pParagraph->TextLength())
  {
    mpParagraphs->InsertParagraph(Spaces, mCaret.mParagraph + 1);
    mCaret = TPosition(mCaret.mParagraph + 1, Indent);
  }
  else
  {
    const TString Text = pParagraph->Text();
    // The first half is inserted as a new paragraph, which pushes the existing one down by one
    // index; that one then receives the indentation and the second half.
    mpParagraphs->InsertParagraph(Text.SubString(0, mCaret.mColumn), mCaret.mParagraph);
    mpParagraphs->At(mCaret.mParagraph + 1)->SetText(Spaces + Text.SubString(mCaret.mColumn));
    mCaret = TPosition(mCaret.mParagraph + 1, Indent);
  }
  mAnchor = mCaret;
  Invalidate();
}

// --- Deleting

void TMultilineTextField::DeleteSelection()
{
  if (!HasSelection())
  {
    return;
  }
  const TEditScope Scope(this, "Delete Selection");
  const TPosition S = std::min(mAnchor, mCaret);
  const TPosition E = std::max(mAnchor, mCaret);
  // Both positions move to the start before the text shrinks, so neither points into removed text.
  mCaret = mAnchor = S;
  DeleteBetween(S, E);
  // The view may have begun inside the deleted range, so its first position is brought back into
  // the remaining text.
  ClampPosition(mFirstVisibleLine);
  Invalidate();
}

// Removes the text from From up to, but not including, To. An empty, reversed or invalid range is
// ignored.
void TMultilineTextField::DeleteBetween(const TPosition& From, const TPosition& To)
{
  if (ParagraphCount() == 0 || !IsValidPosition(From) || !IsValidPosition(To) || !(From < To))
  {
    return;
  }
  if (From.mParagraph == To.mParagraph)
  {
    mpParagraphs->At(From.mParagraph)->DeleteRange(From.mColumn, To.mColumn);
    return;
  }
  // The first paragraph keeps its head and takes the tail of the last: "abcd" from column 2 to
  // column 1 of "efgh" becomes "abfgh".
  const TString First = ParagraphText(From.mParagraph);
  const TString Last = ParagraphText(To.mParagraph);
  mpParagraphs->At(From.mParagraph)->SetText(First.SubString(0, From.mColumn) +
    Last.SubString(To.mColumn));
  // Each removal shifts the later paragraphs down by one, so the index stays the same. From
  // paragraph 2 to 5 this removes index 3 three times.
  for (int i = From.mParagraph + 1; i <= To.mParagraph; ++i)
  {
    mpParagraphs->RemoveParagraph(From.mParagraph + 1);
  }
  ScrollToLine(FirstVisibleLineIndex());
}

void TMultilineTextField::DeleteCurrentParagraph()
{
  if (ParagraphCount() == 0)
  {
    return;
  }
  const TEditScope Scope(this, "Delete Current Paragraph");
  const TPosition From(mCaret.mParagraph, 0);
  // Reaching to the start of the next paragraph takes the paragraph break along. The last
  // paragraph has none after it, so it is only emptied and stays in place.
  const TPosition To = mCaret.mParagraph + 1 < ParagraphCount()
    ? TPosition(mCaret.mParagraph + 1, 0) : EndOfParagraph(mCaret.mParagraph);
  mCaret = mAnchor = From;
  DeleteBetween(From, To);
  ClampPosition(mFirstVisibleLine);
  Invalidate();
}

void TMultilineTextField::JoinParagraphs(int Index, int NextIndex)
{
  if (Index < 0 || NextIndex >= ParagraphCount() || NextIndex < 0)
  {
    return;
  }
  const TString Next = ParagraphText(NextIndex);
  mpParagraphs->At(Index)->AppendText(Next);
  mpParagraphs->RemoveParagraph(NextIndex);
}

void TMultilineTextField::CutSelection()
{
  const TEditScope Scope(this, "Cut Selection");
  // Copying has to come first, because deletion collapses the selection that CopySelection reads.
  CopySelection();
  DeleteSelection();
}

// --- Clipboard

TString TMultilineTextField::TextBetween(const TPosition& From, const TPosition& To) const
{
  if (ParagraphCount() == 0 || !(From < To))
  {
    return TString();
  }
  if (From.mParagraph == To.mParagraph)
  {
    return ParagraphText(From.mParagraph).SubString(From.mColumn, To.mColumn);
  }
  // Collects the tail of the first paragraph, the whole paragraphs between and the head of the
  // last. The last part is empty when To is at column 0, as in CopyCurrentParagraph.
  TList<TString> Parts;
  Parts.Append(ParagraphText(From.mParagraph).SubString(From.mColumn));
  for (int i = From.mParagraph + 1; i < To.mParagraph; ++i)
  {
    Parts.Append(ParagraphText(i));
  }
  Parts.Append(ParagraphText(To.mParagraph).SubString(0, To.mColumn));
  TString Result;
  Result.SetFromParagraphs(Parts, TString(u"\n"));
  return Result;
}

TString TMultilineTextField::SelectedText() const
{
  if (!HasSelection())
  {
    return TString();
  }
  return TextBetween(std::min(mAnchor, mCaret), std::max(mAnchor, mCaret));
}

void TMultilineTextField::CopySelection()
{
  if (!HasSelection())
  {
    return;
  }
  if (TClipboard* pClipboard = TClipboard::SSystemClipboard())
  {
    pClipboard->SetText(SelectedText());
  }
}

void TMultilineTextField::CopyCurrentParagraph()
{
  if (ParagraphCount() == 0)
  {
    return;
  }
  const TPosition From(mCaret.mParagraph, 0);
  const TPosition To = mCaret.mParagraph + 1 < ParagraphCount()
    ? TPosition(mCaret.mParagraph + 1, 0) : EndOfParagraph(mCaret.mParagraph);
  const TString Text = TextBetween(From, To);
  // An empty last paragraph yields no text; returning here keeps what the clipboard already holds.
  if (Text.IsEmpty())
  {
    return;
  }
  if (TClipboard* pClipboard = TClipboard::SSystemClipboard())
  {
    pClipboard->SetText(Text);
  }
}

void TMultilineTextField::InsertTypedText(const TString& Text)
{
  // Shared by paste and replace: inserts the lines at the caret.
  const TList<TString> Lines = Text.Paragraphs();
  if (Lines.IsEmpty())
  {
    return;
  }
  // Callers delete the selection beforehand. Collapsing here gives both positions one starting
  // point, and moving only one of them later leaves the inserted text selected.
  CollapseSelection();
  EnsureParagraph();
  const int Index = mCaret.mParagraph;
  TParagraph* pParagraph = mpParagraphs->At(Index);
  const TString Whole = pParagraph->Text();
  // The text behind the caret is set aside and appended after the last inserted line. Inserting
  // the lines "X" and "Y" at column 2 of "abcd" gives "abX" and "Ycd".
  const TString Rest = Whole.SubString(mCaret.mColumn);
  pParagraph->SetText(Whole.SubString(0, mCaret.mColumn) + Lines[0]);
  for (int k = 1; k < Lines.Size(); ++k)
  {
    mpParagraphs->InsertParagraph(Lines[k], Index + k);
  }
  const int LastIndex = Index + Lines.Size() - 1;
  // Must be measured before Rest is appended, or the end would include text that was already
  // there.
  const TPosition InsertEnd(LastIndex, mpParagraphs->At(LastIndex)->TextLength());
  if (IsRightToLeft())
  {
    mAnchor = InsertEnd;
  }
  else
  {
    mCaret = InsertEnd;
  }
  mpParagraphs->At(LastIndex)->AppendText(Rest);
  EnsureCaretVisible(false);
  Invalidate();
}

void TMultilineTextField::Paste()
{
  const TEditScope Scope(this, "Paste Text");
  DeleteSelection();
  TString Text;
  TClipboard* pClipboard = TClipboard::SSystemClipboard();
  if (pClipboard && pClipboard->HasContent())
  {
    pClipboard->GetText(Text);
    // Two spaces per tab, the same step as the Tab key and IndentSelection use.
    Text.TabsToSpaces(2);
  }
  // InsertTypedText asks for the writing direction to decide which position moves, so the member
  // is changed for that call and restored on both the normal and the exception path.
  const int Direction = mWritingDirection;
  // Pasting always runs left to right.
  mWritingDirection = 0;
  try
  {
    InsertTypedText(Text);
  }
  catch (...)
  {
    mWritingDirection = Direction;
    throw;
  }
  mWritingDirection = Direction;
  CollapseSelection();
}

void TMultilineTextField::ReplaceSelection(const TString& Text, bool KeepSelection)
{
  const TEditScope Scope(this, "Replace Selection");
  DeleteSelection();
  InsertTypedText(Text);
  // With KeepSelection the inserted text stays selected, which the parenthesis wrapping in
  // HandleCharacterKey uses.
  if (!KeepSelection)
  {
    CollapseSelection();
  }
}

// A positive Direction adds two spaces to each paragraph touched by the selection. A negative one
// removes at most that many leading whitespace characters, so -2 on " abc" removes just one.
void TMultilineTextField::IndentSelection(int Direction)
{
  if (ParagraphCount() == 0)
  {
    return;
  }
  const TEditScope Scope(this, "Indent Selection");
  // S and E are sorted and no longer tell which end was the caret, so this is remembered to
  // restore the selection's direction.
  const bool CaretFirst = mCaret < mAnchor;
  TPosition S = std::min(mAnchor, mCaret);
  TPosition E = std::max(mAnchor, mCaret);
  for (int i = S.mParagraph; i <= E.mParagraph && i < ParagraphCount(); ++i)
  {
    TString Text = ParagraphText(i);
    int Change = 0;
    if (Direction > 0)
    {
      Text = TString(u"  ") + Text;
      Change = 2;
    }
    else
    {
      int Removed = 0;
      while (Removed < -Direction && Removed < Text.Size() && std::iswspace((wint_t)Text[Removed]))
      {
        ++Removed;
      }
      Text = Text.SubString(Removed);
      Change = -Removed;
    }
    mpParagraphs->At(i)->SetText(Text);
    // Both ends move with their paragraph's text, and both tests apply when they share one. An end
    // at column 1 with two characters removed would land at -1, hence the limit at 0.
    if (i == S.mParagraph)
    {
      S.mColumn = std::max(0, S.mColumn + Change);
    }
    if (i == E.mParagraph)
    {
      E.mColumn = std::max(0, E.mColumn + Change);
    }
  }
  ClampPosition(S);
  ClampPosition(E);
  mCaret = CaretFirst ? S : E;
  mAnchor = CaretFirst ? E : S;
  Invalidate();
}

void TMultilineTextField::ClearText()
{
  const TEditScope Scope(this, "Clear Text");
  SetParagraphsFromText(TString());
}

void TMultilineTextField::ReleaseFocusIfFocused()
{
  if (HasFocus())
  {
    ReleaseFocus();
  }
}

void TMultilineTextField::TakeFocusIfEditable()
{
  if (!HasFocus() && !mReadOnly)
  {
    TakeFocus();
  }
}

// --- Context menu

namespace
{
  // Builds an entry that calls pAction on the field, with Control plus ScanCode as its shortcut.
  // The name is translated here, so callers pass the untranslated text.
  TPtr<TMenuEntry> SNewEntry(TMultilineTextField* pField, void (TMultilineTextField::*pAction)(),
    const char16_t* pName, TKeyboardKey::TScanCode ScanCode, bool Enabled)
  {
    TPtr<TMenuEntry> pEntry(new TMenuEntry(TFunctionPtr<void>(pField, pAction)));
    pEntry->SetName(TStringTranslation::Translate(TString(pName)));
    pEntry->SetShortcutKey(TKeyboardKey(ScanCode, TKeyboardKey::kControl));
    pEntry->SetEnabled(Enabled);
    return pEntry;
  }
}

void TMultilineTextField::OpenContextMenu(const TPointT<int>& Point)
{
  TList<TPtr<TMenuEntry> > Entries;
  // The enabled states are computed once while the menu is built, from the selection, text and
  // clipboard at that moment.
  const bool Selection = HasSelection();
  if (mReadOnly)
  {
    Entries.Append(SNewEntry(this, &TMultilineTextField::CopySelection, u"Copy",
      TKeyboardKey::kKeyC, Selection));
    Entries.Append(SNewEntry(this, &TMultilineTextField::SelectAll, u"Select All",
      TKeyboardKey::kKeyA, HasText()));
  }
  else
  {
    TClipboard* pClipboard = TClipboard::SSystemClipboard();
    Entries.Append(SNewEntry(this, &TMultilineTextField::SelectAll, u"Select All",
      TKeyboardKey::kKeyA, HasText()));
    TPtr<TMenuEntry> pCut = SNewEntry(this, &TMultilineTextField::CutSelection, u"Cut",
      TKeyboardKey::kKeyX, Selection);
    pCut->SetSeparator(true, TString());
    Entries.Append(pCut);
    Entries.Append(SNewEntry(this, &TMultilineTextField::CopySelection, u"Copy",
      TKeyboardKey::kKeyC, Selection));
    // Without a system clipboard the pointer is null and the entry is disabled, just as for an
    // empty clipboard.
    Entries.Append(SNewEntry(this, &TMultilineTextField::Paste, u"Paste",
      TKeyboardKey::kKeyV, pClipboard && pClipboard->HasContent()));
    if (mFindAndReplaceEnabled)
    {
      TPtr<TMenuEntry> pFind = SNewEntry(this, &TMultilineTextField::ShowFindAndReplacePanel,
        u"Find & Replace...", TKeyboardKey::kKeyF, !IsFindAndReplacePanelEditing());
      pFind->SetSeparator(true, TString());
      Entries.Append(pFind);
    }
  }
  // The menu's window owns it from here on.
  new TContextMenu(this, TString(), Entries, Point, !mReadOnly, false);
}
