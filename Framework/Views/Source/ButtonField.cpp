/*
 * Keeps a strip of buttons in step with a list of captions and divides the view's length among
 * them. SetButtons adds or removes buttons at the end, and Resized then places them from the
 * current size and spacing. A button's callback carries no argument, so a click is traced back to
 * its index by looking for the button that holds the mouse capture. Index setters ignore an index
 * outside the list.
 */
#include "Framework/Views/Source/ButtonField.h"

#include "Framework/CoreTypes/Source/ValueToString.h"

TButtonField::TButtonField(int NumberOfButtons, int Vertical)
  : mVertical(Vertical), mFont(0), mTextAlignment(2), mSpacing(2)
{
  // With zero or a negative count the field starts without buttons and without a size of its own.
  if (NumberOfButtons > 0)
  {
    TList<TString> Texts;
    for (int i = 1; i <= NumberOfButtons; ++i)
    {
      Texts.Append(ToString(i));
    }
    // The buttons come before the size, so SetButtons skips its layout here while the field is
    // still empty. OnButtonsChanged runs as the base version, since a derived class is not yet
    // constructed.
    SetButtons(Texts);
    if (mVertical)
    {
      SetSize(18, NumberOfButtons * 18);
    }
    else
    {
      SetSize(NumberOfButtons * 18, 18);
    }
  }
}

TButtonField::~TButtonField()
{
}

void TButtonField::SetButtons(const TList<TString>& Texts)
{
  const int Count = Texts.Size();
  // Existing buttons are kept and only the tail grows or shrinks, so going from 3 texts to 5
  // creates two buttons. With an equal count, neither the layout nor OnButtonsChanged runs.
  if (mButtons.Size() != Count)
  {
    while (mButtons.Size() < Count)
    {
      TPtr<TButton> pButton(new TButton());
      pButton->SetClickedFunction(TFunctionPtr<void>(this, &TButtonField::OnButtonClicked));
      pButton->SetRightClickedFunction(
        TFunctionPtr<void>(this, &TButtonField::OnButtonRightClicked));
      pButton->SetFont(mFont);
      pButton->SetTextAlignment(mTextAlignment);
      // A button added while the field is disabled must start disabled, because OnEnabledChanged
      // reaches only the buttons present at that moment.
      pButton->SetEnabled(IsEnabled());
      mButtons.Append(pButton);
      AddSubview(pButton.Object());
    }
    while (mButtons.Size() > Count)
    {
      RemoveSubview(mButtons[mButtons.Size() - 1].Object());
      mButtons.Delete(mButtons.Size() - 1);
    }
    if (Width() > 0 && Height() > 0)
    {
      Resized();
    }
    OnButtonsChanged();
  }
  for (int i = 0; i < Count; ++i)
  {
    mButtons[i]->SetBitmaps(nullptr, nullptr, true);
    mButtons[i]->SetText(Texts[i]);
  }
}

void TButtonField::SetButtonText(int Index, const TString& Text)
{
  if (IsValidIndex(Index))
  {
    mButtons[Index]->SetText(Text);
  }
}

void TButtonField::SetButtonBitmaps(int Index, TBitmap* pPressed, TBitmap* pReleased,
  bool ClearText)
{
  if (IsValidIndex(Index))
  {
    mButtons[Index]->SetBitmaps(pPressed, pReleased, ClearText);
  }
}

void TButtonField::SetButtonToolTip(int Index, const TString& Text)
{
  if (IsValidIndex(Index))
  {
    mButtons[Index]->SetToolTipText(Text);
  }
}

void TButtonField::SetSpacing(int Spacing)
{
  if (Spacing != mSpacing)
  {
    mSpacing = Spacing;
    if (Width() > 0 && Height() > 0)
    {
      Resized();
    }
  }
}

void TButtonField::Resized()
{
  TControl::Resized();
  const int Count = mButtons.Size();
  if (Count == 0)
  {
    return;
  }
  const int Gap = mSpacing - 2;
  const int Length = mVertical ? Height() : Width();
  // With length 100, 3 buttons and spacing 4, the gap is 2 and each share is (100 - 4) / 3 = 32.
  // With spacing 2 the share is 33 and the last button takes the remaining pixel, so the strip
  // ends exactly at the edge.
  const int Share = (Length - Gap * (Count - 1)) / Count;
  const int Rest = Length - (Share * Count + Gap * (Count - 1));
  for (int i = 0; i < Count; ++i)
  {
    const int Offset = i * (Share + Gap);
    const int ButtonLength = i == Count - 1 ? Share + Rest : Share;
    TButton* pButton = mButtons[i].Object();
    if (mVertical)
    {
      pButton->SetPosition(0, Offset);
      pButton->SetSize(Width(), ButtonLength);
    }
    else
    {
      pButton->SetPosition(Offset, 0);
      pButton->SetSize(ButtonLength, Height());
    }
  }
}

void TButtonField::OnEnabledChanged()
{
  for (int i = 0; i < mButtons.Size(); ++i)
  {
    mButtons[i]->SetEnabled(IsEnabled());
  }
}

int TButtonField::CapturingButtonIndex() const
{
  // This relies on the button still holding the capture while it calls back; -1 means that none
  // does, and the click is then dropped.
  for (int i = 0; i < mButtons.Size(); ++i)
  {
    if (mButtons[i]->HasMouseCapture())
    {
      return i;
    }
  }
  return -1;
}

void TButtonField::OnButtonClicked()
{
  const int Index = CapturingButtonIndex();
  if (Index >= 0 && mClickedFunction.IsSet())
  {
    mClickedFunction(Index);
  }
}

void TButtonField::OnButtonRightClicked()
{
  const int Index = CapturingButtonIndex();
  if (Index < 0)
  {
    return;
  }
  // Without a right-click handler, a right click counts as an ordinary click.
  if (mRightClickedFunction.IsSet())
  {
    mRightClickedFunction(Index);
  }
  else if (mClickedFunction.IsSet())
  {
    mClickedFunction(Index);
  }
}
