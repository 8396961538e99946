#pragma once

#include "Framework/CoreTypes/Source/FunctionPtr.h"
#include "Framework/CoreTypes/Source/List.h"
#include "Framework/CoreTypes/Source/Pointer.h"
#include "Framework/CoreTypes/Source/String.h"
#include "Framework/CoreTypes/Source/TimeStamp.h"
#include "Framework/CoreTypes/Source/WeakPtr.h"
#include "Framework/Document/Source/Observer.h"
#include "Framework/Document/Source/Value.h"
#include "Framework/Views/Source/FocusRootView.h"

class TBackgroundView;

class TTextFieldWindow;

// The numeric paste formats: "%d" and "%.17lg" unless overridden.
extern const char* gIntegerFormat;
extern const char* gFloatFormat;

// The toolkit's single-line text editor, linked to a string value. Outside
// editing it shows the value's text on its panel; while editing it keeps an
// edit buffer with caret, selection and undo history and writes the buffer
// to the value when the edit is applied. A field in the window whose handle
// is the application handle (the plug-in's editor) edits through a
// TTextFieldWindow over itself. GUI thread only.
class TTextField : public TFocusRootView
{
public:
  // One edit state of the undo history.
  class TTextFieldHistory
  {
  public:
    TTextFieldHistory() : mCaret(0), mFirstVisible(0), mAnchor(0) { }
    TTextFieldHistory(const TString& Text, int Caret, int FirstVisible, int Anchor)
      : mText(Text), mCaret(Caret), mFirstVisible(FirstVisible), mAnchor(Anchor)
    {
    }

    TString mText;
    int mCaret;
    int mFirstVisible;
    int mAnchor;
  };

  // Object, key, key event type, auto-repeat: true when it handled the key.
  typedef bool (*TKeyHandler)(void* pObject, const TKeyboardKey& Key, int Type,
    bool IsAutoRepeat);
  typedef TFunctionPtr<void> TChangedFunction;

  // Every character of a password field shows as this.
  static const char16_t skPasswordChar = 0x26AB;

  // The panel's background type: TBackgroundView::kMainPanel,
  // kRoundedMainPanel or kBottomLine.
  TTextField(TObservableBaseType<TString>* pValue, int BackgroundType);
  ~TTextField() override;

  // Edit windows for the fields of the application handle's window.
  static void SSetUsesEditWindows(bool Uses);
  static bool SUsesEditWindows();
  // One U+26AB per character.
  static TString SMaskedText(const TString& Text);
  // The clipboard's text as one line: lines stripped, tabs as two spaces,
  // non-empty lines joined with single spaces.
  static TString SClipboardTextAsLine();

  void SetValue(TObservableBaseType<TString>* pValue, int BackgroundType);
  TObservableBaseType<TString>* Value() const;

  // The buffer while editing, else the value's text.
  TString Text() const;
  void SetText(const TString& Text);

  bool IsEditing() const;
  bool UsesEditWindow() const;
  void BeginEditing();
  void EndEditing();
  void CancelEditing();
  void ApplyEditedText();

  void SetChangedFunction(const TChangedFunction& Function) { mChangedFunction = Function; }
  void SetKeyHandler(void* pObject, TKeyHandler Handler);
  void SetEmptyText(const TString& Text);
  const TString& EmptyText() const { return mEmptyText; }
  void SetUpdatesValueWhileEditing(bool Updates) { mUpdatesValueWhileEditing = Updates; }
  bool UpdatesValueWhileEditing() const { return mUpdatesValueWhileEditing; }
  void SetBackgroundType(int Type);
  int BackgroundType() const;
  void SetBackgroundVariant(int Variant);
  int BackgroundVariant() const { return mBackgroundVariant; }
  void SetFontIndex(int FontIndex);
  int FontIndex() const;

  // The options no caller of the system changes.
  void SetTakesTextInput(bool Takes) { mTakesTextInput = Takes; }
  void SetNumeric(bool Numeric) { mNumeric = Numeric; }
  bool IsNumeric() const { return mNumeric; }
  void SetUpperCase(bool UpperCase) { mUpperCase = UpperCase; }
  bool IsUpperCase() const { return mUpperCase; }
  void SetPassword(bool Password);
  bool IsPassword() const { return mPassword; }
  void SetShortensInMiddle(bool InMiddle);
  bool ShortensInMiddle() const { return mShortensInMiddle; }
  void SetIgnoresRepeatedEdits(bool Ignores) { mIgnoresRepeatedEdits = Ignores; }
  bool IgnoresRepeatedEdits() const { return mIgnoresRepeatedEdits; }
  void SetReadOnly(bool ReadOnly) { mReadOnly = ReadOnly; }
  bool IsReadOnly() const { return mReadOnly; }
  // -1 automatic, 0 left to right, 1 right to left.
  void SetRightToLeftMode(int Mode) { mRightToLeft = Mode; }
  int RightToLeftMode() const { return mRightToLeft; }
  bool IsRightToLeft() const;

  // Only while editing.
  void SelectAll();
  void SetSelection(int Start, int End);
  void CollapseSelection();
  void InsertText(const TString& Text, bool KeepSelected);
  void Undo();
  void Redo();

  int CaretIndex() const { return mCaret; }
  int AnchorIndex() const { return mAnchor; }
  int FirstVisibleIndex() const { return mFirstVisible; }
  bool IsCaretVisible() const { return mCaretVisible; }
  bool HasSelection() const { return mAnchor != mCaret; }
  TString SelectedText() const;
  // What the panel shows outside editing.
  const TString& DisplayText() const;
  TBackgroundView* BackgroundView() const { return mpBackgroundView; }
  TTextFieldWindow* EditWindow() const;
  TTextField* OriginalField() const { return mpOriginalField; }

  // The view window's input-method placement and text.
  bool TakesTextInput() const { return mTakesTextInput; }
  // Window coordinates of the caret's top.
  TPointT<int> CaretPosition() const;
  int CaretHeight() const;

  // Geometry while editing, window coordinates.
  int AvailableWidth() const { return Width() - 7; }
  TString VisibleText() const;
  int CharIndexAt(int X) const;
  void ScrollToCaret();
  void ResetCaretBlink();

  // Slots.
  bool WantsMouseCapture(int X, int Y, int Flags) override;
  void OnMouseCaptureEnded(int X, int Y, int Flags) override;
  bool OnLeftMouseDown(int X, int Y, int Flags) override;
  bool OnLeftMouseUp(int X, int Y, int Flags) override;
  bool OnLeftMouseDoubleClick(int X, int Y, int Flags) override;
  bool OnMouseDrag(int X, int Y, int Flags) override;
  bool OnKey(const TKeyboardKey& Key, int Type, bool IsAutoRepeat) override;
  void OnTimer() override;
  void Draw(TSurface* pSurface) override;
  void Resized() override;
  void OnVisibilityChanged() override;
  TString ToolTipText() const override;
  void OnKeyboardFocusChanged(TView* pOldFocus, TView* pNewFocus, bool InFocusedRoot) override;
  bool WantsFocusOnClick(int X, int Y, int Flags) override;

private:
  friend class TTextFieldWindow;

  void Setup(int BackgroundType);
  void OpenEditor(TView* pPreviousFocus);
  void UpdateDisplayText();
  void RecordUndoState();
  void SaveCurrentState();
  void RestoreState(const TTextFieldHistory& State);
  void WriteBufferToValue();
  void ClampIndices();
  void CallChangedFunction();
  void ObserveEditWindowField(TTextField* pField);
  void StopObservingEditWindowField();
  // The field of an edit window shows its state in the edited field at once.
  void MirrorToOriginalField();
  // The text origin while editing, window coordinates.
  TPointT<int> TextOrigin() const;
  int LineHeight() const;
  TString ShownBuffer() const;

  // The steps of OnKey.
  struct TKeyEdit;
  // True when the key handler took the key.
  bool PassKeyToHandler(const TKeyboardKey& Key, int Type, bool IsAutoRepeat);
  bool UndoOrRedoByKey(const TKeyboardKey& Key);
  void EditByKey(const TKeyboardKey& Key, bool IsAutoRepeat);
  void MoveCaretByKey(TKeyEdit& rEdit, int ScanCode, bool Control, bool Shift);
  void DeleteByKey(TKeyEdit& rEdit, int ScanCode, bool Control);
  void EditByShortcut(TKeyEdit& rEdit, int ScanCode);
  void PasteIntoEdit(TKeyEdit& rEdit);
  void TypeCharacter(TKeyEdit& rEdit, const TKeyboardKey& Key);
  void ReplaceSelection(TKeyEdit& rEdit, const TString& With, bool CaretAfter);
  void FinishKeyEdit(const TKeyEdit& Edit, const TKeyboardKey& Key);

  void OnValueChanged(TObservable* pSender, int Message);
  void OnEditBufferChanged(TObservable* pSender, int Message);
  void OnEditWindowTextChanged(TObservable* pSender, int Message);

  int mCaret;
  int mFirstVisible;
  int mAnchor;
  TTimeStamp mCaretBlinkTime;
  TTimeStamp mAutoScrollTime;
  bool mCaretVisible;
  TList<TTextFieldHistory> mHistory;
  TTextFieldHistory mLastRecordedState;
  TTextFieldHistory mStateAfterLastEdit;
  int mHistoryIndex;
  bool mTakesTextInput;
  bool mNumeric;
  bool mUpperCase;
  bool mPassword;
  bool mShortensInMiddle;
  bool mIgnoresRepeatedEdits;
  bool mUpdatesValueWhileEditing;
  bool mReadOnly;
  int mRightToLeft;
  TString mEmptyText;
  bool mSelecting;
  bool mFocusClick;
  bool mOpeningEditWindow;
  int mBackgroundVariant;
  TPtr<TBackgroundView> mpBackgroundView;
  TWeakPtr<TObservableBaseType<TString> > mpValue;
  TObservableBaseType<TString> mEditBuffer;
  TChangedFunction mChangedFunction;
  void* mpKeyHandlerObject;
  TKeyHandler mKeyHandler;
  TWeakPtr<TTextField> mpOriginalField;
  TWeakPtr<TTextFieldWindow> mpEditWindow;
  TWeakPtr<TTextField> mpObservedWindowField;
  TPtr<TForwardingObserver<TTextField> > mpValueObserver;
  TPtr<TForwardingObserver<TTextField> > mpBufferObserver;
  TPtr<TForwardingObserver<TTextField> > mpWindowFieldObserver;
};
