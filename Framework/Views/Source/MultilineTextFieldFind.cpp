#include "Framework/Views/Source/MultilineTextField.h"

#include "Framework/CoreTypes/Source/Singleton.h"
#include "Framework/Skin/Source/BaseViewsPrefs.h"
#include "Framework/Views/Source/FindAndReplacePanel.h"

#include <cwctype>

namespace
{
  bool gCaseSensitive()
  {
    const TBaseViewsPrefs* pPrefs = TSingleton<TBaseViewsPrefs>::SInstance();
    return pPrefs && pPrefs->mFindAndReplaceCaseSensitive.Value();
  }

  bool gWholeWord()
  {
    const TBaseViewsPrefs* pPrefs = TSingleton<TBaseViewsPrefs>::SInstance();
    return pPrefs && pPrefs->mFindAndReplaceMatchWholeWord.Value();
  }

  bool gIsBoundary(char16_t Char)
  {
    return TString::SIsSeperatorChar(Char) || std::iswpunct((wint_t)Char);
  }

  int gFind(const TString& Text, const TString& Word, int Start, bool Backwards)
  {
    if (Start < 0 || Start > Text.Size())
    {
      return -1;
    }
    return gCaseSensitive() ? Text.Find(Word, Start, Backwards) :
      Text.FindIgnoreCase(Word, Start, Backwards);
  }

  bool gEqual(const TString& First, const TString& Second)
  {
    if (gCaseSensitive())
    {
      return gStringsEqual(First, Second);
    }
    TString A(First);
    TString B(Second);
    return gStringsEqual(A.ToLower(), B.ToLower());
  }

  // The next acceptable occurrence at or after Start in the text.
  int gNextOccurrence(const TString& Text, const TString& Word, int Start, int MinimumStart)
  {
    int Index = gFind(Text, Word, Start, false);
    while (Index >= 0 && (Index < MinimumStart ||
      (gWholeWord() && !TMultilineTextField::SIsWholeWordAt(Text, Word, Index))))
    {
      Index = gFind(Text, Word, Index + 1, false);
    }
    return Index;
  }
}

bool TMultilineTextField::SIsWholeWordAt(const TString& Text, const TString& Word, int Index)
{
  if (Index > 0 && !gIsBoundary(Text[Index - 1]))
  {
    return false;
  }
  const int End = Index + Word.Size();
  return End >= Text.Size() || gIsBoundary(Text[End]);
}

bool TMultilineTextField::SelectFoundOccurrence(const TPosition& Start, int Length)
{
  SetSelection(TPosition(Start.mParagraph, Start.mColumn + Length), Start);
  EnsureCaretVisible(true);
  Invalidate();
  return true;
}

bool TMultilineTextField::ForgetFoundOccurrence(const TString& Word)
{
  if (SelectedText() != Word)
  {
    SetSelection(mCaret, mCaret);
  }
  return false;
}

bool TMultilineTextField::FindNext()
{
  const TString Word = mFindText.Value();
  const int Count = ParagraphCount();
  if (!Word.IsEmpty() && Count > 0)
  {
    const TPosition Start = std::min(mCaret, mAnchor);
    for (int Visit = 0; Visit < Count; ++Visit)
    {
      const int Paragraph = (Start.mParagraph + Visit) % Count;
      const TString Text = ParagraphText(Paragraph);
      // Without a selection an occurrence at the caret counts; with one the
      // search moves past the selection's start, so repeated searches go on.
      const int MinimumStart = (Visit != 0) ? 0 :
        (HasSelection() ? Start.mColumn + 1 : Start.mColumn);
      const int Index = gNextOccurrence(Text, Word, 0, MinimumStart);
      if (Index >= 0)
      {
        return SelectFoundOccurrence(TPosition(Paragraph, Index), Word.Size());
      }
    }
  }
  return ForgetFoundOccurrence(Word);
}

bool TMultilineTextField::FindPrevious()
{
  const TString Word = mFindText.Value();
  const int Count = ParagraphCount();
  if (!Word.IsEmpty() && Count > 0)
  {
    const TPosition Start = std::min(mCaret, mAnchor);
    for (int Visit = 0; Visit < Count; ++Visit)
    {
      const int Paragraph = ((Start.mParagraph - Visit) % Count + Count) % Count;
      const TString Text = ParagraphText(Paragraph);
      int From = Text.Size() - 1;
      if (Visit == 0)
      {
        From = std::min(From, Start.mColumn - 1);
      }
      int Index = From >= 0 ? gFind(Text, Word, From, true) : -1;
      while (Index >= 0 && gWholeWord() && !SIsWholeWordAt(Text, Word, Index))
      {
        Index = Index > 0 ? gFind(Text, Word, Index - 1, true) : -1;
      }
      if (Index >= 0)
      {
        return SelectFoundOccurrence(TPosition(Paragraph, Index), Word.Size());
      }
    }
  }
  return ForgetFoundOccurrence(Word);
}

void TMultilineTextField::SetFindTextFromSelection()
{
  if (HasSelection())
  {
    mFindText.SetValue(SelectedText());
    return;
  }
  const std::pair<TPosition, TPosition> Word = WordRangeAt(mCaret);
  mFindText.SetValue(TextBetween(Word.first, Word.second));
}

void TMultilineTextField::FindSelectionNext()
{
  SetFindTextFromSelection();
  FindNext();
}

void TMultilineTextField::FindSelectionPrevious()
{
  SetFindTextFromSelection();
  FindPrevious();
}

bool TMultilineTextField::ReplaceAndFindNext()
{
  const TString Selected = SelectedText();
  const TPosition Start = std::min(mCaret, mAnchor);
  if (HasSelection() && gEqual(Selected, mFindText.Value()) &&
    (!gWholeWord() || SIsWholeWordAt(ParagraphText(mCaret.mParagraph), Selected, Start.mColumn)))
  {
    const TEditScope Scope(this, "Replace Text");
    ReplaceSelection(mReplaceText.Value(), false);
    return FindNext();
  }
  return FindNext();
}

void TMultilineTextField::ReplaceAll()
{
  const TString Word = mFindText.Value();
  const TString Replacement = mReplaceText.Value();
  if (Word.IsEmpty() || gStringsEqual(Word, Replacement))
  {
    return;
  }
  const TEditScope Scope(this, "Replace All");
  for (int Paragraph = 0; Paragraph < ParagraphCount(); ++Paragraph)
  {
    TString Text = ParagraphText(Paragraph);
    bool Changed = false;
    int Index = gNextOccurrence(Text, Word, 0, 0);
    while (Index >= 0)
    {
      Text.DeleteRange(Index, Index + Word.Size());
      Text.Insert(Index, Replacement);
      Changed = true;
      // The inserted text is never searched again.
      Index = gNextOccurrence(Text, Word, Index + Replacement.Size(), 0);
    }
    if (Changed)
    {
      mpParagraphs->At(Paragraph)->SetText(Text);
    }
  }
}

void TMultilineTextField::ShowFindAndReplacePanel()
{
  // Offered only while editable, as read-only hides it.
  if (mpFindAndReplacePanel || mReadOnly)
  {
    return;
  }
  mpFindAndReplacePanel = new TFindAndReplacePanel(this);
  AddSubview(mpFindAndReplacePanel.Object());
  if (Width() > 0 && Height() > 0)
  {
    Resized();
  }
  Invalidate();
}

void TMultilineTextField::HideFindAndReplacePanel()
{
  if (!mpFindAndReplacePanel)
  {
    return;
  }
  // The panel may be the caller: it lives until it returns.
  const TPtr<TFindAndReplacePanel> pPanel = mpFindAndReplacePanel;
  mpFindAndReplacePanel = TPtr<TFindAndReplacePanel>();
  RemoveSubview(pPanel.Object());
  if (Width() > 0 && Height() > 0)
  {
    Resized();
  }
  Invalidate();
  TakeFocusIfEditable();
}

bool TMultilineTextField::IsFindAndReplacePanelEditing() const
{
  return mpFindAndReplacePanel && mpFindAndReplacePanel->IsEditing();
}

bool TMultilineTextField::HandleFindKey(const TKeyboardKey& Key)
{
  if (!mFindAndReplaceEnabled)
  {
    return false;
  }
  const int Modifiers = Key.Modifiers();
  const bool Control = (Modifiers & TKeyboardKey::kControl) != 0;
  const bool Shift = (Modifiers & TKeyboardKey::kShift) != 0;
  if (Key.ScanCode() == TKeyboardKey::kKeyF3)
  {
    if (Modifiers == 0)
    {
      FindNext();
      return true;
    }
    if (Control)
    {
      Shift ? FindSelectionPrevious() : FindSelectionNext();
      return true;
    }
    if (Shift)
    {
      FindPrevious();
      return true;
    }
    return false;
  }
  if (!Control)
  {
    return false;
  }
  char16_t Letter = (char16_t)std::towlower((wint_t)Key.Character(true));
  if (Letter == 0 && Key.ScanCode() >= TKeyboardKey::kKeyA &&
    Key.ScanCode() <= TKeyboardKey::kKeyZ)
  {
    // Without a keyboard layout the letter keys stand for themselves.
    Letter = (char16_t)(u'a' + (Key.ScanCode() - TKeyboardKey::kKeyA));
  }
  if (Letter == u'e')
  {
    SetFindTextFromSelection();
    return true;
  }
  if (Letter == u'g')
  {
    Shift ? FindPrevious() : FindNext();
    return true;
  }
  if (Letter == u'f' || Letter == u'h')
  {
    if (!IsFindAndReplacePanelEditing())
    {
      ShowFindAndReplacePanel();
      Letter == u'f' ? mpFindAndReplacePanel->BeginEditingFindField() :
        mpFindAndReplacePanel->BeginEditingReplaceField();
    }
    return true;
  }
  return false;
}
