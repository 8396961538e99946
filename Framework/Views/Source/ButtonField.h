#pragma once

#include "Framework/CoreTypes/Source/FunctionPtr.h"
#include "Framework/CoreTypes/Source/List.h"
#include "Framework/CoreTypes/Source/Pointer.h"
#include "Framework/Views/Source/Button.h"

// A row or a column of buttons sharing the field's length in equal parts;
// clicks are reported by the clicked button's index.
class TButtonField : public TControl
{
public:
  typedef TFunctionPtr<void, int> TIndexFunction;

  // Buttons captioned 1 .. n, each 18 × 18.
  TButtonField(int NumberOfButtons, int Vertical);
  ~TButtonField() override;

  void Resized() override;
  void OnEnabledChanged() override;
  virtual void OnButtonsChanged() { }

  // One button per text; setting the texts drops the buttons' bitmaps.
  void SetButtons(const TList<TString>& Texts);
  int NumberOfButtons() const { return mButtons.Size(); }
  TButton* Button(int Index) const { return mButtons[Index].Object(); }
  void SetButtonText(int Index, const TString& Text);
  void SetButtonBitmaps(int Index, TBitmap* pPressed, TBitmap* pReleased, bool ClearText);
  void SetButtonToolTip(int Index, const TString& Text);
  void SetClickedFunction(const TIndexFunction& Function) { mClickedFunction = Function; }
  void SetRightClickedFunction(const TIndexFunction& Function)
  {
    mRightClickedFunction = Function;
  }
  // Neighbours step by Spacing - 2, so the default 2 makes them touch.
  void SetSpacing(int Spacing);
  int Spacing() const { return mSpacing; }
  int Orientation() const { return mVertical; }

private:
  bool IsValidIndex(int Index) const { return Index >= 0 && Index < mButtons.Size(); }
  int CapturingButtonIndex() const;
  void OnButtonClicked();
  void OnButtonRightClicked();

  TIndexFunction mClickedFunction;
  TIndexFunction mRightClickedFunction;
  int mVertical;
  TList<TPtr<TButton> > mButtons;
  int mFont;
  int mTextAlignment;
  int mSpacing;
};
