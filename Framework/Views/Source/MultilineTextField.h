#pragma once

#include "Framework/Application/Source/KeyboardKey.h"
#include "Framework/CoreTypes/Source/Color.h"
#include "Framework/CoreTypes/Source/List.h"
#include "Framework/CoreTypes/Source/Pointer.h"
#include "Framework/CoreTypes/Source/String.h"
#include "Framework/CoreTypes/Source/TimeStamp.h"
#include "Framework/CoreTypes/Source/WeakPtr.h"
#include "Framework/Document/Source/Observable.h"
#include "Framework/Document/Source/ObservableList.h"
#include "Framework/Document/Source/Observer.h"
#include "Framework/Document/Source/Value.h"
#include "Framework/Views/Source/FocusRootView.h"

class TBackgroundView;
class TFindAndReplacePanel;
class TDocumentRoot;
class TFont;
class TScrollBar;
class TSurface;

// The toolkit's multi-line text editor. The text lives outside the field,
// in an observable list of string values, one per paragraph; the field
// observes it, keeps where each paragraph wraps, and writes every edit back
// into the values so that a document owning the list records it for undo.
class TMultilineTextField : public TFocusRootView
{
public:
  typedef TObservableBaseType<TString> TParagraphValue;
  typedef TObservableList<TParagraphValue> TTextSource;

  // A text position: paragraph index, then UTF-16 column (0 to the
  // paragraph's length inclusive).
  struct TPosition
  {
    TPosition(int Paragraph = 0, int Column = 0) : mParagraph(Paragraph), mColumn(Column) { }

    bool operator==(const TPosition& Other) const
    {
      return mParagraph == Other.mParagraph && mColumn == Other.mColumn;
    }
    bool operator!=(const TPosition& Other) const { return !(*this == Other); }
    bool operator<(const TPosition& Other) const
    {
      return mParagraph < Other.mParagraph ||
        (mParagraph == Other.mParagraph && mColumn < Other.mColumn);
    }
    bool operator<=(const TPosition& Other) const { return !(Other < *this); }
    bool operator>(const TPosition& Other) const { return Other < *this; }
    bool operator>=(const TPosition& Other) const { return !(*this < Other); }

    int mParagraph;
    int mColumn;
  };

  // One paragraph of the source: observes its value and keeps the start
  // columns of its wrapped lines.
  class TParagraph : public TObserver
  {
  public:
    TParagraph(TMultilineTextField* pField, int Index, TParagraphValue* pValue,
      int WrapWidth, const TPtr<TFont>& pFont);
    ~TParagraph() override;

    TString Text() const;
    int TextLength() const;
    TString LineText(int Line) const;
    int LineCount() const { return mLineStarts.IsEmpty() ? 1 : mLineStarts.Size(); }
    int LineStart(int Line) const { return mLineStarts.IsEmpty() ? 0 : mLineStarts[Line]; }
    const TList<int>& LineStarts() const { return mLineStarts; }
    int Index() const { return mIndex; }
    void SetIndex(int Index) { mIndex = Index; }
    TParagraphValue* Value() const { return mpValue.Object(); }

    // Writes of the field, marked as its own.
    void SetText(const TString& Text);
    void InsertText(int Column, const TString& Text);
    void AppendText(const TString& Text);
    void InsertChar(int Column, char16_t Char);
    void DeleteChar(int Column);
    void DeleteRange(int From, int To);

    void SetWrapWidth(int WrapWidth, const TPtr<TFont>& pFont);
    void Rewrap();

  private:
    void OnValueChanged(TObservable* pSender, int Message);

    TWeakPtr<TMultilineTextField> mpField;
    int mUpdateDepth;
    TWeakPtr<TParagraphValue> mpValue;
    TList<int> mLineStarts;
    int mIndex;
    TString mPreviousText;
    int mWrapWidth;
    TPtr<TFont> mpFont;
  };

  // One paragraph per source element, in the source's order.
  class TParagraphList : public TObserver
  {
  public:
    TParagraphList(TMultilineTextField* pField, TTextSource* pSource);
    ~TParagraphList() override;

    int Count() const { return mParagraphs.Size(); }
    TParagraph* At(int Index) const { return mParagraphs[Index].Object(); }
    TTextSource* Source() const { return mpSource.Object(); }
    int WrapWidth() const { return mWrapWidth; }
    TFont* Font() const { return mpFont.Object(); }

    // Writes of the field, marked as its own.
    void InsertParagraph(const TString& Text, int Index);
    void AppendParagraph(const TString& Text);
    void RemoveParagraph(int Index);
    void RemoveAll();
    void SetWrapWidth(int WrapWidth, const TPtr<TFont>& pFont);

  private:
    void OnSourceChanged(TObservable* pSender, int Message);
    void Renumber(int From);

    TWeakPtr<TMultilineTextField> mpField;
    int mUpdateDepth;
    TList<TPtr<TParagraph> > mParagraphs;
    TWeakPtr<TTextSource> mpSource;
    int mWrapWidth;
    TPtr<TFont> mpFont;
  };

  // Asked first for every key; true consumes it.
  typedef bool (*TPKeyHandler)(void* pUserObject, const TKeyboardKey& Key, int Type,
    bool IsAutoRepeat);

  explicit TMultilineTextField(TTextSource* pSource);
  ~TMultilineTextField() override;

  // Settings.
  void SetReadOnly(bool ReadOnly);
  bool IsReadOnly() const { return mReadOnly; }
  void SetTextColor(const TColor& Color);
  void SetBackgroundType(int Type);
  void SetFont(int FontIndex);
  void SetEmptyText(const TString& Text);
  void SetKeyHandler(TPKeyHandler pHandler, void* pUserObject);
  void SetFindAndReplaceEnabled(bool Enabled) { mFindAndReplaceEnabled = Enabled; }
  bool IsFindAndReplaceEnabled() const { return mFindAndReplaceEnabled; }
  TFont* Font() const { return mpFont.Object(); }

  // Replaces the text and sizes the field to it, wrapping beyond
  // MaximumWidth.
  void SetText(const TString& Text, int MaximumWidth);
  // Replaces the text; no maneuver of its own.
  void SetParagraphs(const TList<TString>& Lines);
  void SetParagraphsFromText(const TString& Text);

  // Model queries.
  TTextSource* TextSource() const { return mpTextSource.Object(); }
  TParagraphList* Paragraphs() const { return mpParagraphs.Object(); }
  int ParagraphCount() const;
  TString ParagraphText(int Index) const;
  TPosition Caret() const { return mCaret; }
  TPosition Anchor() const { return mAnchor; }
  TPosition FirstVisibleLine() const { return mFirstVisibleLine; }
  int LineIndexInParagraph(const TPosition& Position) const;
  TPosition PositionAt(int X, int Y) const;
  int ColumnAtX(int X, const TString& LineText) const;
  bool IsValidPosition(const TPosition& Position) const;
  bool HasSelection() const { return mCaret != mAnchor; }
  bool HasText() const;
  bool IsRightToLeft() const;
  TPosition StartOfParagraph(int Index) const;
  TPosition EndOfParagraph(int Index) const;
  TPosition EndOfText() const;
  TPosition CharLeft(const TPosition& Position) const;
  TPosition CharRight(const TPosition& Position) const;
  TPosition WordLeft(const TPosition& Position) const;
  TPosition WordRight(const TPosition& Position) const;
  TPosition LineUp(const TPosition& Position) const;
  TPosition LineDown(const TPosition& Position) const;
  TPosition LinesUp(const TPosition& Position, int Count) const;
  TPosition LinesDown(const TPosition& Position, int Count) const;
  // The range a double click selects: (start, end).
  std::pair<TPosition, TPosition> WordRangeAt(const TPosition& Position) const;

  // Model changes.
  void SetCaret(const TPosition& Position);
  // Caret and anchor independently, clamped; for callers that select.
  void SetSelection(const TPosition& Anchor, const TPosition& Caret);
  void CollapseSelection();
  void ResetPositions();
  void SelectAll();
  void MoveCaretToEnd();
  void ClampPosition(TPosition& Position) const;
  void MoveCaretToChange(const TPosition& Position);

  // Scrolling.
  int TotalLineCount() const;
  int FirstVisibleLineIndex() const;
  int CaretLineIndex() const;
  int VisibleLineCount() const { return mVisibleLineCount; }
  int LinePitch() const;
  void ScrollToLine(int Line);
  void EnsureCaretVisible(bool Recentre);

  // Edit commands, each in its named edit scope.
  void DeleteSelection();
  void DeleteCurrentParagraph();
  void CutSelection();
  void Paste();
  void ReplaceSelection(const TString& Text, bool KeepSelection);
  void IndentSelection(int Direction);
  void ClearText();

  // Without a scope.
  void CopySelection();
  void CopyCurrentParagraph();
  TString SelectedText() const;
  TString TextBetween(const TPosition& From, const TPosition& To) const;
  void JoinParagraphs(int Index, int NextIndex);
  void DeleteBetween(const TPosition& From, const TPosition& To);
  void ReleaseFocusIfFocused();
  void TakeFocusIfEditable();

  // Drawing, caret and the input method.
  void RestartCaretBlink();
  TPointT<int> CaretViewPosition() const;
  bool IsCaretShown() const { return mCaretShown; }
  TObservableBang* FocusChangedBang() { return &mFocusChangedBang; }
  TScrollBar* ScrollBar() const { return mpScrollBar.Object(); }
  TBackgroundView* BackgroundView() const { return mpBackgroundView.Object(); }

  // Find and replace values.
  TObservableBaseType<TString>* FindText() { return &mFindText; }
  TObservableBaseType<TString>* ReplaceText() { return &mReplaceText; }

  // The find and replace panel along the bottom edge.
  void ShowFindAndReplacePanel();
  void HideFindAndReplacePanel();
  bool IsFindAndReplacePanelEditing() const;
  TFindAndReplacePanel* FindAndReplacePanel() const { return mpFindAndReplacePanel.Object(); }

  // Find and replace, by the options of the base-views preferences. Each
  // search visits every paragraph once, wrapping around.
  bool FindNext();
  bool FindPrevious();
  // The selection, else the word at the caret, becomes the find text.
  void FindSelectionNext();
  void FindSelectionPrevious();
  void SetFindTextFromSelection();
  bool ReplaceAndFindNext();
  void ReplaceAll();
  // Whether the occurrence of Word at Index is bounded by separators,
  // punctuation or the text's ends.
  static bool SIsWholeWordAt(const TString& Text, const TString& Word, int Index);

  // Overrides.
  bool WantsMouseCapture(int X, int Y, int Flags) override;
  void OnMouseCaptureStarted(int X, int Y, int Flags) override;
  bool OnLeftMouseDown(int X, int Y, int Flags) override;
  bool OnRightMouseDown(int X, int Y, int Flags) override;
  bool OnLeftMouseUp(int X, int Y, int Flags) override;
  bool OnRightMouseUp(int X, int Y, int Flags) override;
  bool OnLeftMouseDoubleClick(int X, int Y, int Flags) override;
  bool OnMouseDrag(int X, int Y, int Flags) override;
  bool OnMouseWheelUp(int X, int Y, int Flags) override;
  bool OnMouseWheelDown(int X, int Y, int Flags) override;
  bool OnKey(const TKeyboardKey& Key, int Type, bool IsAutoRepeat) override;
  void OnTimer() override;
  void Draw(TSurface* pSurface) override;
  void Resized() override;
  void OnScaleFactorChanged() override;
  void OnKeyboardFocusChanged(TView* pOldFocus, TView* pNewFocus, bool InFocusedRoot) override;
  bool WantsFocusOnClick(int X, int Y, int Flags) override;
  bool SwallowsFocusClick(int X, int Y, int Flags) override;

  // Hooks of subclasses.
  virtual int TextLeftMargin() const { return 0; }
  virtual void DrawLine(TSurface* pSurface, int Row, int ParagraphIndex, const TString& LineText,
    int SelectionStart, int SelectionEnd, int CaretColumn, bool CaretShown);
  virtual void OpenContextMenu(const TPointT<int>& Point);
  virtual void OnTextMouseDown(int X, int Y, int Flags) { }
  virtual bool HandleCustomCommandKey(const TKeyboardKey& Key, bool IsAutoRepeat)
  {
    return false;
  }

  // The key stages, in the order OnKey asks them.
  bool HandleCommandKey(const TKeyboardKey& Key, bool IsAutoRepeat);
  // F3 with its modifiers, Control+E and Control+G while find is enabled.
  bool HandleFindKey(const TKeyboardKey& Key);
  bool HandleNavigationKey(const TKeyboardKey& Key);
  bool HandleCharacterKey(const TKeyboardKey& Key);
  bool HandleEditingKey(const TKeyboardKey& Key);

  // The document root of the text source, the application's own excepted;
  // null without one.
  TDocumentRoot* TextDocumentRoot() const;

protected:
  // Opens, names and ends a maneuver around one command.
  class TEditScope
  {
  public:
    TEditScope(const TMultilineTextField* pField, const char* pName);
    ~TEditScope();

    TEditScope(const TEditScope&) = delete;
    TEditScope& operator=(const TEditScope&) = delete;

  private:
    TWeakPtr<TDocumentRoot> mpRoot;
    bool mBegan;
  };

  void Init(TTextSource* pSource);

private:
  friend class TParagraph;
  friend class TParagraphList;

  void OnTextSourceChanged(TObservable* pSender, int Message);
  void OnScrollBarVisibilityChanged();
  TPosition TextPositionAtPoint(int X, int Y) const;
  bool IsOnSubviewControl(int X, int Y) const;
  void InsertTypedText(const TString& Text);
  void SplitParagraphAtCaret();
  void EnsureParagraph();
  TColor EffectiveTextColor() const;
  int NextLine(TPosition& Line) const;
  bool PreviousLine(TPosition& Line) const;
  TPosition LineStartOf(const TPosition& Position) const;
  TPosition LineBeside(const TPosition& Position, bool Up) const;
  void SetPositionsChecked(const TPosition& Caret, const TPosition& Anchor);
  // Selects the occurrence, caret at its start; answers true.
  bool SelectFoundOccurrence(const TPosition& Start, int Length);
  // Collapses a selection that is not the find text; answers false.
  bool ForgetFoundOccurrence(const TString& Word);

  TWeakPtr<TTextSource> mpTextSource;
  TPtr<TParagraphList> mpParagraphs;
  bool mReadOnly;
  int mWritingDirection;
  TPosition mCaret;
  TPosition mAnchor;
  TPosition mFirstVisibleLine;
  int mVisibleLineCount;
  TObservableBang mFocusChangedBang;
  TObservableBaseType<TString> mFindText;
  TObservableBaseType<TString> mReplaceText;
  bool mFindAndReplaceEnabled;
  TPKeyHandler mpKeyHandler;
  void* mpKeyHandlerObject;
  TString mEmptyText;
  TColor mTextColor;
  bool mHasTextColor;
  TTimeStamp mCaretBlinkTime;
  bool mCaretShown;
  int mFontIndex;
  TPtr<TFont> mpFont;
  TPtr<TBackgroundView> mpBackgroundView;
  TPtr<TScrollBar> mpScrollBar;
  // The find and replace panel while shown.
  TPtr<TFindAndReplacePanel> mpFindAndReplacePanel;
  TPtr<TForwardingObserver<TMultilineTextField> > mpSourceObserver;
};

// A read-only multi-line field together with the text it shows (about box,
// message dialog, tool tips). Nothing in it is recorded for undo.
class TMultilineTextView : public TView
{
public:
  explicit TMultilineTextView(const TList<TString>& Paragraphs);
  ~TMultilineTextView() override;

  void SetText(const TString& Text, int MaximumWidth);

  void ClearSelection();
  void SelectAll();
  void CopySelection();
  void SetTextColor(const TColor& Color);
  void SetFont(int FontIndex);
  void SetBackgroundType(int Type);

  TMultilineTextField* TextField() const { return mpTextField.Object(); }
  TMultilineTextField::TTextSource* TextList() { return &mTextList; }

  void Resized() override;

private:
  TMultilineTextField::TTextSource mTextList;
  TPtr<TMultilineTextField> mpTextField;
};
