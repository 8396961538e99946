/*
 * Lays out, scrolls, selects and draws text held in an outside observable list, one string value
 * per paragraph. Caret, anchor and first visible line are kept as paragraph and column, not as
 * line numbers, so a new wrap width leaves them in place; line numbers are computed on demand for
 * the scroll bar. Resizing sets the visible line count and wrap width, then clamps the scroll
 * position that drawing starts from. Mouse input becomes text positions for caret and anchor, and
 * a timer started on keyboard focus blinks the caret and scrolls during drags. A wrapper view
 * pairs a read-only field with its own list.
 */
#include "Framework/Views/Source/MultilineTextField.h"

#include "Framework/Document/Source/LinkedViewValue.h"
#include "Framework/Graphics/Source/Cursor.h"
#include "Framework/Graphics/Source/Font.h"
#include "Framework/Graphics/Source/FontEngine.h"
#include "Framework/Graphics/Source/PixelCopySurface.h"
#include "Framework/Graphics/Source/Surface.h"
#include "Framework/Graphics/Source/TextFitting.h"
#include "Framework/Skin/Source/Skin.h"
#include "Framework/Skin/Source/SkinColorRules.h"
#include "Framework/Skin/Source/SkinRoutines.h"
#include "Framework/Views/Source/BackgroundView.h"
#include "Framework/Views/Source/FindAndReplacePanel.h"
#include "Framework/Views/Source/ScrollBar.h"

#include <algorithm>
#include <array>

namespace
{
  // Without a font engine the pointer is null, so users of mpFont test it before measuring or
  // drawing.
  TPtr<TFont> SFontAt(int Index)
  {
    TFontEngine* pEngine = TFontEngine::SInstance();
    return TPtr<TFont>(pEngine ? pEngine->Font(Index) : nullptr);
  }

  // The four list observables the field watches.
  std::array<TObservable*, 4> SListObservables(TMultilineTextField::TTextSource* pSource)
  {
    // Init registers with these four and the destructor unregisters from the same four, so a
    // change here keeps both sides matched. The source must not be null.
    return {pSource->ObservableWasAddedObservable(), pSource->ObservableWasRemovedObservable(),
      pSource->ObservablesSwappedObservable(), pSource->ObservableChangedObservable()};
  }

  const int kTimerIntervalMs = 50;
  const int kBlinkIntervalMs = 400;
}

TMultilineTextField::TMultilineTextField(TTextSource* pSource)
  : mReadOnly(true), mWritingDirection(-1), mVisibleLineCount(1),
    mFindAndReplaceEnabled(false), mpKeyHandler(nullptr), mpKeyHandlerObject(nullptr),
    mTextColor(0, 0, 0), mHasTextColor(false), mCaretShown(false), mFontIndex(0),
    mpFont(SFontAt(0))
{
  Init(pSource);
}

// The source is held weakly and may already be gone, in which case there is nothing to unregister
// from. The scroll bar is released before the paragraphs because its linked values call back into
// methods that count paragraph lines.
TMultilineTextField::~TMultilineTextField()
{
  if (mpSourceObserver)
  {
    if (TTextSource* pSource = mpTextSource.Object())
    {
      for (TObservable* pObservable : SListObservables(pSource))
      {
        pObservable->RemoveObserver(mpSourceObserver.Object());
      }
    }
  }
  mpFindAndReplacePanel = TPtr<TFindAndReplacePanel>();
  mpScrollBar = TPtr<TScrollBar>();
  mpBackgroundView = TPtr<TBackgroundView>();
  mpFont = TPtr<TFont>();
  mpParagraphs = TPtr<TParagraphList>();
}

// The subviews and the paragraph list are created before SetSize at the end, because Resized
// positions the former and wraps the latter. A null source is accepted here and simply leaves
// nothing to observe.
void TMultilineTextField::Init(TTextSource* pSource)
{
  mpTextSource = TWeakPtr<TTextSource>(pSource);
  mpParagraphs = TPtr<TParagraphList>(new TParagraphList(this, pSource));
  SetDrawOrder(0);
  SetLosesFocusOnOutsideClick(true);

  mpBackgroundView = TPtr<TBackgroundView>(new TBackgroundView(TBackgroundView::kBodyPanel));
  mpBackgroundView->SetType(TBackgroundView::kRoundedMainPanel);
  AddSubview(mpBackgroundView.Object());

  // The scroll bar owns no scroll state: it reads the position from FirstVisibleLineIndex and
  // writes it through ScrollToLine. Page and range are constant links, so the bar can only read
  // them.
  auto* pPosition = new TLinkedViewValue<int>(this,
    TFunctionPtr<int>(this, &TMultilineTextField::FirstVisibleLineIndex),
    TFunctionPtr<void, int>(this, &TMultilineTextField::ScrollToLine));
  auto* pPage = new TConstLinkedViewValue<int>(this,
    TFunctionPtr<int>(this, &TMultilineTextField::VisibleLineCount));
  auto* pRange = new TConstLinkedViewValue<int>(this,
    TFunctionPtr<int>(this, &TMultilineTextField::TotalLineCount));
  mpScrollBar = TPtr<TScrollBar>(new TScrollBar(pPosition, pPage, pRange, 0,
    TBackgroundView::kNoBackground));
  mpScrollBar->SetAutoHide(true);
  mpScrollBar->AddVisibilityChangedFunction(
    TFunctionPtr<void>(this, &TMultilineTextField::OnScrollBarVisibilityChanged));
  AddSubview(mpScrollBar.Object());

  SetReadOnly(true);
  ResetPositions();

  mpSourceObserver = TPtr<TForwardingObserver<TMultilineTextField> >(
    new TForwardingObserver<TMultilineTextField>(this,
      &TMultilineTextField::OnTextSourceChanged));
  if (pSource)
  {
    const TObservable::TObserverCallback Callback(mpSourceObserver.Object(),
      &TForwardingObserver<TMultilineTextField>::OnNotification);
    for (TObservable* pObservable : SListObservables(pSource))
    {
      pObservable->AddObserver(Callback, TObservable::kDeliverInObserverThread);
    }
  }
  SetSize(120, 108);
}

// --- Settings

void TMultilineTextField::SetReadOnly(bool ReadOnly)
{
  // The cursor shape is set on the background view as well, since that view covers the whole
  // field.
  mReadOnly = ReadOnly;
  const int Shape = ReadOnly ? TCursor::kDefault : TCursor::kEditText;
  SetCursor(Shape);
  if (mpBackgroundView)
  {
    mpBackgroundView->SetCursor(Shape);
  }
  if (ReadOnly)
  {
    // The find and replace panel is only offered while editable.
    HideFindAndReplacePanel();
  }
}

// A fixed color takes precedence over the background's own text color from here on, and the
// background is removed. Calling SetBackgroundType afterwards brings a background back but keeps
// the fixed color.
void TMultilineTextField::SetTextColor(const TColor& Color)
{
  mTextColor = Color;
  mHasTextColor = true;
  if (mpBackgroundView)
  {
    mpBackgroundView->SetType(TBackgroundView::kNoBackground);
  }
  Invalidate();
}

void TMultilineTextField::SetBackgroundType(int Type)
{
  if (mpBackgroundView)
  {
    mpBackgroundView->SetType(Type);
  }
}

void TMultilineTextField::SetFont(int FontIndex)
{
  if (FontIndex == mFontIndex)
  {
    return;
  }
  mFontIndex = FontIndex;
  mpFont = SFontAt(FontIndex);
  // A field without a size has no wrap width to compute yet; the font is then applied by the first
  // real Resized.
  if (Width() > 0 && Height() > 0)
  {
    Resized();
  }
}

void TMultilineTextField::OnScaleFactorChanged()
{
  if (mFontIndex == -1)
  {
    return;
  }
  mpFont = SFontAt(mFontIndex);
  if (mpParagraphs && mpParagraphs->WrapWidth() != -1)
  {
    // The font object may be the same one at a new scale: wrap again.
    mpParagraphs->SetWrapWidth(-1, mpFont);
  }
  if (Width() > 0 && Height() > 0)
  {
    Resized();
  }
}

void TMultilineTextField::SetEmptyText(const TString& Text)
{
  mEmptyText = Text;
  Invalidate();
}

void TMultilineTextField::SetKeyHandler(TPKeyHandler pHandler, void* pUserObject)
{
  mpKeyHandler = pHandler;
  mpKeyHandlerObject = pUserObject;
}

TColor TMultilineTextField::EffectiveTextColor() const
{
  // The background view supplies the text color that suits its type until SetTextColor has been
  // called.
  if (mHasTextColor || !mpBackgroundView)
  {
    return mTextColor;
  }
  return mpBackgroundView->TextColor();
}

// --- Lines and scrolling

int TMultilineTextField::LinePitch() const
{
  // The two extra pixels separate the lines and also keep the pitch above zero without a font,
  // which matters because Resized and OnTimer divide by it.
  return (mpFont ? mpFont->LineHeight() : 0) + 2;
}

int TMultilineTextField::TotalLineCount() const
{
  int Total = 0;
  for (int i = 0; i < ParagraphCount(); ++i)
  {
    Total += mpParagraphs->At(i)->LineCount();
  }
  return Total;
}

namespace
{
  // Turns a position into a line number over the whole text: all wrapped lines of the earlier
  // paragraphs plus the line within its own. With paragraphs of 2 and 3 lines, a position on the
  // second line of paragraph 1 gives 2 + 1 = 3.
  int SLinesBefore(const TMultilineTextField& Field, const TMultilineTextField::TPosition& Position)
  {
    if (Field.ParagraphCount() == 0)
    {
      return 0;
    }
    int Lines = 0;
    const int Last = std::min(Position.mParagraph, Field.ParagraphCount());
    for (int i = 0; i < Last; ++i)
    {
      Lines += Field.Paragraphs()->At(i)->LineCount();
    }
    return Lines + Field.LineIndexInParagraph(Position);
  }
}

int TMultilineTextField::FirstVisibleLineIndex() const
{
  return SLinesBefore(*this, mFirstVisibleLine);
}

int TMultilineTextField::CaretLineIndex() const
{
  return SLinesBefore(*this, mCaret);
}

void TMultilineTextField::ScrollToLine(int Line)
{
  if (ParagraphCount() == 0)
  {
    return;
  }
  Line = std::clamp(Line, 0, std::max(0, TotalLineCount() - mVisibleLineCount));
  TPosition Target;
  for (int i = 0; i < ParagraphCount(); ++i)
  {
    const TParagraph* pParagraph = mpParagraphs->At(i);
    if (Line < pParagraph->LineCount())
    {
      Target = TPosition(i, pParagraph->LineStart(Line));
      break;
    }
    Line -= pParagraph->LineCount();
  }
  if (Target != mFirstVisibleLine)
  {
    mFirstVisibleLine = Target;
    Invalidate();
  }
}

// Scrolls as little as possible: a caret above the view goes to the top row, one below it to the
// bottom row. With Recentre, a scrolled view is then moved further so that the caret has lines
// around it.
void TMultilineTextField::EnsureCaretVisible(bool Recentre)
{
  if (ParagraphCount() < 2)
  {
    if (mFirstVisibleLine != TPosition())
    {
      mFirstVisibleLine = TPosition();
      Invalidate();
    }
    return;
  }
  TPosition First = mFirstVisibleLine;
  ClampPosition(First);
  First = LineStartOf(First);
  const TPosition CaretLine = LineStartOf(mCaret);
  bool Down = false;
  TPosition NewFirst;
  if (CaretLine <= First)
  {
    NewFirst = CaretLine;
  }
  else if (mVisibleLineCount <= 1)
  {
    NewFirst = CaretLine;
    Down = true;
  }
  else
  {
    // Walks up from the caret line by one row less than the view holds. Meeting the current first
    // line on the way proves that the caret is already on screen; otherwise the line reached is
    // the one that puts the caret in the bottom row.
    TPosition Line = CaretLine;
    for (int i = 0; i < mVisibleLineCount - 1; ++i)
    {
      if (!PreviousLine(Line))
      {
        break;
      }
      if (Line == First)
      {
        return;
      }
    }
    NewFirst = Line;
    Down = First < Line;
  }
  if (NewFirst != mFirstVisibleLine)
  {
    mFirstVisibleLine = NewFirst;
    Invalidate();
  }
  // Short texts are left alone. With 20 visible lines the text needs more than 24; a caret reached
  // downwards then gets 15 lines above it, one reached upwards gets 5.
  if (Recentre && TotalLineCount() > mVisibleLineCount + 4)
  {
    ScrollToLine(CaretLineIndex() - (Down ? 3 * mVisibleLineCount / 4 : mVisibleLineCount / 4));
  }
}

void TMultilineTextField::OnScrollBarVisibilityChanged()
{
  // Showing or hiding the bar changes the text width by 18 pixels, so the lines must be wrapped
  // again.
  if (Width() > 0 && Height() > 0)
  {
    Resized();
  }
}

void TMultilineTextField::Resized()
{
  if (mpBackgroundView)
  {
    mpBackgroundView->SetPosition(0, 0);
    mpBackgroundView->SetSize(Width(), Height());
  }
  // An open find and replace panel keeps its height at the bottom edge, and the text and scroll
  // bar share what remains.
  int TextHeight = Height();
  if (mpFindAndReplacePanel)
  {
    TextHeight -= mpFindAndReplacePanel->Height();
    mpFindAndReplacePanel->SetPosition(0, TextHeight);
    mpFindAndReplacePanel->SetSize(Width(), mpFindAndReplacePanel->Height());
  }
  if (mpScrollBar)
  {
    if (Width() > 32 && TextHeight > 32)
    {
      mpScrollBar->SetPosition(Width() - 18, 2);
      mpScrollBar->SetSize(16, TextHeight - 4);
      mpScrollBar->SetVisible(true);
    }
    else
    {
      mpScrollBar->SetVisible(false);
    }
  }
  // Two pixels are left free above and below the text. A height of 108 with a pitch of 13 gives
  // 104 / 13 = 8 lines. A very low field gives zero or less, which is why drawing uses at least
  // one row.
  mVisibleLineCount = (TextHeight - 4) / LinePitch();
  const bool BarHidden = !mpScrollBar || mpScrollBar->IsHidden();
  // The hidden bar costs only the 4 pixels of border; a shown one adds its 16 pixels and a 2 pixel
  // gap, making 22.
  const int TextWidth = Width() - TextLeftMargin() - (BarHidden ? 4 : 22);
  if (!mpParagraphs)
  {
    return;
  }
  if (TextWidth < 1)
  {
    // A wrap width of -1 stands for text that is not laid out; Draw then shows lines only while
    // the field has focus.
    mpParagraphs->SetWrapWidth(-1, mpFont);
    ScrollToLine(0);
  }
  else
  {
    mpParagraphs->SetWrapWidth(TextWidth, mpFont);
    // After wrapping, the stored column may lie inside a line. If it was 40 and lines now start at
    // 0, 30 and 60, the index is 1 and scrolling to it moves the column back to 30.
    ScrollToLine(FirstVisibleLineIndex());
  }
  // Comes last because the position, page and range behind the scroll bar depend on the wrapping
  // and line count set above.
  UpdateLinkedValues();
}

// --- Replacing the text

void TMultilineTextField::SetParagraphs(const TList<TString>& Lines)
{
  // The positions go back to the start before the paragraphs are removed, so that none of them
  // points into a paragraph that no longer exists.
  mCaret = mAnchor = mFirstVisibleLine = TPosition();
  mpParagraphs->RemoveAll();
  for (int i = 0; i < Lines.Size(); ++i)
  {
    TString Line = Lines[i];
    Line.TabsToSpaces(2);
    mpParagraphs->AppendParagraph(Line);
  }
  if (Width() > 0 && Height() > 0)
  {
    EnsureCaretVisible(false);
  }
  Invalidate();
}

void TMultilineTextField::SetParagraphsFromText(const TString& Text)
{
  SetParagraphs(Text.Paragraphs());
}

void TMultilineTextField::SetText(const TString& Text, int MaximumWidth)
{
  const TList<TString> Lines = Text.Paragraphs();
  if (Lines.IsEmpty())
  {
    ClearText();
  }
  else
  {
    SetParagraphs(Lines);
  }
  // A function rather than a value, because the bar may appear or vanish between the size changes
  // below and is asked again for the final size.
  auto Margins = [this]() {
    return TextLeftMargin() + ((mpScrollBar && !mpScrollBar->IsHidden() &&
      mpScrollBar->IsVisible()) ? 22 : 4);
  };
  // The first pass measures whole paragraphs unwrapped. If the widest stays below the maximum, one
  // row per paragraph is enough and the size is final; an empty text still gets one row.
  int Widest = 0;
  for (int i = 0; i < ParagraphCount(); ++i)
  {
    Widest = std::max(Widest, mpFont ? mpFont->TextWidth(ParagraphText(i)) : 0);
  }
  SetSize(std::min(MaximumWidth, Widest) + Margins(),
    std::max(1, ParagraphCount()) * LinePitch() + 4);
  if (Widest < MaximumWidth)
  {
    return;
  }
  // Wrap at the maximum width with every line visible, so that the bar
  // stays hidden and the wrap width is the maximum width itself; each line
  // then still fits the narrower final width.
  int Characters = 0;
  // An upper bound for the number of wrapped lines: one per character plus one per paragraph,
  // which also counts empty ones. Paragraphs of 5 and 0 characters give 6 + 1 = 7 rows.
  for (int i = 0; i < ParagraphCount(); ++i)
  {
    Characters += ParagraphText(i).Size() + 1;
  }
  SetSize(MaximumWidth + TextLeftMargin() + 4, Characters * LinePitch() + 4);
  int WidestWrapped = 0;
  int WrappedLines = 0;
  for (int i = 0; i < ParagraphCount(); ++i)
  {
    const TParagraph* pParagraph = mpParagraphs->At(i);
    for (int Line = 0; Line < pParagraph->LineCount(); ++Line)
    {
      WidestWrapped = std::max(WidestWrapped,
        mpFont ? mpFont->TextWidth(pParagraph->LineText(Line)) : 0);
    }
    WrappedLines += pParagraph->LineCount();
  }
  SetSize(WidestWrapped + Margins(), std::max(WrappedLines * LinePitch(), LinePitch()) + 4);
}

// --- Source observation

void TMultilineTextField::OnTextSourceChanged(TObservable* pSender, int Message)
{
  // Only change messages matter here. Edits made elsewhere can shorten the list or a paragraph, so
  // all three positions are clamped before the next drawing uses them.
  if (Message != TObservable::kChanged)
  {
    return;
  }
  if (!IsValidPosition(mCaret) || !IsValidPosition(mFirstVisibleLine) ||
    !IsValidPosition(mAnchor))
  {
    ClampPosition(mCaret);
    ClampPosition(mFirstVisibleLine);
    ClampPosition(mAnchor);
  }
  Invalidate();
}

// --- Drawing

void TMultilineTextField::Draw(TSurface* pSurface)
{
  const bool Focused = HasFocus();
  const bool OneEmptyParagraph = ParagraphCount() == 1 && mpParagraphs->At(0)->TextLength() == 0;
  const bool LaidOut = mpParagraphs && mpParagraphs->WrapWidth() != -1;
  // A focused field draws its lines even when its only paragraph is empty, because the caret has
  // to appear; without focus that case falls through to the hint text.
  if (ParagraphCount() > 0 && ((LaidOut && !OneEmptyParagraph) || Focused))
  {
    const TPosition S = std::min(mAnchor, mCaret);
    const TPosition E = std::max(mAnchor, mCaret);
    TPosition Line = mFirstVisibleLine;
    ClampPosition(Line);
    Line = LineStartOf(Line);
    for (int Row = 0; Row < std::max(1, mVisibleLineCount); ++Row)
    {
      const TParagraph* pParagraph = mpParagraphs->At(Line.mParagraph);
      const int LineIndex = LineIndexInParagraph(Line);
      const int Length = pParagraph->TextLength();
      const int Start = Line.mColumn;
      const int End = LineIndex + 1 < pParagraph->LineCount()
        ? pParagraph->LineStart(LineIndex + 1) : Length;
      const TString LineText = pParagraph->LineText(LineIndex);

      // Cuts the selection down to this line, in columns relative to the line. For a line covering
      // columns 10 to 20 and a selection from column 15 into the next paragraph, the result is 5
      // to 10. No overlap leaves both at -1.
      int SelectionStart = -1;
      int SelectionEnd = -1;
      const TPosition LineStart(Line.mParagraph, Start);
      const TPosition LineEnd(Line.mParagraph, End);
      const TPosition From = std::max(S, LineStart);
      const TPosition To = std::min(E, LineEnd);
      if (From < To)
      {
        SelectionStart = From.mColumn - Start;
        SelectionEnd = std::min(To.mColumn - Start, LineText.Size());
      }
      // An empty paragraph inside a selection has no characters to highlight, so the pair -2, -2
      // asks DrawLine for a narrow bar instead. The paragraph where the selection starts and the
      // caret's own are left out.
      if (Length == 0 && Line.mParagraph > S.mParagraph && Line.mParagraph <= E.mParagraph &&
        mCaret.mParagraph != Line.mParagraph)
      {
        SelectionStart = SelectionEnd = -2;
      }
      int CaretColumn = -1;
      if (Focused && mCaret.mParagraph == Line.mParagraph &&
        ((Start <= mCaret.mColumn && mCaret.mColumn < End) ||
          (mCaret.mColumn == End && End == Length)))
      {
        CaretColumn = mCaret.mColumn - Start;
      }
      DrawLine(pSurface, Row, Line.mParagraph, LineText, SelectionStart, SelectionEnd,
        CaretColumn, mCaretShown);
      if (!NextLine(Line))
      {
        break;
      }
    }
    return;
  }
  if (!mEmptyText.IsEmpty() && !Focused)
  {
    TSkin* pSkin = TSingleton<TSkin>::SInstance();
    if (!pSkin)
    {
      return;
    }
    const TColor Text = EffectiveTextColor();
    const TColor Back = gSkinColor(kMainBackColor);
    // Halves the sum of the two channels, so the hint lies midway between text and background: 200
    // and 100 give 38400 >> 8 = 150.
    auto Mix = [](int A, int B) { return std::clamp(((A + B) * 128) >> 8, 0, 255); };
    const TColor HintColor(Mix(Text.Red(), Back.Red()), Mix(Text.Green(), Back.Green()),
      Mix(Text.Blue(), Back.Blue()));
    const TString Hint = gShortenTextAtEnd(mEmptyText, Width() - 2, 3);
    const TRectT<int> Rect(AbsolutePosition().X() + 4, AbsolutePosition().Y() + 4, Width() - 8,
      pSurface->LineHeight(3) * std::max(1, Hint.NumberOfParagraphs()));
    pSkin->DrawText(pSurface, Rect, Hint, 0, HintColor, 3);
  }
}

// Draws one wrapped row. SelectionStart, SelectionEnd and CaretColumn count from the start of
// LineText; negative values mean no selection or caret, except the pair -2 for a selected empty
// paragraph.
void TMultilineTextField::DrawLine(TSurface* pSurface, int Row, int ParagraphIndex,
  const TString& LineText, int SelectionStart, int SelectionEnd, int CaretColumn,
  bool CaretShown)
{
  TFont* pFont = mpFont.Object();
  if (!pFont)
  {
    return;
  }
  TRectT<int> Box(AbsolutePosition().X() + TextLeftMargin() + 2,
    AbsolutePosition().Y() + 2 + Row * LinePitch(), Width() - TextLeftMargin() - 4, LinePitch());
  // Must exist before the switch to pixel coordinates, so that the surface gets its former scale
  // and clipping back on leaving the method. The switch also converts Box, and everything below
  // measures in pixels.
  const TScaleAndClipRestorer Restorer(pSurface);
  pSurface->SwitchToPixelCoordinates(&Box);
  TPixelCopySurface* pPixels = dynamic_cast<TPixelCopySurface*>(pSurface);
  const TColor TextColor = EffectiveTextColor();
  // Returns the advance of the piece, which the caller adds to its pen position; an empty piece
  // advances by nothing.
  auto DrawPiece = [&](const TPointT<int>& Pen, const TString& Piece, const TColor& Color) {
    if (Piece.IsEmpty())
    {
      return 0;
    }
    if (pPixels)
    {
      return pFont->DrawText(*pPixels, Pen, Piece, Color, 0, 1.0f, 1.0f, 0).X();
    }
    return pSurface->DrawText(Pen, Piece, Color, mFontIndex).X();
  };
  const TPointT<int> Origin(Box.Left(), Box.Top());
  if (SelectionStart >= 0 && SelectionStart < SelectionEnd)
  {
    int PenX = Origin.X();
    PenX += DrawPiece(TPointT<int>(PenX, Origin.Y()), LineText.SubString(0, SelectionStart),
      TextColor);
    const TString Selected = LineText.SubString(SelectionStart, SelectionEnd);
    const int SelectedWidth = pFont->TextWidth(*pSurface, Selected);
    pSurface->FillRect(TRectT<int>(PenX, Box.Top(), SelectedWidth, Box.Height()),
      SelectionBackColor(), 1.0f);
    DrawPiece(TPointT<int>(PenX, Origin.Y()), Selected, SelectionFontColor());
    // Advances by the measured width that was also filled, so the text after the selection begins
    // exactly where the highlight ends.
    PenX += SelectedWidth;
    DrawPiece(TPointT<int>(PenX, Origin.Y()), LineText.SubString(SelectionEnd), TextColor);
  }
  else
  {
    DrawPiece(Origin, LineText, TextColor);
  }
  if (SelectionStart == -2 && SelectionEnd == -2)
  {
    pSurface->FillRect(TRectT<int>(Box.Left(), Box.Top(), 4, Box.Height()), SelectionBackColor(),
      1.0f);
  }
  if (CaretColumn >= 0 && CaretShown)
  {
    if (TSkin* pSkin = TSingleton<TSkin>::SInstance())
    {
      const int X = pFont->TextWidth(*pSurface, LineText.SubString(0, CaretColumn));
      pSkin->DrawTextCursor(pSurface, TPointT<int>(Box.Left() + X, Box.Top()), Box.Height());
    }
  }
}

// The caret's place relative to the field, with the same margins as DrawLine. It repeats the row
// walk of Draw, and answers (0, 0) if the caret is on none of the visible rows.
TPointT<int> TMultilineTextField::CaretViewPosition() const
{
  if (ParagraphCount() == 0)
  {
    return TPointT<int>(TextLeftMargin() + 2, 2);
  }
  TPosition Line = mFirstVisibleLine;
  ClampPosition(Line);
  Line = LineStartOf(Line);
  const TPosition CaretLine = LineStartOf(mCaret);
  for (int Row = 0; Row < std::max(1, mVisibleLineCount); ++Row)
  {
    if (Line == CaretLine)
    {
      const TString Text = ParagraphText(mCaret.mParagraph);
      const int X = mpFont ? mpFont->TextWidth(Text.SubString(Line.mColumn, mCaret.mColumn)) : 0;
      return TPointT<int>(TextLeftMargin() + X + 2, Row * LinePitch() + 2);
    }
    if (!NextLine(Line))
    {
      break;
    }
  }
  return TPointT<int>(0, 0);
}

// --- Timer, caret and focus

void TMultilineTextField::RestartCaretBlink()
{
  // Restarting the time gives the caret a full interval in the shown state, so it does not blink
  // away right after an action.
  mCaretBlinkTime.Start();
  if (!mCaretShown)
  {
    mCaretShown = true;
    Invalidate();
  }
}

void TMultilineTextField::OnTimer()
{
  if (!IsVisibleInTree())
  {
    return;
  }
  // Scrolls while a captured drag is above or below the field, faster with distance: 70 pixels
  // beyond the edge at a pitch of 15 gives 70 / 30 = 2 lines per tick, and never less than one.
  // The selection is extended elsewhere, by OnMouseDrag and the auto-repeat releases in
  // OnLeftMouseUp.
  if (HasFocus() && HasMouseCapture())
  {
    const int Pitch = LinePitch();
    const int MouseY = LastMousePosition().Y();
    const int Top = AbsolutePosition().Y();
    const int Bottom = Top + Height();
    if (MouseY < Top && TotalLineCount() > mVisibleLineCount)
    {
      ScrollToLine(FirstVisibleLineIndex() - std::max(1, (Top - MouseY) / (2 * Pitch)));
    }
    else if (MouseY > Bottom)
    {
      ScrollToLine(FirstVisibleLineIndex() + std::max(1, (MouseY - Bottom) / (2 * Pitch)));
    }
  }
  if (HasFocus() && mCaretBlinkTime.DiffInMs() > kBlinkIntervalMs)
  {
    mCaretBlinkTime.Start();
    mCaretShown = !mCaretShown;
    Invalidate();
  }
}

void TMultilineTextField::OnKeyboardFocusChanged(TView* pOldFocus, TView* pNewFocus,
  bool InFocusedRoot)
{
  // The timer is stopped when focus leaves, so an unfocused field neither blinks nor scrolls by
  // itself.
  if (pOldFocus == this && pNewFocus != this)
  {
    StopTimer();
    mFocusChangedBang.NotifyChanged();
    Invalidate();
  }
  else if (pNewFocus == this && pOldFocus != this)
  {
    // The caret needs a paragraph to stand in, so an empty source receives one empty paragraph as
    // soon as the field gets focus.
    EnsureParagraph();
    RestartCaretBlink();
    if (!IsTimerRunning())
    {
      StartTimer(kTimerIntervalMs);
    }
    mFocusChangedBang.NotifyChanged();
    Invalidate();
  }
}

void TMultilineTextField::EnsureParagraph()
{
  if (ParagraphCount() == 0)
  {
    mpParagraphs->AppendParagraph(TString());
  }
}

// --- Mouse

bool TMultilineTextField::IsOnSubviewControl(int X, int Y) const
{
  if (mpScrollBar && mpScrollBar->IsVisible() && mpScrollBar->ContainsPoint(X, Y))
  {
    return true;
  }
  return mpFindAndReplacePanel && mpFindAndReplacePanel->IsVisible() &&
    mpFindAndReplacePanel->ContainsPoint(X, Y);
}

TMultilineTextField::TPosition TMultilineTextField::TextPositionAtPoint(int X, int Y) const
{
  // Takes off the same left margin and 2 pixel border that DrawLine adds, so a click meets the
  // character drawn there.
  return PositionAt(X - AbsolutePosition().X() - TextLeftMargin() - 2,
    Y - AbsolutePosition().Y() - 2);
}

bool TMultilineTextField::WantsMouseCapture(int X, int Y, int Flags)
{
  return !IsOnSubviewControl(X, Y);
}

void TMultilineTextField::OnMouseCaptureStarted(int X, int Y, int Flags)
{
  if (!mReadOnly && HasFocus())
  {
    EnsureParagraph();
  }
}

bool TMultilineTextField::OnLeftMouseDown(int X, int Y, int Flags)
{
  if (IsOnSubviewControl(X, Y))
  {
    return false;
  }
  const TPosition Position = TextPositionAtPoint(X, Y);
  // SetPositionsChecked takes the caret first and the anchor second, the reverse of SetSelection.
  // Shift keeps the old anchor and so extends the selection; a plain click puts both on one spot
  // and clears it.
  if (Flags & kMouseFlagShift)
  {
    SetPositionsChecked(Position, mAnchor);
  }
  else
  {
    SetPositionsChecked(Position, Position);
  }
  OnTextMouseDown(X, Y, Flags);
  return true;
}

bool TMultilineTextField::OnRightMouseDown(int X, int Y, int Flags)
{
  if (IsOnSubviewControl(X, Y))
  {
    return false;
  }
  OnTextMouseDown(X, Y, Flags);
  return true;
}

bool TMultilineTextField::OnMouseDrag(int X, int Y, int Flags)
{
  // A drag that began in the text holds the capture and goes on selecting even over the scroll bar
  // or panel.
  if (IsOnSubviewControl(X, Y) && !HasMouseCapture())
  {
    return false;
  }
  SetPositionsChecked(TextPositionAtPoint(X, Y), mAnchor);
  return true;
}

bool TMultilineTextField::OnLeftMouseUp(int X, int Y, int Flags)
{
  if (!HasMouseCapture())
  {
    return true;
  }
  // Auto-repeat releases arrive while the button is still held. They extend the selection to the
  // text that OnTimer has scrolled under a resting pointer.
  if (Flags & kMouseFlagAutoRepeat)
  {
    SetPositionsChecked(TextPositionAtPoint(X, Y), mAnchor);
  }
  return true;
}

bool TMultilineTextField::OnRightMouseUp(int X, int Y, int Flags)
{
  if (IsOnSubviewControl(X, Y))
  {
    return false;
  }
  // Only the real release opens the menu, not the repeated ones during a long press.
  if (!(Flags & kMouseFlagAutoRepeat))
  {
    OpenContextMenu(TPointT<int>(X, Y));
  }
  return true;
}

bool TMultilineTextField::OnLeftMouseDoubleClick(int X, int Y, int Flags)
{
  if (IsOnSubviewControl(X, Y))
  {
    return false;
  }
  const TPosition Position = TextPositionAtPoint(X, Y);
  // A read-only field selects the whole paragraph, an editable one the word. Without paragraphs
  // there is nothing to select, but the click is still consumed.
  if (mReadOnly)
  {
    if (ParagraphCount() > 0)
    {
      SetPositionsChecked(EndOfParagraph(Position.mParagraph),
        TPosition(Position.mParagraph, 0));
    }
    return true;
  }
  const std::pair<TPosition, TPosition> Range = WordRangeAt(Position);
  // The caret goes to the end of the word in reading direction, which is the start of the range
  // for right-to-left text.
  if (IsRightToLeft())
  {
    SetPositionsChecked(Range.first, Range.second);
  }
  else
  {
    SetPositionsChecked(Range.second, Range.first);
  }
  return true;
}

bool TMultilineTextField::OnMouseWheelUp(int X, int Y, int Flags)
{
  const int First = FirstVisibleLineIndex();
  if (TotalLineCount() > mVisibleLineCount && First > 0)
  {
    ScrollToLine(First - ((Flags & kMouseFlagControl) ? mVisibleLineCount : 3));
  }
  return true;
}

bool TMultilineTextField::OnMouseWheelDown(int X, int Y, int Flags)
{
  const int First = FirstVisibleLineIndex();
  if (First < TotalLineCount() - mVisibleLineCount)
  {
    ScrollToLine(First + ((Flags & kMouseFlagControl) ? mVisibleLineCount : 3));
  }
  return true;
}

bool TMultilineTextField::WantsFocusOnClick(int X, int Y, int Flags)
{
  return !mReadOnly && TFocusRootView::WantsFocusOnClick(X, Y, Flags);
}

bool TMultilineTextField::SwallowsFocusClick(int X, int Y, int Flags)
{
  if (mReadOnly || IsOnSubviewControl(X, Y))
  {
    return false;
  }
  // True only for an editable field with a selection, which a plain click passed on to
  // OnLeftMouseDown would collapse.
  return HasSelection();
}

// --- TMultilineTextView

TMultilineTextView::TMultilineTextView(const TList<TString>& Paragraphs)
{
  for (int i = 0; i < Paragraphs.Size(); ++i)
  {
    mTextList.Append(TMultilineTextField::TParagraphValue(Paragraphs[i]));
  }
  // The field observes the view's own list, so text set through the field ends up in mTextList.
  mpTextField = TPtr<TMultilineTextField>(new TMultilineTextField(&mTextList));
  mpTextField->SetReadOnly(true);
  mpTextField->SetBackgroundType(TBackgroundView::kBodyLabel);
  AddSubview(mpTextField.Object());
  SetSize(120, 108);
}

TMultilineTextView::~TMultilineTextView()
{
  // Deleting from the end keeps the remaining indices valid. The field is still alive here and
  // sees its paragraphs go before it is removed and released.
  for (int i = mTextList.Count() - 1; i >= 0; --i)
  {
    mTextList.Delete(i);
  }
  if (mpTextField)
  {
    RemoveSubview(mpTextField.Object());
  }
  mpTextField = TPtr<TMultilineTextField>();
}

void TMultilineTextView::SetText(const TString& Text, int MaximumWidth)
{
  // The field chooses its size from the text first, then the view adopts it; Resized hands the
  // same size back to the field.
  mpTextField->SetText(Text, MaximumWidth);
  SetSize(mpTextField->Size());
}

void TMultilineTextView::Resized()
{
  if (mpTextField)
  {
    mpTextField->SetPosition(0, 0);
    mpTextField->SetSize(Size());
  }
}

void TMultilineTextView::ClearSelection()
{
  mpTextField->CollapseSelection();
}

void TMultilineTextView::SelectAll()
{
  mpTextField->SelectAll();
}

void TMultilineTextView::CopySelection()
{
  mpTextField->CopySelection();
}

void TMultilineTextView::SetTextColor(const TColor& Color)
{
  // This also removes the field's background, so a caller who wants both sets the background type
  // after the color.
  mpTextField->SetTextColor(Color);
}

void TMultilineTextView::SetFont(int FontIndex)
{
  mpTextField->SetFont(FontIndex);
}

void TMultilineTextView::SetBackgroundType(int Type)
{
  mpTextField->SetBackgroundType(Type);
}
