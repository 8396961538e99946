#include "Framework/Views/Source/MultilineTextField.h"

#include "Framework/Graphics/Source/Font.h"

#include <algorithm>
#include <cwctype>

namespace
{
  // Lines break only between words: after white space, never after an
  // apostrophe, a slash or other punctuation inside a word.
  bool SIsWordGap(char16_t Char)
  {
    return std::iswspace((wint_t)Char) != 0;
  }
}

// --- TParagraph

TMultilineTextField::TParagraph::TParagraph(TMultilineTextField* pField, int Index,
  TParagraphValue* pValue, int WrapWidth, const TPtr<TFont>& pFont)
  : TObserver(TThreadManager::kGui), mpField(pField), mUpdateDepth(0), mpValue(pValue),
    mIndex(Index), mWrapWidth(-1)
{
  pValue->AddObserver(TObservable::TObserverCallback(this, &TParagraph::OnValueChanged),
    TObservable::kDeliverInObserverThread);
  SetWrapWidth(WrapWidth, pFont);
}

TMultilineTextField::TParagraph::~TParagraph()
{
  if (mpValue)
  {
    mpValue->RemoveObserver(this);
  }
}

TString TMultilineTextField::TParagraph::Text() const
{
  return mpValue ? mpValue->Value() : TString();
}

int TMultilineTextField::TParagraph::TextLength() const
{
  return mpValue ? mpValue->Value().Size() : 0;
}

TString TMultilineTextField::TParagraph::LineText(int Line) const
{
  const TString Whole = Text();
  if (mLineStarts.IsEmpty() || Line < 0 || Line >= mLineStarts.Size())
  {
    return Line == 0 ? Whole : TString();
  }
  const int Start = mLineStarts[Line];
  const int End = Line + 1 < mLineStarts.Size() ? mLineStarts[Line + 1] : Whole.Size();
  return Whole.SubString(Start, End);
}

void TMultilineTextField::TParagraph::SetText(const TString& Text)
{
  if (!mpValue)
  {
    return;
  }
  ++mUpdateDepth;
  try
  {
    mpValue->SetValue(Text);
  }
  catch (...)
  {
    --mUpdateDepth;
    throw;
  }
  --mUpdateDepth;
}

void TMultilineTextField::TParagraph::InsertText(int Column, const TString& Text)
{
  TString NewText = this->Text();
  NewText.Insert(Column, Text);
  SetText(NewText);
}

void TMultilineTextField::TParagraph::AppendText(const TString& Text)
{
  SetText(this->Text() + Text);
}

void TMultilineTextField::TParagraph::InsertChar(int Column, char16_t Char)
{
  TString NewText = Text();
  NewText.InsertChar(Column, Char);
  SetText(NewText);
}

void TMultilineTextField::TParagraph::DeleteChar(int Column)
{
  TString NewText = Text();
  NewText.DeleteChar(Column);
  SetText(NewText);
}

void TMultilineTextField::TParagraph::DeleteRange(int From, int To)
{
  TString NewText = Text();
  NewText.DeleteRange(From, To);
  SetText(NewText);
}

void TMultilineTextField::TParagraph::SetWrapWidth(int WrapWidth, const TPtr<TFont>& pFont)
{
  if (WrapWidth == mWrapWidth && pFont.Object() == mpFont.Object() && !mLineStarts.IsEmpty())
  {
    return;
  }
  mWrapWidth = WrapWidth;
  mpFont = pFont;
  if (mWrapWidth != -1 || !mLineStarts.IsEmpty())
  {
    Rewrap();
  }
}

void TMultilineTextField::TParagraph::Rewrap()
{
  const TString Whole = Text();
  const int Length = Whole.Size();
  mLineStarts.Empty();
  if (mWrapWidth == -1 || Length == 0 || !mpFont)
  {
    mLineStarts.Append(0);
    return;
  }

  TFont* pFont = mpFont.Object();
  const int ReferenceWidth = std::max(1, pFont->CharWidth(u'0'));
  int Start = 0;
  while (Start < Length)
  {
    mLineStarts.Append(Start);
    int End = Start;
    for (;;)
    {
      int Candidate = End;
      while (Candidate < Length && !SIsWordGap(Whole[Candidate]))
      {
        ++Candidate;
      }
      while (Candidate < Length && SIsWordGap(Whole[Candidate]))
      {
        ++Candidate;
      }
      // The width taken as a character count bounds what is measured.
      const int MeasuredEnd = std::min(Candidate, Start + mWrapWidth);
      if (pFont->TextWidth(Whole.SubString(Start, MeasuredEnd)) <= mWrapWidth)
      {
        End = Candidate;
        if (Candidate >= Length)
        {
          break;
        }
        continue;
      }
      if (End == Start && Start + 1 < Length)
      {
        // The line's first word is too wide: break inside it.
        int PieceEnd = std::min(Length, Start + mWrapWidth / ReferenceWidth + 1);
        while (PieceEnd < Length - 1 &&
          pFont->TextWidth(Whole.SubString(Start, PieceEnd)) < mWrapWidth)
        {
          ++PieceEnd;
        }
        while (PieceEnd > Start &&
          pFont->TextWidth(Whole.SubString(Start, PieceEnd)) >= mWrapWidth)
        {
          --PieceEnd;
        }
        End = PieceEnd;
      }
      break;
    }
    Start = End == Start ? Start + 1 : End;
  }
  if (mLineStarts.IsEmpty())
  {
    mLineStarts.Append(0);
  }
}

void TMultilineTextField::TParagraph::OnValueChanged(TObservable* pSender, int Message)
{
  if (Message == TObservable::kWillChange)
  {
    mPreviousText = Text();
    return;
  }
  if (Message != TObservable::kChanged)
  {
    return;
  }
  if (mWrapWidth != -1)
  {
    Rewrap();
  }
  if (mpField && mUpdateDepth == 0)
  {
    const TString NewText = Text();
    const int Shorter = std::min(NewText.Size(), mPreviousText.Size());
    int Common = 0;
    while (Common < Shorter && NewText[Common] == mPreviousText[Common])
    {
      ++Common;
    }
    mpField->MoveCaretToChange(TPosition(mIndex, Common));
  }
  mPreviousText = TString();
}

// --- TParagraphList

TMultilineTextField::TParagraphList::TParagraphList(TMultilineTextField* pField,
  TTextSource* pSource)
  : TObserver(TThreadManager::kGui), mpField(pField), mUpdateDepth(0), mpSource(pSource),
    mWrapWidth(-1)
{
  if (!pSource)
  {
    return;
  }
  for (int i = 0; i < pSource->Count(); ++i)
  {
    mParagraphs.Append(TPtr<TParagraph>(
      new TParagraph(pField, i, pSource->ElementAt(i), mWrapWidth, mpFont)));
  }
  const TObservable::TObserverCallback Callback(this, &TParagraphList::OnSourceChanged);
  pSource->ObservableWasAddedObservable()->AddObserver(Callback,
    TObservable::kDeliverInObserverThread);
  pSource->ObservableWasRemovedObservable()->AddObserver(Callback,
    TObservable::kDeliverInObserverThread);
  pSource->ObservablesSwappedObservable()->AddObserver(Callback,
    TObservable::kDeliverInObserverThread);
}

TMultilineTextField::TParagraphList::~TParagraphList()
{
  if (mpSource)
  {
    mpSource->ObservableWasAddedObservable()->RemoveObserver(this);
    mpSource->ObservableWasRemovedObservable()->RemoveObserver(this);
    mpSource->ObservablesSwappedObservable()->RemoveObserver(this);
  }
}

void TMultilineTextField::TParagraphList::Renumber(int From)
{
  for (int i = std::max(0, From); i < mParagraphs.Size(); ++i)
  {
    mParagraphs[i]->SetIndex(i);
  }
}

namespace
{
  // Raises a depth for a scope, also when it is left by an exception.
  class TDepthRaiser
  {
  public:
    explicit TDepthRaiser(int& Depth) : mDepth(Depth) { ++mDepth; }
    ~TDepthRaiser() { --mDepth; }

    TDepthRaiser(const TDepthRaiser&) = delete;
    TDepthRaiser& operator=(const TDepthRaiser&) = delete;

  private:
    int& mDepth;
  };
}

void TMultilineTextField::TParagraphList::InsertParagraph(const TString& Text, int Index)
{
  TTextSource* pSource = mpSource.Object();
  if (!pSource)
  {
    return;
  }
  const TDepthRaiser Raiser(mUpdateDepth);
  Index = std::clamp(Index, 0, pSource->Count());
  pSource->Insert(TParagraphValue(Text), Index);
  mParagraphs.Insert(TPtr<TParagraph>(new TParagraph(mpField.Object(), Index,
    pSource->ElementAt(Index), mWrapWidth, mpFont)), Index);
  Renumber(Index);
}

void TMultilineTextField::TParagraphList::AppendParagraph(const TString& Text)
{
  InsertParagraph(Text, mParagraphs.Size());
}

void TMultilineTextField::TParagraphList::RemoveParagraph(int Index)
{
  TTextSource* pSource = mpSource.Object();
  if (Index < 0 || Index >= mParagraphs.Size())
  {
    return;
  }
  const TDepthRaiser Raiser(mUpdateDepth);
  mParagraphs.Delete(Index);
  if (pSource && Index < pSource->Count())
  {
    pSource->Delete(Index);
  }
  Renumber(Index);
}

void TMultilineTextField::TParagraphList::RemoveAll()
{
  const TDepthRaiser Raiser(mUpdateDepth);
  mParagraphs.Empty();
  if (TTextSource* pSource = mpSource.Object())
  {
    for (int i = pSource->Count() - 1; i >= 0; --i)
    {
      pSource->Delete(i);
    }
  }
}

void TMultilineTextField::TParagraphList::SetWrapWidth(int WrapWidth, const TPtr<TFont>& pFont)
{
  if (WrapWidth == mWrapWidth && pFont.Object() == mpFont.Object())
  {
    return;
  }
  mWrapWidth = WrapWidth;
  mpFont = pFont;
  for (int i = 0; i < mParagraphs.Size(); ++i)
  {
    mParagraphs[i]->SetWrapWidth(WrapWidth, pFont);
  }
}

void TMultilineTextField::TParagraphList::OnSourceChanged(TObservable* pSender, int Message)
{
  if (Message != TObservable::kChanged || mUpdateDepth != 0)
  {
    return;
  }
  TMultilineTextField* pField = mpField.Object();
  if (auto* pAdded = dynamic_cast<TObservableWasAddedObservable*>(pSender))
  {
    TTextSource* pSource = mpSource.Object();
    const int Index = pAdded->mIndex;
    if (!pSource || Index < 0 || Index >= pSource->Count() || Index > mParagraphs.Size())
    {
      return;
    }
    mParagraphs.Insert(TPtr<TParagraph>(new TParagraph(pField, Index,
      pSource->ElementAt(Index), mWrapWidth, mpFont)), Index);
    Renumber(Index);
    if (pField)
    {
      pField->MoveCaretToChange(TPosition(Index, 0));
    }
  }
  else if (auto* pRemoved = dynamic_cast<TObservableWasRemovedObservable*>(pSender))
  {
    const int Index = pRemoved->mIndex;
    if (Index < 0 || Index >= mParagraphs.Size())
    {
      return;
    }
    mParagraphs.Delete(Index);
    Renumber(Index);
    if (pField)
    {
      pField->MoveCaretToChange(TPosition(Index, 0));
      pField->SetCaret(pField->mCaret);
      pField->ScrollToLine(pField->FirstVisibleLineIndex());
    }
  }
  else if (auto* pSwapped = dynamic_cast<TObservablesSwappedObservable*>(pSender))
  {
    const int First = pSwapped->mIndex1;
    const int Second = pSwapped->mIndex2;
    if (First < 0 || Second < 0 || First >= mParagraphs.Size() || Second >= mParagraphs.Size())
    {
      return;
    }
    std::swap(mParagraphs[First], mParagraphs[Second]);
    mParagraphs[First]->SetIndex(First);
    mParagraphs[Second]->SetIndex(Second);
    if (pField)
    {
      pField->MoveCaretToChange(TPosition(First, 0));
    }
  }
}

// --- Positions of the field

int TMultilineTextField::ParagraphCount() const
{
  return mpParagraphs ? mpParagraphs->Count() : 0;
}

TString TMultilineTextField::ParagraphText(int Index) const
{
  return Index >= 0 && Index < ParagraphCount() ? mpParagraphs->At(Index)->Text() : TString();
}

int TMultilineTextField::LineIndexInParagraph(const TPosition& Position) const
{
  if (ParagraphCount() == 0 || Position.mParagraph < 0 || Position.mParagraph >= ParagraphCount())
  {
    return 0;
  }
  const TParagraph* pParagraph = mpParagraphs->At(Position.mParagraph);
  int Line = 0;
  for (int i = 1; i < pParagraph->LineStarts().Size(); ++i)
  {
    if (pParagraph->LineStarts()[i] <= Position.mColumn)
    {
      Line = i;
    }
  }
  return Line;
}

TMultilineTextField::TPosition TMultilineTextField::LineStartOf(const TPosition& Position) const
{
  if (ParagraphCount() == 0)
  {
    return TPosition();
  }
  const int Line = LineIndexInParagraph(Position);
  return TPosition(Position.mParagraph, mpParagraphs->At(Position.mParagraph)->LineStart(Line));
}

int TMultilineTextField::NextLine(TPosition& Line) const
{
  // Moves a line start to the next line; 0 past the text's last line.
  const TParagraph* pParagraph = mpParagraphs->At(Line.mParagraph);
  const int Index = LineIndexInParagraph(Line);
  if (Index + 1 < pParagraph->LineCount())
  {
    Line.mColumn = pParagraph->LineStart(Index + 1);
    return 1;
  }
  if (Line.mParagraph + 1 < ParagraphCount())
  {
    Line = TPosition(Line.mParagraph + 1, 0);
    return 1;
  }
  return 0;
}

bool TMultilineTextField::PreviousLine(TPosition& Line) const
{
  const int Index = LineIndexInParagraph(Line);
  if (Index > 0)
  {
    Line.mColumn = mpParagraphs->At(Line.mParagraph)->LineStart(Index - 1);
    return true;
  }
  if (Line.mParagraph > 0)
  {
    const TParagraph* pPrevious = mpParagraphs->At(Line.mParagraph - 1);
    Line = TPosition(Line.mParagraph - 1, pPrevious->LineStart(pPrevious->LineCount() - 1));
    return true;
  }
  return false;
}

int TMultilineTextField::ColumnAtX(int X, const TString& LineText) const
{
  if (!mpFont)
  {
    return 0;
  }
  for (int n = LineText.Size(); n > 0; --n)
  {
    if (mpFont->TextWidth(LineText.SubString(0, n)) <= X)
    {
      return n;
    }
  }
  return 0;
}

TMultilineTextField::TPosition TMultilineTextField::PositionAt(int X, int Y) const
{
  if (ParagraphCount() == 0 || mpParagraphs->WrapWidth() == -1)
  {
    return TPosition();
  }
  const int Row = (Y - 2) / LinePitch();
  TPosition Line = mFirstVisibleLine;
  ClampPosition(Line);
  Line = LineStartOf(Line);
  if (Row < 0)
  {
    return mFirstVisibleLine;
  }
  for (int r = 0; r < Row; ++r)
  {
    if (!NextLine(Line))
    {
      return EndOfText();
    }
  }
  const TParagraph* pParagraph = mpParagraphs->At(Line.mParagraph);
  const int LineIndex = LineIndexInParagraph(Line);
  return TPosition(Line.mParagraph,
    Line.mColumn + ColumnAtX(X, pParagraph->LineText(LineIndex)));
}

bool TMultilineTextField::IsValidPosition(const TPosition& Position) const
{
  if (ParagraphCount() == 0)
  {
    return Position == TPosition();
  }
  return Position.mParagraph >= 0 && Position.mParagraph < ParagraphCount() &&
    Position.mColumn >= 0 &&
    Position.mColumn <= mpParagraphs->At(Position.mParagraph)->TextLength();
}

void TMultilineTextField::ClampPosition(TPosition& Position) const
{
  if (ParagraphCount() == 0)
  {
    Position = TPosition();
    return;
  }
  Position.mParagraph = std::clamp(Position.mParagraph, 0, ParagraphCount() - 1);
  Position.mColumn = std::clamp(Position.mColumn, 0,
    mpParagraphs->At(Position.mParagraph)->TextLength());
}

bool TMultilineTextField::HasText() const
{
  return !(ParagraphCount() == 1 && mpParagraphs->At(0)->TextLength() == 0);
}

bool TMultilineTextField::IsRightToLeft() const
{
  // Linux always types left to right.
  return mWritingDirection != -1 && mWritingDirection != 0;
}

TMultilineTextField::TPosition TMultilineTextField::StartOfParagraph(int Index) const
{
  if (Index < 0)
  {
    return TPosition();
  }
  if (Index < ParagraphCount())
  {
    return TPosition(Index, 0);
  }
  return EndOfText();
}

TMultilineTextField::TPosition TMultilineTextField::EndOfParagraph(int Index) const
{
  if (Index < 0 || ParagraphCount() == 0)
  {
    return TPosition();
  }
  Index = std::min(Index, ParagraphCount() - 1);
  return TPosition(Index, mpParagraphs->At(Index)->TextLength());
}

TMultilineTextField::TPosition TMultilineTextField::EndOfText() const
{
  return EndOfParagraph(ParagraphCount() - 1);
}

TMultilineTextField::TPosition TMultilineTextField::CharLeft(const TPosition& Position) const
{
  if (Position.mColumn > 0)
  {
    return TPosition(Position.mParagraph, Position.mColumn - 1);
  }
  return Position.mParagraph > 0 ? EndOfParagraph(Position.mParagraph - 1) : TPosition();
}

TMultilineTextField::TPosition TMultilineTextField::CharRight(const TPosition& Position) const
{
  if (ParagraphCount() == 0)
  {
    return TPosition();
  }
  if (Position.mColumn < mpParagraphs->At(Position.mParagraph)->TextLength())
  {
    return TPosition(Position.mParagraph, Position.mColumn + 1);
  }
  if (Position.mParagraph + 1 < ParagraphCount())
  {
    return TPosition(Position.mParagraph + 1, 0);
  }
  return Position;
}

TMultilineTextField::TPosition TMultilineTextField::WordLeft(const TPosition& Position) const
{
  if (Position.mColumn == 0)
  {
    return Position.mParagraph > 0 ? EndOfParagraph(Position.mParagraph - 1) : TPosition();
  }
  const TString Text = ParagraphText(Position.mParagraph);
  return TPosition(Position.mParagraph,
    std::max(0, Text.FindNextWordOrSeparatorStart(Position.mColumn, true)));
}

TMultilineTextField::TPosition TMultilineTextField::WordRight(const TPosition& Position) const
{
  if (ParagraphCount() == 0)
  {
    return TPosition();
  }
  const TString Text = ParagraphText(Position.mParagraph);
  if (Position.mColumn < Text.Size())
  {
    return TPosition(Position.mParagraph, std::clamp(
      Text.FindNextWordOrSeparatorStart(Position.mColumn, false), 0, Text.Size()));
  }
  if (Position.mParagraph + 1 < ParagraphCount())
  {
    return TPosition(Position.mParagraph + 1, 0);
  }
  return Position;
}

TMultilineTextField::TPosition TMultilineTextField::LineUp(const TPosition& Position) const
{
  return LineBeside(Position, true);
}

TMultilineTextField::TPosition TMultilineTextField::LineDown(const TPosition& Position) const
{
  return LineBeside(Position, false);
}

TMultilineTextField::TPosition TMultilineTextField::LineBeside(const TPosition& Position,
  bool Up) const
{
  if (ParagraphCount() == 0)
  {
    return TPosition();
  }
  // The horizontal offset of the position within its line is kept.
  TPosition Line = LineStartOf(Position);
  const TParagraph* pParagraph = mpParagraphs->At(Line.mParagraph);
  const int X = mpFont ? mpFont->TextWidth(
    pParagraph->Text().SubString(Line.mColumn, Position.mColumn)) : 0;
  if (Up ? !PreviousLine(Line) : !NextLine(Line))
  {
    return Up ? TPosition() : EndOfText();
  }
  const TParagraph* pTarget = mpParagraphs->At(Line.mParagraph);
  return TPosition(Line.mParagraph,
    Line.mColumn + ColumnAtX(X, pTarget->LineText(LineIndexInParagraph(Line))));
}

TMultilineTextField::TPosition TMultilineTextField::LinesUp(const TPosition& Position,
  int Count) const
{
  TPosition Result = Position;
  for (int i = 0; i < Count; ++i)
  {
    Result = LineUp(Result);
  }
  return Result;
}

TMultilineTextField::TPosition TMultilineTextField::LinesDown(const TPosition& Position,
  int Count) const
{
  TPosition Result = Position;
  for (int i = 0; i < Count; ++i)
  {
    Result = LineDown(Result);
  }
  return Result;
}

namespace
{
  bool SIsPunctuation(char16_t Char)
  {
    return Char != u'_' && std::iswpunct((wint_t)Char);
  }

  bool SIsWordChar(char16_t Char)
  {
    return Char == u'_' || std::iswalnum((wint_t)Char);
  }

  bool SIsPunctuationRun(char16_t Char)
  {
    return Char == u'_' || std::iswpunct((wint_t)Char);
  }

  bool SIsSpace(char16_t Char)
  {
    return std::iswspace((wint_t)Char);
  }
}

std::pair<TMultilineTextField::TPosition, TMultilineTextField::TPosition>
TMultilineTextField::WordRangeAt(const TPosition& Position) const
{
  if (Position.mColumn == 0)
  {
    return std::make_pair(Position.mParagraph > 0 ? EndOfParagraph(Position.mParagraph - 1)
      : TPosition(), Position);
  }
  const TString Text = ParagraphText(Position.mParagraph);
  if (Position.mColumn >= Text.Size())
  {
    return std::make_pair(Position, Position);
  }
  const char16_t Char = Text[Position.mColumn];
  bool (*pBelongs)(char16_t) = SIsSpace;
  if (SIsPunctuation(Char))
  {
    pBelongs = SIsPunctuationRun;
  }
  else if (SIsWordChar(Char))
  {
    pBelongs = SIsWordChar;
  }
  int Start = Position.mColumn;
  while (Start > 0 && pBelongs(Text[Start - 1]))
  {
    --Start;
  }
  int End = Position.mColumn;
  while (End < Text.Size() && pBelongs(Text[End]))
  {
    ++End;
  }
  return std::make_pair(TPosition(Position.mParagraph, Start),
    TPosition(Position.mParagraph, End));
}

// --- Model changes

void TMultilineTextField::SetPositionsChecked(const TPosition& Caret, const TPosition& Anchor)
{
  if (Caret != mCaret || Anchor != mAnchor)
  {
    mCaret = Caret;
    mAnchor = Anchor;
    Invalidate();
  }
}

void TMultilineTextField::SetCaret(const TPosition& Position)
{
  TPosition Clamped = Position;
  ClampPosition(Clamped);
  mCaret = mAnchor = Clamped;
  Invalidate();
}

void TMultilineTextField::SetSelection(const TPosition& Anchor, const TPosition& Caret)
{
  TPosition NewAnchor = Anchor;
  TPosition NewCaret = Caret;
  ClampPosition(NewAnchor);
  ClampPosition(NewCaret);
  SetPositionsChecked(NewCaret, NewAnchor);
}

void TMultilineTextField::CollapseSelection()
{
  if (mAnchor != mCaret)
  {
    mAnchor = mCaret;
    Invalidate();
  }
}

void TMultilineTextField::ResetPositions()
{
  if (mCaret != TPosition() || mAnchor != TPosition() || mFirstVisibleLine != TPosition())
  {
    mCaret = mAnchor = mFirstVisibleLine = TPosition();
    Invalidate();
  }
}

void TMultilineTextField::SelectAll()
{
  if (ParagraphCount() == 0)
  {
    return;
  }
  const TPosition Start;
  const TPosition End = EndOfText();
  const TPosition NewCaret = IsRightToLeft() ? Start : End;
  const TPosition NewAnchor = IsRightToLeft() ? End : Start;
  if (NewCaret != mCaret || NewAnchor != mAnchor)
  {
    mCaret = NewCaret;
    mAnchor = NewAnchor;
    EnsureCaretVisible(false);
    Invalidate();
  }
}

void TMultilineTextField::MoveCaretToEnd()
{
  const TPosition End = EndOfText();
  SetPositionsChecked(End, End);
}

void TMultilineTextField::MoveCaretToChange(const TPosition& Position)
{
  if (!HasFocus() || !IsValidPosition(Position))
  {
    return;
  }
  if (mCaret == Position && mAnchor == Position)
  {
    return;
  }
  mCaret = mAnchor = Position;
  EnsureCaretVisible(false);
  Invalidate();
}
