/*
 * Implements a one-line text input that shows its value through a background view while idle and
 * draws its own edit buffer, selection and caret while editing. Gaining the focus opens the
 * editor, in place or in a separate edit window whose field is mirrored back here. A key works on
 * a TKeyEdit copy, which FinishKeyEdit puts into the buffer; the buffer reaches the value when an
 * in-place edit is applied, or after each edit if mUpdatesValueWhileEditing is set. mCaret,
 * mAnchor and mFirstVisible are indices into the buffer and have to be clamped whenever its text
 * changes.
 */
#include "Framework/Views/Source/TextField.h"

#include "Framework/Application/Source/Clipboard.h"
#include "Framework/Application/Source/KeyboardEvent.h"
#include "Framework/CoreTypes/Source/System.h"
#include "Framework/Graphics/Source/Cursor.h"
#include "Framework/Graphics/Source/Surface.h"
#include "Framework/Graphics/Source/TextFitting.h"
#include "Framework/Skin/Source/Skin.h"
#include "Framework/Skin/Source/SkinColorRules.h"
#include "Framework/Skin/Source/SkinRoutines.h"
#include "Framework/Skin/Source/SkinText.h"
#include "Framework/Views/Source/BackgroundView.h"
#include "Framework/Views/Source/MainFrameView.h"
#include "Framework/Views/Source/TextFieldWindow.h"
#include "Framework/Views/Source/ViewWindow.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

const char* gIntegerFormat = "%d";
// Seventeen significant digits let a double survive the way through text; 0.1 comes out as
// 0.10000000000000001.
const char* gFloatFormat = "%.17lg";

namespace
{
bool sUsesEditWindows = false;

const float kCaretBlinkMs = 400.0f;
const float kAutoScrollMs = 25.0f;

// Tells which types make TextOrigin keep two pixels free at the top and bottom. The range test
// depends on the order of the enum values from kInnerBody to kDarkInnerBody.
bool gIsFramedBackground(int Type)
{
  return Type == TBackgroundView::kRoundedMainPanel ||
    (Type >= TBackgroundView::kInnerBody && Type <= TBackgroundView::kDarkInnerBody);
}

// Holds a field for a scope in which its handlers may release it.
class THeldField
{
public:
  explicit THeldField(TTextField* pField) : mpField(pField) { }

private:
  TPtr<TTextField> mpField;
};
}

TTextField::TTextField(TObservableBaseType<TString>* pValue, int BackgroundType)
  : mCaret(0), mFirstVisible(0), mAnchor(0), mCaretVisible(false), mHistoryIndex(0),
    mTakesTextInput(true), mNumeric(false), mUpperCase(false), mPassword(false),
    mShortensInMiddle(false), mIgnoresRepeatedEdits(false), mUpdatesValueWhileEditing(false),
    mReadOnly(false), mRightToLeft(-1), mSelecting(false), mFocusClick(false), mOpeningEditWindow(false),
    mBackgroundVariant(0), mpKeyHandlerObject(nullptr),
    mKeyHandler(nullptr)
{
  // The three observers have to exist before SetValue at the end, which registers the first two of
  // them.
  mpValueObserver = TPtr<TForwardingObserver<TTextField> >(
    new TForwardingObserver<TTextField>(this, &TTextField::OnValueChanged));
  mpBufferObserver = TPtr<TForwardingObserver<TTextField> >(
    new TForwardingObserver<TTextField>(this, &TTextField::OnEditBufferChanged));
  mpWindowFieldObserver = TPtr<TForwardingObserver<TTextField> >(
    new TForwardingObserver<TTextField>(this, &TTextField::OnEditWindowTextChanged));
  SetValue(pValue, BackgroundType);
}

TTextField::~TTextField()
{
  // The observers forward to this object, so they are detached before its members go; a value that
  // lives on would otherwise notify a destroyed field.
  StopObservingEditWindowField();
  mEditBuffer.RemoveObserver(mpBufferObserver.Object());
  if (TObservableBaseType<TString>* pValue = mpValue.Object())
  {
    pValue->RemoveObserver(mpValueObserver.Object());
  }
}

void TTextField::SSetUsesEditWindows(bool Uses)
{
  sUsesEditWindows = Uses;
}

bool TTextField::SUsesEditWindows()
{
  return sUsesEditWindows;
}

TString TTextField::SMaskedText(const TString& Text)
{
  // One mask character per character keeps the length equal, so caret and selection indices of the
  // buffer also fit the masked text.
  TString Masked;
  for (int i = 0; i < Text.Size(); ++i)
  {
    Masked.AppendChar(skPasswordChar);
  }
  return Masked;
}

TString TTextField::SClipboardTextAsLine()
{
  TString Text;
  if (TClipboard* pClipboard = TClipboard::SSystemClipboard())
  {
    pClipboard->GetText(Text);
  }
  TString Line;
  const TList<TString> Lines = Text.Paragraphs();
  for (int i = 0; i < Lines.Size(); ++i)
  {
    TString Part = Lines[i];
    Part.TabsToSpaces(2);
    Part.Strip();
    // Blank lines add nothing, not even a space: the lines "one", "" and "two" give "one two".
    if (Part.IsNotEmpty())
    {
      if (Line.IsNotEmpty())
      {
        Line.AppendChar(u' ');
      }
      Line.Append(Part);
    }
  }
  return Line;
}

void TTextField::SetValue(TObservableBaseType<TString>* pValue, int BackgroundType)
{
  // The same observer object serves one value after another, so it has to leave the old value
  // first; otherwise changes of the old one would still arrive here. A null value is allowed and
  // reads as empty text.
  if (TObservableBaseType<TString>* pOld = mpValue.Object())
  {
    pOld->RemoveObserver(mpValueObserver.Object());
  }
  mpValue = pValue;
  if (pValue)
  {
    pValue->AddObserver(TObservable::TObserverCallback(mpValueObserver.Object(),
      &TForwardingObserver<TTextField>::OnNotification), TObservable::kDeliverDirect);
  }
  // Setup also replaces the background view and sets the size to 80 by 18, so a font or size
  // chosen before this call has to be set again.
  Setup(BackgroundType);
}

TObservableBaseType<TString>* TTextField::Value() const
{
  return mpValue.Object();
}

void TTextField::Setup(int BackgroundType)
{
  SetLosesFocusOnOutsideClick(true);
  SetCursor(10);
  SetEventOrder(0);
  SetDrawOrder(0);
  // Taking the observer off first keeps a repeated Setup from registering it twice and the reload
  // from being reported.
  mEditBuffer.RemoveObserver(mpBufferObserver.Object());
  mEditBuffer.SetValue(mpValue ? mpValue->Value() : TString());
  mEditBuffer.AddObserver(TObservable::TObserverCallback(mpBufferObserver.Object(),
    &TForwardingObserver<TTextField>::OnNotification), TObservable::kDeliverDirect);
  if (mpBackgroundView)
  {
    RemoveSubview(mpBackgroundView.Object());
  }
  mpBackgroundView = TPtr<TBackgroundView>(new TBackgroundView(TBackgroundView::kBodyPanel));
  mpBackgroundView->SetType(BackgroundType);
  AddSubview(mpBackgroundView.Object());
  SetSize(80, 18);
  if (mpBackgroundView)
  {
    mpBackgroundView->SetSize(Size());
  }
  UpdateDisplayText();
}

// During an edit this is the buffer, which may differ from the value until the edit is applied.
TString TTextField::Text() const
{
  if (IsEditing())
  {
    return mEditBuffer.Value();
  }
  return mpValue ? mpValue->Value() : TString();
}

void TTextField::SetText(const TString& Text)
{
  if (IsEditing())
  {
    // While editing, the new text goes to the buffer and leaves the value alone; otherwise it goes
    // to the value, whose notification refreshes the display.
    mEditBuffer.SetValue(Text);
    mCaret = mAnchor = Text.Size();
    ScrollToCaret();
    Invalidate();
  }
  else if (TObservableBaseType<TString>* pValue = mpValue.Object())
  {
    pValue->SetValue(Text);
  }
}

bool TTextField::IsEditing() const
{
  if (HasFocus())
  {
    return true;
  }
  // An open edit window counts as editing because OpenEditor gives the focus away in that mode, so
  // the focus alone would not tell.
  const TTextFieldWindow* pWindow = mpEditWindow.Object();
  return pWindow && pWindow->IsOpen();
}

bool TTextField::UsesEditWindow() const
{
  if (!sUsesEditWindows)
  {
    return false;
  }
  TMainFrameView* pMainFrame = MainFrameView();
  TMainFrameWindowLink* pLink = pMainFrame ? pMainFrame->Window() : nullptr;
  TWindow* pWindow = pLink ? pLink->LinkedWindow() : nullptr;
  if (!pWindow || !TSystem::ApplicationHandle())
  {
    return false;
  }
  // Edit windows are used just for fields in the window whose platform handle equals the
  // application handle; fields in other windows edit in place.
  if (pWindow->PlatformWindowHandle() != (unsigned long)(uintptr_t)TSystem::ApplicationHandle())
  {
    return false;
  }
  // The field inside an edit window has to edit in place, or it would open a further window for
  // itself.
  return dynamic_cast<TTextFieldWindow*>(pWindow) == nullptr;
}

void TTextField::BeginEditing()
{
  if (IsEditing() || mReadOnly)
  {
    return;
  }
  if (UsesEditWindow())
  {
    OpenEditor(MainFrameView() ? MainFrameView()->FocusedView() : nullptr);
    return;
  }
  // Taking the focus leads through OnKeyboardFocusChanged to OpenEditor, which fills the buffer.
  TakeFocus();
  // OpenEditor may have noted a pressed mouse button over the field. An edit begun by a call has
  // no click of its own to spare, so the next click may place the caret.
  mFocusClick = false;
}

void TTextField::OnKeyboardFocusChanged(TView* pOldFocus, TView* pNewFocus, bool InFocusedRoot)
{
  TFocusRootView::OnKeyboardFocusChanged(pOldFocus, pNewFocus, InFocusedRoot);
  // OpenEditor is moving the focus itself at this moment; reacting would apply the edit or open a
  // second editor.
  if (mOpeningEditWindow)
  {
    return;
  }
  // A focus taken straight from this field names it as the old and the new
  // focus of its own release: the loss is that it no longer has the focus.
  if (pOldFocus == this && (pNewFocus != this || !HasFocus()) && !mpEditWindow)
  {
    ApplyEditedText();
  }
  else if (pNewFocus == this && pOldFocus != this)
  {
    OpenEditor(pOldFocus);
  }
}

void TTextField::OpenEditor(TView* pPreviousFocus)
{
  // In window mode the steps are ordered: the focus goes back first, then the window is created,
  // and then its field is observed so that its edits show up here.
  if (UsesEditWindow())
  {
    TMainFrameView* pMainFrame = MainFrameView();
    TMainFrameWindowLink* pLink = pMainFrame ? pMainFrame->Window() : nullptr;
    TWindow* pParent = pLink ? pLink->LinkedWindow() : nullptr;
    // The edited field never keeps the focus: it goes back through the
    // focus machinery, which must not apply this field's edit.
    mOpeningEditWindow = true;
    // The previous view gets the focus back if it can hold one, is another view and sits in the
    // same main frame. Otherwise this field just lets go of it.
    TFocusRootView* pPrevious = dynamic_cast<TFocusRootView*>(pPreviousFocus);
    if (pPrevious && pPrevious != this && pPrevious->MainFrameView() == pMainFrame)
    {
      pPrevious->TakeFocus();
    }
    else if (HasFocus())
    {
      ReleaseFocus();
    }
    mOpeningEditWindow = false;
    const TPtr<TTextFieldWindow> pWindow(new TTextFieldWindow(pParent, this));
    mpEditWindow = pWindow.Object();
    ObserveEditWindowField(pWindow->Field());
    CallChangedFunction();
    return;
  }
  // Remembers that a mouse press brought the focus. OnLeftMouseDown then leaves the caret alone,
  // so the SelectAll below is not undone by the same click.
  if (IsInside(CurrentMousePosition().X(), CurrentMousePosition().Y()))
  {
    TCursor* pCursor = TSingleton<TCursor>::SInstance();
    mFocusClick = pCursor && (pCursor->IsLeftButtonDown() || pCursor->IsRightButtonDown());
  }
  mEditBuffer.SetValue(mpValue ? mpValue->Value() : TString());
  // Draw paints the buffer itself during an edit, so the background's copy is blanked to keep the
  // text from showing twice. UpdateDisplayText refuses to refill it until the edit is over.
  mpBackgroundView->SetText(TString());
  CallChangedFunction();
  // The timer drives the caret's blinking and the scrolling of a selection dragged past an edge.
  if (!IsTimerRunning())
  {
    StartFrameTimer(1);
  }
  ScrollToCaret();
  SelectAll();
  ResetCaretBlink();
  MirrorToOriginalField();
  Invalidate();
}

void TTextField::ApplyEditedText()
{
  // For an edit window the links in both directions are cut before the close is requested, so a
  // close that calls back finds no editor attached to this field. The hold keeps the window alive
  // until then. The steps further down belong to an in-place edit.
  if (TTextFieldWindow* pWindow = mpEditWindow.Object())
  {
    const TPtr<TTextFieldWindow> pHold(pWindow);
    StopObservingEditWindowField();
    pWindow->ForgetEditedField();
    mpEditWindow = nullptr;
    pWindow->RequestClose();
    return;
  }
  mSelecting = false;
  // Undo reaches back no further than the current edit, so the history, its index and the text
  // last compared against start afresh together.
  mHistory.DeleteRange(0, mHistory.Size());
  mHistoryIndex = 0;
  mLastRecordedState = TTextFieldHistory();
  // The value is written before the changed function runs, so a listener that reads it gets the
  // new text.
  WriteBufferToValue();
  UpdateDisplayText();
  CallChangedFunction();
  // Repeated because the changed function may have altered the text or the way it is shown.
  UpdateDisplayText();
  StopTimer();
  mCaretVisible = false;
  Invalidate();
}

void TTextField::EndEditing()
{
  if (!IsEditing())
  {
    return;
  }
  const THeldField Hold(this);
  if (mpEditWindow)
  {
    ApplyEditedText();
  }
  else
  {
    // The in-place edit is applied by the loss of focus: OnKeyboardFocusChanged calls
    // ApplyEditedText, so it must not be called here as well.
    ReleaseFocus();
  }
}

void TTextField::CancelEditing()
{
  if (!IsEditing())
  {
    return;
  }
  const THeldField Hold(this);
  // Cancelling is an ordinary end with the value's text put back into the buffer first. That text
  // is the value's present one, so it includes whatever mUpdatesValueWhileEditing has already
  // written.
  mEditBuffer.SetValue(mpValue ? mpValue->Value() : TString());
  EndEditing();
}

void TTextField::SetKeyHandler(void* pObject, TKeyHandler Handler)
{
  // The object is kept as a plain pointer and handed back with each key, so it has to outlive its
  // registration. A null handler turns the hook off.
  mpKeyHandlerObject = pObject;
  mKeyHandler = Handler;
}

void TTextField::SetEmptyText(const TString& Text)
{
  if (Text != mEmptyText)
  {
    mEmptyText = Text;
    Invalidate();
  }
}

void TTextField::SetBackgroundType(int Type)
{
  mpBackgroundView->SetType(Type);
}

int TTextField::BackgroundType() const
{
  return mpBackgroundView->Type();
}

int TTextField::FontIndex() const
{
  return mpBackgroundView->FontIndex();
}

const TString& TTextField::DisplayText() const
{
  // Holds the text as fitted to the width, and is empty during an in-place edit, since OpenEditor
  // blanks it.
  return mpBackgroundView->Text();
}

void TTextField::SetBackgroundVariant(int Variant)
{
  if (Variant != mBackgroundVariant)
  {
    mBackgroundVariant = Variant;
    Invalidate();
  }
}

void TTextField::SetFontIndex(int FontIndex)
{
  if (FontIndex != mpBackgroundView->FontIndex())
  {
    mpBackgroundView->SetFontIndex(FontIndex);
    UpdateDisplayText();
    Invalidate();
  }
}

void TTextField::SetPassword(bool Password)
{
  mPassword = Password;
  UpdateDisplayText();
}

void TTextField::SetShortensInMiddle(bool InMiddle)
{
  mShortensInMiddle = InMiddle;
  UpdateDisplayText();
}

bool TTextField::IsRightToLeft() const
{
  // A negative setting follows the system's input direction anew at each call; 1 forces right to
  // left and 0 left to right.
  if (mRightToLeft < 0)
  {
    return TSystem::CurrentTextInputWritingDirection() == TSystem::kRightToLeftWritingDirection;
  }
  return mRightToLeft == 1;
}

void TTextField::SelectAll()
{
  if (!IsEditing())
  {
    return;
  }
  const int Length = mEditBuffer.Value().Size();
  mAnchor = 0;
  mCaret = Length;
  // Without this the view stays where it was and a long text keeps showing its beginning, although
  // the caret is at the end. Fields shortened in the middle scroll to the end.
  if (mShortensInMiddle)
  {
    ScrollToCaret();
  }
  Invalidate();
}

void TTextField::SetSelection(int Start, int End)
{
  if (!IsEditing())
  {
    return;
  }
  const int Length = mEditBuffer.Value().Size();
  Start = std::max(0, Start);
  End = std::min(Length, End);
  // The caret goes to the end of the selection in reading direction. On a text of 5 characters,
  // SetSelection(2, 99) gives anchor 2 and caret 5 from left to right, and caret 2 and anchor 5
  // from right to left.
  if (IsRightToLeft())
  {
    mCaret = Start;
    mAnchor = End;
  }
  else
  {
    mAnchor = Start;
    mCaret = End;
  }
  ClampIndices();
  ScrollToCaret();
  Invalidate();
}

void TTextField::CollapseSelection()
{
  if (IsEditing())
  {
    mAnchor = mCaret;
    Invalidate();
  }
}

void TTextField::InsertText(const TString& Text, bool KeepSelected)
{
  if (!IsEditing() || Text.IsEmpty())
  {
    return;
  }
  // Has to run before the buffer changes, as it stores the state that Undo returns to.
  RecordUndoState();
  TString Buffer = mEditBuffer.Value();
  const int Start = std::min(mAnchor, mCaret);
  const int End = std::max(mAnchor, mCaret);
  // The ranges exclude their end. With "abcd", a selection from 1 to 3 and the text "XY", the
  // buffer becomes "aXYd" and the caret 3; KeepSelected puts the anchor at 1. Without a selection
  // nothing is deleted and this is a plain insertion.
  Buffer.DeleteRange(Start, End);
  Buffer.Insert(Start, Text);
  mCaret = IsRightToLeft() ? Start : Start + Text.Size();
  mAnchor = KeepSelected ? (IsRightToLeft() ? Start + Text.Size() : Start) : mCaret;
  // Caret and anchor are set first because a field observing this buffer copies them while
  // SetValue notifies it.
  mEditBuffer.SetValue(Buffer);
  ClampIndices();
  ScrollToCaret();
  SaveCurrentState();
  if (mUpdatesValueWhileEditing)
  {
    WriteBufferToValue();
  }
  // ScrollToCaret may have moved mFirstVisible after that notification, so the original field is
  // brought up to date once more.
  MirrorToOriginalField();
  Invalidate();
}

TString TTextField::SelectedText() const
{
  return mEditBuffer.Value().SubString(std::min(mAnchor, mCaret), std::max(mAnchor, mCaret));
}

TTextFieldWindow* TTextField::EditWindow() const
{
  return mpEditWindow.Object();
}

// -- history ------------------------------------------------------------------

void TTextField::RecordUndoState()
{
  const TString& Text = mEditBuffer.Value();
  // Caret moves alone add no entry, they just refresh the last recorded state.
  const bool Differs = Text != mLastRecordedState.mText;
  mLastRecordedState = TTextFieldHistory(Text, mCaret, mFirstVisible, mAnchor);
  if (Differs)
  {
    // An edit made after some undo steps drops the entries from the index on, so they can no
    // longer be redone.
    mHistory.DeleteRange(std::min(mHistoryIndex, mHistory.Size()), mHistory.Size());
    mHistory.Append(mLastRecordedState);
    mHistoryIndex = mHistory.Size();
  }
}

void TTextField::SaveCurrentState()
{
  mStateAfterLastEdit = TTextFieldHistory(mEditBuffer.Value(), mCaret, mFirstVisible, mAnchor);
}

void TTextField::RestoreState(const TTextFieldHistory& State)
{
  mEditBuffer.SetValue(State.mText);
  mCaret = State.mCaret;
  mFirstVisible = State.mFirstVisible;
  mAnchor = State.mAnchor;
  ClampIndices();
  Invalidate();
}

void TTextField::Undo()
{
  // With "x" in the field, typing "a" and "b" leaves "x" and "xa" in the history and the index at
  // 2, while the buffer holds "xab". Two undo steps bring back "xa" and then "x". A further one,
  // at index 0, reloads the value and selects it all.
  if (mHistory.IsEmpty())
  {
    return;
  }
  if (mHistoryIndex > 0)
  {
    --mHistoryIndex;
    RestoreState(mHistory[mHistoryIndex]);
  }
  else
  {
    mEditBuffer.SetValue(mpValue ? mpValue->Value() : TString());
    SelectAll();
  }
}

void TTextField::Redo()
{
  if (mHistoryIndex + 1 < mHistory.Size())
  {
    ++mHistoryIndex;
    RestoreState(mHistory[mHistoryIndex]);
  }
  else if (mHistoryIndex < mHistory.Size())
  {
    // The newest text is not in the history, since entries are made before an edit. The last redo
    // step therefore takes it from mStateAfterLastEdit and sets the index past the end, where it
    // stood before the first undo.
    mHistoryIndex = mHistory.Size();
    RestoreState(mStateAfterLastEdit);
  }
  Invalidate();
}

// -- display and geometry -----------------------------------------------------

void TTextField::UpdateDisplayText()
{
  if (IsEditing() || !mpBackgroundView)
  {
    return;
  }
  const TString Source = mPassword ? SMaskedText(Text()) : Text();
  // Without a width there is nothing to fit the text to, so it is stored whole; Resized fits it
  // later.
  if (Width() <= 0)
  {
    mpBackgroundView->SetText(Source);
  }
  else if (mShortensInMiddle)
  {
    mpBackgroundView->SetText(gShortenTextInMiddle(Source, Width() - 2, FontIndex()));
  }
  else
  {
    mpBackgroundView->SetText(gShortenTextAtEnd(Source, Width() - 2, FontIndex(), -1));
  }
  Invalidate();
}

TString TTextField::ToolTipText() const
{
  // A password must not appear in a tool tip. Otherwise the tip shows the full text, and just when
  // the field had to shorten it.
  if (mPassword || IsEditing())
  {
    return TString();
  }
  const TString Full = Text();
  return DisplayText() != Full ? Full : TString();
}

int TTextField::LineHeight() const
{
  // The sample has a capital and a descender, so the height does not depend on the text being
  // edited. The lower limit of 1 keeps it positive.
  return std::max(1, gTextHeight(TString("Ag"), FontIndex()));
}

int TTextField::CaretHeight() const
{
  return LineHeight() + 2;
}

TPointT<int> TTextField::TextOrigin() const
{
  const int Top = gIsFramedBackground(BackgroundType()) ? 2 : 0;
  // Centers the caret's height in the room inside the frame. In a framed field of height 18 with a
  // line height of 10 the caret takes 12 of 14 pixels, so the text starts 2 + 1 = 3 pixels below
  // the top.
  const int Room = Height() - (gIsFramedBackground(BackgroundType()) ? 4 : 0);
  const int Y = AbsolutePosition().Y() + Top + (Room - CaretHeight()) / 2;
  return TPointT<int>(AbsolutePosition().X() + 4, Y);
}

TString TTextField::ShownBuffer() const
{
  // Measuring, hit testing and drawing all use this text, so a password's caret lines up with the
  // mask characters and not with the hidden ones.
  return mPassword ? SMaskedText(mEditBuffer.Value()) : mEditBuffer.Value();
}

TString TTextField::VisibleText() const
{
  const TString Shown = ShownBuffer();
  const int First = std::min(mFirstVisible, Shown.Size());
  int End = First;
  // Measures the whole run anew for each added character and stops at the first that no longer
  // fits; the result is empty if not even one does.
  while (End < Shown.Size() && gTextWidth(Shown.SubString(First, End + 1), FontIndex()) <=
    AvailableWidth())
  {
    ++End;
  }
  return Shown.SubString(First, End);
}

TPointT<int> TTextField::CaretPosition() const
{
  const TString Shown = ShownBuffer();
  const int First = std::min(mFirstVisible, Shown.Size());
  // A caret scrolled out to the left is treated as standing at the first visible character, so the
  // position does not fall left of the text.
  const int Caret = std::max(First, std::min(mCaret, Shown.Size()));
  const TPointT<int> Origin = TextOrigin();
  return TPointT<int>(Origin.X() + gTextWidth(Shown.SubString(First, Caret), FontIndex()),
    Origin.Y());
}

int TTextField::CharIndexAt(int X) const
{
  const TString Shown = ShownBuffer();
  const int First = std::min(mFirstVisible, Shown.Size());
  // Walks back from the end of the visible text until X lies past the middle of the character
  // before the index. With characters 10 wide and X at 20, index 3 fails (20 + 4 + 5 = 29) and
  // index 2 holds (10 + 4 + 5 = 19). The 4 is the left margin from TextOrigin. An X left of the
  // text gives the first visible index.
  int Index = First + VisibleText().Size();
  const int Relative = X - AbsolutePosition().X();
  while (Index > First)
  {
    const int Before = gTextWidth(Shown.SubString(First, Index - 1), FontIndex());
    const int CharWidth = gTextWidth(Shown.SubString(Index - 1, Index), FontIndex());
    if (Before + 4 + CharWidth / 2 < Relative)
    {
      break;
    }
    --Index;
  }
  return Index;
}

void TTextField::ScrollToCaret()
{
  const TString Shown = ShownBuffer();
  const int Available = AvailableWidth();
  mFirstVisible = std::min(mFirstVisible, Shown.Size());
  // After a deletion, hidden characters at the left move back in as long as the whole rest of the
  // text fits; otherwise the field would show empty space at its end.
  if (mFirstVisible > 0 && gTextWidth(Shown.SubString(mFirstVisible - 1), FontIndex()) <= Available)
  {
    while (mFirstVisible > 0 &&
      gTextWidth(Shown.SubString(mFirstVisible - 1), FontIndex()) <= Available)
    {
      --mFirstVisible;
    }
  }
  // A caret at or left of the visible part becomes the first visible character.
  if (mFirstVisible >= mCaret)
  {
    mFirstVisible = std::max(0, mCaret);
    return;
  }
  if (gTextWidth(Shown.SubString(mFirstVisible, mCaret), FontIndex()) < Available)
  {
    return;
  }
  // Finds the leftmost start that still keeps the caret inside. With characters 10 wide, 50 pixels
  // available and the caret at 12, four characters fit below 50, so the view starts at 8.
  int Start = mCaret;
  while (Start > 0 && gTextWidth(Shown.SubString(Start - 1, mCaret), FontIndex()) < Available)
  {
    --Start;
  }
  mFirstVisible = Start;
}

void TTextField::ResetCaretBlink()
{
  // Restarting the interval keeps the caret visible while the user types or moves it.
  mCaretBlinkTime.Start();
  mCaretVisible = true;
  Invalidate();
}

void TTextField::ClampIndices()
{
  const int Length = mEditBuffer.Value().Size();
  mCaret = std::clamp(mCaret, 0, Length);
  mAnchor = std::clamp(mAnchor, 0, Length);
  mFirstVisible = std::clamp(mFirstVisible, 0, Length);
}

void TTextField::WriteBufferToValue()
{
  if (TObservableBaseType<TString>* pValue = mpValue.Object())
  {
    pValue->SetValue(mEditBuffer.Value());
  }
}

void TTextField::CallChangedFunction()
{
  // The listener may release the field, which would otherwise be destroyed in the middle of the
  // call.
  const THeldField Hold(this);
  mChangedFunction();
}

void TTextField::Resized()
{
  if (mpBackgroundView)
  {
    mpBackgroundView->SetSize(Size());
  }
  UpdateDisplayText();
}

void TTextField::OnVisibilityChanged()
{
  TFocusRootView::OnVisibilityChanged();
  if (!IsVisibleInTree())
  {
    // A hidden field cannot be edited further, so its edit is ended and applied, not cancelled.
    EndEditing();
  }
}

// -- drawing ------------------------------------------------------------------

void TTextField::Draw(TSurface* pSurface)
{
  TSkin* pSkin = gCurrentSkin();
  if (!pSkin || !pSurface)
  {
    return;
  }
  const TRectT<int> Rect = AbsoluteRect();
  const TColor TextColor = mpBackgroundView->TextColor();
  // Outside an edit the background view holds the text, so just the hint for an empty field is
  // left to draw here.
  if (!IsEditing())
  {
    if (Text().IsEmpty() && mEmptyText.IsNotEmpty())
    {
      const TColor Back = gSkinColor(kMainBackColor);
      // Each channel is the average of text and background color: 200 and 100 give 150.
      const TColor Hint(std::min(255, (TextColor.Red() + Back.Red()) * 128 / 256),
        std::min(255, (TextColor.Green() + Back.Green()) * 128 / 256),
        std::min(255, (TextColor.Blue() + Back.Blue()) * 128 / 256));
      pSkin->DrawText(pSurface, Rect, gShortenTextAtEnd(mEmptyText, Width() - 2, 3, -1), 0,
        Hint, 3);
    }
    return;
  }
  const TClipRectRestorer Restorer(pSurface);
  const TPointT<int> Origin = TextOrigin();
  const int LineBox = CaretHeight();
  const TRectT<int> Clip(Rect.Left() + 1, Origin.Y(), std::max(0, Width() - 6), LineBox);
  TRectT<int> Clipped = pSurface->ClipRect();
  // Intersecting keeps the drawing inside the clip that is already set, and the restorer puts that
  // one back on every way out.
  Clipped.Intersect(Clip);
  pSurface->SetClipRect(Clipped);
  const TString Visible = VisibleText();
  const int First = mFirstVisible;
  // Turns buffer indices into indices of the visible text. With the first visible character at 3,
  // a selection from 1 to 5 becomes 0 to 2; one that is scrolled out completely collapses and is
  // drawn as plain text.
  const int SelStart = std::clamp(std::min(mAnchor, mCaret) - First, 0, Visible.Size());
  const int SelEnd = std::clamp(std::max(mAnchor, mCaret) - First, 0, Visible.Size());
  const int FarRight = Origin.X() + AvailableWidth() + 100;
  if (SelStart == SelEnd)
  {
    pSkin->DrawText(pSurface, TRectT<int>(Origin.X(), Origin.Y(), FarRight, LineBox), Visible, 0,
      TextColor, FontIndex());
  }
  else
  {
    const TString Before = Visible.SubString(0, SelStart);
    const TString Selected = Visible.SubString(SelStart, SelEnd);
    const TString After = Visible.SubString(SelEnd);
    const int X1 = Origin.X() + gTextWidth(Before, FontIndex());
    const int X2 = X1 + gTextWidth(Selected, FontIndex());
    pSkin->DrawText(pSurface, TRectT<int>(Origin.X(), Origin.Y(), FarRight, LineBox), Before, 0,
      TextColor, FontIndex());
    // The fill comes between the texts: drawn later, it would cover the selected characters.
    pSurface->FillRect(TRectT<int>(X1, Origin.Y(), X2 - X1, LineBox), SelectionBackColor(), 1.0f);
    pSkin->DrawText(pSurface, TRectT<int>(X1, Origin.Y(), FarRight, LineBox), Selected, 0,
      SelectionFontColor(), FontIndex());
    pSkin->DrawText(pSurface, TRectT<int>(X2, Origin.Y(), FarRight, LineBox), After, 0,
      TextColor, FontIndex());
  }
  if (mCaretVisible)
  {
    pSkin->DrawTextCursor(pSurface, CaretPosition(), LineBox);
  }
}

// -- timer and mouse ----------------------------------------------------------

void TTextField::OnTimer()
{
  if (!IsEditing() || !IsVisibleInTree())
  {
    return;
  }
  if (mCaretBlinkTime.DiffInMs() > kCaretBlinkMs)
  {
    mCaretBlinkTime.Start();
    mCaretVisible = !mCaretVisible;
    Invalidate();
  }
  // A mouse held still beyond an edge sends no moves, so the timer scrolls one character per
  // interval. The anchor stays, and the caret follows the mouse, which extends the selection.
  if (mSelecting && mAutoScrollTime.DiffInMs() > kAutoScrollMs)
  {
    mAutoScrollTime.Start();
    const TPointT<int> Mouse = CurrentMousePosition();
    const TString Shown = ShownBuffer();
    if (Mouse.X() < AbsolutePosition().X())
    {
      if (mFirstVisible > 0)
      {
        --mFirstVisible;
        mCaret = CharIndexAt(Mouse.X());
        Invalidate();
      }
    }
    else if (Mouse.X() >= AbsolutePosition().X() + Width())
    {
      const int First = mFirstVisible;
      // Stops once the end of the text is in view, so the text does not scroll away to the left.
      if (First + VisibleText().Size() < Shown.Size() &&
        gTextWidth(Shown.SubString(First), FontIndex()) >= AvailableWidth())
      {
        ++mFirstVisible;
        mCaret = CharIndexAt(Mouse.X());
        Invalidate();
      }
    }
  }
}

bool TTextField::WantsMouseCapture(int X, int Y, int Flags)
{
  return !mReadOnly && IsInside(X, Y);
}

void TTextField::OnMouseCaptureEnded(int X, int Y, int Flags)
{
  mSelecting = false;
  mFocusClick = false;
}

bool TTextField::WantsFocusOnClick(int X, int Y, int Flags)
{
  return !mReadOnly && TFocusRootView::WantsFocusOnClick(X, Y, Flags);
}

bool TTextField::OnLeftMouseDown(int X, int Y, int Flags)
{
  // While an edit window is open the caret belongs to its field, so clicks here are left to
  // others.
  if (!IsEditing() || mpEditWindow)
  {
    return false;
  }
  // The press that brought the focus keeps everything selected. Later ones place the caret, and
  // with Shift the anchor stays so that the selection grows or shrinks.
  if (!mFocusClick && !mSelecting)
  {
    mSelecting = true;
    mAutoScrollTime.Start();
    const int Index = CharIndexAt(X);
    const int OldCaret = mCaret;
    const int OldAnchor = mAnchor;
    mCaret = Index;
    if (!(Flags & kMouseFlagShift))
    {
      mAnchor = Index;
    }
    if (mCaret != OldCaret || mAnchor != OldAnchor)
    {
      ResetCaretBlink();
    }
  }
  mFocusClick = false;
  return true;
}

bool TTextField::OnMouseDrag(int X, int Y, int Flags)
{
  if (IsEditing() && mSelecting)
  {
    const int Index = CharIndexAt(X);
    if (Index != mCaret)
    {
      mCaret = Index;
      MirrorToOriginalField();
      Invalidate();
    }
    return true;
  }
  return false;
}

bool TTextField::OnLeftMouseUp(int X, int Y, int Flags)
{
  // An up event flagged as auto-repeat does not end the selection.
  if (!(Flags & kMouseFlagAutoRepeat))
  {
    mSelecting = false;
    mFocusClick = false;
  }
  return IsEditing();
}

bool TTextField::OnLeftMouseDoubleClick(int X, int Y, int Flags)
{
  if (!IsEditing() || mpEditWindow)
  {
    return false;
  }
  const TString& Buffer = mEditBuffer.Value();
  const int Index = std::min(CharIndexAt(X), Buffer.Size());
  if (Buffer.IsNotEmpty())
  {
    // A click behind the last character looks at the last one, so the index stays inside the
    // buffer.
    const int Probe = Index < Buffer.Size() ? Index : Index - 1;
    const bool Separator = TString::SIsSeperatorChar(Buffer[Probe]);
    int Start = Probe;
    int End = Probe + 1;
    // Grows in both directions over characters of the same kind. In "foo  bar" index 1 selects 0
    // to 3, and index 4, if spaces are separators, the gap from 3 to 5.
    while (Start > 0 && TString::SIsSeperatorChar(Buffer[Start - 1]) == Separator)
    {
      --Start;
    }
    while (End < Buffer.Size() && TString::SIsSeperatorChar(Buffer[End]) == Separator)
    {
      ++End;
    }
    if (IsRightToLeft())
    {
      mAnchor = End;
      mCaret = Start;
    }
    else
    {
      mAnchor = Start;
      mCaret = End;
    }
    ResetCaretBlink();
    MirrorToOriginalField();
  }
  mSelecting = false;
  mFocusClick = false;
  return true;
}

// -- keys ---------------------------------------------------------------------

// One key's edit of the buffer: the text it edits, the selection it began
// with and what the key did.
struct TTextField::TKeyEdit
{
  TString mBuffer;
  int mSelectionStart = 0;
  int mSelectionEnd = 0;
  bool mHasSelection = false;
  bool mRightToLeft = false;
  // A repeated key of a field that ignores repeated edits.
  bool mRefused = false;
  // Set by select all and copy, so that FinishKeyEdit does not collapse the selection.
  bool mKeepsSelection = false;
  // Cleared when the key did nothing to the text; FinishKeyEdit then leaves the selection as it
  // is.
  bool mTyped = true;
};

bool TTextField::OnKey(const TKeyboardKey& Key, int Type, bool IsAutoRepeat)
{
  if (mReadOnly || !IsEditing())
  {
    return false;
  }
  if (Key.IsModifierKey())
  {
    return true;
  }
  mSelecting = false;
  // The handler sees key releases too, but the field itself acts on presses. No member may be used
  // after a handler took the key, because the handler may have released the field.
  if (PassKeyToHandler(Key, Type, IsAutoRepeat) || Type == TKeyboardEvent::kKeyUp)
  {
    return true;
  }
  const int Scan = Key.ScanCode();
  if (Scan == TKeyboardKey::kKeyReturn || Scan == TKeyboardKey::kKeyNumpadEnter ||
    Scan == TKeyboardKey::kKeyEscape)
  {
    // Repeats of a held key are swallowed, so it ends the edit once. The return below skips the
    // other steps, as the field may be gone by then.
    if (!IsAutoRepeat)
    {
      if (Scan == TKeyboardKey::kKeyEscape)
      {
        CancelEditing();
      }
      else
      {
        EndEditing();
      }
    }
    return true;
  }
  if (!UndoOrRedoByKey(Key))
  {
    // The window's field does the typing in this mode; the key counts as handled but changes
    // nothing here.
    if (mpEditWindow)
    {
      return true;
    }
    EditByKey(Key, IsAutoRepeat);
  }
  if (mUpdatesValueWhileEditing)
  {
    WriteBufferToValue();
  }
  MirrorToOriginalField();
  Invalidate();
  return true;
}

bool TTextField::PassKeyToHandler(const TKeyboardKey& Key, int Type, bool IsAutoRepeat)
{
  if (!mKeyHandler)
  {
    return false;
  }
  // The handler may release the field.
  const TWeakPtr<TTextField> pThis(this);
  if (!mKeyHandler(mpKeyHandlerObject, Key, Type, IsAutoRepeat))
  {
    return false;
  }
  if (pThis)
  {
    ResetCaretBlink();
  }
  return true;
}

bool TTextField::UndoOrRedoByKey(const TKeyboardKey& Key)
{
  const int Modifiers = Key.Modifiers();
  const bool Control = (Modifiers & TKeyboardKey::kControl) != 0;
  const bool Shift = (Modifiers & TKeyboardKey::kShift) != 0;
  const bool Alt = (Modifiers & TKeyboardKey::kAlt) != 0;
  const int Scan = Key.ScanCode();
  // Handled ahead of EditByKey, which would record a new undo state and cut off the steps to redo.
  if (Control && !Shift && !Alt && Scan == TKeyboardKey::kKeyZ)
  {
    Undo();
    return true;
  }
  if ((Control && !Shift && Scan == TKeyboardKey::kKeyY) ||
    (Control && Shift && Scan == TKeyboardKey::kKeyZ))
  {
    Redo();
    return true;
  }
  return false;
}

void TTextField::EditByKey(const TKeyboardKey& Key, bool IsAutoRepeat)
{
  // The helpers change this copy but move mCaret directly. The buffer is set once at the end, so
  // its observers see one change per key.
  TKeyEdit Edit;
  Edit.mBuffer = mEditBuffer.Value();
  RecordUndoState();
  Edit.mRightToLeft = IsRightToLeft();
  Edit.mRefused = IsAutoRepeat && mIgnoresRepeatedEdits;
  Edit.mSelectionStart = std::min(mAnchor, mCaret);
  Edit.mSelectionEnd = std::max(mAnchor, mCaret);
  Edit.mHasSelection = Edit.mSelectionStart != Edit.mSelectionEnd;

  const int Modifiers = Key.Modifiers();
  const bool Control = (Modifiers & TKeyboardKey::kControl) != 0;
  const bool Shift = (Modifiers & TKeyboardKey::kShift) != 0;
  const bool Alt = (Modifiers & TKeyboardKey::kAlt) != 0;
  const int Scan = Key.ScanCode();
  switch (Scan)
  {
  case TKeyboardKey::kKeyLeft:
  case TKeyboardKey::kKeyRight:
  case TKeyboardKey::kKeyHome:
  case TKeyboardKey::kKeyEnd:
    MoveCaretByKey(Edit, Scan, Control, Shift);
    break;
  case TKeyboardKey::kKeyDelete:
  case TKeyboardKey::kKeyBack:
    DeleteByKey(Edit, Scan, Control);
    break;
  case TKeyboardKey::kKeyTab:
    if (Edit.mRefused)
    {
      Edit.mTyped = false;
    }
    else
    {
      ReplaceSelection(Edit, TString("  "), !Edit.mRightToLeft);
    }
    break;
  default:
    // Control together with Alt is treated as typing, because AltGr is reported that way on
    // Windows and is needed for characters such as "@" on many layouts.
    if (Control && !Alt)
    {
      EditByShortcut(Edit, Scan);
    }
    else
    {
      TypeCharacter(Edit, Key);
    }
    break;
  }
  FinishKeyEdit(Edit, Key);
}

void TTextField::MoveCaretByKey(TKeyEdit& rEdit, int ScanCode, bool Control, bool Shift)
{
  const TString& Buffer = rEdit.mBuffer;
  switch (ScanCode)
  {
  case TKeyboardKey::kKeyLeft:
    if (Control)
    {
      mCaret = std::max(0, Buffer.FindNextWordOrSeparatorStart(mCaret, true));
    }
    else if (!rEdit.mHasSelection || Shift)
    {
      // May step to -1, or past the end in the case below; ClampIndices in FinishKeyEdit corrects
      // that.
      mCaret -= 1;
    }
    else
    {
      // Without Shift a selection collapses to the side of the arrow: from 2 to 5, Left gives 2
      // and Right gives 5.
      mCaret = rEdit.mSelectionStart;
      mAnchor = mCaret;
    }
    break;
  case TKeyboardKey::kKeyRight:
    if (Control)
    {
      mCaret = std::min(Buffer.Size(), Buffer.FindNextWordOrSeparatorStart(mCaret, false));
    }
    else if (!rEdit.mHasSelection || Shift)
    {
      mCaret += 1;
    }
    else
    {
      mCaret = rEdit.mSelectionEnd;
      mAnchor = mCaret;
    }
    break;
  case TKeyboardKey::kKeyHome:
    mCaret = 0;
    break;
  default:
    mCaret = Buffer.Size();
    break;
  }
}

void TTextField::DeleteByKey(TKeyEdit& rEdit, int ScanCode, bool Control)
{
  TString& rBuffer = rEdit.mBuffer;
  if (rEdit.mRefused)
  {
    rEdit.mTyped = false;
  }
  else if (rEdit.mHasSelection)
  {
    rBuffer.DeleteRange(rEdit.mSelectionStart, rEdit.mSelectionEnd);
    mCaret = rEdit.mSelectionStart;
  }
  else if (ScanCode == TKeyboardKey::kKeyDelete)
  {
    if (mCaret < rBuffer.Size())
    {
      int End = mCaret + 1;
      if (Control)
      {
        End = rBuffer.FindNextWordOrSeparatorStart(mCaret, false);
        // A word search that finds no later start in the text means deleting up to the end.
        if (End <= mCaret || End > rBuffer.Size())
        {
          End = rBuffer.Size();
        }
      }
      rBuffer.DeleteRange(mCaret, End);
    }
  }
  else if (mCaret > 0)
  {
    // Deletes to the left of the caret: in "abcd" with the caret at 3 the "c" goes and the caret
    // moves to 2. At 0 nothing happens.
    int Start = mCaret - 1;
    if (Control)
    {
      Start = std::max(0, rBuffer.FindNextWordOrSeparatorStart(mCaret, true));
    }
    rBuffer.DeleteRange(Start, mCaret);
    mCaret = Start;
  }
}

void TTextField::EditByShortcut(TKeyEdit& rEdit, int ScanCode)
{
  TString& rBuffer = rEdit.mBuffer;
  TClipboard* pClipboard = TClipboard::SSystemClipboard();
  switch (ScanCode)
  {
  case TKeyboardKey::kKeyA:
    rEdit.mKeepsSelection = true;
    mAnchor = 0;
    mCaret = rBuffer.Size();
    break;
  case TKeyboardKey::kKeyC:
    rEdit.mKeepsSelection = true;
    if (!mPassword && pClipboard && rEdit.mHasSelection)
    {
      pClipboard->SetText(rBuffer.SubString(rEdit.mSelectionStart, rEdit.mSelectionEnd));
    }
    break;
  case TKeyboardKey::kKeyX:
    // A password field removes the selection without copying it.
    if (!mPassword && pClipboard && rEdit.mHasSelection)
    {
      pClipboard->SetText(rBuffer.SubString(rEdit.mSelectionStart, rEdit.mSelectionEnd));
    }
    // Without a selection the range is empty, so the text and the caret stay as they are.
    rBuffer.DeleteRange(rEdit.mSelectionStart, rEdit.mSelectionEnd);
    mCaret = rEdit.mSelectionStart;
    break;
  case TKeyboardKey::kKeyV:
    if (rEdit.mRefused)
    {
      rEdit.mTyped = false;
    }
    else
    {
      PasteIntoEdit(rEdit);
    }
    break;
  case TKeyboardKey::kKeyK:
    // Cuts the whole line, whatever is selected; a password is deleted without being copied.
    if (!mPassword && pClipboard)
    {
      pClipboard->SetText(rBuffer);
    }
    rBuffer = TString();
    mCaret = 0;
    break;
  default:
    rEdit.mTyped = false;
    break;
  }
}

void TTextField::PasteIntoEdit(TKeyEdit& rEdit)
{
  const TString Line = SClipboardTextAsLine();
  // A numeric paste replaces the whole buffer, not just the selection. The text is parsed and
  // written anew, so "12 apples" gives "12", "3.50" gives "3.5" and text without a leading number
  // "0".
  if (mNumeric)
  {
    const std::string Number = Line.StdCString(TString::kUtf8);
    char Formatted[64];
    if (Line.Find(u'.') < 0)
    {
      std::snprintf(Formatted, sizeof(Formatted), gIntegerFormat,
        (int)std::strtol(Number.c_str(), nullptr, 10));
    }
    else
    {
      std::snprintf(Formatted, sizeof(Formatted), gFloatFormat,
        std::strtod(Number.c_str(), nullptr));
    }
    rEdit.mBuffer = TString(Formatted);
    mCaret = rEdit.mBuffer.Size();
  }
  else
  {
    ReplaceSelection(rEdit, Line, true);
  }
  // Shows the pasted text from its start; the ScrollToCaret that follows moves on just as far as
  // the caret needs.
  mFirstVisible = 0;
}

void TTextField::TypeCharacter(TKeyEdit& rEdit, const TKeyboardKey& Key)
{
  const TUnicodeChar Char = Key.TypedCharacter();
  // A character of 0 means that the key types nothing.
  if (rEdit.mRefused || Char == 0 || (mNumeric && !Key.IsNumericKey()))
  {
    rEdit.mTyped = false;
    return;
  }
  TString Typed;
  Typed.AppendChar((char16_t)Char);
  if (mUpperCase)
  {
    Typed.ToUpper();
  }
  ReplaceSelection(rEdit, Typed, !rEdit.mRightToLeft);
}

void TTextField::ReplaceSelection(TKeyEdit& rEdit, const TString& With, bool CaretAfter)
{
  rEdit.mBuffer.DeleteRange(rEdit.mSelectionStart, rEdit.mSelectionEnd);
  rEdit.mBuffer.Insert(rEdit.mSelectionStart, With);
  // In "abcd" with 1 to 3 selected, "x" gives "axd" and the caret 2, or 1 when it stays in front
  // for right to left typing.
  mCaret = CaretAfter ? rEdit.mSelectionStart + With.Size() : rEdit.mSelectionStart;
}

void TTextField::FinishKeyEdit(const TKeyEdit& Edit, const TKeyboardKey& Key)
{
  const bool Shift = (Key.Modifiers() & TKeyboardKey::kShift) != 0;
  const bool Navigation = Key.IsNavigationKey() && Key.ScanCode() != TKeyboardKey::kKeyTab;
  mEditBuffer.SetValue(Edit.mBuffer);
  // Runs after SetValue, since the limits come from the new text.
  ClampIndices();
  // Shifted navigation extends the selection; everything else that moved or
  // typed collapses it at the caret.
  const bool ShiftedNavigation = Key.IsNavigationKey() && Shift;
  // A plain arrow or a typed letter collapses the selection, while a refused letter or an unknown
  // shortcut leaves it alone.
  if (!(ShiftedNavigation || Edit.mKeepsSelection || (!Edit.mTyped && !Navigation)))
  {
    mAnchor = mCaret;
  }
  ScrollToCaret();
  ResetCaretBlink();
  // Saved after scrolling, so that a redo restores the visible part as well.
  SaveCurrentState();
}

// -- observers ----------------------------------------------------------------

void TTextField::OnEditBufferChanged(TObservable*, int Message)
{
  if (Message != TObservable::kChanged)
  {
    return;
  }
  // Covers changes from any caller: a shorter text cannot leave the caret or the anchor behind its
  // end.
  ClampIndices();
}

void TTextField::OnValueChanged(TObservable*, int Message)
{
  if (Message != TObservable::kChanged)
  {
    return;
  }
  if (IsEditing())
  {
    const TString Text = mpValue ? mpValue->Value() : TString();
    // The comparison ends the echo of WriteBufferToValue, whose own change comes back here; a
    // change from elsewhere replaces the text being edited.
    if (Text != mEditBuffer.Value())
    {
      mEditBuffer.SetValue(Text);
      Invalidate();
    }
  }
  else
  {
    UpdateDisplayText();
  }
}

void TTextField::ObserveEditWindowField(TTextField* pField)
{
  // One field is observed at a time, so the previous one is let go before the new one is stored.
  StopObservingEditWindowField();
  mpObservedWindowField = pField;
  if (pField)
  {
    pField->mEditBuffer.AddObserver(TObservable::TObserverCallback(
      mpWindowFieldObserver.Object(), &TForwardingObserver<TTextField>::OnNotification),
      TObservable::kDeliverDirect);
  }
}

void TTextField::StopObservingEditWindowField()
{
  if (TTextField* pField = mpObservedWindowField.Object())
  {
    pField->mEditBuffer.RemoveObserver(mpWindowFieldObserver.Object());
  }
  mpObservedWindowField = nullptr;
}

void TTextField::OnEditWindowTextChanged(TObservable*, int Message)
{
  if (Message != TObservable::kChanged)
  {
    return;
  }
  if (TTextField* pField = mpObservedWindowField.Object())
  {
    // The text is copied before the indices because they are clamped against it. As the open
    // window counts as editing, Draw shows this copy live.
    mEditBuffer.SetValue(pField->mEditBuffer.Value());
    mCaret = pField->mCaret;
    mFirstVisible = pField->mFirstVisible;
    mAnchor = pField->mAnchor;
    ClampIndices();
    Invalidate();
  }
}

void TTextField::MirrorToOriginalField()
{
  if (TTextField* pOriginal = mpOriginalField.Object())
  {
    // Caret moves and scrolling leave the text unchanged, so no notification may come from the
    // buffer and the original field is called directly. Once it has stopped observing this field,
    // it is left alone.
    if (pOriginal->mpObservedWindowField.Object() == this)
    {
      pOriginal->OnEditWindowTextChanged(nullptr, TObservable::kChanged);
    }
  }
}
